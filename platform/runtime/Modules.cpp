/*
 * Answers questions about loaded modules by walking the dynamic linker's records with
 * dl_iterate_phdr: their segments, the cells through which they reach functions of others, and,
 * through dlopen and dlsym, their symbols. Each walk hands its result out through the callback's
 * data pointer, and a callback that returns 1 ends the walk. The later part is a catalogue of
 * libraries kept as plain records under one mutex, separate from the dynamic linker. There a
 * library must be registered before LoadLibrary finds it, and its handle yields entries only while
 * its load count is above 0.
 */
#include "platform/runtime/Modules.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The module's name and ranges are taken apart, so that a search names only the module it finds.
TLoadedModule WithRanges(const dl_phdr_info& info) {
  TLoadedModule module;
  module.Handle = info.dlpi_addr;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info.dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    // Segment addresses are relative to the load address, and p_memsz, unlike the size in the
    // file, takes in zero-filled data. Loaded at 0x10000, a segment at 0x2000 of 0x1500 bytes
    // spans 0x12000 up to 0x13500.
    const uintptr_t start = info.dlpi_addr + header.p_vaddr;
    module.Ranges.push_back({start, start + header.p_memsz});
  }
  return module;
}

void Name(const dl_phdr_info& info, TLoadedModule& module) {
  if (info.dlpi_name && *info.dlpi_name) {
    module.FileName = info.dlpi_name;
    return;
  }
  // The program itself comes without a name.
  char name[4096];
  module.FileName.assign(name, GetModuleFileName(nullptr, name, sizeof name));
}

}  // namespace

bool TLoadedModule::Contains(uintptr_t address) const {
  return std::any_of(Ranges.begin(), Ranges.end(), [&](const TAddressRange& r) { return r.Contains(address); });
}

std::vector<TLoadedModule> EnumProcessModules() {
  std::vector<TLoadedModule> modules;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        TLoadedModule module = WithRanges(*info);
        Name(*info, module);
        static_cast<std::vector<TLoadedModule>*>(data)->push_back(std::move(module));
        return 0;
      },
      &modules);
  return modules;
}

std::vector<TAddressRange> ThreadLocalRangesOfThisThread() {
  std::vector<TAddressRange> ranges;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (!info->dlpi_tls_data) return 0;  // no thread-local data, or none made yet on this thread
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_TLS) {
            // The linker reports the block of the thread that makes the walk, so this must run on
            // the very thread whose data is wanted.
            const auto start = reinterpret_cast<uintptr_t>(info->dlpi_tls_data);
            static_cast<std::vector<TAddressRange>*>(data)->push_back({start, start + info->dlpi_phdr[i].p_memsz});
          }
        return 0;
      },
      &ranges);
  return ranges;
}

bool GetModuleOfAddress(const void* address, TLoadedModule& module) {
  struct TQuery {
    uintptr_t Address;
    // Refers to the caller's own module and is assigned only on a hit, which is how a miss leaves
    // that module untouched.
    TLoadedModule& Found;
    bool Any;
  } query{reinterpret_cast<uintptr_t>(address), module, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& q = *static_cast<TQuery*>(data);
        TLoadedModule candidate = WithRanges(*info);
        if (!candidate.Contains(q.Address)) return 0;
        Name(*info, candidate);
        q.Found = std::move(candidate);
        q.Any = true;
        return 1;
      },
      &query);
  return query.Any;
}

namespace {

struct TDynamicTables {
  const ElfW(Sym) * Symbols = nullptr;
  const char* Strings = nullptr;
  const ElfW(Rela) * JumpSlots = nullptr;
  size_t JumpSlotBytes = 0;
  const ElfW(Rela) * Relocations = nullptr;
  size_t RelocationBytes = 0;
};

// Some loaders relocate the addresses in the dynamic section where it lies, some do not: an
// address below the load address is still relative to it.
uintptr_t Relocated(uintptr_t base, ElfW(Addr) value) { return value < base ? base + value : value; }

void AddSlots(std::vector<TImportSlot>& slots, uintptr_t base, const TDynamicTables& t, const ElfW(Rela) * first,
              size_t bytes) {
  // A table the module lacks arrives as null and adds nothing. The size is in bytes: 120 bytes of
  // 24-byte records make 5 rounds.
  for (size_t i = 0; first && i < bytes / sizeof(ElfW(Rela)); ++i) {
    const ElfW(Rela)& relocation = first[i];
    const auto type = ELF64_R_TYPE(relocation.r_info);
    const auto symbol = ELF64_R_SYM(relocation.r_info);
    // Symbol 0 is the reserved empty entry of the symbol table, so a relocation that uses it has
    // no name to report.
    if ((type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) || symbol == 0) continue;
    const ElfW(Sym)& entry = t.Symbols[symbol];
    // Global-data cells serve variables as well as functions, and the symbol's type tells them
    // apart. An undefined symbol may carry no type in the module that imports it, so an untyped
    // one is taken only when it is undefined here.
    if (ELF64_ST_TYPE(entry.st_info) != STT_FUNC && ELF64_ST_TYPE(entry.st_info) != STT_GNU_IFUNC &&
        !(ELF64_ST_TYPE(entry.st_info) == STT_NOTYPE && entry.st_shndx == SHN_UNDEF))
      continue;
    // The name is copied, but Slot points into the module's own table and is good only while that
    // module stays loaded.
    slots.push_back({reinterpret_cast<uintptr_t*>(base + relocation.r_offset), t.Strings + entry.st_name});
  }
}

}  // namespace

