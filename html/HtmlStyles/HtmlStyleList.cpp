// The cascade: context rules, merging rules into an element's style, and the style list.
#include "html/HtmlStyles/HtmlStyleList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "html/HtmlStyles/HtmlStyleNumbers.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/SysUtils.h"

using namespace styles_internal;

// ---- the cascade ----

namespace {

// Ignores case, as the list's own key comparison by SameText does. An empty prefix matches every
// key.
bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// The names of a dot-separated class list, in their order.
std::vector<std::string> ClassNames(const std::string& list) {
  // Empty names are dropped, so a leading or doubled dot does no harm: ".a..b" gives "a" and "b",
  // and an empty list gives no names.
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t dot = list.find('.', start);
    std::string name = list.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!name.empty()) names.push_back(name);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return names;
}

// Whether a rule gives the value at the index: a box value may stand as not given.
bool GivesValue(const TPropValue& v, int32_t index) {
  // A box index can hold the integer NotGiven as a placeholder. Letting it through would overwrite
  // a real margin or padding from an earlier rule, so it counts as absent here.
  return IsGiven(v) && !(IsBoxIndex(index) && IsInt(v) && IntOf(v) == NotGiven);
}

// Whether a contextual rule's subject resembles the element, so that a scan of the keys that
// begin alike goes on past it.
bool Resembles(const TContextPart& subject, const std::string& tag, const std::string& cls, const std::string& pseudo) {
  // Deliberately looser than SubjectFits: one equal part is enough, and two empty parts count as
  // equal. For tag "p" without a class, the key "pre" still resembles it through the empty class,
  // so the scan does not stop there.
  return subject.Tag == tag || subject.Class == cls || subject.Pseudo == pseudo;
}

// An empty tag, class or ID in the subject fits any element. An empty pseudo class is stricter: it
// fits only an element asked for with no state or with "link", so hover and visited styles take
// just the contextual rules that name their state.
bool SubjectFits(const TContextPart& subject, const std::string& tag, const std::string& cls, const std::string& id,
                 const std::string& pseudo) {
  return (subject.Tag == tag || subject.Tag.empty()) && (subject.Class == cls || subject.Class.empty()) &&
         (subject.ID == id || subject.ID.empty()) &&
         (subject.Pseudo == pseudo || (subject.Pseudo.empty() && pseudo == "link"));
}

}  // namespace

// Splits a rule key at its blanks into parts, the subject first. "p 11pre" becomes the texts "p"
// and "11pre", and the second loses its number, which leaves the parts p and pre.
std::vector<TContextPart> ParseContextKey(const std::string& key) {
  std::vector<std::string> texts;
  std::string rest = key;
  size_t blank;
  // At most ten texts are split off and the remainder is added as one more, so a key never gives
  // more than eleven parts. Trimming the remainder keeps a run of blanks from making empty parts.
  while ((blank = rest.find(' ')) != std::string::npos && texts.size() < 10) {
    texts.push_back(rest.substr(0, blank));
    rest = Trim(rest.substr(blank + 1));
  }
  texts.push_back(rest);
  if (texts.size() >= 2) {
    std::string& second = texts[1];
    // The first character goes whatever it is, then the digits that follow. This has to happen
    // before the tag is cut out below, or the number would become part of the tag.
    second.erase(0, 1);
    size_t digits = 0;
    while (digits < second.size() && second[digits] >= '0' && second[digits] <= '9') ++digits;
    second.erase(0, digits);
  }
  std::vector<TContextPart> parts(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string t = texts[i];
    // The mark is written in one text but recorded on the part before it: a '>' in text 1 sets
    // DirectChild on part 0. In text 0 it is only removed.
    if (size_t gt = t.find('>'); gt != std::string::npos) {
      t.erase(gt, 1);
      if (i >= 1) parts[i - 1].DirectChild = true;
    }
    // Returns what follows the first c and shortens t to what stands before it, so each cut works
    // on what the earlier ones left. With the class cut last, "p.a.b" gives the class "a.b" and
    // leaves the tag "p".
    auto cut = [&t](char c) {
      size_t p = t.find(c);
      if (p == std::string::npos) return std::string();
      std::string after = t.substr(p + 1);
      t.erase(p);
      return after;
    };
    parts[i].Pseudo = cut(':');
    parts[i].ID = cut('#');
    parts[i].Class = cut('.');
    parts[i].Tag = t;
  }
  return parts;
}

