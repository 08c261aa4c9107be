#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"
#include "reporter/RepMain.h"
#include "tests/KeptAsWritten.h"

// Known functions of this file; the lookup must name them with their lines.
constexpr int kKnownFirstLine = __LINE__ + 1;
// Neither is specialised for its argument nor tail-called, so that the return address lies in
// KnownFunction at every optimisation level.
KEPT_AS_WRITTEN uintptr_t ReturnAddressOfCaller() { return reinterpret_cast<uintptr_t>(__builtin_return_address(0)); }

int gCallLine = 0;
KEPT_AS_WRITTEN uintptr_t KnownFunction(int x) {
  gCallLine = __LINE__ + 1;
  const uintptr_t back = ReturnAddressOfCaller();
  return back + static_cast<uintptr_t>(x);
}
constexpr int kKnownLastLine = __LINE__ - 1;

struct TProbe {
  __attribute__((noinline)) static int Method(int x);
};
constexpr int kMethodFirstLine = __LINE__ + 1;
int TProbe::Method(int x) { return x * 3 + static_cast<int>(KnownFunction(0) & 1); }

namespace {

class OwnModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module = NewModuleInfo(ModuleHandleOfAddress(reinterpret_cast<const void*>(&KnownFunction)));
    ASSERT_NE(module->Handle, 0u);
    ASSERT_TRUE(LoadModuleData(*module)) << "the test program carries no data block";
  }
  TCallStackItem Lookup(uintptr_t address) {
    TCallStackItem item;
    LookupAddressInfo(address, module.get(), 0, item, 0, 1);
    return item;
  }
  std::unique_ptr<TZuroriZodModuleInfo> module;
};

TEST_F(OwnModule, CarriesItsDataBlock) {
  EXPECT_TRUE(HasReporterData(*module));
  EXPECT_TRUE(HasCompatibleReporterData(*module));
  EXPECT_EQ(GetReporterDataVersion(*module), kOwnDataVersion);
  EXPECT_EQ(module->DataVersion, kOwnDataVersion);
  ASSERT_NE(module->DebugData, nullptr);
  EXPECT_GT(module->DebugData->Size(), 4);
  if (!HasDataResource(module->Handle)) {
    // Appended to the file, the debug data is the file's last bytes before the block's size
    // and magic (4 bytes each).
    TFileStream file(module->Name, fmOpenRead | fmShareDenyNone);
    const auto size = static_cast<int32_t>(module->DebugData->Size());
    std::vector<uint8_t> tail(static_cast<size_t>(size));
    file.Seek(file.Size() - 8 - size, soBeginning);
    file.ReadBuffer(tail.data(), size);
    EXPECT_EQ(std::memcmp(tail.data(), module->DebugData->Memory(), tail.size()), 0);
  }
  EXPECT_GT(module->CompileDate, 40000.0);  // after the year 2009
  EXPECT_EQ(module->Options->Texts[3], "Error occurred");
}

TEST_F(OwnModule, AddressesResolveToFileProcedureAndLine) {
  const uintptr_t returnAddress = KnownFunction(0);
  // One byte back lies inside the call instruction, on the calling line.
  const TCallStackItem call = Lookup(returnAddress - 1);
  EXPECT_EQ(call.DetailLevel, 4);
  EXPECT_EQ(call.UnitName, "LookupTest.cpp");
  EXPECT_EQ(call.ProcedureName, "KnownFunction");
  EXPECT_EQ(call.ClassName, "");
  EXPECT_EQ(call.Line, static_cast<uint32_t>(gCallLine));
  EXPECT_GT(call.LineOffset, 0u);
  EXPECT_LE(call.LineOffset, static_cast<uint32_t>(kKnownLastLine - kKnownFirstLine + 1));

  const TCallStackItem entry = Lookup(reinterpret_cast<uintptr_t>(&KnownFunction));
  EXPECT_EQ(entry.ProcedureName, "KnownFunction");
  EXPECT_GE(entry.Line, static_cast<uint32_t>(kKnownFirstLine));
  EXPECT_LE(entry.Line, static_cast<uint32_t>(kKnownLastLine));

  const TCallStackItem method = Lookup(reinterpret_cast<uintptr_t>(&TProbe::Method) + 1);
  EXPECT_EQ(method.UnitName, "LookupTest.cpp");
  EXPECT_EQ(method.ClassName, "TProbe");
  EXPECT_EQ(method.ProcedureName, "Method");
  EXPECT_GE(method.Line, static_cast<uint32_t>(kMethodFirstLine));
  EXPECT_LE(method.Line, static_cast<uint32_t>(kMethodFirstLine + 2));
}

