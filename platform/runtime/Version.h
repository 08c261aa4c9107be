// Version data of executable files, asked for as the Windows version functions ask: the size,
// the whole block, then values by path ("\", "\VarFileInfo\Translation",
// "\StringFileInfo\040904E4\FileVersion"). Our executables carry the block in a section of
// their own (cmake: tarvolin_version_info); other files have none.
#pragma once

#include <string>

#include "platform/runtime/WinTypes.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// Bytes of the file's version block; 0 when the file is missing, unreadable, not one of our
// executables or damaged. `handle` is set to 0.
DWORD GetFileVersionInfoSize(const std::string& fileName, DWORD* handle);
// Copies at most `length` bytes of the block into `data`; FALSE when there is no block.
BOOL GetFileVersionInfo(const std::string& fileName, DWORD handle, DWORD length, void* data);
// Points `buffer` at the value named by `subBlock` inside a block that GetFileVersionInfo filled;
// `length` is the value's size in bytes, or its characters with the terminating zero for a
// string. Names compare without regard to letter case. FALSE when absent.
BOOL VerQueryValue(const void* block, const std::string& subBlock, const void** buffer, UINT* length);
