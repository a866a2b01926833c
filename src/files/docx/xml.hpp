#pragma once
// The pull reader the DOCX parts are walked with: its handle, the first error it reports,
// and element names and attributes as written in the XML.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <libxml/xmlreader.h>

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

// A reader over `xml` (which must outlive it) that never touches the network, expands no
// entity and loads no DTD, reporting its errors into `error`; empty when out of memory or
// the XML is too large to hand to the reader.
Reader open_part_reader(std::string_view xml, ReaderError& error);

// The name of the reader's current node, prefix included.
std::string_view node_name(xmlTextReader* reader);

// Whether the element records formatting as it was before a tracked change (w:pPrChange,
// w:rPrChange, w:sectPrChange, w:tblPrChange, ...): what it holds is not in effect.
bool is_former_properties(std::string_view name);

// Whether the element holds content a tracked change took out (w:del, w:moveFrom): once
// the changes are accepted it is gone.
bool is_removed_content(std::string_view name);

// Walks a small part (numbering, styles, relationships) element by element into
// `handler`'s `start(reader, name, empty)` and `end(name)`, passing over former properties
// whole; false when the part cannot be read or declares a document type, whose
// definitions are then not to be trusted.
template <class Handler>
bool walk_part_elements(std::string_view xml, Handler& handler) {
  ReaderError error;
  const Reader reader = open_part_reader(xml, error);
  if (!reader) return false;
  int step = xmlTextReaderRead(reader.get());
  while (step == 1) {
    switch (xmlTextReaderNodeType(reader.get())) {
      case XML_READER_TYPE_ELEMENT: {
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
  return true;
}

// The value of the current element's attribute with this qualified name, if it has one.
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
