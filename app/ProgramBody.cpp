// The program body: starts the exception reporter before anything else, makes the application,
// creates the program's forms from their form data in their order, runs the message loop until
// the main form closes, and stops the reporter after the last finalization.
#include "app/Hjelp.h"
#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/Oppgaver.h"
#include "app/PSJob.h"
#include "app/Rutiner/RutinerRows.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "html/HtmlParser.h"
#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"
#include "html/PngCodec.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Resources.h"
#include "reporter/RepLeaks.h"
#include "reporter/RepMain.h"
#include "skin/skMessages.h"
#include "skin/skPngImageList.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "skin/skeffects.h"
#include "skin/skpngimage.h"
#include "updater/NUpdate.h"

namespace {

// An update whose helper was killed halfway leaves new files beside old ones: before the program
// reads any of them they are all put back as they were (or all made new, when every new one
// stood already). When that put back the program's own file, the program starts again from it.
void FinishInterruptedUpdate() {
  char name[4096];
  if (!GetModuleFileName(HInstance, name, sizeof name)) return;
  const std::string program = name;
  const std::vector<std::string> restored = NuFinishInterruptedUpdate(ExtractFilePath(program));
  for (const std::string& file : restored)
    if (file == ExtractFileName(program)) ExecuteSelf("", program);
}

}  // namespace

#ifdef TARVOLIN_TEST_HOOKS
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/classlib/ExtCtrls.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"

namespace {

// Test runs: the line items of each report, as "unit:line procedure", in TARVOLIN_TEST_TRACE.
void TraceReport(TZuroriZodExceptionRecord* record, bool&) {
  std::ofstream trace(GetEnvironmentVariable("TARVOLIN_TEST_TRACE"), std::ios::app);
  if (!trace || !record->CallStack) return;
  for (int32_t i = 0; i < record->CallStack->Count(); ++i) {
    const TCallStackItem& item = record->CallStack->Items(i);
    if (item.DetailLevel != 4) continue;
    trace << item.UnitName << ':' << item.Line << ' '
          << (item.ClassName.empty() ? item.ProcedureName : item.ClassName + "." + item.ProcedureName) << '\n';
  }
}

int* volatile gNowhere = nullptr;

// The one place where test runs raise, fault or freeze (TARVOLIN_TEST_RAISE, _FAULT, _FREEZE).
// The sanitizer's own null check would end the program before the fault.
__attribute__((no_sanitize("null"))) void InjectTestFault(const std::string& what, int seconds) {
  if (what == "raise") {
    // A journey knows from here that the main thread is in its report (or waits for it).
    std::fputs("test raise begins\n", stdout);
    std::fflush(stdout);
    throw EInvalidOperation("A raise of a test run");  // test raise
  }
  if (what == "fault") *gNowhere = 1;  // test fault
  if (what != "freeze") return;
  // A journey times the freeze's report from here.
  std::fputs("test freeze begins\n", stdout);
  std::fflush(stdout);
  const uint64_t end = GetTickCount64() + static_cast<uint64_t>(seconds) * 1000;
  while (GetTickCount64() < end) {  // test freeze
  }
}

// Test runs: a string list and 100 bytes that nobody frees (TARVOLIN_TEST_LEAK), for the leak
// report at the end. The pointers go nowhere the report could find them held. An optimising
// build leaves out the making of an object that nothing reads, the list's class included: the
// empty statement reads both, so that the list is made whole.
__attribute__((noinline)) void LeakForTest() {
  TStringList* volatile list = new TStringList;  // test leak
  char* volatile bytes = new char[100];          // test leak bytes
  asm volatile("" : : "r"(list), "r"(bytes) : "memory");
}

// Once the main window shows, in its thread or in a thread of its own.
void StartTestFaults(TTimer*& timer) {
  if (!GetEnvironmentVariable("TARVOLIN_TEST_LEAK").empty()) LeakForTest();
  if (!GetEnvironmentVariable("TARVOLIN_TEST_TRACE").empty()) GlobalEvents().ExceptionNotify = TraceReport;
  std::string what, where;
  if (!(where = GetEnvironmentVariable("TARVOLIN_TEST_RAISE")).empty()) what = "raise";
  if (!(where = GetEnvironmentVariable("TARVOLIN_TEST_FAULT")).empty()) what = "fault";
  const std::string freeze = GetEnvironmentVariable("TARVOLIN_TEST_FREEZE");
  if (!freeze.empty()) what = "freeze", where = "main";
  if (what.empty()) return;
  const int seconds = freeze.empty() ? 0 : std::stoi(freeze);
  // A raise may come again, a second later each time (TARVOLIN_TEST_RAISE_TIMES).
  const std::string times = GetEnvironmentVariable("TARVOLIN_TEST_RAISE_TIMES");
  auto left = std::make_shared<int>(what == "raise" && !times.empty() ? std::stoi(times) : 1);
  timer = new TTimer(nullptr);
  timer->SetInterval(1000);
  timer->OnTimer = [timer, what, where, seconds, left](TObject*) {
    if (--*left <= 0) timer->SetEnabled(false);
    if (where == "thread")
      std::thread([what, seconds] { InjectTestFault(what, seconds); }).detach();
    else
      InjectTestFault(what, seconds);
  };
}

}  // namespace
#endif

