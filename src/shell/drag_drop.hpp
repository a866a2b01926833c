#pragma once
// Files dragged onto the window reach the page as the shell's drag-and-drop events:
// "shell:drag-enter" {paths, position}, "shell:drag-over" {position}, "shell:drag-leave"
// null and "shell:drag-drop" {paths, position}; position {x, y} in the view's logical
// pixels. Drags that carry no files, and drags that start inside the page, stay the page's.

#include <string>
#include <string_view>
#include <vector>

namespace ardel::shell {

inline constexpr std::string_view kDragEnterEvent = "shell:drag-enter";
inline constexpr std::string_view kDragOverEvent = "shell:drag-over";
inline constexpr std::string_view kDragLeaveEvent = "shell:drag-leave";
inline constexpr std::string_view kDragDropEvent = "shell:drag-drop";

// The local paths among the URIs of a drop ("file:" URIs; others are skipped).
std::vector<std::string> dropped_paths(const std::vector<std::string>& uris);

// The payloads of the events, as JSON text with keys in ascending order.
std::string drag_payload(const std::vector<std::string>& paths, int x, int y);
std::string drag_position_payload(int x, int y);

}  // namespace ardel::shell
