// The skinned form: the plain default frame's numbers, the skinned frame of the frame skin
// (geometry, region, hit tests), the window states, the fade-in and the caption buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ActnList.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinMenus.h"
#include "skin/skUtils.h"
#include "tests/platform/classlib/MdiForms.h"
#include "tests/skin/FrameSkin.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinFormTest : public ControlTestBase {
 protected:
  void SetUp() override {
    ControlTestBase::SetUp();
    SkinFormsAccess() = PlatformFormsAccess();
  }
  void TearDown() override {
    ControlTestBase::TearDown();
    SkinFormsAccess() = {};
  }

  // A shown form of the size with a skin component and no skin.
  TskSkinForm* PlainForm(int w = 300, int h = 200, TFormBorderStyle style = bsSizeable) {
    auto* form = new TForm(Application);
    form->SetBorderStyle(style);
    form->SetBounds(40, 40, w, h);
    auto* skin = new TskSkinForm(form);
    form->Show();
    Application->ProcessMessages();
    return skin;
  }

  // The frame skin in a skin source owned by `form`.
  static TskSkinData* FrameSkinData(TForm* form) {
    auto* list = new TskCompressedSkinList(form);
    frame_skin::AddToList(*list);
    auto* data = new TskSkinData(form);
    data->SetSkinList(list);
    return data;
  }

  // A shown form with the frame skin loaded.
  TskSkinForm* FramedForm(int w = 200, int h = 100) {
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, w, h);
    auto* skin = new TskSkinForm(form);
    form->Show();
    auto* data = FrameSkinData(form);
    skin->SetSkinData(data);
    form->SetBounds(40, 40, w, h);
    Application->ProcessMessages();
    return skin;
  }

  static TRect ClientFor(TskSkinForm* skin, TRect window) {
    RECT r{window.left, window.top, window.right, window.bottom};
    SendMessage(skin->HostForm()->Handle(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    return {r.left, r.top, r.right, r.bottom};
  }

  static LRESULT HitAt(TskSkinForm* skin, int x, int y) {
    RECT w{};
    GetWindowRect(skin->HostForm()->Handle(), &w);
    return SendMessage(skin->HostForm()->Handle(), WM_NCHITTEST, 0, MAKELPARAM(w.left + x, w.top + y));
  }

  static TskActiveSkinObject* ObjectNamed(TskSkinForm* skin, const std::string& id) {
    for (auto& o : skin->Objects())
      if (o->IDName == id) return o.get();
    return nullptr;
  }
};

// ---- the default frame ----

// 3-pixel border; caption 19 (15 for tool windows) plus the border above it.
TEST_F(SkinFormTest, DefaultFrameClientRectangle) {
  struct Case {
    TFormBorderStyle Style;
    TRect Window, Client;
  } cases[] = {
      {bsSizeable, {0, 0, 300, 200}, {3, 22, 297, 197}},
      {bsToolWindow, {0, 0, 300, 200}, {3, 18, 297, 197}},
      {bsSizeable, {40, 40, 340, 240}, {43, 62, 337, 237}},
      // Too small for the frame: right and bottom are raised to left and top.
      {bsSizeable, {0, 0, 4, 10}, {3, 22, 3, 22}},
  };
  for (const Case& c : cases) {
    TskSkinForm* skin = PlainForm(300, 200, c.Style);
    const TRect got = ClientFor(skin, c.Window);
    EXPECT_EQ(got.left, c.Client.left);
    EXPECT_EQ(got.top, c.Client.top);
    EXPECT_EQ(got.right, c.Client.right);
    EXPECT_EQ(got.bottom, c.Client.bottom);
  }
}

// BorderIcons []: only the close button stays, 17 x 17 at the right: Right = 300 - 3 = 297,
// (297 - 17, 4, 297, 4 + 17); the caption text area runs from 3 to its left, 19 high.
TEST_F(SkinFormTest, DefaultFrameWithoutIconsShowsCloseAlone) {
  TskSkinForm* skin = PlainForm();
  skin->SetBorderIcons(0);
  FramePixel(skin->HostForm(), 0, 0);
  int visible = 0;
  for (auto& o : skin->Objects()) visible += o->Visible ? 1 : 0;
  EXPECT_EQ(visible, 1);
  TskActiveSkinObject* close = ObjectNamed(skin, "closebutton");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->Visible);
  EXPECT_EQ(close->ObjectRect, (TRect{280, 4, 297, 21}));
  EXPECT_EQ(skin->PlainCaptionRect(), (TRect{3, 3, 280, 19}));
}

// The caption bitmap sits at (3, 3); its stripes are its rows 2 .. 15 (19 - 4): window rows 5 .. 18,
// highlight on even bitmap rows, shadow on odd ones; 14 rows in all.
TEST_F(SkinFormTest, DefaultCaptionHasFourteenStripes) {
  TskSkinForm* skin = PlainForm();
  skin->SetBorderIcons(0);
  skin->HostForm()->SetCaption("");
  int highlight = 0, shadow = 0;
  for (int y = 3; y < 22; ++y) {
    const uint32_t p = FramePixel(skin->HostForm(), 20, y);
    if (p == RgbOf(clBtnHighlight) && y >= 5) ++highlight;
    if (p == RgbOf(clBtnShadow)) ++shadow;
  }
  EXPECT_EQ(highlight + shadow, 14);
  EXPECT_EQ(highlight, 7);
  EXPECT_EQ(FramePixel(skin->HostForm(), 20, 5), RgbOf(clBtnHighlight));
  EXPECT_EQ(FramePixel(skin->HostForm(), 20, 6), RgbOf(clBtnShadow));
  EXPECT_EQ(FramePixel(skin->HostForm(), 20, 19), RgbOf(clBtnFace));
}

// A new colour of the default frame's caption fonts shows at once: the frame is painted again with
// the caption red, no other paint asked for.
TEST_F(SkinFormTest, TheDefaultCaptionFontsRepaintTheFrame) {
  TskSkinForm* skin = PlainForm();
  skin->HostForm()->SetCaption("MMMM");
  FramePixel(skin->HostForm(), 0, 0);
  auto shows = [&](uint32_t rgb) {
    HWND h = skin->HostForm()->Handle();
    RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetWindowDC(h);
    bool found = false;
    for (int y = 3; y < 22 && !found; ++y)
      for (int x = 3; x < 200 && !found; ++x) found = Rgb(GetPixel(dc, x, y)) == rgb;
    ReleaseDC(h, dc);
    return found;
  };
  ASSERT_FALSE(shows(0xFF0000u));
  for (TFont* font : {skin->DefCaptionFont(), skin->DefInActiveCaptionFont()})
    font->SetColor(static_cast<TColor>(0x0000FF));
  EXPECT_TRUE(shows(0xFF0000u));
}

// Hit tests of a 300 x 200 form: the sizing border is X <= 2 or X >= 298, Y <= 2 or Y >= 198.
TEST_F(SkinFormTest, DefaultFrameHitTests) {
  TskSkinForm* skin = PlainForm();
  skin->SetBorderIcons(0);
  FramePixel(skin->HostForm(), 0, 0);
  struct Case {
    int X, Y;
    LRESULT Hit;
  } cases[] = {
      {1, 100, HTLEFT},     {150, 198, HTBOTTOM}, {150, 100, HTCLIENT},      {150, 21, HTOBJECT},
      {150, 10, HTCAPTION}, {0, 0, HTTOPLEFT},    {299, 199, HTBOTTOMRIGHT}, {298, 100, HTRIGHT},
      {150, 2, HTTOP},      {3, 100, HTCLIENT},   {285, 10, HTOBJECT},
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(skin, c.X, c.Y), c.Hit) << c.X << "," << c.Y;
}

// Negative screen coordinates stay negative: the point is two signed 16-bit numbers.
TEST_F(SkinFormTest, HitTestTakesSignedCoordinates) {
  TskSkinForm* skin = PlainForm();
  skin->HostForm()->SetBounds(-100, -50, 300, 200);
  Application->ProcessMessages();
  RECT w{};
  GetWindowRect(skin->HostForm()->Handle(), &w);
  ASSERT_EQ(w.left, -100);
  EXPECT_EQ(SendMessage(skin->HostForm()->Handle(), WM_NCHITTEST, 0, MAKELPARAM(-99, 50)), HTLEFT);
  EXPECT_EQ(SendMessage(skin->HostForm()->Handle(), WM_NCHITTEST, 0, MAKELPARAM(50, 50)), HTCLIENT);
}

