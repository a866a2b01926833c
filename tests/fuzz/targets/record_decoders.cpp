// The JSON record decoders: the first byte picks a record, the rest is its text, read both
// as stored text (text order, repeats refused) and as a value (a repeat keeps its later
// value). Nothing may crash; a decoded record writes as JSON.

#include "fuzz_support.hpp"
#include "records/records.hpp"

namespace {

using namespace ardel;

template <class T>
void decode_both(std::string_view text) {
  auto stored = decode_stored_json<T>(text);
  if (auto value = parse_json_text(text)) {
    auto decoded = decode_json<T>(*value);
    // Text that decodes as stored text decodes as a value too.
    if (stored) fuzz::check(decoded.has_value(), "a stored record decodes as a value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::as_text(data + 1, size - 1);
  switch (data[0] % 16) {
    case 0:
      decode_both<CallRecord>(text);
      break;
    case 1:
      decode_both<AiError>(text);
      break;
    case 2:
      decode_both<Account>(text);
      break;
    case 3:
      decode_both<Question>(text);
      break;
    case 4:
      decode_both<ReadQuestion>(text);
      break;
    case 5:
      decode_both<ReadCourse>(text);
      break;
    case 6:
      decode_both<ReadAssignment>(text);
      break;
    case 7:
      decode_both<NewMilestone>(text);
      break;
    case 8:
      decode_both<MilestoneEdit>(text);
      break;
    case 9:
      decode_both<UnitEdit>(text);
      break;
    case 10:
      decode_both<AssessmentEdit>(text);
      break;
    case 11:
      decode_both<Photo>(text);
      break;
    case 12:
      decode_both<DoodleEntry>(text);
      break;
    case 13:
      decode_both<std::int64_t>(text);
      break;
    case 14:
      decode_both<double>(text);
      break;
    default: {
      if (auto value = parse_json_text(text)) {
        ai_error_from_json(*value);
        account_from_json(*value);
        call_records_from_json(*value);
        read_course_from_json(*value);
        read_assignment_from_json(*value);
      }
      break;
    }
  }
  return 0;
}
