/*
 * Turns style sheet text into property values, combines them for each element and draws the
 * borders that result. A TProperties first inherits from its parent; Combine then merges the
 * matching rules of the TStyleList from the weakest to the strongest, the inline style last. The
 * getters and the pixel conversions read the outcome, as lengths stay text until the em size and
 * the container are known. Links also carry four font descriptions, one for each state, built by
 * combining again on the shared property stack. The colour names, the last parsed colour and the
 * default font size are shared by the style lists.
 */
#include "html/HtmlStyles.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "html/HtmlDocument.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"

// ---- lengths, font sizes and colours ----

namespace {

// In points. TStyleList::Initialize sets it, so the list initialized last decides what size words
// such as "medium" mean.
double GDefFontSize = 12.0;

// Scans a decimal number as the runtime's number reader does: the result is 0 when the whole
// text is a number, else the 1-based position of the first character that cannot belong to it.
int32_t NumberEnd(std::string_view s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // One digit on either side of the point is enough: ".5" and "5." are numbers, while "." fails at
  // position 2.
  if (digits == 0) return static_cast<int32_t>(i) + 1;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < n && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    // The e was taken for an exponent, so the position lies behind it: "2em" gives 3, the m.
    // NumberAndUnit moves that back to the e.
    if (expDigits == 0) return static_cast<int32_t>(std::min(j, n)) + 1;
    i = j;
  }
  return i == n ? 0 : static_cast<int32_t>(i) + 1;
}

// The text is copied because strtod needs a terminating zero, which a view doesn't promise. A
// value too large for a double, such as "1e999", reads as 0, so callers get a finite number.
double ReadNumber(std::string_view s) {
  if (s.empty()) return 0;
  std::string t(s);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  return std::isfinite(v) ? v : 0;
}

// Splits a length or size into its number and its unit.
void NumberAndUnit(std::string_view text, double& number, std::string& unit) {
  // A word such as "smaller" fails at position 1, which leaves the number 0 and the whole word as
  // the unit. That is how size words reach the comparisons in FontSizeToPoints.
  int32_t p = NumberEnd(text);
  if (p > 0) {
    // Gives an e that began no exponent back to the unit. For "1.5em" NumberEnd says 5 and the e
    // stands at 4, so the number is "1.5" and the unit "em".
    size_t e = text.find('e');
    if (e != std::string_view::npos && static_cast<int32_t>(e) + 1 < p) p = static_cast<int32_t>(e) + 1;
  }
  if (p == 0) {
    number = ReadNumber(text);
    unit.clear();
  } else {
    number = ReadNumber(text.substr(0, p - 1));
    unit = Trim(std::string(text.substr(p - 1)));
  }
}

}  // namespace

void SetDefaultFontSize(double points) { GDefFontSize = points; }
double DefaultFontSize() { return GDefFontSize; }

// A bare number is a multiple of base when relative is set, as in a line height of 1.5, and pixels
// otherwise. At 96 pixels per inch "12pt" gives 12 * 96 / 72 = 16. A word that is no unit, such as
// "auto", gives defaultValue, and callers rely on that to spot it; empty text reads as 0.
int32_t LengthToPixels(std::string_view text, bool relative, int32_t base, int32_t emSize, int32_t exSize,
                       int32_t defaultValue) {
  double n;
  std::string unit;
  NumberAndUnit(text, n, unit);
  double ppi = ScreenPixelsPerInch(), v;
  if (unit == "in")
    v = ppi * n;
  else if (unit == "cm")
    v = ppi * n / 2.54;
  else if (unit == "mm")
    v = ppi * n / 25.4;
  else if (unit == "pt")
    v = n * ppi / 72;
  else if (unit == "px")
    v = n;
  else if (unit == "pc")
    v = n * ppi / 6;
  else if (unit == "em")
    v = emSize * n;
  else if (unit == "ex")
    v = exSize * n;
  else if (unit == "%")
    v = base * n / 100;
  else if (unit.empty())
    v = relative ? base * n : n;
  else
    return defaultValue;
  // Written as a negated comparison so that a NaN fails too. The limit keeps the rounded value
  // within 32 bits.
  if (!(std::fabs(v) < 2e9)) return defaultValue;
  return RoundInt(v);
}

// Em, ex, percent, "smaller" and "larger" go by parentSize, while the size words go by the default
// size: with 12 points "xx-small" is 8, "medium" 14.4 and "xx-large" 36. A bare number counts as
// pixels, so "16" at 96 per inch is 12 points. An unknown word gives the default size.
double FontSizeToPoints(std::string_view text, double parentSize) {
  double n;
  std::string unit;
  NumberAndUnit(text, n, unit);
  double ppi = ScreenPixelsPerInch(), d = GDefFontSize, p = parentSize;
  if (unit == "in") return n * 72;
  if (unit == "cm") return n * 72 / 2.54;
  if (unit == "mm") return n * 72 / 25.4;
  if (unit == "pt") return n;
  if (unit == "px" || unit.empty()) return n * 72 / ppi;
  if (unit == "pc") return n * 12;
  if (unit == "em") return p * n;
  // An ex is taken as half an em, the same ratio that TProperties uses for ExSize.
  if (unit == "ex") return p * n / 2;
  if (unit == "%") return p * n / 100;
  if (unit == "smaller") return p * 0.75;
  if (unit == "larger") return p * 1.25;
  if (unit == "xx-small") return d / 1.5;
  if (unit == "x-small") return d / 1.2;
  if (unit == "small") return d;
  if (unit == "medium") return d * 1.2;
  if (unit == "large") return d * 1.5;
  if (unit == "x-large") return d * 2;
  if (unit == "xx-large") return d * 3;
  return d;
}

namespace {

// Has the SystemEntry bit set as well, so a row must be compared with this value before that bit
// is tested.
constexpr uint32_t NoColorEntry = 0xFFFFFFFF;
// Marks a row whose low byte is the index of a system colour. Plain 0xRRGGBB values leave this bit
// clear.
constexpr uint32_t SystemEntry = 0x80000000;

struct TColorName {
  const char* Name;
  uint32_t Value;  // 0xRRGGBB, NoColorEntry, or SystemEntry | index
};

// The order of the rows is free, because BuildColorNameList sorts its copy. The colours are
// written red first and are turned round there.
constexpr TColorName ColorNameTable[] = {
    {"transparent", NoColorEntry},
    {"black", 0x000000},
    {"maroon", 0x800000},
    {"green", 0x008000},
    {"olive", 0x808000},
    {"navy", 0x000080},
    {"purple", 0x800080},
    {"teal", 0x008080},
    {"gray", 0x808080},
    {"silver", 0xc0c0c0},
    {"red", 0xff0000},
    {"lime", 0x00ff00},
    {"yellow", 0xffff00},
    {"blue", 0x0000ff},
    {"fuchsia", 0xff00ff},
    {"aqua", 0x00ffff},
    {"white", 0xffffff},
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"blanchedalmond", 0xffebcd},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"greenyellow", 0xadff2f},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgreen", 0x90ee90},
    {"lightgray", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"oldlace", 0xfdf5e6},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"whitesmoke", 0xf5f5f5},
    {"yellowgreen", 0x9acd32},
    {"grey", 0x808080},
    {"darkgrey", 0xa9a9a9},
    {"darkslategrey", 0x2f4f4f},
    {"dimgrey", 0x696969},
    {"lightgrey", 0xd3d3d3},
    {"lightslategrey", 0x778899},
    {"slategrey", 0x708090},
    {"background", SystemEntry | 1},
    {"activecaption", SystemEntry | 2},
    {"inactivecaption", SystemEntry | 3},
    {"menu", SystemEntry | 4},
    {"window", SystemEntry | 5},
    {"windowframe", SystemEntry | 6},
    {"menutext", SystemEntry | 7},
    {"windowtext", SystemEntry | 8},
    {"captiontext", SystemEntry | 9},
    {"activeborder", SystemEntry | 10},
    {"inactiveborder", SystemEntry | 11},
    {"appworkSpace", SystemEntry | 12},
    {"highlight", SystemEntry | 13},
    {"highlighttext", SystemEntry | 14},
    {"buttonface", SystemEntry | 15},
    {"buttonshadow", SystemEntry | 16},
    {"graytext", SystemEntry | 17},
    {"buttontext", SystemEntry | 18},
    {"inactivecaptiontext", SystemEntry | 19},
    {"buttonhighlight", SystemEntry | 20},
    {"threeddarkshadow", SystemEntry | 21},
    {"threedlightshadow", SystemEntry | 20},
    {"infotext", SystemEntry | 23},
    {"infobackground", SystemEntry | 24},
    {"scrollbar", SystemEntry | 0},
    {"threedface", SystemEntry | 15},
    {"threedhighlight", SystemEntry | 22},
    {"threedshadow", SystemEntry | 16},
};
// Catches a row lost or doubled in editing; whoever adds a name has to raise the count.
static_assert(std::size(ColorNameTable) == 176);

// Swaps red and blue, as GDI keeps red in the low byte: 0xff8000 becomes 0x0080ff. The top byte
// comes out 0.
uint32_t RgbToColor(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

struct TColorNameList {
  std::vector<std::pair<std::string, uint32_t>> Items;  // sorted without regard to case
};
// Null until the first build and again after FreeColorNameList; a lookup in between builds the
// list anew.
TColorNameList* GColorNames = nullptr;

// The last text that parsed and its colour, so that a colour repeated from element to element is
// not searched for again. Texts that fail are not kept.
struct TColorCache {
  std::string Text = "?&%@";
  uint32_t Color = 0;
};
TColorCache& ColorCache() {
  static TColorCache cache;
  return cache;
}

bool LookupColorName(std::string_view name, uint32_t& color) {
  BuildColorNameList();
  auto& items = GColorNames->Items;
  // Must compare as the sort in BuildColorNameList does, or the binary search misses names. The
  // search gives the first item not less than the name, so equality still has to be tested.
  auto it = std::lower_bound(items.begin(), items.end(), name, [](const auto& item, std::string_view n) {
    return CompareText(item.first, std::string(n)) < 0;
  });
  if (it == items.end() || !SameText(it->first, std::string(name))) return false;
  color = it->second;
  return true;
}

// Reads one to eight hex digits. It knows the letters a to f in lower case, which ColorFromString
// sees to beforehand.
bool HexColor(std::string t, bool needSharp, uint32_t& color) {
  // Takes what follows the last sharp sign, so anything in front of it is dropped.
  size_t sharp = t.rfind('#');
  if (sharp == std::string::npos && needSharp) return false;
  if (sharp != std::string::npos) t = Trim(std::string(t.substr(sharp + 1)));
  // The short form doubles each digit: "#f80" becomes "ff8800", and after the swap of red and blue
  // the colour is 0x0088ff plus the palette flag.
  if (t.size() >= 1 && t.size() <= 3) {
    std::string doubled;
    for (char c : t) doubled += std::string(2, c);
    t = doubled;
  }
  // Eight digits are the most that v can hold without overflowing.
  if (t.empty() || t.size() > 8) return false;
  uint32_t v = 0;
  for (char c : t) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  // Of seven or eight digits the leading ones are masked off, leaving the last six as the colour.
  color = RgbToColor(v & 0xFFFFFF) | PaletteColorFlag;
  return true;
}

}  // namespace