TEST_F(SkinFormTest, KeyMenuIsConsumedWithoutMenuLoop) {
  TskSkinForm* skin = PlainForm();
  HWND h = skin->HostForm()->Handle();
  EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  EXPECT_FALSE(skin->InSkinMenu());
  EXPECT_EQ(GetCapture(), nullptr);
  // Alt+Space with the system menu disabled: its button is disabled, nothing opens.
  skin->DisableSystemMenu = true;
  skin->UpdateCaptionButtons();
  EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, ' '), 0);
  EXPECT_FALSE(skin->InSkinMenu());
}

// Alt+Space opens the system menu through the form's menu engine below the system-menu button
// (the 16-px icon at (3,4)-(19,20) of the default frame of a form at (40,40)); Esc closes it and
// ends the menu state.
TEST_F(SkinFormTest, AltSpaceOpensTheSystemMenuThroughTheEngine) {
  TskSkinForm* skin = PlainForm();
  skin->SetShowIcon(true);
  HWND h = skin->HostForm()->Handle();
  EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, ' '), 0);
  Application->ProcessMessages();
  ASSERT_TRUE(skin->MenuEngine()->Visible());
  EXPECT_TRUE(skin->InSkinMenu());
  TskSkinPopupWindow* top = skin->MenuEngine()->TopWindow();
  ASSERT_NE(top, nullptr);
  ASSERT_FALSE(top->Rows.empty());
  EXPECT_EQ(top->Rows.back()->MenuItem->Caption(), "&Close");
  EXPECT_EQ(top->Top(), 40 + 20);
  skin->HandleMenuKey(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(skin->MenuEngine()->Visible());
  EXPECT_FALSE(skin->InSkinMenu());
}

// Alt+Space again while the system menu shows opens it again at its button, over the very items
// whose rows are on screen: building the menu anew would free them under the open rows (under the
// address sanitizer that is a finding). Both the default system menu and the application's own
// (with its item "Tools" below the window commands) keep their items.
TEST_F(SkinFormTest, AltSpaceWhileTheSystemMenuShowsKeepsItsItems) {
  const auto altSpace = [] {
    DeliverKeyInput(VK_MENU, true);
    DeliverKeyInput(VK_SPACE, true, ' ');
    DeliverKeyInput(VK_SPACE, false);
    DeliverKeyInput(VK_MENU, false);
    Application->ProcessMessages();
  };
  for (bool ownMenu : {false, true}) {
    SCOPED_TRACE(ownMenu ? "the application's system menu" : "the default system menu");
    TskSkinForm* skin = PlainForm();
    skin->SetShowIcon(true);
    if (ownMenu) {
      auto* menu = new TPopupMenu(skin->HostForm());
      auto* tools = new TMenuItem(skin->HostForm());
      tools->SetCaption("Tools");
      menu->Items()->Add(tools);
      skin->SetSystemMenu(menu);
    }
    SetActiveWindow(skin->HostForm()->Handle());
    ::SetFocus(skin->HostForm()->Handle());
    altSpace();
    ASSERT_TRUE(skin->MenuEngine()->Visible());
    std::vector<TMenuItem*> shown;
    for (auto& row : skin->MenuEngine()->TopWindow()->Rows) shown.push_back(row->MenuItem);
    altSpace();
    ASSERT_TRUE(skin->MenuEngine()->Visible());
    std::vector<std::string> captions;
    for (auto& row : skin->MenuEngine()->TopWindow()->Rows) {
      EXPECT_EQ(row->MenuItem, shown[captions.size()]);
      captions.push_back(row->MenuItem->Caption());
    }
    // Minimize, maximize, roll-up; the application's item or a line; Close.
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Mi&nimize", "Ma&ximize", "Ro&llUp", ownMenu ? "Tools" : "-", "&Close"}));
    skin->HandleMenuKey(VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_FALSE(skin->MenuEngine()->Visible());
    // Closed, it follows the window's state again: maximized, it offers Restore.
    skin->SetWindowState(swsMaximized);
    TMenuItem* items = skin->GetSystemMenuItems();
    ASSERT_GT(items->Count(), 1);
    EXPECT_EQ(items->Items(1)->Caption(), "&Restore");
    delete skin->HostForm();
    Application->ProcessMessages();
  }
}

// The default system menu of a form without icons: "&Close" alone with Alt+F4.
TEST_F(SkinFormTest, SystemMenuWithoutIconsHoldsCloseAlone) {
  TskSkinForm* skin = PlainForm();
  skin->SetBorderIcons(0);
  TMenuItem* items = skin->GetSystemMenuItems();
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Items(0)->Caption(), "&Close");
  EXPECT_EQ(items->Items(0)->ShortCut(), TextToShortCut("Alt+F4"));
  // Built again at every popup: still one item, no name clash.
  EXPECT_EQ(skin->GetSystemMenuItems()->Count(), 1);
  skin->SetBorderIcons(kDefaultSkinBorderIcons);
  items = skin->GetSystemMenuItems();
  ASSERT_EQ(items->Count(), 5);  // minimize, maximize, roll-up, separator, close
  EXPECT_EQ(items->Items(0)->Caption(), "Mi&nimize");
  EXPECT_EQ(items->Items(3)->Caption(), "-");
}

// An MDI child's close item carries Ctrl+F4: the frame form keeps Alt+F4 for itself.
TEST_F(SkinFormTest, ChildSystemMenuClosesWithCtrlF4) {
  TMdiFrameForm* frame = nullptr;
  Application->CreateForm(frame);
  new TskSkinForm(frame);
  frame->Show();
  auto* child = TCustomForm::Create<TMdiChildForm>(frame);
  auto* childSkin = new TskSkinForm(child);
  child->Show();
  Application->ProcessMessages();
  childSkin->SetBorderIcons(0);
  TMenuItem* items = childSkin->GetSystemMenuItems();
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Items(0)->Caption(), "&Close");
  EXPECT_EQ(items->Items(0)->ShortCut(), TextToShortCut("Ctrl+F4"));
}

// ---- window states ----

// A caption double click maximizes to the work area (less one pixel on every side when the work
// area is the whole screen), a second one restores the old bounds.
TEST_F(SkinFormTest, CaptionDoubleClickMaximizesAndRestores) {
  TskSkinForm* skin = PlainForm();
  TCustomForm* form = skin->HostForm();
  TRect work{}, screen{};
  GetMonitorArea(form->Handle(), true, work);
  GetMonitorArea(form->Handle(), false, screen);
  TRect expected = work;
  if (RectsEqual(work, screen)) expected = {work.left + 1, work.top + 1, work.right - 1, work.bottom - 1};
  RECT w{};
  GetWindowRect(form->Handle(), &w);
  const LPARAM at = MAKELPARAM(w.left + 150, w.top + 10);
  SendMessage(form->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, at);
  EXPECT_EQ(skin->SkinWindowState(), swsMaximized);
  EXPECT_EQ(form->BoundsRect(), expected);
  GetWindowRect(form->Handle(), &w);
  SendMessage(form->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(w.left + 150, w.top + 10));
  EXPECT_EQ(skin->SkinWindowState(), swsNormal);
  EXPECT_EQ(form->BoundsRect(), (TRect{40, 40, 340, 240}));
  EXPECT_TRUE(RectIsEmpty(skin->RestoreBounds()));
}

// Minimized forms are caption strips of 120 x 25 (no skin) in a row from the work area's
// bottom-left: X = left, left + 120, left + 240.
TEST_F(SkinFormTest, MinimizedFormsLineUpAtBottomLeft) {
  PlainForm();  // the main form minimizes through the application
  std::vector<TskSkinForm*> forms;
  for (int i = 0; i < 3; ++i) forms.push_back(PlainForm());
  TRect work{};
  GetMonitorArea(forms[0]->HostForm()->Handle(), true, work);
  for (int i = 0; i < 3; ++i) {
    forms[static_cast<size_t>(i)]->SetWindowState(swsMinimized);
    TCustomForm* f = forms[static_cast<size_t>(i)]->HostForm();
    EXPECT_EQ(f->Left(), work.left + 120 * i);
    EXPECT_EQ(f->Top(), work.bottom - 25);
    EXPECT_EQ(f->Width(), 120);
    EXPECT_EQ(f->Height(), 25);
  }
  forms[1]->SetWindowState(swsNormal);
  EXPECT_EQ(forms[1]->HostForm()->BoundsRect(), (TRect{40, 40, 340, 240}));
}

