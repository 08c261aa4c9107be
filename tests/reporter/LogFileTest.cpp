// The log of reports: its file layout, fields read and replaced by key, the duplicate check with
// its count, saving that survives a writer killed halfway, the save's retry, and two programs
// reporting into one log at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/WholeFile.h"
#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// A short report with a header and a call-stack table; place names the exception's procedure.
std::string MakeReport(const std::string& id, const std::string& place = "Step", bool withCount = true) {
  return "ZuroriZod 6.0.20\r\n\r\nException:\r\n------------------\r\n  2.1 Date  : today\r\n  2.7 ID    : " + id +
         "\r\n" + (withCount ? "  2.8 Count : 1\r\n" : "") +
         "\r\nUser:\r\n-------------------\r\n  3.5 Privileges: word\r\n                  .\r\n"
         "                  key:_value\r\n\r\n"
         "Call Stack "
         "Information:\r\n---------------\r\n|Address|Module|Unit|Class|Procedure|Line|\r\n---------------\r\n"
         "|*Exception Thread: ID=1; Priority=0; Class=|\r\n|-----------|\r\n"
         "|0000000000401000|demo|Body.cpp|TWave|" +
         place + "|215[3]|\r\n---------------\r\n\r\n";
}

class LogFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = fs::temp_directory_path() / ("logtest_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    Name = (Folder / "demo.elf").string();
  }
  void TearDown() override {
    TLogFile::OnHalfWritten = nullptr;
    fs::remove_all(Folder);
  }
  std::string FileText() const { return ReadTextFile(Name); }
  void WriteFile(const std::string& text) const { WriteTextFile(Name, text); }
  fs::path Folder;
  std::string Name;
};

TEST_F(LogFiles, ReportsAreSeparatedByThreeEmptyLines) {
  {
    TLogFile log(Name, false);
    EXPECT_EQ(log.ReportCount(), 0);
    log.AddReport(MakeReport("AAAA"), -1);
    log.SaveToFile();
  }
  // The report's text ends with a line break, so four pairs follow its last character.
  EXPECT_EQ(FileText(), MakeReport("AAAA") + "\r\n\r\n\r\n");
  {
    TLogFile again(Name, false);
    ASSERT_EQ(again.ReportCount(), 1);
    again.AddReport(MakeReport("BBBB"), -1);
    again.SaveToFile();
  }
  // Read back, the first report's own closing line breaks (the table's end and its empty line)
  // merge into the separator: its last character is followed by four pairs, then the second.
  const std::string first = MakeReport("AAAA");
  EXPECT_EQ(FileText(), first.substr(0, first.size() - 4) + "\r\n\r\n\r\n\r\n" + MakeReport("BBBB") + "\r\n\r\n\r\n");
  EXPECT_EQ(TLogFile(Name, true).ReportCount(), 2);
  EXPECT_FALSE(fs::exists(Name + ".tmp"));
}

TEST_F(LogFiles, LoadingEdgeCases) {
  const std::string report = MakeReport("AAAA");
  struct TCase {
    const char* Name;
    std::string Text;
    int32_t Reports;
  };
  std::string lf = report + "\r\n\r\n\r\n";
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  const TCase cases[] = {
      {"five bytes", "abcde", 0},
      {"a chunk without a table", "no table here\r\n\r\n\r\n\r\n" + report + "\r\n\r\n\r\n", 1},
      {"LF line ends", lf, 1},
      {"the last report followed by three pairs only", report + report.substr(0, 0) + "\r\n\r\n", 1},
      {"two reports, the second followed by nothing", report + "\r\n\r\n\r\n" + report.substr(0, report.size() - 2), 2},
  };
  for (const TCase& c : cases) {
    TLogFile log("", true);
    log.LoadFromText(c.Text);
    EXPECT_EQ(log.ReportCount(), c.Reports) << c.Name;
    for (int32_t i = 0; i < log.ReportCount(); ++i) EXPECT_EQ(log.ReadField("2.7", i), "AAAA") << c.Name;
  }
}

