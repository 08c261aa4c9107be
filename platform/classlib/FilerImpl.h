// Template parts of Filer.h: the typed property helpers.
#pragma once

#include <functional>
#include <type_traits>

// Setters in this table go through here, except those of events. The caller names C, while S and V
// are deduced. The downcast is unchecked, so a table may be applied only to instances of the class
// it was built for.
template <typename C, typename S, typename V>
void TPropertyTable::Assign(TPersistent& o, S set, V value) {
  C& object = static_cast<C&>(o);
  // A data member gets the value cast to its own type, which is what lets the int from Enum fill
  // an enumeration field. A setter gets it by ordinary conversion, and int does not convert to an
  // enumeration, so such a setter needs a lambda that casts.
  if constexpr (std::is_member_object_pointer_v<S>) {
    using Field = std::remove_reference_t<decltype(object.*set)>;
    object.*set = static_cast<Field>(value);
  } else {
    std::invoke(set, object, value);
  }
}

namespace filer_detail {
// Works alike for a member function, a data member and a callable taking C&. The plain auto return
// drops references, so a getter that answers const std::string& yields a copy here.
template <typename C, typename G>
auto Get(TPersistent& o, G get) {
  return std::invoke(get, static_cast<C&>(o));
}
// Does not return. The setters below rely on that and go on to use the value without a return of
// their own.
[[noreturn]] void KindError(TReader& reader, const char* expected);
// Sets the kind alone; the caller then fills the one member that belongs to it.
inline TFormValue Value(TValueKind kind) {
  TFormValue v;
  v.Kind = kind;
  return v;
}
}  // namespace filer_detail

// The value travels as int64_t in both directions, whatever the width of the property.
template <typename C, typename G, typename S>
TPropertyTable& TPropertyTable::Integer(const char* name, G get, S set, std::optional<int64_t> def) {
  return Add({name, TValueKind::Integer,
              [set](TPersistent& o, const TFormValue& v, TReader& r) {
                if (v.Kind != TValueKind::Integer) filer_detail::KindError(r, "an integer");
                Assign<C>(o, set, v.Int);
              },
              [get, def](TPersistent& o, TWriter&) -> std::optional<TFormValue> {
                int64_t value = static_cast<int64_t>(filer_detail::Get<C>(o, get));
                // Only a property with a default can be left out: with a default of 0 the value 0
                // is skipped, without one it is written.
                if (def && *def == value) return std::nullopt;
                TFormValue v = filer_detail::Value(TValueKind::Integer);
                v.Int = value;
                return v;
              },
              nullptr});
}

template <typename C, typename G, typename S>
TPropertyTable& TPropertyTable::Float(const char* name, G get, S set, std::optional<double> def) {
  return Add({name, TValueKind::Float,
              [set](TPersistent& o, const TFormValue& v, TReader& r) {
                // A number written without a point arrives as an integer, so 2 is accepted here
                // and becomes 2.0.
                if (v.Kind == TValueKind::Float)
                  Assign<C>(o, set, v.Float);
                else if (v.Kind == TValueKind::Integer)
                  Assign<C>(o, set, static_cast<double>(v.Int));
                else
                  filer_detail::KindError(r, "a number");
              },
              [get, def](TPersistent& o, TWriter&) -> std::optional<TFormValue> {
                double value = static_cast<double>(filer_detail::Get<C>(o, get));
                // An exact comparison: a value that differs from the default in its last bit is
                // written.
                if (def && *def == value) return std::nullopt;
                TFormValue v = filer_detail::Value(TValueKind::Float);
                v.Float = value;
                return v;
              },
              nullptr});
}

template <typename C, typename G, typename S>
TPropertyTable& TPropertyTable::String(const char* name, G get, S set) {
  return Add({name, TValueKind::String,
              [set](TPersistent& o, const TFormValue& v, TReader& r) {
                if (v.Kind != TValueKind::String) filer_detail::KindError(r, "a string");
                Assign<C>(o, set, v.Text);
              },
              [get](TPersistent& o, TWriter&) -> std::optional<TFormValue> {
                std::string value = filer_detail::Get<C>(o, get);
                // Empty text counts as the default and is not stored, so on reading the object
                // keeps whatever text its constructor gave it.
                if (value.empty()) return std::nullopt;
                TFormValue v = filer_detail::Value(TValueKind::String);
                v.Text = std::move(value);
                return v;
              },
              nullptr});
}

