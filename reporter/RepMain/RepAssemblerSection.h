// The report's assembler section: the instructions around the exception address, with the
// procedure and line each lies in and call and jump targets named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "reporter/RepMain/RepLookup.h"

// Unit (without extension), class and procedure joined with ".".
std::string QualifiedProcName(const TCallStackItem& item);
// Where the assembler section reads code and learns what addresses are.
struct TAssemblerSource {
  // Copies count bytes at the address; false when any of them cannot be read.
  std::function<bool(uintptr_t address, void* out, size_t count)> Read;
  // Names a code address (module, unit, class, procedure, line).
  std::function<void(uintptr_t address, TCallStackItem& item)> Resolve;
  // The class name of a valid object at the address; empty when there is none.
  std::function<std::string(uintptr_t address)> ObjectClassName;
  // The target of an import jump at the address; the address itself for any other code.
  std::function<uintptr_t(uintptr_t address)> FollowJump;
};
// This process's memory, modules and objects.
const TAssemblerSource& ProcessAssemblerSource();
// The assembler section's body around the exception address (each line followed by CR LF), and
// its title block; empty (and the title untouched) when the address cannot be read.
std::string BuildAssemblerSection(uintptr_t exceptionAddress, std::string& title);
std::string BuildAssemblerSection(uintptr_t exceptionAddress, const TAssemblerSource& source, std::string& title);
