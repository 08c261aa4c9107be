// The skinned edit on the reference skin (tests/skin/ReferenceSkin.h): its look "edit" is
// 40 x 20 of 404080 with a white client (3,3,37,17), the active look the same in 804040; the
// variant's is 40 x 24 of 404080 ^ 404040 = 0000C0 with a client (3,3,37,21) of BFBFBF.
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinEditTest : public SkinControlTest {
 protected:
  TskSkinEdit* PlainEdit() {
    auto* edit = new TskSkinEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 10, 64, 21);
    return edit;
  }
  static int ClientWidth(TskSkinEdit* edit) {
    RECT r;
    GetClientRect(edit->Handle(), &r);
    return r.right - r.left;
  }
  static int ClientHeight(TskSkinEdit* edit) {
    RECT r;
    GetClientRect(edit->Handle(), &r);
    return r.bottom - r.top;
  }
};

}  // namespace

// Without a skin: a one-pixel clBtnShadow frame, a clBtnFace one inside it, then DefaultColor
// behind the text; the client area is the control less 2 pixels on every side.
TEST_F(SkinEditTest, APlainEditHasATwoPixelFrameAroundItsDefaultColour) {
  TskSkinEdit* edit = PlainEdit();
  edit->SetDefaultColor(0x00E0C0A0);
  EXPECT_EQ(edit->Height(), 21);
  EXPECT_EQ(ClientWidth(edit), 60);
  EXPECT_EQ(ClientHeight(edit), 17);
  struct Case {
    int X, Y;
    uint32_t Rgb;
  };
  const Case cases[] = {{0, 0, RgbOf(clBtnShadow)},  {63, 20, RgbOf(clBtnShadow)}, {1, 1, RgbOf(clBtnFace)},
                        {62, 19, RgbOf(clBtnFace)},  {2, 2, 0xA0C0E0},              {61, 18, 0xA0C0E0}};
  for (const Case& c : cases) EXPECT_EQ(FramePixel(edit, c.X, c.Y), c.Rgb) << c.X << "," << c.Y;
}

// SKM_ISSKINNED with a device context paints the whole control there and answers 0x3233; with
// none it is left unanswered.
TEST_F(SkinEditTest, AskedWhetherSkinnedItPaintsItselfIntoTheContextGiven) {
  TskSkinEdit* edit = PlainEdit();
  EXPECT_EQ(SendMessage(edit->Handle(), SKM_ISSKINNED, 0, 0), 0);
  TBitmap copy;
  copy.SetSize(64, 21);
  EXPECT_EQ(SendMessage(edit->Handle(), SKM_ISSKINNED, reinterpret_cast<WPARAM>(copy.Canvas()->Handle()), 0),
            0x3233);
  EXPECT_EQ(Rgb(GetPixel(copy.Canvas()->Handle(), 0, 0)), RgbOf(clBtnShadow));
  EXPECT_EQ(Rgb(GetPixel(copy.Canvas()->Handle(), 1, 1)), RgbOf(clBtnFace));
  EXPECT_EQ(Rgb(GetPixel(copy.Canvas()->Handle(), 5, 5)), RgbOf(clWindow));
}

// Skinned, 64 wide: the 40-px look keeps its 3-px edges and tiles its middle, the height is the
// look's 20 whatever was asked, the client is (3,3,61,17) and white; focus shows the active look.
// The variant refits the edit to 24 and recolours it.
TEST_F(SkinEditTest, ASkinnedEditTakesTheLooksHeightFrameAndClientAndFollowsASkinChange) {
  TskSkinEdit* edit = Place<TskSkinEdit>(10, 10, 64, 30);
  EXPECT_EQ(edit->Height(), 20);
  EXPECT_EQ(ClientWidth(edit), 58);
  EXPECT_EQ(ClientHeight(edit), 14);
  struct Case {
    int X, Y;
    uint32_t Rgb;
  };
  const Case normal[] = {{0, 0, 0x404080}, {63, 19, 0x404080}, {2, 10, 0x404080}, {61, 10, 0x404080},
                         {3, 3, 0xFFFFFF}, {60, 16, 0xFFFFFF}};
  for (const Case& c : normal) EXPECT_EQ(FramePixel(edit, c.X, c.Y), c.Rgb) << c.X << "," << c.Y;
  edit->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(FramePixel(edit, 0, 0), 0x804040u);
  EXPECT_EQ(FramePixel(edit, 63, 19), 0x804040u);
  Form->SetFocus();
  Application->ProcessMessages();
  ChangeSkin(1);
  EXPECT_EQ(edit->Height(), 24);
  EXPECT_EQ(ClientHeight(edit), 18);
  EXPECT_EQ(FramePixel(edit, 0, 0), 0x0000C0u);
  EXPECT_EQ(FramePixel(edit, 63, 23), 0x0000C0u);
  EXPECT_EQ(FramePixel(edit, 10, 10), 0xBFBFBFu);
  ChangeSkin(0);
  EXPECT_EQ(edit->Height(), 20);
}

// A label and a bevel take part in the form's skin change as the windowed controls do.
TEST_F(SkinEditTest, ASkinChangeReachesLabelsAndBevelsToo) {
  auto* bevel = new TskSkinBevel(Form);
  bevel->SetParent(Form);
  bevel->SetSkinData(Data);
  EXPECT_EQ(Rgb(ColorToRGB(bevel->LightColor())), 0xF0F000u);
  ChangeSkin(1);
  EXPECT_EQ(Rgb(ColorToRGB(bevel->LightColor())), 0xF0F000u ^ 0x404040u);
  auto* label = new TskSkinStdLabel(Form);
  label->SetParent(Form);
  label->SetSkinData(Data);
  EXPECT_EQ(label->SkinIndex(), Data->IndexOfControl("stdlabel"));
  ChangeSkin(0);
  EXPECT_NE(label->SkinIndex(), -1);
}
