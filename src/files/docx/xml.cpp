/*
 * Sets up a libxml2 pull reader that draws bytes from a PartInput on demand, and gives the walks
 * their view of its current node. Errors raised during a walk land in the caller's ReaderError,
 * whose code and message the predicates at the end then sort into kinds. The attribute helpers
 * move the reader onto an attribute and back, so a walk can call them in any order while it stands
 * on an element.
 */
#include "files/docx/xml.hpp"

#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include "files/unicode_text.hpp"

namespace ardel::files {
namespace {

// Without XML_PARSE_HUGE, libxml2 keeps its own limits on nesting depth and text length; the depth
// and text-length checks below recognise those failures.
constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_COMPACT;

void keep_error(void* closure, xmlErrorPtr error) {
  auto& kept = *static_cast<ReaderError*>(closure);
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  const bool fatal = error->level == XML_ERR_FATAL;
  // The first error stands, except that a fatal one replaces an earlier non-fatal one, since the
  // fatal one ended the parse.
  if (kept.seen && (kept.fatal || !fatal)) return;
  kept = {true, fatal, error->code, error->message != nullptr ? error->message : "unknown error"};
  while (!kept.message.empty() && (kept.message.back() == '\n' || kept.message.back() == ' '))
    kept.message.pop_back();
}

int read_part_piece(void* part, char* buffer, int size) {
  return static_cast<PartInput*>(part)->read(buffer, size);
}

}  // namespace

Reader open_part_reader(PartInput& part, ReaderError& error) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  // The close callback is null because the caller owns the part. The reader keeps pointers to both
  // `part` and `error`, so both must stay alive while it is read.
  Reader reader(xmlReaderForIO(read_part_piece, nullptr, &part, nullptr, "UTF-8", kReaderOptions));
  if (reader) xmlTextReaderSetStructuredErrorHandler(reader.get(), keep_error, &error);
  return reader;
}

std::string_view node_name(xmlTextReader* reader) {
  const xmlChar* name = xmlTextReaderConstName(reader);
  return name == nullptr ? std::string_view() : reinterpret_cast<const char*>(name);
}

std::optional<std::string> attribute(xmlTextReader* reader, const char* name) {
  if (xmlTextReaderMoveToAttribute(reader, reinterpret_cast<const xmlChar*>(name)) != 1) return std::nullopt;
  const xmlChar* value = xmlTextReaderConstValue(reader);
  std::string held;
  if (value != nullptr) {
    // At most four bytes a character: the held characters lie within this many bytes.
    const std::string_view text(reinterpret_cast<const char*>(value),
                                ::strnlen(reinterpret_cast<const char*>(value), 4 * kMaxAttributeChars));
    std::size_t end = 0;
    for (std::size_t chars = 0; end < text.size(); ++end) {
      // Only bytes that begin a character are counted, so the loop stops at the start of the
      // 254th: 300 ASCII letters give 253 bytes, 300 two-byte letters 506.
      if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && chars++ == kMaxAttributeChars) break;
    }
    held = text.substr(0, whole_utf8_prefix(text.substr(0, end)));
  }
  // Back to the element, or the caller's next question about the node would be answered for the
  // attribute.
  xmlTextReaderMoveToElement(reader);
  return held;
}

std::optional<int> int_attribute(xmlTextReader* reader, const char* name) {
  const std::optional<std::string> text = attribute(reader, name);
  if (!text) return std::nullopt;
  int value = 0;
  const char* last = text->data() + text->size();
  // The whole value must be digits with at most a leading minus: "12" gives 12, while "12pt",
  // "+5", an empty value and one too large for int give nothing.
  const auto [end, error] = std::from_chars(text->data(), last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

bool is_on(const std::optional<std::string>& value, bool absent) {
  if (!value) return absent;
  return *value != "0" && *value != "false" && *value != "off";
}

bool property_is_on(xmlTextReader* reader) { return is_on(attribute(reader, "w:val"), true); }

bool is_former_properties(std::string_view name) { return name.starts_with("w:") && name.ends_with("Change"); }

bool is_removed_content(std::string_view name) { return name == "w:del" || name == "w:moveFrom"; }

bool is_reference_error(int code) {
  switch (code) {
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
      return true;
    default:
      return false;
  }
}

// libxml2 gives both its general error codes, so its messages tell them apart.
bool is_depth_error(const ReaderError& error) {
  return error.code == XML_ERR_INTERNAL_ERROR && error.message.find("Excessive depth") != std::string::npos;
}

bool is_text_length_error(const ReaderError& error) {
  return error.message.find("huge text") != std::string::npos;
}

}  // namespace ardel::files