std::vector<TImportSlot> EnumImportSlots(uintptr_t handle) {
  struct TQuery {
    uintptr_t Handle;
    std::vector<TImportSlot> Slots;
  } query{handle, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& q = *static_cast<TQuery*>(data);
        if (info->dlpi_addr != q.Handle) return 0;
        const uintptr_t base = info->dlpi_addr;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
          // Entries of the dynamic section may come in any order, so the tables are gathered up to
          // DT_NULL before any is read. The two sizes are byte counts, not addresses, and so
          // bypass Relocated.
          TDynamicTables t;
          for (const auto* d = reinterpret_cast<const ElfW(Dyn)*>(base + info->dlpi_phdr[i].p_vaddr);
               d->d_tag != DT_NULL; ++d) {
            switch (d->d_tag) {
              case DT_SYMTAB:
                t.Symbols = reinterpret_cast<const ElfW(Sym)*>(Relocated(base, d->d_un.d_ptr));
                break;
              case DT_STRTAB:
                t.Strings = reinterpret_cast<const char*>(Relocated(base, d->d_un.d_ptr));
                break;
              case DT_JMPREL:
                t.JumpSlots = reinterpret_cast<const ElfW(Rela)*>(Relocated(base, d->d_un.d_ptr));
                break;
              case DT_PLTRELSZ:
                t.JumpSlotBytes = d->d_un.d_val;
                break;
              case DT_RELA:
                t.Relocations = reinterpret_cast<const ElfW(Rela)*>(Relocated(base, d->d_un.d_ptr));
                break;
              case DT_RELASZ:
                t.RelocationBytes = d->d_un.d_val;
                break;
              default:
                break;
            }
          }
          // Without symbols and strings no cell can be named, so the walk ends with no slots from
          // this section.
          if (!t.Symbols || !t.Strings) return 1;
          AddSlots(q.Slots, base, t, t.JumpSlots, t.JumpSlotBytes);
          AddSlots(q.Slots, base, t, t.Relocations, t.RelocationBytes);
        }
        return 1;
      },
      &query);
  return query.Slots;
}

std::string SymbolNameAt(const void* address) {
  Dl_info info{};
  // dladdr settles for the nearest symbol at or below the address, so its start is compared: for a
  // function at 0x1000, asking about 0x1004 gives an empty name.
  if (!dladdr(address, &info) || !info.dli_sname || info.dli_saddr != address) return "";
  return info.dli_sname;
}

void* GetProcAddress(const std::string& moduleFileName, const std::string& name) {
  // RTLD_NOLOAD finds only a module already loaded, yet still takes a reference to it, which the
  // dlclose below gives back.
  void* module = dlopen(moduleFileName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!module) return nullptr;
  void* address = dlsym(module, name.c_str());
  dlclose(module);
  return address;
}

void* GetModuleExport(uintptr_t handle, const char* name) {
  if (!name) return nullptr;
  // dlopen takes names rather than load addresses, so the handle is first matched to a module
  // record, whose ranges also serve the check at the end.
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  const auto module =
      std::find_if(modules.begin(), modules.end(), [handle](const TLoadedModule& m) { return m.Handle == handle; });
  if (module == modules.end()) return nullptr;
  // The program is opened by the null name; a library by its name, only when loaded already.
  void* opened = module == modules.begin() ? dlopen(nullptr, RTLD_LAZY)
                                           : dlopen(module->FileName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!opened) return nullptr;
  void* address = dlsym(opened, name);
  dlclose(opened);
  // A name the module lacks is found in the libraries it needs: that is not its export.
  return address && module->Contains(reinterpret_cast<uintptr_t>(address)) ? address : nullptr;
}

