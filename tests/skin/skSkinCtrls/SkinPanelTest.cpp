// The skinned panel, label and bevel on the reference skin (tests/skin/ReferenceSkin.h).
#include <string>
#include <vector>

#include "tests/skin/SkinControlFixture.h"

namespace {

// A panel that centres its controls in its top 25 pixels, as a tool bar with AdjustControls on.
class TCentringPanel : public TskSkinPanel {
 public:
  using TskSkinPanel::TskSkinPanel;
  bool ControlsCentringArea(TRect& area) override {
    area = {0, 0, Width(), 25};
    return true;
  }
};

class SkinPanelTest : public SkinControlTest {
 protected:
  // A panel without a skin: the plain look.
  TskSkinPanel* PlainPanel(int width = 150, int height = 150) {
    auto* panel = new TskSkinPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 10, width, height);
    return panel;
  }
};

}  // namespace

// The plain caption band is DefaultCaptionHeight (22) high: inside a one-pixel frame the
// children start at (1, 23), without a frame at (0, 22); with RibbonStyle the band is at the bottom.
TEST_F(SkinPanelTest, APlainCaptionBandMovesTheChildrenDown) {
  struct Case {
    TskSkinBorderStyle Border;
    bool Ribbon;
    TRect Client;
  };
  const Case cases[] = {{TskSkinBorderStyle::bvFrame, false, {1, 23, 149, 149}},
                        {TskSkinBorderStyle::bvNone, false, {0, 22, 150, 150}},
                        {TskSkinBorderStyle::bvRaised, true, {1, 1, 149, 127}}};
  for (const Case& c : cases) {
    TskSkinPanel* panel = PlainPanel();
    panel->SetBorderStyle(c.Border);
    panel->SetRibbonStyle(c.Ribbon);
    panel->SetCaptionMode(true);
    EXPECT_EQ(panel->AdjustedClientArea(), c.Client);
    delete panel;
  }
}

// Collapsing keeps the caption band and a pixel of frame: 22 + 1 = 23 of 150.
TEST_F(SkinPanelTest, RollUpCollapsesToTheCaptionAndExpandsToTheRememberedHeight) {
  TskSkinPanel* panel = PlainPanel();
  auto* child = new TPanel(Form);
  child->SetParent(panel);
  child->SetBounds(5, 30, 40, 40);
  panel->SetCaptionMode(true);
  int changes = 0;
  panel->OnChangeRollUpState = [&changes](TObject*) { ++changes; };
  panel->SetRollUpState(true);  // outside roll-up mode nothing happens
  EXPECT_FALSE(panel->RollUpState());
  panel->SetRollUpMode(true);
  panel->SetRollUpState(true);
  EXPECT_EQ(panel->Height(), 23);
  EXPECT_EQ(panel->RealHeight, 150);
  EXPECT_FALSE(child->Visible());
  panel->SetRollUpState(false);
  EXPECT_EQ(panel->Height(), 150);
  EXPECT_EQ(panel->RealHeight, -1);
  EXPECT_TRUE(child->Visible());
  EXPECT_EQ(changes, 2);
}

// AutoSize would fit the panel to its child (bottom 30 + 40 = 70) when the children come back;
// rolling refuses it, so the panel collapses to 23 and expands to the 150 it had.
TEST_F(SkinPanelTest, AutoSizeGivesWayWhileThePanelRolls) {
  TskSkinPanel* panel = PlainPanel();
  auto* child = new TPanel(Form);
  child->SetParent(panel);
  child->SetBounds(5, 30, 40, 40);
  panel->SetCaptionMode(true);
  panel->SetRollUpMode(true);
  panel->SetAutoSize(true);
  for (int round = 0; round < 2; ++round) {
    panel->SetRollUpState(true);
    EXPECT_EQ(panel->Height(), 23) << round;
    panel->SetRollUpState(false);
    EXPECT_EQ(panel->Height(), 150) << round;
    EXPECT_TRUE(child->Visible());
  }
}

