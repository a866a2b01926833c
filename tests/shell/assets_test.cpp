// The asset table: lookup, the fallbacks to the document, content types, the policy header.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

// Compresses small contents in memory, builds asset tables from them and checks how a request path
// becomes an asset. Resolving finds a key, falling back to related pages and then to the document,
// and the answer carries uncompressed bytes with a content type. That type comes from a signature
// in the content before the extension is considered, which later tests check without a table. The
// last test covers the policy text, where script hashes are merged into the configured directives.
std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  // The size goes in as the buffer's capacity and comes back as the number of bytes written, to
  // which the buffer is then cut.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

const std::string kDocument = "<!doctype html><title>Ardel</title>";
// Binary content with a real font signature, so a round trip through the table covers more than
// text.
const std::string kWoff2 = std::string("wOF2") + std::string(20, '\x01');

// A small table shaped like a front-end build; keys sorted.
class SmallTable : public ::testing::Test {
 protected:
  SmallTable() {
    add("/about.html", "<p>about</p>");
    add("/assets/app-Ab12_-x9.css", "body{}");
    add("/assets/font-Zz99aa11.woff2", kWoff2);
    add("/assets/index-Ab12Cd34.js", "export const a = 1;");
    add("/assets/logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    // PNG bytes under a script's name, so that signature and extension disagree.
    add("/assets/picture.js", "\x89PNG\r\n\x1a\n....");
    add("/data.bin", "plain words");
    add("/docs/index.html", "<p>docs</p>");
    add("/index.html", kDocument);
    // Entries are made in a second pass, once both vectors have stopped growing. Should an entry
    // merely view its key or bytes, a later reallocation would leave it dangling.
    for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], blobs_[i]});
  }
  void add(std::string key, std::string_view content) {
    keys_.push_back(std::move(key));
    blobs_.push_back(brotli(content));
  }
  // Parallel to blobs_: the same index holds a key and its compressed content, so both must grow
  // together, as add does.
  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> blobs_;
  std::vector<AssetEntry> entries_;
};

struct ResolveCase {
  std::string_view request;
  std::string_view key;
  std::string_view content_type;
};

TEST_F(SmallTable, ResolvesRequestPathsWithTheirFallbacksAndContentTypes) {
  const AssetTable table(entries_, {});
  // An exact key is used first. Otherwise "/about" finds "/about.html" and "/docs" finds
  // "/docs/index.html", and whatever is still unknown gets "/index.html". A missing script is
  // therefore answered with the document as text/html, not with nothing. Escapes are decoded
  // before the lookup: "%69ndex" is "index".
  const ResolveCase cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/assets/index-Ab12Cd34.js", "/assets/index-Ab12Cd34.js", "text/javascript"},
      {"/assets/app-Ab12_-x9.css", "/assets/app-Ab12_-x9.css", "text/css"},
      {"/assets/app-Ab12_-x9.css/", "/assets/app-Ab12_-x9.css", "text/css"},  // one trailing slash dropped
      {"/assets/%69ndex-Ab12Cd34.js", "/assets/index-Ab12Cd34.js", "text/javascript"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/course/12/assignment/3", "/index.html", "text/html"},  // the page's own routes
      {"/assets/missing.js", "/index.html", "text/html"},
      {"index.html", "/index.html", "text/html"},  // keys always begin with "/"
      {"/assets/font-Zz99aa11.woff2", "/assets/font-Zz99aa11.woff2", "font/woff2"},
      {"/assets/logo.svg", "/assets/logo.svg", "image/svg+xml"},
      {"/assets/picture.js", "/assets/picture.js", "image/png"},  // the signature wins
      {"/data.bin", "/data.bin", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto asset = table.resolve(c.request);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->key, c.key);
    EXPECT_EQ(asset->content_type, c.content_type);
    EXPECT_EQ(asset->document, c.content_type == "text/html");
  }
}

TEST_F(SmallTable, AnswersUncompressedBytesAndNothingForUnknownOrDamagedKeys) {
  const AssetTable table(entries_, {});
  EXPECT_EQ(table.lookup("/index.html"), kDocument);
  EXPECT_EQ(table.lookup("/assets/font-Zz99aa11.woff2"), kWoff2);
  EXPECT_FALSE(table.lookup("/nothing.js"));
  // Lookup takes exact keys only. Resolve would add the missing slash to this name and find the
  // document.
  EXPECT_FALSE(table.lookup("index.html"));

  // Index 0 is /about.html, the first key added. The entry is assigned again because the blob's
  // length changed, and a new table is built from the damaged entries.
  blobs_[0].resize(blobs_[0].size() / 2);  // a stream cut short
  entries_[0].compressed = blobs_[0];
  const AssetTable damaged(entries_, {});
  EXPECT_FALSE(damaged.lookup("/about.html"));
}

