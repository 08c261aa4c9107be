// The reporter's block cipher: a TEA variant in cipher-block chaining, keyed from a password.
// The build step enciphers the debug names of a module; the program deciphers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void SetCipherPassword(const std::string& password);
// Deciphers size bytes; source and dest may be the same buffer.
void DecryptBuffer(const void* source, void* dest, size_t size);
// The build step's counterpart of DecryptBuffer.
void EncryptBuffer(const void* source, void* dest, size_t size);

void TeaEncipherBlock(const uint8_t in[8], uint8_t out[8]);
void TeaDecipherBlock(const uint8_t in[8], uint8_t out[8]);
void XorBytes(uint8_t* dest, const uint8_t* source, size_t count);
uint32_t SwapBytes32(uint32_t value);
