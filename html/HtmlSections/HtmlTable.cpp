// Tables: the grid with its column and row spans, the column widths in their three variants
// (minimum and maximum widths, percentages in tenths of a percent, a given table width), the row
// heights, the cells with their vertical alignment, painting with backgrounds and borders, hit
// tests, and printing across page ends with head rows repeated and foot rows at each page's bottom.
#include "html/HtmlSections/HtmlTable.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "html/HtmlSections/HtmlBackground.h"
#include "html/HtmlSections/HtmlBlock.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlHeldColumns.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "html/HtmlStyles/HtmlBorders.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "html/HtmlSymbols.h"
#include "platform/classlib/Bitmap.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Shapes.h"
#include "platform/runtime/TestProbes.h"

namespace {

// One level deeper in tables for as long as it lives: a table's layout and painting read how deep
// they stand, and the level comes back also when an exception passes.
class TTableNesting {
 public:
  // Keeps a reference to the caller's counter, which must outlive the guard. Layout and Paint each
  // hold one on the document's TableNestLevel, so the code of an outermost table reads 1 and that
  // of a table in its cell reads 2.
  explicit TTableNesting(int32_t& level) : FLevel(level) { ++FLevel; }
  ~TTableNesting() { --FLevel; }
  // A copy would lower the level a second time when it dies, so copying is ruled out.
  TTableNesting(const TTableNesting&) = delete;
  TTableNesting& operator=(const TTableNesting&) = delete;

 private:
  int32_t& FLevel;
};

// The test needs the value's text: once converted to pixels, a width of 30 and one of 30% are the
// same number.
bool IsPercentText(const TPropValue& v) { return IsText(v) && TextOf(v).find('%') != std::string::npos; }

}  // namespace

// ---- rows and cells ----

TCellList::TCellList(TAttributeList* attributes, TProperties* properties) {
  // Attributes are read first and the style after them, so a style value replaces the attribute's.
  // Either pointer may be null.
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    if (a->Symbol == BGColorSy) {
      HasBgColor = ColorFromString(a->Text, false, BgColor);
    } else if (a->Symbol == BackgroundSy) {
      BackgroundImageName = a->Text;
    } else if (a->Symbol == HeightSy) {
      // A row keeps a percentage and a pixel height apart; AddCell hands one of them down to the
      // cells, the pixel height first.
      if (a->Text.find('%') != std::string::npos)
        SpecHeightPercent = std::clamp(a->Value, 0, 100);
      else
        SpecHeight = std::max(0, CapExtent(a->Value));
    }
  }
  if (!properties) return;
  EnsureFontSizes(properties);
  // clNone says that the style names no colour, and then the one from the attribute stays.
  const uint32_t color = properties->GetBackgroundColor();
  if (color != clNone) {
    HasBgColor = true;
    BgColor = color;
  }
  // Only a style image with a name replaces the attribute's, and the position is asked for only
  // when some image is left to place.
  std::string image;
  if (properties->GetBackgroundImage(image) && !image.empty()) BackgroundImageName = image;
  if (!BackgroundImageName.empty())
    BackgroundPos = properties->GetBackgroundPos(properties->EmSize, properties->ExSize);
  properties->GetPageBreaks(BreakBefore, BreakAfter, KeepTogether);
}

// Copies a row for another document. Null entries are copied as null so that cell indexes stay the
// same. Row heights are left out because the copy's own Layout sets them, and cells go in through
// Add, not AddCell, as the source row has already gathered their break flags and heights.
TCellList::TCellList(TSectionList* document, const TCellList& source)
    : BreakBefore(source.BreakBefore),
      BreakAfter(source.BreakAfter),
      KeepTogether(source.KeepTogether),
      RowKind(source.RowKind),
      Group(source.Group),
      Spanned(source.Spanned) {
  for (int32_t i = 0; i < source.Count(); ++i) Add(source.Cell(i) ? new TCellObj(document, *source.Cell(i)) : nullptr);
}

// A page break or keep-together wish of one cell holds for the whole row, since PaintRow decides
// on page ends by row. A null entry is stored but adds nothing.
void TCellList::AddCell(TCellObj* cell) {
  Add(cell);
  if (!cell) return;
  BreakBefore = BreakBefore || cell->BreakBefore;
  BreakAfter = BreakAfter || cell->BreakAfter;
  KeepTogether = KeepTogether || cell->KeepTogether;
  // The row's height is a lower bound for its cells: with a row height of 40, a cell asking for 25
  // gets 40 and one asking for 60 keeps 60. The row's percentage counts only when it has no pixel
  // height.
  if (SpecHeight > 0)
    cell->SpecHeight = std::max(cell->SpecHeight, SpecHeight);
  else if (SpecHeightPercent > 0)
    cell->SpecHeightPercent = std::max(cell->SpecHeightPercent, SpecHeightPercent);
}

// Builds a cell from its attributes and then its style, the style winning where it gives a usable
// value. Spacing is not final here: paddings may still be negative and border widths may still
// grow until BuildGrid calls PrepareSpacing.
TCellObj::TCellObj(TSectionList* document, uint8_t defaultVAlign, TAttributeList* attributes, TProperties* properties)
    : VAlign(defaultVAlign), Cell(new TCellObjCell(document)), Document(document) {
  std::string background;
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    switch (a->Symbol) {
      case HrefSy:
        Cell->SetUrl(a->Text);
        break;
      case TargetSy:
        Cell->SetTarget(a->Text);
        break;
      case BGColorSy:
        Cell->HasBackground = ColorFromString(a->Text, false, Cell->BackgroundColor);
        break;
      case BackgroundSy:
        background = a->Text;
        break;
      case ColSpanSy:
        // Spans of 1 or less leave the field as it is; larger ones are capped here and cut again
        // in BuildGrid, where the neighbouring cells and the row's group are known.
        if (a->Value > 1) ColSpan = std::min(a->Value, MaxColSpan);
        break;
      case RowSpanSy:
        if (a->Value > 1) RowSpan = std::min(a->Value, MaxRowSpan);
        break;
      case WidthSy:
        if (a->Text.find('%') != std::string::npos) {
          // Percentages are held in tenths, so 25% becomes 250. Values outside 1 to 100 are
          // dropped and the cell counts as having no width.
          if (a->Value >= 1 && a->Value <= 100) {
            SpecWidth = a->Value * 10;
            WidthIsPercent = true;
          }
        } else if (a->Value > 0) {
          SpecWidth = CapExtent(a->Value);
        }
        break;
      case HeightSy:
        if (a->Text.find('%') != std::string::npos)
          SpecHeightPercent = std::clamp(a->Value, 0, 100);
        else
          SpecHeight = std::max(0, CapExtent(a->Value));
        break;
      default:
        break;
    }
  }
  if (!properties) return;
  EnsureFontSizes(properties);
  Cell->SetTitle(properties->Title);
  ElementAlign align = ANone;
  // Other alignments a style may hold, such as those for text within a line, leave the default
  // that the caller passed.
  if (properties->GetVertAlign(align) && (align == ATop || align == AMiddle || align == ABottom)) VAlign = align;
  const TBoxValues boxSource = properties->GetBoxValues();
  EmSize = properties->EmSize;
  ExSize = properties->ExSize;
  int32_t autoCount = 0;
  TBoxPixels pixels;
  // With 100 as the base for width and height, a percentage comes out as its own number: 30% gives
  // 30, which is turned into 300 tenths below.
  MarginsToPixels(boxSource, 100, 100, EmSize, ExSize, pixels, autoCount);
  const auto& p = pixels.Values;
  const int32_t width = p[Prop::Width];
  // The style's width replaces the attribute's in both value and kind. A percentage of 100 or more
  // is passed over, so an attribute width then stays in force.
  if (width != AutoLength && width > 0) {
    if (!IsPercentText(boxSource.Values.Get(Prop::Width))) {
      SpecWidth = width;
      WidthIsPercent = false;
    } else if (width < 100) {
      SpecWidth = 10 * width;
      WidthIsPercent = true;
    }
  }
  if (p[Prop::Height] > 0) SpecHeight = p[Prop::Height];
  const uint32_t color = properties->GetBackgroundColor();
  if (color != clNone) {
    Cell->HasBackground = true;
    Cell->BackgroundColor = color;
  }
  std::string image;
  // An image named by the style goes before the attribute's. Only the object is made here;
  // LayoutContent lays it out and drops it when the picture is missing.
  if (!(properties->GetBackgroundImage(image) && !image.empty())) image = background;
  if (!image.empty()) {
    BackgroundImage = new TImageObj(document, image);
    BackgroundPos = properties->GetBackgroundPos(EmSize, ExSize);
  }
  BorderStyle = properties->GetBorderStyle();
  TBoxPixels paddings;
  PaddingsToPixels(boxSource, EmSize, ExSize, paddings);
  // A padding below zero is a placeholder that PrepareSpacing replaces with the table's cell
  // padding.
  PadTop = paddings.Values[Prop::PaddingTop];
  PadRight = paddings.Values[Prop::PaddingRight];
  PadBottom = paddings.Values[Prop::PaddingBottom];
  PadLeft = paddings.Values[Prop::PaddingLeft];
  // Without a border style the widths are not taken over. PrepareSpacing may still raise them to 1
  // when the table itself has a border.
  if (BorderStyle != 0) {
    BorderTop = p[Prop::BorderTopWidth];
    BorderRight = p[Prop::BorderRightWidth];
    BorderBottom = p[Prop::BorderBottomWidth];
    BorderLeft = p[Prop::BorderLeftWidth];
  }
  const int32_t colors[4] = {p[Prop::BorderTopColor], p[Prop::BorderRightColor], p[Prop::BorderBottomColor],
                             p[Prop::BorderLeftColor]};
  const int32_t styles[4] = {p[Prop::BorderTopStyle], p[Prop::BorderRightStyle], p[Prop::BorderBottomStyle],
                             p[Prop::BorderLeftStyle]};
  std::copy(std::begin(colors), std::end(colors), BorderColors);
  std::copy(std::begin(styles), std::end(styles), BorderStyles);
  properties->GetPageBreaks(BreakBefore, BreakAfter, KeepTogether);
}

