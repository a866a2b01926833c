// The decoder entry points, instantiated for every type the system decodes.

#include "records/decoder.hpp"
#include "records/records.hpp"
#include "records/shapes.hpp"
#include "records/stored_text.hpp"

namespace ardel {

// Defined here and not in the header, so other source files can link only against the types
// instantiated below.
template <class T>
Decoded<T> decode_json(const Json& value) {
  return records::decode_value<T>(value);
}

template <class T>
Decoded<T> decode_stored_json(std::string_view text) {
  // Repeated keys survive this parse, which lets decode_by_key see the second one and refuse it. A
  // text that does not parse returns the parser's error as the decoding failure, before any type
  // rule is applied.
  auto parsed = records::parse_keeping_repeats(text);
  if (!parsed) return unexpected(std::move(parsed.error()));
  return records::decode_value<T>(*parsed);
}

// Instantiates both entry points for one type, so a type on the list can be read from a JSON value
// and from stored text alike. The variadic parameter lets a type whose template arguments contain
// a comma pass as one.
#define ARDEL_DECODABLE(...)                                           \
  template Decoded<__VA_ARGS__> decode_json<__VA_ARGS__>(const Json&); \
  template Decoded<__VA_ARGS__> decode_stored_json<__VA_ARGS__>(std::string_view);

// A type used with decode_json or decode_stored_json elsewhere needs a line here. Without it the
// call still compiles against the declaration in the header and fails at link time. Lists and
// optionals are types of their own: a line for Photo does not cover std::vector<Photo>.
ARDEL_DECODABLE(std::string)
ARDEL_DECODABLE(std::int64_t)
ARDEL_DECODABLE(double)
ARDEL_DECODABLE(bool)
ARDEL_DECODABLE(Json)
ARDEL_DECODABLE(std::optional<std::string>)
ARDEL_DECODABLE(std::optional<std::int64_t>)
ARDEL_DECODABLE(std::optional<double>)
ARDEL_DECODABLE(std::optional<bool>)
ARDEL_DECODABLE(std::vector<std::string>)
ARDEL_DECODABLE(std::vector<std::int64_t>)
ARDEL_DECODABLE(std::optional<std::vector<std::string>>)
ARDEL_DECODABLE(std::optional<std::vector<std::int64_t>>)
ARDEL_DECODABLE(CallRecord)
ARDEL_DECODABLE(std::vector<CallRecord>)
ARDEL_DECODABLE(AiError)
ARDEL_DECODABLE(Account)
ARDEL_DECODABLE(Question)
ARDEL_DECODABLE(std::vector<Question>)
ARDEL_DECODABLE(ReadQuestion)
ARDEL_DECODABLE(std::vector<ReadQuestion>)
ARDEL_DECODABLE(ReadCourse)
ARDEL_DECODABLE(ReadAssignment)
ARDEL_DECODABLE(NewMilestone)
ARDEL_DECODABLE(std::vector<NewMilestone>)
ARDEL_DECODABLE(MilestoneEdit)
ARDEL_DECODABLE(Milestone)
ARDEL_DECODABLE(UnitEdit)
ARDEL_DECODABLE(AssessmentEdit)
ARDEL_DECODABLE(Photo)
ARDEL_DECODABLE(std::vector<Photo>)
ARDEL_DECODABLE(std::optional<std::vector<Photo>>)
ARDEL_DECODABLE(DoodleEntry)
ARDEL_DECODABLE(std::vector<DoodleEntry>)

#undef ARDEL_DECODABLE

Decoded<std::vector<CallRecord>> call_records_from_json(const Json& value) {
  return decode_json<std::vector<CallRecord>>(value);
}

Decoded<AiError> ai_error_from_json(const Json& value) { return decode_json<AiError>(value); }

Decoded<Account> account_from_json(const Json& value) { return decode_json<Account>(value); }

Decoded<ReadQuestion> read_question_from_json(const Json& value) { return decode_json<ReadQuestion>(value); }

Decoded<std::vector<Question>> setup_questions_from_text(std::string_view text) {
  // Takes the stored-text path, so a question with a repeated key fails the whole list.
  return decode_stored_json<std::vector<Question>>(text);
}

Decoded<std::vector<ReadQuestion>> read_questions_from_text(std::string_view text) {
  return decode_stored_json<std::vector<ReadQuestion>>(text);
}

Decoded<ReadCourse> read_course_from_json(const Json& value) { return decode_json<ReadCourse>(value); }

Decoded<ReadAssignment> read_assignment_from_json(const Json& value) { return decode_json<ReadAssignment>(value); }

Decoded<std::vector<NewMilestone>> new_milestones_from_json(const Json& value) {
  return decode_json<std::vector<NewMilestone>>(value);
}

// Turns every decoding failure into an empty list, so the caller cannot tell "[]" from a broken
// text. One bad element loses the good ones too: ["a",1] gives an empty list, not "a".
std::vector<std::string> stored_texts(std::string_view text) {
  auto decoded = decode_stored_json<std::vector<std::string>>(text);
  return decoded ? std::move(*decoded) : std::vector<std::string>{};
}

}  // namespace ardel
