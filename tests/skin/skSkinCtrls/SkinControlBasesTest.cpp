// The skinned control bases on the reference skin (tests/skin/ReferenceSkin.h): the frame
// arithmetic, the pictures built for each resize mode and stretch type, the window region, the
// look-up rules and the skin change a skinned form carries to its controls.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/skin/SkinControlFixture.h"

namespace {

// A bare skinned control: the base's plain and skinned looks, with the base's protected parts
// at hand.
class TProbe : public TskSkinCustomControl {
 public:
  CLASS_INFO(TProbe, TskSkinCustomControl)
  explicit TProbe(TComponent* owner) : TskSkinCustomControl(owner) { SetSkinDataName("button"); }
  using TskSkinCustomControl::SetSeparateEdgePainting;
  void PrepareSkinChange() override {
    Log.push_back("prepare " + std::to_string(SkinIndex()));
    TskSkinCustomControl::PrepareSkinChange();
  }
  void ApplySkinChange() override {
    Log.push_back("apply");
    TskSkinCustomControl::ApplySkinChange();
  }
  std::vector<std::string> Log;
};

class TGraphicProbe : public TskGraphicSkinCustomControl {
 public:
  CLASS_INFO(TGraphicProbe, TskGraphicSkinCustomControl)
  explicit TGraphicProbe(TComponent* owner) : TskGraphicSkinCustomControl(owner) { SkinDataName = "button"; }
};

// The reference button's frame: SkinRect (0,0,30,20), corner points (5,4) (25,4) (5,16) (25,16),
// client (5,4,25,16).
TskSkinFrame ButtonFrame() {
  TskSkinFrame f;
  f.SkinRect = {0, 0, 30, 20};
  f.LeftTopPoint = {5, 4};
  f.RightTopPoint = {25, 4};
  f.LeftBottomPoint = {5, 16};
  f.RightBottomPoint = {25, 16};
  f.ClientRect = {5, 4, 25, 16};
  return f;
}

class SkinControlBasesTest : public SkinControlTest {
 protected:
  TProbe* PlaceProbe(const char* name, int width, int height) {
    auto* probe = new TProbe(Form);
    probe->SetSkinDataName(name);
    probe->SetParent(Form);
    probe->SetSkinData(Data);
    probe->SetBounds(10, 10, width, height);
    return probe;
  }
};

}  // namespace

// The reference button's frame (see ButtonFrame) fitted to sizes; the client rectangle and the
// points follow the differences dw, dh, which a smaller size makes negative.
TEST(SkinFrameTest, FittingFollowsTheResizeModeWithoutALowerBound) {
  struct Case {
    int Mode, W, H;
    int FitW, FitH;
    TRect Client;
    TPoint RightTop, LeftBottom, RightBottom;
  };
  const Case cases[] = {
      {1, 50, 30, 50, 30, {5, 4, 45, 26}, {45, 4}, {5, 26}, {45, 26}},
      {1, 20, 10, 20, 10, {5, 4, 15, 6}, {15, 4}, {5, 6}, {15, 6}},      // dw = dh = -10
      {2, 50, 30, 50, 20, {5, 4, 45, 16}, {45, 4}, {-1, -1}, {-1, -1}},  // bottom points untouched
      {3, 50, 30, 30, 30, {5, 4, 25, 26}, {-1, -1}, {5, 26}, {-1, -1}},  // right points untouched
      {0, 200, 50, 30, 20, {5, 4, 25, 16}, {-1, -1}, {-1, -1}, {-1, -1}},
      {-1, 200, 50, 200, 50, {-1, -1, -1, -1}, {-1, -1}, {-1, -1}, {-1, -1}},
  };
  for (const Case& c : cases) {
    TskFittedFrame fitted;
    fitted.ClientRect = {-1, -1, -1, -1};
    fitted.RightTopPoint = fitted.LeftBottomPoint = fitted.RightBottomPoint = {-1, -1};
    int w = c.W, h = c.H;
    FitSkinFrame(ButtonFrame(), c.Mode, w, h, fitted);
    EXPECT_EQ(w, c.FitW) << c.Mode;
    EXPECT_EQ(h, c.FitH) << c.Mode;
    EXPECT_EQ(fitted.ClientRect, c.Client) << c.Mode << " " << c.W;
    EXPECT_EQ(fitted.RightTopPoint, c.RightTop) << c.Mode;
    EXPECT_EQ(fitted.LeftBottomPoint, c.LeftBottom) << c.Mode;
    EXPECT_EQ(fitted.RightBottomPoint, c.RightBottom) << c.Mode;
  }
}

