/*
 * Gives GDI drawing an object model: fonts, pens and brushes that describe themselves, a canvas
 * that keeps them selected in a device context, and icons that load, save and draw. A setter that
 * alters a description calls Changed, whose OnChange reaches TCanvas::ObjectChanged, and the
 * canvas selects the new handle if it has a context. Handles are made on demand, and equal
 * descriptions share one handle through a process-wide table that counts its users. An old handle
 * has to leave the device contexts before it is deleted, so the code here notifies first and
 * releases afterwards.
 */
#include "platform/classlib/Graphics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Filer.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/WholeFile.h"

namespace {
// Stores the value and returns true if it differs from the field. The setters notify only on true,
// so setting an equal value costs no new handle and no reselection.
template <typename T>
bool Update(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

int PenRop2(TPenMode mode) {
  // Indexed directly by the mode, so the order of these codes has to follow the order of TPenMode.
  static constexpr int codes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return codes[mode];
}

// What makes each kind of GDI object: every field of its record.
using TFontKey = std::tuple<LONG, LONG, LONG, LONG, LONG, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE,
                            std::array<char, LF_FACESIZE>>;
using TBrushKey = std::tuple<UINT, COLORREF, uintptr_t>;
using TPenKey = std::tuple<int, int, COLORREF>;

TFontKey FontKey(const LOGFONT& lf) {
  // Zero-filled before the copy, so the bytes after the end of the name are equal for equal names.
  // Leftovers there would make two keys for one face.
  std::array<char, LF_FACESIZE> face{};
  std::memcpy(face.data(), lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE - 1));
  return {lf.lfHeight,         lf.lfWidth,
          lf.lfEscapement,     lf.lfOrientation,
          lf.lfWeight,         lf.lfItalic,
          lf.lfUnderline,      lf.lfStrikeOut,
          lf.lfCharSet,        lf.lfOutPrecision,
          lf.lfClipPrecision,  lf.lfQuality,
          lf.lfPitchAndFamily, face};
}

// Counts this thread's searches of the shared table: a Take, a Join by handle, or the Leave of a
// last user. Joining through a known record and leaving while others remain don't count, as they
// skip the search.
thread_local uint64_t GLookups = 0;
}  // namespace

// Its users change without the lock while it has others: only the last one's leaving, and a new
// user found by description, which may be the first again, take the lock.
struct TSharedGdiObject {
  explicit TSharedGdiObject(HGDIOBJ handle) : Handle(handle) {}
  const HGDIOBJ Handle;
  // Starts at 0 because Take adds the first user itself, under the same lock that inserted the
  // record.
  std::atomic<size_t> Users{0};
};

namespace {
// The handles the graphics objects share, one a description, with the number of objects using
// each. The reporter's dialogs draw from a thread of their own, hence the lock.
class TSharedHandles {
 public:
  using TKey = std::variant<TFontKey, TBrushKey, TPenKey>;

  // The object of `key` with one more user; `make` makes its handle when nobody uses it yet.
  // Null (and nothing kept) when it cannot be made.
  template <typename Make>
  TSharedGdiObject* Take(const TKey& key, Make&& make) {
    std::lock_guard lock(FLock);
    ++GLookups;
    auto found = FEntries.find(key);
    if (found == FEntries.end()) {
      const HGDIOBJ handle = make();
      if (!handle) return nullptr;
      // Built in place from its parts, since a record with an atomic member can be neither copied
      // nor moved.
      found =
          FEntries.emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(handle)).first;
      FByHandle.emplace(handle, found);
    }
    found->second.Users.fetch_add(1, std::memory_order_relaxed);
    return &found->second;
  }

  // One more user of `handle` if it is a shared one: its object, else null.
  TSharedGdiObject* Join(HGDIOBJ handle) {
    std::lock_guard lock(FLock);
    ++GLookups;
    const auto found = FByHandle.find(handle);
    if (found == FByHandle.end()) return nullptr;
    found->second->second.Users.fetch_add(1, std::memory_order_relaxed);
    return &found->second->second;
  }

