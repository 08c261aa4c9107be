/*
 * Runs print jobs by letting callers draw each page on a 24-bit bitmap and passing it to a Qt
 * print job. A printer DC carries a TPrinterDevice, which holds the document's state between
 * calls. The order is CreateDC, StartDoc, then StartPage and EndPage for each page, then EndDoc or
 * AbortDoc; calls out of order fail with a message kept for LastPrintError. PDF output takes the
 * same path but is written to a temporary file, which is renamed into place once the job has
 * ended.
 */
#include "platform/gdi/Printing.h"

#include <langinfo.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/gdi/DeviceContext.h"
#include "platform/qt/QtPrinting.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"

namespace gdi {
namespace {

constexpr qtprint::TPaper A4Paper{210, 297};
constexpr qtprint::TPaper LetterPaper{215.9, 279.4};

// Each thread has its own message, so a failure on one thread does not overwrite another's.
// Successful calls do not clear it.
std::string& LastError() {
  thread_local std::string error;
  return error;
}

// Stores the message and hands back the caller's failure value, so that a failing function can do
// both in one return statement.
template <class T>
T Fail(T result, std::string message) {
  LastError() = std::move(message);
  return result;
}

// Letter where the locale's paper is 216 millimetres wide (the Americas), A4 elsewhere.
qtprint::TPaper LocalePaper() {
  // The empty name selects the locale set in the environment, without touching the program's
  // current locale.
  locale_t locale = newlocale(LC_PAPER_MASK, "", nullptr);
  if (!locale) return A4Paper;
  // For this item the C library returns the number itself in place of a string pointer, hence the
  // cast. It is read before the locale is freed.
  const auto width = reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale));
  freelocale(locale);
  return width == 216 ? LetterPaper : A4Paper;
}

std::optional<qtprint::TPrinterInfo> FindPrinter(const std::string& name) {
  // The PDF printer is built in and matched first, so it is found even when the system lists no
  // printers.
  if (name == PdfPrinterName) return qtprint::TPrinterInfo{name, false, LocalePaper(), {}};
  for (qtprint::TPrinterInfo& info : qtprint::SystemPrinters())
    if (info.Name == name) return std::move(info);
  return std::nullopt;
}

// Converts millimetres to device pixels at PrinterDpi, rounded to nearest: 25.4 mm gives exactly
// PrinterDpi pixels.
int Pixels(double mm) { return static_cast<int>(std::lround(mm / 25.4 * PrinterDpi)); }

// Describes the sheet and its printable part in pixels. StartPage sizes the page bitmap from
// HorzRes and VertRes, and EndPage places it at the physical offsets, so these values have to
// agree.
TDeviceCaps CapsOf(const qtprint::TPrinterInfo& info, bool landscape) {
  const qtprint::TEdges& e = info.Edges;
  // Turned a quarter to the left: the portrait right edge becomes the top.
  const qtprint::TEdges edges = landscape ? qtprint::TEdges{e.Top, e.Right, e.Bottom, e.Left} : e;
  TDeviceCaps caps;
  caps.Technology = DT_RASPRINTER;
  caps.BitsPixel = 24;
  caps.ColorRes = 24;
  caps.LogPixelsX = caps.LogPixelsY = PrinterDpi;
  caps.PhysicalWidth = Pixels(landscape ? info.Paper.Height : info.Paper.Width);
  caps.PhysicalHeight = Pixels(landscape ? info.Paper.Width : info.Paper.Height);
  caps.PhysicalOffsetX = Pixels(edges.Left);
  caps.PhysicalOffsetY = Pixels(edges.Top);
  // Subtracting the rounded margins from the rounded sheet width makes offset, printable width and
  // right margin add up exactly to PhysicalWidth.
  caps.HorzRes = caps.PhysicalWidth - caps.PhysicalOffsetX - Pixels(edges.Right);
  caps.VertRes = caps.PhysicalHeight - caps.PhysicalOffsetY - Pixels(edges.Bottom);
  // The size in millimetres is derived from the rounded pixel count, so it describes the bitmap
  // actually drawn on.
  caps.HorzSize = static_cast<int>(std::lround(caps.HorzRes * 25.4 / PrinterDpi));
  caps.VertSize = static_cast<int>(std::lround(caps.VertRes * 25.4 / PrinterDpi));
  return caps;
}

