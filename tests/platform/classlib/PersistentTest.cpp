/*
 * Checks copying between persistent objects and the comparison of event handlers. An Assign
 * override takes the sources it knows and passes the rest to its base, whose EConvertError names
 * both classes. Bound events are equal when object and method both match, and an event made from a
 * lambda equals its own copy.
 */
#include <gtest/gtest.h>

#include "platform/classlib/Persistent.h"
#include "platform/runtime/Events.h"

namespace {
class TValue : public TPersistent {
 public:
  CLASS_INFO(TValue, TPersistent)
  int Value = 0;
  void Assign(TPersistent* source) override {
    // A null source fails this cast too, so it reaches the base, which reports it as nil.
    if (auto* v = dynamic_cast<TValue*>(source)) {
      Value = v->Value;
      return;
    }
    TPersistent::Assign(source);
  }
  void Changed(TObject*) { ++Value; }
};
class TOther : public TPersistent {
 public:
  CLASS_INFO(TOther, TPersistent)
};
}  // namespace

TEST(PersistentTest, AssignCopiesKnownClassesAndRefusesOthers) {
  TValue a, b;
  a.Value = 7;
  b.Assign(&a);
  EXPECT_EQ(b.Value, 7);
  TOther o;
  try {
    b.Assign(&o);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TValue");
  }
  try {
    b.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TValue");
  }
}

TEST(EventsTest, BoundMethodsCompareByObjectAndMethod) {
  TValue a, b;
  TNotifyEvent none;
  EXPECT_FALSE(none);
  auto ea = TNotifyEvent::Bind<&TValue::Changed>(&a);
  EXPECT_TRUE(ea == TNotifyEvent::Bind<&TValue::Changed>(&a));
  EXPECT_FALSE(ea == TNotifyEvent::Bind<&TValue::Changed>(&b));
  EXPECT_EQ(ea.Data(), &a);
  // Changed ignores its sender, so null will do here; Value goes from 0 to 1.
  ea(nullptr);
  EXPECT_EQ(a.Value, 1);
  int calls = 0;
  TNotifyEvent lambda = [&](TObject*) { ++calls; };
  TNotifyEvent copy = lambda;
  copy(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(copy == lambda);
  EXPECT_FALSE(copy == ea);
}
