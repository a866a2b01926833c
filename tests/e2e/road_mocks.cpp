// The maker's service and the model provider behind it, on loopback, for the student's road
// through the real program and the real AI component. Started by the road's test:
//
//   e2e_road_mocks <prompts folder> <request log>
//
// It prints its base URL as the first line of its output, then reads switches, one JSON line
// each, on its input and answers every line with "ok" once it holds:
//   {"fault": "rate_limit", "method": M}  the next call of M is refused with 429 on every try
//   {"fault": "misfit", "method": M}      the next call of M and its correction do not fit
//   {"fault": "hold", "method": M}        the next call of M is never answered
// It ends when its input does. Every request is appended to the log as one JSON line.
//
// Model methods are told apart by the "Task:" line of their system prompt, as the AI
// component sends it from config/core/prompts; the answers follow the tool schema sent.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "support/mock_http.hpp"

namespace {

using ardel::testing::MockRequest;
using ardel::testing::MockResponse;
using Json = nlohmann::json;

// Plays two services in one process: sign-in and account calls, and a model endpoint that answers
// from fixed seeds. Each HTTP request goes through RoadService::answer, which routes it, logs it
// and returns the response; a model call is named from its system prompt, then meets any queued
// fault or gets a seed fitted to the schema it sent. Meanwhile main reads switches from stdin and
// turns them into counters that later model calls use up. Both sides share those counters, so one
// mutex covers them and the log.
constexpr const char* kCode = "482913";
// Handed out by the verify call, then expected back in two forms: as a bearer token for the
// account and as the x-api-key of model calls.
constexpr const char* kToken = "tok-road-5c21";
constexpr const char* kEmail = "rosa@uni.example";
// The tries the AI component makes of one model call before it gives up on a rate limit.
constexpr int kRateLimitTries = 4;
// A misfit answer and the one correction the component asks for.
constexpr int kMisfitTries = 2;
// Long enough to stand for never; a client has to give up or be stopped first.
constexpr auto kHeld = std::chrono::minutes(10);

//! The method each prompt's "Task:" line names, read from the prompt files.
std::map<std::string, std::string> task_lines(const std::filesystem::path& prompts) {
  // The key is the whole first line and the value the file's stem, so a prompt in judge.md yields
  // "judge". The stems must match the names seed_answer tests for.
  std::map<std::string, std::string> tasks;
  for (const auto& entry : std::filesystem::directory_iterator(prompts)) {
    // The common prompt names no method of its own, so it is left out along with files that are
    // not prompts.
    if (entry.path().extension() != ".md" || entry.path().stem() == "common") continue;
    std::ifstream file(entry.path());
    std::string first;
    std::getline(file, first);
    // A prompt whose first line does not start with "Task:" gets no entry, and calls made with it
    // count as "unknown".
    if (first.rfind("Task:", 0) == 0) tasks[first] = entry.path().stem().string();
  }
  return tasks;
}

//! The answer as the schema sent allows it: a value the schema lists is kept, one it does not
//! list becomes the first it does, and arrays are cut to the schema's `maxItems`.
Json fitted(const Json& schema, const Json& seed) {
  // The list is checked before the shape, so it decides for values of every kind. With ["learn",
  // "build"] allowed, "build" stays and "write" becomes "learn".
  if (schema.contains("enum")) {
    for (const Json& allowed : schema["enum"])
      if (allowed == seed) return seed;
    return schema["enum"].at(0);
  }
  if (seed.is_object()) {
    Json answer = Json::object();
    // The seed's keys lead: one the schema does not describe is fitted to an empty schema and so
    // stays as it is, and a property the seed lacks is not added.
    const Json properties = schema.value("properties", Json::object());
    for (const auto& [key, value] : seed.items())
      answer[key] = fitted(properties.value(key, Json::object()), value);
    return answer;
  }
  if (seed.is_array()) {
    Json answer = Json::array();
    // Without maxItems the seed's own length is the limit, so nothing is cut. With maxItems 2,
    // three milestones become the first two. Short arrays are not filled up.
    const std::size_t most = schema.value("maxItems", seed.size());
    for (const Json& item : seed) {
      if (answer.size() >= most) break;
      answer.push_back(fitted(schema.value("items", Json::object()), item));
    }
    return answer;
  }
  return seed;
}

//! The day `days` after `today` ("YYYY-MM-DD"), in the same form.
std::string days_from(const std::string& today, int days) {
  using namespace std::chrono;
  // The parts are taken by position, so the date must have four, two and two digits with one
  // character between them; std::stoi throws on text that is not a number.
  const year_month_day from{year{std::stoi(today.substr(0, 4))},
                            month{static_cast<unsigned>(std::stoi(today.substr(5, 2)))},
                            day{static_cast<unsigned>(std::stoi(today.substr(8, 2)))}};
  // Adding days to a sys_days value carries over months and leap years: 2027-02-01 less 7 days is
  // 2027-01-25.
  const year_month_day at{sys_days(from) + std::chrono::days{days}};
  auto two = [](unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  return std::to_string(static_cast<int>(at.year())) + "-" + two(static_cast<unsigned>(at.month())) + "-" +
         two(static_cast<unsigned>(at.day()));
}

// The dates are added per call, as they depend on the day the component sends. In these braces a
// list made up only of pairs that start with a string becomes a JSON object, and another list
// becomes an array, which matters when adding entries.
const Json kSyllabusUnits = {
    {{"title", "Cells and membranes"},
     {"summary", "What a cell is made of and how things cross its membrane."},
     {"concepts", {"cell membrane", "osmosis"}}},
    {{"title", "Inheritance"},
     {"summary", "How traits pass from parents to offspring."},
     {"concepts", {"alleles", "Punnett squares"}}},
};

//! What the model would answer for `method`, given the material the component sent.
Json seed_answer(const std::string& method, const Json& material, int call, int images) {
  // The fallback keeps the dates fixed when the material names no day.
  const std::string today = material.value("today", "2027-02-01");
  if (method == "readSyllabus") {
    Json units = Json::array();
    // Counts days, despite its name. The units run from day -7 to 13 and from 14 to 34, so today
    // falls inside the first. For 2027-02-01 that is 2027-01-25 to 2027-02-14, then 2027-02-15 to
    // 2027-03-07.
    int week = -7;
    // Taken by value, so the dates go into a copy and the shared constant stays without them.
    for (Json unit : kSyllabusUnits) {
      unit["starts"] = days_from(today, week);
      unit["ends"] = days_from(today, week + 20);
      units.push_back(unit);
      week += 21;
    }
    // The due days 9 and 16 fall inside the first and the second unit. The assessment titles are
    // repeated word for word by readAssignment as its match, and the unit titles come from
    // kSyllabusUnits, so a change to one needs the others changed too.
    return {{"data",
             {{"title", "Cell Biology"},
              {"code", "BIO 110"},
              {"term", "Spring 2027"},
              {"units", units},
              {"assessments",
               {{{"title", "Osmosis lab report"},
                 {"kind", "lab"},
                 {"due", days_from(today, 9)},
                 {"weight", "20%"},
                 {"units", {"Cells and membranes"}}},
                {{"title", "Inheritance problem set"},
                 {"kind", "assignment"},
                 {"due", days_from(today, 16)},
                 {"weight", "15%"},
                 {"units", {"Inheritance"}}}}}}},
            {"notes", Json::array()}};
  }
  if (method == "readAssignment") {
    const std::string folder = material.value("folder", "");
    // The folder name alone picks the answer, and case counts: "Lab" gives the lab report, while
    // "lab" or no folder at all gives the problem set.
    const bool lab = folder.find("Lab") != std::string::npos;
    return {{"data",
             {{"title", lab ? "Osmosis lab report" : "Inheritance problem set"},
              {"summary", lab ? "Write up the potato-slice osmosis lab: method, results, discussion."
                              : "Five Punnett-square problems on one- and two-gene crosses."},
              {"due", nullptr},
              {"matches", lab ? "Osmosis lab report" : "Inheritance problem set"},
              {"questions", lab ? Json{{{"label", "1"},
                                        {"text", "Explain why the slices in salt water lost mass."},
                                        {"concepts", {"osmosis"}}}}
                                : Json::array()}}},
            {"notes", Json::array()}};
  }
  if (method == "pickDoodles") {
    Json ids = Json::array();
    // Offers the first four ids of the library sent, or fewer when it is shorter, so the answer
    // names doodles from that library.
    for (const Json& doodle : material.value("library", Json::array()))
      if (ids.size() < 4) ids.push_back(doodle.value("id", ""));
    return {{"ids", ids}};
  }
  if (method == "setupQuestions")
    return {{"questions",
             {{{"id", "length"},
               {"text", "How long should the report be?"},
               {"kind", "choice"},
               {"choices", {"About 1000 words", "About 2000 words"}},
               {"required", true}},
              {{"id", "data"},
               {"text", "Which results did your group record?"},
               {"kind", "text"},
               {"choices", Json::array()},
               {"required", false}}}},
            {"known", {"It's worth 20% of the course."}}};
  if (method == "planAssignment")
    return {{"milestones",
             {{{"title", "Explain osmosis in your own words"},
               {"detail", "Say what moves, which way, and why."},
               {"doneWhen", "You can explain it without notes."},
               {"kind", "learn"},
               {"concepts", {"osmosis"}}},
              {{"title", "Write the method and results"},
               {"detail", "What your group did and the masses you measured."},
               {"doneWhen", "Both sections are drafted."},
               {"kind", "build"},
               {"concepts", {"osmosis"}}},
              {{"title", "Write the discussion"},
               {"detail", "Explain the results with osmosis."},
               {"doneWhen", "The discussion answers the brief's question."},
               {"kind", "build"},
               {"concepts", {"osmosis", "cell membrane"}}}}},
            {"scope", {{"summary", "A lab report of about 1000 words."}, {"stack", Json::array()}}}};
  if (method == "directorStep") {
    const std::string item = material.value("itemId", "item");
    const Json context = material.value("context", Json::object());
    const Json track = context.value("track", Json::object());
    // A claimed milestone is settled before photos or questions are looked at, and ends the step
    // without new blocks. The type is tested first because value() throws on a null track.
    if (track.is_object() && track.value("claimed", false))
      return {{"move", {{"say", "Yes, that explanation holds up. Well done."}, {"action", "milestone_done"}}},
              {"blocks", Json::array()}};
    // May be absent, null or empty text; all three count as nothing asked.
    const Json request = context.value("request", Json());
    const bool asked = request.is_string() && !request.get<std::string>().empty();
    // A photo outranks a question, and with neither the step opens the topic.
    const std::string say = images > 0 ? "Thanks for the photo. Let's go through it."
                            : asked    ? "Good question. Let's look at it on the board."
                                       : "Let's start with osmosis.";
    // The explanation keeps one id per item, while the flashcard's changes with the call count:
    // "item-e1" each time, but "item-f1" and then "item-f2". Refused tries count as well, so after
    // four of them the next card is "item-f5".
    return {{"move", {{"say", say}, {"concept", "osmosis"}, {"notebook", "- worked on osmosis"}}},
            {"blocks",
             {{{"type", "explanation"},
               {"id", item + "-e1"},
               {"title", "Osmosis"},
               {"body", "Water moves across a membrane toward the side with more dissolved particles."}},
              {{"type", "flashcard"},
               {"id", item + "-f" + std::to_string(call)},
               {"front", "What moves in osmosis?"},
               {"back", "Water, across a partly permeable membrane."}}}}};
  }
  if (method == "reviewWork")
    return {{"notes", Json::array()},
            {"stillOpen", Json::array()},
            {"evidence", {{"status", "met"}, {"summary", "Your explanation covers it."}}}};
  if (method == "tidyNotebook") return {{"notebook", "- can explain osmosis\n- next: method and results"}};
  if (method == "reflect")
    return {{"did", {"You explained osmosis in your own words."}},
            {"nextTime", "Write up the method and results."},
            {"notebook", "- can explain osmosis"},
            {"plan", "Start with the results table."}};
  if (method == "generateLesson") {
    // Repeats the id it was asked for, so the lesson can be matched to its request.
    return {{"lesson",
             {{"id", material.value("id", "lesson")},
              {"title", "Osmosis"},
              {"blocks",
               {{{"type", "explanation"}, {"id", "e1"}, {"body", "Water follows the dissolved particles."}}}}}},
            {"notes", Json::array()}};
  }
  // Approves whatever it is shown, so no generated content is turned down here.
  if (method == "judge") return {{"ok", true}, {"problems", Json::array()}};
  // An unknown method gets an empty object and not an error.
  return Json::object();
}

//! The first member of a list, or an empty object.
Json first_of(const Json& list) { return list.is_array() && !list.empty() ? list[0] : Json::object(); }

//! The material of a messages API body: the JSON after the first line of its first message's
//! last text.
Json material_of(const Json& body) {
  // A message's content may also be a plain string, which holds no material for this function and
  // gives an empty object.
  const Json content = first_of(body.value("messages", Json::array())).value("content", Json());
  if (!content.is_array() || content.empty() || !content.back().contains("text")) return Json::object();
  const std::string text = content.back()["text"].get<std::string>();
  // The first line is a heading before the JSON. Text without a line break is parsed whole.
  const std::size_t start = text.find('\n');
  // The last argument turns exceptions off, so text that is not JSON comes back as discarded and
  // the seeds fall back to their defaults.
  Json material = Json::parse(start == std::string::npos ? text : text.substr(start + 1), nullptr, false);
  return material.is_discarded() ? Json::object() : material;
}

// Holds what must outlast a single request: the log, the call counts and the faults still to be
// played.
class RoadService {
 public:
  // The log is opened for appending, so lines from an earlier run stay, while "at" starts again
  // near zero.
  RoadService(std::map<std::string, std::string> tasks, const std::filesystem::path& log)
      : tasks_(std::move(tasks)), log_(log, std::ios::app), started_(std::chrono::steady_clock::now()) {}

  MockResponse answer(const MockRequest& request) {
    // Held until the line is logged, so concurrent requests neither mix their lines nor take the
    // same fault.
    std::lock_guard guard(lock_);
    Json entry = {{"at", elapsed_ms()}, {"method", request.method}, {"path", request.path}};
    // Routing adds its own fields to the entry, such as the method recognised and the fault
    // played, so the entry is written only afterwards.
    MockResponse response = route(request, entry);
    entry["status"] = response.status;
    log_ << entry.dump() << '\n';
    // Flushed before the response is returned, so whoever has seen an answer can already find its
    // line in the log. A held call is logged at once too, not after its delay.
    log_.flush();
    return response;
  }

  // Queues a fault for a method. Switches add up: two rate_limit lines for one method refuse eight
  // tries. An unknown fault changes nothing, and a method name that no call carries leaves its
  // counter waiting.
  void apply(const Json& line) {
    std::lock_guard guard(lock_);
    const std::string fault = line.value("fault", "");
    const std::string method = line.value("method", "");
    if (fault == "rate_limit") rate_limited_[method] += kRateLimitTries;
    if (fault == "misfit") misfits_[method] += kMisfitTries;
    if (fault == "hold") held_[method] += 1;
  }

 private:
  // Uses a steady clock, so a change of the system time cannot put the log's times out of order.
  long elapsed_ms() const {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_)
            .count());
  }

