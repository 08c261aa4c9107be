#include "platform/runtime/Processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

uint32_t GetCurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool CreateProcess(const std::vector<std::string>& arguments, TProcessInformation& process) {
  process = TProcessInformation{};
  if (arguments.empty() || arguments[0].empty()) return false;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The C library reports a program that cannot be run here, not as an exit code of the child.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  process.ProcessId = pid;
  return true;
}

bool WaitForProcess(TProcessInformation& process) {
  if (process.Ended) return true;
  if (process.ProcessId <= 0) return false;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(process.ProcessId, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != process.ProcessId) return false;
  process.Ended = true;
  process.ExitCode = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                       : 128u + static_cast<uint32_t>(WTERMSIG(status));
  return true;
}
