// The viewer's answers to the tokenizer: progress ignored, the document code page kept.
#include "tests/html/ViewerFakes.h"

#include "html/HtmlDocument.h"

int32_t FakeDocumentCodePage = 0;

TObject* AsSender(THtmlView* viewer) { return reinterpret_cast<TObject*>(viewer); }
void ReportProgress(THtmlView*, int32_t) {}
void SetDocumentCodePage(THtmlView*, int32_t codePage) { FakeDocumentCodePage = codePage; }
