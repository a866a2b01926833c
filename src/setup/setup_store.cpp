/*
 * Keeps an assignment's setup in one assignment_setup row, with questions, known facts, answers
 * and scope as JSON text, and replaces its milestone plan. Saving questions creates the row;
 * storing answers or a plan only updates it, so questions have to come first. A missing row means
 * not set up, and a null scope means not planned yet. The loaders answer empty values where
 * nothing is stored, so code that must tell a missing setup from an empty one checks for the row
 * itself.
 */
#include "course/course.hpp"
#include "course/locked.hpp"
#include "setup/setup.hpp"
#include "setup/status.hpp"

namespace ardel::setup {
namespace {

//! A text column of the assignment's setup row; none when there is no row.
std::optional<std::string> setup_text(db::Connection& connection, std::string_view column,
                                      std::int64_t assignment_id) {
  // A column name cannot be bound as a parameter, so it is joined into the SQL text. The callers
  // pass fixed literals, and it has to stay that way.
  db::Statement row =
      connection.prepare("SELECT " + std::string(column) + " FROM assignment_setup WHERE assignment_id = ?1");
  row.bind_all(assignment_id);
  if (!row.step()) return std::nullopt;
  return row.get<std::string>(0);
}

}  // namespace

std::vector<Question> load_setup_questions(db::Connection& connection, std::int64_t assignment_id) {
  const std::optional<std::string> stored = setup_text(connection, "questions", assignment_id);
  if (!stored) return {};
  auto questions = setup_questions_from_text(*stored);
  // A list that does not decode gives the same empty result as a missing row.
  return questions ? std::move(questions).value() : std::vector<Question>{};
}

Json load_setup_answers(db::Connection& connection, std::int64_t assignment_id) {
  const std::optional<std::string> stored = setup_text(connection, "answers", assignment_id);
  return stored ? stored_object(*stored) : Json::object();
}

std::optional<SetupState> setup_state(db::Connection& connection, std::int64_t assignment_id) {
  // Read directly rather than through setup_text because two kinds of absence matter here: no row
  // means there is no setup, while a row with a null scope is a setup still being answered.
  db::Statement row = connection.prepare("SELECT scope FROM assignment_setup WHERE assignment_id = ?1");
  row.bind_all(assignment_id);
  if (!row.step()) return std::nullopt;
  const std::optional<std::string> scope = row.get<std::optional<std::string>>(0);

  SetupState state;
  state.assignment_id = assignment_id;
  state.milestones = list_milestones(connection, assignment_id);
  // Needs the milestones assigned just above, since the word is worked out from them on each read.
  state.status = std::string(setup_status_word(scope.has_value(), state.milestones));
  state.questions = load_setup_questions(connection, assignment_id);
  state.answers = load_setup_answers(connection, assignment_id);
  // The status depends on the scope column holding text, not on what the text says, so a scope
  // that reads back as null still counts as planned.
  state.scope = scope ? stored_value_or_null(*scope) : Json(nullptr);
  return state;
}

Expected<SetupState, AiError> require_setup(db::Connection& connection, std::int64_t assignment_id) {
  try {
    std::optional<SetupState> state = setup_state(connection, assignment_id);
    if (!state) return unexpected(new_ai_error("not_found", kNotSetUp));
    return std::move(*state);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

void save_setup_questions(db::Connection& connection, std::int64_t assignment_id, const Json& questions,
                          const Json& known) {
  // Must be read before the upsert below overwrites the answers column.
  const Json stored = load_setup_answers(connection, assignment_id);
  Json kept = Json::object();
  if (questions.is_array()) {
    // Answers follow question ids: with stored answers for a and b and new questions b and c, only
    // b's answer is kept. Entries without a text id carry no answer over, though the question list
    // itself is stored whole.
    for (const Json& question : questions) {
      if (!question.is_object()) continue;
      const auto id = question.find("id");
      if (id == question.end() || !id->is_string()) continue;
      const auto answer = stored.find(id->get<std::string>());
      if (answer != stored.end()) kept[answer.key()] = *answer;
    }
  }
  // The update part names just the columns it changes. Replacing the row instead would lose its
  // scope and planned time, and with them the assignment's planned status.
  connection.execute(
      "INSERT INTO assignment_setup (assignment_id, questions, known, answers, updated_at) VALUES (?1, ?2, ?3, "
      "?4, ?5)"
      " ON CONFLICT (assignment_id) DO UPDATE SET questions = ?2, known = ?3, answers = ?4, updated_at = ?5",
      assignment_id, to_json_text(questions), to_json_text(known), to_json_text(kept), unix_now());
}

Expected<Unit, AiError> save_setup_answers(db::Connection& connection, std::int64_t assignment_id,
                                           const std::string& question_id,
                                           const std::optional<std::string>& answer) {
  try {
    // The row is checked on its own because load_setup_answers gives an empty object for a missing
    // one; the UPDATE would then match nothing and the call would still report success.
    if (!setup_text(connection, "answers", assignment_id)) return unexpected(new_ai_error("not_found", kNotSetUp));
    Json answers = load_setup_answers(connection, assignment_id);
    const std::optional<std::string> value = course::trimmed_or_none(answer);
    // A blank answer is stored as null under its id rather than removed, so setup_qa_texts counts
    // the question as unanswered again.
    answers[question_id] = value ? Json(*value) : Json(nullptr);
    connection.execute("UPDATE assignment_setup SET answers = ?2, updated_at = ?3 WHERE assignment_id = ?1",
                       assignment_id, to_json_text(answers), unix_now());
    return Unit{};
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

Expected<Unit, AiError> answer_setup_question(db::Database& database, std::int64_t assignment_id,
                                              const std::string& question_id,
                                              const std::optional<std::string>& answer) {
  // The answers object is read, changed and written back whole, so all of it has to stay in one
  // locked section; otherwise two answers saved at once could overwrite each other.
  return course::locked(database, [&](db::Connection& connection) {
    return save_setup_answers(connection, assignment_id, question_id, answer);
  });
}

std::vector<std::string> setup_qa_texts(db::Connection& connection, std::int64_t assignment_id) {
  const Json answers = load_setup_answers(connection, assignment_id);
  std::vector<std::string> unanswered;
  for (const Question& question : load_setup_questions(connection, assignment_id)) {
    if (!question.required) continue;
    const auto answer = answers.find(question.id);
    // Only non-empty text counts. A missing id, a null left by a blank answer and a value of
    // another type all leave a required question open.
    const bool answered = answer != answers.end() && answer->is_string() && !answer->get<std::string>().empty();
    if (!answered) unanswered.push_back(question.text);
  }
  return unanswered;
}

Json setup_qa_pairs(db::Connection& connection, std::int64_t assignment_id) {
  const Json answers = load_setup_answers(connection, assignment_id);
  Json pairs = Json::array();
  // Unlike setup_qa_texts this includes optional questions, and an id that was never answered
  // looks the same as one answered with null.
  for (const Question& question : load_setup_questions(connection, assignment_id)) {
    const auto answer = answers.find(question.id);
    pairs.push_back(Json{{"id", question.id},
                         {"question", question.text},
                         {"answer", answer != answers.end() ? *answer : Json(nullptr)}});
  }
  return pairs;
}

void store_assignment_plan(db::Connection& connection, std::int64_t assignment_id, const Json& scope,
                           std::span<const NewMilestone> milestones) {
  // The deletion, the new rows and the scope belong together: a failure between them must not
  // leave the assignment with its old plan gone and the new one incomplete.
  db::Transaction transaction(connection);
  connection.execute("DELETE FROM milestones WHERE assignment_id = ?1 AND status != 'done'", assignment_id);
  // Has to run after the deletion so that numbering continues from the last kept milestone. With
  // done ones at 0 and 3, three new milestones get 4, 5 and 6; with none kept they start at 0.
  const auto next = connection.query_value<std::int64_t>(
      "SELECT COALESCE(MAX(position) + 1, 0) FROM milestones WHERE assignment_id = ?1", assignment_id);
  db::Statement insert = connection.prepare(
      "INSERT INTO milestones (assignment_id, position, title, detail, done_when, kind, concepts)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  for (std::size_t index = 0; index < milestones.size(); ++index) {
    const NewMilestone& milestone = milestones[index];
    insert.run(assignment_id, next + static_cast<std::int64_t>(index),
               std::string(course::trim_white_space(milestone.title)),
               std::string(course::trim_white_space(milestone.detail)),
               std::string(course::trim_white_space(milestone.done_when)), milestone.kind,
               to_json_text(Json(milestone.concepts)));
  }
  const std::int64_t now = unix_now();
  // Writing the scope is what moves the setup on from "answering". One time value serves both
  // columns, so planned_at and updated_at are equal after a plan.
  connection.execute(
      "UPDATE assignment_setup SET scope = ?2, planned_at = ?3, updated_at = ?3 WHERE assignment_id = ?1",
      assignment_id, to_json_text(scope), now);
  transaction.commit();
}

}  // namespace ardel::setup
