// The opener against real conditions: what a URL's default handler is handed; show in folder
// with a file manager on a private session bus, and with no file manager at all, when the
// folder goes to the default handler of folders.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/opener_url.hpp"
#include "shell/shell.hpp"
#include "support/null_host.hpp"
#include "support/temp_home.hpp"

namespace ardel::shell {
namespace {

constexpr char kFileManagerXml[] = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>)";

// A private session bus for the test's process, gone with the fixture.
class PrivateBus {
 public:
  PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) { g_test_dbus_up(bus_); }
  ~PrivateBus() {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

 private:
  GTestDBus* bus_;
};

class OpenerTest : public ::testing::Test {
 protected:
  OpenerTest()
      : context_(std::move(build_app_context().value())),
        plugins_{opener_plugin()},
        router_(context_, host_, plugins_, nullptr) {
    std::filesystem::create_directories(course_);
    std::ofstream(course_ / "notes 1.pdf") << "%PDF";
  }

  // Calls the operation and runs the main loop until it answers.
  Answer show(const std::vector<std::string>& paths) {
    return call("shell.opener.reveal_item_in_dir", {{"paths", paths}});
  }
  Answer call(const std::string& name, const nlohmann::json& args) {
    auto answer = std::make_shared<std::optional<Answer>>();
    router_.route(Invocation{name, args.dump(), false, Responder([answer](const Answer& a) { *answer = a; })},
                  Caller{"main", CallContext::Local});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!*answer && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(*answer);
    return answer->value_or(Answer{});
  }

  testing::TempHome home_;
  std::filesystem::path course_ = home_.home() / "Documents" / "Bio 101";
  AppContext context_;
  testing::NullHost host_;
  std::vector<Plugin> plugins_;
  Router router_;
};

std::string file_uri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out(uri);
  g_free(uri);
  return out;
}

struct ShownItems {
  std::vector<std::string> uris;
};

void on_show_items(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   GDBusMethodInvocation* invocation, gpointer data) {
  GVariantIter* uris = nullptr;
  const gchar* startup = nullptr;
  g_variant_get(parameters, "(as&s)", &uris, &startup);
  const gchar* uri = nullptr;
  while (g_variant_iter_next(uris, "&s", &uri)) static_cast<ShownItems*>(data)->uris.emplace_back(uri);
  g_variant_iter_free(uris);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// A handler that records the arguments it was started with, made the default for `mime_types`.
class RecordingHandler {
 public:
  RecordingHandler(const testing::TempHome& home, const std::vector<std::string>& mime_types)
      : opened_(home.root() / "opened") {
    const auto record = home.root() / "record.sh";
    std::ofstream(record) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << opened_.string() << ".part' && mv '"
                          << opened_.string() << ".part' '" << opened_.string() << "'\n";
    std::filesystem::permissions(record, std::filesystem::perms::owner_all);
    const auto applications = home.home() / ".local/share/applications";
    std::filesystem::create_directories(applications);
    std::ofstream entry(applications / "recorder.desktop");
    entry << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << record.string() << " %u\nMimeType=";
    std::ofstream defaults(home.home() / ".config/mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const auto& type : mime_types) {
      entry << type << ';';
      defaults << type << "=recorder.desktop\n";
    }
    entry << '\n';
  }

  // The first argument of the next start, waiting for it; empty when none came.
  std::string next() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(opened_) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(opened_);
    std::string line;
    std::getline(in, line);
    in.close();
    std::filesystem::remove(opened_);
    return line;
  }

 private:
  std::filesystem::path opened_;
};

