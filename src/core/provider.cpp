#include <cstdio>

#include "core/http.hpp"
#include "core/provider.hpp"

namespace ardel::core {
namespace {

constexpr int kAttempts = 4;
constexpr std::chrono::milliseconds kLongestRetryWait{30'000};
constexpr std::string_view kApiVersion = "2023-06-01";
constexpr std::string_view kMode = "messages";

constexpr std::string_view kRateLimited = "The model is busy right now. Wait a minute and try again.";
constexpr std::string_view kRefused = "The model provider refused your sign-in. Sign in again to keep going.";
constexpr std::string_view kTooLong = "The model took too long to answer.";

std::int64_t count_at(const Json& usage, std::string_view key) {
  const Json& value = member(usage, key);
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

CallRecord call_record(const RouteAccess& access, Clock::time_point started) {
  CallRecord record;
  record.route = access.route;
  record.provider_id = access.provider_id;
  record.model = access.model;
  record.mode = std::string(kMode);
  record.cost_usd = call_cost_usd(access.model, {});
  record.latency_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  return record;
}

// The provider's own error text, when its answer carries one.
std::string provider_message(const std::string& body) {
  Json parsed = Json::parse(body, nullptr, false);
  const Json& message = member(member(parsed, "error"), "message");
  if (!message.is_string()) return {};
  std::string text = to_valid_utf8(message.get<std::string>());
  if (text.size() > 300) text.resize(300);
  return text;
}

}  // namespace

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
    case HttpFailure::Other:
      break;
  }
  return new_ai_error_owned("network", "The connection to " + std::string(party) + " failed.");
}

Expected<ModelReply, AiError> call_model(RequestContext& context, const RouteAccess& access, const Json& body) {
  const std::string url = access.base_url + "/v1/messages";
  if (auto allowed = check_credential_url(access.base_url); !allowed)
    return unexpected(new_ai_error_owned("server", std::move(allowed.error())));

  HttpRequest request;
  request.url = url;
  request.headers = {"Content-Type: application/json", "Expect:", "x-api-key: " + access.secret,
                     "anthropic-version: " + std::string(kApiVersion)};
  request.body = to_json_text(body);

  std::chrono::milliseconds backoff = context.settings.retry_backoff;
  for (int attempt = 1;; ++attempt) {
    if (context.out_of_time()) return unexpected(new_ai_error("network", kTooLong));
    request.timeout = context.next_timeout();
    const auto started = Clock::now();
    auto answer = http_exchange(request, context.abort);
    CallRecord record = call_record(access, started);

    if (!answer) {
      AiError error = http_failure_error(answer.error(), "the model provider");
      record.error = error.message;
      context.calls.push_back(std::move(record));
      std::fprintf(stderr, "ardel-core: %s: %s\n", url.c_str(), answer.error().detail.c_str());
      return unexpected(std::move(error));
    }
    const HttpResponse& response = *answer;
    Json parsed = Json::parse(response.body, nullptr, false);
    const Json& usage = member(parsed, "usage");
    TokenUsage tokens{count_at(usage, "input_tokens"), count_at(usage, "output_tokens"),
                      count_at(usage, "cache_read_input_tokens"), count_at(usage, "cache_creation_input_tokens")};
    record.input_tokens = tokens.input;
    record.output_tokens = tokens.output;
    record.cache_read_tokens = tokens.cache_read;
    record.cache_write_tokens = tokens.cache_write;
    record.cost_usd = call_cost_usd(access.model, tokens);

    if (response.status == 200 && parsed.is_object() && member(parsed, "content").is_array()) {
      record.ok = true;
      context.calls.push_back(std::move(record));
      const Json& stop = member(parsed, "stop_reason");
      return ModelReply{parsed["content"], stop.is_string() ? stop.get<std::string>() : std::string()};
    }

    const std::string detail = provider_message(response.body);
    record.error = "HTTP " + std::to_string(response.status) + (detail.empty() ? "" : ": " + detail);
    context.calls.push_back(std::move(record));
    if (response.status == 200)
      return unexpected(new_ai_error("server", "The model provider sent an answer Ardel couldn't read."));
    if (response.status == 401 || response.status == 403) return unexpected(new_ai_error("auth", kRefused));
    if (response.status == 429 || response.status == 529) {
      std::chrono::milliseconds wait = response.retry_after.value_or(backoff);
      backoff *= 2;
      const bool fits = Clock::now() + wait < context.deadline;
      if (attempt >= kAttempts || wait > kLongestRetryWait || !fits)
        return unexpected(new_ai_error("rate_limit", kRateLimited));
      if (!context.pause(wait)) return unexpected(new_ai_error("server", "The AI component is stopping."));
      continue;
    }
    std::string message =
        "The model provider answered with an error (HTTP " + std::to_string(response.status) + ")";
    message += detail.empty() ? "." : ": " + detail;
    return unexpected(new_ai_error_owned("server", std::move(message)));
  }
}

}  // namespace ardel::core
