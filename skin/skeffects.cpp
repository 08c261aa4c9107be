/*
 * Draws 32-bit pictures with alpha or a key colour, and computes morphs, colour filters, blur and
 * glowing text in memory. A TskBitmap owns a DIB section and a DC; its drawing ends in
 * StretchDrawTo, which runs row routines from a shared table, or in GDI calls when the target DC
 * belongs to no registered picture. The registry behind that test is filled by SetSize and thinned
 * by the destructor. TskEffectBmp is a separate 24-bit copy of an HBITMAP that morphs and filters
 * change in place. The text functions render red text into a scratch TskBitmap and use its red
 * level as alpha.
 */
#include "skin/skeffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/classlib/Clipbrd.h"
#include "platform/classlib/Picture.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Unicode.h"
#include "platform/user/User.h"
#include "skin/skUtils.h"

namespace {

// The list is created by the first successful SetSize and is null before that and after
// finalization, so readers test the pointer first.
std::vector<TskBitmap*>*& BitmapRegistry() {
  static std::vector<TskBitmap*>* registry = nullptr;
  return registry;
}

// Static storage starts zeroed, and PixelRoutines takes a null BlendRow as the sign that the table
// still has to be filled.
TskPixelRoutines& Routines() {
  static TskPixelRoutines routines;
  return routines;
}

// The key is compared without the top byte, so a key pixel is skipped whatever its alpha; copied
// pixels become opaque.
void TransparentRowPlain(const TskColor* s, TskColor* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if ((s[i] & 0xFFFFFF) != skTransparentKey) d[i] = s[i] | 0xFF000000u;
}

void CopyRowPlain(const TskColor* s, TskColor* d, int32_t n) {
  if (s != d) std::memmove(d, s, sizeof(TskColor) * size_t(n));
}

void SetAlphaRowPlain(TskColor* d, int32_t n, uint8_t alpha) {
  for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & 0xFFFFFF) | TskColor(alpha) << 24;
}

// In a TskColor, shift 0 is blue, 8 green, 16 red and 24 alpha.
uint32_t Channel(TskColor p, int shift) { return (p >> shift) & 0xFF; }

// Bitmap information for a top-down DIB without a colour table.
BITMAPINFO TopDownInfo(int32_t width, int32_t height, WORD bitCount) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top row in memory, which the pixel loops count on when they
  // take y downwards.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bitCount;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Nearest(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

uint8_t ClampByte(double v) { return static_cast<uint8_t>(std::clamp(Nearest(v), 0, 255)); }

}  // namespace

// =============================================================================================
// Row routines

namespace {

// Source over target, row by row: clear pixels leave the target, whole ones replace it, and the
// routine's own mix takes the rest.
template <TskColor (*Mix)(TskColor source, TskColor target, uint32_t alpha)>
void BlendRowBy(const TskColor* s, TskColor* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t a = s[i] >> 24;
    if (a == 0) continue;
    // The source colour is not premultiplied; Mix applies the alpha itself and sees only values
    // from 1 to 254.
    d[i] = a == 255 ? s[i] : Mix(s[i], d[i], a);
  }
}

// Weights a and 255 - a; the result is opaque.
TskColor MixPlain(TskColor source, TskColor target, uint32_t a) {
  // The weights add up to 255 but the shift divides by 256, so white over white at alpha 128 gives
  // 65025 >> 8 = 254. Whole pixels avoid this loss because BlendRowBy copies them.
  TskColor out = 0xFF000000u;
  for (int shift : {0, 8, 16}) out |= ((Channel(source, shift) * a + Channel(target, shift) * (255 - a)) >> 8) << shift;
  return out;
}

// Weights a and 256 - a on all four lanes, alpha included.
TskColor MixLanes(TskColor source, TskColor target, uint32_t a) {
  // These weights add up to 256, so equal channels keep their value. The alpha lane is mixed too:
  // source alpha 128 over target alpha 0 leaves 128 * 128 >> 8 = 64.
  TskColor out = 0;
  for (int shift : {0, 8, 16, 24})
    out |= ((Channel(target, shift) * (256 - a) + Channel(source, shift) * a) >> 8) << shift;
  return out;
}

}  // namespace

void BlendRowPlain(const TskColor* s, TskColor* d, int32_t n) { BlendRowBy<MixPlain>(s, d, n); }

void BlendRowLanes(const TskColor* s, TskColor* d, int32_t n) { BlendRowBy<MixLanes>(s, d, n); }

const TskPixelRoutines& PixelRoutines() {
  // Pictures drawn before the unit's start-up still find their routines.
  if (!Routines().BlendRow) skeffectsInitialization();
  return Routines();
}

void skeffectsInitialization() {
  TskPixelRoutines& r = Routines();
  // The two choices differ in result as well as in name: BlendRowPlain leaves mixed pixels opaque,
  // while BlendRowLanes mixes the target's alpha.
  r.BlendRow = MMXAvailable() ? BlendRowLanes : BlendRowPlain;
  r.TransparentRow = TransparentRowPlain;
  r.CopyRow = CopyRowPlain;
  r.SetAlphaRow = SetAlphaRowPlain;
  HDC screen = GetDC(nullptr);
  // Below 24 bits per pixel the flag stays false, and StretchDrawToDC then applies the key colour
  // in a 32-bit work picture instead.
  r.UseTransparentBlt =
      TransparentBltAvailable() && GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) >= 24;
  ReleaseDC(nullptr, screen);
}

