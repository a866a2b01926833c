/*
 * Maps JSON keys to record members at compile time, with one Shape specialisation for each record.
 * A table pairs each key with a member pointer and a Presence, and carries the name under which
 * the record appears in messages. Nothing runs here: the tables are data for the decoding
 * templates. Records nest through their member types, as ReadCourse does with ReadUnit and
 * ReadAssessment, so each nested record needs a table too. A specialisation must be visible before
 * the first use that would instantiate Shape for its record.
 */
#pragma once
// The field tables of every decodable record, in field order. Field order decides the
// positional form and the order in which absent required keys are reported.

#include <string_view>
#include <tuple>

#include "records/decoder.hpp"
#include "records/records.hpp"

namespace ardel::records {

// Short names that keep the tables readable. In the reading records, kOptional goes with
// std::optional members, while lists that must be sent are kRequired.
inline constexpr Presence kRequired = Presence::Required;
inline constexpr Presence kOptional = Presence::Optional;
inline constexpr Presence kDefaulted = Presence::Defaulted;

// `route` stands first although it may be left out, so in positional form providerId is the second
// place. Moving or inserting a field shifts the places after it, even though the keyed form would
// not notice.
template <>
struct Shape<CallRecord> {
  static constexpr std::string_view name = "CallRecord";
  // The compiler checks the member pointers but not the key texts: a renamed member fails to
  // build, while a mistyped key builds and then looks for the wrong key.
  static constexpr auto fields = std::make_tuple(
      field("route", &CallRecord::route, kDefaulted), field("providerId", &CallRecord::provider_id, kRequired),
      field("model", &CallRecord::model, kRequired), field("mode", &CallRecord::mode, kRequired),
      field("inputTokens", &CallRecord::input_tokens, kRequired),
      field("outputTokens", &CallRecord::output_tokens, kRequired),
      field("cacheReadTokens", &CallRecord::cache_read_tokens, kRequired),
      field("cacheWriteTokens", &CallRecord::cache_write_tokens, kRequired),
      field("costUsd", &CallRecord::cost_usd, kOptional), field("latencyMs", &CallRecord::latency_ms, kRequired),
      field("ok", &CallRecord::ok, kRequired), field("error", &CallRecord::error, kOptional));
};

// The one field that may be left out comes last, so kind and message keep the first two places.
template <>
struct Shape<AiError> {
  static constexpr std::string_view name = "AiError";
  static constexpr auto fields =
      std::make_tuple(field("kind", &AiError::kind, kRequired), field("message", &AiError::message, kRequired),
                      field("calls", &AiError::calls, kDefaulted));
};

// A single field still goes through make_tuple, so that this table has the same tuple form as the
// longer ones.
template <>
struct Shape<Account> {
  static constexpr std::string_view name = "Account";
  static constexpr auto fields = std::make_tuple(field("email", &Account::email, kRequired));
};

// Both question records are named "Question" in decoding messages.
template <>
struct Shape<Question> {
  static constexpr std::string_view name = "Question";
  static constexpr auto fields =
      std::make_tuple(field("id", &Question::id, kRequired), field("text", &Question::text, kRequired),
                      field("kind", &Question::kind, kRequired), field("choices", &Question::choices, kDefaulted),
                      field("required", &Question::required, kDefaulted));
};

// These are the elements of ReadAssignment's `questions`. They are keyed by label and not by id,
// and `concepts` may be left out, unlike in ReadUnit.
template <>
struct Shape<ReadQuestion> {
  static constexpr std::string_view name = "Question";
  static constexpr auto fields = std::make_tuple(field("label", &ReadQuestion::label, kRequired),
                                                 field("text", &ReadQuestion::text, kRequired),
                                                 field("concepts", &ReadQuestion::concepts, kDefaulted));
};

// An empty object lacks title, summary and concepts, and they are reported in that order; starts
// and ends are not, being optional.
template <>
struct Shape<ReadUnit> {
  static constexpr std::string_view name = "ReadUnit";
  static constexpr auto fields =
      std::make_tuple(field("title", &ReadUnit::title, kRequired), field("starts", &ReadUnit::starts, kOptional),
                      field("ends", &ReadUnit::ends, kOptional), field("summary", &ReadUnit::summary, kRequired),
                      field("concepts", &ReadUnit::concepts, kRequired));
};

// `units` is required and refers to units by title. The table does not check that such titles
// exist in the course.
template <>
struct Shape<ReadAssessment> {
  static constexpr std::string_view name = "ReadAssessment";
  static constexpr auto fields = std::make_tuple(
      field("title", &ReadAssessment::title, kRequired), field("kind", &ReadAssessment::kind, kRequired),
      field("due", &ReadAssessment::due, kOptional), field("weight", &ReadAssessment::weight, kOptional),
      field("units", &ReadAssessment::units, kRequired));
};

// Only code and term may be missing. A course without units or assessments still has to carry both
// keys.
template <>
struct Shape<ReadCourse> {
  static constexpr std::string_view name = "ReadCourse";
  static constexpr auto fields =
      std::make_tuple(field("title", &ReadCourse::title, kRequired), field("code", &ReadCourse::code, kOptional),
                      field("term", &ReadCourse::term, kOptional), field("units", &ReadCourse::units, kRequired),
                      field("assessments", &ReadCourse::assessments, kRequired));
};

// `questions` is required but stands after two optional fields, so it is the fifth place in
// positional form, behind due and matches.
template <>
struct Shape<ReadAssignment> {
  static constexpr std::string_view name = "ReadAssignment";
  static constexpr auto fields = std::make_tuple(
      field("title", &ReadAssignment::title, kRequired), field("summary", &ReadAssignment::summary, kRequired),
      field("due", &ReadAssignment::due, kOptional), field("matches", &ReadAssignment::matches, kOptional),
      field("questions", &ReadAssignment::questions, kRequired));
};

// Only the title must be given. There is no id, position or status here, in contrast to Milestone
// below, which requires all three.
template <>
struct Shape<NewMilestone> {
  static constexpr std::string_view name = "NewMilestone";
  static constexpr auto fields = std::make_tuple(
      field("title", &NewMilestone::title, kRequired), field("detail", &NewMilestone::detail, kDefaulted),
      field("doneWhen", &NewMilestone::done_when, kDefaulted), field("kind", &NewMilestone::kind, kDefaulted),
      field("concepts", &NewMilestone::concepts, kDefaulted));
};

// A milestone as the page shows it, sent back to put a deleted one back in its place.
template <>
struct Shape<Milestone> {
  static constexpr std::string_view name = "Milestone";
  // detail, doneWhen, kind and concepts have the same presence as in NewMilestone, so a field
  // added to one table usually concerns the other. doneAt is optional, so a milestone that is not
  // done can omit it.
  static constexpr auto fields = std::make_tuple(
      field("id", &Milestone::id, kRequired), field("position", &Milestone::position, kRequired),
      field("title", &Milestone::title, kRequired), field("detail", &Milestone::detail, kDefaulted),
      field("doneWhen", &Milestone::done_when, kDefaulted), field("kind", &Milestone::kind, kDefaulted),
      field("concepts", &Milestone::concepts, kDefaulted), field("status", &Milestone::status, kRequired),
      field("doneAt", &Milestone::done_at, kOptional));
};

// Only the id is required, so an object with just id and status is complete.
template <>
struct Shape<MilestoneEdit> {
  static constexpr std::string_view name = "MilestoneEdit";
  static constexpr auto fields = std::make_tuple(
      field("id", &MilestoneEdit::id, kRequired), field("title", &MilestoneEdit::title, kOptional),
      field("detail", &MilestoneEdit::detail, kOptional), field("doneWhen", &MilestoneEdit::done_when, kOptional),
      field("status", &MilestoneEdit::status, kOptional));
};

// Unlike a milestone edit, this one must carry title and concepts even when only a date changes.
template <>
struct Shape<UnitEdit> {
  static constexpr std::string_view name = "UnitEdit";
  static constexpr auto fields =
      std::make_tuple(field("id", &UnitEdit::id, kRequired), field("title", &UnitEdit::title, kRequired),
                      field("starts", &UnitEdit::starts, kOptional), field("ends", &UnitEdit::ends, kOptional),
                      field("concepts", &UnitEdit::concepts, kRequired));
};

// The id is optional while courseId is required, so an edit can arrive without naming an existing
// assessment but not without its course.
template <>
struct Shape<AssessmentEdit> {
  static constexpr std::string_view name = "AssessmentEdit";
  static constexpr auto fields = std::make_tuple(
      field("id", &AssessmentEdit::id, kOptional), field("courseId", &AssessmentEdit::course_id, kRequired),
      field("title", &AssessmentEdit::title, kRequired), field("kind", &AssessmentEdit::kind, kRequired),
      field("due", &AssessmentEdit::due, kOptional), field("weight", &AssessmentEdit::weight, kOptional),
      field("assignmentId", &AssessmentEdit::assignment_id, kOptional));
};

// Both keys are required; the table itself says nothing about which media types or sizes are
// accepted.
template <>
struct Shape<Photo> {
  static constexpr std::string_view name = "Photo";
  static constexpr auto fields =
      std::make_tuple(field("mediaType", &Photo::media_type, kRequired), field("data", &Photo::data, kRequired));
};

// Matches the keys written by doodle_entry_value, so an entry that was written can be read back.
template <>
struct Shape<DoodleEntry> {
  static constexpr std::string_view name = "DoodleEntry";
  static constexpr auto fields =
      std::make_tuple(field("id", &DoodleEntry::id, kRequired), field("tags", &DoodleEntry::tags, kRequired));
};

}  // namespace ardel::records
