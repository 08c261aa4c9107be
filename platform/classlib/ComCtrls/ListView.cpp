// The list view keeps its items and columns, so that they live before the window and through its
// recreation, and gives them to the window as it is made.
#include "platform/classlib/ComCtrls/ListView.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/ScopeExit.h"
#include "platform/runtime/SysUtils.h"

namespace {

[[noreturn]] void IndexError(int32_t index) { throw EListError(Format("List index out of bounds (%d)", {index})); }

// Copies as much of the text as a buffer of `size` bytes holds, with its terminating zero.
void CopyText(const std::string& text, char* buffer, int size) {
  if (size <= 0) return;
  // A buffer of 4 takes "Hel" of "Hello" and the zero at index 3. The test above keeps size - 1
  // from going negative and turning into a huge size_t.
  size_t n = std::min(static_cast<size_t>(size - 1), text.size());
  text.copy(buffer, n);
  buffer[n] = '\0';
}

int ColumnFormat(TAlignment alignment, int32_t image) {
  int fmt = alignment == taRightJustify ? LVCFMT_RIGHT : alignment == taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
  return image >= 0 ? fmt | LVCFMT_IMAGE : fmt;
}

}  // namespace

// ---- TListItem

TListItem::TListItem(TListItems* owner) : FOwner(owner) {
  // Lets an edit of the sub-item strings reach the window just as SetCaption does.
  FSubItems.OnChange = TNotifyEvent::Bind<&TListItem::SubItemsChanged>(this);
}

TListItem::~TListItem() = default;

TCustomListView* TListItem::ListView() const { return FOwner->Owner(); }

// FIndex is set on the shared item of an owner-data list, which is not in FItems. A kept item is
// searched for, so its index stays right after inserts and deletes, at the cost of a linear scan
// for each change of caption or image.
int32_t TListItem::Index() const { return FIndex >= 0 ? FIndex : FOwner->IndexOf(this); }

void TListItem::SetCaption(const std::string& value) {
  if (value == FCaption) return;
  FCaption = value;
  // During a fetch the OnData handler fills the item in answer to the window's own question.
  // Redrawing here would make the window ask again, and OnChange would report a change nobody
  // made.
  if (FOwner->FFetching) return;
  FOwner->PutToWindow(Index());
  ListView()->Change(this, ctText);
}

void TListItem::SetImageIndex(int32_t value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  if (FOwner->FFetching) return;
  FOwner->PutToWindow(Index());
  ListView()->Change(this, ctImage);
}

void TListItem::SubItemsChanged(TObject*) {
  if (FOwner->FFetching) return;
  FOwner->PutToWindow(Index());
  ListView()->Change(this, ctText);
}

// The window holds the true state while it exists; before that, and between two windows,
// FSavedState stands in. PutAllToWindow hands the saved bits over and DestroyWnd reads them back.
bool TListItem::Selected() const {
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) return FSavedState & LVIS_SELECTED;
  return list->Send(LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_SELECTED) != 0;
}

void TListItem::SetSelected(bool value) {
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) {
    FSavedState = value ? (FSavedState | LVIS_SELECTED) : (FSavedState & ~static_cast<UINT>(LVIS_SELECTED));
    return;
  }
  LVITEM state;
  state.state = value ? static_cast<UINT>(LVIS_SELECTED) : 0u;
  // The mask limits the change to the selection bit, so the focus stays where it is.
  state.stateMask = LVIS_SELECTED;
  list->Send(LVM_SETITEMSTATE, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&state));
}

bool TListItem::Focused() const {
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) return FSavedState & LVIS_FOCUSED;
  return list->Send(LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_FOCUSED) != 0;
}

void TListItem::SetFocused(bool value) {
  TCustomListView* list = ListView();
  if (!list->HandleAllocated()) {
    FSavedState = value ? (FSavedState | LVIS_FOCUSED) : (FSavedState & ~static_cast<UINT>(LVIS_FOCUSED));
    return;
  }
  LVITEM state;
  state.state = value ? static_cast<UINT>(LVIS_FOCUSED) : 0u;
  state.stateMask = LVIS_FOCUSED;
  list->Send(LVM_SETITEMSTATE, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&state));
}

