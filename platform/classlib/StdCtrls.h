// The standard controls over the window manager's BUTTON and STATIC classes, and the label.
// TButton: Click on mouse, Space, its '&' accelerator, Enter when it is focused or is the
// Default button while no other button has the focus, and Esc when it is the Cancel button;
// its ModalResult closes a modal form. Check boxes and radio buttons keep their state in the
// window and fire OnClick whenever it changes; checking a radio button unchecks the radio
// buttons beside it on the same parent.
#pragma once

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/RangePosition.h"
#include "platform/runtime/Lists.h"

class TButton : public TWinControl {
 public:
  CLASS_INFO(TButton, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TButton(TComponent* owner);
  ~TButton() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool v);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  void Click() override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;

 private:
  // Enter reaches this button: it has the focus, or it is the default and no button has.
  bool Active() const;

  bool FDefault = false, FCancel = false;
  TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// Left or right only (check boxes, radio buttons).
using TLeftRight = TAlignment;
enum TTextLayout { tlTop, tlCenter, tlBottom };

// What check boxes and radio buttons share: the check state kept by the window.
class TButtonControl : public TWinControl {
 public:
  CLASS_INFO(TButtonControl, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TButtonControl(TComponent* owner);
  virtual bool Checked() const;
  virtual void SetChecked(bool value) = 0;
  // Where the caption stands: taRightJustify (the default) puts it right of the box.
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  // While set, checking the button by code does not click it (setters that mirror a state).
  bool ClicksDisabled = false;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  // The state the window is to show; kept here while there is no window.
  TCheckBoxState FState = cbUnchecked;

 private:
  TLeftRight FAlignment = taRightJustify;
  bool FWordWrap = false;
};

class TCheckBox : public TButtonControl {
 public:
  CLASS_INFO(TCheckBox, TButtonControl)
  PUBLISHED_PROPERTIES()
  explicit TCheckBox(TComponent* owner);
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState state);
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v) { FAllowGrayed = v; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  // A click moves unchecked → (grayed when allowed) → checked → unchecked.
  virtual void Toggle();

 private:
  bool FAllowGrayed = false;
};

class TRadioButton : public TButtonControl {
 public:
  CLASS_INFO(TRadioButton, TButtonControl)
  PUBLISHED_PROPERTIES()
  explicit TRadioButton(TComponent* owner);
  void SetChecked(bool value) override;
  // The radio buttons on one parent form one group.
  bool InRadioGroupWith(const TWinControl& other) const override {
    return dynamic_cast<const TRadioButton*>(&other) != nullptr;
  }
  bool RadioChecked() const override { return Checked(); }
  void CheckRadio() override { SetChecked(true); }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
};

// A frame with a caption that holds other controls (a BUTTON window of the group box kind).
class TGroupBox : public TWinControl {
 public:
  CLASS_INFO(TGroupBox, TWinControl)
  explicit TGroupBox(TComponent* owner);

 protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(TRect& rect) override;
};

// A caption drawn on its parent. '&' marks the letter that, with Alt, focuses FocusControl.
// The text goes through DoDrawText, for painting and (with DT_CALCRECT) for measuring, so that a
// descendant can take its font and colour from elsewhere.
class TCustomLabel : public TGraphicControl {
 public:
  CLASS_INFO(TCustomLabel, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TCustomLabel(TComponent* owner);

  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool v);
  void SetAutoSize(bool value) override;
  // The width given from outside is also the width a word-wrapped label breaks its text in.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  // The text shown: the caption.
  virtual std::string GetLabelText() const { return Caption(); }
  // Draws (or with DT_CALCRECT measures) the text in rect on Canvas.
  virtual void DoDrawText(TRect& rect, UINT flags);
  // With AutoSize: the size the text measures (through DoDrawText). A word-wrapped label breaks
  // its text in the width it was given and then takes the width of its widest line.
  virtual void AdjustBounds();
  // The DrawText flags of the alignment, word wrap and accelerator settings.
  UINT TextFormat() const;

 private:
  TWinControl* FFocusControl = nullptr;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  // The width given by SetBounds from outside AdjustBounds: a measure in the width the last
  // measure left would wrap narrower at every font or caption change and never widen again.
  int32_t FWrapWidth = 0;
  bool FAdjusting = false;
};

class TLabel : public TCustomLabel {
 public:
  CLASS_INFO(TLabel, TCustomLabel)
  using TCustomLabel::TCustomLabel;
};

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

// A caption in a window of the STATIC class.
class TStaticText : public TWinControl {
 public:
  CLASS_INFO(TStaticText, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TStaticText(TComponent* owner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TStaticBorderStyle v);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool v);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TAlignment FAlignment = taLeftJustify;
  TStaticBorderStyle FBorderStyle = sbsNone;
  TWinControl* FFocusControl = nullptr;
  bool FShowAccelChar = true;
};

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, int32_t& ScrollPos)>;

