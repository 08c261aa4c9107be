// The base of the HTML units: display facts, text buffers, code pages, UTF-16 helpers, owning
// lists and attributes, selection text, float margins and text measuring. It includes no other
// HTML unit; what reaches the style, document and picture units lives in HtmlSharedDocument.cpp
// and HtmlSharedPictures.cpp.
#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlCodePages.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlSelText.h"
#include "html/HtmlShared/HtmlTextBuffers.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "platform/classlib/Graphics.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/TextLayout.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Unicode.h"

uint8_t ScreenColorBits = 24;
uint32_t PaletteColorFlag = 0;
bool RunningWindows9x = false;
bool RunningWindows95 = false;

HPALETTE SharedPalette = nullptr;

void InitDisplayGlobals(int32_t screenBits) {
  ScreenColorBits = screenBits <= 4 ? 4 : screenBits <= 8 ? 8 : 24;
  PaletteColorFlag = ScreenColorBits <= 8 ? 0x2000000 : 0;
  if (SharedPalette) DeleteObject(SharedPalette);
  SharedPalette = nullptr;
  if (ScreenColorBits == 8) BuildDisplayPalette();
}

// ---- TCharCollection ----

namespace {
// Buffers of the tokenizer keep their storage for the next token up to this many characters; a
// longer one (a page of one long word) would hold several bytes a character for the page's life.
constexpr int32_t kKeptBufferChars = 65536;
constexpr int32_t kFirstBufferChars = 300;
}  // namespace

TCharCollection::TCharCollection() : FChars(kFirstBufferChars, '\0'), FPositions(kFirstBufferChars, 0) {}

void TCharCollection::Add(uint8_t ch, int32_t position) {
  if (FCount == Capacity()) {
    FChars.resize(FCount + 50);
    FPositions.resize(FCount + 50);
  }
  FChars[FCount] = static_cast<char>(ch);
  FPositions[FCount] = position;
  ++FCount;
}

void TCharCollection::AddRun(std::string_view bytes, int32_t firstPosition) {
  const auto n = static_cast<int32_t>(bytes.size());
  if (FCount + n > Capacity()) {
    FChars.resize(FCount + n + 50);
    FPositions.resize(FCount + n + 50);
  }
  std::copy(bytes.begin(), bytes.end(), FChars.begin() + FCount);
  for (int32_t i = 0; i < n; ++i) FPositions[FCount + i] = firstPosition + i;
  FCount += n;
}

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

// The storage stays: the parser clears its collection for every run of text.
void TCharCollection::Clear() {
  FCount = 0;
  if (Capacity() <= kKeptBufferChars) return;
  std::string(kFirstBufferChars, '\0').swap(FChars);
  std::vector<int32_t>(kFirstBufferChars, 0).swap(FPositions);
}

// ---- TokenObj ----

namespace {
const std::u16string* ByteTableOf(int32_t codePage);
}

TokenObj::TokenObj() : FChars(kFirstBufferChars), FPositions(kFirstBufferChars) {}

void TokenObj::MakeRoom(int32_t count) {
  if (FCount + count <= FCapacity) return;
  FCapacity = FCount + count + 50;
  FChars.resize(FCapacity);
  FPositions.resize(FCapacity);
}

void TokenObj::AddUnicodeChar(char16_t ch, int32_t position) {
  MakeRoom(1);
  FChars[FCount] = ch;
  FPositions[FCount] = position;
  ++FCount;
  FCacheValid = false;
}

void TokenObj::Clear() {
  FCount = 0;
  FCache.clear();
  FCacheValid = true;
  if (FCapacity <= kKeptBufferChars) return;
  FCapacity = kFirstBufferChars;
  std::vector<char16_t>(static_cast<size_t>(FCapacity)).swap(FChars);
  std::vector<int32_t>(static_cast<size_t>(FCapacity)).swap(FPositions);
  std::u16string().swap(FCache);
}

const std::u16string& TokenObj::GetString() {
  if (!FCacheValid) {
    FCache.assign(FChars.data(), FCount);
    FCacheValid = true;
  }
  return FCache;
}

void TokenObj::AddString(const TCharCollection& chars, int32_t codePage) {
  int32_t count = chars.GetSize();
  if (const std::u16string* table = ByteTableOf(codePage)) {
    // One byte is one character: room for all of them, then filled in one pass.
    MakeRoom(count);
    const char* bytes = chars.Chars().data();
    for (int32_t i = 0; i < count; ++i) FChars[FCount + i] = (*table)[static_cast<uint8_t>(bytes[i])];
    std::copy_n(chars.Positions().begin(), count, FPositions.begin() + FCount);
    FCount += count;
    FCacheValid = FCacheValid && count == 0;
    return;
  }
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
    if (len <= 0) break;
    j += len;
  }
}

