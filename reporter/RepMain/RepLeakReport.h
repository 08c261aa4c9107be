// The reporter's side of the leak tracker: the leaks found at the program's end become one
// EMemoryLeak report that runs through the pipeline like any other.
#pragma once

#include <cstdint>
#include <string>

#include "reporter/RepCore.h"

// Connects the reporter to the leak tracker (its six callbacks); start-up does it when the
// tracker is on.
void RegisterLeakCallbacks();
// The shut-down's part: this module's options as the program left them, kept for the leak report
// that runs after the reporter is gone and makes its registry again.
void SaveOptionsForLeakReport();
// The message of the leak report's EMemoryLeak: the leaks' total size and their number.
std::string LeakReportMessage(const TZuroriZodModuleOptions& options, uint32_t size, uint32_t count);
