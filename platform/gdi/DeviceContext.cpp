/*
 * Holds the drawing state of device contexts and the calls that create, select into, query, map
 * and clip them. Each call turns its handle into an object through FindDC and reports an unknown
 * handle with its own failure value. Logical points pass through ToDevice, and adding Origin then
 * gives surface pixels. The selected clip region is kept in device coordinates, so later mapping
 * changes do not move it, while Clip caches its intersection with the surface and the visible
 * region in surface pixels. Whatever replaces the bitmap, the target or a region must call
 * ClipChanged afterwards, or drawing goes on with the old cached clip.
 */
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/Geometry.h"
#include "platform/runtime/TestProbes.h"

namespace gdi {
namespace {

// The 1 x 1 monochrome bitmap every new memory DC starts with.
std::shared_ptr<TBitmapObject> DefaultBitmap() {
  // Built on first use and then shared by every memory DC.
  static const std::shared_ptr<TBitmapObject> bitmap = [] {
    auto b = std::make_shared<TBitmapObject>();
    b->Allocate(1, 1, 1, true);
    b->Colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    // Permanent keeps SelectBitmap from recording an owner, so any number of DCs can hold this
    // bitmap at once.
    b->Permanent = true;
    // It needs a place in the object table because SelectObject hands it out as the old bitmap,
    // and callers select it back by that handle.
    AddObject(b);
    return b;
  }();
  return bitmap;
}

template <class T>
std::shared_ptr<T> StockAs(int index) {
  return Find<T>(GetStockObject(index));
}

// Without a bitmap the rectangle is empty, which makes the whole clip empty.
RECT SurfaceRect(const TBitmapObject* b) { return b ? RECT{0, 0, b->Width, b->Height} : RECT{}; }

// Orders two opposite corners, which may arrive swapped when an extent is negative and mirrors an
// axis.
RECT NormalRectOf(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// One shared, changeable record. CreateCompatibleDC copies it, so a change reaches only DCs
// created later.
TDeviceCaps& ScreenCaps() {
  static TDeviceCaps caps;
  return caps;
}

// Starts with stock objects in place, so the first SelectObject of each kind has an old object to
// return. Only a memory DC gets a bitmap of its own; other DCs draw on the Target that ApplyTarget
// sets.
TDeviceContext::TDeviceContext(bool memory) : TGdiObject(memory ? OBJ_MEMDC : OBJ_DC), Memory(memory) {
  State.Pen = StockAs<TPen>(BLACK_PEN);
  State.Brush = StockAs<TBrush>(WHITE_BRUSH);
  State.Font = FindObject(GetStockObject(SYSTEM_FONT));
  State.Palette = StockAs<TPalette>(DEFAULT_PALETTE);
  if (memory) State.Bitmap = DefaultBitmap();
}

// Obtains the surface on demand, once per target: Compose must be set on entry, and its result
// stays in Target from then on. If the returned handle names no bitmap, the result is null.
TBitmapObject* TDeviceContext::Composed() const {
  HBITMAP (*compose)() = Compose;
  // Cleared before the call, so that asking for this DC's surface while composing does not start
  // composing again.
  Compose = nullptr;
  Target = Find<TBitmapObject>(compose());
  return Target.get();
}

TSurface TDeviceContext::Surface() const {
  const TBitmapObject* b = SurfaceBitmap();
  return b ? SurfaceOf(*b) : TSurface{};
}

// Subtracts the window origin, scales by viewport extent over window extent and adds the viewport
// origin. With window origin 10, window extent 100, viewport extent 200 and viewport origin 5, x =
// 60 becomes 50 * 200 / 100 + 5 = 105. Origin is not included; callers that need surface pixels
// add it.
POINT TDeviceContext::ToDevice(POINT p) const {
  const TDcState& s = State;
  if (!Scaled()) return POINT{p.x - s.WindowOrg.x + s.ViewportOrg.x, p.y - s.WindowOrg.y + s.ViewportOrg.y};
  return POINT{MulDiv(p.x - s.WindowOrg.x, s.ViewportExt.cx, s.WindowExt.cx) + s.ViewportOrg.x,
               MulDiv(p.y - s.WindowOrg.y, s.ViewportExt.cy, s.WindowExt.cy) + s.ViewportOrg.y};
}

// The inverse of ToDevice, but rounding can keep a round trip from being exact: with window extent
// 200 and viewport extent 100, logical 1 maps to device 1, which maps back to 2.
POINT TDeviceContext::ToLogical(POINT p) const {
  const TDcState& s = State;
  if (!Scaled()) return POINT{p.x - s.ViewportOrg.x + s.WindowOrg.x, p.y - s.ViewportOrg.y + s.WindowOrg.y};
  return POINT{MulDiv(p.x - s.ViewportOrg.x, s.WindowExt.cx, s.ViewportExt.cx) + s.WindowOrg.x,
               MulDiv(p.y - s.ViewportOrg.y, s.WindowExt.cy, s.ViewportExt.cy) + s.WindowOrg.y};
}

// Maps the two corners separately and does not reorder them, so a negative extent yields left >
// right or top > bottom.
RECT TDeviceContext::ToDevice(const RECT& r) const {
  const POINT a = ToDevice(POINT{r.left, r.top}), b = ToDevice(POINT{r.right, r.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

// Scales by the horizontal extents alone and never returns less than 1: a width of 1 at viewport
// 100 over window 400 rounds to 0 and is raised to 1.
int TDeviceContext::DeviceWidth(int logical) const {
  if (!Scaled()) return std::max(1, logical);
  return std::max(1, std::abs(MulDiv(logical, State.ViewportExt.cx, State.WindowExt.cx)));
}

// Intersects the surface rectangle with the visible region and the selected clip region, and keeps
// the result until the clip changes. The returned reference is to the cache itself, so its
// contents change with the next rebuild.
const TRegionShape& TDeviceContext::Clip() {
  if (FClipValid) return FClip;
  FClip = TRegionShape(SurfaceRect(SurfaceBitmap()));
  for (const auto* region : {&Visible, &State.ClipRgn}) {
    // An unset region does not restrict anything, unlike an empty one, which clips everything
    // away.
    if (!*region) continue;
    // Shifts a copy, because the stored regions must stay relative to the DC. With Origin (10, 20)
    // a clip of (0, 0, 50, 50) covers surface pixels (10, 20, 60, 70).
    TRegionShape shifted = **region;
    shifted.Offset(Origin.x, Origin.y);
    FClip = TRegionShape::Combine(FClip, shifted, RGN_AND);
  }
  FClipValid = true;
  return FClip;
}

// A high byte of 1 marks a palette index in the low 16 bits: 0x01000003 takes entry 3 of the
// selected palette, and an index past its end takes entry 0.
COLORREF TDeviceContext::ResolveColor(COLORREF color) const {
  if ((color & 0xFF000000u) == 0x01000000u && State.Palette && !State.Palette->Entries.empty()) {
    size_t index = color & 0xFFFF;
    if (index >= State.Palette->Entries.size()) index = 0;
    const PALETTEENTRY& e = State.Palette->Entries[index];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  // Other values lose their high byte, which leaves the plain RGB colour.
  return color & 0x00FFFFFF;
}

std::shared_ptr<TDeviceContext> FindDC(HDC dc) {
  // Text is measured a word at a time on one DC, so each thread keeps the last DC it found and
  // trusts it while no DC has left the table: a handle is an address, which a new DC may take
  // over from a deleted one.
  struct TLastFound {
    HDC Handle = nullptr;
    // Weak, so that a thread's memory of its last DC does not keep a deleted one alive.
    std::weak_ptr<TDeviceContext> Dc;
    uint64_t Removed = 0;
  };
  thread_local TLastFound last;
  // Read before the lookup: if a DC is removed meanwhile, the older count is what gets stored, and
  // the next call searches the table again.
  const uint64_t removed = ContextsRemoved();
  if (dc && dc == last.Handle && removed == last.Removed)
    if (auto kept = last.Dc.lock()) return kept;
  TV_PROBE(DcTableLookups, 1);
  auto found = Find<TDeviceContext>(dc);
  // A failed lookup is not remembered; the previous entry stays.
  if (found) last = {dc, found, removed};
  return found;
}

namespace {

// Points a DC at a new surface, or at a function that will supply one when it is first needed. A
// surface that is found takes precedence over Compose; with neither, the call fails. The pens,
// brushes and other settings in State are untouched.
bool ApplyTarget(TDeviceContext& dc, const TDcTarget& target) {
  auto surface = Find<TBitmapObject>(target.Surface);
  if (!surface && !target.Compose) return false;
  dc.Compose = surface ? nullptr : target.Compose;
  std::optional<TRegionShape> visible;
  if (target.Visible) {
    auto region = Find<TRegion>(target.Visible);
    if (!region) return false;
    // The shape is copied, so later changes to the caller's region do not affect the DC.
    visible = region->Shape;
  }
  // Null when only Compose was given; Composed fills it in later.
  dc.Target = std::move(surface);
  dc.Origin = target.Origin;
  dc.Visible = std::move(visible);
  dc.Caps = target.Caps;
  dc.ClipChanged();
  return true;
}

// The device area a DC can draw on, used where no clip region is selected yet.
TRegionShape DeviceArea(const TDeviceContext& dc) {
  RECT r = SurfaceRect(dc.SurfaceBitmap());
  // The opposite shift to the one in Clip, giving the coordinates ClipRgn is stored in: with
  // Origin (10, 20) a 100 x 100 surface becomes (-10, -20, 90, 80).
  OffsetRect(&r, -dc.Origin.x, -dc.Origin.y);
  return TRegionShape(r);
}

// Changes the selected clip region. RGN_COPY with a null shape removes it, every other mode needs
// a shape, and ERROR leaves the region as it was.
int CombineClip(TDeviceContext& dc, const TRegionShape* shape, int mode) {
  TDcState& s = dc.State;
  if (mode == RGN_COPY) {
    if (shape) {
      s.ClipRgn = *shape;
    } else {
      s.ClipRgn.reset();
    }
  } else {
    if (!shape || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    // With no region selected the combination starts from the whole drawable area, so excluding a
    // rectangle leaves everything around it.
    const TRegionShape current = s.ClipRgn ? *s.ClipRgn : DeviceArea(dc);
    s.ClipRgn = TRegionShape::Combine(current, *shape, mode);
  }
  dc.ClipChanged();
  // Describes the effective clip, after the surface and visible region have cut it, not the
  // selected region alone.
  return dc.Clip().Complexity();
}

// Swaps the memory DC's bitmap and keeps SelectedInto in step, which is how SelectObject knows
// that a bitmap is in use by another DC. The new bitmap must not be null.
void SelectBitmap(TDeviceContext& dc, std::shared_ptr<TBitmapObject> bitmap) {
  // The old bitmap is released before the new one is marked, so selecting the same bitmap again
  // leaves it marked.
  if (dc.State.Bitmap && dc.State.Bitmap->SelectedInto == &dc) dc.State.Bitmap->SelectedInto = nullptr;
  dc.State.Bitmap = std::move(bitmap);
  if (!dc.State.Bitmap->Permanent) dc.State.Bitmap->SelectedInto = &dc;
  dc.ClipChanged();
}

}  // namespace

HDC CreateTargetDC(const TDcTarget& target) {
  auto dc = std::make_shared<TDeviceContext>(false);
  // Checked before the DC enters the object table, so a refused target leaves no handle behind.
  if (!ApplyTarget(*dc, target)) return nullptr;
  return AddObjectAs<HDC>(std::move(dc));
}

BOOL SetDCTarget(HDC handle, const TDcTarget& target) {
  auto dc = FindDC(handle);
  // Memory DCs are refused because they draw on their selected bitmap, not on a target.
  return dc && !dc->Memory && ApplyTarget(*dc, target);
}

}  // namespace gdi

using namespace gdi;

HDC CreateCompatibleDC(HDC reference) {
  auto dc = std::make_shared<TDeviceContext>(true);
  auto ref = FindDC(reference);
  // A null reference means the screen, but a handle that is not a DC is an error. From a valid
  // reference only the capabilities are taken, not its drawing state.
  if (reference && !ref) return nullptr;
  dc->Caps = ref ? ref->Caps : ScreenCaps();
  return AddObjectAs<HDC>(std::move(dc));
}

BOOL DeleteDC(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  // SelectedInto is a plain pointer to the DC; left set, it would outlive the DC and keep the
  // bitmap from being selected elsewhere.
  if (dc->State.Bitmap && dc->State.Bitmap->SelectedInto == dc.get()) dc->State.Bitmap->SelectedInto = nullptr;
  return RemoveObject(handle) ? TRUE : FALSE;
}

int SaveDC(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc) return 0;
  dc->Saved.push_back(dc->State);
  // The level is the new depth of the stack, so the first save returns 1 and 0 is free to mean
  // failure.
  return static_cast<int>(dc->Saved.size());
}

BOOL RestoreDC(HDC handle, int level) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  const int count = static_cast<int>(dc->Saved.size());
  // Positive levels count from the oldest save, negative ones back from the newest. With three
  // saved states, 1 gives index 0 and -1 gives index 2.
  const int index = level > 0 ? level - 1 : count + level;
  if (level == 0 || index < 0 || index >= count) return FALSE;
  // Moved out first, because the resize below destroys this entry along with all later ones.
  TDcState restored = std::move(dc->Saved[static_cast<size_t>(index)]);
  dc->Saved.resize(static_cast<size_t>(index));
  auto bitmap = restored.Bitmap;
  dc->State = std::move(restored);
  if (dc->Memory && bitmap) {
    dc->State.Bitmap = nullptr;
    SelectBitmap(*dc, bitmap);
  }
  // The clip region came back with the state, and a DC that is not a memory DC has not been
  // through SelectBitmap.
  dc->ClipChanged();
  return TRUE;
}

// Puts the object into the slot that its own type decides and returns what was there, so the
// caller can select it back. Null means that nothing changed.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto dc = FindDC(handle);
  auto found = FindObject(object);
  if (!dc || !found) return nullptr;
  TDcState& s = dc->State;
  switch (found->Type()) {
    case OBJ_PEN: {
      HGDIOBJ old = s.Pen.get();
      s.Pen = std::static_pointer_cast<TPen>(found);
      return old;
    }
    case OBJ_BRUSH: {
      HGDIOBJ old = s.Brush.get();
      s.Brush = std::static_pointer_cast<TBrush>(found);
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = s.Font.get();
      // The font slot holds the general object pointer, so no cast is needed here.
      s.Font = found;
      return old;
    }
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<TBitmapObject>(found);
      if (!dc->Memory) return nullptr;
      // Selecting a bitmap again into the DC that already holds it is allowed.
      if (bitmap->SelectedInto && bitmap->SelectedInto != dc.get()) return nullptr;  // one DC at a time
      HGDIOBJ old = s.Bitmap.get();
      SelectBitmap(*dc, std::move(bitmap));
      return old;
    }
    case OBJ_REGION: {
      // The shape is copied into the clip, so the region object itself is not held. The return
      // value is the clip's complexity as a number, not an old handle.
      const int result = CombineClip(*dc, &std::static_pointer_cast<TRegion>(found)->Shape, RGN_COPY);
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(result));
    }
    default:
      // Palettes end up here too; they are selected with SelectPalette.
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto dc = FindDC(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->State.Pen.get();
    case OBJ_BRUSH:
      return dc->State.Brush.get();
    case OBJ_FONT:
      return dc->State.Font.get();
    case OBJ_PAL:
      return dc->State.Palette.get();
    case OBJ_BITMAP:
      // Asks for the surface in use, because State.Bitmap is set only in memory DCs.
      return dc->SurfaceBitmap();
    default:
      return nullptr;
  }
}

int GetDeviceCaps(HDC handle, int index) {
  auto dc = FindDC(handle);
  if (!dc) return 0;
  const TDeviceCaps& c = dc->Caps;
  switch (index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return c.Technology;
    case HORZSIZE:
      return c.HorzSize;
    case VERTSIZE:
      return c.VertSize;
    case HORZRES:
      return c.HorzRes;
    case VERTRES:
      return c.VertRes;
    case DESKTOPHORZRES:
      return c.HorzRes;
    case DESKTOPVERTRES:
      return c.VertRes;
    case BITSPIXEL:
      return c.BitsPixel;
    case PLANES:
      return c.Planes;
    case NUMCOLORS:
      return c.NumColors;
    case NUMBRUSHES:
    case NUMPENS:
      return -1;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      // The diagonal of the two aspects above: the square root of 36 * 36 + 36 * 36 is about 50.9.
      return 51;
    case LOGPIXELSX:
      return c.LogPixelsX;
    case LOGPIXELSY:
      return c.LogPixelsY;
    case RASTERCAPS:
      return c.RasterCaps;
    case SIZEPALETTE:
      return c.SizePalette;
    case COLORRES:
      return c.ColorRes;
    case PHYSICALWIDTH:
      return c.PhysicalWidth;
    case PHYSICALHEIGHT:
      return c.PhysicalHeight;
    case PHYSICALOFFSETX:
      return c.PhysicalOffsetX;
    case PHYSICALOFFSETY:
      return c.PhysicalOffsetY;
    case VREFRESH:
      // Only a raster display reports a refresh rate; other technologies give 0.
      return c.Technology == DT_RASDISPLAY ? 60 : 0;
    default:
      return 0;
  }
}

namespace {

// Reads or replaces one setting of the state: returns the old value, or `failure` for a bad DC.
template <class T, class F>
T Exchange(HDC handle, T failure, F&& field, std::optional<T> value = std::nullopt) {
  auto dc = FindDC(handle);
  if (!dc) return failure;
  // The accessor returns a reference, so one function serves both reading and writing. The old
  // value must be copied before the slot is overwritten.
  T& slot = field(dc->State);
  T old = slot;
  if (value) slot = *value;
  return old;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // Stored as given, without ResolveColor, so a palette index reads back unchanged.
  return Exchange<COLORREF>(
      dc, CLR_INVALID, [](TDcState& s) -> COLORREF& { return s.TextColor; }, color);
}
COLORREF GetTextColor(HDC dc) {
  return Exchange<COLORREF>(dc, CLR_INVALID, [](TDcState& s) -> COLORREF& { return s.TextColor; });
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  return Exchange<COLORREF>(
      dc, CLR_INVALID, [](TDcState& s) -> COLORREF& { return s.BkColor; }, color);
}
COLORREF GetBkColor(HDC dc) {
  return Exchange<COLORREF>(dc, CLR_INVALID, [](TDcState& s) -> COLORREF& { return s.BkColor; });
}
int SetBkMode(HDC dc, int mode) {
  // A bad mode is refused before the DC is touched. 0 is not a valid mode, so it cannot be
  // mistaken for an old value.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return Exchange<int>(
      dc, 0, [](TDcState& s) -> int& { return s.BkMode; }, mode);
}
int GetBkMode(HDC dc) {
  return Exchange<int>(dc, 0, [](TDcState& s) -> int& { return s.BkMode; });
}
int SetROP2(HDC dc, int rop2) {
  // The ROP2 codes are consecutive, so a range check covers them all.
  if (!InRange(rop2, R2_BLACK, R2_WHITE)) return 0;
  return Exchange<int>(
      dc, 0, [](TDcState& s) -> int& { return s.Rop2; }, rop2);
}
int GetROP2(HDC dc) {
  return Exchange<int>(dc, 0, [](TDcState& s) -> int& { return s.Rop2; });
}
int SetStretchBltMode(HDC dc, int mode) {
  if (!InRange(mode, BLACKONWHITE, HALFTONE)) return 0;
  return Exchange<int>(
      dc, 0, [](TDcState& s) -> int& { return s.StretchMode; }, mode);
}
int GetStretchBltMode(HDC dc) {
  return Exchange<int>(dc, 0, [](TDcState& s) -> int& { return s.StretchMode; });
}
int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Exchange<int>(
      dc, 0, [](TDcState& s) -> int& { return s.PolyFillMode; }, mode);
}
int GetPolyFillMode(HDC dc) {
  return Exchange<int>(dc, 0, [](TDcState& s) -> int& { return s.PolyFillMode; });
}
int SetArcDirection(HDC dc, int direction) {
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  return Exchange<int>(
      dc, 0, [](TDcState& s) -> int& { return s.ArcDirection; }, direction);
}

namespace {

// Reads, replaces or does both to one point of the state. Either pointer may be null here, which
// is why the getters check their output pointer themselves.
BOOL ExchangePoint(HDC handle, POINT TDcState::*field, const POINT* value, POINT* old) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->State.*field;
  if (value) dc->State.*field = *value;
  return TRUE;
}

BOOL ExchangeExtent(HDC handle, SIZE TDcState::*field, int x, int y, SIZE* old) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->State.*field;
  // Reported as success although the extent stays as it is.
  if (!dc->Scaled()) return TRUE;  // fixed one-to-one in MM_TEXT
  // Extents serve as divisors in ToDevice and ToLogical, so zero is refused; negative values are
  // accepted and mirror the axis. The old extent has already been written by this point.
  if (x == 0 || y == 0) return FALSE;
  dc->State.*field = SIZE{x, y};
  return TRUE;
}

}  // namespace

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  const POINT p{x, y};
  return ExchangePoint(dc, &TDcState::BrushOrg, &p, old);
}
BOOL GetBrushOrgEx(HDC dc, POINT* org) { return org && ExchangePoint(dc, &TDcState::BrushOrg, nullptr, org); }
BOOL GetCurrentPositionEx(HDC dc, POINT* pos) { return pos && ExchangePoint(dc, &TDcState::CurrentPos, nullptr, pos); }