// ---- code pages ----

namespace {

// The page text of a code page is read in: the system's page for CP_ACP.
int32_t PageOf(int32_t codePage) { return codePage == CP_ACP ? SystemCodePage : codePage; }

// Page bytes as UTF-16; false when the page cannot be converted.
bool ConvertToWide(int32_t codePage, std::string_view text, std::u16string& out) {
  std::string utf8;
  const bool converted = CodePageToUtf8(PageOf(codePage), text, utf8);
  out = Utf8ToUtf16(utf8);
  return converted;
}

// The 8-bit code pages whose every byte stands for one character whatever surrounds it (the
// Hebrew and Vietnamese pages combine marks with the letter before them).
constexpr int32_t TablePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1256, 1257, 28592};

// The characters of the 256 bytes of such a code page, made once from the converter; empty when
// the system has no converter for the page.
const std::u16string& ByteTable(int32_t codePage) {
  static const std::vector<std::pair<int32_t, std::u16string>> tables = [] {
    std::vector<std::pair<int32_t, std::u16string>> made;
    for (int32_t page : TablePages) {
      std::u16string table;
      for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::u16string one;
        if (!ConvertToWide(page, std::string_view(&byte, 1), one) || one.size() != 1) {
          table.clear();
          break;
        }
        table += one[0];
      }
      made.emplace_back(page, std::move(table));
    }
    return made;
  }();
  static const std::u16string none;
  for (const auto& [page, table] : tables)
    if (page == codePage) return table;
  return none;
}

// The byte table that converts text of the code page, nullptr when it takes the converter. A
// page the system cannot convert is read in the system's page, as AnsiToWide does; without even
// that, nothing comes out.
const std::u16string* ByteTableOf(int32_t codePage) {
  // A page asks for one code page run after run.
  thread_local int32_t lastPage = -1;
  thread_local const std::u16string* lastTable = nullptr;
  if (codePage == lastPage) return lastTable;
  lastPage = codePage;
  int32_t page = PageOf(codePage);
  if (!CodePageKnown(page)) page = SystemCodePage;
  if (std::find(std::begin(TablePages), std::end(TablePages), page) == std::end(TablePages)) return lastTable = nullptr;
  const std::u16string* table = &ByteTable(page);
  if (table->empty()) table = &ByteTable(SystemCodePage);
  return lastTable = table->empty() ? nullptr : table;
}

// UTF-16 text as page bytes; false when the page cannot be converted. An unpaired surrogate goes
// to the converter as it stands, which writes it as a character the page does not have.
bool ConvertFromWide(int32_t codePage, std::u16string_view text, std::string& out) {
  std::string utf8;
  utf8.reserve(text.size());
  while (!text.empty()) {
    const TDecodedChar c = DecodeUtf16(text);
    AppendUtf8(utf8, c.Code);
    text.remove_prefix(c.Length);
  }
  return Utf8ToCodePage(PageOf(codePage), utf8, out);
}

}  // namespace

std::u16string AnsiToWide(int32_t codePage, std::string_view text) {
  std::u16string out;
  if (text.empty()) return out;
  if (const std::u16string* table = ByteTableOf(codePage)) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) out[i] = (*table)[static_cast<uint8_t>(text[i])];
    return out;
  }
  if (!ConvertToWide(codePage, text, out) || out.empty()) ConvertToWide(CP_ACP, text, out);
  return out;
}

std::string WideToAnsi(int32_t codePage, std::u16string_view text) {
  std::string out;
  if (text.empty()) return out;
  if (!ConvertFromWide(codePage, text, out) || out.empty()) ConvertFromWide(CP_ACP, text, out);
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

locale_t Utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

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

int32_t WidePos(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == std::u16string_view::npos ? 0 : static_cast<int32_t>(p) + 1;
}

std::u16string UpperCaseW(std::u16string_view s) { return MapCase(s, true); }
std::u16string LowerCaseW(std::u16string_view s) { return MapCase(s, false); }

std::u16string WideTrim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] < 33) ++b;
  while (e > b && s[e - 1] < 33) --e;
  return std::u16string(s.substr(b, e - b));
}

int32_t PosFrom(std::string_view sub, std::string_view s, int32_t start) {
  if (start <= 1) return Pos(std::string(sub), std::string(s));
  if (start > static_cast<int32_t>(s.size())) return 0;
  int32_t p = Pos(std::string(sub), std::string(s.substr(start - 1)));
  return p == 0 ? 0 : p + start - 1;
}

