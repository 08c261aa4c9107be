// Builds an in-memory INI file from a skin text written in a test.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Lists.h"

inline std::unique_ptr<TMemIniFile> SkinIni(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  auto ini = std::make_unique<TMemIniFile>();
  ini->SetStrings(lines);
  return ini;
}
