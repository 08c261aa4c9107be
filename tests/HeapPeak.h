// The most heap memory the process held at once while a THeapPeak lived, beyond what it held
// when the THeapPeak was made: what a piece of work costs at its worst, whichever thread or
// library (Qt's image readers included) asked for it. Counted through the address sanitizer's
// allocation hooks, which see every malloc and new (not the large picture blocks the platform
// maps apart, AllocateLargeBlock, which a bitmap's reader fills from a counted buffer of the same
// size); in a build without the sanitizer nothing is counted and Bytes() stays 0.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_PEAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_PEAK_ASAN 1
#endif
#endif

#if defined(HEAP_PEAK_ASAN)
// The sanitizer's allocator interface (declared here: not every compiler ships its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

class THeapPeak {
 public:
  THeapPeak() {
#if defined(HEAP_PEAK_ASAN)
    // Hooks cannot be taken out again: they are put in once and count only while one lives.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(&Allocated, &Freed);
    (void)installed;
#endif
    State().Held = 0;
    State().Peak = 0;
    State().Active = true;
  }
  ~THeapPeak() { State().Active = false; }
  THeapPeak(const THeapPeak&) = delete;
  THeapPeak& operator=(const THeapPeak&) = delete;

  int64_t Bytes() const { return State().Peak; }

 private:
  struct TState {
    std::atomic<bool> Active{false};
    std::atomic<int64_t> Held{0}, Peak{0};
  };
  static TState& State() {
    static TState state;
    return state;
  }
#if defined(HEAP_PEAK_ASAN)
  static void Allocated(const volatile void*, size_t size) {
    TState& s = State();
    if (!s.Active) return;
    const int64_t held = s.Held += static_cast<int64_t>(size);
    int64_t peak = s.Peak;
    while (held > peak && !s.Peak.compare_exchange_weak(peak, held)) {
    }
  }
  static void Freed(const volatile void* block) {
    if (State().Active) State().Held -= static_cast<int64_t>(__sanitizer_get_allocated_size(block));
  }
#endif
};
