/*
 * Turns window messages into control methods and events, lays out, paints and focuses child
 * controls, and runs drags. A message enters at ControlWndProc, goes through the replaceable
 * WindowProc to WndProc, which sorts out drags, hovering and windowless children, then to
 * Dispatch; what is left goes to DefaultHandler and the window's own procedure. A windowless
 * control has no handle, so its parent forwards mouse and paint messages to it. Changed bounds
 * travel up through RequestAlign to the parent's Realign. The drag session, hovered control and
 * key state are shared by the controls. The end of the code hooks foreign windows through a fixed
 * table of procedures.
 */
#include "platform/classlib/Controls.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "platform/runtime/Resources.h"
#include "platform/user/StdControls.h"

namespace {

// Names the window property that leads from a window handle back to its TWinControl.
// CreateWindowHandle and ControlWndProc set it, FindControl reads it, and it is removed when the
// window goes.
constexpr const char* kControlProp = "TarvolinControl";

bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

}  // namespace

TShiftState MouseShiftState(uintptr_t keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  // The key flags of a mouse message have no bit for Alt, so it is asked of the keyboard state; a
  // negative value means the key is down.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

namespace {

// The windowed control the mouse is over: it got CM_MOUSEENTER and gets CM_MOUSELEAVE when the
// mouse moves on to another window (a child window included) or leaves it.
TWinControl*& MouseWindowControl() {
  // A function-local static behind a reference: callers both read and assign it. ~TWinControl
  // clears it, so that the next mouse move does not send CM_MOUSELEAVE to a destroyed control.
  static TWinControl* control = nullptr;
  return control;
}

// The modifiers as of the key message being handled: the keyboard may have moved on since the
// message was queued (a shortcut typed quickly is released before the loop sees it).
TShiftState& ModifiersSeen() {
  static TShiftState state = 0;
  return state;
}

// The last key that went down, with the left and right Alt keys stored as VK_MENU.
// MenuKeyPressedAlone compares against it.
uintptr_t& LastKeyDown() {
  static uintptr_t key = 0;
  return key;
}

// Maps the general, left and right codes of a modifier to one shift flag, and gives 0 for other
// keys, which NoteKeyMessage uses to tell modifiers from the rest.
TShiftState ModifierOf(uintptr_t key) {
  switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
      return ssShift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
      return ssCtrl;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
      return ssAlt;
    default:
      return 0;
  }
}

}  // namespace

// Has to see key messages before they are handled, since KeyboardShiftState answers from what was
// noted here. Ctrl down, S down, Ctrl up gives ssCtrl while S is handled, even if the real key is
// already released. Releasing one of two held Shift keys clears ssShift, as both share the flag.
void NoteKeyMessage(UINT msg, uintptr_t key) {
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) LastKeyDown() = ModifierOf(key) == ssAlt ? uintptr_t{VK_MENU} : key;
  TShiftState mod = ModifierOf(key);
  if (!mod) return;
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ModifiersSeen() |= mod;
  if (msg == WM_KEYUP || msg == WM_SYSKEYUP) ModifiersSeen() &= ~mod;
}

TShiftState KeyboardShiftState() { return ModifiersSeen(); }

// Alt down followed by F down leaves F as the last key, so the answer is false when Alt comes up;
// Alt down and up with nothing between leaves VK_MENU and gives true.
bool MenuKeyPressedAlone() { return LastKeyDown() == VK_MENU || LastKeyDown() == VK_F10; }

// Finds the first marked letter, in upper case, or 0 when there is none. For "Save && E&xit" the
// doubled ampersand is stepped over as a literal one and the answer is 'X'. An ampersand at the
// very end marks nothing, because the loop stops one character early.
char GetHotkey(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

std::string StripHotkey(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // Skips the marker and copies what follows it, so "E&xit" becomes "Exit" and "A && B" becomes
    // "A & B". An ampersand in last place has nothing to mark and is kept.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// A maximum of 0 or less means no limit. The minimum is applied last and so wins over a smaller
// maximum: with MaxWidth 100 and MinWidth 120, a width of 150 is cut to 100 and then raised to
// 120.
void TSizeConstraints::Constrain(int32_t& width, int32_t& height) const {
  if (MaxWidth > 0) width = std::min(width, MaxWidth);
  if (MaxHeight > 0) height = std::min(height, MaxHeight);
  width = std::max(width, MinWidth);
  height = std::max(height, MinHeight);
}

const TPropertyTable& TSizeConstraints::StaticProperties() {
  using C = TSizeConstraints;
  static const TPropertyTable table = TPropertyTable(&TPersistent::StaticProperties())
                                          .Integer<C>("MaxHeight", &C::MaxHeight, &C::MaxHeight, 0)
                                          .Integer<C>("MaxWidth", &C::MaxWidth, &C::MaxWidth, 0)
                                          .Integer<C>("MinHeight", &C::MinHeight, &C::MinHeight, 0)
                                          .Integer<C>("MinWidth", &C::MinWidth, &C::MinWidth, 0);
  return table;
}

// ---- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // Messages are sent through this member and not straight to WndProc, so code that replaces
  // WindowProc sees them first and can pass them on to the procedure it saved.
  WindowProc = TWndMethod::Bind<&TControl::WndProc>(this);
  FFont.OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
}

namespace {

// The one drag that can run at a time, on the window thread.
struct TDragSession {
  TControl* Control = nullptr;    // the dragged control
  TDragObject* Object = nullptr;  // what OnStartDrag gave, if anything
  HWND Capture = nullptr;         // the window that holds the mouse meanwhile
  POINT Start{};
  int32_t Threshold = 5;
  bool Started = false;
  TControl* Target = nullptr;  // the control under the mouse, asked last
  bool Accepted = false;
};
TDragSession gDrag;

// What the drag handlers get as their source: the object OnStartDrag supplied, or the dragged
// control itself when it supplied none.
TObject* DragSource() { return gDrag.Object ? static_cast<TObject*>(gDrag.Object) : gDrag.Control; }

// The control under a screen point: a window of ours (or the nearest of its parents that is),
// and in it a windowless child.
TControl* DragTargetAt(POINT p) {
  TWinControl* window = nullptr;
  for (HWND h = WindowFromPoint(p); h && !window; h = GetParent(h)) window = TWinControl::FindControl(h);
  if (!window) return nullptr;
  TControl* child = window->ControlAtPos(window->ScreenToClient({p.x, p.y}), false);
  return child && !dynamic_cast<TWinControl*>(child) ? child : window;
}

}  // namespace

// Cuts the links others hold to this control. As the dragged control it ends the session without
// calling handlers; as the drag target it is forgotten, so the next move neither sends it a leave
// nor lets a drop reach it.
TControl::~TControl() {
  FComponentState.Include(csDestroying);
  if (gDrag.Control == this) {
    if (GetCapture() == gDrag.Capture) ReleaseCapture();
    gDrag = {};
  }
  if (gDrag.Target == this) {
    gDrag.Target = nullptr;
    gDrag.Accepted = false;
  }
  SetAction(nullptr);
  if (FParent) FParent->RemoveControl(this);
}

// Moves the control between parents: out of the old parent's lists first, then into the new one's.
// FParent itself is written by RemoveControl and InsertControl, so it agrees with the lists. Null
// just takes the control out.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* parent) {
  if (auto* win = dynamic_cast<TWinControl*>(parent)) SetParent(win);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::ConstrainedResize(int32_t& width, int32_t& height) { FConstraints.Constrain(width, height); }

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  ConstrainedResize(width, height);
  bool resized = width != FWidth || height != FHeight;
  bool moved = left != FLeft || top != FTop;
  if (!resized && !moved) return;
  // Invalidate is called on both sides of the change: the first call marks the area the control
  // leaves, the second the area it now covers. It reads the current fields, so the order matters.
  Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
  // While the parent is placing this control FAligning is set, and the anchor reference must stay
  // as it was; otherwise the next ApplyAnchors would measure from an already adjusted position.
  if (!FAligning) NoteAnchors();
  if (resized) Resize();
  RequestAlign();
}

// Takes over bounds the window already has. Unlike SetBounds it neither applies constraints nor
// asks the parent to align, because nothing is being requested here, only recorded.
void TControl::SetBoundsFromWindow(const TRect& r) {
  bool resized = r.right - r.left != FWidth || r.bottom - r.top != FHeight;
  FLeft = r.left;
  FTop = r.top;
  FWidth = r.right - r.left;
  FHeight = r.bottom - r.top;
  if (!FAligning) NoteAnchors();
  if (resized) Resize();
}

// Stores the control's bounds together with the parent's client size at that moment. ApplyAnchors
// works out later positions from this pair, so both halves have to be taken at the same time.
void TControl::NoteAnchors() {
  FAnchorBounds = BoundsRect();
  if (FParent) FAnchorParentSize = {FParent->ClientWidth(), FParent->ClientHeight()};
}

TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientSize(int32_t width, int32_t height) {
  TRect client = ClientRect();
  // Adds the wanted change of the client area to the outer size, which keeps the frame's share.
  // With an outer width of 200 and a client width of 184, asking for 300 gives 200 + 300 - 184 =
  // 316.
  SetBounds(FLeft, FTop, FWidth + width - client.right, FHeight + height - client.bottom);
}

