// Files replaced whole or not at all, for every save that replaces a document the user or the
// program keeps (INI files, string lists, pictures, memory streams).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/Streams.h"

// Replaces the file (or makes it) with what `write` puts into the stream it is handed: the bytes
// go to a new file in the same folder, reach the disk and are renamed over the old one, which
// lends the new one its permissions (a symbolic link is followed to its file). A kill at any
// moment leaves the old file or the whole new one. The old file is locked as fmCreate locks it,
// so a file another holder has locked is refused with EFCreateError; when anything fails the
// old file stays as it was, the new one is removed and the error is raised. The new file's
// hidden name (".NAME.saving-PID-XXXXXX") names the process that writes it, which holds it locked
// until the rename; each save first removes with RemoveStaleSaves what killed saves of the same
// file left. A file made anew gets `newFileMode` (0..07777) where one is given, else the mode
// ReplaceFile gives a new file.
void SaveFileWhole(const std::string& fileName, const std::function<void(TStream&)>& write, int32_t newFileMode = -1);

// Removes the new files that saves of `fileName` left beside it when they were killed: plain
// files of this user under a save's name in its exact form, whose writing process (named in the
// name) has ended and that no save holds locked. Every other name beside the file stays, the
// copies people keep of it included.
void RemoveStaleSaves(const std::string& fileName);

// A file of the caller's own: whatever stands under the name (a link planted there included) is
// removed, the file is made anew for this user alone (mode 0600) without following a link, and
// `bytes` are written. False when it cannot be made or written whole; then nothing stays.
bool WriteNewFile(const std::string& fileName, const std::string& bytes);

// Holds an exclusive lock on the lock file `lockName` (made for this user alone when missing,
// never through a link) from its start to its end, waiting while another holder has it: for
// ever, or at most `waitMs` milliseconds when that is not negative. The holder removes the lock
// file at its end, while it still holds it, so that no lock file is left behind; a waiter that
// then gets the removed file's lock finds its name gone or another file under it and waits for
// the file under the name instead, so two holders never hold one name, and a lock file another
// holder has is never removed under it. A `lockName` that names a folder locks the folder itself,
// and nothing is made in it or removed: a cleaner of the folder's files cannot take such a lock
// away. The lock also ends with the process that holds it, so a killed holder never blocks the
// next one (only its file stays), and programs the holder starts do not inherit it.
class TFileLock {
 public:
  explicit TFileLock(const std::string& lockName, int32_t waitMs = -1);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  // False when the lock file could not be opened, or another holder kept it longer than the
  // wait: nothing is held.
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
  // The lock file's name, removed at the end; empty for a folder.
  std::string FFileName;
};
