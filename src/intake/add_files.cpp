// Copying picked files into a course folder, an assignment folder or a new one.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "intake/copy_file.hpp"
#include "intake/intake.hpp"
#include "intake/paths.hpp"

namespace ardel::intake {

namespace {

namespace fs = std::filesystem;

struct CopyPlan {
  fs::path root;                  //!< the canonical course folder
  std::vector<fs::path> sources;  //!< canonical picked files, in order
};

//! Every picked path is checked before anything is made or copied.
Result<CopyPlan> plan_copies(const std::string& course_folder, const std::vector<std::string>& paths) {
  if (paths.empty()) return unexpected(std::string("No files to add."));
  std::error_code error;
  // The canonical root is what the containment checks compare against, so a course reached through
  // a symbolic link is still recognised as the same folder.
  const fs::path root = fs::canonical(course_folder, error);
  if (error) return unexpected(std::string("The course folder has moved or been deleted."));
  const std::string root_text = path_text(root);
  CopyPlan plan{root, {}};
  for (const std::string& path : paths) {
    struct stat info {};
    // stat follows symbolic links, so the folder, size and type checks below judge the file a link
    // points to.
    if (!names_a_path(path) || ::stat(path.c_str(), &info) != 0) return unexpected("Can't find " + path);
    if (S_ISDIR(info.st_mode))
      return unexpected(path + " is a folder. Drop the files inside it, or add the whole folder as a course.");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxAddedFileBytes)
      return unexpected(path + " is over 200 MB.");
    // A device or pipe has no end to copy; only regular files are taken.
    if (!S_ISREG(info.st_mode)) return unexpected(path + " isn't a file that can be copied.");
    fs::path canonical = fs::canonical(path, error);
    if (error) return unexpected(error_text(error));
    // Tested on the canonical path, so a link outside the course that leads to a file inside it is
    // refused too.
    if (lies_within(root_text, path_text(canonical)))
      return unexpected(path + " is already in this course folder.");
    plan.sources.push_back(std::move(canonical));
  }
  return plan;
}

// Resolves the folder under the root before testing containment: a value such as "../Other"
// becomes a sibling of the course folder and is refused, and so is a link that leads out of the
// course.
Result<fs::path> existing_target(const fs::path& root, const std::string& folder) {
  std::error_code error;
  const fs::path target = fs::canonical(root / folder, error);
  if (error) return unexpected("The folder " + folder + " has moved or been deleted.");
  if (!lies_within(path_text(root), path_text(target)) || !fs::is_directory(target, error))
    return unexpected(std::string("That folder is outside the course."));
  return target;
}

Result<Unit> make_folder(const fs::path& folder) {
  std::error_code error;
  if (!fs::create_directory(folder, error))  // false without error: it appeared meanwhile
    return unexpected("Couldn't create the folder: " + (error ? error_text(error) : errno_text(EEXIST)));
  return Unit{};
}

// Copies in the picked order and stops at the first failure; files copied before it stay in the
// target. The folder text is passed through to the result untouched.
Result<AddedFiles> copy_all(const CopyPlan& plan, const fs::path& target, std::string folder) {
  AddedFiles added{std::move(folder), {}};
  for (const fs::path& source : plan.sources) {
    // Sources are canonical, so a picked symbolic link is copied under the name of the file it
    // points to.
    const std::string name = last_component(source.native()).value_or("file");
    // Chosen just before each copy, so it sees the files this loop has already placed. Two picked
    // files both called notes.pdf end up as notes.pdf and "notes (2).pdf".
    const std::string destination = free_name_in(target, name);
    if (auto copied = copy_new_file(source, target, destination); !copied)
      return unexpected("Couldn't copy " + name + ": " + copied.error());
    added.files.push_back(destination);
  }
  return added;
}

}  // namespace

Result<AddedFiles> add_files_to_course(const std::string& course_folder, const ExistingFolder& target,
                                       const std::vector<std::string>& paths) {
  auto plan = plan_copies(course_folder, paths);
  if (!plan) return unexpected(std::move(plan.error()));
  auto folder = existing_target(plan->root, target.folder);
  if (!folder) return unexpected(std::move(folder.error()));
  // Returns the folder as the caller spelled it, not the canonical target, because the caller
  // matches it against the stored assignment folder.
  return copy_all(*plan, *folder, target.folder);
}

Result<AddedFiles> add_files_to_course(const std::string& course_folder, const NewFolder& target,
                                       const std::vector<std::string>& paths) {
  // The sources and the folder name are both checked before make_folder runs, so a bad pick
  // doesn't leave an empty folder behind.
  auto plan = plan_copies(course_folder, paths);
  if (!plan) return unexpected(std::move(plan.error()));
  auto name = check_assignment_folder_name(target.name);
  if (!name) return unexpected(std::move(name.error()));
  fs::path folder = plan->root / *name;
  // Gives the helpful message in the ordinary case; make_folder still catches a folder that
  // appears between this test and the creation.
  if (anything_at(folder))
    return unexpected("There's already a folder called \"" + *name +
                      "\". Add the files to it instead, or pick another name.");
  if (auto made = make_folder(folder); !made) return unexpected(std::move(made.error()));
  if (target.brief) {
    folder /= "Brief";
    if (auto made = make_folder(folder); !made) return unexpected(std::move(made.error()));
  }
  // With brief set, the files go into the Brief subfolder, but the reported folder is still the
  // assignment's own name, which is what the later lookup compares.
  return copy_all(*plan, folder, *name);
}

}  // namespace ardel::intake
