#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "update/update.hpp"

namespace ardel::update {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct Transfer {
  std::string body;
  std::size_t max_bytes = 0;
  bool too_large = false;
  const std::atomic<bool>* cancel = nullptr;
};

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  if (transfer.body.size() + length > transfer.max_bytes) {
    transfer.too_large = true;
    return 0;  // ends the transfer with a write error
  }
  transfer.body.append(data, length);
  return length;
}

int watch_cancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  return transfer.cancel && transfer.cancel->load() ? 1 : 0;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Expected<HttpReply, std::string> https_get(std::string_view url, const HttpOptions& options) {
  if (!url.starts_with("https://")) return unexpected(std::string("Updates are only fetched over https."));
  init_curl_once();
  CurlHandle curl(curl_easy_init());
  if (!curl) return unexpected(std::string("Couldn't start a download."));

  Transfer transfer;
  transfer.max_bytes = options.max_bytes;
  transfer.cancel = options.cancel;
  std::string address(url);
  char error[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  bool set = curl_easy_setopt(h, CURLOPT_URL, address.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_TIMEOUT, options.timeout_seconds) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_USERAGENT, "Ardel updater") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_body) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watch_cancel) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error) == CURLE_OK;
  if (set && options.ca_file) set = curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str()) == CURLE_OK;
  if (!set) return unexpected(std::string("Couldn't start a download."));

  CURLcode code = curl_easy_perform(h);
  if (transfer.too_large) return unexpected(std::string("The download is larger than an update can be."));
  if (code == CURLE_ABORTED_BY_CALLBACK) return unexpected(std::string("The download was stopped."));
  if (code != CURLE_OK) {
    std::string reason = error[0] ? error : curl_easy_strerror(code);
    return unexpected("Couldn't reach the update service: " + reason);
  }
  HttpReply reply;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.body = std::move(transfer.body);
  return reply;
}

}  // namespace ardel::update
