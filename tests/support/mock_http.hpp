#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks of the AI component: it
// records every request and answers each through a handler, after the answer's delay,
// without holding up the others. Plain HTTP: the component allows it for loopback only.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>
#include <nlohmann/json.hpp>

namespace ardel::testing {

struct MockRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct MockResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};

  static MockResponse json(const nlohmann::json& value, int status = 200) {
    return {status, value.dump(), {{"Content-Type", "application/json"}}, {}};
  }
};

class MockHttpServer {
 public:
  using Handler = std::function<MockResponse(const MockRequest&)>;

  explicit MockHttpServer(Handler handler, int threads = 4)
      // Without SO_REUSEADDR the port picked is one no other socket holds, on every kernel.
      : handler_(std::move(handler)), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}, false) {
    asio::co_spawn(io_, accept_loop(), asio::detached);
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~MockHttpServer() {
    io_.stop();
    for (auto& thread : threads_) thread.join();
  }
  MockHttpServer(const MockHttpServer&) = delete;
  MockHttpServer& operator=(const MockHttpServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }

  std::vector<MockRequest> requests() const {
    std::lock_guard guard(lock_);
    return requests_;
  }
  std::vector<MockRequest> requests_to(const std::string& path) const {
    std::vector<MockRequest> matching;
    for (auto& request : requests())
      if (request.path == path) matching.push_back(request);
    return matching;
  }

 private:
  asio::awaitable<void> accept_loop() {
    for (;;) {
      auto socket = co_await acceptor_.async_accept(asio::use_awaitable);
      asio::co_spawn(acceptor_.get_executor(), serve(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> serve(asio::ip::tcp::socket socket) {
    try {
      std::string buffer;
      const std::size_t head_end =
          co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n", asio::use_awaitable);
      MockRequest request = parse_head(buffer.substr(0, head_end));
      std::size_t length = 0;
      if (auto found = request.headers.find("content-length"); found != request.headers.end())
        length = std::stoul(found->second);
      std::string body = buffer.substr(head_end);
      if (body.size() < length) {
        std::size_t have = body.size();
        body.resize(length);
        co_await asio::async_read(socket, asio::buffer(body.data() + have, length - have), asio::use_awaitable);
      }
      request.body = body.substr(0, length);
      MockResponse response;
      {
        std::lock_guard guard(lock_);
        requests_.push_back(request);
        response = handler_(request);
      }
      if (response.delay.count() > 0) {
        asio::steady_timer timer(socket.get_executor(), response.delay);
        co_await timer.async_wait(asio::use_awaitable);
      }
      std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Mock\r\n";
      for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
      out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
      out += response.body;
      co_await asio::async_write(socket, asio::buffer(out), asio::use_awaitable);
      asio::error_code ignored;
      socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    } catch (const std::exception&) {
      // the client went away
    }
  }

  static MockRequest parse_head(const std::string& head) {
    MockRequest request;
    std::size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    std::size_t space = first.find(' ');
    request.method = first.substr(0, space);
    request.path = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
    for (std::size_t at = line_end + 2; at < head.size();) {
      std::size_t end = head.find("\r\n", at);
      if (end == std::string::npos || end == at) break;
      std::string line = head.substr(at, end - at);
      std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::size_t value = line.find_first_not_of(' ', colon + 1);
        request.headers[name] = value == std::string::npos ? "" : line.substr(value);
      }
      at = end + 2;
    }
    return request;
  }

  Handler handler_;
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::vector<std::thread> threads_;
  mutable std::mutex lock_;
  std::vector<MockRequest> requests_;
};

//! A messages API answer whose one content block calls the tool `answer` with `input`.
inline nlohmann::json tool_answer(nlohmann::json input, int input_tokens = 100, int output_tokens = 50,
                                  int cache_read = 10, int cache_write = 5) {
  return {
      {"id", "msg_1"},
      {"type", "message"},
      {"role", "assistant"},
      {"content", {{{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "answer"}, {"input", std::move(input)}}}},
      {"stop_reason", "tool_use"},
      {"usage",
       {{"input_tokens", input_tokens},
        {"output_tokens", output_tokens},
        {"cache_read_input_tokens", cache_read},
        {"cache_creation_input_tokens", cache_write}}}};
}

}  // namespace ardel::testing