TEST(SkinFrameTest, TheResizeModeComesFromTheFirstCornerPointsThatAreSet) {
  TskSkinFrame nine = ButtonFrame(), wide = ButtonFrame(), tall = ButtonFrame(), fixed = ButtonFrame(), none;
  wide.RightBottomPoint = {25, 0};  // one coordinate is not enough for mode 1
  wide.LeftBottomPoint = {};
  tall.RightTopPoint = {};
  tall.RightBottomPoint = {};
  fixed.RightTopPoint = fixed.LeftBottomPoint = fixed.RightBottomPoint = {};
  none.RightBottomPoint = {25, 16};  // no SkinRect: nothing from the picture, whatever the points
  EXPECT_EQ(SkinResizeMode(nine), 1);
  EXPECT_EQ(SkinResizeMode(wide), 2);
  EXPECT_EQ(SkinResizeMode(tall), 3);
  EXPECT_EQ(SkinResizeMode(fixed), 0);
  EXPECT_EQ(SkinResizeMode(none), -1);
}

// A part of the button's picture placed on a 50 x 30 control (dw 20, dh 10). Mode 1 first asks
// whether the part lies inside a corner area, the areas' right and bottom edges outside:
// A_LT (0,0,5,4), A_RT (25,0,30,4), A_LB (0,16,5,20), A_RB (25,16,30,20); then where the part's
// corners lie, edges included.
TEST(SkinFrameTest, PartsOfTheSkinFollowTheCornerTheyLieIn) {
  struct Case {
    int Mode;
    TRect Part, Placed;
  };
  const Case cases[] = {
      {1, {1, 1, 3, 3}, {1, 1, 3, 3}},          // inside A_LT
      {1, {26, 1, 29, 3}, {46, 1, 49, 3}},      // inside A_RT: moved right
      {1, {1, 17, 3, 19}, {1, 27, 3, 29}},      // inside A_LB: moved down
      {1, {26, 17, 29, 19}, {46, 27, 49, 29}},  // inside A_RB: moved both ways
      // The whole corner area is not inside it (its right and bottom edges are outside), and its
      // corners pair with no other area: it stays.
      {1, {25, 16, 30, 20}, {25, 16, 30, 20}},
      {1, {0, 0, 5, 4}, {0, 0, 5, 4}},
      {1, {2, 1, 27, 3}, {2, 1, 47, 3}},    // from A_LT to A_RT: wider
      {1, {2, 1, 25, 4}, {2, 1, 45, 4}},    // its corner on A_RT's edge still counts
      {1, {2, 2, 27, 18}, {2, 2, 47, 28}},  // from A_LT to A_RB: grows both ways
      {1, {2, 17, 27, 19}, {2, 27, 47, 29}},
      {1, {2, 2, 4, 18}, {2, 2, 4, 28}},
      {1, {26, 2, 29, 18}, {46, 2, 49, 28}},
      {1, {10, 8, 12, 10}, {10, 8, 12, 10}},  // the middle
      {2, {2, 0, 27, 4}, {2, 0, 47, 4}},      // spans the stretched middle (LT.x 5, RT.x 25)
      {2, {25, 0, 30, 4}, {45, 0, 50, 4}},    // right of it
      {2, {10, 0, 20, 4}, {10, 0, 20, 4}},
      {3, {0, 2, 5, 18}, {0, 2, 5, 28}},  // spans the stretched middle (LT.y 4, LB.y 16)
      {3, {0, 16, 5, 20}, {0, 26, 5, 30}},
      {0, {26, 17, 29, 19}, {26, 17, 29, 19}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SkinRectToControlRect(ButtonFrame(), c.Mode, 50, 30, c.Part), c.Placed)
        << c.Mode << ": " << c.Part.left << "," << c.Part.top << "," << c.Part.right << "," << c.Part.bottom;
}

// Pixels of controls painted from the reference skin's button look (see the block table of
// ReferenceSkin.h): "button" cuts it in nine pieces, "hbutton" stretches only across, "vbutton"
// only downward; middles are tiled.
TEST_F(SkinControlBasesTest, EachResizeModePaintsThePiecesWhereTheyBelong) {
  struct Probe {
    int X, Y;
    uint32_t Rgb;
  };
  struct Case {
    const char* Name;
    int W, H;  // asked for
    int FitW, FitH;
    std::vector<Probe> Pixels;
  };
  const Case cases[] = {
      {"button",
       50,
       30,
       50,
       30,
       {{0, 0, 0xFF0000},
        {20, 0, 0xFF8000},
        {49, 0, 0xFFFF00},
        {0, 15, 0x80FF00},
        {25, 15, 0x00FF00},
        {49, 15, 0x00FF80},
        {0, 29, 0x00FFFF},
        {30, 29, 0x0080FF},
        {49, 29, 0x0000FF}}},
      // The height stays the picture's; the left 5 and right 5 columns are copied.
      {"hbutton",
       50,
       30,
       50,
       20,
       {{0, 0, 0xFF0000},
        {30, 0, 0xFF8000},
        {49, 0, 0xFFFF00},
        {4, 10, 0x80FF00},
        {5, 10, 0x00FF00},
        {44, 10, 0x00FF00},
        {45, 10, 0x00FF80},
        {49, 19, 0x0000FF}}},
      // The width stays the picture's; the top 4 and bottom 4 rows are copied.
      {"vbutton",
       50,
       40,
       30,
       40,
       {{0, 0, 0xFF0000},
        {15, 3, 0xFF8000},
        {15, 4, 0x00FF00},
        {15, 35, 0x00FF00},
        {15, 36, 0x0080FF},
        {29, 39, 0x0000FF},
        {0, 20, 0x80FF00}}},
      // A fixed look keeps its picture's size whatever is asked.
      {"fixedbutton", 200, 50, 75, 25, {{0, 0, 0xFF0000}, {40, 10, 0x800000}, {74, 24, 0x304050}}},
  };
  for (const Case& c : cases) {
    TProbe* probe = PlaceProbe(c.Name, c.W, c.H);
    EXPECT_EQ(probe->Width(), c.FitW) << c.Name;
    EXPECT_EQ(probe->Height(), c.FitH) << c.Name;
    for (const Probe& p : c.Pixels)
      EXPECT_EQ(WindowPixel(probe, p.X, p.Y), p.Rgb) << c.Name << " " << p.X << "," << p.Y;
    delete probe;
  }
}

// A 29 x 29 panel look painted in separate pieces: the 2-pixel edges as strips, the fitted client
// (2,2,27,27), 25 pixels wide, filled from the 10 x 10 client piece whose first column is A00000
// and the rest of whose first row is 00A000. Tiles start at +0, +10, +20 and are cut at 27;
// stretching maps a client column i to piece column i x 10 div 25, so the first piece column
// covers three pixels.
TEST_F(SkinControlBasesTest, TheClientPieceIsTiledOrStretchedByTheStretchType) {
  struct Probe {
    int X, Y;
    uint32_t Rgb;
  };
  struct Case {
    const char* Name;
    std::vector<Probe> Pixels;
  };
  const uint32_t column = 0xA00000, row = 0x00A000, rest = 0xC0C0C0, edge = 0x606060;
  const Case cases[] = {
      {"panel",  // tiled both ways
       {{2, 20, column},
        {3, 20, rest},
        {12, 20, column},
        {22, 20, column},
        {26, 20, rest},
        {27, 20, edge},
        {5, 2, row},
        {5, 12, row},
        {5, 22, row},
        {5, 3, rest},
        {1, 20, edge},
        {20, 28, edge}}},
      {"spanel",  // stretched over the client
       {{2, 20, column}, {4, 20, column}, {5, 20, rest}, {20, 4, row}, {20, 5, rest}, {12, 20, rest}}},
      {"spanelh",  // stretched downward, tiled across
       {{2, 20, column}, {3, 20, rest}, {12, 20, column}, {22, 20, column}, {8, 4, row}, {8, 5, rest}, {8, 12, rest}}},
      {"spanelv",  // stretched across, tiled downward
       {{4, 20, column}, {5, 20, rest}, {12, 20, rest}, {8, 2, row}, {8, 12, row}, {8, 22, row}, {8, 3, rest}}},
  };
  for (const Case& c : cases) {
    TProbe* probe = PlaceProbe(c.Name, 29, 29);
    probe->SetSeparateEdgePainting(true);
    probe->Invalidate();
    for (const Probe& p : c.Pixels)
      EXPECT_EQ(WindowPixel(probe, p.X, p.Y), p.Rgb) << c.Name << " " << p.X << "," << p.Y;
    delete probe;
  }
}

// "maskbutton" is a fixed look with mask picture 3: black but for the hole (12,8,18,12) and the
// corner (0,0,2,2).
TEST_F(SkinControlBasesTest, TheWindowTakesTheShapeOfTheMasksBlackPixels) {
  TProbe* probe = PlaceProbe("maskbutton", 200, 50);
  EXPECT_EQ(probe->Width(), 30);
  EXPECT_EQ(probe->Height(), 20);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(probe->Handle(), region), ERROR);
  struct Point {
    int X, Y;
    bool Inside;
  };
  const Point points[] = {{2, 0, true},   {0, 2, true},    {1, 1, false},  {0, 0, false},  {11, 9, true},
                          {12, 8, false}, {17, 11, false}, {18, 11, true}, {29, 19, true}, {30, 19, false}};
  for (const Point& p : points) EXPECT_EQ(PtInRegion(region, p.X, p.Y) != FALSE, p.Inside) << p.X << "," << p.Y;
  // Without a skin the window is whole again.
  probe->SetSkinDataName("no such look");
  probe->ApplySkinChange();
  EXPECT_EQ(GetWindowRgn(probe->Handle(), region), ERROR);
  DeleteObject(region);
}

