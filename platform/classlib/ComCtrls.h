// The common controls of the class library over the window manager's track bar, up-down,
// progress bar, list view and tree view classes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classlib/Controls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/ImgList.h"
#include "platform/user/CommCtrl.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

// OnChange runs whenever the user moves the thumb (keys or mouse) and when Position is set
// to another value.
class TTrackBar : public TWinControl {
 public:
  CLASS_INFO(TTrackBar, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TTrackBar(TComponent* owner);

  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t v);
  int32_t Frequency() const { return FFrequency; }
  void SetFrequency(int32_t v);
  int32_t LineSize() const { return FLineSize; }
  void SetLineSize(int32_t v);
  int32_t PageSize() const { return FPageSize; }
  void SetPageSize(int32_t v);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation v);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark v);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle v);
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Changed() override;

 private:
  void SetRange(int32_t min, int32_t max);

  int32_t FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
};

enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TWinControl {
 public:
  CLASS_INFO(TProgressBar, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TProgressBar(TComponent* owner);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t v);
  int32_t Step() const { return FStep; }
  void SetStep(int32_t v);
  void StepIt();
  void StepBy(int32_t delta);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool v);
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation v);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

 private:
  void ReadPosition();

  int32_t FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
  bool FSmooth = false;
  TProgressBarOrientation FOrientation = pbHorizontal;
};

enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// Steps Position by Increment between Min and Max; an Associate control shows the number and
// lets the arrow keys step it.
class TUpDown : public TWinControl {
 public:
  CLASS_INFO(TUpDown, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TUpDown(TComponent* owner);
  ~TUpDown() override;

  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* control);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const;
  void SetPosition(int32_t v);
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t v);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool v);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool v);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool v);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton v);
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation v);

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void SetRange();

  TWinControl* FAssociate = nullptr;
  int32_t FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
  bool FWrap = false, FArrowKeys = true, FThousands = true;
  TUDAlignButton FAlignButton = udRight;
  TUDOrientation FOrientation = udVertical;
};

class TPageControl;

// One page of a page control; only the active page is shown.
class TTabSheet : public TWinControl {
 public:
  CLASS_INFO(TTabSheet, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* control);
  // The place among the pages; -1 without a page control.
  int32_t PageIndex() const;
  void SetPageIndex(int32_t index);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool v);

 protected:
  void Dispatch(TMessage& message) override;

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
};

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// Pages behind a row of tabs (or buttons); a tab click shows its page. Pages whose TabVisible
// is false have no tab and are shown only when made active in code. OnChanging may keep the
// page; OnChange follows a change the user made.
class TPageControl : public TCustomControl {
 public:
  CLASS_INFO(TPageControl, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int32_t PageCount() const { return static_cast<int32_t>(FPages.size()); }
  TTabSheet* Pages(int32_t index) const { return FPages.at(static_cast<size_t>(index)); }
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* page);
  int32_t ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }
  void SetActivePageIndex(int32_t index);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle v);
  // The pages that show a tab, in order, and where the tab of each lies.
  std::vector<TTabSheet*> VisibleTabs() const;
  TRect TabRect(int32_t tabIndex);
  // Selects the next (or previous) page that has a tab, as the user would; false when none.
  bool SelectNextPage(bool goForward);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, int32_t index);
  void TabsChanged();
  // A change asked for by the user: OnChanging may refuse it, OnChange follows it.
  void ChangeActivePage(TTabSheet* page);
  int32_t TabHeight();
  void PaintTab(TCanvas* c, TRect r, const std::string& caption, bool active);

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  TTabStyle FStyle = tsTabs;
};

enum TCommonAVI { aviNone, aviCopyFile };

// A short animation of our own drawing: with aviCopyFile a sheet flies from one folder to
// another, kFrameCount frames, one every FrameInterval milliseconds while Active.
class TAnimate : public TCustomControl {
 public:
  CLASS_INFO(TAnimate, TCustomControl)
  PUBLISHED_PROPERTIES()
  static constexpr int32_t kFrameCount = 8;
  static constexpr int32_t kFrameWidth = 272, kFrameHeight = 60;
  explicit TAnimate(TComponent* owner);
  ~TAnimate() override;

  TCommonAVI CommonAVI() const { return FCommonAVI; }
  void SetCommonAVI(TCommonAVI v);
  bool Active() const { return FActive; }
  void SetActive(bool v);
  int32_t FrameCount() const { return FCommonAVI == aviNone ? 0 : kFrameCount; }
  int32_t Frame() const { return FFrame; }
  // Shows one frame (0-based) and stops.
  void Seek(int32_t frame);
  uint32_t FrameInterval() const;
  void SetFrameInterval(uint32_t ms);

