// The reporter's small utilities: its own module's file, the temporary folder, the texts of
// flags, the clipboard and the restart or end of the program.
#include "reporter/RepMain/RepUtilities.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/Faults.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/user/Clipboard.h"
#include "platform/user/StdControls.h"
#include "platform/user/User.h"
#include "reporter/RepMain/RepStartup.h"

// ---- Utilities ----

std::string OwnModuleFileName() { return GetModuleFileNameLong(ReporterModuleHandle()); }
bool IsModuleFileKnown(uintptr_t module) { return !GetModuleFileNameLong(module).empty(); }
std::string GetCommandLineText() { return GetCommandLine(); }
std::string GetTempFolder() { return GetTempDir(); }
std::string IfElseText(bool flag, const std::string& a, const std::string& b) { return flag ? a : b; }
std::string IfText(bool flag, const std::string& text) { return flag ? text : ""; }

// A run of bytes below 32 becomes a single blank, so "a\r\n\tb" gives "a b". The cast to unsigned
// char matters: where char is signed, bytes from 128 up are negative and would otherwise count as
// control characters.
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

// The width counts bytes. "ab" with width 5 gets three blanks, while a text that already reaches
// the width comes back whole, never cut; the test also keeps the unsigned subtraction from
// wrapping.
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
    // The old contents go only once the new text is complete in its block, so a failed allocation
    // or lock leaves the clipboard as it was.
    EmptyClipboard();
    handedOver = SetClipboardData(CF_TEXT, block) != nullptr;
  }
  // After a successful SetClipboardData the system owns the block and it must not be freed here;
  // in every other case it is still ours.
  if (block && !handedOver) GlobalFree(block);
  CloseClipboard();
}

void RestartOrTerminate(bool restart) {
  if (restart) ExecuteSelf(StartupFolder());
  ExitProcess(1);
}

uint8_t BugClosedShown = 0;

std::function<int(const std::string&, const std::string&, UINT)> DeliveryMessageBox =
    [](const std::string& text, const std::string& caption, UINT flags) -> int {
  return MessageBox(nullptr, text.c_str(), caption.c_str(), flags);
};

// ---- The process's windows ----

namespace {

bool WindowHasArea(HWND window) {
  RECT rect;
  return GetWindowRect(window, &rect) && rect.right - rect.left > 0 && rect.bottom - rect.top > 0;
}

bool HasApplicationClass(HWND window) { return GetClassName(window) == "TApplication"; }

bool LooksLikeMainWindow(HWND window) {
  if (!IsWindowVisible(window) || !WindowHasArea(window)) return false;
  auto ownerOf = [](HWND w) { return reinterpret_cast<HWND>(GetWindowLongPtr(w, GWL_HWNDPARENT)); };
  HWND owner = ownerOf(window);
  auto foreignOwner = [](HWND o) { return o && o != GetDesktopWindow() && !HasApplicationClass(o); };
  // An owner that is itself a tool window is stepped over once, and its own owner is judged in its
  // place. No owner, the desktop and a TApplication window all count as unowned.
  if (foreignOwner(owner) && (GetWindowLong(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) owner = ownerOf(owner);
  if (foreignOwner(owner)) return false;
  const LONG exStyle = GetWindowLong(window, GWL_EXSTYLE);
  // A tool window is turned down unless it also carries WS_EX_APPWINDOW, which asks for a taskbar
  // button.
  return !((exStyle & WS_EX_TOOLWINDOW) && !(exStyle & WS_EX_APPWINDOW));
}

// The first top-level window of the process, in the window system's order, that passes the test.
HWND FirstWindowOfProcess(uint32_t processId, bool (*test)(HWND)) {
  // The callback must be a plain function pointer and can capture nothing, so the search state
  // travels through LPARAM. The local struct lives long enough because EnumWindows returns only
  // when the enumeration is over.
  struct TSearch {
    uint32_t ProcessId;
    bool (*Test)(HWND);
    HWND Found;
  } search{processId, test, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<TSearch*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // TRUE goes on to the next window; the FALSE below stops at the first match. EnumWindows
        // then reports failure, which is why Found and not its return value tells the outcome.
        if (owner != s.ProcessId || !s.Test(window)) return TRUE;
        s.Found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

}  // namespace

bool ProcessHasIdeWindow(uint32_t processId) {
  return processId != 0 &&
         FirstWindowOfProcess(processId, [](HWND w) { return GetClassName(w) == kIdeMainWindowClass; }) != nullptr;
}

HWND FindMainWindowOfProcess(uint32_t processId) { return FirstWindowOfProcess(processId, LooksLikeMainWindow); }
