// The skinned controls: the bases that tie a control to a description of the skin source (looked
// up again before every paint, resize and skin change, never cached), fit the description's
// eight-point frame to any size, paint it off screen in one blit and cut the window to its mask;
// and the controls the program's dialogs place on them. Without a skin, or with a description
// name the skin does not hold, every control draws a full plain look of system colours.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/ImgList.h"
#include "platform/classlib/Mask.h"
#include "platform/classlib/StdCtrls.h"
#include "skin/skSkinData.h"
#include "skin/skUtils.h"

// ---- the eight-point frame ------------------------------------------------------------------

// A description's frame: the control's picture (SkinRect), four corner points and the client
// area inside it (skin-rectangle coordinates), and how edges and centre follow a new size.
struct TskSkinFrame {
  TPoint LeftTopPoint{}, RightTopPoint{}, LeftBottomPoint{}, RightBottomPoint{};
  TRect SkinRect{}, ClientRect{};
  bool StretchEffect = false;
  TskSkinStretchType StretchType = stFull;
  bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;
};
TskSkinFrame SkinFrameOf(const TskDataSkinCustomControl& description);

// The frame moved for the control's current size.
struct TskFittedFrame {
  TPoint LeftTopPoint{}, RightTopPoint{}, LeftBottomPoint{}, RightBottomPoint{};
  TRect ClientRect{};
};

// What a framed control copies from its description at each look-up, and that frame fitted to
// the control's current size.
struct TskFrameState {
  TskSkinFrame Frame;
  TskFittedFrame Fitted;
  TBitmap* Picture = nullptr;  // the skin source's, never the control's to free
  TBitmap* Mask = nullptr;
  int32_t Mode = 0;
  // Copies the frame and pictures of a TskDataSkinCustomControl. A description of another kind
  // has no frame: nothing is drawn or sized from it (mode -1), where its stale or zero copies
  // would make a fixed size of nothing.
  void Load(const TskSkinData& data, const TskDataSkinControl* description);
  // The picture for a control of W x H from `sourceRect` (SkinRect or a state rectangle of its
  // size) of `source`; `separateEdges` leaves mode 1 to the edge painter.
  void Build(TBitmap& bitmap, TBitmap* source, const TRect& sourceRect, int32_t W, int32_t H, bool separateEdges) const;
};

// How a frame follows a size: -1 nothing from the picture (empty SkinRect), 1 both ways (nine
// pieces), 2 horizontally (height fixed), 3 vertically (width fixed), 0 fixed size.
int32_t SkinResizeMode(const TskSkinFrame& frame);
// Fits the frame to the size asked for. W and H come back as the size the skin permits: the
// SkinRect's in mode 0, its height in mode 2, its width in mode 3; nothing changes in mode -1.
// A size below the skin's gives negative differences: there is no lower bound. Modes 2 and 3
// leave the fitted points of the fixed direction as they were.
void FitSkinFrame(const TskSkinFrame& frame, int32_t mode, int32_t& W, int32_t& H, TskFittedFrame& fitted);
// Places a part of the skin (a caption area, a button) on a control of W x H: parts in a corner
// move with it, parts that span the stretched middle grow with it.
TRect SkinRectToControlRect(const TskSkinFrame& frame, int32_t mode, int32_t W, int32_t H, const TRect& R);
// The client area of a button face stretched to W x H: its right and bottom edges move by what
// the control gains over the skin picture.
TRect StretchedClientRect(const TskSkinFrame& frame, int32_t W, int32_t H);
// Frame `frame` (1 to frameCount) of a hover animation's strip of pictures: side by side when the
// strip is wider than one look of `lookWidth`, else one above the other. No frames: the strip.
TRect AnimationFrameRect(const TRect& strip, int32_t lookWidth, int32_t frameCount, int32_t frame);

// Draws the piece `source` of a skin picture at (x, y); transparent: without the pixels of the
// piece's bottom-left colour.
void DrawPiece(TCanvas* canvas, int32_t x, int32_t y, TBitmap* picture, const TRect& source, bool transparent);

// Where a parent centres its controls vertically (a tool bar with AdjustControls on): the top a
// control of `height` gets, or `top` unchanged under any other parent.
int32_t CentredTopInParent(const TControl* control, int32_t top, int32_t height);

// The height of the font's text on the screen (its text metrics).
int32_t FontTextHeight(TFont* font);

// ---- the skin change ---------------------------------------------------------------------------

// What every skinned control is to the skin change of its form, whatever class library control it
// builds on: the skin source it follows, forgetting everything it holds of the skin before the
// skin is freed, and taking the new skin up afterwards. A new skinned class implements it and the
// form's walk reaches it without being told of the class.
class TskSkinnedControl {
 public:
  virtual TskSkinData* SkinData() const = 0;
  // The skin is about to be freed: nothing of it (description, picture) may be used until the
  // next look-up.
  virtual void PrepareSkinChange() = 0;
  // A new skin was loaded: look the description up again, refit and repaint.
  virtual void ApplySkinChange() = 0;

 protected:
  ~TskSkinnedControl() = default;
};

// ---- windowed bases ---------------------------------------------------------------------------

// A control painted from a description of its skin source, or in a plain look.
// The menus open through these; their unit includes this one.
class TskSkinPopupMenu;
class TskSkinImagesMenu;

