#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/Modules.h"
#include "reporter/RepDebug.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<TMemoryStream> StreamOf(const std::string& text) {
  auto s = std::make_unique<TMemoryStream>();
  s->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  return s;
}

const char* const kMap =
    "\r\n Start         Length     Name                   Class\r\n"
    " 0001:00401000 00002000H .text                   CODE\r\n"
    " 0002:00403000 00000100H .data                   DATA\r\n"
    "\r\n\r\nDetailed map of segments\r\n\r\n"
    " 0001:00000000 00000100 C=CODE     S=.text    G=(none)   M=System   ACBP=A9\r\n"
    " 0001:00000100 00000200 C=CODE     S=.text    G=(none)   M=(Main Unit)  ACBP=A9\r\n"
    " 0002:00000000 00000010 C=DATA     S=.data    G=DGROUP   M=System   ACBP=A9\r\n"
    "\r\n\r\n  Address         Publics by Name\r\n\r\n"
    " 0001:00000010       System.Foo\r\n"
    " 0001:00000120       Main.Bar\r\n"
    "\r\n  Address         Publics by Value\r\n\r\n"
    " 0001:00000010       System.Foo\r\n"
    " 0001:00000050       System.Baz\r\n"
    " 0001:00000120       Main.Bar\r\n"
    " 0002:00000004       System.DataVar\r\n"
    "\r\n\r\nLine numbers for System(System.pas) segment .text\r\n\r\n"
    "    10 0001:00000010    11 0001:00000020    12 0001:00000020\r\n"
    "    13 0001:00000030\r\n"
    "\r\nLine numbers for Main(Main.pas) segment .text\r\n\r\n"
    "   100 0001:00000120   101 0001:00000130   150 0001:00000500\r\n";

struct LocationCase {
  uint32_t offset;
  std::string unit, procedure;
  uint32_t procedureOffset, line, lineOffset;
  std::string source;
};

// Every query of a scanner at each offset of the table.
template <typename TScanner, size_t N>
void ExpectLocations(const TScanner& scanner, const LocationCase (&cases)[N]) {
  for (const auto& c : cases) {
    uint32_t procedureOffset = 99, lineOffset = 99;
    EXPECT_EQ(scanner.UnitNameAt(c.offset), c.unit) << c.offset;
    EXPECT_EQ(scanner.ProcedureAt(c.offset, procedureOffset), c.procedure) << c.offset;
    EXPECT_EQ(procedureOffset, c.procedureOffset) << c.offset;
    EXPECT_EQ(scanner.LineAt(c.offset, lineOffset), c.line) << c.offset;
    EXPECT_EQ(lineOffset, c.lineOffset) << c.offset;
    EXPECT_EQ(scanner.SourceFileAt(c.offset), c.source) << c.offset;
  }
}

TEST(MapReader, AnswersUnitProcedureLineAndSource) {
  TELMapScanner map(StreamOf(kMap));
  const LocationCase cases[] = {
      {0x25, "System", "System.Foo", 0x15, 11, 5, "System.pas"},
      {0x10, "System", "System.Foo", 0, 10, 0, "System.pas"},
      {0x60, "System", "System.Baz", 0x10, 13, 0x30, "System.pas"},
      // Both ends of a segment belong to it; the later row wins where two meet.
      {0x100, "Main Unit", "", 0, 0, 0, ""},
      {0x135, "Main Unit", "Main.Bar", 0x15, 101, 5, "Main.pas"},
      {0x300, "Main Unit", "Main.Bar", 0x1E0, 101, 0x1D0, "Main.pas"},
      {0x301, "", "", 0, 0, 0, ""},
  };
  ExpectLocations(map, cases);
  EXPECT_EQ(map.UnitStartAt(0x135), 0x100u);
  EXPECT_EQ(map.UnitStartAt(0x400), kNoUnitStart);
  // The repeated offset of line 12 and line 150 beyond every segment are dropped.
  EXPECT_EQ(map.LineErrors(), 2);
}

