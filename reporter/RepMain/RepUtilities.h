// Small services of the reporter: texts, folders, stacks of threads, the clipboard and the
// program's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Utilities ----

std::string OwnModuleFileName();
bool IsModuleFileKnown(uintptr_t module);
std::string GetCommandLineText();
std::string GetTempFolder();
std::string IfElseText(bool flag, const std::string& a, const std::string& b);
std::string IfText(bool flag, const std::string& text);
std::string CollapseControlChars(const std::string& text);
std::string FillToWidth(const std::string& text, size_t width);
uintptr_t StackTopOfThread();
uintptr_t StackLimitOfThread();
void CopyTextToClipboard(const std::string& text);
// Restarts the program in StartupFolder() when asked, else ends it with exit code 1.
[[noreturn]] void RestartOrTerminate(bool restart);
