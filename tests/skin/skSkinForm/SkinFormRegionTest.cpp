// The skinned form's region cache on its own: what the window gets, what the hit test reads, and
// that a region is built again only when what it is built from changed.
#include <gtest/gtest.h>

#include "skin/skSkinForm.h"
#include "tests/skin/FrameSkin.h"
#include "tests/skin/skSkinForm/SkinFormFixture.h"

namespace {

class SkinFormRegionTest : public SkinFormTestBase {
 protected:
  void SetUp() override {
    SkinFormTestBase::SetUp();
    Form = ShownForm();
    auto* list = new TskCompressedSkinList(Form);
    frame_skin::AddToList(*list);
    Data = new TskSkinData(Form);
    Data->SetSkinList(list);
  }

  void Build(int w, int h) { Region.Build(Form->Handle(), *Data, CalcFrameGeometry(*Data, w, h), w, h); }

  // The window's region holds the point.
  bool WindowHolds(int x, int y) const {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool inside = GetWindowRgn(Form->Handle(), region) != ERROR && PtInRegion(region, x, y);
    DeleteObject(region);
    return inside;
  }

  TForm* Form = nullptr;
  TskSkinData* Data = nullptr;
  TskFormRegion Region;
};

// The frame skin for 200 x 100: mask rectangle (4, 3, 196, 96); the strips cut six pixels at each
// top corner, (0,0) (1,0) (2,0) (0,1) (0,2) (1,1) and their mirrors at x 199 .. 197; a point beyond
// a strip is not in the mask.
TEST_F(SkinFormRegionTest, TheMaskHoldsTheMaskRectangleAndTheBlackOfTheStrips) {
  Build(200, 100);
  const TRect maskRect = CalcFrameGeometry(*Data, 200, 100).MaskRect;
  ASSERT_EQ(maskRect, (TRect{4, 3, 196, 96}));
  const struct Case {
    int X, Y;
    bool Inside;
  } cases[] = {
      {0, 0, false},   {2, 0, false},   {1, 1, false},   {0, 2, false},    {3, 0, true},
      {2, 1, true},    {199, 0, false}, {197, 0, false}, {196, 0, true},   {198, 2, true},
      {100, 50, true}, {0, 50, true},   {199, 99, true}, {250, 50, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Region.Contains({c.X, c.Y}, maskRect), c.Inside) << c.X << "," << c.Y;
    if (c.X < 200) {
      EXPECT_EQ(WindowHolds(c.X, c.Y), c.Inside) << c.X << "," << c.Y;
    }
  }
}

// A mask pixel painted white without a new skin is no change of what the region is built from:
// the same size keeps the region; a new size, or a region set in between, builds it again.
TEST_F(SkinFormRegionTest, TheRegionIsBuiltAgainOnlyWhenItsInputsChange) {
  Build(200, 100);
  ASSERT_NE(Region.Handle(), nullptr);
  ASSERT_TRUE(WindowHolds(3, 0));
  Data->Mask.Canvas()->SetPixels(3, 0, clWhite);
  Build(200, 100);
  EXPECT_TRUE(WindowHolds(3, 0)) << "the same inputs keep the region";
  Build(201, 100);
  EXPECT_FALSE(WindowHolds(3, 0)) << "a new size builds it again";
  Region.SetRectangle(Form->Handle(), 201, 100, false);
  EXPECT_TRUE(WindowHolds(3, 0));
  Data->Mask.Canvas()->SetPixels(3, 0, clBlack);
  Build(201, 100);
  EXPECT_TRUE(WindowHolds(3, 0)) << "after a rectangle the same inputs build again";
  Region.Remove(Form->Handle());
  EXPECT_EQ(Region.Handle(), nullptr);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(Form->Handle(), region), ERROR);
  DeleteObject(region);
}

}  // namespace