class TskSkinControl : public TCustomControl, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinControl, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinControl(TComponent* owner);
  ~TskSkinControl() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  // Stores; a skin source that holds a skin is applied at once (outside the designer).
  virtual void SetSkinData(TskSkinData* value);
  const std::string& SkinDataName() const { return FSkinDataName; }
  // Stores only: the new name takes effect at the next paint or skin change.
  virtual void SetSkinDataName(const std::string& value);
  // Position of the description in the skin source's controls; -1 draws the plain look.
  int32_t SkinIndex() const { return FSkinIndex; }

  // Looks the description up again.
  virtual void LookUpSkinIndex();
  // A new skin was loaded: look the description up again and repaint.
  void ApplySkinChange() override;
  // The skin is about to be freed: forget the description until the next look-up.
  void PrepareSkinChange() override;

  // Stored only.
  std::string HintTitle;
  int32_t HintImageIndex = 0;
  TCustomImageList* HintImageList() const { return FHintImageList; }
  void SetHintImageList(TCustomImageList* value) { SetReference(FHintImageList, value); }
  TNotifyEvent OnMouseEnter, OnMouseLeave;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  // Off screen, in one blit: the plain look (skin index -1) or the skinned look.
  void Paint() override;
  virtual void DrawPlainImage(TBitmap& bitmap) { (void)bitmap; }
  virtual void DrawSkinImage(TBitmap& bitmap) { (void)bitmap; }
  // What lies under the control changed (SKM_PARENTBGCHANGED): transparent controls repaint.
  virtual void ParentBackgroundChanged() {}
  // True while the control handles WM_PAINT.
  bool InPaint() const { return FInPaint; }
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  // The description found by the last look-up; nullptr for the plain look.
  TskDataSkinControl* Description() const;
  // The look-up as it stands: SkinData missing or empty gives -1.
  void SetSkinIndex(int32_t index) { FSkinIndex = index; }

 private:
  bool FInPaint = false;
  TskSkinData* FSkinData = nullptr;
  std::string FSkinDataName;
  TCustomImageList* FHintImageList = nullptr;
  int32_t FSkinIndex = -1;
};

// A skinned control with the stretchable frame of a TskDataSkinCustomControl: sized, painted
// and shaped from it; DefaultWidth, DefaultHeight and DefaultFont serve the plain look.
class TskSkinCustomControl : public TskSkinControl {
 public:
  CLASS_INFO(TskSkinCustomControl, TskSkinControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinCustomControl(TComponent* owner);
  ~TskSkinCustomControl() override;

  int32_t DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(int32_t value);
  int32_t DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(int32_t value);
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value);
  // Descendants take the description's font instead of DefaultFont.
  bool UseSkinFont = true;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // Tells every child that this control's background changed.
  void BroadcastParentBgChanged();

  // The copies of the last look-up and the frame fitted to the current size.
  const TskSkinFrame& Frame() const { return FState.Frame; }
  const TskFittedFrame& Fitted() const { return FState.Fitted; }
  int32_t ResizeMode() const { return FState.Mode; }
  TBitmap* SkinPicture() const { return FState.Picture; }
  TBitmap* MaskPicture() const { return FState.Mask; }

 protected:
  virtual void DefaultFontChanged() {}
  // Fits the frame to W x H and answers the size the control may have.
  virtual void FitSkinGeometry(int32_t& W, int32_t& H);
  // Sets the window region from the mask, or removes it.
  virtual void UpdateSkinRegion();
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  // The control's image for its current size from SourceRect (SkinRect or a state rectangle of
  // its size) of SourcePicture.
  void DrawSkinPicture(TBitmap& bitmap, TBitmap* sourcePicture, const TRect& sourceRect);
  TRect SkinRectToControlRect(const TRect& R) const;
  void BuildSkinRegion();
  // Paint the frame's four edges and the client area separately (resize mode 1 only).
  void SetSeparateEdgePainting(bool on) { FSeparateEdgePainting = on; }
  bool SeparateEdgePainting() const { return FSeparateEdgePainting; }
  // With separate edge painting: fill the client area from the picture's client piece.
  void SetClientPieceFill(bool on) { FClientPieceFill = on; }
  TskFittedFrame& FittedFrame() { return FState.Fitted; }
  // Fits the frame to width W only: the right side and the client follow, the height is free.
  void FitWidthOnly(int32_t W);
  void DropMaskPicture() { FState.Mask = nullptr; }

 private:
  void DefaultFontChange(TObject*);
  void PaintSeparateEdges();

  bool FSeparateEdgePainting = false;
  bool FClientPieceFill = true;
  int32_t FDefaultWidth = 0, FDefaultHeight = 0;
  TFont FDefaultFont;
  TskFrameState FState;
  bool FRegionSet = false;
};

// ---- windowless bases -------------------------------------------------------------------------

// The twin of TskSkinControl for controls without a window of their own.
class TskGraphicSkinControl : public TGraphicControl, public TskSkinnedControl {
 public:
  CLASS_INFO(TskGraphicSkinControl, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TskGraphicSkinControl(TComponent* owner);
  ~TskGraphicSkinControl() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  virtual void SetSkinData(TskSkinData* value);
  std::string SkinDataName;
  int32_t SkinIndex() const { return FSkinIndex; }

  virtual void LookUpSkinIndex();
  void ApplySkinChange() override;
  void PrepareSkinChange() override { FSkinIndex = -1; }

  std::string HintTitle;
  int32_t HintImageIndex = 0;
  TCustomImageList* HintImageList() const { return FHintImageList; }
  void SetHintImageList(TCustomImageList* value) { SetReference(FHintImageList, value); }
  TNotifyEvent OnMouseEnter, OnMouseLeave;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  virtual void DrawPlainImage(TBitmap& bitmap) { (void)bitmap; }
  virtual void DrawSkinImage(TBitmap& bitmap) { (void)bitmap; }
  TskDataSkinControl* Description() const;
  void SetSkinIndex(int32_t index) { FSkinIndex = index; }

 private:
  TskSkinData* FSkinData = nullptr;
  TCustomImageList* FHintImageList = nullptr;
  int32_t FSkinIndex = -1;
};

class TskGraphicSkinCustomControl : public TskGraphicSkinControl {
 public:
  CLASS_INFO(TskGraphicSkinCustomControl, TskGraphicSkinControl)
  PUBLISHED_PROPERTIES()
  explicit TskGraphicSkinCustomControl(TComponent* owner);
  ~TskGraphicSkinCustomControl() override;

  int32_t DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(int32_t value);
  int32_t DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(int32_t value);
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value);
  bool UseSkinFont = true;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  const TskSkinFrame& Frame() const { return FState.Frame; }
  const TskFittedFrame& Fitted() const { return FState.Fitted; }
  int32_t ResizeMode() const { return FState.Mode; }
  TBitmap* SkinPicture() const { return FState.Picture; }

