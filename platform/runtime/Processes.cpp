/*
 * Starts, watches and ends other processes, and restarts this one, through POSIX calls and the
 * /proc files. A private table of variables under one lock overlays the system's environment, and
 * the merged list goes to each program started or executed from here. A child's
 * TProcessInformation is filled by CreateProcess and then passed to the waiting functions, which
 * collect the exit status once and remember it in Ended. Processes that are not children are
 * judged by signal 0 and their stat file instead.
 */
#include "platform/runtime/Processes.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>

extern char** environ;

namespace {

std::mutex& EnvironmentLock() {
  // Made on first use and never deleted, so that code running during static destruction can still
  // lock it; the table below is kept the same way.
  static auto* lock = new std::mutex;
  return *lock;
}
std::map<std::string, std::string>& EnvironmentTable() {
  static auto* table = new std::map<std::string, std::string>;
  return *table;
}

}  // namespace

std::vector<std::string> ProcessEnvironment() {
  std::lock_guard lock(EnvironmentLock());
  std::vector<std::string> merged;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    // The name is the text before the first '='. Entries the table also holds are left out here
    // and added below with the table's value, so a replaced name does not appear twice.
    if (!EnvironmentTable().contains(text.substr(0, text.find('=')))) merged.push_back(text);
  }
  for (const auto& [name, value] : EnvironmentTable()) merged.push_back(name + "=" + value);
  return merged;
}

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  // The pointers lead into the strings of `texts`, which must stay alive and unchanged while the
  // list is in use. The closing null ends the list for the spawn and exec calls.
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

namespace {

// Asked of the kernel once, and again in a child after a fork: the C library asks it on every
// call, and memory probes and main-thread tests ask often.
std::atomic<uint32_t> gProcessId{0};

}  // namespace

uint32_t GetCurrentProcessId() {
  // Zero stands for "not known yet". Threads that find it together each ask the kernel and store
  // the same number, so relaxed order is enough.
  uint32_t id = gProcessId.load(std::memory_order_relaxed);
  if (id != 0) return id;
  // Registered once, before the id is first stored. If registering fails the id is never kept,
  // since a forked child would go on reporting its parent's.
  static const bool forgetsAfterFork =
      pthread_atfork(nullptr, nullptr, [] { gProcessId.store(0, std::memory_order_relaxed); }) == 0;
  id = static_cast<uint32_t>(getpid());
  if (forgetsAfterFork) gProcessId.store(id, std::memory_order_relaxed);
  return id;
}

uint32_t GetParentProcessId() { return static_cast<uint32_t>(getppid()); }

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
  std::lock_guard lock(EnvironmentLock());
  if (value.empty())
    EnvironmentTable().erase(name);
  else
    EnvironmentTable()[name] = value;
}

std::string GetEnvironmentVariable(const std::string& name) {
  {
    // The lock covers only the table and is released before the system's environment is asked.
    std::lock_guard lock(EnvironmentLock());
    if (auto found = EnvironmentTable().find(name); found != EnvironmentTable().end()) return found->second;
  }
  const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
  return value ? value : "";
}

bool CreateProcess(const std::vector<std::string>& arguments, TProcessInformation& process) {
  process = TProcessInformation{};
  if (arguments.empty() || arguments[0].empty()) return false;
  // A copy of our own, because the spawn call takes pointers to writable characters.
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv = Pointers(texts);
  std::vector<std::string> environment = ProcessEnvironment();
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = 0;
  // The C library reports a program that cannot be run here, not as an exit code of the child.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
  process.ProcessId = pid;
  return true;
}

namespace {

// The fields of /proc/<id>/stat after the process's name, the state first; empty when the
// file cannot be read. The name stands in parentheses and may itself hold ") ".
std::string ProcessStatFields(uint32_t processId) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(processId) + "/stat").c_str(), "re");
  if (!file) return {};
  char text[1024];
  const size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const std::string_view stat(text, got);
  // The last ')' ends the name whatever it holds: "7 (a) b) S 1" gives "S 1", the 2 stepping over
  // the parenthesis and the blank.
  const size_t close = stat.rfind(')');
  if (close == std::string_view::npos || close + 2 >= stat.size()) return {};
  return std::string(stat.substr(close + 2));
}

