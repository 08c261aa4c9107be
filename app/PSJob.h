// TCustomPrintJob: a non-visual component that prints pages on the program's printer. It keeps
// the page size, margins, header and footer bands in their units, works out the page rectangles
// in printer pixels, prepares the printer canvas for each page, hands each area of a page to
// DoDraw or OnDraw, and runs the page loop with a print dialog, progress events and an abort
// request. Without a printer it works on a page of 2000 x 3000 pixels at 300 dots per inch.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"
#include "platform/runtime/Events.h"

DECLARE_EXCEPTION(EPrintJobException, Exception)

enum TUnits { unPixels, unPercents, unInches, unMillimeters };
enum TJobOptions { joMargins, joHeader, joFooter };
using TJobOptionsSet = uint32_t;  // bit i = TJobOptions i
enum TPageMode { pmDefault, pmCustom };
enum TMarginsError { meNone, meAutoFix, meMessageBox, meException };
enum TPageOrientation { orDefault, orPortrait, orLandscape };
enum TDrawArea { daHeader, daPage, daFooter };
using TDrawAreas = uint32_t;  // bit i = TDrawArea i
enum TDrawTarget { dtPrint, dtPreview, dtMetaPreview, dtExternal };

constexpr uint32_t JobBit(uint32_t member) { return 1u << member; }
constexpr TDrawAreas kAllDrawAreas = JobBit(daHeader) | JobBit(daPage) | JobBit(daFooter);

using TDrawEvent = TEvent<void(TObject* Sender, TCanvas* TheCanvas, int32_t PageIndex, const TRect& TheRect,
                               TDrawArea Area, TDrawTarget Target)>;
using TPSProgressEvent = TEvent<void(TObject* Sender, int32_t Pos, int32_t Min, int32_t Max)>;
using TPageNotifyEvent = TEvent<void(TObject* Sender, int32_t PageIndex)>;
using TPrepareCanvasEvent = TEvent<void(TObject* Sender, TCanvas* Canvas, TDrawTarget Target)>;
using TQueryPrintEvent = TEvent<void(TObject* Sender, bool& CanPrint)>;

class TMargins : public TPersistent {
 public:
  CLASS_INFO(TMargins, TPersistent)
  PUBLISHED_PROPERTIES()
  void Assign(TPersistent* source) override;

  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// What the printer says of itself, in printer pixels; the substitute page without a printer.
struct TPrinterFacts {
  bool Available = false;
  int32_t DpiX = 300, DpiY = 300;
  int32_t PhysicalWidth = 2000, PhysicalHeight = 3000;
  int32_t OffsetX = 0, OffsetY = 0;
  int32_t PrintableWidth = 2000, PrintableHeight = 3000;
};

class TCustomPrintJob : public TComponent {
 public:
  CLASS_INFO(TCustomPrintJob, TComponent)
  explicit TCustomPrintJob(TComponent* owner);
  ~TCustomPrintJob() override;

  // Asking the printer loads the print system's libraries: megabytes and tens of milliseconds
  // that the first window does not need. Jobs made after DeferPrinterQueries work without a
  // printer until SettlePrinterQueries, which gives each of them what it would have learned
  // while it was made and loaded (page size, margins fixed, pages counted, OnUpdate). A job
  // that draws, prints or opens a printer dialog before that settles them all first.
  static void DeferPrinterQueries();
  static void SettlePrinterQueries();

  TDrawTarget CurrentTarget = dtPrint;
  bool AbortRequested = false;
  std::string Title;
  // Areas drawn through DoDraw; for the others OnDraw is fired directly.
  TDrawAreas DrawAreas = kAllDrawAreas;

  TNotifyEvent OnCreate, OnDestroy;
  TPrepareCanvasEvent OnPrepareCanvas;
  TDrawEvent OnDraw;
  TNotifyEvent OnPrinterSetupChange;
  TQueryPrintEvent OnQueryPrint;
  TNotifyEvent OnStartPrint, OnEndPrint;
  TPSProgressEvent OnPrintProgress;
  TPageNotifyEvent OnStartPrintPage, OnEndPrintPage;
  TNotifyEvent OnUpdate;