int main() {
  // Started as the reporter's helper, the program serves the reports of the program that
  // started it and ends there.
  RunAsReporterHelper();
  FinishInterruptedUpdate();
  // The tracker first, so that it knows every block the reporter and the program make.
  InitializeLeakTracker();
  KeepFreedHeapMemory();
  StartReporterUnits();
#ifdef TARVOLIN_TEST_HOOKS
  TTimer* testTimer = nullptr;
#endif
  InitializeForms();
  skeffectsInitialization();
  skpngimageInitialization();
  skPngImageListInitialization();
  skSkinDataInitialization();
  HtmlSharedInitialization();
  PngCodecInitialization();
  HtmlStylesInitialization();
  HtmlParserInitialization();
  RegisterMainClasses();
  RegisterSkinCtrlsClasses();
  RegisterSkinMessageClasses();
  RegisterInterfClasses();
  RegisterInterf3dClasses();
  RegisterSlidersClasses();
  RegisterMakeMovieClasses();
  RegisterMakeMovieDialogClasses();
  RegisterVisFilmenClasses();
  ReporterUnitsInitialized();
  int exitCode = 0;
  try {
    Application->Initialize();
    Application->SetTitle("Tarvolin 2.2");
    // The forms' print jobs learn of the printer when one of them first prints, draws or sets up
    // the printer: the print system's libraries and their megabytes stay out of a program that
    // never prints.
    TCustomPrintJob::DeferPrinterQueries();
    Application->CreateForm(HovedForm);
    Application->CreateForm(Hjelpform);
    Application->CreateForm(InterferensForm2D);
    Application->CreateForm(InterferensForm3D);
    Application->CreateForm(LFForm);
    Application->CreateForm(LFDialog);
    Application->CreateForm(OppgaveForm);
    Application->CreateForm(VisFilmForm);
    Application->CreateForm(SliderForm);
#ifdef TARVOLIN_TEST_HOOKS
    StartTestFaults(testTimer);
#endif
    Application->Run();
  } catch (...) {
    Application->HandleException(Application);
    exitCode = 1;
  }
  ReporterUnitsFinalizing();
  FinalizeForms();
  StopRoutineWorkers();
  NUpdateFinalization();
  HtmlParserFinalization();
  HtmlStylesFinalization();
  FreeSharedImages();
  // The forms are gone by now, so no picture still uses the skin's routines.
  skpngimageFinalization();
  skeffectsFinalization();
#ifdef TARVOLIN_TEST_HOOKS
  delete testTimer;
#endif
  StopReporterUnits();
  // The GUI and the reporter are gone: what is still allocated now is leaked.
  LeakTrackerUnitDone();
  return exitCode;
}