// Frees the list but not the pictures in it. The null pointer lets a picture destroyed later skip
// its own removal.
void skeffectsFinalization() {
  delete BitmapRegistry();
  BitmapRegistry() = nullptr;
}

TskBitmap* FindBitmapByDC(HDC dc) {
  if (!dc || !BitmapRegistry()) return nullptr;
  for (TskBitmap* b : *BitmapRegistry())
    if (b->DC() == dc) return b;
  return nullptr;
}

// TColor keeps red in the low byte and a pixel keeps it in bits 16 to 23, so red and blue change
// places: 0x0000FF becomes 0xFFFF0000. The top byte of the TColor is dropped.
TskColor ColorToPixel(TColor color) {
  auto c = static_cast<uint32_t>(color);
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Changes only the alpha bytes. AlphaBlend stays as it was, and drawing ignores the new alpha
// until that flag is set.
void SetAlphaFromMask(TskBitmap& bitmap, TskBitmap& mask) {
  for (int32_t y = 0; y < bitmap.Height; ++y)
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      TskColor* p = bitmap.PixelAt(x, y);
      // Where a smaller mask has no pixel, nothing of the picture shows.
      uint32_t alpha = 0;
      if (x < mask.Width && y < mask.Height) {
        TskColor k = *mask.PixelAt(x, y);
        // The plain average of the three channels: white gives 255, pure red gives 85.
        alpha = (Channel(k, 0) + Channel(k, 8) + Channel(k, 16)) / 3;
      }
      *p = (*p & 0xFFFFFF) | alpha << 24;
    }
}

// =============================================================================================
// TskBitmap

TskBitmap::~TskBitmap() {
  if (FRegistered && BitmapRegistry()) std::erase(*BitmapRegistry(), this);
  // The canvas lets go of the DC before it is deleted, and before FreePicture destroys the DC
  // itself.
  if (FCanvas) FCanvas->SetHandle(nullptr);
  delete FCanvas;
  FreePicture();
}

void TskBitmap::FreePicture() {
  if (FDC) {
    // GDI won't delete a bitmap that is still selected into a DC, so the original one goes back in
    // first.
    SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  // The pixel memory belongs to the DIB section and goes with it, hence FBits is only cleared
  // below.
  if (FHandle) DeleteObject(FHandle);
  FDC = nullptr;
  FHandle = nullptr;
  FOldBitmap = nullptr;
  FBits = nullptr;
}

void TskBitmap::SetSize(int32_t width, int32_t height) {
  width = std::abs(width);
  height = std::abs(height);
  // A zero side leaves the picture as it is, and an unchanged size keeps the pixels. Any other
  // size discards them.
  if (width == 0 || height == 0 || (width == Width && height == Height && FBits)) return;
  // The canvas must not hold the DC that FreePicture is about to delete; it gets the new DC
  // further down.
  if (FCanvas) FCanvas->SetHandle(nullptr);
  FreePicture();
  BITMAPINFO info = TopDownInfo(width, height, 32);
  void* bits = nullptr;
  FHandle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FHandle || !bits) {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    throw Exception("Can't allocate the DIB handle");
  }
  FDC = CreateCompatibleDC(nullptr);
  if (!FDC) {
    DeleteObject(FHandle);
    FHandle = nullptr;
    throw Exception("Can't create compatible DC");
  }
  FOldBitmap = SelectObject(FDC, FHandle);
  if (!FOldBitmap) {
    FreePicture();
    throw Exception("Can't bslect an object into DC");
  }
  FBits = static_cast<TskColor*>(bits);
  // Zero is black with alpha 0, so a new picture is fully clear when blended, and the text layers
  // start with no red.
  std::memset(FBits, 0, sizeof(TskColor) * size_t(width) * height);
  // Later resizes come through here again, and the flag keeps the picture from entering the
  // registry twice.
  if (!FRegistered) {
    if (!BitmapRegistry()) BitmapRegistry() = new std::vector<TskBitmap*>;
    BitmapRegistry()->push_back(this);
    FRegistered = true;
  }
  if (FCanvas) FCanvas->SetHandle(FDC);
  Width = width;
  Height = height;
}

// Creates the canvas on first use and keeps ownership. A canvas requested before the picture has a
// size stays without a DC until SetSize attaches one.
TCanvas* TskBitmap::GetCanvas() {
  if (!FCanvas) {
    FCanvas = new TCanvas;
    if (FDC) FCanvas->SetHandle(FDC);
  }
  return FCanvas;
}

void TskBitmap::SetPixel(int32_t x, int32_t y, TskColor pixel) {
  if (FBits && x >= 0 && y >= 0 && x < Width && y < Height) *PixelAt(x, y) = pixel;
}

void TskBitmap::SetAlpha(uint8_t alpha) {
  // Rows of 32-bit pixels need no padding, so the whole picture can be handled as one row of Width
  // * Height pixels.
  if (FBits) PixelRoutines().SetAlphaRow(FBits, Width * Height, alpha);
}

