// Painting: the surface of each top-level window, update regions, the paint messages made
// from them, device contexts over the surface clipped to what of a window is visible, window
// regions and layered windows.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/user/DCGuards.h"
#include "platform/user/NonClient.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;
using gdi::TRegionShape;

namespace {

TRegionShape Shape(const RECT& r) { return TRegionShape(r); }
TRegionShape And(const TRegionShape& a, const TRegionShape& b) { return TRegionShape::Combine(a, b, RGN_AND); }
TRegionShape Or(const TRegionShape& a, const TRegionShape& b) { return TRegionShape::Combine(a, b, RGN_OR); }
TRegionShape Minus(const TRegionShape& a, const TRegionShape& b) { return TRegionShape::Combine(a, b, RGN_DIFF); }
TRegionShape Offset(TRegionShape s, POINT by) {
  s.Offset(by.x, by.y);
  return s;
}

const TRegionShape* RegionShape(HRGN region) {
  auto r = gdi::Find<gdi::TRegion>(region);
  return r ? &r->Shape : nullptr;
}

// A window's position in its top-level window's surface: its corner plus where each parent's
// client area begins, and each parent's corner below the top-level window, in one walk up.
POINT InSurface(const Window& w) {
  auto lock = Locked();
  if (!w.parent) return {0, 0};
  POINT p{w.Rect().left, w.Rect().top};
  for (const Window* parent = FindLocked(w.parent); parent;
       parent = parent->parent ? FindLocked(parent->parent) : nullptr) {
    p.x += parent->Client().left;
    p.y += parent->Client().top;
    if (parent->parent) {
      p.x += parent->Rect().left;
      p.y += parent->Rect().top;
    }
  }
  return p;
}

RECT ClientInWindow(const Window& w) { return w.Client(); }
RECT WholeWindow(const Window& w) { return {0, 0, Width(w.Rect()), Height(w.Rect())}; }

// The part of the window's own rectangle (in surface pixels) that its ancestors, their regions
// and the siblings above it with WS_CLIPSIBLINGS leave visible. Only the siblings that meet what
// is left are looked at (the parent's index finds them), so that among thousands of siblings a
// window costs what its neighbours cost.
TRegionShape VisibleInSurface(const Window& w) {
  auto lock = Locked();
  POINT at = InSurface(w);
  RECT whole = WholeWindow(w);
  TRegionShape visible = Offset(Shape(whole), at);
  if (w.windowRgn)
    if (const TRegionShape* own = RegionShape(w.windowRgn)) visible = And(visible, Offset(*own, at));
  POINT childAt = at;
  for (auto child = Find(w.handle); child && child->parent && !visible.Empty();) {
    auto parent = Find(child->parent);
    if (!parent) break;
    // The parent's place follows from the child's: no walk up again for each ancestor.
    const POINT p{childAt.x - child->Rect().left - parent->Client().left,
                  childAt.y - child->Rect().top - parent->Client().top};
    RECT client = ClientInWindow(*parent);
    visible = And(visible, Offset(Shape(client), p));
    if (parent->windowRgn)
      if (const TRegionShape* own = RegionShape(parent->windowRgn)) visible = And(visible, Offset(*own, p));
    if ((child->style & WS_CLIPSIBLINGS) && !visible.Empty()) {
      // What is left, in the parent's client coordinates, where the siblings' rectangles are.
      RECT left = visible.Bounds();
      OffsetRect(&left, -p.x - client.left, -p.y - client.top);
      std::vector<Window*> near;
      ShownNear(*parent, left, near);
      for (const Window* sib : near)
        if (TSiblings::IsAbove(sib->place, child->place))
          visible = Minus(visible, Offset(Shape(sib->Rect()), {p.x + client.left, p.y + client.top}));
    }
    child = parent;
    childAt = p;
  }
  return visible;
}

// What the shown children of the window cover of `area` (surface pixels) and around it.
TRegionShape ChildrenInSurface(const Window& w, const RECT& area) {
  auto lock = Locked();
  const POINT at = InSurface(w);
  const POINT clientAt{at.x + w.Client().left, at.y + w.Client().top};
  RECT inClient = area;
  OffsetRect(&inClient, -clientAt.x, -clientAt.y);
  std::vector<Window*> near;
  ShownNear(w, inClient, near);
  std::vector<RECT> rects;
  rects.reserve(near.size());
  for (const Window* child : near) {
    RECT r = child->Rect();
    OffsetRect(&r, clientAt.x, clientAt.y);
    rects.push_back(r);
  }
  return TRegionShape::FromRects(rects.data(), rects.size());
}

gdi::TDamage* DamageOf(HBITMAP surface) {
  auto bitmap = gdi::Find<gdi::TBitmapObject>(surface);
  return bitmap ? &bitmap->Damage : nullptr;
}

bool EnsureSurface(Window& top) {
  int width = std::max(1, Width(top.Rect())), height = std::max(1, Height(top.Rect()));
  BITMAP info;
  if (top.surface && GetObject(top.surface, sizeof info, &info) && info.bmWidth == width && info.bmHeight == height)
    return true;
  HBITMAP fresh = gdi::CreateWindowSurface(width, height);
  if (!fresh) return false;
  if (top.surface) RetireSurface(top.surface);
  top.surface = fresh;
  ManagerState().surfaced.insert(top.handle);
  // A fresh surface is shown whole; after that, what is drawn on it.
  if (gdi::TDamage* damage = DamageOf(fresh)) damage->Track(true, RECT{0, 0, width, height});
  return true;
}

// A device context over the surface: `client` puts its origin at the client area, else at the
// window's corner; drawing is clipped to what of the window is visible, and to `extra`
// (surface pixels) when given.
HDC MakeDC(HWND hwnd, bool client, bool clipChildren, const TRegionShape* extra) {
  NativeScreens();  // the screen's capabilities are known before the first DC reports them
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w) return nullptr;
  auto top = Find(TopLevelOf(hwnd));
  if (!EnsureSurface(*top)) return nullptr;
  POINT at = InSurface(*w);
  TRegionShape visible = VisibleInSurface(*w);
  if (client) {
    visible = And(visible, Offset(Shape(w->Client()), at));
    at = {at.x + w->Client().left, at.y + w->Client().top};
  }
  if (clipChildren && !visible.Empty()) visible = Minus(visible, ChildrenInSurface(*w, visible.Bounds()));
  if (extra) visible = And(visible, *extra);
  visible.Offset(-at.x, -at.y);
  HRGN region = gdi::NewRegion(visible);
  gdi::TDcTarget target;
  target.Surface = top->surface;
  target.Origin = at;
  target.Visible = region;
  HDC dc = gdi::CreateTargetDC(target);
  DeleteObject(region);
  top->surfaceDirty = true;
  ++ManagerState().screenChanges;
  return dc;
}

