// The skinned slider of skSkinCtrls.h: geometry from the ruler and thumb pictures, the value
// placed on the track with halves rounded to even, dragging, paging, keys and tick marks.
#include "skin/skSkinCtrls/skSkinSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/Filer.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skUtils.h"

namespace {

// Pixels left free at each end of the ruler: a control 150 wide gets a ruler of 150 - 2 * 6 = 138.
// The thumb and ruler also start this far in across the track.
constexpr int32_t kOrigin = 6;
constexpr UINT_PTR kPagingTimer = 1;
// A press on the ruler steps at once. This is the time in milliseconds between the repeats that
// follow while the button is held.
constexpr uint32_t kPagingInterval = 400;
constexpr TColor kGround = 0xFF00FF;  // magenta: the built-in pictures' transparent ground

// The built-in pictures (tools/sliderart), indexed as FImages: horizontal thumb and ruler,
// vertical thumb and ruler.
constexpr const char* kBuiltInPictures[4] = {"SK_HTB", "SK_HRL", "SK_VTB", "SK_VRL"};

int32_t RoundEven(double x) { return static_cast<int32_t>(Round(x)); }

}  // namespace

TskSkinSlider::TskSkinSlider(TComponent* owner) : TskSkinControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks;
  SetTabStop(true);
  for (size_t i = 0; i < 4; ++i) {
    // Loaded before the handler below is set, so the control's own picture cannot be marked as the
    // user's.
    FImages[i].LoadFromResourceName(HInstance, kBuiltInPictures[i]);
    // A picture that form data gives is the user's.
    FImages[i].OnChange = [this, i](TObject*) {
      if (ComponentState().Contains(csReading)) FUserImages |= static_cast<uint8_t>(1u << i);
    };
  }
  SetSkinDataName("slider");
  SetBounds(Left(), Top(), 150, 40);
  UpdateGeometry();
}

// The handlers are emptied first, so nothing fired during the rest of the destruction reaches
// them.
TskSkinSlider::~TskSkinSlider() {
  OnChange = {};
  OnChanged = {};
  OnDrawPoints = {};
}

// Copies the skin description into the fields used for drawing, or falls back to the plain look
// with index -1. After it returns, an index other than -1 means that FPicture is set; BuildRuler
// and DrawThumb dereference or pass it on without testing.
void TskSkinSlider::LookUpSkinIndex() {
  TskSkinControl::LookUpSkinIndex();
  auto* d = dynamic_cast<TskDataSkinSlider*>(Description());
  // A description of another kind cannot draw a slider: the plain look.
  if (SkinIndex() != -1 && !d) SetSkinIndex(-1);
  if (!d) return;
  // A picture index outside the loaded pictures gives a null FPicture, which the last line turns
  // into the plain look.
  const auto pictures = static_cast<int32_t>(SkinData()->ActivePictures.size());
  FPicture = d->PictureIndex >= 0 && d->PictureIndex < pictures
                 ? SkinData()->ActivePictures[static_cast<size_t>(d->PictureIndex)].get()
                 : nullptr;
  FHRulerRect = d->HRulerRect;
  FHThumbRect = d->HThumbRect;
  FVRulerRect = d->VRulerRect;
  FVThumbRect = d->VThumbRect;
  FSkinEdgeSize = d->EdgeSize;
  FBgColor = d->BgColor;
  FPointsColor = d->PointsColor;
  if (!FPicture) SetSkinIndex(-1);
}

// The ruler is kept as a finished bitmap, so it has to be rebuilt for the new skin before the
// repaint.
void TskSkinSlider::ApplySkinChange() {
  LookUpSkinIndex();
  UpdateGeometry();
  Repaint();
}

// Size of one thumb state. A skin's rectangle holds two states side by side in both orientations,
// hence half its width; a plain picture is divided by FNumThumbStates, so 22 pixels with two
// states give a thumb 11 wide.
SIZE TskSkinSlider::ThumbSize() const {
  if (SkinThumb()) {
    const TRect& r = Horizontal() ? FHThumbRect : FVThumbRect;
    return {WidthOfRect(r) / 2, HeightOfRect(r)};
  }
  const TBitmap& b = FImages[Horizontal() ? 0 : 2];
  return {b.Width() / FNumThumbStates, b.Height()};
}

