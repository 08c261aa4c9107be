// The tree view: items in a hierarchy whose branches open and close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ComCtrls/ItemView.h"
#include "platform/user/CommCtrl.h"

class TCustomTreeView;
class TTreeNodes;

// One item of a tree view, with the items below it.
class TTreeNode : public TPersistent {
 public:
  CLASS_INFO(TTreeNode, TPersistent)
  TTreeNode(TTreeNodes* owner, TTreeNode* parent);
  ~TTreeNode() override;

  const std::string& Text() const { return FText; }
  void SetText(const std::string& value);
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);
  int32_t SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int32_t value);
  // Shows a button before the children are added.
  bool HasChildren() const { return FHasChildren || !FChildren.empty(); }
  void SetHasChildren(bool value);
  bool Expanded() const;
  void SetExpanded(bool value);
  bool Selected() const;
  void SetSelected(bool value);
  // Starts editing the caption in place; false when the tree refused (ReadOnly, OnEditing).
  bool EditText();
  // The item's row (or only its caption) in the tree's client area; empty when not shown.
  TRect DisplayRect(bool textOnly) const;
  void* Data = nullptr;
  TTreeNode* Parent() const { return FParent; }
  int32_t Count() const { return static_cast<int32_t>(FChildren.size()); }
  TTreeNode* Item(int32_t index) const { return FChildren.at(static_cast<size_t>(index)).get(); }
  int32_t Index() const;
  int32_t Level() const;
  // The item's handle in its tree's window; nullptr while the tree has no window.
  HTREEITEM ItemId() const { return FItemId; }
  TTreeNodes* Owner() const { return FOwner; }

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  void Put(HWND tree, HTREEITEM after);
  void PutState();

  TTreeNodes* FOwner;
  TTreeNode* FParent;
  std::string FText;
  int32_t FImageIndex = -1, FSelectedIndex = -1;
  bool FHasChildren = false, FExpanded = false;
  HTREEITEM FItemId = nullptr;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
};

// The items of a tree view: kept here and given to its window.
class TTreeNodes : public TPersistent {
 public:
  CLASS_INFO(TTreeNodes, TPersistent)
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;

  // A new last child of `parent` (nullptr: a new top item).
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  // A new last sibling of `sibling` (nullptr: a new top item).
  TTreeNode* Add(TTreeNode* sibling, const std::string& text);
  void Delete(TTreeNode* node);
  void Clear();
  // Every item, the top items and all below them.
  int32_t Count() const;
  TTreeNode* GetFirstNode() const { return FTop.empty() ? nullptr : FTop.front().get(); }
  // The item with the handle, nullptr when none.
  TTreeNode* GetNode(HTREEITEM id) const;
  TCustomTreeView* Owner() const { return FOwner; }

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(TTreeNode* parent);
  void PutAllToWindow();
  void ForgetIds();

  TCustomTreeView* FOwner;
  std::vector<std::unique_ptr<TTreeNode>> FTop;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVEditingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TEvent<void(TObject* Sender, TTreeNode* Node, std::string& S)>;

// Items in a hierarchy over the window manager's tree view. OnChange follows every change of the
// selection.
class TCustomTreeView : public TCustomItemView {
 public:
  CLASS_INFO(TCustomTreeView, TCustomItemView)
  PUBLISHED_PROPERTIES()
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() { return &FItems; }
  TTreeNode* Selected();
  void SetSelected(TTreeNode* node);
  TTreeNode* TopItem();
  TCustomImageList* Images() const { return ImageList(0); }
  void SetImages(TCustomImageList* value) { SetImageList(0, value); }
  TCustomImageList* StateImages() const { return ImageList(1); }
  void SetStateImages(TCustomImageList* value) { SetImageList(1, value); }
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  int32_t Indent() const { return FIndent; }
  void SetIndent(int32_t value);

  TTVChangedEvent OnChange, OnExpanded, OnCollapsed;
  TTVExpandingEvent OnExpanding;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // The selection moved: OnChange.
  virtual void Change(TTreeNode* node);
  // Whether a branch may open: OnExpanding.
  virtual bool CanExpand(TTreeNode* node);
  // Whether a caption may be edited: not in a ReadOnly tree; then OnEditing.
  virtual bool CanEdit(TTreeNode* node);
  // A caption edit ended with a new text (item.hItem, item.pszText): OnEdited, then the node
  // takes the text.
  virtual void Edit(const TVITEM& item);

 private:
  friend class TTreeNodes;
  friend class TTreeNode;
  void CNNotify(TMessage& message) override;

  TTreeNodes FItems{this};
  bool FShowLines = true, FShowButtons = true, FShowRoot = true, FHideSelection = true;
  int32_t FIndent = 19;
  TTreeNode* FSavedSelection = nullptr;  // while the tree has no window
};

class TTreeView : public TCustomTreeView {
 public:
  CLASS_INFO(TTreeView, TCustomTreeView)
  using TCustomTreeView::TCustomTreeView;
};
