/*
 * Tests reading version data out of ELF executables through GetFileVersionInfoSize,
 * GetFileVersionInfo and VerQueryValue. Callers ask for the size, fetch a block of that size and
 * then query the block by path; a size of 0 means the file has no acceptable version data. The
 * first tests read the running test program itself, while the fixture's tests write files into a
 * temporary directory, some of them images assembled byte by byte by MakeBlock and MakeExecutable.
 */
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/runtime/Version.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> ReadBlock(const std::string& file) {
  // Starts at 1 so that the check below proves the call wrote 0 to it.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSize(file, &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  if (size) {
    EXPECT_TRUE(GetFileVersionInfo(file, handle, size, block.data()));
  }
  return block;
}

std::string QueryText(const std::vector<char>& block, const std::string& path) {
  const void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block.data(), path, &value, &length)) return "<absent>";
  EXPECT_EQ(length, std::strlen(static_cast<const char*>(value)) + 1);
  return static_cast<const char*>(value);
}

void WriteFile(const fs::path& path, const std::vector<char>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file when the
  // function returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class VersionFiles : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(FDir); }
  void TearDown() override { fs::remove_all(FDir); }
  // The process id keeps test processes running side by side out of each other's directory.
  fs::path FDir = fs::temp_directory_path() / ("tv_version_" + std::to_string(getpid()));
};

}  // namespace

TEST(Version, FixedPartAndTranslationOfOurExecutable) {
  const std::vector<char> block = ReadBlock("/proc/self/exe");
  ASSERT_FALSE(block.empty());
  const void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020002u);  // 2.2
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);  // .1.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020002u);
  EXPECT_EQ(fixed->dwFileType, 1u);  // an application
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // These two words, written as hexadecimal one after the other, form the 040904E4 part of the
  // string paths.
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 0x04E4);
}

TEST(Version, StringsByPath) {
  const std::vector<char> block = ReadBlock("/proc/self/exe");
  ASSERT_FALSE(block.empty());
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"\\StringFileInfo\\040904E4\\FileVersion", "2.2.1.0"},
      {"\\StringFileInfo\\040904E4\\ProductVersion", "2.2.1.0"},
      {"\\stringfileinfo\\040904e4\\productname", "Tarvolin"},  // names ignore letter case
      {"\\StringFileInfo\\040904E4\\Comments", "<absent>"},
      {"\\StringFileInfo\\041404E4\\FileVersion", "<absent>"},  // another translation
      {"\\StringFileInfo\\040904E4\\", "<absent>"},
      {"\\Nothing", "<absent>"},
  };
  for (const Case& c : cases) EXPECT_EQ(QueryText(block, c.path), c.text) << c.path;
}

TEST_F(VersionFiles, FilesWithoutVersionDataAnswerZero) {
  WriteFile(FDir / "text", {'M', 'Z', '\n'});
  // Four reasons for having no data: a text file that begins like a Windows executable, no file at
  // all, a directory, and a real program without a version section.
  const fs::path files[] = {FDir / "text", FDir / "missing", FDir, "/bin/sh"};
  for (const fs::path& f : files) {
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSize(f, &handle), 0u) << f;
    char buffer[64];
    EXPECT_FALSE(GetFileVersionInfo(f, 0, sizeof buffer, buffer)) << f;
  }
}

