// The reporter's helper. The program's side starts it, hands it a
// report and the pipeline's window steps and reads the user's answers; the helper's side serves
// them with the same dialogs and delivery as the program's own, and starts the program again
// when asked. Both sides read and write the messages with one list of fields per value.
#include "reporter/RepMain/RepHelper.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/HelperProcess.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepMain/RepDelivery.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepFreeze.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepScreenshot.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepUtilities.h"
#include "reporter/RepMain/RepWebUpload.h"

namespace {

// ---- One list of fields per value, for writing and reading ----

// Appends each field: numbers as their little-endian bytes, texts and lists after their count.
class TPackWriter {
 public:
  std::string Bytes;
  template <typename T>
  void operator()(const T& value) {
    if constexpr (std::is_arithmetic_v<T>) {
      Bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      (*this)(static_cast<uint32_t>(value.size()));
      Bytes += value;
    } else if constexpr (std::is_same_v<T, RECT>) {
      (*this)(value.left), (*this)(value.top), (*this)(value.right), (*this)(value.bottom);
    } else {
      (*this)(static_cast<uint32_t>(value.size()));
      for (const auto& item : value) Item(item);
    }
  }

 private:
  template <typename T>
  void Item(const T& item);
};

// Reads the fields back; anything that does not fit what is left raises EReadError.
class TPackReader {
 public:
  explicit TPackReader(const std::string& bytes) : FBytes(bytes) {}
  bool AtEnd() const { return FAt == FBytes.size(); }
  template <typename T>
  void operator()(T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      uint8_t flag = 0;
      Take(&flag, 1);
      if (flag > 1) throw EReadError("Stream read error");
      value = flag != 0;
    } else if constexpr (std::is_arithmetic_v<T>) {
      Take(&value, sizeof value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      const uint32_t size = Count();
      value.assign(FBytes, FAt, size);
      FAt += size;
    } else if constexpr (std::is_same_v<T, RECT>) {
      (*this)(value.left), (*this)(value.top), (*this)(value.right), (*this)(value.bottom);
    } else {
      // Every item takes at least one byte, so a count above what is left is damage; the list
      // grows only with items actually read.
      const uint32_t count = Count();
      value.clear();
      for (uint32_t i = 0; i < count; ++i) Item(value.emplace_back());
    }
  }

