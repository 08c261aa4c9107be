// Starts a program on the X server in DISPLAY and measures, from the moment it is started, when
// its main window is mapped and when that window is painted (its middle and its top-left corner,
// where the menu bar is, no longer show the empty screen's black), its resident memory at
// that moment and the processor time all its threads had used by then (which, unlike the times,
// a busy machine does not stretch), and its resident memory again 2 s later, left alone. Prints
// "mapped MS painted MS rss KB cpu MS rest KB" and ends the program.
//   startup_probe PROGRAM [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ProcessorTime.h"
#include "WindowProbe.h"

namespace {

using Clock = ProbeClock;

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_probe PROGRAM [ARGS...]\n");
    return 2;
  }
  // A server just started may take a moment to take connections on a busy machine.
  Display* d = nullptr;
  for (int i = 0; i < 50 && !(d = XOpenDisplay(nullptr)); ++i) usleep(100000);
  if (!d) {
    std::fprintf(stderr, "no X server\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  double mapped = -1, painted = -1, cpu = -1;
  long rss = -1, rest = -1;
  ProbeMainWindow main;
  while (Ms(start) < 30000 && painted < 0) {
    if (TakeMainWindow(
            d, [pid](long owner) { return owner == pid; }, main))
      mapped = Ms(start);
    if (main.Id && Pixel(d, main.Id, main.Width / 2, main.Height / 2) > 0 && Pixel(d, main.Id, 12, 8) > 0) {
      painted = Ms(start);
      rss = ResidentKb(pid);
      cpu = ProcessorMs(pid);
      break;
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    usleep(500);
  }
  // What the program keeps once it has settled, nothing done.
  if (painted >= 0) {
    while (Ms(start) < painted + 2000 && waitpid(pid, nullptr, WNOHANG) == 0) usleep(10000);
    rest = ResidentKb(pid);
  }
  kill(pid, SIGTERM);
  for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(10000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  if (painted < 0) {
    std::fprintf(stderr, "the program's main window was %s\n", main.Id ? "never painted" : "never mapped");
    return 1;
  }
  if (rest < 0) {
    std::fprintf(stderr, "the program ended within 2 s of its first paint\n");
    return 1;
  }
  std::printf("mapped %.1f painted %.1f rss %ld cpu %.1f rest %ld\n", mapped, painted, rss, cpu, rest);
  return 0;
}
