// The skinned controls over the shell namespace: one namespace item (TskShellFolder), the change
// notifier with its worker thread, the file list view of one folder and the look-in folder combo
// box. The open and save dialogs are built from them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Classes.h"
#include "platform/runtime/Threads.h"
#include "platform/shell/ShellFolders.h"
#include "skin/skSkinBoxCtrls/skSkinComboBox.h"
#include "skin/skSkinCtrls/skSkinViews.h"

class TskSkinPopupMenu;

// ---- items -------------------------------------------------------------------------------------

enum TShellObjectType { otFolders, otNonFolders, otHidden };
using TShellObjectTypes = uint8_t;  // bit i = TShellObjectType i
constexpr TShellObjectTypes ShellObjectBit(TShellObjectType t) { return static_cast<TShellObjectTypes>(1u << t); }
// The enumeration flags of a set: (bits 0..2) times 32.
constexpr uint32_t ShellObjectFlags(TShellObjectTypes types) { return static_cast<uint32_t>(types & 7) * 32; }

// One namespace item: its own list relative to its parent, the absolute one, and the folder it
// opens (nullptr for a file).
class TskShellFolder : public TObject {
 public:
  CLASS_INFO(TskShellFolder, TObject)
  // A folder without a parent hangs under the desktop: its relative list is the absolute one.
  TskShellFolder(TskShellFolder* parent, const TItemIdList& relative, const TShellPlaces& places);

  const TItemIdList& RelativeIdList() const { return FRelative; }
  const TItemIdList& AbsoluteIdList() const { return FAbsolute; }
  TskShellFolder* Parent() const { return FParent; }
  int32_t Level() const { return FLevel; }
  const TShellPlaces& Places() const { return FPlaces; }
  // The folder interface of the item itself; nullptr for a file.
  TShellFolderInterface* FolderInterface();

  std::string ShownName() const;
  // The whole path of a file-system item, else the shown name.
  std::string ParseName() const;
  // "" for an item without a file-system path.
  std::string FilePath() const;
  uint32_t Attributes() const;
  // A folder, but never an archive (.zip), which opens as a file.
  bool IsContainer() const;
  bool IsFileSystem() const { return (Attributes() & SFGAO_FILESYSTEM) != 0; }
  int32_t IconIndex(bool large) const;
  // False when the item may not be renamed; raises "Rename to %s failed" when the file system
  // refuses.
  bool SetNewName(const std::string& name);
  // The detail texts of columns 1..4: size, type (extension), modified; folders show none.
  void LoadDetails(int32_t columns);
  // Column 1-based; raises "%s: Missing call to LoadColumnDetails" before LoadDetails.
  std::string DetailText(int32_t column) const;
  // Size and time from the find data (0 when unreachable).
  uint64_t Size() const;
  int64_t Modified() const;
  // Runs a verb of the item's shell menu: "open" (with the desktop's opener), "delete" (into the
  // trash); true when it was done. Other verbs do nothing here.
  bool InvokeVerb(const std::string& verb);

 private:
  TskShellFolder* FParent;
  TShellPlaces FPlaces;
  TItemIdList FRelative, FAbsolute;
  int32_t FLevel = 0;
  std::unique_ptr<TShellFolderInterface> FInterface;
  bool FInterfaceAsked = false;
  std::vector<std::string> FDetails;
};

// A control that takes part in the verbs of its items' shell menu: ExecuteVerb runs first and
// may do the verb itself (handled); VerbCompleted hears afterwards whether it was done.
class TskShellVerbHandler {
 public:
  virtual void ExecuteVerb(const std::string& verb, bool& handled) = 0;
  virtual void VerbCompleted(const std::string& verb, bool succeeded) = 0;

 protected:
  ~TskShellVerbHandler() = default;
};

// Runs a verb on an item for a control: the control's ExecuteVerb, else the item's own, then the
// control's VerbCompleted; true when it was done.
bool RunShellVerb(TControl* control, TskShellFolder* folder, const std::string& verb);

// Shows a failure (a refused rename) in the skinned message box: the frame of the control's form,
// the control's own skin for the box's controls.
void ShowShellError(TWinControl* control, TskSkinData* ctrlSkinData, const std::string& text);

// The item menu of a shell control: our own skinned popup with Open, Rename and Move to Trash,
// opened through the form's menu engine for the control's selected item. A chosen row hands its
// verb ("open", "rename", "delete") to OnVerb.
class TskShellItemMenu {
 public:
  explicit TskShellItemMenu(TWinControl* control) : FControl(control) {}
  ~TskShellItemMenu();
  TskShellItemMenu(const TskShellItemMenu&) = delete;
  TskShellItemMenu& operator=(const TskShellItemMenu&) = delete;

