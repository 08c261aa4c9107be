// The document model's answers, as a document without layout gives them.
#include "tests/html/DocumentFakes.h"

#include "html/HtmlDocument.h"

int32_t SourcePositionToY(TSectionList*, int32_t sourcePosition) { return sourcePosition * 10; }
const TUrlTarget* FontObjUrlTarget(TFontObj* run) { return reinterpret_cast<const TUrlTarget*>(run); }

// A document of the drawing tests is a TFakeDocument.
namespace {
const TFakeDocument& Fake(TSectionList* document) { return *reinterpret_cast<const TFakeDocument*>(document); }
}  // namespace

bool DocumentPrinting(TSectionList* document) { return Fake(document).Printing; }
uint32_t DocumentBackground(TSectionList* document) { return Fake(document).Background; }
bool DocumentPrintMonochromeBlack(TSectionList* document) { return Fake(document).PrintMonochromeBlack; }