void BuildColorNameList() {
  // Makes further calls free, so LookupColorName can call this before each search.
  if (GColorNames) return;
  GColorNames = new TColorNameList;
  for (const TColorName& row : ColorNameTable) {
    // The test for NoColorEntry comes first because that value would also pass as a system colour.
    // System colours are kept as references to the system's colour and resolved when drawn.
    uint32_t value = row.Value == NoColorEntry        ? clNone
                     : (row.Value & SystemEntry) != 0 ? static_cast<uint32_t>(SystemColor(row.Value & 0xFF))
                                                      : RgbToColor(row.Value);
    GColorNames->Items.emplace_back(row.Name, value);
  }
  std::stable_sort(GColorNames->Items.begin(), GColorNames->Items.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
}

// Setting the pointer to null matters: BuildColorNameList takes a pointer that isn't null for a
// finished list.
void FreeColorNameList() {
  delete GColorNames;
  GColorNames = nullptr;
}

// Succeeds as soon as both brackets are there; a part that can't be read counts as 0. "(100%, 50%,
// 300)" gives 255, 128 and 255: 127.5 rounds to the even 128, and 300 is cut to the range.
bool ParseRgbColor(std::string_view text, uint32_t& color) {
  size_t open = text.find('('), close = text.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos) return false;
  std::string s(text.substr(0, close));
  // With the closing bracket in front of the opening one nothing is left between them, and the
  // three parts come out 0.
  s = open + 1 <= s.size() ? Trim(std::string(s.substr(open + 1))) : std::string();
  std::string parts[3];
  for (int k = 0; k < 2; ++k) {
    size_t c = s.find(',');
    // Without a comma the part is empty and the remaining text goes on to the last part: "1,2"
    // gives 1, 0 and 2.
    if (c == std::string::npos) {
      parts[k].clear();
    } else {
      parts[k] = Trim(std::string(s.substr(0, c)));
      s = Trim(std::string(s.substr(c + 1)));
    }
  }
  parts[2] = s;
  int32_t v[3];
  for (int k = 0; k < 3; ++k) {
    std::string& part = parts[k];
    size_t pct = part.find('%');
    if (pct != std::string::npos) {
      part.erase(pct, 1);
      part = Trim(std::string(part));
      // The clamp comes before the scaling so that a huge percentage can't leave the range
      // RoundInt can return.
      v[k] = NumberEnd(part) == 0 ? RoundInt(std::clamp(ReadNumber(part), -1e6, 1e6) * 255 / 100) : 0;
    } else {
      // Plain values must be whole numbers: a fraction or an exponent, as in "1.5" or "1e2", makes
      // the part 0.
      bool ok = !part.empty() && NumberEnd(part) == 0 && part.find_first_of(".eE") == std::string::npos;
      v[k] = ok ? static_cast<int32_t>(std::clamp(ReadNumber(part), -1e9, 1e9)) : 0;
    }
    v[k] = std::clamp(v[k], 0, 255);
  }
  color = static_cast<uint32_t>(v[0]) | (static_cast<uint32_t>(v[1]) << 8) | (static_cast<uint32_t>(v[2]) << 16);
  return true;
}

// Works on the trimmed text in lower case, which is also the cache key, so "Red" and " red " share
// one entry. On failure the cache keeps its former colour. Text of blanks alone gets through to
// HexColor and fails there.
bool ColorFromString(std::string_view text, bool needSharp, uint32_t& color) {
  if (text.empty()) return false;
  std::string t = LowerCase(Trim(std::string(text)));
  TColorCache& cache = ColorCache();
  if (t == cache.Text) {
    color = cache.Color;
    return true;
  }
  bool ok;
  // Names go first, except for text that is plainly a hex or rgb colour, which is spared the
  // search.
  if (t[0] != '#' && t.find("rgb(") == std::string::npos && LookupColorName(t, color)) {
    ok = true;
  } else if (size_t rgb = t.find("rgb"); rgb != std::string::npos) {
    ok = ParseRgbColor(std::string_view(t).substr(rgb + 3, 255), color);
  } else {
    // What is neither a name nor rgb is tried as hex digits; needSharp says whether the sharp sign
    // is required, so "ff0000" alone passes when it is false.
    ok = HexColor(t, needSharp, color);
  }
  if (ok) {
    cache.Text = t;
    cache.Color = color;
  }
  return ok;
}

// ---- style properties ----

namespace {

// The position of a name is its property index, so the order must stay that of the Prop constants.
// Other code counts on neighbours too: the loops over box values run from one constant to another,
// and the style of a border side stands 8 after its width.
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

int32_t GSerial = 0;

// The properties from the margins to the offsets. In these "not set" is the number NotGiven, while
// the other properties use an empty value.
bool IsBoxIndex(int32_t i) { return i >= Prop::MarginTop && i <= Prop::Left; }

// Inherit leaves these as the constructor made them, so a child doesn't repeat its parent's
// background, float or page breaks.
bool NotInherited(int32_t i) {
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
      return true;
    default:
      return false;
  }
}

// The number a text reads as when all of it is one, else false.
bool WholeNumber(const std::string& s, double& v) {
  if (s.empty() || NumberEnd(s) != 0) return false;
  v = ReadNumber(s);
  return true;
}

bool WholeInteger(const std::string& s, int32_t& v) { return TryStrToInt(Trim(s), v); }

}  // namespace

// Compares exactly, so the name must come in lower case. An unknown name leaves index untouched.
bool PropertyIndex(std::string_view name, int32_t& index) {
  for (int32_t i = 0; i < PropCount; ++i) {
    if (name == PropNames[i]) {
      index = i;
      return true;
    }
  }
  return false;
}

// The position of the word is cast to the code, so the list must follow the order of
// BorderStyleCode, with "none" at 0. An unknown word counts as no border.
BorderStyleCode BorderStyleFromString(std::string_view s) {
  static const char* const words[] = {"none",  "solid",  "inset",  "outset", "groove",
                                      "ridge", "dashed", "dotted", "double"};
  for (int i = 0; i < 9; ++i)
    if (s == words[i]) return static_cast<BorderStyleCode>(i);
  return bssNone;
}

// Used for words of several properties and attributes at once, which is why vertical and
// horizontal ones are mixed. An unknown word gives ANone.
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

// Takes what stands between "url(" and the next closing bracket, or up to the end when there is
// none: url("a.gif") gives a.gif. Text without "url(" gives an empty string.
std::string ExtractUrl(const TPropValue& value) {
  const std::string& s = TextOf(value);
  size_t p = s.find("url(");
  if (p == std::string::npos) return "";
  std::string url = s.substr(p + 4);
  url = url.substr(0, url.find(')'));
  // An opening quote takes the last character off with it. The size test leaves a pair of quotes
  // with nothing inside as it is.
  if (url.size() > 2 && (url[0] == '"' || url[0] == '\'')) url = url.substr(1, url.size() - 2);
  return url;
}

// Box properties start as NotGiven and the others empty. Merge skips both forms, so a fresh rule
// overrides in those properties just what is assigned to it later.
TProperties::TProperties() : Serial(++GSerial) {
  for (int32_t i = Prop::MarginTop; i <= Prop::Left; ++i) Values[i] = NotGiven;
  Values[Prop::ZIndex] = 0;
}

// The link fonts and the cached font belong to this set. InlineStyle is borrowed and stays with
// its owner.
TProperties::~TProperties() {
  delete LinkFonts;
  delete FFont;
}

// Copies the values alone. The set-by-element marks, the tag and the character set are not taken
// along.
void TProperties::CopyFrom(const TProperties& source) {
  for (int32_t i = 0; i < PropCount; ++i) Values[i] = source.Values[i];
}

void TProperties::CopyDefaults(const TProperties& defaults) {
  CopyFrom(defaults);
  // Goes through AssignCharSet rather than a plain copy so that the code page is set to match the
  // character set.
  AssignCharSet(defaults.Charset);
  DefaultFontFamily = defaults.DefaultFontFamily;
  Tag = "default";
}

// Meant for a fresh set: properties that don't inherit are skipped, not reset. Box values go back
// to NotGiven, and the rest come from the parent. Parents that are a span or a group of table rows
// pass on more than that.
void TProperties::Inherit(const std::string& tag, const TProperties& parent) {
  for (int32_t i = 0; i < PropCount; ++i) {
    if (parent.Tag == "span") {
      // A span hands its children the background and box values as well; only the general border
      // style stays behind.
      if (i != Prop::BorderStyle) Values[i] = parent.Values[i];
    } else if (parent.Tag == "thead" || parent.Tag == "tbody" || parent.Tag == "tfoot") {
      Values[i] = parent.Values[i];
      // The marks come along, so a background set on a row group counts as the row's own in
      // GetBackgroundColor, which asks for the mark.
      SetByElement[i] = parent.SetByElement[i];
    } else if (i == Prop::WordWrap && tag == "table") {
      // A table starts with normal wrapping again, whatever its surroundings say.
      Values[i] = std::string("normal");
    } else if (NotInherited(i)) {
    } else if (IsBoxIndex(i)) {
      Values[i] = NotGiven;
    } else {
      Values[i] = parent.Values[i];
    }
  }
  DefaultFontFamily = parent.DefaultFontFamily;
  FontBackground = parent.FontBackground;
  Charset = parent.Charset;
  CodePage = parent.CodePage;
  Title = parent.Title;
  UseLinkFonts = parent.UseLinkFonts;
  if (UseLinkFonts) {
    // Each set has its own copy of the four fonts, since Merge changes them for the element inside
    // the link and the parent's must not change with them.
    if (!LinkFonts) LinkFonts = new TFontInfoArray;
    if (parent.LinkFonts) LinkFonts->Assign(*parent.LinkFonts);
  }
  // The parent's em size stands in until GetFont has measured this set's own font.
  EmSize = parent.EmSize;
  ExSize = EmSize / 2;
}

