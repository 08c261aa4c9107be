// The reader of the rich text that the rich-edit control takes (EM_STREAMIN with SF_RTF): a
// subset of RTF enough for coloured, bold, sized monospaced text. It knows the groups "{" "}",
// the header words (\rtf1 \ansi \ansicpgN \deff0 \deflangN), the font table (its first face is
// kept), the colour table (\redN \greenN \blueN; an empty entry is the automatic colour), and in
// the text \cfN \b \b0 \fsN \f \par \pard \txN \tab \\ \{ \} \'xx \uN (with \ucN replacement
// characters skipped). Other words are skipped, and so are groups marked {\* ...}. Bytes above
// 127 are read as UTF-8 where they form it, else as code page 1252. Text comes out as runs of one
// format, in UTF-8, paragraphs ended by "\n" and tabs as "\t". Any bytes give a document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/GdiTypes.h"

struct TRtfRun {
  std::string Text;
  COLORREF Color = 0;  // with Automatic, the control's text colour
  bool Automatic = true;
  bool Bold = false;
  int32_t HalfPoints = 24;  // \fs: font size in half points
  bool operator==(const TRtfRun&) const = default;
};

struct TRtfDocument {
  std::vector<TRtfRun> Runs;
  std::string FaceName;
  // The tab stops of the last paragraph that set any (\txN, in twips).
  std::vector<int32_t> TabStops;
};

TRtfDocument ReadRtf(std::string_view rtf);