TEST(MapReader, WithoutLineSectionsAndDamagedText) {
  const std::string noLines = std::string(kMap).substr(0, std::string(kMap).find("Line numbers"));
  TELMapScanner map(StreamOf(noLines));
  uint32_t p = 0, l = 0;
  EXPECT_EQ(map.ProcedureAt(0x25, p), "System.Foo");
  EXPECT_EQ(map.LineAt(0x25, l), 0u);
  EXPECT_EQ(map.SourceFileAt(0x25), "");
  // Cut anywhere, the text still parses without reading past its end.
  const std::string full = kMap;
  for (size_t cut = 0; cut < full.size(); cut += 7) {
    TELMapScanner partial(StreamOf(full.substr(0, cut)));
    partial.ProcedureAt(0x25, p);
    partial.LineAt(0x135, l);
  }
  TELMapScanner garbage(StreamOf(std::string("Line numbers for (\r\n 9 (((( 1:", 30)));
  EXPECT_EQ(garbage.UnitNameAt(0), "");
}

// A name opened with "(" but never closed ends with its line, so the rows and sections after it are
// still read.
TEST(MapReader, AnUnclosedParenthesisEndsWithItsLine) {
  const struct {
    const char *intact, *damaged, *sourceAt25;
  } damages[] = {
      {" 0001:00401000 00002000H .text", " 0001:00401000 00002000H (.text", "System.pas"},
      {" 0001:00000120       Main.Bar\r\n\r\n  Address", " 0001:00000120       (Main.Bar\r\n\r\n  Address",
       "System.pas"},
      {"Line numbers for System(System.pas)", "Line numbers for (System", ""},
  };
  for (const auto& d : damages) {
    std::string text = kMap;
    const size_t at = text.find(d.intact);
    ASSERT_NE(at, std::string::npos) << d.intact;
    text.replace(at, std::strlen(d.intact), d.damaged);
    TELMapScanner map(StreamOf(text));
    SCOPED_TRACE(d.damaged);
    const LocationCase cases[] = {
        {0x25, "System", "System.Foo", 0x15, 11, 5, d.sourceAt25},
        {0x135, "Main Unit", "Main.Bar", 0x15, 101, 5, "Main.pas"},
    };
    ExpectLocations(map, cases);
  }
}

// ---- JDBG ----

void PutValue(std::vector<uint8_t>& out, uint32_t v) {
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    if (v) b |= 0x80;
    out.push_back(b);
  } while (v);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct JdbgLists {
  std::initializer_list<uint32_t> units, sources, symbols, lines;
};

// A block with the given delta lists, each ended by the end mark, and these names:
// position 1 "Foo", 4 "Unit1", 10 "Unit1.pas" (the XOR form), 21 "@Bar".
std::vector<uint8_t> JdbgBlock(const JdbgLists& lists) {
  std::vector<uint8_t> d(34, 0);
  std::memcpy(d.data(), "JDBG", 4);
  d[4] = 1;
  auto list = [&](size_t headerAt, std::initializer_list<uint32_t> values) {
    Put32(d, headerAt, static_cast<uint32_t>(d.size()));
    for (uint32_t v : values) PutValue(d, v);
    PutValue(d, 0x7FFFFFFF);
  };
  list(5, lists.units);
  list(9, lists.sources);
  list(13, lists.symbols);
  list(17, lists.lines);
  Put32(d, 21, static_cast<uint32_t>(d.size()));
  // Names, hand-packed: "Foo" = D0 3C 03; "Unit1" = 9F DC E2 02 00 00; "Bar" = 4C 69 03.
  const uint8_t words[] = {0xD0,       0x3C,       0x03,       0x9F,       0xDC,       0xE2,
                           0x02,       0x00,       0x00,       0x01,       'U' ^ 0xAA, 'n' ^ 0xAA,
                           'i' ^ 0xAA, 't' ^ 0xAA, '1' ^ 0xAA, '.' ^ 0xAA, 'p' ^ 0xAA, 'a' ^ 0xAA,
                           's' ^ 0xAA, 0x00,       0x02,       0x4C,       0x69,       0x03};
  d.insert(d.end(), std::begin(words), std::end(words));
  while (d.size() % 4) d.push_back(0);
  return d;
}

std::vector<uint8_t> JdbgFixture() {
  return JdbgBlock({
      {0x100, 4},                     // unit Unit1 at 0x100
      {0x100, 10},                    // its source file
      {0x100, 1, 0, 0x40, 20, 1},     // Foo; then @Bar with second name Foo
      {0x100, 10, 0x10, 1, 0x30, 4},  // lines 10, 11, 15
  });
}