  // Opens for `item` at a screen point; Rename is enabled when the item may be renamed and the
  // control lets it (`canRename`), Move to Trash when it may be deleted.
  void Show(TskShellFolder* item, bool canRename, int32_t x, int32_t y);
  // The control's WM_CONTEXTMENU for `item` (opens at the mouse, or from the keyboard at the
  // middle of `itemRect`, client coordinates) and SKM_MENUCOMMANDDONE (frees the menu); true
  // when the message was taken.
  bool HandleMessage(TMessage& message, TskShellFolder* item, bool canRename, const TRect& itemRect);
  // The menu opened last (nullptr before one and after its command).
  TskSkinPopupMenu* Menu() const { return FMenu; }
  std::function<void(const std::string& verb)> OnVerb;

 private:
  TWinControl* FControl;
  TskSkinPopupMenu* FMenu = nullptr;
};

// The folder a root text names (a root name such as "rfDesktop" or an absolute path); raises
// "Error setting path: \"%s\"" for anything else.
std::unique_ptr<TskShellFolder> CreateRootShellFolder(const std::string& root, const TShellPlaces& places);

// ---- change notification -----------------------------------------------------------------------

enum TNotifyFilter {
  nfFileNameChange,
  nfDirNameChange,
  nfAttributeChange,
  nfSizeChange,
  nfWriteChange,
  nfSecurityChange
};
using TNotifyFilters = uint8_t;
constexpr TNotifyFilters NotifyFilterBit(TNotifyFilter f) { return static_cast<TNotifyFilters>(1u << f); }
// Bits 0..4 stay, bit 5 becomes 0x100.
constexpr uint32_t NotifyFilterFlags(TNotifyFilters filters) {
  return (filters & 0x1Fu) | ((filters & 0x20u) ? 0x100u : 0u);
}

class TskShellChangeThread;

// Runs OnChange on the window thread whenever something changes under Root. The watch thread
// exists while OnChange is set and belongs to the notifier, which wakes it for every new watch
// and ends and joins it when it goes.
class TskShellChangeNotifier : public TComponent {
 public:
  CLASS_INFO(TskShellChangeNotifier, TComponent)
  explicit TskShellChangeNotifier(TComponent* owner);
  ~TskShellChangeNotifier() override;

  const std::string& Root() const { return FRoot; }
  // The same text changes nothing (letter case counts: "Photos" and "photos" are two folders).
  void SetRoot(const std::string& value);
  bool WatchSubTree() const { return FWatchSubTree; }
  void SetWatchSubTree(bool value);
  TNotifyFilters NotifyFilters() const { return FNotifyFilters; }
  void SetNotifyFilters(TNotifyFilters value);
  const TThreadMethod& OnChange() const { return FOnChange; }
  // Starts the watch with the first handler.
  void SetOnChange(const TThreadMethod& value);
  bool Watching() const { return FThread != nullptr; }

 private:
  friend class TskShellChangeThread;
  void Changed();
  void PassWatch();

  std::string FRoot = "/";
  bool FWatchSubTree = true;
  TNotifyFilters FNotifyFilters = NotifyFilterBit(nfFileNameChange) | NotifyFilterBit(nfDirNameChange);
  TThreadMethod FOnChange;
  std::unique_ptr<TskShellChangeThread> FThread;
};

// A watch on one folder (not the folders below it) that runs `onChange` on the window thread
// whenever names in it change.
std::unique_ptr<TskShellChangeNotifier> WatchShellFolder(const std::string& path, const TThreadMethod& onChange);

// ---- the folder combo box ----------------------------------------------------------------------

class TskSkinFileListView;

struct TskItemEx {
  std::string Caption;
  std::unique_ptr<TskShellFolder> Folder;
  int32_t IndentLevel = 0;
  int32_t IconIndex = -1;
};

// The look-in box: the root, its children (and under the desktop root the computer's), and the
// chain of folders down to the list view's folder, each with its icon and indented by depth.
class TskSkinShellComboBox : public TskSkinCustomComboBox {
 public:
  CLASS_INFO(TskSkinShellComboBox, TskSkinCustomComboBox)
  explicit TskSkinShellComboBox(TComponent* owner);
  ~TskSkinShellComboBox() override;

  const std::string& Root() const { return FRoot; }
  void SetRoot(const std::string& value);
  TskSkinFileListView* ShellListView() const { return FListView; }
  void SetShellListView(TskSkinFileListView* value);
  int32_t EntryCount() const { return static_cast<int32_t>(FEntries.size()); }
  const TskItemEx& Entry(int32_t index) const { return FEntries.at(static_cast<size_t>(index)); }
  // The folder of an entry (an index past the end counts as the last); nullptr without entries.
  TskShellFolder* ItemFolder(int32_t index) const;
  // The last entry with this absolute list, -1 when none.
  int32_t IndexOfIdList(const TItemIdList& absolute) const;
  // Rebuilds the entries from the root and shows the path down to `absolute`.
  void ShowPath(const TItemIdList& absolute);
  void NavigateFromLink(const TItemIdList& absolute);
  // The pixels an entry's text moves right: IndentLevel x icon width, halved.
  static int32_t IndentPixels(int32_t indentLevel) { return indentLevel * 16 / 2; }

