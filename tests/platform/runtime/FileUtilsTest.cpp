#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/WholeFile.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, removed afterwards.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("tv_files_" + std::to_string(getpid()));
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override {
    fs::permissions(FDir, fs::perms::owner_all);
    fs::remove_all(FDir);
  }
  std::string Path(const std::string& name) const { return (FDir / name).string(); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path FDir;
};

std::vector<std::string> Find(const std::string& path, int32_t attr) {
  std::vector<std::string> names;
  TSearchRec rec;
  for (int32_t r = FindFirst(path, attr, rec); r == 0; r = FindNext(rec)) names.push_back(rec.Name);
  FindClose(rec);
  return names;
}

// Restores the current folder and TMPDIR.
class EnvironmentGuard {
 public:
  EnvironmentGuard() : FCwd(fs::current_path()) {
    const char* tmp = getenv("TMPDIR");
    FHadTmp = tmp != nullptr;
    if (tmp) FTmp = tmp;
  }
  ~EnvironmentGuard() {
    fs::current_path(FCwd);
    if (FHadTmp)
      setenv("TMPDIR", FTmp.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  fs::path FCwd;
  bool FHadTmp;
  std::string FTmp;
};

using Names = std::vector<std::string>;

}  // namespace

TEST(PathTest, PartsOfAFileName) {
  struct Case {
    const char* FileName;
    const char* Path;
    const char* Dir;
    const char* Name;
    const char* Ext;
  };
  const Case cases[] = {
      {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
      {"c.txt", "", "", "c.txt", ".txt"},
      {"/c.txt", "/", "/", "c.txt", ".txt"},
      {"/a.d/c", "/a.d/", "/a.d", "c", ""},
      {"a/b.tar.gz", "a/", "a", "b.tar.gz", ".gz"},
      {"/a/b/", "/a/b/", "/a/b", "", ""},
      {".bashrc", "", "", ".bashrc", ".bashrc"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.FileName), c.Path) << c.FileName;
    EXPECT_EQ(ExtractFileDir(c.FileName), c.Dir) << c.FileName;
    EXPECT_EQ(ExtractFileName(c.FileName), c.Name) << c.FileName;
    EXPECT_EQ(ExtractFileExt(c.FileName), c.Ext) << c.FileName;
  }
}

TEST(PathTest, ChangingExtensionsAndDelimiters) {
  struct Case {
    const char* FileName;
    const char* Extension;
    const char* Expected;
  };
  const Case cases[] = {
      {"a/b.txt", ".bak", "a/b.bak"}, {"a.d/b", ".bak", "a.d/b.bak"}, {"b.txt", "", "b"}, {"b", ".x", "b.x"}};
  for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.FileName, c.Extension), c.Expected) << c.FileName;
  EXPECT_EQ(ExtractFileDrive("/a/b"), "");
  struct RelativeCase {
    const char* Base;
    const char* Dest;
    const char* Expected;
  };
  const RelativeCase relative[] = {
      {"/a/b/", "/a/c/d.txt", "../c/d.txt"}, {"/a/b/x.txt", "/a/b/y.txt", "y.txt"}, {"/a/", "/a/b/c", "b/c"},
      {"/a/b/c/", "/x", "../../../x"},       {"/a/B/", "/a/b/f", "../b/f"},
  };
  for (const auto& c : relative) EXPECT_EQ(ExtractRelativePath(c.Base, c.Dest), c.Expected) << c.Base << " " << c.Dest;
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a"), "a");
}

