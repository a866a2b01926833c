// Fidelity of plain-text decoding: each given UTF-8 text (real documents, such as the
// translated manual pages under /usr/share/man/<language>) is written in each encoding
// that can hold it, read back through read_document_text, and compared with its true
// text, character by character. Prints one row per encoding: texts, characters right,
// characters in all (line feeds not counted).
//
//   text_fidelity FILE...

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/files.hpp"

namespace {

namespace fs = std::filesystem;

struct Encoding {
  const char* name;  // iconv's
  std::string mark;  // byte-order mark written before the text
  bool japanese;     // only texts with kana are written in it (JIS holds Cyrillic too)
};

const std::vector<Encoding> kEncodings{
    {"UTF-16LE", "\xFF\xFE", false},
    {"UTF-16BE", "\xFE\xFF", false},
    {"UTF-32LE", std::string("\xFF\xFE\0\0", 4), false},
    {"WINDOWS-1251", "", false},
    {"ISO-8859-1", "", false},
    {"WINDOWS-1252", "", false},
    {"SHIFT_JIS", "", true},
    {"EUC-JP", "", true},
};

bool has_kana(const std::vector<char32_t>& text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x3040 && c <= 0x30FF; });
}

// Share of a text's characters an encoding must hold for the text to be written in it.
constexpr double kMinEncodable = 0.97;
constexpr std::size_t kMaxTextBytes = 16 * 1024;

std::vector<char32_t> code_points(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
      c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    out.push_back(c);
    at += length;
  }
  return out;
}

// The text's characters that the encoding holds (as UTF-8), and their bytes there.
struct Encoded {
  std::string text;
  std::string bytes;
  std::size_t dropped = 0;
};

Encoded encode(const std::string& text, const char* encoding) {
  Encoded result;
  iconv_t converter = ::iconv_open(encoding, "UTF-8");
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string piece = text.substr(at, length);
    at += length;
    char out[16];
    char* from = piece.data();
    std::size_t from_left = piece.size();
    char* to = out;
    std::size_t to_left = sizeof out;
    if (::iconv(converter, &from, &from_left, &to, &to_left) == static_cast<std::size_t>(-1)) {
      ++result.dropped;
      continue;
    }
    result.text += piece;
    result.bytes.append(out, sizeof out - to_left);
  }
  ::iconv_close(converter);
  return result;
}

// Characters of `truth` matched in order by `read`: the longest common subsequence, line
// by line (both are normalised, so their lines correspond unless a line end was lost).
std::size_t matched(const std::vector<char32_t>& truth, const std::vector<char32_t>& read) {
  std::vector<std::size_t> row(read.size() + 1, 0);
  for (const char32_t t : truth) {
    std::size_t diagonal = 0;
    for (std::size_t j = 1; j <= read.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = t == read[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
      diagonal = above;
    }
  }
  return row.back();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string without_line_feeds(std::string text) {
  std::erase(text, '\n');
  return text;
}

// Characters right, line feeds not counted.
std::size_t matched_text(const std::string& truth, const std::string& read) {
  const auto truth_lines = lines_of(truth);
  const auto read_lines = lines_of(read);
  if (truth_lines.size() != read_lines.size())
    return matched(code_points(without_line_feeds(truth)), code_points(without_line_feeds(read)));
  std::size_t right = 0;
  for (std::size_t i = 0; i < truth_lines.size(); ++i)
    right += matched(code_points(truth_lines[i]), code_points(read_lines[i]));
  return right;
}

std::string read_start(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxTextBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // Whole lines only, so no character is cut.
  if (text.size() == kMaxTextBytes) text.resize(text.rfind('\n') + 1);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  struct Tally {
    std::size_t texts = 0, right = 0, total = 0;
  };
  std::map<std::string, Tally> tallies;
  const fs::path scratch = fs::temp_directory_path() / ("text_fidelity." + std::to_string(::getpid()));
  fs::create_directories(scratch);
  for (int i = 1; i < argc; ++i) {
    const std::string text = read_start(argv[i]);
    const std::vector<char32_t> points = code_points(text);
    const std::size_t chars = points.size();
    if (chars == 0) continue;
    for (const Encoding& encoding : kEncodings) {
      if (encoding.japanese && !has_kana(points)) continue;
      const Encoded encoded = encode(text, encoding.name);
      if (static_cast<double>(chars - encoded.dropped) < kMinEncodable * static_cast<double>(chars)) continue;
      const fs::path file = scratch / "text.txt";
      std::ofstream(file, std::ios::binary) << encoding.mark << encoded.bytes;
      const std::string truth = ardel::normalize_document_text(encoded.text).text;
      const std::string read = ardel::read_document_text(file, "txt").text;
      Tally& tally = tallies[encoding.name];
      ++tally.texts;
      tally.total += code_points(without_line_feeds(truth)).size();
      tally.right += matched_text(truth, read);
    }
  }
  fs::remove_all(scratch);
  std::printf("%-14s %6s %12s %12s %8s\n", "encoding", "texts", "right", "total", "share");
  for (const Encoding& encoding : kEncodings) {
    const auto found = tallies.find(encoding.name);
    if (found == tallies.end()) continue;
    const Tally& t = found->second;
    std::printf("%-14s %6zu %12zu %12zu %7.2f%%\n", encoding.name, t.texts, t.right, t.total,
                t.total == 0 ? 0.0 : 100.0 * static_cast<double>(t.right) / static_cast<double>(t.total));
  }
  return 0;
}
