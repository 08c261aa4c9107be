/*
 * Finds the unit, procedure, source file and line that belong to a code address, using a text map
 * file, TD32 data or binary "JDBG" data. A source locates and loads the data of its module and
 * hands a scanner over it to its base class; the scanner parses in its constructor and then
 * answers lookups by offset. FindLocation turns an address into such an offset and gathers the
 * answers into one record. Several lookups stop early or search by halves, so they depend on
 * ascending offsets in the data. CreateOtherDebugSource tries the three formats in turn and keeps
 * the first valid one.
 */
#include "reporter/RepDebug.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileSections.h"
#include "reporter/RepCore.h"

namespace {

// ---- Map file lexing: a cursor over the text that never leaves it. ----

bool IsBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 for any other character is what ends the digit loop in Hex.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The texts it returns are views into the given text, which must outlive them. FPos may reach the
// text's size but never pass it; substr would throw otherwise.
class TMapCursor {
 public:
  explicit TMapCursor(std::string_view text) : FText(text) {}
  bool AtEnd() const { return FPos >= FText.size(); }
  // The '\0' at the end is no digit, blank or bracket, so loops that test Peek stop there without
  // a check of their own.
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(FText[FPos])) ++FPos;
  }
  // Blanks within the line only.
  void SkipLineBlanks() {
    while (!AtEnd() && IsBlank(FText[FPos]) && FText[FPos] != '\n') ++FPos;
  }
  void NextLine() {
    while (!AtEnd() && FText[FPos] != '\n') ++FPos;
    if (!AtEnd()) ++FPos;
  }
  // Does not move the cursor. The '\n' is left out, but a CR before it stays in the view.
  std::string_view RestOfLine() const {
    const size_t end = FText.find('\n', FPos);
    return FText.substr(FPos, end == std::string_view::npos ? std::string_view::npos : end - FPos);
  }
  // Reads "0000FE34H" as 0xFE34 and steps over the H. Without a digit the result is 0, and beyond
  // eight digits the low 32 bits remain.
  uint32_t Hex() {
    SkipLineBlanks();
    uint32_t value = 0;
    for (int digit; !AtEnd() && (digit = HexValue(FText[FPos])) >= 0; ++FPos) value = value << 4 | uint32_t(digit);
    if (Peek() == 'H' || Peek() == 'h') ++FPos;
    return value;
  }
  uint32_t Decimal() {
    SkipLineBlanks();
    uint32_t value = 0;
    for (; !AtEnd() && IsDigit(FText[FPos]); ++FPos) value = value * 10 + uint32_t(FText[FPos] - '0');
    return value;
  }
  // "0001:00001234" gives segment 1 and offset 0x1234. Without the colon the offset keeps its
  // initial value.
  TELMapAddress Address() {
    TELMapAddress a;
    a.Segment = static_cast<uint16_t>(Hex());
    if (Peek() == ':') {
      ++FPos;
      a.Offset = Hex();
    }
    return a;
  }
  std::string_view Name() {
    SkipLineBlanks();
    const bool parenthesised = Peek() == '(';
    const std::string_view name = NameAt(FText.substr(FPos));
    // NameAt leaves the brackets out of its result, so the opening one is added to the distance
    // here; the closing one is skipped below if the line has it.
    Skip(name.size() + (parenthesised ? 1 : 0));
    if (parenthesised && Peek() == ')') Skip(1);
    return name;
  }
  // Moves to the line after the next one that holds the words at increasing positions.
  bool SkipToHeader(std::initializer_list<std::string_view> words) {
    // Lines are consumed while searching, so the headers must be asked for in the order the file
    // has them. A header that is not found leaves the cursor at the end of the text, with nothing
    // left for later sections.
    while (!AtEnd()) {
      const std::string_view line = RestOfLine();
      NextLine();
      size_t at = 0;
      bool all = true;
      for (std::string_view word : words) {
        // The search goes on behind the previous word. "Address  Publics by Value" therefore
        // matches Address, Publics, by, Value but not the header that ends in Name.
        at = line.find(word, at);
        if (at == std::string_view::npos) {
          all = false;
          break;
        }
        at += word.size();
      }
      if (all) return true;
    }
    return false;
  }
  bool StartsWith(std::string_view s) const { return FText.substr(std::min(FPos, FText.size())).starts_with(s); }
  // Clamping to the text's size keeps the cursor inside, whatever distance the caller asks for.
  void Skip(size_t n) { FPos = std::min(FText.size(), FPos + n); }

  // A name ends at a blank, CR or "("; a name that starts with "(" is the text inside. A "(" left
  // open ends with its line, so one damaged row does not swallow the sections after it.
  static std::string_view NameAt(std::string_view s) {
    if (!s.empty() && s[0] == '(') {
      const size_t close = s.find_first_of(")\r\n");
      // For "(Unit1.pas)" the bracket is found at 10, so 9 characters from index 1 are taken:
      // "Unit1.pas".
      return s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    }
    size_t end = 0;
    while (end < s.size() && !IsBlank(s[end]) && s[end] != '(') ++end;
    return s.substr(0, end);
  }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// The entry with the largest key not above the given one; on equal keys the lowest such index.
