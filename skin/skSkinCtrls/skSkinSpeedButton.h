// The skinned windowless tool button and the tool button that opens a menu.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ImgList.h"
#include "skin/skSkinCtrls/skButtonFace.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skUtils.h"

class TskSkinToolBar;

// The windowless tool button: never focused; Down, radio groups and repeat as the skinned button;
// flat and transparent so that only the highlighted and pressed states draw a face over the
// parent; a caption that can be hidden (with a width for each case); pictures from the glyph,
// its own image list, the image lists of a skinned tool bar or the images menu's selected item.
class TskSkinSpeedButton : public TskGraphicSkinCustomControl {
 public:
  CLASS_INFO(TskSkinSpeedButton, TskGraphicSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinSpeedButton(TComponent* owner);
  ~TskSkinSpeedButton() override;

  bool ShowCaption() const { return FShowCaption; }
  // With both widths above 0 the width follows the new state.
  void SetShowCaption(bool value);
  int32_t WidthWithCaption = 0, WidthWithoutCaption = 0;
  TBitmap* Glyph() { return &FGlyph; }
  void SetGlyph(TBitmap* value);
  TskNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TskNumGlyphs value);
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value) { SetReference(FImageList, value); }
  int32_t ImageIndex() const { return FImageIndex; }
  // Repaints only on a skinned tool bar (whose lists it shows).
  void SetImageIndex(int32_t value);
  TskButtonLayout Layout() const { return FLayout; }
  void SetLayout(TskButtonLayout value);
  int32_t Margin() const { return FMargin; }
  void SetMargin(int32_t value);
  int32_t Spacing() const { return FSpacing; }
  void SetSpacing(int32_t value);
  bool Down() const { return FDown; }
  void SetDown(bool value);
  int32_t GroupIndex = 0;
  bool AllowAllUp = false;
  bool RepeatMode = false;
  int32_t RepeatInterval = 100;
  bool Flat() const { return FFlat; }
  // Transparent follows.
  void SetFlat(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool UseSkinSize = true;
  bool UseSkinFontColor = true;
  TskButtonPaintEvent OnPaint;

  TskSkinImagesMenu* SkinImagesMenu() const { return FSkinImagesMenu; }
  // Repaints whenever the menu's selection changes.
  void SetSkinImagesMenu(TskSkinImagesMenu* value);
  bool UseImagesMenuImage = false, UseImagesMenuCaption = false;

  virtual void ButtonClick();
  bool Hot() const { return FHot; }
  double MorphFactor() const { return FMorphStep / 5.0; }

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  // The drop-down marker centred in R, from the skin's marker pieces.
  void DrawMenuMarker(TCanvas* canvas, const TRect& R, bool active, bool down, bool flat);

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override { (void)bitmap; }
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  virtual void DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  virtual void MouseEntered();
  virtual void MouseLeft();
  // Font of the face: the description's (skinned, UseSkinFont) or DefaultFont, with the charset.
  void SetFaceFont(TCanvas* canvas, bool skinned);
  // Picture and caption in R; `inMenuLook`: ADown/AMouseIn of the face, `pressed` shifts.
  void DrawPictureAndCaption(TCanvas* canvas, const TRect& R, bool down, bool mouseIn, bool pressed);
  std::string ShownCaption() const;
  bool SkinEffectsOn() const;
  bool MorphingOn() const { return FMorphing && !FTransparent && SkinEffectsOn(); }
  void SetHot(bool value) { FHot = value; }
  // The description's copies.
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0, FActiveFontColor = 0, FDownFontColor = 0, FDisabledFontColor = 0;
  TRect FNormalRect{}, FActiveRect{}, FDownRect{}, FDisabledRect{}, FAnimateRect{};
  TRect FMarkerRect{}, FMarkerActiveRect{}, FMarkerDownRect{}, FMarkerFlatRect{};
  TColor FMarkerTransparentColor = 0;

 private:
  void UpdateHighlight();
  void MorphTick(TObject*);
  void StartAnimation(bool forward);
  void StopAnimation();
  void AnimationTick(TObject*);
  void StartRepeat();
  void StopRepeat();
  void RepeatTick(TObject*);
  void SelectionChanged(TObject*) { Repaint(); }
  TTimer* MakeTimer(void (TskSkinSpeedButton::*tick)(TObject*));
  TRect FrameRect(int32_t frame) const;

  bool FShowCaption = true;
  TBitmap FGlyph;
  TskNumGlyphs FNumGlyphs = 1;
  TCustomImageList* FImageList = nullptr;
  int32_t FImageIndex = 0;
  TskButtonLayout FLayout = blGlyphLeft;
  int32_t FMargin = -1, FSpacing = 1;
  bool FDown = false, FFlat = false, FTransparent = false;
  TskSkinImagesMenu* FSkinImagesMenu = nullptr;
  TTimer *FRepeatTimer = nullptr, *FMorphTimer = nullptr, *FAnimationTimer = nullptr;
  bool FRepeatFirstTick = false;
  int32_t FFrame = 0;
  bool FAnimationForward = true;
  int32_t FMorphStep = 0;
  bool FHot = false, FPressedWhileDown = false, FMousePressed = false;
  int32_t FFrameCount = 0, FAnimateInterval = 25;
  bool FMorphing = false;
  TskSkinMorphKind FMorphKind = mkDefault;
};

