/*
 * Accepts connections on a port the system picks and serves one request on each, in a coroutine of
 * its own, on a few threads sharing one `io_context`. A request is read whole, recorded, and given
 * to the handler, whose `MockResponse` is then written with a known length or as chunks before the
 * connection closes. `lock_` guards the record and the handler call, but not the waiting or
 * writing. The free functions at the end build model answers, and `message_events` turns one into
 * strings for `MockResponse::events`.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks of the AI component: it
// records every request and answers each through a handler, after the answer's delay,
// without holding up the others; an answer may come whole or in pieces over time (chunked),
// and may be cut. Plain HTTP: the component allows it for loopback only.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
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

  // A body that is not JSON gives a discarded value instead of an exception.
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
  // `name` must be in lower case, as `parse_head` stores it. A missing header and an empty one
  // both give an empty string.
  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct MockResponse {
  //! Bytes of a chunked body, sent after a pause.
  struct Piece {
    std::chrono::milliseconds pause{0};
    std::string bytes;
  };

  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};
  //! When not empty, the body instead: sent in chunked coding, one chunk per piece.
  std::vector<Piece> pieces;
  //! Ends the connection after the pieces without the last chunk, as a dropped one ends.
  bool cut = false;

  static MockResponse plain(int status, std::string body = {}) {
    // The values follow the order in which the fields are declared, so a new or moved field must
    // be matched here.
    return {status, std::move(body), {}, {}, {}, false};
  }
  static MockResponse json(const nlohmann::json& value, int status = 200) {
    MockResponse response = plain(status, value.dump());
    response.headers.emplace_back("Content-Type", "application/json");
    return response;
  }
  //! Server-sent events, one piece each, `pause` apart.
  static MockResponse events(const std::vector<std::string>& events,
                             std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    MockResponse response = plain(200);
    response.headers.emplace_back("Content-Type", "text/event-stream; charset=utf-8");
    // The pause comes before each event, the first included. An empty list leaves `pieces` empty,
    // and the answer then goes out as an empty body of known length.
    for (const std::string& event : events) response.pieces.push_back({pause, event});
    return response;
  }
};

class MockHttpServer {
 public:
  using Handler = std::function<MockResponse(const MockRequest&)>;

  explicit MockHttpServer(Handler handler, int threads = 4)
      // Without SO_REUSEADDR the port picked is one no other socket holds, on every kernel.
      : handler_(std::move(handler)), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}, false) {
    // The accept loop is started before the threads, because `run` returns at once on a context
    // without work.
    asio::co_spawn(io_, accept_loop(), asio::detached);
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~MockHttpServer() {
    // Stopping abandons answers still waiting or being written. The threads are joined before the
    // members they use are destroyed.
    io_.stop();
    for (auto& thread : threads_) thread.join();
  }
  MockHttpServer(const MockHttpServer&) = delete;
  MockHttpServer& operator=(const MockHttpServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }

  std::vector<MockRequest> requests() const {
    // Returns a copy made under the lock, so a test can look through it while further requests
    // arrive.
    std::lock_guard guard(lock_);
    return requests_;
  }
  // The path is compared whole with any query string, so "/a?x=1" is not found under "/a".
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
      // Each connection runs on its own, so the loop can accept the next while this one is still
      // being answered.
      asio::co_spawn(acceptor_.get_executor(), serve(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> serve(asio::ip::tcp::socket socket) {
    try {
      std::string buffer;
      // The read may go past the blank line, and `head_end` marks where the head stops. With a
      // head of 120 bytes, a length of 50 and 150 bytes in the buffer, 30 bytes of the body are
      // already here and 20 remain to be read.
      const std::size_t head_end =
          co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n", asio::use_awaitable);
      MockRequest request = parse_head(buffer.substr(0, head_end));
      // Without a Content-Length header the body is taken as empty.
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
        // Handlers run one at a time under this lock, so they can change their own state without
        // another. A handler must not call `requests` or `requests_to`: the mutex is not recursive
        // and would block. The request is recorded first, so it is kept even if the handler
        // throws, which closes the connection without an answer.
        std::lock_guard guard(lock_);
        requests_.push_back(request);
        response = handler_(request);
      }
      if (response.delay.count() > 0) {
        // The timer suspends this coroutine and not its thread, so even one thread can serve
        // others meanwhile.
        asio::steady_timer timer(socket.get_executor(), response.delay);
        co_await timer.async_wait(asio::use_awaitable);
      }
      std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Mock\r\n";
      for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
      if (response.pieces.empty()) {
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += response.body;
        co_await asio::async_write(socket, asio::buffer(out), asio::use_awaitable);
      } else {
        out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        // The head goes out before the first pause, so the client sees the status while the body
        // is still to come.
        co_await asio::async_write(socket, asio::buffer(out), asio::use_awaitable);
        for (const MockResponse::Piece& piece : response.pieces) {
          if (piece.pause.count() > 0) {
            asio::steady_timer timer(socket.get_executor(), piece.pause);
            co_await timer.async_wait(asio::use_awaitable);
          }
          std::ostringstream chunk;
          // The size is written in hexadecimal: 26 bytes are announced as "1a". A piece needs at
          // least one byte, since size 0 marks the end of a chunked body.
          chunk << std::hex << piece.bytes.size() << "\r\n" << piece.bytes << "\r\n";
          co_await asio::async_write(socket, asio::buffer(chunk.str()), asio::use_awaitable);
        }
        if (!response.cut)
          co_await asio::async_write(socket, asio::buffer(std::string("0\r\n\r\n")), asio::use_awaitable);
      }
      // Taking the error code keeps `shutdown` from throwing when the client has already closed.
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
    // For "POST /v1/messages HTTP/1.1" the spaces are at 4 and 17, so the path starts at 5 and is
    // 17 - 4 - 1 = 12 characters long.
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
  // Declared before the acceptor, which is built on it and must be destroyed first.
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

namespace ardel::testing {

//! A messages API answer (as `tool_answer` gives it) as the API streams it: server-sent
//! events, one string each, a tool's input and a text in several pieces.
inline std::vector<std::string> message_events(const nlohmann::json& message) {
  using nlohmann::json;
  // The event's name repeats the data's `type`. `dump` writes no line breaks, so the data fits one
  // line, and the blank line ends the event.
  auto event = [](const json& data) {
    return "event: " + data["type"].get<std::string>() + "\ndata: " + data.dump() + "\n\n";
  };
  auto pieces = [](const std::string& text) {
    std::vector<std::string> parts;
    // Rounding up gives at most three parts: 10 characters become 4, 4 and 2. An empty text gives
    // none.
    const std::size_t size = std::max<std::size_t>(1, (text.size() + 2) / 3);
    for (std::size_t at = 0; at < text.size(); at += size) parts.push_back(text.substr(at, size));
    return parts;
  };
  std::vector<std::string> events;
  // The opening event carries the message with no content, no stop reason and a provisional output
  // count; the real values follow in `message_delta`.
  json start = message;
  start["content"] = json::array();
  start["stop_reason"] = nullptr;
  start["usage"]["output_tokens"] = 1;
  events.push_back(event({{"type", "message_start"}, {"message", start}}));
  events.push_back(event({{"type", "ping"}}));
  for (std::size_t index = 0; index < message["content"].size(); ++index) {
    const json& block = message["content"][index];
    json opened = block;
    std::vector<json> deltas;
    if (block["type"] == "tool_use") {
      // The block opens with an empty input, and its JSON text follows in parts that parse only
      // once joined: {"a":1} comes as {"a then ":1 then }.
      opened["input"] = json::object();
      for (const std::string& part : pieces(block["input"].dump()))
        deltas.push_back({{"type", "input_json_delta"}, {"partial_json", part}});
    } else if (block["type"] == "text") {
      opened["text"] = "";
      for (const std::string& part : pieces(block["text"].get<std::string>()))
        deltas.push_back({{"type", "text_delta"}, {"text", part}});
    } else if (block["type"] == "thinking") {
      opened["thinking"] = "";
      opened.erase("signature");
      for (const std::string& part : pieces(block["thinking"].get<std::string>()))
        deltas.push_back({{"type", "thinking_delta"}, {"thinking", part}});
      // The signature is left out of the opened block and sent after the text. A thinking block
      // must therefore have one, as reading a missing key of a const value is undefined.
      deltas.push_back({{"type", "signature_delta"}, {"signature", block["signature"]}});
    }
    // Blocks of other types have no deltas and go out whole here. `index` ties the deltas and the
    // stop to their block.
    events.push_back(event({{"type", "content_block_start"}, {"index", index}, {"content_block", opened}}));
    for (const json& delta : deltas)
      events.push_back(event({{"type", "content_block_delta"}, {"index", index}, {"delta", delta}}));
    events.push_back(event({{"type", "content_block_stop"}, {"index", index}}));
  }
  events.push_back(event({{"type", "message_delta"},
                          {"delta", {{"stop_reason", message["stop_reason"]}, {"stop_sequence", nullptr}}},
                          {"usage", {{"output_tokens", message["usage"]["output_tokens"]}}}}));
  events.push_back(event({{"type", "message_stop"}}));
  return events;
}

}  // namespace ardel::testing
