/*
 * Puts text on a device context and measures it, going from a UTF-8 or UTF-16 string to decoded
 * characters, to one advance per character, to a coverage mask painted in the text colour. The
 * drawing calls resolve the handle through TextDc, take their advances from the font, the caller
 * or the tab stops, and meet in DrawChars, which places, clips and renders a run. The extent calls
 * stop at the advances and report running sums per source unit. Alignment, spacing and
 * justification live in the DC's State and are read again on later calls, so a setter must come
 * before the output it should affect.
 */
#include "platform/gdi/Text.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <utility>

#include "platform/runtime/SysUtils.h"

namespace {
using gdi::TDeviceContext;

int32_t Sum(std::span<const int32_t> values) { return std::accumulate(values.begin(), values.end(), 0); }

// A DC's text state. On a DC that scales, text is drawn with the font scaled to device pixels
// (DrawFace) and measured in those pixels converted back, so that drawing and measuring agree;
// the metrics stay the logical font's.
struct TTextDc {
  // Null when the handle was not found; the bool operator tests this, and the other members mean
  // nothing until it passes.
  std::shared_ptr<TDeviceContext> Dc;
  const TFontFace* Face = nullptr;
  // Equal to Face without scaling, otherwise a pointer into ScaledFace. Positions inside the mask
  // come from this face, logical heights and baselines from Face.
  const TFontFace* DrawFace = nullptr;
  // Keeps the face behind DrawFace alive as long as this struct. It stays null on a DC that does
  // not scale, which Measure takes as the sign that no conversion is needed.
  std::shared_ptr<const TFontFace> ScaledFace;
  TTextSpacing Spacing;
  explicit operator bool() const { return Dc != nullptr; }

  std::vector<int32_t> Measure(std::span<const char32_t> chars) const {
    std::vector<int32_t> advances(chars.size());
    Measure(chars, advances);
    return advances;
  }
  // Into advances, as many entries as chars.
  void Measure(std::span<const char32_t> chars, std::span<int32_t> advances) const {
    if (!ScaledFace) return TextAdvances(*Face, chars, Spacing, advances);
    // Extents may be negative where an axis is mirrored; widths need just the ratio, hence the
    // absolute values.
    const int vx = std::abs(Dc->State.ViewportExt.cx), wx = std::abs(Dc->State.WindowExt.cx);
    const TTextSpacing device{MulDiv(Spacing.Extra, vx, wx), MulDiv(Spacing.BreakExtra, vx, wx), Spacing.BreakCount};
    TextAdvances(*DrawFace, chars, device, advances);
    // The running end is converted, not each advance, so rounding errors don't add up. With vx = 3
    // and wx = 2, device advances 5, 5, 5 end at 5, 10, 15, which convert to 3, 7, 10 and give
    // advances 3, 4, 3. Converting each 5 alone would give 3, 3, 3 and lose a pixel.
    int32_t deviceEnd = 0, logicalEnd = 0;
    for (int32_t& advance : advances) {
      deviceEnd += advance;
      const int32_t next = MulDiv(deviceEnd, wx, vx);
      advance = next - logicalEnd;
      logicalEnd = next;
    }
  }
};

// Gathers what one call needs from the DC. The result is a snapshot of the spacing but shares the
// context itself, so DrawChars can still move the current position through it. Callers must test
// it before use.
TTextDc TextDc(HDC hdc) {
  TTextDc t;
  t.Dc = gdi::FindDC(hdc);
  if (!t.Dc) return t;
  gdi::InstallStockFonts();
  t.Face = t.DrawFace = &gdi::SelectedFace(t.Dc->State.Font);
  if (t.Dc->Scaled()) {
    // The vertical extents set the size of the scaled face, while Measure converts widths by the
    // horizontal ones.
    t.ScaledFace = gdi::ScaledFace(*t.Face, std::abs(t.Dc->State.ViewportExt.cy), std::abs(t.Dc->State.WindowExt.cy));
    t.DrawFace = t.ScaledFace.get();
  }
  t.Spacing = {t.Dc->State.CharExtra, t.Dc->State.BreakExtra, t.Dc->State.BreakCount};
  return t;
}

// Advances per character from caller widths given per unit.
std::vector<int32_t> AdvancesFromUnits(const TTextUnits& text, const int* dx) {
  // dx must hold an entry for each source unit, not for each character. A character of two UTF-8
  // bytes with dx entries 4 and 3 gets the advance 7.
  std::vector<int32_t> advances;
  size_t unit = 0;
  TTextReach reach;
  for (int32_t units : text.Units) {
    // Summed in 64 bits so that several large caller values cannot overflow before reach turns the
    // sum into a 32-bit advance.
    int64_t sum = 0;
    for (int32_t k = 0; k < units; ++k) sum += dx[unit++];
    advances.push_back(reach.Advance(sum));
  }
  return advances;
}

// A mirrored axis turns a rectangle's left and right, or top and bottom, round when it is mapped
// to device units; the clipping and filling code needs them in ascending order.
RECT Normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that miss each other give the all-zero rectangle, which callers recognise by the
  // same left >= right test.
  if (r.left >= r.right || r.top >= r.bottom) return {};
  return r;
}

