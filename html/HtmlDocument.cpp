// The answers of the document model while pages are shown as plain text: a document without
// layout places nothing, has no text runs, is never the printed copy and lies on white.
#include "html/HtmlDocument.h"

int32_t SourcePositionToY(TSectionList*, int32_t) { return 0; }
TUrlTarget* FontObjUrlTarget(TFontObj*) { return nullptr; }
bool DocumentPrinting(TSectionList*) { return false; }
uint32_t DocumentBackground(TSectionList*) { return 0xFFFFFF; }
bool DocumentPrintMonochromeBlack(TSectionList*) { return false; }