// How far the thumb's left or top edge can travel: a ruler of 138 and a thumb of 11 leave 127. It
// is measured on FRuler, so BuildRuler must have run. It is negative when the thumb is longer than
// the ruler, which callers have to clamp or test.
int32_t TskSkinSlider::TrackLength() const {
  const SIZE t = ThumbSize();
  return Horizontal() ? FRuler.Width() - t.cx : FRuler.Height() - t.cy;
}

// Renders the whole ruler into FRuler at the control's present length, from the skin or from the
// plain picture. The plain picture keeps its two edges of FEdgeSize pixels and repeats the middle
// between them.
void TskSkinSlider::BuildRuler() {
  const TRect area = GetSliderRect();
  const int32_t W = WidthOfRect(area), H = HeightOfRect(area);
  const int32_t length = std::max(0, (Horizontal() ? W : H) - 2 * kOrigin);
  if (SkinIndex() != -1) {
    const TRect& r = Horizontal() ? FHRulerRect : FVRulerRect;
    if (Horizontal())
      CreateHSkinImage(FSkinEdgeSize, FSkinEdgeSize, FRuler, *FPicture, r, length, HeightOfRect(r), false);
    else
      CreateVSkinImage(FSkinEdgeSize, FSkinEdgeSize, FRuler, *FPicture, r, WidthOfRect(r), length, false);
    return;
  }
  TBitmap& picture = FImages[Horizontal() ? 1 : 3];
  const int32_t S = Horizontal() ? picture.Width() : picture.Height();
  const int32_t cross = Horizontal() ? picture.Height() : picture.Width();
  // E is one edge, M the picture's middle piece and A the length to fill between the edges. All
  // the copying below is worked out from these along the track.
  const int32_t E = FEdgeSize, M = S - 2 * E, A = length - 2 * E;
  if (Horizontal())
    FRuler.SetSize(length, cross);
  else
    FRuler.SetSize(cross, length);
  if (length <= 0) return;
  FRuler.Canvas()->Brush()->SetColor(kGround);
  FRuler.Canvas()->FillRect({0, 0, FRuler.Width(), FRuler.Height()});
  // Copies `count` pixels of the picture from `from` to `to` along the ruler.
  auto copy = [&](int32_t to, int32_t from, int32_t count) {
    count = std::min(count, length - to);
    if (count <= 0) return;
    const TRect dest = Horizontal() ? TRect{to, 0, to + count, cross} : TRect{0, to, cross, to + count};
    const TRect source = Horizontal() ? TRect{from, 0, from + count, cross} : TRect{0, from, cross, from + count};
    FRuler.Canvas()->CopyRect(dest, picture.Canvas(), source);
  };
  // Lays down the near edge and the first middle piece in one go.
  copy(0, 0, S - E);
  // M can drop to zero or below when a smaller picture is set after the edge size was accepted;
  // leaving here also protects the two divisions by M.
  if (M <= 0 || A <= 0) return;
  // With a picture of 20, edges of 2 and a length of 50, M is 16, A is 46, n is 2 and r is 14. The
  // first copy fills 0 to 18, the next 18 to 34, and the last takes picture pixels 4 to 20 for 34
  // to 50. When r is 0 the last copy is just the far edge.
  const int32_t n = A / M, r = A % M;
  // The last piece ends with the picture's own far edge.
  for (int32_t i = 1; i <= n; ++i) copy(E + i * M, i < n ? E : E + M - r, i < n ? M : E + r);
}

