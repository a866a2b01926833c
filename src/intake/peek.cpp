// The first page of text of picked files, shown before they are added.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "intake/intake.hpp"
#include "intake/text.hpp"

namespace ardel::intake {

namespace {

// Extensions read as plain text.
constexpr std::array<std::string_view, 19> kPlainTextExtensions{
    "c", "h", "m", "r", "md", "py", "js", "ts", "rs", "go",
    "txt", "csv", "tex", "cpp", "sql", "java", "json", "html", "ipynb"};

std::string document_text(const std::string& path, std::string_view ext) {
  if (std::find(kPlainTextExtensions.begin(), kPlainTextExtensions.end(), ext) ==
      kPlainTextExtensions.end())
    return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return lossy_utf8(bytes);
}

}  // namespace

std::optional<FilePeek> peek_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  auto name = last_component(path);
  if (!name) return std::nullopt;
  FilePeek peek{std::move(*name), {}};
  if (S_ISDIR(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxPeekFileBytes)
    return peek;
  const std::string text = document_text(path, extension_of(peek.name));
  peek.text = std::string(first_chars(text, kMaxPeekChars));
  return peek;
}

std::vector<FilePeek> peek_paths(const std::vector<std::string>& paths) {
  std::vector<FilePeek> peeks;
  const std::size_t count = std::min(paths.size(), kMaxPeekPaths);
  for (std::size_t i = 0; i < count; ++i)
    if (auto peek = peek_path(paths[i])) peeks.push_back(std::move(*peek));
  return peeks;
}

}  // namespace ardel::intake
