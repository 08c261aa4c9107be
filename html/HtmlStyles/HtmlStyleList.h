// The style list of a document: its rules by key with the default set, the parts of contextual
// keys, and the lookups the cascade makes for every element, kept until the list changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/runtime/Lists.h"

class TSectionList;

// One part of a contextual rule key.
struct TContextPart {
  std::string Tag, Class, ID, Pseudo;
  bool DirectChild = false;
};

class TStyleList : public TStringList {
 public:
  CLASS_INFO(TStyleList, TStringList)
  // overLinksActive, when given, is the document's flag that a hover rule exists.
  explicit TStyleList(TSectionList* owner, bool* overLinksActive = nullptr);
  ~TStyleList() override;
  int32_t AddObject(const std::string& key, TObject* rule) override;
  void Clear() override;
  void Initialize(const std::string& fontName, const std::string& preFontName, double fontSize, uint32_t fontColor,
                  uint32_t hotSpotColor, uint32_t visitedColor, uint32_t overLinkColor, bool underlineLinks,
                  uint8_t charset, int32_t marginHeight, int32_t marginWidth);
  void SetRuleProperty(const std::string& key, const std::string& name, const std::string& value);
  void SetLinkColor(const std::string& state, uint32_t color);
  TProperties* AddCopy(const std::string& key, const TProperties& set);
  std::string NextRuleNumber();
  TProperties* Rule(int32_t index) const { return static_cast<TProperties*>(Objects(index)); }
  TProperties* DefaultProperties() const { return FDefaultProperties; }
  TSectionList* Owner() const { return FOwner; }

  // What the cascade looks up for every element, answered from what earlier elements asked
  // until the list changes. The indexes [First, End) of the rules whose key is the given one
  // (ignoring case), and of the run of rules found at a prefix whose keys begin with it.
  struct TRange {
    int32_t First = 0, End = 0;
  };
  TRange RulesOf(const std::string& key) const;
  TRange RulesStartingWith(const std::string& prefix) const;
  // The parts of the rule's key, as ParseContextKey gives them.
  const std::vector<TContextPart>& ContextParts(int32_t index) const;
  // Whether a rule names the visited or hover state, beyond the default sheet's "::visited" and
  // "::hover"; without one, a link's state styles follow from those two rules alone.
  bool HasLinkStateRules() const;

  // The rules an element of the tag, class list (dot separated, trimmed), ID and pseudo class
  // takes, worked out from the keys once for every such element until the list or a rule
  // changes: the plain rules in their order, the values they leave (each property's last given
  // value, by property index), and the contextual rules whose subject fits the element, in their
  // order, which are tested against the element's ancestors each time. Valid until the next call.
  struct TElementRules {
    std::vector<int32_t> Rules;
    std::vector<std::pair<int32_t, TPropValue>> Values;
    std::vector<int32_t> ContextRules;
  };
  const TElementRules& ElementRules(const std::string& tag, const std::string& cls, const std::string& id,
                                    const std::string& pseudo) const;

 protected:
  void Changing() override;

 private:
  TSectionList* FOwner;
  bool* FOverLinksActive;
  int32_t FRuleCounter = 10;
  TProperties* FDefaultProperties = nullptr;
  mutable std::unordered_map<std::string, TRange> FKeyRanges, FPrefixRanges;
  mutable std::vector<std::unique_ptr<const std::vector<TContextPart>>> FContextParts;
  mutable int8_t FLinkStateRules = -1;  // unknown until asked
  mutable std::unordered_map<std::string, TElementRules> FElementRules;

  // Forgets what the cascade worked out from the rules' values.
  void RulesChanged() { FElementRules.clear(); }
  TElementRules FindElementRules(const std::string& tag, const std::string& cls, const std::string& id,
                                 const std::string& pseudo) const;
};
std::vector<TContextPart> ParseContextKey(const std::string& key);
// The names of a dot-separated class list, sorted.
std::vector<std::string> SplitClassList(const std::string& list);
bool ClassesContained(const std::string& x, const std::string& y);
