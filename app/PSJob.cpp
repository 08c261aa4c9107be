/*
 * Works out page geometry from the printer's measurements and the job's units, draws the body,
 * header and footer of a page, and runs a range of pages through the printer. Most setters store a
 * value and call Refresh, which renews the page size, checks the margins and raises OnUpdate.
 * PrinterFacts reads the device afresh on each call, and the rectangles are computed from it on
 * demand rather than kept. DrawPage serves both preview and printing; it sets CurrentTarget first,
 * because the margins rectangle depends on it.
 */
#include "app/PSJob.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/PrintDialogs.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/ScopeExit.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/StdControls.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr const char* SMarginsOutside = "One or more margins are set outside the printable area of the page.";

// While this is set, each newly built job joins DeferredJobs and does not touch the printer until
// SettlePrinterQueries runs.
bool gPrinterQueriesDeferred = false;
// The pointers are not owned. A job still waiting takes itself off the list in its destructor.
std::vector<TCustomPrintJob*>& DeferredJobs() {
  static std::vector<TCustomPrintJob*> jobs;
  return jobs;
}

int32_t RoundInt(double value) { return static_cast<int32_t>(Round(value)); }

// Stores a changed value and tells whether it changed.
template <typename T>
bool Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// RoundTo(12.3456, 2) rounds 1234.56 to 1235 and returns 12.35.
double RoundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return static_cast<double>(Round(value * scale)) / scale;
}

// Millimetres are the common step between any two units. pageSize is in pixels and matters only
// for percentages: 50 percent of 4800 pixels at 600 dpi is 2400 pixels, or 101.6 mm.
double ToMillimetres(TUnits from, double value, double pageSize, double dpi) {
  switch (from) {
    case unPixels:
      return value * kMillimetresPerInch / dpi;
    case unPercents:
      return value * pageSize / 100 * kMillimetresPerInch / dpi;
    case unInches:
      return value * kMillimetresPerInch;
    case unMillimeters:
      break;
  }
  return value;
}

// A percentage of an empty page is 0 rather than a division by zero.
double FromMillimetres(TUnits to, double mm, double pageSize, double dpi) {
  // Each unit has its own precision: whole pixels, three decimals for percentages and inches, two
  // for millimetres. At 600 dpi, 101.6 mm gives 2400 pixels, 4 inches, or 50 percent of a 4800
  // pixel page.
  switch (to) {
    case unPixels:
      return RoundTo(mm * dpi / kMillimetresPerInch, 0);
    case unPercents:
      return pageSize > 0 ? RoundTo(mm * dpi / kMillimetresPerInch * 100 / pageSize, 3) : 0;
    case unInches:
      return RoundTo(mm / kMillimetresPerInch, 3);
    case unMillimeters:
      break;
  }
  return RoundTo(mm, 2);
}

}  // namespace

// ---- TMargins

void TMargins::Assign(TPersistent* source) {
  // A source that is not a TMargins, null included, is left to the base class. Only the numbers
  // are copied: their unit belongs to the job, so they are read in the receiving job's
  // FMarginsUnits.
  auto* other = dynamic_cast<TMargins*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  Left = other->Left;
  Top = other->Top;
  Right = other->Right;
  Bottom = other->Bottom;
}

const TPropertyTable& TMargins::StaticProperties() {
  using C = TMargins;
  // The entries point straight at the fields, so reading a margin from form data neither checks it
  // nor refreshes the job. The job's Loaded does the check afterwards.
  static const TPropertyTable table = TPropertyTable(&TPersistent::StaticProperties())
                                          .Float<C>("Left", &C::Left, &C::Left, 0.0)
                                          .Float<C>("Top", &C::Top, &C::Top, 0.0)
                                          .Float<C>("Right", &C::Right, &C::Right, 0.0)
                                          .Float<C>("Bottom", &C::Bottom, &C::Bottom, 0.0);
  return table;
}

// ---- TCustomPrintJob: life cycle and properties