// The constraints are set aside while collapsed and come back as they were, however often the
// panel rolls; leaving roll-up mode while collapsed expands it first.
TEST_F(SkinPanelTest, RollingUpKeepsTheSizeConstraintsAndLeavingRollUpModeExpands) {
  TskSkinPanel* panel = PlainPanel();
  panel->SetCaptionMode(true);
  panel->SetRollUpMode(true);
  TSizeConstraints* c = panel->Constraints();
  c->MinHeight = 100;
  c->MaxHeight = 300;
  c->MinWidth = 50;
  c->MaxWidth = 400;
  for (int round = 0; round < 2; ++round) {
    panel->SetRollUpState(true);
    EXPECT_EQ(panel->Height(), 23);
    EXPECT_EQ(c->MinHeight, 0);
    panel->SetRollUpState(false);
    EXPECT_EQ(c->MinHeight, 100) << round;
    EXPECT_EQ(c->MaxHeight, 300) << round;
    EXPECT_EQ(c->MinWidth, 50) << round;
    EXPECT_EQ(c->MaxWidth, 400) << round;
  }
  panel->SetRollUpState(true);
  panel->SetRollUpMode(false);
  EXPECT_FALSE(panel->RollUpState());
  EXPECT_EQ(panel->Height(), 150);
  EXPECT_EQ(c->MinHeight, 100);
  panel->SetRollUpState(true);  // no longer in roll-up mode
  EXPECT_EQ(panel->Height(), 150);
}

// Caption clicks count in the band as it is drawn, edges included: (1,1)-(149,22) at the top, or
// with RibbonStyle (1,128)-(149,149) at the bottom of a 150 x 150 panel.
TEST_F(SkinPanelTest, ACaptionClickTogglesTheCheckMarkWhereTheBandIsDrawn) {
  struct Case {
    bool Ribbon;
    int X, Y;
    bool Toggles;
  };
  const Case cases[] = {{false, 149, 22, true}, {false, 1, 1, true},    {false, 0, 10, false}, {false, 20, 23, false},
                        {true, 20, 130, true},  {true, 149, 149, true}, {true, 20, 10, false}, {true, 20, 127, false}};
  for (const Case& c : cases) {
    TskSkinPanel* panel = PlainPanel();
    panel->SetCaptionMode(true);
    panel->SetCheckedMode(true);
    panel->SetRibbonStyle(c.Ribbon);
    ClickAt(panel, c.X, c.Y);
    Application->ProcessMessages();
    EXPECT_EQ(panel->Checked(), c.Toggles) << c.Ribbon << " " << c.X << "," << c.Y;
    delete panel;
  }
}

TEST_F(SkinPanelTest, TheCheckMarkEnablesTheChildrenAndReportsEveryAssignment) {
  TskSkinPanel* panel = PlainPanel();
  panel->SetCheckedMode(true);
  auto* child = new TPanel(Form);
  child->SetParent(panel);
  int reports = 0;
  panel->OnChecked = [&reports](TObject*) { ++reports; };
  panel->SetChecked(false);
  EXPECT_FALSE(child->Enabled());
  panel->SetChecked(true);
  panel->SetChecked(true);
  EXPECT_TRUE(child->Enabled());
  EXPECT_EQ(reports, 3);
}

// A parent that centres its controls in an area from 0 to 25: a 21-pixel control gets the top
// 0 + 25 div 2 - 21 div 2 = 2, whatever top it asks for; so does a bevel of 10: 12 - 5 = 7.
TEST_F(SkinPanelTest, AControlInACentringParentIsCentredInItsArea) {
  auto* bar = new TCentringPanel(Form);
  bar->SetParent(Form);
  bar->SetBounds(10, 10, 200, 40);
  auto* button = Place<TskSkinButton>(5, 17, 60, 21, bar);
  EXPECT_EQ(button->Top(), 2);
  button->SetBounds(5, 0, 60, 21);
  EXPECT_EQ(button->Top(), 2);
  auto* bevel = new TskSkinBevel(Form);
  bevel->SetParent(bar);
  bevel->SetBounds(80, 30, 4, 10);
  EXPECT_EQ(bevel->Top(), 7);
}

