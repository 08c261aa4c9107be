// One print of the HTML viewer's document: a printing copy of the document laid out at the body's
// width on the printer, painted page by page (a table split by a page end with its head rows
// repeated and its foot rows kept), the drawn and HTML headers and footers of the viewer's events
// around each page of the range, and a top margin an event changes followed from the next page on.
//
// What it promises:
// - The job sees the viewer only through THost: it never includes the viewer, which runs it.
// - Pages before the range are laid out and painted off the paper, so their page breaks count;
//   a range that no page reaches aborts the document, leaving nothing behind.
// - The job's printer is the current one while it runs and the previous one is current again
//   however it ends; an exception aborts the document and passes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlPrint.h"
#include "html/HtmlSections/HtmlSectionList.h"

class THtmlPageView;

using TPagePrinted =
    TEvent<void(TObject* Sender, TCanvas* Canvas, int32_t NumPage, int32_t W, int32_t H, bool& StopPrinting)>;
using TPrintProgressEvent = TEvent<void(TObject* Sender, int32_t NumPage, bool& Done)>;
using ThtmlPagePrinted = TEvent<void(TObject* Sender, THtmlPageView* HFViewer, int32_t NumPage, bool LastPage,
                                     int32_t& XL, int32_t& XR, bool& StopPrinting)>;

// The viewer's settings a print reads.
struct THtmlPrintSettings {
  // Margins in centimetres from the sheet's edges.
  double MarginLeft = 2.0, MarginRight = 2.0, MarginTop = 2.0, MarginBottom = 2.0;
  // A larger scale prints larger.
  double Scale = 1.0;
  // The document's background colour and picture on every page.
  bool PrintBackground = false;
  // The document's own margin below its content: a page that would start inside it is not printed.
  int32_t MarginHeight = 5;
};

// The viewer's print events, as the viewer holds them now.
struct THtmlPrintEvents {
  const TPagePrinted& OnPrintHeader;
  const TPagePrinted& OnPrintFooter;
  const ThtmlPagePrinted& OnPrintHTMLHeader;
  const ThtmlPagePrinted& OnPrintHTMLFooter;
  const TPrintProgressEvent& OnPrintProgress;
};

class THtmlPrintJob {
 public:
  // What the job asks of the viewer that prints. Settings and events are asked again wherever the
  // job reads them, so that what an event changes while the print runs is seen.
  class THost {
   public:
    virtual ~THost() = default;
    // The viewer that prints: the Sender of its events.
    virtual THtmlPageView* Viewer() = 0;
    virtual THtmlPrintSettings Settings() = 0;
    virtual THtmlPrintEvents Events() = 0;
    // A hidden viewer for an HTML header or footer, kept by the host until the print has ended.
    virtual THtmlPageView* MakeHeaderFooterViewer() = 0;
    // The document a viewer shows.
    virtual TSectionList& DocumentOf(THtmlPageView* viewer) = 0;
    // The colour and picture of the viewer's document background over r, as printed; xOffset and
    // yOffset place the area areaW x areaH the picture is tiled in.
    virtual void PaintBackground(THtmlPageView* viewer, TCanvas* canvas, const TRect& r, int32_t xOffset,
                                 int32_t yOffset, int32_t areaW, int32_t areaH) = 0;
  };

  // Prints pages fromPage..toPage (1-based, fromPage at least 1) of a copy of the document on a
  // printer of its own, titled title when it is not empty. printedPages gets the number of pages
  // laid out once the last page is done.
  static void Print(THost& host, const TSectionList& document, const std::string& title, int32_t fromPage,
                    int32_t toPage, int32_t& printedPages);

 private:
  THtmlPrintJob(THost& host, TSectionList& copy, TvwPrinter& printer);
  // The page loop; answers the number of pages laid out.
  int32_t PrintRange(int32_t fromPage, int32_t toPage);
  void SetMapping() const;
  void RestoreTools();
  void SelectClip(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  void MeasurePage();
  void PageBackground();
  void WhiteOut(int32_t y);
  void PaintBody(int32_t x);
  bool PaintTablePart(int32_t x);
  void HeadersAndFooters(int32_t pageNumber);
  void HtmlHeaderFooter(bool footer, THtmlPageView* viewer, const ThtmlPagePrinted& event, int32_t page);
  void FollowTopMargin();

  // Lengths ending in d are device pixels; the others are logical units, W of them to an inch.
  THost& Host;
  TSectionList& Copy;
  TvwPrinter& Printer;
  TCanvas* Canvas;
  HDC Dc;
  // The canvas's tools as the job began: what the header and footer events and the margins'
  // white-out change of them goes back after each.
  TFont SavedFont;
  TPen SavedPen;
  TBrush SavedBrush;
  int32_t Dx, Dy, W;
  // What GDI+ pictures printed through a scale are scaled by: a hundredth of an inch (a GDI+
  // unit on a printer) to a printer dot, which the mapping then takes as a logical unit.
  float PrintHorzScale, PrintVertScale;
  int32_t PageW = 0, PageH = 0;
  // The body: left L (Ld), width Bw (Bwd), top T (Td), height Bh (Bhd).
  int32_t L = 0, Ld = 0, Bw = 0, Bwd = 0, T = 0, Td = 0, Bh = 0, Bhd = 0;
  // What the top margin's changes are measured from.
  int32_t BaseT = 0, BaseTd = 0, BaseBh = 0, BaseBhd = 0;
  double StartMarginTop = 0, SeenMarginTop = 0;
  int32_t DocHeight = 0;
  int32_t PaperH = 0;
  TRect Body{};
  // The page's clip in device pixels; a top margin changed during the print moves its top.
  TRect Clip{};
  bool Done = false;
  THtmlPageView* HeaderViewer = nullptr;
  THtmlPageView* FooterViewer = nullptr;
};
