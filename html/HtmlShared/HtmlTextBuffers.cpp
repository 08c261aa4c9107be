// The two growable text buffers through which the parser hands text to the document model: source
// bytes and UTF-16 characters, each with its source position, keeping their storage for the next
// token up to a bound.
#include "html/HtmlShared/HtmlTextBuffers.h"

#include <algorithm>

#include "html/HtmlShared/HtmlCodePages.h"
#include "platform/runtime/Unicode.h"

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

TokenObj::TokenObj() : TokenObj(kFirstBufferChars) {}

TokenObj::TokenObj(int32_t capacity)
    : FChars(static_cast<size_t>(capacity)), FPositions(static_cast<size_t>(capacity)), FCapacity(capacity) {}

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
