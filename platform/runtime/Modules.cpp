#include "platform/runtime/Modules.h"

#include <link.h>

#include <algorithm>

#include "platform/runtime/Resources.h"

namespace {

// The module's name and ranges are taken apart, so that a search names only the module it finds.
TLoadedModule WithRanges(const dl_phdr_info& info) {
  TLoadedModule module;
  module.Handle = info.dlpi_addr;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info.dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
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

bool GetModuleOfAddress(const void* address, TLoadedModule& module) {
  struct TQuery {
    uintptr_t Address;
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