// ---- owning lists and attributes ----

TFreeList::~TFreeList() { Clear(); }

void TFreeList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete static_cast<TObject*>(Items(i));
  TList::Clear();
}

void TAttributeList::Clear() {
  if (Count() == 0 && FSavedID.empty()) return;
  FSavedID.clear();
  for (int32_t i = 0; i < Count(); ++i) FSpare.push_back(Attr(i));
  TList::Clear();
}

TAttribute* TAttributeList::Add(uint8_t symbol, const std::string& name, int32_t value, const std::string& text,
                                int32_t codePage) {
  TAttribute* a;
  if (FSpare.empty()) {
    a = new TAttribute(symbol, name, value, text, codePage);
  } else {
    a = FSpare.back();
    FSpare.pop_back();
    a->Symbol = symbol;
    a->Name = name;
    a->Value = value;
    a->Text = text;
    a->CodePage = codePage;
  }
  TFreeList::Add(a);
  return a;
}

bool TAttributeList::Find(uint8_t symbol, TAttribute*& attribute) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Attr(i)->Symbol == symbol) {
      attribute = Attr(i);
      return true;
    }
  }
  return false;
}

namespace {
std::string AttributeLine(const TAttribute& a) { return a.Name + "=" + a.Text; }
}  // namespace

TStringList* TAttributeList::CreateStringList() const {
  auto* list = new TStringList;
  for (int32_t i = 0; i < Count(); ++i) list->Add(AttributeLine(*Attr(i)));
  return list;
}

std::string TAttributeList::LinesText() const {
  std::string text;
  for (int32_t i = 0; i < Count(); ++i) text.append(AttributeLine(*Attr(i))).append("\r\n");
  return text;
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

void SelTextBuf::AddText(const char16_t* p, int32_t size) {
  for (int32_t i = 0; i < size && FCount < FSize - 1; ++i)
    if (p[i] != FmCtl && p[i] != ImgPan && p[i] != BrkCh) FBuffer[FCount++] = p[i];
}

int32_t SelTextBuf::Terminate() {
  if (FSize <= 0) return 0;
  FBuffer[FCount] = 0;
  return FCount + 1;
}

// ---- floats ----

int32_t TIndentList::Add(IndentRec* rec) {
  FItems.push_back(rec);
  return Count() - 1;
}

void TIndentList::Delete(int32_t index) {
  FItems.erase(FItems.begin() + index);
  if (FItems.empty()) FItems.shrink_to_fit();
}

void TIndentList::Clear() {
  for (IndentRec* rec : FItems) delete rec;
  FItems.clear();
  FItems.shrink_to_fit();
}

IndentManagerBasic::IndentManagerBasic() = default;

IndentManagerBasic::~IndentManagerBasic() = default;

void IndentManagerBasic::Clear() {
  Rights->Clear();
  Lefts->Clear();
  CurrentOwner = nullptr;
}

void IndentManagerBasic::Init(int32_t leftEdge, int32_t rightEdge) {
  LeftEdge = leftEdge;
  RightEdge = rightEdge;
  CurrentOwner = nullptr;
}

namespace {
int32_t AddIndent(TIndentList& list, int32_t x, int32_t top, TObject* owner) {
  auto* rec = new IndentRec;
  rec->X = x;
  rec->Top = top;
  rec->Owner = owner;
  return list.Add(rec);
}

IndentRec* Rec(const TIndentList& list, int32_t i) { return list.Items(i); }
}  // namespace

int32_t IndentManagerBasic::AddLeft(int32_t x, int32_t top) { return AddIndent(*Lefts, x, top, CurrentOwner); }
int32_t IndentManagerBasic::AddRight(int32_t x, int32_t top) { return AddIndent(*Rights, x, top, CurrentOwner); }

void IndentManagerBasic::DeleteLeft(int32_t index) {
  delete Rec(*Lefts, index);
  Lefts->Delete(index);
}

void IndentManagerBasic::DeleteRight(int32_t index) {
  delete Rec(*Rights, index);
  Rights->Delete(index);
}

int32_t IndentManagerBasic::LeftIndent(int32_t y) const {
  int32_t result = -99999;
  for (int32_t i = 0; i < Lefts->Count(); ++i) {
    IndentRec* r = Rec(*Lefts, i);
    if (y >= r->Top && y < r->Bottom && (!r->Owner || r->Owner == CurrentOwner)) result = std::max(result, r->X);
  }
  return (result == -99999 ? 0 : result) + LeftEdge;
}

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
  for (const TIndentList* list : {Lefts, Rights})
    for (int32_t i = 0; i < list->Count(); ++i)
      if (!Rec(*list, i)->Owner) result = std::max(result, Rec(*list, i)->Bottom);
  return result;
}

