#pragma once
// Small document files made on the spot: PDFs with given text, ZIP archives with given
// entries, WordprocessingML bodies. Used by the tests and the benchmarks.

#include <cstdint>
#include <filesystem>
#include <functional>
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
// A relationships part with one relationship per (type, target), the type given by its
// last segment ("officeDocument", "styles") or as a whole URI.
std::string relationships_part(const std::vector<std::pair<std::string, std::string>>& relationships);
// Writes a DOCX whose main document part is `part`.
void write_docx(const std::filesystem::path& path, std::string_view part);
// Writes a DOCX with the given parts beside its content types; unless the parts include
// relationships parts, with the relationships Word writes from the package to
// word/document.xml and from there to word/styles.xml, numbering.xml, footnotes.xml and
// endnotes.xml, those of them that are given.
void write_docx_parts(const std::filesystem::path& path, const ZipEntries& parts);

// An archive entry of `head`, then `piece` `count` times, then `tail`, made as it is written:
// neither it nor the archive is ever whole in memory, so it may unpack to gigabytes. In each
// repetition of the piece, "########" stands for its number (from 0) and "++++++++" for the
// next one, zero-padded to eight digits, so that repeated definitions can differ and chain.
struct RepeatedEntry {
  std::string name;
  std::string head;
  std::string piece;
  std::uint64_t count = 0;
  std::string tail;
};
// The count that fills an entry of `head` and `tail` with `piece` to just under `bytes`.
std::uint64_t pieces_within(std::uint64_t bytes, std::string_view head, std::string_view piece,
                            std::string_view tail);
// Writes a DOCX with the given small parts and the repeated ones, related as write_docx_parts
// relates them.
void write_docx_repeated(const std::filesystem::path& path, const ZipEntries& parts, const RepeatedEntry& entry);
void write_docx_repeated(const std::filesystem::path& path, const ZipEntries& parts,
                         const std::vector<RepeatedEntry>& entries);

// The crafted Word files a reader must hold against, each made from XML strings: a bad CRC,
// a body not in UTF-8, a document type declaration, 100,000 nested tables, a list level
// text of a million letters on thousands of paragraphs, one equation of `equation_bytes`,
// and bombs (one text run, or short paragraphs) that unpack to `bomb_bytes`. Then one file
// for each construct that writes text or repeats, its value at 1 MiB and used 10,000 times
// or repeated to the part's cap, chains 40,000 long, and all the parts at their caps
// (crafted_docx_constructs).
struct CraftedDocx {
  std::string name;
  std::function<void(const std::filesystem::path&)> write;
};
std::vector<CraftedDocx> crafted_docx_files(std::uint64_t bomb_bytes, std::uint64_t equation_bytes);
std::vector<CraftedDocx> crafted_docx_constructs();

void write_file(const std::filesystem::path& path, std::string_view bytes);
// UTF-8 text in another encoding (an iconv name such as "WINDOWS-1251" or "SHIFT_JIS"),
// with no byte-order mark; throws when the text has no form there.
std::string encode_text(std::string_view utf8, const char* encoding);
// Bytes in such an encoding as UTF-8, as iconv reads them; throws when they have no reading.
std::string decode_text(std::string_view bytes, const char* encoding);
// A file of `size` bytes that takes no room on disk.
void write_sparse_file(const std::filesystem::path& path, std::uint64_t size);

}  // namespace ardel::testing
