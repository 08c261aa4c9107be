// Measuring and drawing text: long text without blanks goes to the text layer a stretch at a time;
// a canvas's clip as a region; filling a rectangle with a colour.
#include "html/HtmlShared/HtmlTextDrawing.h"

#include <algorithm>
#include <vector>

#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "platform/classlib/Graphics.h"
#include "platform/runtime/Unicode.h"

namespace {
// The text layer works on a copy of what it measures or draws, several bytes a unit. Text longer
// than this goes to it a stretch at a time when it has no blank: each character's advance is its
// own, and only blanks take a justified line's extra space, so the stretches' widths add up to
// the whole one's and each stretch is drawn where it stands in the whole.
constexpr int32_t kTextStretch = 4096;

bool InStretches(const char16_t* text, int32_t count) {
  return count > kTextStretch && std::find(text, text + count, u' ') == text + count;
}

// The end of the stretch from `from`: never between the two halves of a surrogate pair.
int32_t StretchEnd(const char16_t* text, int32_t count, int32_t from) {
  int32_t end = std::min(count, from + kTextStretch);
  if (end < count && end - 1 > from && IsLowSurrogate(text[end])) --end;
  return end;
}

int32_t ExtentW(HDC dc, const char16_t* text, int32_t count) {
  SIZE extent{};
  GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, &extent);
  return extent.cx;
}
}  // namespace

int32_t TextWidthW(HDC dc, const char16_t* text, int32_t count) {
  if (!InStretches(text, count)) return ExtentW(dc, text, count);
  int32_t width = 0;
  for (int32_t i = 0; i < count;) {
    const int32_t end = StretchEnd(text, count, i);
    width = TPageLength(width) + ExtentW(dc, text + i, end - i);
    i = end;
  }
  return width;
}

void TextOutLeftW(HDC dc, int32_t x, int32_t y, UINT options, const RECT* clip, const char16_t* text, int32_t count) {
  RECT shown{};
  const bool clipped = GetClipBox(dc, &shown) != ERROR;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // Ink may stand a little beyond a character's advance (italic overhangs, accents).
  const int32_t reach = tm.tmMaxCharWidth + tm.tmHeight;
  if (!InStretches(text, count)) {
    // Text wholly beside what shows is left out: a line of many large pieces would otherwise
    // have every glyph drawn only to be clipped away. Text starting left of the clip is measured.
    if (clipped && (TPageLength(x) - reach >= shown.right ||
                    (x < shown.left && TPageLength(x) + ExtentW(dc, text, count) + reach <= shown.left)))
      return;
    ExtTextOutW(dc, x, y, options, clip, text, static_cast<UINT>(std::max(count, 0)), nullptr);
    return;
  }
  for (int32_t i = 0; i < count;) {
    const int32_t end = StretchEnd(text, count, i);
    const int32_t width = ExtentW(dc, text + i, end - i);
    if (!clipped || (TPageLength(x) + width + reach > shown.left && TPageLength(x) - reach < shown.right))
      ExtTextOutW(dc, x, y, options, clip, text + i, static_cast<UINT>(end - i), nullptr);
    x = TPageLength(x) + width;
    i = end;
  }
}

int32_t FitText(HDC dc, const char16_t* text, int32_t count, int32_t maxExtent, int32_t& width) {
  width = 0;
  if (maxExtent <= 0 || count == 0) return 0;
  // A line is fitted word by word: most texts are short, and their widths stay on the stack.
  constexpr int32_t kShort = 128;
  int shortWidths[kShort];
  std::vector<int> longWidths(count > kShort ? count : 0);
  int* widths = count > kShort ? longWidths.data() : shortWidths;
  int fit = 0;
  SIZE extent{};
  if (!GetTextExtentExPointW(dc, text, count, maxExtent, &fit, widths, &extent)) return 0;
  width = fit > 0 ? widths[fit - 1] : 0;
  return fit;
}

void DrawWrappedTextW(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      std::u16string_view text) {
  HDC dc = canvas->Handle();
  UINT old = SetTextAlign(dc, 0);
  RECT r{left, top, right, bottom};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, DT_WORDBREAK);
  SetTextAlign(dc, old);
}

HRGN ClipRegionOf(TCanvas* canvas, const RECT& rect, bool printing) {
  HDC dc = canvas->Handle();
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  if (!printing)
    return CreateRectRgn(rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y);
  SIZE viewport{}, window{};
  GetViewportExtEx(dc, &viewport);
  GetWindowExtEx(dc, &window);
  const double sx = double(viewport.cx) / window.cx, sy = double(viewport.cy) / window.cy;
  return CreateRectRgn(RoundInt((rect.left - origin.x) * sx), RoundInt((rect.top - origin.y) * sy),
                       RoundInt((rect.right - origin.x) * sx), RoundInt((rect.bottom - origin.y) * sy));
}

void FillRectColor(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) {
  TBrush* brush = canvas->Brush();
  const TColor oldColor = brush->Color();
  const TBrushStyle oldStyle = brush->Style();
  brush->SetColor(static_cast<TColor>(color));
  canvas->FillRect(Rect(left, top, right, bottom));
  brush->SetColor(oldColor);
  brush->SetStyle(oldStyle);
}
