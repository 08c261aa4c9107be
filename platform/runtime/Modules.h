// The modules loaded into the running process (the program and its shared libraries) with the
// address ranges they occupy, as the Windows process-status functions list them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The addresses from Start up to, not including, End.
struct TAddressRange {
  uintptr_t Start = 0, End = 0;
  bool Contains(uintptr_t address) const { return address >= Start && address < End; }
};

struct TLoadedModule {
  // What the module's own addresses are relative to once loaded: its load address, and 0 for a
  // program that runs where it was linked.
  uintptr_t Handle = 0;
  std::string FileName;  // the full name; for the program, the program's file
  std::vector<TAddressRange> Ranges;  // the loaded segments, in the order the module lists them
  bool Contains(uintptr_t address) const;
};

// Every loaded module, the program first, in load order.
std::vector<TLoadedModule> EnumProcessModules();
// The module one of whose segments holds the address; false (module untouched) when none does.
bool GetModuleOfAddress(const void* address, TLoadedModule& module);
