#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <tuple>

#include "platform/runtime/Streams.h"
#include "reporter/RepZip.h"
#include "tests/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class ZipWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ziptest_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Write("report.txt", std::string(5000, 'r') + "end of report\r\n");
    Write("log.xml", "<Doc>\r\n  <Log Version=\"1\"/>\r\n</Doc>\r\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) { WriteTextFile(dir / name, text); }
  // Runs a shell command, returning its exit status and its output.
  int Run(const std::string& command, std::string* output = nullptr) {
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (output) *output = text;
    return pclose(pipe);
  }
  std::string Path(const std::string& name) { return (dir / name).string(); }

  fs::path dir;
};

TEST_F(ZipWriterTest, TwoDeflatedFilesPassTheArchiveTest) {
  {
    TZipWriter zip(Path("BugReport.zip"), "");
    zip.AddFile(Path("report.txt"), "report.txt");
    zip.AddFile(Path("log.xml"), "log.xml");
  }
  std::string listing;
  ASSERT_EQ(Run("unzip -t " + Path("BugReport.zip"), &listing), 0) << listing;
  ASSERT_EQ(Run("unzip -v " + Path("BugReport.zip"), &listing), 0);
  EXPECT_NE(listing.find("Defl:X"), std::string::npos) << listing;  // deflate at level 9
  EXPECT_NE(listing.find("report.txt"), std::string::npos);
  EXPECT_NE(listing.find("log.xml"), std::string::npos);
  ASSERT_EQ(Run("cd " + Path("") + " && mkdir out && unzip -q BugReport.zip -d out"), 0);
  EXPECT_EQ(ReadTextFile(dir / "out" / "report.txt"), ReadTextFile(dir / "report.txt"));
  EXPECT_EQ(ReadTextFile(dir / "out" / "log.xml"), ReadTextFile(dir / "log.xml"));
}

TEST_F(ZipWriterTest, PasswordIsNeededToExtract) {
  {
    TZipWriter zip(Path("secret.zip"), "s3cret");
    zip.AddFile(Path("report.txt"), "report.txt");
    zip.AddFile(Path("log.xml"), "log.xml");
  }
  EXPECT_NE(Run("unzip -P wrong -o -q " + Path("secret.zip") + " -d " + Path("bad")), 0);
  ASSERT_EQ(Run("unzip -P s3cret -q " + Path("secret.zip") + " -d " + Path("good")), 0);
  EXPECT_EQ(ReadTextFile(dir / "good" / "report.txt"), ReadTextFile(dir / "report.txt"));
  EXPECT_EQ(ReadTextFile(dir / "good" / "log.xml"), ReadTextFile(dir / "log.xml"));
}

TEST_F(ZipWriterTest, ReplacesAnExistingFileAndSkipsAMissingOne) {
  Write("BugReport.zip", "not a zip at all");
  {
    TZipWriter zip(Path("BugReport.zip"), "");
    zip.AddFile(Path("missing.txt"), "missing.txt");
    zip.AddFile(Path("log.xml"), "log.xml");
  }
  std::string listing;
  ASSERT_EQ(Run("unzip -l " + Path("BugReport.zip"), &listing), 0) << listing;
  EXPECT_EQ(listing.find("missing.txt"), std::string::npos);
  EXPECT_NE(listing.find("log.xml"), std::string::npos);
  EXPECT_EQ(ZipFileSize(Path("missing.txt")), 0u);
  EXPECT_EQ(ZipFileSize(Path("log.xml")), ReadTextFile(dir / "log.xml").size());
}

// A file the archive cannot hold whole is left out, never cut: a folder, and a file of 4 GiB and
// 10 bytes whose size, cut to the archive's 32 bits, would read as 10 (the file is sparse: it
// takes no disk space).
TEST_F(ZipWriterTest, FilesThatCannotGoInWholeAreLeftOut) {
  fs::create_directories(dir / "folder");
  {
    std::FILE* large = std::fopen(Path("large.bin").c_str(), "wb");
    ASSERT_NE(large, nullptr);
    std::fclose(large);
  }
  fs::resize_file(dir / "large.bin", (uintmax_t(1) << 32) + 10);
  {
    TZipWriter zip(Path("BugReport.zip"), "");
    zip.AddFile(Path("folder"), "folder");
    zip.AddFile(Path("large.bin"), "large.bin");
    zip.AddFile(Path("log.xml"), "log.xml");
  }
  std::string listing;
  ASSERT_EQ(Run("unzip -l " + Path("BugReport.zip"), &listing), 0) << listing;
  EXPECT_EQ(listing.find("folder"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("large.bin"), std::string::npos) << listing;
  EXPECT_NE(listing.find("log.xml"), std::string::npos) << listing;
}

// A file is read with others denied writing, so one being written is left out rather than taken
// half-written; a named pipe is no file to take, and reading it would wait for a writer for good.
TEST_F(ZipWriterTest, FilesBeingWrittenAndPipesAreLeftOut) {
  Write("open.log", "a line the program is still writing\n");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  TFileStream writer(Path("open.log"), fmOpenReadWrite | fmShareDenyWrite);
  auto added = std::async(std::launch::async, [&] {
    TZipHandle zip = CreateZipArchive(Path("BugReport.zip"));
    const bool log = ZipAddFile(zip, Path("open.log"), "open.log", "");
    const bool pipe = ZipAddFile(zip, Path("pipe"), "pipe", "");
    const bool xml = ZipAddFile(zip, Path("log.xml"), "log.xml", "");
    CloseZipArchive(zip);
    return std::make_tuple(log, pipe, xml);
  });
  if (added.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // A writer that comes and goes lets a reader stuck on the pipe go on.
    close(open(Path("pipe").c_str(), O_WRONLY | O_NONBLOCK));
    FAIL() << "adding a named pipe waited for a writer";
  }
  EXPECT_EQ(added.get(), std::make_tuple(false, false, true));
  std::string listing;
  ASSERT_EQ(Run("unzip -l " + Path("BugReport.zip"), &listing), 0) << listing;
  EXPECT_EQ(listing.find("open.log"), std::string::npos) << listing;
  EXPECT_NE(listing.find("log.xml"), std::string::npos) << listing;
}

}  // namespace
