// The attributes of the tag just read: kept records given out again, looked up by symbol, as
// "NAME=value" lines, and an element's class, ID, title and inline style read through the style
// units.
#include "html/HtmlShared/HtmlAttributes.h"

#include "html/CssParser.h"
#include "html/HtmlDocument.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/runtime/SysUtils.h"

void TAttributeList::Clear() {
  if (Count() == 0 && FSavedID.empty() && !FStyleProperties) return;
  FSavedID.clear();
  // The style set comes from the node pool, which the end of a parse leaves as it found it.
  delete FStyleProperties;
  FStyleProperties = nullptr;
  for (int32_t i = 0; i < Count(); ++i) FSpare.push_back(Attr(i));
  TList::Clear();
}

TAttribute* TAttributeList::Add(uint8_t symbol, const std::string& name, int32_t value, const std::string& text,
                                int32_t codePage) {
  TAttribute* a;
  if (FSpare.empty()) {
    a = new TAttribute(symbol, name, value, text, codePage);
  } else {
    a = FSpare.back();
    FSpare.pop_back();
    a->Symbol = symbol;
    a->Name = name;
    a->Value = value;
    a->Text = text;
    a->CodePage = codePage;
  }
  TFreeList::Add(a);
  return a;
}

bool TAttributeList::Find(uint8_t symbol, TAttribute*& attribute) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Attr(i)->Symbol == symbol) {
      attribute = Attr(i);
      return true;
    }
  }
  return false;
}

namespace {
std::string AttributeLine(const TAttribute& a) { return a.Name + "=" + a.Text; }
}  // namespace

TStringList* TAttributeList::CreateStringList() const {
  auto* list = new TStringList;
  for (int32_t i = 0; i < Count(); ++i) list->Add(AttributeLine(*Attr(i)));
  return list;
}

std::string TAttributeList::LinesText() const {
  std::string text;
  for (int32_t i = 0; i < Count(); ++i) text.append(AttributeLine(*Attr(i))).append("\r\n");
  return text;
}

TAttributeList::~TAttributeList() {
  delete FStyleProperties;
  for (TAttribute* a : FSpare) delete a;
}

std::string TAttributeList::GetClass() const {
  TAttribute* a;
  if (!Find(ClassSy, a)) return "";
  std::string s = LowerCase(Trim(a->Text));
  if (s.find(' ') == std::string::npos) return s;
  std::string joined;
  for (size_t i = 0; i < s.size();) {
    size_t end = s.find(' ', i);
    if (end == std::string::npos) end = s.size();
    if (end > i) joined += "." + s.substr(i, end - i);
    i = end + 1;
  }
  return SortSelectorParts(joined).substr(1);
}

std::string TAttributeList::GetID() {
  if (!FSavedID.empty()) return FSavedID;
  TAttribute* a;
  if (Find(IDSy, a)) FSavedID = LowerCase(a->Text);
  return FSavedID;
}

std::string TAttributeList::GetTitle() const {
  TAttribute* a;
  return Find(TitleSy, a) ? a->Text : "";
}

TProperties* TAttributeList::GetStyle() {
  TAttribute* a;
  if (!Find(StyleSy, a)) return nullptr;
  delete FStyleProperties;
  FStyleProperties = new TProperties;
  ParseInlineStyle(a->Text, *FStyleProperties);
  return FStyleProperties;
}