// Adds up offsets parent by parent. The climb ends at a TWinControl with a window, whose override
// asks the window for its real screen position, or at a control without a parent.
TPoint TControl::ClientOrigin() const {
  if (!FParent) return {FLeft, FTop};
  TPoint p = FParent->ClientOrigin();
  return {p.x + FLeft, p.y + FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x + o.x, p.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x - o.x, p.y - o.y};
}

// The control is taken out of the parent's counts under its old alignment and put back under the
// new one. Changing FAlign between unpaired calls would leave the counts wrong, and the parent
// would skip or repeat its layout walks.
void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  if (FParent) FParent->CountAlignment(this, -1);
  FAlign = align;
  if (FParent) FParent->CountAlignment(this, 1);
  RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
  if (FParent) FParent->CountAlignment(this, -1);
  FAnchors = anchors;
  if (FParent) FParent->CountAlignment(this, 1);
  // New anchors count from where the control is now, not from the reference noted under the old
  // ones, so setting them does not make the control jump.
  NoteAnchors();
}

// Left and top anchors alone hold a control where it is, so just the right and bottom ones make it
// depend on the parent's size. Aligned controls are placed by AlignControls and are left out.
bool TControl::FollowsParentSize() const {
  return FAlign == alNone && (FAnchors & (AnchorBit(akRight) | AnchorBit(akBottom))) != 0;
}

void TControl::SetAutoSize(bool value) {
  FAutoSize = value;
  if (value) RequestAlign();
}

void TControl::RequestAlign() {
  // The parent sets FAligning around the SetBounds calls it makes itself; without the test, each
  // of them would ask the same parent to align again.
  if (FParent && !FAligning) FParent->Realign();
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  // Invalidate does nothing for a windowless control that is not visible, so the area is marked
  // before hiding and after showing.
  if (!value) Invalidate();
  FVisible = value;
  Perform(CM_VISIBLECHANGED, value);
  if (value) Invalidate();
  RequestAlign();
}

bool TControl::Showing() const {
  if (!FVisible) return false;
  return FParent ? FParent->Showing() : true;
}

void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const std::string& text) {
  if (text == FText) return;
  FText = text;
  Perform(CM_TEXTCHANGED);
}

// A change to the control's own font ends its following of the parent's. Dispatch sets FParentFont
// again when the change came from the parent, so the flag must be restored after the assignment
// there.
void TControl::FontChanged(TObject*) {
  FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value) {
  FParentFont = value;
  if (value && FParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  // Choosing a colour stops the control from following its parent's. A colour taken from the
  // parent is written straight to FColor in Dispatch and does not pass here.
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  if (value && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetShowHint(bool value) {
  FShowHint = value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value) {
  FParentShowHint = value;
  if (value && FParent) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* menu) { SetReference(FPopupMenu, menu); }

void TControl::SetCursor(TCursor cursor) {
  if (cursor == FCursor) return;
  FCursor = cursor;
  Perform(CM_CURSORCHANGED);
}

void TControl::CMCursorChanged() {
  // A control that changes its cursor while the mouse rests on it shows the new one at once,
  // not at the next move. A window holding the mouse keeps the cursor it chose.
  if (GetCapture()) return;
  POINT p;
  GetCursorPos(&p);
  // Compares with the control really under the pointer, so a control covered by another, or one
  // the mouse is not over, leaves the pointer alone.
  if (DragTargetAt(p) == this) ChooseCursorAt(p);
}

// Replays what a mouse move does: it asks the window which part lies under the point, then sends
// WM_SETCURSOR with that answer. Windows of other threads are left alone, since SendMessage would
// wait for them. True means the window reported that it set the cursor.
bool ChooseCursorAt(POINT p) {
  HWND window = WindowFromPoint(p);
  if (!window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return false;
  const LRESULT hit = SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  return SendMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(hit, WM_MOUSEMOVE)) != 0;
}

void TControl::SetAction(TBasicAction* action) { LinkAction(this, this, FAction, action); }

// Copies the action's caption, hint, enabled and visible states through the setters, so each
// change also repaints and notifies. A null action just drops the link and leaves those values as
// they are. An action that is no TCustomAction gives only its execute handler.
void TControl::ActionChanged(TBasicAction* action) {
  if (!action) {
    FAction = nullptr;
    return;
  }
  TakeOnExecute(OnClick, action);
  if (auto* a = dynamic_cast<TCustomAction*>(action)) {
    SetCaption(a->Caption());
    SetHint(a->Hint());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
  }
}

// Clears the fields that point at a component being removed, so they do not outlive it.
void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FPopupMenu) FPopupMenu = nullptr;
  if (component == FAction) FAction = nullptr;
}

// Takes up the parent's font, colour and hint setting once the properties have been read, then
// notes the anchors from the final bounds.
void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent && FParentFont) Perform(CM_PARENTFONTCHANGED);
  if (FParent && FParentColor) Perform(CM_PARENTCOLORCHANGED);
  if (FParent && FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
  NoteAnchors();
}

// Sends a message to the control directly, without a window or queue, and returns what the
// handlers left in Result. It works for windowless controls and for the CM_ messages that no
// window procedure knows.
LRESULT TControl::Perform(UINT msg, uintptr_t wParam, intptr_t lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) {
  // A disabled control ignores buttons and the wheel, but moves still pass so that hovering goes
  // on being followed.
  if (IsMouseMessage(message.Msg) && !FEnabled && message.Msg != WM_MOUSEMOVE) return;
  // With automatic dragging the press starts a drag and goes no further: Dispatch is not reached,
  // so OnMouseDown and OnClick do not follow from it.
  if (FDragMode == dmAutomatic && (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK)) {
    BeginDrag(true);
    return;
  }
  Dispatch(message);
}

// ---- drag and drop

void TControl::SetDragKind(TDragKind kind) {
  if (kind != dkDrag) throw EInvalidOperation("Docking is not supported: a control is dragged with dkDrag only");
  FDragKind = kind;
}

// Opens a session, unless one is running. The mouse is captured by the control's own window or,
// for a windowless control, by its parent's; without an existing window nothing happens. A
// negative threshold means 5 pixels. Unless immediate, the drag waits for DragMessage to see
// enough movement.
void TControl::BeginDrag(bool immediate, int32_t threshold) {
  if (gDrag.Control) return;
  TWinControl* holder = dynamic_cast<TWinControl*>(this);
  if (!holder) holder = FParent;
  if (!holder || !holder->HandleAllocated()) return;
  POINT p;
  GetCursorPos(&p);
  gDrag = {};
  gDrag.Control = this;
  gDrag.Capture = holder->Handle();
  gDrag.Start = p;
  gDrag.Threshold = threshold < 0 ? 5 : threshold;
  SetCapture(gDrag.Capture);
  if (immediate) DragStart(p);
}

void TControl::EndDrag(bool drop) {
  if (gDrag.Control == this) DragFinish(drop);
}

bool TControl::Dragging() const { return gDrag.Control == this && gDrag.Started; }

void TControl::DragStart(POINT at) {
  gDrag.Started = true;
  TDragObject* object = nullptr;
  gDrag.Control->DoStartDrag(object);
  // OnStartDrag may end the drag it was told of.
  if (!gDrag.Control) return;
  gDrag.Object = object;
  DragMove(at);
}

// Tells the control under the mouse about the drag. When the target changes, the old one first
// hears dsDragLeave and the new one dsDragEnter; a move within the same target gives dsDragMove.
// The cursor then shows whether the drop would be taken.
void TControl::DragMove(POINT at) {
  TControl* target = DragTargetAt(at);
  TDragState state = dsDragMove;
  if (target != gDrag.Target) {
    if (TControl* old = gDrag.Target) {
      const TPoint p = old->ScreenToClient({at.x, at.y});
      bool ignored = false;
      old->DragOver(DragSource(), p.x, p.y, dsDragLeave, ignored);
    }
    gDrag.Target = target;
    state = dsDragEnter;
  }
  gDrag.Accepted = false;
  // The leave handler above may have ended the drag, so the session is checked again before the
  // new target is asked.
  if (target && gDrag.Control) {
    const TPoint p = target->ScreenToClient({at.x, at.y});
    bool accept = false;
    target->DragOver(DragSource(), p.x, p.y, state, accept);
    // The handler may have destroyed or changed the target while it was being asked; its answer
    // counts only if it is still the session's target.
    gDrag.Accepted = accept && gDrag.Target == target;
  }
  if (gDrag.Control && Screen)
    ::SetCursor(Screen->Cursors(gDrag.Accepted ? gDrag.Control->DragCursor : TCursor{crNoDrop}));
}

