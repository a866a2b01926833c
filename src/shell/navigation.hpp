#pragma once
// Where the web view may go: the main frame stays on the page's own origins, subframes
// show only files of the asset protocol (a PDF in WebKit's own viewer), and no new window
// opens. The rules need no GTK;
// attach_navigation_policy applies them to a view.

#include <span>
#include <string>
#include <string_view>
#include <vector>

using WebKitWebView = struct _WebKitWebView;

namespace ardel::shell {

enum class FrameKind { Main, Sub };

// Before a request leaves: the frame is not yet known, so only addresses some frame may
// show pass (a page origin, the asset protocol, WebKit's PDF viewer). A frame's first empty
// document needs no navigation; "about:blank" asked for later would take the main frame
// off the page, so it is refused like any other address.
bool navigation_allowed(std::string_view uri, std::span<const std::string> page_origins);
// When the answer arrives, by the frame it is for.
bool frame_may_show(std::string_view uri, FrameKind frame, std::span<const std::string> page_origins);

// Connects the view's decide-policy and create signals. `page_origins` outlives the view.
void attach_navigation_policy(WebKitWebView* view, const std::vector<std::string>& page_origins);

}  // namespace ardel::shell
