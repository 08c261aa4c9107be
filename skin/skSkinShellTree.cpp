#include "skin/skSkinShellTree.h"

#include <algorithm>
#include <vector>

#include "platform/classlib/Menus.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"
#include "platform/shell/ShellApi.h"

namespace {

// An archive the namespace shows as a file: it opens with the desktop's opener, not in the tree.
bool IsArchive(TskShellFolder& folder) {
  return !folder.IsContainer() && UpperCase(ExtractFileExt(folder.FilePath())) == ".ZIP" &&
         FileExists(folder.FilePath());
}

bool HasChildFolders(TskShellFolder& folder, TShellObjectTypes types) {
  TShellFolderInterface* shell = folder.FolderInterface();
  if (!shell) return IsArchive(folder);
  const auto children = shell->EnumObjects(ShellObjectFlags(types));
  return children && !children->empty();
}

}  // namespace

TskCustomShellTreeView::TskCustomShellTreeView(TComponent* owner) : TskSkinCustomTreeView(owner) {
  SetShowRoot(false);
  FItemMenu.OnVerb = [this](const std::string& verb) { RunShellVerb(this, SelectedFolder(), verb); };
}

TskCustomShellTreeView::~TskCustomShellTreeView() {
  // No change may reach the tree while it goes.
  FNotifier.reset();
  Items()->Clear();
  FFolders.clear();
}

TskShellFolder* TskCustomShellTreeView::Folder(TTreeNode* node) const {
  const auto found = FFolders.find(node);
  return found == FFolders.end() ? nullptr : found->second.get();
}

void TskCustomShellTreeView::SetRoot(const std::string& value) {
  if (AnsiLowerCase(value) == AnsiLowerCase(FRoot)) return;
  CreateRootShellFolder(value, CurrentShellPlaces());  // raises for a text that names no folder
  FRoot = value;
  CreateRootNode();
  if (FListView) FListView->SetRoot(FRoot);
}

void TskCustomShellTreeView::SetObjectTypes(TShellObjectTypes value) {
  FObjectTypes = value;
  CreateRootNode();
}

void TskCustomShellTreeView::CreateWnd() {
  TskSkinCustomTreeView::CreateWnd();
  if (FFolders.empty()) CreateRootNode();
}

void TskCustomShellTreeView::CreateRootNode() {
  std::unique_ptr<TskShellFolder> root = CreateRootShellFolder(FRoot, CurrentShellPlaces());
  FUpdating = true;
  Items()->Clear();
  FFolders.clear();
  FPopulated.clear();
  TTreeNode* top = AddNode(nullptr, std::move(root));
  FUpdating = false;
  if (!top) return;
  ExpandNode(top);
  SetSelected(top);
}

TTreeNode* TskCustomShellTreeView::AddNode(TTreeNode* parent, std::unique_ptr<TskShellFolder> folder) {
  if (OnAddFolder) {
    bool canAdd = true;
    OnAddFolder(this, folder.get(), canAdd);
    if (!canAdd) return nullptr;
  }
  TTreeNode* node = Items()->AddChild(parent, folder->ShownName());
  if (FUseShellImages && !Images()) {
    node->SetImageIndex(folder->IconIndex(false));
    node->SetSelectedIndex(folder->IconIndex(false));
  }
  node->SetHasChildren(HasChildFolders(*folder, FObjectTypes));
  FFolders[node] = std::move(folder);
  return node;
}

// The children in the folder's order: the shell's comparison of their names.
void TskCustomShellTreeView::PopulateNode(TTreeNode* node) {
  FPopulated.insert(node);
  TskShellFolder* folder = Folder(node);
  TShellFolderInterface* shell = folder ? folder->FolderInterface() : nullptr;
  if (!shell) return;
  auto children = shell->EnumObjects(ShellObjectFlags(FObjectTypes));
  if (!children) return;  // an unreadable folder adds nothing
  std::sort(children->begin(), children->end(),
            [shell](const TItemIdList& a, const TItemIdList& b) { return shell->CompareIDs(a, b) < 0; });
  for (const TItemIdList& child : *children)
    AddNode(node, std::make_unique<TskShellFolder>(folder, child, folder->Places()));
}

