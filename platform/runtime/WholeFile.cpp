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

// How long a new file must have stayed unchanged before it counts as left by a save that died,
// whoever wrote it: a live save's file is also unlocked between its last write and its rename.
constexpr int64_t kLeftoverSeconds = 60;

// The first part of the name of a save's new file, written by process `pid`; CreateTempFile adds
// six characters. The writer's process in the name tells a killed save's file from a live one.
std::string NewFilePrefix(const std::string& target, pid_t pid) {
  return "." + ExtractFileName(target) + "." + std::to_string(pid) + "-";
}

bool IsSixCharacters(const std::string& text, size_t from) {
  if (text.size() != from + 6) return false;
  for (size_t i = from; i < text.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// Whether the entry is a save's new file of the file whose names begin with `stem` ("." NAME "."),
// and which process wrote it: 0 for the names of earlier versions, which name none.
bool IsNewFileName(const std::string& entry, const std::string& stem, pid_t& writer) {
  if (entry.compare(0, stem.size(), stem) != 0) return false;
  writer = 0;
  if (IsSixCharacters(entry, stem.size())) return true;
  size_t at = stem.size();
  int64_t pid = 0;
  while (at < entry.size() && at - stem.size() < 10 && std::isdigit(static_cast<unsigned char>(entry[at])))
    pid = pid * 10 + (entry[at++] - '0');
  if (at == stem.size() || at >= entry.size() || entry[at] != '-' || pid <= 0 || pid > INT_MAX) return false;
  writer = static_cast<pid_t>(pid);
  return IsSixCharacters(entry, at + 1);
}

bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }
}  // namespace

void RemoveStaleSaves(const std::string& fileName) {
  const std::string target = FileBehind(fileName);
  const std::string folder = ExtractFileDir(target).empty() ? "." : ExtractFileDir(target);
  const std::string base = IncludeTrailingPathDelimiter(folder), stem = "." + ExtractFileName(target) + ".";
  std::vector<std::pair<std::string, pid_t>> found;
  TSearchRec entry;
  pid_t writer = 0;
  for (int32_t more = FindFirst(base + stem + "*", faHidden, entry); more == 0; more = FindNext(entry))
    if (IsNewFileName(entry.Name, stem, writer)) found.emplace_back(base + entry.Name, writer);
  FindClose(entry);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const auto& [name, pid] : found) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // A save keeps its new file locked while it writes; a file no save writes is stale once its
    // writer has ended or, should its number belong to another process by now, after a while.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ((pid > 0 && !IsRunning(pid)) || now - static_cast<int64_t>(info.st_mtime) >= kLeftoverSeconds) &&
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
  try {
    {
      TFileStream stream(temporary, fmOpenWrite | fmShareExclusive);  // locked: no leftover to remove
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
