// Cells: adding sections (an empty text section is dropped), laying them out one below the
// other, their width range, painting, hit tests, finds and positions delegated to the sections
// in order, the float store of a table cell, a block's cell laid out at its block's place, and a
// table cell's link texts; and the contract functions of html/HtmlDocument.h that concern cells.
#include "html/HtmlSections/HtmlCells.h"

#include <algorithm>
#include <memory>

#include "html/HtmlSections/HtmlBlock.h"
#include "html/HtmlSections/HtmlSection.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "platform/runtime/TestProbes.h"

TCellBasic::TCellBasic(TSectionList* document) : Document(document) {}

// Each clone goes through AddSection again, so the drop rule for empty text holds in the copy too,
// and every section kept gets the new document rather than the source's.
TCellBasic::TCellBasic(TSectionList* document, const TCellBasic& source)
    : Document(document), OwnerTag(source.OwnerTag) {
  for (int32_t i = 0; i < source.Count(); ++i) AddSection(source.Section(i)->CreateClone(document), 0);
}

// The cell takes the section over. A text section may already be deleted when the call returns, so
// a caller must not use the pointer afterwards unless it knows the section was kept.
void TCellBasic::AddSection(TSectionBase* section, int32_t sourcePosition) {
  if (!section) return;
  if (TSection* text = section->IfText()) {
    // Finishing comes first, because the test below judges PositionCount, which has to be that of
    // a finished section.
    if (!text->Finished) text->FinishText(sourcePosition);
    // A text section without positions still matters if it is preformatted, carries an anchor or
    // clears floats. Only when none of these holds is it dropped.
    if (!text->IsPreformatted() && text->PositionCount == 0 && !text->Anchor && text->ClearSide == 0) {
      text->Detach();
      delete text;
      return;
    }
  }
  Add(section);
  section->Document = Document;
}

// Goes backwards to the last block that counts, passing over other sections and blocks with
// Positioning 1. A bottom margin is cleared only where BottomMarginIsGap marks it, so a margin
// without that mark stops the search with false. The flag is cleared with the margin, so a second
// call does not drop the same one again.
bool TCellBasic::DropTrailingMargin() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TBlock* block = Section(i)->IfBlock();
    if (!block || block->Positioning == 1) continue;
    if (block->IsListItem()) {
      if (block->BottomMarginIsGap) {
        block->BottomMarginIsGap = false;
        block->BoxSource.Values.Set(Prop::MarginBottom, 0);
      }
      // A list item hands the question on to its content, so that the gap of the last block inside
      // goes as well. The result is the content's answer alone, even if the item's own margin was
      // cleared just above.
      return block->ContentCell->DropTrailingMargin();
    }
    if (!block->BottomMarginIsGap) return false;
    block->BottomMarginIsGap = false;
    block->BoxSource.Values.Set(Prop::MarginBottom, 0);
    return true;
  }
  return false;
}

// Stacks the sections: each starts where the heights before it end. With y = 100 and heights of 20
// and 30, they are laid out at 100 and 120, and the result is 50. The sections advance position as
// they go, so its growth over the loop is the cell's PositionCount. maxWidth comes back as the
// widest section, or 0 for an empty cell.
int32_t TCellBasic::LayoutSections(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY,
                                   int32_t availableWidth, int32_t availableHeight, int32_t fallbackHeight,
                                   int32_t& maxWidth, int32_t& position) {
  LayoutY = y;
  FirstPosition = position;
  TLength total = 0;
  maxWidth = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    int32_t sectionMax = 0;
    total += Section(i)->Layout(canvas, x, y + total, refX, refY, availableWidth, availableHeight, fallbackHeight,
                                Floats, sectionMax, position);
    maxWidth = std::max(maxWidth, sectionMax);
  }
  PositionCount = position - FirstPosition;
  return total;
}

int32_t TCellBasic::Layout(TCanvas* canvas, int32_t y, int32_t availableWidth, int32_t availableHeight,
                           int32_t fallbackHeight, int32_t& maxWidth, int32_t& position) {
  return LayoutSections(canvas, 0, y, 0, 0, availableWidth, availableHeight, fallbackHeight, maxWidth, position);
}

