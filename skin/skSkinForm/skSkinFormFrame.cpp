// The skinned form's frame: geometry for the current size, the non-client painting (skinned or
// plain), which window region the form gets (cut and kept by its region), hit testing and the
// client backgrounds.
#include <algorithm>

#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

// Right and bottom shift together with left and top, so width and height survive the move.
TRect Moved(TRect r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Half-open test: left and top belong to the rectangle, right and bottom do not, so two rectangles
// sharing an edge never both claim a point.
bool PointInRect(const TRect& r, const TPoint& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// ---- pure geometry -------------------------------------------------------------------------------

TskFrameGeometry CalcFrameGeometry(const TskSkinData& skin, int32_t width, int32_t height) {
  TskFrameGeometry f;
  const int32_t pw = skin.Picture.Width(), ph = skin.Picture.Height();
  // How far the form exceeds the skin picture. Right-hand points move by dw, bottom ones by dh,
  // and the left top corner stays put. With a 200x100 picture and a 300x150 form, dw is 100 and dh
  // is 50, so a right bottom point at (190, 90) lands at (290, 140). Both are negative for a form
  // smaller than its picture.
  const int32_t dw = width - pw, dh = height - ph;
  f.LT = skin.LeftTopPoint;
  f.RT = {skin.RightTopPoint.x + dw, skin.RightTopPoint.y};
  f.LB = {skin.LeftBottomPoint.x, skin.LeftBottomPoint.y + dh};
  f.RB = {skin.RightBottomPoint.x + dw, skin.RightBottomPoint.y + dh};
  f.ClientRect = skin.ClientRect;
  f.ClientRect.right += dw;
  f.ClientRect.bottom += dh;
  f.CaptionRect = skin.CaptionRect;
  // An empty rectangle means the skin defines no caption. Widening it by dw could make it look
  // non-empty and mislead the later RectIsEmpty checks.
  if (!RectIsEmpty(f.CaptionRect)) f.CaptionRect.right += dw;
  f.ButtonsRect = skin.ButtonsRect;
  // The button area keeps its width and follows the right edge when it starts right of the
  // picture's middle. Otherwise it stays at its distance from the left edge.
  if (!RectIsEmpty(f.ButtonsRect) && f.ButtonsRect.left > pw / 2) f.ButtonsRect = Moved(f.ButtonsRect, dw, 0);
  f.ButtonsOffset = skin.ButtonsOffset;
  f.ButtonsInLeft = skin.ButtonsInLeft;
  f.HitLT = skin.HitTestLeftTopPoint;
  f.HitRT = {skin.HitTestRightTopPoint.x + dw, skin.HitTestRightTopPoint.y};
  f.HitLB = {skin.HitTestLeftBottomPoint.x, skin.HitTestLeftBottomPoint.y + dh};
  f.HitRB = {skin.HitTestRightBottomPoint.x + dw, skin.HitTestRightBottomPoint.y + dh};
  f.MaskRect = skin.MaskRectArea;
  f.MaskRect.right += dw;
  f.MaskRect.bottom += dh;
  return f;
}

// Maps a rectangle from picture coordinates to the form's current size. One lying wholly in a
// corner zone moves with that corner, one spanning two corners is stretched between them, and one
// that matches no case is returned unchanged.
TRect CalcObjectRect(const TskSkinData& skin, const TskFrameGeometry& frame, const TRect& r) {
  const int32_t pw = skin.Picture.Width(), ph = skin.Picture.Height();
  const TPoint &lt = skin.LeftTopPoint, &rt = skin.RightTopPoint, &lb = skin.LeftBottomPoint,
               &rb = skin.RightBottomPoint;
  // The four corner zones in picture coordinates, each running from the picture's outer corner to
  // the matching skin point.
  const TRect LT{0, 0, lt.x, lt.y}, LB{0, lb.y, lb.x, ph}, RT{rt.x, 0, pw, rt.y}, RB{rb.x, rb.y, pw, ph};
  // The right bottom point moves by both size differences, so it alone yields the horizontal and
  // the vertical growth.
  const int32_t dx = frame.RB.x - rb.x, dy = frame.RB.y - rb.y;
  if (RectInsideRect(r, LT)) return r;
  if (RectInsideRect(r, RT)) return Moved(r, dx, 0);
  if (RectInsideRect(r, LB)) return Moved(r, 0, dy);
  if (RectInsideRect(r, RB)) return Moved(r, dx, dy);
  const TPoint tl{r.left, r.top}, br{r.right, r.bottom};
  TRect out = r;
  // The zones of the two opposite corners decide which sides stretch. With dx 100, a caption from
  // x 30 in the left top zone to x 180 in the right top zone becomes 30 to 280, while its height
  // stays as it was.
  if (PointInRect(LT, tl) && PointInRect(RB, br)) {
    out.right += dx;
    out.bottom += dy;
  } else if (PointInRect(LT, tl) && PointInRect(RT, br)) {
    out.right += dx;
  } else if (PointInRect(LB, tl) && PointInRect(RB, br)) {
    // Spans the bottom edge: it grows in width by dx, and the whole rectangle then moves down by
    // dy.
    out.right += dx;
    out = Moved(out, 0, dy);
  } else if (PointInRect(LT, tl) && PointInRect(LB, br)) {
    out.bottom += dy;
  } else if (PointInRect(RT, tl) && PointInRect(RB, br)) {
    out = Moved(out, dx, 0);
    out.bottom += dy;
  }
  return out;
}

// Hit test for the plain frame, in window coordinates. The order matters: a hot object wins over
// the sizing border, the border over the caption, and the caption over the client. What remains
// counts as object area.
int32_t DefaultHitTest(const TPoint& p, int32_t w, int32_t h, int32_t captionHeight, const TRect& captionRect,
                       bool sizeable, bool hotObject) {
  if (sizeable) {
    // Without this, a button close to the border would give way to a sizing cursor while the mouse
    // is on it.
    if (hotObject) return HTOBJECT;
    const bool left = p.x <= 2, right = p.x >= w - 2, top = p.y <= 2, bottom = p.y >= h - 2;
    // Corners come before the sides, because a corner point also satisfies both single-side tests.
    if (left && top) return HTTOPLEFT;
    if (right && top) return HTTOPRIGHT;
    if (left && bottom) return HTBOTTOMLEFT;
    if (right && bottom) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (top) return HTTOP;
    if (right) return HTRIGHT;
    if (bottom) return HTBOTTOM;
  }
  if (PointInRect(captionRect, p)) return HTCAPTION;
  // The client starts below the 3 pixel border and the caption. With a caption height of 19 and a
  // window 100 high, it covers y 22 to 96.
  if (PointInRect({3, captionHeight + 3, w - 3, h - 3}, p)) return HTCLIENT;
  return HTOBJECT;
}

// ---- sizes -----------------------------------------------------------------------------------------

int32_t TskSkinForm::DefaultCaptionHeight() const {
  // Without a form the sizeable style is assumed, which gives the normal height of 19 rather than
  // the tool window's 15.
  auto style = FForm ? FForm->BorderStyle() : bsSizeable;
  return style == bsToolWindow || style == bsSizeToolWin ? 15 : 19;
}

int32_t TskSkinForm::DefaultButtonSize() const {
  auto style = FForm ? FForm->BorderStyle() : bsSizeable;
  return style == bsToolWindow || style == bsSizeToolWin ? 13 : 17;
}

bool TskSkinForm::IsSizeable() const {
  // AlwaysResize overrides the border style, so even a fixed-border form reports itself as
  // sizeable.
  if (AlwaysResize) return true;
  auto style = FForm ? FForm->BorderStyle() : bsNone;
  return style == bsSizeable || style == bsSizeToolWin;
}

// The skin picture's width is the natural minimum, since the corners would overlap below it,
// unless the skin gives its own FormMinWidth. MinWidth raises the result except while the form is
// shown minimized. With a picture of 200, FormMinWidth 120 and MinWidth 150, the result is 150
// normally and 120 minimized.
int32_t TskSkinForm::MinFormWidth() const {
  if (!FHasSkin) return MinWidth > 0 ? MinWidth : 120;
  const int32_t pw = FSkinData->Picture.Width();
  const bool minimized = ShownMinimized();
  if (pw < MinWidth && !minimized) return MinWidth;
  if (FSkinData->FormMinWidth > 0) {
    int32_t w = FSkinData->FormMinWidth;
    return minimized ? w : std::max(w, MinWidth);
  }
  return pw;
}

int32_t TskSkinForm::MinFormHeight() const {
  // The height of the frame without any client: a picture 100 high with a client 60 high leaves
  // 40. The plain frame needs its caption plus 3 pixels above and 3 below.
  const int32_t top =
      FHasSkin ? FSkinData->Picture.Height() - HeightOfRect(FSkinData->ClientRect) : DefaultCaptionHeight() + 6;
  // A rolled up or minimized form shrinks to the bare frame, so MinHeight must not hold it open.
  if (top >= MinHeight || FRolledUp || ShownMinimized()) return top;
  return MinHeight;
}

// A MaxWidth of 0 means no explicit limit. The width then comes from the form's monitor, or from
// the primary screen while the form has no window handle yet.
int32_t TskSkinForm::MaxFormWidth() const {
  if (MaxWidth != 0) return MaxWidth;
  TRect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (FForm && FForm->HandleAllocated()) GetMonitorArea(FForm->Handle(), !MaximizeOnFullScreen, area);
  return WidthOfRect(area);
}

int32_t TskSkinForm::MaxFormHeight() const {
  if (MaxHeight != 0) return MaxHeight;
  TRect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (FForm && FForm->HandleAllocated()) GetMonitorArea(FForm->Handle(), !MaximizeOnFullScreen, area);
  return HeightOfRect(area);
}

// ---- layout ------------------------------------------------------------------------------------------

void TskSkinForm::CalcFrameRects() {
  if (!FHasSkin) return;
  // Zero means the size has not been set yet, so it is taken from the form. A size already
  // recorded, for example by HandleNCCalcSize, is kept.
  if (FFrameWidth == 0) FFrameWidth = FForm->Width();
  if (FFrameHeight == 0) FFrameHeight = FForm->Height();
  FFrame = CalcFrameGeometry(*FSkinData, FFrameWidth, FFrameHeight);
}

namespace {

// The first visible object with its own picture that carries the window command.
TskActiveSkinObject* FindCommandObject(const std::vector<std::unique_ptr<TskActiveSkinObject>>& objects,
                                       TskSkinButtonCommand command, bool standardOnly = false) {
  for (auto& o : objects) {
    if (!o->Visible || !o->SkinRectInAPicture) continue;
    if (auto* b = dynamic_cast<TskSkinStdButtonObject*>(o.get()); b && b->Command == command) return b;
    // The plain frame passes standardOnly, so animated objects are never picked for its caption.
    if (standardOnly) continue;
    if (auto* a = dynamic_cast<TskSkinAnimateObject*>(o.get()); a && a->Command == command) return a;
  }
  return nullptr;
}

// Animated objects can carry commands just like standard buttons, so both types are checked. Other
// object types never match.
bool IsCommandObject(TskActiveSkinObject* o, TskSkinButtonCommand command) {
  if (auto* b = dynamic_cast<TskSkinStdButtonObject*>(o)) return b->Command == command;
  if (auto* a = dynamic_cast<TskSkinAnimateObject*>(o)) return a->Command == command;
  return false;
}

// Placement order from the outer edge inwards, so cmClose ends up nearest the corner whichever
// side the buttons are on.
constexpr TskSkinButtonCommand kButtonOrder[] = {cmClose, cmMaximize, cmMinimize, cmRollUp, cmMinimizeToTray};

}  // namespace

// Places the objects for the geometry in FFrame, which must be calculated first. Objects without a
// picture of their own follow the stretched frame. Those with one are lined up in a row with
// ButtonsOffset between them, and the caption object gives up the room they take.
void TskSkinForm::ArrangeObjects() {
  if (!FHasSkin) return;
  for (auto& o : FObjects)
    if (!o->SkinRectInAPicture) o->ObjectRect = CalcObjectRect(*FSkinData, FFrame, o->SkinRect);
  // A dedicated button area takes precedence over the caption. When the skin has neither, the row
  // is not laid out and those objects keep their earlier rectangles.
  const TRect area = !RectIsEmpty(FFrame.ButtonsRect)   ? FFrame.ButtonsRect
                     : !RectIsEmpty(FFrame.CaptionRect) ? FFrame.CaptionRect
                                                        : TRect{};
  if (RectIsEmpty(area)) return;
  const int32_t y = area.top, gap = FFrame.ButtonsOffset;
  TskSkinCaptionObject* caption = nullptr;
  for (auto& o : FObjects)
    if (auto* c = dynamic_cast<TskSkinCaptionObject*>(o.get()); c && !caption) caption = c;
  std::vector<TskActiveSkinObject*> row;
  for (auto command : kButtonOrder)
    if (auto* o = FindCommandObject(FObjects, command)) row.push_back(o);
  // Objects with cmDefault follow the known commands in the row, in the order they are stored.
  for (auto& o : FObjects)
    if (o->Visible && o->SkinRectInAPicture && IsCommandObject(o.get(), cmDefault)) row.push_back(o.get());
  auto* sysMenu = FindCommandObject(FObjects, cmSysMenu);
  auto objectSize = [&](TskActiveSkinObject* o, int32_t& w, int32_t& h) {
    w = WidthOfRect(o->SkinRect);
    h = HeightOfRect(o->SkinRect);
    // A standard system menu button that shows the form's icon takes the system's small icon size
    // instead of its size in the skin.
    if (o == sysMenu && FShowIcon && dynamic_cast<TskSkinStdButtonObject*>(o)) GetSmallIconSize(w, h);
  };
  if (!FFrame.ButtonsInLeft) {
    // The row is filled from right to left. With the area ending at 300, a gap of 2 and two
    // buttons 20 wide, they cover 280 to 300 and 258 to 278.
    int32_t x = area.right;
    for (auto* o : row) {
      int32_t w, h;
      objectSize(o, w, h);
      o->ObjectRect = {x - w, y, x, y + h};
      x -= w + gap;
    }
    // When the buttons share the caption area, the caption must end where the last one begins.
    // Adding the gap back undoes the step made after that button: 256 + 2 gives 258 in the example
    // above.
    if (RectIsEmpty(FFrame.ButtonsRect) && caption) caption->ObjectRect.right = x + gap;
    if (sysMenu) {
      int32_t w, h;
      objectSize(sysMenu, w, h);
      int32_t sx = FFrame.CaptionRect.left;
      // The system menu is centred vertically in the caption, while the row is aligned to the top
      // of its area.
      int32_t top = FFrame.CaptionRect.top + HeightOfRect(FFrame.CaptionRect) / 2 - h / 2;
      sysMenu->ObjectRect = {sx, top, sx + w, top + h};
      sx += w + gap;
      if (caption) caption->ObjectRect.left = sx - gap;
    }
  } else {
    int32_t x = area.left;
    // With left-hand buttons in the caption area, the system menu joins the end of the same row
    // instead of having its own place at the left.
    if (RectIsEmpty(FFrame.ButtonsRect) && sysMenu) row.push_back(sysMenu);
    for (auto* o : row) {
      int32_t w, h;
      objectSize(o, w, h);
      o->ObjectRect = {x, y, x + w, y + h};
      x += w + gap;
    }
    if (RectIsEmpty(FFrame.ButtonsRect) && caption) caption->ObjectRect.left = x + gap;
  }
}

// Plain frame layout: buttons sit side by side from the right edge without gaps, and the icon
// stands at the left. What is left between them becomes FPlainCaptionRect. At width 200 with 17
// pixel buttons, two of them cover 180 to 197 and 163 to 180, so the caption ends at 163. With no
// objects, the old rectangle stays.
void TskSkinForm::ArrangeDefaultObjects() {
  if (FObjects.empty()) return;
  int32_t right = FFrameWidth - 3;
  const int32_t top = 4, b = DefaultButtonSize();
  FPlainCaptionRect = {3, 3, right, DefaultCaptionHeight()};
  for (auto command : kButtonOrder)
    if (auto* o = FindCommandObject(FObjects, command, true)) {
      o->ObjectRect = {right - b, top, right, top + b};
      right -= b;
    }
  FPlainCaptionRect.right = right;
  if (auto* o = FindCommandObject(FObjects, cmSysMenu, true)) {
    int32_t w = b, h = b;
    if (FShowIcon) GetSmallIconSize(w, h);
    o->ObjectRect = {3, top, 3 + w, top + h};
    FPlainCaptionRect.left = 3 + w;
  }
}

// Lays the buttons out again on each call, so hit testing sees the caption for the current width
// even if nothing has been painted since a resize.
TRect TskSkinForm::GetDefaultCaptionRect() {
  if (FFrameWidth == 0 && FForm) FFrameWidth = FForm->Width();
  ArrangeDefaultObjects();
  return FPlainCaptionRect;
}

// ---- painting ------------------------------------------------------------------------------------------

bool TskSkinForm::ArrangeSkinFrame() {
  if (FFrameWidth == 0) FFrameWidth = FForm->Width();
  if (FFrameHeight == 0) FFrameHeight = FForm->Height();
  // A size below the minimum is refused before any geometry is calculated, and PaintSkinNC then
  // paints nothing.
  if (FFrameWidth < MinFormWidth() || FFrameHeight < MinFormHeight()) return false;
  CalcFrameRects();
  ArrangeObjects();
  return true;
}

bool TskSkinForm::ArrangeDefaultFrame() {
  // While a skin is being exchanged, the objects must not be created or arranged for the plain
  // frame.
  if (FSkinData && FSkinData->SkinChanging) return false;
  if (FFrameWidth == 0) FFrameWidth = FForm->Width();
  if (FFrameHeight == 0) FFrameHeight = FForm->Height();
  // The default objects are created on demand, by the first paint that finds none.
  if (FObjects.empty()) CreateDefaultObjects();
  ArrangeDefaultObjects();
  return true;
}

// Builds the four frame strips in memory, draws the objects onto them and then copies the strips
// to the window. Doing it in this order keeps the bare frame from showing under the buttons for a
// moment.
void TskSkinForm::PaintSkinNC(HDC dc) {
  if (!ArrangeSkinFrame()) return;
  const bool active = GetFormActive();
  // A skin without an inactive picture uses the active one for both states.
  TBitmap& source = active || FSkinData->InactivePicture.Empty() ? FSkinData->Picture : FSkinData->InactivePicture;
  TBitmap top, bottom, left, right;
  const TskSkinData& s = *FSkinData;
  CreateFormSkinImage(s.LeftTopPoint, s.RightTopPoint, s.LeftBottomPoint, s.RightBottomPoint, s.ClientRect, FFrame.LT,
                      FFrame.RT, FFrame.LB, FFrame.RB, FFrame.ClientRect, left, top, right, bottom, source,
                      {0, 0, source.Width(), source.Height()}, FFrameWidth, FFrameHeight, s.LeftStretch, s.TopStretch,
                      s.RightStretch, s.BottomStretch);
  for (auto& o : FObjects) {
    if (!o->Visible) continue;
    // An object ending at or above the client's top belongs to the top strip, whose coordinates
    // equal the window's. The others go to the bottom strip.
    if (o->ObjectRect.bottom > FFrame.ClientRect.top) {
      if (bottom.Empty()) continue;
      const TRect saved = o->ObjectRect;
      // The bottom strip begins at the client's bottom edge, so the object is moved into strip
      // coordinates for drawing. With the client ending at 140, an object at y 145 is drawn at y
      // 5. The window rectangle is put back afterwards because hit testing relies on it.
      o->ObjectRect = Moved(saved, 0, -FFrame.ClientRect.bottom);
      o->Draw(bottom.Canvas(), false);
      o->ObjectRect = saved;
    } else if (!top.Empty()) {
      o->Draw(top.Canvas(), false);
    }
  }
  TSavedDC saved(dc);
  // The DC may cover the whole window, so the client is cut out to keep the strips from painting
  // over its contents.
  if (!RectIsEmpty(FFrame.ClientRect))
    ExcludeClipRect(dc, FFrame.ClientRect.left, FFrame.ClientRect.top, FFrame.ClientRect.right,
                    FFrame.ClientRect.bottom);
  const bool effect = !active && GetAutoRenderingInActiveImage();
  auto put = [&](TBitmap& strip, int32_t x, int32_t y) {
    if (strip.Empty()) return;
    if (effect) {
      TskEffectBmp bmp(strip.Handle());
      ApplyInactiveEffect(bmp, s.InactiveEffect);
      bmp.Draw(dc, x, y);
    } else {
      BitBlt(dc, x, y, strip.Width(), strip.Height(), strip.Canvas()->Handle(), 0, 0, SRCCOPY);
    }
  };
  put(top, 0, 0);
  // The side strips start right below the top strip. The right and bottom strips are placed by
  // their own size, so they end exactly at the frame's edges.
  put(left, 0, top.Height());
  put(right, FFrameWidth - right.Width(), top.Height());
  put(bottom, 0, FFrameHeight - bottom.Height());
}

namespace {

// Draws a one pixel ring just inside r. LineTo leaves out its end point, so the second colour
// starts on the right top pixel, and the last line runs to left - 1 in order to cover the left
// bottom one. Both of these corners therefore take the bottomRight colour.
void FrameRing(TCanvas* c, TRect r, TColor topLeft, TColor bottomRight) {
  c->Pen()->SetColor(topLeft);
  c->MoveTo(r.left, r.bottom - 1);
  c->LineTo(r.left, r.top);
  c->LineTo(r.right - 1, r.top);
  c->Pen()->SetColor(bottomRight);
  c->LineTo(r.right - 1, r.bottom - 1);
  c->LineTo(r.left - 1, r.bottom - 1);
}

}  // namespace

// Paints the plain frame: the caption is composed in a bitmap and copied to (3, 3), then three
// nested rings fill the 3 pixel border around it.
void TskSkinForm::PaintDefaultNC(HDC dc) {
  if (!ArrangeDefaultFrame()) return;
  const int32_t ch = DefaultCaptionHeight();
  TBitmap caption;
  // A very narrow window must still give a bitmap at least one pixel wide.
  caption.SetSize(std::max(FFrameWidth - 6, 1), ch);
  TCanvas* c = caption.Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect({0, 0, caption.Width(), caption.Height()});
  // Converts the free caption area to bitmap coordinates, which start 3 pixels into the window.
  // Only cl is fully corrected; cr comes out 3 too small, which is why the uses below subtract 3
  // more. At width 200 with the caption ending at 163, cr is 31, and 194 - 31 - 3 gives 160, the
  // first button's left edge in the bitmap.
  const int32_t cl = FPlainCaptionRect.left - 3, cr = caption.Width() - FPlainCaptionRect.right;
  for (int32_t y = 2; y <= ch - 4; ++y) {
    // Alternating light and dark rows give the grooved look behind the title.
    c->Pen()->SetColor((y % 2 == 0) ? clBtnHighlight : clBtnShadow);
    c->MoveTo(cl + 2, y);
    c->LineTo(caption.Width() - cr - 6, y);
  }
  const bool active = GetFormActive();
  c->Font()->Assign(active ? &FDefCaptionFont : &FDefInActiveCaptionFont);
  if (FSkinData && FSkinData->ResourceStrData()) c->Font()->SetCharset(FSkinData->ResourceStrData()->CharSet);
  std::string text = CaptionText();
  if (OnCaptionPaint) {
    OnCaptionPaint(c, {cl, 0, caption.Width() - cr - 3, caption.Height()}, active);
  } else if (!text.empty()) {
    // The text is fitted before it is measured, so that centring uses the width actually drawn.
    FitTextToWidth(c, text, caption.Width() - cl - cr);
    const int32_t tw = c->TextWidth(text), th = c->TextHeight(text);
    const int32_t x = cl + (caption.Width() - cl - cr) / 2 - (tw + 5) / 2;
    const int32_t y = ch / 2 - th / 2;
    RECT r{x, y, x, y};
    // DT_CALCRECT draws nothing; it grows r to the text's extent. That rectangle, widened by 2
    // pixels, is then cleared so the grooves do not run through the title.
    DrawText(c->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect({r.left - 2, r.top - 2, r.right + 2, r.bottom + 2});
    SetBkMode(c->Handle(), TRANSPARENT);
    DrawText(c->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  for (auto& o : FObjects) {
    if (!o->Visible) continue;
    const TRect saved = o->ObjectRect;
    // Object rectangles are in window coordinates while the bitmap starts at (3, 3), hence the
    // temporary shift.
    o->ObjectRect = Moved(saved, -3, -3);
    o->Draw(c, true);
    o->ObjectRect = saved;
  }
  TSavedDC saved(dc);
  // The same client rectangle that HandleNCCalcSize leaves for the plain frame; the two must be
  // changed together.
  ExcludeClipRect(dc, 3, ch + 3, FFrameWidth - 3, FFrameHeight - 3);
  BitBlt(dc, 3, 3, caption.Width(), caption.Height(), c->Handle(), 0, 0, SRCCOPY);
  TCanvas frame;
  frame.SetHandle(dc);
  TRect r{0, 0, FFrameWidth, FFrameHeight};
  FrameRing(&frame, r, cl3DLight, cl3DDkShadow);
  r = {1, 1, FFrameWidth - 1, FFrameHeight - 1};
  FrameRing(&frame, r, clBtnHighlight, clBtnShadow);
  r = {2, 2, FFrameWidth - 2, FFrameHeight - 2};
  FrameRing(&frame, r, clBtnFace, clBtnFace);
  // The DC belongs to the caller, so the canvas lets go of it before it is destroyed.
  frame.SetHandle(nullptr);
}

// ---- region ---------------------------------------------------------------------------------------------

void TskSkinForm::UpdateFormRegion(bool recalc) {
  if (!FForm || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  // Without a skinned frame or a border the window goes back to having no region of ours.
  if (!FSkinFrame || NoBorder()) {
    FRegion.Remove(h);
    return;
  }
  if (FFrameWidth == 0) FFrameWidth = FForm->Width();
  if (FFrameHeight == 0) FFrameHeight = FForm->Height();
  const bool skin = FSkinData && !FSkinData->SkinEmpty;
  // A maximized child gets a plain rectangle even if the skin has a mask, as does a form whose
  // skin has none.
  if (!skin || FSkinData->Mask.Empty() || MaximizedChild()) {
    FRegion.SetRectangle(h, FFrameWidth, FFrameHeight, !skin);
    return;
  }
  if (!recalc) {
    // Without recalculation the mask is used as it is, unadapted to the form's size.
    FRegion.SetFromMask(h, FSkinData->Mask);
    return;
  }
  if (!FHasSkin) return;
  // Build reads the geometry from FFrame, so it has to match the frame size passed with it.
  CalcFrameRects();
  FRegion.Build(h, *FSkinData, FFrame, FFrameWidth, FFrameHeight);
}

// Refreshes everything that depends on the frame size, in order: geometry, then objects, then the
// region. With arrange false, the objects stay put and the region comes from the unscaled mask.
void TskSkinForm::UpdateFrameLayout(bool arrange) {
  if (!FHasSkin || !FForm) return;
  if (FSkinFrame) {
    CalcFrameRects();
    if (arrange) ArrangeObjects();
  }
  UpdateFormRegion(arrange);
  if (!FRegion.Handle() && !NoBorder()) FramePaint();
  // A stretched background changes with the size as a whole, so repainting newly exposed parts
  // would not do. The direct child windows are told as well, since they may show the parent's
  // background.
  if (FSkinData->StretchEffect && FForm->HandleAllocated()) {
    FForm->Repaint();
    for (int32_t i = 0; i < FForm->ControlCount(); ++i)
      if (auto* child = dynamic_cast<TWinControl*>(FForm->Controls(i)); child && child->HandleAllocated())
        SendMessage(child->Handle(), SKM_PARENTBGCHANGED, 0, 0);
  }
}

// ---- hit testing ---------------------------------------------------------------------------------------

bool TskSkinForm::PointInFrameMask(const TPoint& p) { return FRegion.Contains(p, FFrame.MaskRect); }

// The strip of quick buttons at the caption's left is no caption: a press there reaches the
// caption object instead of moving the window.
bool TskSkinForm::PointOnCaption(const TPoint& p) const {
  for (auto& o : FObjects) {
    auto* c = dynamic_cast<TskSkinCaptionObject*>(o.get());
    if (!c || !RectContainsPoint(c->ObjectRect, p)) continue;
    if (!QuickButtonsInUse()) return true;
    // Each quick button takes its image width plus 8 pixels. Three buttons with 16 pixel images
    // fill 72, so the draggable caption starts 72 pixels from its left edge.
    return p.x >= c->ObjectRect.left + FQuickButtons.Count() * (FQuickImageList->Width() + 8);
  }
  return false;
}

// Hit test for the skinned frame; p must be in window coordinates, as PointToWindow delivers them.
// A hot object comes first, then the sizing border, client and caption. A rolled up or minimized
// form skips the first two steps, so it cannot be sized.
int32_t TskSkinForm::SkinNCHitTest(TPoint p) {
  const int32_t w = FForm->Width(), h = FForm->Height();
  const bool fixed = FRolledUp || ShownMinimized();
  if (!fixed) {
    if (FHotObject != -1 && !PointOnCaption(p) && !PointInRect(FFrame.ClientRect, p) && !FInSizeMove) return HTOBJECT;
    if (FSkinWindowState != swsMaximized && IsSizeable()) {
      const int32_t b = FSkinData->BorderWidth;
      // A point is near the edge when a step of BorderWidth in one of four directions leaves the
      // form. With a border of 4, a point at x 2 is near because 2 - 4 lies outside. Testing
      // against the mask makes this follow a shaped outline too.
      const TPoint probes[] = {{p.x - b, p.y}, {p.x, p.y - b}, {p.x + b, p.y}, {p.x, p.y + b}};
      bool near = false;
      if (FSkinData->Mask.Empty()) {
        for (auto& q : probes) near = near || !PointInRect({0, 0, w, h}, q);
      } else if (!PointInRect(FFrame.MaskRect, p)) {
        for (auto& q : probes) near = near || !PointInFrameMask(q);
      }
      if (near) {
        const TskFrameGeometry& f = FFrame;
        // The skin's hit points set how far each corner reaches. Corners are tested before the
        // sides, and a point near the edge that matches no zone falls through to the client and
        // caption tests.
        if (p.x <= f.HitLT.x && p.y <= f.HitLT.y) return HTTOPLEFT;
        if (p.x >= f.HitRT.x && p.y <= f.HitRT.y) return HTTOPRIGHT;
        if (p.x <= f.HitLB.x && p.y >= f.HitLB.y) return HTBOTTOMLEFT;
        if (p.x >= f.HitRB.x && p.y >= f.HitRB.y) return HTBOTTOMRIGHT;
        if (PointInRect({f.HitLT.x, 0, f.HitRT.x, f.ClientRect.top}, p)) return HTTOP;
        if (PointInRect({f.HitLB.x, f.ClientRect.bottom, f.HitRB.x, h}, p)) return HTBOTTOM;
        if (PointInRect({0, f.HitLT.y, f.ClientRect.left, f.HitLB.y}, p)) return HTLEFT;
        if (PointInRect({f.ClientRect.right, f.HitRT.y, w, f.HitRB.y}, p)) return HTRIGHT;
      }
    }
  }
  if (PointInRect(FFrame.ClientRect, p)) return HTCLIENT;
  if (PointOnCaption(p)) return HTCAPTION;
  return HTOBJECT;
}

int32_t TskSkinForm::DefaultNCHitTest(TPoint p) {
  // The sizing border applies to the normal state alone; maximized, minimized and rolled up forms
  // get none.
  const bool sizeable = FSkinWindowState == swsNormal && !FRolledUp && IsSizeable();
  return DefaultHitTest(p, FForm->Width(), FForm->Height(), DefaultCaptionHeight(), GetDefaultCaptionRect(), sizeable,
                        FHotObject != -1);
}

// Turns a screen point into window coordinates. For an MDI child it goes through the client area
// and adds the client's offset in the frame: with a skin client at (5, 30), client point (0, 0)
// becomes (5, 30).
void TskSkinForm::PointToWindow(TPoint& p) const {
  if (IsMDIChild()) {
    POINT q{p.x, p.y};
    ScreenToClient(FForm->Handle(), &q);
    p = {q.x, q.y};
    if (FHasSkin)
      p = {p.x + FFrame.ClientRect.left, p.y + FFrame.ClientRect.top};
    else
      p = {p.x + 3, p.y + DefaultCaptionHeight() + 3};
    return;
  }
  RECT r{};
  GetWindowRect(FForm->Handle(), &r);
  p = {p.x - r.left, p.y - r.top};
}

void TskSkinForm::HandleNCCalcSize(TMessage& message) {
  if (!FSkinFrame) return PassOn(message);
  // For both forms of WM_NCCALCSIZE, LParam points at data that starts with the proposed window
  // rectangle, so one cast serves both.
  auto* r = reinterpret_cast<RECT*>(message.LParam);
  message.Result = 0;
  // Leaving the rectangle untouched makes the client fill the whole window.
  if (!r || NoBorder() || MaximizedChild()) return;
  if (FHasSkin) {
    // The rectangle still holds the full window size here, so the frame size is recorded before
    // the margins are taken off.
    FFrameWidth = r->right - r->left;
    FFrameHeight = r->bottom - r->top;
    CalcFrameRects();
    const TskSkinData& s = *FSkinData;
    r->left += s.ClientRect.left;
    r->top += s.ClientRect.top;
    // The right and bottom margins are what the picture has beyond its client: a picture 200 wide
    // with the client ending at 195 leaves 5.
    r->right -= s.Picture.Width() - s.ClientRect.right;
    r->bottom -= s.Picture.Height() - s.ClientRect.bottom;
  } else {
    r->left += 3;
    r->top += DefaultCaptionHeight() + 3;
    r->right -= 3;
    r->bottom -= 3;
  }
  // A window smaller than its margins gets an empty client instead of an inverted rectangle.
  r->right = std::max(r->right, r->left);
  r->bottom = std::max(r->bottom, r->top);
}

// ---- backgrounds ---------------------------------------------------------------------------------------

void TskSkinForm::DrawLogo(TCanvas* canvas) {
  TRect client = FForm->ClientRect();
  // Centres the logo; one larger than the client starts at 0 and loses its right and bottom parts
  // instead of its beginning.
  int32_t x = std::max(0, WidthOfRect(client) / 2 - FLogoBitMap.Width() / 2);
  int32_t y = std::max(0, HeightOfRect(client) / 2 - FLogoBitMap.Height() / 2);
  if (FLogoBitMap.Transparent() != LogoBitMapTransparent) FLogoBitMap.SetTransparent(LogoBitMapTransparent);
  canvas->Draw(x, y, &FLogoBitMap);
}

void TskSkinForm::PaintClientBackground(HDC dc) {
  if (!dc) return;
  TCanvas canvas;
  canvas.SetHandle(dc);
  // The form's own colour, clBtnFace unless the form says otherwise.
  canvas.Brush()->SetColor(IsMDIForm() ? clAppWorkSpace : FForm->Color());
  canvas.FillRect(FForm->ClientRect());
  if (!FLogoBitMap.Empty()) DrawLogo(&canvas);
  canvas.SetHandle(nullptr);
}

namespace {

// Tiles or stretches the picture over a client of W x H (the frame's size for stretching).
void PaintPicture(TCanvas& canvas, TBitmap& g, int32_t clientW, int32_t clientH, int32_t frameW, int32_t frameH,
                  bool stretch, TskSkinStretchType type) {
  // Besides skipping useless work, this protects the divisions by the picture's size below.
  if (g.Empty() || clientW <= 0 || clientH <= 0 || g.Width() <= 0 || g.Height() <= 0) return;
  if (stretch) {
    if (type == stFull) {
      canvas.StretchDraw({0, 0, frameW, frameH}, &g);
    } else if (type == stHorz) {
      // Stretches one column to the full frame height, then repeats it sideways. A 64 pixel wide
      // picture on a 300 wide frame gives 300 / 64 = 4, so five copies are drawn and the last is
      // cut off at the edge.
      TBitmap column;
      column.SetSize(g.Width(), frameH);
      column.Canvas()->StretchDraw({0, 0, g.Width(), frameH}, &g);
      for (int32_t i = 0; i <= frameW / g.Width(); ++i) canvas.Draw(i * g.Width(), 0, &column);
    } else {
      TBitmap row;
      row.SetSize(frameW, g.Height());
      row.Canvas()->StretchDraw({0, 0, frameW, g.Height()}, &g);
      for (int32_t i = 0; i <= frameH / g.Height(); ++i) canvas.Draw(0, i * g.Height(), &row);
    }
    return;
  }
  // The <= adds one tile beyond the whole ones, which covers the remainder at the right and
  // bottom.
  for (int32_t i = 0; i <= clientW / g.Width(); ++i)
    for (int32_t j = 0; j <= clientH / g.Height(); ++j) canvas.Draw(i * g.Width(), j * g.Height(), &g);
}

}  // namespace

void TskSkinForm::PaintSkinClientBackground(HDC dc) {
  if (FHasSkin)
    PaintSkinPictureBackground(dc, FSkinData->BgPictureIndex, FSkinData->StretchEffect, FSkinData->StretchType);
}

void TskSkinForm::PaintSkinMDIBackground(HDC dc) {
  if (FHasSkin)
    PaintSkinPictureBackground(dc, FSkinData->MDIBgPictureIndex, FSkinData->MDIBgStretchEffect,
                               FSkinData->MDIBgStretchType);
}

void TskSkinForm::PaintSkinPictureBackground(HDC dc, int32_t index, bool stretch, TskSkinStretchType type) {
  if (!dc || !FHasSkin) return;
  if (index < 0 || index >= static_cast<int32_t>(FSkinData->ActivePictures.size())) {
    FillSkinClientBackground(dc);  // a bad index means no picture
    return;
  }
  TCanvas canvas;
  canvas.SetHandle(dc);
  TRect client = FForm->ClientRect();
  PaintPicture(canvas, *FSkinData->ActivePictures[static_cast<size_t>(index)], WidthOfRect(client),
               HeightOfRect(client), FFrameWidth, FFrameHeight, stretch, type);
  if (!FLogoBitMap.Empty()) DrawLogo(&canvas);
  canvas.SetHandle(nullptr);
}

// Fallback when there is no background picture: the client part of the skin picture itself serves
// as the tile or stretch source. If the skin has no client rectangle, a plain clBtnFace fill takes
// its place, without the logo.
void TskSkinForm::FillSkinClientBackground(HDC dc) {
  if (!dc || !FHasSkin) return;
  TCanvas canvas;
  canvas.SetHandle(dc);
  TRect client = FForm->ClientRect();
  const TRect& cr = FSkinData->ClientRect;
  if (RectIsEmpty(cr)) {
    canvas.Brush()->SetColor(clBtnFace);
    canvas.FillRect(client);
  } else {
    TBitmap piece;
    piece.SetSize(WidthOfRect(cr), HeightOfRect(cr));
    piece.Canvas()->CopyRect({0, 0, piece.Width(), piece.Height()}, FSkinData->Picture.Canvas(), cr);
    PaintPicture(canvas, piece, WidthOfRect(client), HeightOfRect(client), FFrameWidth, FFrameHeight,
                 FSkinData->StretchEffect, FSkinData->StretchType);
    if (!FLogoBitMap.Empty()) DrawLogo(&canvas);
  }
  canvas.SetHandle(nullptr);
}