TEST_F(LogFiles, TheLimitDropsTheOldest) {
  TLogFile log("", true);
  for (int i = 0; i < 32; ++i) log.AddReport(MakeReport(std::to_string(1000 + i)), 32);
  log.AddReport(MakeReport("NEW1"), 32);
  ASSERT_EQ(log.ReportCount(), 32);
  EXPECT_EQ(log.ReadField("2.7", 0), "1001");
  EXPECT_EQ(log.ReadField("2.7", 31), "NEW1");
  TLogFile none("", true);
  none.AddReport(MakeReport("X"), 0);
  EXPECT_EQ(none.ReportCount(), 1);
}

TEST_F(LogFiles, FieldsAreReadAndReplacedByKey) {
  TLogFile log("", true);
  log.AddReport(MakeReport("AAAA"), -1);
  log.AddReport(MakeReport("BBBB", "Step", false), -1);
  EXPECT_EQ(log.ReadField("3.5", 0), "word\r\n\r\nkey: value");
  EXPECT_EQ(log.ReadField("9.9", 0), "");
  EXPECT_EQ(log.ReadField("2.7", 5), "");
  log.ReplaceField("2.8", "2", 0, "Count");
  EXPECT_NE(log.Report(0).find("  2.7 ID    : AAAA\r\n  2.8 Count : 2\r\n\r\nUser:"), std::string::npos);
  // A missing Count goes behind the section's last item, its ": " under the others'.
  log.ReplaceField("2.8", "2", 1, "Count");
  EXPECT_NE(log.Report(1).find("  2.7 ID    : BBBB\r\n  2.8 Count : 2\r\n\r\nUser:"), std::string::npos)
      << log.Report(1);
  EXPECT_TRUE(log.Report(1).ends_with("\r\n\r\n\r\n"));
  EXPECT_TRUE(FieldEquals("3.5", "word\r\n\r\nkey: value", log.Report(0)));
  EXPECT_FALSE(FieldEquals("2.7", "AAA", log.Report(0)));
  EXPECT_EQ(log.FindDuplicate({"2.7"}, {"BBBB"}), 1);
  EXPECT_EQ(log.FindDuplicate({"2.7"}, {"CCCC"}), -1);
  EXPECT_EQ(ExceptionGroupCells(log.Report(0)), std::vector<std::string>{"Body.cpp|TWave|Step|215[3]"});
}

// A report of an older version, laid out as it kept its notes: header, call stack without thread
// groups, modules, registers, stack and dump, then the notes' own section.
std::string OldReport(const std::string& version, const std::string& notes) {
  return "ZuroriZod " + version +
         "\r\n\r\nException:\r\n-------------\r\n  2.7 ID: 1A2B\r\n\r\n"
         "Call Stack Information:\r\n----------\r\n|Address|Module|Unit|Class|Procedure|Line|\r\n----------\r\n"
         "|0000000000401000|demo|Body.cpp|TWave|Step|215[3]|\r\n----------\r\n\r\n"
         "Modules Information:\r\n----------\r\n|Handle|Name|Description|Version|Size|Modified|Path|\r\n"
         "----------\r\n|0000000000400000|demo|Wave|1.0|12|2010-12-01 08:30:00|/opt|\r\n----------\r\n\r\n"
         "Registers:\r\n----------\r\nRAX: 000000000000000A\r\n\r\n"
         "Stack:                               Memory Dump:\r\n----------   ----------\r\n"
         "000000007FFC0000: 0000000000001000\r\n\r\n"
         "Request:\r\n--------\r\n" +
         notes + "\r\n\r\n";
}

