// Scroll bars: their numbers, showing and hiding, drawing, the messages clicks and drags send,
// the scroll-bar control, and scrolling a window's pixels.
#include <gtest/gtest.h>

#include "platform/user/UserInput.h"
#include "tests/platform/user/Recorder.h"

namespace {

class ScrollBars : public RecordingTest {
 protected:
  // The scroll codes `msg` brought, with the position of those that carry one.
  static std::vector<std::pair<UINT, int>> Codes(UINT msg) {
    std::vector<std::pair<UINT, int>> out;
    for (auto& r : Recorder::Get().All(msg)) {
      UINT code = LOWORD(r.wParam);
      bool carries = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
      out.push_back({code, carries ? HIWORD(r.wParam) : 0});
    }
    return out;
  }
  static void SetAll(HWND h, int bar, int min, int max, UINT page, int pos, UINT extra = 0) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | extra;
    si.nMin = min, si.nMax = max, si.nPage = page, si.nPos = pos;
    SetScrollInfo(h, bar, &si, TRUE);
  }
  static COLORREF WindowPixel(HWND h, int x, int y) {
    HDC dc = GetWindowDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
};

using Pairs = std::vector<std::pair<UINT, int>>;

TEST_F(ScrollBars, NumbersAreKeptWithinTheRangeAndTheBarShowsOnlyWhenThereIsSomethingToScroll) {
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int wantMin, wantMax;
    UINT wantPage;
    int wantPos;
    bool shown;
  };
  const Case cases[] = {
      {0, 100, 0, 50, 0, 100, 0, 50, true},
      {0, 100, 10, 95, 0, 100, 10, 91, true},  // the last page starts at 100 - 10 + 1
      {0, 10, 10, 5, 0, 10, 10, 1, true},
      {10, 20, 0, -5, 10, 20, 0, 10, true},
      {0, 100, 200, 5, 0, 100, 101, 0, false},  // a page larger than the range is cut to it
      {0, 10, 11, 0, 0, 10, 11, 0, false},
      {0, 0, 0, 7, 0, 0, 0, 0, false},
      {5, 1, 0, 3, 0, 0, 0, 0, false},  // a reversed range means nothing to scroll
      {INT32_MIN, INT32_MAX, 0, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = c.min, si.nMax = c.max, si.nPage = c.page, si.nPos = c.pos;
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), c.wantPos) << c.min << ".." << c.max;
    SCROLLINFO got;
    got.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
    EXPECT_EQ(got.nMin, c.wantMin);
    EXPECT_EQ(got.nMax, c.wantMax);
    EXPECT_EQ(got.nPage, c.wantPage);
    EXPECT_EQ(got.nPos, c.wantPos);
    EXPECT_EQ(got.nTrackPos, c.wantPos);
    EXPECT_EQ((GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.min << ".." << c.max;
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, c.shown ? 200 - GetSystemMetrics(SM_CXVSCROLL) : 200);
    DestroyWindow(w);
  }
}

