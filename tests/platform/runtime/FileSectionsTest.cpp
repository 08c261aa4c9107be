// The section table of a program file: this test program's own, whose code the loader maps and
// whose zero-filled data only reserves memory, and files of other kinds, which have none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/FileSections.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Version.h"

namespace {

std::string OwnFile() {
  char name[4096];
  return std::string(name, GetModuleFileName(nullptr, name, sizeof name));
}

TEST(FileSections, TellWhereEachSectionLiesInTheFileAndInMemory) {
  const std::string own = OwnFile();
  TFileSection text, bss, version;
  ASSERT_TRUE(FindFileSection(own, ".text", text));
  EXPECT_TRUE(text.Loaded);
  EXPECT_EQ(text.FileSize, text.Size);
  // The section's place in memory is inside the loaded program.
  TLoadedModule module;
  ASSERT_TRUE(GetModuleOfAddress(reinterpret_cast<const void*>(&OwnFile), module));
  EXPECT_TRUE(module.Contains(module.Handle + text.Address)) << text.Address;
  ASSERT_TRUE(FindFileSection(own, ".bss", bss));
  EXPECT_TRUE(bss.Loaded);
  EXPECT_EQ(bss.FileSize, 0u);
  EXPECT_GT(bss.Size, 0u);
  // The version section's bytes are the block the version functions give.
  ASSERT_TRUE(FindFileSection(own, ".tarvolin.version", version));
  std::vector<char> bytes;
  ASSERT_TRUE(ReadFileSectionBytes(own, version, bytes));
  std::vector<char> block(GetFileVersionInfoSize(own, nullptr));
  ASSERT_TRUE(GetFileVersionInfo(own, 0, static_cast<DWORD>(block.size()), block.data()));
  EXPECT_EQ(bytes, block);
  TFileSection none;
  EXPECT_FALSE(FindFileSection(own, ".no.such.section", none));
}

TEST(FileSections, FilesOfOtherKindsOrCutShortHaveNone) {
  const std::string own = OwnFile();
  const std::string folder = CreateTempDir("sections");
  const std::string text = folder + "/text", cut = folder + "/cut", missing = folder + "/missing";
  {
    TFileStream out(text, fmCreate);
    out.WriteBuffer("not a program", 13);
  }
  {
    // The header alone: the section table it names lies past the end.
    TFileStream in(own, fmOpenRead);
    std::vector<char> head(64);
    in.ReadBuffer(head.data(), 64);
    TFileStream out(cut, fmCreate);
    out.WriteBuffer(head.data(), 64);
  }
  for (const std::string& file : {text, cut, missing}) EXPECT_TRUE(ReadFileSections(file).empty()) << file;
  // A section whose bytes lie past the file's end is not read.
  TFileSection beyond;
  beyond.Offset = 1u << 30;
  beyond.FileSize = 16;
  std::vector<char> bytes;
  EXPECT_FALSE(ReadFileSectionBytes(own, beyond, bytes));
  DeleteFile(text);
  DeleteFile(cut);
  RemoveDir(folder);
}

}  // namespace
