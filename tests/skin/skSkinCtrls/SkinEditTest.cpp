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
  // A point of the whole window (its frame included) on the screen.
  static POINT WindowPoint(TWinControl* control, int x, int y) {
    RECT r;
    GetWindowRect(control->Handle(), &r);
    return {r.left + x, r.top + y};
  }
  static LRESULT HitAt(TWinControl* control, int x, int y) {
    const POINT p = WindowPoint(control, x, y);
    return SendMessage(control->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  }
  static void MouseAt(TWinControl* control, int x, int y, TMouseInput action) {
    DeliverMouseInput(WindowPoint(control, x, y), action, action == TMouseInput::Move ? 0 : VK_LBUTTON);
    Application->ProcessMessages();
  }
};

// Counts the clicks of the push button and of the two image buttons.
struct TEditClicks {
  int Button = 0, Left = 0, Right = 0;
  void OnButton(TObject*) { ++Button; }
  void OnLeft(TObject*) { ++Left; }
  void OnRight(TObject*) { ++Right; }
  void Bind(TskSkinEdit* edit) {
    edit->OnButtonClick = TNotifyEvent::Bind<&TEditClicks::OnButton>(this);
    edit->OnLeftButtonClick = TNotifyEvent::Bind<&TEditClicks::OnLeft>(this);
    edit->OnRightButtonClick = TNotifyEvent::Bind<&TEditClicks::OnRight>(this);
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
  const Case cases[] = {{0, 0, RgbOf(clBtnShadow)}, {63, 20, RgbOf(clBtnShadow)},
                        {1, 1, RgbOf(clBtnFace)},   {62, 19, RgbOf(clBtnFace)},
                        {2, 2, 0xA0C0E0},           {61, 18, 0xA0C0E0}};
  for (const Case& c : cases) EXPECT_EQ(FramePixel(edit, c.X, c.Y), c.Rgb) << c.X << "," << c.Y;
}

// SKM_ISSKINNED with a device context paints the whole control there and answers 0x3233; with
// none it is left unanswered.
TEST_F(SkinEditTest, AskedWhetherSkinnedItPaintsItselfIntoTheContextGiven) {
  TskSkinEdit* edit = PlainEdit();
  EXPECT_EQ(SendMessage(edit->Handle(), SKM_ISSKINNED, 0, 0), 0);
  TBitmap copy;
  copy.SetSize(64, 21);
  EXPECT_EQ(SendMessage(edit->Handle(), SKM_ISSKINNED, reinterpret_cast<WPARAM>(copy.Canvas()->Handle()), 0), 0x3233);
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
  const Case normal[] = {{0, 0, 0x404080},   {63, 19, 0x404080}, {2, 10, 0x404080},
                         {61, 10, 0x404080}, {3, 3, 0xFFFFFF},   {60, 16, 0xFFFFFF}};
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

// Plain, 100 x 24 with ButtonMode: the button is the square (76,0,100,24) at the right end, the
// two-pixel frame runs round (0,0,76,24) and the text lies in (2,2,74,22), so the client is
// 72 x 20. The button answers hit 6, the frame around the text 7, the text the client's 1.
// Normal: frame clBtnShadow, fill clBtnFace; hot: frame 000080, fill B6BDD2 (182,189,210);
// pressed: frame 000080, fill 8593B5 (133,147,181).
TEST_F(SkinEditTest, APlainButtonEditHasASquareButtonAtItsRightEnd) {
  TskSkinEdit* edit = PlainEdit();
  TEditClicks clicks;
  clicks.Bind(edit);
  edit->SetButtonMode(true);
  edit->SetBounds(10, 10, 100, 24);
  EXPECT_EQ(edit->ButtonRect(), (TRect{76, 0, 100, 24}));
  EXPECT_EQ(edit->TextRect(), (TRect{2, 2, 74, 22}));
  EXPECT_EQ(ClientWidth(edit), 72);
  EXPECT_EQ(ClientHeight(edit), 20);
  struct HitCase {
    int X, Y;
    LRESULT Hit;
  };
  const HitCase hits[] = {{88, 12, HTHSCROLL}, {76, 0, HTHSCROLL}, {99, 23, HTHSCROLL},
                          {75, 12, HTVSCROLL}, {1, 1, HTVSCROLL},  {10, 10, HTCLIENT}};
  for (const HitCase& c : hits) EXPECT_EQ(HitAt(edit, c.X, c.Y), c.Hit) << c.X << "," << c.Y;

  struct PixelCase {
    int X, Y;
    uint32_t Rgb;
  };
  const PixelCase normal[] = {{75, 12, RgbOf(clBtnShadow)},
                              {74, 12, RgbOf(clBtnFace)},
                              {76, 0, RgbOf(clBtnShadow)},
                              {99, 23, RgbOf(clBtnShadow)},
                              {88, 12, RgbOf(clBtnFace)}};
  for (const PixelCase& c : normal) EXPECT_EQ(FramePixel(edit, c.X, c.Y), c.Rgb) << c.X << "," << c.Y;
  MouseAt(edit, 88, 12, TMouseInput::Move);
  EXPECT_TRUE(edit->ButtonHot());
  EXPECT_EQ(FramePixel(edit, 76, 0), 0x000080u);
  EXPECT_EQ(FramePixel(edit, 88, 12), 0xB6BDD2u);
  MouseAt(edit, 88, 12, TMouseInput::Down);
  EXPECT_TRUE(edit->ButtonDown());
  EXPECT_EQ(FramePixel(edit, 88, 12), 0x8593B5u);
  EXPECT_EQ(clicks.Button, 0);
  MouseAt(edit, 88, 12, TMouseInput::Up);
  EXPECT_EQ(clicks.Button, 1);
  EXPECT_FALSE(edit->ButtonDown());
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(FramePixel(edit, 88, 12), 0xB6BDD2u);
  // Into the text: the button is no longer hot.
  MouseAt(edit, 20, 12, TMouseInput::Move);
  EXPECT_FALSE(edit->ButtonHot());
  EXPECT_EQ(FramePixel(edit, 88, 12), RgbOf(clBtnFace));
  EXPECT_EQ(clicks.Left + clicks.Right, 0);
}

// "buttonedit", 64 wide: D = 64 - 40 = 24. The text is the client (3,3,23,17) widened by D to
// (3,3,47,17); the button (24,3,37,17) lies in the 16-px right edge (24 >= 40 - 16), so it moves
// by D to (48,3,61,17). The right edge draws picture columns 124..139 at x 48..63, so the normal
// button shows the look's white client: (50,5) is picture (126,45). Hot copies the 12 x 8 piece
// FFFF40 to (48,3)..(60,11), pressed 808010; (60,5) stays white.
TEST_F(SkinEditTest, ASkinnedButtonEditDrawsItsButtonStatesOverTheRightEdge) {
  auto* edit = new TskSkinEdit(Form);
  edit->SkinDataName = "buttonedit";
  edit->SetButtonMode(true);
  edit->SetParent(Form);
  edit->SetSkinData(Data);
  edit->SetBounds(10, 10, 64, 30);
  TEditClicks clicks;
  clicks.Bind(edit);
  EXPECT_EQ(edit->Height(), 20);
  EXPECT_EQ(edit->TextRect(), (TRect{3, 3, 47, 17}));
  EXPECT_EQ(edit->ButtonRect(), (TRect{48, 3, 61, 17}));
  EXPECT_EQ(ClientWidth(edit), 44);
  EXPECT_EQ(HitAt(edit, 50, 5), HTHSCROLL);
  EXPECT_EQ(HitAt(edit, 47, 5), HTVSCROLL);
  EXPECT_EQ(HitAt(edit, 20, 8), HTCLIENT);
  EXPECT_EQ(FramePixel(edit, 50, 5), 0xFFFFFFu);
  EXPECT_EQ(FramePixel(edit, 0, 0), 0x404080u);
  MouseAt(edit, 50, 5, TMouseInput::Move);
  EXPECT_EQ(FramePixel(edit, 50, 5), 0xFFFF40u);
  EXPECT_EQ(FramePixel(edit, 59, 10), 0xFFFF40u);
  EXPECT_EQ(FramePixel(edit, 60, 5), 0xFFFFFFu);
  MouseAt(edit, 50, 5, TMouseInput::Down);
  EXPECT_EQ(FramePixel(edit, 50, 5), 0x808010u);
  MouseAt(edit, 50, 5, TMouseInput::Up);
  EXPECT_EQ(clicks.Button, 1);
  // Leaving the control ends the hot look.
  MouseAt(edit, 200, 200, TMouseInput::Move);
  EXPECT_FALSE(edit->ButtonHot());
  EXPECT_EQ(FramePixel(edit, 50, 5), 0xFFFFFFu);
}

// Image buttons of a 10 x 10 list in a plain 100 x 24 edit: the client is 96 x 20, the left
// button (0,0,10,20), the right (86,0,96,20), each image at y = 10 - 5 = 5; the text's
// formatting rectangle keeps 2 px off each: (12,0,84,20). Images: 0 red, 1 green (hot), 2 blue
// (pressed), 3 yellow (the right button).
TEST_F(SkinEditTest, ImageButtonsSitInsideTheTextAreaAndClickOnRelease) {
  auto* images = new TCustomImageList(Form);
  images->SetWidth(10);
  images->SetHeight(10);
  for (TColor colour : {TColor(0x0000FF), TColor(0x00FF00), TColor(0xFF0000), TColor(0x00FFFF)}) {
    TBitmap b;
    b.SetSize(10, 10);
    b.Canvas()->Brush()->SetColor(colour);
    b.Canvas()->FillRect({0, 0, 10, 10});
    images->Add(&b);
  }
  TskSkinEdit* edit = PlainEdit();
  edit->SetDefaultColor(clWhite);
  edit->SetBounds(10, 10, 100, 24);
  edit->SetImages(images);
  edit->SetLeftImageIndex(0);
  edit->SetLeftImageHotIndex(1);
  edit->SetLeftImageDownIndex(2);
  edit->SetRightImageIndex(3);
  TEditClicks clicks;
  clicks.Bind(edit);
  EXPECT_EQ(edit->ImageButtonRect(0), (TRect{0, 0, 10, 20}));
  EXPECT_EQ(edit->ImageButtonRect(1), (TRect{86, 0, 96, 20}));
  RECT format{};
  SendMessage(edit->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  // The edit's own 2-px left margin comes on top.
  EXPECT_EQ(format.left, 12 + 2);
  EXPECT_EQ(format.right, 84);
  struct PixelCase {
    int X, Y;
    uint32_t Rgb;
  };
  const PixelCase normal[] = {{0, 5, 0xFF0000},  {9, 14, 0xFF0000},  {0, 4, 0xFFFFFF},  {0, 15, 0xFFFFFF},
                              {86, 5, 0xFFFF00}, {95, 14, 0xFFFF00}, {50, 10, 0xFFFFFF}};
  for (const PixelCase& c : normal) EXPECT_EQ(WindowPixel(edit, c.X, c.Y), c.Rgb) << c.X << "," << c.Y;
  EXPECT_EQ(HitAt(edit, 2 + 3, 2 + 8), 104);
  EXPECT_EQ(HitAt(edit, 2 + 90, 2 + 8), 105);
  EXPECT_EQ(HitAt(edit, 2 + 50, 2 + 8), HTCLIENT);
  MouseAt(edit, 2 + 3, 2 + 8, TMouseInput::Move);
  EXPECT_TRUE(edit->ImageButtonHot(0));
  EXPECT_EQ(WindowPixel(edit, 0, 5), 0x00FF00u);
  MouseAt(edit, 2 + 3, 2 + 8, TMouseInput::Down);
  EXPECT_TRUE(edit->ImageButtonDown(0));
  EXPECT_EQ(WindowPixel(edit, 0, 5), 0x0000FFu);
  MouseAt(edit, 2 + 3, 2 + 8, TMouseInput::Up);
  MouseAt(edit, 2 + 90, 2 + 8, TMouseInput::Move);
  MouseAt(edit, 2 + 90, 2 + 8, TMouseInput::Down);
  MouseAt(edit, 2 + 90, 2 + 8, TMouseInput::Up);
  EXPECT_EQ(clicks.Left, 1);
  EXPECT_EQ(clicks.Right, 1);
  EXPECT_EQ(clicks.Button, 0);
  EXPECT_FALSE(edit->ImageButtonHot(0));
  EXPECT_EQ(WindowPixel(edit, 0, 5), 0xFF0000u);
}

// Disabled, the edit draws its text itself: in the skin's disabled font colour (334455 in the
// reference skin) when skinned, clGrayText when plain; never in the normal colour 112233.
// Right-justified "8888" ends 1 px before the text area's right edge: its last columns lie in
// the right half of the 58-px client, its first column not before x 2.
TEST_F(SkinEditTest, ADisabledEditDrawsItsTextInTheDisabledColour) {
  TskSkinEdit* skinned = Place<TskSkinEdit>(10, 10, 64, 20);
  skinned->SetAlignment(taRightJustify);
  skinned->SetText("8888");
  skinned->SetEnabled(false);
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsColour(skinned, {29, 0, 58, 14}, 0x334455));
  EXPECT_FALSE(ShowsColour(skinned, {0, 0, 58, 14}, 0x112233));
  EXPECT_FALSE(ShowsColour(skinned, {0, 0, 10, 14}, 0x334455));
  TskSkinEdit* plain = PlainEdit();
  plain->SetText("8888");
  plain->SetEnabled(false);
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsColour(plain, {0, 0, 30, 17}, RgbOf(clGrayText)));
  EXPECT_FALSE(ShowsColour(plain, {0, 0, 60, 17}, 0x000000));
}

// Skinned, 64 x 20, holding "8888" without the focus: the mouse coming over the client shows
// the active look (804040 frame) and the text in the active font colour 223344, then
// OnMouseEnter; leaving shows the normal look (404080) and 112233 again, then OnMouseLeave.
// Moving inside enters nothing new. A focused edit shows the active look and colour anyway:
// the mouse passing over it changes neither, and both events still come.
TEST_F(SkinEditTest, TheMouseOverASkinnedEditShowsTheHotLookAndIsReported) {
  TskSkinEdit* edit = Place<TskSkinEdit>(10, 10, 64, 20);
  edit->SetText("8888");
  int entered = 0, left = 0;
  edit->OnMouseEnter = [&](TObject* sender) {
    EXPECT_EQ(sender, edit);
    EXPECT_EQ(RgbOf(edit->Font()->Color()), 0x223344u) << "the look follows before the event";
    ++entered;
  };
  edit->OnMouseLeave = [&](TObject* sender) {
    EXPECT_EQ(sender, edit);
    ++left;
  };
  Form->SetFocus();
  Application->ProcessMessages();
  ASSERT_FALSE(edit->Focused());
  const TRect client{0, 0, 58, 14};
  struct Look {
    uint32_t Frame, Text, OtherText;
  };
  const Look normal{0x404080, 0x112233, 0x223344}, hot{0x804040, 0x223344, 0x112233};
  auto expectLook = [&](const Look& look, const char* when) {
    EXPECT_EQ(FramePixel(edit, 0, 0), look.Frame) << when;
    EXPECT_EQ(FramePixel(edit, 63, 19), look.Frame) << when;
    EXPECT_EQ(FramePixel(edit, 58, 10), 0xFFFFFFu) << when;
    EXPECT_EQ(RgbOf(edit->Font()->Color()), look.Text) << when;
    EXPECT_TRUE(ShowsColour(edit, client, look.Text)) << when;
    EXPECT_FALSE(ShowsColour(edit, client, look.OtherText)) << when;
  };
  expectLook(normal, "at rest");
  MoveMouse(edit, 40, 7);
  EXPECT_TRUE(edit->MouseIn());
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 0);
  expectLook(hot, "under the mouse");
  MoveMouse(edit, 45, 8);
  EXPECT_EQ(entered, 1);
  MoveMouse(Form, 300, 200);
  EXPECT_FALSE(edit->MouseIn());
  EXPECT_EQ(left, 1);
  expectLook(normal, "after leaving");