std::shared_ptr<TBitmapObject> NewPage(int width, int height) {
  auto page = std::make_shared<TBitmapObject>();
  // Callers get null when the pixels cannot be allocated.
  if (!page->Allocate(width, height, 24, true)) return nullptr;
  page->IsDib = true;
  return page;
}

// Points a DC at a surface; the DC keeps the surface alive, so the handle goes at once.
bool Retarget(HDC dc, const std::shared_ptr<TBitmapObject>& surface, const TDeviceCaps& caps) {
  const auto handle = AddObjectAs<HBITMAP>(surface);
  const bool done = SetDCTarget(dc, TDcTarget{handle, POINT{}, nullptr, caps});
  RemoveObject(handle);
  return done;
}

std::string DocumentsFolder() {
  // The environment's choice counts only if the folder exists; then come Qt's answer, the home
  // folder and finally the current folder.
  if (const char* folder = std::getenv("XDG_DOCUMENTS_DIR"); folder && DirectoryExists(folder)) return folder;
  if (std::string folder = qtprint::DocumentsFolder(); !folder.empty()) return folder;
  const char* home = std::getenv("HOME");
  return home && *home ? home : GetCurrentDir();
}

// A file name from a document name: no folder separators or control characters.
std::string FileNameOf(const std::string& title) {
  // The cut at 100 bytes leaves room for the number and extension that UnusedName appends. A title
  // such as "a/b" becomes "a_b".
  std::string name = title.substr(0, 100);
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 32) c = '_';
  if (name.empty() || name == "." || name == "..") name = "Document";
  return name;
}

std::string UnusedName(const std::string& folder, const std::string& name) {
  std::string candidate = IncludeTrailingPathDelimiter(folder) + name + ".pdf";
  // Counting starts at 2, so a second "Report.pdf" becomes "Report (2).pdf". Folders count as
  // taken names too.
  for (int n = 2; FileExists(candidate) || DirectoryExists(candidate); ++n)
    candidate = IncludeTrailingPathDelimiter(folder) + name + " (" + std::to_string(n) + ").pdf";
  return candidate;
}

mode_t NewFileMode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// The printer and the document in progress behind a printer DC.
struct TPrinterDevice {
  qtprint::TPrinterInfo Info;
  TDeviceCaps Caps;
  bool Landscape = false;
  int Copies = 1;
  bool Information = false;  // CreateIC: answers questions, cannot print

  // Set from a successful StartDoc until the document ends or is dropped; the other calls test it
  // to tell whether a document is open.
  std::unique_ptr<qtprint::TJob> Job;
  bool InPage = false;
  // Allocated by the first StartPage and reused for later pages and documents, as the size is
  // fixed with Caps.
  std::shared_ptr<TBitmapObject> Page;
  // PDF documents: the temporary file being written, where it goes, and whether the caller
  // named the place (then an existing file is replaced).
  std::string TempFile, Output;
  bool OutputNamed = false;

  // Releasing the device in mid-document aborts the job and removes its temporary file.
  ~TPrinterDevice() { Drop(); }
  bool Pdf() const { return Info.Name == PdfPrinterName; }

  // Ends the document without printing it.
  void Drop() {
    // The job is aborted and destroyed before its file is deleted. Clearing the members makes a
    // repeated call harmless, and Page stays for the next document.
    if (Job) Job->Abort();
    Job.reset();
    InPage = false;
    if (!TempFile.empty()) std::remove(TempFile.c_str());
    TempFile.clear();
  }