TRect TListItem::DisplayRect(TDisplayCode code) const {
  RECT r{};
  // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites the whole
  // rectangle with the answer.
  r.left = code == drIcon ? LVIR_ICON : code == drLabel ? LVIR_LABEL : LVIR_BOUNDS;
  ListView()->Send(LVM_GETITEMRECT, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&r));
  return r;
}

bool TListItem::EditCaption() {
  TCustomListView* list = ListView();
  if (!list || !list->HandleAllocated()) return false;
  return list->Send(LVM_EDITLABEL, static_cast<WPARAM>(Index())) != 0;
}

// ---- TListItems

TListItems::TListItems(TCustomListView* owner) : FOwner(owner) {}

TListItems::~TListItems() = default;

// An owner-data list keeps no items, so its count can be 1000 while FItems is empty. Code that
// indexes FItems up to Count must rule out that mode first.
int32_t TListItems::Count() const { return FOwner->OwnerData() ? FOwnerCount : static_cast<int32_t>(FItems.size()); }

void TListItems::SetCount(int32_t value) {
  if (!FOwner->OwnerData()) return;
  // A negative count is taken as 0.
  FOwnerCount = std::max(0, value);
  if (FOwner->HandleAllocated()) FOwner->Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(FOwnerCount));
  FOwner->Change(nullptr, ctState);
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int32_t index) {
  // Add comes through here too, so on an owner-data list both give null; rows are added there by
  // SetCount.
  if (FOwner->OwnerData()) return nullptr;
  // An index equal to Count is allowed and appends, which is what Add relies on.
  if (index < 0 || index > Count()) IndexError(index);
  // The item goes into FItems before the window hears of it: its address becomes the row's lParam,
  // and a notification sent during the insert finds the row by index.
  FItems.insert(FItems.begin() + index, std::make_unique<TListItem>(this));
  TListItem* item = FItems[static_cast<size_t>(index)].get();
  if (FOwner->HandleAllocated()) {
    LVITEM lv;
    lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    lv.iItem = index;
    lv.pszText = item->FCaption.data();
    lv.iImage = item->FImageIndex;
    lv.lParam = reinterpret_cast<LPARAM>(item);
    FOwner->Send(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&lv));
  }
  FOwner->Change(item, ctText);
  return item;
}

void TListItems::Delete(int32_t index) {
  if (FOwner->OwnerData()) return;
  if (index < 0 || index >= Count()) IndexError(index);
  // The window drops the row while the item still exists, so a notification sent meanwhile still
  // finds the matching item at this index.
  if (FOwner->HandleAllocated()) FOwner->Send(LVM_DELETEITEM, static_cast<WPARAM>(index));
  FItems.erase(FItems.begin() + index);
  FOwner->Change(nullptr, ctText);
}

void TListItems::Clear() {
  // Both counts fall to 0 before the window is emptied, so CNNotify passes a null item for any row
  // reported during the message, not a pointer to a freed one.
  FItems.clear();
  FOwnerCount = 0;
  if (FOwner->HandleAllocated()) FOwner->Send(LVM_DELETEALLITEMS);
  FOwner->Change(nullptr, ctText);
}

TListItem* TListItems::Item(int32_t index) {
  if (index < 0 || index >= Count()) IndexError(index);
  if (!FOwner->OwnerData()) return FItems[static_cast<size_t>(index)].get();
  // Every row of an owner-data list is shown through this one object. The pointer got from Item(3)
  // describes row 5 after Item(5), so callers must not hold on to it across calls.
  if (!FTemp) FTemp = std::make_unique<TListItem>(this);
  // Set before the fetch, so that the handler can ask the item's Index to learn which row is
  // wanted. The fields after it are blanked so that nothing of the previous row shows through when
  // the handler leaves one unset.
  FTemp->FIndex = index;
  FTemp->FCaption.clear();
  FTemp->FImageIndex = -1;
  FTemp->FSubItems.OnChange = nullptr;
  FTemp->FSubItems.Clear();
  FTemp->Data = nullptr;
  // Puts back the earlier value and not plain false: if the handler itself calls Item, the inner
  // call must leave the outer fetch still marked. It also runs when the handler throws.
  TScopeExit fetched([this, was = FFetching] { FFetching = was; });
  FFetching = true;
  FOwner->OwnerDataFetch(FTemp.get(), irText | irImage);
  return FTemp.get();
}

