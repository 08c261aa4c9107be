#include "platform/shell/ShellApi.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/runtime/Processes.h"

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

// Starts the arguments and lets a thread of its own collect the child when it ends, so that no
// finished child stays behind in the process table.
intptr_t Start(const std::vector<std::string>& arguments) {
  TProcessInformation process;
  if (!CreateProcess(arguments, process)) return SE_ERR_FNF;
  std::thread([process]() mutable { WaitForProcess(process); }).detach();
  return kStarted;
}

}  // namespace

intptr_t ShellExecute(HWND, const std::string& operation, const std::string& file, const std::string& parameters,
                      int) {
  if (!operation.empty() && operation != "open") return SE_ERR_FNF;
  if (file.empty()) return SE_ERR_FNF;
  if (IsAddress(file)) return Start({"xdg-open", file});
  bool executable = false;
  const bool exists = IsRegularFile(file, executable);
  if (exists && !executable) return Start({"xdg-open", file});
  // A program: the path itself, or a bare name along PATH.
  if (!exists && file.find('/') != std::string::npos) return SE_ERR_FNF;
  std::vector<std::string> arguments{file};
  for (std::string& p : SplitCommandLine(parameters)) arguments.push_back(std::move(p));
  return Start(arguments);
}
