/*
 * Keeps one process-wide handler for failed invariants and passes each failure to it. The slot is
 * atomic and never holds null, so a failure can load and call it unchecked.
 */
#include "platform/runtime/Invariant.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

void DefaultHandler(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
#ifdef TARVOLIN_STRICT_INVARIANTS
  std::abort();
#endif
}

std::atomic<TInvariantHandler> Handler{&DefaultHandler};

}  // namespace

TInvariantHandler SetInvariantHandler(TInvariantHandler handler) {
  return Handler.exchange(handler ? handler : &DefaultHandler);
}

void InvariantFailed(const char* file, int line, const char* condition) { Handler.load()(file, line, condition); }
