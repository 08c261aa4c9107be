// The reporter's start-up and shut-down, and the report of leaks at the program's end.
#pragma once

#include <cstdint>
#include <string>

#include "reporter/RepCore.h"

// ---- Start-up and shut-down ----

// The program's first and last calls: the reporter starts before anything else can raise and
// stops after the last finalization.
void InitializeReporterMainUnit();
void FinalizeReporterMainUnit();
// The folder current at start-up; a restart runs there.
std::string StartupFolder();
double ProcessStartTime();
uintptr_t MainThreadStackTop();
// The helper's report state: the registries and lists a report's windows and delivery read,
// without hooks, threads or the program's own module.
void StartReporterForHelper();

// ---- Leak report ----

// Connects the reporter to the leak tracker (its six callbacks); start-up does it when the
// tracker is on.
void RegisterLeakCallbacks();
// The message of the leak report's EMemoryLeak: the leaks' total size and their number.
std::string LeakReportMessage(const TZuroriZodModuleOptions& options, uint32_t size, uint32_t count);
// The reporter again, as far as a report needs it, after its shut-down (the leak report runs
// then), and its end afterwards.
void RestartReporterForLeaks();
void StopReporterAfterLeaks();