// Copies a cell for another document, with its content bound to that document. Column, spans, HPad
// and VPad must come along, because a table copied with a ready grid does not run BuildGrid again.
TCellObj::TCellObj(TSectionList* document, const TCellObj& source)
    : ColSpan(source.ColSpan),
      RowSpan(source.RowSpan),
      Column(source.Column),
      Width(source.Width),
      Height(source.Height),
      ContentHeight(source.ContentHeight),
      SpecHeight(source.SpecHeight),
      SpecHeightPercent(source.SpecHeightPercent),
      VOffset(source.VOffset),
      VAlign(source.VAlign),
      SpecWidth(source.SpecWidth),
      WidthIsPercent(source.WidthIsPercent),
      EmSize(source.EmSize),
      ExSize(source.ExSize),
      BackgroundPos(source.BackgroundPos),
      PadTop(source.PadTop),
      PadRight(source.PadRight),
      PadBottom(source.PadBottom),
      PadLeft(source.PadLeft),
      BorderTop(source.BorderTop),
      BorderRight(source.BorderRight),
      BorderBottom(source.BorderBottom),
      BorderLeft(source.BorderLeft),
      HPad(source.HPad),
      VPad(source.VPad),
      BorderStyle(source.BorderStyle),
      Cell(new TCellObjCell(document, *source.Cell)),
      Document(document) {
  std::copy(std::begin(source.BorderColors), std::end(source.BorderColors), BorderColors);
  std::copy(std::begin(source.BorderStyles), std::end(source.BorderStyles), BorderStyles);
  // The cell's colour and image are set on the copy only if the target document prints
  // backgrounds.
  if (document->PrintBackgrounds) {
    Cell->HasBackground = source.Cell->HasBackground;
    Cell->BackgroundColor = source.Cell->BackgroundColor;
    if (source.BackgroundImage) BackgroundImage = new TImageObj(document, *source.BackgroundImage);
  }
}

// The cell owns its content, its background image and the bitmaps made from that image for
// painting.
TCellObj::~TCellObj() {
  delete Cell;
  delete BackgroundImage;
  delete TiledImage;
  delete TiledMask;
  delete WorkBitmap;
}

// Settles the cell's spacing from the table's values; BuildGrid calls it once per cell before any
// width is measured. Afterwards no padding is taken from the negative placeholder, unless the
// table's own cell padding were negative, which its constructor rules out.
void TCellObj::PrepareSpacing(int32_t cellPadding, bool tableBorder, const std::string& rowImage,
                              const BackgroundPosition& rowPosition) {
  for (int32_t* pad : {&PadTop, &PadRight, &PadBottom, &PadLeft})
    if (*pad < 0) *pad = cellPadding;
  // Keeps one pixel free on each side for the bevel that PaintCell draws around a cell without a
  // border style of its own.
  if (tableBorder && BorderStyle == 0)
    for (int32_t* border : {&BorderTop, &BorderRight, &BorderBottom, &BorderLeft}) *border = std::max(*border, 1);
  // The sums are what the content loses in width and height: paddings of 4 and borders of 1 on
  // both sides give 4 + 1 + 1 + 4 = 10.
  HPad = PadLeft + BorderLeft + BorderRight + PadRight;
  VPad = PadTop + BorderTop + BorderBottom + PadBottom;
  // A row's image is given to each of its cells that has none, as a separate object owned by that
  // cell.
  if (!rowImage.empty() && !BackgroundImage) {
    BackgroundImage = new TImageObj(Document, rowImage);
    BackgroundPos = rowPosition;
  }
}

// Lays the content out at its final place. Width, Height and ContentHeight must be set before, by
// ComputeRowHeights and Layout. The position counter passes through the content, so cells have to
// be laid out in document order.
void TCellObj::LayoutContent(TCanvas* canvas, int32_t y, int32_t cellSpacing, int32_t& position) {
  if (Cell->Count() > 0) {
    // Space left over is shared by alignment. With Height 100, ContentHeight 40, spacing 2 and
    // VPad 8 the spare is 50: the offset is 25 in the middle, 50 at the bottom and 0 at the top.
    const int32_t spare = Height - ContentHeight - cellSpacing - VPad;
    VOffset = VAlign == 2 ? spare / 2 : VAlign >= 3 ? spare : 0;
    int32_t max = 0;
    Cell->Layout(canvas, y + cellSpacing + PadTop + BorderTop + VOffset, Width - HPad - cellSpacing,
                 Height - VPad - cellSpacing, 0, max, position);
  }
  if (BackgroundImage && Document->ShowImages) {
    BackgroundImage->Layout(Document, canvas, nullptr, 0, 0);
    // A missing picture is removed altogether, so that PaintCell fills the cell with its colour
    // alone and does not reserve the background for an image.
    if (BackgroundImage->Image == MissingImageBitmap) {
      delete BackgroundImage;
      BackgroundImage = nullptr;
    } else {
      BackgroundImageNew = true;
    }
  }
}

// Paints background, content and border in this order, so the border lies on top. The y passed in
// is a document position; canvasY is the same line after scrolling.
void TCellObj::PaintCell(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y, int32_t cellSpacing, bool border,
                         uint32_t light, uint32_t dark) {
  TSectionList* d = Document;
  const int32_t sp = cellSpacing;
  const int32_t canvasY = y - d->ScrollY;
  TRect r;
  // The cell spacing lies to the left of and above the cell; the table adds one more at its right
  // and bottom edge. A spacing of -1, used for collapsed borders, moves the box one pixel left and
  // up.
  r.left = x + sp;
  r.right = x + Width;
  r.top = canvasY + sp;
  // With negative spacing the bottom moves up together with the top, so the box keeps exactly the
  // cell's Height.
  r.bottom = sp < 0 ? canvasY + sp + Height : canvasY + Height;
  const TRect padding = Rect(r.left + BorderLeft, r.top + BorderTop, r.right - BorderRight, r.bottom - BorderBottom);
  // Stored before the early return, so that the rectangle is current also for a cell below the
  // clip.
  Cell->CellRect = r;
  if (r.top >= clip.bottom) return;
  try {
    const bool hasImage = BackgroundImage != nullptr;
    const uint32_t color = Cell->HasBackground ? Cell->BackgroundColor : clNone;
    // The background is drawn only as a band around the clip, and offset says how far into the
    // padding box the band starts. With the padding top at -100 and the clip top at 0, the band
    // starts at -2 and the offset is 98.
    const int32_t bandTop = std::max<int32_t>(padding.top, clip.top - 2);
    const int32_t bandHeight = std::min<int32_t>(padding.bottom - bandTop, clip.bottom - bandTop);
    const int32_t offset = std::max<int32_t>(0, clip.top - padding.top - 2);
    // On a print copy with an image the colour is not filled here; PaintBoxBackground gets it
    // together with the image.
    if (color != clNone && !(d->IsPrintCopy && hasImage)) {
      TRect fill = padding;
      // Widens the fill by a pixel beneath the right and bottom borders, or at the left and top
      // when the table draws its bevel, so that no unpainted line shows between them.
      if (BorderStyle != 0) {
        if (BorderRight > 0) ++fill.right;
        if (BorderBottom > 0) ++fill.bottom;
      } else if (border) {
        --fill.left;
        --fill.top;
      }
      FillRectColor(canvas, fill.left, fill.top, fill.right, fill.bottom, color | PaletteColorFlag);
    }
    if (hasImage || (color != clNone && d->IsPrintCopy))
      PaintBoxBackground(canvas, d, BackgroundImage, BackgroundImageNew, TiledImage, TiledMask, WorkBitmap, BrushTiled,
                         BackgroundPos, Width - sp, Height - sp, color, padding.left, padding.right, bandTop,
                         bandHeight, offset, false);
  } catch (const Exception&) {
    // A background that cannot be drawn is left out.
  }
  // Content is painted also when the cell stands up to 200 pixels outside the visible part.
  if (Cell->Count() > 0 && canvasY < clip.bottom + 200 && canvasY + Height > -200) {
    TRect area = r;
    // On paper the clip is a pixel wider at the left, right and top than the cell's own box.
    if (d->Printing) {
      --area.left;
      ++area.right;
      --area.top;
    }
    TClipScope scope(canvas->Handle());
    scope.Intersect(TOwnedObject<HRGN>(ClipRegionOf(canvas, area, d->Printing)));
    // Width and left offset mirror those of LayoutContent, so lines are painted at the width they
    // were broken for.
    Cell->Paint(canvas, clip, Width - HPad - sp, x + sp + PadLeft + BorderLeft, y + PadTop + BorderTop + VOffset,
                clip.left, 0);
  }
  // EachCellAt reads this as the cell's top, so hit tests depend on the cell having been painted.
  Cell->PaintY = y;
  HDC dc = canvas->Handle();
  if (BorderStyle != 0) {
    enum { Top, Right, Bottom, Left };
    const int32_t* c = BorderColors;
    const int32_t* st = BorderStyles;
    // The common border, one pixel, solid and of one colour, is drawn as a single frame. Other
    // borders go side by side through DrawBorder.
    const bool thin = BorderTop == 1 && BorderRight == 1 && BorderBottom == 1 && BorderLeft == 1;
    const bool solid = st[Top] == bssSolid && st[Right] == bssSolid && st[Bottom] == bssSolid && st[Left] == bssSolid;
    const bool oneColor = c[Top] == c[Right] && c[Top] == c[Bottom] && c[Top] == c[Left];
    if (thin && solid && oneColor) {
      TBrush* brush = canvas->Brush();
      // The brush belongs to the canvas and is used by others after this, so its colour and style
      // are both put back.
      const TColor oldColor = brush->Color();
      const TBrushStyle oldStyle = brush->Style();
      brush->SetColor(static_cast<TColor>(c[Top]));
      canvas->FrameRect(r);
      brush->SetColor(oldColor);
      brush->SetStyle(oldStyle);
    } else {
      const htColorArray colors = SideValues(static_cast<uint32_t>(c[Left]), static_cast<uint32_t>(c[Top]),
                                             static_cast<uint32_t>(c[Right]), static_cast<uint32_t>(c[Bottom]));
      const int32_t styles = PackSideBytes(static_cast<uint8_t>(st[Left]), static_cast<uint8_t>(st[Top]),
                                           static_cast<uint8_t>(st[Right]), static_cast<uint8_t>(st[Bottom]));
      DrawBorder(dc, r, padding, colors, styles, Cell->HasBackground ? Cell->BackgroundColor : clNone, d->Printing);
    }
  } else if (border && Cell->Count() > 0) {
    // Only cells with content get the bevel. While both colours are the system's button colours
    // the document draws it; colours set by the page go to DrawBevel directly.
    if (light == static_cast<uint32_t>(clBtnHighlight) && dark == static_cast<uint32_t>(clBtnShadow))
      DrawDocumentBevel(d, dc, r.left, r.top, r.right, r.bottom, 1, false);
    else
      DrawBevel(dc, r.left, r.top, r.right, r.bottom, 1, false, dark, light);
  }
}

