// Style values read from text: lengths, font sizes and colours; the unit's start and end.
#include "html/HtmlStyles/HtmlStyleValues.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "html/HtmlStyles/HtmlStyleNumbers.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/SysUtils.h"

// ---- lengths, font sizes and colours ----

namespace styles_internal {

// Walks sign, digits, point, digits and exponent and stops at the first character that breaks the
// pattern: "1.5" and "1e3" give 0, "12px" gives 3, an empty text gives 1. Blanks are not skipped,
// so " 5" stops at 1.
int32_t NumberEnd(std::string_view s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, while "." and a lone "+"
  // stop at 2.
  if (digits == 0) return static_cast<int32_t>(i) + 1;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < n && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    // With no digits after the "e" the position lands behind it, not on it: "2em" gives 3, the
    // place of the "m". NumberAndUnit steps back for this.
    if (expDigits == 0) return static_cast<int32_t>(std::min(j, n)) + 1;
    i = j;
  }
  return i == n ? 0 : static_cast<int32_t>(i) + 1;
}

double ReadNumber(std::string_view s) {
  if (s.empty()) return 0;
  // strtod needs a terminating zero, which a view need not have, hence the copy.
  std::string t(s);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // strtod gives infinity for a number too large, such as "1e999", and also reads "inf" and "nan";
  // these come out as 0.
  return std::isfinite(v) ? v : 0;
}

// v keeps its old value when the result is false. NumberEnd has to accept the whole text first,
// because ReadNumber alone would take the 12 out of "12px".
bool WholeNumber(const std::string& s, double& v) {
  if (s.empty() || NumberEnd(s) != 0) return false;
  v = ReadNumber(s);
  return true;
}

bool WholeInteger(const std::string& s, int32_t& v) { return TryStrToInt(Trim(s), v); }

}  // namespace styles_internal

using namespace styles_internal;