  MockResponse route(const MockRequest& request, Json& entry) {
    const Json body = request.json();
    const bool signed_in = request.header("authorization") == std::string("Bearer ") + kToken;
    if (request.path == "/v1/auth/start") return MockResponse::json(Json::object());
    if (request.path == "/v1/auth/verify") {
      // Logged before it is checked, so a wrong code shows in the log as well.
      entry["code"] = body.value("code", "");
      if (body.value("code", "") != kCode || body.value("email", "") != kEmail)
        return MockResponse::json({{"error", {{"message", "Wrong code."}}}}, 401);
      return MockResponse::json({{"token", kToken}});
    }
    if (request.path == "/v1/account")
      return signed_in ? MockResponse::json({{"email", kEmail}}) : MockResponse::plain(401);
    // Neither call needs the token, and signing out does not end it: the same token still opens
    // the account afterwards.
    if (request.path == "/v1/auth/sign-out" || request.path == "/v1/feedback")
      return MockResponse::json(Json::object());
    if (request.path != "/v1/messages") return MockResponse::plain(404);
    // Model calls carry the token in this header, so the bearer check above plays no part in them.
    if (request.header("x-api-key") != kToken) return MockResponse::plain(401);
    return model_answer(body, entry);
  }

  MockResponse model_answer(const Json& body, Json& entry) {
    const Json system = body.value("system", Json::array());
    const std::string prompt = first_of(system).value("text", "");
    std::string method = "unknown";
    // Looks for each task line anywhere in the first system block. Should several match, the last
    // in the map's sorted order wins, so no task line should be contained in another prompt.
    for (const auto& [line, name] : tasks_)
      if (prompt.find(line) != std::string::npos) method = name;
    entry["model"] = method;
    const int images = images_in(body);
    entry["images"] = images;
    // Counted before any fault, so the first call is 1 and refused, misfit and held tries count
    // too.
    const int call = ++calls_[method];
    // One call plays at most one fault, in the order rate limit, misfit, hold. With the first two
    // queued for a method, four tries are refused and the next two get misfits.
    if (take(rate_limited_, method)) {
      entry["fault"] = "rate_limit";
      MockResponse refused = MockResponse::json(
          {{"type", "error"}, {"error", {{"type", "rate_limit_error"}, {"message", "Rate limited."}}}}, 429);
      // Zero lets a client that heeds this header retry at once, which keeps the test short.
      refused.headers.emplace_back("retry-after", "0");
      return refused;
    }
    if (take(misfits_, method)) {
      entry["fault"] = "misfit";
      // Skips fitted() on purpose, as fitting would not be the point of an answer that has to miss
      // the schema.
      return answer_with({{"unexpected", true}});
    }
    if (take(held_, method)) {
      entry["fault"] = "hold";
      MockResponse held = answer_with(Json::object());
      // The wait is only noted on the response. Sleeping here would keep lock_ and stop other
      // requests and switches for the whole time.
      held.delay = kHeld;
      return held;
    }
    const Json schema = first_of(body.value("tools", Json::array())).value("input_schema", Json());
    return answer_with(fitted(schema, seed_answer(method, material_of(body), call, images)));
  }

