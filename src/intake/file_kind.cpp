/*
 * Sorts files and folders by their names alone, without touching the disk. extension_of cuts a
 * lower-cased extension out of a file name, and file_kind_for_ext looks it up in kKindTable, which
 * is spelled in lower case to match. The course code of a folder is worked out separately, from
 * its leading letters and digits.
 */
#include <algorithm>
#include <array>

#include "intake/intake.hpp"
#include "intake/text.hpp"

namespace ardel::intake {

namespace {

struct KindExtensions {
  FileKind kind;
  std::initializer_list<std::string_view> extensions;
};

const std::array<KindExtensions, 4> kKindTable{{
    {FileKind::Pdf, {"pdf"}},
    {FileKind::Text, {"c",   "h",   "m",    "r",    "md",   "py",   "js",   "ts",    "cs",   "go",  "rs",
                      "rb",  "sh",  "kt",   "txt",  "tsx",  "jsx",  "cpp",  "hpp",   "csv",  "tex", "sql",
                      "css", "yml", "java", "json", "html", "yaml", "toml", "ipynb", "swift"}},
    {FileKind::Doc, {"doc", "ppt", "xls", "odt", "rtf", "docx", "pptx", "xlsx", "pages"}},
    {FileKind::Image, {"png", "jpg", "gif", "svg", "jpeg", "webp"}},
}};

}  // namespace

// The comparison is exact, so "PDF" gives Other unless it is lower-cased first.
FileKind file_kind_for_ext(std::string_view ext) {
  for (const auto& entry : kKindTable)
    if (std::find(entry.extensions.begin(), entry.extensions.end(), ext) != entry.extensions.end())
      return entry.kind;
  return FileKind::Other;
}

std::string extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // ".gitignore" has its only dot in front and gives ""; "a.tar.gz" gives "gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  return ascii_lower(name.substr(dot + 1));
}

std::optional<std::string> course_code_from_folder(std::string_view name) {
  std::string kept;
  // Dropping separators first lets "CS-101" and "cs 101" read alike, as letters followed directly
  // by digits.
  for (char c : name)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept.push_back(c);
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t letters = 0;
  while (letters < kept.size() && is_letter(kept[letters])) ++letters;
  std::size_t digits_end = letters;
  while (digits_end < kept.size() && kept[digits_end] >= '0' && kept[digits_end] <= '9') ++digits_end;
  const std::size_t digits = digits_end - letters;
  // Whole runs are measured, so "cs10123" with its five digits gives none rather than "CS 1012".
  if (letters < 2 || letters > 5 || digits < 2 || digits > 4) return std::nullopt;
  std::string code;
  for (std::size_t i = 0; i < letters; ++i)
    code.push_back(kept[i] >= 'a' ? static_cast<char>(kept[i] - 'a' + 'A') : kept[i]);
  code.push_back(' ');
  code.append(kept, letters, digits);
  return code;
}

}  // namespace ardel::intake
