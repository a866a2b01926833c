/*
 * Works out the media type of a file from its path and its bytes. The checks run from the most to
 * the least telling: the ".svg" name, then the marks in the first bytes, then a PDF whose mark
 * comes late, then the name's ending. Content therefore wins over the name: PNG bytes under
 * "a.txt" give "image/png".
 */
#include <array>

#include "records/ascii_case.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

struct Signature {
  std::size_t offset;
  // Marks with NUL bytes need an explicit length, as a plain literal would end at the first NUL.
  // The wasm literal is split because "\x00a" would be read as one hex escape.
  std::string_view magic;
  std::string_view type;
};

// Formats told by their first bytes: fonts and pictures the page may be served.
constexpr std::array kSignatures{
    Signature{0, "wOF2", "font/woff2"},
    Signature{0, "wOFF", "font/woff"},
    Signature{0, std::string_view("\x00\x01\x00\x00", 4), "font/ttf"},
    Signature{0, "true", "font/ttf"},
    Signature{0, "OTTO", "font/otf"},
    Signature{0, "\x89PNG\r\n\x1a\n", "image/png"},
    Signature{0, "\xFF\xD8\xFF", "image/jpeg"},
    Signature{0, "GIF87a", "image/gif"},
    Signature{0, "GIF89a", "image/gif"},
    Signature{8, "WEBP", "image/webp"},
    Signature{4, "ftypavif", "image/avif"},
    Signature{0, std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    Signature{0, "%PDF-", "application/pdf"},
    Signature{0,
              std::string_view("\x00"
                               "asm",
                               4),
              "application/wasm"},
};

struct Extension {
  std::string_view suffix;
  std::string_view type;
};

constexpr std::array kExtensions{
    Extension{".css", "text/css"},
    Extension{".html", "text/html"},
    Extension{".js", "text/javascript"},
    Extension{".json", "application/json"},
    Extension{".ico", "image/vnd.microsoft.icon"},
    Extension{".txt", "text/plain"},
};

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size test comes first, since the subtraction would wrap for a text shorter than the
  // suffix. Case counts here: ".CSS" does not match ".css".
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A ".pdf" file whose mark comes after some leading bytes, as PDF readers accept it.
bool is_pdf_with_leading_bytes(std::string_view path, std::string_view bytes) {
  if (path.size() < 4) return false;
  // Unlike the other endings, this one is lowered first, so "A.PDF" counts too.
  return records::ascii_lower(path.substr(path.size() - 4)) == ".pdf" &&
         bytes.substr(0, kPdfMarkWindowBytes).find("%PDF-") != std::string_view::npos;
}

}  // namespace

std::string content_type_for(std::string_view path, std::string_view bytes) {
  // SVG is text and has no entry in the signature table, so its name decides before any bytes are
  // read.
  if (ends_with(path, ".svg")) return "image/svg+xml";
  for (const auto& signature : kSignatures) {
    // Without the size test, substr would throw when the offset lies past the end. WEBP needs 8 +
    // 4 = 12 bytes.
    if (bytes.size() >= signature.offset + signature.magic.size() &&
        bytes.substr(signature.offset, signature.magic.size()) == signature.magic)
      return std::string(signature.type);
  }
  if (is_pdf_with_leading_bytes(path, bytes)) return "application/pdf";
  for (const auto& extension : kExtensions)
    if (ends_with(path, extension.suffix)) return std::string(extension.type);
  return "application/octet-stream";
}

}  // namespace ardel::shell
