// Watches a program replace itself: from the moment the process OLD_PID has ended (a zombie
// counts as ended) until a new process's main window is mapped and painted with COLOUR in its
// middle. Prints "mapped MS painted MS cpu MS pid PID": the times from the old process's end,
// and the processor time the new process had used by its first paint (which a busy machine does
// not stretch). Leaves the new program running.
//   restart_probe OLD_PID RRGGBB [SECONDS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ProcessorTime.h"
#include "WindowProbe.h"

namespace {

using Clock = ProbeClock;

// Running, or a zombie its parent has not yet collected.
bool Running(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

int Ignore(Display*, XErrorEvent*) { return 0; }  // a window may vanish between event and query

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: restart_probe OLD_PID RRGGBB [SECONDS]\n");
    return 2;
  }
  const long old = std::strtol(argv[1], nullptr, 10);
  const long colour = std::strtol(argv[2], nullptr, 16);
  const double limit = (argc > 3 ? std::atof(argv[3]) : 60) * 1000;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X server\n");
    return 2;
  }
  XSetErrorHandler(Ignore);
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const Clock::time_point watching = Clock::now();
  while (Running(old)) {
    if (Ms(watching) > limit) {
      std::fprintf(stderr, "process %ld did not end\n", old);
      return 1;
    }
    usleep(1000);
  }
  const Clock::time_point ended = Clock::now();
  double mapped = -1;
  ProbeMainWindow main;
  while (Ms(ended) < limit) {
    if (TakeMainWindow(
            d, [old](long owner) { return owner > 0 && owner != old; }, main))
      mapped = Ms(ended);
    if (main.Id && Pixel(d, main.Id, main.Width / 2, main.Height / 2) == colour) {
      const double painted = Ms(ended);
      std::printf("mapped %.1f painted %.1f cpu %.1f pid %ld\n", mapped, painted,
                  ProcessorMs(static_cast<pid_t>(main.Pid)), main.Pid);
      XCloseDisplay(d);
      return 0;
    }
    usleep(1000);
  }
  XCloseDisplay(d);
  std::fprintf(stderr, "no new main window %s\n", main.Id ? "painted" : "mapped");
  return 1;
}
