#include "platform/runtime/WholeFile.h"

#include <fcntl.h>
#include <signal.h>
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

// The first part of the name of a save's new file, written by process `pid`; CreateTempFile adds
// six letters or digits. The word marks the name as a save's own, apart from the names people give
// their copies (".NAME.backup", ".NAME.2024-backup"), and the writer's process in it tells a
// killed save's file from a live one.
std::string NewFilePrefix(const std::string& target, pid_t pid) {
  return "." + ExtractFileName(target) + ".saving-" + std::to_string(pid) + "-";
}

// Whether the entry is, in its exact form, a save's new file of the file whose names begin with
// `stem` ("." NAME ".saving-"), and which process wrote it.
bool IsNewFileName(const std::string& entry, const std::string& stem, pid_t& writer) {
  if (entry.compare(0, stem.size(), stem) != 0) return false;
  size_t at = stem.size();
  if (at >= entry.size() || entry[at] == '0') return false;
  int64_t pid = 0;
  while (at < entry.size() && at - stem.size() < 10 && std::isdigit(static_cast<unsigned char>(entry[at])))
    pid = pid * 10 + (entry[at++] - '0');
  if (at == stem.size() || at >= entry.size() || entry[at] != '-' || pid > INT_MAX) return false;
  ++at;
  if (entry.size() != at + 6) return false;
  for (; at < entry.size(); ++at)
    if (!std::isalnum(static_cast<unsigned char>(entry[at]))) return false;
  writer = static_cast<pid_t>(pid);
  return true;
}

bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }
}  // namespace

void RemoveStaleSaves(const std::string& fileName) {
  const std::string target = FileBehind(fileName);
  const std::string folder = ExtractFileDir(target).empty() ? "." : ExtractFileDir(target);
  const std::string base = IncludeTrailingPathDelimiter(folder), stem = "." + ExtractFileName(target) + ".saving-";
  std::vector<std::pair<std::string, pid_t>> found;
  TSearchRec entry;
  pid_t writer = 0;
  for (int32_t more = FindFirst(base + stem + "*", faHidden, entry); more == 0; more = FindNext(entry))
    if (IsNewFileName(entry.Name, stem, writer)) found.emplace_back(base + entry.Name, writer);
  FindClose(entry);
  for (const auto& [name, pid] : found) {
    // A process number taken again by another process keeps the file until that one ends too.
    if (IsRunning(pid)) continue;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // A save holds its new file locked from its making to its rename, whatever process number
    // it has where this one looks.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(name.c_str());
    ::close(fd);
  }
}

void SaveFileWhole(const std::string& fileName, const std::function<void(TStream&)>& write, int32_t newFileMode) {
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
  RemoveStaleSaves(target);
  const std::string prefix = NewFilePrefix(target, ::getpid());
  std::string temporary;
  try {
    temporary = CreateTempFile(prefix, folder);
  } catch (const EOSError& e) {
    RaiseCreateError(fileName, SysErrorMessage(static_cast<int>(e.ErrorCode)));
  }
  // The new file is locked until it has taken the old one's place: no sweep removes it meanwhile.
  struct NewFile {
    int Fd;
    ~NewFile() {
      if (Fd >= 0) ::close(Fd);
    }
  } locked{::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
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

TFileLock::TFileLock(const std::string& lockName, int32_t waitMs)
    : FFd(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
  if (FFd < 0) return;
  if (waitMs < 0) {
    while (::flock(FFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return;
  }
  // The lock is tried every few milliseconds, by the clock: a blocking wait cannot be bounded.
  auto nowMs = [] {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  };
  const int64_t end = nowMs() + waitMs;
  for (;;) {
    if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) return;
    if ((errno != EWOULDBLOCK && errno != EINTR) || nowMs() >= end) break;
    const timespec step{0, 5 * 1000000L};
    ::nanosleep(&step, nullptr);
  }
  ::close(FFd);
  FFd = -1;
}

TFileLock::~TFileLock() {
  if (FFd >= 0) ::close(FFd);  // closing the last descriptor ends the lock
}
