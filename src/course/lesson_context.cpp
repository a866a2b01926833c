/*
 * Turns a loaded CourseModel into the course label, context text and questions of a lesson
 * request, and into the topic list for picking doodles. lesson_context finds the assignment,
 * selects units by its assessment or by the topic, and writes them out as text. Nothing here reads
 * the database. Assignments and units are passed on as pointers into the model, which must stay
 * alive and unchanged meanwhile.
 */
#include <algorithm>

#include "course/course.hpp"
#include "course/text.hpp"

namespace ardel::course {
namespace {

// Both sides lower-cased. An empty title or name matches nothing.
bool either_contains(const std::string& name, const std::string& topic) {
  // Without this test an empty name would be found in every topic. An empty topic would match
  // every other name in the same way; generate_lesson refuses one beforehand.
  if (name.empty()) return false;
  // Looks for plain substrings in both directions: "limits" fits the topic "limits and
  // continuity", but "art" also fits "starting".
  return name.find(topic) != std::string::npos || topic.find(name) != std::string::npos;
}

bool unit_matches(const records::Unit& unit, const std::string& topic) {
  if (either_contains(lower_case(unit.title), topic)) return true;
  return std::any_of(unit.concepts.begin(), unit.concepts.end(), [&](const Concept& concept_row) {
    return either_contains(lower_case(concept_row.name), topic);
  });
}

// Null stands for no id given and for an id the model does not hold; lesson_context treats both as
// a lesson without an assignment.
const CourseModelAssignment* find_assignment(const CourseModel& model, std::optional<std::int64_t> id) {
  if (!id) return nullptr;
  for (const CourseModelAssignment& assignment : model.assignments)
    if (assignment.id == *id) return &assignment;
  return nullptr;
}

const Assessment* find_assessment(const CourseModel& model, std::optional<std::int64_t> id) {
  if (!id) return nullptr;
  for (const Assessment& assessment : model.assessments)
    if (assessment.id == *id) return &assessment;
  return nullptr;
}

std::vector<const records::Unit*> selected_units(const CourseModel& model, std::string_view topic,
                                                 const CourseModelAssignment* assignment) {
  std::vector<const records::Unit*> selected;
  const Assessment* assessment = assignment ? find_assessment(model, assignment->assessment_id) : nullptr;
  // Unit titles listed by the assignment's assessment decide alone, and the topic is not looked
  // at. They must equal a unit's title exactly, including upper and lower case.
  if (assessment != nullptr && !assessment->unit_titles.empty()) {
    const auto& titles = assessment->unit_titles;
    for (const records::Unit& unit : model.units)
      if (std::find(titles.begin(), titles.end(), unit.title) != titles.end()) selected.push_back(&unit);
    // May be empty when no title fits; context_text then names all units instead.
    return selected;
  }
  const std::string lowered_topic = lower_case(topic);
  for (const records::Unit& unit : model.units)
    if (unit_matches(unit, lowered_topic)) selected.push_back(&unit);
  return selected;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// Without selected units the text lists every unit title, and a course without units gives an
// empty text. Two selected units are joined as "Unit: Limits", a dash and "continuity, epsilon",
// then ". " and the next unit in the same form.
std::string context_text(const CourseModel& model, const std::vector<const records::Unit*>& selected) {
  std::vector<std::string> entries;
  if (selected.empty()) {
    if (model.units.empty()) return {};
    for (const records::Unit& unit : model.units) entries.push_back(unit.title);
    return "Units in this course: " + join(entries, ", ") + ".";
  }
  for (const records::Unit* unit : selected) {
    std::vector<std::string> names;
    for (const Concept& concept_row : unit->concepts) names.push_back(concept_row.name);
    entries.push_back("Unit: " + unit->title + " \u2014 " + join(names, ", "));
  }
  return join(entries, ". ");
}

void add_questions(Json& questions, const CourseModelAssignment& assignment) {
  for (const ReadQuestion& question : assignment.questions) {
    // The limit is for the shared list, not for each assignment: once earlier assignments have
    // filled it, later ones add nothing.
    if (questions.size() >= kMaxLessonQuestions) return;
    // The assignment's name tells equal labels apart: question "3a" of "Set 2" becomes "Set 2 3a".
    questions.push_back(Json{{"label", assignment.name + " " + question.label}, {"text", question.text}});
  }
}

}  // namespace

// The code is used only together with a title; a code alone falls back to the course name.
std::string course_label(const CourseModel& model, std::string_view course_name) {
  if (model.code && model.title) return *model.code + " " + *model.title;
  if (model.title) return *model.title;
  return std::string(course_name);
}

LessonContext lesson_context(const CourseModel& model, std::string_view course_name, std::string_view topic,
                             std::optional<std::int64_t> assignment_id) {
  const CourseModelAssignment* assignment = find_assignment(model, assignment_id);
  LessonContext context;
  context.course = course_label(model, course_name);
  context.context = context_text(model, selected_units(model, topic, assignment));
  if (assignment != nullptr) {
    add_questions(context.questions, *assignment);
  } else {
    for (const CourseModelAssignment& each : model.assignments) add_questions(context.questions, each);
  }
  return context;
}

// Each unit title is followed by its concepts, and both count towards the limit, so a long early
// unit can leave no room for later ones.
std::vector<std::string> doodle_topics(const CourseModel& model) {
  std::vector<std::string> topics;
  for (const records::Unit& unit : model.units) {
    if (topics.size() >= kMaxDoodleTopics) break;
    topics.push_back(unit.title);
    for (const Concept& concept_row : unit.concepts) {
      // Leaves only the inner loop; the same check in the outer loop then ends the list.
      if (topics.size() >= kMaxDoodleTopics) break;
      topics.push_back(concept_row.name);
    }
  }
  return topics;
}

}  // namespace ardel::course
