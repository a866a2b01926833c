#include <pthread.h>
#include <cstring>
#include <iostream>
#include <optional>

#include "lib/lib.hpp"
#include "shell/shell.hpp"

namespace ardel {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
constexpr char kContextThreadName[] = "app-context";

struct ContextThread {
  std::optional<Expected<shell::AppContext, std::string>> result;

  static void* main(void* self) {
    pthread_setname_np(pthread_self(), kContextThreadName);
    static_cast<ContextThread*>(self)->result.emplace(shell::build_app_context());
    return nullptr;
  }
};

// Builds the application context on its own thread with an 8 MiB stack and waits for it.
Expected<shell::AppContext, std::string> context_from_thread(int& failure_status) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  ContextThread thread;
  pthread_t handle;
  const int rc = pthread_create(&handle, &attributes, &ContextThread::main, &thread);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    failure_status = shell::kStartupFailureStatus;
    return unexpected("unable to create thread with 8MiB stack: " + std::string(std::strerror(rc)));
  }
  pthread_join(handle, nullptr);
  if (!thread.result->has_value()) {
    failure_status = shell::kStartupFailureStatus;
    return unexpected("the generated context failed during creation: " + thread.result->error());
  }
  return std::move(**thread.result);
}

}  // namespace

int run(int argc, char** argv) {
  auto options = shell::parse_launch_options({argv, static_cast<std::size_t>(argc)});
  if (!options) {
    std::cerr << "ardel: " << options.error() << '\n';
    return 2;
  }

  // Declared before the shell, so that it outlives every call the shell makes into it.
  Application application;
  shell::Builder builder;
  builder.plugin(shell::dialogs_plugin()).plugin(shell::opener_plugin()).plugin(shell::updater_plugin());
  builder.setup([&application](shell::Host& host) { return application.setup_hook(host); })
      .invoke_handler([&application](shell::Invocation& call) { return application.invoke_dispatch(call); });

  int failure_status = 0;
  auto context = context_from_thread(failure_status);
  if (!context) {
    std::cerr << context.error() << std::endl;
    return failure_status;
  }

  auto app = builder.build(std::move(*context), *options);
  if (!app) {
    std::cerr << "error while running Ardel: " << app.error() << std::endl;
    return shell::kStartupFailureStatus;
  }
  const int status = app->run();
  // Nothing may run on a worker once the shell and its host are gone.
  application.stop();
  return status;
}

}  // namespace ardel
