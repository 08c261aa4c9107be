// TPrinter: the printers of the system plus the PDF printer (platform/gdi/Printing.h), the
// document being printed and the canvas its pages are drawn on, and the program's one printer
// Printer().
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/classlib/Graphics.h"
#include "platform/gdi/Printing.h"
#include "platform/runtime/Lists.h"

DECLARE_EXCEPTION(EPrinter, Exception)

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter;

// Drawing outside a document raises EPrinter "Printer is not currently printing"; measuring
// text does not.
class TPrinterCanvas : public TCanvas {
 public:
  CLASS_INFO(TPrinterCanvas, TCanvas)
  explicit TPrinterCanvas(TPrinter* printer) : FPrinter(printer) {}
  // Fonts keep their point size at the printer's resolution.
  void UpdateFont();

 protected:
  void CreateHandle() override;
  void Changing() override;

 private:
  TPrinter* FPrinter;
};

class TPrinter : public TObject {
 public:
  CLASS_INFO(TPrinter, TObject)
  TPrinter();
  // A document still open is dropped, not printed.
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Starts a document of one page titled Title. EPrinter "Printing in progress" while printing,
  // or with the print system's reason when it refuses.
  void BeginDoc();
  void NewPage();
  // Prints the document. After Abort it does nothing: the document was dropped.
  void EndDoc();
  // Drops the document: nothing is printed; Aborted stays true until the next BeginDoc.
  void Abort();
  bool Aborted() const { return FAborted; }
  bool Printing() const { return FPrinting; }
  int32_t PageNumber() const { return FPageNumber; }

  TCanvas* Canvas();
  // The printer's device context: while printing the one the pages are drawn on, otherwise
  // one that only answers questions (GetDeviceCaps).
  HDC Handle();
  // The printable area in device pixels.
  int32_t PageWidth();
  int32_t PageHeight();

  // Printer names: the system's printers, then the PDF printer.
  TStrings* Printers();
  // -1 chooses the default printer; the result is always a valid index. EPrinter "Printing in
  // progress" while printing, "Printer index out of range" for another value.
  int32_t PrinterIndex();
  void SetPrinterIndex(int32_t index);
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation orientation);
  int32_t Copies() const { return FCopies; }
  void SetCopies(int32_t copies);
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }
  // The file the PDF printer writes the next document to, replacing a file of that name; empty
  // lets the printer choose a name no file has (gdi::PdfFileFor). The next document takes it,
  // so that a name chosen for one printout is never written over by a later one.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name) { FFileName = name; }
  // FileName for a document started here or on a device context of the caller's own made from
  // this printer's settings (GetPrinter); FileName is empty afterwards.
  std::string TakeFileName() { return std::exchange(FFileName, std::string()); }
  // The chosen printer's name and settings, for code that makes its own device context.
  void GetPrinter(std::string& device, DEVMODE& mode);
  // Reads the printer list again; the chosen printer stays chosen when it is still there.
  void Refresh();

 private:
  friend class TPrinterCanvas;
  enum TState { psNoHandle, psHandleIC, psHandleDC };
  void CheckPrinting(bool required) const;
  void SetState(TState state);
  void FreeDC();
  void Raise(const std::string& what);
  DEVMODE Mode();

  std::unique_ptr<TStringList> FPrinters;
  int32_t FPrinterIndex = -1;
  TPrinterOrientation FOrientation = poPortrait;
  int32_t FCopies = 1;
  std::string FTitle, FFileName;
  bool FPrinting = false;
  bool FAborted = false;
  int32_t FPageNumber = 0;
  TState FState = psNoHandle;
  HDC FDC = nullptr;
  std::unique_ptr<TPrinterCanvas> FCanvas;
};

// The program's printer, made on first use.
TPrinter* Printer();
// Frees the program's own printer (shut-down).
void FinalizePrinters();