// A scroll bar control over the window manager's SCROLLBAR class. Arrows move by SmallChange,
// the track by LargeChange; OnScroll may change where a move ends, OnChange follows a change.
class TScrollBar : public TWinControl, public TRangePosition {
 public:
  CLASS_INFO(TScrollBar, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TScrollBar(TComponent* owner);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind v);
  void SetMin(int32_t v);
  void SetMax(int32_t v);
  void SetPosition(int32_t v);
  int32_t PageSize() const { return FPageSize; }
  void SetPageSize(int32_t v);
  int32_t SmallChange() const { return FSmallChange; }
  void SetSmallChange(int32_t v) { FSmallChange = v; }
  int32_t LargeChange() const { return FLargeChange; }
  void SetLargeChange(int32_t v) { FLargeChange = v; }
  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;

 private:
  // The last position a page can start at.
  int32_t LastPosition() const;
  void UpdateBar();

  TScrollBarKind FKind = sbHorizontal;
  int32_t FPageSize = 0, FSmallChange = 1, FLargeChange = 1;
};

// ---- Text fields and lists: TCustomEdit over the EDIT window (TEdit, TCustomMemo, TMemo),
// TCustomListBox over the LISTBOX window (TListBox) and TCustomComboBox over the COMBOBOX
// window (TComboBox). Their windows draw themselves; the controls keep the class library's
// properties and turn the windows' notifications into events.

using TBorderStyle = TFormBorderStyle;  // bsNone or bsSingle for controls
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomEdit : public TWinControl {
 public:
  CLASS_INFO(TCustomEdit, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TCustomEdit(TComponent* owner);

  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool v) { FAutoSelect = v; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase v);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool v);
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t v);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  bool Modified();
  void SetModified(bool v);

  // Selection in characters from the start of the text.
  int32_t SelStart();
  void SetSelStart(int32_t v);
  int32_t SelLength();
  void SetSelLength(int32_t v);
  std::string SelText();
  void SetSelText(const std::string& text);
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo();
  void Undo();
  void ClearUndo();
  void Clear();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& message) override;
  void DoEnter() override;
  virtual void Change();

 private:
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  bool FAutoSelect = true;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  int32_t FMaxLength = 0;
  char FPasswordChar = 0;
  bool FReadOnly = false;
  bool FModified = false;  // kept while there is no window
};

class TEdit : public TCustomEdit {
 public:
  CLASS_INFO(TEdit, TCustomEdit)
  using TCustomEdit::TCustomEdit;
};

class TCustomMemo;

// A memo's lines: the lines of its text as CR LF (or a lone CR or LF) ends them, not as the
// window wraps them, so that saving the lines keeps the text as it was.
class TMemoStrings : public TStrings {
 public:
  CLASS_INFO(TMemoStrings, TStrings)
  explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}
  int32_t Count() const override;
  std::string Strings(int32_t index) const override;
  void SetStrings(int32_t index, const std::string& s) override;
  void Insert(int32_t index, const std::string& s) override;
  void Delete(int32_t index) override;
  void Clear() override;

 protected:
  // Between BeginUpdate and EndUpdate the lines are kept here and reach the memo once.
  void SetUpdateState(bool updating) override;

 private:
  std::vector<std::string> Read() const;
  void Write(const std::vector<std::string>& lines);

  TCustomMemo* FMemo;
  std::vector<std::string> FPending;
  bool FUpdating = false;
};

class TCustomMemo : public TCustomEdit {
 public:
  CLASS_INFO(TCustomMemo, TCustomEdit)
  PUBLISHED_PROPERTIES()
  explicit TCustomMemo(TComponent* owner);

  TStrings* Lines() { return &FLines; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool v) { FWantReturns = v; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool v) { FWantTabs = v; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void KeyPress(char& key) override;

 private:
  TMemoStrings FLines{this};
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
 public:
  CLASS_INFO(TMemo, TCustomMemo)
  using TCustomMemo::TCustomMemo;
};

// Owner-drawn items: what state an item is drawn in (the bits of ODS_ in DRAWITEMSTRUCT).
enum TOwnerDrawStateFlag : uint32_t {
  odSelected = 0x0001,
  odGrayed = 0x0002,
  odDisabled = 0x0004,
  odChecked = 0x0008,
  odFocused = 0x0010,
  odDefault = 0x0020,
  odComboBoxEdit = 0x1000,
};
using TOwnerDrawState = uint32_t;
using TDrawItemEvent = TEvent<void(TWinControl* Control, int32_t Index, TRect Rect, TOwnerDrawState State)>;
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };

class TCustomListControl;

// The messages with which a window keeps its list of items (a list box's or a combo box's).
struct TItemMessages {
  UINT Add, Insert, Delete, Reset, Count, GetText, GetTextLen, GetData, SetData, FindExact;
};

// The items of a list control: those of its window while it has one, kept here while it has none.
class TListControlStrings : public TStrings {
 public:
  CLASS_INFO(TListControlStrings, TStrings)
  explicit TListControlStrings(TCustomListControl* list) : FList(list) {}
  int32_t Count() const override;
  std::string Strings(int32_t index) const override;
  void SetStrings(int32_t index, const std::string& s) override;
  TObject* Objects(int32_t index) const override;
  void SetObjects(int32_t index, TObject* object) override;
  int32_t Add(const std::string& s) override;
  void Insert(int32_t index, const std::string& s) override;
  void Delete(int32_t index) override;
  void Clear() override;
  int32_t IndexOf(const std::string& s) const override;

