// Printers as device contexts. A printer DC draws each page with this layer's own drawing code
// onto a white 24-bit picture of the printable area; EndPage hands the finished page to the
// print system as a picture. The printers are those the system lists (CUPS) plus one that is
// always present and writes PDF files.
//
// The PDF printer writes to DOCINFO.lpszOutput when given, else to the file named by the
// environment variable TARVOLIN_PRINT_FILE (tests use it), else to "<document name>.pdf" in the
// user's documents folder ($XDG_DOCUMENTS_DIR, the desktop's documents folder, else the home
// folder), numbered "(2)", "(3)"... when the name is taken. The file appears only when EndDoc
// succeeds: pages go to a temporary file beside it that is renamed at the end and removed when
// the document fails or is aborted.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

constexpr int CCHDEVICENAME = 32;
constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
constexpr DWORD DM_ORIENTATION = 0x1, DM_COPIES = 0x100;

// The settings of a printer that a DC is made with.
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSize = sizeof(DEVMODE);
  DWORD dmFields = DM_ORIENTATION | DM_COPIES;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmCopies = 1;  // system printers only; a PDF file holds one copy
};

struct DOCINFO {
  int cbSize = sizeof(DOCINFO);
  const char* lpszDocName = nullptr;
  const char* lpszOutput = nullptr;
  const char* lpszDatatype = nullptr;
  DWORD fwType = 0;
};

constexpr int SP_ERROR = -1;

// `device` is a printer name (driver and port are not used); null or unknown gives null.
// An information context answers GetDeviceCaps but cannot print.
HDC CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* mode);
HDC CreateIC(const char* driver, const char* device, const char* port, const DEVMODE* mode);
// Each answers SP_ERROR (StartDoc) or a value <= 0 on failure; gdi::LastPrintError says why.
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
// Drops the document: nothing is printed and no file is left. Deleting a printing DC does the same.
int AbortDoc(HDC dc);

namespace gdi {

constexpr const char* PdfPrinterName = "Save as PDF";
// Resolution of every printer DC, in dots per inch.
constexpr int PrinterDpi = 300;

// The system's printers, then the PDF printer.
std::vector<std::string> PrinterNames();
// The system's default printer, else the PDF printer.
std::string DefaultPrinterName();
// Where the PDF printer writes a document of this title when it is not told: the title made a
// file name ("Document" when empty) with ".pdf", in the user's documents folder, numbered when
// the name is taken.
std::string PdfFileFor(const std::string& title);
// Why the last failing printing call of this thread failed.
const std::string& LastPrintError();

}  // namespace gdi
