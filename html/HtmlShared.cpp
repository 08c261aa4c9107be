/*
 * Provides the common ground of an HTML viewer: display palette, code page conversion, attributes,
 * links, floats, image maps and pictures. Source bytes gathered in a TCharCollection are widened
 * by AnsiToWide and land in a TokenObj, one source position beside each UTF-16 unit. A picture
 * goes from its stream through DecodeImageStream, which picks the decoder, makes a mask that is
 * white where the picture is transparent and passes the bitmap to PrepareBitmapForDisplay; drawing
 * and printing rely on that meaning of white. ScreenColorBits and SharedPalette steer how bitmaps
 * are prepared and drawn, and HtmlSharedInitialization sets them from the screen.
 */
#include "html/HtmlShared.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "html/CssParser.h"
#include "html/Dither.h"
#include "html/GdiPlusBinding.h"
#include "html/GifAnimation.h"
#include "html/HtmlDocument.h"
#include "html/HtmlStyles.h"
#include "html/PngCodec.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/BmpFile.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Jpeg.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/TextLayout.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Streams.h"
#include "platform/user/User.h"

uint8_t ScreenColorBits = 24;
uint32_t PaletteColorFlag = 0;
bool RunningWindows9x = false;
bool RunningWindows95 = false;

// Null until BuildDisplayPalette makes one, so the code here tests it before selecting it into a
// context. InitDisplayGlobals, BuildDisplayPalette and FreeSharedImages delete the old handle
// before they drop or replace it.
HPALETTE SharedPalette = nullptr;

// Depths are rounded up to one of three classes: 1 to 4 bits give 4, 5 to 8 give 8, and 16 or 32
// both give 24. Only the class of 8 gets a shared palette; the old one is freed first, so the call
// can be repeated when the screen changes.
void InitDisplayGlobals(int32_t screenBits) {
  ScreenColorBits = screenBits <= 4 ? 4 : screenBits <= 8 ? 8 : 24;
  PaletteColorFlag = ScreenColorBits <= 8 ? 0x2000000 : 0;
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = nullptr;
  if (ScreenColorBits == 8) BuildDisplayPalette();
}

// Fills exactly 256 entries: 10 static colours, 215 from a 6 x 6 x 6 colour cube without its
// white, 20 greys, one near white and the other 10 static colours. Adding a level or a grey would
// push the total past 256 and move the last static colours from their places at the end.
void BuildDisplayPalette() {
  // The static colours of a palette screen are those of the default palette.
  std::vector<TPaletteColor> statics = DefaultPaletteColors();
  // Guarantees 20 entries, because the two halves are taken by iterator below and a shorter vector
  // would be read past its end.
  statics.resize(20, TPaletteColor{0, 0, 0});
  std::vector<TPaletteColor> colors(statics.begin(), statics.begin() + 10);
  const uint8_t levels[6] = {55, 115, 165, 205, 235, 255};
  for (uint8_t blue : levels)
    for (uint8_t green : levels)
      for (uint8_t red : levels)
        if (red != 255 || green != 255 || blue != 255) colors.push_back({red, green, blue});
  // The greys run from 135 (i = 1) to 245 (i = 23) in steps of 5. The skipped values of i would
  // give 165, 205 and 235, which the cube already holds as its own greys.
  for (int i = 1; i <= 23; ++i)
    if (i != 7 && i != 15 && i != 21) {
      const auto grey = static_cast<uint8_t>(5 * i + 130);
      colors.push_back({grey, grey, grey});
    }
  colors.push_back({255, 255, 254});
  colors.insert(colors.end(), statics.begin() + 10, statics.end());
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = CreatePaletteOf(colors);
}

// Gives a new palette with the same colours, or null on screens deeper than 8 bits, where no
// palette is needed, and when the source yields no colours.
HPALETTE ClonePalette(HPALETTE palette) {
  if (ScreenColorBits > 8) return nullptr;
  std::vector<TPaletteColor> colors = PaletteColors(palette);
  return colors.empty() ? nullptr : CreatePaletteOf(colors);
}

// ---- TCharCollection ----

TCharCollection::TCharCollection() : FChars(300, '\0'), FPositions(300, 0) {}

// Characters and positions are parallel arrays: entry i of one belongs to entry i of the other, so
// both grow together, by 50 entries at a time.
void TCharCollection::Add(uint8_t ch, int32_t position) {
  if (FCount == Capacity()) {
    FChars.resize(FCount + 50);
    FPositions.resize(FCount + 50);
  }
  FChars[FCount] = static_cast<char>(ch);
  FPositions[FCount] = position;
  ++FCount;
}

// Room for both parts is made before copying, with 50 spare entries, so the two copies can write
// straight behind the present content. The positions of the other collection are taken over
// unchanged, not shifted.
void TCharCollection::Concat(const TCharCollection& other) {
  int32_t total = FCount + other.FCount;
  if (total >= Capacity()) {
    FChars.resize(total + 50);
    FPositions.resize(total + 50);
  }
  std::copy_n(other.FChars.begin(), other.FCount, FChars.begin() + FCount);
  std::copy_n(other.FPositions.begin(), other.FCount, FPositions.begin() + FCount);
  FCount = total;
}

void TCharCollection::Clear() {
  FCount = 0;
  FChars.clear();
}

// ---- TokenObj ----

TokenObj::TokenObj() : FChars(300), FPositions(300) {}

// Appends one UTF-16 unit with its source position and marks the cached string stale, so that
// GetString rebuilds it on its next call.
void TokenObj::AddUnicodeChar(char16_t ch, int32_t position) {
  if (FCount >= FCapacity) {
    FCapacity += 50;
    FChars.resize(FCapacity);
    FPositions.resize(FCapacity);
  }
  FChars[FCount] = ch;
  FPositions[FCount] = position;
  ++FCount;
  FCacheValid = false;
}

void TokenObj::Clear() {
  FCount = 0;
  FCache.clear();
  FCacheValid = true;
}

// The string is built only when asked for after a change. The reference points at the cache, so
// its text changes once characters are added or cleared and GetString is called again; a caller
// that needs the old text has to copy it.
const std::u16string& TokenObj::GetString() {
  if (!FCacheValid) {
    FCache.assign(FChars.data(), FCount);
    FCacheValid = true;
  }
  return FCache;
}

namespace {
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

// Widens the bytes and gives each unit the source position of the byte its character began at.
// Equal counts are taken as one unit per byte and paired directly. Otherwise j walks the bytes by
// character: for UTF-8 "éa", three bytes and two units, the first unit takes positions[0], j moves
// on by 2, and the second takes positions[2].
void TokenObj::AddString(const TCharCollection& chars, int32_t codePage) {
  int32_t count = chars.GetSize();
  std::u16string wide = AnsiToWide(codePage, std::string_view(chars.Chars()).substr(0, count));
  const std::vector<int32_t>& positions = chars.Positions();
  if (static_cast<int32_t>(wide.size()) == count) {
    for (int32_t i = 0; i < count; ++i) AddUnicodeChar(wide[i], positions[i]);
    return;
  }
  std::string_view bytes = std::string_view(chars.Chars()).substr(0, count);
  int32_t j = 0;
  for (size_t i = 0; i < wide.size() && j < count; ++i) {
    AddUnicodeChar(wide[i], positions[j]);
    // A character outside the basic plane is two units from one byte sequence: both units
    // carry its position, so the following characters keep theirs.
    if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      AddUnicodeChar(wide[++i], positions[j]);
    }
    int32_t len = CharByteLength(codePage, bytes.substr(j));
    // CharByteLength gives 0 for a zero byte. Without this exit j would stand still and the
    // remaining units would all carry the same position.
    if (len <= 0) break;
    j += len;
  }
}

// ---- code pages ----

