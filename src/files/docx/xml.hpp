#pragma once
// The pull reader the DOCX parts are walked with: its handle, the first error it reports,
// and element names and attributes as written in the XML.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <libxml/xmlreader.h>

#include "files/docx/part_input.hpp"

namespace ardel::files {

struct ReaderDeleter {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
using Reader = std::unique_ptr<xmlTextReader, ReaderDeleter>;

// The first serious error the reader reported.
struct ReaderError {
  bool seen = false;
  bool fatal = false;
  int code = 0;
  std::string message;
};

// A reader over the part (which must outlive it) that never touches the network, expands no
// entity and loads no DTD, reporting its errors into `error`; empty when out of memory.
Reader open_part_reader(PartInput& part, ReaderError& error);

// The name of the reader's current node, prefix included.
std::string_view node_name(xmlTextReader* reader);

// Whether the element records formatting as it was before a tracked change (w:pPrChange,
// w:rPrChange, w:sectPrChange, w:tblPrChange, ...): what it holds is not in effect.
bool is_former_properties(std::string_view name);

// Whether the element holds content a tracked change took out (w:del, w:moveFrom): once
// the changes are accepted it is gone.
bool is_removed_content(std::string_view name);

// Elements past this many in a part of definitions (numbering, styles, relationships) are
// not read: many times what the largest real documents hold, and little time.
inline constexpr std::size_t kMaxDefinitionElements = 250'000;

// Walks a small part (numbering, styles, relationships) element by element into
// `handler`'s `start(reader, name, empty)` and `end(name)`, passing over former properties
// whole, up to kMaxDefinitionElements elements or until `handler`'s `done()`; false when
// the part cannot be read or declares a document type, whose definitions are then not to
// be trusted.
template <class Handler>
bool walk_part_elements(PartInput& part, Handler& handler) {
  ReaderError error;
  const Reader reader = open_part_reader(part, error);
  if (!reader) return false;
  std::size_t elements = 0;
  int step = xmlTextReaderRead(reader.get());
  while (step == 1 && !handler.done()) {
    switch (xmlTextReaderNodeType(reader.get())) {
      case XML_READER_TYPE_ELEMENT: {
        if (++elements > kMaxDefinitionElements) return true;
        const std::string_view name = node_name(reader.get());
        const bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
        if (!empty && is_former_properties(name)) {
          step = xmlTextReaderNext(reader.get());
          continue;
        }
        handler.start(reader.get(), name, empty);
        break;
      }
      case XML_READER_TYPE_END_ELEMENT:
        handler.end(node_name(reader.get()));
        break;
      case XML_READER_TYPE_DOCUMENT_TYPE:
        return false;
      default:
        break;
    }
    step = xmlTextReaderRead(reader.get());
  }
  return !part.failure();
}

// Attribute values are held to this many characters, as Word holds its identifiers and
// names: what lies past them is never read.
inline constexpr std::size_t kMaxAttributeChars = 253;

// The value of the current element's attribute with this qualified name, if it has one, held
// to kMaxAttributeChars characters.
std::optional<std::string> attribute(xmlTextReader* reader, const char* name);

// The attribute's value as a whole decimal number; nothing when it is missing or is no number.
std::optional<int> int_attribute(xmlTextReader* reader, const char* name);

// An on/off value (ST_OnOff): "0", "false" and "off" are off, any other value is on;
// `absent` when there is none.
bool is_on(const std::optional<std::string>& value, bool absent);
// Whether an on/off property element (w:isLgl, w:b, ...) is on: its w:val is on, or it
// has none.
bool property_is_on(xmlTextReader* reader);

// Whether the error stands for a character reference or entity that cannot be decoded.
bool is_reference_error(int code);
// Whether the reader gave up on elements nested deeper than it follows.
bool is_depth_error(const ReaderError& error);
// Whether the reader gave up on a text node longer than it holds.
bool is_text_length_error(const ReaderError& error);

}  // namespace ardel::files
