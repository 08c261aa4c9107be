// The tree view keeps its items, so that they live before the window and through its
// recreation, and gives them to the window as it is made.
#include "platform/classlib/ComCtrls/TreeView.h"

#include <algorithm>
#include <cstring>

// ---- TTreeNode

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : FOwner(owner), FParent(parent) {}

TTreeNode::~TTreeNode() = default;

// Inserts this item and then, by recursion, its whole branch. The parent goes first because each
// child names its parent's FItemId as hParent; a child put earlier would have no handle to hang
// from.
void TTreeNode::Put(HWND tree, HTREEITEM after) {
  TVINSERTSTRUCT insert;
  insert.hParent = FParent ? FParent->FItemId : TVI_ROOT;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = FText.data();
  insert.item.iImage = FImageIndex;
  insert.item.iSelectedImage = FSelectedIndex;
  // The node's address travels with the window's item; GetNode and CNNotify turn it back into the
  // node. It holds only as long as the node lives, so the window's item must go before the node
  // does.
  insert.item.lParam = reinterpret_cast<LPARAM>(this);
  insert.item.cChildren = FHasChildren ? 1 : 0;
  FItemId = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
  for (auto& child : FChildren) child->Put(tree, TVI_LAST);
  // Comes after the children, since a branch with nothing below it yet has nothing to open.
  if (FExpanded) SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FItemId));
}

// Copies the fields to the window's item after a setter changed one. With no window or no handle
// it does nothing: the fields are already stored, and Put sends them later. TVIF_PARAM is left
// out, so the item keeps its node pointer.
void TTreeNode::PutState() {
  TCustomTreeView* tree = FOwner->Owner();
  if (!tree->HandleAllocated() || !FItemId) return;
  TVITEM item;
  item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  item.hItem = FItemId;
  item.pszText = FText.data();
  item.iImage = FImageIndex;
  item.iSelectedImage = FSelectedIndex;
  item.cChildren = FHasChildren ? 1 : 0;
  tree->Send(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const std::string& value) {
  FText = value;
  PutState();
}

void TTreeNode::SetImageIndex(int32_t value) {
  FImageIndex = value;
  PutState();
}

void TTreeNode::SetSelectedIndex(int32_t value) {
  FSelectedIndex = value;
  PutState();
}

void TTreeNode::SetHasChildren(bool value) {
  FHasChildren = value;
  PutState();
}

// While the item is in a window, the window's state bit counts, as the user can open and close
// branches there; FExpanded answers only when there is no window item to ask.
bool TTreeNode::Expanded() const {
  TCustomTreeView* tree = FOwner->Owner();
  if (!tree->HandleAllocated() || !FItemId) return FExpanded;
  TVITEM item;
  item.mask = TVIF_STATE;
  item.hItem = FItemId;
  item.stateMask = TVIS_EXPANDED;
  tree->Send(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
  return item.state & TVIS_EXPANDED;
}

void TTreeNode::SetExpanded(bool value) {
  TCustomTreeView* tree = FOwner->Owner();
  if (!tree->HandleAllocated() || !FItemId) {
    FExpanded = value;
    return;
  }
  // The tree may refuse (CanExpand): the window's state is the answer.
  tree->Send(TVM_EXPAND, value ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(FItemId));
  FExpanded = Expanded();
}

bool TTreeNode::Selected() const { return FOwner->Owner()->Selected() == this; }

// Clearing acts only if this node is the selected one, so SetSelected(false) on another node
// leaves the tree's selection alone.
void TTreeNode::SetSelected(bool value) {
  TCustomTreeView* tree = FOwner->Owner();
  if (value)
    tree->SetSelected(this);
  else if (Selected())
    tree->SetSelected(nullptr);
}

bool TTreeNode::EditText() {
  TCustomTreeView* tree = FOwner->Owner();
  if (!tree->HandleAllocated() || !FItemId) return false;
  return tree->Send(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(FItemId)) != 0;
}

// Gives an empty rectangle when the tree has no window, the item has no handle, or the window
// reports no rectangle for it.
TRect TTreeNode::DisplayRect(bool textOnly) const {
  TCustomTreeView* tree = FOwner->Owner();
  RECT r{};
  if (!tree->HandleAllocated() || !FItemId) return r;
  // The window reads the item from the rectangle's first bytes.
  std::memcpy(static_cast<void*>(&r), &FItemId, sizeof FItemId);
  // On failure r still holds the bytes of the item handle, so a fresh empty rectangle is returned
  // in its place.
  if (!tree->Send(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r))) return TRect{};
  return r;
}

// Searches the sibling list from the front, so the cost grows with the number of siblings; a loop
// calling this for each of them is quadratic.
int32_t TTreeNode::Index() const {
  const auto& siblings = FOwner->ChildrenOf(FParent);
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int32_t>(i);
  return -1;
}

// Counts the parents above: 0 for a top item, 2 for a child of a top item's child.
int32_t TTreeNode::Level() const {
  int32_t level = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

// ---- TTreeNodes

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : FOwner(owner) {}

TTreeNodes::~TTreeNodes() = default;

// Top items have no parent node and live in FTop; choosing the list here lets adding, deleting and
// indexing treat both cases alike.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::ChildrenOf(TTreeNode* parent) {
  return parent ? parent->FChildren : FTop;
}

// The sibling list owns the new node and the caller gets a borrowed pointer. It stays valid while
// the list grows, because the list moves only its unique_ptrs, and ends with Delete, Clear or the
// tree itself.
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
  auto& siblings = ChildrenOf(parent);
  siblings.push_back(std::make_unique<TTreeNode>(this, parent));
  TTreeNode* node = siblings.back().get();
  node->FText = text;
  // A parent without a handle cannot take a window item yet; the new node then waits and goes in
  // when Put reaches it through its parent.
  if (FOwner->HandleAllocated() && (!parent || parent->FItemId)) node->Put(FOwner->Handle(), TVI_LAST);
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
  return AddChild(sibling ? sibling->Parent() : nullptr, text);
}

