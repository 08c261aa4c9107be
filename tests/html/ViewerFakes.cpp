// The viewer's answers to the tokenizer: progress ignored, the document code page kept.
#include "tests/html/ViewerFakes.h"

#include "html/HtmlDocument.h"

int32_t FakeDocumentCodePage = 0;

TObject* AsSender(THtmlPageView* viewer) { return reinterpret_cast<TObject*>(viewer); }
void ReportProgress(THtmlPageView*, int32_t) {}
void SetDocumentCodePage(THtmlPageView*, int32_t codePage) { FakeDocumentCodePage = codePage; }