TCustomPrintJob::TCustomPrintJob(TComponent* owner) : TComponent(owner), FMargins(std::make_unique<TMargins>()) {
  // Must come before UpdatePageSize, which then finds no printer available and settles for the
  // fallback size without querying the device.
  if (gPrinterQueriesDeferred) {
    FPrinterDeferred = true;
    DeferredJobs().push_back(this);
  }
  UpdatePageSize();
  if (OnCreate) OnCreate(this);
}

// Affects only jobs constructed from now on; existing ones go on asking the printer.
void TCustomPrintJob::DeferPrinterQueries() { gPrinterQueriesDeferred = true; }

void TCustomPrintJob::SettlePrinterQueries() {
  gPrinterQueriesDeferred = false;
  std::vector<TCustomPrintJob*> jobs;
  // The list is emptied before any job is refreshed, so a nested call from an event handler finds
  // nothing left to do.
  jobs.swap(DeferredJobs());
  // All flags are cleared before the first Refresh, because an OnUpdate handler may use another
  // job of the same batch.
  for (TCustomPrintJob* job : jobs) job->FPrinterDeferred = false;
  for (TCustomPrintJob* job : jobs) {
    job->UpdatePageSize();
    if (!job->ComponentState().Contains(csLoading)) job->CheckMargins(job->FMargins.get());
    job->Refresh();
  }
}

TCustomPrintJob::~TCustomPrintJob() {
  // Without this, SettlePrinterQueries would later call into a destroyed job.
  if (FPrinterDeferred) std::erase(DeferredJobs(), this);
  // Destructors are noexcept by default, so an exception leaving the handler would end the
  // program.
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
    // A component being freed has nobody left to tell.
  }
}

void TCustomPrintJob::Loaded() {
  TComponent::Loaded();
  // CheckMargins does nothing while csReading is set, so this is where margins, units and options
  // are first judged together.
  CheckMargins(FMargins.get());
}

void TCustomPrintJob::SetPageCount(int32_t count) {
  // Clamping comes before the comparison, so setting 0 on a one-page job changes nothing and
  // causes no refresh.
  count = std::max(count, 1);
  if (count == FPageCount) return;
  FPageCount = count;
  Refresh();
}

void TCustomPrintJob::SetMargins(TMargins* margins) {
  // Checked before the copy: under meException the throw leaves the job's margins as they were.
  // When margins are fixed, the caller's own object is corrected too.
  CheckMargins(margins);
  FMargins->Assign(margins);
  Refresh();
}

void TCustomPrintJob::SetMarginsError(TMarginsError mode) {
  if (mode == FMarginsError) return;
  // Stored before the check, which reads it. Switching to meException can therefore throw from
  // here, with the new mode already in place.
  FMarginsError = mode;
  if (mode != meNone) CheckMargins(FMargins.get());
}

// The numbers are not converted, only read differently: a margin of 1 inch becomes 1 millimetre.
// The header and footer units behave the same way.
void TCustomPrintJob::SetMarginsUnits(TUnits units) {
  if (Store(FMarginsUnits, units)) Refresh();
}
void TCustomPrintJob::SetHeaderUnits(TUnits units) {
  if (Store(FHeaderUnits, units)) Refresh();
}
void TCustomPrintJob::SetFooterUnits(TUnits units) {
  if (Store(FFooterUnits, units)) Refresh();
}
void TCustomPrintJob::SetOptions(TJobOptionsSet options) {
  // Turning joMargins on brings margins into force that were not checked while it was off; the
  // refresh checks them.
  if (Store(FOptions, options)) Refresh();
}
void TCustomPrintJob::SetRelativeCoords(bool relative) {
  if (Store(FRelativeCoords, relative)) Refresh();
}
void TCustomPrintJob::SetHeader(double height) {
  if (Store(FHeader, height)) Refresh();
}
void TCustomPrintJob::SetFooter(double height) {
  if (Store(FFooter, height)) Refresh();
}

