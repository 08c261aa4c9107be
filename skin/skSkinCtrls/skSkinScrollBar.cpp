// The scroll bar of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinScrollBar.h"

#include <algorithm>

#include "platform/classlib/Forms.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skUtils.h"

namespace {

// Draws and runs a scroll bar, either in a plain look or from a skin description. CalcRects turns
// range, position and page into the part rectangles that painting and hit testing both read from
// FParts. In the other direction, mouse, timer, key and wheel input ends in SetPosition, which
// clamps the value, repaints and raises OnChange. FDownPart, FActivePart and FTimerMode carry a
// press from MouseDown through MouseMove and TimerTick to MouseUp. The rectangles are only as
// fresh as the last CalcRects, so code that moves the position and then compares against the thumb
// has to call it again.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds from the press to the first timer tick; TimerTick then switches to kRepeatInterval.
constexpr uint32_t kFirstDelay = 500;
constexpr uint32_t kRepeatInterval = 50;
// The plain look's buttons and shortest thumb.
constexpr int32_t kPlainButton = 16;

// TColor keeps blue in the high byte and red in the low one, so 0xB59385 reads backwards: B5 is
// blue 181, 93 green 147, 85 red 133.
constexpr TColor kPressedFill = 0xB59385;  // RGB(133, 147, 181)
constexpr TColor kHotFill = 0xD2BDB6;      // RGB(182, 189, 210)

// Right and bottom edges are outside, so a point on the border of two adjoining parts belongs to
// just one of them.
bool Contains(const TRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Starts as a horizontal bar of 200 by 19 that Tab skips; SetCanFocused turns the tab stop on.
TskSkinScrollBar::TskSkinScrollBar(TComponent* owner) : TskSkinCustomControl(owner) {
  SetSeparateEdgePainting(false);
  SetSkinDataName("hscrollbar");
  SetDefaultHeight(19);
  SetTabStop(false);
  SetBounds(Left(), Top(), 200, 19);
}

// Stops the timer here, while the window handle that KillTimer needs can still exist.
TskSkinScrollBar::~TskSkinScrollBar() { StopTimer(); }

// ---- values

void TskSkinScrollBar::SetPosition(int32_t value) {
  // The clamped value is what gets compared, so stepping on at either end of the range neither
  // repaints nor raises OnChange.
  const int32_t newPos = value < FMin ? FMin : std::min(value, HighestPosition());
  if (newPos == FPosition) return;
  FPosition = newPos;
  Repaint();
  if (OnChange) OnChange(this);
}

// Stores the three limits before clamping, because HighestPosition depends on them. Unlike
// SetPosition it repaints even when nothing changed and does not raise OnChange.
void TskSkinScrollBar::SetRange(int32_t min, int32_t max, int32_t position, int32_t pageSize) {
  FMin = min;
  FMax = max;
  FPageSize = pageSize;
  FPosition = position < FMin ? FMin : std::min(position, HighestPosition());
  Repaint();
}

// Raises the position to the new minimum if needed, without raising OnChange.
void TskSkinScrollBar::SetMin(int32_t value) {
  FMin = value;
  if (FPosition < FMin) FPosition = FMin;
  Repaint();
}

// The position stays at or below the highest one (Max - PageSize + 1 with a page), not below Min.
void TskSkinScrollBar::SetMax(int32_t value) {
  FMax = value;
  if (FPosition > HighestPosition()) FPosition = std::max(HighestPosition(), FMin);
  Repaint();
}

// The page must fit beside the position counted from Min.
void TskSkinScrollBar::SetPageSize(int32_t value) {
  // A page that does not fit is ignored and the old one stays. With Min 0, Max 99 and Position 90,
  // a page of 10 is taken (100 >= 10 + 90) and one of 11 is not.
  if (FMax - FMin + 1 >= value + (FPosition - FMin)) FPageSize = value;
  Repaint();
}

// At design time a change of direction also swaps the skin name, width and height. At run time
// only the direction changes, and the name and bounds stay as they were set.
void TskSkinScrollBar::SetKind(TScrollBarKind value) {
  if (value == FKind) return;
  FKind = value;
  if (ComponentState().Contains(csDesigning)) {
    SetSkinDataName(value == sbVertical ? "vscrollbar" : "hscrollbar");
    SetBounds(Left(), Top(), Height(), Width());
    if (value == sbVertical) {
      // The default thickness moves to the other axis; it must be read before its old place is set
      // to 0.
      SetDefaultWidth(DefaultHeight());
      SetDefaultHeight(0);
    } else {
      SetDefaultHeight(DefaultWidth());
      SetDefaultWidth(0);
    }
  }
  Repaint();
}

// At run time switches to BothSkinDataName and back. The former name is saved on switching on, and
// if it was empty the current name is kept on switching off.
void TskSkinScrollBar::SetBoth(bool value) {
  if (value == FBoth) return;
  FBoth = value;
  if (!ComponentState().Contains(csDesigning)) {
    if (value) {
      FSavedSkinDataName = SkinDataName();
      SetSkinDataName(BothSkinDataName);
    } else if (!FSavedSkinDataName.empty()) {
      SetSkinDataName(FSavedSkinDataName);
    }
  }
  // The name may have changed, so the description is looked up again before deciding between the
  // plain repaint and the full skin change.
  LookUpSkinIndex();
  if (SkinIndex() == -1)
    Repaint();
  else
    ApplySkinChange();
}

// Negative widths are ignored. Only the plain layout in CalcRects uses the marker, so a skinned
// bar needs no repaint.
void TskSkinScrollBar::SetBothMarkerWidth(int32_t value) {
  if (value < 0) return;
  FBothMarkerWidth = value;
  if (SkinIndex() == -1) Repaint();
}

void TskSkinScrollBar::SetCanFocused(bool value) {
  FCanFocused = value;
  SetTabStop(value);
}

// ---- look-up and geometry

void TskSkinScrollBar::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  auto* d = dynamic_cast<TskDataSkinScrollBarControl*>(Description());
  if (!d) return;
  auto orElse = [](const TRect& r, const TRect& fallback) { return RectIsEmpty(r) ? fallback : r; };
  FTrackArea = d->TrackArea;
  FUpButtonRect = d->UpButtonRect;
  FActiveUpButtonRect = d->ActiveUpButtonRect;
  FDownUpButtonRect = orElse(d->DownUpButtonRect, d->ActiveUpButtonRect);
  FDownButtonRect = d->DownButtonRect;
  FActiveDownButtonRect = d->ActiveDownButtonRect;
  FDownDownButtonRect = orElse(d->DownDownButtonRect, d->ActiveDownButtonRect);
  FThumbRect = d->ThumbRect;
  FActiveThumbRect = orElse(d->ActiveThumbRect, d->ThumbRect);
  // Falls back to the resolved active rectangle, so it must follow the line above: a skin that
  // gives only ThumbRect uses it for all three states. The glyph rectangles below chain the same
  // way.
  FDownThumbRect = orElse(d->DownThumbRect, FActiveThumbRect);
  FThumbOffset1 = d->ThumbOffset1;
  FThumbOffset2 = d->ThumbOffset2;
  FThumbTransparent = d->ThumbTransparent;
  FThumbTransparentColor = d->ThumbTransparentColor;
  FThumbStretchEffect = d->ThumbStretchEffect;
  FThumbMinSize = d->ThumbMinSize;
  FThumbMinPageSize = d->ThumbMinPageSize;
  FGlyphRect = d->GlyphRect;
  FActiveGlyphRect = orElse(d->ActiveGlyphRect, d->GlyphRect);
  FDownGlyphRect = orElse(d->DownGlyphRect, FActiveGlyphRect);
  FGlyphTransparent = d->GlyphTransparent;
  FGlyphTransparentColor = d->GlyphTransparentColor;
}

void TskSkinScrollBar::FitSkinGeometry(int32_t& W, int32_t& H) {
  TskSkinCustomControl::FitSkinGeometry(W, H);
  CalcRects();
}

// The thumb's length, travel and offset along a track of `trackLength` starting at `trackStart`;
// `minLength` is the shortest thumb, `fixedLength` the thumb without a page.
void TskSkinScrollBar::ThumbGeometry(int32_t trackLength, int32_t minLength, int32_t fixedLength,
                                     bool pageOneWhenFull) {
  const double P = FMax == FMin ? 0.0 : static_cast<double>(FPosition - FMin) / (FMax - FMin);
  int32_t L;
  double Q;
  if (FPageSize == 0) {
    L = fixedLength;
    Q = P;
  } else {
    const int32_t range = FMax - FMin + 1;
    // Max equal to Min - 1 makes the range 0, which must not become a divisor.
    const double factor = range == 0 ? 0.0 : static_cast<double>(FPageSize) / range;
    L = std::max(static_cast<int32_t>(Round(trackLength * factor)), minLength);
    const int32_t top = FMax - FPageSize + 1;
    // A page that covers the whole range leaves no travel to divide by, so the caller picks the
    // end: 1 for the horizontal bar, 0 for the vertical one.
    Q = FMin < top ? static_cast<double>(FPosition - FMin) / (top - FMin) : (pageOneWhenFull ? 1.0 : 0.0);
  }
  // The same half is taken on both sides of the centre, so an odd length loses a pixel: 41 gives a
  // thumb of 40.
  const int32_t half = L / 2;
  const int32_t start = Vertical() ? FTrackRect.top : FTrackRect.left;
  const int32_t end = Vertical() ? FTrackRect.bottom : FTrackRect.right;
  FThumbMin = start + half;
  FThumbMax = end - half;
  FThumbOffset = static_cast<int32_t>(Round((FThumbMax - FThumbMin) * Q));
  const int32_t centre = FThumbMin + FThumbOffset;
  TRect& t = FParts[kThumb].R;
  if (Vertical()) {
    t.top = centre - half;
    t.bottom = centre + half;
  } else {
    t.left = centre - half;
    t.right = centre + half;
  }
}

// Lays out the parts for the current size, range and position. The "down" button, which lowers the
// position, sits at the left or top in the plain look, and the "up" button at the right or bottom.
void TskSkinScrollBar::CalcRects() {
  const int32_t W = Width(), H = Height();
  TRect& up = FParts[kUpButton].R;
  TRect& down = FParts[kDownButton].R;
  TRect& thumb = FParts[kThumb].R;
  if (SkinIndex() == -1) {
    if (!Vertical()) {
      // With FBoth the marker's width stays free at the right end. Without it, a width of 200
      // gives buttons at 1..17 and 183..199 and a track from 17 to 183.
      const int32_t w = FBoth ? W - FBothMarkerWidth : W;
      down = {1, 1, 1 + kPlainButton, H - 1};
      up = {w - 1 - kPlainButton, 1, w - 1, H - 1};
      FTrackRect = {1 + kPlainButton, 1, w - 1 - kPlainButton, H - 1};
      thumb.top = FTrackRect.top;
      thumb.bottom = FTrackRect.bottom;
      ThumbGeometry(WidthOfRect(FTrackRect), kPlainButton, kPlainButton, true);
    } else {
      down = {1, 1, W - 1, 1 + kPlainButton};
      up = {1, H - 1 - kPlainButton, W - 1, H - 1};
      FTrackRect = {1, 1 + kPlainButton, W - 1, H - 1 - kPlainButton};
      thumb.left = FTrackRect.left;
      thumb.right = FTrackRect.right;
      ThumbGeometry(HeightOfRect(FTrackRect), kPlainButton, kPlainButton, false);
    }
    return;
  }
  const TskSkinFrame& f = Frame();
  int32_t TW = WidthOfRect(FThumbRect), TH = HeightOfRect(FThumbRect);
  up = FUpButtonRect;
  down = FDownButtonRect;
  FTrackRect = FTrackArea;
  if (!Vertical()) {
    if (FThumbMinSize != 0) TW = FThumbMinSize;
    // Skin rectangles are measured on the unstretched skin, so the extra width goes to the track,
    // and only buttons beyond the right corner point move. With a skin of 100 and a bar of 150, a
    // track of 20..80 becomes 20..130, and both buttons may sit at the same end.
    const int32_t DW = W - WidthOfRect(f.SkinRect);
    FTrackRect.right += DW;
    if (up.left > f.RightTopPoint.x) OffsetRect(&up, DW, 0);
    if (down.left > f.RightTopPoint.x) OffsetRect(&down, DW, 0);
    // Without a page the thumb has a fixed length: FThumbMinPageSize if the skin gives one, else
    // the minimum length.
    const int32_t fixed = FPageSize == 0 && FThumbMinPageSize != 0 ? FThumbMinPageSize : TW;
    thumb.top = FTrackRect.top + HeightOfRect(FTrackRect) / 2 - TH / 2;
    thumb.bottom = thumb.top + TH;
    ThumbGeometry(WidthOfRect(FTrackRect), TW, fixed, true);
  } else {
    if (FThumbMinSize != 0) TH = FThumbMinSize;
    const int32_t DH = H - HeightOfRect(f.SkinRect);
    FTrackRect.bottom += DH;
    if (up.top > f.LeftBottomPoint.y) OffsetRect(&up, 0, DH);
    if (down.top > f.LeftBottomPoint.y) OffsetRect(&down, 0, DH);
    const int32_t fixed = FPageSize == 0 && FThumbMinPageSize != 0 ? FThumbMinPageSize : TH;
    thumb.left = FTrackRect.left + WidthOfRect(FTrackRect) / 2 - TW / 2;
    thumb.right = thumb.left + TW;
    ThumbGeometry(HeightOfRect(FTrackRect), TH, fixed, false);
  }
}

// Turns a drag distance back into a position, the reverse of ThumbGeometry. The two modes take
// different offsets: without a page the caller has already added FDragOffset, with a page it is
// added here.
int32_t TskSkinScrollBar::PositionFromOffset(int32_t offset) {
  if (FPageSize == 0) {
    const int32_t travel = FThumbMax - FThumbMin;
    const double ratio = travel <= 0 ? 0.0 : std::clamp(static_cast<double>(offset) / travel, 0.0, 1.0);
    return FMin + static_cast<int32_t>(Round((FMax - FMin) * ratio));
  }
  const TRect& t = FParts[kThumb].R;
  const int32_t length = Vertical() ? HeightOfRect(t) : WidthOfRect(t);
  const int32_t start = Vertical() ? FTrackRect.top : FTrackRect.left;
  const int32_t end = Vertical() ? FTrackRect.bottom : FTrackRect.right;
  FThumbMin = start + length / 2;
  FThumbMax = end - length / 2;
  const int32_t travel = FThumbMax - FThumbMin;
  // Clamping holds the position at an end when the mouse goes past the track. Example: range 0 to
  // 99, page 20, travel 160, FDragOffset 80 and a drag of 40 give 120 / 160 = 0.75, so position 60
  // of 80.
  const double ratio = travel <= 0 ? 0.0 : std::clamp(static_cast<double>(offset + FDragOffset) / travel, 0.0, 1.0);
  return FMin + static_cast<int32_t>(Round((FMax - FMin - FPageSize + 1) * ratio));
}

// ---- painting

void TskSkinScrollBar::DrawPart(TCanvas* canvas, int32_t part) {
  const TPart& p = FParts[part];
  if (RectIsEmpty(p.R)) return;
  const bool focusedThumb = part == kThumb && FCanFocused && Focused();
  // A held button looks pressed only while the mouse is over it, but a held thumb stays pressed
  // when the mouse strays off it, and a focused thumb looks pressed too.
  const bool pressed = (p.Down && p.MouseIn) || (part == kThumb && (p.Down || focusedThumb));
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(pressed ? kPressedFill : p.MouseIn ? kHotFill : clBtnFace);
  canvas->FillRect(p.R);
  canvas->Brush()->SetColor(pressed || p.MouseIn ? clNavy : clBtnShadow);
  canvas->FrameRect(p.R);
  if (part == kThumb) return;
  const TRect inside{p.R.left + 1, p.R.top + 1, p.R.right - 1, p.R.bottom - 1};
  const int32_t direction = part == kUpButton ? (Vertical() ? 4 : 2) : (Vertical() ? 3 : 1);
  DrawArrowGlyph(canvas, inside, clBlack, direction);
}

void TskSkinScrollBar::DrawPlainImage(TBitmap& bitmap) {
  // SetPosition and the range setters only ask for a repaint, so the rectangles are brought up to
  // date here.
  CalcRects();
  TCanvas* canvas = bitmap.Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect({0, 0, bitmap.Width(), bitmap.Height()});
  // A disabled bar shows its buttons but no thumb.
  if (Enabled()) DrawPart(canvas, kThumb);
  DrawPart(canvas, kUpButton);
  DrawPart(canvas, kDownButton);
}

void TskSkinScrollBar::DrawSkinImage(TBitmap& bitmap) {
  TskSkinCustomControl::DrawSkinImage(bitmap);
  CalcRects();
  TBitmap* picture = SkinPicture();
  if (!picture || picture->Empty()) return;
  TCanvas* canvas = bitmap.Canvas();
  for (int32_t part : {kUpButton, kDownButton}) {
    const TPart& p = FParts[part];
    // Stays empty for a button at rest, so nothing is copied and the base class's image shows
    // there.
    TRect source{};
    if (p.Down && p.MouseIn)
      source = part == kUpButton ? FDownUpButtonRect : FDownDownButtonRect;
    else if (p.MouseIn)
      source = part == kUpButton ? FActiveUpButtonRect : FActiveDownButtonRect;
    if (!RectIsEmpty(source)) canvas->CopyRect(p.R, picture->Canvas(), source);
  }
  if (!Enabled()) return;
  const TPart& t = FParts[kThumb];
  const bool down = t.Down || (FCanFocused && Focused());
  const TRect source = down ? FDownThumbRect : t.MouseIn ? FActiveThumbRect : FThumbRect;
  const TRect glyph = down ? FDownGlyphRect : t.MouseIn ? FActiveGlyphRect : FGlyphRect;
  const int32_t W = WidthOfRect(t.R), H = HeightOfRect(t.R);
  if (W <= 0 || H <= 0 || RectIsEmpty(source)) return;
  TBitmap image;
  image.SetSize(W, H);
  // A page or a fixed length makes the thumb differ from its picture, so it is built to size from
  // the two offsets; otherwise the picture is copied.
  if (FPageSize != 0 || FThumbMinPageSize != 0) {
    if (Vertical())
      CreateVSkinImage(FThumbOffset1, FThumbOffset2, image, *picture, source, W, H, FThumbStretchEffect);
    else
      CreateHSkinImage(FThumbOffset1, FThumbOffset2, image, *picture, source, W, H, FThumbStretchEffect);
  } else {
    image.Canvas()->CopyRect({0, 0, W, H}, picture->Canvas(), source);
  }
  // The glyph is left out once the thumb is no longer than it, so it cannot spill over the thumb's
  // ends.
  const bool fits = Vertical() ? HeightOfRect(glyph) < H : WidthOfRect(glyph) < W;
  if (!RectIsEmpty(glyph) && fits) {
    TBitmap g;
    g.SetSize(WidthOfRect(glyph), HeightOfRect(glyph));
    g.Canvas()->CopyRect({0, 0, g.Width(), g.Height()}, picture->Canvas(), glyph);
    if (FGlyphTransparent) {
      g.SetTransparentMode(tmFixed);
      g.SetTransparentColor(FGlyphTransparentColor);
      g.SetTransparent(true);
    }
    image.Canvas()->Draw(W / 2 - g.Width() / 2, H / 2 - g.Height() / 2, &g);
  }
  if (FThumbTransparent) {
    image.SetTransparentMode(tmFixed);
    image.SetTransparentColor(FThumbTransparentColor);
    image.SetTransparent(true);
  }
  canvas->Draw(t.R.left, t.R.top, &image);
}

// ---- the repeat timer

void TskSkinScrollBar::StartTimer(uint32_t milliseconds) {
  if (!HandleAllocated()) return;
  SetTimer(Handle(), kRepeatTimer, milliseconds, nullptr);
  FTimerOn = true;
}

// Also clears the mode, so a stopped repeat cannot be resumed; PartMouseLeave kills the timer
// itself to keep the mode.
void TskSkinScrollBar::StopTimer() {
  if (FTimerOn && HandleAllocated()) KillTimer(Handle(), kRepeatTimer);
  FTimerOn = false;
  FTimerMode = 0;
}

// Moves towards Max. A handler in OnUpButtonClick replaces the step, so the position then moves
// only if the handler moves it.
void TskSkinScrollBar::StepUp() {
  if (OnUpButtonClick)
    OnUpButtonClick(this);
  else
    SetPosition(FPosition + SmallChange);
}

void TskSkinScrollBar::StepDown() {
  if (OnDownButtonClick)
    OnDownButtonClick(this);
  else
    SetPosition(FPosition - SmallChange);
}

// Runs one repeat step for the mode set at the press: 1 and 2 are the down and up buttons, 3 and 4
// paging towards Min and Max.
void TskSkinScrollBar::TimerTick() {
  // The first tick only shortens the interval, so the first repeated step comes about 550 ms after
  // the press.
  if (FFirstTick) {
    FFirstTick = false;
    StartTimer(kRepeatInterval);
    return;
  }
  const TRect& t = FParts[kThumb].R;
  switch (FTimerMode) {
    case 1:
      StepDown();
      break;
    case 2:
      StepUp();
      break;
    case 3:
      // The thumb may have slid under a resting mouse, so the hover state is worked out again
      // without a mouse move.
      TestActive(FLastMouse.x, FLastMouse.y);
      if (Vertical() ? FLastMouse.y < t.top : FLastMouse.x < t.left) {
        SetPosition(FPosition - LargeChange);
        // The next tick compares the mouse with the thumb, so its rectangle must follow the new
        // position now; paging ends once the thumb reaches the mouse.
        CalcRects();
        if (OnPageUp) OnPageUp(this);
      } else {
        StopTimer();
      }
      break;
    case 4:
      TestActive(FLastMouse.x, FLastMouse.y);
      if (Vertical() ? FLastMouse.y > t.bottom : FLastMouse.x > t.right) {
        SetPosition(FPosition + LargeChange);
        CalcRects();
        if (OnPageDown) OnPageDown(this);
      } else {
        StopTimer();
      }
      break;
    default:
      break;
  }
}

// ---- mouse

int32_t TskSkinScrollBar::PartAt(int32_t x, int32_t y) const {
  for (int32_t part : {kThumb, kUpButton, kDownButton})
    if (Contains(FParts[part].R, x, y)) return part;
  return -1;
}

// Marks the part as held. The thumb begins a drag from its present offset; a button steps at once
// and then repeats by timer.
void TskSkinScrollBar::ButtonDown(int32_t part, int32_t x, int32_t y) {
  FParts[part].Down = true;
  Repaint();
  if (part == kThumb) {
    FDragStart = Vertical() ? y : x;
    FDragOffset = FThumbOffset;
    FDragging = true;
    Repaint();
    return;
  }
  if (part == kUpButton) {
    StepUp();
    FTimerMode = 2;
  } else {
    StepDown();
    FTimerMode = 1;
  }
  StartTimer(kFirstDelay);
}

void TskSkinScrollBar::ButtonUp(int32_t part) {
  FParts[part].Down = false;
  // If the mouse is no longer over the released part, its hover look is dropped too.
  if (part != FActivePart) FParts[part].MouseIn = false;
  Repaint();
  if (part == kThumb)
    FDragging = false;
  else
    StopTimer();
}

void TskSkinScrollBar::PartMouseEnter(int32_t part) {
  FParts[part].MouseIn = true;
  Repaint();
  // A held button resumes its steps.
  if (part != kThumb && FParts[part].Down) StartTimer(kRepeatInterval);
}

void TskSkinScrollBar::PartMouseLeave(int32_t part) {
  FParts[part].MouseIn = false;
  Repaint();
  // A held button pauses: the timer stops, its mode stays.
  if (part != kThumb && FParts[part].Down && FTimerOn && HandleAllocated()) {
    KillTimer(Handle(), kRepeatTimer);
    FTimerOn = false;
  }
}

void TskSkinScrollBar::TestActive(int32_t x, int32_t y) {
  FOldActivePart = FActivePart;
  FActivePart = PartAt(x, y);
  // While a part is held no other part can become active: dragging the thumb over a button gives
  // -1, so the button does not light up.
  if (FDownPart != -1 && FActivePart != FDownPart) FActivePart = -1;
  if (FActivePart == FOldActivePart) return;
  if (FOldActivePart != -1) PartMouseLeave(FOldActivePart);
  if (FActivePart != -1) PartMouseEnter(FActivePart);
}

// Gives the press to a part, or to the track as paging; a press elsewhere does nothing more.
void TskSkinScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  FMousePressed = true;
  // Drags and held steps follow the mouse beyond the bar until the release.
  if (HandleAllocated()) SetCapture(Handle());
  // The hit test below needs rectangles that match the current size and position.
  CalcRects();
  FTimerMode = 0;
  FFirstTick = true;
  FLastMouse = {x, y};
  const int32_t part = PartAt(x, y);
  if (part != -1) {
    FDownPart = part;
    ButtonDown(part, x, y);
    return;
  }
  if (!Contains(FTrackRect, x, y)) return;
  const TRect& t = FParts[kThumb].R;
  // Neither a button nor the thumb was hit, so the bar pages once towards the mouse now and
  // repeats after the first delay. OnPageUp and OnPageDown report the move rather than replace it.
  if (Vertical() ? y < t.top : x < t.left) {
    SetPosition(FPosition - LargeChange);
    FTimerMode = 3;
    StartTimer(kFirstDelay);
    if (OnPageUp) OnPageUp(this);
  } else {
    SetPosition(FPosition + LargeChange);
    FTimerMode = 4;
    StartTimer(kFirstDelay);
    if (OnPageDown) OnPageDown(this);
  }
}

