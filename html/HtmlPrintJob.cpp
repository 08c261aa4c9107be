// One print of the HTML viewer's document: the job around the pages, the page geometry on the
// printer, and the steps that print a page.
#include "html/HtmlPrintJob.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"

void THtmlPrintJob::Print(THost& host, const TSectionList& document, const std::string& title, int32_t fromPage,
                          int32_t toPage, int32_t& printedPages) {
  auto copy = std::make_unique<TSectionList>(document);
  copy->ScrollY = 0;
  copy->Printing = true;
  copy->SetBackground(0xFFFFFF);
  auto printer = std::make_unique<TvwPrinter>();
  TvwPrinter* saved = SetCurrentVwPrinter(printer.get());
  struct TRestore {
    TvwPrinter* Saved;
    ~TRestore() { SetCurrentVwPrinter(Saved); }
  } restore{saved};
  if (!title.empty()) printer->Title = title;
  printer->BeginDoc();
  bool ended = false;
  try {
    THtmlPrintJob job(host, *copy, *printer);
    const int32_t pages = job.PrintRange(fromPage, toPage);
    printedPages = pages;
    // No page of the range reached: nothing is left behind.
    if (pages < fromPage)
      printer->Abort();
    else
      printer->EndDoc();
    ended = true;
  } catch (...) {
    if (!ended && printer->Printing) printer->Abort();
    throw;
  }
}

THtmlPrintJob::THtmlPrintJob(THost& host, TSectionList& copy, TvwPrinter& printer)
    : Host(host), Copy(copy), Printer(printer), Canvas(printer.GetCanvas()), Dc(Canvas->Handle()) {
  SavedFont.Assign(Canvas->Font());
  SavedPen.Assign(Canvas->Pen());
  SavedBrush.Assign(Canvas->Brush());
  Dy = GetDeviceCaps(Dc, LOGPIXELSY);
  Dx = GetDeviceCaps(Dc, LOGPIXELSX);
  PrintVertScale = 100.0f / static_cast<float>(std::max(1, Dy));
  PrintHorzScale = 100.0f / static_cast<float>(std::max(1, Dx));
  // Logical units per inch: a larger scale prints larger.
  W = std::max(1, static_cast<int32_t>(std::nearbyint(ScreenDpi() / host.Settings().Scale)));
}

int32_t THtmlPrintJob::PrintRange(int32_t fromPage, int32_t toPage) {
  TObject* sender = AsSender(Host.Viewer());
  Copy.ImageScaleX = PrintHorzScale;
  Copy.ImageScaleY = PrintVertScale;
  MeasurePage();
  Application->ProcessMessages();
  int32_t top = 0, prevTop = 0;
  if (Host.Events().OnPrintProgress) Host.Events().OnPrintProgress(sender, 1, Done);
  if (Host.Events().OnPrintHTMLHeader) HeaderViewer = Host.MakeHeaderFooterViewer();
  if (Host.Events().OnPrintHTMLFooter) FooterViewer = Host.MakeHeaderFooterViewer();
  PaperH = MulDiv(PageH, W, Dy);
  BaseT = T;
  BaseTd = Td;
  BaseBhd = Bhd;
  BaseBh = Bh;
  StartMarginTop = SeenMarginTop = Host.Settings().MarginTop;
  int32_t pageNumber = 1;
  for (; pageNumber <= toPage && !Done; ++pageNumber) {
    Copy.ScrollY = top - T;
    SetMapping();
    SelectClip(Clip.left, Clip.top, Clip.right, Clip.bottom);
    // Pages before the range are painted off the paper: their page breaks still count.
    const int32_t x = pageNumber < fromPage ? 3 * Bw + L : L;
    if (pageNumber >= fromPage && Host.Settings().PrintBackground) PageBackground();
    PaintBody(x);
    SelectClipRgn(Dc, nullptr);
    if (pageNumber >= fromPage) HeadersAndFooters(pageNumber);
    FollowTopMargin();
    top = Copy.PageBottom;
    Application->ProcessMessages();
    if (Host.Events().OnPrintProgress) Host.Events().OnPrintProgress(sender, pageNumber, Done);
    if (DocHeight - Host.Settings().MarginHeight <= top || top <= prevTop) Done = true;
    prevTop = top;
    if (!Done && fromPage <= pageNumber && pageNumber < toPage) Printer.NewPage();
  }
  return pageNumber - 1;
}

void THtmlPrintJob::SetMapping() const {
  SetMapMode(Dc, MM_ANISOTROPIC);
  SetWindowExtEx(Dc, W, W, nullptr);
  SetViewportExtEx(Dc, Dx, Dy, nullptr);
  SetWindowOrgEx(Dc, 0, 0, nullptr);
}

void THtmlPrintJob::RestoreTools() {
  Canvas->Font()->Assign(&SavedFont);
  Canvas->Pen()->Assign(&SavedPen);
  Canvas->Brush()->Assign(&SavedBrush);
}

