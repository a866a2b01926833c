// ardel-core-standin: a scripted stand-in for the AI component, for tests.
//
// It reads request lines {"id":…,"method":…,"params":…} on standard input and answers
// from a script, one JSON line per answer on standard output, while further requests
// keep arriving (delayed answers do not hold up the others).
//
// Environment:
//   ARDEL_STANDIN_SCRIPT  path of the script file (required)
//   ARDEL_STANDIN_LOG     when set, every request line received is appended to this file
//                         as it came (without its line end), one per line
//
// Script: one JSON object
//   {
//     "rules": [RULE, …],          the first rule that matches a request answers it
//     "stayAfterStdinEnd": false,  keep running when standard input ends
//     "ignoreSigterm": false       ignore SIGTERM
//   }
// RULE, every member optional:
//   "method": "name"          matches this method only (absent: every method)
//   "params": {…}             matches only when the request's params contain these members
//                             (objects compared as subsets at every depth, other values equal)
//   "times": N                the rule serves at most N requests per run, then stops matching
//   "delayMs": N              acts N ms after the request arrived
//   "untilFile": "path"       acts (after its delay) only once that file exists, looked for
//                             every 50 ms: the test that wrote the script releases the answer
//   "lines": ["text", …]      raw lines written before the answer
//   "invalidUtf8": true       a line of bytes that are not UTF-8 written before the answer
//   the answer, at most one of:
//     "result": VALUE         {"id":ID,"result":VALUE}
//     "error": VALUE          {"id":ID,"error":VALUE}
//     "reply": {…}            that object, with "id" set to the request's id unless it has one
//     "echo": "params"|"pid"  {"id":ID,"result":…} with the request's params or the process id
//     none of these           no answer at all
//   "repeat": N               writes the answer N times (default 1)
//   "crlf": true              the rule's lines end with CR LF instead of LF
//   "closeStdin": true        closes standard input when the request arrives and keeps running
//   "freeze": "path"          when the request arrives, writes the process id to that file and
//                             stops itself (SIGSTOP): it reads and writes nothing until continued
//   "exit": "before"|"after"  exits before writing anything, or after the answer
//   "exitCode": N             the exit status for "exit" (default 0)
// A request that no rule matches gets the error {"kind":"standin","message":"No rule for M"}.
// A line that is not a JSON object with an id is logged and otherwise ignored.
// When standard input ends, the answers still scheduled are written at their time and the
// stand-in exits. After "closeStdin" or with "stayAfterStdinEnd" it lingers until killed,
// for at most a minute, so that no stray process outlives a test run for long.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 65536;
constexpr auto kLingerLimit = std::chrono::seconds(60);
constexpr auto kFileLookEvery = std::chrono::milliseconds(50);

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "ardel-core-standin: %s\n", why.c_str());
  std::exit(2);
}

struct Rule {
  Json spec;
  std::optional<long> times_left;
};

struct Action {
  const Json* rule;
  Json id;
  Json params;
};

bool contains(const Json& whole, const Json& part) {
  if (!part.is_object()) return whole == part;
  if (!whole.is_object()) return false;
  for (const auto& [key, value] : part.items()) {
    auto found = whole.find(key);
    if (found == whole.end() || !contains(*found, value)) return false;
  }
  return true;
}