TEST_F(SkinControlBasesTest, WithoutADescriptionToDrawFromTheControlKeepsItsSize) {
  struct Case {
    const char* Name;
    int Index;  // -1: the plain look
  };
  // "emptybutton" has no SkinRect; "oddbutton" is a label's description under a button's name,
  // which has no frame at all: both keep the size they are given and draw nothing from the
  // picture, where a fixed frame of zero would shrink the control to nothing.
  const Case cases[] = {{"emptybutton", 4}, {"oddbutton", 14}, {"no such look", -1}};
  for (const Case& c : cases) {
    TProbe* probe = PlaceProbe(c.Name, 75, 25);
    EXPECT_EQ(probe->SkinIndex(), c.Index) << c.Name;
    EXPECT_EQ(probe->ResizeMode(), c.Index == -1 ? 0 : -1) << c.Name;
    EXPECT_EQ(probe->Width(), 75) << c.Name;
    EXPECT_EQ(probe->Height(), 25) << c.Name;
    EXPECT_EQ(WindowPixel(probe, 37, 12), RgbOf(clBtnFace)) << c.Name;
    probe->SetBounds(10, 10, 60, 30);
    EXPECT_EQ(probe->Width(), 60) << c.Name;
    delete probe;
  }
}

TEST_F(SkinControlBasesTest, TheDescriptionIsLookedUpAgainAtEveryPaint) {
  TProbe* probe = PlaceProbe("button", 50, 30);
  EXPECT_EQ(WindowPixel(probe, 0, 0), 0xFF0000u);
  // The name alone changes nothing on the screen until the next paint.
  probe->SetSkinDataName("no such look");
  EXPECT_EQ(probe->SkinIndex(), 0);
  EXPECT_EQ(WindowPixel(probe, 0, 0), 0xFF0000u);
  probe->Invalidate();
  EXPECT_EQ(WindowPixel(probe, 0, 0), RgbOf(clBtnFace));
  EXPECT_EQ(probe->SkinIndex(), -1);
  // Unskinned, DefaultWidth and DefaultHeight give the size; 0 leaves it.
  probe->SetDefaultWidth(0);
  EXPECT_EQ(probe->Width(), 50);
  probe->SetDefaultHeight(44);
  EXPECT_EQ(probe->Height(), 44);
  // A skin source that is freed is forgotten.
  delete Data;
  Data = nullptr;
  EXPECT_EQ(probe->SkinData(), nullptr);
  probe->LookUpSkinIndex();
  EXPECT_EQ(probe->SkinIndex(), -1);
}

