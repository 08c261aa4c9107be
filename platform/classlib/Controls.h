// Controls of the class library: TControl (a rectangle on a parent with text, font, colour, hints
// and mouse events), TWinControl (a control with a window: focus, keys, Tab order, children and the
// alignment engine), TGraphicControl (drawn by its parent on a canvas) and TCustomControl (a
// window with a canvas). Messages reach a control's WndProc by number; the class library's own
// notifications (CM_) and the notifications a parent reflects back to its child (CN_) share it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Graphics.h"
#include "platform/user/User.h"

class TWinControl;
class TPopupMenu;
class TCustomForm;

struct TMessage {
  UINT Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  LRESULT Result = 0;
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
};

// The class library's notifications, above every number the window manager uses.
enum : UINT {
  CM_BASE = 0xB000,
  CM_ACTIVATE = CM_BASE + 0,
  CM_DEACTIVATE = CM_BASE + 1,
  CM_DIALOGKEY = CM_BASE + 5,
  CM_DIALOGCHAR = CM_BASE + 6,
  CM_FOCUSCHANGED = CM_BASE + 7,
  CM_PARENTFONTCHANGED = CM_BASE + 8,
  CM_PARENTCOLORCHANGED = CM_BASE + 9,
  CM_HITTEST = CM_BASE + 10,
  CM_VISIBLECHANGED = CM_BASE + 11,
  CM_ENABLEDCHANGED = CM_BASE + 12,
  CM_COLORCHANGED = CM_BASE + 13,
  CM_FONTCHANGED = CM_BASE + 14,
  CM_CURSORCHANGED = CM_BASE + 15,
  CM_TEXTCHANGED = CM_BASE + 18,
  CM_MOUSEENTER = CM_BASE + 19,
  CM_MOUSELEAVE = CM_BASE + 20,
  CM_MENUCHANGED = CM_BASE + 21,
  CM_APPKEYDOWN = CM_BASE + 22,
  CM_BUTTONPRESSED = CM_BASE + 24,
  CM_SHOWINGCHANGED = CM_BASE + 25,
  CM_ENTER = CM_BASE + 26,
  CM_EXIT = CM_BASE + 27,
  CM_DESIGNHITTEST = CM_BASE + 28,
  CM_SHOWHINTCHANGED = CM_BASE + 30,
  CM_PARENTSHOWHINTCHANGED = CM_BASE + 31,
  CM_RELEASE = CM_BASE + 33,
  CM_WANTSPECIALKEY = CM_BASE + 36,
  CM_CANCELMODE = CM_BASE + 37,
  CM_CONTROLCHANGE = CM_BASE + 39,
  CM_TABSTOPCHANGED = CM_BASE + 41,
  CM_ACTIONEXECUTE = CM_BASE + 44,
  CM_ACTIONUPDATE = CM_BASE + 45,
};