void IndentManagerBasic::GetClearY(int32_t& leftClear, int32_t& rightClear) const {
  auto clearOf = [](const TIndentList& list) {
    int32_t bottom = -1;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (!Rec(list, i)->Owner) bottom = std::max(bottom, Rec(list, i)->Bottom);
    return bottom + 1;
  };
  leftClear = clearOf(*Lefts);
  rightClear = clearOf(*Rights);
}

int32_t IndentManagerBasic::GetNextWiderY(int32_t y) const {
  auto nextOf = [y](const TIndentList& list) {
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

// ---- measuring text ----

namespace {
// The text layer works on a copy of what it measures or draws, several bytes a unit. Text longer
// than this goes to it a stretch at a time when it has no blank: each character's advance is its
// own, and only blanks take a justified line's extra space, so the stretches' widths add up to
// the whole one's and each stretch is drawn where it stands in the whole.
constexpr int32_t kTextStretch = 4096;

bool InStretches(const char16_t* text, int32_t count) {
  return count > kTextStretch && std::find(text, text + count, u' ') == text + count;
}

// The end of the stretch from `from`: never between the two halves of a surrogate pair.
int32_t StretchEnd(const char16_t* text, int32_t count, int32_t from) {
  int32_t end = std::min(count, from + kTextStretch);
  if (end < count && end - 1 > from && IsLowSurrogate(text[end])) --end;
  return end;
}

int32_t ExtentW(HDC dc, const char16_t* text, int32_t count) {
  SIZE extent{};
  GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, &extent);
  return extent.cx;
}
}  // namespace

int32_t TextWidthW(HDC dc, const char16_t* text, int32_t count) {
  if (!InStretches(text, count)) return ExtentW(dc, text, count);
  int32_t width = 0;
  for (int32_t i = 0; i < count;) {
    const int32_t end = StretchEnd(text, count, i);
    width += ExtentW(dc, text + i, end - i);
    i = end;
  }
  return width;
}

void TextOutLeftW(HDC dc, int32_t x, int32_t y, UINT options, const RECT* clip, const char16_t* text, int32_t count) {
  if (!InStretches(text, count)) {
    ExtTextOutW(dc, x, y, options, clip, text, static_cast<UINT>(std::max(count, 0)), nullptr);
    return;
  }
  RECT shown{};
  const bool clipped = GetClipBox(dc, &shown) != ERROR;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // Ink may stand a little beyond a character's advance (italic overhangs, accents).
  const int32_t reach = tm.tmMaxCharWidth + tm.tmHeight;
  for (int32_t i = 0; i < count;) {
    const int32_t end = StretchEnd(text, count, i);
    const int32_t width = ExtentW(dc, text + i, end - i);
    if (!clipped || (x + width + reach > shown.left && x - reach < shown.right))
      ExtTextOutW(dc, x, y, options, clip, text + i, static_cast<UINT>(end - i), nullptr);
    x += width;
    i = end;
  }
}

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
  UINT old = SetTextAlign(dc, 0);
  RECT r{left, top, right, bottom};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, DT_WORDBREAK);
  SetTextAlign(dc, old);
}

HRGN ClipRegionOf(TCanvas* canvas, const RECT& rect, bool printing) {
  HDC dc = canvas->Handle();
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  if (!printing)
    return CreateRectRgn(rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y);
  SIZE viewport{}, window{};
  GetViewportExtEx(dc, &viewport);
  GetWindowExtEx(dc, &window);
  const double sx = double(viewport.cx) / window.cx, sy = double(viewport.cy) / window.cy;
  return CreateRectRgn(RoundInt((rect.left - origin.x) * sx), RoundInt((rect.top - origin.y) * sy),
                       RoundInt((rect.right - origin.x) * sx), RoundInt((rect.bottom - origin.y) * sy));
}

void FillRectColor(TCanvas* canvas, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) {
  TBrush* brush = canvas->Brush();
  const TColor oldColor = brush->Color();
  const TBrushStyle oldStyle = brush->Style();
  brush->SetColor(static_cast<TColor>(color));
  canvas->FillRect(Rect(left, top, right, bottom));
  brush->SetColor(oldColor);
  brush->SetStyle(oldStyle);
}