template <typename T, typename Key>
int SearchNearest(const std::vector<T>& items, uint32_t key, Key keyOf) {
  // Needs items in ascending key order. With the keys 10, 20, 20, 30 the key 20 gives index 1, 25
  // gives index 2 and 5 gives -1; an empty list gives -1 too. Callers must test for the negative
  // result before they index.
  auto it =
      std::lower_bound(items.begin(), items.end(), key, [&](const T& item, uint32_t k) { return keyOf(item) < k; });
  if (it != items.end() && keyOf(*it) == key) return static_cast<int>(it - items.begin());
  return static_cast<int>(it - items.begin()) - 1;
}

}  // namespace

std::unique_ptr<TMemoryStream> LoadFileToMemory(const std::string& fileName) {
  try {
    // Sharing is not denied, so a file that another program holds open can still be read. A file
    // that is missing or cannot be read ends as null below, which callers treat as "no such data"
    // and not as an error.
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    auto memory = std::make_unique<TMemoryStream>();
    memory->LoadFromStream(file);
    return memory;
  } catch (const Exception&) {
    return nullptr;
  }
}

bool THModuleStream::ReadChecked(void* buffer, int32_t count) {
  // The range is checked before the pointer is used, and the memory is probed before Read touches
  // it, because the stream may lie over a loaded module's memory. A count of 0 skips the probe.
  if (count < 0 || Position() + count > Size()) return false;
  const auto* at = static_cast<const uint8_t*>(Memory()) + Position();
  if (count > 0 && !IsReadableMemory(at, static_cast<size_t>(count))) return false;
  return Read(buffer, count) == count;
}

// ---- Map parser ----

TELAbstractMapParser::TELAbstractMapParser(const std::string& fileName) : FStream(LoadFileToMemory(fileName)) {}

// Takes ownership of the data. Null is allowed and acts like an empty map.
TELAbstractMapParser::TELAbstractMapParser(std::unique_ptr<TMemoryStream> data) : FStream(std::move(data)) {}

// The view points into FStream's memory, so it and the names cut from it are valid as long as the
// stream is kept unchanged.
std::string_view TELAbstractMapParser::Text() const {
  if (!FStream) return {};
  return {static_cast<const char*>(FStream->Memory()), static_cast<size_t>(FStream->Size())};
}

// Makes one pass from top to bottom and reports each row to a handler. The names passed on are
// views, so a handler that keeps one must copy it, as TELMapScanner does.
void TELAbstractMapParser::Parse() {
  TMapCursor c(Text());
  auto rows = [&c](auto row) {
    // SkipBlanks also crosses line ends, so empty lines before and between rows do not matter. The
    // first line that does not begin with a digit ends the section; NextLine drops what a row left
    // unread.
    for (c.SkipBlanks(); IsDigit(c.Peek()); c.SkipBlanks()) {
      row();
      c.NextLine();
    }
  };
  if (c.SkipToHeader({"Start", "Length", "Name", "Class"}))
    rows([&] {
      const TELMapAddress a = c.Address();
      const uint32_t length = c.Hex();
      // Read in its own statement because the order in which call arguments are evaluated is not
      // fixed: two Name calls inside the call below could swap name and class.
      const std::string_view name = c.Name();
      OnClassRow(a, length, name, c.Name());
    });
  if (c.SkipToHeader({"Detailed", "map", "of", "segments"}))
    rows([&] {
      const TELMapAddress a = c.Address();
      const uint32_t length = c.Hex();
      const std::string_view line = c.RestOfLine();
      // In "0001:00000000 0000FE34 C=CODE S=.text M=System" the rest of the line after the length
      // yields the class "CODE" and the module "System". A missing mark gives an empty text.
      const size_t cls = line.find("C="), module = line.find("M=");
      OnSegmentRow(a, length, cls == std::string_view::npos ? "" : TMapCursor::NameAt(line.substr(cls + 2)),
                   module == std::string_view::npos ? "" : TMapCursor::NameAt(line.substr(module + 2)));
    });
  if (c.SkipToHeader({"Address", "Publics", "by", "Name"}))
    rows([&] {
      const TELMapAddress a = c.Address();
      OnPublicByName(a, c.Name());
    });
  if (c.SkipToHeader({"Address", "Publics", "by", "Value"}))
    rows([&] {
      const TELMapAddress a = c.Address();
      OnPublicByValue(a, c.Name());
    });
  constexpr std::string_view kLineHeader = "Line numbers for";
  // These blocks have to follow the previous rows with nothing but blanks between; any other text
  // ends the loop.
  for (c.SkipBlanks(); c.StartsWith(kLineHeader); c.SkipBlanks()) {
    c.Skip(kLineHeader.size());
    const std::string_view unit = c.Name();
    const std::string_view line = c.RestOfLine();
    // "Line numbers for Unit1(Unit1.pas) segment .text" gives the unit "Unit1", since a name ends
    // at the bracket, and then the file "Unit1.pas".
    const size_t paren = line.find('(');
    OnLineUnit(unit, paren == std::string_view::npos ? "" : TMapCursor::NameAt(line.substr(paren)));
    c.NextLine();
    // One text line can hold several pairs, such as "12 0001:00000010 13 0001:00000018", so
    // NextLine is not called here. Decimal consumes at least one digit per round, which guarantees
    // progress.
    for (c.SkipBlanks(); IsDigit(c.Peek()); c.SkipBlanks()) {
      // The number must be read before the address, as it stands first in the pair.
      const uint32_t number = c.Decimal();
      OnLineNumber(number, c.Address());
    }
  }
}

