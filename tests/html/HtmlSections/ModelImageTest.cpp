// Pictures in the flow, floats and backgrounds: sizes, placeholders, the image cache, animation,
// float records and the tiling of background images.
#include <filesystem>
#include <fstream>
#include <functional>

#include "html/GifAnimation.h"
#include "platform/classlib/Bitmap.h"
#include "platform/runtime/FileUtils.h"
#include "tests/html/HtmlSections/ModelFixture.h"
#include "tests/html/TestGif.h"

namespace {

namespace fs = std::filesystem;
using namespace testgif;

class ModelImageTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Folder = CreateTempDir("html-model-images-");
    ModelViewer().Folder = Folder;
  }
  void TearDown() override {
    ModelTest::TearDown();
    fs::remove_all(Folder);
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(Folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A still 20 x 10 picture and a two-frame animation.
  void WritePictures() {
    Write("still.gif", MakeGif(20, 10, {{0, 0, 20, 10, Uncompressed(Bytes(200, 0))}}));
    Frame first{0, 0, 2, 1, Uncompressed({0, 1})}, second{0, 0, 2, 1, Uncompressed({2, 3})};
    first.Control = second.Control = true;
    first.Delay = second.Delay = 10;
    Write("moving.gif", MakeGif(2, 1, {first, second}, 0));
  }
  static std::unique_ptr<TBitmap> Bitmap(int w, int h, TColor color) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(w, h);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(Rect(0, 0, w, h));
    return bitmap;
  }
  std::string Folder;
};

