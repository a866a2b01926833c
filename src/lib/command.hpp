#pragma once
// A command row of the table: its name, kind, error form, argument decoders and body.
// Part of "lib/lib.hpp".
//
//   sync_command("list_files", ErrorForm::Text,
//                args(integer("courseId"), optional_integer("assignmentId")),
//                [](const CommandContext& context, std::int64_t course_id,
//                   std::optional<std::int64_t> assignment_id) { ... return result; })
//
// The arguments are decoded in the listed order before the body runs; the first bad one
// answers the call with its invalid-args text. A body returns an Expected<T, std::string>
// (text-form errors), an Expected<T, AiError> (error values), a plain value, RawBytes or
// a ready shell::Answer; an asynchronous body returns the same inside asio::awaitable.
// An exception that escapes a body aborts the command and is answered in its error form
// (a db::Error as the database's text).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "lib/arguments.hpp"
#include "lib/runtime.hpp"
#include "records/records.hpp"
#include "shell/bridge.hpp"

namespace ardel {

struct AppState;

enum class CommandKind {
  Sync,   // runs to completion on the main thread inside invoke_dispatch
  Async,  // handed to a task on the worker pool; the task decodes and answers
};

//! How a failing command reaches the page.
enum class ErrorForm {
  Text,   // a JSON string
  Value,  // an AiError as {"kind","message"}
  None,   // the command has no failure of its own; an aborted one answers a text
};

//! What a body may reach besides its JSON arguments. Valid for the whole of a body,
//! asynchronous ones included: all three outlive every command.
struct CommandContext {
  AppState& state;
  shell::Host& host;
  Runtime& runtime;
};

//! A success answered as raw bytes (an ArrayBuffer on the page).
struct RawBytes {
  std::string data;
};

// ---------------------------------------------------------------------------------------
// Argument decoders

//! One argument: its key and, by T, how it is decoded (see Arguments::decode).
template <class T>
struct Arg {
  std::string_view key;
};

template <class T>
constexpr Arg<T> arg(std::string_view key) {
  return {key};
}
constexpr Arg<std::int64_t> integer(std::string_view key) { return {key}; }
constexpr Arg<std::optional<std::int64_t>> optional_integer(std::string_view key) { return {key}; }
constexpr Arg<double> number(std::string_view key) { return {key}; }
constexpr Arg<std::string> text(std::string_view key) { return {key}; }
constexpr Arg<std::optional<std::string>> optional_text(std::string_view key) { return {key}; }
constexpr Arg<bool> boolean(std::string_view key) { return {key}; }
constexpr Arg<std::optional<bool>> optional_boolean(std::string_view key) { return {key}; }
constexpr Arg<std::vector<std::string>> text_list(std::string_view key) { return {key}; }
constexpr Arg<std::vector<std::int64_t>> integer_list(std::string_view key) { return {key}; }
//! Any JSON value, null included.
constexpr Arg<Json> json_value(std::string_view key) { return {key}; }
constexpr Arg<std::optional<Json>> optional_json_value(std::string_view key) { return {key}; }

//! The arguments of a command, in decoding order.
template <class... T>
struct ArgList {
  std::tuple<Arg<T>...> keys;
};

template <class... T>
constexpr ArgList<T...> args(Arg<T>... keys) {
  return {{keys...}};
}
constexpr ArgList<> no_args() { return {}; }

//! Decodes every argument in order; the first failure is the call's invalid-args text.
template <class... T>
Expected<std::tuple<T...>, std::string> decode_arguments(const Arguments& arguments, std::string_view command,
                                                         const ArgList<T...>& list) {
  return [&]<std::size_t... I>(std::index_sequence<I...>)->Expected<std::tuple<T...>, std::string> {
    std::tuple<std::optional<T>...> decoded;
    std::optional<std::string> failure;
    (
        [&] {
          if (failure) return;
          auto value = arguments.decode<T>(command, std::get<I>(list.keys).key);
          if (value) {
            std::get<I>(decoded).emplace(std::move(*value));
          } else {
            failure = std::move(value.error());
          }
        }(),
        ...);
    if (failure) return unexpected(std::move(*failure));
    return std::tuple<T...>(std::move(*std::get<I>(decoded))...);
  }
  (std::index_sequence_for<T...>{});
}

// ---------------------------------------------------------------------------------------
// Answers

namespace lib_detail {
template <class T>
struct IsExpected : std::false_type {};
template <class T, class E>
struct IsExpected<Expected<T, E>> : std::true_type {};
template <class T>
struct IsAwaitable : std::false_type {};
template <class T>
struct IsAwaitable<asio::awaitable<T>> : std::true_type {};
}  // namespace lib_detail

//! A success value as the page receives it: Unit and none as `null`, RawBytes as bytes,
//! WrittenJson as its text, anything else as its compact JSON text (records keep their declared key order).
template <class T>
shell::Answer success_answer(T&& value) {
  using Value = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<Value, shell::Answer>) {
    return std::forward<T>(value);
  } else if constexpr (std::is_same_v<Value, Unit>) {
    return shell::Answer::json("null");
  } else if constexpr (std::is_same_v<Value, WrittenJson>) {
    return shell::Answer::json(std::forward<T>(value).text);
  } else if constexpr (std::is_same_v<Value, RawBytes>) {
    return shell::Answer::bytes(std::forward<T>(value).data);
  } else if constexpr (lib_detail::IsOptional<Value>::value) {
    if (!value) return shell::Answer::json("null");
    return success_answer(*std::forward<T>(value));
  } else {
    return shell::Answer::json(to_json_text(OrderedJson(std::forward<T>(value))));
  }
}

