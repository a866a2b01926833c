// Start-up figure: the time from exec to the first paint of the page on the screen, for the
// program on a first start (a fresh data folder) and on a warm start (the same folder again),
// and for two bare engines, one painting the same page and one a single static heading, side
// by side in one run. Two moments of each start: the frame (the first frame with light pixels
// on the dark background anywhere in the window, such as the title bar's) and the screen's
// own text (the first light pixels below the title bar: the sign-in heading, Home's heading).
// On a signed-out start a third: when the app has taken the page over, so that typing reaches
// its state (the sign-in's field is live): "@" is typed into the focused email field until
// the button below it, which the app enables once the address holds an "@", changes. The
// bare page has no program behind it, so only its frame is timed. Run under a bare X
// server (no window manager), where the window opens at the screen's top-left corner.
//
// These starts see no session bus, so no keyring: the program starts signed out. With
// --signed-in, the program also starts in HOME (made ready by the caller: signed in through
// the session bus's keyring, with a course, and started once so that it was signed in last
// time), where its screen's text is Home's; it is timed beside the static heading, both on
// the session bus, as the bus's services take their own time at start.
//
//   startup_paint RUNS WIDTH HEIGHT PROGRAM [--signed-in HOME] -- BARE_COMMAND... -- HEADING_COMMAND...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kGiveUp = std::chrono::seconds(20);
// What tells chalk (text) from the board-green background.
constexpr int kChalkAbove = 0x80;

// Below the window's title bar (34 px high): where a screen's own text starts.
constexpr int kScreenTop = 48;

int window_width = 1280, window_height = 800;

// Whether text (light pixels) shows from row `top` down.
bool text_painted(int top = 0) {
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, top, window_width, window_height - top);
  if (shot == nullptr) return false;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  bool found = false;
  for (int y = 0; y < window_height - top && !found; ++y)
    for (int x = 0; x < window_width && !found; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      found = p[0] > kChalkAbove && p[1] > kChalkAbove && p[2] > kChalkAbove;
    }
  g_object_unref(shot);
  return found;
}

// The rows below the title bar as they stand, one hash a row.
std::vector<std::size_t> screen_rows() {
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, kScreenTop, window_width, window_height - kScreenTop);
  if (shot == nullptr) return {};
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int row_bytes = window_width * gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  std::vector<std::size_t> rows;
  rows.reserve(static_cast<std::size_t>(window_height - kScreenTop));
  for (int y = 0; y < window_height - kScreenTop; ++y)
    rows.push_back(std::hash<std::string_view>{}(std::string_view(
        reinterpret_cast<const char*>(pixels + y * stride), static_cast<std::size_t>(row_bytes))));
  g_object_unref(shot);
  return rows;
}

// How many runs of changed rows there are between two looks (runs closer than a text line
// count as one).
int changed_bands(const std::vector<std::size_t>& before, const std::vector<std::size_t>& now) {
  constexpr int kJoined = 12;
  int bands = 0;
  int last = -kJoined - 1;
  for (int y = 0; y < static_cast<int>(std::min(before.size(), now.size())); ++y) {
    if (before[y] == now[y]) continue;
    if (y - last > kJoined) ++bands;
    last = y;
  }
  return bands;
}

// Types one character into the window with the keyboard focus, by the X test extension.
class Typist {
 public:
  Typist() : display_(gdk_x11_display_get_xdisplay(gdk_display_get_default())) {
    key_ = XKeysymToKeycode(display_, XK_at);
    shifted_ = XkbKeycodeToKeysym(display_, key_, 0, 0) != XK_at;
    shift_ = XKeysymToKeycode(display_, XK_Shift_L);
  }
  // Without a window manager the keyboard follows the pointer: it goes to the window's middle.
  void point_into_window() {
    XTestFakeMotionEvent(display_, -1, window_width / 2, window_height / 2, 0);
    XFlush(display_);
  }
  void type_at_sign() {
    if (shifted_) XTestFakeKeyEvent(display_, shift_, True, 0);
    XTestFakeKeyEvent(display_, key_, True, 0);
    XTestFakeKeyEvent(display_, key_, False, 0);
    if (shifted_) XTestFakeKeyEvent(display_, shift_, False, 0);
    XFlush(display_);
  }

