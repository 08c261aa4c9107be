// The properties of one style: setting, inheriting and reading them, and box values in pixels.
#include "html/HtmlStyles/HtmlProperties.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "html/HtmlStyles/HtmlStyleList.h"
#include "html/HtmlStyles/HtmlStyleNumbers.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/SysUtils.h"

using namespace styles_internal;

// ---- style properties ----

namespace {

// The order is that of the Prop indexes, since PropertyIndex returns a name's place here and
// AssignProp switches on that number. Other code counts on it too: the style of a side stands
// eight places after its width, with border-top-width at 19 and border-top-style at 27, and the
// box values run without a break from background-color to left.
const char* const PropNames[PropCount] = {"font-family",
                                          "font-size",
                                          "font-style",
                                          "font-weight",
                                          "text-align",
                                          "text-decoration",
                                          "letter-spacing",
                                          "border-style",
                                          "color",
                                          "background-color",
                                          "border-color",
                                          "margin-top",
                                          "margin-right",
                                          "margin-bottom",
                                          "margin-left",
                                          "padding-top",
                                          "padding-right",
                                          "padding-bottom",
                                          "padding-left",
                                          "border-top-width",
                                          "border-right-width",
                                          "border-bottom-width",
                                          "border-left-width",
                                          "border-top-color",
                                          "border-right-color",
                                          "border-bottom-color",
                                          "border-left-color",
                                          "border-top-style",
                                          "border-right-style",
                                          "border-bottom-style",
                                          "border-left-style",
                                          "width",
                                          "height",
                                          "top",
                                          "bottom",
                                          "right",
                                          "left",
                                          "visibility",
                                          "line-height",
                                          "background-image",
                                          "background-position",
                                          "background-repeat",
                                          "background-attachment",
                                          "vertical-align",
                                          "position",
                                          "z-index",
                                          "list-style-type",
                                          "list-style-image",
                                          "float",
                                          "clear",
                                          "text-indent",
                                          "page-break-before",
                                          "page-break-after",
                                          "page-break-inside",
                                          "text-transform",
                                          "word-wrap",
                                          "font-variant",
                                          "border-collapse",
                                          "overflow",
                                          "display"};

// Number of the set made or renewed last. Both constructors and Renew take the next one, so a set
// given out again does not keep its former serial.
int32_t GSerial = 0;

// Leaves an empty value, which is not the same as a NotGiven number in a comparison.
void ClearValue(TPropValue& value) { value = TPropValue(); }

}  // namespace

// Compares letter for letter, so the name must already be in lower case. On an unknown name index
// is left as it was and must not be read.
bool PropertyIndex(std::string_view name, int32_t& index) {
  for (int32_t i = 0; i < PropCount; ++i) {
    if (name == PropNames[i]) {
      index = i;
      return true;
    }
  }
  return false;
}

// The place of the word is cast straight to the enumeration, so the list must keep the order of
// BorderStyleCode: "dashed" is found at 6 and becomes code 6. An unknown or empty word gives
// bssNone.
BorderStyleCode BorderStyleFromString(std::string_view s) {
  static const char* const words[] = {"none",  "solid",  "inset",  "outset", "groove",
                                      "ridge", "dashed", "dotted", "double"};
  for (int i = 0; i < 9; ++i)
    if (s == words[i]) return static_cast<BorderStyleCode>(i);
  return bssNone;
}

// Unlike the readers of style values below, this one ignores case. "center" gives the same AMiddle
// as "middle", and an unknown word gives ANone, so a caller cannot tell it from no alignment.
ElementAlign AlignmentFromString(std::string_view text) {
  std::string s = LowerCase(std::string(text));
  if (s == "top") return ATop;
  if (s == "middle" || s == "absmiddle" || s == "center") return AMiddle;
  if (s == "baseline") return ABaseline;
  if (s == "bottom") return ABottom;
  if (s == "left") return ALeft;
  if (s == "right") return ARight;
  if (s == "justify") return AJustify;
  return ANone;
}

// From url("a.png") the part after the bracket is taken, then cut at the first closing bracket,
// then freed of its quotes, which leaves a.png. Without a closing bracket the rest of the text is
// taken. A value without "url(" gives an empty string.
std::string ExtractUrl(const TPropValue& value) {
  const std::string& s = TextOf(value);
  size_t p = s.find("url(");
  if (p == std::string::npos) return "";
  std::string url = s.substr(p + 4);
  url = url.substr(0, url.find(')'));
  if (url.size() > 2 && (url[0] == '"' || url[0] == '\'')) url = url.substr(1, url.size() - 2);
  return url;
}

// A function static, so the reference handed out stays valid and does not depend on the order in
// which globals are made.
const std::string& TSharedText::Empty() {
  static const std::string empty;
  return empty;
}

TSharedText TSharedText::Name(std::string_view name) {
  if (name.empty()) return {};
  // Names of elements, classes and pseudo classes: a page has a few dozen, kept for the thread's life. Sets are made
  // on the viewer's thread only, as their counts are plain ones.
  thread_local std::unordered_map<std::string_view, TSharedText> names;
  auto found = names.find(name);
  if (found != names.end()) return found->second;
  // The key put into the map below views the characters of this text and holds none of its own.
  // The entry's copy must therefore refer to the same characters and keep them alive as long as
  // the entry stands.
  TSharedText text(name);
  // A page of made-up names shares none beyond the first few thousand.
  if (names.size() < 4096) names.emplace(std::string_view(text.Text()), text);
  return text;
}

// The text block starts with a count of one, which stands for this value as its first holder.
TPropValue::TPropValue(std::string text) : FKind(kText) { FData.Text = new TText{1, std::move(text)}; }

// Throws in place of returning. The result type lets a call stand in an expression that yields a
// number.
int32_t TPropValue::WrongKind() { throw std::logic_error("a property value of another kind"); }