void TCustomPrintJob::SetPageMode(TPageMode mode) {
  if (!Store(FPageMode, mode)) return;
  UpdatePageSize();
  Refresh();
}
void TCustomPrintJob::SetPageUnits(TUnits units) {
  // In pmDefault the sheet size is then expressed in the new unit. In pmCustom, with a printer
  // present, the numbers stay and only their meaning changes.
  if (!Store(FPageUnits, units)) return;
  UpdatePageSize();
  Refresh();
}
void TCustomPrintJob::SetOrientation(TPageOrientation orientation) {
  if (!Store(FOrientation, orientation)) return;
  UpdatePageSize();
  Refresh();
}

void TCustomPrintJob::SetPageWidth(double width) {
  if (width == FPageWidth) return;
  // Outside pmCustom the printer decides the size, so the given width is dropped. SetPageHeight
  // follows the same rule.
  if (FPageMode == pmCustom)
    FPageWidth = width;
  else
    UpdatePageSize();
  Refresh();
}

void TCustomPrintJob::SetPageHeight(double height) {
  if (height == FPageHeight) return;
  if (FPageMode == pmCustom)
    FPageHeight = height;
  else
    UpdatePageSize();
  Refresh();
}

// ---- Events

void TCustomPrintJob::DoPrinterSetupChange() {
  if (OnPrinterSetupChange) OnPrinterSetupChange(this);
}
bool TCustomPrintJob::QueryPrint() {
  // With no handler attached, printing is allowed.
  bool canPrint = true;
  if (OnQueryPrint) OnQueryPrint(this, canPrint);
  return canPrint;
}
void TCustomPrintJob::DoStartPrint() {
  if (OnStartPrint) OnStartPrint(this);
}
void TCustomPrintJob::DoEndPrint() {
  if (OnEndPrint) OnEndPrint(this);
}
void TCustomPrintJob::DoPrintProgress(int32_t pos, int32_t min, int32_t max) {
  if (OnPrintProgress) OnPrintProgress(this, pos, min, max);
}
void TCustomPrintJob::DoStartPrintPage(int32_t page) {
  if (OnStartPrintPage) OnStartPrintPage(this, page);
}
void TCustomPrintJob::DoEndPrintPage(int32_t page) {
  if (OnEndPrintPage) OnEndPrintPage(this, page);
}
// The base version only raises OnDraw; derived jobs override it to paint their own content.
// DrawArea decides whether an area comes through here.
void TCustomPrintJob::DoDraw(TCanvas* canvas, int32_t page, const TRect& rect, TDrawArea area, TDrawTarget target) {
  if (OnDraw) OnDraw(this, canvas, page, rect, area, target);
}
// Only raises a flag. PrintPages looks at it before starting each page, so a page already under
// way is completed.
void TCustomPrintJob::Abort() { AbortRequested = true; }

// ---- Printer facts, units and page geometry

TPrinterFacts TCustomPrintJob::PrinterFacts() {
  // The defaults are returned when the job is deferred, no printer is installed or no device
  // context can be had. ConvertUnits uses the dpi values without looking at Available, so the
  // defaults take part in its divisions.
  TPrinterFacts facts;
  if (FPrinterDeferred) return facts;
  try {
    TPrinter* printer = Printer();
    if (printer->Printers()->Count() == 0) return facts;
    HDC dc = printer->Handle();
    if (!dc) return facts;
    facts.DpiX = GetDeviceCaps(dc, LOGPIXELSX);
    facts.DpiY = GetDeviceCaps(dc, LOGPIXELSY);
    facts.PhysicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    facts.PhysicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    facts.OffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    facts.OffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    facts.PrintableWidth = GetDeviceCaps(dc, HORZRES);
    facts.PrintableHeight = GetDeviceCaps(dc, VERTRES);
    facts.Available = true;
  } catch (const std::exception&) {
    // A fresh object, so values read before the failure are not passed on.
    return TPrinterFacts{};
  }
  return facts;
}

bool TCustomPrintJob::PrinterAvailable() { return PrinterFacts().Available; }