// Notifications a parent sends back to the child they concern (WM_COMMAND becomes CN_COMMAND).
enum : UINT {
  CN_BASE = 0xBC00,
  CN_CHARTOITEM = CN_BASE + 0x002F,
  CN_COMMAND = CN_BASE + WM_COMMAND,
  CN_DRAWITEM = CN_BASE + 0x002B,
  CN_MEASUREITEM = CN_BASE + 0x002C,
  CN_NOTIFY = CN_BASE + 0x004E,
  CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
  CN_KEYUP = CN_BASE + WM_KEYUP,
  CN_CHAR = CN_BASE + WM_CHAR,
  CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN,
  CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
  CN_HSCROLL = CN_BASE + WM_HSCROLL,
  CN_VSCROLL = CN_BASE + WM_VSCROLL,
  CN_CTLCOLOREDIT = CN_BASE + 0x0133,
  CN_CTLCOLORLISTBOX = CN_BASE + 0x0134,
  CN_CTLCOLORBTN = CN_BASE + 0x0135,
  CN_CTLCOLORSTATIC = CN_BASE + 0x0138,
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = uint32_t;  // bit i = TAnchorKind i
constexpr TAnchors AnchorBit(TAnchorKind k) { return 1u << k; }
constexpr TAnchors kDefaultAnchors = AnchorBit(akLeft) | AnchorBit(akTop);

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : uint32_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
using TShiftState = uint32_t;
// The shift state of a mouse message's key flags (MK_SHIFT, MK_LBUTTON...), Alt as it is now.
TShiftState MouseShiftState(uintptr_t keys);
// The modifier keys held when the key message being handled was typed; the message loop
// tells NoteKeyMessage of every key message it takes from the queue.
TShiftState KeyboardShiftState();
void NoteKeyMessage(UINT msg, uintptr_t key);
// Whether the last key that went down was Alt or F10: their release enters the menu bar only
// when no other key came between (Alt+O clicks a button and leaves the menu alone).
bool MenuKeyPressedAlone();
// Has the window under the screen point choose the cursor there, as a move of the mouse would
// (WM_SETCURSOR). Only a window of this thread is asked, since one of another thread may be
// waiting for this one; false when none is there or it chose none.
bool ChooseCursorAt(POINT p);

// Control styles and states.
enum TControlStyleFlag : uint32_t {
  csAcceptsControls = 1 << 0,
  csCaptureMouse = 1 << 1,
  csClickEvents = 1 << 3,
  csFramed = 1 << 4,
  csSetCaption = 1 << 5,
  csOpaque = 1 << 6,
  csDoubleClicks = 1 << 7,
  csFixedWidth = 1 << 8,
  csFixedHeight = 1 << 9,
  csNoStdEvents = 1 << 12,
  csReplicatable = 1 << 15,
  csParentBackground = 1 << 17,
};
enum TControlStateFlag : uint32_t {
  csLButtonDown = 1 << 0,
  csClicked = 1 << 1,
  csPalette = 1 << 2,
  csReadingState = 1 << 3,
  csAlignmentNeeded = 1 << 4,
  csFocusing = 1 << 5,
  csCreating = 1 << 6,
  csPaintCopy = 1 << 7,
  csCustomPaint = 1 << 8,
  csDestroyingHandle = 1 << 9,
};

// Modal results, as buttons and forms give them.
enum : int32_t {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10
};
using TModalResult = int32_t;

// Cursors: the standard ones are negative numbers; TScreen maps them to cursor handles.
using TCursor = int16_t;
enum : TCursor {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
  crSizeAll = -22,
  crDrag = -12,
  crNoDrop = -13,
};

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// MousePos is in screen coordinates, as the wheel message carries it.
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = TEvent<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char& Key)>;

// Drag and drop between controls.
enum TDragMode { dmManual, dmAutomatic };
// What dragging a control does: dkDrag drags it onto other controls (drag and drop); dkDock
// would dock it, which this class library does not offer.
enum TDragKind { dkDrag, dkDock };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// What a drag carries when OnStartDrag gives one (it stays its maker's to free); without one the
// dragged control itself is the drag's Source.
class TDragObject : public TObject {
 public:
  CLASS_INFO(TDragObject, TObject)
};
using TStartDragEvent = TEvent<void(TObject* Sender, TDragObject*& DragObject)>;
// Accept comes in true: a control with a handler takes a drop unless the handler says no.
using TDragOverEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y)>;
// Target is the control dropped on, or nullptr when the drag ended nowhere or was cancelled.
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int X, int Y)>;

// Limits of a control's size; 0 means no limit.
class TSizeConstraints : public TPersistent {
 public:
  CLASS_INFO(TSizeConstraints, TPersistent)
  PUBLISHED_PROPERTIES()
  int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  void Constrain(int32_t& width, int32_t& height) const;
};

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  UINT ClassStyle = CS_DBLCLKS;
  std::string WinClassName;
  // Set by CreateSubClass: the standard control's procedure and extra bytes the window keeps.
  WNDPROC DefWndProc = nullptr;
  int WndExtra = 0;
};

