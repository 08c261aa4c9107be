/*
 * Surrounds a form with up to four layered popup windows that together show one picture with
 * per-pixel alpha, and lets the user resize the form by dragging them. TskFormLayerBorder checks
 * the skin's description in SetSkin, cuts the picture into strips for the current frame size,
 * makes a window for each strip, places the windows and hands them their images. SetSkin has to
 * come first: showing, updating and moving do nothing while FFrame is null, and updates and moves
 * also need BorderVisible, which Show sets and Hide clears. The windows hold just their drag state
 * and read the form, the bands and the frame data from the border.
 */
#include "skin/skSkinForm/skSkinFormLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skUtils.h"

namespace {

// The fade of ShowAnimated steps on ticks more than 5 ms apart.
constexpr uint32_t kAnimationInterval = 6;

// Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not, so
// two areas that share an edge never both claim a point.
bool Inside(const TPoint& p, int32_t l, int32_t t, int32_t r, int32_t b) {
  return p.x >= l && p.x < r && p.y >= t && p.y < b;
}

// An additional picture of the skin, or nullptr for -1 or an index outside the list.
TBitmap* AdditionalPicture(TskSkinData* data, int32_t index) {
  // The range is tested while the index is still signed, because -1 cast to size_t would become a
  // huge index.
  if (index < 0 || index >= static_cast<int32_t>(data->ActivePictures.size())) return nullptr;
  // An entry that is null or holds an empty bitmap counts as missing too, so callers have a single
  // nullptr case to handle.
  TBitmap* picture = data->ActivePictures[size_t(index)].get();
  return picture && !picture->Empty() ? picture : nullptr;
}

// Copies `source` rows [top, bottom) into `dest` as three pieces: the left corner up to
// `leftX`, the right corner from `rightX`, the middle stretched between them.
void ThreePieces(TskBitmap& source, TskBitmap& dest, int32_t top, int32_t bottom, int32_t leftX, int32_t rightX) {
  // The corners keep their source width and the middle takes up the rest. With a source 100 wide,
  // leftX 20 and rightX 70, the right corner is 30 wide; on a dest of 200 it starts at 170, and
  // source columns 20 to 70 are stretched over 20 to 170.
  const int32_t h = bottom - top, rightW = source.Width - rightX;
  source.DrawRectTo(dest, 0, 0, TRect{0, top, leftX, bottom});
  source.DrawRectTo(dest, dest.Width - rightW, 0, TRect{rightX, top, source.Width, bottom});
  source.StretchDrawTo(dest, TRect{leftX, 0, dest.Width - rightW, h}, TRect{leftX, top, rightX, bottom});
}

// Tiles the strip [left, right) x [top, bottom) of `source` down `dest` from its top; the last
// tile is cut. A strip without rows has nothing to tile.
void TileDown(TskBitmap& source, TskBitmap& dest, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  const int32_t step = bottom - top;
  // A step of zero would never advance y, so this return also keeps the loop below finite.
  if (step <= 0 || right <= left) return;
  // A step of 40 down a dest 100 high copies at 0, 40 and 80, the last time with 20 rows.
  for (int32_t y = 0; y < dest.Height; y += step)
    source.DrawRectTo(dest, 0, y, TRect{left, top, right, top + std::min(step, dest.Height - y)});
}

// The form's window rectangle: the control's bounds follow the window only after its
// WM_WINDOWPOSCHANGED, where the border is moved.
TRect FormRect(TCustomForm* form) {
  // HandleAllocated is tested first, so the handle is not asked of a form that has no window yet.
  // In that case, or when the system call fails, the stored bounds serve.
  RECT r{};
  if (form->HandleAllocated() && GetWindowRect(form->Handle(), &r)) return {r.left, r.top, r.right, r.bottom};
  return form->BoundsRect();
}

}  // namespace

// =============================================================================================
// The side windows

TskFormLayerWindow::TskFormLayerWindow(TskFormLayerBorder* border, TskLayerSide side)
    : TCustomControl(border), Side(side), FBorder(border) {
  // The window stays hidden until PlaceWindows shows it, so it cannot appear before it has been
  // placed.
  SetVisible(false);
}

