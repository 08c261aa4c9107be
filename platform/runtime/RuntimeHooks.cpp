#include "platform/runtime/RuntimeHooks.h"

#include <atomic>

namespace {

// Lock-free, so that a signal handler may read them.
struct TInstalledHooks {
  std::atomic<decltype(TRuntimeHooks::Throw)> Throw{nullptr};
  std::atomic<decltype(TRuntimeHooks::CatchEnd)> CatchEnd{nullptr};
  std::atomic<decltype(TRuntimeHooks::Uncaught)> Uncaught{nullptr};
  std::atomic<decltype(TRuntimeHooks::FaultSignal)> FaultSignal{nullptr};
  std::atomic<decltype(TRuntimeHooks::ThreadStart)> ThreadStart{nullptr};
};
static_assert(std::atomic<decltype(TRuntimeHooks::FaultSignal)>::is_always_lock_free);

TInstalledHooks Installed;

}  // namespace

TRuntimeHooks GetRuntimeHooks() {
  return {Installed.Throw.load(), Installed.CatchEnd.load(), Installed.Uncaught.load(), Installed.FaultSignal.load(),
          Installed.ThreadStart.load()};
}

TRuntimeHooks SetRuntimeHooks(const TRuntimeHooks& hooks) {
  return {Installed.Throw.exchange(hooks.Throw), Installed.CatchEnd.exchange(hooks.CatchEnd),
          Installed.Uncaught.exchange(hooks.Uncaught), Installed.FaultSignal.exchange(hooks.FaultSignal),
          Installed.ThreadStart.exchange(hooks.ThreadStart)};
}

void CallThrowHook(const void* object, const std::type_info* type) {
  if (auto hook = Installed.Throw.load()) hook(object, type);
}

void CallCatchEndHook() {
  if (auto hook = Installed.CatchEnd.load()) hook();
}

void CallUncaughtHook() {
  if (auto hook = Installed.Uncaught.load()) hook();
}

void CallFaultSignalHook(const TFaultInfo& fault) {
  if (auto hook = Installed.FaultSignal.load()) hook(fault);
}

void CallThreadStartHook(uint32_t threadId) {
  if (auto hook = Installed.ThreadStart.load()) hook(threadId);
}