namespace {

const char* IconvName(int32_t codePage) {
  switch (codePage) {
    case CP_UTF8:
      return "UTF-8";
    case 874:
      return "CP874";
    case 932:
      return "CP932";
    case 936:
      return "GBK";
    case 949:
      return "CP949";
    case 950:
      return "BIG5";
    case 1250:
      return "CP1250";
    case 1251:
      return "CP1251";
    case 1252:
      return "CP1252";
    case 1253:
      return "CP1253";
    case 1254:
      return "CP1254";
    case 1255:
      return "CP1255";
    case 1256:
      return "CP1256";
    case 1257:
      return "CP1257";
    case 1258:
      return "CP1258";
    case 1361:
      return "JOHAB";
    case 28592:
      return "ISO-8859-2";
    default:
      // A code page without a name makes both converters return false, which sends AnsiToWide and
      // WideToAnsi to the system code page.
      return nullptr;
  }
}

bool IsSingleByte(int32_t codePage) {
  return codePage != CP_UTF8 && codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950 &&
         codePage != 1361;
}

// Converts with iconv; bytes the code page does not define become U+FFFD, except in 8-bit code
// pages, where they keep their byte value (one unit per byte, as the system's converter does).
bool IconvToWide(int32_t codePage, std::string_view text, std::u16string& out) {
  const char* name = IconvName(codePage == CP_ACP ? SystemCodePage : codePage);
  if (!name) return false;
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The size is only a working size, not a limit: when the buffer fills, iconv reports E2BIG with
  // the input pointer advanced, and the loop goes round again with the buffer emptied.
  std::vector<char> buffer(text.size() * 4 + 8);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  out.clear();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    size_t produced = (buffer.size() - outLeft) / 2;
    // The units arrive low byte first whatever the machine's own byte order, so they are put
    // together by hand: bytes 0x41 0x00 make 0x0041.
    for (size_t k = 0; k < produced; ++k) {
      out.push_back(
          static_cast<char16_t>(static_cast<uint8_t>(buffer[2 * k]) | (static_cast<uint8_t>(buffer[2 * k + 1]) << 8)));
    }
    // EILSEQ is an invalid sequence and EINVAL one cut off at the end of the input. In both cases
    // iconv has converted what came before and left the pointer on the offending byte, so one
    // substitute is written and exactly one byte skipped, which also guarantees that the loop
    // ends.
    if (r == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
      uint8_t bad = static_cast<uint8_t>(*in);
      out.push_back(IsSingleByte(codePage) ? char16_t(bad) : char16_t(0xFFFD));
      ++in;
      --inLeft;
    } else if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      break;
    }
  }
  iconv_close(cd);
  return true;
}

bool IconvFromWide(int32_t codePage, std::u16string_view text, std::string& out) {
  const char* name = IconvName(codePage == CP_ACP ? SystemCodePage : codePage);
  if (!name) return false;
  iconv_t cd = iconv_open(name, "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The text is laid out as little-endian byte pairs to match the encoding name given to
  // iconv_open, independent of the machine's byte order.
  std::string in16;
  for (char16_t c : text) {
    in16.push_back(static_cast<char>(c & 0xFF));
    in16.push_back(static_cast<char>(c >> 8));
  }
  std::vector<char> buffer(text.size() * 4 + 8);
  char* in = in16.data();
  size_t inLeft = in16.size();
  out.clear();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (r == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
      out.push_back('?');  // the code page's default character
      // One UTF-16 unit is two bytes, so the input stays aligned on units after a character that
      // cannot be converted.
      size_t skip = std::min<size_t>(inLeft, 2);
      in += skip;
      inLeft -= skip;
    } else if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      break;
    }
  }
  iconv_close(cd);
  return true;
}

}  // namespace

// Falls back to the system code page when the requested one is unknown to IconvName, cannot be
// opened or gives nothing for text that is not empty. If the fallback fails as well the result is
// an empty string, with no error raised. WideToAnsi follows the same rule in the other direction.
std::u16string AnsiToWide(int32_t codePage, std::string_view text) {
  std::u16string out;
  if (text.empty()) return out;
  if (!IconvToWide(codePage, text, out) || out.empty()) IconvToWide(CP_ACP, text, out);
  return out;
}

std::string WideToAnsi(int32_t codePage, std::u16string_view text) {
  std::string out;
  if (text.empty()) return out;
  if (!IconvFromWide(codePage, text, out) || out.empty()) IconvFromWide(CP_ACP, text, out);
  return out;
}

namespace {
bool IsLeadByte(int32_t codePage, uint8_t b) {
  switch (codePage) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    case 1361:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
      return false;
  }
}
}  // namespace

// Byte length of the character at the start of the text, 0 for empty text or a zero byte. For
// UTF-8 only the first byte is looked at, so the answer can be larger than what is left of a
// cut-off text; callers must check their index afterwards, as AddString does.
int32_t CharByteLength(int32_t codePage, std::string_view text) {
  if (text.empty()) return 0;
  uint8_t b = static_cast<uint8_t>(text[0]);
  if (codePage == CP_UTF8) {
    if (b == 0) return 0;
    if (b >= 0xC0 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF7) return 4;
    return 1;
  }
  if (b == 0) return 0;
  // A lead byte counts as two only if a nonzero byte follows. In code page 932 the bytes 0x82 0xA0
  // give 2, while a lone 0x82 at the end gives 1.
  if (IsLeadByte(codePage, b) && text.size() > 1 && text[1] != 0) return 2;
  return 1;
}

// ---- UTF-16 helpers ----

namespace {
size_t WideLen(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Made once, on first use, and kept for the life of the process. Case mapping therefore does not
// depend on the locale the process runs in; if it cannot be made, MapCase uses the current
// locale's functions.
locale_t Utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

// Maps unit by unit, so the result has the same length as the input and positions into it stay
// valid. Surrogates are left as they are, since half a character has no case, and a mapping that
// would not fit in one unit is dropped.
std::u16string MapCase(std::u16string_view s, bool upper) {
  std::u16string out(s);
  locale_t loc = Utf8Locale();
  for (char16_t& c : out) {
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) continue;
    wint_t w = loc ? (upper ? towupper_l(c, loc) : towlower_l(c, loc)) : (upper ? towupper(c) : towlower(c));
    if (w <= 0xFFFF) c = static_cast<char16_t>(w);
  }
  return out;
}
}  // namespace

const char16_t* WideStrPos(const char16_t* str, const char16_t* sub) {
  if (!str || !sub || !*sub) return nullptr;
  size_t n = WideLen(str), m = WideLen(sub);
  if (m > n) return nullptr;
  std::u16string_view hay(str, n);
  size_t p = hay.find(std::u16string_view(sub, m));
  return p == std::u16string_view::npos ? nullptr : str + p;
}

// The character is compared before the end is tested, so searching for 0 finds the terminator
// instead of giving null. WideStrRScan keeps the same order for the same reason.
const char16_t* WideStrScan(const char16_t* str, char16_t ch) {
  for (const char16_t* p = str;; ++p) {
    if (*p == ch) return p;
    if (!*p) return nullptr;
  }
}

const char16_t* WideStrRScan(const char16_t* str, char16_t ch) {
  const char16_t* found = nullptr;
  for (const char16_t* p = str;; ++p) {
    if (*p == ch) found = p;
    if (!*p) return found;
  }
}

// Positions count from 1, and 0 means not found; an empty search string is never found.
int32_t WidePos(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == std::u16string_view::npos ? 0 : static_cast<int32_t>(p) + 1;
}

std::u16string UpperCaseW(std::u16string_view s) { return MapCase(s, true); }
std::u16string LowerCaseW(std::u16string_view s) { return MapCase(s, false); }

// Strips every unit below 33 from both ends, so control characters, tabs and line ends go as well
// as blanks. A no-break space (160) stays.
std::u16string WideTrim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] < 33) ++b;
  while (e > b && s[e - 1] < 33) --e;
  return std::u16string(s.substr(b, e - b));
}

// Start and result count from 1 within the whole string. Looking for "a" in "banana" from 3
// searches "nana", finds it at 2 and returns 2 + 3 - 1 = 4. A start past the end gives 0.
int32_t PosFrom(std::string_view sub, std::string_view s, int32_t start) {
  if (start <= 1) return Pos(std::string(sub), std::string(s));
  if (start > static_cast<int32_t>(s.size())) return 0;
  int32_t p = Pos(std::string(sub), std::string(s.substr(start - 1)));
  return p == 0 ? 0 : p + start - 1;
}

// ---- owning lists and attributes ----

TFreeList::~TFreeList() { Clear(); }

// The list owns its items, and they must be TObject instances allocated with new. Only Clear and
// the destructor free them; taking a single item out with Delete does not, so whoever does that
// frees the item first, as DeleteLeft does.
void TFreeList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete static_cast<TObject*>(Items(i));
  TList::Clear();
}

TAttributeList::~TAttributeList() { delete FStyleProperties; }

// The saved ID has to go together with the attributes it was read from, or GetID would go on
// answering with the old one.
void TAttributeList::Clear() {
  FSavedID.clear();
  TFreeList::Clear();
}

