// The printer object of HTML printing, page breaks and horizontal rules.
#include "html/HtmlPrint.h"

#include <algorithm>
#include <memory>

#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "platform/gdi/Shapes.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr const char* SNotPrinting = "Printer is not currently printing";
constexpr const char* SPrinting = "Printing in progress";
constexpr const char* SInvalidPrinter = "Printer selected is not valid";

// Returned by reference, so callers can replace or clear the pointer itself as well as read it.
TvwPrinter*& CurrentSlot() {
  static TvwPrinter* printer = nullptr;
  return printer;
}

}  // namespace

// ---- the canvas ----

namespace HtmlPrint {

// State 1 is the least that gives a handle, so measuring works with no job running. During a job
// the printer is in state 2, SetState changes nothing, and the canvas gets the job's own context.
void TPrinterCanvas::CreateHandle() {
  vwPrinter->SetState(1);
  SetHandle(vwPrinter->DC);
}

// Throws unless a document is open, so a change to the canvas cannot go to a context that has no
// page.
void TPrinterCanvas::Changing() {
  vwPrinter->CheckPrinting(true);
  TCanvas::Changing();
}

}  // namespace HtmlPrint

// ---- the printer object ----

TvwPrinter::~TvwPrinter() {
  try {
    if (Printing) EndDoc();
  } catch (const Exception&) {
    // A job that cannot be finished is dropped with the printer.
  }
  // AbortDoc needs the live context, so this comes before DropContext deletes it.
  if (Printing && DC) AbortDoc(DC);
  Printing = false;
  FCanvas.reset();
  DropContext();
}

// Passing true demands a running job, passing false demands that there is none; either mismatch
// throws EPrinter.
void TvwPrinter::CheckPrinting(bool required) const {
  if (Printing == required) return;
  throw EPrinter(required ? SNotPrinting : SPrinting);
}

// Does not return: callers first put the printer back in an idle state, then leave through this
// throw.
void TvwPrinter::Fail() {
  const std::string& reason = gdi::LastPrintError();
  throw EPrinter(reason.empty() ? "The document cannot be printed" : reason);
}

// The canvas lets go of the handle before it is deleted, so it never keeps a dead one. Calling
// this with no context is harmless.
void TvwPrinter::DropContext() {
  if (FCanvas) FCanvas->SetHandle(nullptr);
  if (DC) DeleteDC(DC);
  DC = nullptr;
  State = 0;
}

// State 0 is no context, 1 an information context that can only be queried, 2 a device context
// that can print. Going from 1 to 2 builds a new context; going to 0 throws while a job runs.
void TvwPrinter::SetState(uint8_t newState) {
  if (State == newState) return;
  if (newState == 0) {
    CheckPrinting(false);
    DropContext();
    return;
  }
  // A device context answers the same queries, and replacing it here would destroy a running job.
  if (newState == 1 && State == 2) return;
  // Whatever context there was goes first: a context that cannot be made leaves none.
  DropContext();
  std::string device;
  auto mode = std::make_unique<DEVMODE>();
  Printer()->GetPrinter(device, *mode);
  // A name set on this object overrides the selected printer, while the device mode still comes
  // from Printer().
  if (!DeviceName.empty()) device = DeviceName;
  FDeviceMode = std::move(mode);
  HDC dc = newState == 1 ? CreateIC(nullptr, device.c_str(), nullptr, FDeviceMode.get())
                         : CreateDC(nullptr, device.c_str(), nullptr, FDeviceMode.get());
  if (!dc) throw EPrinter(SInvalidPrinter);
  DC = dc;
  if (FCanvas) FCanvas->SetHandle(DC);
  State = newState;
}

TCanvas* TvwPrinter::GetCanvas() {
  if (!FCanvas) FCanvas = std::make_unique<HtmlPrint::TPrinterCanvas>(this);
  return FCanvas.get();
}

// Opens the job and its first page. After a failure the printer is idle again with no context, and
// EPrinter is thrown.
void TvwPrinter::BeginDoc() {
  CheckPrinting(false);
  SetState(2);
  if (FCanvas) FCanvas->SetHandle(DC);
  Printing = true;
  Aborted = false;
  PageNumber = 1;
  // The name must stay alive until StartDoc, since DOCINFO holds only a pointer to its characters.
  const std::string name = Title.substr(0, 31);
  DOCINFO info;
  info.lpszDocName = name.c_str();
  // On the program's printer the document goes where the program was told to write it.
  const std::string output = DeviceName.empty() ? Printer()->TakeFileName() : std::string();
  if (!output.empty()) info.lpszOutput = output.c_str();
  // Ends in a throw, so nothing after a call to it runs.
  auto failed = [this] {
    Printing = false;
    PageNumber = 0;
    DropContext();
    Fail();
  };
  if (StartDoc(DC, &info) <= 0) failed();
  if (StartPage(DC) <= 0) {
    AbortDoc(DC);
    failed();
  }
}