// Sorted because ClassesContained searches the result by halves. Repeated names stay in.
std::vector<std::string> SplitClassList(const std::string& list) {
  std::vector<std::string> names = ClassNames(list);
  std::sort(names.begin(), names.end());
  return names;
}

// Order and repeats do not matter: "b.a" is contained in "a.c.b". An empty x is contained in any
// y. The comparison of names is case-sensitive.
bool ClassesContained(const std::string& x, const std::string& y) {
  std::vector<std::string> xs = SplitClassList(x), ys = SplitClassList(y);
  return std::all_of(xs.begin(), xs.end(),
                     [&ys](const std::string& n) { return std::binary_search(ys.begin(), ys.end(), n); });
}

// Lays the rule's given values over this set and marks each as set by the element. A later merge
// wins over an earlier one, so the order of calls is the cascade itself. Once link fonts are in
// use, the same value also goes into all four of them.
void TProperties::Merge(const TProperties& rule) {
  for (int32_t i = 0; i < PropCount; ++i) {
    const TPropValue& v = rule.Values[i];
    if (!GivesValue(v, i)) continue;
    Assign(i, v);
    SetByElement[i] = true;
    if (!UseLinkFonts || !LinkFonts) continue;
    const std::string& t = TextOf(v);
    for (ThtFontInfo& f : LinkFonts->Fonts) {
      switch (i) {
        case Prop::FontFamily:
          // If no family of the list is installed, the face chosen earlier stays.
          if (std::string family = FirstInstalledFont(t); !family.empty()) f.Name = family;
          break;
        case Prop::FontSize:
          // A text size is worked out against the size this font already has, so each of the four
          // fonts scales from its own size. A float is taken as it is, and any other kind changes
          // nothing.
          f.Size = IsText(v) ? FontSizeToPoints(t, f.Size) : IsFloat(v) ? FloatOf(v) : f.Size;
          break;
        case Prop::FontStyle:
          // Other values, such as the "none" of the default rule, leave the italic bit as it was.
          if (t == "italic" || t == "oblique")
            f.Style |= fsItalicBit;
          else if (t == "normal")
            f.Style &= ~fsItalicBit;
          break;
        case Prop::FontWeight: {
          int32_t n = 0;
          // Searching for the word rather than comparing the whole text lets "bolder" count as
          // bold. A number sets the bit from 600 up, so 700 does.
          if (t.find("bold") != std::string::npos)
            f.Style |= fsBoldBit;
          else if (t.find("normal") != std::string::npos)
            f.Style &= ~fsBoldBit;
          else if (WholeInteger(t, n) && n >= 600)
            f.Style |= fsBoldBit;
          break;
        }
        case Prop::TextDecoration:
          if (t == "underline")
            f.Style |= fsUnderlineBit;
          else if (t == "line-through")
            f.Style |= fsStrikeOutBit;
          else if (t == "none")
            f.Style &= ~(fsUnderlineBit | fsStrikeOutBit);
          break;
        case Prop::LetterSpacing:
          f.LetterSpacing = v;
          break;
        case Prop::Color:
          // Colors are stored as signed integers; the cast gives back the same 32 bits. A value of
          // another kind leaves the font's color alone.
          if (IsInt(v)) f.Color = static_cast<uint32_t>(IntOf(v));
          break;
        case Prop::BackgroundColor:
          if (IsInt(v)) f.Background = static_cast<uint32_t>(IntOf(v));
          break;
        default:
          break;
      }
    }
  }
}

