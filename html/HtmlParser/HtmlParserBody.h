// The document parser's entry and its body: the whole parse of a page, the top-level dispatcher,
// paragraphs, line breaks, headings, rules and the DIV, CENTER and FORM containers.
#pragma once

#include <cstdint>
#include <string>

#include "html/HtmlDocument.h"
#include "html/HtmlParser/HtmlSymbolSets.h"

// Parses the whole text into the document (built with html/HtmlDocument.h): a prescan counts the
// links, then the text is parsed with the handlers installed. An Exception ends the parse
// quietly; the document keeps what was built. viewer is the Sender of META tags.
void ParseHtmlDocument(const std::string& text, TSectionList* document, const TLinkType& onLink,
                       const TMetaType& onMeta, THtmlPageView* viewer, const TSoundType& onSound,
                       const TIncludeType& onInclude);

// The steps, shared by the parser's files.
void InitParser(std::string text, TSectionList* document, const TIncludeType& onInclude);
// Always at the end of a parse: the document keeps what was built (the pending section is
// finished into it), the parse's own state goes.
void EndParse();
void ParseBody(const TSymbolSet& terminators);
void ParseParagraph(const TSymbolSet& terminators);
void ParseLineBreak(const TSymbolSet& terminators);
void ParseHeading();
void ParseHorzRule();
void ParseDivCenterForm(uint8_t symbol, const TSymbolSet& terminators);
