/*
 * Renders the outcome of a work review as JSON and as a one-line summary, both drawn from the same
 * flag, changed files and notes.
 */
#include "work/work.hpp"

namespace ardel::work {

// A file without a line count still gets a "lines" key, set to null.
Json changed_files_json(const std::vector<ChangedWorkFile>& changed) {
  Json files = Json::array();
  for (const ChangedWorkFile& file : changed)
    files.push_back(Json{{"path", file.path}, {"lines", file.lines ? Json(*file.lines) : Json(nullptr)}});
  return files;
}

Json work_check_json(const WorkReviewOutcome& outcome) {
  Json notes = Json::array();
  for (const WorkNote& note : outcome.notes) notes.push_back(work_note_value(note));
  return Json{{"reviewed", outcome.reviewed},
              {"changed", changed_files_json(outcome.changed)},
              {"notes", std::move(notes)}};
}

std::string work_check_summary(const WorkReviewOutcome& outcome) {
  // The counts are ignored when nothing was reviewed. Otherwise two files and one note read "2
  // file(s) changed, 1 new note".
  if (!outcome.reviewed) return "nothing changed since the last check";
  const std::size_t count = outcome.notes.size();
  const std::string notes = count == 0   ? std::string("no new notes")
                            : count == 1 ? std::string("1 new note")
                                         : std::to_string(count) + " new notes";
  return std::to_string(outcome.changed.size()) + " file(s) changed, " + notes;
}

}  // namespace ardel::work