// Applies the rules from weakest to strongest: the element's own rules, the contextual rules whose
// ancestors match, then the inline style. Last, it turns a font size still held as text into
// points.
void TProperties::ApplyRules(TStyleList& styles, const std::string& tag, TProperties* inlineStyle,
                             const std::string& pseudo, const std::string& id, const std::string& cls) {
  const TPropValue& size = std::as_const(Values)[Prop::FontSize];
  // Must be read before any rule is applied, since size refers to the slot the rules overwrite. It
  // is the base for a relative size: a set that enters with 12 points and meets "0.75em" resolves
  // it against 12. Without a positive size the default one serves.
  double oldSize = IsFloat(size) && FloatOf(size) > 0 ? FloatOf(size) : DefaultFontSize();
  // The reference points into the list's cache, which a later lookup may empty when it is full, so
  // finish with it before asking for another element's rules.
  const TStyleList::TElementRules& rules = styles.ElementRules(tag, cls, id, pseudo);
  // Link fonts take every value each rule gives in turn; other sets only the values left.
  if (UseLinkFonts && LinkFonts) {
    // Relative sizes make the sequence matter here: each rule's size text is resolved against what
    // the rule before it left in the link fonts.
    for (int32_t i : rules.Rules) Merge(*styles.Rule(i));
  } else {
    // These pairs were already filtered by GivesValue and hold one final value per property, so
    // they are assigned without a further test.
    for (const auto& [i, v] : rules.Values) {
      Assign(i, v);
      SetByElement[i] = true;
    }
  }
  // Ancestors are not part of the cache key, so the match is tested for each element anew. Without
  // a property stack no contextual rule applies.
  for (int32_t i : rules.ContextRules)
    if (PropStack && PropStack->AncestorsMatch(styles.ContextParts(i))) Merge(*styles.Rule(i));
  if (inlineStyle) Merge(*inlineStyle);
  const TPropValue& after = std::as_const(Values)[Prop::FontSize];
  if (!IsFloat(after) && !IsInt(after)) Values[Prop::FontSize] = FontSizeToPoints(TextOf(after), oldSize);
}

// Applies the rules to this set and then records what they were looked up by. The inline style is
// kept as a pointer, not copied, so it must live as long as this set uses it.
void TProperties::Combine(TStyleList& styles, const std::string& tag, const std::string& cls, const std::string& id,
                          const std::string& pseudo, const std::string& title, TProperties* inlineStyle) {
  std::string k = Trim(cls);
  ApplyRules(styles, tag, inlineStyle, pseudo, id, k);
  Tag = TSharedText::Name(tag);
  ElementClass = TSharedText::Name(k);
  ElementID = id;
  Pseudo = TSharedText::Name(pseudo);
  InlineStyle = inlineStyle;
  // An element without a title keeps the one already in the set.
  if (!title.empty()) Title = title;
  // The link fonts are built after the rules have been applied, and the flag is set last. From
  // then on Merge carries each new value into the fonts as well.
  if (std::string_view(pseudo) == "link" && PropStack && PropStack->Count() > 0) {
    BuildLinkFonts(styles);
    UseLinkFonts = true;
  }
}

// ---- the style list ----

TStyleList::TStyleList(TSectionList* owner, bool* overLinksActive) : FOwner(owner), FOverLinksActive(overLinksActive) {
  // Find and the key ranges depend on sorted keys. Duplicates are accepted because several rules
  // may share a key; sorting puts them side by side, where RulesOf takes them as one range.
  SetSorted(true);
  SetDuplicates(dupAccept);
}

TStyleList::~TStyleList() { Clear(); }

// The list owns the rule from here on, and Clear deletes it. A property set also takes the key as
// its Tag.
int32_t TStyleList::AddObject(const std::string& key, TObject* rule) {
  if (auto* set = dynamic_cast<TProperties*>(rule)) set->Tag = key;
  return TStringList::AddObject(key, rule);
}

// The rules are deleted while the list still holds their pointers. The default set is one of them,
// so its pointer is reset too.
void TStyleList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete Objects(i);
  FRuleCounter = 10;
  FDefaultProperties = nullptr;
  TStringList::Clear();
}

std::string TStyleList::NextRuleNumber() { return IntToStr(FRuleCounter++); }

// The cached ranges and parsed keys go by position, and an inserted key shifts the positions after
// it. They are dropped at each change and rebuilt on demand; -1 marks the link state answer as not
// known.
void TStyleList::Changing() {
  FKeyRanges.clear();
  FPrefixRanges.clear();
  FContextParts.clear();
  FLinkStateRules = -1;
  RulesChanged();
  TStringList::Changing();
}