// Fills a logical rectangle with a solid colour. deviceClip is already in device units and in
// ascending order, and null means no limit beyond the DC's own.
void FillLogical(HDC hdc, const TDeviceContext& dc, const RECT& logical, const RECT* deviceClip, COLORREF color) {
  RECT device = Normalized(dc.ToDevice(logical));
  if (deviceClip) device = Intersection(device, *deviceClip);
  if (device.left >= device.right || device.top >= device.bottom) return;
  // Drawn as full coverage rather than filled, so that 32-bit pixels keep their alpha here too.
  const std::vector<uint8_t> full(static_cast<size_t>(device.right - device.left), 255);
  // The stride of 0 makes the single row of full coverage serve for all rows, so the buffer needs
  // the width and not the area.
  gdi::DrawCoverage(hdc, device.left, device.top, device.right - device.left, device.bottom - device.top, full.data(),
                    0, color);
}

// Draws characters with the given advances, the reference point placed by the alignment.
// Underline and strike-out come from the font; control characters take their room but show
// nothing. clip (logical) limits the ink and the background to a rectangle.
void DrawChars(HDC hdc, const TTextDc& t, int x, int y, UINT align, std::span<const char32_t> chars,
               std::span<const int32_t> advances, const RECT* clip) {
  TDeviceContext& dc = *t.Dc;
  const TEXTMETRIC& tm = t.Face->Metrics();
  const int32_t total = Sum(advances);
  // With TA_UPDATECP the x and y passed in are ignored in favour of the current position. The
  // position moves by the whole advance here, ahead of the early returns below, so it advances
  // even when the text is clipped away. Centred text leaves it where it was.
  if (align & TA_UPDATECP) {
    x = dc.State.CurrentPos.x;
    y = dc.State.CurrentPos.y;
    const UINT h = align & TA_CENTER;
    if (h == TA_LEFT) dc.State.CurrentPos.x = x + total;
    if (h == TA_RIGHT) dc.State.CurrentPos.x = x - total;
  }
  int left = x;
  // TA_CENTER (6) contains the TA_RIGHT bit (2), so it is compared in full and tested first;
  // otherwise centred text would be placed as right-aligned.
  if ((align & TA_CENTER) == TA_CENTER)
    left = x - total / 2;
  else if (align & TA_RIGHT)
    left = x - total;
  int top = y;
  // The same overlap as above: TA_BASELINE (24) contains TA_BOTTOM (8) and has to be ruled out
  // first.
  if ((align & TA_BASELINE) == TA_BASELINE)
    top = y - tm.tmAscent;
  else if (align & TA_BOTTOM)
    top = y - tm.tmHeight;

  std::optional<RECT> deviceClip;
  if (clip) deviceClip = Normalized(dc.ToDevice(*clip));
  // The background goes down before the glyphs, covering the advances by the font height and not
  // the ink that overhangs them.
  if (dc.State.BkMode == OPAQUE)
    FillLogical(hdc, dc, {left, top, left + total, top + tm.tmHeight}, deviceClip ? &*deviceClip : nullptr,
                dc.State.BkColor);
  if (chars.empty()) return;

  // The mask is in device pixels, each character at the device point of its logical position,
  // with room around the cell for ink beyond the advances (italic overhangs, accents).
  const TEXTMETRIC& dm = t.DrawFace->Metrics();
  const POINT start = dc.ToDevice(POINT{left, top});
  const int32_t margin = dm.tmHeight / 2 + 2;
  std::vector<int32_t> xs(chars.size());
  int32_t pen = left;
  // Each position is mapped from the logical pen, so the rounding of one character does not shift
  // those after it. The values are relative to the mask's left edge, where the text starts at
  // margin.
  for (size_t i = 0; i < chars.size(); pen += advances[i++]) xs[i] = dc.ToDevice(POINT{pen, top}).x - start.x + margin;
  const int32_t deviceTotal = std::abs(dc.ToDevice(POINT{left + total, top}).x - start.x);
  const int32_t width = deviceTotal + 2 * margin, height = dm.tmHeight + 2 * margin;
  const int32_t baseline = margin + dm.tmAscent;

  // Only the part that can show is rendered: the box cut by the clip asked for and by the
  // context's own clip. A tall font's long line in a small or scrolled-off area would otherwise
  // fill and render a mask many times the pixels it shows in.
  const POINT origin{start.x - margin, start.y - margin};
  RECT part{origin.x, origin.y, origin.x + width, origin.y + height};
  if (deviceClip) part = Intersection(part, *deviceClip);
  // The clip's bounds include the DC's origin; subtracting it brings them into the device
  // coordinates that start and deviceClip use.
  RECT visible = dc.Clip().Bounds();
  OffsetRect(&visible, -dc.Origin.x, -dc.Origin.y);
  part = Intersection(part, visible);
  if (part.left >= part.right || part.top >= part.bottom) return;
  const int32_t partW = part.right - part.left, partH = part.bottom - part.top;
  // How far the rendered part begins inside the full box. With the box at 90 and the part at 100,
  // skipX is 10 and a character at 25 moves to 15. The glyph positions, the baseline and the ruled
  // lines must all be shifted by the same amounts.
  const int32_t skipX = part.left - origin.x, skipY = part.top - origin.y;
  for (int32_t& at : xs) at -= skipX;
  // Starts at zero, meaning no coverage; Render and the ruled lines add the ink.
  std::vector<uint8_t> mask(static_cast<size_t>(partW) * partH);
  // Control characters are replaced in a copy made for rendering; the advances were settled
  // before, so a tab keeps its width.
  std::vector<char32_t> shown(chars.begin(), chars.end());
  std::replace_if(
      shown.begin(), shown.end(), [](char32_t c) { return c < 0x20; }, U' ');
  t.DrawFace->Render(shown, xs, baseline - skipY, mask.data(), partW, partH, partW);

  // Rows of the line in the text's box, laid over the part of them that shows.
  auto rule = [&](int32_t row) {
    // The line spans the advances without the margins, cut to the part. With margin 10,
    // deviceTotal 50, skipX 20 and partW 30 it runs from 0 to 30. When the span lies outside the
    // part, from is not below to, and the check in the loop keeps std::fill from getting a
    // reversed range.
    const int32_t from = std::max(margin - skipX, 0), to = std::min(margin + deviceTotal - skipX, partW);
    for (int32_t r = row - skipY; r < row - skipY + t.DrawFace->LineThickness(); ++r)
      if (r >= 0 && r < partH && from < to)
        std::fill(mask.begin() + r * partW + from, mask.begin() + r * partW + to, uint8_t(255));
  };
  const LOGFONT& lf = t.DrawFace->LogFont();
  // Rows count downwards, so the underline's distance is added to the baseline and the
  // strike-out's is subtracted.
  if (lf.lfUnderline) rule(baseline + t.DrawFace->UnderlinePosition());
  if (lf.lfStrikeOut) rule(baseline - t.DrawFace->StrikeOutPosition());

  gdi::DrawCoverage(hdc, part.left, part.top, partW, partH, mask.data(), partW, dc.State.TextColor);
}

