/*
 * Stands in for a window by turning each host call into one line on Output, which does the locking
 * and flushing. Names and values pass through quoted, which escapes them as JSON strings.
 */
#include "invoke/printing_host.hpp"

#include "records/records.hpp"

namespace ardel::invoke {

namespace {

std::string quoted(std::string_view text) { return to_json_text(Json(std::string(text))); }

}  // namespace

// The payload is inserted unquoted, so it must already be JSON text, or the printed line would not
// parse.
void PrintingHost::emit(std::string_view event, std::string payload_json) {
  output_.line({"{\"event\":", quoted(event), ",\"payload\":", payload_json, "}"});
}

void PrintingHost::allow_asset_folder(const std::filesystem::path& folder) {
  effect("allow_asset_folder", "path", folder.native());
}

void PrintingHost::forbid_asset_folder(const std::filesystem::path& folder) {
  effect("forbid_asset_folder", "path", folder.native());
}

std::optional<std::string> PrintingHost::open_url(std::string_view url) {
  effect("open_url", "url", url);
  return std::nullopt;
}

std::optional<std::string> PrintingHost::open_path(const std::filesystem::path& path) {
  effect("open_path", "path", path.native());
  // An empty result means no error text, so the caller carries on as if the path had opened.
  return std::nullopt;
}

void PrintingHost::effect(std::string_view kind, std::string_view key, std::string_view value) {
  output_.line({"{\"shell\":", quoted(kind), ",", quoted(key), ":", quoted(value), "}"});
}

}  // namespace ardel::invoke