// The magnet (MagneticSize 5) of the work area's left edge, one move after another of a form
// 300 x 200 standing 200 px below the top. Cursor X and proposed Left are given relative to the
// area's left (A); the latch is on from the snap until a move whose proposed Left is not near.
//   +4, cursor 504: near (-5 < 4 < 5), latch off -> A, cursor kept 504
//   +2, cursor 502: held, |502-504| = 2                         -> A
//   -4, cursor 499: held, |499-504| = 5 is not more than 5     -> A
//   -4, cursor 498: |498-504| = 6 > 5: follows the cursor       -> 498 + A - 504 = A - 6
//   +8, cursor 508: latch still on (-4 was near), |4| <= 5       -> A; latch off (8 is not near)
//   +8, cursor 508: free                                        -> A + 8
// The right edge: Left + 300 at R - 3 is near the area's right R -> R - 300.
TEST_F(SkinFormTest, MagnetHoldsUntilTheCursorMovesMoreThanItsSize) {
  TskSkinForm* skin = PlainForm();
  skin->Magnetic = true;
  TRect area{};
  GetMonitorArea(skin->HostForm()->Handle(), true, area);
  const int a = area.left, top = area.top + 200;
  struct Move {
    int proposed, cursor, expected;
  };
  const Move moves[] = {{10, 510, 10}, {4, 504, 0}, {2, 502, 0}, {-4, 499, 0}, {-4, 498, -6}, {8, 508, 0}, {8, 508, 8}};
  for (const Move& m : moves) {
    SetCursorPos(a + m.cursor, top + 10);
    int left = a + m.proposed, y = top;
    skin->MagneticSnap(left, y, 300, 200);
    EXPECT_EQ(left - a, m.expected) << "proposed " << m.proposed << ", cursor " << m.cursor;
    EXPECT_EQ(y, top);
  }
  int left = area.right - 303, y = top;
  SetCursorPos(area.right - 150, top + 10);
  skin->MagneticSnap(left, y, 300, 200);
  EXPECT_EQ(left, area.right - 300);
  // Through WM_MOVING: the rectangle keeps its size.
  RECT moving{area.left + 3, top, area.left + 303, top + 200};
  SendMessage(skin->HostForm()->Handle(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&moving));
  EXPECT_EQ(moving.left, area.left);
  EXPECT_EQ(moving.right - moving.left, 300);
}

// An MDI frame form hooks its client window: the client has no edge of its own (its client area
// is the whole window, a WM_NCCALCSIZE leaves the rectangle as it is) and its background comes
// from the skin: clAppWorkSpace without one, the frame skin's client piece C0C0C0 with it. The
// component gives the client its procedure back: the 2-px edge answers again.
TEST_F(SkinFormTest, MDIClientIsHookedForItsFrameAndBackground) {
  auto* form = new TForm(Application);
  form->SetFormStyle(fsMDIForm);
  form->SetBounds(40, 40, 300, 200);
  auto* skin = new TskSkinForm(form);
  form->Show();
  Application->ProcessMessages();
  HWND client = form->ClientHandle();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(skin->HookedMDIClient(), client);
  RECT w{}, c{};
  GetWindowRect(client, &w);
  GetClientRect(client, &c);
  EXPECT_EQ(c.right, w.right - w.left);
  EXPECT_EQ(c.bottom, w.bottom - w.top);
  auto background = [&] {
    RedrawWindow(client, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASENOW);
    HDC dc = GetDC(client);
    const COLORREF colour = GetPixel(dc, 5, 5);
    ReleaseDC(client, dc);
    return Rgb(colour);
  };
  EXPECT_EQ(background(), Rgb(ColorToRGB(clAppWorkSpace)));
  auto* data = FrameSkinData(form);
  skin->SetSkinData(data);
  Application->ProcessMessages();
  ASSERT_TRUE(skin->HasSkin());
  EXPECT_EQ(background(), 0xC0C0C0u);
  const auto hooked = GetWindowLongPtr(client, GWLP_WNDPROC);
  delete skin;
  EXPECT_NE(GetWindowLongPtr(client, GWLP_WNDPROC), hooked);
  RECT r{0, 0, 100, 100};
  SendMessage(client, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 98);
}

// The frame form's caption names its maximized child: "Caption - [Child]". Two children maximized
// one after the other: restoring one keeps the frame's child-maximized state for the other; the
// last restore ends it. A maximized child fills the MDI client (640 x 480 less the 3 + 22 + 3
// default frame: 634 x 455).
TEST_F(SkinFormTest, FrameCaptionNamesItsMaximizedChild) {
  TMdiFrameForm* frame = nullptr;
  Application->CreateForm(frame);
  frame->SetCaption("Caption");
  auto* frameSkin = new TskSkinForm(frame);
  frame->Show();
  Application->ProcessMessages();
  ASSERT_EQ(Application->MainForm(), frame);
  TskSkinForm* children[2] = {};
  const char* captions[2] = {"Child", "Other"};
  for (int i = 0; i < 2; ++i) {
    auto* child = TCustomForm::Create<TMdiChildForm>(frame);
    child->SetCaption(captions[i]);
    children[i] = new TskSkinForm(child);
    child->Show();
  }
  Application->ProcessMessages();
  EXPECT_EQ(frameSkin->CaptionText(), "Caption");
  children[0]->SetWindowState(swsMaximized);
  Application->ProcessMessages();
  EXPECT_TRUE(frameSkin->GetChildMaximized());
  EXPECT_EQ(frameSkin->CaptionText(), "Caption - [Child]");
  EXPECT_EQ(children[0]->HostForm()->BoundsRect(), (TRect{0, 0, 634, 455}));
  children[1]->SetWindowState(swsMaximized);
  children[1]->SetWindowState(swsNormal);
  Application->ProcessMessages();
  EXPECT_TRUE(frameSkin->GetChildMaximized());
  EXPECT_EQ(frameSkin->CaptionText(), "Caption - [Child]");
  children[0]->SetWindowState(swsNormal);
  Application->ProcessMessages();
  EXPECT_FALSE(frameSkin->GetChildMaximized());
  EXPECT_EQ(frameSkin->CaptionText(), "Caption");
}