// ---- Map scanner ----

TELMapScanner::TELMapScanner(const std::string& fileName) : TELAbstractMapParser(fileName) { Finish(); }

TELMapScanner::TELMapScanner(std::unique_ptr<TMemoryStream> data) : TELAbstractMapParser(std::move(data)) { Finish(); }

// Called from this class's constructors and not from the base's: the lists that the handlers fill
// do not exist until the base is constructed.
void TELMapScanner::Finish() {
  Parse();
  FProcedures.shrink_to_fit();
  FLines.shrink_to_fit();
}

void TELMapScanner::OnSegmentRow(TELMapAddress address, uint32_t length, std::string_view,
                                 std::string_view moduleName) {
  // Lookups pass a bare offset without a segment, so rows of another segment would be confused
  // with those of segment 1.
  if (address.Segment != 1) return;
  const uint32_t end = address.Offset + length;
  FSegments.push_back({address.Offset, end, std::string(moduleName)});
  // OnLineNumber uses this as its upper limit, which works because the segment section is parsed
  // before the line numbers.
  FHighestOffset = std::max(FHighestOffset, end);
}

void TELMapScanner::OnPublicByValue(TELMapAddress address, std::string_view name) {
  // Stored in file order without sorting. ProcedureAt searches by halves and so relies on this
  // section listing its rows by ascending value.
  if (address.Segment == 1) FProcedures.push_back({address.Offset, std::string(name)});
}

void TELMapScanner::OnLineUnit(std::string_view, std::string_view unitFileName) {
  // Held back until a line of this unit is accepted. A unit without such a line adds no source
  // file, and the next unit replaces the name.
  FPendingFile = std::string(unitFileName);
}

void TELMapScanner::OnLineNumber(uint32_t lineNumber, TELMapAddress address) {
  if (FHasLastLine) {
    // Accepted offsets must rise strictly, or SearchNearest would fail on FLines. After 0x10 and
    // 0x18 a row at 0x14 is counted as an error and dropped, and 0x20 is then compared with 0x18.
    // The signed test also refuses 0 and offsets from 0x80000000 up. The first row has no
    // predecessor; it is taken as it comes and fixes the segment for the rest.
    const bool bad = int32_t(address.Offset) <= 0 || address.Offset > FHighestOffset ||
                     address.Segment != FLastLine.Segment || address.Offset <= FLastLine.Offset;
    if (bad) {
      ++FLineErrors;
      return;
    }
  }
  FHasLastLine = true;
  FLastLine = address;
  FLines.push_back({address.Offset, lineNumber});
  if (!FPendingFile.empty()) {
    // The entry starts at the unit's first accepted line, so FSourceNames rises together with
    // FLines.
    FSourceNames.push_back({address.Offset, FPendingFile});
    FPendingFile.clear();
  }
}

std::string TELMapScanner::UnitNameAt(uint32_t offset) const {
  // End is inclusive, so neighbours share a boundary; searching from the back settles it for the
  // later row. With 0..0x100 and 0x100..0x180, offset 0x100 belongs to the second. UnitStartAt
  // must search the same way, or name and start could come from different units.
  for (auto it = FSegments.rbegin(); it != FSegments.rend(); ++it)
    if (it->Start <= offset && offset <= it->End) return it->Name;
  return "";
}

uint32_t TELMapScanner::UnitStartAt(uint32_t offset) const {
  for (auto it = FSegments.rbegin(); it != FSegments.rend(); ++it)
    if (it->Start <= offset && offset <= it->End) return it->Start;
  return kNoUnitStart;
}

std::string TELMapScanner::ProcedureAt(uint32_t offset, uint32_t& procedureOffset) const {
  procedureOffset = 0;
  const int i = SearchNearest(FProcedures, offset, [](const TNamed& n) { return n.Offset; });
  // The nearest procedure below may belong to the previous unit; one that begins before this
  // unit's start is not reported. With procedures at 0x100 and 0x180 in a unit starting at 0x100,
  // offset 0x1A0 gives the second one and a procedureOffset of 0x20.
  if (i < 0 || FProcedures[i].Offset < UnitStartAt(offset)) return "";
  procedureOffset = offset - FProcedures[i].Offset;
  return FProcedures[i].Name;
}

// Returns 0 when no line is known, and lineOffset is then 0 as well. Otherwise lineOffset is the
// distance in bytes from the start of the line found.
uint32_t TELMapScanner::LineAt(uint32_t offset, uint32_t& lineOffset) const {
  lineOffset = 0;
  const int i = SearchNearest(FLines, offset, [](const TLine& l) { return l.Offset; });
  if (i < 0 || FLines[i].Offset < UnitStartAt(offset)) return 0;
  lineOffset = offset - FLines[i].Offset;
  return FLines[i].Line;
}

std::string TELMapScanner::SourceFileAt(uint32_t offset) const {
  const int i = SearchNearest(FSourceNames, offset, [](const TNamed& n) { return n.Offset; });
  // An entry has no end of its own and reaches up to the next one; the unit's start keeps the file
  // of an earlier unit from being reported.
  if (i < 0 || FSourceNames[i].Offset < UnitStartAt(offset)) return "";
  return FSourceNames[i].Name;
}

// ---- Binary "JDBG" data ----

