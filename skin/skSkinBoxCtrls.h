// The skinned step controls: a pair of up and down buttons that repeat while held (the up-down)
// and the number field with such buttons beside its text (the spin edit). Both draw their
// buttons from the skin's pictures, normal, hot and pressed, or plain without a skin; a held
// button steps first 600 ms after the press, then every 100 ms, and once more at a release over it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "skin/skSkinCtrls.h"

// What the step buttons ask of the control that holds them.
class TskStepButtonsOwner {
 public:
  virtual ~TskStepButtonsOwner() = default;
  virtual void StepButtonsRepaint() = 0;
  // Starts timer 1 with the interval, or stops it for 0.
  virtual void StepButtonsTimer(uint32_t milliseconds) = 0;
  // A repeat tick: direction 1 down, 2 up.
  virtual void StepButtonsRepeat(int32_t direction) = 0;
  // A release over the pressed button (0 up, 1 down).
  virtual void StepButtonsClick(int32_t button) = 0;
  // Whether a press starts the repeat.
  virtual bool StepButtonsRepeats() const = 0;
};

// The two buttons' rectangles and marks and the mouse tracking over them: the hot one lights up,
// none lights up while the other is held, and the repeat pauses while the mouse is off the held
// button (coming back resumes it every 50 ms).
struct TskStepButtons {
  TRect Rect[2]{};
  bool Hot[2]{}, Down[2]{};
  int32_t OldHot = -1, HotIndex = -1, Pressed = -1;
  int32_t Direction = 0;  // 0 none, 1 down, 2 up
  bool FirstTick = false;
  // Entering a button clears the other's hot mark (the up-down) or not (the spin edit).
  bool EnterClearsOther = true;

  void Track(TskStepButtonsOwner& owner, int32_t x, int32_t y);
  void Press(TskStepButtonsOwner& owner, int32_t i);
  void Release(TskStepButtonsOwner& owner, int32_t i);
  void Tick(TskStepButtonsOwner& owner);
  // The mouse left the control: no button stays hot.
  void LeaveAll(TskStepButtonsOwner& owner);

 private:
  void Enter(TskStepButtonsOwner& owner, int32_t i);
  void Leave(TskStepButtonsOwner& owner, int32_t i);
};

// Plain step button: frame and fill by state, a black arrow (direction as DrawArrowGlyph).
void DrawPlainStepButton(TCanvas* canvas, const TRect& rect, bool hot, bool down, int32_t direction,
                         bool frameWhenNormal);

// ---- the up-down ------------------------------------------------------------------------------

// Integer Position between Min and Max changed by Increment from two buttons; "hupdown" or
// "vupdown" in the skin, whose SkinRect holds both buttons in their normal look.
class TskSkinUpDown : public TskSkinCustomControl, private TskStepButtonsOwner {
 public:
  CLASS_INFO(TskSkinUpDown, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinUpDown(TComponent* owner);
  ~TskSkinUpDown() override;

  bool UseSkinSize = true;
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation value);
  int32_t Increment = 1;
  int32_t Position() const { return FPosition; }
  // A value outside Min .. Max is ignored; any other fires OnChange, also when unchanged.
  void SetPosition(int32_t value);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t value);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t value);
  // Button 0 (up) and 1 (down) in control coordinates.
  TRect ButtonRect(int32_t i) const { return FButtons.Rect[i]; }

  TNotifyEvent OnChange, OnUpButtonClick, OnDownButtonClick;

  void LookUpSkinIndex() override;

 protected:
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void UpdateSkinRegion() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;

 private:
  void Layout();
  void DrawButtonFromDescription(TCanvas* canvas, int32_t i);
  void StepButtonsRepaint() override { Invalidate(); }
  void StepButtonsTimer(uint32_t milliseconds) override;
  void StepButtonsRepeat(int32_t direction) override;
  void StepButtonsClick(int32_t button) override;
  bool StepButtonsRepeats() const override { return Increment != 0; }

  TUDOrientation FOrientation = udHorizontal;
  int32_t FPosition = 0, FMin = 0, FMax = 100;
  TskStepButtons FButtons;
  // The description's copies: up normal, active, pressed; down the same.
  TRect FSkinButton[2][3]{};
};

// ---- the spin edit ----------------------------------------------------------------------------

