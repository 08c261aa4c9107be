/*
 * Shows folders in two linked controls, a combo box with the folder tree and a list view with one
 * folder's contents, both built from shell item id lists. A folder object wraps one such list and
 * answers names, attributes, details and verbs. Moving either control moves the other, and an
 * FUpdating flag in each stops the move from echoing back. The list view can also watch its
 * folder: a thread waits for changes and has the main thread refill the rows. Menu verbs go
 * through RunShellVerb, where the control may act before and after the folder does.
 */
#include "skin/skSkinShellCtrls.h"

#include <algorithm>

#include "platform/classlib/Forms.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/shell/ShellApi.h"
#include "platform/shell/ShellChange.h"
#include "platform/shell/ShellTrash.h"
#include "platform/user/CommCtrl.h"
#include "skin/skMessages.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"
#include "skin/skfilectrl.h"

namespace {

// The rows of an item's shell menu.
constexpr int32_t sOpenVerb = 65214, sRenameVerb = 65264, sTrashVerb = 65265;

}  // namespace

// ---- items -------------------------------------------------------------------------------------

TskShellFolder::TskShellFolder(TskShellFolder* parent, const TItemIdList& relative, const TShellPlaces& places)
    : FParent(parent), FPlaces(places), FRelative(relative) {
  FAbsolute = parent ? JoinItemIdLists(parent->AbsoluteIdList(), relative) : relative;
  for (TskShellFolder* p = parent; p; p = p->Parent()) ++FLevel;
  // A root takes its level from its list: three ids give level 2, and an empty list is held at 0.
  // A child adds its own ids to the parent's level, so one id under level 2 gives 3.
  if (!parent)
    FLevel = std::max(0, ItemIdCount(FAbsolute) - 1);
  else
    FLevel = parent->Level() + ItemIdCount(relative);
}

// Created on first use and owned by this folder. FInterfaceAsked also remembers a nullptr answer,
// so the container test is not repeated on each call; SetNewName clears both because the interface
// is bound to the old list.
TShellFolderInterface* TskShellFolder::FolderInterface() {
  if (!FInterfaceAsked) {
    FInterfaceAsked = true;
    if (IsContainer()) FInterface = std::make_unique<TShellFolderInterface>(FAbsolute, FPlaces);
  }
  return FInterface.get();
}

namespace {

// The folder that holds an absolute list, and the list relative to it.
TShellFolderInterface HolderOf(const TItemIdList& absolute, const TShellPlaces& places, TItemIdList& relative) {
  // For the ids A, B, C the holder is opened on A, B and relative becomes C. Callers rule out the
  // empty list first, since it has no last id to split off.
  TItemIdList parent = absolute;
  CutLastItemId(parent);
  relative = LastItemIdCopy(absolute);
  return TShellFolderInterface(parent, places);
}

}  // namespace

std::string TskShellFolder::ShownName() const {
  if (ItemIdCount(FAbsolute) == 0) return "Desktop";
  TItemIdList relative;
  return HolderOf(FAbsolute, FPlaces, relative).GetDisplayNameOf(relative, SHGDN_INFOLDER);
}

std::string TskShellFolder::ParseName() const {
  const std::string path = FilePath();
  return path.empty() ? ShownName() : path;
}

std::string TskShellFolder::FilePath() const { return SHGetPathFromIDList(FAbsolute, FPlaces); }

uint32_t TskShellFolder::Attributes() const {
  // The desktop has no holder to ask, so its attributes are fixed. They lack SFGAO_CANRENAME and
  // SFGAO_CANDELETE, which stops SetNewName and disables those menu rows.
  if (ItemIdCount(FAbsolute) == 0) return SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
  TItemIdList relative;
  return HolderOf(FAbsolute, FPlaces, relative).GetAttributesOf(relative);
}

bool TskShellFolder::IsContainer() const {
  if (!(Attributes() & SFGAO_FOLDER)) return false;
  // A zip archive with the folder bit still counts as a file here: the mask filters it, and a
  // double click does not navigate into it.
  return UpperCase(ExtractFileExt(FilePath())) != ".ZIP";
}

int32_t TskShellFolder::IconIndex(bool large) const {
  (void)large;  // both lists hold the kinds at the same indexes
  return ShellIconKindOf(FAbsolute, FPlaces);
}

// Answers false when the item may not be renamed and throws when the rename itself fails. The
// object is unchanged in both cases, because its lists are replaced only after success.
bool TskShellFolder::SetNewName(const std::string& name) {
  if (!(Attributes() & SFGAO_CANRENAME)) return false;
  TItemIdList relative;
  TShellFolderInterface holder = HolderOf(FAbsolute, FPlaces, relative);
  const auto renamed = holder.SetNameOf(relative, name);
  if (!renamed) throw Exception(Format("Rename to %s failed", {name}));
  FRelative = *renamed;
  FAbsolute = JoinItemIdLists(holder.AbsoluteIdList(), *renamed);
  // These caches belong to the old name; the interface is opened again on demand and the next
  // LoadDetails reads the details anew.
  FInterface.reset();
  FInterfaceAsked = false;
  FDetails.clear();
  return true;
}

