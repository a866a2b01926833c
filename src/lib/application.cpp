#include "lib/lib.hpp"

namespace ardel {

std::string state_missing_text(std::string_view command) {
  std::string out = "state not managed for field `state` on command `";
  out.append(command).append("`");
  return out;
}

Application::Application(AppOptions options, std::span<const Command> table)
    : options_(std::move(options)), dispatcher_(table) {}

Application::~Application() {
  runtime_.stop();
  // Stopping the AI component completes the replies still awaited: they are queued on
  // the stopped runtime, which is destroyed after the state, and dropped with it.
  state_.reset();
}

Expected<Unit, std::string> Application::setup_hook(shell::Host& host) {
  auto data_folder = db::app_data_folder();
  if (!data_folder) return unexpected(std::move(data_folder.error()));
  auto database = db::open_app_database(*data_folder);
  if (!database) return unexpected(std::move(database.error()));

  std::vector<std::string> folders;
  try {
    auto guard = database->lock();
    folders = db::course_folders(guard.connection());
  } catch (const db::Error& failure) {
    // A damaged file still starts: it has stopped writing, and the commands that cannot
    // read it answer the sentence that says so, naming the copy kept.
    if (!database->lock()->damaged()) return unexpected(std::string(failure.what()));
  }
  for (const std::string& folder : folders) allow_course_folder(host, folder);

  host_ = &host;
  state_ = std::make_unique<AppState>(std::move(*database), std::move(options_.ai));
  return Unit{};
}

bool Application::invoke_dispatch(shell::Invocation& call) {
  const Command* command = dispatcher_.find(call.command);
  if (command == nullptr) return false;
  if (!state_) {
    call.responder.respond(shell::Answer::error(text_error_to_ipc(state_missing_text(command->name))));
    return true;
  }
  command->start(CommandContext{*state_, *host_, runtime_}, call);
  return true;
}

}  // namespace ardel
