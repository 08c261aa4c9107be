// Files, folders and paths with the class library's names and results. Paths use '/'. File
// dates are Unix times (seconds since 1970, UTC).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

constexpr char PathDelim = '/';

bool FileExists(const std::string& fileName);  // a file, not a folder
bool DirectoryExists(const std::string& directory);
// Creates the folder and any missing parents; EInOutError "Unable to create directory" for an
// empty name.
bool ForceDirectories(const std::string& directory);
bool CreateDir(const std::string& directory);
bool RemoveDir(const std::string& directory);  // an empty folder only
bool DeleteFile(const std::string& fileName);
// Fails, as the class library's does, when newName already exists: nothing is overwritten.
bool RenameFile(const std::string& oldName, const std::string& newName);

// Flags of MoveFileEx.
constexpr uint32_t MOVEFILE_REPLACE_EXISTING = 0x1;  // an existing newName is replaced
constexpr uint32_t MOVEFILE_COPY_ALLOWED = 0x2;      // across file systems: copy, then delete the source
constexpr uint32_t MOVEFILE_WRITE_THROUGH = 0x8;     // on the disk before it returns
// Moves a file. Without MOVEFILE_REPLACE_EXISTING an existing newName fails the move. A
// replacement is atomic: whoever opens newName finds the old file or the whole new one, never a
// part, even when the move copies (the copy is made beside newName under a writer's name, see
// WriterFilePrefix with "moving", and renamed over it). With
// MOVEFILE_WRITE_THROUGH the data and the folder entry are flushed to the disk, so a crash
// right after the move cannot leave an empty file behind. False on failure, and then newName
// is as it was; a failed copy leaves the source in place.
bool MoveFileEx(const std::string& existingName, const std::string& newName, uint32_t flags);

// ---- files written beside the file whose place they take ----

// A file descriptor (-1 for none) closed when the object ends.
struct TOpenFile {
  int Fd = -1;
  TOpenFile() = default;
  explicit TOpenFile(int fd) : Fd(fd) {}
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;
  ~TOpenFile();
};

// Whether `text` is a process's tag as writers and installations name their files: the process
// number (1 to 10 digits, no leading 0), "-", then six letters or digits. Sets `processId`.
bool IsProcessTag(const std::string& text, int64_t& processId);

// A process that writes a file beside `target` and then renames it over the target (a whole
// save, a move that copies across file systems) gives it a hidden name of this prefix followed
// by six letters or digits: "." NAME "." word "-" PID "-", with the target's NAME (its first 200
// bytes) and the writer's process PID. It holds the file locked (flock) from its making to its rename, so that
// what a killed writer left can be told from what a live one writes.
std::string WriterFilePrefix(const std::string& target, const std::string& word, uint32_t processId);

// Removes from `folder` what such writers left when they were killed: plain files of this user
// under a name of that exact form with `word` (of `target` alone when one is given), whose
// writer has ended and that no one holds locked. Every other name stays, however old: the
// copies people keep beside a file included. A process number taken again by another process
// keeps the file until that one ends too.
void RemoveAbandonedFiles(const std::string& folder, const std::string& word, const std::string& target = "");

// What moves that copy across file systems (MoveFileEx with MOVEFILE_COPY_ALLOWED) left in
// `folder` when they were killed halfway through their copy.
void RemoveStaleMoves(const std::string& folder);

// Puts the file `replacement` in the place of `replaced` as MoveFileEx does with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH, and gives it the
// permissions of the file it replaces, as the Windows kernel's ReplaceFile keeps the replaced
// file's attributes; so a program replaced by its new version still runs. Where nothing is
// replaced, the file gets the permissions a newly created file gets: read and write as the
// umask allows, and execute too when it begins as programs do ("#!" or an ELF header), unless
// `newFileMode` (0..07777) asks for others.
bool ReplaceFile(const std::string& replaced, const std::string& replacement, int32_t newFileMode = -1);