// Fills a container on its first expansion; an archive opens instead. Whether the node may open.
bool TskCustomShellTreeView::PrepareExpand(TTreeNode* node) {
  TskShellFolder* folder = Folder(node);
  if (!folder) return false;
  if (!folder->IsContainer()) {
    // Shown in a window of its own: the old way asked the opener to keep it hidden.
    if (IsArchive(*folder))
      ShellExecute(HandleAllocated() ? Handle() : nullptr, "", folder->ParseName(), "", SW_SHOWNORMAL);
    return false;
  }
  if (!FPopulated.count(node)) PopulateNode(node);
  node->SetHasChildren(node->Count() > 0);
  return node->Count() > 0;
}

bool TskCustomShellTreeView::ExpandNode(TTreeNode* node) {
  if (!PrepareExpand(node)) return false;
  node->SetExpanded(true);
  return node->Expanded();
}

// The user opens a node (its button, a double click, the keys).
bool TskCustomShellTreeView::CanExpand(TTreeNode* node) {
  return TskSkinCustomTreeView::CanExpand(node) && PrepareExpand(node);
}

TTreeNode* TskCustomShellTreeView::FindNode(const TItemIdList& absolute, TTreeNode* below) {
  const int32_t count = below ? below->Count() : (Items()->GetFirstNode() ? 1 : 0);
  for (int32_t i = 0; i < count; ++i) {
    TTreeNode* node = below ? below->Item(i) : Items()->GetFirstNode();
    if (TskShellFolder* folder = Folder(node); folder && folder->AbsoluteIdList() == absolute) return node;
  }
  return nullptr;
}

void TskCustomShellTreeView::SelectIdList(const TItemIdList& absolute) {
  if (TskShellFolder* selected = SelectedFolder(); selected && selected->AbsoluteIdList() == absolute) return;
  TTreeNode* top = Items()->GetFirstNode();
  if (!top) return;
  TskShellFolder* root = Folder(top);
  // Down from the root node, one item of the list at a time.
  TTreeNode* node = top;
  const size_t rootCount = static_cast<size_t>(ItemIdCount(root->AbsoluteIdList()));
  std::vector<TItemIdList> prefixes = ItemIdPrefixList(absolute);
  prefixes.push_back(absolute);
  if (prefixes.size() <= rootCount || prefixes[rootCount] != root->AbsoluteIdList()) return;
  for (size_t i = rootCount + 1; i < prefixes.size() && node; ++i) {
    ExpandNode(node);
    node = FindNode(prefixes[i], node);
  }
  if (!node || Folder(node)->AbsoluteIdList() != absolute) return;
  SetSelected(node);
}

void TskCustomShellTreeView::SetPath(const std::string& path) {
  const auto list = ParseDisplayName(path);
  if (!list) throw Exception("Error setting path: \"" + path + "\"");
  FPath = path;
  SelectIdList(*list);
  if (TTreeNode* node = Selected()) ExpandNode(node);
}

// A file or archive stands for the folder that holds it.
TTreeNode* TskCustomShellTreeView::ShownNode(TTreeNode* node) {
  TskShellFolder* folder = Folder(node);
  return folder && !folder->IsContainer() && node->Parent() ? node->Parent() : node;
}

void TskCustomShellTreeView::Change(TTreeNode* node) {
  TskSkinCustomTreeView::Change(node);
  TskShellFolder* folder = Folder(ShownNode(node));
  if (FUpdating || !folder) return;
  FUpdating = true;
  if (FComboBox) FComboBox->NavigateFromLink(folder->AbsoluteIdList());
  if (FListView) FListView->NavigateFromLink(folder->AbsoluteIdList());
  FUpdating = false;
  WatchSelected();
}

