// The IDs and names of a document with what each one points at, and the objects that answer a
// document Y position.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"

class TSectionList;

// Anything with a document Y position.
class TIDObject : public TObject {
 public:
  CLASS_INFO(TIDObject, TObject)
  virtual int32_t GetYPosition() = 0;
};

// A name that points at a source position.
class TChPosObj : public TIDObject {
 public:
  CLASS_INFO(TChPosObj, TIDObject)
  TChPosObj(TSectionList* document, int32_t sourcePosition) : SourcePosition(sourcePosition), Document(document) {}
  int32_t GetYPosition() override;
  int32_t SourcePosition;
  TSectionList* Document;
};

// The IDs and names of a document with what each one points at. Names compare as
// AnsiCompareText does; a name added again replaces the earlier one. The list keeps the order
// names came in and finds them through an index, so that a page with many names is read in time
// that grows with the page, not with its square.
class TIDNameList : public TStringList {
 public:
  CLASS_INFO(TIDNameList, TStringList)
  explicit TIDNameList(TSectionList* owner);
  ~TIDNameList() override;
  int32_t AddObject(const std::string& s, TObject* object) override;
  int32_t IndexOf(const std::string& s) const override;
  void Delete(int32_t index) override;
  void Clear() override;
  // What moves names about outside AddObject and Delete rebuilds the index.
  void SetStrings(int32_t index, const std::string& s) override;
  void InsertObject(int32_t index, const std::string& s, TObject* object) override;
  void Exchange(int32_t index1, int32_t index2) override;
  void CustomSort(TStringListSortCompare compare) override;
  void AddChPosObject(const std::string& s, int32_t position);

 private:
  struct TTextLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  void Reindex();
  TSectionList* FOwner;
  std::map<std::string, int32_t, TTextLess> FIndex;  // name -> its index in the list
};