// Ends the session and runs the handlers from a copy. An accepted drop calls DragDrop; otherwise
// the last target hears dsDragLeave. OnEndDrag comes last and gets a null target when nothing was
// dropped. A session that never started ends here without events.
void TControl::DragFinish(bool drop) {
  // The session ends before the handlers run: they may start the next drag.
  const TDragSession s = gDrag;
  gDrag = {};
  // ReleaseCapture sends WM_CAPTURECHANGED at once. The session is already empty by then, so
  // DragMessage does not take it for a second end of the drag.
  if (GetCapture() == s.Capture) ReleaseCapture();
  // A windowless control's parent took the mouse for it at the press; the release was the drag's.
  if (TWinControl* holder = TWinControl::FindControl(s.Capture)) holder->FMouseCaptured = false;
  if (!s.Started) return;
  POINT at;
  GetCursorPos(&at);
  TObject* source = s.Object ? static_cast<TObject*>(s.Object) : s.Control;
  TControl* target = nullptr;
  TPoint p{};
  if (s.Target) {
    p = s.Target->ScreenToClient({at.x, at.y});
    if (drop && s.Accepted) {
      target = s.Target;
      target->DragDrop(source, p.x, p.y);
    } else {
      bool ignored = false;
      s.Target->DragOver(source, p.x, p.y, dsDragLeave, ignored);
      p = {};
    }
  }
  if (Screen) ::SetCursor(Screen->Cursors(crDefault));
  s.Control->DoEndDrag(target, p.x, p.y);
}

// Looks at a window's message before the control does and returns true when the drag has used it
// up. Escape cancels from whichever window gets the key; the rest is considered only for the
// window holding the mouse.
bool TControl::DragMessage(HWND window, TMessage& message) {
  if (!gDrag.Control) return false;
  if (message.Msg == WM_KEYDOWN && message.WParam == VK_ESCAPE && gDrag.Started) {
    DragFinish(false);
    return true;
  }
  if (window != gDrag.Capture) return false;
  POINT at{message.XPos(), message.YPos()};
  ::ClientToScreen(window, &at);
  switch (message.Msg) {
    case WM_MOUSEMOVE:
      if (!gDrag.Started) {
        // Until the mouse has moved far enough the press is an ordinary one.
        if (std::abs(at.x - gDrag.Start.x) < gDrag.Threshold && std::abs(at.y - gDrag.Start.y) < gDrag.Threshold)
          return false;
        DragStart(at);
        return true;
      }
      DragMove(at);
      return true;
    case WM_LBUTTONUP: {
      // Read before DragFinish empties the session. If the drag never started, false lets the
      // release go on to the control, and the press still becomes a click.
      const bool started = gDrag.Started;
      DragFinish(true);
      return started;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      if (gDrag.Started && reinterpret_cast<HWND>(message.LParam) != window) DragFinish(false);
      return false;
    default:
      return false;
  }
}

void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (OnStartDrag) OnStartDrag(this, dragObject);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  // A control with an OnDragOver handler accepts unless the handler says no; a control without one
  // refuses.
  accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

void TControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        FFont.Assign(FParent->Font());
        // Assigning the font can run FontChanged, which clears the flag; it is set back so that
        // the control keeps following its parent.
        FParentFont = true;
      }
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        FColor = FParent->Color();
        FParentColor = true;
        // FColor was written directly, so the notification SetColor would send is sent here; in a
        // TWinControl it also carries the colour on to the children.
        Perform(CM_COLORCHANGED);
      }
      return;
    case CM_PARENTSHOWHINTCHANGED:
      if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      if (message.Msg == CM_TEXTCHANGED) TextChanged();
      return;
    case CM_MOUSEENTER:
      FMouseInside = true;
      return;
    case CM_MOUSELEAVE:
      FMouseInside = false;
      return;
    case CM_HITTEST:
      message.Result = HTCLIENT;
      return;
    case CM_CURSORCHANGED:
      return CMCursorChanged();
    default:
      break;
  }
  if (IsMouseMessage(message.Msg)) {
    HandleMouseMessage(message);
    return;
  }
  DefaultHandler(message);
}

bool TControl::DoMouseWheel(TShiftState shift, int32_t wheelDelta, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  return handled;
}

// Translates button, move and wheel messages into the virtual mouse methods. Coordinates are
// already relative to this control: a window's own, or shifted by DeliverToControl for a
// windowless child.
void TControl::HandleMouseMessage(TMessage& message) {
  TShiftState shift = MouseShiftState(message.WParam);
  int x = message.XPos(), y = message.YPos();
  auto down = [&](TMouseButton b, bool dbl) {
    if (TCustomForm* form = GetParentForm()) form->SendCancelMode(this);
    // Remembers that the left button went down on this control; the release makes a click only if
    // this mark is still set.
    if (b == mbLeft) ControlState |= csLButtonDown | csClicked;
    if (dbl) {
      // DblClick runs before the MouseDown of the second press, and that MouseDown carries
      // ssDouble.
      if (b == mbLeft && (ControlStyle & csDoubleClicks)) DblClick();
      shift |= ssDouble;
    }
    MouseDown(b, shift, x, y);
  };
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
      down(mbLeft, false);
      break;
    case WM_LBUTTONDBLCLK:
      down(mbLeft, true);
      break;
    case WM_RBUTTONDOWN:
      down(mbRight, false);
      break;
    case WM_RBUTTONDBLCLK:
      down(mbRight, true);
      break;
    case WM_MBUTTONDOWN:
      down(mbMiddle, false);
      break;
    case WM_MBUTTONDBLCLK:
      down(mbMiddle, true);
      break;
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      break;
    case WM_LBUTTONUP: {
      // The mark is read and cleared before the handlers run, so they do not find a stale press. A
      // click needs a press here, a release inside the control and csClickEvents, and it comes
      // after MouseUp. In a control 80 wide, a release at x = 79 is inside and one at x = 80 is
      // not.
      bool clicked = (ControlState & csClicked) != 0;
      ControlState &= ~(csLButtonDown | csClicked);
      bool inside = x >= 0 && y >= 0 && x < FWidth && y < FHeight;
      MouseUp(mbLeft, shift, x, y);
      if (clicked && inside && (ControlStyle & csClickEvents)) Click();
      break;
    }
    case WM_RBUTTONUP:
      MouseUp(mbRight, shift, x, y);
      if (FPopupMenu) {
        TPoint p = ClientToScreen({x, y});
        FPopupMenu->PopupComponent = this;
        FPopupMenu->Popup(p.x, p.y);
      } else {
        // The window asks for a context menu (WM_CONTEXTMENU), which the control may offer.
        DefaultHandler(message);
      }
      break;
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, shift, x, y);
      break;
    case WM_MOUSEWHEEL:
      if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(message.WParam), {x, y}))
        message.Result = 0;
      else
        DefaultHandler(message);
      break;
    default:
      DefaultHandler(message);
      break;
  }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::Click() { ClickThroughAction(FAction, OnClick, this); }

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Resize() {
  // Sizes set while a form is being loaded are not reported, as its other properties may not have
  // been read yet.
  if (OnResize && !ComponentState().Contains(csLoading)) OnResize(this);
}

bool TControl::IsAccel(char key) const {
  char hot = GetHotkey(FText);
  return hot != 0 && hot == static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
}

// A windowless control is drawn on its parent's window, so its bounds are marked there, with the
// background to be erased too.
void TControl::Invalidate() {
  if (!FParent || !FParent->HandleAllocated() || !FVisible) return;
  RECT r = BoundsRect();
  InvalidateRect(FParent->Handle(), &r, TRUE);
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!FParent) return;
  // The end of FControls is the top: PaintControls draws from front to back of the list, so later
  // controls cover earlier ones, and ControlAtPos searches from the end. A windowed control also
  // has its window moved to match.
  auto& list = FParent->FControls;
  list.erase(std::find(list.begin(), list.end(), this));
  list.push_back(this);
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated())
    SetWindowPos(win->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin(), this);
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated())
    SetWindowPos(win->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

// Climbs to the topmost parent and gives null if that is not a form, so callers have to be ready
// for a control that is not on one.
TCustomForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// The children are detached but not destroyed; with csDestroying set, RemoveControl leaves out
// their window destruction and the realigning. Their windows go with this one in DestroyHandle,
// and WMNCDestroy then clears their handles.
TWinControl::~TWinControl() {
  FComponentState.Include(csDestroying);
  if (MouseWindowControl() == this) MouseWindowControl() = nullptr;
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
  DestroyHandle();
  // Has to happen here and not be left to ~TControl: by then the object is no longer a
  // TWinControl, the cast in RemoveControl would fail, and FTabList would keep a dangling pointer.
  if (FParent) FParent->RemoveControl(this);
}

TWinControl* TWinControl::FindControl(HWND hwnd) {
  // Asked at every message: the name is looked up once.
  static const PROPKEY key = PropKey(kControlProp);
  return hwnd ? static_cast<TWinControl*>(GetProp(hwnd, key)) : nullptr;
}

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // The parent's window comes first because CreateParams passes its handle as the owner of the new
  // child window.
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// Describes the window from the control's current state. Descendants can extend the result before
// CreateWnd uses it. The window class takes the control's class name.
void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Text();
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (FTabStop) params.Style |= WS_TABSTOP;
  params.X = FLeft;
  params.Y = FTop;
  params.Width = FWidth;
  params.Height = FHeight;
  params.WndParent = FParent ? FParent->FHandle : nullptr;
  params.WinClassName = ClassName();
}

// Prepares a window based on a standard class: the class's procedure becomes the one
// DefaultHandler calls. Its extra bytes are taken over too, since a standard control may keep its
// state pointer there.
void TWinControl::CreateSubClass(TCreateParams& params, const char* controlClassName) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, controlClassName, wc))
    throw EOSError(std::string("Window class ") + controlClassName + " is not registered");
  params.DefWndProc = wc.lpfnWndProc;
  params.WndExtra = wc.cbWndExtra;
  params.ClassStyle = wc.style;
}