std::string FirstLine(const char* fileName) {
  std::ifstream in(fileName);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

bool IsProcessRunning(uint32_t processId) {
  // Zero and negative ids address process groups in kill, so 0 and numbers that would turn
  // negative as pid_t are refused first.
  if (processId == 0 || processId > static_cast<uint32_t>(std::numeric_limits<pid_t>::max())) return false;
  const pid_t pid = static_cast<pid_t>(processId);
  // EPERM means it exists under another user; only ESRCH says it is gone.
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  const std::string fields = ProcessStatFields(processId);
  // kill has found the process, so an unreadable stat file counts as running.
  if (fields.empty()) return true;
  // Signal 0 also succeeds for a process that has ended but is not yet collected; state 'Z' or 'X'
  // tells it apart.
  return fields[0] != 'Z' && fields[0] != 'X';
}

bool GetProcessStartTime(uint32_t processId, TProcessStart& start) {
  if (!IsProcessRunning(processId)) return false;
  // The start is the 20th field after the name (the 22nd of the line), in clock ticks from the boot.
  std::istringstream fields(ProcessStatFields(processId));
  std::string field;
  int count = 0;
  while (count < 20 && fields >> field) ++count;
  // At most 19 digits keep the number below 2^64, so the conversion further down cannot throw.
  if (count < 20 || field.find_first_not_of("0123456789") != std::string::npos || field.size() > 19) return false;
  const std::string boot = FirstLine("/proc/sys/kernel/random/boot_id");
  if (boot.empty() || boot.find_first_not_of("0123456789abcdef-") != std::string::npos) return false;
  std::ifstream stat("/proc/stat");
  int64_t bootTime = -1;
  for (std::string line; bootTime < 0 && std::getline(stat, line);)
    if (line.rfind("btime ", 0) == 0) bootTime = std::strtoll(line.c_str() + 6, nullptr, 10);
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (bootTime < 0 || ticksPerSecond <= 0) return false;
  const uint64_t ticks = std::stoull(field);
  // Stored only after every check has passed, which leaves `start` untouched on failure.
  start.Mark = boot + "/" + field;
  // With a boot time of 1000, 250 ticks at 100 per second give 1002: the part of a second is
  // dropped.
  start.UnixTime = bootTime + static_cast<int64_t>(ticks / static_cast<uint64_t>(ticksPerSecond));
  return true;
}

namespace {

// One wait: 1 ended, 0 still running (only with WNOHANG), -1 failed.
int WaitOnce(TProcessInformation& process, int flags) {
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(process.ProcessId, &status, flags);
  } while (waited < 0 && errno == EINTR);
  if (waited == 0) return 0;
  if (waited != process.ProcessId) return -1;
  // The status can be collected only once, and the system may then give the id to another process.
  // Callers therefore test Ended before they use the id again.
  process.Ended = true;
  // A program ended by SIGKILL, signal 9, gives 137.
  process.ExitCode =
      WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 128u + static_cast<uint32_t>(WTERMSIG(status));
  return 1;
}

}  // namespace

bool WaitForProcess(TProcessInformation& process) {
  if (process.Ended) return true;
  if (process.ProcessId <= 0) return false;
  return WaitOnce(process, 0) == 1;
}

bool WaitForProcess(TProcessInformation& process, uint32_t timeoutMs) {
  if (process.Ended) return true;
  if (process.ProcessId <= 0) return false;
  // Time is counted in sleeps of 5 ms, not read from a clock. A limit of 12 checks at 0, 5, 10 and
  // 15 and then gives up; a limit of 0 checks once.
  for (uint32_t waited = 0;; waited += 5) {
    const int result = WaitOnce(process, WNOHANG);
    if (result != 0) return result == 1;
    if (waited >= timeoutMs) return false;
    usleep(5000);
  }
}

bool TerminateProcess(TProcessInformation& process) {
  if (process.ProcessId <= 0) return false;
  // Must come before the kill, whose id might by now belong to another process.
  if (process.Ended) return true;
  kill(process.ProcessId, SIGKILL);
  // Waiting collects the child, so it does not linger as a zombie.
  return WaitForProcess(process);
}

namespace {

// The arguments as the kernel keeps them: each one ended by a zero byte.
std::vector<std::string> OwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    arguments.push_back(all.substr(start, end - start));
    // Text without a closing zero byte is still kept as the last argument; substr cuts the
    // oversized length to what is there.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

}  // namespace

std::string GetCommandLine() {
  std::string line;
  for (const std::string& argument : OwnArguments()) {
    if (!line.empty()) line += ' ';
    line += argument.find(' ') == std::string::npos ? argument : '"' + argument + '"';
  }
  return line;
}

void ExitProcess(uint32_t exitCode) { _exit(static_cast<int>(exitCode)); }

void ExecuteSelf(const std::string& folder, const std::string& programFile) {
  std::vector<std::string> arguments = OwnArguments();
  if (arguments.empty()) return;
  // The folder changes before the program is run, so a relative `programFile` is looked for in the
  // new folder. If execve then fails, the process stays in that folder.
  if (!folder.empty() && chdir(folder.c_str()) != 0) return;
  std::vector<char*> argv = Pointers(arguments);
  std::vector<std::string> environment = ProcessEnvironment();
  std::vector<char*> envp = Pointers(environment);
  execve(programFile.empty() ? "/proc/self/exe" : programFile.c_str(), argv.data(), envp.data());
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::string current;
  // `any` records that an argument has begun, even an empty one: a "b c" "" gives three arguments,
  // the last empty, while a run of blanks adds none. Quotes may open inside a word, so x"y z" is
  // the single argument xy z.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  // The last argument has no blank after it to end it; one with an unclosed quote is also taken as
  // it stands.
  if (any) args.push_back(current);
  return args;
}
