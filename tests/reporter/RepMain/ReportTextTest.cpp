// The report text: the numbered header sections, the whole report for a fixed input against a
// text worked out by hand, the layout's traps, and the custom sections inserted behind the header.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Lists.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain.h"

namespace {

// Ends each line with CR LF, the last one too, so an expected text closes with a line break and an
// empty string in the list stands for a blank line.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Finish hands the text out through its parameter. The string starts empty here, so the tests
// compare nothing but what this one call wrote.
std::string Finished(TLogItem& log) {
  std::string text;
  log.Finish(text);
  return text;
}

// The last argument of AddField says whether the item is shown. A hidden item still uses up its
// number, so Third stays 1.3, and a section whose items are all hidden loses its title and
// underline but keeps its place in the count: Network is section 3 though only two sections are
// printed.
TEST(LogItem, HiddenItemsKeepTheirNumbersAndEmptySectionsGo) {
  TLogItem log(0);
  log.AddHeader("Application");
  log.AddField("First", "a", true);
  log.AddField("Second", "b", false);
  log.AddField("Third", "c", true);
  log.AddHeader("Hidden");
  log.AddField("X", "x", false);
  log.AddHeader("Network");
  log.AddField("IP", "1", true);
  // ": " of "  1.1 First" at 11 and of "  1.3 Third" at 11; "  3.1 IP" keeps 8. Underlines of
  // the longest lines: 14 and 11.
  EXPECT_EQ(Finished(log), Lines({"Application:", "--------------", "  1.1 First: a", "  1.3 Third: c", "",
                                  "Network:", "-----------", "  3.1 IP: 1"}));
}

// The constructor's number is the count of sections that come before, so 1 makes the first header
// section 2. The value "12: 34" holds a separator of its own. Only the first ": " of a line is
// moved, so the value comes through unchanged.
TEST(LogItem, SeparatorsLineUpAtTheirFirstOccurrenceAndUnderlinesFitTheLongestLine) {
  TLogItem log(1);
  log.AddHeader("Exception");
  log.AddField("ID", "12: 34", true);
  log.AddField("Module Name", "demo", true);
  // "  2.2 Module Name" puts ": " at 17; the ID line gets 9 blanks before its first ": " and is
  // the longest (17 + 2 + 6 = 25).
  EXPECT_EQ(Finished(log),
            Lines({"Exception:", "-------------------------", "  2.1 ID         : 12: 34", "  2.2 Module Name: demo"}));
}

// The value's bare line feeds come out as CR LF. Inside a value an empty line is written as "."
// and a ": " as ":_", so that neither can be taken for the blank line between sections or for the
// separator of an item. The XML export further down turns both back.
TEST(LogItem, AMultiLineValueIsStoredUnderItsFirstLine) {
  TLogItem log(0);
  log.AddHeader("User");
  log.AddField("Privileges", "word\n\nkey: value", true);
  log.AddField("ID", "me", true);
  // ": " at 16; the continuation lines start at column 18, under "word"; the longest is
  // 18 + 10 = 28.
  EXPECT_EQ(Finished(log), Lines({"User:", "----------------------------", "  1.1 Privileges: word",
                                  "                  .", "                  key:_value", "  1.2 ID        : me"}));
}

// Restart makes the same log usable again after Finish and begins the numbering anew: section B is
// 1 and not 2, and nothing of section A is left in the text. The underline is 10 long, the length
// of "  1.1 y: 2".
TEST(LogItem, AllSectionsEmptyGiveNoText) {
  TLogItem log(0);
  log.AddHeader("A");
  log.AddField("x", "1", false);
  EXPECT_EQ(Finished(log), "");
  log.Restart();
  log.AddHeader("B");
  log.AddField("y", "2", true);
  EXPECT_EQ(Finished(log), Lines({"B:", "----------", "  1.1 y: 2"}));
}

// The fixed input of the whole report and of the traps below.
class ReportText : public ::testing::Test {
 public:
  // Runs before each test of the fixture and again from the loop in TrapsOfTheLayout, so whatever
  // a case there changes has to be set again here. The stack items are added to what the list
  // already holds, while the other values are overwritten.
  void SetUp() override {
    // Both bits are on for the whole report. The trap cases take away one at a time: without 0x10
    // the module and process tables shrink to their titles, without 0x20 the assembler and
    // register parts do.
    Options.LogFlags = 0x30;
    Options.StackFlags = 0;
    // The mask chooses which header items are printed, whatever values they have. 2.6 and 6.1 are
    // given values below and still do not appear: the golden text goes from 2.5 to 2.7 and has no
    // section 6.
    Options.ReportFieldMask = {0xC3, 0x34, 0x28, 0x02, 0x00, 0x02};
    Demo.Handle = 0x400000, Demo.Name = "/opt/wave/demo", Demo.Description = "Wave demo", Demo.Version = "1.2.3.4";
    // A date is a number of days and a time a fraction of a day, so the sum is one moment. The
    // module table prints it as 2010-12-01 08:30:00.
    Demo.Size = 123456, Demo.FileWriteTime = EncodeDate(2010, 12, 1) + EncodeTime(8, 30, 0, 0);
    Libc.Handle = 0x7F0000001000, Libc.Name = "/lib/libc.so.6", Libc.Size = 2000000;
    Libc.FileWriteTime = EncodeDate(2010, 11, 2) + EncodeTime(23, 5, 9, 0);
    // The flags after the thread's number are the live stack and the exception's item. This item
    // opens the group "*Exception Thread: ID=100", and the next one, live and of the same thread,
    // joins it without a header of its own.
    Item(100, 1, 1, &Demo, 0x4011A0, "Body.cpp", "TWave", "Step", 215, 3);
    Item(100, 1, 0, &Demo, 0x401200, "Main.cpp", "", "main", 12, 0);
    // Item gives detail level 4; lowering it to 2 keeps this call out of the report, so the golden
    // table has no __libc_start_main. The clone item below also has no unit or line but stays at
    // level 4, and is listed with those cells blank.
    Item(100, 1, 0, &Libc, 0x7F0000002000, "", "", "__libc_start_main", 0, 0).DetailLevel = 2;
    // The same thread with the live flag off: these are the calls that led to the thread's start,
    // printed under "Calling Thread" directly behind the exception's group.
    Item(100, 0, 0, &Demo, 0x401300, "Threads.cpp", "TPool", "Start", 40, 1);
    Item(200, 1, 0, &Libc, 0x7F0000003000, "", "", "clone", 0, 0);
    // LeakItem decides the header before the live flag does: although the live flag is 1, the
    // group is headed "+Memory Leak" with the type, total size and count in place of a thread's
    // facts.
    TCallStackItem& leak = Item(0, 1, 0, &Demo, 0x401400, "Leak.cpp", "", "MakeList", 7, 2);
    leak.LeakItem = 1, leak.LeakTypeName = "TStringList", leak.LeakTotalSize = 120, leak.LeakCount = 2;
    Processes = {{4242, "/usr/bin/wave", "", "", 16384, 10485760, 3}, {1, "/sbin/init", "", "", 32, 0, 0}};
    // The registers set here have values that tell them apart, so a name printed with another
    // register's value shows up. RBX, RCX, RDX and RSI are left alone and print as zeros. RIP is
    // also the exception's address and the address of the first stack item.
    Context.Rax = 0xA, Context.Rdi = 0xDEADBEEF, Context.Rsp = 0x7FFC0000, Context.Rip = 0x4011A0;
    Context.Rbp = 0x7FFC0100, Context.R8 = 8, Context.R9 = 9, Context.R10 = 10, Context.R11 = 11;
    Context.R12 = 12, Context.R13 = 13, Context.R14 = 14, Context.R15 = 0xF15;
    // Sixteen slots of 8 bytes with the values 0x1000 to 0x100F. Each dump line prints one slot as
    // a 64-bit number, so the addresses go up by 8: 7FFC0008 holds 1001.
    for (size_t k = 0; k < 16; ++k) {
      const uint64_t slot = 0x1000 + k;
      std::memcpy(StackBytes + 8 * k, &slot, 8);
    }
    // Each byte value occurs once, in 16 rows of 16. The character column thus shows the whole
    // rule: 0x20 to 0x7E print as themselves, and the rest, 0x7F included, as a dot.
    for (size_t i = 0; i < 256; ++i) CodeBytes[i] = static_cast<uint8_t>(i);

    In.Options = &Options;
    // 3.5 is the awkward value: it has a blank line, a ": " in its last line and a line break at
    // its end. The report writes the first as ".", the second as ":_" and drops the third.
    const std::map<std::string, std::string> values = {{"1.1", "Tue, 7 Dec 2010 17:58:31 +0100"},
                                                       {"1.2", "demo - (Wave demo)"},
                                                       {"2.1", "Tue, 7 Dec 2010 17:59:00 +0100"},
                                                       {"2.2", "00000000004011A0"},
                                                       {"2.5", "EAccessViolation"},
                                                       {"2.6", "Access violation."},
                                                       {"2.7", "1A2B"},
                                                       {"2.8", "1"},
                                                       {"3.5", "cap_net_raw - ON\r\n\r\ncap_chown: yes\r\n"},
                                                       {"4.1", "TWaveForm"},
                                                       {"5.1", "host"},
                                                       {"6.1", "Linux"},
                                                       {"7.1", "010.000.000.001"}};
    // HeaderItemRow turns a printed number such as "3.4" into a row index (19). It answers -1 for
    // a number that does not exist, which would index far outside the values here, so the keys
    // above must be real items.
    for (const auto& [key, value] : values) In.Values[static_cast<size_t>(HeaderItemRow(key))] = value;
    // 4.1 has a value, but section 4 is left out as long as this is false. One trap case turns it
    // on.
    In.ShowActiveControls = false;
    In.Stack = &Stack;
    In.ThreadFacts = [](uint32_t id) {
      if (id == 100) return TReportThreadFacts{true, 0, "", true};
      if (id == 200) return TReportThreadFacts{true, -1, "TWorker", false};
      return TReportThreadFacts{};
    };
    In.Modules = {&Demo, &Libc};
    In.Processes = &Processes;
    In.Context = &Context;
    In.ExceptionAddress = 0x4011A0;
    In.StackPointer = 0x7FFC0000;
    // Only reads that begin exactly at the stack pointer or the exception's address succeed, and
    // only up to the size of the array; a read from elsewhere fails like unreadable memory. The
    // comma operator makes each branch copy first and then return true.
    In.ReadMemory = [this](uintptr_t address, void* out, size_t count) {
      if (address == 0x7FFC0000 && count <= sizeof StackBytes) return std::memcpy(out, StackBytes, count), true;
      if (address == 0x4011A0 && count <= sizeof CodeBytes) return std::memcpy(out, CodeBytes, count), true;
      return false;
    };
    // The title goes out through the parameter with its underline already under it, and the lines
    // are the return value. The address is ignored, so the text is the same for whichever address
    // is asked.
    In.AssemblerSection = [](uintptr_t, std::string& title) {
      title = "Assembler Information:\r\n----------------------";
      return std::string("0000000000401199  mov rax, [rdi]\r\n");
    };
  }
  // Adds one item to the stack list, which takes over its ownership. The returned reference lets
  // the caller change fields that have no parameter, such as the detail level or the leak's data.
  // It must not be used after Stack.Clear.
  TCallStackItem& Item(uint32_t thread, uint8_t live, uint8_t exception, TZuroriZodModuleInfo* module,
                       uintptr_t address, const char* unit, const char* cls, const char* proc, uint32_t line,
                       uint32_t offset) {
    auto item = std::make_unique<TCallStackItem>();
    item->DetailLevel = 4, item->Module = module, item->ThreadId = thread, item->LiveStack = live;
    item->ExceptionItem = exception, item->Address = address, item->UnitName = unit, item->ClassName = cls;
    item->ProcedureName = proc, item->Line = line, item->LineOffset = offset;
    TCallStackItem& ref = *item;
    Stack.Add(std::move(item));
    return ref;
  }
  TZuroriZodModuleOptions Options{""};
  TZuroriZodModuleInfo Demo, Libc;
  TZuroriZodStackList Stack;
  TZuroriZodProcessesList Processes;
  TContext Context;
  uint8_t StackBytes[128] = {}, CodeBytes[256] = {};
  // Holds pointers to the members above and not copies of them. A test can therefore change
  // Options, Stack or Context after SetUp, and ComposeBugReport sees the change.
  TReportInput In;
};

// Generated from the layout rules by hand-written arithmetic (see the widths in the comments).
const char* const kGoldenReport[] = {
    "ZuroriZod 6.0.20",
    "",
    "Application:",
    "------------------------------------------------------",
    "  1.1 Start Date      : Tue, 7 Dec 2010 17:58:31 +0100",
    "  1.2 Name/Description: demo - (Wave demo)",
    "",
    "Exception:",
    "---------------------------------------------",
    "  2.1 Date   : Tue, 7 Dec 2010 17:59:00 +0100",
    "  2.2 Address: 00000000004011A0",
    "  2.5 Type   : EAccessViolation",
    "  2.7 ID     : 1A2B",
    "  2.8 Count  : 1",
    "",
    "User:",
    "----------------------------------",
    "  3.5 Privileges: cap_net_raw - ON",
    "                  .",
    "                  cap_chown:_yes",
    "",
    "Computer:",
    "----------------",
    "  5.1 Name: host",
    "",
    "Network:",
    "---------------------------------",
    "  7.1 IP Address: 010.000.000.001",
    "",
    "Call Stack Information:",
    "----------------------------------------------------------------------",
    "|Address         |Module   |Unit       |Class|Procedure/Method|Line  |",
    "----------------------------------------------------------------------",
    "|*Exception Thread: ID=100; Priority=0; Class=; [Main]               |",
    "|--------------------------------------------------------------------|",
    "|00000000004011A0|demo     |Body.cpp   |TWave|Step            |215[3]|",
    "|0000000000401200|demo     |Main.cpp   |     |main            |12[0] |",
    "|--------------------------------------------------------------------|",
    "|Calling Thread: ID=100; Priority=0; Class=; [Main]                  |",
    "|--------------------------------------------------------------------|",
    "|0000000000401300|demo     |Threads.cpp|TPool|Start           |40[1] |",
    "|--------------------------------------------------------------------|",
    "|                                                                    |",
    "|Running Thread: ID=200; Priority=-1; Class=TWorker                  |",
    "|--------------------------------------------------------------------|",
    "|00007F0000003000|libc.so.6|           |     |clone           |      |",
    "|--------------------------------------------------------------------|",
    "|                                                                    |",
    "|+Memory Leak: Type=TStringList; Total size=120; Count=2             |",
    "|--------------------------------------------------------------------|",
    "|0000000000401400|demo     |Leak.cpp   |     |MakeList        |7[2]  |",
    "----------------------------------------------------------------------",
    "",
    "Modules Information:",
    "--------------------------------------------------------------------------------------",
    "|Handle          |Name     |Description|Version|Size   |Modified           |Path     |",
    "--------------------------------------------------------------------------------------",
    "|0000000000400000|demo     |Wave demo  |1.2.3.4|123456 |2010-12-01 08:30:00|/opt/wave|",
    "|00007F0000001000|libc.so.6|           |       |2000000|2010-11-02 23:05:09|/lib     |",
    "--------------------------------------------------------------------------------------",
    "",
    "Processes Information:",
    "----------------------------------------------------------------------",
    "|ID  |Name|Description|Version|Memory  |Priority    |Threads|Path    |",
    "----------------------------------------------------------------------",
    "|4242|wave|           |       |10485760|Below-Normal|3      |/usr/bin|",
    "|1   |init|           |       |0       |Normal      |??     |/sbin   |",
    "----------------------------------------------------------------------",
    "",
    "Assembler Information:",
    "----------------------",
    "0000000000401199  mov rax, [rdi]",
    "",
    "Registers:",
    "---------------------------------------------",
    "RAX: 000000000000000A   RDI: 00000000DEADBEEF",
    "RBX: 0000000000000000   RSI: 0000000000000000",
    "RCX: 0000000000000000   RSP: 000000007FFC0000",
    "RDX: 0000000000000000   RIP: 00000000004011A0",
    "RBP: 000000007FFC0100    R8: 0000000000000008",
    " R9: 0000000000000009   R10: 000000000000000A",
    "R11: 000000000000000B   R12: 000000000000000C",
    "R13: 000000000000000D   R14: 000000000000000E",
    "R15: 0000000000000F15",
    "",
    "Stack:                               Memory Dump:",
    "----------------------------------   "
    "-----------------------------------------------------------------------------------",
    "000000007FFC0000: 0000000000001000   00000000004011A0: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  "
    "................",
    "000000007FFC0008: 0000000000001001   00000000004011B0: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F  "
    "................",
    "000000007FFC0010: 0000000000001002   00000000004011C0: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F   "
    "!\"#$%&'()*+,-./",
    "000000007FFC0018: 0000000000001003   00000000004011D0: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  "
    "0123456789:;<=>?",
    "000000007FFC0020: 0000000000001004   00000000004011E0: 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F  "
    "@ABCDEFGHIJKLMNO",
    "000000007FFC0028: 0000000000001005   00000000004011F0: 50 51 52 53 54 55 56 57 58 59 5A 5B 5C 5D 5E 5F  "
    "PQRSTUVWXYZ[\\]^_",
    "000000007FFC0030: 0000000000001006   0000000000401200: 60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F  "
    "`abcdefghijklmno",
    "000000007FFC0038: 0000000000001007   0000000000401210: 70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F  "
    "pqrstuvwxyz{|}~.",
    "000000007FFC0040: 0000000000001008   0000000000401220: 80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F  "
    "................",
    "000000007FFC0048: 0000000000001009   0000000000401230: 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F  "
    "................",
    "000000007FFC0050: 000000000000100A   0000000000401240: A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF  "
    "................",
    "000000007FFC0058: 000000000000100B   0000000000401250: B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 BA BB BC BD BE BF  "
    "................",
    "000000007FFC0060: 000000000000100C   0000000000401260: C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF  "
    "................",
    "000000007FFC0068: 000000000000100D   0000000000401270: D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 DA DB DC DD DE DF  "
    "................",
    "000000007FFC0070: 000000000000100E   0000000000401280: E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF  "
    "................",
    "000000007FFC0078: 000000000000100F   0000000000401290: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  "
    "................",
    "",
};

// The widths follow from the longest cell or title of each column. For the call stack these are
// 16, 9, 11, 5, 16 and 6 ("215[3]"), 63 together, and with the 7 bars the rules are 70 long.
TEST_F(ReportText, AWholeReportIsLaidOutToTheCharacter) {
  std::string expected;
  // The break goes in front of each line but the first, so the empty string that closes the list
  // gives the report its final CR LF.
  for (size_t i = 0; i < std::size(kGoldenReport); ++i) expected += (i ? "\r\n" : "") + std::string(kGoldenReport[i]);
  const TBugReportTexts r = ComposeBugReport(In);
  // Compared line by line first, so that a difference names its line.
  const std::vector<std::string> want = SplitCrLfLines(expected), got = SplitCrLfLines(r.Text);
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
  // The loop stops at the shorter of the two texts. This comparison catches missing or surplus
  // lines at the end.
  EXPECT_EQ(r.Text, expected);
  // The header ends with a line break of its own, so the CR LF between the parts makes the blank
  // line before the call stack. The introduction checked next is kept apart: the text itself
  // begins with the line "ZuroriZod 6.0.20".
  EXPECT_TRUE(r.Text.starts_with(r.Header + "\r\n" + r.Sections));
  EXPECT_EQ(r.Intro,
            "An error has occurred during program execution.\r\nPlease read the following information for further "
            "details.\r\n\r\n");
}

TEST_F(ReportText, TrapsOfTheLayout) {
  // Change alters the fixture after SetUp has filled it and before the report is composed; Check
  // then sees the finished texts only.
  struct TCase {
    const char* Name;
    std::function<void(ReportText&)> Change;
    std::function<void(const TBugReportTexts&)> Check;
  };
  const TCase cases[] = {
      {"without 0x20 the report ends with the two titles", [](ReportText& t) { t.Options.LogFlags = 0x10; },
       [](const TBugReportTexts& r) {
         // The leading "-" is the end of the process table's bottom rule, which proves that
         // nothing else stands between that table and the two bare titles.
         EXPECT_TRUE(
             r.Text.ends_with("-\r\n\r\nAssembler Information:\r\n----------------------\r\n\r\n"
                              "Registers:\r\n----------\r\n\r\n"))
             << r.Text.substr(r.Text.size() - 120);
         // The input's callback would still deliver a line, so an empty text here shows that the
         // flag governs the assembler part too.
         EXPECT_EQ(r.AssemblerText, "");
       }},
      {"without 0x10 the tables are their titles alone", [](ReportText& t) { t.Options.LogFlags = 0x20; },
       [](const TBugReportTexts& r) {
         // The 70 dashes are the bottom rule of the call stack table, which does not depend on
         // 0x10. The other two underlines are as long as their titles with the colon: 20 for
         // "Modules Information:" and 22 for "Processes Information:".
         EXPECT_TRUE(r.Sections.ends_with("|\r\n" + std::string(70, '-') + "\r\n\r\nModules Information:\r\n" +
                                          std::string(20, '-') + "\r\n\r\nProcesses Information:\r\n" +
                                          std::string(22, '-') + "\r\n\r\n"));
       }},
      {"hiding the Message keeps ID at 2.7, and Network stays 7.1 behind empty sections", [](ReportText&) {},
       [](const TBugReportTexts& r) {
         EXPECT_NE(r.Header.find("\r\n  2.7 ID     : 1A2B\r\n"), std::string::npos);
         EXPECT_EQ(r.Header.find("2.6"), std::string::npos);
         EXPECT_EQ(r.Header.find("Operating System"), std::string::npos);
         EXPECT_NE(r.Header.find("\r\n  7.1 IP Address: "), std::string::npos);
       }},
      {"active controls are shown for a windowed program", [](ReportText& t) { t.In.ShowActiveControls = true; },
       [](const TBugReportTexts& r) {
         // The underline has the length of its only item: 6 for the indented number with its
         // blank, 10 for "Form Class", 2 for the separator and 9 for "TWaveForm" make 27.
         EXPECT_NE(r.Header.find("Active Controls:\r\n---------------------------\r\n  4.1 Form Class: TWaveForm\r\n"),
                   std::string::npos);
       }},
      {"no saved context gives ???? registers; no readable stack gives no dump",
       [](ReportText& t) {
         t.In.Context = nullptr;
         // ReadMemory knows no address 8, so the stack read fails. The code bytes at the
         // exception's address could still be read, but the dump beside the stack is left out as
         // well.
         t.In.StackPointer = 8;
       },
       [](const TBugReportTexts& r) {
         EXPECT_NE(r.Cpu.find("\r\nRAX: ????               RDI: ????            \r\n"), std::string::npos);
         EXPECT_NE(r.Cpu.find("\r\nR15: ????            \r\n"), std::string::npos);
         // Only the titles and rules are left. A stack line is 16 + 2 + 16 = 34 wide; a dump line
         // is 16 + 2 for the address, 47 for the bytes, 2 blanks and 16 characters, 83 in all.
         EXPECT_TRUE(r.Cpu.ends_with(std::string(34, '-') + "   " + std::string(83, '-') + "\r\n"));
       }},
      // The fault inside a library routine without a name: the lookup knows only the module.
      // The Line column is 5 wide without "215[3]" ("12[0]", "40[1]"); the others keep theirs.
      {"the exception's item heads its group and is listed however little is known of it",
       [](ReportText& t) {
         TCallStackItem& item = t.Stack.Items(0);
         item.DetailLevel = 1, item.UnitName = item.ClassName = item.ProcedureName = "", item.Line = 0;
       },
       [](const TBugReportTexts& r) {
         EXPECT_NE(r.Sections.find("\r\n|*Exception Thread: ID=100; Priority=0; Class=; [Main]"), std::string::npos);
         // If the poor item were dropped, the next live item of thread 100 would open an ordinary
         // running group. The absence of such a header shows that the exception's item still
         // leads.
         EXPECT_EQ(r.Sections.find("Running Thread: ID=100"), std::string::npos);
         EXPECT_NE(r.Sections.find("\r\n|00000000004011A0|demo     |           |     |                |     |\r\n"),
                   std::string::npos)
             << r.Sections;
       }},
      {"a long Handle title widens the handles", [](ReportText& t) { t.Options.Texts[126] = "Module Handle Value"; },
       [](const TBugReportTexts& r) {
         // The new title has 19 characters, more than the 16 digits of a handle. The column grows
         // to 19 and the handle is filled with zeros on the left, not with blanks.
         EXPECT_NE(r.Sections.find("\r\n|0000000000000400000|demo     |"), std::string::npos);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Puts back the flags, the active controls switch, the context and the stack pointer after the
    // case before. Options.Texts is not among the things it resets, so the case that changes a
    // title has to stay the last one.
    SetUp();
    c.Change(*this);
    c.Check(ComposeBugReport(In));
    // SetUp adds its items to the list. Without emptying it, Items(0) in a later case would still
    // be the item of an earlier one.
    Stack.Clear();
  }
}

// The second argument asks for the form used in the report. It adds the mark in front ("*" for an
// exception, "+" for a leak) and prints "Class=" even when the class is empty; the other form
// leaves out both.
TEST_F(ReportText, GroupHeadersCarryTheStarOnlyInTheReport) {
  const TReportThreadFacts main{true, 2, "", true};
  const TCallStackItem& exception = Stack.Items(0);
  EXPECT_EQ(StackGroupHeaderText(exception, true, Options, main),
            "*Exception Thread: ID=100; Priority=2; Class=; [Main]");
  EXPECT_EQ(StackGroupHeaderText(exception, false, Options, main), "Exception Thread: ID=100; Priority=2; [Main]");
  TCallStackItem negative;
  negative.LiveStack = 1, negative.ThreadId = 0xFFFFFFFF;
  EXPECT_EQ(StackGroupHeaderText(negative, false, Options, {}), "Running Thread: ID=0; Priority=??");
  TCallStackItem data;
  data.LeakItem = 1, data.LeakTypeName = "Data", data.LeakTotalSize = 100, data.LeakCount = 1;
  // The leak type "Data" is a fixed word that is replaced by the text of the options, here
  // "Bytes". A real type name such as TStringList is printed as it is.
  Options.Texts[106] = "Bytes";
  EXPECT_EQ(StackGroupHeaderText(data, false, Options, {}), "Memory Leak: Type=Bytes; Total size=100; Count=1");
}

TEST(ReportPieces, SmallTexts) {
  TCallStackItem item;
  EXPECT_EQ(LineCellText(item), "");
  item.Line = 215, item.LineOffset = 3;
  EXPECT_EQ(LineCellText(item), "215[3]");
  EXPECT_EQ(SectionTitle("Registers"), "Registers:\r\n----------\r\n\r\n");
  EXPECT_EQ(DisplayPathText("/usr/bin/wave"), "/usr/bin");
  // A file directly under the root keeps the slash, since cutting at the last one would leave an
  // empty path.
  EXPECT_EQ(DisplayPathText("/init"), "/");
  EXPECT_EQ(PriorityClassText(16384), "Below-Normal");
  EXPECT_EQ(PriorityClassText(33), "");
  EXPECT_EQ(ThreadCountText(0), "??");
  EXPECT_EQ(ReportDateText(EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 0)), "2026-01-02 03:04:05");
  EXPECT_EQ(HeaderItemRow("3.4"), 19);
  // The row and the mask bit of an item are different numbers: 3.4 is row 19 but bit 20. Code that
  // tests the mask has to go through MaskBit and must not use the row.
  EXPECT_EQ(HeaderItems()[19].MaskBit, 20);
  EXPECT_EQ(HeaderItemRow("7.6"), 46);
  EXPECT_EQ(HeaderItemRow("7.7"), -1);
  // The row is written into a buffer that already has its room, and the position moves on behind
  // it. "abcdef" is cut to 3 characters and "x" filled up to 2, so the row takes 10 of the 12
  // characters with its line break.
  std::string buffer(12, ' ');
  size_t position = 0;
  AppendTableRow(buffer, position, {"abcdef", "x"}, {3, 2});
  EXPECT_EQ(buffer.substr(0, position), "|abc|x |\r\n");
}

// The custom sections go behind the header into every copy of the report.
TEST(CustomSections, TwoInsertionsAreBothNumberedEightAndEmptyNotesAddNothing) {
  // This is the reporter's one global report and not a copy, so the texts set here stay in it
  // after the test.
  TReport& r = Report();
  r.ReportHeaderText = Lines({"ZuroriZod 6.0.20", "", "Application:", "--------------", "  1.1 Name: demo"});
  const std::string rest = "Call Stack Information:\r\n-\r\n|x|\r\n";
  r.BugReportText = r.ReportHeaderText + "\r\n" + rest;
  r.CurrentExceptionRecord.ReportText = r.BugReportText;
  // The 7 is the count of sections before the new one, so both insertions below come out as
  // section 8. An empty text returns without adding even the title.
  InsertCustomText(r, 7, "Request", "");
  EXPECT_EQ(r.BugReportText, r.ReportHeaderText + "\r\n" + rest);
  TStringList fields;
  fields.Add("Build=42");
  fields.Add(" Seat = left ");
  // A repeated name prints the value of its first occurrence, so this entry comes out as "8.3
  // Build: 42". The blanks around "Seat" and "left" are trimmed away.
  fields.Add("Build=43");
  InsertCustomFields(r, 7, "Custom Information", &fields);
  // The fields have already lengthened the header, and the new section goes to its end, so Request
  // stands behind Custom Information. The single item has no label, which leaves "8.1 : ".
  InsertCustomText(r, 7, "Request", "Click twice.");
  const std::string custom =
      Lines({"Custom Information:", "-----------------", "  8.1 Build: 42", "  8.2 Seat : left", "  8.3 Build: 42"});
  const std::string request = Lines({"Request:", "--------------------", "  8.1 : Click twice."});
  const std::string header = Lines({"ZuroriZod 6.0.20", "", "Application:", "--------------", "  1.1 Name: demo"}) +
                             "\r\n" + custom + "\r\n" + request;
  EXPECT_EQ(r.BugReportText, header + "\r\n" + rest);
  EXPECT_EQ(r.CurrentExceptionRecord.ReportText, r.BugReportText);
  EXPECT_EQ(r.BugReportTextCopy, r.BugReportText);
  // The header has to grow along with the report texts, because the next insertion looks for its
  // place behind it.
  EXPECT_EQ(r.ReportHeaderText, header);
}

// The XML export of a log holding the whole report, read back by an independent XML parser.
TEST_F(ReportText, TheXmlExportReadsTheReportBackWellFormed) {
  // The two bytes of the accented letter are valid UTF-8 and must survive the export. The
  // character 0x01 is not allowed in XML 1.0 at all, so the expected value has lost it.
  In.Values[static_cast<size_t>(HeaderItemRow("1.2"))] = "d\xc3\xa9mo\x01 - (Wave)";
  TLogFile log("", true);
  log.AddReport(ComposeBugReport(In).Text, -1);
  // The process number keeps test programs that run at the same time out of each other's folder.
  const std::string folder = ::testing::TempDir() + "xmlexport_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/log.xml";
  log.ExportXml(file);
  const std::string script = folder + "/read.py";
  // The stream is a temporary that is closed at the end of this statement, so the script is
  // complete on disk before Python starts. It prints line breaks inside values as visible \r and
  // \n, which keeps each element on one line of output.
  std::ofstream(script) << R"(import sys, xml.etree.ElementTree as ET
doc = ET.parse(sys.argv[1]).getroot()
def show(e, depth):
    attrs = ";".join("%s=%s" % (k, v.replace("\r", "\\r").replace("\n", "\\n")) for k, v in e.attrib.items())
    print("  " * depth + e.tag + " " + attrs)
    for c in e: show(c, depth + 1)
log = doc.find("Log")
print("version", log.get("Version"))
for g in log.find("General"): show(g, 0)
show(log.find("CallStack"), 0)
print(len(log.find("Modules")), len(log.find("Processes")), len(log.find("Assembler")))
cpu = log.find("CPU")
print(";".join("%s=%s" % kv for kv in cpu.find("Registers").attrib.items()))
show(cpu.find("Stack")[1], 0)
show(cpu.find("MemoryDump")[2], 0)
)";
  // Error output is joined to the normal output, so a parser's complaint ends up in the message of
  // the check on the exit status.
  FILE* pipe = popen(("python3 " + script + " " + file + " 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // A document that is not well formed makes the script end with an error, and so does a missing
  // python3. The test returns here in that case, and the folder with the log stays on disk.
  ASSERT_EQ(pclose(pipe), 0) << out;
  std::filesystem::remove_all(folder);
  // The privileges are back in their original form, with the blank line and "cap_chown: yes". A
  // parser turns raw line breaks in an attribute into blanks, so the export has to write them as
  // character references for them to arrive. The stack and dump lines at the end are picked by
  // index from zero: the second slot and the third row.
  const std::string expected =
      "version 6.0.20\n"
      "Group ID=1;Label=Application\n"
      "  Line ID=1.1;Label=Start Date;Value=Tue, 7 Dec 2010 17:58:31 +0100\n"
      "  Line ID=1.2;Label=Name/Description;Value=d\xc3\xa9mo - (Wave)\n"
      "Group ID=2;Label=Exception\n"
      "  Line ID=2.1;Label=Date;Value=Tue, 7 Dec 2010 17:59:00 +0100\n"
      "  Line ID=2.2;Label=Address;Value=00000000004011A0\n"
      "  Line ID=2.5;Label=Type;Value=EAccessViolation\n"
      "  Line ID=2.7;Label=ID;Value=1A2B\n"
      "  Line ID=2.8;Label=Count;Value=1\n"
      "Group ID=3;Label=User\n"
      "  Line ID=3.5;Label=Privileges;Value=cap_net_raw - ON\\r\\n\\r\\ncap_chown: yes\n"
      "Group ID=5;Label=Computer\n"
      "  Line ID=5.1;Label=Name;Value=host\n"
      "Group ID=7;Label=Network\n"
      "  Line ID=7.1;Label=IP Address;Value=010.000.000.001\n"
      "CallStack \n"
      "  ExceptionThread ID=100;Priority=0;Class=;MainThread=True\n"
      "    Line Address=00000000004011A0;Module=demo;Unit=Body.cpp;Class=TWave;Procedure=Step;Number=215;Offset=3\n"
      "    Line Address=0000000000401200;Module=demo;Unit=Main.cpp;Class=;Procedure=main;Number=12;Offset=0\n"
      "    CallingThread ID=100;Priority=0;Class=;MainThread=True\n"
      "      Line Address=0000000000401300;Module=demo;Unit=Threads.cpp;Class=TPool;Procedure=Start;Number=40;"
      "Offset=1\n"
      "  RunningThread ID=200;Priority=-1;Class=TWorker;MainThread=False\n"
      "    Line Address=00007F0000003000;Module=libc.so.6;Unit=;Class=;Procedure=clone;Number=;Offset=\n"
      "  RunningThread ID=TStringList;Priority=120;Class=2;MainThread=False\n"
      "    Line Address=0000000000401400;Module=demo;Unit=Leak.cpp;Class=;Procedure=MakeList;Number=7;Offset=2\n"
      "2 2 1\n"
      "RAX=000000000000000A;RDI=00000000DEADBEEF;RBX=0000000000000000;RSI=0000000000000000;RCX=0000000000000000;"
      "RSP=000000007FFC0000;RDX=0000000000000000;RIP=00000000004011A0;RBP=000000007FFC0100;R8=0000000000000008;"
      "R9=0000000000000009;R10=000000000000000A;R11=000000000000000B;R12=000000000000000C;R13=000000000000000D;"
      "R14=000000000000000E;R15=0000000000000F15\n"
      "Line Address=000000007FFC0008;Value=0000000000001001\n"
      "Line Address=00000000004011C0;Bytes=20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F;"
      "Chars= !\"#$%&'()*+,-./\n";
  EXPECT_EQ(out, expected);
}

// A log damaged where the register names stand: those names would become attribute names, so a
// register whose name is no name is left out rather than breaking the document.
TEST_F(ReportText, DamagedRegisterNamesAreLeftOutOfTheXml) {
  std::string text = ComposeBugReport(In).Text;
  // Three ways of not being a name: a control character, a markup character and a digit in front.
  // Each replacement is as long as the original, so the columns of the register block stay where
  // they were.
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"RDI:", "R\x01I:"}, {"RBX:", "R<X:"}, {"RSI:", "1SI:"}}) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  TLogFile log("", true);
  log.AddReport(text, -1);
  const std::string xml = log.AllToXml();
  EXPECT_NE(xml.find("RAX=\"000000000000000A\""), std::string::npos);
  EXPECT_NE(xml.find("RCX=\""), std::string::npos);
  // DEADBEEF is the value of RDI alone. Looking for it shows that the value goes together with the
  // damaged name, while RAX on the same line is kept.
  for (const char* gone : {"R\x01I", "R<X", "1SI", "DEADBEEF"}) EXPECT_EQ(xml.find(gone), std::string::npos) << gone;
}

}  // namespace
