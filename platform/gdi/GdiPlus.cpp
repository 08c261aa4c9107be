/*
 * Implements picture loading, pixel access, clearing and scaled, alpha-blended drawing as plain
 * functions, and publishes them in one table of names. A draw entry hands Draw a rectangle in
 * world units; ToTarget scales it to target pixels, and DrawInto clips it, works out one tap per
 * column and per row, then samples and blends pixel by pixel. The entries that make a picture or a
 * graphics fail until GdiplusStartup has raised the shared count, while those working on existing
 * objects do not look at it. A graphics borrows its picture by bare pointer, so the picture must
 * outlive its use.
 */
#include "platform/gdi/GdiPlus.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiPlusTypes.h"
#include "platform/gdi/Paint.h"
#include "platform/qt/QtImages.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Unicode.h"

// Straight-alpha 0xAARRGGBB pixels, rows from the top.
struct GpImage {
  // Pixel (x, y) is Argb[y * Width + x]. The readers index without checking the vector's size, so
  // all three fields have to change together.
  int Width = 0, Height = 0;
  std::vector<uint32_t> Argb;
};
struct GpBitmap : GpImage {};

// The making entry sets either Image or Dc. Drawing tests Image first and looks Dc up only when
// Image is null.
struct GpGraphics {
  HDC Dc = nullptr;               // drawing on a device context,
  GpImage* Image = nullptr;       // or on a picture
  // GdipScaleWorldTransform multiplies into these and nothing here resets them, so scales add up
  // over the life of the graphics.
  double ScaleX = 1, ScaleY = 1;  // the world transform
  double PageX = 1, PageY = 1;    // page units to the target's units
  double UnitsPerPixel = 1;       // page units a picture's pixel takes at its own size
  InterpolationMode Mode = Gdiplus::InterpolationModeBilinear;
};