 protected:
  void Paint() override;
  void Loaded() override;

 private:
  void NextFrame(TObject*);

  TCommonAVI FCommonAVI = aviNone;
  bool FActive = false;
  int32_t FFrame = 0;
  std::unique_ptr<TTimer> FTimer;
};

// ---- views ----------------------------------------------------------------------------------------

// The window messages by which a view's window answers the questions both views ask.
struct TItemViewMessages {
  UINT GetEditControl, SetBkColor, SetTextColor;
};

// What the list view and the tree view share: a caption edited in place keeps Enter, Esc and Tab
// from the dialog, colour and font changes reach the window, and the window's click and double
// click are the control's.
class TCustomItemView : public TWinControl {
 public:
  CLASS_INFO(TCustomItemView, TWinControl)
  TCustomItemView(TComponent* owner, TItemViewMessages messages) : TWinControl(owner), FMessages(messages) {}
  // Unless set (before the window is made), F2 and a slow second click edit a caption in place.
  bool ReadOnly = false;
  // Whether a caption is being edited.
  bool IsEditing();

 protected:
  void Dispatch(TMessage& message) override;
  // The window's notifications other than a click and a double click.
  virtual void CNNotify(TMessage& message) = 0;
  // Gives the window the control's colour and its font's colour.
  void PutColours();
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(Handle(), msg, wParam, lParam); }

 private:
  TItemViewMessages FMessages;
};

// ---- list view ------------------------------------------------------------------------------------

class TCustomListView;
class TListItems;
class TCustomImageList;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };
enum TDisplayCode { drBounds, drIcon, drLabel };
enum TItemRequestFlag : uint32_t { irText = 1, irImage = 2 };
using TItemRequest = uint32_t;

// One item of a list view: caption, picture and the details shown in the report view's further
// columns. An owner-data list makes an item for each question it asks and fills it through OnData.
class TListItem : public TPersistent {
 public:
  CLASS_INFO(TListItem, TPersistent)
  explicit TListItem(TListItems* owner);
  ~TListItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);
  // The details, one for each column after the first.
  TStrings* SubItems() { return &FSubItems; }
  void* Data = nullptr;
  int32_t Index() const;
  bool Selected() const;
  void SetSelected(bool value);
  bool Focused() const;
  void SetFocused(bool value);
  // Where the item shows in its list's client area.
  TRect DisplayRect(TDisplayCode code) const;
  // Starts editing the caption in place; false when the list says no or has no window.
  bool EditCaption();
  TCustomListView* ListView() const;

 private:
  friend class TListItems;
  friend class TCustomListView;
  void SubItemsChanged(TObject*);

  TListItems* FOwner;
  std::string FCaption;
  int32_t FImageIndex = -1;
  TStringList FSubItems;
  int32_t FIndex = -1;   // an owner-data item's place
  UINT FSavedState = 0;  // selected and focused while the list has no window
};

// The items of a list view: kept here and given to its window; in owner-data mode only a count.
class TListItems : public TPersistent {
 public:
  CLASS_INFO(TListItems, TPersistent)
  explicit TListItems(TCustomListView* owner);
  ~TListItems() override;

  TListItem* Add();
  TListItem* Insert(int32_t index);
  void Delete(int32_t index);
  void Clear();
  int32_t Count() const;
  // An owner-data list's item count.
  void SetCount(int32_t value);
  // EListError outside 0..Count-1. An owner-data item is filled anew on each call.
  TListItem* Item(int32_t index);
  int32_t IndexOf(const TListItem* item) const;
  TCustomListView* Owner() const { return FOwner; }

 private:
  friend class TListItem;
  friend class TCustomListView;
  void PutToWindow(int32_t index);
  void PutAllToWindow();

  TCustomListView* FOwner;
  std::vector<std::unique_ptr<TListItem>> FItems;
  int32_t FOwnerCount = 0;
  std::unique_ptr<TListItem> FTemp;  // the item an owner-data list hands out
  // While the owner fills FTemp: its fields change without a redraw or a change event, since
  // the window is asking for that very data (each event would measure every item again).
  bool FFetching = false;
};

class TListColumn : public TCollectionItem {
 public:
  CLASS_INFO(TListColumn, TCollectionItem)
  PUBLISHED_PROPERTIES()
  explicit TListColumn(TCollection* collection);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  int32_t Width() const;
  void SetWidth(int32_t value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);

