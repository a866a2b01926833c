#include "shell/opener_url.hpp"

#include <algorithm>
#include <array>

#include "records/ascii_case.hpp"

namespace ardel::shell {
namespace {

constexpr std::array<std::string_view, 4> kMailFields = {"to", "cc", "subject", "body"};

bool has_scheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         records::ascii_lower(url.substr(0, scheme.size())) == scheme;
}

// "mailto:" and the address, then only the fields kept, in their order; a fragment goes.
std::string kept_mail_fields(std::string_view url) {
  url = url.substr(0, url.find('#'));
  const auto question = url.find('?');
  std::string out(url.substr(0, question));
  if (question == std::string_view::npos) return out;
  std::string_view query = url.substr(question + 1);
  char separator = '?';
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::string name = records::ascii_lower(field.substr(0, field.find('=')));
    if (std::find(kMailFields.begin(), kMailFields.end(), name) == kMailFields.end()) continue;
    out.push_back(separator);
    out.append(field);
    separator = '&';
  }
  return out;
}

// Whether the authority of a web address holds a user part. Slashes and backslashes after the
// scheme are skipped and a backslash ends the host, as browsers read these addresses.
bool names_a_user(std::string_view url) {
  std::string_view rest = url.substr(url.find(':') + 1);
  rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
  return rest.substr(0, rest.find_first_of("/\\?#")).find('@') != std::string_view::npos;
}

}  // namespace

Expected<std::string, std::string> url_to_open(std::string_view url) {
  if (has_scheme(url, "mailto")) return kept_mail_fields(url);
  if ((has_scheme(url, "http") || has_scheme(url, "https")) && names_a_user(url))
    return unexpected("Not allowed to open url " + std::string(url) + ": it names a user before the host");
  return std::string(url);
}

}  // namespace ardel::shell
