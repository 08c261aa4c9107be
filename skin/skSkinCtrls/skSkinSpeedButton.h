// The skinned windowless tool button and the tool button that opens a menu.
#pragma once

#include <cstdint>
#include <string>

#include "skin/skSkinCtrls/skButtonFace.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skUtils.h"

class TskSkinToolBar;

// The windowless tool button: never focused; Down, radio groups and repeat as the skinned button;
// flat and transparent so that only the highlighted and pressed states draw a face over the
// parent; a caption that can be hidden (with a width for each case); pictures from the glyph,
// its own image list, the image lists of a skinned tool bar or the images menu's selected item.
class TskSkinSpeedButton : public TskButtonControl<TskGraphicSkinCustomControl> {
 public:
  CLASS_INFO(TskSkinSpeedButton, TskGraphicSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinSpeedButton(TComponent* owner);
  ~TskSkinSpeedButton() override;

  bool ShowCaption() const { return FShowCaption; }
  // With both widths above 0 the width follows the new state.
  void SetShowCaption(bool value);
  int32_t WidthWithCaption = 0, WidthWithoutCaption = 0;
  // Repaints only on a skinned tool bar (whose lists it shows).
  void SetImageIndex(int32_t value);
  void SetDown(bool value) override;
  int32_t GroupIndex = 0;
  bool Flat() const { return FFlat; }
  // Transparent follows.
  void SetFlat(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  TskSkinImagesMenu* SkinImagesMenu() const { return FSkinImagesMenu; }
  // Repaints whenever the menu's selection changes.
  void SetSkinImagesMenu(TskSkinImagesMenu* value);
  bool UseImagesMenuImage = false, UseImagesMenuCaption = false;

  void ButtonClick() override;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  // The drop-down marker centred in R, from the skin's marker pieces.
  void DrawMenuMarker(TCanvas* canvas, const TRect& R, bool active, bool down, bool flat);

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  // The mouse: press, release, and the hover of a button that never has the focus.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  virtual void MouseEntered();
  virtual void MouseLeft();
  // Painting: the skinned faces, the plain look, the transparent look over the parent.
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn) override;
  // Picture and caption in R; `inMenuLook`: ADown/AMouseIn of the face, `pressed` shifts.
  void DrawPictureAndCaption(TCanvas* canvas, const TRect& R, bool down, bool mouseIn, bool pressed);
  std::string ShownCaption() const;
  bool MorphingOn() const override { return Look().Morphing && !FTransparent && SkinEffectsOn(); }
  // The description's menu marker copies.
  const TRect& MarkerRect() const { return FMarkerRect; }
  const TRect& MarkerFlatRect() const { return FMarkerFlatRect; }

 private:
  void UpdateHighlight() override;
  void MorphTick(TObject*);
  void StartAnimation(bool forward) override;
  void StopAnimation() override;
  void AnimationTick(TObject*);
  void StartRepeat() override;
  void StopRepeat() override;
  void RepeatTick(TObject*);
  void SelectionChanged(TObject*) { Repaint(); }
  TTimer* MakeTimer(void (TskSkinSpeedButton::*tick)(TObject*));

  bool FShowCaption = true;
  bool FFlat = false, FTransparent = false;
  TskSkinImagesMenu* FSkinImagesMenu = nullptr;
  TTimer *FRepeatTimer = nullptr, *FMorphTimer = nullptr, *FAnimationTimer = nullptr;
  bool FRepeatFirstTick = false;
  int32_t FFrame = 0;
  bool FAnimationForward = true;
  TRect FMarkerRect{}, FMarkerActiveRect{}, FMarkerDownRect{}, FMarkerFlatRect{};
  TColor FMarkerTransparentColor = 0;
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

  TskSkinPopupMenu* FSkinPopupMenu = nullptr;
  bool FTrackButtonMode = false, FMenuOpen = false, FNewStyle = false, FOpeningImagesMenu = false;
  TskTrackPosition FTrackPosition = sktpRight;
  TRect FTrackButtonRect{};
};
