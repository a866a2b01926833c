/*
 * Runs a small TLS server on a port chosen by the kernel, so that a real client can meet good,
 * broken, slow and oversized answers. The constructor makes the key and certificate, writes the
 * certificate out, opens the listener and then starts the thread, which takes one connection at a
 * time. The test thread registers answers and reads request counts while the server runs, and a
 * mutex guards both maps. Each connection gets a single answer and is then closed. The destructor
 * stops and joins the thread before the listener goes away.
 */
#pragma once
// A loopback HTTPS server for updater tests: a throwaway self-signed certificate for
// 127.0.0.1 (written to a file the test trusts), canned answers by path, one thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace ardel::testing {

// An endless answer uses just the status and body; the pacing, redirect and filler fields apply to
// the other answers.
struct CannedAnswer {
  int status = 200;
  std::string body;
  bool truncated = false;  // announce the whole body, send half, then close
  bool endless = false;    // announce no length and repeat the body until the client hangs up
  // A slow link: the body in pieces of `piece_bytes`, `pause_ms` apart; after the first piece,
  // `stall_ms` of silence before the rest.
  std::size_t piece_bytes = 0;
  int pause_ms = 0;
  int stall_ms = 0;
  std::string location = {};     // a Location header (a redirect, with a 3xx status)
  // Rounded up to whole lines of just under 1,000 bytes: 312000 gives 312 lines, numbered 0 to
  // 311000.
  std::size_t header_bytes = 0;  // about this many bytes of filler header lines
};

// A loopback port that nothing listens on.
inline int closed_port() {
  int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is still zero, which asks the kernel for a free one; getsockname then
  // reads back which it chose.
  if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port");
  close(probe);
  return ntohs(address.sin_port);
}

class HttpsServer {
 public:
  explicit HttpsServer(const std::filesystem::path& folder) {
    // A client that hangs up mid-answer (a refused cap) ends a write with an error, not the test.
    if (::signal(SIGPIPE, SIG_IGN) == SIG_ERR) throw std::runtime_error("SIGPIPE stays fatal");
    key_.reset(EVP_EC_gen("P-256"));
    cert_.reset(X509_new());
    if (!key_ || !cert_) throw std::runtime_error("no test key");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(cert_.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_.get()), 1);
    // Valid from a minute ago, which tolerates a small clock difference, until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(cert_.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_.get()), 3600);
    X509_set_pubkey(cert_.get(), key_.get());
    X509_NAME* name = X509_get_subject_name(cert_.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(cert_.get(), name);
    // The client connects to an IP address, so the address has to be listed as an alternative
    // name. The certificate is also marked as an authority because it serves as its own trust
    // root.
    add_extension(NID_subject_alt_name, "IP:127.0.0.1");
    add_extension(NID_basic_constraints, "critical,CA:TRUE");
    // The signature covers the names, dates and extensions, so signing comes after all of them are
    // set.
    X509_sign(cert_.get(), key_.get(), EVP_sha256());

    ca_file_ = folder / "test-ca.pem";
    // The file is closed, and its buffered text written out, when the constructor ends. A test can
    // therefore use ca_file() as soon as the object exists.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(ca_file_.c_str(), "w"), std::fclose);
    if (!out || PEM_write_X509(out.get(), cert_.get()) != 1) throw std::runtime_error("no ca file");

    context_.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX_use_certificate(context_.get(), cert_.get());
    SSL_CTX_use_PrivateKey(context_.get(), key_.get());

    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no test listener");
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses the context and the listener at once.
    thread_ = std::thread([this] { serve(); });
  }