LRESULT TWinControl::ControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = FindControl(hwnd);
  // WM_NCCREATE arrives while CreateWindowEx is still running. The object is taken from the
  // creation parameter and linked to the window now, so that this and the following creation
  // messages already reach the control.
  if (!control && msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    control = static_cast<TWinControl*>(cs->lpCreateParams);
    control->FHandle = hwnd;
    SetProp(hwnd, kControlProp, control);
  }
  if (!control) return DefWindowProc(hwnd, msg, wParam, lParam);
  TMessage m{msg, wParam, lParam, 0};
  control->WindowProc(m);
  return m.Result;
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  WNDCLASS existing;
  // The class is registered the first time a control of that name needs a window; later ones share
  // it, so its style and extra bytes are those of the first.
  if (!GetClassInfo(HInstance, params.WinClassName.c_str(), existing)) {
    WNDCLASS wc;
    wc.style = params.ClassStyle;
    wc.cbWndExtra = params.WndExtra;
    wc.lpfnWndProc = &TWinControl::ControlWndProc;
    wc.hInstance = HInstance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = params.WinClassName.c_str();
    RegisterClass(wc);
  }
  // Set before the window is made, because messages arrive during CreateWindowEx. Set later, a
  // standard procedure would miss WM_NCCREATE, where it creates its state.
  FDefWndProc = params.DefWndProc ? params.DefWndProc : &DefWindowProc;
  HWND hwnd =
      CreateWindowEx(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style, params.X,
                     params.Y, params.Width, params.Height, params.WndParent, nullptr, HInstance, this);
  if (!hwnd) throw EOSError("Error creating window for " + Name());
  FHandle = hwnd;
  SetProp(hwnd, kControlProp, this);
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  CreateWindowHandle(params);
}

void TWinControl::CreateHandle() {
  // Creating the parent's window in HandleNeeded also creates its children's, so this control may
  // already have one when its turn comes.
  if (FHandle) return;
  ControlState |= csCreating;
  CreateWnd();
  ControlState &= ~csCreating;
  if (IsStandardControl()) SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
  // Makes the children's windows now that there is a parent window for them, then records the
  // client size and aligns once with real measurements.
  for (TWinControl* child : FTabList) child->HandleNeeded();
  RECT client;
  GetClientRect(FHandle, &client);
  FLastClientSize = {client.right, client.bottom};
  Realign();
}

void TWinControl::DestroyWnd() {
  HWND hwnd = FHandle;
  // A standard control frees what it keeps when its own procedure sees the window go.
  if (IsStandardControl()) SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
  RemoveProp(hwnd, kControlProp);
  // The link is cut before DestroyWindow, so the messages sent during destruction no longer reach
  // the control through ControlWndProc.
  FHandle = nullptr;
  DestroyWindow(hwnd);
}

// Destroys the children's windows before its own, so each goes through its own DestroyWnd and not
// through the system's destruction of child windows.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  ControlState |= csDestroyingHandle;
  for (TWinControl* child : FTabList) child->DestroyHandle();
  DestroyWnd();
  ControlState &= ~csDestroyingHandle;
}

// Brings FText in line with what the user typed. The flag stops CMTextChanged from writing the
// same text back into the window that supplied it.
void TWinControl::TextFromWindow() {
  FTextFromWindow = true;
  SetText(GetWindowText(FHandle));
  FTextFromWindow = false;
}

// Replaces the window by a new one, for settings that take effect only at creation. Does nothing
// without a window, because CreateParams will read the current settings when one is made.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // The new window takes the focus the old one had.
  HWND focus = GetFocus();
  bool focused = focus && (focus == FHandle || IsChild(FHandle, focus));
  // A shown top-level window (a form) is shown again: its style does not carry the visibility.
  const bool shownTop = IsWindowVisible(FHandle) && !(GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD);
  DestroyHandle();
  HandleNeeded();
  if (shownTop && !IsWindowVisible(FHandle)) ShowWindow(FHandle, SW_SHOWNA);
  if (focused && CanFocus()) ::SetFocus(FHandle);
}

// Keeps two totals, of aligned children and of children that follow this control's size, so that
// layout can skip its walks when there are none. Each +1 must be matched by a -1 taken with the
// same alignment and anchors.
void TWinControl::CountAlignment(const TControl* control, int32_t change) {
  if (control->FAlign != alNone) FAlignedCount += change;
  if (control->FollowsParentSize()) FAnchoredCount += change;
}

// Links the child first, since the following steps read its FParent. The window, the inherited
// font, colour and hint setting and the anchor reference follow, and the parent is aligned last,
// when the child is complete.
void TWinControl::InsertControl(TControl* control) {
  control->FParent = this;
  FControls.push_back(control);
  CountAlignment(control, 1);
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    FTabList.push_back(win);
    if (FHandle) win->HandleNeeded();
  }
  if (control->FParentFont) control->Perform(CM_PARENTFONTCHANGED);
  if (control->FParentColor) control->Perform(CM_PARENTCOLORCHANGED);
  if (control->FParentShowHint) control->Perform(CM_PARENTSHOWHINTCHANGED);
  control->NoteAnchors();
  Perform(CM_CONTROLCHANGE, reinterpret_cast<uintptr_t>(control), 1);
  control->Invalidate();
  Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  if (control->FParent != this) return;
  // Marks the child's area while FParent is still set; afterwards Invalidate could not find the
  // window to mark.
  control->Invalidate();
  if (FMouseControl == control) FMouseControl = nullptr;
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    // The focus is moved off the child before its window is destroyed.
    if (auto* form = GetParentForm()) form->DefocusControl(win, true);
    EraseFromEnd(FTabList, win);
    if (!ComponentState().Contains(csDestroying)) win->DestroyHandle();
  }
  EraseFromEnd(FControls, control);
  CountAlignment(control, -1);
  control->FParent = nullptr;
  if (!ComponentState().Contains(csDestroying)) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<uintptr_t>(control), 0);
    Realign();
  }
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

