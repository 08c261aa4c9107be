// The resolved style of an element: the property table's indexes and values, the box values a
// block keeps, borders and alignments by name, and the property set with inheriting, the cascade
// and its fonts; box values converted to pixels.
#pragma once

#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi/Colors.h"
#include "platform/runtime/NodePool.h"
#include "platform/runtime/Object.h"

class TFontInfoArray;
class TMyFont;
class TStyleList;
class ThtFontInfo;
struct TSetFonts;

// Box values no rule set, "auto" after conversion, and the paragraph gap of the default sheet.
constexpr int32_t NotGiven = -12345678;
constexpr int32_t AutoLength = -12348765;
constexpr int32_t ParagraphGap = -12348766;

// Indexes of the property table.
namespace Prop {
enum : int32_t {
  FontFamily,
  FontSize,
  FontStyle,
  FontWeight,
  TextAlign,
  TextDecoration,
  LetterSpacing,
  BorderStyle,
  Color,
  BackgroundColor,
  BorderColor,
  MarginTop,
  MarginRight,
  MarginBottom,
  MarginLeft,
  PaddingTop,
  PaddingRight,
  PaddingBottom,
  PaddingLeft,
  BorderTopWidth,
  BorderRightWidth,
  BorderBottomWidth,
  BorderLeftWidth,
  BorderTopColor,
  BorderRightColor,
  BorderBottomColor,
  BorderLeftColor,
  BorderTopStyle,
  BorderRightStyle,
  BorderBottomStyle,
  BorderLeftStyle,
  Width,
  Height,
  Top,
  Bottom,
  Right,
  Left,
  Visibility,
  LineHeight,
  BackgroundImage,
  BackgroundPosition,
  BackgroundRepeat,
  BackgroundAttachment,
  VerticalAlign,
  Position,
  ZIndex,
  ListStyleType,
  ListStyleImage,
  Float,
  Clear,
  TextIndent,
  PageBreakBefore,
  PageBreakAfter,
  PageBreakInside,
  TextTransform,
  WordWrap,
  FontVariant,
  BorderCollapse,
  Overflow,
  Display,
  Count
};
}
constexpr int32_t PropCount = Prop::Count;

// A property value: not given, text, integer or floating point. A value is copied as its bytes
// are, so that an element's set takes the some 60 values of its parent at little cost: a text is
// never changed once made and is shared by the values that hold it, counted. Sets are made and
// read on the viewer's thread only, so the count is a plain one.
class TPropValue {
 public:
  TPropValue() noexcept {}
  TPropValue(int32_t value) noexcept : FKind(kInt) { FData.Int = value; }  // implicit: values are assigned
  TPropValue(double value) noexcept : FKind(kFloat) { FData.Float = value; }
  TPropValue(std::string text);
  TPropValue(const char* text) : TPropValue(std::string(text)) {}
  TPropValue(const TPropValue& other) noexcept : FKind(other.FKind), FData(other.FData) { Retain(); }
  TPropValue(TPropValue&& other) noexcept : FKind(other.FKind), FData(other.FData) { other.FKind = kNone; }
  TPropValue& operator=(const TPropValue& other) noexcept {
    if (FKind != kText && other.FKind != kText) {
      FKind = other.FKind;
      FData = other.FData;
    } else if (FKind != other.FKind || FData.Text != other.FData.Text) {
      other.Retain();
      Release();
      FKind = other.FKind;
      FData = other.FData;
    }
    return *this;
  }
  TPropValue& operator=(TPropValue&& other) noexcept {
    if (this != &other) {
      Release();
      FKind = other.FKind;
      FData = other.FData;
      other.FKind = kNone;
    }
    return *this;
  }
  TPropValue& operator=(int32_t value) noexcept {
    Release();
    FKind = kInt;
    FData.Int = value;
    return *this;
  }
  TPropValue& operator=(double value) noexcept {
    Release();
    FKind = kFloat;
    FData.Float = value;
    return *this;
  }
  ~TPropValue() { Release(); }