int32_t TListItems::IndexOf(const TListItem* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return static_cast<int32_t>(i);
  // The shared item of an owner-data list is not in FItems, and a null pointer matches nothing
  // either; both give -1.
  return -1;
}

void TListItems::PutToWindow(int32_t index) {
  if (FOwner->OwnerData() || index < 0 || !FOwner->HandleAllocated()) {
    // An owner-data window holds no text to set, so the one row is redrawn, first and last index
    // being the same, and its text is asked for again through LVN_GETDISPINFO.
    if (FOwner->HandleAllocated()) FOwner->Send(LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
    return;
  }
  TListItem* item = FItems[static_cast<size_t>(index)].get();
  LVITEM lv;
  lv.mask = LVIF_TEXT | LVIF_IMAGE;
  lv.iItem = index;
  lv.pszText = item->FCaption.data();
  lv.iImage = item->FImageIndex;
  FOwner->Send(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&lv));
  for (int32_t i = 0; i < item->FSubItems.Count(); ++i) {
    // The message takes a writable pointer, so the text is held in a local that lives until Send
    // returns.
    std::string text = item->FSubItems.Strings(i);
    LVITEM sub;
    // Sub-item 0 of a row is its caption, so string 0 goes to sub-item 1, string 1 to sub-item 2
    // and so on.
    sub.iSubItem = i + 1;
    sub.pszText = text.data();
    FOwner->Send(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
  }
}

void TListItems::PutAllToWindow() {
  if (FOwner->OwnerData()) {
    // The window needs only the number of rows here; it asks for their contents as it draws them.
    FOwner->Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(FOwnerCount));
    return;
  }
  for (size_t i = 0; i < FItems.size(); ++i) {
    TListItem* item = FItems[i].get();
    LVITEM lv;
    lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    lv.iItem = static_cast<int>(i);
    lv.pszText = item->FCaption.data();
    lv.iImage = item->FImageIndex;
    lv.lParam = reinterpret_cast<LPARAM>(item);
    // Brings back the selection and focus that DestroyWnd saved, or that were set before the first
    // window was made.
    lv.state = item->FSavedState;
    lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    FOwner->Send(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&lv));
    // LVM_INSERTITEM takes the caption only, so the sub-items follow in messages of their own.
    PutToWindow(static_cast<int32_t>(i));
  }
}

// ---- TListColumn and TListColumns

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

void TListColumn::SetCaption(const std::string& value) {
  FCaption = value;
  Changed(false);
}

int32_t TListColumn::Width() const {
  auto* columns = static_cast<TListColumns*>(Collection());
  TCustomListView* list = columns ? columns->Owner() : nullptr;
  // The user may have dragged the divider.
  if (list && list->HandleAllocated() && list->ViewStyle() == vsReport)
    return static_cast<int32_t>(list->Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(Index())));
  // In the other views, and with no window, the last known width is given. DestroyWnd refreshes it
  // from the window.
  return FWidth;
}

void TListColumn::SetWidth(int32_t value) {
  FWidth = std::max(0, value);
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment value) {
  FAlignment = value;
  Changed(false);
}

void TListColumn::SetImageIndex(int32_t value) {
  FImageIndex = value;
  Changed(false);
}

TListColumns::TListColumns(TCustomListView* owner)
    : TOwnedCollection(owner, CollectionItemClass<TListColumn>()), FOwner(owner) {}

