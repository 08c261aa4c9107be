// Marks a test function that must stay a real call as written: not inlined, not specialised for
// its arguments, not tail-called, so that return addresses and call counts are what the test reads.
#pragma once

#if defined(__clang__)
#define KEPT_AS_WRITTEN __attribute__((noinline, optnone))
#else
#define KEPT_AS_WRITTEN __attribute__((noipa))
#endif
