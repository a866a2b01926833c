/*
 * Fetches over https with libcurl, either into memory (https_get) or into a new file
 * (https_download, whose size cap download_release can lower). Both put a sink into a Transfer and
 * hand it to perform, which runs the request to its end on the calling thread. Meanwhile libcurl
 * calls take_body, take_header and watch_transfer, which share that Transfer to count bytes, note
 * signs of life and record why they stopped. perform then turns the outcome into the HTTP status
 * or a sentence of explanation.
 */
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>

#include "update/update.hpp"

namespace ardel::update {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

constexpr std::string_view kTooLarge = "The download is larger than an update can be.";
constexpr std::string_view kNotReached = "Couldn't reach the update service. Check your connection and try again.";
constexpr std::string_view kSilent = "Couldn't reach the update service: it stopped answering.";
constexpr std::string_view kCutShort = "The download was cut off before it was complete. Try again later.";
constexpr std::string_view kUnsafeAddress =
    "The update service sent Ardel to an address that isn't safe, so Ardel didn't follow it. Try again later.";

// Where the body goes: false stops the transfer with `failure` as its reason.
struct Transfer {
  std::function<bool(std::string_view)> sink;
  std::uint64_t received = 0;
  bool answered = false;  // a header line came: the service was reached
  std::uint64_t max_bytes = 0;
  std::optional<std::string> failure;
  // Read during the transfer, so it must live until perform returns; null means no cancelling.
  const std::atomic<bool>* cancel = nullptr;
  std::chrono::seconds silence{60};
  std::chrono::steady_clock::time_point last_heard = std::chrono::steady_clock::now();
};

constexpr std::string_view kStalled = "The download stalled before it was complete. Try again later.";

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  // A chunk that would pass the cap is refused whole: with a cap of 100 and 90 received, 16 more
  // bytes make 106 and none of them reach the sink. Exactly 100 is allowed.
  if (transfer.received + length > transfer.max_bytes) {
    transfer.failure = std::string(kTooLarge);
    return 0;  // ends the transfer with a write error
  }
  transfer.received += length;
  transfer.last_heard = std::chrono::steady_clock::now();
  // A count other than length makes libcurl end with a write error.
  if (!transfer.sink({data, length})) return 0;
  return length;
}

// Header lines count as signs of life too.
std::size_t take_header(char*, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  transfer.answered = true;
  transfer.last_heard = std::chrono::steady_clock::now();
  return size * count;
}

// Called about once a second, also while nothing arrives.
int watch_transfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Leaves failure empty, so perform sees CURLE_ABORTED_BY_CALLBACK and answers that the download
  // was stopped.
  if (transfer.cancel && transfer.cancel->load()) return 1;
  if (std::chrono::steady_clock::now() - transfer.last_heard > transfer.silence) {
    // Only body bytes count as received, so a server that sent headers and then nothing is
    // reported as silent.
    transfer.failure = std::string(transfer.received > 0 ? kStalled : kSilent);
    return 1;
  }
  return 0;
}

// The student's sentence for a transfer libcurl gave up on; libcurl's own text goes to the log.
std::string_view failure_text(CURLcode code, const Transfer& transfer) {
  // Redirects are followed on https alone: any other scheme is refused unfollowed.
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return kUnsafeAddress;
  // Ordered from the most progress to the least: body bytes, headers alone, nothing.
  if (transfer.received > 0) return kCutShort;
  if (transfer.answered) return kUnreadableAnswer;
  return kNotReached;
}

