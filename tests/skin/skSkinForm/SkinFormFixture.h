// What the skinned-form tests share: the platform's forms reached through the skin's form access
// while a test runs, and the window system asked again about composition after it, so that no
// test's fixed answer reaches the next.
#pragma once

#include "platform/user/User.h"
#include "tests/skin/SkinControlFixture.h"

class SkinFormTestBase : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    SkinFormsAccess() = PlatformFormsAccess();
  }
  void TearDown() override {
    SetCompositionForTesting(-1);
    ControlTestBase::TearDown();
    SkinFormsAccess() = {};
  }
};