bool ClipsChildren(const Window& w) { return (w.style & WS_CLIPCHILDREN) != 0; }

bool NeedsPaint(const Window& w) { return !w.update.Empty() || w.internalPaint; }

// The windows that wait for a paint in the order they are painted: a walk through the top-level
// windows from the top, each window before its children, these from the top. Worked out once
// and kept: windows that come to wait are sorted among them, and only a change of the order of
// siblings sorts them all again, so that the thousands of children a page shows cost no sort
// of them all for each paint.
class TPaintOrder {
 public:
  struct TEntry {
    std::vector<size_t> Path;  // from the top-level window down: SIZE_MAX - its place among its siblings
    HWND Handle;
    bool operator<(const TEntry& other) const { return Path != other.Path ? Path < other.Path : Handle < other.Handle; }
  };

  // Called under Locked() whenever a window starts to wait.
  void Waits(HWND hwnd) {
    FAdded.push_back(hwnd);
    if (FAdded.size() > 2 * ManagerState().paintPending.size() + 64) FSortAll = true;
  }

  // The entries in paint order, brought up to date; some may no longer wait. Under Locked().
  const std::vector<TEntry>& Entries() {
    const State& state = ManagerState();
    const uint64_t changes = TSiblings::OrderChanges();
    if (FSortAll || changes != FOrderChanges) {
      FSortAll = false;
      FOrderChanges = changes;
      FAdded.clear();
      FEntries.clear();
      for (HWND h : state.paintPending) Add(h, FEntries);
      std::sort(FEntries.begin(), FEntries.end());
    } else if (!FAdded.empty()) {
      std::vector<TEntry> added;
      for (HWND h : FAdded)
        if (state.paintPending.count(h)) Add(h, added);
      FAdded.clear();
      std::sort(added.begin(), added.end());
      std::vector<TEntry> merged;
      merged.reserve(FEntries.size() + added.size());
      std::merge(std::make_move_iterator(FEntries.begin()), std::make_move_iterator(FEntries.end()),
                 std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                 std::back_inserter(merged));
      // A window that waited, was painted and waits again stands twice, side by side.
      merged.erase(std::unique(merged.begin(), merged.end(),
                               [](const TEntry& a, const TEntry& b) { return a.Handle == b.Handle; }),
                   merged.end());
      FEntries = std::move(merged);
      DropPainted();
    }
    return FEntries;
  }

  // The entries looked through found `stale` windows that no longer wait: once they are many,
  // they go, so that looking through stays in step with what waits.
  void Looked(size_t stale) {
    FStale += stale;
    if (FStale > 32 && FStale * 2 > FEntries.size()) DropPainted();
  }

  // The path of a window: false for one outside the tree.
  static bool PathOf(HWND hwnd, std::vector<size_t>& path) {
    path.clear();
    auto w = Find(hwnd);
    while (w) {
      path.push_back(SIZE_MAX - TSiblings::Rank(w->place));
      if (!w->parent) break;
      w = Find(w->parent);
    }
    if (!w) return false;
    std::reverse(path.begin(), path.end());
    return true;
  }

 private:
  static void Add(HWND hwnd, std::vector<TEntry>& into) {
    TEntry entry{{}, hwnd};
    if (PathOf(hwnd, entry.Path)) into.push_back(std::move(entry));
  }
  void DropPainted() {
    const auto& pending = ManagerState().paintPending;
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                  [&pending](const TEntry& e) { return !pending.count(e.Handle); }),
                   FEntries.end());
    FStale = 0;
  }

  std::vector<TEntry> FEntries;
  std::vector<HWND> FAdded;
  uint64_t FOrderChanges = 0;
  bool FSortAll = true;  // so many came to wait that sorting all of them costs less
  size_t FStale = 0;
};

TPaintOrder& PaintOrder() {
  static TPaintOrder* order = new TPaintOrder;  // as the state it follows, never destroyed
  return *order;
}

// Keeps the set of windows waiting for a paint in step with a window's paint state; called
// under Locked() after every change of it. A hidden window keeps its update region but does not
// wait until it shows (ShownOnScreen): a page's thousands of hidden windows would otherwise be
// looked through again for every message the program takes.
void NotePaintState(const Window& w) {
  if ((NeedsPaint(w) || w.framePending) && IsVisibleOnScreen(w)) {
    if (ManagerState().paintPending.insert(w.handle).second) PaintOrder().Waits(w.handle);
  } else {
    ManagerState().paintPending.erase(w.handle);
  }
}

