/*
 * Builds the address of the update service and reads its answer. endpoint_url fills the
 * placeholders of a configured address; read_release parses the JSON, compares versions and, only
 * for a newer one, takes the entry for this platform. Its result has three forms: an error, an
 * empty optional when nothing newer is offered, or a full Release.
 */
#include <nlohmann/json.hpp>

#include "update/update.hpp"

namespace ardel::update {
namespace {

using Json = nlohmann::json;

constexpr int kMaxReleaseDepth = 32;

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Goes on after the inserted text, so a replacement that contains the placeholder isn't replaced
  // again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::optional<std::string> text_member(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The installer of this platform: at the top level, or under `platforms` by "linux-x86_64",
// optionally followed by "-<installer kind>".
const Json* platform_entry(const Json& record) {
  if (record.contains("url") && record.contains("signature")) return &record;
  auto platforms = record.find("platforms");
  if (platforms == record.end() || !platforms->is_object()) return nullptr;
  std::string name = std::string(kTarget) + "-" + std::string(kArch);
  if (auto exact = platforms->find(name); exact != platforms->end()) return &*exact;
  // Keys are sorted, so of linux-x86_64-appimage and linux-x86_64-deb the first is taken.
  for (auto it = platforms->begin(); it != platforms->end(); ++it)
    if (it.key().starts_with(name + "-")) return &*it;
  return nullptr;
}

}  // namespace

std::string endpoint_url(std::string_view endpoint, std::string_view current_version) {
  std::string url(endpoint);
  replace_all(url, "{{target}}", kTarget);
  replace_all(url, "{{arch}}", kArch);
  replace_all(url, "{{current_version}}", current_version);
  return url;
}

Expected<std::optional<Release>, std::string> read_release(std::string_view body,
                                                           std::string_view current_version) {
  const std::string unreadable(kUnreadableAnswer);
  int depth = 0;
  bool too_deep = false;
  auto limit = [&](int level, Json::parse_event_t event, Json&) {
    depth = level;
    // The outermost object is at depth 0, so 32 nested levels pass and a 33rd is refused.
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
      too_deep = too_deep || depth >= kMaxReleaseDepth;
    return !too_deep;
  };
  // The last argument turns off exceptions: bad JSON comes back as a discarded value.
  Json record = Json::parse(body, limit, false);
  if (too_deep || record.is_discarded() || !record.is_object()) return unexpected(unreadable);

  auto version_text = text_member(record, "version");
  if (!version_text) return unexpected(unreadable);
  auto offered = parse_version(*version_text);
  auto running = parse_version(current_version);
  if (!offered || !running) return unexpected(unreadable);
  // Decided before the platform is looked at, so a program that is up to date gets no error when
  // Linux has no entry.
  if (compare_versions(*offered, *running) <= 0) return std::optional<Release>{};

  const Json* entry = platform_entry(record);
  if (!entry || !entry->is_object()) return unexpected("This update has no download for Linux.");
  auto url = text_member(*entry, "url");
  auto signature = text_member(*entry, "signature");
  if (!url || !signature) return unexpected(unreadable);

  std::optional<std::uint64_t> size;
  // A missing size is fine; one that is null, 0, negative, a fraction or above the cap spoils the
  // whole answer.
  if (auto given = entry->find("size"); given != entry->end()) {
    if (!given->is_number_unsigned() || given->get<std::uint64_t>() == 0 ||
        given->get<std::uint64_t>() > kMaxDownloadBytes)
      return unexpected(unreadable);
    size = given->get<std::uint64_t>();
  }

  Release release;
  release.size = size;
  // "v1.5.0" becomes "1.5.0".
  release.version = version_text->starts_with('v') ? version_text->substr(1) : *version_text;
  release.current_version = std::string(current_version);
  release.date = text_member(record, "pub_date");
  release.notes = text_member(record, "notes");
  release.url = *url;
  release.signature = *signature;
  // Written anew from the parsed record, so spacing and key order can differ from the body.
  release.raw_json = record.dump();
  return std::optional<Release>(std::move(release));
}

}  // namespace ardel::update
