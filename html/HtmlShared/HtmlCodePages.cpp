// Code-page conversions of page text: byte tables for the single-byte pages, the converter for the
// others, the system's page where a page cannot be converted, and the length of a character.
#include "html/HtmlShared/HtmlCodePages.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/runtime/Unicode.h"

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

}  // namespace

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

namespace {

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
