#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/SysTime.h"
#include "platform/shell/ShellApi.h"
#include "tests/TestFiles.h"
#include "tests/platform/net/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;

// A folder with a desktop opener and a program that both note their arguments, one per line,
// in "log"; the folder leads PATH while the test runs.
class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: the tests of this fixture run side by side in other processes.
    Folder = Temp.Path();
    Script("xdg-open", "opener");
    Script("tool", "tool");
    WriteTextFile(Folder / "notes.txt", "text");
    OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (Folder.string() + ":" + OldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", OldPath.c_str(), 1); }
  void Script(const std::string& name, const std::string& label) {
    WriteTextFile(Folder / name, "#!/bin/sh\nfor a in \"$@\"; do echo \"" + label + ":$a\" >> '" +
                                     (Folder / "log").string() + "'; done\necho \"" + label + ".\" >> '" +
                                     (Folder / "log").string() + "'\n");
    fs::permissions(Folder / name, fs::perms::owner_all);
  }
  // The log once the started program has finished it (its last line ends with ".").
  std::string Log() {
    for (int i = 0; i < 300; ++i) {
      const std::string s = ReadTextFile(Folder / "log");
      if (s.size() > 1 && s[s.size() - 2] == '.') return s;
      Sleep(10);
    }
    return "";
  }
  TTempFolder Temp;
  fs::path Folder;
  std::string OldPath;
};

TEST_F(ShellExecuteTest, DocumentsAndAddressesOpenWithTheDesktopsOpener) {
  struct Case {
    std::string file;
    std::string log;
  } cases[] = {
      {"http://127.0.0.1/page.htm", "opener:http://127.0.0.1/page.htm\nopener.\n"},
      {"mailto:someone@example.org", "opener:mailto:someone@example.org\nopener.\n"},
      {"", "opener:" + (Folder / "notes.txt").string() + "\nopener.\n"},  // a document
  };
  for (Case& c : cases) {
    std::string file = c.file.empty() ? (Folder / "notes.txt").string() : c.file;
    fs::remove(Folder / "log");
    EXPECT_GT(ShellExecute(nullptr, "open", file, "ignored", SW_SHOWNORMAL), 32) << file;
    EXPECT_EQ(Log(), c.log) << file;
  }
}

TEST_F(ShellExecuteTest, ProgramsStartWithTheirParametersSplitOutsideQuotes) {
  struct Case {
    std::string file, parameters, log;
  } cases[] = {
      {"tool", "-x \"a b\" c", "tool:-x\ntool:a b\ntool:c\ntool.\n"},
      {"tool", "   ", "tool.\n"},        // blanks only: no parameter
      {"", "\" \"", "tool: \ntool.\n"},  // by its path; a quoted blank is one parameter
  };
  for (Case& c : cases) {
    std::string file = c.file.empty() ? (Folder / "tool").string() : c.file;
    fs::remove(Folder / "log");
    EXPECT_GT(ShellExecute(nullptr, "open", file, c.parameters, SW_SHOWNORMAL), 32) << c.parameters;
    EXPECT_EQ(Log(), c.log) << c.parameters;
  }
}

TEST_F(ShellExecuteTest, AMissingFileOrProgramAnswersFileNotFound) {
  for (const std::string& file : {std::string("iexplore.exe"), (Folder / "absent.txt").string(), std::string()})
    EXPECT_EQ(ShellExecute(nullptr, "open", file, "-new http://127.0.0.1/", SW_SHOWNORMAL), SE_ERR_FNF) << file;
  EXPECT_FALSE(fs::exists(Folder / "log"));
}

}  // namespace

namespace {

std::vector<std::vector<std::string>> gStarted;
bool gStarts = true;
bool RecordStart(const std::vector<std::string>& arguments) {
  gStarted.push_back(arguments);
  return gStarts;
}

}  // namespace

// With a starter of the test's own nothing is launched: a folder and a document go to the
// desktop's opener, a missing path starts nothing, and a starter that fails is a failure.
TEST_F(ShellExecuteTest, AFolderOpensWithTheDesktopsOpenerThroughTheStarterInPlace) {
  const TProgramStarter previous = SetProgramStarter(&RecordStart);
  struct Case {
    std::string file;
    bool starts;
    intptr_t low, high;  // the answer lies in [low, high]
    std::vector<std::vector<std::string>> started;
  } cases[] = {
      {Folder.string(), true, 33, 1000, {{"xdg-open", Folder.string()}}},
      {(Folder / "notes.txt").string(), true, 33, 1000, {{"xdg-open", (Folder / "notes.txt").string()}}},
      {(Folder / "gone").string(), true, SE_ERR_FNF, SE_ERR_FNF, {}},
      {Folder.string(), false, SE_ERR_FNF, SE_ERR_FNF, {{"xdg-open", Folder.string()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (c.starts ? "" : " (failing starter)"));
    gStarted.clear();
    gStarts = c.starts;
    const intptr_t answer = ShellExecute(nullptr, "open", c.file, "", SW_SHOWNORMAL);
    EXPECT_GE(answer, c.low);
    EXPECT_LE(answer, c.high);
    EXPECT_EQ(gStarted, c.started);
  }
  EXPECT_EQ(SetProgramStarter(previous), &RecordStart);
  EXPECT_FALSE(fs::exists(Folder / "log"));
}
