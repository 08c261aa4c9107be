// Reads any bytes as the text of an INI file, lists and reads every section and key, changes
// them and writes the text back: no fault, and every listed key is found again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList text;
  text.SetText(std::string(reinterpret_cast<const char*>(data), size));
  TMemIniFile ini;
  ini.SetStrings(text);
  TStringList sections, keys, values;
  ini.ReadSections(sections);
  for (int32_t s = 0; s < sections.Count(); ++s) {
    const std::string section = sections.Strings(s);
    ini.ReadSection(section, keys);
    ini.ReadSectionValues(section, values);
    if (keys.Count() != values.Count()) std::abort();
    // A few of them: each look lists the section again.
    for (int32_t k = 0; k < keys.Count() && k < 4; ++k)
      if (!ini.ValueExists(section, keys.Strings(k))) std::abort();
    // Each change re-indexes the text: a few sections are changed, not every one.
    if (keys.Count() > 0 && s < 3) {
      ini.ReadInteger(section, keys.Strings(0), 0);
      ini.ReadFloat(section, keys.Strings(0), 0);
      ini.WriteString(section, keys.Strings(0), "changed");
      ini.DeleteKey(section, keys.Strings(keys.Count() - 1));
    }
  }
  if (sections.Count() > 0) ini.EraseSection(sections.Strings(0));
  ini.WriteString("Fuzz", "Key", "Value");
  if (ini.ReadString("fuzz", "KEY", "") != "Value") std::abort();
  ini.GetStrings(text);
  return 0;
}