// Only partial alpha turns blending on. A picture holding nothing but alphas 0 and 255 ends with
// AlphaBlend false, and its clear pixels are then not skipped by blending.
void TskBitmap::CheckAlphaBlend() {
  AlphaBlend = false;
  for (int64_t i = 0; FBits && i < int64_t(Width) * Height; ++i) {
    uint32_t a = FBits[i] >> 24;
    if (a != 0 && a != 255) {
      AlphaBlend = true;
      return;
    }
  }
}

void TskBitmap::Draw(TCanvas* canvas, int32_t x, int32_t y) { DrawToDC(canvas->Handle(), x, y); }

void TskBitmap::DrawToDC(HDC dc, int32_t x, int32_t y) { DrawRectToDC(dc, x, y, TRect{0, 0, Width, Height}); }

void TskBitmap::DrawRectToDC(HDC dc, int32_t x, int32_t y, const TRect& source) {
  StretchDrawToDC(dc, TRect{x, y, x + WidthOfRect(source), y + HeightOfRect(source)}, source);
}

void TskBitmap::StretchDrawToDC(HDC dc, const TRect& dest, const TRect& source) {
  if (Empty()) return;
  // A DC of another TskBitmap is served by writing to its pixels directly, which lets the row
  // routines work on the target's own alpha.
  if (TskBitmap* target = FindBitmapByDC(dc)) {
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    TRect shifted = dest;
    // Pixel access knows nothing of the DC's window origin, so it is subtracted by hand: with
    // origin x 10, a left edge of 15 is pixel column 5.
    OffsetRect(&shifted, -origin.x, -origin.y);
    StretchDrawTo(*target, shifted, source);
    return;
  }
  const int32_t w = WidthOfRect(dest), h = HeightOfRect(dest);
  // GDI can't run the row routines on a foreign DC. The background is copied into a work picture,
  // drawn over there, and copied back.
  if (AlphaBlend || (Transparent && !PixelRoutines().UseTransparentBlt)) {
    TskBitmap work;
    work.SetSize(w, h);
    // A dest without width or height leaves the work picture without pixels, and there is nothing
    // to draw.
    if (work.Empty()) return;
    BitBlt(work.DC(), 0, 0, w, h, dc, dest.left, dest.top, SRCCOPY);
    StretchDrawTo(work, TRect{0, 0, w, h}, source);
    BitBlt(dc, dest.left, dest.top, w, h, work.DC(), 0, 0, SRCCOPY);
  } else if (Transparent) {
    TransparentBlt(dc, dest.left, dest.top, w, h, FDC, source.left, source.top, WidthOfRect(source),
                   HeightOfRect(source), skTransparentKey);
  } else {
    // This mode drops surplus pixels when shrinking instead of combining them, so no colours
    // appear that the source lacks.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, dest.left, dest.top, w, h, FDC, source.left, source.top, WidthOfRect(source), HeightOfRect(source),
               SRCCOPY);
  }
}

void TskBitmap::DrawTo(TskBitmap& dest, int32_t x, int32_t y) { DrawRectTo(dest, x, y, TRect{0, 0, Width, Height}); }

void TskBitmap::DrawRectTo(TskBitmap& dest, int32_t x, int32_t y, const TRect& source) {
  StretchDrawTo(dest, TRect{x, y, x + WidthOfRect(source), y + HeightOfRect(source)}, source);
}

void TskBitmap::StretchDrawTo(TskBitmap& dest, const TRect& r, const TRect& s) {
  if (Empty() || dest.Empty() || RectIsEmpty(s)) return;
  // The part of r that lies inside dest. The full r is still needed below, because the scaling is
  // measured on it.
  TRect v{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, dest.Width), std::min(r.bottom, dest.Height)};
  if (RectIsEmpty(v)) return;
  // The source rectangle is not clipped: if it reaches outside this picture, nothing is drawn.
  if (s.left < 0 || s.top < 0 || s.right > Width || s.bottom > Height) return;
  const TskPixelRoutines& routines = PixelRoutines();
  // AlphaBlend takes precedence when both flags are set, and the key colour is then ignored.
  TskRowRoutine routine = AlphaBlend ? routines.BlendRow : Transparent ? routines.TransparentRow : routines.CopyRow;
  const bool copying = !AlphaBlend && !Transparent;
  const int32_t vw = WidthOfRect(v), vh = HeightOfRect(v);
  if (WidthOfRect(s) == WidthOfRect(r) && HeightOfRect(s) == HeightOfRect(r)) {
    // What was clipped off r is skipped in the source too: with r.left -5, v.left 0 and s.left 2,
    // reading starts at source column 7.
    for (int32_t row = 0; row < vh; ++row)
      routine(PixelAt(s.left + v.left - r.left, s.top + v.top - r.top + row), dest.PixelAt(v.left, v.top + row), vw);
    EmptyMMXState();
    return;
  }
  // Nearest sample; a destination one pixel across takes the source's middle.
  auto sampler = [](int32_t sLo, int32_t sHi, int32_t rLo, int32_t rHi) {
    const float f = rHi - rLo > 1 ? float(sHi - sLo - 1) / float(rHi - rLo - 1) : 0.0f;
    return [=](int32_t at) {
      return rHi - rLo <= 1 ? (sLo + sHi - 1) / 2 : static_cast<int32_t>(std::trunc((at - rLo) * f + sLo));
    };
  };
  // Both samplers take the unclipped rectangles, so a partly hidden picture shows the same samples
  // as a fully visible one.
  auto column = sampler(s.left, s.right, r.left, r.right);
  auto line = sampler(s.top, s.bottom, r.top, r.bottom);
  std::vector<int32_t> columns(static_cast<size_t>(vw));
  for (int32_t i = 0; i < vw; ++i) columns[i] = column(v.left + i);
  std::vector<TskColor> sampled(static_cast<size_t>(vw));
  // No source row is -1, so the first pass always samples.
  int32_t previous = -1;
  for (int32_t y = v.top; y < v.bottom; ++y) {
    // MMX shares its registers with x87 floating point, so they are released before line()
    // calculates with floats.
    EmptyMMXState();
    const int32_t sourceRow = line(y);
    TskColor* out = dest.PixelAt(v.left, y);
    if (sourceRow != previous) {
      const TskColor* in = ScanLine(sourceRow);
      TskColor* into = copying ? out : sampled.data();
      for (int32_t i = 0; i < vw; ++i) into[i] = in[columns[i]];
      if (!copying) routine(sampled.data(), out, vw);
    } else if (copying) {
      // When enlarging, neighbouring rows often read the same source row, and a plain copy can
      // repeat the row just written. The blending and keyed cases can't, since their result
      // depends on each row's own target pixels; they reuse only the samples.
      routines.CopyRow(dest.PixelAt(v.left, y - 1), out, vw);
    } else {
      routine(sampled.data(), out, vw);
    }
    previous = sourceRow;
  }
  EmptyMMXState();
}

