// The trash can on a temporary data folder: where a thrown-away file or folder goes, the name it
// gets when the trash has one like it already, and the .trashinfo that says where it came from.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/ShellTrash.h"
#include "tests/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class ShellTrash : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = (fs::temp_directory_path() / ("shelltrash-" + std::to_string(getpid()))).string();
    fs::create_directories(Root + "/work/dir/inner");
    fs::create_directories(Root + "/work/dir2");
    std::ofstream(Root + "/work/dir/inner/deep.txt") << "deep";
  }
  void TearDown() override { fs::remove_all(Root); }
  std::string Data() const { return Root + "/data"; }
  std::string Root;
};

}  // namespace

// Each case throws away one path under <root>/work; the trash is <root>/data/Trash (made on the
// first use). Names taken in files/ get ".2", ".3" before the extension; a dot name has none.
TEST_F(ShellTrash, ThrownAwayItemsLandInFilesWithAnInfoThatSaysWhereFrom) {
  struct Case {
    const char* what;
    std::string make;  // a file to write first ("" none)
    std::string path;  // what is thrown away, relative to work/ unless it starts with "!"
    bool done;
    std::string name;     // in Trash/files
    std::string escaped;  // the path in the info, relative to work/
  } cases[] = {
      {"a file", "photo.jpg", "photo.jpg", true, "photo.jpg", "photo.jpg"},
      {"the same name again", "photo.jpg", "photo.jpg", true, "photo.2.jpg", "photo.jpg"},
      {"and a third time", "photo.jpg", "photo.jpg", true, "photo.3.jpg", "photo.jpg"},
      {"a folder with its content", "", "dir", true, "dir", "dir"},
      {"a folder given with a slash", "", "dir2/", true, "dir2", "dir2"},
      {"a dot name", ".hidden", ".hidden", true, ".hidden", ".hidden"},
      {"a dot name again", ".hidden", ".hidden", true, ".hidden.2", ".hidden"},
      {"blank, percent and a letter beyond ASCII", "my 100% \xc3\xb8.txt", "my 100% \xc3\xb8.txt", true,
       "my 100% \xc3\xb8.txt", "my%20100%25%20%C3%B8.txt"},
      {"missing", "", "gone.txt", false, "", ""},
      {"relative", "rel.txt", "!rel.txt", false, "", ""},
      {"the root", "", "!/", false, "", ""},
  };
  // "DeletionDate=dddd-dd-ddTdd:dd:dd\n".
  const auto isDate = [](const std::string& line) {
    const std::string form = "DeletionDate=####-##-##T##:##:##\n";
    if (line.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i)
      if (form[i] == '#' ? !(line[i] >= '0' && line[i] <= '9') : line[i] != form[i]) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.make.empty()) std::ofstream(Root + "/work/" + c.make) << c.what;
    const std::string path = c.path[0] == '!' ? c.path.substr(1) : Root + "/work/" + c.path;
    const auto infosBefore =
        fs::exists(Data() + "/Trash/info")
            ? std::distance(fs::directory_iterator(Data() + "/Trash/info"), fs::directory_iterator())
            : 0;
    std::string name = "unchanged";
    EXPECT_EQ(MoveToTrash(path, Data(), &name), c.done);
    if (!c.done) {
      EXPECT_EQ(name, "unchanged");
      if (fs::exists(Data() + "/Trash/info")) {
        EXPECT_EQ(std::distance(fs::directory_iterator(Data() + "/Trash/info"), fs::directory_iterator()), infosBefore);
      }
      continue;
    }
    EXPECT_EQ(name, c.name);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Root + "/work/" + c.path)));
    EXPECT_TRUE(fs::exists(Data() + "/Trash/files/" + c.name));
    const std::string info = ReadTextFile(Data() + "/Trash/info/" + c.name + ".trashinfo");
    const std::string head = "[Trash Info]\nPath=" + Root + "/work/" + c.escaped + "\n";
    EXPECT_EQ(info.substr(0, head.size()), head);
    EXPECT_TRUE(isDate(info.substr(std::min(head.size(), info.size())))) << info;
  }
  // The folder came with its content; the second photo kept its own bytes.
  EXPECT_EQ(ReadTextFile(Data() + "/Trash/files/dir/inner/deep.txt"), "deep");
  EXPECT_EQ(ReadTextFile(Data() + "/Trash/files/photo.2.jpg"), "the same name again");
  EXPECT_EQ(fs::status(Data() + "/Trash").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The deletion date is local time; in UTC, 365 days and 3661 s after the epoch is
// 1971-01-01 01:01:01.
TEST_F(ShellTrash, TheInfoTextEscapesThePathAndWritesTheLocalTime) {
  const char* saved = getenv("TZ");
  const std::string old = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(TrashInfoText("/home/a b/c#d?.txt", 365 * 86400 + 3661),
            "[Trash Info]\nPath=/home/a%20b/c%23d%3F.txt\nDeletionDate=1971-01-01T01:01:01\n");
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