// Recomputes everything that depends on size, skin, pictures or orientation. The order matters:
// the skin decides which ruler is built, the ruler's size decides the layout across the track, and
// PlaceThumb then needs both.
void TskSkinSlider::UpdateGeometry() {
  LookUpSkinIndex();
  const int32_t value = FValue;
  BuildRuler();
  const SIZE t = ThumbSize();
  const TRect area = GetSliderRect();
  const int32_t W = WidthOfRect(area), H = HeightOfRect(area);
  if (Horizontal()) {
    const int32_t rh = FRuler.Height();
    int32_t thumbTop;
    // The thicker of thumb and ruler starts at kOrigin and the other is centred on it; ticks begin
    // one pixel beyond the thicker one. A ruler 6 high and a thumb 20 high put the ruler at 6 + 7
    // = 13 and the ticks at 27.
    if (t.cy > rh) {
      thumbTop = kOrigin;
      FRulerPoint = {kOrigin, kOrigin + (t.cy - rh) / 2};
      FTickArea = {kOrigin, kOrigin + t.cy + 1, kOrigin + FRuler.Width(), H - 1};
    } else {
      FRulerPoint = {kOrigin, kOrigin};
      thumbTop = kOrigin + (rh - t.cy) / 2;
      FTickArea = {kOrigin, kOrigin + rh + 1, kOrigin + FRuler.Width(), H - 1};
    }
    FThumbRect = {kOrigin, thumbTop, kOrigin + t.cx, thumbTop + t.cy};
  } else {
    const int32_t rw = FRuler.Width();
    int32_t thumbLeft;
    if (t.cx > rw) {
      thumbLeft = kOrigin;
      FRulerPoint = {kOrigin + (t.cx - rw) / 2, kOrigin};
      FTickArea = {kOrigin + t.cx + 1, kOrigin, W - 1, kOrigin + FRuler.Height()};
    } else {
      FRulerPoint = {kOrigin, kOrigin};
      thumbLeft = kOrigin + (rw - t.cx) / 2;
      FTickArea = {kOrigin + rw + 1, kOrigin, W - 1, kOrigin + FRuler.Height()};
    }
    FThumbRect = {thumbLeft, kOrigin, thumbLeft + t.cx, kOrigin + t.cy};
  }
  FValue = value;
  // Up to here the thumb rectangle is right only across the track. PlaceThumb keeps that
  // coordinate and sets the one along the track from the value.
  PlaceThumb();
  Invalidate();
}

// Gives the left or top edge of the thumb for a value. A vertical slider is mirrored, with the
// minimum at the bottom. On a 125 pixel track with a range of 0 to 100, value 50 gives 62.5,
// rounded to 62, so a horizontal thumb stands at 68.
int32_t TskSkinSlider::ValueToPos(int32_t value) const {
  const int32_t T = std::max(0, TrackLength());
  // Subtracted as doubles, since the distance between two extreme limits can exceed 32 bits. A
  // span of zero or less, possible while form data is being read, puts the thumb at the start
  // instead of dividing by it.
  const double span = static_cast<double>(FMaxValue) - FMinValue;
  const int32_t x = span > 0 ? RoundEven(T * (static_cast<double>(value) - FMinValue) / span) : 0;
  const int32_t p = Horizontal() ? kOrigin + x : HeightOfRect(GetSliderRect()) - kOrigin - ThumbSize().cy - x;
  // In a control too small for its thumb the vertical sum can fall below the margin.
  return std::max(p, kOrigin);
}

// The inverse of ValueToPos, from a thumb edge to a value. On a 125 pixel track with a range of 0
// to 100, position 45 gives 39 * 100 / 125 = 31.2, so 31; without soSmooth and with an increment
// of 10 that becomes 30.
int32_t TskSkinSlider::PosToValue(int32_t position) const {
  const int32_t T = TrackLength();
  // A track of no length holds one place: the minimum.
  if (T <= 0) return FMinValue;
  const int32_t p = Horizontal() ? position : HeightOfRect(GetSliderRect()) - position - ThumbSize().cy;
  int64_t x = Round((static_cast<double>(p) - kOrigin) * (static_cast<double>(FMaxValue) - FMinValue) / T);
  // x is still the distance from the minimum here, so the allowed values count from FMinValue: a
  // minimum of 5 with steps of 10 gives 5, 15, 25.
  if (!(FOptions & (1u << soSmooth)) && FIncrement > 0) x = FIncrement * Round(static_cast<double>(x) / FIncrement);
  // Rounding to the increment can overshoot, so the limit comes last: in 0 to 95 with steps of 10,
  // a distance of 95 rounds to 100 and is cut back to 95. The sum is done in 64 bits before it is
  // narrowed.
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(x, 0) + FMinValue, FMaxValue));
}

// Moves a wanted thumb position to the nearest one that stands for a value, by going to the value
// and back. With steps of 10 on a 125 pixel track over 0 to 100, position 45 means 30, which lies
// at 44. T is never negative here, so the bounds handed to clamp stay in order.
int32_t TskSkinSlider::Snap(int32_t position) const {
  const int32_t T = std::max(0, TrackLength());
  const int32_t low = Horizontal() ? kOrigin : HeightOfRect(GetSliderRect()) - kOrigin - ThumbSize().cy - T;
  const int32_t high = low + T;
  int32_t p = std::clamp(position, low, std::max(low, high));
  p = ValueToPos(PosToValue(p));
  return std::clamp(p, low, std::max(low, high));
}

