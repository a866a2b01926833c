/*
 * Decides by origin alone which addresses may load, comparing them with the page's origins, the
 * asset protocol and WebKit's PDF viewer.
 */
#include <algorithm>

#include "shell/asset_protocol.hpp"
#include "shell/navigation.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

bool on_page_origin(std::string_view uri, std::span<const std::string> page_origins) {
  const std::string origin = origin_of(uri);
  // An empty origin is refused outright, so an empty entry in the list could not let it through.
  return !origin.empty() && std::find(page_origins.begin(), page_origins.end(), origin) != page_origins.end();
}

bool is_asset(std::string_view uri) { return origin_of(uri) == kAssetOrigin; }

// WebKit shows a PDF of a frame in its own built-in viewer, a document of this origin.
constexpr std::string_view kPdfViewerOrigin = "webkit-pdfjs-viewer://pdfjs";

bool is_pdf_viewer(std::string_view uri) { return origin_of(uri) == kPdfViewerOrigin; }

}  // namespace

bool navigation_allowed(std::string_view uri, std::span<const std::string> page_origins) {
  return on_page_origin(uri, page_origins) || is_asset(uri) || is_pdf_viewer(uri);
}

bool frame_may_show(std::string_view uri, FrameKind frame, std::span<const std::string> page_origins) {
  // Neither frame kind falls back on the other's set: an asset address in the main frame fails
  // here although navigation_allowed passed it.
  if (frame == FrameKind::Main) return on_page_origin(uri, page_origins);
  return is_asset(uri) || is_pdf_viewer(uri);
}

}  // namespace ardel::shell