namespace {

using namespace Gdiplus;

// Startups not yet matched by a shutdown. Atomic, so threads can raise, lower and read it without
// a lock.
std::atomic<int> GStarted{0};

// The largest picture made on request or read from a file: a gigabyte of pixels would be filled
// before any use.
constexpr int64_t kMostPixels = int64_t{1} << 26;

bool Started() { return GStarted.load() > 0; }

// ---- sampling and blending ----

// A colour with its alpha (0..1) and its colours premultiplied by it (0..255).
struct TPremultiplied {
  // Premultiplied colours can be averaged directly: half opaque red and half transparent gives A
  // 0.5 and R 127.5, which is still pure red once divided by A. Averaging straight colours would
  // let invisible pixels tint the result.
  double A = 0, R = 0, G = 0, B = 0;
};

// For 0x80FF0000, A is 128 / 255 (about 0.502) and R is 255 * A = 128.
TPremultiplied Premultiplied(uint32_t argb) {
  const double a = (argb >> 24) / 255.0;
  return {a, ((argb >> 16) & 0xFF) * a, ((argb >> 8) & 0xFF) * a, (argb & 0xFF) * a};
}

// Rounds halves up, so 127.5 becomes 128. The clamp absorbs small overshoots of the blending
// arithmetic; v itself must fit an int, as the cast comes first.
int Byte(double v) { return std::clamp(static_cast<int>(std::floor(v + 0.5)), 0, 255); }

// Where a target pixel reads the source along one axis: between source pixels I0 and I1, F of
// the way to I1.
struct TTap {
  // At a clamped edge I0 equals I1, and then F has no effect because both ends are the same pixel.
  int I0 = 0, I1 = 0;
  double F = 0;
};

// The taps of target pixels first .. last - 1 drawn from [start, end) of the target (device
// units, end > start) out of source pixels [srcStart, srcStart + srcLength), clamped to the
// source's whole pixels [low, high).
std::vector<TTap> Taps(int first, int last, double start, double end, double srcStart, double srcLength, int low,
                       int high, bool flip, bool nearest) {
  // The max keeps an empty range from turning a negative count into a huge size_t.
  std::vector<TTap> taps(static_cast<size_t>(std::max(0, last - first)));
  // Source pixels per target pixel. Two source pixels over target [0, 4) give 0.5: target pixel 1
  // has its centre at 1.5, reads u = 0.75, so v = 0.25, and takes 75% of source pixel 0 and 25% of
  // pixel 1.
  const double scale = srcLength / (end - start);
  for (int i = first; i < last; ++i) {
    double along = (i + 0.5 - start) * scale;
    // Mirrors by measuring from the far end: with a source length of 4, position 0.5 reads 3.5.
    if (flip) along = srcLength - along;
    const double u = srcStart + along;
    TTap& t = taps[static_cast<size_t>(i - first)];
    if (nearest) {
      // The clamp repeats the picture's edge pixel where the source rectangle reaches past the
      // picture.
      t.I0 = t.I1 = std::clamp(static_cast<int>(std::floor(u)), low, high - 1);
    } else {
      // Source pixel i has its centre at i + 0.5, so half a pixel comes off before splitting into
      // index and fraction. At u = 0.25, base is -1 and F is 0.75; both indices clamp to 0 and the
      // edge pixel is read unmixed.
      const double v = u - 0.5, base = std::floor(v);
      t.F = v - base;
      t.I0 = std::clamp(static_cast<int>(base), low, high - 1);
      t.I1 = std::clamp(static_cast<int>(base) + 1, low, high - 1);
    }
  }
  return taps;
}

// The indices are not checked here: the taps must have been made with bounds inside this same
// picture.
TPremultiplied Sample(const GpImage& image, const TTap& x, const TTap& y) {
  auto at = [&](int px, int py) { return Premultiplied(image.Argb[static_cast<size_t>(py) * image.Width + px]); };
  // Nearest sampling always ends here, as its F stays 0, and so does an unscaled draw on whole
  // pixels. One read gives the exact pixel instead of a mix of four.
  if (x.F == 0 && y.F == 0) return at(x.I0, y.I0);
  const TPremultiplied a = at(x.I0, y.I0), b = at(x.I1, y.I0), c = at(x.I0, y.I1), d = at(x.I1, y.I1);
  // The four weights sum to 1. With F of 0.25 across and 0.5 down they are 0.375, 0.125, 0.375 and
  // 0.125.
  const double wa = (1 - x.F) * (1 - y.F), wb = x.F * (1 - y.F), wc = (1 - x.F) * y.F, wd = x.F * y.F;
  return {a.A * wa + b.A * wb + c.A * wc + d.A * wd, a.R * wa + b.R * wb + c.R * wc + d.R * wd,
          a.G * wa + b.G * wb + c.G * wc + d.G * wd, a.B * wa + b.B * wb + c.B * wc + d.B * wd};
}

// The sample over an opaque colour (0x00BBGGRR).
COLORREF OverOpaque(const TPremultiplied& s, COLORREF d) {
  // The sample already carries its alpha, so only the colour below is scaled. Half-transparent red
  // (A 0.5, R 127.5) over white keeps R at 255 and brings G and B to 127.5, stored as 128.
  const double keep = 1 - s.A;
  return RGB(static_cast<BYTE>(Byte(s.R + GetRValue(d) * keep)), static_cast<BYTE>(Byte(s.G + GetGValue(d) * keep)),
             static_cast<BYTE>(Byte(s.B + GetBValue(d) * keep)));
}

// The sample over a straight-alpha picture pixel.
uint32_t OverPicture(const TPremultiplied& s, uint32_t d) {
  const TPremultiplied below = Premultiplied(d);
  // The picture's pixel may itself be partly transparent, so the alphas combine too: 0.5 over 0.5
  // gives 0.75.
  const double keep = 1 - s.A, a = s.A + below.A * keep;
  // Both layers are fully transparent. Leaving now avoids dividing by zero below.
  if (a <= 0) return 0;
  // Dividing by the combined alpha returns to the straight colours a picture stores.
  // Half-transparent red over an empty pixel gives 127.5 / 0.5 = 255, hence 0x80FF0000.
  auto channel = [&](double top, double under) { return static_cast<uint32_t>(Byte((top + under * keep) / a)); };
  return (static_cast<uint32_t>(Byte(a * 255)) << 24) | (channel(s.R, below.R) << 16) | (channel(s.G, below.G) << 8) |
         channel(s.B, below.B);
}

// A rectangle in target pixels (device pixels of a context's surface, or picture pixels).
struct TArea {
  // Right below Left, or Bottom below Top, asks for a mirrored picture; DrawInto puts the edges in
  // order.
  double Left, Top, Right, Bottom;
};

// Pixel i is covered when its centre lies in [start, end).
int FirstCovered(double start) { return static_cast<int>(std::clamp(std::floor(start + 0.5), -1e9, 1e9)); }

// Draws source rectangle (sx, sy, sw, sh) of the picture into the target area.
GpStatus DrawInto(GpGraphics& g, const GpImage& image, TArea area, double sx, double sy, double sw, double sh) {
  // Reading and writing the same picture would sample pixels this very draw had already changed.
  if (g.Image == &image) return ObjectBusy;
  // The source's whole pixels under the source rectangle, and what the area mirrors.
  const int low = std::clamp(static_cast<int>(std::floor(sx)), 0, image.Width);
  // The ceiling takes in a last pixel that is only partly used: sx = 1.5 with sw = 2 gives low = 1
  // and high = 4, so pixels 1 to 3 may be read.
  const int high = std::clamp(static_cast<int>(std::ceil(sx + sw)), 0, image.Width);
  const int top = std::clamp(static_cast<int>(std::floor(sy)), 0, image.Height);
  const int bottom = std::clamp(static_cast<int>(std::ceil(sy + sh)), 0, image.Height);
  // An empty or negative source size, or a source wholly outside the picture, draws nothing and
  // still succeeds. Past this point low <= high - 1, which the clamps in Taps need.
  if (sw <= 0 || sh <= 0 || low >= high || top >= bottom) return Ok;
  // A width of -4 at x = 10 arrives as 10 .. 6. The swap makes it 6 .. 10, as Taps needs its end
  // above its start, and the flag remembers to read the source backwards.
  const bool flipX = area.Right < area.Left, flipY = area.Bottom < area.Top;
  if (flipX) std::swap(area.Left, area.Right);
  if (flipY) std::swap(area.Top, area.Bottom);
  // Both edges go through the same rounding, so neighbouring areas neither overlap nor leave a
  // gap: 0 .. 2.3 covers pixels 0 and 1, and 2.3 .. 5 starts at pixel 2.
  int x0 = FirstCovered(area.Left), x1 = FirstCovered(area.Right);
  int y0 = FirstCovered(area.Top), y1 = FirstCovered(area.Bottom);
  const bool nearest = g.Mode == InterpolationModeNearestNeighbor;
  if (g.Image) {
    GpImage& target = *g.Image;
    x0 = std::max(x0, 0), x1 = std::min(x1, target.Width);
    y0 = std::max(y0, 0), y1 = std::min(y1, target.Height);
    // An area of no width or height also leaves here, before Taps would divide by its size.
    if (x0 >= x1 || y0 >= y1) return Ok;
    // Taps gets the clipped pixel range but the unclipped area edges. Cutting off a part therefore
    // neither shifts nor rescales what stays visible.
    const auto columns = Taps(x0, x1, area.Left, area.Right, sx, sw, low, high, flipX, nearest);
    const auto rows = Taps(y0, y1, area.Top, area.Bottom, sy, sh, top, bottom, flipY, nearest);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t& d = target.Argb[static_cast<size_t>(y) * target.Width + x];
        d = OverPicture(Sample(image, columns[static_cast<size_t>(x - x0)], rows[static_cast<size_t>(y - y0)]), d);
      }
    return Ok;
  }
  auto dc = gdi::FindDC(g.Dc);
  if (!dc) return InvalidParameter;
  const gdi::TSurface s = dc->Surface();
  if (!s.Top) return Win32Error;
  // The bounds only narrow the loops; the runs a .. b - 1 handed out by ForEachClipped decide
  // which pixels are written. Those runs must lie within x0 .. x1, since the taps are indexed from
  // x0.
  const RECT bounds = dc->Clip().Bounds();
  x0 = std::max<int>(x0, bounds.left), x1 = std::min<int>(x1, bounds.right);
  y0 = std::max<int>(y0, bounds.top), y1 = std::min<int>(y1, bounds.bottom);
  if (x0 >= x1 || y0 >= y1) return Ok;
  const auto columns = Taps(x0, x1, area.Left, area.Right, sx, sw, low, high, flipX, nearest);
  const auto rows = Taps(y0, y1, area.Top, area.Bottom, sy, sh, top, bottom, flipY, nearest);
  for (int y = y0; y < y1; ++y)
    gdi::ForEachClipped(*dc, y, x0, x1, [&](int, int a, int b) {
      for (int x = a; x < b; ++x) {
        const TPremultiplied p = Sample(image, columns[static_cast<size_t>(x - x0)], rows[static_cast<size_t>(y - y0)]);
        // A fully transparent sample leaves the pixel untouched, without a round trip through the
        // surface's colour format.
        if (p.A <= 0) continue;
        const uint32_t before = gdi::ReadPixel(s, x, y);
        uint32_t after = gdi::ColorToPixel(s, OverOpaque(p, gdi::PixelToColor(s, before)));
        // A COLORREF has no alpha to offer, so the top byte is taken from the pixel that was
        // there.
        if (s.BitCount == 32) after = (after & 0xFFFFFF) | (before & 0xFF000000);
        gdi::WritePixel(s, x, y, after);
      }
    });
  return Ok;
}