// RTLD_NOW binds every function at load, so a library with an unresolved one gives nullptr here
// instead of failing at its first call.
void* LoadLibraryForGood(const std::string& fileName) { return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL); }

// dlsym takes a null handle as RTLD_DEFAULT and searches the whole program, so without the check a
// library that failed to load would seem to have other modules' symbols.
void* GetLibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

TLibraryFile::TLibraryFile(const std::string& fileName) : FLibrary(dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

void TLibraryFile::Release() {
  if (FLibrary) dlclose(FLibrary);
  // Cleared so that the destructor, running after an explicit Release, does not close the handle
  // twice.
  FLibrary = nullptr;
}

namespace {

struct TSystemLibrary {
  std::vector<TLibraryEntry> Entries;
  int LoadCount = 0;
  // Tells a real library from a record that SetLibraryMissing made for a name nobody has
  // registered yet.
  bool Registered = false;
  bool Missing = false;
};

struct TLibraryCatalogue {
  std::mutex Lock;
  // Upper-cased names; the records stay where they are once made, so that a handle (the
  // record's address) stays valid for the process.
  std::map<std::string, TSystemLibrary> Libraries;
};

TLibraryCatalogue& Catalogue() {
  static auto* catalogue = new TLibraryCatalogue;  // kept to the end: libraries are freed late
  return *catalogue;
}

// Compares the handle with the address of each record and never reads through it, so a null or
// foreign handle just finds nothing. The caller must hold Lock.
TSystemLibrary* Known(TLibraryCatalogue& c, HMODULE module) {
  for (auto& [name, library] : c.Libraries)
    if (reinterpret_cast<HMODULE>(&library) == module) return &library;
  return nullptr;
}

}  // namespace

void RegisterSystemLibrary(const std::string& name, std::vector<TLibraryEntry> entries) {
  TLibraryCatalogue& c = Catalogue();
  const std::lock_guard<std::mutex> lock(c.Lock);
  // Reuses the record of a name already present, so its address, load count and missing mark
  // survive and handles given out earlier see the new entries.
  TSystemLibrary& library = c.Libraries[UpperCase(name)];
  library.Entries = std::move(entries);
  library.Registered = true;
}

HMODULE LoadLibrary(const std::string& name) {
  TLibraryCatalogue& c = Catalogue();
  const std::lock_guard<std::mutex> lock(c.Lock);
  auto found = c.Libraries.find(UpperCase(name));
  if (found == c.Libraries.end() || !found->second.Registered || found->second.Missing) return nullptr;
  // Each load of a name returns the same handle: after two loads the count is 2, and it takes two
  // calls of FreeLibrary to end them.
  ++found->second.LoadCount;
  return reinterpret_cast<HMODULE>(&found->second);
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!name) return nullptr;
  TLibraryCatalogue& c = Catalogue();
  const std::lock_guard<std::mutex> lock(c.Lock);
  const TSystemLibrary* library = Known(c, module);
  // A record outlives its last FreeLibrary, so an old handle is still known here and only the
  // count shows that it is no longer loaded.
  if (!library || library->LoadCount == 0) return nullptr;
  // Entry names, unlike library names, must match in case; of two entries with the same name the
  // first wins.
  for (const TLibraryEntry& entry : library->Entries)
    if (std::strcmp(entry.Name, name) == 0) return entry.Address;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  TLibraryCatalogue& c = Catalogue();
  const std::lock_guard<std::mutex> lock(c.Lock);
  TSystemLibrary* library = Known(c, module);
  // Refusing at 0 keeps one FreeLibrary too many from driving the count negative, which would
  // spoil the next load.
  if (!library || library->LoadCount == 0) return FALSE;
  --library->LoadCount;
  return TRUE;
}

int LibraryLoadCount(const std::string& name) {
  TLibraryCatalogue& c = Catalogue();
  const std::lock_guard<std::mutex> lock(c.Lock);
  auto found = c.Libraries.find(UpperCase(name));
  return found == c.Libraries.end() ? 0 : found->second.LoadCount;
}

void SetLibraryMissing(const std::string& name, bool missing) {
  TLibraryCatalogue& c = Catalogue();
  const std::lock_guard<std::mutex> lock(c.Lock);
  // Only later loads are affected: handles already given out keep working, and the entries stay,
  // so clearing the mark brings the library back without registering it again.
  c.Libraries[UpperCase(name)].Missing = missing;
}
