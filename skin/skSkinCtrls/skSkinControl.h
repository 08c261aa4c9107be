// The bases of every skinned control: what a control is to the skin change of its form, and the
// windowed and windowless bases that look their description up again before every paint, resize
// and skin change (never cached), fit its frame, paint it off screen in one blit and cut the
// window to its mask. Without a skin, or with a name the skin does not hold, the plain look.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/classlib/Controls.h"
#include "platform/classlib/ImgList.h"
#include "skin/skSkinCtrls/skSkinFrame.h"
#include "skin/skSkinData.h"

// ---- the skin change ---------------------------------------------------------------------------

// The title and picture a skinned hint shows above a control's hint text.
struct TskHintHeading {
  std::string Title;
  int32_t ImageIndex = 0;
  TCustomImageList* Images = nullptr;
};

// What every skinned control is to the skin change of its form, whatever class library control it
// builds on: the skin source it follows, forgetting everything it holds of the skin before the
// skin is freed, and taking the new skin up afterwards. A new skinned class implements it and the
// form's walk reaches it without being told of the class. The skinned hint asks it, too, for the
// heading of the control's hint.
class TskSkinnedControl {
 public:
  virtual TskSkinData* SkinData() const = 0;
  // The skin is about to be freed: nothing of it (description, picture) may be used until the
  // next look-up.
  virtual void PrepareSkinChange() = 0;
  // A new skin was loaded: look the description up again, refit and repaint.
  virtual void ApplySkinChange() = 0;
  // The heading of the control's hint; a control that stores none has no heading.
  virtual std::optional<TskHintHeading> HintHeading() const { return std::nullopt; }

 protected:
  ~TskSkinnedControl() = default;
};

// ---- the skinned bases ------------------------------------------------------------------------

// What the windowed and the windowless skinned base add to their class library control: the skin
// source and the description's position in it, looked up again before every paint, an off-screen
// face put on the canvas in one blit (the plain look for skin index -1, the skinned look
// otherwise), the hint's stored properties and the mouse's coming and going reported (not in the
// designer).
template <class Control>
class TskSkinnedBase : public Control, public TskSkinnedControl {
 public:
  TskSkinData* SkinData() const override { return FSkinData; }
  // Stores; a skin source that holds a skin is applied at once (outside the designer).
  virtual void SetSkinData(TskSkinData* value);
  // Position of the description in the skin source's controls; -1 draws the plain look.
  int32_t SkinIndex() const { return FSkinIndex; }

  // Looks the description up again.
  virtual void LookUpSkinIndex() = 0;
  // A new skin was loaded: look the description up again and repaint.
  void ApplySkinChange() override;
  // The skin is about to be freed: forget the description until the next look-up.
  void PrepareSkinChange() override { FSkinIndex = -1; }

  // Stored only; the skinned hint shows them above the hint text.
  std::string HintTitle;
  int32_t HintImageIndex = 0;
  TCustomImageList* HintImageList() const { return FHintImageList; }
  void SetHintImageList(TCustomImageList* value) { this->SetReference(FHintImageList, value); }
  std::optional<TskHintHeading> HintHeading() const override {
    return TskHintHeading{HintTitle, HintImageIndex, FHintImageList};
  }
  TNotifyEvent OnMouseEnter, OnMouseLeave;

 protected:
  explicit TskSkinnedBase(TComponent* owner) : Control(owner) {}
  ~TskSkinnedBase() override;

  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  // Off screen, in one blit: the plain look (skin index -1) or the skinned look.
  void Paint() override;
  virtual void DrawPlainImage(TBitmap& bitmap) { (void)bitmap; }
  virtual void DrawSkinImage(TBitmap& bitmap) { (void)bitmap; }
  bool Designing() const { return this->ComponentState().Contains(csDesigning); }
  // The description found by the last look-up; nullptr for the plain look.
  TskDataSkinControl* Description() const;
  // The look-up as it stands: SkinData missing or empty gives -1.
  void SetSkinIndex(int32_t index) { FSkinIndex = index; }
  // The position of the description called `name` in the skin source; -1 without one.
  int32_t SkinIndexOf(const std::string& name) const;

 private:
  TskSkinData* FSkinData = nullptr;
  TCustomImageList* FHintImageList = nullptr;
  int32_t FSkinIndex = -1;
};

extern template class TskSkinnedBase<TCustomControl>;
extern template class TskSkinnedBase<TGraphicControl>;

// ---- windowed bases ---------------------------------------------------------------------------

// A control painted from a description of its skin source, or in a plain look.
// The menus open through these; their unit includes this one.
class TskSkinPopupMenu;
class TskSkinImagesMenu;

