// The rules behind the skinned file controls, kept pure: a dialog filter's description and mask
// pairs and the mask the file-type box hands on, which entries a mask lets into a file list, the
// order of the list's rows by column, the extension a saved name gets, and the back history of
// the visited folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TskFilterEntry {
  std::string Description;
  std::string Mask;
};
// "Text|*.txt;*.text|All|*.*": each description with the mask after it; a trailing description
// without a mask is dropped.
std::vector<TskFilterEntry> FilterEntries(const std::string& filter);
// The mask of the selected entry; without a selection the last entry becomes selected first;
// without entries "*.*".
std::string FilterMask(const std::vector<TskFilterEntry>& entries, int32_t& itemIndex);

// Whether a list shows an entry under a mask of ";"-separated patterns: folders always, files
// that match a pattern (case ignored; "*" and "*.*" match all); an empty mask shows folders only.
bool MaskShows(const std::string& mask, const std::string& name, bool folder);

// The extension (with its dot) a mask gives saved names: none when the mask holds ".*", else that
// of its first pattern when the pattern's extension has no wildcard.
std::string MaskExtension(const std::string& mask);
// The one name the save dialog tests for existence, asks about and answers: `typed` inside
// `folder` (an absolute typed path is kept as given); a name without an extension gets the
// mask's extension, else "." + defaultExt when that is not empty.
std::string SavedFileName(const std::string& folder, const std::string& typed, const std::string& mask,
                          const std::string& defaultExt);
// The typed name after the file type changed to `mask`: its extension suffix replaced by the
// mask's, or the mask's appended; unchanged when the mask gives none or nothing is typed.
std::string SwapMaskExtension(const std::string& typed, const std::string& mask);
// The name the n-th new folder tries: "New Folder", then "New Folder(2)", "New Folder(3)"...
std::string NewFolderName(const std::string& base, int32_t counter);

// The rows of a file list and their order: folders first, then by the column clicked (0 name,
// 1 size, 2 type, 3 modified); a second click on the same column reverses it; ties by name.
struct TskFileRow {
  std::string Name;
  bool Folder = false;
  uint64_t Size = 0;
  std::string Type;
  int64_t Modified = 0;  // seconds since the epoch
};
class TskRowOrder {
 public:
  void ColumnClick(int32_t column);
  int32_t Column() const { return FColumn; }
  bool Descending() const { return FDescending; }
  bool Before(const TskFileRow& a, const TskFileRow& b) const;
  void Sort(std::vector<TskFileRow>& rows) const;

 private:
  int32_t FColumn = 0;
  bool FDescending = false;
};

// The folders visited, for the back button: a visit adds the folder unless it is the one shown;
// Back answers the folder before the last and forgets the last.
class TskFolderHistory {
 public:
  void Visit(const std::string& folder);
  std::optional<std::string> Back();
  const std::vector<std::string>& Folders() const { return FFolders; }

 private:
  std::vector<std::string> FFolders;
};
