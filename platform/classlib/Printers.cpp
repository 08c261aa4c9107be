/*
 * Runs the program's printer as a small state machine over one context: none, an information
 * context for questions, or a device context for printing. SetState makes and replaces the
 * context, and changing the printer, orientation or copies drops it so that the next use builds a
 * fresh one. BeginDoc, NewPage and EndDoc or Abort must come in that order, which CheckPrinting
 * enforces through FPrinting. The canvas borrows the context and is detached before it is deleted.
 */
#include "platform/classlib/Printers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* SNotPrinting = "Printer is not currently printing";
constexpr const char* SPrinting = "Printing in progress";
constexpr const char* SInvalidPrinter = "Printer selected is not valid";

TPrinter*& PrinterSlot() {
  static TPrinter* printer = nullptr;
  return printer;
}

}  // namespace

// --- TPrinterCanvas

void TPrinterCanvas::UpdateFont() {
  // The point size is read before the resolution changes and set again after it, so that the pixel
  // height is worked out anew: 12 points are 16 pixels at 96 dots per inch but 100 at 600.
  const int32_t size = Font()->Size();
  Font()->PixelsPerInch = GetDeviceCaps(FPrinter->FDC, LOGPIXELSY);
  Font()->SetSize(size);
}

void TPrinterCanvas::CreateHandle() {
  // An information context is enough for measuring text; if a device context exists already,
  // SetState keeps it.
  FPrinter->SetState(TPrinter::psHandleIC);
  UpdateFont();
  SetHandle(FPrinter->FDC);
}

void TPrinterCanvas::Changing() {
  FPrinter->CheckPrinting(true);
  TCanvas::Changing();
}

// --- TPrinter

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() {
  if (FPrinting) AbortDoc(FDC);
  // The canvas goes first, as it may still hold the context that FreeDC deletes.
  FCanvas.reset();
  FreeDC();
}

void TPrinter::CheckPrinting(bool required) const {
  if (FPrinting == required) return;
  throw EPrinter(required ? SNotPrinting : SPrinting);
}

void TPrinter::Raise(const std::string& what) {
  const std::string& reason = gdi::LastPrintError();
  throw EPrinter(reason.empty() ? what : what + ": " + reason);
}

DEVMODE TPrinter::Mode() {
  DEVMODE mode;
  const std::string name = Printers()->Strings(PrinterIndex());
  // A longer name is cut to CCHDEVICENAME - 1 bytes here; CreateDC and CreateIC also get the full
  // name separately.
  std::strncpy(mode.dmDeviceName, name.c_str(), CCHDEVICENAME - 1);
  mode.dmOrientation = FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode.dmCopies = static_cast<short>(FCopies);
  return mode;
}

void TPrinter::FreeDC() {
  if (FCanvas) FCanvas->SetHandle(nullptr);
  if (FDC) DeleteDC(std::exchange(FDC, nullptr));
  FState = psNoHandle;
}

// An information context answers questions; a device context also prints. A device context
// serves as an information context too, so it is kept until the settings change.
void TPrinter::SetState(TState state) {
  if (state == FState || (state == psHandleIC && FState == psHandleDC)) return;
  if (state == psNoHandle) {
    CheckPrinting(false);
    FreeDC();
    return;
  }
  const std::string device = Printers()->Strings(PrinterIndex());
  const DEVMODE mode = Mode();
  HDC dc = state == psHandleDC ? CreateDC(nullptr, device.c_str(), nullptr, &mode)
                               : CreateIC(nullptr, device.c_str(), nullptr, &mode);
  // Nothing has been released yet, so a failure leaves the old context and state as they were.
  if (!dc) Raise(SInvalidPrinter);
  FreeDC();
  FDC = dc;
  FState = state;
  if (!FCanvas) return;
  // A canvas made before this context measures and draws at the printer's resolution too.
  FCanvas->UpdateFont();
  FCanvas->SetHandle(FDC);
}

HDC TPrinter::Handle() {
  SetState(psHandleIC);
  return FDC;
}

TCanvas* TPrinter::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TPrinterCanvas>(this);
  return FCanvas.get();
}

