// Each model method: the messages API request it makes and the result it answers.

#include <functional>
#include <regex>

#include "core/core_fixture.hpp"
#include "support/course_fixture.hpp"

namespace ardel::testing {
namespace {

// Runs the component against a mock provider and checks both ends of each call: the request the
// provider received and the reply the caller got. A table gives every method its parameters, the
// model's scripted answer and the expected result, and two tests walk through it. Others script
// bad, missing or cut-off answers, or a judge's verdict, and follow the second request made
// because of them. The last test reads the answer schema out of the request and answers from it.
// The server has to be running before parameters are built, since they carry its address.
const Json kSyllabus = calculus_syllabus("2026-03-01");
const Json kExplanation = {{"type", "explanation"}, {"id", "e1"}, {"body", "A limit is where a function heads."}};

// One row of the table. The parameters are a function because the route access holds the mock
// server's address, which differs for each server started.
struct MethodCase {
  std::string method;
  std::string model;
  std::string effort;
  std::function<Json(const Json& access)> params;
  Json material;  // what the model must be given (members compared)
  Json answer;    // the answer tool's input
  Json result;    // the reply's result without `calls`
  // The route's name as recorded in the reply's calls, which can differ from the parameter that
  // carries the access: setupQuestions takes "planner" and records "director", reviewWork takes
  // "reviewer" and records "generator".
  std::string route;
};

std::vector<MethodCase> method_cases() {
  // Serves as the request's input and as the material expected at the model. The row's answer
  // picks "atom", one of the two ids in this library.
  const Json doodles = {
      {"course", "MATH 101 Calculus"},
      {"topics", {"Limits"}},
      {"library", {{{"id", "owl"}, {"tags", {"night"}}}, {{"id", "atom"}, {"tags", {"science"}}}}}};
  const Json lesson_request = {{"id", "l1700000000000"},
                               {"topic", "limits"},
                               {"course", "Calculus"},
                               {"context", ""},
                               {"questions", Json::array()}};
  const Json question = {{"id", "lang"},
                         {"text", "Which language?"},
                         {"kind", "choice"},
                         {"choices", {"Python", "C"}},
                         {"required", true}};
  const Json milestone = {{"title", "Read the brief"},
                          {"detail", "d"},
                          {"doneWhen", "w"},
                          {"kind", "learn"},
                          {"concepts", Json::array()}};
  // Holds one open note, which the review below refers to with n = 1 in its stillOpen list.
  const Json review_input = {
      {"course", "Calculus"},
      {"files", {{{"path", "a.py"}, {"text", "x = 1\n"}, {"isNew", true}, {"changedLines", Json::array()}}}},
      {"openNotes", {{{"file", "a.py"}, {"line", 1}, {"text", "Name x better."}}}},
      {"milestone", nullptr},
      {"otherFiles", Json::array()},
      {"questions", Json::array()},
      {"scope", ""},
      {"stack", nullptr}};
  const Json review = {{"evidence", {{"status", "partly"}, {"summary", "On its way."}}},
                       {"notes", {{{"file", "a.py"}, {"line", 1}, {"text", "Good start."}, {"kind", "good"}}}},
                       {"stillOpen", {{{"n", 1}}}}};
  // The id begins with the step's itemId "s7-3" and a dash, as the schema's id pattern demands of
  // blocks.
  const Json card = {{"type", "flashcard"}, {"id", "s7-3-f1"}, {"front", "Limit?"}, {"back", "Where f heads."}};
  const Json reflection = {{"did", {"You practised limits."}},
                           {"nextTime", "Try derivatives."},
                           {"notebook", "- likes plots"},
                           {"plan", "Start with a quiz."}};
  return {
      {"readSyllabus",
       "claude-sonnet-5-5",
       "low",
       [](const Json& a) {
         return Json{
             {"courseName", "Calc"}, {"reader", a}, {"text", "MATH 101 syllabus"}, {"today", "2026-01-10"}};
       },
       {{"courseName", "Calc"}, {"text", "MATH 101 syllabus"}, {"today", "2026-01-10"}},
       {{"data", kSyllabus}, {"notes", {"Term not given."}}},
       {{"data", kSyllabus}, {"notes", {"Term not given."}}},
       "reader"},
      {"readAssignment",
       "claude-sonnet-5-5",
       "low",
       [](const Json& a) {
         // The scripted answer for this row has no notes, yet the expected result has an empty
         // list: a missing list is filled in and doesn't count as a misfit.
         return Json{{"assessments", {"Essay"}},
                     {"concepts", {"continuity"}},
                     {"files", {{{"name", "brief.txt"}, {"text", "Write."}}}},
                     {"folder", "essay"},
                     {"reader", a},
                     {"today", "2026-01-10"}};
       },
       {{"assessments", {"Essay"}}, {"folder", "essay"}, {"files", {{{"name", "brief.txt"}, {"text", "Write."}}}}},
       {{"data",
         {{"title", "Essay"},
          {"summary", "Write."},
          {"due", nullptr},
          {"matches", "Essay"},
          {"questions", {{{"label", "1"}, {"text", "Why?"}, {"concepts", {"continuity"}}}}}}}},
       {{"data",
         {{"title", "Essay"},
          {"summary", "Write."},
          {"due", nullptr},
          {"matches", "Essay"},
          {"questions", {{{"label", "1"}, {"text", "Why?"}, {"concepts", {"continuity"}}}}}}},
        {"notes", Json::array()}},
       "reader"},
      {"pickDoodles",
       "claude-haiku-5-5",
       "low",
       [doodles](const Json& a) {
         return Json{{"generator", a}, {"input", doodles}};
       },
       doodles,
       {{"ids", {"atom"}}},
       {{"data", {{"ids", {"atom"}}}}},
       "generator"},
      {"generateLesson",
       "claude-haiku-5-5",
       "low",
       [lesson_request](const Json& a) {
         // With a null judge the draft is final after one call. The model names its lesson "mine",
         // and the result must carry the request's id instead.
         return Json{{"generator", a}, {"judge", nullptr}, {"request", lesson_request}};
       },
       lesson_request,
       {{"lesson", {{"id", "mine"}, {"title", "Limits"}, {"blocks", {kExplanation}}}},
        {"notes", {"Short on purpose."}}},
       {{"lesson", {{"id", "l1700000000000"}, {"title", "Limits"}, {"blocks", {kExplanation}}}},
        {"notes", {"Short on purpose."}}},
       "generator"},
      {"setupQuestions",
       "claude-haiku-5-5",
       "medium",
       [](const Json& a) {
         return Json{{"input", {{"course", "Calculus"}}}, {"planner", a}};
       },
       {{"course", "Calculus"}},
       {{"questions", {question}}, {"known", {"Due Friday."}}},
       {{"data", {{"questions", {question}}, {"known", {"Due Friday."}}}}},
       "director"},
      {"planAssignment",
       "claude-haiku-5-5",
       "medium",
       [](const Json& a) {
         // The model's answer comes back under "plan" here, while setupQuestions puts its answer
         // under "data". The expected results spell out such wrappers because they are compared
         // exactly.
         return Json{
             {"input", {{"answers", Json::array()}, {"done", Json::array()}}}, {"judge", nullptr}, {"planner", a}};
       },
       {{"answers", Json::array()}, {"done", Json::array()}},
       {{"milestones", {milestone}}, {"scope", {{"summary", "An essay."}, {"stack", Json::array()}}}},
       {{"plan", {{"milestones", {milestone}}, {"scope", {{"summary", "An essay."}, {"stack", Json::array()}}}}}},
       "director"},
      {"reviewWork",
       "claude-haiku-5-5",
       "low",
       [review_input](const Json& a) {
         return Json{{"input", review_input}, {"judge", nullptr}, {"reviewer", a}};
       },
       review_input,
       review,
       {{"review", review}},
       "generator"},
      {"directorStep",
       "claude-haiku-5-5",
       "medium",
       [](const Json& a) {
         // Director and generator get the same access, but the one recorded call must be on the
         // director route, with the blocks taken from that same answer.
         return Json{{"context", {{"request", "What is a limit?"}, {"typed", true}}},
                     {"director", a},
                     {"generator", a},
                     {"itemId", "s7-3"},
                     {"judge", nullptr},
                     {"photos", Json::array()}};
       },
       {{"context", {{"request", "What is a limit?"}, {"typed", true}}}, {"itemId", "s7-3"}},
       {{"move", {{"say", "Let's see."}, {"concept", "limits"}}}, {"blocks", {card}}},
       {{"move", {{"say", "Let's see."}, {"concept", "limits"}}}, {"blocks", {card}}},
       "director"},
      {"tidyNotebook",
       "claude-haiku-5-5",
       "low",
       [](const Json& a) {
         // The null "next" is left out of the expected material, so the row doesn't settle how a
         // null reaches the model.
         return Json{{"input", {{"done", "Parse"}, {"next", nullptr}, {"notebook", "- a\n- a"}}},
                     {"reflection", a}};
       },
       {{"done", "Parse"}, {"notebook", "- a\n- a"}},
       {{"notebook", "- a"}},
       {{"data", {{"notebook", "- a"}}}},
       "reflection"},
      {"reflect",
       "claude-haiku-5-5",
       "low",
       [](const Json& a) {
         return Json{{"input", {{"course", "Calculus"}, {"minutes", 12}}}, {"reflection", a}};
       },
       {{"course", "Calculus"}, {"minutes", 12}},
       reflection,
       {{"data", reflection}},
       "reflection"},
  };
}

// Tells whether each member of part is in whole with a matching value, at any depth of nested
// objects. Arrays and plain values must be equal: {"a": {"b": 1, "c": 2}} contains {"a": {"b":
// 1}}, but [{"b": 1, "c": 2}] doesn't match [{"b": 1}].
bool contains_members(const Json& whole, const Json& part) {
  if (!part.is_object()) return whole == part;
  // If whole isn't an object, contains() is false for every key, so a wrong shape gives false and
  // no exception. An empty part matches anything.
  for (const auto& [key, value] : part.items())
    if (!whole.contains(key) || !contains_members(whole[key], value)) return false;
  return true;
}

class ModelMethodsTest : public CoreTest {};

TEST_F(ModelMethodsTest, EachMethodAsksTheRoutesModelWithItsToolAndAnswersTheCheckedResult) {
  for (const MethodCase& method : method_cases()) {
    SCOPED_TRACE(method.method);
    // Starts a new server and component for each row, so the request counts below begin at zero.
    serve({answer_with(method.answer)});
    const Json reply = core->call(method.method, method.params(access(method.model, method.effort)));
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    Json result = reply["result"];
    ASSERT_EQ(result["calls"].size(), 1u);
    const Json call = result["calls"][0];
    // Calls are checked member by member below. Taking them out lets the rest be compared exactly,
    // so an unexpected extra member fails the test.
    result.erase("calls");
    EXPECT_EQ(result, method.result);
    EXPECT_EQ(call["route"], method.route);
    EXPECT_EQ(call["model"], method.model);
    EXPECT_EQ(call["providerId"], "ardel");
    EXPECT_EQ(call["ok"], true);
    EXPECT_EQ(call["error"], nullptr);
    EXPECT_EQ(call["inputTokens"], 100);
    EXPECT_EQ(call["outputTokens"], 50);
    EXPECT_EQ(call["cacheReadTokens"], 10);
    EXPECT_EQ(call["cacheWriteTokens"], 5);
    // The figures agree with rates per million tokens of 3 for input, 15 for output, 0.30 for
    // cache reads and 3.75 for cache writes: 300 + 750 + 3 + 18.75 = 1071.75 millionths. The other
    // model's figure is a third of that. A change to the token counts above changes both.
    const double cost = method.model == "claude-sonnet-5-5" ? 1071.75e-6 : 357.25e-6;
    EXPECT_NEAR(call["costUsd"].get<double>(), cost, 1e-12);

    const auto requests = server->requests_to("/v1/messages");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("x-api-key"), "tok-secret");
    EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
    const Json body = requests[0].json();
    EXPECT_EQ(body["model"], method.model);
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["system"][0]["cache_control"]["type"], "ephemeral");
    EXPECT_NE(body["system"][0]["text"].get<std::string>().find("Task:"), std::string::npos);
    EXPECT_EQ(body["tools"][0]["name"], "answer");
    EXPECT_EQ(body["tools"][0]["input_schema"]["type"], "object");
    // Low effort goes without thinking and forces the answer tool. Medium effort turns thinking
    // on, and the messages API doesn't accept a forced tool together with it, so the choice is
    // left to the model. The thinking budget counts towards max_tokens: 12000 less 4000 leaves
    // 8000 for the answer.
    if (method.effort == "low") {
      EXPECT_EQ(body["max_tokens"], 8192);
      EXPECT_FALSE(body.contains("thinking"));
      EXPECT_EQ(body["tool_choice"], (Json{{"name", "answer"}, {"type", "tool"}}));
    } else {
      EXPECT_EQ(body["max_tokens"], 12000);
      EXPECT_EQ(body["thinking"], (Json{{"budget_tokens", 4000}, {"type", "enabled"}}));
      EXPECT_EQ(body["tool_choice"], (Json{{"type", "auto"}}));
    }
    const Json material = material_of(body);
    EXPECT_TRUE(contains_members(material, method.material)) << material.dump();
    // These parameters hold the route access, secret included, so they must be dropped before the
    // other parameters become the material.
    EXPECT_FALSE(material.contains("reader") || material.contains("planner"))
        << "the credential went to the model";
  }
}

