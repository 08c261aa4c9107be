// UTF-16 string helpers of the HTML control: searching, case mapping and trimming, and the small
// integer helpers the layout shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/SysUtils.h"

// UTF-16 helpers over zero-terminated strings.
const char16_t* WideStrPos(const char16_t* str, const char16_t* sub);
const char16_t* WideStrScan(const char16_t* str, char16_t ch);
const char16_t* WideStrRScan(const char16_t* str, char16_t ch);
// 1-based position of sub in s, 0 when absent.
int32_t WidePos(std::u16string_view sub, std::u16string_view s);
inline bool WideStrEqual(std::u16string_view a, std::u16string_view b) { return a == b; }
std::u16string UpperCaseW(std::u16string_view s);
std::u16string LowerCaseW(std::u16string_view s);
std::u16string WideTrim(std::u16string_view s);
// 1-based position of sub in s at or after start, 0 when absent.
int32_t PosFrom(std::string_view sub, std::string_view s, int32_t start);
inline int32_t SmallerInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t LargerInt(int32_t a, int32_t b) { return a > b ? a : b; }
// Nearest integer, halves to even, for values known to fit.
inline int32_t RoundInt(double v) { return static_cast<int32_t>(Round(v)); }
