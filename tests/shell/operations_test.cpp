// The shell's own operations as the page calls them: window controls, events, the open
// dialog and the opener, through the router with a scripted window.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/dialogs.hpp"
#include "shell/drag_drop.hpp"
#include "shell/shell.hpp"
#include "shell/window_controls.hpp"
#include "support/null_host.hpp"
#include "support/temp_home.hpp"

namespace ardel::shell {
namespace {

const Caller kPage{"main", CallContext::Local};

class ScriptedWindow final : public WindowPort {
 public:
  void minimize() override { done.emplace_back("minimize"); }
  void toggle_maximize() override { done.emplace_back("toggle_maximize"); }
  void internal_toggle_maximize() override { done.emplace_back("internal_toggle_maximize"); }
  void close() override { done.emplace_back("close"); }
  std::optional<std::string> start_dragging() override {
    done.emplace_back("start_dragging");
    return drag_error;
  }
  void open_dialog(const OpenDialogOptions& options, DialogDone finish) override {
    dialog = options;
    finish_dialog = std::move(finish);
  }
  EventSubscriptions& events() override { return subscriptions; }

  std::vector<std::string> done;
  std::optional<std::string> drag_error;
  std::optional<OpenDialogOptions> dialog;
  DialogDone finish_dialog;
  EventSubscriptions subscriptions;
};

class OperationsTest : public ::testing::Test {
 protected:
  OperationsTest()
      : context_(std::move(build_app_context().value())),
        plugins_{dialogs_plugin(), opener_plugin(), updater_plugin()},
        router_(context_, host_, plugins_, nullptr, &window_),
        windowless_(context_, host_, plugins_, nullptr) {}

  // Routes one call; the answer, when one came.
  std::optional<Answer> call(Router& router, std::string name, const nlohmann::json& args) {
    auto answer = std::make_shared<std::optional<Answer>>();
    router.route(
        Invocation{std::move(name), args.dump(), false, Responder([answer](const Answer& a) { *answer = a; })},
        kPage);
    return *answer;
  }
  Answer answered(std::string name, const nlohmann::json& args = nlohmann::json::object()) {
    auto answer = call(router_, std::move(name), args);
    EXPECT_TRUE(answer);
    return answer.value_or(Answer{});
  }

  testing::TempHome home_;
  AppContext context_;
  testing::NullHost host_;
  ScriptedWindow window_;
  std::vector<Plugin> plugins_;
  Router router_;
  Router windowless_;
};

void expect_error(const Answer& answer, std::string_view text) {
  EXPECT_EQ(answer.kind, Answer::Kind::Error);
  EXPECT_EQ(nlohmann::json::parse(answer.body), text);
}

TEST_F(OperationsTest, WindowControlsActOnTheWindowAndAnswerNull) {
  const std::pair<const char*, const char*> cases[] = {
      {"shell.window.minimize", "minimize"},
      {"shell.window.toggle_maximize", "toggle_maximize"},
      {"shell.window.internal_toggle_maximize", "internal_toggle_maximize"},
      {"shell.window.start_dragging", "start_dragging"},
      {"shell.window.close", "close"},
  };
  for (const auto& [operation, action] : cases) {
    window_.done.clear();
    const Answer answer = answered(operation);
    EXPECT_EQ(answer.kind, Answer::Kind::Json) << operation;
    EXPECT_EQ(answer.body, "null") << operation;
    EXPECT_EQ(window_.done, std::vector<std::string>{action});
    expect_error(call(windowless_, operation, {}).value(), "The window is not available.");
  }
}

TEST_F(OperationsTest, DraggingWithoutAHeldButtonIsAnError) {
  window_.drag_error = "No mouse button is pressed to drag the window with.";
  expect_error(answered("shell.window.start_dragging"), *window_.drag_error);
}

TEST_F(OperationsTest, ListenHandsOutIdsThatUnlistenEnds) {
  const auto first = nlohmann::json::parse(answered("shell.event.listen", {{"event", "read-progress"}}).body);
  const auto second = nlohmann::json::parse(answered("shell.event.listen", {{"event", "read-progress"}}).body);
  ASSERT_TRUE(first.is_number_unsigned());
  EXPECT_NE(first, second);
  EXPECT_TRUE(window_.subscriptions.listened("read-progress"));
  EXPECT_FALSE(window_.subscriptions.listened("shell:drag-drop"));

  EXPECT_EQ(answered("shell.event.unlisten", {{"event", "read-progress"}, {"id", first}}).body, "null");
  EXPECT_TRUE(window_.subscriptions.listened("read-progress"));
  // An id of another event, or one already ended, changes nothing.
  answered("shell.event.unlisten", {{"event", "shell:drag-drop"}, {"id", second}});
  answered("shell.event.unlisten", {{"event", "read-progress"}, {"id", first}});
  EXPECT_TRUE(window_.subscriptions.listened("read-progress"));
  answered("shell.event.unlisten", {{"event", "read-progress"}, {"id", second}});
  EXPECT_FALSE(window_.subscriptions.listened("read-progress"));
}

TEST_F(OperationsTest, EventNamesAndIdsAreChecked) {
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"event", "read progress"}},
       "invalid args `event` for command `shell.event.listen`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
      {{{"event", ""}},
       "invalid args `event` for command `shell.event.listen`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
      {{{"event", 7}},
       "invalid args `event` for command `shell.event.listen`: invalid type: number, expected a string"},
      {nlohmann::json::object(),
       "invalid args `event` for command `shell.event.listen`: command shell.event.listen missing required key "
       "event"},
  };
  for (const auto& [args, text] : cases) expect_error(answered("shell.event.listen", args), text);
  expect_error(answered("shell.event.unlisten", {{"event", "read-progress"}, {"id", "1"}}),
               "invalid args `id` for command `shell.event.unlisten`: invalid type: string, expected an event id");
  EXPECT_TRUE(valid_event_name("shell:drag-enter"));
  EXPECT_FALSE(valid_event_name(std::string(kMaxEventNameLength + 1, 'a')));
}

