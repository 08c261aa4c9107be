// The EDIT window under TEdit and TMemo: typing, selection, undo, clipboard, margins and the
// formatting rectangle, notifications to the parent, subclassing, and the memo's lines and wrap.
#include <gtest/gtest.h>

#include "platform/classlib/Clipbrd.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Mask.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/user/Clipboard.h"
#include "platform/user/StdControls.h"
#include "platform/user/UserInput.h"
#include "tests/ClipboardText.h"
#include "tests/platform/classlib/ControlTestKit.h"

namespace {

using control_test::Chord;
using control_test::Press;
using control_test::Pump;

// Types UTF-8 text key by key; the key codes are ones no edit treats as a command.
void Type(const std::string& text) {
  for (char32_t c : DecodeText(text.c_str(), -1).Chars) {
    int key = (c >= 'a' && c <= 'z')   ? static_cast<int>(c - 'a' + 'A')
              : (c >= '0' && c <= '9') ? static_cast<int>(c)
              : c == ' '               ? VK_SPACE
                                       : VK_OEM_7;
    Press(key, c);
  }
}

void SetClipboardText(const std::string& text) { Clipboard()->SetAsText(text); }

struct TSel {
  int32_t Start, Length;
  friend bool operator==(const TSel&, const TSel&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TSel& s) {
    return os << "(" << s.Start << "+" << s.Length << ")";
  }
};

class EditTest : public control_test::OneControlTest<TEdit> {
 protected:
  void SetUp() override {
    Edit = PlaceControl(320, 240, 200, 21);
    Edit->OnChange = [this](TObject*) { Changes.push_back(Edit->Text()); };
    ShowFocused(Edit);
  }

  TSel Sel() { return {Edit->SelStart(), Edit->SelLength()}; }

  TEdit* Edit = nullptr;
  std::vector<std::string> Changes;
};

}  // namespace

TEST_F(EditTest, TypingReachesTextAndOnChangeOneCharacterAtATime) {
  Type("Bølge 1");
  EXPECT_EQ(Edit->Text(), "Bølge 1");
  EXPECT_EQ(Changes, (std::vector<std::string>{"B", "Bø", "Bøl", "Bølg", "Bølge", "Bølge ", "Bølge 1"}));
  EXPECT_EQ(Sel(), (TSel{7, 0}));  // characters, not bytes
  Press(VK_BACK, 8);
  Press(VK_BACK, 8);
  for (int i = 0; i < 3; ++i) Press(VK_LEFT);
  Press(VK_BACK, 8);  // the two-byte character before the caret goes as a whole
  EXPECT_EQ(Edit->Text(), "Blge");
  EXPECT_TRUE(Edit->Modified());
  Edit->SetText("new");  // set by the program: OnChange too, caret at the start, not modified
  EXPECT_EQ(Changes.back(), "new");
  EXPECT_EQ(Sel(), (TSel{0, 0}));
  EXPECT_FALSE(Edit->Modified());
  EXPECT_EQ(GetWindowText(Edit->Handle()), "new");
}

TEST_F(EditTest, KeysMoveTheCaretAndShiftExtendsTheSelection) {
  Edit->SetText("one two  three");
  struct Case {
    const char* Name;
    int32_t From;
    std::initializer_list<int> Modifiers;
    int Key;
    TSel Expected;
  };
  const Case cases[] = {
      {"Home", 5, {}, VK_HOME, {0, 0}},
      {"End", 5, {}, VK_END, {14, 0}},
      {"Left", 5, {}, VK_LEFT, {4, 0}},
      {"Right at the end", 14, {}, VK_RIGHT, {14, 0}},
      {"Ctrl+Left inside a word", 6, {VK_CONTROL}, VK_LEFT, {4, 0}},
      {"Ctrl+Left over blanks", 9, {VK_CONTROL}, VK_LEFT, {4, 0}},
      {"Ctrl+Right skips the blanks after the word", 4, {VK_CONTROL}, VK_RIGHT, {9, 0}},
      {"Shift+Home", 5, {VK_SHIFT}, VK_HOME, {0, 5}},
      {"Shift+End", 5, {VK_SHIFT}, VK_END, {5, 9}},
      {"Shift+Ctrl+Left", 14, {VK_SHIFT, VK_CONTROL}, VK_LEFT, {9, 5}},
      {"Up in one line is Left", 5, {}, VK_UP, {4, 0}},
  };
  for (const Case& c : cases) {
    Edit->SetSelStart(c.From);
    Chord(c.Modifiers, c.Key);
    EXPECT_EQ(Sel(), c.Expected) << c.Name;
  }
  // With a selection, Left and Right collapse it to its start and its end.
  Edit->SetSelStart(2);
  Edit->SetSelLength(5);
  Press(VK_LEFT);
  EXPECT_EQ(Sel(), (TSel{2, 0}));
  Edit->SetSelLength(5);
  Press(VK_RIGHT);
  EXPECT_EQ(Sel(), (TSel{7, 0}));
}

