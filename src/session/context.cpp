// The session context the director reads at every step: course, units and concepts,
// deadlines, mastery, notebook, the board's recent activity and, on an assignment's track,
// the plan and the student's work.

#include <algorithm>

#include "course/course.hpp"
#include "session/session.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::session {
namespace {

// Events and moves are capped at their newest entries, questions at the first ones in the
// assignment's order, and deadlines at the first ones that are not past.
constexpr std::int64_t kContextEvents = 14;
constexpr std::size_t kContextMoves = 12;
constexpr std::size_t kContextQuestions = 25;
constexpr std::size_t kDeadlines = 3;
// Longest text of one entry of the recent activity (an event's sentence, a text of a move):
// one long message must not ride along in every later step.
constexpr std::size_t kActivityEntryChars = 2000;

Json cut_entry(std::string_view text) { return std::string(work::first_chars(text, kActivityEntryChars)); }

Json cut_events(const std::vector<std::string>& events) {
  Json cut = Json::array();
  for (const std::string& event : events) cut.push_back(cut_entry(event));
  return cut;
}

Json cut_moves(const std::vector<Json>& moves) {
  Json cut = Json::array();
  // Each move is copied, so the caller's list keeps its full texts. Only strings directly in the
  // move are shortened; nested objects and lists pass whole.
  for (Json move : moves) {
    for (Json& value : move)
      if (value.is_string()) value = cut_entry(value.get_ref<const std::string&>());
    cut.push_back(std::move(move));
  }
  return cut;
}

// The units the session works in: those of the assignment's assessment, else the unit of
// today's date, else the first.
std::vector<const records::Unit*> chosen_units(const CourseModel& model, const CourseModelAssignment* assignment,
                                               std::string_view today) {
  // The pointers returned lead into model.units, so the model must outlive them and its units must
  // not be moved meanwhile. Units are matched to the assessment by exact title, and when none
  // matches, the choice falls through to the date.
  std::vector<const records::Unit*> chosen;
  if (assignment != nullptr && assignment->assessment_id) {
    const auto assessment =
        std::find_if(model.assessments.begin(), model.assessments.end(),
                     [&](const Assessment& each) { return each.id == *assignment->assessment_id; });
    if (assessment != model.assessments.end()) {
      for (const records::Unit& unit : model.units)
        if (std::find(assessment->unit_titles.begin(), assessment->unit_titles.end(), unit.title) !=
            assessment->unit_titles.end())
          chosen.push_back(&unit);
    }
  }
  if (!chosen.empty()) return chosen;
  for (const records::Unit& unit : model.units) {
    // Dates are compared as text, which agrees with calendar order only when they are written year
    // first at fixed width. Both end days belong to the unit. A unit without a start is never
    // picked here, while one without an end stays open; of overlapping units the first wins.
    if (unit.starts && *unit.starts <= today && (!unit.ends || *unit.ends >= today)) return {&unit};
  }
  if (!model.units.empty()) return {&model.units.front()};
  return {};
}

Json assignment_object(const CourseModelAssignment& assignment) {
  Json questions = Json::array();
  for (std::size_t i = 0; i < assignment.questions.size() && i < kContextQuestions; ++i)
    questions.push_back({{"label", assignment.questions[i].label}, {"text", assignment.questions[i].text}});
  return {{"due", assignment.due ? Json(*assignment.due) : Json(nullptr)},
          {"name", assignment.name},
          {"questions", std::move(questions)}};
}

}  // namespace

// Keeps the order of the list it is given and does not sort, so the limit keeps the first matches,
// which are the nearest deadlines only if the list is in date order.
std::vector<std::string> upcoming_due_lines(const std::vector<Assessment>& assessments, std::string_view today,
                                            std::size_t limit) {
  std::vector<std::string> lines;
  for (const Assessment& assessment : assessments) {
    if (lines.size() >= limit) break;
    if (!assessment.due) continue;
    // Only the first ten characters count, which leaves out a time of day after the date.
    // Something due today is not yet past and is still listed.
    if (std::string_view(*assessment.due).substr(0, 10) < today) continue;
    lines.push_back(assessment.title + " due " + *assessment.due);
  }
  return lines;
}

