/*
 * Decides whether an address may receive the user's sign-in: https to a host, or plain http to
 * this machine only. check_credential_url has libcurl parse the text, reads the parts through
 * url_part and gives the same refusal for each failure.
 */
#include <curl/curl.h>

#include <memory>

#include "core/core.hpp"
#include "records/ascii_case.hpp"

namespace ardel::core {
namespace {

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextCleanup {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, TextCleanup>;

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return std::nullopt;
  // libcurl allocated this text, so it is owned before the copy and freed even if copying throws.
  CurlText owned(raw);
  return std::string(owned.get());
}

bool is_loopback_host(std::string_view written) {
  const std::string host = records::ascii_lower(written);
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // 127.0.0.0/8 written as four decimal parts
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 1;
  for (char c : host) {
    if (c == '.')
      ++parts;
    else if (c < '0' || c > '9')
      return false;
  }
  return parts == 4;
}

std::string refusal(std::string_view url) {
  return "Ardel sends your sign-in only over a secure (https) connection, and \"" + std::string(url) +
         "\" is not one. Check the service address (ARDEL_API_URL).";
}

}  // namespace

Expected<Unit, std::string> check_credential_url(std::string_view text) {
  std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
    return unexpected(refusal(text));
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return unexpected(refusal(text));
  // An address that carries a user name is refused, even over https.
  if (url_part(url.get(), CURLUPART_USER)) return unexpected(refusal(text));
  if (*scheme == "https") return Unit{};
  if (*scheme == "http" && is_loopback_host(*host)) return Unit{};
  return unexpected(refusal(text));
}

}  // namespace ardel::core
