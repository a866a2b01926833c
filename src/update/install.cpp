/*
 * Puts a release beside the running one and switches to it. Under the root, versions holds a
 * folder per version and the link current names the one in use. installation_of recognises that
 * layout from the program's path; install_release unpacks into a temporary folder, renames it to
 * the version's name and then swaps the link. start_new_version launches a program with this
 * process's id, and wait_for_process_end blocks until a given process is gone.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <system_error>
#include <thread>

#include "update/update.hpp"

extern char** environ;

namespace ardel::update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kVersions = "versions";
constexpr std::string_view kCurrent = "current";

// Compares text, so the prefix needs its final slash: "/usr/" doesn't match "/usrlocal/ardel".
bool under(const fs::path& path, std::string_view prefix) { return path.native().starts_with(prefix); }

std::string random_suffix() {
  std::random_device device;
  return std::to_string(device());
}

}  // namespace

Installation installation_of(const fs::path& executable) {
  std::error_code error;
  // Resolves links, so a start through current/bin/ardel still leads to the version's folder:
  // /home/u/app/versions/1.4.0/bin/ardel gives root /home/u/app and version 1.4.0.
  fs::path program = fs::weakly_canonical(executable, error);
  if (error) return {};
  // <root>/versions/<version>/bin/ardel
  fs::path version_folder = program.parent_path().parent_path();
  fs::path versions = version_folder.parent_path();
  if (program.parent_path().filename() == "bin" && versions.filename() == kVersions) {
    fs::path root = versions.parent_path();
    // Tried before the prefixes, so this layout below /opt/ counts as PerUser.
    if (fs::is_symlink(root / kCurrent, error))
      return {InstallKind::PerUser, {root, version_folder.filename().string()}};
  }
  if (under(program, "/usr/") || under(program, "/opt/")) return {InstallKind::System, {}};
  return {};
}

Expected<fs::path, std::string> install_release(const InstallLayout& layout, std::string_view version,
                                                std::string_view archive) {
  if (version.empty() || version.find('/') != std::string_view::npos || version == "." || version == "..")
    return unexpected(std::string("The update's version is not a folder name."));
  std::error_code error;
  fs::path versions = layout.root / kVersions;
  fs::path target = versions / std::string(version);
  // Inside versions, so that the rename to target stays on one file system; rename can't cross to
  // another.
  fs::path incoming = versions / ("." + std::string(version) + ".incoming-" + random_suffix());

  if (auto unpacked = unpack_archive(archive, incoming); !unpacked) return unexpected(unpacked.error());
  fs::path program = target / "bin" / "ardel";
  auto discard = [&](std::string why) {
    fs::remove_all(incoming, error);
    return unexpected(std::move(why));
  };
  // The release is the archive's top, or its one top-level folder.
  fs::path release = incoming;
  if (!fs::is_regular_file(release / "bin" / "ardel", error)) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(incoming, error)) entries.push_back(entry.path());
    // An archive with ardel-1.5.0/bin/ardel takes this way; a second top-level entry rules it out,
    // and the check below refuses.
    if (entries.size() == 1 && fs::is_directory(entries[0], error)) release = entries[0];
  }
  if (!fs::is_regular_file(release / "bin" / "ardel", error))
    return discard("The update archive has no program in bin/ardel.");

  // A folder of this version left by an earlier, interrupted attempt is replaced; the one in
  // use is never touched (the update is strictly newer than the running version).
  if (fs::exists(target, error)) fs::remove_all(target, error);
  // rename fails on a target folder that still has content, so a removal that didn't work ends
  // here. Until the link is swapped, current still names the old version.
  fs::rename(release, target, error);
  if (error) return discard("Couldn't put the update in place: " + error.message());
  if (release != incoming) fs::remove_all(incoming, error);

  // Switch by renaming a fresh link over the old one: readers see the old or the new.
  fs::path link = layout.root / (std::string(kCurrent) + ".new-" + random_suffix());
  // The link's target is relative to root, so the whole tree can be moved. The rename below
  // replaces the old link itself and doesn't follow it.
  fs::create_directory_symlink(fs::path(kVersions) / std::string(version), link, error);
  if (error) return unexpected("Couldn't switch to the update: " + error.message());
  fs::rename(link, layout.root / kCurrent, error);
  if (error) {
    fs::remove(link, error);
    return unexpected(std::string("Couldn't switch to the update."));
  }
  return program;
}

Expected<Unit, std::string> start_new_version(const fs::path& program) {
  std::string pid = std::to_string(getpid());
  std::string path = program.string();
  std::string flag = "--wait-for-pid";
  char* argv[] = {path.data(), flag.data(), pid.data(), nullptr};

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return unexpected(std::string("Couldn't start the update."));
  // Its own session, so that it outlives this program and its terminal.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  // posix_spawn returns the error number instead of setting errno.
  int failed = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return unexpected("Couldn't start the update: " + std::system_category().message(failed));
  return Unit{};
}

void wait_for_process_end(long pid) {
  // kill would take zero or a negative id for a group of processes.
  if (pid <= 0) return;
  // A pidfd stays tied to this one process, even if its number is reused, and becomes readable
  // when it ends. If the process is already gone the call fails, and the loop below ends at its
  // first kill.
  int descriptor = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (descriptor >= 0) {
    pollfd watch{descriptor, POLLIN, 0};
    while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
    }
    close(descriptor);
    return;
  }
  // No pidfd (an old kernel): ask until the process is gone.
  while (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace ardel::update