// WIDTH=50% of an available width of 400 with BORDER=2: the picture is (400 - 4) x 50 / 100 =
// 198 wide, 99 high by its own proportions (20 x 10), and the object 4 more each way.
TEST_F(ModelImageTest, PercentWidthsLeaveRoomForTheBorder) {
  WritePictures();
  Load("<p><img src=still.gif width='50%' border=2></p>");
  Layout(420);
  TImageObj* image = dynamic_cast<TImageObj*>(OfClass<TSection>().at(0)->Images->Obj(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ObjWidth, 198);
  EXPECT_EQ(image->ObjHeight, 99);
  EXPECT_EQ(image->ImageWidth, 202);
  EXPECT_EQ(image->ImageHeight, 103);
}

TEST_F(ModelImageTest, SizesFromAttributesAndProportions) {
  WritePictures();
  struct TCase {
    const char* Tag;
    int32_t Width, Height, HSpace, VSpace;
  } const cases[] = {
      {"<img src=still.gif>", 20, 10, 0, 0},
      {"<img src=still.gif height=100>", 200, 100, 0, 0},
      {"<img src=still.gif width=40>", 40, 20, 0, 0},
      {"<img src=still.gif width=7 height=9>", 7, 9, 0, 0},
      {"<img src=still.gif hspace=-60 vspace=7>", 20, 10, 40, 7},
      {"<img src=still.gif align=left>", 20, 10, 3, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    Load(std::string("<p>") + c.Tag + "</p>");
    Layout(420);
    TFloatingObj* obj = OfClass<TSection>().at(0)->Images->Obj(0);
    EXPECT_EQ(obj->ImageWidth, c.Width);
    EXPECT_EQ(obj->ImageHeight, c.Height);
    EXPECT_EQ(obj->HSpaceLeft, c.HSpace);
    EXPECT_EQ(obj->HSpaceRight, c.HSpace);
    EXPECT_EQ(obj->VSpaceTop, c.VSpace);
    EXPECT_EQ(obj->VSpaceBottom, c.VSpace);
  }
}

// A picture that cannot be had shows a box: 24 x 24, or with an ALT text the text's width in
// Arial 8 points plus 26, and at least 24 high.
TEST_F(ModelImageTest, AMissingPictureShowsABoxForItsAltText) {
  Load("<p><img src=none.gif> <img src=none.gif alt=Logo></p>");
  Layout(420);
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(s->Images->Obj(0)->ImageWidth, 24);
  EXPECT_EQ(s->Images->Obj(0)->ImageHeight, 24);
  TBitmap scratch;
  scratch.SetSize(1, 1);
  scratch.Canvas()->Font()->SetName("Arial");
  scratch.Canvas()->Font()->SetSize(8);
  RECT r{0, 0, 0, 0};
  DrawTextW(scratch.Canvas()->Handle(), u"Logo\r\n", 6, &r, DT_CALCRECT);
  EXPECT_EQ(s->Images->Obj(1)->ImageWidth, r.right + 26);
  EXPECT_EQ(s->Images->Obj(1)->ImageHeight, std::max<int32_t>(24, r.bottom));
}

TEST_F(ModelImageTest, APictureInALinkGetsABorderUnlessItsBorderIsZero) {
  WritePictures();
  Load("<p><a href=x.htm><img src=still.gif> <img src=still.gif border=0></a></p>");
  Layout(420);
  TSection* s = OfClass<TSection>().at(0);
  EXPECT_EQ(s->Images->Obj(0)->BorderSize, 1);
  EXPECT_EQ(s->Images->Obj(0)->ImageWidth, 22);
  EXPECT_EQ(s->Images->Obj(1)->BorderSize, 0);
}

// A red border from a style frames a green 80 x 40 picture standing on the baseline: the style's width is
// added to the picture's spacing (one pixel each side), so the box runs from the baseline up
// 40 + 1 and the frame's top row lies one above that; its left side is the pixel before the
// box, which starts right after "aa ".
TEST_F(ModelImageTest, AStyledBorderFramesThePictureOnEverySide) {
  Write("green.gif", MakeGif(20, 10, {{0, 0, 20, 10, Uncompressed(Bytes(200, 1))}}));
  Load("<p>aa <img src=green.gif height=40 style='border:1px solid red'> cc</p>");
  Layout(420);
  Paint();
  TSection* s = Text(u"aa");
  LineRec* line = s->Line(0);
  const int32_t baseline = line->DrawY + line->TextHeight - line->Descent;
  const int32_t boxLeft = line->DrawX + 3 * CharWidth();
  EXPECT_EQ(Pixel(boxLeft + 41, baseline - 42), 0xFF0000u);
  EXPECT_NE(Pixel(boxLeft + 41, baseline - 41), 0xFF0000u);
  EXPECT_EQ(Pixel(boxLeft - 1, baseline - 20), 0xFF0000u);
  EXPECT_EQ(Pixel(boxLeft + 82, baseline - 20), 0xFF0000u);
}

// Names that differ in case and surrounding blanks are one picture in the cache.
TEST_F(ModelImageTest, APictureIsLoadedOnceForNamesDifferingInCase) {
  WritePictures();
  fs::copy_file(Folder + "/still.gif", Folder + "/STILL.GIF");
  Load("<p><img src=' still.gif'><img src='STILL.GIF'></p>");
  Layout(420);
  TSection* s = OfClass<TSection>().at(0);
  ASSERT_EQ(Cache->Count(), 1);
  auto* first = static_cast<TImageObj*>(s->Images->Obj(0));
  auto* second = static_cast<TImageObj*>(s->Images->Obj(1));
  EXPECT_EQ(first->Image, second->Image);
  EXPECT_EQ(Cache->Item(0)->UsageCount, 2);
}

// The animation timer starts at 50 ms with the first layout of a page that animates, ticks at 40
// ms after that, and the printing copy never has one.
TEST_F(ModelImageTest, AnAnimatedPictureRunsTheTimerAtFiftyThenForty) {
  WritePictures();
  Load("<p><img src=still.gif></p>");
  Layout(420);
  ASSERT_NE(Doc->AnimationTimer, nullptr);
  EXPECT_FALSE(Doc->AnimationTimer->Enabled());
  Load("<p><img src=moving.gif></p>");
  Layout(420);
  ASSERT_EQ(Doc->AnimatedImages->Count(), 1);
  ASSERT_NE(Doc->AnimationTimer, nullptr);
  EXPECT_TRUE(Doc->AnimationTimer->Enabled());
  EXPECT_EQ(Doc->AnimationTimer->Interval(), 50u);
  Paint();
  Doc->AnimationTimer->OnTimer(Doc->AnimationTimer.get());
  EXPECT_EQ(Doc->AnimationTimer->Interval(), 40u);
  Copy = std::make_unique<TSectionList>(*Doc);
  int32_t max = 0, position = 0;
  Copy->Layout(&Picture->Canvas, 0, 420, 300, 0, max, position);
  EXPECT_EQ(Copy->AnimationTimer, nullptr);
  EXPECT_EQ(Copy->AnimatedImages->Count(), 0);
  EXPECT_EQ(Copy->PositionList->Count(), 0);
}

// A picture of no pixels neither divides by zero when sized by one side nor tiles forever as a
// background.
TEST_F(ModelImageTest, AnEmptyPictureHasNoSizeAndTilesNothing) {
  Doc->OnBitmapRequest = [](TObject*, const std::string&, TBitmap*& bitmap, uint32_t&) { bitmap = new TBitmap; };
  Load("<p><img src=empty height=100></p><div style='background-image:url(empty2)'>x</div>");
  Layout(420);
  Paint();
  TFloatingObj* obj = OfClass<TSection>().at(0)->Images->Obj(0);
  EXPECT_EQ(obj->ImageWidth, 0);
  EXPECT_EQ(obj->ImageHeight, 100);
}

// An image cache that takes nothing: the pictures stay with the objects that asked for them,
// which free them (the leak checker sees to that).
class TRefusingCache : public TStringBitmapList {
 public:
  int32_t AddObject(const std::string&, TObject*) override { return -1; }
};

TEST_F(ModelImageTest, APictureTheCacheRefusesBelongsToItsObject) {
  TRefusingCache refusing;
  Doc->ImageCache = &refusing;
  Doc->OnBitmapRequest = [](TObject*, const std::string&, TBitmap*& bitmap, uint32_t&) {
    bitmap = Bitmap(4, 3, clRed).release();
  };
  Load("<p><img src=a><img src=b></p>");
  Layout(420);
  EXPECT_EQ(OfClass<TSection>().at(0)->Images->Obj(0)->ImageWidth, 4);
  Doc->ClearDocument();
  Doc->ImageCache = Cache.get();
}

// Float records count from the float manager's left edge on both sides: a float manager whose
// left edge is 10 and right edge 310, a 100-pixel picture with HSPACE 3 on each side.
TEST_F(ModelImageTest, FloatRecordsCountFromTheLeftEdgeOnBothSides) {
  IndentManager floats;
  floats.Init(10, 310);
  TImageObj left(Doc.get(), "l"), right(Doc.get(), "r");
  for (TImageObj* obj : {&left, &right}) {
    obj->ImageWidth = 100;
    obj->ImageHeight = 20;
    obj->HSpaceLeft = obj->HSpaceRight = 3;
  }
  left.ObjAlign = ALeft;
  right.ObjAlign = ARight;
  PlaceFloatingImage(&floats, 0, &left);
  PlaceFloatingImage(&floats, 0, &right);
  EXPECT_EQ(left.Indent, 3);
  EXPECT_EQ(floats.LeftIndent(0), 10 + 106);
  EXPECT_EQ(right.Indent, 310 - 106 + 3 - 10);
  EXPECT_EQ(floats.RightSide(0), 310 - 106);
  EXPECT_EQ(floats.RightSide(20), 310);
}

TEST_F(ModelImageTest, BackgroundTilesStartWhereThePositionSays) {
  struct TCase {
    TPositionRec Position;
    int32_t Box, Image, Start, End;
  } const cases[] = {
      {{1, 0, false, false}, 100, 30, 35, 35},  // centred, once
      {{1, 0, false, false}, 50, 20, 15, 15},
      {{5, 100, false, false}, 100, 30, 70, 70},  // 100%: at the far edge
      {{6, -500, false, false}, 100, 40, -40, -40},
      {{6, 7, true, false}, 100, 40, -33, 100},  // repeating: from the tile that covers 0
      {{0, 0, true, false}, 100, 40, 0, 100},
  };
  for (const TCase& c : cases) {
    int32_t start = 0, end = 0;
    BackgroundTileRange(c.Position, c.Box, c.Image, start, end);
    EXPECT_EQ(start, c.Start) << c.Position.Kind << " " << c.Position.Value;
    EXPECT_EQ(end, c.End);
  }
}

// A 30 x 20 red picture centred without repeating in a 100 x 50 box: one tile at (35, 15), opaque
// in the mask there and nowhere else.
TEST_F(ModelImageTest, ACentredBackgroundIsTiledOnceIntoItsBox) {
  TImageObj image(Doc.get(), "red");
  auto red = Bitmap(30, 20, clRed);
  image.Image = red.get();
  BackgroundPosition position;
  position.X = {1, 0, false, false};
  position.Y = {1, 0, false, false};
  TObject* tiled = nullptr;
  TBitmap* mask = nullptr;
  bool brushTiled = true;
  PaintBackgroundImage(nullptr, 100, 50, &image, position, tiled, mask, brushTiled);
  std::unique_ptr<TObject> ownTiled(tiled);
  std::unique_ptr<TBitmap> ownMask(mask);
  image.Image = nullptr;
  ASSERT_NE(mask, nullptr);
  EXPECT_FALSE(brushTiled);
  auto* picture = static_cast<TBitmap*>(tiled);
  EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixels(35, 15)), ColorToRGB(clRed));
  EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixels(64, 34)), ColorToRGB(clRed));
  EXPECT_EQ(ColorToRGB(mask->Canvas()->Pixels(35, 15)), 0x000000u);
  EXPECT_EQ(ColorToRGB(mask->Canvas()->Pixels(34, 15)), 0xFFFFFFu);
  EXPECT_EQ(ColorToRGB(mask->Canvas()->Pixels(65, 15)), 0xFFFFFFu);
}

