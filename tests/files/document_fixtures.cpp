/*
 * Builds test documents in memory or straight on disk: small PDFs put together object by object,
 * DOCX packages zipped through libzip, and plain, sparse or re-encoded files. DOCX text goes
 * through a part builder, then package_entries adds content types and relationships, and a zip
 * writer stores the result. Parts too large to hold in memory are described by a RepeatedEntry,
 * whose bytes a libzip callback makes while zip_close reads them, so the entries and their states
 * must outlive that call. The crafted lists return closures, and a file is written when its
 * closure is called with a path.
 */
#include "files/document_fixtures.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <stdexcept>
#include <tuple>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include "files/files.hpp"

namespace ardel::testing {
namespace {

// Wraps text as a PDF literal string, putting a backslash before parentheses and backslashes so
// that they can't end or alter the string: a(b becomes (a\(b). Other bytes go in as they are and
// are read through the font's WinAnsiEncoding, so text beyond ASCII must already be in that
// encoding.
std::string pdf_string(std::string_view text) {
  std::string out = "(";
  for (const char c : text) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + ")";
}

std::string page_content(const std::vector<std::string>& lines) {
  std::string content = "BT /F1 11 Tf 14 TL 50 780 Td\n";
  for (const auto& line : lines) content += pdf_string(line) + " Tj T*\n";
  return content + "ET\n";
}

// Words in a grid over the page, drawn over and over until `bytes`, deflated as it goes.
std::string deflated_heavy_content(std::size_t bytes) {
  // One block shows 1000 words in 50 columns and 20 rows. The x position runs from 40 to 530 in
  // steps of 10, and y from 800 down to 230 in steps of 30, which keeps the grid on the 612 by 842
  // page. Tm sets an absolute position, so repeated blocks land on the same spots.
  std::string block;
  for (int i = 0; i < 1000; ++i)
    block += "1 0 0 1 " + std::to_string(40 + (i % 50) * 10) + " " + std::to_string(800 - (i / 50) * 30) +
             " Tm (ab) Tj\n";
  z_stream stream{};
  if (deflateInit(&stream, 6) != Z_OK) throw std::runtime_error("deflateInit failed");
  std::string out;
  char buffer[1 << 16];
  auto feed = [&](std::string_view input, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    // A full output buffer may mean that deflate holds back more, so the loop goes on until a call
    // leaves room in it. By then the input is used up too, which lets the next feed replace
    // next_in without losing bytes.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  feed("BT /F1 8 Tf\n", Z_NO_FLUSH);
  // The size is counted before compression and in whole blocks, so the text can run past the
  // requested bytes by less than one block. With 0 no block is fed, and with 1 a full block is.
  // Z_FINISH on the closing ET then writes the end of the zlib stream.
  for (std::size_t fed = 0; fed < bytes; fed += block.size()) feed(block, Z_NO_FLUSH);
  feed("ET\n", Z_FINISH);
  deflateEnd(&stream);
  return out;
}

// Numbers the objects from 1 in vector order and notes the byte offset where each begins, which
// the cross-reference table needs. The trailer names object 1 as the root, so the catalogue has to
// be the first element. The trailer_extra text goes into the trailer dictionary unchanged.
std::string assemble_pdf(const std::vector<std::string>& objects, std::string_view trailer_extra) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The table counts one entry more than there are objects, because entry 0 is the head of the
  // free list. Three objects give "0 4" here and /Size 4 in the trailer.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    // A cross-reference entry must be exactly 20 bytes, since readers find entries by multiplying.
    // Ten digits, a space, five digits, a space, n, a space and the newline make 20, so the space
    // before the newline has to stay. The first object follows the 9-byte header, giving
    // 0000000009.
    static_cast<void>(std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset));
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + std::string(trailer_extra) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

std::string make_pdf(const std::vector<std::vector<std::string>>& pages, std::string_view trailer_extra) {
  // Objects: 1 catalogue, 2 page tree, 3 font, then a page and its content per page.
  std::vector<std::string> objects;
  std::string kids;
  // Page i is object 4 + 2 * i and its content is the object after it. Two pages give the kids 4
  // and 6 with contents 5 and 7. The numbers are worked out before the objects exist, so the
  // pushes below must keep this order, and a new shared object would shift both formulas.
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.emplace_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.emplace_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 842] /Resources << "
        "/Font << /F1 3 0 R >> >> /Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    const std::string content = page_content(pages[i]);
    // The length covers the content with its last newline, which also puts endstream on a line of
    // its own. It is taken from the finished content, after the escaping has added its
    // backslashes.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  return assemble_pdf(objects, trailer_extra);
}

// Makes a document whose heavy pages all point at one compressed content stream, so the file grows
// by just a small page object for each further heavy page, while showing any of them means working
// through the whole stream. The text pages come first and keep their own contents.
std::string make_heavy_pdf(const std::vector<std::vector<std::string>>& text_pages, int heavy_pages,
                           std::size_t heavy_bytes) {
  // Objects: 1 catalogue, 2 page tree, 3 font, 4 the shared content, then the text pages
  // (page and content each) and the heavy pages.
  const std::size_t pages = text_pages.size() + static_cast<std::size_t>(heavy_pages);
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < text_pages.size(); ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  // Heavy pages take one object each, after the pairs of the text pages. With two text pages and
  // three heavy ones, the text pages are 5 and 7, their contents 6 and 8, and the heavy pages 9,
  // 10 and 11.
  for (int i = 0; i < heavy_pages; ++i) kids += std::to_string(5 + 2 * text_pages.size() + i) + " 0 R ";
  objects.emplace_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.emplace_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const std::string heavy = deflated_heavy_content(heavy_bytes);
  // The length counts the compressed bytes alone. The newline before endstream is left out of it,
  // as it isn't part of the zlib data.
  objects.push_back("<< /Length " + std::to_string(heavy.size()) + " /Filter /FlateDecode >>\nstream\n" + heavy +
                    "\nendstream");
  const std::string page_start =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 842] /Resources << /Font << /F1 3 0 R >> >> /Contents ";
  for (std::size_t i = 0; i < text_pages.size(); ++i) {
    objects.push_back(page_start + std::to_string(6 + 2 * i) + " 0 R >>");
    const std::string content = page_content(text_pages[i]);
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  for (int i = 0; i < heavy_pages; ++i) objects.push_back(page_start + "4 0 R >>");
  return assemble_pdf(objects, {});
}

// Binds the WordprocessingML namespace to the prefix the caller picks, so a reader can be tested
// for going by the namespace instead of a literal w:. The body is inserted as markup without
// escaping.
std::string docx_part(std::string_view body, std::string_view prefix) {
  const std::string p(prefix);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p + ":document xmlns:" + p +
         "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><" + p + ":body>" + std::string(body) +
         "</" + p + ":body></" + p + ":document>";
}

// Wraps markup in a root element with the w: prefix and declares the prefixes the fixtures use for
// equations, alternatives, shapes and relationships. The content isn't escaped, so callers can
// pass elements but must escape literal text themselves.
std::string wordml_part(std::string_view root, std::string_view content) {
  const std::string r(root);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:" + r +
         " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
         " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
         " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
         " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
         " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
         " xmlns:v=\"urn:schemas-microsoft-com:vml\""
         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
         " mc:Ignorable=\"w14 wp14\">" +
         std::string(content) + "</w:" + r + ">";
}

// Writes the entries in their given order, replacing any archive already at the path. A name given
// twice keeps the later content, because of ZIP_FL_OVERWRITE. A failure throws std::runtime_error.
void write_zip(const std::filesystem::path& path, const ZipEntries& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed for " + path.string());
  for (const auto& [name, content] : entries) {
    // The last argument, 0, leaves the buffer with the caller, and libzip reads it only in
    // zip_close. The entries must therefore stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      // A source belongs to the archive once zip_file_add succeeds. After a failure it is still
      // the caller's and has to be freed here, before the archive is discarded. Freeing a null
      // source does nothing.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed for " + name);
    }
  }
  if (zip_close(archive) != 0) {
    // When zip_close fails it leaves the archive open, so it must still be discarded to release
    // its memory and sources.
    zip_discard(archive);
    throw std::runtime_error("zip_close failed for " + path.string());
  }
}