// The range is half open, from First up to but not including End. A key without rules gives an
// empty range, which is remembered too, since most keys an element asks for may have no rule.
TStyleList::TRange TStyleList::RulesOf(const std::string& key) const {
  if (auto known = FKeyRanges.find(key); known != FKeyRanges.end()) return known->second;
  TRange range;
  if (Find(key, range.First)) {
    range.End = range.First;
    while (range.End < Count() && SameText(Strings(range.End), key)) ++range.End;
  } else {
    range.End = range.First;
  }
  FKeyRanges.emplace(key, range);
  return range;
}

TStyleList::TRange TStyleList::RulesStartingWith(const std::string& prefix) const {
  if (auto known = FPrefixRanges.find(prefix); known != FPrefixRanges.end()) return known->second;
  TRange range;
  // The result of Find is ignored on purpose: on a miss the index is where the prefix would be
  // inserted, which is where longer keys beginning with it start. With the built-in rules "p"
  // takes in "p 11pre" and also "pre", so callers must check the subject.
  Find(prefix, range.First);
  range.End = range.First;
  while (range.End < Count() && StartsWith(Strings(range.End), prefix)) ++range.End;
  FPrefixRanges.emplace(prefix, range);
  return range;
}

// A key is parsed the first time it is asked for. The returned reference holds until the list
// changes.
const std::vector<TContextPart>& TStyleList::ContextParts(int32_t index) const {
  if (FContextParts.size() != static_cast<size_t>(Count())) FContextParts.resize(static_cast<size_t>(Count()));
  auto& parts = FContextParts[static_cast<size_t>(index)];
  if (!parts) parts = std::make_unique<const std::vector<TContextPart>>(ParseContextKey(Strings(index)));
  return *parts;
}

bool TStyleList::HasLinkStateRules() const {
  if (FLinkStateRules < 0) {
    FLinkStateRules = 0;
    for (int32_t i = 0; i < Count() && !FLinkStateRules; ++i) {
      const std::string key = LowerCase(Strings(i));
      // Initialize always adds these two default rules. Counting them would make the answer yes
      // for every list and defeat the shortcut in FindElementRules.
      if (key == "::visited" || key == "::hover") continue;
      FLinkStateRules = key.find(":visited") != std::string::npos || key.find(":hover") != std::string::npos;
    }
  }
  return FLinkStateRules != 0;
}

