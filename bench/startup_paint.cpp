// Start-up figure: the time from exec of the program to the first paint of its page's
// text on the screen, with a fresh data folder each run. Run under a bare X server (no
// window manager), where the window opens at the screen's top-left corner.
//
//   startup_paint PROGRAM [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gdk/gdk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kGiveUp = std::chrono::seconds(20);
// Where the page's heading is drawn in the 1280 x 800 window, and what tells chalk from
// the board-green background.
constexpr int kBandX = 400, kBandY = 300, kBandWidth = 480, kBandHeight = 140;
constexpr int kChalkRedAbove = 0x80;

bool text_painted() {
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* band = gdk_pixbuf_get_from_window(root, kBandX, kBandY, kBandWidth, kBandHeight);
  if (band == nullptr) return false;
  const int channels = gdk_pixbuf_get_n_channels(band), stride = gdk_pixbuf_get_rowstride(band);
  const guchar* pixels = gdk_pixbuf_get_pixels(band);
  bool found = false;
  for (int y = 0; y < kBandHeight && !found; ++y)
    for (int x = 0; x < kBandWidth && !found; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      found = p[0] > kChalkRedAbove && p[1] > kChalkRedAbove && p[2] > kChalkRedAbove;
    }
  g_object_unref(band);
  return found;
}

// One start: returns milliseconds to the first paint, or a negative number on failure.
double measure_once(const std::string& program) {
  char pattern[] = "/tmp/ardel-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return -1;
  const std::filesystem::path home = pattern;
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_")) env_text.push_back(entry);
  }
  env_text.push_back("HOME=" + home.string());
  env_text.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env_text.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
  env_text.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program_copy = program;
  char* argv[] = {program_copy.data(), nullptr};

  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  double elapsed = -1;
  while (Clock::now() - start < kGiveUp) {
    if (text_painted()) {
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = 0;
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (pid != 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  // Wait until the window is gone from the screen before the next run.
  while (text_painted()) std::this_thread::sleep_for(kPollInterval);
  std::filesystem::remove_all(home);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_paint PROGRAM [RUNS]\n");
    return 2;
  }
  if (!gdk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "startup_paint: no display\n");
    return 1;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double ms = measure_once(argv[1]);
    if (ms < 0) {
      std::fprintf(stderr, "startup_paint: run %d: the page never painted\n", i + 1);
      return 1;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("exec to first paint over %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", runs,
              times[times.size() / 2], times.front(), times.back());
  return 0;
}