// The spin edit's text field: borderless, typing filtered to a number (digits, one minus sign,
// one decimal separator when Float; a refused key beeps), Up, Down and the wheel turned into
// step requests, the mouse's coming and going reported.
class TskSkinNumEdit : public TskCustomEdit {
 public:
  CLASS_INFO(TskSkinNumEdit, TskCustomEdit)
  explicit TskSkinNumEdit(TComponent* owner);

  bool EditorEnabled = true;
  bool Float = false;
  TNotifyEvent OnUpClick, OnDownClick, OnMouseEnter, OnMouseLeave;

  bool IsValidChar(char key);

 protected:
  void Dispatch(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;
};

enum TskValueType { vtInteger, vtFloat };

// A number field with up and down buttons: Value kept between MinValue and MaxValue (equal
// limits mean no range), shown as an integer or with Decimal decimals, stepped by Increment from
// the buttons, the Up and Down keys and the wheel. OnChange fires on every change the program or
// the user makes, also when the number stays the same. The skin's "spinedit" gives the frame,
// the client where the text lies and the buttons in control coordinates.
class TskSkinSpinEdit : public TskSkinCustomControl, private TskStepButtonsOwner {
 public:
  CLASS_INFO(TskSkinSpinEdit, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinSpinEdit(TComponent* owner);
  ~TskSkinSpinEdit() override;

  double Value() const { return FValue; }
  void SetValue(double value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double value);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double value) { FIncrement = value; }
  uint8_t Decimal() const { return FDecimal; }
  // Takes effect at the next change of the value.
  void SetDecimal(uint8_t value) { FDecimal = value; }
  TskValueType ValueType() const { return FValueType; }
  void SetValueType(TskValueType value);
  // Off: the number can be changed only by the buttons, keys and wheel, not typed.
  bool EditorEnabled() const;
  void SetEditorEnabled(bool value);
  // The most characters that can be typed (0: no limit).
  int32_t MaxLength() const;
  void SetMaxLength(int32_t value);
  bool UseSkinSize = true;
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor value);
  // The text the field shows.
  std::string EditText() const;
  TskSkinNumEdit* InnerEdit() const { return FEdit; }
  TRect ButtonRect(int32_t i) const { return FButtons.Rect[i]; }

  void StepUp();
  void StepDown();

  TNotifyEvent OnChange, OnUpButtonClick, OnDownButtonClick;
  // The inner edit's keys and focus, with the spin edit as Sender.
  TKeyEvent OnEditKeyDown, OnEditKeyUp;
  TKeyPressEvent OnEditKeyPress;
  TNotifyEvent OnEditEnter, OnEditExit;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;

 protected:
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void UpdateSkinRegion() override;
  void DefaultFontChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  // The inner edit's events (Sender is the inner edit).
  virtual void EditKeyDown(TObject* Sender, WORD& key, TShiftState shift);
  virtual void EditKeyUp(TObject* Sender, WORD& key, TShiftState shift);
  virtual void EditKeyPress(TObject* Sender, char& key);
  virtual void EditEnter(TObject* Sender);
  virtual void EditExit(TObject* Sender);
  virtual void Change();

 private:
  double Clamp(double x) const;
  std::string FormatValue(double x) const;
  bool IsValidNumberText(const std::string& text) const;
  void WriteEditText(double x);
  void Layout();
  void SetInnerFont();
  void UpdateFontColour();
  TRect StateRect() const;
  void EditChange(TObject* Sender);
  void InnerUp(TObject* Sender);
  void InnerDown(TObject* Sender);
  void EditMouseEnter(TObject* Sender);
  void EditMouseLeave(TObject* Sender);
  void StepButtonsRepaint() override { Invalidate(); }
  void StepButtonsTimer(uint32_t milliseconds) override;
  void StepButtonsRepeat(int32_t direction) override;
  void StepButtonsClick(int32_t button) override;
  bool StepButtonsRepeats() const override { return true; }

  TskSkinNumEdit* FEdit = nullptr;
  double FValue = 0, FMinValue = 0, FMaxValue = 0, FIncrement = 1;
  uint8_t FDecimal = 2;
  TskValueType FValueType = vtInteger;
  bool FBusy = false;  // the control itself writes the text or runs OnChange
  bool FEditing = false, FMouseOver = false;
  TColor FDefaultColor = clWindow;
  TskStepButtons FButtons;
  // The description's copies.
  TRect FActiveSkinRect{};
  TRect FSkinButton[2][3]{};
  int32_t FLeftEdge = 0, FRightEdge = 0;
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0, FActiveFontColor = 0, FDisabledFontColor = 0;
};

