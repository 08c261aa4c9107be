/*
 * Drawing and layout checks for panels, images, bevels, shapes and scroll boxes. Every test builds
 * its controls on a shown form that is also their owner, and ends by deleting the form alone. The
 * drawing tests paint the form into a bitmap with Snapshot and compare chosen points through
 * ExpectPixels, in form coordinates. The scroll box test asks the window itself for its style and
 * scroll data instead.
 */
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ExtCtrls.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

class ExtCtrlsTest : public ControlTestBase {
 protected:
  // The form's client area as it paints, with its controls.
  static TBitmap* Snapshot(TForm* form) {
    // The caller owns the returned bitmap; the tests hand it straight to a unique_ptr.
    auto* bitmap = new TBitmap;
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(form->ClientWidth(), form->ClientHeight());
    form->PaintTo(bitmap->Canvas()->Handle(), 0, 0);
    return bitmap;
  }
};

struct TProbe {
  int X, Y;
  TColor Colour;
};

void ExpectPixels(TBitmap* bitmap, std::initializer_list<TProbe> probes) {
  // Both sides go through ColorToRGB because a probe may name a system colour such as clBtnFace,
  // which has to be turned into real RGB before it can equal a pixel.
  for (auto [x, y, colour] : probes)
    EXPECT_EQ(ColorToRGB(bitmap->Canvas()->Pixels(x, y)), ColorToRGB(colour)) << x << "," << y;
}

}  // namespace

TEST_F(ExtCtrlsTest, PanelDrawsItsBevelsOutsideInAndKeepsItsChildrenInside) {
  TForm* form = ShownForm();
  form->SetColor(clWhite);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 40, 20);
  panel->SetBevelInner(bvLowered);
  panel->SetBorderWidth(2);
  auto* inner = new TPanel(form);
  inner->SetParent(panel);
  // The inner panel fills what the bevels and border leave: 1 + 2 + 1 = 4 pixels on each side, so
  // 40 x 20 becomes the rectangle from 4,4 to 36,16.
  inner->SetAlign(alClient);
  inner->SetBevelOuter(bvNone);
  inner->SetColor(clRed);
  // Raised outer ring, two pixels of border, lowered inner ring, then the client area.
  EXPECT_EQ(inner->BoundsRect(), Rect(4, 4, 36, 16));
  std::unique_ptr<TBitmap> shot(Snapshot(form));
  // The panel starts at 10,10, so its last pixel is 49,29. The lowered ring lies 3 pixels in, at
  // 13,13 and 46,26, with shadow and highlight the other way round from the raised one.
  ExpectPixels(shot.get(), {{10, 10, clBtnHighlight},
                            {49, 29, clBtnShadow},
                            {11, 11, clBtnFace},
                            {13, 13, clBtnShadow},
                            {46, 26, clBtnHighlight},
                            {14, 14, clRed},
                            {9, 9, clWhite}});
  delete form;
}

TEST_F(ExtCtrlsTest, ImageDrawsItsPictureAtTheCornerCentredOrStretched) {
  TForm* form = ShownForm();
  form->SetColor(clWhite);
  auto* image = new TImage(form);
  image->SetParent(form);
  image->SetBounds(0, 0, 20, 20);
  TBitmap red;
  red.SetPixelFormat(pf24bit);
  red.SetSize(4, 4);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(Rect(0, 0, 4, 4));
  image->Picture()->Assign(&red);
  struct Case {
    bool Center, Stretch;
    std::initializer_list<TProbe> Probes;
  };
  // Centred, the 4 x 4 picture starts at (20 - 4) / 2 = 8 and ends at 11; stretched, it covers 0
  // to 19. The white probes sit just outside each edge.
  const Case cases[] = {
      {false, false, {{0, 0, clRed}, {3, 3, clRed}, {4, 4, clWhite}}},
      {true, false, {{8, 8, clRed}, {11, 11, clRed}, {7, 7, clWhite}, {12, 12, clWhite}}},
      {false, true, {{0, 0, clRed}, {19, 19, clRed}, {20, 20, clWhite}}},
  };
  for (const auto& c : cases) {
    // One image serves all the cases, so both flags are set on every pass and none is carried
    // over.
    image->SetCenter(c.Center);
    image->SetStretch(c.Stretch);
    std::unique_ptr<TBitmap> shot(Snapshot(form));
    ExpectPixels(shot.get(), c.Probes);
  }
  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 4);
  delete form;
}

