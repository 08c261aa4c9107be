// The windows of one level of the window tree (a parent's children, or the top-level windows) in
// z-order, and for a parent of many children an index of where its children lie. Putting a
// window on top, taking one out, comparing two and finding the children that meet a rectangle
// cost about what one window costs, so that a parent of thousands of children (the form controls
// of a long page) is built, painted and torn down in time that follows their number.
// A window's place (its rectangle and where it stands in the list and the index) is a record the
// list keeps up to date: the rectangle changes only through that record, which tells its list, so
// the index cannot fall behind the windows. This header knows windows by pointer only.
// Only the files of platform/user include this header; the members are used under Locked().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/user/UserTypes.h"

namespace user_internal {

struct Window;
class TSiblings;

// A window's rectangle (relative to its parent's client area; on the screen for a top-level
// window) and its place in the list it belongs to. Only the list writes the bookkeeping, and only
// the window's own placing (Window::Place) writes the rectangle.
class TSiblingPlace {
 public:
  TSiblingPlace(Window* window, HWND handle) : FWindow(window), FHandle(handle) {}
  TSiblingPlace(const TSiblingPlace&) = delete;
  TSiblingPlace& operator=(const TSiblingPlace&) = delete;
  const RECT& Rect() const { return FRect; }

 private:
  friend class TSiblings;
  friend struct Window;
  // A new rectangle: the list it belongs to indexes it again where it changed.
  void Move(const RECT& rect);

  Window* const FWindow;
  const HWND FHandle;
  RECT FRect{};
  TSiblings* FList = nullptr;  // the list it is a member of, if any
  size_t FSlot = 0;            // its slot there: higher slots lie above
  bool FGridded = false;       // listed in the index's cells, covering FGridRect
  RECT FGridRect{};
  uint64_t FSeen = 0;  // the last question of the index that met it
};

class TSiblings {
 public:
  TSiblings();
  ~TSiblings();
  TSiblings(const TSiblings&) = delete;
  TSiblings& operator=(const TSiblings&) = delete;

  // The members' handles, topmost first.
  class const_iterator {
   public:
    HWND operator*() const;
    const_iterator& operator++();
    bool operator==(const const_iterator& other) const { return FAt == other.FAt; }

   private:
    friend class TSiblings;
    const_iterator(const std::vector<TSiblingPlace*>* slots, size_t at);
    void SkipGaps();
    const std::vector<TSiblingPlace*>* FSlots;
    size_t FAt;  // one past the slot it stands on; 0 at the end
  };
  const_iterator begin() const;
  const_iterator end() const;
  bool empty() const { return FCount == 0; }
  size_t size() const { return FCount; }
  HWND front() const;  // the topmost, null when empty
  HWND back() const;   // the bottom one, null when empty
  // The members, topmost first, as a list that stays whatever the windows do meanwhile.
  std::vector<HWND> Snapshot() const;

  // A window joins the list: on top, at the bottom, or right below the member `above`.
  void PushTop(TSiblingPlace& w);
  void PushBottom(TSiblingPlace& w);
  void InsertBelow(TSiblingPlace& w, const TSiblingPlace& above);
  // A window that belonged to another list (given to another parent) joins on top.
  void Adopt(TSiblingPlace& w);
  void Erase(TSiblingPlace& w);
  // The window leaves the list it belongs to, if any.
  static void Leave(TSiblingPlace& w);
  // A member changes its place in the order, keeping its rectangle and so its cells of the index.
  void MoveTop(TSiblingPlace& w);
  void MoveBottom(TSiblingPlace& w);
  void MoveBelow(TSiblingPlace& w, const TSiblingPlace& above);
  // The member right below (or above) `w`, null when there is none.
  Window* Below(const TSiblingPlace& w) const;
  Window* Above(const TSiblingPlace& w) const;
  // Whether the member `a` lies above the member `b` of the same list.
  static bool IsAbove(const TSiblingPlace& a, const TSiblingPlace& b) { return a.FSlot > b.FSlot; }
  // A number that grows with a member's height in its list, as long as OrderChanges() stays.
  static size_t Rank(const TSiblingPlace& w) { return w.FSlot; }
  // Counts the changes of any list that may have changed the ranks of members already there:
  // a member moved, given to another list, or the members numbered again.
  static uint64_t OrderChanges();

  // The members of a parent are indexed by place once they are many. `area` is the parent's
  // whole window in its client coordinates: a child outside it shows nowhere and is left out.
  void EnableIndex();
  void SetArea(const RECT& area);
  // Adds to `out` each member whose rectangle shares a pixel with `r`, once, in no particular
  // order, shown or not. A child outside its parent's window (the area) shows nowhere and is
  // left out.
  void Near(const RECT& r, std::vector<Window*>& out) const;

 private:
  friend class TSiblingPlace;
  struct TGrid;
  void Insert(TSiblingPlace& w, size_t at);
  void TakeOut(TSiblingPlace& w);
  void Compact();
  void Renumber(size_t from);
  // The member's rectangle changed.
  void Placed(TSiblingPlace& w);
  void Index(TSiblingPlace& w);
  // Indexes a member just added, building the grid when the members became many.
  void IndexNew(TSiblingPlace& w);
  void Unindex(TSiblingPlace& w);
  void BuildGrid();

  std::vector<TSiblingPlace*> FSlots;  // bottom first; null where a member left
  size_t FCount = 0;
  bool FIndexed = false;  // a parent's children: indexed by place once they are many
  RECT FArea{};
  std::unique_ptr<TGrid> FGrid;
};

}  // namespace user_internal
