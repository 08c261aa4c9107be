// The shell tree view: the namespace below a root folder as a skinned tree whose nodes each own
// a shell item, filled when first expanded, keeping a linked file list view and look-in box on
// the selected folder. No window of the program opens one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "skin/skSkinCtrls.h"
#include "skin/skSkinShellCtrls.h"

class TskSkinFileListView;
class TskSkinShellComboBox;

using TAddFolderEvent = TEvent<void(TObject* Sender, TskShellFolder* AFolder, bool& CanAdd)>;

class TskCustomShellTreeView : public TskSkinCustomTreeView {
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
  // After a shell verb: "delete" drops the selected node once nothing is left at its path;
  // "paste" lists the selected node anew.
  void VerbCompleted(const std::string& verb, bool succeeded);
  // Lists a node's children anew, keeping what was expanded and the selection.
  void RefreshNode(TTreeNode* node);

 protected:
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Change(TTreeNode* node) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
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
};
