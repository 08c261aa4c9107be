/*
 * Checks the updater's engine without any server: checksums, version texts, macros, dates, the
 * decision whether an update is due, the status log and the component's stored properties. Many
 * expectations sit in tables of cases, and SCOPED_TRACE names the row that failed. The decision
 * tests write a small control file, let CheckUpdate read it, compare the result code and then look
 * up the recorded status reports by number. They lean on two fixed facts: the text "abc" has byte
 * sum 293, and the running test program carries version 2.2.1.0. Folders are steered through
 * environment variables, which belong to the whole process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/classlib/Filer.h"
#include "platform/runtime/Registry.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/NuBase64.h"
#include "updater/nucrc32.h"

namespace {

namespace fs = std::filesystem;

TEST(UpdaterChecksums, FileChecksumsAndSizes) {
  TTempFolder folder;
  WriteTextFile(folder / "abc", "abc");
  WriteTextFile(folder / "empty", "");
  struct Case {
    std::string file;
    // The byte sum starts at 0xFFFFFFFF, which is -1 as a signed number, and wraps: for "abc" it
    // is -1 + 97 + 98 + 99 = 293. An empty and a missing file both give -1, so only the size (0
    // against -1) tells them apart.
    int32_t crc, byteSum, size;
  } cases[] = {
      {"abc", 0x6C8D9D41, 293, 3},  // differs from the usual CRC-32 (0x352441C2) by the added step
      {"empty", 0, -1, 0},          // not 0xFFFFFFFF, and the sum's start value alone
      {"missing", 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(NuFileCRC(folder / c.file), c.crc);
    EXPECT_EQ(NuFileByteSum(folder / c.file), c.byteSum);
    EXPECT_EQ(NuGetFileSize(folder / c.file), c.size);
  }
}

TEST(UpdaterChecksums, DevicesAndPipesAreNotRead) {
  TTempFolder folder;
  // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
  // here, so a checksum that simply opened it would hang, which the time limit below turns into a
  // failure.
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  for (const std::string& name : {std::string("/dev/zero"), folder / "pipe"}) {
    SCOPED_TRACE(name);
    // Read as files that cannot be opened: /dev/zero never ends and the pipe never has a writer.
    ExpectFinishesWithin(5, name.c_str(), [&] {
      EXPECT_EQ(NuFileCRC(name), 0);
      EXPECT_EQ(NuFileByteSum(name), -1);
      EXPECT_EQ(NuGetFileSize(name), -1);
    });
  }
}

// The lengths 1, 2 and 3 cover both kinds of padding and none. The bytes 0xFF 0xFE split into the
// six-bit groups 63, 63 and 56, hence "//4=": it fails if bytes are taken as signed or if the URL
// variant of the alphabet is used.
TEST(UpdaterChecksums, Base64OfTheStandardVectors) {
  std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {"user:secret", "dXNlcjpzZWNyZXQ="},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [text, base64] : cases) EXPECT_EQ(NuEncodeBase64(text), base64) << text;
}

TEST(UpdaterVersions, TextsParseIntoTwoWords) {
  struct Case {
    std::string text;
    // Each word holds two parts of 16 bits, the earlier part in the upper half. So 70000 becomes
    // 70000 - 65536 = 4464 = 0x1170, and "70000.1" gives the high word 0x11700001. A word of -1
    // means that it was not set.
    TNuVersion version;
  } cases[] = {
      {"1.2.3.4", {0x00010002, 0x00030004}},
      {"1,2", {0x00010002, 0}},
      {"7", {0x00070000, 0}},
      {"2.1", {0x00020001, 0}},
      {"1.2.3", {0x00010002, 0x00030000}},
      {"1,2,3,4", {0x00010002, 0x00030004}},
      {"1.2.3.x", {0x00010002, -1}},  // a fourth part that is no number leaves the low word unset
      {"70000.1", {0x11700001, 0}},   // parts count modulo 65536
      {"x", {-1, -1}},
      {"", {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NuStrToVersion(c.text).High, c.version.High);
    EXPECT_EQ(NuStrToVersion(c.text).Low, c.version.Low);
  }
  EXPECT_EQ(NuVersionToStr({0x00010002, 0x00030004}), "1.2.3.4");
  // The halves are printed as unsigned numbers, so a word that was never set shows as 65535.65535
  // and not as -1.
  EXPECT_EQ(NuVersionToStr({-1, -1}), "65535.65535.65535.65535");
}

TEST(UpdaterVersions, OurExecutablesCarryVersionData) {
  EXPECT_EQ(GetFileVersion("/proc/self/exe"), (TNuVersion{0x00020002, 0x00010000}));  // 2.2.1.0
  TTempFolder folder;
  // Read from the file, so a copy answers too (an installed program is asked without running it).
  std::filesystem::copy_file("/proc/self/exe", folder / "copy.exe");
  EXPECT_EQ(GetFileVersion(folder / "copy.exe"), (TNuVersion{0x00020002, 0x00010000}));
  WriteTextFile(folder / "plain.exe", "MZ");
  EXPECT_EQ(GetFileVersion(folder / "plain.exe"), TNuVersion{});
  EXPECT_EQ(GetFileVersion(folder / "missing.exe"), TNuVersion{});
}

TEST(UpdaterTexts, NewlinesContainmentAndFolderValues) {
  // The input holds a backslash followed by the letter n, not a newline. The pair becomes a lone
  // carriage return, while other pairs and a backslash at the very end stay as they are.
  EXPECT_EQ(NuExpandNewlines("Line 1\\nLine 2\\n"), "Line 1\rLine 2\r");
  EXPECT_EQ(NuExpandNewlines("a\\tb\\"), "a\\tb\\");
  // The result is a position counted from 1 and ignores case, so 0 is free to mean "not
  // contained".
  EXPECT_EQ(NuContainsText("ELP", "help.dll"), 2);
  EXPECT_EQ(NuContainsText("x", "help.dll"), 0);
  EXPECT_EQ(NuMacroDirValue("/home/user"), "/home/user/.");
  EXPECT_EQ(NuMacroDirValue("/"), "/.");
  // An empty folder must stay empty: with a slash added it would name the root of the file system.
  EXPECT_EQ(NuAddBackslash(""), "");
  EXPECT_EQ(NuAddBackslash("a/"), "a/");
  EXPECT_EQ(NuNativePath("a\\b\\c.exe"), "a/b/c.exe");
}

class MacroTest : public ::testing::Test {
 protected:
  TDocumentsFolder Documents;
  TRecordingUpdate Update;
};

TEST_F(MacroTest, FolderMacrosExpand) {
  // A folder macro's value ends in "/.", so the text after the macro can follow with a separator
  // of its own. Backslashes in that text are still there after expansion; turning them into
  // slashes is not this step's work.
  std::string doc = Documents.Folder.Path() + "/.";
  std::string cwd = fs::current_path().string() + "/.";
  std::pair<std::string, std::string> cases[] = {
      {"{DOC}\\x.dat", doc + "\\x.dat"},
      {"{doc}/x.dat", doc + "/x.dat"},
      {"{APP}", cwd},
      {"{UNKNOWN}\\x", "{UNKNOWN}\\x"},
      {"{{WIN}", "{{WIN}"},  // the name is "{WIN", which nobody knows
      {"a}{DOC}", "a}" + doc},
      {"{DOC", "{DOC"},
  };
  for (const auto& [text, expanded] : cases) EXPECT_EQ(Update.ExpandMacros(text), expanded) << text;
}

// The value put in for {DOC} itself contains "{DOC}". Inserted text must therefore not be scanned
// again, or the expansion would never come to an end.
TEST_F(MacroTest, AFolderNamedLikeAMacroDoesNotExpandForever) {
  std::string odd = Documents.Folder / "{DOC}";
  fs::create_directory(odd);
  setenv("XDG_DOCUMENTS_DIR", odd.c_str(), 1);
  EXPECT_EQ(Update.ExpandMacros("{DOC}\\a"), odd + "/.\\a");
}

TEST_F(MacroTest, PrefixEventRunsFirst) {
  // "~/x" loses its first character and becomes "{DOC}/x", which only expands because the event
  // runs before the macros are looked up.
  Update.OnConvertPrefix = [](TObject*, std::string& path) { path = "{DOC}" + path.substr(1); };
  EXPECT_EQ(Update.ExpandMacros("~/x"), Documents.Folder.Path() + "/./x");
}

TEST(UpdaterDates, ControlFileDatesAndTimes) {
  TRecordingUpdate update;
  struct Case {
    std::string format;
    char separator;
    std::string date, time;
    // Dates are days since 30 December 1899, with the time of day as a fraction: 15 June 2021 is
    // day 44362, and 10:30 adds 10.5 / 24 = 0.4375. A date that cannot be read becomes day 29221,
    // and a valid time is still added to it.
    double expected;
  } cases[] = {
      {"dd/mm/yyyy", '/', "15/06/2021", "", 44362},
      {"dd/mm/yyyy", '/', "15/06/2021", "10:30", 44362 + 10.5 / 24},
      {"dd/mm/yyyy", '/', "15/06/2021", "10:30:36", 44362 + (10 * 3600 + 30 * 60 + 36) / 86400.0},
      {"dd/mm/yyyy", '/', "29/02/2000", "25:00", 36585},  // an hour that does not exist adds nothing
      {"mm/dd/yyyy", '/', "06/15/2021", "", 44362},
      {"yyyy-mm-dd", '-', "2021-06-15", "", 44362},
      {"dd/mm/yyyy", '/', "15/06/21", "", 44362},                     // two-digit years fall into 1950 to 2049
      {"dd/mm/yyyy", '/', "31/02/2021", "10:00", 29221 + 10 / 24.0},  // no such day: 1 January 1980
      {"dd/mm/yyyy", '/', "soon", "", 29221},
      {"dd/mm/yyyy", '/', "", "", 29221},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + " " + c.time);
    update.DateFormat = c.format;
    update.DateSeparator = c.separator;
    // The tolerance of 1e-9 days is less than a tenth of a millisecond, so a time that is one
    // second off still fails.
    EXPECT_NEAR(update.ParseDateTime(c.date, c.time), c.expected, 1e-9);
  }
}

// The decisions of CheckUpdate, made against local files described by an [update] section.
class DecisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTextFile(Folder / "abc.dat", "abc");
    // The date cases below are placed around this moment, noon on 15 June 2021 local time, so
    // changing it changes their expected results.
    SetFileTime(Folder / "abc.dat", LocalTime(2021, 6, 15, 12));
    Update.ControlFilePath = Folder / "tarvolin.inf";
  }
  // Runs one decision on a freshly written control file. The first argument lands inside [Update];
  // the second must open a section of its own. Reports are cleared so that later lookups find only
  // what this run reported.
  int32_t Check(const std::string& update, const std::string& rest = "") {
    WriteTextFile(Update.ControlFilePath, "[Update]\n" + update + "\n" + rest);
    Update.Reports.clear();
    return Update.CheckUpdate();
  }
  std::string File(const std::string& name) { return "localversion=" + (Folder / name) + "\n"; }
  TTempFolder Folder;
  TRecordingUpdate Update;
};

TEST_F(DecisionTest, ResultCodesInTheirOrder) {
  std::string self = "localversion=/proc/self/exe\n";
  struct Case {
    const char* name;
    std::string update;
    int32_t result;
  } cases[] = {
      {"newer date wins over an older version", "date=01/01/2030\nnewversion=0.1\n" + File("abc.dat"), 6},
      {"date not newer than the file", "date=01/06/2021\n" + File("abc.dat"), 7},
      {"date and time just after the file", "date=15/06/2021\ntime=12:01\n" + File("abc.dat"), 6},
      {"date without a local file: since 1980", "date=02/01/1980\n", 6},
      {"unconditional after an older date", "date=01/01/2000\nunconditional=yes\n" + File("abc.dat"), 8},
      {"checksum differs", "newchecksum=294\nnewversion=9.9\n" + File("abc.dat"), 10},
      {"checksum equal", "newchecksum=293\nnewversion=9.9\n" + File("abc.dat"), 7},
      {"checksum of a missing file", "newchecksum=293\n" + File("missing.dat"), 10},
      {"size differs", "newsize=4\n" + File("abc.dat"), 9},
      {"size equal", "newsize=3\n" + File("abc.dat"), 7},
      {"size of a missing file", "newsize=3\n" + File("missing.dat"), 7},
      {"newer version", "newversion=2.3\n" + self, 11},
      {"same version", "newversion=2.2.1.0\n" + self, 7},
      {"older version by the high word", "newversion=2.1.9.9\n" + self, 7},
      {"newer build", "newversion=2.2.1.1\n" + self, 11},
      {"unversioned local file", "newversion=1.2.3.4\n" + File("abc.dat"), 7},
      {"unparsable version", "newversion=new\n" + self, 7},
      {"no local file named", "newversion=9.0\n", 7},
      {"nothing to compare", File("abc.dat"), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.update), c.result);
  }
}

TEST_F(DecisionTest, ADeviceAsTheLocalVersionIsNotRead) {
  // Unreadable, its byte sum is -1, which differs from the stated checksum.
  ExpectFinishesWithin(5, "a checksum of /dev/zero",
                       [&] { EXPECT_EQ(Check("newchecksum=5\nlocalversion=/dev/zero"), 10); });
}

TEST_F(DecisionTest, TheFileCountIsBoundedByTheEntriesPresent) {
  struct Case {
    std::string files;
    // The result is the stated count, cut to the highest numbered section that is accepted: 400000
    // with two sections gives 2, while 3 with only file1 and file3 gives 3, because the gap counts
    // as an entry.
    int32_t count;
  } cases[] = {
      {"count=400000\n[file1]\nurl=a\n[file2]\nurl=b\n", 2},
      {"count=2000000000\n[file1]\nurl=a\n", 1},
      {"count=3\n[file1]\nurl=a\n[file3]\nurl=c\n", 3},  // a missing entry between others reads as empty
      {"count=2\n[file1]\nurl=a\n[file2]\nurl=b\n[file3]\nurl=c\n", 2},
      {"count=20000\n[file1]\nurl=a\n[file20000]\nurl=z\n", 1},  // beyond any sane number of files
      {"count=9\n[file01]\nurl=a\n[file+2]\nurl=b\n", 0},        // no section of the names "file1", "file2"
      {"count=-4\n[file1]\nurl=a\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    WriteTextFile(Update.ControlFilePath, "[files]\n" + c.files);
    ExpectFinishesWithin(5, "reading the file list", [&] {
      EXPECT_EQ(Update.ReadFileList(), c.count);
      // The same component reads every case, so this also fails if a new list is appended to the
      // previous one instead of replacing it.
      EXPECT_EQ(Update.Files.Count(), c.count);
    });
  }
}

TEST_F(DecisionTest, AChecksumIsComparedInsteadOfAVersion) {
  EXPECT_EQ(Check("newchecksum=294\nnewversion=9.9\n" + File("abc.dat")), 10);
  EXPECT_TRUE(Update.Reported(931));
  EXPECT_FALSE(Update.Reported(933));
  const TStatusReport* compare = Update.Find(944);
  ASSERT_TRUE(compare);
  EXPECT_EQ(compare->Message, "Version check : Checksum compare of " + (Folder / "abc.dat") + ":293:294");
  EXPECT_EQ(Update.Find(929)->Message, "New version found : 9.9");
  Update.UseCRC32 = true;
  // 1821220161 is 0x6C8D9D41 in decimal, the CRC expected for "abc" in the checksum test above.
  // With UseCRC32 on, the same key is compared with the CRC instead of the byte sum.
  EXPECT_EQ(Check("newchecksum=1821220161\n" + File("abc.dat")), 7);
}

TEST_F(DecisionTest, VersionComparisonRewritesBothTexts) {
  EXPECT_EQ(Check("newversion=2.3\nlocalversion=/proc/self/exe\n"), 11);
  EXPECT_EQ(Update.NewVersionText, "2.3.0.0");
  EXPECT_EQ(Update.LocalVersionText, "2.2.1.0");
  EXPECT_EQ(Update.Find(944)->Message, "Version check : Version compare of /proc/self/exe:2.2.1.0 with 2.3:2.3.0.0");
  EXPECT_EQ(Update.Find(929)->Message, "New version found : 2.3.0.0");
}

TEST_F(DecisionTest, AlwaysCheckTreatsMissingAndUnversionedFilesAsOutdated) {
  // With the default setting both checks below end in 7, as the table of result codes shows. This
  // setting turns a local file without a version, or without a size to compare, into a reason to
  // update.
  Update.VersionCheck = vcAlways;
  EXPECT_EQ(Check("newversion=1.2.3.4\n" + File("abc.dat")), 11);
  EXPECT_EQ(Check("newsize=3\n" + File("missing.dat")), 9);
}

TEST_F(DecisionTest, CustomValidationOverridesEveryOutcome) {
  std::string seenMsg, seenParam;
  bool allowIn = false, answer = true;
  // The handler receives the engine's own verdict in allow and may overwrite it. Both directions
  // are tried: a plain "no update" is turned into 12, then a newer date into 7. The captures are
  // references, so changing answer later changes the handler.
  Update.OnCustomValidate = [&](TObject*, const std::string& msg, const std::string& param, bool& allow) {
    seenMsg = msg, seenParam = param, allowIn = allow;
    allow = answer;
  };
  EXPECT_EQ(Check(File("abc.dat"), "[custom]\nvalidatemsg=check\nvalidateparam=p1\n"), 12);
  EXPECT_EQ(seenMsg, "check");
  EXPECT_EQ(seenParam, "p1");
  EXPECT_FALSE(allowIn);
  answer = false;
  EXPECT_EQ(Check("date=01/01/2030\n" + File("abc.dat")), 7);
  EXPECT_TRUE(allowIn);
}

TEST_F(DecisionTest, LastUpdateDateAndAddressFromTheRegistry) {
  TTempFolder config;
  // Points the registry's storage at a temporary folder, so that the test neither reads nor
  // changes the settings of the user who runs it.
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  Update.LastURLEntry()->Key = "\\Software\\Maker";
  Update.LastURLEntry()->Section = "Updates";
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Maker\\Updates", true));
    registry.WriteString("LastDate", "15/06/2021");
    registry.WriteString("LastTime", "12:00:00");
    registry.WriteString("LastURL", "http://127.0.0.1/next.inf");
  }
  // The registry's date counts, not that of the local file (2021-06-15 12:00 as well, so set it apart).
  SetFileTime(Folder / "abc.dat", LocalTime(2000, 1, 1));
  EXPECT_EQ(Check("date=15/06/2021\ntime=12:01\n" + File("abc.dat")), 6);
  EXPECT_TRUE(Update.LastDateFromRegistry);
  EXPECT_EQ(Check("date=15/06/2021\ntime=11:59\n" + File("abc.dat")), 7);
  // The address is only read and written with Save on.
  std::string address;
  Update.URL = "http://127.0.0.1/tarvolin.inf";
  Update.GetControlFileURL(address);
  EXPECT_EQ(address, "http://127.0.0.1/tarvolin.inf");
  Update.SaveLastUpdateDate(EncodeDate(2030, 1, 1));
  Update.LastURLEntry()->Save = true;
  Update.GetControlFileURL(address);
  EXPECT_EQ(address, "http://127.0.0.1/next.inf");
  // Adding 0.5 means half a day, which is why the time is read back as 12:00:00. The date is
  // written day first: 02/01/2030 is the second of January.
  Update.SaveLastUpdateDate(EncodeDate(2030, 1, 2) + 0.5);
  Update.SaveLastURL("http://127.0.0.1/later.inf");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\Maker\\Updates", false));
  EXPECT_EQ(registry.ReadString("LastDate"), "02/01/2030");
  EXPECT_EQ(registry.ReadString("LastTime"), "12:00:00");
  EXPECT_EQ(registry.ReadString("LastURL"), "http://127.0.0.1/later.inf");
  unsetenv("XDG_CONFIG_HOME");
}

// Status messages go to OnStatus and, with Logging on, to the log as one line each.
class StatusLogTest : public ::testing::Test {
 protected:
  TDocumentsFolder Documents;
  TRecordingUpdate Update;
};

// The second on the precise clock the log stamps come from; std::time may read a coarse clock
// that lags it by a few milliseconds across a second boundary.
std::time_t PreciseSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST_F(StatusLogTest, LogLineFormat) {
  Update.Logging = true;
  Update.SetLogFileName(Documents.Folder / "upd.log");
  const std::time_t before = PreciseSeconds();
  Update.DoStatus(926, "", 3, 0);
  Update.DoStatus(956, "Authentication cancelled", 0, 0);
  Update.DoStatus(916, "404", 6, 404);
  Update.DoStatus(18, "Exec: x", 3, 0);  // no text for this number: an empty message
  const std::time_t after = PreciseSeconds();
  std::string log = ReadTextFile(Documents.Folder / "upd.log");
  std::vector<std::string> messages;
  for (size_t pos = 0, end; (end = log.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    std::string line = log.substr(pos, end - pos);
    int day, month, year, hour, minute, second, length = 0;
    // %n stores how many characters were read and does not count as a converted field, so a full
    // match returns 6. Since %2d also accepts a single digit, only the length check proves the
    // padding: 19 characters of date and time plus 3 for " : " make 22.
    ASSERT_EQ(std::sscanf(line.c_str(), "%2d/%2d/%4d %2d:%2d:%2d : %n", &day, &month, &year, &hour, &minute, &second,
                          &length),
              6)
        << line;
    ASSERT_EQ(length, 22) << line;  // two digits each, a four-digit year, then " : "
    std::time_t stamp = LocalTime(year, month, day, hour, minute) + second;
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    messages.push_back(line.substr(22));
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "[926] Update control file found (Status:3) (Error:0)",
                          "[956] Authentication cancelled (Status:0) (Error:0)",
                          "[916] Http status : 404 (Status:6) (Error:404)",
                          "[18]  (Status:3) (Error:0)",
                      }));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4);
}

TEST_F(StatusLogTest, LogFilePlacementAndAppending) {
  Update.Logging = true;
  Update.SetLogFileName("upd.log");  // a bare name lives in the documents folder
  Update.DoStatus(949, "", 3, 0);
  // A second component opens the log while the first still exists. Two lines at the end show that
  // it appends and does not start the file anew.
  TRecordingUpdate second;
  second.Logging = true;
  second.SetLogFileName("upd.log");
  second.DoStatus(949, "", 3, 0);
  std::string log = ReadTextFile(Documents.Folder / "upd.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_NE(log.find("[949] Closed Internet connection"), std::string::npos);
}

TEST_F(StatusLogTest, NothingIsWrittenWithLoggingOff) {
  TNetUpdate update(nullptr);
  update.SetLogFileName(Documents.Folder / "off.log");
  update.DoStatus(926, "", 3, 0);
  EXPECT_FALSE(fs::exists(Documents.Folder / "off.log"));
}

TEST_F(StatusLogTest, ALogThatCannotBeWrittenDoesNotStopTheStep) {
  Update.Logging = true;
  Update.SetLogFileName(Documents.Folder / "no/such/folder/upd.log");
  EXPECT_NO_THROW(Update.DoStatus(913, "a.txt", 2, 1));
  EXPECT_EQ(Update.LastMessage, "File not found : a.txt");
}

TEST(UpdaterComponent, DefaultsAndVersion) {
  TNetUpdate update(nullptr);
  EXPECT_EQ(update.UpdateType, httpUpdate);
  EXPECT_EQ(update.Port, 21);
  EXPECT_EQ(update.Agent, "TNetUpdate");
  EXPECT_EQ(update.Signature, "NetUpdate");
  EXPECT_EQ(update.DateFormat, "dd/mm/yyyy");
  EXPECT_TRUE(update.UseWinTempDir);
  EXPECT_EQ(update.LogFileName(), "NUPDATE.LOG");
  // The version is stored like a property but cannot be changed: the assignment is accepted and
  // has no effect.
  update.SetVersion("9.9");
  EXPECT_EQ(update.Version(), "2.0.12.2");
  EXPECT_EQ(update.ClassName(), "TNetUpdate");
}

// The main window stores its updater in form data.
TEST(UpdaterComponent, ReadsAndWritesItsPublishedProperties) {
  NUpdateInitialization();
  TComponent form(nullptr);
  // In a raw string C++ leaves backslashes alone, so the form text really holds doubled ones, and
  // the reader has to reduce them to the single ones expected below. NetUpdate1 also names
  // Utility1 before that component appears, so the link can only be completed later.
  TReader::ReadRootComponent(&form, R"(MainForm : TComponent {
    NetUpdate1 : TNetUpdate {
      UpdateUpdate = nuuSilent
      DateSeparator = "-"
      Port = 2121
      LastURLEntry.Key = "\\Software\\Maker"
      Utility = &Utility1
    }
    Utility1 : TNetUpdateUtility { StatusCaption = "Patching" }
  })");
  auto* update = dynamic_cast<TNetUpdate*>(form.FindComponent("NetUpdate1"));
  ASSERT_TRUE(update);
  EXPECT_EQ(update->UpdateUpdate, nuuSilent);
  EXPECT_EQ(update->DateSeparator, '-');
  EXPECT_EQ(update->Port, 2121);
  EXPECT_EQ(update->LastURLEntry()->Key, "\\Software\\Maker");
  ASSERT_TRUE(update->Utility());
  EXPECT_EQ(update->Utility()->StatusCaption, "Patching");
  std::string written = TWriter::WriteRootComponent(&form);
  for (const char* line : {"UpdateUpdate = nuuSilent", "DateSeparator = \"-\"", "Port = 2121", "Utility = &Utility1"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  EXPECT_EQ(written.find("UpdateType"), std::string::npos);  // defaults are not stored
}

TEST(UpdaterComponent, ForgetsAFreedUtility) {
  TComponent owner(nullptr);
  auto* update = new TNetUpdate(&owner);
  auto* utility = new TNetUpdateUtility(&owner);
  update->SetUtility(utility);
  // The owner is still alive and both objects belong to it. The updater has to hear of the
  // deletion, or Utility() would return a pointer to freed memory.
  delete utility;
  EXPECT_EQ(update->Utility(), nullptr);
}

}  // namespace
