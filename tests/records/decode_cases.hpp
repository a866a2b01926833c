#pragma once
// A table of decoding cases: an input text and either the record it gives or the exact
// failure message.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "records/records.hpp"

namespace ardel::testing {

template <class T>
struct DecodeCase {
  const char* name;
  const char* input;
  std::variant<T, std::string> want;  // the record, or the failure message
};

// Runs every case through `decode`, which takes the input text.
template <class T, class Decode>
void expect_decodes(const std::vector<DecodeCase<T>>& cases, Decode decode) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded<T> got = decode(std::string(c.input));
    if (const T* record = std::get_if<T>(&c.want)) {
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_TRUE(*got == *record);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), std::get<std::string>(c.want));
    }
  }
}

// Decodes the input the way replies and arguments are: read into a JSON value first.
template <class T, class Decoder>
auto from_value(Decoder decoder) {
  return [decoder](const std::string& text) -> Decoded<T> { return decoder(Json::parse(text)); };
}

}  // namespace ardel::testing