// The transparent pixel of a background picture is green; the box below is blue: it stays blue,
// and the opaque red pixel shows.
TEST_F(ModelImageTest, TransparentBackgroundPixelsShowWhatIsBehindWhateverTheirColour) {
  TImageObj image(Doc.get(), "twopixels");
  auto picture = Bitmap(2, 1, clRed);
  picture->Canvas()->SetPixels(1, 0, clLime);
  TBitmap mask;
  mask.SetMonochrome(true);
  mask.SetSize(2, 1);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(Rect(0, 0, 2, 1));
  mask.Canvas()->SetPixels(1, 0, clWhite);
  image.Image = picture.get();
  image.Mask = &mask;
  BackgroundPosition position;
  position.X = {6, 0, false, false};
  position.Y = {6, 0, false, false};
  TCanvasPicture below(2, 1, 0x0000FF);
  TObject* tiled = nullptr;
  TBitmap* tiledMask = nullptr;
  TBitmap* work = nullptr;
  bool brushTiled = false, imageNew = true;
  TImageObj* object = &image;
  PaintBoxBackground(&below.Canvas, Doc.get(), object, imageNew, tiled, tiledMask, work, brushTiled, position, 2, 1,
                     clNone, 0, 2, 0, 1, 0, true);
  image.Image = nullptr;
  image.Mask = nullptr;
  delete tiled;
  delete tiledMask;
  delete work;
  EXPECT_EQ(below.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(below.Pixel(1, 0), 0x0000FFu);
}

}  // namespace

