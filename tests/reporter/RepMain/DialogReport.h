// The report the dialog tests and benchmarks show: a web method, Details, no auto-close, a short
// header and a one-line exception text, laid out in a work area of the caller's size.
#pragma once

#include <cstdint>
#include <string>

#include "reporter/RepMain.h"

inline const char* const kDialogReportHeader =
    "Header:\r\n-------\r\n  3.1 Computer Name     : desk\r\n  3.3 User Email        : \r\n  3.4 Other           : "
    "x\r\n";

inline void PrepareDialogReport(uint8_t kind, RECT workArea) {
  TZuroriZodModuleOptions& o = ReportOptions();
  o.SetDefaults();
  o.DialogCloseSeconds = 0;
  o.MailMethod = 0;
  o.WebMethod = 2;
  o.DialogFlags = (1 << 3) | (1 << 7);
  o.LogFlags = 2;
  o.TerminateButtonAction = 2;
  o.TerminateButtonThreshold = 0;
  o.ReproduceNotes.clear();
  TReport& r = Report();
  r.DialogKindInUse = kind;
  r.SendChosen = 1;
  r.ReportDialogCancelled = 0;
  ReportHistory().PostActionRequested = 0;
  ReportHistory().ReportCount = 1;
  r.ReportRunsInline = 0;
  r.LastMessageText = "Access violation at address 0040 in module 'wave'.";
  r.ReportHeaderText = kDialogReportHeader;
  r.BugReportText = std::string(kDialogReportHeader) + "Call stack:\r\n";
  r.CurrentExceptionRecord.ReportText = r.BugReportText;
  ReporterDialogs().DialogWorkArea = workArea;
  ReporterDialogs().DialogFailed = 0;
}
