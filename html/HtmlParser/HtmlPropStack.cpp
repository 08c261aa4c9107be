// The parser's stack of element styles: its sets in order, the indexes of the sets below the top,
// and bringing a set up to date when it is read after an end tag took out a set below it.
#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlParser/HtmlOrderIndex.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "html/HtmlStyles/HtmlStyleList.h"
#include "platform/runtime/Invariant.h"
#include "platform/runtime/NodePool.h"
#include "platform/runtime/TestProbes.h"

namespace {

// Spare sets the stack keeps at most: more than any page nests.
constexpr size_t MaxSpareSets = 256;
// Sets alike are looked for only once the stack holds this many sets: below it the few sets open
// hold little, and looking would cost every element of an ordinary page (lists, tables, links,
// nesting a dozen deep) a hash of its 60 values and a comparison with the set found by it.
constexpr int32_t ShareAlikeFrom = 32;
// Sets pushed stand this far apart in the order, so that the sets put in above one for a moment
// (a link's state styles, two at most) find room between it and the next.
constexpr uint64_t OrderGap = uint64_t{1} << 16;

uint64_t OwnMask(const TProperties& set) {
  static_assert(PropCount <= 64, "one bit a property");
  return set.SetByElement.to_ullong();
}

// The keys a set is found by as an ancestor and by its end tag, each once: its tag, its ID, each
// of its classes alone and with the tag, and its pseudo class.
template <typename TVisit>
void ForEachKey(const TProperties& set, TVisit visit) {
  if (!set.Tag.empty()) visit(set.Tag.Text());
  if (!set.ElementID.empty()) visit("#" + set.ElementID.Text());
  if (!set.ElementClass.empty()) {
    std::vector<std::string> names = SplitClassList(set.ElementClass);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
      visit("." + name);
      if (!set.Tag.empty()) visit(set.Tag.Text() + "." + name);
    }
  }
  if (!set.Pseudo.empty()) visit(":" + set.Pseudo.Text());
}

// The key every ancestor that matches the part is found by; empty when any set matches it.
std::string PartKey(const TContextPart& part) {
  if (!part.ID.empty()) return "#" + part.ID;
  const std::vector<std::string> classes = SplitClassList(part.Class);
  if (!part.Tag.empty()) return classes.empty() ? part.Tag : part.Tag + "." + classes.front();
  if (!classes.empty()) return "." + classes.front();
  if (!part.Pseudo.empty()) return ":" + part.Pseudo;
  return "";
}

bool PartMatches(const TContextPart& part, const TProperties& set) {
  return (part.Tag.empty() || part.Tag == set.Tag) &&
         (part.Class.empty() || part.Class == set.ElementClass || ClassesContained(part.Class, set.ElementClass)) &&
         (part.ID.empty() || part.ID == set.ElementID) && (part.Pseudo.empty() || part.Pseudo == set.Pseudo);
}

}  // namespace

// Each index lists sets by their place in the order; only sets below the top are listed, as
// they stood when a set was last put above them (a set is changed only while it is the top).
// Nearly every end tag closes the top and nearly no rule looks at ancestors, so a set is listed
// only once an index is asked (ListAll), not as soon as one is put above it: most never are.
struct TPropStack::TIndexes {
  using TIndex = TOrderIndex<TProperties>;
  TIndex Owners[PropCount];  // the sets that set the property themselves
  TIndex Current;            // the sets whose values hold: no end tag took out a set below them since
  // The sets whose values do not hold that have no link fonts: with those of Current, the sets a
  // set's link fonts may come from. Kept apart, so that a set whose values hold (nearly all) is
  // listed once.
  TIndex StaleWithoutLinkFonts;
  TIndex Links;            // sets of links (pseudo class "link") with link fonts
  TIndex EndingWithBlock;  // sets that the end of the block they were opened in closes
  // The sets that hand down to their children none of the values not inherited: all but those
  // that hand down all (HandsDownAll).
  TIndex Stops;
  std::unordered_map<std::string, TIndex> Keys;

