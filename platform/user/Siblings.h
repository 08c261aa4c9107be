// The windows of one level of the window tree (a parent's children, or the top-level windows) in
// z-order, and for a parent of many children an index of where its children lie. Putting a
// window on top, taking one out, comparing two and finding the shown children that meet a
// rectangle cost about what one window costs, so that a parent of thousands of children (the form
// controls of a long page) is built, painted and torn down in time that follows their number.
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
    const_iterator(const std::vector<Window*>* slots, size_t at);
    void SkipGaps();
    const std::vector<Window*>* FSlots;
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

  void PushTop(Window& w);
  void PushBottom(Window& w);
  // Puts `w` right below the member `above`.
  void InsertBelow(Window& w, const Window& above);
  void Erase(Window& w);
  // The member right below (or above) `w`, null when there is none.
  Window* Below(const Window& w) const;
  Window* Above(const Window& w) const;
  // Whether the member `a` lies above the member `b`.
  static bool IsAbove(const Window& a, const Window& b);
  // Counts the times the members of a list were numbered again (their order stays as it was).
  static uint64_t Renumberings();

  // The members of a parent are indexed by place once they are many. `area` is the parent's
  // whole window in its client coordinates: a child outside it shows nowhere and is left out.
  void EnableIndex();
  void SetArea(const RECT& area);
  // The member's rectangle changed.
  void Placed(Window& w);
  // Adds to `out` each member whose rectangle shares a pixel with `r`, once, in no particular
  // order: only the shown ones (WS_VISIBLE) unless `shownOnly` is false. A child outside its
  // parent's window (the area) shows nowhere and is left out.
  void Near(const RECT& r, std::vector<Window*>& out, bool shownOnly = true) const;

 private:
  struct TGrid;
  void Compact();
  void Renumber(size_t from);
  void Index(Window& w);
  // Indexes a member just added, building the grid when the members became many.
  void IndexNew(Window& w);
  void Unindex(Window& w);
  void BuildGrid();

  std::vector<Window*> FSlots;  // bottom first; null where a member left
  size_t FCount = 0;
  bool FIndexed = false;  // a parent's children: indexed by place once they are many
  RECT FArea{};
  std::unique_ptr<TGrid> FGrid;
};

}  // namespace user_internal
