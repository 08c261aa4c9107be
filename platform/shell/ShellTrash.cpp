/*
 * Moves a file or folder into the trash by a plain rename, after writing a small text record of
 * its origin. MoveToTrash tries one free name after another from Candidate, claims it by creating
 * the record exclusively, and only then renames. If writing or renaming fails, the record is
 * removed again, so no claim outlives a failed move.
 */
#include "platform/shell/ShellTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/runtime/PercentEncoding.h"
#include "platform/runtime/ScopeExit.h"

namespace {

// lstat does not follow links, so a dangling symbolic link counts as existing and can itself be
// trashed.
bool Exists(const std::string& path) {
  struct stat s {};
  return lstat(path.c_str(), &s) == 0;
}

// Letters, digits, "/" and "-_.~" stay; every other byte is escaped.
std::string Escaped(const std::string& path) {
  return PercentEncode(path, [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '_' || c == '.' || c == '~';
  });
}

// The n-th name tried for `name` in the trash: the name itself, then "stem.2.ext", "stem.3.ext"...
std::string Candidate(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  // A leading dot starts no extension: for n = 2, "a.tar.gz" gives "a.tar.2.gz" but ".profile"
  // gives ".profile.2".
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  return stem + "." + std::to_string(n) + extension;
}

}  // namespace

std::string TrashInfoText(const std::string& path, int64_t when) {
  const auto seconds = static_cast<time_t>(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char date[32] = {};
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + Escaped(path) + "\nDeletionDate=" + date + "\n";
}

bool MoveToTrash(const std::string& given, const std::string& dataHome, std::string* trashedName) {
  // Trailing slashes go first, as the name is cut after the last slash: "/home/docs/" must give
  // "docs", not an empty name.
  std::string path = given;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path[0] != '/' || path == "/" || !Exists(path)) return false;
  if (dataHome.empty() || dataHome[0] != '/') return false;
  const std::string trash = dataHome + "/Trash";
  std::error_code error;
  for (const char* part : {"/files", "/info"}) {
    std::filesystem::create_directories(trash + part, error);
    if (error) return false;
  }
  chmod(trash.c_str(), 0700);
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string text = TrashInfoText(path, static_cast<int64_t>(std::time(nullptr)));
  for (int n = 1; n < 100000; ++n) {
    const std::string candidate = Candidate(name, n);
    const std::string info = trash + "/info/" + candidate + ".trashinfo";
    const std::string target = trash + "/files/" + candidate;
    // rename would replace an existing file, so a name taken in files is skipped even when it has
    // no record in info.
    if (Exists(target)) continue;
    // The info file claims the name: made only when no other has it.
    const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // A record without its file still holds the name; any other error would recur with the next
      // name, so it ends the search.
      if (errno == EEXIST) continue;
      return false;
    }
    bool written;
    {
      TScopeExit close_([fd] { close(fd); });
      written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // The record is complete and closed before the item moves, so a trashed item has its origin on
    // disk.
    if (!written || rename(path.c_str(), target.c_str()) != 0) {
      unlink(info.c_str());
      return false;
    }
    if (trashedName) *trashedName = candidate;
    return true;
  }
  return false;
}
