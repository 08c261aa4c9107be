// The skinned form among the application's windows: its window procedure's answers to a new
// screen resolution, a rolled-up repaint, a click into an MDI child, the skin engine's messages
// and the messages that close its menus; the tray (minimizing to it, its menu, restoring from
// it), the status bar's grip, switching between the skinned and the native frame, and an MDI
// frame form's minimized children and tab bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/classlib/FormBinding.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus.h"
#include "skin/skTrayIcon.h"
#include "skin/skUtils.h"
#include "tests/platform/classlib/MdiForms.h"
#include "tests/skin/FrameSkin.h"
#include "tests/skin/skSkinForm/SkinFormFixture.h"

namespace {

class SkinFormWindowsTest : public SkinFormTestBase {
 protected:
  // A shown form of the bounds with the frame skin (a layered one with `layered`); the main form
  // with `main`.
  TskSkinForm* FramedForm(TRect bounds, TFormBorderStyle style = bsSizeable, bool layered = false, bool main = false) {
    TForm* form = nullptr;
    if (main)
      Application->CreateForm(form);
    else
      form = new TForm(Application);
    form->SetBorderStyle(style);
    form->SetBounds(bounds.left, bounds.top, WidthOfRect(bounds), HeightOfRect(bounds));
    auto* skin = new TskSkinForm(form);
    form->Show();
    if (layered)
      frame_skin::GiveSkin(skin, [](TskCompressedSkinList& list) { frame_skin::AddLayeredToList(list, ""); });
    else
      frame_skin::GiveSkin(skin, frame_skin::AddToList);
    form->SetBounds(bounds.left, bounds.top, WidthOfRect(bounds), HeightOfRect(bounds));
    Application->ProcessMessages();
    return skin;
  }
  static TRect Bounds(TCustomForm* form) {
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    return {r.left, r.top, r.right, r.bottom};
  }
  // The client rectangle the window procedure gives a window of 300 x 200 at (0, 0).
  static TRect ClientOf(TCustomForm* form) {
    RECT r{0, 0, 300, 200};
    SendMessage(form->Handle(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    return {r.left, r.top, r.right, r.bottom};
  }
  // A main form with a skin component and a tray icon, made through the application.
  TskSkinForm* MainWithTray(TskTrayIcon*& tray) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    main->SetBounds(60, 60, 300, 200);
    auto* skin = new TskSkinForm(main);
    tray = new TskTrayIcon(main);
    skin->SetTrayIcon(tray);
    main->Show();
    Application->ProcessMessages();
    return skin;
  }
  // The main form, an MDI frame of 640 x 480 with a skin component (not shown yet).
  static TMdiFrameForm* MainFrame(TskSkinForm*& skin) {
    TMdiFrameForm* frame = nullptr;
    Application->CreateForm(frame);
    skin = new TskSkinForm(frame);
    return frame;
  }
  // The frame's tab bar along its top, the frame skin's own.
  static TskSkinMDITabsBar* TabBar(TMdiFrameForm* frame, TskSkinForm* frameSkin) {
    auto* bar = new TskSkinMDITabsBar(frame);
    bar->SetParent(frame);
    bar->SetAlign(alTop);
    frameSkin->SetMDITabsBar(bar);
    return bar;
  }
  // An open popup's row captions, lines as "-".
  static std::vector<std::string> Rows(TskSkinPopupWindow* w) {
    std::vector<std::string> rows;
    for (auto& row : w->Rows) rows.push_back(row->MenuItem->Caption());
    return rows;
  }
};

// Counts the frame paints a window gets.
WNDPROC gNcPaintNext = nullptr;
int gNcPaints = 0;
LRESULT NcPaintSpy(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCPAINT) ++gNcPaints;
  return CallWindowProc(gNcPaintNext, h, msg, wParam, lParam);
}

}  // namespace

// ---- the window procedure ----

// The screen goes from its size to 640 x 480 with a task bar of 30 (work area 640 x 450): each
// skinned form larger than the work area is laid out again within it, the others keep their
// size; a form without border is left alone. Window (left, top, width, height) before, size after.
TEST_F(SkinFormWindowsTest, ANewScreenResolutionBringsTooLargeFormsWithinTheScreen) {
  struct Case {
    const char* Name;
    TRect Bounds;
    TFormBorderStyle Style;
    int Width, Height;
  } cases[] = {
      {"wider and higher", {0, 0, 700, 500}, bsSizeable, 640, 450},
      {"only higher", {10, 10, 310, 470}, bsSizeable, 300, 450},
      {"fits", {10, 10, 310, 210}, bsSizeable, 300, 200},
      {"a dialog", {0, 0, 660, 300}, bsDialog, 640, 300},
      {"no border", {0, 0, 700, 500}, bsNone, 700, 500},
  };
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  std::vector<TCustomForm*> forms;
  for (const Case& c : cases) forms.push_back(FramedForm(c.Bounds, c.Style)->HostForm());
  ResizeScreenForTesting({0, 0, 640, 480}, {0, 0, 640, 450});
  Application->ProcessMessages();
  for (size_t i = 0; i < forms.size(); ++i) {
    EXPECT_EQ(forms[i]->Width(), cases[i].Width) << cases[i].Name;
    EXPECT_EQ(forms[i]->Height(), cases[i].Height) << cases[i].Name;
  }
  // The frame follows the new size: its right-top corner moved with the width (80 + 640 - 100).
  TskSkinForm* first = GetSkinForm(forms[0]);
  EXPECT_EQ(first->Frame().RT.x, 620);
  ResizeScreenForTesting({0, 0, width, height}, work);
}