  // The values of sets listed so far, each once, by their hash, with the master font of the first
  // set that had one: elements left open in turn (a B, an I, a U, ...) repeat a few sets of values
  // over and over, and each set alike one before keeps the one copy and font. A copy no set holds
  // any longer is let go once the list has doubled since it was last looked through, so the list
  // stays within twice the sets that hold its copies.
  struct TAlike {
    std::unique_ptr<TPropValues> Values;
    std::shared_ptr<TSetFonts> Font;
    uint32_t FontBackground;
    uint8_t Charset;
    TSharedText DefaultFontFamily;
  };
  std::unordered_multimap<size_t, TAlike> Alike;
  size_t AlikeSweepAt = 1024;

  void ShareAlike(TProperties& set);

  static void Put(TIndex& index, TProperties* set, bool listed, bool& wasListed) {
    if (listed == wasListed) return;
    if (listed)
      index.Insert(set->FPlace.Order, set);
    else
      index.Erase(set->FPlace.Order);
    wasListed = listed;
  }
};

namespace {
bool FontMadeAlike(const TProperties& a, uint32_t fontBackground, uint8_t charset, const std::string& defaultFamily) {
  return a.FontBackground == fontBackground && a.Charset == charset && a.DefaultFontFamily == defaultFamily;
}
}  // namespace

void TPropStack::TIndexes::ShareAlike(TProperties& set) {
  const size_t hash = std::as_const(set).Values.Hash();
  auto [first, last] = Alike.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    TAlike& alike = it->second;
    if (!std::as_const(set).Values.SameAs(*alike.Values)) continue;
    set.Values.Share(*alike.Values);
    // The font follows from the values and the three fields beside them.
    if (set.FFont && FontMadeAlike(set, alike.FontBackground, alike.Charset, alike.DefaultFontFamily)) {
      if (alike.Font)
        set.FFont = alike.Font;
      else
        alike.Font = set.FFont;
    }
    return;
  }
  if (Alike.size() >= AlikeSweepAt) {
    std::erase_if(Alike, [](const auto& entry) { return entry.second.Values->Alone(); });
    AlikeSweepAt = std::max<size_t>(1024, 2 * Alike.size());
  }
  auto values = std::make_unique<TPropValues>();
  values->Share(set.Values);
  Alike.emplace(hash, TAlike{std::move(values), set.FFont, set.FontBackground, set.Charset, set.DefaultFontFamily});
}

TPropStack::TPropStack() : FIndexes(std::make_unique<TIndexes>()) {}

TPropStack::~TPropStack() { Clear(); }

TProperties* TPropStack::NewSet(const std::string& tag, const TProperties& parent) {
  if (FSpare.empty()) return new TProperties(tag, parent);
  TProperties* set = FSpare.back();
  FSpare.pop_back();
  set->Renew(tag, parent);
  return set;
}

void TPropStack::Add(TProperties* set) {
  if (FTop) {
    ShareValues(FTop);
    // A set listed before is listed again as it now stands; one never listed waits with those
    // above it until an index is asked.
    if (FTop->FPlace.Listed) {
      TV_INVARIANT(!FUnlisted);
      List(FTop);
    } else if (!FUnlisted) {
      FUnlisted = FTop;
    }
  }
  set->FPlace = {};
  set->FPlace.Below = FTop;
  set->FPlace.Order = (FTop ? FTop->FPlace.Order : 0) + OrderGap;
  if (FTop) FTop->FPlace.Above = set;
  FTop = set;
  if (!FBottom) FBottom = set;
  ++FCount;
}

void TPropStack::InsertAbove(TProperties* below, TProperties* set) {
  if (below == FTop) {
    Add(set);
    return;
  }
  ListAll();
  List(below);
  TProperties* above = below->FPlace.Above;
  set->FPlace = {};
  set->FPlace.Order = below->FPlace.Order + 1;
  TV_INVARIANT(set->FPlace.Order < above->FPlace.Order);
  set->FPlace.Below = below;
  set->FPlace.Above = above;
  below->FPlace.Above = set;
  above->FPlace.Below = set;
  ++FCount;
}

void TPropStack::Remove(TProperties* set) {
  Unlist(set);
  TProperties *below = set->FPlace.Below, *above = set->FPlace.Above;
  // The sets waiting to be listed run from FUnlisted up to the top, which is never listed.
  if (set == FUnlisted)
    FUnlisted = above == FTop ? nullptr : above;
  else if (set == FTop && below == FUnlisted)
    FUnlisted = nullptr;
  (below ? below->FPlace.Above : FBottom) = above;
  (above ? above->FPlace.Below : FTop) = below;
  set->FPlace = {};
  --FCount;
  if (FSpare.size() < MaxSpareSets)
    FSpare.push_back(set);
  else
    delete set;
}