TEST(AssetTable, WithoutADocumentUnknownPathsAreNotFound) {
  const auto blob = brotli("x");
  // With no /index.html the last fallback has nothing to give, so "/" yields no asset while a
  // known key still resolves.
  const AssetEntry entries[] = {{"/assets/a.js", blob}};
  const AssetTable table(entries, {});
  EXPECT_FALSE(table.resolve("/"));
  EXPECT_TRUE(table.resolve("/assets/a.js"));
}

TEST(ContentType, ExtensionDecidesWhenTheContentShowsNoSignature) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/a.css", "text/css"},
      {"/a.html", "text/html"},
      {"/a.js", "text/javascript"},
      {"/a.json", "application/json"},
      {"/a.ico", "image/vnd.microsoft.icon"},
      {"/a.txt", "text/plain"},
      {"/a.map", "application/octet-stream"},
      {"/noextension", "application/octet-stream"},
  };
  // The sample text carries no signature, leaving the extension to decide. An extension outside
  // the known set, or none, gives application/octet-stream.
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path, "just some text"), type) << path;
}

TEST(ContentType, SignaturesOfFontsAndPictures) {
  // The TrueType case passes its length because the signature starts with a NUL byte; built from a
  // plain literal, the string would be empty.
  const std::pair<std::string, std::string_view> cases[] = {
      {"wOF2....", "font/woff2"},
      {"wOFF....", "font/woff"},
      {std::string("\x00\x01\x00\x00....", 8), "font/ttf"},
      {"OTTO....", "font/otf"},
      {"\xFF\xD8\xFF\xE0....", "image/jpeg"},
      {"GIF89a..", "image/gif"},
      {"RIFF....WEBPVP8 ", "image/webp"},
      {"%PDF-1.7", "application/pdf"},
      {"wOF", "application/octet-stream"},  // too short to show a signature
  };
  // The .bin extension has no type of its own, so a specific answer can only come from the bytes.
  for (const auto& [bytes, type] : cases) EXPECT_EQ(content_type_for("/file.bin", bytes), type) << bytes;
  EXPECT_EQ(content_type_for("/drawing.svg", "<svg/>"), "image/svg+xml");
}

TEST(ContentType, PdfMarkAfterLeadingBytesInAPdfFile) {
  // With the six bytes of "junk\r\n" put in front, this mark begins ten bytes before the window's
  // end and fits inside. In too_far only the four bytes "%PDF" fall within the window, which is
  // not enough.
  const std::string padded = std::string(kPdfMarkWindowBytes - 16, ' ') + "%PDF-1.4";
  const std::string too_far = std::string(kPdfMarkWindowBytes - 4, ' ') + "%PDF-1.4";
  // The extension is compared without regard to case, and the same bytes under .bin are not taken
  // for a PDF: the search past leading bytes is limited to PDF names.
  const std::pair<std::string, std::string_view> cases[] = {
      {"/notes.pdf", "application/pdf"},
      {"/NOTES.PDF", "application/pdf"},
      {"/notes.bin", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path, "junk\r\n" + padded), type) << path;
  EXPECT_EQ(content_type_for("/notes.pdf", too_far), "application/octet-stream");
}

struct PolicyCase {
  const char* what;
  Policy configured;
  std::vector<std::string> hashes;
  std::string_view expected;
};

TEST(DocumentPolicy, AddsEveryScriptHashToScriptSrcWithSelfFirst) {
  const Policy base{{"default-src", {"'self'"}}, {"font-src", {"'self'", "data:"}}};
  // A missing script-src is created at the end, but only if there are hashes; an existing one
  // keeps its place among the directives. 'self' is put in front when absent and not doubled when
  // present. Hashes follow the configured sources in the order given, and a repeated hash is kept,
  // as the second 'sha256-A' shows.
  const PolicyCase cases[] = {
      {"script-src created last",
       base,
       {"'sha256-A'", "'sha256-B'", "'sha256-A'"},
       "default-src 'self'; font-src 'self' data:; script-src 'self' 'sha256-A' 'sha256-B' 'sha256-A'"},
      {"no hashes leaves the policy", base, {}, "default-src 'self'; font-src 'self' data:"},
      {"existing script-src without self",
       {{"script-src", {"https://cdn.example"}}, {"img-src", {"data:"}}},
       {"'sha256-A'"},
       "script-src 'self' https://cdn.example 'sha256-A'; img-src data:"},
      {"existing script-src with self",
       {{"script-src", {"'self'"}}},
       {"'sha256-A'"},
       "script-src 'self' 'sha256-A'"},
  };
  for (const auto& c : cases) EXPECT_EQ(document_policy(c.configured, c.hashes), c.expected) << c.what;
}

}  // namespace
}  // namespace ardel::shell
