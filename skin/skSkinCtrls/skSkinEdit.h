// The skinned text field and the bare text window inside every skinned text control.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ImgList.h"
#include "platform/classlib/Mask.h"
#include "skin/skSkinCtrls/skSkinControl.h"

// The text window inside every skinned text control: a masked edit without a border of its own.
// Enter and Escape never reach the text: they go to the form as dialog keys. ReadOnly blocks
// typing and every editing command, not selecting or copying. A context-menu request opens a
// skinned menu built afresh (Undo, Cut, Copy, Paste, Delete, Select All, captions from the
// skin's text table) unless the program gave the edit a PopupMenu; a keyboard request opens it
// at the edit's centre. In TransparentMode the edit shows what lies beneath it and has that area
// repainted at every change.
class TskCustomEdit : public TCustomMaskEdit {
 public:
  CLASS_INFO(TskCustomEdit, TCustomMaskEdit)
  explicit TskCustomEdit(TComponent* owner);
  ~TskCustomEdit() override;

  bool TransparentMode() const { return FTransparentMode; }
  // The window's style depends on it: the window is made again.
  void SetTransparentMode(bool value);
  // In TransparentMode also the parent's area under the edit and the edit's frame.
  void Invalidate() override;
  // The menu of the last context-menu request, until a chosen command has run or the next
  // request; nullptr when none is kept.
  TskSkinPopupMenu* ContextMenu() const { return FContextMenu; }
  // After CM_CANCELMODE; the sender is the control the message names.
  TNotifyEvent OnCancelMode;
  // In TransparentMode: paints what lies beneath the edit into its device context, in the edit's
  // client coordinates, at every erase, before the text is drawn over it.
  TEvent<void(TObject* Sender, HDC DC)> OnPaintGround;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void Change() override;

 private:
  void TransparentRepaint();
  void PopupContextMenu(int x, int y);
  void MenuUndo(TObject* Sender);
  void MenuCut(TObject* Sender);
  void MenuCopy(TObject* Sender);
  void MenuPaste(TObject* Sender);
  void MenuDelete(TObject* Sender);
  void MenuSelectAll(TObject* Sender);

  bool FMouseDown = false;
  bool FTransparentMode = false;
  TskSkinPopupMenu* FContextMenu = nullptr;
};

// The plain look of a text field without a skin: a shadow frame, a face frame inside it and
// the rest filled with `fill`.
void DrawPlainField(TCanvas* canvas, TRect r, TColor fill);

