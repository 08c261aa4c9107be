/*
 * Implements file, path, search and temporary-file routines on POSIX calls. ReplaceFile settles
 * the permissions and hands over to MoveFileEx, which renames or, across file systems, copies
 * beside the target under a locked writer's name and renames that copy. RemoveAbandonedFiles
 * recognises the same names and tests the same lock to tell leftovers from work in progress. A
 * search lists the whole folder in FindFirst and hands out the sorted names through state shared
 * by the search record until FindClose lets go of it.
 */
#include "platform/runtime/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

namespace {

bool StatIs(const std::string& name, mode_t kind) {
  struct stat info {};
  return !name.empty() && stat(name.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// What a search and GetFileAttributesEx report of a name the system described in `info`.
TFileAttributeData AttributeData(const std::string& fileName, const struct stat& info) {
  TFileAttributeData data;
  if (S_ISDIR(info.st_mode)) data.Attr |= faDirectory;
  const std::string name = ExtractFileName(fileName);
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") data.Attr |= faHidden;
  // access asks the system rather than the permission bits, so a file on a read-only file system
  // counts as read-only too.
  if (access(fileName.c_str(), W_OK) != 0) data.Attr |= faReadOnly;
  data.Size = S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
  data.Time = static_cast<int64_t>(info.st_mtime);
  return data;
}

}  // namespace

TOpenFile::~TOpenFile() {
  if (Fd >= 0) close(Fd);
}

bool IsProcessTag(const std::string& text, int64_t& processId) {
  size_t at = 0;
  if (text.empty() || text[0] == '0') return false;
  int64_t id = 0;
  // Ten digits at most keep `id` far inside 64 bits; an eleventh digit stands where the "-" is
  // expected and fails the test below.
  while (at < text.size() && at < 10 && std::isdigit(static_cast<unsigned char>(text[at])))
    id = id * 10 + (text[at++] - '0');
  // The length must be exact: in "123-ab12Cd" the "-" is at 3 and the size is 10, which is 3 + 7
  // for the "-" and six characters.
  if (at == 0 || at >= text.size() || text[at] != '-' || text.size() != at + 7) return false;
  for (++at; at < text.size(); ++at)
    if (!std::isalnum(static_cast<unsigned char>(text[at]))) return false;
  processId = id;
  return true;
}

bool GetFileAttributesEx(const std::string& fileName, TFileAttributeData& data) {
  struct stat info {};
  if (fileName.empty() || stat(fileName.c_str(), &info) != 0) return false;
  data = AttributeData(fileName, info);
  return true;
}

int32_t FileGetAttr(const std::string& fileName) {
  TFileAttributeData data;
  return GetFileAttributesEx(fileName, data) ? data.Attr : -1;
}

int32_t FileSetAttr(const std::string& fileName, int32_t attr) {
  struct stat info {};
  if (stat(fileName.c_str(), &info) != 0) return errno;
  // Setting and clearing are not inverse: 0664 made read-only becomes 0444, and clearing the flag
  // then gives 0644, with write permission for the owner alone.
  const mode_t mode =
      (attr & faReadOnly) ? info.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : info.st_mode | S_IWUSR;
  return chmod(fileName.c_str(), mode & 07777) == 0 ? 0 : errno;
}

int32_t FileGetMode(const std::string& fileName) {
  struct stat info {};
  // The mask drops the file type bits, so a real mode lies in 0..07777 and cannot be confused with
  // -1.
  return !fileName.empty() && stat(fileName.c_str(), &info) == 0 ? static_cast<int32_t>(info.st_mode & 07777) : -1;
}

int32_t FileSetMode(const std::string& fileName, uint32_t mode) {
  if (fileName.empty()) return ENOENT;
  return chmod(fileName.c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int32_t FileSetDate(const std::string& fileName, int64_t age) {
  const timespec times[2] = {{static_cast<time_t>(age), 0}, {static_cast<time_t>(age), 0}};
  return utimensat(AT_FDCWD, fileName.c_str(), times, 0) == 0 ? 0 : errno;
}

bool FileExists(const std::string& fileName) {
  struct stat info {};
  return !fileName.empty() && stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& directory) { return StatIs(directory, S_IFDIR); }

bool CreateDir(const std::string& directory) { return mkdir(directory.c_str(), 0777) == 0; }

bool RemoveDir(const std::string& directory) { return rmdir(directory.c_str()) == 0; }

bool ForceDirectories(const std::string& directory) {
  if (directory.empty()) throw EInOutError("Unable to create directory");
  std::string dir = ExcludeTrailingPathDelimiter(directory);
  // "/" has become empty by now and counts as existing, which ends the recursion for an absolute
  // path. For a relative one it ends at the first part, whose parent is empty.
  if (dir.empty() || DirectoryExists(dir)) return true;
  std::string parent = ExtractFileDir(dir);
  if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
  return CreateDir(dir) || DirectoryExists(dir);  // another process may have made it meanwhile
}

bool DeleteFile(const std::string& fileName) {
  // StatIs follows links, so a link to a folder is refused as well.
  if (StatIs(fileName, S_IFDIR)) return false;
  return unlink(fileName.c_str()) == 0;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  // The kernel checks and renames in one step, so no other process can create newName in between.
  if (renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only a system or file system that lacks the flag goes on to the fallback. Other errors return
  // with errno as it is, which MoveFileEx reads to recognise a move across file systems.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: check first.
  struct stat info {};
  // lstat does not follow links, so a link that leads nowhere still counts as an existing newName.
  if (lstat(newName.c_str(), &info) == 0) return false;
  return rename(oldName.c_str(), newName.c_str()) == 0;
}

// ---- moving with replacement ----

namespace {

// Flushes a file, or a folder's entries, to the disk.
bool SyncToDisk(const std::string& name, bool folder) {
  const int fd = open(name.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

std::string FolderOf(const std::string& fileName) {
  const std::string dir = ExtractFileDir(fileName);
  return dir.empty() ? "." : dir;
}

// Copies from the current position of `from` until its end. False leaves `to` partly written, and
// the caller removes it.
bool CopyData(int from, int to) {
  char block[65536];
  for (;;) {
    const ssize_t got = read(from, block, sizeof block);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take less than it was given: if 40000 of 65536 bytes went out, the next round
    // offers the other 25536. An interrupted call leaves `done` as it was and is repeated.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, block + done, static_cast<size_t>(got - done));
      if (put < 0 && errno != EINTR) return false;
      if (put > 0) done += put;
    }
  }
}

// Copies the file to a new file in newName's folder under a move's writer name, with the
// source's permissions, flushed to the disk. The copy stays locked while `copy` is open: the
// caller renames it, then closes it. The copy's name, or empty on failure (nothing left behind).
std::string CopyBeside(const std::string& existingName, const std::string& newName, TOpenFile& copy) {
  TOpenFile from{open(existingName.c_str(), O_RDONLY | O_CLOEXEC)};
  if (from.Fd < 0) return {};
  struct stat info {};
  std::string temp = IncludeTrailingPathDelimiter(FolderOf(newName)) +
                     WriterFilePrefix(newName, "moving", static_cast<uint32_t>(getpid())) + "XXXXXX";
  // mkostemp replaces the six X in `temp` itself, which from then on holds the real name. Six
  // letters or digits are also what IsProcessTag expects after the process number.
  copy.Fd = fstat(from.Fd, &info) == 0 ? mkostemp(temp.data(), O_CLOEXEC) : -1;
  if (copy.Fd < 0) return {};
  // The lock comes first, so that a cleanup by another process finds the file held during the long
  // copy. The flush comes last, so the caller's rename cannot expose data that is not yet on the
  // disk.
  if (flock(copy.Fd, LOCK_EX) == 0 && fchmod(copy.Fd, info.st_mode & 07777) == 0 && CopyData(from.Fd, copy.Fd) &&
      fsync(copy.Fd) == 0)
    return temp;
  unlink(temp.c_str());
  return {};
}

// Whether the entry is, in its exact form, a writer's file whose name begins with `stem`
// ("." NAME "." word "-"), and which process wrote it.
bool IsWriterFileName(const std::string& entry, const std::string& stem, pid_t& writer) {
  int64_t pid = 0;
  // Ten digits can exceed what pid_t holds, up to 9999999999, so larger numbers are refused before
  // the cast.
  if (entry.compare(0, stem.size(), stem) != 0 || !IsProcessTag(entry.substr(stem.size()), pid) || pid > INT_MAX)
    return false;
  writer = static_cast<pid_t>(pid);
  return true;
}

// The stem of a writer's file of any target: the entry up to its last "." word "-", with a
// target's name between that and the leading ".". Empty when the entry has none.
std::string AnyWriterStem(const std::string& entry, const std::string& word) {
  const std::string mark = "." + word + "-";
  // The last mark counts, as the target's own name may contain the same text. For
  // ".a.txt.moving-12-abcdef" and "moving" it is at 6 and the stem is ".a.txt.moving-". A position
  // below 2 would leave no room for a name after the leading ".".
  const size_t at = entry.rfind(mark);
  if (entry.empty() || entry[0] != '.' || at == std::string::npos || at < 2) return {};
  return entry.substr(0, at + mark.size());
}

// Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but belongs
// to someone else.
bool IsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The target's name as a writer's file carries it: cut short where the whole name would pass the
// 255 bytes a folder entry may have.
std::string WriterTargetPart(const std::string& target) { return ExtractFileName(target).substr(0, 200); }

}  // namespace

bool MoveFileEx(const std::string& existingName, const std::string& newName, uint32_t flags) {
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING, writeThrough = flags & MOVEFILE_WRITE_THROUGH;
  if (existingName.empty() || newName.empty() || StatIs(existingName, S_IFDIR)) return false;
  // The data reaches the disk before the new name points at it.
  if (writeThrough && !SyncToDisk(existingName, false)) return false;
  // Both the direct move and the final step of a copy go through this, so the rule about an
  // existing newName is the same on either path.
  auto moveName = [replace](const std::string& from, const std::string& to) {
    return replace ? rename(from.c_str(), to.c_str()) == 0 : RenameFile(from, to);
  };
  bool moved = moveName(existingName, newName);
  if (!moved) {
    // errno is still that of the failed rename, so no other call may come in between. EXDEV says
    // that the names lie on different file systems.
    if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED)) return false;
    // Declared outside CopyBeside so that the descriptor, and the lock with it, lasts until the
    // copy has its final name. Closed earlier, the copy could be taken for an abandoned one.
    TOpenFile copy;
    const std::string temp = CopyBeside(existingName, newName, copy);
    if (temp.empty()) return false;
    if (!moveName(temp, newName)) {
      unlink(temp.c_str());
      return false;
    }
    // The source goes only once the complete copy stands under newName, so an interruption before
    // this point loses nothing.
    unlink(existingName.c_str());
    moved = true;
  }
  // Flushing a file does not cover the entry that names it; the folder needs a flush of its own.
  if (writeThrough) SyncToDisk(FolderOf(newName), true);
  return moved;
}

std::string WriterFilePrefix(const std::string& target, const std::string& word, uint32_t processId) {
  // With the word "moving" the longest name is 1 + 200 + 1 + 6 + 1 + 10 + 1 + 6 = 226 bytes, the
  // last six being the random part. A much longer word would use up the room left to 255.
  return "." + WriterTargetPart(target) + "." + word + "-" + std::to_string(processId) + "-";
}

void RemoveAbandonedFiles(const std::string& folder, const std::string& word, const std::string& target) {
  const std::string base = IncludeTrailingPathDelimiter(folder.empty() ? "." : folder);
  const std::string stem = target.empty() ? "" : "." + WriterTargetPart(target) + "." + word + "-";
  std::vector<std::pair<std::string, pid_t>> found;
  TSearchRec entry;
  pid_t writer = 0;
  // The mask only narrows the search: it ignores letter case, and a "*" or "?" in the target's
  // name acts as a wildcard. The exact comparison in IsWriterFileName decides. Folders are left
  // out because faDirectory is not asked for.
  for (int32_t more = FindFirst(base + (stem.empty() ? "." : stem) + "*", faHidden, entry); more == 0;
       more = FindNext(entry)) {
    const std::string entryStem = stem.empty() ? AnyWriterStem(entry.Name, word) : stem;
    if (!entryStem.empty() && IsWriterFileName(entry.Name, entryStem, writer))
      found.emplace_back(base + entry.Name, writer);
  }
  FindClose(entry);
  for (const auto& [name, pid] : found) {
    if (IsRunning(pid)) continue;
    // O_NONBLOCK keeps the open from waiting on a pipe that has such a name, and O_NOFOLLOW
    // refuses a link.
    TOpenFile file{open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (file.Fd < 0) continue;
    struct stat info {};
    // The writer holds its file locked from its making to its rename, whatever process number
    // it has where this one looks.
    if (fstat(file.Fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        flock(file.Fd, LOCK_EX | LOCK_NB) == 0)
      unlink(name.c_str());
  }
}

// The word must stay the one that CopyBeside puts into its names, or leftovers are no longer
// found.
void RemoveStaleMoves(const std::string& folder) { RemoveAbandonedFiles(folder, "moving"); }

namespace {

// The process's file-creation mask, read without changing it (setting it to learn it would race
// with other threads creating files); 022 where the system does not tell.
mode_t ProcessUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return 022;
  char line[256];
  // Stays 022 when the file has no such line.
  unsigned mask = 022;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
  std::fclose(status);
  return static_cast<mode_t>(mask & 0777);
}

// The permission bits a file created now would get: 0666, or 0777 for a program, less the umask.
mode_t OrdinaryMode(const std::string& fileName) {
  char start[4] = {};
  ssize_t got = -1;
  // O_NONBLOCK avoids waiting should the name be a pipe. If the file cannot be opened or read,
  // `got` is -1 and it counts as no program.
  if (const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
    got = read(fd, start, sizeof start);
    close(fd);
  }
  const bool program = (got >= 2 && start[0] == '#' && start[1] == '!') ||
                       (got == 4 && start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F');
  // With a umask of 022 a program gets 0755 and other files get 0644.
  return (program ? 0777 : 0666) & ~ProcessUmask();
}

}  // namespace

bool ReplaceFile(const std::string& replaced, const std::string& replacement, int32_t newFileMode) {
  struct stat old {};
  // The bits of an existing regular file win even over newFileMode, which applies only where
  // nothing of that kind is replaced; a negative newFileMode leaves the choice to OrdinaryMode.
  const mode_t mode = stat(replaced.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777
                      : newFileMode >= 0 ? static_cast<mode_t>(newFileMode & 07777)
                                         : OrdinaryMode(replacement);
  // Set before the move, so that the file never stands under its new name with other permissions.
  // CopyBeside carries the bits along when the move has to copy.
  if (chmod(replacement.c_str(), mode) != 0) return false;
  return MoveFileEx(replacement, replaced, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
}

// ---- paths ----

std::string ExtractFilePath(const std::string& fileName) {
  size_t at = fileName.rfind(PathDelim);
  return at == std::string::npos ? std::string() : fileName.substr(0, at + 1);
}

// "/a/b" gives "/a", "/a" gives "/", and "a//b" gives "a//" with both delimiters. A bare name
// gives an empty string.
std::string ExtractFileDir(const std::string& fileName) {
  size_t at = fileName.rfind(PathDelim);
  if (at == std::string::npos) return {};
  // The delimiter stays when it is the root or follows another delimiter.
  size_t length = at > 0 && fileName[at - 1] != PathDelim ? at : at + 1;
  return fileName.substr(0, length);
}

std::string ExtractFileName(const std::string& fileName) {
  size_t at = fileName.rfind(PathDelim);
  return at == std::string::npos ? fileName : fileName.substr(at + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  // Whichever of "." and "/" comes last decides, so the dot in "/a.b/c" is not taken for an
  // extension. The whole of ".profile" is one.
  size_t at = fileName.find_last_of("./");
  return at != std::string::npos && fileName[at] == '.' ? fileName.substr(at) : std::string();
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  size_t at = fileName.find_last_of("./");
  // Without an extension the new one is appended: "/a.d/b" with ".txt" becomes "/a.d/b.txt".
  if (at == std::string::npos || fileName[at] != '.') at = fileName.size();
  return fileName.substr(0, at) + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  // An empty path becomes "/", the root, so FolderOf and RemoveAbandonedFiles put "." in its place
  // first.
  return !path.empty() && path.back() == PathDelim ? path : path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  // One delimiter goes, not a run of them, and "/" becomes empty, which ForceDirectories relies
  // on.
  return !path.empty() && path.back() == PathDelim ? path.substr(0, path.size() - 1) : path;
}

std::string ExtractFileDrive(const std::string&) { return {}; }

namespace {
// The non-empty parts of a folder path.
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t end = path.find(PathDelim, i);
    if (end == std::string::npos) end = path.size();
    // A leading, doubled or trailing delimiter makes `end` equal to `i` and adds no part.
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}
}  // namespace

std::string ExtractRelativePath(const std::string& baseName, const std::string& destName) {
  std::vector<std::string> base = PathParts(ExtractFilePath(baseName));
  std::vector<std::string> dest = PathParts(ExtractFilePath(destName));
  size_t common = 0;
  while (common < base.size() && common < dest.size() && base[common] == dest[common]) ++common;
  std::string result;
  // Each base folder below the common part costs one "..": for "/a/b/" and "/a/c/d.txt" one part
  // is common, so one ".." is followed by "c/" and the name.
  for (size_t i = common; i < base.size(); ++i) result += std::string("..") + PathDelim;
  for (size_t i = common; i < dest.size(); ++i) result += dest[i] + PathDelim;
  return result + ExtractFileName(destName);
}

std::string ExpandFileName(const std::string& fileName) {
  std::string full = !fileName.empty() && fileName[0] == PathDelim
                         ? fileName
                         : IncludeTrailingPathDelimiter(GetCurrentDir()) + fileName;
  std::vector<std::string> parts;
  // Works on the text alone, without asking the file system about links. A ".." at the root is
  // dropped, so "/a/../../b" becomes "/b".
  for (const auto& part : PathParts(full)) {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
  }
  std::string result;
  for (const auto& part : parts) result += PathDelim + part;
  if (result.empty()) return std::string(1, PathDelim);
  // A trailing delimiter is kept as given. The root has returned above, so it is not doubled.
  if (fileName.size() > 0 && fileName.back() == PathDelim) result += PathDelim;
  return result;
}

std::string GetCurrentDir() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means that the buffer is too small, and it is doubled until the path fits; any other
    // error gives an empty result.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool SetCurrentDir(const std::string& directory) { return chdir(directory.c_str()) == 0; }

// ---- file search ----

namespace {
constexpr int32_t kFileNotFound = 2;  // the codes the class library's search answers with
constexpr int32_t kNoMoreFiles = 18;

// The length in bytes of the UTF-8 character at `i`: its first byte and the continuation bytes
// (10xxxxxx) after it. So "?" stands for a whole letter, such as the two bytes C3 A9, and not for
// half of one.
size_t CharLength(const std::string& s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// On a mismatch the matching returns to the last "*" and lets it take one character more; earlier
// stars need no second try. With "aab" and "*ab" the star first takes nothing, fails at the second
// "a", then takes one "a" and the rest fits.
bool Glob(const std::string& name, const std::string& mask) {
  size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '?') {
      n += CharLength(name, n);
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++n;
      ++m;
    } else if (starMask != std::string::npos) {
      m = starMask + 1;
      starName += CharLength(name, starName);
      n = starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // The name is used up here, so the mask fits only if nothing but stars was left of it.
  return m == mask.size();
}
}  // namespace

bool MatchesFileMask(const std::string& name, const std::string& mask) {
  std::string n = AnsiUpperCase(name), m = AnsiUpperCase(mask);
  // A name without an extension matches as if it ended in '.', so "*.*" and "*." find it.
  return Glob(n, m) || (n.find('.') == std::string::npos && Glob(n + '.', m));
}

// The state of one search. Copies of a TSearchRec share it through their pointer, so advancing one
// advances the others.
struct TFindState {
  std::string Directory;  // with a trailing delimiter, or empty for the current folder
  // All names that fit the mask, sorted. Attributes are tested later, as each name is reached.
  std::vector<std::string> Names;
  size_t Next = 0;
  // The kinds the caller did not ask for; an entry with one of these flags is skipped.
  int32_t ExcludeAttr = 0;
};

namespace {

// Fills the record with the next entry that the attributes allow; 0 when there was one.
int32_t FindMatching(TSearchRec& searchRec) {
  TFindState& state = *searchRec.FindHandle;
  while (state.Next < state.Names.size()) {
    const std::string& name = state.Names[state.Next++];
    std::string full = (state.Directory.empty() ? "./" : state.Directory) + name;
    struct stat info {};
    // A link that leads nowhere fails stat and is reported as itself through lstat. An entry
    // deleted since the folder was listed fails both and is passed over.
    if (stat(full.c_str(), &info) != 0 && lstat(full.c_str(), &info) != 0) continue;
    const TFileAttributeData data = AttributeData(full, info);
    if (data.Attr & state.ExcludeAttr) continue;
    searchRec.Name = name;
    searchRec.Size = data.Size;
    searchRec.Attr = data.Attr;
    searchRec.Time = data.Time;
    return 0;
  }
  return kNoMoreFiles;
}

}  // namespace

int32_t FindFirst(const std::string& path, int32_t attr, TSearchRec& searchRec) {
  auto state = std::make_shared<TFindState>();
  state->Directory = ExtractFilePath(path);
  // With attr = faHidden (0x02) this is 0x1E without 0x02, so 0x1C: folders stay out and hidden
  // files come in. faReadOnly is not among the kinds, so read-only files are found whatever attr
  // says.
  state->ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  std::string mask = ExtractFileName(path);
  DIR* dir = opendir(state->Directory.empty() ? "." : state->Directory.c_str());
  if (!dir) return errno;
  while (dirent* entry = readdir(dir)) {
    if (MatchesFileMask(entry->d_name, mask)) state->Names.emplace_back(entry->d_name);
  }
  closedir(dir);
  // Entries come in name order, letter case ignored, whatever order the file system keeps.
  std::sort(state->Names.begin(), state->Names.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  // The record must own the state before FindMatching, which reads it from there.
  searchRec.FindHandle = std::move(state);
  if (FindMatching(searchRec) == 0) return 0;
  // With the state gone, a later FindNext answers kNoMoreFiles.
  FindClose(searchRec);
  return kFileNotFound;
}

int32_t FindNext(TSearchRec& searchRec) {
  if (!searchRec.FindHandle) return kNoMoreFiles;
  return FindMatching(searchRec);
}

void FindClose(TSearchRec& searchRec) { searchRec.FindHandle.reset(); }

// ---- temporary files ----

std::string GetTempDir() {
  const char* dir = getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the added delimiter would turn it into the root.
  return IncludeTrailingPathDelimiter(dir && *dir ? dir : "/tmp");
}

std::string CreateTempFile(const std::string& prefix, const std::string& directory) {
  std::string name = IncludeTrailingPathDelimiter(directory) + prefix + "XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);  // O_EXCL, mode 0600
  if (fd < 0) RaiseLastOSError();
  // The empty file stays behind and keeps the name taken; the caller opens it by name and removes
  // it when done.
  close(fd);
  return name;
}

std::string CreateTempDir(const std::string& prefix, const std::string& directory) {
  std::string name = IncludeTrailingPathDelimiter(directory) + prefix + "XXXXXX";
  if (!mkdtemp(name.data())) RaiseLastOSError();  // mode 0700
  return name;
}

std::string PrivateTempDir(const std::string& name) {
  const std::string folder = GetTempDir() + name + "-" + std::to_string(getuid());
  // The result is not looked at, since the folder usually exists from an earlier call. The checks
  // below decide for a new and an old one alike, and lstat keeps a link from passing for the
  // folder it points to.
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return "";
  return folder + PathDelim;
}

bool GetDiskFreeSpaceEx(const std::string& directory, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree) {
  struct statvfs fs {};
  if (statvfs(directory.c_str(), &fs) != 0) return false;
  // The block counts are in units of f_frsize: 1000 blocks of 4096 bytes are 4096000 bytes.
  // f_bavail leaves out the blocks reserved for privileged users, which f_bfree includes.
  const uint64_t unit = fs.f_frsize;
  if (freeToCaller) *freeToCaller = fs.f_bavail * unit;
  if (total) *total = fs.f_blocks * unit;
  if (totalFree) *totalFree = fs.f_bfree * unit;
  return true;
}
