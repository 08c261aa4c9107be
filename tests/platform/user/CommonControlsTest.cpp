// The tab control, the rich-edit control and the owner-drawn report list as the reporter's
// detailed dialog uses them, driven by messages and by input as a user gives it, and painted
// into a memory DC whose pixels are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Shapes.h"
#include "platform/user/ReportControls.h"
#include "platform/user/StdControls.h"
#include "platform/user/UserInput.h"
#include "tests/platform/user/TestWindow.h"

namespace {

struct TDrawn {
  UINT CtlType, Item, State;
  ULONG_PTR Data;
};
std::vector<UINT> gNotes;
std::vector<TDrawn> gDrawn;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    gNotes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
    return 0;
  }
  if (msg == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    gDrawn.push_back({d->CtlType, d->itemID, d->itemState, d->itemData});
    return TRUE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// A memory DC of the control's client size that the control paints itself into.
class TPainted {
 public:
  explicit TPainted(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    FScreen = GetDC(nullptr);
    FDC = CreateCompatibleDC(FScreen);
    FBitmap = CreateCompatibleBitmap(FScreen, r.right, r.bottom);
    FOld = SelectObject(FDC, FBitmap);
    SendMessage(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(FDC), PRF_CLIENT);
    Width = r.right, Height = r.bottom;
  }
  ~TPainted() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
    ReleaseDC(nullptr, FScreen);
  }
  COLORREF At(int x, int y) const { return GetPixel(FDC, x, y); }
  int Count(COLORREF colour, RECT area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += At(x, y) == colour;
    return n;
  }
  int Width = 0, Height = 0;

 private:
  HDC FScreen, FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

class CommonControls : public ::testing::Test {
 protected:
  void SetUp() override {
    gNotes.clear();
    gDrawn.clear();
    Parent = CreateTestWindow("CommonControlsParent", "parent", ParentProc, WS_POPUP | WS_VISIBLE, {40, 30, 540, 430});
    ASSERT_TRUE(Parent);
  }
  void TearDown() override { DestroyWindow(Parent); }
  HWND Child(const char* className, DWORD style, RECT r, int id = 7) {
    return CreateWindowEx(0, className, "", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, Parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                          nullptr);
  }
  void Click(HWND control, POINT client) {
    ClientToScreen(control, &client);
    DeliverMouseInput(client, TMouseInput::Move);
    DeliverMouseInput(client, TMouseInput::Down, VK_LBUTTON);
    Pump();
    DeliverMouseInput(client, TMouseInput::Up, VK_LBUTTON);
    Pump();
  }
  HWND Parent = nullptr;
};

TEST_F(CommonControls, TabClickSelectsAndTellsTheParentAndAdjustRectGivesTheAreaUnderTheTabs) {
  HWND tabs = Child(WC_TABCONTROL, 0, {0, 0, 300, 200});
  ASSERT_TRUE(tabs);
  for (const char* text : {"General", "Call Stack", "CPU"}) {
    TCITEM item;
    item.mask = TCIF_TEXT;
    std::string t = text;
    item.pszText = t.data();
    SendMessage(tabs, TCM_INSERTITEM, SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
  RECT first, second;
  ASSERT_TRUE(SendMessage(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
  ASSERT_TRUE(SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  EXPECT_EQ(second.left, first.right);  // side by side, the first at the margin
  EXPECT_EQ(first.left, 2);
  // The display area: two pixels of frame inside the window, below the tabs' row and its frame.
  RECT area{0, 0, 300, 200};
  SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.left, 2);
  EXPECT_EQ(area.top, first.bottom + 2);
  EXPECT_EQ(area.right, 298);
  EXPECT_EQ(area.bottom, 198);
  SendMessage(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.top, 0);
  // A click on the second tab: asked, moved, told.
  Click(tabs, {(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
  ASSERT_GE(gNotes.size(), 2u);
  EXPECT_EQ(gNotes[0], TCN_SELCHANGING);
  EXPECT_EQ(gNotes[1], TCN_SELCHANGE);
  // TCM_SETCURSEL moves without a word and answers the old one.
  gNotes.clear();
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 2, 0), 1);
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(gNotes.empty());
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 5, 0), -1);
}

// A stream callback that hands out at most `Chunk` bytes a call.
struct TSource {
  std::string Text;
  size_t At = 0, Chunk = 3;
  int Calls = 0;
};
DWORD ReadSource(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read) {
  auto* s = reinterpret_cast<TSource*>(cookie);
  ++s->Calls;
  const size_t n = std::min({s->Chunk, static_cast<size_t>(size), s->Text.size() - s->At});
  std::copy_n(s->Text.data() + s->At, n, buffer);
  s->At += n;
  *read = static_cast<LONG>(n);
  return 0;
}
DWORD FailingSource(DWORD_PTR, BYTE*, LONG, LONG* read) {
  *read = 0;
  return 42;
}

TEST_F(CommonControls, RichEditTakesRtfFromItsStreamInPiecesAndPaintsRunsOnItsBackground) {
  HWND edit = Child(RICHEDIT_CLASS, ES_MULTILINE | ES_READONLY | WS_VSCROLL, {0, 0, 200, 80});
  ASSERT_TRUE(edit);
  TSource source{"{\\rtf1{\\colortbl ;\\red200\\green0\\blue0;}\\cf1\\fs40 MMMM\\par\r\n\\cf0 CD}"};
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = ReadSource;
  EXPECT_EQ(SendMessage(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream)), 7);  // "MMMM\nCD"
  EXPECT_GT(source.Calls, 10);  // three bytes at a time, to the end
  EXPECT_EQ(GetWindowText(edit), "MMMM\r\nCD");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
  SendMessage(edit, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 255));
  {
    TPainted p(edit);
    // Background everywhere the text is not; the red run in the first line, none in the last rows.
    EXPECT_EQ(p.At(p.Width - 1, p.Height - 1), RGB(0, 0, 255));
    EXPECT_GT(p.Count(RGB(200, 0, 0), {0, 0, p.Width, 30}), 20);
    EXPECT_EQ(p.Count(RGB(200, 0, 0), {0, 60, p.Width, p.Height}), 0);
  }
  // EM_SETBKGNDCOLOR with wParam set takes the window colour and answers the old one.
  EXPECT_EQ(static_cast<COLORREF>(SendMessage(edit, EM_SETBKGNDCOLOR, 1, 0)), RGB(0, 0, 255));
  // Plain text keeps its line ends; a failing stream leaves an empty text and says why.
  TSource plain{"one\r\ntwo\r\nthree"};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&plain);
  SendMessage(edit, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&stream));
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 3);
  stream.pfnCallback = FailingSource;
  SendMessage(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  EXPECT_EQ(stream.dwError, 42u);
  EXPECT_EQ(GetWindowText(edit), "");
}

