/*
 * Parses JSON text into nlohmann values through its own event handler, which lets it limit nesting
 * and decide what a repeated key does. ValueBuilder assembles the value while sax_parse feeds it
 * events. One path keeps repeated members in an ordered value; the other, behind read_json_text,
 * lets the later one win and tries again with lone surrogates replaced. The stored-text readers at
 * the end build on that path and turn a failure into none, an empty object or null.
 */
#include "records/stored_text.hpp"
#include "records/surrogates.hpp"

#include <string>
#include <utility>
#include <vector>

namespace ardel::records {
namespace {

// For {"a":1,"a":2}, Keep holds both members in text order, and LaterWins holds one with the value
// 2.
enum class Repeats { Keep, LaterWins };

// Builds a value from parser events. Only the open containers are on the stack, and
// nothing is ever added to a container below the top, so its pointers stay valid.
template <class J, Repeats repeats>
class ValueBuilder {
 public:
  using string_t = typename J::string_t;

  // Each event function returns whether parsing should go on; a false return makes sax_parse stop
  // and return false.
  bool null() { return put(J(nullptr)); }
  bool boolean(bool value) { return put(J(value)); }
  bool number_integer(typename J::number_integer_t value) { return put(J(value)); }
  bool number_unsigned(typename J::number_unsigned_t value) { return put(J(value)); }
  bool number_float(typename J::number_float_t value, const string_t&) { return put(J(value)); }
  bool string(string_t& value) { return put(J(std::move(value))); }
  bool binary(typename J::binary_t& value) { return put(J::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(J::object()); }
  bool start_array(std::size_t) { return open(J::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // Held until the value's event arrives. One slot is enough even with nesting, because a
  // container is placed in its parent before its own keys are read.
  bool key(string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    return false;
  }

  J take() { return std::move(root_); }
  bool too_deep() const { return too_deep_; }
  // A stop for depth comes from open and not from parse_error, so error_ is empty then and the
  // reason has to be supplied here.
  std::string error() const { return too_deep_ ? too_deep_reason() : error_; }

 private:
  // Returns the address of the value in its final place, which open needs in order to fill a
  // container there.
  J* insert(J value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    J& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    if constexpr (repeats == Repeats::Keep) {
      using Members = typename J::object_t::Container;
      // ordered_map's own emplace refuses a key it already has. Appending through its underlying
      // vector bypasses that check and so keeps the repeat.
      auto& members = static_cast<Members&>(parent.template get_ref<typename J::object_t&>());
      members.emplace_back(std::move(key_), std::move(value));
      return &members.back().second;
    } else {
      // Finds the earlier member or creates a new one, then overwrites it. An earlier container
      // under this key is already closed, so no pointer in open_ leads into it.
      J& slot = parent[key_];
      slot = std::move(value);
      return &slot;
    }
  }

  bool put(J value) {
    insert(std::move(value));
    return true;
  }

  bool open(J container) {
    // Tested before the container is added: 256 may be open at once, and the 257th is refused.
    if (open_.size() >= kMaxJsonDepth) {
      too_deep_ = true;
      return false;
    }
    open_.push_back(insert(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  J root_;
  std::vector<J*> open_;
  string_t key_;
  std::string error_;
  bool too_deep_ = false;
};

template <class J, Repeats repeats>
Decoded<J> parse_with(std::string_view text) {
  ValueBuilder<J, repeats> builder;
  if (!J::sax_parse(text.begin(), text.end(), &builder)) return unexpected(builder.error());
  return builder.take();
}

Expected<Json, JsonTextFault> read_later_wins(std::string_view text) {
  ValueBuilder<Json, Repeats::LaterWins> builder;
  if (!Json::sax_parse(text.begin(), text.end(), &builder))
    return unexpected(builder.too_deep() ? JsonTextFault::TooDeep : JsonTextFault::Malformed);
  return builder.take();
}

}  // namespace

Decoded<OrderedJson> parse_keeping_repeats(std::string_view text) {
  return parse_with<OrderedJson, Repeats::Keep>(text);
}

// Members are visited in text order, so a later repeat overwrites an earlier one, just as
// LaterWins does. It recurses once per level, so its stack use follows the depth of the value.
Json without_repeats(const OrderedJson& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(without_repeats(element));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& member : value.items()) out[member.key()] = without_repeats(member.value());
    return out;
  }
  return Json(value);
}

}  // namespace ardel::records

namespace ardel {

std::string too_deep_reason() { return "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

Expected<Json, JsonTextFault> read_json_text(std::string_view text) {
  auto read = records::read_later_wins(text);
  // Only a malformed text is worth a second try; one that is too deep is returned at once with
  // that fault.
  if (read || read.error() != JsonTextFault::Malformed) return read;
  // The parser refuses a lone surrogate escape; such a text is read again with U+FFFD there.
  const std::string replaced = with_lone_surrogates_replaced(text);
  // Nothing was replaced, so a second parse would fail in the same way.
  if (replaced == text) return read;
  return records::read_later_wins(replaced);
}

std::optional<Json> parse_json_text(std::string_view text) {
  auto parsed = read_json_text(text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace ardel

namespace ardel {

Json stored_object(std::string_view text) {
  auto parsed = parse_json_text(text);
  // Well-formed text of another kind, such as a list or a number, also gives the empty object.
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(*parsed);
}

// A stored "null" and a text that cannot be read give the same result, so callers cannot tell them
// apart.
Json stored_value_or_null(std::string_view text) {
  auto parsed = parse_json_text(text);
  return parsed ? std::move(*parsed) : Json(nullptr);
}

}  // namespace ardel