bool operator==(const TPropValue& a, const TPropValue& b) {
  if (a.FKind != b.FKind) return false;
  switch (a.FKind) {
    case TPropValue::kText:
      // Values that share one text block are settled by the pointers, without a walk over the
      // letters.
      return a.FData.Text == b.FData.Text || a.FData.Text->Text == b.FData.Text->Text;
    case TPropValue::kInt:
      return a.FData.Int == b.FData.Int;
    case TPropValue::kFloat:
      return a.FData.Float == b.FData.Float;
    default:
      return true;
  }
}

// Must agree with the comparison above: whatever compares equal has to hash alike. The constants
// mixed into the numbers set the two number kinds apart, and an empty value hashes to 0.
size_t HashOf(const TPropValue& v) {
  switch (v.FKind) {
    case TPropValue::kText:
      return std::hash<std::string>{}(v.FData.Text->Text);
    case TPropValue::kInt:
      return std::hash<int32_t>{}(v.FData.Int) ^ 0x5bd1e995u;
    case TPropValue::kFloat:
      // 0.0 and -0.0 are equal, so they hash alike.
      return std::hash<double>{}(v.FData.Float == 0 ? 0.0 : v.FData.Float) ^ 0x27d4eb2du;
    default:
      return 0;
  }
}

// The block that groups point at before anything is written. Its count of -1 is not 1, so Alone
// does not take it for a block with a single holder.
TPropValues::TBlock* TPropValues::Unassigned() {
  // Made once and kept for the program's life; no group has more values.
  static TBlock* const block = [] {
    // One block stands in for more than one group, and Own copies as many values from it as the
    // group has. It therefore needs room for the largest group, whatever group its header names.
    constexpr size_t most = std::max({kSizes[pgInherited], kSizes[pgBox], kSizes[pgOther]});
    void* storage = ::operator new(sizeof(TBlock) + most * sizeof(TPropValue));
    auto* made = new (storage) TBlock{-1, pgOther};
    std::uninitialized_value_construct_n(made->Values(), most);
    return made;
  }();
  return block;
}

// The box group starts from values that say NotGiven and not from empty ones, so that a margin or
// width nobody has set is told from a set one without being written first.
TPropValues::TBlock* TPropValues::BoxNotGiven() {
  static TBlock* const block = [] {
    void* storage = ::operator new(sizeof(TBlock) + kSizes[pgBox] * sizeof(TPropValue));
    auto* made = new (storage) TBlock{-1, pgBox};
    std::uninitialized_fill_n(made->Values(), kSizes[pgBox], TPropValue(NotGiven));
    return made;
  }();
  return block;
}

TPropValues::TPropValues() noexcept : FBlocks{Unassigned(), BoxNotGiven(), Unassigned()} {}

// Points at the other set's blocks and raises their counts. The values themselves stay where they
// are until one of the sets writes.
TPropValues::TPropValues(TShare, const TPropValues& other) noexcept {
  for (int32_t g = 0; g < pgCount; ++g) Retain(FBlocks[g] = other.FBlocks[g]);
}

TPropValues::~TPropValues() {
  for (TBlock* block : FBlocks) Release(block);
}

// Takes the size from the group in the header and hands back as many bytes as Own asked for. The
// two standing blocks above come from operator new and not from the pool, so they must not end
// here.
void TPropValues::Free(TBlock* block) {
  const size_t count = kSizes[block->Group];
  std::destroy_n(block->Values(), count);
  block->~TBlock();
  nodepool::Release(block, sizeof(TBlock) + count * sizeof(TPropValue));
}

// Gives this set a block of its own for one group, which has to happen before a value in a shared
// block is written. Otherwise the write would show in the other sets that hold the block.
void TPropValues::Own(TPropGroup group) {
  // Each value made as a copy of the shared one, not made empty and then assigned.
  const size_t count = kSizes[group];
  ValuesCopied += count;
  auto* block = new (nodepool::Allocate(sizeof(TBlock) + count * sizeof(TPropValue))) TBlock{1, group};
  std::uninitialized_copy_n(std::as_const(*FBlocks[group]).Values(), count, block->Values());
  // Let go only after the copy, as this may be the last hold on the old block. The new block
  // already counts this set as its one holder.
  Release(FBlocks[group]);
  FBlocks[group] = block;
}

// Goes by the values in the order of their indexes and not by the blocks, so two sets with equal
// values in different blocks hash alike.
size_t TPropValues::Hash() const {
  ValuesLookedAt += PropCount;
  size_t hash = 0;
  for (int32_t i = 0; i < PropCount; ++i) hash = hash * 1000003u ^ HashOf((*this)[i]);
  return hash;
}

// A group held in common is equal without a look at its values, so sets that have hardly parted
// from each other compare quickly. The counter grows just for values really compared.
bool TPropValues::SameAs(const TPropValues& other) const {
  for (int32_t g = 0; g < pgCount; ++g) {
    const TBlock *mine = FBlocks[g], *theirs = other.FBlocks[g];
    if (mine == theirs) continue;
    for (size_t i = 0; i < kSizes[g]; ++i) {
      ++ValuesLookedAt;
      if (!(mine->Values()[i] == theirs->Values()[i])) return false;
    }
  }
  return true;
}

// The same test for chosen properties. The table of places turns a property index into its group
// and the slot within that group, and an empty list of indexes gives true.
bool TPropValues::SameAt(const TPropValues& other, std::span<const int32_t> indexes) const {
  for (const int32_t i : indexes) {
    const TPlace place = kPlaces[i];
    const TBlock *mine = FBlocks[place.Group], *theirs = other.FBlocks[place.Group];
    if (mine == theirs) continue;
    ++ValuesLookedAt;
    if (!(mine->Values()[place.Slot] == theirs->Values()[place.Slot])) return false;
  }
  return true;
}

void TPropValues::Share(const TPropValues& other) {
  for (int32_t g = 0; g < pgCount; ++g) Take(static_cast<TPropGroup>(g), other.FBlocks[g]);
}

