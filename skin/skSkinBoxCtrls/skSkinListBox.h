// The skinned list box: the class library list box inside a skinned frame with skinned scroll
// bars and items drawn from the skin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/StdCtrls.h"
#include "skin/skSkinCtrls/skCaptionGlyph.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinCtrls/skSkinScrollBar.h"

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
class TskSkinCustomListBox : public TskSkinCustomControl, public TskCaptionGlyph {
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
  TDragKind ListBoxDragKind() const { return FListBox->DragKind(); }
  void SetListBoxDragKind(TDragKind value) { FListBox->SetDragKind(value); }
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
  void CaptionGlyphChanged() override { Repaint(); }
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
  void CoverSkinButtons(TBitmap& bitmap);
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
