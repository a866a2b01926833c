/*
 * Holds the two checks at the bridge's edge: an invocation is answered at most once, and a call is
 * admitted only by window, token and origin together. The answer's state is guarded by a mutex,
 * while admission is a pure function of its arguments.
 */
#include "shell/bridge.hpp"

#include <mutex>

#include "records/ascii_case.hpp"

namespace ardel::shell {

struct Responder::State {
  std::mutex mutex;
  Sink sink;  // emptied by the first answer
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Responder::respond(Answer answer) {
  Sink sink;
  {
    std::lock_guard lock(state_->mutex);
    sink = std::move(state_->sink);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly for later
    // calls to find it empty.
    state_->sink = nullptr;
  }
  // Called outside the lock, so a sink that responds again does not deadlock.
  if (sink) sink(std::move(answer));
}

}  // namespace ardel::shell

namespace ardel::shell {
namespace {

bool is_scheme_char(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Compares two tokens in time independent of where they differ.
bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string origin_of(std::string_view uri) {
  const auto colon = uri.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i)
    if (!is_scheme_char(uri[i], i == 0)) return {};
  const auto authority_start = colon + 3;
  auto authority_end = uri.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = uri.size();
  auto authority = uri.substr(authority_start, authority_end - authority_start);
  // Text before an '@' is user information, not the host, so such an authority yields no origin.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  return records::ascii_lower(uri.substr(0, colon)) + "://" + records::ascii_lower(authority);
}

bool admit_call(const CallSource& source, std::span<const std::string> page_origins,
                std::string_view expected_token) {
  if (source.window_label != kMainWindowLabel) return false;
  // An empty expected token refuses the call; otherwise an empty presented token would match it.
  if (expected_token.empty() || !same_token(source.token, expected_token)) return false;
  const std::string document_origin = origin_of(source.document_uri);
  bool on_page = false;
  // Page origins must already be lower-case, as they are compared unchanged. Empty ones are
  // skipped, since an unusable document URI also gives an empty origin.
  for (const auto& origin : page_origins) on_page = on_page || (!origin.empty() && origin == document_origin);
  if (!on_page) return false;
  return !source.origin_header || records::ascii_lower(*source.origin_header) == document_origin;
}

}  // namespace ardel::shell