// What a child gets from an ordinary parent: the inherited group is shared, while the box group
// falls back to NotGiven and the remaining group to empty values. A parent's margin is thus not
// applied again to its children.
void TPropValues::ShareInherited(const TPropValues& parent) {
  Take(pgInherited, parent.FBlocks[pgInherited]);
  Take(pgBox, BoxNotGiven());
  Take(pgOther, Unassigned());
}

// True as soon as one group has this set as its sole holder. It does not say that the whole set is
// unshared.
bool TPropValues::Alone() const {
  return std::any_of(std::begin(FBlocks), std::end(FBlocks), [](const TBlock* block) { return block->Refs == 1; });
}

TProperties::TProperties() : Serial(++GSerial) {
  // The box values stand as NotGiven already.
  Values[Prop::ZIndex] = 0;
}

TProperties::TProperties(const std::string& tag, const TProperties& parent)
    : Serial(++GSerial), Values(TPropValues::TShare{}, parent.Values) {
  // Inherit defines every value, as Renew has it.
  Inherit(tag, parent);
}

// The parent must be another set than this one: the tag, link fonts and flags are wiped before
// Inherit reads them from the parent. Tag stays empty afterwards, as Inherit looks at the tag it
// is given but does not store it.
void TProperties::Renew(const std::string& tag, const TProperties& parent) {
  // Inherit defines every value; the rest is set as a new set has it.
  UseLinkFonts = false;
  for (TSharedText* text : {&DefaultFontFamily, &Tag, &ElementClass, &ElementID, &Pseudo, &Title}) text->clear();
  InlineStyle = nullptr;
  FontBackground = clNone;
  Charset = 0;
  CodePage = 1252;
  EmSize = 0;
  ExSize = 0;
  SetByElement.reset();
  // Deleted and nulled before Inherit, which makes a new array if the parent uses link fonts and
  // would otherwise fill the stale pointer.
  delete LinkFonts;
  LinkFonts = nullptr;
  Serial = ++GSerial;
  FFont.reset();
  Inherit(tag, parent);
}

// Each set owns its array of link fonts, which is why Inherit copies the parent's contents and not
// its pointer.
TProperties::~TProperties() { delete LinkFonts; }

// Carries over the values alone. Tag, character set, fonts and the SetByElement marks stay as they
// are in this set.
void TProperties::CopyFrom(const TProperties& source) {
  for (int32_t i = 0; i < PropCount; ++i) Values[i] = source.Values[i];
}

// The code page is worked out from the character set by AssignCharSet and not copied. The tag
// "default" is not among those of HandsDownAll, so a set made from this one takes just the
// inherited group.
void TProperties::CopyDefaults(const TProperties& defaults) {
  CopyFrom(defaults);
  AssignCharSet(defaults.Charset);
  DefaultFontFamily = defaults.DefaultFontFamily;
  Tag = "default";
}

// Elements whose children take over every group of values, box values included. The names are
// compared in lower case.
bool HandsDownAll(std::string_view tag) { return tag == "span" || tag == "thead" || tag == "tbody" || tag == "tfoot"; }

void TProperties::Inherit(const std::string& tag, const TProperties& parent) {
  // Which of the ways below applies depends on the tags only, so it is decided once, not per value.
  // A value not taken from the parent is not given, as in a new set: a set given out again
  // (Renew) is thus wholly defined here. No value is copied: the set shares the parent's groups
  // of values, or the groups of values not given, until it writes one.
  const std::string_view parentTag = parent.Tag.Text();
  if (HandsDownAll(parentTag)) {
    Values.Share(parent.Values);
    // Children of a table row group also take the marks of what the element itself set, so
    // GetBackgroundColor reports the group's colour for them as well. Children of a span get no
    // marks and lose the border style. That value is looked at through a const view first, so the
    // shared group is copied only if there is something to clear.
    if (parentTag != "span")
      SetByElement = parent.SetByElement;
    else if (IsGiven(std::as_const(Values)[Prop::BorderStyle]))
      ClearValue(Values[Prop::BorderStyle]);
  } else {
    Values.ShareInherited(parent.Values);
    // A table starts with normal wrapping even inside a parent that breaks words, since word-wrap
    // would otherwise come down with the inherited values.
    if (std::string_view(tag) == "table") Assign(Prop::WordWrap, TPropValue(std::string("normal")));
  }
  DefaultFontFamily = parent.DefaultFontFamily;
  FontBackground = parent.FontBackground;
  Charset = parent.Charset;
  CodePage = parent.CodePage;
  Title = parent.Title;
  UseLinkFonts = parent.UseLinkFonts;
  if (UseLinkFonts) {
    // An array already there is reused. The contents are copied, because the parent deletes its
    // own array and later changes to link fonts must stay within one set.
    if (!LinkFonts) LinkFonts = new TFontInfoArray;
    if (parent.LinkFonts) LinkFonts->Assign(*parent.LinkFonts);
  }
  EmSize = parent.EmSize;
  ExSize = EmSize / 2;
}