class TskSkinControl : public TskSkinnedBase<TCustomControl> {
 public:
  CLASS_INFO(TskSkinControl, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinControl(TComponent* owner);
  ~TskSkinControl() override;

  const std::string& SkinDataName() const { return FSkinDataName; }
  // Stores only: the new name takes effect at the next paint or skin change.
  virtual void SetSkinDataName(const std::string& value);
  void LookUpSkinIndex() override;

 protected:
  // Paints without erasing first and tells the control when what lies under it changed.
  void Dispatch(TMessage& message) override;
  // What lies under the control changed (SKM_PARENTBGCHANGED): transparent controls repaint.
  virtual void ParentBackgroundChanged() {}
  // True while the control handles WM_PAINT.
  bool InPaint() const { return FInPaint; }
  // Under a skin, the part of the skinned face that lies under `child`, a window inside this
  // control, into the child's device context at its client origin: the ground of a transparent
  // inner edit. Nothing without a skin.
  void PaintSkinFaceUnder(const TControl& child, HDC dc);

 private:
  bool FInPaint = false;
  std::string FSkinDataName;
};

// ---- windowless bases -------------------------------------------------------------------------

// The skinned base for controls without a window of their own.
class TskGraphicSkinControl : public TskSkinnedBase<TGraphicControl> {
 public:
  CLASS_INFO(TskGraphicSkinControl, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TskGraphicSkinControl(TComponent* owner);
  ~TskGraphicSkinControl() override;

  std::string SkinDataName;
  void LookUpSkinIndex() override;
};

// ---- the framed bases -------------------------------------------------------------------------

// What both framed bases add to their skinned base (TskSkinControl or TskGraphicSkinControl):
// the stretchable frame of a TskDataSkinCustomControl, which sizes and paints the control, and
// DefaultWidth, DefaultHeight and DefaultFont for the plain look.
template <class Base>
class TskFramedControl : public Base {
 public:
  explicit TskFramedControl(TComponent* owner);
  ~TskFramedControl() override;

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

  // The copies of the last look-up and the frame fitted to the current size.
  const TskSkinFrame& Frame() const { return FState.Frame; }
  const TskFittedFrame& Fitted() const { return FState.Fitted; }
  int32_t ResizeMode() const { return FState.Mode; }
  TBitmap* SkinPicture() const { return FState.Picture; }

 protected:
  virtual void DefaultFontChanged() {}
  // Fits the frame to W x H and answers the size the control may have.
  virtual void FitSkinGeometry(int32_t& W, int32_t& H);
  // Sets the window region from the mask, or removes it; a windowless control has none.
  virtual void UpdateSkinRegion() {}
  // Paint the frame's four edges and the client area apart (resize mode 1 only).
  virtual bool SeparateEdgePainting() const { return false; }
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  // The control's image for its current size from SourceRect (SkinRect or a state rectangle of
  // its size) of SourcePicture.
  void DrawSkinPicture(TBitmap& bitmap, TBitmap* sourcePicture, const TRect& sourceRect);
  TskFittedFrame& FittedFrame() { return FState.Fitted; }
  // Fits the frame to width W only: the right side and the client follow, the height is free.
  void FitWidthOnly(int32_t W);
  TskFrameState& FrameState() { return FState; }
  const TskFrameState& FrameState() const { return FState; }

 private:
  void DefaultFontChange(TObject*);

  int32_t FDefaultWidth = 0, FDefaultHeight = 0;
  TFont FDefaultFont;
  TskFrameState FState;
};

extern template class TskFramedControl<TskSkinControl>;
extern template class TskFramedControl<TskGraphicSkinControl>;

// A windowed skinned control with the stretchable frame: also shaped by the description's mask.
class TskSkinCustomControl : public TskFramedControl<TskSkinControl> {
 public:
  CLASS_INFO(TskSkinCustomControl, TskSkinControl)
  PUBLISHED_PROPERTIES()
  using TskFramedControl::TskFramedControl;

  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // Tells every child that this control's background changed.
  void BroadcastParentBgChanged();
  TBitmap* MaskPicture() const { return FrameState().Mask; }

 protected:
  void UpdateSkinRegion() override;
  void Paint() override;
  TRect SkinRectToControlRect(const TRect& R) const;
  void BuildSkinRegion();
  void SetSeparateEdgePainting(bool on) { FSeparateEdgePainting = on; }
  bool SeparateEdgePainting() const override { return FSeparateEdgePainting; }
  // With separate edge painting: fill the client area from the picture's client piece.
  void SetClientPieceFill(bool on) { FClientPieceFill = on; }
  void DropMaskPicture() { FrameState().Mask = nullptr; }

 private:
  void PaintSeparateEdges();

  bool FSeparateEdgePainting = false;
  bool FClientPieceFill = true;
  bool FRegionSet = false;
};

// A windowless skinned control with the stretchable frame (no mask: it has no region).
class TskGraphicSkinCustomControl : public TskFramedControl<TskGraphicSkinControl> {
 public:
  CLASS_INFO(TskGraphicSkinCustomControl, TskGraphicSkinControl)
  PUBLISHED_PROPERTIES()
  using TskFramedControl::TskFramedControl;

  void LookUpSkinIndex() override;

 protected:
  // A part of W x H built from `sourceRect` of the picture with the frame's corners moved for it.
  void BuildSkinPart(TBitmap& bitmap, const TRect& sourceRect, int32_t W, int32_t H) const {
    TskFrameState part = FrameState();
    FitSkinFrame(part.Frame, part.Mode, W, H, part.Fitted);
    bitmap.SetSize(W, H);
    part.Build(bitmap, part.Picture, sourceRect, W, H, false);
  }
};

// The skin change a skinned form runs over its control tree (windowed children recursively) for
// one skin source, or for every skinned control when `data` is nullptr: before a load every
// skinned control of that source forgets what it holds of the skin, after it every skinned
// control reads its description again, refits and repaints.
void PrepareControlsSkinChange(TWinControl* parent, TskSkinData* data);
void ApplyControlsSkinChange(TWinControl* parent, TskSkinData* data);
