// A viewer test's prints: they go through the always-present PDF printer to `Output` in the
// test's folder, on A4 whatever the machine's locale, and the print state is given back after.
#pragma once

#include <cstdlib>
#include <string>

#include "html/HtmlPrint.h"
#include "platform/classlib/Printers.h"
#include "platform/gdi/Printing.h"

class TPdfPrintTarget {
 public:
  explicit TPdfPrintTarget(const std::string& folder) : Output(folder + "/out.pdf") {
    setenv("LC_PAPER", "C", 1);
    setenv("TARVOLIN_PRINT_FILE", Output.c_str(), 1);
    Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(gdi::PdfPrinterName));
  }
  ~TPdfPrintTarget() {
    unsetenv("TARVOLIN_PRINT_FILE");
    unsetenv("LC_PAPER");
    HtmlPrintFinalization();
    FinalizePrinters();
  }
  TPdfPrintTarget(const TPdfPrintTarget&) = delete;
  TPdfPrintTarget& operator=(const TPdfPrintTarget&) = delete;

  const std::string Output;
};
