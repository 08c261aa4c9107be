#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/runtime/FileUtils.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/NuSetupInstall.h"

namespace {

namespace fs = std::filesystem;

// Every entry of the folder with its contents ("<folder>" for a folder).
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    found[e.path().filename().string()] = e.is_directory() ? "<folder>" : ReadTextFile(e.path().string());
  return found;
}

// The text with each "P/" standing for the folder.
std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at = text.find("P/"); at != std::string::npos; at = text.find("P/", at + folder.size()))
    text.replace(at, 2, folder);
  return text;
}

// A program folder P and a download folder D, both made empty.
struct TFolders {
  TTempFolder Root;
  std::string Program = Root / "P/", Downloads = Root / "D/";
  TFolders() {
    fs::create_directories(Program);
    fs::create_directories(Downloads);
  }
};

unsigned Mode(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The program folder P holds app, libwave.so, Manual.htm and skins.dat, each "old NAME"; the
// download folder D holds those four and plugin.so, new to the program, each "new NAME". They are
// installed in the order app, libwave.so, Manual.htm, plugin.so, skins.dat: the replacements are
// numbered 1 to 5 in that order (the third is Manual.htm's), and the keeps 1 to 4 (plugin.so has
// no old file to keep). The undo runs backwards and puts each replaced file's kept file back by a
// replacement of its own: after a third replacement fails, Manual.htm still stands (with links)
// and replacement 4 puts libwave.so back, 5 app.
TEST(NuInstallComponents, AllOrNothing) {
  const std::map<std::string, std::string> before = {{"app", "old app"},
                                                     {"libwave.so", "old libwave.so"},
                                                     {"Manual.htm", "old Manual.htm"},
                                                     {"skins.dat", "old skins.dat"}};
  const std::map<std::string, std::string> after = {{"app", "new app"},
                                                    {"libwave.so", "new libwave.so"},
                                                    {"Manual.htm", "new Manual.htm"},
                                                    {"plugin.so", "new plugin.so"},
                                                    {"skins.dat", "new skins.dat"}};
  struct Case {
    const char* name;
    bool linkless;  // a file system without links: keeping aside moves the file
    std::set<int> failingKeeps, failingReplacements;
    std::string failedStep;  // the text of the first 973 report, with P for the program folder
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"every step succeeds", false, {}, {}, "", after},
      {"every step succeeds without links", true, {}, {}, "", after},
      {"the third replacement fails", false, {}, {3}, "P/Manual.htm.nusetup-new to P/Manual.htm", before},
      {"the third replacement fails without links", true, {}, {3}, "P/Manual.htm.nusetup-new to P/Manual.htm", before},
      {"the first replacement fails", false, {}, {1}, "P/app.nusetup-new to P/app", before},
      {"the last replacement fails", false, {}, {5}, "P/skins.dat.nusetup-new to P/skins.dat", before},
      {"the third keep fails", false, {3}, {}, "P/Manual.htm to P/Manual.htm.nusetup-old", before},
      {"the third keep fails without links", true, {3}, {}, "P/Manual.htm to P/Manual.htm.nusetup-old", before},
      // libwave.so cannot get its old file back: the old file stays beside it, nothing is lost.
      {"an undo that fails keeps the old file aside",
       false,
       {},
       {3, 4},
       "P/Manual.htm.nusetup-new to P/Manual.htm",
       {{"app", "old app"},
        {"libwave.so", "new libwave.so"},
        {"libwave.so.nusetup-old", "old libwave.so"},
        {"Manual.htm", "old Manual.htm"},
        {"skins.dat", "old skins.dat"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFolders f;
    const std::string &program = f.Program, &downloads = f.Downloads;
    for (const auto& [name, text] : before) WriteTextFile(program + name, text);
    for (const auto& [name, text] : after) WriteTextFile(downloads + name, text);
    fs::permissions(program + "app", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    fs::permissions(downloads + "app", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

    TNuInstallOps ops = NuSystemInstallOps();
    if (c.linkless)
      ops.KeepAside = [](const std::string& target, const std::string& kept) { return RenameFile(target, kept); };
    auto keeps = std::make_shared<int>(0), replacements = std::make_shared<int>(0);
    ops.KeepAside = [keep = ops.KeepAside, keeps, failing = c.failingKeeps](
                        const std::string& a, const std::string& b) { return !failing.count(++*keeps) && keep(a, b); };
    ops.Replace = [replace = ops.Replace, replacements, failing = c.failingReplacements](const std::string& a,
                                                                                         const std::string& b) {
      return !failing.count(++*replacements) && replace(a, b);
    };
    std::vector<TNuStatus> reports;
    const bool installed =
        NuInstallComponents(downloads, program, {"app", "libwave.so", "Manual.htm", "plugin.so", "skins.dat"}, ops,
                            [&](const TNuStatus& s) { reports.push_back(s); });

    EXPECT_EQ(installed, c.failedStep.empty());
    EXPECT_EQ(Contents(program), c.expected);
    EXPECT_EQ(Mode(program + "app"), 0750u);  // the old file's mode, whichever file stands
    std::vector<TNuStatus> failures;
    for (const TNuStatus& s : reports)
      if (s.Id != 0) failures.push_back(s);
    if (c.failedStep.empty()) {
      EXPECT_TRUE(failures.empty()) << failures.front().Id << " " << failures.front().Text;
      continue;
    }
    ASSERT_GE(failures.size(), 2u);
    EXPECT_EQ(failures.front().Id, 973);
    EXPECT_EQ(failures.front().Text, InFolder(c.failedStep, program));
    EXPECT_EQ(failures.front().StatusCode, 19);
    EXPECT_EQ(failures.front().ErrCode, 7);
    EXPECT_EQ(failures.back().Id, 983);  // the update is reported as not installed, last
  }
}

// A download that is missing, or a target that is a folder, stops the installation before any
// file of the program is touched.
TEST(NuInstallComponents, WhatCannotBeStagedChangesNothing) {
  struct Case {
    const char* name;
    bool downloadMissing, targetIsFolder;
    int32_t firstReport;
  } cases[] = {
      {"a download is missing", true, false, 913},
      {"a target is a folder", false, true, 973},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFolders f;
    const std::string &program = f.Program, &downloads = f.Downloads;
    WriteTextFile(program + "app", "old app");
    WriteTextFile(downloads + "app", "new app");
    if (c.targetIsFolder)
      fs::create_directories(program + "lib.so/inside");
    else
      WriteTextFile(program + "lib.so", "old lib.so");
    if (!c.downloadMissing) WriteTextFile(downloads + "lib.so", "new lib.so");
    std::vector<TNuStatus> reports;
    EXPECT_FALSE(NuInstallComponents(downloads, program, {"app", "lib.so"}, NuSystemInstallOps(),
                                     [&](const TNuStatus& s) { reports.push_back(s); }));
    EXPECT_EQ(ReadTextFile(program + "app"), "old app");
    EXPECT_EQ(Contents(program).size(), 2u) << "a staged file stayed";
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().Id, c.firstReport);
    EXPECT_EQ(reports.back().Id, 983);
  }
}

}  // namespace
