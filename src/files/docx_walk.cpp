// A pull-reader walk over WordprocessingML. Names are compared as written, prefix included.
// The reader never touches the network, expands no entity, loads no DTD, and a document
// type declaration is refused.

#include "files/docx_walk.hpp"

#include <climits>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

namespace ardel::files {
namespace {

// Entity substitution and DTD loading are off because their flags are absent; libxml2's built-in
// size and depth limits stay on for the same reason.
constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_COMPACT;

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

void keep_error(void* closure, xmlErrorPtr error) {
  auto& kept = *static_cast<ReaderError*>(closure);
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  const bool fatal = error->level == XML_ERR_FATAL;
  // A later error is kept only when it is fatal and the one held is not.
  if (kept.seen && (kept.fatal || !fatal)) return;
  kept = {true, fatal, error->code, error->message != nullptr ? error->message : "unknown error"};
  // libxml2 ends its messages with a newline, which would break the sentence they are put into.
  while (!kept.message.empty() && (kept.message.back() == '\n' || kept.message.back() == ' '))
    kept.message.pop_back();
}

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

// The view points at a string the reader owns, so it must not outlive the reader.
std::string_view name_of(xmlTextReader* reader) {
  const xmlChar* name = xmlTextReaderConstName(reader);
  return name == nullptr ? std::string_view() : reinterpret_cast<const char*>(name);
}

void strip_trailing(std::string& text, char c) {
  while (!text.empty() && text.back() == c) text.pop_back();
}

// The walk's state: the text so far, whether a w:t is open, and how many cells and runs.
class PartWalk {
 public:
  // Called only for elements that have an end tag, so each count raised here is lowered again in
  // end(). Cells and runs are counted rather than flagged because they nest: a table can stand
  // inside a cell, and a text box inside a run.
  void start(std::string_view name) {
    if (name == "w:t") {
      in_text_ = true;
    } else if (name == "w:tc") {
      ++open_cells_;
    } else if (name == "w:r") {
      ++open_runs_;
    }
  }
  void empty(std::string_view name) {
    if (name == "w:br" || name == "w:cr") {
      // A break adds its newline even inside a table cell.
      out_.push_back('\n');
    } else if (name == "w:tab" && open_runs_ > 0) {
      out_.push_back('\t');
    }
  }
  void end(std::string_view name) {
    if (name == "w:t") {
      in_text_ = false;
    } else if (name == "w:p") {
      // Inside a cell a paragraph ends in a space, so that the table row stays on one line.
      out_.push_back(open_cells_ == 0 ? '\n' : ' ');
    } else if (name == "w:tc") {
      if (open_cells_ > 0) --open_cells_;
      // Drops the space left by the cell's last paragraph. Cells "A" and "B" grow as "A ", "A\t",
      // "A\tB ", "A\tB\t", and the row's end makes that "A\tB\n".
      strip_trailing(out_, ' ');
      out_.push_back('\t');
    } else if (name == "w:tr") {
      // Takes off the tab after the last cell, and with it those of empty cells at the row's end.
      strip_trailing(out_, '\t');
      out_.push_back('\n');
    } else if (name == "w:r") {
      if (open_runs_ > 0) --open_runs_;
    }
  }
  void text(const xmlChar* value) {
    // Text outside w:t, such as field instructions or the indentation between elements, is not
    // part of the document's words.
    if (in_text_ && value != nullptr) out_.append(reinterpret_cast<const char*>(value));
  }
  const std::string& output() const { return out_; }

 private:
  std::string out_;
  bool in_text_ = false;
  int open_cells_ = 0;
  int open_runs_ = 0;
};

}  // namespace

Expected<DocumentText, std::string> walk_document_part(std::string_view xml, PartEnd end) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  // xmlReaderForMemory takes the size as an int, so a larger one would not survive the cast.
  if (xml.size() > static_cast<std::size_t>(INT_MAX))
    return unexpected(std::string("Couldn't read this .docx: the document body is too large"));

  Reader reader(xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", kReaderOptions));
  if (!reader) return unexpected(std::string("Couldn't read this .docx: out of memory"));
  ReaderError error;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), keep_error, &error);

  PartWalk walk;
  int step = 0;
  // Read returns 1 for a node, 0 at the end and a negative number on failure; the last value is
  // examined after the loop.
  while ((step = xmlTextReaderRead(reader.get())) == 1) {
    switch (xmlTextReaderNodeType(reader.get())) {
      case XML_READER_TYPE_ELEMENT:
        // libxml2 reports no end node for a self-closing element. Passed to start(), an empty w:t
        // would leave the text flag set for whatever follows.
        if (xmlTextReaderIsEmptyElement(reader.get()) == 1) {
          walk.empty(name_of(reader.get()));
        } else {
          walk.start(name_of(reader.get()));
        }
        break;
      case XML_READER_TYPE_END_ELEMENT:
        walk.end(name_of(reader.get()));
        break;
      case XML_READER_TYPE_TEXT:
      // A w:t holding only spaces arrives as a whitespace node; without these two cases, "one", "
      // " and "two" in separate runs would become "onetwo".
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        walk.text(xmlTextReaderConstValue(reader.get()));
        break;
      case XML_READER_TYPE_DOCUMENT_TYPE:
        return unexpected(std::string("Couldn't read this .docx: document type declarations are not allowed"));
      default:
        break;
    }
  }
  // A part that was cut breaks off in the middle of its XML, so a parse failure is expected there
  // and the text gathered so far is kept. In a whole part the same failure is an error.
  if (step < 0 && end == PartEnd::whole) {
    if (!error.seen) error.message = "the document body is not well-formed XML";
    // The reader parses ahead of the nodes it hands out, so where a bad reference stood is
    // not known here; a reference that cannot be decoded is reported as itself.
    if (is_reference_error(error.code)) return unexpected(error.message);
    return unexpected("Couldn't read this .docx: " + error.message);
  }
  return normalize_document_text(walk.output());
}

}  // namespace ardel::files