  int32_t PageCount() const { return FPageCount; }
  void SetPageCount(int32_t count);
  TMargins* Margins() { return FMargins.get(); }
  // The new margins are checked (and may be fixed) before they are taken.
  void SetMargins(TMargins* margins);
  TUnits MarginsUnits() const { return FMarginsUnits; }
  void SetMarginsUnits(TUnits units);
  TMarginsError MarginsError() const { return FMarginsError; }
  void SetMarginsError(TMarginsError mode);
  double Header() const { return FHeader; }
  void SetHeader(double height);
  TUnits HeaderUnits() const { return FHeaderUnits; }
  void SetHeaderUnits(TUnits units);
  double Footer() const { return FFooter; }
  void SetFooter(double height);
  TUnits FooterUnits() const { return FFooterUnits; }
  void SetFooterUnits(TUnits units);
  TPageMode PageMode() const { return FPageMode; }
  void SetPageMode(TPageMode mode);
  // In pmDefault the printer's page size comes back whatever is set.
  double PageWidth() const { return FPageWidth; }
  void SetPageWidth(double width);
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double height);
  TUnits PageUnits() const { return FPageUnits; }
  void SetPageUnits(TUnits units);
  TPageOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPageOrientation orientation);
  TJobOptionsSet Options() const { return FOptions; }
  void SetOptions(TJobOptionsSet options);
  bool RelativeCoords() const { return FRelativeCoords; }
  void SetRelativeCoords(bool relative);

  virtual void DrawPreviewPage(TCanvas* canvas, int32_t page);
  virtual void PrepareCanvas(TCanvas* canvas, TDrawTarget target);
  virtual void DrawPage(TCanvas* canvas, int32_t page, TDrawTarget target);
  virtual void DoDraw(TCanvas* canvas, int32_t page, const TRect& rect, TDrawArea area, TDrawTarget target);
  virtual void DoPrinterSetupChange();
  virtual bool QueryPrint();
  virtual void DoStartPrint();
  virtual void DoEndPrint();
  virtual void DoPrintProgress(int32_t pos, int32_t min, int32_t max);
  virtual void DoStartPrintPage(int32_t page);
  virtual void DoEndPrintPage(int32_t page);
  virtual void NewPage();
  virtual void PrintAll();
  // The print dialog with pages 1 .. PageCount; prints what the user confirms.
  virtual void PrintDialog();
  virtual void PrinterSetup();
  // Asks the page loop to stop before the next page; the document is then dropped.
  virtual void Abort();
  virtual TRect GetPageRect();
  virtual TRect GetPrintableRect();
  // The page less the margins; for dtPrint in the printer's coordinates, which start at the
  // printable area.
  virtual TRect GetMarginsRect();
  virtual TRect GetHeaderRect();
  virtual TRect GetBodyRect();
  virtual TRect GetFooterRect();
  virtual void UpdatePageSize();
  virtual bool PrinterAvailable();
  virtual void Refresh();
  virtual void DoRefresh();

  // Prints pages fromPage .. toPage. A document cut short by Abort or by an error is dropped,
  // never half printed.
  void PrintPages(int32_t fromPage, int32_t toPage);
  // Fixes, asks about or refuses (EPrintJobException) margins in force (joMargins) that lie
  // outside the printable area, as MarginsError says; fixed margins become Margins.
  void CheckMargins(TMargins* margins);
  // A length from one unit into another; pixels are the printer's, percentages refer to
  // pageSize pixels. Pixels come out whole, percent and inches with 3 decimals, millimetres
  // with 2.
  double ConvertUnits(TUnits from, TUnits to, double pageSize, bool vertical, double value);
  void ConvertMargins(const TMargins& margins, TUnits from, TUnits to, TMargins& result);

  int32_t PrinterDpiX() { return PrinterFacts().DpiX; }
  int32_t PrinterDpiY() { return PrinterFacts().DpiY; }
  int32_t PhysicalPageWidth() { return PrinterFacts().PhysicalWidth; }
  int32_t PhysicalPageHeight() { return PrinterFacts().PhysicalHeight; }

  void Loaded() override;

 protected:
  // Asks the program's printer; any error counts as no printer.
  virtual TPrinterFacts PrinterFacts();
  // Sets the page count as counted by a derived job, without a refresh.
  void StorePageCount(int32_t count) { FPageCount = std::max(count, 1); }

 private:
  // The margins rectangle of `margins` on the page, before any shift to printer coordinates.
  TRect MarginsRectOnPage(const TMargins& margins);
  // Orientation forced on the printer; orDefault leaves the printer's own.
  void ApplyOrientation();
  int32_t BandHeight(double height, TUnits units, const TRect& marginsRect);
  void DrawArea(TCanvas* canvas, int32_t page, TRect rect, TDrawArea area, TDrawTarget target, double sx, double sy);

  int32_t FPageCount = 1;
  // Made while printer queries were deferred: no printer until they are settled.
  bool FPrinterDeferred = false;
  std::unique_ptr<TMargins> FMargins;
  TUnits FMarginsUnits = unPixels;
  TMarginsError FMarginsError = meAutoFix;
  double FHeader = 0;
  TUnits FHeaderUnits = unPixels;
  double FFooter = 0;
  TUnits FFooterUnits = unPixels;
  TPageMode FPageMode = pmDefault;
  double FPageWidth = 2000, FPageHeight = 3000;
  TUnits FPageUnits = unPixels;
  TPageOrientation FOrientation = orDefault;
  TJobOptionsSet FOptions = 0;
  bool FRelativeCoords = false;
};
