#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "app/ExeInfo.h"

namespace {

// Points the component at another file for one test.
class ProgramFileScope {
 public:
  explicit ProgramFileScope(const std::string& file) : FSaved(TExeInfo::ProgramFile()) {
    TExeInfo::ProgramFile() = file;
  }
  ~ProgramFileScope() { TExeInfo::ProgramFile() = FSaved; }

 private:
  std::string FSaved;
};

}  // namespace

TEST(ExeInfo, VersionStringsOfTheProgram) {
  TExeInfo info(nullptr);
  EXPECT_EQ(info.FileVersion, "2.2.1.0");
  EXPECT_EQ(info.ProductVersion, "2.2.1.0");
  EXPECT_EQ(info.ProductName, "Tarvolin");
  // Keys the version data lacks become empty rather than keeping the placeholder.
  EXPECT_EQ(info.Comments, "");
  EXPECT_EQ(info.LegalTradeMark, "");
  EXPECT_EQ(info.FileType, 1u);
  EXPECT_EQ(info.FileOS, 0x00040004u);
  EXPECT_DOUBLE_EQ(info.FileDate, -109205.0);  // file time 0 is 1601-01-01
}

TEST(ExeInfo, ProgramWithoutVersionDataKeepsThePlaceholders) {
  ProgramFileScope scope("/bin/sh");
  TExeInfo info(nullptr);
  for (const std::string* s :
       {&info.CompanyName, &info.FileDescription, &info.FileVersion, &info.InternalName, &info.LegalCopyright,
        &info.LegalTradeMark, &info.OriginalFileName, &info.ProductName, &info.ProductVersion, &info.Comments})
    EXPECT_EQ(*s, "Updated at run-time");
}

TEST(ExeInfo, ComponentVersionCannotBeWritten) {
  TExeInfo info(nullptr);
  EXPECT_EQ(info.Version(), "1.2.0.1");
  info.SetVersion("9.9.9.9");
  EXPECT_EQ(info.Version(), "1.2.0.1");
}

// The system facts come from the system: the host name (cut to the system's 15 characters), the
// kernel's name and release as uname gives them, and the temporary folder that TMPDIR names, /tmp
// without it, always with a trailing separator.
TEST(ExeInfo, SystemFacts) {
  TExeInfo info(nullptr);
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(info.ComputerName(), std::string(host, strnlen(host, 15)));
  // A name longer than the system's buffer is cut, never written past it; the machine keeps its name.
  info.SetComputerName(std::string(100, 'x'));
  EXPECT_EQ(info.ComputerName(), std::string(host, strnlen(host, 15)));
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  EXPECT_EQ(info.OSName(), std::string(system.sysname) + " " + system.release);

  const char* old = std::getenv("TMPDIR");
  const std::string kept = old ? old : "";
  const struct {
    const char* TmpDir;  // null: unset
    const char* Expected;
  } cases[] = {
      {"/srv/scratch", "/srv/scratch/"}, {"/srv/scratch/", "/srv/scratch/"}, {"", "/tmp/"}, {nullptr, "/tmp/"}};
  for (const auto& c : cases) {
    c.TmpDir ? setenv("TMPDIR", c.TmpDir, 1) : unsetenv("TMPDIR");
    EXPECT_EQ(info.TempDir(), c.Expected) << (c.TmpDir ? c.TmpDir : "(unset)");
  }
  old ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
}