std::string relationships_part(const std::vector<std::pair<std::string, std::string>>& relationships) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int id = 0;
  for (const auto& [type, target] : relationships) {
    // A type with a colon is taken as a full URI and kept, and a short one gets the office
    // document prefix: styles becomes a URI ending in /relationships/styles. Ids count up from
    // rId1 in the given order. Neither types nor targets are escaped for XML.
    const std::string uri = type.find(':') == std::string::npos
                                ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
                                : type;
    xml += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + uri + "\" Target=\"" + target + "\"/>";
  }
  return xml + "</Relationships>";
}

namespace {

bool is_relationships_part(const std::string& name) {
  return name.starts_with("_rels/") || name.find("/_rels/") != std::string::npos;
}

// The entries of a package around `parts` (and the parts named in `more`, added apart):
// its content types, and unless the parts bring relationships of their own, those Word
// writes: the package's to word/document.xml, and that part's to each of the styles,
// list definitions, footnotes and endnotes parts there is.
ZipEntries package_entries(const ZipEntries& parts, const std::vector<std::string>& more = {}) {
  ZipEntries entries{{"[Content_Types].xml", "<Types/>"}};
  std::vector<std::string> names = more;
  for (const auto& [name, content] : parts) names.push_back(name);
  // It is all or nothing: a single relationships part among the names, even one in `more`, turns
  // off both generated parts. A caller that brings one has to bring all the relationships its
  // document needs.
  if (std::none_of(names.begin(), names.end(), is_relationships_part)) {
    entries.emplace_back("_rels/.rels", relationships_part({{"officeDocument", "word/document.xml"}}));
    std::vector<std::pair<std::string, std::string>> related;
    for (const char* kind : {"styles", "numbering", "footnotes", "endnotes"}) {
      // Targets are relative to the folder of the source part, so styles.xml in the relationships
      // of word/document.xml means word/styles.xml. That is why the lookup adds word/ but the
      // stored target doesn't.
      const std::string target = std::string(kind) + ".xml";
      if (std::find(names.begin(), names.end(), "word/" + target) != names.end())
        related.emplace_back(kind, target);
    }
    entries.emplace_back("word/_rels/document.xml.rels", relationships_part(related));
  }
  entries.insert(entries.end(), parts.begin(), parts.end());
  return entries;
}

}  // namespace