// ---- the list box ------------------------------------------------------------------------------

class TskSkinCustomListBox;

// (the item's canvas, item, item width and height, text rectangle, state).
using TskDrawSkinItemEvent = TEvent<void(TCanvas* Cnvs, int32_t Index, int32_t ItemWidth, int32_t ItemHeight,
                                         TRect TextRect, TOwnerDrawState State)>;

// The borderless owner-drawn list inside every skinned list box: its native bars never show (no
// non-client area), it draws each item in a bitmap of its own (plain, skinned with the skin's
// item height, skinned with a free height), shifts sideways by HScrollOffset and reports its
// events to the skinned list box, whose looks it reads while drawing.
class TskListBox : public TListBox {
 public:
  CLASS_INFO(TskListBox, TListBox)
  explicit TskListBox(TComponent* owner);

  int32_t HScrollOffset = 0;
  TskSkinCustomListBox* SkinListBox = nullptr;

  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // The item height, never 0: rows are counted by dividing by it.
  int32_t RowHeight() { return std::max(ItemHeight(), 1); }
  // The tab stops of the owner's TabWidths: up to ten, an entry of other characters than digits 0.
  static std::vector<int> TabStops(TStrings* tabWidths);

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void PaintWindow(HDC dc) override;
  void Click() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;

 private:
  TOwnerDrawState PaintState(int32_t index);
  void DrawItemLook(TCanvas* target, int32_t index, const TRect& R, TOwnerDrawState state);
  void PaintBackground(HDC dc, const TRect& area);
  void DrawPictureAndText(TCanvas* canvas, int32_t index, const TRect& T);
};