 protected:
  virtual void DefaultFontChanged() {}
  virtual void FitSkinGeometry(int32_t& W, int32_t& H);
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void DrawSkinPicture(TBitmap& bitmap, TBitmap* sourcePicture, const TRect& sourceRect);
  // A part of W x H built from `sourceRect` of the picture with the frame's corners moved for it.
  void BuildSkinPart(TBitmap& bitmap, const TRect& sourceRect, int32_t W, int32_t H) const {
    TskFrameState part = FState;
    FitSkinFrame(part.Frame, part.Mode, W, H, part.Fitted);
    bitmap.SetSize(W, H);
    part.Build(bitmap, part.Picture, sourceRect, W, H, false);
  }
  TskFittedFrame& FittedFrame() { return FState.Fitted; }
  // Fits the frame to width W only: the right side and the client follow, the height is free.
  void FitWidthOnly(int32_t W);

 private:
  void DefaultFontChange(TObject*);

  int32_t FDefaultWidth = 0, FDefaultHeight = 0;
  TFont FDefaultFont;
  TskFrameState FState;  // no mask: a windowless control has no region
};

// ---- the skinned button -----------------------------------------------------------------------

class TskLayerManager;

// (Sender, the canvas, the caption's rectangle, drawn down, mouse in, draw the default picture
// and caption).
using TskButtonPaintEvent =
    TEvent<void(TObject* Sender, TCanvas* Cnvs, TRect R, bool ADown, bool AMouseIn, bool& DrawDefault)>;

// The skinned push button: down state, radio groups (GroupIndex, AllowAllUp), repeat while held,
// default and cancel button of a dialog, the modal result given at every click, a glyph strip or
// image-list picture beside the caption, hover frames or a morph between the normal and the active
// look, and a glow frame where layered windows exist.
class TskSkinButton : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinButton, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinButton(TComponent* owner);
  ~TskSkinButton() override;

  TBitmap* Glyph() { return &FGlyph; }
  void SetGlyph(TBitmap* value);
  TskNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TskNumGlyphs value);
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value) { SetReference(FImageList, value); }
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);
  TskButtonLayout Layout() const { return FLayout; }
  void SetLayout(TskButtonLayout value);
  int32_t Margin() const { return FMargin; }
  // Values below -1 are refused; -1 centres picture and caption.
  void SetMargin(int32_t value);
  int32_t Spacing() const { return FSpacing; }
  void SetSpacing(int32_t value);
  bool Down() const { return FDown; }
  void SetDown(bool value);
  int32_t GroupIndex() const { return FGroupIndex; }
  // A grouped button cannot take the focus.
  void SetGroupIndex(int32_t value);
  bool AllowAllUp = false;
  bool RepeatMode = false;
  int32_t RepeatInterval = 100;
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel = false;
  TModalResult ModalResult = mrNone;
  bool CanFocused() const { return FCanFocused; }
  // TabStop follows.
  void SetCanFocused(bool value);
  bool UseSkinSize = true;
  bool UseSkinFontColor = true;
  bool AlwaysShowLayeredFrame = false;
  TskButtonPaintEvent OnPaint;

  // The click: the modal result to the parent form (focusable buttons), then OnClick or the action.
  virtual void ButtonClick();
  bool Hot() const { return FHot; }
  // The morph between the normal and the active look, 0 .. 1 in steps of 0.2.
  double MorphFactor() const { return FMorphStep / 5.0; }
  // The hover frame being shown, 0 when none.
  int32_t AnimationFrame() const { return FFrame; }

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void PrepareSkinChange() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CreateWnd() override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override { (void)bitmap; }
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  virtual void DrawButtonFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  enum : UINT_PTR { kRepeatTimer = 1, kMorphTimer = 2, kAnimationTimer = 3 };
  bool MorphingOn() const;
  bool SkinEffectsOn() const;
  bool FocusedHere() const;
  // Down, and pressed for the eye: grouped, or hot, or focused while the mouse is up.
  bool DrawnDown() const;
  bool ChangesVisibly() const;
  TRect FrameRect(int32_t frame) const;
  void DrawFreeSizeFace(TBitmap& bitmap, const TRect& stateRect, bool down, bool mouseIn);
  void DrawCaption(TCanvas* canvas, const TRect& r, bool down, bool mouseIn, bool pressed);
  void SetFaceFont(TCanvas* canvas, bool skinned);
  void UpdateHighlight();
  void MorphTick();
  void StartAnimation(bool forward);
  void StopAnimation();
  void AnimationTick();
  void StartRepeat();
  void StopRepeat();
  void RepeatTick();
  void MouseEntered();
  void MouseLeft();
  void ShowGlowFrame();
  void HideGlowFrame();
  bool GlowPictures(TBitmap& picture, TBitmap& mask);
  void StartTimer(UINT_PTR id, uint32_t milliseconds);
  void StopTimer(UINT_PTR id);

  TBitmap FGlyph;
  TskNumGlyphs FNumGlyphs = 1;
  TCustomImageList* FImageList = nullptr;
  int32_t FImageIndex = -1;
  TskButtonLayout FLayout = blGlyphLeft;
  int32_t FMargin = -1, FSpacing = 1;
  bool FDown = false;
  int32_t FGroupIndex = 0;
  bool FDefault = false;
  bool FCanFocused = true;
  TskLayerManager* FGlow = nullptr;
  // Timers: bit i set while timer i runs.
  uint32_t FTimers = 0;
  bool FRepeatFirstTick = false;
  int32_t FFrame = 0;
  bool FAnimationForward = true;
  int32_t FMorphStep = 0;
  bool FHot = false, FDefaultActive = false, FPressedWhileDown = false, FTakingFocus = false, FMousePressed = false,
       FMouseInside = false;
  // The description's copies.
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0, FActiveFontColor = 0, FDownFontColor = 0, FDisabledFontColor = 0;
  TRect FNormalRect{}, FActiveRect{}, FDownRect{}, FDisabledRect{}, FFocusedRect{}, FAnimateRect{};
  int32_t FFrameCount = 0, FAnimateInterval = 25;
  bool FMorphing = false;
  TskSkinMorphKind FMorphKind = mkDefault;
  bool FShowFocus = false;
  int32_t FGlowPicture = -1, FGlowMask = -1, FGlowLeft = 0, FGlowRight = 0, FGlowTop = 0, FGlowBottom = 0,
          FGlowShowX = 0, FGlowShowY = 0, FGlowAlpha = 255;
};

