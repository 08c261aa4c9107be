// The soft border (shadow or glow) a skin may put around a framed form: up to four borderless
// layered windows, one per side, that stretch the skin's layer-frame picture around the form's
// bounds with per-pixel alpha and a constant alpha for the active and the inactive form. They
// follow the form's moves and sizes; where the skin marks a border area, dragging it resizes the
// form. Without a compositing manager nothing of this shows, so nothing is made.
#pragma once

#include <memory>

#include "platform/classlib/Controls.h"
#include "skin/skSkinData.h"
#include "skin/skeffects.h"

class TskSkinForm;
class TskFormLayerBorder;
class TTimer;

// Edge codes of the border windows' hit test.
enum TskLayerHit : uint8_t {
  lhNone = 0,
  lhLeft = 1,
  lhTop = 2,
  lhRight = 3,
  lhBottom = 4,
  lhTopLeft = 5,
  lhTopRight = 6,
  lhBottomLeft = 7,
  lhBottomRight = 8
};
enum TskLayerSide : uint8_t { lsLeft = 0, lsTop = 1, lsRight = 2, lsBottom = 3 };

class TskFormLayerWindow : public TCustomControl, public TskFormFrameWindow {
 public:
  CLASS_INFO(TskFormLayerWindow, TCustomControl)
  TskFormLayerWindow(TskFormLayerBorder* border, TskLayerSide side);
  void WndProc(TMessage& message) override;
  // The edge under a screen point, by the form's bounds and the border's bands.
  TskLayerHit HitTest(TPoint screen) const;
  bool CanResize() const;

  TskLayerSide Side;
  bool Resizing = false, SkipMove = false;
  TPoint PreviousCursor{}, CurrentCursor{};
  TskLayerHit HitCode = lhNone;

 protected:
  void CreateParams(TCreateParams& params) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TskFormLayerBorder* FBorder;
};

class TskFormLayerBorder : public TComponent {
 public:
  CLASS_INFO(TskFormLayerBorder, TComponent)
  explicit TskFormLayerBorder(TskSkinForm* owner);
  ~TskFormLayerBorder() override;

  // Takes the skin's layer frame (none without a usable one) and prepares the pictures and bands.
  void SetSkin(TskSkinData* skinData, TCustomForm* form);
  void ShowForForm();
  // Shows the border fading in from alpha 0, one step per timer tick more than 5 ms apart.
  void ShowAnimated();
  void UpdateForForm();
  void UpdateForBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  void MoveForBounds(int32_t left, int32_t top);
  void Hide();
  void SetActive(bool value, bool apply);
  void Refresh();
  // Scales both constant alphas by level / 255.
  void SetAlphaLevel(int32_t level, bool apply);

  // The frame (origin and size) that surrounds a form of these bounds.
  TRect FrameBoundsFor(int32_t left, int32_t top, int32_t width, int32_t height) const;
  bool HasFrame() const { return FFrame != nullptr; }
  const TskDataSkinLayerFrame* FrameData() const { return FFrame; }
  TskSkinForm* SkinForm() const { return FSkinForm; }
  TCustomForm* Form() const { return FForm; }
  TskFormLayerWindow* Window(TskLayerSide side) const { return FWindows[side]; }
  // The side's image for the current size, or nullptr when that side has none.
  const TskBitmap* Strip(TskLayerSide side) const { return FStrips[side].get(); }
  int32_t AnimationSteps() const { return FAnimationSteps; }
  TTimer* AnimationTimer() const { return FAnimationTimer; }

  bool BorderVisible = false;
  bool FrameActive = true;
  int32_t FrameWidth = 0, FrameHeight = 0;
  int32_t LeftBand = 0, TopBand = 0, RightBand = 0, BottomBand = 0;
  int32_t CurrentAlpha = -1, CurrentInactiveAlpha = 255;

 private:
  void Show(int32_t x, int32_t y, int32_t frameHeight, int32_t frameWidth);
  void Update(int32_t x, int32_t y, int32_t frameHeight, int32_t frameWidth);
  void BuildImages(int32_t frameWidth, int32_t frameHeight);
  void MakeWindows();
  void FreeWindows();
  void PlaceWindows(int32_t x, int32_t y, bool show);
  void ApplyAlpha();
  int32_t AlphaNow() const { return FrameActive ? CurrentAlpha : CurrentInactiveAlpha; }
  void AnimationTick(TObject* sender);
  TskBitmap* NewStrip(TskLayerSide side, int32_t width, int32_t height);
  int32_t StripWidth(TskLayerSide side) const { return FStrips[side] ? FStrips[side]->Width : 0; }
  int32_t StripHeight(TskLayerSide side) const { return FStrips[side] ? FStrips[side]->Height : 0; }

  TskSkinForm* FSkinForm;
  TCustomForm* FForm = nullptr;
  TskSkinData* FSkinData = nullptr;
  TskDataSkinLayerFrame* FFrame = nullptr;
  TskBitmap FSource;
  std::unique_ptr<TskBitmap> FInactiveSource;
  std::unique_ptr<TskBitmap> FStrips[4];
  TskFormLayerWindow* FWindows[4] = {};
  TTimer* FAnimationTimer = nullptr;
  int32_t FAnimationTarget = 0, FAnimationSteps = 0;
};