void write_docx(const std::filesystem::path& path, std::string_view part) {
  write_docx_parts(path, {{"word/document.xml", std::string(part)}});
}

void write_docx_parts(const std::filesystem::path& path, const ZipEntries& parts) {
  write_zip(path, package_entries(parts));
}

namespace {

// Each mark in a repeated piece gives way to a number: the first to the index of the repetition,
// counted from 0, the second to the index plus one, which lets a piece refer to its successor.
// Both marks are eight characters long, as wide as the padded number, so replacing them keeps the
// piece's length.
constexpr std::string_view kNumberMark = "########";
constexpr std::string_view kNextMark = "++++++++";

// Fills up with zeros to eight digits: 42 becomes 00000042. A longer number comes back whole,
// wider than the mark it replaces, so numbered repetitions must stay below 100,000,000 for the
// sizes and offsets in RepeatedSource to hold.
std::string padded(std::uint64_t number) {
  std::string digits = std::to_string(number);
  return std::string(kNumberMark.size() - std::min(digits.size(), kNumberMark.size()), '0') + digits;
}

// A zip source that makes a RepeatedEntry's bytes as they are read.
struct RepeatedSource {
  // Held by reference, so the RepeatedEntry has to outlive this source, which is read as late as
  // zip_close.
  const RepeatedEntry& entry;
  std::uint64_t size = 0;
  std::uint64_t at = 0;
  std::uint64_t shown = UINT64_MAX;  // the repetition in `piece`
  std::string piece;

  // The piece of repetition `index`, its marks replaced.
  std::string_view piece_of(std::uint64_t index) {
    // Reads can be much smaller than a piece, so the last one made is kept and the marks aren't
    // replaced again for every chunk. The returned view points into `piece` and holds until
    // another index is asked for.
    if (index == shown) return piece;
    piece = entry.piece;
    for (const auto& [mark, number] : {std::pair{kNumberMark, index}, std::pair{kNextMark, index + 1}}) {
      for (std::size_t found = piece.find(mark); found != std::string::npos; found = piece.find(mark, found))
        piece.replace(found, mark.size(), padded(number));
    }
    shown = index;
    return piece;
  }

  // Fills `out` with up to `want` bytes from the current position and returns how many it wrote,
  // with 0 at the end of the entry. Each turn of the loop copies from one stretch, the head, a
  // single repetition or the tail, and a request that spans several takes several turns.
  std::uint64_t copy(char* out, std::uint64_t want) {
    std::uint64_t done = 0;
    while (done < want && at < size) {
      const std::uint64_t head = entry.head.size();
      const std::uint64_t body = entry.piece.size() * entry.count;
      std::string_view from;
      std::uint64_t offset = 0;
      if (at < head) {
        from = entry.head, offset = at;
      } else if (at < head + body) {
        // Division finds the repetition and the remainder finds the place in it, which works
        // because all repetitions are equally long. With a head of 5 and a piece of 10, position
        // 17 is repetition 1 at offset 2. An empty piece makes the body 0 long, so this branch,
        // and its division by zero, isn't reached.
        from = piece_of((at - head) / entry.piece.size()), offset = (at - head) % entry.piece.size();
      } else {
        from = entry.tail, offset = at - head - body;
      }
      const std::uint64_t step = std::min<std::uint64_t>(want - done, from.size() - offset);
      std::memcpy(out + done, from.data() + offset, step);
      done += step;
      at += step;
    }
    return done;
  }
};

// Answers libzip's commands for one RepeatedSource. Opening goes back to the start, so the entry
// can be read through more than once with the same bytes. Freeing does nothing, because the state
// belongs to the list in write_docx_repeated.
zip_int64_t repeated_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<RepeatedSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source.at = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return static_cast<zip_int64_t>(source.copy(static_cast<char*>(data), length));
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      // The uncompressed size is known beforehand from the lengths and the count. It has to agree
      // with the bytes that copy hands out.
      stat->size = source.size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

// Every CRC stored for entry `name` (its local header and its central directory entry),
// changed: the archive opens, and reading the entry through fails its check.
void break_crc(const std::filesystem::path& path, std::string_view name) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A local header starts with PK 03 04 and has its CRC at offset 14 and its name at 30. A central
  // directory entry starts with PK 01 02, with the CRC at 16 and the name at 46. Comparing the
  // name at that place leaves other entries alone. XOR with a nonzero value is sure to change the
  // byte.
  for (const auto& [signature, crc_at, name_at] :
       {std::tuple{std::string_view("PK\x03\x04"), 14, 30}, std::tuple{std::string_view("PK\x01\x02"), 16, 46}}) {
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
      if (bytes.compare(at + static_cast<std::size_t>(name_at), name.size(), name) == 0)
        bytes[at + static_cast<std::size_t>(crc_at)] ^= 0x55;
    }
  }
  write_file(path, bytes);
}