// Passes a parent's changed values down to a set that already exists. Values the element set
// itself stay; the others are taken over, box values and backgrounds included, unlike in Inherit.
void TProperties::Reinherit(const TProperties& parent, TStyleList& styles, int32_t stackIndex) {
  for (int32_t i = 0; i < PropCount; ++i)
    if (!SetByElement[i]) Values[i] = parent.Values[i];
  // The cached font was made from the old values. With it gone, the next GetFont builds a new one.
  delete FFont;
  FFont = nullptr;
  if (!LinkFonts) return;
  // A parent that is itself within a link supplies the fonts. Otherwise a link builds its own
  // again from the rules, and a set that merely stood inside a link loses them.
  if (parent.UseLinkFonts && parent.LinkFonts) {
    LinkFonts->Assign(*parent.LinkFonts);
  } else if (Pseudo != "link") {
    delete LinkFonts;
    LinkFonts = nullptr;
    UseLinkFonts = false;
  } else {
    BuildLinkFonts(styles, stackIndex);
  }
}

// Turns the text of a declaration into the form the getters expect: colours, visibility and text
// transform become numbers, the rest stays text. Lengths can't be converted here, as their em size
// and container aren't known yet.
void TProperties::AssignProp(int32_t i, const std::string& t) {
  uint32_t c;
  switch (i) {
    case Prop::BorderStyle:
      // The general style goes to the four sides too, because the borders are worked out from the
      // side values.
      for (int32_t k : {Prop::BorderStyle, Prop::BorderTopStyle, Prop::BorderRightStyle, Prop::BorderBottomStyle,
                        Prop::BorderLeftStyle})
        Values[k] = t;
      break;
    case Prop::Color:
    case Prop::BackgroundColor:
      // An unreadable text colour becomes black and an unreadable background none. For border
      // colours below, the former value stays.
      if (ColorFromString(t, false, c))
        Values[i] = static_cast<int32_t>(c);
      else
        Values[i] = static_cast<int32_t>(i == Prop::Color ? 0 : clNone);
      break;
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
    case Prop::BorderTopStyle:
    case Prop::BorderRightStyle:
    case Prop::BorderBottomStyle:
    case Prop::BorderLeftStyle:
      // A styled side also sets the general style, so GetBorderStyle reports a border when just
      // one side has one. "none" on a side leaves the general style alone, as other sides may
      // still need it.
      if (t != "none") Values[Prop::BorderStyle] = t;
      Values[i] = t;
      break;
    case Prop::Visibility:
      // The codes 2 and 1 are those GetVisibility tests; another word, such as "inherit", leaves
      // the value as it was.
      if (t == "visible")
        Values[i] = 2;
      else if (t == "hidden")
        Values[i] = 1;
      break;
    case Prop::TextTransform:
      Values[i] = t == "uppercase" ? 1 : t == "lowercase" ? 2 : 0;
      break;
    case Prop::WordWrap:
      Values[i] = std::string(t == "break-word" ? "break-word" : "normal");
      break;
    case Prop::FontVariant:
      // Unknown words are ignored, so an inherited variant goes on.
      if (t == "small-caps" || t == "normal") Values[i] = t;
      break;
    default:
      // Kept as text and worked out by the getters and pixel conversions once sizes are known.
      Values[i] = t;
  }
}

void TProperties::AssignPropByName(const std::string& name, const std::string& text) {
  int32_t i;
  if (PropertyIndex(name, i)) AssignProp(i, text);
}

// For values from HTML attributes, which yield to style rules: a property that a rule has marked
// is left alone. As the attribute sets the mark itself, the first of two attributes for one
// property wins.
void TProperties::SetFromAttribute(const TPropValue& value, int32_t index) {
  if (SetByElement[index]) return;
  Values[index] = value;
  SetByElement[index] = true;
  if (!UseLinkFonts || !LinkFonts) return;
  // An element inside a link shows one of these four fonts, so a new face, size or colour has to
  // go into each of them.
  for (ThtFontInfo& f : LinkFonts->Fonts) {
    if (index == Prop::FontFamily)
      f.Name = TextOf(value);
    else if (index == Prop::FontSize)
      f.Size = IsFloat(value) ? std::get<double>(value) : IsInt(value) ? std::get<int32_t>(value) : f.Size;
    else if (index == Prop::Color && IsInt(value))
      f.Color = static_cast<uint32_t>(std::get<int32_t>(value));
  }
}

namespace {
// A character set outside the table keeps the current code page. Examples: 204 gives 1251 and 161
// gives 1253.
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
  // This value is stored as character set 238 but with code page 28592, where 238 itself would
  // give 1250.
  if (charset == 31) {
    Charset = 238;
    CodePage = 28592;
  } else {
    // The font system answers every requested character set as itself.
    Charset = charset;
    CodePage = CodePageOfCharset(charset, CodePage);
  }
  // The link fonts hold their own copy of the character set and would otherwise keep the old one.
  if (LinkFonts)
    for (ThtFontInfo& f : LinkFonts->Fonts) f.Charset = Charset;
}

void TProperties::AssignUTF8() {
  CodePage = CP_UTF8;
  Charset = 0;
}

// Returns the background in force, but stores it for the text only when this element set it;
// otherwise the font background inherited from an ancestor stays.
uint32_t TProperties::SetFontBackground() {
  const TPropValue& v = Values[Prop::BackgroundColor];
  if (!IsInt(v)) return clNone;
  uint32_t c = static_cast<uint32_t>(std::get<int32_t>(v));
  if (SetByElement[Prop::BackgroundColor]) FontBackground = c;
  return c;
}

// "none" counts as an answer with an empty URL, so the caller can tell it from no setting at all,
// which gives false.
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

// The result kinds are 0 top, 1 centre, 2 bottom, 3 left, 4 right, 5 percentage and 6 length. The
// words fill X and then Y, but a side word goes to its own direction wherever it stands. A
// percentage keeps its plain number in Value, so "25%" gives 25.
BackgroundPosition TProperties::GetBackgroundPos(int32_t emSize, int32_t exSize) const {
  BackgroundPosition result;
  const TPropValue& v = Values[Prop::BackgroundPosition];
  if (IsText(v)) {
    std::string t = Trim(TextOf(v));
    std::vector<std::string> words;
    size_t blank = t.find(' ');
    if (blank != std::string::npos)
      words = {t.substr(0, blank), Trim(t.substr(blank + 1)).substr(0, 255)};
    else
      words = {t};
    bool onX = true, lastWasVertical = false;
    for (const std::string& word : words) {
      TPositionRec& current = onX ? result.X : result.Y;
      bool stayOnX = false;
      lastWasVertical = false;
      current.Kind = 6;
      if (word == "center")
        current.Kind = 1;
      else if (word.find('%') != std::string::npos)
        current.Kind = 5;
      else if (word == "left" || word == "right") {
        // A horizontal word in second place means the first word was meant for Y: in "center left"
        // the centre moves from X to Y and X becomes left.
        if (!onX) result.Y = result.X;
        result.X.Kind = word == "left" ? 3 : 4;
      } else if (word == "top" || word == "bottom") {
        result.Y.Kind = word == "top" ? 0 : 2;
        // A vertical word in first place leaves X still to be filled: in "top right" the second
        // word goes to X again.
        stayOnX = onX;
        lastWasVertical = true;
      }
      // Words that are no length, such as "top", give 0 here.
      if (current.Kind == 5 || current.Kind == 6) current.Value = LengthToPixels(word, false, 100, emSize, exSize, 0);
      onX = stayOnX;
    }
    // A single word leaves the other direction centred: "right" is centred vertically, "top"
    // horizontally.
    if (words.size() == 1) {
      if (lastWasVertical)
        result.X.Kind = 1;
      else
        result.Y.Kind = 1;
    }
  }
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

// False means there is no usable value and align is untouched, so a caller can keep an alignment
// of its own.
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

// "none" is a real answer, true with ANone, unlike a missing or unknown value, which gives false
// and leaves align as it was.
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

// Reading uses the value up: it is emptied, so a second call returns false and the clearing takes
// effect once.
bool TProperties::GetClear(uint8_t& clear) {
  TPropValue& v = Values[Prop::Clear];
  if (!IsText(v)) return false;
  // Has to be a copy, since the next statement empties the value the text comes from.
  std::string s = TextOf(v);
  v = std::monostate();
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

// The result is the position in the list. A missing or unknown word gives 0, the same as "blank".
int32_t TProperties::GetListStyleType() const {
  static const char* const words[] = {"blank",       "circle", "decimal", "disc",        "lower-alpha",
                                      "lower-roman", "none",   "square",  "upper-alpha", "upper-roman"};
  const std::string& s = TextOf(Values[Prop::ListStyleType]);
  for (int32_t i = 0; i < 10; ++i)
    if (s == words[i]) return i;
  return 0;
}

std::string TProperties::GetListStyleImage() const { return ExtractUrl(Values[Prop::ListStyleImage]); }

int32_t TProperties::GetPosition() const {
  const std::string& s = TextOf(Values[Prop::Position]);
  return s == "absolute" ? 1 : s == "relative" ? 2 : 0;
}

// A value other than the number 1 counts as visible, and so does a missing one.
int32_t TProperties::GetVisibility() const {
  const TPropValue& v = Values[Prop::Visibility];
  return IsInt(v) && std::get<int32_t>(v) == 1 ? 1 : 2;
}

int32_t TProperties::GetZIndex() const {
  const TPropValue& v = Values[Prop::ZIndex];
  // The constructor stores a number, a style sheet a text, so both forms are read. Text that is no
  // integer gives 0.
  if (IsInt(v)) return std::get<int32_t>(v);
  if (IsText(v)) return StrToIntDef(Trim(TextOf(v)), 0);
  return 0;
}

// Returns -1 when no height is given or it can't be read. A bare number multiplies the font
// height, so "1.5" with 16 gives 24; a percentage goes by the em size.
int32_t TProperties::GetLineHeight(int32_t fontHeight) const {
  const TPropValue& v = Values[Prop::LineHeight];
  if (!IsText(v)) return -1;
  double n;
  if (WholeNumber(TextOf(v), n)) return RoundInt(std::clamp(fontHeight * n, -1e9, 1e9));
  return LengthToPixels(TextOf(v), true, EmSize, EmSize, ExSize, -1);
}

// A percentage is returned as its plain number with percent set, "10%" as 10, because the width it
// refers to isn't known here. Other lengths come back in pixels.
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
  return IsInt(v) ? std::get<int32_t>(v) : 0;
}

std::string TProperties::GetFontVariant() const {
  const TPropValue& v = Values[Prop::FontVariant];
  return IsText(v) ? TextOf(v) : "normal";
}

// A missing value reads as no wish: before and after ask for "always", inside for "avoid".
void TProperties::GetPageBreaks(bool& before, bool& after, bool& inside) const {
  before = TextOf(Values[Prop::PageBreakBefore]) == "always";
  after = TextOf(Values[Prop::PageBreakAfter]) == "always";
  inside = TextOf(Values[Prop::PageBreakInside]) == "avoid";
}

// Gives clNone for a colour that was not set for this element, even though a value may be present.
// GetOriginalColor does the same for the text colour.
uint32_t TProperties::GetBackgroundColor() const {
  const TPropValue& v = Values[Prop::BackgroundColor];
  return IsInt(v) && SetByElement[Prop::BackgroundColor] ? static_cast<uint32_t>(std::get<int32_t>(v)) : clNone;
}

uint32_t TProperties::GetOriginalColor() const {
  const TPropValue& v = Values[Prop::Color];
  return IsInt(v) && SetByElement[Prop::Color] ? static_cast<uint32_t>(std::get<int32_t>(v)) : clNone;
}

BorderStyleCode TProperties::GetBorderStyle() const {
  const TPropValue& v = Values[Prop::BorderStyle];
  return IsText(v) ? BorderStyleFromString(TextOf(v)) : bssNone;
}

// Takes the values out for the pixel conversions. The side styles become codes on the way, because
// BorderWidthToPixels tests them as numbers and would take text for no border.
TBoxValues TProperties::GetBoxValues() const {
  TBoxValues box;
  for (int32_t i = Prop::BackgroundColor; i <= Prop::Left; ++i) box.Values[i] = Values[i];
  for (int32_t i = Prop::BorderTopStyle; i <= Prop::BorderLeftStyle; ++i)
    box.Values[i] = static_cast<int32_t>(IsText(Values[i]) ? BorderStyleFromString(TextOf(Values[i])) : bssNone);
  return box;
}

// ---- pixel conversions of box values ----

namespace {

// NotGiven is itself a number, so testing the type alone would let it through as a length.
bool IsGivenInt(const TPropValue& v) { return IsInt(v) && std::get<int32_t>(v) != NotGiven; }
int32_t IntOf(const TPropValue& v) { return std::get<int32_t>(v); }

// ParagraphGap stands for the default space around a paragraph: it gives 14 pixels and sets gap,
// so the caller can tell it from a margin that was asked for.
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

int32_t BorderWidthToPixels(const TBoxValues& box, int32_t i, int32_t base, int32_t em, int32_t ex, int32_t current) {
  // The style of a side stands 8 places after its width in the property order.
  const TPropValue& style = box.Values[i + 8];
  // Without a style a border takes no room, whatever width is given.
  if (!IsInt(style) || IntOf(style) == 0) return 0;
  const TPropValue& v = box.Values[i];
  if (IsText(v)) {
    const std::string& t = TextOf(v);
    if (t == "thin") return 2;
    if (t == "medium") return 4;
    if (t == "thick") return 6;
    return LengthToPixels(t, false, base, em, ex, 4);
  }
  // A border with a style but no width is as wide as "medium", 4 pixels.
  if (IsInt(v)) return IntOf(v) == NotGiven ? 4 : IntOf(v);
  return current;
}

}  // namespace

// Fills the two margins that MarginsToPixels leaves alone, so a caller needing the whole box has
// to call both.
void VertMarginsToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels,
                         bool& topGap, bool& bottomGap) {
  pixels.Values[Prop::MarginTop] = VertMarginToPixels(box.Values[Prop::MarginTop], base, emSize, exSize, topGap);
  pixels.Values[Prop::MarginBottom] =
      VertMarginToPixels(box.Values[Prop::MarginBottom], base, emSize, exSize, bottomGap);
}