// The rules of an element in their order: tag and state rules, then the rules of each class,
// then ID rules, then contextual rules, then the inline style. An element with several classes
// takes the rules of each class in turn and then those of the joined key, each class rule once,
// so that tag and ID rules keep their places around them. Keys that join an ID and a pseudo
// class are looked up in the order the rule keys are written in (pseudo class before ID).
TStyleList::TElementRules TStyleList::FindElementRules(const std::string& tag, const std::string& cls,
                                                       const std::string& id, const std::string& pseudo) const {
  TElementRules found;
  // Appends the rules of one exact key. The order of these calls is the order of precedence, since
  // a later rule overrides an earlier one.
  auto add = [&](const std::string& key) {
    const TRange rules = RulesOf(key);
    for (int32_t i = rules.First; i < rules.End; ++i) found.Rules.push_back(i);
  };
  // Collects contextual rules from the sorted keys that begin with the prefix, stopping at the
  // first whose subject no longer resembles the element. Keys of a single part are left out, as
  // add looks those up.
  auto scan = [&](const std::string& prefix, const std::string& subjectClass) {
    const TRange rules = RulesStartingWith(prefix);
    for (int32_t i = rules.First; i < rules.End; ++i) {
      const std::vector<TContextPart>& parts = ContextParts(i);
      if (!Resembles(parts[0], tag, subjectClass, pseudo)) break;
      if (parts.size() >= 2 && SubjectFits(parts[0], tag, subjectClass, id, pseudo)) found.ContextRules.push_back(i);
    }
  };
  const std::string_view state = pseudo;
  // True for "link" and for no state. For hover and visited the bare tag and class keys are
  // skipped below.
  const bool plain = state.empty() || (state != "hover" && state != "visited");
  if (!plain && id.empty() && !HasLinkStateRules()) {
    // A link's visited and hover styles, as every link asks for them: where no rule names those
    // states and the element has no ID, of all the keys below only the default state rule
    // exists, and no contextual rule fits a subject in those states.
    if (std::string_view(tag) == "a") add("::" + pseudo);
  } else {
    std::vector<std::string> classes;
    // For "b.a" the keys tried are "b", "a" and then "b.a", so a rule written for the joined
    // classes overrides those for one class. A single class is entered just once.
    if (cls.find('.') != std::string::npos) classes = ClassNames(cls);
    if (!cls.empty()) classes.push_back(cls);

    if (std::string_view(tag) == "a" && !pseudo.empty()) add("::" + pseudo);
    if (plain) add(tag);
    if (!pseudo.empty()) add(":" + pseudo);
    if (plain)
      for (const std::string& k : classes) {
        add("." + k);
        add(tag + "." + k);
      }
    if (!pseudo.empty()) add(tag + ":" + pseudo);
    if (!pseudo.empty())
      for (const std::string& k : classes) {
        add("." + k + ":" + pseudo);
        add(tag + "." + k + ":" + pseudo);
      }
    if (!id.empty()) {
      add("#" + id);
      add(tag + "#" + id);
      for (const std::string& k : classes) add("." + k + "#" + id);
      if (!pseudo.empty()) {
        add(":" + pseudo + "#" + id);
        add(tag + ":" + pseudo + "#" + id);
      }
      for (const std::string& k : classes) {
        add(tag + "." + k + "#" + id);
        add("." + k + ":" + pseudo + "#" + id);
        add(tag + "." + k + ":" + pseudo + "#" + id);
      }
    }
    scan(tag, cls);
    for (const std::string& k : classes) scan("." + k, k);
    if (!pseudo.empty()) scan(":" + pseudo, cls);
  }
  // Folds the rules into one value per property, the last given one. If "p" and then ".x" both
  // give a color, only that of ".x" is kept. Contextual rules stay out, as whether they apply
  // depends on the element's ancestors.
  TPropValue last[PropCount];
  for (int32_t rule : found.Rules)
    for (int32_t i = 0; i < PropCount; ++i)
      if (const TPropValue& v = Rule(rule)->Values[i]; GivesValue(v, i)) last[i] = v;
  for (int32_t i = 0; i < PropCount; ++i)
    if (IsGiven(last[i])) found.Values.emplace_back(i, std::move(last[i]));
  return found;
}

const TStyleList::TElementRules& TStyleList::ElementRules(const std::string& tag, const std::string& cls,
                                                          const std::string& id, const std::string& pseudo) const {
  // The line breaks keep the four parts apart: tag "a" with class "b" makes a different key from
  // tag "ab" with no class.
  std::string key = tag;
  for (const std::string* part : {&cls, &id, &pseudo}) {
    key += '\n';
    key += *part;
  }
  if (auto known = FElementRules.find(key); known != FElementRules.end()) return known->second;
  // Elements with IDs make an entry each: a page of many does not keep them all.
  constexpr size_t MaxKept = 4096;
  if (FElementRules.size() >= MaxKept) FElementRules.clear();
  return FElementRules.emplace(std::move(key), FindElementRules(tag, cls, id, pseudo)).first->second;
}

// The state is given without colons, as "hover". Writing a value changes no key, so Changing does
// not run and RulesChanged has to be called here.
void TStyleList::SetLinkColor(const std::string& state, uint32_t color) {
  int32_t i;
  if (Find("::" + state, i)) Rule(i)->Values[Prop::Color] = static_cast<int32_t>(color);
  RulesChanged();
}

// The list owns the copy. AddObject comes after CopyFrom so that the copy's Tag is its own key.
TProperties* TStyleList::AddCopy(const std::string& key, const TProperties& set) {
  auto* copy = new TProperties;
  copy->CopyFrom(set);
  AddObject(key, copy);
  return copy;
}

