// The report of one fault, from its capture to its delivery: the exception record and the call
// stacks, what the filters, the dialogs and the user chose for it, and the texts built from
// them. The central handler makes one per fault and hands it to every stage; a send thread
// keeps the report it sends. One report is in progress at a time (the general lock sees to
// it); the freeze watchdog and the functions the other reporter copies call reach it through
// ReportInProgress().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepRegistry.h"

struct TReport : std::enable_shared_from_this<TReport> {
  TZuroriZodExceptionRecord CurrentExceptionRecord;
  std::atomic<TZuroriZodExceptionRecord*> ActiveExceptionRecord{nullptr};
  std::unique_ptr<TZuroriZodStackList> CurrentCallStack;
  std::string BugReportText, ExceptionId, LastMessageText, FilterMessageText;
  std::atomic<int32_t> PipelineStep{0};
  double ReportStartTime = 0;
  // The exception object as the report took it, checked there once.
  TCheckedObject ReportedObject;
  // The record's object: the one checked when the report took it, checked again only when an
  // event put another in its place.
  TCheckedObject RecordObject() const {
    TObject* object = CurrentExceptionRecord.ExceptionObject;
    return object == ReportedObject.Get() ? ReportedObject : TCheckedObject(object);
  }
  uint8_t DialogKindInUse = 0, FilterChoseDialog = 0;
  uint8_t ReporterHandles = 0, ActionAllowed = 0, SendChosen = 0, AttachScreenshotChosen = 0;
  uint8_t CopyToClipboardChosen = 0, ReportDialogCancelled = 0, DialogReshown = 0;
  std::atomic<uint8_t> ReportRunsInline{0};
  std::atomic<uint8_t> DialogPainted{0};
  uint8_t RetryAction = 0, CloseDialogChosen = 0;
  // The raising thread of a main-thread report cannot run code (a fault, a frozen main
  // thread): the window system has no thread to run it, and the reporter's helper shows the
  // report's windows.
  uint8_t NoWindowSystem = 0;
  std::string RequestedPassword;
  // What the program's handlers add to this report: empty when the report starts.
  std::unique_ptr<TStringList> CustomDataList = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> AttachedFilesList = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> CustomWebFieldsList = std::make_unique<TStringList>();
  // The texts of the last report, replaced by each BuildBugReportText: the header sections,
  // the tables, the assembler and CPU sections, and the introduction put in front of a report
  // written as plain output. BugReportText and BugReportTextCopy start equal; later steps
  // (custom sections, the user's e-mail address, the whole log for sending) edit them.
  std::string ReportIntroText, ReportHeaderText, ReportSectionText, ReportAssemblerTitle, ReportAssemblerText,
      ReportCpuText, BugReportTextCopy;
  // What the report says of the raise: the e-mail address the user gave, the focused control,
  // and the stack position at the raise (0 when unknown).
  std::string UserEmailText, FocusClassText, FocusText;
  uintptr_t RaiseStackPointer = 0;
  // Set by the log's duplicate check: the report is in the log already (not stored, not sent).
  uint8_t AlreadyLogged = 0;
  // The report's save put it in the log: a later check finds it there and it is no duplicate.
  uint8_t KeptInLog = 0;
};

// What outlives one report: how many reports ran (the last one's number) and how many run now,
// the raise last reported, the times of the repeated errors, and the request to restart or
// end the program after a report, which the program may make between reports too.
struct TReportHistory {
  std::atomic<uint8_t> PostActionRequested{0};
  std::atomic<int32_t> ReportsInProgress{0};
  int32_t ReportCount = 0;
  uintptr_t LastReportedRaiseAddress = 0;
  std::unique_ptr<TStringList> RepeatedErrorTimes;
};
TReportHistory& ReportHistory();

// The message the report shows: a filter's own, else the exception's.
std::string ReportMessageText(const TReport& r);

// The report in progress, or the last one; never null.
TReport* ReportInProgress();
// The same, for the tests that set a report up by hand.
TReport& Report();

// A fresh report, the one in progress while this lives. A report made while another is in
// progress (the reporter's own thread raising inside a report) hands that one back at its end;
// any other stays the last report until the next one.
class TReportInProgress {
 public:
  TReportInProgress();
  ~TReportInProgress();
  TReportInProgress(const TReportInProgress&) = delete;
  TReportInProgress& operator=(const TReportInProgress&) = delete;

  TReport& Report() const { return *FReport; }
  // For the exception thread's run, which may outlive the raising thread's wait.
  const std::shared_ptr<TReport>& Shared() const { return FReport; }

 private:
  std::shared_ptr<TReport> FReport, FOuter;
};

// At the reporter's start: an empty last report. At its end: what the last report holds on the
// heap goes (the report itself stays, for the late readers of ReportInProgress()).
void StartReports();
void EndReports();
