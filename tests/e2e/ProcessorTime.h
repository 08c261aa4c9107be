// The processor time a process has used: the sum over all its threads of the scheduler's own
// count of time on a processor. Unlike a stopwatch, a busy machine does not stretch it.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <fstream>
#include <string>

// Milliseconds; -1 when the process is gone.
inline double ProcessorMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  double ns = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
    double running = 0;
    if (schedstat >> running) ns += running;
  }
  closedir(dir);
  return ns / 1e6;
}