TEST_F(ScrollBars, PositionRangeAndVisibilityCalls) {
  HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
  int min = -1, max = -1;
  EXPECT_FALSE(GetScrollRange(w, SB_HORZ, &min, &max));  // no bar and no numbers yet
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 0);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);
  EXPECT_TRUE(SetScrollRange(w, SB_HORZ, 0, 40, TRUE));
  EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(SetScrollPos(w, SB_HORZ, 30, TRUE), 0);
  EXPECT_EQ(SetScrollPos(w, SB_HORZ, 99, TRUE), 30);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), 40);
  ASSERT_TRUE(GetScrollRange(w, SB_HORZ, &min, &max));
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 40);
  // A window created with a bar has the standard range from the start.
  HWND barred = MakeWindow(WS_POPUP | WS_VSCROLL, {0, 0, 100, 100});
  ASSERT_TRUE(GetScrollRange(barred, SB_VERT, &min, &max));
  EXPECT_EQ(max, 100);
  ShowScrollBar(barred, SB_BOTH, TRUE);
  RECT client;
  GetClientRect(barred, &client);
  EXPECT_EQ(client, (RECT{0, 0, 84, 84}));
  ShowScrollBar(barred, SB_BOTH, FALSE);
  GetClientRect(barred, &client);
  EXPECT_EQ(client, (RECT{0, 0, 100, 100}));
  // The control's bar belongs to scroll-bar controls only; stale handles are answered with 0.
  EXPECT_FALSE(GetScrollRange(w, SB_CTL, &min, &max));
  EXPECT_EQ(SetScrollPos(w, SB_CTL, 5, TRUE), 0);
  DestroyWindow(barred);
  EXPECT_EQ(SetScrollPos(barred, SB_VERT, 5, TRUE), 0);
  EXPECT_FALSE(GetScrollRange(barred, SB_VERT, &min, &max));
  EXPECT_FALSE(EnableScrollBar(barred, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_EQ(ScrollWindowEx(barred, 0, 5, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE), ERROR);
}

// A 200 x 200 popup at (100, 100) whose vertical bar lies at x 184..200: arrows of 16 pixels,
// a 168-pixel track. With range 0..100 and a page of 20 the thumb is 168 * 20 / 101 = 33
// pixels long and travels 135 pixels for the positions 0..81 (the last page starts at 81).
class ScrollBarClicks : public ScrollBars {
 protected:
  void SetUp() override {
    ScrollBars::SetUp();
    w = MakeWindow(WS_POPUP | WS_VISIBLE | WS_VSCROLL, {100, 100, 300, 300});
    SetAll(w, SB_VERT, 0, 100, 20, 0);
    Pump();
    Recorder::Get().Clear();
  }
  HWND w = nullptr;
};

TEST_F(ScrollBarClicks, ClicksOnArrowsAndTrackSendLinesAndPages) {
  struct Case {
    int pos, y;
    UINT code;
  };
  const Case cases[] = {
      {0, 5, SB_LINEUP},      {0, 195, SB_LINEDOWN},
      {0, 100, SB_PAGEDOWN},  {50, 60, SB_PAGEUP},  // the thumb is at 16 + 50 * 135 / 81 = 99 .. 132
      {50, 140, SB_PAGEDOWN},
  };
  for (const Case& c : cases) {
    SetScrollPos(w, SB_VERT, c.pos, TRUE);
    Recorder::Get().Clear();
    Click({100 + 190, 100 + c.y});
    EXPECT_EQ(Codes(WM_VSCROLL), (Pairs{{c.code, 0}, {SB_ENDSCROLL, 0}})) << c.y;
    for (auto& r : Recorder::Get().All(WM_VSCROLL)) EXPECT_EQ(r.lParam, 0);
  }
  Recorder::Get().Clear();
  Click({100 + 190, 100 + 115});  // on the thumb itself: no movement, the position is confirmed
  EXPECT_EQ(Codes(WM_VSCROLL), (Pairs{{SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBarClicks, DraggingTheThumbTracksItsPositionUntilReleased) {
  std::vector<std::pair<int, int>> seen;  // position and track position while tracking
  Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
    if (msg == WM_VSCROLL && LOWORD(wParam) == SB_THUMBTRACK) {
      SCROLLINFO si;
      si.fMask = SIF_POS | SIF_TRACKPOS;
      GetScrollInfo(h, SB_VERT, &si);
      seen.push_back({si.nPos, si.nTrackPos});
    }
    return false;
  };
  // Held 4 pixels into the thumb; at y 47 the thumb starts 27 pixels into the track:
  // 27 * 81 / 135 = 16.2, position 16. Far below, it stops at the last position, 81.
  DeliverMouseInput({290, 120}, TMouseInput::Down, VK_LBUTTON);
  DeliverMouseInput({290, 147}, TMouseInput::Move);
  DeliverMouseInput({280, 147}, TMouseInput::Move);  // sideways: still position 16, nothing new
  DeliverMouseInput({250, 600}, TMouseInput::Move);
  DeliverMouseInput({250, 600}, TMouseInput::Up, VK_LBUTTON);
  Pump();
  EXPECT_EQ(Codes(WM_VSCROLL),
            (Pairs{{SB_THUMBTRACK, 16}, {SB_THUMBTRACK, 81}, {SB_THUMBPOSITION, 81}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 16}, {0, 81}}));
  // The window decides where the bar ends up; untouched, it stays where it was.
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
}

TEST_F(ScrollBarClicks, DisabledArrowsAndBarsSendNothing) {
  EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_UP));
  EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_UP));  // no change
  Click({290, 105});
  Click({290, 295});
  EXPECT_EQ(Codes(WM_VSCROLL), (Pairs{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
  // Nothing left to scroll, kept visible but disabled; a new range enables it again.
  Recorder::Get().Clear();
  SetAll(w, SB_VERT, 0, 0, 0, 0, SIF_DISABLENOSCROLL);
  EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  Click({290, 295});
  EXPECT_TRUE(Codes(WM_VSCROLL).empty());
  SetScrollRange(w, SB_VERT, 0, 10, TRUE);
  Click({290, 295});
  EXPECT_EQ(Codes(WM_VSCROLL), (Pairs{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBarClicks, TheThumbIsDrawnWhereThePositionPutsIt) {
  // A raised button: white second line from the top, black bottom line.
  auto thumbAt = [&](int top, int bottom) {
    EXPECT_EQ(WindowPixel(w, 192, top + 1), GetSysColor(COLOR_BTNHIGHLIGHT)) << top;
    EXPECT_EQ(WindowPixel(w, 192, bottom - 1), GetSysColor(COLOR_3DDKSHADOW)) << bottom;
  };
  thumbAt(16, 49);
  EXPECT_EQ(WindowPixel(w, 192, 100), GetSysColor(COLOR_SCROLLBAR));
  SetScrollPos(w, SB_VERT, 50, TRUE);
  Pump();
  thumbAt(99, 132);
  EXPECT_EQ(WindowPixel(w, 192, 30), GetSysColor(COLOR_SCROLLBAR));
  SetScrollPos(w, SB_VERT, 81, TRUE);
  Pump();
  thumbAt(151, 184);  // the last position puts the thumb against the lower arrow
  // Arrow glyphs in the button text colour: the up arrow's tip on its centre column.
  int glyph = 0;
  for (int y = 0; y < 16; ++y) glyph += WindowPixel(w, 191, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(glyph, 0);
}

TEST_F(ScrollBars, TheControlNotifiesItsParentAndKeepsItsOwnNumbers) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
  HWND bar = CreateWindowEx(0, "SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 20, 200, 16, parent, nullptr,
                            nullptr, nullptr);
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetClassName(bar), "SCROLLBAR");
  int min = -1, max = -1;
  ASSERT_TRUE(GetScrollRange(bar, SB_CTL, &min, &max));
  EXPECT_EQ(max, 0);  // a new control has nothing to scroll
  SetAll(bar, SB_CTL, 0, 9, 0, 3);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 3);
  Pump();
  Click({10 + 195, 20 + 8});  // the right arrow
  Click({10 + 4, 20 + 8});    // the left arrow
  auto got = Recorder::Get().All(WM_HSCROLL);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].hwnd, parent);
  EXPECT_EQ(got[0].lParam, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(Codes(WM_HSCROLL), (Pairs{{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}, {SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}}));
  // With the focus, keys scroll too; their release ends it.
  Recorder::Get().Clear();
  SetFocus(bar);
  for (int key : {VK_RIGHT, VK_PRIOR, VK_HOME}) {
    DeliverKeyInput(key, true);
    DeliverKeyInput(key, false);
  }
  DeliverKeyInput('A', true, 'a');
  DeliverKeyInput('A', false);
  Pump();
  EXPECT_EQ(
      Codes(WM_HSCROLL),
      (Pairs{
          {SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}, {SB_PAGELEFT, 0}, {SB_ENDSCROLL, 0}, {SB_LEFT, 0}, {SB_ENDSCROLL, 0}}));
  // An empty range leaves the control in place; hiding it is the caller's choice.
  SetAll(bar, SB_CTL, 0, 0, 0, 0);
  EXPECT_TRUE(IsWindowVisible(bar));
  ShowScrollBar(bar, SB_CTL, FALSE);
  EXPECT_FALSE(IsWindowVisible(bar));
}

// Windows whose rows (or columns) are painted in a colour of their own number.
class Scrolling : public ScrollBars {
 protected:
  static COLORREF RowColor(int y) { return RGB(0, y * 3, 50); }
  static COLORREF ColumnColor(int x) { return RGB(x * 3, 0, 90); }
  HWND Patterned(bool columns, RECT r, HWND parent = nullptr, DWORD style = WS_POPUP) {
    HWND h = MakeWindow(style | WS_VISIBLE, r, parent);
    HDC dc = GetDC(h);
    for (int i = 0; i < 80; ++i) {
      HBRUSH brush = CreateSolidBrush(columns ? ColumnColor(i) : RowColor(i));
      RECT line = columns ? RECT{i, 0, i + 1, 80} : RECT{0, i, 80, i + 1};
      FillRect(dc, &line, brush);
      DeleteObject(brush);
    }
    ReleaseDC(h, dc);
    ValidateRect(h, nullptr);
    return h;
  }
  static COLORREF Pixel(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
};

TEST_F(Scrolling, PixelsMoveAndTheUncoveredStripBecomesInvalid) {
  HWND w = Patterned(false, {0, 0, 80, 60});
  Pump();
  ValidateRect(w, nullptr);
  EXPECT_TRUE(ScrollWindow(w, 0, -10, nullptr, nullptr));
  for (int y : {0, 25, 49}) EXPECT_EQ(Pixel(w, 40, y), RowColor(y + 10)) << y;
  RECT update;
  EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 50, 80, 60}));
  // A waiting update region moves with the pixels it belongs to.
  ValidateRect(w, nullptr);
  RECT waiting{0, 30, 80, 35};
  InvalidateRect(w, &waiting, FALSE);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(ScrollWindowEx(w, 0, 10, nullptr, nullptr, region, &update, SW_INVALIDATE), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(region, 5, 5));   // the strip uncovered at the top
  EXPECT_TRUE(PtInRegion(region, 5, 42));  // the waiting area, moved down
  EXPECT_FALSE(PtInRegion(region, 5, 20));
  EXPECT_EQ(update, (RECT{0, 0, 80, 45}));
  EXPECT_EQ(Pixel(w, 40, 20), RowColor(20));  // back where it was painted
  DeleteObject(region);
}