// A null item means that any of the columns may have changed, so all are built anew; otherwise one
// column is set in place. With no window nothing is sent, as CreateWnd puts the columns later.
void TListColumns::Update(TCollectionItem* item) {
  if (!FOwner->HandleAllocated()) return;
  if (!item) {
    // A column being made tells the collection before it is one: the Add that makes it tells again.
    for (int32_t i = 0; i < Count(); ++i)
      if (!dynamic_cast<TListColumn*>(TCollection::Items(i))) return;
    FOwner->PutColumnsToWindow();
    return;
  }
  auto* column = static_cast<TListColumn*>(item);
  std::string text = column->Caption();
  LVCOLUMN lv;
  lv.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_IMAGE;
  lv.fmt = ColumnFormat(column->Alignment(), column->ImageIndex());
  lv.cx = column->FWidth;
  lv.pszText = text.data();
  lv.iImage = column->ImageIndex();
  FOwner->Send(LVM_SETCOLUMN, static_cast<WPARAM>(column->Index()), reinterpret_cast<LPARAM>(&lv));
}

// ---- TCustomListView

TCustomListView::TCustomListView(TComponent* owner)
    : TCustomItemView(
          owner,
          {LVM_GETEDITCONTROL, LVM_SETBKCOLOR, LVM_SETTEXTCOLOR, LVM_SETIMAGELIST, {LVSIL_SMALL, LVSIL_NORMAL}}) {
  ControlStyle = csSetCaption | csOpaque;
  FColumns.PropName = "Columns";
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomListView::~TCustomListView() {
  // The window goes first, so that no question of it reaches half-destroyed items.
  if (HandleAllocated()) DestroyHandle();
}

void TCustomListView::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, WC_LISTVIEW);
  // Indexed by TViewStyle, so the order must be that of the enum: vsIcon, vsSmallIcon, vsList,
  // vsReport. SetViewStyle has the same table, and the two must agree.
  static constexpr DWORD kViews[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  params.Style |= WS_VSCROLL | WS_HSCROLL | kViews[FViewStyle];
  // The window's styles name the opposite of several properties, so a bit is added when
  // MultiSelect, HideSelection, ShowColumnHeaders, ColumnClick or ReadOnly is off.
  if (!FMultiSelect) params.Style |= LVS_SINGLESEL;
  if (!FHideSelection) params.Style |= LVS_SHOWSELALWAYS;
  if (FOwnerData) params.Style |= LVS_OWNERDATA;
  if (!FShowColumnHeaders) params.Style |= LVS_NOCOLUMNHEADER;
  if (!FColumnClick) params.Style |= LVS_NOSORTHEADER;
  if (!ReadOnly) params.Style |= LVS_EDITLABELS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::CreateWnd() {
  // The window has to exist first, since the calls below send it messages. It starts out empty, so
  // all that the control keeps is handed over here, on the first creation and on each later one.
  TWinControl::CreateWnd();
  PutExtendedStyle();
  PutImageLists();
  PutColumnsToWindow();
  FItems.PutAllToWindow();
  PutColours();
}

void TCustomListView::DestroyWnd() {
  // In owner-data mode Count gives FOwnerCount while FItems.FItems is empty, so this loop would
  // index past its end.
  if (!FOwnerData)
    for (int32_t i = 0; i < FItems.Count(); ++i)
      FItems.FItems[static_cast<size_t>(i)]->FSavedState =
          static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED | LVIS_FOCUSED));
  // Widths the user has dragged are known to the window alone. They are read back before the base
  // class destroys it, and PutColumnsToWindow gives them to the next one.
  for (int32_t i = 0; i < FColumns.Count(); ++i) FColumns.Items(i)->FWidth = FColumns.Items(i)->Width();
  TWinControl::DestroyWnd();
}

