// The native half of the window manager: one frameless native window per visible top-level
// window, showing the pixels of its surface, shaped by its region and faded by its opacity;
// the window system's input comes back as events. No Qt type crosses this header. Everything
// here runs on the thread that first called QtWindowsAvailable() (the main thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/WinTypes.h"

namespace qtwin {

struct Screen {
  RECT bounds;
  RECT work;
  int depth = 32;
};

// ScreensChanged: a screen came, went, or changed its size or work area (no window).
enum class EventKind {
  MouseMove,
  MouseDown,
  MouseUp,
  Wheel,
  KeyDown,
  KeyUp,
  Activated,
  Deactivated,
  Close,
  Moved,
  ScreensChanged
};

struct Event {
  EventKind kind = EventKind::MouseMove;
  uintptr_t window = 0;
  POINT global;    // mouse position on the screen; the new position for Moved
  int button = 0;  // 1 left, 2 right, 3 middle
  int delta = 0;   // wheel, 120 per notch away from the user
  int virtualKey = 0;
  uint32_t character = 0;  // Unicode character a key types, 0 for none
};

using EventSink = void (*)(const Event&);

struct WindowFlags {
  bool topmost = false;
  bool tool = false;              // no taskbar entry
  bool noActivate = false;        // never takes the keyboard focus
  bool popup = false;             // menus, hints, glow windows: placed exactly, no decoration of any kind
  bool inputTransparent = false;  // the mouse reaches whatever lies below
  // The window's pixels may carry alpha for a compositor (layered windows). Read when the native
  // window is made: the window system fixes a window's pixel format then.
  bool alpha = false;
};

// True on the thread that runs the window system, once the application object exists.
bool Available();
// Whether a compositing manager blends windows with their alpha now: on X11 the owner of the
// screen's _NET_WM_CM_S<n> selection, asked each time since one may start or stop at any moment.
// The offscreen platform has no desktop: its windows are only ever read back whole, so it answers
// true.
bool CompositorRunning();
// The sink also hears of every change of the screens from then on.
void SetEventSink(EventSink sink);
std::vector<Screen> Screens();
// Gives the primary screen a new size and work area as the window system reports a change of
// resolution, through Qt's own path: for headless tests, where no real screen can change.
void ResizeScreenForTesting(RECT bounds, RECT work);
// The screen as the window system shows it, other programs' windows included: 0xFFRRGGBB
// top-down rows over `area` (screen coordinates), parts off the screen left as they were. False
// where the screen cannot be read (the offscreen platform) or the read fails. Unlike the rest of
// this header, safe from any thread.
bool ScreenReadable();
bool ReadScreen(RECT area, uint32_t* pixels);
// Called once the application object exists, on its thread: notes the display to read.
void RememberScreenDisplay();

void CreateNativeWindow(uintptr_t id, const std::string& title, WindowFlags flags);
void DestroyNativeWindow(uintptr_t id);
bool HasNativeWindow(uintptr_t id);
void SetNativeGeometry(uintptr_t id, RECT rect);
void SetNativeVisible(uintptr_t id, bool visible, bool activate);
void SetNativeFlags(uintptr_t id, WindowFlags flags);
void SetNativeTitle(uintptr_t id, const std::string& title);
void RaiseNativeWindow(uintptr_t id);
// What a native window shows: 32-bit blue-green-red-alpha rows, top-down; `alpha` says whether
// the alpha byte is premultiplied coverage (layered windows) or to be ignored.
struct SurfacePixels {
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  bool alpha = false;
  int shareId = -1;  // System V id of shared memory starting at `pixels`, -1 when private
};
// Hands out a window's pixels when the window system paints it; false when it has none. The
// pixels are read there and then, not kept.
using SurfaceSource = bool (*)(uintptr_t id, SurfacePixels& out);
void SetSurfaceSource(SurfaceSource source);
// The rectangles (window coordinates) of the window's pixels that changed: the window system
// paints them again from the source, once for all presents made before it gets to it.
void PresentNativeWindow(uintptr_t id, const std::vector<RECT>& rects);
// Rectangles in window coordinates; `shaped` false removes the shape.
void SetNativeShape(uintptr_t id, bool shaped, const std::vector<RECT>& rects);
void SetNativeOpacity(uintptr_t id, double opacity);
// Hands moving or sizing to the window system; false when it cannot.
bool StartNativeMove(uintptr_t id);

// Waits up to timeoutMs (0: only what is pending, -1: until something arrives) and delivers events.
void ProcessNativeEvents(int timeoutMs);
// Safe from any thread: makes a waiting ProcessNativeEvents return.
void WakeNativeEvents();

// Cursor shapes by the standard cursor numbers (IDC_ARROW and friends).
void SetNativeCursor(uintptr_t standardId);
// Makes the window system's picture of a standard cursor now, without showing it anywhere: the
// first window to show a cursor shape otherwise waits while the cursor theme is read.
void PrepareNativeCursor(uintptr_t standardId);
// A cursor of our own: premultiplied blue-green-red-alpha rows of `width` pixels.
void SetNativeCursorPicture(const uint32_t* pixels, int width, int height, POINT hotspot);
POINT NativeCursorPos();
void SetNativeCursorPos(POINT p);
void NativeBeep();

// The desktop clipboard.
void SetClipboardText(const std::string& utf8);
bool ClipboardText(std::string& utf8);
// Pictures travel as 32-bit top-down blue-green-red-alpha rows.
void SetClipboardImage(const uint8_t* pixels, int width, int height, int stride);
bool ClipboardImage(std::vector<uint8_t>& pixels, int& width, int& height);
bool ClipboardHasText();
bool ClipboardHasImage();
void ClearClipboard();

// The desktop's notification area, where one exists (a status-notifier host or a system tray).
// Icons are keyed by their caller's id; activations come back through the sink with a reason:
// 1 click, 2 double click, 3 context (right) click, 4 middle click.
using TraySink = void (*)(uintptr_t id, int reason);
bool TrayAvailable();
void SetTraySink(TraySink sink);
// Adds or changes an icon; false where there is no notification area.
bool SetTrayIcon(uintptr_t id, const uint32_t* argb, int width, int height, const std::string& tip);
void RemoveTrayIcon(uintptr_t id);

}  // namespace qtwin