// Turns the text of a declaration into the kind of value the readers expect: colours, visibility
// and text-transform become whole numbers, the rest stays text. What happens to an unreadable text
// differs by property: some fall back to a default, others keep the value they had.
void TProperties::AssignProp(int32_t i, const std::string& t) {
  uint32_t c;
  switch (i) {
    // Written to the sides as well, because GetBoxValues reads the four side styles while
    // GetBorderStyle reads this one value.
    case Prop::BorderStyle:
      for (int32_t k : {Prop::BorderStyle, Prop::BorderTopStyle, Prop::BorderRightStyle, Prop::BorderBottomStyle,
                        Prop::BorderLeftStyle})
        Values[k] = t;
      break;
    // An unreadable colour still replaces the old value: text turns to 0, which is black, and a
    // background to clNone.
    case Prop::Color:
    case Prop::BackgroundColor:
      if (ColorFromString(t, false, c))
        Values[i] = static_cast<int32_t>(c);
      else
        Values[i] = static_cast<int32_t>(i == Prop::Color ? 0 : clNone);
      break;
    // An unreadable colour leaves all five values alone, so a bad declaration does not undo an
    // earlier good one.
    case Prop::BorderColor:
      if (ColorFromString(t, false, c))
        for (int32_t k : {Prop::BorderColor, Prop::BorderTopColor, Prop::BorderRightColor, Prop::BorderBottomColor,
                          Prop::BorderLeftColor})
          Values[k] = static_cast<int32_t>(c);
      break;
    case Prop::BorderTopColor:
    case Prop::BorderRightColor:
    case Prop::BorderBottomColor:
    case Prop::BorderLeftColor:
      if (ColorFromString(t, false, c)) Values[i] = static_cast<int32_t>(c);
      break;
    // A side with a border also marks the common style, so that GetBorderStyle sees it. "none"
    // changes its own side only: after a solid top and a left of "none" the common style is still
    // solid.
    case Prop::BorderTopStyle:
    case Prop::BorderRightStyle:
    case Prop::BorderBottomStyle:
    case Prop::BorderLeftStyle:
      if (t != "none") Values[Prop::BorderStyle] = t;
      Values[i] = t;
      break;
    // 2 is visible and 1 is hidden, the codes GetVisibility gives back. Any other word keeps the
    // value that was there, which may be an inherited one.
    case Prop::Visibility:
      if (t == "visible")
        Values[i] = 2;
      else if (t == "hidden")
        Values[i] = 1;
      break;
    // 1 is upper case, 2 lower case, and any other word 0, which also ends an inherited
    // transformation.
    case Prop::TextTransform:
      Values[i] = t == "uppercase" ? 1 : t == "lowercase" ? 2 : 0;
      break;
    // Anything but "break-word" counts as normal, so an unknown word replaces an inherited value
    // here.
    case Prop::WordWrap:
      Values[i] = std::string(t == "break-word" ? "break-word" : "normal");
      break;
    case Prop::FontVariant:
      if (t == "small-caps" || t == "normal") Values[i] = t;
      break;
    default:
      Values[i] = t;
  }
}

// A declaration with an unknown property name is dropped without notice.
void TProperties::AssignPropByName(const std::string& name, const std::string& text) {
  int32_t i;
  if (PropertyIndex(name, i)) AssignProp(i, text);
}

// The first attribute to set a property wins: once it is marked in SetByElement, later calls for
// it do nothing. The mark also makes GetBackgroundColor and GetOriginalColor report the colour as
// the element's own.
void TProperties::SetFromAttribute(const TPropValue& value, int32_t index) {
  if (SetByElement[index]) return;
  Assign(index, value);
  SetByElement[index] = true;
  if (!UseLinkFonts || !LinkFonts) return;
  // Link fonts are kept apart from the values, so a family, size or colour has to be carried into
  // each of them. A size given as text leaves the font's size as it was, and so does a colour that
  // is not a number.
  for (ThtFontInfo& f : LinkFonts->Fonts) {
    if (index == Prop::FontFamily)
      f.Name = TextOf(value);
    else if (index == Prop::FontSize)
      f.Size = IsFloat(value) ? FloatOf(value) : IsInt(value) ? IntOf(value) : f.Size;
    else if (index == Prop::Color && IsInt(value))
      f.Color = static_cast<uint32_t>(IntOf(value));
  }
}