TEST_F(SkinControlBasesTest, AnEmptySkinSourceAppliesNothingUntilItsFirstLoad) {
  auto* empty = new TskSkinData(Form);
  auto* probe = new TProbe(Form);
  probe->SetParent(Form);
  probe->SetBounds(10, 10, 60, 40);
  probe->Log.clear();
  probe->SetSkinData(empty);
  EXPECT_TRUE(probe->Log.empty());
  SkinForm->SetSkinData(empty);
  empty->SetSkinList(List);  // loads skin 0 and tells the forms
  EXPECT_EQ(probe->Log, (std::vector<std::string>{"prepare -1", "apply"}));
  EXPECT_EQ(WindowPixel(probe, 0, 0), 0xFF0000u);
}

// Between the two announcements of a load no control may use a description: the form has its
// windowed skinned controls of that skin source forget theirs before the old skin is freed, and
// every skinned control of it read its own again afterwards.
TEST_F(SkinControlBasesTest, ASkinChangeReachesTheFormsControlsOfThatSkinSource) {
  auto* panel = new TPanel(Form);
  panel->SetParent(Form);
  panel->SetBounds(100, 10, 120, 100);
  TProbe* inside = Place<TProbe>(5, 5, 50, 30, panel);
  TProbe* other = Place<TProbe>(10, 10, 50, 30);
  auto* otherData = new TskSkinData(Form);
  otherData->SetSkinList(List);
  other->SetSkinData(otherData);
  auto* graphic = new TGraphicProbe(Form);
  graphic->SetParent(panel);
  graphic->SetSkinData(Data);
  graphic->SetBounds(5, 50, 50, 30);
  inside->Log.clear();
  other->Log.clear();
  ChangeSkin(1);
  EXPECT_EQ(inside->Log, (std::vector<std::string>{"prepare 0", "apply"}));
  EXPECT_TRUE(other->Log.empty());
  EXPECT_EQ(WindowPixel(inside, 0, 0), 0xFF0000u ^ 0x404040u);
  EXPECT_EQ(WindowPixel(other, 0, 0), 0xFF0000u);
  HDC dc = GetDC(panel->Handle());
  EXPECT_EQ(Rgb(GetPixel(dc, 5, 50)), 0xFF0000u ^ 0x404040u);
  ReleaseDC(panel->Handle(), dc);
}

