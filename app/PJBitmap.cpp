/*
 * Prints one bitmap, either placed on a single page or cut into tiles over several. The setters
 * store a changed layout property and call Refresh, which recounts the pages before the base class
 * refreshes. DoDraw then takes the tile path, where PageSourceRect picks the page's part of the
 * bitmap, or the single-page path, where BitmapPlacement works out the target rectangle. Both end
 * in StretchBitmap, which draws differently for screen and printer. Tiling uses the counts stored
 * by CountPages, so a bitmap that changes size needs a Refresh before it is drawn.
 */
#include "app/PJBitmap.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/runtime/ScopeExit.h"

namespace {

int32_t Width(const TRect& r) { return r.right - r.left; }
int32_t Height(const TRect& r) { return r.bottom - r.top; }

// a × b div c without overflow on the way.
int32_t MulDivTrunc(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : static_cast<int32_t>(a * b / c); }

// Rounds up, so 1000 over 400 gives 3; a divisor of zero or less gives 0 instead of a division.
int32_t CeilDiv(int64_t a, int64_t b) { return b <= 0 ? 0 : static_cast<int32_t>((a + b - 1) / b); }

// numerator / denominator of a stretch mode; smCustom is `scale` percent, the modes without a
// scale of their own 1/1.
std::pair<int32_t, int32_t> ScaleOf(TStretchMode mode, int32_t scale) {
  switch (mode) {
    case sm50:
      return {1, 2};
    case sm75:
      return {3, 4};
    case sm125:
      return {5, 4};
    case sm150:
      return {3, 2};
    case sm175:
      return {7, 4};
    case sm200:
      return {2, 1};
    case smCustom:
      return {scale, 100};
    default:
      return {1, 1};
  }
}

// The range test needs sm50 to sm200 to stay one unbroken run in the enum, with no mode of another
// kind between them.
bool IsFixedScale(TStretchMode mode) { return mode == sm1x1 || (mode >= sm50 && mode <= sm200); }

}  // namespace

TCustomBitmapPrintJob::TCustomBitmapPrintJob(TComponent* owner)
    : TCustomPrintJob(owner), FBitmap(std::make_unique<TBitmap>()) {}

TCustomBitmapPrintJob::~TCustomBitmapPrintJob() = default;

void TCustomBitmapPrintJob::SetStretchMode(TStretchMode mode) {
  if (mode == FStretchMode) return;
  FStretchMode = mode;
  // A fixed mode also sets FScale, 7/4 giving 175, so a later switch to smCustom starts from the
  // last fixed percentage. The other modes leave FScale alone.
  if (IsFixedScale(mode)) {
    int32_t numerator = 1, denominator = 1;
    GetScaleFactor(numerator, denominator);
    FScale = numerator * 100 / denominator;
  }
  Refresh();
}

// Ignored outside smCustom, where the mode itself decides the scale. The floor of 1 percent keeps
// the numerator, by which PageSourceRect divides, above zero.
void TCustomBitmapPrintJob::SetScale(int32_t scale) {
  if (FStretchMode != smCustom || scale == FScale) return;
  FScale = std::max(scale, 1);
  Refresh();
}

void TCustomBitmapPrintJob::SetMultiPage(bool multiPage) {
  if (multiPage == FMultiPage) return;
  FMultiPage = multiPage;
  CountPages();
  Refresh();
}

void TCustomBitmapPrintJob::SetAlignVertical(TAlignVertical align) {
  if (align == FAlignVertical) return;
  FAlignVertical = align;
  Refresh();
}

void TCustomBitmapPrintJob::SetAlignHorizontal(TAlignHorizontal align) {
  if (align == FAlignHorizontal) return;
  FAlignHorizontal = align;
  Refresh();
}

void TCustomBitmapPrintJob::GetScaleFactor(int32_t& numerator, int32_t& denominator) {
  std::tie(numerator, denominator) = ScaleOf(FStretchMode, FScale);
}

// Original size tiles like 1:1, so that every tiled mode has its grid counted.
bool TCustomBitmapPrintJob::Tiles() const { return FStretchMode != smFit && FStretchMode != smStretch; }

