// The reporter's small utilities: its own module's file, the temporary folder, the texts of
// flags, the clipboard and the restart or end of the program.
#include "reporter/RepMain/RepUtilities.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/user/Clipboard.h"
#include "reporter/RepMain/RepStartup.h"

// ---- Utilities ----

std::string OwnModuleFileName() { return GetModuleFileNameLong(ReporterModuleHandle()); }
bool IsModuleFileKnown(uintptr_t module) { return !GetModuleFileNameLong(module).empty(); }
std::string GetCommandLineText() { return GetCommandLine(); }
std::string GetTempFolder() { return GetTempDir(); }
std::string IfElseText(bool flag, const std::string& a, const std::string& b) { return flag ? a : b; }
std::string IfText(bool flag, const std::string& text) { return flag ? text : ""; }

std::string CollapseControlChars(const std::string& text) {
  std::string out;
  bool inRun = false;
  for (const char c : text) {
    const bool control = static_cast<unsigned char>(c) < 32;
    if (!control)
      out += c;
    else if (!inRun)
      out += ' ';
    inRun = control;
  }
  return out;
}

std::string FillToWidth(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

uintptr_t StackTopOfThread() { return GetThreadStackBounds().Top; }
uintptr_t StackLimitOfThread() { return GetThreadStackBounds().Limit; }

void CopyTextToClipboard(const std::string& text) {
  if (text.empty() || !OpenClipboard(nullptr)) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool handedOver = false;
  if (void* memory = block ? GlobalLock(block) : nullptr) {
    std::memcpy(memory, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    EmptyClipboard();
    handedOver = SetClipboardData(CF_TEXT, block) != nullptr;
  }
  if (block && !handedOver) GlobalFree(block);
  CloseClipboard();
}

void RestartOrTerminate(bool restart) {
  if (restart) ExecuteSelf(StartupFolder());
  ExitProcess(1);
}
