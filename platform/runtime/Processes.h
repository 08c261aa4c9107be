// Processes: this one's id and environment, programs started as child processes and waited for,
// and a new run of this program, as the Windows kernel's CreateProcess, WaitForSingleObject,
// GetExitCodeProcess and the environment functions serve the code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The id of the running process.
uint32_t GetCurrentProcessId();
// The id of the process that started this one (1 or a reaper's once that one has ended).
uint32_t GetParentProcessId();

// A child process started by CreateProcess.
struct TProcessInformation {
  int32_t ProcessId = 0;  // 0 until started
  bool Ended = false;     // set by WaitForProcess
  // The code the program passed to exit, or 128 + the number of the signal that ended it.
  uint32_t ExitCode = 0;
};

// Variables of this process's own environment table: they are read before the system's
// environment and passed on to the programs CreateProcess starts, while the C library's own
// environment, which other threads may be reading, stays untouched. An empty value removes
// the variable from the table.
void SetEnvironmentVariable(const std::string& name, const std::string& value);
// The table's value, else the system environment's; empty when neither has the name.
std::string GetEnvironmentVariable(const std::string& name);
// The environment a program started from here gets: the system's with the table's variables
// in place of those of the same name, each as "NAME=value".
std::vector<std::string> ProcessEnvironment();

// Starts the program arguments[0] with the arguments and this process's environment (the
// table's variables included) and current folder; a name without '/' is looked for along PATH. False, with nothing
// started, when the list is empty or the program cannot be found or run.
bool CreateProcess(const std::vector<std::string>& arguments, TProcessInformation& process);

// A command line's arguments: split at blanks and tabs outside double quotes, the quotes removed
// ("" is an empty argument).
std::vector<std::string> SplitCommandLine(const std::string& line);

// Waits until the process has ended and fills in its exit code. True at once for a process
// already waited for; false for one that was never started.
bool WaitForProcess(TProcessInformation& process);
// The same for at most timeoutMs milliseconds; false when the process still runs then.
bool WaitForProcess(TProcessInformation& process, uint32_t timeoutMs);
// Ends a child process at once and waits for it; false for one that was never started.
bool TerminateProcess(TProcessInformation& process);

// True while the process of that id, a child of ours or any other, exists and has not ended. A
// process that has ended but has not yet been collected by its parent counts as ended; so does
// one that never existed (id 0 included).
bool IsProcessRunning(uint32_t processId);

// When a running process started, in two forms. `Mark` tells the process from every other one
// that had or will have its id on this machine: the system's boot and the clock ticks from there
// to the start, as "<boot id>/<ticks>" (letters, digits, '-' and '/'). `UnixTime` is the start in
// seconds since 1970, good to a second or two: the boot's own time is known to a second and
// moves when the clock is set.
struct TProcessStart {
  std::string Mark;
  int64_t UnixTime = 0;
};
// False, with `start` untouched, for a process that is not running (as IsProcessRunning tells)
// or whose start the system does not tell.
bool GetProcessStartTime(uint32_t processId, TProcessStart& start);

// Replaces the running program by a new run of its own file with the arguments it was started
// with, in the given folder (the current one when empty). Returns only when that fails. With a
// `programFile` that file runs instead: the one that now stands under the program's name, where
// the running one has been replaced.
void ExecuteSelf(const std::string& folder, const std::string& programFile = "");

// The arguments the program was started with, the program's name first, joined by blanks;
// an argument with a blank stands in double quotes.
std::string GetCommandLine();

// Ends the process at once with the exit code: no finalization, no destructors.
[[noreturn]] void ExitProcess(uint32_t exitCode);
