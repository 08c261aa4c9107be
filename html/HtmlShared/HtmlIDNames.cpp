// IDs and named anchors with the document positions they stand at, looked up without regard to
// case.
#include "html/HtmlShared/HtmlIDNames.h"

#include "html/HtmlDocument.h"
#include "platform/runtime/SysUtils.h"

// Keeps names beside their objects in a string list, with an index from name to list position that
// ignores case. Lookups read the index alone, so each edit has to bring it up to date: AddObject
// changes one entry, while the other edits rebuild it through Reindex. Position objects hold a
// source position and work out their Y on each call.
int32_t TChPosObj::GetYPosition() { return SourcePositionToY(Document, SourcePosition); }

TIDNameList::TIDNameList(TSectionList* owner) : FOwner(owner) {}

TIDNameList::~TIDNameList() { Clear(); }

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
  // Only position objects are freed; an object of another class is left alone.
  if (auto* old = dynamic_cast<TChPosObj*>(Objects(index))) delete old;
  // "Top" and "top" compare equal, so without the erase, emplace would keep the old spelling as
  // key.
  FIndex.erase(found);
  FIndex.emplace(s, index);
  TStringList::SetStrings(index, s);
  TStringList::SetObjects(index, object);
  return index;
}

int32_t TIDNameList::IndexOf(const std::string& s) const {
  auto found = FIndex.find(s);
  return found == FIndex.end() ? -1 : found->second;
}

void TIDNameList::Delete(int32_t index) {
  TStringList::Delete(index);
  // Later names move down: deleting 1 of 4 makes positions 2 and 3 into 1 and 2.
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
  // The list owns the new object, freeing it when the name is added again or the list cleared.
  AddObject(s, new TChPosObj(FOwner, position));
}