void THtmlPrintJob::SelectClip(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  TOwnedObject<HRGN> region(CreateRectRgn(left, top, right, bottom));
  SelectClipRgn(Dc, region);
}

// The body within the paper's margins, and the document laid out at its width.
void THtmlPrintJob::MeasurePage() {
  const THtmlPrintSettings settings = Host.Settings();
  SetMapping();
  PageW = Printer.PageWidth();
  PageH = Printer.PageHeight();
  const int32_t offX = GetDeviceCaps(Dc, PHYSICALOFFSETX), offY = GetDeviceCaps(Dc, PHYSICALOFFSETY);
  const int32_t rightGap = std::max(0, GetDeviceCaps(Dc, PHYSICALWIDTH) - PageW - offX);
  const int32_t bottomGap = std::max(0, GetDeviceCaps(Dc, PHYSICALHEIGHT) - PageH - offY);
  Ld = static_cast<int32_t>(settings.MarginLeft / 2.54 * Dx) - offX;
  L = MulDiv(Ld, W, Dx);
  const int32_t rd = static_cast<int32_t>(settings.MarginRight / 2.54 * Dx) - rightGap;
  Bwd = PageW - (Ld + rd);
  Bw = MulDiv(Bwd, W, Dx);
  Td = static_cast<int32_t>(settings.MarginTop / 2.54 * Dy) - offY;
  T = MulDiv(Td, W, Dy);
  const int32_t bd = static_cast<int32_t>(settings.MarginBottom / 2.54 * Dy) - bottomGap;
  Bhd = PageH - (Td + bd);
  Bh = MulDiv(Bhd, W, Dy);
  int32_t maxWidth = 0, position = 0;
  DocHeight = Copy.Layout(Canvas, 0, std::max(Bw, 1), std::max(Bh, 1), 0, maxWidth, position);
  Body = Rect(L, T, L + Bw, T + Bh);
  Clip = Rect(Ld, Td - 1, Ld + Bwd + 2, Td + Bhd + 2);
}

// The document's background colour and picture over the page's body, placed from its corner.
void THtmlPrintJob::PageBackground() {
  Host.PaintBackground(Host.Viewer(), Canvas, Rect(L, T, L + Bw, T + Bh), -L, -T, Bw, Bh);
}

// Paper outside the body stays white: what the last paint drew below the page end goes.
void THtmlPrintJob::WhiteOut(int32_t y) {
  Canvas->Brush()->SetColor(clWhite);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Pen()->SetColor(clWhite);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Rectangle(L, 0, L + Bw + 1, T - 1);
  Canvas->Rectangle(L, y, L + Bw + 1, T + Bh + 1);
  // The page's background goes on below the painted content, to the body's end.
  if (Host.Settings().PrintBackground && y - T < Bh) {
    SelectClip(Ld, MulDiv(y, Dy, W) - 2, Ld + Bwd, Td + Bhd);
    PageBackground();
  }
  RestoreTools();
}

// The page's body: the document, and the parts of a table that a page break splits (its
// header rows repeated, its footer rows kept).
void THtmlPrintJob::PaintBody(int32_t x) {
  bool first = true;
  while (first || (Copy.TablePart &&
                   (Copy.TablePart->PartType == 2 || Copy.TablePart->PartType == 3 || Copy.TablePart->PartType == 5))) {
    first = false;
    if (!PaintTablePart(x)) break;
  }
}

// One step of the body's paint by the table part's state; false when there is none to paint.
bool THtmlPrintJob::PaintTablePart(int32_t x) {
  TTablePartRec* part = Copy.TablePart;
  const uint8_t state = part ? part->PartType : 0;
  if (state == 0) {
    Copy.Paint(Canvas, Body, Bw, x, 0, 0, 0);
    WhiteOut(Copy.PageBottom - Copy.ScrollY);
  } else if (state == 1) {
    Copy.ScrollY = part->PartStart - T;
    TRect r = Body;
    r.bottom = r.top + part->PartHeight;
    SelectClip(Ld, Td, Ld + Bwd + 2, MulDiv(r.bottom, Dy, W));
    Copy.Paint(Canvas, r, Bw, x, 0, 0, 0);
  } else if (state == 2 || state == 4) {
    TRect r = Body;
    r.top = Copy.PageBottom - 1 - Copy.ScrollY;
    Copy.ScrollY = part->PartStart - r.top;
    Copy.Paint(Canvas, r, Bw, x + 3 * Bw, 0, 0, 0);
    if (Copy.TablePart) Copy.TablePart->PartType = 3;
    r.bottom = Copy.PageBottom - Copy.ScrollY + 1;
    SelectClip(Ld, MulDiv(r.top, Dy, W), Ld + Bwd + 2, MulDiv(r.bottom, Dy, W));
    Copy.Paint(Canvas, r, Bw, x, 0, 0, 0);
    if (!Copy.TablePart || Copy.TablePart->PartType != 0) WhiteOut(Copy.PageBottom - Copy.ScrollY);
  } else if (state == 5) {
    const int32_t keptBottom = Copy.PageBottom;
    TRect r = Body;
    r.top = keptBottom - Copy.ScrollY;
    r.bottom = r.top + part->PartHeight;
    SelectClip(Ld, MulDiv(r.top, Dy, W), Ld + Bwd + 2, MulDiv(r.bottom, Dy, W));
    Copy.ScrollY = part->PartStart - r.top;
    Copy.Paint(Canvas, r, Bw, x, 0, 0, 0);
    Copy.PageBottom = keptBottom;
  } else {
    return false;
  }
  return true;
}

