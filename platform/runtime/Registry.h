// The registry of the class library: keys and named string or integer values under a root key.
// Each root lives in a file of its own in the user's configuration folder
// ($XDG_CONFIG_HOME, default ~/.config, then tarvolin/registry or tarvolin/registry-machine).
// Every change is written through at once, atomically: a crash leaves the old file or the new one.
// A damaged file is set aside with a ".damaged" suffix and the root starts empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/WinTypes.h"

DECLARE_EXCEPTION(ERegistryException, Exception)

TARVOLIN_DECLARE_HANDLE(HKEY)
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

constexpr uint32_t KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002, KEY_CREATE_SUB_KEY = 0x0004,
                   KEY_ENUMERATE_SUB_KEYS = 0x0008, KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F;

class TStrings;

class TRegistry : public TObject {
 public:
  CLASS_INFO(TRegistry, TObject)
  explicit TRegistry(uint32_t access = KEY_ALL_ACCESS) : FAccess(access) {}

  HKEY RootKey() const { return FRootKey; }
  // Closes the current key.
  void SetRootKey(HKEY value);
  // The access asked for when keys are opened; KEY_SET_VALUE is needed to write values.
  uint32_t Access() const { return FAccess; }
  void SetAccess(uint32_t value) { FAccess = value; }
  // The open key's path below the root, without a leading backslash; empty when none is open.
  const std::string& CurrentPath() const { return FCurrentPath; }

  // Key paths use backslashes and ignore letter case. A path beginning with a backslash starts at
  // the root; any other starts at the open key (at the root when none is open).
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  // Creates the key (and the keys above it) without opening it; raises when that fails.
  bool CreateKey(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  // Deletes the key with everything below it; false when it does not exist.
  bool DeleteKey(const std::string& key);
  // Names of the open key's subkeys and values (the list is cleared first; empty with no key open).
  void GetKeyNames(TStrings& strings);
  void GetValueNames(TStrings& strings);

  // Values of the open key; names ignore letter case.
  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  // An absent value reads as the empty text; an integer value raises.
  std::string ReadString(const std::string& name);
  // An absent value or a string value raises ERegistryException.
  int32_t ReadInteger(const std::string& name);
  bool ReadBool(const std::string& name) { return ReadInteger(name) != 0; }
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int32_t value);
  void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

 private:
  std::vector<std::string> ResolvePath(const std::string& key) const;
  bool WriteValue(const std::string& name, bool isInteger, const std::string& text, int32_t number);

  HKEY FRootKey = HKEY_CURRENT_USER;
  uint32_t FAccess;
  bool FKeyOpen = false;
  bool FKeyWritable = false;
  std::vector<std::string> FKeyPath;
  std::string FCurrentPath;
};