void TCustomBitmapPrintJob::CountPages() {
  const TRect body = GetBodyRect();
  const int32_t bw = Width(body), bh = Height(body);
  const int32_t w = FBitmap->Width(), h = FBitmap->Height();
  // Without tiling, or with nothing to measure, the job is one page; this also keeps zero sizes
  // out of the divisions below.
  if (!FMultiPage || FBitmap->Empty() || w <= 0 || h <= 0 || bw <= 0 || bh <= 0 || !Tiles()) {
    StorePageCount(1);
    return;
  }
  if (FStretchMode == smFitToWidth) {
    StorePageCount(MulDivTrunc(bw / w, h, bh) + 1);
  } else if (FStretchMode == smFitToHeight) {
    StorePageCount(MulDivTrunc(bh / h, w, bw) + 1);
  } else {
    int32_t n = 1, d = 1;
    GetScaleFactor(n, d);
    FPagesAcross = MulDivTrunc(w, n, d) / bw + 1;
    FPagesDown = MulDivTrunc(h, n, d) / bh + 1;
    StorePageCount(FPagesAcross * FPagesDown);
  }
}

void TCustomBitmapPrintJob::Refresh() {
  CountPages();
  TCustomPrintJob::Refresh();
}

void TCustomBitmapPrintJob::RefreshBitmap() {
  // The capture comes first because Refresh counts the pages from the size of the bitmap.
  if (FBitmap) Capture();
  Refresh();
}

void TCustomBitmapPrintJob::ClearBitmap() {
  TCanvas* canvas = FBitmap->Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, FBitmap->Width(), FBitmap->Height()));
}

void TCustomBitmapPrintJob::DoDraw(TCanvas* canvas, int32_t page, const TRect& rect, TDrawArea area,
                                   TDrawTarget target) {
  if (area != daPage) {
    TCustomPrintJob::DoDraw(canvas, page, rect, area, target);
    return;
  }
  HDC dc = canvas->Handle();
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  // Runs on every way out of the function. It removes the clip region altogether rather than
  // restoring an earlier one, so a caller with its own clipping must set it again.
  TScopeExit unclip([dc] { SelectClipRgn(dc, nullptr); });
  if (FMultiPage && Tiles())
    DrawTile(canvas, page, rect, target);
  else
    DrawBitmapInRect(canvas, rect, target, FAlignVertical, FAlignHorizontal, FStretchMode, FBitmap.get());
}

// The part of the bitmap, in bitmap pixels, that fills `rect` on this page, counted from 1. It may
// reach past the bitmap's edge; StretchBitmap cuts that off.
TRect TCustomBitmapPrintJob::PageSourceRect(int32_t page, const TRect& rect) {
  const int32_t w = FBitmap->Width(), h = FBitmap->Height();
  const int32_t pages = PageCount();
  if (FStretchMode == smFitToWidth) {
    // Rounding the height up to a multiple of the page count gives every page an equal strip: 1000
    // rows on 3 pages become 1002, so page 2 takes rows 334 to 668.
    const int32_t h1 = CeilDiv(h, pages) * pages;
    return Rect(0, (page - 1) * h1 / pages, w, page * h1 / pages);
  }
  if (FStretchMode == smFitToHeight) {
    const int32_t w1 = CeilDiv(w, pages) * pages;
    return Rect((page - 1) * w1 / pages, 0, page * w1 / pages, h);
  }
  int32_t n = 1, d = 1;
  GetScaleFactor(n, d);
  const int32_t rw = Width(rect), rh = Height(rect);
  const int32_t across = std::max(FPagesAcross, 1), down = std::max(FPagesDown, 1);
  // The scaled size is rounded up to whole pages, so that edge tiles keep the scale of the others:
  // 1000 wide on pages of 400 becomes 1200.
  const int64_t w2 = static_cast<int64_t>(CeilDiv(MulDivTrunc(w, n, d), rw)) * rw;
  const int64_t h2 = static_cast<int64_t>(CeilDiv(MulDivTrunc(h, n, d), rh)) * rh;
  // Pages run left to right, then down: with 3 across, page 5 is column 1, row 1.
  const int64_t column = (page - 1) % across, row = (page - 1) / across;
  // Goes back from scaled to bitmap pixels, multiplying before it divides. At 200 percent, with
  // 1200 over 3 pages, column 1 starts at 1 × 1 × 1200 / 2 / 3 = 200.
  auto at = [n, d](int64_t index, int64_t length, int64_t count) {
    return static_cast<int32_t>(n == 0 ? 0 : index * d * length / n / count);
  };
  return Rect(at(column, w2, across), at(row, h2, down), at(column + 1, w2, across), at(row + 1, h2, down));
}

void TCustomBitmapPrintJob::DrawTile(TCanvas* canvas, int32_t page, const TRect& rect, TDrawTarget target) {
  if (FBitmap->Empty()) return;
  StretchBitmap(canvas, rect, FBitmap.get(), PageSourceRect(page, rect), target);
}