TEST_F(ModelMethodsTest, DirectorPhotosGoToTheModelAsImagesBeforeTheMaterial) {
  // The id follows this step's itemId, "s2-0", so the scripted answer fits at once and one request
  // is made.
  const Json card = {{"type", "flashcard"}, {"id", "s2-0-f1"}, {"front", "f"}, {"back", "b"}};
  serve({answer_with({{"move", {{"say", "Nice sketch."}}}, {"blocks", {card}}})});
  const Json reply =
      core->call("directorStep", {{"context", Json::object()},
                                  {"director", access()},
                                  {"generator", access()},
                                  {"itemId", "s2-0"},
                                  {"judge", nullptr},
                                  {"photos", {{{"data", "iVBORw0K"}, {"mediaType", "image/png"}}}}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  const Json content = provider_bodies().at(0)["messages"][0]["content"];
  // One photo and the material. The order matters to this suite too, since material_of reads the
  // last content entry.
  ASSERT_EQ(content.size(), 2u);
  // The data passes through unchanged, while the caller's mediaType becomes the API's media_type
  // inside a base64 source.
  EXPECT_EQ(content[0], (Json{{"source", {{"data", "iVBORw0K"}, {"media_type", "image/png"}, {"type", "base64"}}},
                              {"type", "image"}}));
  EXPECT_EQ(content[1]["type"], "text");
}

TEST_F(ModelMethodsTest, AnAnswerThatDoesNotFitIsAskedAgainOnceWithTheDecodersMessage) {
  // Only the title is removed, so the decoder has one definite thing to report and the message can
  // be checked below.
  Json untitled = kSyllabus;
  untitled.erase("title");
  serve({answer_with({{"data", untitled}}), answer_with({{"data", kSyllabus}, {"notes", Json::array()}})});
  const Json reply = core->call(
      "readSyllabus", {{"courseName", "Calc"}, {"reader", access()}, {"text", "t"}, {"today", "2026-01-10"}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["data"], kSyllabus);
  // The refused answer used tokens too, so its call is reported beside the one that succeeded.
  EXPECT_EQ(reply["result"]["calls"].size(), 2u);

  const auto bodies = provider_bodies();
  ASSERT_EQ(bodies.size(), 2u);
  const Json messages = bodies[1]["messages"];
  // The first user message, the model's refused answer and the correction. The model sees what it
  // said before it is told what was wrong.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1]["role"], "assistant");
  const Json correction = messages[2]["content"][0];
  EXPECT_EQ(correction["type"], "tool_result");
  // A tool_result must name the tool use it replies to, so this has to be the id the scripted
  // answer gave its call.
  EXPECT_EQ(correction["tool_use_id"], "toolu_1");
  EXPECT_EQ(correction["is_error"], true);
  EXPECT_NE(correction["content"].get<std::string>().find("missing field `title`"), std::string::npos)
      << correction.dump();
}

TEST_F(ModelMethodsTest, TwoAnswersThatDoNotFitAnswerInvalidOutputWithBothCalls) {
  // The empty Json values mark where the route access goes. It can't be filled in until serve has
  // started the server.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"planAssignment", {{"input", Json::object()}, {"judge", nullptr}, {"planner", Json()}}},
      {"pickDoodles",
       {{"generator", Json()}, {"input", {{"library", {{{"id", "owl"}, {"tags", Json::array()}}}}}}}},
  };
  // Matched to the cases by index. The first answer has a milestone without a title, and the
  // second picks "unicorn" where the library holds just "owl".
  const std::vector<Json> bad_answers = {{{"milestones", {{{"detail", "no title"}}}}, {"scope", Json::object()}},
                                         {{"ids", {"unicorn"}}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    // One scripted answer is enough for two attempts, since ProviderScript repeats its last
    // answer.
    serve({answer_with(bad_answers[i])});
    Json params = cases[i].second;
    for (const char* key : {"planner", "generator"})
      if (params.contains(key)) params[key] = access("claude-haiku-5-5");
    const Json reply = core->call(cases[i].first, params);
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], "invalid_output");
    EXPECT_EQ(reply["error"]["calls"].size(), 2u);
    // Two requests in all: the first attempt and one correction. A second misfit ends the call
    // with an error and no third try.
    EXPECT_EQ(server->requests().size(), 2u);
  }
  // Still talks to the server of the loop's last round, whose answer {"ids": ["unicorn"]} doesn't
  // fit a plan either. That is why no new serve call is needed here.
  EXPECT_NE(core->call("planAssignment",
                       {{"input", Json::object()}, {"judge", nullptr}, {"planner", access()}})["error"]["message"]
                .get<std::string>()
                .find("The model's answer didn't fit"),
            std::string::npos);
}

TEST_F(ModelMethodsTest, AnAnswerWithoutTheToolIsAskedForTheTool) {
  // A plain JSON body in place of an event stream. The component asked for a stream but must read
  // this form as well.
  MockResponse prose = MockResponse::json({{"content", {{{"type", "text"}, {"text", "Here is my plan..."}}}},
                                           {"stop_reason", "end_turn"},
                                           {"usage", {{"input_tokens", 7}, {"output_tokens", 3}}}});
  serve({prose, answer_with({{"notebook", "- kept"}})});
  const Json reply = core->call("tidyNotebook", {{"input", {{"notebook", "- kept"}}}, {"reflection", access()}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["calls"][0]["inputTokens"], 7);
  const Json last = provider_bodies().at(1)["messages"][2]["content"][0];
  // The refused answer made no tool call, so there is no id for a tool_result to name and the
  // correction goes as plain text.
  EXPECT_EQ(last["type"], "text");
  EXPECT_NE(last["text"].get<std::string>().find("\"answer\""), std::string::npos);
}

TEST_F(ModelMethodsTest, AnAnswerCutOffAtTheOutputLimitIsAskedToBeShorter) {
  Json cut = tool_answer({{"notebook", "- a very long"}});
  // The tool input is whole and has the right shape, so the stop reason alone must make the
  // component refuse it. Otherwise this first answer would be returned.
  cut["stop_reason"] = "max_tokens";
  serve({MockResponse::json(cut), answer_with({{"notebook", "- short"}})});
  const Json reply = core->call("tidyNotebook", {{"input", {{"notebook", "- n"}}}, {"reflection", access()}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["data"]["notebook"], "- short");
  const Json correction = provider_bodies().at(1)["messages"][2]["content"][0];
  // A cut-off answer that did call the tool is corrected through a tool_result, unlike the prose
  // answer in the test before.
  EXPECT_EQ(correction["type"], "tool_result");
  EXPECT_NE(correction["content"].get<std::string>().find("cut off at the output limit"), std::string::npos);
}

TEST_F(ModelMethodsTest, TheJudgesFindingsGetOneRevisionAndAJudgeContentKeepsTheDraft) {
  const Json draft = {{"lesson", {{"id", "l1"}, {"title", "Draft"}, {"blocks", {kExplanation}}}},
                      {"notes", Json::array()}};
  const Json revised = {{"lesson", {{"id", "l1"}, {"title", "Revised"}, {"blocks", {kExplanation}}}},
                        {"notes", Json::array()}};
  const Json request = {
      {"id", "l1"}, {"topic", "limits"}, {"questions", {{{"label", "Essay 1"}, {"text", "Why?"}}}}};
  for (bool judge_content : {false, true}) {
    SCOPED_TRACE(judge_content ? "content" : "finds a fault");
    Json verdict = judge_content ? Json{{"ok", true}, {"problems", Json::array()}}
                                 : Json{{"ok", false}, {"problems", {"It answers the essay question outright."}}};
    // Three answers are scripted in both rounds. When the judge is content the third must stay
    // unused, which the list of routes below shows.
    serve({answer_with(draft), answer_with(verdict), answer_with(revised)});
    const Json reply = core->call(
        "generateLesson",
        {{"generator", access("claude-haiku-5-5")}, {"judge", access("claude-haiku-5-5")}, {"request", request}});
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    EXPECT_EQ(reply["result"]["lesson"]["title"], judge_content ? "Draft" : "Revised");
    std::vector<std::string> routes;
    for (const Json& call : reply["result"]["calls"]) routes.push_back(call["route"]);
    // The routes give the order of the calls: draft, verdict and, after a finding, one revision on
    // the generator's route. The revision isn't judged again.
    const std::vector<std::string> expected_routes =
        judge_content ? std::vector<std::string>{"generator", "judge"}
                      : std::vector<std::string>{"generator", "judge", "generator"};
    EXPECT_EQ(routes, expected_routes);
    const auto bodies = provider_bodies();
    const Json judged = material_of(bodies.at(1));
    EXPECT_EQ(judged["task"], "generateLesson");
    // The judge gets the whole draft as the model wrote it, with its notes and not just the
    // lesson.
    EXPECT_EQ(judged["draft"], draft);
    if (!judge_content) {
      // The judge's problems reach the generator in the last message of the third request, in the
      // content of a tool_result, the same form a decoder's message takes.
      const std::string findings = bodies.at(2)["messages"].back()["content"][0]["content"];
      EXPECT_NE(findings.find("It answers the essay question outright."), std::string::npos);
    }
  }
}

// The answer a model gives that follows the schema it was sent to the letter: where the
// schema lists values, the first of them; elsewhere what `seed` holds (which may be any
// text the schema allows).
Json following_schema(const Json& schema, const Json& seed) {
  // A listed value wins over the seed: with the enum "Essay", "Quiz", null, the seed "Any
  // assessment" becomes "Essay".
  if (schema.contains("enum")) return schema["enum"].at(0);
  if (seed.is_object()) {
    Json answer = Json::object();
    // A member the schema doesn't describe gets an empty schema and so keeps its seed value.
    // Members are never added, so the seed must already hold the required ones.
    for (const auto& [key, value] : seed.items())
      answer[key] = following_schema(schema.value("properties", Json::object()).value(key, Json::object()), value);
    return answer;
  }
  if (seed.is_array()) {
    Json answer = Json::array();
    // An absent limit counts as 1, so a list is emptied only when the schema says maxItems 0.
    // Other limits don't shorten it.
    if (schema.value("maxItems", 1) == 0) return answer;
    for (const Json& item : seed) answer.push_back(following_schema(schema.value("items", Json::object()), item));
    return answer;
  }
  // Plain values pass unchanged even where the schema has a pattern, so a seed has to match
  // patterns by itself.
  return seed;
}

TEST_F(ModelMethodsTest, WhatTheCheckTakesOnlyFromTheRequestTheSchemaListsSoAnAnswerFollowingItFitsAtOnce) {
  // Seeds give any text where the check takes only the request's own values.
  std::map<std::string, std::function<void(Json&)>> anything = {
      {"readAssignment", [](Json& answer) { answer["data"]["matches"] = "Any assessment"; }},
      {"pickDoodles", [](Json& answer) { answer["ids"] = {"any-doodle"}; }},
      {"reviewWork",
       [](Json& answer) {
         // The request has a single open note, so 7 can fit only if the schema lists the allowed
         // numbers and following_schema swaps it for the first of them.
         answer["stillOpen"] = {{{"n", 7}}};
       }},
      {"directorStep",
       [](Json& answer) {
         // The id already starts with "s7-3-" because following_schema can't build a text from the
         // id pattern.
         answer["blocks"] = {{{"type", "explanation"}, {"id", "s7-3-e1"}, {"body", "A limit."}}};
       }},
  };
  for (const MethodCase& method : method_cases()) {
    SCOPED_TRACE(method.method);
    Json seed = method.answer;
    if (auto found = anything.find(method.method); found != anything.end()) found->second(seed);
    // Started by hand, since serve takes answers fixed in advance and this one depends on the
    // schema in the request.
    server = std::make_unique<MockHttpServer>([seed](const MockRequest& request) {
      const Json schema = request.json()["tools"][0]["input_schema"];
      return answer_with(following_schema(schema, seed));
    });
    core = std::make_unique<CoreProcess>();
    ASSERT_TRUE(core->started());
    const Json reply = core->call(method.method, method.params(access(method.model, method.effort)));
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    // A second call would mean the component refused an answer that kept to its own schema, so
    // schema and check would disagree.
    EXPECT_EQ(reply["result"]["calls"].size(), 1u) << "a correction was asked for";
  }

  // Where the request's values are too many to list, or a prefix, the schema still says so.
  struct Narrowed {
    std::string method;
    Json params;
    std::string where;  // a JSON pointer into the schema sent
    Json expected;
  };
  const Json library_of_none = {{"library", Json::array()}};
  // With nothing to choose from, the list must be limited to zero items. For assessments, the
  // repeated "Essay" is listed once and null is added, so the model can say that none matches.
  const std::vector<Narrowed> narrowed = {
      {"pickDoodles", {{"generator", nullptr}, {"input", library_of_none}}, "/properties/ids/maxItems", 0},
      {"reviewWork",
       {{"input", {{"openNotes", Json::array()}}}, {"judge", nullptr}, {"reviewer", nullptr}},
       "/properties/stillOpen/maxItems",
       0},
      {"readAssignment",
       {{"assessments", {"Essay", "Essay", "Quiz"}}, {"reader", nullptr}},
       "/properties/data/properties/matches/enum",
       {"Essay", "Quiz", nullptr}},
  };
  for (const Narrowed& row : narrowed) {
    SCOPED_TRACE(row.method);
    // The empty answer may be refused and asked for again. The reply is ignored, and the schema is
    // read from the first request.
    serve({answer_with(Json::object())});
    Json params = row.params;
    for (const char* key : {"generator", "reviewer", "reader"})
      if (params.contains(key)) params[key] = access();
    core->call(row.method, params);
    // at() throws if the pointer leads nowhere, so a schema without the limit fails the test too.
    EXPECT_EQ(provider_bodies().at(0)["tools"][0]["input_schema"].at(Json::json_pointer(row.where)), row.expected);
  }

  // Kept in a variable because the iterator found next points into it.
  const auto cases = method_cases();
  const auto director =
      std::find_if(cases.begin(), cases.end(), [](auto& c) { return c.method == "directorStep"; });
  serve({answer_with(Json::object())});
  core->call("directorStep", director->params(access()));
  const std::regex block_id(provider_bodies()
                                .at(0)["tools"][0]["input_schema"]
                                .at(Json::json_pointer("/properties/blocks/items/properties/id/pattern"))
                                .get<std::string>(),
                            std::regex::ECMAScript);
  // For itemId "s7-3" the prefix is "s7-3-", with the dash, so "s7-30-e1" is refused although it
  // begins with the same characters. After the prefix something must follow, which rules out
  // "s7-3-", and it may hold no further dash, which rules out "s7-3-a-b".
  for (const auto& [id, allowed] : std::vector<std::pair<std::string, bool>>{
           {"s7-3-e1", true}, {"e1", false}, {"s7-3-a-b", false}, {"s7-30-e1", false}, {"s7-3-", false}}) {
    EXPECT_EQ(std::regex_match(id, block_id), allowed) << id;
  }
}

}  // namespace
}  // namespace ardel::testing
