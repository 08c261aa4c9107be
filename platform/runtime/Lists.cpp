/*
 * Implements a growable array of raw pointers and, beside it, an abstract list of strings with
 * attached objects together with its vector-backed form. The pointer list holds up to one item
 * inside itself and takes a heap array for more. The string base builds text, name=value and
 * delimited forms out of a few virtual operations, so a descendant supplies storage and inherits
 * the rest. The vector-backed list brackets its changes with Changing and Changed, which stay
 * silent while an update is open. Once sorted, it keeps the order its binary search needs by
 * refusing edits at a chosen position.
 */
#include "platform/runtime/Lists.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/WholeFile.h"

namespace {
constexpr const char* kIndexError = "List index out of bounds (%d)";
}

// ---- TList ----

TList::TList(const TList& other) : TObject(other) { *this = other; }

// Self-assignment must leave early, since Clear would empty the source. The capacity is taken over
// before Reserve so that a heap array gets the source's full size; with one item or none no array
// is made, even if the source has one.
TList& TList::operator=(const TList& other) {
  if (this == &other) return *this;
  Clear();
  FCapacity = other.FCapacity;
  Reserve(other.FCount);
  std::copy(other.Data(), other.Data() + other.FCount, Data());
  FCount = other.FCount;
  return *this;
}

// Frees the array only; what the items point to stays with the caller.
TList::~TList() { delete[] FHeap; }

void TList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(kIndexError, {index}));
}

// Moves the list from its inline slot to a heap array once more than one item is needed. Until
// then FCapacity is only a number: after the first Add it reads 4 with nothing allocated, and the
// second Add allocates those 4 slots. Code that writes past slot 0 has to call this first.
void TList::Reserve(int32_t count) {
  if (FHeap || count <= 1) return;
  FHeap = new void*[static_cast<size_t>(std::max(FCapacity, count))];
  FHeap[0] = FInline;
  FCapacity = std::max(FCapacity, count);
}

// Starting at 0 the capacity goes 4, 8, 12, 28, 44, 60, 76, 95: steps of 4 up to 8, of 16 up to
// 64, then a quarter of the current size.
void TList::Grow() {
  int32_t delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  SetCapacity(FCapacity + delta);
}

int32_t TList::Add(void* item) {
  if (Count() == FCapacity) Grow();
  Reserve(FCount + 1);
  Data()[FCount++] = item;
  return Count() - 1;
}

void TList::Insert(int32_t index, void* item) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > Count()) throw EListError(Format(kIndexError, {index}));
  if (Count() == FCapacity) Grow();
  Reserve(FCount + 1);
  // Taken after Grow and Reserve, since either may replace the array.
  void** data = Data();
  // The ranges overlap by all but one slot, so the copy has to run from the end.
  std::move_backward(data + index, data + FCount, data + FCount + 1);
  data[index] = item;
  ++FCount;
}

// Closes the gap and keeps the capacity; the item itself is not freed.
void TList::Delete(int32_t index) {
  CheckIndex(index);
  void** data = Data();
  std::move(data + index + 1, data + FCount, data + index);
  --FCount;
}

// Takes out the first occurrence only and returns the index it had, or -1 when the item is not in
// the list.
int32_t TList::Remove(void* item) {
  int32_t index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) { return Remove(item) >= 0 ? item : nullptr; }

int32_t TList::IndexOf(void* item) const {
  void* const* data = Data();
  void* const* it = std::find(data, data + FCount, item);
  return it == data + FCount ? -1 : static_cast<int32_t>(it - data);
}

void* TList::Items(int32_t index) const {
  CheckIndex(index);
  return Data()[index];
}

void TList::SetItems(int32_t index, void* item) {
  CheckIndex(index);
  Data()[index] = item;
}

void TList::SetCount(int32_t count) {
  if (count < 0) throw EListError(Format("List count out of bounds (%d)", {count}));
  if (count > FCapacity) SetCapacity(count);
  Reserve(count);
  // New slots are set to null because they may hold leftovers: neither a new array nor Delete
  // clears them.
  if (count > FCount) std::fill(Data() + FCount, Data() + count, nullptr);
  FCount = count;
}