namespace {
// For example, 204 gives 1251. A character set missing from the table, such as 200, leaves the
// current code page in force.
int32_t CodePageOfCharset(uint8_t charset, int32_t current) {
  static const std::pair<uint8_t, int32_t> table[] = {{0, 1252},   {1, 0},      {2, 0},      {77, 2},     {128, 932},
                                                      {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253},
                                                      {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
                                                      {204, 1251}, {222, 874},  {238, 1250}, {255, 1}};
  for (auto [cs, cp] : table)
    if (cs == charset) return cp;
  return current;
}
}  // namespace

void TProperties::AssignCharSet(uint8_t charset) {
  // The one character set that is not stored as itself: it becomes 238 but with code page 28592,
  // where 238 asked for directly gives 1250.
  if (charset == 31) {
    Charset = 238;
    CodePage = 28592;
  } else {
    // The font system answers every requested character set as itself.
    Charset = charset;
    CodePage = CodePageOfCharset(charset, CodePage);
  }
  // Done after the branches, so the link fonts get the character set that was stored and not the
  // one asked for.
  if (LinkFonts)
    for (ThtFontInfo& f : LinkFonts->Fonts) f.Charset = Charset;
}

void TProperties::AssignUTF8() {
  CodePage = CP_UTF8;
  Charset = 0;
}

// Returns the background colour of the values, inherited or not, and clNone if there is none.
// FontBackground changes only if the element set the colour itself; otherwise it keeps what came
// from the parent. The const view keeps the read from giving the set a block of its own.
uint32_t TProperties::SetFontBackground() {
  const TPropValue& v = std::as_const(Values)[Prop::BackgroundColor];
  if (!IsInt(v)) return clNone;
  uint32_t c = static_cast<uint32_t>(IntOf(v));
  if (SetByElement[Prop::BackgroundColor]) FontBackground = c;
  return c;
}

// True with an empty url means that "none" was declared, which lets a caller take an image away.
// False means that no usable image was given.
bool TProperties::GetBackgroundImage(std::string& url) const {
  const TPropValue& v = Values[Prop::BackgroundImage];
  if (!IsText(v)) return false;
  if (TextOf(v) == "none") {
    url.clear();
    return true;
  }
  url = ExtractUrl(v);
  return !url.empty();
}

// The kinds are 0 top, 1 centre, 2 bottom, 3 left, 4 right, 5 a percentage and 6 a length. Value
// is worked out for the last two.
BackgroundPosition TProperties::GetBackgroundPos(int32_t emSize, int32_t exSize) const {
  BackgroundPosition result;
  const TPropValue& v = Values[Prop::BackgroundPosition];
  if (IsText(v)) {
    std::string t = Trim(TextOf(v));
    std::vector<std::string> words;
    size_t blank = t.find(' ');
    // Split at the first blank only. Whatever follows, further blanks included, counts as the
    // second word.
    if (blank != std::string::npos)
      words = {t.substr(0, blank), Trim(t.substr(blank + 1)).substr(0, 255)};
    else
      words = {t};
    // Words fill X and then Y, unless a keyword names its axis. In "top left", top goes to Y and
    // leaves X still to be filled, so left lands there.
    bool onX = true, lastWasVertical = false;
    for (const std::string& word : words) {
      TPositionRec& current = onX ? result.X : result.Y;
      bool stayOnX = false;
      lastWasVertical = false;
      // Taken for a length until one of the tests below finds something else.
      current.Kind = 6;
      if (word == "center")
        current.Kind = 1;
      else if (word.find('%') != std::string::npos)
        current.Kind = 5;
      else if (word == "left" || word == "right") {
        // The first word went to X although it belongs to Y. With "center left" the centre moves
        // over to Y and X becomes left.
        if (!onX) result.Y = result.X;
        result.X.Kind = word == "left" ? 3 : 4;
      } else if (word == "top" || word == "bottom") {
        result.Y.Kind = word == "top" ? 0 : 2;
        stayOnX = onX;
        lastWasVertical = true;
      }
      // A percentage is taken of 100, so Value holds the percentage itself, 25 for "25%", and can
      // be applied once the size of the area is known.
      if (current.Kind == 5 || current.Kind == 6) current.Value = LengthToPixels(word, false, 100, emSize, exSize, 0);
      onX = stayOnX;
    }
    // With a single word the other axis is centred: "top" centres X, while "left" or "25%" centres
    // Y.
    if (words.size() == 1) {
      if (lastWasVertical)
        result.X.Kind = 1;
      else
        result.Y.Kind = 1;
    }
  }
  // Each word switches off the axis that is not to be tiled. Any other text, an empty one
  // included, leaves both as they were made.
  std::string repeat = Trim(TextOf(Values[Prop::BackgroundRepeat]));
  if (repeat == "no-repeat")
    result.X.Repeat = result.Y.Repeat = false;
  else if (repeat == "repeat-x")
    result.Y.Repeat = false;
  else if (repeat == "repeat-y")
    result.X.Repeat = false;
  result.X.Fixed = result.Y.Fixed = Trim(TextOf(Values[Prop::BackgroundAttachment])) == "fixed";
  return result;
}

// On an unknown or missing value align keeps what the caller put there, so a default can be set
// before the call.
bool TProperties::GetVertAlign(ElementAlign& align) const {
  const std::string& s = TextOf(Values[Prop::VerticalAlign]);
  if (s == "top" || s == "text-top")
    align = ATop;
  else if (s == "middle")
    align = AMiddle;
  else if (s == "baseline")
    align = ABaseline;
  else if (s == "bottom")
    align = ABottom;
  else if (s == "sub")
    align = ASub;
  else if (s == "super")
    align = ASuper;
  else
    return false;
  return true;
}

// "none" is an answer of its own: it returns true with ANone, whereas a missing value returns
// false and leaves align alone.
bool TProperties::GetFloat(ElementAlign& align) const {
  const std::string& s = TextOf(Values[Prop::Float]);
  if (s == "left")
    align = ALeft;
  else if (s == "right")
    align = ARight;
  else if (s == "none")
    align = ANone;
  else
    return false;
  return true;
}

// Can be read once: the value is emptied on the way, so a second call returns false and the same
// clear is not applied twice. The codes are 1 left, 2 right, 3 both and 0 none. An unknown word is
// emptied too, but returns false.
bool TProperties::GetClear(uint8_t& clear) {
  // Read before it is written: a set that shares its values keeps sharing them when it has none.
  if (!IsText(std::as_const(Values)[Prop::Clear])) return false;
  TPropValue& v = Values[Prop::Clear];
  // A copy and not a reference, since the next line lets go of the text it comes from.
  std::string s = TextOf(v);
  v = TPropValue();
  if (s == "left")
    clear = 1;
  else if (s == "right")
    clear = 2;
  else if (s == "both")
    clear = 3;
  else if (s == "none")
    clear = 0;
  else
    return false;
  return true;
}

// The result is the place in the list, so "decimal" gives 2 and "square" 7. An unknown or missing
// type gives 0, the same as "blank".
int32_t TProperties::GetListStyleType() const {
  static const char* const words[] = {"blank",       "circle", "decimal", "disc",        "lower-alpha",
                                      "lower-roman", "none",   "square",  "upper-alpha", "upper-roman"};
  const std::string& s = TextOf(Values[Prop::ListStyleType]);
  for (int32_t i = 0; i < 10; ++i)
    if (s == words[i]) return i;
  return 0;
}

std::string TProperties::GetListStyleImage() const { return ExtractUrl(Values[Prop::ListStyleImage]); }

// 1 is absolute and 2 relative. Every other text, such as "static", gives 0.
int32_t TProperties::GetPosition() const {
  const std::string& s = TextOf(Values[Prop::Position]);
  return s == "absolute" ? 1 : s == "relative" ? 2 : 0;
}

// Hidden only for a stored 1; an empty value counts as visible.
int32_t TProperties::GetVisibility() const {
  const TPropValue& v = Values[Prop::Visibility];
  return IsInt(v) && IntOf(v) == 1 ? 1 : 2;
}

// The value is a number where the constructor set it and text where a declaration did, since
// AssignProp stores z-index unread. Text that is no number counts as 0.
int32_t TProperties::GetZIndex() const {
  const TPropValue& v = Values[Prop::ZIndex];
  if (IsInt(v)) return IntOf(v);
  if (IsText(v)) return StrToIntDef(Trim(TextOf(v)), 0);
  return 0;
}

// -1 stands for no line height given. A bare number is a factor of the font height: 1.5 at a
// height of 16 gives 24. Anything else is read as a length, with EmSize as the base for
// percentages.
int32_t TProperties::GetLineHeight(int32_t fontHeight) const {
  const TPropValue& v = Values[Prop::LineHeight];
  if (!IsText(v)) return -1;
  double n;
  if (WholeNumber(TextOf(v), n)) {
    // Held within the page extent while still a floating number, as a huge factor would not fit
    // the whole number it is rounded to.
    const double most = kMaxPageExtent;
    return RoundInt(std::clamp(fontHeight * n, -most, most));
  }
  return LengthToPixels(TextOf(v), true, EmSize, EmSize, ExSize, -1);
}

// With percent set, the result is the percentage itself, 10 for "10%", and the caller has to apply
// it to its own width. Otherwise it is in pixels.
int32_t TProperties::GetTextIndent(bool& percent) const {
  percent = false;
  const TPropValue& v = Values[Prop::TextIndent];
  if (!IsText(v)) return 0;
  if (TextOf(v).find('%') != std::string::npos) {
    percent = true;
    return LengthToPixels(TextOf(v), true, 100, 0, 0, 0);
  }
  return LengthToPixels(TextOf(v), false, 0, EmSize, EmSize, 0);
}

int32_t TProperties::GetTextTransform() const {
  const TPropValue& v = Values[Prop::TextTransform];
  return IsInt(v) ? IntOf(v) : 0;
}

std::string TProperties::GetFontVariant() const {
  const TPropValue& v = Values[Prop::FontVariant];
  return IsText(v) ? TextOf(v) : "normal";
}

// Of the possible words only "always" counts before and after, and only "avoid" inside. Everything
// else reads as false.
void TProperties::GetPageBreaks(bool& before, bool& after, bool& inside) const {
  before = TextOf(Values[Prop::PageBreakBefore]) == "always";
  after = TextOf(Values[Prop::PageBreakAfter]) == "always";
  inside = TextOf(Values[Prop::PageBreakInside]) == "avoid";
}

// A colour that merely came down from the parent is not reported, so clNone means that this
// element set none of its own.
uint32_t TProperties::GetBackgroundColor() const {
  const TPropValue& v = Values[Prop::BackgroundColor];
  return IsInt(v) && SetByElement[Prop::BackgroundColor] ? static_cast<uint32_t>(IntOf(v)) : clNone;
}

// The text colour under the same rule: clNone unless the element itself set it.
uint32_t TProperties::GetOriginalColor() const {
  const TPropValue& v = Values[Prop::Color];
  return IsInt(v) && SetByElement[Prop::Color] ? static_cast<uint32_t>(IntOf(v)) : clNone;
}

// Reads the common style, which AssignProp keeps in step when a single side gets a border. It need
// not be the style of every side.
BorderStyleCode TProperties::GetBorderStyle() const {
  const TPropValue& v = Values[Prop::BorderStyle];
  return IsText(v) ? BorderStyleFromString(TextOf(v)) : bssNone;
}

// The sets of box slots alive, chained in buckets by their hash: a page has few sets of values,
// shared by many blocks. Never destroyed, so that a block let go at exit still finds it.
struct TBoxValues::TSlots::TTable {
  // The number of buckets must stay a power of two, because a bucket is picked by masking the hash
  // with the size less one. Doubling keeps it so.
  std::vector<TShared*> Buckets = std::vector<TShared*>(64, nullptr);
  size_t Count = 0;
};

TBoxValues::TSlots::TTable& TBoxValues::TSlots::Table() {
  static auto* table = new TTable;
  return *table;
}

// Makes room for as many values as there are bits in given, right behind the header. That room is
// raw memory, so the values must be constructed before the block is read or freed. The count
// starts at one, for the caller.
TBoxValues::TSlots::TShared* TBoxValues::TSlots::TShared::Make(uint32_t given) {
  void* memory = nodepool::Allocate(sizeof(TShared) + static_cast<size_t>(Ones(given)) * sizeof(TPropValue));
  return new (memory) TShared{1, given, 0, nullptr, false};
}

// Takes over the caller's hold on made and returns a hold on the set to use instead: an equal one
// already listed, or made itself. Once listed a set may be shared by others and found by its hash,
// so its values must not change any more.
TBoxValues::TSlots::TShared* TBoxValues::TSlots::Intern(TShared* made) {
  const int32_t count = Ones(made->Given);
  size_t hash = made->Given;
  // Texts hash by kind alone, which costs no walk over their letters: values alike still hash
  // alike, and the few sets that differ in a text only are told apart by the comparison.
  for (int32_t k = 0; k < count; ++k) {
    const TPropValue& v = made->Values()[k];
    hash = hash * 1000003u ^ (IsInt(v)    ? static_cast<size_t>(static_cast<uint32_t>(IntOf(v)))
                              : IsText(v) ? 1u
                                          : HashOf(v));
  }
  // The buckets are picked by the low bits: spread the high ones into them.
  hash = (hash ^ hash >> 32) * 0x9E3779B97F4A7C15u;
  hash ^= hash >> 29;
  made->Hash = hash;
  TTable& table = Table();
  TShared*& bucket = table.Buckets[hash & (table.Buckets.size() - 1)];
  for (TShared* other = bucket; other; other = other->Next) {
    if (other->Hash != hash || other->Given != made->Given) continue;
    if (std::equal(made->Values(), made->Values() + count, other->Values())) {
      // Not listed yet, so freeing it does not search the table. The caller's hold passes to the
      // set found.
      Release(made);
      ++other->Refs;
      return other;
    }
  }
  made->Listed = true;
  made->Next = bucket;
  bucket = made;
  // The 65th set doubles the 64 buckets to 128. The sets are relinked by their stored hashes, not
  // copied, and next is read first because the link is overwritten. The reference to the bucket is
  // stale after the swap.
  if (++table.Count > table.Buckets.size()) {
    std::vector<TShared*> buckets(table.Buckets.size() * 2, nullptr);
    for (TShared* head : table.Buckets)
      for (TShared* shared = head; shared;) {
        TShared* next = shared->Next;
        TShared*& to = buckets[shared->Hash & (buckets.size() - 1)];
        shared->Next = to;
        to = shared;
        shared = next;
      }
    table.Buckets.swap(buckets);
  }
  return made;
}

void TBoxValues::TSlots::Free(TShared* shared) noexcept {
  TTable& table = Table();
  // Unlinked before it is destroyed, or a later Intern would walk into freed memory. Going by the
  // address of each link treats the head of the chain like any other place in it.
  if (shared->Listed)
    for (TShared** link = &table.Buckets[shared->Hash & (table.Buckets.size() - 1)]; *link; link = &(*link)->Next)
      if (*link == shared) {
        *link = shared->Next;
        --table.Count;
        break;
      }
  const int32_t count = Ones(shared->Given);
  for (int32_t k = 0; k < count; ++k) shared->Values()[k].~TPropValue();
  shared->~TShared();
  nodepool::Release(shared, sizeof(TShared) + static_cast<size_t>(count) * sizeof(TPropValue));
}

TBoxValues::TSlots& TBoxValues::TSlots::operator=(const TSlots& other) noexcept {
  // Retained before the old one is released, so that assigning slots to themselves does not free
  // the set in between.
  Retain(other.FShared);
  Release(std::exchange(FShared, other.FShared));
  return *this;
}

TBoxValues::TSlots& TBoxValues::TSlots::operator=(TSlots&& other) noexcept {
  if (this != &other) Release(std::exchange(FShared, std::exchange(other.FShared, nullptr)));
  return *this;
}

// Only given slots are stored, packed in the order of their indexes, so a new slot needs a larger
// block and the whole set is rebuilt. Writing an equal value changes nothing and keeps the
// sharing.
void TBoxValues::TSlots::Set(int32_t i, TPropValue value) {
  const uint32_t bit = 1u << (i - First);
  const uint32_t had = FShared ? FShared->Given : 0;
  if (had & bit) {
    TPropValue& slot = FShared->Values()[Rank(bit)];
    if (slot == value) return;
    // Slots held by this one alone and not shared are written in place.
    if (FShared->Refs == 1 && !FShared->Listed) {
      slot = std::move(value);
      return;
    }
  }
  // Remembered now, as Fill puts another set in place of this one.
  const bool listed = FShared && FShared->Listed;
  const TPropValue* from = FShared ? FShared->Values() : nullptr;
  // The old values are walked in step with the slots asked for. With 11 and 13 present and 12
  // being set, they come out as first old value, new value, second old value. If the slot was
  // there before, its old value is stepped over. This needs the slots asked for in rising order
  // and the old set alive until the end.
  Fill(had | bit, [&](int32_t index) -> const TPropValue& {
    const uint32_t at = 1u << (index - First);
    if (at != bit) return *from++;
    if (had & at) ++from;
    return value;
  });
  if (listed) Share();
}

// Lists the slots in the table so that equal boxes share them. From then on Set builds a new set
// in place of writing into this one.
void TBoxValues::TSlots::Share() {
  if (FShared && !FShared->Listed) FShared = Intern(FShared);
}

TBoxValues TProperties::GetBoxValues() const {
  // Only given values are stored; a slot left empty reads as not given, and a style left empty
  // reads as none, as 0 does. The styles are read once, before the slots are made.
  int32_t styles[4] = {};
  uint32_t given = 0;
  // These are 28 properties in one unbroken run, so a 32-bit mask has a bit for each of them.
  for (int32_t i = Prop::BackgroundColor; i <= Prop::Left; ++i) {
    // Side styles are stored as their numeric codes, which is what BorderWidthToPixels tests. A
    // side with the style none gets no slot.
    if (i >= Prop::BorderTopStyle && i <= Prop::BorderLeftStyle) {
      const BorderStyleCode style = IsText(Values[i]) ? BorderStyleFromString(TextOf(Values[i])) : bssNone;
      if (style == bssNone) continue;
      styles[i - Prop::BorderTopStyle] = style;
    } else if (!IsGiven(Values[i])) {
      continue;
    }
    given |= 1u << (i - TBoxValues::First);
  }
  TBoxValues box;
  box.Values.Fill(given, [&](int32_t i) {
    return i >= Prop::BorderTopStyle && i <= Prop::BorderLeftStyle ? TPropValue(styles[i - Prop::BorderTopStyle])
                                                                   : Values[i];
  });
  return box;
}

// ---- pixel conversions of box values ----

namespace {

// NotGiven is itself stored as a whole number, so the kind alone does not tell whether a value was
// set.
bool IsGivenInt(const TPropValue& v) { return IsInt(v) && IntOf(v) != NotGiven; }

// A paragraph gap is 14 pixels with gap set, which lets the caller tell it from a margin of 14
// that was asked for. A margin not given is 0.
int32_t VertMarginToPixels(const TPropValue& v, int32_t base, int32_t em, int32_t ex, bool& gap) {
  gap = false;
  if (IsText(v)) return LengthToPixels(TextOf(v), false, base, em, ex, 0);
  if (!IsInt(v) || IntOf(v) == NotGiven) return 0;
  if (IntOf(v) == ParagraphGap) {
    gap = true;
    return 14;
  }
  return IntOf(v);
}

// The style of the same side, eight places on, decides first: without one the width is 0, whatever
// was declared. With a style, "thin", "medium" and "thick" are 2, 4 and 6 pixels, and a width not
// given or not readable is 4. A value neither text nor whole number leaves current.
int32_t BorderWidthToPixels(const TBoxValues& box, int32_t i, int32_t base, int32_t em, int32_t ex, int32_t current) {
  const TPropValue& style = box.Values.Get(i + 8);
  if (!IsInt(style) || IntOf(style) == 0) return 0;
  const TPropValue& v = box.Values.Get(i);
  if (IsText(v)) {
    const std::string& t = TextOf(v);
    if (t == "thin") return 2;
    if (t == "medium") return 4;
    if (t == "thick") return 6;
    return LengthToPixels(t, false, base, em, ex, 4);
  }
  if (IsInt(v)) return IntOf(v) == NotGiven ? 4 : IntOf(v);
  return current;
}

}  // namespace

void VertMarginsToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels,
                         bool& topGap, bool& bottomGap) {
  pixels.Values[Prop::MarginTop] = VertMarginToPixels(box.Values.Get(Prop::MarginTop), base, emSize, exSize, topGap);
  pixels.Values[Prop::MarginBottom] =
      VertMarginToPixels(box.Values.Get(Prop::MarginBottom), base, emSize, exSize, bottomGap);
}

