/*
 * Turns parsed JSON into typed C++ values, or into the message of the first failure met.
 * decode_value chooses a rule from the target type at compile time and calls itself for the
 * contents of optionals and lists. A type without a rule of its own goes to decode_record, which
 * reads an object by key or an array by position and returns to decode_value through decode_into
 * for the members. A failure at any depth is handed up unchanged and stops the work that would
 * follow.
 */
#pragma once
// The one decoder every record shares. A record describes itself by a Shape: its name and
// a table of fields (key, member, presence); the member's type picks the value rule.
// The same templates read a JSON value (members in ascending key order, each key once)
// and stored text (members in text order, repeats kept so that they can be refused).

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/decode.hpp"
#include "records/describe.hpp"
#include "records/stored_text.hpp"

namespace ardel::records {

// In an object only Required is looked at, so Optional and Defaulted behave alike there; they
// differ when a record is read from an array.
enum class Presence {
  Required,   // absent or null fails (null is accepted only by an optional member)
  Optional,   // absent and null both give none; the positional form still needs it
  Defaulted,  // absent gives the member's initial value, also at the end of an array
};

// The member's type is part of the field's type, so a record's fields differ in type and are kept
// in a tuple. The key is only a view: its text must outlive the table, as a string literal does.
template <class Record, class Member>
struct Field {
  std::string_view key;
  Member Record::*member;
  Presence presence;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member, Presence presence) {
  return {key, member, presence};
}

// Specialised per record: `name` (as messages name the struct) and `fields`.
template <class Record>
struct Shape;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

inline constexpr std::string_view kExpectText = "a string";
inline constexpr std::string_view kExpectInteger = "i64";
inline constexpr std::string_view kExpectReal = "f64";
inline constexpr std::string_view kExpectBoolean = "a boolean";
inline constexpr std::string_view kExpectList = "a sequence";
inline constexpr std::string_view kExpectFewer = "fewer elements in array";

// Declared ahead because decode_into calls it while its own definition, further down, leads back
// to decode_into through the records.
template <class T, class J>
Decoded<T> decode_value(const J& value);

// Calls `visit` with 0, 1, 2 and so on in table order; the comma fold fixes that order. There is
// no early exit, so a visitor that should stop after a failure has to test for it itself.
template <class Fields, class Visit>
constexpr void for_each_field(const Fields& fields, Visit&& visit) {
  std::apply(
      [&](const auto&... each) {
        std::size_t index = 0;
        (visit(index++, each), ...);
      },
      fields);
}

// On failure the target keeps its earlier value and only `failure` is set.
template <class Member, class J>
void decode_into(Member& target, const J& value, std::optional<DecodeError>& failure) {
  Decoded<Member> decoded = decode_value<Member>(value);
  if (decoded) {
    target = std::move(*decoded);
  } else {
    failure = std::move(decoded.error());
  }
}

// Walks the object's members and matches them against the table. A key that no field has is passed
// over without an error.
template <class Record, class J>
Decoded<Record> decode_by_key(const J& object) {
  constexpr auto& fields = Shape<Record>::fields;
  constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  // Value-initialised, so a field whose key is absent keeps the initial value from the struct's
  // declaration.
  Record record{};
  std::array<bool, count> seen{};
  std::optional<DecodeError> failure;
  for (const auto& member : object.items()) {
    const std::string& key = member.key();
    for_each_field(fields, [&](std::size_t index, const auto& each) {
      if (failure || each.key != key) return;
      // Tested before the value is decoded: {"id":1,"id":"x"} reports the duplicate field, not the
      // wrong type.
      if (seen[index]) {
        failure = duplicate_field(key);
        return;
      }
      seen[index] = true;
      decode_into(record.*each.member, member.value(), failure);
    });
    if (failure) return unexpected(std::move(*failure));
  }
  // Runs after all present members have decoded, so a bad value is reported ahead of a missing
  // key. Of several missing keys, the first in table order is named.
  for_each_field(fields, [&](std::size_t index, const auto& each) {
    if (!failure && !seen[index] && each.presence == Presence::Required) {
      failure = missing_field(each.key);
    }
  });
  if (failure) return unexpected(std::move(*failure));
  return record;
}

// Element 0 fills the first field of the table and so on, which makes the table's order part of
// the accepted format. With three fields, the last one Defaulted, two elements are enough; one
// element gives "invalid length 1, expected struct X with 3 elements".
template <class Record, class J>
Decoded<Record> decode_by_position(const J& array) {
  constexpr auto& fields = Shape<Record>::fields;
  constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  Record record{};
  std::optional<DecodeError> failure;
  const std::size_t size = array.size();
  for_each_field(fields, [&](std::size_t index, const auto& each) {
    if (failure) return;
    if (index < size) {
      decode_into(record.*each.member, array[index], failure);
    } else if (each.presence != Presence::Defaulted) {
      failure = invalid_length(index, struct_with_elements(Shape<Record>::name, count));
    }
  });
  if (failure) return unexpected(std::move(*failure));
  // Checked last, so a bad element among the known fields is reported before the surplus ones.
  if (size > count) return unexpected(invalid_length(size, kExpectFewer));
  return record;
}

template <class Record, class J>
Decoded<Record> decode_record(const J& value) {
  if (value.is_object()) return decode_by_key<Record>(value);
  if (value.is_array()) return decode_by_position<Record>(value);
  return unexpected(invalid_type_of(value, "struct " + std::string(Shape<Record>::name)));
}

template <class J>
Decoded<std::int64_t> decode_integer(const J& value) {
  // Must precede the test below, since is_number_integer() is also true for unsigned numbers and
  // get<std::int64_t>() would turn large ones negative. 9223372036854775807 passes; one more is an
  // invalid value. A real such as 5.0 fails both tests and is an invalid type.
  if (value.is_number_unsigned()) {
    const auto number = value.template get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return unexpected(invalid_value(describe(value), kExpectInteger));
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.template get<std::int64_t>();
  return unexpected(invalid_type_of(value, kExpectInteger));
}

template <class T, class J>
Decoded<T> decode_value(const J& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return unexpected(invalid_type_of(value, kExpectText));
    return value.template get<std::string>();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return decode_integer(value);
  } else if constexpr (std::is_same_v<T, double>) {
    // Whole numbers are accepted as well, so 5 decodes as 5.0.
    if (!value.is_number()) return unexpected(invalid_type_of(value, kExpectReal));
    return value.template get<double>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return unexpected(invalid_type_of(value, kExpectBoolean));
    return value.template get<bool>();
  } else if constexpr (std::is_same_v<T, Json>) {
    // A value read from stored text has another type than Json and is converted on the way out.
    if constexpr (std::is_same_v<J, Json>) {
      return value;
    } else {
      return without_repeats(value);
    }
  } else if constexpr (IsOptional<T>::value) {
    // Only null gives an empty optional. Other values follow the inner type's rule and keep its
    // message, so the text "x" for an optional integer says "expected i64".
    if (value.is_null()) return T{};
    auto inner = decode_value<typename T::value_type>(value);
    if (!inner) return unexpected(std::move(inner.error()));
    return T(std::move(*inner));
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array()) return unexpected(invalid_type_of(value, kExpectList));
    T list;
    list.reserve(value.size());
    for (const auto& element : value) {
      auto decoded = decode_value<typename T::value_type>(element);
      if (!decoded) return unexpected(std::move(decoded.error()));
      list.push_back(std::move(*decoded));
    }
    return list;
  } else {
    // Compiles only for a type that has a Shape specialisation.
    return decode_record<T>(value);
  }
}

}  // namespace ardel::records