void TskShellFolder::LoadDetails(int32_t columns) {
  // Details loaded for enough columns are reused, so fetching a row repeatedly does not read the
  // file again. They last until a rename clears them or more columns are asked for.
  if (static_cast<int32_t>(FDetails.size()) >= columns) return;
  FDetails.clear();
  const auto data = ShellFindData(FilePath());
  for (int32_t column = 1; column <= columns; ++column) {
    // A folder has no size, type or time of its own to show.
    if (!data || data->Directory) {
      FDetails.emplace_back();
      continue;
    }
    // Column 0 is the name and is not kept here, so column 1 lands in FDetails[0]. Columns past 3
    // get an empty text, which keeps the size equal to the requested count.
    switch (column) {
      case 1:
        FDetails.push_back(std::to_string(data->Size));
        break;
      case 2:
        FDetails.push_back(ExtractFileExt(FilePath()));
        break;
      case 3:
        FDetails.push_back(DateTimeToStr(FileDateToDateTime(data->Modified)));
        break;
      default:
        FDetails.emplace_back();
    }
  }
}

std::string TskShellFolder::DetailText(int32_t column) const {
  // LoadDetails stores blank texts too, so an empty vector means that the details were not loaded,
  // not that the item has none.
  if (FDetails.empty()) throw Exception(Format("%s: Missing call to LoadColumnDetails", {ShownName()}));
  if (column < 1 || column > static_cast<int32_t>(FDetails.size())) return "";
  return FDetails[static_cast<size_t>(column - 1)];
}

// Asked from the file system on each call, unlike the cached detail texts, and 0 when no file data
// is found.
uint64_t TskShellFolder::Size() const {
  const auto data = ShellFindData(FilePath());
  return data ? data->Size : 0;
}

int64_t TskShellFolder::Modified() const {
  const auto data = ShellFindData(FilePath());
  return data ? data->Modified : 0;
}

bool TskShellFolder::InvokeVerb(const std::string& verb) {
  const std::string path = FilePath();
  if (path.empty()) return false;
  // ShellExecute reports success with a value above 32; smaller ones are error codes.
  if (SameText(verb, "open")) return ShellExecute(nullptr, "open", path, "", SW_SHOWNORMAL) > 32;
  if (SameText(verb, "delete")) return MoveToTrash(path, FPlaces.DataHome);
  return false;
}

// The control goes first: if its ExecuteVerb sets handled, the folder is not asked. VerbCompleted
// follows even after a failure, so a control can undo what it prepared, as the file list does with
// the working folder.
bool RunShellVerb(TControl* control, TskShellFolder* folder, const std::string& verb) {
  auto* handler = dynamic_cast<TskShellVerbHandler*>(control);
  bool handled = false;
  if (handler) handler->ExecuteVerb(verb, handled);
  const bool done = handled || (folder && folder->InvokeVerb(verb));
  if (handler) handler->VerbCompleted(verb, done);
  return done;
}

void ShowShellError(TWinControl* control, TskSkinData* ctrlSkinData, const std::string& text) {
  TskSkinMessage message(control);
  TskSkinForm* skinForm = FindSkinFormComponent(control->GetParentForm());
  message.SetSkinData(skinForm ? skinForm->SkinData() : nullptr);
  message.SetCtrlSkinData(ctrlSkinData);
  message.MessageDlg(text, mtError, MsgDlgButton(mbOK), 0);
}

TskShellItemMenu::~TskShellItemMenu() { delete FMenu; }

void TskShellItemMenu::Show(TskShellFolder* item, bool canRename, int32_t x, int32_t y) {
  if (!item) return;
  // FMenu is emptied before the old menu is destroyed, so the field does not point at a dying
  // object.
  delete std::exchange(FMenu, nullptr);
  FMenu = new TskSkinPopupMenu(FControl);
  FMenu->SetComponentForm(FControl->GetParentForm());
  const uint32_t attributes = item->Attributes();
  static const char* const kVerbs[3] = {"open", "rename", "delete"};
  const struct {
    int32_t Text;
    bool Enabled;
  } rows[] = {{sOpenVerb, true},
              {sRenameVerb, (attributes & SFGAO_CANRENAME) != 0 && canRename},
              {sTrashVerb, (attributes & SFGAO_CANDELETE) != 0}};
  // Row i pairs rows[i] with kVerbs[i], so both tables must keep the same order.
  for (int32_t i = 0; i < 3; ++i) {
    auto* row = new TMenuItem(FMenu);
    row->SetCaption(LoadStr(rows[i].Text));
    row->SetEnabled(rows[i].Enabled);
    const std::string verb = kVerbs[i];
    row->OnClick = [this, verb](TObject*) {
      if (OnVerb) OnVerb(verb);
    };
    FMenu->Items()->Add(row);
  }
  // The menu stays in FMenu after this call; SKM_MENUCOMMANDDONE, the next Show or the destructor
  // frees it.
  FMenu->PopupForControlAt(FControl, x, y);
}

// True means that the message is used up and the control must not pass it on. The done message is
// taken even without an item, since the menu has to be freed whatever is selected by then.
bool TskShellItemMenu::HandleMessage(TMessage& message, TskShellFolder* item, bool canRename, const TRect& itemRect) {
  if (message.Msg == SKM_MENUCOMMANDDONE) {
    delete std::exchange(FMenu, nullptr);
    return true;
  }
  if (message.Msg != WM_CONTEXTMENU || !item) return false;
  // Screen coordinates are signed: left of the primary monitor a low word of 0xFFF6 means -10,
  // which an unsigned read would turn into 65526.
  int32_t x = static_cast<int16_t>(LOWORD(message.LParam)), y = static_cast<int16_t>(HIWORD(message.LParam));
  if (message.LParam == -1) {
    // From the keyboard: the middle of the item.
    const TPoint p =
        FControl->ClientToScreen({(itemRect.left + itemRect.right) / 2, (itemRect.top + itemRect.bottom) / 2});
    x = p.x;
    y = p.y;
  }
  Show(item, canRename, x, y);
  message.Result = 0;
  return true;
}