// Replaces the base styles with those of a bare layered popup. WS_EX_TOOLWINDOW keeps it off the
// taskbar and out of Alt+Tab; WS_EX_LAYERED is needed for the per-pixel alpha image.
void TskFormLayerWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_LAYERED;
  // An ordinary window cannot stand above a topmost one, so the border of a stay-on-top form must
  // be topmost as well.
  if (FBorder->Form() && FBorder->Form()->FormStyle() == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  // Without a border area the windows only show: the mouse goes through to what lies below.
  const TskDataSkinLayerFrame* frame = FBorder->FrameData();
  if (!frame || RectIsEmpty(frame->BorderRect)) params.ExStyle |= WS_EX_TRANSPARENT;
  // With no owner window, the system neither hides nor destroys this window together with the
  // form; Hide and FreeWindows have to do it.
  params.WndParent = nullptr;
}

// Dragging needs a sizeable form in its normal state, not rolled up. MouseDown and MouseMove both
// ask here, so a state change in the middle of a drag also stops the resizing.
bool TskFormLayerWindow::CanResize() const {
  TskSkinForm* s = FBorder->SkinForm();
  return s->IsSizeable() && !s->RolledUp() && s->SkinWindowState() == swsNormal;
}

// The point and the form's bounds are both screen coordinates. Corners are tested before edges and
// reach 3 pixels along and into the form: with the form at 100,100 and bands of 8, the top-left
// corner takes x and y from 92 to 102.
TskLayerHit TskFormLayerWindow::HitTest(TPoint p) const {
  TCustomForm* f = FBorder->Form();
  if (!f) return lhNone;
  const int32_t l = f->Left(), t = f->Top(), r = l + f->Width(), b = t + f->Height();
  const int32_t lb = FBorder->LeftBand, tb = FBorder->TopBand, rb = FBorder->RightBand, bb = FBorder->BottomBand;
  auto sides = [&]() {
    if (l - lb <= p.x && p.x < l) return lhLeft;
    if (r < p.x && p.x <= r + rb) return lhRight;
    return lhNone;
  };
  switch (Side) {
    case lsLeft:
      // This window lies wholly to the left of the form, so just the outer limit of the band needs
      // a test. Picture columns beyond the band do not resize.
      return p.x >= l - lb ? lhLeft : lhNone;
    case lsRight:
      return p.x <= r + rb ? lhRight : lhNone;
    case lsTop:
      if (Inside(p, l - lb, t - tb, l + 3, t + 3)) return lhTopLeft;
      if (Inside(p, l, t - tb, r, t)) return lhTop;
      if (Inside(p, r - 3, t - tb, r + rb, t + 3)) return lhTopRight;
      // The strip's height comes from the corner points and not from the band, so it can reach
      // below the form's top edge. There it stands for the left or right edge.
      return p.y >= t ? sides() : lhNone;
    case lsBottom:
      if (Inside(p, l - lb, b - 3, l + 3, b + bb)) return lhBottomLeft;
      if (Inside(p, l, b, r, b + bb)) return lhBottom;
      if (Inside(p, r - 3, b - 3, r + rb, b + bb)) return lhBottomRight;
      return p.y < b ? sides() : lhNone;
  }
  return lhNone;
}

// MA_NOACTIVATE keeps the border window from becoming active itself while the click still arrives
// as a mouse message. When the point is on an edge, the form is brought forward and focused in its
// place.
void TskFormLayerWindow::WndProc(TMessage& message) {
  if (message.Msg == WM_MOUSEACTIVATE) {
    message.Result = MA_NOACTIVATE;
    const TskDataSkinLayerFrame* frame = FBorder->FrameData();
    if (frame && frame->HitTestEnable) {
      POINT c{};
      // This message carries no pointer position, so it is read from the system.
      GetCursorPos(&c);
      HitCode = HitTest({c.x, c.y});
      TCustomForm* f = FBorder->Form();
      if (HitCode != lhNone && f && !f->Active()) {
        f->BringToFront();
        f->SetFocus();
      }
    }
    return;
  }
  TCustomControl::WndProc(message);
}