// The one-line text field of the skinned dialogs: the system edit draws the text over a
// background and a frame painted from the skin's edit description (its left and right edges
// kept, the middle widened to the control), or a plain two-pixel frame without a skin. With
// UseSkinFont the height and font are the skin's; Font keeps DefaultFont without a skin.
// ButtonMode adds a push button at the right end, in the non-client area ("buttonedit" draws
// it); Images with a left or right index add image buttons inside the text area, which the
// text never runs under.
class TskSkinEdit : public TskCustomEdit, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinEdit, TskCustomEdit)
  PUBLISHED_PROPERTIES()
  explicit TskSkinEdit(TComponent* owner);
  ~TskSkinEdit() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TskSkinData* SkinData() const override { return FSkinData; }
  // Applies the skin at once unless the form data is being read.
  void SetSkinData(TskSkinData* value);
  std::string SkinDataName = "edit";
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value);
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value) { FUseSkinFont = value; }
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor value);
  int32_t DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(int32_t value);
  int32_t DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(int32_t value);
  int32_t SkinIndex() const { return FSkinIndex; }
  // The text area in window coordinates: inside the plain frame or the description's client.
  TRect TextRect();
  // Paints the whole control but its text, as the frame and background show it now.
  void PaintFrameTo(TBitmap& bitmap);

  bool ButtonMode() const { return FButtonMode; }
  // The frame's width is asked when the window is made: the window is made again.
  void SetButtonMode(bool value);
  // The push button in window coordinates (empty without ButtonMode).
  TRect ButtonRect();
  bool ButtonDown() const { return FButtonDown; }
  bool ButtonHot() const { return FButtonHot; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  int32_t LeftImageIndex() const { return FImageIndex[0][0]; }
  void SetLeftImageIndex(int32_t value) { SetImageIndex(0, 0, value); }
  int32_t LeftImageHotIndex() const { return FImageIndex[0][1]; }
  void SetLeftImageHotIndex(int32_t value) { SetImageIndex(0, 1, value); }
  int32_t LeftImageDownIndex() const { return FImageIndex[0][2]; }
  void SetLeftImageDownIndex(int32_t value) { SetImageIndex(0, 2, value); }
  int32_t RightImageIndex() const { return FImageIndex[1][0]; }
  void SetRightImageIndex(int32_t value) { SetImageIndex(1, 0, value); }
  int32_t RightImageHotIndex() const { return FImageIndex[1][1]; }
  void SetRightImageHotIndex(int32_t value) { SetImageIndex(1, 1, value); }
  int32_t RightImageDownIndex() const { return FImageIndex[1][2]; }
  void SetRightImageDownIndex(int32_t value) { SetImageIndex(1, 2, value); }
  // The image buttons in client coordinates: 0 left, 1 right; empty when not shown.
  TRect ImageButtonRect(int32_t side);
  bool ImageButtonHot(int32_t side) const { return FImageHot[side]; }
  bool ImageButtonDown(int32_t side) const { return FImageDown[side]; }
  TNotifyEvent OnButtonClick, OnLeftButtonClick, OnRightButtonClick;
  // After the mouse came over the edit or left it, and the hot look followed.
  TNotifyEvent OnMouseEnter, OnMouseLeave;
  bool MouseIn() const { return FMouseIn; }

  // The plain look until the next look-up: the skin's picture is about to go.
  void PrepareSkinChange() override;
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 private:
  void LoadSkinRecord();
  bool Skinned() const { return FSkinIndex != -1; }
  TRect StateRect() const;
  int32_t FontBasedHeight();
  void PaintBackground(HDC dc);
  void NcRepaint();
  void DefaultFontChanged(TObject* Sender);
  void SetImageIndex(int32_t side, int32_t state, int32_t value);
  // Lays the image buttons out; `apply` also narrows the text's formatting rectangle to what
  // they leave.
  void LayOutImageButtons(bool apply);
  void PaintImageButtons(HDC dc);
  // The frame in window coordinates, around the text area and not over it.
  void PaintFrameInto(HDC dc);
  void PaintPlainButton(TCanvas* canvas, const TRect& button);
  void PaintSkinButton(TCanvas* canvas, const TRect& button);
  bool NcMouse(TMessage& message);
  int32_t ImageHitAt(const TPoint& client);
  void SetImageHot(int32_t side, bool hot);
  void RepaintImageButtons();
  void NcMouseLeft();
  void MouseEnteredOrLeft(bool entered);

  bool FButtonMode = false, FButtonDown = false, FButtonHot = false;
  TCustomImageList* FImages = nullptr;
  // Normal, hot and down index of the left and the right image button.
  int32_t FImageIndex[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  TRect FImageRect[2]{};
  bool FImageHot[2]{}, FImageDown[2]{};
  TAlignment FAlignment = taLeftJustify;
  TskSkinData* FSkinData = nullptr;
  TFont FDefaultFont;
  bool FUseSkinFont = true;
  TColor FDefaultColor = clWindow;
  int32_t FDefaultWidth = 0, FDefaultHeight = 0;
  bool FMouseIn = false;
  // The description's copies.
  int32_t FSkinIndex = -1;
  TBitmap* FPicture = nullptr;
  int32_t FLeftEdge = 0, FRightEdge = 0;
  TRect FClientRect{}, FSkinRect{}, FActiveSkinRect{};
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0, FDisabledFontColor = 0, FActiveFontColor = 0;
  bool FStretchEffect = false;
  TRect FSkinButtonRect{}, FActiveButtonRect{}, FDownButtonRect{}, FUnenabledButtonRect{};
};