// Removes the node with its whole branch; null is ignored. The node must belong to this tree, as
// the erase below relies on finding it in its sibling list.
void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  // Walks up from the saved selection, since deleting any ancestor frees that node too. With A
  // over B over C and C saved, deleting B meets C, then B, and drops the saved pointer before it
  // dangles.
  for (TTreeNode* p = FOwner->FSavedSelection; p; p = p->FParent)
    if (p == node) FOwner->FSavedSelection = nullptr;
  // The window's item goes while the node is still alive, because messages sent during the removal
  // may carry the node's pointer.
  if (FOwner->HandleAllocated() && node->FItemId)
    FOwner->Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->FItemId));
  auto& siblings = ChildrenOf(node->FParent);
  siblings.erase(std::find_if(siblings.begin(), siblings.end(), [node](const auto& n) { return n.get() == node; }));
}

void TTreeNodes::Clear() {
  FOwner->FSavedSelection = nullptr;
  if (FOwner->HandleAllocated()) FOwner->Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  FTop.clear();
}

// Uses its own stack rather than recursion, so a deep tree does not use up the call stack. Two top
// items, one with three children, give 5.
int32_t TTreeNodes::Count() const {
  int32_t n = 0;
  std::vector<const TTreeNode*> stack;
  for (const auto& node : FTop) stack.push_back(node.get());
  while (!stack.empty()) {
    const TTreeNode* node = stack.back();
    stack.pop_back();
    ++n;
    for (int32_t i = 0; i < node->Count(); ++i) stack.push_back(node->Item(i));
  }
  return n;
}

