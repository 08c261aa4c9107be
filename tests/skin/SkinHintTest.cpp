// Skinned hints: line separators, the plain window's size and text place, the flip at the
// work area's edge, titled hints with their image, the fade's step and the one component in
// charge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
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
      {"", "a@b", "a@b"},        // an empty separator changes nothing
      {"\n", "a\nb", "a\n\rb"},  // the inserted break holds the separator: never scanned again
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

// Where a hint lies in a work area of 640 x 480 (a panel of 30 above it in one case): at the point
// when it fits; flipped left by w + 2 past the right edge, up by h + 2 past the bottom; and pushed
// back in where the flip takes it out, so that the paths' hint (390 x 73) asked for at x = 300
// starts at the left edge instead of at 300 - 392 = -92, cut off.
TEST_F(SkinHintTest, AHintLiesWholeInsideTheWorkArea) {
  struct Case {
    TRect area;
    TPoint at;
    int32_t w, h;
    TRect expected;
  } cases[] = {
      {{0, 0, 640, 480}, {100, 100}, 390, 73, {100, 100, 490, 173}},  // fits
      {{0, 0, 640, 480}, {600, 100}, 390, 73, {208, 100, 598, 173}},  // 600 - 392
      {{0, 0, 640, 480}, {300, 100}, 390, 73, {0, 100, 390, 173}},    // the flip would give -92
      {{0, 0, 640, 480}, {100, 440}, 390, 73, {100, 365, 490, 438}},  // 440 - 75
      {{0, 0, 640, 480}, {100, 250}, 390, 300, {100, 0, 490, 300}},   // 250 - 302 = -52
      {{0, 0, 640, 480}, {100, 100}, 700, 73, {0, 100, 700, 173}},    // wider than the area
      {{0, 30, 640, 480}, {300, 250}, 390, 300, {0, 30, 390, 330}},   // below the panel
      {{0, 0, 640, 480}, {-20, -5}, 390, 73, {0, 0, 390, 73}},        // a point outside
  };
  for (const Case& c : cases) {
    const TRect r = PlaceHint(c.area, c.at, c.w, c.h);
    EXPECT_EQ(r, c.expected) << c.at.x << ", " << c.at.y << " " << c.w << " x " << c.h;
  }
  // The hint window itself: a hint wider than half the screen, asked for 10 pixels before the
  // point where it would reach the right edge, flips past the left edge and is pushed back in.
  TRect area;
  GetMonitorArea(Form->Handle(), true, area);
  TskSkinHintWindow* w = Hint->OwnHintWindow();
  std::string text = "wave";
  do {
    text += " wave";
    w->ActivateHint({area.left, area.top, area.left, area.top}, text);
  } while (w->Width() <= (area.right - area.left) / 2 + 20);
  const int32_t x = area.right - w->Width() + 10;
  w->ActivateHint({x, area.top + 50, x, area.top + 50}, text);
  EXPECT_EQ(w->Left(), area.left);
  EXPECT_LE(w->Left() + w->Width(), area.right);
  EXPECT_EQ(w->Top(), area.top + 50);
}

// On the reference skin the hint is picture 6 cut at (2, 2) and (18, 18): the text "a@b" (two
// lines, t.w x t.h in the skin's Arial 14) plus the picture less its text place (20 - 16) and 5
// more across: t.w + 4 + 5 wide, t.h + 4 high. The edge is 404000, the ground FFFFE0 and the ink
// the skin's 000040 on both lines, the text centred in (2, 2, W - 2, H - 2).
TEST_F(SkinHintTest, ASkinnedHintIsItsTextInTheSkinsFrame) {
  Hint->SetSkinData(Data);
  TskSkinHintWindow* w = Hint->OwnHintWindow();
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->SetName("Arial");
  measure.Canvas()->Font()->SetHeight(14);
  RECT one{0, 0, 0, 0}, two{0, 0, 0, 0};
  DrawText(measure.Canvas()->Handle(), "a", -1, &one, DT_CALCRECT | DT_NOPREFIX);
  DrawText(measure.Canvas()->Handle(), "a\n\rb", -1, &two, DT_CALCRECT | DT_NOPREFIX);
  w->ActivateHint({100, 100, 100, 100}, "a@b");
  EXPECT_EQ(w->Width(), two.right + 4 + 5);
  EXPECT_EQ(w->Height(), two.bottom + 4);
  EXPECT_EQ(WindowPixel(w, 0, 0), 0x404000u);
  EXPECT_EQ(WindowPixel(w, w->Width() - 1, w->Height() - 1), 0x404000u);
  EXPECT_EQ(WindowPixel(w, 3, 3), 0xFFFFE0u);
  EXPECT_TRUE(ShowsColour(w, {2, 2, w->Width() - 2, 2 + one.bottom}, 0x000040u));
  EXPECT_TRUE(ShowsColour(w, {2, 2 + one.bottom, w->Width() - 2, w->Height() - 2}, 0x000040u));
}