// Searches from the topmost control down. Windowed children are passed over because the system
// sends them their own mouse messages. The right and bottom edges are outside: bounds from 10 to
// 20 include 10 but not 20.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c) || !c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
    TRect r = c->BoundsRect();
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& message) {
  // Walks by index and reads the size anew each time, because a handler may add or remove
  // controls, which would invalidate an iterator. A nonzero Result stops the round.
  for (size_t i = 0; i < FControls.size(); ++i) {
    FControls[i]->WindowProc(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  TMessage m{msg, 0, 0, 0};
  Broadcast(m);
}

int32_t TWinControl::TabOrder() const {
  if (!FParent) return -1;
  const auto& list = FParent->FTabList;
  return static_cast<int32_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int32_t order) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  list.erase(std::find(list.begin(), list.end(), this));
  // Clamped after the control has been taken out: of four controls three remain, so an order of 10
  // becomes 3 and puts it last, and a negative order puts it first.
  order = std::clamp(order, 0, static_cast<int32_t>(list.size()));
  list.insert(list.begin() + order, this);
}

// Lists each child followed directly by its own descendants, so Tab goes through a panel's
// contents before moving on to the panel's next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

bool TWinControl::CanFocus() const {
  // One hidden or disabled parent is enough to make the control unable to take the focus.
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

namespace {

// The members of `control`'s radio group in their parent's Tab order; empty for a control of
// no group.
std::vector<TWinControl*> RadioGroupOf(const TWinControl& control) {
  std::vector<TWinControl*> group;
  TWinControl* parent = control.Parent();
  // Asking a control whether it is in a group with itself tells whether it belongs to a group at
  // all.
  if (!parent || !control.InRadioGroupWith(control)) return group;
  for (TWinControl* c : parent->TabList())
    if (c == &control || control.InRadioGroupWith(*c)) group.push_back(c);
  return group;
}

bool SameRadioGroup(const TWinControl* a, const TWinControl& b) {
  return a && a->Parent() == b.Parent() && a->InRadioGroupWith(b);
}

}  // namespace

// Picks the button at which Tab stops for the whole group: the checked one if it can take the
// focus, else the first that can. Null when no member is a tab stop or none can be focused.
TWinControl* TWinControl::RadioGroupStop() const {
  const std::vector<TWinControl*> group = RadioGroupOf(*this);
  if (std::none_of(group.begin(), group.end(), [](TWinControl* c) { return c->TabStop(); })) return nullptr;
  TWinControl* first = nullptr;
  for (TWinControl* c : group) {
    if (!c->CanFocus()) continue;
    if (c->RadioChecked()) return c;
    if (!first) first = c;
  }
  return first;
}

// Moves the focus and the check mark to the next button that can take them, wrapping at the ends.
// Returns true for a member of a group even if no other button was available, so the arrow key
// still counts as handled.
bool TWinControl::SelectNextInRadioGroup(bool goForward) {
  const std::vector<TWinControl*> group = RadioGroupOf(*this);
  if (group.empty()) return false;
  const auto n = static_cast<int>(group.size());
  const int at = static_cast<int>(std::find(group.begin(), group.end(), this) - group.begin());
  for (int step = 1; step < n; ++step) {
    // The extra + n keeps the remainder from being negative. With 3 buttons, going back from index
    // 0 gives -1 % 3 = -1, then 2, the last button.
    TWinControl* c = group[static_cast<size_t>(((goForward ? at + step : at - step) % n + n) % n)];
    if (!c->CanFocus()) continue;
    c->SetFocus();
    c->CheckRadio();
    break;
  }
  return true;
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  auto n = static_cast<int>(list.size());
  int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
  // A control that is not in the list gets a start from which the first step lands on an end: with
  // 4 controls, forward starts at 3 and reaches 0, backward starts at 0 and reaches 3.
  if (start == n) start = goForward ? n - 1 : 0;
  // A radio group is one stop, at its checked button; Tab leaves the group it is in.
  auto isStop = [current](TWinControl* c) {
    if (!c->InRadioGroupWith(*c)) return c->TabStop();
    return c->RadioGroupStop() == c && !SameRadioGroup(current, *c);
  };
  for (int step = 1; step <= n; ++step) {
    int i = ((goForward ? start + step : start - step) % n + n) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    // The walk has come round to where it began, and no other control qualified.
    if (c == current) break;
    if ((!checkTabStop || isStop(c)) && (!checkParent || c->FParent == this) && c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false)) next->SetFocus();
}

void TWinControl::SetFocus() {
  // On a form, the form moves the focus, so that its record of the focused control stays right;
  // without one the window is focused directly.
  if (TCustomForm* form = GetParentForm()) {
    form->FocusControl(this);
  } else if (CanFocus()) {
    ::SetFocus(Handle());
  }
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

TRect TWinControl::WindowBounds() const {
  RECT r;
  GetWindowRect(FHandle, &r);
  // A child window's place is turned from screen to parent client coordinates, the ones FLeft and
  // FTop use. A top-level window keeps its screen coordinates.
  if (HWND parent = GetParent(FHandle); parent && (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Constraints come before the comparison, so a request that ends at the present size returns at
  // once. DoAutoSize relies on that to come to rest.
  ConstrainedResize(width, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  if (FHandle) {
    // The window tells back through WM_WINDOWPOSCHANGED, which updates the bounds. An iconic
    // window keeps its place and size: its bounds are the ones asked for. Any other keeps what it
    // took, which its tracking sizes may have limited.
    SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (FLeft != left || FTop != top || FWidth != width || FHeight != height)
      SetBoundsFromWindow(IsIconic(FHandle) ? Bounds(left, top, width, height) : WindowBounds());
  } else {
    bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (!FAligning) NoteAnchors();
    if (resized) Resize();
  }
  TPoint size{ClientWidth(), ClientHeight()};
  // If WMWindowPosChanged has already aligned the children, DoAlign stored the new size and this
  // finds no difference.
  if (size.x != FLastClientSize.x || size.y != FLastClientSize.y) Realign();
  RequestAlign();
}

TRect TWinControl::ClientRect() const {
  if (!FHandle) return TControl::ClientRect();
  RECT r;
  GetClientRect(FHandle, &r);
  return r;
}

TPoint TWinControl::ClientOrigin() const {
  if (!FHandle) return TControl::ClientOrigin();
  POINT p{0, 0};
  ::ClientToScreen(FHandle, &p);
  return p;
}

void TWinControl::EnableAlign() {
  // Closes a pause in aligning. Pauses nest, and only the end of the outermost one aligns, once,
  // if a request came in meanwhile.
  if (--FAlignLevel == 0 && (ControlState & csAlignmentNeeded)) Realign();
}

namespace {
std::atomic<uint64_t> childrenRealigned{0};
}  // namespace

uint64_t TWinControl::ChildrenRealigned() { return childrenRealigned.load(std::memory_order_relaxed); }

void TWinControl::Realign() {
  // While aligning is paused, or the control is loading or being destroyed, the request is only
  // marked; the mark is looked at by EnableAlign.
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
    ControlState |= csAlignmentNeeded;
    return;
  }
  ControlState &= ~csAlignmentNeeded;
  DoAlign();
}

void TWinControl::DoAlign() {
  // The raised level keeps size changes made by the children from starting a second alignment
  // inside this one. Requests marked during the walk are dropped afterwards, since this pass has
  // served them. Autosizing comes after the level is lowered, so that a new size can align the
  // children again.
  ++FAlignLevel;
  ApplyAnchors();
  TRect rect = ClientRect();
  AdjustClientRect(rect);
  AlignControls(nullptr, rect);
  FLastClientSize = {ClientWidth(), ClientHeight()};
  --FAlignLevel;
  ControlState &= ~csAlignmentNeeded;
  DoAutoSize();
}

void TWinControl::ApplyAnchors() {
  // A child's move realigns its parent: among thousands of children (a page's form controls) the
  // walk is left out when no child follows the parent's size.
  if (FAnchoredCount == 0) return;
  TPoint size{ClientWidth(), ClientHeight()};
  for (TControl* c : FControls) {
    childrenRealigned.fetch_add(1, std::memory_order_relaxed);
    if (!c->FollowsParentSize() || !c->FVisible) continue;
    TAnchors a = c->FAnchors;
    TRect b = c->FAnchorBounds;
    // Works from the noted reference and not from the present bounds, so repeated resizing does
    // not add up errors. Noted at parent width 400 with left 10 and width 80, a parent of 500
    // gives dx = 100: anchored left and right the width becomes 180, anchored right alone the left
    // becomes 110.
    int dx = size.x - c->FAnchorParentSize.x, dy = size.y - c->FAnchorParentSize.y;
    int left = b.left, top = b.top, width = b.right - b.left, height = b.bottom - b.top;
    if (a & AnchorBit(akRight)) (a & AnchorBit(akLeft)) ? width += dx : left += dx;
    if (a & AnchorBit(akBottom)) (a & AnchorBit(akTop)) ? height += dy : top += dy;
    // Tells SetBounds that the parent is doing the placing: no new anchor reference is noted and
    // no further alignment is asked for.
    c->FAligning = true;
    c->SetBounds(left, top, width, height);
    c->FAligning = false;
  }
}

void TWinControl::AlignControls(TControl*, TRect& rect) {
  if (FAlignedCount == 0) return;
  // The order decides who gets the corners: top and bottom take the full width, left and right the
  // height that remains, and alClient the rest. In 300 by 200, a top bar of height 30 and a left
  // panel of width 50 leave the client control 250 by 170 at (50, 30). Controls on the same side
  // follow their order in FControls.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : FControls) {
      childrenRealigned.fetch_add(1, std::memory_order_relaxed);
      if (c->FAlign != align || !c->FVisible) continue;
      int w = rect.right - rect.left, h = rect.bottom - rect.top;
      TRect r;
      switch (align) {
        case alTop:
          r = Bounds(rect.left, rect.top, w, c->FHeight);
          break;
        case alBottom:
          r = Bounds(rect.left, rect.bottom - c->FHeight, w, c->FHeight);
          break;
        case alLeft:
          r = Bounds(rect.left, rect.top, c->FWidth, h);
          break;
        case alRight:
          r = Bounds(rect.right - c->FWidth, rect.top, c->FWidth, h);
          break;
        default:
          r = rect;
          break;
      }
      c->FAligning = true;
      // When earlier controls have used up more than there was, the rectangle turns inside out; a
      // size of 0 is asked for then, not a negative one.
      c->SetBounds(r.left, r.top, std::max(0, static_cast<int>(r.right - r.left)),
                   std::max(0, static_cast<int>(r.bottom - r.top)));
      c->FAligning = false;
      // What the control took (constraints may have refused the size) is what it uses up.
      switch (align) {
        case alTop:
          rect.top += c->FHeight;
          break;
        case alBottom:
          rect.bottom -= c->FHeight;
          break;
        case alLeft:
          rect.left += c->FWidth;
          break;
        case alRight:
          rect.right -= c->FWidth;
          break;
        default:
          break;
      }
    }
  }
}

bool TWinControl::CanAutoSize(int32_t& newWidth, int32_t& newHeight) {
  if (FControls.empty()) return false;
  int right = 0, bottom = 0;
  for (TControl* c : FControls) {
    if (!c->FVisible) continue;
    right = std::max(right, static_cast<int>(c->BoundsRect().right));
    bottom = std::max(bottom, static_cast<int>(c->BoundsRect().bottom));
  }
  TRect client = ClientRect();
  // Fits the client area to the farthest right and bottom edges of the visible children and keeps
  // the frame. With an outer width of 200, a client width of 196 and the farthest edge at 150, the
  // result is 200 + 150 - 196 = 154.
  newWidth = FWidth + right - client.right;
  newHeight = FHeight + bottom - client.bottom;
  return true;
}

void TWinControl::DoAutoSize() {
  if (!AutoSize()) return;
  int32_t width = FWidth, height = FHeight;
  if (CanAutoSize(width, height)) SetBounds(FLeft, FTop, width, height);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  if (FHandle) {
    TCreateParams p;
    CreateParams(p);
    SetWindowText(FHandle, Text().c_str());
  }
  Realign();
}

void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  if (FHandle) RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Draws the control's own contents into the given DC. A standard procedure takes a DC in wParam as
// the one to paint into, and then opens no paint DC of its own.
void TWinControl::PaintWindow(HDC dc) {
  TMessage m{WM_PAINT, reinterpret_cast<uintptr_t>(dc), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc) {
  for (TControl* c : FControls) {
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    int saved = SaveDC(dc);
    POINT old;
    // Moves the origin to the child's corner, so that it draws from (0, 0), and clips to its size.
    // RestoreDC undoes both before the next child is drawn.
    OffsetViewportOrgEx(dc, c->FLeft, c->FTop, &old);
    IntersectClipRect(dc, 0, 0, c->FWidth, c->FHeight);
    c->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(dc));
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintHandler(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  PAINTSTRUCT ps;
  bool erased = false;
  if (!dc) {
    dc = BeginPaint(FHandle, &ps);
    erased = !ps.fErase;
  }
  // The fill is left out only if the erase message was answered and the control says it erases its
  // own background. The answer alone is not enough, because WMEraseBkgnd answers 1 without
  // drawing.
  if (!(erased && ErasesBackground())) {
    RECT r = ClientRect();
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  PaintWindow(dc);
  PaintControls(dc);
  // EndPaint belongs to a BeginPaint made here; a DC that came with the message stays the
  // sender's.
  if (!message.WParam) EndPaint(FHandle, &ps);
}

// Draws the control and its visible windowed children into a foreign DC. The origin is shifted
// relative to the current one, so the offsets of nested children add up.
void TWinControl::PaintTo(HDC dc, int x, int y) {
  int saved = SaveDC(dc);
  POINT old;
  OffsetViewportOrgEx(dc, x, y, &old);
  IntersectClipRect(dc, 0, 0, FWidth, FHeight);
  TMessage m{WM_PAINT, reinterpret_cast<uintptr_t>(dc), 0, 0};
  PaintHandler(m);
  for (TWinControl* child : FTabList)
    if (child->Visible()) child->PaintTo(dc, child->FLeft, child->FTop);
  RestoreDC(dc, saved);
}

// Passes on a copy with the coordinates moved into the child's, and brings the result back. At
// (50, 40), a child placed at (30, 10) sees (20, 30). The caller's message keeps its own
// coordinates.
void TWinControl::DeliverToControl(TControl* control, TMessage& message) {
  TMessage m = message;
  m.LParam = MAKELPARAM(message.XPos() - control->FLeft, message.YPos() - control->FTop);
  control->WindowProc(m);
  message.Result = m.Result;
}

void TWinControl::TrackMouseOver(TMessage& message) {
  if (message.Msg == WM_MOUSEMOVE && MouseWindowControl() != this) {
    // The new control is recorded before the old one hears of it, so handlers that run meanwhile
    // already see the new state.
    TWinControl* previous = std::exchange(MouseWindowControl(), this);
    if (previous) previous->Perform(CM_MOUSELEAVE);
    TRACKMOUSEEVENT track;
    // The system reports a leave once per request, so it is asked for again at each entry.
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = FHandle;
    TrackMouseEvent(&track);
    Perform(CM_MOUSEENTER);
  } else if (message.Msg == WM_MOUSELEAVE) {
    if (FMouseControl && !FMouseCaptured) std::exchange(FMouseControl, nullptr)->Perform(CM_MOUSELEAVE);
    if (MouseWindowControl() != this) return;
    MouseWindowControl() = nullptr;
    Perform(CM_MOUSELEAVE);
  }
}

// The order matters: a running drag takes its messages first, then hovering is updated, then mouse
// input goes to a windowless child if one is concerned. What remains is handled by the control
// itself. The wheel is not passed to windowless children.
void TWinControl::WndProc(TMessage& message) {
  if (DragMessage(FHandle, message)) return;
  TrackMouseOver(message);
  if (IsMouseMessage(message.Msg) && message.Msg != WM_MOUSEWHEEL) {
    // Mouse input over a graphic child belongs to it; a pressed button keeps it there.
    TControl* target = FMouseCaptured ? FMouseControl : ControlAtPos({message.XPos(), message.YPos()}, false);
    if (target != FMouseControl && !FMouseCaptured) {
      if (FMouseControl) FMouseControl->Perform(CM_MOUSELEAVE);
      FMouseControl = target;
      if (target) target->Perform(CM_MOUSEENTER);
    }
    // A child holding the mouse still hears it leave and come back, as a window does.
    if (FMouseCaptured && target && message.Msg == WM_MOUSEMOVE) {
      const TRect bounds = target->BoundsRect();
      const POINT at{message.XPos(), message.YPos()};
      const bool inside = PtInRect(&bounds, at) != FALSE;
      if (inside != FCapturedInside) {
        FCapturedInside = inside;
        target->Perform(inside ? CM_MOUSEENTER : CM_MOUSELEAVE);
      }
    }
    if (target) {
      bool down = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_RBUTTONDOWN || message.Msg == WM_MBUTTONDOWN ||
                  message.Msg == WM_LBUTTONDBLCLK;
      bool up = message.Msg == WM_LBUTTONUP || message.Msg == WM_RBUTTONUP || message.Msg == WM_MBUTTONUP;
      if (down && (target->ControlStyle & csCaptureMouse)) {
        // The capture is set before the press is delivered, so a handler that starts a drag or
        // asks for the capture finds it in place.
        FMouseCaptured = FCapturedInside = true;
        SetCapture(FHandle);
      }
      DeliverToControl(target, message);
      // Comes after delivery, so the child still holds the mouse in its release handler. If that
      // ended a drag, DragFinish has cleared the flag and released the mouse already.
      if (up && FMouseCaptured) {
        FMouseCaptured = false;
        ReleaseCapture();
        // Released outside, it has heard the mouse leave already.
        if (!FCapturedInside) FMouseControl = nullptr;
      }
      return;
    }
    if (message.Msg == WM_LBUTTONDOWN && CanFocus() && TabStop()) SetFocus();
  }
  TControl::WndProc(message);
}

namespace {

// The child window a notification to its parent concerns; null when it names none.
HWND NotifyingChild(HWND parent, const TMessage& message) {
  switch (message.Msg) {
    case WM_DRAWITEM:
      return reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)->hwndItem;
    case WM_NOTIFY:
      return reinterpret_cast<const NMHDR*>(message.LParam)->hwndFrom;
    case WM_MEASUREITEM: {
      UINT id = reinterpret_cast<const MEASUREITEMSTRUCT*>(message.LParam)->CtlID;
      // WM_MEASUREITEM carries a control id and no window handle, so the child is looked up by id;
      // an id of 0 names none.
      return id && parent ? GetDlgItem(parent, static_cast<int>(id)) : nullptr;
    }
    default:  // WM_COMMAND, the scroll messages and the colour questions
      return reinterpret_cast<HWND>(message.LParam);
  }
}

}  // namespace

void TWinControl::WMPaint(TMessage& message) {
  // A standard control paints itself unless it holds controls of ours.
  if (IsStandardControl() && FControls.empty())
    DefaultHandler(message);
  else
    PaintHandler(message);
}

// A control of ours only reports the background as done; PaintHandler fills it together with the
// contents.
void TWinControl::WMEraseBkgnd(TMessage& message) {
  if (IsStandardControl())
    DefaultHandler(message);
  else
    message.Result = 1;
}

// Records where the window really ended up, whoever moved it. The window's procedure runs first,
// and the children are aligned only if the client size changed.
void TWinControl::WMWindowPosChanged(TMessage& message) {
  DefaultHandler(message);
  SetBoundsFromWindow(WindowBounds());
  TPoint size{ClientWidth(), ClientHeight()};
  if (size.x != FLastClientSize.x || size.y != FLastClientSize.y) Realign();
}

void TWinControl::WMNCDestroy(TMessage& message) {
  // The window went with its parent's: the control no longer has one.
  DefaultHandler(message);
  RemoveProp(FHandle, kControlProp);
  FHandle = nullptr;
}

void TWinControl::WMSetFocus(TMessage& message) {
  DefaultHandler(message);
  // Tells the form which control has the focus now, also when the system or a mouse click moved it
  // without the form.
  if (TCustomForm* form = GetParentForm(); form && form != this) form->SetFocusedControl(this);
}

void TWinControl::WMSetCursor(TMessage& message) {
  // Over its own client area a window shows the screen's cursor when one is set (the hourglass
  // of a long task), else that of the windowless child under the mouse, else its own; a control
  // that leaves Cursor at crDefault gets the one of its window class.
  const int hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(message.LParam)));
  if (reinterpret_cast<HWND>(message.WParam) == FHandle && hit == HTCLIENT && Screen) {
    TCursor cursor = Screen->Cursor();
    if (cursor == crDefault) {
      POINT p;
      GetCursorPos(&p);
      if (TControl* child = ControlAtPos(ScreenToClient({p.x, p.y}), false)) cursor = child->Cursor();
      if (cursor == crDefault) cursor = Cursor();
    }
    if (cursor != crDefault) {
      ::SetCursor(Screen->Cursors(cursor));
      message.Result = TRUE;
      return;
    }
  }
  DefaultHandler(message);
}

// A handler that sets the key to 0 swallows it. Another value is not passed on: the window's
// procedure gets the message with its original key.
void TWinControl::WMKeyDown(TMessage& message) {
  auto key = static_cast<WORD>(message.WParam);
  if (!DoKeyDown(key, KeyboardShiftState())) DefaultHandler(message);
}

void TWinControl::WMKeyUp(TMessage& message) {
  auto key = static_cast<WORD>(message.WParam);
  KeyUp(key, KeyboardShiftState());
  if (key) DefaultHandler(message);
}

void TWinControl::WMChar(TMessage& message) {
  char c = static_cast<char>(message.WParam);
  TCustomForm* form = GetParentForm();
  // A form with KeyPreview sees the character first. If it sets it to 0, the control's own
  // OnKeyPress is not called.
  if (form && form != this && form->KeyPreview()) form->KeyPress(c);
  if (c) KeyPress(c);
  // The handlers may have changed the character: the window types the one they left (a
  // character they left alone keeps all of its code).
  if (c != static_cast<char>(message.WParam)) message.WParam = static_cast<uint8_t>(c);
  if (c) DefaultHandler(message);
}

// The children that take their font or colour from this control hear of the change.
void TWinControl::CMFontOrColorChanged(TMessage& message) {
  if (message.Msg == CM_FONTCHANGED && FHandle && IsStandardControl())
    SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 1);
  TControl::Dispatch(message);
  // A child that follows its parent takes the new value and raises its own change message, which
  // lands here again for its children; so the change runs down the tree and stops at controls with
  // a setting of their own.
  NotifyControls(message.Msg == CM_FONTCHANGED ? CM_PARENTFONTCHANGED : CM_PARENTCOLORCHANGED);
}

void TWinControl::WMSetText(TMessage& message) {
  // The window's text may be set from outside (an up-down writes its number into its buddy).
  DefaultHandler(message);
  // When the text came from CMTextChanged, FText already matches and nothing is reported twice.
  // The change goes to TControl::Dispatch, past CMTextChanged, which would write the text into the
  // window again.
  if (FHandle && GetWindowText(FHandle) != FText) {
    FText = GetWindowText(FHandle);
    TMessage changed{CM_TEXTCHANGED, 0, 0, 0};
    TControl::Dispatch(changed);
  }
}

void TWinControl::CMTextChanged(TMessage& message) {
  if (FHandle && !FTextFromWindow) SetWindowText(FHandle, Text().c_str());
  TControl::Dispatch(message);
}

void TWinControl::CMVisibleChanged(TMessage& message) {
  if (FHandle) ShowWindow(FHandle, message.WParam ? SW_SHOWNOACTIVATE : SW_HIDE);
  UpdateShowing();
}

void TWinControl::CMEnabledChanged(TMessage& message) {
  if (FHandle) EnableWindow(FHandle, Enabled());
  TControl::Dispatch(message);
}

// Sends each message to its handler; what is not listed goes to TControl::Dispatch and from there,
// if not used, to DefaultHandler.
void TWinControl::Dispatch(TMessage& message) {
  if (IsMouseMessage(message.Msg) && message.Msg != WM_MOUSEWHEEL && IsStandardControl()) {
    // The standard control acts on the mouse first; the events follow. The wheel is offered to
    // OnMouseWheel first, and reaches the standard control only when left unhandled.
    DefaultHandler(message);
    TControl::Dispatch(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT:
      return WMPaint(message);
    case WM_ERASEBKGND:
      return WMEraseBkgnd(message);
    case WM_WINDOWPOSCHANGED:
      return WMWindowPosChanged(message);
    case WM_NCDESTROY:
      return WMNCDestroy(message);
    case WM_SETFOCUS:
      return WMSetFocus(message);
    case WM_SETCURSOR:
      return WMSetCursor(message);
    case WM_KILLFOCUS:
      return DefaultHandler(message);
    case CM_ENTER:
      return DoEnter();
    case CM_EXIT:
      return DoExit();
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return WMKeyDown(message);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return WMKeyUp(message);
    case WM_CHAR:
      return WMChar(message);
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      return CNKeyDown(message);
    case CN_CHAR:
    case CN_SYSCHAR:
      return CNChar(message);
    case CM_DIALOGKEY:
      return CMDialogKey(message);
    case CM_DIALOGCHAR:
      return CMDialogChar(message);
    case CM_FOCUSCHANGED:
      // Heard by every control of the tree.
      Broadcast(message);
      message.Result = 0;
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      return CMFontOrColorChanged(message);
    case CM_SHOWHINTCHANGED:
      return NotifyControls(CM_PARENTSHOWHINTCHANGED);
    case CM_PARENTSHOWHINTCHANGED:
      TControl::Dispatch(message);
      return NotifyControls(CM_PARENTSHOWHINTCHANGED);
    case WM_SETTEXT:
      return WMSetText(message);
    case CM_TEXTCHANGED:
      return CMTextChanged(message);
    case CM_VISIBLECHANGED:
      return CMVisibleChanged(message);
    case CM_ENABLEDCHANGED:
      return CMEnabledChanged(message);
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_NOTIFY:
    case WM_MEASUREITEM:
      // Notifications go back to the control they concern.
      return ReflectToChild(NotifyingChild(FHandle, message), message);
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORSTATIC:
      return ControlColors(message);
    default:
      return TControl::Dispatch(message);
  }
}

// Sets the text and background colours in the DC the control is about to draw with. The brush is a
// member because the sender fills with it after this returns, so it has to live on.
void TWinControl::ControlColors(TMessage& message) {
  auto dc = reinterpret_cast<HDC>(message.WParam);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  SetBkColor(dc, ColorToRGB(Color()));
  FBrush.SetColor(Color());
  message.Result = reinterpret_cast<LRESULT>(FBrush.Handle());
}

// Hands a notification back to the control that caused it, with CN_BASE added to the message
// number: WM_COMMAND sent by an edit window reaches that edit's control as CN_BASE + WM_COMMAND.
// If the sender is no control of ours, or is this one, the message takes the default way.
void TWinControl::ReflectToChild(HWND from, TMessage& message) {
  if (TWinControl* child = FindControl(from); child && child != this) {
    message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
    return;
  }
  DefaultHandler(message);
}

void TWinControl::UpdateShowing() {}

void TWinControl::DefaultHandler(TMessage& message) {
  // Messages from CM_BASE upwards are the library's own and mean nothing to a window procedure, so
  // they end here.
  if (!FHandle || message.Msg >= CM_BASE) return;
  message.Result = CallWindowProc(FDefWndProc ? FDefWndProc : &DefWindowProc, FHandle, message.Msg,
                                  static_cast<WPARAM>(message.WParam), static_cast<LPARAM>(message.LParam));
}

// Gives the key to a form with KeyPreview first, then to the control, and returns true once it has
// been set to 0. The form != this test keeps a form from seeing its own key twice.
bool TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview()) {
    form->KeyDown(key, shift);
    if (key == 0) return true;
  }
  KeyDown(key, shift);
  return key == 0;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// Decides before the normal key handling whether the key is a command. The form's shortcuts come
// first, then the main form's, then the control's wish to keep the key, and at last the form's
// dialog keys. Result 1 means used up; 0 lets the key go on as ordinary input.
void TWinControl::CNKeyDown(TMessage& message) {
  message.Result = 1;
  TCustomForm* form = GetParentForm();
  auto key = static_cast<WORD>(message.WParam);
  TShiftState shift = KeyboardShiftState();
  // The key message as it came, for the forms' OnShortCut.
  TMessage keyMessage{message.Msg - CN_BASE, message.WParam, message.LParam, 0};
  if (form && form->IsShortCutMessage(keyMessage)) return;
  // The main form's shortcuts work from every other form too, unless a modal form has disabled it.
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (main && main != form && main->HandleAllocated() && IsWindowEnabled(main->Handle()) &&
      main->IsShortCutMessage(keyMessage))
    return;
  // A control that wants Tab, Enter, Escape or the arrows for itself gets them as ordinary keys,
  // and the form's dialog handling is passed over.
  if (Perform(CM_WANTSPECIALKEY, key)) {
    message.Result = 0;
    return;
  }
  // The arrows move within a radio group, which its buttons leave to the form.
  const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
  bool dialogKey = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || (arrow && InRadioGroupWith(*this));
  if (dialogKey && form && form->Perform(CM_DIALOGKEY, key, static_cast<intptr_t>(shift))) return;
  message.Result = 0;
}

void TWinControl::CNChar(TMessage& message) {
  message.Result = 0;
  // Alt+letter picks the control whose caption marks that letter.
  if (message.Msg != CN_SYSCHAR) return;
  if (TCustomForm* form = GetParentForm(); form && form->Perform(CM_DIALOGCHAR, message.WParam)) message.Result = 1;
}

// ---- TGraphicControl and TCustomControl

namespace {

// A canvas borrowing the device context of a paint message for the time of Paint.
class TBorrowedDC {
 public:
  TBorrowedDC(TCanvas* canvas, HDC dc) : FCanvas(canvas) { canvas->SetHandle(dc); }
  // Runs also when Paint throws, so the canvas does not keep a DC that is gone after the message.
  ~TBorrowedDC() { FCanvas->SetHandle(nullptr); }
  TBorrowedDC(const TBorrowedDC&) = delete;
  TBorrowedDC& operator=(const TBorrowedDC&) = delete;

 private:
  TCanvas* FCanvas;
};

}  // namespace

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(std::make_unique<TCanvas>()) {}
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& message) {
  // The DC comes from the parent's PaintControls, which has moved the origin to this control and
  // clipped to its size. The font is assigned each time because the canvas has its own, which
  // drawing code may have changed.
  if (message.Msg == WM_PAINT && message.WParam) {
    TBorrowedDC borrow(FCanvas.get(), reinterpret_cast<HDC>(message.WParam));
    FCanvas->Font()->Assign(Font());
    Paint();
    return;
  }
  TControl::Dispatch(message);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(std::make_unique<TCanvas>()) {}
TCustomControl::~TCustomControl() = default;

// Replaces the default drawing by Paint. PaintHandler has filled the background before this, and
// the canvas starts with the control's font and colour.
void TCustomControl::PaintWindow(HDC dc) {
  TBorrowedDC borrow(FCanvas.get(), dc);
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  Paint();
}

// ---- Published properties

const TPropertyTable& TControl::StaticProperties() {
  using C = TControl;
  // Built at the first call and shared afterwards; it continues the table of the base class, so
  // inherited properties are found as well. Values go through the setters, with their side
  // effects: "dkDock" is a known name, but SetDragKind refuses it with an exception.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Integer<C>("Left", &C::Left, &C::SetLeft, 0)
          .Integer<C>("Top", &C::Top, &C::SetTop, 0)
          .Integer<C>("Width", &C::Width, &C::SetWidth)
          .Integer<C>("Height", &C::Height, &C::SetHeight)
          .Enum<C>(
              "Align", &C::Align, [](C& c, int v) { c.SetAlign(static_cast<TAlign>(v)); },
              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, alNone)
          .Set<C>("Anchors", &C::Anchors, &C::SetAnchors, {"akLeft", "akTop", "akRight", "akBottom"}, kDefaultAnchors)
          .Object<C>("Constraints", [](C& c) { return c.Constraints(); })
          .Boolean<C>("AutoSize", &C::AutoSize, &C::SetAutoSize, false)
          .Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true)
          .String<C>("Caption", &C::Caption, &C::SetCaption)
          .Object<C>("Font", [](C& c) { return c.Font(); })
          .Boolean<C>("ParentFont", &C::ParentFont, &C::SetParentFont, true)
          .Integer<C>("Color", &C::Color, &C::SetColor)
          .Boolean<C>("ParentColor", &C::ParentColor, &C::SetParentColor, false)
          .String<C>("Hint", &C::Hint, &C::SetHint)
          .Boolean<C>("ShowHint", &C::ShowHint, &C::SetShowHint, false)
          .Boolean<C>("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint, true)
          .Reference<C, TPopupMenu>("PopupMenu", &C::PopupMenu, &C::SetPopupMenu)
          .Reference<C, TBasicAction>("Action", &C::Action, &C::SetAction)
          .Integer<C>("Cursor", &C::Cursor, &C::SetCursor, crDefault)
          .Boolean<C>("Visible", &C::Visible, &C::SetVisible, true)
          .Event<C>("OnClick", &C::OnClick)
          .Event<C>("OnDblClick", &C::OnDblClick)
          .Event<C>("OnMouseDown", &C::OnMouseDown)
          .Event<C>("OnMouseMove", &C::OnMouseMove)
          .Event<C>("OnMouseUp", &C::OnMouseUp)
          .Event<C>("OnResize", &C::OnResize)
          .Enum<C>(
              "DragMode", &C::DragMode, [](C& c, int v) { c.SetDragMode(static_cast<TDragMode>(v)); },
              {"dmManual", "dmAutomatic"}, dmManual)
          .Enum<C>(
              "DragKind", &C::DragKind, [](C& c, int v) { c.SetDragKind(static_cast<TDragKind>(v)); },
              {"dkDrag", "dkDock"}, dkDrag)
          .Integer<C>("DragCursor", &C::DragCursor, &C::DragCursor, crDrag)
          .Event<C>("OnStartDrag", &C::OnStartDrag)
          .Event<C>("OnDragOver", &C::OnDragOver)
          .Event<C>("OnDragDrop", &C::OnDragDrop)
          .Event<C>("OnEndDrag", &C::OnEndDrag);
  return table;
}

const TPropertyTable& TWinControl::StaticProperties() {
  using C = TWinControl;
  static const TPropertyTable table = TPropertyTable(&TControl::StaticProperties())
                                          .Integer<C>("TabOrder", &C::TabOrder, &C::SetTabOrder)
                                          .Boolean<C>("TabStop", &C::TabStop, &C::SetTabStop, false)
                                          .Event<C>("OnEnter", &C::OnEnter)
                                          .Event<C>("OnExit", &C::OnExit)
                                          .Event<C>("OnKeyDown", &C::OnKeyDown)
                                          .Event<C>("OnKeyPress", &C::OnKeyPress)
                                          .Event<C>("OnKeyUp", &C::OnKeyUp);
  return table;
}

void RegisterControlClasses() { RegisterClasses<TControl, TWinControl, TGraphicControl, TCustomControl>(); }

int32_t TMouse::WheelScrollLines() const {
  // The value 3 stands if the system gives no answer. The setting that scrolls a page at a time,
  // WHEEL_PAGESCROLL, has all bits set and comes out as -1.
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return static_cast<int32_t>(lines);
}

namespace {
TMouse theMouse;
}  // namespace
TMouse* Mouse = &theMouse;

// ---- subclassing foreign windows ----

namespace {

// A window procedure carries no data of its own: each slot of a small table is its own function
// that knows its index. A slot stays taken while its window may still call it: a subclass
// destroyed beneath another one leaves its slot handing messages on until the window ends.
constexpr int kSubclassSlots = 32;
// Owner is null while a slot only hands messages on for a subclass that is gone. Saved is kept
// here as well as in the object, because it must outlive the object in that case.
struct TSubclassSlot {
  TWindowSubclass* Owner = nullptr;
  HWND Window = nullptr;
  WNDPROC Saved = nullptr;
  bool Taken = false;
};
TSubclassSlot gSubclassSlots[kSubclassSlots];

// Each index gives a separate function with its own address, and the index is all it adds before
// calling the common Dispatch.
template <int I>
LRESULT SubclassSlotProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return TWindowSubclass::Dispatch(I, hwnd, msg, wParam, lParam);
}

template <int... I>
constexpr std::array<WNDPROC, sizeof...(I)> MakeSlotProcs(std::integer_sequence<int, I...>) {
  return {&SubclassSlotProc<I>...};
}
constexpr auto kSlotProcs = MakeSlotProcs(std::make_integer_sequence<int, kSubclassSlots>{});

}  // namespace

// Hooks the window by putting a free slot's function in place of its procedure. Throws before
// changing anything if the window does not exist or all 32 slots are taken.
TWindowSubclass::TWindowSubclass(HWND window, TEvent<void(TMessage&)> method) : FMethod(method) {
  if (!window || !IsWindow(window)) throw EOSError("Cannot subclass a window that does not exist");
  for (int i = 0; i < kSubclassSlots && FSlot < 0; ++i)
    if (!gSubclassSlots[i].Taken) FSlot = i;
  if (FSlot < 0) throw EOSError("Too many subclassed windows");
  FWindow = window;
  FProc = kSlotProcs[static_cast<size_t>(FSlot)];
  FSaved = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
  // The slot is filled before the procedure is exchanged, so the first message that arrives finds
  // its owner and the saved procedure.
  gSubclassSlots[FSlot] = {this, window, FSaved, true};
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FProc));
}

