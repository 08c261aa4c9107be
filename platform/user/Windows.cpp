// Window classes, creation and destruction with their message sequences, the window tree and
// the per-window data behind Get/SetWindowLongPtr.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/WindowManager.h"

namespace user_internal {

State& ManagerState() {
  static State* state = new State;  // never destroyed: windows of other threads may outlive main's statics
  return *state;
}

std::shared_ptr<Window> Find(HWND hwnd) {
  auto lock = Locked();
  State& s = ManagerState();
  ++s.lookups;
  return s.windows.Get(hwnd);
}

Window* FindLocked(HWND hwnd) {
  State& s = ManagerState();
  ++s.lookups;
  return s.windows.Get(hwnd).get();
}

std::shared_ptr<Window> TWindowTable::Add() {
  if (FMade >= kMaxNumber) return nullptr;
  size_t at;
  if (!FFree.empty()) {
    at = FFree.back();
    FFree.pop_back();
  } else {
    if (FPlaces.size() > kPlaceMask) return nullptr;
    at = FPlaces.size();
    FPlaces.emplace_back();
  }
  auto handle = reinterpret_cast<HWND>((static_cast<uintptr_t>(FMade) << kNumberShift) | (at << kPlaceShift));
  FPlaces[at] = std::make_shared<Window>(handle);
  ++FMade;
  return FPlaces[at];
}

void TWindowTable::Remove(HWND hwnd) {
  if (!Contains(hwnd)) return;
  const size_t at = (reinterpret_cast<uintptr_t>(hwnd) >> kPlaceShift) & kPlaceMask;
  FPlaces[at].reset();
  FFree.push_back(static_cast<uint32_t>(at));
}

TPropertyName PropertyName(const char* name, bool add) {
  auto lock = Locked();
  auto& names = ManagerState().propertyNames;
  auto it = names.find(std::string_view(name));
  if (it != names.end()) return &*it;
  return add ? &*names.emplace(name).first : nullptr;
}

TSiblings& SiblingsOf(const Window& w) {
  if (!w.parent) return ManagerState().topLevel;
  return Find(w.parent)->children;
}

void SetOwner(Window& w, HWND owner) {
  if (auto old = Find(w.owner)) old->owned.erase(w.handle);
  w.owner = owner;
  if (auto now = Find(owner)) now->owned.insert(w.handle);
}

void PlaceClient(Window& w, RECT client) {
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  const RECT& r = w.Rect();
  w.Place(r, {client.left - r.left, client.top - r.top, client.right - r.left, client.bottom - r.top});
}

void ShownNear(const Window& w, const RECT& r, std::vector<Window*>& out) {
  const size_t from = out.size();
  w.children.Near(r, out);
  out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                           [](const Window* c) { return !(c->style & WS_VISIBLE); }),
            out.end());
}

HWND TopLevelOf(HWND hwnd) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  while (w && w->parent) w = FindLocked(w->parent);
  return w ? w->handle : nullptr;
}

bool IsVisibleOnScreen(const Window& w) {
  auto lock = Locked();
  for (const Window* at = &w; at; at = at->parent ? FindLocked(at->parent) : nullptr)
    if (!(at->style & WS_VISIBLE)) return false;
  return true;
}

// The window's corner plus, for each of its parents, where that parent's client area begins.
POINT WindowOriginOnScreen(const Window& w) {
  auto lock = Locked();
  POINT p{w.Rect().left, w.Rect().top};
  for (const Window* parent = w.parent ? FindLocked(w.parent) : nullptr; parent;
       parent = parent->parent ? FindLocked(parent->parent) : nullptr) {
    p.x += parent->Rect().left + parent->Client().left;
    p.y += parent->Rect().top + parent->Client().top;
  }
  return p;
}

POINT ClientOriginOnScreen(const Window& w) {
  POINT p = WindowOriginOnScreen(w);
  return {p.x + w.Client().left, p.y + w.Client().top};
}