std::unique_ptr<TskShellFolder> CreateRootShellFolder(const std::string& root, const TShellPlaces& places) {
  std::string text = root;
  // A drive name alone stands for its root.
  if (text.size() == 2 && text[1] == ':') text += "\\";
  const TItemIdList list = RootItemIdList(text, places);
  const std::string path = ItemIdListPath(list, places).value_or("");
  // Lists of one id or none, such as the desktop, pass without a directory check; deeper ones must
  // name a directory that exists. The throw comes before a folder is made, so callers can keep
  // their old root.
  if (ItemIdCount(list) > 1 && !DirectoryExists(path)) throw Exception("Error setting path: \"" + root + "\"");
  return std::make_unique<TskShellFolder>(nullptr, list, places);
}

// ---- change notification -----------------------------------------------------------------------

// Waits on the notification and the wake event. Only this thread opens and closes the
// notification, so it is closed exactly once and never waited on after; the parameters it
// shares with the window thread are read and written under the lock.
class TskShellChangeThread : public TThread {
 public:
  explicit TskShellChangeThread(TskShellChangeNotifier* notifier)
      : TThread(true), FNotifier(notifier), FWake(CreateEvent(false, false)) {}
  ~TskShellChangeThread() override {
    // The flag has to be set before the event: the other way round, the thread could wake, find
    // Terminated() still false and wait again. Once WaitFor returns, the thread no longer uses the
    // handles and they can be closed here.
    Terminate();
    SetEvent(FWake);
    WaitFor();
    if (FNotification != INVALID_HANDLE_VALUE) FindCloseChangeNotification(FNotification);
    CloseHandle(FWake);
  }
  void SetWatch(const std::string& directory, bool subtree, uint32_t flags) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FDirectory = directory;
      FSubtree = subtree;
      FFlags = flags;
      // The thread replaces the notification itself in Reopen. Several calls before it wakes merge
      // into one reopening with the latest values.
      FChanged = true;
    }
    SetEvent(FWake);
  }
  // Set by the notifier before it goes: queued handler calls then do nothing.
  void Detach() {
    std::lock_guard<std::mutex> lock(FLock);
    FNotifier = nullptr;
  }

 protected:
  void Execute() override {
    while (!Terminated()) {
      Reopen();
      // FWake stands first because the lowest signaled index is reported, so a new watch is taken
      // up before a change in the old folder. Without a valid notification the count is 1 and the
      // thread waits for the event alone.
      HANDLE handles[2] = {FWake, FNotification};
      const uint32_t count = FNotification == INVALID_HANDLE_VALUE ? 1 : 2;
      const uint32_t woke = WaitForMultipleObjects(count, handles, false, INFINITE);
      if (woke == WAIT_FAILED || Terminated()) break;
      if (woke == WAIT_OBJECT_0 + 1) {
        // The handler runs on the main thread. The notifier is read there and not before queueing,
        // so a Detach in between is seen. The lock is released before Changed, because a handler
        // that moves the watch would lock it again in SetWatch.
        Synchronize([this]() {
          TskShellChangeNotifier* notifier;
          {
            std::lock_guard<std::mutex> lock(FLock);
            notifier = FNotifier;
          }
          if (notifier) notifier->Changed();
        });
        // The notification has to be rearmed after each report before it can signal the next
        // change.
        FindNextChangeNotification(FNotification);
      }
    }
  }

 private:
  void Reopen() {
    std::string directory;
    bool subtree;
    uint32_t flags;
    {
      std::lock_guard<std::mutex> lock(FLock);
      // Without a new watch the open notification is kept. Otherwise the parameters are copied, so
      // the lock is not held during the system calls below.
      if (!FChanged) return;
      FChanged = false;
      directory = FDirectory;
      subtree = FSubtree;
      flags = FFlags;
    }
    if (FNotification != INVALID_HANDLE_VALUE) FindCloseChangeNotification(FNotification);
    FNotification = FindFirstChangeNotification(directory, subtree, flags);
  }

  std::mutex FLock;
  TskShellChangeNotifier* FNotifier;
  HANDLE FWake;
  HANDLE FNotification = INVALID_HANDLE_VALUE;
  std::string FDirectory;
  bool FSubtree = true, FChanged = false;
  uint32_t FFlags = 0;
};

TskShellChangeNotifier::TskShellChangeNotifier(TComponent* owner) : TComponent(owner) {}

TskShellChangeNotifier::~TskShellChangeNotifier() {
  // Detach comes first, so that a handler call already queued by the thread finds no notifier; the
  // reset then waits for the thread to end.
  if (FThread) FThread->Detach();
  FThread.reset();
}

void TskShellChangeNotifier::SetRoot(const std::string& value) {
  // Names differing in letter case are different folders here.
  if (value == FRoot) return;
  FRoot = value;
  PassWatch();
}

void TskShellChangeNotifier::SetWatchSubTree(bool value) {
  FWatchSubTree = value;
  PassWatch();
}

void TskShellChangeNotifier::SetNotifyFilters(TNotifyFilters value) {
  FNotifyFilters = value;
  PassWatch();
}

