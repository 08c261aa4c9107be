#include "platform/runtime/WholeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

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

void RemoveStaleSaves(const std::string& fileName) {
  const std::string target = FileBehind(fileName);
  RemoveAbandonedFiles(ExtractFileDir(target), "saving", target);
}

void SaveFileWhole(const std::string& fileName, const std::function<void(TStream&)>& write, int32_t newFileMode) {
  const std::string target = FileBehind(fileName);
  // The old file's lock is held until the new file has taken its place.
  int old = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (old < 0 && errno != ENOENT) RaiseCreateError(fileName, SysErrorMessage(errno));
  const TOpenFile held{old};
  if (old >= 0) {
    struct stat info;
    if (::fstat(old, &info) != 0) RaiseCreateError(fileName, SysErrorMessage(errno));
    if (S_ISDIR(info.st_mode)) RaiseCreateError(fileName, SysErrorMessage(EISDIR));
    if (!S_ISREG(info.st_mode)) RaiseCreateError(fileName, "Not a regular file");
    if (::flock(old, LOCK_EX | LOCK_NB) != 0) RaiseCreateError(fileName, SysErrorMessage(errno));
  }
  std::string folder = ExtractFileDir(target);
  if (folder.empty()) folder = ".";
  RemoveStaleSaves(target);
  const std::string prefix = WriterFilePrefix(target, "saving", static_cast<uint32_t>(::getpid()));
  std::string temporary;
  try {
    temporary = CreateTempFile(prefix, folder);
  } catch (const EOSError& e) {
    RaiseCreateError(fileName, SysErrorMessage(static_cast<int>(e.ErrorCode)));
  }
  // The new file is locked until it has taken the old one's place: no sweep removes it meanwhile.
  const TOpenFile locked{::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  try {
    if (locked.Fd < 0 || ::flock(locked.Fd, LOCK_EX | LOCK_NB) != 0) RaiseCreateError(fileName, SysErrorMessage(errno));
    {
      TFileStream stream(temporary, fmOpenWrite | fmShareDenyNone);
      write(stream);
    }
    if (!ReplaceFile(target, temporary, newFileMode)) RaiseCreateError(fileName, SysErrorMessage(errno));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

bool WriteNewFile(const std::string& fileName, const std::string& bytes) {
  ::unlink(fileName.c_str());
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  const bool written = ::close(fd) == 0 && done == bytes.size();
  if (!written) ::unlink(fileName.c_str());
  return written;
}

namespace {
// A folder is locked itself; any other name is a lock file, made when missing.
int OpenLockTarget(const std::string& lockName, bool& folder) {
  const int fd = ::open(lockName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folder = fd >= 0;
  if (folder) return fd;
  return ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Whether the name still names the file open on fd: a holder that ended has removed it, and
// another waiter may have made a new one under the name meanwhile.
bool NameStillNames(const std::string& name, int fd) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Takes the lock of fd, waiting for ever (endMs < 0) or until endMs; false when not had.
bool LockBy(int fd, int64_t endMs) {
  if (endMs < 0) {
    while (::flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) return false;
    return true;
  }
  // The lock is tried every few milliseconds, by the clock: a blocking wait cannot be bounded.
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if ((errno != EWOULDBLOCK && errno != EINTR) || NowMs() >= endMs) return false;
    const timespec step{0, 5 * 1000000L};
    ::nanosleep(&step, nullptr);
  }
}
}  // namespace

TFileLock::TFileLock(const std::string& lockName, int32_t waitMs) {
  const int64_t end = waitMs < 0 ? -1 : NowMs() + waitMs;
  for (;;) {
    bool folder = false;
    const int fd = OpenLockTarget(lockName, folder);
    if (fd < 0) return;
    if (!LockBy(fd, end)) {
      ::close(fd);
      return;
    }
    if (folder) {
      FFd = fd;
      return;
    }
    if (NameStillNames(lockName, fd)) {
      FFd = fd;
      FFileName = lockName;
      return;
    }
    // The holder before ended and removed this file: the lock is the one under the name now.
    ::close(fd);
  }
}

TFileLock::~TFileLock() {
  if (FFd < 0) return;
  // Removed while held: whoever opens the name from now on makes a new file.
  if (!FFileName.empty()) ::unlink(FFileName.c_str());
  ::close(FFd);  // closing the last descriptor ends the lock
}