void TskSkinScrollBar::MouseMove(TShiftState shift, int x, int y) {
  FLastMouse = {x, y};
  TestActive(x, y);
  if (FDragging) {
    int32_t offset = (Vertical() ? y : x) - FDragStart;
    // Only for the mode without a page; PositionFromOffset adds the offset itself otherwise, and
    // adding it twice would make the thumb jump.
    if (FPageSize == 0) offset += FDragOffset;
    SetPosition(PositionFromOffset(offset));
  }
  TskSkinCustomControl::MouseMove(shift, x, y);
}

void TskSkinScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseUp(button, shift, x, y);
  if (button == mbLeft && HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  FMousePressed = false;
  // Paging holds no part, so ButtonUp would not stop its timer.
  if (FTimerMode == 3 || FTimerMode == 4) StopTimer();
  const int32_t part = FDownPart;
  if (part != -1) ButtonUp(part);
  FDownPart = -1;
  // Fires once when the thumb is let go, even if it was clicked without moving; OnChange reports
  // the moves in between.
  if (button == mbLeft && part == kThumb && OnLastChange) OnLastChange(this);
}

void TskSkinScrollBar::KeyDown(WORD& key, TShiftState shift) {
  TskSkinCustomControl::KeyDown(key, shift);
  if (!FCanFocused) return;
  if (key == VK_LEFT || key == VK_UP) SetPosition(FPosition - SmallChange);
  if (key == VK_RIGHT || key == VK_DOWN) SetPosition(FPosition + SmallChange);
}