void TCustomListView::PutColumnsToWindow() {
  if (!HandleAllocated()) return;
  // Deleting column 0 moves the others down, so the loop repeats until the message reports that no
  // column was left.
  while (Send(LVM_DELETECOLUMN, 0)) {
  }
  for (int32_t i = 0; i < FColumns.Count(); ++i) {
    TListColumn* column = FColumns.Items(i);
    std::string text = column->Caption();
    LVCOLUMN lv;
    lv.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_IMAGE | LVCF_SUBITEM;
    lv.fmt = ColumnFormat(column->Alignment(), column->ImageIndex());
    lv.cx = column->FWidth;
    lv.pszText = text.data();
    lv.iImage = column->ImageIndex();
    // Ties column i to sub-item i: column 0 shows the caption and column 1 the first of SubItems.
    lv.iSubItem = i;
    Send(LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lv));
  }
}

void TCustomListView::PutExtendedStyle() {
  if (!HandleAllocated()) return;
  DWORD ex = (FFullDrag ? LVS_EX_HEADERDRAGDROP : 0u) | (FRowSelect ? LVS_EX_FULLROWSELECT : 0u);
  // WPARAM is the mask of bits to change: these two are set or cleared by ex, and other extended
  // styles stay as they are.
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT, ex);
}

void TCustomListView::SetViewStyle(TViewStyle value) {
  if (value == FViewStyle) return;
  FViewStyle = value;
  // Without a window the value just waits for CreateParams.
  if (!HandleAllocated()) return;
  static constexpr DWORD kViews[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  auto style = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
  // The view is a number within the style, not a set of flags, so the old one is cleared first.
  // Going from LVS_REPORT (1) to LVS_SMALLICON (2) without that would give 3, which is LVS_LIST.
  SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>((style & ~static_cast<DWORD>(LVS_TYPEMASK)) | kViews[value]));
}

void TCustomListView::SetOwnerData(bool value) {
  if (value == FOwnerData) return;
  // The two modes keep their rows differently, so nothing is carried over: the list is empty after
  // the switch. With both counts at 0, DestroyWnd has no item states to save, whichever mode it
  // sees.
  FItems.FItems.clear();
  FItems.FOwnerCount = 0;
  SetAndRecreate(FOwnerData, value);
}

// These four end up as style bits in CreateParams and so go through SetAndRecreate. FullDrag and
// RowSelect are extended styles, which PutExtendedStyle changes on the living window.
void TCustomListView::SetMultiSelect(bool value) { SetAndRecreate(FMultiSelect, value); }
void TCustomListView::SetHideSelection(bool value) { SetAndRecreate(FHideSelection, value); }
void TCustomListView::SetShowColumnHeaders(bool value) { SetAndRecreate(FShowColumnHeaders, value); }
void TCustomListView::SetColumnClick(bool value) { SetAndRecreate(FColumnClick, value); }

void TCustomListView::SetFullDrag(bool value) {
  FFullDrag = value;
  PutExtendedStyle();
}

void TCustomListView::SetRowSelect(bool value) {
  FRowSelect = value;
  PutExtendedStyle();
}

TListItem* TCustomListView::Selected() {
  int32_t i = ItemIndex();
  // With several rows selected this is the first. On an owner-data list it is the shared item,
  // which the next call of Item refills.
  return i >= 0 ? FItems.Item(i) : nullptr;
}

int32_t TCustomListView::ItemIndex() {
  if (!HandleAllocated()) {
    // An owner-data list has no items to hold a saved selection, so without a window the answer is
    // -1.
    for (int32_t i = 0; !FOwnerData && i < FItems.Count(); ++i)
      if (FItems.FItems[static_cast<size_t>(i)]->FSavedState & LVIS_SELECTED) return i;
    return -1;
  }
  // A start of -1 makes the search begin with the first row; the message answers -1 when none is
  // selected.
  return static_cast<int32_t>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TCustomListView::SetItemIndex(int32_t index) {
  if (!HandleAllocated()) {
    // The chosen item gets both bits and every other item loses them, so -1 leaves nothing
    // selected. On an owner-data list the call does nothing before the window exists.
    for (int32_t i = 0; !FOwnerData && i < FItems.Count(); ++i)
      FItems.FItems[static_cast<size_t>(i)]->FSavedState = i == index ? LVIS_SELECTED | LVIS_FOCUSED : 0u;
    return;
  }
  LVITEM none;
  none.stateMask = LVIS_SELECTED;
  // A WPARAM of -1 addresses all the rows in one message.
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  if (index < 0 || index >= FItems.Count()) return;
  LVITEM one;
  one.state = one.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&one));
  // The LPARAM is left at 0, so a row only partly in view is scrolled until it shows in full.
  Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index));
}

