// The attributes of the tag being parsed, with the class, ID, title and inline style an element
// reads from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/HtmlShared/HtmlFreeList.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"

class TProperties;

// One attribute of the tag being parsed.
class TAttribute : public TObject {
 public:
  CLASS_INFO(TAttribute, TObject)
  TAttribute(uint8_t symbol, std::string name, int32_t value, std::string text, int32_t codePage)
      : Symbol(symbol), Name(std::move(name)), Value(value), Text(std::move(text)), CodePage(codePage) {}
  uint8_t Symbol;
  std::string Name;  // as the parser read it
  int32_t Value;     // the value as a number
  std::string Text;  // the value text
  int32_t CodePage;
};

class TAttributeList : public TFreeList {
 public:
  CLASS_INFO(TAttributeList, TFreeList)
  ~TAttributeList() override;
  // Empties the list; its attributes are kept for the next tag's Add, since every tag of a page
  // clears the list.
  void Clear();
  // Adds an attribute, reusing one the list cleared.
  TAttribute* Add(uint8_t symbol, const std::string& name, int32_t value, const std::string& text, int32_t codePage);
  using TFreeList::Add;
  TAttribute* Attr(int32_t index) const { return static_cast<TAttribute*>(Items(index)); }
  bool Find(uint8_t sy, TAttribute*& attribute) const;
  // One "NAME=value" line per attribute; the caller owns the list.
  TStringList* CreateStringList() const;
  // The same lines as one text, each ended as a string list's text ends them.
  std::string LinesText() const;
  std::string GetClass() const;
  std::string GetID();
  std::string GetTitle() const;
  // The set parsed from STYLE, owned by the list and valid until the next call or Clear; nullptr
  // without STYLE.
  TProperties* GetStyle();

 private:
  TProperties* FStyleProperties = nullptr;
  std::string FSavedID;
  std::vector<TAttribute*> FSpare;  // cleared attributes, owned by the list
};
