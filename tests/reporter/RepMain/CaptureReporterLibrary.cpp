// A shared library that carries a reporter of its own, as a library built with the reporter does:
// its copy starts when the library is loaded and ends when it is unloaded (CaptureLibraryStart.cpp
// runs its start and end: the library's own static objects, the runtime's, are made by then). In a program whose
// reporter runs, the copy hands its raises, threads and framework exceptions to the program's;
// in a program without reporter data it reports for itself.
//
// The library writes to the trace file named by CAPTURE_TRACE: "library handler <type> |
// <message>" from its own exception handler (with "inline yes|no" when its own copy reports).
// Its copy's own options show no dialog; its handler sets the mail subject of its options to
// "set by the library". With CAPTURE_LIBRARY_START_RAISE=1 its start raises an exception that
// nothing catches.
#include <pthread.h>

#include <fstream>
#include <string>

#include "platform/runtime/Processes.h"
#include "reporter/RepHook.h"
#include "reporter/RepMain.h"

namespace {

void Trace(const std::string& line) {
  std::ofstream(GetEnvironmentVariable("CAPTURE_TRACE"), std::ios::app) << line << '\n';
}

void TraceHandler(TZuroriZodExceptionRecord* record, bool&) {
  const auto* exception = dynamic_cast<const Exception*>(record->ExceptionObject);
  std::string line = "library handler " + ExceptionTypeText(TCheckedObject(record->ExceptionObject)) + " | " +
                     (exception ? exception->Message() : "");
  if (!ForwardToMainModule()) line += std::string(" inline ") + (Report().ReportRunsInline ? "yes" : "no");
  Trace(line);
  if (record->ModuleOptions) record->ModuleOptions->Set(&TZuroriZodModuleOptions::MailSubject, "set by the library");
}

__attribute__((noinline)) void ThrowAtStart() { throw EConvertError("thrown in a library's start"); }

class TLibraryThread : public TThread {
 public:
  CLASS_INFO(TLibraryThread, TThread)
  TLibraryThread() : TThread(true) {}

 protected:
  void Execute() override {
    throw EConvertError("thrown by a library thread's Execute");  // at:library-execute-throw
  }
};

}  // namespace

extern "C" {

// The library's unit initialization and finalization, run when it is loaded and unloaded by
// CaptureLibraryStart.cpp, once the runtime's own start in this library is done.
void StartCaptureLibrary() {
  StartReporterUnits();
  if (IsReporterRunning()) CurrentZuroriZodOptions().Set(&TZuroriZodModuleOptions::DialogKind, 0);
  GlobalEvents().ExceptionNotify = TraceHandler;
  if (GetEnvironmentVariable("CAPTURE_LIBRARY_START_RAISE") == "1") ThrowAtStart();
  ReporterUnitsInitialized();
}

void StopCaptureLibrary() { StopReporterUnits(); }

__attribute__((noinline)) void ThrowFromLibrary() {
  throw EConvertError("thrown in a library");  // at:library-throw-out
}

// A thread object of the library, started here, whose Execute raises; true when the thread
// kept the exception as its fatal one.
__attribute__((noinline)) bool RunLibraryThreadObject() {
  TLibraryThread thread;
  thread.Start();
  thread.WaitFor();
  return thread.FatalException() != nullptr;
}

// A thread the library makes itself, running work while it lives.
__attribute__((noinline)) void RunLibraryRawThread(void (*work)()) {
  pthread_t thread;
  auto routine = [](void* argument) -> void* {
    reinterpret_cast<void (*)()>(argument)();
    return nullptr;
  };
  if (pthread_create(&thread, nullptr, routine, reinterpret_cast<void*>(work)) == 0) pthread_join(thread, nullptr);
}
}
