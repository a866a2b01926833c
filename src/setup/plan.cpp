/*
 * Turns an answered setup into a stored milestone plan. A first locked section gathers the input,
 * the model call is awaited with no lock held, and a second locked section records the calls,
 * checks the plan and stores it. Each step hands back an error that ends the run, so a reply
 * without usable milestones leaves the existing ones in place.
 */
#include <algorithm>

#include "course/course.hpp"
#include "course/locked.hpp"
#include "setup/routes.hpp"
#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

constexpr std::string_view kJudgeRoute = "judge";
constexpr std::string_view kPlanWithoutMilestones = "The plan came back without any milestones. Try again.";
constexpr std::string_view kMilestoneWithoutTitle =
    "The plan came back with a milestone that has no name. Try again.";

//! What a plan request carries: the assignment's context with its answers and done milestones.
Expected<Json, AiError> plan_input(db::Connection& connection, std::int64_t assignment_id) {
  // Comes before the question check, because an assignment with no setup row has no stored
  // questions and would pass there as fully answered.
  auto setup = require_setup(connection, assignment_id);
  if (!setup) return unexpected(std::move(setup).error());
  const std::vector<std::string> unanswered = setup_qa_texts(connection, assignment_id);
  // The first open question, in stored order, is enough to refuse the plan, and this happens
  // before a model call is made.
  if (!unanswered.empty())
    return unexpected(new_ai_error("bad_request", "I still need an answer to \"" + unanswered.front() + "\""));
  auto input = assignment_context(connection, assignment_id);
  if (!input) return unexpected(std::move(input).error());
  (*input)["answers"] = setup_qa_pairs(connection, assignment_id);
  Json done = Json::array();
  for (const Milestone& milestone : list_milestones(connection, assignment_id))
    if (milestone.status == "done")
      done.push_back(Json{{"title", milestone.title}, {"doneWhen", milestone.done_when}});
  (*input)["done"] = std::move(done);
  return input;
}

//! The plan's milestones, or why they cannot replace the student's unfinished ones.
Expected<std::vector<NewMilestone>, AiError> plan_milestones(const Json& plan) {
  auto milestones = new_milestones_from_json(course::reply_member(plan, "milestones"));
  if (!milestones) return unexpected(new_ai_error("invalid_output", milestones.error()));
  // An empty list must be refused here: storing it would still delete the milestones that are not
  // done and put nothing in their place.
  if (milestones->empty()) return unexpected(new_ai_error("invalid_output", kPlanWithoutMilestones));
  // Titles are trimmed when stored, so one made of white space would end up empty. A single such
  // milestone refuses the whole plan.
  const bool untitled = std::any_of(milestones->begin(), milestones->end(), [](const NewMilestone& each) {
    return course::trim_white_space(each.title).empty();
  });
  if (untitled) return unexpected(new_ai_error("invalid_output", kMilestoneWithoutTitle));
  return std::move(milestones).value();
}

}  // namespace

asio::awaitable<Expected<SetupState, AiError>> plan_assignment(db::Database& database, AiProcess& ai,
                                                               std::int64_t assignment_id) {
  auto input =
      course::locked(database, [&](db::Connection& connection) { return plan_input(connection, assignment_id); });
  if (!input) co_return unexpected(std::move(input).error());

  auto planner = route_access(ai, kDirectorRoute);
  if (!planner) co_return unexpected(std::move(planner).error());
  Json judge = nullptr;
  // The judge's access is asked for only when the assignment has questions; otherwise judge stays
  // null and an unavailable judge route cannot fail the plan. The reference points into input, so
  // it must not be used after input is moved into the parameters below.
  if (const Json& questions = (*input)["assignment"]["questions"]; questions.is_array() && !questions.empty()) {
    auto access = route_access(ai, kJudgeRoute);
    if (!access) co_return unexpected(std::move(access).error());
    judge = std::move(access).value();
  }

  Json params{{"planner", std::move(planner).value()}, {"judge", std::move(judge)}, {"input", std::move(*input)}};
  auto call = course::model_call(database, ai, std::string(kDirectorRoute), std::string(kSetupPurpose),
                                 "planAssignment", std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) co_return unexpected(std::move(reply).error());

  const Json& result = *reply;
  co_return course::locked(database, [&](db::Connection& connection) -> Expected<SetupState, AiError> {
    // Recorded ahead of the plan's checks, so the calls are kept on record even when the
    // milestones are refused.
    db::record_model_calls(connection, kDirectorRoute, kSetupPurpose, course::reply_calls(result));
    const Json& plan = course::reply_member(result, "plan");
    auto milestones = plan_milestones(plan);
    if (!milestones) return unexpected(std::move(milestones).error());
    store_assignment_plan(connection, assignment_id, course::reply_member(plan, "scope"), *milestones);
    // Read back from the database so the answer also holds the kept done milestones, the new rows'
    // ids and the status derived from them.
    return require_setup(connection, assignment_id);
  });
}

}  // namespace ardel::setup