class TControl : public TComponent, public TActionClient {
 public:
  CLASS_INFO(TControl, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;

  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetLeft(int32_t v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int32_t v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int32_t v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int32_t v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
  virtual TRect ClientRect() const;
  int32_t ClientWidth() const { return ClientRect().right; }
  int32_t ClientHeight() const { return ClientRect().bottom; }
  virtual void SetClientSize(int32_t width, int32_t height);
  void SetClientWidth(int32_t v) { SetClientSize(v, ClientHeight()); }
  void SetClientHeight(int32_t v) { SetClientSize(ClientWidth(), v); }
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // The offset of this control's client origin in its nearest window (graphic controls lie in their parent).
  virtual TPoint ClientOrigin() const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors anchors);
  TSizeConstraints* Constraints() { return &FConstraints; }
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent up to a window that is shown.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);

  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& text) { SetText(text); }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& text);
  TFont* Font() { return &FFont; }
  void SetFont(TFont* font) { FFont.Assign(font); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint) { FHint = hint; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  // The linked action: its Caption, Hint, Enabled and Visible (and OnExecute, when the control
  // has no OnClick) flow to the control; Click runs it. Controls with a check mark or an image
  // take Checked and ImageIndex in their ActionChanged.
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* action);
  void ActionChanged(TBasicAction* action) override;

  uint32_t ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  uint32_t ControlState = 0;

  TNotifyEvent OnClick, OnDblClick, OnResize;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;

  // Dragging this control onto others. In dmAutomatic a left press starts a drag at once (and
  // goes no further); in dmManual the program calls BeginDrag. While the drag runs the control
  // under the mouse is asked through its DragOver (OnDragOver), the cursor shows DragCursor where
  // a drop would be taken and crNoDrop elsewhere, a release drops on a control that takes it
  // (OnDragDrop) and Escape cancels; OnEndDrag tells this control how it ended.
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode mode) { FDragMode = mode; }
  // The kind of drag the press (dmAutomatic) or BeginDrag starts. Only dkDrag, the drag and
  // drop above, exists: dkDock raises EInvalidOperation, as there are no dock sites to take it.
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind kind);
  TCursor DragCursor = crDrag;
  // Starts a drag from the mouse's place: at once, or once the mouse has moved `threshold`
  // pixels (-1: 5) with the button held; a release before that leaves the press a plain click.
  void BeginDrag(bool immediate, int32_t threshold = -1);
  // Ends this control's drag: dropped where it is when `drop` and the target takes it, else
  // cancelled.
  void EndDrag(bool drop);
  bool Dragging() const;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

  // Messages by number: WindowProc sees each first (WndProc, unless a component took the control's
  // messages over and passes on what it leaves), Dispatch picks the handler, DefaultHandler ends.
  using TWndMethod = TEvent<void(TMessage& Message)>;
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& message);
  virtual void Dispatch(TMessage& message);
  virtual void DefaultHandler(TMessage& message);
  LRESULT Perform(UINT msg, uintptr_t wParam = 0, intptr_t lParam = 0);

  virtual void Invalidate();
  virtual void Repaint();
  virtual void Update();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();
  // Where the form this control lies on is (nullptr when it lies on none).
  TCustomForm* GetParentForm() const;
  virtual void Click();
  bool IsAccel(char key) const;

 protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // A turn of the wheel: OnMouseWheel decides; a wheel left unhandled (false) goes on to the
  // default handling, which offers it to the parent window.
  virtual bool DoMouseWheel(TShiftState shift, int32_t wheelDelta, TPoint mousePos);
  virtual void Resize();
  virtual void Changed() {}
  // Whether the control can take the size asked for (constraints applied already).
  virtual void ConstrainedResize(int32_t& width, int32_t& height);
  virtual void TextChanged() {}
  void RequestAlign();
  void SetBoundsFromWindow(const TRect& r);
  // The drag's steps: OnStartDrag; OnDragOver (without a handler nothing is accepted);
  // OnDragDrop; OnEndDrag. Coordinates are the control's client ones.
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
  virtual void DragDrop(TObject* source, int x, int y);
  virtual void DoEndDrag(TObject* target, int x, int y);

  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TFont FFont;
  TColor FColor = clWindow;
  bool FVisible = true;

 private:
  friend class TWinControl;
  void FontChanged(TObject*);
  void HandleMouseMessage(TMessage& message);
  // The new cursor reaches the screen when the mouse rests on this control.
  void CMCursorChanged();
  void NoteAnchors();
  // Anchored right or bottom and not aligned: the parent's size moves or stretches it.
  bool FollowsParentSize() const;
  // The running drag's share of the messages that reach `window`; true when taken.
  static bool DragMessage(HWND window, TMessage& message);
  static void DragStart(POINT at);
  static void DragMove(POINT at);
  static void DragFinish(bool drop);

  TAlign FAlign = alNone;
  TAnchors FAnchors = kDefaultAnchors;
  TSizeConstraints FConstraints;
  bool FAutoSize = false;
  bool FEnabled = true;
  std::string FText;
  bool FParentFont = true;
  bool FParentColor = false;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TPopupMenu* FPopupMenu = nullptr;
  TCursor FCursor = crDefault;
  TBasicAction* FAction = nullptr;
  bool FMouseInside = false;
  TDragMode FDragMode = dmManual;
  TDragKind FDragKind = dkDrag;
  // The bounds and the parent's client size when they were last set by hand: anchoring keeps
  // the distances these give.
  TRect FAnchorBounds{};
  TPoint FAnchorParentSize{};
  bool FAligning = false;
};