// ---- the skinned panel -------------------------------------------------------------------------

// Scoped: the class library's panel bevels use some of the same names.
enum class TskSkinBorderStyle { bvFrame, bvRaised, bvLowered, bvNone };
enum TskImagePosition { skipDefault, skipLeft };
using TskPaintPanelEvent = TEvent<void(TCanvas* Cnvs, TRect R)>;

// The skinned container: a plain caption band or skin caption with a picture, a check mark that
// enables its children, a roll-up arrow that collapses it to its caption, transparent looks over
// the parent's background (with a thin border, or as a group box), a background picture.
class TskSkinPanel : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinPanel, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinPanel(TComponent* owner);

  TskSkinBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TskSkinBorderStyle value);
  bool CaptionMode() const { return FCaptionMode; }
  virtual void SetCaptionMode(bool value);
  int32_t DefaultCaptionHeight() const { return FDefaultCaptionHeight; }
  virtual void SetDefaultCaptionHeight(int32_t value);
  TAlignment DefaultAlignment() const { return FDefaultAlignment; }
  void SetDefaultAlignment(TAlignment value);
  bool RibbonStyle() const { return FRibbonStyle; }
  void SetRibbonStyle(bool value);
  bool CheckedMode() const { return FCheckedMode; }
  void SetCheckedMode(bool value);
  bool Checked() const { return FChecked; }
  // In CheckedMode with AutoEnabledControls the children follow; OnChecked fires every time.
  void SetChecked(bool value);
  bool AutoEnabledControls = true;
  bool RollUpMode() const { return FRollUpMode; }
  // Off while collapsed expands the panel first.
  void SetRollUpMode(bool value);
  bool RollUpState() const { return FRollUpState; }
  // In RollUpMode collapses the panel to its caption or expands it again.
  void SetRollUpState(bool value);
  // The full height while collapsed; -1 otherwise.
  int32_t RealHeight = -1;
  TBitmap* Glyph() { return &FGlyph; }
  void SetGlyph(TBitmap* value);
  int32_t NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int32_t value);
  int32_t Spacing() const { return FSpacing; }
  void SetSpacing(int32_t value);
  TCustomImageList* CaptionImageList() const { return FCaptionImageList; }
  void SetCaptionImageList(TCustomImageList* value) { SetReference(FCaptionImageList, value); }
  int32_t CaptionImageIndex() const { return FCaptionImageIndex; }
  void SetCaptionImageIndex(int32_t value);
  TskImagePosition ImagePosition() const { return FImagePosition; }
  void SetImagePosition(TskImagePosition value);
  bool TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(bool value);
  TNotifyEvent OnChecked, OnChangeRollUpState;

  // The whole control through AdjustClientRect: where the children lie.
  TRect AdjustedClientArea();
  // Where this panel centres its controls vertically, when it does (a tool bar with
  // AdjustControls on); a plain panel does not.
  virtual bool ControlsCentringArea(TRect& area) {
    (void)area;
    return false;
  }

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void AdjustClientRect(TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void ParentBackgroundChanged() override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // After the panel's image is drawn (and in the transparent looks): a hook for the paint panel.
  virtual void DoPanelPaint(TCanvas* canvas) { (void)canvas; }
  // Where a caption click counts: the skinned caption area, or the plain band.
  TRect CaptionHitArea() const;
  int32_t CaptionWidth(TCanvas* canvas) const;

 private:
  struct TPicture {
    int32_t Width = 0, Height = 0;
  };
  TPicture CaptionPicture() const;
  void DrawCaptionPicture(TCanvas* canvas, int32_t x, int32_t y);
  void DrawCaption(TBitmap& image);
  void DrawTransparent(bool groupBox);
  void FillFromPicture(TBitmap* picture, const TRect& piece, bool clientPiece);
  void ApplyRollUp(bool collapse);
  void HideChildren();
  void ShowChildren();
  void SaveConstraints();
  void RestoreConstraints();

  TskSkinBorderStyle FBorderStyle = TskSkinBorderStyle::bvFrame;
  bool FCaptionMode = false;
  int32_t FDefaultCaptionHeight = 22;
  TAlignment FDefaultAlignment = taLeftJustify;
  bool FRibbonStyle = false, FCheckedMode = false, FChecked = false, FRollUpMode = false, FRollUpState = false;
  TBitmap FGlyph;
  int32_t FNumGlyphs = 1, FSpacing = 2;
  TCustomImageList* FCaptionImageList = nullptr;
  int32_t FCaptionImageIndex = -1;
  TskImagePosition FImagePosition = skipDefault;
  bool FTransparentMode = false;
  bool FInRollUp = false;
  int32_t FSavedMaxWidth = 0, FSavedMinWidth = 0, FSavedMaxHeight = 0, FSavedMinHeight = 0;
  TRect FCaptionArea{};
  // The panel description's copies.
  TRect FCaptionRect{};
  TAlignment FAlignment = taLeftJustify;
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0;
  int32_t FBgPictureIndex = -1;
  TRect FCheckImageRect{}, FUncheckImageRect{}, FMarkFrameRect{}, FFrameRect{}, FFrameTextRect{};
  int32_t FFrameLeftOffset = 0, FFrameRightOffset = 0;
};

