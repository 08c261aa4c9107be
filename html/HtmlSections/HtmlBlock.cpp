// Blocks: the CSS box of every block element with its margins collapsed at construction, its
// content width resolved, floats, clearance and relative or absolute positioning, children in
// z-order, borders and page breaks; the BODY block; list items with their markers, rule blocks,
// table blocks and the caption-and-table block.
#include "html/HtmlSections/HtmlBlock.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlPrint.h"
#include "html/HtmlSections/HtmlBackground.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlSections/HtmlTable.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlStyles/HtmlBorders.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "html/HtmlSymbols.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TestProbes.h"

namespace {

// Searching backwards from index 0 can match at the very start of the string alone, so a long text
// is not scanned for the prefix.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A value held as text or as a float reads as 0 here. Callers that must tell "not given" from a
// real 0 use StyleGives instead.
int32_t IntValue(const TPropValue& v) { return IsInt(v) ? IntOf(v) : 0; }

// Whether the element's style gives the property a value.
bool StyleGives(const TPropValue& v) { return IsText(v) || IsFloat(v) || (IsInt(v) && IntValue(v) != NotGiven); }

// Yields the codes used for justification in these blocks: 1 left, 2 centre, 3 right. The
// comparison is exact, so any other value, "justify" included, falls back to 1.
uint8_t JustifyOf(TProperties* properties) {
  const std::string& align = TextOf(properties->Values[Prop::TextAlign]);
  return align == "center" ? 2 : align == "right" ? 3 : 1;
}

// Relies on the four border style properties having consecutive numbers from top to left. One side
// with a style is enough to make the answer true.
bool SideStyleGiven(const TBoxValues& box) {
  for (int32_t i = Prop::BorderTopStyle; i <= Prop::BorderLeftStyle; ++i)
    if (IntValue(box.Values.Get(i)) != 0) return true;
  return false;
}

// The width of a table given `given` pixels: at least its narrowest, and kept as its given width.
int32_t GiveTableWidth(TCanvas* canvas, ThtmlTable& table, int32_t given) {
  // The wish is stored before WidthRange runs, so the table is measured with it in place, and is
  // then raised to the narrowest width. A wish of 100 for a table that cannot go below 140 leaves
  // 140 in the table and in the result.
  table.GivenWidth = given;
  int32_t min = 0, max = 0;
  table.WidthRange(canvas, min, max);
  table.GivenWidth = std::max(min, given);
  return table.GivenWidth;
}

// The width of a table of no width of its own in `available` pixels: its widest where that fits,
// else all there is, but never less than its narrowest.
int32_t AutoTableWidth(TCanvas* canvas, ThtmlTable& table, int32_t available) {
  // With 300 pixels available, a table ranging from 100 to 250 gets 250, one from 100 to 500 gets
  // 300, and one from 350 to 500 gets 350 and sticks out of its container.
  int32_t min = 0, max = 0;
  table.WidthRange(canvas, min, max);
  return available >= max ? max : available > min ? available : min;
}
}  // namespace

// ---- construction ----

TBlock::TBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell, TAttributeList* attributes)
    : TBlock(document, properties, containingCell, attributes, bkPlain) {}

// The kind decides what the base leaves to derived classes. A body hands its background image to
// the document and the caption wrapper has none, so neither makes one here. The two table kinds
// skip the margin collapsing: a table block does it at the end of its own constructor, once its
// attributes are known, and the caption wrapper copies the margins its table block has already
// collapsed.
TBlock::TBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell, TAttributeList* attributes,
               TBlockKind kind)
    : TSectionBase(document), ContentCell(new TBlockCell(document)), ContainingCell(containingCell) {
  EnsureFontSizes(properties);
  ContentCell->OwnerTag = properties->Tag;
  ContentCell->Block = this;
  BoxSource = properties->GetBoxValues();
  uint8_t clear = 0;
  if (properties->GetClear(clear)) Clear = clear;
  ElementAlign side = ANone;
  Float = properties->GetFloat(side) ? static_cast<uint8_t>(side) : 0;
  BorderStyle = properties->GetBorderStyle();
  EmSize = properties->EmSize;
  ExSize = properties->ExSize;
  DisplayNone = properties->DisplayNone();
  Title = properties->Title;
  std::string image;
  if (kind != bkBody && kind != bkTableAndCaption && properties->GetBackgroundImage(image) && !image.empty()) {
    BackgroundImage = new TImageObj(document, image);
    BackgroundPos = properties->GetBackgroundPos(EmSize, ExSize);
  }
  Positioning = static_cast<uint8_t>(properties->GetPosition());
  // A block with Positioning 1 is out of the flow, so it must not also register itself as a float
  // during Layout.
  if (Positioning == 1) Float = 0;
  Visibility = static_cast<uint8_t>(properties->GetVisibility());
  properties->GetPageBreaks(BreakBefore, BreakAfter, KeepTogether);
  if (Positioning != 0) {
    // The factor of 10 leaves room between neighbouring z-indexes. A float, or a block of
    // Positioning 1, with z-index 0 gets ZOrder 1: above the flow content at 0, yet below z-index
    // 1, which becomes 10.
    ZOrder = properties->GetZIndex() * 10;
    if (Positioning == 1 && ZOrder == 0) ZOrder = 1;
  }
  if (Positioning == 1) {
    // Content of an absolutely positioned block must not wrap around the floats outside it, so the
    // block owns a separate indent manager. The content cell merely points to it; the destructor
    // deletes it here.
    FOwnFloats = new IndentManager;
    ContentCell->Floats = FOwnFloats;
  }
  if (Float != 0 && ZOrder == 0) ZOrder = 1;
  TagClass = TSharedText::Name(properties->Tag.Text() + "." + properties->ElementClass.Text());
  // CollapseMargins reads Positioning, Float, TagClass and ContainingCell, so those have to be set
  // before this call.
  if (kind != bkTable && kind != bkTableAndCaption) CollapseMargins(BoxSource);
  if (attributes) {
    const std::string id = attributes->GetID();
    // The name list refers to the block by a plain pointer, so that an anchor can be found by its
    // id.
    if (!id.empty()) document->IDNameList->AddObject(id, this);
  }
  // This is a starting value. ResolveContentWidth and WidthRange work KeepWidth out again from the
  // overflow flag and the converted width.
  FOverflowHidden = KeepWidth = properties->IsOverflowHidden();
  Justify = JustifyOf(properties);
}

// Copies a block for another document. The margins in the source are already collapsed, so they
// are taken over as they are and no sibling is looked at again; that is why the copy can do
// without a containing cell.
TBlock::TBlock(TSectionList* document, const TBlock& source)
    : TSectionBase(document, source),
      ContentCell(new TBlockCell(document, *source.ContentCell)),
      EmSize(source.EmSize),
      ExSize(source.ExSize),
      BorderStyle(source.BorderStyle),
      Float(source.Float),
      Clear(source.Clear),
      BackgroundPos(source.BackgroundPos),
      Positioning(source.Positioning),
      Visibility(source.Visibility),
      BottomMarginIsGap(source.BottomMarginIsGap),
      BreakBefore(source.BreakBefore),
      BreakAfter(source.BreakAfter),
      KeepTogether(source.KeepTogether),
      DisplayNone(source.DisplayNone),
      KeepWidth(source.KeepWidth),
      Justify(source.Justify),
      BoxSource(source.BoxSource),
      ContainingCell(nullptr),
      TagClass(source.TagClass),
      Title(source.Title),
      FOverflowHidden(source.FOverflowHidden) {
  std::copy(std::begin(source.FBox), std::end(source.FBox), FBox);
  // The copied cell has to lead back to this block, not to the block it was copied from.
  ContentCell->Block = this;
  // Without background printing the image object is not copied, so the copy has nothing to fetch
  // or tile.
  if (source.BackgroundImage && document->PrintBackgrounds)
    BackgroundImage = new TImageObj(document, *source.BackgroundImage);
  if (Positioning == 1) {
    // The copy needs its own indent manager: both blocks delete theirs, so sharing the source's
    // would free it twice.
    FOwnFloats = new IndentManager;
    ContentCell->Floats = FOwnFloats;
  }
}

// The block owns its images, tiling bitmaps, content cell and private indent manager, and deleting
// the ones that are null does nothing. The manager goes after the cell, which holds a pointer to
// it.
TBlock::~TBlock() {
  delete BackgroundImage;
  delete TiledImage;
  delete TiledMask;
  delete WorkBitmap;
  delete ContentCell;
  delete FOwnFloats;
}

TSectionBase* TBlock::CreateClone(TSectionList* document) const { return new TBlock(document, *this); }