// Changes the rectangle alone; callers have to invalidate.
void TskSkinSlider::PlaceThumb() {
  const int32_t p = ValueToPos(FValue);
  const SIZE t = ThumbSize();
  if (Horizontal())
    FThumbRect = {p, FThumbRect.top, p + t.cx, FThumbRect.top + t.cy};
  else
    FThumbRect = {FThumbRect.left, p, FThumbRect.left + t.cx, p + t.cy};
}

// Moves the thumb to the snapped position, repainting the place it leaves and the one it takes.
// During a drag the value is read back from the pixel position, so a range of 0 to 1000 on 125
// pixels is reached in steps of 8.
void TskSkinSlider::MoveThumb(int32_t position) {
  const int32_t p = Snap(position);
  InvalidateRect(HandleAllocated() ? Handle() : nullptr, &FThumbRect, FALSE);
  const SIZE t = ThumbSize();
  if (Horizontal())
    FThumbRect = {p, FThumbRect.top, p + t.cx, FThumbRect.top + t.cy};
  else
    FThumbRect = {FThumbRect.left, p, FThumbRect.left + t.cx, p + t.cy};
  if (HandleAllocated()) InvalidateRect(Handle(), &FThumbRect, FALSE);
  if (FDragging) {
    const int32_t old = FValue;
    FValue = PosToValue(p);
    if (FValue != old) Change();
  }
}

// Clamps to the limits but does not round to the increment. OnChange fires when the stored value
// differs afterwards; OnChanged is left to user actions.
void TskSkinSlider::SetValue(int32_t value) {
  value = std::clamp(value, FMinValue, FMaxValue);
  const int32_t old = FValue;
  FValue = value;
  PlaceThumb();
  Invalidate();
  if (value != old) Change();
}

void TskSkinSlider::SetRange(int32_t min, int32_t max) {
  const bool reading = ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
  // An empty range is refused; read from form data one limit may pass the other on the way.
  if (min >= max && !reading) return;
  FMinValue = min;
  FMaxValue = max;
  // A step wider than the range is cut to it: 0 to 5 with an increment of 10 gets an increment of
  // 5.
  if (!reading && max < min + FIncrement) FIncrement = max - min;
  if (min >= max) return;  // still being read: nothing to place on a track of no range
  if (FOptions & (1u << soShowPoints)) Invalidate();
  // Setting the same value again clamps it to the new limits: 80 becomes 50, with OnChange, when
  // the maximum drops from 100 to 50.
  SetValue(FValue);
  RangeChanged();
}

// Zero and negative steps are ignored, because positions are divided by the increment.
void TskSkinSlider::SetIncrement(int32_t value) {
  if (value <= 0 || value == FIncrement) return;
  FIncrement = value;
  SetValue(FValue);
  Invalidate();
}

void TskSkinSlider::SetOptions(TskSliderOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  Invalidate();
}

void TskSkinSlider::SetOrientation(TskSliderOrientation value) {
  if (value == FOrientation) return;
  FOrientation = value;
  UpdateGeometry();
  // Turning the slider swaps its width and height. While loading, the bounds come from the form
  // data and must not be swapped.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
}

// Sets one of the four pictures, or restores the built-in one when value is null. Bit `index` of
// FUserImages records which pictures are the user's.
void TskSkinSlider::SetImage(int32_t index, TBitmap* value) {
  if (index < 0 || index > 3) return;
  const auto i = static_cast<size_t>(index);
  const auto bit = static_cast<uint8_t>(1u << index);
  if (value) {
    // The caller may pass the slider's own bitmap; it is then only marked as the user's, not
    // assigned to itself.
    if (value != &FImages[i]) FImages[i].Assign(value);
    FUserImages |= bit;
  } else {
    FImages[i].LoadFromResourceName(HInstance, kBuiltInPictures[i]);
    // Cleared after the load, because a change of the bitmap while form data is read would set the
    // bit through the OnChange handler.
    FUserImages &= static_cast<uint8_t>(~bit);
    if (!ComponentState().Contains(csReading)) {
      // A built-in picture has its magenta ground, which only the transparent drawing hides.
      FOptions &= ~(1u << (index % 2 == 0 ? soThumbOpaque : soRulerOpaque));
      Invalidate();
    }
  }
  if (!ComponentState().Contains(csLoading)) UpdateGeometry();
}

void TskSkinSlider::Loaded() {
  TskSkinControl::Loaded();
  // Size messages during reading and pictures set during loading skip the geometry, so it is
  // worked out here once all properties are in.
  UpdateGeometry();
}

