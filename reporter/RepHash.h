// Checksums and digests of the exception reporter: the bug identifier comes from a CRC-16,
// the cipher key from an MD5 digest, and the zip writer checks its data with CRC-32.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The CRC-32 of zip and zlib; 0 for no bytes (and for a nil buffer).
uint32_t Crc32OfBuffer(const void* data, size_t length);
const std::array<uint32_t, 256>& Crc32Table();

// CRC-16/XMODEM of the text's bytes.
uint16_t Crc16OfString(std::string_view text);

uint32_t RotateLeft32(uint32_t value, unsigned count);
// One 64-byte block into the four state words.
void Md5Transform(uint32_t state[4], const uint8_t block[64]);
// The MD5 digest of the whole buffer.
void Md5Digest(uint8_t out[16], const void* data, size_t length);