// An enumeration of two names, False as 0 and True as 1, so the text must hold one of these
// exactly. The default is translated the same way: true becomes 1, and no default stays no
// default.
template <typename C, typename G, typename S>
TPropertyTable& TPropertyTable::Boolean(const char* name, G get, S set, std::optional<bool> def) {
  return Enum<C>(
      name, [get](C& c) { return std::invoke(get, c) ? 1 : 0; }, [set](C& c, int v) { Assign<C>(c, set, v != 0); },
      {"False", "True"}, def ? std::optional<int>(*def ? 1 : 0) : std::nullopt);
}

template <typename C, typename G, typename S>
TPropertyTable& TPropertyTable::Enum(const char* name, G get, S set, std::vector<std::string> names,
                                     std::optional<int> def) {
  return Add({name, TValueKind::Ident,
              [set, names](TPersistent& o, const TFormValue& v, TReader& r) {
                if (v.Kind != TValueKind::Ident) filer_detail::KindError(r, "an identifier");
                // The position of the name is the value: with bsNone, bsSingle, the text bsSingle
                // gives 1. Case matters.
                for (size_t i = 0; i < names.size(); ++i)
                  if (names[i] == v.Text) {
                    Assign<C>(o, set, static_cast<int>(i));
                    return;
                  }
                // Reached when no name matched; Error does not return, so the property keeps its
                // old value.
                r.Error("Invalid property value " + v.Text);
              },
              [get, names, def](TPersistent& o, TWriter&) -> std::optional<TFormValue> {
                int value = static_cast<int>(filer_detail::Get<C>(o, get));
                // A value with no name, negative or past the end of the list, cannot be expressed
                // in the text and is left out like a default.
                if ((def && *def == value) || value < 0 || static_cast<size_t>(value) >= names.size())
                  return std::nullopt;
                TFormValue v = filer_detail::Value(TValueKind::Ident);
                v.Text = names[static_cast<size_t>(value)];
                return v;
              },
              nullptr});
}

template <typename C, typename G, typename S>
TPropertyTable& TPropertyTable::Set(const char* name, G get, S set, std::vector<std::string> names,
                                    std::optional<uint32_t> def) {
  return Add({name, TValueKind::Set,
              [set, names](TPersistent& o, const TFormValue& v, TReader& r) {
                if (v.Kind != TValueKind::Set) filer_detail::KindError(r, "a set");
                uint32_t bits = 0;
                // Each member sets the bit of its position: with biSystemMenu, biMinimize,
                // biMaximize, the text [biSystemMenu, biMaximize] gives 1 | 4 = 5. A repeated
                // member changes nothing. The bits are gathered before the property is touched, so
                // an unknown name leaves it as it was. A mask of 32 bits allows at most 32 names.
                for (const std::string& member : v.Set) {
                  size_t i = 0;
                  while (i < names.size() && names[i] != member) ++i;
                  if (i == names.size()) r.Error("Invalid property value " + member);
                  bits |= 1u << i;
                }
                Assign<C>(o, set, bits);
              },
              [get, names, def](TPersistent& o, TWriter&) -> std::optional<TFormValue> {
                uint32_t bits = static_cast<uint32_t>(filer_detail::Get<C>(o, get));
                // An empty set is written as well, unless the default is 0; otherwise reading it
                // back would bring the default's members in again.
                if (def && *def == bits) return std::nullopt;
                TFormValue v = filer_detail::Value(TValueKind::Set);
                for (size_t i = 0; i < names.size(); ++i)
                  if (bits & (1u << i)) v.Set.push_back(names[i]);
                return v;
              },
              nullptr});
}