// The fade runs on timer ticks more than 5 ms apart: Target div 15 per step. To 255 (animation
// alone): 17, 34, ... 255 and the window ends non-layered; with AlphaBlend at 200: 13, 26, ... 195,
// 200, and it stays layered at 200. Seen from outside: 14 steps to 238 and then no layering;
// 16 steps ending at 200.
TEST_F(SkinFormTest, FadeInStepsToItsTarget) {
  if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows here";
  struct Case {
    bool AlphaBlend;
    int Step, Target;
    bool LayeredAfter;
  } cases[] = {{false, 17, 255, false}, {true, 13, 200, true}};
  for (const Case& c : cases) {
    TTestClock clock;
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, 300, 200);
    auto* skin = new TskSkinForm(form);
    skin->AlphaBlendAnimation = true;
    skin->SetAlphaBlendValue(200);
    skin->SetAlphaBlend(c.AlphaBlend);
    form->Show();
    HWND h = form->Handle();
    std::vector<int> seen;
    for (int ms = 0; ms < 400; ++ms) {
      clock.Run(1);
      BYTE alpha = 0;
      DWORD flags = 0;
      if (!(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_LAYERED)) break;
      GetLayeredWindowAttributes(h, nullptr, &alpha, &flags);
      if (alpha != 0 && (seen.empty() || seen.back() != alpha)) seen.push_back(alpha);
    }
    ASSERT_FALSE(seen.empty());
    for (size_t i = 0; i < seen.size() && seen[i] != c.Target; ++i)
      EXPECT_EQ(seen[i], c.Step * static_cast<int>(i + 1));
    // The last step (255) and the end of layering fall on one tick: no step is seen at 255.
    if (c.LayeredAfter) {
      BYTE last = 0;
      GetLayeredWindowAttributes(h, nullptr, &last, nullptr);
      EXPECT_EQ(last, c.Target);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.Target == 255 ? 14 : 16);
    EXPECT_EQ((GetWindowLong(h, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, c.LayeredAfter);
    delete form;
  }
}

// A fade whose form is hidden midway stops: no tick reaches a form that is gone.
TEST_F(SkinFormTest, FadeStopsWhenTheFormGoes) {
  TTestClock clock;
  auto* form = new TForm(Application);
  auto* skin = new TskSkinForm(form);
  skin->AlphaBlendAnimation = true;
  form->Show();
  clock.Run(15);
  delete form;
  clock.Run(200);
  SUCCEED();
}

// ---- default caption buttons ----

// Hot: a 1-pixel navy frame around a fill of D2BDB6 (as TColor); pressed: B59385, the glyph one
// pixel right and down.
TEST_F(SkinFormTest, DefaultButtonLooks) {
  TskSkinForm* skin = PlainForm();
  skin->SetBorderIcons(0);
  TCustomForm* form = skin->HostForm();
  FramePixel(form, 0, 0);
  auto* close = static_cast<TskSkinStdButtonObject*>(ObjectNamed(skin, "closebutton"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(FramePixel(form, 281, 5), RgbOf(clBtnFace));
  close->Hovered = true;
  skin->RedrawObject(close);
  EXPECT_EQ(FramePixel(form, 280, 4), RgbOf(0x800000));
  EXPECT_EQ(FramePixel(form, 296, 20), RgbOf(0x800000));
  EXPECT_EQ(FramePixel(form, 281, 5), RgbOf(0xD2BDB6));
  close->Down = true;
  skin->RedrawObject(close);
  EXPECT_EQ(FramePixel(form, 281, 5), RgbOf(0xB59385));
  // The close glyph's cell starts at (17 div 2 - 5, 17 div 2 - 4) = (3, 4) of the button, its first
  // mark at cell (1, 1): window (280 + 3 + 1, 4 + 4 + 1), pressed one further.
  EXPECT_EQ(FramePixel(form, 285, 10), RgbOf(clBtnText));
  close->Down = false;
  skin->RedrawObject(close);
  EXPECT_EQ(FramePixel(form, 284, 9), RgbOf(clBtnText));
}

// Pressing a caption button and releasing it outside: the button goes up without its command;
// nothing else became hot meanwhile.
TEST_F(SkinFormTest, ReleaseOutsideRunsNoCommand) {
  TskSkinForm* skin = PlainForm();
  skin->SetBorderIcons(0);
  TCustomForm* form = skin->HostForm();
  FramePixel(form, 0, 0);
  RECT w{};
  GetWindowRect(form->Handle(), &w);
  auto* close = static_cast<TskSkinStdButtonObject*>(ObjectNamed(skin, "closebutton"));
  SetActiveWindow(form->Handle());
  Application->ProcessMessages();
  ASSERT_TRUE(skin->GetFormActive());
  skin->TrackObjectUnderCursor(288, 12, true);
  SendMessage(form->Handle(), WM_NCLBUTTONDOWN, HTOBJECT, MAKELPARAM(w.left + 288, w.top + 12));
  EXPECT_TRUE(close->Down);
  EXPECT_EQ(skin->CapturedObject(), 0);
  skin->TrackObjectUnderCursor(150, 10, true);
  EXPECT_EQ(skin->HotObject(), -1);
  SendMessage(form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
  EXPECT_FALSE(close->Down);
  EXPECT_EQ(skin->CapturedObject(), -1);
  EXPECT_TRUE(form->Visible());
}

// ---- the form's icon and shortcuts ----

// A 16 x 16 icon of one opaque colour (0xRRGGBB).
HICON SolidIcon(uint32_t rgb) {
  TBitmap color;
  color.SetPixelFormat(pf32bit);
  color.SetSize(16, 16);
  for (int y = 0; y < 16; ++y) {
    auto* row = static_cast<uint32_t*>(color.ScanLine(y));
    for (int x = 0; x < 16; ++x) row[x] = 0xFF000000u | rgb;
  }
  uint8_t maskBits[32] = {};
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskBits);
  ICONINFO info{TRUE, 0, 0, mask, color.Handle()};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  return icon;
}

// The caption's system-menu button shows the form's icon, else the application's, else the
// system's (which is neither colour). The icon is drawn at the button's top-left at its natural
// 16 x 16, so the button's (+8, +8) is inside it.
TEST_F(SkinFormTest, TheCaptionIconIsTheFormsElseTheApplicationsElseTheSystems) {
  struct Case {
    uint32_t Form, App;  // 0: none
    uint32_t Shown;      // 0: the system's icon
  } cases[] = {{0x00FF00, 0x0000FF, 0x00FF00}, {0, 0x0000FF, 0x0000FF}, {0x00FF00, 0, 0x00FF00}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Form << " " << c.App);
    Application->Icon()->SetHandle(c.App ? SolidIcon(c.App) : nullptr);
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, 300, 200);
    if (c.Form) form->Icon()->SetHandle(SolidIcon(c.Form));
    auto* skin = new TskSkinForm(form);
    skin->SetShowIcon(true);
    form->Show();
    Application->ProcessMessages();
    TskActiveSkinObject* button = ObjectNamed(skin, "sysmenubutton");
    ASSERT_NE(button, nullptr);
    const uint32_t pixel = FramePixel(form, button->ObjectRect.left + 8, button->ObjectRect.top + 8);
    if (c.Shown) {
      EXPECT_EQ(pixel, c.Shown);
    } else {
      EXPECT_NE(pixel, 0x00FF00u);
      EXPECT_NE(pixel, 0x0000FFu);
    }
    delete form;
  }
  Application->Icon()->SetHandle(nullptr);
}

// The component's OnShortCut hears a key before the form's shortcuts do, and what it handles no
// action runs; the form's own handler, there before the component, is asked first.
TEST_F(SkinFormTest, OnShortCutIsAskedBeforeTheFormsShortcuts) {
  auto* form = new TForm(Application);
  form->SetBounds(40, 40, 300, 200);
  auto* actions = new TActionList(form);
  auto* save = new TAction(form);
  save->SetActionList(actions);
  save->SetShortCut(ShortCut('S', ssCtrl));
  int saves = 0;
  save->OnExecute = [&saves](TObject*) { ++saves; };
  std::vector<std::string> heard;
  bool formTakes = false, skinTakes = false;
  form->OnShortCut = [&](TMessage& msg, bool& handled) {
    heard.push_back("form " + std::to_string(msg.Msg) + " " + std::to_string(msg.WParam));
    handled = formTakes;
  };
  auto* skin = new TskSkinForm(form);
  skin->OnShortCut = [&](TMessage& msg, bool& handled) {
    heard.push_back("skin " + std::to_string(msg.Msg) + " " + std::to_string(msg.WParam));
    handled = skinTakes;
  };
  form->Show();
  Application->ProcessMessages();
  // Ctrl alone (17) is a key down of its own before S (83).
  const auto key = [](const char* who, int code) {
    return std::string(who) + " " + std::to_string(WM_KEYDOWN) + " " + std::to_string(code);
  };
  const std::string form17 = key("form", 17), skin17 = key("skin", 17), form83 = key("form", 83),
                    skin83 = key("skin", 83);
  struct Case {
    bool FormTakes, SkinTakes;
    std::vector<std::string> Heard;
    int Saves;
  } cases[] = {
      {false, false, {form17, skin17, form83, skin83}, 1},  // neither: the action runs
      {false, true, {form17, skin17, form83, skin83}, 0},   // the component takes it
      {true, false, {form17, form83}, 0},                   // the form's handler takes it: the component hears nothing
  };
  for (const Case& c : cases) {
    formTakes = c.FormTakes;
    skinTakes = c.SkinTakes;
    heard.clear();
    saves = 0;
    SetActiveWindow(form->Handle());
    ::SetFocus(form->Handle());
    DeliverKeyInput(VK_CONTROL, true);
    DeliverKeyInput('S', true);
    DeliverKeyInput('S', false);
    DeliverKeyInput(VK_CONTROL, false);
    Application->ProcessMessages();
    EXPECT_EQ(heard, c.Heard) << c.FormTakes << c.SkinTakes;
    EXPECT_EQ(saves, c.Saves) << c.FormTakes << c.SkinTakes;
  }
  // Without the component the form's handler is its own again.
  delete skin;
  formTakes = false;
  heard.clear();
  DeliverKeyInput(VK_CONTROL, true);
  DeliverKeyInput('S', true);
  DeliverKeyInput('S', false);
  DeliverKeyInput(VK_CONTROL, false);
  Application->ProcessMessages();
  EXPECT_EQ(heard, (std::vector<std::string>{form17, form83}));
  EXPECT_EQ(saves, 1);
  form->OnShortCut = nullptr;
}

// ---- the inactive client overlay ----

// A 300 x 200 form without a skin paints its client clBtnFace (212, 208, 200) with a black block
// at (20, 20, 80, 60). Deactivated with the effect on, a panel covers the client with its picture:
// faded, the background at alpha 170 over it, so the block shows 212 x 170 div 256 = 140 (8C),
// 208 -> 138 (8A), 200 -> 132 (84); blurred by 3, the block's middle (50, 40) stays black and its
// edge pixel (20, 40) turns to a grey between black and the face. Activated, the panel goes.
TEST_F(SkinFormTest, AnInactiveFormShowsItsClientFadedOrBlurredUntilActivated) {
  struct Case {
    TskClientInActiveEffect Effect;
    uint32_t Middle;
  } cases[] = {{skieSemiTransparent, 0x8C8A84}, {skieBlur, 0x000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Effect == skieBlur ? "blur" : "fade");
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, 300, 200);
    form->OnPaint = [form](TObject*) {
      form->Canvas()->Brush()->SetColor(clBlack);
      form->Canvas()->FillRect({20, 20, 80, 60});
    };
    auto* skin = new TskSkinForm(form);
    skin->ClientInActiveEffect = true;
    skin->ClientInActiveEffectType = c.Effect;
    form->Show();
    auto* other = new TForm(Application);
    other->SetBounds(400, 40, 100, 100);
    SetActiveWindow(form->Handle());
    Application->ProcessMessages();
    EXPECT_EQ(skin->InactivePanel(), nullptr);
    EXPECT_EQ(WindowPixel(form, 50, 40), 0x000000u);

    other->Show();
    SetActiveWindow(other->Handle());
    Application->ProcessMessages();
    TWinControl* panel = skin->InactivePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_EQ(panel->BoundsRect(), (TRect{0, 0, form->ClientWidth(), form->ClientHeight()}));
    EXPECT_EQ(WindowPixel(panel, 50, 40), c.Middle);
    if (c.Effect == skieBlur) {
      const uint32_t edge = WindowPixel(panel, 20, 40);
      EXPECT_NE(edge, 0x000000u);
      EXPECT_NE(edge, 0xD4D0C8u);
      EXPECT_EQ(WindowPixel(panel, 150, 150), 0xD4D0C8u);  // far from the block: the face
    }

    SetActiveWindow(form->Handle());
    Application->ProcessMessages();
    EXPECT_EQ(skin->InactivePanel(), nullptr);
    EXPECT_EQ(WindowPixel(form, 50, 40), 0x000000u);
    form->OnPaint = nullptr;
    delete other;
    delete form;
    Application->ProcessMessages();
  }
}