TEST_F(EditTest, TheMouseSetsTheCaretDragSelectsAndDoubleClickTakesAWord) {
  Edit->SetText("iiii wwww");
  HWND h = Edit->Handle();
  // Where the characters lie, as the edit reports them.
  auto x = [&](int pos) { return GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0)); };
  int y = 8;
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x(2), y));
  EXPECT_EQ(Sel(), (TSel{2, 0}));
  SendMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x(7), y));
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(x(7), y));
  EXPECT_EQ(Sel(), (TSel{2, 5}));
  SendMessage(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x(6), y));
  EXPECT_EQ(Sel(), (TSel{5, 4}));
  // A point is taken to the nearer edge of the character it falls in.
  int wide = x(8), next = x(9);
  EXPECT_EQ(SendMessage(h, EM_CHARFROMPOS, 0, MAKELPARAM(wide + 1, y)) & 0xFFFF, 8);
  EXPECT_EQ(SendMessage(h, EM_CHARFROMPOS, 0, MAKELPARAM(next - 1, y)) & 0xFFFF, 9);
}

TEST_F(EditTest, UndoTakesBackTheLastEditAndASecondUndoRedoesIt) {
  Type("abc");  // typing in a row is one step
  EXPECT_TRUE(Edit->CanUndo());
  Chord({VK_CONTROL}, 'Z', 0x1A);
  EXPECT_EQ(Edit->Text(), "");
  Chord({VK_CONTROL}, 'Z', 0x1A);
  EXPECT_EQ(Edit->Text(), "abc");
  Edit->SetSelStart(1);
  Edit->SetSelLength(1);
  Type("XY");  // replacing the selection is one step with the typing that follows
  EXPECT_EQ(Edit->Text(), "aXYc");
  Edit->Undo();
  EXPECT_EQ(Edit->Text(), "abc");
  EXPECT_EQ(Sel(), (TSel{1, 1}));  // the selection comes back too
  Press(VK_END);
  Press(VK_BACK, 8);
  Edit->Undo();
  EXPECT_EQ(Edit->Text(), "abc");
  Edit->SetText("fresh");  // setting the text forgets the undo step
  EXPECT_FALSE(Edit->CanUndo());
  EXPECT_EQ(SendMessage(Edit->Handle(), WM_UNDO, 0, 0), FALSE);
  EXPECT_EQ(Edit->Text(), "fresh");
}

TEST_F(EditTest, CutAndPasteRoundTripThroughTheClipboard) {
  Type("hello world");
  Chord({VK_SHIFT, VK_CONTROL}, VK_LEFT);
  Chord({VK_CONTROL}, 'X', 0x18);
  EXPECT_EQ(Edit->Text(), "hello ");
  EXPECT_EQ(ClipboardText(), "world");
  Press(VK_HOME);
  Chord({VK_CONTROL}, 'V', 0x16);
  EXPECT_EQ(Edit->Text(), "worldhello ");
  EXPECT_EQ(Sel(), (TSel{5, 0}));
  Edit->SelectAll();
  Chord({VK_CONTROL}, VK_INSERT);  // copy leaves the text alone
  EXPECT_EQ(ClipboardText(), "worldhello ");
  Chord({VK_SHIFT}, VK_DELETE);  // cut
  EXPECT_EQ(Edit->Text(), "");
  Chord({VK_SHIFT}, VK_INSERT);  // paste
  EXPECT_EQ(Edit->Text(), "worldhello ");
  // A one-line field takes the first line of what is pasted.
  SetClipboardText("first\r\nsecond");
  Edit->SelectAll();
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->Text(), "first");
}

