// A small program built like the real one for the tests of the reporter's capture: it starts
// the reporter first, writes each report into a trace file and then raises, faults or freezes
// as its first argument says. The lines marked "at:" are found by the tests in this file.
//
//   capture_child MODE TRACE-FILE
//
// Trace lines: "report <type> | <message>", "id <bug id>", "thread main|worker", then one
// "item <unit>:<line> <procedure>" per line item (" created" for items of a creation stack),
// and whatever the mode itself notes. Mode "units" starts the leak tracker first, as the program
// does, and notes what the starts found and started ("inside the development environment
// yes|no", "leak tracker on|off", "reporter running yes|no", "hooks on|off", "sockets on|off",
// "libraries registered yes|no") and, after the reporter's end, "hooks after the end on|off" and
// "sockets after the end on|off".
//
// A thread object's report adds "class <name>". The modes "library-..." load the library named
// by CAPTURE_LIBRARY (CaptureReporterLibrary.cpp, which writes its own lines) and trace "mail
// subject <subject>" from each report's custom-data event.
//
// Without CAPTURE_DIALOG the reports show no dialog. With CAPTURE_DIALOG=shipped they show the
// dialog the options ship with, which closes itself after a second without input, the log goes
// to CAPTURE_LOG_FOLDER, and each action event adds "action <n>" (after the dialog, with
// "dialog shown" or "dialog failed").
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/net/Sockets.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/MemoryManager.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/StdControls.h"
#include "reporter/RepHook.h"
#include "reporter/RepLeaks.h"
#include "reporter/RepMain.h"

// The library of CaptureThreadLibrary.cpp.
extern "C" void StartLibraryThread(void (*work)());

namespace {

std::string gTrace;
// Set once a report has been traced: a freeze ends with its report.
std::atomic<bool> gReported{false};

void Trace(const std::string& line) { std::ofstream(gTrace, std::ios::app) << line << '\n'; }

void TraceReport(TZuroriZodExceptionRecord* record, bool& handled) {
  const auto* exception = dynamic_cast<const Exception*>(record->ExceptionObject);
  Trace("report " + ExceptionTypeText(TCheckedObject(record->ExceptionObject)) + " | " +
        (exception ? exception->Message() : ""));
  Trace("id " + Report().ExceptionId);
  Trace(std::string("thread ") + (record->ThreadId == MainThreadID() ? "main" : "worker"));
  if (record->CallStack)
    for (int32_t i = 0; i < record->CallStack->Count(); ++i) {
      const TCallStackItem& item = record->CallStack->Items(i);
      if (item.DetailLevel != 4) continue;
      Trace("item " + item.UnitName + ":" + std::to_string(item.Line) + " " + item.ProcedureName +
            (item.LiveStack ? "" : " created"));
    }
  // A thread object's class, as the thread registry knows it.
  if (const TZuroriZodThreadsList* registry = ThreadsRegistry()) {
    const int32_t index = registry->IndexOfThreadId(record->ThreadId);
    if (index >= 0 && registry->Items(index).ThreadObject)
      Trace("class " + std::string(registry->Items(index).ThreadObject->ClassName()));
  }
  if (GetEnvironmentVariable("CAPTURE_CLEAR_HANDLED") == "1") handled = false;
  gReported = true;
}

struct TLocal {
  ~TLocal() { Trace("local destroyed"); }
};

int* volatile gNowhere = nullptr;
volatile int gDepthLimit = 1 << 30;

__attribute__((noinline)) void ThrowInWorker() {
  TLocal local;
  throw EConvertError("thrown in a worker");  // at:worker-throw
}

__attribute__((noinline)) void ThrowInClick() {
  throw EConvertError("thrown in a click handler");  // at:click-throw
}

// The sanitizer's own null check would end the program before the fault.
__attribute__((noinline, no_sanitize("null"))) void WriteThroughNull() {
  *gNowhere = 1;  // at:null-write
}

__attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[256];
  pad[0] = static_cast<char>(depth);
  return depth < gDepthLimit ? Recurse(depth + 1) + pad[0] : 0;  // at:recurse
}

// Spins for the seconds, or until the freeze has been reported when untilReported: the
// watchdog counts only the silence it saw, which a busy machine makes come later than the clock.
__attribute__((noinline)) void BlockFor(int seconds, bool untilReported) {
  const uint64_t end = GetTickCount64() + static_cast<uint64_t>(seconds) * 1000;
  while (GetTickCount64() < end && !(untilReported && gReported)) {  // at:block
  }
}

__attribute__((noinline)) void OutOfRange() {
  std::vector<int> empty;
  Trace(std::to_string(empty.at(3)));  // at:vector-at
}

__attribute__((noinline)) void ThrowInLibraryThread() {
  throw EConvertError("thrown in a thread of a library");  // at:library-throw
}

__attribute__((noinline)) void StartThreadInLibrary() {
  StartLibraryThread(ThrowInLibraryThread);  // at:library-start
  Trace("library thread ended");
}

class TFailingThread : public TThread {
 public:
  CLASS_INFO(TFailingThread, TThread)
  TFailingThread() : TThread(true) {}