void TskBitmap::DrawGraphic(TGraphic* graphic, const TRect& rect) {
  if (Empty() || !graphic) return;
  TBitmap work;
  work.SetPixelFormat(pf32bit);
  work.SetSize(Width, Height);
  TCanvas* canvas = work.Canvas();
  // Magenta marks the pixels the graphic leaves untouched. It reads the same in TColor and pixel
  // order, so the comparison below needs no conversion. Pixels that the graphic itself paints in
  // this colour are skipped as well.
  canvas->Brush()->SetColor(RGB(255, 0, 255));
  canvas->Pen()->SetColor(RGB(255, 0, 255));
  // Starting one pixel outside puts the rectangle's outline beyond the edges on the top and left.
  canvas->Rectangle(-1, -1, Width + 1, Height + 1);
  canvas->StretchDraw(rect, graphic);
  for (int32_t y = 0; y < Height; ++y) {
    const auto* row = static_cast<const TskColor*>(work.ScanLine(y));
    for (int32_t x = 0; x < Width; ++x)
      if ((row[x] & 0xFFFFFF) != 0xFF00FF) SetPixel(x, y, row[x]);
  }
}

void TskBitmap::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TskBitmap*>(source)) {
    SetSize(other->Width, other->Height);
    if (Empty()) return;
    PixelRoutines().CopyRow(other->FBits, FBits, Width * Height);
    Name = other->Name;
    Transparent = other->Transparent;
    AlphaBlend = other->AlphaBlend;
    return;
  }
  auto* picture = dynamic_cast<TPicture*>(source);
  TGraphic* graphic = picture ? picture->Graphic() : dynamic_cast<TGraphic*>(source);
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
    SetSize(bitmap->Width(), bitmap->Height());
    if (Empty()) return;
    // Only a 32-bit bitmap passed directly keeps its alpha. One that comes inside a TPicture, or
    // in another format, goes through BitBlt and is made opaque.
    if (!picture && bitmap->PixelFormat() == pf32bit && bitmap->Handle()) {
      for (int32_t y = 0; y < Height; ++y)
        std::memcpy(ScanLine(y), bitmap->ScanLine(y), sizeof(TskColor) * size_t(Width));
      CheckAlphaBlend();
      return;
    }
    BitBlt(FDC, 0, 0, Width, Height, bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    SetAlpha(255);
  } else if (graphic) {
    SetSize(graphic->Width(), graphic->Height());
    DrawGraphic(graphic, TRect{0, 0, Width, Height});
    SetAlpha(255);
  } else {
    TPersistent::Assign(source);
  }
}

// Fills the target by drawing, not by copying pixels, so alpha and key colour are already applied
// to what it receives. The clipboard is given a temporary TBitmap made the same way.
void TskBitmap::AssignTo(TPersistent* dest) {
  auto fill = [this](TBitmap& bitmap) {
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(Width, Height);
    Draw(bitmap.Canvas(), 0, 0);
  };
  auto* picture = dynamic_cast<TPicture*>(dest);
  if (TBitmap* bitmap = picture ? picture->Bitmap() : dynamic_cast<TBitmap*>(dest)) return fill(*bitmap);
  if (auto* clipboard = dynamic_cast<TClipboard*>(dest)) {
    TBitmap copy;
    fill(copy);
    return clipboard->Assign(&copy);
  }
  TPersistent::AssignTo(dest);
}

// =============================================================================================
// TskEffectBmp

TskEffectBmp::TskEffectBmp(HBITMAP bitmap) {
  BITMAP info{};
  // If this call fails, info stays zero and the object ends up as an empty picture of size 0 by 0.
  GetObject(bitmap, sizeof info, &info);
  Width = info.bmWidth;
  Height = std::abs(info.bmHeight);
  // Pads each row to a multiple of four bytes: width 5 gives 15 + 1 = 16, width 6 gives 18 + 2 =
  // 20.
  FStride = 3 * Width + Width % 4;
  BITMAPINFO header = TopDownInfo(Width, Height, 24);
  void* bits = nullptr;
  if (Width > 0 && Height > 0) FHandle = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  FBits = static_cast<uint8_t*>(bits);
  if (!FBits) {
    Width = Height = 0;
    return;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  // Converts the bitmap from its own depth to 24 bits, so any alpha is lost here.
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(Height), FBits, &header, DIB_RGB_COLORS);
  DeleteDC(dc);
}

