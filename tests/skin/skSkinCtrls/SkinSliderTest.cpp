// The skinned slider. Default geometry (150 x 40, built-in pictures: thumb 9 x 17 per state,
// ruler 10 x 8): the ruler is W - 12 = 138 long at x 6; the thumb (17) is higher than the ruler
// (8), so the thumb's top is 6, the ruler's 6 + (17 - 8) div 2 = 10 and the ticks start at
// 6 + 17 + 1 = 24; the track is 138 - 9 = 129 long. On the reference skin the ruler is
// (0,100,20,106) with 3-pixel edges, the thumb (20,100,38,115) two 9 x 15 states, 0040FF and
// FF4000 with a magenta bottom row, the ground EEEEEE: the thumb's top is 6, the ruler's
// 6 + (15 - 6) div 2 = 10.
#include <memory>
#include <string>

#include "platform/classlib/Filer.h"
#include "platform/classlib/FormBinding.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinSliderTest : public SkinControlTest {
 public:
  void Changed(TObject*) { ++ChangedCount; }

 protected:
  TskSkinSlider* Slider(bool skinned) {
    auto* slider = new TskSkinSlider(Form);
    slider->SetParent(Form);
    if (skinned) slider->SetSkinData(Data);
    slider->SetBounds(10, 10, 150, 40);
    slider->OnChanged = TNotifyEvent::Bind<&SkinSliderTest::Changed>(this);
    return slider;
  }
  // Slider "S" on a new form "Root" that the test writes out as form data and deletes.
  static TskSkinSlider* SliderOnRoot(TForm*& root) {
    RegisterSkinCtrlsClasses();
    root = new TForm(Application);
    root->SetName("Root");
    auto* slider = new TskSkinSlider(root);
    slider->SetName("S");
    slider->SetParent(root);
    return slider;
  }
  int ChangedCount = 0;
};

}  // namespace

TEST_F(SkinSliderTest, TheDefaultSliderLaysOutRulerThumbAndTicksFromItsPictures) {
  TskSkinSlider* slider = Slider(false);
  EXPECT_EQ(slider->RulerPoint().x, 6);
  EXPECT_EQ(slider->RulerPoint().y, 10);
  EXPECT_EQ(slider->RulerSize().cx, 138);
  EXPECT_EQ(slider->RulerSize().cy, 8);
  EXPECT_EQ(slider->ThumbRect(), (TRect{6, 6, 15, 23}));
  EXPECT_EQ(slider->TickArea().top, 24);
  EXPECT_EQ(slider->TrackLength(), 129);
  // 129 x 50 / 100 = 64.5: halves go to even, 64.
  slider->SetValue(50);
  EXPECT_EQ(slider->ThumbRect().left, 70);
  TskSkinSlider* skinned = Slider(true);
  EXPECT_EQ(skinned->RulerPoint().y, 10);
  EXPECT_EQ(skinned->ThumbRect(), (TRect{6, 6, 15, 21}));
  EXPECT_EQ(WindowPixel(skinned, 10, 12), 0x0040FFu);
  EXPECT_EQ(WindowPixel(skinned, 10, 20), 0xEEEEEEu);  // the thumb's magenta row is not drawn
  EXPECT_EQ(WindowPixel(skinned, 100, 2), 0xEEEEEEu);
  // Ruler: its 3-pixel left edge from x 6, the tiled middle after it.
  EXPECT_EQ(WindowPixel(skinned, 100, 12), 0x909090u);
  EXPECT_EQ(WindowPixel(skinned, 143, 12), 0x707070u);
}