// A form whose client has no area gets no picture: the panel stays hidden.
TEST_F(SkinFormTest, AnInactiveFormWithoutClientAreaGetsAHiddenPanel) {
  auto* form = new TForm(Application);
  form->SetBounds(40, 40, 300, 200);
  auto* skin = new TskSkinForm(form);
  skin->ClientInActiveEffect = true;
  form->Show();
  form->SetClientSize(300 - 6, 0);
  Application->ProcessMessages();
  ASSERT_EQ(form->ClientHeight(), 0);
  SendMessage(form->Handle(), WM_NCACTIVATE, FALSE, 0);
  ASSERT_NE(skin->InactivePanel(), nullptr);
  EXPECT_FALSE(skin->InactivePanel()->Visible());
  SendMessage(form->Handle(), WM_NCACTIVATE, TRUE, 0);
  EXPECT_EQ(skin->InactivePanel(), nullptr);
}

// ---- the skinned frame ----

// The picture is 100 x 60; a form 100 wider and 40 higher moves everything right of the
// right-top point by 100 and below the left-bottom point by 40.
TEST_F(SkinFormTest, FrameGeometryFollowsTheSize) {
  TskSkinData skin(nullptr);
  skin.Picture.SetSize(100, 60);
  skin.LeftTopPoint = {20, 20};
  skin.RightTopPoint = {80, 20};
  skin.LeftBottomPoint = {4, 56};
  skin.RightBottomPoint = {96, 56};
  skin.ClientRect = {4, 20, 96, 56};
  skin.MaskRectArea = {4, 3, 96, 56};
  skin.CaptionRect = {4, 0, 60, 20};
  struct Case {
    TRect Buttons, Expected;
  } cases[] = {
      {{60, 2, 96, 18}, {160, 2, 196, 18}},  // Left 60 > 100 div 2: moves
      {{51, 2, 96, 18}, {151, 2, 196, 18}},
      {{50, 2, 96, 18}, {50, 2, 96, 18}},  // Left 50 = 100 div 2: stays
  };
  for (const Case& c : cases) {
    skin.ButtonsRect = c.Buttons;
    const TskFrameGeometry f = CalcFrameGeometry(skin, 200, 100);
    EXPECT_EQ(f.ButtonsRect, c.Expected);
    EXPECT_EQ(f.RT, (TPoint{180, 20}));
    EXPECT_EQ(f.LB, (TPoint{4, 96}));
    EXPECT_EQ(f.RB, (TPoint{196, 96}));
    EXPECT_EQ(f.ClientRect, (TRect{4, 20, 196, 96}));
    EXPECT_EQ(f.CaptionRect, (TRect{4, 0, 160, 20}));
    EXPECT_EQ(f.MaskRect, (TRect{4, 3, 196, 96}));
  }
  // Pieces by zone (right and bottom edges outside): LT (0,0,20,20), RT (80,0,100,20),
  // LB (0,56,4,60), RB (96,56,100,60); dX 100, dY 40.
  const TskFrameGeometry f = CalcFrameGeometry(skin, 200, 100);
  struct Piece {
    TRect In, Out;
  } pieces[] = {
      {{2, 2, 18, 18}, {2, 2, 18, 18}},        // inside LT
      {{82, 2, 98, 18}, {182, 2, 198, 18}},    // inside RT
      {{82, 2, 100, 18}, {82, 2, 100, 18}},    // reaching RT's right edge: in no zone, stays
      {{0, 57, 3, 59}, {0, 97, 3, 99}},        // inside LB
      {{97, 57, 99, 59}, {197, 97, 199, 99}},  // inside RB
      {{2, 2, 97, 57}, {2, 2, 197, 97}},       // LT to RB: grows both ways
      {{2, 2, 85, 10}, {2, 2, 185, 10}},       // LT to RT: grows right
      {{1, 10, 3, 58}, {1, 10, 3, 98}},        // LT to LB: grows down
      {{30, 2, 60, 10}, {30, 2, 60, 10}},      // in no zone: stays
  };
  for (const Piece& p : pieces) EXPECT_EQ(CalcObjectRect(skin, f, p.In), p.Out) << p.In.left << "," << p.In.top;
}

TEST_F(SkinFormTest, SkinnedFrameLayoutAndClient) {
  TskSkinForm* skin = FramedForm();
  ASSERT_TRUE(skin->HasSkin());
  const TRect client = ClientFor(skin, {0, 0, 200, 100});
  EXPECT_EQ(client, (TRect{4, 20, 196, 96}));
  EXPECT_EQ(skin->Frame().RT, (TPoint{180, 20}));
  EXPECT_EQ(skin->Frame().ButtonsRect, (TRect{160, 2, 196, 18}));
  // The row from the right: close (16 wide) at 196, a gap of 2, the animate minimize button.
  EXPECT_EQ(ObjectNamed(skin, "close")->ObjectRect, (TRect{180, 2, 196, 18}));
  EXPECT_EQ(ObjectNamed(skin, "anim")->ObjectRect, (TRect{162, 2, 178, 18}));
  // The button painted into the frame picture sits in the right-top zone and moves with it.
  EXPECT_EQ(ObjectNamed(skin, "maxframe")->ObjectRect, (TRect{182, 2, 198, 18}));
  EXPECT_EQ(ObjectNamed(skin, "caption")->ObjectRect, (TRect{20, 0, 80, 20}));
}

