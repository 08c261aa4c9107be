#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/MappedStream.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/WholeFile.h"

namespace {
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}
}  // namespace

TEST(StreamsTest, MemoryStreamGrowsSeeksAndReadsBack) {
  TMemoryStream s;
  s.WriteValue<uint32_t>(0x11223344);
  s.WriteBuffer("abc", 3);
  EXPECT_EQ(s.Size(), 7);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadValue<uint32_t>(), 0x11223344u);
  char buf[3];
  s.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(s.Seek(-2, soEnd), 5);
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
}

// Bytes a memory stream gains without being written read as zeros, even where the memory held
// other bytes before: "abcdef" cut to 2 and grown to 5 reads "ab\0\0\0"; a write at 8 of a
// 5-byte stream leaves 5..7 zero; room made beforehand changes neither size nor bytes.
TEST(StreamsTest, MemoryStreamGrowsWithZerosWhereNothingWasWritten) {
  TMemoryStream s;
  s.SetCapacity(64);
  EXPECT_EQ(s.Size(), 0);
  s.WriteBuffer("abcdef", 6);
  s.SetSize(2);
  s.SetSize(5);
  s.SetPosition(8);
  s.WriteBuffer("xy", 2);
  s.SetCapacity(4096);
  const std::string expected("ab\0\0\0\0\0\0xy", 10);
  ASSERT_EQ(s.Size(), 10);
  EXPECT_EQ(std::string(static_cast<const char*>(s.Memory()), 10), expected);
  EXPECT_EQ(s.Position(), 10);
  s.SetPosition(0);
  char back[10];
  s.ReadBuffer(back, 10);
  EXPECT_EQ(std::string(back, 10), expected);
}

TEST(StreamsTest, ReadingPastTheEndRaisesReadError) {
  TMemoryStream m;
  TStringStream str("xy");
  for (TStream* s : std::initializer_list<TStream*>{&m, &str}) {
    s->SetPosition(0);
    s->WriteBuffer("xy", 2);
    s->SetPosition(1);
    char buf[2];
    EXPECT_EQ(s->Read(buf, 2), 1);
    s->SetPosition(1);
    EXPECT_THROW(s->ReadBuffer(buf, 2), EReadError);
    s->SetPosition(50);
    EXPECT_EQ(s->Read(buf, 1), 0);
  }
}

TEST(StreamsTest, FileStreamRoundTripAndCopyFrom) {
  std::string path = TempPath("tv_stream_");
  {
    TFileStream f(path, fmCreate);
    TStringStream src("hello file");
    EXPECT_EQ(f.CopyFrom(src, 0), 10);
  }
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), 10), "hello file");
  std::filesystem::remove(path);
}

// A file of 10000 bytes, byte i holding i % 251, so that every part shows where it came from;
// parts start on a page (0, 4096), inside one (5), across two (4090 + 12), and at the end.
TEST(StreamsTest, MappedPartsOfAFileHoldItsBytesAndOutliveItsRemoval) {
  const std::string path = TempPath("tv_mapped_");
  {
    TFileStream f(path, fmCreate);
    for (int i = 0; i < 10000; ++i) f.WriteValue<uint8_t>(static_cast<uint8_t>(i % 251));
  }
  struct Part {
    int64_t offset, size;
  } parts[] = {{0, 10000}, {4096, 100}, {5, 7}, {4090, 12}, {9990, 10}, {10000, 0}};
  for (const Part& part : parts) {
    SCOPED_TRACE(::testing::Message() << part.size << " bytes at " << part.offset);
    TMappedFileStream view(path, part.offset, part.size);
    ASSERT_EQ(view.Size(), part.size);
    const auto* bytes = static_cast<const uint8_t*>(view.Memory());
    for (int64_t i = 0; i < part.size; ++i) ASSERT_EQ(bytes[i], (part.offset + i) % 251) << "byte " << i;
    if (part.size >= 2) {
      view.SetPosition(1);
      EXPECT_EQ(view.ReadValue<uint8_t>(), (part.offset + 1) % 251);
    }
  }
  for (const Part& outside : {Part{9995, 6}, Part{10001, 0}, Part{-1, 2}, Part{0, -1}})
    EXPECT_THROW(TMappedFileStream(path, outside.offset, outside.size), EReadError);
  EXPECT_THROW(TMappedFileStream("/nonexistent-dir/x.bin", 0, 1), EFOpenError);

  TMappedFileStream kept(path, 8000, 2000);
  std::filesystem::remove(path);
  const auto* bytes = static_cast<const uint8_t*>(kept.Memory());
  EXPECT_EQ(bytes[0], 8000 % 251);
  EXPECT_EQ(bytes[1999], 9999 % 251);
}