// As the sections stand below one another, the widest decides and nothing is summed: ranges of 50
// to 200 and 80 to 120 give 80 to 200. The answer is kept for as long as Document->LayoutCount
// stays the same, so content changed within one pass would still get the old range.
void TCellBasic::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  // Every block asks for its content's range as it is laid out, and its own range takes in those
  // of all the blocks inside it: without the answer kept for the layout, blocks nested a thousand
  // deep would go over the innermost a thousand times.
  if (FRangePass == Document->LayoutCount) {
    min = FRangeMin;
    max = FRangeMax;
    return;
  }
  min = max = 0;
  TV_PROBE(ModelSteps, static_cast<uint64_t>(Count()));
  for (int32_t i = 0; i < Count(); ++i) {
    int32_t sectionMin = 0, sectionMax = 0;
    Section(i)->WidthRange(canvas, sectionMin, sectionMax);
    min = std::max(min, sectionMin);
    max = std::max(max, sectionMax);
  }
  // The pass is marked only once the loop is through, so an exception on the way leaves no
  // half-made range behind as valid.
  FRangePass = Document->LayoutCount;
  FRangeMin = min;
  FRangeMax = max;
}

// The result is what the last section returned, or y itself where the cell has no sections. Each
// section knows its own vertical place from the layout, so y is not passed on.
int32_t TCellBasic::Paint(TCanvas* canvas, const TRect& clip, int32_t, int32_t x, int32_t y, int32_t refX,
                          int32_t refY) {
  int32_t result = y;
  for (int32_t i = 0; i < Count(); ++i) result = Section(i)->Paint(canvas, clip, Floats, x, refX, refY);
  return result;
}

namespace {
// The bottom is exclusive: with sections painted at 100 to 120 and 120 to 150, y = 120 belongs to
// the second alone.
bool InPaintRange(const TSectionBase* s, int32_t y) { return s->PaintTopY <= y && y < s->PaintBottomY; }
}  // namespace

// The first section under y that reports any flag wins. The target and the control are cleared
// beforehand, but title is not, so the caller has to set it up itself.
uint8_t TCellBasic::LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                           std::string& title) {
  urlTarget = nullptr;
  formControl = nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!InPaintRange(Section(i), y)) continue;
    if (uint8_t flags = Section(i)->LinkAt(canvas, x, y, urlTarget, formControl, title)) return flags;
  }
  return 0;
}

bool TCellBasic::ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) {
  obj = nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (InPaintRange(Section(i), y) && Section(i)->ObjectAt(x, y, obj, objX, objY)) return true;
  return false;
}

// Gives -1 if no section at this height has a position for the point. A section that declines does
// not end the search, as the paint ranges of sections can overlap.
int32_t TCellBasic::PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY,
                               int32_t& caretHeight, bool& inText) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (!InPaintRange(Section(i), y)) continue;
    int32_t p = Section(i)->PositionAt(canvas, x, y, caretX, caretY, caretHeight, inText);
    if (p >= 0) return p;
  }
  return -1;
}

void TCellBasic::RegisterPositions() {
  for (int32_t i = 0; i < Count(); ++i) Section(i)->RegisterPosition();
}

// Sections hold their positions in ascending order, so the first hit in list order is the nearest
// one after `from`. FindTextBackward goes through them from the end for the same reason.
int32_t TCellBasic::FindTextForward(int32_t from, const std::u16string& text, bool matchCase) {
  for (int32_t i = 0; i < Count(); ++i)
    if (int32_t p = Section(i)->FindTextForward(from, text, matchCase); p >= 0) return p;
  return -1;
}

int32_t TCellBasic::FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (int32_t p = Section(i)->FindTextBackward(from, text, matchCase); p >= 0) return p;
  return -1;
}

int32_t TCellBasic::DocToSourcePos(int32_t position) {
  for (int32_t i = 0; i < Count(); ++i)
    if (int32_t p = Section(i)->DocToSourcePos(position); p >= 0) return p;
  return -1;
}