// Converts the values in index order, and the order counts: a percentage height needs the borders
// and paddings already in pixels. autoCount tells how many of the left margin, the right margin
// and the width are left for the layout to work out, 0 to 3.
void MarginsToPixels(const TBoxValues& box, int32_t width, int32_t height, int32_t emSize, int32_t exSize,
                     TBoxPixels& pixels, int32_t& autoCount) {
  autoCount = 0;
  for (int32_t i = Prop::BackgroundColor; i <= Prop::Left; ++i) {
    const TPropValue& v = box.Values[i];
    // What a percentage refers to: the height for Height and Top, the width for the others.
    int32_t base = i == Prop::Height || i == Prop::Top ? height : width;
    int32_t& out = pixels.Values[i];
    switch (i) {
      case Prop::BackgroundColor:
      case Prop::BorderColor:
        out = IsGiven(v) && IsInt(v) ? IntOf(v) : static_cast<int32_t>(clNone);
        break;
      case Prop::MarginTop:
      case Prop::MarginBottom:
        // Not touched here; VertMarginsToPixels sets them together with their gap flags.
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
        // Passes the present pixel value as the fallback for a width that is neither text nor
        // number.
        out = BorderWidthToPixels(box, i, width, emSize, exSize, out);
        break;
      case Prop::Width:
        // "auto" is no unit, so LengthToPixels answers with its default, AutoLength, and the width
        // is counted below like a missing one.
        out = IsText(v)       ? LengthToPixels(TextOf(v), false, width, emSize, exSize, AutoLength)
              : IsGivenInt(v) ? IntOf(v)
                              : AutoLength;
        if (out == AutoLength) ++autoCount;
        break;
      case Prop::Top:
      case Prop::Bottom:
      case Prop::Right:
      case Prop::Left:
        // An offset that is missing or unreadable becomes AutoLength, which keeps it apart from an
        // offset of 0.
        out = IsText(v)       ? LengthToPixels(TextOf(v), false, base, emSize, exSize, AutoLength)
              : IsGivenInt(v) ? IntOf(v)
                              : AutoLength;
        break;
      default:  // paddings, height, side colours and styles
        if (IsText(v)) {
          out = LengthToPixels(TextOf(v), false, base, emSize, exSize, 0);
          // A percentage height includes borders and paddings, so they come off. With a height of
          // 200, "50%" gives 100; borders of 2 and paddings of 5 above and below leave 86.
          if (i == Prop::Height && TextOf(v).find('%') != std::string::npos)
            out -= pixels.Values[Prop::BorderTopWidth] + pixels.Values[Prop::BorderBottomWidth] +
                   pixels.Values[Prop::PaddingTop] + pixels.Values[Prop::PaddingBottom];
        } else {
          out = IsGivenInt(v) ? IntOf(v) : 0;
        }
    }
  }
}

void PaddingsToPixels(const TBoxValues& box, int32_t emSize, int32_t exSize, TBoxPixels& pixels) {
  for (int32_t i = Prop::PaddingTop; i <= Prop::PaddingLeft; ++i) {
    const TPropValue& v = box.Values[i];
    // The base of -100 makes a percentage come out negative, "20%" as -20, so it can be resolved
    // later when the width is known. A missing padding gives -1.
    pixels.Values[i] = IsText(v)       ? LengthToPixels(TextOf(v), false, -100, emSize, exSize, 0)
                       : IsGivenInt(v) ? IntOf(v)
                                       : -1;
  }
}

// A missing margin, padding side or size stays recognisable as NotGiven instead of becoming 0; the
// border widths always come out as pixels for sides with text or a number.
void InlineBoxToPixels(const TBoxValues& box, int32_t base, int32_t emSize, int32_t exSize, TBoxPixels& pixels) {
  for (int32_t i = Prop::MarginTop; i <= Prop::MarginLeft; ++i) {
    const TPropValue& v = box.Values[i];
    pixels.Values[i] = IsText(v)       ? LengthToPixels(TextOf(v), false, base, emSize, exSize, 0)
                       : IsGivenInt(v) ? IntOf(v)
                                       : NotGiven;
  }
  for (int32_t i = Prop::BorderTopWidth; i <= Prop::BorderLeftWidth; ++i)
    pixels.Values[i] = BorderWidthToPixels(box, i, base, emSize, exSize, pixels.Values[i]);
  for (int32_t i : {Prop::Width, Prop::Height}) {
    const TPropValue& v = box.Values[i];
    pixels.Values[i] = IsText(v)       ? LengthToPixels(TextOf(v), false, base, emSize, exSize, AutoLength)
                       : IsGivenInt(v) ? IntOf(v)
                                       : NotGiven;
  }
}

// ---- fonts of a style ----

void ThtFontInfo::Assign(const ThtFontInfo& source) {
  Name = source.Name;
  Size = source.Size;
  Style = source.Style;
  Color = source.Color;
  Background = source.Background;
  Charset = source.Charset;
  LetterSpacing = source.LetterSpacing;
}

void TFontInfoArray::Assign(const TFontInfoArray& source) {
  for (int i = 0; i < 4; ++i) Fonts[i].Assign(source.Fonts[i]);
}

// Takes the first name off the list, which shrinks until it is empty. From "Verdana, serif" the
// first call returns Verdana and the second Times New Roman, the face for the generic name.
std::string NextFontFamily(std::string& list) {
  std::string family;
  size_t comma = list.find(',');
  if (comma != std::string::npos) {
    family = Trim(list.substr(0, comma));
    list.erase(0, comma + 1);
  } else {
    family = Trim(list);
    list.clear();
  }
  static const std::pair<const char*, const char*> generic[] = {{"serif", "Times New Roman"},
                                                                {"monospace", "Courier New"},
                                                                {"sans-serif", "Arial"},
                                                                {"cursive", "Lucida Handwriting"},
                                                                {"Helvetica", "Arial"}};
  for (auto [name, face] : generic)
    if (SameText(family, name)) family = face;
  // Quotes come off after the generic names were compared, so a quoted "serif" means a face of
  // that name.
  if (!family.empty() && (family.back() == '"' || family.back() == '\'')) family.pop_back();
  if (!family.empty() && (family.front() == '"' || family.front() == '\'')) family.erase(0, 1);
  return family;
}