// The first non-empty handler creates the thread suspended and passes the watch before Start, so
// the first Reopen has a folder to open. Later calls just swap the handler; an empty one leaves
// the thread running while Changed does nothing.
void TskShellChangeNotifier::SetOnChange(const TThreadMethod& value) {
  FOnChange = value;
  if (FThread || !FOnChange) return;
  FThread = std::make_unique<TskShellChangeThread>(this);
  PassWatch();
  FThread->Start();
}

void TskShellChangeNotifier::PassWatch() {
  if (FThread) FThread->SetWatch(FRoot, FWatchSubTree, NotifyFilterFlags(FNotifyFilters));
}

void TskShellChangeNotifier::Changed() {
  if (FOnChange) FOnChange();
}

// The handler is set last because that starts the thread, which then opens the right folder at
// once. Subfolders are not watched. The caller owns the notifier, and destroying it ends the
// watch.
std::unique_ptr<TskShellChangeNotifier> WatchShellFolder(const std::string& path, const TThreadMethod& onChange) {
  auto notifier = std::make_unique<TskShellChangeNotifier>(nullptr);
  notifier->SetWatchSubTree(false);
  notifier->SetRoot(path);
  notifier->SetOnChange(onChange);
  return notifier;
}

// ---- the folder combo box ----------------------------------------------------------------------

TskSkinShellComboBox::TskSkinShellComboBox(TComponent* owner) : TskSkinCustomComboBox(owner) {
  // The open list draws the tree with indents, the closed box draws the chosen entry without one.
  SetOnListBoxDrawItem(TskDrawSkinItemEvent::Bind<&TskSkinShellComboBox::DrawEntry>(this));
  OnComboBoxDrawItem = TskDrawSkinItemEvent::Bind<&TskSkinShellComboBox::DrawFace>(this);
}

TskSkinShellComboBox::~TskSkinShellComboBox() = default;

void TskSkinShellComboBox::SetRoot(const std::string& value) {
  if (SameText(value, FRoot) && !FEntries.empty()) return;
  const std::string old = FRoot;
  FRoot = value;
  try {
    // Refilling the strings and the index is no choice by the user, so Change is muted meanwhile.
    FUpdating = true;
    BuildRootEntries();
    FUpdating = false;
  } catch (...) {
    FUpdating = false;
    // An unusable root throws before BuildRootEntries clears the entries, so putting the name back
    // restores the former state.
    FRoot = old;
    throw;
  }
}

void TskSkinShellComboBox::SetShellListView(TskSkinFileListView* value) {
  if (value == FListView) return;
  SetReference(FListView, value);
  // Links both sides. The other setter calls back only if this side differs, and FListView is
  // already set, so the mutual calls end after one round.
  if (value && value->ShellComboBox() != this) value->SetShellComboBox(this);
}

void TskSkinShellComboBox::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomComboBox::Notification(component, operation);
  if (operation == opRemove && component == FListView) FListView = nullptr;
}

// A negative index has no folder, but one past the end is pulled back to the last entry: with 3
// entries, index 7 gives entry 2.
TskShellFolder* TskSkinShellComboBox::ItemFolder(int32_t index) const {
  if (FEntries.empty() || index < 0) return nullptr;
  return FEntries[std::min(static_cast<size_t>(index), FEntries.size() - 1)].Folder.get();
}

// Searches from the end, so if a list occurs twice the entry nearest the bottom is found.
int32_t TskSkinShellComboBox::IndexOfIdList(const TItemIdList& absolute) const {
  for (int32_t i = EntryCount() - 1; i >= 0; --i)
    if (FEntries[static_cast<size_t>(i)].Folder->AbsoluteIdList() == absolute) return i;
  return -1;
}

void TskSkinShellComboBox::InsertEntry(size_t position, std::unique_ptr<TskShellFolder> folder) {
  TskItemEx entry;
  entry.Caption = folder->ShownName();
  entry.IndentLevel = folder->Level();
  entry.IconIndex = folder->IconIndex(false);
  entry.Folder = std::move(folder);
  FEntries.insert(FEntries.begin() + static_cast<std::ptrdiff_t>(std::min(position, FEntries.size())),
                  std::move(entry));
}

// Adds the direct subfolders right below the folder's entry, in shell order. The children keep a
// plain pointer to folder; it survives the insertions because the vector moves the owning
// unique_ptr, not the folder itself.
void TskSkinShellComboBox::InsertChildren(size_t position, TskShellFolder* folder) {
  TShellFolderInterface* shell = folder->FolderInterface();
  if (!shell) return;
  // A folder that cannot be read adds nothing; the box goes on without it.
  auto children = shell->EnumObjects(SHCONTF_FOLDERS);
  if (!children) return;
  std::sort(children->begin(), children->end(),
            [shell](const TItemIdList& a, const TItemIdList& b) { return shell->CompareIDs(a, b) < 0; });
  size_t at = position + 1;
  for (const TItemIdList& child : *children)
    InsertEntry(at++, std::make_unique<TskShellFolder>(folder, child, folder->Places()));
}

