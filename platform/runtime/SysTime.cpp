/*
 * Supplies tick counts, pauses and pseudo-random numbers. The tick functions read either the
 * boot-time clock or a clock moved by hand, while Sleep waits in real time in both cases. The two
 * Random forms step the same RandSeed, so a call to one also moves the sequence of the other.
 */
#include "platform/runtime/SysTime.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

int32_t RandSeed = 0;

namespace {

uint64_t RealTickCount64() {
  // The boot-time clock keeps counting while the machine sleeps, as the tick count does.
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

std::atomic<bool> testClockOn{false};
std::atomic<uint64_t> testClock{0};

}  // namespace

uint64_t GetTickCount64() { return testClockOn ? testClock.load() : RealTickCount64(); }

void SetTestClock(bool on) {
  // The start value is stored before the flag, so a reader that finds the flag set also finds the
  // clock started.
  if (on && !testClockOn) testClock = RealTickCount64();
  testClockOn = on;
}

bool TestClockOn() { return testClockOn; }

void AdvanceTestClock(uint32_t milliseconds) { testClock += milliseconds; }

uint32_t GetTickCount() { return TickCountFromMilliseconds(GetTickCount64()); }

void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Randomize() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  RandSeed = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {
// The linear congruential step; unsigned, so the product wraps instead of overflowing.
uint32_t NextRandSeed() {
  uint32_t seed = static_cast<uint32_t>(RandSeed) * 134775813u + 1u;
  RandSeed = static_cast<int32_t>(seed);
  return seed;
}
}  // namespace

int32_t Random(int32_t range) {
  uint32_t seed = NextRandSeed();
  if (range <= 0) return 0;
  // Takes the high half of the product: seed 0x80000000 with range 10 gives 5.
  return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(range)) >> 32);
}

double Random() { return NextRandSeed() / 4294967296.0; }