void TskCustomShellTreeView::SetUseShellImages(bool value) {
  FUseShellImages = value;
  // The window's list is whatever the tree chooses (WndProc).
  if (HandleAllocated()) Send(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
}

void TskCustomShellTreeView::WndProc(TMessage& message) {
  if (message.Msg == TVM_SETIMAGELIST && message.WParam == TVSIL_NORMAL && !FSettingImages) {
    // Whoever sets the list, the window gets the tree's choice: Images, else the system's icons.
    HIMAGELIST images = Images()          ? static_cast<HIMAGELIST>(Images())
                        : FUseShellImages ? ShellSystemImageList(true)
                                          : nullptr;
    FSettingImages = true;
    message.Result = Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    FSettingImages = false;
    return;
  }
  TskShellFolder* item = message.Msg == WM_CONTEXTMENU && AutoContextMenus && !(PopupMenu() && PopupMenu()->AutoPopup)
                             ? SelectedFolder()
                             : nullptr;
  const TRect bounds = item ? Selected()->DisplayRect(true) : TRect{};
  if (FItemMenu.HandleMessage(message, item, !ReadOnly, bounds)) return;
  TskSkinCustomTreeView::WndProc(message);
}

void TskCustomShellTreeView::Edit(const TVITEM& item) {
  TTreeNode* node = Items()->GetNode(item.hItem);
  TskShellFolder* folder = Folder(node);
  if (item.pszText && folder) {
    std::string text = item.pszText;
    if (OnEdited) OnEdited(this, node, text);
    // The same name again is no rename (the file system would call it taken).
    if (Folder(node) == folder && text != folder->ShownName()) {
      try {
        if (folder->SetNewName(text)) {
          node->SetText(folder->ShownName());
          // Its parent lists it anew in its new place among its siblings.
          if (node->Parent()) RefreshNode(node->Parent());
        }
      } catch (const Exception& e) {
        ShowShellError(this, SkinData(), e.Message());
      }
    }
  }
  WatchSelected();
  if (std::exchange(FRefreshPending, false)) RefreshSelected();
}

void TskCustomShellTreeView::SetAutoRefresh(bool value) {
  FAutoRefresh = value;
  if (!value) {
    FNotifier.reset();
    return;
  }
  if (!FNotifier) FNotifier = WatchShellFolder(WatchedPath(), [this] { FolderChanged(); });
}

// The selected folder (the one that holds a selected file), else the root's.
std::string TskCustomShellTreeView::WatchedPath() {
  TTreeNode* node = ShownNode(Selected());
  TskShellFolder* folder = node ? Folder(node) : Folder(Items()->GetFirstNode());
  return folder ? folder->FilePath() : "";
}

// The watch follows the selection on the same thread: a new notifier made from inside the old
// one's handler (a refresh selects anew) would have to join the thread that waits for it.
void TskCustomShellTreeView::WatchSelected() {
  if (FNotifier) FNotifier->SetRoot(WatchedPath());
}

void TskCustomShellTreeView::FolderChanged() {
  // A refresh would end the edit of a name; it waits for the edit's end.
  if (IsEditing()) {
    FRefreshPending = true;
    return;
  }
  RefreshSelected();
}

void TskCustomShellTreeView::RefreshSelected() {
  if (TTreeNode* node = Selected()) RefreshNode(ShownNode(node));
}

void TskCustomShellTreeView::ExecuteVerb(const std::string& verb, bool& handled) {
  TTreeNode* node = Selected();
  if (SameText(verb, "rename")) {
    if (node) node->EditText();
    handled = node != nullptr;
  } else if (SameText(verb, "open") && node) {
    // The opened item starts in its own folder.
    FSavedDirectory = GetCurrentDir();
    SetCurrentDir(ExtractFileDir(Folder(node)->ParseName()));
  }
}

void TskCustomShellTreeView::ForgetSubtree(TTreeNode* node) {
  for (int32_t i = 0; i < node->Count(); ++i) ForgetSubtree(node->Item(i));
  FPopulated.erase(node);
  FFolders.erase(node);
}

void TskCustomShellTreeView::DeleteNode(TTreeNode* node) {
  // The node's items go with it; they are freed once the tree no longer shows them.
  std::vector<std::unique_ptr<TskShellFolder>> freed;
  std::vector<TTreeNode*> nodes{node};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (int32_t k = 0; k < nodes[i]->Count(); ++k) nodes.push_back(nodes[i]->Item(k));
  for (TTreeNode* n : nodes) {
    if (auto found = FFolders.find(n); found != FFolders.end()) freed.push_back(std::move(found->second));
  }
  ForgetSubtree(node);
  Items()->Delete(node);
}

void TskCustomShellTreeView::VerbCompleted(const std::string& verb, bool succeeded) {
  // The working folder comes back whether or not the opener started.
  if (SameText(verb, "open") && !FSavedDirectory.empty()) SetCurrentDir(std::exchange(FSavedDirectory, ""));
  TTreeNode* node = Selected();
  if (!succeeded || !node) return;
  if (SameText(verb, "delete")) {
    // A folder that is still there (the user said no, or it moved nowhere) keeps its node.
    const std::string path = Folder(node)->FilePath();
    if (path.empty() || FileExists(path) || DirectoryExists(path)) return;
    DeleteNode(node);
  } else if (SameText(verb, "paste")) {
    RefreshNode(node);
  }
}

void TskCustomShellTreeView::RefreshNode(TTreeNode* node) {
  if (!node || !Folder(node) || !Folder(node)->FolderInterface()) return;
  const TItemIdList selected = SelectedFolder() ? SelectedFolder()->AbsoluteIdList() : TItemIdList{};
  TTreeNode* topNode = TopItem();
  const TItemIdList top = topNode && Folder(topNode) ? Folder(topNode)->AbsoluteIdList() : TItemIdList{};
  std::vector<TItemIdList> expanded;
  std::vector<TTreeNode*> nodes{node};
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] != node && nodes[i]->Expanded()) expanded.push_back(Folder(nodes[i])->AbsoluteIdList());
    for (int32_t k = 0; k < nodes[i]->Count(); ++k) nodes.push_back(nodes[i]->Item(k));
  }
  FUpdating = true;
  while (node->Count() > 0) DeleteNode(node->Item(node->Count() - 1));
  FPopulated.erase(node);
  PopulateNode(node);
  node->SetHasChildren(node->Count() > 0);
  // Shortest paths first, so that each one's parent is open when it is looked for.
  std::sort(expanded.begin(), expanded.end(),
            [](const TItemIdList& a, const TItemIdList& b) { return ItemIdCount(a) < ItemIdCount(b); });
  for (const TItemIdList& list : expanded) {
    std::vector<TTreeNode*> search{node};
    for (size_t i = 0; i < search.size(); ++i) {
      if (Folder(search[i])->AbsoluteIdList() == list) {
        ExpandNode(search[i]);
        break;
      }
      for (int32_t k = 0; k < search[i]->Count(); ++k) search.push_back(search[i]->Item(k));
    }
  }
  FUpdating = false;
  if (!selected.empty()) SelectIdList(selected);
  // The view keeps its place: the folder that stood at the top stands there again, though rows
  // above it came or went.
  if (top.empty() || !HandleAllocated()) return;
  std::vector<TTreeNode*> all{Items()->GetFirstNode()};
  for (size_t i = 0; i < all.size() && all[i]; ++i) {
    if (Folder(all[i]) && Folder(all[i])->AbsoluteIdList() == top) {
      Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(all[i]->ItemId()));
      return;
    }
    for (int32_t k = 0; k < all[i]->Count(); ++k) all.push_back(all[i]->Item(k));
  }
}

void TskCustomShellTreeView::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomTreeView::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FListView) FListView = nullptr;
  if (component == FComboBox) FComboBox = nullptr;
}