TEST_F(CommonControls, AnOwnerDrawnReportListLeavesEachRowToItsParent) {
  HWND list = Child(WC_LISTVIEW, LVS_REPORT | LVS_OWNERDRAWFIXED, {0, 0, 300, 200}, 103);
  ASSERT_TRUE(list);
  LVCOLUMN column;
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = 100;
  std::string heading = "Address";
  column.pszText = heading.data();
  SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 3; ++i) {
    std::string text = "row" + std::to_string(i);
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = text.data();
    item.lParam = 1000 + i;
    SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
  LVITEM selected;
  selected.stateMask = LVIS_SELECTED;
  selected.state = LVIS_SELECTED;
  SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
  gDrawn.clear();
  { TPainted p(list); }
  ASSERT_EQ(gDrawn.size(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gDrawn[i].CtlType, ODT_LISTVIEW);
    EXPECT_EQ(gDrawn[i].Item, i);
    EXPECT_EQ(gDrawn[i].Data, 1000u + i);
    EXPECT_EQ((gDrawn[i].State & ODS_SELECTED) != 0, i == 1);
  }
}

TEST_F(CommonControls, DraggingAHeaderDividerChangesTheColumnWidth) {
  HWND list = Child(WC_LISTVIEW, LVS_REPORT, {0, 0, 400, 200}, 103);
  const int widths[] = {100, 80};
  for (WPARAM i = 0; i < 2; ++i) {
    LVCOLUMN column;
    column.mask = LVCF_WIDTH;
    column.cx = widths[i];
    SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
  }
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(header);
  RECT h;
  GetClientRect(header, &h);
  // The first column's divider is at x 100 of the header; pulled 30 pixels right.
  POINT from{100, h.bottom / 2}, to{130, h.bottom / 2};
  ClientToScreen(header, &from);
  ClientToScreen(header, &to);
  DeliverMouseInput(from, TMouseInput::Move);
  DeliverMouseInput(from, TMouseInput::Down, VK_LBUTTON);
  Pump();
  DeliverMouseInput(to, TMouseInput::Move);
  Pump();
  DeliverMouseInput(to, TMouseInput::Up, VK_LBUTTON);
  Pump();
  EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
  EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 80);
}

}  // namespace

