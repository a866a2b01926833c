// The maker's account service: a small REST contract (docs/account-service.md).
#include <cstdio>

#include "core/http.hpp"
#include "core/methods.hpp"
#include "core/provider.hpp"

namespace ardel::core {
namespace {

constexpr std::string_view kService = "the Ardel service";

// One request to the service, as call_service needs it: the methods below fill it in, and the
// address and token come from the params.
struct ServiceCall {
  std::string method = "POST";
  std::string path;
  Json body;
  // When true, a missing token ends the call before anything is sent. When false, a token that is
  // present is still sent along.
  bool needs_token = false;
  // Kind and sentence for 400 and 401 answers, where the method gives them a meaning.
  std::optional<std::pair<std::string_view, std::string_view>> refused;
};

// Leaves `refused` empty; a method that has its own meaning for 400 and 401 sets it afterwards.
ServiceCall service_call(std::string method, std::string path, Json body, bool needs_token = false) {
  ServiceCall call;
  call.method = std::move(method);
  call.path = std::move(path);
  call.body = std::move(body);
  call.needs_token = needs_token;
  return call;
}

std::optional<std::string> token_of(const Json& params) {
  const Json& token = member(params, "token");
  if (!token.is_string()) return std::nullopt;
  return token.get<std::string>();
}

// The text under error.message of a failed answer. It is empty when the body is not JSON or holds
// no such text, and the caller then uses a sentence of its own.
std::string service_message(const std::string& body) {
  auto read = read_json_text(body);
  const Json parsed = read ? std::move(*read) : Json();
  const Json& message = member(member(parsed, "error"), "message");
  return message.is_string() ? to_valid_utf8(message.get<std::string>()).substr(0, 300) : std::string();
}

// The one way to the service for all methods below. It checks address, token and time before
// sending, then turns the outcome into either the parsed body or an error with a sentence for the
// user.
Expected<Json, AiError> call_service(RequestContext& context, const Json& params, const ServiceCall& call) {
  const Json& api = member(params, "api");
  if (!api.is_string()) return unexpected(new_ai_error("bad_request", "The request names no service address."));
  // The paths begin with a slash, so slashes at the end of the base are dropped to avoid a double
  // one.
  std::string base = api.get<std::string>();
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::optional<std::string> token = token_of(params);
  if (call.needs_token && !token)
    return unexpected(new_ai_error("auth", "You're signed out. Sign in again to keep going."));

  HttpRequest request;
  request.method = call.method;
  request.url = base + call.path;
  // Sign-in codes, tokens and the student's words all go only where they are safe.
  if (auto allowed = check_credential_url(base); !allowed)
    return unexpected(new_ai_error_owned("server", std::move(allowed.error())));
  request.headers = {"Accept: application/json"};
  // Only a POST carries a body; the null body of a GET is not written out.
  if (call.method == "POST") {
    request.headers.emplace_back("Content-Type: application/json");
    request.body = to_json_text(call.body);
  }
  if (token) request.headers.push_back("Authorization: Bearer " + *token);
  // time_left() gives at least 1 ms even past the deadline, so an expired request has to be caught
  // separately.
  if (context.out_of_time()) return unexpected(new_ai_error("network", "The model took too long to answer."));
  // The shorter limit wins: with 5 s left and a service timeout of 30 s, the call gets 5 s.
  request.timeout = std::min(context.time_left(), context.settings.service_timeout);

  auto answer = http_exchange(request, context.abort);
  if (!answer) {
    // The technical detail goes to the log, while the user gets the plain sentence built below.
    std::fprintf(stderr, "ardel-core: %s: %s\n", request.url.c_str(), answer.error().detail.c_str());
    AiError error = http_failure_error(answer.error(), kService);
    if (answer.error().failure == HttpFailure::Timeout)
      error.message = "The Ardel service took too long to answer.";
    return unexpected(std::move(error));
  }
  const long status = answer->status;
  if (status >= 200 && status < 300) {
    // Success without a body is valid and gives null; methods that need a member of the answer
    // check for it themselves.
    if (answer->body.empty()) return Json();
    auto parsed = read_json_text(answer->body);
    if (!parsed)
      return unexpected(new_ai_error("server", "The Ardel service sent an answer Ardel couldn't read."));
    return std::move(*parsed);
  }
  const std::string detail = service_message(answer->body);
  // Comes before the general 401 case, so that a wrong code is not reported as an expired sign-in.
  // A 403 does not use this sentence.
  if ((status == 400 || status == 401) && call.refused)
    return unexpected(new_ai_error(call.refused->first, call.refused->second));
  if (status == 401 || status == 403)
    return unexpected(new_ai_error("auth", "Your sign-in has expired. Sign in again to keep going."));
  if (status == 429) return unexpected(new_ai_error("rate_limit", "Too many tries. Wait a minute and try again."));
  // The service's own words reach the user only for these four statuses.
  if (status == 400 || status == 404 || status == 413 || status == 422)
    return unexpected(new_ai_error_owned(
        "bad_request", detail.empty() ? "The Ardel service couldn't take that request." : detail));
  // Everything left over lands here, such as a 500 or a 302.
  return unexpected(new_ai_error_owned(
      "server", "The Ardel service is having trouble (HTTP " + std::to_string(status) + "). Try again later."));
}

// A value of another type is sent as null, so the key stays in the body and the service decides
// what to do about it.
Json text_or_null(const Json& params, std::string_view key) {
  const Json& value = member(params, key);
  return value.is_string() ? value : Json();
}

}  // namespace

// Succeeds with null; the content of the service's answer is not passed on.
Expected<Json, AiError> auth_start(RequestContext& context, const Json& params) {
  ServiceCall call = service_call("POST", "/v1/auth/start", {{"email", text_or_null(params, "email")}});
  auto answer = call_service(context, params, call);
  if (!answer) return answer;
  return Json();
}

// Trades a code for a token and returns it only once it has been checked. Bytes above 0x7F fail
// the character test either way: they are negative where char is signed, and above 0x7E where it
// is not.
Expected<Json, AiError> auth_verify(RequestContext& context, const Json& params) {
  ServiceCall call =
      service_call("POST", "/v1/auth/verify",
                   {{"code", text_or_null(params, "code")}, {"email", text_or_null(params, "email")}});
  call.refused = {"auth", "That code didn't work. Ask for a new code and try again."};
  auto answer = call_service(context, params, call);
  if (!answer) return answer;
  const Json& token = member(*answer, "token");
  if (!token.is_string() || token.get_ref<const std::string&>().empty())
    return unexpected(new_ai_error("server", "The Ardel service didn't send a sign-in token."));
  // The token goes into a header of every later request: visible ASCII only.
  for (const char c : token.get_ref<const std::string&>())
    if (c < 0x21 || c > 0x7E)
      return unexpected(new_ai_error("server", "The sign-in service answered in a way Ardel couldn't read."));
  return Json{{"token", token}};
}

// The answer is decoded to check its form, and only the email is passed on.
Expected<Json, AiError> account(RequestContext& context, const Json& params) {
  ServiceCall call = service_call("GET", "/v1/account", nullptr, true);
  auto answer = call_service(context, params, call);
  if (!answer) return answer;
  auto decoded = account_from_json(*answer);
  if (!decoded)
    return unexpected(
        new_ai_error_owned("server", "The Ardel service sent an account Ardel couldn't read: " + decoded.error()));
  return Json{{"email", decoded->email}};
}

Expected<Json, AiError> sign_out(RequestContext& context, const Json& params) {
  // Without this, needs_token would turn signing out while signed out into an error.
  if (!token_of(params)) return Json();  // nothing to end
  ServiceCall call = service_call("POST", "/v1/auth/sign-out", Json::object(), true);
  auto answer = call_service(context, params, call);
  if (!answer) return answer;
  return Json();
}

// Works without a sign-in. `meta` is passed on as it came, whatever its type, while the other two
// must be text or become null.
Expected<Json, AiError> feedback(RequestContext& context, const Json& params) {
  ServiceCall call = service_call("POST", "/v1/feedback",
                                  {{"kind", text_or_null(params, "kind")},
                                   {"meta", member(params, "meta")},
                                   {"text", text_or_null(params, "text")}});
  auto answer = call_service(context, params, call);
  if (!answer) return answer;
  return Json();
}

Expected<Json, AiError> transcribe(RequestContext& context, const Json& params) {
  const Json& seconds = member(params, "seconds");
  ServiceCall call = service_call("POST", "/v1/transcribe",
                                  {{"audio", text_or_null(params, "audio")},
                                   {"mime", text_or_null(params, "mime")},
                                   {"seconds", seconds.is_number() ? seconds : Json()}},
                                  true);
  auto answer = call_service(context, params, call);
  if (!answer) return answer;
  const Json& text = member(*answer, "text");
  // The reply holds a string even when the service sent none, so the caller need not handle null.
  return Json{{"text", text.is_string() ? text : Json("")}};
}

}  // namespace ardel::core