// The setter only queues the assignment with AddReference, because the component named may not
// have been created yet. The object must still exist when the reference is resolved.
template <typename C, typename T, typename G, typename S>
TPropertyTable& TPropertyTable::Reference(const char* name, G get, S set) {
  TPropertyInfo info{name, TValueKind::Reference, nullptr, nullptr, nullptr};
  info.Set = [set](TPersistent& o, const TFormValue& v, TReader& r) {
    if (v.Kind != TValueKind::Reference) filer_detail::KindError(r, "a component reference");
    // The reference may resolve after this reader is gone (across forms): capture only the object.
    r.AddReference(v.Text, [&o, set](TComponent* target) {
      // A null target is assigned as null and counts as success; only a component of another class
      // answers false.
      T* typed = dynamic_cast<T*>(target);
      if (target && !typed) return false;
      Assign<C>(o, set, typed);
      return true;
    });
  };
  info.Get = [get](TPersistent& o, TWriter& w) -> std::optional<TFormValue> {
    TComponent* target = filer_detail::Get<C>(o, get);
    if (!target) return std::nullopt;
    TFormValue v = filer_detail::Value(TValueKind::Reference);
    v.Text = w.ReferenceName(target);
    return v;
  };
  return Add(std::move(info));
}

// Turns one accessor into the getter and setter of the overload below. The getter's return type is
// spelled out as a reference so that reading does not copy the event.
template <typename C, typename F>
TPropertyTable& TPropertyTable::Event(const char* name, F access) {
  using E = std::remove_cvref_t<std::invoke_result_t<F, C&>>;
  return Event<C, E>(
      name, [access](C& c) -> const E& { return std::invoke(access, c); },
      [access](C& c, const E& e) { std::invoke(access, c) = e; });
}

template <typename C, typename E, typename G, typename S>
TPropertyTable& TPropertyTable::Event(const char* name, G get, S set) {
  return Add({name, TValueKind::Event,
              [set](TPersistent& o, const TFormValue& v, TReader& r) {
                if (v.Kind != TValueKind::Event) filer_detail::KindError(r, "an event handler");
                const std::any* handler = r.FindHandler(v.Text);
                if (!handler) r.Error("Handler " + v.Text + " not found");
                // The cast gives null unless the registered handler has exactly this event type,
                // so a handler of another signature is refused here.
                auto* typed = std::any_cast<E>(handler);
                if (!typed) r.Error("Handler " + v.Text + " has the wrong kind");
                std::invoke(set, static_cast<C&>(o), *typed);
              },
              [get](TPersistent& o, TWriter& w) -> std::optional<TFormValue> {
                // Called directly and not through filer_detail::Get, which would copy the event.
                const E& e = std::invoke(get, static_cast<C&>(o));
                if (!e) return std::nullopt;
                std::string handler = w.HandlerName(std::any(e));
                // A handler that is not in the table has no name to store, so the event is left
                // out.
                if (handler.empty()) return std::nullopt;
                TFormValue v = filer_detail::Value(TValueKind::Event);
                v.Text = handler;
                return v;
              },
              nullptr});
}

// No setter and no getter: the accessor hands out the nested object, whose own properties are then
// read or written. The kind is Collection even for a font or a picture.
template <typename C, typename G>
TPropertyTable& TPropertyTable::Object(const char* name, G get) {
  return Add({name, TValueKind::Collection, nullptr, nullptr,
              [get](TPersistent& o) -> TPersistent* { return filer_detail::Get<C>(o, get); }, nullptr});
}

template <typename C, typename G, typename S>
TPropertyTable& TPropertyTable::Object(const char* name, G get, S stored) {
  // The condition goes through Get as well, so it may be a data member, a member function or a
  // callable.
  return Add({name, TValueKind::Collection, nullptr, nullptr,
              [get](TPersistent& o) -> TPersistent* { return filer_detail::Get<C>(o, get); },
              [stored](TPersistent& o) -> bool { return static_cast<bool>(filer_detail::Get<C>(o, stored)); }});
}
