// What the C++ runtime knows of a value's type, read from its type_info: whether a thrown value
// is one of the class library's objects, its readable name and the names of its base classes,
// and whether memory of unknown origin holds an object of a given class. Nothing of a value of
// unknown type is called or cast: the runtime's own type matching (what a catch clause uses)
// decides, or the type records are read through the memory probe.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

class TObject;

// The thrown value as a TObject when its type derives from TObject, else null.
TObject* ThrownAsTObject(void* object, const std::type_info* type);
// The thrown value as a standard exception when its type derives from std::exception, else null.
const std::exception* ThrownAsStdException(void* object, const std::type_info* type);
// "std::out_of_range" for the type of std::out_of_range; the raw name when it cannot be read.
std::string DemangledTypeName(const std::type_info& type);
// The readable form of a symbol's linker name ("ns::TClass::Method(int)" for
// "_ZN2ns6TClass6MethodEi"); the name itself when it is no C++ name.
std::string DemangleSymbolName(const std::string& name);
// The names of the type's base classes, nearest first, each once.
std::vector<std::string> BaseTypeNames(const std::type_info& type);

// True when the memory at object holds a polymorphic object whose dynamic type is base or
// derives from it, as far as its virtual table and type records tell: all of them readable, the
// type record one of the runtime's. Never faults, whatever the address.
bool ObjectTypeDerivesFrom(const void* object, const std::type_info& base);
// The same, for an object whose first word (its virtual table's address) the caller has read.
bool TableTypeDerivesFrom(uintptr_t table, const std::type_info& base);