TEST_F(OperationsTest, OpenDialogPassesItsOptionsAndAnswersTheChoice) {
  const nlohmann::json options = {{"title", "Choose assignment files"},
                                  {"multiple", true},
                                  {"directory", false},
                                  {"filters", {{{"name", "Pictures"}, {"extensions", {"png", "JPG"}}}}},
                                  {"defaultPath", "/tmp"}};
  struct Case {
    nlohmann::json args;
    std::optional<std::vector<std::string>> chosen;
    std::string answer;
  };
  const Case cases[] = {
      {options, std::vector<std::string>{"/a/x.png", "/a/y.png"}, R"(["/a/x.png","/a/y.png"])"},
      {options, std::vector<std::string>{"/a/x.png"}, R"(["/a/x.png"])"},
      {options, std::nullopt, "null"},
      {{{"title", "Choose a course folder"}, {"directory", true}}, std::vector<std::string>{"/c"}, R"("/c")"},
      {nlohmann::json::object(), std::nullopt, "null"},
  };
  for (const auto& c : cases) {
    auto answer = std::make_shared<std::optional<Answer>>();
    router_.route(Invocation{"shell.dialog.open", c.args.dump(), false,
                             Responder([answer](const Answer& a) { *answer = a; })},
                  kPage);
    ASSERT_TRUE(window_.finish_dialog);
    EXPECT_FALSE(*answer) << "answered before the student chose";
    ASSERT_EQ(window_.dialog, parse_open_dialog_options(c.args).value());
    window_.finish_dialog(c.chosen);
    ASSERT_TRUE(*answer);
    EXPECT_EQ((*answer)->kind, Answer::Kind::Json);
    EXPECT_EQ((*answer)->body, c.answer);
  }
}

// The page's body with a lone surrogate escape: its arguments read, with U+FFFD there.
TEST_F(OperationsTest, ALoneSurrogateInTheBodyReadsAsTheReplacementCharacter) {
  std::optional<Answer> refused;
  router_.route(Invocation{"shell.opener.open_url", R"({"url":"file:///notes\ud800.pdf"})", false,
                           Responder([&](const Answer& a) { refused = a; })},
                kPage);
  ASSERT_TRUE(refused);
  expect_error(*refused, "Not allowed to open url file:///notes\uFFFD.pdf");

  router_.route(Invocation{"shell.dialog.open", R"({"title":"Choose \udc00 files","directory":true})", false,
                           Responder([](const Answer&) {})},
                kPage);
  ASSERT_TRUE(window_.dialog);
  EXPECT_EQ(window_.dialog->title, "Choose \uFFFD files");
  EXPECT_TRUE(window_.dialog->directory);
}