  friend bool IsText(const TPropValue& v) { return v.FKind == kText; }
  friend bool IsInt(const TPropValue& v) { return v.FKind == kInt; }
  friend bool IsFloat(const TPropValue& v) { return v.FKind == kFloat; }
  friend bool IsGiven(const TPropValue& v) { return v.FKind != kNone; }
  // The text, integer or floating point number; asking a value of another kind is a fault of the
  // caller, who checks the kind first.
  friend const std::string& TextOf(const TPropValue& v) {
    static const std::string empty;
    return v.FKind == kText ? v.FData.Text->Text : empty;
  }
  friend int32_t IntOf(const TPropValue& v) { return v.FKind == kInt ? v.FData.Int : WrongKind(); }
  friend double FloatOf(const TPropValue& v) { return v.FKind == kFloat ? v.FData.Float : WrongKind(); }
  friend bool operator==(const TPropValue& a, const TPropValue& b);
  // Equal values hash alike.
  friend size_t HashOf(const TPropValue& v);

 private:
  enum TKind : uint8_t { kNone, kText, kInt, kFloat };
  struct TText {
    int32_t Refs;
    std::string Text;
  };
  union TData {
    int32_t Int;
    double Float;
    TText* Text;
  };
  [[noreturn]] static int32_t WrongKind();
  void Retain() const noexcept {
    if (FKind == kText) ++FData.Text->Refs;
  }
  void Release() noexcept {
    if (FKind == kText && --FData.Text->Refs == 0) delete FData.Text;
  }
  TKind FKind = kNone;
  TData FData{};
};

// The values SameAs, SameAt and Hash have looked at on the calling thread, so that tests see what finding
// sets alike costs an element; the program never reads it.
inline thread_local uint64_t ValuesLookedAt = 0;
// The values copied on the calling thread into a set's copy of its own, for the tests likewise.
inline thread_local uint64_t ValuesCopied = 0;

// Whether an element takes the value at the index from its parent (TProperties::Inherit): the
// box values (margins to offsets) and these others it does not.
constexpr bool IsInheritedIndex(int32_t i) {
  switch (i) {
    case Prop::BorderStyle:
    case Prop::BackgroundColor:
    case Prop::BorderColor:
    case Prop::BackgroundImage:
    case Prop::BackgroundPosition:
    case Prop::BackgroundRepeat:
    case Prop::BackgroundAttachment:
    case Prop::Position:
    case Prop::Float:
    case Prop::Clear:
    case Prop::PageBreakBefore:
    case Prop::PageBreakAfter:
    case Prop::PageBreakInside:
    case Prop::BorderCollapse:
    case Prop::Overflow:
    case Prop::Display:
      return false;
    default:
      return i < Prop::MarginTop || i > Prop::Left;
  }
}

// Whether an element of the tag hands down to its children the values they do not inherit from
// other parents too (TProperties::Inherit): a SPAN all but its border style, a THEAD, a TBODY and
// a TFOOT all.
bool HandsDownAll(std::string_view tag);

// The groups a set's values are kept and shared in.
enum TPropGroup : uint8_t { pgInherited, pgBox, pgOther, pgCount };
constexpr TPropGroup PropGroupOf(int32_t i) {
  return i >= Prop::MarginTop && i <= Prop::Left ? pgBox : IsInheritedIndex(i) ? pgInherited : pgOther;
}

// The 60 values of a set. A set's values are mostly its parent's: they are kept in three groups,
// the values an element inherits, its box values and the others it does not inherit, and sets
// alike in a group share one copy of it, which a set makes its own before a value of the group is
// written or read for writing (through a set that is not const). An element thus starts with its
// parent's inherited values and box and other values not given, none of them copied, and copies
// only the group it writes: a B its parent's fonts and colours, a paragraph its box values.
class TPropValues {
 public:
  // Every value not given: the box values NotGiven, the others unassigned.
  TPropValues() noexcept;
  // Shares the other's copies from the start.
  struct TShare {};
  TPropValues(TShare, const TPropValues& other) noexcept;
  TPropValues(const TPropValues&) = delete;
  TPropValues& operator=(const TPropValues&) = delete;
  ~TPropValues();
  const TPropValue& operator[](int32_t i) const { return FBlocks[kPlaces[i].Group]->Values()[kPlaces[i].Slot]; }
  TPropValue& operator[](int32_t i) {
    const TPlace place = kPlaces[i];
    if (FBlocks[place.Group]->Refs != 1) Own(place.Group);
    return FBlocks[place.Group]->Values()[place.Slot];
  }
  // Whether every value is the other's.
  bool SameAs(const TPropValues& other) const;
  // Whether the values at the indexes are the other's.
  bool SameAt(const TPropValues& other, std::span<const int32_t> indexes) const;
  // Takes the other's copies (each given up again by the first write to its group).
  void Share(const TPropValues& other);
  // Takes what an element takes from its parent: the parent's inherited values, and box and
  // other values not given.
  void ShareInherited(const TPropValues& parent);
  // Values that are the same (SameAs) hash alike.
  size_t Hash() const;
  // Whether it holds a group of values no other holds: one it made its own.
  bool Alone() const;

