#include "platform/runtime/Version.h"

#include <elf.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr char kSectionName[] = ".tarvolin.version";
constexpr char kMagic[4] = {'T', 'V', 'V', 'I'};
constexpr DWORD kMaxBlock = 64 * 1024;

// Block layout: magic, total length, fixed part, translation, then zero-terminated name/value
// pairs ended by an empty name.
constexpr size_t kFixedOffset = 8;
constexpr size_t kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);
constexpr size_t kStringsOffset = kTranslationOffset + 4;

bool ReadAt(std::ifstream& file, uint64_t offset, void* data, size_t size) {
  file.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(file.read(static_cast<char*>(data), static_cast<std::streamsize>(size)));
}

// The bytes of our version section, empty when the file has none. Every offset and size taken
// from the file is checked before it is used.
std::vector<char> ReadVersionSection(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file || !ReadAt(file, 0, &header, sizeof header)) return {};
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum)
    return {};
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(file, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return {};
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_size > kMaxBlock * 16) return {};
  std::vector<char> nameTable(names.sh_size + 1, '\0');
  if (!ReadAt(file, names.sh_offset, nameTable.data(), names.sh_size)) return {};
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= names.sh_size || std::strcmp(&nameTable[section.sh_name], kSectionName) != 0) continue;
    if (section.sh_type == SHT_NOBITS || section.sh_size < kStringsOffset || section.sh_size > kMaxBlock) return {};
    std::vector<char> block(section.sh_size);
    if (!ReadAt(file, section.sh_offset, block.data(), block.size())) return {};
    return block;
  }
  return {};
}

DWORD BlockLength(const char* block) {
  DWORD length;
  std::memcpy(&length, block + 4, sizeof length);
  return length;
}

bool IsBlock(const std::vector<char>& block) {
  return block.size() >= kStringsOffset && std::memcmp(block.data(), kMagic, sizeof kMagic) == 0 &&
         BlockLength(block.data()) == block.size() && block.back() == '\0';
}

std::string TranslationText(const char* block) {
  WORD language, codePage;
  std::memcpy(&language, block + kTranslationOffset, 2);
  std::memcpy(&codePage, block + kTranslationOffset + 2, 2);
  char text[9];
  std::snprintf(text, sizeof text, "%04X%04X", language, codePage);
  return text;
}

// The value of `key` in the string table; nullptr when absent. The block was checked to end
// with a zero, so no string runs past it.
const char* FindString(const char* block, const std::string& key) {
  const char* end = block + BlockLength(block);
  for (const char* name = block + kStringsOffset; name < end && *name;) {
    const char* value = name + std::strlen(name) + 1;
    if (value >= end) return nullptr;
    if (strcasecmp(name, key.c_str()) == 0) return value;
    name = value + std::strlen(value) + 1;
  }
  return nullptr;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

DWORD GetFileVersionInfoSize(const std::string& fileName, DWORD* handle) {
  if (handle) *handle = 0;
  std::vector<char> block = ReadVersionSection(fileName);
  return IsBlock(block) ? static_cast<DWORD>(block.size()) : 0;
}

BOOL GetFileVersionInfo(const std::string& fileName, DWORD, DWORD length, void* data) {
  std::vector<char> block = ReadVersionSection(fileName);
  if (!IsBlock(block) || !data || length < block.size()) return FALSE;
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

BOOL VerQueryValue(const void* block, const std::string& subBlock, const void** buffer, UINT* length) {
  const char* bytes = static_cast<const char*>(block);
  if (!bytes || !buffer || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return FALSE;
  auto answer = [&](const void* value, UINT size) {
    *buffer = value;
    if (length) *length = size;
    return TRUE;
  };
  if (subBlock == "\\" || subBlock.empty()) return answer(bytes + kFixedOffset, sizeof(VS_FIXEDFILEINFO));
  if (strcasecmp(subBlock.c_str(), "\\VarFileInfo\\Translation") == 0) return answer(bytes + kTranslationOffset, 4);
  const std::string prefix = "\\StringFileInfo\\" + TranslationText(bytes) + "\\";
  if (!StartsWithNoCase(subBlock, prefix)) return FALSE;
  const char* value = FindString(bytes, subBlock.substr(prefix.size()));
  if (!value) return FALSE;
  return answer(value, static_cast<UINT>(std::strlen(value) + 1));
}
