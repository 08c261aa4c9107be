// The rules behind the skinned file controls, kept pure: a dialog filter's description and mask
// pairs and the mask the file-type box hands on, which entries a mask lets into a file list, the
// order of the list's rows by column, the extension a saved name gets, and the back history of
// the visited folders. Then the file list box and the filter combo box built on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/StdCtrls.h"
#include "skin/skSkinBoxCtrls/skSkinComboBox.h"
#include "skin/skSkinBoxCtrls/skSkinListBox.h"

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

// ---- the file list box and the filter combo box ------------------------------------------------

enum TskFileAttr { skftReadOnly, skftHidden, skftSystem, skftVolumeID, skftDirectory, skftArchive, skftNormal };
using TskFileType = uint8_t;  // bit i = TskFileAttr i
constexpr TskFileType FileAttrBit(TskFileAttr a) { return static_cast<TskFileType>(1u << a); }

class TskSkinFilterComboBox;

// The names of one folder's entries that Mask lets through, sorted; folders in square brackets
// when FileType asks for them. A linked edit shows the selected name, or the mask.
class TskSkinFileListBox : public TskSkinListBox {
 public:
  CLASS_INFO(TskSkinFileListBox, TskSkinListBox)
  PUBLISHED_PROPERTIES()
  explicit TskSkinFileListBox(TComponent* owner);
  ~TskSkinFileListBox() override;

  const std::string& Directory() const { return FDirectory; }
  // A relative path resolves from the folder shown; EInOutError when it names no folder.
  void SetDirectory(const std::string& value);
  const std::string& Mask() const { return FMask; }
  void SetMask(const std::string& value);
  TskFileType FileType() const { return FFileType; }
  void SetFileType(TskFileType value);
  TCustomEdit* FileEdit() const { return FFileEdit; }
  void SetFileEdit(TCustomEdit* value);
  TskSkinFilterComboBox* FilterComboBox() const { return FFilterCombo; }
  // The selected entry's whole path; "" without a selection.
  virtual std::string GetFileName();
  // Shows the path's folder; a name with wildcards becomes the mask, another name is selected.
  virtual void SetFileName(const std::string& path);
  // Lists the folder anew.
  virtual void ReadFileNames();
  // A click that moved the selection runs Change.
  void ListBoxClick() override;
  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  void CreateWnd() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TskSkinFilterComboBox;
  std::string FDirectory;
  std::string FMask = "*.*";
  TskFileType FFileType = FileAttrBit(skftNormal);
  TCustomEdit* FFileEdit = nullptr;
  TskSkinFilterComboBox* FFilterCombo = nullptr;
  int32_t FLastIndex = -1;
};

// A filter text's descriptions as the entries of a skinned combo box; the selected entry's mask
// goes to a linked file list box.
class TskSkinFilterComboBox : public TskSkinComboBox {
 public:
  CLASS_INFO(TskSkinFilterComboBox, TskSkinComboBox)
  PUBLISHED_PROPERTIES()
  explicit TskSkinFilterComboBox(TComponent* owner);
  ~TskSkinFilterComboBox() override;

  const std::string& Filter() const { return FFilter; }
  // The same text (case ignored) changes nothing; a new one rebuilds the entries and selects
  // the first.
  void SetFilter(const std::string& value);
  // The selected entry's mask; without a selection the last entry is selected first; "*.*"
  // without entries.
  std::string GetMask();
  TskSkinFileListBox* FileList() const { return FFileList; }
  void SetFileList(TskSkinFileListBox* value);
  int32_t MaskCount() const { return static_cast<int32_t>(FMasks.size()); }

 protected:
  void Change() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TskSkinFileListBox;
  void BuildLists();
  std::string FFilter;
  TskSkinFileListBox* FFileList = nullptr;
  std::vector<std::string> FMasks;
};

void RegisterFileCtrlClasses();
