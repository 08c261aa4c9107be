// The report of one fault, from its capture to its delivery: the exception record and the call
// stacks, what the filters, the dialogs and the user chose for it, and the texts built from
// them. One report is in progress at a time (the general lock sees to it); the freeze watchdog
// and the functions the other reporter copies call reach it through ReportInProgress().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepRegistry.h"

struct TReport {
  TZuroriZodExceptionRecord CurrentExceptionRecord;
  std::atomic<TZuroriZodExceptionRecord*> ActiveExceptionRecord{nullptr};
  std::unique_ptr<TZuroriZodStackList> CurrentCallStack;
  std::string BugReportText, ExceptionId, LastMessageText, FilterMessageText;
  std::atomic<int32_t> PipelineStep{0};
  double ReportStartTime = 0;
  TObject* ReportedObject = nullptr;
  uint8_t DialogKindInUse = 0, FilterChoseDialog = 0;
  uint8_t ReporterHandles = 0, ActionAllowed = 0, SendChosen = 0, AttachScreenshotChosen = 0;
  uint8_t CopyToClipboardChosen = 0, ReportDialogCancelled = 0, DialogReshown = 0;
  std::atomic<uint8_t> PostActionRequested{0};
  std::atomic<uint8_t> ReportRunsInline{0};
  std::atomic<uint8_t> DialogPainted{0};
  uint8_t RetryAction = 0, CloseDialogChosen = 0;
  // The raising thread of a main-thread report cannot run code (a fault, a frozen main
  // thread): the window system has no thread to run it, and the reporter's helper shows the
  // report's windows.
  uint8_t NoWindowSystem = 0;
  std::string RequestedPassword;
  std::unique_ptr<TStringList> CustomDataList, AttachedFilesList, CustomWebFieldsList;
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
// the raise last reported, and the times of the repeated errors.
struct TReportHistory {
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
// The same, for the callers not yet handed the report they work on.
TReport& Report();
