// The IDs and names of a document with what each one points at, and the objects that answer a
// document Y position.
#pragma once

#include <cstdint>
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

// The IDs and names of a document with what each one points at.
class TIDNameList : public TStringList {
 public:
  CLASS_INFO(TIDNameList, TStringList)
  explicit TIDNameList(TSectionList* owner);
  ~TIDNameList() override;
  int32_t AddObject(const std::string& s, TObject* object) override;
  void Clear() override;
  void AddChPosObject(const std::string& s, int32_t position);

 private:
  TSectionList* FOwner;
};