bool StartsWith(const std::vector<size_t>& path, const std::vector<size_t>& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The first window in paint order that waits, is shown, lies in `root` (or is it) and stands
// after `after` (a path; empty for the start). Under Locked().
HWND NextWaitingIn(HWND root, const std::vector<size_t>& after) {
  std::vector<size_t> rootPath;
  if (!TPaintOrder::PathOf(root, rootPath)) return nullptr;
  const auto& entries = PaintOrder().Entries();
  const auto& pending = ManagerState().paintPending;
  auto byPath = [](const TPaintOrder::TEntry& e, const std::vector<size_t>& path) { return e.Path < path; };
  auto it = std::lower_bound(entries.begin(), entries.end(), rootPath, byPath);
  if (!after.empty())
    it = std::max(it, std::upper_bound(
                          entries.begin(), entries.end(), after,
                          [](const std::vector<size_t>& path, const TPaintOrder::TEntry& e) { return path < e.Path; }));
  size_t stale = 0;
  HWND found = nullptr;
  for (; it != entries.end() && StartsWith(it->Path, rootPath); ++it) {
    if (!pending.count(it->Handle)) {
      ++stale;
      continue;
    }
    auto w = Find(it->Handle);
    if (w && IsVisibleOnScreen(*w)) {
      found = it->Handle;
      break;
    }
    if (w) NotePaintState(*w);  // hidden since it came to wait: it waits again when it shows
    ++stale;
  }
  PaintOrder().Looked(stale);
  return found;
}

void Invalidate(HWND hwnd, const TRegionShape* area, UINT flags);

void InvalidateChildren(const Window& w, const TRegionShape& clientArea, UINT flags) {
  // Children show only inside their parent's window: what lies outside it concerns none of them.
  const TRegionShape area = And(clientArea, Offset(Shape(WholeWindow(w)), {-w.Client().left, -w.Client().top}));
  if (area.Empty()) return;
  // Only the shown children that meet the area are looked at: the parent's index finds them.
  std::vector<HWND> near;
  {
    auto lock = Locked();
    std::vector<Window*> found;
    ShownNear(w, area.Bounds(), found);
    for (const Window* child : found) near.push_back(child->handle);
  }
  for (HWND c : near) {
    auto child = Find(c);
    if (!child) continue;
    // From the parent's client coordinates to the child's window coordinates.
    TRegionShape inChild = Offset(area, {-child->Rect().left, -child->Rect().top});
    inChild = And(inChild, Shape(WholeWindow(*child)));
    if (inChild.Empty()) continue;
    TRegionShape inClient = Offset(inChild, {-child->Client().left, -child->Client().top});
    bool frameTouched = !Minus(inChild, Shape(child->Client())).Empty();
    Invalidate(c, &inClient, flags | (frameTouched ? UINT{RDW_FRAME} : 0u));
  }
}

// `area` in client coordinates; null means all of it (and the frame with RDW_FRAME). A child that
// lies beyond its parent's edges (a page's form controls wait there while it is read and laid
// out) is not marked: painted, it would show nothing, and what brings it in invalidates it then.
void Invalidate(HWND hwnd, const TRegionShape* area, UINT flags) {
  if ((flags & (RDW_INVALIDATE | RDW_VALIDATE)) == RDW_INVALIDATE && BeyondParentEdges(hwnd)) return;
  auto w = Find(hwnd);
  if (!w) return;
  TRegionShape client = Shape({0, 0, Width(w->Client()), Height(w->Client())});
  TRegionShape part = area ? And(*area, client) : client;
  TRegionShape full = area ? *area : Offset(Shape(WholeWindow(*w)), {-w->Client().left, -w->Client().top});
  {
    auto lock = Locked();
    if (flags & RDW_INVALIDATE) {
      w->update = Or(w->update, part);
      if ((flags & RDW_ERASE) && !part.Empty()) w->erasePending = true;
      if (flags & RDW_FRAME) w->framePending = true;
      if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
      w->update = Minus(w->update, part);
      if (w->update.Empty()) w->erasePending = false;
      if (flags & RDW_NOFRAME) w->framePending = false;
      if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    }
    NotePaintState(*w);
  }
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !ClipsChildren(*w));
  if (children) InvalidateChildren(*w, full, flags & ~UINT{RDW_FRAME});
}

void SendNcPaint(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w || !w->framePending) return;
  {
    auto lock = Locked();
    w->framePending = false;
    NotePaintState(*w);
  }
  w.reset();
  // Moved beyond its parent's edges since it was marked: its frame shows nowhere.
  if (BeyondParentEdges(hwnd)) return;
  SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

// Paints the waiting windows of `hwnd`'s tree, in paint order, each once: one that comes to wait
// while an earlier one paints is painted too.
void PaintNow(HWND hwnd, bool erase) {
  std::vector<size_t> after;
  HWND last = nullptr;
  for (;;) {
    HWND h;
    {
      auto lock = Locked();
      // The order may have changed meanwhile: the last window's path now, where it still is.
      std::vector<size_t> now;
      if (last && TPaintOrder::PathOf(last, now)) after = std::move(now);
      h = NextWaitingIn(hwnd, after);
    }
    if (!h) break;
    last = h;
    auto w = Find(h);
    if (!w) continue;
    if (w->framePending) SendNcPaint(h);
    if (!(w = Find(h))) continue;
    if (NeedsPaint(*w))
      SendMessage(h, WM_PAINT, 0, 0);
    else if (erase && w->erasePending) {
      w->erasePending = false;
      HDC dc = GetDCEx(h, nullptr, DCX_CACHE);
      SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      ReleaseDC(h, dc);
    }
  }
}