  bool ChooseOutput(const DOCINFO& info, const std::string& title) {
    // The caller's file name wins over the environment variable; if neither is given, a free name
    // is made from the title.
    const char* named = info.lpszOutput && *info.lpszOutput ? info.lpszOutput : std::getenv("TARVOLIN_PRINT_FILE");
    OutputNamed = named && *named;
    Output = OutputNamed ? ExpandFileName(named) : PdfFileFor(title);
    const std::string folder = ExtractFileDir(Output);
    try {
      // The temporary file is created in the destination folder because rename cannot move a file
      // across file systems. This also reveals an unwritable folder before any page is drawn.
      TempFile = CreateTempFile("." + ExtractFileName(Output) + "-", folder);
    } catch (const Exception&) {
      return Fail(false, "The PDF file cannot be written in the folder \"" + folder + "\".");
    }
    return true;
  }

  // Moves the finished PDF file into place; an automatic name is chosen anew if it was taken meanwhile.
  bool Publish() {
    if (!OutputNamed && (FileExists(Output) || DirectoryExists(Output)))
      Output = UnusedName(ExtractFileDir(Output), ExtractFileName(ChangeFileExt(Output, "")));
    // rename replaces an existing file in one step, so a named output keeps its old contents until
    // the new document is complete.
    if (std::rename(TempFile.c_str(), Output.c_str()) != 0)
      return Fail(false, "The PDF file \"" + Output + "\" cannot be written.");
    // The file now belongs to the caller; with the name cleared, a later Drop does not try to
    // delete it.
    TempFile.clear();
    // Gives the file the permissions an ordinarily created file would have instead of those of the
    // temporary file.
    chmod(Output.c_str(), NewFileMode());
    return true;
  }
};

namespace {

// Null for an unknown handle as well as for a DC that is not a printer, so callers need one test.
std::shared_ptr<TPrinterDevice> PrinterOf(HDC dc) {
  auto context = FindDC(dc);
  return context ? context->Printer : nullptr;
}

HDC MakePrinterDC(const char* device, const DEVMODE* mode, bool information) {
  if (!device) return Fail<HDC>(nullptr, "No printer was named.");
  auto info = FindPrinter(device);
  if (!info) return Fail<HDC>(nullptr, std::string("The printer \"") + device + "\" is not available.");
  auto printer = std::make_shared<TPrinterDevice>();
  printer->Info = std::move(*info);
  // A DEVMODE member counts only when its dmFields flag is set; otherwise the page is portrait
  // with one copy. Both settings are fixed for the life of the DC.
  printer->Landscape = mode && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
  printer->Copies = mode && (mode->dmFields & DM_COPIES) && mode->dmCopies > 1 ? mode->dmCopies : 1;
  printer->Information = information;
  // Has to follow the orientation, which swaps the sheet's width and height.
  printer->Caps = CapsOf(printer->Info, printer->Landscape);
  // Until a page starts, drawing lands on one spare pixel.
  auto spare = NewPage(1, 1);
  const auto handle = AddObjectAs<HBITMAP>(spare);
  HDC dc = CreateTargetDC(TDcTarget{handle, POINT{}, nullptr, printer->Caps});
  RemoveObject(handle);
  if (dc) FindDC(dc)->Printer = std::move(printer);
  return dc;
}

}  // namespace

std::vector<std::string> PrinterNames() {
  std::vector<std::string> names;
  for (const qtprint::TPrinterInfo& info : qtprint::SystemPrinters()) names.push_back(info.Name);
  names.push_back(PdfPrinterName);
  return names;
}

// Falls back to the PDF printer when the system marks no default, so a name is always returned.
std::string DefaultPrinterName() {
  for (const qtprint::TPrinterInfo& info : qtprint::SystemPrinters())
    if (info.Default) return info.Name;
  return PdfPrinterName;
}

const std::string& LastPrintError() { return LastError(); }

std::string PdfFileFor(const std::string& title) { return UnusedName(DocumentsFolder(), FileNameOf(title)); }

}  // namespace gdi

using namespace gdi;

HDC CreateDC(const char*, const char* device, const char*, const DEVMODE* mode) {
  return MakePrinterDC(device, mode, false);
}

HDC CreateIC(const char*, const char* device, const char*, const DEVMODE* mode) {
  return MakePrinterDC(device, mode, true);
}