double TCustomPrintJob::ConvertUnits(TUnits from, TUnits to, double pageSize, bool vertical, double value) {
  // Equal units skip the rounding, so the value comes back exactly as given.
  if (from == to) return value;
  const TPrinterFacts facts = PrinterFacts();
  const double dpi = vertical ? facts.DpiY : facts.DpiX;
  return FromMillimetres(to, ToMillimetres(from, value, pageSize, dpi), pageSize, dpi);
}

// Horizontal sides use the horizontal resolution and vertical sides the vertical one. On a 600 by
// 300 dpi printer, one inch is 600 pixels at the left but 300 at the top.
void TCustomPrintJob::ConvertMargins(const TMargins& margins, TUnits from, TUnits to, TMargins& result) {
  result.Left = ConvertUnits(from, to, FPageWidth, false, margins.Left);
  result.Right = ConvertUnits(from, to, FPageWidth, false, margins.Right);
  result.Top = ConvertUnits(from, to, FPageHeight, true, margins.Top);
  result.Bottom = ConvertUnits(from, to, FPageHeight, true, margins.Bottom);
}

TRect TCustomPrintJob::GetPageRect() {
  const TPrinterFacts facts = PrinterFacts();
  if (!facts.Available) {
    FPageWidth = 2000;
    FPageHeight = 3000;
    return Rect(0, 0, 2000, 3000);
  }
  // Percentages refer to the physical sheet: a width of 50 percent on a sheet 5100 pixels wide
  // gives 2550.
  return Rect(0, 0, RoundInt(ConvertUnits(FPageUnits, unPixels, facts.PhysicalWidth, false, FPageWidth)),
              RoundInt(ConvertUnits(FPageUnits, unPixels, facts.PhysicalHeight, true, FPageHeight)));
}

TRect TCustomPrintJob::GetPrintableRect() {
  const TPrinterFacts facts = PrinterFacts();
  if (!facts.Available) return GetPageRect();
  // Starts at 0,0 because a printer's device context has its origin at the corner of the printable
  // area, not of the sheet.
  return Rect(0, 0, facts.PrintableWidth, facts.PrintableHeight);
}

// Measured from the corner of the sheet whatever the target, which is the form CheckMargins needs.
// A 0.5 inch left margin at 600 dpi puts the left edge at 300.
TRect TCustomPrintJob::MarginsRectOnPage(const TMargins& margins) {
  TRect r = GetPageRect();
  if (!(FOptions & JobBit(joMargins))) return r;
  TMargins pixels;
  ConvertMargins(margins, FMarginsUnits, unPixels, pixels);
  r.left = RoundInt(r.left + pixels.Left);
  r.top = RoundInt(r.top + pixels.Top);
  r.right = RoundInt(r.right - pixels.Right);
  r.bottom = RoundInt(r.bottom - pixels.Bottom);
  return r;
}

TRect TCustomPrintJob::GetMarginsRect() {
  TRect r = MarginsRectOnPage(*FMargins);
  // On the printer, 0,0 is the printable corner, so sheet coordinates move back by the offsets:
  // with an offset of 150, a left edge of 300 becomes 150. Other targets show the whole sheet and
  // need no shift.
  if (CurrentTarget == dtPrint) {
    const TPrinterFacts facts = PrinterFacts();
    OffsetRect(&r, -facts.OffsetX, -facts.OffsetY);
  }
  return r;
}

int32_t TCustomPrintJob::BandHeight(double height, TUnits units, const TRect& marginsRect) {
  // A percentage refers to the height between the margins, not to the page: 10 percent of 6000
  // pixels is 600.
  return RoundInt(ConvertUnits(units, unPixels, marginsRect.bottom - marginsRect.top, true, height));
}

TRect TCustomPrintJob::GetHeaderRect() {
  if (!(FOptions & JobBit(joHeader))) return Rect(0, 0, 0, 0);
  TRect r = GetMarginsRect();
  r.bottom = r.top + BandHeight(FHeader, FHeaderUnits, r);
  return r;
}

