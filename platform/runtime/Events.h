// Events of the class library: a callable that holds an object and one of its methods, comparable
// (same object and method) and nullable, so that form data can bind handlers by name and code can
// test "if (OnClick)" or compare a handler with another.
//
//   TNotifyEvent e = TNotifyEvent::Bind<&TMyForm::ButtonClick>(form);
//   if (e) e(sender);
//
// A plain callable (a lambda) may be stored too; such an event equals only its own copies.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

class TObject;

template <typename Signature>
class TEvent;

template <typename R, typename... Args>
class TEvent<R(Args...)> {
 public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvent> &&
                                                    std::is_invocable_r_v<R, F&, Args...>>>
  TEvent(F f) : FFunction(std::make_shared<std::function<R(Args...)>>(std::move(f))) {
    FData = FFunction.get();
    FCode = &CallFunction;
  }

  // An event calling method Method (a member of C) on object.
  template <auto Method, typename C>
  static TEvent Bind(C* object) {
    TEvent e;
    e.FData = object;
    e.FCode = &CallMethod<Method, C>;
    return e;
  }

  explicit operator bool() const { return FCode != nullptr; }
  R operator()(Args... args) const { return FCode(FData, std::forward<Args>(args)...); }

  // The object the event calls into (nullptr for a plain callable or an empty event).
  void* Data() const { return FFunction ? nullptr : FData; }

  friend bool operator==(const TEvent& a, const TEvent& b) { return a.FCode == b.FCode && a.FData == b.FData; }
  friend bool operator==(const TEvent& a, std::nullptr_t) { return !a; }

 private:
  using Code = R (*)(void*, Args...);

  template <auto Method, typename C>
  static R CallMethod(void* data, Args... args) {
    return (static_cast<C*>(data)->*Method)(std::forward<Args>(args)...);
  }
  static R CallFunction(void* data, Args... args) {
    return (*static_cast<std::function<R(Args...)>*>(data))(std::forward<Args>(args)...);
  }

  void* FData = nullptr;
  Code FCode = nullptr;
  std::shared_ptr<std::function<R(Args...)>> FFunction;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;
