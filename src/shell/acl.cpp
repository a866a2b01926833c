/*
 * Turns a capability's JSON into an access list, then answers from that list whether a window may
 * run an operation and whether a URL may be opened. Each permission is expanded through the
 * catalogue into full operation names, and one unknown or malformed permission refuses the whole
 * capability. The helpers report such input by throwing CapabilityError, which resolve_capability
 * turns into an error value. Lookups are by binary search and so rely on the order the AccessList
 * constructor sets up; an operation without an entry is refused.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/acl_catalogue.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kDefaultSuffix = ":default";
constexpr std::string_view kAllowInfix = ":allow-";
constexpr std::string_view kCoreDefault = "core:default";
constexpr std::string_view kOpenUrlPermission = "opener:allow-open-url";

// '*' matches any run of characters, everything else itself.
bool glob_matches(std::string_view pattern, std::string_view text) {
  // `star` is the place of the last '*' seen and `resume` the text position where its run ends for
  // now. On a mismatch that run grows by one character and matching restarts behind the star. With
  // "a*c" and "abcc", the star first takes "b", then "bc" because text is left over, and the last
  // "c" completes the match.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // Tested before the plain comparison, so that a '*' in the text cannot use up the pattern's
    // '*' as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Leftover pattern means no match. An empty pattern therefore matches only an empty text, while
  // "*" matches that too.
  return p == pattern.size();
}

std::string hyphenated(std::string_view operation) {
  std::string text(operation);
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

void add_set(std::vector<std::string>& granted, const acl::Area& area, std::span<const std::string_view> names) {
  for (const auto name : names) granted.push_back(std::string(area.operation_prefix) + std::string(name));
}

// The operations one permission grants, or none when the catalogue has no such permission.
std::optional<std::vector<std::string>> operations_of(std::string_view permission) {
  std::vector<std::string> granted;
  // Handled apart from the loop below, because this name spans several areas and belongs to no
  // single area's prefix.
  if (permission == kCoreDefault) {
    for (const auto& area : acl::catalogue())
      if (area.in_core_default) add_set(granted, area, area.default_set);
    return granted;
  }
  for (const auto& area : acl::catalogue()) {
    // A shared beginning is not yet a match: for "core:windows:default" the prefix "core:window"
    // leaves "s:default", which fails both tests below, and the search goes on.
    if (!permission.starts_with(area.permission_prefix)) continue;
    const auto rest = permission.substr(area.permission_prefix.size());
    // An area with an empty default set has no default permission, so "dialog:default" ends as
    // unknown instead of granting nothing.
    if (rest == kDefaultSuffix && !area.default_set.empty()) {
      add_set(granted, area, area.default_set);
      return granted;
    }
    if (!rest.starts_with(kAllowInfix)) continue;
    // For "core:window:allow-start-dragging" this is "start-dragging", which equals the hyphenated
    // "start_dragging" and grants "shell.window.start_dragging". A name spelled with underscores
    // in the permission does not match.
    const auto wanted = rest.substr(kAllowInfix.size());
    for (const auto set : {area.default_set, area.granted_alone})
      for (const auto name : set)
        if (hyphenated(name) == wanted)
          return std::vector<std::string>{std::string(area.operation_prefix) + std::string(name)};
  }
  return std::nullopt;
}

struct CapabilityError {
  std::string text;
};

// An empty list is accepted. For "windows" it leads to entries that admit no window at all.
std::vector<std::string> read_texts(const Json& value, std::string_view field) {
  if (!value.is_array()) throw CapabilityError{"capability field " + std::string(field) + " is not a list"};
  std::vector<std::string> texts;
  for (const auto& item : value) {
    if (!item.is_string()) throw CapabilityError{"capability field " + std::string(field) + " holds a non-text"};
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// Expects an object. Without an "allow" member the result is empty: the operation is still
// granted, but this permission adds no URL pattern.
std::vector<std::string> read_url_scope(const Json& permission) {
  std::vector<std::string> urls;
  const auto allow = permission.find("allow");
  if (allow == permission.end()) return urls;
  if (!allow->is_array()) throw CapabilityError{"the scope of opener:allow-open-url is not a list"};
  for (const auto& entry : *allow) {
    // A non-object entry gets its own end(), so the test below refuses it together with an object
    // that lacks "url".
    const auto url = entry.is_object() ? entry.find("url") : entry.end();
    if (url == entry.end() || !url->is_string())
      throw CapabilityError{"a scope entry of opener:allow-open-url has no url"};
    urls.push_back(url->get<std::string>());
  }
  return urls;
}

AccessList resolve(const Json& capability) {
  if (!capability.is_object()) throw CapabilityError{"the capability is not an object"};
  const auto windows = capability.find("windows");
  if (windows == capability.end()) throw CapabilityError{"the capability names no windows"};
  const std::vector<std::string> window_patterns = read_texts(*windows, "windows");
  const auto local = capability.find("local");
  if (local != capability.end() && !local->is_boolean())
    throw CapabilityError{"capability field local is not true or false"};
  // A missing "local" counts as true. False is refused because every entry built below is for
  // CallContext::Local.
  if (local != capability.end() && !local->get<bool>())
    throw CapabilityError{"the capability grants nothing to the local page"};
  const auto permissions = capability.find("permissions");
  if (permissions == capability.end() || !permissions->is_array())
    throw CapabilityError{"the capability has no list of permissions"};

  std::vector<std::string> granted;
  std::vector<std::string> opener_urls;
  for (const auto& permission : *permissions) {
    // A permission is either a plain text or an object with an "identifier"; `name` points at
    // whichever holds the text.
    const Json* name = &permission;
    if (permission.is_object()) {
      const auto identifier = permission.find("identifier");
      if (identifier == permission.end()) throw CapabilityError{"a permission has no identifier"};
      name = &*identifier;
    }
    if (!name->is_string()) throw CapabilityError{"a permission's name is not a text"};
    const auto text = name->get<std::string>();
    auto operations = operations_of(text);
    if (!operations) throw CapabilityError{"unknown permission " + text};
    if (permission.is_object()) {
      // The object form is refused for other permissions even when it carries no scope, so a scope
      // is never silently dropped.
      if (text != kOpenUrlPermission) throw CapabilityError{"permission " + text + " takes no scope"};
      const auto urls = read_url_scope(permission);
      opener_urls.insert(opener_urls.end(), urls.begin(), urls.end());
    }
    granted.insert(granted.end(), operations->begin(), operations->end());
  }
  // Permissions may overlap, as "core:default" and "core:app:default" do. Sorting brings equal
  // names together, which std::unique needs to leave one entry for each operation.
  std::sort(granted.begin(), granted.end());
  granted.erase(std::unique(granted.begin(), granted.end()), granted.end());
  std::vector<AccessEntry> entries;
  entries.reserve(granted.size());
  for (auto& operation : granted) entries.push_back({std::move(operation), window_patterns, CallContext::Local});
  return AccessList(std::move(entries), std::move(opener_urls));
}

}  // namespace

AccessList::AccessList(std::vector<AccessEntry> entries, std::vector<std::string> opener_urls)
    : entries_(std::move(entries)), opener_urls_(std::move(opener_urls)) {
  // `admits` searches with std::lower_bound, which is only valid on entries sorted by operation.
  std::sort(entries_.begin(), entries_.end(),
            [](const AccessEntry& a, const AccessEntry& b) { return a.operation < b.operation; });
}

bool AccessList::admits(std::string_view operation, const Caller& caller) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), operation,
                                   [](const AccessEntry& e, std::string_view name) { return e.operation < name; });
  // The search gives the first entry not below the name, which may be a different operation, so
  // equality is checked as well. Only this one entry is examined, never a later one of the same
  // name.
  if (it == entries_.end() || it->operation != operation || it->context != caller.context) return false;
  return std::any_of(it->windows.begin(), it->windows.end(),
                     [&](const std::string& pattern) { return glob_matches(pattern, caller.window_label); });
}

// Looks at the URL alone, not at whether the caller may run the opener's operation. With no
// patterns every URL is refused.
bool AccessList::opener_allows(std::string_view url) const {
  return std::any_of(opener_urls_.begin(), opener_urls_.end(),
                     [&](const std::string& pattern) { return glob_matches(pattern, url); });
}

Expected<AccessList, std::string> resolve_capability(std::string_view capability_json) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
  // before any use.
  const Json capability = Json::parse(capability_json, nullptr, false);
  if (capability.is_discarded()) return unexpected(std::string("the capability is not valid JSON"));
  try {
    return resolve(capability);
  } catch (const CapabilityError& error) {
    return unexpected(error.text);
  }
}

}  // namespace ardel::shell