// Paints one row and returns the y below it, also when nothing was painted, so callers can step
// through the rows. While printing it may lower the document's PageBottom but does not raise it;
// the rows after a break then start at or below that line and are left for the next page.
int32_t TCellList::PaintRow(TCanvas* canvas, TSectionList* d, const TRect& clip, const std::vector<TLength>& columnX,
                            int32_t x, int32_t y, int32_t cellSpacing, bool border, uint32_t light, uint32_t dark) {
  const int32_t result = y + RowHeight;
  if (d->Printing) {
    const int32_t pageTop = clip.top + d->ScrollY;
    const int32_t pageHeight = clip.bottom - clip.top;
    const int32_t half = cellSpacing / 2;
    // Marks the page as shortened as well, for breaks that the page asks for. The branches that
    // move a row only because it does not fit lower PageBottom without the mark.
    auto shorten = [d](int32_t bottom) {
      if (bottom < d->PageBottom) {
        d->PageBottom = bottom;
        d->PageShortened = true;
      }
    };
    if (BreakBefore) {
      // At the top of a page the break counts as done and the row goes on to be painted; without
      // this test the row would be put off page after page.
      if (y > pageTop) {
        shorten(y + half);
        return result;
      }
    } else if (KeepTogether) {
      if (y > pageTop) {
        // First the row together with the spans that start in it is kept whole. With PageBottom
        // 1000, y 900 and RowSpanHeight 300 the page ends at 900, provided 300 is less than a
        // page. A span taller than a page cannot be kept, so it is not tried.
        if (y + RowSpanHeight > d->PageBottom && RowSpanHeight < pageHeight) {
          d->PageBottom = std::min(d->PageBottom, y);
          return result;
        }
        // If the spans cannot stay whole, at least the row itself is kept on one page.
        if (y + RowHeight > d->PageBottom && RowHeight < pageHeight) {
          d->PageBottom = std::min(d->PageBottom, y + half);
          return result;
        }
      }
    } else if (BreakAfter) {
      // The page is ended below this row, and the row is still painted on it unless the following
      // check moves it on.
      const int32_t end = y + RowHeight;
      if (end > pageTop && end + half < d->PageBottom) {
        d->PageBottom = end + half;
        d->PageShortened = true;
      }
    }
    // A short row that does not fit goes to the next page whole; one at the page's top stays.
    if (y + RowSpanHeight > d->PageBottom && RowHeight <= 100 && y > pageTop) {
      d->PageBottom = std::min(d->PageBottom, y);
      return result;
    }
  }
  const int32_t canvasY = y - d->ScrollY;
  // Rows already printed on earlier pages, or outside the window, end here; their heights still
  // count through the result.
  if (canvasY + RowHeight <= clip.top || canvasY >= clip.bottom) return result;
  // This must follow the break rules above, as they may just have lowered PageBottom.
  if (d->Printing && y >= d->PageBottom) return result;
  for (int32_t i = 0; i < Count(); ++i)
    if (TCellObj* cell = Cell(i); cell && cell->Column < static_cast<int32_t>(columnX.size()))
      cell->PaintCell(canvas, clip, x + columnX[static_cast<size_t>(cell->Column)], y, cellSpacing, border, light,
                      dark);
  return result;
}

// ---- the table ----

ThtmlTable::ThtmlTable(TSectionList* document, TAttributeList* attributes, TProperties* properties)
    : TSectionBase(document), Rows(new TFreeList), ColSpecs(new TFreeList) {
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    switch (a->Symbol) {
      case BorderSy:
        // A border attribute without a value means a border of 1.
        BorderWidth = a->Text.empty() ? 1 : std::clamp(a->Value, 0, 100);
        break;
      case CellPaddingSy:
        CellPadding = std::clamp(a->Value, 0, 50);
        break;
      case CellSpacingSy:
        // The lower bound of -1 is the spacing that collapsed borders use.
        CellSpacing = std::clamp(a->Value, -1, 40);
        break;
      case BorderColorSy: {
        // Parsed into a local variable first, so that text which is no colour leaves both border
        // colours as they were.
        uint32_t color = 0;
        if (ColorFromString(a->Text, false, color)) BorderColorLight = BorderColorDark = color;
        break;
      }
      case BorderColorLightSy:
        ColorFromString(a->Text, false, BorderColorLight);
        break;
      case BorderColorDarkSy:
        ColorFromString(a->Text, false, BorderColorDark);
        break;
      default:
        break;
    }
  }
  // Comes after the attributes, so collapsed borders win over a cellspacing the page gives.
  if (properties && properties->Collapse()) CellSpacing = -1;
}

// Copies the table for another document. Layout results are not taken over: RowHeights starts
// empty, which makes the copy's first Layout measure its rows, and the record of printed parts is
// new, as it describes one table's way through the pages.
ThtmlTable::ThtmlTable(TSectionList* document, const ThtmlTable& source)
    : TSectionBase(document, source),
      PartRec(std::make_unique<TTablePartRec>()),
      Rows(new TFreeList),
      GridReady(source.GridReady),
      BorderWidth(source.BorderWidth),
      Floating(source.Floating),
      ColumnCount(source.ColumnCount),
      TableWidth(source.TableWidth),
      GivenWidth(source.GivenWidth),
      HasPixelWidths(source.HasPixelWidths),
      TableHeight(source.TableHeight),
      CellPadding(source.CellPadding),
      CellSpacing(source.CellSpacing),
      BorderColorLight(source.BorderColorLight),
      BorderColorDark(source.BorderColorDark) {
  for (int32_t i = 0; i < source.Rows->Count(); ++i) Rows->Add(new TCellList(document, *source.Row(i)));
  // A ready grid is not built again, and BuildGrid is what usually sizes these lists, so they are
  // sized here from the copied column count.
  Widths.assign(ColumnCount, 0);
  MaxWidths.assign(ColumnCount, 0);
  MinWidths.assign(ColumnCount, 0);
  Percents.assign(ColumnCount, 0);
  if (document->PrintBackgrounds) {
    HasBackground = source.HasBackground;
    BackgroundColor = source.BackgroundColor;
  }
  // BuildGrid uses up the column formats, so they matter only to a copy whose grid is still to be
  // built.
  if (!GridReady && source.ColSpecs) {
    ColSpecs = new TFreeList;
    for (int32_t i = 0; i < source.ColSpecs->Count(); ++i) {
      auto* from = static_cast<TColObj*>(source.ColSpecs->Items(i));
      auto* col = new TColObj;
      col->ColWidth = from->ColWidth;
      col->IsPercent = from->IsPercent;
      ColSpecs->Add(col);
    }
  }
}

ThtmlTable::~ThtmlTable() {
  // The document may still point at this table or its part record from an unfinished print, so
  // both pointers are cleared before the table goes.
  if (Document && Document->TablePart == PartRec.get()) Document->TablePart = nullptr;
  if (Document && Document->PrintTable == this) Document->PrintTable = nullptr;
  delete Rows;
  delete ColSpecs;
}

TSectionBase* ThtmlTable::CreateClone(TSectionList* document) const { return new ThtmlTable(document, *this); }

// Adds the format of the next column, in page order. A percentage must come in tenths, since
// BuildGrid copies the number unchanged into SpecWidth. A format added after the grid is built is
// not read; a width of 0 only holds the column's place.
void ThtmlTable::AddColumnSpec(int32_t width, bool widthIsPercent) {
  if (!ColSpecs) ColSpecs = new TFreeList;
  auto* col = new TColObj;
  col->ColWidth = width;
  col->IsPercent = widthIsPercent;
  ColSpecs->Add(col);
}