void TPropStack::RemoveAt(int32_t index) { Remove(At(index)); }

void TPropStack::Clear() {
  for (TProperties* set = FTop; set;) {
    TProperties* below = set->FPlace.Below;
    delete set;
    set = below;
  }
  // The spare sets too: they come from the node pool, which a parse should leave as it found it.
  for (TProperties* set : FSpare) delete set;
  FSpare.clear();
  FTop = FBottom = FUnlisted = nullptr;
  FCount = 0;
  FStyles = nullptr;
  FIndexes = std::make_unique<TIndexes>();
}

TProperties* TPropStack::At(int32_t index) const {
  TV_INVARIANT(index >= 0 && index < FCount);
  TProperties* set;
  if (index < FCount / 2) {
    set = FBottom;
    for (int32_t i = 0; i < index; ++i) set = set->FPlace.Above;
  } else {
    set = FTop;
    for (int32_t i = FCount - 1; i > index; --i) set = set->FPlace.Below;
  }
  return set;
}

TProperties* TPropStack::PropAt(int32_t index) { return Current(At(index)); }

TProperties* TPropStack::TopProp() { return Current(FTop); }

TProperties* TPropStack::Current(TProperties* set) {
  if (set && set->FPlace.Stale) Reinherit(set);
  return set;
}

TProperties* TPropStack::Nearest(const std::string& tag) {
  TV_PROBE(ModelSteps, 1);
  if (!FTop || FTop == FBottom) return nullptr;
  if (FTop->Tag == tag) return FTop;
  ListAll();
  auto found = FIndexes->Keys.find(tag);
  if (found == FIndexes->Keys.end()) return nullptr;
  TProperties* set = found->second.Below(FTop->FPlace.Order);
  return set == FBottom ? nullptr : set;
}

void TPropStack::RemoveAndReinherit(TProperties* set, TStyleList* styles) {
  const uint64_t order = set->FPlace.Order;
  const bool top = set == FTop;
  if (!top && styles) ListAll();
  Remove(set);
  if (!styles || top) return;
  // Every set above takes again what it does not set itself, when it is next read.
  FStyles = styles;
  FTop->FPlace.Stale = true;
  TIndexes::TIndex& current = FIndexes->Current;
  while (!current.Empty() && current.Last().Order > order) {
    TV_PROBE(ModelSteps, 1);
    TProperties* above = current.Last().Set;
    above->FPlace.Stale = true;
    TIndexes::Put(current, above, false, above->FPlace.ListedCurrent);
    TIndexes::Put(FIndexes->StaleWithoutLinkFonts, above, !above->LinkFonts, above->FPlace.ListedStaleWithoutLinkFonts);
  }
}

void TPropStack::ListAll() {
  for (TProperties* set = FUnlisted; set && set != FTop; set = set->FPlace.Above) List(set);
  FUnlisted = nullptr;
}

void TPropStack::List(TProperties* set) {
  auto& place = set->FPlace;
  place.Listed = true;
  const uint64_t own = OwnMask(*set);
  for (uint64_t changed = own ^ place.ListedOwn; changed; changed &= changed - 1) {
    const int32_t i = std::countr_zero(changed);
    if (own >> i & 1)
      FIndexes->Owners[i].Insert(place.Order, set);
    else
      FIndexes->Owners[i].Erase(place.Order);
  }
  place.ListedOwn = own;
  if (!place.ListedIdentity) {
    ForEachKey(*set, [&](const std::string& key) { FIndexes->Keys[key].Insert(place.Order, set); });
    place.ListedIdentity = true;
  }
  TIndexes::Put(FIndexes->Current, set, !place.Stale, place.ListedCurrent);
  TIndexes::Put(FIndexes->StaleWithoutLinkFonts, set, !set->LinkFonts && place.Stale,
                place.ListedStaleWithoutLinkFonts);
  TIndexes::Put(FIndexes->Links, set, set->LinkFonts && set->Pseudo == "link", place.ListedLink);
  TIndexes::Put(FIndexes->EndingWithBlock, set, place.EndsWithBlock, place.ListedEndsWithBlock);
  TIndexes::Put(FIndexes->Stops, set, !HandsDownAll(set->Tag.Text()), place.ListedStop);
}

