// The soft border of a skin's layer frame around a framed form, and the main form minimized
// through the application as the skin's caption strip.
#include <gtest/gtest.h>

#include <functional>

#include "skin/skSkinForm.h"
#include "skin/skUtils.h"
#include "tests/skin/FrameSkin.h"
#include "tests/skin/skSkinForm/SkinFormFixture.h"

namespace {

class SkinFormLayerTest : public SkinFormTestBase {
 protected:
  // A form at (100, 100), 200 x 100, shown with the layered frame skin.
  TskSkinForm* LayeredForm(const std::string& borderRect, int alpha = 255, bool show = true) {
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, 200, 100);
    auto* skin = new TskSkinForm(form);
    auto* list = new TskCompressedSkinList(form);
    frame_skin::AddLayeredToList(*list, borderRect, alpha);
    auto* data = new TskSkinData(form);
    data->SetSkinList(list);
    skin->SetSkinData(data);
    if (show) {
      form->Show();
      form->SetBounds(100, 100, 200, 100);
      Application->ProcessMessages();
      // The first showing fades the border in on the running clock: shown again at full alpha.
      TskFormLayerBorder* border = skin->LayerBorder();
      border->Hide();
      border->SetAlphaLevel(255, false);
      border->ShowForForm();
    }
    return skin;
  }

  static TRect WindowBounds(TskFormLayerWindow* w) {
    RECT r{};
    GetWindowRect(w->Handle(), &r);
    return {r.left, r.top, r.right, r.bottom};
  }
};

// The form at (100,100) 200 x 100 inside a 40 x 30 picture whose client rectangle is (10,8,30,22):
// the frame starts at (90, 92) and is 200 + 40 - 20 = 220 wide, 100 + 30 - 14 = 116 high. Top and
// bottom images are 10 high; the sides fill the 96 rows between them, 10 wide each (10 and
// 40 - 30).
TEST_F(SkinFormLayerTest, BorderSurroundsTheForm) {
  TskSkinForm* skin = LayeredForm("");
  TskFormLayerBorder* border = skin->LayerBorder();
  ASSERT_TRUE(border->HasFrame());
  ASSERT_TRUE(border->BorderVisible);
  const struct {
    TskLayerSide Side;
    TRect Bounds;
  } sides[] = {{lsTop, {90, 92, 310, 102}},
               {lsBottom, {90, 198, 310, 208}},
               {lsLeft, {90, 102, 100, 198}},
               {lsRight, {300, 102, 310, 198}}};
  for (const auto& c : sides) {
    ASSERT_NE(border->Window(c.Side), nullptr) << int(c.Side);
    EXPECT_TRUE(IsWindowVisible(border->Window(c.Side)->Handle())) << int(c.Side);
    EXPECT_EQ(WindowBounds(border->Window(c.Side)), c.Bounds) << int(c.Side);
  }
  // Moved by (10, 5): the windows keep their size and follow.
  skin->HostForm()->SetBounds(110, 105, 200, 100);
  Application->ProcessMessages();
  EXPECT_EQ(WindowBounds(border->Window(lsTop)), (TRect{100, 97, 320, 107}));
  EXPECT_EQ(WindowBounds(border->Window(lsRight)), (TRect{310, 107, 320, 203}));
  // 50 wider and 20 higher: top 270 wide, the sides 116 high, the right one 50 further.
  skin->HostForm()->SetBounds(110, 105, 250, 120);
  Application->ProcessMessages();
  EXPECT_EQ(WindowBounds(border->Window(lsTop)), (TRect{100, 97, 370, 107}));
  EXPECT_EQ(WindowBounds(border->Window(lsRight)), (TRect{360, 107, 370, 223}));
  EXPECT_EQ(WindowBounds(border->Window(lsBottom)), (TRect{100, 223, 370, 233}));
  // Hidden, the border goes; shown again, it comes back.
  skin->HostForm()->Hide();
  Application->ProcessMessages();
  EXPECT_FALSE(border->BorderVisible);
  EXPECT_EQ(border->Window(lsTop), nullptr);
  skin->HostForm()->Show();
  Application->ProcessMessages();
  EXPECT_TRUE(border->BorderVisible);
  ASSERT_NE(border->Window(lsTop), nullptr);
}

