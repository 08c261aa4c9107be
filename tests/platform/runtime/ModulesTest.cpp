#include <gnu/libc-version.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Modules.h"

namespace {

__attribute__((noinline)) int FunctionOfTheProgram(int x) { return x + 1; }

TEST(ModulesTest, TheProgramComesFirstWithItsFileAndCode) {
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  ASSERT_GE(modules.size(), 2u);  // the program and at least the C library
  const TLoadedModule& program = modules.front();
  EXPECT_EQ(program.FileName, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_TRUE(program.Contains(reinterpret_cast<uintptr_t>(&FunctionOfTheProgram)));
  for (const TLoadedModule& module : modules) {
    SCOPED_TRACE(module.FileName);
    EXPECT_FALSE(module.FileName.empty());
    ASSERT_FALSE(module.Ranges.empty());
    for (const TAddressRange& range : module.Ranges) {
      EXPECT_LT(range.Start, range.End);
      EXPECT_GE(range.Start, module.Handle);  // addresses are relative to the handle
    }
    if (&module != &program) {
      EXPECT_FALSE(module.Contains(reinterpret_cast<uintptr_t>(&FunctionOfTheProgram)));
    }
  }
}

TEST(ModulesTest, AnAddressLeadsToItsModule) {
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  auto listed = [&](const TLoadedModule& found) {
    for (const TLoadedModule& m : modules)
      if (m.Handle == found.Handle && m.FileName == found.FileName && m.Ranges.size() == found.Ranges.size())
        return true;
    return false;
  };
  TLoadedModule module;
  ASSERT_TRUE(GetModuleOfAddress(reinterpret_cast<const void*>(&FunctionOfTheProgram), module));
  EXPECT_EQ(module.FileName, modules.front().FileName);
  EXPECT_TRUE(listed(module));

  // The C library's code (a function no sanitizer intercepts), and the end of the program's last
  // segment.
  ASSERT_TRUE(GetModuleOfAddress(reinterpret_cast<const void*>(&gnu_get_libc_version), module));
  EXPECT_NE(module.FileName.find("libc.so"), std::string::npos) << module.FileName;
  EXPECT_TRUE(listed(module));
  const TAddressRange last = modules.front().Ranges.back();
  EXPECT_TRUE(GetModuleOfAddress(reinterpret_cast<const void*>(last.End - 1), module));
  EXPECT_EQ(module.FileName, modules.front().FileName);

  // Heap memory and the first page belong to no module; the record stays as it was.
  auto heap = std::make_unique<int>(5);
  TLoadedModule untouched;
  untouched.FileName = "unchanged";
  for (const void* address : {static_cast<const void*>(heap.get()), reinterpret_cast<const void*>(16)}) {
    EXPECT_FALSE(GetModuleOfAddress(address, untouched)) << address;
    EXPECT_EQ(untouched.FileName, "unchanged");
  }
}

int EntryOne() { return 1; }
int EntryTwo() { return 2; }

// A library the platform carries: found by name whatever the case, its entries by their exact
// names, counted while loaded, and not found at all while marked missing.
TEST(ModulesTest, PlatformLibrariesLoadByNameAndResolveTheirEntries) {
  EXPECT_EQ(LoadLibrary("Example.dll"), nullptr);  // not there until registered
  RegisterSystemLibrary("Example.dll",
                        {{"One", reinterpret_cast<void*>(&EntryOne)}, {"Two", reinterpret_cast<void*>(&EntryTwo)}});
  HMODULE first = LoadLibrary("Example.dll");
  HMODULE second = LoadLibrary("EXAMPLE.DLL");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(LibraryLoadCount("example.dll"), 2);
  struct Case {
    const char* Name;
    void* Address;
  } const cases[] = {{"One", reinterpret_cast<void*>(&EntryOne)},
                     {"Two", reinterpret_cast<void*>(&EntryTwo)},
                     {"one", nullptr},
                     {"Three", nullptr},
                     {nullptr, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(GetProcAddress(first, c.Name), c.Address) << (c.Name ? c.Name : "(null)");
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&first), "One"), nullptr);  // not a library
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_FALSE(FreeLibrary(first));  // freed as often as loaded
  EXPECT_EQ(GetProcAddress(first, "One"), nullptr);

  SetLibraryMissing("Example.dll", true);
  EXPECT_EQ(LoadLibrary("Example.dll"), nullptr);
  EXPECT_EQ(LibraryLoadCount("Example.dll"), 0);
  SetLibraryMissing("Example.dll", false);
  HMODULE again = LoadLibrary("Example.dll");
  EXPECT_EQ(again, first);
  FreeLibrary(again);
  // A name only ever marked, never registered, is no library.
  SetLibraryMissing("Never.dll", true);
  SetLibraryMissing("Never.dll", false);
  EXPECT_EQ(LoadLibrary("Never.dll"), nullptr);
}

}  // namespace
