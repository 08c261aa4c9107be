#include "skin/skSkinShellTree.h"

#include <algorithm>
#include <vector>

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
}

TskCustomShellTreeView::~TskCustomShellTreeView() {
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
  node->SetImageIndex(folder->IconIndex(false));
  node->SetSelectedIndex(folder->IconIndex(false));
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

bool TskCustomShellTreeView::ExpandNode(TTreeNode* node) {
  TskShellFolder* folder = Folder(node);
  if (!folder) return false;
  if (!folder->IsContainer()) {
    // Shown in a window of its own: the old way asked the opener to keep it hidden.
    if (IsArchive(*folder)) ShellExecute(HandleAllocated() ? Handle() : nullptr, "", folder->ParseName(), "",
                                         SW_SHOWNORMAL);
    node->SetExpanded(false);
    return false;
  }
  if (!FPopulated.count(node)) PopulateNode(node);
  node->SetHasChildren(node->Count() > 0);
  if (node->Count() == 0) return false;
  node->SetExpanded(true);
  return true;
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

void TskCustomShellTreeView::Change(TTreeNode* node) {
  TskSkinCustomTreeView::Change(node);
  TskShellFolder* folder = Folder(node);
  if (FUpdating || !folder) return;
  // A file or archive shows the folder that holds it.
  TskShellFolder* shown = folder->IsContainer() || !folder->Parent() ? folder : folder->Parent();
  FUpdating = true;
  if (FComboBox) FComboBox->NavigateFromLink(shown->AbsoluteIdList());
  if (FListView) FListView->NavigateFromLink(shown->AbsoluteIdList());
  FUpdating = false;
}

void TskCustomShellTreeView::Dispatch(TMessage& message) {
  if (message.Msg == CN_NOTIFY) {
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(message.LParam);
    if (nm->hdr.code == TVN_ITEMEXPANDED && nm->action == TVE_EXPAND) {
      TskSkinCustomTreeView::Dispatch(message);
      // The user opened a node: fill it now, or open an archive instead.
      if (auto* node = reinterpret_cast<TTreeNode*>(nm->itemNew.lParam); node && !FPopulated.count(node))
        ExpandNode(node);
      return;
    }
  }
  TskSkinCustomTreeView::Dispatch(message);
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
}

void TskCustomShellTreeView::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomTreeView::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FListView) FListView = nullptr;
  if (component == FComboBox) FComboBox = nullptr;
}