enum TskTrackPosition { sktpRight, sktpBottom };

// A speed button that opens a skinned popup menu or an images menu: the whole button, or in track
// mode only a 15-pixel part at its right or bottom edge. It stays down while its menu is open.
class TskSkinMenuSpeedButton : public TskSkinSpeedButton {
 public:
  CLASS_INFO(TskSkinMenuSpeedButton, TskSkinSpeedButton)
  PUBLISHED_PROPERTIES()
  explicit TskSkinMenuSpeedButton(TComponent* owner);
  ~TskSkinMenuSpeedButton() override;

  TskSkinPopupMenu* SkinPopupMenu() const { return FSkinPopupMenu; }
  void SetSkinPopupMenu(TskSkinPopupMenu* value);
  bool TrackButtonMode() const { return FTrackButtonMode; }
  void SetTrackButtonMode(bool value);
  TskTrackPosition TrackPosition() const { return FTrackPosition; }
  void SetTrackPosition(TskTrackPosition value);
  bool NewStyle() const { return FNewStyle; }
  // True also names the description "resizetoolbutton".
  void SetNewStyle(bool value);
  TNotifyEvent OnShowTrackMenu, OnHideTrackMenu;
  // Set by the tab bar: an arrow (direction 1 left, 2 right, 3 up, 4 down) instead of the marker.
  bool ArrowMode = false;
  int32_t ArrowDirection = 4;

  // Whether the point (edges included) opens the menu.
  bool IsInMenuPart(int32_t X, int32_t Y);
  // The track part as the skin places it.
  TRect TrackRect();
  // Opens the menus; false when none opened.
  bool ShowTrackMenu();
  void ReleaseTrackMenu();
  bool MenuOpen() const { return FMenuOpen; }

  void LookUpSkinIndex() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEntered() override;
  void MouseLeft() override;

 private:
  void ImagesMenuClosed(TObject*) { ReleaseTrackMenu(); }
  bool ToolNamed() const;
  void DrawMarker(TCanvas* canvas, TRect R, bool pressed, bool mouseIn, TColor colour);
  void DrawToolFace(TBitmap& bitmap, bool down, bool mouseIn, bool resize);
  void DrawNewStyleFace(TBitmap& bitmap, bool down, bool mouseIn);
  TColor FaceFontColor(bool pressed, bool mouseIn) const;

  TskSkinPopupMenu* FSkinPopupMenu = nullptr;
  bool FTrackButtonMode = false, FMenuOpen = false, FNewStyle = false, FOpeningImagesMenu = false;
  TskTrackPosition FTrackPosition = sktpRight;
  TRect FTrackButtonRect{};
};
