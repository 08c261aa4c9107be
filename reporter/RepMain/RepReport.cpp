// The one report in progress.
#include "reporter/RepMain/RepReport.h"

TReport* ReportInProgress() {
  // Made once and never freed: the exported functions and the watchdog may read it while the
  // process ends.
  static auto* report = new TReport;
  return report;
}

TReport& Report() { return *ReportInProgress(); }

std::string ReportMessageText(const TReport& r) {
  return r.FilterMessageText.empty() ? r.LastMessageText : r.FilterMessageText;
}

TReportHistory& ReportHistory() {
  static auto* history = new TReportHistory;
  return *history;
}