// The skinned list box: a frame, an inner TskListBox and up to two skinned scroll bars that come
// and go with the contents. Most list properties are the inner list's.
class TskSkinCustomListBox : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinCustomListBox, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinCustomListBox(TComponent* owner);
  ~TskSkinCustomListBox() override;

  TskListBox* ListBox() const { return FListBox; }
  TskSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  TskSkinScrollBar* HScrollBar() const { return FHScrollBar; }

  TFont* Font() { return &FFont; }
  int32_t DefaultItemHeight() const { return FDefaultItemHeight; }
  void SetDefaultItemHeight(int32_t value);
  bool UseSkinItemHeight = true;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);
  TStrings* TabWidths() { return &FTabWidths; }
  void SetTabWidths(TStrings* value);
  bool HorizontalExtent() const { return FHorizontalExtent; }
  void SetHorizontalExtent(bool value);
  int32_t RowCount() const { return FRowCount; }
  void SetRowCount(int32_t value);
  int32_t Columns() const { return FListBox->Columns(); }
  void SetColumns(int32_t value);
  TStrings* Items() { return FListBox->Items(); }
  void SetItems(TStrings* value);
  int32_t ItemIndex() { return FListBox->ItemIndex(); }
  void SetItemIndex(int32_t value) { FListBox->SetItemIndex(value); }
  bool Sorted() const;
  void SetSorted(bool value);
  // The inner list's own settings, reached through the skinned list box.
  bool MultiSelect() const { return FListBox->MultiSelect(); }
  void SetMultiSelect(bool value) { FListBox->SetMultiSelect(value); }
  bool ExtandedSelect() const { return FListBox->ExtendedSelect(); }
  void SetExtandedSelect(bool value) { FListBox->SetExtendedSelect(value); }
  bool AutoComplete() const { return FListBox->AutoComplete(); }
  void SetAutoComplete(bool value) { FListBox->SetAutoComplete(value); }
  TFont* ListBoxFont() { return FListBox->Font(); }
  void SetListBoxFont(TFont* value) { FListBox->SetFont(value); }
  int32_t ListBoxTabOrder() const { return FListBox->TabOrder(); }
  void SetListBoxTabOrder(int32_t value) { FListBox->SetTabOrder(value); }
  bool ListBoxTabStop() const { return FListBox->TabStop(); }
  void SetListBoxTabStop(bool value) { FListBox->SetTabStop(value); }
  TDragMode ListBoxDragMode() const { return FListBox->DragMode(); }
  void SetListBoxDragMode(TDragMode value) { FListBox->SetDragMode(value); }
  TCursor ListBoxDragCursor() const { return FListBox->DragCursor; }
  void SetListBoxDragCursor(TCursor value) { FListBox->DragCursor = value; }
  TPopupMenu* ListBoxPopupMenu() const { return FListBox->PopupMenu(); }
  void SetListBoxPopupMenu(TPopupMenu* value) { FListBox->SetPopupMenu(value); }
  // The inner list's drag events: Sender is the inner list.
  TDragDropEvent& OnListBoxDragDrop() { return FListBox->OnDragDrop; }
  TDragOverEvent& OnListBoxDragOver() { return FListBox->OnDragOver; }
  TStartDragEvent& OnListBoxStartDrag() { return FListBox->OnStartDrag; }
  TEndDragEvent& OnListBoxEndDrag() { return FListBox->OnEndDrag; }
  TskDrawSkinItemEvent OnDrawItem;
  TNotifyEvent OnListBoxClick, OnListBoxDblClick;
  TMouseEvent OnListBoxMouseDown, OnListBoxMouseUp;
  TMouseMoveEvent OnListBoxMouseMove;
  TKeyEvent OnListBoxKeyDown, OnListBoxKeyUp;
  TKeyPressEvent OnListBoxKeyPress;

  // The caption and its three buttons (up, down, check).
  bool CaptionMode() const { return FCaptionMode; }
  void SetCaptionMode(bool value);
  bool ShowCaptionButtons() const { return FShowCaptionButtons; }
  void SetShowCaptionButtons(bool value);
  int32_t DefaultCaptionHeight() const { return FDefaultCaptionHeight; }
  void SetDefaultCaptionHeight(int32_t value);
  TFont* DefaultCaptionFont() { return &FDefaultCaptionFont; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TBitmap* Glyph() { return &FGlyph; }
  void SetGlyph(TBitmap* value);
  int32_t NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int32_t value);
  int32_t Spacing() const { return FSpacing; }
  void SetSpacing(int32_t value);
  TNotifyEvent OnUpButtonClick, OnDownButtonClick, OnCheckButtonClick;
  enum : int32_t { kCaptionUp = 0, kCaptionDown = 1, kCaptionCheck = 2 };
  // Where caption button i lies on the control as last worked out.
  TRect CaptionButtonRect(int32_t i) const { return FCaptionButtons[i].R; }
  // Works the caption buttons out for the current size and look.
  void CalcCaptionButtons();

  void Clear();
  int32_t ItemAtPos(TPoint p, bool existing) { return FListBox->ItemAtPos(p, existing); }
  bool GetSelected(int32_t index) { return FListBox->Selected(index); }
  void SetTopIndex(int32_t index) { FListBox->SetTopIndex(index); }

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // The bars follow the inner list's contents and scroll state.
  void UpdateScrollBars();
  void LayoutListArea();
  int32_t RowCountHeight(int32_t rows);

  // The hooks the inner list calls.
  virtual int32_t GetItemWidth(int32_t index, TCanvas* canvas);
  virtual void ListBoxMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void ListBoxMouseMove(TShiftState shift, int x, int y);
  virtual void ListBoxMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void ListBoxClick();
  virtual void ListBoxDblClick();
  virtual void ListBoxKeyDown(WORD& key, TShiftState shift);
  virtual void ListBoxKeyUp(WORD& key, TShiftState shift);
  virtual void ListBoxKeyPress(char& key);
  virtual void ListBoxEnter() {}
  virtual void ListBoxExit() {}
  virtual bool ListBoxWndProc(TMessage& message) {
    (void)message;
    return true;
  }
  virtual void ListBoxCreateWnd() {}

  // The description's copies the inner list draws with.
  struct TItemLook {
    std::string FontName = "Arial";
    TFontStyles FontStyle;
    int32_t FontHeight = 14;
    TRect ItemRect{}, ActiveItemRect{}, FocusItemRect{}, ItemTextRect{};
    int32_t ItemLeftOffset = 0, ItemRightOffset = 0;
    TColor FontColor = 0, ActiveFontColor = 0, FocusFontColor = 0;
    bool ShowFocus = false;
  };
  const TItemLook& ItemLook() const { return FLook; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void DefaultFontChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  struct TCaptionButton {
    TRect R{};
    bool MouseIn = false, Down = false;
  };
  bool CaptionButtonsOperate() const { return FCaptionMode && FShowCaptionButtons; }
  void DrawCaptionButton(TCanvas* canvas, int32_t i);
  void RedrawCaptionButton(int32_t i);
  void HotTestCaptionButtons(int32_t x, int32_t y);
  void PressCaptionButton(int32_t i);
  void ReleaseCaptionButton(int32_t i);
  void CaptionButtonStep(int32_t direction);
  void DrawCaptionText(TCanvas* canvas, const TRect& area, bool skinned);
  void CreateVScrollBar();
  void CreateHScrollBar();
  void RemoveVScrollBar();
  void RemoveHScrollBar();
  void NameBothBar();
  void VScrollBarChange(TObject*);
  void HScrollBarChange(TObject*);
  TRect ListArea() const;

  TskListBox* FListBox = nullptr;
  TskSkinScrollBar *FVScrollBar = nullptr, *FHScrollBar = nullptr;
  TFont FFont;
  int32_t FDefaultItemHeight = 20;
  TCustomImageList* FImages = nullptr;
  int32_t FImageIndex = -1;
  TStringList FTabWidths;
  bool FHorizontalExtent = false;
  int32_t FRowCount = 0;
  bool FInSkinChange = false;
  TItemLook FLook;
  bool FCaptionMode = false, FShowCaptionButtons = true;
  int32_t FDefaultCaptionHeight = 20;
  TFont FDefaultCaptionFont;
  TAlignment FAlignment = taLeftJustify;
  TBitmap FGlyph;
  int32_t FNumGlyphs = 1, FSpacing = 2;
  TCaptionButton FCaptionButtons[3];
  int32_t FActiveButton = -1, FOldActiveButton = -1, FDownButton = -1, FRepeatDirection = 0;
  bool FFirstDelay = false, FTimerOn = false;
  TRect FCaptionArea{};
  // The description's caption copies: normal buttons and CaptionRect in the control's skin area,
  // active and down pieces in the picture.
  TRect FCaptionRect{}, FButtonRects[3]{}, FActiveButtonRects[3]{}, FDownButtonRects[3]{}, FButtonsArea{},
      FDisabledButtonsRect{};
  std::string FCaptionFontName = "Arial";
  TFontStyles FCaptionFontStyle;
  int32_t FCaptionFontHeight = 14;
  TColor FCaptionFontColor = 0;
  std::string FVScrollBarName = "vscrollbar", FHScrollBarName = "hscrollbar", FBothHScrollBarName = "bothhscrollbar";
};

