// Memory held while a large streamed answer is read: every allocation of this test program
// is counted, and the peak while one call reads its answer is kept to a few times the
// answer's size.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "core/provider.hpp"
#include "support/mock_http.hpp"

namespace {

// Replaces the program's global new and delete so that held_bytes follows the heap bytes in use
// and peak_bytes the highest total seen. The test builds a streamed answer of about 30 MiB, gives
// it to a mock server in the same process, resets the peak to the bytes then held and makes one
// model call. What the peak gained during the call, divided by the answer's size, must stay below
// 3. Both counters are atomic because the server and the caller allocate on different threads.
std::atomic<std::int64_t> held_bytes{0};
std::atomic<std::int64_t> peak_bytes{0};

void* counted_new(std::size_t size) {
  // malloc(0) may return null, which the next line would take for a failure, so one byte is asked
  // for instead.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  // Counts the usable size and not the size asked for, because counted_delete can learn just the
  // former from the block. Both sides then add and take off the same figure.
  const std::int64_t now = held_bytes += static_cast<std::int64_t>(malloc_usable_size(block));
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  for (std::int64_t peak = peak_bytes.load(); now > peak && !peak_bytes.compare_exchange_weak(peak, now);) {
  }
  return block;
}

void counted_delete(void* block) noexcept {
  if (block == nullptr) return;
  // The size must be read before the block is freed, as the pointer may not be used afterwards.
  held_bytes -= static_cast<std::int64_t>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { counted_delete(block); }
void operator delete[](void* block) noexcept { counted_delete(block); }
void operator delete(void* block, std::size_t) noexcept { counted_delete(block); }
void operator delete[](void* block, std::size_t) noexcept { counted_delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { counted_delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { counted_delete(block); }

namespace ardel::testing {
namespace {

using nlohmann::json;

// dump() escapes line breaks inside strings, so the data stays on one line and the blank line ends
// the event.
std::string event(const json& data) {
  return "event: " + data["type"].get<std::string>() + "\ndata: " + data.dump() + "\n\n";
}

// A long lesson-like text of `size` bytes.
std::string long_text(std::size_t size) {
  const std::string words = "Integrate by parts: choose u and dv, then du and v. ";
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += words;
  // The loop may overshoot by part of the 52-byte phrase. The text is ASCII, so the cut can't
  // split a character.
  text.resize(size);
  return text;
}

// The answer tool called with one long text, its input in pieces of 4 KiB, or a text block
// in one event.
std::vector<std::string> large_answer(bool tool_in_pieces, std::size_t text_size) {
  json start = {{"id", "msg_1"},          {"type", "message"},
                {"role", "assistant"},    {"content", json::array()},
                {"stop_reason", nullptr}, {"usage", {{"input_tokens", 10}, {"output_tokens", 1}}}};
  std::vector<std::string> events = {event({{"type", "message_start"}, {"message", start}})};
  const std::string text = long_text(text_size);
  if (tool_in_pieces) {
    events.push_back(event(
        {{"type", "content_block_start"},
         {"index", 0},
         {"content_block", {{"type", "tool_use"}, {"id", "t"}, {"name", "answer"}, {"input", json::object()}}}}));
    // The pieces are cuts of one JSON text and needn't be valid JSON alone. For 29 MiB of text the
    // input is 30,408,719 bytes, which makes 7,425 pieces.
    const std::string input = json{{"notebook", text}}.dump();
    for (std::size_t at = 0; at < input.size(); at += 4096)
      events.push_back(
          event({{"type", "content_block_delta"},
                 {"index", 0},
                 {"delta", {{"type", "input_json_delta"}, {"partial_json", input.substr(at, 4096)}}}}));
  } else {
    events.push_back(event(
        {{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}}));
    events.push_back(event(
        {{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", text}}}}));
  }
  events.push_back(event({{"type", "content_block_stop"}, {"index", 0}}));
  events.push_back(event(
      {{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}, {"usage", {{"output_tokens", 5}}}}));
  events.push_back(event({{"type", "message_stop"}}));
  return events;
}

TEST(AnswerMemory, ALargeStreamedAnswerIsReadWithinAFewTimesItsSize) {
  for (const bool tool_in_pieces : {true, false}) {
    SCOPED_TRACE(tool_in_pieces ? "a tool's input in pieces" : "a text in one event");
    std::vector<std::string> events = large_answer(tool_in_pieces, 29u << 20);
    std::size_t answer_bytes = 0;
    // The body in pieces of 64 KiB, as the provider sends it.
    std::string body;
    for (const std::string& one : events) body += one;
    events = {};
    auto response = std::make_shared<MockResponse>(MockResponse::events({}));
    for (std::size_t at = 0; at < body.size(); at += 64u << 10)
      response->pieces.push_back({{}, body.substr(at, 64u << 10)});
    answer_bytes = body.size();
    body = std::string();
    ASSERT_LT(answer_bytes, 32u << 20);
    // Moves the response out, since a copy made in this process would count towards the peak. The
    // handler can therefore serve its body just once.
    MockHttpServer server([response](const MockRequest&) { return std::move(*response); });

    core::ComponentSettings settings;
    std::atomic<bool> abort{false};
    core::RequestContext context{settings, abort, core::Clock::now() + settings.request_deadline, {}};
    core::RouteAccess access{"reader", "ardel", "anthropic", server.base_url(), "tok", "claude-sonnet-5-5", "low"};
    const std::int64_t before = held_bytes.load();
    // Building the answer pushed the peak far above what is held now, so it starts again from the
    // baseline.
    peak_bytes.store(before);
    auto reply = core::call_model(context, access, json{{"model", "claude-sonnet-5-5"}, {"max_tokens", 10}});
    const std::int64_t peak = peak_bytes.load() - before;
    ASSERT_TRUE(reply) << reply.error().message;
    const double times = static_cast<double>(peak) / static_cast<double>(answer_bytes);
    std::printf("peak while reading: %.1f MiB for an answer of %.1f MiB (%.2f times)\n",
                static_cast<double>(peak) / 1048576.0, static_cast<double>(answer_bytes) / 1048576.0, times);
    EXPECT_LT(times, 3.0);
  }
}

}  // namespace
}  // namespace ardel::testing
