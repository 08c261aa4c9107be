// The reporter's own failures: the call stack of the failure as its diagnostic log writes it,
// that log written next to the program when a debugger watches the program, and the offer to
// mail it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/RuntimeHooks.h"
#include "reporter/RepMain.h"
#include "reporter/RepSockets.h"
#include "tests/TestFiles.h"
#include "tests/platform/net/LoopbackServer.h"

namespace {

__attribute__((noinline)) void FailDeep() { throw EConvertError("deep failure"); }
__attribute__((noinline)) void CallFailDeep() {
  FailDeep();
  asm volatile("");  // the call is no tail call: its return address stays on the stack
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

bool IsHex(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// One item of the call-stack text: "NN $address - [module] file " and, for an item with a line,
// "- unit - class - procedure - line[offset]" (after an indent of 12 blanks for all but the
// first). The parts are filled in; false when the line has another form.
struct TStackLine {
  bool Indented = false;
  int Index = -1;
  std::string Unit, Line;
};
bool ParseStackLine(const std::string& text, TStackLine& out) {
  std::string rest = text;
  out.Indented = rest.rfind(std::string(12, ' '), 0) == 0;
  if (out.Indented) rest = rest.substr(12);
  if (rest.size() < 45 || !IsHex(rest.substr(0, 2)) || rest.substr(2, 2) != " $" || !IsHex(rest.substr(4, 16)) ||
      rest.substr(20, 4) != " - [" || !IsHex(rest.substr(24, 16)) || rest.substr(40, 2) != "] ")
    return false;
  out.Index = std::stoi(rest.substr(0, 2), nullptr, 16);
  const size_t blank = rest.find(' ', 42);
  if (blank == std::string::npos) return false;
  const std::string where = rest.substr(blank + 1);
  if (where.empty()) return true;
  // "- unit - class - procedure - line[offset]"
  std::vector<std::string> parts;
  for (size_t at = 2, next; at <= where.size(); at = next + 3) {
    next = where.find(" - ", at);
    if (next == std::string::npos) next = where.size();
    parts.push_back(where.substr(at, next - at));
  }
  if (where.rfind("- ", 0) != 0 || parts.size() != 4 || parts[3].find('[') == std::string::npos ||
      parts[3].back() != ']')
    return false;
  out.Unit = parts[0];
  out.Line = parts[3].substr(0, parts[3].find('['));
  return true;
}

class InternalFailure : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartReporterUnits(); }
  static void TearDownTestSuite() { StopReporterUnits(); }
};

// "NN $address - [module] file", then for an item with a line " - unit - class - procedure -
// line[offset]"; addresses in 16 digits, the items numbered from 00 in hexadecimal, and every
// line after the first indented by 12 blanks so that it stands under the first one's text.
TEST_F(InternalFailure, TheCallStackTextNumbersItsItemsWithFileAndLine) {
  std::string text;
  int line = 0;
  try {
    CallFailDeep();
  } catch (const Exception&) {
    text = InternalCallStackText(), line = __LINE__;
  }
  const std::vector<std::string> lines = CrLfLines(text);
  ASSERT_GE(lines.size(), 2u) << text;
  EXPECT_EQ(text.size(), text.rfind("\r\n") + 2) << "every line ends with CR LF";
  bool found = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    TStackLine item;
    ASSERT_TRUE(ParseStackLine(lines[i], item)) << "line " << i << ": '" << lines[i] << "'";
    EXPECT_EQ(item.Indented, i > 0) << lines[i];
    EXPECT_EQ(item.Index, static_cast<int>(i)) << lines[i];
    if (item.Unit == "InternalFailureTest.cpp" && item.Line == std::to_string(line)) found = true;
  }
  EXPECT_TRUE(found) << "no item at InternalFailureTest.cpp line " << line << ":\n" << text;
}

// Both tests below write the one log next to the test program; they take turns.
class TLogTurn {
 public:
  TLogTurn() : FFd(::open((ChangeFileExt(ProgramFileName(), ".log") + ".turn").c_str(), O_CREAT | O_RDWR, 0600)) {
    ::flock(FFd, LOCK_EX);
  }
  ~TLogTurn() { ::close(FFd); }
  TLogTurn(const TLogTurn&) = delete;
  TLogTurn& operator=(const TLogTurn&) = delete;