  // Counts over all messages of the body, so a photo from an earlier turn that is sent again still
  // counts.
  static int images_in(const Json& body) {
    int images = 0;
    for (const Json& message : body.value("messages", Json::array()))
      if (message.contains("content") && message["content"].is_array())
        for (const Json& part : message["content"])
          if (part.value("type", "") == "image") ++images;
    return images;
  }
  // Puts the answer in as a tool call's input and sends it as an event stream, so normal, misfit
  // and held answers share one form.
  static MockResponse answer_with(Json input) {
    return MockResponse::events(ardel::testing::message_events(ardel::testing::tool_answer(std::move(input))));
  }
  // Uses up one count if there is any and tells whether it did. The lookup does not add an entry
  // for a method that has none, and a count does not go below zero. The caller must hold lock_.
  static bool take(std::map<std::string, int>& counts, const std::string& method) {
    auto found = counts.find(method);
    if (found == counts.end() || found->second == 0) return false;
    --found->second;
    return true;
  }

  std::mutex lock_;
  const std::map<std::string, std::string> tasks_;
  std::ofstream log_;
  const std::chrono::steady_clock::time_point started_;
  // All are keyed by method name. calls_ only grows; the other three hold tries still to be
  // spoiled, raised by apply and lowered by take.
  std::map<std::string, int> calls_, rate_limited_, misfits_, held_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <prompts folder> <request log>\n", argv[0]);
    return 2;
  }
  // Declared before the server, whose handler refers to it, so it is destroyed after the server.
  RoadService service(task_lines(argv[1]), argv[2]);
  ardel::testing::MockHttpServer server(
      [&service](const MockRequest& request) { return service.answer(request); });
  // std::endl flushes, which matters because the program that started this one waits for the line
  // before it can connect.
  std::cout << server.base_url() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    const Json switches = Json::parse(line, nullptr, false);
    // Text that is not JSON parses to a discarded value, which is no object either, so both kinds
    // of bad line are answered here and reading goes on.
    if (!switches.is_object()) {
      std::cout << "not a switch" << std::endl;
      continue;
    }
    service.apply(switches);
    // Printed after apply has returned, so a caller that waits for "ok" knows its next model call
    // meets the fault.
    std::cout << "ok" << std::endl;
  }
  return 0;
}
