// Time since start-up, pauses and the pseudo-random generator, with the platform's semantics.
#pragma once

#include <cstdint>

// Milliseconds since the system started, wrapping to 0 after 0xFFFFFFFF (about 49.7 days).
// Elapsed times are "GetTickCount() - earlier" in unsigned 32-bit arithmetic, which stays
// right across the wrap.
uint32_t GetTickCount();
// The same count without the wrap.
uint64_t GetTickCount64();
// Tests run time by hand: while the test clock is on, the tick count (and with it the window
// timers and message times) reads a clock that stands still until AdvanceTestClock moves it.
// Switching it on starts it at the real count, so timers set before keep their due times.
void SetTestClock(bool on);
bool TestClockOn();
void AdvanceTestClock(uint32_t milliseconds);

// The 32-bit tick count for a millisecond count: its low 32 bits.
constexpr uint32_t TickCountFromMilliseconds(uint64_t milliseconds) { return static_cast<uint32_t>(milliseconds); }

// Suspends the calling thread; Sleep(0) only gives up the rest of its time slice.
void Sleep(uint32_t milliseconds);

// State of the pseudo-random generator: the same seed always gives the same sequence.
extern int32_t RandSeed;
// Seeds the generator from the clock.
void Randomize();
// A whole number in 0 .. range - 1; 0 when range is not positive.
int32_t Random(int32_t range);
// A number in [0, 1).
double Random();