std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

}  // namespace

// Gives how many whole pieces fit between head and tail with the total staying below `bytes`, not
// equal to it. For 100 bytes, a head of 10, a tail of 9 and a piece of 20, (100 - 19 - 1) / 20 is
// 4, for a total of 99. The piece can't be empty, and `bytes` must exceed head and tail together,
// as the subtraction is unsigned.
std::uint64_t pieces_within(std::uint64_t bytes, std::string_view head, std::string_view piece,
                            std::string_view tail) {
  return (bytes - head.size() - tail.size() - 1) / piece.size();
}

void write_docx_repeated(const std::filesystem::path& path, const ZipEntries& parts, const RepeatedEntry& entry) {
  write_docx_repeated(path, parts, std::vector<RepeatedEntry>{entry});
}

void write_docx_repeated(const std::filesystem::path& path, const ZipEntries& parts,
                         const std::vector<RepeatedEntry>& repeated) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed for " + path.string());
  // libzip keeps a pointer to each state, so the states sit in a list, whose elements don't move
  // as more are added. A vector could reallocate and leave the earlier pointers dangling.
  std::list<RepeatedSource> states;
  const auto fail = [&](const std::string& what) {
    zip_discard(archive);
    throw std::runtime_error(what + " failed for " + path.string());
  };
  std::vector<std::string> repeated_names(repeated.size());
  std::transform(repeated.begin(), repeated.end(), repeated_names.begin(),
                 [](const RepeatedEntry& entry) { return entry.name; });
  // The repeated names go in as well, so that a styles or numbering part made by repetition gets
  // its relationship just like one given in `parts`.
  const ZipEntries entries = package_entries(parts, repeated_names);
  for (const auto& [name, content] : entries) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      fail("zip_file_add");
    }
  }
  for (const RepeatedEntry& entry : repeated) {
    RepeatedSource& state = states.emplace_back(RepeatedSource{
        entry, entry.head.size() + entry.piece.size() * entry.count + entry.tail.size(), 0, UINT64_MAX, {}});
    zip_source_t* source = zip_source_function(archive, repeated_callback, &state);
    const zip_int64_t index =
        source == nullptr ? -1 : zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      fail("zip_file_add");
    }
    // The fastest deflate: the pieces repeat, and the tests write many such parts.
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0)
      fail("zip_set_file_compression");
  }
  if (zip_close(archive) != 0) fail("zip_close");
}