void TskSkinShellComboBox::BuildRootEntries() {
  const TShellPlaces places = CurrentShellPlaces();
  // May throw, so it comes before the old entries are cleared.
  std::unique_ptr<TskShellFolder> root = CreateRootShellFolder(FRoot, places);
  FEntries.clear();
  FRootFolder = std::move(root);
  InsertEntry(0, std::make_unique<TskShellFolder>(nullptr, FRootFolder->AbsoluteIdList(), places));
  InsertChildren(0, FEntries[0].Folder.get());
  // Only the exact name lists the computer's children under the desktop root.
  if (FRoot == "rfDesktop") {
    const int32_t computer = IndexOfIdList(MakeItemIdList({"VComputer"}));
    if (computer >= 0)
      InsertChildren(static_cast<size_t>(computer), FEntries[static_cast<size_t>(computer)].Folder.get());
  }
  RefreshStrings();
  SetItemIndex(0);
}

void TskSkinShellComboBox::RefreshStrings() {
  Items()->BeginUpdate();
  Items()->Clear();
  for (const TskItemEx& entry : FEntries) Items()->Add(entry.Caption);
  Items()->EndUpdate();
}

// Rebuilds the tree and opens just the branch down to absolute. The prefixes are tried from the
// last one back until one is already listed, and the missing ones are added below it. With A
// listed and A\B\C wanted, the chain is A\B, then A\B\C.
void TskSkinShellComboBox::ShowPath(const TItemIdList& absolute) {
  const bool updating = FUpdating;
  FUpdating = true;
  BuildRootEntries();
  const std::vector<TItemIdList> prefixes = ItemIdPrefixList(absolute);
  int32_t found = -1;
  size_t from = 0;
  for (size_t i = prefixes.size(); i-- > 0;) {
    found = IndexOfIdList(prefixes[i]);
    if (found >= 0) {
      from = i + 1;
      break;
    }
  }
  if (found >= 0) {
    std::vector<TItemIdList> chain(prefixes.begin() + static_cast<std::ptrdiff_t>(from), prefixes.end());
    if (IndexOfIdList(absolute) < 0) chain.push_back(absolute);
    for (const TItemIdList& prefix : chain) {
      TskShellFolder* parent = FEntries[static_cast<size_t>(found)].Folder.get();
      TItemIdList relative = prefix;
      // The part of the prefix below the entry found last.
      const auto all = ItemIdPayloads(prefix);
      // Drops the ids that the parent covers: for A\B\C under A\B, skip is 2 and only C remains.
      const int32_t skip = ItemIdCount(parent->AbsoluteIdList());
      relative = MakeItemIdList(std::vector<std::string>(all->begin() + skip, all->end()));
      InsertEntry(static_cast<size_t>(found) + 1, std::make_unique<TskShellFolder>(parent, relative, parent->Places()));
      // The new entry becomes the parent of the next one, so each lands one row further down.
      ++found;
    }
    RefreshStrings();
    SetItemIndex(IndexOfIdList(absolute));
  }
  FUpdating = updating;
}

// The list view calls this when it changes folder. It does nothing during the box's own Change,
// and a folder already selected spares the rebuild.
void TskSkinShellComboBox::NavigateFromLink(const TItemIdList& absolute) {
  if (FUpdating) return;
  const TskShellFolder* selected = ItemIndex() >= 0 ? ItemFolder(ItemIndex()) : nullptr;
  if (selected && selected->AbsoluteIdList() == absolute) return;
  ShowPath(absolute);
}

void TskSkinShellComboBox::Change() {
  // Moving through the open list does not navigate; the choice counts once the list is closed.
  if (FUpdating || DroppedDown()) return;
  TskShellFolder* folder = ItemIndex() >= 0 ? ItemFolder(ItemIndex()) : nullptr;
  if (!folder || !FListView) return;
  // A copy, because the folder belongs to FEntries and ShowPath destroys those entries before it
  // is done with the list.
  const TItemIdList target = folder->AbsoluteIdList();
  // The list view reports its new folder back through NavigateFromLink. The flag makes that call
  // do nothing, and ShowPath runs once afterwards instead.
  FUpdating = true;
  try {
    FListView->NavigateFromLink(target);
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  ShowPath(target);
}

void TskSkinShellComboBox::PaintEntry(TCanvas* canvas, int32_t index, const TRect& r, int32_t indent) {
  if (index < 0 || index >= EntryCount()) return;
  const TskItemEx& entry = FEntries[static_cast<size_t>(index)];
  HIMAGELIST icons = ShellSystemImageList(true);
  icons->DrawImage(canvas->Handle(), entry.IconIndex, r.left + indent,
                   r.top + (r.bottom - r.top - icons->ImageHeight()) / 2);
  canvas->Brush()->SetStyle(bsClear);
  // The height of "Wg", a tall and a deep letter, stands for each caption, so texts line up
  // whatever letters they hold. An indent of 20 and an icon 16 wide put the text at r.left + 40.
  canvas->TextOut(r.left + indent + icons->ImageWidth() + 4,
                  r.top + (r.bottom - r.top) / 2 - canvas->TextHeight("Wg") / 2, entry.Caption);
}

void TskSkinShellComboBox::DrawEntry(TCanvas* canvas, int32_t index, int32_t, int32_t, TRect textRect,
                                     TOwnerDrawState) {
  if (index >= 0 && index < EntryCount())
    PaintEntry(canvas, index, textRect, IndentPixels(FEntries[static_cast<size_t>(index)].IndentLevel));
}

void TskSkinShellComboBox::DrawFace(TCanvas* canvas, int32_t index, int32_t, int32_t, TRect textRect, TOwnerDrawState) {
  PaintEntry(canvas, index, textRect, 0);
}

// ---- the file list view ------------------------------------------------------------------------

TskSkinFileListView::TskSkinFileListView(TComponent* owner) : TskSkinCustomListView(owner) {
  // The control holds the number of rows only; texts and icons come from FItems through
  // OwnerDataFetch.
  SetOwnerData(true);
  SetHideSelection(false);
  FItemMenu.OnVerb = [this](const std::string& verb) {
    RunShellVerb(this, SelectedItem(), verb);
    // The folder may have changed; a caption being edited (Rename) keeps its row.
    if (!IsEditing()) RefreshItems();
  };
}

TskSkinFileListView::~TskSkinFileListView() {
  // No change may reach the list while it goes.
  FNotifier.reset();
}

void TskSkinFileListView::CreateWnd() {
  TskSkinCustomListView::CreateWnd();
  Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(ShellSystemImageList(true)));
  Send(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(ShellSystemImageList(false)));
  if (!FRootFolder) FRootFolder = CreateRootShellFolder(FRoot, CurrentShellPlaces());
  // Rows may have been filled before the window existed, so the new window has to be told their
  // number.
  Items()->SetCount(ItemCount());
  if (ViewStyle() == vsReport) LoadColumns();
}

