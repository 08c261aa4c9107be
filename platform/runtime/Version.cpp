/*
 * Loads a version block from a named section of an executable and looks values up in it by path.
 * The size and copy functions each read and check the section afresh, so nothing is kept between
 * calls. Lookups work on the caller's copy without touching the file, and their answers point into
 * that copy, which must outlive them.
 */
#include "platform/runtime/Version.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/runtime/FileSections.h"

namespace {

constexpr char kSectionName[] = ".tarvolin.version";
constexpr char kMagic[4] = {'T', 'V', 'V', 'I'};
constexpr DWORD kMaxBlock = 64 * 1024;

// Block layout: magic, total length, fixed part, translation, then zero-terminated name/value
// pairs ended by an empty name.
constexpr size_t kFixedOffset = 8;
constexpr size_t kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);
// The 13 DWORDs of the fixed part take 52 bytes, so the translation lies at 8 + 52 = 60 and the
// strings at 64, the smallest size a block can have.
constexpr size_t kStringsOffset = kTranslationOffset + 4;

// The bytes of our version section, empty when the file has none or it is damaged.
std::vector<char> ReadVersionSection(const std::string& fileName) {
  TFileSection section;
  if (!FindFileSection(fileName, kSectionName, section) || section.FileSize < kStringsOffset ||
      section.FileSize > kMaxBlock)
    return {};
  std::vector<char> block;
  if (!ReadFileSectionBytes(fileName, section, block)) return {};
  return block;
}

DWORD BlockLength(const char* block) {
  DWORD length;
  std::memcpy(&length, block + 4, sizeof length);
  return length;
}

bool IsBlock(const std::vector<char>& block) {
  // The size test comes first, since the others read the header and the last byte.
  return block.size() >= kStringsOffset && std::memcmp(block.data(), kMagic, sizeof kMagic) == 0 &&
         BlockLength(block.data()) == block.size() && block.back() == '\0';
}

std::string TranslationText(const char* block) {
  WORD language, codePage;
  std::memcpy(&language, block + kTranslationOffset, 2);
  std::memcpy(&codePage, block + kTranslationOffset + 2, 2);
  char text[9];
  // Language 0x0409 with code page 0x04E4 gives 040904E4: eight digits and the closing zero fill
  // the nine bytes.
  std::snprintf(text, sizeof text, "%04X%04X", language, codePage);
  return text;
}

// The value of `key` in the string table; nullptr when absent. The block was checked to end
// with a zero, so no string runs past it.
const char* FindString(const char* block, const std::string& key) {
  const char* end = block + BlockLength(block);
  // A name FileVersion at offset 64 has its value at 64 + 12 = 76; the value 1.2 takes 4 bytes, so
  // the next name is at 80.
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
  // A buffer shorter than the block gets FALSE and no bytes at all.
  if (!IsBlock(block) || !data || length < block.size()) return FALSE;
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

// Only the magic is checked here; the stored length and the closing zero are relied on, so the
// block must be one that GetFileVersionInfo filled.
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