BOOL ExtTextOutUnits(HDC hdc, int x, int y, UINT options, const RECT* rect, const TTextUnits& text, const int* dx) {
  TTextDc t = TextDc(hdc);
  if (!t) return FALSE;
  // This fill depends on the option alone, not on BkMode, and covers the whole rectangle whatever
  // the length of the text. It has to come before DrawChars or it would hide the glyphs.
  if ((options & ETO_OPAQUE) && rect) FillLogical(hdc, *t.Dc, Normalized(*rect), nullptr, t.Dc->State.BkColor);
  // Caller widths replace the measured ones completely, including character spacing and
  // justification.
  const std::vector<int32_t> advances = dx ? AdvancesFromUnits(text, dx) : t.Measure(text.Chars);
  DrawChars(hdc, t, x, y, t.Dc->State.TextAlign, text.Chars, advances,
            (options & ETO_CLIPPED) && rect ? rect : nullptr);
  return TRUE;
}

// The characters and their source units; advances is as long as chars and takes their widths.
BOOL ExtentOf(HDC hdc, std::span<const char32_t> chars, std::span<const int32_t> units, std::span<int32_t> advances,
              int maxExtent, int* fit, int* dx, SIZE* size) {
  TTextDc t = TextDc(hdc);
  if (!t) return FALSE;
  t.Measure(chars, advances);
  // Example: advances 6, 7, 5 from characters of 1, 2 and 1 units with maxExtent 14 give the
  // extents 6, 13, 18, so dx becomes 6, 13, 13, 18 and fit is 3.
  int32_t extent = 0, fitting = 0, unit = 0;
  bool fits = true;
  for (size_t i = 0; i < advances.size(); ++i) {
    extent += advances[i];
    // Once a character goes over the limit, fits stays false, so a later one with a zero or
    // negative advance cannot be counted again. fit is thus the length of a prefix.
    fits = fits && extent <= maxExtent;
    // All units of a character share its extent and are counted together, so cutting the string at
    // fit never splits a character.
    for (int32_t k = 0; k < units[i]; ++k, ++unit) {
      if (dx) dx[unit] = extent;
      if (fits) ++fitting;
    }
  }
  if (fit) *fit = fitting;
  if (size) *size = {extent, t.Face->Metrics().tmHeight};
  return TRUE;
}