// A panel that hands its client area to OnPanelPaint after each paint of its image.
class TskSkinPaintPanel : public TskSkinPanel {
 public:
  CLASS_INFO(TskSkinPaintPanel, TskSkinPanel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinPaintPanel(TComponent* owner);
  TskPaintPanelEvent OnPanelPaint;

 protected:
  void DoPanelPaint(TCanvas* canvas) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void Dispatch(TMessage& message) override;
};

// ---- the skinned label and bevel --------------------------------------------------------------

enum TskEllipsType { sketNone, sketEndEllips, sketPathEllips };

// The class library's transparent label with the font and colour of the skin's label
// description; without one (or with a description of another kind) DefaultFont or Font.
class TskSkinStdLabel : public TCustomLabel, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinStdLabel, TCustomLabel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinStdLabel(TComponent* owner);
  ~TskSkinStdLabel() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  void SetSkinData(TskSkinData* value);
  std::string SkinDataName = "stdlabel";
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value) { FDefaultFont.Assign(value); }
  bool UseSkinFont = true;
  bool UseSkinColor = true;
  TskEllipsType EllipsType() const { return FEllipsType; }
  void SetEllipsType(TskEllipsType value);
  int32_t SkinIndex() const { return FSkinIndex; }

  void LookUpSkinIndex();
  // The label keeps copies of its description only.
  void PrepareSkinChange() override { FSkinIndex = -1; }
  void ApplySkinChange() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void DoDrawText(TRect& rect, UINT flags) override;

 private:
  TskSkinData* FSkinData = nullptr;
  TFont FDefaultFont;
  TskEllipsType FEllipsType = sketNone;
  int32_t FSkinIndex = -1;
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0;
};

// The class library's bevel in the skin's light and dark colours; DividerMode draws one etched
// line across its middle.
class TskSkinBevel : public TBevel, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinBevel, TBevel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinBevel(TComponent* owner);
  ~TskSkinBevel() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  // Applies the skin at once.
  void SetSkinData(TskSkinData* value);
  std::string SkinDataName = "bevel";
  bool DividerMode() const { return FDividerMode; }
  void SetDividerMode(bool value);
  TColor LightColor() const { return FLightColor; }
  TColor DarkColor() const { return FDarkColor; }

  // The bevel keeps its two colours only.
  void PrepareSkinChange() override { FSkinIndex = -1; }
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;

 private:
  TskSkinData* FSkinData = nullptr;
  int32_t FSkinIndex = -1;
  bool FDividerMode = false;
  TColor FLightColor = clBtnHighlight, FDarkColor = clBtnShadow;
};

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

// ---- check and radio boxes ---------------------------------------------------------------------

// One class for check boxes and radio buttons: a three-state value, radio groups among siblings,
// a flat look over the parent's background (the default) or the framed look of the skin with a
// fade between its normal and hot picture.
class TskSkinCheckRadioBox : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinCheckRadioBox, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinCheckRadioBox(TComponent* owner);
  ~TskSkinCheckRadioBox() override;

  bool Radio() const { return FRadio; }
  void SetRadio(bool value);
  bool Checked() const { return FChecked; }
  // OnClick fires for a check box at every assignment, for a radio button when it becomes checked.
  virtual void SetChecked(bool value);
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool value);
  int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int32_t value) { FGroupIndex = value; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t value);
  bool UseSkinFontColor = true;
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  // The fade between the normal and the hot look, 0 .. 1 in steps of 0.2.
  double FadeLevel() const { return FFadeStep / 5.0; }
  bool MouseIn() const { return FMouseIn; }

  virtual void Toggle();
  // A radio button with a GroupIndex groups with its siblings of that index, for the keyboard too.
  bool InRadioGroupWith(const TWinControl& other) const override;
  bool RadioChecked() const override { return FChecked; }
  void CheckRadio() override { Toggle(); }
  void LookUpSkinIndex() override;
  void ApplySkinChange() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void ParentBackgroundChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  bool Hot() const;
  bool MorphingActive() const;
  void UncheckGroup();
  void StartFade();
  void FadeTick();
  void DrawState(TBitmap& bitmap, const TRect& skinRect, bool hot);
  void DrawFlat(TBitmap& image, bool skinned);
  void DrawMark(TCanvas* canvas, const TRect& box);
  // The check picture for the state (skinned looks) and whether it is the grayed one.
  TRect CheckPiece(bool& grayed) const;
  void DrawCheckPiece(TCanvas* canvas, int32_t x, int32_t y);
  void DrawFocusFrame(TCanvas* canvas, const TRect& text, const TRect& wrapped, const TRect& picture, bool wrap);
  void SetCaptionFont(TCanvas* canvas, bool skinned);

  bool FRadio = false, FChecked = false;
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  int32_t FGroupIndex = 0;
  bool FFlat = true, FWordWrap = false;
  TCustomImageList* FImages = nullptr;
  int32_t FImageIndex = 0;
  bool FCanFocused = true;
  bool FMouseIn = false, FTakingFocus = false;
  int32_t FFadeStep = 0;
  bool FFading = false;
  TRect FCheckImagePlace{}, FTextPlace{};
  // The description's copies.
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0, FActiveFontColor = 0, FUnenabledFontColor = 0, FFrameFontColor = 0;
  TRect FActiveSkinRect{}, FCheckImageArea{}, FTextArea{};
  TRect FCheckImageRect{}, FUncheckImageRect{}, FActiveCheckImageRect{}, FActiveUncheckImageRect{};
  TRect FUnenabledCheckImageRect{}, FUnenabledUncheckImageRect{}, FGrayedCheckImageRect{},
      FActiveGrayedCheckImageRect{};
  bool FMorphing = false;
  TskSkinMorphKind FMorphKind = mkDefault;
};

enum TskSliderOrientation { soHorizontal, soVertical };
enum TskSliderOption { soShowFocus, soShowPoints, soSmooth, soRulerOpaque, soThumbOpaque };
using TskSliderOptions = uint32_t;  // bit i = TskSliderOption i