// Sets one property of the first rule under the key, making the rule if there is none. An unknown
// property name changes nothing.
void TStyleList::SetRuleProperty(const std::string& key, const std::string& name, const std::string& value) {
  int32_t index;
  if (!PropertyIndex(name, index)) return;
  int32_t at;
  TProperties* rule = Find(key, at) ? Rule(at) : nullptr;
  bool isNew = rule == nullptr;
  if (isNew) rule = new TProperties;
  if (index == Prop::Color) {
    uint32_t c;
    if (ColorFromString(value, false, c)) {
      rule->Values[Prop::Color] = static_cast<int32_t>(c);
      // A link color also becomes the default for hover and visited, and a visited color the
      // default for hover. Setting the colors in the order link, visited, hover therefore keeps
      // each of them.
      if (key == ":link") {
        SetLinkColor("hover", c);
        SetLinkColor("visited", c);
      } else if (key == ":visited") {
        SetLinkColor("hover", c);
      }
    }
  } else {
    rule->AssignProp(index, value);
  }
  // A new rule enters the list only once it is filled. An existing one was changed in place, which
  // the list does not notice, hence the call that follows.
  if (isNew) AddObject(key, rule);
  RulesChanged();
  // The flag is only ever raised here, and the pointer to it may be null.
  if (key.find(":hover") != std::string::npos && FOverLinksActive) *FOverLinksActive = true;
  // The default link rule follows what is set for "a". The call goes one level deep, as "::link"
  // is not "a".
  if (key == "a") SetRuleProperty("::link", name, value);
}