//! A body's outcome as the answer to its call.
template <class T>
shell::Answer to_answer(T&& outcome) {
  using Outcome = std::remove_cvref_t<T>;
  if constexpr (lib_detail::IsExpected<Outcome>::value) {
    if (outcome) return success_answer(std::move(*outcome));
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(outcome.error())>, AiError>) {
      return shell::Answer::error(ai_error_to_ipc(std::move(outcome.error())));
    } else {
      return shell::Answer::error(text_error_to_ipc(std::string(std::move(outcome.error()))));
    }
  } else {
    return success_answer(std::forward<T>(outcome));
  }
}

//! The answer of a command aborted by an exception, in the command's error form.
shell::Answer aborted_answer(ErrorForm form, const std::exception& failure);

// ---------------------------------------------------------------------------------------
// Rows

struct Command {
  std::string_view name;
  CommandKind kind;
  ErrorForm errors;
  std::vector<std::string_view> keys;  // the argument keys, in decoding order
  //! Answers the call (synchronous) or hands it to a task that will (asynchronous).
  std::function<void(const CommandContext&, shell::Invocation&)> start;
};

namespace lib_detail {

template <class... T>
std::vector<std::string_view> key_names(const ArgList<T...>& list) {
  return std::apply([](const auto&... each) { return std::vector<std::string_view>{each.key...}; }, list.keys);
}

template <class Body, class... T>
asio::awaitable<void> run_async_call(Body body, ArgList<T...> list, std::string_view name, ErrorForm errors,
                                     CommandContext context, shell::Invocation call) {
  // Everything the body uses (body, context, the decoded values) lives in this frame
  // until it has finished.
  auto decoded = decode_arguments(Arguments::of(call), name, list);
  if (!decoded) {
    call.responder.respond(shell::Answer::error(text_error_to_ipc(std::move(decoded.error()))));
    co_return;
  }
  std::optional<shell::Answer> answer;
  try {
    auto finished = std::apply([&](auto&... values) { return body(context, std::move(values)...); }, *decoded);
    answer = to_answer(co_await std::move(finished));
  } catch (const std::exception& failure) {
    answer = aborted_answer(errors, failure);
  }
  call.responder.respond(std::move(*answer));
}

}  // namespace lib_detail

//! A command that runs on the main thread and answers before invoke_dispatch returns.
//! Body: (const CommandContext&, T...) -> outcome.
template <class... T, class Body>
Command sync_command(std::string_view name, ErrorForm errors, ArgList<T...> list, Body body) {
  static_assert(std::is_invocable_v<const Body&, const CommandContext&, T...>,
                "the body takes the context and the listed arguments");
  static_assert(!lib_detail::IsAwaitable<std::invoke_result_t<const Body&, const CommandContext&, T...>>::value,
                "a synchronous body does not suspend");
  auto keys = lib_detail::key_names(list);
  return Command{name, CommandKind::Sync, errors, std::move(keys),
                 [name, errors, list, body](const CommandContext& context, shell::Invocation& call) {
                   auto decoded = decode_arguments(Arguments::of(call), name, list);
                   if (!decoded) {
                     call.responder.respond(shell::Answer::error(text_error_to_ipc(std::move(decoded.error()))));
                     return;
                   }
                   shell::Answer answer;
                   try {
                     answer = to_answer(std::apply(
                         [&](auto&... values) { return body(context, std::move(values)...); }, *decoded));
                   } catch (const std::exception& failure) {
                     answer = aborted_answer(errors, failure);
                   }
                   call.responder.respond(std::move(answer));
                 }};
}

//! A command handed to a task on the worker pool at once; the task decodes the arguments,
//! awaits the body and answers. Body: (const CommandContext&, T...) -> asio::awaitable<outcome>.
template <class... T, class Body>
Command async_command(std::string_view name, ErrorForm errors, ArgList<T...> list, Body body) {
  static_assert(std::is_invocable_v<Body&, const CommandContext&, T...>,
                "the body takes the context and the listed arguments");
  static_assert(lib_detail::IsAwaitable<std::invoke_result_t<Body&, const CommandContext&, T...>>::value,
                "an asynchronous body is a coroutine returning asio::awaitable");
  auto keys = lib_detail::key_names(list);
  return Command{
      name, CommandKind::Async, errors, std::move(keys),
      [name, errors, list, body](const CommandContext& context, shell::Invocation& call) {
        context.runtime.spawn(lib_detail::run_async_call(body, list, name, errors, context, std::move(call)));
      }};
}

}  // namespace ardel