TEST_F(ExtCtrlsTest, BevelLinesAndShapesDrawWhereTheySay) {
  TForm* form = ShownForm();
  form->SetColor(clWhite);
  auto* line = new TBevel(form);
  line->SetParent(form);
  line->SetBounds(0, 0, 30, 10);
  line->SetShape(bsTopLine);
  auto* box = new TBevel(form);
  box->SetParent(form);
  box->SetBounds(0, 20, 30, 10);
  box->SetStyle(bsRaised);
  auto* shape = new TShape(form);
  shape->SetParent(form);
  shape->SetBounds(40, 0, 20, 20);
  shape->Brush()->SetColor(clBtnFace);
  shape->Pen()->SetColor(clBtnFace);
  shape->Pen()->SetWidth(0);
  std::unique_ptr<TBitmap> shot(Snapshot(form));
  // The top line is two pixels high, shadow over highlight, and row 2 is background again. The
  // raised box draws its edges only, so 5,25 stays white. The shape's pen and brush share a
  // colour, so its corner probes do not depend on which of them drew the pixel.
  ExpectPixels(shot.get(), {{5, 0, clBtnShadow},
                            {5, 1, clBtnHighlight},
                            {5, 2, clWhite},
                            {0, 20, clBtnHighlight},
                            {29, 29, clBtnShadow},
                            {5, 25, clWhite},
                            {40, 0, clBtnFace},
                            {59, 19, clBtnFace},
                            {60, 20, clWhite}});
  delete form;
}

TEST_F(ExtCtrlsTest, ScrollBoxShowsABarWhenItsChildrenReachBeyondItAndMovesThem) {
  TForm* form = ShownForm();
  auto* box = new TScrollBox(form);
  box->SetParent(form);
  box->SetBorderStyle(bsNone);
  box->SetBounds(0, 0, 100, 100);
  auto* wide = new TPanel(form);
  wide->SetParent(box);
  wide->SetBounds(0, 0, 300, 50);
  // Reads the style afresh at each call, since the bar comes and goes during the test.
  auto style = [&] { return static_cast<DWORD>(GetWindowLong(box->Handle(), GWL_STYLE)); };
  EXPECT_TRUE(style() & WS_HSCROLL);
  EXPECT_FALSE(style() & WS_VSCROLL);
  int32_t client = box->ClientWidth();
  EXPECT_EQ(client, 100);
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  ASSERT_TRUE(GetScrollInfo(box->Handle(), SB_HORZ, &info));
  // The range counts from 0, so a 300 pixel child ends at 299. With a page of 100 the furthest
  // position is 299 - 100 + 1 = 200.
  EXPECT_EQ(info.nMax, 299);
  EXPECT_EQ(info.nPage, 100u);
  struct Step {
    UINT Code;
    int32_t Left;
  };
  // A page is the client width; the view stops where the child's right edge meets the box's.
  for (auto [code, left] : {Step{SB_LINEDOWN, -8}, Step{SB_PAGEDOWN, -108}, Step{SB_PAGEDOWN, -200},
                            Step{SB_LINEUP, -192}, Step{SB_TOP, 0}, Step{SB_BOTTOM, -200}}) {
    // A line is 8 pixels and a page 100. The second page down would reach -208 and is held at
    // -200; a line up from there gives -192.
    SendMessage(box->Handle(), WM_HSCROLL, code, 0);
    EXPECT_EQ(wide->Left(), left) << code;
    EXPECT_EQ(GetScrollPos(box->Handle(), SB_HORZ), -left);
  }
  // When the child fits again the bar goes and the child is back at the start.
  wide->SetWidth(300 - 250);
  // The last step left the child at -200, so the Left of 0 below shows that it was moved back.
  EXPECT_FALSE(style() & WS_HSCROLL);
  EXPECT_EQ(wide->Left(), 0);
  delete form;
}