// The direction settles which section answers when several could: the last one when going
// backward, the first one otherwise.
int32_t TCellBasic::SourceToDocPos(int32_t sourcePosition, bool backward) {
  if (backward) {
    for (int32_t i = Count() - 1; i >= 0; --i)
      if (int32_t p = Section(i)->SourceToDocPos(sourcePosition, true); p >= 0) return p;
  } else {
    for (int32_t i = 0; i < Count(); ++i)
      if (int32_t p = Section(i)->SourceToDocPos(sourcePosition, false); p >= 0) return p;
  }
  return -1;
}

bool TCellBasic::PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) {
  for (int32_t i = 0; i < Count(); ++i)
    if (Section(i)->PositionToPoint(canvas, position, x, y)) return true;
  return false;
}

bool TCellBasic::CharAt(int32_t position, char16_t& ch, TObject*& section) {
  // The position just behind the last one is let through as well: with FirstPosition 10 and
  // PositionCount 5, 10 to 15 pass. The sections then decide whether there is a character.
  if (position < FirstPosition || position > FirstPosition + PositionCount) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (Section(i)->CharAt(position, ch, section)) return true;
  return false;
}

// The selection runs from start up to but not including end. For 10 to 20, a section covering 0 to
// 9 is skipped, and one that begins at 20 ends the loop. That early end relies on the sections'
// ascending positions.
void TCellBasic::CopySelection() {
  const int32_t start = Document->SelectionStart, end = Document->SelectionEnd;
  if (start >= end) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TSectionBase* s = Section(i);
    if (s->FirstPosition + s->PositionCount <= start) continue;
    if (s->FirstPosition >= end) break;
    s->CopySelection();
  }
}

// Floats points into this very object, so each constructor sets it for its own cell. A pointer
// taken over from a source would lead into the other cell's store.
TCell::TCell(TSectionList* document) : TCellBasic(document) { Floats = &FFloatStore; }

TCell::TCell(TSectionList* document, const TCell& source) : TCellBasic(document, source) { Floats = &FFloatStore; }

// Members are destroyed before the base class, so without this call FFloatStore would be gone by
// the time the base list deletes the sections.
TCell::~TCell() {
  TFreeList::Clear();  // the sections go before the float manager they may point at
}

// Starts with an empty float store that covers 0 to availableWidth. Records for the two edges
// stand only while the sections are laid out. The height also takes in floats that reach below the
// text: sections 40 high with a float ending 100 below LayoutY give 100.
int32_t TCell::Layout(TCanvas* canvas, int32_t y, int32_t availableWidth, int32_t availableHeight,
                      int32_t fallbackHeight, int32_t& maxWidth, int32_t& position) {
  Floats->Clear();
  Floats->Init(0, availableWidth);
  Floats->Width = availableWidth;
  Floats->CurrentOwner = this;
  const int32_t left = Floats->AddLeft(0, y);
  const int32_t right = Floats->AddRight(availableWidth, y);
  const int32_t h = TCellBasic::Layout(canvas, y, availableWidth, availableHeight, fallbackHeight, maxWidth, position);
  Floats->DeleteRight(right);
  Floats->DeleteLeft(left);
  const int32_t bottom = Floats->ImageBottom();
  Floats->CurrentOwner = nullptr;
  // LayoutY was set by the base layout above, so this difference is right only after that call.
  return std::max<int32_t>(h, bottom - LayoutY);
}

// Layout worked from x = 0. Here the float manager is moved to where the cell stands now, with the
// width the last Layout stored, so a Layout must have come before.
int32_t TCell::Paint(TCanvas* canvas, const TRect& clip, int32_t width, int32_t x, int32_t y, int32_t refX,
                     int32_t refY) {
  Floats->Init(x, x + Floats->Width);
  PaintY = y;
  return TCellBasic::Paint(canvas, clip, width, x, y, refX, refY);
}

