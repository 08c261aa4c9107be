// The updater's file checksum: a CRC-32 table walk whose steps are added, not replaced, so its
// values differ from the usual CRC-32. Update control files carry checksums made this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Reads a regular file from its start in 4096-byte blocks, never more than the size it had when
// opened; false when it cannot be opened (a pipe or a device is not read at all).
bool NuReadFileBlocks(const std::string& fileName, const std::function<void(const uint8_t*, size_t)>& block);

// One step for one byte: X + (T[(X xor b) and 0xFF] xor (X shr 8)), modulo 2^32.
uint32_t NuUpdateCRC(uint32_t crc, uint8_t value);
uint32_t NuFinishCRC(uint32_t crc);
// The checksum of a whole file, read in 4096-byte blocks; 0 when the file cannot be opened.
int32_t NuFileCRC(const std::string& fileName);