 private:
  int FFd;
};

const char* const kLabels[] = {"Version   : 6.0.20",
                               "Date      : ",
                               "OS        : ",
                               "RAD       : ",
                               "Dump      : ",
                               "Section   : RepTest.Section",
                               "LastExcept: ",
                               "Address   : $",
                               "Exception : EConvertError",
                               "Message   : deep failure",
                               "Call Stack: 00 $"};

// "Tue, 7 Dec 2010 17:58:31 +0100": each "A" a letter, "9" a digit, "+" a sign, the day of the
// month of one or two digits.
bool IsRfc822Date(const std::string& text) {
  const std::string day = text.size() > 6 && text[6] == ' ' ? "9" : "99";
  const std::string form = "Aaa, " + day + " Aaa 9999 99:99:99 +9999";
  if (text.size() != form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    const char c = text[i], f = form[i];
    const bool ok = f == 'A'   ? std::isupper(static_cast<unsigned char>(c))
                    : f == 'a' ? std::islower(static_cast<unsigned char>(c))
                    : f == '9' ? std::isdigit(static_cast<unsigned char>(c))
                    : f == '+' ? c == '+' || c == '-'
                               : c == f;
    if (!ok) return false;
  }
  return true;
}

// The eleven labelled lines of a failure thrown by FailDeep, the call stack on the last one. The
// dump holds the 32 bytes found at the address of the "Address" line, read here; the first is
// the call that threw: E8 (a call with a displacement) or FF (a call through a cell).
void ExpectFailureLog(const std::string& text) {
  const std::vector<std::string> lines = CrLfLines(text + "\r\n");
  ASSERT_GE(lines.size(), std::size(kLabels)) << text;
  for (size_t i = 0; i < std::size(kLabels); ++i) EXPECT_EQ(lines[i].rfind(kLabels[i], 0), 0u) << lines[i];
  EXPECT_TRUE(IsRfc822Date(lines[1].substr(12))) << lines[1];
  ASSERT_TRUE(IsHex(lines[7].substr(13, 16)) && lines[7].substr(29, 4) == " - [" && IsHex(lines[7].substr(33, 16)) &&
              lines[7].substr(49, 2) == "] ")
      << lines[7];
  const auto* at = reinterpret_cast<const unsigned char*>(std::stoull(lines[7].substr(13, 16), nullptr, 16));
  std::string dump;
  char item[8];
  for (int i = 0; i < 32; ++i) {
    std::snprintf(item, sizeof item, "$%02X ", at[i]);
    dump += item;
  }
  EXPECT_EQ(lines[4], "Dump      : " + dump);
  EXPECT_TRUE(at[0] == 0xE8 || at[0] == 0xFF) << lines[4];
  EXPECT_GT(lines.size(), std::size(kLabels)) << "the call stack has more than one item";
  EXPECT_EQ(lines[std::size(kLabels)].rfind("            01 $", 0), 0u) << text;
}

DECLARE_EXCEPTION(EStepAbort, EAbort)
DECLARE_EXCEPTION(EServerGone, DArarirSocketError)