// A morph moves 0.2 per 25 ms tick: five ticks to the active look; left at 0.6 it runs back
// 0.4, 0.2, 0.
TEST_F(SkinFormTest, MorphStepsByTicks) {
  TTestClock clock;
  TskSkinForm* skin = FramedForm();
  SetActiveWindow(skin->HostForm()->Handle());
  Application->ProcessMessages();
  TskActiveSkinObject* close = ObjectNamed(skin, "close");
  ASSERT_TRUE(close->CanMorph());
  skin->HoverTimer()->SetEnabled(false);  // the mouse stays where the test puts it
  skin->TrackObjectUnderCursor(185, 8, true);
  ASSERT_TRUE(close->Active);
  for (double expected : {0.2, 0.4, 0.6}) {
    clock.Run(25);
    EXPECT_NEAR(close->MorphFactor, expected, 1e-9);
  }
  skin->TrackObjectUnderCursor(100, 50, true);
  for (double expected : {0.4, 0.2, 0.0}) {
    clock.Run(25);
    EXPECT_NEAR(close->MorphFactor, expected, 1e-9);
  }
  clock.Run(50);
  EXPECT_FALSE(skin->MorphTimer()->Enabled());
}

// The hover timer polls the cursor for an active frame only. The framed form at (40, 40) loses
// the activation to another form: its next tick stops the timer. Activated again with the cursor
// over its close button (window point 185, 8), the timer runs and its tick makes close hot.
TEST_F(SkinFormTest, HoverTimerRestsWhileTheFrameIsInactive) {
  TTestClock clock;
  TskSkinForm* skin = FramedForm();
  auto* other = new TForm(Application);
  other->SetBounds(400, 300, 100, 80);
  other->Show();
  SetActiveWindow(other->Handle());
  clock.Run(50);
  EXPECT_FALSE(skin->HoverTimer()->Enabled());
  SetCursorPos(40 + 185, 40 + 8);
  SetActiveWindow(skin->HostForm()->Handle());
  EXPECT_TRUE(skin->HoverTimer()->Enabled());
  clock.Run(50);
  EXPECT_TRUE(ObjectNamed(skin, "close")->Active);
}

// An animate object with TimerInterval 60 shows a frame per 75 ms (three 25 ms ticks) and rests
// on its last frame.
TEST_F(SkinFormTest, AnimateFramesEvery75Milliseconds) {
  TTestClock clock;
  TskSkinForm* skin = FramedForm();
  SetActiveWindow(skin->HostForm()->Handle());
  Application->ProcessMessages();
  auto* anim = static_cast<TskSkinAnimateObject*>(ObjectNamed(skin, "anim"));
  ASSERT_EQ(anim->TimerInterval, 60);
  skin->HoverTimer()->SetEnabled(false);
  skin->TrackObjectUnderCursor(165, 8, true);
  ASSERT_TRUE(anim->Active);
  clock.Run(74);
  EXPECT_EQ(anim->FrameIndex, 1);
  clock.Run(2);
  EXPECT_EQ(anim->FrameIndex, 2);
  clock.Run(75);
  EXPECT_EQ(anim->FrameIndex, 3);
  EXPECT_FALSE(anim->Active);
  clock.Run(200);
  EXPECT_EQ(anim->FrameIndex, 3);
}

// The region is the mask rectangle plus one rectangle per black run of the strips: the six cut
// pixels of each top corner stay outside.
TEST_F(SkinFormTest, SkinnedRegionCutsTheCorners) {
  TskSkinForm* skin = FramedForm();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(skin->HostForm()->Handle(), region), ERROR);
  struct Case {
    int X, Y;
    bool Inside;
  } cases[] = {
      {0, 0, false},   {2, 0, false},   {1, 1, false},  {0, 2, false},  {3, 0, true},    {0, 3, true},  {2, 1, true},
      {199, 0, false}, {197, 0, false}, {196, 0, true}, {199, 3, true}, {100, 50, true}, {0, 99, true}, {199, 99, true},
  };
  for (const Case& c : cases) EXPECT_EQ(PtInRegion(region, c.X, c.Y) != FALSE, c.Inside) << c.X << "," << c.Y;
  DeleteObject(region);
}

// The region follows every change of what it is built from, and only those: a layout of the same
// size keeps it, a new size or a new skin of the same geometry builds it again. The frame skin's
// mask cuts six pixels at each top corner; the second skin's mask, with the same points, cuts the
// whole 3 x 3 square of each top corner instead, so (2,1) and (2,2) are out there too (and their
// mirrors W - 3). A W-wide frame has its right cut at W - 3 .. W - 1; inside the window the mask
// rectangle (4, 3, W - 4, H - 4) is in.
TEST_F(SkinFormTest, RegionFollowsSizeAndSkinChanges) {
  TskSkinForm* skin = FramedForm();
  TskSkinData* data = skin->SkinData();
  {
    TTempFolder folder("frame-skin-square");
    frame_skin::WriteSkin(folder.Path());
    WritePictureFile(folder.Path() / "mask.bmp",
                     Picture24(100, 60, [](int x, int y) { return (x <= 2 || x >= 97) && y <= 2 ? 0xFFFFFFu : 0u; }));
    static_cast<TskSkinListItem*>(data->SkinList()->Skins().Add())
        ->StoredSkin()
        .LoadFromSkinFile((folder.Path() / "frame.ini").string());
  }
  TCustomForm* form = skin->HostForm();
  struct Probe {
    int X, Y;
    bool Inside;
  };
  struct Step {
    const char* What;
    int Skin, W, H;
    std::vector<Probe> Probes;
  } steps[] = {
      {"shown",
       0,
       200,
       100,
       {{2, 0, false},
        {2, 1, true},
        {3, 0, true},
        {197, 0, false},
        {196, 0, true},
        {197, 1, true},
        {100, 50, true},
        {199, 99, true}}},
      {"the same size again", 0, 200, 100, {{2, 0, false}, {2, 1, true}, {197, 0, false}, {196, 0, true}}},
      {"wider and higher",
       0,
       260,
       130,
       {{257, 0, false}, {256, 0, true}, {257, 1, true}, {230, 50, true}, {259, 129, true}, {197, 0, true}}},
      {"back to the first size",
       0,
       200,
       100,
       {{197, 0, false}, {196, 0, true}, {230, 50, false}, {150, 120, false}, {199, 99, true}}},
      {"the square-cut skin",
       1,
       200,
       100,
       {{2, 1, false}, {2, 2, false}, {3, 0, true}, {0, 3, true}, {197, 2, false}, {196, 2, true}, {197, 3, true}}},
      {"the square-cut skin wider", 1, 240, 100, {{237, 1, false}, {236, 1, true}, {197, 1, true}}},
      {"the first skin again", 0, 240, 100, {{2, 1, true}, {2, 0, false}, {237, 1, true}, {237, 0, false}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    if (data->SkinIndex() != step.Skin) data->SetSkinIndex(step.Skin);
    form->SetBounds(40, 40, step.W, step.H);
    Application->ProcessMessages();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form->Handle(), region), ERROR);
    for (const Probe& p : step.Probes) EXPECT_EQ(PtInRegion(region, p.X, p.Y) != FALSE, p.Inside) << p.X << "," << p.Y;
    DeleteObject(region);
  }
}