void AddRects(const TRegionShape& s, std::vector<RECT>& rects) {
  auto r = s.Rects();
  rects.insert(rects.end(), r.begin(), r.end());
}

// Colour-keyed and per-pixel-alpha windows are shaped by their own pixels.
TRegionShape ShapeFromPixels(const Window& w) {
  BITMAP info;
  if (!w.surface || !GetObject(w.surface, sizeof info, &info) || !info.bmBits) return {};
  std::vector<gdi::TSpan> spans;
  bool byAlpha = w.layered.perPixel;
  for (int y = 0; y < info.bmHeight; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(info.bmBits) + y * info.bmWidthBytes);
    int start = -1;
    for (int x = 0; x <= info.bmWidth; ++x) {
      bool keep = false;
      if (x < info.bmWidth) {
        uint32_t p = row[x];
        COLORREF rgb = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        keep = byAlpha ? (p >> 24) != 0 : rgb != w.layered.colorKey;
      }
      if (keep && start < 0) start = x;
      if (!keep && start >= 0) {
        spans.push_back({y, start, x});
        start = -1;
      }
    }
  }
  return TRegionShape::FromSpans(std::move(spans));
}

bool ShapedByPixels(const Window& w) {
  return (w.exStyle & WS_EX_LAYERED) && (w.layered.perPixel || (w.layered.flags & LWA_COLORKEY));
}

}  // namespace

namespace user_internal {

bool NextPaintMessage(ThreadQueue& q, HWND filter, MSG* msg) {
  for (;;) {
    HWND frameOnly = nullptr;
    {
      auto lock = Locked();
      const State& state = ManagerState();
      const auto& entries = PaintOrder().Entries();
      size_t stale = 0;
      for (const TPaintOrder::TEntry& entry : entries) {
        const HWND h = entry.Handle;
        if (!state.paintPending.count(h)) {
          ++stale;
          continue;
        }
        // A window hidden since it came to wait keeps its paint for when it shows, out of the
        // queue: a program at rest has many of them (its dialogs made at start).
        auto w = Find(h);
        if (w && !IsVisibleOnScreen(*w)) {
          NotePaintState(*w);  // hidden since it came to wait: it waits again when it shows
          ++stale;
          continue;
        }
        if (!w || (filter && h != filter && !IsChild(filter, h))) continue;
        auto top = Find(TopLevelOf(h));
        if (!top || top->threadId != q.threadId) continue;
        if (w->framePending && !NeedsPaint(*w)) {
          frameOnly = h;
          break;
        }
        if (!NeedsPaint(*w)) continue;
        PaintOrder().Looked(stale);
        *msg = MSG{h, WM_PAINT, 0, 0, 0, state.cursor};
        return true;
      }
      PaintOrder().Looked(stale);
    }
    if (!frameOnly) return false;
    // The frame is painted at once; its procedure may change what waits, so the look starts again.
    SendNcPaint(frameOnly);
  }
}

void ShownOnScreen(HWND hwnd) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w || !IsVisibleOnScreen(*w)) return;
  // Each shown window and its shown children, down to the hidden ones: what lies below a hidden
  // window stays out of sight.
  std::vector<std::shared_ptr<Window>> todo{w};
  while (!todo.empty()) {
    auto next = std::move(todo.back());
    todo.pop_back();
    NotePaintState(*next);
    for (HWND c : next->children)
      if (auto child = Find(c); child && (child->style & WS_VISIBLE)) todo.push_back(std::move(child));
  }
}

void DestroyPaintState(Window& w) {
  if (w.surface) RetireSurface(w.surface);
  ManagerState().surfaced.erase(w.handle);
  if (w.windowRgn) DeleteObject(w.windowRgn);
  w.surface = nullptr;
  w.windowRgn = nullptr;
}

bool BeyondParentEdges(HWND hwnd) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w || !w->parent) return false;
  RECT r = w->Rect();  // in the parent's client coordinates, then in each ancestor's
  for (auto parent = Find(w->parent); parent; parent = parent->parent ? Find(parent->parent) : nullptr) {
    const RECT& c = parent->Client();
    const RECT client{0, 0, Width(c), Height(c)};
    RECT meets;
    if (!IntersectRect(&meets, &r, &client)) return true;
    r = meets;
    OffsetRect(&r, parent->Rect().left + c.left, parent->Rect().top + c.top);
  }
  return false;
}

void RepaintAfterPosChange(HWND hwnd, const RECT& oldScreen, bool wasVisible, UINT flags) {
  // No repainting of any kind, not even of what the window uncovered in its parent.
  if (flags & SWP_NOREDRAW) return;
  auto w = Find(hwnd);
  if (!w) return;
  bool visible = IsVisibleOnScreen(*w);
  bool sized = !(flags & SWP_NOSIZE), moved = !(flags & SWP_NOMOVE);
  HWND parent = w->parent;
  if (parent && wasVisible && (moved || sized || !visible)) {
    // What the child covered shows its parent (and its siblings) again.
    POINT origin{};
    ClientToScreen(parent, &origin);
    RECT old{oldScreen.left - origin.x, oldScreen.top - origin.y, oldScreen.right - origin.x,
             oldScreen.bottom - origin.y};
    // A child shows only inside its parent's client area: where it was beyond that, as a page's
    // form controls wait at X -4000, it uncovered nothing, and the parent has nothing to repaint.
    RECT client, meets;
    if (GetClientRect(parent, &client) && IntersectRect(&meets, &old, &client))
      RedrawWindow(parent, &old, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }
  bool shown = visible && !wasVisible;
  if (!visible || !(shown || sized || (parent && moved) || (flags & SWP_FRAMECHANGED))) return;
  // A child that shows nowhere (beyond its parent's edges, as a page's form controls wait at X
  // -4000, or under its siblings) has nothing to paint: what uncovers it later invalidates it then.
  // Beyond the parent's edges is told without any region arithmetic.
  if (parent && (BeyondParentEdges(hwnd) || !(w = Find(hwnd)) || VisibleInSurface(*w).Empty())) return;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool PointInWindowRegion(const Window& w, POINT p) {
  if (w.windowRgn)
    if (const TRegionShape* own = RegionShape(w.windowRgn); own && !own->Contains(p.x, p.y)) return false;
  if (!w.parent && ShapedByPixels(w)) {
    BITMAP info;
    if (w.surface && GetObject(w.surface, sizeof info, &info) && p.x < info.bmWidth && p.y < info.bmHeight) {
      auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(info.bmBits) + p.y * info.bmWidthBytes);
      uint32_t px = row[p.x];
      if (w.layered.perPixel) return (px >> 24) != 0;
      return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF) != w.layered.colorKey;
    }
  }
  return true;
}