// The skinned panel of 40 x 40: its 2-pixel edges 606060, the client tiled from the 10 x 10
// piece (first column A00000). Transparent, framed panels show what lies beneath them.
TEST_F(SkinPanelTest, ASkinnedPanelPaintsItsEdgesAndClientOrTheParentBeneath) {
  Form->SetColor(0x123456);
  auto* panel = Place<TskSkinPanel>(10, 10, 40, 40);
  EXPECT_EQ(WindowPixel(panel, 0, 0), 0x606060u);
  EXPECT_EQ(WindowPixel(panel, 2, 20), 0xA00000u);
  EXPECT_EQ(WindowPixel(panel, 39, 20), 0x606060u);
  EXPECT_EQ(panel->AdjustedClientArea(), (TRect{2, 2, 38, 38}));
  panel->SetBorderStyle(TskSkinBorderStyle::bvNone);
  panel->SetTransparentMode(true);
  EXPECT_EQ(WindowPixel(panel, 0, 0), Rgb(ColorToRGB(0x123456)));
  EXPECT_EQ(WindowPixel(panel, 20, 20), Rgb(ColorToRGB(0x123456)));
}

TEST_F(SkinPanelTest, APaintPanelHandsItsClientAreaToItsEvent) {
  auto* panel = new TskSkinPaintPanel(Form);
  panel->SetParent(Form);
  panel->SetSkinData(Data);
  panel->SetBounds(10, 10, 40, 40);
  std::vector<TRect> areas;
  panel->OnPanelPaint = [&areas](TCanvas* canvas, TRect r) {
    areas.push_back(r);
    canvas->Brush()->SetColor(0x00FF00);
    canvas->FillRect(r);
  };
  panel->Invalidate();
  EXPECT_EQ(WindowPixel(panel, 20, 20), 0x00FF00u);
  EXPECT_EQ(WindowPixel(panel, 0, 0), 0x606060u);
  ASSERT_FALSE(areas.empty());
  EXPECT_EQ(areas.back(), (TRect{2, 2, 38, 38}));
}

// ---- the label

// "stdlabel" writes Arial 16 bold in 0000C0; a label of another kind's description, or no skin,
// writes in DefaultFont; UseSkinColor off keeps Font's colour.
TEST_F(SkinPanelTest, ALabelTakesTheFontAndColourOfTheSkinsLabel) {
  struct Case {
    const char* Name;
    bool UseSkinFont, UseSkinColor;
    int32_t Index;
    uint32_t Text;
  };
  const Case cases[] = {{"stdlabel", true, true, 8, 0x0000C0},
                        {"stdlabel", true, false, 8, 0x008000},  // Font's colour
                        {"stdlabel", false, true, 8, 0x0000C0},  // Font's face, the skin's colour
                        {"oddlabel", true, true, -1, 0x800080},  // a button's description: no skin
                        {"no such", false, true, -1, 0x008000}};
  for (const Case& c : cases) {
    auto* label = new TskSkinStdLabel(Form);
    label->SetParent(Form);
    label->SetLeft(10);
    label->SetTop(10);
    label->SkinDataName = c.Name;
    label->UseSkinFont = c.UseSkinFont;
    label->UseSkinColor = c.UseSkinColor;
    label->Font()->SetColor(0x008000);
    label->DefaultFont()->SetColor(0x800080);
    label->DefaultFont()->SetHeight(30);
    label->SetCaption("WWWW");
    label->SetSkinData(Data);
    EXPECT_EQ(label->SkinIndex(), c.Index) << c.Name;
    EXPECT_TRUE(ShowsColour(Form, {10, 10, 10 + label->Width(), 10 + label->Height()}, c.Text))
        << c.Name << " " << c.UseSkinFont << c.UseSkinColor;
    // DefaultFont is 30 pixels high, the skin's 16, Font's the class library's 11.
    const bool tall = c.Index == -1 && c.UseSkinFont;
    EXPECT_EQ(label->Height() > 25, tall) << c.Name << " " << label->Height();
    delete label;
  }
}

