// The reporter's start-up and shut-down, the switches and registries they make, and the
// reporter again for the report of leaks at the program's end.
#pragma once

#include <cstdint>
#include <string>

#include "reporter/RepCore.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepThreads.h"

// ---- Start-up and shut-down ----

// The program's first and last calls, after the leak tracker's start and before its end: the
// reporter's units start in their order (the core, which finds out whether the program runs
// inside the development environment, then the hooks, the sockets, then this main unit)
// before anything else can raise, and stop in the opposite order after the last finalization.
void StartReporterUnits();
void StopReporterUnits();
// The module's last unit initialization has run (called after it), and its first unit
// finalization begins (called before it; StopReporterUnits says so as well). In between a
// library's reports need no loader: before and after, they run in the raising thread.
void ReporterUnitsInitialized();
void ReporterUnitsFinalizing();
bool UnitsInitializing();
bool UnitsFinalizing();
// The main unit's own start-up and shut-down.
void InitializeReporterMainUnit();
void FinalizeReporterMainUnit();
// The folder current at start-up; a restart runs there.
std::string StartupFolder();
double ProcessStartTime();
uintptr_t MainThreadStackTop();
// The helper's report state: the registries and lists a report's windows and delivery read,
// without hooks, threads or the program's own module.
void StartReporterForHelper();

// ---- What start-up makes ----

// Set while the reporter runs: the hooks act only then.
bool IsReporterRunning();
// The switch of reporting, on at start-up.
bool IsReportingEnabled();
void SetReportingEnabled(bool enabled);
bool IsThreadNotExcluded(uint32_t threadId);
// The registries; null before start-up and after shut-down.
TZuroriZodModulesList* ModulesRegistry();
TZuroriZodProcessesList* ProcessesRegistry();
TZuroriZodThreadsList* ThreadsRegistry();
// The options in force for the report in progress (or the last one).
TZuroriZodModuleOptions& ReportOptions();

// ---- Leak report ----

// The reporter again, as far as a report needs it, after its shut-down (the leak report runs
// then), and its end afterwards.
void RestartReporterForLeaks();
void StopReporterAfterLeaks();
