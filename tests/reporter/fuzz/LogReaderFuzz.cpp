// Any bytes as a log file: loading, splitting, reading and replacing fields never read outside
// the text, and a log saved as loaded loads back with the same number of reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepLogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TLogFile log("", true);
  log.LoadFromText(text);
  TLogFile again("", true);
  again.LoadFromText(log.WriteAll());
  if (again.ReportCount() != log.ReportCount()) __builtin_trap();
  static const char* const kKeys[] = {"2.7", "2.8", "1.3", "3.5", "7.1", "9"};
  for (int32_t i = -1; i <= log.ReportCount(); ++i)
    for (const char* key : kKeys) {
      log.ReadField(key, i);
      log.ReplaceField(key, "2", i, "Count");
    }
  log.FindDuplicate({"2.7"}, {"1A2B"});
  for (int32_t i = 0; i < log.ReportCount(); ++i) ExceptionGroupCells(log.Report(i));
  again.LoadFromText(log.WriteAll());
  return 0;
}