// Sets the capacity, which may not fall below the count. Without a heap array only the number
// changes, and Reserve allocates later. With one, a capacity of 0 or 1 brings the remaining item
// back into the inline slot and frees the array.
void TList::SetCapacity(int32_t capacity) {
  if (capacity < Count()) throw EListError(Format("List capacity out of bounds (%d)", {capacity}));
  if (FHeap && capacity != FCapacity) {
    if (capacity <= 1) {
      // The item must be saved before the array goes.
      FInline = FCount > 0 ? FHeap[0] : nullptr;
      delete[] std::exchange(FHeap, nullptr);
    } else {
      auto* heap = new void*[static_cast<size_t>(capacity)];
      std::copy(FHeap, FHeap + FCount, heap);
      delete[] std::exchange(FHeap, heap);
    }
  }
  FCapacity = capacity;
}

void TList::Clear() {
  delete[] std::exchange(FHeap, nullptr);
  FInline = nullptr;
  FCount = 0;
  FCapacity = 0;
}

void TList::Exchange(int32_t index1, int32_t index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(Data()[index1], Data()[index2]);
}

void TList::Move(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  // Checked before anything is removed; otherwise a bad target would be noticed only by Insert,
  // with the item already out of the list.
  CheckIndex(newIndex);
  void* item = Items(curIndex);
  Delete(curIndex);
  // newIndex is the final position, counted after the removal: moving 0 to 2 in A B C D gives B C
  // A D.
  Insert(newIndex, item);
}

// A negative result of compare puts a before b; items that compare equal keep their order.
void TList::Sort(TListSortCompare compare) {
  std::stable_sort(Data(), Data() + FCount, [compare](void* a, void* b) { return compare(a, b) < 0; });
}

// ---- TStrings ----

void TStrings::Error(const char* message, int32_t data) { throw EStringListError(Format(message, {data})); }

// The bound is passed in so that insertion can allow one position more than access does.
void TStrings::CheckListIndex(int32_t index, int32_t count) {
  if (index < 0 || index >= count) Error(kIndexError, index);
}

// Replaces a line by deleting and reinserting it, so the object has to be read first and attached
// again.
void TStrings::SetStrings(int32_t index, const std::string& s) {
  TObject* object = Objects(index);
  Delete(index);
  InsertObject(index, s, object);
}

// A descendant that stores no objects can leave these two as they are: reads give null and writes
// are dropped.
TObject* TStrings::Objects(int32_t) const { return nullptr; }
void TStrings::SetObjects(int32_t, TObject*) {}

int32_t TStrings::Add(const std::string& s) {
  int32_t index = Count();
  Insert(index, s);
  return index;
}

int32_t TStrings::AddObject(const std::string& s, TObject* object) {
  int32_t index = Add(s);
  // Uses the index Add returned, since an override of Add need not append.
  SetObjects(index, object);
  return index;
}

void TStrings::InsertObject(int32_t index, const std::string& s, TObject* object) {
  Insert(index, s);
  SetObjects(index, object);
}

// Line and object of index1 are saved first because the next two calls overwrite them. The open
// update makes the four writes one change to listeners.
void TStrings::Exchange(int32_t index1, int32_t index2) {
  BeginUpdate();
  std::string s = Strings(index1);
  TObject* object = Objects(index1);
  SetStrings(index1, Strings(index2));
  SetObjects(index1, Objects(index2));
  SetStrings(index2, s);
  SetObjects(index2, object);
  EndUpdate();
}

void TStrings::Move(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  std::string s = Strings(curIndex);
  TObject* object = Objects(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
  EndUpdate();
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  for (int32_t i = 0; i < strings.Count(); ++i) AddObject(strings.Strings(i), strings.Objects(i));
  EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
  // Clear would otherwise empty the very list being copied.
  if (&source == this) return;
  BeginUpdate();
  Clear();
  Delimiter = source.Delimiter;
  QuoteChar = source.QuoteChar;
  NameValueSeparator = source.NameValueSeparator;
  AddStrings(source);
  EndUpdate();
}

// Compares lines exactly and in order, unlike IndexOf, which goes through CompareStrings. Objects
// and separator settings do not count.
bool TStrings::Equals(const TStrings& strings) const {
  if (Count() != strings.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (Strings(i) != strings.Strings(i)) return false;
  return true;
}

int32_t TStrings::CompareStrings(const std::string& s1, const std::string& s2) const { return AnsiCompareText(s1, s2); }

int32_t TStrings::IndexOf(const std::string& s) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareStrings(Strings(i), s) == 0) return i;
  return -1;
}

int32_t TStrings::IndexOfObject(TObject* object) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Objects(i) == object) return i;
  return -1;
}