// The events' headers and footers, drawn and in HTML, around a page of the range.
void THtmlPrintJob::HeadersAndFooters(int32_t pageNumber) {
  const THtmlPrintEvents events = Host.Events();
  TObject* sender = AsSender(Host.Viewer());
  // The events draw with the job's pen, from the left top of their text.
  Canvas->Pen()->Assign(&SavedPen);
  const UINT oldAlign = SetTextAlign(Dc, 0);
  if (events.OnPrintHeader) {
    SetWindowOrgEx(Dc, 0, 0, nullptr);
    events.OnPrintHeader(sender, Canvas, pageNumber, MulDiv(PageW, W, Dx), T, Done);
  }
  if (events.OnPrintFooter) {
    SetWindowOrgEx(Dc, 0, -(T + Bh), nullptr);
    events.OnPrintFooter(sender, Canvas, pageNumber, MulDiv(PageW, W, Dx), MulDiv(PageH, W, Dy) - (T + Bh), Done);
  }
  SetWindowOrgEx(Dc, 0, 0, nullptr);
  HtmlHeaderFooter(false, HeaderViewer, events.OnPrintHTMLHeader, pageNumber);
  HtmlHeaderFooter(true, FooterViewer, events.OnPrintHTMLFooter, pageNumber);
  SetTextAlign(Dc, oldAlign);
  RestoreTools();
}

// One HTML header or footer: the handler fills the viewer; its document is copied, laid out at
// the span's width and painted above the body (its last T units) or below it.
void THtmlPrintJob::HtmlHeaderFooter(bool footer, THtmlPageView* viewer, const ThtmlPagePrinted& event, int32_t page) {
  if (!event || !viewer) return;
  int32_t xl = L, xr = L + Bw;
  event(AsSender(Host.Viewer()), viewer, page, Copy.PageBottom > DocHeight, xl, xr, Done);
  try {
    auto hf = std::make_unique<TSectionList>(Host.DocumentOf(viewer));
    hf->Printing = true;
    hf->ImageScaleX = PrintHorzScale;
    hf->ImageScaleY = PrintVertScale;
    int32_t hfMax = 0, hfPosition = 0;
    const int32_t width = std::max(1, xr - xl);
    const int32_t h = hf->Layout(Canvas, 0, width, 300, 0, hfMax, hfPosition);
    const int32_t originY = footer ? -(T + Bh) : 0;
    const int32_t bottom = footer ? std::min(PaperH - (T + Bh), h) : T;
    hf->ScrollY = footer ? 0 : h - T;
    SetWindowOrgEx(Dc, 0, originY, nullptr);
    // Its own page's background first: colour and picture over the span, as high as it is laid
    // out, and no further (the last tiles of a picture would reach into the margin).
    const TRect area = Rect(xl, -hf->ScrollY, xr, h - hf->ScrollY);
    IntersectClipRect(Dc, area.left, area.top, area.right, area.bottom);
    Host.PaintBackground(viewer, Canvas, area, -xl, hf->ScrollY, width, h);
    SelectClipRgn(Dc, nullptr);
    hf->Paint(Canvas, Rect(xl, 0, xr, bottom), width, xl, 0, 0, 0);
    SetWindowOrgEx(Dc, 0, 0, nullptr);
  } catch (...) {
    // A header or footer that cannot be made is left out; the page itself prints.
    SelectClipRgn(Dc, nullptr);
    SetWindowOrgEx(Dc, 0, 0, nullptr);
  }
}

// A top margin an event changed takes effect from the next page on.
void THtmlPrintJob::FollowTopMargin() {
  const double marginTop = Host.Settings().MarginTop;
  if (marginTop == SeenMarginTop) return;
  const double delta = marginTop - StartMarginTop;
  const auto deviceDelta = static_cast<int32_t>(delta / 2.54 * Dy);
  const auto logicalDelta = static_cast<int32_t>(delta / 2.54 * W);
  T = BaseT + logicalDelta;
  Td = BaseTd + deviceDelta;
  Bhd = BaseBhd - deviceDelta;
  Bh = BaseBh - logicalDelta;
  Body = Rect(L, T, L + Bw, T + Bh);
  Clip = Rect(Ld, Td, Ld + Bwd + 2, Td + Bhd);
  SeenMarginTop = marginTop;
}