// Unlike the virtual Layout, this one returns no height: the block reads ContentBottomY and the
// paint range instead. All three are collected from the sections after each has been laid out.
void TBlockCell::Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                        int32_t availableHeight, int32_t fallbackHeight, int32_t& maxWidth, int32_t& position) {
  LayoutY = y;
  FirstPosition = position;
  TLength total = 0;
  maxWidth = 0;
  ContentBottomY = 0;
  // A start above any usual top, for the minimum below. A cell without sections keeps it, with a
  // bottom of 0, which makes an empty paint range.
  PaintTopY = 990000;
  PaintBottomY = 0;
  const bool keepWidth = Block && Block->KeepWidth;
  for (int32_t i = 0; i < Count(); ++i) {
    TSectionBase* s = Section(i);
    int32_t sectionMax = 0;
    total += s->Layout(canvas, x, y + total, refX, refY, availableWidth, availableHeight, fallbackHeight, Floats,
                       sectionMax, position);
    // A block that keeps its width reports the width it was offered, whatever its content needs.
    // This happens per section, so an empty cell still reports 0.
    maxWidth = keepWidth ? availableWidth : std::max(maxWidth, sectionMax);
    TBlock* block = s->IfBlock();
    // A block with Positioning 1 does not make the content taller, but it does count for the paint
    // range below, so that it is still painted and hit.
    if (!block || block->Positioning != 1) ContentBottomY = std::max(ContentBottomY, s->ContentBottomY);
    PaintTopY = std::min(PaintTopY, s->PaintTopY);
    PaintBottomY = std::max(PaintBottomY, s->PaintBottomY);
  }
  PositionCount = position - FirstPosition;
}

TCellObjCell::TCellObjCell(TSectionList* document) : TCell(document) {}

// The copy takes over the rectangle but not the title and link texts: FLink stays null and the
// accessors give empty strings.
TCellObjCell::TCellObjCell(TSectionList* document, const TCellObjCell& source)
    : TCell(document, source), CellRect(source.CellRect) {}

// The sections answer first, and the cell's own title and link fill in only what they left open. A
// link inside the cell therefore wins over the cell-wide one, while the cell's title can still
// join it. Flag 1 goes with a target and flag 4 with a title. The new TUrlTarget passes to the
// caller.
uint8_t TCellObjCell::LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget,
                             TFormControlObj*& formControl, std::string& title) {
  uint8_t flags = TCellBasic::LinkAt(canvas, x, y, urlTarget, formControl, title);
  // CellRect has no scrolling in it, while y counts from the top of the document, so ScrollY comes
  // off first.
  if (PtInRect(&CellRect, Point(x, y - Document->ScrollY))) {
    if (!(flags & 4) && !Title().empty()) {
      title = Title();
      flags |= 4;
    }
    if (!(flags & 1) && !Url().empty()) {
      urlTarget = new TUrlTarget;
      urlTarget->Url = Url();
      urlTarget->Target = Target();
      flags |= 1;
    }
  }
  return flags;
}

const std::string& TCellObjCell::NoText() {
  static const std::string empty;
  return empty;
}

// An empty text for a cell without texts changes nothing the accessors return, so nothing is
// allocated. Once the texts exist, an empty value is stored, which is how one is cleared.
void TCellObjCell::SetText(std::string TLinkTexts::*field, const std::string& value) {
  if (!FLink && value.empty()) return;
  if (!FLink) FLink = std::make_unique<TLinkTexts>();
  (*FLink).*field = value;
}

// ---- contract: cells ----

void AddSection(TCellBasic* cell, TSectionBase* section, int32_t sourcePosition) {
  cell->AddSection(section, sourcePosition);
}
bool IsEmpty(TCellBasic* cell) { return cell->Count() == 0; }
void RemoveSection(TCellBasic* cell, TSectionBase* section) { cell->Remove(section); }
bool DropTrailingMargin(TCellBasic* cell) { return cell->DropTrailingMargin(); }
// For a section that no cell owns. A text section is detached before it is deleted, just as in
// AddSection.
void FreeSection(TSectionBase* section) {
  if (!section) return;
  if (TSection* text = section->IfText()) text->Detach();
  delete section;
}