// Most of what is measured is a word or a short run: up to this many units it is decoded and
// measured on the stack, without a request for memory.
constexpr int kShortText = 128;

template <class TChar>
BOOL ExtentOfText(HDC hdc, const TChar* text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  // A negative count measures as empty text here, unlike in DrawText, where -1 stands for the
  // whole string.
  count = std::max(count, 0);
  if (count <= kShortText) {
    // The arrays have room for kShortText entries, which relies on decoding giving no more
    // characters than there are source units.
    char32_t chars[kShortText];
    int32_t units[kShortText], advances[kShortText];
    const size_t n = DecodeTextInto(text, count, chars, units);
    return ExtentOf(hdc, {chars, n}, {units, n}, {advances, n}, maxExtent, fit, dx, size);
  }
  const TTextUnits decoded = DecodeText(text, count);
  std::vector<int32_t> advances(decoded.Chars.size());
  return ExtentOf(hdc, decoded.Chars, decoded.Units, advances, maxExtent, fit, dx, size);
}

// Common body of the DrawText calls: lays the text out within the margins, then either reports the
// size through rect or draws line by line. rect is written to only for DT_CALCRECT.
int DrawTextUnits(HDC hdc, const TTextUnits& text, RECT* rect, UINT format, int tabLength, int leftMargin,
                  int rightMargin) {
  TTextDc t = TextDc(hdc);
  if (!t || !rect) return 0;
  const TEXTMETRIC& tm = t.Face->Metrics();
  int tabChars = tabLength > 0 ? tabLength : 8;
  // The tab length sits in bits 8 to 15, which also hold ordinary flags such as DT_NOCLIP and
  // DT_CALCRECT. They are cleared once read, so that the tests below don't take a tab length for
  // those flags. A length given this way overrides tabLength.
  if (format & DT_TABSTOP) {
    tabChars = static_cast<int>((format >> 8) & 0xFF);
    format &= ~0xFF00u;
  }
  RECT r = *rect;
  r.left += leftMargin;
  r.right -= rightMargin;
  const TDrawTextLayout layout =
      LayoutDrawText(*t.Face, t.Spacing, text.Chars, r.right - r.left, format, tabChars * tm.tmAveCharWidth);
  const int height = static_cast<int>(layout.Lines.size()) * layout.LineHeight;
  if (format & DT_CALCRECT) {
    // r.left already includes the left margin. With rect->left 10, margins 2 and 3 and a layout
    // width of 50, right becomes 12 + 50 + 3 = 65.
    rect->right = r.left + layout.Width + rightMargin;
    rect->bottom = rect->top + height;
    return height;
  }
  const bool single = format & DT_SINGLELINE;
  int y = r.top;
  // Vertical placement applies to single-line text alone. Text taller than the rectangle gives a
  // negative offset and starts above its top.
  if (single && (format & DT_VCENTER))
    y = r.top + (r.bottom - r.top - height) / 2;
  else if (single && (format & DT_BOTTOM))
    y = r.bottom - height;
  // Kept for the result, since y moves on with each line.
  const int firstY = y;
  // Clipping is to the rectangle less its margins, not to the one passed in.
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &r;
  std::optional<RECT> deviceClip;
  // DrawChars converts clip itself; this device form is for the prefix underline, which goes
  // straight to FillLogical.
  if (clip) deviceClip = Normalized(t.Dc->ToDevice(r));
  for (const TTextLine& line : layout.Lines) {
    int x = r.left;
    if (format & DT_CENTER)
      x = r.left + (r.right - r.left - line.Width) / 2;
    else if (format & DT_RIGHT)
      x = r.right - line.Width;
    // The alignment is passed explicitly because x and y are already the line's top-left corner;
    // the DC's TextAlign and current position play no part.
    if (!(format & DT_PREFIXONLY)) DrawChars(hdc, t, x, y, TA_LEFT | TA_TOP, line.Chars, line.Advances, clip);
    if (line.PrefixIndex >= 0 && !(format & DT_HIDEPREFIX)) {
      // The underline starts after the advances before the prefixed character: with advances 6, 7,
      // 5 and index 2 it begins at x + 13. Its width leaves out the extra character spacing, so it
      // does not run into the gap that follows.
      const int ux = x + Sum(std::span(line.Advances).first(static_cast<size_t>(line.PrefixIndex)));
      const int uy = y + tm.tmAscent + t.Face->UnderlinePosition();
      FillLogical(hdc, *t.Dc,
                  {ux, uy, ux + line.Advances[line.PrefixIndex] - t.Spacing.Extra, uy + t.Face->LineThickness()},
                  deviceClip ? &*deviceClip : nullptr, t.Dc->State.TextColor);
    }
    y += layout.LineHeight;
  }
  // For a rectangle from 10 to 50 and a height of 20, DT_VCENTER puts firstY at 20 and the result
  // is 20 + 20 - 10 = 30.
  return single && (format & (DT_VCENTER | DT_BOTTOM)) ? firstY + height - rect->top : height;
}