TskEffectBmp::~TskEffectBmp() {
  if (FHandle) DeleteObject(FHandle);
}

void TskEffectBmp::Draw(HDC dc, int32_t x, int32_t y) {
  if (!FBits) return;
  BITMAPINFO header = TopDownInfo(Width, Height, 24);
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(Width), static_cast<DWORD>(Height), 0, 0, 0, static_cast<UINT>(Height),
                    FBits, &header, DIB_RGB_COLORS);
}

namespace {

// Column x of this picture := w x itself + (1 - w) x the target, in every row.
void MixColumn(TskEffectBmp& self, TskEffectBmp& target, int32_t x, double w) {
  // Callers rely on this clamp. In MorphHGrad, width 10 and kf 0.3 give column 0 a weight of 4 /
  // 3, which has to count as 1.
  w = std::clamp(w, 0.0, 1.0);
  for (int32_t y = 0; y < self.Height; ++y) {
    uint8_t *s = self.Pixel(x, y), *t = target.Pixel(x, y);
    for (int c = 0; c < 3; ++c) s[c] = ClampByte(w * s[c] + (1 - w) * t[c]);
  }
}

void MixRow(TskEffectBmp& self, TskEffectBmp& target, int32_t y, double w) {
  w = std::clamp(w, 0.0, 1.0);
  for (int32_t x = 0; x < self.Width; ++x) {
    uint8_t *s = self.Pixel(x, y), *t = target.Pixel(x, y);
    for (int c = 0; c < 3; ++c) s[c] = ClampByte(w * s[c] + (1 - w) * t[c]);
  }
}

// Columns (or rows) from..to of the target copied over this picture's.
void CopyColumns(TskEffectBmp& self, int32_t to, const TskEffectBmp& source, int32_t from, int32_t count) {
  // MorphPush shifts a picture within itself, so the ranges may overlap and memmove is required.
  for (int32_t y = 0; y < self.Height; ++y) std::memmove(self.Pixel(to, y), source.Pixel(from, y), 3 * size_t(count));
}

// Calls f once per pixel, with a pointer to its blue, green and red bytes in that order.
template <typename F>
void ForEachChannel(TskEffectBmp& self, F&& f) {
  for (int32_t y = 0; y < self.Height; ++y)
    for (int32_t x = 0; x < self.Width; ++x) f(self.Pixel(x, y));
}

}  // namespace

// kf is the target's share: 0 leaves this picture alone and 1 turns it into the target. Pictures
// of different size are left unchanged, as in the other morphs.
void TskEffectBmp::Morph(TskEffectBmp& target, double kf) {
  if (!SameSize(target)) return;
  kf = std::clamp(kf, 0.0, 1.0);
  for (int32_t x = 0; x < Width; ++x) MixColumn(*this, target, x, 1 - kf);
}

void TskEffectBmp::MorphHGrad(TskEffectBmp& target, double kf) {
  if (!SameSize(target) || Width == 0) return;
  kf = std::clamp(kf, 0.0, 1.0);
  // The target opens from the middle. Width 100 and kf 0.5 give a = 50, b = 25, g = 25 and c = 75:
  // columns 25 to 75 become the target, and column 15 keeps (25 - 15) / 25 = 0.4 of its own
  // colour.
  const int32_t a = Nearest(Width * kf), b = (Width - a) / 2;
  const double e = b == 0 ? 1 : 1.0 / b;
  const int32_t g = std::max(0, Width / 2 - a / 2), c = std::min(Width - 1, Width / 2 + a / 2);
  CopyColumns(*this, g, target, g, c - g + 1);
  for (int32_t x = g; x >= 0; --x) MixColumn(*this, target, x, (g - x) * e);
  for (int32_t x = c; x < Width; ++x) MixColumn(*this, target, x, (x - c) * e);
}

void TskEffectBmp::MorphVGrad(TskEffectBmp& target, double kf) {
  if (!SameSize(target) || Height == 0) return;
  kf = std::clamp(kf, 0.0, 1.0);
  // At kf 1 this is -1 / 2, which truncates to 0. With e then 0, the rows outside the band get
  // weight 0 and become pure target.
  const int32_t a = Nearest(Height * kf), length = (Height - 1 - a) / 2;
  const double e = length == 0 ? 0 : 1.0 / length;
  const int32_t g = std::max(0, Height / 2 - a / 2), c = std::min(Height - 1, Height / 2 + a / 2);
  for (int32_t y = g; y <= c; ++y) std::memcpy(Pixel(0, y), target.Pixel(0, y), 3 * size_t(Width));
  for (int32_t y = g; y >= 0; --y) MixRow(*this, target, y, (g - y) * e);
  for (int32_t y = c; y < Height; ++y) MixRow(*this, target, y, (y - c) * e);
}