int32_t TCustomListView::SelCount() { return static_cast<int32_t>(Send(LVM_GETSELECTEDCOUNT)); }

TListItem* TCustomListView::TopItem() {
  // Item would throw EListError for index 0 of an empty list.
  if (FItems.Count() == 0) return nullptr;
  return FItems.Item(static_cast<int32_t>(Send(LVM_GETTOPINDEX)));
}

int32_t TCustomListView::VisibleRowCount() { return static_cast<int32_t>(Send(LVM_GETCOUNTPERPAGE)); }

void TCustomListView::Scroll(int32_t dx, int32_t dy) {
  // The step through intptr_t widens dx with its sign, so a negative distance stays negative in a
  // 64-bit WPARAM.
  Send(LVM_SCROLL, static_cast<WPARAM>(static_cast<intptr_t>(dx)), dy);
}

void TCustomListView::Change(TListItem* item, TItemChange change) {
  if (OnChange) OnChange(this, item, change);
}

bool TCustomListView::OwnerDataFetch(TListItem* item, TItemRequest) {
  // Item ignores this result: without a handler the row keeps the empty caption and the image
  // index of -1 that Item gave it.
  if (!OnData) return false;
  OnData(this, item);
  return true;
}

// An edit goes ahead unless the handler clears allow. The item may be null, when the window names
// a row outside the list.
bool TCustomListView::CanEdit(TListItem* item) {
  if (ReadOnly) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, item, allow);
  return allow;
}

void TCustomListView::Edit(const LVITEM& lv) {
  // The window passes a null text when the edit was cancelled; the handler is then not called and
  // the caption stays.
  if (!lv.pszText || lv.iItem < 0 || lv.iItem >= FItems.Count()) return;
  TListItem* item = FItems.Item(lv.iItem);
  std::string text = lv.pszText;
  if (OnEdited) OnEdited(this, item, text);
  // The handler may have deleted rows, so the index is checked and the item looked up again.
  // SetCaption then writes the text to the window and raises OnChange. In owner-data mode nothing
  // is stored here, and keeping the new text is up to the OnEdited handler.
  if (!FOwnerData && lv.iItem < FItems.Count()) FItems.Item(lv.iItem)->SetCaption(text);
}

// Answers that no row matches; a derived class overrides it to search its own data.
int32_t TCustomListView::OwnerDataFind(TItemFind, const std::string&, int32_t, bool) { return -1; }

void TCustomListView::ColClick(TListColumn* column) {
  if (OnColumnClick) OnColumnClick(this, column);
}