void TPropStack::ShareValues(TProperties* set) {
  auto& place = set->FPlace;
  // A set no longer on top is seldom written again: one alike its parent (an element nested in
  // one of its kind, or one that changes nothing) keeps no copy of the values of its own.
  const TProperties* below = place.Below;
  if (!below || !std::as_const(*set).Values.SameAs(below->Values)) {
    // Else, on a deep stack, one alike a set listed before does.
    if (FCount >= ShareAlikeFrom) FIndexes->ShareAlike(*set);
    return;
  }
  set->Values.Share(below->Values);
  // Its font is then its parent's when what else a font is made of is the parent's too.
  if (set->FFont && below->FFont && set->FontBackground == below->FontBackground && set->Charset == below->Charset &&
      set->DefaultFontFamily == below->DefaultFontFamily)
    set->FFont = below->FFont;
}

void TPropStack::Unlist(TProperties* set) {
  auto& place = set->FPlace;
  for (uint64_t own = place.ListedOwn; own; own &= own - 1) FIndexes->Owners[std::countr_zero(own)].Erase(place.Order);
  if (place.ListedIdentity)
    ForEachKey(*set, [&](const std::string& key) {
      auto found = FIndexes->Keys.find(key);
      // The keys are those it was listed by: an element's identity is set before a set is put
      // above it, and never again.
      if (!TV_INVARIANT(found != FIndexes->Keys.end())) return;
      found->second.Erase(place.Order);
      if (found->second.Empty()) FIndexes->Keys.erase(found);
    });
  if (place.ListedCurrent) FIndexes->Current.Erase(place.Order);
  if (place.ListedStaleWithoutLinkFonts) FIndexes->StaleWithoutLinkFonts.Erase(place.Order);
  if (place.ListedLink) FIndexes->Links.Erase(place.Order);
  if (place.ListedEndsWithBlock) FIndexes->EndingWithBlock.Erase(place.Order);
  if (place.ListedStop) FIndexes->Stops.Erase(place.Order);
}

