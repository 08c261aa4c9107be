/*
 * Packs small folders with gcab and unpacks them with ExtractCabinet, to pin down what an update
 * may do to files already in place. CabinetTest prepares two temporary folders: Source holds the
 * files to pack, Target the cabinet and the out folder to unpack into. MakeCabinet builds a sound
 * cabinet, and some cases then damage it, by Patch or by cutting off its end. The rule behind the
 * checks is all or nothing: 0 when the members are in place, -1 when the target's files stay as
 * they were.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/platform/net/LoopbackServer.h"
#include "updater/cabfdi.h"

namespace {

namespace fs = std::filesystem;

time_t ModificationTime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtime;
}

void SetModificationTime(const std::string& path, time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Packs the files (paths relative to folder) into cab with gcab, run inside folder.
void MakeCabinet(const std::string& folder, const std::string& cab, const std::string& files, bool zip) {
  // cab must be a full path, since the shell has left for folder by the time gcab opens it. files
  // stays unquoted, so blanks separate the names in it.
  std::string command = "cd '" + folder + "' && gcab -c " + (zip ? "-z " : "") + "'" + cab + "' " + files;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Replaces the first occurrence of from with to (same length) in a file.
void Patch(const std::string& path, const std::string& from, const std::string& to) {
  std::string data = ReadTextFile(path);
  size_t at = data.find(from);
  ASSERT_NE(at, std::string::npos);
  // The equal length keeps the offsets stored in the cabinet true: zz\x and ..\x are both four
  // bytes, so nothing behind the name moves.
  data.replace(at, from.size(), to);
  WriteTextFile(path, data);
}

// 2021-06-15 10:20:30 local time: an even second, as cabinets store two-second steps.
time_t KnownTime() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 5 mean June 2021. With tm_isdst at -1,
  // mktime itself works out whether summer time applies.
  t.tm_year = 121, t.tm_mon = 5, t.tm_mday = 15, t.tm_hour = 10, t.tm_min = 20, t.tm_sec = 30, t.tm_isdst = -1;
  return std::mktime(&t);
}

class CabinetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Source / "sub");
    WriteTextFile(Source / "sub/a.txt", "first file\n");
    WriteTextFile(Source / "b.txt", std::string(5000, 'b'));
    // Writing sets a file's time to now, so the known times come last. They lie an hour apart, so
    // times swapped between members would show.
    SetModificationTime(Source / "sub/a.txt", KnownTime());
    SetModificationTime(Source / "b.txt", KnownTime() + 3600);
    fs::create_directories(Target / "out");
  }
  TTempFolder Source, Target;
};

TEST_F(CabinetTest, ExtractsFoldersContentsAndTimes) {
  for (bool zip : {false, true}) {
    SCOPED_TRACE(zip ? "compressed" : "stored");
    std::string cab = Target / "update.cab", out = Target / "out";
    MakeCabinet(Source.Path(), cab, "sub/a.txt b.txt", zip);
    WriteTextFile(out + "/b.txt", "old contents");  // extracting over a file replaces it
    ASSERT_EQ(ExtractCabinet(cab, out + "/"), 0);
    EXPECT_EQ(ReadTextFile(out + "/sub/a.txt"), "first file\n");
    EXPECT_EQ(ReadTextFile(out + "/b.txt"), std::string(5000, 'b'));
    EXPECT_EQ(ModificationTime(out + "/sub/a.txt"), KnownTime());
    EXPECT_EQ(ModificationTime(out + "/b.txt"), KnownTime() + 3600);
    // Counting everything below out also finds a temporary file left behind, which the checks by
    // name would miss.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(out), {}), 3);  // sub, sub/a.txt, b.txt
    fs::remove_all(out);
  }
}

TEST_F(CabinetTest, EmptyTargetExtractsIntoTheCurrentFolder) {
  MakeCabinet(Source.Path(), Target / "update.cab", "b.txt", false);
  std::string previous = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the call,
  // before the checks.
  fs::current_path(Target / "out");
  int result = ExtractCabinet(Target / "update.cab", "");
  fs::current_path(previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadTextFile(Target / "out/b.txt"), std::string(5000, 'b'));
}

TEST_F(CabinetTest, EntriesLeavingTheTargetRefuseTheWholeCabinet) {
  fs::create_directories(Source / "zz");
  WriteTextFile(Source / "zz/x", "escaped");
  WriteTextFile(Source / "zzz", "absolute");
  struct Case {
    // outside is where the member would land if its name were taken as it stands: ..\x one level
    // above out, \x\x at the root, and C:\x in a folder named C: below out.
    std::string from, to, outside;
  } cases[] = {
      {"zz\\x", "..\\x", Target / "x"},
      {"zz\\x", "\\x\\x", "/x/x"},
      {"zz\\x", "C:\\x", Target / "out/C:/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string cab = Target / "evil.cab";
    fs::remove(cab);
    // b.txt is harmless and named first, so unpacking member by member would write it before the
    // bad name is met.
    MakeCabinet(Source.Path(), cab, "b.txt zz/x", false);
    Patch(cab, c.from, c.to);
    EXPECT_EQ(ExtractCabinet(cab, Target / "out/"), -1);
    EXPECT_FALSE(fs::exists(c.outside));
    EXPECT_FALSE(fs::exists(Target / "out/b.txt"));  // nothing written at all
  }
}

TEST_F(CabinetTest, ADamagedOrUnwritableMemberInstallsNoMemberAtAll) {
  WriteTextFile(Source / "first.txt", "new first");
  WriteTextFile(Source / "second.bin", Pattern(100000));
  std::string cab = Target / "update.cab", out = Target / "out";
  struct Case {
    std::string what;
    bool truncated;       // the second member's last blocks are missing
    bool folderInTheWay;  // a folder stands where the second member goes
  } cases[] = {{"damaged", true, false}, {"unwritable", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(out);
    WriteTextFile(out + "/first.txt", "old first");
    if (c.folderInTheWay) fs::create_directories(out + "/second.bin/inside");
    fs::remove(cab);
    MakeCabinet(Source.Path(), cab, "first.txt second.bin", false);
    // The members are stored uncompressed, 9 bytes and then 100000, so cutting 20000 off the end
    // damages second.bin alone and leaves the bytes of first.txt whole.
    if (c.truncated) fs::resize_file(cab, fs::file_size(cab) - 20000);
    EXPECT_EQ(ExtractCabinet(cab, out + "/"), -1);
    EXPECT_EQ(ReadTextFile(out + "/first.txt"), "old first");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, hence the sort. Comparing the full list also catches
    // temporary files of an abandoned extraction.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"first.txt"};
    if (c.folderInTheWay) expected.push_back("second.bin");
    EXPECT_EQ(names, expected);
  }
}

TEST_F(CabinetTest, MembersKeepTheModeOfTheFilesTheyReplace) {
  WriteTextFile(Source / "run.sh", "#!/bin/sh\nexit 0\n");
  std::string cab = Target / "update.cab", out = Target / "out";
  MakeCabinet(Source.Path(), cab, "run.sh b.txt", false);
  WriteTextFile(out + "/run.sh", "#!/bin/sh\nexit 1\n");
  // 0750 and 0600 differ from each other and from the usual mode of a new file, so a member that
  // merely got a default mode fails the check.
  fs::permissions(out + "/run.sh", fs::perms(0750));
  WriteTextFile(out + "/b.txt", "old");
  fs::permissions(out + "/b.txt", fs::perms(0600));
  ASSERT_EQ(ExtractCabinet(cab, out + "/"), 0);
  struct stat info {};
  stat((out + "/run.sh").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  stat((out + "/b.txt").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadTextFile(out + "/run.sh"), "#!/bin/sh\nexit 0\n");
}

TEST_F(CabinetTest, FilesThatAreNoCabinetFail) {
  WriteTextFile(Target / "plain.cab", "this is not a cabinet at all, just text");
  EXPECT_EQ(ExtractCabinet(Target / "plain.cab", Target / "out/"), -1);
  EXPECT_EQ(ExtractCabinet(Target / "missing.cab", Target / "out/"), -1);
  EXPECT_TRUE(fs::is_empty(Target / "out"));
}

TEST(CabinetPaths, SplitAndCreateFolders) {
  // The split is at the last separator of either kind, so the earlier backslash stays in the
  // folder part.
  EXPECT_EQ(CabExtractDir("a\\b/c.txt"), "a\\b");
  EXPECT_EQ(CabExtractName("a\\b/c.txt"), "c.txt");
  EXPECT_EQ(CabExtractDir("c.txt"), "");
  EXPECT_EQ(CabRemoveTrailingSlash("dir/"), "dir");
  EXPECT_EQ(CabRemoveTrailingSlash("dir\\"), "dir");
  TTempFolder root;
  EXPECT_TRUE(CabForceDirs(root / "p/q/r/"));
  EXPECT_TRUE(CabIsDirectory(root / "p/q/r"));
}

}  // namespace