// Gathers everything the director is told, in one go on one connection. A missing session or
// course ends it with "not_found" before anything else is read.
Expected<OpeningContext, AiError> session_opening_context(db::Connection& connection, std::int64_t session_id,
                                                          const std::optional<std::string>& request,
                                                          const std::vector<WorkFileSummary>& summaries) {
  const std::optional<SessionView> view = load_session_head(connection, session_id);
  if (!view) return unexpected(new_ai_error("not_found", kNoSuchSession));
  const std::optional<Course> course = db::get_course(connection, view->course_id);
  if (!course) return unexpected(new_ai_error("not_found", course::kNoSuchCourse));
  const CourseModel model = course::course_overview(connection, view->course_id);

  // Points into `model`, as the units below do. It stays null both for a session without an
  // assignment and for an assignment the model does not list, and the context then has a null
  // "assignment".
  const CourseModelAssignment* assignment = nullptr;
  if (view->assignment_id) {
    for (const CourseModelAssignment& entry : model.assignments)
      if (entry.id == *view->assignment_id) {
        assignment = &entry;
        break;
      }
  }
  const std::string today = today_string();
  const std::vector<const records::Unit*> units = chosen_units(model, assignment, today);
  Json concepts = Json::array();
  for (const records::Unit* unit : units)
    for (const Concept& each : unit->concepts) concepts.push_back(each.name);
  // The unit concepts come first, and a concept named by a question is added only if it is not in
  // the list yet. With limits and series from the units and a question on series and integrals,
  // only integrals is appended.
  if (assignment != nullptr) {
    for (const ReadQuestion& question : assignment->questions)
      for (const std::string& name : question.concepts)
        if (std::find(concepts.begin(), concepts.end(), Json(name)) == concepts.end()) concepts.push_back(name);
  }

  // An empty id still leaves the milestone window on below: the window then starts at the last
  // completed milestone and no item counts as another milestone's.
  const std::optional<std::int64_t> milestone_id =
      view->milestone ? std::optional<std::int64_t>(view->milestone->id) : std::nullopt;
  const RecentActivity activity =
      recent_session_context(connection, session_id, kContextEvents, true, milestone_id, kContextMoves);

  Json track = work_context(connection, *view, summaries);
  // A track that is not an object is passed on as it is, without an "opening" member.
  if (track.is_object()) {
    const bool last_posted_done = !activity.moves.empty() && activity.moves.back().is_object() &&
                                  activity.moves.back().value("action", Json()) == "milestone_done";
    // "opening" is true while the current milestone has no item on the board. Otherwise it is true
    // only when the newest move kept posted a milestone as done; the moves run oldest first, so
    // that one is at the back.
    track["opening"] = milestone_id && !milestone_on_board(connection, *milestone_id) ? true : last_posted_done;
  }

  Json mastery = Json::array();
  for (const MasteryEntry& entry : recent_mastery(connection, view->course_id))
    mastery.push_back(mastery_entry_value(entry));
  // Whole minutes, so 119 seconds count as 1. A start later than the clock's present time gives a
  // negative number, which the context below shows as 0.
  const std::int64_t minutes = (unix_now() - view->started_at) / 60;

  OpeningContext opening;
  opening.course_id = view->course_id;
  opening.milestone_id = milestone_id;
  opening.has_questions = assignment != nullptr && !assignment->questions.empty();
  // The values are copied or moved into the JSON, so nothing in the result points into `model`,
  // which ends with this function. When several units were chosen, "unit" names the first, while
  // "concepts" covers them all.
  opening.context = Json{{"assignment", assignment != nullptr ? assignment_object(*assignment) : Json(nullptr)},
                         {"cardsDue", count_due_cards(connection, view->course_id)},
                         {"concepts", std::move(concepts)},
                         {"course", course::course_label(model, course->name)},
                         {"deadlines", upcoming_due_lines(model.assessments, today, kDeadlines)},
                         {"events", cut_events(activity.events)},
                         {"mastery", std::move(mastery)},
                         {"minutes", minutes < 1 ? 0 : minutes},
                         {"moves", cut_moves(activity.moves)},
                         {"notebook", notebook_text(connection, view->course_id)},
                         {"request", request ? Json(*request) : Json(nullptr)},
                         {"track", std::move(track)},
                         {"unit", units.empty() ? Json(nullptr) : Json(units.front()->title)}};
  return opening;
}

}  // namespace ardel::session