void TskSkinSlider::DefineProperties(TFiler* filer) {
  TskSkinControl::DefineProperties(filer);
  filer->DefineProperty(
      "UserImages",
      [this](TReader& reader) {
        const int64_t set = reader.ReadInteger();
        if (set < 0 || set > 15) reader.Error("Invalid property value: a set of the pictures 0 to 3 expected");
        // Merged with the marks set while the pictures were read, not put in their place. The
        // number is a bit mask: 5 stands for pictures 0 and 2, the two thumbs. It is written only
        // when some bit is set.
        FUserImages |= static_cast<uint8_t>(set);
      },
      [this](TWriter& writer) { writer.WriteInteger(FUserImages); }, FUserImages != 0);
}

void TskSkinSlider::SetNumThumbStates(int32_t value) {
  // The picture's width is divided by this number, and DrawThumb knows no more than two states.
  if (value < 1 || value > 2 || value == FNumThumbStates) return;
  FNumThumbStates = value;
  UpdateGeometry();
}

void TskSkinSlider::SetEdgeSize(int32_t value) {
  const TBitmap& ruler = FImages[Horizontal() ? 1 : 3];
  const int32_t length = Horizontal() ? ruler.Width() : ruler.Height();
  // A negative edge would make the middle piece longer than the picture it is copied from.
  if (value < 0 || 2 * value >= length || value == FEdgeSize) return;
  FEdgeSize = value;
  UpdateGeometry();
}

void TskSkinSlider::SetTransparent(bool value) {
  FTransparent = value;
  Invalidate();
}

void TskSkinSlider::Change() {
  if (OnChange) OnChange(this);
}

// Marks the end of a user action: a finished drag, the end of paging or a key step. OnChange by
// contrast follows each change of the value on the way.
void TskSkinSlider::Changed() {
  if (OnChanged) OnChanged(this);
}

// Kinds 1 and 2 go to the minimum and maximum, 3 steps up and 4 steps down; anything else does
// nothing. A step starts from the multiple of the increment nearest to the value, counted from
// zero: with 10, a value of 34 goes up to 40 or down to 20, and 37 up to 50 or down to 30.
void TskSkinSlider::StepValue(int32_t kind) {
  // Held in 64 bits so that a step past the largest 32-bit value is clamped instead of wrapping.
  int64_t v = FValue;
  const int32_t inc = std::max(1, FIncrement);
  switch (kind) {
    case 1:
      v = FMinValue;
      break;
    case 2:
      v = FMaxValue;
      break;
    case 3:
      v = inc + inc * Round(static_cast<double>(FValue) / inc);
      break;
    case 4:
      v = inc * Round(static_cast<double>(FValue) / inc) - inc;
      break;
    default:
      return;
  }
  v = std::clamp<int64_t>(v, FMinValue, FMaxValue);
  if (v != FValue) SetValue(static_cast<int32_t>(v));
}

// Returns pairs of value and line length, `end` for the two limits and `middle` for the rest. The
// list is empty without a positive step, track and range.
std::vector<std::pair<int32_t, int32_t>> TskSkinSlider::Ticks(int32_t step, int32_t middle, int32_t end) const {
  std::vector<std::pair<int32_t, int32_t>> ticks;
  const int32_t T = TrackLength();
  const double range = static_cast<double>(FMaxValue) - FMinValue;
  if (step <= 0 || T <= 0 || range <= 0) return ticks;
  int64_t h = 1, m = 1;
  // Takes the smallest multiple h of the step that leaves ticks at least 4 pixels apart. For a
  // range of 100, step 1 and a track of 125, h = 1, 2 and 3 give spacings of 1, 2 and 3; h = 4
  // gives 25 intervals of 5 pixels. The search ends at the latest when one interval fills the
  // track.
  for (;; ++h) {
    m = Round(range / (static_cast<double>(step) * h));
    const int64_t count = m + 1;
    const int64_t spacing = count == 1 || m == 0 ? T : T / m;
    if (spacing >= 4 || spacing >= T) break;
  }
  for (int64_t i = 0; i <= m; ++i) {
    // The last tick is put on the maximum even when the step does not meet it: 0 to 95 by 10 ends
    // with 90 and 95. When m is 0 the maximum is the single tick.
    const int64_t v = i == m ? FMaxValue : std::min<int64_t>(FMinValue + i * step * h, FMaxValue);
    ticks.emplace_back(static_cast<int32_t>(v), v == FMinValue || v == FMaxValue ? end : middle);
  }
  return ticks;
}