// Advances for tabbed output: each tab moves on to the next stop right of the pen.
std::vector<int32_t> TabbedAdvances(const TTextDc& t, const TTextUnits& text, int x, int tabCount, const int* tabStops,
                                    int tabOrigin) {
  // Tabs are measured like other characters at first; the loop then overwrites their advances.
  std::vector<int32_t> advances = t.Measure(text.Chars);
  const int defaultStep = 8 * t.Face->Metrics().tmAveCharWidth;
  // A single stop is a repeating step. It must be positive, as it divides below; zero or less
  // falls back to the default.
  const int step = tabCount == 1 && tabStops && tabStops[0] > 0 ? tabStops[0] : defaultStep;
  int pen = x;
  for (size_t i = 0; i < advances.size(); ++i) {
    if (text.Chars[i] == U'\t') {
      if (tabCount > 1 && tabStops) {
        // Takes the first stop in array order beyond the pen, so the list is expected to ascend. A
        // pen exactly on a stop moves on to the next one.
        const int* next = std::find_if(tabStops, tabStops + tabCount, [&](int stop) { return tabOrigin + stop > pen; });
        // After the last stop a tab has no width.
        advances[i] = next == tabStops + tabCount ? 0 : tabOrigin + *next - pen;
      } else {
        // With step 64 and tabOrigin 0, a pen at 70 gets 64 - 6 = 58 and lands on 128; a pen at 64
        // gets a full step.
        advances[i] = step - (pen - tabOrigin) % step;
      }
    }
    pen += advances[i];
  }
  return advances;
}
}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  return ExtTextOutUnits(dc, x, y, 0, nullptr, DecodeText(text, std::max(count, 0)), nullptr);
}
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
  return ExtTextOutUnits(dc, x, y, 0, nullptr, DecodeText(text, std::max(count, 0)), nullptr);
}
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx) {
  return ExtTextOutUnits(dc, x, y, options, rect, DecodeText(text, static_cast<int32_t>(count)), dx);
}
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                 const int* dx) {
  return ExtTextOutUnits(dc, x, y, options, rect, DecodeText(text, static_cast<int32_t>(count)), dx);
}

