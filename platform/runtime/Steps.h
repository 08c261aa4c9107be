// Steps that must all run however each of them ends, the closing work of a task that calls the
// user's handlers (which may raise): each step runs in turn, the first failure is kept and passed
// on once the caller asks, when everything is in order again. A destructor that would call such
// a handler runs it as a step before the object goes instead, where a failure can pass on.
#pragma once

#include <exception>
#include <utility>

class TSteps {
 public:
  template <typename F>
  void Run(F&& step) {
    try {
      step();
    } catch (...) {
      if (!FFailure) FFailure = std::current_exception();
    }
  }
  // Raises the first failure again, if there was one.
  void PassOn() {
    if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
  }

 private:
  std::exception_ptr FFailure;
};
