// What the tests of the shell list and the shell tree share: a skinned form over a temporary work
// folder in its own session (tests/skin/ShellTestSession.h), menus closed after each test, and
// the item menu as a right-click opens it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/CommCtrl.h"
#include "skin/skSkinMenus.h"
#include "tests/platform/classlib/TypeKeys.h"
#include "tests/skin/ShellTestSession.h"
#include "tests/skin/SkinControlFixture.h"

class ShellControlTest : public SkinControlTest {
 protected:
  // The session lives in a temporary folder named after `prefix` and the process; the work
  // folder inside it is made empty.
  void StartSession(const std::string& prefix) {
    RegisterSkinMenuClasses();
    Folder = (std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))).string();
    Work = Folder + "/work";
    Session = std::make_unique<shell_test::TShellTestSession>(Folder);
  }
  void TearDown() override {
    if (SkinForm->MenuEngine()->Visible()) SkinForm->MenuEngine()->CloseAll();
    SkinForm->MenuEngine()->FlushClosedWindows();
    Session.reset();
    SkinControlTest::TearDown();
  }

  // A right click at a screen point, as the mouse gives it.
  static void RightClick(const POINT& p) {
    DeliverMouseInput(p, TMouseInput::Move);
    DeliverMouseInput(p, TMouseInput::Down, VK_RBUTTON);
    DeliverMouseInput(p, TMouseInput::Up, VK_RBUTTON);
  }
  // The item menu open at `p` with its three commands, each enabled.
  static void ExpectItemMenu(TskSkinPopupMenu* menu, const POINT& p) {
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->PopupPoint(), (TPoint{p.x, p.y}));
    ASSERT_EQ(menu->Items()->Count(), 3);
    std::vector<std::string> captions;
    for (int32_t i = 0; i < 3; ++i) {
      captions.push_back(menu->Items()->Items(i)->Caption());
      EXPECT_TRUE(menu->Items()->Items(i)->Enabled());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"&Open", "Rena&me", "Move to &Trash"}));
  }

  TTestClock Clock;
  std::string Folder, Work;
  std::unique_ptr<shell_test::TShellTestSession> Session;
};

// The session's names, as the shell tests use them.
using control_test::Type;
using shell_test::gStarted;
using shell_test::gStarts;
using shell_test::PumpUntil;
