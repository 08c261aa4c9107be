// Painting: paint messages from update regions, clipping of children and siblings, the
// default frame's pixels, window regions and layered windows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/qt/QtWindows.h"
#include "tests/ProcessorTime.h"
#include "tests/platform/user/Recorder.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0), kYellow = RGB(255, 255, 0);

// Each window paints its whole client area in its own colour and notes the rectangle it was given.
struct Painter {
  std::map<HWND, COLORREF> colors;
  std::vector<std::pair<HWND, RECT>> paints;
};
Painter& Paints() {
  static Painter p;
  return p;
}

class Painting : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Get().Clear();
    Paints() = Painter{};
    Recorder::Get().answer = [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paints().paints.push_back({h, ps.rcPaint});
      auto it = Paints().colors.find(h);
      if (it != Paints().colors.end()) {
        HBRUSH brush = CreateSolidBrush(it->second);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
      }
      EndPaint(h, &ps);
      return true;
    };
  }
  void TearDown() override {
    Recorder::Get().answer = nullptr;
    EnumWindows([](HWND h, LPARAM) { return DestroyWindow(h), TRUE; }, 0);
  }
  static COLORREF Pixel(HWND h, int x, int y, bool window = false) {
    HDC dc = window ? GetWindowDC(h) : GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
  static HWND Painted(DWORD style, RECT r, COLORREF color, HWND parent = nullptr, DWORD exStyle = 0) {
    HWND h = MakeWindow(style & ~WS_VISIBLE, r, parent, exStyle);
    Paints().colors[h] = color;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWNA);
    return h;
  }
};

TEST_F(Painting, PaintMessagesComeOnlyForInvalidAreas) {
  HWND w = Painted(WS_POPUP | WS_VISIBLE, {0, 0, 100, 80}, kRed);
  Pump();
  ASSERT_EQ(Paints().paints.size(), 1u);
  EXPECT_EQ(Paints().paints[0].second, (RECT{0, 0, 100, 80}));
  Pump();
  EXPECT_EQ(Paints().paints.size(), 1u);  // valid now: nothing more

  RECT a{10, 10, 20, 30}, b{15, 20, 40, 25};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  Pump();
  ASSERT_EQ(Paints().paints.size(), 2u);  // both rectangles in one paint
  EXPECT_EQ(Paints().paints[1].second, (RECT{10, 10, 40, 30}));

  InvalidateRect(w, &a, FALSE);
  ValidateRect(w, nullptr);
  Pump();
  EXPECT_EQ(Paints().paints.size(), 2u);
  RECT outside{200, 200, 300, 300};
  InvalidateRect(w, &outside, FALSE);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));

  // Hidden windows wait with their paint until they are shown.
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Paints().paints.size(), 2u);
  ShowWindow(w, SW_SHOWNA);
  Pump();
  EXPECT_EQ(Paints().paints.size(), 3u);
}