TEST_F(LogFiles, OlderReportsExportTheirReproduceNotes) {
  // The notes run from the line under the third title after the modules table to the next empty
  // line, every character of them; from 5.0 on the notes live in the header instead.
  struct TCase {
    const char* Version;
    const char* Notes;
    const char* Expected;
  };
  const TCase cases[] = {
      {"4.5.1", "Click twice & wait.", "<HoToReproduce Text=\"Click twice &#038; wait.\"/>\r\n"},
      {"4.9", "First.\r\nThen <this>.", "<HoToReproduce Text=\"First.&#013;&#010;Then &#060;this&#062;.\"/>\r\n"},
      {"5.0", "Click twice.", ""},
      {"6.0.20", "Click twice.", ""},
  };
  for (const TCase& c : cases) {
    TLogFile log("", true);
    log.LoadFromText(OldReport(c.Version, c.Notes) + "\r\n\r\n");
    ASSERT_EQ(log.ReportCount(), 1) << c.Version;
    EXPECT_EQ(log.ReproduceToXml(0), c.Expected) << c.Version;
    const std::string xml = log.ReportToXml(0);
    // The notes close the report's element, after the CPU.
    if (*c.Expected)
      EXPECT_TRUE(xml.ends_with("  " + std::string(c.Expected) + "</Log>\r\n")) << xml;
    else
      EXPECT_EQ(xml.find("HoToReproduce"), std::string::npos) << c.Version;
  }
  // A report without the notes' section gives an empty text.
  TLogFile bare("", true);
  bare.LoadFromText(MakeReport("AAAA") + "\r\n\r\n");
  EXPECT_EQ(bare.ReproducePart(0), "");
}

// A call-stack row as the lookup writes it for a module whose names it could not decipher: "?",
// the unit's language mark "p", and each name's Base64 form, enciphered under the password "pw".
std::string Enciphered(const std::string& name) {
  SetCipherPassword("pw");
  std::string raw = name;
  EncryptBuffer(raw.data(), raw.data(), raw.size());
  return Base64EncodeString(raw);
}

TEST_F(LogFiles, EncipheredNamesAreDecipheredWithTheLogsPassword) {
  struct TCase {
    const char* Name;
    std::string Unit, Class, Procedure;
    std::string Password, Key;
    std::string Expected;  // Unit, Class and Procedure of the exported row
  };
  const std::string unit = "?p" + Enciphered("Body"), cls = "?" + Enciphered("TWave"), proc = "?" + Enciphered("Step");
  const TCase cases[] = {
      {"the program's unit gets its extension", unit, cls, proc, "pw", "pw",
       "Unit=\"Body.cpp\" Class=\"TWave\" Procedure=\"Step\""},
      {"another language's unit gets the other one", "?c" + Enciphered("Body"), cls, proc, "pw", "pw",
       "Unit=\"Body.c\" Class=\"TWave\" Procedure=\"Step\""},
      {"a unit with an extension keeps it", "?p" + Enciphered("Body.h"), "", "?" + Enciphered("@Init"), "pw", "pw",
       "Unit=\"Body.h\" Class=\"\" Procedure=\"_Init\""},
      {"a procedure holding its class", unit, "", "?" + Enciphered("TWave.Step"), "pw", "pw",
       "Unit=\"Body.cpp\" Class=\"TWave\" Procedure=\"Step\""},
      {"another key gives no names: the cells stay", unit, cls, proc, "pw", "other",
       "Unit=\"" + unit + "\" Class=\"" + cls + "\" Procedure=\"" + proc + "\""},
      {"without a password nothing is deciphered", unit, cls, proc, "", "pw",
       "Unit=\"" + unit + "\" Class=\"" + cls + "\" Procedure=\"" + proc + "\""},
  };
  for (const TCase& c : cases) {
    std::string report = MakeReport("AAAA");
    const std::string plain = "|Body.cpp|TWave|Step|";
    report.replace(report.find(plain), plain.size(), "|" + c.Unit + "|" + c.Class + "|" + c.Procedure + "|");
    TLogFile log("", true);
    log.LoadFromText(report + "\r\n\r\n");
    log.Password = c.Password;
    SetCipherPassword(c.Key);
    const std::string xml = log.CallStackToXml(0);
    EXPECT_NE(xml.find("Module=\"demo\" " + c.Expected + " Number=\"215\""), std::string::npos) << c.Name << "\n"
                                                                                                << xml;
  }
}