// Works out the vertical margins once, as the block is built, against the section before it in the
// containing cell. The result goes back into the box as pixels. This depends on blocks being
// constructed in document order, after the preceding section has joined the cell.
void TBlock::CollapseMargins(TBoxValues& box) {
  TBoxPixels pixels;
  bool topGap = false, bottomGap = false;
  // No layout width is known during construction, so a fixed 400 is passed where ConvertBox later
  // passes the real width.
  VertMarginsToPixels(box, 400, EmSize, ExSize, pixels, topGap, bottomGap);
  int32_t top = pixels.Values[Prop::MarginTop];
  const int32_t bottom = pixels.Values[Prop::MarginBottom];
  BottomMarginIsGap = bottomGap;
  FTopMarginIsGap = topGap;
  if (Positioning == 1) {
    if (topGap) top = 0;
  } else if (Float == 0 && ContainingCell) {
    TSectionBase* previous = nullptr;
    // Walks back over blocks of Positioning 1, which take no room in the flow and so cannot
    // separate two margins. A section that is no block, such as text, ends the search as well.
    for (int32_t i = ContainingCell->Count() - 1; i >= 0 && !previous; --i) {
      const TBlock* block = ContainingCell->Section(i)->IfBlock();
      if (!block || block->Positioning != 1) previous = ContainingCell->Section(i);
    }
    if (!previous) {
      // The first section in its cell has no neighbour to collapse with. A gap margin is dropped.
      // Directly in the body the owner's top margin counts towards this one: with 8 on the body
      // and 20 here, 12 remain, so the text starts at 20 and not at 28.
      if (topGap) {
        top = 0;
      } else if (ContainingCell->OwnerTag == "default" || ContainingCell->OwnerTag == "body") {
        const int32_t owner =
            ContainingCell->Block ? IntValue(ContainingCell->Block->BoxSource.Values.Get(Prop::MarginTop)) : 0;
        top = std::max(0, top - owner);
      }
    } else if (TBlock* block = previous->IfBlock()) {
      // Margins next to a floated table are not merged, so the table keeps its bottom margin.
      if (block->HoldsTable() && block->Float != 0) {
        if (topGap) top = 0;
      } else {
        // The whole distance moves into this block's top margin and the earlier block's bottom
        // margin becomes 0; leaving both would count the distance twice. Bottom 10 and top 16 give
        // 16, -5 and -8 give -8, and 20 and -5 give 15.
        const int32_t a = IntValue(block->BoxSource.Values.Get(Prop::MarginBottom));
        // The block before is written for the last time here: share its values now, so that a
        // set shared is not copied for this one write and looked up again.
        block->BoxSource.Values.Set(Prop::MarginBottom, 0);
        block->BoxSource.Values.Share();
        const int32_t b = top;
        if (a >= 0 && b >= 0)
          top = std::max(a, b);
        else if (a < 0 && b < 0)
          top = std::min(a, b);
        else
          top = a + b;
      }
    } else if (ContainingCell->OwnerTag == "li" && topGap &&
               (StartsWith(TagClass, "ul.") || StartsWith(TagClass, "ol."))) {
      top = 0;
    }
  }
  // Storing plain integers matters: the next sibling reads this bottom margin through IntValue,
  // which would see a text such as "1em" as 0.
  box.Values.Set(Prop::MarginTop, top);
  box.Values.Set(Prop::MarginBottom, bottom);
}

// Fills FBox with pixels and returns how many of the width and the two side margins are auto,
// which ResolveContentWidth uses to choose its case. The document remembers one conversion, so a
// run of blocks with the same shared style and the same room converts once.
int32_t TBlock::ConvertBox(int32_t width, int32_t height) {
  // The conversion keeps what it does not convert (a border width of no style, the vertical
  // margins until their own step): it starts from the block's pixels, which are part of what the
  // last conversion is known by. Values not shared are one block's own (a table's): no other
  // block converts them, and they are not kept.
  TSectionList::TBoxConversion& last = Document->LastBoxConversion;
  const bool shared = BoxSource.Values.Shared();
  // Everything the result depends on is compared: the values, the space, both font sizes and the
  // pixels FBox held before. Leaving one out would give a block the box of a different one.
  if (shared && last.Made && last.Source.Values.SameSlots(BoxSource.Values) && last.Width == width &&
      last.Height == height && last.EmSize == EmSize && last.ExSize == ExSize &&
      std::equal(std::begin(FBox), std::end(FBox), last.Before)) {
    std::copy(std::begin(last.After), std::end(last.After), FBox);
    return last.AutoCount;
  }
  TV_PROBE(BoxConversions, 1);
  TBoxPixels pixels;
  std::copy(std::begin(FBox), std::end(FBox), pixels.Values + TBoxValues::First);
  int32_t autoCount = 0;
  MarginsToPixels(BoxSource, width, height, EmSize, ExSize, pixels, autoCount);
  bool topGap = false, bottomGap = false;
  VertMarginsToPixels(BoxSource, width, EmSize, ExSize, pixels, topGap, bottomGap);
  if (shared) {
    last.Source = BoxSource;
    last.Width = width;
    last.Height = height;
    last.EmSize = EmSize;
    last.ExSize = ExSize;
    // The starting pixels must be saved before FBox is overwritten below, since the next lookup
    // compares against them.
    std::copy(std::begin(FBox), std::end(FBox), last.Before);
    std::copy(pixels.Values + TBoxValues::First, pixels.Values + TBoxValues::Last + 1, last.After);
    last.AutoCount = autoCount;
    last.Made = true;
  }
  std::copy(pixels.Values + TBoxValues::First, pixels.Values + TBoxValues::Last + 1, FBox);
  return autoCount;
}

// These sums add the margins as they stand, so AutoLength must have been replaced in the margins
// before they are called. HorzPB leaves the margins out and can therefore be used while the
// margins are still being resolved.
TLength TBlock::LeftMPB() const { return Box(Prop::MarginLeft) + Box(Prop::PaddingLeft) + Box(Prop::BorderLeftWidth); }
TLength TBlock::RightMPB() const {
  return Box(Prop::MarginRight) + Box(Prop::PaddingRight) + Box(Prop::BorderRightWidth);
}
TLength TBlock::HorzPB() const {
  return Box(Prop::PaddingLeft) + Box(Prop::PaddingRight) + Box(Prop::BorderLeftWidth) + Box(Prop::BorderRightWidth);
}

// ---- widths ----

int32_t TBlock::ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t, int32_t autoCount) {
  // Settles width and side margins together and writes them back into FBox, leaving no AutoLength
  // in them. In Layout it runs after the offsets are known, because the width of an absolute block
  // depends on LeftOffset.
  int32_t min = 0, max = 0;
  ContentCell->WidthRange(canvas, min, max);
  TLength& width = Box(Prop::Width);
  TLength& left = Box(Prop::MarginLeft);
  TLength& right = Box(Prop::MarginRight);
  // Only a hidden overflow with a real width above 20 pixels fixes the width. Then wide content
  // does not stretch the block, and PaintBox clips it instead.
  KeepWidth = FOverflowHidden && width != AutoLength && width > 20;
  const TLength pbh = HorzPB();
  // The width when none is given. With 500 available, 20 of padding and border and margins of 10
  // and 10, the room is 460. A float shrinks to its content, so one at most 200 wide gets 200; a
  // flow block takes 460, or more if its content cannot go that narrow. The lambda reads the
  // margins by reference, so a margin set to 0 before the call counts as 0.
  auto fromSpace = [&] {
    const TLength room =
        availableWidth - pbh - (left == AutoLength ? TLength(0) : left) - (right == AutoLength ? TLength(0) : right);
    if (Positioning == 1) return std::max<int32_t>(min, room - LeftOffset);
    if (Float != 0) return std::min<int32_t>(max, room);
    return std::max<int32_t>(min, room);
  };
  switch (autoCount) {
    case 0:
      if (!KeepWidth) width = std::max<int32_t>(width, min);
      // Nothing is auto and both margins are 0, so the block's own text alignment moves it. For a
      // width of 400 in 600 with no padding, 200 are free: centring puts 100 on both sides, right
      // alignment puts 200 on the left.
      if (Positioning == 0 && Float == 0 && left == 0 && right == 0 && (Justify == 2 || Justify == 3)) {
        const int32_t free = std::max<int32_t>(0, availableWidth - width - pbh);
        if (Justify == 2)
          left = right = free / 2;
        else
          left = free;
      }
      break;
    case 1:
      if (width == AutoLength) {
        width = fromSpace();
      } else {
        // One auto margin takes up the rest of the line. An auto left margin pushes the block to
        // the right; an auto right margin is filled up in the same way, except on a float, which
        // should not claim the remaining space.
        if (!KeepWidth) width = std::max<int32_t>(width, min);
        if (right != AutoLength)
          left = std::max<int32_t>(0, availableWidth - pbh - right - width);
        else if (Float == 0)
          right = std::max<int32_t>(0, availableWidth - pbh - left - width);
        else
          right = 0;
      }
      break;
    case 2:
      // With the width and one margin auto, that margin becomes 0 first and the width takes the
      // room. With both margins auto the block is centred: a width of 400 in 600 leaves 100 on
      // either side. If the block is wider than the room, both margins are 0.
      if (width == AutoLength) {
        (left == AutoLength ? left : right) = 0;
        width = fromSpace();
      } else {
        if (!KeepWidth) width = std::max<int32_t>(width, min);
        left = right = std::max<int32_t>(0, availableWidth - width - pbh) / 2;
      }
      break;
    // Width and both margins are auto: the margins give way and the width is taken from the
    // available space.
    default:
      left = right = 0;
      width = fromSpace();
  }
  if (left == AutoLength) left = 0;
  if (right == AutoLength) right = 0;
  return width;
}

// Reports the narrowest and widest outer width to whoever sizes the container. Hidden blocks and
// those of Positioning 1 report 0, as they take no width from it. This overwrites FBox, and Layout
// converts the box again for the real width.
void TBlock::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  min = max = 0;
  if (DisplayNone || Positioning == 1) return;
  ConvertBox(0, 400);
  TLength& width = Box(Prop::Width);
  KeepWidth = FOverflowHidden && width != AutoLength && width > 20;
  // The sums below need plain numbers. After this a width of 0 means that no width is given.
  for (int32_t i : {Prop::MarginLeft, Prop::MarginRight, Prop::Width})
    if (Box(i) == AutoLength) Box(i) = 0;
  int32_t contentMin = width, contentMax = width;
  if (!KeepWidth) ContentCell->WidthRange(canvas, contentMin, contentMax);
  const TLength hpb = LeftMPB() + RightMPB();
  // With 20 of margin, padding and border and content from 50 to 300, the range is 70 to 320. A
  // given width of 200 makes it 220 for both ends, since such a block does not grow with its
  // content.
  min = hpb + std::max<int32_t>(contentMin, width);
  max = width > 0 ? min : int32_t{hpb + std::max<int32_t>(contentMax, width)};
}

// ---- layout ----

