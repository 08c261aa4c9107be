// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for authorisation headers,
// mail attachments and the log's XML export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

size_t Base64EncodedSize(size_t n);
size_t Base64DecodedSize(const char* text, size_t length);
void EncodeBase64Into(const uint8_t* source, char* dest, size_t n);
// Decodes into a buffer of Base64DecodedSize bytes; returns the bytes written.
size_t DecodeBase64Into(const char* text, uint8_t* dest, size_t length);

std::string Base64EncodeString(std::string_view text);
std::string Base64DecodeString(std::string_view text);
std::string Base64EncodeData(const void* buffer, size_t size);