// Ends the current page and starts the next. If either step fails the whole job is dropped; the
// page number rises only after both succeed.
void TvwPrinter::NewPage() {
  CheckPrinting(true);
  if (EndPage(DC) <= 0 || StartPage(DC) <= 0) {
    AbortDoc(DC);
    Printing = false;
    PageNumber = 0;
    DropContext();
    Fail();
  }
  ++PageNumber;
  if (FCanvas) FCanvas->SetHandle(DC);
}

// The job state is cleared before the calls that can fail, so an error leaves the printer ready
// for another BeginDoc. After success the context stays in state 2 and is reused by the next job.
void TvwPrinter::EndDoc() {
  CheckPrinting(true);
  const bool aborted = Aborted;
  Printing = false;
  Aborted = false;
  PageNumber = 0;
  FDeviceMode.reset();
  if (aborted) return;  // the job was dropped: no page to end
  if (EndPage(DC) <= 0) {
    AbortDoc(DC);
    DropContext();
    Fail();
  }
  if (::EndDoc(DC) <= 0) {
    DropContext();
    Fail();
  }
}

void TvwPrinter::Abort() {
  CheckPrinting(true);
  AbortDoc(DC);
  // Tells EndDoc to reset the state without ending a page of the dropped job; EndDoc clears the
  // flag again.
  Aborted = true;
  EndDoc();
}

// Height of the printable area in device pixels. Outside a job this makes an information context
// if there is none.
int32_t TvwPrinter::PageHeight() {
  SetState(1);
  return GetDeviceCaps(DC, VERTRES);
}

int32_t TvwPrinter::PageWidth() {
  SetState(1);
  return GetDeviceCaps(DC, HORZRES);
}

TvwPrinter* CurrentVwPrinter() {
  TvwPrinter*& slot = CurrentSlot();
  if (!slot) slot = new TvwPrinter;
  return slot;
}

// Hands the previous printer, possibly null, back to the caller, who must then dispose of it;
// finalization deletes only the one in the slot.
TvwPrinter* SetCurrentVwPrinter(TvwPrinter* printer) { return std::exchange(CurrentSlot(), printer); }

void HtmlPrintFinalization() {
  delete CurrentSlot();
  CurrentSlot() = nullptr;
}

// ---- page breaks ----

TSectionBase* TPage::CreateClone(TSectionList* document) const { return new TPage(document, *this); }

int32_t TPage::Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX, int32_t refY) {
  const int32_t result = TSectionBase::Paint(canvas, clip, floats, x, refX, refY);
  TSectionList* d = Document;
  const int32_t y = LayoutY - d->ScrollY;
  // Printing stops at the highest break on the page. With ScrollY 1000 and clip.top 0, a break at
  // LayoutY 1400 gives y 400 and pulls PageBottom up from 1900 to 1400. A break within 5 pixels of
  // the top is ignored, as it would leave the page almost empty.
  if (d->Printing && y > clip.top + 5 && y < clip.bottom && LayoutY < d->PageBottom) d->PageBottom = LayoutY;
  return result;
}

// ---- horizontal rules ----

THorzLine::THorzLine(TSectionList* document, TAttributeList* attributes, TProperties* properties)
    : TSectionBase(document) {
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    switch (a->Symbol) {
      case AlignSy: {
        const std::string align = LowerCase(a->Text);
        if (align == "left")
          Align = 1;
        else if (align == "right")
          Align = 3;
        break;
      }
      case WidthSy:
        // A plain number is stored as pixels and "50%" as a percentage string; "150%" and values
        // of zero or less are ignored.
        if (a->Value > 0 && properties) {
          if (a->Text.find('%') == std::string::npos)
            properties->SetFromAttribute(a->Value, Prop::Width);
          else if (a->Value <= 100)
            properties->SetFromAttribute(std::to_string(a->Value) + "%", Prop::Width);
        }
        break;
      case SizeSy:
        // A size outside 1 to 20 leaves the default in place.
        if (a->Value >= 1 && a->Value <= 20) Size = a->Value;
        break;
      case ColorSy: {
        uint32_t color = 0;
        if (ColorFromString(a->Text, false, color)) {
          Color = color;
          if (properties) properties->SetFromAttribute(static_cast<int32_t>(color), Prop::Color);
        }
        break;
      }
      case NoShadeSy:
        NoShade = true;
        break;
      default:
        break;
    }
  }
  // The properties are read back after the attributes were entered, so a color or text alignment
  // found there wins over the attribute's own.
  if (!properties) return;
  properties->SetFromAttribute(Size, Prop::Height);
  if (const uint32_t color = properties->GetOriginalColor(); color != clNone) Color = color;
  if (properties->SetByElement[Prop::TextAlign]) {
    const std::string& align = TextOf(properties->Values[Prop::TextAlign]);
    if (align == "left")
      Align = 1;
    else if (align == "right")
      Align = 3;
    else if (align == "center")
      Align = 2;
  }
}