// Counts in autoCount the side margins and the width that are left open, three at most, for the
// caller to share out the room. Top and bottom margins are passed over here, as
// VertMarginsToPixels works them out together with their gap marks.
void MarginsToPixels(const TBoxValues& box, int32_t width, int32_t height, int32_t emSize, int32_t exSize,
                     TBoxPixels& pixels, int32_t& autoCount) {
  autoCount = 0;
  box.Values.ForEach([&](int32_t i, const TPropValue& v) {
    int32_t base = i == Prop::Height || i == Prop::Top ? height : width;
    int32_t& out = pixels.Values[i];
    switch (i) {
      case Prop::BackgroundColor:
      case Prop::BorderColor:
        out = IsGiven(v) && IsInt(v) ? IntOf(v) : static_cast<int32_t>(clNone);
        break;
      case Prop::MarginTop:
      case Prop::MarginBottom:
        break;
      case Prop::MarginRight:
      case Prop::MarginLeft:
        if (IsText(v) && TextOf(v) == "auto") {
          out = AutoLength;
          ++autoCount;
        } else if (IsText(v)) {
          out = LengthToPixels(TextOf(v), false, width, emSize, exSize, 0);
        } else {
          out = IsGivenInt(v) ? IntOf(v) : 0;
        }
        break;
      case Prop::BorderTopWidth:
      case Prop::BorderRightWidth:
      case Prop::BorderBottomWidth:
      case Prop::BorderLeftWidth:
        out = BorderWidthToPixels(box, i, width, emSize, exSize, out);
        break;
      case Prop::Width:
        // A width that is missing or cannot be read is treated as auto and counted like an auto
        // margin.
        out = IsText(v)       ? LengthToPixels(TextOf(v), false, width, emSize, exSize, AutoLength)
              : IsGivenInt(v) ? IntOf(v)
                              : AutoLength;
        if (out == AutoLength) ++autoCount;
        break;
      case Prop::Top:
      case Prop::Bottom:
      case Prop::Right:
      case Prop::Left:
        // AutoLength and not 0 when missing, since 0 is a real position at the edge.
        out = IsText(v)       ? LengthToPixels(TextOf(v), false, base, emSize, exSize, AutoLength)
              : IsGivenInt(v) ? IntOf(v)
                              : AutoLength;
        break;
      default:  // paddings, height, side colours and styles
        if (IsText(v)) {
          out = LengthToPixels(TextOf(v), false, base, emSize, exSize, 0);
          // A percentage height covers borders and paddings, so they are taken off: 50% of 400 is
          // 200, and with borders of 2 and paddings of 10 on both sides 176 remains. Those four
          // values must be worked out already, which holds in a walk by rising index, as they
          // stand before height.
          if (i == Prop::Height && TextOf(v).find('%') != std::string::npos) {
            // Each part may be as long as the page: the difference is held within the page too.
            out = TPageLength(out) - pixels.Values[Prop::BorderTopWidth] - pixels.Values[Prop::BorderBottomWidth] -
                  pixels.Values[Prop::PaddingTop] - pixels.Values[Prop::PaddingBottom];
          }
        } else {
          out = IsGivenInt(v) ? IntOf(v) : 0;
        }
    }
  });
}

