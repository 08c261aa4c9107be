// The reporter's own failures: the call stack of the failure as its diagnostic log writes it,
// and that log written next to the program when a debugger watches the program.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "reporter/RepMain.h"
#include "tests/TestFiles.h"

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
  static void SetUpTestSuite() { InitializeReporterMainUnit(); }
  static void TearDownTestSuite() { FinalizeReporterMainUnit(); }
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

// Under a debugger, a failure of the reporter's own leaves its eleven labelled lines in a file
// next to the program, the call stack of the failure on the last one.
TEST(InternalFailureLog, UnderADebuggerTheLogNextToTheProgramHoldsTheFailure) {
  const std::string log = ChangeFileExt(ProgramFileName(), ".log");
  std::filesystem::remove(log);
  const pid_t child = fork();
  if (child == 0) {
    // This test's process watches the child as a debugger would.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    InitializeReporterMainUnit();
    try {
      CallFailDeep();
    } catch (const Exception&) {
      ReportInternalFailure("RepTest.Section");
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status))
    ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(WSTOPSIG(status))));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this system lets no process watch another";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string text = ReadTextFile(log);
  std::filesystem::remove(log);
  const std::vector<std::string> lines = CrLfLines(text + "\r\n");
  const char* const labels[] = {"Version   : 6.0.20",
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
  ASSERT_GE(lines.size(), std::size(labels)) << text;
  for (size_t i = 0; i < std::size(labels); ++i) EXPECT_EQ(lines[i].rfind(labels[i], 0), 0u) << lines[i];
  EXPECT_TRUE(IsHex(lines[7].substr(13, 16)) && lines[7].substr(29, 4) == " - [" && IsHex(lines[7].substr(33, 16)) &&
              lines[7].substr(49, 2) == "] ")
      << lines[7];
  EXPECT_GT(lines.size(), std::size(labels)) << "the call stack has more than one item";
  EXPECT_EQ(lines[std::size(labels)].rfind("            01 $", 0), 0u) << text;
}

}  // namespace
