#include "platform/runtime/TypeInfo.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/runtime/Memory.h"
#include "platform/runtime/Object.h"

namespace {

void* MatchedBy(const std::type_info& target, void* object, const std::type_info* type) {
  if (!object || !type) return nullptr;
  void* adjusted = object;
  // The runtime's test of a catch clause: true with the pointer moved to the base part.
  return target.__do_catch(type, &adjusted, 1) ? adjusted : nullptr;
}

template <typename T>
bool ReadValue(uintptr_t address, T& value) {
  return ReadProcessMemory(reinterpret_cast<const void*>(address), &value, sizeof value);
}

// The virtual tables of the runtime's three kinds of class type record: a type record is
// believed only when it points at one of them.
struct TTypeRecordKinds {
  uintptr_t Plain, Single, Multiple;
};

class TPlain {
 public:
  virtual ~TPlain() = default;
};
class TSingle : public TPlain {};
class TOther {
 public:
  virtual ~TOther() = default;
};
class TMultiple : public TPlain, public TOther {};

uintptr_t TableOf(const std::type_info& type) {
  uintptr_t table;
  std::memcpy(&table, static_cast<const void*>(&type), sizeof table);
  return table;
}

const TTypeRecordKinds& Kinds() {
  static const TTypeRecordKinds kinds{TableOf(typeid(TPlain)), TableOf(typeid(TSingle)), TableOf(typeid(TMultiple))};
  return kinds;
}

// Record layouts of the runtime (the Itanium C++ ABI): a class type record is a virtual table
// pointer and a name; one with a single public base adds the base's record; one with several
// adds flags, the base count and per base its record and an offset word.
constexpr uintptr_t kBaseOffset = 16, kBaseCountOffset = 20, kBaseArrayOffset = 24, kBaseEntrySize = 16;
constexpr uint32_t kMaxBases = 64;
constexpr int kMaxDepth = 32;

// A type record of the same type as the given one: itself, or the record of another module's
// copy of that type (a library that carries its own copy of our classes), which bears its name.
// A name the runtime marks unique to its module (a leading '*') is no other module's type.
bool SameType(uintptr_t record, const std::type_info& type) {
  if (record == reinterpret_cast<uintptr_t>(&type)) return true;
  const char* wanted = type.name();
  const size_t length = std::strlen(wanted) + 1;
  uintptr_t name = 0;
  char found[256];
  return wanted[0] != '*' && length <= sizeof found && ReadValue(record + sizeof(void*), name) && name &&
         ReadProcessMemory(reinterpret_cast<const void*>(name), found, length) &&
         std::memcmp(found, wanted, length) == 0;
}

bool DerivesFrom(uintptr_t record, const std::type_info& base, int depth) {
  if (SameType(record, base)) return true;
  if (depth > kMaxDepth || record % alignof(void*) != 0) return false;
  uintptr_t table;
  if (!ReadValue(record, table)) return false;
  const TTypeRecordKinds& kinds = Kinds();
  if (table == kinds.Plain) return false;
  if (table == kinds.Single) {
    uintptr_t parent;
    return ReadValue(record + kBaseOffset, parent) && DerivesFrom(parent, base, depth + 1);
  }
  if (table != kinds.Multiple) return false;
  uint32_t count;
  if (!ReadValue(record + kBaseCountOffset, count) || count > kMaxBases) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uintptr_t parent;
    if (!ReadValue(record + kBaseArrayOffset + i * kBaseEntrySize, parent)) return false;
    if (DerivesFrom(parent, base, depth + 1)) return true;
  }
  return false;
}

// Type records found to derive from a base, so that repeated tests read three words only.
struct TKnownDerived {
  std::atomic<uintptr_t> Record{0}, Base{0};
};
std::array<TKnownDerived, 64> gKnown;
std::atomic<uint32_t> gKnownNext{0};

bool KnownDerived(uintptr_t record, uintptr_t base) {
  for (const TKnownDerived& known : gKnown)
    if (known.Record.load(std::memory_order_acquire) == record && known.Base.load() == base) return true;
  return false;
}

void RememberDerived(uintptr_t record, uintptr_t base) {
  TKnownDerived& slot = gKnown[gKnownNext.fetch_add(1) % gKnown.size()];
  slot.Record.store(0, std::memory_order_release);
  slot.Base.store(base);
  slot.Record.store(record, std::memory_order_release);
}

}  // namespace

TObject* ThrownAsTObject(void* object, const std::type_info* type) {
  return static_cast<TObject*>(MatchedBy(typeid(TObject), object, type));
}

const std::exception* ThrownAsStdException(void* object, const std::type_info* type) {
  return static_cast<const std::exception*>(MatchedBy(typeid(std::exception), object, type));
}

namespace {

std::string Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace

// Only names of the C++ form: a plain "f" would otherwise read as the type float.
std::string DemangleSymbolName(const std::string& name) {
  return name.starts_with("_Z") ? Demangle(name.c_str()) : name;
}

std::string DemangledTypeName(const std::type_info& type) { return Demangle(type.name()); }

std::vector<std::string> BaseTypeNames(const std::type_info& type) {
  std::vector<std::string> names;
  std::vector<const std::type_info*> pending{&type};
  for (size_t next = 0; next < pending.size() && pending.size() < kMaxBases; ++next) {
    std::vector<const std::type_info*> parents;
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(pending[next])) {
      parents.push_back(single->__base_type);
    } else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(pending[next])) {
      for (unsigned i = 0; i < multiple->__base_count; ++i) parents.push_back(multiple->__base_info[i].__base_type);
    }
    for (const std::type_info* parent : parents) {
      const std::string name = DemangledTypeName(*parent);
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(name);
      pending.push_back(parent);
    }
  }
  return names;
}

bool ObjectTypeDerivesFrom(const void* object, const std::type_info& base) {
  const auto address = reinterpret_cast<uintptr_t>(object);
  uintptr_t table = 0;
  return address && address % alignof(void*) == 0 && ReadValue(address, table) && TableTypeDerivesFrom(table, base);
}

bool TableTypeDerivesFrom(uintptr_t table, const std::type_info& base) {
  uintptr_t record = 0;
  if (!table || table % alignof(void*) != 0 || !ReadValue(table - sizeof(void*), record)) return false;
  const auto baseRecord = reinterpret_cast<uintptr_t>(&base);
  if (record == baseRecord || KnownDerived(record, baseRecord)) return true;
  if (!DerivesFrom(record, base, 0)) return false;
  RememberDerived(record, baseRecord);
  return true;
}
