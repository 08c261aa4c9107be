#include "platform/runtime/WholeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"

namespace {
[[noreturn]] void RaiseCreateError(const std::string& fileName, const std::string& reason) {
  throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
}

// The file a name stands for: a symbolic link is followed, so that saving through it changes
// the file it points at and the link stays.
std::string FileBehind(const std::string& fileName) {
  struct stat info;
  if (::lstat(fileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return fileName;
  char resolved[PATH_MAX];
  return ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
}

// How long a new file must have stayed unchanged before it counts as left by a save that died:
// a live save's file is also unlocked between its last write and its rename.
constexpr int64_t kLeftoverSeconds = 300;

// True for the names CreateTempFile gives a save's new file: the prefix and six characters.
bool IsNewFileName(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// A save killed before its rename leaves its new file beside the old one. The next save of the
// same file removes such files that no save is writing (a save keeps its new file locked while it
// writes), that have not changed for a while, and that are plain files of this user.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  const std::string base = IncludeTrailingPathDelimiter(folder);
  std::vector<std::string> found;
  TSearchRec entry;
  for (int32_t more = FindFirst(base + prefix + "??????", faHidden, entry); more == 0; more = FindNext(entry))
    if (IsNewFileName(entry.Name, prefix)) found.push_back(base + entry.Name);
  FindClose(entry);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const std::string& name : found) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        now - static_cast<int64_t>(info.st_mtime) >= kLeftoverSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(name.c_str());
    ::close(fd);
  }
}
}  // namespace

void SaveFileWhole(const std::string& fileName, const std::function<void(TStream&)>& write) {
  const std::string target = FileBehind(fileName);
  // The old file's lock is held until the new file has taken its place.
  int old = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (old < 0 && errno != ENOENT) RaiseCreateError(fileName, SysErrorMessage(errno));
  struct OldFile {
    int Fd;
    ~OldFile() {
      if (Fd >= 0) ::close(Fd);
    }
  } held{old};
  if (old >= 0) {
    struct stat info;
    if (::fstat(old, &info) != 0) RaiseCreateError(fileName, SysErrorMessage(errno));
    if (S_ISDIR(info.st_mode)) RaiseCreateError(fileName, SysErrorMessage(EISDIR));
    if (!S_ISREG(info.st_mode)) RaiseCreateError(fileName, "Not a regular file");
    if (::flock(old, LOCK_EX | LOCK_NB) != 0) RaiseCreateError(fileName, SysErrorMessage(errno));
  }
  std::string folder = ExtractFileDir(target);
  if (folder.empty()) folder = ".";
  const std::string prefix = "." + ExtractFileName(target) + ".";
  RemoveLeftovers(folder, prefix);
  std::string temporary;
  try {
    temporary = CreateTempFile(prefix, folder);
  } catch (const EOSError& e) {
    RaiseCreateError(fileName, SysErrorMessage(static_cast<int>(e.ErrorCode)));
  }
  try {
    {
      TFileStream stream(temporary, fmOpenWrite | fmShareExclusive);  // locked: no leftover to remove
      write(stream);
    }
    if (!ReplaceFile(target, temporary)) RaiseCreateError(fileName, SysErrorMessage(errno));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}
