// The helper program that replaces a running program's files: started by the program just before
// it ends, it waits for that process to end, puts the downloaded component files in place of the
// program's own, all or nothing and one installation of the folder at a time, starts the program
// again in its folder and removes the download folder. A replacement that fails leaves every old
// file as it was and starts the old program; so does one whose helper was killed, once the
// program or the next helper starts. Its exit code tells what became of its own files: 0 they
// stand, 1 the old files stay, 2 its command line was not understood, 3 another installation
// held the folder past the wait and nothing was touched. A program of its own: no window
// system, only the runtime layer's files and processes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "updater/NuSetupCore.h"
#include "updater/NuSetupInstall.h"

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

void Start(const std::string& program, const std::vector<std::string>& parameters) {
  const std::string folder = ExtractFilePath(program);
  if (!SetCurrentDir(folder)) Log("cannot enter " + folder);
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), parameters.begin(), parameters.end());
  TProcessInformation started;
  Log(CreateProcess(arguments, started) ? "started " + program : "cannot start " + program);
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
  while (a.ProcessId > 0 && IsProcessRunning(static_cast<uint32_t>(a.ProcessId))) {
    if (std::chrono::steady_clock::now() > deadline) {
      Log("process " + std::to_string(a.ProcessId) + " did not end; nothing replaced");
      return 1;
    }
    Sleep(20);
  }
  TNuInstallOps ops = NuSystemInstallOps();
#ifdef TARVOLIN_TEST_HOOKS
  // Test runs, and only they, may stop the helper before a step of its installation, where a
  // test kills it or lets it go on: NUSETUP_TEST_STOP_BEFORE names the step, NUSETUP_TEST_STOPPED
  // the file that tells the test the helper has stopped there; it goes on once the test removes
  // that file. NUSETUP_TEST_FOLDER_WAIT_MS shortens the wait for another installation.
  if (const std::string stop = GetEnvironmentVariable("NUSETUP_TEST_STOP_BEFORE"); !stop.empty())
    ops.Step = [stop, mark = GetEnvironmentVariable("NUSETUP_TEST_STOPPED")](int32_t step, const std::string& what) {
      if (std::to_string(step) != stop) return;
      std::ofstream(mark, std::ios::binary) << step << " " << what << "\n";
      while (FileExists(mark)) Sleep(10);
    };
  if (const std::string wait = GetEnvironmentVariable("NUSETUP_TEST_FOLDER_WAIT_MS"); !wait.empty())
    ops.FolderWaitMs = std::stoi(wait);
#endif
  // Each step goes to the log as the updater logs it. An installation a killed helper left is
  // finished first.
  const TNuInstallResult result =
      NuInstallComponents(a.DownloadFolder, ExtractFilePath(a.Program), a.Components, ops, [](const TNuStatus& s) {
        if (s.Id == 0) return Log(s.Text);
        Log(NuStatusLogLine(s.Id, NuStatusMessage(s.Id, s.Text), s.StatusCode, s.ErrCode, Now()));
      });
  Start(a.Program, a.Parameters);
  std::error_code ignored;
  std::filesystem::remove_all(a.DownloadFolder, ignored);
  switch (result) {
    case TNuInstallResult::Installed:
      return 0;
    case TNuInstallResult::NotInstalled:
      return 1;
    case TNuInstallResult::FolderBusy:
      return 3;
  }
  return 1;
}