// Hit tests of the 200 x 100 skinned form: the border is probed 3 pixels away against the mask;
// corner zones at (6,6) (194,6) (6,94) (194,94).
TEST_F(SkinFormTest, SkinnedHitTests) {
  TskSkinForm* skin = FramedForm();
  struct Case {
    int X, Y;
    LRESULT Hit;
  } cases[] = {
      {100, 50, HTCLIENT}, {50, 10, HTCAPTION}, {150, 10, HTOBJECT}, {1, 50, HTLEFT},          {198, 50, HTRIGHT},
      {100, 98, HTBOTTOM}, {50, 1, HTTOP},      {1, 4, HTTOPLEFT},   {198, 98, HTBOTTOMRIGHT},
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(skin, c.X, c.Y), c.Hit) << c.X << "," << c.Y;
}

// What the window looked like at each WM_SIZING of a drag: the rectangle asked (screen
// coordinates), the window's rectangle at that moment and the component's layout and region.
struct TSizingStep {
  RECT Asked{}, WindowThen{};
  TPoint RT{};
  TRect Client{}, Mask{};
  bool CornerCut = false, CornerEdgeIn = false;
};
TskSkinForm* gSizingSkin = nullptr;
WNDPROC gSizingNext = nullptr;
std::vector<TSizingStep> gSizing;

LRESULT SizingSpy(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProc(gSizingNext, h, msg, wParam, lParam);
  if (msg == WM_SIZING) {
    TSizingStep s;
    s.Asked = *reinterpret_cast<RECT*>(lParam);
    GetWindowRect(h, &s.WindowThen);
    s.RT = gSizingSkin->Frame().RT;
    s.Client = gSizingSkin->Frame().ClientRect;
    s.Mask = gSizingSkin->Frame().MaskRect;
    const int w = s.Asked.right - s.Asked.left;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(h, region) != ERROR) {
      s.CornerCut = !PtInRegion(region, w - 1, 0) && !PtInRegion(region, w - 3, 0);
      s.CornerEdgeIn = PtInRegion(region, w - 4, 0) && PtInRegion(region, w - 1, 3);
    }
    DeleteObject(region);
    gSizing.push_back(s);
  }
  return result;
}

// Resizing the 200 x 100 skinned form at (40, 40) by dragging its border with the mouse: the
// press is hit-tested on the frame, the drag sizes from the edge it named and the release leaves
// exactly the asked size. At each WM_SIZING, before the window takes the size, the layout and the
// region are already those of the new size. For a width W and height H: RT = (80 + W - 100, 20),
// client (4, 20, W - 4, H - 4), mask rectangle (4, 3, W - 4, H - 4); the right top corner is cut
// at (W - 1, 0) and (W - 3, 0), and (W - 4, 0), (W - 1, 3) belong to the window.
TEST_F(SkinFormTest, DraggingTheBorderSizesTheFormAndRelaysItAtEachStep) {
  struct Drag {
    int X, Y;  // the press, in window coordinates
    LRESULT Hit;
    int DX, DY;
    RECT Expected;  // screen
  } drags[] = {
      {198, 98, HTBOTTOMRIGHT, 60, 40, {40, 40, 300, 180}},
      {198, 50, HTRIGHT, 30, 25, {40, 40, 270, 140}},    // only the width follows
      {100, 98, HTBOTTOM, -70, 20, {40, 40, 240, 160}},  // only the height follows
      {1, 50, HTLEFT, 20, 7, {60, 40, 240, 140}},        // the right edge stays
      {50, 1, HTTOP, -5, -30, {40, 10, 240, 140}},       // the bottom edge stays
      {1, 4, HTTOPLEFT, -10, -12, {30, 28, 240, 140}},   // in the cut corner's row
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(testing::Message() << "press " << d.X << "," << d.Y);
    TskSkinForm* skin = FramedForm();
    TCustomForm* form = skin->HostForm();
    HWND h = form->Handle();
    ASSERT_EQ(HitAt(skin, d.X, d.Y), d.Hit);
    gSizingSkin = skin;
    gSizing.clear();
    gSizingNext = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SizingSpy)));
    const POINT press{40 + d.X, 40 + d.Y};
    DeliverMouseInput(press, TMouseInput::Move);
    DeliverMouseInput(press, TMouseInput::Down, VK_LBUTTON);
    DeliverMouseInput({press.x + d.DX / 2, press.y + d.DY / 2}, TMouseInput::Move);
    DeliverMouseInput({press.x + d.DX, press.y + d.DY}, TMouseInput::Move);
    DeliverMouseInput({press.x + d.DX, press.y + d.DY}, TMouseInput::Up, VK_LBUTTON);
    Application->ProcessMessages();
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gSizingNext));
    const int w = d.Expected.right - d.Expected.left, ht = d.Expected.bottom - d.Expected.top;
    RECT now{};
    GetWindowRect(h, &now);
    EXPECT_EQ(now, d.Expected);
    EXPECT_EQ(form->BoundsRect(), d.Expected);
    EXPECT_EQ(GetCapture(), nullptr);
    // Three steps (half way, all the way, the release); the first came while the window still
    // had its old size, and every one was laid out for the size it asked.
    ASSERT_EQ(gSizing.size(), 3u);
    EXPECT_EQ(gSizing[0].WindowThen, (TRect{40, 40, 240, 140}));
    EXPECT_EQ(gSizing[2].Asked, d.Expected);
    for (const TSizingStep& s : gSizing) {
      const int sw = s.Asked.right - s.Asked.left, sh = s.Asked.bottom - s.Asked.top;
      EXPECT_EQ(s.RT, (TPoint{80 + sw - 100, 20})) << sw << "x" << sh;
      EXPECT_EQ(s.Client, (TRect{4, 20, sw - 4, sh - 4})) << sw << "x" << sh;
      EXPECT_EQ(s.Mask, (TRect{4, 3, sw - 4, sh - 4})) << sw << "x" << sh;
      EXPECT_TRUE(s.CornerCut) << sw << "x" << sh;
      EXPECT_TRUE(s.CornerEdgeIn) << sw << "x" << sh;
    }
    // After the release the frame, client and hit tests are those of the new size.
    EXPECT_EQ(ClientFor(skin, {0, 0, w, ht}), (TRect{4, 20, w - 4, ht - 4}));
    EXPECT_EQ(HitAt(skin, w - 2, ht / 2), HTRIGHT);
    EXPECT_EQ(HitAt(skin, w / 2, ht - 2), HTBOTTOM);
    delete form;
    Application->ProcessMessages();
  }
}

// The frame's pixels: the corners copied, the top middle tiled, the client untouched.
TEST_F(SkinFormTest, SkinnedFramePixels) {
  TskSkinForm* skin = FramedForm();
  TCustomForm* form = skin->HostForm();
  SetActiveWindow(form->Handle());
  Application->ProcessMessages();
  const bool active = skin->GetFormActive();
  const uint32_t flip = active ? 0 : 0x202020;
  EXPECT_EQ(FramePixel(form, 10, 10), 0xFF0000u ^ flip);
  EXPECT_EQ(FramePixel(form, 120, 19), 0x00FF00u ^ flip);
  EXPECT_EQ(FramePixel(form, 1, 60), 0x808000u ^ flip);
  EXPECT_EQ(FramePixel(form, 198, 60), 0x008080u ^ flip);
  EXPECT_EQ(FramePixel(form, 100, 98), 0x800080u ^ flip);
  // The close button's own picture, normal look.
  EXPECT_EQ(FramePixel(form, 185, 8), 0x112233u);
}

// Counts the frame paints a window gets.
WNDPROC gNcPaintNext = nullptr;
int gNcPaints = 0;
LRESULT NcPaintSpy(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCPAINT) ++gNcPaints;
  return CallWindowProc(gNcPaintNext, h, msg, wParam, lParam);
}