// Links come from the model's answers: a mail link reaches its handler with its address and
// the to, cc, subject and body fields alone; a web address naming a user is refused.
TEST_F(OpenerTest, TheUrlsHandlerGetsOnlyWhatIsSafeToOpen) {
  RecordingHandler handler(home_, {"x-scheme-handler/mailto", "x-scheme-handler/https", "x-scheme-handler/http"});
  struct Case {
    std::string url;
    std::string opened;  // what the handler is given; empty when the URL is refused
    std::string error = {};
  };
  const Case cases[] = {
      {"mailto:help@ardel.app", "mailto:help@ardel.app"},
      {"mailto:help@ardel.app?subject=Hi%20there&body=Line", "mailto:help@ardel.app?subject=Hi%20there&body=Line"},
      {"mailto:a@b.org?attach=/home/me/.ssh/id_rsa&subject=x", "mailto:a@b.org?subject=x"},
      {"mailto:a@b.org?subject=x&Attachment=~/notes.pdf&CC=c@d.org&bcc=e@f.org&To=g@h.org",
       "mailto:a@b.org?subject=x&CC=c@d.org&To=g@h.org"},
      {"mailto:a@b.org?%61ttach=/etc/passwd&body", "mailto:a@b.org?body"},
      {"mailto:a@b.org?attach=/etc/passwd#frag", "mailto:a@b.org"},
      {"mailto:?to=a@b.org&in-reply-to=x&subject=%26attach%3D", "mailto:?to=a@b.org&subject=%26attach%3D"},
      {"https://example.com/@user/post?a=b@c#d@e", "https://example.com/@user/post?a=b@c#d@e"},
      {"http://example.com/", "http://example.com/"},
      {"https://user:pass@example.com/", "",
       "Not allowed to open url https://user:pass@example.com/: it names a user "
       "before the host"},
      {"https://ardel.app@evil.example/", "",
       "Not allowed to open url https://ardel.app@evil.example/: it names a "
       "user before the host"},
      {"http://@evil.example", "",
       "Not allowed to open url http://@evil.example: it names a user before the host"},
      {"https://\\ardel.app@evil.example/", "",
       "Not allowed to open url https://\\ardel.app@evil.example/: it names a user before the host"},
  };
  for (const auto& c : cases) {
    const Answer answer = call("shell.opener.open_url", {{"url", c.url}});
    if (c.opened.empty()) {
      EXPECT_EQ(answer.kind, Answer::Kind::Error) << c.url;
      EXPECT_EQ(nlohmann::json::parse(answer.body), c.error) << c.url;
      EXPECT_EQ(url_to_open(c.url).error(), c.error) << c.url;
      continue;
    }
    EXPECT_EQ(answer.kind, Answer::Kind::Json) << c.url << ": " << answer.body;
    EXPECT_EQ(handler.next(), c.opened) << c.url;
  }
}

TEST_F(OpenerTest, TheFileManagerIsAskedToShowTheItemsOverDBus) {
  PrivateBus bus;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(connection, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
  ShownItems shown;
  const GDBusInterfaceVTable vtable{on_show_items, nullptr, nullptr, {}};
  const guint object = g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1",
                                                         node->interfaces[0], &vtable, &shown, nullptr, nullptr);
  bool owned = false;
  const guint name = g_bus_own_name_on_connection(
      connection, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr, &owned,
      nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!owned && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  ASSERT_TRUE(owned) << "the private bus never gave the file manager's name";

  const Answer answer = show({(course_ / "notes 1.pdf").string(), course_.string()});
  EXPECT_EQ(answer.kind, Answer::Kind::Json) << answer.body;
  EXPECT_EQ(shown.uris, (std::vector<std::string>{file_uri(course_ / "notes 1.pdf"), file_uri(course_)}));

  g_bus_unown_name(name);
  g_dbus_connection_unregister_object(connection, object);
  g_dbus_node_info_unref(node);
  g_object_unref(connection);
}

TEST_F(OpenerTest, WithoutAFileManagerTheParentFolderOpensWithTheFoldersHandler) {
  // A handler of folders that records what it was asked to open.
  const auto record = home_.root() / "record.sh";
  const auto opened = home_.root() / "opened";
  std::ofstream(record) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << opened.string() << ".part' && mv '"
                        << opened.string() << ".part' '" << opened.string() << "'\n";
  std::filesystem::permissions(record, std::filesystem::perms::owner_all);
  const auto applications = home_.home() / ".local/share/applications";
  std::filesystem::create_directories(applications);
  std::ofstream(applications / "folder-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=" << record.string()
      << " %u\nMimeType=inode/directory;\n";
  std::ofstream(home_.home() / ".config/mimeapps.list")
      << "[Default Applications]\ninode/directory=folder-recorder.desktop\n";
  PrivateBus bus;  // a session bus on which nobody owns the file manager's name

  const Answer answer = show({(course_ / "notes 1.pdf").string()});
  EXPECT_EQ(answer.kind, Answer::Kind::Json) << answer.body;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(opened) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(opened);
  std::string line;
  std::getline(in, line);
  // GIO hands a local folder to the handler as its path.
  EXPECT_EQ(line, course_.string());
}

}  // namespace
}  // namespace ardel::shell
