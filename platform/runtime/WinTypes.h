// The basic scalar and record types that the system's code names as the Windows platform
// names them. Every folder of the platform layer uses these; nothing here has behaviour.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using INT = int32_t;
using BOOL = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD_PTR = uintptr_t;
using COLORREF = uint32_t;
using ATOM = uint16_t;

// Macros, as other C headers (libjpeg's among them) define them the same way.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are opaque pointers; each kind is its own type so that they cannot be mixed up.
#define TARVOLIN_DECLARE_HANDLE(Name) \
  struct Name##__;                    \
  using Name = Name##__*;
using HANDLE = void*;
TARVOLIN_DECLARE_HANDLE(HINSTANCE)
using HMODULE = HINSTANCE;
TARVOLIN_DECLARE_HANDLE(HRSRC)
TARVOLIN_DECLARE_HANDLE(HGLOBAL)

struct POINT {
  LONG x = 0, y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};
struct SIZE {
  LONG cx = 0, cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};
struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