 private:
  // A group's values follow the count: a group has 18, 26 or 16 of them.
  struct TBlock {
    int32_t Refs;  // below 0: the program's values not given, never counted or let go
    TPropGroup Group;
    TPropValue* Values() { return std::launder(reinterpret_cast<TPropValue*>(this + 1)); }
    const TPropValue* Values() const { return std::launder(reinterpret_cast<const TPropValue*>(this + 1)); }
  };
  static_assert(sizeof(TBlock) % alignof(TPropValue) == 0, "values right after the count");
  struct TPlace {
    TPropGroup Group;
    uint8_t Slot;
  };
  static constexpr auto kSizes = [] {
    std::array<uint8_t, pgCount> sizes{};
    for (int32_t i = 0; i < PropCount; ++i) ++sizes[PropGroupOf(i)];
    return sizes;
  }();
  static constexpr auto kPlaces = [] {
    std::array<TPlace, PropCount> places{};
    std::array<uint8_t, pgCount> next{};
    for (int32_t i = 0; i < PropCount; ++i) places[i] = {PropGroupOf(i), next[PropGroupOf(i)]++};
    return places;
  }();
  // The program's blocks of values not given: none of the group's values assigned, and the box
  // values NotGiven.
  static TBlock* Unassigned();
  static TBlock* BoxNotGiven();
  static void Retain(TBlock* block) {
    if (block->Refs > 0) ++block->Refs;
  }
  static void Release(TBlock* block) {
    if (block->Refs > 0 && --block->Refs == 0) Free(block);
  }
  static void Free(TBlock* block);
  void Take(TPropGroup group, TBlock* block) {
    if (FBlocks[group] == block) return;
    Retain(block);
    Release(FBlocks[group]);
    FBlocks[group] = block;
  }
  void Own(TPropGroup group);
  TBlock* FBlocks[pgCount];
};

enum BorderStyleCode : uint8_t {
  bssNone,
  bssSolid,
  bssInset,
  bssOutset,
  bssGroove,
  bssRidge,
  bssDashed,
  bssDotted,
  bssDouble
};
BorderStyleCode BorderStyleFromString(std::string_view s);

enum ElementAlign : uint8_t { ANone, ATop, AMiddle, ABaseline, ABottom, ALeft, ARight, AJustify, ASub, ASuper };
ElementAlign AlignmentFromString(std::string_view s);

struct TPositionRec {
  uint8_t Kind = 6;  // 0 top, 1 center, 2 bottom, 3 left, 4 right, 5 percent, 6 length
  int32_t Value = 0;
  bool Repeat = true;
  bool Fixed = false;
};
struct BackgroundPosition {
  TPositionRec X, Y;
};

