// Delivery of a report: the archive is built, the e-mail channel and then the web channel run,
// each in a loop the events can repeat, the user hears the outcome, a failed report's archive
// may be kept, and the temporary files go. Inline or in a TSendThread of its own.
#include "reporter/RepMain/RepDelivery.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/ScopeExit.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "platform/user/StdControls.h"
#include "platform/user/User.h"
#include "reporter/RepMain/RepAttachments.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepMail.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepSendProgress.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepUtilities.h"
#include "reporter/RepMain/RepWebUpload.h"
#include "reporter/RepWebTools/RepHttpClient.h"
#include "reporter/RepZip.h"

namespace {

constexpr const char* kSeparator = "\r\n\r\n\r\n";

void DeleteForce(const std::string& file) {
  if (file.empty()) return;
  FileSetAttr(file, 0);
  DeleteFile(file);
}

void RunAction(TReport& r, int32_t action, bool& execute) {
  RunInRaisingThread([&] { DispatchActionNotify(r, action, execute); });
}

bool AskRetry(TReport& r, int32_t action) {
  bool retry = false;
  RunInRaisingThread([&] { DispatchErrorNotify(r, action, retry); });
  return retry;
}

// Send threads made but not yet holding the general lock, and how long a report waits for them.
constexpr auto kSendThreadLockWait = std::chrono::seconds(10);
// How often a thread that waits for the general lock looks at it again.
constexpr uint32_t kLockWaitStepMs = 10;
std::mutex gWaitingSendsLock;
std::condition_variable gWaitingSendsChanged;
int32_t gWaitingSends = 0;
// How often this thread holds the general lock through a TReportLock.
thread_local int32_t tReportLockDepth = 0;

// A time as DateTimeToStr wrote it: the date, then the time when it is not midnight.
TDateTime ReadReportTime(const std::string& text) {
  size_t blank = text.find(' ');
  TDateTime date = StrToDate(text.substr(0, blank));
  return blank == std::string::npos ? date : date + StrToTime(text.substr(blank + 1));
}

}  // namespace

bool ReportEndsWithSeparator(const std::string& text) {
  return text.size() >= 6 && text.compare(text.size() - 6, 6, kSeparator) == 0;
}

std::string AppendedReportText(const TReport& report) {
  return ReportOptions().AppendToLog ? kSeparator + report.BugReportTextCopy : "";
}

void WriteTempLogCopy(const TReport& report) {
  const std::string& file = DeliveryFiles().TempLog;
  if (file.empty()) return;
  try {
    TStringList text;
    const std::string& copy = report.BugReportTextCopy;
    text.SetText(ReportEndsWithSeparator(copy) ? copy : copy + kSeparator);
    text.SaveToFile(file);
  } catch (const Exception&) {
    // The report still goes out without its copy.
  }
}

void ZipAttachments(const std::string& archive, const std::string& password, const TStrings& list) {
  if (list.Count() == 0) return;
  TZipWriter writer(archive, password);
  for (int32_t i = 0; i < list.Count(); ++i) writer.AddFile(list.Strings(i), ExtractFileName(list.Strings(i)));
}

void ZipForSending(TReport& report, bool forMail) {
  TStrings& list = *report.AttachedFilesList;
  CollectAttachments(report, forMail, list);
  RunInRaisingThread([&report] { DispatchAttachedFilesRequest(report); });
  for (int32_t i = 0; i < list.Count();)
    if (FileExists(list.Strings(i)))
      ++i;
    else
      list.Delete(i);
  const std::string& archive = DeliveryFiles().Archive;
  DeleteForce(archive);  // the web channel's archive replaces the mail's
  if (!archive.empty()) ZipAttachments(archive, ReportOptions().ArchivePassword, list);
  list.Clear();
  if (!archive.empty()) list.Add(archive);
}

std::string FailedReportZipName() {
  std::string folder = ExtractFilePath(ReportOptions().GetLogFileFor(ProgramFileName()));
  std::string stem = folder + "BugReport_" + FormatDateTime("yyyymmdd\"-\"hhnnss\"-\"zzz", Now());
  std::string name = stem + ".zip";
  for (int32_t n = 2; FileExists(name); ++n) name = stem + "-" + std::to_string(n) + ".zip";
  return name;
}