// Returns the first attribute with the symbol. When there is none the out parameter is left
// untouched, so callers may read it only after a true result.
bool TAttributeList::Find(uint8_t symbol, TAttribute*& attribute) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Attr(i)->Symbol == symbol) {
      attribute = Attr(i);
      return true;
    }
  }
  return false;
}

TStringList* TAttributeList::CreateStringList() const {
  auto* list = new TStringList;
  for (int32_t i = 0; i < Count(); ++i) list->Add(Attr(i)->Name + "=" + Attr(i)->Text);
  return list;
}

// A single class comes back trimmed and in lower case. Several are joined as selector parts, put
// in order by SortSelectorParts, and the leading dot is cut off: "Red Big" is first joined as
// ".red.big". Repeated blanks add no empty parts, because a part is taken only when end is beyond
// i.
std::string TAttributeList::GetClass() const {
  TAttribute* a;
  if (!Find(ClassSy, a)) return "";
  std::string s = LowerCase(Trim(a->Text));
  if (s.find(' ') == std::string::npos) return s;
  std::string joined;
  for (size_t i = 0; i < s.size();) {
    size_t end = s.find(' ', i);
    if (end == std::string::npos) end = s.size();
    if (end > i) joined += "." + s.substr(i, end - i);
    i = end + 1;
  }
  return SortSelectorParts(joined).substr(1);
}

// The lower-case ID is kept after the first look-up, so later changes to the attribute's text are
// not seen until Clear. A missing or empty ID is not remembered and is searched for each time.
std::string TAttributeList::GetID() {
  if (!FSavedID.empty()) return FSavedID;
  TAttribute* a;
  if (Find(IDSy, a)) FSavedID = LowerCase(a->Text);
  return FSavedID;
}

std::string TAttributeList::GetTitle() const {
  TAttribute* a;
  return Find(TitleSy, a) ? a->Text : "";
}

// Parses the STYLE attribute afresh on every call. The result belongs to this list and is deleted
// by the next call that finds a STYLE attribute, or by the destructor, so callers must not free it
// or hold on to it. Null means there is no such attribute.
TProperties* TAttributeList::GetStyle() {
  TAttribute* a;
  if (!Find(StyleSy, a)) return nullptr;
  delete FStyleProperties;
  FStyleProperties = new TProperties;
  ParseInlineStyle(a->Text, *FStyleProperties);
  return FStyleProperties;
}

// ---- links ----

namespace {
int32_t GLinkSerial = 0;
}

TUrlTarget::TUrlTarget() : Positions(new TutText) {}
TUrlTarget::~TUrlTarget() { delete Positions; }

// Each assignment takes a new serial number, while Copy keeps the number of its source. All runs
// copied from one link therefore share a serial, which is how SetLast recognises them, even if two
// links have the same address.
void TUrlTarget::Assign(const std::string& url, const std::string& target, const TAttributeList& attributes,
                        int32_t start) {
  Url = url;
  Target = target;
  Serial = ++GLinkSerial;
  Positions->Start = start;
  std::unique_ptr<TStringList> list(attributes.CreateStringList());
  AttributeText = list->Text();
}

void TUrlTarget::Copy(const TUrlTarget& other) {
  Url = other.Url;
  Target = other.Target;
  Serial = other.Serial;
  TabIndex = other.TabIndex;
  AttributeText = other.AttributeText;
  Positions->Start = other.Positions->Start;
  Positions->Last = other.Positions->Last;
}

void TUrlTarget::Clear() {
  Url.clear();
  Target.clear();
  AttributeText.clear();
  Serial = 0;
  TabIndex = 0;
  Positions->Start = Positions->Last = -1;
}

// Sets the end of the link here and in the runs that belong to it. The walk goes backwards from
// the newest font entry and stops at the first one without a link or with another serial, so the
// runs of a link are expected to lie together at the end of the list.
void TUrlTarget::SetLast(const TList& fontList, int32_t position) {
  Positions->Last = position;
  for (int32_t i = fontList.Count() - 1; i >= 0; --i) {
    TUrlTarget* run = FontObjUrlTarget(static_cast<TFontObj*>(fontList.Items(i)));
    if (!run || run->Serial != Serial) break;
    run->Positions->Last = position;
  }
}

// ---- selection text ----

void SelTextCount::AddText(const char16_t* p, int32_t size) {
  for (int32_t i = 0; i < size; ++i)
    if (p[i] != FmCtl && p[i] != ImgPan) ++FCount;
}

int32_t SelTextCount::Terminate() { return FCount; }

void SelTextCount::AddTextCR(const char16_t* p, int32_t size) {
  AddText(p, size);
  AddText(u"\r\n", 2);
}

// Stops one unit short of the buffer's size, so that Terminate has room for its zero: a buffer of
// 5 takes at most 4 units, and the rest is dropped without notice.
void SelTextBuf::AddText(const char16_t* p, int32_t size) {
  for (int32_t i = 0; i < size && FCount < FSize - 1; ++i)
    if (p[i] != FmCtl && p[i] != ImgPan && p[i] != BrkCh) FBuffer[FCount++] = p[i];
}

// The returned count includes the terminating zero, unlike that of SelTextCount. A buffer of no
// size is not written to at all.
int32_t SelTextBuf::Terminate() {
  if (FSize <= 0) return 0;
  FBuffer[FCount] = 0;
  return FCount + 1;
}

// ---- floats ----

IndentManagerBasic::IndentManagerBasic() : Lefts(new TFreeList), Rights(new TFreeList) {}

IndentManagerBasic::~IndentManagerBasic() {
  delete Lefts;
  delete Rights;
}

void IndentManagerBasic::Clear() {
  Rights->Clear();
  Lefts->Clear();
  CurrentOwner = nullptr;
}

// Sets the edges for a new layout but leaves the recorded floats in place; Clear is what removes
// them.
void IndentManagerBasic::Init(int32_t leftEdge, int32_t rightEdge) {
  LeftEdge = leftEdge;
  RightEdge = rightEdge;
  CurrentOwner = nullptr;
}

namespace {
// The record remembers the owner current at the time it is added. Its X is measured from the left
// edge, as LeftIndent and RightSide add LeftEdge to it, and its Bottom is not set here.
int32_t AddIndent(TFreeList& list, int32_t x, int32_t top, TObject* owner) {
  auto* rec = new IndentRec;
  rec->X = x;
  rec->Top = top;
  rec->Owner = owner;
  return list.Add(rec);
}

IndentRec* Rec(const TFreeList& list, int32_t i) { return static_cast<IndentRec*>(list.Items(i)); }
}  // namespace

int32_t IndentManagerBasic::AddLeft(int32_t x, int32_t top) { return AddIndent(*Lefts, x, top, CurrentOwner); }
int32_t IndentManagerBasic::AddRight(int32_t x, int32_t top) { return AddIndent(*Rights, x, top, CurrentOwner); }

// The record is freed first, because removing it from the list does not free it.
void IndentManagerBasic::DeleteLeft(int32_t index) {
  delete Rec(*Lefts, index);
  Lefts->Delete(index);
}

void IndentManagerBasic::DeleteRight(int32_t index) {
  delete Rec(*Rights, index);
  Rights->Delete(index);
}

// Finds the innermost left float at this height and returns its X plus the left edge. A float
// covers Top up to but not including Bottom, and counts only if it has no owner or belongs to the
// current one. With LeftEdge 10 and floats at X 50 and 80 the result is 90; with none it is 10.
int32_t IndentManagerBasic::LeftIndent(int32_t y) const {
  int32_t result = -99999;
  for (int32_t i = 0; i < Lefts->Count(); ++i) {
    IndentRec* r = Rec(*Lefts, i);
    if (y >= r->Top && y < r->Bottom && (!r->Owner || r->Owner == CurrentOwner)) result = std::max(result, r->X);
  }
  return (result == -99999 ? 0 : result) + LeftEdge;
}

// The mirror of LeftIndent: the smallest X wins. LeftEdge is added here too, since right floats
// are also measured from the left; only when no float applies is RightEdge returned as it stands.
int32_t IndentManagerBasic::RightSide(int32_t y) const {
  int32_t result = 99999;
  for (int32_t i = 0; i < Rights->Count(); ++i) {
    IndentRec* r = Rec(*Rights, i);
    if (y >= r->Top && y < r->Bottom && (!r->Owner || r->Owner == CurrentOwner)) result = std::min(result, r->X);
  }
  return result == 99999 ? RightEdge : result + LeftEdge;
}