 private:
  uint32_t Count() {
    uint32_t count = 0;
    Take(&count, sizeof count);
    if (count > FBytes.size() - FAt) throw EReadError("Stream read error");
    return count;
  }
  void Take(void* out, size_t size) {
    if (size > FBytes.size() - FAt) throw EReadError("Stream read error");
    std::memcpy(out, FBytes.data() + FAt, size);
    FAt += size;
  }
  template <typename T>
  void Item(T& item);
  const std::string& FBytes;
  size_t FAt = 0;
};

// The fields of each value, in their order on the pipe. V is the writer or the reader; the
// writer is handed values it only reads.
template <typename V>
void Fields(V& v, THelperReportState& s) {
  v(s.DialogKindInUse), v(s.SendChosen), v(s.AttachScreenshotChosen), v(s.CopyToClipboardChosen);
  v(s.ReportDialogCancelled), v(s.PostActionRequested), v(s.DialogFailed), v(s.DialogReshown), v(s.DialogFlags);
  v(s.ReproduceNotes), v(s.MailSender), v(s.UserEmail);
  v(s.HeaderText), v(s.BugReportText), v(s.BugReportTextCopy), v(s.RecordReportText);
}

template <typename V>
void Fields(V& v, THelperModule& m) {
  v(m.Handle), v(m.Name), v(m.Description), v(m.Version), v(m.Size), v(m.Kind), v(m.FileWriteTime);
}

template <typename V>
void Fields(V& v, THelperStackItem& s) {
  TCallStackItem& i = s.Item;
  v(i.DetailLevel), v(i.ThreadId), v(i.LiveStack), v(i.ExceptionItem), v(i.LeakItem), v(i.LeakTypeName);
  v(i.LeakTotalSize), v(i.LeakCount), v(i.Address), v(i.UnitName), v(i.ClassName), v(i.ProcedureName);
  v(i.Line), v(i.LineOffset), v(i.ThreadName), v(s.Module);
}

template <typename V>
void Fields(V& v, TGivenThreadFacts& t) {
  v(t.ThreadId), v(t.Facts.Registered), v(t.Facts.Priority), v(t.Facts.ClassName), v(t.Facts.MainThread);
}

template <typename V>
void Fields(V& v, TZuroriZodProcessInfo& p) {
  v(p.ProcessId), v(p.Name), v(p.Description), v(p.Version), v(p.Priority), v(p.Memory), v(p.ThreadCount);
}

template <typename V>
void Fields(V& v, THelperVariable& e) {
  v(e.Name), v(e.Value);
}

template <typename V>
void Fields(V& v, THelperPackage& p) {
  v(p.Options), v(p.OwnerModuleName);
  Fields(v, p.State);
  v(p.IntroText), v(p.SectionText), v(p.AssemblerTitle), v(p.AssemblerText), v(p.CpuText);
  v(p.ExceptionId), v(p.LastMessageText), v(p.FilterMessageText), v(p.UserEmailText);
  v(p.FilterChoseDialog), v(p.AlreadyLogged), v(p.KeptInLog), v(p.ReportCount), v(p.ReportStartTime),
      v(p.ExceptionAddress);
  v(p.ThreadId), v(p.WorkArea), v(p.Stack), v(p.Modules), v(p.Threads), v(p.Processes), v(p.Environment);
  v(p.ProgramFile), v(p.StartupFolder), v(p.ProgramArguments);
}

template <typename V>
void Fields(V& v, THelperEnd& e) {
  Fields(v, e.State);
  v(e.Send), v(e.CopyToClipboard), v(e.PostAction), v(e.Screenshot);
  TTrackerTexts& t = e.Tracker;
  v(t.Version), v(t.ExceptionType), v(t.ExceptionText), v(t.OsType), v(t.OsBuild);
}

template <typename T>
void TPackWriter::Item(const T& item) {
  if constexpr (std::is_same_v<T, std::string>)
    (*this)(item);
  else
    Fields(*this, const_cast<T&>(item));  // the writer only reads the fields
}

template <typename T>
void TPackReader::Item(T& item) {
  if constexpr (std::is_same_v<T, std::string>)
    (*this)(item);
  else
    Fields(*this, item);
}

template <typename T>
std::string Encode(const T& value) {
  TPackWriter writer;
  Fields(writer, const_cast<T&>(value));  // the writer only reads the fields
  return writer.Bytes;
}

template <typename T>
bool Decode(const std::string& bytes, T& value) {
  try {
    TPackReader reader(bytes);
    Fields(reader, value);
    return reader.AtEnd();
  } catch (const Exception&) {
    return false;
  }
}

// The variables SetReportEnvironmentVariables sets for a report: expanded in the mail's texts.
const char* const kReportVariables[] = {"_MainModuleName",   "_MainModuleDesc",   "_MainModuleVer",
                                        "_ExceptModuleName", "_ExceptModuleDesc", "_ExceptModuleVer",
                                        "_ExceptMsg",        "_BugReport",        "_LineBreak"};

}  // namespace

std::string EncodeHelperPackage(const THelperPackage& package) { return Encode(package); }
std::string EncodeHelperState(const THelperReportState& state) { return Encode(state); }
std::string EncodeHelperEnd(const THelperEnd& end) { return Encode(end); }
bool DecodeHelperPackage(const std::string& bytes, THelperPackage& package) { return Decode(bytes, package); }
bool DecodeHelperState(const std::string& bytes, THelperReportState& state) { return Decode(bytes, state); }
bool DecodeHelperEnd(const std::string& bytes, THelperEnd& end) { return Decode(bytes, end); }

// ---- The report and the package ----

namespace {

// The state's fields beside the report's, for copying either way: copy(state's, report's).
template <typename TheReport, typename Copy>
void StateBesideReport(THelperReportState& s, TheReport& r, Copy copy) {
  TReporterDialogs& d = ReporterDialogs();
  copy(s.DialogKindInUse, r.DialogKindInUse);
  copy(s.SendChosen, r.SendChosen);
  copy(s.AttachScreenshotChosen, r.AttachScreenshotChosen);
  copy(s.CopyToClipboardChosen, r.CopyToClipboardChosen);
  copy(s.ReportDialogCancelled, r.ReportDialogCancelled);
  copy(s.PostActionRequested, ReportHistory().PostActionRequested);
  copy(s.DialogFailed, d.DialogFailed);
  copy(s.DialogReshown, r.DialogReshown);
  copy(s.ReproduceNotes, ReportOptions().ReproduceNotes);
  copy(s.UserEmail, d.UserEmail);
  copy(s.HeaderText, r.ReportHeaderText);
  copy(s.BugReportText, r.BugReportText);
  copy(s.BugReportTextCopy, r.BugReportTextCopy);
  copy(s.RecordReportText, r.CurrentExceptionRecord.ReportText);
}

}  // namespace

