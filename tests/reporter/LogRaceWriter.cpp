// One of two programs that report into one log at the same time, for the log tests: once the
// file LOG.go appears it saves ROUNDS reports through the reporter, each with the ID PREFIX + its
// round, and ends with exit code 0 when every save went through.
//
//   log_race_writer LOG PREFIX ROUNDS
#include <string>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysTime.h"
#include "reporter/RepMain.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string log = argv[1], prefix = argv[2];
  const int rounds = std::stoi(argv[3]);
  StartReporterUnits();
  TZuroriZodModuleOptions& options = ReportOptions();
  options.LogFolder = log;
  options.LogFlags = 0x30;
  options.WriteLogFile = 1;
  options.SetLogReportLimit(1000);
  while (!FileExists(log + ".go")) Sleep(1);
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    // A header with the ID and a call-stack table: what makes a piece of the log a report.
    Report().AlreadyLogged = 0;
    Report().BugReportText = "ZuroriZod 6.0.20\r\n\r\nException:\r\n----------\r\n  2.7 ID: " + prefix +
                             std::to_string(round) + "\r\n\r\nCall Stack Information:\r\n------\r\n|" + prefix +
                             "|\r\n------\r\n\r\n";
    SaveLogFile(Report());
    if (LastReporterErrorCode() != eeNone) ++failures;
  }
  StopReporterUnits();
  return failures == 0 ? 0 : 1;
}