// A rolled-up form shows only its frame: a synchronous paint repaints it; unrolled, the message
// goes to the form as before and paints nothing.
TEST_F(SkinFormWindowsTest, ARolledUpFormRepaintsItsFrameOnASyncPaint) {
  TskSkinForm* skin = FramedForm({40, 40, 240, 140});
  HWND h = skin->HostForm()->Handle();
  gNcPaintNext = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NcPaintSpy)));
  for (bool rolled : {false, true}) {
    if (rolled) {
      skin->SetRollUpState(true);
      ASSERT_TRUE(skin->RolledUp());
    }
    Application->ProcessMessages();
    gNcPaints = 0;
    EXPECT_EQ(SendMessage(h, WM_SYNCPAINT, 0, 0), 0);
    Application->ProcessMessages();
    EXPECT_EQ(gNcPaints, rolled ? 1 : 0) << (rolled ? "rolled up" : "unrolled");
  }
  SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gNcPaintNext));
}

// An MDI child whose frame shows inactive while it is the active child (the frame form took the
// activation) gets its active frame back when clicked into.
TEST_F(SkinFormWindowsTest, AClickIntoTheActiveChildMakesItsFrameActive) {
  TMdiFrameForm* frame = nullptr;
  Application->CreateForm(frame);
  frame->Show();
  auto* child = TCustomForm::Create<TMdiChildForm>(frame);
  auto* skin = new TskSkinForm(child);
  int activations = 0;
  skin->OnActivate = [&activations](TObject*) { ++activations; };
  child->Show();
  Application->ProcessMessages();
  ASSERT_EQ(frame->ActiveMDIChild(), child);
  SendMessage(child->Handle(), WM_NCACTIVATE, FALSE, 0);
  ASSERT_FALSE(skin->GetFormActive());
  activations = 0;
  SendMessage(child->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->Handle()), 0);
  EXPECT_TRUE(skin->GetFormActive());
  EXPECT_EQ(activations, 1);
  // Active already: nothing more.
  SendMessage(child->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->Handle()), 0);
  EXPECT_EQ(activations, 1);
}

// The skin data's new texts reach the caption buttons' hints at once (the close button's
// built-in "Close" becomes the texts' "Shut"); without them the built-in texts come back.
TEST_F(SkinFormWindowsTest, NewSkinTextsReachTheButtonsHints) {
  TskSkinForm* skin = FramedForm({40, 40, 240, 140});
  auto close = [skin]() -> TskActiveSkinObject* {
    for (auto& o : skin->Objects())
      if (o->IDName == "close") return o.get();
    return nullptr;
  };
  ASSERT_EQ(close()->Hint, "Close");
  auto* texts = new TskResourceStrData(skin->HostForm());
  texts->ResStrings().SetValues("CLOSEBUTTON_HINT", "Shut");
  skin->SkinData()->SetResourceStrData(texts);
  EXPECT_EQ(close()->Hint, "Shut");
  skin->SkinData()->SetResourceStrData(nullptr);
  EXPECT_EQ(close()->Hint, "Close");
}