// Runs once, when widths or layout are first asked for; rows and cells added later get no place.
// It hands down backgrounds and limits spans, then places the cells in the page's own columns, and
// last renumbers these to the columns in which some cell starts.
void ThtmlTable::BuildGrid() {
  if (GridReady) return;
  GridReady = true;
  HasPixelWidths = false;
  const int32_t rowCount = Rows->Count();
  int32_t groupEnd = 0;  // one past the last row of the current row's group
  for (int32_t r = 0; r < rowCount; ++r) {
    TCellList* row = Row(r);
    // The end of the group is searched only when the last one is passed, so the rows are gone
    // through once in all. Groups 1, 1, 2 give an end of 2 for the first two rows and 3 for the
    // third.
    if (r >= groupEnd)
      for (groupEnd = r + 1; groupEnd < rowCount && Row(groupEnd)->Group == row->Group;) ++groupEnd;
    // The row's colour is handed out before the table's further down, which gives the order cell,
    // row, table: each fills only cells that have no background yet.
    if (row->HasBgColor)
      for (int32_t i = 0; i < row->Count(); ++i)
        if (TCellObj* cell = row->Cell(i); cell && !cell->Cell->HasBackground) {
          cell->Cell->HasBackground = true;
          cell->Cell->BackgroundColor = row->BgColor;
        }
    for (int32_t i = row->Count() - 1; i >= 0; --i) {
      TCellObj* cell = row->Cell(i);
      if (!cell) continue;
      cell->PrepareSpacing(CellPadding, BorderWidth > 0, row->BackgroundImageName, row->BackgroundPos);
      // This flag later decides between ColumnMinMax and SpecifiedColumnWidths.
      if (cell->SpecWidth > 0 && !cell->WidthIsPercent) HasPixelWidths = true;
      if (HasBackground && !cell->Cell->HasBackground) {
        cell->Cell->HasBackground = true;
        cell->Cell->BackgroundColor = BackgroundColor;
      }
      // A row span ends with its group. A span of 10 in row 3 of a group that ends before row 5
      // becomes 2. The upper bound is at least 1 because groupEnd lies past the row.
      cell->RowSpan = std::clamp(cell->RowSpan, 1, std::min(MaxRowSpan, groupEnd - r));
      cell->ColSpan = std::clamp(cell->ColSpan, 1, MaxColSpan);
    }
  }
  // Each cell in the first column from its row's last cell on that no row span holds; a column span
  // ends at a held column (cells do not overlap). Columns are counted in 64 bits here: a long row of
  // wide spans may pass 32 bits before the columns no cell starts in are dropped.
  std::vector<int64_t> starts;
  THeldColumns held;
  for (int32_t r = 0; r < rowCount; ++r) {
    TCellList* row = Row(r);
    // Lets go of columns whose span ended above this row. Spanned is read before the row's own
    // cells hold any, so it tells only of spans that come from above.
    held.Release(r);
    row->Spanned = held.Any();
    int64_t next = 0;
    for (int32_t i = 0; i < row->Count(); ++i) {
      TCellObj* cell = row->Cell(i);
      if (!cell) continue;
      TV_PROBE(ModelSteps, 1);
      // If column 1 is held from above, a cell with span 3 placed at column 0 is cut to span 1,
      // and the next cell goes on after the held column.
      const int64_t column = held.FreeFrom(next);
      const int64_t span = std::min<int64_t>(cell->ColSpan, held.HeldAfter(column) - column);
      cell->ColSpan = static_cast<int32_t>(span);
      starts.push_back(column);
      next = column + span;
      // The last argument is the last row the span covers, so a span of 2 in row 0 holds its
      // columns through row 1.
      if (cell->RowSpan > 1) held.Hold(column, next, r + cell->RowSpan - 1);
    }
  }
  // Only the columns some cell starts in stay; a span counts those it covers.
  std::vector<int64_t> columns = starts;
  // Starts of 0, 5, 0 and 2 leave the columns 0, 2 and 5. A cell that starts at 0 with a span of 5
  // then covers the first two of them, and its span becomes 2.
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  ColumnCount = static_cast<int32_t>(columns.size());
  auto columnOf = [&columns](int64_t column) {
    return static_cast<int32_t>(std::lower_bound(columns.begin(), columns.end(), column) - columns.begin());
  };
  bool pixels = false;
  size_t at = 0;
  for (int32_t r = 0; r < rowCount; ++r) {
    TCellList* row = Row(r);
    for (int32_t i = 0; i < row->Count(); ++i) {
      TCellObj* cell = row->Cell(i);
      if (!cell) continue;
      // Cells must be visited here in the same order as in the pass above, with null entries
      // skipped alike, or the starts would go to the wrong cells.
      const int64_t start = starts[at++];
      // The grid places the cell spans up to the last column any cell starts in.
      const int64_t places = std::min<int64_t>(start + cell->ColSpan, columns.back() + 1) - start;
      TV_PROBE(ModelSteps, 2);
      cell->Column = columnOf(start);
      // The span stays at least 1, as the cell's own start is among the columns, and Column +
      // ColSpan is at most ColumnCount. Layout relies on this when it reads ColumnX at the cell's
      // right edge.
      cell->ColSpan = columnOf(start + cell->ColSpan) - cell->Column;
      if (!ColSpecs) continue;
      // The formats of COL elements go by the columns as the page counts them.
      if (start < ColSpecs->Count()) {
        auto* col = static_cast<TColObj*>(ColSpecs->Items(static_cast<int32_t>(start)));
        // A COL width replaces the cell's own; a format without a width leaves the cell as it was.
        if (col->ColWidth > 0) {
          cell->SpecWidth = col->ColWidth;
          cell->WidthIsPercent = col->IsPercent;
        }
      }
      // The places a cell spans count as cells without a width.
      if (!cell->WidthIsPercent || places > 1 || cell->RowSpan > 1) pixels = true;
    }
  }
  if (ColSpecs) {
    // With COL elements the flag is taken from the widths as they stand after the formats were
    // applied, not from the first pass.
    HasPixelWidths = pixels;
    delete ColSpecs;
    ColSpecs = nullptr;
  }
  // The list is ordered by ColSpan, which has just changed, so it has to be made again.
  FCellsBySpan.clear();
  Widths.assign(ColumnCount, 0);
  MaxWidths.assign(ColumnCount, 0);
  MinWidths.assign(ColumnCount, 0);
  Percents.assign(ColumnCount, 0);
}

// The list is made once and kept. BuildGrid must come first, because it changes the spans that the
// list is sorted by. The stable sort keeps document order among cells of equal span.
const std::vector<TCellObj*>& ThtmlTable::CellsBySpan() {
  BuildGrid();
  if (!FCellsBySpan.empty()) return FCellsBySpan;
  for (int32_t r = 0; r < Rows->Count(); ++r)
    for (int32_t i = 0; i < Row(r)->Count(); ++i)
      if (TCellObj* cell = Row(r)->Cell(i)) FCellsBySpan.push_back(cell);
  std::stable_sort(FCellsBySpan.begin(), FCellsBySpan.end(),
                   [](const TCellObj* a, const TCellObj* b) { return a->ColSpan < b->ColSpan; });
  return FCellsBySpan;
}

namespace {
// Calls visit(cell, column, span) for every cell of the table, the cells of span 1 first, then
// those of span 2 and so on: a spanning cell spreads over the widths its narrower neighbours set.
template <typename TVisit>
void ForEachCellBySpan(ThtmlTable& table, TVisit visit) {
  for (TCellObj* cell : table.CellsBySpan()) {
    TV_PROBE(ModelSteps, static_cast<uint64_t>(cell->ColSpan));
    visit(cell, cell->Column, cell->ColSpan);
  }
}

// The narrowest and widest the cell's content may be, with its padding and the cell spacing.
void CellWidthRange(TCanvas* canvas, TCellObj& cell, int32_t cellSpacing, TLength& min, TLength& max) {
  int32_t least = 0, most = 0;
  cell.Cell->WidthRange(canvas, least, most);
  // A column's width includes the spacing at its left; the one at the table's right edge is added
  // to the totals by the callers.
  const TLength e = cell.HPad + cellSpacing;
  min = least + e;
  max = most + e;
}
}  // namespace

// Sets the narrowest and widest width of each column where pixel widths count as they are and
// percentages are ignored. Spanning cells come after the narrower ones and only add what the
// columns below them lack. The totals leave out the spacing at the right edge.
void ThtmlTable::ColumnMinMax(TCanvas* canvas, int32_t& totalMin, int32_t& totalMax) {
  std::fill(MinWidths.begin(), MinWidths.end(), 0);
  std::fill(MaxWidths.begin(), MaxWidths.end(), 0);
  ForEachCellBySpan(*this, [&](TCellObj* cell, int32_t c, int32_t span) {
    TLength min, max;
    CellWidthRange(canvas, *cell, CellSpacing, min, max);
    const TLength e = cell->HPad + CellSpacing;
    const int32_t last = std::min(c + span, ColumnCount);
    if (span == 1) {
      // A given width fixes the column, but not below its content: with SpecWidth 100 and 10 for
      // padding and spacing, both limits become 110, or the content's minimum if that is more.
      if (cell->SpecWidth > 0 && !cell->WidthIsPercent) min = max = std::max(min, cell->SpecWidth + e);
      MinWidths[c] = std::max(MinWidths[c], min);
      MaxWidths[c] = std::max(MaxWidths[c], max);
      return;
    }
    if (cell->SpecWidth > 0 && !cell->WidthIsPercent) min = max = std::max<TLength>(min, cell->SpecWidth);
    TLength m = 0, mm = 0;
    for (int32_t k = c; k < last; ++k) {
      m += MinWidths[k];
      mm += MaxWidths[k];
    }
    // Columns narrower together than the cell widen in proportion; the first alone takes it all
    // while none has a width yet.
    auto widen = [&](std::vector<TLength>& widths, TLength target, TLength sum) {
      if (sum >= target) return;
      if (sum == 0) {
        widths[c] = target;
        return;
      }
      // Columns of 30 and 60 under a cell that needs 120 lack 30 and grow by 10 and 20, to 40 and
      // 80.
      const TLength excess = target - sum;
      for (int32_t k = c; k < last; ++k) widths[k] += MulDiv(widths[k], excess, sum);
    };
    widen(MinWidths, min, m);
    widen(MaxWidths, max, mm);
  });
  totalMin = Sum(MinWidths);
  totalMax = Sum(MaxWidths);
}

// The variant with percentages, in tenths. With a givenWidth, pixel widths are turned into shares
// of it, so 50 of 200 becomes 250; without one they are ignored. Fills MinWidths, MaxWidths and
// Percents, which the width methods called by Layout then read.
void ThtmlTable::SpecifiedColumnWidths(TCanvas* canvas, int32_t& totalMin, int32_t& totalMax, int32_t givenWidth) {
  std::fill(MinWidths.begin(), MinWidths.end(), 0);
  std::fill(MaxWidths.begin(), MaxWidths.end(), 0);
  std::fill(Percents.begin(), Percents.end(), 0);
  ForEachCellBySpan(*this, [&](TCellObj* cell, int32_t c, int32_t span) {
    int32_t p = 0;
    if (cell->WidthIsPercent)
      p = cell->SpecWidth;
    else if (givenWidth > 0 && cell->SpecWidth > 0)
      p = std::min(1000, MulDiv(cell->SpecWidth, 1000, givenWidth));
    TLength min, max;
    CellWidthRange(canvas, *cell, CellSpacing, min, max);
    if (span == 1) {
      MinWidths[c] = std::max(MinWidths[c], min);
      MaxWidths[c] = std::max(MaxWidths[c], max);
      Percents[c] = std::max(Percents[c], p);
      return;
    }
    const int32_t last = std::min(c + span, ColumnCount);
    TLength m = 0, mm = 0;
    // The sum of the percentages already known goes to pp, the number of columns without one to
    // k0.
    int32_t pp = 0, k0 = 0;
    for (int32_t k = c; k < last; ++k) {
      m += MinWidths[k];
      mm += MaxWidths[k];
      if (Percents[k] >= 1)
        pp += Percents[k];
      else
        ++k0;
    }
    // A cell across the whole table is compared with the given width, so it widens the columns
    // only if it needs more than the table has anyway.
    if (c == 0 && last == ColumnCount) {
      m = std::max<TLength>(m, givenWidth);
      mm = std::max<TLength>(mm, givenWidth);
    }
    const TLength dmin = min - m, dmax = max - mm;
    if (p > 0 || pp > 0) {
      // What the cell's percentage leaves over goes in equal parts to the columns without one: 500
      // over columns that have 200, with two lacking one, gives 150 each.
      const int32_t share = k0 > 0 ? std::max(0, (p - pp) / k0) : 0;
      // When the columns all have percentages but fall short of the cell's, they are scaled up:
      // 200 and 200 under a cell of 500 become 250 each. Here pp is above zero, since each column
      // counts at least 1.
      if (k0 == 0 && pp + 1 < p) {
        for (int32_t k = c; k < last; ++k) Percents[k] = MulDiv(Percents[k], p, pp);
      } else if (share > 0) {
        for (int32_t k = c; k < last; ++k)
          if (Percents[k] < 1) Percents[k] = share;
      }
      // Above zero in this branch, so it can be divided by.
      const int32_t q = std::max(pp, p);
      // Missing minimum width is shared by percentage if the columns all have one or have no width
      // at all; otherwise by their maximum widths, which also widens columns without a percentage.
      if (dmin > 0)
        for (int32_t k = c; k < last; ++k)
          MinWidths[k] += (k0 == 0 || mm == 0) ? MulDiv(dmin, Percents[k], q) : MulDiv(dmin, MaxWidths[k], mm);
      if (dmax > 0)
        for (int32_t k = c; k < last; ++k) MaxWidths[k] += MulDiv(dmax, Percents[k], q);
    } else {
      // Scales the columns to the target as a whole and gives the first one what rounding leaves.
      // With no widths yet, a target of 100 over three columns gives 34, 33 and 33.
      auto rescale = [&](std::vector<TLength>& values, TLength target, TLength sum) {
        TLength given = 0;
        for (int32_t k = c; k < last; ++k) {
          values[k] = sum == 0 ? target / span : MulDiv(target, values[k], sum);
          given += values[k];
        }
        values[c] += target - given;
      };
      if (dmin > 0) rescale(MinWidths, min, m);
      if (dmax > 0) rescale(MaxWidths, max, mm);
    }
  });
  totalMin = Sum(MinWidths);
  totalMax = Sum(MaxWidths);
}