// The last parameter is ignored. A handle that is not a palette leaves the current one selected.
HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL) {
  auto dc = FindDC(handle);
  auto object = Find<TPalette>(palette);
  if (!dc || !object) return nullptr;
  HPALETTE old = static_cast<HPALETTE>(static_cast<HGDIOBJ>(dc->State.Palette.get()));
  dc->State.Palette = std::move(object);
  return old;
}

// Changes nothing; it only reports how many entries the selected palette has.
UINT RealizePalette(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc) return static_cast<UINT>(GDI_ERROR);
  return dc->State.Palette ? static_cast<UINT>(dc->State.Palette->Entries.size()) : 0;
}

int SetMapMode(HDC handle, int mode) {
  auto dc = FindDC(handle);
  // Only these two mapping modes are supported; any other returns 0 and keeps the current one.
  if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
  const int old = dc->State.MapMode;
  dc->State.MapMode = mode;
  // Returning to MM_TEXT resets both extents, so a later switch to MM_ANISOTROPIC starts at
  // one-to-one again. The origins are kept.
  if (mode == MM_TEXT) dc->State.WindowExt = dc->State.ViewportExt = SIZE{1, 1};
  return old;
}

int GetMapMode(HDC dc) {
  return Exchange<int>(dc, 0, [](TDcState& s) -> int& { return s.MapMode; });
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  const POINT p{x, y};
  return ExchangePoint(dc, &TDcState::WindowOrg, &p, old);
}
BOOL GetWindowOrgEx(HDC dc, POINT* org) { return org && ExchangePoint(dc, &TDcState::WindowOrg, nullptr, org); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  const POINT p{x, y};
  return ExchangePoint(dc, &TDcState::ViewportOrg, &p, old);
}
BOOL GetViewportOrgEx(HDC dc, POINT* org) { return org && ExchangePoint(dc, &TDcState::ViewportOrg, nullptr, org); }

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, POINT* old) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->State.ViewportOrg;
  // The viewport origin is in device units, so the offset is added without scaling.
  dc->State.ViewportOrg.x += dx;
  dc->State.ViewportOrg.y += dy;
  return TRUE;
}