 private:
  friend class TListColumns;
  friend class TCustomListView;
  std::string FCaption;
  int32_t FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  int32_t FImageIndex = -1;
};

class TListColumns : public TOwnedCollection {
 public:
  CLASS_INFO(TListColumns, TOwnedCollection)
  explicit TListColumns(TCustomListView* owner);
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* Items(int32_t index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
  TCustomListView* Owner() const { return FOwner; }

 protected:
  void Update(TCollectionItem* item) override;

 private:
  TCustomListView* FOwner;
};

using TLVChangeEvent = TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVOwnerDataEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVColumnClickEvent = TEvent<void(TObject* Sender, TListColumn* Column)>;
using TLVSelectItemEvent = TEvent<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVEditingEvent = TEvent<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TEvent<void(TObject* Sender, TListItem* Item, std::string& S)>;
enum TItemFind { ifData, ifPartialString, ifExactString, ifNearest };

// Items with pictures in four views over the window manager's list view, with columns of details
// in the report view. OnChange follows every change of an item, the user's selections among them.
class TCustomListView : public TCustomItemView {
 public:
  CLASS_INFO(TCustomListView, TCustomItemView)
  PUBLISHED_PROPERTIES()
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;

  TListItems* Items() { return &FItems; }
  TListColumns* Columns() { return &FColumns; }
  TViewStyle ViewStyle() const { return FViewStyle; }
  virtual void SetViewStyle(TViewStyle value);
  bool OwnerData() const { return FOwnerData; }
  void SetOwnerData(bool value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool value);
  bool ColumnClick() const { return FColumnClick; }
  void SetColumnClick(bool value);
  // The columns can be reordered by dragging their captions.
  bool FullDrag() const { return FFullDrag; }
  void SetFullDrag(bool value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* value);

  // The first selected item, nullptr when none.
  TListItem* Selected();
  int32_t ItemIndex();
  void SetItemIndex(int32_t index);
  int32_t SelCount();
  TListItem* TopItem();
  // The items the client area shows whole.
  int32_t VisibleRowCount();
  // Moves the view by pixels (rounded to rows and columns where the view scrolls by them).
  void Scroll(int32_t dx, int32_t dy);

  TLVChangeEvent OnChange;
  TLVOwnerDataEvent OnData;
  TLVColumnClickEvent OnColumnClick;
  TLVSelectItemEvent OnSelectItem;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Whether a caption may be edited: not in a ReadOnly list; then OnEditing.
  virtual bool CanEdit(TListItem* item);
  // A caption edit ended with a new text (item.iItem, item.pszText): OnEdited, then the caption
  // of a list of its own takes the text.
  virtual void Edit(const LVITEM& item);
  // An owner-data list's search for a caption (typed letters): -1 here, none found.
  virtual int32_t OwnerDataFind(TItemFind find, const std::string& text, int32_t start, bool wrap);
  // An item changed (nullptr: many at once): OnChange.
  virtual void Change(TListItem* item, TItemChange change);
  // Fills an owner-data item for a question of the window: OnData.
  virtual bool OwnerDataFetch(TListItem* item, TItemRequest request);
  virtual void ColClick(TListColumn* column);

 private:
  friend class TListItems;
  friend class TListItem;
  friend class TListColumns;
  friend class TListColumn;
  void PutColumnsToWindow();
  void PutExtendedStyle();
  void CNNotify(TMessage& message) override;

  TListItems FItems{this};
  TListColumns FColumns{this};
  TViewStyle FViewStyle = vsIcon;
  bool FOwnerData = false, FMultiSelect = false, FHideSelection = true, FShowColumnHeaders = true, FColumnClick = true,
       FFullDrag = false, FRowSelect = false;
  TCustomImageList* FSmallImages = nullptr;
  TCustomImageList* FLargeImages = nullptr;
};

class TListView : public TCustomListView {
 public:
  CLASS_INFO(TListView, TCustomListView)
  using TCustomListView::TCustomListView;
};

// ---- tree view ------------------------------------------------------------------------------------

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
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* value);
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
  void Notification(TComponent* component, TOperation operation) override;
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
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  bool FShowLines = true, FShowButtons = true, FShowRoot = true, FHideSelection = true;
  int32_t FIndent = 19;
  TTreeNode* FSavedSelection = nullptr;  // while the tree has no window
};

class TTreeView : public TCustomTreeView {
 public:
  CLASS_INFO(TTreeView, TCustomTreeView)
  using TCustomTreeView::TCustomTreeView;
};

void RegisterComCtrlsClasses();
