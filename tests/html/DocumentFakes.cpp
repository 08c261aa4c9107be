// The document model's answers, as a document without layout gives them.
#include "html/HtmlDocument.h"

int32_t SourcePositionToY(TSectionList*, int32_t sourcePosition) { return sourcePosition * 10; }
TUrlTarget* FontObjUrlTarget(TFontObj* run) { return reinterpret_cast<TUrlTarget*>(run); }
void ReportParseProgress(THtmlPageView*, int32_t) {}
