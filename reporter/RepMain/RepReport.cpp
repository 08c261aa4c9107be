// The one report in progress.
#include "reporter/RepMain/RepReport.h"

namespace {

// Changed only under the general lock. The owner is made once and never freed: the exported
// functions and the watchdog may read the report while the process ends.
std::shared_ptr<TReport>& LastReport() {
  static auto* last = new std::shared_ptr<TReport>(std::make_shared<TReport>());
  return *last;
}
std::atomic<TReport*> gInProgress{nullptr};
std::atomic<int> gDepth{0};

void MakeLast(std::shared_ptr<TReport> report) {
  gInProgress = report.get();
  LastReport() = std::move(report);
}

}  // namespace

TReport* ReportInProgress() {
  if (TReport* report = gInProgress.load()) return report;
  TReport* last = LastReport().get();
  gInProgress = last;
  return last;
}

TReport& Report() { return *ReportInProgress(); }

TReportInProgress::TReportInProgress() : FReport(std::make_shared<TReport>()) {
  if (gDepth++ > 0) FOuter = LastReport();
  MakeLast(FReport);
}

TReportInProgress::~TReportInProgress() {
  --gDepth;
  if (FOuter) MakeLast(std::move(FOuter));
}

void StartReports() { MakeLast(std::make_shared<TReport>()); }

void EndReports() {
  TReport& r = *LastReport();
  r.CurrentCallStack.reset();
  r.CustomDataList.reset();
  r.AttachedFilesList.reset();
  r.CustomWebFieldsList.reset();
  r.CurrentExceptionRecord = TZuroriZodExceptionRecord{};
}

std::string ReportMessageText(const TReport& r) {
  return r.FilterMessageText.empty() ? r.LastMessageText : r.FilterMessageText;
}

TReportHistory& ReportHistory() {
  static auto* history = new TReportHistory;
  return *history;
}