// "/a/b/c.txt": path "/a/b/", dir "/a/b", name "c.txt", ext ".txt".
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileDir(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);
// Replaces (or with an empty extension removes) the extension of the last path part.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// Always empty: Linux paths have no drive part.
std::string ExtractFileDrive(const std::string& fileName);
// destName written relative to the folder of baseName (a file name, or a folder ending in '/'):
// ExtractRelativePath("/a/b/", "/a/c/d.txt") is "../c/d.txt". Parts compare with letter case.
std::string ExtractRelativePath(const std::string& baseName, const std::string& destName);
// An absolute path from the current folder with "." and ".." parts resolved; the file need not exist.
std::string ExpandFileName(const std::string& fileName);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& directory);

// ---- file search ----

constexpr int32_t faReadOnly = 0x01;  // not writable by this user
constexpr int32_t faHidden = 0x02;    // a name starting with '.'
constexpr int32_t faSysFile = 0x04;   // never set here
constexpr int32_t faVolumeID = 0x08;  // never set here
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;  // never set here
constexpr int32_t faAnyFile = 0x3F;

struct TFindState;

struct TSearchRec {
  std::string Name;
  int64_t Size = 0;
  int32_t Attr = 0;
  int64_t Time = 0;  // last modification, a file date
  std::shared_ptr<TFindState> FindHandle;
};

// What the file system knows of one name, links followed.
struct TFileAttributeData {
  int32_t Attr = 0;  // fa* flags, as a search finds them
  int64_t Size = 0;  // bytes; 0 for a folder
  int64_t Time = 0;  // last modification, a file date
};

// False, with data untouched, when nothing of that name can be reached.
bool GetFileAttributesEx(const std::string& fileName, TFileAttributeData& data);
// The fa* flags of a file or folder, -1 when nothing of that name can be reached.
int32_t FileGetAttr(const std::string& fileName);
// Of the flags only faReadOnly is stored: set, it takes the write permission from everyone;
// cleared, it gives the owner write permission. 0, or the system's error code.
int32_t FileSetAttr(const std::string& fileName, int32_t attr);
// The permission bits (07777: owner, group, others, set-id and sticky) of a file or folder,
// links followed; -1 when nothing of that name can be reached.
int32_t FileGetMode(const std::string& fileName);
// Sets those bits (others in `mode` are ignored). 0, or the system's error code.
int32_t FileSetMode(const std::string& fileName, uint32_t mode);
// Sets the file's modification (and access) time to a file date. 0, or the system's error code.
int32_t FileSetDate(const std::string& fileName, int64_t age);

// Finds the entries of a folder whose names match the mask of `path` ("dir/*.txt"; '*' and '?',
// letter case ignored, "*.*" matching every name). Plain files are always found; folders, hidden
// entries and the other attribute kinds only when `attr` names them. 0 when an entry was found.
int32_t FindFirst(const std::string& path, int32_t attr, TSearchRec& searchRec);
int32_t FindNext(TSearchRec& searchRec);
void FindClose(TSearchRec& searchRec);
// The mask rule FindFirst uses.
bool MatchesFileMask(const std::string& name, const std::string& mask);

// ---- temporary files ----

// $TMPDIR, or /tmp, with a trailing delimiter.
std::string GetTempDir();
// Creates a new file (mode 0600) or folder (mode 0700) named prefix + a random part in `directory`
// (the temporary folder by default) such that no other user can have made or changed it first;
// returns its name. Raises EOSError on failure.
std::string CreateTempFile(const std::string& prefix, const std::string& directory = GetTempDir());
std::string CreateTempDir(const std::string& prefix, const std::string& directory = GetTempDir());
// The folder `name` + "-" + the user's id in the temporary folder, with a trailing delimiter, made
// for this user alone (mode 0700) when missing. Empty when what stands under that name is not a
// folder of this user's that no one else may enter (a link, another user's folder, an open one):
// other users can then neither plant nor read what goes into it.
std::string PrivateTempDir(const std::string& name);

// ---- disks ----

// The sizes in bytes of the file system that holds `directory`: what the caller may still use,
// the whole, and what is free. Null pointers are skipped. False when it cannot be asked.
bool GetDiskFreeSpaceEx(const std::string& directory, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree);
