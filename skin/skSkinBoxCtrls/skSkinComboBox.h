// The skinned combo box and its drop-down list.
#pragma once

#include <cstdint>
#include <string>

#include "skin/skSkinBoxCtrls/skSkinListBox.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinCtrls/skSkinEdit.h"

// ---- the combo box -----------------------------------------------------------------------------

class TskSkinCustomComboBox;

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
  // The inner edit's font, and its ground: the skin's field under a skin, its own colour without.
  void ApplyEditFont();
  void PaintEditGround(TObject* Sender, HDC dc);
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