// A header value read back from the report: its lines sit under the value, so a line of it that
// ends in ":" (a message naming what follows) stays part of the value and is no item of its own.
TEST_F(LogFiles, TheXmlHeaderKeepsEveryLineOfAValue) {
  struct TCase {
    const char* Value;
    const char* ExpectedLines;  // the General element's Line children
  };
  const TCase cases[] = {
      {"Cannot open file:\n/tmp/wave.dat",
       "<Line ID=\"2.1\" Label=\"Message\" Value=\"Cannot open file:&#013;&#010;/tmp/wave.dat\"/>"
       "<Line ID=\"2.2\" Label=\"Type\" Value=\"EInOutError\"/>"},
      {"Reason:\nDisk full:\n\nretry: no",
       "<Line ID=\"2.1\" Label=\"Message\" Value=\"Reason:&#013;&#010;Disk full:&#013;&#010;&#013;&#010;retry: no\"/>"
       "<Line ID=\"2.2\" Label=\"Type\" Value=\"EInOutError\"/>"},
      {"one line",
       "<Line ID=\"2.1\" Label=\"Message\" Value=\"one line\"/>"
       "<Line ID=\"2.2\" Label=\"Type\" Value=\"EInOutError\"/>"},
      {"", "<Line ID=\"2.1\" Label=\"Message\" Value=\"\"/><Line ID=\"2.2\" Label=\"Type\" Value=\"EInOutError\"/>"},
  };
  for (const TCase& c : cases) {
    TLogItem item(1);
    item.AddHeader("Exception");
    item.AddField("Message", c.Value, true);
    item.AddField("Type", "EInOutError", true);
    std::string header;
    item.Finish(header);
    const std::string table = MakeReport("AAAA");
    TLogFile log("", true);
    log.LoadFromText("ZuroriZod 6.0.20\r\n\r\n" + header + "\r\n" + table.substr(table.find("Call Stack ")) +
                     "\r\n\r\n");
    ASSERT_EQ(log.ReportCount(), 1) << c.Value;
    std::string xml = log.HeaderToXml(0);
    std::erase(xml, '\r');
    std::erase(xml, '\n');
    for (size_t blanks; (blanks = xml.find("  ")) != std::string::npos;) xml.erase(blanks, 2);
    EXPECT_EQ(xml,
              std::string("<General><Group ID=\"2\" Label=\"Exception\">") + c.ExpectedLines + "</Group></General>")
        << c.Value;
  }
}

TEST_F(LogFiles, AWriterKilledHalfwayLeavesTheOldLogWhole) {
  {
    TLogFile log(Name, false);
    log.AddReport(MakeReport("AAAA"), -1);
    log.SaveToFile();
  }
  const std::string before = FileText();
  const pid_t child = fork();
  if (child == 0) {
    TLogFile::OnHalfWritten = [] {
      _exit(3);
      return true;
    };
    TLogFile writer(Name, false);
    writer.AddReport(MakeReport("BBBB"), -1);
    writer.SaveToFile();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(FileText(), before);
  // The lock died with the writer: the next save goes through.
  TLogFile next(Name, false);
  next.AddReport(MakeReport("CCCC"), -1);
  next.SaveToFile();
  EXPECT_EQ(TLogFile(Name, true).ReportCount(), 2);
}

TEST_F(LogFiles, AFailedWriteRaisesAndKeepsTheFile) {
  WriteFile(MakeReport("AAAA") + "\r\n\r\n\r\n");
  const std::string before = FileText();
  TLogFile::OnHalfWritten = [] { return false; };
  TLogFile log(Name, false);
  log.AddReport(MakeReport("BBBB"), -1);
  EXPECT_THROW(log.SaveToFile(), EInOutError);
  EXPECT_EQ(FileText(), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder)) ++files;
  EXPECT_EQ(files, 2u) << "the log and its lock file, no temporary file";
}

