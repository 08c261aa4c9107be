// Any bytes as a log file: its XML export takes every report apart by markers and columns
// without reading outside it, deciphers the names of rows that kept them enciphered, and writes
// only characters XML 1.0 allows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepCipher.h"
#include "reporter/RepLogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const bool keyed = (SetCipherPassword("pw"), true);
  (void)keyed;
  TLogFile log("", true);
  log.LoadFromText(text);
  log.Password = "pw";
  const std::string xml = log.AllToXml();
  for (unsigned char c : xml)
    if (c < 32 && c != '\t' && c != '\r' && c != '\n') __builtin_trap();
  return 0;
}