// An abort and a socket error, of their own class or a class of theirs, are failures the
// reporter expects: even with a developer at hand no log is written and nobody is asked.
TEST_F(InternalFailure, AnAbortOrASocketErrorOfAnyClassIsNoInternalFailure) {
  TLogTurn turn;
  const std::string log = ChangeFileExt(ProgramFileName(), ".log");
  TTempFolder folder;
  const auto savedBox = DeliveryMessageBox;
  int boxes = 0;
  DeliveryMessageBox = [&boxes](const std::string&, const std::string&, UINT) {
    ++boxes;
    return IDNO;
  };
  WriteTextFile(folder / "status", "Name:\ttest\nTracerPid:\t4242\nUid:\t0\n");
  SetProcessStatusFile(folder / "status");
  const struct {
    const char* Name;
    std::function<void()> Raise;
    bool Logged;
  } cases[] = {
      {"an abort", [] { throw EAbort("stop"); }, false},
      {"a class of aborts", [] { throw EStepAbort("stop"); }, false},
      {"a socket error", [] { throw DArarirSocketError("gone"); }, false},
      {"a class of socket errors", [] { throw EServerGone("gone"); }, false},
      {"any other failure", [] { throw EConvertError("bad"); }, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(log);
    boxes = 0;
    try {
      c.Raise();
    } catch (const Exception&) {
      ReportInternalFailure("RepTest.Section");
    }
    EXPECT_EQ(!ReadTextFile(log).empty(), c.Logged) << c.Name;
    EXPECT_EQ(boxes, c.Logged ? 1 : 0) << c.Name;
  }
  std::filesystem::remove(log);
  SetProcessStatusFile("/proc/self/status");
  DeliveryMessageBox = savedBox;
}

// Under a real debugger (this test's process traces the child), a failure of the reporter's own
// leaves its log next to the program, and the developer is asked whether to mail it.
TEST(InternalFailureLog, UnderADebuggerTheLogNextToTheProgramHoldsTheFailure) {
  TLogTurn turn;
  const std::string log = ChangeFileExt(ProgramFileName(), ".log");
  std::filesystem::remove(log);
  const pid_t child = fork();
  if (child == 0) {
    // This test's process watches the child as a debugger would.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    StartReporterUnits();
    if (!IsDebuggerPresent()) _exit(3);
    std::string asked;
    DeliveryMessageBox = [&asked](const std::string&, const std::string& caption, UINT) {
      asked += caption + ";";
      return IDNO;
    };
    try {
      CallFailDeep();
    } catch (const Exception&) {
      ReportInternalFailure("RepTest.Section");
    }
    _exit(asked == "Probably internal bug;" ? 0 : 4);
  }
  int status = 0;
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status))
    ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(WSTOPSIG(status))));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this system lets no process watch another";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "3: no debugger seen; 4: not asked to mail the log";
  const std::string text = ReadTextFile(log);
  std::filesystem::remove(log);
  ExpectFailureLog(text);
}

// How the thread creation of the start below fails: as the C++ runtime's thread does (which the
// class library turns into its own exception), without memory, or in the class library itself.
enum class TStartFailure { NoThread, NoMemory, ClassLibrary };
TStartFailure gStartFailure = TStartFailure::NoThread;

void* FailingThreadCreate(TThread*) {
  switch (gStartFailure) {
    case TStartFailure::NoThread:
      throw std::system_error(EAGAIN, std::generic_category(), "no thread for the reporter");
    case TStartFailure::NoMemory:
      throw std::bad_alloc();
    case TStartFailure::ClassLibrary:
      break;
  }
  throw EThread("no thread for the reporter");
}

// A start that fails, however the failure is raised, is reported as the reporter's own failure
// in its start's section, and the program goes on without the reporter.
TEST(ReporterStart, AFailureOfAnyKindEndsOnlyTheStart) {
  const struct {
    TStartFailure failure;
    const char* message;
  } cases[] = {
      {TStartFailure::NoThread, "no thread for the reporter"},
      {TStartFailure::NoMemory, "std::bad_alloc"},
      {TStartFailure::ClassLibrary, "no thread for the reporter"},
  };
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      ::close(fds[0]);
      ::dup2(fds[1], STDERR_FILENO);
      gStartFailure = c.failure;
      TRuntimeHooks hooks;
      hooks.ThreadCreate = FailingThreadCreate;
      SetRuntimeHooks(hooks);
      try {
        StartReporterUnits();
      } catch (...) {
        _exit(5);
      }
      _exit(IsReporterRunning() ? 6 : 0);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "5: the failure left the start; 6: the reporter runs\n" << output;
    EXPECT_NE(output.find("[ERROR] - Section: RepMain.Init"), std::string::npos) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.message << "\n" << output;
  }
}