// ---- messages

void TskSkinScrollBar::WndProc(TMessage& message) {
  // Takes the focus before the press is handled. If the focus does not arrive, the click is
  // dropped and no drag or step begins.
  if (FCanFocused && (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) &&
      !ComponentState().Contains(csDesigning) && !Focused()) {
    if (HandleAllocated()) ::SetFocus(Handle());
    if (!Focused()) return;
  }
  TskSkinCustomControl::WndProc(message);
}

void TskSkinScrollBar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      TskSkinCustomControl::Dispatch(message);
      if (message.WParam == kRepeatTimer) TimerTick();
      return;
    case WM_MOUSEWHEEL:
      if (FCanFocused && Focused()) {
        // The high word is signed: rolling away from the user is positive and moves towards Min.
        // One message is one SmallChange, whatever the size of the delta.
        const auto delta = static_cast<int16_t>(HIWORD(message.WParam));
        SetPosition(delta > 0 ? FPosition - SmallChange : FPosition + SmallChange);
        message.Result = 1;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TskSkinCustomControl::Dispatch(message);
      // The focused thumb is drawn as pressed, so gaining or losing the focus changes the picture.
      if (FCanFocused) Repaint();
      return;
    case CM_ENABLEDCHANGED:
      TskSkinCustomControl::Dispatch(message);
      Repaint();
      return;
    // Claims the arrow keys for KeyDown; otherwise the form would use them to move the focus
    // between controls.
    case CM_WANTSPECIALKEY:
      if (FCanFocused) {
        const auto key = static_cast<WORD>(message.WParam);
        if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
          message.Result = 1;
          return;
        }
      }
      break;
    case CM_MOUSELEAVE: {
      TskSkinCustomControl::Dispatch(message);
      // A held or dragged part keeps its state here, since the captured mouse still reports its
      // moves.
      if (FActivePart != -1 && FDownPart == -1 && !FDragging) {
        FParts[FActivePart].MouseIn = false;
        Repaint();
        FActivePart = -1;
      }
      // Only the page-down repeat stops when the mouse leaves.
      if (FMousePressed && FTimerMode == 4) StopTimer();
      return;
    }
    default:
      break;
  }
  TskSkinCustomControl::Dispatch(message);
}