// The band opens along the longer side, and a square picture takes the horizontal form.
void TskEffectBmp::MorphGrad(TskEffectBmp& target, double kf) {
  if (Width < Height)
    MorphVGrad(target, kf);
  else
    MorphHGrad(target, kf);
}

void TskEffectBmp::MorphLeftGrad(TskEffectBmp& target, double kf) {
  if (!SameSize(target) || Width == 0) return;
  // With Width 1 the upper bound 0 lies below the lower bound 1, which std::clamp does not allow;
  // the nested calls give 0. For width 100 and kf 0.5, a is 50 and column 25 is an even mix.
  const int32_t a = std::min(std::max(Nearest(Width * std::clamp(kf, 0.0, 1.0)), 1), Width - 1);
  const double step = a == 0 ? 1 : 1.0 / a;
  for (int32_t x = 0; x <= a; ++x) MixColumn(*this, target, x, x * step);
}

void TskEffectBmp::MorphRightGrad(TskEffectBmp& target, double kf) {
  if (!SameSize(target) || Width == 0) return;
  // The upper limit keeps at least one column in the ramp, so the division below never meets zero.
  const int32_t b = std::clamp(Width - Nearest(Width * std::clamp(kf, 0.0, 1.0)), 0, Width - 1);
  const double step = 1.0 / (Width - b);
  for (int32_t x = Width - 1; x >= b; --x) MixColumn(*this, target, x, (Width - 1 - x) * step);
}

void TskEffectBmp::MorphPush(TskEffectBmp& target, double kf) {
  if (!SameSize(target) || Width == 0) return;
  const int32_t a = std::clamp(Nearest(Width * std::clamp(kf, 0.0, 1.0)), 0, Width - 1);
  // The picture's own columns must move right before the target overwrites the left part. At width
  // 100 and kf 0.25, a is 25: own columns 0 to 73 go to 26 to 99, then target columns 74 to 99
  // fill 0 to 25.
  if (Width - a - 1 > 0) CopyColumns(*this, a + 1, *this, 0, Width - a - 1);
  CopyColumns(*this, 0, target, Width - a - 1, a + 1);
}

void TskEffectBmp::MorphLeftSlide(TskEffectBmp& target, double kf) {
  if (!SameSize(target) || Width == 0) return;
  const int32_t a = std::min(std::max(Nearest(Width * std::clamp(kf, 0.0, 1.0)), 1), Width - 1);
  // The target's right edge leads the way in while this picture stays put: at width 100 and kf
  // 0.25, target columns 75 to 99 land on 0 to 24.
  if (a > 0) CopyColumns(*this, 0, target, Width - a, a);
}

void TskEffectBmp::MorphRightSlide(TskEffectBmp& target, double kf) {
  if (!SameSize(target) || Width == 0) return;
  const int32_t a = std::min(std::max(Nearest(Width * std::clamp(kf, 0.0, 1.0)), 1), Width - 1);
  // The mirror case: the target's left columns appear at this picture's right edge.
  if (a > 0) CopyColumns(*this, Width - a, target, 0, a);
}

void TskEffectBmp::ChangeBrightness(double kf) {
  kf = std::clamp(kf, 0.0, 1.0);
  ForEachChannel(*this, [kf](uint8_t* p) {
    // Moves each channel towards white: 100 at kf 0.5 becomes 50 + 127.5, rounded to 178.
    for (int c = 0; c < 3; ++c) p[c] = ClampByte((1 - kf) * p[c] + kf * 255);
  });
}

void TskEffectBmp::ChangeDarkness(double kf) {
  kf = std::clamp(kf, 0.0, 1.0);
  ForEachChannel(*this, [kf](uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = ClampByte((1 - kf) * p[c]);
  });
}

void TskEffectBmp::GrayScale() {
  ForEachChannel(*this, [](uint8_t* p) {
    long double g = 0.3L * p[2] + 0.59L * p[1] + 0.11L * p[0];
    std::fill_n(p, 3, ClampByte(static_cast<double>(g)));
  });
}

void TskEffectBmp::Invert() {
  ForEachChannel(*this, [](uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(255 - p[c]);
  });
}

void TskEffectBmp::AddColorNoise(int32_t range) {
  if (range <= 0) return;
  ForEachChannel(*this, [range](uint8_t* p) {
    // One offset serves all three channels, so the noise shifts brightness rather than hue, except
    // where a channel hits a limit. Subtracting half the range lets it go both ways.
    int32_t d = Random(range) - range / 2;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::clamp(p[c] + d, 0, 255));
  });
}

void TskEffectBmp::SplitBlur(int32_t amount) {
  if (amount == 0) return;
  // Neighbours outside the picture fall back to the pixel's own row or column.
  auto inside = [](int32_t at, int32_t limit, int32_t own) { return at >= 0 && at < limit ? at : own; };
  for (int32_t i = 0; i < Height; ++i) {
    const int32_t up = inside(i - amount, Height, i), down = inside(i + amount, Height, i);
    for (int32_t j = 0; j < Width; ++j) {
      const int32_t left = inside(j - amount, Width, j), right = inside(j + amount, Width, j);
      // The result is written in place, so with a positive amount the neighbours above already
      // hold blurred values. Scanning in another order would change the picture.
      uint8_t* p = Pixel(j, i);
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<uint8_t>(
            (Pixel(left, up)[c] + Pixel(left, down)[c] + Pixel(right, up)[c] + Pixel(right, down)[c]) / 4);
    }
  }
}

