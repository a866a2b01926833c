// The access list: what the compiled-in capability grants, and how the router admits calls.
#include <gtest/gtest.h>

#include "shell/shell.hpp"
#include "support/null_host.hpp"

namespace ardel::shell {
namespace {

// The caller the capability is meant for: the local page in window "main". Tests that expect a
// refusal for another reason use it so that the caller isn't the cause.
constexpr Caller kPage{"main", CallContext::Local};

const AccessList& compiled_in() {
  // Built once, on first use, and kept until the program ends, so the reference to its access list
  // stays valid for every test.
  static const AppContext context = std::move(build_app_context().value());
  return context.access;
}

TEST(AccessList, TheCapabilityGrantsTheCoreDefaultsAndTheListedOperationsToWindowMain) {
  const AccessList& list = compiled_in();
  // The exact count makes a permission added or dropped by accident fail here. Change it together
  // with the capability or the defaults.
  EXPECT_EQ(list.entries().size(), 103u);
  for (const auto& entry : list.entries()) {
    EXPECT_EQ(entry.windows, std::vector<std::string>{"main"}) << entry.operation;
    EXPECT_EQ(entry.context, CallContext::Local) << entry.operation;
  }
  // What the page uses, and some of the core defaults it does not.
  for (const char* allowed :
       {"shell.event.listen", "shell.event.unlisten", "shell.app.version", "shell.window.minimize",
        "shell.window.toggle_maximize", "shell.window.close", "shell.window.start_dragging",
        "shell.window.internal_toggle_maximize", "shell.dialog.open", "shell.opener.open_url",
        "shell.opener.reveal_item_in_dir", "shell.updater.check", "shell.updater.download_and_install",
        "shell.menu.set_as_windows_menu_for_nsapp", "shell.path.resolve_directory", "shell.resources.close"})
    EXPECT_TRUE(list.admits(allowed, kPage)) << allowed;
  // Near misses: siblings of granted operations, such as save beside open, then cut-off names,
  // which must not match as prefixes. "list_courses" is not on the list either; the router lets
  // such commands through without asking it.
  for (const char* refused : {"shell.dialog.save", "shell.dialog.message", "shell.dialog.ask",
                              "shell.dialog.confirm", "shell.opener.open_path", "shell.window.set_title",
                              "shell.window.maximize", "shell.window", "shell.", "list_courses"})
    EXPECT_FALSE(list.admits(refused, kPage)) << refused;
}

TEST(AccessList, EveryOperationOfThePluginsIsOnTheList) {
  for (const Plugin& plugin : {dialogs_plugin(), opener_plugin(), updater_plugin()}) {
    // Without this check a plugin with no operations would pass, since the loop below would have
    // nothing to test.
    EXPECT_FALSE(plugin.operations.empty()) << plugin.name;
    for (const Operation& operation : plugin.operations)
      EXPECT_TRUE(compiled_in().admits(operation.name, kPage)) << operation.name << " can never be called";
  }
}

TEST(AccessList, OnlyWindowMainAndTheLocalPageAreAdmitted) {
  const AccessList& list = compiled_in();
  EXPECT_FALSE(list.admits("shell.app.version", {"popup", CallContext::Local}));
  EXPECT_FALSE(list.admits("shell.app.version", {"", CallContext::Local}));
  // Window names are compared as a whole: "mainx" begins with "main" and is still refused, as is
  // an empty name.
  EXPECT_FALSE(list.admits("shell.app.version", {"mainx", CallContext::Local}));
  // The right window is not enough; the same operation is refused when the call comes from a
  // remote page.
  EXPECT_FALSE(list.admits("shell.app.version", {"main", CallContext::Remote}));
}

TEST(AccessList, TheOpenersScopeIsItsFourUrlPatterns) {
  // The allowed ones cover mailto, tel, http and https. The pattern has to match from the first
  // character and the scheme exactly, so a leading space and "httpx" both fail.
  const std::pair<std::string_view, bool> cases[] = {
      {"mailto:help@ardel.app", true}, {"tel:+4412345", true},
      {"http://example.com/", true},   {"https://example.com/a?b#c", true},
      {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
      {"ftp://example.com/", false},   {"httpx://example.com", false},
      {" https://example.com", false}, {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(compiled_in().opener_allows(url), allowed) << url;
}

TEST(ResolveCapability, BadCapabilitiesAreRefusedWithWhatIsWrong) {
  // Each text is refused for one named reason, and the whole message is compared. A scope is an
  // error on a permission that takes none even if the scope is empty, while for
  // opener:allow-open-url an entry must have a url.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{", "the capability is not valid JSON"},
      {"[]", "the capability is not an object"},
      {R"({"permissions": []})", "the capability names no windows"},
      {R"({"windows": "main", "permissions": []})", "capability field windows is not a list"},
      {R"({"windows": ["main"], "local": false, "permissions": []})",
       "the capability grants nothing to the local page"},
      {R"({"windows": ["main"]})", "the capability has no list of permissions"},
      {R"({"windows": ["main"], "permissions": ["dialog:allow-save"]})", "unknown permission dialog:allow-save"},
      {R"({"windows": ["main"], "permissions": ["dialog:default"]})", "unknown permission dialog:default"},
      {R"({"windows": ["main"], "permissions": ["core:window:allow-"]})", "unknown permission core:window:allow-"},
      {R"({"windows": ["main"], "permissions": [{"allow": []}]})", "a permission has no identifier"},
      {R"({"windows": ["main"], "permissions": [{"identifier": "dialog:allow-open", "allow": []}]})",
       "permission dialog:allow-open takes no scope"},
      {R"({"windows": ["main"], "permissions": [{"identifier": "opener:allow-open-url", "allow": [{}]}]})",
       "a scope entry of opener:allow-open-url has no url"},
  };
  for (const auto& [json, error] : cases) {
    const auto list = resolve_capability(json);
    // Stops the test here, because reading error() below needs a refused result.
    ASSERT_FALSE(list) << json;
    EXPECT_EQ(list.error(), error) << json;
  }
}

TEST(ResolveCapability, OnePermissionGrantsOneOperationAndDefaultsGrantTheirSet) {
  // Mixes a single permission, a default set and a permission that the set already includes. The
  // window is a pattern instead of a plain name.
  const auto list = resolve_capability(
      R"({"windows": ["ma*"], "permissions": ["core:window:allow-start-dragging", "updater:default",
          "updater:allow-check"]})");
  ASSERT_TRUE(list) << list.error();
  std::vector<std::string> operations;
  for (const auto& entry : list->entries()) operations.push_back(entry.operation);
  // updater:default expands to four operations, and updater:allow-check adds no second entry for
  // the check. The entries come sorted by name, so start_dragging is last although it was listed
  // first, and its dashes have become underscores.
  EXPECT_EQ(operations, (std::vector<std::string>{"shell.updater.check", "shell.updater.download",
                                                  "shell.updater.download_and_install", "shell.updater.install",
                                                  "shell.window.start_dragging"}));
  // "ma*" matches "main" but not "other".
  EXPECT_TRUE(list->admits("shell.window.start_dragging", {"main", CallContext::Local}));
  EXPECT_FALSE(list->admits("shell.window.start_dragging", {"other", CallContext::Local}));
}

// Calls through the router with the compiled-in list.
struct RouteCase {
  const char* command;
  Caller caller;
  Answer::Kind kind;
  std::string body;
};

TEST(RouterAdmission, ShellOperationsPassTheListAndSystemCommandsBypassIt) {
  const AppContext context = std::move(build_app_context().value());
  testing::NullHost host;
  // The last argument handles commands that are not shell operations. Returning false means that
  // the command isn't known, which the router turns into the "not found" answer.
  Router router(context, host, {}, [](Invocation& call) {
    if (call.command != "list_courses") return false;
    call.responder.respond(Answer::json("[]"));
    return true;
  });
  // Shows the order of the checks. "shell.app.versions" gets the access list's message, not "not
  // found", so the list is asked first. The menu and tray calls pass the list and then fail as
  // "not supported". "list_courses" is answered even for a remote popup, because the list applies
  // to shell operations alone.
  const RouteCase cases[] = {
      {"shell.app.version", kPage, Answer::Kind::Json, "\"0.2.1\""},
      {"shell.dialog.save", kPage, Answer::Kind::Error, "\"Command shell.dialog.save not allowed by ACL\""},
      {"shell.opener.open_path", kPage, Answer::Kind::Error,
       "\"Command shell.opener.open_path not allowed by ACL\""},
      {"shell.app.versions", kPage, Answer::Kind::Error, "\"Command shell.app.versions not allowed by ACL\""},
      {"shell.app.version",
       {"popup", CallContext::Local},
       Answer::Kind::Error,
       "\"Command shell.app.version not allowed by ACL\""},
      {"shell.app.version",
       {"main", CallContext::Remote},
       Answer::Kind::Error,
       "\"Command shell.app.version not allowed by ACL\""},
      {"shell.menu.new", kPage, Answer::Kind::Error, "\"not supported\""},
      {"shell.tray.set_tooltip", kPage, Answer::Kind::Error, "\"not supported\""},
      {"list_courses", kPage, Answer::Kind::Json, "[]"},
      {"list_courses", {"popup", CallContext::Remote}, Answer::Kind::Json, "[]"},
      {"nope", kPage, Answer::Kind::Error, "\"Command nope not found\""},
  };
  for (const auto& c : cases) {
    // A new optional for each case, so an answer from the previous call can't hide one that is
    // missing.
    std::optional<Answer> answer;
    router.route(Invocation{c.command, "{}", false, Responder([&](Answer a) { answer = std::move(a); })},
                 c.caller);
    // The answer is expected by the time route() returns. The responder writes to a local by
    // reference, so it must not be called after this round of the loop.
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(answer->kind, c.kind) << c.command;
    EXPECT_EQ(answer->body, c.body) << c.command;
  }
}

}  // namespace
}  // namespace ardel::shell
