// Runs an action when a scope ends, also when an exception passes: the "finally" of a state
// change that no guard object fits (a clip region or a viewport origin set on a DC for a while).
// Pairs that have an object of their own use it instead (platform/gdi/GdiGuards.h).
#pragma once

#include <utility>

template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F action) : FAction(std::move(action)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FAction;
};