// Percentages are taken of -100, so "10%" comes out as -10 and is told from a length of 10 pixels.
// The caller applies it when it knows the width. A padding not given is -1.
void PaddingsToPixels(const TBoxValues& box, int32_t emSize, int32_t exSize, TBoxPixels& pixels) {
  for (int32_t i = Prop::PaddingTop; i <= Prop::PaddingLeft; ++i) {
    const TPropValue v = box.Values.Get(i);
    pixels.Values[i] = IsText(v)       ? LengthToPixels(TextOf(v), false, -100, emSize, exSize, 0)
                       : IsGivenInt(v) ? IntOf(v)
                                       : -1;
  }
}

// Margins and sizes not given stay NotGiven here, where MarginsToPixels would put 0 or AutoLength,
// so the caller can still see what was declared. All percentages, those of the height included,
// are taken of the one base.
void InlineBoxToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels) {
  for (int32_t i = Prop::MarginTop; i <= Prop::MarginLeft; ++i) {
    const TPropValue v = box.Values.Get(i);
    pixels.Values[i] = IsText(v)       ? LengthToPixels(TextOf(v), false, base, emSize, exSize, 0)
                       : IsGivenInt(v) ? IntOf(v)
                                       : NotGiven;
  }
  // The last argument is the value already in pixels, which is kept if the width is of a kind that
  // cannot be read.
  for (int32_t i = Prop::BorderTopWidth; i <= Prop::BorderLeftWidth; ++i)
    pixels.Values[i] = BorderWidthToPixels(box, i, base, emSize, exSize, pixels.Values[i]);
  for (int32_t i : {Prop::Width, Prop::Height}) {
    const TPropValue v = box.Values.Get(i);
    pixels.Values[i] = IsText(v)       ? LengthToPixels(TextOf(v), false, base, emSize, exSize, AutoLength)
                       : IsGivenInt(v) ? IntOf(v)
                                       : NotGiven;
  }
}