int32_t TPrinter::PageWidth() { return GetDeviceCaps(Handle(), HORZRES); }
int32_t TPrinter::PageHeight() { return GetDeviceCaps(Handle(), VERTRES); }

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  SetState(psHandleDC);
  Canvas();
  // SetState returns early when a device context is left from the last document, and Canvas may
  // just have made the canvas, so the font is matched to the printer here as well.
  FCanvas->UpdateFont();
  DOCINFO info;
  info.lpszDocName = FTitle.c_str();
  // The name is used up even if StartDoc then fails. The local string must live until StartDoc
  // returns, since info points into it.
  const std::string output = TakeFileName();
  if (!output.empty()) info.lpszOutput = output.c_str();
  if (StartDoc(FDC, &info) <= 0) Raise("The document cannot be printed");
  if (StartPage(FDC) <= 0) {
    AbortDoc(FDC);
    Raise("The document cannot be printed");
  }
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
}

// A failing page ends the document unprinted; the error tells why.
void TPrinter::NewPage() {
  CheckPrinting(true);
  if (EndPage(FDC) <= 0 || StartPage(FDC) <= 0) {
    AbortDoc(FDC);
    FPrinting = false;
    FPageNumber = 0;
    Raise("The page cannot be printed");
  }
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  // Lets a caller end with EndDoc whether or not the document was aborted meanwhile.
  if (FAborted && !FPrinting) return;
  CheckPrinting(true);
  // Cleared before the call, so a failing end does not leave the printer marked as printing.
  FPrinting = false;
  FPageNumber = 0;
  if (::EndDoc(FDC) <= 0) Raise("The document cannot be printed");
}

void TPrinter::Abort() {
  CheckPrinting(true);
  AbortDoc(FDC);
  FAborted = true;
  FPrinting = false;
  FPageNumber = 0;
}

TStrings* TPrinter::Printers() {
  if (!FPrinters) {
    FPrinters = std::make_unique<TStringList>();
    for (const std::string& name : gdi::PrinterNames()) FPrinters->Add(name);
  }
  return FPrinters.get();
}

int32_t TPrinter::PrinterIndex() {
  // IndexOf gives -1 when the default printer is not in the list; the first entry is then taken.
  // The result is kept until the index is set or the list refreshed.
  if (FPrinterIndex < 0) FPrinterIndex = std::max(0, Printers()->IndexOf(gdi::DefaultPrinterName()));
  return FPrinterIndex;
}

void TPrinter::SetPrinterIndex(int32_t index) {
  CheckPrinting(false);
  if (index < -1 || index >= Printers()->Count()) throw EPrinter("Printer index out of range");
  // With the context gone, the next Handle or BeginDoc makes one for the new printer.
  SetState(psNoHandle);
  FPrinterIndex = index;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
  CheckPrinting(false);
  if (orientation == FOrientation) return;
  SetState(psNoHandle);
  FOrientation = orientation;
}

void TPrinter::SetCopies(int32_t copies) {
  CheckPrinting(false);
  // 0 becomes 1 and 5000 becomes 999.
  copies = std::clamp(copies, 1, 999);
  if (copies == FCopies) return;
  SetState(psNoHandle);
  FCopies = copies;
}

void TPrinter::GetPrinter(std::string& device, DEVMODE& mode) {
  device = Printers()->Strings(PrinterIndex());
  mode = Mode();
}

void TPrinter::Refresh() {
  CheckPrinting(false);
  // The name is remembered rather than the index, as the printer may stand elsewhere in the new
  // list. If it is gone, IndexOf gives -1, which means the default printer.
  const std::string chosen = FPrinterIndex >= 0 ? Printers()->Strings(FPrinterIndex) : std::string();
  SetState(psNoHandle);
  FPrinters.reset();
  FPrinterIndex = chosen.empty() ? -1 : Printers()->IndexOf(chosen);
}

TPrinter* Printer() {
  TPrinter*& printer = PrinterSlot();
  if (!printer) printer = new TPrinter;
  return printer;
}

void FinalizePrinters() {
  // The slot is cleared as well, so a later Printer() makes a new object instead of returning the
  // deleted one.
  delete PrinterSlot();
  PrinterSlot() = nullptr;
}