namespace {
// Asked for once and then kept, so a font installed while the program runs is not seen.
std::vector<std::string>& InstalledFaces() {
  static std::vector<std::string> faces = InstalledFontFaces();
  return faces;
}
}  // namespace

// Returns the name as the style sheet spells it. An empty name ends the search, and an empty
// result tells callers to fall back on another face.
std::string FirstInstalledFont(const std::string& families) {
  std::string list = families;
  const std::vector<std::string>& faces = InstalledFaces();
  while (!list.empty()) {
    std::string family = NextFontFamily(list);
    if (family.empty()) return "";
    for (const std::string& face : faces)
      if (SameText(face, family)) return family;
  }
  return "";
}

// Reads the font properties as ApplyRules left them, that is with the size in points. A missing
// size gives 0 and a missing colour black.
void TProperties::GetFontInfo(ThtFontInfo& info) const {
  info.Background = FontBackground;
  const TPropValue& color = Values[Prop::Color];
  info.Color = IsInt(color) ? static_cast<uint32_t>(std::get<int32_t>(color)) : 0;
  info.Style = 0;
  const std::string& weight = TextOf(Values[Prop::FontWeight]);
  int32_t weightNumber = 0;
  // Matches "bold" and "bolder" as well as numbers from 600 up.
  if (weight.find("bold") != std::string::npos || (WholeInteger(weight, weightNumber) && weightNumber > 599))
    info.Style |= fsBoldBit;
  const std::string& style = TextOf(Values[Prop::FontStyle]);
  if (style == "italic" || style == "oblique") info.Style |= fsItalicBit;
  const std::string& decoration = TextOf(Values[Prop::TextDecoration]);
  if (decoration == "underline")
    info.Style |= fsUnderlineBit;
  else if (decoration == "line-through")
    info.Style |= fsStrikeOutBit;
  const TPropValue& size = Values[Prop::FontSize];
  info.Size = IsFloat(size) ? std::get<double>(size) : IsInt(size) ? std::get<int32_t>(size) : 0;
  info.Charset = Charset;
  info.LetterSpacing = Values[Prop::LetterSpacing];
  info.Name = FirstInstalledFont(TextOf(Values[Prop::FontFamily]));
  // None of the listed faces is installed, so the family of the document's defaults is used.
  if (info.Name.empty()) info.Name = DefaultFontFamily;
}

// A source that is a plain TFont has no metrics to give; just the base part is copied then, and
// the metrics here stay.
void TMyFont::Assign(TPersistent* source) {
  if (auto* font = dynamic_cast<TMyFont*>(source)) {
    BackgroundColor = font->BackgroundColor;
    tmHeight = font->tmHeight;
    tmDescent = font->tmDescent;
    tmExternalLeading = font->tmExternalLeading;
    tmAveCharWidth = font->tmAveCharWidth;
    tmMaxCharWidth = font->tmMaxCharWidth;
    tmCharset = font->tmCharset;
    CharExtra = font->CharExtra;
  }
  TFont::Assign(source);
}

void TMyFont::AssignToCanvas(TMyFont& font, TCanvas& canvas) {
  canvas.SetFont(&font);
  // The extra space between characters belongs to the device context, not to the font, so it has
  // to be set again with each font, also when it is 0.
  SetTextCharacterExtra(canvas.Handle(), font.CharExtra);
}

// Returns a new copy that the caller owns. The font is built and measured once and kept as the
// master; a later change of Values shows only after the master is dropped, as Reinherit does. The
// call also sets EmSize and ExSize, which the getters for lengths use.
TMyFont* TProperties::GetFont() {
  if (!FFont) {
    ThtFontInfo info;
    GetFontInfo(info);
    // Held by the guard until finished, so a failure halfway leaves no half-built font in the
    // cache.
    auto master = std::make_unique<TMyFont>();
    master->SetName(info.Name);
    // A negative height asks GDI for the character height without internal leading: 12 points at
    // 96 per inch give -16.
    master->SetHeight(-RoundInt(ScreenPixelsPerInch() * info.Size / 72));
    master->SetStyle(TFontStyles::FromBits(info.Style));
    master->SetColor(static_cast<TColor>(info.Color));
    master->BackgroundColor = info.Background;
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRIC tm{};
    // The former font is selected back at once, so the master isn't in use when its character set
    // is changed between the two measurements.
    auto measure = [&] {
      HGDIOBJ old = SelectObject(dc, master->Handle());
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
    };
    // A symbol face keeps its own character set whatever the style asked for.
    master->SetCharset(1);
    measure();
    master->SetCharset(tm.tmCharSet == 2 ? 2 : info.Charset);
    // With character set 1 the first measurement already holds; another set may bring a different
    // face, so it is measured again.
    if (master->Charset() != 1) measure();
    DeleteDC(dc);
    // The real em size of the font takes the place of the value inherited from the parent.
    EmSize = tm.tmHeight - tm.tmInternalLeading;
    ExSize = EmSize / 2;
    master->tmHeight = tm.tmHeight;
    master->tmDescent = tm.tmDescent;
    master->tmExternalLeading = tm.tmExternalLeading;
    master->tmAveCharWidth = tm.tmAveCharWidth;
    master->tmMaxCharWidth = tm.tmMaxCharWidth;
    master->tmCharset = tm.tmCharSet;
    // Has to come after the measuring, because a spacing in em goes by the new EmSize.
    const TPropValue& spacing = Values[Prop::LetterSpacing];
    if (IsInt(spacing))
      master->CharExtra = std::get<int32_t>(spacing);
    else if (IsText(spacing) && TextOf(spacing) != "normal")
      master->CharExtra = LengthToPixels(TextOf(spacing), false, EmSize, EmSize, ExSize, 0);
    FFont = master.release();
  }
  auto* font = new TMyFont;
  font->Assign(FFont);
  return font;
}

// Without link fonts the target stays as it is.
void TProperties::CopyLinkFonts(TFontInfoArray& target) const {
  if (LinkFonts) target.Assign(*LinkFonts);
}

// Fills the four states: 0 for a link, 1 for a visited one, 2 for a link under the pointer and 3
// for a visited one under the pointer. k is this set's place on the property stack, which is back
// to its former length at the end.
void TProperties::BuildLinkFonts(TStyleList& styles, int32_t k) {
  if (!LinkFonts) LinkFonts = new TFontInfoArray;
  // Brings the font background up to date first, as GetFontInfo reads it and the sets above
  // inherit it.
  PropStack->PropAt(k)->SetFontBackground();
  GetFontInfo(LinkFonts->Fonts[0]);
  auto stateSet = [&](int32_t at, const char* pseudo) {
    auto* set = new TProperties;
    PropStack->Insert(at, set);
    // Inherits from the set just below, so a state starts with what the state under it looks like
    // and changes what its own rules say.
    set->Inherit("", *PropStack->PropAt(at - 1));
    // Combine builds link fonts just for the state "link", so this call with another state doesn't
    // lead back here.
    set->Combine(styles, Tag, ElementClass, ElementID, pseudo, Title, InlineStyle);
    set->SetFontBackground();
    return set;
  };
  stateSet(k + 1, "visited")->GetFontInfo(LinkFonts->Fonts[1]);
  // Placed above the visited set, so the pointer's rules are laid over the visited look.
  stateSet(k + 2, "hover")->GetFontInfo(LinkFonts->Fonts[3]);
  // Removed from the top down; taking out k + 1 first would shift the other set to that place.
  PropStack->RemoveAt(k + 2);
  PropStack->RemoveAt(k + 1);
  // This time the set stands directly on the link itself, without the visited rules between.
  stateSet(k + 1, "hover")->GetFontInfo(LinkFonts->Fonts[2]);
  PropStack->RemoveAt(k + 1);
}

// ---- the cascade ----

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// Splits names joined by dots, "b.a" into a and b, and leaves out empty ones. They are sorted
// because ClassesContained looks them up with a binary search.
std::vector<std::string> SplitClassList(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t dot = list.find('.', start);
    std::string name = list.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!name.empty()) names.push_back(name);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The list accepts duplicates, and being sorted it keeps rules of the same key together, so the
// whole run is merged from the place found.
void MergeRulesForKey(TProperties& element, TStyleList& styles, const std::string& key) {
  int32_t i;
  if (!styles.Find(key, i)) return;
  for (; i < styles.Count() && SameText(styles.Strings(i), key); ++i) element.Merge(*styles.Rule(i));
}

// Whether the rule's subject resembles the element, so that a prefix scan goes on; merges the
// rule when its ancestor parts match the element's ancestors on the property stack.
bool MatchContextRule(TProperties& element, TStyleList& styles, int32_t keyIndex, const std::string& tag,
                      const std::string& cls, const std::string& id, const std::string& pseudo) {
  // The first part describes the element itself, the following ones its ancestors from the inside
  // out.
  std::vector<TContextPart> parts = ParseContextKey(styles.Strings(keyIndex));
  const TContextPart& subject = parts[0];
  bool result = subject.Tag == tag || subject.Class == cls || subject.Pseudo == pseudo;
  // A key of one part has no ancestors to check and was merged by its exact key already.
  if (!result || parts.size() < 2) return result;
  // An empty part of the subject fits any element, except for the state: a rule without one fits a
  // plain element or the state "link". The sets for hover and visited have inherited such rules,
  // so merging them again would undo their own colours.
  bool subjectFits = (subject.Tag == tag || subject.Tag.empty()) && (subject.Class == cls || subject.Class.empty()) &&
                     (subject.ID == id || subject.ID.empty()) &&
                     (subject.Pseudo == pseudo || (subject.Pseudo.empty() && pseudo == "link"));
  if (!subjectFits || !PropStack) return result;
  size_t i = 1;
  bool direct = subject.DirectChild;
  // The top of the stack is the element itself, so the walk starts one below it. The entry at 0 is
  // not compared.
  for (int32_t a = PropStack->Count() - 2; a >= 1 && i < parts.size(); --a) {
    const TProperties& ancestor = *PropStack->PropAt(a);
    const TContextPart& part = parts[i];
    bool match = (part.Tag.empty() || part.Tag == ancestor.Tag) &&
                 (part.Class.empty() || part.Class == ancestor.ElementClass ||
                  ClassesContained(part.Class, ancestor.ElementClass)) &&
                 (part.ID.empty() || part.ID == ancestor.ElementID) &&
                 (part.Pseudo.empty() || part.Pseudo == ancestor.Pseudo);
    if (match) {
      // The last part has found its ancestor, so the rule holds. The increment below then ends the
      // loop, and the rule is merged once.
      if (i == parts.size() - 1) element.Merge(*styles.Rule(keyIndex));
      direct = part.DirectChild;
      ++i;
    } else if (direct) {
      break;
    }
  }
  return result;
}