int32_t IndentManagerBasic::ImageBottom() const {
  int32_t result = 0;
  for (const TFreeList* list : {Lefts, Rights})
    for (int32_t i = 0; i < list->Count(); ++i)
      if (!Rec(*list, i)->Owner) result = std::max(result, Rec(*list, i)->Bottom);
  return result;
}

// Gives for each side the first Y below its floats, counting only those without an owner. A side
// without floats yields 0, because the search starts at -1 and 1 is added: a lowest bottom of 40
// gives 41.
void IndentManagerBasic::GetClearY(int32_t& leftClear, int32_t& rightClear) const {
  auto clearOf = [](const TFreeList& list) {
    int32_t bottom = -1;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (!Rec(list, i)->Owner) bottom = std::max(bottom, Rec(list, i)->Bottom);
    return bottom + 1;
  };
  leftClear = clearOf(*Lefts);
  rightClear = clearOf(*Rights);
}

// Returns the nearest float bottom below y, where a line may find more room. A side that has
// nothing ending below y reports y itself and is passed over. From y = 10, bottoms at 30 on the
// left and 50 on the right give 30; with no floats the result is y.
int32_t IndentManagerBasic::GetNextWiderY(int32_t y) const {
  auto nextOf = [y](const TFreeList& list) {
    int32_t result = 99999999;
    for (int32_t i = 0; i < list.Count(); ++i) {
      IndentRec* r = Rec(list, i);
      if (!r->Owner && r->Bottom > y) result = std::min(result, r->Bottom);
    }
    return result == 99999999 ? y : result;
  };
  int32_t cl = nextOf(*Lefts), cr = nextOf(*Rights);
  if (cl == y) return cr;
  if (cr == y) return cl;
  return std::min(cl, cr);
}

// ---- IDs ----

int32_t TChPosObj::GetYPosition() { return SourcePositionToY(Document, SourcePosition); }

// The list has to be sorted because AddObject looks names up with Find, which searches by the sort
// order.
TIDNameList::TIDNameList(TSectionList* owner) : FOwner(owner) { SetSorted(true); }

TIDNameList::~TIDNameList() { Clear(); }

// A name that is already present is replaced, so the last one added wins. Only TChPosObj entries
// are freed, here and in Clear: they are made by AddChPosObject for this list, while objects of
// other kinds are left alone.
int32_t TIDNameList::AddObject(const std::string& s, TObject* object) {
  int32_t i;
  if (Find(s, i)) {
    if (auto* old = dynamic_cast<TChPosObj*>(Objects(i))) delete old;
    Delete(i);
  }
  return TStringList::AddObject(s, object);
}

void TIDNameList::Clear() {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* obj = dynamic_cast<TChPosObj*>(Objects(i))) delete obj;
  TStringList::Clear();
}

void TIDNameList::AddChPosObject(const std::string& s, int32_t position) {
  AddObject(s, new TChPosObj(FOwner, position));
}

// ---- pictures ----

TMemoryStream* PendingImageStream = nullptr;

// Recognises the format by its first bytes and not by a file name, and puts the stream back where
// it was. Each test checks how many bytes were really read, so a very short stream gives
// itUnknown.
ImageKind ImageStreamType(TStream& stream) {
  uint8_t b[5] = {};
  int64_t at = stream.Position();
  stream.SetPosition(0);
  int32_t n = stream.Read(b, 5);
  stream.SetPosition(at);
  if (n >= 4 && std::memcmp(b, "GIF8", 4) == 0) return n >= 5 && b[4] == '9' ? itGIF89 : itGIF87;
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return itBMP;
  if (n >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return itPNG;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8) return itJPEG;
  return itUnknown;
}

// A file that cannot be opened or read is reported as unknown, not as an error, and so is one
// under 10 bytes.
ImageKind ImageFileType(const std::string& fileName) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    if (file.Size() < 10) return itUnknown;
    return ImageStreamType(file);
  } catch (const EStreamError&) {
    return itUnknown;
  }
}

namespace {
uint32_t ReadBigEndian(TStream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}
}  // namespace

// Finds the first fully transparent palette entry of a palette PNG by walking its chunks, and
// restores the stream position even when a read fails. A truncated file ends in EStreamError and
// counts as having no such colour. The colour is written only together with a true result.
bool PngTransparentColor(TStream& stream, uint32_t& color) {
  int64_t at = stream.Position();
  bool found = false;
  try {
    stream.SetPosition(0);
    uint8_t sig[8];
    if (stream.Read(sig, 8) == 8 && sig[0] == 0x89 && std::memcmp(sig + 1, "PNG", 3) == 0) {
      uint8_t colorType = 0;
      std::vector<uint8_t> palette;
      while (stream.Position() < stream.Size()) {
        uint32_t length = ReadBigEndian(stream);
        char type[4];
        stream.ReadBuffer(type, 4);
        std::string t(type, 4);
        // PLTE and tRNS come before the picture data in a PNG, so nothing of use can follow. The
        // length checks that come next also keep the allocation for a chunk small, whatever length
        // the file states.
        if (t == "IDAT") break;
        // Chunks longer than their kind can be end the scan: the file is not what it claims.
        if ((t == "IHDR" && length != 13) || (t == "PLTE" && length > 768) || (t == "tRNS" && length > 256)) break;
        if (t == "IHDR" || t == "PLTE" || t == "tRNS") {
          std::vector<uint8_t> data(length);
          if (length > 0) stream.ReadBuffer(data.data(), static_cast<int32_t>(length));
          ReadBigEndian(stream);  // CRC
          if (t == "IHDR") {
            // Byte 9 of IHDR follows width (4 bytes), height (4) and bit depth (1). Types other
            // than 2 and 3 end the scan, and the search in tRNS runs only for 3, the palette type.
            colorType = data[9];
            if (colorType != 2 && colorType != 3) break;
          } else if (t == "PLTE") {
            palette = std::move(data);
          } else {
            // Entry i of tRNS is the alpha of palette colour i, whose three bytes start at 3 * i.
            // The bound on the palette's size covers a tRNS longer than the palette, or one
            // without any palette. Red goes in the low byte, the order TColor uses.
            for (size_t i = 0; colorType == 3 && i < data.size() && 3 * i + 2 < palette.size(); ++i) {
              if (data[i] == 0) {
                color = palette[3 * i] | (palette[3 * i + 1] << 8) | (palette[3 * i + 2] << 16);
                found = true;
                break;
              }
            }
            break;
          }
        } else {
          // Skips the chunk's data and its 4-byte CRC; the length is widened first so that adding
          // 4 cannot overflow.
          stream.Seek(static_cast<int64_t>(length) + 4, soCurrent);
        }
      }
    }
  } catch (const EStreamError&) {
  }
  stream.SetPosition(at);
  return found;
}

TBitmapItem::~TBitmapItem() {
  delete Image;
  delete Mask;
}

TStringBitmapList::TStringBitmapList() { StartGdiPlus(); }

// The images are deleted before GDI+ is stopped, since some of them may be GDI+ objects.
TStringBitmapList::~TStringBitmapList() {
  Clear();
  StopGdiPlus();
}

// Adding an entry counts as one use already. That use has to be given back with DecUsage like
// those taken with GetImage, or the entry can never be swept.
int32_t TStringBitmapList::AddObject(const std::string& key, TObject* item) {
  int32_t index = TStringList::AddObject(key, item);
  if (auto* entry = dynamic_cast<TBitmapItem*>(item)) ++entry->UsageCount;
  return index;
}

void TStringBitmapList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete Objects(i);
  TStringList::Clear();
}

// Resets the age and takes one use; the image remains the cache's property. The index must be
// valid, as it is not checked.
TObject* TStringBitmapList::GetImage(int32_t index) {
  TBitmapItem* entry = Item(index);
  entry->Age = 0;
  ++entry->UsageCount;
  return entry->Image;
}

void TStringBitmapList::DecUsage(const std::string& key) {
  int32_t i = IndexOf(key);
  if (i >= 0) --Item(i)->UsageCount;
}

// Removes unused entries older than the new limit at once and keeps the limit for later purges.
// The loop runs backwards because deleting an entry moves the ones after it down.
void TStringBitmapList::SetCacheCount(int32_t count) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (Item(i)->Age > count && Item(i)->UsageCount <= 0) {
      delete Item(i);
      Delete(i);
    }
  }
  FSweepLimit = count;
}

