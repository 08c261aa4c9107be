// Borders and bevels of boxes, form controls and the document.
#include "html/HtmlStyles/HtmlBorders.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlImageCache.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"

// ---- borders and bevels ----

namespace {

// ColorToRGB runs first, so a system colour constant is resolved to RGB before the palette flag is
// added.
COLORREF PaletteColor(uint32_t color) { return ColorToRGB(static_cast<TColor>(color)) | PaletteColorFlag; }

// Fills a region with a colour of the display palette.
void FillWithColor(HDC dc, HRGN region, uint32_t color) {
  TOwnedObject<HBRUSH> brush(CreateSolidBrush(PaletteColor(color)));
  FillRgn(dc, region, brush);
}

// The dashed or dotted line that runs round the sides of one look: a geometric pen selected for
// a path, which is stroked when the run of sides ends, and also when an exception passes.
class TBorderPath {
 public:
  explicit TBorderPath(HDC dc) : FDc(dc) {}
  ~TBorderPath() { Close(false); }
  TBorderPath(const TBorderPath&) = delete;
  TBorderPath& operator=(const TBorderPath&) = delete;

  bool IsOpen() const { return FPen != nullptr; }
  // Must be called only while no path is open; DrawBorder checks IsOpen first. The pen stays
  // selected until Close, because StrokePath uses whichever pen is current at that moment.
  void Open(HPEN pen, POINT start) {
    FPen = std::make_unique<TSelectOwned>(FDc, pen);
    BeginPath(FDc);
    MoveToEx(FDc, start.x, start.y, nullptr);
  }
  // Does nothing without an open path, so the destructor can follow a normal Close. CloseFigure
  // has to come before EndPath; it joins the last point to the first with the pen's join instead
  // of leaving two end caps. The pen is released only after the stroke.
  void Close(bool closeFigure) {
    if (!FPen) return;
    if (closeFigure) CloseFigure(FDc);
    EndPath(FDc);
    StrokePath(FDc);
    FPen.reset();
  }

 private:
  HDC FDc;
  std::unique_ptr<TSelectOwned> FPen;
};

// Corners run clockwise from the bottom left, so side s goes from corner s to corner (s + 1) % 4:
// 0 left, 1 top, 2 right, 3 bottom. Band, the packed styles and the colour arrays rely on this
// numbering.
void Corners(const RECT& r, POINT p[4]) {
  p[0] = {r.left, r.bottom};
  p[1] = {r.left, r.top};
  p[2] = {r.right, r.top};
  p[3] = {r.right, r.bottom};
}

// The two outer corners come first and the inner ones follow in reverse, which gives a polygon
// that does not cross itself. Its ends are slanted, so neighbouring sides meet on the diagonal.
void Band(const POINT outer[4], const POINT inner[4], int32_t s, POINT band[4]) {
  band[0] = outer[s];
  band[1] = outer[(s + 1) % 4];
  band[2] = inner[(s + 1) % 4];
  band[3] = inner[s];
}

}  // namespace

htColorArray SideValues(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  return htColorArray{{left, top, right, bottom}};
}

// A set high bit marks a system colour, whose index is in the low byte. Each channel is then
// scaled by three quarters: 0xC0C0C0 has 192 per channel, which becomes 144, so the result is
// 0x909090.
uint32_t DarkerColor(uint32_t color) {
  if (color & 0x80000000u) color = GetSysColor(static_cast<int>(color & 0xFF));
  color &= 0xFFFFFF;
  auto part = [color](int shift) { return static_cast<uint32_t>(RoundInt(((color >> shift) & 0xFF) * 0.75)) << shift; };
  return part(0) | part(8) | part(16);
}

