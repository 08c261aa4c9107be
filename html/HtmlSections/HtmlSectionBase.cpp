// The section base: the do-nothing answers of a section that lays out, paints and hit-tests as
// nothing (a page break keeps them), and the registration of a section in its document's
// positions.
#include "html/HtmlSections/HtmlSectionBase.h"

#include "html/HtmlSections/HtmlSectionList.h"

TSectionBase::TSectionBase(TSectionList* document) : Document(document) {}

// Takes over only Height and ZOrder. The other fields start from their defaults, so the copy
// counts as not laid out (ContentTopY is NotLaidOutY) until its own Layout runs.
TSectionBase::TSectionBase(TSectionList* document, const TSectionBase& source)
    : Document(document), Height(source.Height), ZOrder(source.ZOrder) {}

TSectionBase* TSectionBase::CreateClone(TSectionList* document) const { return new TSectionBase(document, *this); }

// The section adds its Height to the flow but leaves position as it came, so the section after it
// begins at the same document position. With y 100 and Height 20 the content runs from 100 to 120
// and 20 is returned.
int32_t TSectionBase::Layout(TCanvas*, int32_t, int32_t y, int32_t, int32_t, int32_t, int32_t, int32_t, IndentManager*,
                             int32_t& maxWidth, int32_t& position) {
  FirstPosition = position;
  PaintHeight = Height;
  maxWidth = 0;
  ContentTopY = PaintTopY = LayoutY = y;
  ContentBottomY = y + Height;
  PaintBottomY = y + PaintHeight;
  return Height;
}

// The Y comes from the last Layout, so that must run first: before it LayoutY is 0 and the answer
// is just Height.
int32_t TSectionBase::Paint(TCanvas*, const TRect&, IndentManager*, int32_t, int32_t, int32_t) {
  return LayoutY + Height;
}

uint8_t TSectionBase::LinkAt(TCanvas*, int32_t, int32_t, TUrlTarget*&, TFormControlObj*&, std::string&) { return 0; }
bool TSectionBase::ObjectAt(int32_t, int32_t, TObject*&, int32_t&, int32_t&) { return false; }
int32_t TSectionBase::PositionAt(TCanvas*, int32_t, int32_t, int32_t&, int32_t&, int32_t&, bool&) { return -1; }
int32_t TSectionBase::FindTextForward(int32_t, const std::u16string&, bool) { return -1; }
int32_t TSectionBase::FindTextBackward(int32_t, const std::u16string&, bool) { return -1; }
int32_t TSectionBase::DocToSourcePos(int32_t) { return -1; }
int32_t TSectionBase::SourceToDocPos(int32_t, bool) { return -1; }
bool TSectionBase::PositionToPoint(TCanvas*, int32_t, int32_t&, int32_t&) { return false; }
bool TSectionBase::CharAt(int32_t, char16_t&, TObject*&) { return false; }

void TSectionBase::WidthRange(TCanvas*, int32_t& min, int32_t& max) { min = max = 0; }

// Needs a Document whose PositionList exists already.
void TSectionBase::RegisterPosition() { Document->PositionList->Add(this); }