std::optional<TRegionShape> UpdateShape(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w || !NeedsPaint(*w)) return std::nullopt;
  auto lock = Locked();
  return w->update;
}

void InvalidateFrame(HWND hwnd) {
  // As Invalidate: a frame beyond its parent's edges shows nowhere, and what brings it in
  // invalidates it then.
  if (BeyondParentEdges(hwnd)) return;
  if (auto w = Find(hwnd)) {
    auto lock = Locked();
    w->framePending = true;
    NotePaintState(*w);
  }
}

void InvertCaret(HWND hwnd, const RECT& rect) {
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  PatBlt(dc, rect.left, rect.top, Width(rect), Height(rect), DSTINVERT);
  ReleaseDC(hwnd, dc);
}

bool WindowShape(const Window& w, std::vector<RECT>& rects) {
  TRegionShape shape = Shape(WholeWindow(w));
  bool shaped = false;
  if (w.windowRgn)
    if (const TRegionShape* own = RegionShape(w.windowRgn)) {
      shape = And(shape, *own);
      shaped = true;
    }
  if (ShapedByPixels(w)) {
    shape = And(shape, ShapeFromPixels(w));
    shaped = true;
  }
  if (shaped) AddRects(shape, rects);
  return shaped;
}

void PresentSurface(HWND topLevel) {
  auto w = Find(topLevel);
  if (!w || w->parent || !w->surface) return;
  w->surfaceDirty = false;
  gdi::TDamage* damage = DamageOf(w->surface);
  if (!damage) return;
  const std::vector<RECT> rects = damage->Take();
  w.reset();
  if (!rects.empty()) PresentNative(topLevel, rects);
}

void PresentDirtySurfaces() {
  std::vector<HWND> dirty;
  {
    auto lock = Locked();
    for (HWND t : ManagerState().surfaced) {
      auto w = Find(t);
      if (!w || w->parent || !IsVisibleOnScreen(*w)) continue;
      const gdi::TDamage* damage = DamageOf(w->surface);
      if (w->surfaceDirty || (damage && !damage->Empty())) dirty.push_back(t);
    }
  }
  for (HWND t : dirty) {
    auto w = Find(t);
    if (w && ShapedByPixels(*w))
      NativeWindowChanged(t);  // the shape follows the pixels
    else
      PresentSurface(t);
  }
}

LRESULT DefPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (msg) {
    case WM_PAINT: {
      TPaintDC validated(hwnd);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto w = Find(hwnd);
      HBRUSH brush = w ? w->cls->background : nullptr;
      if (!brush || !wParam) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(hwnd);
      DrawDefaultFrame(hwnd, dc);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
      auto w = Find(hwnd);
      if (!w || !dc) return 0;
      POINT clientAt{w->Client().left, w->Client().top};
      if (lParam & PRF_NONCLIENT) DrawDefaultFrame(hwnd, dc);
      int saved = SaveDC(dc);
      OffsetViewportOrgEx(dc, clientAt.x, clientAt.y, nullptr);
      RECT client{0, 0, Width(w->Client()), Height(w->Client())};
      IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
      if (lParam & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
      if (lParam & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, wParam, lParam);
      if (lParam & PRF_CHILDREN) {
        std::vector<HWND> children = w->children.Snapshot();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
          auto c = Find(*it);
          if (!c || !(c->style & WS_VISIBLE)) continue;
          int inner = SaveDC(dc);
          OffsetViewportOrgEx(dc, c->Rect().left, c->Rect().top, nullptr);
          SendMessage(*it, WM_PRINT, wParam, lParam | PRF_NONCLIENT);
          RestoreDC(dc, inner);
        }
      }
      RestoreDC(dc, saved);
      return 0;
    }
    case WM_PRINTCLIENT:
    case WM_SYNCPAINT:
    case WM_SETREDRAW:
      return 0;
    default:
      handled = false;
      return 0;
  }
}

}  // namespace user_internal

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  auto w = Find(hwnd);
  if (!w || !paint) return nullptr;
  if (w->framePending) SendNcPaint(hwnd);
  HideCaret(hwnd);
  if (!(w = Find(hwnd))) return nullptr;
  TRegionShape update;
  bool erase;
  {
    auto lock = Locked();
    update = w->update;
    erase = w->erasePending;
    w->update = TRegionShape();
    w->erasePending = false;
    w->internalPaint = false;
    NotePaintState(*w);
  }
  // The update region in surface pixels limits this paint's drawing.
  TRegionShape limit = Offset(update, {InSurface(*w).x + w->Client().left, InSurface(*w).y + w->Client().top});
  *paint = PAINTSTRUCT{};
  paint->hdc = MakeDC(hwnd, true, ClipsChildren(*w), &limit);
  paint->rcPaint = update.Empty() ? RECT{} : update.Bounds();
  paint->fErase = TRUE;
  if (erase && paint->hdc)
    paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  return paint->hdc;
}

