// The sentences that tell the student what a course folder scan passed over.

#include <algorithm>
#include <string>
#include <vector>

#include "intake/intake.hpp"

namespace ardel::intake {

namespace {

//! Folders named in a sentence before the rest are counted.
constexpr std::size_t kNamedFolders = 2;

std::string folder_name(const std::string& folder) { return folder.empty() ? "the course folder" : folder; }

//! "lab-data", "lab-data and raw", "lab-data, raw and 3 more folders".
std::string folder_list(const std::vector<std::string>& folders) {
  const std::size_t named = std::min(folders.size(), kNamedFolders);
  std::string list;
  for (std::size_t i = 0; i < named; ++i) {
    const bool last = i + 1 == folders.size();
    if (i > 0) list += last ? " and " : ", ";
    list += folder_name(folders[i]);
  }
  const std::size_t rest = folders.size() - named;
  if (rest > 0) list += " and " + std::to_string(rest) + (rest == 1 ? " more folder" : " more folders");
  return list;
}

void add(std::string& notice, const std::string& sentence) { notice += (notice.empty() ? "" : " ") + sentence; }

}  // namespace

std::string scan_notice(const FolderScan& scan) {
  std::string notice;
  if (!scan.left_out_folders.empty())
    add(notice, "I left out files in " + folder_list(scan.left_out_folders) + ".");
  if (!scan.too_deep_folders.empty())
    add(notice, "I don't read more than " + std::to_string(kMaxScanFolderDepth) + " folders down, so I skipped " +
                    folder_list(scan.too_deep_folders) + ".");
  if (!scan.unreadable_name_folders.empty())
    add(notice, "Some file names in " + folder_list(scan.unreadable_name_folders) +
                    " aren't readable, so I left those files out.");
  return notice;
}

}  // namespace ardel::intake