// Lists named DOCX files that are broken or costly to read. The two sizes are rounded down to
// whole pieces and leave out the markup around them. Closures capture by copy, since they run
// after this function's locals are gone.
std::vector<CraftedDocx> crafted_docx_files(std::uint64_t bomb_bytes, std::uint64_t equation_bytes) {
  const std::string empty = wordml_part("document", "<w:body></w:body>");
  // Cutting an empty document before its closing body tag leaves the XML declaration, the
  // namespaces and an open body. Content followed by `end` completes it, so each fixture has the
  // same root as wordml_part gives.
  const std::string start = empty.substr(0, empty.find("</w:body>"));
  const std::string end = "</w:body></w:document>";
  const auto paragraph = [](std::string_view text) {
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
  };
  const auto body = [=](std::string_view inner) { return start + std::string(inner) + end; };
  std::vector<CraftedDocx> files;
  files.push_back({"bad_crc", [=](const std::filesystem::path& path) {
                     write_docx(path, body(paragraph("Some words")));
                     break_crc(path, "word/document.xml");
                   }});
  // The byte E9 opens a multi-byte sequence in UTF-8, but the next byte is the < of the closing
  // tag, so the part breaks the encoding its own declaration names.
  files.push_back(
      {"body_not_utf8", [=](const std::filesystem::path& path) { write_docx(path, body(paragraph("caf\xE9"))); }});
  files.push_back({"document_type", [=](const std::filesystem::path& path) {
                     // An XML declaration may stand only at the very start, and the document type
                     // must come before the root element. The part is therefore cut at its root,
                     // at an offset measured on an empty body, and put after a new declaration and
                     // the DOCTYPE.
                     write_docx(path, "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"boom\">]>" +
                                          body(paragraph("&e;")).substr(body("").find("<w:document")));
                   }});
  files.push_back({"nested_tables", [=](const std::filesystem::path& path) {
                     // 100,000 tables, each inside the cell of the one before. The opening tags
                     // are made as the zip is read, while the matching closing tags, 22 bytes a
                     // level or 2.2 MB in all, are built in memory as part of the tail.
                     constexpr std::size_t kDepth = 100'000;
                     write_docx_repeated(path, {},
                                         {"word/document.xml", start, "<w:tbl><w:tr><w:tc>", kDepth,
                                          paragraph("Deep") + repeat("</w:tc></w:tr></w:tbl>", kDepth) + end});
                   }});
  files.push_back(
      {"long_level_text", [=](const std::filesystem::path& path) {
         // A list label of a million characters, stored once and used by 10,000 paragraphs. The
         // numbering part takes about 1 MB, but writing every label out in full would make some 10
         // GB of text.
         const std::string numbering =
             wordml_part("numbering",
                         "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                         "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"" +
                             std::string(1'000'000, 'x') +
                             "%1\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/>"
                             "</w:num>");
         write_docx_repeated(path, {{"word/numbering.xml", numbering}},
                             {"word/document.xml", start,
                              "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                              "<w:r><w:t>item</w:t></w:r></w:p>",
                              10'000, end});
       }});
  files.push_back(
      {"long_equation", [=](const std::filesystem::path& path) {
         const std::string piece =
             "<m:f><m:num><m:r><m:t>a+b</m:t></m:r></m:num><m:den><m:r><m:t>2</m:t></m:r></m:den></m:f>"
             "<m:r><m:t>+</m:t></m:r>";
         write_docx_repeated(path, {},
                             {"word/document.xml", start + "<w:p><m:oMathPara><m:oMath>", piece,
                              equation_bytes / piece.size(), "</m:oMath></m:oMathPara></w:p>" + end});
       }});
  // All the text sits in one run, so no paragraph or run boundary comes before the end of the
  // part. The next fixture spreads about as many bytes over many paragraphs of 49 bytes each, so
  // 49,000,000 bytes make a million of them.
  files.push_back({"text_run_bomb", [=](const std::filesystem::path& path) {
                     write_docx_repeated(path, {},
                                         {"word/document.xml", start + "<w:p><w:r><w:t>", std::string(1024, 'x'),
                                          bomb_bytes / 1024, "</w:t></w:r></w:p>" + end});
                   }});
  files.push_back(
      {"paragraph_bomb", [=](const std::filesystem::path& path) {
         const std::string piece = paragraph("Words and words.");
         write_docx_repeated(path, {}, {"word/document.xml", start, piece, bomb_bytes / piece.size(), end});
       }});
  return files;
}

// Lists valid-looking files that each repeat one construct, mostly until the part is just under
// kMaxDocxPartBytes. Where a construct carries a value, that is often 1 MiB long, to show what
// copying or comparing it for each use costs. Nothing is written until a closure is called.
std::vector<CraftedDocx> crafted_docx_constructs() {
  constexpr std::size_t kValue = 1 << 20;
  constexpr std::uint64_t kUses = 10'000;
  constexpr std::uint64_t kChain = 40'000;
  constexpr std::uint64_t kCap = kMaxDocxPartBytes;
  const std::string empty = wordml_part("document", "<w:body></w:body>");
  const std::string start = empty.substr(0, empty.find("</w:body>"));
  const std::string end = "</w:body></w:document>";
  const auto part_around = [](std::string_view root) {
    const std::string whole = wordml_part(root, "");
    // With empty content the last "</w:" is the root's closing tag, so splitting there gives an
    // opening and an ending that repeated elements fit between.
    const std::size_t close = whole.rfind("</w:");
    return std::pair{whole.substr(0, close), whole.substr(close)};
  };
  const auto [styles_start, styles_end] = part_around("styles");
  const auto [numbering_start, numbering_end] = part_around("numbering");
  const auto [footnotes_start, footnotes_end] = part_around("footnotes");
  const auto [endnotes_start, endnotes_end] = part_around("endnotes");
  const std::string value(kValue, 'x');
  // A body of `piece` between `before` and `after`, `count` times or to the part's cap.
  const auto body = [=](const std::string& before, const std::string& piece, const std::string& after,
                        std::uint64_t count = 0) {
    const std::string head = start + before;
    const std::string tail = after + end;
    return RepeatedEntry{"word/document.xml", head, piece,
                         count != 0 ? count : pieces_within(kCap, head, piece, tail), tail};
  };
  const auto part = [](std::string name, const std::string& head, const std::string& piece,
                       const std::string& tail, std::uint64_t count = 0) {
    return RepeatedEntry{std::move(name), head, piece, count != 0 ? count : pieces_within(kCap, head, piece, tail),
                         tail};
  };
  // Parts and entries are moved into the closure, which then owns the strings that
  // write_docx_repeated and libzip refer to while the file is written.
  const auto file = [](std::string name, ZipEntries parts, std::vector<RepeatedEntry> entries) {
    return CraftedDocx{std::move(name),
                       [parts = std::move(parts), entries = std::move(entries)](
                           const std::filesystem::path& path) { write_docx_repeated(path, parts, entries); }};
  };
  const std::string decimal_list = wordml_part("numbering",
                                               "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start "
                                               "w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                                               "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num "
                                               "w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
  const std::string numbered_style =
      "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>";
  const std::string styled_paragraph =
      "<w:p><w:pPr><w:pStyle w:val=\"s00000000\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  const auto equation = [&](const std::string& piece, std::uint64_t count = 0) {
    return body("<w:p><m:oMath>", piece, "</m:oMath></w:p>", count);
  };
  const std::string styles_piece = "<w:style w:type=\"paragraph\" w:styleId=\"s########\"/>";
  const std::string lists_piece =
      "<w:abstractNum w:abstractNumId=\"########\"><w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"%1.\"/></w:lvl>"
      "</w:abstractNum>";
  const std::string note_piece =
      "<w:footnote w:id=\"########\"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>";

  std::vector<CraftedDocx> files;
  // One delimiter whose separator stands between each two of its 10,000 parts.
  files.push_back(file("separator_delimiter", {},
                       {RepeatedEntry{"word/document.xml",
                                      start + "<w:p><m:oMath><m:d><m:dPr><m:sepChr m:val=\"" +
                                          std::string(kValue, '|') + "\"/></m:dPr>",
                                      "<m:e/>", kUses, "</m:d></m:oMath></w:p>" + end}}));
  files.push_back(
      file("delimiter_characters", {},
           {equation("<m:d><m:dPr><m:begChr m:val=\"" + std::string(kValue, '(') + "\"/><m:endChr m:val=\"" +
                     std::string(kValue, ')') + "\"/></m:dPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:d>")}));
  files.push_back(file("operator_characters", {},
                       {equation("<m:nary><m:naryPr><m:chr m:val=\"" + value +
                                 "\"/></m:naryPr><m:sub/><m:sup/><m:e><m:r><m:t>x</m:t></m:r></m:e></m:nary>")}));
  files.push_back(file("accent_characters", {},
                       {equation("<m:acc><m:accPr><m:chr m:val=\"" + value +
                                 "\"/></m:accPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:acc>")}));
  files.push_back(file("equation_parts", {}, {body("<w:p><m:oMath><m:d>", "<m:e/>", "</m:d></m:oMath></w:p>")}));
  files.push_back(file("equation_text", {}, {equation("<m:r><m:t>" + value + "</m:t></m:r>")}));
  files.push_back(
      file("equation_rows", {},
           {body("<w:p><m:oMath><m:eqArr>", "<m:e><m:r><m:t>x</m:t></m:r></m:e>", "</m:eqArr></m:oMath></w:p>")}));
  // The default paragraph style carries the numbering, so paragraphs without any properties are
  // list items too. Each takes 11 bytes in the body but calls for a label of over 100 characters,
  // so the text can grow to about nine times the size of its markup.
  files.push_back(file(
      "tab_level_text",
      {{"word/styles.xml", wordml_part("styles", "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"N\">" +
                                                     numbered_style + "</w:style>")},
       {"word/numbering.xml",
        wordml_part("numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"" +
                                     std::string(100, '\t') +
                                     "%1\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
                                     "w:val=\"0\"/></w:num>")}},
      {body("", "<w:p></w:p>", "")}));
  files.push_back(file("empty_paragraphs", {}, {body("", "<w:p></w:p>", "")}));
  files.push_back(file("tabs", {}, {body("<w:p><w:r>", "<w:tab/>", "</w:r></w:p>")}));
  files.push_back(file("breaks", {}, {body("<w:p><w:r>", "<w:br/>", "</w:r></w:p>")}));
  files.push_back(file("hyphens", {}, {body("<w:p><w:r>", "<w:noBreakHyphen/>", "</w:r></w:p>")}));
  files.push_back(
      file("symbols", {}, {body("<w:p><w:r>", "<w:sym w:font=\"Symbol\" w:char=\"F0B7\"/>", "</w:r></w:p>")}));
  files.push_back(file("symbol_font", {},
                       {body("<w:p><w:r>", "<w:sym w:font=\"" + value + "\" w:char=\"0041\"/>", "</w:r></w:p>")}));
  files.push_back(file("text_runs", {}, {body("<w:p>", "<w:r><w:t>" + value + "</w:t></w:r>", "</w:p>")}));
  // The package has no footnotes part, so each of these references, all with different ids, leads
  // to no note. The fixture after it is the reverse: a full footnotes part and a body that refers
  // to none of it.
  files.push_back(file("note_references", {},
                       {body("<w:p><w:r>", "<w:footnoteReference w:id=\"########\"/>", "</w:r></w:p>")}));
  files.push_back(file("notes", {{"word/document.xml", wordml_part("document", "<w:body><w:p/></w:body>")}},
                       {part("word/footnotes.xml", footnotes_start, note_piece, footnotes_end)}));
  files.push_back(file("table_cells", {}, {body("<w:tbl><w:tr>", "<w:tc></w:tc>", "</w:tr></w:tbl>")}));
  files.push_back(file("table_rows", {}, {body("<w:tbl>", "<w:tr></w:tr>", "</w:tbl>")}));
  files.push_back(file("text_boxes", {}, {body("<w:p><w:r>", "<w:txbxContent></w:txbxContent>", "</w:r></w:p>")}));
  files.push_back(file("alternatives", {},
                       {body("<w:p>",
                             "<mc:AlternateContent><mc:Choice Requires=\"w14\"><w:r><w:t>a</w:t></w:r></mc:Choice>"
                             "<mc:Fallback/></mc:AlternateContent>",
                             "</w:p>")}));
  // The paragraphs name a style whose id is 1 MiB long, so every lookup has to hash or compare a
  // very long key before it finds the numbering.
  files.push_back(file(
      "style_name",
      {{"word/styles.xml", wordml_part("styles", "<w:style w:type=\"paragraph\" w:styleId=\"" + value + "\">" +
                                                     numbered_style + "</w:style>")},
       {"word/numbering.xml", decimal_list}},
      {body("", "<w:p><w:pPr><w:pStyle w:val=\"" + value + "\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>", "")}));
  // Style 0 is based on style 1, style 1 on style 2, and so on. Repetitions 0 to 39,999 end by
  // pointing at s00040000, which the tail defines apart as `last_style`.
  const std::string chain_piece =
      "<w:style w:type=\"paragraph\" w:styleId=\"s########\"><w:basedOn w:val=\"s++++++++\"/></w:style>";
  const std::string last_style = "<w:style w:type=\"paragraph\" w:styleId=\"s" + padded(kChain) + "\">";
  // Only the last style has the numbering, and all 40,000 paragraphs use the first. Walking the
  // chain anew for each paragraph would take 40,000 * 40,000, or 1.6 billion steps.
  files.push_back(file("style_chain", {{"word/numbering.xml", decimal_list}},
                       {part("word/styles.xml", styles_start, chain_piece,
                             last_style + numbered_style + "</w:style>" + styles_end, kChain),
                        body("", styled_paragraph, "", kChain)}));
  // The same chain, but its last style is based on the first, which closes a loop of 40,001
  // styles. Following basedOn until it runs out would never end here.
  files.push_back(file(
      "style_cycle", {{"word/numbering.xml", decimal_list}},
      {part("word/styles.xml", styles_start, chain_piece,
            last_style + "<w:basedOn w:val=\"s00000000\"/>" + numbered_style + "</w:style>" + styles_end, kChain),
       body("", styled_paragraph, "", kChain)}));
  // The body holds a single paragraph, so the cost lies in reading the styles part. An explicit
  // count of 1 is needed, as 0 would fill the body to the cap as well.
  files.push_back(file("styles", {},
                       {part("word/styles.xml", styles_start, styles_piece, styles_end),
                        body("", "<w:p><w:pPr><w:pStyle w:val=\"s00000001\"/></w:pPr></w:p>", "", 1)}));
  files.push_back(file(
      "list_definitions", {},
      {part("word/numbering.xml", numbering_start, lists_piece, numbering_end), body("", "<w:p></w:p>", "", 1)}));
  // Every list instance points at abstract list 0, which this numbering part doesn't define, and
  // brings its own override of the first level.
  files.push_back(
      file("list_instances", {},
           {part("word/numbering.xml", numbering_start,
                 "<w:num w:numId=\"########\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                 "<w:lvl w:ilvl=\"0\"/></w:lvlOverride></w:num>",
                 numbering_end),
            body("", "<w:p></w:p>", "", 1)}));
  files.push_back(
      file("all_parts_at_cap", {},
           {part("word/styles.xml", styles_start, styles_piece, styles_end),
            part("word/numbering.xml", numbering_start, lists_piece, numbering_end), body("", "<w:p/>", ""),
            part("word/footnotes.xml", footnotes_start, note_piece, footnotes_end),
            part("word/endnotes.xml", endnotes_start,
                 "<w:endnote w:id=\"########\"><w:p><w:r><w:t>end</w:t></w:r></w:p></w:endnote>", endnotes_end)}));
  // A paragraph of text before what the following repeat to the part's cap.
  const std::string lead = "<w:p><w:r><w:t>a</w:t></w:r></w:p>";
  // Ruby readings of 1 MiB, each written, taken out and put after its base.
  files.push_back(
      file("ruby_readings", {},
           {body(lead + "<w:p>",
                 "<w:r><w:ruby><w:rt><w:r><w:t>" + value +
                     "</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>x</w:t></w:r></w:rubyBase></w:ruby></w:r>",
                 "</w:p>")}));
  // Text moved away, and table rows taken out (then a paragraph), under tracked changes.
  files.push_back(
      file("moved_text", {},
           {body(lead + "<w:p>", "<w:moveFrom><w:r><w:t>" + value + "</w:t></w:r></w:moveFrom>", "</w:p>")}));
  // The count is set to 30 here instead of filling the part: about 30 MiB of text in deleted rows,
  // followed by a paragraph that remains.
  files.push_back(file("removed_rows", {},
                       {body(lead + "<w:tbl>",
                             "<w:tr><w:trPr><w:del w:id=\"1\" w:author=\"a\"/></w:trPr><w:tc><w:p><w:r><w:t>" +
                                 value + "</w:t></w:r></w:p></w:tc></w:tr>",
                             "</w:tbl><w:p><w:r><w:t>b</w:t></w:r></w:p>", 30)}));
  // Lists through list styles, each abstract list linking to a style whose list is the
  // next: a chain 40,000 long, on 40,000 paragraphs.
  files.push_back(file(
      "list_style_links", {},
      {part("word/numbering.xml", numbering_start,
            "<w:abstractNum w:abstractNumId=\"########\"><w:numStyleLink w:val=\"L++++++++\"/></w:abstractNum>"
            "<w:num w:numId=\"++++++++\"><w:abstractNumId w:val=\"++++++++\"/></w:num>",
            numbering_end, kChain),
       part("word/styles.xml", styles_start,
            "<w:style w:type=\"numbering\" w:styleId=\"L########\"><w:pPr><w:numPr><w:numId "
            "w:val=\"########\"/></w:numPr></w:pPr></w:style>",
            styles_end, kChain),
       body("",
            "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>x</w:t>"
            "</w:r></w:p>",
            "", kChain)}));
  // The body's relationships part at the cap, each target as long as a value is kept.
  files.push_back(
      file("relationships",
           {{"_rels/.rels", relationships_part({{"officeDocument", "word/document.xml"}})},
            {"word/document.xml", wordml_part("document", "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body>")}},
           {part("word/_rels/document.xml.rels",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">",
                 "<Relationship Id=\"r########\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/image\" Target=\"media/" +
                     std::string(253, 'x') + "\"/>",
                 "</Relationships>")}));
  // What the reader's own XML parser spends on one element's attributes (each looked for
  // among those before it), past any budget of the walk, within the parser's own limits.
  files.push_back(file("many_attributes", {}, {body("<w:p", " a########=\"\"", "/>", 600'000)}));
  return files;
}

// Replaces the file's content with the bytes as they are, without newline translation. A failed
// open also ends at the check below, since writing to a stream that isn't open leaves it in a
// failed state.
void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Gives the file its length with ftruncate and writes no data, so the content reads back as zeros.
// On file systems with sparse files a huge size takes hardly any disk space. The descriptor is
// closed before the result is checked, so a failure doesn't leak it.
void write_sparse_file(const std::filesystem::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path.string());
  const int rc = ::ftruncate(fd, static_cast<off_t>(size));
  ::close(fd);
  if (rc != 0) throw std::runtime_error("cannot size " + path.string());
}

namespace {

std::string convert_text(std::string_view text, const char* from_encoding, const char* to_encoding) {
  iconv_t converter = ::iconv_open(to_encoding, from_encoding);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's own failure value
  if (converter == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("no iconv from ") + from_encoding + " to " + to_encoding);
  // Leaves four output bytes for each input byte, plus 16 so that short or empty input still has
  // room for a byte order mark. If the result didn't fit, iconv would fail and the function would
  // throw instead of returning cut text.
  std::string out(text.size() * 4 + 16, '\0');
  std::string in(text);
  char* from = in.data();
  std::size_t from_left = in.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  const std::size_t done = ::iconv(converter, &from, &from_left, &to, &to_left);
  ::iconv_close(converter);
  // Only -1 is a failure, such as input that is invalid or ends inside a character. Other values
  // count the characters converted in a way that can't be reversed, and those are accepted.
  if (done == static_cast<std::size_t>(-1))
    throw std::runtime_error(std::string("cannot convert from ") + from_encoding + " to " + to_encoding);
  // iconv lowers to_left as it writes, so the difference is the length used. One ASCII letter
  // turned into two bytes leaves 18 of the 20, and the string shrinks to 2.
  out.resize(out.size() - to_left);
  return out;
}

}  // namespace

std::string encode_text(std::string_view utf8, const char* encoding) {
  return convert_text(utf8, "UTF-8", encoding);
}

std::string decode_text(std::string_view bytes, const char* encoding) {
  return convert_text(bytes, encoding, "UTF-8");
}

}  // namespace ardel::testing