RECT ScreenRect(const Window& w) {
  POINT p = WindowOriginOnScreen(w);
  return {p.x, p.y, p.x + (w.Rect().right - w.Rect().left), p.y + (w.Rect().bottom - w.Rect().top)};
}

}  // namespace user_internal

using namespace user_internal;

namespace {

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Class names may be given as atoms (small integers cast to a pointer), as the callers do.
std::string ClassKey(const char* name) {
  auto value = reinterpret_cast<uintptr_t>(name);
  if (value < 0x10000) return "#" + std::to_string(value);
  return Lower(name);
}

std::shared_ptr<WindowClass> FindClass(const char* name) {
  if (!name) return nullptr;
  auto lock = Locked();
  auto it = ManagerState().classes.find(ClassKey(name));
  if (it != ManagerState().classes.end()) return it->second;
  for (auto& [key, cls] : ManagerState().classes)
    if (reinterpret_cast<uintptr_t>(name) < 0x10000 && key == ClassKey(name)) return cls;
  return nullptr;
}

void CopyText(const std::string& text, char* buffer, int size, int& copied) {
  copied = 0;
  if (!buffer || size <= 0) return;
  copied = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, text.data(), static_cast<size_t>(copied));
  buffer[copied] = 0;
}

void SendParentNotify(HWND child, UINT event) {
  auto w = Find(child);
  if (!w || !w->parent || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !(w->style & WS_CHILD)) return;
  SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<int>(event), static_cast<int>(w->id)),
              reinterpret_cast<LPARAM>(child));
}

// Lets the window compute its client area; the answer is kept relative to the window's corner.
void CalcClient(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return;
  NCCALCSIZE_PARAMS params;
  params.rgrc[0] = w->Rect();
  SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
  auto lock = Locked();
  if (!(w = Find(hwnd))) return;
  PlaceClient(*w, params.rgrc[0]);
}

// Creates the record and links it into the tree; no message is sent yet.
std::shared_ptr<Window> MakeWindow(const std::shared_ptr<WindowClass>& cls, DWORD exStyle, const char* name,
                                   DWORD style, RECT rect, HWND parent, HMENU menu, HINSTANCE instance) {
  auto lock = Locked();
  auto w = ManagerState().windows.Add();
  if (!w) return nullptr;
  w->cls = cls;
  w->proc = cls->proc;
  w->exStyle = exStyle;
  w->style = style & ~WS_VISIBLE;
  w->text = name ? name : "";
  w->children.EnableIndex();
  w->Place(rect, {0, 0, rect.right - rect.left, rect.bottom - rect.top});
  w->normalRect = rect;
  w->instance = instance;
  const size_t words = static_cast<size_t>(std::max(0, cls->wndExtra) + 7) / 8;
  w->extra.reserve(words);  // one block of the whole count, when it is more than the record holds
  while (w->extra.size() < words) w->extra.push_back(0);
  w->queue = &CurrentQueue();
  w->threadId = GetCurrentThreadId();
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    w->menu = menu;
  }
  if (!(style & WS_CHILD) && parent) SetOwner(*w, TopLevelOf(parent));
  auto& siblings = SiblingsOf(*w);
  // New windows go on top of their siblings, below any topmost top-level windows unless topmost too.
  Window* lastTopmost = nullptr;
  if (!w->parent && !(exStyle & WS_EX_TOPMOST))
    for (HWND s : siblings) {
      auto sibling = Find(s);
      if (!sibling || !(sibling->exStyle & WS_EX_TOPMOST)) break;
      lastTopmost = sibling.get();
    }
  if (lastTopmost)
    siblings.InsertBelow(w->place, lastTopmost->place);
  else
    siblings.PushTop(w->place);
  return w;
}

void Unlink(Window& w) {
  auto lock = Locked();
  SetOwner(w, nullptr);
  TSiblings::Leave(w.place);
  ManagerState().windows.Remove(w.handle);
  ManagerState().paintPending.erase(w.handle);
}

