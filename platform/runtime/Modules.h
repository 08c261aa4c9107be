// The modules loaded into the running process (the program and its shared libraries) with the
// address ranges they occupy, as the Windows process-status functions list them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/WinTypes.h"

// The addresses from Start up to, not including, End.
struct TAddressRange {
  uintptr_t Start = 0, End = 0;
  bool Contains(uintptr_t address) const { return address >= Start && address < End; }
};

struct TLoadedModule {
  // What the module's own addresses are relative to once loaded: its load address, and 0 for a
  // program that runs where it was linked.
  uintptr_t Handle = 0;
  std::string FileName;               // the full name; for the program, the program's file
  std::vector<TAddressRange> Ranges;  // the loaded segments, in the order the module lists them
  bool Contains(uintptr_t address) const;
};

// Every loaded module, the program first, in load order.
std::vector<TLoadedModule> EnumProcessModules();
// The calling thread's own copies of the modules' thread-local data.
std::vector<TAddressRange> ThreadLocalRangesOfThisThread();
// The module one of whose segments holds the address; false (module untouched) when none does.
bool GetModuleOfAddress(const void* address, TLoadedModule& module);

// A cell of a module through which its code reaches a function of another module (an entry of
// its global offset table named by a jump-slot or global-data relocation), and the function's
// symbol name.
struct TImportSlot {
  uintptr_t* Slot = nullptr;
  std::string Name;
};
// The import cells of the loaded module with this handle; empty when there is no such module.
std::vector<TImportSlot> EnumImportSlots(uintptr_t handle);
// The name of the symbol that starts exactly at address, as the dynamic linker knows it; empty
// for none.
std::string SymbolNameAt(const void* address);
// The address of the function a loaded module (by its file name) exports by that name;
// nullptr when the module is not loaded or exports no such name. Loads nothing.
void* GetProcAddress(const std::string& moduleFileName, const std::string& name);

// The address of the function that the loaded module with this handle exports by that name,
// itself and not one of the libraries it needs; nullptr when it exports no such name. For the
// program this is what its explicit export list names. Loads nothing.
void* GetModuleExport(uintptr_t handle, const char* name);

// Loads a library (by its file name) that stays loaded to the end of the process, its symbols
// kept to itself; nullptr when it cannot be loaded.
void* LoadLibraryForGood(const std::string& fileName);
// The address of the library's symbol (or of one of the libraries it needs) of that name.
void* GetLibrarySymbol(void* library, const char* name);
// A library loaded from its file, its symbols kept to itself, until the guard ends or Release
// lets it go sooner; then it is unloaded unless something else still holds it.
class TLibraryFile {
 public:
  explicit TLibraryFile(const std::string& fileName);
  ~TLibraryFile() { Release(); }
  TLibraryFile(const TLibraryFile&) = delete;
  TLibraryFile& operator=(const TLibraryFile&) = delete;
  bool Loaded() const { return FLibrary != nullptr; }
  void* Symbol(const char* name) const { return GetLibrarySymbol(FLibrary, name); }
  void Release();

 private:
  void* FLibrary = nullptr;
};
// Points entry at the library's function of that name; false when there is none.
template <typename F>
bool BindLibraryEntry(void* library, F& entry, const char* name) {
  entry = reinterpret_cast<F>(GetLibrarySymbol(library, name));
  return entry != nullptr;
}

// ---- libraries loaded by name ----
// Libraries that the platform itself carries, found by the names the system's code asks for
// ("GdiPlus.dll"), as Windows finds its own libraries in the system folder. Each is registered
// once with its entries by the part of the layer that makes it, at the layer's start.
struct TLibraryEntry {
  const char* Name;
  void* Address;
};
// Makes the library findable under its name (case does not matter); registering a name again
// replaces its entries.
void RegisterSystemLibrary(const std::string& name, std::vector<TLibraryEntry> entries);
// The library of that name, its load count raised by one; nullptr when the system has none.
HMODULE LoadLibrary(const std::string& name);
// The entry of that name of a loaded library; nullptr for an unknown name or a library that is
// no longer loaded.
void* GetProcAddress(HMODULE module, const char* name);
// Lowers the load count; FALSE for a handle that is not a loaded library.
BOOL FreeLibrary(HMODULE module);
// How often the library of that name is loaded now (0 when not at all).
int LibraryLoadCount(const std::string& name);
// A library of the system loaded by its name for the length of a scope, as the system's code
// loads one around a use and frees it after; without such a library it has no entries.
class TLoadedLibrary {
 public:
  explicit TLoadedLibrary(const std::string& name) : FModule(LoadLibrary(name)) {}
  ~TLoadedLibrary() {
    if (FModule) FreeLibrary(FModule);
  }
  TLoadedLibrary(const TLoadedLibrary&) = delete;
  TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;
  bool Loaded() const { return FModule != nullptr; }
  // The entry of that name as a function of type F; null when the library has none.
  template <typename F>
  F Entry(const char* name) const {
    return FModule ? reinterpret_cast<F>(GetProcAddress(FModule, name)) : nullptr;
  }

 private:
  HMODULE FModule;
};
// The seam of a system that lacks a library: while missing, LoadLibrary of the name fails as
// it does for a library that was never installed.
void SetLibraryMissing(const std::string& name, bool missing);