// A hand-made executable: the ELF header, a section-name table, the version block and the
// section table, in that order.
std::vector<char> MakeExecutable(const std::vector<char>& block) {
  // The length is given because the text holds zeros and would otherwise end at the first. It is 1
  // + 9 + 1 + 17 + 1 = 29, which puts the two names at offsets 1 and 11, as used in the section
  // entries.
  const std::string names = std::string("\0.shstrtab\0.tarvolin.version\0", 29);
  // Room for the header is reserved first and filled last, once the table's offset is known. The
  // names start at 64, the block at 64 + 29 = 93.
  std::vector<char> bytes(sizeof(Elf64_Ehdr));
  const size_t namesAt = bytes.size();
  bytes.insert(bytes.end(), names.begin(), names.end());
  const size_t blockAt = bytes.size();
  bytes.insert(bytes.end(), block.begin(), block.end());
  const size_t tableAt = bytes.size();
  // Entry 0 stays all zero, as ELF requires; entry 1 is the name table that e_shstrndx points to,
  // and entry 2 the version block.
  Elf64_Shdr sections[3] = {};
  sections[1] = {1, SHT_STRTAB, 0, 0, namesAt, names.size(), 0, 0, 1, 0};
  sections[2] = {11, SHT_PROGBITS, 0, 0, blockAt, block.size(), 0, 0, 1, 0};
  bytes.resize(tableAt + sizeof sections);
  std::memcpy(bytes.data() + tableAt, sections, sizeof sections);
  Elf64_Ehdr header = {};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_shoff = tableAt;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 1;
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

// A version block for 1.2.3.4 with one string, FileVersion.
std::vector<char> MakeBlock() {
  // The four zeros hold the place of the length, which is patched in once the block is complete.
  std::vector<char> block = {'T', 'V', 'V', 'I', 0, 0, 0, 0};
  VS_FIXEDFILEINFO fixed = {0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, 0, 0, 0x3F, 0, 0x40004, 1, 0, 0, 0};
  block.insert(block.end(), reinterpret_cast<char*>(&fixed), reinterpret_cast<char*>(&fixed) + sizeof fixed);
  // The literals are split on purpose: joined, \x04 would take the F of FileVersion as another
  // hexadecimal digit, and \0 would take the 1 as an octal one. The words are little-endian, so 09
  // 04 reads as 0x0409. The literal's own closing zero, counted by sizeof, ends the list of
  // strings.
  const char tail[] =
      "\x09\x04\xE4\x04"
      "FileVersion\0"
      "1.2.3.4\0";  // translation, strings, end
  block.insert(block.end(), tail, tail + sizeof tail);
  // Counts the whole block, its first 8 bytes included: 8 + 52 + 25 = 85.
  const uint32_t length = static_cast<uint32_t>(block.size());
  std::memcpy(block.data() + 4, &length, sizeof length);
  return block;
}

TEST_F(VersionFiles, HandMadeExecutableIsRead) {
  WriteFile(FDir / "made", MakeExecutable(MakeBlock()));
  const std::vector<char> block = ReadBlock(FDir / "made");
  // The block must come back byte for byte, with nothing of the surrounding file.
  EXPECT_EQ(block, MakeBlock());
  EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904E4\\FileVersion"), "1.2.3.4");
}

// Every damaged variant is refused; none is read out of bounds (the sanitizers watch).
TEST_F(VersionFiles, DamagedExecutablesAreRefused) {
  // 29 is the size of the name table in MakeExecutable, so the two must change together. Being a
  // constant expression, blockAt can be used in the lambdas without a capture.
  const size_t blockAt = sizeof(Elf64_Ehdr) + 29;
  // Each damage breaks one thing. Raising the byte at blockAt + 4, for example, makes the block
  // claim 86 bytes where the section has 85, and the last case overwrites the zero that ends the
  // strings.
  struct Case {
    const char* name;
    void (*damage)(std::vector<char>&);
  } cases[] = {
      {"cut after the header", [](std::vector<char>& b) { b.resize(sizeof(Elf64_Ehdr)); }},
      {"cut inside the section table", [](std::vector<char>& b) { b.erase(b.end() - 8, b.end()); }},
      {"section table far past the end",
       [](std::vector<char>& b) {
         const uint64_t far = uint64_t{1} << 40;
         std::memcpy(b.data() + offsetof(Elf64_Ehdr, e_shoff), &far, sizeof far);
       }},
      {"name table index out of range",
       [](std::vector<char>& b) {
         // The table has 3 entries, so 3 is the first index outside it.
         const uint16_t index = 3;
         std::memcpy(b.data() + offsetof(Elf64_Ehdr, e_shstrndx), &index, sizeof index);
       }},
      {"section name offset out of range",
       [](std::vector<char>& b) {
         // The name offset is the first field of the last entry, the version section's; 1000 lies
         // far beyond the 29 bytes of names.
         const uint32_t name = 1000;
         std::memcpy(b.data() + b.size() - sizeof(Elf64_Shdr), &name, sizeof name);
       }},
      {"32-bit class", [](std::vector<char>& b) { b[EI_CLASS] = ELFCLASS32; }},
      {"block length wrong", [](std::vector<char>& b) { ++b[blockAt + 4]; }},
      {"wrong magic", [](std::vector<char>& b) { b[blockAt] = 'X'; }},
      {"strings not ended", [](std::vector<char>& b) { b[blockAt + MakeBlock().size() - 1] = 'x'; }},
  };
  for (const Case& c : cases) {
    // Built afresh for each case so that damages do not add up.
    std::vector<char> bytes = MakeExecutable(MakeBlock());
    c.damage(bytes);
    WriteFile(FDir / "damaged", bytes);
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSize(FDir / "damaged", &handle), 0u) << c.name;
  }
}