TRect TCustomPrintJob::GetFooterRect() {
  if (!(FOptions & JobBit(joFooter))) return Rect(0, 0, 0, 0);
  TRect r = GetMarginsRect();
  r.top = r.bottom - BandHeight(FFooter, FFooterUnits, r);
  return r;
}

TRect TCustomPrintJob::GetBodyRect() {
  // Kept unchanged so both bands are measured against the full height. With 6000 pixels and two 10
  // percent bands, each takes 600; measured on the already shortened rectangle, the footer would
  // get only 540.
  const TRect margins = GetMarginsRect();
  TRect r = margins;
  if (FOptions & JobBit(joHeader)) r.top += BandHeight(FHeader, FHeaderUnits, margins);
  if (FOptions & JobBit(joFooter)) r.bottom -= BandHeight(FFooter, FFooterUnits, margins);
  return r;
}

void TCustomPrintJob::ApplyOrientation() {
  // orDefault leaves the printer's own setting alone.
  if (FOrientation != orDefault) Printer()->SetOrientation(FOrientation == orLandscape ? poLandscape : poPortrait);
}

void TCustomPrintJob::UpdatePageSize() {
  if (!PrinterAvailable()) {
    FPageWidth = 2000;
    FPageHeight = 3000;
    return;
  }
  // Comes before the sizes are read, since turning the paper swaps width and height. It is skipped
  // during a document, whose orientation is already fixed.
  if (!Printer()->Printing()) ApplyOrientation();
  if (FPageMode != pmDefault) return;
  const TPrinterFacts facts = PrinterFacts();
  // The sheet is its own reference for percentages, so with unPercents both sizes come out as 100.
  FPageWidth = ConvertUnits(unPixels, FPageUnits, facts.PhysicalWidth, false, facts.PhysicalWidth);
  FPageHeight = ConvertUnits(unPixels, FPageUnits, facts.PhysicalHeight, true, facts.PhysicalHeight);
}

