#include "platform/runtime/Kernel.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

BOOL GetComputerName(char* buffer, DWORD* size) {
  if (!size) return FALSE;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return FALSE;
  const DWORD length = static_cast<DWORD>(strnlen(host, MAX_COMPUTERNAME_LENGTH));
  if (!buffer || *size < length + 1) {
    *size = length + 1;
    return FALSE;
  }
  std::memcpy(buffer, host, length);
  buffer[length] = '\0';
  *size = length;
  return TRUE;
}

BOOL SetComputerName(const char*) { return FALSE; }

UINT GetWindowsDirectory(char*, UINT) { return 0; }

UINT GetSystemDirectory(char*, UINT) { return 0; }

std::string GetOperatingSystemName() {
  utsname name{};
  if (uname(&name) != 0) return "Unknown";
  return std::string(name.sysname) + " " + name.release;
}

namespace {
thread_local DWORD tLastError = 0;
}

void SetLastError(DWORD code) { tLastError = code; }
DWORD GetLastError() { return tLastError; }

bool IsDebuggerPresent() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return false;
}

void OutputDebugString(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}
