// Printers through Qt: the printers the system lists (CUPS) and print jobs that take whole
// pages as pictures, either to one of those printers or into a PDF file. No Qt type shows here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qtprint {

// Sizes in millimetres, portrait.
struct TPaper {
  double Width = 210;
  double Height = 297;
};

// The unprintable edges of a sheet, in millimetres, portrait.
struct TEdges {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TPrinterInfo {
  std::string Name;
  bool Default = false;
  TPaper Paper;
  TEdges Edges;
};

// The printers the system lists; empty without a print system.
std::vector<TPrinterInfo> SystemPrinters();
// The desktop's documents folder as the user configured it; empty when it does not exist.
std::string DocumentsFolder();

struct TJobSettings {
  std::string Printer;   // a system printer; empty: a PDF file
  std::string FileName;  // the PDF file (PDF jobs only)
  std::string Title;
  TPaper Paper;
  bool Landscape = false;
  int Dpi = 300;
  int Copies = 1;
};

// One document. Pages are 24-bit top-down blue-green-red rows at the job's resolution, placed
// with their top-left corner at (x, y) pixels from the sheet's top-left corner. Every call
// answers false with a message in `error` when the print system refuses.
class TJob {
 public:
  TJob();
  ~TJob();
  TJob(const TJob&) = delete;
  TJob& operator=(const TJob&) = delete;

  bool Begin(const TJobSettings& settings, std::string& error);
  bool AddPage(const uint8_t* pixels, int width, int height, int stride, int x, int y, std::string& error);
  bool End(std::string& error);
  // Drops the document: nothing reaches a printer (a PDF file may stay half-written; the
  // caller removes it).
  void Abort();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace qtprint