namespace {

// Shared by all documents in the process: the last SetDefaultFontSize decides what the size
// keywords mean from then on.
double GDefFontSize = 12.0;

// Splits a length or size into its number and its unit.
void NumberAndUnit(std::string_view text, double& number, std::string& unit) {
  // A text with no number in front, such as "smaller", gives position 1: the number becomes 0 and
  // the whole text the unit. That is how FontSizeToPoints gets to see its keywords.
  int32_t p = NumberEnd(text);
  if (p > 0) {
    // Puts the unit's start back on an "e" that was tried as an exponent. For "1.5ex" NumberEnd
    // gives 5 and the "e" is at index 3, so p becomes 4 and the text splits into 1.5 and "ex".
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

// The unit picks what the number is multiplied by; relative matters for a bare number alone. At 96
// pixels per inch "12pt" is 16 pixels, "50%" of a base of 200 is 100, and "1.5" is 30 when
// relative with a base of 20. An unknown unit gives defaultValue, but an empty text counts as the
// number 0.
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
  // Keeps the value inside 32 bits before it is rounded. The test is written as "not less than" so
  // that a NaN takes the default too.
  if (!(std::fabs(v) < 2e9)) return defaultValue;
  return CapExtent(RoundInt(v));
}

// At 96 pixels per inch "16px" or a bare "16" gives 12 points. A unit that is not known, which
// includes misspelt keywords, falls through to the default size at the end, not to the parent's.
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
  if (unit == "ex") return p * n / 2;
  if (unit == "%") return p * n / 100;
  // These two scale from the parent's size, so they add up through nested elements: "smaller"
  // inside "smaller" is 0.5625 of the outer size.
  if (unit == "smaller") return p * 0.75;
  if (unit == "larger") return p * 1.25;
  // From here the keywords scale from the default size and ignore the parent. With a default of 12
  // they give 8, 10, 12, 14.4, 18, 24 and 36 points.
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
constexpr uint32_t SystemEntry = 0x80000000;

struct TColorName {
  const char* Name;
  uint32_t Value;  // 0xRRGGBB, NoColorEntry, or SystemEntry | index
};

// The rows stand in no sorted order, and their case does not matter: BuildColorNameList sorts them
// and the lookup compares without regard to case.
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
// A row added or taken out must change this count too, or the build stops.
static_assert(std::size(ColorNameTable) == 176);

// Swaps the red and blue bytes, since GDI keeps red in the lowest one: 0x800000 becomes 0x000080.
// Applied twice it gives the value back.
uint32_t RgbToColor(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

struct TColorNameList {
  std::vector<std::pair<std::string, uint32_t>> Items;  // sorted without regard to case
};
// Null until BuildColorNameList makes the list, and null again after FreeColorNameList, which owns
// the deletion.
TColorNameList* GColorNames = nullptr;

// Remembers the last text that was read as a colour, since a page tends to name the same one many
// times in a row.
struct TColorCache {
  std::string Text = "?&%@";
  uint32_t Color = 0;
};
TColorCache& ColorCache() {
  static TColorCache cache;
  return cache;
}

// Builds the list if it is not there yet. The binary search needs the same comparison the list was
// sorted with. color is written only when the name is found.
bool LookupColorName(std::string_view name, uint32_t& color) {
  BuildColorNameList();
  auto& items = GColorNames->Items;
  auto it = std::lower_bound(items.begin(), items.end(), name, [](const auto& item, std::string_view n) {
    return CompareText(item.first, std::string(n)) < 0;
  });
  if (it == items.end() || !SameText(it->first, std::string(name))) return false;
  color = it->second;
  return true;
}

// Reads what follows the last "#", or the whole text when there is none and needSharp allows that.
// Only lower-case digits pass; ColorFromString lowers the text beforehand.
bool HexColor(std::string t, bool needSharp, uint32_t& color) {
  size_t sharp = t.rfind('#');
  if (sharp == std::string::npos && needSharp) return false;
  if (sharp != std::string::npos) t = Trim(std::string(t.substr(sharp + 1)));
  // Short forms have each digit doubled: "f80" becomes "ff8800".
  if (t.size() >= 1 && t.size() <= 3) {
    std::string doubled;
    for (char c : t) doubled += std::string(2, c);
    t = doubled;
  }
  // Eight digits are the most that fit in v. The mask below keeps the last six, so "80ff8800"
  // reads as "ff8800".
  if (t.empty() || t.size() > 8) return false;
  uint32_t v = 0;
  for (char c : t) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  // Colours given as digits carry this flag, while those from the name table's RGB rows and from
  // rgb() do not, so the same red does not compare equal across them.
  color = RgbToColor(v & 0xFFFFFF) | PaletteColorFlag;
  return true;
}

}  // namespace

void BuildColorNameList() {
  if (GColorNames) return;
  GColorNames = new TColorNameList;
  for (const TColorName& row : ColorNameTable) {
    // The order of the tests matters, because NoColorEntry would also pass the SystemEntry test.
    // System colours are looked up here once and stay as they are until the list is freed.
    uint32_t value = row.Value == NoColorEntry        ? clNone
                     : (row.Value & SystemEntry) != 0 ? static_cast<uint32_t>(SystemColor(row.Value & 0xFF))
                                                      : RgbToColor(row.Value);
    GColorNames->Items.emplace_back(row.Name, value);
  }
  std::stable_sort(GColorNames->Items.begin(), GColorNames->Items.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
}

void FreeColorNameList() {
  delete GColorNames;
  GColorNames = nullptr;
}

// Takes text such as "(255, 128, 0)". Without both brackets it fails; with them it succeeds, and a
// part that is missing or cannot be read counts as 0.
bool ParseRgbColor(std::string_view text, uint32_t& color) {
  size_t open = text.find('('), close = text.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos) return false;
  std::string s(text.substr(0, close));
  // A ")" that stands before the "(" leaves nothing to read, which ends up as black.
  s = open + 1 <= s.size() ? Trim(std::string(s.substr(open + 1))) : std::string();
  std::string parts[3];
  // Splits at the first two commas; the third part is whatever remains, so a further comma in it
  // makes that part unreadable and thus 0.
  for (int k = 0; k < 2; ++k) {
    size_t c = s.find(',');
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
      // "20%" gives 51. The clamp comes before the multiplication so that the rounding to an
      // integer stays in range.
      v[k] = NumberEnd(part) == 0 ? RoundInt(std::clamp(ReadNumber(part), -1e6, 1e6) * 255 / 100) : 0;
    } else {
      // Without a percent sign a part has to be a whole number: "12.5" and "1e2" count as 0.
      bool ok = !part.empty() && NumberEnd(part) == 0 && part.find_first_of(".eE") == std::string::npos;
      v[k] = ok ? static_cast<int32_t>(std::clamp(ReadNumber(part), -1e9, 1e9)) : 0;
    }
    // Values out of range go to the nearest end: 300 becomes 255 and -5 becomes 0.
    v[k] = std::clamp(v[k], 0, 255);
  }
  color = static_cast<uint32_t>(v[0]) | (static_cast<uint32_t>(v[1]) << 8) | (static_cast<uint32_t>(v[2]) << 16);
  return true;
}

// Tries the last text read, then the names, then rgb(), then hex digits. color is left alone when
// the result is false.
bool ColorFromString(std::string_view text, bool needSharp, uint32_t& color) {
  if (text.empty()) return false;
  std::string t = LowerCase(Trim(std::string(text)));
  TColorCache& cache = ColorCache();
  if (t == cache.Text) {
    color = cache.Color;
    return true;
  }
  bool ok;
  // Texts that start with "#" or hold "rgb(" cannot be names, so the search through the list is
  // spared for them.
  if (t[0] != '#' && t.find("rgb(") == std::string::npos && LookupColorName(t, color)) {
    ok = true;
  } else if (size_t rgb = t.find("rgb"); rgb != std::string::npos) {
    ok = ParseRgbColor(std::string_view(t).substr(rgb + 3, 255), color);
  } else {
    ok = HexColor(t, needSharp, color);
  }
  // A text that fails is not kept, so the earlier entry stays usable.
  if (ok) {
    cache.Text = t;
    cache.Color = color;
  }
  return ok;
}

// Builds the list ahead of the first lookup, which would otherwise do it.
void HtmlStylesInitialization() { BuildColorNameList(); }
void HtmlStylesFinalization() { FreeColorNameList(); }
