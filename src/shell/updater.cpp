// The self-updater's operations. Network and disk work runs on one worker thread of the
// updater's own; answers go back through the call's responder, which posts to the main loop.

#include <gtk/gtk.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/operation_args.hpp"
#include "shell/shell.hpp"
#include "update/update.hpp"

namespace ardel::shell {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A release build carries the release key given at configure time; without one it holds
// only the development key, whose updates it must never install.
#ifdef ARDEL_UPDATE_PUBKEY
constexpr std::string_view kReleaseKey = ARDEL_UPDATE_PUBKEY;
#else
constexpr std::string_view kReleaseKey = "";
#endif

constexpr std::string_view kNoReleaseKey = "This build of Ardel has no release key, so it can't update itself.";
constexpr std::string_view kSystemInstall =
    "Ardel was installed by your system's package manager, so updates come through it.";
constexpr std::string_view kNotInstalled = "This copy of Ardel isn't installed, so it can't update itself.";
constexpr std::string_view kNoUpdate = "That update is no longer available. Check again.";

// The answers settings_of works out on the calling thread, copied whole into each job so that the
// worker never reads the application's config. When refusal is set, both jobs answer with its text
// before doing any other work.
struct Settings {
  std::string endpoint;
  std::string public_key;
  std::string current_version;
  std::optional<fs::path> ca_file;
  std::optional<std::string> refusal;
};

Settings settings_of(const AppConfig& config) {
  Settings settings;
  settings.current_version = config.version;
  // Only the first configured endpoint is used, and an empty list gives an empty address.
  settings.endpoint = config.updater.endpoints.empty() ? "" : config.updater.endpoints.front();
  settings.public_key = kReleaseKey.empty() ? config.updater.public_key : std::string(kReleaseKey);
#ifdef ARDEL_DEVELOPMENT
  // Development builds may be pointed at a test service, key and certificate.
  if (const char* endpoint = std::getenv("ARDEL_UPDATE_ENDPOINT")) settings.endpoint = endpoint;
  // These assignments follow the ones from the config, so a variable that is set wins over it,
  // while an unset one leaves the value alone. The CA file has no other source and otherwise stays
  // empty.
  if (const char* key = std::getenv("ARDEL_UPDATE_PUBKEY")) settings.public_key = key;
  if (const char* ca = std::getenv("ARDEL_UPDATE_CA_FILE")) settings.ca_file = fs::path(ca);
#else
  if (kReleaseKey.empty()) settings.refusal = std::string(kNoReleaseKey);
#endif
  return settings;
}

// Builds what the page gets from a check. The rid in it is the handle the page hands back to
// install this release, and a missing date or body becomes an explicit null.
Json update_object(std::uint64_t rid, const update::Release& release) {
  Json object = Json::object();
  object["rid"] = rid;
  object["version"] = release.version;
  object["currentVersion"] = release.current_version;
  object["date"] = release.date ? Json(*release.date) : Json(nullptr);
  object["body"] = release.notes ? Json(*release.notes) : Json(nullptr);
  // The last argument turns parse exceptions off, so malformed text gives a discarded value. That
  // matters because this runs on the worker, where no job is wrapped in a catch and an escaping
  // exception would end the process.
  object["rawJson"] = Json::parse(release.raw_json, nullptr, false);
  return object;
}

// A file removed when the scope ends, however it ends.
struct RemovedOnExit {
  explicit RemovedOnExit(fs::path file) : path(std::move(file)) {}
  ~RemovedOnExit() {
    // The error_code form of remove can't throw for a failed removal, as a destructor must not; a
    // file that was never created is no error either.
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  // A copy would remove the file when the first of the two went out of scope, while the other
  // still used it.
  RemovedOnExit(const RemovedOnExit&) = delete;
  RemovedOnExit& operator=(const RemovedOnExit&) = delete;
  fs::path path;
};

void respond_error(Responder& responder, std::string_view text) {
  responder.respond(Answer::error(json_text(std::string(text))));
}

// Queued with g_idle_add from the worker, so that gtk_main_quit runs on the main loop's own
// thread. Returning G_SOURCE_REMOVE makes it run once.
gboolean quit_loop(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

class Updater {
 public:
  // Built at the first call and destroyed at process exit, where the destructor ends the worker.
  static Updater& instance() {
    static Updater updater;
    return updater;
  }

  ~Updater() {
    {
      // The flag is set under the mutex so the worker can't test it, miss the change and then
      // sleep through the notification.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // A running transfer holds a pointer to this flag; setting it before the join keeps the exit
    // from having to wait for a whole download.
    cancel_ = true;
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void check(Settings settings, Responder responder) {
    // std::function needs a callable that can be copied, so the responder is held through a shared
    // pointer and the lambda copies only that.
    auto shared = std::make_shared<Responder>(std::move(responder));
    post([this, settings = std::move(settings), shared] { run_check(settings, *shared); });
  }

  void install(Settings settings, std::uint64_t rid, Responder responder) {
    auto shared = std::make_shared<Responder>(std::move(responder));
    post([this, settings = std::move(settings), rid, shared] { run_install(settings, rid, *shared); });
  }

 private:
  Updater() = default;

  void post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // The thread starts with the first job, so a run that never checks for updates has none.
    // Starting it under the mutex keeps two callers from both creating one; the new thread waits
    // in work() until this lock is released.
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
  }

  void work() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // Stopping comes before the queue: jobs still waiting are dropped, not run.
      if (stopping_) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs without the lock, since run_check and run_install take the same mutex
      // themselves and would deadlock, and post() would block the main loop for the length of a
      // download.
      lock.unlock();
      job();
      lock.lock();
    }
  }

  update::HttpOptions http(const Settings& settings) const {
    update::HttpOptions options;
    options.ca_file = settings.ca_file;
    options.cancel = &cancel_;
    return options;
  }

  void run_check(const Settings& settings, Responder& responder) {
    if (settings.refusal) return respond_error(responder, *settings.refusal);
    auto reply = update::https_get(update::endpoint_url(settings.endpoint, settings.current_version), [&] {
      // A check adds limits of its own to the shared options: a body of at most 1 << 20, or
      // 1,048,576, bytes and 60 seconds. The download in run_install uses http() without them.
      auto options = http(settings);
      options.max_bytes = 1 << 20;
      options.deadline_seconds = 60;
      return options;
    }());
    if (!reply) return respond_error(responder, reply.error());
    // Status 204 means no content, which the page sees as null, the same answer as a reply that
    // read_release finds no update in.
    if (reply->status == 204) return responder.respond(Answer::json("null"));
    if (reply->status != 200)
      return respond_error(responder,
                           "The update service answered with status " + std::to_string(reply->status) + ".");
    auto release = update::read_release(reply->body, settings.current_version);
    if (!release) return respond_error(responder, release.error());
    // Two layers: the outer one failed to read the reply, handled above, and the inner one is
    // empty when there is nothing to install.
    if (!*release) return responder.respond(Answer::json("null"));
    std::uint64_t rid = 0;
    {
      // The release is stored before its handle is answered, so an install that follows at once
      // finds it. Entries are never erased, so a failed install can be tried again with the same
      // handle.
      std::lock_guard lock(mutex_);
      rid = next_rid_++;
      found_[rid] = **release;
    }
    responder.respond(Answer::json(json_text(update_object(rid, **release))));
  }

  void run_install(const Settings& settings, std::uint64_t rid, Responder& responder) {
    if (settings.refusal) return respond_error(responder, *settings.refusal);
    std::optional<update::Release> release;
    {
      std::lock_guard lock(mutex_);
      // Copied out so that the lock isn't held through the download.
      if (auto it = found_.find(rid); it != found_.end()) release = it->second;
    }
    if (!release) return respond_error(responder, kNoUpdate);

    std::error_code error;
    auto installation = update::installation_of(fs::read_symlink("/proc/self/exe", error));
    if (installation.kind == update::InstallKind::System) return respond_error(responder, kSystemInstall);
    if (installation.kind != update::InstallKind::PerUser) return respond_error(responder, kNotInstalled);

    // Decoded before the download, so an unusable key is reported without any transfer.
    auto key = update::decode_public_key(settings.public_key);
    if (!key) return respond_error(responder, key.error());
    // The archive is streamed to a file beside the versions and checked from there, so a
    // large or endless body never sits in memory.
    fs::path versions = installation.layout.root / "versions";
    fs::create_directories(versions, error);
    // Process id and handle keep two running copies apart: process 4242 installing handle 3 writes
    // ".download-4242-3". Every return below removes the file.
    RemovedOnExit download(versions / (".download-" + std::to_string(::getpid()) + "-" + std::to_string(rid)));
    fs::remove(download.path, error);
    auto status = update::download_release(*release, http(settings), download.path);
    if (!status) return respond_error(responder, status.error());
    if (*status != 200)
      return respond_error(responder, "The update download answered with status " + std::to_string(*status) + ".");
    auto archive = update::MappedFile::open(download.path);
    if (!archive) return respond_error(responder, archive.error());
    // The size is compared only when the release states one.
    if (release->size && archive->bytes().size() != *release->size)
      return respond_error(responder, "The update download was not the size the update service gave.");
    // Nothing is unpacked or run before the whole download passes its signature check.
    auto checked = update::verify_signature(*key, archive->bytes(), release->signature);
    if (!checked) return respond_error(responder, checked.error());
    auto program = update::install_release(installation.layout, release->version, archive->bytes());
    if (!program) return respond_error(responder, program.error());
    if (auto started = update::start_new_version(*program); !started)
      return respond_error(responder, started.error());
    // The new version waits for this process to end; the page never sees this call succeed.
    g_idle_add(quit_loop, nullptr);
  }

  // Guards jobs_, stopping_, found_ and next_rid_. cancel_ is atomic instead, because transfers
  // watch it without the lock.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::map<std::uint64_t, update::Release> found_;
  std::uint64_t next_rid_ = 1;
  std::thread worker_;  // last: joined before the members it uses go
};

void check(OperationContext& context, Invocation& call) {
  // The responder is moved out of the call, so the answer comes later from the worker's job and
  // nothing here may answer it.
  Updater::instance().check(settings_of(context.app.config), std::move(call.responder));
}

// {rid}: the handle of an update that a check answered.
void download_and_install(OperationContext& context, Invocation& call) {
  OperationArgs args(call);
  const Json& rid = args.value("rid");
  // Accepts 3 but refuses -1, 1.5 and "3", so the conversion to an unsigned handle below can't
  // wrap or throw.
  if (!rid.is_number_unsigned()) return args.refuse("rid", "expected the handle of an update");
  Updater::instance().install(settings_of(context.app.config), rid.get<std::uint64_t>(),
                              std::move(call.responder));
}

constexpr Operation kUpdaterOperations[] = {
    {"shell.updater.check", check},
    {"shell.updater.download_and_install", download_and_install},
};

}  // namespace

Plugin updater_plugin() { return {"updater", kUpdaterOperations}; }

}  // namespace ardel::shell