TEST_F(Scrolling, OnlyTheScrolledRectangleWithinTheClipChanges) {
  struct Case {
    RECT scroll;
    const RECT* clip;
    int dx;
    RECT wantUpdate;
  };
  const RECT clip{0, 0, 30, 60};
  const Case cases[] = {
      {{0, 0, 50, 60}, nullptr, 5, {0, 0, 5, 60}},
      {{0, 0, 50, 60}, &clip, 5, {0, 0, 5, 60}},
      {{10, 0, 50, 60}, nullptr, -5, {45, 0, 50, 60}},
  };
  for (const Case& c : cases) {
    HWND w = Patterned(true, {0, 0, 80, 60});
    Pump();
    RECT update;
    ScrollWindowEx(w, c.dx, 0, &c.scroll, c.clip, nullptr, &update, 0);
    EXPECT_EQ(update, c.wantUpdate);
    int right = c.clip ? c.clip->right : c.scroll.right;
    for (int x = 0; x < 80; ++x) {
      bool moved = x >= c.scroll.left && x < right && x - c.dx >= c.scroll.left && x - c.dx < c.scroll.right;
      if (x >= c.wantUpdate.left && x < c.wantUpdate.right) continue;  // invalid: whatever is there
      EXPECT_EQ(Pixel(w, x, 30), ColumnColor(moved ? x - c.dx : x)) << x << " dx " << c.dx;
    }
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));  // without SW_INVALIDATE nothing is marked
    DestroyWindow(w);
  }
}

TEST_F(Scrolling, ChildrenMoveWithTheWholeClientArea) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {10, 50, 40, 70}, parent);
  HWND outside = MakeWindow(WS_CHILD | WS_VISIBLE, {150, 150, 160, 160}, parent);
  Pump();
  ScrollWindow(parent, 0, -20, nullptr, nullptr);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r, (RECT{10, 30, 40, 50}));
  // With a scroll rectangle only the children inside it move.
  RECT part{0, 0, 100, 100};
  ScrollWindowEx(parent, 5, 0, &part, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
  GetWindowRect(child, &r);
  EXPECT_EQ(r, (RECT{15, 30, 45, 50}));
  GetWindowRect(outside, &r);
  EXPECT_EQ(r, (RECT{150, 130, 160, 140}));
}

}  // namespace