void TBlock::FetchBackground() {
  // Runs at the end of a layout. An image that turns out to be missing is deleted, so later
  // layouts do not ask for it again. Otherwise the flag tells the painting code that a tiling it
  // may hold is no longer current.
  if (!BackgroundImage || !Document->ShowImages) return;
  BackgroundImage->Layout(Document, nullptr, nullptr, 0, 0);
  if (BackgroundImage->Image == MissingImageBitmap) {
    delete BackgroundImage;
    BackgroundImage = nullptr;
    return;
  }
  BackgroundImage->IsBackground = true;
  BackgroundImageNew = true;
}

// Places the block at y and returns the height it takes in the flow. The order is fixed:
// clearance, box conversion, offsets, width, then the content, whose bottom decides the height.
// `position` runs on through the document's characters, so FirstPosition and PositionCount mark
// this block's share. `refX` and `refY` are the origin for absolute positioning.
int32_t TBlock::Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                       int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                       int32_t& position) {
  if (DisplayNone) {
    // A block that is not displayed takes no room and no character positions: `position` is handed
    // on unchanged.
    Height = PaintHeight = ContentBottomY = PaintBottomY = maxWidth = 0;
    FirstPosition = position;
    PositionCount = 0;
    LayoutY = ContentTopY = PaintTopY = y;
    return 0;
  }
  LayoutY = y;
  int32_t leftClear = 0, rightClear = 0;
  floats->GetClearY(leftClear, rightClear);
  // Clearance is the distance down to the end of the floats on the cleared side, and 0 if they
  // have already ended. With a clear position of 101 and y at 60, it is 40. Clear is 1 for left, 2
  // for right, and 3 for the lower of the two.
  const int32_t l = std::max(0, leftClear - 1 - y), r = std::max(0, rightClear - 1 - y);
  ClearanceOffset = Clear == 1 ? l : Clear == 2 ? r : Clear == 3 ? std::max(l, r) : 0;
  FirstPosition = position;
  maxWidth = availableWidth;
  const int32_t autoCount = ConvertBox(availableWidth, availableHeight);
  TopOffset = Box(Prop::Top);
  LeftOffset = Box(Prop::Left);
  if (Positioning == 2) {
    if (TopOffset == AutoLength) TopOffset = 0;
    if (LeftOffset == AutoLength) LeftOffset = 0;
  } else if (Positioning == 1) {
    if (TopOffset == AutoLength) TopOffset = 0;
    if (LeftOffset == AutoLength) {
      // Without a left offset the right one decides, provided width and margins are real numbers,
      // hence the test for no auto values. With 500 available, right 20, width 100, no margins and
      // 10 of padding and border, the left offset is 370.
      if (Box(Prop::Right) != AutoLength && autoCount == 0)
        LeftOffset = availableWidth - Box(Prop::Right) - Box(Prop::Width) - Box(Prop::MarginRight) -
                     Box(Prop::MarginLeft) - HorzPB();
      else
        LeftOffset = 0;
    }
    // From here on the block leaves its place in the flow and counts from the reference origin.
    // LayoutY was set earlier and still holds the flow position.
    x = LeftOffset;
    y = TopOffset + refY;
  } else {
    TopOffset = LeftOffset = 0;
  }
  ContentWidth = ResolveContentWidth(canvas, availableWidth, availableHeight, autoCount);

  IndentManager* contentFloats = floats;
  if (Positioning == 1) {
    // The surrounding manager is kept because PaintChildren needs its left edge. The private one
    // is cleared so that a repeated layout does not meet the floats of the previous one, and it
    // starts at 0 with the content's width.
    OuterFloats = floats;
    contentFloats = FOwnFloats;
    contentFloats->Clear();
    contentFloats->Init(0, ContentWidth);
    contentFloats->Width = ContentWidth;
  }
  ContentCell->Floats = contentFloats;
  // Floats that the content adds are to belong to this block, so it is the current owner until its
  // content is done; the previous owner returns afterwards.
  TObject* const savedOwner = contentFloats->CurrentOwner;
  contentFloats->CurrentOwner = this;

  const TLength marginTop = Box(Prop::MarginTop);
  // A negative top margin pulls the painted area above the flow position: at y 100, a margin of
  // -10 gives 90, while a positive margin leaves 100.
  PaintTopY = y + ClearanceOffset + std::min<int32_t>(marginTop, 0);
  const TLength h = y + ClearanceOffset;
  // A float moves next to the floats already present at its height. On the right it is measured
  // from the far side: with x at 0, the right side at 600, 10 of right margin, padding and border
  // and a width of 150, the content starts at 440. The offset is kept relative to x, because Paint
  // is given a new x.
  if (Float == ALeft)
    ContentLeftOffset = std::max<TLength>(x, floats->LeftIndent(h)) - x + LeftMPB();
  else if (Float == ARight)
    ContentLeftOffset =
        std::min<TLength>(TPageLength(x) + availableWidth, floats->RightSide(h)) - x - RightMPB() - ContentWidth;
  else
    ContentLeftOffset = LeftMPB();
  ContentTopY = y + ClearanceOffset + marginTop + Box(Prop::PaddingTop) + Box(Prop::BorderTopWidth);
  const TLength contentX = x + ContentLeftOffset;
  ContentLeftX = contentX;
  // Limits the lines of the content to this block's content box. Both records are removed after
  // the content is laid out; if they stayed, the following siblings would be squeezed into this
  // box too.
  const int32_t leftRecord = contentFloats->AddLeft(contentX, ContentTopY);
  const int32_t rightRecord = contentFloats->AddRight(contentX + ContentWidth, ContentTopY);

  const int32_t height = Box(Prop::Height);
  const int32_t contentHeight = height;
  // The height handed down as a base for the content: the block's own if it has one, else the
  // available one, else the one the caller falls back on.
  const int32_t contentFallback = height >= 1 ? height : availableHeight >= 1 ? availableHeight : fallbackHeight;
  int32_t contentY = ContentTopY, contentRefX = refX, contentRefY = refY;
  // A positioned block becomes the origin for absolutely placed content inside it. A relative one
  // lays its content out at the shifted place, and an absolute one sets the origin at the inner
  // edge of its border.
  if (Positioning == 2) {
    contentY = contentRefY = ContentTopY + TopOffset;
  } else if (Positioning == 1) {
    contentRefY = refY + TopOffset + marginTop + Box(Prop::BorderTopWidth);
    contentRefX = refX + LeftOffset + Box(Prop::MarginLeft) + Box(Prop::BorderLeftWidth);
  }
  int32_t contentMax = 0;
  ContentCell->Layout(canvas, contentX, contentY, contentRefX, contentRefY, ContentWidth, contentHeight,
                      contentFallback, contentMax, position);
  PositionCount = position - FirstPosition;
  if (Positioning == 0)
    maxWidth = contentMax + RightMPB() + ContentLeftOffset;
  else
    maxWidth = TPageLength(contentMax) + LeftMPB() + RightMPB() + LeftOffset - Box(Prop::MarginRight) - x;

  // The shift of a relative block is taken out again, since the flow keeps the unshifted space.
  // With TopOffset 30, content ending at 230 counts as ending at 200.
  ContentBottom =
      std::max<int32_t>(ContentTopY, ContentCell->ContentBottomY - (Positioning == 2 ? int32_t{TopOffset} : 0));
  // A given height works as a minimum, so longer content extends the box. With the width kept and
  // a height above 3 it is exact: from a top of 100 with height 50, content reaching 180 leaves
  // the bottom at 150.
  if ((KeepWidth && height > 3) || ContentTopY + height > ContentBottom) ContentBottom = ContentTopY + height;
  // An absolute block also encloses the floats inside it, which nobody outside would make room
  // for.
  if (Positioning == 1) ContentBottom = std::max<int32_t>(ContentBottom, FOwnFloats->ImageBottom());
  const TLength paddingBorderBottom = Box(Prop::PaddingBottom) + Box(Prop::BorderBottomWidth);
  // The content bottom includes the margin and tells where the flow goes on. The paint bottom
  // leaves the margin out but covers content that overflows, and hit tests compare against it.
  ContentBottomY = ContentBottom + paddingBorderBottom + Box(Prop::MarginBottom);
  PaintBottomY = std::max(ContentBottom, ContentCell->PaintBottomY) + paddingBorderBottom;
  int32_t result = ContentBottomY - y;
  FetchBackground();
  Height = result;
  contentFloats->DeleteRight(rightRecord);
  contentFloats->DeleteLeft(leftRecord);
  contentFloats->CurrentOwner = savedOwner;
  // Out-of-flow blocks give back a height of 0, so the next section starts at the same y. A float
  // keeps its real height in PaintHeight, which must be read before Height is cleared, and records
  // itself in the surrounding manager so that later lines run around it. The left record takes the
  // block's right edge, the right one its width.
  if (Float != 0 || Positioning == 1) {
    PaintHeight = Positioning == 1 ? TLength(0) : Height;
    if (Float == ALeft)
      AddFloatIndent(floats, y, contentX + ContentWidth + RightMPB(), PaintBottomY - y, ALeft);
    else if (Float == ARight)
      AddFloatIndent(floats, y, LeftMPB() + RightMPB() + ContentWidth, PaintBottomY - y, ARight);
    Height = 0;
    result = 0;
  } else {
    // Floats hanging out below the block belong to the area it paints.
    PaintHeight = std::max<TLength>(Height, floats->ImageBottom() - y);
  }
  // The list is filled once: a second layout would otherwise add the sections again and paint them
  // twice.
  if (ZOrderList()->Count() == 0) SortByZIndex();
  return result;
}

