// Where a page's size could make the document model's work grow faster than the page: the search
// of the lists ordered by text position (a section's font runs, pictures and controls) that finds
// the item at an index in few steps, and the shift of a position past removed units.
//
// The work there is counted as the ModelSteps probe (platform/runtime/TestProbes.h): the runs,
// pictures and controls looked at to find the one at a text position, the sections compared while
// ordering a block's children for painting, the sections a cell's width range goes over, and the
// rows, cells and columns a table's grid and sizes go over; and, while a page is read, the style
// sets the parser's stack looks at for an end tag or for a rule that depends on an element's
// ancestors, and the values it takes again for a set after an end tag. Tests read the count to see
// that the work on a page grows as the page does and no faster.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/runtime/Lists.h"
#include "platform/runtime/TestProbes.h"

// The index of the first item of the list, whose items stand in the order of posOf(item), with a
// position at least `pos`; the list's count when there is none. Layout and painting go forward
// through a text: `hint`, the last answer, and the one after it are tried before the list is
// halved.
template <typename TPosOf>
int32_t FirstAtOrAfter(const TList& list, int32_t pos, TPosOf posOf, int32_t& hint) {
  const int32_t count = list.Count();
  auto isAnswer = [&](int32_t k) {
    return (k == 0 || posOf(list.Items(k - 1)) < pos) && (k == count || posOf(list.Items(k)) >= pos);
  };
  TV_PROBE(ModelSteps, 1);
  if (hint <= count && isAnswer(hint)) return hint;
  if (hint < count && isAnswer(hint + 1)) return ++hint;
  int32_t low = 0, high = count;  // items before low stand before pos, those from high on not
  while (low < high) {
    TV_PROBE(ModelSteps, 1);
    const int32_t middle = low + (high - low) / 2;
    if (posOf(list.Items(middle)) < pos)
      low = middle + 1;
    else
      high = middle;
  }
  return hint = low;
}

// Where the text position `pos` moves when the units at `removed` (ascending indexes) are taken out.
inline int32_t ShiftedPast(std::span<const int32_t> removed, int32_t pos) {
  return pos - static_cast<int32_t>(std::lower_bound(removed.begin(), removed.end(), pos) - removed.begin());
}
