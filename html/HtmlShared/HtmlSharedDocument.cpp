// The shared lists that reach the style and document units: an element's class, ID, title and
// inline style, links and their runs, and the positions of IDs.
#include <memory>

#include "html/CssParser.h"
#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlStyles.h"
#include "platform/runtime/SysUtils.h"

// ---- attributes read through the style units ----

TAttributeList::~TAttributeList() {
  // The parsed style belongs to the list, and FSpare holds attributes that Clear set aside for
  // reuse. Attributes still listed are freed afterwards by the base destructor, which runs
  // TFreeList's own Clear.
  delete FStyleProperties;
  for (TAttribute* a : FSpare) delete a;
}

// One class comes back trimmed and in lower case, without a dot. Several become a selector: "Foo
// Bar" is joined as ".foo.bar", put in order by SortSelectorParts, and loses its first character,
// the leading dot.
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

// The lower-case ID is kept in FSavedID after the first search. An empty result is not remembered,
// so the search is repeated; TAttributeList::Clear drops the saved ID before the list is filled
// again.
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

// The result stays the list's property and is deleted by the next call that finds a STYLE
// attribute, so a caller must not keep it across calls or free it.
TProperties* TAttributeList::GetStyle() {
  TAttribute* a;
  if (!Find(StyleSy, a)) return nullptr;
  delete FStyleProperties;
  FStyleProperties = new TProperties;
  ParseInlineStyle(a->Text, *FStyleProperties);
  return FStyleProperties;
}

// ---- links ----

namespace {
int32_t GLinkSerial = 0;
}

TUrlTarget::TUrlTarget() : Positions(new TutText) {}
TUrlTarget::~TUrlTarget() { delete Positions; }

// A fresh serial marks each assignment as a link of its own, so two links with the same URL stay
// distinct for SetLast.
void TUrlTarget::Assign(const std::string& url, const std::string& target, const TAttributeList& attributes,
                        int32_t start) {
  Url = url;
  Target = target;
  Serial = ++GLinkSerial;
  Positions->Start = start;
  AttributeText = attributes.LinesText();
}

// The serial is copied too, which makes the copy count as the same link. Positions are copied
// field by field because both targets own their TutText.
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

// Walks back from the newest run and stops at the first one without a link or with another serial.
// For serials 4, 5, 5 and this link 5, the last two runs get the position.
void TUrlTarget::SetLast(const TList& fontList, int32_t position) {
  Positions->Last = position;
  for (int32_t i = fontList.Count() - 1; i >= 0; --i) {
    const TUrlTarget* run = FontObjUrlTarget(static_cast<TFontObj*>(fontList.Items(i)));
    if (!run || run->Serial != Serial) break;
    run->Positions->Last = position;
  }
}

// ---- IDs ----

int32_t TChPosObj::GetYPosition() { return SourcePositionToY(Document, SourcePosition); }

TIDNameList::TIDNameList(TSectionList* owner) : FOwner(owner) {}

TIDNameList::~TIDNameList() { Clear(); }

// Names that differ only in case compare as equal and share one index entry.
bool TIDNameList::TTextLess::operator()(const std::string& a, const std::string& b) const {
  return AnsiCompareText(a, b) < 0;
}

int32_t TIDNameList::AddObject(const std::string& s, TObject* object) {
  auto found = FIndex.find(s);
  if (found == FIndex.end()) {
    const int32_t index = TStringList::AddObject(s, object);
    FIndex.emplace(s, index);
    return index;
  }
  // The later name takes the earlier one's place.
  const int32_t index = found->second;
  // Position objects are owned by the list; an object of another type is just replaced.
  if (auto* old = dynamic_cast<TChPosObj*>(Objects(index))) delete old;
  // Erasing first lets the key take the new spelling, since emplace would leave an equal key as it
  // was.
  FIndex.erase(found);
  FIndex.emplace(s, index);
  // The base versions are called because the overriding SetStrings would rebuild the whole index.
  TStringList::SetStrings(index, s);
  TStringList::SetObjects(index, object);
  return index;
}

int32_t TIDNameList::IndexOf(const std::string& s) const {
  auto found = FIndex.find(s);
  return found == FIndex.end() ? -1 : found->second;
}

// Later names move down one place, so their stored indexes must be rebuilt.
void TIDNameList::Delete(int32_t index) {
  TStringList::Delete(index);
  Reindex();
}

void TIDNameList::Clear() {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* obj = dynamic_cast<TChPosObj*>(Objects(i))) delete obj;
  TStringList::Clear();
  FIndex.clear();
}

void TIDNameList::SetStrings(int32_t index, const std::string& s) {
  TStringList::SetStrings(index, s);
  Reindex();
}

void TIDNameList::InsertObject(int32_t index, const std::string& s, TObject* object) {
  TStringList::InsertObject(index, s, object);
  Reindex();
}

void TIDNameList::Exchange(int32_t index1, int32_t index2) {
  TStringList::Exchange(index1, index2);
  Reindex();
}

void TIDNameList::CustomSort(TStringListSortCompare compare) {
  TStringList::CustomSort(compare);
  Reindex();
}

// The last of equal names is the one found, as AddObject keeps it.
void TIDNameList::Reindex() {
  FIndex.clear();
  for (int32_t i = 0; i < Count(); ++i) FIndex.insert_or_assign(Strings(i), i);
}

void TIDNameList::AddChPosObject(const std::string& s, int32_t position) {
  AddObject(s, new TChPosObj(FOwner, position));
}
