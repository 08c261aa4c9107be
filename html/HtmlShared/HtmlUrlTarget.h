// A link as its text runs carry it: URL, target, attributes and the document positions it spans.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/NodePool.h"
#include "platform/runtime/Object.h"

class TAttributeList;

// Every text run's link holds one: pooled.
class TutText : public TObject, public TPooledStorage {
 public:
  CLASS_INFO(TutText, TObject)
  int32_t Start = -1;
  int32_t Last = -1;
};

class TUrlTarget : public TObject {
 public:
  CLASS_INFO(TUrlTarget, TObject)
  TUrlTarget();
  ~TUrlTarget() override;
  TUrlTarget(const TUrlTarget&) = delete;
  TUrlTarget& operator=(const TUrlTarget&) = delete;
  void Assign(const std::string& url, const std::string& target, const TAttributeList& attributes, int32_t start);
  void Copy(const TUrlTarget& other);
  void Clear();
  int32_t GetStart() const { return Positions->Start; }
  int32_t GetLast() const { return Positions->Last; }
  // Sets the last position here and in the trailing runs of the list that belong to this link.
  void SetLast(const TList& fontList, int32_t position);

  std::string Url;
  std::string Target;
  int32_t Serial = 0;  // shared by every run of one link
  std::string AttributeText;
  TutText* Positions;
  int32_t TabIndex = 0;
};
