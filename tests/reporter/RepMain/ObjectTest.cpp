#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/runtime/Lists.h"
#include "platform/runtime/WholeFile.h"
#include "platform/user/Clipboard.h"
#include "platform/user/User.h"
#include "reporter/RepMain.h"
#include "tests/ClipboardText.h"
#include "tests/TestFiles.h"

// An exception class of the program, derived from one of the class library.
DECLARE_EXCEPTION(EMyConvertError, EConvertError)
DECLARE_EXCEPTION(EMyAbort, EAbort)

namespace {

TEST(ObjectTests, ValidObjectsAndClasses) {
  EConvertError error("x");
  EXPECT_TRUE(IsValidObject(&error));
  EXPECT_EQ(ClassNameOf(&error), "EConvertError");
  EXPECT_TRUE(IsValidClass(EConvertError::StaticClassInfo()));
  EXPECT_FALSE(IsValidObject(nullptr));
  EXPECT_FALSE(IsValidClass(nullptr));
  // Memory that holds other data: a heap pointer where the table should be, then plain bytes.
  auto other = std::make_unique<uint64_t[]>(8);
  other[0] = reinterpret_cast<uintptr_t>(other.get());
  EXPECT_FALSE(IsValidObject(reinterpret_cast<const TObject*>(other.get())));
  other[0] = 0x4141414141414141;
  EXPECT_FALSE(IsValidObject(reinterpret_cast<const TObject*>(other.get())));
  EXPECT_EQ(ClassNameOf(reinterpret_cast<const TObject*>(other.get())), "");
  // A class whose name holds a control character is not plausible.
  static const TClassInfo bad{"EBad\x07Name", nullptr};
  static const TClassInfo good{"EGood", nullptr};
  EXPECT_FALSE(IsValidClass(&bad));
  EXPECT_TRUE(IsValidClass(&good));
  EXPECT_TRUE(IsPrintableShortString("abc", 255));
  EXPECT_FALSE(IsPrintableShortString("", 255));
}

TEST(ObjectTests, ClassRelationsGoByName) {
  EMyConvertError mine("x");
  EMyAbort abort("y");
  const struct {
    const TObject* object;
    const char* name;
    bool inherits;
  } cases[] = {{&mine, "EConvertError", true}, {&mine, " econverterror ", true}, {&mine, "Exception", true},
               {&mine, "TObject", true},       {&mine, "EAbort", false},         {&abort, "EAbort", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectInheritsFromName(c.object, c.name), c.inherits) << c.name;
    EXPECT_EQ(ObjectInheritsFromNameUnchecked(c.object, c.name), c.inherits) << c.name;
  }
  // A class of another module: same name, other record. Recognised by its name.
  static const TClassInfo foreignAbort{"EAbort", &Exception::ClassInfoData};
  static const TClassInfo foreignChild{"EDllAbort", &foreignAbort};
  EXPECT_TRUE(InheritsFromClassName(&foreignChild, "EAbort"));
  EXPECT_TRUE(InheritsFromClass(&abort, &foreignAbort));
  EXPECT_TRUE(InheritsFromAnyClass(&mine, {&foreignAbort, EConvertError::StaticClassInfo()}));
  EXPECT_FALSE(InheritsFromAnyClass(&mine, {&foreignAbort}));
  EXPECT_TRUE(IsReportableObject(&mine));
  EXPECT_FALSE(IsReportableObject(&abort));
}

TEST(ObjectTests, FiltersMatchByClassNameAndScope) {
  TZuroriZodModuleOptions options("");
  options.Filters().Add({0, "Exception", "", 0, 0, 0, 0});      // disabled
  options.Filters().Add({1, "EConvertError", "", 2, 0, 0, 0});  // unhandled only
  options.Filters().Add({1, "EOSError", "", 1, 0, 0, 0});       // handled only
  options.Filters().Add({1, "exception", "", 0, 0, 0, 0});      // everything else
  EMyConvertError convert("x");
  EOSError os("y");
  Exception plain("z");
  const struct {
    const TObject* object;
    bool handled;
    int32_t filter;
  } cases[] = {{&convert, false, 1}, {&convert, true, 3}, {&os, true, 2},
               {&os, false, 3},      {&plain, true, 3},   {nullptr, false, -1}};
  for (const auto& c : cases) EXPECT_EQ(MatchFilter(c.object, options, c.handled), c.filter);
  EXPECT_FALSE(FilterMatches(&convert, {1, "EConvertError", "", 2, 0, 0, 0}, true));
  EXPECT_TRUE(FilterMatches(&convert, {1, "EConvertError", "", 2, 0, 0, 0}, false));
}

TEST(ObjectTests, ForeignExceptionsMatchTheirAncestorNames) {
  TActiveXException foreign("failed", "System.IO.IOException");
  foreign.Parents->Add("System.IO.IOException");
  foreign.Parents->Add("System.Exception");
  // Exact names, and the scope is not looked at.
  EXPECT_TRUE(FilterMatches(&foreign, {1, "System.Exception", "", 1, 0, 0, 0}, false));
  EXPECT_FALSE(FilterMatches(&foreign, {1, "system.exception", "", 0, 0, 0, 0}, false));
  EXPECT_FALSE(FilterMatches(&foreign, {1, "Exception", "", 0, 0, 0, 0}, false));
  EXPECT_TRUE(ParentsListContains("System.Exception", *foreign.Parents));
}

// A thrown value of no class of ours is matched by the names of its own type and of its bases,
// exactly as a class of ours is matched by its own name and its ancestors'.
TEST(ObjectTests, ForeignValuesMatchFiltersNamingTheirOwnTypeOrBases) {
  std::out_of_range outOfRange("index 7");
  int plain = 42;
  const struct {
    void* value;
    const std::type_info* type;
    const char* filterClass;
    bool matches;
  } cases[] = {
      {&outOfRange, &typeid(std::out_of_range), "std::out_of_range", true},
      {&outOfRange, &typeid(std::out_of_range), "std::logic_error", true},
      {&outOfRange, &typeid(std::out_of_range), "std::exception", true},
      {&outOfRange, &typeid(std::out_of_range), "std::runtime_error", false},
      {&outOfRange, &typeid(std::out_of_range), "std::Out_Of_Range", false},
      {&plain, &typeid(int), "int", true},
      {&plain, &typeid(int), "std::exception", false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TObject> made;
    const TObject* object = ReportObjectOf(c.value, c.type, made);
    ASSERT_NE(object, nullptr) << c.filterClass;
    EXPECT_EQ(FilterMatches(object, {1, c.filterClass, "", 0, 0, 0, 0}, false), c.matches)
        << c.type->name() << " against " << c.filterClass;
  }
}

TEST(ReportTexts, ElapsedTime) {
  const struct {
    double span;
    const char* text;
  } cases[] = {
      {1.5 / 24, "1 hour, 30 minutes, 0 second"},
      {2 + 5.0 / 86400, "2 days, 5 seconds"},
      {5.0 / 86400, "5 seconds"},  // 5/86400 lies just below five whole seconds as a double
      {1.0 / 86400, "1 second"},
      {1 + 1.0 / 24 + 1.0 / 1440 + 1.0 / 86400, "1 day, 1 hour, 1 minute, 1 second"},
      {59.0 / 86400, "59 seconds"},
      {0, "0 second"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatElapsedTime(c.span), c.text) << c.span;
  EXPECT_EQ(PluralUnit("day", 2), "days");
  EXPECT_EQ(PluralUnit("day", 1), "day");
}

// The user's clipboard is only touched for a text to put there, and is free again afterwards.
TEST(ReportTexts, AReportTextGoesToTheClipboardAndAnEmptyOneLeavesItAlone) {
  MSG message;
  PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);  // starts the window system, which holds the clipboard
  CopyTextToClipboard("EConvertError\r\nbad number");
  EXPECT_EQ(ClipboardText(), "EConvertError\r\nbad number");
  CopyTextToClipboard("");
  EXPECT_EQ(ClipboardText(), "EConvertError\r\nbad number");
  CopyTextToClipboard("x");
  EXPECT_EQ(ClipboardText(), "x");
}

// ---- Core helpers ----

TEST(CoreHelpers, VersionsAndTexts) {
  EXPECT_FALSE(IsNewerVersion("6.0.20", "6.0.3"));
  EXPECT_TRUE(IsNewerVersion("6.0.3", "6.0.20"));
  EXPECT_TRUE(IsNewerVersion("1.2", "1.2.0.1"));
  EXPECT_FALSE(IsNewerVersion("", "1.0"));
  EXPECT_FALSE(IsNewerVersion("1.0", ""));
  EXPECT_EQ(FindTextFrom("ab", "xxabyyab", 1), 3);
  EXPECT_EQ(FindTextFrom("ab", "xxabyyab", 4), 7);
  EXPECT_EQ(FindTextFrom("ab", "xxabyyab", 8), 0);
  EXPECT_EQ(ReplaceAllText("aaa", "a", "aa"), "aaaaaa");
  TStringList pieces;
  SplitByCharSet(" a , b ,,", pieces, ",", false, false);
  ASSERT_EQ(pieces.Count(), 2);
  EXPECT_EQ(pieces.Strings(0), "a");
  EXPECT_EQ(pieces.Strings(1), "b");
  pieces.Clear();
  SplitByCharSet("a,b,,c", pieces, ",", true, true);
  ASSERT_EQ(pieces.Count(), 4);
  EXPECT_EQ(pieces.Strings(2), ",");
  EXPECT_EQ(pieces.Strings(3), "c");
  pieces.Clear();
  SplitTrimmed(";", ";; a ; ;b", pieces);
  ASSERT_EQ(pieces.Count(), 3);
  EXPECT_EQ(pieces.Strings(1), "");
}

TEST(CoreHelpers, Utf8) {
  EXPECT_EQ(Utf8EncodeText("a\xE9z").size(), 4u);         // a Latin-1 letter takes two bytes
  EXPECT_EQ(Utf8EncodeText("a\xC3\xA9z"), "a\xC3\xA9z");  // already UTF-8
  const char16_t wide[] = {u'a', 0xE9, 0x20AC};
  EXPECT_EQ(Utf8EncodeBuffer(nullptr, 0, wide, 3), 7u);
  char buffer[5];
  // Room for "a" and "é" and the zero; the euro sign would be cut, so it is left out.
  EXPECT_EQ(Utf8EncodeBuffer(buffer, sizeof buffer, wide, 3), 4u);
  EXPECT_STREQ(buffer, "a\xC3\xA9");
  // A character beyond the basic plane is one four-byte sequence, not two halves of three bytes.
  const char16_t pair[] = {u'x', 0xD83D, 0xDE00};
  char wideBuffer[8];
  EXPECT_EQ(Utf8EncodeBuffer(wideBuffer, sizeof wideBuffer, pair, 3), 6u);
  EXPECT_STREQ(wideBuffer, "x\xF0\x9F\x98\x80");
}

TEST(CoreHelpers, Variables) {
  setenv("REPTEST_NAME", "value", 1);
  unsetenv("date");
  EXPECT_EQ(ExpandVariables("x%REPTEST_NAME%y"), "xvaluey");
  EXPECT_EQ(ExpandVariables("%%"), "");
  EXPECT_EQ(ExpandVariables("50%"), "50%");
  EXPECT_EQ(ExpandVariables("%not closed"), "%not closed");
  EXPECT_FALSE(ExpandVariables("%date%").empty());
  setenv("REPTEST_SELF", "%REPTEST_NAME%", 1);
  EXPECT_EQ(ExpandVariables("%REPTEST_SELF%"), "%REPTEST_NAME%");  // values are not expanded again
}

TEST(CoreHelpers, FoldersAndFiles) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("core_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  EXPECT_EQ(GetReporterDataFolder(), (root / "data" / "ZuroriZod").string());
  EXPECT_TRUE(ForceFolder((root / "a" / "b" / "c").string() + "/"));
  EXPECT_TRUE(IsDirectory((root / "a" / "b" / "c").string()));
  EXPECT_FALSE(ForceFolder(""));
  const std::string file = (root / "a" / "f.txt").string();
  EXPECT_TRUE(CanWriteFile(file));
  EXPECT_FALSE(fs::exists(file));  // a probe leaves no file behind
  EXPECT_FALSE(CanReadFile(file));
  // A file that cannot be written where it is asked for moves to the reporter's folder.
  std::string unwritable = "/proc/reporter-test.ini";
  EXPECT_TRUE(ResolveAccessibleFile(unwritable, false, false));
  EXPECT_EQ(unwritable, (root / "data" / "ZuroriZod" / "reporter-test.ini").string());
  EXPECT_EQ(AddTrailingBackslash(""), "/");
  EXPECT_EQ(RemoveTrailingBackslash("/x/"), "/x");
  EXPECT_EQ(StripVsHostSuffix("a.vshost.exe"), "a.exe");
  fs::remove_all(root);
  unsetenv("XDG_DATA_HOME");
}

// A folder "Long~Folder" holding "File~1.txt". Paths with "~" come back absolute, each part as
// the folder lists it; from a part that no folder lists on (a name of other letter case on this
// file system, a mask), the rest stays as given.
TEST(CoreHelpers, LongPathNamesAreRebuiltFromTheFoldersListings) {
  namespace fs = std::filesystem;
  const std::string root = (fs::temp_directory_path() / ("longname_" + std::to_string(getpid()))).string();
  fs::create_directories(root + "/Long~Folder");
  WriteTextFile(root + "/Long~Folder/File~1.txt", "x");
  const std::string here = fs::current_path().string();
  fs::current_path(root);
  const struct {
    std::string Path, Expected;
  } cases[] = {
      {"no/tilde/../here", "no/tilde/../here"},
      {root + "/Long~Folder/File~1.txt", root + "/Long~Folder/File~1.txt"},
      {root + "/Long~Folder/./sub/../File~1.txt", root + "/Long~Folder/File~1.txt"},
      {"Long~Folder/File~1.txt", root + "/Long~Folder/File~1.txt"},
      {root + "//Long~Folder/", root + "/Long~Folder/"},
      {root + "/Long~Folder/Missing~2/a/b", root + "/Long~Folder/Missing~2/a/b"},
      {root + "/LONG~FOLDER/File~1.txt", root + "/LONG~FOLDER/File~1.txt"},
      {root + "/Long~*/File~1.txt", root + "/Long~*/File~1.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandLongPathName(c.Path), c.Expected) << c.Path;
  fs::current_path(here);
  fs::remove_all(root);
}

// Two programs logging at once: one asks whether the log it is about to make can be written
// while the other saves that log for the first time. The question must leave the saved file as
// it is, neither refused, emptied nor removed.
TEST(CoreHelpers, AskingWhetherAMissingFileCanBeWrittenLeavesAFileSavedMeanwhile) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("probe_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  struct Cleanup {
    fs::path Root;
    ~Cleanup() { fs::remove_all(Root); }
  } cleanup{root};
  const std::string name = (root / "demo.elf").string();
  const std::string text = "saved whole";
  for (int round = 0; round < 100; ++round) {
    fs::remove(name);
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    std::thread prober([&] {
      while (!stop) {
        CanWriteFile(name);
        ++asked;
      }
    });
    while (asked == 0) std::this_thread::yield();
    std::string error;
    try {
      SaveFileWhole(name, [&](TStream& stream) { stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size())); });
    } catch (const Exception& e) {
      error = e.Message();
    }
    stop = true;
    prober.join();
    ASSERT_EQ(error, "") << "round " << round;
    ASSERT_EQ(ReadTextFile(name), text) << "round " << round;
  }
  // The probes took no name of their own for good either.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST(CoreHelpers, MemoryProbesAndThunks) {
  const int local = 5;
  EXPECT_TRUE(IsReadableMemory(&local, sizeof local));
  EXPECT_FALSE(IsReadableMemory(reinterpret_cast<const void*>(16), 1));
  // FF 25 and a displacement to a cell right behind the instruction.
  struct alignas(8) Thunk {
    uint8_t code[8] = {0xFF, 0x25, 2, 0, 0, 0, 0x90, 0x90};
    uintptr_t cell = 0x12345678;
  } thunk;
  EXPECT_EQ(ResolveJumpThunk(reinterpret_cast<uintptr_t>(thunk.code)), 0x12345678u);
  thunk.code[1] = 0x24;
  EXPECT_EQ(ResolveJumpThunk(reinterpret_cast<uintptr_t>(thunk.code)), reinterpret_cast<uintptr_t>(thunk.code));
  const std::string name = GetComputerNameSafe();
  EXPECT_LE(name.size(), 15u);
  EXPECT_EQ(name.find_first_of("\"*/:<>?\\|"), std::string::npos);
}

TEST(CoreHelpers, IniValuesLiveInTheReporterFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("coreini_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  EXPECT_TRUE(WriteIniString("ZuroriZod.ini", "Dialog", "Left", "120"));
  EXPECT_TRUE(fs::exists(root / "ZuroriZod" / "ZuroriZod.ini"));
  EXPECT_EQ(ReadIniString("ZuroriZod.ini", "Dialog", "Left", "0"), "120");
  EXPECT_EQ(ReadIniString("ZuroriZod.ini", "Dialog", "Top", "7"), "7");
  // A file that cannot be written where it is named is kept in the reporter's folder.
  EXPECT_TRUE(WriteIniString("/proc/moved.ini", "S", "K", "V"));
  EXPECT_EQ(ReadIniString("/proc/moved.ini", "S", "K", ""), "V");
  EXPECT_TRUE(fs::exists(root / "ZuroriZod" / "moved.ini"));
  // A named folder that is missing is not made, for reading or writing: the file moves to the
  // reporter's folder under its own name.
  const fs::path away = root / "away";
  fs::create_directories(away);
  struct Case {
    fs::path file;
    const char* value;
  };
  const Case cases[] = {{away / "missing" / "one.ini", "1"}, {away / "gone" / "deeper" / "two.ini", "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    EXPECT_EQ(ReadIniString(c.file.string(), "S", "K", "none"), "none");
    EXPECT_TRUE(fs::is_empty(away));
    EXPECT_TRUE(WriteIniString(c.file.string(), "S", "K", c.value));
    EXPECT_TRUE(fs::is_empty(away));
    EXPECT_EQ(ReadIniString(c.file.string(), "S", "K", ""), c.value);
    EXPECT_TRUE(fs::exists(root / "ZuroriZod" / c.file.filename()));
  }
  fs::remove_all(root);
  unsetenv("XDG_DATA_HOME");
}

TEST(CoreHelpers, RegistryValues) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("corereg_" + std::to_string(getpid()));
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Test", true));
    registry.WriteString("Name", "value");
  }
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "\\Software\\Test", "Name"), "value");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Name"), "value");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Test", "Missing"), "");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\None", "Name"), "");
  fs::remove_all(root);
  unsetenv("XDG_CONFIG_HOME");
}

