// The answers of the document model while pages are shown as plain text: a document without
// layout places nothing, has no text runs, is never the printed copy and has a white background.
#include "html/HtmlDocument.h"

int32_t SourcePositionToY(TSectionList*, int32_t) { return 0; }
bool DocumentPrinting(TSectionList*) { return false; }
uint32_t DocumentBackground(TSectionList*) { return 0xFFFFFF; }
bool DocumentPrintMonochromeBlack(TSectionList*) { return false; }
TUrlTarget* FontObjUrlTarget(TFontObj*) { return nullptr; }