// The set inherits again from its parent as it would have when each end tag took out a set below
// it, the sets between inheriting again before it (TProperties::Inherit): each inherited value it
// does not set itself comes from the nearest set below that sets it or whose values still hold;
// each value not inherited comes so only through parents that hand down all they hold (SPAN,
// THEAD, ...), a SPAN's border style not even so, and is else not given; a table's word wrap under
// another parent is "normal". Its font is made again; its link fonts are its parent's when the
// parent has some, else they go, unless it is a link, which builds its own.
void TPropStack::Reinherit(TProperties* set) {
  ListAll();
  auto& place = set->FPlace;
  const uint64_t order = place.Order;
  TProperties* current = FIndexes->Current.Below(order);
  if (!TV_INVARIANT(current)) current = FBottom;
  const uint64_t currentOrder = current->FPlace.Order;
  // Values not inherited come from no set at or below the nearest that does not hand them down,
  // nor a border style from a SPAN or below one.
  const TProperties* parent = place.Below;
  const bool handsDown = HandsDownAll(parent->Tag.Text());
  uint64_t stopOrder = parent->FPlace.Order, spanOrder = 0;
  if (handsDown) {
    const TProperties* stop = FIndexes->Stops.Below(order);
    stopOrder = stop ? stop->FPlace.Order : 0;
    if (auto spans = FIndexes->Keys.find("span"); spans != FIndexes->Keys.end())
      if (const TProperties* span = spans->second.Below(order)) spanOrder = span->FPlace.Order;
  }
  const bool tableWraps = !handsDown && set->Tag == "table";
  const TPropValue notGiven(NotGiven), unassigned;
  for (int32_t i = 0; i < PropCount; ++i) {
    if (set->SetByElement[i]) continue;
    TV_PROBE(ModelSteps, 1);
    const TIndexes::TIndex& owners = FIndexes->Owners[i];
    TProperties* from = current;
    if (!owners.Empty() && owners.Last().Order > currentOrder)
      if (TProperties* owner = owners.Below(order); owner && owner->FPlace.Order > currentOrder) from = owner;
    const uint64_t fromOrder = from->FPlace.Order;
    if (i == Prop::WordWrap && tableWraps)
      set->Assign(i, TPropValue(std::string("normal")));
    else if (IsInheritedIndex(i))
      set->Assign(i, std::as_const(*from).Values[i]);
    else if (fromOrder <= stopOrder || (i == Prop::BorderStyle && fromOrder <= spanOrder))
      set->Assign(i, i >= Prop::MarginTop && i <= Prop::Left ? notGiven : unassigned);
    else
      set->Assign(i, std::as_const(*from).Values[i]);
  }
  place.Stale = false;
  TIndexes::Put(FIndexes->Current, set, true, place.ListedCurrent);
  TIndexes::Put(FIndexes->StaleWithoutLinkFonts, set, false, place.ListedStaleWithoutLinkFonts);
  set->FFont.reset();
  if (!set->LinkFonts) return;
  // The parent's link fonts: those of the nearest set that holds its own, when it has some and
  // every set between has link fonts too; else those a link between them builds anew.
  TProperties* stop = current;
  if (TProperties* stale = FIndexes->StaleWithoutLinkFonts.Below(order);
      stale && stale->FPlace.Order > stop->FPlace.Order)
    stop = stale;
  const TFontInfoArray* parentFonts = nullptr;
  if (!stop->FPlace.Stale && stop->UseLinkFonts && stop->LinkFonts) {
    parentFonts = stop->LinkFonts;
  } else {
    const TIndexes::TIndex::TEntry* link = FIndexes->Links.Above(stop->FPlace.Order);
    if (link && link->Order < order) parentFonts = Current(link->Set)->LinkFonts;
  }
  if (parentFonts) {
    set->LinkFonts->Assign(*parentFonts);
  } else if (set->Pseudo != "link") {
    delete set->LinkFonts;
    set->LinkFonts = nullptr;
    set->UseLinkFonts = false;
    TIndexes::Put(FIndexes->Links, set, false, place.ListedLink);
  } else if (TV_INVARIANT(FStyles)) {
    set->BuildLinkFonts(*FStyles);
  }
}

void TPropStack::EndWithBlock(TProperties* set) { set->FPlace.EndsWithBlock = true; }

TProperties* TPropStack::NearestEndingWithBlock(TProperties* block) {
  if (FTop == block) return nullptr;
  if (FTop->FPlace.EndsWithBlock) return FTop;
  ListAll();
  const TIndexes::TIndex& ending = FIndexes->EndingWithBlock;
  if (ending.Empty() || ending.Last().Order <= block->FPlace.Order) return nullptr;
  return ending.Last().Set;
}

bool TPropStack::AncestorsMatch(const std::vector<TContextPart>& parts) {
  if (!FTop || parts.size() < 2) return false;
  size_t i = 1;
  bool direct = parts[0].DirectChild;
  for (TProperties* at = FTop->FPlace.Below; at && at != FBottom && i < parts.size();) {
    const TContextPart& part = parts[i];
    TProperties* match = nullptr;
    if (direct) {
      TV_PROBE(ModelSteps, 1);
      if (!PartMatches(part, *at)) return false;
      match = at;
    } else {
      match = NearestMatch(part, at);
      if (!match) return false;
    }
    if (i == parts.size() - 1) return true;
    direct = part.DirectChild;
    ++i;
    at = match->FPlace.Below;
  }
  return false;
}

TProperties* TPropStack::NearestMatch(const TContextPart& part, TProperties* at) {
  const std::string key = PartKey(part);
  if (key.empty()) return at;
  ListAll();
  auto found = FIndexes->Keys.find(key);
  // Sets at and below "at" are listed: only the top is not, and the walk starts below it.
  if (found == FIndexes->Keys.end()) return nullptr;
  TProperties* match = nullptr;
  found->second.WalkDown(at->FPlace.Order, [&](TProperties* set) {
    TV_PROBE(ModelSteps, 1);
    if (set == FBottom) return true;
    if (!PartMatches(part, *set)) return false;
    match = set;
    return true;
  });
  return match;
}
