// Processes: this one's id, and programs started as child processes and waited for, as the
// Windows kernel's CreateProcess, WaitForSingleObject and GetExitCodeProcess serve the code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The id of the running process.
uint32_t GetCurrentProcessId();

// A child process started by CreateProcess.
struct TProcessInformation {
  int32_t ProcessId = 0;  // 0 until started
  bool Ended = false;     // set by WaitForProcess
  // The code the program passed to exit, or 128 + the number of the signal that ended it.
  uint32_t ExitCode = 0;
};

// Starts the program arguments[0] with the arguments and this process's environment and
// current folder; a name without '/' is looked for along PATH. False, with nothing started,
// when the list is empty or the program cannot be found or run.
bool CreateProcess(const std::vector<std::string>& arguments, TProcessInformation& process);

// Waits until the process has ended and fills in its exit code. True at once for a process
// already waited for; false for one that was never started.
bool WaitForProcess(TProcessInformation& process);