// The printer's own offsets decide: the margins are compared on the page, where the printable
// area starts at the offsets, whatever target is being drawn.
void TCustomPrintJob::CheckMargins(TMargins* margins) {
  // Units and options may still be to come while form data is read, so a verdict now could be
  // wrong.
  if (ComponentState().Contains(csReading)) return;
  TMarginsError mode = FMarginsError;
  // In the designer neither a message box nor an exception appears; faulty margins are simply
  // corrected.
  if (ComponentState().Contains(csDesigning) && mode != meNone) mode = meAutoFix;
  // Margins not in force cannot lie outside anything; they stay as they were set.
  if (mode == meNone || !(FOptions & JobBit(joMargins)) || !PrinterAvailable()) return;
  const TRect r = MarginsRectOnPage(*margins);
  const TPrinterFacts f = PrinterFacts();
  // A margin exactly on the printable edge passes. With an offset of 150 pixels at 600 dpi, a left
  // margin of 0.1 inch lies at 60 and fails, and the fix below sets it to 0.25 inch.
  const bool left = r.left < f.OffsetX, top = r.top < f.OffsetY;
  const bool right = r.right > f.OffsetX + f.PrintableWidth, bottom = r.bottom > f.OffsetY + f.PrintableHeight;
  if (!left && !top && !right && !bottom) return;
  if (mode == meException) throw EPrintJobException(SMarginsOutside);
  // Answering no keeps the margins as they are, so a later refresh can ask again.
  if (mode == meMessageBox && Application->MessageBox(std::string(SMarginsOutside) + "\rDo you want to fix them?",
                                                      Application->Title(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (left) margins->Left = ConvertUnits(unPixels, FMarginsUnits, f.PhysicalWidth, false, f.OffsetX);
  if (top) margins->Top = ConvertUnits(unPixels, FMarginsUnits, f.PhysicalHeight, true, f.OffsetY);
  // The right margin becomes the strip beyond the printable area: on a sheet of 5100 with offset
  // 150 and printable width 4800, that is 150 pixels. Sides that passed keep their values.
  if (right)
    margins->Right =
        ConvertUnits(unPixels, FMarginsUnits, f.PhysicalWidth, false, f.PhysicalWidth - (f.OffsetX + f.PrintableWidth));
  if (bottom)
    margins->Bottom = ConvertUnits(unPixels, FMarginsUnits, f.PhysicalHeight, true,
                                   f.PhysicalHeight - (f.OffsetY + f.PrintableHeight));
  // A set handed in from outside is corrected first and then copied into the job's own.
  if (margins != FMargins.get()) FMargins->Assign(margins);
}

void TCustomPrintJob::Refresh() { DoRefresh(); }

void TCustomPrintJob::DoRefresh() {
  // Without a printer OnUpdate is not raised either. Otherwise it comes last, so handlers see the
  // settled size and margins; a throw from CheckMargins skips it.
  if (!PrinterAvailable()) return;
  UpdatePageSize();
  CheckMargins(FMargins.get());
  if (OnUpdate) OnUpdate(this);
}

// ---- Drawing pages

void TCustomPrintJob::PrepareCanvas(TCanvas* canvas, TDrawTarget target) {
  // Every page starts from the same font, pen and brush, so nothing set while drawing one page
  // leaks into the next. The white fill needs the brush set first, and OnPrepareCanvas comes last
  // so that a handler can override these defaults.
  canvas->Font()->SetName("Arial");
  canvas->Font()->SetColor(clBlack);
  canvas->Font()->SetStyle({});
  canvas->Font()->SetSize(10);
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetMode(pmCopy);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(0);
  canvas->Brush()->SetColor(clWhite);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(GetPageRect());
  if (OnPrepareCanvas) OnPrepareCanvas(this, canvas, target);
}

void TCustomPrintJob::DrawArea(TCanvas* canvas, int32_t page, TRect rect, TDrawArea area, TDrawTarget target, double sx,
                               double sy) {
  HDC dc = canvas->Handle();
  // What the previous area selected into the device context goes; the canvas's own objects return.
  canvas->SetHandle(nullptr);
  canvas->SetHandle(dc);
  // Areas named in DrawAreas go through the virtual DoDraw, where a derived job paints. The others
  // raise OnDraw directly and bypass that painting.
  auto draw = [&] {
    if (DrawAreas & JobBit(area))
      DoDraw(canvas, page, rect, area, target);
    else if (OnDraw)
      OnDraw(this, canvas, page, rect, area, target);
  };
  if (!FRelativeCoords) {
    draw();
    return;
  }
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  // Makes the corner of the area 0,0 for the drawing code. The viewport origin is in device units,
  // hence the scale: in a half-size preview a left edge of 300 moves it by 150.
  SetViewportOrgEx(dc, origin.x + RoundInt(rect.left * sx), origin.y + RoundInt(rect.top * sy), nullptr);
  // Restores the origin even if drawing throws, so the next area does not start from a shifted
  // one.
  TScopeExit restoreOrigin([dc, origin] { SetViewportOrgEx(dc, origin.x, origin.y, nullptr); });
  rect = Rect(0, 0, rect.right - rect.left, rect.bottom - rect.top);
  draw();
}

void TCustomPrintJob::DrawPage(TCanvas* canvas, int32_t page, TDrawTarget target) {
  // Drawing needs the real measurements, so the first page drawn by a waiting job ends the
  // deferral for the whole batch.
  if (FPrinterDeferred) SettlePrinterQueries();
  CurrentTarget = target;
  HDC dc = canvas->Handle();
  // Starting at 1 keeps the scale at 1 if the queries fail. A viewport of 425 over a window of 850
  // gives 0.5 device pixels per logical unit.
  SIZE viewport{1, 1}, window{1, 1};
  GetViewportExtEx(dc, &viewport);
  GetWindowExtEx(dc, &window);
  const double sx = window.cx ? static_cast<double>(viewport.cx) / window.cx : 1;
  const double sy = window.cy ? static_cast<double>(viewport.cy) / window.cy : 1;
  UpdatePageSize();
  // Must precede PrepareCanvas, which sets the size in points: 10 points at 600 dpi is about 83
  // pixels.
  canvas->Font()->PixelsPerInch = PrinterDpiY();
  PrepareCanvas(canvas, target);
  // The body goes first, so a header or footer drawn afterwards covers it where they overlap.
  DrawArea(canvas, page, GetBodyRect(), daPage, target, sx, sy);
  if (FOptions & JobBit(joHeader)) DrawArea(canvas, page, GetHeaderRect(), daHeader, target, sx, sy);
  if (FOptions & JobBit(joFooter)) DrawArea(canvas, page, GetFooterRect(), daFooter, target, sx, sy);
}

void TCustomPrintJob::DrawPreviewPage(TCanvas* canvas, int32_t page) { DrawPage(canvas, page, dtExternal); }

// ---- Printing

void TCustomPrintJob::NewPage() { Printer()->NewPage(); }

void TCustomPrintJob::PrintPages(int32_t fromPage, int32_t toPage) {
  if (FPrinterDeferred) SettlePrinterQueries();
  // A refusal returns before the printer is touched and before OnStartPrint.
  if (!QueryPrint()) return;
  AbortRequested = false;
  // Orientation and title have to be in place before BeginDoc opens the document.
  ApplyOrientation();
  TPrinter* printer = Printer();
  printer->SetTitle(Title);
  DoStartPrint();
  printer->BeginDoc();
  bool aborted = false;
  try {
    const int32_t pages = std::abs(toPage - fromPage) + 1;
    for (int32_t page = fromPage; page <= toPage; ++page) {
      if (AbortRequested) {
        AbortRequested = false;
        aborted = true;
        break;
      }
      DoStartPrintPage(page);
      DrawPage(printer->Canvas(), page, dtPrint);
      DoEndPrintPage(page);
      // BeginDoc has already opened the first page and EndDoc closes the last, so a break belongs
      // only between pages. Otherwise a blank sheet would follow.
      if (page < toPage) NewPage();
      // Printing pages 2 to 4 reports 1, 2 and 3 out of 3.
      DoPrintProgress(page - fromPage + 1, 1, pages);
      // Lets the user interface respond between pages, which is how a click that calls Abort can
      // take effect.
      Application->ProcessMessages();
    }
  } catch (...) {
    // A failed page leaves no half document behind, and the printer free for the next one.
    if (printer->Printing()) printer->Abort();
    throw;
  }
  if (aborted)
    printer->Abort();
  else
    printer->EndDoc();
  // Raised after a finished and an aborted document alike, but not after an exception, which
  // leaves above.
  DoEndPrint();
}

void TCustomPrintJob::PrintAll() { PrintPages(1, FPageCount); }

void TCustomPrintJob::PrintDialog() {
  if (FPrinterDeferred) SettlePrinterQueries();
  std::unique_ptr<TPrintDialog> dialog(new TPrintDialog(Owner()));
  dialog->SetOptions(PrintOptionBit(poPageNums));
  dialog->SetMinPage(1);
  dialog->SetMaxPage(FPageCount);
  dialog->SetFromPage(1);
  dialog->SetToPage(FPageCount);
  if (!dialog->Execute()) return;
  // The dialog may have switched printer or paper, so page size and margins are worked out again
  // before anything is printed.
  Refresh();
  AbortRequested = false;
  Printer()->SetTitle(Title);
  Refresh();
  DoPrinterSetupChange();
  PrintPages(dialog->FromPage(), dialog->ToPage());
}

void TCustomPrintJob::PrinterSetup() {
  if (FPrinterDeferred) SettlePrinterQueries();
  std::unique_ptr<TPrinterSetupDialog> dialog(new TPrinterSetupDialog(Owner()));
  if (!dialog->Execute()) return;
  Refresh();
  DoPrinterSetupChange();
  // The first refresh gives the OnPrinterSetupChange handler the new printer's sizes; this one
  // takes in whatever the handler changed.
  Refresh();
}