class TskSkinListBox : public TskSkinCustomListBox {
 public:
  CLASS_INFO(TskSkinListBox, TskSkinCustomListBox)
  using TskSkinCustomListBox::TskSkinCustomListBox;
};

// ---- the combo box -----------------------------------------------------------------------------

class TskSkinCustomComboBox;

// The picture of a description in the skin's active pictures, or nullptr.
TBitmap* SkinPictureOf(const TskSkinData* data, const TskDataSkinControl* d);
// The skin's description of that name when it is a button description, else nullptr.
TskDataSkinButtonControl* SkinButtonDescription(const TskSkinData* data, const char* name);
// A button description's `look` (one of its state rectangles) widened to w x h: the corners
// keep their size, the edges and the middle follow the description's stretch flags.
void BuildButtonFace(const TskDataSkinButtonControl& d, TBitmap& picture, const TRect& look, int32_t w, int32_t h,
                     TBitmap& face);

// The combo box's drop-down list: a skinned list box in a top-level popup owned by the combo box.
// Pressing it never activates it; shown and hidden without activation; faded in by a timer of
// its own window (so a freed list stops fading) when its combo box asks for it.
class TskPopupListBox : public TskSkinListBox {
 public:
  CLASS_INFO(TskPopupListBox, TskSkinListBox)
  explicit TskPopupListBox(TComponent* owner);
  ~TskPopupListBox() override;