// The developer's answer and the mail, with the debugger seen through a process status that
// names a tracer; the user's mail program stands in as a script that notes its arguments.
TEST_F(InternalFailure, UnderADebuggerTheLogIsOfferedAndMailedToTheReportersMakers) {
  TLogTurn turn;
  const std::string log = ChangeFileExt(ProgramFileName(), ".log");
  TTempFolder folder;
  const std::string path = GetEnvironmentVariable("PATH");
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string savedData = data ? data : "";
  setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
  setenv("PATH", folder.Path().c_str(), 1);
  SetEnvironmentVariable("PATH", folder.Path());
  const auto savedBox = DeliveryMessageBox;
  struct TBox {
    std::string Text, Caption;
    UINT Flags;
  };
  std::vector<TBox> boxes;
  int answer = IDNO;
  DeliveryMessageBox = [&](const std::string& text, const std::string& caption, UINT flags) {
    boxes.push_back({text, caption, flags});
    return boxes.size() == 1 ? answer : IDOK;
  };
  const std::string subject = "ZuroriZod 6.0.20 critical bug.";
  const std::string question =
      "Error: 'deep failure'\r\n\r\nThis is an internal ZuroriZod bug.\r\nDo you want to send the bug information "
      "to ZuroriZod author?";
  const std::string manual = "Cannot connect with your email client.\r\nSend manually the \"" + log +
                             "\" file to the reporter-support@tarvolin.invalid email address, after click on OK "
                             "button to close this box.";
  const struct {
    const char* Name;
    const char* Tracer;
    int Answer;
    int MailProgram;  // its exit code; -1: none installed
    bool Logged;
    std::vector<std::string> Boxes;  // captions
    bool Mailed;
  } cases[] = {
      {"no debugger", "0", IDYES, 0, false, {}, false},
      {"declined", "4242", IDNO, 0, true, {"Probably internal bug"}, false},
      {"mailed", "4242", IDYES, 0, true, {"Probably internal bug"}, true},
      {"the mail program fails", "4242", IDYES, 3, true, {"Probably internal bug", "Information"}, true},
      {"no mail program", "4242", IDYES, -1, true, {"Probably internal bug", "Information"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteTextFile(folder / "status", std::string("Name:\ttest\nTracerPid:\t") + c.Tracer + "\nUid:\t0\n");
    SetProcessStatusFile(folder / "status");
    std::filesystem::remove(folder / "xdg-email");
    std::filesystem::remove(folder / "xdg-email.args");
    if (c.MailProgram >= 0) {
      WriteTextFile(folder / "xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                              (folder / "xdg-email.args") + "\nexit " + std::to_string(c.MailProgram) +
                                              "\n");
      std::filesystem::permissions(folder / "xdg-email", std::filesystem::perms::owner_all);
    }
    std::filesystem::remove(log);
    boxes.clear();
    answer = c.Answer;
    try {
      CallFailDeep();
    } catch (const Exception&) {
      ReportInternalFailure("RepTest.Section");
    }
    SetProcessStatusFile("/proc/self/status");
    const std::string text = ReadTextFile(log);
    EXPECT_EQ(!text.empty(), c.Logged);
    if (c.Logged) ExpectFailureLog(text);
    std::vector<std::string> captions;
    for (const auto& box : boxes) captions.push_back(box.Caption);
    EXPECT_EQ(captions, c.Boxes);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].Text, question);
      EXPECT_EQ(boxes[0].Flags, 0x242014u);  // MB_YESNO, MB_ICONERROR, task-modal, top-most, service
    }
    if (boxes.size() > 1) {
      EXPECT_EQ(boxes[1].Text, manual);
      EXPECT_EQ(boxes[1].Flags, 0x242030u);  // MB_OK, MB_ICONEXCLAMATION, task-modal, top-most, service
    }
    const std::string args = ReadTextFile(folder / "xdg-email.args");
    EXPECT_EQ(!args.empty(), c.Mailed) << args;
    if (c.Mailed) {
      // The mail program reads its attachment later: it gets a copy of the log, kept until the
      // program's next start.
      const std::string head = "--subject\n" + subject + "\n--body\n" + subject + "\n--attach\n";
      ASSERT_EQ(args.rfind(head, 0), 0u) << args;
      const std::string kept = args.substr(head.size(), args.find('\n', head.size()) - head.size());
      EXPECT_EQ(args.substr(head.size() + kept.size()), "\nreporter-support@tarvolin.invalid\n");
      EXPECT_EQ(ReadTextFile(kept), text);
      ClearHandedOffArchives();
      EXPECT_FALSE(std::filesystem::exists(kept));
    }
  }
  std::filesystem::remove(log);
  DeliveryMessageBox = savedBox;
  setenv("PATH", path.c_str(), 1);
  SetEnvironmentVariable("PATH", path);
  if (data)
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
