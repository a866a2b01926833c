/*
 * Turns version text into a Version and orders two of them. Parsing is strict and answers nullopt
 * for malformed text, and the comparison leans on that: numeric pre-release identifiers stay as
 * text and compare correctly because parsing has refused leading zeros.
 */
#include <charconv>

#include "update/update.hpp"

namespace ardel::update {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Accepts "0" but not "01" or an empty part. A number too large for 64 bits makes from_chars
// report an error, so it is refused and does not wrap.
std::optional<std::uint64_t> numeric_part(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool valid_identifier(std::string_view id) {
  if (id.empty()) return false;
  if (id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") !=
      std::string_view::npos)
    return false;
  return !(all_digits(id) && id.size() > 1 && id.front() == '0');
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and empty text gives one empty part. The
// callers depend on this to refuse doubled or trailing dots.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

int compare_identifiers(std::string_view a, std::string_view b) {
  bool a_number = all_digits(a), b_number = all_digits(b);
  if (a_number && b_number) {
    // Without leading zeros the longer number is the larger, so "9" sorts before "10". Equal
    // lengths compare as text, and no number is too long to compare.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (a_number != b_number) return a_number ? -1 : 1;  // numbers sort before words
  int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // The "+" is cut before "-" is looked for, since build metadata may hold a hyphen: "1.2.3+a-b"
  // has no pre-release.
  text = text.substr(0, text.find('+'));  // build metadata takes no part in precedence
  std::string_view core = text.substr(0, text.find('-'));
  auto numbers = split(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  Version version;
  auto major = numeric_part(numbers[0]), minor = numeric_part(numbers[1]), patch = numeric_part(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  // A shorter core means a hyphen was found. "1.2.3-" then yields one empty identifier, which is
  // refused.
  if (core.size() < text.size()) {
    for (auto id : split(text.substr(core.size() + 1), '.')) {
      if (!valid_identifier(id)) return std::nullopt;
      version.prerelease.emplace_back(id);
    }
  }
  return version;
}

int compare_versions(const Version& a, const Version& b) {
  auto order = [](std::uint64_t x, std::uint64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = order(a.major, b.major)) return c;
  if (int c = order(a.minor, b.minor)) return c;
  if (int c = order(a.patch, b.patch)) return c;
  // A pre-release sorts before its release.
  if (a.prerelease.empty() != b.prerelease.empty()) return a.prerelease.empty() ? 1 : -1;
  // The first differing identifier decides. When one list is a prefix of the other, the longer
  // sorts later, so "alpha" comes before "alpha.1".
  for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i)
    if (int c = compare_identifiers(a.prerelease[i], b.prerelease[i])) return c;
  return order(a.prerelease.size(), b.prerelease.size());
}

}  // namespace ardel::update