void TskSkinSlider::DrawThumb(TCanvas* canvas, TPoint at, bool second) {
  TBitmap piece;
  if (SkinThumb()) {
    const TRect& r = Horizontal() ? FHThumbRect : FVThumbRect;
    const int32_t half = WidthOfRect(r) / 2;
    // Ends at 2 * half, not at the right edge, so both states have equal width: a rectangle 23
    // wide gives two of 11 and drops the last column.
    const TRect state{r.left + (second ? half : 0), r.top, r.left + (second ? 2 * half : half), r.bottom};
    DrawPiece(canvas, at.x, at.y, FPicture, state, true);
    return;
  }
  TBitmap& image = FImages[Horizontal() ? 0 : 2];
  // With one state the whole picture is the thumb, pressed or not.
  const int32_t w = image.Width() / FNumThumbStates, left = second && FNumThumbStates == 2 ? w : 0;
  DrawPiece(canvas, at.x, at.y, &image, {left, 0, left + w, image.Height()}, !(FOptions & (1u << soThumbOpaque)));
}

void TskSkinSlider::Paint() {
  const TRect area = GetSliderRect();
  const int32_t W = WidthOfRect(area), H = HeightOfRect(area);
  if (W <= 0 || H <= 0) return;
  // Refreshes the skin fields and may switch to the plain look, but the ruler and thumb rectangle
  // stay as UpdateGeometry left them.
  LookUpSkinIndex();
  const bool skinned = SkinIndex() != -1;
  // A copy (the background of a transparent neighbour) shows the value at rest, never a drag.
  const bool copy = ControlState & csPaintCopy;
  TBitmap face;
  face.SetSize(W, H);
  TCanvas* c = face.Canvas();
  if (FTransparent) {
    DrawParentBackground(this, c);
  } else {
    c->Brush()->SetColor(skinned ? FBgColor : Color());
    c->FillRect({0, 0, W, H});
  }
  if (FRuler.Width() > 0 && FRuler.Height() > 0) {
    // A skin's ruler is drawn transparent whatever the options say; soRulerOpaque applies to the
    // plain picture.
    FRuler.SetTransparent(skinned || !(FOptions & (1u << soRulerOpaque)));
    c->Draw(FRulerPoint.x, FRulerPoint.y, &FRuler);
  }
  if ((FOptions & (1u << soShowFocus)) && Focused() && !Designing()) {
    if (skinned) c->Font()->SetColor(SkinData()->SkinColors.BtnText);
    DrawDottedFrame(c, {2, 2, W - 2, H - 2});
  }
  // The ticks and the thumb go onto the control's canvas over the face, where an OnDrawPoints
  // handler draws its own ticks.
  Canvas()->Draw(0, 0, &face);
  if (FOptions & (1u << soShowPoints)) {
    if (OnDrawPoints)
      OnDrawPoints(this);
    else
      DrawTicks(FIncrement, 3, 5);
  }
  TPoint at{FThumbRect.left, FThumbRect.top};
  if (copy) {
    // Worked out afresh from GetValue, because FThumbRect may be in the middle of a drag.
    const int32_t p = Snap(ValueToPos(GetValue()));
    at = Horizontal() ? TPoint{p, FThumbRect.top} : TPoint{FThumbRect.left, p};
  }
  DrawThumb(Canvas(), at, copy ? !Enabled() : FThumbPressed || !Enabled());
}

void TskSkinSlider::DrawTicks(int32_t step, int32_t middle, int32_t end) {
  TCanvas* c = Canvas();
  c->Pen()->SetColor(SkinIndex() != -1 ? FPointsColor : clWindowText);
  const SIZE t = ThumbSize();
  for (const auto& [value, length] : Ticks(step, middle, end)) {
    // ValueToPos gives the thumb's edge, so half the thumb is added to put the tick under its
    // middle: a thumb 11 wide at position 6 has its tick at 11.
    const int32_t p = ValueToPos(value);
    if (Horizontal()) {
      c->MoveTo(p + t.cx / 2, FTickArea.top);
      c->LineTo(p + t.cx / 2, FTickArea.top + length);
    } else {
      c->MoveTo(FTickArea.left, p + t.cy / 2);
      c->LineTo(FTickArea.left + length, p + t.cy / 2);
    }
  }
}

