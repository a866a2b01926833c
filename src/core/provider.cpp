/*
 * Makes one model call as a streamed POST to the provider and turns whatever comes back into a
 * reply or an error worded for the student. Each attempt gets its own stream reader and leaves its
 * own record in the request's context, whether it succeeded or not. Only a rate-limited answer is
 * tried again; every other outcome ends the call. Attempts and the waits between them share the
 * request's one deadline.
 */
#include <cctype>
#include <cstdio>

#include "core/http.hpp"
#include "core/provider.hpp"
#include "core/provider_answer.hpp"

namespace ardel::core {
namespace {

// A streamed answer read as it arrives.
class StreamedAnswer : public BodyStream {
 public:
  // Asked when the body's first bytes arrive. An answer without a body never gets here, so
  // `started_` stays false and the answer is read from the response instead.
  bool wants(long status, std::string_view content_type) override {
    started_ = status == 200 && is_event_stream(content_type);
    return started_;
  }
  void take(std::string_view bytes) override { reader_.take(bytes); }

  // The body is in one of two places: in the reader if the stream took it, else in
  // `response.body`, as for an error status or a plain JSON answer.
  ProviderAnswer answer(const HttpResponse& response) {
    if (started_) return reader_.finish();
    return read_provider_answer(response.status, response.content_type, response.body);
  }