class TWinControl : public TControl {
 public:
  CLASS_INFO(TWinControl, TControl)
  PUBLISHED_PROPERTIES()
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  void RecreateWnd();
  // The control whose window this is, or nullptr.
  static TWinControl* FindControl(HWND hwnd);

  int32_t ControlCount() const { return static_cast<int32_t>(FControls.size()); }
  TControl* Controls(int32_t index) const { return FControls.at(static_cast<size_t>(index)); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;
  // The visible, enabled child under the client point (graphic controls first as they lie above).
  TControl* ControlAtPos(TPoint p, bool allowDisabled) const;
  // Sends the message to every child.
  void Broadcast(TMessage& message);
  void NotifyControls(UINT msg);

  int32_t TabOrder() const;
  void SetTabOrder(int32_t order);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value) { FTabStop = value; }
  // The windowed children in Tab order.
  std::vector<TWinControl*> TabList() const { return FTabList; }
  // Every focusable descendant in Tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // With checkTabStop a radio group counts once: see RadioGroupStop.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  // Radio buttons that uncheck each other form a group among the windowed controls of one
  // parent. The keyboard takes a group as one tab stop and moves within it by the arrow keys.
  // A button of a group says which controls of its parent share its group (itself included),
  // whether it is checked, and checks itself as a click does; other controls belong to no group.
  virtual bool InRadioGroupWith(const TWinControl& other) const {
    (void)other;
    return false;
  }
  virtual bool RadioChecked() const { return false; }
  virtual void CheckRadio() {}
  // Where Tab stops in this control's radio group: its checked button, else its first, of those
  // that can take the focus; nullptr for a control of no group, or a group no member of which is
  // a tab stop.
  TWinControl* RadioGroupStop() const;
  // Focuses and checks the next (or previous) button of this control's radio group, round the
  // group; false for a control of no group.
  bool SelectNextInRadioGroup(bool goForward);
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;

  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  void Realign();
  // How many children the realigning of any parent has looked at so far: tests judge by it how
  // that work grows with a parent's children.
  static uint64_t ChildrenRealigned();

  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  // Draws the control and its children into dc at (x, y).
  void PaintTo(HDC dc, int x, int y);
  // What a standard control's background is filled with; it follows Color.
  TBrush* Brush() { return &FBrush; }

  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter, OnExit;

  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

 protected:
  virtual void CreateParams(TCreateParams& params);
  // Makes the window a standard control of the named window class ("EDIT", "LISTBOX"...): its
  // procedure becomes the default handler, so unhandled messages get the control's own behaviour.
  static void CreateSubClass(TCreateParams& params, const char* controlClassName);
  // Whether the window is a standard control that draws itself.
  bool IsStandardControl() const { return FDefWndProc && FDefWndProc != &DefWindowProc; }
  // Sets a property the window takes only as it is made (a style): a change makes it anew.
  template <typename T>
  void SetAndRecreate(T& field, T value) {
    if (value == field) return;
    field = value;
    RecreateWnd();
  }
  // Sets an orientation: a change turns the control (width and height change places, except
  // while form data is read) and makes its window anew.
  template <typename T>
  void SetOrientationAndTurn(T& field, T value) {
    if (value == field) return;
    field = value;
    if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
    RecreateWnd();
  }
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  virtual void CreateHandle();
  void DestroyHandle();
  virtual void AlignControls(TControl* control, TRect& rect);
  virtual void AdjustClientRect(TRect& rect) { (void)rect; }
  virtual void PaintWindow(HDC dc);
  void PaintControls(HDC dc);
  void PaintHandler(TMessage& message);
  // The window's rectangle in its parent's client coordinates (the screen's for a top-level one).
  TRect WindowBounds() const;
  // A form's background is painted when it is erased, as the class library does, so that a
  // procedure that answers the erase (a skin's background, a logo) is not painted over.
  virtual bool ErasesBackground() const { return false; }
  virtual bool DoKeyDown(WORD& key, TShiftState shift);
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void UpdateShowing();
  void Loaded() override;
  // A key that reached the focused control before it is handled: shortcuts, then dialog keys.
  virtual void CNKeyDown(TMessage& message);
  virtual void CNChar(TMessage& message);
  virtual void CMDialogKey(TMessage& message) { Broadcast(message); }
  virtual void CMDialogChar(TMessage& message) { Broadcast(message); }
  // With AutoSize: the size that fits the visible children, or false to keep the present one.
  virtual bool CanAutoSize(int32_t& newWidth, int32_t& newHeight);
  void DoAutoSize();
  // Takes the window's text (a standard control's, changed by the user) into Text; it needs no
  // trip back to the window.
  void TextFromWindow();

