// The named sections of a program or library file, as its section table lists them: where each
// lies in the file and, for one the loader maps, where it lies in the loaded module. Only our
// platform's form of executable is read (64-bit, little-endian); any other file has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TFileSection {
  std::string Name;
  uint64_t Offset = 0;    // of its bytes in the file
  uint64_t Size = 0;      // in memory
  uint64_t FileSize = 0;  // bytes the file holds for it: 0 for one that only reserves memory
  uint64_t Address = 0;   // relative to the module's handle once loaded
  bool Loaded = false;    // the loader maps it into the module's memory
};

// The file's sections in table order; empty when the file cannot be read, is of another form
// or its table is damaged. Every offset and size taken from the file is checked before use.
std::vector<TFileSection> ReadFileSections(const std::string& fileName);
// The first section of that name; false when there is none.
bool FindFileSection(const std::string& fileName, const std::string& name, TFileSection& section);
// The bytes the file holds for the section; false when they cannot all be read.
bool ReadFileSectionBytes(const std::string& fileName, const TFileSection& section, std::vector<char>& bytes);
