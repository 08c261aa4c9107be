// The clipboard's text as the tests read it: as another program would.
#pragma once

#include <string>

#include "platform/user/Clipboard.h"

// Empty when the clipboard holds no text.
inline std::string ClipboardText() {
  if (!OpenClipboard(nullptr)) return "<clipboard left open>";
  const auto block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
  const auto* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
  std::string result = text ? text : "";
  if (text) GlobalUnlock(block);
  CloseClipboard();
  return result;
}