// The reporter's own use of the log, with the reporter running for its options and events.
class ReportLog : public LogFiles {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() { StopReporterUnits(); }
  void SetUp() override {
    LogFiles::SetUp();
    ReportOptions().LogFolder = Name;
    ReportOptions().LogFlags = 0x31;
    ReportOptions().WriteLogFile = 1;
    // A report made before by another test may have kept itself in its log: not these reports.
    Report().AlreadyLogged = 0;
    Report().KeptInLog = 0;
    GlobalEvents() = TZuroriZodEvents{};
  }
  void TearDown() override {
    GlobalEvents() = TZuroriZodEvents{};
    ReportOptions().Assign(&CurrentZuroriZodOptions());
    LogFiles::TearDown();
  }
};

TEST_F(ReportLog, ADuplicateIsCountedOnlyWhenRaisedAtTheSamePlace) {
  {
    TLogFile log(Name, false);
    log.AddReport(MakeReport("AAAA", "Elsewhere"), -1);
    log.AddReport(MakeReport("AAAA"), -1);
    log.AddReport(MakeReport("BBBB"), -1);
    log.SaveToFile();
  }
  Report().ExceptionId = "AAAA";
  Report().BugReportText = MakeReport("AAAA");
  CheckDuplicateInLog(Report(), true);
  EXPECT_TRUE(Report().AlreadyLogged);
  TLogFile after(Name, true);
  EXPECT_EQ(after.ReadField("2.8", 0), "1");
  EXPECT_EQ(after.ReadField("2.8", 1), "2");
  EXPECT_EQ(after.ReadField("2.8", 2), "1");
  Report().BugReportText = MakeReport("AAAA", "Other");
  CheckDuplicateInLog(Report(), false);
  EXPECT_FALSE(Report().AlreadyLogged) << "same id, another place";
  ReportOptions().LogFlags = 0x30;
  Report().AlreadyLogged = 1;
  CheckDuplicateInLog(Report(), true);
  EXPECT_FALSE(Report().AlreadyLogged);
}

// Every event is followed by the duplicate check: a handler before the saving that stores the
// same report (as another program of the same exception would) makes the save count nothing
// twice, and the report's own entry, once saved, is no duplicate of itself.
TEST_F(ReportLog, TheDuplicateCheckFollowsEveryEvent) {
  Report().ExceptionId = "AAAA";
  Report().BugReportText = MakeReport("AAAA");
  Report().KeptInLog = 0;
  const struct {
    const char* Name;
    bool StoredBeforeSaving;
    int32_t Reports;
    bool Duplicate;
  } cases[] = {{"stored meanwhile", true, 1, true}, {"first of its kind", false, 1, false}};
  for (const auto& c : cases) {
    DeleteFile(Name);
    Report().AlreadyLogged = 0;
    Report().KeptInLog = 0;
    GlobalEvents().ExceptionActionNotify = [&](TZuroriZodExceptionRecord*, int32_t action, bool&) {
      if (action != 2 || !c.StoredBeforeSaving) return;
      TLogFile other(Name, false);
      other.AddReport(MakeReport("AAAA"), -1);
      other.SaveToFile();
    };
    SaveLogFile(Report());
    EXPECT_EQ(TLogFile(Name, true).ReportCount(), c.Reports) << c.Name;
    EXPECT_EQ(Report().AlreadyLogged != 0, c.Duplicate) << c.Name;
  }
}

TEST_F(ReportLog, OneRetryWritesTwiceAndStoresTheReportOnce) {
  int writes = 0;
  TLogFile::OnHalfWritten = [&] { return ++writes > 1; };
  int errors = 0;
  GlobalEvents().ExceptionErrorNotify = [&](TZuroriZodExceptionRecord*, int32_t action, bool& retry) {
    EXPECT_EQ(action, 3);
    // The failure is the step's: its name in brackets before the text, with the log's code.
    EXPECT_EQ(LastReporterErrorMessage(), "[Log] Cannot write the log file " + Name);
    EXPECT_EQ(LastReporterErrorCode(), eeLogError);
    retry = ++errors == 1;
  };
  Report().BugReportText = MakeReport("AAAA");
  SaveLogFile(Report());
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(errors, 1);
  TLogFile log(Name, true);
  ASSERT_EQ(log.ReportCount(), 1);
  EXPECT_EQ(log.ReadField("2.7", 0), "AAAA");
}

