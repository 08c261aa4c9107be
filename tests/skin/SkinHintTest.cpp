// Skinned hints: line separators, the plain window's size and text place, the flip at the
// work area's edge, the fade's step and the one component in charge.
#include <gtest/gtest.h>

#include <string>

#include "platform/classlib/Forms.h"
#include "skin/skSkinHint.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinHintTest : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    RegisterSkinHintClasses();
    if (!Application->MainForm()) {
      TForm* main = nullptr;
      Application->CreateForm(main);
    }
    Hint = new TskSkinHint(Application->MainForm());
  }
  void TearDown() override {
    delete Hint;
    SkinControlTest::TearDown();
  }
  TskSkinHint* Hint = nullptr;
};

TEST_F(SkinHintTest, SeparatorsBecomeLineBreaksAndNeverLoop) {
  struct Case {
    const char* separator;
    const char* text;
    const char* expected;
  } cases[] = {
      {"@", "a@b", "a\n\rb"},
      {"@", "@a@@", "\n\ra\n\r\n\r"},
      {"", "a@b", "a@b"},           // an empty separator changes nothing
      {"\n", "a\nb", "a\n\rb"},     // the inserted break holds the separator: never scanned again
      {"\r", "a\rb\r", "a\n\rb\n\r"},
      {"@@", "a@@@b", "a\n\r@b"},
  };
  for (const Case& c : cases) {
    Hint->LineSeparator = c.separator;
    EXPECT_EQ(Hint->ReplaceLineSeparators(c.text), c.expected) << c.text;
  }
}

// Plain: the window is the text's DT_CALCRECT size + 4 and the text starts at (2, 2); "a@b" takes
// two lines, so the window is two line heights + 4 high.
TEST_F(SkinHintTest, APlainHintIsItsTextPlusItsBorder) {
  Hint->DefaultFont()->SetName("Arial");
  Hint->DefaultFont()->SetHeight(14);
  TskSkinHintWindow* w = Hint->OwnHintWindow();
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(Hint->DefaultFont());
  RECT one{0, 0, 0, 0}, two{0, 0, 0, 0};
  DrawText(measure.Canvas()->Handle(), "a", -1, &one, DT_CALCRECT | DT_NOPREFIX);
  DrawText(measure.Canvas()->Handle(), "a\n\rb", -1, &two, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(two.bottom, 2 * one.bottom);
  w->ActivateHint({100, 100, 100, 100}, "a@b");
  EXPECT_EQ(w->Width(), two.right + 4);
  EXPECT_EQ(w->Height(), two.bottom + 4);
  EXPECT_EQ(w->Left(), 100);
  EXPECT_EQ(w->Top(), 100);
  // The frame in clBtnShadow, the ground clInfoBk, ink of clInfoText from (2, 2) on.
  EXPECT_EQ(WindowPixel(w, 0, 0), RgbOf(clBtnShadow));
  EXPECT_EQ(WindowPixel(w, 1, 1), RgbOf(clInfoBk));
  EXPECT_TRUE(ShowsColour(w, {2, 2, w->Width() - 2, 2 + one.bottom}, RgbOf(clInfoText)));
  EXPECT_TRUE(ShowsColour(w, {2, 2 + one.bottom, w->Width() - 2, w->Height() - 2}, RgbOf(clInfoText)));
  // At the right edge of the work area the hint moves left by its width + 2.
  TRect area;
  GetMonitorArea(Form->Handle(), true, area);
  w->ActivateHint({area.right - 3, 100, area.right - 3, 100}, "a@b");
  EXPECT_EQ(w->Left(), area.right - 3 - (two.right + 4) - 2);
}

TEST_F(SkinHintTest, TheFadeStepIsAFifteenthAtLeastOne) {
  const std::pair<int, int> cases[] = {{200, 13}, {255, 17}, {15, 1}, {14, 1}, {0, 1}};
  for (auto [value, step] : cases) EXPECT_EQ(TskSkinHintWindow::FadeStep(static_cast<uint8_t>(value)), step) << value;
}

TEST_F(SkinHintTest, ASecondActiveHintTurnsTheFirstOff) {
  auto* second = new TskSkinHint(Application->MainForm());
  EXPECT_TRUE(Hint->Active());
  EXPECT_EQ(TskSkinHintWindow::FindActiveHint(), Hint);
  second->SetActive(true);
  EXPECT_FALSE(Hint->Active());
  EXPECT_EQ(TskSkinHintWindow::FindActiveHint(), second);
  delete second;
  EXPECT_EQ(TskSkinHintWindow::FindActiveHint(), nullptr);
  // With none in charge no hint shows.
  TskSkinHintWindow* w = Hint->OwnHintWindow();
  w->ActivateHint({100, 100, 100, 100}, "text");
  EXPECT_FALSE(w->Visible());
}

}  // namespace