void TskSkinFileListView::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomListView::Notification(component, operation);
  if (operation == opRemove && component == FComboBox) FComboBox = nullptr;
}

void TskSkinFileListView::SetRoot(const std::string& value) {
  // Built first, so that an invalid root throws while the old folder and its name are still in
  // place.
  std::unique_ptr<TskShellFolder> folder = CreateRootShellFolder(value, CurrentShellPlaces());
  FRoot = value;
  FRootFolder = std::move(folder);
  RebuildContents();
}

void TskSkinFileListView::SetMask(const std::string& value) {
  if (value == FMask) return;
  FMask = value;
  if (FRootFolder) RebuildContents();
}

void TskSkinFileListView::SetObjectTypes(TShellObjectTypes value) {
  FObjectTypes = value;
  if (FRootFolder) RebuildContents();
}

void TskSkinFileListView::SetShellComboBox(TskSkinShellComboBox* value) {
  if (value == FComboBox) return;
  SetReference(FComboBox, value);
  if (value && value->ShellListView() != this) value->SetShellListView(this);
}

TskShellFolder* TskSkinFileListView::ItemAt(int32_t index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return FItems[static_cast<size_t>(index)].get();
}

TskShellFolder* TskSkinFileListView::SelectedItem() { return ItemAt(HandleAllocated() ? ItemIndex() : -1); }

std::string TskSkinFileListView::SelectedFilePath() {
  TskShellFolder* item = SelectedItem();
  return item && !item->IsContainer() ? item->FilePath() : "";
}

void TskSkinFileListView::GetSelectedFiles(TStrings* files) {
  files->Clear();
  if (!HandleAllocated()) return;
  for (int32_t i = 0; i < ItemCount(); ++i)
    if (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED)
      if (!FItems[static_cast<size_t>(i)]->IsContainer()) files->Add(FItems[static_cast<size_t>(i)]->FilePath());
}

// Double click, Enter, Backspace, OpenPath and the combo box change the folder through here. A
// call during a rebuild, or for the folder already shown, is dropped without firing
// OnFolderChanged. SetRoot takes its own way and does not fire it.
void TskSkinFileListView::NavigateTo(const TItemIdList& absolute) {
  if (FUpdating || (FRootFolder && FRootFolder->AbsoluteIdList() == absolute)) return;
  FRootFolder = std::make_unique<TskShellFolder>(nullptr, absolute, CurrentShellPlaces());
  RebuildContents();
  if (OnFolderChanged) OnFolderChanged(this);
}

void TskSkinFileListView::NavigateFromLink(const TItemIdList& absolute) { NavigateTo(absolute); }

void TskSkinFileListView::OpenPath(const std::string& path) {
  const auto list = ParseDisplayName(path);
  if (!list || !DirectoryExists(ItemIdListPath(*list, CurrentShellPlaces()).value_or("")))
    throw Exception("Error setting path: \"" + path + "\"");
  NavigateTo(*list);
}

void TskSkinFileListView::GoUpOneLevel() {
  if (!FRootFolder) return;
  TItemIdList up = FRootFolder->AbsoluteIdList();
  CutLastItemId(up);
  NavigateTo(up);
}

void TskSkinFileListView::SetAutoRefresh(bool value) {
  FAutoRefresh = value;
  if (!value) {
    // Destroying the notifier also ends its thread. Switching on again while a watch exists keeps
    // that watch.
    FNotifier.reset();
    return;
  }
  if (!FNotifier) FNotifier = WatchShellFolder(RootPath(), [this] { FolderChanged(); });
}

// The watch follows the list to each folder it shows, on the same thread.
void TskSkinFileListView::WatchRoot() {
  if (FNotifier) FNotifier->SetRoot(RootPath());
}

void TskSkinFileListView::FolderChanged() {
  // A refresh would end the edit of a caption; it waits for the edit's end.
  if (IsEditing()) {
    FRefreshPending = true;
    return;
  }
  RefreshItems();
}

void TskSkinFileListView::RefreshItems() {
  const int32_t selected = HandleAllocated() ? ItemIndex() : -1;
  FillItems();
  if (selected >= 0 && selected < ItemCount() - 1) SetItemIndex(selected);
}