// A press on the thumb starts a drag, and one on the ruler, widened by 3 pixels to either side
// across the track, starts paging. A press elsewhere, or the second press of a double click, just
// passes through the base class.
void TskSkinSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || (shift & ssDouble)) return;
  if (CanFocus()) SetFocus();
  if (x >= FThumbRect.left && x < FThumbRect.right && y >= FThumbRect.top && y < FThumbRect.bottom) {
    ThumbMouseDown(button, shift, x, y);
    return;
  }
  TRect area{FRulerPoint.x, FRulerPoint.y, FRulerPoint.x + FRuler.Width(), FRulerPoint.y + FRuler.Height()};
  if (Horizontal())
    InflateRect(&area, 0, 3);
  else
    InflateRect(&area, 3, 0);
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom || !AllowUserChange()) return;
  // With the capture the release arrives even outside the window, and paging is ended there.
  SetCapture(Handle());
  FPaging = true;
  FLastPoint = {x, y};
  auto direction = [this](TPoint p) {
    if (Horizontal()) return p.x < FThumbRect.left ? 4 : p.x >= FThumbRect.right ? 3 : 0;
    return p.y < FThumbRect.top ? 3 : p.y >= FThumbRect.bottom ? 4 : 0;
  };
  FPagingDirection = direction(FLastPoint);
  PagingStep();
}

// Runs once for the press and again for each timer tick. The side of the thumb on which the
// pointer lies is tested anew, because the thumb moves towards it: once it reaches or passes the
// pointer, stepping pauses. The timer keeps running, so moving the pointer further on in the same
// direction resumes it.
void TskSkinSlider::PagingStep() {
  const int32_t now = Horizontal() ? (FLastPoint.x < FThumbRect.left     ? 4
                                      : FLastPoint.x >= FThumbRect.right ? 3
                                                                         : 0)
                                   : (FLastPoint.y < FThumbRect.top       ? 3
                                      : FLastPoint.y >= FThumbRect.bottom ? 4
                                                                          : 0);
  if (now != FPagingDirection) return;
  StepValue(FPagingDirection);
  if (!FTimerOn && HandleAllocated()) {
    SetTimer(Handle(), kPagingTimer, kPagingInterval, nullptr);
    FTimerOn = true;
  }
}

void TskSkinSlider::EndPaging() {
  // MouseUp calls this for every button, paging or not, so without paging it must neither release
  // the capture nor fire OnChanged.
  if (!FPaging) return;
  if (FTimerOn && HandleAllocated()) KillTimer(Handle(), kPagingTimer);
  FTimerOn = FPaging = false;
  ReleaseCapture();
  Changed();
}

void TskSkinSlider::MouseMove(TShiftState shift, int x, int y) {
  if (FDragging && (shift & ssLeft))
    ThumbMouseMove(shift, x, y);
  else if (FPaging)
    FLastPoint = {x, y};
  TskSkinControl::MouseMove(shift, x, y);
}

void TskSkinSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  EndPaging();
  if (FDragging) ThumbMouseUp(button, shift, x, y);
  TskSkinControl::MouseUp(button, shift, x, y);
}

void TskSkinSlider::ThumbMouseDown(TMouseButton button, TShiftState, int x, int y) {
  if (CanFocus()) SetFocus();
  if (button != mbLeft || !AllowUserChange()) return;
  FDragging = FThumbPressed = true;
  // Remembers where the thumb was gripped so that it does not jump to the pointer: pressed at 72
  // with its left edge at 68, the offset is 4, and a move to 90 asks for position 86.
  FDragOffset = Horizontal() ? x - FThumbRect.left : y - FThumbRect.top;
  if (HandleAllocated()) InvalidateRect(Handle(), &FThumbRect, FALSE);
  Update();
}

void TskSkinSlider::ThumbMouseMove(TShiftState shift, int x, int y) {
  if ((shift & ssLeft) && AllowUserChange()) MoveThumb((Horizontal() ? x : y) - FDragOffset);
}

void TskSkinSlider::ThumbMouseUp(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft) return;
  // Reset before the permission test below, so a drag ends even if changes have been forbidden
  // meanwhile.
  FDragging = FThumbPressed = false;
  if (HandleAllocated()) InvalidateRect(Handle(), &FThumbRect, FALSE);
  Update();
  if (AllowUserChange()) Changed();
}

