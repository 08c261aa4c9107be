// The list view: items with pictures in four views, with columns of details in the report view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ComCtrls/ItemView.h"
#include "platform/runtime/Lists.h"
#include "platform/user/CommCtrl.h"

class TCustomListView;
class TListItems;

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
  TCustomImageList* SmallImages() const { return ImageList(0); }
  void SetSmallImages(TCustomImageList* value) { SetImageList(0, value); }
  TCustomImageList* LargeImages() const { return ImageList(1); }
  void SetLargeImages(TCustomImageList* value) { SetImageList(1, value); }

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
};

class TListView : public TCustomListView {
 public:
  CLASS_INFO(TListView, TCustomListView)
  using TCustomListView::TCustomListView;
};