// Works from its arguments rather than the job's own bitmap and alignment, except that smCustom
// still takes its percentage from FScale.
TRect TCustomBitmapPrintJob::BitmapPlacement(const TRect& rect, TAlignVertical alignVertical,
                                             TAlignHorizontal alignHorizontal, TStretchMode mode, TBitmap* bitmap) {
  const int32_t rw = Width(rect), rh = Height(rect);
  const int32_t bw = bitmap->Width(), bh = bitmap->Height();
  if (mode == smStretch) return rect;
  int32_t w = bw, h = bh;
  if (mode == smFit) {
    w = rw;
    // Fits the width first and falls back to the height when that is too tall: a 300 x 300 bitmap
    // in 600 x 400 would be 600 high, so it becomes 400 x 400.
    h = MulDivTrunc(bh, rw, bw);
    if (h > rh) {
      w = MulDivTrunc(bw, rh, bh);
      h = rh;
    }
  } else if (mode != smOriginalSize) {
    // At the printer's resolution the bitmap keeps the size it has on the screen.
    HDC dc = bitmap->Canvas()->Handle();
    // For example, 480 pixels at 96 dpi become 3000 at 600 dpi, and the mode's scale then applies
    // to that.
    w = MulDivTrunc(bw, PrinterDpiX(), GetDeviceCaps(dc, LOGPIXELSX));
    h = MulDivTrunc(bh, PrinterDpiY(), GetDeviceCaps(dc, LOGPIXELSY));
    const auto [n, d] = ScaleOf(mode, FScale);
    w = MulDivTrunc(w, n, d);
    h = MulDivTrunc(h, n, d);
  }
  // A bitmap larger than the rectangle gets a negative offset, 600 centred in 400 starting 100 to
  // the left; DoDraw's clipping cuts the overhang.
  const int32_t x = alignHorizontal == ahLeft     ? rect.left
                    : alignHorizontal == ahCenter ? rect.left + (rw - w) / 2
                                                  : rect.right - w;
  const int32_t y = alignVertical == avTop      ? rect.top
                    : alignVertical == avCenter ? rect.top + (rh - h) / 2
                                                : rect.bottom - h;
  return Bounds(x, y, w, h);
}

void TCustomBitmapPrintJob::DrawBitmapInRect(TCanvas* canvas, const TRect& rect, TDrawTarget target,
                                             TAlignVertical alignVertical, TAlignHorizontal alignHorizontal,
                                             TStretchMode mode, TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return;
  const TRect placed = BitmapPlacement(rect, alignVertical, alignHorizontal, mode, bitmap);
  StretchBitmap(canvas, placed, bitmap, Rect(0, 0, bitmap->Width(), bitmap->Height()), target);
}

// Only the part of `source` inside the bitmap is drawn, onto the matching part of dest.
void TCustomBitmapPrintJob::StretchBitmap(TCanvas* canvas, const TRect& dest, TBitmap* bitmap, const TRect& source,
                                          TDrawTarget target) {
  const int32_t bw = bitmap->Width(), bh = bitmap->Height();
  const TRect whole = Rect(0, 0, bw, bh);
  TRect part{};
  if (Width(source) <= 0 || Height(source) <= 0 || !IntersectRect(&part, &source, &whole)) return;
  const int32_t dw = Width(dest), dh = Height(dest), sw = Width(source), sh = Height(source);
  // Each edge is mapped by the same ratio, so a cut source keeps its scale: source 800 to 1200 of
  // a bitmap 1000 wide fills only the left 200 of a 400 wide target.
  const TRect to = Rect(dest.left + MulDivTrunc(part.left - source.left, dw, sw),
                        dest.top + MulDivTrunc(part.top - source.top, dh, sh),
                        dest.left + MulDivTrunc(part.right - source.left, dw, sw),
                        dest.top + MulDivTrunc(part.bottom - source.top, dh, sh));
  if (target != dtPrint) {
    canvas->CopyRect(to, bitmap->Canvas(), part);
    return;
  }
  // The printer gets the pixels themselves, as a bottom-up 24-bit DIB.
  TBitmap copy;
  // The conversion to 24 bits works on a copy, so the job's bitmap keeps its own pixel format.
  copy.Assign(bitmap);
  copy.SetPixelFormat(pf24bit);
  BITMAPINFO info{};
  info.bmiHeader.biWidth = bw;
  info.bmiHeader.biHeight = bh;
  info.bmiHeader.biBitCount = 24;
  // A bottom-up DIB counts source rows from the bottom and starts in memory with its last row:
  // rows 0 to 40 of 100 start at 60.
  StretchDIBits(canvas->Handle(), to.left, to.top, Width(to), Height(to), part.left, bh - part.bottom, Width(part),
                Height(part), copy.ScanLine(bh - 1), &info, DIB_RGB_COLORS, SRCCOPY);
}
