// The reporter's side of the leak tracker: the leaks found at the program's end become one
// EMemoryLeak report that runs through the pipeline like any other.
#pragma once

#include <cstdint>
#include <string>

#include "reporter/RepCore.h"

// Connects the reporter to the leak tracker (its six callbacks); start-up does it when the
// tracker is on.
void RegisterLeakCallbacks();
// Where the reporter's shut-down leaves its module's options for the leak report that runs after
// it, in this user's own temporary folder: the process id and the module's handle in hexadecimal,
// then ".bin"; empty when that folder cannot be had safely.
std::string LeakDataFileName();
// The message of the leak report's EMemoryLeak: the leaks' total size and their number.
std::string LeakReportMessage(const TZuroriZodModuleOptions& options, uint32_t size, uint32_t count);
