/*
 * Reads the section table of a 64-bit little-endian ELF file, afresh on each call, with nothing
 * kept in between. The header locates the table, and one entry of the table locates the block of
 * names that the entries index into. A lookup by name reads the whole table and takes the first
 * match; the section it yields then tells ReadFileSectionBytes, which opens the file again, which
 * bytes to fetch.
 */
#include "platform/runtime/FileSections.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace {

// No section name table of a real file comes near this; a larger one is damage.
constexpr uint64_t kMaxNameTable = 16u << 20;

// The state is cleared first, because an earlier short read leaves flags set that would make the
// seek fail. True only when all `size` bytes arrived.
bool ReadAt(std::ifstream& file, uint64_t offset, void* data, size_t size) {
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(file.read(static_cast<char*>(data), static_cast<std::streamsize>(size)));
}

}  // namespace

std::vector<TFileSection> ReadFileSections(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file || !ReadAt(file, 0, &header, sizeof header)) return {};
  // The last condition also turns away a file with no sections, so the table is never empty where
  // e_shstrndx indexes it.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum)
    return {};
  std::vector<Elf64_Shdr> table(header.e_shnum);
  if (!ReadAt(file, header.e_shoff, table.data(), table.size() * sizeof(Elf64_Shdr))) return {};
  const Elf64_Shdr& names = table[header.e_shstrndx];
  // The size comes from the file, so it is capped before it decides an allocation.
  if (names.sh_type == SHT_NOBITS || names.sh_size > kMaxNameTable) return {};
  std::vector<char> nameTable(names.sh_size + 1, '\0');
  if (!ReadAt(file, names.sh_offset, nameTable.data(), names.sh_size)) return {};
  std::vector<TFileSection> sections;
  for (const Elf64_Shdr& entry : table) {
    TFileSection section;
    // The table ends with a zero, so no name runs past it.
    if (entry.sh_name < names.sh_size) section.Name = &nameTable[entry.sh_name];
    section.Offset = entry.sh_offset;
    section.Size = entry.sh_size;
    section.FileSize = entry.sh_type == SHT_NOBITS ? 0 : entry.sh_size;
    section.Address = entry.sh_addr;
    section.Loaded = (entry.sh_flags & SHF_ALLOC) != 0;
    sections.push_back(std::move(section));
  }
  return sections;
}

bool FindFileSection(const std::string& fileName, const std::string& name, TFileSection& section) {
  for (TFileSection& candidate : ReadFileSections(fileName))
    if (candidate.Name == name) {
      section = std::move(candidate);
      return true;
    }
  return false;
}

bool ReadFileSectionBytes(const std::string& fileName, const TFileSection& section, std::vector<char>& bytes) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const auto end = static_cast<uint64_t>(file.tellg());
  // Compared by subtraction, since Offset + FileSize could wrap. With end 100, Offset 90 and
  // FileSize 20, 20 exceeds the 10 bytes left and the read is refused.
  if (section.Offset > end || section.FileSize > end - section.Offset) return false;
  bytes.resize(section.FileSize);
  return ReadAt(file, section.Offset, bytes.data(), bytes.size());
}