TEST_F(FileUtilsTest, ExpandFileNameAndTheCurrentFolder) {
  EnvironmentGuard guard;
  ASSERT_TRUE(SetCurrentDir(FDir.string()));
  std::string cwd = fs::current_path().string();
  EXPECT_EQ(GetCurrentDir(), cwd);
  struct Case {
    const char* FileName;
    std::string Expected;
  };
  const Case cases[] = {
      {"x/../y/./z", cwd + "/y/z"}, {"/a/b/../c", "/a/c"}, {"/..", "/"}, {"a/", cwd + "/a/"}, {"", cwd},
      {"//a//b", "/a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandFileName(c.FileName), c.Expected) << c.FileName;
  EXPECT_FALSE(SetCurrentDir(Path("missing")));
  EXPECT_EQ(GetCurrentDir(), cwd);
}

TEST_F(FileUtilsTest, FilesAndFolders) {
  Write("f1", "one");
  Write("f2", "two");
  EXPECT_TRUE(FileExists(Path("f1")));
  EXPECT_FALSE(FileExists(FDir.string()));
  EXPECT_FALSE(FileExists(Path("missing")));
  EXPECT_TRUE(DirectoryExists(FDir.string()));
  EXPECT_FALSE(DirectoryExists(Path("f1")));

  EXPECT_TRUE(ForceDirectories(Path("a/b/c/")));
  EXPECT_TRUE(DirectoryExists(Path("a/b/c")));
  EXPECT_TRUE(ForceDirectories(Path("a/b")));
  EXPECT_FALSE(ForceDirectories(Path("f1/sub")));
  try {
    ForceDirectories("");
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Unable to create directory");
  }
  EXPECT_FALSE(CreateDir(Path("a")));
  EXPECT_FALSE(RemoveDir(Path("a")));  // not empty
  EXPECT_TRUE(RemoveDir(Path("a/b/c")));

  // Renaming never overwrites.
  EXPECT_FALSE(RenameFile(Path("f1"), Path("f2")));
  EXPECT_EQ(Read("f1"), "one");
  EXPECT_EQ(Read("f2"), "two");
  EXPECT_TRUE(RenameFile(Path("f1"), Path("f3")));
  EXPECT_FALSE(FileExists(Path("f1")));
  EXPECT_EQ(Read("f3"), "one");

  EXPECT_FALSE(DeleteFile(Path("a")));
  EXPECT_TRUE(DirectoryExists(Path("a")));
  EXPECT_TRUE(DeleteFile(Path("f3")));
  EXPECT_FALSE(DeleteFile(Path("f3")));
}

TEST(MaskTest, WildcardsIgnoreCase) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Matches;
  };
  const Case cases[] = {
      {"a.txt", "*.txt", true},
      {"A.TXT", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"readme", "*.*", true},
      {"readme", "*.", true},
      {"a.txt", "*.", false},
      {"data1.csv", "data?.csv", true},
      {"data22.csv", "data?.csv", false},
      {"data22.csv", "data*.csv", true},
      {"\xC3\x98l.txt", "\xC3\xB8?.TXT", true},
      {"\xC3\xB8.txt", "?.txt", true},
      {"abc", "a*b*c*", true},
      {"abd", "a*c", false},
      {"x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.Matches) << c.Name << " " << c.Mask;
}

TEST_F(FileUtilsTest, FindFirstListsMatchesInNameOrder) {
  for (const char* name :
       {"a.txt", "B.TXT", "readme", "c.txt.bak", "data1.csv", "data22.csv", ".hidden", "\xC3\x98l.TXT"})
    Write(name, "hello");
  fs::create_directory(FDir / "sub");
  fs::create_directory(FDir / ".git");
  std::string d = IncludeTrailingPathDelimiter(FDir.string());
  struct Case {
    const char* Mask;
    int32_t Attr;
    Names Expected;
  };
  const Case cases[] = {
      {"*.txt", faAnyFile, {"a.txt", "B.TXT", "\xC3\x98l.TXT"}},
      {"*.*", 0, {"a.txt", "B.TXT", "c.txt.bak", "data1.csv", "data22.csv", "readme", "\xC3\x98l.TXT"}},
      {"*",
       faDirectory,
       {".", "..", "a.txt", "B.TXT", "c.txt.bak", "data1.csv", "data22.csv", "readme", "sub", "\xC3\x98l.TXT"}},
      {"*", faHidden, {".hidden", "a.txt", "B.TXT", "c.txt.bak", "data1.csv", "data22.csv", "readme", "\xC3\x98l.TXT"}},
      {".*", faAnyFile, {".", "..", ".git", ".hidden"}},
      {"data?.csv", 0, {"data1.csv"}},
      {"README", 0, {"readme"}},
      {"*.", 0, {"readme"}},
      {"nothing*", faAnyFile, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(d + c.Mask, c.Attr), c.Expected) << c.Mask;
  TSearchRec rec;
  EXPECT_NE(FindFirst(d + "nothing*", faAnyFile, rec), 0);
  EXPECT_NE(FindFirst(Path("missing/*"), faAnyFile, rec), 0);
}

TEST_F(FileUtilsTest, SearchRecordsCarrySizeTimeAndAttributes) {
  Write("a.txt", "hello");
  Write("locked", "");
  fs::create_directory(FDir / "sub");
  timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimes(Path("a.txt").c_str(), times), 0);
  chmod(Path("locked").c_str(), 0444);
  TSearchRec rec;
  ASSERT_EQ(FindFirst(Path("a.txt"), faAnyFile, rec), 0);
  EXPECT_EQ(rec.Size, 5);
  EXPECT_EQ(rec.Time, 1600000000);
  EXPECT_EQ(rec.Attr, 0);
  ASSERT_EQ(FindFirst(Path("sub"), faDirectory, rec), 0);
  EXPECT_EQ(rec.Attr & faDirectory, faDirectory);
  ASSERT_EQ(FindFirst(Path("locked"), faAnyFile, rec), 0);
  if (geteuid() != 0) {  // root may write anything
    EXPECT_EQ(rec.Attr & faReadOnly, faReadOnly);
  }
  EXPECT_NE(FindNext(rec), 0);
  FindClose(rec);
  EXPECT_NE(FindNext(rec), 0);
}

TEST_F(FileUtilsTest, TemporaryFilesAreNewAndPrivate) {
  EnvironmentGuard guard;
  setenv("TMPDIR", FDir.string().c_str(), 1);
  EXPECT_EQ(GetTempDir(), FDir.string() + "/");
  std::string first = CreateTempFile("tv_");
  std::string second = CreateTempFile("tv_");
  std::string dir = CreateTempDir("tv_");
  EXPECT_NE(first, second);
  for (const auto& name : {first, second, dir}) EXPECT_EQ(name.rfind(FDir.string() + "/tv_", 0), 0u) << name;
  struct stat info {};
  ASSERT_EQ(stat(first.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::string inner = CreateTempFile("x", dir);
  EXPECT_EQ(ExtractFilePath(inner), dir + "/");
  EXPECT_THROW(CreateTempFile("tv_", Path("missing")), EOSError);
  EXPECT_THROW(CreateTempDir("tv_", Path("missing")), EOSError);

  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempDir(), "/tmp/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempDir(), "/tmp/");
}

namespace {

mode_t ModeOf(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST_F(FileUtilsTest, AttributesSizeAndTimeOfOneName) {
  Write("a.txt", "hello");
  Write(".hidden", "");
  fs::create_directory(FDir / "sub");
  fs::create_symlink(Path("gone"), Path("dangling"));
  fs::create_symlink(Path("a.txt"), Path("link"));
  timeval times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimes(Path("a.txt").c_str(), times), 0);
  struct Case {
    std::string Name;
    bool Found;
    int32_t Attr;
    int64_t Size;
  };
  const Case cases[] = {
      {Path("a.txt"), true, 0, 5},
      {Path("link"), true, 0, 5},  // the link's target
      {Path(".hidden"), true, faHidden, 0},
      {Path("sub"), true, faDirectory, 0},
      {Path("sub/.."), true, faDirectory, 0},  // ".." is no hidden name
      {Path("missing"), false, -1, 0},
      {Path("dangling"), false, -1, 0},
      {Path("a.txt/x"), false, -1, 0},
      {"", false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFileAttributeData data;
    data.Size = 77;
    EXPECT_EQ(GetFileAttributesEx(c.Name, data), c.Found);
    EXPECT_EQ(FileGetAttr(c.Name), c.Attr);
    EXPECT_EQ(data.Size, c.Found ? c.Size : 77);  // untouched when not found
  }
  TFileAttributeData data;
  ASSERT_TRUE(GetFileAttributesEx(Path("a.txt"), data));
  EXPECT_EQ(data.Time, 1600000000);
}

TEST_F(FileUtilsTest, ReadOnlyAttributeAndDateAreStored) {
  // Setting read-only takes every write bit; clearing it gives the owner's back, nothing more.
  struct Case {
    mode_t Before;
    int32_t Attr;
    mode_t After;
  };
  const Case cases[] = {
      {0644, faReadOnly, 0444},
      {0666, faReadOnly, 0444},
      {0755, faReadOnly | faHidden, 0555},
      {0444, 0, 0644},
      {0400, faArchive | faSysFile, 0600},
      {0664, 0, 0664},
  };
  Write("f", "x");
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(Path("f").c_str(), c.Before), 0);
    EXPECT_EQ(FileSetAttr(Path("f"), c.Attr), 0);
    EXPECT_EQ(ModeOf(Path("f")), c.After) << std::oct << c.Before << " " << c.Attr;
  }
  EXPECT_EQ(FileSetAttr(Path("missing"), 0), ENOENT);

  EXPECT_EQ(FileSetDate(Path("f"), 1500000000), 0);
  EXPECT_EQ(FileAge(Path("f")), 1500000000);
  EXPECT_EQ(FileSetDate(Path("missing"), 1500000000), ENOENT);
  EXPECT_FALSE(FileExists(Path("missing")));  // setting a date creates nothing
}

TEST_F(FileUtilsTest, PermissionBitsAreReadAndSetWhole) {
  Write("f", "x");
  fs::create_directory(FDir / "sub");
  fs::create_symlink(Path("f"), Path("link"));
  // Each row sets the mode through the name given, then reads it back through both names.
  struct Case {
    std::string Name;
    uint32_t Set;
    int32_t Read;  // what the file "f" (or the folder) has afterwards
  };
  const Case cases[] = {
      {"f", 0755, 0755},    {"f", 0600, 0600},
      {"f", 0, 0},          {"f", 01750, 01750},  // the sticky bit is kept with the rest
      {"f", 0170644, 0644},                       // bits beyond 07777 (the file kind) are ignored
      {"link", 0640, 0640},                       // a link is followed to its file
      {"sub", 0711, 0711},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name + " " + std::to_string(c.Set));
    ASSERT_EQ(FileSetMode(Path(c.Name), c.Set), 0);
    EXPECT_EQ(FileGetMode(Path(c.Name)), c.Read);
    EXPECT_EQ(static_cast<int32_t>(ModeOf(Path(c.Name))), c.Read);  // as the system has it
  }
  fs::permissions(FDir / "sub", fs::perms::owner_all);
  for (const std::string& missing : {Path("missing"), Path("f/x"), std::string()}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(FileGetMode(missing), -1);
    EXPECT_NE(FileSetMode(missing, 0644), 0);
  }
  EXPECT_EQ(FileSetMode(Path("missing"), 0644), ENOENT);
  EXPECT_FALSE(FileExists(Path("missing")));
}

TEST_F(FileUtilsTest, MoveFileExReplacesOnlyWhenAsked) {
  constexpr uint32_t kReplace = MOVEFILE_REPLACE_EXISTING, kSync = MOVEFILE_WRITE_THROUGH;
  struct Case {
    const char* Label;
    bool TargetExists;
    uint32_t Flags;
    bool Moves;
  };
  const Case cases[] = {
      {"to a new name", false, 0, true},
      {"over a file, not asked to", true, 0, false},
      {"over a file", true, kReplace, true},
      {"over a file, through to the disk", true, kReplace | kSync, true},
      {"to a new name, through to the disk", false, kSync, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove(Path("to"));
    Write("from", "new");
    if (c.TargetExists) Write("to", "old");
    EXPECT_EQ(MoveFileEx(Path("from"), Path("to"), c.Flags), c.Moves);
    EXPECT_EQ(Read("to"), c.Moves ? "new" : c.TargetExists ? "old" : "");
    EXPECT_EQ(FileExists(Path("from")), !c.Moves);
  }
  // Failures leave everything as it was.
  Write("from", "new");
  Write("to", "old");
  fs::create_directory(FDir / "folder");
  EXPECT_FALSE(MoveFileEx(Path("missing"), Path("to"), kReplace));
  EXPECT_FALSE(MoveFileEx(Path("folder"), Path("to"), kReplace));
  EXPECT_FALSE(MoveFileEx(Path("from"), Path("no/such/folder/to"), kReplace | MOVEFILE_COPY_ALLOWED));
  EXPECT_FALSE(MoveFileEx(Path("from"), "", kReplace));
  EXPECT_EQ(Read("from"), "new");
  EXPECT_EQ(Read("to"), "old");
  EXPECT_TRUE(DirectoryExists(Path("folder")));
}

TEST_F(FileUtilsTest, MoveFileExCopiesAcrossFileSystemsOnlyWhenAllowed) {
  // The shared-memory folder is a file system of its own on Linux.
  const fs::path other = fs::path("/dev/shm") / ("tv_move_" + std::to_string(getpid()));
  struct stat here {
  }, there{};
  if (stat("/dev/shm", &there) != 0 || stat(FDir.c_str(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system";
  const std::string source = other.string();
  std::ofstream(source, std::ios::binary) << std::string(200000, 'x');  // more than one copy block
  ASSERT_EQ(chmod(source.c_str(), 0750), 0);
  Write("to", "old");

  EXPECT_FALSE(MoveFileEx(source, Path("to"), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read("to"), "old");
  EXPECT_FALSE(MoveFileEx(source, Path("to"), MOVEFILE_COPY_ALLOWED));  // copies, but never over a file
  EXPECT_EQ(Read("to"), "old");
  ASSERT_TRUE(FileExists(source));

  EXPECT_TRUE(
      MoveFileEx(source, Path("to"), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(Read("to"), std::string(200000, 'x'));
  EXPECT_EQ(ModeOf(Path("to")), 0750u);  // a moved file keeps its permissions
  EXPECT_FALSE(FileExists(source));
  // A target whose name takes nearly all of the 255 bytes a name may have is copied too.
  const std::string longName(250, 'n');
  std::ofstream(source, std::ios::binary) << "long";
  EXPECT_TRUE(MoveFileEx(source, Path(longName), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(Read(longName), "long");
  // Nothing is left beside the targets.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(FDir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{longName, "to"}));
}

TEST_F(FileUtilsTest, ReplaceFileKeepsTheReplacedFilesPermissions) {
  const mode_t mask = umask(0);
  umask(mask);
  struct Case {
    std::string what, content;
    int oldMode;  // -1: nothing to replace
    unsigned mode;
  } cases[] = {
      {"a program replaced", "#!/bin/sh\n", 0750, 0750},
      {"data replaced", "data", 0604, 0604},
      {"data replaced by a program", "#!/bin/sh\n", 0640, 0640},  // the old file's mode, whatever comes
      {"new data", "data", -1, 0666 & ~mask},
      {"a new script", "#!/bin/sh\n", -1, 0777 & ~mask},
      {"a new program",
       std::string("\x7F"
                   "ELF\x02\x01",
                   6),
       -1, 0777 & ~mask},
      {"a new short file", "#", -1, 0666 & ~mask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Path("target"));
    if (c.oldMode >= 0) {
      Write("target", "old");
      ASSERT_EQ(chmod(Path("target").c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    Write("new", c.content);
    ASSERT_EQ(chmod(Path("new").c_str(), 0600), 0);  // as temporary files are made
    EXPECT_TRUE(ReplaceFile(Path("target"), Path("new")));
    EXPECT_EQ(Read("target"), c.content);
    EXPECT_FALSE(FileExists(Path("new")));
    struct stat info {};
    stat(Path("target").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
  }
  EXPECT_FALSE(ReplaceFile(Path("target"), Path("missing")));
  EXPECT_EQ(Read("target"), "#");
}

TEST_F(FileUtilsTest, ANewFileCanAskForItsModeWhileAReplacedOneKeepsItsOwn) {
  Write("new", "report");
  EXPECT_TRUE(ReplaceFile(Path("log"), Path("new"), 0600));
  EXPECT_EQ(ModeOf(Path("log")), 0600u);
  Write("new", "next");
  ASSERT_EQ(chmod(Path("log").c_str(), 0640), 0);
  EXPECT_TRUE(ReplaceFile(Path("log"), Path("new"), 0600));
  EXPECT_EQ(ModeOf(Path("log")), 0640u);
  EXPECT_EQ(Read("log"), "next");
}

// What stands under the name before: nothing, a file, a link to a file that must stay untouched.
TEST_F(FileUtilsTest, ANewFileOfOurOwnNeverWritesThroughALink) {
  Write("victim", "keep");
  struct Case {
    const char* what;
    void (*plant)(const std::string& name, const std::string& victim);
  } cases[] = {
      {"nothing", [](const std::string&, const std::string&) {}},
      {"an old file", [](const std::string& name, const std::string&) { std::ofstream(name) << "old"; }},
      {"a planted link",
       [](const std::string& name, const std::string& victim) { symlink(victim.c_str(), name.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Path("out"));
    c.plant(Path("out"), Path("victim"));
    EXPECT_TRUE(WriteNewFile(Path("out"), "new bytes"));
    EXPECT_EQ(Read("out"), "new bytes");
    EXPECT_EQ(ModeOf(Path("out")), 0600u);
    EXPECT_FALSE(fs::is_symlink(Path("out")));
    EXPECT_EQ(Read("victim"), "keep");
  }
  EXPECT_FALSE(WriteNewFile(Path("missing/out"), "x"));
}

TEST_F(FileUtilsTest, APrivateTempFolderIsTheUsersAlone) {
  EnvironmentGuard restore;
  setenv("TMPDIR", FDir.c_str(), 1);
  const std::string expected = Path("report-" + std::to_string(getuid())) + "/";
  EXPECT_EQ(PrivateTempDir("report"), expected);
  EXPECT_EQ(ModeOf(Path("report-" + std::to_string(getuid()))), 0700u);
  EXPECT_EQ(PrivateTempDir("report"), expected) << "made once, found again";
  // Others may enter it: not private.
  ASSERT_EQ(chmod(expected.c_str(), 0755), 0);
  EXPECT_EQ(PrivateTempDir("report"), "");
  // A link planted under the name, even to a private folder.
  fs::create_directory(Path("elsewhere"));
  ASSERT_EQ(chmod(Path("elsewhere").c_str(), 0700), 0);
  symlink(Path("elsewhere").c_str(), Path("planted-" + std::to_string(getuid())).c_str());
  EXPECT_EQ(PrivateTempDir("planted"), "");
  // A file under the name.
  Write("file-" + std::to_string(getuid()), "x");
  EXPECT_EQ(PrivateTempDir("file"), "");
}

TEST_F(FileUtilsTest, DiskSpaceOfAFolder) {
  uint64_t available = 0, total = 0, free = 0;
  ASSERT_TRUE(GetDiskFreeSpaceEx(FDir.string(), &available, &total, &free));
  const fs::space_info space = fs::space(FDir);
  EXPECT_EQ(total, space.capacity);
  EXPECT_LE(available, free);
  EXPECT_LE(free, total);
  EXPECT_TRUE(GetDiskFreeSpaceEx(FDir.string(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(GetDiskFreeSpaceEx(Path("missing"), &available, nullptr, nullptr));
}

// Another process trying the lock without waiting fails while a guard holds it, and succeeds
// after the guard ends (on a file of its own: the guard's is gone with it).
TEST_F(FileUtilsTest, AFileLockHoldsUntilItsEnd) {
  auto othersCanLock = [this] {
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(Path("log.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  {
    TFileLock lock(Path("log.lock"));
    ASSERT_TRUE(lock.Held());
    EXPECT_EQ(ModeOf(Path("log.lock")), 0600u);
    EXPECT_FALSE(othersCanLock());
  }
  EXPECT_TRUE(othersCanLock());
  EXPECT_FALSE(TFileLock(Path("missing/log.lock")).Held());
}

// A bounded wait: while another process holds the lock, the guard gives up after its wait and
// holds nothing; once that process has ended, the lock is had at once.
TEST_F(FileUtilsTest, AFileLockWaitsForAnotherProcessOnlyAsLongAsAsked) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(Path("log.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool held = fd >= 0 && flock(fd, LOCK_EX) == 0;
    (void)!write(ready[1], held ? "y" : "n", 1);
    char byte;
    (void)!read(done[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  // Waits of 0 and 300 ms; each ends by its own clock, well before a second more.
  for (const int32_t wait : {0, 300}) {
    const uint64_t before = GetTickCount64();
    TFileLock lock(Path("log.lock"), wait);
    const uint64_t took = GetTickCount64() - before;
    EXPECT_FALSE(lock.Held()) << wait;
    EXPECT_GE(took, static_cast<uint64_t>(wait)) << wait;
    EXPECT_LT(took, static_cast<uint64_t>(wait) + 1000) << wait;
  }
  (void)!write(done[1], "x", 1);
  int status = 0;
  waitpid(holder, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  const uint64_t before = GetTickCount64();
  TFileLock lock(Path("log.lock"), 3000);
  EXPECT_TRUE(lock.Held());
  EXPECT_LT(GetTickCount64() - before, 1000u);
}

// The lock file goes with its holder, whether another waited for it or not. A waiter that got
// the lock of the file its holder removed takes the file under the name instead, so that while
// it holds, the name is locked: a third guard trying without waiting gets nothing.
TEST_F(FileUtilsTest, ALockFileGoesWithItsHolderAndAWaiterHoldsTheNameAfterIt) {
  const std::string name = Path("log.lock");
  { TFileLock lock(name); }
  EXPECT_FALSE(FileExists(name)) << "the holder's end leaves no file";
  auto held = std::make_unique<TFileLock>(name);
  ASSERT_TRUE(held->Held());
  std::atomic<bool> checked{false}, heldByWaiter{false}, thirdHeld{true}, fileWhileHeld{false};
  std::thread waiter([&] {
    TFileLock lock(name, 60000);
    heldByWaiter = lock.Held();
    fileWhileHeld = FileExists(name);
    thirdHeld = TFileLock(name, 0).Held();
    checked = true;
  });
  // The holder ends once the waiter has the file open and waits on it: two of this process's
  // descriptors name the file then.
  auto openedTwice = [&name] {
    int opened = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (fs::read_symlink(entry.path(), error) == fs::path(name)) ++opened;
    }
    return opened == 2;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!openedTwice() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(openedTwice()) << "the waiter never opened the file";
  held.reset();
  waiter.join();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(heldByWaiter);
  EXPECT_TRUE(fileWhileHeld) << "the waiter holds a file under the name";
  EXPECT_FALSE(thirdHeld) << "two guards held the name at once";
  EXPECT_FALSE(FileExists(name));
}

namespace {

// A folder is locked itself, and nothing is made in it: a cleaner that empties the folder takes
// nothing of the lock away. The system ends the lock with its holder, here killed.
TEST_F(FileUtilsTest, AFolderLockLivesInTheFolderItselfAndEndsWithItsHolder) {
  const std::string folder = Path("program");
  fs::create_directories(folder);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    TFileLock lock(folder);
    (void)!write(ready[1], lock.Held() ? "y" : "n", 1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_TRUE(fs::is_empty(folder));
  // A cleaner of the folder's files, hidden ones included, while the holder holds it.
  std::ofstream(folder + "/.hidden") << "x";
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  EXPECT_FALSE(TFileLock(folder, 0).Held());
  EXPECT_FALSE(TFileLock(folder + "/", 100).Held()) << "the folder named with a trailing delimiter";
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  close(ready[0]);
  close(ready[1]);
  const uint64_t before = GetTickCount64();
  TFileLock lock(folder, 3000);
  EXPECT_TRUE(lock.Held());
  EXPECT_LT(GetTickCount64() - before, 1000u);
  EXPECT_TRUE(fs::is_empty(folder));
}

// A process that ended, for names that say it wrote them.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// What moves killed halfway through their copy left in a folder goes at the next sweep: a plain
// file under a move's name in its exact form, of any target, whose writer has ended and that no
// move holds. Everything else stays: copies whose writer runs (or whose number another process
// has taken) or that a move holds, the names of saves, the copies earlier versions made, which
// named no writer, and names of other forms.
TEST_F(FileUtilsTest, ASweepRemovesWhatKilledMovesLeftAndNothingElse) {
  const std::string ended = std::to_string(EndedProcess()), running = std::to_string(getpid());
  struct Case {
    std::string Name;
    bool Locked;  // a move holds it
    bool Dir;
    bool Removed;
  };
  const Case cases[] = {
      {".app.moving-" + ended + "-Ab3dE9", false, false, true},
      {".app.nusetup-new-12-Ab3dE9.moving-" + ended + "-zzzzzz", false, false, true},  // a name with dots
      {".a.moving-b.moving-" + ended + "-Ab3dE9", false, false, true},
      {".app.moving-" + ended + "-Lockd2", true, false, false},
      {".app.moving-" + running + "-Ab3dE9", false, false, false},
      {".app.saving-" + ended + "-Ab3dE9", false, false, false},
      {".move-Ab3dE9", false, false, false},
      {".moving-" + ended + "-Ab3dE9", false, false, false},  // no target
      {"app.moving-" + ended + "-Ab3dE9", false, false, false},
      {".app.moving-" + ended + "-Ab3dE", false, false, false},
      {".app.moving-" + ended + "-Ab3dE9x", false, false, false},
      {".app.moving-" + ended + "-Ab-dE9", false, false, false},
      {".app.moving-0" + ended + "-Ab3dE9", false, false, false},
      {".app.moving--Ab3dE9", false, false, false},
      {".app.MOVING-" + ended + "-Ab3dE9", false, false, false},
      {".app.moving-" + ended + "-Folder", false, true, false},
  };
  std::vector<int> holders;
  for (const Case& c : cases) {
    if (c.Dir) {
      fs::create_directory(Path(c.Name));
    } else {
      Write(c.Name, "half");
      chmod(Path(c.Name).c_str(), 0600);
    }
    if (c.Locked) {
      holders.push_back(open(Path(c.Name).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(flock(holders.back(), LOCK_EX), 0);
    }
  }
  RemoveStaleMoves(FDir.string());
  for (const Case& c : cases) EXPECT_EQ(fs::exists(Path(c.Name)), !c.Removed) << c.Name;
  for (const int fd : holders) close(fd);
}

// A move across file systems killed in the middle of its copy (its source a pipe in shared
// memory that never ends) leaves its copy beside the target under its own name; the sweep keeps
// the copy while the move runs and removes it once the move was killed. No target appears.
TEST_F(FileUtilsTest, AMoveKilledInItsCopyLeavesItsCopyOnlyUntilTheSweep) {
  const std::string source = "/dev/shm/tv_move_pipe_" + std::to_string(getpid());
  struct stat here {
  }, there{};
  if (stat("/dev/shm", &there) != 0 || stat(FDir.c_str(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system";
  fs::remove(source);
  ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
  const pid_t mover = fork();
  if (mover == 0) _exit(MoveFileEx(source, Path("app"), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) ? 0 : 1);
  const int pipe = open(source.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  ASSERT_EQ(write(pipe, "half a program", 14), 14);
  const std::string prefix = ".app.moving-" + std::to_string(mover) + "-";
  std::string copy;
  for (int i = 0; i < 500 && copy.empty(); ++i) {
    for (const auto& entry : fs::directory_iterator(FDir))
      if (entry.path().filename().string().starts_with(prefix)) copy = entry.path().filename().string();
    if (copy.empty()) usleep(10000);
  }
  ASSERT_FALSE(copy.empty()) << "no copy beside the target";
  for (int i = 0; i < 500 && fs::file_size(Path(copy)) < 14; ++i) usleep(10000);
  RemoveStaleMoves(FDir.string());
  EXPECT_TRUE(fs::exists(Path(copy))) << "the move still runs";
  kill(mover, SIGKILL);
  int status = 0;
  waitpid(mover, &status, 0);
  close(pipe);
  fs::remove(source);
  EXPECT_EQ(Read(copy), "half a program");
  RemoveStaleMoves(FDir.string());
  EXPECT_FALSE(fs::exists(Path(copy)));
  EXPECT_TRUE(fs::is_empty(FDir));
}

}  // namespace