 protected:
  void Execute() override {
    throw EConvertError("thrown by a thread's Execute");  // at:execute-throw
  }
};

__attribute__((noinline)) TThread* MakeThread() {
  return new TFailingThread;  // at:make-thread
}

__attribute__((noinline)) void StartThread(TThread* thread) {
  thread->Start();  // at:start-thread
  Trace("thread started");
}

// A click on a button whose handler runs handler, answered by the application's message loop.
void (*gClickHandler)() = nullptr;

void RunClick(void (*handler)()) {
  gClickHandler = handler;
  InitializeForms();
  Application->Initialize();
  Application->OnException = [](TObject*, const std::exception&) { Trace("framework handled"); };
  auto* form = TCustomForm::Create<TForm>(Application);
  auto* button = new TButton(form);
  button->SetParent(form);
  button->OnClick = [](TObject*) { gClickHandler(); };
  form->Show();
  PostMessage(button->Handle(), BM_CLICK, 0, 0);
  Application->ProcessMessages();
  FinalizeForms();
}

void RunFreeze(int seconds, bool untilReported) {
  InitializeForms();
  Application->Initialize();
  CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::FreezeSeconds, 3);
  auto* form = TCustomForm::Create<TForm>(Application);
  form->SetBounds(10, 10, 300, 200);
  form->Show();
  auto* timer = new TTimer(form);
  timer->SetInterval(300);
  timer->OnTimer = [timer, seconds, untilReported](TObject*) {
    timer->SetEnabled(false);
    // Watched only from here, where the message loop has answered: a start that a busy machine
    // drew out for seconds is a freeze of its own.
    CurrentZuroriZodOptions().SetFreezeDetection(1);
    BlockFor(seconds, untilReported);
    Application->Terminate();
  };
  Application->Run();
  CurrentZuroriZodOptions().SetFreezeDetection(0);
  FinalizeForms();
}

// A table of the program's own, as a class's virtual table is: the hooking unit writes slots
// only inside a loaded module.
void* gSlotTable[1] = {reinterpret_cast<void*>(&Trace)};

void SlotHook() {}

std::string HooksWork() {
  if (!SetVirtualSlot(gSlotTable, 0, reinterpret_cast<void*>(&SlotHook))) return "off";
  RestoreVirtualSlot(gSlotTable, 0);
  return "on";
}

std::string LibrariesRegistered() {
  const uintptr_t library = ModuleHandleOfAddress(reinterpret_cast<const void*>(&strtol));
  return ModulesRegistry() && ModulesRegistry()->Find(library) ? "yes" : "no";
}

std::string SocketsWork() {
  const SOCKET s = Winsock::socket(AF_INET_, SOCK_DGRAM_, 0);
  if (s == INVALID_SOCKET) return "off";
  closesocket(s);
  return "on";
}

// The library of CaptureReporterLibrary.cpp, named by CAPTURE_LIBRARY: loaded as a program loads
// a library, with its trace going to this run's trace file.
void* LoadReporterLibrary() {
  // In the process's environment: the library's runtime keeps its own table of what it sets.
  setenv("CAPTURE_TRACE", gTrace.c_str(), 1);
  void* library = LoadLibraryForGood(GetEnvironmentVariable("CAPTURE_LIBRARY"));
  Trace(library ? "library loaded" : "library not loaded");
  GlobalEvents().CustomDataRequest = [](TZuroriZodExceptionRecord*, TStrings&) {
    Trace("mail subject " + ReportOptions().MailSubject);
  };
  return library;
}

std::string ThreadsRegistered() { return "threads registered " + std::to_string(ThreadsRegistry()->Count()); }

// Made through the program's memory manager, which the tracker stands in front of, and never
// released.
__attribute__((noinline)) void LeakBytes() {
  auto* volatile lost = static_cast<char*>(GetMemoryManager().GetMem(100, 16));
  lost[0] = 1;
  lost = nullptr;
}

void TraceAction(TZuroriZodExceptionRecord*, int32_t action, bool&) {
  std::string line = "action " + std::to_string(action);
  if (action == 1) line += ReporterDialogs().DialogFailed ? " dialog failed" : " dialog shown";
  Trace(line);
}

}  // namespace

