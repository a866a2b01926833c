// The walk over a DOCX document's parts, fed their XML directly: the first byte says whether
// the main part was cut at the size limit; the rest is the main part, then the numbering,
// footnotes, endnotes and styles parts, each after a NUL byte (which no XML holds). Any text gives
// normalised text or a failure text, never a crash; text that comes out is valid UTF-8.

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "files/docx/walk.hpp"
#include "files/unicode_text.hpp"
#include "fuzz_support.hpp"

namespace {

void ignore_message(void*, const char*, ...) {}

// A part's XML from the fuzzer's bytes, handed out in pieces.
class MemoryInput final : public ardel::files::PartInput {
 public:
  MemoryInput(std::string_view xml, ardel::files::PartEnd end) : rest_(xml) { end_ = end; }
  int read(char* buffer, int size) override {
    const std::size_t count = std::min(rest_.size(), static_cast<std::size_t>(size));
    std::memcpy(buffer, rest_.data(), count);
    rest_.remove_prefix(count);
    return static_cast<int>(count);
  }

 private:
  std::string_view rest_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libxml2 also prints some encoding failures on its global channel; the walk's answer is
  // what is under test, and the log stays readable.
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, ignore_message);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ardel;
  if (size == 0) return 0;
  const files::PartEnd body_end = (data[0] & 1) != 0 ? files::PartEnd::cut : files::PartEnd::whole;
  std::string_view rest = fuzz::as_text(data + 1, size - 1);
  std::string_view body, numbering, footnotes, endnotes, styles;
  for (std::string_view* part : {&body, &numbering, &footnotes, &endnotes, &styles}) {
    const std::size_t nul = rest.find('\0');
    *part = rest.substr(0, nul);
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  const auto part = [](std::string_view xml) {
    return [xml]() -> std::unique_ptr<files::PartInput> {
      if (xml.empty()) return nullptr;
      return std::make_unique<MemoryInput>(xml, files::PartEnd::whole);
    };
  };
  auto walked = files::walk_document({.styles = part(styles),
                                      .numbering = part(numbering),
                                      .body = [&] { return std::make_unique<MemoryInput>(body, body_end); },
                                      .footnotes = part(footnotes),
                                      .endnotes = part(endnotes)});
  if (!walked) {
    fuzz::check(!walked.error().empty(), "a failure says why");
    return 0;
  }
  fuzz::check(walked->status == TextStatus::ok, "a walked part is read");
  fuzz::check(files::is_valid_utf8(walked->text), "the text is valid UTF-8");
  return 0;
}