  HWND FHandle = nullptr;
  WNDPROC FDefWndProc = nullptr;
  std::vector<TControl*> FControls;  // in creation order

 private:
  friend class TControl;
  static LRESULT ControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void DoAlign();
  void ApplyAnchors();
  // Counts the child (change 1) or stops counting it (-1) among the aligned children and those that
  // follow this control's size.
  void CountAlignment(const TControl* control, int32_t change);
  // CM_MOUSEENTER and CM_MOUSELEAVE as the mouse moves from window to window.
  void TrackMouseOver(TMessage& message);
  void DeliverToControl(TControl* control, TMessage& message);
  // A notification from a child window goes back to the control it concerns as CN_...
  void ReflectToChild(HWND from, TMessage& message);
  // The answer to a standard control's colour question: Font.Color on Color.
  void ControlColors(TMessage& message);
  // The steps of Dispatch, one a message.
  void WMPaint(TMessage& message);
  void WMEraseBkgnd(TMessage& message);
  void WMWindowPosChanged(TMessage& message);
  void WMNCDestroy(TMessage& message);
  void WMSetFocus(TMessage& message);
  void WMSetCursor(TMessage& message);
  void WMKeyDown(TMessage& message);
  void WMKeyUp(TMessage& message);
  void WMChar(TMessage& message);
  void CMFontOrColorChanged(TMessage& message);
  void WMSetText(TMessage& message);
  void CMTextChanged(TMessage& message);
  void CMVisibleChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);

  bool FTabStop = false;
  std::vector<TWinControl*> FTabList;
  int FAlignLevel = 0;
  int32_t FAlignedCount = 0, FAnchoredCount = 0;  // children with an Align, and those FollowsParentSize
  TPoint FLastClientSize{};
  TBrush FBrush;
  TControl* FMouseControl = nullptr;  // the graphic child the mouse is over or captured by
  bool FMouseCaptured = false;
  bool FCapturedInside = false;  // the mouse is over the graphic child that holds it
  bool FTextFromWindow = false;  // the window's text is being copied into Text
};

// A control without a window of its own: its parent paints it through Paint on Canvas.
class TGraphicControl : public TControl {
 public:
  CLASS_INFO(TGraphicControl, TControl)
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* Canvas() { return FCanvas.get(); }

  void Dispatch(TMessage& message) override;

 protected:
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> FCanvas;
};

// A windowed control that draws itself through Paint on Canvas.
class TCustomControl : public TWinControl {
 public:
  CLASS_INFO(TCustomControl, TWinControl)
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() { return FCanvas.get(); }

 protected:
  void PaintWindow(HDC dc) override;
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> FCanvas;
};

// The character after '&' in a caption ("&&" is a literal '&'), or 0.
char GetHotkey(const std::string& caption);
// Caption with the accelerator marks removed.
std::string StripHotkey(const std::string& caption);
// Registers the controls with the class registry (start-up of this unit).
void RegisterControlClasses();

// The mouse as the system sets it up.
class TMouse {
 public:
  // Lines one notch of the wheel scrolls (the system's setting, read each time as it may change);
  // 0 or less asks for a scroll by the delta itself.
  int32_t WheelScrollLines() const;
};
extern TMouse* Mouse;

// A foreign window's procedure replaced by a method (the window need not be a control of ours):
// the method sees every message first and hands on what it leaves through CallSaved. Destroying
// the subclass gives the saved procedure back, but only while the window's procedure is still
// ours (a later subclass on top keeps its link); when the window goes first, the link ends with
// its WM_NCDESTROY. A fixed number of windows can be subclassed at once; more raise EOSError.
class TWindowSubclass {
 public:
  TWindowSubclass(HWND window, TEvent<void(TMessage&)> method);
  ~TWindowSubclass();
  TWindowSubclass(const TWindowSubclass&) = delete;
  TWindowSubclass& operator=(const TWindowSubclass&) = delete;
  HWND Handle() const { return FWindow; }
  WNDPROC SavedProc() const { return FSaved; }
  // The saved procedure's answer to the message (0 once the window is gone).
  void CallSaved(TMessage& message) const;

  // The slot table's entry point; not for callers.
  static LRESULT Dispatch(int slot, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  HWND FWindow = nullptr;
  WNDPROC FSaved = nullptr;
  WNDPROC FProc = nullptr;
  int FSlot = -1;
  TEvent<void(TMessage&)> FMethod;
};
