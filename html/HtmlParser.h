// The HTML parser. Its reader and tokenizer turn the bytes of a document into symbols (tags with
// their attributes, runs of UTF-16 text with their source positions, the end), resolving
// character references, skipping comments and declarations and splicing in include text, and
// handle the character sets and Japanese encodings of documents. Its document parser turns those
// symbols into the document model through the calls of html/HtmlDocument.h: blocks for block
// elements, text sections for inline content, tables, lists, form controls, image maps, style
// sheets and scripts, keeping the style of every open element on the property stack.
//
// Every element handler is given the terminator set of its caller: it returns without consuming
// anything when the current symbol is in that set, and otherwise consumes at least one symbol
// (the dispatchers check this on every round). Mis-nested and unknown tags are skipped; no page
// makes it recurse without bound (block containers nest at most 200 deep, tables 10).
//
// The parser's parts live in html/HtmlParser/, one header each; callers include this header.
#pragma once

#include "html/HtmlParser/HtmlOrderIndex.h"
#include "html/HtmlParser/HtmlParserBody.h"
#include "html/HtmlParser/HtmlParserHead.h"
#include "html/HtmlParser/HtmlParserInline.h"
#include "html/HtmlParser/HtmlParserLists.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlParserTables.h"
#include "html/HtmlParser/HtmlParserText.h"
#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
