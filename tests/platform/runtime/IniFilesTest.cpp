#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Streams.h"
#include "tests/ProcessorTime.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Every rule at once: comments, a key before any section, odd spacing, an empty value,
// duplicate keys, lines without "=", a key without a name, a section in two blocks and
// a last line without a line break.
const char OddText[] =
    "; leading comment\n"
    "orphan=before any section\n"
    "  [ Main ]  \n"
    "  Key One   =   value with  inner  spaces   \n"
    "key2=\n"
    "KEY3 = first\n"
    "key3 = second\n"
    "no equals sign here\n"
    ";commented=1\n"
    "=nokey\n"
    "Hex = 0x1F\n"
    "Dollar=$ff\n"
    "Neg=-12\n"
    "Bad=12abc\n"
    "Two = 2\n"
    "[Empty]\n"
    "; only a comment\n"
    "\n"
    "[main]\n"
    "key4 = in second block\n"
    "last=no final break";

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::vector<std::string> Items(const TStrings& strings) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < strings.Count(); ++i) items.push_back(strings.Strings(i));
  return items;
}

class IniFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tv_ini_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FFolder = pattern;
  }
  void TearDown() override { fs::remove_all(FFolder); }
  std::string PathOf(const char* name) const { return FFolder + "/" + name; }
  // The file's text with its line breaks shown as "\n", whichever the writer used.
  static std::string ReadText(const std::string& path) {
    const std::string text = ReadTextFile(path);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
  }

  static void CheckOddText(TCustomIniFile& ini, const std::string& source) {
    SCOPED_TRACE(source);
    struct StringCase {
      const char *section, *key, *expected;
    } strings[] = {
        {"main", "key one", "value with  inner  spaces"},
        {"MAIN", "KEY2", ""},  // present but empty: not the default
        {"Main", "key3", "first"},
        {"Main", "orphan", "default"},
        {"Main", ";commented", "default"},
        {"Main", "no equals sign here", "default"},
        {"Main", "", "default"},
        {"Main", "key4", "in second block"},
        {"main", "last", "no final break"},
        {"Missing", "key2", "default"},
        {"Empty", "key2", "default"},
    };
    for (const StringCase& c : strings)
      EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;

    struct IntegerCase {
      const char* key;
      int32_t expected;
    } integers[] = {{"Hex", 31}, {"Dollar", 255}, {"Neg", -12}, {"Bad", 7}, {"key2", 7}, {"Missing", 7}};
    for (const IntegerCase& c : integers) EXPECT_EQ(ini.ReadInteger("Main", c.key, 7), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("Main", "Two", false));
    EXPECT_FALSE(ini.ReadBool("Main", "key2", false));
    EXPECT_TRUE(ini.ReadBool("Main", "Missing", true));

    TStringList list;
    ini.ReadSection("MAIN", list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Key One", "key2", "KEY3", "Hex", "Dollar", "Neg", "Bad", "Two",
                                                     "key4", "last"}));
    ini.ReadSections(list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Main", "Empty"}));
    ini.ReadSectionValues("main", list);
    ASSERT_EQ(list.Count(), 10);
    EXPECT_EQ(list.Strings(0), "Key One=value with  inner  spaces");
    EXPECT_EQ(list.Strings(1), "key2=");
    EXPECT_EQ(list.Strings(2), "KEY3=first");
    EXPECT_EQ(list.Strings(8), "key4=in second block");

    EXPECT_TRUE(ini.SectionExists("main"));
    EXPECT_FALSE(ini.SectionExists("Empty")) << "a section without keys does not count";
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("MAIN", "KEY2"));
    EXPECT_FALSE(ini.ValueExists("Main", "orphan"));
    EXPECT_FALSE(ini.ValueExists("Missing", "key2"));
  }

  std::string FFolder;
};

}  // namespace

TEST_F(IniFilesTest, TextRulesHoldForEveryKindOfIniFile) {
  TStringList text;
  text.SetText(OddText);
  TMemIniFile fromStrings;
  fromStrings.SetStrings(text);
  CheckOddText(fromStrings, "in-memory, filled from a string list");

  std::string crlf = PathOf("crlf.ini"), lf = PathOf("lf.ini");
  WriteTextFile(crlf, WithCrLf(OddText));
  WriteTextFile(lf, OddText);
  for (const std::string& path : {crlf, lf}) {
    TIniFile file(path);
    CheckOddText(file, "file " + path);
    TMemIniFile memory(path);
    EXPECT_EQ(memory.FileName(), path);
    CheckOddText(memory, "in-memory from " + path);
  }
}