// Plain keys only; combinations with Shift, Alt or Ctrl go to the base class untouched.
void TskSkinSlider::KeyDown(WORD& key, TShiftState shift) {
  if (!(shift & ssShift) && !(shift & ssAlt) && !(shift & ssCtrl)) {
    int32_t kind = 0;
    if (key == VK_HOME) kind = 1;
    if (key == VK_END) kind = 2;
    // Page Up and Page Down page as a press on the ruler does, whatever the orientation.
    if (key == VK_PRIOR) kind = 3;
    if (key == VK_NEXT) kind = 4;
    if (Horizontal() && key == VK_LEFT) kind = 4;
    if (Horizontal() && key == VK_RIGHT) kind = 3;
    if (!Horizontal() && key == VK_UP) kind = 3;
    if (!Horizontal() && key == VK_DOWN) kind = 4;
    if (kind != 0 && AllowUserChange()) {
      // Zero marks the key as used for the base call below. When changes are not allowed the key
      // is passed on as it came.
      key = 0;
      StepValue(kind);
      Changed();
    }
  }
  TskSkinControl::KeyDown(key, shift);
}

void TskSkinSlider::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // Without this a dialog would take the arrow keys to move the focus between controls.
      message.Result = DLGC_WANTARROWS;
      return;
    case WM_TIMER:
      // A tick already in the queue when the timer is killed can still arrive; FPaging is false by
      // then and it is dropped.
      if (FPaging) PagingStep();
      return;
    case WM_SIZE:
      // The base class handles the new size first; the geometry then follows from it.
      TskSkinControl::Dispatch(message);
      if (!ComponentState().Contains(csReading)) UpdateGeometry();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TskSkinControl::Dispatch(message);
      if (FOptions & (1u << soShowFocus)) Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TskSkinControl::Dispatch(message);
      Invalidate();
      return;
    case WM_MOVE:
      // A transparent slider shows what lies under its new place.
      TskSkinControl::Dispatch(message);
      if (FTransparent) Invalidate();
      return;
    case SKM_PARENTBGCHANGED:
      if (FTransparent) Repaint();
      return;
    default:
      TskSkinControl::Dispatch(message);
  }
}

const TPropertyTable& TskSkinSlider::StaticProperties() {
  using C = TskSkinSlider;
  // Built on the first call and shared by all sliders, with the base class's table as its parent.
  // The second function of each picture entry tests that picture's bit in UserImages, so 1, 2, 4
  // and 8 must match the picture indexes 0 to 3.
  static const TPropertyTable table = [] {
    TPropertyTable t(&TskSkinControl::StaticProperties());
    t.Integer<C>("MinValue", &C::MinValue, &C::SetMinValue, 0)
        .Integer<C>("MaxValue", &C::MaxValue, &C::SetMaxValue, 100)
        .Integer<C>("Increment", &C::Increment, &C::SetIncrement, 10)
        .Integer<C>("Value", &C::Value, &C::SetValue, 0)
        .Enum<C>(
            "Orientation", &C::Orientation, [](C& c, int v) { c.SetOrientation(static_cast<TskSliderOrientation>(v)); },
            {"soHorizontal", "soVertical"}, soHorizontal)
        // Both always written, defaults or not.
        .Boolean<C>("UseSkinThumb", &C::UseSkinThumb, &C::UseSkinThumb)
        .Boolean<C>("Transparent", &C::Transparent, &C::SetTransparent)
        .Set<C>("Options", &C::Options, &C::SetOptions,
                {"soShowFocus", "soShowPoints", "soSmooth", "soRulerOpaque", "soThumbOpaque"},
                (1u << soShowFocus) | (1u << soShowPoints) | (1u << soSmooth))
        .Integer<C>("NumThumbStates", &C::NumThumbStates, &C::SetNumThumbStates, 2)
        .Integer<C>("EdgeSize", &C::EdgeSize, &C::SetEdgeSize, 2)
        .Object<C>(
            "ImageHThumb", [](C& c) { return c.Image(0); }, [](C& c) { return c.UserImages() & 1; })
        .Object<C>(
            "ImageHRuler", [](C& c) { return c.Image(1); }, [](C& c) { return c.UserImages() & 2; })
        .Object<C>(
            "ImageVThumb", [](C& c) { return c.Image(2); }, [](C& c) { return c.UserImages() & 4; })
        .Object<C>(
            "ImageVRuler", [](C& c) { return c.Image(3); }, [](C& c) { return c.UserImages() & 8; })
        .Event<C>("OnChange", &C::OnChange)
        .Event<C>("OnChanged", &C::OnChanged)
        .Event<C>("OnDrawPoints", &C::OnDrawPoints);
    return t;
  }();
  return table;
}