void TBlock::SortByZIndex() {
  // Painting order: ZOrder ascending, equal ones in document order. The sections of most blocks
  // come in that order already (all of one ZOrder): they are appended, and only a block whose
  // sections do not is sorted, once, stably.
  const int32_t count = ContentCell->Count();
  bool ordered = true;
  for (int32_t i = 0; i < count; ++i) {
    TSectionBase* s = ContentCell->Section(i);
    s->OwnerBlock = this;
    // Comparing with the last section added is enough, because the first step down in ZOrder
    // already shows that a sort is needed.
    if (ZOrderList()->Count() > 0 && s->ZOrder < static_cast<TSectionBase*>(ZOrderList()->Last())->ZOrder)
      ordered = false;
    ZOrderList()->Add(s);
  }
  TV_PROBE(ModelSteps, static_cast<uint64_t>(count));
  if (ordered) return;
  ZOrderList()->Sort([](void* a, void* b) -> int32_t {
    TV_PROBE(ModelSteps, 1);
    const int32_t za = static_cast<TSectionBase*>(a)->ZOrder, zb = static_cast<TSectionBase*>(b)->ZOrder;
    // Gives -1, 0 or 1 without subtracting the two values, which could overflow for extreme
    // z-indexes.
    return (za > zb) - (za < zb);
  });
}

// ---- painting ----

int32_t TBlock::Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                      int32_t refY) {
  // Returns the y below the block in the flow, whether or not it draws. On paper it first decides
  // whether the page has to end earlier, by moving PageBottom up; a block that returns at that
  // point is left for the next page.
  if (DisplayNone) return 0;
  const int32_t result = LayoutY + Height;
  TSectionList* d = Document;
  // The flag works once: a block with a page break before it sets the flag, and the next block
  // asked to paint clears it and draws nothing.
  if (d->SkipPaint) {
    d->SkipPaint = false;
    return result;
  }
  if (d->Printing && Positioning != 1) {
    // LayoutY counts in document coordinates, so the top of the page is brought there by adding
    // the scroll offset.
    const int32_t pageTop = clip.top + d->ScrollY;
    const int32_t pageHeight = clip.bottom - clip.top;
    const int32_t marginTop = Box(Prop::MarginTop);
    if (BreakBefore) {
      // The block must not be the first thing on its page and must start below the page's top.
      // Without these tests the break would be asked for again on the next page, and printing
      // would not get past the block.
      if (!d->FirstPageItem && LayoutY + marginTop > pageTop) {
        d->PageBottom = std::min<int32_t>(d->PageBottom, LayoutY + marginTop);
        d->SkipPaint = true;
        return result;
      }
    } else if (KeepTogether) {
      // Moving the block helps only if it starts on this page, does not end on it, and would fit
      // on a page of its own. A block taller than a page is printed across the break.
      if (LayoutY > pageTop && LayoutY + Height > d->PageBottom && PaintHeight - marginTop < pageHeight) {
        d->PageBottom = std::min<int32_t>(d->PageBottom, LayoutY + marginTop);
        return result;
      }
    } else if (!BreakAfter) {
      if (auto* tableBlock = dynamic_cast<TTableBlock*>(this)) {
        ThtmlTable* table = tableBlock->Table;
        if (!table->HasHeadFoot) {
          // A table without head or foot rows moves on when it starts in the last third of the
          // page, does not fit there, but would fit on a full page. With a page top of 1000 and a
          // height of 900, that means a start below 1600.
          if (LayoutY > pageTop + pageHeight * 2 / 3 && LayoutY + Height > d->PageBottom && Height < pageHeight) {
            d->PageBottom = std::min<int32_t>(d->PageBottom, LayoutY + marginTop);
            return result;
          }
        } else if (d->TableNestLevel == 0 && !d->PrintTable && LayoutY > pageTop) {
          // A table with head and foot rows is worth starting only if the head, the foot and the
          // first body row fit together; otherwise a page would show a heading with nothing under
          // it. Nested tables and a table already being printed are excluded.
          const int32_t firstBody =
              table->HeadRowCount < table->Rows->Count() ? table->Row(table->HeadRowCount)->RowHeight : TLength(0);
          const int32_t needed = table->HeadHeight + table->FootHeight + firstBody;
          if (LayoutY + needed > d->PageBottom && needed < pageHeight) {
            const int32_t bottom = LayoutY + table->CellSpacing / 2;
            if (bottom < d->PageBottom) {
              d->PageBottom = bottom;
              d->PageShortened = true;
            }
            return result;
          }
        }
      }
    } else {
      // A break after the block ends the page at its bottom, if that lies on this page. Unlike the
      // cases above, the block is still painted.
      const int32_t end = LayoutY + Height;
      if (end > pageTop && end < d->PageBottom) d->PageBottom = end;
    }
  }
  // A hidden block keeps its space: the result is the same, but neither box nor content is drawn.
  if (Visibility == 1) return result;
  int32_t y = LayoutY;
  // A relative block is drawn shifted from its flow position, an absolute one from the reference
  // origin. In both cases the returned y stays that of the flow.
  if (Positioning == 2) {
    y = LayoutY + TopOffset;
    x = x + LeftOffset;
  } else if (Positioning == 1) {
    y = refY + TopOffset;
    x = refX + LeftOffset;
  }
  PaintBox(canvas, clip, floats, x, y, refX, refY);
  return result;
}

void TBlock::PaintBox(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t y, int32_t refX,
                      int32_t refY) {
  TSectionList* d = Document;
  // For a float, x is still the container's edge. Taking LeftMPB off the content offset gives the
  // left edge of its margin box.
  const int32_t boxX = Float != 0 ? x + ContentLeftOffset - LeftMPB() : TLength(x);
  TRect border;
  border.left = boxX + Box(Prop::MarginLeft);
  border.right = border.left + Box(Prop::BorderLeftWidth) + Box(Prop::PaddingLeft) + ContentWidth +
                 Box(Prop::PaddingRight) + Box(Prop::BorderRightWidth);
  border.top = y + ClearanceOffset + Box(Prop::MarginTop) - d->ScrollY;
  // The bottom margin is subtracted below, so it is added here for a float, whose PaintBottomY
  // does not contain it. A relative block needs its TopOffset added, because Layout took it out.
  const int32_t bottomY = Positioning == 2 ? ContentBottomY + TopOffset
                          : Float != 0     ? PaintBottomY + Box(Prop::MarginBottom)
                                           : ContentBottomY;
  border.bottom = bottomY - d->ScrollY - Box(Prop::MarginBottom);
  const TRect padding = Rect(border.left + Box(Prop::BorderLeftWidth), border.top + Box(Prop::BorderTopWidth),
                             border.right - Box(Prop::BorderRightWidth), border.bottom - Box(Prop::BorderBottomWidth));
  // Only the visible part of the background is painted, starting two pixels above the clip. With
  // the padding box at 300 and the clip at 500, the band starts at 498 and 198 rows of the box are
  // skipped; the two values must agree, or the tiles would shift while scrolling.
  const int32_t bandTop = std::max<int32_t>(padding.top, clip.top - 2);
  const int32_t bandHeight = std::min<int32_t>(padding.bottom - bandTop, clip.bottom - bandTop);
  const int32_t sourceOffset = std::max<int32_t>(0, clip.top - padding.top - 2);

  // A positioned block in a table paints outside the table cell's clip.
  std::optional<TClipScope> unclipped;
  if (Positioning != 0 && d->TableNestLevel > 0) unclipped.emplace(canvas->Handle()).Select(nullptr);

  // Kept in canvas coordinates for LinkAt, and stored even when the block lies outside the clip.
  BorderRect = border;
  if (border.top < clip.bottom && border.bottom > clip.top) {
    const uint32_t color = static_cast<uint32_t>(Box(Prop::BackgroundColor));
    // On paper the colour needs the document's background option. Passing clNone suppresses just
    // the colour; an image can still be tiled.
    const bool paintColor = color != clNone && (!d->Printing || d->PrintBackgrounds);
    try {
      PaintBoxBackground(canvas, d, BackgroundImage, BackgroundImageNew, TiledImage, TiledMask, WorkBitmap, BrushTiled,
                         BackgroundPos, ContentWidth + Box(Prop::PaddingLeft) + Box(Prop::PaddingRight),
                         padding.bottom - padding.top, paintColor ? color : clNone, padding.left, padding.right,
                         bandTop, bandHeight, sourceOffset, true);
    } catch (const Exception&) {
      // A background that cannot be drawn is left out.
    }
  }
  std::optional<TClipScope> contentClip;
  // A block that keeps its width cuts off content that overflows. The clip is lifted before
  // PaintBorder, since the border lies outside the content box.
  if (KeepWidth) {
    const TRect content = Rect(padding.left + Box(Prop::PaddingLeft), padding.top + Box(Prop::PaddingTop),
                               padding.right - Box(Prop::PaddingRight), padding.bottom - Box(Prop::PaddingBottom));
    contentClip.emplace(canvas->Handle()).Intersect(TOwnedObject<HRGN>(ClipRegionOf(canvas, content, d->Printing)));
  }
  IndentManager* contentFloats = ContentCell->Floats ? ContentCell->Floats : floats;
  TObject* const savedOwner = contentFloats->CurrentOwner;
  contentFloats->CurrentOwner = this;
  int32_t childRefX = refX, childRefY = refY;
  if (Positioning == 2) {
    childRefX = boxX + Box(Prop::MarginLeft) + Box(Prop::BorderLeftWidth) + Box(Prop::PaddingLeft);
    childRefY = y + Box(Prop::MarginTop) + Box(Prop::BorderTopWidth) + Box(Prop::PaddingTop);
  } else if (Positioning == 1) {
    childRefX = boxX + Box(Prop::MarginLeft) + Box(Prop::BorderLeftWidth);
    childRefY = y + Box(Prop::MarginTop) + Box(Prop::BorderTopWidth);
  }
  PaintChildren(canvas, clip, x + ContentLeftOffset, childRefX, childRefY);
  contentFloats->CurrentOwner = savedOwner;
  contentClip.reset();
  PaintBorder(canvas, border, padding);
}