// Answers how narrow and how wide the table may be without laying it out. BuildGrid must run
// first, as it sets HasPixelWidths and sizes the lists. A given table width is the lower bound of
// both answers.
void ThtmlTable::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  BuildGrid();
  if (!HasPixelWidths || GivenWidth > 0)
    SpecifiedColumnWidths(canvas, min, max, GivenWidth);
  else
    ColumnMinMax(canvas, min, max);
  min = std::max<int32_t>(min + CellSpacing, GivenWidth);
  max = std::max<int32_t>(max + CellSpacing, GivenWidth);
}

// Shares the width out between the columns' minimum and maximum. Below the total minimum the
// columns keep their minimum and the table is wider than asked; from the total maximum on they
// stop there unless stretch is set.
void ThtmlTable::DistributeWidth(TCanvas* canvas, int32_t width, bool stretch) {
  int32_t totalMin = 0, totalMax = 0;
  ColumnMinMax(canvas, totalMin, totalMax);
  if (width < totalMin) {
    Widths = MinWidths;
    return;
  }
  if (width >= totalMax && !stretch) {
    Widths = MaxWidths;
    return;
  }
  const int32_t range = totalMax - totalMin, extra = width - totalMin;
  // Reached only with stretch, as otherwise the test above has returned. Columns without any range
  // grow in proportion to their minimum.
  if (range <= 0) {
    for (int32_t i = 0; i < ColumnCount; ++i) Widths[i] = MinWidths[i] + MulDiv(MinWidths[i], extra, totalMin);
    return;
  }
  // With minimums 40 and 60, maximums 80 and 160 and a width of 170, half of each range is added:
  // 60 and 110.
  for (int32_t i = 0; i < ColumnCount; ++i)
    Widths[i] = MinWidths[i] + MulDiv(MaxWidths[i] - MinWidths[i], extra, range);
  // Makes up for rounding with a pixel per column. Pixels are taken only from columns that have a
  // range, so none with equal limits goes below its minimum.
  TLength d = Sum(Widths) - width;
  for (int32_t i = 0; i < ColumnCount && d != 0; ++i) {
    if (d < 0) {
      ++Widths[i];
      ++d;
    } else if (MinWidths[i] < MaxWidths[i]) {
      --Widths[i];
      --d;
    }
  }
}

// Fits the columns to a table width the page gives. Percentage columns take their share of w, the
// others start at their minimum, and then the difference to w is handed out or taken back.
// SpecifiedColumnWidths must have run before, and its total minimum must be below w.
void ThtmlTable::WidthsForGivenWidth(int32_t w) {
  std::vector<bool> fixed(ColumnCount, false);
  int32_t psum = 0, freeCount = 0, lastFree = -1;
  TLength slack = 0;
  for (int32_t i = 0; i < ColumnCount; ++i) {
    if (Percents[i] > 0) {
      // A column of 250 tenths in a width of 400 gets 100. If its minimum is not below that, it
      // stays at the minimum and is marked as fixed, and psum does not count it.
      const int32_t share = MulDiv(w, Percents[i], 1000);
      if (share > MinWidths[i]) {
        Widths[i] = share;
        psum += Percents[i];
      } else {
        Widths[i] = MinWidths[i];
        fixed[i] = true;
      }
    } else {
      Widths[i] = MinWidths[i];
      ++freeCount;
      lastFree = i;
      slack += std::max<TLength>(0, MaxWidths[i] - MinWidths[i]);
    }
  }
  auto unfixedPercent = [&](int32_t i) { return Percents[i] > 0 && !fixed[i]; };
  TLength d = Sum(Widths) - w;
  if (d < 0) {
    // Width is left over. If there are columns without a percentage, they alone take it; otherwise
    // the percentage columns that are not fixed grow in proportion.
    if (freeCount == 0) {
      if (psum > 0)
        for (int32_t i = 0; i < ColumnCount; ++i)
          if (unfixedPercent(i)) Widths[i] += MulDiv(-d, Percents[i], psum);
    } else if (slack > 0 && slack >= std::abs(d) / 4) {
      // The range between minimum and maximum is used as the measure once it reaches a quarter of
      // the missing width; for 100 missing pixels that is 25.
      for (int32_t i = 0; i < ColumnCount; ++i)
        if (Percents[i] <= 0) Widths[i] += MulDiv(-d, std::max<TLength>(0, MaxWidths[i] - MinWidths[i]), slack);
    } else {
      // With less range than that, the columns get equal parts; what the division drops goes to
      // the last of them at the end.
      for (int32_t i = 0; i < ColumnCount; ++i)
        if (Percents[i] <= 0) Widths[i] += -d / freeCount;
    }
  } else if (d > 0) {
    // The columns are too wide together, so percentage columns give way. One that would fall below
    // its minimum stops there, what it gave is taken off d, and the rest is shared anew among the
    // others, in at most four rounds.
    for (int32_t round = 0; round < 4 && psum > 0; ++round) {
      bool fixedSome = false;
      for (int32_t i = 0; i < ColumnCount; ++i) {
        // psum shrinks within the round and is the divisor below, so it is tested for each column.
        if (!unfixedPercent(i) || psum <= 0) continue;
        const int32_t loss = MulDiv(d, Percents[i], psum);
        if (Widths[i] - loss < MinWidths[i]) {
          d -= Widths[i] - MinWidths[i];
          Widths[i] = MinWidths[i];
          fixed[i] = true;
          psum -= Percents[i];
          fixedSome = true;
        }
      }
      if (!fixedSome) break;
    }
    if (psum > 0)
      for (int32_t i = 0; i < ColumnCount; ++i)
        if (unfixedPercent(i)) Widths[i] -= MulDiv(d, Percents[i], psum);
  }
  // What rounding left is settled so that the widths add up to w.
  d = Sum(Widths) - w;
  if (d > 0) {
    for (int32_t i = 0; i < ColumnCount; ++i)
      if (!fixed[i]) {
        Widths[i] -= d;
        break;
      }
  } else if (d < 0 && ColumnCount > 0) {
    int32_t deficit = -d;
    if (freeCount == 0) {
      // Leaves at most one pixel per column for the loop that follows: a deficit of 10 over 3
      // columns adds 3 to each, and the first then gets the last one.
      while (ColumnCount < deficit) {
        const int32_t each = deficit / ColumnCount;
        for (int32_t i = 0; i < ColumnCount; ++i) Widths[i] += each;
        deficit -= each * ColumnCount;
      }
      for (int32_t i = 0; i < ColumnCount && deficit > 0; ++i, --deficit) ++Widths[i];
    } else {
      Widths[lastFree] += deficit;
    }
  }
}

// Sets the widths when the table has no width of its own. If w has room for the widest content of
// every column at its percentage, the table takes just the width needed. Otherwise percentages are
// cut until the minimums fit, and the rest is shared between minimum and maximum. Layout calls it
// only when w is above totalMin.
void ThtmlTable::WidthsWithPercentColumns(int32_t totalMin, int32_t totalMax, int32_t w) {
  int32_t psum = Sum(Percents);
  if ((psum >= 1 && psum <= 1000) || GivenWidth > 0) {
    int32_t a = 0;
    TLength n = 0;
    for (int32_t i = 0; i < ColumnCount; ++i) {
      // The width at which a percentage column's widest content fits its share: 100 pixels at 250
      // tenths need 400.
      if (Percents[i] > 0)
        a = std::max(a, MulDiv(MaxWidths[i], 1000, Percents[i]));
      else
        n += MaxWidths[i];
    }
    // The width at which the remaining percentage holds the other columns: 300 pixels beside 400
    // tenths need 500. At 999 tenths or less something remains to divide by; above that a fixed
    // 30000 stands instead, or 0 if those columns have no content.
    const int32_t b = psum > 999 ? (n < 1 ? 0 : 30000) : MulDiv(n, 1000, 1000 - psum);
    const int32_t need = std::max(a, b);
    if (w >= need) {
      const int32_t t = GivenWidth > 0 ? w : need;
      const int32_t rest = MulDiv(t, 1000 - psum, 1000);
      for (int32_t i = 0; i < ColumnCount; ++i)
        Widths[i] = Percents[i] > 0 ? MulDiv(t, Percents[i], 1000) : n < 1 ? 0 : MulDiv(MaxWidths[i], rest, n);
      return;
    }
    int32_t previous = 268435455;
    // Each round drops percentages too small for their column and scales the rest down while the
    // sum is wider than w. As next is made to fall with each scaling, the loop ends, if need be
    // with no percentages left.
    for (;;) {
      TLength s = 0, dsum = 0;
      bool any = false;
      for (int32_t i = 0; i < ColumnCount; ++i) {
        if (Percents[i] <= 0) {
          s += MinWidths[i];
          continue;
        }
        const int32_t share = MulDiv(w, Percents[i], 1000);
        if (share < MinWidths[i]) {
          // The column goes on as one without a percentage and counts with its minimum.
          Percents[i] = 0;
          s += MinWidths[i];
        } else {
          dsum += share;
          any = true;
        }
      }
      if (!any) break;
      if (w < s + dsum) {
        int32_t next = w - s;
        if (next >= previous) next = previous - 1;
        previous = next;
        if (next <= 0 || dsum <= 0) {
          std::fill(Percents.begin(), Percents.end(), 0);
          break;
        }
        // With w 400, other minimums of 250 and one column of 500 tenths, the share of 200 is too
        // much. The column is scaled by 150 / 200 to 375 tenths, and 250 + 150 fits.
        for (int32_t i = 0; i < ColumnCount; ++i)
          if (Percents[i] > 0) Percents[i] = MulDiv(Percents[i], next, dsum);
        continue;
      }
      // Equal limits keep these columns at their share when the rest of the width is spread below;
      // the totals must be taken again to match.
      for (int32_t i = 0; i < ColumnCount; ++i)
        if (Percents[i] > 0) MinWidths[i] = MaxWidths[i] = MulDiv(w, Percents[i], 1000);
      totalMin = Sum(MinWidths);
      totalMax = Sum(MaxWidths);
      break;
    }
  }
  // Guards the division and the access to the first column below.
  if (ColumnCount == 0) return;
  // There is no range to share by, so columns grow equally and the first takes the remainder.
  if (totalMax == totalMin) {
    const int32_t each = (w - totalMin) / ColumnCount;
    for (int32_t i = 0; i < ColumnCount; ++i) Widths[i] = MinWidths[i] + each;
    Widths[0] += w - Sum(Widths);
    return;
  }
  // The column with the widest range takes the rounding difference, so the sum is exactly w.
  int32_t widest = 0;
  for (int32_t i = 0; i < ColumnCount; ++i) {
    Widths[i] = MinWidths[i] + MulDiv(MaxWidths[i] - MinWidths[i], w - totalMin, totalMax - totalMin);
    if (MaxWidths[i] - MinWidths[i] > MaxWidths[widest] - MinWidths[widest]) widest = i;
  }
  Widths[widest] += w - Sum(Widths);
}