TEST(BinaryDebugReader, DecodesListsAndAllNameForms) {
  const auto data = JdbgFixture();
  auto stream = StreamOf(std::string(data.begin(), data.end()));
  TELBinDebugScanner scanner(*stream);
  ASSERT_TRUE(scanner.ValidFormat());
  const LocationCase cases[] = {
      {0x118, "Unit1", "Foo", 0x18, 11, 8, "Unit1.pas"},
      {0x150, "Unit1", "@Bar.Foo", 0x10, 15, 0x10, "Unit1.pas"},
      {0x100, "Unit1", "Foo", 0, 10, 0, "Unit1.pas"},
      {0x50, "", "", 0, 0, 0, ""},
  };
  ExpectLocations(scanner, cases);
}

// Symbols Foo and @Bar both at 0x100; lines 10 and 11 both at 0x100, 15 at 0x130. An offset that
// meets several entries gets the first of them; an offset past them gets the last one below it.
TEST(BinaryDebugReader, EntriesSharingAnOffsetAnswerWithTheFirst) {
  const auto data = JdbgBlock({{0x100, 4}, {0x100, 10}, {0x100, 1, 0, 0, 20, 0}, {0x100, 10, 0, 1, 0x30, 4}});
  auto stream = StreamOf(std::string(data.begin(), data.end()));
  TELBinDebugScanner scanner(*stream);
  ASSERT_TRUE(scanner.ValidFormat());
  const LocationCase cases[] = {
      {0x100, "Unit1", "Foo", 0, 10, 0, "Unit1.pas"},
      {0x118, "Unit1", "@Bar", 0x18, 11, 0x18, "Unit1.pas"},
      {0x130, "Unit1", "@Bar", 0x30, 15, 0, "Unit1.pas"},
  };
  ExpectLocations(scanner, cases);
}

TEST(BinaryDebugReader, RefusesDamagedBlocksAndCapsNames) {
  const auto good = JdbgFixture();
  auto check = [](std::vector<uint8_t> d) {
    auto s = StreamOf(std::string(d.begin(), d.end()));
    return TELBinDebugScanner(*s).ValidFormat();
  };
  auto version2 = good;
  version2[4] = 2;
  EXPECT_FALSE(check(version2));
  auto odd = good;
  odd.push_back(0);
  EXPECT_FALSE(check(odd));
  auto wrongChecksum = good;
  wrongChecksum[33] = 1;
  EXPECT_FALSE(check(wrongChecksum));
  EXPECT_FALSE(check(std::vector<uint8_t>(good.begin(), good.begin() + 32)));

  // Lists and names pointing outside the block answer nothing.
  auto wild = good;
  Put32(wild, 5, 0xFFFFFF00);
  Put32(wild, 21, 0x7FFFFFF0);
  ASSERT_TRUE(check(wild));
  auto s = StreamOf(std::string(wild.begin(), wild.end()));
  TELBinDebugScanner scanner(*s);
  EXPECT_EQ(scanner.UnitNameAt(0x118), "");
  uint32_t p = 0;
  EXPECT_EQ(scanner.ProcedureAt(0x118, p), "");

  // A packed name without an end stops at 255 characters: code 11 ("A") four times = 0xCB 0xB2 0x2C.
  auto longName = good;
  const uint32_t at = static_cast<uint32_t>(longName.size());
  Put32(longName, 21, at);
  longName.resize(34 + 4);  // keep the header; lists now start past the end and are empty
  Put32(longName, 5, at);
  longName.resize(at);
  for (int i = 0; i < 100; ++i) longName.insert(longName.end(), {0xCB, 0xB2, 0x2C});
  while (longName.size() % 4) longName.push_back(0x2C);
  // Units list: one entry naming position 1 of the words, placed after the names.
  const uint32_t units = static_cast<uint32_t>(longName.size());
  Put32(longName, 5, units);
  PutValue(longName, 0);
  PutValue(longName, 1);
  PutValue(longName, 0x7FFFFFFF);
  while (longName.size() % 4) longName.push_back(0);
  auto ls = StreamOf(std::string(longName.begin(), longName.end()));
  TELBinDebugScanner capped(*ls);
  ASSERT_TRUE(capped.ValidFormat());
  EXPECT_EQ(capped.UnitNameAt(5), std::string(255, 'A'));
}