TEST_F(IniFilesTest, WritingKeepsCommentsAndPlacesNewKeys) {
  std::string path = PathOf("settings.ini");
  WriteTextFile(path,
                "; settings\n"
                "[Coordinates]\n"
                "Left=10\n"
                "; trailing note\n"
                "\n"
                "[User]\n"
                "Email = a@b.c\n");
  TIniFile ini(path);
  ini.WriteInteger("coordinates", "TOP", 20);
  ini.WriteString("user", "email", "x@y.z");
  ini.WriteString("New", "K", "v");
  ini.WriteBool("New", "B", true);
  ini.DeleteKey("coordinates", "left");
  EXPECT_EQ(ReadText(path),
            "; settings\n"
            "[Coordinates]\n"
            "TOP=20\n"
            "; trailing note\n"
            "\n"
            "[User]\n"
            "Email=x@y.z\n"
            "[New]\n"
            "K=v\n"
            "B=1\n");
  // Another object on the same file sees every change at once.
  TIniFile other(path);
  EXPECT_EQ(other.ReadInteger("Coordinates", "Top", 0), 20);
  ini.EraseSection("USER");
  EXPECT_FALSE(other.SectionExists("User"));
  EXPECT_EQ(other.ReadString("User", "Email", "gone"), "gone");
}

TEST_F(IniFilesTest, DeletingADuplicatedKeyDeletesEveryCopy) {
  TStringList text;
  text.SetText("[A]\nk=1\nk=2\n[a]\nk=3\nother=4\n");
  TMemIniFile ini;
  ini.SetStrings(text);
  ini.WriteString("a", "K", "new");  // the first copy is the one read and written
  EXPECT_EQ(ini.ReadString("A", "k", ""), "new");
  ini.DeleteKey("A", "k");
  EXPECT_EQ(ini.ReadString("A", "k", "none"), "none");
  EXPECT_EQ(ini.ReadString("A", "other", ""), "4");
  ini.EraseSection("a");
  TStringList lines;
  ini.GetStrings(lines);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(IniFilesTest, MemIniFileWritesOnlyOnUpdateFile) {
  std::string path = PathOf("mem.ini"), renamed = PathOf("renamed.ini");
  WriteTextFile(path, "[S]\na=1\n");
  TMemIniFile ini(path);
  ini.WriteString("S", "b", "2");
  EXPECT_EQ(ReadText(path), "[S]\na=1\n");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path), "[S]\na=1\nb=2\n");
  EXPECT_EQ(TIniFile(path).ReadString("s", "B", ""), "2");

  ini.Rename(renamed, false);  // same text, new file
  EXPECT_EQ(ini.ReadString("S", "a", ""), "1");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(renamed), "[S]\na=1\nb=2\n");
  ini.Rename(PathOf("absent.ini"), true);  // reloaded from a file that is not there
  EXPECT_FALSE(ini.SectionExists("S"));
  ini.Rename(path, true);
  EXPECT_EQ(ini.ReadString("S", "b", ""), "2");
  ini.Clear();
  EXPECT_EQ(ini.ReadString("S", "a", "cleared"), "cleared");
}

TEST_F(IniFilesTest, FloatsUseTheLocaleFormat) {
  TMemIniFile ini;
  ini.WriteFloat("F", "Half", 2.5);
  EXPECT_EQ(ini.ReadString("F", "Half", ""), "2.5");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "half", 0), 2.5);
  ini.WriteString("F", "Bad", "2,5x");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "Bad", -1), -1);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "Missing", 3.25), 3.25);
}

TEST_F(IniFilesTest, UnusableFilesGiveDefaultsAndWriteErrors) {
  fs::create_directories(PathOf("folder.ini/keep"));
  for (std::string path : {PathOf("no-such-folder/x.ini"), PathOf("folder.ini")}) {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "default"), "default") << path;
    try {
      ini.WriteString("S", "k", "v");
      ADD_FAILURE() << "no error for " << path;
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list.Count(), 0);
  }
  EXPECT_TRUE(fs::exists(PathOf("folder.ini/keep")));
}

namespace {

// The kill loop's files: a whole one has kKillLoopKeys keys of one value and an End key that
// begins with that value.
constexpr int kKillLoopKeys = 1500;

std::string KillLoopValue(int round) { return "round" + std::to_string(round) + "-" + std::string(12, 'x'); }

std::string WholeFileError(const std::string& text) {
  std::istringstream lines(text);
  std::string line, value;
  if (!std::getline(lines, line) || line != "[Data]") return "no [Data] header";
  for (int i = 0; i < kKillLoopKeys; ++i) {
    const std::string prefix = "Key" + std::to_string(i) + "=";
    if (!std::getline(lines, line) || !line.starts_with(prefix)) return "key " + std::to_string(i) + " missing";
    if (i == 0) value = line.substr(prefix.size());
    if (line.substr(prefix.size()) != value) return "key " + std::to_string(i) + " of another round";
  }
  if (!std::getline(lines, line) || !line.starts_with("End=" + value)) return "no End key of the same round";
  if (std::getline(lines, line)) return "lines after the End key";
  return {};
}

void WriteKillLoopFile(TMemIniFile& ini, int round) {
  for (int i = 0; i < kKillLoopKeys; ++i) ini.WriteString("Data", "Key" + std::to_string(i), KillLoopValue(round));
  ini.WriteString("Data", "End", KillLoopValue(round));
  ini.UpdateFile();
}

}  // namespace