// Ticks: 0..20 by 1 on 129 pixels: 129 div 20 = 6 >= 4, one per value, 21, the ends 5 long;
// 0..360 by 15: 24 spaces of 5 pixels, 25 ticks.
TEST_F(SkinSliderTest, TicksStandAtEveryStepThatLeavesFourPixelsBetweenThem) {
  TskSkinSlider* slider = Slider(false);
  slider->SetMaxValue(20);
  slider->SetIncrement(1);
  auto ticks = slider->Ticks(1, 3, 5);
  ASSERT_EQ(ticks.size(), 21u);
  EXPECT_EQ(ticks.front(), (std::pair<int32_t, int32_t>{0, 5}));
  EXPECT_EQ(ticks[1], (std::pair<int32_t, int32_t>{1, 3}));
  EXPECT_EQ(ticks.back(), (std::pair<int32_t, int32_t>{20, 5}));
  slider->SetMaxValue(360);
  slider->SetIncrement(15);
  EXPECT_EQ(slider->Ticks(15, 3, 5).size(), 25u);
}

// Keys step by Increment from the value rounded to it (halves to even: 35 by 10 goes up to 50,
// 25 to 30), Page Up and Page Down as the arrows, Home and End to the limits; every handled key
// fires OnChanged.
TEST_F(SkinSliderTest, KeysStepFromTheValueRoundedToTheIncrement) {
  struct Case {
    int Start;
    WORD Key;
    int Value;
  };
  const Case cases[] = {{35, VK_RIGHT, 50}, {25, VK_RIGHT, 30},   {35, VK_LEFT, 30},  {35, VK_HOME, 0},
                        {35, VK_END, 100},  {100, VK_RIGHT, 100}, {35, VK_PRIOR, 50}, {35, VK_NEXT, 30}};
  TskSkinSlider* slider = Slider(false);
  slider->SetFocus();
  for (const Case& c : cases) {
    slider->SetValue(c.Start);
    const int before = ChangedCount;
    Press(c.Key);
    Application->ProcessMessages();
    EXPECT_EQ(slider->Value(), c.Value) << c.Start << " " << c.Key;
    EXPECT_EQ(ChangedCount, before + 1);
  }
}

// A press on the ruler right of the thumb steps at once, then every 400 ms while the pointer
// stays right of the thumb; the release fires OnChanged once.
TEST_F(SkinSliderTest, APressOnTheRulerPagesEvery400Milliseconds) {
  TskSkinSlider* slider = Slider(false);
  TTestClock clock;
  PressMouse(slider, 120, 14);
  EXPECT_EQ(slider->Value(), 10);
  clock.Run(399);
  EXPECT_EQ(slider->Value(), 10);
  clock.Run(1);
  EXPECT_EQ(slider->Value(), 20);
  clock.Run(800);
  EXPECT_EQ(slider->Value(), 40);
  EXPECT_EQ(ChangedCount, 0);
  ReleaseMouse(slider, 120, 14);
  EXPECT_EQ(ChangedCount, 1);
  clock.Run(800);
  EXPECT_EQ(slider->Value(), 40);
}

// The range refuses min >= max, also as the minimum set alone; a narrower range narrows the
// increment.
TEST_F(SkinSliderTest, AnEmptyRangeIsRefused) {
  TskSkinSlider* slider = Slider(false);
  slider->SetMinValue(100);
  EXPECT_EQ(slider->MinValue(), 0);
  slider->SetMaxValue(5);
  EXPECT_EQ(slider->Increment(), 5);
  slider->SetMaxValue(0);
  EXPECT_EQ(slider->MaxValue(), 5);
  EXPECT_LE(slider->Value(), 5);
}

