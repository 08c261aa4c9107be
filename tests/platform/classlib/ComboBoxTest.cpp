// The COMBOBOX window under TComboBox: choosing by keys and by the dropped list, the order of
// its notifications, and typing into the drop-down style's edit.
#include <gtest/gtest.h>

#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/StdControls.h"
#include "platform/user/UserInput.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

using control_test::Press;
using control_test::Pump;

void AltDown() { control_test::Chord({VK_MENU}, VK_DOWN); }

class ComboBoxTest : public control_test::OneControlTest<TComboBox> {
 protected:
  void SetUp() override {
    Combo = PlaceControl(320, 260, 150, 21);
    for (const char* s : {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"}) Combo->Items()->Add(s);
    Combo->OnChange = [this](TObject*) { Log.push_back("change " + Combo->Text()); };
    Combo->OnSelect = [this](TObject*) { Log.push_back("select " + Combo->Text()); };
    Combo->OnDropDown = [this](TObject*) { Log.push_back("drop"); };
    Combo->OnCloseUp = [this](TObject*) { Log.push_back("close"); };
    ShowFocused(Combo);
  }

  // The middle of item `index` of the dropped list, in the combo box's client coordinates.
  POINT ListItem(int index) {
    HWND h = Combo->Handle();
    RECT list{};
    SendMessage(h, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    auto height = static_cast<int>(SendMessage(h, CB_GETITEMHEIGHT, 0, 0));
    POINT p{list.left + 10, list.top + 1 + index * height + height / 2};  // inside its one-pixel border
    ScreenToClient(h, &p);
    return p;
  }

  TComboBox* Combo = nullptr;
  std::vector<std::string> Log;
};

}  // namespace

TEST_F(ComboBoxTest, ADropDownListChoosesByKeysAndDropsWithAltDown) {
  Combo->SetStyle(csDropDownList);
  Combo->SetFocus();
  Pump();
  Combo->SetItemIndex(1);  // set by the program: no events
  EXPECT_EQ(Combo->Text(), "Green");
  EXPECT_TRUE(Log.empty());
  Press(VK_DOWN);
  Press(VK_END);
  Press(VK_UP);
  Press(VK_HOME);
  Press(VK_UP);     // nothing above the first
  Press('Y', 'y');  // typing finds an item
  EXPECT_EQ(
      Log, (std::vector<std::string>{"select Blue", "select Yellow", "select Magenta", "select Red", "select Yellow"}));
  Log.clear();
  AltDown();
  EXPECT_TRUE(Combo->DroppedDown());
  Press(VK_UP);  // moves the choice while the list is down
  Press(VK_RETURN, '\r');
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 4);
  EXPECT_EQ(Log, (std::vector<std::string>{"drop", "select Magenta", "close"}));
  Log.clear();
  Press(VK_F4);
  Press(VK_ESCAPE, 0x1B);  // closes without a change and does not reach the form
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Log, (std::vector<std::string>{"drop", "close"}));
}

TEST_F(ComboBoxTest, TheListDropsBelowTheFieldAndAClickInItChooses) {
  Combo->SetStyle(csDropDownList);
  HWND h = Combo->Handle();
  RECT field{};
  GetWindowRect(h, &field);
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));  // released on the field: stays down
  ASSERT_TRUE(Combo->DroppedDown());
  RECT list{};
  SendMessage(h, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
  EXPECT_EQ(list.left, field.left);
  EXPECT_EQ(list.right, field.right);
  EXPECT_EQ(list.top, field.bottom);
  auto height = static_cast<int>(SendMessage(h, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(list.bottom - list.top, 6 * height + 2);  // six items, fewer than eight, and the border
  POINT p = ListItem(3);
  SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 3);
  EXPECT_EQ(Combo->Text(), "Cyan");
  EXPECT_EQ(Log, (std::vector<std::string>{"drop", "select Cyan", "close"}));
  // A click outside the list closes it and keeps the choice.
  Log.clear();
  Combo->SetDroppedDown(true);
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-50, -50));
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 3);
  EXPECT_EQ(Log, (std::vector<std::string>{"drop", "close"}));
}

TEST_F(ComboBoxTest, TheDropDownStyleTypesIntoItsEditAndAChoiceFillsIt) {
  Press('B', 'b');
  Press('L', 'l');
  EXPECT_EQ(Combo->Text(), "bl");
  EXPECT_EQ(Combo->ItemIndex(), -1);  // typing chooses nothing
  EXPECT_EQ(Log, (std::vector<std::string>{"change b", "change bl"}));
  Log.clear();
  Press(VK_DOWN);
  EXPECT_EQ(Combo->Text(), "Red");
  EXPECT_EQ(Log, (std::vector<std::string>{"select Red"}));
  Combo->SetText("typed");
  EXPECT_EQ(GetWindowText(Combo->Handle()), "typed");
  EXPECT_EQ(Combo->Items()->IndexOf("CYAN"), 3);
  EXPECT_EQ(SendMessage(Combo->Handle(), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Blu")),
            CB_ERR);
  EXPECT_EQ(SendMessage(Combo->Handle(), CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Blu")), 2);
}

// The box asks for a vertical scroll bar for its list (WS_VSCROLL); the 150 x 21 box itself keeps
// its whole width for the field and the drop button, without a bar beside them.
TEST_F(ComboBoxTest, TheBoxShowsNoScrollBarOfItsOwnBesideTheDropButton) {
  for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
    Combo->SetStyle(style);
    Pump();
    RECT client{};
    GetClientRect(Combo->Handle(), &client);
    EXPECT_EQ(client.right - client.left, 150) << style;
    EXPECT_EQ(client.bottom - client.top, Combo->Height()) << style;
  }
}

namespace {

std::vector<UINT>* gCodes = nullptr;
LRESULT RecordingParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && gCodes) gCodes->push_back(HIWORD(wParam));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(ComboBoxWindowTest, NotificationsComeInTheOrderOfTheUsersActions) {
  InitializeForms();
  std::vector<UINT> codes;
  gCodes = &codes;
  HWND parent = control_test::CreateTestParent("ComboTestParent", RecordingParent, 200, 200);
  HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 5, 5, 120, 200, parent,
                              reinterpret_cast<HMENU>(4), nullptr, nullptr);
  RECT r{};
  GetClientRect(combo, &r);
  EXPECT_LT(r.bottom, 40);  // the window is the field only
  for (const char* s : {"one", "two", "three"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SetFocus(combo);
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(combo, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(codes, (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  char text[16] = {};
  EXPECT_EQ(SendMessage(combo, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_STREQ(text, "one");
  EXPECT_EQ(SendMessage(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("three")), TRUE);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("four")), CB_ERR);
  DestroyWindow(parent);
  UnregisterClass("ComboTestParent", nullptr);
  gCodes = nullptr;
  FinalizeForms();
}
