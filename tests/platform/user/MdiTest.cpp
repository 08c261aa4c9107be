// Multiple-document windows: the order of the children, activation messages, maximized
// children and a replaced client procedure.
#include <gtest/gtest.h>

#include "tests/platform/user/Recorder.h"

namespace {

HWND g_client = nullptr;

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProc(h, g_client, m, w, l); }

LRESULT ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MDIACTIVATE) {
    std::lock_guard g(Recorder::Get().mutex);
    Recorder::Get().log.push_back({h, m, w, l});
  }
  return DefMDIChildProc(h, m, w, l);
}

WNDPROC g_savedClientProc = nullptr;
int g_hookedCalls = 0;
LRESULT ClientHook(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MDIACTIVATE) ++g_hookedCalls;
  return CallWindowProc(g_savedClientProc, h, m, w, l);
}

class Mdi : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WNDCLASS frame;
      frame.lpfnWndProc = FrameProc;
      frame.lpszClassName = "TestFrame";
      RegisterClass(frame);
      WNDCLASS child;
      child.lpfnWndProc = ChildProc;
      child.lpszClassName = "TestChild";
      RegisterClass(child);
      return true;
    }();
    (void)registered;
    Recorder::Get().Clear();
    frame = CreateWindowEx(0, "TestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                           nullptr, nullptr);
    CLIENTCREATESTRUCT ccs;
    ccs.idFirstChild = 100;
    RECT area;
    GetClientRect(frame, &area);
    g_client = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                              area.bottom, frame, nullptr, nullptr, &ccs);
    ASSERT_TRUE(g_client);
  }
  void TearDown() override {
    DestroyWindow(frame);
    g_client = nullptr;
  }
  HWND NewChild(const char* title) {
    MDICREATESTRUCT mcs;
    mcs.szClass = "TestChild";
    mcs.szTitle = title;
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    mcs.style = WS_VISIBLE;
    return reinterpret_cast<HWND>(SendMessage(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  }
  static std::vector<HWND> Order() {
    std::vector<HWND> out;
    for (HWND c = GetWindow(g_client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
  }
  static HWND Active(BOOL* maximized = nullptr) {
    return reinterpret_cast<HWND>(SendMessage(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  }
  HWND frame = nullptr;
};

TEST_F(Mdi, ChildrenKeepActivationOrderNewestFirst) {
  HWND a = NewChild("a"), b = NewChild("b"), c = NewChild("c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(Order(), (std::vector<HWND>{c, b, a}));
  EXPECT_EQ(GetDlgCtrlID(a), 100);
  EXPECT_EQ(GetDlgCtrlID(c), 102);

  Recorder::Get().Clear();
  SendMessage(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(Order(), (std::vector<HWND>{a, c, b}));
  // Both hear of it: wParam the one deactivated, lParam the one activated.
  auto msgs = Recorder::Get().All(WM_MDIACTIVATE);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].hwnd, c);
  EXPECT_EQ(msgs[1].hwnd, a);
  for (auto& m : msgs) {
    EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), c);
    EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), a);
  }

  // The active one going hands activation to the most recent of the others.
  SendMessage(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(Order(), (std::vector<HWND>{c, b}));
  SendMessage(g_client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(Order(), (std::vector<HWND>{b, c}));
}

TEST_F(Mdi, MaximizedStatePassesToTheNextActiveChild) {
  HWND a = NewChild("a"), b = NewChild("b");
  SendMessage(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
  BOOL maximized = FALSE;
  EXPECT_EQ(Active(&maximized), b);
  EXPECT_TRUE(maximized);
  // Maximized, the child's client area is the MDI client's whole area; its frame hangs outside.
  RECT client, area;
  GetClientRect(b, &client);
  GetClientRect(g_client, &area);
  EXPECT_EQ(client.right, area.right);
  EXPECT_EQ(client.bottom, area.bottom - GetSystemMetrics(SM_CYCAPTION));
  SendMessage(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  HWND c = NewChild("c");
  EXPECT_TRUE(IsZoomed(c));
  EXPECT_FALSE(IsZoomed(a));
  SendMessage(g_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(c), 0);
  EXPECT_FALSE(IsZoomed(c));
}

TEST_F(Mdi, TheClientProcedureCanBeReplaced) {
  g_hookedCalls = 0;
  g_savedClientProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(g_client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClientHook)));
  ASSERT_TRUE(g_savedClientProc);
  HWND a = NewChild("a"), b = NewChild("b");
  SendMessage(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(g_hookedCalls, 1);
  EXPECT_EQ(Active(), a);
  SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  RECT ra, rb, area;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  GetClientRect(g_client, &area);
  // Two children side by side, each half the client wide.
  EXPECT_EQ(ra.right - ra.left, area.right / 2);
  EXPECT_EQ(rb.bottom - rb.top, area.bottom);
  EXPECT_NE(ra.left, rb.left);
}

TEST_F(Mdi, ClosingTheLastChildLeavesNoneActive) {
  HWND a = NewChild("a");
  SendMessage(a, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), nullptr);
  EXPECT_TRUE(Order().empty());
  // Messages about children that are gone are ignored.
  SendMessage(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  SendMessage(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(Active(), nullptr);
}

// The frame's window menu lists the children by their ids from idFirstChild on; choosing one
// comes to the frame as WM_COMMAND and activates that child, restoring it when minimized.
TEST_F(Mdi, WindowMenuCommandsActivateTheChildWithThatId) {
  HWND a = NewChild("a"), b = NewChild("b");
  ASSERT_EQ(Active(), b);
  ShowWindow(a, SW_MINIMIZE);
  SendMessage(frame, WM_COMMAND, MAKEWPARAM(100, 0), 0);
  EXPECT_EQ(Active(), a);
  EXPECT_FALSE(IsIconic(a));
  SendMessage(frame, WM_COMMAND, MAKEWPARAM(101, 0), 0);
  EXPECT_EQ(Active(), b);
  SendMessage(frame, WM_COMMAND, MAKEWPARAM(7, 0), 0);  // not a child's id: nothing changes
  EXPECT_EQ(Active(), b);
  // Ids stay without gaps: the last child takes the id of one that goes, a new one the next.
  HWND c = NewChild("c");
  EXPECT_EQ(GetDlgCtrlID(c), 102);
  SendMessage(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(GetDlgCtrlID(b), 101);
  EXPECT_EQ(GetDlgCtrlID(c), 100);
  EXPECT_EQ(GetDlgCtrlID(NewChild("d")), 102);
  SendMessage(frame, WM_COMMAND, MAKEWPARAM(100, 0), 0);
  EXPECT_EQ(Active(), c);
  // The menus are the frame's; the client remembers them and hands back the previous one.
  auto menu = [](uintptr_t v) { return reinterpret_cast<HMENU>(v); };
  EXPECT_EQ(SendMessage(g_client, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu(0x40)), 0), 0);
  EXPECT_EQ(SendMessage(g_client, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu(0x50)), 0x60), 0x40);
  EXPECT_EQ(SendMessage(g_client, WM_MDIREFRESHMENU, 0, 0), 0x50);
}

}  // namespace