void ScanContextRules(TProperties& element, TStyleList& styles, const std::string& prefix, const std::string& tag,
                      const std::string& cls, const std::string& id, const std::string& pseudo) {
  int32_t i;
  // The result is not needed: when the prefix itself is no key, i is the place where it would
  // stand, and the longer keys that begin with it follow there.
  styles.Find(prefix, i);
  for (; i < styles.Count() && StartsWith(styles.Strings(i), prefix); ++i)
    if (!MatchContextRule(element, styles, i, tag, cls, id, pseudo)) break;
}

}  // namespace

// Reads keys such as "p 11pre": the subject first, then its ancestors divided by blanks. This one
// gives the parts p and pre, so it is for a p inside a pre.
std::vector<TContextPart> ParseContextKey(const std::string& key) {
  std::vector<std::string> texts;
  std::string rest = key;
  size_t blank;
  // At most ten blanks are split, so there are no more than eleven parts; further text stays in
  // the last one.
  while ((blank = rest.find(' ')) != std::string::npos && texts.size() < 10) {
    texts.push_back(rest.substr(0, blank));
    rest = Trim(rest.substr(blank + 1));
  }
  texts.push_back(rest);
  if (texts.size() >= 2) {
    std::string& second = texts[1];
    // The first ancestor is preceded by one character and digits that are no part of its name:
    // "11pre" loses the first 1, then the other.
    second.erase(0, 1);
    size_t digits = 0;
    while (digits < second.size() && second[digits] >= '0' && second[digits] <= '9') ++digits;
    second.erase(0, digits);
  }
  std::vector<TContextPart> parts(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string t = texts[i];
    if (size_t gt = t.find('>'); gt != std::string::npos) {
      t.erase(gt, 1);
      // The sign stands with the ancestor but is recorded on the part before it, the one that must
      // be a direct child.
      if (i >= 1) parts[i - 1].DirectChild = true;
    }
    // Cuts the text at the sign and returns what followed, so the calls below have to go from the
    // back of the text to the front: "li.a#b" yields the ID b, the class a and the tag li.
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

// The order of the names doesn't matter: "b.a" is contained in "a.b.c". Upper and lower case do
// count, and an empty list is contained in any other.
bool ClassesContained(const std::string& x, const std::string& y) {
  std::vector<std::string> xs = SplitClassList(x), ys = SplitClassList(y);
  return std::all_of(xs.begin(), xs.end(),
                     [&ys](const std::string& n) { return std::binary_search(ys.begin(), ys.end(), n); });
}

// Lays a rule over this set. Rules merged later win, so the order of the calls in ApplyRules is
// the order of precedence. Elements inside a link have their four link fonts changed along with
// the values.
void TProperties::Merge(const TProperties& rule) {
  for (int32_t i = 0; i < PropCount; ++i) {
    const TPropValue& v = rule.Values[i];
    if (!IsGiven(v)) continue;
    // In box properties NotGiven is a number and would otherwise pass for a value and wipe out an
    // earlier margin.
    if (IsBoxIndex(i) && IsInt(v) && std::get<int32_t>(v) == NotGiven) continue;
    Values[i] = v;
    // The mark protects the value from HTML attributes and from Reinherit.
    SetByElement[i] = true;
    if (!UseLinkFonts || !LinkFonts) continue;
    const std::string& t = TextOf(v);
    for (ThtFontInfo& f : LinkFonts->Fonts) {
      switch (i) {
        case Prop::FontFamily:
          // When none of the faces is installed the font keeps the one it had.
          if (std::string family = FirstInstalledFont(t); !family.empty()) f.Name = family;
          break;
        case Prop::FontSize:
          // A relative size goes by the size of the same state: "150%" makes 18 of 12, while a
          // state of 10 points becomes 15.
          f.Size = IsText(v) ? FontSizeToPoints(t, f.Size) : IsFloat(v) ? std::get<double>(v) : f.Size;
          break;
        case Prop::FontStyle:
          if (t == "italic" || t == "oblique")
            f.Style |= fsItalicBit;
          else if (t == "normal")
            f.Style &= ~fsItalicBit;
          break;
        case Prop::FontWeight: {
          int32_t n = 0;
          // Other words, and numbers below 600, leave the bold bit as it was.
          if (t.find("bold") != std::string::npos)
            f.Style |= fsBoldBit;
          else if (t.find("normal") != std::string::npos)
            f.Style &= ~fsBoldBit;
          else if (WholeInteger(t, n) && n >= 600)
            f.Style |= fsBoldBit;
          break;
        }
        case Prop::TextDecoration:
          // Underline and line-through add to what the state already has; "none" takes both away.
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
          if (IsInt(v)) f.Color = static_cast<uint32_t>(std::get<int32_t>(v));
          break;
        case Prop::BackgroundColor:
          if (IsInt(v)) f.Background = static_cast<uint32_t>(std::get<int32_t>(v));
          break;
        default:
          break;
      }
    }
  }
}

// The rules of an element in their order: tag and state rules, then the rules of each class,
// then ID rules, then contextual rules, then the inline style. An element with several classes
// takes the rules of each class in turn and then those of the joined key, each class rule once,
// so that tag and ID rules keep their places around them. Keys that join an ID and a pseudo
// class are looked up in the order the rule keys are written in (pseudo class before ID).
void TProperties::ApplyRules(TStyleList& styles, const std::string& tag, TProperties* inlineStyle,
                             const std::string& pseudo, const std::string& id, const std::string& cls) {
  std::vector<std::string> classes;
  // For "a.b" the list becomes a, b and a.b, so a rule for the joined classes is merged after
  // those for either one.
  if (cls.find('.') != std::string::npos) {
    size_t start = 0;
    for (;;) {
      size_t dot = cls.find('.', start);
      std::string name = cls.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (!name.empty()) classes.push_back(name);
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
  }
  if (!cls.empty()) classes.push_back(cls);

  const TPropValue& size = Values[Prop::FontSize];
  // Read before a rule is merged, since sizes in em or percent go by the inherited size and the
  // merging overwrites it.
  double oldSize = IsFloat(size) && std::get<double>(size) > 0 ? std::get<double>(size) : DefaultFontSize();
  // The sets for hover and visited have inherited the plain rules from the link below them.
  // Merging those again would hide the state's look, so just the rules naming the state are taken.
  bool plain = pseudo.empty() || (pseudo != "hover" && pseudo != "visited");
  auto merge = [&](const std::string& key) { MergeRulesForKey(*this, styles, key); };

  // The keys with two colons hold the built-in link colours and come first, so the rules of a
  // style sheet can override them.
  if (tag == "a" && !pseudo.empty()) merge("::" + pseudo);
  if (plain) merge(tag);
  if (!pseudo.empty()) merge(":" + pseudo);
  if (plain)
    for (const std::string& k : classes) {
      merge("." + k);
      merge(tag + "." + k);
    }
  if (!pseudo.empty()) merge(tag + ":" + pseudo);
  if (!pseudo.empty())
    for (const std::string& k : classes) {
      merge("." + k + ":" + pseudo);
      merge(tag + "." + k + ":" + pseudo);
    }
  // An ID outweighs classes and states, so its rules follow them. Within the group the keys that
  // name more come later.
  if (!id.empty()) {
    merge("#" + id);
    merge(tag + "#" + id);
    for (const std::string& k : classes) merge("." + k + "#" + id);
    if (!pseudo.empty()) {
      merge(":" + pseudo + "#" + id);
      merge(tag + ":" + pseudo + "#" + id);
    }
    for (const std::string& k : classes) {
      merge(tag + "." + k + "#" + id);
      merge("." + k + ":" + pseudo + "#" + id);
      merge(tag + "." + k + ":" + pseudo + "#" + id);
    }
  }
  // Keys with ancestors are found by what they begin with: the tag, then each class, then the
  // state.
  ScanContextRules(*this, styles, tag, tag, cls, id, pseudo);
  for (const std::string& k : classes) ScanContextRules(*this, styles, "." + k, tag, k, id, pseudo);
  if (!pseudo.empty()) ScanContextRules(*this, styles, ":" + pseudo, tag, cls, id, pseudo);
  if (inlineStyle) Merge(*inlineStyle);
  const TPropValue& after = Values[Prop::FontSize];
  // Turns a size given as text into points, with inherited 12 and "150%" into 18. Children then
  // inherit the finished number and don't apply the percentage a second time.
  if (!IsFloat(after) && !IsInt(after)) Values[Prop::FontSize] = FontSizeToPoints(TextOf(after), oldSize);
}

// Expects this set to have inherited already. For a link it must also be on top of the property
// stack, as its position there is taken from the count.
void TProperties::Combine(TStyleList& styles, const std::string& tag, const std::string& cls, const std::string& id,
                          const std::string& pseudo, const std::string& title, TProperties* inlineStyle) {
  std::string k = Trim(cls);
  ApplyRules(styles, tag, inlineStyle, pseudo, id, k);
  // Remembered for later use: descendants are matched against the tag, class, ID and state, and
  // BuildLinkFonts combines again with the same values.
  Tag = tag;
  ElementClass = k;
  ElementID = id;
  Pseudo = pseudo;
  InlineStyle = inlineStyle;
  // An element without a title keeps the one inherited from its parent.
  if (!title.empty()) Title = title;
  if (pseudo == "link" && PropStack && PropStack->Count() > 0) {
    BuildLinkFonts(styles, PropStack->Count() - 1);
    UseLinkFonts = true;
  }
}

// ---- the style list ----

TStyleList::TStyleList(TSectionList* owner, bool* overLinksActive) : FOwner(owner), FOverLinksActive(overLinksActive) {
  // Find and the scans for a common beginning need sorted keys, and a style sheet may bring
  // several rules with the same key.
  SetSorted(true);
  SetDuplicates(dupAccept);
}

TStyleList::~TStyleList() { Clear(); }

// A rule carries its key as its tag. From here on the list owns the rule, and Clear deletes it.
int32_t TStyleList::AddObject(const std::string& key, TObject* rule) {
  if (auto* set = dynamic_cast<TProperties*>(rule)) set->Tag = key;
  return TStringList::AddObject(key, rule);
}

void TStyleList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete Objects(i);
  // From 10 on the numbers have two digits up to 99 and so sort alike as text and as numbers.
  FRuleCounter = 10;
  // The default set was one of the rules just deleted, so the pointer must not outlive them.
  FDefaultProperties = nullptr;
  TStringList::Clear();
}

std::string TStyleList::NextRuleNumber() { return IntToStr(FRuleCounter++); }

// Changes the built-in rule of a link state; without such a rule nothing happens.
void TStyleList::SetLinkColor(const std::string& state, uint32_t color) {
  int32_t i;
  if (Find("::" + state, i)) Rule(i)->Values[Prop::Color] = static_cast<int32_t>(color);
}

// Copies the values into a rule of its own, so a style sheet that changes one tag leaves the other
// alone. The list owns the copy that is returned.
TProperties* TStyleList::AddCopy(const std::string& key, const TProperties& set) {
  auto* copy = new TProperties;
  copy->CopyFrom(set);
  AddObject(key, copy);
  return copy;
}

// Adds one property to the rule of the key, creating the rule when needed. An unknown property
// name changes nothing.
void TStyleList::SetRuleProperty(const std::string& key, const std::string& name, const std::string& value) {
  int32_t index;
  if (!PropertyIndex(name, index)) return;
  int32_t at;
  TProperties* rule = Find(key, at) ? Rule(at) : nullptr;
  bool isNew = rule == nullptr;
  if (isNew) rule = new TProperties;
  // Handled apart from AssignProp, which would turn an unreadable colour into black; here the rule
  // keeps its former colour.
  if (index == Prop::Color) {
    uint32_t c;
    if (ColorFromString(value, false, c)) {
      rule->Values[Prop::Color] = static_cast<int32_t>(c);
      // A new link colour also becomes the built-in colour for visited and hovered links, and a
      // visited colour that for hovered ones, until a rule for the state itself comes along.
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
  // Added at the end, and only when new: an existing rule is already in the list and would be
  // deleted twice.
  if (isNew) AddObject(key, rule);
  // Tells the owner of the flag that links change their look under the pointer.
  if (key.find(":hover") != std::string::npos && FOverLinksActive) *FOverLinksActive = true;
  // A rule for "a" must reach the built-in link rule too. The second call has another key, so it
  // goes no deeper.
  if (key == "a") SetRuleProperty("::link", name, value);
}

// Throws the old rules away and builds the default ones, over which a document's style sheets are
// laid later. Pointers to earlier rules are no longer valid afterwards.
void TStyleList::Initialize(const std::string& fontName, const std::string& preFontName, double fontSize,
                            uint32_t fontColor, uint32_t hotSpotColor, uint32_t visitedColor, uint32_t overLinkColor,
                            bool underlineLinks, uint8_t charset, int32_t marginHeight, int32_t marginWidth) {
  Clear();
  // Set before the rules are used, because size words go by it.
  SetDefaultFontSize(fontSize);
  auto rule = [this](const std::string& key) {
    // Owned by the list from the next line on; the pointer is just for filling it in.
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
  // Numbers here and for the visibility below, as AssignProp would store them; the getters take
  // text for no value.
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

  // Built-in colours for links and their states. ApplyRules merges them before the rules of a
  // document.
  TProperties* link = rule("::link");
  link->Values[Prop::Color] = color(hotSpotColor | PaletteColorFlag);
  link->Values[Prop::TextDecoration] = text(underlineLinks ? "underline" : "none");
  rule("::visited")->Values[Prop::Color] = color(visitedColor | PaletteColorFlag);
  rule("::hover")->Values[Prop::Color] = color(overLinkColor | PaletteColorFlag);
  rule("null");

  TProperties* pre = rule("pre");
  pre->Values[Prop::FontFamily] = preFontName;
  // Ten twelfths of the normal size: 12 points give 10.
  pre->Values[Prop::FontSize] = fontSize * 10 / 12;
  pre->Values[Prop::FontStyle] = text("none");
  pre->Values[Prop::FontWeight] = text("normal");
  pre->Values[Prop::TextDecoration] = text("none");

  TProperties* p = rule("p");
  // The marker for a default gap, which VertMarginToPixels turns into 14 pixels and reports
  // separately.
  p->Values[Prop::MarginTop] = p->Values[Prop::MarginBottom] = ParagraphGap;
  // For a p inside a pre, in the form ParseContextKey reads; it has no space above.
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
  // In em, so it shrinks with the text around it: inside 12 points it is about 10.
  code->Values[Prop::FontSize] = text("0.833em");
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
  // Keeps a table from taking over the text alignment of what surrounds it.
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
  // A list of faces: FirstInstalledFont takes the first one that is there.
  input->Values[Prop::FontFamily] = text("Arial Unicode MS, Arial");
  input->Values[Prop::FontSize] = text("10pt");
  input->Values[Prop::FontStyle] = text("none");
  input->Values[Prop::FontWeight] = text("normal");
  input->Values[Prop::TextAlign] = text("left");
  input->Values[Prop::TextDecoration] = text("none");
  input->Values[Prop::Color] = color(fontColor);
  AddCopy("select", *input);
  TProperties* textarea = AddCopy("textarea", *input);
  if (!RunningWindows9x) textarea->Values[Prop::FontFamily] = preFontName;

  TProperties* hr = rule("hr");
  hr->Values[Prop::MarginLeft] = hr->Values[Prop::MarginRight] = 0;
  hr->Values[Prop::MarginTop] = hr->Values[Prop::MarginBottom] = 10;
  // Sizes for a normal size of 12 points, scaled with it: with 10 points h1 becomes 20 and h6
  // about 6.7.
  const int sizes[] = {24, 18, 14, 12, 10, 8};
  for (int h = 0; h < 6; ++h) {
    TProperties* heading = rule("h" + std::to_string(h + 1));
    heading->Values[Prop::FontSize] = fontSize * sizes[h] / 12;
    heading->Values[Prop::MarginTop] = heading->Values[Prop::MarginBottom] = 19;
    heading->Values[Prop::FontWeight] = text("bold");
  }
}

void HtmlStylesInitialization() { BuildColorNameList(); }
void HtmlStylesFinalization() { FreeColorNameList(); }

// ---- borders and bevels ----

namespace {

// Resolves a system colour to its present value before the palette flag is added.
COLORREF PaletteColor(uint32_t color) { return ColorToRGB(static_cast<TColor>(color)) | PaletteColorFlag; }

// Selects an object for the life of the guard, and deletes it afterwards, also when an
// exception passes.
class TSelectGuard {
 public:
  TSelectGuard(HDC dc, HGDIOBJ object) : FDc(dc), FObject(object), FOld(SelectObject(dc, object)) {}
  ~TSelectGuard() {
    // The former object has to go back first, since GDI doesn't delete a pen or brush that is
    // still selected.
    SelectObject(FDc, FOld);
    DeleteObject(FObject);
  }
  TSelectGuard(const TSelectGuard&) = delete;
  TSelectGuard& operator=(const TSelectGuard&) = delete;

 private:
  HDC FDc;
  HGDIOBJ FObject;
  HGDIOBJ FOld;
};

// Frees the region when the block is left, also by an exception.
struct TRegionGuard {
  HRGN Region;
  ~TRegionGuard() { DeleteObject(Region); }
};

// Goes round from the bottom left over the top, so side s lies between p[s] and p[s + 1]: 0 is
// left, 1 top, 2 right and 3 bottom. Band, the colours and the packed styles count the sides the
// same way.
void Corners(const RECT& r, POINT p[4]) {
  p[0] = {r.left, r.bottom};
  p[1] = {r.left, r.top};
  p[2] = {r.right, r.top};
  p[3] = {r.right, r.bottom};
}

// The strip of one side between two rectangles, slanted at the corners so that neighbouring sides
// meet without overlapping. For the bottom side the modulo leads from corner 3 back to corner 0.
void Band(const POINT outer[4], const POINT inner[4], int32_t s, POINT band[4]) {
  band[0] = outer[s];
  band[1] = outer[(s + 1) % 4];
  band[2] = inner[(s + 1) % 4];
  band[3] = inner[s];
}

}  // namespace

htColorArray SideValues(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  return htColorArray{{left, top, right, bottom}};
}

// Takes three quarters of each colour part, 192 to 144. A value with the top bit set is a system
// colour and is looked up first; the palette flag is cut off.
uint32_t DarkerColor(uint32_t color) {
  if (color & 0x80000000u) color = GetSysColor(static_cast<int>(color & 0xFF));
  color &= 0xFFFFFF;
  auto part = [color](int shift) { return static_cast<uint32_t>(RoundInt(((color >> shift) & 0xFF) * 0.75)) << shift; };
  return part(0) | part(8) | part(16);
}

void DrawBorderSide(HDC dc, const POINT p[4], uint32_t color, bool printing, int32_t side) {
  // Points 1 and 2 are the outer and inner corner at the same end of the side, so their distance
  // across the side is its thickness.
  int32_t thickness = side == 0 || side == 2 ? std::abs(p[2].x - p[1].x) : std::abs(p[1].y - p[2].y);
  // Other widths are filled as a polygon, and a width of 0 gives an empty one. A side one pixel
  // wide is drawn as a line instead.
  if (thickness != 1) {
    TRegionGuard region{CreatePolygonRgn(p, 4, ALTERNATE)};
    HBRUSH brush = CreateSolidBrush(PaletteColor(color));
    FillRgn(dc, region.Region, brush);
    DeleteObject(brush);
    return;
  }
  POINT from, to;
  switch (side) {
    case 0:
      from = {p[0].x, p[1].y}, to = {p[0].x, p[3].y};
      break;
    case 1:
      // LineTo leaves out the end point. On screen the line runs up to the outer corner, in print
      // to the inner one; the right side does the same.
      from = {p[0].x, p[1].y}, to = {printing ? p[2].x : p[1].x, p[1].y};
      break;
    case 2:
      from = {p[2].x, p[0].y}, to = {p[2].x, printing ? p[2].y : p[1].y};
      break;
    default:
      from = {p[1].x, p[3].y}, to = {p[3].x, p[3].y};
      break;
  }
  TSelectGuard pen(dc, CreatePen(PS_SOLID, 1, PaletteColor(color)));
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

// o is the outer and i the inner rectangle, so their distance is the width of each side. The order
// of work matters: first the gaps are filled with gapColor, then the sides are drawn over them
// from left round to bottom.
void DrawBorder(HDC dc, RECT o, RECT i, const htColorArray& colors, int32_t styles, uint32_t gapColor, bool printing) {
  // Cuts tall boxes to the range from -200 to 5000, so that dashes and polygons aren't worked out
  // for a long stretch beyond it.
  o.bottom = std::min<LONG>(o.bottom, 5000);
  i.bottom = std::min<LONG>(i.bottom, 5000);
  o.top = std::max<LONG>(o.top, -200);
  i.top = std::max<LONG>(i.top, -200);
  POINT op[4], ip[4], mp[4], d1p[4], d2p[4];
  Corners(o, op);
  Corners(i, ip);
  uint8_t style[4];
  bool middle = false, dashes = false, doubles = false;
  for (int s = 0; s < 4; ++s) {
    // One byte for each side, the left one lowest.
    style[s] = static_cast<uint8_t>(static_cast<uint32_t>(styles) >> (8 * s));
    middle |= style[s] == bssGroove || style[s] == bssRidge || style[s] == bssDashed || style[s] == bssDotted;
    dashes |= style[s] == bssDashed || style[s] == bssDotted;
    doubles |= style[s] == bssDouble;
  }
  const int32_t width[4] = {i.left - o.left, i.top - o.top, o.right - i.right, o.bottom - i.bottom};
  // Halfway between the rectangles: the line where groove and ridge change shade and along which
  // dashes run.
  if (middle)
    Corners(RECT{(o.left + i.left) / 2, (o.top + i.top) / 2, (i.right + o.right) / 2, (o.bottom + i.bottom) / 2}, mp);
  if (doubles) {
    int32_t t[4];
    // The two lines of a double border take a third each, rounded to the nearest: a width of 5
    // gives 2, 1 and 2, a width of 4 gives 1, 2 and 1.
    for (int s = 0; s < 4; ++s) t[s] = width[s] / 3 + (width[s] % 3 == 2 ? 1 : 0);
    Corners(RECT{o.left + t[0], o.top + t[1], o.right - t[2], o.bottom - t[3]}, d1p);
    Corners(RECT{i.left - t[0], i.top - t[1], i.right + t[2], i.bottom + t[3]}, d2p);
  }
  // Dashed and double borders let the background show between their lines. The ring between the
  // rectangles is filled first, unless the gap is to stay open.
  if (gapColor != clNone && (dashes || doubles)) {
    TRegionGuard ring{CreateRectRgn(o.left, o.top, o.right, o.bottom)};
    TRegionGuard hole{CreateRectRgn(i.left, i.top, i.right, i.bottom)};
    CombineRgn(ring.Region, ring.Region, hole.Region, RGN_DIFF);
    HBRUSH brush = CreateSolidBrush(PaletteColor(gapColor));
    FillRgn(dc, ring.Region, brush);
    DeleteObject(brush);
  }
  HPEN pathPen = nullptr;
  HGDIOBJ oldPen = nullptr;
  int32_t pathStart = -1;
  // Draws the collected path and puts the former pen back. Without an open path it does nothing,
  // so it can be called again after a failure.
  auto closePath = [&](bool closeFigure) {
    if (!pathPen) return;
    // Joins the last corner to the first, which is right when the path went round the four sides.
    if (closeFigure) CloseFigure(dc);
    EndPath(dc);
    StrokePath(dc);
    SelectObject(dc, oldPen);
    DeleteObject(pathPen);
    pathPen = nullptr;
  };
  try {
    for (int32_t s = 0; s < 4; ++s) {
      uint32_t c = colors.Colors[s];
      bool leftOrTop = s == 0 || s == 1;
      POINT band[4];
      switch (style[s]) {
        case bssSolid:
        case bssInset:
        case bssOutset: {
          // Light is taken to come from the top left: an inset box has its left and top sides in
          // shadow, an outset one the others.
          bool darker = (style[s] == bssInset && leftOrTop) || (style[s] == bssOutset && !leftOrTop);
          Band(op, ip, s, band);
          DrawBorderSide(dc, band, darker ? DarkerColor(c) : c, printing, s);
          break;
        }
        case bssGroove:
        case bssRidge: {
          // A groove is an inset outside and an outset within, a ridge the reverse, so the two
          // halves of a side swap their shades.
          bool outerDarker = style[s] == bssGroove ? leftOrTop : !leftOrTop;
          Band(op, mp, s, band);
          DrawBorderSide(dc, band, outerDarker ? DarkerColor(c) : c, printing, s);
          Band(mp, ip, s, band);
          DrawBorderSide(dc, band, outerDarker ? c : DarkerColor(c), printing, s);
          break;
        }
        case bssDouble:
          Band(op, d1p, s, band);
          DrawBorderSide(dc, band, c, printing, s);
          Band(d2p, ip, s, band);
          DrawBorderSide(dc, band, c, printing, s);
          break;
        case bssDashed:
        case bssDotted: {
          // Neighbouring sides of the same style, colour and width share one path, so the dashes
          // run on round the corner. The first of them creates the pen and starts at its corner.
          if (!pathPen) {
            LOGBRUSH brush{BS_SOLID, PaletteColor(c), 0};
            DWORD penStyle = PS_GEOMETRIC | PS_JOIN_MITER |
                             (style[s] == bssDotted ? PS_DOT | PS_ENDCAP_ROUND : PS_DASH | PS_ENDCAP_SQUARE);
            // A geometric pen, as its width and line ends matter here. A side without width still
            // gets a pen of 1.
            pathPen = ExtCreatePen(penStyle, static_cast<DWORD>(std::max(width[s], 1)), &brush, 0, nullptr);
            oldPen = SelectObject(dc, pathPen);
            BeginPath(dc);
            MoveToEx(dc, mp[s].x, mp[s].y, nullptr);
            pathStart = s;
          }
          LineTo(dc, mp[(s + 1) % 4].x, mp[(s + 1) % 4].y);
          bool last = s == 3;
          // Another look on the next side needs another pen, so the path has to be drawn first.
          bool sameNext = !last && style[s + 1] == style[s] && colors.Colors[s + 1] == c && width[s + 1] == width[s];
          if (!sameNext) closePath(last && pathStart == 0);
          break;
        }
        default:
          break;
      }
    }
  } catch (...) {
    // Otherwise the context would be left with an open path and a pen that nobody deletes.
    closePath(false);
    throw;
  }
}

// Draws a frame one pixel wide as two strokes, each bringing the pen back to where the other
// began, the raised form with light at the left and top.
void DrawThinBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised, uint32_t dark,
                   uint32_t light) {
  top = std::max(top, -200);
  bottom = std::min(bottom, 5000);
  {
    // The block ends the first pen's life before the second is selected. The current position
    // survives that, so the next stroke goes on from the top right corner.
    TSelectGuard pen(dc, CreatePen(PS_SOLID, 1, PaletteColor(raised ? light : dark)));
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right, top);
  }
  TSelectGuard pen(dc, CreatePen(PS_SOLID, 1, PaletteColor(raised ? dark : light)));
  LineTo(dc, right, bottom);
  LineTo(dc, left, bottom);
}

// A wider bevel grows outward from the rectangle, whose edge is its innermost line. With left 10,
// right 50 and width 3 the left side covers 8 to 10 and the right side 50 to 52.
void DrawBevel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, bool raised,
               uint32_t dark, uint32_t light) {
  if (width == 1) {
    DrawThinBevel(dc, left, top, right, bottom, raised, dark, light);
    return;
  }
  uint32_t lt = raised ? light : dark, rb = raised ? dark : light;
  RECT inner{left + 1, top + 1, right, bottom};
  RECT outer{left - width + 1, top - width + 1, right + width, bottom + width};
  DrawBorder(dc, outer, inner, SideValues(lt, lt, rb, rb), PackSideBytes(bssSolid, bssSolid, bssSolid, bssSolid),
             clNone, false);
}

namespace {
bool MonochromeDevice(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1; }

// The system's window colour counts as white when it is white at present, besides the plain colour
// itself.
bool WhiteBackground(uint32_t background) {
  return (background & 0xFFFFFF) == 0xFFFFFF ||
         (background == static_cast<uint32_t>(clWindow) && GetSysColor(COLOR_WINDOW) == 0xFFFFFF);
}
}  // namespace

void DrawDocumentBevel(TSectionList* document, HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t width, bool raised) {
  const bool printing = DocumentPrinting(document);
  // The usual highlight would hardly show on white paper or a white page, so silver takes its
  // place there.
  uint32_t light = printing || WhiteBackground(DocumentBackground(document)) ? clSilver : clBtnHighlight;
  uint32_t dark = clBtnShadow;
  // A device with black alone can't show two shades, so the whole bevel becomes black.
  if (printing && DocumentPrintMonochromeBlack(document) && MonochromeDevice(dc)) light = dark = clBlack;
  DrawBevel(dc, left, top, right, bottom, width, raised, dark, light);
}

void DrawFormControlFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color,
                          bool buttonFace, bool monochrome, bool raised) {
  // The wish for black and white counts just on a device that has nothing else.
  monochrome = monochrome && MonochromeDevice(dc);
  HBRUSH face = CreateSolidBrush(PaletteColor(buttonFace && !monochrome ? clBtnFace : color));
  // The last column and row are left to the frame drawn afterwards.
  RECT faceRect{left, top, right - 1, bottom - 1};
  FillRect(dc, &faceRect, face);
  DeleteObject(face);
  const int width = monochrome ? 1 : 2;
  {
    // The left and top sides, light when raised and dark when sunken; on a black and white device
    // the frame is a single black pixel wide.
    TSelectGuard pen(dc, CreatePen(PS_INSIDEFRAME, width,
                                   PaletteColor(monochrome ? clBlack
                                                : raised   ? clSilver
                                                           : clBtnShadow)));
    MoveToEx(dc, left, bottom - 1, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right - 1, top);
  }
  // Goes on from the top right corner, where the first stroke ended, with the opposite shade, and
  // closes the frame at the bottom left.
  TSelectGuard pen(dc, CreatePen(PS_INSIDEFRAME, width,
                                 PaletteColor(monochrome ? clBlack
                                              : raised   ? clBtnShadow
                                                         : clSilver)));
  LineTo(dc, right - 1, bottom - 1);
  LineTo(dc, left, bottom - 1);
}
