// One window of the window manager: its class, styles, text, place in the tree, rectangle, paint
// and input state. Its rectangle and client area change only through Place, which keeps the
// indexes of its parent's children and of its own children in step with them.
// Only the files of platform/user include this header; a window is used under Locked().
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/runtime/InlineVector.h"
#include "platform/user/Siblings.h"
#include "platform/user/UserTypes.h"

namespace user_internal {

struct WindowClass;
struct ThreadQueue;
struct MdiClientState;

struct LayeredState {
  bool attributesSet = false;
  COLORREF colorKey = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  bool perPixel = false;  // the surface carries its own alpha (UpdateLayeredWindow)
};

// One scroll bar's numbers; `trackPos` follows the thumb while it is dragged.
struct ScrollState {
  bool set = false;  // given numbers at least once
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, trackPos = 0;
  bool tracking = false;
  UINT disabledArrows = ESB_ENABLE_BOTH;
  int pressed = 0;  // the part held down, drawn pushed in
};

// A property's name, kept once per process (PropertyName), so that a window keeps a pointer per
// property and its names are told apart by that pointer.
using TPropertyName = const std::string*;

struct TWindowProp {
  TPropertyName name;
  HANDLE data;
};

struct Window {
  explicit Window(HWND h) : handle(h), place(this, h) {}

  // Relative to the parent's client area; on the screen for top-level windows.
  const RECT& Rect() const { return place.Rect(); }
  // Relative to the window's top-left corner.
  const RECT& Client() const { return FClient; }
  // Moves or sizes the window, or gives it another client area: the parent's index learns its
  // new rectangle, its own children's index the window's new area.
  void Place(const RECT& rect, const RECT& client) {
    FClient = client;
    place.Move(rect);
    children.SetArea(
        {-client.left, -client.top, rect.right - rect.left - client.left, rect.bottom - rect.top - client.top});
  }

  // The word of the extra bytes that byte `index` falls in, null outside the class's count.
  LONG_PTR* ExtraWord(int index) {
    const size_t at = static_cast<size_t>(index) / 8;
    return index >= 0 && at < extra.size() ? &extra[at] : nullptr;
  }
  // The property of that name, null when the window has none.
  const TWindowProp* Prop(TPropertyName name) const {
    const auto* p = std::find_if(props.begin(), props.end(), [name](const TWindowProp& e) { return e.name == name; });
    return p != props.end() ? p : nullptr;
  }
  TWindowProp* Prop(TPropertyName name) { return const_cast<TWindowProp*>(std::as_const(*this).Prop(name)); }

  const HWND handle;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND parent = nullptr;  // null for top-level windows
  HWND owner = nullptr;
  // The windows whose owner this is, kept with every change of an owner: the owned windows that
  // go with it are found without looking through every top-level window.
  std::unordered_set<HWND> owned;
  TSiblingPlace place;  // its rectangle and its place among its siblings
  TSiblings children;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  // The class's extra bytes in whole words, zero at first. A page of controls makes thousands of
  // windows: the few words most classes ask for and the two properties the class library gives
  // each of its controls (its object and its font) live in the record, more on the heap.
  TInlineVector<LONG_PTR, 2> extra;
  TInlineVector<TWindowProp, 2> props;
  ThreadQueue* queue = nullptr;
  DWORD threadId = 0;
  bool destroying = false;
  bool createFinished = false;
  RECT normalRect;  // the restored rectangle while minimized or maximized
  POINT minPosition{-1, -1};
  POINT maxPosition{-1, -1};
  bool restoreToMaximized = false;
  // Painting.
  gdi::TRegionShape update;  // client update region in client coordinates
  bool erasePending = false;
  bool framePending = false;
  bool internalPaint = false;
  HRGN windowRgn = nullptr;  // owned
  LayeredState layered;
  bool ncActive = false;      // the frame shows the active state
  HBITMAP surface = nullptr;  // top-level windows: the 32-bit picture of the whole window
  bool surfaceDirty = false;  // drawn on since it was last shown
  // Mouse tracking.
  DWORD trackFlags = 0;
  UINT hoverTime = 0;     // TME_HOVER: how long the mouse is to rest
  POINT hoverStart;       // where it came to rest, on the screen
  ScrollState scroll[3];  // SB_HORZ, SB_VERT, SB_CTL
  // MDI client state lives with the client window.
  std::shared_ptr<MdiClientState> mdi;

 private:
  RECT FClient{};
};

}  // namespace user_internal
