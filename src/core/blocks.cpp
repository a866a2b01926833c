// The board block contract, as the front end draws blocks: the writer keeps every field
// within its type and limit. Lengths count UTF-16 code units, as the web view does.
#include <array>
#include <cmath>

#include <curl/curl.h>

#include "core/core.hpp"
#include "core/request.hpp"

namespace ardel::core {
namespace {

using Fault = std::optional<std::string>;

// Counts from the UTF-8 bytes without decoding: continuation bytes add nothing, other bytes add 1,
// and a four-byte lead adds a second. A one-byte, a two-byte and a four-byte character, 7 bytes in
// all, give 1 + 1 + 2 = 4 units.
std::size_t utf16_length(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // a lead byte starts a code point
    if ((c & 0xF8) == 0xF0) ++units;  // four-byte sequences are surrogate pairs
  }
  return units;
}

// One JSON object with the name that faults give it. The object is held by reference, so it must
// outlive the Field. Each method returns nothing when the key is in order, else the fault text.
struct Field {
  const Json& object;
  std::string where;  // "block q1"

  Fault text(const char* key, std::size_t min, std::size_t max, bool required = true) const {
    const Json& value = member(object, key);
    // Only a key that is truly absent counts as missing; an explicit null goes on to the type test
    // and is refused, even for an optional field.
    if (value.is_null() && !object.contains(key)) {
      if (!required) return std::nullopt;
      return where + " has no `" + key + "`";
    }
    if (!value.is_string()) return where + ": `" + key + "` must be a text";
    const std::size_t length = utf16_length(value.get_ref<const std::string&>());
    if (length < min || length > max)
      return where + ": `" + key + "` must have " + std::to_string(min) + " to " + std::to_string(max) +
             " characters, not " + std::to_string(length);
    return std::nullopt;
  }
  // The minimum of 0 lets an empty text pass; an optional field that must not be empty calls
  // `text` with `required` set to false instead.
  Fault optional_text(const char* key, std::size_t max) const { return text(key, 0, max, false); }

  Fault one_of(const char* key, std::initializer_list<std::string_view> values, bool required = true) const {
    // An explicit null is present, so it is compared and refused even when the key is optional.
    if (!object.contains(key) && !required) return std::nullopt;
    const Json& value = member(object, key);
    if (value.is_string())
      for (std::string_view allowed : values)
        if (value.get_ref<const std::string&>() == allowed) return std::nullopt;
    std::string list;
    for (std::string_view allowed : values) list += (list.empty() ? "" : ", ") + std::string(allowed);
    return where + ": `" + key + "` must be one of " + list;
  }

  Fault number(const char* key, bool required = true) const {
    if (!object.contains(key) && !required) return std::nullopt;
    const Json& value = member(object, key);
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      return where + ": `" + key + "` must be a number";
    return std::nullopt;
  }

  Fault list(const char* key, std::size_t min, std::size_t max, bool required = true) const {
    if (!object.contains(key) && !required) return std::nullopt;
    const Json& value = member(object, key);
    if (!value.is_array()) return where + ": `" + key + "` must be a list";
    if (value.size() < min || value.size() > max)
      return where + ": `" + key + "` must have " + std::to_string(min) + " to " + std::to_string(max) +
             " entries";
    return std::nullopt;
  }