// The mask is a list split at ; or |, and one matching part is enough. A part needs a dot to be
// compared, except a lone *. With "*.txt; *.md" the name a.md fails the first part and matches the
// second after trimming. An empty mask matches nothing.
bool TskSkinFileListView::ItemMatchesMask(const std::string& mask, const std::string& fileName) {
  std::string pattern;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    const bool separator = c == ';' || c == '|';
    if (!separator) pattern += c;
    if (separator || i + 1 == mask.size()) {
      const std::string p = Trim(pattern);
      if ((p.find('.') != std::string::npos && MatchesFileMask(fileName, p)) || p == "*") return true;
      pattern.clear();
    }
  }
  return false;
}

// Brings the box, rows, columns and watch in line with the current root folder. FUpdating drops
// navigation that comes back meanwhile. It is cleared on an exception too, as otherwise the list
// would refuse to navigate from then on.
void TskSkinFileListView::RebuildContents() {
  if (FUpdating) return;
  FUpdating = true;
  try {
    if (FComboBox && FRootFolder) FComboBox->NavigateFromLink(FRootFolder->AbsoluteIdList());
    FillItems();
    if (HandleAllocated() && ViewStyle() == vsReport) LoadColumns();
    WatchRoot();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TskSkinFileListView::FillItems() {
  FItems.clear();
  if (FRootFolder) {
    if (TShellFolderInterface* shell = FRootFolder->FolderInterface()) {
      if (const auto children = shell->EnumObjects(ShellObjectFlags(FObjectTypes))) {
        for (const TItemIdList& child : *children) {
          auto item = std::make_unique<TskShellFolder>(FRootFolder.get(), child, FRootFolder->Places());
          // Folders skip the mask, so they stay reachable under a filter such as *.txt.
          if (!item->IsContainer() && !ItemMatchesMask(FMask, ExtractFileName(item->FilePath()))) continue;
          FItems.push_back(std::move(item));
        }
      }
    }
  }
  SortItems(FSortColumn >= 0);
  if (HandleAllocated()) {
    // The old selection refers to rows that are gone, so it is cleared before the new count is
    // set.
    SetItemIndex(-1);
    Items()->SetCount(ItemCount());
    Invalidate();
  }
}

// Folders first; then the shell's order, or the clicked column's by the file-list rules.
void TskSkinFileListView::SortItems(bool byColumn) {
  TskRowOrder order;
  if (byColumn) {
    // A fresh order is brought to the stored state by clicks: the first selects the column, and a
    // second flips the direction if it does not match FDescending.
    order.ColumnClick(FSortColumn);
    if (order.Descending() != FDescending) order.ColumnClick(FSortColumn);
  }
  struct TKeyed {
    TskFileRow Row;
    std::unique_ptr<TskShellFolder> Item;
  };
  std::vector<TKeyed> keyed;
  keyed.reserve(FItems.size());
  for (auto& item : FItems) {
    TskFileRow row;
    row.Name = item->ShownName();
    row.Folder = item->IsContainer();
    // Size, type and time need file lookups, so they are read only when such a column sorts, and
    // once per row instead of in each comparison.
    if (byColumn && FSortColumn > 0 && !row.Folder) {
      row.Size = item->Size();
      row.Type = ExtractFileExt(item->FilePath());
      row.Modified = item->Modified();
    }
    keyed.push_back({row, std::move(item)});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [&order](const TKeyed& a, const TKeyed& b) { return order.Before(a.Row, b.Row); });
  FItems.clear();
  for (auto& k : keyed) FItems.push_back(std::move(k.Item));
}

void TskSkinFileListView::ColClick(TListColumn* column) {
  TskSkinCustomListView::ColClick(column);
  const int32_t index = column ? column->Index() : 0;
  if (Columns()->Count() < 4 && index != 0) return;
  // The same header again flips the direction and another one starts ascending: after sorting by
  // name, clicks on columns 1, 1 and 2 give ascending, descending, ascending.
  FDescending = index == FSortColumn ? !FDescending : false;
  FSortColumn = index;
  SortItems(true);
  if (HandleAllocated()) Invalidate();
}

void TskSkinFileListView::SetViewStyle(TViewStyle value) {
  TskSkinCustomListView::SetViewStyle(value);
  if (value == vsReport && HandleAllocated()) LoadColumns();
}

void TskSkinFileListView::LoadColumns() {
  if (!FRootFolder) return;
  Columns()->BeginUpdate();
  Columns()->Clear();
  const bool files = FRootFolder->IsFileSystem();
  static const char* const kKeys[4] = {"FLV_NAME", "FLV_SIZE", "FLV_TYPE", "FLV_MODIFIED"};
  static const int32_t kTexts[4] = {65220, 65221, 65222, 65223};
  static const TAlignment kAlign[4] = {taLeftJustify, taRightJustify, taLeftJustify, taLeftJustify};
  static const int32_t kChars[4] = {25, 10, 10, 14};
  const int32_t x = 7;  // the width of "X" in the list's font
  // Places outside the file system get the name column alone, which is why ColClick ignores other
  // columns there. A width is characters times x, so the name gets 25 * 7 = 175.
  for (int32_t i = 0; i < (files ? 4 : 1); ++i) {
    TListColumn* column = Columns()->Add();
    column->SetCaption(SkinText(SkinData(), kKeys[i], kTexts[i]));
    column->SetAlignment(kAlign[i]);
    column->SetWidth(kChars[i] * x);
  }
  Columns()->EndUpdate();
}

bool TskSkinFileListView::OwnerDataFetch(TListItem* item, TItemRequest request) {
  TskShellFolder* folder = ItemAt(item->Index());
  if (!folder) return false;
  if (request & irText) item->SetCaption(folder->ShownName());
  if (request & irImage) item->SetImageIndex(folder->IconIndex(ViewStyle() == vsIcon));
  if (ViewStyle() == vsReport && Columns()->Count() > 1) {
    // Must come before DetailText, which throws while no details are loaded. Column 0 is the
    // caption, so the sub-items begin at 1.
    folder->LoadDetails(Columns()->Count());
    for (int32_t c = 1; c < Columns()->Count(); ++c) item->SubItems()->Add(folder->DetailText(c));
  }
  return true;
}

// Answers the first row from start on whose name begins with text, ignoring case, or -1. The
// looked counter limits the search to one round: with 5 rows, start 3 and wrap, rows 3, 4, 0, 1, 2
// are tested.
int32_t TskSkinFileListView::OwnerDataFind(TItemFind find, const std::string& text, int32_t start, bool wrap) {
  if ((find != ifExactString && find != ifPartialString) || start == -1) return -1;
  const int32_t count = ItemCount();
  const std::string wanted = AnsiUpperCase(text);
  int32_t i = start;
  for (int32_t looked = 0; looked < count; ++looked, ++i) {
    if (i >= count) {
      if (!wrap) return -1;
      i = 0;
    }
    if (AnsiUpperCase(FItems[static_cast<size_t>(i)]->ShownName()).rfind(wanted, 0) == 0) return i;
  }
  return -1;
}

void TskSkinFileListView::Edit(const LVITEM& lv) {
  TskShellFolder* item = ItemAt(lv.iItem);
  // The same name again is no rename (the file system would call it taken).
  if (item && lv.pszText && lv.pszText != item->ShownName()) {
    // A failed rename is shown to the user and goes no further; the redraw below then fetches the
    // unchanged name again.
    try {
      item->SetNewName(lv.pszText);
    } catch (const Exception& e) {
      ShowShellError(this, SkinData(), e.Message());
    }
    if (HandleAllocated()) Send(LVM_REDRAWITEMS, static_cast<WPARAM>(lv.iItem), lv.iItem);
  }
  // Makes up for the refresh that FolderChanged put off, after a cancelled edit (null text) too.
  // The flag is cleared first, so it happens once.
  if (std::exchange(FRefreshPending, false)) RefreshItems();
}

void TskSkinFileListView::ExecuteVerb(const std::string& verb, bool& handled) {
  if (SameText(verb, "rename")) {
    // This only opens the caption editor; the renaming follows in Edit. Setting handled even
    // without a selected row keeps the verb from reaching InvokeVerb.
    const int32_t index = HandleAllocated() ? ItemIndex() : -1;
    if (index >= 0) Send(LVM_EDITLABEL, static_cast<WPARAM>(index));
    handled = true;
  } else if (SameText(verb, "open")) {
    // The opened document starts in its own folder.
    FSavedDirectory = GetCurrentDir();
    // handled stays false here, so RunShellVerb goes on to InvokeVerb with this folder current,
    // and VerbCompleted brings the saved one back.
    if (TskShellFolder* item = SelectedItem()) SetCurrentDir(ExtractFileDir(item->ParseName()));
  }
}

void TskSkinFileListView::VerbCompleted(const std::string& verb, bool succeeded) {
  // The working folder comes back whether or not the opener started.
  if (SameText(verb, "open") && !FSavedDirectory.empty()) SetCurrentDir(std::exchange(FSavedDirectory, ""));
  if (succeeded && (SameText(verb, "delete") || SameText(verb, "paste"))) RefreshItems();
}

void TskSkinFileListView::WndProc(TMessage& message) {
  // The item is looked up only for a context menu request. Other messages go on with nullptr, so
  // HandleMessage can still see the end of the menu.
  TskShellFolder* item = message.Msg == WM_CONTEXTMENU && AutoContextMenus ? SelectedItem() : nullptr;
  const TRect bounds = item ? Items()->Item(ItemIndex())->DisplayRect(drBounds) : TRect{};
  if (FItemMenu.HandleMessage(message, item, !ReadOnly, bounds)) return;
  TskSkinCustomListView::WndProc(message);
}

void TskSkinFileListView::DblClick() {
  TskShellFolder* item = SelectedItem();
  if (AutoNavigate && item && item->IsContainer()) {
    // A copy, because NavigateTo rebuilds the rows and destroys the item.
    const TItemIdList target = item->AbsoluteIdList();
    NavigateTo(target);
    return;
  }
  TskSkinCustomListView::DblClick();
}

void TskSkinFileListView::KeyDown(WORD& key, TShiftState shift) {
  // The inherited handling comes first, so the tests below see the key as it left it.
  TskSkinCustomListView::KeyDown(key, shift);
  if (!AutoNavigate) return;
  if (key == VK_BACK) {
    if (!IsEditing()) GoUpOneLevel();
  } else if (key == VK_RETURN && (shift & ssAlt)) {
    if (TskShellFolder* item = SelectedItem()) item->InvokeVerb("properties");
    key = 0;
  } else if (key == VK_RETURN) {
    if (TskShellFolder* item = SelectedItem(); item && item->IsContainer()) {
      const TItemIdList target = item->AbsoluteIdList();
      NavigateTo(target);
      // Zero marks the key as used; on a file, plain Enter is left as it came.
      key = 0;
    }
  } else if (key == VK_F5) {
    RefreshItems();
  }
}