TEST(OpenDialogOptions, ReadsEveryOptionAndNamesTheWrongOne) {
  const auto full =
      parse_open_dialog_options({{"title", "Choose the syllabus"},
                                 {"multiple", false},
                                 {"filters", {{{"name", "Syllabus"}, {"extensions", {"pdf", "docx"}}}}},
                                 {"defaultPath", nullptr}});
  ASSERT_TRUE(full);
  const auto folder = parse_open_dialog_options({{"title", "Choose a course folder"}, {"directory", true}});
  EXPECT_EQ(folder.value(), (OpenDialogOptions{"Choose a course folder", true, false, {}, {}}));
  EXPECT_EQ(*full, (OpenDialogOptions{"Choose the syllabus", false, false, {{"Syllabus", {"pdf", "docx"}}}, {}}));

  const std::pair<nlohmann::json, std::string> bad[] = {
      {{{"title", 3}}, "title"},
      {{{"multiple", "yes"}}, "multiple"},
      {{{"directory", 1}}, "directory"},
      {{{"filters", "pdf"}}, "filters"},
      {{{"filters", {{{"name", "x"}}}}}, "filters"},
      {{{"filters", {{{"name", "x"}, {"extensions", {"*"}}}}}}, "filters"},
      {{{"filters", {{{"name", "x"}, {"extensions", {"../pdf"}}}}}}, "filters"},
      {{{"defaultPath", false}}, "defaultPath"},
  };
  for (const auto& [options, key] : bad) {
    const auto parsed = parse_open_dialog_options(options);
    ASSERT_FALSE(parsed) << options.dump();
    EXPECT_EQ(parsed.error().key, key) << options.dump();
  }
  EXPECT_EQ(extension_pattern("pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(extension_pattern("Mp3"), "*.[mM][pP]3");
}

TEST_F(OperationsTest, TheOpenerRefusesUrlsOutsideItsScopeAndNamedPrograms) {
  for (const char* url : {"file:///etc/passwd", "asset://localhost/%2Fetc%2Fpasswd"})
    expect_error(answered("shell.opener.open_url", {{"url", url}}), std::string("Not allowed to open url ") + url);
  expect_error(answered("shell.opener.open_url", {{"url", "file:///bin/sh"}, {"with", "sh"}}),
               "Not allowed to open url file:///bin/sh");
  // The scope grants the default handler alone; no program named by the page is started.
  expect_error(answered("shell.opener.open_url", {{"url", "https://example.com"}, {"with", "xterm"}}),
               "Not allowed to open url https://example.com with xterm");
}

TEST_F(OperationsTest, ShowInFolderNeedsExistingAbsolutePaths) {
  const auto missing = home_.root() / "gone.pdf";
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"paths", {missing.string()}}}, "Cannot show " + missing.string() + ": no such file or folder"},
      {{{"paths", {"notes.txt"}}}, "Cannot show notes.txt: no such file or folder"},
      {{{"paths", nlohmann::json::array()}},
       "invalid args `paths` for command `shell.opener.reveal_item_in_dir`: no path to show"},
      {{{"paths", "/tmp"}},
       "invalid args `paths` for command `shell.opener.reveal_item_in_dir`: invalid type: string, expected a "
       "sequence "
       "of strings"},
  };
  for (const auto& [args, text] : cases) expect_error(answered("shell.opener.reveal_item_in_dir", args), text);
}

TEST(DragDrop, FileUrisBecomePathsInThePayload) {
  const auto paths =
      dropped_paths({"file:///home/s/My%20Notes/a.pdf", "https://example.com/x", "file:///b%C3%A9.txt"});
  EXPECT_EQ(paths, (std::vector<std::string>{"/home/s/My Notes/a.pdf", "/b\xC3\xA9.txt"}));
  EXPECT_EQ(drag_payload(paths, 12, 40),
            R"({"paths":["/home/s/My Notes/a.pdf","/bé.txt"],"position":{"x":12,"y":40}})");
  EXPECT_EQ(drag_position_payload(3, 4), R"({"position":{"x":3,"y":4}})");
}

TEST(ResizeEdge, PressesNearTheEdgesResizeCornersFirst) {
  struct Case {
    double x, y;
    std::optional<WindowEdge> edge;
  };
  const Case cases[] = {
      {0, 0, WindowEdge::NorthWest}, {640, 0, WindowEdge::North},        {1279, 2, WindowEdge::NorthEast},
      {2, 400, WindowEdge::West},    {1276, 400, WindowEdge::East},      {0, 799, WindowEdge::SouthWest},
      {640, 796, WindowEdge::South}, {1279, 799, WindowEdge::SouthEast}, {5, 5, std::nullopt},
      {640, 400, std::nullopt},      {1274, 794, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(resize_edge(c.x, c.y, 1280, 800, 5), c.edge) << c.x << "," << c.y;
}

}  // namespace
}  // namespace ardel::shell
