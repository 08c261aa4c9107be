// The answers of the document model while pages are shown as plain text: a document without
// layout places nothing and has no text runs.
#include "html/HtmlDocument.h"

int32_t SourcePositionToY(TSectionList*, int32_t) { return 0; }
TUrlTarget* FontObjUrlTarget(TFontObj*) { return nullptr; }