// A track bar: a ruler, a thumb sliding along it over MinValue .. MaxValue and tick marks below
// it, drawn from the skin's "slider" (ruler widened with its fixed edges, the thumb's two states
// side by side) or from built-in pictures. Without soSmooth the user's moves snap to multiples
// of Increment from MinValue; Increment is also the step of the keys, of paging (a press on the
// ruler beside the thumb, repeated every 400 ms) and of the ticks. OnChanged ends a user action.
class TskSkinSlider : public TskSkinControl {
 public:
  CLASS_INFO(TskSkinSlider, TskSkinControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinSlider(TComponent* owner);
  ~TskSkinSlider() override;

  int32_t Value() const { return FValue; }
  void SetValue(int32_t value);
  int32_t MinValue() const { return FMinValue; }
  void SetMinValue(int32_t value) {
    if (value != FMinValue) SetRange(value, FMaxValue);
  }
  int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(int32_t value) {
    if (value != FMaxValue) SetRange(FMinValue, value);
  }
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t value);
  TskSliderOptions Options() const { return FOptions; }
  void SetOptions(TskSliderOptions value);
  TskSliderOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TskSliderOrientation value);
  bool UseSkinThumb = true;
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // The plain look's pictures: 0 horizontal thumb, 1 horizontal ruler, 2 vertical thumb,
  // 3 vertical ruler. A bitmap given replaces the built-in picture; nullptr brings it back.
  TBitmap* Image(int32_t index) { return &FImages[static_cast<size_t>(index)]; }
  void SetImage(int32_t index, TBitmap* value);
  // Bit i: picture i was given by the user.
  uint8_t UserImages() const { return FUserImages; }
  // The states side by side in a plain thumb picture, 1 or 2.
  int32_t NumThumbStates() const { return FNumThumbStates; }
  void SetNumThumbStates(int32_t value);
  // The fixed end pieces of a plain ruler picture; kept below half the picture's length.
  int32_t EdgeSize() const { return FEdgeSize; }
  void SetEdgeSize(int32_t value);
  TNotifyEvent OnChange, OnChanged, OnDrawPoints;

  // The geometry as laid out for the current size.
  TPoint RulerPoint() const { return FRulerPoint; }
  SIZE RulerSize() const { return {FRuler.Width(), FRuler.Height()}; }
  TRect ThumbRect() const { return FThumbRect; }
  TRect TickArea() const { return FTickArea; }
  int32_t TrackLength() const;
  int32_t ValueToPos(int32_t value) const;
  int32_t PosToValue(int32_t position) const;
  // The tick values and lengths DrawTicks draws for a step: (value, length) pairs.
  std::vector<std::pair<int32_t, int32_t>> Ticks(int32_t step, int32_t middle, int32_t end) const;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;

 protected:
  void Dispatch(TMessage& message) override;
  void Paint() override;
  // The pictures read from form data are laid out once everything is read.
  void Loaded() override;
  // Form data keeps UserImages, the set of pictures given by the user (one byte); the pictures
  // themselves are published and stored only while they are the user's.
  void DefineProperties(TFiler* filer) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  virtual void Change();
  void Changed() override;
  virtual bool AllowUserChange() { return true; }
  void UpdateGeometry();
  // 1 MinValue, 2 MaxValue, 3 up, 4 down.
  void StepValue(int32_t kind);

 private:
  void SetRange(int32_t min, int32_t max);
  bool Horizontal() const { return FOrientation == soHorizontal; }
  // The area the geometry is laid out in. It is the window's own client rectangle, which already
  // has the new size when WM_SIZE comes (the control's bounds follow only afterwards).
  TRect SliderRect() const { return ClientRect(); }
  bool SkinThumb() const { return SkinIndex() != -1 && UseSkinThumb; }
  SIZE ThumbSize() const;
  void BuildRuler();
  int32_t Snap(int32_t position) const;
  void MoveThumb(int32_t position);
  void PlaceThumb();
  void PagingStep();
  void EndPaging();
  void DrawThumb(TCanvas* canvas, TPoint at, bool second);

  int32_t FValue = 0, FMinValue = 0, FMaxValue = 100, FIncrement = 10;
  TskSliderOptions FOptions = (1u << soShowFocus) | (1u << soShowPoints) | (1u << soSmooth);
  TskSliderOrientation FOrientation = soHorizontal;
  bool FTransparent = false;
  int32_t FEdgeSize = 2, FNumThumbStates = 2;
  TBitmap FImages[4];  // horizontal thumb, horizontal ruler, vertical thumb, vertical ruler
  uint8_t FUserImages = 0;
  TBitmap FRuler;
  TPoint FRulerPoint{};
  TRect FThumbRect{}, FTickArea{};
  bool FThumbPressed = false, FDragging = false, FPaging = false, FTimerOn = false;
  int32_t FDragOffset = 0, FPagingDirection = 0;
  TPoint FLastPoint{};
  // The skin's copies.
  TRect FHRulerRect{}, FHThumbRect{}, FVRulerRect{}, FVThumbRect{};
  int32_t FSkinEdgeSize = 0;
  TColor FBgColor = 0, FPointsColor = 0;
  TBitmap* FPicture = nullptr;
};

// ---- speed buttons, tool bar and status bar -------------------------------------------------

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