void TBlock::PaintChildren(TCanvas* canvas, const TRect& clip, int32_t x, int32_t refX, int32_t refY) {
  // Layout ran the private manager from 0; for painting it is moved to the left edge of the
  // surrounding one, with the same width.
  if (Positioning == 1 && OuterFloats)
    FOwnFloats->Init(OuterFloats->LeftEdge, OuterFloats->LeftEdge + FOwnFloats->Width);
  // Ascending ZOrder puts higher sections on top. ObjectAt and PositionAt walk the same list from
  // the end, so that the section seen on top answers first.
  for (int32_t i = 0; i < ZOrderList()->Count(); ++i)
    static_cast<TSectionBase*>(ZOrderList()->Items(i))->Paint(canvas, clip, ContentCell->Floats, x, refX, refY);
}

void TBlock::PaintBorder(TCanvas* canvas, const TRect& borderBox, const TRect& paddingBox) {
  // Without a border style nothing is drawn, although the widths still take up room in the layout.
  if (BorderStyle == 0) return;
  const htColorArray colors = SideValues(
      static_cast<uint32_t>(Box(Prop::BorderLeftColor)), static_cast<uint32_t>(Box(Prop::BorderTopColor)),
      static_cast<uint32_t>(Box(Prop::BorderRightColor)), static_cast<uint32_t>(Box(Prop::BorderBottomColor)));
  const int32_t styles = PackSideBytes(
      static_cast<uint8_t>(Box(Prop::BorderLeftStyle)), static_cast<uint8_t>(Box(Prop::BorderTopStyle)),
      static_cast<uint8_t>(Box(Prop::BorderRightStyle)), static_cast<uint8_t>(Box(Prop::BorderBottomStyle)));
  DrawBorder(canvas->Handle(), borderBox, paddingBox, colors, styles, static_cast<uint32_t>(Box(Prop::BackgroundColor)),
             Document->Printing);
}

// ---- hit tests and searches ----

uint8_t TBlock::LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                       std::string& title) {
  if (DisplayNone) return 0;
  // BorderRect comes from the last paint and has the scrolling taken off, so y is converted to
  // match. The title is set before the content is asked, which lets an inner block replace it with
  // its own.
  if (!Title.empty() && PtInRect(&BorderRect, Point(x, y - Document->ScrollY))) title = Title;
  return ContentCell->LinkAt(canvas, x, y, urlTarget, formControl, title);
}

bool TBlock::ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) {
  if (DisplayNone) return false;
  for (int32_t i = ZOrderList()->Count() - 1; i >= 0; --i) {
    auto* s = static_cast<TSectionBase*>(ZOrderList()->Items(i));
    if (s->PaintTopY <= y && y < s->PaintBottomY && s->ObjectAt(x, y, obj, objX, objY)) return true;
  }
  return false;
}

int32_t TBlock::PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY,
                           int32_t& caretHeight, bool& inText) {
  if (DisplayNone) return -1;
  for (int32_t i = ZOrderList()->Count() - 1; i >= 0; --i) {
    auto* s = static_cast<TSectionBase*>(ZOrderList()->Items(i));
    if (s->PaintTopY <= y && y < s->PaintBottomY) {
      // A negative result means the section has no position there, and the search goes on with the
      // sections beneath it.
      const int32_t p = s->PositionAt(canvas, x, y, caretX, caretY, caretHeight, inText);
      if (p >= 0) return p;
    }
  }
  return -1;
}

int32_t TBlock::FindTextForward(int32_t from, const std::u16string& text, bool matchCase) {
  // The searches and position lookups are handed to the content cell. A block that is not
  // displayed answers "not found", so hidden text cannot be hit.
  return DisplayNone ? -1 : ContentCell->FindTextForward(from, text, matchCase);
}
int32_t TBlock::FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) {
  return DisplayNone ? -1 : ContentCell->FindTextBackward(from, text, matchCase);
}
int32_t TBlock::DocToSourcePos(int32_t position) { return DisplayNone ? -1 : ContentCell->DocToSourcePos(position); }
int32_t TBlock::SourceToDocPos(int32_t sourcePosition, bool backward) {
  return DisplayNone ? -1 : ContentCell->SourceToDocPos(sourcePosition, backward);
}
bool TBlock::PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) {
  return !DisplayNone && ContentCell->PositionToPoint(canvas, position, x, y);
}
bool TBlock::CharAt(int32_t position, char16_t& ch, TObject*& section) {
  return !DisplayNone && ContentCell->CharAt(position, ch, section);
}
void TBlock::RegisterPosition() { ContentCell->RegisterPositions(); }

void TBlock::CopySelection() {
  if (DisplayNone) return;
  ContentCell->CopySelection();
  // A paragraph adds a line end to the copied text only when the selection continues beyond it, so
  // a selection ending inside the paragraph gets no extra line.
  if (StartsWith(TagClass, "p.") && ContentCell->FirstPosition + ContentCell->PositionCount < Document->SelectionEnd &&
      Document->SelectionVisitor)
    Document->SelectionVisitor->AddTextCR(u"", 0);
}

// ---- BODY ----

TBodyBlock::TBodyBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                       TAttributeList* attributes)
    : TBlock(document, properties, containingCell, attributes, bkBody) {
  // The body stays in the flow whatever its style says. Its image and colour go to the document
  // instead of to this box, so Paint draws no background of its own.
  Positioning = 0;
  std::string image;
  if (properties->GetBackgroundImage(image) && !image.empty())
    document->SetBackgroundImage(image, properties->GetBackgroundPos(0, 0));
  const uint32_t color = properties->GetBackgroundColor();
  if (color != clNone) document->SetBackground(color | PaletteColorFlag);
}

TSectionBase* TBodyBlock::CreateClone(TSectionList* document) const { return new TBodyBlock(document, *this); }

int32_t TBodyBlock::Layout(TCanvas* canvas, int32_t, int32_t y, int32_t, int32_t, int32_t availableWidth,
                           int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                           int32_t& position) {
  // The body takes the manager's full width and ignores a width from its style. It passes 0, 0 as
  // the reference origin, which makes it the outermost origin for absolute blocks.
  LayoutY = y;
  FirstPosition = position;
  ConvertBox(availableWidth, availableHeight);
  for (int32_t i : {Prop::MarginLeft, Prop::MarginRight, Prop::Width})
    if (Box(i) == AutoLength) Box(i) = 0;
  ContentWidth = floats->Width - LeftMPB() - RightMPB();
  const TLength contentX = LeftMPB();
  ContentLeftOffset = contentX;
  ContentLeftX = contentX;
  const TLength marginTop = Box(Prop::MarginTop);
  PaintTopY = marginTop;
  ContentCell->Floats = floats;
  TObject* const savedOwner = floats->CurrentOwner;
  floats->CurrentOwner = this;
  const int32_t leftRecord = floats->AddLeft(contentX, y);
  const int32_t rightRecord = floats->AddRight(contentX + ContentWidth, y);
  ContentTopY = y + marginTop + Box(Prop::PaddingTop) + Box(Prop::BorderTopWidth);
  int32_t contentMax = 0;
  ContentCell->Layout(canvas, contentX, ContentTopY, 0, 0, ContentWidth,
                      availableHeight - marginTop - Box(Prop::MarginBottom), fallbackHeight, contentMax, position);
  PositionCount = position - FirstPosition;
  floats->DeleteRight(rightRecord);
  floats->DeleteLeft(leftRecord);
  floats->CurrentOwner = savedOwner;
  ContentBottom = std::max(ContentTopY, ContentCell->ContentBottomY);
  const TLength paddingBorderBottom = Box(Prop::PaddingBottom) + Box(Prop::BorderBottomWidth);
  ContentBottomY = ContentBottom + paddingBorderBottom + Box(Prop::MarginBottom);
  PaintBottomY = std::max(ContentBottom, ContentCell->PaintBottomY) + paddingBorderBottom;
  // Counts from the paint bottom, so content that overflows the last section still adds to the
  // height of the document.
  Height = PaintBottomY - y + Box(Prop::MarginBottom);
  PaintHeight = std::max<TLength>(Height, floats->ImageBottom() - y);
  // The content lies inside the padding and border too: a long word is scrolled to its end.
  maxWidth = std::max<int32_t>(floats->Width, std::max<int32_t>(contentMax, ContentWidth) + LeftMPB() + RightMPB());
  if (ZOrderList()->Count() == 0) SortByZIndex();
  return Height;
}

// Paints the children without box, border or page break logic, and takes x from the manager's left
// edge rather than from the caller.
int32_t TBodyBlock::Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t, int32_t, int32_t) {
  IndentManager* contentFloats = ContentCell->Floats ? ContentCell->Floats : floats;
  TObject* const savedOwner = contentFloats->CurrentOwner;
  contentFloats->CurrentOwner = this;
  PaintChildren(canvas, clip, floats->LeftEdge + LeftMPB(), floats->LeftEdge, 0);
  contentFloats->CurrentOwner = savedOwner;
  return LayoutY + Height;
}

uint8_t TBodyBlock::LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                           std::string& title) {
  // The body's title applies wherever the pointer is, so there is no test against a rectangle;
  // titles further inside replace it.
  if (!Title.empty()) title = Title;
  return ContentCell->LinkAt(canvas, x, y, urlTarget, formControl, title);
}

// ---- list items ----