void ApplyMorph(TskEffectBmp& picture, TskEffectBmp& target, double kf, TskSkinMorphKind kind) {
  // In the order of the morph kinds.
  static const std::array<void (TskEffectBmp::*)(TskEffectBmp&, double), 7> operations = {
      &TskEffectBmp::Morph,          &TskEffectBmp::MorphGrad,      &TskEffectBmp::MorphLeftGrad,
      &TskEffectBmp::MorphRightGrad, &TskEffectBmp::MorphLeftSlide, &TskEffectBmp::MorphRightSlide,
      &TskEffectBmp::MorphPush};
  // The kind is used as an index, so the table and the enumeration must change together. A kind
  // beyond the table leaves the picture unchanged.
  if (kind < operations.size()) (picture.*operations[kind])(target, kf);
}

double MorphFactorStep(double factor, bool on) {
  // Moves by a fifth and snaps to whole fifths, so rounding errors don't build up and the ends are
  // reached exactly: 0.4 goes to 0.6 when on and to 0.2 when off.
  return std::clamp(std::round(factor * 5 + (on ? 1 : -1)) / 5, 0.0, 1.0);
}

// The strengths are fixed here, and an effect not listed leaves the picture as it is.
void ApplyInactiveEffect(TskEffectBmp& picture, TskSkinInactiveEffect effect) {
  switch (effect) {
    case ieBrightness:
      return picture.ChangeBrightness(0.5);
    case ieDarkness:
      return picture.ChangeDarkness(0.3);
    case ieGrayScale:
      return picture.GrayScale();
    case ieNoise:
      return picture.AddColorNoise(50);
    case ieSplitBlur:
      return picture.SplitBlur(1);
    case ieInvert:
      return picture.Invert();
  }
}

// =============================================================================================
// Blur and glowing text

void BlurBitmap(TskBitmap& bitmap, int32_t radius) {
  if (radius <= 0 || bitmap.Empty()) return;
  // The sum of the triangular weights used below: radius 2 weighs 1, 2, 3, 2, 1, which makes 9 = 3
  // * 3.
  const int32_t w = bitmap.Width, h = bitmap.Height, weights = (radius + 1) * (radius + 1);
  // A lookup replaces a division per value. The largest sum is 255 * weights, which stays below
  // the table's 256 * weights entries.
  std::vector<int32_t> divide(256 * size_t(weights));
  for (size_t i = 0; i < divide.size(); ++i) divide[i] = static_cast<int32_t>(i / size_t(weights));
  // One channel at a time along a line of n values, edges repeated.
  auto blurLine = [&](auto read, auto write, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      int32_t sum = 0;
      for (int32_t k = -radius; k <= radius; ++k) sum += (radius + 1 - std::abs(k)) * read(std::clamp(i + k, 0, n - 1));
      write(i, divide[static_cast<size_t>(sum)]);
    }
  };
  std::vector<int32_t> planes[3];
  for (auto& p : planes) p.assign(size_t(w) * h, 0);
  // Rows are blurred into the planes first, and columns from there back into the bitmap. Writing
  // in place would feed finished values into their neighbours' sums.
  for (int32_t y = 0; y < h; ++y)
    for (int c = 0; c < 3; ++c)
      blurLine([&](int32_t x) { return static_cast<int32_t>(Channel(*bitmap.PixelAt(x, y), 8 * c)); },
               [&](int32_t x, int32_t v) { planes[c][size_t(y) * w + x] = v; }, w);
  for (int32_t x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c)
      blurLine([&](int32_t y) { return planes[c][size_t(y) * w + x]; },
               [&](int32_t y, int32_t v) {
                 // Replaces one channel and forces alpha to 255, so the alpha held before the blur
                 // is lost.
                 TskColor* p = bitmap.PixelAt(x, y);
                 *p = (*p & ~(0xFFu << (8 * c))) | TskColor(v) << (8 * c) | 0xFF000000u;
               },
               h);
}

namespace {

// A scratch picture whose canvas writes in the canvas's font, in pure red, on a clear brush.
void PrepareTextLayer(TskBitmap& layer, TCanvas* canvas, int32_t width, int32_t height) {
  layer.SetSize(width, height);
  TCanvas* c = layer.GetCanvas();
  c->Font()->Assign(canvas->Font());
  // Set after Assign, which brings the other font's colour along. TColor 255 is pure red and
  // arrives in bits 16 to 23 of the pixel, where DrawRedAsAlpha reads it.
  c->Font()->SetColor(255);
  c->Brush()->SetStyle(bsClear);
}

// Every pixel becomes the colour with the text's red level as its alpha; then it is drawn.
void DrawRedAsAlpha(TskBitmap& layer, TCanvas* canvas, TColor color, int32_t x, int32_t y) {
  const TskColor pixel = ColorToPixel(color) & 0xFFFFFF;
  for (int32_t i = 0; i < layer.Width * layer.Height; ++i) {
    TskColor* p = layer.PixelAt(0, 0) + i;
    *p = pixel | Channel(*p, 16) << 24;
  }
  layer.AlphaBlend = true;
  layer.Draw(canvas, x, y);
}

}  // namespace