// The skin data switches its forms between the skinned frame and the window system's own. The
// frame skin's client lies at (4, 20) with 4 to the right and bottom; the native frame's at
// (4, 23), its caption 19 high and its border 4. A maximized form stays maximized in the other
// frame, and its skinned maximize fills the work area less a pixel on every side.
TEST_F(SkinFormWindowsTest, TheSkinDataSwitchesItsFormsBetweenSkinnedAndNativeFrames) {
  TskSkinForm* skin = FramedForm({40, 40, 300, 200});
  TCustomForm* form = skin->HostForm();
  EXPECT_EQ(ClientOf(form), (TRect{4, 20, 296, 196}));
  skin->SkinData()->SetSkinnableForm(false);
  Application->ProcessMessages();
  EXPECT_FALSE(skin->SkinFrame());
  EXPECT_EQ(ClientOf(form), (TRect{4, 23, 296, 196}));
  EXPECT_NE(form->BorderIcons() & (1u << biSystemMenu), 0u) << "the native frame offers the commands";
  skin->SkinData()->SetSkinnableForm(true);
  Application->ProcessMessages();
  EXPECT_TRUE(skin->SkinFrame());
  EXPECT_EQ(ClientOf(form), (TRect{4, 20, 296, 196}));
  EXPECT_EQ(form->BorderIcons(), 0u);

  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  skin->SetWindowState(swsMaximized);
  Application->ProcessMessages();
  skin->SkinData()->SetSkinnableForm(false);
  Application->ProcessMessages();
  EXPECT_TRUE(IsZoomed(form->Handle()));
  EXPECT_TRUE(form->Visible());
  skin->SkinData()->SetSkinnableForm(true);
  Application->ProcessMessages();
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(skin->SkinWindowState(), swsMaximized);
  EXPECT_EQ(Bounds(form), (TRect{work.left + 1, work.top + 1, work.right - 1, work.bottom - 1}));
}

// The skin data's ShowLayeredBorders puts the soft border of a layered skin around a shown form
// and takes it away again; while effects are suspended no border goes up, and resumed it does.
TEST_F(SkinFormWindowsTest, TheLayeredBorderFollowsTheSkinDataAndTheEffects) {
  SetCompositionForTesting(1);
  TskSkinForm* skin = FramedForm({100, 100, 300, 200}, bsSizeable, true);
  TskFormLayerBorder* border = skin->LayerBorder();
  ASSERT_TRUE(border->BorderVisible);
  skin->SkinData()->SetShowLayeredBorders(false);
  Application->ProcessMessages();
  EXPECT_FALSE(border->BorderVisible);
  HWND h = skin->HostForm()->Handle();
  SendMessage(h, SKM_SUSPENDSMARTEFFECTS, 0, 0);
  skin->SkinData()->SetShowLayeredBorders(true);
  Application->ProcessMessages();
  EXPECT_TRUE(skin->EffectsSuspended());
  EXPECT_FALSE(border->BorderVisible);
  SendMessage(h, SKM_RESUMESMARTEFFECTS, 0, 0);
  EXPECT_FALSE(skin->EffectsSuspended());
  EXPECT_TRUE(border->BorderVisible);
}

// ---- menus and hints closed by the form's messages ----

// A move of the form or a click on it closes its open menu and hides the hint of its objects;
// other messages leave them.
TEST_F(SkinFormWindowsTest, AMoveOrAClickClosesTheFormsMenuAndHint) {
  TTestClock clock;
  TskSkinForm* skin = FramedForm({40, 40, 240, 140}, bsSizeable, false, true);
  auto* hint = new TskSkinHint(skin->HostForm());
  skin->SetSkinHint(hint);
  skin->ShowObjectHint = true;
  HWND h = skin->HostForm()->Handle();
  struct Case {
    UINT Msg;
    bool Closes;
  } cases[] = {{WM_MOVE, true},      {WM_LBUTTONDOWN, true}, {WM_NCRBUTTONDOWN, true},
               {WM_KILLFOCUS, true}, {WM_MOUSEMOVE, false},  {WM_TIMER + 1000, false}};
  for (const Case& c : cases) {
    skin->PopupSystemMenuAt(60, 60);
    Application->ProcessMessages();
    hint->ScheduleHint("Close");
    clock.Run(Application->HintPause + 10);
    ASSERT_TRUE(skin->MenuEngine()->Visible());
    ASSERT_TRUE(hint->OwnHintWindow()->Visible());
    SendMessage(h, c.Msg, 0, 0);
    EXPECT_EQ(skin->MenuEngine()->Visible(), !c.Closes) << c.Msg;
    EXPECT_EQ(hint->OwnHintWindow()->Visible(), !c.Closes) << c.Msg;
    EXPECT_EQ(skin->InSkinMenu(), !c.Closes) << c.Msg;
    skin->MenuEngine()->CloseAll();
    hint->HideHint();
    Application->ProcessMessages();
  }
}

