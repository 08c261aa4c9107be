// Float margins: the left and right records of the floats placed so far, and the margins and the
// clear positions they give at a Y.
#include "html/HtmlShared/HtmlIndents.h"

#include <algorithm>

// Keeps the edges of floats on both sides and works out the room a line has at a given Y. AddLeft
// and AddRight store a record under CurrentOwner and return its index; the queries then scan the
// records. LeftIndent and RightSide heed records without an owner and those of CurrentOwner, while
// the bottom and clear queries heed only those without one.
int32_t TIndentList::Add(IndentRec* rec) {
  FItems.push_back(rec);
  return Count() - 1;
}

void TIndentList::Delete(int32_t index) {
  FItems.erase(FItems.begin() + index);
  if (FItems.empty()) FItems.shrink_to_fit();
}

void TIndentList::Clear() {
  for (IndentRec* rec : FItems) delete rec;
  FItems.clear();
  FItems.shrink_to_fit();
}

IndentManagerBasic::IndentManagerBasic() = default;

IndentManagerBasic::~IndentManagerBasic() = default;

void IndentManagerBasic::Clear() {
  Rights.Clear();
  Lefts.Clear();
  CurrentOwner = nullptr;
}

// Sets the edges but keeps existing records; Clear does the reverse.
void IndentManagerBasic::Init(TLength leftEdge, TLength rightEdge) {
  LeftEdge = leftEdge;
  RightEdge = rightEdge;
  CurrentOwner = nullptr;
}

namespace {
int32_t AddIndent(TIndentList& list, TLength x, TLength top, TObject* owner) {
  // Bottom keeps its huge default, so the record reaches down without end until a caller sets it.
  auto* rec = new IndentRec;
  rec->X = x;
  rec->Top = top;
  rec->Owner = owner;
  return list.Add(rec);
}

IndentRec* Rec(const TIndentList& list, int32_t i) { return list.Items(i); }
}  // namespace

int32_t IndentManagerBasic::AddLeft(TLength x, TLength top) { return AddIndent(Lefts, x, top, CurrentOwner); }
int32_t IndentManagerBasic::AddRight(TLength x, TLength top) { return AddIndent(Rights, x, top, CurrentOwner); }

void IndentManagerBasic::DeleteLeft(int32_t index) {
  // The list does not free records, so this comes first. Indexes above the deleted one drop by
  // one.
  delete Rec(Lefts, index);
  Lefts.Delete(index);
}

void IndentManagerBasic::DeleteRight(int32_t index) {
  delete Rec(Rights, index);
  Rights.Delete(index);
}

TLength IndentManagerBasic::LeftIndent(int32_t y) const {
  TLength result = -99999;
  for (int32_t i = 0; i < Lefts.Count(); ++i) {
    IndentRec* r = Rec(Lefts, i);
    // Top is inside the extent and Bottom is not. Of several matches the innermost wins: X 100 and
    // 150 with LeftEdge 10 give 160.
    if (y >= r->Top && y < r->Bottom && (!r->Owner || r->Owner == CurrentOwner)) result = std::max(result, r->X);
  }
  if (result == -99999) result = 0;
  return result + LeftEdge;
}

TLength IndentManagerBasic::RightSide(int32_t y) const {
  TLength result = 99999;
  for (int32_t i = 0; i < Rights.Count(); ++i) {
    IndentRec* r = Rec(Rights, i);
    if (y >= r->Top && y < r->Bottom && (!r->Owner || r->Owner == CurrentOwner)) result = std::min(result, r->X);
  }
  // X is measured from the left edge on this side too, hence LeftEdge is added.
  return result == 99999 ? RightEdge : result + LeftEdge;
}

TLength IndentManagerBasic::ImageBottom() const {
  TLength result = 0;
  for (const TIndentList* list : {&Lefts, &Rights})
    for (int32_t i = 0; i < list->Count(); ++i)
      if (!Rec(*list, i)->Owner) result = std::max(result, Rec(*list, i)->Bottom);
  return result;
}

void IndentManagerBasic::GetClearY(int32_t& leftClear, int32_t& rightClear) const {
  auto clearOf = [](const TIndentList& list) {
    TLength bottom = -1;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (!Rec(list, i)->Owner) bottom = std::max(bottom, Rec(list, i)->Bottom);
    // No float gives 0; a lowest bottom of 50 gives 51.
    return bottom + 1;
  };
  leftClear = clearOf(Lefts);
  rightClear = clearOf(Rights);
}

TLength IndentManagerBasic::GetNextWiderY(int32_t y) const {
  auto nextOf = [y](const TIndentList& list) {
    TLength result = 99999999;
    for (int32_t i = 0; i < list.Count(); ++i) {
      IndentRec* r = Rec(list, i);
      if (!r->Owner && r->Bottom > y) result = std::min(result, r->Bottom);
    }
    if (result == 99999999) result = y;
    return result;
  };
  const TLength cl = nextOf(Lefts), cr = nextOf(Rights);
  // A side equal to y has nothing ending below it, so the other decides. At y 20, bottoms 50 and
  // 40 give 40; with no floats the result is y.
  if (cl == y) return cr;
  if (cr == y) return cl;
  return std::min(cl, cr);
}