// A titled plain hint, with t = the text's size, T = the bold title's and a 16 x 16 image:
// width max(t.w, T.w) + 16 + 10 + 4, height max(t.h + T.h + 10, 16 + T.h + 5) + 4. Without a
// title the title's share is 0; an index outside the list leaves no room for the image.
TEST_F(SkinHintTest, ATitledHintMakesRoomForItsTitleAndImage) {
  Hint->DefaultFont()->SetName("Arial");
  Hint->DefaultFont()->SetHeight(14);
  auto* images = new TCustomImageList(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  TBitmap red;
  red.SetSize(16, 16);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect({0, 0, 16, 16});
  images->Add(&red);
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(Hint->DefaultFont());
  auto size = [&](const char* text, bool bold) {
    measure.Canvas()->Font()->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
    RECT r{0, 0, 0, 0};
    DrawText(measure.Canvas()->Handle(), text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
    return r;
  };
  struct Case {
    const char* title;
    int32_t index;  // -1: no image list
    const char* text;
  } cases[] = {
      {"Title", 0, "first line@second line"},
      {"A long title above a short text", 0, "t"},  // the title measured bold sets the width
      {"Title", -1, "text"},
      {"", 0, "text"},
      {"", 5, "text"},  // outside the list: the plain size
  };
  TskSkinHintWindow* w = Hint->OwnHintWindow();
  for (const Case& c : cases) {
    Hint->HintTitle = c.title;
    Hint->SetHintImageList(c.index >= 0 ? images : nullptr);
    Hint->HintImageIndex = c.index;
    w->ActivateHint({100, 100, 100, 100}, c.text);
    const RECT t = size(Hint->ReplaceLineSeparators(c.text).c_str(), false);
    const RECT title = *c.title ? size(c.title, true) : RECT{0, 0, 0, 0};
    const bool image = c.index == 0;
    int32_t width = std::max(t.right, title.right), height = t.bottom + (*c.title ? title.bottom + 10 : 0);
    if (image) {
      width += 16 + 10;
      height = std::max<int32_t>(height, 16 + title.bottom + 5);
    }
    EXPECT_TRUE(w->TitledLayout) << c.title << c.index;
    EXPECT_EQ(w->Width(), width + 4) << c.title << c.index;
    EXPECT_EQ(w->Height(), height + 4) << c.title << c.index;
  }

  // The first case drawn: the title in ink from (2, 2), the image at (2, 2 + T.h + 5), the text
  // from x = 2 + 16 + 5 = 23 below the title, nothing between the image and the text.
  Hint->HintTitle = "Title";
  Hint->SetHintImageList(images);
  Hint->HintImageIndex = 0;
  w->ActivateHint({100, 100, 100, 100}, "first line@second line");
  const int32_t th = size("Title", true).bottom;
  const uint32_t ink = RgbOf(clInfoText), red24 = RgbOf(clRed);
  EXPECT_TRUE(ShowsColour(w, {2, 2, w->Width() - 2, 2 + th}, ink));
  EXPECT_EQ(WindowPixel(w, 2, 2 + th + 5), red24);
  EXPECT_EQ(WindowPixel(w, 17, 2 + th + 5 + 15), red24);
  EXPECT_NE(WindowPixel(w, 2, 2 + th + 4), red24);
  EXPECT_NE(WindowPixel(w, 18, 2 + th + 5), red24);
  EXPECT_FALSE(ShowsColour(w, {18, 2 + th + 5, 23, w->Height() - 2}, ink));
  EXPECT_TRUE(ShowsColour(w, {23, 2 + th + 5, w->Width() - 2, w->Height() - 2}, ink));
  // Without a title the image stands centred in (2, 2, w - 2, h - 2).
  Hint->HintTitle.clear();
  w->ActivateHint({100, 100, 100, 100}, "first line@second line");
  const int32_t imageTop = 2 + (w->Height() - 4) / 2 - 8;
  EXPECT_EQ(WindowPixel(w, 2, imageTop), red24);
  EXPECT_NE(WindowPixel(w, 2, imageTop - 1), red24);
  EXPECT_EQ(WindowPixel(w, 2, imageTop + 15), red24);
  EXPECT_NE(WindowPixel(w, 2, imageTop + 16), red24);

  // Freeing the list while its hint shows leaves neither the component nor the window with it.
  delete images;
  EXPECT_EQ(Hint->HintImageList(), nullptr);
  RedrawWindow(w->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // A hint without title or list is plain again.
  w->ActivateHint({100, 100, 100, 100}, "text");
  EXPECT_FALSE(w->TitledLayout);
  EXPECT_EQ(w->Width(), size("text", false).right + 4);
}

// The application's hint handler takes the title, image and list of the skinned control under
// the mouse, windowed or windowless, and forgets them for a control without them: a plain one, or
// a skinned one that stores no hint heading. Each case follows a titled one, so that a heading
// left over from it shows.
TEST_F(SkinHintTest, TheHintOfASkinnedControlBringsItsTitleAndImage) {
  auto* images = new TCustomImageList(Form);
  auto* button = Place<TskSkinButton>(10, 10, 80, 25);
  button->HintTitle = "Button";
  button->HintImageIndex = 3;
  button->SetHintImageList(images);
  auto* speed = Place<TskSkinSpeedButton>(100, 10, 25, 25);
  speed->HintTitle = "Speed";
  speed->HintImageIndex = 5;
  auto* edit = Place<TskSkinEdit>(10, 40, 80, 21);
  auto* plain = new TButton(Form);
  plain->SetParent(Form);
  const struct Case {
    TControl* control;
    const char* title;
    int32_t index;
    TCustomImageList* list;
  } cases[] = {
      {button, "Button", 3, images},
      {speed, "Speed", 5, nullptr},
      {plain, "", 0, nullptr},
      {edit, "", 0, nullptr},
  };
  ASSERT_TRUE(static_cast<bool>(Application->OnShowHint));
  for (const Case& c : cases) {
    std::string text = "hint";
    bool canShow = true;
    THintInfo info{};
    info.HintControl = button;
    Application->OnShowHint(text, canShow, info);
    info.HintControl = c.control;
    Application->OnShowHint(text, canShow, info);
    EXPECT_EQ(Hint->HintTitle, c.title) << c.control->ClassName();
    EXPECT_EQ(Hint->HintImageIndex, c.index) << c.control->ClassName();
    EXPECT_EQ(Hint->HintImageList(), c.list) << c.control->ClassName();
  }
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
