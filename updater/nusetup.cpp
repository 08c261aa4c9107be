// The helper program that replaces a running program's files: started by the program just before
// it ends, it waits for that process to end, puts the downloaded component files in place of the
// program's own, starts the program again in its folder and removes the download folder. A
// replacement that fails leaves every old file as it was and starts the old program. A program
// of its own: it uses the C and POSIX libraries only.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "updater/NuSetupCore.h"

extern char** environ;

namespace {

constexpr int kWaitSeconds = 120;  // the old program ends at once; past this it never will

std::string gLogPath;

std::string DocumentsFolder() {
  if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents) return documents;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Documents";
  return "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Log(const std::string& line) {
  if (gLogPath.empty()) return;
  std::ofstream out(gLogPath, std::ios::binary | std::ios::app);
  out << "nusetup: " << line << "\r\n";
}

// The log file NUPDATE.INI names, in the documents folder unless the name has a folder.
void OpenLog() {
  const std::string folder = DocumentsFolder();
  if (folder.empty()) return;
  std::string name = NuLogFileNameFromIni(ReadFile(folder + "/NUPDATE.INI"));
  if (name.empty()) name = "NUPDATE.LOG";
  gLogPath = name.find('/') != std::string::npos ? name : folder + "/" + name;
}

// True while the process exists and has not ended (a process that has ended but not yet been
// collected by its parent counts as ended).
bool Running(int64_t pid) {
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') return false;
  return true;
}

// The name in the folder that equals `name` without regard to letter case; `name` when none.
std::string FindName(const std::string& folder, const std::string& name) {
  std::string found = name;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (strcasecmp(entry->d_name, name.c_str()) == 0) {
        found = entry->d_name;
        if (found == name) break;
      }
    closedir(dir);
  }
  return found;
}

bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  bool ok = out >= 0;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
  }
  if (out >= 0) ok = fsync(out) == 0 && ok, ok = close(out) == 0 && ok;
  close(in);
  return ok;
}

struct TStaged {
  std::string Staged, Target;
};

// Puts the new file beside its target under a name of its own, with the target's mode: a
// rename where both lie on one file system, else a copy.
bool Stage(const std::string& source, const std::string& target, TStaged& staged, std::string& reason) {
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0;
  struct stat fresh {};
  if (stat(source.c_str(), &fresh) != 0 || !S_ISREG(fresh.st_mode)) {
    reason = "no downloaded file " + source;
    return false;
  }
  const mode_t mode = (replacing ? old.st_mode : fresh.st_mode) & 07777;
  staged = {target + ".nusetup-new", target};
  unlink(staged.Staged.c_str());
  if (rename(source.c_str(), staged.Staged.c_str()) != 0) {
    if (errno != EXDEV || !CopyFile(source, staged.Staged, mode)) {
      reason = "cannot place " + source + " beside " + target + ": " + std::strerror(errno);
      unlink(staged.Staged.c_str());
      return false;
    }
  }
  if (chmod(staged.Staged.c_str(), mode) != 0) {
    reason = "cannot set the mode of " + staged.Staged;
    return false;
  }
  return true;
}

void Start(const std::string& program, const std::vector<std::string>& parameters) {
  const std::string folder = program.substr(0, program.rfind('/') + 1);
  if (chdir(folder.c_str()) != 0) Log("cannot enter " + folder);
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), parameters.begin(), parameters.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    Log("cannot start " + program);
  else
    Log("started " + program);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::optional<TNuSetupArgs> parsed = NuParseSetupArgs(args);
  if (!parsed) {
    std::fprintf(stderr, "usage: nusetup PID L|X PROGRAM PARAMETERS FOLDER COMPONENTS\n");
    return 2;
  }
  const TNuSetupArgs& a = *parsed;
  if (a.Logging) OpenLog();
  Log("waiting for process " + std::to_string(a.ProcessId));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
  while (Running(a.ProcessId)) {
    if (std::chrono::steady_clock::now() > deadline) {
      Log("process " + std::to_string(a.ProcessId) + " did not end; nothing replaced");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string folder = a.Program.substr(0, a.Program.rfind('/') + 1);
  std::vector<TStaged> staged;
  std::string reason;
  bool ok = true;
  for (const std::string& name : a.Components) {
    TStaged s;
    if (!Stage(a.DownloadFolder + FindName(a.DownloadFolder, name), folder + FindName(folder, name), s, reason)) {
      ok = false;
      break;
    }
    staged.push_back(s);
  }
  if (ok) {
    for (const TStaged& s : staged) {
      if (rename(s.Staged.c_str(), s.Target.c_str()) != 0) {
        Log("cannot replace " + s.Target + ": " + std::strerror(errno));
        ok = false;
      } else {
        Log("replaced " + s.Target);
      }
    }
  } else {
    Log("update failed, the old files stay: " + reason);
    for (const TStaged& s : staged) unlink(s.Staged.c_str());
  }
  Start(a.Program, a.Parameters);
  std::error_code ignored;
  std::filesystem::remove_all(a.DownloadFolder, ignored);
  return ok ? 0 : 1;
}