void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      std::exit(3);  // nobody reads our output any more
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class StandIn {
 public:
  explicit StandIn(Json script) : script_(std::move(script)) {
    if (!script_.is_object()) fail("the script must be a JSON object");
    for (const auto& rule : script_.value("rules", Json::array()))
      rules_.push_back(
          {rule, rule.contains("times") ? std::optional<long>(rule["times"].get<long>()) : std::nullopt});
    if (const char* log = std::getenv("ARDEL_STANDIN_LOG")) log_.open(log, std::ios::app);
    if (script_.value("ignoreSigterm", false)) static_cast<void>(::signal(SIGTERM, SIG_IGN));
  }

  int run() {
    std::string pending;
    char chunk[kReadChunk];
    while (reading_) {
      run_due_actions();
      pollfd in{STDIN_FILENO, POLLIN, 0};
      int ready = ::poll(&in, 1, poll_timeout_ms());
      if (ready < 0 && errno != EINTR) fail("poll failed");
      if (ready <= 0) continue;
      ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(chunk, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        receive(line);
        if (!reading_) break;
      }
    }
    if (!reading_ || script_.value("stayAfterStdinEnd", false)) linger();
    while (!actions_.empty()) {
      std::this_thread::sleep_until(next_due());
      run_due_actions();
    }
    return 0;
  }

 private:
  void receive(const std::string& line) {
    if (log_) log_ << line << '\n' << std::flush;
    Json request = Json::parse(line, nullptr, false);
    if (!request.is_object() || !request.contains("id")) return;
    std::string method = request.value("method", "");
    Json params = request.value("params", Json());
    const Json* rule = match(method, params);
    if (rule == nullptr) {
      Json error = {{"kind", "standin"}, {"message", "No rule for " + method}};
      write_all(Json{{"id", request["id"]}, {"error", error}}.dump() + "\n");
      return;
    }
    if (rule->contains("freeze")) freeze((*rule)["freeze"].get<std::string>());
    if (rule->value("closeStdin", false)) {
      ::close(STDIN_FILENO);
      reading_ = false;
    }
    auto delay = std::chrono::milliseconds(rule->value("delayMs", 0));
    actions_.emplace(Due{Clock::now() + delay, next_order_++}, Action{rule, request["id"], params});
  }

  static void freeze(const std::string& pid_file) {
    std::ofstream(pid_file) << ::getpid() << '\n' << std::flush;
    // Stopping oneself cannot fail for a valid signal.
    static_cast<void>(::raise(SIGSTOP));
  }

  const Json* match(const std::string& method, const Json& params) {
    for (auto& rule : rules_) {
      if (rule.times_left && *rule.times_left <= 0) continue;
      if (rule.spec.contains("method") && rule.spec["method"] != method) continue;
      if (rule.spec.contains("params") && !contains(params, rule.spec["params"])) continue;
      if (rule.times_left) --*rule.times_left;
      return &rule.spec;
    }
    return nullptr;
  }

  void run_due_actions() {
    while (!actions_.empty() && actions_.begin()->first.first <= Clock::now()) {
      Action action = std::move(actions_.begin()->second);
      actions_.erase(actions_.begin());
      if (held(*action.rule)) {
        actions_.emplace(Due{Clock::now() + kFileLookEvery, next_order_++}, std::move(action));
        continue;
      }
      act(action);
    }
  }

  static bool held(const Json& rule) {
    if (!rule.contains("untilFile")) return false;
    std::error_code error;
    return !std::filesystem::exists(rule["untilFile"].get<std::string>(), error);
  }

  void act(const Action& action) {
    const Json& rule = *action.rule;
    std::string exit_when = rule.value("exit", "");
    int exit_code = rule.value("exitCode", 0);
    if (exit_when == "before") std::exit(exit_code);
    std::string end = rule.value("crlf", false) ? "\r\n" : "\n";
    std::string out;
    for (const auto& line : rule.value("lines", Json::array())) out += line.get<std::string>() + end;
    if (rule.value("invalidUtf8", false)) out += "\xff\xfe not text \xc3" + end;
    if (std::optional<Json> answer = answer_for(rule, action))
      for (long i = 0, n = rule.value("repeat", 1L); i < n; ++i) out += answer->dump() + end;
    write_all(out);
    if (exit_when == "after") std::exit(exit_code);
  }

  static std::optional<Json> answer_for(const Json& rule, const Action& action) {
    if (rule.contains("result")) return Json{{"id", action.id}, {"result", rule["result"]}};
    if (rule.contains("error")) return Json{{"id", action.id}, {"error", rule["error"]}};
    if (rule.contains("reply")) {
      Json reply = rule["reply"];
      if (!reply.contains("id")) reply["id"] = action.id;
      return reply;
    }
    if (rule.contains("echo")) {
      Json value = rule["echo"] == "pid" ? Json(::getpid()) : action.params;
      return Json{{"id", action.id}, {"result", value}};
    }
    return std::nullopt;
  }

  int poll_timeout_ms() const {
    if (actions_.empty()) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(next_due() - Clock::now());
    return static_cast<int>(std::max<long>(0, left.count()));
  }

  // Keeps serving scheduled answers without reading, until killed or the limit passes.
  void linger() {
    auto until = Clock::now() + kLingerLimit;
    while (Clock::now() < until) {
      run_due_actions();
      auto next = actions_.empty() ? until : std::min(until, next_due());
      std::this_thread::sleep_until(next);
    }
    std::exit(0);
  }

  Clock::time_point next_due() const { return actions_.begin()->first.first; }

  // Actions by due time, those of the same time in arrival order.
  using Due = std::pair<Clock::time_point, std::uint64_t>;

  Json script_;
  std::vector<Rule> rules_;
  std::map<Due, Action> actions_;
  std::uint64_t next_order_ = 0;
  std::ofstream log_;
  bool reading_ = true;
};

Json load_script() {
  const char* path = std::getenv("ARDEL_STANDIN_SCRIPT");
  if (path == nullptr) fail("ARDEL_STANDIN_SCRIPT is not set");
  std::ifstream in(path);
  if (!in) fail(std::string("cannot read the script ") + path);
  std::stringstream text;
  text << in.rdbuf();
  Json script = Json::parse(text.str(), nullptr, false);
  if (script.is_discarded()) fail(std::string("the script is not JSON: ") + path);
  return script;
}

}  // namespace

int main() {
  static_cast<void>(::signal(SIGPIPE, SIG_DFL));
  return StandIn(load_script()).run();
}