THelperReportState CurrentHelperState(const TReport& r) {
  THelperReportState s;
  StateBesideReport(s, r, [](auto& state, const auto& report) { state = report; });
  s.DialogFlags = ReportOptions().DialogFlags;
  s.MailSender = ReportOptions().MailSender;
  return s;
}

void ApplyHelperState(TReport& r, const THelperReportState& state) {
  THelperReportState s = state;
  StateBesideReport(s, r, [](const auto& value, auto& report) { report = value; });
  // As the dialogs themselves store them: the shared options hear of the change.
  TZuroriZodModuleOptions& o = ReportOptions();
  if (o.DialogFlags != s.DialogFlags) o.Set(&TZuroriZodModuleOptions::DialogFlags, s.DialogFlags);
  if (o.MailSender != s.MailSender) SetMailSender(s.MailSender);
}

THelperPackage PackReport(const TReport& r) {
  THelperPackage p;
  TStringStream options;
  ReportOptions().SaveToStream(options);
  p.Options = options.DataString();
  p.OwnerModuleName = ReportOptions().OwnerModuleName;
  p.State = CurrentHelperState(r);
  p.IntroText = r.ReportIntroText;
  p.SectionText = r.ReportSectionText;
  p.AssemblerTitle = r.ReportAssemblerTitle;
  p.AssemblerText = r.ReportAssemblerText;
  p.CpuText = r.ReportCpuText;
  p.ExceptionId = r.ExceptionId;
  p.LastMessageText = r.LastMessageText;
  p.FilterMessageText = r.FilterMessageText;
  p.UserEmailText = r.UserEmailText;
  p.FilterChoseDialog = r.FilterChoseDialog;
  p.AlreadyLogged = r.AlreadyLogged;
  p.KeptInLog = r.KeptInLog;
  p.ReportCount = ReportHistory().ReportCount;
  p.ReportStartTime = r.ReportStartTime;
  p.ExceptionAddress = r.CurrentExceptionRecord.ExceptionAddress;
  p.ThreadId = r.CurrentExceptionRecord.ThreadId;
  p.WorkArea = ReporterDialogs().DialogWorkArea;
  // The modules of the registry, and any other that the call stack names.
  auto moduleIndex = [&p](const TZuroriZodModuleInfo* info) -> int32_t {
    if (!info) return -1;
    for (size_t i = 0; i < p.Modules.size(); ++i)
      if (p.Modules[i].Handle == info->Handle) return static_cast<int32_t>(i);
    p.Modules.push_back({info->Handle, info->Name, info->Description, info->Version, info->Size, info->ModuleKind,
                         info->FileWriteTime});
    return static_cast<int32_t>(p.Modules.size() - 1);
  };
  if (const TZuroriZodModulesList* modules = ModulesRegistry())
    for (int32_t i = 0; i < modules->Count(); ++i) moduleIndex(modules->Items(i));
  if (const TZuroriZodStackList* stack = r.CurrentCallStack.get())
    for (int32_t i = 0; i < stack->Count(); ++i) {
      THelperStackItem item{stack->Items(i), moduleIndex(stack->Items(i).Module)};
      item.Item.Module = nullptr;
      if (std::none_of(p.Threads.begin(), p.Threads.end(),
                       [&](const TGivenThreadFacts& t) { return t.ThreadId == item.Item.ThreadId; }))
        p.Threads.push_back({item.Item.ThreadId, ReportThreadFacts(item.Item.ThreadId)});
      p.Stack.push_back(std::move(item));
    }
  if (const TZuroriZodProcessesList* processes = ProcessesRegistry()) p.Processes = *processes;
  for (const char* name : kReportVariables) p.Environment.push_back({name, GetEnvironmentVariable(name)});
  p.ProgramFile = ProgramFileName();
  p.StartupFolder = StartupFolder();
  p.ProgramArguments = SplitCommandLine(GetCommandLine());
  return p;
}