// ---- TD32 ----

struct TD32Builder {
  std::vector<uint8_t> d;
  void U16(uint16_t v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  void U32(uint32_t v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
  void Zeros(size_t n) { d.insert(d.end(), n, 0); }
};

std::vector<uint8_t> TD32Fixture(const char* trailer = "FB09", uint16_t entrySize = 12) {
  TD32Builder b;
  b.d = {'F', 'B', '0', '9'};
  b.U32(0);  // directory offset, patched below
  struct Sub {
    uint16_t type;
    uint32_t offset, size;
  };
  std::vector<Sub> subs;
  auto begin = [&] { return static_cast<uint32_t>(b.d.size()); };
  // Names: 1 Unit1, 2 the mangled method, 3 the source file.
  uint32_t start = begin();
  b.U32(3);
  for (std::string n : {"Unit1", "@Unit1@TFoo@Bar$qqrv", "Unit1.pas"}) {
    b.d.push_back(static_cast<uint8_t>(n.size()));
    b.d.insert(b.d.end(), n.begin(), n.end());
    b.d.push_back(0);
  }
  subs.push_back({0x130, start, begin() - start});
  // Module Unit1: one segment at 0x100, 0x100 bytes.
  start = begin();
  b.U16(0), b.U16(0), b.U16(1), b.U16(0), b.U32(1), b.U32(0), b.Zeros(12);
  b.U16(1), b.U16(0), b.U32(0x100), b.U32(0x100);
  subs.push_back({0x120, start, begin() - start});
  // Source module: one file record at 8 with one line table at 26.
  start = begin();
  b.U16(1), b.U16(1), b.U32(8);
  b.U16(1), b.U32(3), b.U32(26), b.U32(0x100), b.U32(0x200);
  b.U16(1), b.U16(3), b.U32(0x100), b.U32(0x110), b.U32(0x140), b.U16(10), b.U16(11), b.U16(15);
  subs.push_back({0x127, start, begin() - start});
  // Symbols: one global procedure of 0x80 bytes at 0x100 named by index 2.
  start = begin();
  b.U32(1);
  b.U16(42), b.U16(0x205), b.Zeros(12), b.U32(0x80), b.Zeros(8), b.U32(0x100), b.Zeros(8), b.U32(2);
  subs.push_back({0x125, start, begin() - start});
  const uint32_t dir = begin();
  b.d[4] = static_cast<uint8_t>(dir), b.d[5] = static_cast<uint8_t>(dir >> 8);
  b.U16(16), b.U16(entrySize), b.U32(static_cast<uint32_t>(subs.size())), b.U32(0), b.U32(0);
  for (const Sub& s : subs) b.U16(s.type), b.U16(0), b.U32(s.offset), b.U32(s.size);
  b.d.insert(b.d.end(), trailer, trailer + 4);
  b.U32(static_cast<uint32_t>(b.d.size() + 4));
  return b.d;
}

TEST(TD32Reader, AnswersFromModulesSymbolsAndLineTables) {
  TELTD32InfoScanner td32(TD32Fixture());
  ASSERT_TRUE(td32.ValidData());
  const LocationCase cases[] = {
      {0x118, "Unit1", "TFoo.Bar", 0x18, 11, 8, "Unit1.pas"},
      {0x140, "Unit1", "TFoo.Bar", 0x40, 15, 0, "Unit1.pas"},
      {0x150, "Unit1", "TFoo.Bar", 0x50, 0, 0, "Unit1.pas"},  // past the last line entry
      {0x190, "Unit1", "", 0, 0, 0, "Unit1.pas"},             // past the procedure
      {0x200, "Unit1", "", 0, 0, 0, ""},                      // segment end is inclusive, range end is not
      {0x201, "", "", 0, 0, 0, ""},
  };
  ExpectLocations(td32, cases);
}

TEST(TD32Reader, RefusesDamagedDataAndReducesNames) {
  EXPECT_FALSE(TELTD32InfoScanner(TD32Fixture("FB08")).ValidData());
  EXPECT_FALSE(TELTD32InfoScanner(TD32Fixture("FB09", 11)).ValidData());
  EXPECT_TRUE(TELTD32InfoScanner(TD32Fixture("FB0A")).ValidData());
  auto cut = TD32Fixture();
  cut.erase(cut.begin() + 40, cut.begin() + 60);  // offsets now point past the data
  TELTD32InfoScanner damaged(cut);
  uint32_t p = 0;
  damaged.ProcedureAt(0x118, p);
  // A directory that points at itself ends the walk.
  auto loop = TD32Fixture();
  const uint32_t dir = loop[4] | loop[5] << 8;
  Put32(loop, dir + 8, dir);
  EXPECT_TRUE(TELTD32InfoScanner(loop).ValidData());

  const struct {
    const char *name, *unit, *reduced;
  } names[] = {{"@Unit1@TFoo@Bar$qqrv", "Unit1", "TFoo.Bar"},
               {"@Unit1@Proc$qqrv", "UNIT1", "Proc"},
               {"@Unit1@@Hidden$qqrv", "Unit1", "@Hidden"},
               {"@Other@TFoo@Bar@$bctr$qqrv", "Unit1", "Other.TFoo.Bar"},
               {"PlainName", "Unit1", "PlainName"}};
  for (const auto& n : names) EXPECT_EQ(ReduceTD32ProcedureName(n.name, n.unit), n.reduced) << n.name;
}

// ---- Choice of source ----

class DebugSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dbgsrc_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    module = (dir / "module.so").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::vector<uint8_t>& data) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  void Write(const std::string& name, const std::string& text) {
    Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  fs::path dir;
  std::string module;
  static constexpr uintptr_t kHandle = 0x10000000;
};

TEST_F(DebugSourceTest, MapComesFirstThenTD32ThenBinary) {
  Write("module.map", std::string(kMap));
  Write("module.tds", TD32Fixture());
  Write("module.jdbg", JdbgFixture());
  const char* expected[] = {"TELDebugInfoMap", "TELDebugInfoTD32", "TELDebugInfoJedy"};
  const char* files[] = {"module.map", "module.tds", "module.jdbg"};
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<TELDebugInfoSource> source;
    ASSERT_TRUE(CreateOtherDebugSource(kHandle, module, source));
    EXPECT_EQ(source->ClassName(), expected[i]);
    EXPECT_FALSE(CreateOtherDebugSource(kHandle, module, source)) << "an occupied slot is kept";
    fs::remove(dir / files[i]);
  }
  std::unique_ptr<TELDebugInfoSource> none;
  EXPECT_FALSE(CreateOtherDebugSource(kHandle, module, none));
  EXPECT_EQ(none, nullptr);
}

