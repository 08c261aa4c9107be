// Small services of the reporter: texts, folders, stacks of threads, the clipboard, the
// program's end, the message boxes of delivery and the process's windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/user/UserTypes.h"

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
// The message boxes of delivery and of the reporter's own failures (tests answer them).
extern std::function<int(const std::string& text, const std::string& caption, UINT flags)> DeliveryMessageBox;
// Set when the web channel told the user that the bug is closed: no outcome box follows.
extern uint8_t BugClosedShown;

// ---- The process's windows ----

// The process's first visible top-level window that is no tool window and has no owner.
HWND FindMainWindowOfProcess(uint32_t processId);
// The class of the development environment's main window.
inline const char* const kIdeMainWindowClass = "TZZStudioMainForm";
// False for 0; otherwise whether a top-level window of the process has that class.
bool ProcessHasIdeWindow(uint32_t processId);
