// The HTML viewer control that the activity and manual windows hold. Until the layout engine
// takes over its insides, it shows a page's text plainly: tags dropped, character references
// decoded, one paragraph per line, in a scrollable read-only text window, and prints that text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/Controls.h"

class TMemo;

enum THTMLBorderStyle { htFocused, htNone, htSingle };

// The text content of an HTML page: one entry per paragraph (headings, list items, table rows
// and line breaks end one), with the names of the page's anchors (A NAME and ID) and the
// paragraph each one stands at.
struct TPlainPage {
  std::vector<std::string> Paragraphs;
  std::vector<std::pair<std::string, size_t>> Anchors;
};
TPlainPage PlainPageOf(const std::string& source);

class THtmlPageView : public TWinControl {
 public:
  CLASS_INFO(THtmlPageView, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit THtmlPageView(TComponent* owner);

  // Shows the file; a "#name" after it scrolls to that anchor. A missing file raises
  // EInOutError "Can't locate file: " + name and leaves the shown page as it was; a file that
  // cannot be opened raises the stream's EFOpenError and leaves the viewer empty.
  void LoadFromFile(const std::string& FileName);
  // Prints the pages FromPage .. ToPage (1-based) of the shown text on the current printer;
  // pages beyond the text's last are not printed, and an empty range prints nothing.
  void PrintPages(int32_t FromPage, int32_t ToPage);

  // The full name of the file shown, empty before the first load.
  const std::string& CurrentFile() const { return FCurrentFile; }
  // The paragraphs shown, joined by line ends.
  std::string DocumentText() const;
  // The first line the text window shows.
  int32_t TopLine() const;

  const std::string& DefFontName() const { return FDefFontName; }
  void SetDefFontName(const std::string& value);
  const std::string& DefPreFontName() const { return FDefPreFontName; }
  void SetDefPreFontName(const std::string& value) { FDefPreFontName = value; }
  int32_t DefFontSize() const { return FDefFontSize; }
  void SetDefFontSize(int32_t value);
  int32_t HistoryMaxCount() const { return FHistoryMaxCount; }
  void SetHistoryMaxCount(int32_t value) { FHistoryMaxCount = value; }
  bool NoSelect() const { return FNoSelect; }
  void SetNoSelect(bool value);
  THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(THTMLBorderStyle value) { FBorderStyle = value; }
  // Print margins in centimetres from the sheet's edges.
  double PrintMarginLeft() const { return FPrintMarginLeft; }
  void SetPrintMarginLeft(double value) { FPrintMarginLeft = value; }
  double PrintMarginRight() const { return FPrintMarginRight; }
  void SetPrintMarginRight(double value) { FPrintMarginRight = value; }
  double PrintMarginTop() const { return FPrintMarginTop; }
  void SetPrintMarginTop(double value) { FPrintMarginTop = value; }
  double PrintMarginBottom() const { return FPrintMarginBottom; }
  void SetPrintMarginBottom(double value) { FPrintMarginBottom = value; }
  // Kept within 0.25 .. 4.
  double PrintScale() const { return FPrintScale; }
  void SetPrintScale(double value);

 private:
  void ShowPage(const TPlainPage& page, const std::string& fragment);
  void ScrollToParagraph(size_t index);

  TMemo* FText = nullptr;
  std::vector<std::string> FParagraphs;
  std::string FCurrentFile;
  std::string FDefFontName = "Times New Roman", FDefPreFontName = "Courier New";
  int32_t FDefFontSize = 12;
  int32_t FHistoryMaxCount = 0;
  bool FNoSelect = false;
  THTMLBorderStyle FBorderStyle = htFocused;
  double FPrintMarginLeft = 2.0, FPrintMarginRight = 2.0, FPrintMarginTop = 2.0, FPrintMarginBottom = 2.0;
  double FPrintScale = 1.0;
};

void RegisterHtmlViewClasses();
