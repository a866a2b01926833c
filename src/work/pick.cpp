/*
 * Chooses which stored work files go into a review in full and which are only named. Files are
 * ranked by what changed since their last review, then by open notes, then by keywords in the
 * path, and are taken in that order while their bytes fit the budget.
 */
#include <algorithm>
#include <set>

#include "course/course.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

constexpr std::size_t kKeywordMatchChars = 6;

struct StoredFile {
  ReviewFile file;
  std::uint64_t lines = 0;
  int priority = 3;
};

// Matches on a keyword's first six characters, so "parsing" looks for "parsin" and finds
// "src/Parsing.cpp". Only the path is lowered, so keywords must arrive in lower case.
bool mentions_keyword(std::string_view path, const std::vector<std::string>& keywords) {
  const std::string lowered = course::lower_case(path);
  return std::any_of(keywords.begin(), keywords.end(), [&](const std::string& keyword) {
    return lowered.find(first_chars(keyword, kKeywordMatchChars)) != std::string::npos;
  });
}

}  // namespace

ReviewFileSet pick_review_files(db::Connection& connection, std::int64_t assignment_id,
                                const std::vector<std::string>& keywords, std::uint64_t budget) {
  std::set<std::string> noted;
  db::Statement notes =
      connection.prepare("SELECT DISTINCT rel_path FROM work_notes WHERE assignment_id = ?1 AND status = 'open'");
  notes.bind_all(assignment_id);
  while (notes.step()) noted.insert(notes.get<std::string>(0));

  std::vector<StoredFile> stored;
  db::Statement rows = connection.prepare(
      "SELECT rel_path, text, fp, reviewed_fp, reviewed_text FROM work_files WHERE assignment_id = ?1 ORDER BY "
      "rel_path");
  rows.bind_all(assignment_id);
  while (rows.step()) {
    StoredFile entry;
    entry.file.rel_path = rows.get<std::string>(0);
    entry.file.text = rows.get<std::string>(1);
    entry.file.fp = rows.get<std::string>(2);
    const auto reviewed_fp = rows.get<std::optional<std::string>>(3);
    const auto reviewed_text = rows.get<std::optional<std::string>>(4);
    // Without both the fingerprint and the text of an earlier review there is nothing to compare
    // with, so the whole file counts as new.
    entry.file.is_new = !reviewed_fp || !reviewed_text;
    if (!entry.file.is_new && *reviewed_fp != entry.file.fp)
      entry.file.changed_lines = changed_line_numbers(*reviewed_text, entry.file.text);
    entry.lines = text_lines(entry.file.text).size();
    if (entry.file.is_new || !entry.file.changed_lines.empty()) {
      entry.priority = 0;
    } else if (noted.contains(entry.file.rel_path)) {
      entry.priority = 1;
    } else if (mentions_keyword(entry.file.rel_path, keywords)) {
      entry.priority = 2;
    }
    stored.push_back(std::move(entry));
  }

  const bool any_stands_out =
      std::any_of(stored.begin(), stored.end(), [](const StoredFile& each) { return each.priority < 3; });
  // Priority 3 is the rest. It is let in only when no file ranks higher, so that a review still
  // has texts to read.
  const int threshold = any_stands_out ? 3 : 4;
  // The stable sort keeps the path order of the query within a priority, which makes the choice
  // repeatable.
  std::stable_sort(stored.begin(), stored.end(),
                   [](const StoredFile& a, const StoredFile& b) { return a.priority < b.priority; });
  ReviewFileSet set;
  std::uint64_t left = budget;
  for (StoredFile& entry : stored) {
    const std::uint64_t size = entry.file.text.size();
    // A file that doesn't fit is passed over and smaller ones after it may still go in: with 40000
    // bytes, sizes 30000, 15000 and 8000 take the first and third and leave 2000.
    if (entry.priority < threshold && size <= left) {
      left -= size;
      set.files.push_back(std::move(entry.file));
      continue;
    }
    // A text that could never fit is only ever named; its review is the naming.
    if (size > budget) set.oversized.push_back(ReviewedFile{entry.file.rel_path, entry.file.fp});
    // An oversized file is listed here too. The path is moved out, so this has to come after the
    // copy made for the oversized list.
    set.other_files.push_back(OtherWorkFile{std::move(entry.file.rel_path), entry.lines});
  }
  return set;
}

}  // namespace ardel::work
