// The class library's lists: TList of untyped pointers, the abstract string list TStrings and
// TStringList, which keeps its strings (optionally sorted) with one object pointer each.
// Indexes are 0-based. Neither list owns the pointers or objects it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Events.h"
#include "platform/runtime/Object.h"

class TStream;

class TList : public TObject {
 public:
  CLASS_INFO(TList, TObject)
  using TListSortCompare = int32_t (*)(void* item1, void* item2);

  int32_t Add(void* item);
  void Insert(int32_t index, void* item);
  void Delete(int32_t index);
  // Deletes the first occurrence; its former index, or -1.
  int32_t Remove(void* item);
  // Removes the first occurrence and returns it; nullptr when absent.
  void* Extract(void* item);
  int32_t IndexOf(void* item) const;
  void* Items(int32_t index) const;
  void SetItems(int32_t index, void* item);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  int32_t Count() const { return FCount; }
  // A larger count adds nullptr items.
  void SetCount(int32_t count);
  int32_t Capacity() const { return FCapacity; }
  void SetCapacity(int32_t capacity);
  void Clear();
  void Exchange(int32_t index1, int32_t index2);
  void Move(int32_t curIndex, int32_t newIndex);
  void Sort(TListSortCompare compare);

  TList() = default;
  TList(const TList& other);
  TList& operator=(const TList& other);
  ~TList() override;

 private:
  void CheckIndex(int32_t index) const;
  void Grow();
  void** Data() { return FHeap ? FHeap : &FInline; }
  void* const* Data() const { return FHeap ? FHeap : &FInline; }
  // Room for `count` items. A list of one item keeps it in the list itself: most lists of a large
  // document (a cell's sections, a section's runs and lines) hold one, and a block of their own
  // would cost several times the item.
  void Reserve(int32_t count);

  void* FInline = nullptr;
  void** FHeap = nullptr;  // FCapacity items when set
  int32_t FCount = 0;
  int32_t FCapacity = 0;
};

class TStrings : public TObject {
 public:
  CLASS_INFO(TStrings, TObject)
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  virtual int32_t Count() const = 0;
  virtual std::string Strings(int32_t index) const = 0;
  virtual void SetStrings(int32_t index, const std::string& s);
  virtual TObject* Objects(int32_t index) const;
  virtual void SetObjects(int32_t index, TObject* object);

  // The index of the new string.
  virtual int32_t Add(const std::string& s);
  virtual int32_t AddObject(const std::string& s, TObject* object);
  virtual void Insert(int32_t index, const std::string& s) = 0;
  virtual void InsertObject(int32_t index, const std::string& s, TObject* object);
  virtual void Delete(int32_t index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int32_t index1, int32_t index2);
  void Move(int32_t curIndex, int32_t newIndex);
  void AddStrings(const TStrings& strings);
  // Replaces the content (strings and objects) with a copy of source's.
  virtual void Assign(const TStrings& source);
  // Same strings in the same order, letter case included.
  bool Equals(const TStrings& strings) const;

  virtual int32_t IndexOf(const std::string& s) const;
  int32_t IndexOfObject(TObject* object) const;

  // "name=value" lines: the name before the first separator, the value after it.
  int32_t IndexOfName(const std::string& name) const;
  std::string Names(int32_t index) const;
  std::string Values(const std::string& name) const;
  // An empty value deletes the line.
  void SetValues(const std::string& name, const std::string& value);
  std::string ValueFromIndex(int32_t index) const;

  // Lines ended by CR LF; reading also splits at a lone CR or LF.
  std::string Text() const;
  void SetText(const std::string& text);
  // Items joined by Delimiter, quoted with QuoteChar when they hold blanks, quotes or delimiters.
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);
  // DelimitedText with ',' and '"'; blanks also separate items on reading.
  std::string CommaText() const;
  void SetCommaText(const std::string& text);

  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void SaveToFile(const std::string& fileName) const;
  void SaveToStream(TStream& stream) const;

  // Groups changes so that change notifications come once, at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';

 protected:
  virtual void SetUpdateState(bool) {}
  int32_t UpdateCount() const { return FUpdateCount; }
  // How strings compare for IndexOf and IndexOfName: without regard to case here.
  virtual int32_t CompareStrings(const std::string& s1, const std::string& s2) const;
  // Replaces a line with one of the same name; a sorted list puts it where it now belongs.
  virtual void ReplaceLine(int32_t index, const std::string& s) { SetStrings(index, s); }
  [[noreturn]] static void Error(const char* message, int32_t data);
  // The list-index error unless 0 <= index < count (an insert passes the count plus one).
  static void CheckListIndex(int32_t index, int32_t count);

 private:
  std::string GetDelimitedText(char delimiter, char quote) const;
  void SetDelimitedText(const std::string& text, char delimiter, char quote);

  int32_t FUpdateCount = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  CLASS_INFO(TStringList, TStrings)
  using TStringListSortCompare = int32_t (*)(TStringList* list, int32_t index1, int32_t index2);

  int32_t Count() const override { return static_cast<int32_t>(FList.size()); }
  std::string Strings(int32_t index) const override;
  void SetStrings(int32_t index, const std::string& s) override;
  TObject* Objects(int32_t index) const override;
  void SetObjects(int32_t index, TObject* object) override;
  // On a sorted list the string goes where it belongs, subject to Duplicates.
  int32_t Add(const std::string& s) override;
  int32_t AddObject(const std::string& s, TObject* object) override;
  void Insert(int32_t index, const std::string& s) override;
  void InsertObject(int32_t index, const std::string& s, TObject* object) override;
  void Delete(int32_t index) override;
  void Clear() override;
  void Exchange(int32_t index1, int32_t index2) override;
  int32_t IndexOf(const std::string& s) const override;

  // Binary search of a sorted list: true when found; index is then the first match, otherwise
  // where s would go.
  bool Find(const std::string& s, int32_t& index) const;
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  int32_t CompareStrings(const std::string& s1, const std::string& s2) const override;
  void ReplaceLine(int32_t index, const std::string& s) override;

 private:
  struct TStringItem {
    std::string FString;
    TObject* FObject;
  };
  void CheckIndex(int32_t index) const;
  void InsertItem(int32_t index, const std::string& s, TObject* object);

  std::vector<TStringItem> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};