  // Shows the window at screen point p, on top, without activating it or changing its size.
  void ShowAt(TPoint p);
  void Hide();
  // WS_EX_LAYERED is set on the window; the alpha last applied without a fade.
  bool Layered = false;
  uint8_t AppliedAlpha = 0;
  bool Fading() const { return FFading; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;

 private:
  TskSkinCustomComboBox* Combo() const;
  void FadeStep();
  void StopFade();

  bool FFading = false;
  int32_t FFadeAlpha = 0, FFadeStep = 1, FFadeTarget = 0;
};

enum TskSkinCustomComboBoxStyle { skcbEditStyle, skcbFixedStyle };

// The skinned combo box: the selected item (or an inner edit) and a drop-down button, opening
// its list under itself, or over itself near the bottom of the work area. A press on the button
// opens the list and a release over an item takes it; the keys and the wheel select at once;
// typing searches the items by prefix. Plain, skinned with the skin's size or a free size, and
// a tool-button look.
class TskSkinCustomComboBox : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinCustomComboBox, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinCustomComboBox(TComponent* owner);
  ~TskSkinCustomComboBox() override;

  TskSkinCustomComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TskSkinCustomComboBoxStyle value);
  TStrings* Items() { return FList->Items(); }
  void SetItems(TStrings* value) { FList->Items()->Assign(*value); }
  int32_t ItemIndex() { return FList->ItemIndex(); }
  // Selects in the list, shows the item's text, then (unless loading or designing) OnClick and Change.
  void SetItemIndex(int32_t value);
  int32_t DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int32_t value) {
    if (value > 0) FDropDownCount = value;
  }
  int32_t ListBoxWidth = 0;
  bool AutoComplete = true;
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase value);
  bool HideSelection = true;
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor value);
  bool UseSkinSize = true;
  bool ToolButtonStyle() const { return FToolButtonStyle; }
  void SetToolButtonStyle(bool value);
  bool AlphaBlend = false;
  // 255 is opaque; an explicit 0 leaves the list transparent.
  uint8_t AlphaBlendValue = 255;
  bool AlphaBlendAnimation = false;
  TFont* Font() { return &FFont; }
  TCustomImageList* Images() const { return FList->Images(); }
  void SetImages(TCustomImageList* value);
  int32_t ImageIndex() const { return FList->ImageIndex(); }
  void SetImageIndex(int32_t value);
  TStrings* TabWidths() { return FList->TabWidths(); }
  void SetTabWidths(TStrings* value) { FList->SetTabWidths(value); }
  bool Sorted() const { return FList->Sorted(); }
  void SetSorted(bool value) { FList->SetSorted(value); }
  bool HorizontalExtent() const { return FList->HorizontalExtent(); }
  void SetHorizontalExtent(bool value) { FList->SetHorizontalExtent(value); }
  std::string ListBoxCaption() const { return FList->Text(); }
  void SetListBoxCaption(const std::string& value) { FList->SetText(value); }
  bool ListBoxCaptionMode() const { return FList->CaptionMode(); }
  void SetListBoxCaptionMode(bool value) { FList->SetCaptionMode(value); }
  TAlignment ListBoxCaptionAlignment() const { return FList->Alignment(); }
  void SetListBoxCaptionAlignment(TAlignment value) { FList->SetAlignment(value); }
  TFont* ListBoxDefaultFont() { return FList->DefaultFont(); }
  TFont* ListBoxDefaultCaptionFont() { return FList->DefaultCaptionFont(); }
  int32_t ListBoxDefaultItemHeight() const { return FList->DefaultItemHeight(); }
  void SetListBoxDefaultItemHeight(int32_t value) { FList->SetDefaultItemHeight(value); }
  bool ListBoxUseSkinFont() const { return FList->UseSkinFont; }
  void SetListBoxUseSkinFont(bool value) { FList->UseSkinFont = value; }
  bool ListBoxUseSkinItemHeight() const { return FList->UseSkinItemHeight; }
  void SetListBoxUseSkinItemHeight(bool value) { FList->UseSkinItemHeight = value; }

  TNotifyEvent OnChange, OnDropDown, OnCloseUp;
  const TskDrawSkinItemEvent& OnListBoxDrawItem() const { return FOnListBoxDrawItem; }
  void SetOnListBoxDrawItem(const TskDrawSkinItemEvent& value);
  TskDrawSkinItemEvent OnComboBoxDrawItem;

  TskPopupListBox* ListBox() const { return FList; }
  TskCustomEdit* InnerEdit() const { return FEdit; }
  bool DroppedDown() const { return FDroppedDown; }
  TRect TextArea() const { return FTextArea; }
  TRect ButtonArea() const { return FButtonArea; }

  virtual void DropDown();
  // Closes the list; with accept the list's selection becomes the combo box's.
  void CloseUp(bool accept);
  // The color of the text while disabled.
  TColor DisabledFontColor();

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void Invalidate() override;

 protected:
  virtual void EditWndProc(TMessage& message);
  virtual void CreateEdit();
  // Runs after every selection and typed change; empty here.
  virtual void Change() {}
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void DefaultFontChanged() override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void UpdateSkinRegion() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;

 private:
  friend class TskPopupListBox;
  void LayoutParts();
  void FreeEdit();
  void ListWndProc(TMessage& message);
  void ListMouseMove(TObject* Sender, TShiftState shift, int x, int y);
  void ListCheckButtonClick(TObject* Sender);
  void TrackListMouse();
  // The release after a press that opened the list or fell in it.
  void FinishDrag();
  void StopAutoScroll();
  void FindTypedItem(char key);
  void AutoCompleteEdit();
  // The item step away (-1 previous, 1 next) in the edit style.
  void EditSelectStep(int32_t step, bool updateText);
  void EditChange(TObject* Sender);
  void EditKeyDown(TObject* Sender, WORD& key, TShiftState shift);
  void EditKeyPress(TObject* Sender, char& key);
  void EditKeyUp(TObject* Sender, WORD& key, TShiftState shift);
  void EditCancelMode(TObject* Sender);
  void SetEditFontColor(TColor colour);
  void ApplyEditFont();
  void SetSkinTextFont(TCanvas* canvas, bool disabledColour);
  // CM_CANCELMODE closes the list unless it comes from the combo box or its list.
  bool CancelModeCloses(intptr_t sender) const;
  bool ActiveLook();
  uint8_t TextCharset();
  int32_t ShownIndex();
  void DrawItemContent(TCanvas* canvas, int32_t W, int32_t H, TRect T, bool skinnedLook);
  void DrawPlainToolButton(TBitmap& bitmap);
  void DrawSkinToolButton(TBitmap& bitmap);
  void DrawDescriptionButton(TCanvas* canvas);
  void DrawStripText(TCanvas* canvas, TBitmap& frame);
  void DrawStretchedText(TCanvas* canvas, TBitmap& frame);
  void DrawMarker(TCanvas* canvas, const TskDataSkinButtonControl& d, const TRect& piece, const TRect& area,
                  int32_t dy);

  TskPopupListBox* FList = nullptr;
  TskCustomEdit* FEdit = nullptr;
  // Enter or Escape closed the open list: their character is not the form's.
  bool FEatDialogChar = false;
  TControl::TWndMethod FListWindowProc, FEditWindowProc;
  TskSkinCustomComboBoxStyle FStyle = skcbFixedStyle;
  int32_t FDropDownCount = 8;
  TEditCharCase FCharCase = ecNormal;
  TColor FDefaultColor = clWindow;
  bool FToolButtonStyle = false;
  TFont FFont;
  TskDrawSkinItemEvent FOnListBoxDrawItem;
  TRect FTextArea{}, FButtonArea{};
  bool FButtonHot = false, FButtonDown = false, FMouseInside = false, FDroppedDown = false;
  int32_t FSavedIndex = -1;
  bool FDragging = false, FListEntered = false;
  int32_t FScrollDirection = 0;  // 0 none, 1 up, 2 down
  uint32_t FLastKeyTime = 0;
  std::string FTypedText;
  bool FTextFromEdit = false, FQuietEditChange = false;
  TOwnerDrawState FItemDrawState = 0;
  // The description's copies.
  TRect FActiveSkinRect{}, FItemRect{}, FFocusItemRect{}, FActiveItemRect{}, FItemTextRect{};
  TColor FActiveFontColor = 0, FFontColor = 0, FFocusFontColor = 0;
  int32_t FItemLeftOffset = 0, FItemRightOffset = 0;
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TRect FSkinButtonRect{}, FActiveButtonRect{}, FDownButtonRect{}, FUnenabledButtonRect{};
  std::string FListBoxName;
  bool FItemStretchEffect = false, FFocusItemStretchEffect = false, FShowFocus = false;
};

class TskSkinComboBox : public TskSkinCustomComboBox {
 public:
  CLASS_INFO(TskSkinComboBox, TskSkinCustomComboBox)
  using TskSkinCustomComboBox::TskSkinCustomComboBox;
};

void RegisterSkinBoxCtrlsClasses();