namespace {
// Drawing done on a thread without the window system is shown by the thread that has it.
void SurfaceChanged(HWND hwnd) {
  if (!CurrentQueue().native) NativeWindowChanged(TopLevelOf(hwnd));
}
}  // namespace

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) DeleteDC(paint->hdc);
  SurfaceChanged(hwnd);
  if (IsWindow(hwnd)) ShowCaret(hwnd);
  return TRUE;
}

namespace {

// Lays a top-level window's surface onto the screen picture: within its shape, faded by its
// layered alpha or blended by its own.
void ComposeWindow(const Window& w, uint32_t* screen, int screenWidth, int screenHeight, POINT screenOrigin) {
  BITMAP info;
  if (!w.surface || !GetObject(w.surface, sizeof info, &info) || !info.bmBits) return;
  std::vector<RECT> shape;
  if (!WindowShape(w, shape)) shape.push_back(WholeWindow(w));
  bool layered = (w.exStyle & WS_EX_LAYERED) != 0;
  uint32_t constant = layered && (w.layered.flags & LWA_ALPHA) ? w.layered.alpha : 255;
  bool perPixel = layered && w.layered.perPixel;
  for (RECT r : shape) {
    r.right = std::min<LONG>(r.right, info.bmWidth);
    r.bottom = std::min<LONG>(r.bottom, info.bmHeight);
    for (int y = std::max<LONG>(r.top, 0); y < r.bottom; ++y) {
      int sy = w.Rect().top + y - screenOrigin.y;
      if (sy < 0 || sy >= screenHeight) continue;
      auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(info.bmBits) + y * info.bmWidthBytes);
      for (int x = std::max<LONG>(r.left, 0); x < r.right; ++x) {
        int sx = w.Rect().left + x - screenOrigin.x;
        if (sx < 0 || sx >= screenWidth) continue;
        uint32_t& d = screen[sy * screenWidth + sx];
        uint32_t s = src[x];
        if (!perPixel && constant == 255) {
          d = s | 0xFF000000u;
          continue;
        }
        // Premultiplied colour over what is below: c + below * (255 - a) / 255.
        uint32_t a = perPixel ? ((s >> 24) * constant + 127) / 255 : constant;
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          uint32_t c = (s >> shift) & 0xFF;
          c = perPixel ? (c * constant + 127) / 255 : (c * a + 127) / 255;
          uint32_t below = (d >> shift) & 0xFF;
          out |= std::min<uint32_t>(255, c + (below * (255 - a) + 127) / 255) << shift;
        }
        d = out;
      }
    }
  }
}

// The screen: read from the window system where it lets us, other programs' windows included;
// elsewhere as the top-level windows show it, composed again only when something changed.
HBITMAP ScreenPicture(POINT& origin) {
  static HBITMAP picture = nullptr;
  static uint64_t composedAt = 0;
  static bool composed = false;
  static RECT composedArea{};
  RECT area{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  area.right = area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  area.bottom = area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  origin = {area.left, area.top};
  COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
  uint32_t fill = 0xFF000000u | (GetRValue(desktop) << 16) | (GetGValue(desktop) << 8) | GetBValue(desktop);
  const size_t count = static_cast<size_t>(Width(area)) * static_cast<size_t>(Height(area));
  BITMAPINFO bi = TopDown32(Width(area), Height(area));
  uint32_t* bits = nullptr;
  if (NativeScreenReadable()) {
    // Read outside the lock: the window system takes its time, and the screen is not ours to cache.
    HBITMAP read = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    if (read) {
      std::fill(bits, bits + count, fill);
      if (ReadNativeScreen(area, bits)) {
        auto lock = Locked();
        if (picture) DeleteObject(picture);
        picture = read;
        composed = false;
        return picture;
      }
      DeleteObject(read);
    }
  }
  auto lock = Locked();
  if (picture && composed && composedAt == ManagerState().screenChanges && EqualRect(&composedArea, &area))
    return picture;
  if (picture) DeleteObject(picture);
  picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  if (!picture) return nullptr;
  std::fill(bits, bits + count, fill);
  // From the bottom of the z-order up.
  const std::vector<HWND> tops = ManagerState().topLevel.Snapshot();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    auto w = Find(*it);
    if (w && IsVisibleOnScreen(*w) && !(w->style & WS_MINIMIZE))
      ComposeWindow(*w, bits, Width(area), Height(area), origin);
  }
  composedAt = ManagerState().screenChanges;
  composedArea = area;
  composed = true;
  return picture;
}

// A DC on the screen in screen coordinates: reading gives what the windows show.
// The picture is composed only when the DC is drawn on or read: asking it for the screen's
// depth or making bitmaps compatible with it costs nothing.
HDC ScreenDC() {
  gdi::TDcTarget target;
  target.Origin = {-GetSystemMetrics(SM_XVIRTUALSCREEN), -GetSystemMetrics(SM_YVIRTUALSCREEN)};
  target.Compose = [] {
    POINT origin;
    return ScreenPicture(origin);
  };
  return gdi::CreateTargetDC(target);
}

}  // namespace