// The built-in pictures, drawn by tools/sliderart, on a slider of ground 336633 at Value 50.
// Colours: face D4D0C8, light FFFFFF, shadow 808080, dark 404040; magenta is transparent.
// Ruler picture (10 x 8, groove in rows 1..5): row 1 shadow, row 2 dark, row 3 light, row 4
// face, row 5 light; column 0 shadow (rows 1..4), column 9 light; the middle columns 2..7 as
// said. The 138-px strip: picture columns 0..7 at 0..7, then 6-px pieces of columns 2..7, the
// last (A = 134, n = 22, r = 2) columns 6..9 at 134..137. Thumb state (9 x 17): light top row
// and left edge, dark right edge, face inside (shadow in the second state); a point of rows
// 12..16, row 12 + k from column k to 8 - k.
// Horizontal (150 x 40): strip at (6, 10), thumb at 6 + round(64.5) = 70, top 6.
// Vertical (40 x 150): the ruler picture turned (groove in columns 1..5); the thumb 19 x 9
// (column 0 ground, body 1..14, point 14..18, column 14 + k from row k to 8 - k) is wider than
// the ruler (8): thumb left 6, ruler left 6 + 11 div 2 = 11, ruler top 6; the thumb's top is
// 150 - 6 - 9 - 64 = 71. The vertical slider is turned while its window exists: the ruler must
// be laid out for the height the turn gives it (138 long), not the old 40.
TEST_F(SkinSliderTest, ThePlainLookDrawsTheBuiltInPictures) {
  struct Case {
    bool Vertical, Disabled;
    int X, Y;
    uint32_t Rgb;
    const char* What;
  };
  constexpr uint32_t G = 0x336633, F = 0xD4D0C8, L = 0xFFFFFF, S = 0x808080, D = 0x404040;
  const Case cases[] = {
      {false, false, 100, 10, G, "ruler row 0: ground"},
      {false, false, 100, 11, S, "ruler row 1"},
      {false, false, 100, 12, D, "ruler row 2"},
      {false, false, 100, 13, L, "ruler row 3"},
      {false, false, 100, 14, F, "ruler row 4"},
      {false, false, 100, 15, L, "ruler row 5"},
      {false, false, 100, 16, G, "ruler row 6: ground"},
      {false, false, 6, 12, S, "strip 0: the left edge"},
      {false, false, 7, 14, F, "strip 1, row 4"},
      {false, false, 142, 12, F, "strip 136: picture column 8"},
      {false, false, 143, 12, L, "strip 137: the right edge"},
      {false, false, 70, 6, L, "thumb top left"},
      {false, false, 78, 6, D, "thumb top right"},
      {false, false, 74, 12, F, "thumb face over the ruler"},
      {false, false, 71, 19, L, "point row 13, column 1"},
      {false, false, 70, 19, G, "beside the point"},
      {false, false, 74, 22, D, "the point's tip"},
      {false, false, 73, 22, G, "beside the tip"},
      {false, true, 74, 12, S, "second state's face"},
      {false, true, 70, 6, L, "second state's top left"},
      {true, false, 11, 106, G, "ruler column 0: ground"},
      {true, false, 12, 106, S, "ruler column 1"},
      {true, false, 13, 106, D, "ruler column 2"},
      {true, false, 14, 106, L, "ruler column 3"},
      {true, false, 15, 106, F, "ruler column 4"},
      {true, false, 16, 106, L, "ruler column 5"},
      {true, false, 13, 143, L, "strip row 137: the bottom edge"},
      {true, false, 6, 75, G, "thumb column 0: ground"},
      {true, false, 6, 79, G, "the thumb's bottom left"},
      {true, false, 7, 71, L, "thumb column 1"},
      {true, false, 8, 79, D, "thumb bottom row"},
      {true, false, 12, 75, F, "thumb face over the ruler"},
      {true, false, 21, 72, L, "point column 15, row 1"},
      {true, false, 24, 75, D, "the point's tip"},
      {true, false, 24, 74, G, "beside the tip"},
      {true, true, 12, 75, S, "second state's face"},
  };
  for (const Case& c : cases) {
    TskSkinSlider* slider = Slider(false);
    slider->SetColor(static_cast<TColor>(0x336633));
    if (c.Vertical) slider->SetOrientation(soVertical);
    slider->SetValue(50);
    slider->SetEnabled(!c.Disabled);
    EXPECT_EQ(WindowPixel(slider, c.X, c.Y), c.Rgb) << c.What;
    delete slider;
  }
}