// The count is passed on unclamped, so that -1 keeps its meaning of up to the NUL.
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
  return DrawTextUnits(dc, DecodeText(text, count), rect, format, 0, 0, 0);
}
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  return DrawTextUnits(dc, DecodeText(text, count), rect, format, 0, 0, 0);
}
int DrawTextEx(HDC dc, char* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  const TTextUnits units = DecodeText(text, count);
  const int result = DrawTextUnits(dc, units, rect, format, params ? params->iTabLength : 0,
                                   params ? params->iLeftMargin : 0, params ? params->iRightMargin : 0);
  // Units holds the bytes behind each character, so their sum is a length in bytes, not in
  // characters.
  if (params) params->uiLengthDrawn = static_cast<UINT>(Sum(units.Units));
  return result;
}

LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount, const int* tabStops,
                   int tabOrigin) {
  TTextDc t = TextDc(dc);
  if (!t) return 0;
  const TTextUnits units = DecodeText(text, std::max(count, 0));
  // The pen starts at x, in the same coordinates as tabOrigin, so the same string can have
  // different tab widths at different places.
  const std::vector<int32_t> advances = TabbedAdvances(t, units, x, tabCount, tabStops, tabOrigin);
  DrawChars(dc, t, x, y, t.Dc->State.TextAlign, units.Chars, advances, nullptr);
  // Both values are cut to 16 bits to share the result.
  return MAKELONG(static_cast<WORD>(Sum(advances)), static_cast<WORD>(t.Face->Metrics().tmHeight));
}

DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const int* tabStops) {
  TTextDc t = TextDc(dc);
  if (!t) return 0;
  // Measured as if the text began at its tab origin, so the width matches TabbedTextOut's when x
  // equals tabOrigin there.
  const std::vector<int32_t> advances =
      TabbedAdvances(t, DecodeText(text, std::max(count, 0)), 0, tabCount, tabStops, 0);
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(Sum(advances)), static_cast<WORD>(t.Face->Metrics().tmHeight)));
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  // The limit of 0 has no effect, as no fit count is asked for.
  return ExtentOfText(dc, text, count, 0, nullptr, nullptr, size);
}
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
  return ExtentOfText(dc, text, count, 0, nullptr, nullptr, size);
}
BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  return ExtentOfText(dc, text, count, maxExtent, fit, dx, size);
}
BOOL GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  return ExtentOfText(dc, text, count, maxExtent, fit, dx, size);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  TTextDc t = TextDc(dc);
  // These are the logical font's metrics, on a scaling DC too.
  if (!t || !metrics) return FALSE;
  *metrics = t.Face->Metrics();
  return TRUE;
}

// Gives the font's own advances, without the DC's extra spacing or justification. widths needs
// last - first + 1 entries.
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths) {
  TTextDc t = TextDc(dc);
  if (!t || !widths || last < first) return FALSE;
  std::vector<char32_t> chars;
  for (UINT c = first; c <= last; ++c) chars.push_back(c);
  const std::vector<int32_t> advances = t.Face->Advances(chars);
  std::copy(advances.begin(), advances.end(), widths);
  return TRUE;
}
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths) { return GetCharWidth32(dc, first, last, widths); }

