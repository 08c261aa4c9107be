// A form's wiring with each name written once. A component field is bound to the form's
// component that carries the field's own name, and a handler is offered to form data under its
// method's own name, with the event type its signature gives:
//
//   void TMyForm::FormCreate(TObject*) { BIND_COMPONENTS(Edit1, OkBtn); }
//   void TMyForm::RegisterHandlers(THandlerTable& table) { BIND_HANDLERS(table, FormCreate, OkBtnClick); }
//
// Both are used inside a member function of the form. A field whose component is missing or of
// another class becomes null, as a cast of FindComponent's answer would.
#pragma once

#include <type_traits>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"

// Sets `field` to the owner's component named `name` when it is a T, else to null.
template <typename T>
void BindComponent(const TComponent& owner, T*& field, const char* name) {
  field = dynamic_cast<T*>(owner.FindComponent(name));
}

namespace binding_detail {
template <typename Method>
struct EventOf;
template <typename C, typename R, typename... Args>
struct EventOf<R (C::*)(Args...)> {
  using Type = TEvent<R(Args...)>;
};
}  // namespace binding_detail

// Registers `Method` of `object` under `name`, as the TEvent its signature calls for.
template <auto Method, typename C>
void BindHandler(THandlerTable& table, C* object, const char* name) {
  using Event = typename binding_detail::EventOf<decltype(Method)>::Type;
  table.Add(name, Event::template Bind<Method>(object));
}

// One macro call per name in a list: TV_FOR_EACH(M, a, x, y) gives M(a, x) M(a, y). The rescans
// allow 256 names, more than any form has.
#define TV_PARENS ()
#define TV_EXPAND(...) TV_EXPAND3(TV_EXPAND3(TV_EXPAND3(TV_EXPAND3(__VA_ARGS__))))
#define TV_EXPAND3(...) TV_EXPAND2(TV_EXPAND2(TV_EXPAND2(TV_EXPAND2(__VA_ARGS__))))
#define TV_EXPAND2(...) TV_EXPAND1(TV_EXPAND1(TV_EXPAND1(TV_EXPAND1(__VA_ARGS__))))
#define TV_EXPAND1(...) __VA_ARGS__
#define TV_FOR_EACH(macro, arg, ...) __VA_OPT__(TV_EXPAND(TV_FOR_EACH_STEP(macro, arg, __VA_ARGS__)))
#define TV_FOR_EACH_STEP(macro, arg, first, ...) \
  macro(arg, first) __VA_OPT__(TV_FOR_EACH_AGAIN TV_PARENS(macro, arg, __VA_ARGS__))
#define TV_FOR_EACH_AGAIN() TV_FOR_EACH_STEP

#define TV_BIND_COMPONENT(owner, field) ::BindComponent(*owner, owner->field, #field);
#define TV_BIND_HANDLER(table, method) \
  ::BindHandler<&std::remove_pointer_t<decltype(this)>::method>(table, this, #method);

// Binds each named field of this form to the component of the same name.
#define BIND_COMPONENTS(...) TV_FOR_EACH(TV_BIND_COMPONENT, this, __VA_ARGS__) static_assert(true)
// Registers each named method of this form in `table` under its own name.
#define BIND_HANDLERS(table, ...) TV_FOR_EACH(TV_BIND_HANDLER, table, __VA_ARGS__) static_assert(true)