// A show, with the activation it brings, paints the frame once, with the state it leaves (the
// active picture: 0xFF0000 at (10,10)); each later change of activation paints it once more,
// in the picture of the new state (the inactive one is the active one xor 0x202020).
TEST_F(SkinFormTest, TheFrameIsPaintedOncePerShowAndOncePerActivationChange) {
  TskSkinForm* skin = FramedForm();
  TCustomForm* form = skin->HostForm();
  HWND h = form->Handle();
  form->Hide();
  Application->ProcessMessages();
  auto* other = new TForm(Application);
  other->SetBounds(300, 300, 100, 80);
  gNcPaints = 0;
  gNcPaintNext = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NcPaintSpy)));
  form->Show();
  EXPECT_EQ(FramePixel(form, 10, 10), 0xFF0000u);
  EXPECT_TRUE(skin->GetFormActive());
  EXPECT_EQ(gNcPaints, 1);
  other->Show();
  Application->ProcessMessages();
  ASSERT_FALSE(skin->GetFormActive());
  EXPECT_EQ(FramePixel(form, 10, 10), 0xDF2020u);
  EXPECT_EQ(gNcPaints, 2);
  SetActiveWindow(h);
  Application->ProcessMessages();
  ASSERT_TRUE(skin->GetFormActive());
  EXPECT_EQ(FramePixel(form, 10, 10), 0xFF0000u);
  EXPECT_EQ(gNcPaints, 3);
  SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gNcPaintNext));
  delete other;
  delete form;
  Application->ProcessMessages();
}

// A load that fails clears the skin: the form falls back to the default frame (client at
// (3, 22) of a 200 x 100 window) and keeps working.
TEST_F(SkinFormTest, FailedLoadLeavesTheDefaultFrame) {
  TskSkinForm* skin = FramedForm();
  ASSERT_TRUE(skin->HasSkin());
  // A package of version 1 whose 16 compressed bytes are no compressed data.
  TMemoryStream damaged;
  const int32_t header[2] = {1, 16};
  damaged.Write(header, sizeof header);
  const char junk[16] = "not compressed!";
  damaged.Write(junk, sizeof junk);
  auto* stored = new TskCompressedStoredSkin(skin->HostForm());
  stored->LoadFromCompressedStream(damaged);
  EXPECT_ANY_THROW(skin->SkinData()->LoadCompressedSkin(*stored));
  Application->ProcessMessages();
  EXPECT_FALSE(skin->HasSkin());
  EXPECT_EQ(ClientFor(skin, {0, 0, 200, 100}), (TRect{3, 22, 197, 97}));
  EXPECT_EQ(HitAt(skin, 100, 50), HTCLIENT);
}

// Another source's skin load leaves the frame alone, yet the after-change event fires.
TEST_F(SkinFormTest, OtherSkinSourceLeavesTheFrame) {
  TskSkinForm* skin = FramedForm();
  int after = 0;
  skin->OnAfterChangeSkinData = [&after](TObject*) { ++after; };
  auto* other = new TskSkinData(skin->HostForm());
  auto* list = new TskCompressedSkinList(skin->HostForm());
  reference_skin::AddToList(*list, false);
  other->SetSkinList(list);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(skin->HasSkin());
  EXPECT_EQ(ClientFor(skin, {0, 0, 200, 100}), (TRect{4, 20, 196, 96}));
}

// ClientHeight survives a skin change whatever the frame's height.
TEST_F(SkinFormTest, ClientHeightSurvivesSkinChange) {
  auto* form = new TForm(Application);
  form->SetBounds(40, 40, 300, 400);
  auto* skin = new TskSkinForm(form);
  skin->ClientHeight = 300;
  form->Show();
  auto* data = FrameSkinData(form);
  skin->SetSkinData(data);
  Application->ProcessMessages();
  EXPECT_EQ(form->ClientHeight(), 300);
  EXPECT_EQ(form->Height(), 300 + 20 + 4);
}

// A skin-change announcement frees the objects: no index or capture may point at them.
TEST_F(SkinFormTest, SkinChangingResetsObjectState) {
  TskSkinForm* skin = FramedForm();
  TskSkinData* data = skin->SkinData();
  skin->TrackObjectUnderCursor(185, 8, true);
  SetActiveWindow(skin->HostForm()->Handle());
  Application->ProcessMessages();
  skin->TrackObjectUnderCursor(185, 8, true);
  SendMessage(skin->HostForm()->Handle(), SKM_SKINCHANGING, reinterpret_cast<WPARAM>(data), 1000);
  EXPECT_TRUE(skin->Objects().empty());
  EXPECT_EQ(skin->HotObject(), -1);
  EXPECT_EQ(skin->CapturedObject(), -1);
  EXPECT_FALSE(skin->HasSkin());
  SendMessage(skin->HostForm()->Handle(), SKM_SKINLOADED, reinterpret_cast<WPARAM>(data), 1000);
  EXPECT_TRUE(skin->HasSkin());
  EXPECT_FALSE(skin->Objects().empty());
}

// A description of a class the skin never names, derived from the standard button's: it is made
// as its nearest named class is.
class TDerivedStdButton : public TskDataSkinStdButton {
 public:
  CLASS_INFO(TDerivedStdButton, TskDataSkinStdButton)
  using TskDataSkinStdButton::TskDataSkinStdButton;
};

// Each kind of skin object makes its frame object, in the skin's order; the menu kinds are drawn
// by the menus and the bar and make none.
TEST_F(SkinFormTest, EachKindOfSkinObjectMakesItsFrameObject) {
  auto* form = new TForm(Application);
  auto* skin = new TskSkinForm(form);
  auto* data = new TskSkinData(form);
  skin->SetSkinData(data);
  const struct Case {
    const char* keyword;
    const char* made;  // nullptr: no frame object
  } cases[] = {
      {"button", "TskSkinButtonObject"},   {"stdbutton", "TskSkinStdButtonObject"}, {"mainmenubarbutton", nullptr},
      {"animate", "TskSkinAnimateObject"}, {"caption", "TskSkinCaptionObject"},     {"menuitem", nullptr},
      {"mainmenubaritem", nullptr},        {"userobject", "TskUserObject"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    data->SkinObjects.push_back(CreateSkinObject(c.keyword, c.keyword));
    ASSERT_NE(data->SkinObjects.back(), nullptr) << c.keyword;
    if (c.made) expected.push_back(std::string(c.made) + " " + c.keyword);
  }
  data->SkinObjects.push_back(std::make_unique<TDerivedStdButton>("derived"));
  expected.push_back("TskSkinStdButtonObject derived");
  skin->CreateSkinObjects();
  std::vector<std::string> made;
  for (auto& o : skin->Objects()) made.push_back(o->ClassName() + " " + o->IDName);
  EXPECT_EQ(made, expected);
  skin->ClearObjects();
  data->SkinObjects.clear();
  delete form;
}

// The component gives the procedure back when it goes; the form then handles its own frame.
TEST_F(SkinFormTest, DestructionGivesTheProcedureBack) {
  auto* form = new TForm(Application);
  form->SetBounds(40, 40, 300, 200);
  auto* skin = new TskSkinForm(form);
  form->Show();
  Application->ProcessMessages();
  delete skin;
  RECT r{0, 0, 300, 200};
  SendMessage(form->Handle(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_NE(r.top, 22);  // the platform's own frame again
}

// An owner that is not a form cannot hold the component.
TEST_F(SkinFormTest, OwnerMustBeAForm) {
  TComponent owner(nullptr);
  EXPECT_THROW(new TskSkinForm(&owner), EInvalidCast);
}

// The eight default glyphs stay inside their 10 x 10 cell (the maximize glyph is 11 wide) and
// each differs from the others.
TEST_F(SkinFormTest, DefaultGlyphsStayInTheirCell) {
  using TGlyph = void (*)(TCanvas*, int32_t, int32_t, TColor);
  const TGlyph glyphs[] = {DrawCloseGlyph,   DrawSysMenuGlyph,  DrawMinimizeGlyph, DrawMaximizeGlyph,
                           DrawRestoreGlyph, DrawRollDownGlyph, DrawRollUpGlyph,   DrawTrayGlyph};
  std::vector<std::string> shapes;
  for (TGlyph g : glyphs) {
    const int right = g == DrawMaximizeGlyph ? 13 : 12;
    TBitmap b;
    b.SetSize(14, 14);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect({0, 0, 14, 14});
    g(b.Canvas(), 2, 2, clBlack);
    std::string shape;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        const bool set = (b.Canvas()->Pixels(x, y) & 0xFFFFFF) == 0;
        if (x < 2 || y < 2 || x >= right || y >= 12) {
          EXPECT_FALSE(set);
        }
        shape += set ? '#' : '.';
      }
    EXPECT_NE(shape.find('#'), std::string::npos);
    for (auto& other : shapes) EXPECT_NE(shape, other);
    shapes.push_back(shape);
  }
}

}  // namespace