TEST_F(EditTest, ReadOnlyPasswordAndMaxLengthRefuseWhatTheyShould) {
  Edit->SetText("secret");
  Edit->SetReadOnly(true);
  Edit->SelectAll();
  Type("x");
  Press(VK_DELETE);
  Edit->CutToClipboard();
  Edit->ClearSelection();
  EXPECT_EQ(Edit->Text(), "secret");
  Edit->CopyToClipboard();  // copying is still allowed
  EXPECT_EQ(ClipboardText(), "secret");

  Edit->SetReadOnly(false);
  Edit->SetPasswordChar('*');
  SetClipboardText("kept");
  Edit->SelectAll();
  Edit->CopyToClipboard();  // a password never leaves the field
  Edit->CutToClipboard();
  EXPECT_EQ(ClipboardText(), "kept");
  EXPECT_EQ(Edit->Text(), "secret");

  Edit->SetPasswordChar(0);
  Edit->SetText("");
  Edit->SetMaxLength(4);
  Type("abcdef");
  EXPECT_EQ(Edit->Text(), "abcd");
  SetClipboardText("XYZ");
  Edit->SetSelStart(1);
  Edit->SetSelLength(2);
  Edit->PasteFromClipboard();  // room for two once the selection goes
  EXPECT_EQ(Edit->Text(), "aXYd");
}

TEST_F(EditTest, SelectionMessagesClampAndOrderTheirEnds) {
  HWND h = Edit->Handle();
  Edit->SetText("0123456789");
  struct Case {
    WPARAM Start;
    LPARAM End;
    DWORD ExpectedStart, ExpectedEnd;
  };
  const Case cases[] = {
      {2, 5, 2, 5}, {5, 2, 2, 5}, {0, -1, 0, 10}, {3, 99, 3, 10}, {99, 99, 10, 10}, {4, 4, 4, 4},
  };
  for (const Case& c : cases) {
    SendMessage(h, EM_SETSEL, c.Start, c.End);
    DWORD start = 0, end = 0;
    LRESULT packed = SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, c.ExpectedStart) << c.Start << "," << c.End;
    EXPECT_EQ(end, c.ExpectedEnd) << c.Start << "," << c.End;
    EXPECT_EQ(packed, static_cast<LRESULT>(c.ExpectedStart | (c.ExpectedEnd << 16)));
  }
  SendMessage(h, EM_SETSEL, 2, 6);
  SendMessage(h, EM_SETSEL, static_cast<WPARAM>(-1), 0);  // deselects, the caret stays at 6
  EXPECT_EQ(Sel(), (TSel{6, 0}));
  SendMessage(h, EM_SETSEL, 2, 6);
  SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("--"));
  EXPECT_EQ(Edit->Text(), "01--6789");
  EXPECT_EQ(Edit->SelText(), "");
  char small[4];
  EXPECT_EQ(SendMessage(h, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_STREQ(small, "01-");
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 8);
}

namespace {

// A plain parent window that records what its edit child tells and asks it.
struct TParentLog {
  std::vector<UINT> Codes;
  std::vector<UINT> ColorQuestions;
};
TParentLog* gLog = nullptr;

LRESULT RecordingParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) gLog->Codes.push_back(HIWORD(wParam));
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) gLog->ColorQuestions.push_back(msg);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

WNDPROC gOldEditProc = nullptr;
// Subclasses the edit: swallows the character 'x' and passes everything else on.
LRESULT NoX(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR && wParam == 'x') return 0;
  return CallWindowProc(gOldEditProc, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(EditWindowTest, ItTellsItsParentAboutChangesAndFocusAndAsksItForColours) {
  InitializeForms();
  TParentLog log;
  gLog = &log;
  HWND parent = control_test::CreateTestParent("EditTestParent", RecordingParent, 200, 100);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "start", WS_CHILD | WS_VISIBLE, 5, 5, 150, 24, parent,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
  EXPECT_EQ(GetWindowText(edit), "start");
  SetFocus(edit);
  SetWindowText(edit, "ab");
  SetFocus(parent);
  EXPECT_EQ(log.Codes, (std::vector<UINT>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS}));

  UpdateWindow(edit);
  ASSERT_FALSE(log.ColorQuestions.empty());
  EXPECT_EQ(log.ColorQuestions.back(), static_cast<UINT>(WM_CTLCOLOREDIT));
  SendMessage(edit, EM_SETREADONLY, TRUE, 0);
  UpdateWindow(edit);
  EXPECT_EQ(log.ColorQuestions.back(), static_cast<UINT>(WM_CTLCOLORSTATIC));  // read-only looks static
  SendMessage(edit, EM_SETREADONLY, FALSE, 0);

  gOldEditProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoX)));
  SendMessage(edit, EM_SETSEL, 2, 2);
  for (char c : std::string("cxd")) SendMessage(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
  EXPECT_EQ(GetWindowText(edit), "abcd");
  DestroyWindow(parent);
  UnregisterClass("EditTestParent", nullptr);
  gLog = nullptr;
  FinalizeForms();
}

