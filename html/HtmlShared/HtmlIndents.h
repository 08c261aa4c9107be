// The floats that narrow the lines of a cell: each float's edge and extent, and the left and right
// edges a line at a given Y has.
#pragma once

#include <cstdint>
#include <vector>

#include "html/HtmlShared/HtmlExtent.h"
#include "platform/runtime/NodePool.h"
#include "platform/runtime/Object.h"

// One floating object's edge and extent.
class IndentRec : public TObject, public TPooledStorage {
 public:
  CLASS_INFO(IndentRec, TObject)
  TLength X = 0;
  TLength Top = 0;
  TLength Bottom = 9999999;
  TObject* Owner = nullptr;  // the owning cell, or nullptr for every cell
  uint8_t Flags = 0;
};

// The records of one side, owned. Their storage comes from the node pool and goes back when the
// list empties: a cell, which adds its own two edges for the time of its layout, keeps none
// afterwards unless a float stands in it.
class TIndentList {
 public:
  TIndentList() = default;
  ~TIndentList() { Clear(); }
  TIndentList(const TIndentList&) = delete;
  TIndentList& operator=(const TIndentList&) = delete;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  IndentRec* Items(int32_t index) const { return FItems.at(static_cast<size_t>(index)); }
  int32_t Add(IndentRec* rec);
  // Takes the record at the index out of the list without freeing it.
  void Delete(int32_t index);
  // Frees every record.
  void Clear();

 private:
  std::vector<IndentRec*, TPoolAllocator<IndentRec*>> FItems;
};

// The floats that narrow the lines of a cell.
class IndentManagerBasic : public TObject {
 public:
  CLASS_INFO(IndentManagerBasic, TObject)
  IndentManagerBasic();
  ~IndentManagerBasic() override;
  IndentManagerBasic(const IndentManagerBasic&) = delete;
  IndentManagerBasic& operator=(const IndentManagerBasic&) = delete;
  void Clear();
  void Init(TLength leftEdge, TLength rightEdge);
  // Adds a record at x from the left edge, from top down; its index.
  int32_t AddLeft(TLength x, TLength top);
  int32_t AddRight(TLength x, TLength top);
  void DeleteLeft(int32_t index);
  void DeleteRight(int32_t index);
  TLength LeftIndent(int32_t y) const;
  TLength RightSide(int32_t y) const;
  TLength ImageBottom() const;
  void GetClearY(int32_t& leftClear, int32_t& rightClear) const;
  TLength GetNextWiderY(int32_t y) const;

  TLength Width = 0;
  TLength YOffset = 0;
  TObject* CurrentOwner = nullptr;
  TLength LeftEdge = 0;
  TLength RightEdge = 0;
  // Held in the manager itself: every table cell has a manager.
  TIndentList Lefts, Rights;
};

class IndentManager : public IndentManagerBasic {
 public:
  CLASS_INFO(IndentManager, IndentManagerBasic)
};
