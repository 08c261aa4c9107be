// The items of a list: what a LISTBOX shows, and what a COMBOBOX keeps for itself and lends to its
// drop-down list, which is made only when it first opens. Inserting (in order for a sorted
// list), finding by the start of the text or all of it, and the search by typing, alike for both.
// A list of a few items keeps them inside the list's own state, with no block of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/runtime/InlineVector.h"
#include "platform/user/UserTypes.h"

namespace user_internal {

struct TListItem {
  std::string Text;
  ULONG_PTR Data = 0;
  bool Selected = false;  // lists with several selected items only
};
// A page's select boxes mostly offer a few options; more go to the heap.
using TListItems = TInlineVector<TListItem, 4>;

inline int32_t ItemCount(const TListItems& items) { return static_cast<int32_t>(items.size()); }
inline bool ValidItem(const TListItems& items, WPARAM index) {
  return static_cast<int32_t>(index) >= 0 && static_cast<int32_t>(index) < ItemCount(items);
}

// Puts `text` at `index` (at the end when out of range), or in its place in the order of texts
// when `sorted`; the index it took.
int32_t InsertListItem(TListItems& items, int32_t index, const char* text, bool sorted);

// The first item after `start` (wrapping round) that begins with, or is, the text; -1 when none.
int32_t FindListItem(const TListItems& items, int32_t start, const std::string& text, bool exact);

// Copies an item's text with its terminating zero into `buffer`: its length, or -1 for no item.
LRESULT CopyListItemText(const TListItems& items, WPARAM index, LPARAM buffer);

// Typed characters within a second of each other search together; a repeated single letter steps
// through the items that begin with it.
class TTypeSearch {
 public:
  // The item the character `c` finds, from the item with the focus (`caret`; `none` when nothing
  // is selected); -1 when none.
  int32_t Type(const TListItems& items, char32_t c, int32_t caret, bool none);
  void Clear() { FTyped.clear(); }

 private:
  std::string FTyped;
  std::chrono::steady_clock::time_point FLastKey;
};

}  // namespace user_internal
