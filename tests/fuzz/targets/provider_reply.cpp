// ardel-core's reading of the model provider's answers: the first byte picks the status and
// whether the answer names itself a server-sent event stream; the rest is the body.

#include <array>
#include <string>

#include "core/provider_answer.hpp"
#include "fuzz_support.hpp"

namespace {

constexpr std::array<long, 7> kStatuses = {200, 400, 401, 403, 429, 500, 529};

bool valid_utf8(const std::string& text) { return ardel::to_valid_utf8(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const long status = kStatuses[(data[0] & 0x0F) % kStatuses.size()];
  const char* content_type = (data[0] & 0x10) != 0 ? "text/event-stream; charset=utf-8" : "application/json";
  const std::string_view body = ardel::fuzz::as_text(data + 1, size - 1);
  const ardel::core::ProviderAnswer answer = ardel::core::read_provider_answer(status, content_type, body);
  using Kind = ardel::core::ProviderAnswer::Kind;
  if (answer.kind == Kind::Message) {
    ardel::fuzz::check(status == 200, "only a 200 answer is a message");
    ardel::fuzz::check(answer.content.is_array(), "a message's content is a list");
    // What the conversation does with the content: send it back, compare it, copy it.
    const ardel::Json copy = answer.content;
    ardel::fuzz::check(copy == answer.content, "the content copies");
    static_cast<void>(ardel::to_json_text(copy));
  } else {
    ardel::fuzz::check(!answer.summary.empty(), "every fault is summed up for the call record");
  }
  ardel::fuzz::check(answer.detail.size() <= 300 && valid_utf8(answer.detail), "the detail is short, valid text");
  return 0;
}