// Each call ages every entry by one, and an entry goes only when it is both too old and unused.
// With a limit of 2, an unused image last fetched at age 0 survives two purges and is removed by
// the third.
void TStringBitmapList::PurgeCache() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TBitmapItem* entry = Item(i);
    if (++entry->Age > FSweepLimit && entry->UsageCount < 1) {
      delete entry;
      Delete(i);
    }
  }
}

TBitmap* PendingImageBitmap = nullptr;
TBitmap* MissingImageBitmap = nullptr;
TBitmap* MissingImageMask = nullptr;

namespace {
TBitmap* BitmapResource(int id) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromResourceID(HInstance, id);
  return bitmap.release();
}
}  // namespace

// Frees what an earlier call made before loading again, so it can be run more than once without
// leaking. The screen's depth is its bits per pixel times its planes, and cursors are registered
// only if a Screen object exists.
void HtmlSharedInitialization() {
  FreeSharedImages();
  HDC screen = GetDC(nullptr);
  InitDisplayGlobals(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  ReleaseDC(nullptr, screen);
  PendingImageBitmap = BitmapResource(1002);
  MissingImageBitmap = BitmapResource(1001);
  MissingImageMask = BitmapResource(1005);
  if (Screen) {
    Screen->SetCursors(LinkCursor, LoadCursor(HInstance, MAKEINTRESOURCE(1003).c_str()));
    Screen->SetCursors(UpDownCursor, LoadCursor(HInstance, "UPDOWNCURSOR"));
    Screen->SetCursors(UpOnlyCursor, LoadCursor(HInstance, "UPONLYCURSOR"));
    Screen->SetCursors(DownOnlyCursor, LoadCursor(HInstance, "DOWNONLYCURSOR"));
  }
  PendingImageStream = new TMemoryStream;
}

// Every pointer is set to null after its object is freed, so a second call does nothing and
// HtmlSharedInitialization can start from here.
void FreeSharedImages() {
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = nullptr;
  delete PendingImageBitmap;
  delete MissingImageBitmap;
  delete MissingImageMask;
  PendingImageBitmap = MissingImageBitmap = MissingImageMask = nullptr;
  delete PendingImageStream;
  PendingImageStream = nullptr;
}

// The memory is zeroed and at least one byte is allocated, so Ptr is never null even for size 0;
// ASize still records the size asked for. Failure is raised as EAbort. The block must be given
// back through FreeAllocRec, which accepts null.
AllocRec* NewAllocRec(int32_t size) {
  void* memory = std::calloc(static_cast<size_t>(std::max(size, 1)), 1);
  if (!memory) throw EAbort("");
  auto* block = new AllocRec;
  block->Ptr = memory;
  block->ASize = size;
  return block;
}

void FreeAllocRec(AllocRec* block) {
  if (!block) return;
  std::free(block->Ptr);
  delete block;
}

// ---- image maps ----

TMapItem::TMapItem() : Areas(new TStringList), AreaTargets(new TStringList), AreaTitles(new TStringList) {}

// The object slots of Areas hold region handles, not objects, so they are released with
// DeleteObject before the list goes.
TMapItem::~TMapItem() {
  for (int32_t i = 0; i < Areas->Count(); ++i) DeleteObject(reinterpret_cast<HRGN>(Areas->Objects(i)));
  delete Areas;
  delete AreaTargets;
  delete AreaTitles;
}

namespace {

// The numbers of a COORDS value: tokens end at a comma or a blank, commas and blanks between
// them are passed over, and a token that is not a number counts as 0.
std::vector<int32_t> CoordNumbers(const std::string& value) {
  std::vector<int32_t> numbers;
  std::string rest = Trim(value);
  // The cap of 301 numbers bounds the work for a huge attribute. For "10, 20,30" the first token
  // ends at the comma, the comma and blank after it are skipped together, and the result is 10,
  // 20, 30.
  while (!rest.empty() && numbers.size() < 301) {
    size_t comma = rest.find(','), blank = rest.find(' ');
    size_t end = comma != std::string::npos && (blank == std::string::npos || comma < blank) ? comma : blank;
    std::string token = Trim(rest.substr(0, end)).substr(0, 20);
    rest = end == std::string::npos ? "" : rest.substr(end);
    size_t skip = rest.find_first_not_of(", ");
    rest = skip == std::string::npos ? "" : rest.substr(skip);
    numbers.push_back(StrToIntDef(token, 0));
  }
  return numbers;
}

}  // namespace

// Adds one area, or nothing if its shape lacks coordinates: 4 numbers for a rectangle, 3 for a
// circle, 6 for a polygon. The three lists are filled together and only once the region exists, so
// index i names the same area in each. A map takes at most 1000 areas.
void TMapItem::AddArea(const TAttributeList& attributes) {
  if (Areas->Count() >= 1000) return;
  enum { Rect, Circle, Poly } shape = Rect;
  std::string href, target, title;
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    TAttribute* a = attributes.Attr(i);
    switch (a->Symbol) {
      case TitleSy:
        title = a->Text;
        break;
      case HrefSy:
        href = a->Text;
        break;
      case TargetSy:
        target = a->Text;
        break;
      // Attributes are applied in the order they were written, so NOHREF cancels only an HREF that
      // came before it.
      case NoHrefSy:
        href.clear();
        break;
      case ShapeSy: {
        // Four letters are enough to accept both the short and the long spelling, "circ" and
        // "circle" or "poly" and "polygon". Any other word leaves the shape a rectangle.
        std::string s = LowerCase(a->Text.substr(0, 4));
        if (s == "circ")
          shape = Circle;
        else if (s == "poly")
          shape = Poly;
        break;
      }
      case CoordsSy:
        numbers = CoordNumbers(a->Text);
        break;
      default:
        break;
    }
  }
  HRGN region = nullptr;
  if (shape == Rect && numbers.size() >= 4) {
    // GDI regions leave out their right and bottom edges, so 1 is added to make the last
    // coordinate part of the area: 0,0,10,10 covers 11 by 11 points. The circle gets the same
    // addition.
    region = CreateRectRgn(numbers[0], numbers[1], numbers[2] + 1, numbers[3] + 1);
  } else if (shape == Circle && numbers.size() >= 3) {
    int32_t x = numbers[0], y = numbers[1], r = numbers[2];
    region = CreateEllipticRgn(x - r, y - r, x + r + 1, y + r + 1);
  } else if (shape == Poly && numbers.size() >= 6) {
    std::vector<POINT> points;
    // Points are taken in pairs, and an odd number left at the end is ignored.
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) points.push_back({numbers[k], numbers[k + 1]});
    region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING);
  }
  if (!region) return;
  Areas->AddObject(href, reinterpret_cast<TObject*>(region));
  AreaTargets->Add(target);
  AreaTitles->Add(title);
}

// The first area containing the point decides, so where areas overlap the earlier one wins. If
// that area has no address the search ends with false and does not try the areas below it. On
// success the caller receives a new TUrlTarget to delete; otherwise the out parameters are
// unchanged.
bool TMapItem::GetURL(int32_t x, int32_t y, TUrlTarget*& target, std::string& title) const {
  for (int32_t i = 0; i < Areas->Count(); ++i) {
    if (!PtInRegion(reinterpret_cast<HRGN>(Areas->Objects(i)), x, y)) continue;
    if (Areas->Strings(i).empty()) return false;
    target = new TUrlTarget;
    target->Url = Areas->Strings(i);
    target->Target = AreaTargets->Strings(i);
    title = AreaTitles->Strings(i);
    return true;
  }
  return false;
}

// ---- regions from pictures ----