TEST_F(SkinPanelTest, AnEmptyLabelMeasuresOneBlankAndADisabledOneIsEmbossed) {
  auto* label = new TskSkinStdLabel(Form);
  label->SetParent(Form);
  label->SetBounds(10, 10, 65, 17);
  label->SetCaption("");
  label->SetSkinData(Data);
  EXPECT_GT(label->Height(), 10);
  EXPECT_GT(label->Width(), 0);
  label->SetCaption("WWWW");
  label->SetEnabled(false);
  const TRect area{10, 10, 10 + label->Width() + 1, 10 + label->Height() + 1};
  // The skin colours' highlight FAFAFA one pixel down and right, its shadow 505050 in place.
  EXPECT_TRUE(ShowsColour(Form, area, 0xFAFAFA));
  EXPECT_TRUE(ShowsColour(Form, area, 0x505050));
  EXPECT_FALSE(ShowsColour(Form, area, 0x0000C0));
}

// ---- the bevel

// A lowered divider of shape bsTopLine, 100 x 10 at (10,10): the frame of (2,4,98,5), its upper
// line in the dark colour (004080 skinned, clBtnShadow plain) and its lower line in the light one
// (F0F000, clBtnHighlight), between x 2 and 98.
TEST_F(SkinPanelTest, ADividerBevelDrawsOneEtchedLineInTheSkinsColours) {
  Form->SetColor(0x123456);
  auto* bevel = new TskSkinBevel(Form);
  bevel->SetParent(Form);
  bevel->SetShape(bsTopLine);
  bevel->SetDividerMode(true);
  bevel->SetBounds(10, 10, 100, 10);
  auto pixel = [this](int x, int y) {
    HDC dc = GetDC(Form->Handle());
    UpdateWindow(Form->Handle());
    const uint32_t rgb = Rgb(GetPixel(dc, 10 + x, 10 + y));
    ReleaseDC(Form->Handle(), dc);
    return rgb;
  };
  const uint32_t ground = Rgb(ColorToRGB(0x123456));
  EXPECT_EQ(pixel(50, 4), RgbOf(clBtnShadow));
  EXPECT_EQ(pixel(50, 5), RgbOf(clBtnHighlight));
  bevel->SetSkinData(Data);  // recoloured at once
  EXPECT_EQ(pixel(2, 4), 0x004080u);
  EXPECT_EQ(pixel(97, 4), 0x004080u);
  EXPECT_EQ(pixel(98, 5), 0xF0F000u);
  EXPECT_EQ(pixel(3, 5), 0xF0F000u);
  EXPECT_EQ(pixel(1, 4), ground);
  EXPECT_EQ(pixel(99, 5), ground);
  EXPECT_EQ(pixel(50, 3), ground);
  EXPECT_EQ(pixel(50, 6), ground);
  // A lowered box without a skin: upper and left edges in the shadow, lower and right in the light.
  bevel->SetSkinData(nullptr);
  bevel->SetDividerMode(false);
  bevel->SetShape(bsBox);
  EXPECT_EQ(pixel(0, 5), RgbOf(clBtnShadow));
  EXPECT_EQ(pixel(50, 0), RgbOf(clBtnShadow));
  EXPECT_EQ(pixel(99, 5), RgbOf(clBtnHighlight));
  EXPECT_EQ(pixel(50, 9), RgbOf(clBtnHighlight));
}