// Expects p in the order Band produces: outer edge in p[0] and p[1], inner edge in p[2] and p[3].
// Thickness is the distance between those edges, and a side of thickness 0 has no area to fill.
void DrawBorderSide(HDC dc, const POINT p[4], uint32_t color, bool printing, int32_t side) {
  int32_t thickness = side == 0 || side == 2 ? std::abs(p[2].x - p[1].x) : std::abs(p[1].y - p[2].y);
  if (thickness != 1) {
    TOwnedObject<HRGN> region(CreatePolygonRgn(p, 4, ALTERNATE));
    FillWithColor(dc, region, color);
    return;
  }
  // LineTo leaves out its end point. With outer 10,10,50,30 and inner 11,11,49,29 on screen, the
  // left line covers rows 10 to 28, the top columns 10 to 49, the right rows 10 to 29 and the
  // bottom columns 10 to 48.
  POINT from, to;
  switch (side) {
    case 0:
      from = {p[0].x, p[1].y}, to = {p[0].x, p[3].y};
      break;
    case 1:
      from = {p[0].x, p[1].y}, to = {printing ? p[2].x : p[1].x, p[1].y};
      break;
    case 2:
      // The right line lies at the inner x, since a rectangle's right edge is exclusive: an outer
      // right of 50 has its last column at 49. The bottom side uses the inner y for the same
      // reason.
      from = {p[2].x, p[0].y}, to = {p[2].x, printing ? p[2].y : p[1].y};
      break;
    default:
      from = {p[1].x, p[3].y}, to = {p[3].x, p[3].y};
      break;
  }
  TSelectOwned pen(dc, CreatePen(PS_SOLID, 1, PaletteColor(color)));
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

// Both rectangles are copies because they are clamped here. The lowest byte of styles belongs to
// the left side, followed by top, right and bottom. A gapColor of clNone leaves whatever is
// beneath visible between dashes and double lines.
void DrawBorder(HDC dc, RECT o, RECT i, const htColorArray& colors, int32_t styles, uint32_t gapColor, bool printing) {
  // A border far larger than what shows is drawn for what shows of it: every edge is held a
  // little beyond the clip, so that its bands never span more rows or columns than that.
  RECT shown{};
  if (GetClipBox(dc, &shown) == ERROR) shown = RECT{0, 0, 4800, 4800};
  const LONG lowX = shown.left - 200, highX = shown.right + 200;
  // The vertical limits reach at least from -200 to 5000, even when the clip is smaller.
  const LONG lowY = std::min<LONG>(shown.top - 200, -200), highY = std::max<LONG>(shown.bottom + 200, 5000);
  // Both rectangles get the same limits, so a side wholly beyond them collapses to width 0 and the
  // inner edge never passes the outer one through clamping.
  for (RECT* r : {&o, &i}) {
    r->left = std::clamp(r->left, lowX, highX);
    r->right = std::clamp(r->right, lowX, highX);
    r->top = std::clamp(r->top, lowY, highY);
    r->bottom = std::clamp(r->bottom, lowY, highY);
  }
  POINT op[4], ip[4], mp[4], d1p[4], d2p[4];
  Corners(o, op);
  Corners(i, ip);
  uint8_t style[4];
  bool middle = false, dashes = false, doubles = false;
  for (int s = 0; s < 4; ++s) {
    style[s] = static_cast<uint8_t>(static_cast<uint32_t>(styles) >> (8 * s));
    middle |= style[s] == bssGroove || style[s] == bssRidge || style[s] == bssDashed || style[s] == bssDotted;
    dashes |= style[s] == bssDashed || style[s] == bssDotted;
    doubles |= style[s] == bssDouble;
  }
  // Measured after clamping, so the widths match the corners used below.
  const int32_t width[4] = {i.left - o.left, i.top - o.top, o.right - i.right, o.bottom - i.bottom};
  if (middle)
    Corners(RECT{(o.left + i.left) / 2, (o.top + i.top) / 2, (i.right + o.right) / 2, (o.bottom + i.bottom) / 2}, mp);
  if (doubles) {
    int32_t t[4];
    // Each line of a double border takes a third, rounded up when the remainder is 2: width 5
    // gives 2, 1, 2, width 4 gives 1, 2, 1, and width 2 gives two touching lines without a gap.
    for (int s = 0; s < 4; ++s) t[s] = width[s] / 3 + (width[s] % 3 == 2 ? 1 : 0);
    Corners(RECT{o.left + t[0], o.top + t[1], o.right - t[2], o.bottom - t[3]}, d1p);
    Corners(RECT{i.left - t[0], i.top - t[1], i.right + t[2], i.bottom + t[3]}, d2p);
  }
  // Fills the whole ring on all four sides, so it has to come before the sides are painted over
  // it.
  if (gapColor != clNone && (dashes || doubles)) {
    TOwnedObject<HRGN> ring(CreateRectRgn(o.left, o.top, o.right, o.bottom));
    TOwnedObject<HRGN> hole(CreateRectRgn(i.left, i.top, i.right, i.bottom));
    CombineRgn(ring, ring, hole, RGN_DIFF);
    FillWithColor(dc, ring, gapColor);
  }
  TBorderPath path(dc);
  int32_t pathStart = -1;
  for (int32_t s = 0; s < 4; ++s) {
    uint32_t c = colors.Colors[s];
    bool leftOrTop = s == 0 || s == 1;
    POINT band[4];
    switch (style[s]) {
      case bssSolid:
      case bssInset:
      case bssOutset: {
        // Light is taken to come from the top left: inset darkens left and top, outset darkens
        // right and bottom.
        bool darker = (style[s] == bssInset && leftOrTop) || (style[s] == bssOutset && !leftOrTop);
        Band(op, ip, s, band);
        DrawBorderSide(dc, band, darker ? DarkerColor(c) : c, printing, s);
        break;
      }
      case bssGroove:
      case bssRidge: {
        // The outer and inner halves are shaded oppositely, split at the middle corners in mp.
        bool outerDarker = style[s] == bssGroove ? leftOrTop : !leftOrTop;
        Band(op, mp, s, band);
        DrawBorderSide(dc, band, outerDarker ? DarkerColor(c) : c, printing, s);
        Band(mp, ip, s, band);
        DrawBorderSide(dc, band, outerDarker ? c : DarkerColor(c), printing, s);
        break;
      }
      case bssDouble:
        Band(op, d1p, s, band);
        DrawBorderSide(dc, band, c, printing, s);
        Band(d2p, ip, s, band);
        DrawBorderSide(dc, band, c, printing, s);
        break;
      case bssDashed:
      case bssDotted: {
        if (!path.IsOpen()) {
          LOGBRUSH brush{BS_SOLID, PaletteColor(c), 0};
          DWORD penStyle = PS_GEOMETRIC | PS_JOIN_MITER |
                           (style[s] == bssDotted ? PS_DOT | PS_ENDCAP_ROUND : PS_DASH | PS_ENDCAP_SQUARE);
          // The run is stroked along the middle of the border with the width of its first side, at
          // least 1.
          path.Open(ExtCreatePen(penStyle, static_cast<DWORD>(std::max(width[s], 1)), &brush, 0, nullptr), mp[s]);
          pathStart = s;
        }
        LineTo(dc, mp[(s + 1) % 4].x, mp[(s + 1) % 4].y);
        bool last = s == 3;
        // A side joins the run only with equal style, colour and width. Otherwise the path is
        // closed before the next side is drawn, because lines drawn while it is open would be
        // recorded in it instead of painted.
        bool sameNext = !last && style[s + 1] == style[s] && colors.Colors[s + 1] == c && width[s + 1] == width[s];
        // The figure is closed only when one run covers all four sides. Matching bottom and left
        // sides with a different top stay two separate runs.
        if (!sameNext) path.Close(last && pathStart == 0);
        break;
      }
      default:
        break;
    }
  }
}

// Here right and bottom are the coordinates of the lines themselves. The second pen continues from
// the top right, where the first stopped, so the calls must keep this order; the top right pixel
// gets the second colour and the bottom left one the first.
void DrawThinBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised, uint32_t dark,
                   uint32_t light) {
  top = std::max(top, -200);
  bottom = std::min(bottom, 5000);
  {
    TSelectOwned pen(dc, CreatePen(PS_SOLID, 1, PaletteColor(raised ? light : dark)));
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right, top);
  }
  TSelectOwned pen(dc, CreatePen(PS_SOLID, 1, PaletteColor(raised ? dark : light)));
  LineTo(dc, right, bottom);
  LineTo(dc, left, bottom);
}

