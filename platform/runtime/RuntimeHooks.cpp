/*
 * Keeps one process-wide set of callback pointers and offers a Call function for each of them.
 * SetRuntimeHooks installs a new set and returns the former one, so a caller can put it back
 * later; GetRuntimeHooks reads the set without changing it. A Call function passes its arguments
 * on to the installed hook and does nothing when the pointer is null, apart from returning a
 * fallback where a result is expected.
 */
#include "platform/runtime/RuntimeHooks.h"

#include <atomic>

namespace {

// Lock-free, so that a signal handler may read them.
template <typename T>
using THook = std::atomic<T>;

// Member types are taken from the TRuntimeHooks fields, so a signature changed there carries over
// to this struct. Null means that no hook is installed.
struct TInstalledHooks {
  THook<decltype(TRuntimeHooks::Throw)> Throw{nullptr};
  THook<decltype(TRuntimeHooks::CatchEnd)> CatchEnd{nullptr};
  THook<decltype(TRuntimeHooks::Uncaught)> Uncaught{nullptr};
  THook<decltype(TRuntimeHooks::FaultSignal)> FaultSignal{nullptr};
  THook<decltype(TRuntimeHooks::ThreadCreate)> ThreadCreate{nullptr};
  THook<decltype(TRuntimeHooks::ThreadStart)> ThreadStart{nullptr};
  THook<decltype(TRuntimeHooks::ThreadExit)> ThreadExit{nullptr};
  THook<decltype(TRuntimeHooks::ThreadResume)> ThreadResume{nullptr};
  THook<decltype(TRuntimeHooks::ThreadObjectFreed)> ThreadObjectFreed{nullptr};
  THook<decltype(TRuntimeHooks::SynchronizedRaise)> SynchronizedRaise{nullptr};
  THook<decltype(TRuntimeHooks::FrameworkException)> FrameworkException{nullptr};
};
// Stops the build where this atomic would need a lock: a signal handler that interrupted the
// lock's holder could wait for it forever.
static_assert(std::atomic<decltype(TRuntimeHooks::FaultSignal)>::is_always_lock_free);

// The initial values are constants, so the hooks can be called or set even while other global
// objects are still being constructed.
TInstalledHooks Installed;

}  // namespace

// Pointers are loaded one by one, so a SetRuntimeHooks running on another thread can leave a mix
// of old and new hooks in the result. The values must stay in the field order of TRuntimeHooks,
// because the initializer goes by position.
TRuntimeHooks GetRuntimeHooks() {
  return {Installed.Throw.load(),
          Installed.CatchEnd.load(),
          Installed.Uncaught.load(),
          Installed.FaultSignal.load(),
          Installed.ThreadCreate.load(),
          Installed.ThreadStart.load(),
          Installed.ThreadExit.load(),
          Installed.ThreadResume.load(),
          Installed.ThreadObjectFreed.load(),
          Installed.SynchronizedRaise.load(),
          Installed.FrameworkException.load()};
}

// Each exchange stores the new pointer and fetches the old one in a single atomic step, but the
// set as a whole is not swapped at once. A null field removes that hook.
TRuntimeHooks SetRuntimeHooks(const TRuntimeHooks& hooks) {
  return {Installed.Throw.exchange(hooks.Throw),
          Installed.CatchEnd.exchange(hooks.CatchEnd),
          Installed.Uncaught.exchange(hooks.Uncaught),
          Installed.FaultSignal.exchange(hooks.FaultSignal),
          Installed.ThreadCreate.exchange(hooks.ThreadCreate),
          Installed.ThreadStart.exchange(hooks.ThreadStart),
          Installed.ThreadExit.exchange(hooks.ThreadExit),
          Installed.ThreadResume.exchange(hooks.ThreadResume),
          Installed.ThreadObjectFreed.exchange(hooks.ThreadObjectFreed),
          Installed.SynchronizedRaise.exchange(hooks.SynchronizedRaise),
          Installed.FrameworkException.exchange(hooks.FrameworkException)};
}

// The pointer is loaded once into a local, so the one tested is the one called even if the hook is
// replaced in between. A replaced hook can therefore still be entered shortly after
// SetRuntimeHooks returns; the other Call functions work the same way.
void CallThrowHook(const TThrowInfo& info) {
  if (auto hook = Installed.Throw.load()) hook(info);
}

void CallCatchEndHook(void* object, const std::type_info* type, bool rethrown) {
  if (auto hook = Installed.CatchEnd.load()) hook(object, type, rethrown);
}

void CallUncaughtHook(const TUncaughtInfo& info) {
  if (auto hook = Installed.Uncaught.load()) hook(info);
}

void CallFaultSignalHook(TFaultRecord& fault) {
  if (auto hook = Installed.FaultSignal.load()) hook(fault);
}

// The hook's result goes back unchanged; without a hook the caller gets null.
void* CallThreadCreateHook(TThread* threadObject) {
  if (auto hook = Installed.ThreadCreate.load()) return hook(threadObject);
  return nullptr;
}

void CallThreadStartHook(void* token, uint32_t threadId) {
  if (auto hook = Installed.ThreadStart.load()) hook(token, threadId);
}

void CallThreadExitHook(void* token) {
  if (auto hook = Installed.ThreadExit.load()) hook(token);
}

void CallThreadResumeHook(TThread* threadObject) {
  if (auto hook = Installed.ThreadResume.load()) hook(threadObject);
}

void CallThreadObjectFreedHook(TThread* threadObject) {
  if (auto hook = Installed.ThreadObjectFreed.load()) hook(threadObject);
}

void CallSynchronizedRaiseHook(void* object, const std::type_info* type, uint32_t callerThreadId) {
  if (auto hook = Installed.SynchronizedRaise.load()) hook(object, type, callerThreadId);
}

// Without a hook the answer is 1, not 0, so callers must not take zero as the default.
uint8_t CallFrameworkExceptionHook(uint8_t kind, void* object, const std::type_info* type) {
  if (auto hook = Installed.FrameworkException.load()) return hook(kind, object, type);
  return 1;
}