 private:
  EventStreamReader reader_;
  bool started_ = false;
};

// Counts the first try too: with the default backoff of 1 s, the waits are 1, 2 and 4 s, and a
// fourth rate-limited answer ends the call.
constexpr int kAttempts = 4;
// A longer wait is not shortened to this; the call gives up at once.
constexpr std::chrono::milliseconds kLongestRetryWait{30'000};
constexpr std::string_view kApiVersion = "2023-06-01";
constexpr std::string_view kMode = "messages";

constexpr std::string_view kRateLimited = "The model is busy right now. Wait a minute and try again.";
constexpr std::string_view kRefused = "The model provider refused your sign-in. Sign in again to keep going.";
constexpr std::string_view kTooLong = "The model took too long to answer.";
constexpr std::string_view kNoRoom = "Ardel is receiving too many answers at once. Try again in a moment.";

CallRecord call_record(const RouteAccess& access, Clock::time_point started) {
  CallRecord record;
  record.route = access.route;
  record.provider_id = access.provider_id;
  record.model = access.model;
  record.mode = std::string(kMode);
  // Priced with no tokens for now, which gives zero for a model in the price table and none for
  // others. An answer that arrives replaces it with the real cost.
  record.cost_usd = call_cost_usd(access.model, {});
  record.latency_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  return record;
}

}  // namespace

// `party` is a phrase for the middle of a sentence, such as "the model provider".
AiError http_failure_error(const HttpError& error, std::string_view party) {
  switch (error.failure) {
    case HttpFailure::Timeout:
      return new_ai_error("network", kTooLong);
    case HttpFailure::Unreachable:
      return new_ai_error_owned("network",
                                "Couldn't reach " + std::string(party) + ". Check your connection and try again.");
    case HttpFailure::Insecure:
      return new_ai_error_owned("network", "Couldn't make a secure connection to " + std::string(party) + ".");
    case HttpFailure::Aborted:
      return new_ai_error("server", "The AI component is stopping.");
    case HttpFailure::TooLarge:
      return new_ai_error_owned("server",
                                "The answer from " + std::string(party) + " was too large for Ardel to read.");
    case HttpFailure::NoRoom:
      return new_ai_error("server", kNoRoom);
    // Here the party opens the sentence, so its first letter is raised. The cast matters because
    // `toupper` is undefined for negative values other than EOF.
    case HttpFailure::Unreadable: {
      std::string sentence(party);
      if (!sentence.empty())
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
      return new_ai_error_owned("server", sentence + " sent an answer Ardel couldn't read.");
    }
    // Of the headers `call_model` sends, only the key varies, so a forbidden character is blamed
    // on the sign-in.
    case HttpFailure::BadHeader:
      return new_ai_error("auth", "Your sign-in has expired. Sign in again to keep going.");
    case HttpFailure::Other:
      break;
  }
  return new_ai_error_owned("network", "The connection to " + std::string(party) + " failed.");
}

Expected<ModelReply, AiError> call_model(RequestContext& context, const RouteAccess& access, Json body) {
  const std::string url = access.base_url + "/v1/messages";
  // Has to stay ahead of the exchange, since the request carries the key in a header.
  if (auto allowed = check_credential_url(access.base_url); !allowed)
    return unexpected(new_ai_error_owned("server", std::move(allowed.error())));

  HttpRequest request;
  request.url = url;
  // The empty `Expect:` keeps libcurl from adding its own, which could hold a large body back
  // until the server says to continue.
  request.headers = {"Content-Type: application/json", "Expect:", "x-api-key: " + access.secret,
                     "anthropic-version: " + std::string(kApiVersion)};
  body["stream"] = true;
  request.body = to_json_text(body);
  request.silence_limit = context.settings.silence_limit;

  std::chrono::milliseconds backoff = context.settings.retry_backoff;
  for (int attempt = 1;; ++attempt) {
    if (context.out_of_time()) return unexpected(new_ai_error("network", kTooLong));
    // Each attempt gets only the time still left, so retries cannot stretch the request past its
    // deadline.
    request.timeout = context.time_left();
    const auto started = Clock::now();
    // Made anew for each attempt, so nothing read from an earlier answer mixes into this one; the
    // request's pointer has to be set again with it.
    StreamedAnswer streamed;
    request.stream = &streamed;
    auto exchange = http_exchange(request, context.abort);
    CallRecord record = call_record(access, started);

    if (!exchange) {
      AiError error = http_failure_error(exchange.error(), "the model provider");
      record.error = error.message;
      // Recorded before returning, because the request loop lists these calls in error replies
      // too.
      context.calls.push_back(std::move(record));
      std::fprintf(stderr, "ardel-core: %s: %s\n", url.c_str(), exchange.error().detail.c_str());
      return unexpected(std::move(error));
    }
    ProviderAnswer answer = streamed.answer(*exchange);
    record.input_tokens = answer.tokens.input;
    record.output_tokens = answer.tokens.output;
    record.cache_read_tokens = answer.tokens.cache_read;
    record.cache_write_tokens = answer.tokens.cache_write;
    record.cost_usd = call_cost_usd(access.model, answer.tokens);
    record.ok = answer.kind == ProviderAnswer::Kind::Message;
    if (!record.ok) record.error = answer.summary;
    context.calls.push_back(std::move(record));

    switch (answer.kind) {
      case ProviderAnswer::Kind::Message:
        return ModelReply{std::move(answer.content), std::move(answer.stop_reason)};
      case ProviderAnswer::Kind::Unreadable:
        return unexpected(new_ai_error("server", kUnreadableAnswer));
      case ProviderAnswer::Kind::Cut:
        return unexpected(new_ai_error("network", "The connection to the model provider failed."));
      case ProviderAnswer::Kind::Refused:
        return unexpected(new_ai_error("auth", kRefused));
      case ProviderAnswer::Kind::RateLimited: {
        // The provider's Retry-After wins over our own backoff, which doubles either way: after a
        // first wait set by the header, a second without one is 2 s by default.
        std::chrono::milliseconds wait = exchange->retry_after.value_or(backoff);
        backoff *= 2;
        // A wait that would reach the deadline is not begun: with 5 s left and 8 s asked for, the
        // student hears at once.
        const bool fits = Clock::now() + wait < context.deadline;
        if (attempt >= kAttempts || wait > kLongestRetryWait || !fits)
          return unexpected(new_ai_error("rate_limit", kRateLimited));
        if (!context.pause(wait)) return unexpected(new_ai_error("server", "The AI component is stopping."));
        continue;
      }
      case ProviderAnswer::Kind::Failed:
        break;
    }
    // A stream can begin with status 200 and still report an error inside, so the status is named
    // only when it is something else.
    std::string message = exchange->status == 200 ? std::string("The model provider answered with an error")
                                                  : "The model provider answered with an error (HTTP " +
                                                        std::to_string(exchange->status) + ")";
    message += answer.detail.empty() ? "." : ": " + answer.detail;
    return unexpected(new_ai_error_owned("server", std::move(message)));
  }
}

}  // namespace ardel::core
