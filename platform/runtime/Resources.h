// Resources embedded in the executable at build time (see tools/rcembed), found by type and by
// name or number as the Windows resource functions find them. A numeric id is written "#101".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/Streams.h"
#include "platform/runtime/WinTypes.h"

struct TEmbeddedResource {
  const char* Type;
  const char* Name;
  const unsigned char* Begin;
  const unsigned char* End;
};

// Defined by the source that rcembed generates for an executable; weak, so that a program
// without resources links and simply finds none.
const TEmbeddedResource* TarvolinEmbeddedResources(size_t& count) __attribute__((weak));

// Standard resource types.
inline const char* const RT_RCDATA = "RCDATA";
inline const char* const RT_BITMAP = "BITMAP";
inline const char* const RT_CURSOR = "CURSOR";
inline const char* const RT_ICON = "ICON";
inline const char* const RT_STRING = "STRING";  // text file of "number<TAB>text" lines
inline const char* const RT_DIALOG = "DIALOG";
inline const char* const RT_HTML = "HTML";

// The module handle of the running program (resources of other modules do not exist here).
extern HINSTANCE HInstance;

// The name form of a numeric resource id.
std::string MAKEINTRESOURCE(int id);

// Names and types compare without regard to letter case. nullptr when absent.
HRSRC FindResource(HMODULE module, const std::string& name, const std::string& type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// A read-only stream over a resource; EResNotFound "Resource NAME not found" when absent.
class TResourceStream : public TCustomMemoryStream {
 public:
  CLASS_INFO(TResourceStream, TCustomMemoryStream)
  TResourceStream(HINSTANCE instance, const std::string& name, const std::string& type);
  TResourceStream(HINSTANCE instance, int id, const std::string& type);
};

// The full name of the program file (any module is the program itself) written into buffer,
// cut to size - 1 bytes; the length written, 0 when the name cannot be found.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);

// The string with number `ident` from the program's string tables; empty when absent.
std::string LoadStr(int ident);