TWindowSubclass::~TWindowSubclass() {
  if (FSlot < 0) return;
  TSubclassSlot& slot = gSubclassSlots[FSlot];
  // After the window's end the slot was freed and may belong to another subclass by now; it must
  // not be touched then.
  if (slot.Owner != this) return;
  slot.Owner = nullptr;
  if (!FWindow) return;  // the window ended first and freed the slot
  // The old procedure is put back only if ours is still the window's current one. If another
  // subclass was laid over it, that one still calls our function, so the slot stays taken without
  // an owner and Dispatch passes messages to the saved procedure.
  if (IsWindow(FWindow) && reinterpret_cast<WNDPROC>(GetWindowLongPtr(FWindow, GWLP_WNDPROC)) == FProc) {
    SetWindowLongPtr(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FSaved));
    slot = {};
  } else if (!IsWindow(FWindow)) {
    slot = {};
  }
}

// For the handler to pass a message on to the procedure that was there before. Once the window has
// ended it just sets Result to 0.
void TWindowSubclass::CallSaved(TMessage& message) const {
  message.Result = FWindow && FSaved ? CallWindowProc(FSaved, FWindow, message.Msg, message.WParam, message.LParam) : 0;
}

LRESULT TWindowSubclass::Dispatch(int index, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TSubclassSlot& slot = gSubclassSlots[index];
  if (!slot.Taken || slot.Window != hwnd) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The window ends: the saved procedure has the last word, and the link is gone.
    const WNDPROC saved = slot.Saved;
    // The slot is emptied before the saved procedure is called, so the copy taken above is needed.
    // The owner loses its window handle, which makes later CallSaved calls do nothing.
    if (slot.Owner) slot.Owner->FWindow = nullptr;
    slot = {};
    return saved ? CallWindowProc(saved, hwnd, msg, wParam, lParam) : 0;
  }
  // An empty handler lets messages pass to the saved procedure; a set one decides itself whether
  // to call CallSaved.
  TWindowSubclass* self = slot.Owner;
  if (!self) return CallWindowProc(slot.Saved, hwnd, msg, wParam, lParam);
  TMessage message{msg, wParam, lParam, 0};
  if (self->FMethod)
    self->FMethod(message);
  else
    self->CallSaved(message);
  return message.Result;
}