// Begins a drag if the press is on an edge. The position comes from GetCursorPos and not from x
// and y, because the window moves during the drag and its client coordinates move with it.
void TskFormLayerWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  const TskDataSkinLayerFrame* frame = FBorder->FrameData();
  if (!frame || !frame->HitTestEnable || !CanResize()) return;
  SkipMove = false;
  POINT c{};
  GetCursorPos(&c);
  PreviousCursor = CurrentCursor = {c.x, c.y};
  Resizing = HitTest(CurrentCursor) != lhNone;
  // The edge is fixed here for the whole drag; MouseMove works it out anew only while nothing is
  // being resized.
  if (Resizing) HitCode = HitTest(CurrentCursor);
}

void TskFormLayerWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  // Cleared before the checks below, so the form does not keep its sizing flag when the frame or
  // the window state changed during the drag.
  FBorder->SkinForm()->SetBorderSizing(false);
  const TskDataSkinLayerFrame* frame = FBorder->FrameData();
  if (!frame || !frame->HitTestEnable || !CanResize()) return;
  Resizing = SkipMove = false;
}

// During a drag, turns the pointer's way since the last handled move into new form bounds.
// Otherwise it keeps HitCode and the cursor shape in step with the edge under the pointer.
void TskFormLayerWindow::MouseMove(TShiftState shift, int x, int y) {
  POINT c{};
  GetCursorPos(&c);
  if (SkipMove) {
    // The move came from this window's own repositioning.
    SkipMove = false;
    PreviousCursor = {c.x, c.y};
    return;
  }
  TCustomControl::MouseMove(shift, x, y);
  const TskDataSkinLayerFrame* frame = FBorder->FrameData();
  if (!frame || !frame->HitTestEnable) return;
  if (!CanResize()) {
    SetCursor(crDefault);
    return;
  }
  TskSkinForm* skin = FBorder->SkinForm();
  CurrentCursor = {c.x, c.y};
  const int32_t dx = CurrentCursor.x - PreviousCursor.x, dy = CurrentCursor.y - PreviousCursor.y;
  if (Resizing) {
    skin->SetBorderSizing(true);
    TCustomForm* f = FBorder->Form();
    const int32_t fw = f->Width(), fh = f->Height();
    const bool left = HitCode == lhLeft || HitCode == lhTopLeft || HitCode == lhBottomLeft;
    const bool right = HitCode == lhRight || HitCode == lhTopRight || HitCode == lhBottomRight;
    const bool top = HitCode == lhTop || HitCode == lhTopLeft || HitCode == lhTopRight;
    const bool bottom = HitCode == lhBottom || HitCode == lhBottomLeft || HitCode == lhBottomRight;
    int32_t w = fw, h = fh;
    // The left and top edges grow the form when the pointer moves toward smaller coordinates,
    // hence the minus: with dx at -10 a width of 300 becomes 310.
    if (left) w = fw - dx;
    if (right) w = fw + dx;
    if (top) h = fh - dy;
    if (bottom) h = fh + dy;
    // The minimum is applied first and the maximum last, so the maximum wins if the two limits
    // cross.
    w = std::min(std::max(w, skin->MinFormWidth()), skin->MaxFormWidth());
    h = std::min(std::max(h, skin->MinFormHeight()), skin->MaxFormHeight());
    // A left or top edge moves only while the opposite edge stays where it was.
    const bool leftOk = !left || fw == dx + w;
    // Clamping breaks this equality. With fh 210, dy 20 and a minimum of 200, h is 200 and dy + h
    // is 220, so the step is dropped; taking it would move the top by 20 but shrink the height by
    // 10, and the bottom edge would slide down by 10.
    const bool topOk = !top || fh == dy + h;
    const bool movedX = (left || right) && dx != 0, movedY = (top || bottom) && dy != 0;
    if (leftOk && topOk && (movedX || movedY) && (w != fw || h != fh)) {
      f->SetBounds(left ? f->Left() + dx : f->Left(), top ? f->Top() + dy : f->Top(), w, h);
      PreviousCursor = CurrentCursor;
      // The flag is up just while pending messages are pumped: the first move handled then is
      // dropped, and clearing the flag afterwards lets the next real move count.
      SkipMove = true;
      Application->ProcessMessages();
      SkipMove = false;
    }
  } else {
    skin->SetBorderSizing(false);
    HitCode = HitTest(CurrentCursor);
    switch (HitCode) {
      case lhLeft:
      case lhRight:
        SetCursor(crSizeWE);
        break;
      case lhTop:
      case lhBottom:
        SetCursor(crSizeNS);
        break;
      case lhTopLeft:
      case lhBottomRight:
        SetCursor(crSizeNWSE);
        break;
      case lhTopRight:
      case lhBottomLeft:
        SetCursor(crSizeNESW);
        break;
      default:
        SetCursor(crDefault);
        break;
    }
  }
  PreviousCursor = CurrentCursor;
}

