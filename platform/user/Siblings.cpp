// The z-ordered sibling list and its index by place: a grid of square cells over the parent's
// window, each listing the shown children that reach into it.
#include "platform/user/Siblings.h"

#include <algorithm>

#include "platform/user/WindowManager.h"

namespace user_internal {

namespace {

// Below this many members a parent's children are looked through one by one.
constexpr size_t kIndexFrom = 64;
constexpr size_t kIndexUntil = 32;  // the grid goes again below this many
constexpr int kCellShift = 6;       // cells of 64 pixels
// A child over more cells than this (a panel filling a big window) is kept apart and met by
// every question, rather than listed in each of its cells.
constexpr int64_t kWideCells = 256;

int CellOf(LONG v) { return static_cast<int>(v >> kCellShift); }  // rounds down for negative values too

uint64_t CellKey(int x, int y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

bool Meet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Common(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

uint64_t gRenumberings = 0;

// Each question marks the windows it met, so that one listed in several cells counts once.
uint64_t NextQuestion() {
  static uint64_t question = 0;
  return ++question;
}

}  // namespace

struct TSiblings::TGrid {
  std::unordered_map<uint64_t, std::vector<Window*>> Cells;
  std::vector<Window*> Wide;
};

TSiblings::TSiblings() = default;
TSiblings::~TSiblings() = default;

// ---- the order ----

TSiblings::const_iterator::const_iterator(const std::vector<Window*>* slots, size_t at) : FSlots(slots), FAt(at) {
  SkipGaps();
}

void TSiblings::const_iterator::SkipGaps() {
  while (FAt > 0 && !(*FSlots)[FAt - 1]) --FAt;
}

HWND TSiblings::const_iterator::operator*() const { return (*FSlots)[FAt - 1]->handle; }

TSiblings::const_iterator& TSiblings::const_iterator::operator++() {
  --FAt;
  SkipGaps();
  return *this;
}

TSiblings::const_iterator TSiblings::begin() const { return const_iterator(&FSlots, FSlots.size()); }
TSiblings::const_iterator TSiblings::end() const { return const_iterator(&FSlots, 0); }

HWND TSiblings::front() const { return empty() ? nullptr : *begin(); }

HWND TSiblings::back() const {
  for (Window* w : FSlots)
    if (w) return w->handle;
  return nullptr;
}

std::vector<HWND> TSiblings::Snapshot() const {
  std::vector<HWND> list;
  list.reserve(FCount);
  for (HWND h : *this) list.push_back(h);
  return list;
}

uint64_t TSiblings::Renumberings() { return gRenumberings; }

void TSiblings::Renumber(size_t from) {
  ++gRenumberings;
  for (size_t i = from; i < FSlots.size(); ++i)
    if (FSlots[i]) FSlots[i]->zSlot = i;
}

void TSiblings::Compact() {
  FSlots.erase(std::remove(FSlots.begin(), FSlots.end(), nullptr), FSlots.end());
  Renumber(0);
}

void TSiblings::PushTop(Window& w) {
  w.zSlot = FSlots.size();
  FSlots.push_back(&w);
  ++FCount;
  IndexNew(w);
}

void TSiblings::PushBottom(Window& w) {
  FSlots.insert(FSlots.begin(), &w);
  Renumber(0);
  ++FCount;
  IndexNew(w);
}

void TSiblings::InsertBelow(Window& w, const Window& above) {
  const size_t at = above.zSlot;
  FSlots.insert(FSlots.begin() + static_cast<std::ptrdiff_t>(at), &w);
  Renumber(at);
  ++FCount;
  IndexNew(w);
}

void TSiblings::Erase(Window& w) {
  if (w.zSlot >= FSlots.size() || FSlots[w.zSlot] != &w) return;
  Unindex(w);
  FSlots[w.zSlot] = nullptr;
  --FCount;
  // Gaps at the top cost nothing to leave; elsewhere they are closed once they outnumber the
  // members, so that walking the list stays in step with its size.
  while (!FSlots.empty() && !FSlots.back()) FSlots.pop_back();
  if (FSlots.size() > 2 * FCount + 16) Compact();
  if (FGrid && FCount < kIndexUntil) FGrid.reset();
}

Window* TSiblings::Below(const Window& w) const {
  for (size_t i = w.zSlot; i > 0; --i)
    if (FSlots[i - 1]) return FSlots[i - 1];
  return nullptr;
}

Window* TSiblings::Above(const Window& w) const {
  for (size_t i = w.zSlot + 1; i < FSlots.size(); ++i)
    if (FSlots[i]) return FSlots[i];
  return nullptr;
}

bool TSiblings::IsAbove(const Window& a, const Window& b) { return a.zSlot > b.zSlot; }

// ---- the index by place ----

void TSiblings::EnableIndex() { FIndexed = true; }

void TSiblings::SetArea(const RECT& area) {
  if (area == FArea) return;
  FArea = area;
  if (FGrid) BuildGrid();
}

void TSiblings::IndexNew(Window& w) {
  // The grid built now lists the new member with the others: it must not be listed twice.
  if (FIndexed && !FGrid && FCount >= kIndexFrom)
    BuildGrid();
  else
    Index(w);
}

void TSiblings::BuildGrid() {
  for (Window* w : FSlots)
    if (w) w->gridded = false;
  FGrid = std::make_unique<TGrid>();
  for (Window* w : FSlots)
    if (w) Index(*w);
}

void TSiblings::Placed(Window& w) {
  if (!FGrid) return;
  Unindex(w);
  Index(w);
}

void TSiblings::Index(Window& w) {
  if (!FGrid || !Meet(w.rect, FArea)) return;
  const RECT r = Common(w.rect, FArea);
  w.gridded = true;
  w.gridRect = r;
  const int x0 = CellOf(r.left), x1 = CellOf(r.right - 1), y0 = CellOf(r.top), y1 = CellOf(r.bottom - 1);
  if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells) {
    FGrid->Wide.push_back(&w);
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) FGrid->Cells[CellKey(x, y)].push_back(&w);
}

void TSiblings::Unindex(Window& w) {
  if (!w.gridded) return;
  w.gridded = false;
  if (!FGrid) return;
  auto drop = [&w](std::vector<Window*>& list) {
    auto it = std::find(list.begin(), list.end(), &w);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  };
  const RECT& r = w.gridRect;
  const int x0 = CellOf(r.left), x1 = CellOf(r.right - 1), y0 = CellOf(r.top), y1 = CellOf(r.bottom - 1);
  if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells) {
    drop(FGrid->Wide);
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      auto cell = FGrid->Cells.find(CellKey(x, y));
      if (cell == FGrid->Cells.end()) continue;
      drop(cell->second);
      if (cell->second.empty()) FGrid->Cells.erase(cell);
    }
}

void TSiblings::Near(const RECT& r, std::vector<Window*>& out, bool shownOnly) const {
  if (r.left >= r.right || r.top >= r.bottom) return;
  auto wanted = [&](const Window* w) { return (!shownOnly || (w->style & WS_VISIBLE)) && Meet(w->rect, r); };
  if (!FGrid) {
    for (Window* w : FSlots)
      if (w && wanted(w) && (!FIndexed || Meet(w->rect, FArea))) out.push_back(w);
    return;
  }
  const uint64_t question = NextQuestion();
  auto meet = [&](Window* w) {
    if (w->seen == question) return;
    w->seen = question;
    if (wanted(w)) out.push_back(w);
  };
  for (Window* w : FGrid->Wide) meet(w);
  const RECT inside = Common(r, FArea);
  if (inside.left >= inside.right || inside.top >= inside.bottom) return;
  const int x0 = CellOf(inside.left), x1 = CellOf(inside.right - 1), y0 = CellOf(inside.top),
            y1 = CellOf(inside.bottom - 1);
  // A question wider than the cells that are listed walks the list of cells instead.
  if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(FGrid->Cells.size())) {
    for (const auto& [key, list] : FGrid->Cells) {
      const int x = static_cast<int>(static_cast<int32_t>(key >> 32)), y = static_cast<int>(static_cast<int32_t>(key));
      if (x < x0 || x > x1 || y < y0 || y > y1) continue;
      for (Window* w : list) meet(w);
    }
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      auto cell = FGrid->Cells.find(CellKey(x, y));
      if (cell == FGrid->Cells.end()) continue;
      for (Window* w : cell->second) meet(w);
    }
}

}  // namespace user_internal
