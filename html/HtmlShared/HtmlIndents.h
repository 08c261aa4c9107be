// The floats that narrow the lines of a cell: each float's edge and extent, and the left and right
// edges a line at a given Y has.
#pragma once

#include <cstdint>

#include "platform/runtime/Object.h"

class TFreeList;

// One floating object's edge and extent.
class IndentRec : public TObject {
 public:
  CLASS_INFO(IndentRec, TObject)
  int32_t X = 0;
  int32_t Top = 0;
  int32_t Bottom = 9999999;
  TObject* Owner = nullptr;  // the owning cell, or nullptr for every cell
  uint8_t Flags = 0;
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
  void Init(int32_t leftEdge, int32_t rightEdge);
  int32_t AddLeft(int32_t x, int32_t top);
  int32_t AddRight(int32_t x, int32_t top);
  void DeleteLeft(int32_t index);
  void DeleteRight(int32_t index);
  int32_t LeftIndent(int32_t y) const;
  int32_t RightSide(int32_t y) const;
  int32_t ImageBottom() const;
  void GetClearY(int32_t& leftClear, int32_t& rightClear) const;
  int32_t GetNextWiderY(int32_t y) const;

  int32_t Width = 0;
  int32_t YOffset = 0;
  TFreeList* Lefts;
  TFreeList* Rights;
  TObject* CurrentOwner = nullptr;
  int32_t LeftEdge = 0;
  int32_t RightEdge = 0;
};

class IndentManager : public IndentManagerBasic {
 public:
  CLASS_INFO(IndentManager, IndentManagerBasic)
};