TEST(StreamsTest, UnopenableFilesRaiseWithTheClassLibraryMessage) {
  try {
    TFileStream f("/nonexistent-dir/x.bin", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"/nonexistent-dir/x.bin\". No such file or directory");
  }
  EXPECT_THROW(TFileStream("/nonexistent-dir/x.bin", fmCreate), EFCreateError);
  // A folder is not a file, although Linux would open it for reading.
  EXPECT_THROW(TFileStream(std::filesystem::temp_directory_path().string(), fmOpenRead), EFOpenError);
}

TEST(StreamsTest, ExclusiveShareRefusesASecondExclusiveOpener) {
  std::string path = TempPath("tv_share_");
  TFileStream first(path, fmCreate);
  EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
  EXPECT_NO_THROW(TFileStream(path, fmOpenRead | fmShareDenyNone));
  std::filesystem::remove(path);
}

TEST(StreamsTest, PipesAndDevicesAreRefusedAtOnce) {
  std::string fifo = TempPath("tv_fifo_");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    uint16_t mode;
  } cases[] = {
      {fifo, fmOpenRead},  // no writer: opening would wait for one
      {fifo, fmCreate},
      {"/dev/zero", fmOpenRead},  // never ends
      {"/dev/zero", fmOpenReadWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.mode));
    auto done = std::make_shared<std::promise<std::string>>();
    std::future<std::string> message = done->get_future();
    std::thread([done, c] {
      try {
        TFileStream f(c.name, c.mode);
        done->set_value("opened");
      } catch (const EFileStreamError& e) {
        done->set_value(e.Message());
      }
    }).detach();
    if (message.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      std::fprintf(stderr, "FAILED: opening %s waits\n", c.name.c_str());
      std::_Exit(1);  // the stray thread holds nothing of the test's
    }
    std::string verb = c.mode == fmCreate ? "create" : "open";
    EXPECT_EQ(message.get(), "Cannot " + verb + " file \"" + c.name + "\". Not a regular file");
  }
  std::filesystem::remove(fifo);
}

TEST(StreamsTest, CreatingAFileAnotherHolderLockedLeavesEveryByteOfIt) {
  std::string path = TempPath("tv_locked_");
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("kept", 4);
  }
  struct Holder {
    const char* name;
    uint16_t mode;
  } holders[] = {{"reader denying writers", fmOpenRead | fmShareDenyWrite},
                 {"exclusive writer", fmOpenReadWrite | fmShareExclusive}};
  for (const Holder& h : holders) {
    SCOPED_TRACE(h.name);
    TFileStream holder(path, h.mode);
    EXPECT_THROW(TFileStream(path, fmCreate), EFCreateError);
    EXPECT_THROW(SaveFileWhole(path, [](TStream& s) { s.WriteBuffer("new", 3); }), EFCreateError);
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
  }
  // Unlocked, fmCreate empties the file it opens.
  TFileStream(path, fmCreate).WriteBuffer("ab", 2);
  EXPECT_EQ(std::filesystem::file_size(path), 2u);
  std::filesystem::remove(path);
}

