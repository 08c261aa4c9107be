// The processor time the calling thread has used, for tests and benchmarks that judge how work
// grows: unlike the clock, the other programs of a busy machine do not stretch it.
#pragma once

#include <time.h>

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
