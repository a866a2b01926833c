#pragma once
// The arguments of one call and their decoding by key, with the bridge's texts. Part of
// "lib/lib.hpp".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/records.hpp"
#include "shell/bridge.hpp"

namespace ardel {

//! "command {} missing required key {}": the key is absent, or the arguments are not an
//! object.
std::string missing_key_reason(std::string_view command, std::string_view key);
//! The reason for any argument of a call that carried raw bytes instead of JSON.
std::string bytes_payload_reason(std::string_view command, std::string_view key);
//! "invalid args `{}` for command `{}`: {}", the text a bad argument is answered with.
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

namespace lib_detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace lib_detail

//! The arguments of one call. Keys are matched exactly; keys nobody asks for are ignored.
//! A body that is not a JSON object holds no key at all; one nesting deeper than
//! kMaxJsonDepth refuses every argument.
class Arguments {
 public:
  //! Reads the call's body; nothing is decoded yet.
  static Arguments of(const shell::Invocation& call);
  Arguments(Json value, bool raw) : value_(std::move(value)), raw_(raw) {}

  //! Decodes the argument `key` of `command` as T: a record or a value through the
  //! records' decoders (their messages are the reasons), Json unchanged (null included),
  //! std::optional<T> absent for a missing key or null. The failure is the whole
  //! invalid-args text.
  template <class T>
  Expected<T, std::string> decode(std::string_view command, std::string_view key) const {
    if (raw_) return unexpected(invalid_args_text(key, command, bytes_payload_reason(command, key)));
    if (too_deep_) return unexpected(invalid_args_text(key, command, too_deep_reason()));
    const Json* found = find(key);
    if constexpr (lib_detail::IsOptional<T>::value) {
      if (found == nullptr || found->is_null()) return T{};
      auto inner = decode_value<typename T::value_type>(*found, command, key);
      if (!inner) return unexpected(std::move(inner.error()));
      return T(std::move(*inner));
    } else {
      if (found == nullptr) return unexpected(invalid_args_text(key, command, missing_key_reason(command, key)));
      return decode_value<T>(*found, command, key);
    }
  }

 private:
  template <class T>
  static Expected<T, std::string> decode_value(const Json& value, std::string_view command, std::string_view key) {
    if constexpr (std::is_same_v<T, Json>) {
      return value;
    } else {
      Decoded<T> decoded = decode_json<T>(value);
      if (!decoded) return unexpected(invalid_args_text(key, command, decoded.error()));
      return std::move(*decoded);
    }
  }

  const Json* find(std::string_view key) const;

  Json value_;
  bool raw_;
  bool too_deep_ = false;
};

}  // namespace ardel