 private:
  friend class TCustomListControl;
  struct TSaved {
    std::string Text;
    ULONG_PTR Data = 0;
  };
  void CheckIndex(int32_t index) const;

  TCustomListControl* FList;
  std::vector<TSaved> FSaved;  // the items while the control has no window
};

// A control whose window keeps a list of strings with a number each: the list box and the combo box.
class TCustomListControl : public TWinControl {
 public:
  CLASS_INFO(TCustomListControl, TWinControl)
  TStrings* Items() { return &FItems; }
  void SetItems(TStrings* items) { FItems.Assign(*items); }
  int32_t Count() { return FItems.Count(); }
  void Clear() { FItems.Clear(); }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool v);
  virtual int32_t ItemIndex() = 0;
  virtual void SetItemIndex(int32_t index) = 0;

 protected:
  friend class TListControlStrings;
  TCustomListControl(TComponent* owner, const TItemMessages& messages);
  // A new window gets the items kept, and the old one leaves them here.
  void CreateWnd() override;
  void DestroyWnd() override;
  // The number kept with an item; a subclass may keep its own data behind it.
  virtual ULONG_PTR GetItemData(int32_t index);
  virtual void SetItemData(int32_t index, ULONG_PTR data);
  // What goes with an item when it leaves the list.
  virtual void DeleteString(int32_t index);
  virtual void ResetContent();
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(Handle(), msg, wParam, lParam); }

  const TItemMessages& FMessages;
  TListControlStrings FItems{this};
  bool FSorted = false;
  int32_t FSavedIndex = -1;
};

class TCustomListBox : public TCustomListControl {
 public:
  CLASS_INFO(TCustomListBox, TCustomListControl)
  PUBLISHED_PROPERTIES()
  explicit TCustomListBox(TComponent* owner);

  // The selected item of a single-selection list, the focused one of a multi-selection list; -1 for none.
  int32_t ItemIndex() override;
  void SetItemIndex(int32_t index) override;
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool v);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool v);
  bool Selected(int32_t index);
  void SetSelected(int32_t index, bool v);
  int32_t SelCount();
  int32_t TopIndex();
  void SetTopIndex(int32_t index);
  int32_t Columns() const { return FColumns; }
  void SetColumns(int32_t v);
  int32_t ItemHeight();
  void SetItemHeight(int32_t v);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle v);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool v) { FIntegralHeight = v; }
  int32_t TabWidth() const { return FTabWidth; }
  void SetTabWidth(int32_t v);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  // Typed characters select the first item that begins with what was typed; off, they select
  // nothing.
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool v) { FAutoComplete = v; }
  // The item under a client point; with `existing`, -1 when no item is there, else the nearest.
  int32_t ItemAtPos(TPoint p, bool existing);
  TRect ItemRect(int32_t index);
  // Made when first asked for: only an owner-drawn list draws on it, and a page may hold thousands
  // of lists that never do.
  TCanvas* Canvas();

  TDrawItemEvent OnDrawItem;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& message) override;
  void KeyPress(char& key) override;
  // Draws one item of an owner-drawn list on Canvas: OnDrawItem, or the item's text.
  virtual void DrawItem(int32_t index, TRect rect, TOwnerDrawState state);

 private:
  void CNDrawItem(TMessage& message);
  void UpdateColumnWidth();

  std::unique_ptr<TCanvas> FCanvas;
  bool FMultiSelect = false, FExtendedSelect = true, FIntegralHeight = false, FAutoComplete = true;
  int32_t FColumns = 0, FItemHeight = 16, FTabWidth = 0;
  TListBoxStyle FStyle = lbStandard;
  TBorderStyle FBorderStyle = bsSingle;
  int32_t FSavedTop = 0;
};

class TListBox : public TCustomListBox {
 public:
  CLASS_INFO(TListBox, TCustomListBox)
  using TCustomListBox::TCustomListBox;
};

// csSimple is shown as csDropDown: a field to type into with a list to drop down.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TCustomComboBox : public TCustomListControl {
 public:
  CLASS_INFO(TCustomComboBox, TCustomListControl)
  PUBLISHED_PROPERTIES()
  explicit TCustomComboBox(TComponent* owner);

  int32_t ItemIndex() override;
  void SetItemIndex(int32_t index) override;
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle v);
  int32_t DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int32_t v);
  bool DroppedDown();
  void SetDroppedDown(bool v);
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t v);

  TNotifyEvent OnChange, OnSelect, OnDropDown, OnCloseUp;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  virtual void Change();
  // OnSelect, or OnChange when there is no OnSelect.
  virtual void Select();

 private:
  TComboBoxStyle FStyle = csDropDown;
  int32_t FDropDownCount = 8;
  int32_t FMaxLength = 0;
};

class TComboBox : public TCustomComboBox {
 public:
  CLASS_INFO(TComboBox, TCustomComboBox)
  using TCustomComboBox::TCustomComboBox;
};

void RegisterStdCtrlsClasses();
