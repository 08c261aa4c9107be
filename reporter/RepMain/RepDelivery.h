// The report's delivery: the archive built, the e-mail channel and then the web channel run,
// the outcome told, a failed report's archive kept, inline or in a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Threads.h"
#include "platform/user/UserTypes.h"
#include "reporter/RepMain/RepAttachments.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepReport.h"

// ---- Delivery: the report's way out ----

void StartSendReport(TReport& report);
void SendReport(TReport& report);
bool SendByMail(TReport& report);
bool SendByWeb(TReport& report);
void ZipForSending(TReport& report, bool forMail);
void ZipAttachments(const std::string& archive, const std::string& password, const TStrings& list);
// A name in the log's folder that no kept archive has yet ("BugReport_<time>.zip").
std::string FailedReportZipName();
// Keeps the ten newest "BugReport*.zip" of the folder.
void TrimFailedReports(const std::string& folder);
void WriteTempLogCopy(const TReport& report);
bool ReportEndsWithSeparator(const std::string& text);
std::string AppendedReportText(const TReport& report);
void CheckAutoCrash(const TReport& report);
void RunPostAction();

// Delivery in the background. It runs once the raising thread has gone on and freed its
// exception, so the report's record is pointed at copies this thread owns and frees at its end.
// It owns the report it was made for: the next report is another.
// From its creation until it holds the general lock it counts as waiting for it (see
// TReportLock).
class TSendThread : public TThread {
 public:
  CLASS_INFO(TSendThread, TThread)
  explicit TSendThread(TReport& report);
  ~TSendThread() override;
  // Copies what the report's record borrows from the raising thread; before Resume.
  void KeepRaisingThreadData();

 protected:
  void Execute() override;

 private:
  void TookGeneralLock();
  std::shared_ptr<TReport> FReport;
  TClonedException FClone;
  bool FWaitsForLock = true;
};

// The general lock as a new report, or the reporter's end, takes it: first every send thread
// started before has taken it, so that the report it sends is not replaced or freed before it
// goes out, and a report that was given up has ended (see TReportAbandoned). A thread that
// holds it already through one of these takes it again at once. The wait for send threads ends
// after 10 s: a send thread that never gets going must not hold every later report up. The
// main thread keeps the window system served while it waits, as the central handler does while
// its report runs: the holder may wait for the user in a window of its own (a background send's
// result box), which only the main thread can show and hand input to.
class TReportLock {
 public:
  // A send thread takes it without waiting for the send threads: it is one of them.
  explicit TReportLock(bool waitForSendThreads = true);
  ~TReportLock();
  TReportLock(const TReportLock&) = delete;
  TReportLock& operator=(const TReportLock&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> FLock;
};
