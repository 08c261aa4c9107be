// Links: the URL and target of a link with its serial number, and the positions its font runs
// take in the document.
#include "html/HtmlShared/HtmlUrlTarget.h"

#include "html/HtmlDocument.h"

namespace {
int32_t GLinkSerial = 0;
}

TUrlTarget::TUrlTarget() : Positions(new TutText) {}
TUrlTarget::~TUrlTarget() { delete Positions; }

// Each call takes a new serial, so two links to the same URL stay apart. Copy keeps the serial
// instead, which is how the runs of one link are known to belong together.
void TUrlTarget::Assign(const std::string& url, const std::string& target, const TAttributeList& attributes,
                        int32_t start) {
  Url = url;
  Target = target;
  Serial = ++GLinkSerial;
  Positions->Start = start;
  AttributeText = attributes.LinesText();
}

void TUrlTarget::Copy(const TUrlTarget& other) {
  Url = other.Url;
  Target = other.Target;
  Serial = other.Serial;
  TabIndex = other.TabIndex;
  AttributeText = other.AttributeText;
  Positions->Start = other.Positions->Start;
  Positions->Last = other.Positions->Last;
}

void TUrlTarget::Clear() {
  Url.clear();
  Target.clear();
  AttributeText.clear();
  Serial = 0;
  TabIndex = 0;
  Positions->Start = Positions->Last = -1;
}

// Walks back from the end of the list and stops at the first run without a link or with another
// serial, so the runs of this link have to stand together at the tail.
void TUrlTarget::SetLast(const TList& fontList, int32_t position) {
  Positions->Last = position;
  for (int32_t i = fontList.Count() - 1; i >= 0; --i) {
    const TUrlTarget* run = FontObjUrlTarget(static_cast<TFontObj*>(fontList.Items(i)));
    if (!run || run->Serial != Serial) break;
    run->Positions->Last = position;
  }
}