  // One more user of an object that the caller knows another user holds on to meanwhile.
  static void Join(TSharedGdiObject* shared) { shared->Users.fetch_add(1, std::memory_order_relaxed); }

  // While others remain, the count drops by compare-and-swap without the lock: with 3 users it
  // goes to 2 and the call returns. A failed swap reloads the count, and a count of 1 ends the
  // loop, so the last step from 1 to 0 happens under the lock.
  void Leave(TSharedGdiObject* shared) {
    for (size_t users = shared->Users.load(std::memory_order_relaxed); users > 1;)
      if (shared->Users.compare_exchange_weak(users, users - 1, std::memory_order_acq_rel)) return;
    // Copied out now, because erasing the entry below destroys its record.
    const HGDIOBJ handle = shared->Handle;
    {
      std::lock_guard lock(FLock);
      // Between the loop and the lock, a Take on another thread may have found this record. The
      // count is then 2, the subtraction returns 2, and the handle stays for the newcomer. Without
      // this second look it would be deleted while in use.
      if (shared->Users.fetch_sub(1, std::memory_order_acq_rel) > 1) return;
      ++GLookups;
      const auto found = FByHandle.find(handle);
      FEntries.erase(found->second);
      FByHandle.erase(found);
    }
    DeleteObject(handle);
  }

 private:
  // Guards both maps, which have to change together.
  std::mutex FLock;
  std::map<TKey, TSharedGdiObject> FEntries;
  // Leads from a handle back to its entry, for callers that hold no key. Iterators and addresses
  // in a std::map survive the insertion and removal of other entries, so they can be kept here and
  // handed out by Take.
  std::unordered_map<HGDIOBJ, std::map<TKey, TSharedGdiObject>::iterator> FByHandle;
};

// Kept to the end of the process: graphics objects of static lifetime let go of theirs late.
TSharedHandles& SharedHandles() {
  static auto* handles = new TSharedHandles;
  return *handles;
}
}  // namespace

uint64_t SharedGdiLookups() { return GLookups; }

int32_t ScreenPixelsPerInch() { return gdi::ScreenCaps().LogPixelsY; }

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// A null record marks a handle that its object owns alone, such as a pattern brush or a font
// handle from elsewhere given to SetHandle. That one is deleted at once, while a shared one merely
// loses a user.
void TGraphicsObject::ReleaseHandle(HGDIOBJ handle, TSharedGdiObject* shared) {
  if (shared)
    SharedHandles().Leave(shared);
  else
    DeleteObject(handle);
}

// --- TFont

TFont::TFont() : PixelsPerInch(ScreenPixelsPerInch()) {}
TFont::~TFont() {
  if (FHandle) ReleaseHandle(FHandle, FShared);
}

void TFont::Changed() { ChangedReleasing(FHandle, FShared); }

void TFont::Assign(TPersistent* source) {
  auto* font = dynamic_cast<TFont*>(source);
  if (!font) return TPersistent::Assign(source);
  FName = font->FName;
  // At equal resolution the pixel height is copied as it is; otherwise the point size is kept. A
  // height of -11 at 96 pixels per inch is size 8, which becomes -13 at 120.
  FHeight = PixelsPerInch == font->PixelsPerInch ? font->FHeight : -MulDiv(font->Size(), PixelsPerInch, 72);
  FColor = font->FColor;
  FStyle = font->FStyle;
  FPitch = font->FPitch;
  FCharset = font->FCharset;
  // The height was recomputed for another resolution, so the source's handle doesn't fit and this
  // font makes its own when asked.
  if (PixelsPerInch != font->PixelsPerInch) return Changed();
  // A font in use (it has a handle) will want one again: the source then makes its own, which
  // later assignments from it find.
  if (!font->FHandle && FHandle) font->Handle();
  // Without a shared record the source has either no handle or one it owns alone. Two fonts can't
  // both own that one, so just the description is taken over.
  if (!font->FShared) return Changed();
  // The same description: the same handle, one user more.
  if (font->FShared == FShared) return TGraphicsObject::Changed();
  // No lock is needed: the source font is itself a user for the length of this call, so the count
  // can't reach zero meanwhile.
  TSharedHandles::Join(font->FShared);
  HFONT old = std::exchange(FHandle, font->FHandle);
  TSharedGdiObject* const wasShared = std::exchange(FShared, font->FShared);
  // Listeners hear of the change while the old handle still exists, so that a canvas can select
  // the new font before the old one is released below.
  TGraphicsObject::Changed();
  if (old) ReleaseHandle(old, wasShared);
}

HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONT lf;
    lf.lfHeight = FHeight;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    std::strncpy(lf.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
    FShared = SharedHandles().Take(FontKey(lf), [&] { return CreateFontIndirect(&lf); });
    FHandle = FShared ? static_cast<HFONT>(FShared->Handle) : nullptr;
  }
  return FHandle;
}

// Takes the handle over and reads the description back from it, so later setters start from what
// it shows. With null, or something that isn't a font, the description stays as it was; after null
// the next Handle() builds a font from it.
void TFont::SetHandle(HFONT handle) {
  LOGFONT lf;
  if (handle && GetObject(handle, sizeof lf, &lf) == sizeof lf) {
    FName.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    FHeight = lf.lfHeight;
    FStyle = {};
    // Weight is reduced to bold or not, with the line at 700: 600 reads as normal and 900 as bold.
    if (lf.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
    if (lf.lfItalic) FStyle.Include(fsItalic);
    if (lf.lfUnderline) FStyle.Include(fsUnderline);
    if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
    FCharset = lf.lfCharSet;
    // The low two bits hold the pitch and the rest the font family, hence the mask.
    FPitch = (lf.lfPitchAndFamily & 3) == FIXED_PITCH      ? fpFixed
             : (lf.lfPitchAndFamily & 3) == VARIABLE_PITCH ? fpVariable
                                                           : fpDefault;
  }
  HFONT old = std::exchange(FHandle, handle);
  // Another font's handle is used with it, not taken from it.
  TSharedGdiObject* const wasShared = std::exchange(FShared, handle ? SharedHandles().Join(handle) : nullptr);
  TGraphicsObject::Changed();
  // The new handle was joined before the old one is let go, so giving a font its own shared handle
  // adds one user and removes one. If the same handle is owned alone, it is still in use and must
  // not be released.
  if (old && (old != handle || wasShared)) ReleaseHandle(old, wasShared);
}

void TFont::SetColor(TColor color) {
  // The colour is not part of the handle, so it stays.
  if (Update(FColor, color)) TGraphicsObject::Changed();
}
void TFont::SetName(const std::string& name) {
  if (!name.empty() && Update(FName, name)) Changed();
}
// Negative heights measure the characters without internal leading, which is what point sizes
// refer to, hence the sign change here and in SetSize. At 96 pixels per inch, size 8 gives height
// -11, and -11 gives 8 again because MulDiv rounds to the nearest.
int32_t TFont::Size() const { return -MulDiv(FHeight, 72, PixelsPerInch); }
void TFont::SetSize(int32_t points) { SetHeight(-MulDiv(points, PixelsPerInch, 72)); }
void TFont::SetHeight(int32_t pixels) {
  if (Update(FHeight, pixels)) Changed();
}
void TFont::SetStyle(TFontStyles style) {
  if (Update(FStyle, style)) Changed();
}
void TFont::SetPitch(TFontPitch pitch) {
  if (Update(FPitch, pitch)) Changed();
}
void TFont::SetCharset(uint8_t charset) {
  if (Update(FCharset, charset)) Changed();
}

// --- TPen

TPen::~TPen() {
  if (FHandle) ReleaseHandle(FHandle, FShared);
}
void TPen::Changed() { ChangedReleasing(FHandle, FShared); }

// Unlike TFont::Assign, copies the description alone. The next Handle() looks it up in the shared
// table and meets the source's handle there if that is still in use.
void TPen::Assign(TPersistent* source) {
  auto* pen = dynamic_cast<TPen*>(source);
  if (!pen) return TPersistent::Assign(source);
  FColor = pen->FColor;
  FWidth = pen->FWidth;
  FStyle = pen->FStyle;
  FMode = pen->FMode;
  Changed();
}

// Made at the first call and kept. If creation fails, the handle stays null and the next call
// tries again.
HPEN TPen::Handle() {
  if (!FHandle) {
    // The pen styles run in the same order as the platform's (solid, dash, dot, dash-dot,
    // dash-dot-dot, null, inside frame).
    const auto style = static_cast<int>(FStyle);
    // The key holds the resolved RGB value, so a system colour and a plain colour that look the
    // same share one pen.
    const COLORREF color = ColorToRGB(FColor);
    FShared = SharedHandles().Take(TPenKey{style, FWidth, color}, [&] { return CreatePen(style, FWidth, color); });
    FHandle = FShared ? static_cast<HPEN>(FShared->Handle) : nullptr;
  }
  return FHandle;
}
void TPen::SetColor(TColor color) {
  if (Update(FColor, color)) Changed();
}
void TPen::SetWidth(int32_t width) {
  // Negative widths are ignored. Zero is accepted and gives GDI's thinnest line, one pixel wide.
  if (width >= 0 && Update(FWidth, width)) Changed();
}
void TPen::SetStyle(TPenStyle style) {
  if (Update(FStyle, style)) Changed();
}
void TPen::SetMode(TPenMode mode) {
  // The mode isn't part of the pen handle; SelectPen sets it on the device context. Listeners are
  // told, but the handle stays.
  if (Update(FMode, mode)) TGraphicsObject::Changed();
}

// --- TBrush

TBrush::~TBrush() {
  if (FHandle) ReleaseHandle(FHandle, FShared);
}
void TBrush::Changed() { ChangedReleasing(FHandle, FShared); }

void TBrush::Assign(TPersistent* source) {
  auto* brush = dynamic_cast<TBrush*>(source);
  if (!brush) return TPersistent::Assign(source);
  FColor = brush->FColor;
  FStyle = brush->FStyle;
  FBitmap = brush->FBitmap;
  Changed();
}

HBRUSH TBrush::Handle() {
  if (!FHandle) {
    if (FBitmap && !FBitmap->Empty()) {
      // Bypasses the shared table, whose brush key has no place for a bitmap. FShared is left
      // alone here, so ReleaseHandle deletes this brush directly.
      FHandle = CreatePatternBrush(FBitmap->Handle());
    } else {
      LOGBRUSH lb;
      lb.lbColor = ColorToRGB(FColor);
      lb.lbStyle = FStyle == bsSolid ? BS_SOLID : FStyle == bsClear ? BS_NULL : BS_HATCHED;
      // Hatch styles are mapped by their distance from bsHorizontal, so from there on the brush
      // styles have to follow the order of the HS_ constants. Solid and clear brushes use 0, so
      // that equal ones get equal keys.
      lb.lbHatch = FStyle >= bsHorizontal ? static_cast<uintptr_t>(HS_HORIZONTAL + (FStyle - bsHorizontal)) : 0;
      FShared =
          SharedHandles().Take(TBrushKey{lb.lbStyle, lb.lbColor, lb.lbHatch}, [&] { return CreateBrushIndirect(&lb); });
      FHandle = FShared ? static_cast<HBRUSH>(FShared->Handle) : nullptr;
    }
  }
  return FHandle;
}
void TBrush::SetColor(TColor color) {
  // Giving a clear brush a colour makes it solid, as callers expect when they fill after it.
  bool changed = Update(FColor, color);
  // Counts as a change even if the colour is the same, because the style alone calls for another
  // handle.
  if (FStyle == bsClear) FStyle = bsSolid, changed = true;
  if (changed) Changed();
}
void TBrush::SetStyle(TBrushStyle style) {
  if (Update(FStyle, style)) Changed();
}
// Keeps the pointer, not a copy, and doesn't own the bitmap, which has to live until Handle() has
// made the brush from it. Passing the same pointer again does nothing, even if its pixels have
// changed since.
void TBrush::SetBitmap(TBitmap* bitmap) {
  if (Update(FBitmap, bitmap)) Changed();
}

// --- TCanvas

TCanvas::TCanvas() {
  // The handlers are bound to this canvas's address, so the canvas has to stay where it was built.
  FFont.OnChange = TNotifyEvent::Bind<&TCanvas::ObjectChanged>(this);
  FPen.OnChange = TNotifyEvent::Bind<&TCanvas::ObjectChanged>(this);
  FBrush.OnChange = TNotifyEvent::Bind<&TCanvas::ObjectChanged>(this);
}

// Runs before the font, pen and brush members are destroyed, so their handles are out of the
// device context by the time they are released.
TCanvas::~TCanvas() { DeselectObjects(); }

HDC TCanvas::Handle() {
  // Gives the canvas a chance to obtain a device context on first use; if there is still none, the
  // call throws, so callers get a usable one or an exception.
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
  return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
  if (FHandle == dc) return;
  // The remembered objects belong to the outgoing context and must go back before FHandle is
  // replaced. A null context just detaches the canvas.
  DeselectObjects();
  FHandle = dc;
  if (FHandle) {
    SelectFont();
    SelectPen();
    SelectBrush();
  }
}

// Puts back what the context held before the canvas used it. Each remembered object is cleared as
// it goes, so the next context's originals can be saved in its place. Colours, background mode and
// drawing mode are not restored.
void TCanvas::DeselectObjects() {
  if (!FHandle) return;
  if (FOldFont) SelectObject(FHandle, std::exchange(FOldFont, nullptr));
  if (FOldPen) SelectObject(FHandle, std::exchange(FOldPen, nullptr));
  if (FOldBrush) SelectObject(FHandle, std::exchange(FOldBrush, nullptr));
}

void TCanvas::SelectFont() {
  HGDIOBJ old = SelectObject(FHandle, FFont.Handle());
  // Remembered at the first selection alone. Later selections return the canvas's own previous
  // font, which may be deleted soon and must not be restored. Pens and brushes follow the same
  // rule.
  if (!FOldFont) FOldFont = old;
  SetTextColor(FHandle, ColorToRGB(FFont.Color()));
}

void TCanvas::SelectPen() {
  HGDIOBJ old = SelectObject(FHandle, FPen.Handle());
  if (!FOldPen) FOldPen = old;
  SetROP2(FHandle, PenRop2(FPen.Mode()));
}

void TCanvas::SelectBrush() {
  HGDIOBJ old = SelectObject(FHandle, FBrush.Handle());
  if (!FOldBrush) FOldBrush = old;
  // Only a solid brush paints the gaps of styled lines and the text background.
  const COLORREF color = ColorToRGB(FBrush.Color());
  // Without a solid brush the background colour is the complement: 0x0000FF gives 0xFFFF00. The
  // mask clears the top byte, which a COLORREF keeps at zero.
  SetBkColor(FHandle, FBrush.Style() == bsSolid ? color : ~color & 0xFFFFFF);
  SetBkMode(FHandle, FBrush.Style() == bsSolid ? OPAQUE : TRANSPARENT);
}

void TCanvas::ObjectChanged(TObject* sender) {
  // With no device context there is nothing to reselect; SetHandle selects the three objects when
  // one arrives.
  if (!FHandle) return;
  if (sender == &FFont) SelectFont();
  if (sender == &FPen) SelectPen();
  if (sender == &FBrush) SelectBrush();
}

// The drawing methods raise this before they touch the context and Changed after. MoveTo raises
// neither, since it moves the position without altering pixels.
void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

TPoint TCanvas::PenPos() {
  POINT p;
  GetCurrentPositionEx(Handle(), &p);
  return p;
}

// A point outside the clipping region gives CLR_INVALID instead of a colour.
TColor TCanvas::Pixels(int32_t x, int32_t y) { return static_cast<TColor>(GetPixel(Handle(), x, y)); }

void TCanvas::SetPixels(int32_t x, int32_t y, TColor color) {
  Changing();
  SetPixel(Handle(), x, y, ColorToRGB(color));
  Changed();
}

TRect TCanvas::ClipRect() {
  RECT r;
  GetClipBox(Handle(), &r);
  return r;
}

void TCanvas::MoveTo(int32_t x, int32_t y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(int32_t x, int32_t y) {
  Changing();
  ::LineTo(Handle(), x, y);
  Changed();
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Changing();
  ::Rectangle(Handle(), x1, y1, x2, y2);
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  Changing();
  ::FillRect(Handle(), &r, FBrush.Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  ::FrameRect(Handle(), &r, FBrush.Handle());
  Changed();
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Changing();
  ::Ellipse(Handle(), x1, y1, x2, y2);
  Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  Changing();
  ::Polygon(Handle(), points.data(), static_cast<int>(points.size()));
  Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  Changing();
  ::Polyline(Handle(), points.data(), static_cast<int>(points.size()));
  Changed();
}

void TCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  Changing();
  ::Arc(Handle(), x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  Changing();
  ::RoundRect(Handle(), x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  Changing();
  ExtTextOut(Handle(), x, y, static_cast<UINT>(TextFlags), nullptr, text.data(), static_cast<UINT>(text.size()),
             nullptr);
  // Leaves the pen position at the right end of the text, so more text can follow from PenPos: a
  // text 30 pixels wide drawn at x = 10 leaves it at 40. TextRect doesn't move it.
  MoveTo(x + TextWidth(text), y);
  Changed();
}

void TCanvas::TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text) {
  Changing();
  UINT options = ETO_CLIPPED | static_cast<UINT>(TextFlags);
  // Fills the whole rectangle with the background colour that SelectBrush set, not just the cells
  // behind the characters. A clear brush leaves what is already there.
  if (FBrush.Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(Handle(), x, y, options, &r, text.data(), static_cast<UINT>(text.size()), nullptr);
  Changed();
}

SIZE TCanvas::TextExtent(const std::string& text) {
  SIZE size;
  GetTextExtentPoint32(Handle(), text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void TCanvas::Draw(int32_t x, int32_t y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  graphic->Draw(this, r);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  Changing();
  // Stretches or shrinks when the two rectangles differ in size, and combines the pixels by
  // FCopyMode of the receiving canvas.
  StretchBlt(Handle(), dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, canvas->Handle(),
             source.left, source.top, source.right - source.left, source.bottom - source.top, FCopyMode);
  Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  if (!bitmap || bitmap->Empty()) return;
  // A copy of the source part in which the key colour is painted with the brush.
  TBitmap part;
  // The loop below steps 4 bytes a pixel, which holds only in this format.
  part.SetPixelFormat(pf32bit);
  part.SetSize(source.right - source.left, source.bottom - source.top);
  part.Canvas()->CopyRect(Rect(0, 0, part.Width(), part.Height()), bitmap->Canvas(), source);
  const COLORREF key = ColorToRGB(color);
  const COLORREF fill = ColorToRGB(FBrush.Color());
  for (int32_t y = 0; y < part.Height(); ++y) {
    auto* row = static_cast<uint8_t*>(part.ScanLine(y));
    for (int32_t x = 0; x < part.Width(); ++x) {
      uint8_t* p = row + 4 * x;
      // The bytes lie blue, green, red, so they are turned round to compare with a COLORREF. The
      // match is exact: a shade one step off the key stays. The fourth byte is left alone.
      if (RGB(p[2], p[1], p[0]) == key) p[0] = GetBValue(fill), p[1] = GetGValue(fill), p[2] = GetRValue(fill);
    }
  }
  CopyRect(dest, part.Canvas(), Rect(0, 0, part.Width(), part.Height()));
}

void TCanvas::Lock() {
  FLock.lock();
  // The count changes while the lock is held, here and in Unlock, so two threads can't alter it at
  // once.
  ++FLockCount;
}
void TCanvas::Unlock() {
  --FLockCount;
  FLock.unlock();
}

// --- TGraphic

void TGraphic::SetTransparent(bool transparent) {
  if (Update(FTransparent, transparent)) Changed();
}

void TGraphic::AssignTo(TPersistent* dest) {
  // Any picture can become a bitmap by drawing itself on one.
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(nullptr);
    bitmap->SetSize(Width(), Height());
    // Goes through TCanvas::Draw, which skips an empty graphic.
    bitmap->Canvas()->Draw(0, 0, this);
    return;
  }
  TPersistent::AssignTo(dest);
}

void TGraphic::Progress(TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
                        const std::string& msg) {
  if (OnProgress) OnProgress(this, stage, percentDone, redrawNow, r, msg);
}

void TGraphic::Changed() {
  // Set before the notification, so a handler already sees the graphic as modified.
  FModified = true;
  if (OnChange) OnChange(this);
}

TIcon::~TIcon() {
  if (FHandle) DestroyIcon(FHandle);
}

// Takes ownership: the previous icon is destroyed, and this one will be in its turn. Width and
// height are read from the icon, and stay 0 for null or when it can't be examined.
void TIcon::SetHandle(HICON handle) {
  if (handle == FHandle) return;
  if (FHandle) DestroyIcon(FHandle);
  FHandle = handle;
  FWidth = FHeight = 0;
  ICONINFO info;
  if (FHandle && GetIconInfo(FHandle, &info)) {
    BITMAP bm{};
    GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    FWidth = bm.bmWidth;
    // For example, a 32 by 64 mask without a colour bitmap means a 32 by 32 icon.
    FHeight = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;  // a monochrome mask holds two pictures
    // GetIconInfo makes new bitmaps that the caller has to delete, or each call would leak them.
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  Changed();
}

// Hands the icon over to the caller, who must destroy it. No change is notified.
HICON TIcon::ReleaseHandle() {
  HICON handle = std::exchange(FHandle, nullptr);
  FWidth = FHeight = 0;
  return handle;
}

void TIcon::Assign(TPersistent* source) {
  if (auto* icon = dynamic_cast<TIcon*>(source)) {
    // Each TIcon destroys its own handle, so the source's is duplicated, not shared. Zero sizes
    // keep the original size.
    SetHandle(icon->Empty() ? nullptr : static_cast<HICON>(CopyImage(icon->Handle(), IMAGE_ICON, 0, 0, 0)));
    return;
  }
  TGraphic::Assign(source);
}

void TIcon::SetWidth(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(TStream& stream) {
  // Reads from the current position to the end, so nothing else may follow the icon in the stream.
  int64_t size = stream.Size() - stream.Position();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  HICON icon = CreateIconFromFileBytes(bytes.data(), bytes.size(), 0, 0);
  // Checked before SetHandle, so a failed load leaves the present icon as it was.
  if (!icon) throw EInvalidGraphic("Icon image is not valid");
  SetHandle(icon);
}

namespace {
void Write16(TStream& s, uint32_t v) {
  // Low byte first, as .ico files need; bits above the sixteenth are dropped.
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  s.WriteBuffer(b, 2);
}
void Write32(TStream& s, uint32_t v) {
  Write16(s, v & 0xFFFF);
  Write16(s, v >> 16);
}

// A bitmap's rows as 32-bit pixels, the bottom row first as .ico files keep them.
std::vector<uint32_t> BottomUpPixels(HBITMAP bitmap, int width, int rows) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(rows));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  // A positive height asks GetDIBits for the bottom row first; a negative one would turn the order
  // round.
  bi.bmiHeader.biHeight = rows;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(rows), pixels.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  return pixels;
}
}  // namespace

// One picture with its AND mask: 32 bits when the icon has alpha of its own, else 24 bits, so
// that pixels which invert what lies below stay as they are.
void TIcon::SaveToStream(TStream& stream) {
  ICONINFO info;
  if (!FHandle || !GetIconInfo(FHandle, &info)) throw EInvalidGraphic("Icon image is not valid");
  const int w = FWidth, h = FHeight;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint32_t> color, mask;
  if (info.hbmColor) {
    color = BottomUpPixels(info.hbmColor, w, h);
    mask = BottomUpPixels(info.hbmMask, w, h);
  } else {  // a monochrome mask holds the AND mask above the picture
    std::vector<uint32_t> both = BottomUpPixels(info.hbmMask, w, 2 * h);
    // Read from the bottom up, the lower half comes first, so the picture precedes the mask. At 32
    // by 32 the first 1024 of the 2048 pixels are the picture.
    color.assign(both.begin(), both.begin() + static_cast<ptrdiff_t>(count));
    mask.assign(both.begin() + static_cast<ptrdiff_t>(count), both.end());
  }
  // Freed before the first write, so a stream that throws doesn't leak them.
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  const bool alpha = std::any_of(color.begin(), color.end(), [](uint32_t p) { return (p >> 24) != 0; });
  const int bits = alpha ? 32 : 24;
  // Rows are padded to whole 4-byte units. At 17 pixels wide and 24 bits, 51 bytes become 52, and
  // the mask row takes 4. With 16 rows the image size is 40 + (52 + 4) * 16 = 936.
  const size_t colorStride = static_cast<size_t>((w * bits + 31) / 32 * 4);
  const size_t andStride = static_cast<size_t>((w + 31) / 32 * 4);
  const uint32_t imageSize = static_cast<uint32_t>(40 + (colorStride + andStride) * static_cast<size_t>(h));
  Write16(stream, 0);
  Write16(stream, 1);
  Write16(stream, 1);
  // Each size has a single byte, so 256 is stored as 0, which .ico readers take to mean 256.
  const uint8_t entry[4] = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(h & 0xFF), 0, 0};
  stream.WriteBuffer(entry, 4);
  Write16(stream, 1);
  Write16(stream, static_cast<uint32_t>(bits));
  Write32(stream, imageSize);
  // The picture starts right after the 6-byte file header and this one 16-byte entry.
  Write32(stream, 6 + 16);
  // The height is doubled because it counts the colour rows and the mask rows together.
  for (uint32_t v : {40u, static_cast<uint32_t>(w), static_cast<uint32_t>(2 * h)}) Write32(stream, v);
  Write16(stream, 1);
  Write16(stream, static_cast<uint32_t>(bits));
  for (int i = 0; i < 6; ++i) Write32(stream, 0);
  std::vector<uint8_t> row(colorStride);
  for (int y = 0; y < h; ++y) {
    // Clears the padding at the end of the row as well.
    std::fill(row.begin(), row.end(), 0);
    // Writes the low byte first, which is blue, then green and red. The alpha byte follows at 32
    // bits and is dropped at 24.
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < bits / 8; ++b)
        row[static_cast<size_t>(x * bits / 8 + b)] =
            static_cast<uint8_t>(color[static_cast<size_t>(y * w + x)] >> (8 * b));
    stream.WriteBuffer(row.data(), static_cast<int32_t>(row.size()));
  }
  row.assign(andStride, 0);
  for (int y = 0; y < h; ++y) {
    std::fill(row.begin(), row.end(), 0);
    // One bit a pixel, the leftmost in the highest bit: x = 10 sets 0x20 in byte 1. A set bit
    // keeps what lies below the icon.
    for (int x = 0; x < w; ++x)
      if (mask[static_cast<size_t>(y * w + x)] & 0xFFFFFF) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
    stream.WriteBuffer(row.data(), static_cast<int32_t>(row.size()));
  }
}

void TIcon::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  TResourceStream stream(instance, name, RT_ICON);
  LoadFromStream(stream);
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
  DrawIconEx(canvas->Handle(), rect.left, rect.top, FHandle, rect.right - rect.left, rect.bottom - rect.top, 0, nullptr,
             DI_NORMAL);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  // Others may read the file while it is being loaded, but not write to it.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  SaveFileWhole(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

const TPropertyTable& TFont::StaticProperties() {
  using C = TFont;
  // Built once, on the first call, on top of the base class's table. Values are set through the
  // ordinary setters, so they notify as any other change does.
  static const TPropertyTable table =
      TPropertyTable(&TPersistent::StaticProperties())
          .Integer<C>("Charset", &C::Charset, &C::SetCharset, DEFAULT_CHARSET)
          .Integer<C>("Color", &C::Color, &C::SetColor, clWindowText)
          .Integer<C>("Height", &C::Height, &C::SetHeight, -11)
          .String<C>("Name", &C::Name, &C::SetName)
          .Set<C>(
              "Style", [](const C& f) { return static_cast<uint32_t>(f.Style().Bits()); },
              [](C& f, uint32_t bits) { f.SetStyle(TFontStyles::FromBits(static_cast<uint8_t>(bits))); },
              {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, 0u);
  return table;
}
