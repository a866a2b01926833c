// The first page of text of picked files, shown before they are added.

#include <sys/stat.h>

#include <algorithm>

#include "files/files.hpp"
#include "intake/intake.hpp"
#include "intake/paths.hpp"
#include "intake/text.hpp"

namespace ardel::intake {
namespace {

ReadingHelper peek_pdf_reader() {
  ReadingHelper reader = default_reading_helper();
  reader.text_chars = kMaxPeekChars;
  return reader;
}

}  // namespace

std::optional<FilePeek> peek_path(const std::string& path) {
  struct stat info {};
  if (!names_a_path(path) || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  auto name = last_component(path);
  if (!name) return std::nullopt;
  FilePeek peek{std::move(*name), {}};
  if (S_ISDIR(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxPeekFileBytes) return peek;
  const std::string ext = extension_of(peek.name);
  // A PDF's reader stops after the page that holds the peek's text.
  const DocumentText document =
      ext == "pdf" ? read_pdf_text(path, peek_pdf_reader()) : read_document_text(path, ext);
  peek.text = std::string(first_chars(document.text, kMaxPeekChars));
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
