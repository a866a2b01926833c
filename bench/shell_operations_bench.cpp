// Cost of the page's shell operations: one call routed through admission, lookup and its
// answer; the gate that keeps unheard events from the page (drag-over fires per motion);
// the drop payload; reading the open dialog's options.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "shell/dialogs.hpp"
#include "shell/drag_drop.hpp"
#include "shell/window_controls.hpp"
#include "support/null_host.hpp"

namespace {

using namespace ardel::shell;

// Times the shell's operations without a real window or host behind them. The two routing
// benchmarks build a Router once, then send it a fresh Invocation per pass and collect the reply's
// body through a Responder. The remaining ones prepare their input before the loop and call a
// single function or subscription lookup directly. IdleWindow stands behind the window control
// call with empty methods, so the time measured is the routing and not the window's work.
class IdleWindow final : public WindowPort {
 public:
  void minimize() override {}
  void toggle_maximize() override {}
  void internal_toggle_maximize() override {}
  void close() override {}
  std::optional<std::string> start_dragging() override { return std::nullopt; }
  // Answers before returning, with no selection, so a caller waiting on done is not left hanging.
  void open_dialog(const OpenDialogOptions&, DialogDone done) override { done(std::nullopt); }
  EventSubscriptions& events() override { return events_; }

 private:
  EventSubscriptions events_;
};

void RouteWindowControl(benchmark::State& state) {
  const auto context = build_app_context();
  ardel::testing::NullHost host;
  IdleWindow window;
  const Plugin plugins[] = {dialogs_plugin(), opener_plugin(), updater_plugin()};
  // Built after the context, host, window and plugins that it is given; as locals are destroyed in
  // reverse order, these outlive it.
  Router router(*context, host, plugins, nullptr, &window);
  const Caller page{"main", CallContext::Local};
  for (auto _ : state) {
    // The Responder's lambda writes to this string by reference, so the answer has to arrive
    // before the pass ends.
    std::string answer;
    router.route(Invocation{"shell.window.toggle_maximize", "{}", false,
                            Responder([&](const Answer& a) { answer = a.body; })},
                 page);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(RouteWindowControl);

void RouteOpenerRefusal(benchmark::State& state) {
  const auto context = build_app_context();
  ardel::testing::NullHost host;
  // Registers the opener alone and passes no window, unlike the benchmark above.
  const Plugin plugins[] = {opener_plugin()};
  Router router(*context, host, plugins, nullptr);
  const Caller page{"main", CallContext::Local};
  for (auto _ : state) {
    std::string answer;
    // The Invocation is built inside the loop, so creating its strings and Responder counts
    // towards each call.
    router.route(Invocation{"shell.opener.open_url", R"({"url":"file:///etc/passwd"})", false,
                            Responder([&](const Answer& a) { answer = a.body; })},
                 page);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(RouteOpenerRefusal);

void EventGate(benchmark::State& state) {
  EventSubscriptions events;
  events.listen("read-progress");
  events.listen("shell:drag-drop");
  for (auto _ : state) {
    // This name was not subscribed above and the next one was, so a pass covers one miss and one
    // hit.
    benchmark::DoNotOptimize(events.listened("shell:drag-over"));
    benchmark::DoNotOptimize(events.listened("read-progress"));
  }
}
BENCHMARK(EventGate);

void DropPayload(benchmark::State& state) {
  // The URIs are turned into paths once, before the loop, which leaves building the payload as the
  // timed work.
  const auto paths = dropped_paths({"file:///home/s/Documents/Bio%20101/lab%201.png",
                                    "file:///home/s/Documents/Bio%20101/notes.txt",
                                    "file:///home/s/Documents/Bio%20101/week%202"});
  for (auto _ : state) benchmark::DoNotOptimize(drag_payload(paths, 640, 400));
}
BENCHMARK(DropPayload);

void OpenDialogOptionsParse(benchmark::State& state) {
  // The text is parsed once up front, so the loop measures reading options out of a ready JSON
  // value: a title, a flag and one filter with six extensions.
  const auto options = nlohmann::json::parse(
      R"({"title":"Choose a photo of your work","multiple":true,"filters":[{"name":"Pictures","extensions":["png","jpg","jpeg","gif","webp","heic"]}]})");
  for (auto _ : state) benchmark::DoNotOptimize(parse_open_dialog_options(options));
}
BENCHMARK(OpenDialogOptionsParse);

}  // namespace