// The images of the 220 x 116 frame: corners copied, the top and bottom middles stretched, the
// sides tiled from the picture's rows 10 .. 20; alpha 153 from the grey mask, 0 over the client.
TEST_F(SkinFormLayerTest, StripPixels) {
  TskFormLayerBorder* border = LayeredForm("")->LayerBorder();
  const struct {
    TskLayerSide Side;
    int X, Y;
    uint32_t Colour;
    int Alpha;
  } cases[] = {
      {lsTop, 5, 3, 0x404000, 153},                                      // left-top corner, picture (5,3)
      {lsTop, 110, 3, 0x804000, 153},                                    // stretched middle
      {lsTop, 215, 3, 0xC04000, 153},                                    // right-top corner, picture (35,3)
      {lsTop, 110, 9, 0x804000, 0},                                      // picture row 9 over the client rectangle
      {lsBottom, 5, 9, 0x40C000, 153},                                   // picture (5,29)
      {lsBottom, 215, 0, 0xC0C000, 153}, {lsLeft, 3, 0, 0x408000, 153},  // first tile
      {lsLeft, 3, 95, 0x408000, 153},                                    // the cut last tile
      {lsRight, 6, 50, 0xC08000, 153},                                   // picture column 36
  };
  for (const auto& c : cases) {
    const TskBitmap* strip = border->Strip(c.Side);
    ASSERT_NE(strip, nullptr) << int(c.Side);
    const uint32_t p = *strip->PixelAt(c.X, c.Y);
    EXPECT_EQ(p & 0xFFFFFF, c.Colour) << int(c.Side) << " " << c.X << "," << c.Y;
    EXPECT_EQ(int(p >> 24), c.Alpha) << int(c.Side) << " " << c.X << "," << c.Y;
  }
  EXPECT_EQ(border->Strip(lsLeft)->Height, 96);
  EXPECT_EQ(border->Strip(lsRight)->Width, 10);
}

// Without a border rectangle the bands are 0 and every window lets the mouse through to what
// lies below: the form's caption at the top window's place is found, never the border.
TEST_F(SkinFormLayerTest, EmptyBorderRectLetsClicksThrough) {
  TskFormLayerBorder* border = LayeredForm("")->LayerBorder();
  EXPECT_EQ(border->LeftBand + border->TopBand + border->RightBand + border->BottomBand, 0);
  for (TskLayerSide side : {lsLeft, lsTop, lsRight, lsBottom}) {
    HWND h = border->Window(side)->Handle();
    EXPECT_NE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0) << int(side);
    EXPECT_NE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_LAYERED, 0) << int(side);
  }
  // (150, 101) is under the top window (rows 92 .. 102) and on the form's frame.
  EXPECT_EQ(WindowFromPoint({150, 101}), border->Form()->Handle());
}

