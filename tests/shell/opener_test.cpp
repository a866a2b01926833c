// Show in folder against real conditions: a file manager on a private session bus, and
// no file manager at all, when the folder goes to the default handler of folders.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

class ShowInFolderTest : public ::testing::Test {
 protected:
  ShowInFolderTest()
      : context_(std::move(build_app_context().value())),
        plugins_{opener_plugin()},
        router_(context_, host_, plugins_, nullptr) {
    std::filesystem::create_directories(course_);
    std::ofstream(course_ / "notes 1.pdf") << "%PDF";
  }

  // Calls the operation and runs the main loop until it answers.
  Answer show(const std::vector<std::string>& paths) {
    auto answer = std::make_shared<std::optional<Answer>>();
    const nlohmann::json args = {{"paths", paths}};
    router_.route(Invocation{"shell.opener.reveal_item_in_dir", args.dump(), false,
                             Responder([answer](const Answer& a) { *answer = a; })},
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

TEST_F(ShowInFolderTest, TheFileManagerIsAskedToShowTheItemsOverDBus) {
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

TEST_F(ShowInFolderTest, WithoutAFileManagerTheParentFolderOpensWithTheFoldersHandler) {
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