// Asks the window for the pointer stored by Put. A null handle, a tree without a window or an item
// the window does not know gives nullptr, which Edit uses to notice a deleted node.
TTreeNode* TTreeNodes::GetNode(HTREEITEM id) const {
  if (!id || !FOwner->HandleAllocated()) return nullptr;
  TVITEM item;
  item.mask = TVIF_PARAM;
  item.hItem = id;
  if (!FOwner->Send(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TTreeNode*>(item.lParam);
}

void TTreeNodes::PutAllToWindow() {
  HWND tree = FOwner->Handle();
  for (auto& node : FTop) node->Put(tree, TVI_LAST);
}

// Handles mean nothing once their window is gone. Clearing them makes the node methods fall back
// to their stored fields until Put assigns new ones.
void TTreeNodes::ForgetIds() {
  std::vector<TTreeNode*> stack;
  for (auto& node : FTop) stack.push_back(node.get());
  while (!stack.empty()) {
    TTreeNode* node = stack.back();
    stack.pop_back();
    node->FItemId = nullptr;
    for (auto& child : node->FChildren) stack.push_back(child.get());
  }
}

// ---- TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TCustomItemView(
          owner,
          {TVM_GETEDITCONTROL, TVM_SETBKCOLOR, TVM_SETTEXTCOLOR, TVM_SETIMAGELIST, {TVSIL_NORMAL, TVSIL_STATE}}) {
  // Assigned, not or-ed in: flags set by the base constructors are replaced.
  ControlStyle = csSetCaption | csOpaque;
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
}

// The window is destroyed here, while FItems still exists and virtual calls still reach this
// class; after this body the nodes its items point to are freed.
TCustomTreeView::~TCustomTreeView() {
  if (HandleAllocated()) DestroyHandle();
}

void TCustomTreeView::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, WC_TREEVIEW);
  params.Style |= WS_VSCROLL | WS_HSCROLL;
  if (FShowLines) params.Style |= TVS_HASLINES;
  if (FShowButtons) params.Style |= TVS_HASBUTTONS;
  if (FShowRoot) params.Style |= TVS_LINESATROOT;
  if (!ReadOnly) params.Style |= TVS_EDITLABELS;
  // The sense is reversed: the style keeps the selection visible without focus, so it is set when
  // FHideSelection is off.
  if (!FHideSelection) params.Style |= TVS_SHOWSELALWAYS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

// The order matters: the saved selection can be restored only after PutAllToWindow has given its
// node a handle. FSavedSelection is then cleared, as the window holds the selection from here on.
void TCustomTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  Send(TVM_SETINDENT, static_cast<WPARAM>(FIndent));
  PutImageLists();
  FItems.PutAllToWindow();
  if (FSavedSelection) Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FSavedSelection->FItemId));
  FSavedSelection = nullptr;
  PutColours();
}

// Saves what only the window knows, the selection and the open branches, before the base destroys
// it. ForgetIds must come last, because Selected() and Expanded() need both window and handles.
// CreateWnd puts the saved state back.
void TCustomTreeView::DestroyWnd() {
  FSavedSelection = Selected();
  std::vector<TTreeNode*> stack;
  for (auto& node : FItems.FTop) stack.push_back(node.get());
  while (!stack.empty()) {
    TTreeNode* node = stack.back();
    stack.pop_back();
    node->FExpanded = node->Expanded();
    for (auto& child : node->FChildren) stack.push_back(child.get());
  }
  TWinControl::DestroyWnd();
  FItems.ForgetIds();
}

TTreeNode* TCustomTreeView::Selected() {
  if (!HandleAllocated()) return FSavedSelection;
  return FItems.GetNode(reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CARET)));
}

// nullptr clears the selection. Without a window the node is only remembered, for CreateWnd to
// select.
void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (!HandleAllocated()) {
    FSavedSelection = node;
    return;
  }
  Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->FItemId : nullptr));
}

TTreeNode* TCustomTreeView::TopItem() {
  if (!HandleAllocated()) return FItems.GetFirstNode();
  return FItems.GetNode(reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE)));
}