void UnpackReport(TReport& r, const THelperPackage& p) {
  {
    TStringStream options(p.Options);
    const uint16_t saved = OptionsStreamVersion;
    OptionsStreamVersion = kOwnDataVersion;
    try {
      ReportOptions().LoadFromStream(options);
    } catch (const Exception&) {
      // the options as they were: the dialogs still show
    }
    OptionsStreamVersion = saved;
  }
  ReportOptions().OwnerModuleName = p.OwnerModuleName;
  ApplyHelperState(r, p.State);
  r.ReportIntroText = p.IntroText;
  r.ReportSectionText = p.SectionText;
  r.ReportAssemblerTitle = p.AssemblerTitle;
  r.ReportAssemblerText = p.AssemblerText;
  r.ReportCpuText = p.CpuText;
  r.ExceptionId = p.ExceptionId;
  r.LastMessageText = p.LastMessageText;
  r.FilterMessageText = p.FilterMessageText;
  r.UserEmailText = p.UserEmailText;
  r.FilterChoseDialog = p.FilterChoseDialog;
  r.AlreadyLogged = p.AlreadyLogged;
  r.KeptInLog = p.KeptInLog;
  ReportHistory().ReportCount = p.ReportCount;
  r.ReportStartTime = p.ReportStartTime;
  std::vector<TZuroriZodModuleInfo*> modules;
  if (TZuroriZodModulesList* registry = ModulesRegistry()) {
    registry->Clear();
    for (const THelperModule& m : p.Modules) {
      auto info = std::make_unique<TZuroriZodModuleInfo>();
      info->Handle = m.Handle;
      info->Name = m.Name;
      info->Description = m.Description;
      info->Version = m.Version;
      info->Size = m.Size;
      info->ModuleKind = m.Kind;
      info->FileWriteTime = m.FileWriteTime;
      modules.push_back(registry->Add(std::move(info)));
    }
  }
  r.CurrentCallStack = std::make_unique<TZuroriZodStackList>();
  for (const THelperStackItem& s : p.Stack) {
    auto item = std::make_unique<TCallStackItem>(s.Item);
    const auto index = static_cast<size_t>(s.Module);
    item->Module = s.Module >= 0 && index < modules.size() ? modules[index] : nullptr;
    r.CurrentCallStack->Add(std::move(item));
  }
  GivenThreadFacts() = p.Threads;
  if (TZuroriZodProcessesList* processes = ProcessesRegistry()) *processes = p.Processes;
  for (const THelperVariable& variable : p.Environment) SetEnvironmentVariable(variable.Name, variable.Value);
  TZuroriZodExceptionRecord& record = r.CurrentExceptionRecord;
  record = TZuroriZodExceptionRecord{};
  record.ExceptionAddress = p.ExceptionAddress;
  record.ThreadId = p.ThreadId;
  record.ReportText = p.State.RecordReportText;
  record.Modules = ModulesRegistry();
  record.CallStack = r.CurrentCallStack.get();
  record.ModuleOptions = &ReportOptions();
  ReporterDialogs().DialogWorkArea = p.WorkArea;
}

TFreezeOutcome FreezeOutcome(bool dialogShown, bool postActionRequested, uint8_t terminateButtonAction, bool cancelled,
                             bool mainAnswers) {
  if (postActionRequested) return terminateButtonAction == 2 ? foRestart : foEnd;
  if (!dialogShown || cancelled || mainAnswers) return foWaitOn;
  return foEnd;
}

// ---- The program's side ----