RECT DefaultPlace(int x, int y, int width, int height, DWORD style) {
  if (x == CW_USEDEFAULT) x = y = (style & WS_CHILD) ? 0 : 40;
  if (width == CW_USEDEFAULT) {
    width = (style & WS_CHILD) ? 0 : 640;
    height = (style & WS_CHILD) ? 0 : 480;
  }
  return {x, y, x + std::max(0, width), y + std::max(0, height)};
}

void SendDestroyMessages(HWND hwnd) {
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  if (auto w = Find(hwnd)) children = w->children.Snapshot();
  for (HWND child : children) {
    if (auto c = Find(child)) c->destroying = true;
    SendDestroyMessages(child);
  }
}

void FinishDestroy(HWND hwnd) {
  std::vector<HWND> children;
  if (auto w = Find(hwnd)) children = w->children.Snapshot();
  for (HWND child : children) FinishDestroy(child);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  auto w = Find(hwnd);
  if (!w) return;
  RemoveTimersOf(hwnd);
  ForgetWindowInInput(hwnd);
  DestroyPaintState(*w);
  if (!w->parent) NativeWindowDestroyed(hwnd);
  Unlink(*w);
  AbandonSentTo(hwnd);
}

}  // namespace

namespace {

// Lets the process of that id (ASFW_ANY, all bits set: any process) bring its windows to the
// front. Here the window manager alone decides which program's window comes to the front, by the
// user's last action, and no program can hand that decision to another: the call grants nothing
// and answers as the system's does, TRUE for any process or a running one, else FALSE. The
// system's code finds it only by name.
BOOL AllowSetForegroundWindow(DWORD processId) {
  constexpr DWORD ASFW_ANY = 0xFFFFFFFF;
  return processId == ASFW_ANY || IsProcessRunning(processId) ? TRUE : FALSE;
}

// The window manager's entries that the system's code looks up by name, and the rich-edit
// control's library, whose class is registered with the others.
void RegisterWindowManagerLibraries() {
  RegisterSystemLibrary("user32.dll",
                        {{"MonitorFromWindow", reinterpret_cast<void*>(&MonitorFromWindow)},
                         {"MonitorFromPoint", reinterpret_cast<void*>(&MonitorFromPoint)},
                         {"GetMonitorInfoA", reinterpret_cast<void*>(&GetMonitorInfo)},
                         {"AllowSetForegroundWindow", reinterpret_cast<void*>(&AllowSetForegroundWindow)}});
  RegisterSystemLibrary("RICHED20.DLL", {});
}

// The classes every program finds ready, registered before the first window or class question.
void EnsureSystemClasses() {
  static const bool registered = [] {
    RegisterWindowManagerLibraries();
    RegisterMdiClientClass();
    RegisterScrollBarClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterTrackBarClass();
    RegisterUpDownClass();
    RegisterProgressClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterHeaderClass();
    RegisterListViewClass();
    RegisterTreeViewClass();
    RegisterTabControlClass();
    RegisterRichEditClass();
    return true;
  }();
  (void)registered;
}

}  // namespace

ATOM RegisterClass(const WNDCLASS& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
  auto lock = Locked();
  std::string key = ClassKey(wc.lpszClassName);
  if (ManagerState().classes.count(key)) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = reinterpret_cast<uintptr_t>(wc.lpszClassName) < 0x10000 ? key : wc.lpszClassName;
  cls->style = wc.style;
  cls->proc = wc.lpfnWndProc;
  cls->instance = wc.hInstance;
  cls->icon = wc.hIcon;
  cls->cursor = wc.hCursor;
  cls->background = wc.hbrBackground;
  cls->wndExtra = wc.cbWndExtra;
  cls->extra.assign(static_cast<size_t>(std::max(0, wc.cbClsExtra) + 7) / 8, 0);
  if (wc.lpszMenuName && reinterpret_cast<uintptr_t>(wc.lpszMenuName) >= 0x10000) cls->menuName = wc.lpszMenuName;
  ManagerState().classes[key] = cls;
  return static_cast<ATOM>(0xC000 + ManagerState().classes.size());
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
  if (!className) return FALSE;
  auto lock = Locked();
  auto it = ManagerState().classes.find(ClassKey(className));
  if (it == ManagerState().classes.end()) return FALSE;
  if (ManagerState().windows.Any([&](const Window& w) { return w.cls == it->second; })) return FALSE;  // in use
  ManagerState().classes.erase(it);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS& wc) {
  EnsureSystemClasses();
  auto cls = FindClass(className);
  if (!cls) return FALSE;
  wc.style = cls->style;
  wc.lpfnWndProc = cls->proc;
  wc.hInstance = cls->instance;
  wc.hIcon = cls->icon;
  wc.hCursor = cls->cursor;
  wc.hbrBackground = cls->background;
  wc.cbWndExtra = cls->wndExtra;
  wc.cbClsExtra = static_cast<int>(cls->extra.size() * 8);
  wc.lpszClassName = className;
  return TRUE;
}