namespace {

// A picture of `w` x `h` whose left half is `left` and right half `right` (0xRRGGBB), over a
// magenta bottom row, the colour transparent drawing leaves out.
TBitmap* HalvesPicture(int w, int h, uint32_t left, uint32_t right) {
  auto* b = new TBitmap;
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  auto colour = [](uint32_t rgb) { return static_cast<TColor>(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)); };
  b->Canvas()->Brush()->SetColor(colour(left));
  b->Canvas()->FillRect({0, 0, w / 2, h});
  b->Canvas()->Brush()->SetColor(colour(right));
  b->Canvas()->FillRect({w / 2, 0, w, h});
  b->Canvas()->Brush()->SetColor(static_cast<TColor>(0xFF00FF));
  b->Canvas()->FillRect({0, h - 1, w, h});
  return b;
}

}  // namespace

// A thumb picture of 12 x 11, two states of 6 (green, red): the thumb (11) is higher than the
// ruler (8), so it stands at (6, 6) 6 wide and the ruler's top is 6 + 3 div 2 = 7. With one state
// the whole picture is the thumb, 12 wide, red from x 12. Giving nullptr brings back the built-in
// 9 x 17 thumb and drops soThumbOpaque, which only a picture of the user's own may want.
TEST_F(SkinSliderTest, AUserPictureReplacesTheBuiltInOneUntilItIsTakenBack) {
  TskSkinSlider* slider = Slider(false);
  std::unique_ptr<TBitmap> thumb(HalvesPicture(12, 11, 0x00C000, 0xC00000));
  slider->SetImage(0, thumb.get());
  EXPECT_EQ(slider->UserImages(), 1);
  EXPECT_EQ(slider->ThumbRect(), (TRect{6, 6, 12, 17}));
  EXPECT_EQ(slider->RulerPoint().y, 7);
  EXPECT_EQ(WindowPixel(slider, 8, 8), 0x00C000u);
  slider->SetNumThumbStates(1);
  EXPECT_EQ(slider->ThumbRect(), (TRect{6, 6, 18, 17}));
  EXPECT_EQ(WindowPixel(slider, 8, 8), 0x00C000u);
  EXPECT_EQ(WindowPixel(slider, 15, 8), 0xC00000u);
  slider->SetNumThumbStates(3);
  EXPECT_EQ(slider->NumThumbStates(), 1);
  slider->SetNumThumbStates(2);
  slider->SetOptions(slider->Options() | (1u << soThumbOpaque) | (1u << soRulerOpaque));
  slider->SetImage(0, nullptr);
  EXPECT_EQ(slider->UserImages(), 0);
  EXPECT_EQ(slider->ThumbRect(), (TRect{6, 6, 15, 23}));
  EXPECT_EQ(slider->Options() & (1u << soThumbOpaque), 0u);
  EXPECT_NE(slider->Options() & (1u << soRulerOpaque), 0u);
}

// The built-in ruler picture is 10 long: an edge is taken only while two of it stay below 10,
// and never below 0, where the middle piece would be longer than the picture.
TEST_F(SkinSliderTest, TheEdgeSizeStaysBelowHalfTheRulerPicture) {
  TskSkinSlider* slider = Slider(false);
  const std::pair<int32_t, int32_t> steps[] = {{4, 4}, {5, 4}, {-1, 4}, {0, 0}, {2, 2}};
  for (const auto& [asked, kept] : steps) {
    slider->SetEdgeSize(asked);
    EXPECT_EQ(slider->EdgeSize(), kept) << asked;
    EXPECT_EQ(slider->RulerSize().cx, 138) << asked;
  }
}

