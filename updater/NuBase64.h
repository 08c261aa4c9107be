// Base64 for the Basic authentication header of update requests.
#pragma once

#include <cstdint>
#include <string>

// Four characters for one group of `count` (1 to 3) bytes, padded with "=".
std::string NuEncodeBase64Group(const uint8_t bytes[3], int count);
// Standard alphabet, padded, no line breaks; the empty text gives the empty text.
std::string NuEncodeBase64(const std::string& text);
