// A library whose debug names are enciphered, as a library built with the reporter's data may
// be: it answers the reporter's request for their password through its exported event with the
// text of PASSWORD_LIBRARY_ANSWER, and counts how often it was asked.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "reporter/RepExports.h"

namespace {

int gAsked = 0;

}  // namespace

extern "C" void ZuroriZod_PasswordRequestEventEx(TZuroriZodExceptionRecord*, uint8_t* buffer, uint32_t size) {
  ++gAsked;
  const char* answer = std::getenv("PASSWORD_LIBRARY_ANSWER");
  if (!answer || !buffer) return;
  const size_t length = std::min<size_t>(std::strlen(answer), std::min<uint32_t>(size, 255));
  buffer[0] = static_cast<uint8_t>(length);
  std::memcpy(buffer + 1, answer, length);
}

extern "C" __attribute__((visibility("default"))) int PasswordLibraryAskedCount() { return gAsked; }
