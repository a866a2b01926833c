#pragma once
// The window side of the shell's own operations: what the window controls, the open
// dialog and the event subscriptions act on. Free of GTK types; the GTK window implements
// it (window_controls_gtk.cpp) and tests give their own.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/event_hub.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {

// One filter of the open dialog: its name and the extensions it shows (without dots).
struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;
  friend bool operator==(const DialogFilter&, const DialogFilter&) = default;
};

struct OpenDialogOptions {
  std::optional<std::string> title;
  bool directory = false;  // pick folders instead of files
  bool multiple = false;
  std::vector<DialogFilter> filters;
  std::optional<std::string> default_path;  // a folder to start in, or a file to preselect
  friend bool operator==(const OpenDialogOptions&, const OpenDialogOptions&) = default;
};

// The chosen paths, or none when the dialog was cancelled.
using DialogDone = std::function<void(std::optional<std::vector<std::string>> chosen)>;

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  // The title bar's double click: toggles only when the window is resizable.
  virtual void internal_toggle_maximize() = 0;
  virtual void close() = 0;
  // Moves the window with the mouse from the last button press; an error text when no
  // button is held.
  virtual std::optional<std::string> start_dragging() = 0;
  // Shows the native open dialog; `done` runs once on the main thread.
  virtual void open_dialog(const OpenDialogOptions& options, DialogDone done) = 0;
  virtual EventSubscriptions& events() = 0;
};

// The window a call acts on; none (after answering the call with an error) where the shell
// has no window.
WindowPort* window_of(OperationContext& context, Invocation& call);

// The shell's core rows beside the application version.
std::span<const Operation> window_operations();
std::span<const Operation> event_operations();

// Where a press at (x, y) in a window of width x height starts a resize: within `border`
// pixels of an edge, corners first. None inside.
enum class WindowEdge { NorthWest, North, NorthEast, West, East, SouthWest, South, SouthEast };
std::optional<WindowEdge> resize_edge(double x, double y, int width, int height, int border);

}  // namespace ardel::shell