namespace {

// Reads one pixel as 0xRRGGBB whatever the bit depth, so colours can be compared directly. TColor
// keeps red in the low byte instead and has to go through Rgb first. An index beyond the colour
// table reads as black.
uint32_t DibPixel(const TDibData& d, int32_t x, int32_t y) {
  const uint8_t* row = d.Row(y);
  auto fromTable = [&d](uint32_t index) { return index < d.Colors.size() ? d.Colors[index] & 0xFFFFFF : 0u; };
  switch (d.BitCount) {
    case 1:
      // The leftmost pixel is the highest bit of its byte: for x = 10 that is byte 1, shifted
      // right by 5. With 4 bits an even x is the upper half of the byte.
      return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
      return fromTable((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8:
      return fromTable(row[x]);
    case 16: {
      uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
      // Widens 5 bits to 8 by repeating the top bits below, so that 0 stays 0 and 31 becomes 248 |
      // 7 = 255.
      auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
      return (widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31);
    }
    case 24:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default:
      return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16);
  }
}

// Rectangles gathered for one ExtCreateRegion call, ORed into the result when full.
class TRegionBuilder {
 public:
  explicit TRegionBuilder(const XFORM* transform) : FTransform(transform) {}
  void Add(const RECT& r) {
    FRects.push_back(r);
    if (FRects.size() == 2000) Flush();
  }
  // Hands the region to the caller, who must delete it. It is null when no rectangle was added or
  // no region could be made.
  HRGN Finish() {
    Flush();
    return FResult;
  }

 private:
  void Flush() {
    if (FRects.empty()) return;
    std::vector<char> data(sizeof(RGNDATAHEADER) + FRects.size() * sizeof(RECT));
    RGNDATAHEADER header;
    header.nCount = static_cast<DWORD>(FRects.size());
    header.nRgnSize = static_cast<DWORD>(FRects.size() * sizeof(RECT));
    // The bounds start inverted, so that the first rectangle sets left and top; right and bottom
    // grow from 0.
    header.rcBound = {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(), 0, 0};
    for (const RECT& r : FRects) {
      header.rcBound.left = std::min(header.rcBound.left, r.left);
      header.rcBound.top = std::min(header.rcBound.top, r.top);
      header.rcBound.right = std::max(header.rcBound.right, r.right);
      header.rcBound.bottom = std::max(header.rcBound.bottom, r.bottom);
    }
    std::memcpy(data.data(), &header, sizeof header);
    std::memcpy(data.data() + sizeof header, FRects.data(), FRects.size() * sizeof(RECT));
    HRGN part =
        ExtCreateRegion(FTransform, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    FRects.clear();
    if (!part) return;
    if (!FResult) {
      FResult = part;
    } else {
      // The union is kept in the first region, and the part is deleted because CombineRgn copies
      // from it.
      CombineRgn(FResult, FResult, part, RGN_OR);
      DeleteObject(part);
    }
  }

  const XFORM* FTransform;
  std::vector<RECT> FRects;
  HRGN FResult = nullptr;
};

}  // namespace

// Covers every pixel that differs from the key colour, given as 0xRRGGBB. Each row is cut into
// runs, and each run becomes a rectangle one pixel high: with key pixels at 0 and 4 in a row of 6,
// the runs are 1 to 4 and 5 to 6, right ends excluded. The caller owns the region; a picture of
// only the key colour gives null.
HRGN RegionFromDib(const TDibData& picture, const XFORM* transform, uint32_t keyColor) {
  // The top byte is dropped because DibPixel never sets it, and a key that kept it would match
  // nothing.
  keyColor &= 0xFFFFFF;
  TRegionBuilder builder(transform);
  for (int32_t y = 0; y < picture.Height; ++y) {
    for (int32_t x = 0; x < picture.Width;) {
      if (DibPixel(picture, x, y) == keyColor) {
        ++x;
        continue;
      }
      int32_t start = x;
      while (x < picture.Width && DibPixel(picture, x, y) != keyColor) ++x;
      builder.Add(RECT{start, y, x, y + 1});
    }
  }
  return builder.Finish();
}

// ---- measuring text ----

int32_t TextWidthW(HDC dc, const char16_t* text, int32_t count) {
  SIZE extent{};
  GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, &extent);
  return extent.cx;
}

// Returns how many leading units fit in maxExtent and sets width to what they take up. The widths
// array is cumulative, so the entry of the last fitting unit is the whole width. No room, no text
// or a failed measurement gives 0 for both.
int32_t FitText(HDC dc, const char16_t* text, int32_t count, int32_t maxExtent, int32_t& width) {
  width = 0;
  if (maxExtent <= 0 || count == 0) return 0;
  std::vector<int> widths(count);
  int fit = 0;
  SIZE extent{};
  if (!GetTextExtentExPointW(dc, text, count, maxExtent, &fit, widths.data(), &extent)) return 0;
  width = fit > 0 ? widths[fit - 1] : 0;
  return fit;
}

void DrawWrappedTextW(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      std::u16string_view text) {
  HDC dc = canvas->Handle();
  // The device context may have been left with another alignment, which would shift the text
  // against the rectangle, so the default is set for the call and the old value put back.
  UINT old = SetTextAlign(dc, 0);
  RECT r{left, top, right, bottom};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, DT_WORDBREAK);
  SetTextAlign(dc, old);
}

// Narrows clipping to the rectangle within whatever clip is already set, and returns both regions
// for the caller to restore and delete. oldRegion is null if there was no clip; selecting null
// later removes clipping again, which is then the right restoration.
void SetClipToRect(TCanvas* canvas, const RECT& rect, bool printing, HRGN& oldRegion, HRGN& newRegion) {
  HDC dc = canvas->Handle();
  // GetClipRgn fills an existing region, so a dummy one has to be made first. It returns 1 only if
  // a clip region was set.
  oldRegion = CreateRectRgn(0, 0, 1, 1);
  const int had = GetClipRgn(dc, oldRegion);
  if (had != 1) {
    DeleteObject(oldRegion);
    oldRegion = nullptr;
  }
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  if (!printing) {
    // Clip regions are in device units, so the window origin is subtracted: a left of 150 with the
    // origin at 100 becomes 50. When printing, the distance is also scaled by viewport over
    // window, so extents of 4800 and 1200 turn that 50 into 200.
    newRegion = CreateRectRgn(rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y);
  } else {
    SIZE viewport{}, window{};
    GetViewportExtEx(dc, &viewport);
    GetWindowExtEx(dc, &window);
    const double sx = double(viewport.cx) / window.cx, sy = double(viewport.cy) / window.cy;
    newRegion = CreateRectRgn(RoundInt((rect.left - origin.x) * sx), RoundInt((rect.top - origin.y) * sy),
                              RoundInt((rect.right - origin.x) * sx), RoundInt((rect.bottom - origin.y) * sy));
  }
  if (oldRegion) CombineRgn(newRegion, newRegion, oldRegion, RGN_AND);
  SelectClipRgn(dc, newRegion);
}

void FillRectColor(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) {
  TBrush* brush = canvas->Brush();
  const TColor oldColor = brush->Color();
  const TBrushStyle oldStyle = brush->Style();
  brush->SetColor(static_cast<TColor>(color));
  canvas->FillRect(Rect(left, top, right, bottom));
  // The style goes back last, so it ends up as it was whatever setting a colour does to it.
  brush->SetColor(oldColor);
  brush->SetStyle(oldStyle);
}

// ---- loading pictures ----

namespace {
// Swaps the red and blue bytes, turning TColor's order into that of DibPixel and back: 0x0000FF,
// red as a TColor, becomes 0xFF0000.
uint32_t Rgb(uint32_t color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }
}  // namespace

// Makes a one-bit mask, white where the picture has the key colour and black elsewhere. The key is
// the given TColor or, without one, the pixel in the bottom left corner. The caller owns the
// result; null means an empty picture or a failure.
TBitmap* GetImageMask(TBitmap& bitmap, bool useColor, uint32_t color) {
  try {
    TDibData dib = BitmapToDib(bitmap);
    if (dib.Width <= 0 || dib.Height <= 0) return nullptr;
    uint32_t key = useColor ? Rgb(color) : DibPixel(dib, 0, dib.Height - 1);
    TDibData mask;
    mask.Width = dib.Width;
    mask.Height = dib.Height;
    mask.BitCount = 1;
    mask.Colors = {0x000000, 0xFFFFFF};
    mask.Bits.assign(static_cast<size_t>(mask.Stride()) * mask.Height, 0);
    for (int32_t y = 0; y < dib.Height; ++y)
      for (int32_t x = 0; x < dib.Width; ++x)
        if (DibPixel(dib, x, y) == key) mask.Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return DibToBitmap(mask);
  } catch (const Exception&) {
    return nullptr;
  }
}