 private:
  Display* display_;
  KeyCode key_ = 0;
  KeyCode shift_ = 0;
  bool shifted_ = false;
};

std::filesystem::path make_home() {
  char pattern[] = "/tmp/ardel-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  return pattern;
}

struct Paint {
  double frame = -1;   // milliseconds to the first light pixels anywhere
  double screen = -1;  // milliseconds to the first light pixels below the title bar
  double live = -1;    // milliseconds to typing that reaches the app's state, when asked for
};

enum class Look { Frame, Screen, Live };

// Where a start finds no session bus.
constexpr const char* kNoBus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus";

enum class Bus { Alone, Session };

// One start of `command` with `home` as its home folder: milliseconds to the frame and, as
// far as `look` asks, to the screen's own text and to its live field; negative numbers for
// what never came.
Paint measure_once(const std::vector<std::string>& command, const std::filesystem::path& home, Look look,
                   Bus bus = Bus::Alone) {
  const bool screen = look != Look::Frame;
  const bool live = look == Look::Live;
  std::optional<Typist> typist;
  if (live) typist.emplace();
  std::vector<std::size_t> before_typing;
  if (home.empty()) return {};
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("HOME=") || entry.starts_with("XDG_")) continue;
    if (bus == Bus::Alone && entry.starts_with("DBUS_SESSION_BUS_ADDRESS=")) continue;
    env_text.push_back(entry);
  }
  if (bus == Bus::Alone) env_text.emplace_back(kNoBus);
  env_text.push_back("HOME=" + home.string());
  env_text.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env_text.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
  env_text.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  std::vector<char*> envp;
  envp.reserve(env_text.size());
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  argv.reserve(words.size());
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // In a process group of its own, so that the engine's helper processes can be waited for.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, words[0].c_str(), nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return {};
  const pid_t group = pid;
  Paint paint;
  while (Clock::now() - start < kGiveUp) {
    const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (paint.frame < 0 && text_painted()) paint.frame = now;
    if (screen && paint.frame >= 0 && paint.screen < 0 && text_painted(kScreenTop)) {
      paint.screen = now;
      if (live) {
        typist->point_into_window();
        before_typing = screen_rows();
      }
    }
    if (live && paint.screen >= 0) {
      // The field's own row of typed text is one band of change; the button below it another.
      if (changed_bands(before_typing, screen_rows()) >= 2)
        paint.live = now;
      else
        typist->type_at_sign();
    }
    if (paint.frame >= 0 && (!screen || paint.screen >= 0) && (!live || paint.live >= 0)) break;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = 0;
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (pid != 0) {
    kill(-group, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  // The next run starts once every process of this one has ended and the window is gone
  // from the screen, so that none of them still takes the processor.
  for (const auto stop = Clock::now(); kill(-group, 0) == 0; std::this_thread::sleep_for(kPollInterval))
    if (Clock::now() - stop > kGiveUp) kill(-group, SIGKILL);
  for (const auto gone = Clock::now(); text_painted(); std::this_thread::sleep_for(kPollInterval))
    if (Clock::now() - gone > kGiveUp) {
      std::fprintf(stderr, "startup_paint: a window other than the one started stays on the screen\n");
      return {};
    }
  return paint;
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> separators;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--") separators.push_back(i);
  const bool with_signed_in = argc > 6 && std::string(argv[5]) == "--signed-in";
  if (argc < 9 || separators.size() != 2 || separators[0] != (with_signed_in ? 7 : 5) ||
      separators[1] <= separators[0] + 1 || separators[1] + 1 >= argc) {
    std::fprintf(stderr,
                 "usage: startup_paint RUNS WIDTH HEIGHT PROGRAM [--signed-in HOME] -- BARE_COMMAND... -- "
                 "HEADING_COMMAND...\n");
    return 2;
  }
  const std::filesystem::path signed_in_home = with_signed_in ? argv[6] : "";
  // Read before GDK sees the arguments: it takes "--" out.
  const int runs = std::max(1, std::atoi(argv[1]));
  window_width = std::atoi(argv[2]);
  window_height = std::atoi(argv[3]);
  const std::vector<std::string> program{argv[4]};
  const std::vector<std::string> bare(argv + separators[0] + 1, argv + separators[1]);
  const std::vector<std::string> heading(argv + separators[1] + 1, argv + argc);
  if (!gdk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "startup_paint: no display\n");
    return 1;
  }

  // Interleaved, so that all see the same load on the machine.
  std::vector<double> first_frame, first_screen, first_live, warm_frame, warm_screen, warm_live, engine, still;
  std::vector<double> home_frame, home_screen, still_on_bus;
  for (int i = 0; i < runs; ++i) {
    const std::filesystem::path home = make_home(), bare_home = make_home(), heading_home = make_home();
    const Paint first = measure_once(program, home, Look::Live), warm = measure_once(program, home, Look::Live),
                page = measure_once(bare, bare_home, Look::Frame),
                quiet = measure_once(heading, heading_home, Look::Screen);
    Paint signed_in{0, 0}, quiet_on_bus{0, 0};
    if (with_signed_in) {
      signed_in = measure_once(program, signed_in_home, Look::Screen, Bus::Session);
      quiet_on_bus = measure_once(heading, heading_home, Look::Screen, Bus::Session);
      home_frame.push_back(signed_in.frame);
      home_screen.push_back(signed_in.screen);
      still_on_bus.push_back(quiet_on_bus.screen);
    }
    for (const auto& folder : {home, bare_home, heading_home}) std::filesystem::remove_all(folder);
    for (const double ms : {first.frame, first.screen, first.live, warm.frame, warm.screen, warm.live, page.frame,
                            quiet.screen, signed_in.frame, signed_in.screen, quiet_on_bus.screen})
      if (ms < 0) {
        std::fprintf(stderr, "startup_paint: run %d: a page never painted\n", i + 1);
        return 1;
      }
    first_frame.push_back(first.frame);
    first_screen.push_back(first.screen);
    first_live.push_back(first.live);
    warm_frame.push_back(warm.frame);
    warm_screen.push_back(warm.screen);
    warm_live.push_back(warm.live);
    engine.push_back(page.frame);
    still.push_back(quiet.screen);
  }
  const double bare_ms = median(engine), heading_ms = median(still);
  std::printf(
      "exec to first light text, median of %d runs (ratios against the static heading, then the built page):\n",
      runs);
  std::printf("  static heading                    %7.1f ms\n", heading_ms);
  std::printf("  bare engine, page's frame         %7.1f ms  %.2fx\n", bare_ms, bare_ms / heading_ms);
  const auto line = [&](const char* what, const std::vector<double>& times) {
    const double ms = median(times);
    std::printf("  %-33s %7.1f ms  %.2fx  %.2fx\n", what, ms, ms / heading_ms, ms / bare_ms);
  };
  line("program, warm start, frame", warm_frame);
  line("program, warm start, screen text", warm_screen);
  line("program, warm start, field live", warm_live);
  line("program, first start, frame", first_frame);
  line("program, first start, screen text", first_screen);
  line("program, first start, field live", first_live);
  if (with_signed_in) {
    const double bus_heading_ms = median(still_on_bus);
    std::printf("on the session bus, with a keyring (ratio against the static heading there):\n");
    std::printf("  static heading                    %7.1f ms\n", bus_heading_ms);
    const auto on_bus = [&](const char* what, const std::vector<double>& times) {
      const double ms = median(times);
      std::printf("  %-33s %7.1f ms  %.2fx\n", what, ms, ms / bus_heading_ms);
    };
    on_bus("program, signed in, frame", home_frame);
    on_bus("program, signed in, Home's text", home_screen);
  }
  return 0;
}