BOOL OffsetWindowOrgEx(HDC handle, int dx, int dy, POINT* old) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->State.WindowOrg;
  // The window origin is in logical units, and so is this offset.
  dc->State.WindowOrg.x += dx;
  dc->State.WindowOrg.y += dy;
  return TRUE;
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) { return ExchangeExtent(dc, &TDcState::WindowExt, x, y, old); }
BOOL GetWindowExtEx(HDC handle, SIZE* ext) {
  auto dc = FindDC(handle);
  if (!dc || !ext) return FALSE;
  *ext = dc->State.WindowExt;
  return TRUE;
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) { return ExchangeExtent(dc, &TDcState::ViewportExt, x, y, old); }
BOOL GetViewportExtEx(HDC handle, SIZE* ext) {
  auto dc = FindDC(handle);
  if (!dc || !ext) return FALSE;
  *ext = dc->State.ViewportExt;
  return TRUE;
}

// Converts the points in place. A null array is accepted only when there is nothing to convert.
BOOL LPtoDP(HDC handle, POINT* points, int count) {
  auto dc = FindDC(handle);
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i]);
  return TRUE;
}

BOOL DPtoLP(HDC handle, POINT* points, int count) {
  auto dc = FindDC(handle);
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->ToLogical(points[i]);
  return TRUE;
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC handle, HRGN region, int mode) {
  auto dc = FindDC(handle);
  if (!dc) return ERROR;
  // A null region makes sense only for RGN_COPY, where it removes the selected clip.
  if (!region) return mode == RGN_COPY ? CombineClip(*dc, nullptr, RGN_COPY) : ERROR;
  auto object = Find<TRegion>(region);
  if (!object) return ERROR;
  // The region is taken as device coordinates and is not mapped, unlike the rectangles of
  // IntersectClipRect and ExcludeClipRect.
  return CombineClip(*dc, &object->Shape, mode);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return ERROR;
  // The rectangle is logical and is mapped once, here; changing the mapping later does not move
  // the clip.
  const TRegionShape shape(dc->ToDevice(RECT{left, top, right, bottom}));
  return CombineClip(*dc, &shape, RGN_AND);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return ERROR;
  const TRegionShape shape(dc->ToDevice(RECT{left, top, right, bottom}));
  return CombineClip(*dc, &shape, RGN_DIFF);
}

