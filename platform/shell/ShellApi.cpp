#include "platform/shell/ShellApi.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/runtime/Processes.h"
#include "platform/runtime/ScopeExit.h"

namespace {

constexpr intptr_t kStarted = 42;

bool IsAddress(const std::string& file) {
  return file.find("://") != std::string::npos || file.rfind("mailto:", 0) == 0;
}

bool IsRegularFile(const std::string& path, bool& executable) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  executable = access(path.c_str(), X_OK) == 0;
  return true;
}

// Collects a started child when it ends, so that no finished child stays behind in the process
// table. The process id is the thread's whole argument: the thread makes no block of its own,
// since a program may outlive us waiting for our end (the update's helper does), and whatever
// the waiting thread held then would count as a leak of ours.
void* CollectChild(void* processId) {
  TProcessInformation process;
  process.ProcessId = static_cast<int32_t>(reinterpret_cast<intptr_t>(processId));
  WaitForProcess(process);
  return nullptr;
}

bool StartProcess(const std::vector<std::string>& arguments) {
  TProcessInformation process;
  if (!CreateProcess(arguments, process)) return false;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  TScopeExit destroy([&] { pthread_attr_destroy(&attributes); });
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  pthread_create(&thread, &attributes, CollectChild, reinterpret_cast<void*>(static_cast<intptr_t>(process.ProcessId)));
  return true;
}

TProgramStarter gStarter = &StartProcess;

intptr_t Start(const std::vector<std::string>& arguments) { return gStarter(arguments) ? kStarted : SE_ERR_FNF; }

}  // namespace

TProgramStarter SetProgramStarter(TProgramStarter starter) {
  return std::exchange(gStarter, starter ? starter : &StartProcess);
}

intptr_t ShellExecute(HWND, const std::string& operation, const std::string& file, const std::string& parameters, int) {
  if (!operation.empty() && operation != "open") return SE_ERR_FNF;
  if (file.empty()) return SE_ERR_FNF;
  if (IsAddress(file)) return Start({"xdg-open", file});
  // A folder opens in the desktop's file manager.
  if (struct stat info{}; stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Start({"xdg-open", file});
  bool executable = false;
  const bool exists = IsRegularFile(file, executable);
  if (exists && !executable) return Start({"xdg-open", file});
  // A program: the path itself, or a bare name along PATH.
  if (!exists && file.find('/') != std::string::npos) return SE_ERR_FNF;
  std::vector<std::string> arguments{file};
  for (std::string& p : SplitCommandLine(parameters)) arguments.push_back(std::move(p));
  return Start(arguments);
}
