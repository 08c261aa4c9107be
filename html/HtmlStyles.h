// The style model of the HTML control: lengths, font sizes and colours, the resolved style of an
// element (TProperties) with its fonts, and the style list with the cascade.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "html/HtmlShared.h"
#include "platform/classlib/Graphics.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/runtime/Lists.h"

// ---- lengths, font sizes and colours ----

// The size the font-size keywords scale from; set by each style list's initialisation.
void SetDefaultFontSize(double points);
double DefaultFontSize();

int32_t LengthToPixels(std::string_view text, bool relative, int32_t base, int32_t emSize, int32_t exSize,
                       int32_t defaultValue);
double FontSizeToPoints(std::string_view text, double parentSize);
bool ColorFromString(std::string_view text, bool needSharp, uint32_t& color);
// text is what follows "rgb".
bool ParseRgbColor(std::string_view text, uint32_t& color);
void BuildColorNameList();
void FreeColorNameList();

// ---- style properties ----

class TStyleList;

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

// A property value: not given, text, integer or floating point.
using TPropValue = std::variant<std::monostate, std::string, int32_t, double>;

inline bool IsText(const TPropValue& v) { return std::holds_alternative<std::string>(v); }
inline bool IsInt(const TPropValue& v) { return std::holds_alternative<int32_t>(v); }
inline bool IsFloat(const TPropValue& v) { return std::holds_alternative<double>(v); }
inline bool IsGiven(const TPropValue& v) { return !std::holds_alternative<std::monostate>(v); }
inline const std::string& TextOf(const TPropValue& v) {
  static const std::string empty;
  return IsText(v) ? std::get<std::string>(v) : empty;
}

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
// one for its life and reads it at every layout: only the slots ever written are read (most are
// never given), so the layout of a long page touches a few cache lines per block, not all 28.
struct TBoxValues {
  static constexpr int32_t First = Prop::BackgroundColor, Last = Prop::Left, Count = Last - First + 1;
  class TSlots {
   public:
    const TPropValue& operator[](int32_t i) const { return (Given >> (i - First)) & 1u ? Slot[i - First] : None; }
    // Writable access counts the slot as given, whatever is then stored there.
    TPropValue& operator[](int32_t i) {
      Given |= 1u << (i - First);
      return Slot[i - First];
    }

   private:
    static inline const TPropValue None{};
    uint32_t Given = 0;
    TPropValue Slot[Count];
  };
  static_assert(Count <= 32, "one bit per slot");
  TSlots Values;
};
struct TBoxPixels {
  int32_t Values[PropCount] = {};
};

class ThtFontInfo;
class TFontInfoArray;
class TMyFont;
struct TEXTMETRIC;

class TProperties : public TObject {
 public:
  CLASS_INFO(TProperties, TObject)
  TProperties();
  ~TProperties() override;
  TProperties(const TProperties&) = delete;
  TProperties& operator=(const TProperties&) = delete;
  // Makes the set what a new set is after Inherit(tag, parent), with a new serial number: a set
  // given out again by the property stack carries nothing of the element it served before.
  // Every field below is set there.
  void Renew(const std::string& tag, const TProperties& parent);

  void CopyFrom(const TProperties& source);
  void CopyDefaults(const TProperties& defaults);
  void Inherit(const std::string& tag, const TProperties& parent);
  void Reinherit(const TProperties& parent, TStyleList& styles, int32_t stackIndex);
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
  void BuildLinkFonts(TStyleList& styles, int32_t stackIndex);
  void CopyLinkFonts(TFontInfoArray& target) const;

  bool UseLinkFonts = false;
  std::string DefaultFontFamily;
  std::string Tag;
  std::string ElementClass;
  std::string ElementID;
  std::string Pseudo;
  std::string Title;
  TProperties* InlineStyle = nullptr;
  uint32_t FontBackground = clNone;
  uint8_t Charset = 0;
  int32_t CodePage = 1252;
  int32_t EmSize = 0;
  int32_t ExSize = 0;
  TPropValue Values[PropCount];
  bool SetByElement[PropCount] = {};
  TFontInfoArray* LinkFonts = nullptr;
  int32_t Serial = 0;

 private:
  TMyFont* FFont = nullptr;  // the master font
};

bool PropertyIndex(std::string_view name, int32_t& index);
std::string ExtractUrl(const TPropValue& value);

void VertMarginsToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels,
                         bool& topGap, bool& bottomGap);
void MarginsToPixels(const TBoxValues& box, int32_t width, int32_t height, int32_t emSize, int32_t exSize,
                     TBoxPixels& pixels, int32_t& autoCount);
void PaddingsToPixels(const TBoxValues& box, int32_t emSize, int32_t exSize, TBoxPixels& pixels);
void InlineBoxToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels);

// ---- fonts of a style ----

enum TFontStyleBit : uint8_t { fsBoldBit = 1, fsItalicBit = 2, fsUnderlineBit = 4, fsStrikeOutBit = 8 };

class ThtFontInfo : public TObject {
 public:
  CLASS_INFO(ThtFontInfo, TObject)
  void Assign(const ThtFontInfo& source);
  std::string Name;
  double Size = 0;
  uint8_t Style = 0;
  uint32_t Color = 0;
  uint32_t Background = clNone;
  uint8_t Charset = 0;
  TPropValue LetterSpacing;
};

class TFontInfoArray : public TObject {
 public:
  CLASS_INFO(TFontInfoArray, TObject)
  void Assign(const TFontInfoArray& source);
  ThtFontInfo Fonts[4];  // link, visited, hover, hover over visited
};

// A font with the metrics the layout needs and its character spacing.
class TMyFont : public TFont {
 public:
  CLASS_INFO(TMyFont, TFont)
  void Assign(TPersistent* source) override;
  // Gives the canvas this font and its character spacing.
  static void AssignToCanvas(TMyFont& font, TCanvas& canvas);
  // The font's text metrics on the screen. They follow from its description alone (name, height,
  // style, charset, pitch): each description is measured once, and a later font of it looks the
  // metrics up, since a page makes a font for every run of text, mostly of a few descriptions.
  void MeasureOnScreen(TEXTMETRIC& metrics);
  uint32_t BackgroundColor = clNone;
  int32_t tmHeight = 0;
  int32_t tmDescent = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmCharset = 0;
  int32_t CharExtra = 0;
};

// Takes the next family off the front of a comma-separated list.
std::string NextFontFamily(std::string& list);
std::string FirstInstalledFont(const std::string& families);
// The pixel height of a font of the given points on the screen: a style always yields a font, so
// a size no screen could show (font-size: 1e30px) is held to 2048 pixels either way, and one
// that is no number at all gives the default height 0.
int32_t FontPixelHeight(double points);

// ---- style list and cascade ----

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

 protected:
  void Changing() override;

 private:
  TSectionList* FOwner;
  bool* FOverLinksActive;
  int32_t FRuleCounter = 10;
  TProperties* FDefaultProperties = nullptr;
  mutable std::unordered_map<std::string, TRange> FKeyRanges, FPrefixRanges;
  mutable std::vector<std::unique_ptr<const std::vector<TContextPart>>> FContextParts;
};
std::vector<TContextPart> ParseContextKey(const std::string& key);
bool ClassesContained(const std::string& x, const std::string& y);

void HtmlStylesInitialization();
void HtmlStylesFinalization();

// ---- borders and bevels ----

// Side colours in the order left, top, right, bottom.
struct htColorArray {
  uint32_t Colors[4] = {};
};
htColorArray SideValues(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
// Each component at three quarters; a system colour is resolved first.
uint32_t DarkerColor(uint32_t color);
// Paints the ring between the outer and the inner rectangle, each side in its own style
// (BorderStyleCode bytes packed left, top, right, bottom) and colour; dashed, dotted and double
// sides show the gap colour between their strokes unless it is clNone.
void DrawBorder(HDC dc, RECT outer, RECT inner, const htColorArray& colors, int32_t styles, uint32_t gapColor,
                bool printing);
void DrawBorderSide(HDC dc, const POINT points[4], uint32_t color, bool printing, int32_t side);
void DrawThinBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised, uint32_t dark,
                   uint32_t light);
void DrawBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, bool raised,
               uint32_t dark, uint32_t light);
// A bevel in the document's colours: silver and button shadow when printing or on a white
// background, button highlight and shadow otherwise, black on a monochrome printer asked for black.
void DrawDocumentBevel(TSectionList* document, HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t width, bool raised);
// The printed look of a form control: the face filled and a two-pixel frame (one pixel, black, on a
// monochrome device).
void DrawFormControlFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color,
                          bool buttonFace, bool monochrome, bool raised);
