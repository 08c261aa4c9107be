// The shell tree view: the namespace below a root folder as a skinned tree whose nodes each own
// a shell item, filled when first expanded, keeping a linked file list view and look-in box on
// the selected folder. F2 or a slow second click renames a folder in place; the right button
// opens its menu (Open, Rename, Move to Trash); with AutoRefresh the selected folder's changes
// show by themselves. No window of the program opens one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "skin/skSkinCtrls/skSkinViews.h"
#include "skin/skSkinShellCtrls.h"

class TskSkinFileListView;
class TskSkinShellComboBox;

using TAddFolderEvent = TEvent<void(TObject* Sender, TskShellFolder* AFolder, bool& CanAdd)>;

class TskCustomShellTreeView : public TskSkinCustomTreeView, public TskShellVerbHandler {
 public:
  CLASS_INFO(TskCustomShellTreeView, TskSkinCustomTreeView)
  explicit TskCustomShellTreeView(TComponent* owner);
  ~TskCustomShellTreeView() override;

  const std::string& Root() const { return FRoot; }
  // The same text (case ignored) changes nothing; raises "Error setting path: \"%s\"" and keeps
  // the old root for a text that names no folder.
  void SetRoot(const std::string& value);
  TShellObjectTypes ObjectTypes() const { return FObjectTypes; }
  virtual void SetObjectTypes(TShellObjectTypes value);
  const std::string& Path() const { return FPath; }
  // Expands the ancestors of an absolute path and selects it; raises "Error setting path".
  void SetPath(const std::string& path);
  // Expands the prefixes of `absolute` and selects its node when there is one.
  void SelectIdList(const TItemIdList& absolute);
  TskShellFolder* Folder(TTreeNode* node) const;
  TskShellFolder* SelectedFolder() { return Folder(Selected()); }
  TskSkinFileListView* ShellListView() const { return FListView; }
  void SetShellListView(TskSkinFileListView* value) { SetReference(FListView, value); }
  TskSkinShellComboBox* ShellComboBox() const { return FComboBox; }
  void SetShellComboBox(TskSkinShellComboBox* value) { SetReference(FComboBox, value); }
  TAddFolderEvent OnAddFolder;

  // Fills a node on its first expansion and expands it; an archive opens with the desktop's
  // opener in a window of its own instead. False when the node did not expand.
  bool ExpandNode(TTreeNode* node);
  // "rename" edits the selected node's name; "open" runs in the item's own folder.
  void ExecuteVerb(const std::string& verb, bool& handled) override;
  // After a shell verb: "delete" drops the selected node once nothing is left at its path;
  // "paste" lists the selected node anew; "open" gives the working folder back.
  void VerbCompleted(const std::string& verb, bool succeeded) override;
  // Lists a node's children anew, keeping what was expanded and the selection.
  void RefreshNode(TTreeNode* node);
  // Lists the selected folder anew (the folder that holds a selected file).
  void RefreshSelected();

  bool AutoContextMenus = true;
  // The menu the last right click opened (nullptr before one and after its command).
  TskSkinPopupMenu* ContextMenu() const { return FItemMenu.Menu(); }
  bool AutoRefresh() const { return FAutoRefresh; }
  // Watches the selected folder and lists it anew when names in it change.
  void SetAutoRefresh(bool value);
  TskShellChangeNotifier* Notifier() const { return FNotifier.get(); }
  // Without Images of its own the tree shows the system's small icons, unless this is off.
  bool UseShellImages() const { return FUseShellImages; }
  void SetUseShellImages(bool value);

 protected:
  void CreateWnd() override;
  void WndProc(TMessage& message) override;
  void Change(TTreeNode* node) override;
  bool CanExpand(TTreeNode* node) override;
  void Edit(const TVITEM& item) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool PrepareExpand(TTreeNode* node);
  TTreeNode* ShownNode(TTreeNode* node);
  std::string WatchedPath();
  void WatchSelected();
  void FolderChanged();
  void CreateRootNode();
  TTreeNode* AddNode(TTreeNode* parent, std::unique_ptr<TskShellFolder> folder);
  void PopulateNode(TTreeNode* node);
  void DeleteNode(TTreeNode* node);
  void ForgetSubtree(TTreeNode* node);
  TTreeNode* FindNode(const TItemIdList& absolute, TTreeNode* below);

  std::string FRoot = "rfDesktop", FPath;
  TShellObjectTypes FObjectTypes = ShellObjectBit(otFolders);
  std::map<TTreeNode*, std::unique_ptr<TskShellFolder>> FFolders;
  std::set<TTreeNode*> FPopulated;
  TskSkinFileListView* FListView = nullptr;
  TskSkinShellComboBox* FComboBox = nullptr;
  bool FUpdating = false;
  bool FAutoRefresh = false, FRefreshPending = false;
  bool FUseShellImages = true, FSettingImages = false;
  std::unique_ptr<TskShellChangeNotifier> FNotifier;
  TskShellItemMenu FItemMenu{this};
  std::string FSavedDirectory;
};