int StartDoc(HDC dc, const DOCINFO* info) {
  auto printer = PrinterOf(dc);
  // An information DC has a device too, but it is refused here, so no job can ever start on it.
  if (!printer || printer->Information) return Fail(SP_ERROR, "The device cannot print.");
  if (printer->Job) return Fail(SP_ERROR, "A document is already being printed.");
  const DOCINFO none;
  const DOCINFO& doc = info ? *info : none;
  const std::string title = doc.lpszDocName ? doc.lpszDocName : "";
  if (printer->Pdf() && !printer->ChooseOutput(doc, title)) return SP_ERROR;
  qtprint::TJobSettings settings;
  // A PDF job is given the temporary file in place of a printer name.
  settings.Printer = printer->Pdf() ? std::string() : printer->Info.Name;
  settings.FileName = printer->TempFile;
  settings.Title = title;
  settings.Paper = printer->Info.Paper;
  settings.Landscape = printer->Landscape;
  settings.Dpi = PrinterDpi;
  settings.Copies = printer->Copies;
  auto job = std::make_unique<qtprint::TJob>();
  std::string error;
  if (!job->Begin(settings, error)) {
    // The job is not yet stored in the device, so Drop has just the temporary file to remove.
    printer->Drop();
    return Fail(SP_ERROR, error);
  }
  printer->Job = std::move(job);
  static std::atomic<int> jobs{0};
  // Job numbers count up from 1 across all printer DCs. The counter is atomic, so threads starting
  // jobs together get different numbers.
  return ++jobs;
}

int StartPage(HDC dc) {
  auto printer = PrinterOf(dc);
  if (!printer || !printer->Job) return Fail(0, "No document is being printed.");
  if (printer->InPage) return Fail(0, "The page has already been started.");
  const TDeviceCaps& caps = printer->Caps;
  // The first page moves the DC from its spare pixel to a full bitmap. Page is stored only once
  // both steps succeed, so a failed call can be repeated.
  if (!printer->Page) {
    auto page = NewPage(caps.HorzRes, caps.VertRes);
    if (!page || !Retarget(dc, page, caps)) return Fail(0, "There is not enough memory for a page.");
    printer->Page = std::move(page);
  }
  // All bytes 0xFF make a white 24-bit page. Clearing here also wipes anything drawn since the
  // previous EndPage, as the DC stays on the same bitmap.
  std::memset(printer->Page->Bits(), 0xFF, printer->Page->ImageSize());
  printer->InPage = true;
  return 1;
}

int EndPage(HDC dc) {
  auto printer = PrinterOf(dc);
  if (!printer || !printer->InPage) return Fail(0, "No page has been started.");
  printer->InPage = false;
  const TBitmapObject& page = *printer->Page;
  std::string error;
  if (!printer->Job->AddPage(page.Bits(), page.Width, page.Height, page.Stride(), printer->Caps.PhysicalOffsetX,
                             printer->Caps.PhysicalOffsetY, error)) {
    // A page that cannot be added ends the whole document, so the caller must begin again with
    // StartDoc.
    printer->Drop();
    return Fail(0, error);
  }
  return 1;
}

int EndDoc(HDC dc) {
  auto printer = PrinterOf(dc);
  if (!printer || !printer->Job) return Fail(0, "No document is being printed.");
  // A page still open is finished first. If that fails, EndPage has already dropped the document
  // and set the message.
  if (printer->InPage && EndPage(dc) <= 0) return 0;
  std::string error;
  const bool ended = printer->Job->End(error);
  // The job is destroyed before any Drop below, so a job that has ended is not aborted as well.
  printer->Job.reset();
  if (!ended) {
    printer->Drop();
    return Fail(0, error);
  }
  // Publishing waits until End has succeeded, so an incomplete PDF does not reach its final name.
  if (printer->Pdf() && !printer->Publish()) {
    printer->Drop();
    return 0;
  }
  return 1;
}

int AbortDoc(HDC dc) {
  auto printer = PrinterOf(dc);
  if (!printer || !printer->Job) return Fail(SP_ERROR, "No document is being printed.");
  // Discards any open page too. The DC stays usable, and StartDoc may be called on it again.
  printer->Drop();
  return 1;
}