// The 28 values 9 to 36 (background colour to left), indexed by property index. A block holds
// one for its life and reads it at every layout. Only the slots ever written are kept, in the
// order of their indexes, in a block of the node pool (most are never given), and blocks whose
// slots hold the same values share one copy once they are shared: a page may hold a block for
// each of a hundred thousand paragraphs, each given the same twenty-odd values by the default
// sheet.
struct TBoxValues {
  static constexpr int32_t First = Prop::BackgroundColor, Last = Prop::Left, Count = Last - First + 1;
  class TSlots {
   public:
    TSlots() noexcept = default;
    TSlots(const TSlots& other) noexcept : FShared(other.FShared) { Retain(FShared); }
    TSlots(TSlots&& other) noexcept : FShared(std::exchange(other.FShared, nullptr)) {}
    TSlots& operator=(const TSlots& other) noexcept;
    TSlots& operator=(TSlots&& other) noexcept;
    ~TSlots() { Release(FShared); }
    // The value at index i (none when never given). Giving another slot may let the slots go:
    // keep a copy, not the reference, across a Set (Set takes its own copy of what it is given).
    const TPropValue& Get(int32_t i) const {
      const uint32_t bit = 1u << (i - First);
      return FShared && FShared->Given & bit ? FShared->Values()[Rank(bit)] : None();
    }
    // Stores the value at index i and counts the slot as given, whatever the value. Slots that
    // were shared stay shared.
    void Set(int32_t i, TPropValue value);
    // Takes the copy alike held by others, or lets others take this one: done for slots that are
    // kept, once they are written.
    void Share();
    // Whether both hold the one copy (or both none): then they read alike, while either holds it.
    bool SameSlots(const TSlots& other) const { return FShared == other.FShared; }
    // Whether others alike hold the same values: none given, or shared (Share) and never changed.
    bool Shared() const { return !FShared || FShared->Listed; }
    // Holds just the values given, one for each bit of `given`, made in the order of the indexes
    // as `valueAt(i)` gives them: one block for all of them, each value made in its place, where a
    // Set for each would move them at each. The slots are not shared.
    template <typename TValueAt>
    void Fill(uint32_t given, TValueAt&& valueAt) {
      TShared* made = nullptr;
      if (given != 0) {
        made = TShared::Make(given);
        TPropValue* next = made->Values();
        for (uint32_t rest = given; rest != 0; rest &= rest - 1)
          new (next++) TPropValue(valueAt(First + std::countr_zero(rest)));
      }
      Release(std::exchange(FShared, made));
    }
    // Calls `visit(i, value)` for each index from First to Last in turn, the value none where not
    // given: a walk over every slot steps through the given ones instead of ranking each.
    template <typename TVisit>
    void ForEach(TVisit&& visit) const {
      const uint32_t given = FShared ? FShared->Given : 0;
      const TPropValue* next = FShared ? FShared->Values() : nullptr;
      for (int32_t i = First; i <= Last; ++i) visit(i, given >> (i - First) & 1u ? *next++ : None());
    }