// The formatting rectangle with its margins bounds the text: every pixel outside stays the
// background, and the text begins at the left margin.
TEST_F(EditTest, TextIsDrawnInsideTheFormattingRectangleAfterTheMargins) {
  Form->SetActiveControl(nullptr);
  Form->SetFocus();  // no caret or selection in the picture
  Edit->SetColor(clWhite);
  Edit->Font()->SetColor(clBlack);
  HWND h = Edit->Handle();
  RECT area{20, 2, 100, 15};
  SendMessage(h, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&area));
  SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 5));
  EXPECT_EQ(SendMessage(h, EM_GETMARGINS, 0, 0), MAKELPARAM(10, 5));
  RECT r{};
  SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 95);
  EXPECT_EQ(r.bottom, 15);
  Edit->SetText("MMMMMMMMMMMMMMMMMMMMMMMM");  // much wider than the rectangle
  Edit->SetSelStart(0);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(h);
  RECT client;
  GetClientRect(h, &client);
  int leftmost = client.right, inside = 0, outside = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      if (GetPixel(dc, x, y) == RGB(255, 255, 255)) continue;
      bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      ++(in ? inside : outside);
      if (in) leftmost = std::min(leftmost, x);
    }
  ReleaseDC(h, dc);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 50);
  EXPECT_GE(leftmost, 30);
  EXPECT_LE(leftmost, 32);  // an M starts within a pixel or two of its cell
}

namespace {

class MemoTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    Memo = new TMemo(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(10, 40, 200, 120);
    Memo->OnChange = [this](TObject*) { ++MemoChanges; };
    Memo->SetFocus();
    Pump();
  }
  // The width the memo's font gives the text, measured apart from the memo.
  int TextWidth(const std::string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Memo->Font()->Handle());
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
  }
  TMemo* Memo = nullptr;
  int MemoChanges = 0;
};

}  // namespace

