#include "platform/runtime/WholeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
  std::string temporary;
  try {
    temporary = CreateTempFile("." + ExtractFileName(target) + ".", folder);
  } catch (const EOSError& e) {
    RaiseCreateError(fileName, SysErrorMessage(static_cast<int>(e.ErrorCode)));
  }
  try {
    {
      TFileStream stream(temporary, fmOpenWrite);
      write(stream);
    }
    if (!ReplaceFile(target, temporary)) RaiseCreateError(fileName, SysErrorMessage(errno));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}