// The plain look's thumb states and ruler edge go through form data like the other settings.
TEST_F(SkinSliderTest, FormDataKeepsTheThumbStatesAndTheEdge) {
  TForm* root = nullptr;
  auto* slider = SliderOnRoot(root);
  slider->SetNumThumbStates(1);
  slider->SetEdgeSize(3);
  const std::string text = TWriter::WriteRootComponent(root);
  EXPECT_NE(text.find("NumThumbStates = 1"), std::string::npos) << text;
  EXPECT_NE(text.find("EdgeSize = 3"), std::string::npos) << text;
  delete root;

  auto* read = new TForm(Application);
  TReader::ReadRootComponent(read, text);
  auto* back = dynamic_cast<TskSkinSlider*>(read->FindComponent("S"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->NumThumbStates(), 1);
  EXPECT_EQ(back->EdgeSize(), 3);
  delete read;
}

// The user's pictures travel in form data with the UserImages byte: here the horizontal thumb
// (bit 0, 12 x 11 in green and red halves) and the vertical ruler (bit 3, 8 x 10 blue): 1 + 8 = 9.
// The built-in pictures are not written. Read back, the thumb lays out as the user's (6 wide,
// 11 high, the ruler's top 7) and shows its green; the vertical ruler keeps its blue.
TEST_F(SkinSliderTest, FormDataKeepsTheUsersPicturesAndOnlyThose) {
  TForm* root = nullptr;
  auto* slider = SliderOnRoot(root);
  std::unique_ptr<TBitmap> thumb(HalvesPicture(12, 11, 0x00C000, 0xC00000));
  std::unique_ptr<TBitmap> ruler(HalvesPicture(8, 10, 0x0000C0, 0x0000C0));
  slider->SetImage(0, thumb.get());
  slider->SetImage(3, ruler.get());
  const std::string text = TWriter::WriteRootComponent(root);
  for (const char* stored : {"ImageHThumb.Data = <", "ImageVRuler.Data = <", "UserImages = 9"})
    EXPECT_NE(text.find(stored), std::string::npos) << stored << " in\n" << text;
  for (const char* left : {"ImageHRuler", "ImageVThumb"}) EXPECT_EQ(text.find(left), std::string::npos) << left;
  delete root;

  auto* form = new TForm(Application);
  TReader::ReadRootComponent(form, text);
  auto* back = dynamic_cast<TskSkinSlider*>(form->FindComponent("S"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->UserImages(), 9);
  EXPECT_EQ(back->ThumbRect(), (TRect{6, 6, 12, 17}));
  EXPECT_EQ(back->RulerPoint().y, 7);
  EXPECT_EQ(back->Image(3)->Width(), 8);
  EXPECT_EQ(back->Image(3)->Canvas()->Pixels(2, 2), static_cast<TColor>(0xC00000));  // blue as 0x00BBGGRR
  EXPECT_EQ(back->Image(1)->Width(), 10) << "the built-in horizontal ruler";
  EXPECT_EQ(TWriter::WriteRootComponent(form), text) << "written again, the same text";
  back->SetParent(Form);
  back->SetBounds(10, 10, 150, 40);
  EXPECT_EQ(WindowPixel(back, 8, 8), 0x00C000u);
  delete form;
}

// Form data written before pictures could be stored reads as it did: no user pictures. Damaged
// picture data or a UserImages beyond the four pictures is a read error at its line.
TEST_F(SkinSliderTest, FormDataWithoutPicturesOrWithDamagedOnesReadsAsBefore) {
  RegisterSkinCtrlsClasses();
  struct Case {
    const char* Body;
    const char* Error;  // nullptr: read
    uint8_t UserImages;
  } cases[] = {
      {"MinValue = 0 MaxValue = 360 Increment = 15 Options = [soShowFocus, soShowPoints]", nullptr, 0},
      {"UserImages = 4", nullptr, 4},
      {"UserImages = 16", "Line 2: property UserImages: Invalid property value: a set of the pictures 0 to 3 expected",
       0},
      {"UserImages = -1", "Line 2: property UserImages: Invalid property value: a set of the pictures 0 to 3 expected",
       0},
      {"ImageVThumb.Data = <0A000000 424D>",
       "Line 2: property ImageVThumb.Data: Bitmap data of 2 bytes gives its size as 10", 0},
      {"ImageVThumb.Data = <02000000 424D>", "Line 2: property ImageVThumb.Data: Bitmap image is not valid", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    auto* form = new TForm(Application);
    const std::string text = std::string("Root : TForm {\n  S : TskSkinSlider { ") + c.Body + " }\n}\n";
    if (c.Error) {
      try {
        TReader::ReadRootComponent(form, text);
        ADD_FAILURE() << "no error";
      } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), c.Error);
      }
    } else {
      TReader::ReadRootComponent(form, text);
      auto* slider = dynamic_cast<TskSkinSlider*>(form->FindComponent("S"));
      ASSERT_NE(slider, nullptr);
      EXPECT_EQ(slider->UserImages(), c.UserImages);
      EXPECT_EQ(slider->Image(0)->Width(), 18) << "the built-in thumb";
    }
    delete form;
  }
}