TEST_F(MemoTest, EnterBreaksTheLineAndLinesFollowTheText) {
  Type("first");
  Press(VK_RETURN, '\r');
  Type("second");
  EXPECT_EQ(Memo->Text(), "first\r\nsecond");
  ASSERT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(1), "second");
  HWND h = Memo->Handle();
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(SendMessage(h, EM_LINEFROMCHAR, 9, 0), 1);
  EXPECT_EQ(SendMessage(h, EM_LINELENGTH, 7, 0), 6);
  Press(VK_UP);
  EXPECT_EQ(SendMessage(h, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
  Press(VK_HOME);
  Chord({VK_SHIFT}, VK_DOWN);
  EXPECT_EQ(Memo->SelLength(), 7);  // down to the start of the second line

  Memo->Lines()->Insert(1, "middle");
  Memo->Lines()->Delete(0);
  EXPECT_EQ(Memo->Text(), "middle\r\nsecond\r\n");
  int before = MemoChanges;
  Memo->Lines()->BeginUpdate();
  for (int i = 0; i < 50; ++i) Memo->Lines()->Add("line " + std::to_string(i));
  Memo->Lines()->EndUpdate();
  EXPECT_EQ(MemoChanges, before + 1);  // one change for the whole batch
  EXPECT_EQ(Memo->Lines()->Count(), 52);
  EXPECT_EQ(Memo->Lines()->Strings(51), "line 49");
  EXPECT_THROW(Memo->Lines()->Strings(52), Exception);
}

TEST_F(MemoTest, WordWrapBreaksAfterTheLastBlankThatFitsButLinesStayWhole) {
  HWND h = Memo->Handle();
  RECT r{};
  SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // Room for "aaa bbb" but not for "aaa bbb ccc".
  int width = (TextWidth("aaa bbb ") + TextWidth("aaa bbb ccc")) / 2;
  Memo->SetWidth(Memo->Width() - (r.right - r.left) + width);
  Memo->SetText("aaa bbb ccc ddd");
  EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 1, 0), 8);
  EXPECT_EQ(Memo->Lines()->Count(), 1);
  EXPECT_EQ(Memo->Lines()->Strings(0), "aaa bbb ccc ddd");
  // A word longer than the line is cut where the width ends.
  std::string longWord(40, 'w');
  Memo->SetText(longWord);
  int fit = 0;
  while (TextWidth(longWord.substr(0, static_cast<size_t>(fit) + 1)) <= width) ++fit;
  EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 1, 0), fit);
  // Without word wrap the line stays one.
  Memo->SetWordWrap(false);
  EXPECT_EQ(SendMessage(Memo->Handle(), EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(Memo->Text(), longWord);
}

TEST_F(MemoTest, ReturnsAndTabsAreTypedOnlyWhenWanted) {
  Memo->SetWantTabs(true);
  Type("a");
  Press(VK_TAB, '\t');
  Memo->SetWantReturns(false);
  Press(VK_RETURN, '\r');
  Type("b");
  EXPECT_EQ(Memo->Text(), "a\tb");
}

TEST_F(EditTest, AMaskTakesOnlyWhatFitsItsPositionsAndTypesTheLiterals) {
  auto* masked = new TMaskEdit(Form);
  masked->SetParent(Form);
  masked->SetBounds(10, 170, 120, 21);
  masked->SetFocus();
  Pump();
  struct Case {
    const char* Mask;
    const char* Typed;
    const char* Expected;
  };
  const Case cases[] = {
      {"", "a1:-", "a1:-"},          // no mask: plain text
      {"00:00", "1230", "12:30"},    // the colon comes by itself
      {"00:00", "12:3x0", "12:30"},  // a typed literal is taken, a letter in a digit place is not
      {"LL-000;1;_", "ab123", "ab-123"},
      {"LL-000", "a1", "a"},  // a digit where a letter belongs
      {"\\A9", "A5", "A5"},   // an escaped literal
      {"00", "123", "12"},    // nothing beyond the mask
  };
  for (const Case& c : cases) {
    masked->SetEditMask(c.Mask);
    masked->SetText("");
    Type(c.Typed);
    EXPECT_EQ(masked->Text(), c.Expected) << c.Mask << " typed " << c.Typed;
  }
}

TEST_F(MemoTest, TheVerticalScrollBarShowsTheLinesInViewAndMovesThem) {
  Memo->SetScrollBars(ssVertical);
  Memo->Lines()->BeginUpdate();
  for (int i = 0; i < 30; ++i) Memo->Lines()->Add("line " + std::to_string(i));
  Memo->Lines()->EndUpdate();
  HWND h = Memo->Handle();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Memo->Font()->Handle());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  RECT r{};
  SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  int visible = (r.bottom - r.top) / tm.tmHeight;
  ASSERT_GT(visible, 2);
  auto bar = [&] {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, SB_VERT, &si);
    return si;
  };
  EXPECT_EQ(bar().nMax, 30);  // thirty lines and the empty one after the last line break
  EXPECT_EQ(static_cast<int>(bar().nPage), visible);
  struct Step {
    UINT Code;
    int Position;
    int First;
  };
  const Step steps[] = {
      {SB_LINEDOWN, 0, 1},          {SB_PAGEDOWN, 0, 1 + visible},  {SB_LINEUP, 0, visible}, {SB_THUMBTRACK, 7, 7},
      {SB_BOTTOM, 0, 31 - visible}, {SB_PAGEDOWN, 0, 31 - visible}, {SB_TOP, 0, 0},          {SB_LINEUP, 0, 0}};
  for (const Step& s : steps) {
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(static_cast<int>(s.Code), s.Position), 0);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), s.First) << s.Code;
    EXPECT_EQ(bar().nPos, s.First) << s.Code;
  }
  Chord({VK_CONTROL}, VK_END);  // the caret at the end brings the last lines into view
  EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 31 - visible);
}