// Only the windows that wait are looked at for the next paint message; they still come in the
// order of a walk from the topmost top-level window down, each window before its children.
//   low (0,0)-(100,100), made first        high (200,0)-(300,100), made second: on top
//     lowChild (10,10)-(40,40)               highFirst (0,0)-(30,30), made first: below its sibling
//                                              grand (5,5)-(15,15)
//                                            highSecond (40,40)-(70,70)
// Every parent clips its children, so invalidating a parent leaves its children valid.
TEST_F(Painting, WaitingWindowsArePaintedTopWindowFirstAndParentsBeforeChildren) {
  const DWORD top = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, child = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  HWND low = Painted(top, {0, 0, 100, 100}, kRed);
  HWND lowChild = Painted(child, {10, 10, 40, 40}, kBlue, low);
  HWND high = Painted(top, {200, 0, 300, 100}, kGreen);
  HWND highFirst = Painted(child, {0, 0, 30, 30}, kYellow, high);
  HWND grand = Painted(child, {5, 5, 15, 15}, kRed, highFirst);
  HWND highSecond = Painted(child, {40, 40, 70, 70}, kBlue, high);
  HWND hidden = Painted(WS_POPUP, {0, 200, 50, 250}, kRed);
  Pump();
  Paints().paints.clear();
  for (HWND h : {grand, hidden, lowChild, highSecond, low, highFirst, high}) InvalidateRect(h, nullptr, FALSE);
  // A filter takes the first waiting window at or below it; the others keep waiting.
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, highFirst, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, highFirst);
  ValidateRect(highFirst, nullptr);
  ASSERT_TRUE(PeekMessage(&m, highFirst, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, grand);
  InvalidateRect(highFirst, nullptr, FALSE);
  Pump();
  std::vector<HWND> order;
  for (const auto& [h, r] : Paints().paints) order.push_back(h);
  EXPECT_EQ(order, (std::vector<HWND>{high, highSecond, highFirst, grand, low, lowChild}));
  // The hidden window (made last, so the topmost) keeps its paint until it shows; a window that
  // goes takes its paint along and leaves its place in its parent to repaint.
  Paints().paints.clear();
  InvalidateRect(lowChild, nullptr, FALSE);
  DestroyWindow(lowChild);
  ShowWindow(hidden, SW_SHOWNA);
  Pump();
  order.clear();
  for (const auto& [h, r] : Paints().paints) order.push_back(h);
  EXPECT_EQ(order, (std::vector<HWND>{hidden, low}));
  EXPECT_EQ(Paints().paints.back().second, (RECT{10, 10, 40, 40}));
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// Hidden windows that keep a paint for later (a page's closed drop-down lists) cost each message
// the program takes nothing, however many they are, and each still gets its paint when it comes
// into sight: shown itself, with its parent, or moved into a shown window.
//   shown (0,0)-(200,200), a popup       box (0,0)-(100,100), a hidden popup above it
//                                          inBox (10,10)-(40,40), a shown child of box
//   popup (300,0)-(340,40), hidden         moved (50,50)-(80,80), a shown child of box, then of
//                                          shown at the same place on the screen
TEST_F(Painting, HiddenWindowsWaitingToPaintCostTheMessageLoopNothing) {
  HWND shown = Painted(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, kRed);
  HWND box = Painted(WS_POPUP, {0, 0, 100, 100}, kGreen);
  HWND inBox = Painted(WS_CHILD | WS_VISIBLE, {10, 10, 40, 40}, kBlue, box);
  HWND moved = Painted(WS_CHILD | WS_VISIBLE, {50, 50, 80, 80}, kYellow, box);
  HWND popup = Painted(WS_POPUP, {300, 0, 340, 40}, kBlue);
  std::vector<HWND> lists;
  for (int i = 0; i < 2000; ++i) lists.push_back(Painted(WS_POPUP, {0, i, 50, i + 40}, kBlue));
  for (HWND h : lists) InvalidateRect(h, nullptr, FALSE);
  for (HWND h : {inBox, moved, popup}) InvalidateRect(h, nullptr, FALSE);
  Pump();
  Paints().paints.clear();

  // A hundred looks for a message: a few lookups each, not one for each hidden window (which
  // made 4000 a look).
  MSG m;
  const uint64_t before = WindowLookups();
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_LT(WindowLookups() - before, 100u * 20);

  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<HWND> painted;
  };
  const Case cases[] = {
      {"a hidden popup shown", [&] { ShowWindow(popup, SW_SHOWNA); }, {popup}},
      {"a child moved from a hidden parent into a shown one", [&] { SetParent(moved, shown); }, {moved}},
      {"a hidden parent shown with its child", [&] { ShowWindow(box, SW_SHOWNA); }, {box, inBox}},
  };
  for (const Case& c : cases) {
    Paints().paints.clear();
    c.act();
    Pump();
    std::vector<HWND> order;
    for (const auto& [h, r] : Paints().paints)
      if (h != shown) order.push_back(h);
    EXPECT_EQ(order, c.painted) << c.what;
  }
  EXPECT_EQ(Pixel(inBox, 5, 5), kBlue);
  EXPECT_EQ(Pixel(moved, 5, 5), kYellow);
}