 protected:
  void Change() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void BuildRootEntries();
  void InsertChildren(size_t position, TskShellFolder* folder);
  void InsertEntry(size_t position, std::unique_ptr<TskShellFolder> folder);
  void RefreshStrings();
  void DrawEntry(TCanvas* canvas, int32_t index, int32_t width, int32_t height, TRect textRect, TOwnerDrawState state);
  void DrawFace(TCanvas* canvas, int32_t index, int32_t width, int32_t height, TRect textRect, TOwnerDrawState state);
  void PaintEntry(TCanvas* canvas, int32_t index, const TRect& r, int32_t indent);

  std::string FRoot = "rfDesktop";
  std::unique_ptr<TskShellFolder> FRootFolder;
  std::vector<TskItemEx> FEntries;
  TskSkinFileListView* FListView = nullptr;
  bool FUpdating = false;
};

// ---- the file list view ------------------------------------------------------------------------

// The content of one folder: folders first, files that Mask lets through, in the shell's order
// or by the column clicked last. Double click and Enter open a folder, Backspace goes up. F2 or a
// slow second click renames an item in place; typed letters find it; the right button opens its
// menu (Open, Rename, Move to Trash); with AutoRefresh the folder's changes show by themselves.
class TskSkinFileListView : public TskSkinCustomListView, public TskShellVerbHandler {
 public:
  CLASS_INFO(TskSkinFileListView, TskSkinCustomListView)
  explicit TskSkinFileListView(TComponent* owner);
  ~TskSkinFileListView() override;

  const std::string& Root() const { return FRoot; }
  // Raises "Error setting path: \"%s\"" and keeps the old root for a text that names no folder.
  void SetRoot(const std::string& value);
  const std::string& Mask() const { return FMask; }
  void SetMask(const std::string& value);
  TShellObjectTypes ObjectTypes() const { return FObjectTypes; }
  void SetObjectTypes(TShellObjectTypes value);
  TskSkinShellComboBox* ShellComboBox() const { return FComboBox; }
  void SetShellComboBox(TskSkinShellComboBox* value);
  TskShellFolder* RootFolder() const { return FRootFolder.get(); }
  std::string RootPath() const { return FRootFolder ? FRootFolder->ParseName() : ""; }
  int32_t ItemCount() const { return static_cast<int32_t>(FItems.size()); }
  TskShellFolder* ItemAt(int32_t index) const;
  TskShellFolder* SelectedItem();
  // The selected file's path; "" for none or a folder.
  std::string SelectedFilePath();
  void GetSelectedFiles(TStrings* files);

  void NavigateTo(const TItemIdList& absolute);
  void NavigateFromLink(const TItemIdList& absolute);
  // Raises "Error setting path: \"%s\"" for a text that names no folder.
  void OpenPath(const std::string& path);
  void GoUpOneLevel();
  void RefreshItems();
  void SetViewStyle(TViewStyle value) override;
  // Whether a file name passes the mask (patterns split at ";" and "|"; an empty mask passes none).
  static bool ItemMatchesMask(const std::string& mask, const std::string& fileName);
  // The sort column and direction of the last column clicks (-1 none).
  int32_t SortColumn() const { return FSortColumn; }
  bool Descending() const { return FDescending; }
  bool AutoContextMenus = true;
  bool AutoNavigate = true;
  bool AutoRefresh() const { return FAutoRefresh; }
  // Watches the shown folder and refreshes the list when names in it change.
  void SetAutoRefresh(bool value);
  TskShellChangeNotifier* Notifier() const { return FNotifier.get(); }
  // The menu the last right click opened (nullptr before one).
  TskSkinPopupMenu* ContextMenu() const { return FItemMenu.Menu(); }

  void ExecuteVerb(const std::string& verb, bool& handled) override;
  void VerbCompleted(const std::string& verb, bool succeeded) override;

  TNotifyEvent OnFolderChanged;

 protected:
  bool OwnerDataFetch(TListItem* item, TItemRequest request) override;
  int32_t OwnerDataFind(TItemFind find, const std::string& text, int32_t start, bool wrap) override;
  void Edit(const LVITEM& item) override;
  void WndProc(TMessage& message) override;
  void ColClick(TListColumn* column) override;
  void DblClick() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void CreateWnd() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void RebuildContents();
  void FillItems();
  void SortItems(bool byColumn);
  void LoadColumns();
  void WatchRoot();
  void FolderChanged();

  std::string FRoot = "rfDesktop", FMask = "*.*|*.*";
  TShellObjectTypes FObjectTypes = ShellObjectBit(otFolders) | ShellObjectBit(otNonFolders);
  std::unique_ptr<TskShellFolder> FRootFolder;
  std::vector<std::unique_ptr<TskShellFolder>> FItems;
  TskSkinShellComboBox* FComboBox = nullptr;
  int32_t FSortColumn = -1;
  bool FDescending = false, FUpdating = false;
  bool FAutoRefresh = false, FRefreshPending = false;
  std::unique_ptr<TskShellChangeNotifier> FNotifier;
  TskShellItemMenu FItemMenu{this};
  std::string FSavedDirectory;
};