TEST_F(ReportLog, TheUsersNotesReachTheReportsOwnEntryAfterwardsAndNoOther) {
  {
    // A log opened for writing holds its lock until it is freed.
    TLogFile writer(Name, false);
    writer.AddReport(MakeReport("OLD1"), -1);
    writer.AddReport(MakeReport("NEW1"), -1);
    writer.AddReport(MakeReport("OLD2"), -1);
    writer.SaveToFile();
  }
  const TLogFile before(Name, true);
  // The report as it was kept before its dialog; the dialog's notes then join its header.
  const std::string logged = MakeReport("NEW1");
  Report().BugReportText = logged;
  Report().CurrentExceptionRecord.ReportText = logged;
  Report().ReportHeaderText = logged.substr(0, logged.find("\r\nCall Stack"));
  ReportOptions().LogFlags |= 2;
  ReportOptions().ReproduceNotes = "Clicked New 2D twice.";
  AddReproduceNotes(Report());
  UpdateLoggedReport(Report(), logged);
  TLogFile after(Name, true);
  ASSERT_EQ(after.ReportCount(), 3);
  EXPECT_EQ(after.ReadField("8.1", 1), "Clicked New 2D twice.");
  EXPECT_EQ(after.ReadField("2.7", 1), "NEW1");
  EXPECT_EQ(after.Report(0), before.Report(0));
  EXPECT_EQ(after.Report(2), before.Report(2));
  // A report the log no longer holds changes nothing.
  const std::string text = FileText();
  UpdateLoggedReport(Report(), MakeReport("GONE"));
  EXPECT_EQ(FileText(), text);
}

TEST_F(ReportLog, ARefusedSaveWritesNothingButTheCopyHoldsTheLog) {
  WriteFile(MakeReport("OLD1") + "\r\n\r\n\r\n");
  ReportOptions().SendFlags |= 4;
  int errors = 0;
  GlobalEvents().ExceptionActionNotify = [](TZuroriZodExceptionRecord*, int32_t action, bool& execute) {
    if (action == 2) execute = false;
  };
  GlobalEvents().ExceptionErrorNotify = [&](TZuroriZodExceptionRecord*, int32_t, bool&) { ++errors; };
  Report().BugReportText = MakeReport("NEW1");
  SaveLogFile(Report());
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(TLogFile(Name, true).ReportCount(), 1);
  EXPECT_NE(Report().BugReportTextCopy.find("OLD1"), std::string::npos);
  EXPECT_NE(Report().BugReportTextCopy.find("NEW1"), std::string::npos);
}

// ---- Two programs reporting into one log ----

// Each save loads the log, adds its report and writes the log back: a save of the other program
// in between would be lost unless the three steps hold the log's lock together. The two writers
// save 50 reports each, starting together.
TEST_F(LogFiles, TwoProgramsReportingAtOnceKeepEveryReport) {
  constexpr int kRounds = 50;
  TProcessInformation writers[2];
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(CreateProcess({LOG_RACE_WRITER_PATH, Name, i == 0 ? "A" : "B", std::to_string(kRounds)}, writers[i]));
  WriteTextFile(Name + ".go", "");
  const uint64_t deadline = GetTickCount64() + 120000;
  for (TProcessInformation& writer : writers) {
    const uint64_t now = GetTickCount64();
    if (!WaitForProcess(writer, static_cast<uint32_t>(deadline > now ? deadline - now : 0))) {
      TerminateProcess(writer);
      ADD_FAILURE() << "a writer took longer than two minutes";
    }
    EXPECT_EQ(writer.ExitCode, 0u);
  }
  TLogFile log(Name, true);
  std::set<std::string> ids;
  for (int32_t i = 0; i < log.ReportCount(); ++i) ids.insert(log.ReadField("2.7", i));
  EXPECT_EQ(log.ReportCount(), 2 * kRounds);
  for (const char* prefix : {"A", "B"})
    for (int round = 0; round < kRounds; ++round)
      EXPECT_TRUE(ids.count(prefix + std::to_string(round))) << prefix << round << " was lost";
}