// A rectangle in world units as target pixels: through the world and page scales, and on a
// context through its mapping to the device and its surface's origin.
bool ToTarget(const GpGraphics& g, double x, double y, double w, double h, TArea& area) {
  // On a 600 dpi printer PageX is 6, so x = 50 becomes 300, or 600 under a world scale of 2.
  const double kx = g.ScaleX * g.PageX, ky = g.ScaleY * g.PageY;
  area = {x * kx, y * ky, (x + w) * kx, (y + h) * ky};
  if (g.Image) return true;
  auto dc = gdi::FindDC(g.Dc);
  if (!dc) return false;
  const gdi::TDcState& st = dc->State;
  auto mapX = [&](double v) {
    // With window origin 10, window extent 100 and viewport extent 200, v = 60 gives (60 - 10) *
    // 200 / 100 = 100 before the origins are added. Doubles keep the fractions until DrawInto
    // picks pixels, and extents of opposite sign yield a mirrored area.
    const double d = dc->Scaled() ? (v - st.WindowOrg.x) * st.ViewportExt.cx / st.WindowExt.cx : v - st.WindowOrg.x;
    return d + st.ViewportOrg.x + dc->Origin.x;
  };
  auto mapY = [&](double v) {
    const double d = dc->Scaled() ? (v - st.WindowOrg.y) * st.ViewportExt.cy / st.WindowExt.cy : v - st.WindowOrg.y;
    return d + st.ViewportOrg.y + dc->Origin.y;
  };
  area = {mapX(area.Left), mapY(area.Top), mapX(area.Right), mapY(area.Bottom)};
  return true;
}