// Border rectangle (2,2,38,28) around the client rectangle (10,8,30,22): bands left 8, top 6,
// right 8, bottom 6. Form F = (100,100)-(300,200). Each window answers for its side; rectangles
// leave their right and bottom edges out.
TEST_F(SkinFormLayerTest, BorderHitTests) {
  TskFormLayerBorder* border = LayeredForm("2,2,38,28")->LayerBorder();
  EXPECT_EQ(border->LeftBand, 8);
  EXPECT_EQ(border->TopBand, 6);
  EXPECT_EQ(border->RightBand, 8);
  EXPECT_EQ(border->BottomBand, 6);
  EXPECT_EQ(GetWindowLong(border->Window(lsTop)->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  const struct {
    TskLayerSide Side;
    TPoint P;
    TskLayerHit Hit;
  } cases[] = {
      {lsTop, {95, 97}, lhTopLeft},    // in (92,94)-(103,103)
      {lsTop, {102, 102}, lhTopLeft},  // its last pixel
      {lsTop, {150, 95}, lhTop},       // in (100,94)-(300,100)
      {lsTop, {299, 95}, lhTop},       // top before top-right
      {lsTop, {302, 97}, lhTopRight},  // in (297,94)-(308,103)
      {lsTop, {93, 150}, lhLeft},      // below F.Top, 92 <= X < 100
      {lsTop, {308, 150}, lhRight},    // 300 < X <= 308
      {lsTop, {300, 150}, lhNone},     // X = F.Right is neither
      {lsTop, {150, 93}, lhNone},      // above the band
      {lsLeft, {92, 150}, lhLeft},
      {lsLeft, {91, 150}, lhNone},
      {lsRight, {308, 150}, lhRight},
      {lsRight, {309, 150}, lhNone},
      {lsBottom, {95, 198}, lhBottomLeft},    // in (92,197)-(103,206)
      {lsBottom, {150, 203}, lhBottom},       // in (100,200)-(300,206)
      {lsBottom, {305, 205}, lhBottomRight},  // in (297,197)-(308,206)
      {lsBottom, {150, 206}, lhNone},
      {lsBottom, {305, 150}, lhRight},  // above F.Bottom
  };
  for (const auto& c : cases)
    EXPECT_EQ(border->Window(c.Side)->HitTest(c.P), c.Hit) << int(c.Side) << " " << c.P.x << "," << c.P.y;
}

// The constant alphas scale by level / 255, to the nearest: 255 * 128/255 = 128, the inactive
// 200 * 128/255 = 100.39 -> 100.
TEST_F(SkinFormLayerTest, AlphaLevelScalesBothAlphas) {
  TskFormLayerBorder* border = LayeredForm("")->LayerBorder();
  border->SetAlphaLevel(128, true);
  EXPECT_EQ(border->CurrentAlpha, 128);
  EXPECT_EQ(border->CurrentInactiveAlpha, 100);
  border->SetAlphaLevel(255, true);
  EXPECT_EQ(border->CurrentAlpha, 255);
  EXPECT_EQ(border->CurrentInactiveAlpha, 200);
}

// A target alpha of 10: 10 div 15 = 0, so each step adds 1; a step per tick more than 5 ms apart.
TEST_F(SkinFormLayerTest, AnimatedShowToTenTakesTenSteps) {
  TskFormLayerBorder* border = LayeredForm("", 10)->LayerBorder();
  border->Hide();
  TTestClock clock;
  border->ShowAnimated();
  EXPECT_EQ(border->CurrentAlpha, 0);
  clock.Run(200);
  EXPECT_EQ(border->AnimationSteps(), 10);
  EXPECT_EQ(border->CurrentAlpha, 10);
  EXPECT_FALSE(border->AnimationTimer()->Enabled());
}

// Without a compositing manager layered windows are unavailable: no border window is made.
TEST_F(SkinFormLayerTest, NoCompositorNoBorder) {
  SetCompositionForTesting(0);
  EXPECT_FALSE(DwmIsCompositionEnabled());
  EXPECT_FALSE(LayeredWindowsAvailable());
  TskSkinForm* skin = LayeredForm("");
  EXPECT_FALSE(skin->UseLayeredBorder());
  EXPECT_FALSE(skin->LayerBorder()->HasFrame());
  for (TskLayerSide side : {lsLeft, lsTop, lsRight, lsBottom}) EXPECT_EQ(skin->LayerBorder()->Window(side), nullptr);
  SetCompositionForTesting(1);
  EXPECT_TRUE(LayeredWindowsAvailable());
}

// A layer frame that names no piece of a picture means no border, never a raise nor strips of
// any size: a picture or mask index outside the skin's four pictures, points or a client
// rectangle outside the 40 x 30 picture, corners turned round.
TEST_F(SkinFormLayerTest, UnusableLayerFrameMeansNoBorder) {
  const std::function<void(TskDataSkinLayerFrame&)> damages[] = {
      [](TskDataSkinLayerFrame& f) { f.PictureIndex = 9; },
      [](TskDataSkinLayerFrame& f) { f.MaskPictureIndex = 4; },
      [](TskDataSkinLayerFrame& f) {
        f.RightTopPoint = {41, 10};
      },
      [](TskDataSkinLayerFrame& f) {
        f.LeftBottomPoint = {12, 31};
      },
      [](TskDataSkinLayerFrame& f) {
        f.LeftTopPoint = {-1, 10};
      },
      [](TskDataSkinLayerFrame& f) {
        f.ClientRect = {10, 8, 30, 100000};
      },
      [](TskDataSkinLayerFrame& f) {
        f.ClientRect = {30, 8, 10, 22};
      },
      [](TskDataSkinLayerFrame& f) {
        f.LeftTopPoint = {30, 10};
      },
  };
  int n = 0;
  for (const auto& damage : damages) {
    TskSkinForm* skin = LayeredForm("");
    ASSERT_TRUE(skin->LayerBorder()->HasFrame());
    damage(skin->SkinData()->LayerFrame);
    EXPECT_NO_THROW(skin->ChangeSkinData()) << n;
    EXPECT_FALSE(skin->LayerBorder()->HasFrame()) << n;
    EXPECT_EQ(skin->LayerBorder()->Window(lsTop), nullptr) << n;
    delete skin->HostForm();
    ++n;
  }
}

}  // namespace

namespace {

// The main form minimized through the application is the skin's caption strip at the work
// area's bottom-left: the frame skin's minimum, 100 wide (its picture) and 60 - 36 = 24 high (the
// picture less its client rectangle). Its state stays normal; restoring brings the old bounds.
TEST_F(SkinFormLayerTest, MainFormMinimizesToTheSkinsStrip) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  auto* skin = new TskSkinForm(form);
  auto* list = new TskCompressedSkinList(form);
  frame_skin::AddToList(*list);
  auto* data = new TskSkinData(form);
  data->SetSkinList(list);
  skin->SetSkinData(data);
  form->Show();
  form->SetBounds(100, 100, 200, 100);
  Application->ProcessMessages();
  RECT area{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  skin->SetWindowState(swsMinimized);
  Application->ProcessMessages();
  HWND h = form->Handle();
  EXPECT_TRUE(IsIconic(h));
  EXPECT_TRUE(skin->ShownMinimized());
  EXPECT_EQ(skin->SkinWindowState(), swsNormal);
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, area.left);
  EXPECT_EQ(r.top, area.bottom - 24);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 24);
  EXPECT_TRUE(IsWindowVisible(h));
  skin->SetWindowState(swsNormal);
  Application->ProcessMessages();
  EXPECT_FALSE(IsIconic(h));
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 100);
}

}  // namespace