// A panel holding speed buttons and other controls in a row, centred vertically; with CanScroll
// two 12-pixel buttons in the non-client area scroll the content when it is wider than the bar.
class TskSkinToolBar : public TskSkinPanel {
 public:
  CLASS_INFO(TskSkinToolBar, TskSkinPanel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinToolBar(TComponent* owner);
  ~TskSkinToolBar() override;

  bool AdjustControls = true;
  bool CanScroll = false;
  bool HotScroll = false;
  int32_t ScrollOffset() const { return FScrollOffset; }
  // Negative values are ignored.
  void SetScrollOffset(int32_t value);
  int32_t ScrollTimerInterval() const { return FScrollTimerInterval; }
  // Values below 1 are ignored.
  void SetScrollTimerInterval(int32_t value);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool value);
  bool AutoShowHideCaptions = false;
  int32_t WidthWithCaptions = 0, WidthWithoutCaptions = 0;
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* value) { SetReference(FHotImages, value); }
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* value) { SetReference(FDisabledImages, value); }

  void SetSkinData(TskSkinData* value) override;
  void SetSkinDataName(const std::string& value) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  bool ControlsCentringArea(TRect& area) override;
  void LookUpSkinIndex() override;

  // Re-centres the children that are no skinned controls.
  void CenterChildren();
  void UpdateScrolling();
  bool ScrollButtonsShown() const { return FShowScrollButtons; }
  int32_t ScrollPos() const { return FScrollPos; }
  int32_t ContentRight() const { return FContentRight; }
  int32_t VisibleWidth() const { return FVisibleWidth; }
  int32_t GrowDelta() const { return FGrowDelta; }
  int32_t ScrollTimerMode() const { return FScrollTimerMode; }
  // One step left (-1) or right (1).
  void ScrollStep(int32_t direction);

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void AdjustClientRect(TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void DrawSkinImage(TBitmap& bitmap) override;

 private:
  struct TScrollButton {
    TRect R{};
    bool MouseIn = false, Down = false;
  };
  void SetScrollButtons(bool on);
  void ScrollContent(int32_t D);
  void RestartScrollTimer();
  void StopScrollTimer();
  void DrawScrollButton(TCanvas* canvas, int32_t index);
  void PaintNonClient();
  int32_t ButtonAt(const TPoint& windowPoint) const;
  void LeaveScrollButtons();

  bool FShowCaptions = false, FFlat = false;
  int32_t FScrollOffset = 0, FScrollTimerInterval = 50;
  TCustomImageList *FImages = nullptr, *FHotImages = nullptr, *FDisabledImages = nullptr;
  int32_t FScrollPos = 0, FAppliedScrollPos = 0, FContentRight = 0, FVisibleWidth = 0, FGrowDelta = 0;
  int32_t FScrollTimerMode = 0;
  bool FShowScrollButtons = false, FTimerOn = false;
  TScrollButton FButtons[2];
  TskDataSkinButtonControl* FResizeButtonRecord = nullptr;
};

// A bottom-aligned panel with an optional size grip at its right end that answers the bottom-right
// sizing corner, so the window can be resized from it.
class TskSkinStatusBar : public TskSkinPanel {
 public:
  CLASS_INFO(TskSkinStatusBar, TskSkinPanel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinStatusBar(TComponent* owner);

  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool value);
  bool SizeGripVisible() const { return FSizeGripVisible; }
  // The skinned form hides the grip while maximized.
  void SetSizeGripVisible(bool value);
  // Window coordinates of the grip.
  TRect GripRect();
  bool GripCounts() const { return FSizeGrip && FSizeGripVisible; }

  void SetSkinData(TskSkinData* value) override;
  void LookUpSkinIndex() override;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;

 private:
  void DrawGripLines(TCanvas* canvas, const TRect& R, TColor dark, TColor light);
  bool FSizeGrip = false, FSizeGripVisible = true;
  TRect FGripperRect{};
  bool FGripperTransparent = false;
  TColor FGripperTransparentColor = 0;
};

// ---- the scroll bar ---------------------------------------------------------------------------

// A scroll bar drawn by the skin engine: two arrow buttons and a thumb in a track, its own Min,
// Max, Position and PageSize, buttons, paging, dragging, keys and wheel, held steps repeated
// (the second after 550 ms, then every 50 ms). Lists and views drive it in place of a native bar.
class TskSkinScrollBar : public TskSkinCustomControl {
 public:
  CLASS_INFO(TskSkinScrollBar, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinScrollBar(TComponent* owner);
  ~TskSkinScrollBar() override;

  // The three parts: the thumb, the up button (right or bottom), the down button (left or top).
  enum : int32_t { kThumb = 0, kUpButton = 1, kDownButton = 2 };

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind value);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t value);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t value);
  int32_t Position() const { return FPosition; }
  // Clamped to Min .. the highest position; OnChange fires when it moved.
  void SetPosition(int32_t value);
  int32_t PageSize() const { return FPageSize; }
  // Refused when the page does not fit beside the position.
  void SetPageSize(int32_t value);
  int32_t SmallChange = 1, LargeChange = 1;
  bool Both() const { return FBoth; }
  void SetBoth(bool value);
  int32_t BothMarkerWidth() const { return FBothMarkerWidth; }
  void SetBothMarkerWidth(int32_t value);
  std::string BothSkinDataName = "bothhscrollbar";
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool value);
  TNotifyEvent OnChange, OnLastChange, OnUpButtonClick, OnDownButtonClick, OnPageUp, OnPageDown;

  // Stores all four without OnChange.
  void SetRange(int32_t min, int32_t max, int32_t position, int32_t pageSize);
  // The highest position: Max, or Max - PageSize + 1 with a page.
  int32_t HighestPosition() const { return FPageSize == 0 ? FMax : FMax - FPageSize + 1; }
  // Geometry as last worked out (control coordinates).
  TRect PartRect(int32_t part) const { return FParts[part].R; }
  TRect TrackRect() const { return FTrackRect; }
  int32_t ThumbMin() const { return FThumbMin; }
  int32_t ThumbMax() const { return FThumbMax; }
  int32_t TimerMode() const { return FTimerMode; }
  // Works the parts out from the current values.
  void CalcRects();

  void LookUpSkinIndex() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;

 private:
  struct TPart {
    TRect R{};
    bool MouseIn = false, Down = false;
  };
  bool Vertical() const { return FKind == sbVertical; }
  int32_t PartAt(int32_t x, int32_t y) const;
  void ButtonDown(int32_t part, int32_t x, int32_t y);
  void ButtonUp(int32_t part);
  void TestActive(int32_t x, int32_t y);
  void PartMouseEnter(int32_t part);
  void PartMouseLeave(int32_t part);
  int32_t PositionFromOffset(int32_t offset);
  void StartTimer(uint32_t milliseconds);
  void StopTimer();
  void TimerTick();
  void StepUp();
  void StepDown();
  void DrawPart(TCanvas* canvas, int32_t part);
  void ThumbGeometry(int32_t trackLength, int32_t minLength, int32_t fixedLength, bool pageOneWhenFull);

  TScrollBarKind FKind = sbHorizontal;
  int32_t FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
  bool FBoth = false;
  int32_t FBothMarkerWidth = 19;
  bool FCanFocused = false;
  TPart FParts[3];
  int32_t FActivePart = -1, FOldActivePart = -1, FDownPart = -1, FTimerMode = 0;
  bool FFirstTick = false, FMousePressed = false, FDragging = false, FTimerOn = false;
  int32_t FDragStart = 0, FDragOffset = 0, FThumbMin = 0, FThumbMax = 0, FThumbOffset = 0;
  TRect FTrackRect{};
  TPoint FLastMouse{};
  std::string FSavedSkinDataName;
  // The description's copies.
  TRect FTrackArea{}, FUpButtonRect{}, FActiveUpButtonRect{}, FDownUpButtonRect{}, FDownButtonRect{},
      FActiveDownButtonRect{}, FDownDownButtonRect{}, FThumbRect{}, FActiveThumbRect{}, FDownThumbRect{};
  int32_t FThumbOffset1 = 0, FThumbOffset2 = 0;
  bool FThumbTransparent = false;
  TColor FThumbTransparentColor = 0;
  bool FThumbStretchEffect = false;
  int32_t FThumbMinSize = 0, FThumbMinPageSize = 0;
  TRect FGlyphRect{}, FActiveGlyphRect{}, FDownGlyphRect{};
  bool FGlyphTransparent = false;
  TColor FGlyphTransparentColor = 0;
};