namespace {

// A form whose handler draws the slider's points: a red bar in the tick area.
class TPointsForm : public TForm {
 public:
  CLASS_INFO(TPointsForm, TForm)
  using TForm::TForm;
  int Drawn = 0;
  void DrawPoints(TObject* sender) {
    ++Drawn;
    TCanvas* canvas = static_cast<TskSkinSlider*>(sender)->Canvas();
    canvas->Brush()->SetColor(static_cast<TColor>(0x0000FF));
    canvas->FillRect({40, 26, 60, 30});
  }
  void RegisterHandlers(THandlerTable& table) override { BIND_HANDLERS(table, DrawPoints); }
};

}  // namespace

// The slider's own ticks hang from y 24 below the ruler, the first at 6 + 9 div 2 = 10, 5 long. A
// handler that form data names in OnDrawPoints draws in their place: its red bar shows where the
// ticks would be, the tick at x 10 does not. Without the handler the tick is back.
TEST_F(SkinSliderTest, OnDrawPointsFromFormDataDrawsInPlaceOfTheTicks) {
  RegisterSkinCtrlsClasses();
  RegisterClasses<TPointsForm>();
  auto* root = new TPointsForm(Application);
  TReader::ReadRootComponent(root, "Root : TPointsForm { S : TskSkinSlider { OnDrawPoints = @DrawPoints } }");
  auto* slider = dynamic_cast<TskSkinSlider*>(root->FindComponent("S"));
  ASSERT_NE(slider, nullptr);
  EXPECT_NE(TWriter::WriteRootComponent(root).find("OnDrawPoints = @DrawPoints"), std::string::npos);
  slider->SetParent(Form);
  slider->SetBounds(10, 10, 150, 40);
  slider->SetColor(static_cast<TColor>(0x336633));
  EXPECT_EQ(WindowPixel(slider, 50, 28), 0xFF0000u);
  EXPECT_EQ(WindowPixel(slider, 10, 26), 0x336633u);
  EXPECT_GT(root->Drawn, 0);
  slider->OnDrawPoints = {};
  slider->Invalidate();
  EXPECT_EQ(WindowPixel(slider, 10, 26), 0x000000u);
  EXPECT_EQ(WindowPixel(slider, 50, 28), 0x336633u);
  delete root;
}

// A control inside the slider paints the slider as its background: that copy shows the thumb at
// rest, in its first state (face D4D0C8), while the slider itself shows it pressed (face 808080)
// under the mouse. At Value 50 the thumb stands at 70..78, its face at (74, 12); the control at
// x 60 sees it at (14, 12).
TEST_F(SkinSliderTest, ACopyOfTheSliderShowsItsThumbAtRest) {
  TskSkinSlider* slider = Slider(false);
  slider->SetValue(50);
  PressMouse(slider, 74, 12);
  EXPECT_EQ(WindowPixel(slider, 74, 12), 0x808080u);
  auto* inside = new TGraphicControl(Form);
  inside->SetParent(slider);
  inside->SetBounds(60, 0, 30, 30);
  TBitmap copy;
  copy.SetPixelFormat(pf24bit);
  copy.SetSize(30, 30);
  DrawParentBackground(inside, copy.Canvas());
  EXPECT_EQ(RgbOf(copy.Canvas()->Pixels(14, 12)), 0xD4D0C8u);
  delete inside;
  ReleaseMouse(slider, 74, 12);
  EXPECT_EQ(WindowPixel(slider, 74, 12), 0xD4D0C8u);
}
