#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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
  std::string command = "cd '" + folder + "' && gcab -c " + (zip ? "-z " : "") + "'" + cab + "' " + files;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Replaces the first occurrence of from with to (same length) in a file.
void Patch(const std::string& path, const std::string& from, const std::string& to) {
  std::string data = ReadTextFile(path);
  size_t at = data.find(from);
  ASSERT_NE(at, std::string::npos);
  data.replace(at, from.size(), to);
  WriteTextFile(path, data);
}

// 2021-06-15 10:20:30 local time: an even second, as cabinets store two-second steps.
time_t KnownTime() {
  std::tm t{};
  t.tm_year = 121, t.tm_mon = 5, t.tm_mday = 15, t.tm_hour = 10, t.tm_min = 20, t.tm_sec = 30, t.tm_isdst = -1;
  return std::mktime(&t);
}

class CabinetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Source / "sub");
    WriteTextFile(Source / "sub/a.txt", "first file\n");
    WriteTextFile(Source / "b.txt", std::string(5000, 'b'));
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
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(out), {}), 3);  // sub, sub/a.txt, b.txt
    fs::remove_all(out);
  }
}

TEST_F(CabinetTest, EmptyTargetExtractsIntoTheCurrentFolder) {
  MakeCabinet(Source.Path(), Target / "update.cab", "b.txt", false);
  std::string previous = fs::current_path();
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
    MakeCabinet(Source.Path(), cab, "b.txt zz/x", false);
    Patch(cab, c.from, c.to);
    EXPECT_EQ(ExtractCabinet(cab, Target / "out/"), -1);
    EXPECT_FALSE(fs::exists(c.outside));
    EXPECT_FALSE(fs::exists(Target / "out/b.txt"));  // nothing written at all
  }
}

TEST_F(CabinetTest, FilesThatAreNoCabinetFail) {
  WriteTextFile(Target / "plain.cab", "this is not a cabinet at all, just text");
  EXPECT_EQ(ExtractCabinet(Target / "plain.cab", Target / "out/"), -1);
  EXPECT_EQ(ExtractCabinet(Target / "missing.cab", Target / "out/"), -1);
  EXPECT_TRUE(fs::is_empty(Target / "out"));
}

TEST(CabinetPaths, SplitAndCreateFolders) {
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