// ---- tree and list views -----------------------------------------------------------------------

// The class library's tree view with the skin's font and colours ("treeview"), no border and no
// scroll bars of its own: skinned bars beside it show its scroll state instead.
class TskSkinCustomTreeView : public TCustomTreeView, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinCustomTreeView, TCustomTreeView)
  explicit TskSkinCustomTreeView(TComponent* owner);
  ~TskSkinCustomTreeView() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  std::string SkinDataName = "treeview";
  int32_t SkinIndex() const { return FSkinIndex; }
  TFont* DefaultFont() { return &FDefaultFont; }
  bool UseSkinFont = true;
  TColor DefaultColor = clWindow;
  TskSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TskSkinScrollBar* value) { SetReference(FVScrollBar, value); }
  TskSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  void SetHScrollBar(TskSkinScrollBar* value) { SetReference(FHScrollBar, value); }

  // The tree keeps the description's font and colours only.
  void PrepareSkinChange() override { FSkinIndex = -1; }
  // Looks the description up again, takes its font and colours, and shows the bars anew.
  void ApplySkinChange() override;
  // The bars follow the tree's own scroll state.
  void SyncScrollBars();

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void Change(TTreeNode* node) override;

 private:
  bool FSyncing = false;
  TskSkinData* FSkinData = nullptr;
  int32_t FSkinIndex = -1;
  TFont FDefaultFont;
  TskSkinScrollBar *FVScrollBar = nullptr, *FHScrollBar = nullptr;
};

// The class library's list view with the skin's font and colours ("listview"), no border and no
// scroll bars of its own, driving skinned bars beside it per view style and scrolling when they
// move. Its column header ("SysHeader32", taken over when it is made) is 25 pixels wider than
// asked, so that no bare end shows, and its sections are painted from a button description.
class TskSkinCustomListView : public TCustomListView, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinCustomListView, TCustomListView)
  explicit TskSkinCustomListView(TComponent* owner);
  ~TskSkinCustomListView() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  // Applies the skin at once when it holds one (outside the designer).
  void SetSkinData(TskSkinData* value);
  std::string SkinDataName = "listview";
  std::string HeaderSkinDataName = "resizetoolbutton";
  int32_t SkinIndex() const { return FSkinIndex; }
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value);
  bool UseSkinFont = true;
  TColor DefaultColor = clWindow;
  TskSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TskSkinScrollBar* value);
  TskSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  void SetHScrollBar(TskSkinScrollBar* value);
  // The subclassed column header, nullptr when none.
  HWND HeaderWindow() const { return FHeader; }
  // The header section under the last press (-1 none) and whether it shows pressed.
  int32_t PressedSection() const { return FPressedSection; }
  bool SectionPressed() const { return FSectionPressed; }

  // The plain header until the next look-up: the skin's picture is about to go.
  void PrepareSkinChange() override;
  void ApplySkinChange() override;
  void SyncScrollBars();

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void Change(TListItem* item, TItemChange change) override;

 private:
  static LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HeaderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Subclass(HWND header);
  void Unsubclass();
  void LookUpHeader();
  void PaintHeader(HDC dc);
  void PaintSection(HDC dc, int32_t index, const TRect& r, bool pressed);
  void FirstItemSize(int32_t& width, int32_t& height);
  // Shows or hides a bar; answers whether its visibility changed.
  bool ShowBar(TskSkinScrollBar* bar, bool shown);
  void VScrollChange(TObject* Sender);
  void HScrollChange(TObject* Sender);

  bool FDividerDrag = false, FSyncing = false, FBarScrolling = false;
  TskSkinData* FSkinData = nullptr;
  int32_t FSkinIndex = -1;
  TFont FDefaultFont;
  TskSkinScrollBar *FVScrollBar = nullptr, *FHScrollBar = nullptr;
  int32_t FLastVPosition = 0, FLastHPosition = 0;
  HWND FHeader = nullptr;
  WNDPROC FOldHeaderProc = nullptr;
  int32_t FPressedSection = -1;
  bool FSectionPressed = false;
  // The header description's copies.
  int32_t FHeaderSkinIndex = -1;
  TskSkinFrame FHeaderFrame;
  TBitmap* FHeaderPicture = nullptr;
  TColor FHeaderFontColor = 0, FHeaderActiveFontColor = 0, FHeaderDownFontColor = 0;
  TRect FHeaderActiveSkinRect{}, FHeaderDownSkinRect{};
};

// The skin change a skinned form runs over its control tree (windowed children recursively) for
// one skin source, or for every skinned control when `data` is nullptr: before a load every
// skinned control of that source forgets what it holds of the skin, after it every skinned
// control reads its description again, refits and repaints.
void PrepareControlsSkinChange(TWinControl* parent, TskSkinData* data);
void ApplyControlsSkinChange(TWinControl* parent, TskSkinData* data);

void RegisterSkinCtrlsClasses();

// The step controls (up-down, spin edit) come with the rest of the skinned controls.
#include "skin/skSkinBoxCtrls.h"  // IWYU pragma: export