// Decodes JPEG, PNG and BMP by content; other kinds, GIF among them, give null. The transparency
// is read as well as written: JPEG clears it, a PNG with a transparent palette colour sets it, and
// otherwise the caller's wish stands. The caller owns bitmap and mask. On failure both are null,
// while transparency may already have changed.
TBitmap* DecodeImageStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask) {
  mask = nullptr;
  if (!stream || stream->Size() < 20) return nullptr;
  std::unique_ptr<TBitmap> bitmap;
  std::unique_ptr<TBitmap> ownMask;
  try {
    stream->SetPosition(0);
    ImageKind kind = ImageStreamType(*stream);
    uint32_t pngColor = 0;
    switch (kind) {
      case itJPEG: {
        transparency = NoTransparency;
        TJPEGImage jpeg;
        jpeg.LoadFromStream(*stream);
        bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(&jpeg);
        break;
      }
      case itPNG: {
        if (PngTransparentColor(*stream, pngColor)) transparency = PngTransparency;
        TPNGImage png;
        png.LoadFromStream(*stream);
        bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(&png);
        break;
      }
      case itBMP:
        bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromStream(*stream);
        break;
      default:
        return nullptr;
    }
    if (transparency == CornerTransparency) ownMask.reset(GetImageMask(*bitmap, false, 0));
    if (transparency == PngTransparency) {
      // The mask has to be made before the transparent colour is blackened below, since afterwards
      // it could no longer be told from real black.
      ownMask.reset(GetImageMask(*bitmap, true, pngColor));
      // Transparent pixels are kept black, so that the picture ORs in over its masked place.
      TDibData dib = BitmapToDib(*bitmap);
      uint32_t key = Rgb(pngColor);
      if (dib.BitCount <= 8) {
        // In a palette picture it is enough to change the colour table: every pixel using such an
        // entry turns black without being touched.
        for (uint32_t& c : dib.Colors)
          if ((c & 0xFFFFFF) == key) c = 0;
      } else {
        for (int32_t y = 0; y < dib.Height; ++y)
          for (int32_t x = 0; x < dib.Width; ++x)
            if (DibPixel(dib, x, y) == key) std::fill_n(dib.Row(y) + x * (dib.BitCount / 8), 3, 0);
      }
      bitmap.reset(DibToBitmap(dib));
    }
    // PrepareBitmapForDisplay takes over the bitmap and may return another in its place, so
    // ownership is released to it and the result taken back.
    bitmap.reset(PrepareBitmapForDisplay(bitmap.release()));
    if (!bitmap) return nullptr;
  } catch (const Exception&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  mask = ownMask.release();
  return bitmap.release();
}

TBitmap* LoadImageFromStream(TStream* stream, ImageTransparency& transparency, TBitmap*& mask) {
  mask = nullptr;
  if (!stream || stream->Size() < 20) return nullptr;
  stream->SetPosition(0);
  return DecodeImageStream(stream, transparency, mask);
}

TBitmap* LoadImageFromFile(const std::string& fileName, ImageTransparency& transparency, TBitmap*& mask) {
  mask = nullptr;
  if (FileGetAttr(fileName) == -1) return nullptr;
  TMemoryStream stream;
  stream.LoadFromFile(fileName);
  return LoadImageFromStream(&stream, transparency, mask);
}

// ---- sizes of pictures ----

namespace {
// Sets the size for the picture classes known here and throws EGDIPlus for any other object, null
// included, so the callers never read an unset width or height.
void ImageSize(TObject* image, int32_t& width, int32_t& height) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(image)) {
    width = bitmap->Width();
    height = bitmap->Height();
  } else if (auto* gif = dynamic_cast<TGIFImage*>(image)) {
    width = gif->Width;
    height = gif->Height;
  } else if (auto* gp = dynamic_cast<TGpImage*>(image)) {
    width = gp->GetWidth();
    height = gp->GetHeight();
  } else {
    throw EGDIPlus("Not a TBitmap, TGifImage, TMetafile, or TGpImage");
  }
}
}  // namespace

int32_t ImageWidth(TObject* image) {
  int32_t w, h;
  ImageSize(image, w, h);
  return w;
}

int32_t ImageHeight(TObject* image) {
  int32_t w, h;
  ImageSize(image, w, h);
  return h;
}

// ---- display preparation ----

namespace {

// A memory context with a bitmap selected, and the shared palette when there is one.
class TMemoryContext {
 public:
  TMemoryContext(HDC like, HBITMAP bitmap) : Dc(CreateCompatibleDC(like)) {
    FOldBitmap = SelectObject(Dc, bitmap);
    if (SharedPalette) {
      FOldPalette = SelectPalette(Dc, SharedPalette, true);
      RealizePalette(Dc);
    }
  }
  // The former palette and bitmap are selected back before the context is deleted, which leaves
  // the bitmap passed in free for use in another context.
  ~TMemoryContext() {
    if (FOldPalette) SelectPalette(Dc, FOldPalette, true);
    SelectObject(Dc, FOldBitmap);
    DeleteDC(Dc);
  }
  TMemoryContext(const TMemoryContext&) = delete;
  TMemoryContext& operator=(const TMemoryContext&) = delete;
  HDC Dc;

 private:
  HGDIOBJ FOldBitmap;
  HPALETTE FOldPalette = nullptr;
};

// A bitmap compatible with a context, deleted with this object.
class TWorkBitmap {
 public:
  TWorkBitmap(HDC like, int32_t w, int32_t h) : Handle(CreateCompatibleBitmap(like, w, h)), Context(like, Handle) {}
  ~TWorkBitmap() { DeleteObject(Handle); }
  TWorkBitmap(const TWorkBitmap&) = delete;
  TWorkBitmap& operator=(const TWorkBitmap&) = delete;
  HBITMAP Handle;
  TMemoryContext Context;
};

}  // namespace

// Takes ownership of the bitmap and frees it in every case, also when it is empty and the result
// is null. The picture is copied into a bitmap of the screen's own format.
TBitmap* ConvertToDisplayBitmap(TBitmap* bitmap) {
  std::unique_ptr<TBitmap> source(bitmap);
  if (!bitmap || bitmap->Empty()) return nullptr;
  const int32_t w = bitmap->Width(), h = bitmap->Height();
  HDC screen = GetDC(nullptr);
  HBITMAP device = CreateCompatibleBitmap(screen, w, h);
  {
    TMemoryContext from(screen, bitmap->Handle()), to(screen, device);
    BitBlt(to.Dc, 0, 0, w, h, from.Dc, 0, 0, SRCCOPY);
  }
  ReleaseDC(nullptr, screen);
  auto result = std::make_unique<TBitmap>();
  result->SetHandle(device);
  if (ScreenColorBits == 8 && !result->Palette()) result->SetPalette(ClonePalette(SharedPalette));
  return result.release();
}

// Consumes its argument: the result is either the same bitmap or a replacement, with the original
// already deleted, so the old pointer must not be used again. On screens of up to 8 bits a DIB is
// dithered. On deeper ones a picture of 15 bits or more passes unchanged, and the rest is
// converted.
TBitmap* PrepareBitmapForDisplay(TBitmap* bitmap) {
  if (!bitmap) return nullptr;
  if (ScreenColorBits <= 8 && bitmap->HandleType() == bmDIB) {
    std::unique_ptr<TBitmap> source(bitmap);
    return DitherBitmap(bitmap);
  }
  const TPixelFormat format = bitmap->PixelFormat();
  if (ScreenColorBits > 8 && format >= pf15bit) return bitmap;
  return ConvertToDisplayBitmap(bitmap);
}

// ---- drawing and printing pictures ----

namespace {

bool MonochromeDevice(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) == 1; }

// D AND NOT S: the picture's pixels under white mask pixels become black.
constexpr DWORD MaskOutRop = 0x00220326;

}  // namespace

// Draws through a mask whose white pixels are transparent. The first stretch ANDs the mask in,
// which keeps the background under white and blackens it under the picture; the second ORs the
// picture into that hole. This works only if the picture is black wherever the mask is white. A
// monochrome device gets nothing drawn.
void StretchMasked(HDC dc, const RECT& dest, TBitmap& image, TBitmap& mask, const RECT& src) {
  if (MonochromeDevice(dc)) return;
  const int32_t sw = src.right - src.left, sh = src.bottom - src.top;
  TMemoryContext picture(dc, image.Handle()), maskPicture(dc, mask.Handle());
  TWorkBitmap maskCopy(dc, sw, sh), pictureCopy(dc, sw, sh);
  SetMapMode(pictureCopy.Context.Dc, GetMapMode(dc));
  BitBlt(maskCopy.Context.Dc, 0, 0, sw, sh, maskPicture.Dc, src.left, src.top, SRCCOPY);
  BitBlt(pictureCopy.Context.Dc, 0, 0, sw, sh, picture.Dc, src.left, src.top, SRCCOPY);
  // Makes the copy black under the white mask pixels, as the OR needs. It is done on the copy, so
  // the caller's picture is not changed.
  BitBlt(pictureCopy.Context.Dc, 0, 0, sw, sh, maskCopy.Context.Dc, 0, 0, MaskOutRop);
  // When the mask is shrunk this mode combines dropped pixels by OR, so white, the transparent
  // part, wins. The picture itself is stretched with COLORONCOLOR, as blending its colours that
  // way would falsify them.
  const int oldMode = SetStretchBltMode(dc, WHITEONBLACK);
  const int32_t w = dest.right - dest.left, h = dest.bottom - dest.top;
  StretchBlt(dc, dest.left, dest.top, w, h, maskCopy.Context.Dc, 0, 0, sw, sh, SRCAND);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, dest.left, dest.top, w, h, pictureCopy.Context.Dc, 0, 0, sw, sh, SRCPAINT);
  SetStretchBltMode(dc, oldMode);
}