void RaisesConvertError() { throw EConvertError("bad number"); }
void RaisesPlainObject() { throw TObject(); }
std::string gHandled;

TEST(CoreHelpers, GuardedSections) {
  try {
    RunGuardedSection(RaisesConvertError, "RepTest.Init");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "Exception");
    EXPECT_EQ(e.Message(), "Critical error at: \"RepTest.Init\"\r\nError: \"bad number\".");
  }
  try {
    RunGuardedSection(RaisesPlainObject, "RepTest.Done");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "General internal error.");
  }
  SetInternalErrorHandler([](const std::string& text) { gHandled = text; });
  RunGuardedSection(RaisesConvertError, "RepTest.Init");
  SetInternalErrorHandler(nullptr);
  EXPECT_EQ(gHandled.rfind("RepTest.Init (Address: ", 0), 0u);
  EXPECT_THROW(RunGuardedSection([] { throw std::runtime_error("foreign"); }, "RepTest.X"), std::runtime_error);
}

}  // namespace

namespace {

std::string SavedOptions(const TZuroriZodModuleOptions& options) {
  TStringStream stream;
  options.SaveToStream(stream);
  return stream.DataString();
}

TEST(SharedOptions, PublishedOptionsReachAnotherCopy) {
  TZuroriZodModuleOptionsEx own(ProgramFileName());
  ASSERT_EQ(own.OwnerModule, ReporterModuleHandle());
  own.Set(&TZuroriZodModuleOptions::MailServer, "smtp.example.com");  // every change is published
  TZuroriZodModuleOptionsEx other("");
  other.OwnerModule = own.OwnerModule;
  other.ReloadShared();
  EXPECT_EQ(other.MailServer, "smtp.example.com");
  EXPECT_GT(SavedOptions(own).size(), 3000u);
  EXPECT_EQ(SavedOptions(other), SavedOptions(own));
  // A larger publication replaces the block; the reader gets all of it.
  own.Set(&TZuroriZodModuleOptions::MailBody, std::string(20000, 'b'));
  other.ReloadShared();
  EXPECT_EQ(other.MailBody.size(), 20000u);
  EXPECT_EQ(SavedOptions(other), SavedOptions(own));
  DoneSharedOptions();
}

// Each module's options keep their own block: publishing one module's options must not take
// away what another module published before.
TEST(SharedOptions, EachModuleKeepsItsOwnPublication) {
  struct Case {
    uintptr_t module;
    const char* server;
  };
  const Case cases[] = {
      {0x7A610000, "smtp.first.example"}, {0x7A620000, "smtp.second.example"}, {0x7A630000, "smtp.third.example"}};
  std::vector<std::unique_ptr<TZuroriZodModuleOptionsEx>> publishers;
  for (const Case& c : cases) {
    publishers.push_back(std::make_unique<TZuroriZodModuleOptionsEx>(""));
    publishers.back()->OwnerModule = c.module;
    publishers.back()->MailServer = c.server;
    publishers.back()->PublishShared();
  }
  // The first module publishes again after the others: the others' blocks stay as they were.
  publishers[0]->MailServer = "smtp.again.example";
  publishers[0]->PublishShared();
  const char* const expected[] = {"smtp.again.example", "smtp.second.example", "smtp.third.example"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    TZuroriZodModuleOptionsEx reader("");
    reader.OwnerModule = cases[i].module;
    reader.ReloadShared();
    EXPECT_EQ(reader.MailServer, expected[i]) << std::hex << cases[i].module;
  }
  // Shut-down takes every block this copy published.
  DoneSharedOptions();
  for (const Case& c : cases) {
    TSharedBlock probe;
    EXPECT_FALSE(CreateSharedBlock(c.module, 0, probe)) << std::hex << c.module;
    DeleteSharedBlock(probe, false);
  }
}

TEST(SharedOptions, EmptyOrDamagedBlocksChangeNothing) {
  constexpr uintptr_t kModule = 0x7A5E0000;
  TZuroriZodModuleOptionsEx reader("");
  reader.OwnerModule = kModule;
  reader.ReloadShared();  // nothing published at all
  EXPECT_EQ(reader.MailServer, "");
  TSharedBlock block;
  ASSERT_TRUE(CreateSharedBlock(kModule, 1, block));
  block.Data[0] = 0;  // created, no options yet
  reader.ReloadShared();
  EXPECT_EQ(reader.MailServer, "");
  DeleteSharedBlock(block, true);
  // A stored size far beyond the block, and options cut short.
  ASSERT_TRUE(CreateSharedBlock(kModule, 64, block));
  const uint32_t huge = 0x7FFFFFFF;
  std::memcpy(block.Data - 4, &huge, 4);
  block.Data[0] = 1;
  std::memset(block.Data + 1, 0x41, 63);
  reader.ReloadShared();
  EXPECT_EQ(reader.MailServer, "");
  TSharedBlock probe;
  ASSERT_TRUE(CreateSharedBlock(kModule, 0, probe));
  EXPECT_EQ(probe.DataSize, 64u);  // no further than the block reaches
  DeleteSharedBlock(probe, false);
  DeleteSharedBlock(block, true);
  EXPECT_FALSE(CreateSharedBlock(kModule, 0, probe));
  EXPECT_EQ(SharedBlockName(0x400000).size(), 17u);
}

}  // namespace