TBlockLI::TBlockLI(TSectionList* document, TProperties* properties, TCellBasic* containingCell, uint8_t listTag,
                   bool plain, char typeLetter, int32_t listNumber, int32_t level, TAttributeList* attributes)
    : TBlock(document, properties, containingCell, attributes) {
  switch (listTag) {
    case OLSy:
      ListType = 1;
      // The style codes as BulletText and Paint use them: 1 circle, 2 decimal, 3 disc, 4 and 8
      // lower and upper letters, 5 and 9 lower and upper roman, 6 no marker, 7 square.
      ListStyle = typeLetter == 'A' ? 8 : typeLetter == 'I' ? 9 : typeLetter == 'a' ? 4 : typeLetter == 'i' ? 5 : 2;
      break;
    case ULSy:
    case DirSy:
    case MenuSy:
      ListType = 2;
      if (plain) {
        ListStyle = 6;
      } else {
        static const uint8_t byLevel[3] = {7, 3, 1};
        // Level 1 gets a disc, level 2 a circle, level 3 a square, and then it repeats. The second
        // remainder keeps the index within 0 to 2 for a negative level too: -1 gives 2.
        ListStyle = byLevel[((level % 3) + 3) % 3];
      }
      break;
    case DLSy:
      ListType = 3;
      break;
    default: {
      ListType = 4;
      ListStyle = 3;
      // An item outside a list has no list to indent it. If its style gives no left margin, or 0,
      // it gets 16 pixels, the distance at which Paint sets the marker to the left of the text.
      const TPropValue left = BoxSource.Values.Get(Prop::MarginLeft);
      if (!StyleGives(left) || (IsInt(left) && IntValue(left) == 0)) BoxSource.Values.Set(Prop::MarginLeft, 16);
    }
  }
  ListNumber = listNumber;
  // A type from the style overrides the one chosen from the tag; values outside 1 to 9 leave that
  // choice alone.
  if (const int32_t type = properties->GetListStyleType(); type >= 1 && type <= 9)
    ListStyle = static_cast<uint8_t>(type);
  BulletFont = document->LastRunFont = properties->RunFont(document->LastRunFont);
  const std::string image = properties->GetListStyleImage();
  if (!image.empty()) BulletImage = new TImageObj(document, image);
}

TBlockLI::TBlockLI(TSectionList* document, const TBlockLI& source)
    : TBlock(document, source),
      ListType(source.ListType),
      ListNumber(source.ListNumber),
      ListStyle(source.ListStyle),
      BulletFont(source.BulletFont) {
  if (source.BulletImage) BulletImage = new TImageObj(document, *source.BulletImage);
}

TBlockLI::~TBlockLI() { delete BulletImage; }

TSectionBase* TBlockLI::CreateClone(TSectionList* document) const { return new TBlockLI(document, *this); }

int32_t TBlockLI::Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                         int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                         int32_t& position) {
  // A missing image is dropped here, so that Paint falls back to the drawn marker.
  if (BulletImage) {
    BulletImage->Layout(Document, canvas, nullptr, 0, 0);
    if (BulletImage->Image == MissingImageBitmap) {
      delete BulletImage;
      BulletImage = nullptr;
    }
  }
  // While the content is laid out, the document points at this item's FirstLineY, through which
  // the first line's y reaches the marker. The start value 0 stands for "no line", and Paint then
  // draws no marker.
  Document->FirstLineY = &FirstLineY;
  FirstLineY = 0;
  struct TPointerBack {
    int32_t*& Pointer;
    // Runs on leaving by an exception as well, so the document does not keep a pointer into an
    // item whose layout is over.
    ~TPointerBack() { Pointer = nullptr; }
  } back{Document->FirstLineY};
  return TBlock::Layout(canvas, x, y, refX, refY, availableWidth, availableHeight, fallbackHeight, floats, maxWidth,
                        position);
}

// Letters stop at the 26th and roman numbers at 20: style 4 turns 3 into "c." and 30 into "z.",
// style 9 turns 4 into "IV." and 25 into "XX.". An item numbered 0 shows "0." in all counted
// styles.
std::string TBlockLI::BulletText() const {
  static const char* const roman[20] = {"i",  "ii",  "iii",  "iv",  "v",  "vi",  "vii",  "viii",  "ix",  "x",
                                        "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx"};
  std::string text;
  const bool counted = ListNumber >= 1;  // a list may start at 0: below 1 only decimal makes sense
  switch (ListStyle) {
    case 2:
      text = std::to_string(ListNumber);
      break;
    case 4:
    case 8:
      text = counted ? std::string(1, static_cast<char>((ListStyle == 4 ? 'a' : 'A') + std::min(ListNumber - 1, 25)))
                     : std::to_string(ListNumber);
      break;
    case 5:
    case 9:
      if (counted) {
        text = roman[std::min(ListNumber, 20) - 1];
        if (ListStyle == 9) text = UpperCase(text);
      } else {
        text = std::to_string(ListNumber);
      }
      break;
    default:
      return "";
  }
  return text + ".";
}

int32_t TBlockLI::Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                        int32_t refY) {
  const int32_t result = TBlock::Paint(canvas, clip, floats, x, refX, refY);
  if (FirstLineY <= 0 || DisplayNone) return result;
  const int32_t y = FirstLineY - Document->ScrollY;
  // The marker hangs around the first line's baseline, so a margin of 50 pixels keeps one that is
  // partly visible from being skipped.
  if (y < clip.top - 50 || y > clip.bottom + 50) return result;
  const int32_t bx = x + ContentLeftOffset;
  // While the image is still pending, the ordinary marker is drawn in its place.
  if (BulletImage && Document->ShowImages && BulletImage->Image && BulletImage->Image != PendingImageBitmap) {
    BulletImage->DrawInFlow(canvas, bx - 16, y - BulletImage->ImageHeight + Document->ScrollY, y + Document->ScrollY,
                            nullptr);
    return result;
  }
  // Definition lists and the styles 0 and 6 have no marker.
  if (ListType == 3 || ListStyle == 0 || ListStyle == 6) return result;
  TPen* pen = canvas->Pen();
  TBrush* brush = canvas->Brush();
  // The canvas is shared with the sections painted next, so pen and brush are put back at the end.
  const TColor oldPen = pen->Color(), oldBrush = brush->Color();
  const TBrushStyle oldStyle = brush->Style();
  const TColor color = BulletFont->Color();
  pen->SetColor(color);
  brush->SetColor(color);
  brush->SetStyle(bsSolid);
  switch (ListStyle) {
    case 1:
      // The circle is hollow, so its brush is clear; disc and square use the solid one.
      brush->SetStyle(bsClear);
      canvas->Ellipse(bx - 16, y - 7, bx - 9, y);
      break;
    case 3:
      canvas->Ellipse(bx - 15, y - 6, bx - 10, y - 1);
      break;
    case 7:
      canvas->Rectangle(bx - 15, y - 6, bx - 10, y - 1);
      break;
    default: {
      const std::u16string text = AnsiToWide(SystemCodePage, BulletText());
      TMyFont::AssignToCanvas(*BulletFont, *canvas);
      HDC dc = canvas->Handle();
      // With baseline alignment the number stands on the same line as the text. It ends 10 pixels
      // before the content: for content at 40 and a number 14 wide, it starts at 16.
      const UINT oldAlign = SetTextAlign(dc, TA_BASELINE);
      const int oldMode = SetBkMode(dc, TRANSPARENT);
      const int32_t width = TextWidthW(dc, text.data(), static_cast<int32_t>(text.size()));
      TextOutW(dc, bx - width - 10, y, text.data(), static_cast<int>(text.size()));
      SetBkMode(dc, oldMode);
      SetTextAlign(dc, oldAlign);
    }
  }
  pen->SetColor(oldPen);
  brush->SetColor(oldBrush);
  brush->SetStyle(oldStyle);
  return result;
}

// ---- rule blocks ----

THRBlock::THRBlock(TSectionList* document, const THRBlock& source) : TBlock(document, source), Align(source.Align) {
  // The source's Line belongs to the source's cell, so the copy looks for the line among its own
  // copied sections.
  for (int32_t i = 0; i < ContentCell->Count(); ++i)
    if (auto* line = dynamic_cast<THorzLine*>(ContentCell->Section(i))) Line = line;
}

TSectionBase* THRBlock::CreateClone(TSectionList* document) const { return new THRBlock(document, *this); }

int32_t THRBlock::ResolveContentWidth(TCanvas*, int32_t availableWidth, int32_t, int32_t) {
  // An absolute rule is placed by its offsets, so its alignment is reset to left and cannot shift
  // it as well.
  if (Positioning == 1) Align = 1;
  const int32_t lpb = LeftMPB(), rpb = RightMPB();
  TLength& width = Box(Prop::Width);
  // Without a width the rule fills the room, at least 15 pixels; a given width is cut to the room.
  // A rule of 400 in 600 without margins has 200 left over: Align 2 adds 100 to the left margin,
  // and values other than 1 and 2 add all 200.
  if (width == AutoLength || width <= 0)
    width = std::max(15, availableWidth - lpb - rpb);
  else
    width = std::min<int32_t>(width, availableWidth - lpb - rpb);
  const int32_t extra = availableWidth - (width + lpb + rpb);
  if (Align != 1 && extra > 0) Box(Prop::MarginLeft) += Align == 2 ? extra / 2 : extra;
  // The line's thickness follows the box height; a print copy keeps the size it was copied with.
  if (!Document->IsPrintCopy && Line) Line->Size = std::max<int32_t>(0, Box(Prop::Height));
  return width;
}

// ---- table blocks ----

