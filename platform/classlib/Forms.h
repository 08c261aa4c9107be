// Forms and the application: TCustomForm/TForm (a top-level window or MDI child made from its
// form data), TApplication (the message loop, modal loops, shortcuts, hints, exceptions),
// TScreen (forms, cursors, monitors) and THintWindow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Controls.h"

class TIcon;
class TMainMenu;
class TMenuBar;
class TMenuItem;
class TTimer;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = uint32_t;  // bit i = TBorderIcon i
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag : uint32_t { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsActivated = 16 };

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
// A key message (WM_KEYDOWN or WM_SYSKEYDOWN, its key and flags) before the form's shortcuts.
using TShortCutEvent = TEvent<void(TMessage& Msg, bool& Handled)>;

class TCustomForm : public TWinControl {
 public:
  CLASS_INFO(TCustomForm, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // Makes a form of class T and reads its form data (the RCDATA resource named like the class,
  // when there is one), then runs OnCreate. Forms are always made this way.
  template <typename T>
  static T* Create(TComponent* owner) {
    auto* form = new T(owner);
    form->InitializeForm();
    return form;
  }
  void InitializeForm();

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons v);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle v);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition v) { FPosition = v; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState v);
  uint32_t FormState = 0;

  void SetVisible(bool value) override;
  void Show() {
    SetVisible(true);
    BringToFront();
  }
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the handler that asked has returned.
  void Release();
  virtual int32_t ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }

  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  void SetFocus() override;
  void SetFocusedControl(TWinControl* control);
  void DefocusControl(TWinControl* control, bool removing);
  // Another control is pressed or focused: the focused control hears it (CM_CANCELMODE, LParam
  // the other control) and closes what it keeps open, a drop-down list for one.
  void SendCancelMode(TControl* sender);
  bool Active() const { return FActive; }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool v) { FKeyPreview = v; }
  TCanvas* Canvas() { return FCanvas.get(); }
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* menu);
  // The plain bar that shows Menu, or nullptr without a menu.
  TMenuBar* MenuBar() const { return FMenuBar; }
  // The menu's items, then the action lists the form owns.
  virtual bool IsShortCut(TShortCut shortCut);
  // A key message: OnShortCut first, then the shortcut of its key with the keys held now.
  bool IsShortCutMessage(TMessage& keyMessage);
  TShortCutEvent OnShortCut;
  // The form's own icon; empty means the application's.
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(TIcon* icon);

  // MDI: the window manager's client window and the children in its activation order, the
  // most recently activated first.
  HWND ClientHandle() const { return FClientHandle; }
  int32_t MDIChildCount() const { return static_cast<int32_t>(MDIChildList().size()); }
  TCustomForm* MDIChildren(int32_t index) const { return MDIChildList().at(static_cast<size_t>(index)); }
  TCustomForm* ActiveMDIChild() const;
  void Tile();
  void Cascade();
  void Next();
  // The menu item under which an MDI frame lists its shown children, after a separator when it
  // has items of its own: "&1 Caption" and on, the active one checked; a click activates it.
  TMenuItem* WindowMenu() const { return FWindowMenu; }
  void SetWindowMenu(TMenuItem* item);

  TNotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint, OnDestroy;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void KeyDown(WORD& key, TShiftState shift) override { TWinControl::KeyDown(key, shift); }
  void KeyPress(char& key) override { TWinControl::KeyPress(key); }
  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  TRect ClientRect() const override;
  void SetClientSize(int32_t width, int32_t height) override;
  void SetClientWidth(int32_t width);
  void SetClientHeight(int32_t height);

 protected:
  void CreateParams(TCreateParams& params) override;
  bool ErasesBackground() const override { return true; }
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow(HDC dc) override;
  // The MDI client takes what the aligned controls leave.
  void AlignControls(TControl* control, TRect& rect) override;
  void CMDialogKey(TMessage& message) override;
  void CMDialogChar(TMessage& message) override;
  virtual void DoClose(TCloseAction& action);
  virtual void DoShow();
  virtual void Activate();
  virtual void Deactivate();
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void TextChanged() override;

 private:
  friend class TApplication;
  TCustomForm* MDIParent() const;
  std::vector<TCustomForm*> MDIChildList() const;
  // Makes this MDI child the active one of its frame (first in the list, on top).
  void MDIActivate();
  void ApplyPosition();
  void SetActive(bool active);
  void CloseModal();
  // The frame's window menu lists its children anew; WindowMenuClick activates the chosen one.
  void UpdateWindowMenu();
  void WindowMenuClick(TObject* sender);
  void UpdateParentWindowMenu();

  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TModalResult FModalResult = mrNone;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  bool FActive = false;
  bool FKeyPreview = false;
  bool FReleasing = false;
  std::unique_ptr<TCanvas> FCanvas;
  TMainMenu* FMenu = nullptr;
  TMenuBar* FMenuBar = nullptr;
  HWND FClientHandle = nullptr;
  TPoint FLoadedClientSize{-1, -1};
  std::unique_ptr<TIcon> FIcon;
  TMenuItem* FWindowMenu = nullptr;
  std::vector<TMenuItem*> FWindowMenuItems;
};

