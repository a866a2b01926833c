// The program's start-up failures, against the real executable.
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "support/temp_home.hpp"

namespace {

struct Outcome {
  int status = -1;
  std::string error_output;
};

// Runs ardel with the given arguments in a clean environment of HOME and XDG folders.
Outcome run_ardel(const std::vector<std::string>& args, const ardel::testing::TempHome& home) {
  const std::string program = std::string(std::getenv("ARDEL_BIN_DIR")) + "/ardel";
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size());
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text{
      "HOME=" + home.home().string(), "XDG_DATA_HOME=" + (home.home() / ".local/share").string(),
      "XDG_CONFIG_HOME=" + (home.home() / ".config").string(),
      "XDG_CACHE_HOME=" + (home.home() / ".cache").string(), "ASAN_OPTIONS=detect_leaks=0"};
  std::vector<char*> envp;
  envp.reserve(env_text.size());
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  gchar* err = nullptr;
  gint wait_status = 0;
  GError* error = nullptr;
  Outcome outcome;
  if (!g_spawn_sync(nullptr, argv.data(), envp.data(), G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr, &err,
                    &wait_status, &error)) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return outcome;
  }
  outcome.error_output = err ? err : "";
  g_free(err);
  if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
  return outcome;
}

TEST(Startup, WithoutADisplayTheShellCannotBeBuiltAndTheProgramEndsWith101) {
  ardel::testing::TempHome home;
  const Outcome outcome = run_ardel({}, home);
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.error_output, "error while running Ardel: cannot open display (DISPLAY is not set)\n");
}

TEST(Startup, AnUnknownOptionIsAUsageError) {
  ardel::testing::TempHome home;
  const Outcome outcome = run_ardel({"--frobnicate"}, home);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.error_output, "ardel: unknown option --frobnicate\n");
}

}  // namespace