TEST_F(DebugSourceTest, FindLocationFillsTheRecord) {
  Write("module.map", std::string(kMap));
  std::unique_ptr<TELDebugInfoSource> source;
  ASSERT_TRUE(CreateOtherDebugSource(kHandle, module, source));
  TELLocationInfo loc;
  ASSERT_TRUE(source->FindLocation(kHandle + 0x1000 + 0x25, loc));
  EXPECT_EQ(loc.LocAddress, kHandle + 0x1025);
  EXPECT_EQ(loc.LocUnit, "System");
  EXPECT_EQ(loc.LocProcedure, "System.Foo");
  EXPECT_EQ(loc.LocLine, 11);
  EXPECT_EQ(loc.LocProcLineOffset, 1);  // the procedure starts on line 10
  EXPECT_EQ(loc.LocSourceFile, "System.pas");
  EXPECT_EQ(loc.LocSource, source.get());
  TELLocationInfo untouched;
  untouched.LocLine = 42;
  EXPECT_FALSE(source->FindLocation(kHandle + 0x1000 + 0x400, untouched));
  EXPECT_EQ(untouched.LocLine, 42);
}

// The procedure's first line is the first line at its start: @Bar from 0x100 starts on line 10, so
// offset 0x118 (line 11) lies one line into it.
TEST_F(DebugSourceTest, BinaryDataCountsLinesFromTheProceduresFirstLine) {
  Write("module.jdbg", JdbgBlock({{0x100, 4}, {0x100, 10}, {0x100, 1, 0, 0, 20, 0}, {0x100, 10, 0, 1, 0x30, 4}}));
  std::unique_ptr<TELDebugInfoSource> source;
  ASSERT_TRUE(CreateOtherDebugSource(kHandle, module, source));
  EXPECT_EQ(source->ClassName(), "TELDebugInfoJedy");
  TELLocationInfo loc;
  ASSERT_TRUE(source->FindLocation(kHandle + 0x1000 + 0x118, loc));
  EXPECT_EQ(loc.LocProcedure, "@Bar");
  EXPECT_EQ(loc.LocLine, 11);
  EXPECT_EQ(loc.LocProcLineOffset, 1);
}

