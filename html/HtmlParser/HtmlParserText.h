// The content of SELECT and TEXTAREA, PRE elements read line by line into preformatted sections,
// and whole plain-text documents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "html/HtmlDocument.h"

// A piece of TEXTAREA or SCRIPT content and what it is.
struct TContentPiece {
  uint8_t Sy = EofSy;
  std::string Text;
};

// The next piece of raw content (TEXTAREA, SCRIPT): the end of the text, a line end (read), a
// piece at "<" that readTag reads, or what readOther takes.
TContentPiece NextContentPiece(void (*readTag)(TContentPiece&), const std::function<void(TContentPiece&)>& readOther);

void ParseSelectOptions(TFormControlObj* list);
void ParseTextAreaContent(TFormControlObj* textArea);
void ParsePre();
// Parses a plain-text file into one preformatted block, a section per line, each byte taken as
// the character of the same number.
void ParseTextDocument(const std::string& text, TSectionList* document);