int OffsetClipRgn(HDC handle, int dx, int dy) {
  auto dc = FindDC(handle);
  if (!dc) return ERROR;
  if (dc->State.ClipRgn) {
    // The difference of two mapped points cancels the origins and leaves the scaled offset: with a
    // viewport extent twice the window extent, dx = 10 moves the region by 20.
    const POINT a = dc->ToDevice(POINT{0, 0}), b = dc->ToDevice(POINT{dx, dy});
    dc->State.ClipRgn->Offset(b.x - a.x, b.y - a.y);
    dc->ClipChanged();
  }
  // Without a selected region nothing moves, but the complexity of the effective clip is still
  // returned.
  return dc->Clip().Complexity();
}

int GetClipBox(HDC handle, RECT* box) {
  auto dc = FindDC(handle);
  if (!dc || !box) return ERROR;
  const TRegionShape& clip = dc->Clip();
  if (clip.Empty()) {
    *box = RECT{};
    return NULLREGION;
  }
  RECT r = clip.Bounds();
  // Clip works in surface pixels, so Origin comes off before the corners are mapped back to
  // logical coordinates.
  OffsetRect(&r, -dc->Origin.x, -dc->Origin.y);
  const POINT a = dc->ToLogical(POINT{r.left, r.top}), b = dc->ToLogical(POINT{r.right, r.bottom});
  *box = NormalRectOf(a, b);
  return clip.Complexity();
}

// Returns 1 when a region was copied, 0 when none is selected and -1 for a bad handle. Only the
// selected region counts, in device coordinates, without the surface bounds or the visible region.
int GetClipRgn(HDC handle, HRGN region) {
  auto dc = FindDC(handle);
  auto object = Find<TRegion>(region);
  if (!dc || !object) return -1;
  if (!dc->State.ClipRgn) return 0;
  object->Shape = *dc->State.ClipRgn;
  return 1;
}

BOOL PtVisible(HDC handle, int x, int y) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  const POINT p = dc->ToDevice(POINT{x, y});
  // Origin is added because the clip is in surface pixels.
  return dc->Clip().Contains(p.x + dc->Origin.x, p.y + dc->Origin.y);
}

BOOL RectVisible(HDC handle, const RECT* rect) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  RECT r = dc->ToDevice(*rect);
  OffsetRect(&r, dc->Origin.x, dc->Origin.y);
  // True as soon as part of the rectangle can be drawn on; it need not lie wholly inside the clip.
  return dc->Clip().Intersects(r);
}