// These four settings are window styles read in CreateParams, so a change needs a new window;
// DestroyWnd and CreateWnd carry items, open branches and selection across.
void TCustomTreeView::SetShowLines(bool value) { SetAndRecreate(FShowLines, value); }
void TCustomTreeView::SetShowButtons(bool value) { SetAndRecreate(FShowButtons, value); }
void TCustomTreeView::SetShowRoot(bool value) { SetAndRecreate(FShowRoot, value); }
void TCustomTreeView::SetHideSelection(bool value) { SetAndRecreate(FHideSelection, value); }

void TCustomTreeView::SetIndent(int32_t value) {
  FIndent = value;
  if (HandleAllocated()) Send(TVM_SETINDENT, static_cast<WPARAM>(value));
}

void TCustomTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(this, node, allow);
  return allow;
}

// ReadOnly is tested first, so OnEditing is not asked in a read-only tree.
bool TCustomTreeView::CanEdit(TTreeNode* node) {
  if (ReadOnly) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  return allow;
}

void TCustomTreeView::Edit(const TVITEM& item) {
  TTreeNode* node = FItems.GetNode(item.hItem);
  // A cancelled edit arrives with a null text; the caption then stays and OnEdited does not run.
  if (!item.pszText || !node) return;
  std::string text = item.pszText;
  if (OnEdited) OnEdited(this, node, text);
  // The handler may have deleted the node.
  if ((node = FItems.GetNode(item.hItem))) node->SetText(text);
}

// Every notification structure starts with an NMHDR, so the code is read first and decides which
// structure LParam really points to.
void TCustomTreeView::CNNotify(TMessage& message) {
  auto* hdr = reinterpret_cast<NMHDR*>(message.LParam);
  auto* nm = reinterpret_cast<NMTREEVIEW*>(message.LParam);
  switch (hdr->code) {
    case TVN_SELCHANGED:
      Change(reinterpret_cast<TTreeNode*>(nm->itemNew.lParam));
      return;
    case TVN_ITEMEXPANDING: {
      auto* node = reinterpret_cast<TTreeNode*>(nm->itemNew.lParam);
      // A result of 1 stops the change. Only opening is asked about; closing a branch is let
      // through.
      message.Result = nm->action == TVE_EXPAND && node && !CanExpand(node) ? 1 : 0;
      return;
    }
    case TVN_BEGINLABELEDIT: {
      TTreeNode* node = FItems.GetNode(reinterpret_cast<NMTVDISPINFO*>(message.LParam)->item.hItem);
      // Here too 1 means refuse, the reverse of what CanEdit returns; an item without a node is
      // refused as well.
      message.Result = node && CanEdit(node) ? 0 : 1;
      return;
    }
    case TVN_ENDLABELEDIT:
      // The caption is taken here (Edit), not by the window.
      message.Result = 0;
      Edit(reinterpret_cast<NMTVDISPINFO*>(message.LParam)->item);
      return;
    case TVN_ITEMEXPANDED: {
      auto* node = reinterpret_cast<TTreeNode*>(nm->itemNew.lParam);
      // Keeps the stored flag in step when the user opens or closes the branch.
      if (node) node->FExpanded = nm->action == TVE_EXPAND;
      const TTVChangedEvent& event = nm->action == TVE_EXPAND ? OnExpanded : OnCollapsed;
      if (event) event(this, node);
      return;
    }
    default:
      return;
  }
}

const TPropertyTable& TCustomTreeView::StaticProperties() {
  using C = TCustomTreeView;
  // Built once, on the first call, on top of TWinControl's table. The defaults given here match
  // the initial values in the header; change both together.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Boolean<C>("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages)
          .Integer<C>("Indent", &C::Indent, &C::SetIndent, 19)
          .Boolean<C>("ShowButtons", &C::ShowButtons, &C::SetShowButtons, true)
          .Boolean<C>("ShowLines", &C::ShowLines, &C::SetShowLines, true)
          .Boolean<C>("ShowRoot", &C::ShowRoot, &C::SetShowRoot, true)
          .Reference<C, TCustomImageList>("StateImages", &C::StateImages, &C::SetStateImages)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnCollapsed", &C::OnCollapsed)
          .Event<C>("OnExpanded", &C::OnExpanded);
  return table;
}