void DrawTransparentStretched(HDC dc, TBitmap* image, TBitmap* mask, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!image || !mask || image->Empty()) return;
  StretchMasked(dc, RECT{x, y, x + w, y + h}, *image, *mask, RECT{0, 0, image->Width(), image->Height()});
}

// The key is a TColor here and is converted to the byte order that RegionFromDib compares in.
HRGN RegionFromBitmap(TBitmap& bitmap, const XFORM* transform, uint32_t keyColor) {
  return RegionFromDib(BitmapToDib(bitmap), transform, Rgb(keyColor));
}

namespace {

// Stretches device-independent bits of a bitmap onto a canvas, read as 24 bits.
void StretchBitsOf(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap) {
  BITMAPINFO info{};
  if (!GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) return;
  const int32_t width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
  info.bmiHeader = BITMAPINFOHEADER{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biBitCount = 24;
  // The deleter releases the pixel buffer on every way out, including the return when the bits
  // cannot be read.
  std::unique_ptr<AllocRec, void (*)(AllocRec*)> bits(NewAllocRec(DibRowSize(24 * width) * height), FreeAllocRec);
  if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits->Ptr, &info, DIB_RGB_COLORS)) return;
  HPALETTE oldPalette = nullptr;
  if (SharedPalette) {
    oldPalette = SelectPalette(dc, SharedPalette, true);
    RealizePalette(dc);
  }
  StretchDIBits(dc, x, y, w, h, 0, 0, width, height, bits->Ptr, &info, DIB_RGB_COLORS, SRCCOPY);
  if (oldPalette) SelectPalette(dc, oldPalette, true);
}

// Rows of a picture as a new bitmap of the same format.
std::unique_ptr<TBitmap> RowsOf(TBitmap& bitmap, int32_t firstRow, int32_t rowCount) {
  auto part = std::make_unique<TBitmap>();
  // Assigning first gives the part the same pixel format and palette; the wanted rows are then
  // copied over its top after it has been cut to size.
  part->Assign(&bitmap);
  part->SetSize(bitmap.Width(), rowCount);
  BitBlt(part->Canvas()->Handle(), 0, 0, bitmap.Width(), rowCount, bitmap.Canvas()->Handle(), 0, firstRow, SRCCOPY);
  return part;
}

}  // namespace

void PrintBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP bitmap) {
  if (!bitmap) return;
  try {
    StretchBitsOf(canvas->Handle(), x, y, w, h, bitmap);
  } catch (const Exception&) {
  }
}

// Prints rows of a picture without raster tricks on the printer: transparent pixels are kept out
// by a clip region, and the rest goes down as one plain copy. A row count equal to the full height
// prints the whole picture and leaves firstRow unused. Drawing exceptions are swallowed, so a
// failing picture does not stop the page.
void PrintTransparentBitmap(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, TBitmap* bitmap, TBitmap* mask,
                            int32_t firstRow, int32_t rowCount) {
  if (!bitmap || !mask || bitmap->Empty() || rowCount <= 0) return;
  try {
    std::unique_ptr<TBitmap> pictureRows, maskRows;
    TBitmap* picture = bitmap;
    TBitmap* opaque = mask;
    if (rowCount != bitmap->Height()) {
      pictureRows = RowsOf(*bitmap, firstRow, rowCount);
      maskRows = RowsOf(*mask, firstRow, rowCount);
      picture = pictureRows.get();
      opaque = maskRows.get();
    }
    BitBlt(picture->Canvas()->Handle(), 0, 0, picture->Width(), rowCount, opaque->Canvas()->Handle(), 0, 0, SRCPAINT);
    HDC dc = canvas->Handle();
    SIZE viewport{}, window{};
    GetViewportExtEx(dc, &viewport);
    GetWindowExtEx(dc, &window);
    // Device units per logical unit. With a viewport of 4800 over a window of 1200 this is 4, and
    // a picture 100 pixels wide printed 300 wide gets the horizontal factor 300 / 100 * 4 = 12.
    const double sx = double(viewport.cx) / window.cx, sy = double(viewport.cy) / window.cy;
    XFORM transform;
    transform.eM11 = static_cast<FLOAT>(double(w) / picture->Width() * sx);
    transform.eM22 = static_cast<FLOAT>(double(h) / rowCount * sy);
    transform.eDx = static_cast<FLOAT>(x * sx);
    transform.eDy = static_cast<FLOAT>(y * sy);
    // White is the transparent colour of the mask, so the region covers just the pixels to print.
    // A null region means there are none, and nothing is printed.
    HRGN region = RegionFromBitmap(*opaque, &transform, clWhite);
    if (!region) return;
    HRGN previous = CreateRectRgn(0, 0, 1, 1);
    if (GetClipRgn(dc, previous) == 1) {
      // Intersecting with the clip already set keeps the picture inside the limits the caller
      // chose. Without an earlier clip, previous becomes null, and selecting it after printing
      // removes clipping.
      CombineRgn(region, region, previous, RGN_AND);
    } else {
      DeleteObject(previous);
      previous = nullptr;
    }
    SelectClipRgn(dc, region);
    StretchBitsOf(dc, x, y, w, h, picture->Handle());
    SelectClipRgn(dc, previous);
    DeleteObject(region);
    if (previous) DeleteObject(previous);
  } catch (const Exception&) {
  }
}

// Returns a new bitmap that the caller owns, or null if the image is not a TBitmap. A side of one
// pixel is stretched to the size asked for, at most 100, so a tiled stripe needs fewer repeats: a
// 1 x 30 picture with w = 500 becomes 100 x 30. Other sides keep their size.
TBitmap* GpImageToBitmap(TObject* image, int32_t w, int32_t h) {
  auto* source = dynamic_cast<TBitmap*>(image);
  if (!source) return nullptr;  // GDI+ pictures cannot exist here
  auto result = std::make_unique<TBitmap>();
  result->Assign(source);
  // A stripe asked for no width at all stays one pixel wide rather than becoming an empty picture.
  const int32_t width = source->Width() == 1 ? std::clamp(w, 1, 100) : source->Width();
  const int32_t height = source->Height() == 1 ? std::clamp(h, 1, 100) : source->Height();
  result->SetSize(width, height);
  result->Canvas()->StretchDraw(Rect(0, 0, width, height), source);
  return result.release();
}

namespace {
// Every GDI+ drawing starts with a surface on the context; where GDI+ is missing making it fails,
// and drawing errors of GDI+ pictures are swallowed.
void DrawThroughGdiPlus(HDC dc) {
  try {
    TGpGraphics graphics(dc);
  } catch (const EGDIPlus&) {
  }
}
}  // namespace

void DrawGpImage(HDC dc, TGpImage*, int32_t, int32_t) { DrawThroughGdiPlus(dc); }
void DrawGpImageStretched(HDC dc, TGpImage*, int32_t, int32_t, int32_t, int32_t) { DrawThroughGdiPlus(dc); }
void DrawGpImagePart(HDC dc, TGpImage*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  DrawThroughGdiPlus(dc);
}
void DrawGpImageScaled(HDC dc, TGpImage*, int32_t, int32_t, int32_t, int32_t, float, float) { DrawThroughGdiPlus(dc); }
void DrawGpImageScaledNatural(HDC dc, TGpImage*, int32_t, int32_t, float, float) { DrawThroughGdiPlus(dc); }
void PrintGpImage(TCanvas* canvas, TGpImage*, int32_t, int32_t, int32_t, int32_t, uint32_t) {
  DrawThroughGdiPlus(canvas->Handle());
}