std::string GetClassName(HWND hwnd) {
  auto w = Find(hwnd);
  return w ? w->cls->name : std::string();
}

int GetClassName(HWND hwnd, char* buffer, int size) {
  int copied = 0;
  if (Find(hwnd)) CopyText(GetClassName(hwnd), buffer, size, copied);
  return copied;
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w) return 0;
  const WindowClass& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<LONG_PTR>(c.background);
    case GCLP_HCURSOR:
      return reinterpret_cast<LONG_PTR>(c.cursor);
    case GCLP_HICON:
      return reinterpret_cast<LONG_PTR>(c.icon);
    case GCLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(c.proc);
    case GCL_STYLE:
      return static_cast<LONG_PTR>(c.style);
    default:
      if (index >= 0 && static_cast<size_t>(index) / 8 < c.extra.size()) return c.extra[static_cast<size_t>(index) / 8];
      return 0;
  }
}

LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w) return 0;
  WindowClass& c = *w->cls;
  LONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND:
      c.background = reinterpret_cast<HBRUSH>(value);
      break;
    case GCLP_HCURSOR:
      c.cursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      c.icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_WNDPROC:
      c.proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GCL_STYLE:
      c.style = static_cast<UINT>(value);
      break;
    default:
      if (index >= 0 && static_cast<size_t>(index) / 8 < c.extra.size())
        c.extra[static_cast<size_t>(index) / 8] = value;
  }
  return old;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  EnsureSystemClasses();
  auto cls = FindClass(className);
  if (!cls) return nullptr;
  if ((style & WS_CHILD) && !Find(parent)) return nullptr;
  if (parent && !Find(parent)) return nullptr;
  // Overlapped windows always have a caption and clip their siblings, as the callers expect.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  RECT rect = DefaultPlace(x, y, width, height, style);

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  auto w = MakeWindow(cls, exStyle, windowName, style, rect, parent, menu, instance);
  if (!w) return nullptr;
  HWND hwnd = w->handle;
  w.reset();

  if (!(style & WS_CHILD) && KeepsTrackingSizes(style)) WindowMinMaxInfo(hwnd);
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    FinishDestroy(hwnd);
    return nullptr;
  }
  CalcClient(hwnd);
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  RECT client;
  GetClientRect(hwnd, &client);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if (auto cw = Find(hwnd)) {
    POINT origin{cw->Rect().left + cw->Client().left, cw->Rect().top + cw->Client().top};
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  if (auto cw = Find(hwnd)) cw->createFinished = true;
  SendParentNotify(hwnd, WM_CREATE);
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_MAXIMIZE)
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  else if (style & WS_MINIMIZE)
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
  else if (style & WS_VISIBLE)
    ShowWindow(hwnd, SW_SHOW);
  MdiChildCreated(hwnd);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  bool child = w->parent != nullptr;
  w.reset();
  // Owned windows go first, as they cannot outlive their owner: those that are top-level
  // windows, the topmost first.
  std::vector<HWND> owned;
  {
    auto lock = Locked();
    std::vector<Window*> tops;
    if (auto self = Find(hwnd))
      for (HWND o : self->owned)
        if (auto t = Find(o); t && !t->parent) tops.push_back(t.get());
    std::sort(tops.begin(), tops.end(),
              [](const Window* a, const Window* b) { return TSiblings::IsAbove(a->place, b->place); });
    for (const Window* t : tops) owned.push_back(t->handle);
  }
  for (HWND o : owned) DestroyWindow(o);
  if (child) {
    MdiChildLeaving(hwnd);
    MdiChildDestroying(hwnd);
    SendParentNotify(hwnd, WM_DESTROY);
  }
  if (IsWindowVisible(hwnd))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (child ? UINT{SWP_NOACTIVATE} : 0u));
  if (!IsWindow(hwnd)) return TRUE;
  ForgetWindowInInput(hwnd);
  SendDestroyMessages(hwnd);
  FinishDestroy(hwnd);
  return TRUE;
}

