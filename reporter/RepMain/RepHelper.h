// The reporter's helper: the process that shows a report's windows while the failing
// program's main thread cannot, and the messages between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/UserTypes.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepWebUpload.h"

// ---- The reporter's helper ----
//
// While the main thread cannot run the window system (it faulted, took a signal or froze), the
// report's windows are shown by the reporter's helper: the program itself started with the
// switch below, once, early, by the exception thread, so that nothing needs starting in a
// process that failed. The report, already in the log, is handed to it whole over a pipe. It
// shows the dialog and the reproduce-steps box and answers with what the user chose; at the
// report's end it is told whether to copy the report to the clipboard and to deliver it (with
// its progress window), and whether to start the program again once the program has ended.

inline const char* const kReporterHelperSwitch = "--reporter-helper";

// A program's first call in main. Run as the helper, it serves reports and ends the process;
// otherwise it returns and lets this run's reports use a helper.
void RunAsReporterHelper();
// The helper for this run, from the exception thread; nothing when the program did not ask for
// one through RunAsReporterHelper or one runs already. Stopping it closes its pipe.
void StartReporterHelper();
void StopReporterHelper();

// What the report's windows change of the report, sent both ways.
struct THelperReportState {
  uint8_t DialogKindInUse = 0, SendChosen = 0, AttachScreenshotChosen = 0, CopyToClipboardChosen = 0;
  uint8_t ReportDialogCancelled = 0, PostActionRequested = 0, DialogFailed = 0, DialogReshown = 0;
  uint16_t DialogFlags = 0;
  std::string ReproduceNotes, MailSender, UserEmail;
  std::string HeaderText, BugReportText, BugReportTextCopy, RecordReportText;
};
struct THelperModule {
  uintptr_t Handle = 0;
  std::string Name, Description, Version;
  uint32_t Size = 0;
  uint8_t Kind = 0;
  double FileWriteTime = 0;
};
// A call-stack item; Module indexes the package's modules (-1 for none), Item.Module is null.
struct THelperStackItem {
  TCallStackItem Item;
  int32_t Module = -1;
};
struct THelperVariable {
  std::string Name, Value;
};
// Everything the helper needs of a report.
struct THelperPackage {
  std::string Options;  // the stream of the report's options
  std::string OwnerModuleName;
  THelperReportState State;
  std::string IntroText, SectionText, AssemblerTitle, AssemblerText, CpuText;
  std::string ExceptionId, LastMessageText, FilterMessageText, UserEmailText;
  uint8_t FilterChoseDialog = 0, AlreadyLogged = 0, KeptInLog = 0;
  int32_t ReportCount = 0;
  double ReportStartTime = 0;
  uintptr_t ExceptionAddress = 0;
  uint32_t ThreadId = 0;
  RECT WorkArea{0, 0, 0, 0};
  std::vector<THelperStackItem> Stack;
  std::vector<THelperModule> Modules;
  std::vector<TGivenThreadFacts> Threads;
  TZuroriZodProcessesList Processes;
  std::vector<THelperVariable> Environment;
  // How the program is started again.
  std::string ProgramFile, StartupFolder;
  std::vector<std::string> ProgramArguments;
};
// The report's end: the final state, then what the helper is to do.
struct THelperEnd {
  THelperReportState State;
  uint8_t Send = 0, CopyToClipboard = 0;
  // 0 nothing, 1 the program ends, 2 it ends and is started again.
  uint8_t PostAction = 0;
  std::string Screenshot;
  TTrackerTexts Tracker;
};
// hmAlive: the helper's window waiting for the user is alive (about once a second).
enum THelperMessage : uint32_t { hmReport = 1, hmDialog, hmReproduce, hmEnd, hmState, hmAlive };

std::string EncodeHelperPackage(const THelperPackage& package);
std::string EncodeHelperState(const THelperReportState& state);
std::string EncodeHelperEnd(const THelperEnd& end);
// False, with the value unusable, for bytes that are not a whole value of the kind.
bool DecodeHelperPackage(const std::string& bytes, THelperPackage& package);
bool DecodeHelperState(const std::string& bytes, THelperReportState& state);
bool DecodeHelperEnd(const std::string& bytes, THelperEnd& end);
// The report in progress as a package, and a package made the report in progress (the helper).
THelperPackage PackReport(const TReport& r);
void UnpackReport(TReport& r, const THelperPackage& package);
THelperReportState CurrentHelperState(const TReport& r);
void ApplyHelperState(TReport& r, const THelperReportState& state);

// The pipeline's window steps in the helper. Without a helper that answers, the dialog counts
// as not shown.
void HelperDialogLoop(TReport& r);
void HelperAskReproduceSteps(TReport& r);
// Hands the report's end to the helper (when it has anything to do) and, for a frozen main
// thread that the user ended, ends the program.
void EndReportWithHelper(TReport& r, bool send, bool endsAfterReport, const std::string& screenshot);

// What becomes of a frozen program after its report: the user's restart or terminate choice
// counts; a dialog left with Escape, or none shown, waits on; any other close ends a program
// whose main thread still does not answer and waits on for one that has come back.
enum TFreezeOutcome : uint8_t { foWaitOn = 0, foEnd = 1, foRestart = 2 };
TFreezeOutcome FreezeOutcome(bool dialogShown, bool postActionRequested, uint8_t terminateButtonAction, bool cancelled,
                             bool mainAnswers);