// =============================================================================================
// The border

TskFormLayerBorder::TskFormLayerBorder(TskSkinForm* owner) : TComponent(owner), FSkinForm(owner) {
  FAnimationTimer = new TTimer(this);
  FAnimationTimer->SetEnabled(false);
  FAnimationTimer->SetInterval(kAnimationInterval);
  FAnimationTimer->OnTimer = TNotifyEvent::Bind<&TskFormLayerBorder::AnimationTick>(this);
}

TskFormLayerBorder::~TskFormLayerBorder() {
  // Stopped before the windows are deleted, so no further tick reaches them.
  FAnimationTimer->SetEnabled(false);
  FreeWindows();
}

// FFrame is cleared first and set as the very last step, so each early return leaves the border
// without a frame and HasFrame false. It points into skinData, which must therefore live until the
// next SetSkin call or the end of the border's use.
void TskFormLayerBorder::SetSkin(TskSkinData* skinData, TCustomForm* form) {
  FForm = form;
  FSkinData = skinData;
  FFrame = nullptr;
  FInactiveSource.reset();
  if (!skinData || skinData->SkinEmpty || skinData->LayerFrame.PictureIndex == -1) return;
  TskDataSkinLayerFrame& frame = skinData->LayerFrame;
  // An index outside the pictures (or a mask missing) means no layer frame, never a raise.
  TBitmap* picture = AdditionalPicture(skinData, frame.PictureIndex);
  TBitmap* mask = AdditionalPicture(skinData, frame.MaskPictureIndex);
  if (!picture || !mask) return;
  TBitmap* inactive = AdditionalPicture(skinData, frame.InactivePictureIndex);
  TBitmap* inactiveMask = AdditionalPicture(skinData, frame.InactiveMaskPictureIndex);
  // The inactive picture is optional, but once the skin names one, both it and its mask must be
  // usable.
  if (frame.InactivePictureIndex != -1 && (!inactive || !inactiveMask)) return;
  // Every piece is cut from the picture: points and a client rectangle outside it (or turned
  // round) name no piece, so there is no border rather than strips of any size.
  const int32_t w = picture->Width(), h = picture->Height();
  const auto inside = [w, h](const TPoint& p) { return p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h; };
  const TRect& c = frame.ClientRect;
  if (!inside(frame.LeftTopPoint) || !inside(frame.RightTopPoint) || !inside(frame.LeftBottomPoint) ||
      !inside(frame.RightBottomPoint) || frame.LeftTopPoint.x > frame.RightTopPoint.x ||
      frame.LeftBottomPoint.x > frame.RightBottomPoint.x || c.left < 0 || c.top < 0 || c.right > w || c.bottom > h ||
      c.left > c.right || c.top > c.bottom)
    return;
  // Both pictures are cut at the same points, so they must have the same size.
  if (inactive && (inactive->Width() != w || inactive->Height() != h)) return;
  CurrentAlpha = frame.LayerAlphaBlendValue;
  CurrentInactiveAlpha = frame.LayerInactiveAlphaBlendValue;
  MakeAlphaBitmap(picture, mask, FSource);
  FSource.CheckAlphaBlend();
  if (inactive) {
    FInactiveSource = std::make_unique<TskBitmap>();
    MakeAlphaBitmap(inactive, inactiveMask, *FInactiveSource);
    FInactiveSource->CheckAlphaBlend();
  }
  if (RectIsEmpty(frame.BorderRect)) {
    LeftBand = TopBand = RightBand = BottomBand = 0;
  } else {
    // A band is the stretch between the border area's outer edge and the client area, in which
    // dragging resizes. A client rectangle that starts at 20 and a border rectangle that starts at
    // 12 give a band of 8.
    LeftBand = frame.ClientRect.left - frame.BorderRect.left;
    TopBand = frame.ClientRect.top - frame.BorderRect.top;
    RightBand = frame.BorderRect.right - frame.ClientRect.right;
    BottomBand = frame.BorderRect.bottom - frame.ClientRect.bottom;
  }
  FFrame = &frame;
}