// Throws away every rule, style sheet rules included, and builds the built-in ones, so it has to
// run before a document's own rules are added.
void TStyleList::Initialize(const std::string& fontName, const std::string& preFontName, double fontSize,
                            uint32_t fontColor, uint32_t hotSpotColor, uint32_t visitedColor, uint32_t overLinkColor,
                            bool underlineLinks, uint8_t charset, int32_t marginHeight, int32_t marginWidth) {
  Clear();
  SetDefaultFontSize(fontSize);
  // The set joins the list empty and is filled through the returned pointer; the list owns it.
  auto rule = [this](const std::string& key) {
    auto* set = new TProperties;
    AddObject(key, set);
    return set;
  };
  auto text = [](const char* s) { return TPropValue(std::string(s)); };
  auto color = [](uint32_t c) { return TPropValue(static_cast<int32_t>(c)); };

  TProperties* d = rule("default");
  d->Values[Prop::FontFamily] = fontName;
  d->Values[Prop::FontSize] = fontSize;
  d->Values[Prop::FontStyle] = text("none");
  d->Values[Prop::FontWeight] = text("normal");
  d->Values[Prop::TextAlign] = text("left");
  d->Values[Prop::TextDecoration] = text("none");
  d->Values[Prop::TextTransform] = 0;
  d->Values[Prop::WordWrap] = text("normal");
  d->Values[Prop::FontVariant] = text("normal");
  d->Values[Prop::Color] = color(fontColor);
  d->Values[Prop::MarginTop] = d->Values[Prop::MarginBottom] = marginHeight;
  d->Values[Prop::MarginLeft] = d->Values[Prop::MarginRight] = marginWidth;
  d->Values[Prop::Visibility] = 2;
  d->Values[Prop::LetterSpacing] = 0;
  d->AssignCharSet(charset);
  d->DefaultFontFamily = fontName;
  FDefaultProperties = d;

  TProperties* link = rule("::link");
  link->Values[Prop::Color] = color(hotSpotColor | PaletteColorFlag);
  link->Values[Prop::TextDecoration] = text(underlineLinks ? "underline" : "none");
  rule("::visited")->Values[Prop::Color] = color(visitedColor | PaletteColorFlag);
  rule("::hover")->Values[Prop::Color] = color(overLinkColor | PaletteColorFlag);
  rule("null");

  TProperties* pre = rule("pre");
  pre->Values[Prop::FontFamily] = preFontName;
  // Ten twelfths of the base size: 12 points give 10.
  pre->Values[Prop::FontSize] = fontSize * 10 / 12;
  pre->Values[Prop::FontStyle] = text("none");
  pre->Values[Prop::FontWeight] = text("normal");
  pre->Values[Prop::TextDecoration] = text("none");

  TProperties* p = rule("p");
  p->Values[Prop::MarginTop] = p->Values[Prop::MarginBottom] = ParagraphGap;
  // A contextual key: p inside pre. Contextual rules are applied after the tag's own, so this
  // takes away the top margin the "p" rule has just been given.
  rule("p 11pre")->Values[Prop::MarginTop] = 0;

  for (const char* key : {"ul", "ol", "menu", "dir"}) {
    TProperties* list = rule(key);
    list->Values[Prop::PaddingLeft] = 35;
    list->Values[Prop::MarginTop] = list->Values[Prop::MarginBottom] = ParagraphGap;
    list->Values[Prop::ListStyleType] = text("blank");
  }
  TProperties* dl = rule("dl");
  dl->Values[Prop::PaddingLeft] = 0;
  dl->Values[Prop::MarginLeft] = 0;
  dl->Values[Prop::MarginTop] = dl->Values[Prop::MarginBottom] = 0;
  dl->Values[Prop::ListStyleType] = text("none");
  TProperties* dd = rule("dd");
  dd->Values[Prop::PaddingLeft] = 35;
  dd->Values[Prop::MarginTop] = dd->Values[Prop::MarginBottom] = 0;
  TProperties* bq = rule("blockquote");
  bq->Values[Prop::PaddingLeft] = 35;
  bq->Values[Prop::MarginTop] = ParagraphGap;
  bq->Values[Prop::MarginBottom] = 14;

  TProperties* code = rule("code");
  code->Values[Prop::FontFamily] = preFontName;
  // Kept as text, so it follows the surrounding size when the rules are applied: about 10 points
  // within 12. The size of "pre" above is a fixed number instead.
  code->Values[Prop::FontSize] = text("0.833em");
  // The copies are taken once the set is complete; a later change to "code" does not reach them.
  for (const char* key : {"tt", "kbd", "samp"}) AddCopy(key, *code);
  TProperties* b = rule("b");
  b->Values[Prop::FontWeight] = text("bold");
  AddCopy("strong", *b);
  AddCopy("th", *b);
  TProperties* sup = rule("sup");
  sup->Values[Prop::FontSize] = text("75%");
  sup->Values[Prop::VerticalAlign] = text("super");
  TProperties* sub = rule("sub");
  sub->Values[Prop::FontSize] = text("75%");
  sub->Values[Prop::VerticalAlign] = text("sub");
  rule("big")->Values[Prop::FontSize] = text("1.25em");
  rule("small")->Values[Prop::FontSize] = text("0.75em");
  rule("table")->Values[Prop::TextAlign] = text("none");
  TProperties* i = rule("i");
  i->Values[Prop::FontStyle] = text("italic");
  for (const char* key : {"em", "cite", "var", "address"}) AddCopy(key, *i);
  rule("u")->Values[Prop::TextDecoration] = text("underline");
  TProperties* s = rule("s");
  s->Values[Prop::TextDecoration] = text("line-through");
  AddCopy("strike", *s);
  TProperties* center = rule("center");
  center->Values[Prop::TextAlign] = text("center");
  AddCopy("caption", *center);

  TProperties* input = rule("input");
  input->Values[Prop::FontFamily] = text("Arial Unicode MS, Arial");
  input->Values[Prop::FontSize] = text("10pt");
  input->Values[Prop::FontStyle] = text("none");
  input->Values[Prop::FontWeight] = text("normal");
  input->Values[Prop::TextAlign] = text("left");
  input->Values[Prop::TextDecoration] = text("none");
  input->Values[Prop::Color] = color(fontColor);
  AddCopy("select", *input);
  TProperties* textarea = AddCopy("textarea", *input);
  // Replaces the family copied from "input", except on Windows 9x, where that one stays.
  if (!RunningWindows9x) textarea->Values[Prop::FontFamily] = preFontName;

  TProperties* hr = rule("hr");
  hr->Values[Prop::MarginLeft] = hr->Values[Prop::MarginRight] = 0;
  hr->Values[Prop::MarginTop] = hr->Values[Prop::MarginBottom] = 10;
  // Heading sizes for a base of 12 points, scaled to the actual one: with a base of 10, h1 gets 10
  // * 24 / 12 = 20. The base is a double, so no fraction is lost.
  const int sizes[] = {24, 18, 14, 12, 10, 8};
  for (int h = 0; h < 6; ++h) {
    TProperties* heading = rule("h" + std::to_string(h + 1));
    heading->Values[Prop::FontSize] = fontSize * sizes[h] / 12;
    heading->Values[Prop::MarginTop] = heading->Values[Prop::MarginBottom] = 19;
    heading->Values[Prop::FontWeight] = text("bold");
  }
  // The sets were filled after they had joined the list, so their values changed without the list
  // noticing.
  RulesChanged();
}