// The three draw entries meet here. Negative w or h mirrors the picture; a context that can no
// longer be found is answered like a null argument.
GpStatus Draw(GpGraphics* g, GpImage* image, double x, double y, double w, double h, double sx, double sy, double sw,
              double sh) {
  if (!g || !image) return InvalidParameter;
  TArea area;
  if (!ToTarget(*g, x, y, w, h, area)) return InvalidParameter;
  return DrawInto(*g, *image, area, sx, sy, sw, sh);
}

// ---- the entries ----

GpStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  // The checks come before the count is raised, so a refused startup needs no matching shutdown.
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  // Without its background thread the caller must run the notification hooks: they do nothing.
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) *output = GdiplusStartupOutput{};
  *token = static_cast<uintptr_t>(++GStarted);
  return Ok;
}

// The token is ignored; a call just takes one off the count.
void GdiplusShutdown(uintptr_t) {
  int started = GStarted.load();
  // A failed exchange reloads started, so the test against zero is repeated on the fresh value. A
  // surplus shutdown thus cannot push the count below zero and swallow the next startup.
  while (started > 0 && !GStarted.compare_exchange_weak(started, started - 1)) {
  }
}

GpStatus GdipLoadImageFromFile(const char16_t* fileName, GpImage** image) {
  if (!fileName || !image) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  const std::string name = Utf16ToUtf8(std::u16string_view(fileName));
  // Checked separately so that a missing file is told apart from one the reader refuses, which is
  // reported as UnknownImageFormat whatever the cause.
  if (!FileExists(name)) return FileNotFound;
  try {
    qtimage::TPixels pixels;
    if (!qtimage::ReadImageFile(name, kMostPixels, pixels)) return UnknownImageFormat;
    // The caller owns the picture from here on and gives it back through GdipDisposeImage.
    auto* bitmap = new GpBitmap;
    bitmap->Width = pixels.Width;
    bitmap->Height = pixels.Height;
    bitmap->Argb = std::move(pixels.Argb);
    *image = bitmap;
    return Ok;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

// A graphics made on this picture is not told and keeps its pointer, so it must not be drawn on
// afterwards.
GpStatus GdipDisposeImage(GpImage* image) {
  if (!image) return InvalidParameter;
  // GpImage has no virtual destructor, so the delete must name the type allocated. Pictures here
  // are made as GpBitmap for that reason; a new kind would need its own handling.
  delete static_cast<GpBitmap*>(image);
  return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
  if (!image || !width) return InvalidParameter;
  *width = static_cast<UINT>(image->Width);
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
  if (!image || !height) return InvalidParameter;
  *height = static_cast<UINT>(image->Height);
  return Ok;
}

GpStatus GdipCreateBitmapFromScan0(int32_t width, int32_t height, int32_t, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap) {
  if (!bitmap || width <= 0 || height <= 0) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // Pictures over the caller's memory and other pixel formats are not offered.
  if (format != PixelFormat32bppARGB || scan0) return NotImplemented;
  // The product is taken in 64 bits: 65536 * 65536 would wrap to 0 in 32 bits and pass. A picture
  // of 8192 * 8192 is exactly at the limit and allowed.
  if (int64_t{width} * height > kMostPixels) return OutOfMemory;
  try {
    // The unique_ptr frees the bitmap if filling the pixels throws; release hands it over only
    // once it is complete.
    auto made = std::make_unique<GpBitmap>();
    made->Width = width;
    made->Height = height;
    made->Argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    *bitmap = made.release();
    return Ok;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (const std::length_error&) {
    return OutOfMemory;
  }
}

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, int32_t x, int32_t y, ARGB* color) {
  if (!bitmap || !color || x < 0 || y < 0 || x >= bitmap->Width || y >= bitmap->Height) return InvalidParameter;
  *color = bitmap->Argb[static_cast<size_t>(y) * bitmap->Width + x];
  return Ok;
}

GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, int32_t x, int32_t y, ARGB color) {
  if (!bitmap || x < 0 || y < 0 || x >= bitmap->Width || y >= bitmap->Height) return InvalidParameter;
  // Stores the value as given, without blending, so GdipBitmapGetPixel returns the same bits.
  bitmap->Argb[static_cast<size_t>(y) * bitmap->Width + x] = color;
  return Ok;
}

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
  if (!graphics) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // The context must exist now, but only its handle is kept. Each draw or clear looks it up again
  // and fails if it has gone.
  auto context = gdi::FindDC(dc);
  if (!context) return OutOfMemory;  // what the library answers for a handle that is no context
  auto* made = new GpGraphics;
  made->Dc = dc;
  // A printer's page unit is a hundredth of an inch.
  if (context->Caps.Technology == DT_RASPRINTER) {
    made->PageX = context->Caps.LogPixelsX / 100.0;
    made->PageY = context->Caps.LogPixelsY / 100.0;
    // A picture 96 pixels wide takes 100 page units, one inch, which a 600 dpi printer draws as
    // 600 dots.
    made->UnitsPerPixel = 100.0 / 96;
  }
  *graphics = made;
  return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  if (!image || !graphics) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  auto* made = new GpGraphics;
  made->Image = image;
  *graphics = made;
  return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  if (!graphics) return InvalidParameter;
  // Frees only the graphics; the picture or context it drew on stays with its owner.
  delete graphics;
  return Ok;
}

GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
  if (!graphics) return InvalidParameter;
  if (graphics->Image) {
    std::fill(graphics->Image->Argb.begin(), graphics->Image->Argb.end(), color);
    return Ok;
  }
  auto dc = gdi::FindDC(graphics->Dc);
  if (!dc) return InvalidParameter;
  const gdi::TSurface s = dc->Surface();
  if (!s.Top) return Win32Error;
  // The byte order turns round: 0xFF112233 becomes the COLORREF 0x00332211, and the alpha is
  // dropped.
  const COLORREF rgb = RGB(static_cast<BYTE>(color >> 16), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color));
  const uint32_t value = gdi::ColorToPixel(s, rgb);
  const RECT bounds = dc->Clip().Bounds();
  for (int y = bounds.top; y < bounds.bottom; ++y)
    gdi::ForEachClipped(*dc, y, bounds.left, bounds.right, [&](int, int a, int b) {
      for (int x = a; x < b; ++x) {
        uint32_t v = value;
        if (s.BitCount == 32) v = (v & 0xFFFFFF) | (gdi::ReadPixel(s, x, y) & 0xFF000000);
        gdi::WritePixel(s, x, y, v);
      }
    });
  return Ok;
}

GpStatus GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order) {
  // The factors are not checked. A negative one mirrors later draws; a zero leaves them empty, and
  // no further scaling brings them back.
  if (!graphics || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return InvalidParameter;
  // Scales commute: the order changes nothing while the transform holds only scales.
  graphics->ScaleX *= sx;
  graphics->ScaleY *= sy;
  return Ok;
}

GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
  if (!graphics || mode < InterpolationModeDefault || mode > 7) return InvalidParameter;
  graphics->Mode = mode;
  return Ok;
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Needed before the picture's size is read in the call; a null graphics is left to Draw.
  if (!image) return InvalidParameter;
  return Draw(graphics, image, x, y, width, height, 0, 0, image->Width, image->Height);
}

