/*
 * Connects the page's window calls to a WindowPort and works out which edge a press falls on. Each
 * operation first gets its window from window_of, which has already answered the call when it
 * returns null, so the operation must then return without answering again.
 */
#include "shell/window_controls.hpp"

#include "shell/operation_args.hpp"

namespace ardel::shell {

WindowPort* window_of(OperationContext& context, Invocation& call) {
  if (context.window == nullptr) answer_error_text(call, "The window is not available.");
  return context.window;
}

namespace {

// The action is a template argument, so each one becomes a plain function the table below can
// point to.
template <void (WindowPort::*Action)()>
void window_action(OperationContext& context, Invocation& call) {
  auto* window = window_of(context, call);
  if (window == nullptr) return;
  // Answered first: closing ends the page that waits for the answer.
  answer_value(call, nullptr);
  (window->*Action)();
}

void start_dragging(OperationContext& context, Invocation& call) {
  auto* window = window_of(context, call);
  if (window == nullptr) return;
  // Unlike the actions above, a drag can be refused, so it is tried before the answer is chosen.
  if (auto error = window->start_dragging()) {
    answer_error_text(call, *error);
    return;
  }
  answer_value(call, nullptr);
}

constexpr Operation kWindowOperations[] = {
    {"shell.window.close", window_action<&WindowPort::close>},
    {"shell.window.internal_toggle_maximize", window_action<&WindowPort::internal_toggle_maximize>},
    {"shell.window.minimize", window_action<&WindowPort::minimize>},
    {"shell.window.start_dragging", start_dragging},
    {"shell.window.toggle_maximize", window_action<&WindowPort::toggle_maximize>},
};

}  // namespace

std::span<const Operation> window_operations() { return kWindowOperations; }

std::optional<WindowEdge> resize_edge(double x, double y, int width, int height, int border) {
  // With width 800 and border 5, x below 5 is west and x from 795 up is east.
  const bool west = x < border, east = x >= width - border;
  const bool north = y < border, south = y >= height - border;
  if (north && west) return WindowEdge::NorthWest;
  if (north && east) return WindowEdge::NorthEast;
  if (south && west) return WindowEdge::SouthWest;
  if (south && east) return WindowEdge::SouthEast;
  if (north) return WindowEdge::North;
  if (south) return WindowEdge::South;
  if (west) return WindowEdge::West;
  if (east) return WindowEdge::East;
  return std::nullopt;
}

}  // namespace ardel::shell