  // An idle thread notices the flag within about 50 ms, but a pause or stall in progress is slept
  // to its end first. The listener is closed after the join because the thread still polls it
  // until then.
  ~HttpsServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Replaces an earlier answer for the same path. A request already being served keeps the copy it
  // took.
  void answer(const std::string& path, CannedAnswer canned) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(canned);
  }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  const std::filesystem::path& ca_file() const { return ca_file_; }
  // Looking up a path that was not requested inserts a zero count, which is why this method is not
  // const.
  int requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return counts_[path];
  }

 private:
  void add_extension(int nid, const char* value) {
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    // The certificate is passed as both issuer and subject, since it signs itself.
    X509V3_set_ctx(&v3, cert_.get(), cert_.get(), nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_add_ext(cert_.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }

  void serve() {
    while (!stop_) {
      pollfd watch{listener_, POLLIN, 0};
      if (poll(&watch, 1, 50) <= 0) continue;  // wakes to see stop_
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      handle(client);
      close(client);
    }
  }

  // Serves one request and leaves closing the socket to serve(). The five-second receive limit
  // keeps a silent client from holding the only thread forever.
  void handle(int client) {
    timeval limit{5, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::unique_ptr<SSL, void (*)(SSL*)> ssl(SSL_new(context_.get()), SSL_free);
    SSL_set_fd(ssl.get(), client);
    if (SSL_accept(ssl.get()) != 1) return;  // e.g. a client that does not trust us
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the headers; a request body would not be waited for.
    while (request.find("\r\n\r\n") == std::string::npos) {
      int got = SSL_read(ssl.get(), buffer, sizeof buffer);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    // The path lies between the first two spaces. In "GET /file HTTP/1.1" start is 4 and the next
    // space is at 9, which gives "/file".
    auto start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    // An unregistered path is counted too and gets this 404. The answer is copied under the lock,
    // so a slow reply does not block the test's calls to answer() or requests().
    CannedAnswer canned{404, "not here", false};
    {
      std::lock_guard lock(mutex_);
      ++counts_[path];
      if (auto it = answers_.find(path); it != answers_.end()) canned = it->second;
    }
    if (canned.endless) {
      // With no Content-Length, the client can tell the end of the body only by the connection
      // closing.
      std::string head = "HTTP/1.1 " + std::to_string(canned.status) + " X\r\nConnection: close\r\n\r\n";
      if (!write_all(ssl.get(), head)) return;
      while (!stop_ && write_all(ssl.get(), canned.body)) {
      }
      return;
    }
    std::string body = canned.truncated ? canned.body.substr(0, canned.body.size() / 2) : canned.body;
    // The announced length is that of the whole body even when half is sent: a truncated 4000-byte
    // body promises 4000 and delivers 2000.
    std::string head = "HTTP/1.1 " + std::to_string(canned.status) +
                       " X\r\nContent-Length: " + std::to_string(canned.body.size()) + "\r\nConnection: close\r\n";
    if (!canned.location.empty()) head += "Location: " + canned.location + "\r\n";
    for (std::size_t filler = 0; filler < canned.header_bytes; filler += 1000)
      head += "X-Filler-" + std::to_string(filler) + ": " + std::string(980, 'f') + "\r\n";
    head += "\r\n";
    if (!write_all(ssl.get(), head)) return;
    // A piece size of zero sends the body in one go.
    std::size_t piece = canned.piece_bytes ? canned.piece_bytes : std::max<std::size_t>(body.size(), 1);
    for (std::size_t at = 0; at < body.size() && !stop_; at += piece) {
      // The pause falls between pieces and not before the first, so six pieces have five pauses.
      if (at > 0 && canned.pause_ms) std::this_thread::sleep_for(std::chrono::milliseconds(canned.pause_ms));
      if (!write_all(ssl.get(), std::string_view(body).substr(at, piece))) return;
      if (at == 0 && canned.stall_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(canned.stall_ms));
        return;  // and hang up, as a dead link finally does
      }
    }
    // A truncated answer ends without the TLS closing message, just as a broken connection would.
    if (!canned.truncated) SSL_shutdown(ssl.get());
  }

  static bool write_all(SSL* ssl, std::string_view bytes) {
    // An empty string counts as sent, because SSL_write does not report success for zero bytes. On
    // this blocking socket one call writes the whole buffer or fails.
    return bytes.empty() || SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
  }

  // A deleter type, unlike a function pointer, lets the owning pointer below start out empty and
  // be filled in the constructor.
  struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
  };
  struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
  };
  std::unique_ptr<EVP_PKEY, KeyFree> key_;
  std::unique_ptr<X509, CertFree> cert_;
  std::unique_ptr<SSL_CTX, ContextFree> context_;
  std::filesystem::path ca_file_;
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the server thread reads it without taking the mutex.
  std::atomic<bool> stop_{false};
  // Guards answers_ and counts_, which both threads use.
  std::mutex mutex_;
  std::map<std::string, CannedAnswer> answers_;
  std::map<std::string, int> counts_;
  std::thread thread_;
};

}  // namespace ardel::testing
