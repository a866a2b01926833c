/*
 * Gathers what the AI component is told about an assignment into one JSON object. The assignment's
 * id leads to its course, the course overview gives the questions, units and concepts, and the
 * files give the opening parts of their texts. File texts come from a cache that is filled on the
 * way, so building the context can also write to the database.
 */
#include <algorithm>

#include "course/course.hpp"
#include "files/files.hpp"
#include "intake/intake.hpp"
#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

//! The byte length of the first `max_chars` characters of UTF-8 text.
std::size_t bytes_of_chars(std::string_view text, std::size_t max_chars, std::size_t& taken_chars) {
  taken_chars = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only the first byte of each character is counted, so the cut falls between characters. For
    // "né!" and a limit of 2, n and é are counted and the answer is 3, the byte where "!" starts.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // a continuation byte
    if (taken_chars == max_chars) return at;
    ++taken_chars;
  }
  return text.size();
}

//! The start of every readable file, in path order, within the context's text budget.
Json file_texts(db::Connection& connection, const Course& course, std::int64_t assignment_id) {
  Json files = Json::array();
  std::size_t budget = kContextTextBudget;
  for (const File& file : db::list_course_files(connection, course.id, assignment_id)) {
    // Every file is looked up, so the cache holds them all for the next request. The caller
    // holds the database lock throughout, so a miss is read and stored under it.
    std::optional<DocumentText> cached = cached_text(connection, course.id, file);
    if (!cached) {
      cached = read_course_file_text(course.folder, file, &intake::resolve_course_file);
      store_cached_text(connection, course.id, file, *cached);
    }
    const DocumentText& text = *cached;
    // This test comes after the lookup on purpose: a file left out of the context, even with the
    // budget spent, has still been cached.
    if (text.status != TextStatus::ok || budget == 0 || course::trim_white_space(text.text).empty()) continue;
    std::size_t taken = 0;
    const std::size_t bytes = bytes_of_chars(text.text, std::min(budget, kContextFileCap), taken);
    files.push_back(Json{{"name", file.name}, {"text", text.text.substr(0, bytes)}});
    // The budget counts characters, not bytes. At most the remaining budget was taken, so the
    // unsigned subtraction cannot wrap.
    budget -= taken;
  }
  return files;
}

}  // namespace

Expected<Json, AiError> assignment_context(db::Connection& connection, std::int64_t assignment_id) {
  auto course_id = course_of_assignment(connection, assignment_id);
  if (!course_id) return unexpected(std::move(course_id).error());
  try {
    const std::optional<Course> course = db::get_course(connection, *course_id);
    if (!course) return unexpected(new_ai_error("not_found", kNoSuchCourse));
    const CourseModel model = course::course_overview(connection, *course_id);
    const auto entry = std::find_if(model.assignments.begin(), model.assignments.end(),
                                    [&](const CourseModelAssignment& each) { return each.id == assignment_id; });
    // An assignment can have a row and still be absent from the overview, which is answered as not
    // found too.
    if (entry == model.assignments.end()) return unexpected(new_ai_error("not_found", kNoSuchAssignment));

    Json questions = Json::array();
    for (const ReadQuestion& question : entry->questions)
      questions.push_back(Json{{"label", question.label}, {"text", question.text}});
    Json concepts = Json::array();
    Json units = Json::array();
    for (const records::Unit& unit : model.units) {
      Json names = Json::array();
      for (const Concept& each : unit.concepts) names.push_back(each.name);
      // The names are copied into the flat list before the next line moves them into the unit. A
      // name found in two units is listed twice.
      concepts.insert(concepts.end(), names.begin(), names.end());
      units.push_back(Json{{"title", unit.title}, {"concepts", std::move(names)}});
    }
    return Json{{"course", course::course_label(model, course->name)},
                {"assignment", Json{{"name", entry->name},
                                    {"summary", entry->summary ? Json(*entry->summary) : Json(nullptr)},
                                    {"questions", std::move(questions)}}},
                {"files", file_texts(connection, *course, assignment_id)},
                {"concepts", std::move(concepts)},
                {"units", std::move(units)}};
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace ardel::setup