namespace {

// Used by the exception thread, and at shut-down once that thread has stopped.
struct THelperLink {
  bool Wanted = false;
  std::unique_ptr<THelperProcess> Process;
  // The report the helper holds (its ReportCount), and whether it showed that report's dialog.
  int32_t HandedReport = -1;
  bool DialogShown = false;
};
THelperLink& Link() {
  static auto* link = new THelperLink;
  return *link;
}

// How long a frozen main window has to answer once the user has closed its report's dialog.
constexpr uint32_t kFrozenCheckMs = 250;
// A wait for the helper's answer reads in steps of this length.
constexpr uint32_t kAnswerStepMs = 1000;

void DropHelper() {
  Link().Process.reset();
  Link().HandedReport = -1;
}

// The helper with this report in hand; false when there is none to be had.
bool HelperWithReport(const TReport& r) {
  THelperLink& link = Link();
  if (!link.Process || !link.Process->Running()) StartReporterHelper();
  if (!link.Process) return false;
  if (link.HandedReport == ReportHistory().ReportCount) return true;
  if (!link.Process->Channel().Send(hmReport, EncodeHelperPackage(PackReport(r)))) {
    DropHelper();
    return false;
  }
  link.HandedReport = ReportHistory().ReportCount;
  link.DialogShown = false;
  return true;
}

// Sends the step and waits, as long as the helper lives, for the state it leaves.
bool AskHelper(const TReport& r, THelperMessage step, THelperReportState& answer) {
  if (!HelperWithReport(r)) return false;
  THelperChannel& channel = Link().Process->Channel();
  if (!channel.Send(step, "")) {
    DropHelper();
    return false;
  }
  for (;;) {
    uint32_t kind = 0;
    std::string bytes;
    switch (channel.Receive(kind, bytes, kAnswerStepMs)) {
      case THelperRead::TimedOut:
        continue;
      case THelperRead::Closed:
        DropHelper();
        return false;
      case THelperRead::Message:
        if (kind == hmState) return DecodeHelperState(bytes, answer);
        // The helper's window waits for the user: so does a faulting thread.
        if (kind == hmAlive) KeepFaultHandlerWaiting();
        continue;
    }
  }
}

}  // namespace

void StartReporterHelper() {
  THelperLink& link = Link();
  if (!link.Wanted || (link.Process && link.Process->Running())) return;
  std::vector<std::string> arguments = SplitCommandLine(GetCommandLine());
  if (arguments.empty()) arguments.push_back(ExtractFileName(ProgramFileName()));
  arguments.resize(1);
  arguments.push_back(kReporterHelperSwitch);
  auto helper = std::make_unique<THelperProcess>();
  link.Process = helper->Start(arguments) ? std::move(helper) : nullptr;
  link.HandedReport = -1;
}

void StopReporterHelper() { DropHelper(); }

void HelperDialogLoop(TReport& r) {
  THelperReportState answer;
  if (AskHelper(r, hmDialog, answer)) {
    ApplyHelperState(r, answer);
    Link().DialogShown = !answer.DialogFailed;
    // The handlers of this program may still keep the program from ending.
    if (ReportHistory().PostActionRequested.load()) DialogClosedAction(r);
    return;
  }
  r.DialogKindInUse = 0;
  ReporterDialogs().DialogFailed = 1;
  SetLastReporterError(eeShowError, "Cannot show the DialogBox window.");
}

void HelperAskReproduceSteps(TReport& r) {
  THelperReportState answer;
  if (AskHelper(r, hmReproduce, answer)) ApplyHelperState(r, answer);
}

void EndReportWithHelper(TReport& r, bool send, bool endsAfterReport, const std::string& screenshot) {
  const TZuroriZodModuleOptions& o = ReportOptions();
  const bool requested = ReportHistory().PostActionRequested.load() != 0;
  uint8_t action = requested ? (o.TerminateButtonAction == 2 ? foRestart : foEnd) : foWaitOn;
  if (!endsAfterReport) {
    // A frozen main thread: the user's answer decides whether the program waits on.
    const bool shown = Link().HandedReport == ReportHistory().ReportCount && Link().DialogShown;
    const bool closedPlainly = shown && !requested && !r.ReportDialogCancelled;
    action = FreezeOutcome(shown, requested, o.TerminateButtonAction, r.ReportDialogCancelled,
                           closedPlainly && MainWindowAnswers(kFrozenCheckMs));
  }
  THelperEnd end;
  end.State = CurrentHelperState(r);
  end.Send = send;
  end.CopyToClipboard = r.CopyToClipboardChosen;
  end.PostAction = action;
  end.Screenshot = screenshot;
  end.Tracker = TrackerTexts();
  if ((send || end.CopyToClipboard || action == foRestart || !screenshot.empty()) && HelperWithReport(r) &&
      !Link().Process->Channel().Send(hmEnd, EncodeHelperEnd(end)))
    DropHelper();
  // A frozen program the user ended ends now; the helper starts it again if asked, once it has gone.
  if (!endsAfterReport && action != foWaitOn) {
    RemoveReportTempFolder();
    ExitProcess(1);
  }
}

