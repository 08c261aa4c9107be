// The z-ordered sibling list and its index by place: a grid of square cells over the parent's
// window, each listing the children that reach into it.
#include "platform/user/Siblings.h"

#include <algorithm>

#include "platform/runtime/TestProbes.h"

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

// The cells a rectangle (not empty) reaches into, first and last of each direction.
struct TCells {
  int X0, X1, Y0, Y1;
  int64_t Count() const { return static_cast<int64_t>(X1 - X0 + 1) * (Y1 - Y0 + 1); }
  bool Holds(int x, int y) const { return x >= X0 && x <= X1 && y >= Y0 && y <= Y1; }
};

TCells CellsOf(const RECT& r) { return {CellOf(r.left), CellOf(r.right - 1), CellOf(r.top), CellOf(r.bottom - 1)}; }

uint64_t CellKey(int x, int y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

bool Meet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Common(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

uint64_t gOrderChanges = 0;

// Each question marks the windows it met, so that one listed in several cells counts once.
uint64_t NextQuestion() {
  static uint64_t question = 0;
  return ++question;
}

}  // namespace

void TSiblingPlace::Move(const RECT& rect) {
  if (rect == FRect) return;
  FRect = rect;
  if (FList) FList->Placed(*this);
}

struct TSiblings::TGrid {
  std::unordered_map<uint64_t, std::vector<TSiblingPlace*>> Cells;
  std::vector<TSiblingPlace*> Wide;
};

TSiblings::TSiblings() = default;
TSiblings::~TSiblings() = default;

// ---- the order ----

TSiblings::const_iterator::const_iterator(const std::vector<TSiblingPlace*>* slots, size_t at)
    : FSlots(slots), FAt(at) {
  SkipGaps();
}

void TSiblings::const_iterator::SkipGaps() {
  while (FAt > 0 && !(*FSlots)[FAt - 1]) --FAt;
}

HWND TSiblings::const_iterator::operator*() const { return (*FSlots)[FAt - 1]->FHandle; }

TSiblings::const_iterator& TSiblings::const_iterator::operator++() {
  --FAt;
  SkipGaps();
  return *this;
}

TSiblings::const_iterator TSiblings::begin() const { return const_iterator(&FSlots, FSlots.size()); }
TSiblings::const_iterator TSiblings::end() const { return const_iterator(&FSlots, 0); }

HWND TSiblings::front() const { return empty() ? nullptr : *begin(); }

HWND TSiblings::back() const {
  for (TSiblingPlace* w : FSlots)
    if (w) return w->FHandle;
  return nullptr;
}

std::vector<HWND> TSiblings::Snapshot() const {
  std::vector<HWND> list;
  list.reserve(FCount);
  for (HWND h : *this) list.push_back(h);
  return list;
}

uint64_t TSiblings::OrderChanges() { return gOrderChanges; }

void TSiblings::Renumber(size_t from) {
  ++gOrderChanges;
  for (size_t i = from; i < FSlots.size(); ++i)
    if (FSlots[i]) FSlots[i]->FSlot = i;
}

void TSiblings::Compact() {
  FSlots.erase(std::remove(FSlots.begin(), FSlots.end(), nullptr), FSlots.end());
  Renumber(0);
}

// Puts the member into the slot `at`, those from there on one slot up.
void TSiblings::Insert(TSiblingPlace& w, size_t at) {
  w.FList = this;
  if (at == FSlots.size()) {
    w.FSlot = at;
    FSlots.push_back(&w);
    return;
  }
  FSlots.insert(FSlots.begin() + static_cast<std::ptrdiff_t>(at), &w);
  Renumber(at);
}

// Leaves the member's slot empty. Gaps at the top cost nothing to leave; elsewhere they are
// closed once they outnumber the members, so that walking the list stays in step with its size.
void TSiblings::TakeOut(TSiblingPlace& w) {
  FSlots[w.FSlot] = nullptr;
  while (!FSlots.empty() && !FSlots.back()) FSlots.pop_back();
  if (FSlots.size() > 2 * FCount + 16) Compact();
}

void TSiblings::PushTop(TSiblingPlace& w) {
  Insert(w, FSlots.size());
  ++FCount;
  IndexNew(w);
}

void TSiblings::PushBottom(TSiblingPlace& w) {
  Insert(w, 0);
  ++FCount;
  IndexNew(w);
}

void TSiblings::InsertBelow(TSiblingPlace& w, const TSiblingPlace& above) {
  Insert(w, above.FSlot);
  ++FCount;
  IndexNew(w);
}

void TSiblings::Adopt(TSiblingPlace& w) {
  ++gOrderChanges;
  PushTop(w);
}

void TSiblings::Leave(TSiblingPlace& w) {
  if (w.FList) w.FList->Erase(w);
}

void TSiblings::Erase(TSiblingPlace& w) {
  if (w.FList != this) return;
  Unindex(w);
  w.FList = nullptr;
  --FCount;
  TakeOut(w);
  if (FGrid && FCount < kIndexUntil) FGrid.reset();
}

void TSiblings::MoveTop(TSiblingPlace& w) {
  if (w.FList != this) return;
  ++gOrderChanges;
  TakeOut(w);
  Insert(w, FSlots.size());
}

void TSiblings::MoveBottom(TSiblingPlace& w) {
  if (w.FList != this) return;
  ++gOrderChanges;
  TakeOut(w);
  Insert(w, 0);
}

void TSiblings::MoveBelow(TSiblingPlace& w, const TSiblingPlace& above) {
  if (w.FList != this || above.FList != this || &w == &above) return;
  ++gOrderChanges;
  TakeOut(w);
  Insert(w, above.FSlot);
}

Window* TSiblings::Below(const TSiblingPlace& w) const {
  for (size_t i = w.FSlot; i > 0; --i)
    if (FSlots[i - 1]) return FSlots[i - 1]->FWindow;
  return nullptr;
}

Window* TSiblings::Above(const TSiblingPlace& w) const {
  for (size_t i = w.FSlot + 1; i < FSlots.size(); ++i)
    if (FSlots[i]) return FSlots[i]->FWindow;
  return nullptr;
}

// ---- the index by place ----

void TSiblings::EnableIndex() { FIndexed = true; }

void TSiblings::SetArea(const RECT& area) {
  if (area == FArea) return;
  FArea = area;
  if (FGrid) BuildGrid();
}

void TSiblings::IndexNew(TSiblingPlace& w) {
  // The grid built now lists the new member with the others: it must not be listed twice.
  if (FIndexed && !FGrid && FCount >= kIndexFrom)
    BuildGrid();
  else
    Index(w);
}

void TSiblings::BuildGrid() {
  for (TSiblingPlace* w : FSlots)
    if (w) w->FGridded = false;
  FGrid = std::make_unique<TGrid>();
  for (TSiblingPlace* w : FSlots)
    if (w) Index(*w);
}

void TSiblings::Placed(TSiblingPlace& w) {
  if (!FGrid) return;
  Unindex(w);
  Index(w);
}

void TSiblings::Index(TSiblingPlace& w) {
  if (!FGrid || !Meet(w.FRect, FArea)) return;
  const RECT r = Common(w.FRect, FArea);
  w.FGridded = true;
  w.FGridRect = r;
  const TCells cells = CellsOf(r);
  if (cells.Count() > kWideCells) {
    TV_PROBE(IndexWrites, 1);
    FGrid->Wide.push_back(&w);
    return;
  }
  TV_PROBE(IndexWrites, static_cast<uint64_t>(cells.Count()));
  for (int y = cells.Y0; y <= cells.Y1; ++y)
    for (int x = cells.X0; x <= cells.X1; ++x) FGrid->Cells[CellKey(x, y)].push_back(&w);
}

void TSiblings::Unindex(TSiblingPlace& w) {
  if (!w.FGridded) return;
  w.FGridded = false;
  if (!FGrid) return;
  auto drop = [&w](std::vector<TSiblingPlace*>& list) {
    auto it = std::find(list.begin(), list.end(), &w);
    if (it == list.end()) return;
    TV_PROBE(IndexWrites, 1);
    *it = list.back();
    list.pop_back();
  };
  const TCells cells = CellsOf(w.FGridRect);
  if (cells.Count() > kWideCells) {
    drop(FGrid->Wide);
    return;
  }
  for (int y = cells.Y0; y <= cells.Y1; ++y)
    for (int x = cells.X0; x <= cells.X1; ++x) {
      auto cell = FGrid->Cells.find(CellKey(x, y));
      if (cell == FGrid->Cells.end()) continue;
      drop(cell->second);
      if (cell->second.empty()) FGrid->Cells.erase(cell);
    }
}

void TSiblings::Near(const RECT& r, std::vector<Window*>& out) const {
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (!FGrid) {
    for (TSiblingPlace* w : FSlots)
      if (w && Meet(w->FRect, r) && (!FIndexed || Meet(w->FRect, FArea))) out.push_back(w->FWindow);
    return;
  }
  const uint64_t question = NextQuestion();
  auto meet = [&](TSiblingPlace* w) {
    if (w->FSeen == question) return;
    w->FSeen = question;
    if (Meet(w->FRect, r)) out.push_back(w->FWindow);
  };
  for (TSiblingPlace* w : FGrid->Wide) meet(w);
  const RECT inside = Common(r, FArea);
  if (inside.left >= inside.right || inside.top >= inside.bottom) return;
  const TCells cells = CellsOf(inside);
  // A question wider than the cells that are listed walks the list of cells instead.
  if (cells.Count() > static_cast<int64_t>(FGrid->Cells.size())) {
    for (const auto& [key, list] : FGrid->Cells) {
      const int x = static_cast<int>(static_cast<int32_t>(key >> 32)), y = static_cast<int>(static_cast<int32_t>(key));
      if (!cells.Holds(x, y)) continue;
      for (TSiblingPlace* w : list) meet(w);
    }
    return;
  }
  for (int y = cells.Y0; y <= cells.Y1; ++y)
    for (int x = cells.X0; x <= cells.X1; ++x) {
      auto cell = FGrid->Cells.find(CellKey(x, y));
      if (cell == FGrid->Cells.end()) continue;
      for (TSiblingPlace* w : cell->second) meet(w);
    }
}

}  // namespace user_internal
