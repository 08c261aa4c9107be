// Printing of HTML documents: the printer object that owns the printer's device context and runs
// the document and page calls, the canvas drawn on it, and the two sections printing knows about:
// the page break (PAGE) and the horizontal rule (HR).
//
// What it promises:
// - TvwPrinter takes the program's current printer (its name and settings), opens an information
//   context for questions and a device context for a document, and never leaves a half state: a
//   context that cannot be made leaves no context (State 0), and every call the print system
//   refuses raises EPrinter with the system's reason.
// - Drawing on its canvas outside a document raises "Printer is not currently printing";
//   starting a document twice raises "Printing in progress". Aborting ends the job with nothing
//   printed and no file left behind.
// - One module-level printer is current; the viewer swaps its own in for a print job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "platform/classlib/Printers.h"

class TvwPrinter;

namespace HtmlPrint {
// The canvas on a TvwPrinter's device context.
class TPrinterCanvas : public TCanvas {
 public:
  CLASS_INFO(TPrinterCanvas, TCanvas)
  explicit TPrinterCanvas(TvwPrinter* printer) : vwPrinter(printer) {}
  TvwPrinter* vwPrinter;

 protected:
  void CreateHandle() override;
  void Changing() override;
};
}  // namespace HtmlPrint

class TvwPrinter : public TObject {
 public:
  CLASS_INFO(TvwPrinter, TObject)
  TvwPrinter() = default;
  ~TvwPrinter() override;
  TvwPrinter(const TvwPrinter&) = delete;
  TvwPrinter& operator=(const TvwPrinter&) = delete;

  // 0 no context, 1 an information context, 2 a device context.
  void SetState(uint8_t newState);
  void CheckPrinting(bool required) const;
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  TCanvas* GetCanvas();
  int32_t PageHeight();
  int32_t PageWidth();

  int32_t PageNumber = 0;
  std::string Title;
  // The printer to print on; empty for the program's current printer.
  std::string DeviceName;
  bool Printing = false;
  bool Aborted = false;
  uint8_t State = 0;
  HDC DC = nullptr;

 private:
  // Raises EPrinter with the print system's reason for the last failure.
  [[noreturn]] void Fail();
  void DropContext();
  std::unique_ptr<HtmlPrint::TPrinterCanvas> FCanvas;
  std::unique_ptr<DEVMODE> FDeviceMode;
};

// The current printer, made on first use.
TvwPrinter* CurrentVwPrinter();
// Installs the printer as the current one and returns the previous one, which the caller keeps.
TvwPrinter* SetCurrentVwPrinter(TvwPrinter* printer);
// Frees the current printer (the unit's finalisation).
void HtmlPrintFinalization();

// A PAGE element: ends the printed page where it stands.
class TPage : public TSectionBase {
 public:
  CLASS_INFO(TPage, TSectionBase)
  using TSectionBase::TSectionBase;
  TPage(TSectionList* document, const TPage& source) : TSectionBase(document, source) {}
  TSectionBase* CreateClone(TSectionList* document) const override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
};

// The horizontal rule inside its rule block.
class THorzLine : public TSectionBase {
 public:
  CLASS_INFO(THorzLine, TSectionBase)
  THorzLine(TSectionList* document, TAttributeList* attributes, TProperties* properties);
  THorzLine(TSectionList* document, const THorzLine& source);
  TSectionBase* CreateClone(TSectionList* document) const override;
  void CopySelection() override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;

  int32_t Size = 2;
  uint32_t Color = clNone;
  uint8_t Align = 2;
  bool NoShade = false;
  int32_t RuleWidth = 0;
  int32_t RuleLeft = 0;
};