class TForm : public TCustomForm {
 public:
  CLASS_INFO(TForm, TCustomForm)
  using TCustomForm::TCustomForm;
};

// A window whose children may reach beyond it: scroll bars of the window appear when they do
// and move the children. A scroll position belongs to each axis, in pixels.
class TScrollBox : public TWinControl {
 public:
  CLASS_INFO(TScrollBox, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TScrollBox(TComponent* owner);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle v);
  TPoint ScrollPos() const { return FScrollPos; }
  // Moves the view to the position, within what the children need.
  void ScrollTo(int32_t x, int32_t y);

 protected:
  void CreateParams(TCreateParams& params) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void Dispatch(TMessage& message) override;

 private:
  // How far the children reach from the unscrolled origin.
  TPoint Extent() const;
  void UpdateScrollBars();
  void Scroll(int bar, UINT code);

  TFormBorderStyle FBorderStyle = bsSingle;
  TPoint FScrollPos{0, 0};
  bool FUpdating = false;
};

// A small window showing a hint text near the mouse.
class THintWindow : public TCustomControl {
 public:
  CLASS_INFO(THintWindow, TCustomControl)
  explicit THintWindow(TComponent* owner);
  virtual TRect CalcHintRect(int32_t maxWidth, const std::string& hint);
  virtual void ActivateHint(const TRect& rect, const std::string& hint);
  void ReleaseHandle();

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
};
using THintWindowClass = THintWindow* (*)(TComponent* owner);

// What a hint is about to show: the control under the mouse, where the cursor is, the window's
// rectangle; a handler may change the text or refuse the hint.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint CursorPos{};
  TRect CursorRect{};
};
using TShowHintEvent = TEvent<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;