uint64_t WindowLookups() {
  auto lock = Locked();
  return ManagerState().lookups;
}

uint64_t WindowsMade() {
  auto lock = Locked();
  return ManagerState().windows.Made();
}

BOOL IsWindow(HWND hwnd) {
  auto lock = Locked();
  return FindLocked(hwnd) != nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = FindLocked(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent;
    case GA_ROOT:
      return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopLevelOf(hwnd);
      while (auto t = Find(h)) {
        if (!t->owner) break;
        h = t->owner;
      }
      return h;
    }
    default:
      return nullptr;
  }
}

HWND SetParent(HWND child, HWND newParent) {
  auto lock = Locked();
  auto w = Find(child);
  if (!w || (newParent && !Find(newParent)) || child == newParent || (newParent && IsChild(child, newParent)))
    return nullptr;
  HWND old = w->parent;
  RECT screen = ScreenRect(*w);
  SiblingsOf(*w).Erase(w->place);
  if (!old) NativeWindowDestroyed(child);
  w->parent = newParent;
  POINT origin = newParent ? ClientOriginOnScreen(*Find(newParent)) : POINT{};
  int width = screen.right - screen.left, height = screen.bottom - screen.top;
  w->Place(
      {screen.left - origin.x, screen.top - origin.y, screen.left - origin.x + width, screen.top - origin.y + height},
      w->Client());
  SiblingsOf(*w).Adopt(w->place);
  if (!newParent) NativeWindowChanged(child);
  ShownOnScreen(child);  // a window moved into sight from a hidden parent
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w) return nullptr;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  auto& siblings = SiblingsOf(*w);
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT: {
      Window* below = siblings.Below(w->place);
      return below ? below->handle : nullptr;
    }
    case GW_HWNDPREV: {
      Window* above = siblings.Above(w->place);
      return above ? above->handle : nullptr;
    }
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  auto lock = Locked();
  if (!hwnd) return ManagerState().topLevel.front();
  return GetWindow(hwnd, GW_CHILD);
}

// The desktop has no window of its own here; callers use null as the screen, as they may.
HWND GetDesktopWindow() { return nullptr; }