TEST_F(OwnModule, ReporterUnitsShowAsModuleOnlyUnlessItsOwnFailure) {
  const auto address = reinterpret_cast<uintptr_t>(&ExpandVariables);
  TCallStackItem item = Lookup(address);
  EXPECT_EQ(item.DetailLevel, 1);
  EXPECT_EQ(item.ProcedureName, "");
  InternalFailureInProgress = true;
  item = Lookup(address);
  InternalFailureInProgress = false;
  EXPECT_EQ(item.DetailLevel, 4);
  EXPECT_EQ(item.UnitName, "RepCore.cpp");
  EXPECT_EQ(item.ProcedureName, "ExpandVariables");
}

TEST_F(OwnModule, DamagedDebugDataIsRefusedWithoutCrash) {
  const auto address = reinterpret_cast<uintptr_t>(&KnownFunction);
  const TCallStackItem sound = Lookup(address);
  ASSERT_EQ(sound.DetailLevel, 4);
  // Damaged data answers what it still holds whole, or the module alone: never a half-read item.
  auto expectWholeOrModuleOnly = [&](const TCallStackItem& item) {
    if (item.DetailLevel == 4) {
      EXPECT_EQ(item.UnitName, sound.UnitName);
      EXPECT_EQ(item.ProcedureName, sound.ProcedureName);
      EXPECT_EQ(item.Line, sound.Line);
      return;
    }
    EXPECT_EQ(item.DetailLevel, 1);
    EXPECT_EQ(item.Module, module.get());
    EXPECT_EQ(item.Address, address);
    EXPECT_EQ(item.UnitName, "");
    EXPECT_EQ(item.ProcedureName, "");
    EXPECT_EQ(item.Line, 0u);
  };
  const auto* bytes = static_cast<const uint8_t*>(module->DebugData->Memory());
  const std::vector<uint8_t> whole(bytes, bytes + module->DebugData->Size());
  for (size_t cut : {size_t(2), size_t(9), whole.size() / 3, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    module->DebugData = std::make_unique<TMemoryStream>();
    module->DebugData->WriteBuffer(whole.data(), static_cast<int32_t>(cut));
    expectWholeOrModuleOnly(Lookup(address));
  }
  // A unit count far beyond the data.
  std::vector<uint8_t> wild = whole;
  wild[0] = wild[1] = wild[2] = 0xFF;
  module->DebugData = std::make_unique<TMemoryStream>();
  module->DebugData->WriteBuffer(wild.data(), static_cast<int32_t>(wild.size()));
  expectWholeOrModuleOnly(Lookup(address));
}

// ---- Hand-made debug data ----

struct DebugDataBuilder {
  std::vector<uint8_t> d;
  bool encipher = true;
  void U8(uint8_t v) { d.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
  void Name(std::string s, bool compound = false) {
    if (encipher) EncryptBuffer(s.data(), s.data(), s.size());
    U8(static_cast<uint8_t>(s.size() | (compound ? 0x80 : 0)));
    d.insert(d.end(), s.begin(), s.end());
  }
};

std::unique_ptr<TZuroriZodModuleInfo> FakeModule(const std::vector<uint8_t>& data, uint16_t version, bool valid) {
  auto m = std::make_unique<TZuroriZodModuleInfo>();
  m->Handle = 0;
  m->DataVersion = version;
  m->DataPassword = "pw";
  m->PasswordValid = valid ? 1 : 0;
  m->DebugData = std::make_unique<TMemoryStream>();
  m->DebugData->WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
  return m;
}

// Unit U1 at offset 0x100, 0x40 bytes, first line 10; records worked out by hand:
//   FF FF FF FF+name  start TFoo.Bar, +0 lines +0 bytes (4-byte form, offset 4095 = none)
//   00             +1 line, +1 byte
//   5E             +2 lines, +16 bytes
//   5D+name        start .Baz (class TFoo), +3 lines, +8 bytes (one-byte start form)
//   33 21          +5 lines, +20 bytes (two-byte form)
//   1B 00 F0 FF    +2 lines, +0 bytes (4-byte form)
std::vector<uint8_t> HandMadeUnits(bool encipher) {
  SetCipherPassword("pw");
  DebugDataBuilder b;
  b.encipher = encipher;
  b.U32(2);
  b.Name("U1");
  b.U32(10), b.U32(0x100), b.U32(0x40);
  DebugDataBuilder r;
  r.encipher = encipher;
  r.U32(0xFFFFFFFF & (0x0FFFFFFFu << 4 | 8 | 4 | 3));
  r.Name("TFoo", true), r.Name("Bar");
  r.U8(0x00);
  r.U8(0x5E);
  r.U8(0x5D), r.Name(".Baz");
  r.U16(0x2133);
  r.U32(0xFFF0001B);
  b.U32(static_cast<uint32_t>(r.d.size()));
  b.d.insert(b.d.end(), r.d.begin(), r.d.end());
  // Unit U2.h at 0x200, 0x10 bytes: one procedure with an empty name.
  b.Name("U2.h");
  b.U32(5), b.U32(0x200), b.U32(0x10);
  b.U32(2);
  b.U8(0x5D), b.Name("");
  return b.d;
}

// The program is kind 1 and no library; a shared library (zlib's) is kind 3; at a handle whose
// headers cannot be read the kind is not known (0) and the answer is the running module's own:
// the program's, no library.
TEST(ModuleKinds, ProgramLibraryAndUnreadableHeaders) {
  const uintptr_t program = ModuleHandleOfAddress(reinterpret_cast<const void*>(&KnownFunction));
  const uintptr_t library = ModuleHandleOfAddress(reinterpret_cast<const void*>(&zlibVersion));
  ASSERT_NE(library, program);
  const struct {
    uintptr_t Handle;
    uint8_t Kind;
    bool Library;
  } cases[] = {{program, 1, false}, {library, 3, true}, {0, 0, false}, {16, 0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetModuleKind(c.Handle), c.Kind) << c.Handle;
    EXPECT_EQ(IsDllModule(c.Handle), c.Library) << c.Handle;
  }
}

// The C library exports strlen as an indirect function: its symbol gives the routine that picks
// the code for this processor. The list must hold the code the loader picked (it counts the five
// characters of "abcde"; the picking routine answers with an address instead), and an address
// inside that code is named strlen.
TEST(ExportTable, IndirectFunctionsNameTheCodeTheLoaderChose) {
  uintptr_t libc = 0;
  for (const TLoadedModule& m : EnumProcessModules())
    if (ExtractFileName(m.FileName).starts_with("libc.so")) libc = m.Handle;
  ASSERT_NE(libc, 0u) << "no C library loaded";
  auto module = NewModuleInfo(libc);
  ASSERT_TRUE(LoadExportTable(libc, module->ExportFunctions));
  const auto& items = module->ExportFunctions.Items;
  const auto strlenEntry =
      std::find_if(items.begin(), items.end(), [](const TZuroriZodFunctionInfo& f) { return f.Name == "strlen"; });
  ASSERT_NE(strlenEntry, items.end());
  const uintptr_t code = strlenEntry->Address;
  EXPECT_EQ(reinterpret_cast<size_t (*)(const char*)>(code)("abcde"), 5u);
  int32_t index = -1;
  ASSERT_TRUE(FindExportByAddress(code + 1, *module, index));
  EXPECT_EQ(items[static_cast<size_t>(index)].Name, "strlen");
}

TEST(DebugData, HandMadeRecordsGiveTheirLines) {
  auto m = FakeModule(HandMadeUnits(true), 6020, true);
  const struct {
    uint32_t offset;
    uint32_t line;
    const char *cls, *proc;
    uint32_t lineOffset;
  } cases[] = {
      {0x100, 10, "TFoo", "Bar", 0},  // line offsets count from the procedure's start line
      {0x101, 11, "TFoo", "Bar", 1}, {0x110, 11, "TFoo", "Bar", 1},  // the last byte before the next record
      {0x111, 13, "TFoo", "Bar", 3}, {0x119, 16, "TFoo", "Baz", 0},
      {0x12C, 16, "TFoo", "Baz", 0}, {0x12D, 23, "TFoo", "Baz", 7},  // after the last record: the unit's last line
      {0x13F, 23, "TFoo", "Baz", 7},
  };
  for (const auto& c : cases) {
    TCallStackItem item;
    LookupAddressInfo(0x1000 + c.offset, m.get(), 7, item, 0, 1);
    EXPECT_EQ(item.DetailLevel, 4) << std::hex << c.offset;
    EXPECT_EQ(item.UnitName, "U1.cpp");
    EXPECT_EQ(item.Line, c.line) << std::hex << c.offset;
    EXPECT_EQ(item.ClassName, c.cls) << std::hex << c.offset;
    EXPECT_EQ(item.ProcedureName, c.proc) << std::hex << c.offset;
    EXPECT_EQ(item.LineOffset, c.lineOffset) << std::hex << c.offset;
    EXPECT_EQ(item.ThreadId, 7u);
  }
  TCallStackItem outside;
  LookupAddressInfo(0x1000 + 0x140, m.get(), 0, outside, 0, 1);
  EXPECT_EQ(outside.DetailLevel, 1);
  TCallStackItem second;
  LookupAddressInfo(0x1000 + 0x205, m.get(), 0, second, 0, 1);
  EXPECT_EQ(second.UnitName, "U2.h");  // a name with a dot keeps it
  EXPECT_EQ(second.ProcedureName, "");
  EXPECT_EQ(second.Line, 5u);
}

TEST(DebugData, WithoutAValidPasswordNamesShowTheirBase64) {
  auto m = FakeModule(HandMadeUnits(false), 6020, false);
  TCallStackItem item;
  LookupAddressInfo(0x1000 + 0x111, m.get(), 0, item, 0, 1);
  EXPECT_EQ(item.UnitName, "?p" + Base64EncodeString("U1").substr(0));
  EXPECT_EQ(item.ClassName, "?" + Base64EncodeString("TFoo"));
  EXPECT_EQ(item.ProcedureName, "?" + Base64EncodeString("Bar"));
  TCallStackItem empty;
  LookupAddressInfo(0x1000 + 0x205, m.get(), 0, empty, 0, 1);
  EXPECT_EQ(empty.ProcedureName, "");  // an empty name gets no "?"
}

TEST(DebugData, OlderDataSkipsItsLeadingBlock) {
  // Versions 405 to 499 start with a block of their own: its length, then that many bytes. One
  // unit "U" at offset 0 of 0x100 bytes, first line 40, one record of +1 line and +0x10 bytes
  // (00 is the one-byte form: +1 line, +1 byte; 1E is +1 line, +16 bytes).
  auto build = [](uint32_t skipped) {
    DebugDataBuilder b;
    b.encipher = false;
    b.U32(skipped);
    for (uint32_t i = 0; i < skipped; ++i) b.U8(0xEE);  // bytes that would misread as records
    b.U32(1);
    b.Name(std::string(1, static_cast<char>('U' ^ 0xA5)));  // older names are masked
    b.U32(40), b.U32(0), b.U32(0x100);
    b.U32(1);
    b.U8(0x1E);
    return b.d;
  };
  const struct {
    uint16_t version;
    uint32_t skipped;
  } cases[] = {{405, 0}, {405, 1}, {450, 4}, {499, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.skipped);
    auto m = FakeModule(build(c.skipped), c.version, true);
    TCallStackItem item;
    LookupAddressInfo(0x1000 + 0x08, m.get(), 0, item, 0, 1);
    EXPECT_EQ(item.DetailLevel, 4);
    EXPECT_EQ(item.UnitName, "U.cpp");
    EXPECT_EQ(item.Line, 40u);
    LookupAddressInfo(0x1000 + 0x10, m.get(), 0, item, 0, 1);
    EXPECT_EQ(item.Line, 41u);
  }
}

TEST(DebugData, EscapeRecordOnlyFromVersion423) {
  // One unit at 0 of 0x10000 bytes, first line 100: an escaped record of +5 lines, +0x2000 bytes.
  auto build = [](bool leadingBlock) {
    DebugDataBuilder b;
    b.encipher = false;
    if (leadingBlock) b.U32(0);  // data of versions 405 to 499 starts with a skipped block
    b.U32(1);
    b.Name("");
    b.U32(100), b.U32(0), b.U32(0x10000);
    b.U32(8);
    b.U32(0xFFEFFFEB);
    b.U16(4), b.U16(0x1FFF);
    return b.d;
  };
  auto modern = FakeModule(build(false), 6020, true);
  TCallStackItem item;
  LookupAddressInfo(0x1000 + 0x1000, modern.get(), 0, item, 0, 1);
  EXPECT_EQ(item.Line, 100u);
  LookupAddressInfo(0x1000 + 0x2000, modern.get(), 0, item, 0, 1);
  EXPECT_EQ(item.Line, 105u);
  // Version 422: the same value is an ordinary record of -1 line and 4095 bytes.
  auto old = FakeModule(build(true), 422, true);
  LookupAddressInfo(0x1000 + 0x1000, old.get(), 0, item, 0, 1);
  EXPECT_EQ(item.Line, 99u);
}

// ---- The data block itself ----

std::vector<uint8_t> ResourceBlock(uint16_t storedVersion, uint32_t magic) {
  std::vector<uint8_t> block(4 + 2 + 8);
  std::memcpy(block.data(), &magic, 4);
  std::memcpy(block.data() + 4, &storedVersion, 2);
  const double date = 45000.5;
  std::memcpy(block.data() + 6, &date, 8);
  if (storedVersion >= 600 && storedVersion <= 602) block.insert(block.end(), {0, 0});
  // Empty symbol table, options block (one zlib stream), check value, debug block.
  for (int i = 0; i < 4; ++i) block.push_back(0);
  TZuroriZodModuleOptions options("");
  options.Set(&TZuroriZodModuleOptions::MailServer, "smtp.example.com");
  TStringStream stream;
  options.SaveToStream(stream);
  auto deflated = [](const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    out.resize(size);
    return out;
  };
  const auto packedOptions = deflated(stream.DataString());
  const uint32_t length = static_cast<uint32_t>(packedOptions.size());
  block.insert(block.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
  block.insert(block.end(), packedOptions.begin(), packedOptions.end());
  SetCipherPassword("");
  uint32_t check = 0;
  EncryptBuffer(&magic, &check, 4);
  block.insert(block.end(), reinterpret_cast<uint8_t*>(&check), reinterpret_cast<uint8_t*>(&check) + 4);
  const auto packedDebug = deflated(std::string("\x03\0\0\0abc", 7));
  block.insert(block.end(), packedDebug.begin(), packedDebug.end());
  return block;
}

TEST(DataBlock, ResourceFormVersionsAndMagics) {
  const struct {
    uint16_t stored;
    uint32_t magic;
    bool loads;
    uint16_t version;
  } cases[] = {{601, kDataMagic, true, 6001},
               {6020, kDataMagic, true, 6020},
               {6020, kOldDataMagic, true, 6020},
               {6021, kDataMagic, false, 0},
               {6020, 0x12345678, false, 0}};
  for (const auto& c : cases) {
    TZuroriZodModuleInfo m;
    m.Options = std::make_unique<TZuroriZodModuleOptions>("");
    auto block = ResourceBlock(c.stored, c.magic);
    if (c.stored >= 6000) block.insert(block.begin() + 14, {0, 0});  // the two option bytes
    EXPECT_EQ(LoadModuleDebugData(m, block.data(), block.size()), c.loads) << c.stored;
    if (!c.loads) continue;
    EXPECT_EQ(m.DataVersion, c.version);
    EXPECT_DOUBLE_EQ(m.CompileDate, 45000.5);
    EXPECT_EQ(m.Options->MailServer, "smtp.example.com");
    EXPECT_EQ(m.PasswordValid, 1);
    ASSERT_NE(m.DebugData, nullptr);
    EXPECT_EQ(m.DebugData->Size(), 3);
  }
}

TEST(DataBlock, RegisteringWithoutDebugDataAndDamage) {
  auto block = ResourceBlock(6020, kDataMagic);
  block.insert(block.begin() + 14, {0, 0});
  TZuroriZodModuleInfo m;
  m.Options = std::make_unique<TZuroriZodModuleOptions>("");
  RegisteringWithoutDebugData = true;
  EXPECT_TRUE(LoadModuleDebugData(m, block.data(), block.size()));
  RegisteringWithoutDebugData = false;
  EXPECT_EQ(m.DebugData, nullptr);
  for (size_t cut = 0; cut < block.size(); cut += 5) {
    TZuroriZodModuleInfo d;
    d.Options = std::make_unique<TZuroriZodModuleOptions>("");
    EXPECT_FALSE(LoadModuleDebugData(d, block.data(), cut)) << cut;
  }
}

// The password of a module's enciphered names is asked of the module's own exported event
// first; when that answer does not open them, this reporter's handlers are asked once more.
// For the reporter's own module its handlers are the module's own source, asked once.
class DataPasswordSources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() {
    StopReporterUnits();
    // The suites after this one find the core as a program without a running reporter has it.
    SetInternalErrorHandler(nullptr);
  }
  void TearDown() override { GlobalEvents() = TZuroriZodEvents{}; }
};

TEST_F(DataPasswordSources, TheModulesOwnEventFirstThenTheReportersHandlers) {
  TLibraryFile library(PASSWORD_LIBRARY_PATH);
  ASSERT_TRUE(library.Loaded());
  const auto asked = reinterpret_cast<int (*)()>(library.Symbol("PasswordLibraryAskedCount"));
  ASSERT_NE(asked, nullptr);
  const uintptr_t libraryHandle = ModuleHandleOfAddress(library.Symbol("PasswordLibraryAskedCount"));
  ASSERT_NE(libraryHandle, 0u);
  const struct {
    const char* name;
    bool ownModule;
    const char *blockPassword, *libraryAnswer, *handlerAnswer;
    bool valid;
    const char* kept;
    int libraryAsked, handlerAsked;
  } cases[] = {
      {"the library's answer opens", false, "libpw", "libpw", "other", true, "libpw", 1, 0},
      {"the handlers open what the library did not", false, "libpw2", "wrong", "libpw2", true, "libpw2", 1, 1},
      {"neither opens", false, "libpw3", "wrong3", "wrong4", false, "wrong4", 1, 1},
      {"own module: the handlers alone", true, "ownpw", "ownpw-not-asked", "ownpw", true, "ownpw", 0, 1},
      {"own module: a wrong answer is not asked again", true, "ownpw2", "ownpw2", "wrong5", false, "wrong5", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto block = ResourceBlock(6020, kDataMagic);
    block.insert(block.begin() + 14, {0, 0});  // the two leak option bytes
    // The check value follows the empty symbol table and the options block.
    uint32_t optionsLength;
    std::memcpy(&optionsLength, block.data() + 20, 4);
    UseCipherPassword(c.blockPassword);
    uint32_t check = 0;
    const uint32_t magic = kDataMagic;
    EncryptBuffer(&magic, &check, 4);
    std::memcpy(block.data() + 24 + optionsLength, &check, 4);
    UseCipherPassword("");

    setenv("PASSWORD_LIBRARY_ANSWER", c.libraryAnswer, 1);
    int handlerAsked = 0;
    GlobalEvents().PasswordRequest = [&](TZuroriZodExceptionRecord*, std::string& password) {
      ++handlerAsked;
      password = c.handlerAnswer;
    };
    const int libraryBefore = asked();
    TZuroriZodModuleInfo m;
    m.Handle = c.ownModule ? ReporterModuleHandle() : libraryHandle;
    m.Options = std::make_unique<TZuroriZodModuleOptions>("");
    ASSERT_TRUE(LoadModuleDebugData(m, block.data(), block.size()));
    EXPECT_EQ(m.PasswordValid, c.valid ? 1 : 0);
    EXPECT_EQ(m.DataPassword, c.kept);
    EXPECT_EQ(asked() - libraryBefore, c.libraryAsked);
    EXPECT_EQ(handlerAsked, c.handlerAsked);
  }
  unsetenv("PASSWORD_LIBRARY_ANSWER");
}

}  // namespace