TEST_F(Painting, AWindowThatDoesNotPaintIsNotAskedForEver) {
  HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 30, 30});
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_PAINT; };
  Pump();
  InvalidateRect(w, nullptr, TRUE);
  RedrawWindow(w, nullptr, nullptr, RDW_INTERNALPAINT);
  Pump();
  EXPECT_EQ(Recorder::Get().All(WM_PAINT).size(), 2u);
  // A window that changes its update region while painting is asked again.
  int calls = 0;
  Recorder::Get().answer = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg != WM_PAINT) return false;
    if (++calls < 3) {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      RECT r{0, 0, calls, calls};
      InvalidateRect(h, &r, FALSE);
    }
    return true;
  };
  InvalidateRect(w, nullptr, FALSE);
  Pump();
  EXPECT_EQ(calls, 3);
}

TEST_F(Painting, UpdateWindowPaintsAtOnceAndDrawingOnlyTouchesTheUpdateRegion) {
  HWND w = Painted(WS_POPUP | WS_VISIBLE, {0, 0, 60, 60}, kRed);
  Pump();
  Paints().colors[w] = kBlue;
  RECT part{0, 0, 10, 10};
  InvalidateRect(w, &part, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(Paints().paints.size(), 2u);
  // The paint filled everything, but only the invalid part changed.
  EXPECT_EQ(Pixel(w, 5, 5), kBlue);
  EXPECT_EQ(Pixel(w, 30, 30), kRed);
}

TEST_F(Painting, ChildrenAndSiblingsClipEachOther) {
  // The lower sibling repaints after the upper one, then the parent repaints itself alone.
  struct Case {
    DWORD parentStyle, siblingStyle;
    COLORREF overlapAfterLower, childAfterParent, overlapAfterParent;
  };
  const Case cases[] = {{WS_CLIPCHILDREN, WS_CLIPSIBLINGS, kYellow, kBlue, kYellow}, {0, 0, kGreen, kRed, kRed}};
  for (const Case& c : cases) {
    HWND parent = Painted(WS_POPUP | WS_VISIBLE | c.parentStyle, {0, 0, 100, 100}, kRed);
    HWND lower = Painted(WS_CHILD | WS_VISIBLE | c.siblingStyle, {10, 10, 50, 50}, kGreen, parent);
    HWND upper = Painted(WS_CHILD | WS_VISIBLE | c.siblingStyle, {40, 40, 80, 80}, kYellow, parent);
    HWND alone = Painted(WS_CHILD | WS_VISIBLE, {5, 80, 15, 90}, kBlue, parent);
    ASSERT_EQ(GetWindow(upper, GW_HWNDNEXT), lower);
    Pump();
    // Pixels are read through the topmost window at each point: (45, 45) lies in both siblings.
    RedrawWindow(lower, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Pixel(upper, 5, 5), c.overlapAfterLower) << c.parentStyle;
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(Pixel(alone, 3, 5), c.childAfterParent) << c.parentStyle;
    EXPECT_EQ(Pixel(upper, 5, 5), c.overlapAfterParent) << c.parentStyle;
    EXPECT_EQ(Pixel(parent, 2, 2), kRed);
    // A child's own DC never reaches outside the child.
    HDC dc = GetDC(alone);
    RECT big{-50, -50, 200, 200};
    FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(alone, dc);
    EXPECT_EQ(Pixel(parent, 4, 85), kRed);
    EXPECT_EQ(Pixel(alone, 3, 5), RGB(0, 0, 0));
    DestroyWindow(parent);
  }
}

// A page's form controls wait at X -4000, outside their parent, until a paint moves them into
// place: three thousand of them, each moved once there and one of them into view, make work for
// the parent and the siblings only where they show.
TEST_F(Painting, ChildrenOutsideTheirParentCostTheirSiblingsNothing) {
  HWND parent = Painted(WS_POPUP | WS_VISIBLE, {0, 0, 600, 400}, kRed);
  std::vector<HWND> children;
  for (int i = 0; i < 3000; ++i)
    children.push_back(Painted(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, {-4000, i, -3990, i + 10}, kBlue, parent));
  const double start = ThreadSeconds();
  for (int i = 0; i < 3000; ++i) SetWindowPos(children[i], nullptr, -4000, i + 1, 10, 10, SWP_NOZORDER);
  SetWindowPos(children[0], nullptr, 20, 20, 10, 10, SWP_NOZORDER);
  UpdateWindow(parent);
  EXPECT_LT(ThreadSeconds() - start, 1.0);
  EXPECT_EQ(Pixel(parent, 25, 25), kBlue);
  EXPECT_EQ(Pixel(parent, 35, 25), kRed);
  DestroyWindow(parent);
}

// A child wholly beyond the client area of its parent, or of its parent's parent, shows nothing:
// invalidating it leaves nothing to paint (a page's thousands of parked form controls were each
// painted once for nothing). One that shows a single pixel is invalidated as ever, and whatever
// brings a parked child into view, a move or its parent's scroll, has it painted there.
TEST_F(Painting, AChildBeyondItsParentsEdgesWaitsForNoPaint) {
  HWND top = Painted(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, kRed);
  HWND inner = Painted(WS_CHILD | WS_VISIBLE, {50, 0, 150, 50}, kGreen, top);  // the part of top it covers
  struct TCase {
    HWND Parent;
    RECT Place;
    bool Waits;
  } const cases[] = {
      {top, {-4000, 10, -3990, 20}, false},  // left of the parent
      {top, {20, 100, 30, 110}, false},      // just below it
      {top, {199, 99, 209, 109}, true},      // one pixel inside, at its corner
      {inner, {-40, 10, -30, 20}, false},    // left of its parent, over the top window's client area
      {inner, {100, 10, 110, 20}, false},    // inside its parent's rectangle as given, beyond its width
      {inner, {10, 10, 20, 20}, true},
  };
  for (const TCase& c : cases) {
    const RECT& r = c.Place;
    HWND child = Painted(WS_CHILD | WS_VISIBLE, r, kBlue, c.Parent);
    Pump();
    InvalidateRect(child, nullptr, TRUE);
    EXPECT_EQ(GetUpdateRect(child, nullptr, FALSE) != 0, c.Waits) << r.left << "," << r.top;
    ValidateRect(child, nullptr);
    DestroyWindow(child);
  }
  Pump();

  // Invalidated while parked, then moved in: painted where it lands.
  HWND moved = Painted(WS_CHILD | WS_VISIBLE, {-4000, 60, -3990, 70}, kBlue, top);
  Pump();
  InvalidateRect(moved, nullptr, TRUE);
  SetWindowPos(moved, nullptr, 10, 60, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  EXPECT_EQ(Pixel(top, 15, 65), kBlue);
  // Below the parent's foot, invalidated there, then scrolled up into view with its parent's pixels.
  HWND scrolled = Painted(WS_CHILD | WS_VISIBLE, {20, 110, 30, 120}, kYellow, top);
  Pump();
  InvalidateRect(scrolled, nullptr, TRUE);
  ScrollWindowEx(top, 0, -30, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  Pump();
  EXPECT_EQ(Pixel(top, 25, 85), kYellow);
  DestroyWindow(top);
}

TEST_F(Painting, AWindowsPixelsAreItsOwnEvenWhenCovered) {
  HWND below = Painted(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kGreen);
  HWND above = Painted(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150}, kYellow);
  Pump();
  EXPECT_EQ(Pixel(below, 75, 75), kGreen);
  EXPECT_EQ(Pixel(above, 25, 25), kYellow);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP copy = MakeDib32(10, 10, nullptr);
  HGDIOBJ old = SelectObject(memory, copy);
  HDC dc = GetDC(below);
  BitBlt(memory, 0, 0, 10, 10, dc, 70, 70, SRCCOPY);
  ReleaseDC(below, dc);
  EXPECT_EQ(GetPixel(memory, 5, 5), kGreen);
  SelectObject(memory, old);
  DeleteObject(copy);
  DeleteDC(memory);
}

TEST_F(Painting, DefaultFrameAndBackgroundPixels) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PlainBrushed";
  wc.hbrBackground = CreateSolidBrush(RGB(1, 2, 3));
  RegisterClass(wc);
  HWND inactive = CreateWindowEx(0, "PlainBrushed", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
  HWND active = CreateWindowEx(0, "PlainBrushed", "Wave", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  Pump();
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_EQ(Pixel(active, 10, 10), RGB(1, 2, 3));
  // Window coordinates: the raised edge's light outer line, the caption band at y 4..21.
  EXPECT_EQ(Pixel(active, 0, 0, true), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(Pixel(active, 199, 99, true), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(Pixel(active, 100, 10, true), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(Pixel(inactive, 100, 10, true), GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(Pixel(active, 3, 50, true), GetSysColor(COLOR_BTNFACE));
  // The title is written in the caption text colour somewhere between the icon and the buttons.
  int textPixels = 0;
  HDC dc = GetWindowDC(active);
  for (int y = 4; y < 22; ++y)
    for (int x = 22; x < 150; ++x) textPixels += GetPixel(dc, x, y) == GetSysColor(COLOR_CAPTIONTEXT);
  ReleaseDC(active, dc);
  EXPECT_GT(textPixels, 3);
  DestroyWindow(inactive);
  DestroyWindow(active);
  UnregisterClass("PlainBrushed", nullptr);
  DeleteObject(wc.hbrBackground);
}

TEST_F(Painting, PrintDrawsFrameBackgroundAndClientIntoAnyDC) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Printed";
  wc.hbrBackground = CreateSolidBrush(RGB(9, 8, 7));
  RegisterClass(wc);
  HWND w = CreateWindowEx(0, "Printed", "p", WS_POPUP | WS_CAPTION, 0, 0, 60, 50, nullptr, nullptr, nullptr, nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(60, 50, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessage(w, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
  // A dialog frame of 3 pixels and a 19-pixel caption: the client starts at (3, 22).
  EXPECT_EQ(GetPixel(memory, 3 + 5, 22 + 5), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(memory, 30, 10), GetSysColor(COLOR_INACTIVECAPTION));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DestroyWindow(w);
  UnregisterClass("Printed", nullptr);
  DeleteObject(wc.hbrBackground);
}

TEST_F(Painting, WindowRegionsShapeHitTestingAndDrawing) {
  HWND w = Painted(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kRed);
  EXPECT_EQ(SetWindowRgn(w, CreateEllipticRgn(0, 0, 100, 100), TRUE), 1);
  Pump();
  EXPECT_EQ(WindowFromPoint({50, 50}), w);
  EXPECT_EQ(WindowFromPoint({2, 2}), nullptr);  // cut off with the corner
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(w, copy), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(copy, 50, 50));
  DeleteObject(copy);

  // An empty region hides the window from the mouse; drawing and painting go on harmlessly.
  EXPECT_EQ(SetWindowRgn(w, CreateRectRgn(0, 0, 0, 0), TRUE), 1);
  Pump();
  EXPECT_EQ(WindowFromPoint({50, 50}), nullptr);
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(w, none), NULLREGION);
  DeleteObject(none);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  // Taking the region off makes the whole window reachable again.
  EXPECT_EQ(SetWindowRgn(w, nullptr, TRUE), 1);
  EXPECT_EQ(WindowFromPoint({2, 2}), w);
  // A region handle that is not a region is refused, and the window keeps none.
  EXPECT_EQ(SetWindowRgn(w, reinterpret_cast<HRGN>(0x1234), TRUE), 0);
  size_t before = gdi::LiveObjectCount();
  DestroyWindow(w);
  EXPECT_LE(gdi::LiveObjectCount(), before);
}

TEST_F(Painting, TheScreenShowsTheWindowsInTheirOrder) {
  Painted(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, kRed);
  HWND above = Painted(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150}, kBlue);
  HWND round = Painted(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100}, kYellow);
  SetWindowRgn(round, CreateEllipticRgn(0, 0, 100, 100), TRUE);
  HWND faded = Painted(WS_POPUP | WS_VISIBLE, {0, 200, 40, 240}, kGreen, nullptr, WS_EX_LAYERED);
  SetLayeredWindowAttributes(faded, 0, 128, LWA_ALPHA);
  Painted(WS_POPUP, {300, 300, 340, 340}, kYellow);  // hidden
  Painted(WS_POPUP | WS_VISIBLE, {400, 300, 440, 340}, kRed);
  Pump();
  COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
  // Constant alpha: colour * 128 / 255 + desktop * 127 / 255.
  auto fade = [&](int c, int d) { return static_cast<int>((c * 128 + d * 127) / 255.0 + 0.5); };
  COLORREF half = RGB(fade(0, GetRValue(desktop)), fade(160, GetGValue(desktop)), fade(0, GetBValue(desktop)));
  SetActiveWindow(above);
  Pump();
  HDC screen = GetDC(nullptr);
  struct Case {
    int x, y;
    COLORREF expected;
  };
  const Case cases[] = {
      {25, 25, kRed},      {75, 75, kBlue},    {125, 125, kBlue},
      {125, 25, desktop},  {250, 50, kYellow}, {202, 2, desktop},  // cut off by the round region
      {320, 320, desktop}, {420, 320, kRed},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPixel(screen, c.x, c.y), c.expected) << c.x << "," << c.y;
  COLORREF mixed = GetPixel(screen, 20, 220);
  EXPECT_NEAR(GetRValue(mixed), GetRValue(half), 1);
  EXPECT_NEAR(GetGValue(mixed), GetGValue(half), 1);
  EXPECT_NEAR(GetBValue(mixed), GetBValue(half), 1);
  ReleaseDC(nullptr, screen);
  // Brought to the top, the lower window covers the other; the screen follows.
  HWND below = WindowFromPoint({25, 25});
  SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Pump();
  screen = GetWindowDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 75, 75), kRed);
  ShowWindow(below, SW_MINIMIZE);
  Pump();
  ReleaseDC(nullptr, screen);
  screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 25, 25), desktop);
  ReleaseDC(nullptr, screen);
}

TEST_F(Painting, LayeredWindowsTakeAlphaFromTheirPixels) {
  HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 0, 40, 20}, nullptr, WS_EX_LAYERED);
  EXPECT_TRUE(SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
  BYTE alpha = 0;
  DWORD flags = 0;
  EXPECT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

  // A picture whose left half is fully transparent.
  uint32_t* px = nullptr;
  HBITMAP picture = MakeDib32(40, 20, &px);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) px[y * 40 + x] = x < 20 ? 0 : 0xFF102030;
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, picture);
  POINT at{100, 50}, from{0, 0};
  SIZE size{40, 20};
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  EXPECT_TRUE(UpdateLayeredWindow(w, nullptr, &at, &size, source, &from, 0, &blend, ULW_ALPHA));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{100, 50, 140, 70}));
  EXPECT_EQ(WindowFromPoint({105, 60}), nullptr);
  EXPECT_EQ(WindowFromPoint({135, 60}), w);
  EXPECT_EQ(Pixel(w, 30, 10, true), RGB(0x10, 0x20, 0x30));
  SelectObject(source, old);
  DeleteObject(picture);
  DeleteDC(source);
  // Layering needs the style.
  HWND plain = MakeWindow(WS_POPUP, {0, 0, 10, 10});
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 10, LWA_ALPHA));
}

}  // namespace

namespace {

TEST(NativeWindows, WindowsOfOtherThreadsAreShownByTheMainThread) {
  Pump();  // the main thread runs the window system
  std::atomic<HWND> made{nullptr};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, {10, 10, 60, 40});
    HDC dc = GetDC(w);
    RECT r{0, 0, 50, 30};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(w, dc);
    made = w;
    while (!stop) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DestroyWindow(w);
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto key = [&] { return reinterpret_cast<uintptr_t>(made.load()); };
  while ((!made || !qtwin::HasNativeWindow(key())) && std::chrono::steady_clock::now() < deadline) Pump();
  EXPECT_TRUE(made && qtwin::HasNativeWindow(key()));
  stop = true;
  worker.join();
  Pump();
  EXPECT_FALSE(qtwin::HasNativeWindow(key()));
}

}  // namespace
