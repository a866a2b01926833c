// Stored-text readers: any text reads as a value or as nothing, never crashes, and a value
// read writes back to a text that reads as the same value.

#include "fuzz_support.hpp"
#include "records/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ardel;
  const std::string_view text = fuzz::as_text(data, size);
  const auto parsed = parse_json_text(text);
  const auto read = read_json_text(text);
  fuzz::check(parsed.has_value() == read.has_value(), "parse_json_text and read_json_text agree");
  if (parsed) {
    const std::string written = to_json_text(*parsed);
    const auto again = parse_json_text(written);
    fuzz::check(again.has_value(), "written text reads back");
    fuzz::check(*again == *parsed, "written text reads back as the same value");
    fuzz::check(to_json_text(*again) == written, "writing is stable");
  }
  stored_texts(text);
  stored_object(text);
  stored_value_or_null(text);
  setup_questions_from_text(text);
  read_questions_from_text(text);
  BoardItemRow row;
  row.move = text;
  row.blocks = text;
  board_item_from_row(row);
  return 0;
}
