// One window of the window manager: its class, styles, text, place in the tree, rectangle, paint
// and input state. Its rectangle and client area change only through Place, which keeps the
// indexes of its parent's children and of its own children in step with them.
// Only the files of platform/user include this header; a window is used under Locked().
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gdi/Region.h"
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

// A window's extra bytes, the class's count in whole words. A page of controls makes thousands of
// windows, each a heap block of its own: the few words most classes ask for live in the record,
// only more than that on the heap.
class TWindowExtra {
 public:
  // `words` zero words.
  void Assign(size_t words);
  // The word at `at`, null beyond the count.
  LONG_PTR* Word(size_t at) {
    if (at >= FSize) return nullptr;
    return FHeap ? &FHeap[at] : &FInline[at];
  }

 private:
  static constexpr size_t kInline = 2;
  size_t FSize = 0;
  LONG_PTR FInline[kInline] = {};
  std::unique_ptr<LONG_PTR[]> FHeap;
};

// A property's name, kept once per process (PropertyName), so that a window keeps a pointer per
// property and its names are told apart by that pointer.
using TPropertyName = const std::string*;

// A window's properties. The class library gives each of its controls two (its object and its
// font): those live in the record, more spill to an array.
class TWindowProps {
  struct TEntry {
    TPropertyName name = nullptr;  // null: a free place
    HANDLE data = nullptr;
  };

 public:
  // The property's value, or null when the window has none of that name.
  const HANDLE* Find(TPropertyName name) const {
    const TEntry* e = Entry(name);
    return e ? &e->data : nullptr;
  }
  HANDLE* Find(TPropertyName name) { return const_cast<HANDLE*>(std::as_const(*this).Find(name)); }
  bool Has(TPropertyName name) const { return Entry(name) != nullptr; }
  void Set(TPropertyName name, HANDLE data);
  // False when there was none of that name.
  bool Remove(TPropertyName name, HANDLE& data);

 private:
  const TEntry* Entry(TPropertyName name) const;

  static constexpr size_t kInline = 2;
  TEntry FInline[kInline];
  std::vector<TEntry> FMore;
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
  TWindowExtra extra;
  TWindowProps props;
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
