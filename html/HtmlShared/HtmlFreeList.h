// A list that owns its items, the base of most lists of the HTML control.
#pragma once

#include "platform/runtime/Lists.h"

// A list that owns its items: every item is an object, freed by Clear and on destruction.
class TFreeList : public TList {
 public:
  CLASS_INFO(TFreeList, TList)
  TFreeList() = default;
  TFreeList(const TFreeList&) = delete;
  TFreeList& operator=(const TFreeList&) = delete;
  ~TFreeList() override;
  // Frees every item, from index 0 upward, then empties the list.
  void Clear();
};