namespace {

constexpr uint32_t kJdbgSignature = 0x4742444A;
constexpr uint32_t kEndOfList = 0x7FFFFFFF;
constexpr size_t kJdbgHeaderSize = 34;

// Put together byte by byte, so neither alignment nor the machine's byte order matters. The caller
// guarantees four readable bytes.
uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Bounds-checked little-endian reads over a block.
struct TBlockReader {
  const uint8_t* Data;
  size_t Size;
  // Comparing n with the remaining size avoids the sum at + n, which could overflow for large
  // values from the data.
  bool Has(size_t at, size_t n) const { return at <= Size && n <= Size - at; }
  uint32_t U32(size_t at, bool& ok) const {
    // A failed read clears ok and yields 0, and a good one leaves ok alone. Several reads can
    // therefore share one flag that is tested after the last of them.
    if (!Has(at, 4)) return ok = false, 0;
    return ReadLe32(Data + at);
  }
  uint16_t U16(size_t at, bool& ok) const {
    if (!Has(at, 2)) return ok = false, 0;
    return ReadLe16(Data + at);
  }
};

// Codes 1 to 10 are the digits, 11 to 36 capitals, 37 to 62 small letters and 63 the underscore;
// 12 gives 'B'. Code 0 must not come here, as NameAt ends the name on it.
char PackedChar(uint32_t code) {
  if (code <= 10) return static_cast<char>('0' + code - 1);
  if (code <= 36) return static_cast<char>('A' + code - 11);
  if (code <= 62) return static_cast<char>('a' + code - 37);
  return '_';
}

}  // namespace

// Keeps a pointer into the stream's memory instead of a copy, so the stream must outlive the
// scanner. A failed check returns before the lists are filled and FValid is set.
TELBinDebugScanner::TELBinDebugScanner(TCustomMemoryStream& stream)
    : FData(static_cast<const uint8_t*>(stream.Memory())), FSize(static_cast<size_t>(stream.Size())) {
  // The size must be a multiple of 4 because the checksum loop reads whole 32-bit words up to the
  // end.
  if (FData == nullptr || FSize < kJdbgHeaderSize + 1 || FSize % 4 != 0) return;
  if (ReadLe32(FData) != kJdbgSignature || FData[4] != 1) return;
  const uint32_t checksum = ReadLe32(FData + 29);
  if (FData[33] != 0) {
    uint32_t sum = 0;
    for (size_t i = 0; i < FSize; i += 4) sum += ReadLe32(FData + i);
    // The checksum at byte 29 straddles two words and so enters the sum rotated left by 8 bits.
    // Subtracting it and rotating the rest right by 8 matches exactly when the words, taken with a
    // zero checksum field, add up to the checksum. If they add up to 0x10, the sum is 0x1010, then
    // 0x1000, and rotated 0x10.
    sum -= checksum;
    if (((sum >> 8) | (sum << 24)) != checksum) return;
  }
  FWordsOffset = ReadLe32(FData + 21);
  // Entries begin with an address. The second field is a name position, or the line number in
  // FLines; symbols have a third field for a second name position.
  FUnits = ReadList(ReadLe32(FData + 5), 2);
  FSourceNames = ReadList(ReadLe32(FData + 9), 2);
  FSymbols = ReadList(ReadLe32(FData + 13), 3);
  FLines = ReadList(ReadLe32(FData + 17), 2);
  FValid = true;
}