TTableBlock::TTableBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell, ThtmlTable* table,
                         TAttributeList* attributes)
    : TBlock(document, properties, containingCell, attributes, bkTable), Table(table) {
  // Attributes are read after the base has applied the style, so the style wins: align does not
  // replace a float, and background and height are taken only where the style gives none.
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    switch (a->Symbol) {
      case AlignSy: {
        const std::string align = UpperCase(a->Text);
        if (align == "CENTER")
          TableJustify = 2;
        else if ((align == "LEFT" || align == "RIGHT") && Float == 0)
          Float = align == "LEFT" ? ALeft : ARight;
        break;
      }
      case BGColorSy:
        HasBgColor = ColorFromString(a->Text, false, BgColor);
        break;
      case BackgroundSy:
        if (!BackgroundImage && !a->Text.empty()) {
          BackgroundImage = new TImageObj(document, a->Text);
          BackgroundPos = BackgroundPosition{};
          BackgroundPos.X = TPositionRec{6, 0, true, false};
          BackgroundPos.Y = TPositionRec{6, 0, true, false};
        }
        break;
      case WidthSy:
        if (a->Text.find('%') == std::string::npos) {
          TableWidth = std::max(0, CapExtent(a->Value));
        } else {
          // Percentages are kept in tenths, so 50% is stored as 500 and later divided by 1000. A
          // value outside 1 to 100 leaves TableWidth as it was, and a width of 0 is laid out as
          // automatic.
          if (a->Value >= 1 && a->Value <= 100) TableWidth = a->Value * 10;
          WidthIsPercent = true;
        }
        break;
      case HeightSy:
        if (!StyleGives(BoxSource.Values.Get(Prop::Height))) BoxSource.Values.Set(Prop::Height, a->Text);
        break;
      case HSpaceSy:
        HSpace = std::min(40, std::abs(a->Value));
        break;
      case VSpaceSy:
        VSpace = std::min(200, std::abs(a->Value));
        break;
      default:
        break;
    }
  }
  // A border attribute gives the box an outset frame on four sides, unless the style names a
  // border style for some side. The widths in the box reserve the room, and Bevel makes
  // PaintBorder draw the table's own bevel there.
  if (table->BorderWidth > 0 && !SideStyleGiven(BoxSource)) {
    for (int32_t i = Prop::BorderTopWidth; i <= Prop::BorderLeftWidth; ++i) BoxSource.Values.Set(i, table->BorderWidth);
    for (int32_t i = Prop::BorderTopStyle; i <= Prop::BorderLeftStyle; ++i)
      BoxSource.Values.Set(i, static_cast<int32_t>(bssOutset));
    Bevel = true;
  }
  const TPropValue cssWidth = BoxSource.Values.Get(Prop::Width);
  if (IsText(cssWidth) && TextOf(cssWidth).find('%') != std::string::npos) {
    WidthIsPercent = true;
    // The percentage is measured against 100 and multiplied by 10, which gives the same tenths as
    // the attribute: "50%" becomes 500. It is capped at 1000, the full width.
    TableWidth = std::min(1000, 10 * LengthToPixels(TextOf(cssWidth), false, 100, EmSize, ExSize, 0));
  } else if (IsText(cssWidth) || IsInt(cssWidth)) {
    TBoxPixels px;
    int32_t autoCount = 0;
    MarginsToPixels(BoxSource, 100, 400, EmSize, ExSize, px, autoCount);
    const int32_t width = px.Values[Prop::Width];
    // A pixel width from the style includes the frame, while the box holds the content width. For
    // 300 with borders of 1 and padding of 5 on both sides, TableWidth stays 300 and the box gets
    // 288.
    if (width != AutoLength && width > 0) {
      TableWidth = width;
      BoxSource.Values.Set(Prop::Width, width - px.Values[Prop::BorderLeftWidth] - px.Values[Prop::BorderRightWidth] -
                                            std::max(0, px.Values[Prop::PaddingLeft]) -
                                            std::max(0, px.Values[Prop::PaddingRight]));
      WidthIsPercent = false;
    }
  }
  // Comes this late because the align attribute may have made the table a float, and a float does
  // not collapse its margins. The z-order is raised afterwards for the same reason.
  CollapseMargins(BoxSource);
  table->Floating = Float != 0;
  if (Float != 0 && ZOrder == 0) ZOrder = 1;
}

// The table is taken from the copied content, where it is the first section; pointing at the
// source's table would tie the copy to the other document.
TTableBlock::TTableBlock(TSectionList* document, const TTableBlock& source)
    : TBlock(document, source),
      Table(dynamic_cast<ThtmlTable*>(ContentCell->Count() > 0 ? ContentCell->Section(0) : nullptr)),
      TableWidth(source.TableWidth),
      WidthIsPercent(source.WidthIsPercent),
      BgColor(source.BgColor),
      HasBgColor(source.HasBgColor),
      HSpace(source.HSpace),
      VSpace(source.VSpace),
      InCaptionBlock(source.InCaptionBlock),
      Bevel(source.Bevel),
      TableJustify(source.TableJustify),
      FloatShift(source.FloatShift) {}

TSectionBase* TTableBlock::CreateClone(TSectionList* document) const { return new TTableBlock(document, *this); }

void TTableBlock::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  TBoxPixels px;
  int32_t autoCount = 0;
  MarginsToPixels(BoxSource, 0, 400, EmSize, ExSize, px, autoCount);
  const int32_t frame = TPageLength(px.Values[Prop::BorderLeftWidth]) + px.Values[Prop::BorderRightWidth] +
                        std::max(0, px.Values[Prop::PaddingLeft]) + std::max(0, px.Values[Prop::PaddingRight]);
  // A pixel width is reduced by the frame, as in 300 - 12 = 288, and is given to the table before
  // the base measures it. A percentage means nothing while the container is itself being measured,
  // so it counts as no width.
  const int32_t given = WidthIsPercent ? 0 : std::max(0, TableWidth - frame);
  if (Table) Table->GivenWidth = given;
  TBlock::WidthRange(canvas, min, max);
  if (given > 0) min = max = std::max(min, given);
}

int32_t TTableBlock::ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t, int32_t) {
  TLength& left = Box(Prop::MarginLeft);
  TLength& right = Box(Prop::MarginRight);
  // In a caption block the wrapper carries the margins. Elsewhere HSpace and VSpace fill in
  // margins of a floating table that are still 0; Layout reads the vertical ones after this call,
  // so they take effect.
  if (InCaptionBlock) {
    left = right = 0;
  } else {
    if (left == AutoLength) left = 0;
    if (right == AutoLength) right = 0;
    if (Float != 0) {
      if (left == 0) left = HSpace;
      if (right == 0) right = HSpace;
      if (Box(Prop::MarginTop) == 0) Box(Prop::MarginTop) = VSpace;
      if (Box(Prop::MarginBottom) == 0) Box(Prop::MarginBottom) = VSpace;
    }
  }
  // The colour attribute applies only if the style gave no colour.
  if (HasBgColor && static_cast<uint32_t>(Box(Prop::BackgroundColor)) == clNone)
    Box(Prop::BackgroundColor) = static_cast<int32_t>(BgColor);
  if (Table) {
    const uint32_t color = static_cast<uint32_t>(Box(Prop::BackgroundColor));
    Table->HasBackground = color != clNone && !BackgroundImage;
    Table->BackgroundColor = color;
  }
  const int32_t l = LeftMPB(), r = RightMPB();
  if (!InCaptionBlock && Table) Table->GivenWidth = 0;
  int32_t w = 0;
  // In a caption block TableWidthFor has already settled the width and left it in the table.
  // Otherwise a percentage covers the margins and frame: 500 tenths of 800 is 400, less l and r. A
  // pixel width loses padding and border but not the margins.
  if (TableWidth > 0) {
    if (InCaptionBlock) {
      w = Table->GivenWidth;
    } else {
      w = GiveTableWidth(
          canvas, *Table,
          WidthIsPercent ? MulDiv(availableWidth, TableWidth, 1000) - l - r : int32_t{TableWidth - HorzPB()});
    }
  } else {
    w = AutoTableWidth(canvas, *Table, availableWidth - l - r);
  }
  Box(Prop::Width) = w;
  // The table's justification works only where margins have not placed it already. A table of 400
  // in 800 moves 200 to the right when centred and 400 when right-aligned.
  if (left == 0 && right == 0 && l + w + r < availableWidth) {
    if (TableJustify == 2)
      left = (availableWidth - l - w - r) / 2;
    else if (TableJustify == 3)
      left = availableWidth - l - w - r;
  }
  return w;
}

int32_t TTableBlock::Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                            int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                            int32_t& position) {
  // Text wraps around floats line by line, but a table has to fit beside them as a whole. With
  // floats reaching to 120 in a width of 600, it starts at 120 and has 480 left. The shift is kept
  // because Paint is called with the container's x.
  if (Float == 0) {
    const int32_t left = std::max<TLength>(x, floats->LeftIndent(y));
    FloatShift = left - x;
    availableWidth = std::min<TLength>(x + availableWidth, floats->RightSide(y)) - left;
    x = left;
  }
  return TBlock::Layout(canvas, x, y, refX, refY, availableWidth, availableHeight, fallbackHeight, floats, maxWidth,
                        position);
}

int32_t TTableBlock::Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                           int32_t refY) {
  return TBlock::Paint(canvas, clip, floats, x + FloatShift, refX, refY);
}

void TTableBlock::PaintBorder(TCanvas* canvas, const TRect& borderBox, const TRect& paddingBox) {
  if (!Bevel) {
    TBlock::PaintBorder(canvas, borderBox, paddingBox);
    return;
  }
  // The ring between the padding box and the border box: the bevel's rectangle starts one pixel
  // further out at the left and top.
  const int32_t width = Table->BorderWidth;
  const TRect r = Rect(paddingBox.left - 1, paddingBox.top - 1, paddingBox.right, paddingBox.bottom);
  HDC dc = canvas->Handle();
  // The two default button colours go through the document's own bevel drawing; once either colour
  // is changed, the bevel uses the table's colours directly.
  if (Table->BorderColorLight == static_cast<uint32_t>(clBtnHighlight) &&
      Table->BorderColorDark == static_cast<uint32_t>(clBtnShadow))
    DrawDocumentBevel(Document, dc, r.left, r.top, r.right, r.bottom, width, true);
  else
    DrawBevel(dc, r.left, r.top, r.right, r.bottom, width, true, Table->BorderColorDark, Table->BorderColorLight);
}

void TTableBlock::RegisterPosition() {
  // The table itself stands for its positions, so it is registered in place of the content cell
  // that the base would use.
  if (Table) Document->PositionList->Add(Table);
}

