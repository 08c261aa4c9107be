// The HTML source reader and tokenizer: turns the bytes of a document into symbols (tags with
// their attributes, runs of UTF-16 text with their source positions, the end), resolving
// character references, skipping comments and declarations and splicing in include text; and
// the character sets and Japanese encodings of documents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "html/HtmlDocument.h"
#include "html/HtmlShared.h"
#include "platform/runtime/Exceptions.h"

DECLARE_EXCEPTION(EParseError, Exception)

void HtmlParserInitialization();
void HtmlParserFinalization();