// Expands a list of deltas into absolute entries; a list running off the data ends there.
std::vector<TELBinDebugScanner::TEntry> TELBinDebugScanner::ReadList(uint32_t listOffset, int fields) const {
  std::vector<TEntry> entries;
  size_t pos = listOffset;
  auto readValue = [&](uint32_t& value) {
    value = 0;
    // Seven bits per byte, low bits first, and a set high bit means more follow: 0x90 0x01 gives
    // 0x10 + 0x80 = 144. Five bytes cover 32 bits; a value that would need a sixth counts as
    // damaged and ends the list.
    for (int shift = 0; shift < 35; shift += 7) {
      if (pos >= FSize) return false;
      const uint8_t b = FData[pos++];
      value |= uint32_t(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  };
  TEntry current{0, 0, 0};
  for (;;) {
    uint32_t delta[3] = {0, 0, 0};
    if (!readValue(delta[0]) || delta[0] == kEndOfList) break;
    bool complete = true;
    for (int f = 1; f < fields && complete; ++f) complete = readValue(delta[f]);
    // An entry cut off in the middle is dropped whole; the complete ones before it are kept.
    if (!complete) break;
    // The pairs (0x10, 5) and (0x08, 1) become (0x10, 5) and (0x18, 6). The sums wrap at 32 bits,
    // so a delta of 0xFFFFFFFF steps a field back by one.
    current.Address += delta[0];
    current.A += delta[1];
    current.B += delta[2];
    entries.push_back(current);
  }
  return entries;
}

std::string TELBinDebugScanner::NameAt(uint32_t position) const {
  // Positions count from 1, which leaves 0 free to mean "no name".
  if (position == 0) return "";
  size_t pos = size_t(FWordsOffset) + position - 1;
  if (pos >= FSize) return "";
  std::string name;
  if (FData[pos] == 1) {
    // After a first byte of 1 the characters are stored XORed with 0xAA up to a 0 byte: 0xEB gives
    // 'A'. A stored 0xAA would turn into 0 and is kept as it is. The limit of 255 bounds a name
    // whose end is missing.
    for (++pos; pos < FSize && FData[pos] != 0 && name.size() < 255; ++pos)
      name += static_cast<char>(FData[pos] == 0xAA ? 0xAA : FData[pos] ^ 0xAA);
    return name;
  }
  // '@' has no 6-bit code, so a leading one is marked by this byte. Without the mark the first
  // byte already belongs to the packed text.
  if (FData[pos] == 2) {
    name = "@";
    ++pos;
  }
  // Four 6-bit codes in three bytes, least significant bits first; code 0 ends the name.
  while (name.size() < 255 && pos < FSize) {
    uint32_t group = 0;
    // Bytes past the end count as 0 and so end the name. The bytes 0x4B 0x09 0x00 form 0x94B,
    // which holds the codes 11, 37 and 0: "Aa".
    for (int i = 0; i < 3; ++i) group |= uint32_t(pos + i < FSize ? FData[pos + i] : 0) << (8 * i);
    pos += 3;
    for (int i = 0; i < 4 && name.size() < 255; ++i) {
      const uint32_t code = (group >> (6 * i)) & 63;
      if (code == 0) return name;
      name += PackedChar(code);
    }
  }
  return name;
}

const TELBinDebugScanner::TEntry* TELBinDebugScanner::LastAtOrBelow(const std::vector<TEntry>& list,
                                                                    uint32_t offset) const {
  const TEntry* found = nullptr;
  for (const TEntry& e : list) {
    // Needs ascending addresses. Where entries share an address the last one wins, unlike in
    // CachedAtOrBelow, so of two units at the same offset the later is taken.
    if (e.Address > offset) break;
    found = &e;
  }
  return found;
}

// The expanded symbol and line arrays are searched like the map's tables: where several entries
// share the offset asked for, the first of them answers (a procedure's first line, not a later
// line the compiler put at the same address).
namespace {

// The result points into the list, which must not change while it is used.
template <typename T>
const T* CachedAtOrBelow(const std::vector<T>& list, uint32_t offset) {
  const int i = SearchNearest(list, offset, [](const T& e) { return e.Address; });
  return i < 0 ? nullptr : &list[static_cast<size_t>(i)];
}

}  // namespace

std::string TELBinDebugScanner::UnitNameAt(uint32_t offset) const {
  // A unit reaches up to the start of the next one, and the last unit has no upper end.
  const TEntry* unit = LastAtOrBelow(FUnits, offset);
  return unit ? NameAt(unit->A) : "";
}

uint32_t TELBinDebugScanner::UnitStartAt(uint32_t offset) const {
  const TEntry* unit = LastAtOrBelow(FUnits, offset);
  return unit ? unit->Address : kNoUnitStart;
}

std::string TELBinDebugScanner::ProcedureAt(uint32_t offset, uint32_t& procedureOffset) const {
  procedureOffset = 0;
  const TEntry* symbol = CachedAtOrBelow(FSymbols, offset);
  if (!symbol || symbol->Address < UnitStartAt(offset)) return "";
  procedureOffset = offset - symbol->Address;
  std::string name = NameAt(symbol->A);
  // Position 0 in B means a name of one part; otherwise the parts "TForm1" and "Create" give
  // "TForm1.Create".
  if (symbol->B != 0) name += "." + NameAt(symbol->B);
  return name;
}

uint32_t TELBinDebugScanner::LineAt(uint32_t offset, uint32_t& lineOffset) const {
  lineOffset = 0;
  const TEntry* line = CachedAtOrBelow(FLines, offset);
  if (!line || line->Address < UnitStartAt(offset)) return 0;
  lineOffset = offset - line->Address;
  return line->A;
}

std::string TELBinDebugScanner::SourceFileAt(uint32_t offset) const {
  const TEntry* source = LastAtOrBelow(FSourceNames, offset);
  if (!source || source->Address < UnitStartAt(offset)) return "";
  return NameAt(source->A);
}

// ---- TD32 ----

namespace {

bool IsTD32Signature(const uint8_t* p) { return std::memcmp(p, "FB09", 4) == 0 || std::memcmp(p, "FB0A", 4) == 0; }

}  // namespace

TELTD32InfoParser::TELTD32InfoParser(std::vector<uint8_t> data) : FData(std::move(data)) {}

void TELTD32InfoParser::Parse() {
  const TBlockReader r{FData.data(), FData.size()};
  // The signature has to stand at the start and again 8 bytes before the end; the minimum size
  // keeps both comparisons inside the data.
  if (FData.size() < 16 || !IsTD32Signature(FData.data()) || !IsTD32Signature(FData.data() + FData.size() - 8)) return;
  // Name indexes count from 1, so the empty entry at 0 answers for "no name". Names tables append
  // behind it, and a further table continues the numbering.
  FNames.assign(1, "");
  bool ok = true;
  uint32_t directory = r.U32(4, ok);
  std::set<uint32_t> seen;  // a damaged chain must not loop
  // The directories form a chain ended by offset 0. Coming back to a visited one also ends the
  // walk, without making the data invalid.
  while (ok && directory != 0 && seen.insert(directory).second) {
    const uint16_t headerSize = r.U16(directory, ok);
    const uint16_t entrySize = r.U16(size_t(directory) + 2, ok);
    const uint32_t count = r.U32(size_t(directory) + 4, ok);
    const uint32_t next = r.U32(size_t(directory) + 8, ok);
    // The loop below steps by 12 bytes, so another entry size is refused. Leaving here or at a
    // block outside the data skips setting FValid, though what was read before stays in the lists.
    if (!ok || entrySize != 12 || !r.Has(size_t(directory) + headerSize, size_t(count) * 12)) return;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t entry = size_t(directory) + headerSize + size_t(i) * 12;
      const uint16_t type = r.U16(entry, ok);
      const uint32_t offset = r.U32(entry + 4, ok), size = r.U32(entry + 8, ok);
      if (!r.Has(offset, size)) return;
      switch (type) {
        case 0x120:
          ReadModuleEntry(offset, size);
          break;
        case 0x125:
          ReadSymbols(offset, size);
          break;
        case 0x127:
          ReadSourceModules(offset, size);
          break;
        case 0x130:
          // May come after the blocks that refer to it: they store name indexes, and Name resolves
          // them at lookup.
          ReadNamesTable(offset, size);
          break;
        default:
          break;
      }
    }
    directory = next;
  }
  FValid = ok;
}

void TELTD32InfoParser::ReadNamesTable(size_t offset, size_t size) {
  const TBlockReader r{FData.data() + offset, size};
  bool ok = true;
  const uint32_t count = r.U32(0, ok);
  size_t pos = 4;
  for (uint32_t i = 0; ok && i < count && r.Has(pos, 1); ++i) {
    const uint8_t length = FData[offset + pos];
    // A name takes a length byte, its text and one more byte, so "Foo" fills 5. A name that does
    // not fit ends the table and the earlier ones stay.
    if (!r.Has(pos + 1, size_t(length) + 1)) break;
    FNames.emplace_back(reinterpret_cast<const char*>(FData.data() + offset + pos + 1), length);
    pos += size_t(length) + 2;
  }
}

void TELTD32InfoParser::ReadModuleEntry(size_t offset, size_t size) {
  const TBlockReader r{FData.data() + offset, size};
  bool ok = true;
  TModule module;
  const uint16_t segments = r.U16(4, ok);
  module.NameIndex = r.U32(8, ok);
  for (uint16_t i = 0; ok && i < segments; ++i) {
    const size_t at = 28 + size_t(i) * 12;
    const uint32_t start = r.U32(at + 4, ok), length = r.U32(at + 8, ok);
    // The second member receives a length here, whereas ReadSourceModules stores a real end in it.
    // The scanner's UnitNameAt and LineAt compare accordingly.
    if (ok) module.Segments.push_back({start, length});
  }
  // A module with a field outside its block is dropped whole, so no partial segment list is
  // searched.
  if (ok) FModules.push_back(std::move(module));
}

void TELTD32InfoParser::ReadSourceModules(size_t offset, size_t size) {
  const TBlockReader r{FData.data() + offset, size};
  bool ok = true;
  const uint16_t files = r.U16(0, ok);
  for (uint16_t f = 0; ok && f < files; ++f) {
    const uint32_t record = r.U32(4 + size_t(f) * 4, ok);
    const uint16_t segments = r.U16(record, ok);
    TSourceFile file;
    file.NameIndex = r.U32(size_t(record) + 2, ok);
    // Offsets in this block count from its start. After the 6-byte head come the line table
    // offsets, 4 bytes per segment, and then the ranges, 8 bytes each; with 2 segments the ranges
    // begin at record + 14.
    const size_t ranges = size_t(record) + 6 + size_t(segments) * 4;
    for (uint16_t s = 0; ok && s < segments; ++s) {
      file.Ranges.push_back({r.U32(ranges + size_t(s) * 8, ok), r.U32(ranges + size_t(s) * 8 + 4, ok)});
      const uint32_t table = r.U32(size_t(record) + 6 + size_t(s) * 4, ok);
      const uint16_t pairs = r.U16(size_t(table) + 2, ok);
      for (uint16_t p = 0; ok && p < pairs; ++p) {
        const uint32_t at = r.U32(size_t(table) + 4 + size_t(p) * 4, ok);
        // A line table holds its code offsets first and its line numbers behind them: with 3 pairs
        // the numbers begin at table + 16.
        const uint16_t line = r.U16(size_t(table) + 4 + size_t(pairs) * 4 + size_t(p) * 2, ok);
        file.Lines.push_back({line, at});
      }
    }
    if (ok && file.NameIndex != 0) FSourceFiles.push_back(std::move(file));
  }
}

void TELTD32InfoParser::ReadSymbols(size_t offset, size_t size) {
  const TBlockReader r{FData.data() + offset, size};
  bool ok = true;
  for (size_t pos = 4; ok && r.Has(pos, 4);) {
    const uint16_t length = r.U16(pos, ok), type = r.U16(pos + 2, ok);
    // The length does not count its own two bytes but does count the type's, so a smaller value
    // cannot be a record.
    if (length < 2) break;
    // Reads are confined to this record. One too short for its type is skipped instead of taking
    // fields from its neighbour, and the walk goes on.
    const TBlockReader record{FData.data() + offset + pos, std::min<size_t>(size_t(length) + 2, size - pos)};
    bool fieldsOk = true;
    TSymbol symbol{type, 0, 0, 0};
    switch (type) {
      case 0x0204:
      case 0x0205:  // procedures
        symbol.Size = record.U32(16, fieldsOk);
        symbol.Offset = record.U32(28, fieldsOk);
        symbol.NameIndex = record.U32(40, fieldsOk);
        break;
      case 0x0201:
      case 0x0202:
      case 0x0203:  // data and publics
        symbol.Offset = record.U32(4, fieldsOk);
        symbol.NameIndex = record.U32(16, fieldsOk);
        break;
      case 0x0209:  // labels
        symbol.Offset = record.U32(4, fieldsOk);
        symbol.NameIndex = record.U32(12, fieldsOk);
        break;
      default:
        // Other types are stored with zero fields; ProcedureAt passes over them by type.
        break;
    }
    if (fieldsOk) FSymbols.push_back(symbol);
    pos += size_t(length) + 2;
  }
}

std::string TELTD32InfoParser::Name(uint32_t index) const { return index < FNames.size() ? FNames[index] : ""; }

TELTD32InfoScanner::TELTD32InfoScanner(std::vector<uint8_t> data) : TELTD32InfoParser(std::move(data)) { Parse(); }

// s.End is a length here and the comparison includes the end: start 0x100 with length 0x50 still
// matches 0x150. The first match in file order wins.
std::string TELTD32InfoScanner::UnitNameAt(uint32_t offset) const {
  for (const TModule& m : Modules())
    for (const TSegmentRange& s : m.Segments)
      if (s.Start <= offset && offset - s.Start <= s.End) return Name(m.NameIndex);
  return "";
}

std::string TELTD32InfoScanner::ProcedureAt(uint32_t offset, uint32_t& procedureOffset) const {
  procedureOffset = 0;
  for (const TSymbol& s : Symbols()) {
    // Labels and data are passed over. The subtraction follows the test that the symbol does not
    // lie above the offset, so it cannot wrap.
    if ((s.Type != 0x0204 && s.Type != 0x0205) || s.Offset > offset || offset - s.Offset >= s.Size) continue;
    procedureOffset = offset - s.Offset;
    return ReduceTD32ProcedureName(Name(s.NameIndex), UnitNameAt(offset));
  }
  return "";
}

uint32_t TELTD32InfoScanner::LineAt(uint32_t offset, uint32_t& lineOffset) const {
  lineOffset = 0;
  for (const TSourceFile& f : SourceFiles()) {
    const bool inside = std::any_of(f.Ranges.begin(), f.Ranges.end(),
                                    [&](const TSegmentRange& r) { return r.Start <= offset && offset < r.End; });
    if (!inside) continue;
    // With lines at 0x100, 0x108 and 0x110, offset 0x10C stops at the third entry and returns the
    // second one's line with lineOffset 4. An offset behind the file's last entry finds no
    // following line and gives 0.
    for (size_t i = 0; i < f.Lines.size(); ++i) {
      if (f.Lines[i].Offset == offset) return f.Lines[i].Line;
      if (f.Lines[i].Offset > offset) {
        if (i == 0 || f.Lines[i - 1].Offset >= offset) return 0;
        lineOffset = offset - f.Lines[i - 1].Offset;
        return f.Lines[i - 1].Line;
      }
    }
    return 0;
  }
  return 0;
}

std::string TELTD32InfoScanner::SourceFileAt(uint32_t offset) const {
  for (const TSourceFile& f : SourceFiles())
    for (const TSegmentRange& r : f.Ranges)
      if (r.Start <= offset && offset < r.End) return Name(f.NameIndex);
  return "";
}

// "@Unit1@TForm1@Click$qqrv" in Unit1 becomes "TForm1.Click". A name that does not begin with '@'
// is returned unchanged.
std::string ReduceTD32ProcedureName(const std::string& name, const std::string& unitName) {
  if (name.empty() || name[0] != '@') return name;
  std::string s = name.substr(1);
  const size_t dollar = s.find('$');
  // An '@' right before the '$' goes as well: "Unit1@TForm1@$bctr$qqrv" is cut to "Unit1@TForm1",
  // without a trailing separator.
  if (dollar != std::string::npos) s.erase(dollar > 0 && s[dollar - 1] == '@' ? dollar - 1 : dollar);
  std::replace(s.begin(), s.end(), '@', '.');
  // Of two adjacent '@' the second belongs to the name: "Unit1@@Foo" became "Unit1..Foo" and is
  // now "Unit1.@Foo".
  for (size_t at = s.find(".."); at != std::string::npos; at = s.find("..", at + 2)) s[at + 1] = '@';
  std::string lower = s, unit = unitName;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  std::transform(unit.begin(), unit.end(), unit.begin(), ::tolower);
  // Compared without regard to case, and after the '@' became dots so that unit names with dots
  // match too. The extra character removed is the dot behind the unit.
  if (!unit.empty() && lower.starts_with(unit)) s.erase(0, std::min(s.size(), unit.size() + 1));
  return s;
}

// ---- Debug sources ----

uint32_t TELDebugInfoSource::AddressToOffset(uintptr_t address) const {
  // Offsets count from 0x1000 bytes past the load address: 0x401234 in a module at 0x400000 gives
  // 0x234. A lower address wraps to a very large offset.
  return static_cast<uint32_t>(address - FModule - 0x1000);
}

std::string TELDebugInfoSource::FileWithExtension(const std::string& extension) const {
  if (FModuleFileName.empty()) return "";
  const size_t slash = FModuleFileName.find_last_of('/');
  const size_t dot = FModuleFileName.find_last_of('.');
  // A dot inside a folder name is no extension: "/opt/app.d/tool" becomes "/opt/app.d/tool.map",
  // while "/opt/app.exe" becomes "/opt/app.map".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? FModuleFileName.substr(0, dot) : FModuleFileName) + extension;
}

bool TELDebugInfoSource::FindLocation(uintptr_t address, TELLocationInfo& location) {
  const uint32_t offset = AddressToOffset(address);
  const std::string unit = UnitNameAt(offset);
  // The unit decides whether the address is known here; on false the caller's location has not
  // been touched.
  if (unit.empty()) return false;
  uint32_t procedureOffset = 0, lineOffset = 0;
  location.LocAddress = address;
  location.LocUnit = unit;
  location.LocProcedure = ProcedureAt(offset, procedureOffset);
  location.LocLine = static_cast<int32_t>(LineAt(offset, lineOffset));
  location.LocSourceFile = SourceFileAt(offset);
  // Refers back to this source, which must live as long as the location's LocSource is used.
  location.LocSource = this;
  // Lines counted from the procedure's start: 43 in a procedure whose first line is 40 gives 3.
  // Without a procedure procedureOffset is 0, both lookups agree and the result is 0.
  location.LocProcLineOffset = location.LocLine - static_cast<int32_t>(LineAt(offset - procedureOffset, lineOffset));
  return true;
}

TELDebugInfoMap::TELDebugInfoMap(uintptr_t module, const std::string& moduleFileName)
    : TELScannerSource(module, moduleFileName) {
  auto data = LoadFileToMemory(FileWithExtension(".map"));
  // Without a readable map file no scanner is set.
  if (data) SetScanner(std::make_unique<TELMapScanner>(std::move(data)));
}

TELDebugInfoTD32::TELDebugInfoTD32(uintptr_t module, const std::string& moduleFileName)
    : TELScannerSource(module, moduleFileName) {
  if (module == 0) return;
  auto data = LoadFileToMemory(FileWithExtension(".tds"));
  if (!data) return;
  const auto* bytes = static_cast<const uint8_t*>(data->Memory());
  // The bytes are copied into the scanner's own vector, since the stream ends with this
  // constructor.
  auto scanner = std::make_unique<TELTD32InfoScanner>(std::vector<uint8_t>(bytes, bytes + data->Size()));
  if (scanner->ValidData()) SetScanner(std::move(scanner));
}

namespace {

// The loaded module's section of that name, read in place: at most its size in memory and the
// bytes its file holds, whichever is smaller. Null when the module has no such section in memory
// or that memory cannot be read. The section table is not loaded, so the module's file gives it.
std::unique_ptr<THModuleStream> LoadedSectionStream(uintptr_t module, const std::string& moduleFileName,
                                                    const std::string& name) {
  TFileSection section;
  if (moduleFileName.empty() || !FindFileSection(moduleFileName, name, section) || !section.Loaded) return nullptr;
  const uint64_t size = std::min(section.Size, section.FileSize);
  // An empty section counts as none. The last test keeps module + Address from wrapping round to
  // an unrelated address.
  if (size == 0 || size > INT32_MAX || section.Address > UINTPTR_MAX - module) return nullptr;
  const auto* at = reinterpret_cast<const void*>(module + section.Address);
  if (!IsReadableMemory(at, size)) return nullptr;
  // The stream lies over the module's own memory, so the module must stay loaded while it is used.
  return std::make_unique<THModuleStream>(at, static_cast<int64_t>(size));
}

}  // namespace

TELDebugInfoJedy::TELDebugInfoJedy(uintptr_t module, const std::string& moduleFileName)
    : TELScannerSource(module, moduleFileName), FStream(LoadedSectionStream(module, moduleFileName, "JCLDEBUG")) {
  // The separate file is tried when the module carries no usable section.
  if (!FStream) FStream = LoadFileToMemory(FileWithExtension(".jdbg"));
  // The scanner reads from FStream's memory, so the stream must not be replaced or freed while
  // lookups go on.
  if (FStream) SetScanner(std::make_unique<TELBinDebugScanner>(*FStream));
}

namespace {

// Building the candidate already loads and parses its data. The caller's source is replaced only
// once the candidate proves valid.
template <typename TSource>
bool TrySource(uintptr_t module, const std::string& fileName, std::unique_ptr<TELDebugInfoSource>& source) {
  auto candidate = std::make_unique<TSource>(module, fileName);
  if (!candidate->IsValid()) return false;
  source = std::move(candidate);
  return true;
}

}  // namespace

bool CreateOtherDebugSource(uintptr_t module, const std::string& moduleFileName,
                            std::unique_ptr<TELDebugInfoSource>& source) {
  // A source that is already there is kept; false means that no new one was created.
  if (source) return false;
  // The || stops at the first valid format, so the data of the later ones is not loaded.
  return TrySource<TELDebugInfoMap>(module, moduleFileName, source) ||
         TrySource<TELDebugInfoTD32>(module, moduleFileName, source) ||
         TrySource<TELDebugInfoJedy>(module, moduleFileName, source);
}