// A child's system menu opens through the frame form's engine; when it closes, the child's menu
// state ends with it, so that its hook takes no more keys. A click on the frame form ends what
// its active child still holds open, and closes the drop-down of the frame's combo box.
TEST_F(SkinFormWindowsTest, AClickOnTheFrameFormClosesItsChildsMenuAndItsDropDowns) {
  TskSkinForm* frameSkin = nullptr;
  TMdiFrameForm* frame = MainFrame(frameSkin);
  auto* combo = new TskSkinComboBox(frame);
  combo->SetParent(frame);
  combo->SetBounds(0, 0, 120, 21);
  combo->SetAlign(alTop);
  combo->Items()->Add("One");
  combo->Items()->Add("Two");
  frame->Show();
  auto* child = TCustomForm::Create<TMdiChildForm>(frame);
  auto* childSkin = new TskSkinForm(child);
  child->Show();
  Application->ProcessMessages();
  ASSERT_EQ(GetActiveChildSkinForm(), childSkin);
  childSkin->PopupSystemMenuAt(100, 100);
  Application->ProcessMessages();
  ASSERT_TRUE(childSkin->InSkinMenu());
  ASSERT_TRUE(frameSkin->MenuEngine()->Visible());
  SendMessage(frame->Handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(300, 300));
  Application->ProcessMessages();
  EXPECT_FALSE(frameSkin->MenuEngine()->Visible());
  EXPECT_FALSE(childSkin->InSkinMenu());
  EXPECT_FALSE(childSkin->AppHookInstalled());

  childSkin->BeginSkinMenu();
  combo->DropDown();
  Application->ProcessMessages();
  ASSERT_TRUE(combo->DroppedDown());
  ASSERT_TRUE(childSkin->AppHookInstalled());
  SendMessage(frame->Handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(300, 300));
  EXPECT_FALSE(childSkin->InSkinMenu());
  EXPECT_FALSE(childSkin->AppHookInstalled());
  EXPECT_FALSE(combo->DroppedDown());
}

// ---- the tray ----

// Minimizing to the tray hides the main form and shows the icon; the icon's menu (Restore, a
// line, Close with Alt+F4) brings it back: shown, the icon hidden again (unless it stays in the
// tray), the form's mark gone once the restore message is handled. Each way is announced.
TEST_F(SkinFormWindowsTest, TheMainFormGoesToTheTrayAndComesBackThroughItsMenu) {
  for (bool alwaysShown : {false, true}) {
    TskTrayIcon* tray = nullptr;
    TskSkinForm* skin = MainWithTray(tray);
    skin->AlwaysShowInTray = alwaysShown;
    std::vector<std::string> events;
    skin->OnMinimizeToTray = [&events](TObject*) { events.push_back("to tray"); };
    skin->OnRestoreFromTray = [&events](TObject*) { events.push_back("from tray"); };
    TCustomForm* main = skin->HostForm();
    EXPECT_FALSE(tray->IconVisible());
    skin->MinimizeToTray();
    Application->ProcessMessages();
    EXPECT_FALSE(main->Visible());
    EXPECT_TRUE(tray->IconVisible());
    EXPECT_EQ(main->Tag, -10000);
    SendMessage(tray->WindowHandle(), SKM_TRAYCALLBACK, 1, WM_RBUTTONDOWN);
    Application->ProcessMessages();
    TskSkinPopupWindow* menu = skin->MenuEngine()->TopWindow();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"&Restore", "-", "&Close"}));
    EXPECT_EQ(ShortCutToText(menu->Rows[2]->MenuItem->ShortCut()), "Alt+F4");
    ClickPopupRow(menu, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(IsIconic(main->Handle()));
    EXPECT_EQ(tray->IconVisible(), alwaysShown);
    EXPECT_EQ(main->Tag, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"to tray", "from tray"}));
    // A plain minimize stays a minimize.
    main->SetWindowState(wsMinimized);
    Application->ProcessMessages();
    EXPECT_TRUE(main->Visible());
    delete main;
    Application->ProcessMessages();
  }
}