   private:
    // The values of one set of slots, counted by those that hold them. Once shared they are listed
    // in the table of the sets shared (the chain of its bucket), so that a new one alike is found,
    // and never changed. Made and let go on the viewer's thread only, as the values' texts are.
    struct TShared {
      uint32_t Refs;
      uint32_t Given;
      size_t Hash;
      TShared* Next;
      bool Listed;
      static TShared* Make(uint32_t given);
      TPropValue* Values() { return std::launder(reinterpret_cast<TPropValue*>(this + 1)); }
      const TPropValue* Values() const { return std::launder(reinterpret_cast<const TPropValue*>(this + 1)); }
    };
    static_assert(sizeof(TShared) % alignof(TPropValue) == 0, "values right after the count");
    // The sets shared, chained in buckets by their hash.
    struct TTable;
    static TTable& Table();
    // The set alike `made` already alive (`made` given up), or `made` entered in the table.
    static TShared* Intern(TShared* made);
    static void Retain(TShared* shared) noexcept {
      if (shared) ++shared->Refs;
    }
    static void Release(TShared* shared) noexcept {
      if (shared && --shared->Refs == 0) Free(shared);
    }
    static void Free(TShared* shared) noexcept;
    // What a slot never given reads as.
    static const TPropValue& None() {
      static const TPropValue none;
      return none;
    }
    int32_t Rank(uint32_t bit) const { return Ones(FShared->Given & (bit - 1)); }
    // The bits set, counted inline: without a processor-specific build std::popcount is a call,
    // and every read of a given value ranks it.
    static int32_t Ones(uint32_t x) {
      x = x - ((x >> 1) & 0x55555555u);
      x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
      return static_cast<int32_t>((((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
    }
    TShared* FShared = nullptr;
  };
  static_assert(Count <= 32, "one bit per slot");
  TSlots Values;
};
struct TBoxPixels {
  int32_t Values[PropCount] = {};
};

// A text a set holds that is mostly empty or its parent's (its title and default font family)
// or one of a few names (its tag, class and pseudo class): one pointer, shared by the sets that hold
// the same text, counted like a value's text; never changed once made. Reads as the string.
class TSharedText {
 public:
  TSharedText() noexcept = default;
  explicit TSharedText(std::string_view text) : FText(text.empty() ? nullptr : new TText{1, std::string(text)}) {}
  TSharedText(const TSharedText& other) noexcept : FText(other.FText) { Retain(); }
  TSharedText(TSharedText&& other) noexcept : FText(other.FText) { other.FText = nullptr; }
  TSharedText& operator=(const TSharedText& other) noexcept {
    if (FText != other.FText) {
      other.Retain();
      Release();
      FText = other.FText;
    }
    return *this;
  }
  TSharedText& operator=(TSharedText&& other) noexcept {
    if (this != &other) {
      Release();
      FText = other.FText;
      other.FText = nullptr;
    }
    return *this;
  }
  // Keeps the text it holds when that is the text given.
  TSharedText& operator=(std::string_view text) {
    if (Text() != text) *this = TSharedText(text);
    return *this;
  }
  ~TSharedText() { Release(); }
  // A name met before is that name: the sets of one kind of element share their tag and class.
  static TSharedText Name(std::string_view name);

  const std::string& Text() const { return FText ? FText->Text : Empty(); }
  operator const std::string&() const { return Text(); }  // NOLINT: reads as the string it holds
  bool empty() const { return !FText; }
  void clear() { *this = TSharedText(); }
  friend bool operator==(const TSharedText& a, const TSharedText& b) {
    return a.FText == b.FText || a.Text() == b.Text();
  }
  friend bool operator==(const TSharedText& a, std::string_view b) { return a.Text() == b; }

 private:
  struct TText {
    int32_t Refs;
    std::string Text;
  };
  static const std::string& Empty();
  void Retain() const noexcept {
    if (FText) ++FText->Refs;
  }
  void Release() noexcept {
    if (FText && --FText->Refs == 0) delete FText;
  }
  TText* FText = nullptr;
};

// Sets come from the node pool: a page may hold a set for each of thousands of open elements.
class TProperties : public TObject, public TPooledStorage {
 public:
  CLASS_INFO(TProperties, TObject)
  TProperties();
  // A set that has inherited from the parent (Inherit with the tag), made without values of its
  // own when it takes the parent's as they are.
  TProperties(const std::string& tag, const TProperties& parent);
  ~TProperties() override;
  TProperties(const TProperties&) = delete;
  TProperties& operator=(const TProperties&) = delete;
  // Makes the set what a new set is after Inherit(tag, parent), with a new serial number: a set
  // given out again by the property stack carries nothing of the element it served before.
  // Every field below is set there.
  void Renew(const std::string& tag, const TProperties& parent);

  // Writes the value unless the set holds it already: a set that shares its values with others
  // (Inherit) keeps sharing them while what it is given is what it has.
  void Assign(int32_t index, const TPropValue& value) {
    if (!(std::as_const(Values)[index] == value)) Values[index] = value;
  }
  void CopyFrom(const TProperties& source);
  void CopyDefaults(const TProperties& defaults);
  void Inherit(const std::string& tag, const TProperties& parent);
  void AssignProp(int32_t index, const std::string& text);
  void AssignPropByName(const std::string& name, const std::string& text);
  void SetFromAttribute(const TPropValue& value, int32_t index);
  void AssignCharSet(uint8_t charset);
  void AssignUTF8();
  uint32_t SetFontBackground();

  bool GetBackgroundImage(std::string& url) const;
  BackgroundPosition GetBackgroundPos(int32_t emSize, int32_t exSize) const;
  bool GetVertAlign(ElementAlign& align) const;
  bool IsOverflowHidden() const { return TextOf(Values[Prop::Overflow]) == "hidden"; }
  bool GetFloat(ElementAlign& align) const;
  bool GetClear(uint8_t& clear);
  int32_t GetListStyleType() const;
  std::string GetListStyleImage() const;
  int32_t GetPosition() const;
  int32_t GetVisibility() const;
  int32_t GetZIndex() const;
  bool DisplayNone() const { return TextOf(Values[Prop::Display]) == "none"; }
  bool Collapse() const { return TextOf(Values[Prop::BorderCollapse]) == "collapse"; }
  int32_t GetLineHeight(int32_t fontHeight) const;
  int32_t GetTextIndent(bool& percent) const;
  int32_t GetTextTransform() const;
  std::string GetFontVariant() const;
  void GetPageBreaks(bool& before, bool& after, bool& inside) const;
  uint32_t GetBackgroundColor() const;
  uint32_t GetOriginalColor() const;
  BorderStyleCode GetBorderStyle() const;
  bool HasBorderStyle() const { return IsText(Values[Prop::BorderStyle]); }
  TBoxValues GetBoxValues() const;

  // The cascade.
  void Combine(TStyleList& styles, const std::string& tag, const std::string& cls, const std::string& id,
               const std::string& pseudo, const std::string& title, TProperties* inlineStyle);
  void ApplyRules(TStyleList& styles, const std::string& tag, TProperties* inlineStyle, const std::string& pseudo,
                  const std::string& id, const std::string& cls);
  void Merge(const TProperties& rule);

  // Fonts.
  void GetFontInfo(ThtFontInfo& info) const;
  // A new font (the caller's) copied from the set's master font, which is made and measured once.
  TMyFont* GetFont();
  // The font runs of text in the set share, measured for a run: made once for the set and the
  // sets alike, and never changed (a run that changes its font copies it first).
  std::shared_ptr<TMyFont> RunFont();
  // Whether the font is, or is alike in all that a run draws and measures with, the one RunFont
  // gives: a run that goes on into an element alike then needs no font made for it.
  bool HasRunFontAlike(const TMyFont& font);
  // RunFont, which a set that has none yet takes from `alike` where that is alike: the runs of
  // sets alike in their fonts then share one.
  std::shared_ptr<TMyFont> RunFont(const std::shared_ptr<TMyFont>& alike);
  // Builds the four state fonts of a link from the set, which stands on the parser's stack: the
  // state styles are worked out with sets put in above it for a moment.
  void BuildLinkFonts(TStyleList& styles);
  void CopyLinkFonts(TFontInfoArray& target) const;

  // Small fields side by side: a set stands for each open element.
  bool UseLinkFonts = false;
  uint8_t Charset = 0;
  uint32_t FontBackground = clNone;
  TSharedText DefaultFontFamily;
  TSharedText Tag;
  TSharedText ElementClass;
  TSharedText ElementID;
  TSharedText Pseudo;
  TSharedText Title;
  TProperties* InlineStyle = nullptr;
  int32_t CodePage = 1252;
  int32_t EmSize = 0;
  int32_t ExSize = 0;
  int32_t Serial = 0;
  TPropValues Values;
  // One bit a property, read by index alone.
  std::bitset<PropCount> SetByElement;
  TFontInfoArray* LinkFonts = nullptr;

 private:
  friend class TPropStack;
  // Where the set stands on the parser's stack and what the stack lists of it: the stack's own.
  struct TStackPlace {
    TProperties* Below = nullptr;
    TProperties* Above = nullptr;
    uint64_t Order = 0;      // grows from the base to the top
    uint64_t ListedOwn = 0;  // one bit for each property listed as set by the element
    bool Stale = false;      // an end tag took out a set below since its values were made
    bool Listed = false;     // listed in the stack's indexes, as it stood then
    // The end of the block it was opened in closes it.
    bool EndsWithBlock = false;
    bool ListedIdentity = false, ListedCurrent = false, ListedStaleWithoutLinkFonts = false, ListedLink = false,
         ListedEndsWithBlock = false, ListedStop = false;
  };
  TMyFont& MasterFont();
  std::shared_ptr<TSetFonts> FFont;  // shared by sets alike on the parser's stack
  TStackPlace FPlace;
};

bool PropertyIndex(std::string_view name, int32_t& index);
std::string ExtractUrl(const TPropValue& value);

void VertMarginsToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels,
                         bool& topGap, bool& bottomGap);
void MarginsToPixels(const TBoxValues& box, int32_t width, int32_t height, int32_t emSize, int32_t exSize,
                     TBoxPixels& pixels, int32_t& autoCount);
void PaddingsToPixels(const TBoxValues& box, int32_t emSize, int32_t exSize, TBoxPixels& pixels);
void InlineBoxToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels);