BOOL GetCharABCWidths(HDC dc, UINT first, UINT last, ABC* widths) {
  if (!widths || last < first) return FALSE;
  std::vector<int> advances(last - first + 1);
  if (!GetCharWidth32(dc, first, last, advances.data())) return FALSE;
  // The whole advance is reported as the B width with A and C zero, so the three still add up to
  // the character's width.
  for (size_t i = 0; i < advances.size(); ++i) widths[i] = {0, static_cast<UINT>(advances[i]), 0};
  return TRUE;
}

int GetTextFace(HDC dc, int size, char* faceName) {
  TTextDc t = TextDc(dc);
  if (!t) return 0;
  const LOGFONT& lf = t.Face->LogFont();
  // A name that fills the array may have no terminator, so the length is bounded by LF_FACESIZE.
  const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  // Without a buffer the result is the size needed, NUL included; with one it is the length
  // copied, NUL excluded. For "Arial" that is 6 without a buffer, and 3 with a size of 4, which
  // copies "Ari".
  if (!faceName) return static_cast<int>(face.size()) + 1;
  if (size <= 0) return 0;
  const size_t n = std::min(face.size(), static_cast<size_t>(size - 1));
  std::memcpy(faceName, face.data(), n);
  faceName[n] = '\0';
  return static_cast<int>(n);
}

UINT SetTextAlign(HDC dc, UINT align) {
  auto d = gdi::FindDC(dc);
  if (!d) return static_cast<UINT>(GDI_ERROR);
  return std::exchange(d->State.TextAlign, align);
}
UINT GetTextAlign(HDC dc) {
  auto d = gdi::FindDC(dc);
  return d ? d->State.TextAlign : static_cast<UINT>(GDI_ERROR);
}
int SetTextCharacterExtra(HDC dc, int extra) {
  auto d = gdi::FindDC(dc);
  // Zero and negative extras are legitimate values, so failure is the smallest int.
  if (!d) return static_cast<int>(0x80000000);
  return std::exchange(d->State.CharExtra, extra);
}
int GetTextCharacterExtra(HDC dc) {
  auto d = gdi::FindDC(dc);
  return d ? d->State.CharExtra : static_cast<int>(0x80000000);
}
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  auto d = gdi::FindDC(dc);
  if (!d) return FALSE;
  // Without break characters the extra is stored as 0 whatever was passed, so nothing is left over
  // for later calls.
  d->State.BreakExtra = breakCount > 0 ? breakExtra : 0;
  d->State.BreakCount = std::max(breakCount, 0);
  return TRUE;
}

int EnumFontFamilies(HDC dc, const char* faceName, FONTENUMPROC proc, LPARAM data) {
  if (!gdi::FindDC(dc) || !proc) return 0;
  // This is returned when no installed face matches the name, so a result of 0 means a bad
  // argument or that the callback stopped the enumeration.
  int result = 1;
  for (const std::string& face : InstalledFontFaces()) {
    // A null or empty name lets all faces through.
    if (faceName && *faceName && !SameText(face, faceName)) continue;
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfCharSet = face == "Symbol" ? SYMBOL_CHARSET : ANSI_CHARSET;
    // The pitch is judged by the family that FontFamilyForFace chooses for the face, not by the
    // face's own name.
    lf.lfPitchAndFamily = FontFamilyForFace(face, 0) == "Liberation Mono" ? FIXED_PITCH : VARIABLE_PITCH;
    TEXTMETRIC tm;
    tm.tmCharSet = lf.lfCharSet;
    // TMPF_FIXED_PITCH has an inverted meaning on this platform: the bit is set for variable-pitch
    // fonts and clear for fixed-pitch ones.
    tm.tmPitchAndFamily =
        static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (lf.lfPitchAndFamily == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH));
    // lf and tm are locals of this pass, so the callback must copy what it wants to keep. Its last
    // return value becomes the function's result.
    result = proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
    if (result == 0) break;
  }
  return result;
}