TEST_F(CommonControls, ACheckBoxPutsItsTextAcrossByBsRightAndItsBoxRightByBsLeftText) {
  // A check box 120 x 16 with the text "Copy": its 13-pixel box at x 0..12 (y 1..13, as
  // (16 - 13) / 2 = 1), or with BS_LEFTTEXT at x 107..119 (120 - 13). The text's room is what
  // the box and a 4-pixel gap leave: x 17..119, or x 0..102. BS_RIGHT ends the text's ink at the
  // room's right end, else the ink starts at its left end; a glyph's side bearing is at most
  // 2 pixels either way.
  const struct {
    const char* name;
    DWORD style;
    int boxLeft, roomLeft, roomRight;
    bool right;
  } cases[] = {{"plain", 0, 0, 17, 120, false},
               {"BS_RIGHT", BS_RIGHT, 0, 17, 120, true},
               {"BS_LEFTTEXT", BS_LEFTTEXT, 107, 0, 103, false},
               {"BS_LEFTTEXT | BS_RIGHT, as the copy box", BS_LEFTTEXT | BS_RIGHT, 107, 0, 103, true}};
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND box = Child("BUTTON", BS_AUTOCHECKBOX | c.style, {10, 10, 130, 26});
    SetWindowText(box, "Copy");
    TPainted p(box);
    // The box's sunken edge starts at its left column, the face just left of it.
    EXPECT_NE(p.At(c.boxLeft, 1), face);
    if (c.boxLeft > 0) {
      EXPECT_EQ(p.At(c.boxLeft - 1, 7), face);
    }
    int first = -1, last = -1;
    for (int x = c.roomLeft; x < c.roomRight; ++x)
      if (p.Count(face, {x, 0, x + 1, 16}) < 16) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0);
    if (c.right) {
      EXPECT_GE(last, c.roomRight - 3);
      EXPECT_GT(first, c.roomLeft + 8);  // four letters are narrower than the room
    } else {
      EXPECT_LE(first, c.roomLeft + 2);
      EXPECT_LT(last, c.roomRight - 8);
    }
    DestroyWindow(box);
  }
  // Focused, the frame goes one pixel round the text: right-aligned before a box at 107, its
  // right line is column 103 (the room ends at 103, the frame one further), in the gap before
  // the box; nothing else there.
  HWND box = Child("BUTTON", BS_AUTOCHECKBOX | BS_LEFTTEXT | BS_RIGHT, {10, 10, 130, 26});
  SetWindowText(box, "Copy");
  SetFocus(box);
  ASSERT_EQ(GetFocus(), box);
  TPainted p(box);
  EXPECT_GT(16 - p.Count(face, {103, 0, 104, 16}), 2);
  EXPECT_EQ(p.Count(face, {104, 0, 107, 16}), 3 * 16);
}