// The form sits in the picture's client rectangle, so the frame is larger by the margins around
// it. With a picture 100 wide, a client area from 20 to 70 and a form 300 wide at 200, the frame
// runs from 180 to 530: 20 more on the left, 30 on the right.
TRect TskFormLayerBorder::FrameBoundsFor(int32_t left, int32_t top, int32_t width, int32_t height) const {
  if (!FFrame) return {};
  const TRect& c = FFrame->ClientRect;
  const int32_t x = left - c.left, y = top - c.top;
  return {x, y, x + width + FSource.Width - WidthOfRect(c), y + height + FSource.Height - HeightOfRect(c)};
}

// The top and bottom strips run over the full width, corners included; the left and right ones
// fill the height between them. A side without any area keeps a null strip, and MakeWindows then
// gives it no window.
void TskFormLayerBorder::BuildImages(int32_t frameWidth, int32_t frameHeight) {
  for (auto& s : FStrips) s.reset();
  if (!FFrame) return;
  TskBitmap& source = !FrameActive && FInactiveSource ? *FInactiveSource : FSource;
  const TskDataSkinLayerFrame& f = *FFrame;
  // The deeper corner decides the height so that both fit: corner points at y 30 and 36 give a top
  // strip of 36 rows.
  const int32_t topH = std::max(f.LeftTopPoint.y, f.RightTopPoint.y);
  const int32_t bottomH = source.Height - std::min(f.LeftBottomPoint.y, f.RightBottomPoint.y);
  // The pieces are copied as they are, alpha included, not blended onto the empty strips.
  const bool blending = source.AlphaBlend;
  source.AlphaBlend = false;
  if (TskBitmap* top = NewStrip(lsTop, frameWidth, topH))
    ThreePieces(source, *top, 0, topH, f.LeftTopPoint.x, f.RightTopPoint.x);
  if (TskBitmap* bottom = NewStrip(lsBottom, frameWidth, bottomH))
    ThreePieces(source, *bottom, source.Height - bottomH, source.Height, f.LeftBottomPoint.x, f.RightBottomPoint.x);
  const int32_t middle = frameHeight - topH - bottomH;
  // A frame no taller than its top and bottom strips together has no room for side strips.
  if (middle > 0) {
    const int32_t leftW = f.ClientRect.left, rightW = source.Width - f.ClientRect.right;
    if (TskBitmap* left = NewStrip(lsLeft, leftW, middle))
      TileDown(source, *left, 0, leftW, topH, source.Height - bottomH);
    if (TskBitmap* right = NewStrip(lsRight, rightW, middle))
      TileDown(source, *right, f.ClientRect.right, source.Width, topH, source.Height - bottomH);
  }
  // The source is a member that outlives this call, so its blending flag is put back.
  source.AlphaBlend = blending;
  for (auto& s : FStrips)
    if (s) s->CheckAlphaBlend();
}

// The returned pointer belongs to FStrips and is good until that entry is reset. A side without
// area, or a bitmap that stays empty, gives nullptr and leaves the entry null.
TskBitmap* TskFormLayerBorder::NewStrip(TskLayerSide side, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto strip = std::make_unique<TskBitmap>();
  strip->SetSize(width, height);
  if (strip->Empty()) return nullptr;
  FStrips[side] = std::move(strip);
  return FStrips[side].get();
}