namespace {
bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> children;
  if (auto w = Find(parent)) children = w->children.Snapshot();
  for (HWND c : children) {
    if (!IsWindow(c)) continue;
    if (!proc(c, lParam)) return false;
    if (!EnumDescendants(c, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  if (!parent) return EnumWindows(proc, lParam);
  EnumDescendants(parent, proc, lParam);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> tops;
  {
    auto lock = Locked();
    tops = ManagerState().topLevel.Snapshot();
  }
  for (HWND t : tops)
    if (IsWindow(t) && !proc(t, lParam)) break;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> tops;
  {
    auto lock = Locked();
    for (HWND t : ManagerState().topLevel)
      if (Find(t)->threadId == threadId) tops.push_back(t);
  }
  for (HWND t : tops)
    if (IsWindow(t) && !proc(t, lParam)) break;
  return TRUE;
}

HWND FindWindow(const char* className, const char* windowName) {
  auto lock = Locked();
  for (HWND t : ManagerState().topLevel) {
    auto w = Find(t);
    if (className && Lower(w->cls->name) != ClassKey(className)) continue;
    if (windowName && w->text != windowName) continue;
    return t;
  }
  return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto w = Find(hwnd);
  if (!w) return 0;
  if (processId) *processId = static_cast<DWORD>(getpid());
  return w->threadId;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  auto lock = Locked();
  Window* w = FindLocked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    default:
      if (const LONG_PTR* word = w->ExtraWord(index)) return *word;
      return 0;
  }
}

namespace {
void ChangeStyle(HWND hwnd, int index, DWORD value) {
  auto w = Find(hwnd);
  DWORD old = index == GWL_STYLE ? w->style : w->exStyle;
  struct StyleStruct {
    DWORD styleOld, styleNew;
  } change{old, value};
  SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  if (!(w = Find(hwnd))) return;
  {
    auto lock = Locked();
    if (index == GWL_STYLE)
      w->style = (change.styleNew & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
    else
      w->exStyle = change.styleNew;
  }
  SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  if (!w->parent) NativeWindowChanged(hwnd);
}
}  // namespace

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto w = Find(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  auto lock = Locked();
  switch (index) {
    case GWLP_WNDPROC:
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT:
      if (!w->parent) SetOwner(*w, reinterpret_cast<HWND>(value));
      break;
    case GWLP_ID:
      w->id = value;
      break;
    case GWL_STYLE:
    case GWL_EXSTYLE:
      lock.unlock();
      ChangeStyle(hwnd, index, static_cast<DWORD>(value));
      break;
    case GWLP_USERDATA:
      w->userData = value;
      break;
    default:
      if (LONG_PTR* word = w->ExtraWord(index)) *word = value;
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value;
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, v));
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtr(hwnd, GWLP_ID)); }

HWND GetDlgItem(HWND parent, int id) {
  auto lock = Locked();
  auto w = Find(parent);
  if (!w) return nullptr;
  for (HWND c : w->children)
    if (Find(c)->id == id) return c;
  return nullptr;
}

std::string GetWindowText(HWND hwnd) {
  if (!IsWindow(hwnd)) return {};
  auto length = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  auto copied = SendMessage(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return text;
}

std::string InternalGetWindowText(HWND hwnd) {
  auto lock = Locked();
  auto w = Find(hwnd);
  return w ? w->text : std::string();
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!IsWindow(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND hwnd, const char* text) {
  if (!IsWindow(hwnd)) return FALSE;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

BOOL SetProp(HWND hwnd, const char* name, HANDLE data) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w || !name) return FALSE;
  const TPropertyName key = PropertyName(name, true);
  if (TWindowProp* p = w->Prop(key))
    p->data = data;
  else
    w->props.push_back({key, data});
  return TRUE;
}

HANDLE GetProp(HWND hwnd, const char* name) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  if (!w || !name) return nullptr;
  const TWindowProp* p = w->Prop(PropertyName(name, false));
  return p ? p->data : nullptr;
}

PROPKEY PropKey(const char* name) { return {name ? PropertyName(name, true) : nullptr}; }

HANDLE GetProp(HWND hwnd, PROPKEY key) {
  auto lock = Locked();
  const Window* w = FindLocked(hwnd);
  if (!w || !key.name) return nullptr;
  const TWindowProp* p = w->Prop(static_cast<TPropertyName>(key.name));
  return p ? p->data : nullptr;
}

HANDLE RemoveProp(HWND hwnd, const char* name) {
  auto lock = Locked();
  auto w = Find(hwnd);
  if (!w || !name) return nullptr;
  const TWindowProp* p = w->Prop(PropertyName(name, false));
  if (!p) return nullptr;
  HANDLE data = p->data;
  w->props.erase(p);
  return data;
}

namespace user_internal {
// Text messages answered from the window record; DefWindowProc calls these.
LRESULT DefaultTextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_SETTEXT: {
      auto lock = Locked();
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      int copied = 0;
      std::string text;
      {
        auto lock = Locked();
        text = w->text;
      }
      CopyText(text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam), copied);
      return copied;
    }
    case WM_GETTEXTLENGTH: {
      auto lock = Locked();
      return static_cast<LRESULT>(w->text.size());
    }
    default:
      return 0;
  }
}
}  // namespace user_internal