int32_t DrawGlowText(TCanvas* canvas, TRect& rect, const std::u16string& text, UINT format, int32_t offset,
                     TColor glowColor, int32_t glowSize) {
  TskBitmap layer;
  // The blur reaches glowSize pixels outwards, so the layer gets that margin on each side. A 100
  // by 20 rect with glowSize 5 needs 110 by 30, and drawing 5 pixels up and left lines the texts
  // up again.
  PrepareTextLayer(layer, canvas, WidthOfRect(rect) + 2 * glowSize, HeightOfRect(rect) + 2 * glowSize);
  if (!layer.Empty()) {
    TRect inner{glowSize, glowSize, layer.Width - glowSize, layer.Height - glowSize};
    DrawWideText(layer.GetCanvas(), text, inner, format);
    BlurBitmap(layer, glowSize);
    DrawRedAsAlpha(layer, canvas, glowColor, rect.left + offset - glowSize, rect.top + offset - glowSize);
  }
  // The real text goes on top of the glow without a background box. The brush style is not
  // restored afterwards.
  canvas->Brush()->SetStyle(bsClear);
  return DrawWideText(canvas, text, rect, format);
}

int32_t DrawVistaGlowText(TCanvas* canvas, TRect& rect, const std::u16string& text, UINT format, TColor glowColor) {
  constexpr int32_t plate = 12;
  TskBitmap layer;
  PrepareTextLayer(layer, canvas, WidthOfRect(rect) + 2 * plate, HeightOfRect(rect) + 2 * plate);
  if (!layer.Empty()) {
    TCanvas* c = layer.GetCanvas();
    const TRect inner{plate, plate, layer.Width - plate, layer.Height - plate};
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(255);
    // A solid plate behind the text makes the glow a continuous band rather than an outline of the
    // letters.
    c->FillRect(TRect{inner.left - 3, inner.top + 2, inner.right + 3, inner.bottom - 2});
    c->Brush()->SetStyle(bsClear);
    const POINT shifts[] = {{-1, -1}, {-2, -2}, {-1, 0}, {-2, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 0}};
    for (POINT s : shifts) {
      // Each pass starts from a fresh copy, so the shifts don't add up. The overlapping passes
      // thicken the letters before the blur thins them out.
      TRect moved = inner;
      OffsetRect(&moved, s.x, s.y);
      DrawWideText(c, text, moved, format);
    }
    // Two blurs of radius 6 spread a pixel by up to 12, the width of the margin, and fall off more
    // softly than one.
    BlurBitmap(layer, plate / 2);
    BlurBitmap(layer, plate / 2);
    DrawRedAsAlpha(layer, canvas, glowColor, rect.left - plate, rect.top - plate);
  }
  canvas->Brush()->SetStyle(bsClear);
  return DrawWideText(canvas, text, rect, format);
}

void DrawReflectionText(TCanvas* canvas, TRect& rect, const std::string& text, UINT format, int32_t offset,
                        TColor reflectionColor) {
  const std::u16string wide = Utf8ToUtf16(text);
  TskBitmap layer;
  PrepareTextLayer(layer, canvas, WidthOfRect(rect), HeightOfRect(rect));
  if (!layer.Empty()) {
    TCanvas* c = layer.GetCanvas();
    TRect lr{0, 0, layer.Width, layer.Height};
    DrawWideText(c, wide, lr, format);
    // The text is drawn in the full rectangle first; this call then shrinks lr to the measured
    // text, which the fade and the final position depend on.
    DrawWideText(c, wide, lr, format | DT_CALCRECT);
    TRect tr = rect;
    DrawWideText(c, wide, tr, format | DT_CALCRECT);
    // The text height is the divisor in the fade below, so an empty measurement must not get
    // there.
    if (HeightOfRect(lr) > 0) {
      const TskColor pixel = ColorToPixel(reflectionColor) & 0xFFFFFF;
      for (int32_t y = 0; y < layer.Height; ++y) {
        TskColor* row = layer.ScanLine(y);
        if (y < lr.top || y > lr.bottom) {
          std::fill_n(row, layer.Width, 0);
          continue;
        }
        // The fade is strongest at the text's foot. With top 0 and bottom 20, row 20 gets 0.7, row
        // 10 gets 0.2, and rows up to 6 get about 0 or are held there by max.
        const float k = std::max(0.0f, 0.7f - float(lr.bottom + lr.top - y) / float(lr.bottom - lr.top));
        for (int32_t x = 0; x < layer.Width; ++x)
          row[x] = pixel | TskColor(static_cast<uint32_t>(std::trunc(Channel(row[x], 16) * k))) << 24;
      }
    }
    // Turns the layer upside down, so the strong foot of the text comes out on top, next to the
    // real text.
    for (int32_t y = 0; y < layer.Height / 2; ++y)
      std::swap_ranges(layer.ScanLine(y), layer.ScanLine(y) + layer.Width, layer.ScanLine(layer.Height - 1 - y));
    layer.AlphaBlend = true;
    // Flipping moved the text to the lower end of the layer, and this offset makes up for it. With
    // layer height 30, lr.bottom 20 and offset 0, row 19 became row 10 and lands at tr.bottom + 20
    // - 30 + 10 = tr.bottom.
    layer.Draw(canvas, rect.left, tr.bottom + lr.bottom + offset - layer.Height);
  }
  canvas->Brush()->SetStyle(bsClear);
  DrawWideText(canvas, wide, rect, format);
}
