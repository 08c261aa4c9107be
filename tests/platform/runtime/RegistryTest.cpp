/*
 * Runs TRegistry against a real file in a temporary configuration folder, which the fixture sets
 * through XDG_CONFIG_HOME, so a test starts with no registry file. Most tests write through one
 * object and read through another, or compare the file's bytes, which shows that a change reaches
 * the file and not just the object's memory. Failure has two forms: opening, looking up and
 * deleting return false, while CreateKey and the value reads and writes raise ERegistryException,
 * whose text ErrorOf hands back for comparison.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Registry.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Points the configuration folder at a fresh temporary folder for each test.
class RegistryTest : public ::testing::Test {
 protected:
  // mkdtemp writes the folder's final name over the X's, so the pattern has to be a writable
  // array. The old setting is copied before setenv replaces it, because the pointer from getenv
  // need not outlive that call.
  void SetUp() override {
    char pattern[] = "/tmp/tv_registry_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FFolder = pattern;
    if (const char* old = getenv("XDG_CONFIG_HOME")) FOldConfig = old;
    setenv("XDG_CONFIG_HOME", FFolder.c_str(), 1);
  }
  void TearDown() override {
    // FOldConfig stays empty when the variable was not set; it is then removed again rather than
    // left behind as an empty string.
    if (FOldConfig.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", FOldConfig.c_str(), 1);
    fs::remove_all(FFolder);
  }
  fs::path UserFile() const { return fs::path(FFolder) / "tarvolin" / "registry"; }
  // The folder is made first, since a fresh configuration folder has none until the registry
  // writes its file.
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    WriteTextFile(path, bytes);
  }
  // Catches ERegistryException alone; an exception of another class leaves the function and fails
  // the test. "no error" marks an action that returned normally, so a missing exception shows up
  // as a plain mismatch of texts.
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const ERegistryException& e) {
      return e.Message();
    }
    return "no error";
  }

  std::string FFolder, FOldConfig;
};

const char SkinKey[] = "\\SoftWare\\Vintrask\\Tarvolin\\Skin";

// "k\k\...": a key path `depth` levels deep.
std::string DeepPath(int depth) {
  // The first level is in place before the loop, which adds the other depth - 1: a depth of 3
  // gives k\k\k.
  std::string path = "k";
  for (int i = 1; i < depth; ++i) path += "\\k";
  return path;
}

}  // namespace

TEST_F(RegistryTest, ValuesSurviveANewRegistryObject) {
  {
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(SkinKey, true));
    reg.WriteString("Index", "3");
    reg.WriteInteger("Count", -7);
    reg.WriteBool("Flag", true);
    reg.WriteBool("Off", false);
    reg.CloseKey();
  }
  EXPECT_TRUE(fs::exists(UserFile()));
  EXPECT_FALSE(fs::exists(UserFile().string() + ".new"));
  TRegistry reg;
  // Paths and names ignore letter case.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\software\\VINTRASK\\tarvolin\\skin"));
  EXPECT_EQ(reg.ReadString("INDEX"), "3");
  EXPECT_EQ(reg.ReadInteger("count"), -7);
  EXPECT_TRUE(reg.ReadBool("flag"));
  EXPECT_FALSE(reg.ReadBool("OFF"));
  EXPECT_TRUE(reg.ValueExists("Index"));
  EXPECT_FALSE(reg.ValueExists("Other"));
}

TEST_F(RegistryTest, AwkwardTextsSurvive) {
  // These texts hold the characters that mean something in the file: '=' parts name from value, a
  // line break ends an entry, '[' starts a key and '%' an escape. The text with the nul needs its
  // length, 3 + 1 + 4 = 8, or it would stop at "nul".
  const std::string texts[] = {"",
                               "a=b=c",
                               "line\r\nbreak",
                               "[not a key]",
                               "back\\slash",
                               "100% sure",
                               "Grüße, 日本",
                               std::string("nul\0byte", 8),
                               "  spaced  "};
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Texts", true));
    // The value names carry the same special characters, so names have to be escaped as well as
    // texts. The backslash is part of the name here and separates no keys.
    for (size_t i = 0; i < std::size(texts); ++i) reg.WriteString("v" + std::to_string(i) + "=[\\%", texts[i]);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Texts", false));
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(reg.ReadString("v" + std::to_string(i) + "=[\\%"), texts[i]);
}

TEST_F(RegistryTest, HandWrittenFileIsRead) {
  // %3D stands for '=' and %0A for a line feed, so the name reads back as "Tar=volin" and a line
  // break. The key Tarvolin has no line of its own; it exists because the path of Skin runs
  // through it.
  WriteFile(UserFile(),
            "tarvolin registry 1\n"
            "[Software\\Vintrask]\n"
            "s Name=Tar%3Dvolin%0A\n"
            "i Count=-12\n"
            "[Software\\Vintrask\\Tarvolin\\Skin]\n"
            "s Index=4\n"
            "end\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\software\\VINTRASK", false));
  EXPECT_EQ(reg.ReadString("name"), "Tar=volin\n");
  EXPECT_EQ(reg.ReadInteger("COUNT"), -12);
  EXPECT_TRUE(reg.KeyExists("Tarvolin"));
  ASSERT_TRUE(reg.OpenKey("Tarvolin\\Skin", false));
  // The path keeps the spelling given to OpenKey, not the one in the file, and the second,
  // relative part is joined to the first.
  EXPECT_EQ(reg.CurrentPath(), "software\\VINTRASK\\Tarvolin\\Skin");
  EXPECT_EQ(reg.ReadString("Index"), "4");
}

TEST_F(RegistryTest, WrittenFileHasTheDocumentedLayout) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\A", true));
  reg.WriteString("Name", "x\ny=");
  reg.WriteInteger("N", 5);
  // The file is compared while reg is still open, so a write may not wait for CloseKey or the
  // destructor. The empty brackets are the root key, parents come before their subkeys, and values
  // are in order of name: N precedes Name although it was written later.
  EXPECT_EQ(ReadTextFile(UserFile()),
            "tarvolin registry 1\n"
            "[]\n"
            "[Software]\n"
            "[Software\\A]\n"
            "i N=5\n"
            "s Name=x%0Ay%3D\n"
            "end\n");
}

TEST_F(RegistryTest, MissingValuesAndWrongKinds) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(SkinKey, false));
  EXPECT_FALSE(reg.KeyExists(SkinKey));
  EXPECT_FALSE(fs::exists(UserFile())) << "a failed open wrote the registry";
  ASSERT_TRUE(reg.OpenKey(SkinKey, true));
  reg.WriteString("Index", "2");
  reg.WriteInteger("Count", 1);
  // A missing text reads as empty, whereas a missing number or flag raises: no integer or bool
  // could stand for "absent".
  EXPECT_EQ(reg.ReadString("Absent"), "");
  struct Case {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {[&] { reg.ReadInteger("Absent"); }, "Failed to get data for 'Absent'"},
      {[&] { reg.ReadBool("Absent"); }, "Failed to get data for 'Absent'"},
      {[&] { reg.ReadInteger("Index"); }, "Invalid data type for 'Index'"},
      {[&] { reg.ReadString("Count"); }, "Invalid data type for 'Count'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.read), c.message);
}

TEST_F(RegistryTest, WritesNeedAKeyOpenForWriting) {
  TRegistry reg;
  EXPECT_EQ(ErrorOf([&] { reg.WriteString("Index", "1"); }), "Failed to set data for 'Index'");
  // CreateKey makes the key without opening it, so a write would still have no key to go to.
  ASSERT_TRUE(reg.CreateKey(SkinKey));
  EXPECT_EQ(reg.CurrentPath(), "") << "CreateKey opened the key";
  ASSERT_TRUE(reg.OpenKeyReadOnly(SkinKey));
  EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Index", 1); }), "Failed to set data for 'Index'");
  // Opening read-only binds just that key; the object's own access stays full. Once SetAccess
  // lowers it to KEY_READ, OpenKey refuses to create a key even when asked to.
  EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);
  reg.SetAccess(KEY_READ);
  EXPECT_FALSE(reg.OpenKey("\\New", true));
  EXPECT_FALSE(reg.KeyExists("\\New"));
}

TEST_F(RegistryTest, RelativeAndAbsolutePaths) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software", true));
  // Without a leading backslash the path starts at the open key, here Software; with one it starts
  // at the root. After CloseKey a relative path starts at the root too.
  ASSERT_TRUE(reg.OpenKey("Vintrask\\\\Tarvolin\\", true));  // doubled and trailing separators are ignored
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vintrask\\Tarvolin");
  EXPECT_TRUE(reg.KeyExists("\\Software\\Vintrask"));
  EXPECT_FALSE(reg.KeyExists("Vintrask")) << "relative to the open key";
  ASSERT_TRUE(reg.OpenKey("\\Other", true));
  EXPECT_EQ(reg.CurrentPath(), "Other");
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), "");
  EXPECT_TRUE(reg.KeyExists("Software\\Vintrask\\Tarvolin"));
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\A\\B\\C", true));
    reg.WriteString("v", "1");
    ASSERT_TRUE(reg.OpenKey("\\A", false));
    reg.WriteString("keep", "1");
    reg.WriteString("drop", "1");
    EXPECT_TRUE(reg.DeleteValue("DROP"));
    EXPECT_FALSE(reg.DeleteValue("drop"));
    EXPECT_TRUE(reg.DeleteKey("b"));  // relative, with everything below it
    EXPECT_FALSE(reg.DeleteKey("B"));
    // The root key itself cannot be deleted.
    EXPECT_FALSE(reg.DeleteKey("\\"));
  }
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("\\A\\B"));
  EXPECT_FALSE(reg.KeyExists("\\A\\B\\C"));
  ASSERT_TRUE(reg.OpenKey("\\A", false));
  EXPECT_TRUE(reg.ValueExists("keep"));
  EXPECT_FALSE(reg.ValueExists("drop"));
  // A key deleted by another object takes no more values.
  TRegistry other;
  ASSERT_TRUE(other.DeleteKey("\\A"));
  EXPECT_EQ(ErrorOf([&] { reg.WriteString("x", "1"); }), "Failed to set data for 'x'");
}

TEST_F(RegistryTest, KeyAndValueNamesKeepTheirSpelling) {
  TRegistry reg;
  // The third path reaches alpha under another spelling and adds Deep below it; a key keeps the
  // spelling it was made with. A value takes the spelling of its last write instead, so Zed
  // becomes ZED.
  for (const char* key : {"\\Root\\Beta", "\\Root\\alpha", "\\Root\\ALPHA\\Deep"}) ASSERT_TRUE(reg.CreateKey(key));
  ASSERT_TRUE(reg.OpenKey("\\Root", false));
  reg.WriteString("Zed", "1");
  reg.WriteInteger("apple", 2);
  reg.WriteString("ZED", "3");  // the same value again
  TStringList names;
  names.Add("left over");
  // The list is emptied before it is filled, so "left over" is gone. The order ignores letter
  // case: by byte value, Beta would come before alpha.
  reg.GetKeyNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "alpha");
  EXPECT_EQ(names.Strings(1), "Beta");
  reg.GetValueNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "apple");
  EXPECT_EQ(names.Strings(1), "ZED");
  EXPECT_EQ(reg.ReadString("zed"), "3");
  reg.CloseKey();
  // With no key open the list is still emptied, and nothing is raised.
  reg.GetValueNames(names);
  EXPECT_EQ(names.Count(), 0);
}

TEST_F(RegistryTest, TwoObjectsDoNotLoseEachOthersChanges) {
  TRegistry first, second;
  ASSERT_TRUE(first.OpenKey(SkinKey, true));
  ASSERT_TRUE(second.OpenKey(SkinKey, false));
  // Both objects opened the key before any of these writes. If an object wrote back what it had
  // read on opening, Two would wipe out One, and Three would wipe out Two.
  first.WriteString("One", "1");
  second.WriteString("Two", "2");
  first.WriteString("Three", "3");
  TRegistry reader;
  ASSERT_TRUE(reader.OpenKey(SkinKey, false));
  for (const char* name : {"One", "Two", "Three"}) EXPECT_TRUE(reader.ValueExists(name)) << name;
}

TEST_F(RegistryTest, MachineRootIsSeparate) {
  TRegistry user;
  ASSERT_TRUE(user.OpenKey("\\Software", true));
  user.WriteString("Who", "user");
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.KeyExists("\\Software"));
  ASSERT_TRUE(machine.OpenKey("\\Software", true));
  machine.WriteString("Who", "machine");
  // One object can move between the roots, but an open key belongs to its root and is closed by
  // the change. The machine root has a file of its own beside the user's.
  machine.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_EQ(machine.CurrentPath(), "") << "changing the root closes the key";
  EXPECT_EQ(user.ReadString("Who"), "user");
  EXPECT_TRUE(fs::exists(fs::path(FFolder) / "tarvolin" / "registry-machine"));
}

TEST_F(RegistryTest, DamagedFileIsSetAsideAndAFreshOneStarted) {
  // The array holds a nul as its first byte, so the string is built with a length; the - 1 drops
  // the literal's closing nul.
  const char garbage[] = "\x00\x01garbage\xff\xfe\n[A]\n";
  const std::string damaged[] = {
      std::string(garbage, sizeof garbage - 1),
      "tarvolin registry 1\n[A]\ns V=1\n",             // cut off before its end
      "tarvolin registry 1\n[A]\ni Count=12x\nend\n",  // a number that is none
      "tarvolin registry 1\ns V=1\n[A]\nend\n",        // a value outside any key
      "tarvolin registry 1\n[A]\ns V=%4\nend\n",       // a broken escape
      "tarvolin registry 1\n[A]\nend",                 // no final line break
      "",
      "tarvolin registry 1\n[" + DeepPath(513) + "]\nend\n",  // deeper than any key is made
  };
  for (const std::string& bytes : damaged) {
    // Clears the registry and the .damaged file of the case before, so the check below cannot pass
    // on old bytes.
    fs::remove_all(fs::path(FFolder) / "tarvolin");
    WriteFile(UserFile(), bytes);
    {
      TRegistry reg;
      // Several of the files list [A] properly before or after the bad line, yet the key is not
      // there: a damaged file is dropped as a whole, not read up to its fault.
      EXPECT_FALSE(reg.KeyExists("\\A"));
      ASSERT_TRUE(reg.OpenKey("\\Fresh", true));
      reg.WriteString("V", "ok");
    }
    EXPECT_EQ(ReadTextFile(UserFile().string() + ".damaged"), bytes);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Fresh", false));
    EXPECT_EQ(reg.ReadString("V"), "ok");
  }
}

TEST_F(RegistryTest, UnreadableFileIsNeverReplaced) {
  // A folder where the file should be: it opens but gives no bytes.
  fs::create_directories(UserFile() / "keep");
  // Unlike a damaged file, one that cannot be read is not set aside: it stays in place, and
  // creating a key fails.
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("\\Key", true));
  EXPECT_EQ(ErrorOf([&] { reg.CreateKey("\\Key"); }), "Failed to create key \\Key");
  EXPECT_FALSE(reg.KeyExists("\\Key"));
  EXPECT_TRUE(fs::exists(UserFile() / "keep"));
}

TEST_F(RegistryTest, KeysNestAtMost512LevelsDeep) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Kept", true));
  reg.WriteString("V", "kept");
  const std::string before = ReadTextFile(UserFile());
  // 50,000 levels: written by recursion or with every key's whole path, this ran out of stack and memory.
  for (int depth : {513, 50000}) {
    const std::string path = "\\" + DeepPath(depth);
    EXPECT_FALSE(reg.OpenKey(path, true)) << depth;
    EXPECT_EQ(ErrorOf([&] { reg.CreateKey(path); }), "Failed to create key " + path);
    EXPECT_FALSE(reg.KeyExists(path));
  }
  // A refused path may leave no part behind, not even its first 512 levels, so the file is the
  // same byte for byte.
  EXPECT_EQ(ReadTextFile(UserFile()), before);
  // 512 is the last depth allowed, and it has to survive being written and read back by another
  // object.
  ASSERT_TRUE(reg.OpenKey("\\" + DeepPath(512), true));
  reg.WriteInteger("Deepest", 512);
  TRegistry again;
  ASSERT_TRUE(again.OpenKey("\\" + DeepPath(512), false));
  EXPECT_EQ(again.ReadInteger("Deepest"), 512);
  ASSERT_TRUE(again.OpenKey("\\Kept", false));
  EXPECT_EQ(again.ReadString("V"), "kept");
}

// Without HOME the configuration folder is the account's home folder, read into a buffer of its
// own: another caller's entry from the shared account lookup stays as it was.
TEST_F(RegistryTest, WithoutHomeTheAccountLookupLeavesAnotherCallersEntryAlone) {
  const uid_t self = geteuid();
  const passwd* other = nullptr;
  // getpwuid returns a pointer to storage that a later call may overwrite, so other stands for an
  // entry some caller still holds. Our own account is passed over: a lookup of it would write the
  // same texts again, and the overwriting would go unseen.
  for (uid_t uid = 0; uid < 100 && !other; ++uid)
    if (uid != self) other = getpwuid(uid);
  if (!other) GTEST_SKIP() << "no other account to hold";
  // Copies, because the entry itself is what might change.
  const std::string name = other->pw_name, home = other->pw_dir;
  const char* set = getenv("HOME");
  const std::string oldHome = set ? set : "";
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  // Only a look: it makes no folder in the account's home.
  TRegistry reg;
  reg.KeyExists(SkinKey);
  if (set) setenv("HOME", oldHome.c_str(), 1);
  EXPECT_EQ(other->pw_name, name);
  EXPECT_EQ(other->pw_dir, home);
}