  Fault text_list(const char* key, std::size_t min, std::size_t max, std::size_t text_max) const {
    // Passing `list` proves the key is there and holds an array, which the `object[key]` below
    // relies on: on a const object that operator needs an existing key.
    if (auto fault = list(key, min, max)) return fault;
    for (const Json& entry : object[key])
      if (!entry.is_string() || utf16_length(entry.get<std::string>()) < 1 ||
          utf16_length(entry.get<std::string>()) > text_max)
        return where + ": every entry of `" + key + "` must be a text of 1 to " + std::to_string(text_max) +
               " characters";
    return std::nullopt;
  }
};

// Leaves the enclosing function with the first fault, so a line after it can rely on what it
// checked. The function must return a Fault or something it converts to.
#define ARDEL_CHECK(expression) \
  if (Fault fault = (expression)) return fault

const std::initializer_list<std::string_view> kChalk = {"text", "now", "label", "fix", "ok"};

Fault check_plot(const Field& block) {
  const Json& plot = member(block.object, "plot");
  if (!plot.is_object()) return block.where + " has no `plot` object";
  Field field{plot, block.where + " plot"};
  for (const char* range : {"x", "y"}) {
    // `x` is required and `y` may be left out, but a `y` that is present must have the same form.
    if (std::string_view(range) == "y" && !plot.contains("y")) continue;
    const Json& value = member(plot, range);
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
      return field.where + ": `" + range + "` must be two numbers";
  }
  ARDEL_CHECK(field.list("curves", 1, 4));
  for (const Json& curve : plot["curves"]) {
    Field c{curve, field.where + " curve"};
    if (!curve.is_object()) return c.where + " must be an object";
    ARDEL_CHECK(c.text("expr", 1, 200));
    ARDEL_CHECK(c.optional_text("label", 40));
    ARDEL_CHECK(c.one_of("color", kChalk, false));
  }
  if (plot.contains("shade")) {
    Field s{plot["shade"], field.where + " shade"};
    if (!s.object.is_object()) return s.where + " must be an object";
    ARDEL_CHECK(s.text("expr", 1, 200));
    ARDEL_CHECK(s.number("from"));
    ARDEL_CHECK(s.number("to"));
    ARDEL_CHECK(s.optional_text("label", 40));
    ARDEL_CHECK(s.one_of("color", kChalk, false));
  }
  ARDEL_CHECK(field.list("points", 0, 8, false));
  // Absent points take the empty list. The conditional yields a temporary copy, which the loop
  // keeps alive until it ends.
  for (const Json& point : member(plot, "points").is_array() ? plot["points"] : Json::array()) {
    Field p{point, field.where + " point"};
    if (!point.is_object()) return p.where + " must be an object";
    ARDEL_CHECK(p.number("x"));
    ARDEL_CHECK(p.number("y"));
    ARDEL_CHECK(p.optional_text("label", 40));
  }
  ARDEL_CHECK(field.optional_text("xLabel", 20));
  return field.optional_text("yLabel", 20);
}

// Expects `type` to be one of the names check_block allows: whatever matches no branch is checked
// as a note.
Fault check_block_body(const Field& block, const std::string& type) {
  if (type == "explanation") {
    ARDEL_CHECK(block.optional_text("title", 120));
    return block.text("body", 1, 6000);
  }
  if (type == "math") {
    ARDEL_CHECK(block.optional_text("title", 120));
    ARDEL_CHECK(block.list("steps", 1, 20));
    for (const Json& step : block.object["steps"]) {
      Field s{step, block.where + " step"};
      if (!step.is_object()) return s.where + " must be an object";
      ARDEL_CHECK(s.text("latex", 1, 600));
      ARDEL_CHECK(s.optional_text("note", 200));
      if (step.contains("highlight") && !step["highlight"].is_boolean())
        return s.where + ": `highlight` must be true or false";
    }
    return std::nullopt;
  }
  if (type == "diagram") {
    ARDEL_CHECK(block.one_of("kind", {"plot", "mermaid", "svg"}));
    ARDEL_CHECK(block.optional_text("title", 120));
    ARDEL_CHECK(block.optional_text("caption", 300));
    // The one_of check above has proved that `kind` is a text, so get_ref cannot throw.
    const std::string& kind = block.object["kind"].get_ref<const std::string&>();
    if (kind == "mermaid") return block.text("source", 1, 4000);
    if (kind == "svg") return block.text("svg", 1, 40000);
    return check_plot(block);
  }
  if (type == "quiz") {
    ARDEL_CHECK(block.one_of("mode", {"check", "practice"}));
    ARDEL_CHECK(block.text("question", 1, 1500));
    ARDEL_CHECK(block.list("choices", 2, 6));
    bool answer_found = false;
    // May be null here; null equals no text id, and the check after the loop then reports the
    // missing field.
    const Json& answer = member(block.object, "answer");
    for (const Json& choice : block.object["choices"]) {
      Field c{choice, block.where + " choice"};
      if (!choice.is_object()) return c.where + " must be an object";
      ARDEL_CHECK(c.text("id", 1, 4));
      ARDEL_CHECK(c.text("text", 1, 500));
      if (choice["id"] == answer) answer_found = true;
    }
    ARDEL_CHECK(block.text("answer", 1, 4));
    // With choices a and b, an answer of c has a valid length but is refused here.
    if (!answer_found) return block.where + ": `answer` must be the id of one of its choices";
    ARDEL_CHECK(block.text("lookAgain", 1, 600));
    // Optional, but at least one character when present.
    return block.text("explanation", 1, 1500, false);
  }
  if (type == "flashcard") {
    ARDEL_CHECK(block.text("front", 1, 600));
    ARDEL_CHECK(block.text("back", 1, 800));
    return block.optional_text("source", 120);
  }
  if (type == "exercise") {
    ARDEL_CHECK(block.text("title", 1, 120));
    ARDEL_CHECK(block.text("prompt", 1, 3000));
    ARDEL_CHECK(block.one_of("language",
                             {"python", "javascript", "typescript", "java", "c", "cpp", "sql", "math", "text"}));
    ARDEL_CHECK(block.optional_text("starter", 4000));
    return block.text_list("checks", 1, 8, 160);
  }
  if (type == "hint") return block.text_list("steps", 1, 3, 600);
  if (type == "source") {
    ARDEL_CHECK(block.one_of("kind", {"book", "web", "course", "video", "paper"}));
    ARDEL_CHECK(block.text("title", 1, 200));
    ARDEL_CHECK(block.text("citation", 1, 300));
    ARDEL_CHECK(block.optional_text("url", 500));
    if (block.object.contains("url")) {
      CURLU* url = curl_url();
      // With flags 0 libcurl guesses no scheme, so a bare path or host name fails to parse. A null
      // handle also counts as not absolute.
      const bool absolute =
          url != nullptr &&
          curl_url_set(url, CURLUPART_URL, block.object["url"].get<std::string>().c_str(), 0) == CURLUE_OK;
      // Freed before the return below, so a refused address does not leak the handle; null is
      // accepted.
      curl_url_cleanup(url);
      if (!absolute) return block.where + ": `url` must be an absolute address";
    }
    return block.optional_text("quote", 300);
  }
  // note
  ARDEL_CHECK(block.one_of("tone", {"fix", "praise"}));
  ARDEL_CHECK(block.text("file", 1, 200));
  if (block.object.contains("line")) {
    const Json& line = block.object["line"];
    // A float such as 3.0 is not an integer type in the JSON value and is refused, as is 0.
    if (!line.is_number_integer() || line.get<std::int64_t>() < 1)
      return block.where + ": `line` must be a positive whole number";
  }
  return block.text("text", 1, 300);
}

// Checks `type` and `id` first, since choosing the body check and naming the block need both as
// texts. At index 2 with id q1, body faults begin with "block 3 (q1)".
Fault check_block(const Json& block, std::size_t index) {
  const std::string where = "block " + std::to_string(index + 1);
  if (!block.is_object()) return where + " must be an object";
  Field field{block, where};
  ARDEL_CHECK(field.one_of(
      "type", {"explanation", "math", "diagram", "quiz", "flashcard", "exercise", "hint", "source", "note"}));
  ARDEL_CHECK(field.text("id", 1, 64));
  return check_block_body(Field{block, where + " (" + block["id"].get<std::string>() + ")"},
                          block["type"].get<std::string>());
}

Fault check_blocks(const Json& blocks, std::size_t min, std::size_t max) {
  if (!blocks.is_array()) return "`blocks` must be a list";
  if (blocks.size() < min || blocks.size() > max)
    return "`blocks` must have " + std::to_string(min) + " to " + std::to_string(max) + " blocks";
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (Fault fault = check_block(blocks[i], i)) return fault;
  // Runs after every block has passed, so each id is known to be a text. Comparing all pairs stays
  // cheap: 40 blocks, the largest maximum used here, make 780 pairs.
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (std::size_t j = i + 1; j < blocks.size(); ++j)
      if (blocks[i]["id"] == blocks[j]["id"])
        return "block ids must differ: " + blocks[i]["id"].get<std::string>() + " repeats";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> lesson_document_fault(const Json& lesson) {
  if (!lesson.is_object()) return "the lesson must be an object";
  Field field{lesson, "the lesson"};
  ARDEL_CHECK(field.text("id", 1, 64));
  ARDEL_CHECK(field.text("title", 1, 120));
  ARDEL_CHECK(field.optional_text("course", 60));
  if (lesson.contains("part")) {
    const Json& part = lesson["part"];
    // member gives null when `part` is not an object or lacks the key, so both cases come out as
    // not positive.
    auto positive = [&](const char* key) {
      const Json& value = member(part, key);
      return value.is_number_integer() && value.get<std::int64_t>() >= 1;
    };
    if (!positive("n") || !positive("of"))
      return std::string("the lesson's `part` must hold positive whole numbers `n` and `of`");
  }
  return check_blocks(member(lesson, "blocks"), 1, 40);
}

// Unlike a lesson, a board may have no blocks. Each id must also be tied to its item, and the
// shared checks run first so that the ids can be read as texts.
std::optional<std::string> board_blocks_fault(const Json& blocks, std::string_view item_id) {
  ARDEL_CHECK(check_blocks(blocks, 0, 40));
  const std::string prefix = std::string(item_id) + "-";
  for (const Json& block : blocks) {
    const std::string& id = block["id"].get_ref<const std::string&>();
    // For item t-3 the prefix is t-3-, so t-3-q1 passes, while t-3- alone and t-3-q-1 fail. The
    // hyphen search starts after the prefix, so hyphens in the item's own id do not count.
    if (id.rfind(prefix, 0) != 0 || id.size() == prefix.size() || id.find('-', prefix.size()) != std::string::npos)
      return "block id " + id + " must be " + prefix + " followed by a short id without a hyphen";
  }
  return std::nullopt;
}

}  // namespace ardel::core