HDC GetDC(HWND hwnd) {
  if (!hwnd) return ScreenDC();
  auto w = Find(hwnd);
  return w ? MakeDC(hwnd, true, ClipsChildren(*w), nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return ScreenDC();
  auto w = Find(hwnd);
  return w ? MakeDC(hwnd, false, ClipsChildren(*w), nullptr) : nullptr;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  auto w = Find(hwnd);
  if (!w) return hwnd ? nullptr : ScreenDC();
  bool client = !(flags & DCX_WINDOW);
  bool children = (flags & DCX_CLIPCHILDREN) || ClipsChildren(*w);
  std::optional<TRegionShape> extra;
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    // The region is in window or client coordinates; the clip works in surface pixels.
    const TRegionShape* given = RegionShape(clip);
    POINT at = InSurface(*w);
    if (client) at = {at.x + w->Client().left, at.y + w->Client().top};
    TRegionShape inSurface = given ? Offset(*given, at) : TRegionShape();
    TRegionShape everything = Offset(Shape(WholeWindow(*w)), InSurface(*w));
    extra = (flags & DCX_INTERSECTRGN) ? inSurface : Minus(everything, inSurface);
    // Ownership of the region passes to the DC, which lets go of it at once: we copied it.
    DeleteObject(clip);
  }
  return MakeDC(hwnd, client, children, extra ? &*extra : nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc) {
  if (!dc || !DeleteDC(dc)) return 0;
  if (IsWindow(hwnd)) SurfaceChanged(hwnd);
  return 1;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!hwnd) {
    // The whole screen: every top-level window.
    std::vector<HWND> tops;
    {
      auto lock = Locked();
      tops = ManagerState().topLevel.Snapshot();
    }
    for (HWND t : tops) RedrawWindow(t, rect, region, flags);
    return TRUE;
  }
  if (!IsWindow(hwnd)) return FALSE;
  std::optional<TRegionShape> area;
  if (region) {
    if (const TRegionShape* given = RegionShape(region)) area = *given;
  } else if (rect) {
    area = Shape(*rect);
  }
  if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT))
    Invalidate(hwnd, area ? &*area : nullptr, flags);
  if (flags & RDW_UPDATENOW)
    PaintNow(hwnd, true);
  else if (flags & RDW_ERASENOW)
    PaintNow(hwnd, false);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? UINT{RDW_ERASE} : 0u));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (region && !RegionShape(region)) return FALSE;
  return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? UINT{RDW_ERASE} : 0u));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region) { return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN); }

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  PaintNow(hwnd, true);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  bool empty = w->update.Empty();
  if (rect) *rect = empty ? RECT{} : w->update.Bounds();
  if (erase && !empty && w->erasePending) {
    w->erasePending = false;
    HDC dc = GetDC(hwnd);
    SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
  }
  return empty ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  auto w = Find(hwnd);
  auto target = gdi::Find<gdi::TRegion>(region);
  if (!w || !target) return ERROR;
  target->Shape = w->update;
  GetUpdateRect(hwnd, nullptr, erase);
  return target->Shape.Complexity();
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  auto w = Find(hwnd);
  if (!w) return 0;
  if (region && !RegionShape(region)) return 0;
  HRGN old;
  {
    auto lock = Locked();
    old = w->windowRgn;
    w->windowRgn = region;
  }
  if (old && old != region) DeleteObject(old);
  if (!w->parent) NativeWindowChanged(hwnd);
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  if (w->parent && redraw) {
    RECT r = w->Rect();
    RedrawWindow(w->parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  auto w = Find(hwnd);
  if (!w || !w->windowRgn || !region) return ERROR;
  return CombineRgn(region, w->windowRgn, nullptr, RGN_COPY);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags) {
  auto w = Find(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  {
    auto lock = Locked();
    w->layered.attributesSet = true;
    w->layered.perPixel = false;
    w->layered.colorKey = colorKey & 0xFFFFFF;
    w->layered.alpha = alpha;
    w->layered.flags = flags;
  }
  if (!w->parent) NativeWindowChanged(hwnd);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* colorKey, BYTE* alpha, DWORD* flags) {
  auto w = Find(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED) || !w->layered.attributesSet) return FALSE;
  if (colorKey) *colorKey = w->layered.colorKey;
  if (alpha) *alpha = w->layered.alpha;
  if (flags) *flags = w->layered.flags;
  return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* position, SIZE* size, HDC source, POINT* sourcePoint, COLORREF colorKey,
                         BLENDFUNCTION* blend, DWORD flags) {
  auto w = Find(hwnd);
  if (!w || w->parent || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  RECT r = w->Rect();
  int x = position ? position->x : r.left, y = position ? position->y : r.top;
  int cx = size ? size->cx : Width(r), cy = size ? size->cy : Height(r);
  if (cx < 0 || cy < 0) return FALSE;
  w.reset();
  SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (!(w = Find(hwnd))) return FALSE;
  {
    auto lock = Locked();
    w->layered.perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
    w->layered.flags =
        ((flags & ULW_ALPHA) ? DWORD{LWA_ALPHA} : 0u) | ((flags & ULW_COLORKEY) ? DWORD{LWA_COLORKEY} : 0u);
    w->layered.alpha = blend ? blend->SourceConstantAlpha : 255;
    w->layered.colorKey = colorKey & 0xFFFFFF;
    w->layered.attributesSet = false;
  }
  if (source) {
    HDC dc = MakeDC(hwnd, false, false, nullptr);
    POINT from = sourcePoint ? *sourcePoint : POINT{};
    BitBlt(dc, 0, 0, cx, cy, source, from.x, from.y, SRCCOPY);
    DeleteDC(dc);
  }
  NativeWindowChanged(hwnd);
  return TRUE;
}

namespace {

// Copies the surface pixels of `copied` (surface coordinates) from `by` pixels back.
void MoveSurfacePixels(HBITMAP surface, const TRegionShape& copied, POINT by) {
  BITMAP info;
  if (!surface || !GetObject(surface, sizeof info, &info) || !info.bmBits) return;
  TRegionShape inside = And(copied, Shape({0, 0, info.bmWidth, info.bmHeight}));
  inside = And(inside, Offset(Shape({0, 0, info.bmWidth, info.bmHeight}), by));
  if (inside.Empty()) return;
  // The source is read from a copy, as it overlaps what is written.
  RECT from = Offset(inside, {-by.x, -by.y}).Bounds();
  auto* bits = static_cast<uint8_t*>(info.bmBits);
  size_t rowBytes = static_cast<size_t>(Width(from)) * 4;
  std::vector<uint8_t> saved(rowBytes * static_cast<size_t>(Height(from)));
  for (int y = from.top; y < from.bottom; ++y)
    std::copy_n(bits + y * info.bmWidthBytes + from.left * 4, rowBytes, saved.data() + (y - from.top) * rowBytes);
  for (const RECT& r : inside.Rects())
    for (int y = r.top; y < r.bottom; ++y) {
      const uint8_t* src = saved.data() + (y - by.y - from.top) * rowBytes + (r.left - by.x - from.left) * 4;
      std::copy_n(src, static_cast<size_t>(Width(r)) * 4, bits + y * info.bmWidthBytes + r.left * 4);
    }
}

// Moves the children that meet `scroll` (all of them when null), topmost first. With `keepPixels`
// their pixels moved with their parent's and they are not painted again.
void MoveChildren(HWND hwnd, const RECT* scroll, int dx, int dy, bool keepPixels) {
  std::vector<HWND> children;
  {
    auto lock = Locked();
    auto w = Find(hwnd);
    if (!w) return;
    if (scroll) {
      // Only the children there are looked at: the parent's index finds them.
      std::vector<Window*> near;
      w->children.Near(*scroll, near);
      std::sort(near.begin(), near.end(),
                [](const Window* a, const Window* b) { return TSiblings::IsAbove(a->place, b->place); });
      for (const Window* c : near) children.push_back(c->handle);
    } else {
      children = w->children.Snapshot();
    }
  }
  const UINT flags = SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | (keepPixels ? UINT{SWP_NOREDRAW} : 0u);
  for (HWND c : children) {
    auto child = Find(c);
    if (!child) continue;
    const RECT r = child->Rect();
    child.reset();
    SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0, flags);
  }
}

}  // namespace

// Pixels whose source was hidden, or that come from outside the scrolled rectangle, cannot be
// copied: they join the uncovered strip in what becomes invalid.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags) {
  auto w = Find(hwnd);
  if (!w) return ERROR;
  bool caretHidden = HideCaret(hwnd);
  TRegionShape invalid;
  // Children keep the pixels that moved with their parent's unless the parent leaves them out.
  const bool keepPixels = !ClipsChildren(*w);
  {
    auto lock = Locked();
    auto top = Find(TopLevelOf(hwnd));
    RECT client{0, 0, Width(w->Client()), Height(w->Client())};
    TRegionShape area = scroll ? And(Shape(*scroll), Shape(client)) : Shape(client);
    TRegionShape affected = clip ? And(area, Shape(*clip)) : area;
    POINT at = InSurface(*w);
    POINT clientAt{at.x + w->Client().left, at.y + w->Client().top};
    TRegionShape visible = And(Offset(VisibleInSurface(*w), {-clientAt.x, -clientAt.y}), Shape(client));
    if (ClipsChildren(*w) && !visible.Empty()) {
      TRegionShape inSurface = Offset(visible, clientAt);
      visible = Minus(visible, Offset(ChildrenInSurface(*w, inSurface.Bounds()), {-clientAt.x, -clientAt.y}));
    }
    TRegionShape copied = And(And(Offset(And(area, visible), {dx, dy}), affected), visible);
    if (EnsureSurface(*top)) {
      const TRegionShape moved = Offset(copied, clientAt);
      MoveSurfacePixels(top->surface, moved, {dx, dy});
      if (gdi::TDamage* damage = DamageOf(top->surface); damage && !moved.Empty()) {
        const RECT b = moved.Bounds();
        damage->Add(b.left, b.top, b.right, b.bottom);
      }
      top->surfaceDirty = true;
      ++ManagerState().screenChanges;
    }
    invalid = Minus(affected, copied);
    // What was already waiting to be painted moves with the pixels.
    invalid = Or(invalid, And(Offset(And(w->update, affected), {dx, dy}), affected));
  }
  w.reset();
  // Moved first, the children in the uncovered strip are invalidated where they now stand.
  const bool children = flags & SW_SCROLLCHILDREN;
  if (children && keepPixels) MoveChildren(hwnd, scroll, dx, dy, true);
  if (flags & SW_INVALIDATE) Invalidate(hwnd, &invalid, RDW_INVALIDATE | ((flags & SW_ERASE) ? UINT{RDW_ERASE} : 0u));
  if (children && !keepPixels) MoveChildren(hwnd, scroll, dx, dy, false);
  if (auto target = gdi::Find<gdi::TRegion>(update)) target->Shape = invalid;
  if (updateRect) *updateRect = invalid.Empty() ? RECT{} : invalid.Bounds();
  SurfaceChanged(hwnd);
  if (caretHidden) ShowCaret(hwnd);
  return invalid.Complexity();
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : UINT{SW_SCROLLCHILDREN});
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR ? TRUE : FALSE;
}