// A skinned control of a kind the skin engine was never told of: it builds on the class
// library's custom control and takes part in the skin change only by being a skinned control.
// When its turn comes to forget the old skin, every skinned control placed before it, of every
// kind, has forgotten its description already.
class TStrangerControl : public TCustomControl, public TskSkinnedControl {
 public:
  CLASS_INFO(TStrangerControl, TCustomControl)
  using TCustomControl::TCustomControl;
  TskSkinData* Source = nullptr;
  std::vector<std::pair<std::string, std::function<int32_t()>>> Earlier;
  std::vector<std::string> Log;
  TskSkinData* SkinData() const override { return Source; }
  void PrepareSkinChange() override {
    std::string held;
    for (const auto& [name, index] : Earlier)
      if (index() != -1) held += " " + name;
    Log.push_back("prepare, still held:" + held);
  }
  void ApplySkinChange() override { Log.push_back("apply"); }
};

TEST_F(SkinControlBasesTest, TheSkinChangeReachesEverySkinnedControlByWhatItIs) {
  TskSkinButton* button = Place<TskSkinButton>(10, 10, 50, 30);
  TskSkinEdit* edit = Place<TskSkinEdit>(10, 50, 60, 20);
  auto* label = new TskSkinStdLabel(Form);
  label->SetParent(Form);
  label->SetSkinData(Data);
  auto* bevel = new TskSkinBevel(Form);
  bevel->SetParent(Form);
  bevel->SetSkinData(Data);
  auto* speed = new TGraphicProbe(Form);
  speed->SetParent(Form);
  speed->SetSkinData(Data);
  speed->SetBounds(100, 10, 50, 30);
  auto* stranger = new TStrangerControl(Form);
  stranger->SetParent(Form);
  stranger->Source = Data;
  auto* elsewhere = new TStrangerControl(Form);
  elsewhere->SetParent(Form);
  elsewhere->Source = new TskSkinData(Form);
  stranger->Earlier = {{"button", [=] { return button->SkinIndex(); }},
                       {"edit", [=] { return edit->SkinIndex(); }},
                       {"label", [=] { return label->SkinIndex(); }},
                       {"speed", [=] { return speed->SkinIndex(); }}};
  for (auto& [name, index] : stranger->Earlier) {
    if (name == "speed") speed->LookUpSkinIndex();
    if (name == "label") label->LookUpSkinIndex();
    EXPECT_NE(index(), -1) << name << " is skinned before the change";
  }
  ChangeSkin(1);
  EXPECT_EQ(stranger->Log, (std::vector<std::string>{"prepare, still held:", "apply"}));
  EXPECT_TRUE(elsewhere->Log.empty()) << "a control of another skin source is left alone";
  EXPECT_NE(edit->SkinIndex(), -1);
  EXPECT_NE(button->SkinIndex(), -1);
}

// The windowless twin sizes and paints as the windowed base does.
TEST_F(SkinControlBasesTest, AWindowlessControlFitsAndPaintsLikeAWindowedOne) {
  auto* graphic = new TGraphicProbe(Form);
  graphic->SetParent(Form);
  graphic->SetSkinData(Data);
  graphic->SetBounds(20, 20, 50, 30);
  HDC dc = GetDC(Form->Handle());
  UpdateWindow(Form->Handle());
  EXPECT_EQ(Rgb(GetPixel(dc, 20, 20)), 0xFF0000u);
  EXPECT_EQ(Rgb(GetPixel(dc, 69, 49)), 0x0000FFu);
  graphic->SkinDataName = "fixedbutton";
  graphic->SetBounds(20, 20, 200, 50);
  EXPECT_EQ(graphic->Width(), 75);
  EXPECT_EQ(graphic->Height(), 25);
  graphic->SkinDataName = "oddbutton";
  graphic->SetBounds(20, 20, 60, 40);
  EXPECT_EQ(graphic->Width(), 60);
  ReleaseDC(Form->Handle(), dc);
}