void TskFormLayerBorder::FreeWindows() {
  for (TskFormLayerWindow*& w : FWindows) {
    delete w;
    // Null means that the side has no window; PlaceWindows, ApplyAlpha and Update all rely on it.
    w = nullptr;
  }
}

// BuildImages has to run first, because the strips decide which sides get a window.
void TskFormLayerBorder::MakeWindows() {
  FreeWindows();
  for (uint8_t side = 0; side < 4; ++side) {
    if (!FStrips[side]) continue;
    auto* w = new TskFormLayerWindow(this, static_cast<TskLayerSide>(side));
    w->SetBounds(0, 0, FStrips[side]->Width, FStrips[side]->Height);
    FWindows[side] = w;
  }
}

// Takes the frame's origin. The right and bottom windows are placed back from the far edges, so
// FrameWidth and FrameHeight must already hold the size the strips were built for.
void TskFormLayerBorder::PlaceWindows(int32_t x, int32_t y, bool show) {
  const int32_t topH = StripHeight(lsTop), bottomH = StripHeight(lsBottom);
  const TPoint at[4] = {
      {x, y + topH}, {x, y}, {x + FrameWidth - StripWidth(lsRight), y + topH}, {x, y + FrameHeight - bottomH}};
  for (uint8_t side = 0; side < 4; ++side) {
    TskFormLayerWindow* w = FWindows[side];
    if (!w) continue;
    w->SetBounds(at[side].x, at[side].y, StripWidth(static_cast<TskLayerSide>(side)),
                 StripHeight(static_cast<TskLayerSide>(side)));
    // The window is raised without being activated, so the form keeps the focus.
    UINT flags = SWP_NOACTIVATE | SWP_NOSIZE;
    if (show) flags |= SWP_SHOWWINDOW;
    SetWindowPos(w->Handle(), HWND_TOP, at[side].x, at[side].y, 0, 0, flags);
  }
}

void TskFormLayerBorder::ApplyAlpha() {
  if (!FFrame || !BorderVisible) return;
  // The clamp comes before the cast because the value may be the initial -1 or lie above 255, and
  // 256 would wrap to 0, an invisible border.
  const auto alpha = static_cast<uint8_t>(std::clamp(AlphaNow(), 0, 255));
  for (uint8_t side = 0; side < 4; ++side)
    if (FWindows[side] && FStrips[side]) UpdateLayerWindow(*FStrips[side], alpha, FWindows[side]);
}

// The windows are placed while hidden, given their images and shown last, so none appears in the
// wrong place or without a picture. BorderVisible must be set before ApplyAlpha, which returns
// without it. Note that the height comes before the width in the parameters.
void TskFormLayerBorder::Show(int32_t x, int32_t y, int32_t frameHeight, int32_t frameWidth) {
  if (!FFrame) return;
  FrameWidth = frameWidth;
  FrameHeight = frameHeight;
  BorderVisible = true;
  BuildImages(frameWidth, frameHeight);
  MakeWindows();
  PlaceWindows(x, y, false);
  ApplyAlpha();
  PlaceWindows(x, y, true);
}

void TskFormLayerBorder::Update(int32_t x, int32_t y, int32_t frameHeight, int32_t frameWidth) {
  if (!FFrame || !BorderVisible) return;
  FrameWidth = frameWidth;
  FrameHeight = frameHeight;
  BuildImages(frameWidth, frameHeight);
  // A side that appears or goes with the size gets or loses its window.
  bool sameSides = true;
  for (uint8_t side = 0; side < 4; ++side) sameSides &= (FWindows[side] != nullptr) == (FStrips[side] != nullptr);
  if (!sameSides) MakeWindows();
  // Windows made anew are still hidden and have to be shown; windows that were kept are already
  // visible.
  PlaceWindows(x, y, !sameSides);
  ApplyAlpha();
}