// ---- The helper's side ----

namespace {

void StartProgramAgain(const THelperPackage& package) {
  std::vector<std::string> arguments = package.ProgramArguments;
  if (arguments.empty())
    arguments.push_back(package.ProgramFile);
  else
    arguments[0] = package.ProgramFile;
  if (!package.StartupFolder.empty()) SetCurrentDir(package.StartupFolder);
  TProcessInformation process;
  CreateProcess(arguments, process);
}

// A report that could not be shown, as the program is told of it.
THelperReportState FailedDialogState(const TReport& r) {
  THelperReportState state = CurrentHelperState(r);
  state.DialogKindInUse = 0;
  state.DialogFailed = 1;
  return state;
}

// The channel the helper's windows give their signs of life on, while it serves reports.
THelperChannel* gServing = nullptr;

void ServeReports(THelperChannel& channel) {
  StartReporterForHelper();
  gServing = &channel;
  SetFaultSignListener([] {
    if (gServing) gServing->Send(hmAlive, "");
  });
  // The one report the helper holds at a time, unpacked from the program's package.
  const TReportInProgress held;
  TReport& r = held.Report();
  // The helper's windows live in its main thread, the one that delivers: the progress window
  // is kept going by the delivery itself.
  r.ReportRunsInline = 1;
  // Ready before the program needs it: a report's dialog then shows at once.
  try {
    WarmUpDialogs();
  } catch (...) {
    // the first dialog then sets itself up
  }
  THelperPackage package;
  bool holding = false;
  uint8_t postAction = 0;
  for (;;) {
    uint32_t kind = 0;
    std::string bytes;
    if (channel.Receive(kind, bytes, 0xFFFFFFFF) != THelperRead::Message) break;
    try {
      if (kind == hmReport) {
        holding = DecodeHelperPackage(bytes, package);
        if (holding) UnpackReport(r, package);
        postAction = 0;
      } else if (kind == hmDialog || kind == hmReproduce) {
        if (!holding) {
          channel.Send(hmState, EncodeHelperState(FailedDialogState(r)));
          continue;
        }
        ReporterDialogs().DialogFailed = 0;
        if (kind == hmDialog)
          RunDialogLoop(r);
        else
          AskReproduceSteps(r);
        channel.Send(hmState, EncodeHelperState(CurrentHelperState(r)));
      } else if (kind == hmEnd) {
        THelperEnd end;
        if (!holding || !DecodeHelperEnd(bytes, end)) continue;
        ApplyHelperState(r, end.State);
        TrackerTexts() = end.Tracker;
        postAction = end.PostAction;
        if (end.CopyToClipboard) CopyTextToClipboard(r.BugReportText);
        DeliveryFiles().Screenshot = end.Screenshot;
        if (end.Send) SendReport(r);
        // The picture was the program's last file in its report folder, which goes with it.
        if (!end.Screenshot.empty() && DeleteFile(end.Screenshot)) RemoveDir(ExtractFilePath(end.Screenshot));
        DeliveryFiles().Screenshot.clear();
      }
    } catch (...) {
      // A step that failed: the program still hears of a dialog step.
      if (kind == hmDialog || kind == hmReproduce) channel.Send(hmState, EncodeHelperState(FailedDialogState(r)));
    }
  }
  SetFaultSignListener(nullptr);
  gServing = nullptr;
  RemoveReportTempFolder();
  // The program has ended: started again when the user asked for it.
  if (holding && postAction == foRestart) StartProgramAgain(package);
}

}  // namespace

void RunAsReporterHelper() {
  const std::vector<std::string> arguments = SplitCommandLine(GetCommandLine());
  if (arguments.size() < 2 || arguments[1] != kReporterHelperSwitch) {
    Link().Wanted = true;
    return;
  }
  THelperChannel channel = HelperChannelOfThisProcess();
  if (channel.Valid()) {
    try {
      ServeReports(channel);
    } catch (...) {
      // the program's report is in its log already
    }
  }
  ExitProcess(channel.Valid() ? 0 : 2);
}