namespace {

// Sums and additions over ranges of rows, each in a few steps however many rows the range holds:
// a tall row span shares out its height without going through its rows.
class TRowRanges {
 public:
  // The tree counts from 1, hence the extra place; each value is entered as a range of one row.
  explicit TRowRanges(const std::vector<TLength>& values) : FOnce(values.size() + 1), FScaled(values.size() + 1) {
    for (size_t i = 0; i < values.size(); ++i) Add(static_cast<int32_t>(i), static_cast<int32_t>(i) + 1, values[i]);
  }
  // The sum over rows [first, last).
  int64_t Sum(int32_t first, int32_t last) const { return Prefix(last) - Prefix(first); }
  // Adds the value to every row of [first, last).
  void Add(int32_t first, int32_t last, int64_t value) {
    // Adding 5 to rows 1 and 2 enters 5 at row 1 and -5 at row 3, scaled 5 and -15. The sum of
    // rows 0 to 2 is then 5 * 3 - 5 = 10, and that of rows 0 to 3 is 0 * 4 + 10 = 10. A range up
    // to the last row ends past the tree, where Update does nothing.
    Update(first, value, value * first);
    Update(last, -value, -value * last);
  }
  int32_t At(int32_t row) const { return CapExtent(Sum(row, row + 1)); }

 private:
  // A binary indexed tree of the differences between neighbouring rows, once and scaled by their
  // row: the sum up to a row follows from both.
  void Update(int32_t row, int64_t once, int64_t scaled) {
    // Adding the lowest set bit leads to the next larger node that covers the row: 6 goes on to 8.
    for (size_t i = static_cast<size_t>(row) + 1; i < FOnce.size(); i += i & (~i + 1)) {
      TV_PROBE(ModelSteps, 1);
      FOnce[i] += once;
      FScaled[i] += scaled;
    }
  }
  // The sum of the rows before `row`, so 0 for row 0. Taking off the lowest set bit walks down the
  // nodes: 6, then 4, then the end.
  int64_t Prefix(int32_t row) const {
    int64_t once = 0, scaled = 0;
    for (size_t i = static_cast<size_t>(row); i > 0; i -= i & (~i + 1)) {
      TV_PROBE(ModelSteps, 1);
      once += FOnce[i];
      scaled += FScaled[i];
    }
    return once * row - scaled;
  }
  std::vector<int64_t> FOnce, FScaled;
};

}  // namespace

// Finds RowHeights from a minimum, which the content needs, and a desired height, which adds the
// percentages asked for. Rows are stretched towards the available height if there is any; content
// that needs more makes the table taller. ColumnX must be set, as cells are measured at their
// widths.
void ThtmlTable::ComputeRowHeights(TCanvas* canvas, int32_t availableHeight) {
  const int32_t h = availableHeight - CellSpacing;
  const int32_t rows = Rows->Count();
  // The base for percentage heights is what the rows have without their spacing.
  const int32_t hAvail = std::max<int32_t>(0, h - CellSpacing * rows);
  // A cell's content laid out at its width for the height it asks; the height it needs (with its
  // padding) raises f, the height it asks for raises the desired height d.
  auto measure = [&](TCellObj& cell, int32_t& f, int32_t& d, bool& specified) {
    // In a table of one row, a cell that asks for no height is offered the whole available height.
    const int32_t g = cell.SpecHeight > 0          ? cell.SpecHeight
                      : cell.SpecHeightPercent > 0 ? MulDiv(cell.SpecHeightPercent, hAvail, 100)
                      : rows == 1                  ? hAvail
                                                   : 0;
    int32_t scratch = 0, max = 0;
    // A throwaway position is passed, so measuring does not move the document's text positions.
    // ContentHeight is kept for LayoutContent, which aligns by it.
    cell.ContentHeight = cell.Cell->Layout(canvas, 0, cell.Width - cell.HPad - CellSpacing,
                                           std::max<int32_t>(0, g - cell.VPad), 0, max, scratch);
    f = std::max<int32_t>(f, cell.ContentHeight + cell.VPad);
    if (cell.SpecHeight > 0) {
      // A pixel height binds and raises the minimum; a percentage only raises the desired height
      // and gives way when space is short.
      f = std::max(f, cell.SpecHeight);
      specified = true;
    } else if (cell.SpecHeightPercent > 0) {
      d = std::max(d, g);
      specified = true;
    }
  };
  // Rows measure their cells of one row first; the spanning cells follow, by span and then row.
  std::vector<TLength> minimum(rows, 0), desired(rows, 0);
  std::vector<bool> specified(rows, false);
  std::vector<std::pair<int32_t, TCellObj*>> spanning;  // row and cell
  for (int32_t r = 0; r < rows; ++r) {
    TCellList* row = Row(r);
    int32_t f = 0, d = 0;
    bool asked = false;
    for (int32_t i = 0; i < row->Count(); ++i) {
      TCellObj* cell = row->Cell(i);
      if (!cell) continue;
      // The width must be set before the cell is measured; for a spanning cell, that is in the
      // later loop.
      cell->Width =
          ColumnX[static_cast<size_t>(cell->Column + cell->ColSpan)] - ColumnX[static_cast<size_t>(cell->Column)];
      if (cell->RowSpan > 1)
        spanning.emplace_back(r, cell);
      else
        measure(*cell, f, d, asked);
    }
    minimum[r] = f + CellSpacing;
    desired[r] = std::max(d, f) + CellSpacing;
    if (asked) specified[r] = true;
  }
  TV_PROBE(ModelSteps, static_cast<uint64_t>(rows));
  if (!spanning.empty()) {
    // Shorter spans go first, so a taller one sees the rows as already raised. The stable sort
    // keeps cells of one row and one span next to each other, which the grouping below needs.
    std::stable_sort(spanning.begin(), spanning.end(),
                     [](const auto& a, const auto& b) { return a.second->RowSpan < b.second->RowSpan; });
    TRowRanges minimums(minimum), desires(desired);
    std::vector<int32_t> marked(static_cast<size_t>(rows) + 1, 0);  // spans that start less those that end
    // Rows spanned together that need more than they have get the rest in equal parts, the last
    // one the remainder.
    auto spread = [](TRowRanges& values, int32_t first, int32_t span, int32_t needed) {
      const int64_t sum = values.Sum(first, first + span);
      // Needing 100 where four rows have 70, each gets 7 more and the last another 2.
      if (sum >= needed) return;
      const int64_t each = (needed - sum) / span;
      values.Add(first, first + span, each);
      values.Add(first + span - 1, first + span, needed - sum - each * span);
    };
    for (size_t k = 0; k < spanning.size();) {
      const int32_t r = spanning[k].first, span = spanning[k].second->RowSpan;
      int32_t f = 0, d = 0;
      bool asked = false;
      for (; k < spanning.size() && spanning[k].first == r && spanning[k].second->RowSpan == span; ++k)
        measure(*spanning[k].second, f, d, asked);
      d = std::max(d, f) + CellSpacing;
      f += CellSpacing;
      // Cells that need no height neither raise the rows nor mark them as specified.
      if (f <= CellSpacing) continue;
      ++marked[static_cast<size_t>(r)];
      --marked[static_cast<size_t>(r + span)];
      spread(minimums, r, span, f);
      spread(desires, r, span, d);
    }
    // The running sum of the marks is above zero wherever a span covers the row. Such rows count
    // as specified and get no part of the free height.
    int32_t open = 0;
    for (int32_t r = 0; r < rows; ++r) {
      open += marked[static_cast<size_t>(r)];
      if (open > 0) specified[r] = true;
      minimum[r] = minimums.At(r);
      desired[r] = desires.At(r);
    }
  }
  RowHeights.assign(rows, 0);
  if (rows == 0) return;
  const TLength smin = Sum(minimum), sdes = Sum(desired);
  int32_t freeRows = 0, lastFree = -1;
  for (int32_t r = 0; r < rows; ++r)
    if (!specified[r]) {
      ++freeRows;
      lastFree = r;
    }
  if (smin < h && sdes < h) {
    // If no row is free, the rows grow in proportion: desired heights of 30 and 60 in 180 become
    // 60 and 120. The last row takes what is left, so the sum is h.
    if (freeRows == 0) {
      TLength used = 0;
      for (int32_t r = 0; r < rows - 1; ++r) {
        // Rows that ask for nothing share nothing: no division by a zero sum.
        RowHeights[r] = sdes > 0 ? RoundInt(static_cast<double>(desired[r]) * h / sdes) : 0;
        used += RowHeights[r];
      }
      RowHeights[rows - 1] = h - used;
    } else {
      // Otherwise only the rows that ask for no height share the rest, and the last of them gets
      // the remainder.
      const int32_t each = (h - sdes) / freeRows;
      for (int32_t r = 0; r < rows; ++r) RowHeights[r] = desired[r] + (specified[r] ? 0 : each);
      RowHeights[lastFree] += (h - sdes) - each * freeRows;
    }
  } else if (smin < h) {
    // The available height lies between the two sums, so each row goes the same part of the way.
    // With minimums 20 and 20, desired 60 and 40 and h 70, half the way gives 40 and 30. The
    // divisor is above zero, as sdes is at least h here.
    TLength used = 0;
    for (int32_t r = 0; r < rows - 1; ++r) {
      RowHeights[r] = minimum[r] + RoundInt(static_cast<double>(desired[r] - minimum[r]) * (h - smin) / (sdes - smin));
      used += RowHeights[r];
    }
    RowHeights[rows - 1] = h - used;
  } else {
    RowHeights = minimum;
  }
}