int main(int argc, char** argv) {
  RunAsReporterHelper();
  if (argc != 3) return 2;
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const std::string mode = argv[1];
  // As the program starts: the leak tracker before the reporter (the data block asks for it).
  if (mode == "units" || mode == "leak-options") InitializeLeakTracker();
  StartReporterUnits();
  // A copy without its data block has no options: its reporter stays inert.
  if (IsReporterRunning()) {
    TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
    if (GetEnvironmentVariable("CAPTURE_DIALOG") == "shipped") {
      options.Set(&TZuroriZodModuleOptions::DialogCloseSeconds, 1);
      options.Set(&TZuroriZodModuleOptions::LogFolder, GetEnvironmentVariable("CAPTURE_LOG_FOLDER"));
      GlobalEvents().ExceptionActionNotify = TraceAction;
    } else {
      // Nobody answers a dialog here: the reports go straight through.
      options.Set(&TZuroriZodModuleOptions::DialogKind, 0);
    }
  }
  // Reporting switched off while the reporter runs: nothing is to be reported.
  if (GetEnvironmentVariable("CAPTURE_REPORTING") == "off") SetReportingEnabled(false);
  gTrace = argv[2];
  GlobalEvents().ExceptionNotify = TraceReport;
  GlobalEvents().HandledExceptionNotify = TraceReport;
  if (mode == "worker-throw") {
    std::thread(ThrowInWorker).join();
    Trace("worker ended, threads registered " + std::to_string(ThreadsRegistry()->Count()));
  } else if (mode == "click") {
    RunClick(ThrowInClick);
  } else if (mode == "null-main") {
    WriteThroughNull();
  } else if (mode == "null-worker") {
    std::thread(WriteThroughNull).join();
  } else if (mode == "recursion") {
    Trace(std::to_string(Recurse(0)));
  } else if (mode == "freeze") {
    RunFreeze(60, true);
  } else if (mode == "freeze-forever") {
    RunFreeze(60, false);
  } else if (mode == "idle") {
    // Waits for a signal from the test.
    Trace("ready");
    Sleep(20000);
  } else if (mode == "caught") {
    errno = 42;
    try {
      throw EConvertError("caught at once");
    } catch (const Exception&) {
    }
    Trace(errno == 42 ? "errno kept" : "errno changed");
  } else if (mode == "vector-at") {
    OutOfRange();
  } else if (mode == "library-thread") {
    StartThreadInLibrary();
  } else if (mode == "units") {
    Trace(std::string("inside the development environment ") + (IsInsideIDE() ? "yes" : "no"));
    Trace(std::string("leak tracker ") + (LeakTrackerEnabled() ? "on" : "off"));
    Trace(std::string("reporter running ") + (IsReporterRunning() ? "yes" : "no"));
    Trace("hooks " + HooksWork());
    Trace("sockets " + SocketsWork());
    Trace("libraries registered " + LibrariesRegistered());
  } else if (mode == "tthread-started-elsewhere") {
    const std::unique_ptr<TThread> thread(MakeThread());
    StartThread(thread.get());
    thread->WaitFor();
  } else if (mode == "leak-options") {
    // Changed while the program runs; the leak report after the reporter's end keeps them.
    TZuroriZodModuleOptions& options = CurrentZuroriZodOptions();
    options.Set(&TZuroriZodModuleOptions::LogFolder, GetEnvironmentVariable("CAPTURE_LOG_FOLDER"));
    options.SetText(105, "Lost blocks");
    LeakBytes();
  } else if (mode == "tthread" || mode == "own-tthread") {
    // "own-": made as the reporter makes its own threads.
    std::unique_ptr<TFailingThread> thread;
    if (mode == "own-tthread") {
      const TCreatingOwnThread own;
      thread = std::make_unique<TFailingThread>();
    } else {
      thread = std::make_unique<TFailingThread>();
    }
    thread->Start();
    thread->WaitFor();
    if (thread->FatalException()) Trace("fatal exception kept");
  } else if (mode == "library-click") {
    void (*throwFromLibrary)() = nullptr;
    if (BindLibraryEntry(LoadReporterLibrary(), throwFromLibrary, "ThrowFromLibrary")) RunClick(throwFromLibrary);
  } else if (mode == "library-thread-object") {
    using TRun = bool (*)();
    TRun run = nullptr;
    if (BindLibraryEntry(LoadReporterLibrary(), run, "RunLibraryThreadObject") && run()) Trace("fatal exception kept");
    Trace(ThreadsRegistered());
  } else if (mode == "library-raw-thread") {
    using TRun = void (*)(void (*)());
    TRun run = nullptr;
    if (BindLibraryEntry(LoadReporterLibrary(), run, "RunLibraryRawThread"))
      run([] {
        const int32_t index = ThreadsRegistry()->IndexOfThreadId(GetCurrentThreadId());
        Trace(std::string("library thread registered ") +
              (index >= 0 && ThreadsRegistry()->Items(index).IsCopy ? "as the library's" : "no"));
        Trace(ThreadsRegistered());
      });
    Trace(ThreadsRegistered());
  } else if (mode == "library-start") {
    LoadReporterLibrary();
  } else {
    return 2;
  }
  StopReporterUnits();
  if (mode == "units") {
    Trace("hooks after the end " + HooksWork());
    Trace("sockets after the end " + SocketsWork());
  }
  // The program's end runs the leak report after the reporter's; no block of this function may
  // still be held then, or it would be reported too.
  if (mode == "leak-options") {
    const std::string saved = LeakCallbacks().DataFileName;
    Trace(std::string("options saved ") + (FileExists(saved) ? "yes" : "no"));
    LeakTrackerUnitDone();
    Trace(std::string("options file after the leak report ") + (FileExists(saved) ? "kept" : "gone"));
  }
  // This mode ends without the leak report, which would remove the options left for it.
  if (const std::string saved = LeakCallbacks().DataFileName; mode == "units" && !saved.empty()) {
    DeleteFile(saved);
    RemoveDir(ExtractFilePath(saved));
  }
  Trace("end");
  return 0;
}