using TMessageEvent = TEvent<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = TEvent<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
 public:
  CLASS_INFO(TApplication, TComponent)
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  void Initialize();
  // Makes a form of class T owned by the application; the first becomes the main form.
  template <typename T>
  void CreateForm(T*& reference) {
    reference = TCustomForm::Create<T>(this);
    if (!FMainForm) FMainForm = reference;
  }
  void Run();
  void ProcessMessages();
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  TCustomForm* MainForm() const { return FMainForm; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& v) { FTitle = v; }
  void HandleException(TObject* sender);
  // A message box with the exception's text under the application's title.
  void ShowException(const std::exception& e);
  // A message box over the main form; the caption defaults to the application's title.
  int32_t MessageBox(const std::string& text, const std::string& caption, UINT flags);
  // Keys reaching a control pass here first: shortcuts and dialog keys.
  bool IsShortCut(MSG& msg);

  // Message hook: a new handler keeps the previous one and may call it (chainable).
  TMessageEvent OnMessage;
  TExceptionEvent OnException;
  TNotifyEvent OnIdle;

  // Hints.
  int32_t HintPause = 500;
  int32_t HintHidePause = 2500;
  int32_t HintShortPause = 50;
  THintWindowClass HintWindowClass = nullptr;
  // A new class takes effect with the next hint (the current window goes).
  void SetHintWindowClass(THintWindowClass windowClass);
  TShowHintEvent OnShowHint;
  bool ShowHint = true;
  void ActivateHint(TPoint cursorPos);
  void CancelHint();
  THintWindow* HintWindow() const { return FHintWindow.get(); }

  // Forms shown modally right now, innermost last.
  int32_t ModalLevel() const { return FModalLevel; }

  // The application's own hidden window, made on first use; it hears WM_SIZE with
  // SIZE_MINIMIZED when the application is minimized and SIZE_RESTORED when it is restored, and
  // may be subclassed.
  HWND Handle();
  // Minimizes the main form and tells the application's window.
  void Minimize();
  void Restore();
  bool ShowMainForm = true;
  // The program's icon, shown by forms without one of their own.
  TIcon* Icon() const { return FIcon.get(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TCustomForm;
  bool ProcessMessage(MSG& msg);
  bool IsKeyMsg(MSG& msg);
  void Idle();
  void HintTimerExpired(TObject*);
  void StopHint();

  TCustomForm* FMainForm = nullptr;
  std::string FTitle;
  bool FTerminated = false;
  bool FHandlingException = false;
  int32_t FModalLevel = 0;
  std::unique_ptr<THintWindow> FHintWindow;
  std::unique_ptr<TTimer> FHintTimer;
  TControl* FHintControl = nullptr;
  HWND FHandle = nullptr;
  std::unique_ptr<TIcon> FIcon;
};

// A hidden window whose messages go to `method`; DeallocateHWnd destroys it. Messages the method
// leaves with no result are answered 0.
HWND AllocateHWnd(TEvent<void(TMessage& Message)> method);
void DeallocateHWnd(HWND window);

struct TMonitor {
  int32_t MonitorNum = 0;
  TRect BoundsRect{}, WorkareaRect{};
  bool Primary = false;
  int32_t Left() const { return BoundsRect.left; }
  int32_t Top() const { return BoundsRect.top; }
  int32_t Width() const { return BoundsRect.right - BoundsRect.left; }
  int32_t Height() const { return BoundsRect.bottom - BoundsRect.top; }
};

class TScreen : public TComponent {
 public:
  CLASS_INFO(TScreen, TComponent)
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  int32_t Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int32_t Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  int32_t PixelsPerInch() const;
  TRect WorkAreaRect() const;
  int32_t WorkAreaWidth() const { return WorkAreaRect().right - WorkAreaRect().left; }
  int32_t WorkAreaHeight() const { return WorkAreaRect().bottom - WorkAreaRect().top; }
  int32_t MonitorCount() const { return static_cast<int32_t>(Monitors().size()); }
  std::vector<TMonitor> Monitors() const;
  TMonitor MonitorFromWindow(HWND hwnd) const;

  int32_t FormCount() const { return static_cast<int32_t>(FForms.size()); }
  TCustomForm* Forms(int32_t index) const { return FForms.at(static_cast<size_t>(index)); }
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

  // crHourGlass and the other standard cursors, and any added under a positive number.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  HCURSOR Cursors(TCursor index) const;
  void SetCursors(TCursor index, HCURSOR cursor);

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);

  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
  std::vector<std::pair<TCursor, HCURSOR>> FCursors;
};

// The program's one application and screen, made by InitializeForms and freed by FinalizeForms.
extern TApplication* Application;
extern TScreen* Screen;
// Start-up and shut-down of the class library's visual half: registers its classes, makes the
// application and the screen, and hooks the thread layer's wake-up into the message loop.
void InitializeForms();
void FinalizeForms();
// The form a window belongs to (its own or its nearest parent's), or nullptr.
TCustomForm* GetParentForm(TControl* control);
void RegisterFormClasses();