void TskFormLayerBorder::ShowForForm() {
  if (!FFrame || !FForm) return;
  const TRect f = FormRect(FForm);
  const TRect r = FrameBoundsFor(f.left, f.top, WidthOfRect(f), HeightOfRect(f));
  Show(r.left, r.top, HeightOfRect(r), WidthOfRect(r));
}

void TskFormLayerBorder::ShowAnimated() {
  if (!FFrame || !FForm) return;
  // Asked again while it fades, the border keeps its target.
  if (!FAnimationTimer->Enabled()) FAnimationTarget = CurrentAlpha;
  FAnimationSteps = 0;
  // Set before ShowForForm, so that an active form's border starts out fully transparent.
  CurrentAlpha = 0;
  ShowForForm();
  // Stepped by a timer, not a loop: the border never outlives its form in a step.
  FAnimationTimer->SetEnabled(true);
}

void TskFormLayerBorder::AnimationTick(TObject*) {
  if (!FFrame || !BorderVisible) {
    FAnimationTimer->SetEnabled(false);
    return;
  }
  // A step is a fifteenth of the target, but at least 1. A target of 200 rises by 13 a tick and
  // gets there on the 16th, cut from 208 to 200; a target below 15 rises by 1.
  CurrentAlpha = std::min(CurrentAlpha + std::max(FAnimationTarget / 15, 1), FAnimationTarget);
  ++FAnimationSteps;
  ApplyAlpha();
  if (CurrentAlpha >= FAnimationTarget) FAnimationTimer->SetEnabled(false);
}

void TskFormLayerBorder::UpdateForForm() {
  if (!FForm) return;
  const TRect f = FormRect(FForm);
  UpdateForBounds(f.left, f.top, WidthOfRect(f), HeightOfRect(f));
}

void TskFormLayerBorder::UpdateForBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (!FFrame || !BorderVisible) return;
  const TRect r = FrameBoundsFor(left, top, width, height);
  Update(r.left, r.top, HeightOfRect(r), WidthOfRect(r));
}

// Just the origin changes: strips and windows are kept, which makes this cheaper than
// UpdateForBounds while a form is moved. It holds only as long as the form's size stays the same.
void TskFormLayerBorder::MoveForBounds(int32_t left, int32_t top) {
  if (!FFrame || !BorderVisible || !FForm) return;
  const TRect f = FormRect(FForm);
  const TRect r = FrameBoundsFor(left, top, WidthOfRect(f), HeightOfRect(f));
  PlaceWindows(r.left, r.top, false);
}

// FFrame and the source pictures are kept, so ShowForForm can bring the border back without
// another SetSkin.
void TskFormLayerBorder::Hide() {
  FAnimationTimer->SetEnabled(false);
  BorderVisible = false;
  for (auto& s : FStrips) s.reset();
  FreeWindows();
}

void TskFormLayerBorder::SetActive(bool value, bool apply) {
  const bool changed = FrameActive != value;
  // Stored even when nothing is shown or applied, so that the next build and the next ApplyAlpha
  // follow it.
  FrameActive = value;
  if (!BorderVisible || !apply) return;
  // The inactive picture differs from the active one: the strips are built again.
  if (changed && FInactiveSource) {
    UpdateForForm();
    return;
  }
  // With one picture for both states just the constant alpha differs, and the strips can stay.
  Refresh();
}

void TskFormLayerBorder::Refresh() {
  if (!BorderVisible || !FForm) return;
  ApplyAlpha();
  const TRect f = FormRect(FForm);
  MoveForBounds(f.left, f.top);
}

// Scales the skin's own values and not the current ones, so repeated calls do not add up: 200 at
// level 128 gives 100, and level 255 gives 200 again.
void TskFormLayerBorder::SetAlphaLevel(int32_t level, bool apply) {
  if (!FFrame) return;
  const double f = level / 255.0;
  CurrentAlpha = static_cast<int32_t>(std::nearbyint(FFrame->LayerAlphaBlendValue * f));
  CurrentInactiveAlpha = static_cast<int32_t>(std::nearbyint(FFrame->LayerInactiveAlphaBlendValue * f));
  if (apply) ApplyAlpha();
}