// Wider bevels grow outwards and inwards around the thin one's lines. With left 10, right 50 and
// width 2, the bands cover columns 9 to 10 and 50 to 51, while width 1 draws columns 10 and 50.
void DrawBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, bool raised,
               uint32_t dark, uint32_t light) {
  if (width == 1) {
    DrawThinBevel(dc, left, top, right, bottom, raised, dark, light);
    return;
  }
  uint32_t lt = raised ? light : dark, rb = raised ? dark : light;
  RECT inner{left + 1, top + 1, right, bottom};
  RECT outer{left - width + 1, top - width + 1, right + width, bottom + width};
  DrawBorder(dc, outer, inner, SideValues(lt, lt, rb, rb), PackSideBytes(bssSolid, bssSolid, bssSolid, bssSolid),
             clNone, false);
}

namespace {
bool MonochromeDevice(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1; }

bool WhiteBackground(uint32_t background) {
  // clWindow needs its own test, since its low bits hold a system colour index and not RGB.
  return (background & 0xFFFFFF) == 0xFFFFFF ||
         (background == static_cast<uint32_t>(clWindow) && GetSysColor(COLOR_WINDOW) == 0xFFFFFF);
}
}  // namespace

void DrawDocumentBevel(TSectionList* document, HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t width, bool raised) {
  const bool printing = DocumentPrinting(document);
  // A highlight colour could vanish against white, so paper and white backgrounds get silver
  // instead.
  uint32_t light = printing || WhiteBackground(DocumentBackground(document)) ? clSilver : clBtnHighlight;
  uint32_t dark = clBtnShadow;
  if (printing && DocumentPrintMonochromeBlack(document) && MonochromeDevice(dc)) light = dark = clBlack;
  DrawBevel(dc, left, top, right, bottom, width, raised, dark, light);
}

void DrawFormControlFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color,
                          bool buttonFace, bool monochrome, bool raised) {
  // The caller only permits monochrome drawing; it takes effect when the device really has one bit
  // per pixel.
  monochrome = monochrome && MonochromeDevice(dc);
  {
    TOwnedObject<HBRUSH> face(CreateSolidBrush(PaletteColor(buttonFace && !monochrome ? clBtnFace : color)));
    RECT faceRect{left, top, right - 1, bottom - 1};
    FillRect(dc, &faceRect, face);
  }
  const int width = monochrome ? 1 : 2;
  {
    TSelectOwned pen(dc, CreatePen(PS_INSIDEFRAME, width,
                                   PaletteColor(monochrome ? clBlack
                                                : raised   ? clSilver
                                                           : clBtnShadow)));
    MoveToEx(dc, left, bottom - 1, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right - 1, top);
  }
  TSelectOwned pen(dc, CreatePen(PS_INSIDEFRAME, width,
                                 PaletteColor(monochrome ? clBlack
                                              : raised   ? clBtnShadow
                                                         : clSilver)));
  // Continues from the top right corner where the first pen ended, closing the frame at the bottom
  // left.
  LineTo(dc, right - 1, bottom - 1);
  LineTo(dc, left, bottom - 1);
}