// Works in a fixed order: grid, column widths, column edges, row heights, then the cells, each
// step reading the one before. While an outer table is only measuring, a table in its cell stops
// short of laying out its own cells and just answers with its size.
int32_t ThtmlTable::Layout(TCanvas* canvas, int32_t, int32_t y, int32_t, int32_t, int32_t, int32_t availableHeight,
                           int32_t, IndentManager* floats, int32_t& maxWidth, int32_t& position) {
  TSectionList* d = Document;
  const TTableNesting nesting(d->TableNestLevel);
  LayoutY = ContentTopY = PaintTopY = y;
  FirstPosition = position;
  // Remembered before the cells are laid out: if no first line was set yet, the table's bottom is
  // written there at the end, over anything set in between.
  int32_t* firstLine = d->FirstLineY && *d->FirstLineY == 0 ? d->FirstLineY : nullptr;
  const int32_t right = floats->RightSide(y), left = floats->LeftIndent(y);
  BuildGrid();
  // The spacing at the right edge is kept out of the sharing and added back in TableWidth.
  const int32_t avail = (GivenWidth > 0 ? GivenWidth : right - left) - CellSpacing;
  if (HasPixelWidths && GivenWidth <= 0) {
    DistributeWidth(canvas, avail, false);
  } else {
    int32_t totalMin = 0, totalMax = 0;
    SpecifiedColumnWidths(canvas, totalMin, totalMax, avail);
    if (totalMin < avail) {
      if (GivenWidth <= 0)
        WidthsWithPercentColumns(totalMin, totalMax, avail);
      else
        WidthsForGivenWidth(avail);
    } else {
      // Even the minimum does not fit, so the table becomes wider than the space it was offered.
      Widths = MinWidths;
    }
  }
  TableWidth = CellSpacing + Sum(Widths);
  // One entry more than there are columns, so that the right edge of a cell in the last column can
  // be read.
  ColumnX.resize(static_cast<size_t>(ColumnCount) + 1);
  // One sum held where each X is read, as the table's width is.
  TPageLength columnX = 0;
  for (int32_t c = 0; c < ColumnCount; ++c) {
    ColumnX[static_cast<size_t>(c)] = columnX;
    columnX = columnX + Widths[static_cast<size_t>(c)];
  }
  ColumnX[static_cast<size_t>(ColumnCount)] = columnX;
  // A table laid out again at other column widths or another height measures its rows again.
  const bool changed = d->TableNestLevel == 1 && (Widths != RowHeightWidths || availableHeight != RowHeightAvailable);
  // Inner tables keep their heights while the outer one measures and take them again when its
  // cells are laid out for good. This ends at level 5, because each level lays its content out
  // twice and the work would double with every further level.
  if (static_cast<int32_t>(RowHeights.size()) != Rows->Count() || changed ||
      (d->TableCellPass && d->TableNestLevel <= 5)) {
    ComputeRowHeights(canvas, availableHeight);
    RowHeightWidths = Widths;
    RowHeightAvailable = availableHeight;
  }
  Height = 0;
  // Counted anew each time, as Layout may run more than once.
  HeadHeight = HeadRowCount = FootHeight = 0;
  FootStartRow = -1;
  bool hasBody = false;
  const int32_t rows = Rows->Count();
  // The tops of the rows and the bottom of the last, each one sum: a cell's height is the exact
  // difference of two, held where it is read.
  std::vector<TPageLength> rowY(static_cast<size_t>(rows) + 1, 0);
  for (int32_t r = 0; r < rows; ++r) rowY[static_cast<size_t>(r) + 1] = rowY[static_cast<size_t>(r)] + RowHeights[r];
  for (int32_t r = 0; r < rows; ++r) {
    TCellList* row = Row(r);
    row->RowHeight = RowHeights[r];
    if (row->RowKind == 0) {
      ++HeadRowCount;
      HeadHeight += row->RowHeight;
    } else if (row->RowKind == 2) {
      if (FootStartRow < 0) {
        FootStartRow = r;
        // The height of the rows so far, which is where the foot starts below the table's top;
        // PaintRows builds the foot's part from it.
        FootOffset = Height;
      }
      FootHeight += row->RowHeight;
    } else {
      hasBody = true;
    }
    // A row that a span from above reaches into holds a place as high as the row.
    row->RowSpanHeight = row->Spanned ? row->RowHeight : TLength(0);
    TV_PROBE(ModelSteps, static_cast<uint64_t>(row->Count()) + 1);
    for (int32_t i = 0; i < row->Count(); ++i) {
      TCellObj* cell = row->Cell(i);
      if (!cell) continue;
      const int32_t last = std::min(r + std::max(cell->RowSpan, 1), rows);
      cell->Height = rowY[static_cast<size_t>(last)] - rowY[static_cast<size_t>(r)];
      cell->Width =
          ColumnX[static_cast<size_t>(cell->Column + cell->ColSpan)] - ColumnX[static_cast<size_t>(cell->Column)];
      // PaintRow uses this to decide whether the row, with the spans that start in it, fits on the
      // page.
      row->RowSpanHeight = std::max(row->RowSpanHeight, cell->Height);
    }
    Height += row->RowHeight;
    const bool outermost = d->TableNestLevel == 1;
    // Only the outermost table switches this on and off. Tables in its cells see it set while they
    // are laid out for good and not while they are measured, so text positions advance once.
    if (outermost) d->TableCellPass = true;
    if (d->TableCellPass)
      for (int32_t i = 0; i < row->Count(); ++i)
        if (TCellObj* cell = row->Cell(i)) cell->LayoutContent(canvas, y, CellSpacing, position);
    if (outermost) d->TableCellPass = false;
    y = y + row->RowHeight;
  }
  // Repeating heads and feet makes sense only around body rows; without these, Paint prints the
  // rows in plain order.
  HasHeadFoot = hasBody && (HeadHeight > 0 || FootHeight > 0);
  Height += CellSpacing;
  TableHeight = Height;
  // PositionToPoint and CharAt use this range to turn away positions outside the table.
  PositionCount = position - FirstPosition;
  maxWidth = TableWidth;
  PaintHeight = Height;
  ContentBottomY = PaintBottomY = y + CellSpacing;
  if (firstLine) *firstLine = LayoutY + Height;
  return Height;
}

// The border above the rows belongs to the block around the table, not to the table. Its width is
// the table's border for a bevel and the block's own border width otherwise, or 0 with no such
// block.
int32_t ThtmlTable::BevelTop() const {
  auto* block = dynamic_cast<TTableBlock*>(OwnerBlock);
  if (!block) return 0;
  return block->Bevel ? BorderWidth : int32_t{block->Box(Prop::BorderTopWidth)};
}

int32_t ThtmlTable::BevelBottom() const {
  auto* block = dynamic_cast<TTableBlock*>(OwnerBlock);
  if (!block) return 0;
  return block->Bevel ? BorderWidth : int32_t{block->Box(Prop::BorderBottomWidth)};
}

// Remembers where the table was painted: hit tests read TableLeftX and the printing of parts reads
// TableTopY.
int32_t ThtmlTable::PaintAllRows(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y) {
  TableLeftX = x;
  TableTopY = y;
  for (int32_t r = 0; r < Rows->Count(); ++r)
    y = Row(r)->PaintRow(canvas, Document, clip, ColumnX, x, y, CellSpacing, BorderWidth > 0, BorderColorLight,
                         BorderColorDark);
  return y;
}

// Rows of other kinds are skipped but still move y, so the painted ones stand at their place in
// the layout.
void ThtmlTable::PaintRowsOfKind(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y, uint8_t kind) {
  TableLeftX = x;
  TableTopY = y;
  for (int32_t r = 0; r < Rows->Count(); ++r) {
    TCellList* row = Row(r);
    if (row->RowKind == kind)
      row->PaintRow(canvas, Document, clip, ColumnX, x, y, CellSpacing, BorderWidth > 0, BorderColorLight,
                    BorderColorDark);
    y += row->RowHeight;
  }
}