TEST(StreamsTest, AWholeSaveRemovesWhatAKilledSaveLeftAndNothingElse) {
  namespace fs = std::filesystem;
  const fs::path folder = TempPath("tv_leftovers_");
  fs::create_directories(folder);
  const std::string doc = (folder / "doc.txt").string();
  SaveFileWhole(doc, [](TStream& s) { s.WriteBuffer("old", 3); });
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // A process that has ended, and one that runs: this one.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string ended = std::to_string(child), running = std::to_string(getpid());
  const std::string saving = ".doc.txt.saving-";
  // What a killed save leaves goes: a plain file under a save's name in its exact form, whose
  // writer named in the name has ended and that no save holds. Everything else stays, however
  // old: the copies people keep beside the file, the names of earlier versions, a name whose
  // writer still runs (or whose number another process has taken), a file a save holds.
  struct Case {
    std::string Name;
    int64_t Age;  // seconds unchanged
    bool Locked;  // a writer holds it
    bool Dir;
    bool Removed;
  };
  const Case cases[] = {
      {saving + ended + "-Ab3dE9", 0, false, false, true},  // its writer was killed
      {saving + ended + "-zzzzzz", 3600, false, false, true},
      {saving + ended + "-Lockd2", 3600, true, false, false},
      {saving + running + "-Ab3dE9", 3600, false, false, false},
      {".doc.txt.backup", 120, false, false, false},  // the user's own copies
      {".doc.txt." + ended + "-backup", 3600, false, false, false},
      {".doc.txt.Ab3dE9", 3600, false, false, false},  // what earlier versions named their files
      {".doc.txt." + ended + "-Ab3dE9", 3600, false, false, false},
      {saving + ended + "-Ab3dE", 3600, false, false, false},  // not the name a save gives
      {saving + ended + "-Ab3dE9x", 3600, false, false, false},
      {saving + ended + "-Ab-dE9", 3600, false, false, false},
      {saving + ended + "Ab3dE9", 3600, false, false, false},
      {saving + "-Ab3dE9", 3600, false, false, false},
      {saving + "0-Ab3dE9", 3600, false, false, false},
      {saving + "0" + ended + "-Ab3dE9", 3600, false, false, false},
      {saving + ended + "-Folder", 3600, false, true, false},
      {".DOC.TXT.saving-" + ended + "-Ab3dE9", 3600, false, false, false},  // another file's
      {".other.txt.saving-" + ended + "-Ab3dE9", 3600, false, false, false},
      {"doc.txt.saving-" + ended + "-Ab3dE9", 3600, false, false, false},
  };
  std::vector<std::unique_ptr<TFileStream>> writers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = (folder / c.Name).string();
    if (c.Dir) {
      fs::create_directory(path);
    } else {
      TFileStream(path, fmCreate).WriteBuffer("half", 4);
      chmod(path.c_str(), 0600);
    }
    ASSERT_EQ(FileSetDate(path, now - c.Age), 0);
    if (c.Locked) writers.push_back(std::make_unique<TFileStream>(path, fmOpenWrite | fmShareExclusive));
  }
  SaveFileWhole(doc, [](TStream& s) { s.WriteBuffer("new", 3); });
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(folder / c.Name), !c.Removed) << c.Name;
  }
  TMemoryStream m;
  m.LoadFromFile(doc);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size())), "new");
  writers.clear();
  fs::remove_all(folder);
}

TEST(StreamsTest, AFailingWholeSaveKeepsTheOldFile) {
  std::string path = TempPath("tv_whole_");
  SaveFileWhole(path, [](TStream& s) { s.WriteBuffer("first", 5); });
  EXPECT_THROW(SaveFileWhole(path,
                             [](TStream& s) {
                               s.WriteBuffer("half", 4);
                               throw EWriteError("Stream write error");
                             }),
               EWriteError);
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size())), "first");
  int others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    others += entry.path().filename().string().starts_with("." + std::filesystem::path(path).filename().string());
  EXPECT_EQ(others, 0) << "the new file is removed";
  std::filesystem::remove(path);
}