// The lock that guards a save lives beside the log only while the save holds it: afterwards the
// log stands alone.
TEST_F(LogFiles, ASaveLeavesNoLockFileBesideTheLog) {
  {
    TLogFile log(Name, false);
    ASSERT_TRUE(log.Locked());
    EXPECT_TRUE(FileExists(Name + ".lock"));
    log.AddReport(MakeReport("A1"), -1);
    log.SaveToFile();
  }
  EXPECT_FALSE(FileExists(Name + ".lock"));
  EXPECT_EQ(TLogFile(Name, true).ReportCount(), 1);
}

// A program whose log another program keeps locked longer than the wait does not wait for ever:
// it keeps each report in a file of its own beside the log and ends. Every load of the log shows
// those reports after the log's own, oldest first; the next save by a program that has the lock
// writes them into the log and removes the files.
TEST_F(LogFiles, ReportsAreKeptBesideALogLockedTooLongAndTakenInByTheNextSave) {
  WriteFile(MakeReport("OLD1") + "\r\n\r\n\r\n");
  const std::string before = FileText();
  {
    TFileLock held(Name + ".lock");
    ASSERT_TRUE(held.Held());
    TProcessInformation writer;
    ASSERT_TRUE(CreateProcess({LOG_RACE_WRITER_PATH, Name, "K", "2"}, writer));
    WriteTextFile(Name + ".go", "");
    const uint64_t started = GetTickCount64();
    if (!WaitForProcess(writer, 60000)) {
      TerminateProcess(writer);
      FAIL() << "the writer waited for the lock for a minute";
    }
    EXPECT_EQ(writer.ExitCode, 0u) << "a report kept aside is a report kept";
    EXPECT_GE(GetTickCount64() - started, 2u * TLogFile::kLockWaitMs) << "each save waited for the lock";
    EXPECT_EQ(FileText(), before) << "the locked log was written";
    const TLogFile view(Name, true);
    EXPECT_EQ(view.ReportsKeptAside().size(), 2u);
    ASSERT_EQ(view.ReportCount(), 3);
    EXPECT_EQ(view.ReadField("2.7", 0), "OLD1");
    EXPECT_EQ(view.ReadField("2.7", 1), "K0");
    EXPECT_EQ(view.ReadField("2.7", 2), "K1");
  }
  {
    TLogFile log(Name, false);
    ASSERT_TRUE(log.Locked());
    log.AddReport(MakeReport("NEW1"), -1);
    log.SaveToFile();
    EXPECT_TRUE(log.ReportsKeptAside().empty()) << "the files taken into the log stay";
  }
  const TLogFile saved(Name, true);
  ASSERT_EQ(saved.ReportCount(), 4);
  const char* const ids[] = {"OLD1", "K0", "K1", "NEW1"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(saved.ReadField("2.7", i), ids[i]) << i;
}

// A save that wrote the log but ended before it removed the files it took in leaves them: the
// next load does not show their reports twice.
TEST_F(LogFiles, AReportKeptAsideThatTheLogHoldsAlreadyIsShownOnce) {
  WriteFile(MakeReport("OLD1") + "\r\n\r\n\r\n");
  const TLogFile log(Name, true);
  log.KeepReportAside(MakeReport("OLD1"));
  log.KeepReportAside(MakeReport("NEW1"));
  const TLogFile view(Name, true);
  ASSERT_EQ(view.ReportCount(), 2);
  EXPECT_EQ(view.ReadField("2.7", 0), "OLD1");
  EXPECT_EQ(view.ReadField("2.7", 1), "NEW1");
}

}  // namespace