void TrimFailedReports(const std::string& folder) {
  TStringList names;
  names.SetSorted(true);
  names.SetCaseSensitive(false);
  TSearchRec rec;
  std::string base = AddTrailingBackslash(folder);
  if (FindFirst(base + "BugReport*.zip", faArchive, rec) == 0) {
    do names.Add(rec.Name);
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
  for (int32_t i = 0; i < names.Count() - 10; ++i) DeleteFile(base + names.Strings(i));
}

bool SendByMail(TReport& r) {
  bool execute = true;
  r.ActionAllowed = 1;
  RunAction(r, 4, execute);
  if (!execute) return false;
  const TZuroriZodModuleOptions& o = ReportOptions();
  do {
    r.ActionAllowed = 0;
    bool ok = false;
    if (o.MailMethod == 2 || o.MailMethod == 3) {
      StartSendProgress(r, (o.SendFlags & 0x80) == 0);
      ok = SmtpSendToAll(o.MailMethod == 3, o.MailSender, o.MailServer, *r.AttachedFilesList, nullptr,
                         o.MailBody + AppendedReportText(r), o.MailSubject, o.MailRecipients, o.MailUserPassword,
                         o.MailUser, o.MailServerPort);
    } else {
      ok = SendByMailProgram(o.MailRecipients, o.MailSubject, o.MailBody + AppendedReportText(r), *r.AttachedFilesList);
      if (!ok) ok = SendByMailtoShell(o.MailRecipients, o.MailSubject, o.MailBody, r.BugReportText);
    }
    r.ActionAllowed = ok ? 1 : 0;
    r.RetryAction = !ok && AskRetry(r, 5) ? 1 : 0;
  } while (r.RetryAction);
  bool result = r.ActionAllowed != 0;
  bool after = true;
  RunAction(r, 5, after);
  return result;
}

bool SendByWeb(TReport& r) {
  bool execute = true;
  r.ActionAllowed = 1;
  RunAction(r, 6, execute);
  if (!execute) return false;
  const TZuroriZodModuleOptions& o = ReportOptions();
  bool result = true;
  do {
    r.ActionAllowed = 0;
    StartSendProgress(r, (o.SendFlags & 0x80) == 0);
    TWebParams params;
    std::string scheme, user, password;
    uint16_t port = 0;
    ParseUrl(o.WebAddress, scheme, user, port, params.Path, params.Host, password);
    params.Port = static_cast<uint16_t>(o.WebServerPort);
    params.User = o.WebUser;
    params.Password = o.WebUserPassword;
    if (o.WebMethod == 1 || o.WebMethod == 2) {
      result = SendByHttp(r, params);
    } else if (o.WebMethod == 3) {
      result = SendByFtp(r, params);
    } else if (o.WebMethod >= 4 && o.WebMethod <= 6) {
      result = SendToTracker(r, params);
    } else {
      // No such way out: the channel fails instead of reporting a delivery that never happened.
      result = false;
      CloseSendProgress();
      SetLastReporterError(eeWebHTTPError, Format("Unknown web method: %d", {o.WebMethod}));
    }
    r.RetryAction = r.ActionAllowed == 0 && AskRetry(r, 7) ? 1 : 0;
  } while (r.RetryAction);
  bool after = true;
  RunAction(r, 7, after);
  return result;
}

void SendReport(TReport& r) {
  // A faulting thread waits for the report while it is delivered, however slow the server.
  const TFaultReportBusy delivering;
  BugClosedShown = 0;
  r.ActionAllowed = 1;
  r.AttachedFilesList->Clear();
  r.CustomWebFieldsList->Clear();
  ClearLastReporterError();
  TDeliveryFiles& files = DeliveryFiles();
  files.TempLog = TempLogFileName();
  files.XmlLog = XmlLogFileName();
  WriteTempLogCopy(r);
  TScopeExit tempLog([&] { DeleteForce(files.TempLog); });
  TScopeExit lastPage([&] { DeleteForce(files.LastHtmlPage); });
  TScopeExit xmlLog([&] { DeleteForce(files.XmlLog); });
  try {
    WriteXmlLogCopy();
  } catch (...) {
    // The report goes without its XML copy rather than not at all.
    DeleteForce(files.XmlLog);
    files.XmlLog.clear();
  }
  // The archive goes in every case, after a raising channel too; a kept one was moved first.
  TScopeExit archive([&] { DeleteForce(files.Archive); });
  TZuroriZodModuleOptions& o = ReportOptions();
  bool ok = true;
  if (o.MailMethod != 0) {
    ZipForSending(r, true);
    if (o.MailMethod != 0) ok = SendByMail(r) && ok;
  }
  if (o.WebMethod != 0) {
    if (o.MailMethod == 0 || o.AppendToLog) ZipForSending(r, false);
    if (o.WebMethod != 0) ok = SendByWeb(r) && ok;
  }
  if (!ok && (o.BehaviourFlags & 0x10)) CopyTextToClipboard(r.BugReportText);
  if ((o.SendFlags & 0x02) && !BugClosedShown)
    DeliveryMessageBox(o.GetExpandedText(ok ? 144 : 145), o.GetExpandedText(0),
                       MB_OK | MB_TASKMODAL | MB_TOPMOST | (ok ? MB_ICONINFORMATION : MB_ICONERROR));
  if ((o.BehaviourFlags & 0x20) && !ok && FileExists(files.Archive)) {
    std::string kept = FailedReportZipName();
    if (RenameFile(files.Archive, kept)) TrimFailedReports(ExtractFilePath(kept));
  }
}

void CheckAutoCrash(const TReport& report) {
  DeleteForce(DeliveryFiles().Screenshot);
  if (IsInsideIDE()) return;
  const TZuroriZodModuleOptions& o = ReportOptions();
  TStrings& times = *ReportHistory().RepeatedErrorTimes;
  if (o.RepeatedErrorAction == 0 || times.Count() != o.RepeatedErrorCount || times.Count() == 0) return;
  try {
    double last = ReadReportTime(times.Strings(times.Count() - 1));
    double first = ReadReportTime(times.Strings(0));
    if (o.RepeatedErrorMinutes / 1440.0 >= last - first) RequestCloseAction(o.RepeatedErrorAction, report);
  } catch (const Exception&) {
    // An unreadable time decides nothing.
  }
}

void RunPostAction() {
  if (ReportHistory().PostActionRequested) RestartOrTerminate(ReportOptions().TerminateButtonAction == 2);
}

TSendThread::TSendThread(TReport& report) : TThread(true), FReport(report.shared_from_this()) {
  std::lock_guard waiting(gWaitingSendsLock);
  ++gWaitingSends;
}

// A thread that never ran no longer counts.
TSendThread::~TSendThread() { TookGeneralLock(); }

void TSendThread::TookGeneralLock() {
  if (!FWaitsForLock) return;
  FWaitsForLock = false;
  {
    std::lock_guard waiting(gWaitingSendsLock);
    --gWaitingSends;
  }
  gWaitingSendsChanged.notify_all();
}

TReportLock::TReportLock(bool waitForSendThreads) : FLock(GeneralLock(), std::defer_lock) {
  if (tReportLockDepth++ > 0) {
    FLock.lock();
    return;
  }
  const auto sendDeadline = std::chrono::steady_clock::now() + kSendThreadLockWait;
  bool servesWindows = GetCurrentThreadId() == MainThreadID();
  for (;;) {
    if (FLock.try_lock()) {
      bool sendsWait = false;
      {
        std::lock_guard waiting(gWaitingSendsLock);
        sendsWait = waitForSendThreads && gWaitingSends > 0 && std::chrono::steady_clock::now() < sendDeadline;
      }
      if (!sendsWait && !GivenUpReportRuns()) return;
      // Let go while waiting: the send threads and the given-up report need it.
      FLock.unlock();
    }
    if (servesWindows) {
      try {
        ServiceWindowSystem();
      } catch (...) {
        // A window of this thread raised: nothing may leave the wait, which then only waits.
        servesWindows = false;
      }
      Sleep(kLockWaitStepMs);
    } else {
      std::unique_lock waiting(gWaitingSendsLock);
      gWaitingSendsChanged.wait_for(waiting, std::chrono::milliseconds(kLockWaitStepMs));
    }
  }
}

TReportLock::~TReportLock() { --tReportLockDepth; }

void TSendThread::KeepRaisingThreadData() {
  CloneExceptionRecord(FReport->CurrentExceptionRecord, FClone);
  FReport->ReportedObject = TCheckedObject(FClone.Object.get());
}

void TSendThread::Execute() {
  const TReportLock general(false);
  TookGeneralLock();
  // The end of the report follows the delivery also when a channel raised.
  TScopeExit end([this] {
    try {
      CheckAutoCrash(*FReport);
      FReport->CurrentCallStack.reset();
      RunPostAction();
    } catch (...) {
      ReportInternalFailure("TSendThread");
    }
    if (FClone.Object && FReport->ReportedObject.Get() == FClone.Object.get()) FReport->ReportedObject = {};
    FreeClonedException(FReport->CurrentExceptionRecord, FClone);
  });
  try {
    SendReport(*FReport);
  } catch (...) {
    ReportInternalFailure("TSendThread.SendReport");
  }
}

void StartSendReport(TReport& r) {
  if (!r.ReportRunsInline && (ReportOptions().SendFlags & 0x80)) {
    auto* thread = new TSendThread(r);
    thread->KeepRaisingThreadData();
    thread->SetFreeOnTerminate(true);
    thread->SetPriority(tpHighest);
    thread->Resume();
    return;
  }
  SendReport(r);
}