// Adds this bar's properties to the base class's table. Values with a setter are clamped against
// the limits in force at that moment, so a Position assigned before a larger Max is cut to the old
// one. SmallChange and LargeChange are written straight to their fields.
const TPropertyTable& TskSkinScrollBar::StaticProperties() {
  using C = TskSkinScrollBar;
  // Built once, on the first call, and shared by all bars.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Enum<C>("Kind", &C::Kind, [](C& c, int v) { c.SetKind(static_cast<TScrollBarKind>(v)); },
                   {"sbHorizontal", "sbVertical"})
          .Integer<C>("Min", &C::Min, &C::SetMin)
          .Integer<C>("Max", &C::Max, &C::SetMax)
          .Integer<C>("Position", &C::Position, &C::SetPosition)
          .Integer<C>("PageSize", &C::PageSize, &C::SetPageSize)
          .Integer<C>("SmallChange", &C::SmallChange, &C::SmallChange)
          .Integer<C>("LargeChange", &C::LargeChange, &C::LargeChange)
          .Boolean<C>("Both", &C::Both, &C::SetBoth)
          .Integer<C>("BothMarkerWidth", &C::BothMarkerWidth, &C::SetBothMarkerWidth)
          .String<C>("BothSkinDataName", &C::BothSkinDataName, &C::BothSkinDataName)
          .Boolean<C>("CanFocused", &C::CanFocused, &C::SetCanFocused)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnLastChange", &C::OnLastChange)
          .Event<C>("OnUpButtonClick", &C::OnUpButtonClick)
          .Event<C>("OnDownButtonClick", &C::OnDownButtonClick)
          .Event<C>("OnPageUp", &C::OnPageUp)
          .Event<C>("OnPageDown", &C::OnPageDown);
  return table;
}
