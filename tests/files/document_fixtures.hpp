#pragma once
// Small document files made on the spot: PDFs with given text, ZIP archives with given
// entries, WordprocessingML bodies. Used by the tests and the benchmarks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ardel::testing {

// A PDF with one page per entry; each page shows its lines of text, one
// byte per character in the Windows Latin-1 encoding. Extra
// dictionary text can be added to the trailer (for example an /Encrypt entry).
std::string make_pdf(const std::vector<std::vector<std::string>>& pages, std::string_view trailer_extra = {});

// A PDF whose `text_pages` show their lines (as make_pdf), followed by `heavy_pages` pages
// that all draw one content stream of `heavy_bytes` bytes, deflated (the file stays small),
// full of short words all over the page: poppler takes long and much memory for each.
std::string make_heavy_pdf(const std::vector<std::vector<std::string>>& text_pages, int heavy_pages,
                           std::size_t heavy_bytes);

// A main document part in WordprocessingML around `body`, with the namespace bound to
// `prefix` (the body must use the same prefix).
std::string docx_part(std::string_view body, std::string_view prefix = "w");

// A WordprocessingML part whose root element is `root` (with the w: prefix) around `content`,
// with the prefixes Word and LibreOffice write bound: w, m (maths), mc (markup
// compatibility), wps, wp, a (drawings), v (VML) and r.
std::string wordml_part(std::string_view root, std::string_view content);

using ZipEntries = std::vector<std::pair<std::string, std::string>>;
// Writes a ZIP archive with the entries (name, content) to `path`.
void write_zip(const std::filesystem::path& path, const ZipEntries& entries);
// Writes a DOCX whose main document part is `part`.
void write_docx(const std::filesystem::path& path, std::string_view part);
// Writes a DOCX with the given parts beside its content types.
void write_docx_parts(const std::filesystem::path& path, const ZipEntries& parts);

void write_file(const std::filesystem::path& path, std::string_view bytes);
// UTF-8 text in another encoding (an iconv name such as "WINDOWS-1251" or "SHIFT_JIS"),
// with no byte-order mark; throws when the text has no form there.
std::string encode_text(std::string_view utf8, const char* encoding);
// A file of `size` bytes that takes no room on disk.
void write_sparse_file(const std::filesystem::path& path, std::uint64_t size);

}  // namespace ardel::testing