// The part is drawn at its own size: its pixels taken at the screen's 96 to the inch, which on a
// printer is that many hundredths of an inch for 96.
GpStatus GdipDrawImagePointRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL srcX, REAL srcY,
                                REAL srcWidth, REAL srcHeight, GpUnit srcUnit) {
  if (!graphics || !image) return InvalidParameter;
  if (srcUnit != UnitPixel) return NotImplemented;
  const double k = graphics->UnitsPerPixel;
  return Draw(graphics, image, x, y, srcWidth * k, srcHeight * k, srcX, srcY, srcWidth, srcHeight);
}

GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, int32_t dstX, int32_t dstY, int32_t dstWidth,
                                int32_t dstHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                                GpUnit srcUnit, const GpImageAttributes* attributes, DrawImageAbort, void*) {
  // Attributes are refused rather than silently ignored. The abort callback is accepted but never
  // called.
  if (srcUnit != UnitPixel || attributes) return NotImplemented;
  return Draw(graphics, image, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight);
}

// The cast erases the signature, so the compiler cannot compare an entry with the pointer type its
// callers cast back to. Change a function and its type in GdiPlusTypes.h together.
template <typename F>
TLibraryEntry Entry(const char* name, F function) {
  return {name, reinterpret_cast<void*>(function)};
}

}  // namespace

void RegisterGdiPlusLibrary() {
  // The strings are the names callers look up, so a new entry is reachable only once it is listed
  // here.
  RegisterSystemLibrary("GdiPlus.dll", {
                                           Entry("GdiplusStartup", &GdiplusStartup),
                                           Entry("GdiplusShutdown", &GdiplusShutdown),
                                           Entry("GdipDeleteGraphics", &GdipDeleteGraphics),
                                           Entry("GdipCreateFromHDC", &GdipCreateFromHDC),
                                           Entry("GdipDrawImageRectI", &GdipDrawImageRectI),
                                           Entry("GdipLoadImageFromFile", &GdipLoadImageFromFile),
                                           Entry("GdipDisposeImage", &GdipDisposeImage),
                                           Entry("GdipGetImageWidth", &GdipGetImageWidth),
                                           Entry("GdipGetImageHeight", &GdipGetImageHeight),
                                           Entry("GdipGetImageGraphicsContext", &GdipGetImageGraphicsContext),
                                           Entry("GdipGraphicsClear", &GdipGraphicsClear),
                                           Entry("GdipCreateBitmapFromScan0", &GdipCreateBitmapFromScan0),
                                           Entry("GdipDrawImagePointRect", &GdipDrawImagePointRect),
                                           Entry("GdipScaleWorldTransform", &GdipScaleWorldTransform),
                                           Entry("GdipBitmapGetPixel", &GdipBitmapGetPixel),
                                           Entry("GdipDrawImageRectRectI", &GdipDrawImageRectRectI),
                                           Entry("GdipSetInterpolationMode", &GdipSetInterpolationMode),
                                           Entry("GdipBitmapSetPixel", &GdipBitmapSetPixel),
                                       });
}
