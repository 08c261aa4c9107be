#include "platform/runtime/Exceptions.h"

#include <cerrno>
#include <cstring>

std::string SysErrorMessage(int errorCode) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in our buffer.
  const char* text = strerror_r(errorCode, buffer, sizeof buffer);
  return text ? text : "";
}

void RaiseLastOSError() { RaiseLastOSError(errno); }

void RaiseLastOSError(int errorCode) {
  if (errorCode == 0) throw EOSError("A call to an OS function failed", 0);
  throw EOSError("System Error.  Code: " + std::to_string(errorCode) + ".\n" + SysErrorMessage(errorCode),
                 static_cast<uint32_t>(errorCode));
}