// Prints one part of a table per call and leaves in the record which part comes next. Type 0
// starts the table, 1 prints the head, 2 and 3 print body rows, 5 prints the foot, and 4 paints
// nothing. A table that does not fit goes from its rows to the foot, then to the head, then to the
// rows again, leaving out a kind it lacks.
void ThtmlTable::PaintRows(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y) {
  TSectionList* d = Document;
  if (!PartRec) PartRec = std::make_unique<TTablePartRec>();
  TTablePartRec& rec = *PartRec;
  // The document reads the record through this pointer; the destructor takes it back.
  d->TablePart = &rec;
  const int32_t bottomBorder = BevelBottom(), topBorder = BevelTop();
  const int32_t spacingOrOne = std::max<int32_t>(CellSpacing, 1);
  // Must run after the rows are painted, since they may have lowered PageBottom, and PartBottom is
  // where the next page takes up the rows. The foot comes before the head, as it ends the current
  // page.
  auto recordPart = [&] {
    PartBottom = d->PageBottom;
    if (FootStartRow >= 0) {
      rec.PartType = 5;
      rec.PartStart = y + FootOffset;
      rec.PartHeight = std::max(2 * CellSpacing, CellSpacing + 1) + FootHeight + bottomBorder;
    } else if (HeadRowCount > 0) {
      rec.PartType = 1;
      rec.PartStart = TableTopY - topBorder;
      rec.PartHeight = topBorder + HeadHeight;
    }
  };
  auto fits = [&] { return y + TableHeight + bottomBorder < d->PageBottom; };
  switch (rec.PartType) {
    case 0: {
      d->PrintTable = this;
      // The whole table fits on the rest of the page and needs no parts.
      if (d->PageBottom - y >= bottomBorder + TableHeight) {
        PaintAllRows(canvas, clip, x, y);
        d->PrintTable = nullptr;
        return;
      }
      const int32_t pageTop = clip.top + d->ScrollY;
      const int32_t pageHeight = clip.bottom - clip.top;
      // Head rows are taken to stand first, so their count is the index of the first body row.
      const int32_t firstBody = HeadRowCount < Rows->Count() ? Row(HeadRowCount)->RowHeight : TLength(0);
      const int32_t needed = HeadHeight + FootHeight + firstBody;
      // Head, foot and one body row are kept together. With y at 900, PageBottom at 1000 and 150
      // needed, the table starts on the next page, unless it already stands at a page's top or the
      // three would not fit on any page.
      if (HasHeadFoot && y > pageTop && y + needed > d->PageBottom && needed < pageHeight) {
        const int32_t bottom = y + CellSpacing / 2;
        if (bottom < d->PageBottom) {
          d->PageBottom = bottom;
          d->PageShortened = true;
        }
        return;
      }
      // Room for the foot is taken off the page before the rows are painted, so that they stop
      // above it.
      d->PageBottom -= FootHeight + CellSpacing + bottomBorder + 5;
      PaintAllRows(canvas, clip, x, y);
      recordPart();
      return;
    }
    case 1:
      PaintRowsOfKind(canvas, clip, x, y, 0);
      rec.PartType = 2;
      // The rows go on one pixel above where the last page stopped.
      rec.PartStart = PartBottom - 1;
      rec.FootPartHeight = spacingOrOne + FootHeight + bottomBorder;
      return;
    case 2:
      if (fits()) {
        PaintAllRows(canvas, clip, x, y);
        // The table is finished, so the record is ready for a new start.
        rec.PartType = 0;
        return;
      }
      d->PageBottom = d->PageBottom + spacingOrOne - FootHeight - bottomBorder;
      PaintAllRows(canvas, clip, x, y);
      recordPart();
      return;
    case 3: {
      if (fits()) {
        PaintAllRows(canvas, clip, x, y);
        rec.PartType = 0;
        d->PrintTable = nullptr;
        return;
      }
      const int32_t before = d->PageBottom;
      PaintAllRows(canvas, clip, x, y);
      // Without foot rows the page bottom goes back to what it was before recordPart stores it.
      if (FootStartRow < 0) d->PageBottom = before;
      recordPart();
      return;
    }
    case 4:
      return;
    case 5:
      PaintRowsOfKind(canvas, clip, x, y, 2);
      // With no head to repeat, the record goes to type 4 and points at once to where the rows go
      // on.
      if (HeadRowCount == 0) {
        rec.PartType = 4;
        rec.PartStart = PartBottom - 1;
        rec.FootPartHeight = spacingOrOne + FootHeight;
      } else {
        rec.PartType = 1;
        rec.PartStart = TableTopY - topBorder;
        rec.PartHeight = topBorder + HeadHeight;
      }
      return;
    default:
      return;
  }
}

int32_t ThtmlTable::Paint(TCanvas* canvas, const TRect& clip, IndentManager*, int32_t x, int32_t, int32_t) {
  TSectionList* d = Document;
  const TTableNesting nesting(d->TableNestLevel);
  const int32_t top = LayoutY - d->ScrollY;
  // On screen a table outside the clip is skipped; while printing it is always gone through,
  // because its rows may set page ends.
  if ((top < clip.bottom && top + Height > clip.top) || d->Printing) {
    // Head and foot are repeated only for an outermost table that starts above the page's end, and
    // not while another table is being printed in parts.
    if (d->Printing && d->TableNestLevel == 1 && HasHeadFoot && LayoutY < d->PageBottom &&
        (!d->PrintTable || d->PrintTable == this))
      PaintRows(canvas, clip, x, LayoutY);
    else
      PaintAllRows(canvas, clip, x, LayoutY);
  }
  return LayoutY + Height;
}

// ---- hit tests and searches ----

namespace {
// The cell of the table under (x, y), or nullptr.
template <typename F>
bool EachCellAt(ThtmlTable& table, int32_t x, int32_t y, F&& visit) {
  // Tests the table's box first and looks at the cells only for a point inside it. The visitor
  // returns true to stop and false to go on to other cells; the result tells whether one stopped.
  if (y < table.ContentTopY || y >= table.ContentBottomY || x < table.TableLeftX ||
      x > table.TableLeftX + table.TableWidth)
    return false;
  for (int32_t r = 0; r < table.Rows->Count(); ++r) {
    TCellList* row = table.Row(r);
    for (int32_t i = 0; i < row->Count(); ++i) {
      TCellObj* cell = row->Cell(i);
      if (!cell || cell->Column >= static_cast<int32_t>(table.ColumnX.size())) continue;
      const int32_t left = table.TableLeftX + table.ColumnX[static_cast<size_t>(cell->Column)];
      // The cell's top is the one of its last painting, and its height includes the rows it spans.
      if (x >= left && x < left + cell->Width && y >= cell->Cell->PaintY && y < cell->Cell->PaintY + cell->Height &&
          visit(cell))
        return true;
    }
  }
  return false;
}

template <typename F>
bool EachCell(ThtmlTable& table, bool backward, F&& visit) {
  // Visits cells in document order, or exactly the other way round with both rows and cells
  // reversed, until the visitor returns true.
  const int32_t rows = table.Rows->Count();
  for (int32_t ri = 0; ri < rows; ++ri) {
    TCellList* row = table.Row(backward ? rows - 1 - ri : ri);
    const int32_t n = row->Count();
    for (int32_t ci = 0; ci < n; ++ci) {
      TCellObj* cell = row->Cell(backward ? n - 1 - ci : ci);
      if (cell && visit(cell)) return true;
    }
  }
  return false;
}
}  // namespace

uint8_t ThtmlTable::LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                           std::string& title) {
  uint8_t flags = 0;
  // The visitor always returns true, so just one cell is asked; outside the cells the flags stay
  // 0.
  EachCellAt(*this, x, y, [&](TCellObj* cell) {
    flags = cell->Cell->LinkAt(canvas, x, y, urlTarget, formControl, title);
    return true;
  });
  return flags;
}

bool ThtmlTable::ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) {
  bool found = false;
  EachCellAt(*this, x, y, [&](TCellObj* cell) {
    found = cell->Cell->ObjectAt(x, y, obj, objX, objY);
    return true;
  });
  return found;
}

int32_t ThtmlTable::PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY,
                               int32_t& caretHeight, bool& inText) {
  int32_t result = -1;
  EachCellAt(*this, x, y, [&](TCellObj* cell) {
    result = cell->Cell->PositionAt(canvas, x, y, caretX, caretY, caretHeight, inText);
    // A cell that has no position for the point lets the search go on; -1 is left if none has.
    return result >= 0;
  });
  return result;
}

int32_t ThtmlTable::FindTextForward(int32_t from, const std::u16string& text, bool matchCase) {
  int32_t result = -1;
  // Because cells are asked in document order, the first one that answers holds the earliest
  // match.
  EachCell(*this, false,
           [&](TCellObj* cell) { return (result = cell->Cell->FindTextForward(from, text, matchCase)) >= 0; });
  return result;
}

int32_t ThtmlTable::FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) {
  int32_t result = -1;
  // Backward order makes the last match in the table come first.
  EachCell(*this, true,
           [&](TCellObj* cell) { return (result = cell->Cell->FindTextBackward(from, text, matchCase)) >= 0; });
  return result;
}

int32_t ThtmlTable::DocToSourcePos(int32_t position) {
  int32_t result = -1;
  EachCell(*this, false, [&](TCellObj* cell) { return (result = cell->Cell->DocToSourcePos(position)) >= 0; });
  return result;
}

int32_t ThtmlTable::SourceToDocPos(int32_t sourcePosition, bool backward) {
  int32_t result = -1;
  EachCell(*this, backward,
           [&](TCellObj* cell) { return (result = cell->Cell->SourceToDocPos(sourcePosition, backward)) >= 0; });
  return result;
}

bool ThtmlTable::PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) {
  // An empty table or a position outside the range Layout recorded is answered without asking the
  // cells.
  if (PositionCount == 0 || position < FirstPosition || position >= FirstPosition + PositionCount) return false;
  return EachCell(*this, false, [&](TCellObj* cell) { return cell->Cell->PositionToPoint(canvas, position, x, y); });
}

bool ThtmlTable::CharAt(int32_t position, char16_t& ch, TObject*& section) {
  if (PositionCount == 0 || position < FirstPosition || position >= FirstPosition + PositionCount) return false;
  return EachCell(*this, false, [&](TCellObj* cell) { return cell->Cell->CharAt(position, ch, section); });
}

void ThtmlTable::CopySelection() {
  EachCell(*this, false, [](TCellObj* cell) {
    cell->Cell->CopySelection();
    // Returning false keeps the walk going, so every cell adds its part of the selection.
    return false;
  });
}

// ---- contract: tables ----

TSectionBase* AsSectionBase(ThtmlTable* table) { return table; }
ThtmlTable* CreateHtmlTable(TSectionList* document, TAttributeList* attributes, TProperties* properties) {
  return new ThtmlTable(document, attributes, properties);
}
void AddColumnSpec(ThtmlTable* table, int32_t width, bool widthIsPercent) {
  table->AddColumnSpec(width, widthIsPercent);
}
// Rows must be added before the grid is built, as BuildGrid runs only once.
void AddRow(ThtmlTable* table, TCellList* row) { table->Rows->Add(row); }
int32_t RowCount(ThtmlTable* table) { return table->Rows->Count(); }
TCellList* CreateCellList(TAttributeList* attributes, TProperties* properties) {
  return new TCellList(attributes, properties);
}
// Layout reads 0 as a head row and 2 as a foot row; other values count as body.
void SetRowKind(TCellList* row, uint8_t kind) { row->RowKind = kind; }
// Neighbouring rows with the same number form a group, and row spans end with it.
void SetRowGroup(TCellList* row, int32_t group) { row->Group = group; }
void AddCell(TCellList* row, TCellObj* cell) { row->AddCell(cell); }
TCellObj* CreateCellObj(TSectionList* document, uint8_t defaultVAlign, TAttributeList* attributes,
                        TProperties* properties) {
  return new TCellObj(document, defaultVAlign, attributes, properties);
}
TCellBasic* ContentCell(TCellObj* cell) { return cell->Cell; }
// Before the grid is built this is the span the page gave; afterwards it counts only the columns
// in which some cell starts.
int32_t ColSpan(TCellObj* cell) { return cell->ColSpan; }
// Takes effect only before the grid is built; later the cell's place and the order of CellsBySpan
// would no longer match it.
void SetColSpan(TCellObj* cell, int32_t span) { cell->ColSpan = std::clamp(span, 1, MaxColSpan); }
int32_t RowSpan(TCellObj* cell) { return cell->RowSpan; }
// Pixels or tenths of a percent, as WidthIsPercent tells; 0 or less counts as no width.
int32_t SpecWidth(TCellObj* cell) { return cell->SpecWidth; }
bool WidthIsPercent(TCellObj* cell) { return cell->WidthIsPercent; }