TEST_F(IniFilesTest, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
  const std::string path = PathOf("killed.ini");
  {
    TMemIniFile first(path);
    WriteKillLoopFile(first, 0);
  }
  ASSERT_EQ(WholeFileError(ReadText(path)), "");

  std::srand(static_cast<unsigned>(getpid()));
  const auto start = std::chrono::steady_clock::now();
  constexpr int kRounds = 60;  // each a writer process of its own, made by fork
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The writer: rewrites the file in every way an INI file is written until it is killed.
      try {
        TMemIniFile ini(path);
        const char byte = 'r';
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        for (int next = 1;; ++next) {
          WriteKillLoopFile(ini, next);
          TIniFile(path).WriteString("Data", "End", KillLoopValue(next) + "-again");
        }
      } catch (...) {
      }
      _exit(2);
    }
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    const bool started = poll(&wait, 1, 20000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (started) usleep(static_cast<useconds_t>(std::rand() % 40000));  // within a write or between two
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "the writer did not start";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
    ASSERT_EQ(WholeFileError(ReadText(path)), "");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
  // A killed writer's temporary file never stands in the way of the next save.
  TIniFile(path).WriteString("Data", "End", "after");
  EXPECT_EQ(TIniFile(path).ReadString("Data", "End", ""), "after");
  // Nor does it stay: the next save removes what the killed writers left, and leaves nothing.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
    if (e.path().filename().string().starts_with(".killed.ini.")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(IniFilesTest, ASaveKeepsTheFilesModeItsLinkAndOtherHoldersLocks) {
  const std::string path = PathOf("kept.ini"), link = PathOf("link.ini");
  WriteTextFile(path, "[S]\na=1\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  fs::create_symlink(path, link);
  TIniFile(link).WriteString("S", "b", "2");
  EXPECT_TRUE(fs::is_symlink(link)) << "the link is not replaced by a file";
  EXPECT_EQ(ReadText(path), "[S]\na=1\nb=2\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  {
    // Another holder that denies writers: the save is refused and the file keeps every byte.
    TFileStream holder(path, fmOpenRead | fmShareDenyWrite);
    try {
      TIniFile(path).WriteString("S", "c", "3");
      ADD_FAILURE() << "a locked file was written";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
    TMemIniFile memory(path);
    memory.WriteString("S", "c", "3");
    EXPECT_THROW(memory.UpdateFile(), EFCreateError);
  }
  EXPECT_EQ(ReadText(path), "[S]\na=1\nb=2\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(FFolder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept.ini", "link.ini"})) << "no temporary file stays behind";
}

TEST_F(IniFilesTest, ReadingEveryKeyOfALargeSectionTakesTimeInProportionToItsKeys) {
  // The keys and values of a section of n keys, and the time they took.
  auto read = [](int keys, TStringList& names, TStringList& values) {
    TStringList text;
    text.Add("[Big]");
    for (int i = 0; i < keys; ++i) text.Add("Key" + std::to_string(i) + "=" + std::to_string(i));
    text.Add("key7=a second key7, not listed again");
    TMemIniFile ini;
    ini.SetStrings(text);
    const double start = ThreadSeconds();
    ini.ReadSection("big", names);
    ini.ReadSectionValues("BIG", values);
    return ThreadSeconds() - start;
  };
  // Ten times the keys: about ten times the time when linear, a hundred times when each key is
  // compared with those before it (40,000 keys then took 55 s). The time is the thread's own
  // processor time, which the other programs of a busy machine do not stretch as they stretch
  // the clock; the best of three runs of each keeps the rest of their effect (caches) out.
  TStringList keys, values;
  double small = 1e9, large = 1e9;
  for (int run = 0; run < 3; ++run) {
    small = std::min(small, read(4000, keys, values));
    large = std::min(large, read(40000, keys, values));
  }
  EXPECT_LT(large, 40 * small + 0.05) << "4,000 keys: " << small << " s, 40,000 keys: " << large << " s";
  ASSERT_EQ(keys.Count(), 40000);
  ASSERT_EQ(values.Count(), 40000);
  EXPECT_EQ(keys.Strings(39999), "Key39999");
  EXPECT_EQ(values.Strings(7), "Key7=7");
}