  edit->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(edit->Focused());
  MoveMouse(edit, 40, 7);
  EXPECT_EQ(entered, 2);
  EXPECT_EQ(RgbOf(edit->Font()->Color()), 0x223344u);
  MoveMouse(Form, 300, 200);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(FramePixel(edit, 0, 0), 0x804040u);
  EXPECT_EQ(RgbOf(edit->Font()->Color()), 0x223344u) << "focused, it keeps the active colour";
  TskSkinEdit* other = PlainEdit();
  other->SetTop(60);
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(RgbOf(edit->Font()->Color()), 0x112233u);
  EXPECT_EQ(FramePixel(edit, 0, 0), 0x404080u);
}

// SKM_PAINTFRAME with the key 0x41A2 paints the frame into the device context given, around the
// text area but not over it, and answers the key; the caller's clipping is left as it was. Any
// other key is an ordinary message: nothing painted, answer 0. Skinned 64 x 20: frame 404080,
// text area (3,3,61,17); plain 64 x 21: clBtnShadow, then clBtnFace, text area (2,2,62,19).
TEST_F(SkinEditTest, PaintFrameDrawsTheFrameAroundTheTextAreaIntoTheContextGiven) {
  TskSkinEdit* skinned = Place<TskSkinEdit>(10, 10, 64, 20);
  TskSkinEdit* plain = PlainEdit();
  plain->SetTop(40);
  constexpr uint32_t kGround = 0x123456;
  constexpr TColor kGroundColour = 0x563412;
  struct Case {
    TskSkinEdit* Edit;
    int X, Y;
    uint32_t Rgb;
  };
  const Case cases[] = {
      {skinned, 0, 0, 0x404080},
      {skinned, 63, 19, 0x404080},
      {skinned, 2, 10, 0x404080},
      {skinned, 61, 10, 0x404080},
      {skinned, 3, 3, kGround},
      {skinned, 60, 16, kGround},
      {plain, 0, 0, RgbOf(clBtnShadow)},
      {plain, 63, 20, RgbOf(clBtnShadow)},
      {plain, 1, 1, RgbOf(clBtnFace)},
      {plain, 62, 19, RgbOf(clBtnFace)},
      {plain, 2, 2, kGround},
      {plain, 61, 18, kGround},
  };
  for (TskSkinEdit* edit : {skinned, plain}) {
    TBitmap copy;
    copy.SetSize(64, 21);
    copy.Canvas()->Brush()->SetColor(kGroundColour);
    copy.Canvas()->FillRect({0, 0, 64, 21});
    HDC dc = copy.Canvas()->Handle();
    EXPECT_EQ(SendMessage(edit->Handle(), SKM_PAINTFRAME, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(Rgb(GetPixel(dc, 0, 0)), kGround) << "another key paints nothing";
    EXPECT_EQ(SendMessage(edit->Handle(), SKM_PAINTFRAME, 0, 0x41A2), 0x41A2);
    EXPECT_EQ(SendMessage(edit->Handle(), SKM_PAINTFRAME, reinterpret_cast<WPARAM>(dc), 0x41A2), 0x41A2);
    for (const Case& c : cases) {
      if (c.Edit == edit) {
        EXPECT_EQ(Rgb(GetPixel(dc, c.X, c.Y)), c.Rgb) << c.X << "," << c.Y;
      }
    }
    copy.Canvas()->Brush()->SetColor(clBlack);
    copy.Canvas()->FillRect({0, 0, 64, 21});
    EXPECT_EQ(Rgb(GetPixel(dc, 20, 10)), 0u) << "the text area is drawable again";
  }
}

// A frame paint brings the text area's background with it. The client is scribbled black behind
// the platform's back and marked painted; a WM_NCPAINT alone then repaints it: the skinned 64 x 20
// edit's client (3,3)-(61,17) white again at its corners (0,0) and (57,13) and its middle, the
// plain 64 x 21 one's (2,2)-(62,19) DefaultColor A0C0E0 at (0,0), (59,16) and its middle. The
// repaint asks for no further frame paint: afterwards nothing is left to paint.
TEST_F(SkinEditTest, AFramePaintRepaintsTheTextAreaBehindIt) {
  TskSkinEdit* skinned = Place<TskSkinEdit>(10, 10, 64, 20);
  TskSkinEdit* plain = PlainEdit();
  plain->SetTop(40);
  plain->SetDefaultColor(0x00E0C0A0);
  struct Case {
    TskSkinEdit* Edit;
    int X, Y;
    uint32_t Rgb;
  };
  const Case cases[] = {{skinned, 0, 0, 0xFFFFFF}, {skinned, 57, 13, 0xFFFFFF}, {skinned, 29, 7, 0xFFFFFF},
                        {plain, 0, 0, 0xA0C0E0},   {plain, 59, 16, 0xA0C0E0},   {plain, 30, 8, 0xA0C0E0}};
  for (TskSkinEdit* edit : {skinned, plain}) {
    HWND h = edit->Handle();
    UpdateWindow(h);
    {
      HDC dc = GetDC(h);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      ReleaseDC(h, dc);
    }
    ValidateRect(h, nullptr);
    for (const Case& c : cases) {
      if (c.Edit == edit) {
        EXPECT_EQ(WindowPixel(edit, c.X, c.Y), 0u) << "scribbled " << c.X << "," << c.Y;
      }
    }
    SendMessage(h, WM_NCPAINT, 0, 0);
    for (const Case& c : cases) {
      if (c.Edit == edit) {
        EXPECT_EQ(WindowPixel(edit, c.X, c.Y), c.Rgb) << c.X << "," << c.Y;
      }
    }
    EXPECT_EQ(FramePixel(edit, 0, 0), edit == skinned ? 0x404080u : RgbOf(clBtnShadow));
    Application->ProcessMessages();
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)) << "the repaint asked for another";
  }
}