// Finds the first line whose part before the first separator matches. Lines without a separator
// are skipped, so an empty name finds "=x" but not "x" when the separator is "=".
int32_t TStrings::IndexOfName(const std::string& name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    std::string s = Strings(i);
    size_t at = s.find(NameValueSeparator);
    if (at != std::string::npos && CompareStrings(s.substr(0, at), name) == 0) return i;
  }
  return -1;
}

std::string TStrings::Names(int32_t index) const {
  std::string s = Strings(index);
  size_t at = s.find(NameValueSeparator);
  return at == std::string::npos ? std::string() : s.substr(0, at);
}

std::string TStrings::ValueFromIndex(int32_t index) const {
  std::string s = Strings(index);
  size_t at = s.find(NameValueSeparator);
  // Only the first separator splits: "a=b=c" has the value "b=c".
  return at == std::string::npos ? std::string() : s.substr(at + 1);
}

// An empty result can mean a missing name as well as an empty value.
std::string TStrings::Values(const std::string& name) const {
  int32_t index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

// An empty value removes the line instead of storing "name=". Otherwise the first line of that
// name is replaced, or a new one added.
void TStrings::SetValues(const std::string& name, const std::string& value) {
  int32_t index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::string line = name + NameValueSeparator + value;
  if (index < 0)
    Add(line);
  else
    ReplaceLine(index, line);
}

std::string TStrings::Text() const {
  std::string text;
  // The last line gets a line break too; SetText does not turn it into an extra empty line.
  for (int32_t i = 0; i < Count(); ++i) text += Strings(i) + "\r\n";
  return text;
}

// Accepts CR LF, a lone CR and a lone LF as one break each: "a\r\n\r\nb" gives "a", "" and "b".
void TStrings::SetText(const std::string& text) {
  BeginUpdate();
  Clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    Add(text.substr(i, end - i));
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  EndUpdate();
}

namespace {
// The cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from counting as negative and
// so as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TStrings::GetDelimitedText(char delimiter, char quote) const {
  std::string text;
  for (int32_t i = 0; i < Count(); ++i) {
    std::string s = Strings(i);
    // An empty item is quoted so that a list of one empty string differs from an empty list.
    // Blanks need quotes because SetDelimitedText also splits at them.
    bool quoted = s.empty() || std::any_of(s.begin(), s.end(),
                                           [&](char c) { return IsBlankOrControl(c) || c == delimiter || c == quote; });
    if (i > 0) text.push_back(delimiter);
    text += quoted ? AnsiQuotedStr(s, quote) : s;
  }
  return text;
}

// Splits at delimiters and at blanks or control characters: with a comma, "a b,c" gives three
// items. Blanks around a delimiter are dropped, and "a,,b" gives an empty item in the middle.
void TStrings::SetDelimitedText(const std::string& text, char delimiter, char quote) {
  BeginUpdate();
  Clear();
  std::string_view rest(text);
  auto skipBlanks = [&rest]() {
    while (!rest.empty() && IsBlankOrControl(rest[0])) rest.remove_prefix(1);
  };
  skipBlanks();
  while (!rest.empty()) {
    if (rest[0] == quote) {
      Add(AnsiExtractQuotedStr(rest, quote));
    } else {
      size_t end = 0;
      while (end < rest.size() && !IsBlankOrControl(rest[end]) && rest[end] != delimiter) ++end;
      Add(std::string(rest.substr(0, end)));
      rest.remove_prefix(end);
    }
    skipBlanks();
    if (!rest.empty() && rest[0] == delimiter) {
      rest.remove_prefix(1);
      if (rest.empty()) Add("");  // a trailing delimiter ends with an empty item
      skipBlanks();
    }
  }
  EndUpdate();
}

std::string TStrings::DelimitedText() const { return GetDelimitedText(Delimiter, QuoteChar); }
void TStrings::SetDelimitedText(const std::string& text) { SetDelimitedText(text, Delimiter, QuoteChar); }
std::string TStrings::CommaText() const { return GetDelimitedText(',', '"'); }
void TStrings::SetCommaText(const std::string& text) { SetDelimitedText(text, ',', '"'); }

// Reads from the stream's current position to its end, not from its start.
void TStrings::LoadFromStream(TStream& stream) {
  std::string text(static_cast<size_t>(stream.Size() - stream.Position()), '\0');
  stream.ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  std::string text = Text();
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  SaveFileWhole(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

void TStrings::BeginUpdate() {
  // Called before the count rises, since Changing stays silent at any count but 0. EndUpdate
  // lowers the count first for the same reason, so nested updates raise one event at each end.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (--FUpdateCount == 0) SetUpdateState(false);
}

// ---- TStringList ----

void TStringList::CheckIndex(int32_t index) const { CheckListIndex(index, Count()); }

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

int32_t TStringList::CompareStrings(const std::string& s1, const std::string& s2) const {
  return FCaseSensitive ? CompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

std::string TStringList::Strings(int32_t index) const {
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].FString;
}

void TStringList::SetStrings(int32_t index, const std::string& s) {
  if (FSorted) Error("Operation not allowed on sorted list", 0);
  CheckIndex(index);
  Changing();
  FList[static_cast<size_t>(index)].FString = s;
  Changed();
}

// In a sorted list the new text may belong elsewhere, so the line is removed and added again with
// its object; it need not stay at index.
void TStringList::ReplaceLine(int32_t index, const std::string& s) {
  if (!FSorted) return SetStrings(index, s);
  BeginUpdate();
  TObject* object = Objects(index);
  Delete(index);
  AddObject(s, object);
  EndUpdate();
}

TObject* TStringList::Objects(int32_t index) const {
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].FObject;
}

void TStringList::SetObjects(int32_t index, TObject* object) {
  CheckIndex(index);
  Changing();
  FList[static_cast<size_t>(index)].FObject = object;
  Changed();
}

int32_t TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// In a sorted list Find sets index to the insertion place even when it finds nothing: adding "b"
// to "a", "c" gives 1. With dupIgnore the existing line's index is returned and the given object
// is not stored.
int32_t TStringList::AddObject(const std::string& s, TObject* object) {
  int32_t index = Count();
  if (FSorted && Find(s, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) Error("String list does not allow duplicates", 0);
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Insert(int32_t index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int32_t index, const std::string& s, TObject* object) {
  if (FSorted) Error("Operation not allowed on sorted list", 0);
  // One more than the count, so that inserting at the end is allowed.
  CheckListIndex(index, Count() + 1);
  InsertItem(index, s, object);
}

// Does not check index or sorting; AddObject and InsertObject have settled both before calling.
void TStringList::InsertItem(int32_t index, const std::string& s, TObject* object) {
  Changing();
  FList.insert(FList.begin() + index, TStringItem{s, object});
  Changed();
}

void TStringList::Delete(int32_t index) {
  CheckIndex(index);
  Changing();
  FList.erase(FList.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no events.
  if (FList.empty()) return;
  Changing();
  FList.clear();
  Changed();
}

void TStringList::Exchange(int32_t index1, int32_t index2) {
  // Swapping would break the order that Find relies on.
  if (FSorted) Error("Operation not allowed on sorted list", 0);
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
  Changed();
}

// Binary search for the first line not below s; it relies on the lines being in CompareStrings
// order. A match does not stop it but moves high down, so equal lines lead to the first: for "b"
// in a, b, b, c it probes 1, then 0, and ends with index 1. If s is absent, index is where it
// would go, up to Count().
bool TStringList::Find(const std::string& s, int32_t& index) const {
  bool found = false;
  int32_t low = 0, high = Count() - 1;
  while (low <= high) {
    int32_t middle = low + (high - low) / 2;
    int32_t c = CompareStrings(FList[static_cast<size_t>(middle)].FString, s);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) found = true;
    }
  }
  index = low;
  return found;
}

int32_t TStringList::IndexOf(const std::string& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int32_t index;
  return Find(s, index) ? index : -1;
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  if (FList.size() < 2) return;
  Changing();
  // The compare function reads the list by index, so the list stays put while an order of its
  // indexes is worked out.
  std::vector<int32_t> order(FList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return compare(this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  // Each index occurs once in order, so every item is moved out once, its object along with its
  // string.
  for (int32_t i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
  FList = std::move(sorted);
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int32_t a, int32_t b) {
    return list->CompareStrings(list->FList[static_cast<size_t>(a)].FString,
                                list->FList[static_cast<size_t>(b)].FString);
  });
}

void TStringList::SetSorted(bool value) {
  if (value == FSorted) return;
  // Sorted before the flag is set, so that Find never meets an unsorted list. Duplicates already
  // present stay, and switching off keeps the current order.
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == FCaseSensitive) return;
  FCaseSensitive = value;
  // The two comparisons can order the same lines differently, so a sorted list is sorted anew
  // under the rule just set.
  if (FSorted) Sort();
}