// RuleLeft and RuleWidth are not copied; Layout must run on the copy to set them before it is
// painted.
THorzLine::THorzLine(TSectionList* document, const THorzLine& source)
    : TSectionBase(document, source),
      Size(source.Size),
      Color(source.Color),
      Align(source.Align),
      NoShade(source.NoShade) {}

TSectionBase* THorzLine::CreateClone(TSectionList* document) const { return new THorzLine(document, *this); }

// A rule adds no text to a copied selection, only a line end.
void THorzLine::CopySelection() {
  if (Document->SelectionVisitor) Document->SelectionVisitor->AddTextCR(u"", 0);
}

int32_t THorzLine::Layout(TCanvas*, int32_t x, int32_t y, int32_t, int32_t, int32_t availableWidth, int32_t, int32_t,
                          IndentManager* floats, int32_t& maxWidth, int32_t& position) {
  LayoutY = ContentTopY = PaintTopY = y;
  FirstPosition = position;
  // The rule fits between the floats. With x 10, availableWidth 500, a left indent of 110 and a
  // right side of 400, it starts at 110 and is min(400, 290) = 290 wide.
  RuleLeft = std::max<TLength>(x, floats->LeftIndent(y));
  RuleWidth = std::min<TLength>(x + availableWidth - RuleLeft, floats->RightSide(y) - RuleLeft);
  maxWidth = RuleWidth;
  Height = PaintHeight = Size;
  ContentBottomY = PaintBottomY = y + Size;
  return Size;
}

int32_t THorzLine::Paint(TCanvas* canvas, const TRect& clip, IndentManager*, int32_t x, int32_t, int32_t) {
  TSectionList* d = Document;
  const int32_t result = LayoutY + Height;
  const int32_t y = LayoutY - d->ScrollY;
  // A rule at or below PageBottom is left for a later page. The bottom edge is still returned, so
  // the caller's position advances.
  if (y + Size <= clip.top || y >= clip.bottom || (d->Printing && LayoutY >= d->PageBottom)) return result;
  const int32_t right = x + RuleWidth - 1;
  HDC dc = canvas->Handle();
  if (Color == clNone) {
    const uint32_t background = d->Background;
    const bool white = d->Printing || (background & 0xFFFFFF) == 0xFFFFFF ||
                       (background == static_cast<uint32_t>(clWindow) && (ColorToRGB(clWindow) & 0xFFFFFF) == 0xFFFFFF);
    // A printer with one bit per pixel has no greys for shading, so the outline is plain black
    // there.
    const bool black = NoShade || (d->Printing && GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1);
    TPen* pen = canvas->Pen();
    const TColor oldColor = pen->Color();
    pen->SetColor(black ? clBlack : white ? static_cast<TColor>(0xC0C0C0) : clBtnHighlight);
    // LineTo leaves out its end point, which the next line then draws as its start. The light pen
    // draws the right and bottom edges, the dark one the left and top, which makes the rule look
    // sunken.
    canvas->MoveTo(right, y);
    canvas->LineTo(right, y + Size - 1);
    canvas->LineTo(x, y + Size - 1);
    pen->SetColor(black ? clBlack : clBtnShadow);
    canvas->LineTo(x, y);
    canvas->LineTo(right, y);
    pen->SetColor(oldColor);
  } else {
    // The rectangle's right edge is exclusive, hence the 1 added back: x 0 and width 100 give
    // right 99 and a fill up to 100.
    FillRectColor(canvas, x, y, right + 1, y + Size, Color | PaletteColorFlag);
  }
  // Reached only when the rule was really drawn, so a skipped one does not count as the page's
  // first item.
  d->FirstPageItem = false;
  return result;
}

// ---- contract: rules ----

TSectionBase* AsSectionBase(THorzLine* line) { return line; }
THorzLine* CreateHorzLine(TSectionList* document, TAttributeList* attributes, TProperties* properties) {
  return new THorzLine(document, attributes, properties);
}
uint8_t Align(THorzLine* line) { return line->Align; }