// An edit resized while it is off the screen, itself hidden or on a hidden form, shows the frame
// of its new width once it shows, without being asked to paint it: widened from 64 to 100, the
// reference look's edge (404080, or the active 804040 with the focus) at (0, 0), (99, 0) and
// (98, 10), the white client at (50, 10).
TEST_F(SkinEditTest, AnEditResizedOffTheScreenShowsTheFrameOfItsNewWidth) {
  TskSkinEdit* edit = Place<TskSkinEdit>(10, 10, 64, 20);
  struct Case {
    const char* What;
    TWinControl* Hidden;
  };
  const Case cases[] = {{"the edit hidden", edit}, {"the form hidden", Form}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    edit->SetWidth(64);
    Application->ProcessMessages();
    c.Hidden->SetVisible(false);
    Application->ProcessMessages();
    edit->SetWidth(100);
    c.Hidden->SetVisible(true);
    Application->ProcessMessages();
    HWND h = edit->Handle();
    UpdateWindow(h);
    // The form shown again gives the edit the focus, and with it the active look.
    const uint32_t edge = GetFocus() == h ? 0x804040u : 0x404080u;
    HDC dc = GetWindowDC(h);
    EXPECT_EQ(Rgb(GetPixel(dc, 0, 0)), edge);
    EXPECT_EQ(Rgb(GetPixel(dc, 99, 0)), edge);
    EXPECT_EQ(Rgb(GetPixel(dc, 98, 10)), edge);
    EXPECT_EQ(Rgb(GetPixel(dc, 50, 10)), 0xFFFFFFu);
    ReleaseDC(h, dc);
  }
}