// Called by the caption wrapper before the table is laid out. It returns the width with padding
// and border and leaves the content width in the table's GivenWidth, which ResolveContentWidth
// picks up. A percentage is also limited to the room left beside the wrapper's margins.
int32_t TTableBlock::TableWidthFor(TCanvas* canvas, int32_t availableWidth, int32_t captionMargins) {
  ConvertBox(availableWidth, 0);
  for (int32_t i : {Prop::MarginTop, Prop::MarginRight, Prop::MarginBottom, Prop::MarginLeft}) Box(i) = 0;
  const TLength l = Box(Prop::PaddingLeft) + Box(Prop::BorderLeftWidth);
  const TLength r = Box(Prop::PaddingRight) + Box(Prop::BorderRightWidth);
  Table->GivenWidth = 0;
  int32_t w = 0;
  if (TableWidth > 0) {
    w = WidthIsPercent ? std::min(MulDiv(availableWidth, TableWidth, 1000), availableWidth - captionMargins)
                       : TableWidth;
    w = GiveTableWidth(canvas, *Table, w - (l + r));
  } else {
    w = AutoTableWidth(canvas, *Table, availableWidth - l - r);
  }
  return w + l + r;
}

// ---- caption and table ----

TTableAndCaptionBlock::TTableAndCaptionBlock(TSectionList* document, TProperties* properties,
                                             TCellBasic* containingCell, TAttributeList* attributes,
                                             TTableBlock* tableBlock)
    : TBlock(document, properties, containingCell, attributes, bkTableAndCaption), TableBlock(tableBlock) {
  // The wrapper takes over the table's alignment and its collapsed vertical margins, because it
  // stands in the flow in the table's place. The align attribute is read again, so that the
  // wrapper can float instead of the table.
  CaptionJustify = tableBlock->TableJustify;
  std::string align;
  if (AttributeText(attributes, AlignSy, align)) {
    align = UpperCase(align);
    if (align == "CENTER")
      CaptionJustify = 2;
    else if ((align == "LEFT" || align == "RIGHT") && Float == 0)
      Float = align == "LEFT" ? ALeft : ARight;
  }
  if (attributes) TableID = attributes->GetID();
  BoxSource.Values.Set(Prop::MarginTop, tableBlock->BoxSource.Values.Get(Prop::MarginTop));
  BoxSource.Values.Set(Prop::MarginBottom, tableBlock->BoxSource.Values.Get(Prop::MarginBottom));
  TagClass = TSharedText::Name("TableAndCaption.");
}

TTableAndCaptionBlock::TTableAndCaptionBlock(TSectionList* document, const TTableAndCaptionBlock& source)
    : TBlock(document, source),
      CaptionOnTop(source.CaptionOnTop),
      TableBlock(nullptr),
      CaptionJustify(source.CaptionJustify) {
  // The order of the two sections follows the caption's side: with the caption on top the table is
  // section 1, else section 0. With fewer than two sections both pointers stay null, and the width
  // methods check for that.
  const int32_t tableIndex = CaptionOnTop ? 1 : 0;
  if (ContentCell->Count() > 1) {
    TableBlock = dynamic_cast<TTableBlock*>(ContentCell->Section(tableIndex));
    CaptionBlock = dynamic_cast<TBlock*>(ContentCell->Section(1 - tableIndex));
  }
}

TSectionBase* TTableAndCaptionBlock::CreateClone(TSectionList* document) const {
  return new TTableAndCaptionBlock(document, *this);
}

void TTableAndCaptionBlock::SetCaption(TBlock* caption) {
  CaptionBlock = caption;
  // From now on the table leaves its margins and its width to the wrapper.
  TableBlock->InCaptionBlock = true;
}

void TTableAndCaptionBlock::RegisterTableID() {
  if (!TableID.empty()) Document->IDNameList->AddObject(TableID, TableBlock);
}

int32_t TTableAndCaptionBlock::ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t, int32_t) {
  // The wrapper shows no frame or colour, as the table block inside draws its own. The loop relies
  // on the padding and border width properties having consecutive numbers.
  BorderStyle = 0;
  for (int32_t i = Prop::PaddingTop; i <= Prop::BorderLeftWidth; ++i) Box(i) = 0;
  Box(Prop::BackgroundColor) = static_cast<int32_t>(clNone);
  if (Box(Prop::MarginLeft) == AutoLength) Box(Prop::MarginLeft) = 0;
  if (Box(Prop::MarginRight) == AutoLength) Box(Prop::MarginRight) = 0;
  if (!TableBlock) return 0;
  // Only the wrapper may float; a table floating inside it would come away from its caption.
  TableBlock->Float = 0;
  TableBlock->Table->Floating = false;
  int32_t captionMin = 0, captionMax = 0;
  if (CaptionBlock) CaptionBlock->WidthRange(canvas, captionMin, captionMax);
  // The wrapper is as wide as the table, but not narrower than the caption's longest unbreakable
  // part. The table is then centred within it, which shows when the caption is the wider one.
  const int32_t w = std::max(
      TableBlock->TableWidthFor(canvas, availableWidth, Box(Prop::MarginLeft) + Box(Prop::MarginRight)), captionMin);
  if (w < availableWidth && Box(Prop::MarginLeft) == 0 && Box(Prop::MarginRight) == 0) {
    if (CaptionJustify == 2)
      Box(Prop::MarginLeft) = (availableWidth - w) / 2;
    else if (CaptionJustify == 3)
      Box(Prop::MarginLeft) = availableWidth - w;
  }
  TableBlock->TableJustify = 2;
  return w;
}

void TTableAndCaptionBlock::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  int32_t tableMin = 0, tableMax = 0, captionMin = 0, captionMax = 0;
  if (TableBlock) TableBlock->WidthRange(canvas, tableMin, tableMax);
  if (CaptionBlock) CaptionBlock->WidthRange(canvas, captionMin, captionMax);
  min = std::max(tableMin, captionMin);
  // The caption's narrowest width is used for the maximum as well, so a long caption wraps instead
  // of widening the box. A table from 100 to 300 with a caption from 80 to 900 gives 100 to 300.
  max = std::max(tableMax, captionMin);
}

int32_t TTableAndCaptionBlock::SourceToDocPos(int32_t sourcePosition, bool backward) {
  // The search direction decides which part is asked first: the caption when going forward, the
  // table when going backward. A part that is absent is skipped.
  TBlock* first = backward ? static_cast<TBlock*>(TableBlock) : CaptionBlock;
  TBlock* second = backward ? CaptionBlock : static_cast<TBlock*>(TableBlock);
  for (TBlock* block : {first, second})
    if (block)
      if (const int32_t p = block->SourceToDocPos(sourcePosition, backward); p >= 0) return p;
  return -1;
}

// ---- contract: blocks ----

TSectionBase* AsSectionBase(TBlock* block) { return block; }
TBlock* AsBlock(THRBlock* block) { return block; }
TBlock* AsBlock(TTableBlock* block) { return block; }
TBlock* AsBlock(TTableAndCaptionBlock* block) { return block; }

// The create functions return a plain new object and keep no hold on it, so whoever receives it is
// responsible for it.
TBlock* CreateBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                    TAttributeList* attributes) {
  return new TBlock(document, properties, containingCell, attributes);
}
TBlock* CreateBodyBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                        TAttributeList* attributes) {
  return new TBodyBlock(document, properties, containingCell, attributes);
}
TBlock* CreateBlockLI(TSectionList* document, TProperties* properties, TCellBasic* containingCell, uint8_t listTag,
                      bool plain, char typeLetter, int32_t listNumber, int32_t level, TAttributeList* attributes) {
  return new TBlockLI(document, properties, containingCell, listTag, plain, typeLetter, listNumber, level, attributes);
}
THRBlock* CreateHRBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                        TAttributeList* attributes) {
  return new THRBlock(document, properties, containingCell, attributes);
}
void SetLine(THRBlock* block, THorzLine* line) { block->Line = line; }
void SetAlign(THRBlock* block, uint8_t align) { block->Align = align; }
TCellBasic* ContentCell(TBlock* block) { return block->ContentCell; }
TCellBasic* ContainingCell(TBlock* block) { return block->ContainingCell; }
// CollapseMargins consults the containing cell during construction, so changing the cell later
// does not work the margins out again.
void SetContainingCell(TBlock* block, TCellBasic* cell) { block->ContainingCell = cell; }
// The value is written as an integer, which is the form the next sibling reads when it collapses
// its top margin with this one.
void SetMarginBottom(TBlock* block, int32_t pixels) { block->BoxSource.Values.Set(Prop::MarginBottom, pixels); }
void SetBottomMarginIsGap(TBlock* block, bool value) { block->BottomMarginIsGap = value; }
uint8_t Float(TBlock* block) { return block->Float; }

TTableBlock* CreateTableBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                              ThtmlTable* table, TAttributeList* attributes) {
  return new TTableBlock(document, properties, containingCell, table, attributes);
}
uint8_t TableJustify(TTableBlock* block) { return block->TableJustify; }
// A caption wrapper copies this value when it is constructed, so a change meant for the wrapper
// has to come before that.
void SetTableJustify(TTableBlock* block, uint8_t justify) { block->TableJustify = justify; }
TTableAndCaptionBlock* CreateTableAndCaptionBlock(TSectionList* document, TProperties* properties,
                                                  TCellBasic* containingCell, TAttributeList* attributes,
                                                  TTableBlock* tableBlock) {
  return new TTableAndCaptionBlock(document, properties, containingCell, attributes, tableBlock);
}
// The flag must agree with the order in which caption and table were added to the cell, because
// the copy constructor finds the two by index from it.
void SetCaptionOnTop(TTableAndCaptionBlock* block, bool value) { block->CaptionOnTop = value; }
void SetCaption(TTableAndCaptionBlock* block, TBlock* caption) { block->SetCaption(caption); }
void RegisterTableID(TTableAndCaptionBlock* block) { block->RegisterTableID(); }