TEST_F(DebugSourceTest, MapWithoutSegmentsAnswersNothing) {
  Write("module.map", "  Address         Publics by Value\r\n\r\n 0001:00000010       System.Foo\r\n");
  Write("module.tds", TD32Fixture());
  std::unique_ptr<TELDebugInfoSource> source;
  ASSERT_TRUE(CreateOtherDebugSource(kHandle, module, source));
  EXPECT_EQ(source->ClassName(), "TELDebugInfoMap");
  TELLocationInfo loc;
  EXPECT_FALSE(source->FindLocation(kHandle + 0x1010, loc));
}

// The library's own section says: unit SectionUnit from code offset 0x200, Probe.Run, line 40
// at 0x200 and 42 at 0x220; the ".jdbg" file beside its copy says Unit1 from 0x100.
TEST_F(DebugSourceTest, BinaryDataInTheLoadedModulesSectionComesBeforeTheFileBesideIt) {
  const std::string copy = (dir / "section.so").string();
  fs::copy_file(DEBUG_SECTION_LIBRARY_PATH, copy);
  Write("section.jdbg", JdbgFixture());
  TLibraryFile library(copy);
  ASSERT_TRUE(library.Loaded());
  TLoadedModule loaded;
  ASSERT_TRUE(GetModuleOfAddress(library.Symbol("DebugSectionBlock"), loaded));
  std::unique_ptr<TELDebugInfoSource> source;
  ASSERT_TRUE(CreateOtherDebugSource(loaded.Handle, loaded.FileName, source));
  EXPECT_EQ(source->ClassName(), "TELDebugInfoJedy");
  TELLocationInfo loc;
  ASSERT_TRUE(source->FindLocation(loaded.Handle + 0x1000 + 0x225, loc));
  EXPECT_EQ(loc.LocUnit, "SectionUnit");
  EXPECT_EQ(loc.LocProcedure, "Probe.Run");
  EXPECT_EQ(loc.LocLine, 42);
  EXPECT_EQ(loc.LocProcLineOffset, 2);
  EXPECT_EQ(loc.LocSourceFile, "SectionUnit.cpp");
  EXPECT_FALSE(source->FindLocation(loaded.Handle + 0x1000 + 0x100, loc)) << "the file's unit is not asked";
  // Without the section (another module's file), the file beside it answers.
  fs::copy_file(dir / "section.jdbg", dir / "other.jdbg");
  std::unique_ptr<TELDebugInfoSource> fromFile;
  ASSERT_TRUE(CreateOtherDebugSource(loaded.Handle, (dir / "other.so").string(), fromFile));
  ASSERT_TRUE(fromFile->FindLocation(loaded.Handle + 0x1000 + 0x118, loc));
  EXPECT_EQ(loc.LocUnit, "Unit1");
}

// A stream over memory it does not own reads only what can be read whole.
TEST(ModuleStream, ReadsOnlyWhollyReadableBytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  auto* bytes = static_cast<uint8_t*>(pages);
  bytes[page - 2] = 0x12, bytes[page - 1] = 0x34;
  ASSERT_EQ(mprotect(bytes + page, page, PROT_NONE), 0);
  {
    THModuleStream stream(bytes, static_cast<int64_t>(2 * page));
    stream.SetPosition(static_cast<int64_t>(page - 2));
    uint8_t out[4] = {0, 0, 0, 0};
    EXPECT_FALSE(stream.ReadChecked(out, 4)) << "two of the bytes lie in a page that cannot be read";
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(page - 2));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(stream.ReadChecked(out, 2));
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x34);
    EXPECT_FALSE(stream.ReadChecked(out, -1));
  }
  munmap(pages, 2 * page);
}

}  // namespace