// A tray icon without a menu of its own gets the tray menu and restores on a double click;
// one with its own keeps both. Without a tray icon, minimizing to the tray does nothing.
TEST_F(SkinFormWindowsTest, TheTrayIconGetsTheTrayMenuWhereItHasNone) {
  TskTrayIcon* tray = nullptr;
  TskSkinForm* skin = MainWithTray(tray);
  EXPECT_EQ(tray->PopupMenu(), skin->TrayMenu());
  skin->MinimizeToTray();
  Application->ProcessMessages();
  ASSERT_FALSE(skin->HostForm()->Visible());
  SendMessage(tray->WindowHandle(), SKM_TRAYCALLBACK, 1, WM_LBUTTONDBLCLK);
  Application->ProcessMessages();
  EXPECT_TRUE(skin->HostForm()->Visible());

  auto* own = new TskSkinPopupMenu(skin->HostForm());
  auto* other = new TskTrayIcon(skin->HostForm());
  bool clicked = false;
  other->OnDblClick = [&clicked](TObject*) { clicked = true; };
  other->SetPopupMenu(own);
  skin->SetTrayIcon(other);
  EXPECT_EQ(other->PopupMenu(), own);
  SendMessage(other->WindowHandle(), SKM_TRAYCALLBACK, 1, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(clicked);

  skin->SetTrayIcon(nullptr);
  skin->MinimizeToTray();
  Application->ProcessMessages();
  EXPECT_TRUE(skin->HostForm()->Visible());
}

// An icon replaced by another keeps nothing of the form: neither the tray menu nor the restore
// on a double click. It may outlive the form: its double click then reaches nothing.
TEST_F(SkinFormWindowsTest, AReplacedTrayIconKeepsNothingOfTheForm) {
  TskTrayIcon* tray = nullptr;
  TskSkinForm* skin = MainWithTray(tray);
  auto* old = new TskTrayIcon(Application);
  skin->SetTrayIcon(old);
  EXPECT_EQ(tray->PopupMenu(), nullptr);
  EXPECT_FALSE(tray->OnDblClick);
  ASSERT_EQ(old->PopupMenu(), skin->TrayMenu());
  skin->SetTrayIcon(tray);
  EXPECT_EQ(old->PopupMenu(), nullptr);
  EXPECT_FALSE(old->OnDblClick);
  EXPECT_EQ(tray->PopupMenu(), skin->TrayMenu());
  delete skin->HostForm();
  Application->ProcessMessages();
  SendMessage(old->WindowHandle(), SKM_TRAYCALLBACK, 1, WM_LBUTTONDBLCLK);
  Application->ProcessMessages();
  delete old;
}

// The tray icon marks the main form it restores (Tag -10000) and posts it SKM_RESTOREFROMTRAY:
// the form loses the mark. Only with the layered border in use, whose windows come up beside the
// form, are the main form and then the first stay-on-top form brought to the front; without it
// the window in front stays there.
TEST_F(SkinFormWindowsTest, RestoringFromTheTrayBringsFormsForwardOnlyWithTheLayeredBorder) {
  SetCompositionForTesting(1);
  for (bool layered : {false, true}) {
    SCOPED_TRACE(layered ? "layered border" : "no layered border");
    TskSkinForm* skin = FramedForm({100, 100, 300, 200}, bsSizeable, layered, true);
    skin->SkinData()->SetShowLayeredBorders(layered);
    Application->ProcessMessages();
    ASSERT_EQ(skin->UseLayeredBorder(), layered);
    auto* onTop = new TForm(Application);
    onTop->SetFormStyle(fsStayOnTop);
    onTop->SetBounds(500, 100, 100, 100);
    onTop->Show();
    auto* other = new TForm(Application);
    other->SetBounds(500, 300, 100, 100);
    other->Show();
    SetForegroundWindow(other->Handle());
    Application->ProcessMessages();
    TCustomForm* main = skin->HostForm();
    main->Tag = -10000;
    SendMessage(main->Handle(), SKM_RESTOREFROMTRAY, 0, 0);
    EXPECT_EQ(main->Tag, 0);
    EXPECT_EQ(GetForegroundWindow(), layered ? onTop->Handle() : other->Handle());
    delete other;
    delete onTop;
    delete main;
    Application->ProcessMessages();
  }
}

// ---- the status bar's grip ----

// Maximized, a form's status bar hides its size grip; restored, it shows it again. A bar without
// a grip is left as it is.
TEST_F(SkinFormWindowsTest, AMaximizedFormHidesItsStatusBarsGrip) {
  for (bool grip : {true, false}) {
    TskSkinForm* skin = FramedForm({40, 40, 300, 200});
    auto* bar = new TskSkinStatusBar(skin->HostForm());
    bar->SetParent(skin->HostForm());
    bar->SetAlign(alBottom);
    bar->SetSizeGrip(grip);
    skin->SetStatusBar(bar);
    skin->SetWindowState(swsMaximized);
    EXPECT_EQ(bar->SizeGripVisible(), !grip) << grip;
    EXPECT_EQ(bar->GripCounts(), false) << grip;
    skin->SetWindowState(swsNormal);
    EXPECT_TRUE(bar->SizeGripVisible()) << grip;
    EXPECT_EQ(bar->GripCounts(), grip) << grip;
    delete skin->HostForm();
  }
}

// ---- an MDI frame form's children ----

// Two minimized skinned children lie side by side at the bottom of the client (634 x 455 in the
// default frame of 640 x 480), each 120 x 25; when the frame form grows lower by 100 they move
// down with the client's bottom, again side by side (which of them comes first follows the
// children's order, the active one first).
TEST_F(SkinFormWindowsTest, MinimizedChildrenFollowTheClientsBottom) {
  TskSkinForm* frameSkin = nullptr;
  TMdiFrameForm* frame = MainFrame(frameSkin);
  frame->Show();
  std::vector<TCustomForm*> children;
  for (int i = 0; i < 2; ++i) {
    auto* child = TCustomForm::Create<TMdiChildForm>(frame);
    auto* skin = new TskSkinForm(child);
    child->Show();
    skin->SetWindowState(swsMinimized);
    children.push_back(child);
  }
  Application->ProcessMessages();
  EXPECT_EQ(children[0]->BoundsRect(), (TRect{0, 430, 120, 455}));
  EXPECT_EQ(children[1]->BoundsRect(), (TRect{120, 430, 240, 455}));
  frame->SetBounds(0, 0, 640, 580);
  Application->ProcessMessages();
  std::vector<TRect> places{children[0]->BoundsRect(), children[1]->BoundsRect()};
  std::sort(places.begin(), places.end(), [](const TRect& a, const TRect& b) { return a.left < b.left; });
  EXPECT_EQ(places, (std::vector<TRect>{{0, 530, 120, 555}, {120, 530, 240, 555}}));
}

// The frame form's tab bar holds a tab per shown child with a skin component, in the order they
// came, unless the child refuses it; the active child's tab is marked; a hidden or closed child
// loses its tab; a new caption is drawn on the tab at once.
TEST_F(SkinFormWindowsTest, TheTabBarFollowsTheChildren) {
  TskSkinForm* frameSkin = nullptr;
  TMdiFrameForm* frame = MainFrame(frameSkin);
  TskSkinMDITabsBar* bar = TabBar(frame, frameSkin);
  frame->Show();
  auto tabs = [bar]() {
    std::vector<std::string> captions;
    for (int32_t i = 0; i < bar->TabCount(); ++i)
      captions.push_back(bar->Tabs(i)->ChildForm->Caption() + (bar->Tabs(i)->Active ? "*" : ""));
    return captions;
  };
  std::vector<TCustomForm*> children;
  for (const char* caption : {"One", "Two", "Refusing", "Plain"}) {
    auto* child = TCustomForm::Create<TMdiChildForm>(frame);
    child->SetCaption(caption);
    if (std::string(caption) != "Plain") {
      auto* skin = new TskSkinForm(child);
      if (std::string(caption) == "Refusing") skin->OnAcceptToMDITabsBar = [](bool& accept) { accept = false; };
    }
    child->Show();
    children.push_back(child);
    Application->ProcessMessages();
  }
  EXPECT_EQ(tabs(), (std::vector<std::string>{"One", "Two"}));
  children[0]->Show();
  SendMessage(frame->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(children[0]->Handle()), 0);
  Application->ProcessMessages();
  ASSERT_EQ(frame->ActiveMDIChild(), children[0]);
  EXPECT_EQ(tabs(), (std::vector<std::string>{"One*", "Two"}));

  // The tab's text: the pixels of the text colour in the first tab's rectangle grow with a
  // longer caption, without any paint of the bar.
  bar->Repaint();
  const TRect tab = bar->Tabs(0)->ObjectRect;
  auto inked = [&]() {
    int n = 0;
    HDC dc = GetDC(bar->Handle());
    for (int y = tab.top; y < tab.bottom; ++y)
      for (int x = tab.left; x < tab.right; ++x) n += Rgb(GetPixel(dc, x, y)) == RgbOf(clBtnText) ? 1 : 0;
    ReleaseDC(bar->Handle(), dc);
    return n;
  };
  const int before = inked();
  children[0]->SetCaption("One two three");
  EXPECT_GT(inked(), before + 10);

  children[1]->Hide();
  Application->ProcessMessages();
  EXPECT_EQ(tabs(), (std::vector<std::string>{"One two three*"}));
  children[1]->Show();
  Application->ProcessMessages();
  EXPECT_EQ(tabs().size(), 2u);
  delete children[1];
  Application->ProcessMessages();
  EXPECT_EQ(tabs(), (std::vector<std::string>{"One two three*"}));
}

// A right click on a tab opens the child's system menu through the frame form's engine, beside
// the point, with the bar's parent as its opener; then OnTabMouseDown hears it. Without
// SupportChildMenus only the event comes.
TEST_F(SkinFormWindowsTest, ARightClickOnATabOpensTheChildsSystemMenu) {
  TskSkinForm* frameSkin = nullptr;
  TMdiFrameForm* frame = MainFrame(frameSkin);
  TskSkinMDITabsBar* bar = TabBar(frame, frameSkin);
  bar->SetSkinForm(frameSkin);
  std::vector<TMouseButton> heard;
  bar->OnTabMouseDown = [&heard](TMouseButton button, TShiftState, TskMDITab*) { heard.push_back(button); };
  frame->Show();
  auto* child = TCustomForm::Create<TMdiChildForm>(frame);
  auto* childSkin = new TskSkinForm(child);
  child->Show();
  Application->ProcessMessages();
  ASSERT_EQ(bar->TabCount(), 1);
  const TRect tab = bar->Tabs(0)->ObjectRect;
  const int x = (tab.left + tab.right) / 2, y = (tab.top + tab.bottom) / 2;
  for (bool support : {true, false}) {
    SCOPED_TRACE(support);
    bar->SupportChildMenus = support;
    heard.clear();
    SendMessage(bar->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    Application->ProcessMessages();
    EXPECT_EQ(heard, std::vector<TMouseButton>{mbRight});
    TskSkinMenu* engine = frameSkin->MenuEngine();
    ASSERT_EQ(engine->Visible(), support);
    if (!support) break;
    EXPECT_TRUE(frameSkin->InSkinMenu());
    EXPECT_EQ(engine->Opener, frame);
    TskSkinPopupWindow* window = engine->Level(0);
    ASSERT_FALSE(window->Rows.empty());
    // The child's skin component owns the rows of its system menu.
    for (const auto& row : window->Rows) EXPECT_EQ(row->MenuItem->Owner(), childSkin);
    engine->CloseAll();
    Application->ProcessMessages();
  }
}

// ---- form data ----

namespace {

class TQuickForm : public TForm {
 public:
  CLASS_INFO(TQuickForm, TForm)
  using TForm::TForm;
  std::string Calls;
  void QuickClick(TObject*) { Calls += "quick "; }
  void TrayGone(TObject*) { Calls += "tray "; }
  void TakeTab(bool& accept) { accept = false; }
  void RegisterHandlers(THandlerTable& table) override { BIND_HANDLERS(table, QuickClick, TrayGone, TakeTab); }
};

}  // namespace

// The form data of a skin component names its quick buttons with their handlers, its image list,
// tray icon and status bar by name, and binds the tray's and the tab bar's events.
TEST_F(SkinFormWindowsTest, FormDataSetsTheQuickButtonsTrayAndStatusBar) {
  RegisterClasses<TQuickForm>();
  RegisterSkinFormClasses();
  RegisterSkinCtrlsClasses();
  auto* form = new TQuickForm(Application);
  TReader::ReadRootComponent(form, R"(
    QuickForm1 : TQuickForm {
      Images1 : TImageList { Width = 8  Height = 8 }
      Tray1 : TskTrayIcon { }
      Bar1 : TskSkinStatusBar { SizeGrip = True }
      skSkinForm1 : TskSkinForm {
        QuickButtons = ( { ImageIndex = 2  Hint = "First"  OnClick = @QuickClick } { Visible = False } )
        QuickImageList = &Images1
        QuickButtonsShowHint = True
        AlwaysShowInTray = True
        TrayIcon = &Tray1
        StatusBar = &Bar1
        OnMinimizeToTray = @TrayGone
        OnAcceptToMDITabsBar = @TakeTab
      }
    })");
  TskSkinForm* skin = GetSkinForm(form);
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->QuickButtons().Count(), 2);
  EXPECT_EQ(skin->QuickButtons().GetItem(0)->ImageIndex(), 2);
  EXPECT_EQ(skin->QuickButtons().GetItem(0)->Hint, "First");
  EXPECT_FALSE(skin->QuickButtons().GetItem(1)->Visible());
  EXPECT_EQ(skin->QuickImageList(), form->FindComponent("Images1"));
  EXPECT_TRUE(skin->QuickButtonsInUse());
  EXPECT_TRUE(skin->QuickButtonsShowHint);
  EXPECT_TRUE(skin->AlwaysShowInTray);
  EXPECT_EQ(skin->TrayIcon(), form->FindComponent("Tray1"));
  EXPECT_EQ(skin->TrayIcon()->PopupMenu(), skin->TrayMenu());
  EXPECT_EQ(skin->StatusBar(), form->FindComponent("Bar1"));
  skin->QuickButtons().GetItem(0)->OnClick(skin);
  skin->OnMinimizeToTray(skin);
  bool accept = true;
  skin->OnAcceptToMDITabsBar(accept);
  EXPECT_FALSE(accept);
  EXPECT_EQ(form->Calls, "quick tray ");
  delete form;
}

// The form data of a skin component sets the inactive client's effect and the logo; written
// again, they come out the same.
TEST_F(SkinFormWindowsTest, FormDataSetsTheInactiveEffectAndTheLogo) {
  RegisterSkinFormClasses();
  auto* form = new TForm(Application);
  form->SetName("Root");
  auto* skin = new TskSkinForm(form);
  skin->SetName("skSkinForm1");
  skin->ClientInActiveEffect = true;
  skin->ClientInActiveEffectType = skieBlur;
  TBitmap logo;
  logo.SetPixelFormat(pf24bit);
  logo.SetSize(6, 4);
  logo.Canvas()->Brush()->SetColor(static_cast<TColor>(0x3080C0));
  logo.Canvas()->FillRect({0, 0, 6, 4});
  skin->SetLogoBitMap(&logo);
  const std::string text = TWriter::WriteRootComponent(form);
  for (const char* p : {"ClientInActiveEffect = True", "ClientInActiveEffectType = skieBlur", "LogoBitMap.Data = <"})
    EXPECT_NE(text.find(p), std::string::npos) << p << " in\n" << text;
  delete form;

  form = new TForm(Application);
  TReader::ReadRootComponent(form, text);
  skin = GetSkinForm(form);
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(skin->ClientInActiveEffect);
  EXPECT_EQ(skin->ClientInActiveEffectType, skieBlur);
  EXPECT_EQ(skin->LogoBitMap()->Width(), 6);
  EXPECT_EQ(skin->LogoBitMap()->Height(), 4);
  EXPECT_EQ(skin->LogoBitMap()->Canvas()->Pixels(2, 2), static_cast<TColor>(0x3080C0));
  EXPECT_EQ(TWriter::WriteRootComponent(form), text);
  delete form;
}

// The frame decides a skinned form's size: a form that form data makes size itself to its
// controls no longer does once its skin component is made.
TEST_F(SkinFormWindowsTest, ASkinnedFormDoesNotSizeItselfToItsControls) {
  RegisterSkinFormClasses();
  RegisterControlClasses();
  auto* form = new TForm(Application);
  TReader::ReadRootComponent(form, R"(
    Root : TForm {
      AutoSize = True
      Inside : TCustomControl { Left = 0 Top = 0 Width = 40 Height = 30 }
      skSkinForm1 : TskSkinForm { }
    })");
  EXPECT_FALSE(form->AutoSize());
  delete form;
}

// Shown with its skinned frame, a form that has a Menu loses it, so no plain menu bar stands under
// the skinned caption (a skinned menu bar shows the menu); the menu itself stays. With the window
// system's own frame the form keeps its Menu and its bar.
TEST_F(SkinFormWindowsTest, ASkinnedFrameTakesThePlainMenuBarAway) {
  for (bool skinned : {true, false}) {
    SCOPED_TRACE(skinned ? "skinned frame" : "native frame");
    auto* form = new TForm(Application);
    form->SetBounds(40, 40, 300, 200);
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("File");
    menu->Items()->Add(item);
    form->SetMenu(menu);
    ASSERT_NE(form->MenuBar(), nullptr);
    auto* skin = new TskSkinForm(form);
    frame_skin::GiveSkin(skin, frame_skin::AddToList);
    if (!skinned) skin->SkinData()->SetSkinnableForm(false);
    Application->ProcessMessages();
    ASSERT_EQ(skin->SkinFrame(), skinned);
    form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(form->Menu(), skinned ? nullptr : menu);
    EXPECT_EQ(form->MenuBar() != nullptr, !skinned);
    EXPECT_EQ(menu->Items()->Count(), 1);
    delete form;
    Application->ProcessMessages();
  }
}

// A skinned MDI child gives up its Menu too: the frame form's skinned bar still merges the child's
// menu in, found among the child's components, and shows the child's "Edit" beside its own "File".
TEST_F(SkinFormWindowsTest, AnMdiChildsMenuIsMergedIntoTheBarWithoutItsPlainBar) {
  TskSkinForm* frameSkin = nullptr;
  TMdiFrameForm* frame = MainFrame(frameSkin);
  auto* own = new TMainMenu(frame);
  auto* file = new TMenuItem(frame);
  file->SetCaption("File");
  own->Items()->Add(file);
  auto* bar = new TskSkinMainMenuBar(frame);
  bar->SetParent(frame);
  bar->SetAlign(alTop);
  bar->SetMainMenu(own);
  frameSkin->SetMainMenuBar(bar);
  frame->Show();
  auto* child = TCustomForm::Create<TMdiChildForm>(frame);
  auto* menu = new TMainMenu(child);
  auto* edit = new TMenuItem(child);
  edit->SetCaption("Edit");
  edit->GroupIndex = 1;
  menu->Items()->Add(edit);
  child->SetMenu(menu);
  auto* skin = new TskSkinForm(child);
  child->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(skin->SkinFrame());
  ASSERT_EQ(frame->ActiveMDIChild(), child);
  EXPECT_EQ(child->Menu(), nullptr);
  EXPECT_EQ(bar->GetChildMainMenu(), menu);
  bar->RebuildItems();
  std::vector<std::string> captions;
  for (int32_t i = 0; i < bar->ObjectCount(); ++i)
    if (auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(bar->Objects(i)); item && item->MenuItem)
      captions.push_back(item->MenuItem->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"File", "Edit"}));
}