void TCustomListView::CNNotify(TMessage& message) {
  auto* hdr = reinterpret_cast<NMHDR*>(message.LParam);
  switch (hdr->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NMLVDISPINFO*>(message.LParam);
      LVITEM& lv = info->item;
      // Kept items gave the window their text and image when they were put there, so only an
      // owner-data list answers. The item is fetched once and serves both the text and the image
      // part of the question.
      if (!FOwnerData || lv.iItem < 0 || lv.iItem >= FItems.Count()) return;
      TListItem* item = FItems.Item(lv.iItem);
      if ((lv.mask & LVIF_TEXT) && lv.pszText && lv.cchTextMax > 0) {
        // With two strings in SubItems, sub-item 1 shows string 0, sub-item 2 shows string 1 and
        // sub-item 3 is left blank.
        std::string text = lv.iSubItem == 0                           ? item->Caption()
                           : lv.iSubItem <= item->SubItems()->Count() ? item->SubItems()->Strings(lv.iSubItem - 1)
                                                                      : std::string();
        CopyText(text, lv.pszText, lv.cchTextMax);
      }
      if (lv.mask & LVIF_IMAGE) lv.iImage = item->ImageIndex();
      return;
    }
    case LVN_ITEMCHANGED: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(message.LParam);
      // The window reports a change to all rows at once with an index of -1, and the handlers then
      // get a null item.
      TListItem* item = nm->iItem >= 0 && nm->iItem < FItems.Count() ? FItems.Item(nm->iItem) : nullptr;
      Change(item, ctState);
      // The exclusive or leaves just the bits that changed. From focused (1) to focused and
      // selected (3) it gives 2, so OnSelectItem is raised with true; a change of focus alone
      // raises only OnChange.
      if (((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) && OnSelectItem)
        OnSelectItem(this, item, (nm->uNewState & LVIS_SELECTED) != 0);
      return;
    }
    case LVN_COLUMNCLICK: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(message.LParam);
      if (nm->iSubItem >= 0 && nm->iSubItem < FColumns.Count()) ColClick(FColumns.Items(nm->iSubItem));
      return;
    }
    case LVN_BEGINLABELEDIT: {
      auto* info = reinterpret_cast<NMLVDISPINFO*>(message.LParam);
      const int32_t i = info->item.iItem;
      // The window reads a nonzero result as a refusal, the reverse of what CanEdit returns.
      message.Result = CanEdit(i >= 0 && i < FItems.Count() ? FItems.Item(i) : nullptr) ? 0 : 1;
      return;
    }
    case LVN_ENDLABELEDIT:
      // The caption is taken here (Edit), not by the window.
      message.Result = 0;
      Edit(reinterpret_cast<NMLVDISPINFO*>(message.LParam)->item);
      return;
    case LVN_ODFINDITEM: {
      auto* nm = reinterpret_cast<NMLVFINDITEM*>(message.LParam);
      const UINT flags = nm->lvfi.flags;
      // LVFI_PARTIAL is tested first because it may come together with LVFI_STRING, and the search
      // would then wrongly be taken as exact.
      const TItemFind find = (flags & LVFI_PARTIAL) ? ifPartialString : (flags & LVFI_STRING) ? ifExactString : ifData;
      message.Result = OwnerDataFind(find, nm->lvfi.psz ? nm->lvfi.psz : "", nm->iStart, (flags & LVFI_WRAP) != 0);
      return;
    }
    default:
      return;
  }
}

const TPropertyTable& TListColumn::StaticProperties() {
  using C = TListColumn;
  static const TPropertyTable table =
      TPropertyTable(&TCollectionItem::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .String<C>("Caption", &C::Caption, &C::SetCaption)
          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
          .Integer<C>("Width", &C::Width, &C::SetWidth, 50);
  return table;
}

const TPropertyTable& TCustomListView::StaticProperties() {
  using C = TCustomListView;
  // Built on the first call and kept for the life of the program. The names of ViewStyle follow
  // the enum's order, as its setter casts the number, and that order is also the one by which
  // kViews is indexed.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Boolean<C>("ColumnClick", &C::ColumnClick, &C::SetColumnClick, true)
          .Boolean<C>("FullDrag", &C::FullDrag, &C::SetFullDrag, false)
          .Boolean<C>("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Reference<C, TCustomImageList>("LargeImages", &C::LargeImages, &C::SetLargeImages)
          .Boolean<C>("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
          .Boolean<C>("OwnerData", &C::OwnerData, &C::SetOwnerData, false)
          .Boolean<C>("RowSelect", &C::RowSelect, &C::SetRowSelect, false)
          .Boolean<C>("ShowColumnHeaders", &C::ShowColumnHeaders, &C::SetShowColumnHeaders, true)
          .Reference<C, TCustomImageList>("SmallImages", &C::SmallImages, &C::SetSmallImages)
          .Enum<C>(
              "ViewStyle", &C::ViewStyle, [](C& c, int v) { c.SetViewStyle(static_cast<TViewStyle>(v)); },
              {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, vsIcon)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnColumnClick", &C::OnColumnClick)
          .Event<C>("OnData", &C::OnData)
          .Event<C>("OnSelectItem", &C::OnSelectItem);
  return table;
}