// curl_global_init has to finish before handles are used; call_once makes other threads wait for
// the first caller.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Runs one GET into `transfer`; answers the status.
Expected<long, std::string> perform(std::string_view url, const HttpOptions& options, Transfer& transfer) {
  if (!url.starts_with("https://")) return unexpected(std::string("Updates are only fetched over https."));
  init_curl_once();
  CurlHandle curl(curl_easy_init());
  if (!curl) return unexpected(std::string("Couldn't start a download."));

  transfer.max_bytes = options.max_bytes;
  transfer.cancel = options.cancel;
  transfer.silence = std::chrono::seconds(options.silence_seconds);
  transfer.last_heard = std::chrono::steady_clock::now();
  std::string address(url);
  char error[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  // A body announced larger than the cap is refused before it starts; one that only grows
  // past it is cut by take_body.
  auto announced_cap =
      static_cast<curl_off_t>(std::min<std::uint64_t>(options.max_bytes, std::numeric_limits<curl_off_t>::max()));
  // One refused option ends the chain and the request is never sent, so it can't run without the
  // https-only limits. NOSIGNAL keeps libcurl's timeouts from using signals, which don't mix with
  // threads, and NOPROGRESS at 0 is what makes it call watch_transfer. The connect timeout is the
  // smaller of 20 seconds and the silence limit: 60 gives 20, 5 gives 5.
  bool set = curl_easy_setopt(h, CURLOPT_URL, address.c_str()) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_TIMEOUT, options.deadline_seconds) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, std::min(20L, options.silence_seconds)) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, announced_cap) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_USERAGENT, "Ardel updater") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, take_body) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, take_header) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watch_transfer) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error) == CURLE_OK;
  if (set && options.ca_file) set = curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str()) == CURLE_OK;
  if (!set) return unexpected(std::string("Couldn't start a download."));

  CURLcode code = curl_easy_perform(h);
  // The callbacks' own reason comes first: libcurl's code would only say that a write failed or a
  // callback stopped it.
  if (transfer.failure) return unexpected(*transfer.failure);
  if (code == CURLE_FILESIZE_EXCEEDED) return unexpected(std::string(kTooLarge));
  if (code == CURLE_ABORTED_BY_CALLBACK) return unexpected(std::string("The download was stopped."));
  // The overall deadline ran out midway; with no body yet, failure_text picks the sentence.
  if (code == CURLE_OPERATION_TIMEDOUT && transfer.received > 0) return unexpected(std::string(kStalled));
  if (code != CURLE_OK) {
    std::cerr << "Ardel updater: " << (error[0] ? error : curl_easy_strerror(code)) << '\n';
    return unexpected(std::string(failure_text(code, transfer)));
  }
  long status = 0;
  // Any status counts as success here, 404 included; callers must look at it.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return descriptor_; }
  void close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // Forgets the number, so that the destructor can't close a descriptor that has since been
    // given to another file.
    descriptor_ = -1;
  }

 private:
  int descriptor_;
};

}  // namespace

// Collects the whole body in memory, up to max_bytes; a transfer that fails midway hands back none
// of it.
Expected<HttpReply, std::string> https_get(std::string_view url, const HttpOptions& options) {
  HttpReply reply;
  Transfer transfer;
  transfer.sink = [&](std::string_view bytes) {
    reply.body.append(bytes);
    return true;
  };
  auto status = perform(url, options, transfer);
  if (!status) return unexpected(status.error());
  reply.status = *status;
  return reply;
}

Expected<long, std::string> https_download(std::string_view url, const HttpOptions& options,
                                           const std::filesystem::path& file) {
  // O_EXCL refuses a path that already exists, a link included. That return comes before the
  // clean-up below, so the existing file is left alone.
  OpenFile out(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return unexpected("Couldn't save the download: " + std::system_category().message(errno));
  Transfer transfer;
  transfer.sink = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t written = ::write(out.get(), bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        transfer.failure = "Couldn't save the download: " + std::system_category().message(errno);
        return false;
      }
      // write may take only part: if it stores 10000 of 16384 bytes, the loop goes on with the
      // other 6384.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  };
  auto status = perform(url, options, transfer);
  // Flushed only after a complete transfer, and closed before the removal or the return.
  bool flushed = status && ::fsync(out.get()) == 0;
  out.close();
  // A failed download leaves no partial file behind; the transfer's reason goes before the
  // flush's.
  if (!status || !flushed) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!status) return unexpected(status.error());
    return unexpected(std::string("Couldn't save the download."));
  }
  return *status;
}

Expected<long, std::string> download_release(const Release& release, HttpOptions options,
                                             const std::filesystem::path& file) {
  // A stated size can only lower the cap, and only in this call's copy of the options: 5,000,000
  // against a limit of 20,000,000 makes byte 5,000,001 fail as too large.
  if (release.size) options.max_bytes = std::min(options.max_bytes, *release.size);
  return https_download(release.url, options, file);
}

}  // namespace ardel::update