namespace {

// The application makes every panel 200 x 100; a panel of WIDTH 50% in a column of 600 keeps the
// proportions: 300 x 150. A width of 250% is held to 100%; a height of 250% counts as none.
TEST_F(ModelImageTest, PanelsTakeTheirSizeFromTheApplicationsPanel) {
  Doc->OnPanelCreate = [](TObject*, const std::string&, const std::string&, const std::string&, ThvPanel* panel) {
    panel->SetBounds(panel->Left(), panel->Top(), 200, 100);
  };
  struct TCase {
    const char* Tag;
    int32_t Width, Height;
  } const cases[] = {
      {"<panel width='50%'></panel>", 300, 150},
      {"<panel width='250%'></panel>", 600, 300},
      {"<panel width=100 height='250%'></panel>", 100, 50},
      {"<panel></panel>", 200, 100},
      {"<panel height=20></panel>", 40, 20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    Load(std::string("<p>") + c.Tag + "</p>");
    Layout(620);
    TFloatingObj* obj = OfClass<TSection>().at(0)->Images->Obj(0);
    EXPECT_EQ(obj->ImageWidth, c.Width);
    EXPECT_EQ(obj->ImageHeight, c.Height);
  }
}

// Printed without OnPanelPrint, a panel is a box of its colour (white) framed in black.
TEST_F(ModelImageTest, APrintedPanelWithoutItsEventIsAFramedBox) {
  Load("<p><panel width=40 height=30 alt=P></panel></p>");
  Layout(300);
  Copy = std::make_unique<TSectionList>(*Doc);
  Copy->Printing = true;
  int32_t max = 0, position = 0;
  Copy->Layout(&Picture->Canvas, 0, 300, 300, 0, max, position);
  Picture = std::make_unique<TCanvasPicture>(300, 300, 0x00FF00);
  Copy->Paint(&Picture->Canvas, Rect(0, 0, 300, 300), 6000, 0, 0, 0, 0);
  TPanelObj* panel = nullptr;
  std::function<void(TCellBasic*)> find = [&](TCellBasic* cell) {
    for (int32_t i = 0; i < cell->Count(); ++i) {
      if (auto* s = dynamic_cast<TSection*>(cell->Section(i)); s && s->Images->Count() > 0)
        panel = dynamic_cast<TPanelObj*>(s->Images->Obj(0));
      if (auto* block = dynamic_cast<TBlock*>(cell->Section(i))) find(block->ContentCell);
    }
  };
  find(Copy.get());
  ASSERT_NE(panel, nullptr);
  const int x = panel->DrawnX;
  int y = -1;
  for (int py = 0; py < 300 && y < 0; ++py)
    if (Pixel(x, py) == 0x000000) y = py;
  ASSERT_GE(y, 0);
  EXPECT_EQ(Pixel(x + 39, y + 15), 0x000000u);  // the frame's right side
  EXPECT_EQ(Pixel(x + 20, y + 29), 0x000000u);  // its bottom
  EXPECT_EQ(Pixel(x + 35, y + 25), 0xFFFFFFu);  // inside, clear of the ALT text
  EXPECT_EQ(Pixel(x + 41, y + 15), 0x00FF00u);  // outside
}

}  // namespace
