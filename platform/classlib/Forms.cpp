/*
 * Runs a program's windows: forms, plain, modal or MDI, a scrolling box, hint windows, the
 * application's message loop and the screen's lists of forms and cursors. InitializeForms makes
 * the global Screen and Application first; forms enter Screen's list as they are constructed and
 * find their MDI frame through Application's main form. InitializeForm fills a form from its form
 * data, SetVisible creates, places and shows its window, and Dispatch then answers that window's
 * messages. Those are fetched by TApplication, which offers keys to controls before dispatching
 * them and turns exceptions into a message box. Modal forms run the same fetching step in a loop
 * of their own.
 */
#include "platform/classlib/Forms.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/classlib/CheckLst.h"
#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/ImgList.h"
#include "platform/classlib/Mask.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/GdiPlus.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/RuntimeHooks.h"
#include "platform/runtime/Threads.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/StdControls.h"

// A FormState bit of this file's own: the form was placed by its Position once.
constexpr uint32_t kPlaced = 0x100;

// Null before InitializeForms and again after FinalizeForms, which is why much of the code here
// tests them before use.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Command numbers from here up name MDI children in the frame's WM_COMMAND; no menu uses them.
constexpr UINT kFirstMDIChildId = 0xFF00;

// Set by TApplication::Initialize to the thread that calls it; the wake-up below is posted there.
DWORD gMainThreadId = 0;

// WM_NULL does nothing itself, but its arrival ends the WaitMessage in Idle. Once the queue is
// empty again, Idle comes round to CheckSynchronize and runs what other threads have queued.
void WakeMainThreadLoop() { PostThreadMessage(gMainThreadId, WM_NULL, 0, 0); }

// The form data stored for a form class, where the program's resources hold it; an empty text
// when the class has none.
std::string_view FormDataOf(const std::string& className) {
  // The resource carries the name of the form's class. The text returned is a view into the loaded
  // resource, not a copy, and its length comes from SizeofResource because no terminating zero is
  // promised.
  HRSRC res = FindResource(HInstance, className, RT_RCDATA);
  if (!res) return {};
  const auto* data = static_cast<const char*>(LockResource(LoadResource(HInstance, res)));
  return data ? std::string_view(data, SizeofResource(HInstance, res)) : std::string_view();
}

// A modal form that handed over to another modal form hid itself while the windows below were
// still disabled, so its hiding left no window active. The window the user came from gets the
// activation back; without it the keyboard has nowhere to go and the first click only activates.
void RestoreActiveWindow(HWND previous) {
  // Does nothing while some window of this thread is active, or when the earlier one has gone, is
  // hidden or is disabled.
  if (GetActiveWindow() || !IsWindow(previous) || !IsWindowVisible(previous) || !IsWindowEnabled(previous)) return;
  SetActiveWindow(previous);
}

}  // namespace

TCustomForm* GetParentForm(TControl* control) { return control ? control->GetParentForm() : nullptr; }

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TCanvas>()), FIcon(std::make_unique<TIcon>()) {
  // A new form is hidden, 320 by 240 at (100, 100). The fields are written directly, as there is
  // no window yet to move or hide.
  FVisible = false;
  FLeft = 100;
  FTop = 100;
  FWidth = 320;
  FHeight = 240;
  SetColor(clBtnFace);
  SetParentFont(false);
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // Marked before OnDestroy runs, so that code reached from the handler can already see that the
  // form is going.
  FComponentState.Include(csDestroying);
  // Fired first, while the form's components, menu bar and window still exist for the handler to
  // use.
  if (OnDestroy) OnDestroy(this);
  UnregisterGlobalRoot(this);
  // From here on, walks over Screen's forms, as in ShowModal and UpdateWindowMenu, no longer meet
  // this form.
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
  // The bar has no owner that would delete it. The pointer is cleared because Dispatch tests it,
  // and messages still arrive while the window is destroyed.
  delete FMenuBar;
  FMenuBar = nullptr;
  // Deletes the items this form added to its window menu and withdraws its free notification.
  SetWindowMenu(nullptr);
  TCustomForm* frame = FFormStyle == fsMDIChild ? MDIParent() : nullptr;
  DestroyHandle();
  // The frame's window menu forgets the child that went.
  if (frame && !frame->ComponentState().Contains(csDestroying)) frame->UpdateWindowMenu();
}

// The order matters: the form data is read first, then the form becomes visible to references from
// other forms, an MDI child is shown, and OnCreate runs last with all components in place. A class
// without form data just skips the reading.
void TCustomForm::InitializeForm() {
  FormState |= fsCreating;
  const std::string_view text = FormDataOf(ClassName());
  if (!text.empty()) TReader::ReadRootComponent(this, text);
  RegisterGlobalRoot(this);
  // An MDI child with a frame is shown whatever its data says. Clearing FVisible first keeps
  // SetVisible from taking the call as a repetition.
  if (FFormStyle == fsMDIChild && MDIParent()) {
    FVisible = false;
    SetVisible(true);
  }
  if (OnCreate) OnCreate(this);
  FormState &= ~fsCreating;
}

// During loading SetVisible only recorded the wish. It is taken out of FVisible here, so the form
// stays hidden while the inherited step and the resizing run, and is acted on at the end.
void TCustomForm::Loaded() {
  bool visible = FVisible;
  FVisible = false;
  TWinControl::Loaded();
  // A coordinate of -1 means that the data did not give it. With ClientWidth = 400 alone, the pair
  // is (400, -1) and the height stays as it is. The field is reset so that the size is applied
  // once.
  TPoint size = FLoadedClientSize;
  FLoadedClientSize = {-1, -1};
  if (size.x >= 0 || size.y >= 0)
    SetClientSize(size.x >= 0 ? size.x : ClientWidth(), size.y >= 0 ? size.y : ClientHeight());
  // A form read as visible shows once it is complete.
  if (visible && FFormStyle != fsMDIChild) SetVisible(true);
}

// The frame is the application's main form, provided its style is fsMDIForm. Without such a frame
// the answer is null, and an fsMDIChild form gets an ordinary window.
TCustomForm* TCustomForm::MDIParent() const {
  if (FFormStyle != fsMDIChild || !Application) return nullptr;
  TCustomForm* main = Application->MainForm();
  return main && main != this && main->FFormStyle == fsMDIForm ? main : nullptr;
}

// Border style, border icons and form style are read by CreateParams, so a change shows only in a
// window created after it.
void TCustomForm::SetBorderStyle(TFormBorderStyle v) { SetAndRecreate(FBorderStyle, v); }

void TCustomForm::SetBorderIcons(TBorderIcons v) { SetAndRecreate(FBorderIcons, v); }

void TCustomForm::SetFormStyle(TFormStyle v) { SetAndRecreate(FFormStyle, v); }

// For a form without a window, or a hidden one, the state is just remembered; SetVisible picks the
// matching show command later.
void TCustomForm::SetWindowState(TWindowState v) {
  FWindowState = v;
  if (!HandleAllocated() || !FVisible) return;
  ShowWindow(FHandle, v == wsMaximized ? SW_SHOWMAXIMIZED : v == wsMinimized ? SW_SHOWMINIMIZED : SW_RESTORE);
}

// The inherited style bits are replaced, not extended. ClientRect also calls this merely to
// measure the frame, so it can run several times for one window.
void TCustomForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style = WS_CLIPCHILDREN;
  params.ExStyle = 0;
  switch (FBorderStyle) {
    case bsNone:
      params.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow:
      params.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      params.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  // Bit i stands for the icon of value i, so the default 7 = 1 | 2 | 4 has system menu, minimize
  // and maximize. The two boxes are added only along with the system menu, and a bsDialog form
  // does not get them.
  if (FBorderStyle != bsNone && (FBorderIcons & (1u << biSystemMenu))) {
    params.Style |= WS_SYSMENU;
    if (FBorderStyle != bsDialog) {
      if (FBorderIcons & (1u << biMinimize)) params.Style |= WS_MINIMIZEBOX;
      if (FBorderIcons & (1u << biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (FFormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  params.WndParent = nullptr;
  if (TCustomForm* parent = MDIParent()) {
    // The child's parent is the frame's client window, which CreateWnd makes, so the frame's
    // window has to exist first. WS_POPUP is removed because Windows does not allow it together
    // with WS_CHILD.
    parent->HandleNeeded();
    params.Style = (params.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
    params.ExStyle |= WS_EX_MDICHILD;
    params.WndParent = parent->FClientHandle;
  } else if (Parent()) {
    // A form placed inside another window is a child window of it.
    params.Style = (params.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
    params.WndParent = Parent()->Handle();
  }
}

void TCustomForm::CreateWnd() {
  // The form's own window comes first, since the MDI client window is created as its child.
  TWinControl::CreateWnd();
  if (FFormStyle != fsMDIForm) return;
  CLIENTCREATESTRUCT ccs;
  // Windows numbers the MDI children upwards from this value, and the numbers arrive in the
  // frame's WM_COMMAND.
  ccs.idFirstChild = kFirstMDIChildId;
  RECT r;
  GetClientRect(FHandle, &r);
  // Fills the whole client area to begin with; AlignControls later shrinks it to what the aligned
  // controls leave free.
  FClientHandle = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                 r.right, r.bottom, FHandle, nullptr, HInstance, &ccs);
  if (!FClientHandle) throw EOSError("Error creating the MDI client window of " + Name());
}

void TCustomForm::DestroyWnd() {
  // The children's windows go with the client's: their forms let go of them first.
  for (TCustomForm* child : MDIChildList()) child->DestroyHandle();
  if (FClientHandle) DestroyWindow(FClientHandle);
  // Cleared before the form's own window goes, so that DefaultHandler stops passing messages to
  // DefFrameProc with a client that no longer exists.
  FClientHandle = nullptr;
  TWinControl::DestroyWnd();
}

TRect TCustomForm::ClientRect() const {
  if (FHandle) return TWinControl::ClientRect();
  // Before the window exists the frame its style will get is taken off the bounds.
  TCreateParams p;
  const_cast<TCustomForm*>(this)->CreateParams(p);
  RECT frame{0, 0, 0, 0};
  // Starting from an empty rectangle, the result is the frame alone. If it comes out as (-8, -31,
  // 8, 8), a form of 320 by 240 has a client area of 304 by 201. The menu argument is FALSE
  // because the menu bar is a control inside the form.
  AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
  return Rect(0, 0, std::max(0, FWidth - (frame.right - frame.left)),
              std::max(0, FHeight - (frame.bottom - frame.top)));
}

// While loading, the frame may still change (BorderStyle read later): the client size asked for
// is applied once everything is read.
void TCustomForm::SetClientWidth(int32_t width) {
  if (ComponentState().Contains(csLoading))
    FLoadedClientSize.x = width;
  else
    SetClientSize(width, ClientHeight());
}

void TCustomForm::SetClientHeight(int32_t height) {
  if (ComponentState().Contains(csLoading))
    FLoadedClientSize.y = height;
  else
    SetClientSize(ClientWidth(), height);
}

// Grows or shrinks the bounds by the difference, which leaves the frame's share unchanged. A form
// of 320 by 240 with a client area of 304 by 201, asked for 400 by 300, becomes 416 by 339.
void TCustomForm::SetClientSize(int32_t width, int32_t height) {
  TRect client = ClientRect();
  SetBounds(FLeft, FTop, FWidth + width - client.right, FHeight + height - client.bottom);
}

void TCustomForm::ApplyPosition() {
  TCustomForm* centreOn = nullptr;
  // Only the centring positions move the form; the default case returns and leaves its bounds
  // alone.
  switch (FPosition) {
    case poMainFormCenter:
      centreOn = Application ? Application->MainForm() : nullptr;
      break;
    case poOwnerFormCenter:
      centreOn = dynamic_cast<TCustomForm*>(Owner());
      break;
    case poScreenCenter:
    case poDesktopCenter:
      break;
    default:
      return;
  }
  // Without a form to centre on, or when that form is this one, the screen is used. On a screen of
  // 1920 by 1080, a form of 320 by 240 lands at (800, 420).
  TRect area = centreOn && centreOn != this ? centreOn->BoundsRect() : Rect(0, 0, Screen->Width(), Screen->Height());
  SetBounds(area.left + (area.right - area.left - FWidth) / 2, area.top + (area.bottom - area.top - FHeight) / 2,
            FWidth, FHeight);
}

void TCustomForm::SetVisible(bool value) {
  // While the form data is read only the wish is stored; Loaded shows the form when everything is
  // in place.
  if (ComponentState().Contains(csLoading)) {
    FVisible = value;
    return;
  }
  // Hiding a hidden form does nothing. Showing goes ahead even when FVisible is already true, if
  // the window is missing or not really on the screen.
  if (value == FVisible && (!value || (HandleAllocated() && IsWindowVisible(FHandle)))) return;
  FVisible = value;
  if (value) {
    // Placed at its first showing, also when a child asked for its window before.
    const bool first = !(FormState & kPlaced);
    FormState |= kPlaced;
    // The window is created before ApplyPosition, so the form is centred with the size it has once
    // the window exists.
    HandleNeeded();
    if (first) ApplyPosition();
    // OnShow runs before the window appears, so what the handler changes is there at the first
    // painting.
    DoShow();
    int cmd = FWindowState == wsMaximized ? SW_SHOWMAXIMIZED : FWindowState == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(FHandle, cmd);
    if (FFormStyle == fsMDIChild) {
      // An MDI child is activated through the frame's client window, and the focus is then set by
      // hand to its active control or to the child itself.
      MDIActivate();
      ::SetFocus(FActiveControl && FActiveControl->CanFocus() ? FActiveControl->Handle() : FHandle);
    } else if (!Parent()) {
      // A form inside another window shows without taking the activation from it.
      SetActiveWindow(FHandle);
      // WM_ACTIVATE may have done this already; SetActive ignores a repeated state, so OnActivate
      // does not fire twice.
      SetActive(true);
    }
  } else {
    if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
    if (OnHide) OnHide(this);
  }
  UpdateParentWindowMenu();
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

// The flag is changed before anything else happens, because the focus change and the handlers may
// lead back here.
void TCustomForm::SetActive(bool active) {
  if (active == FActive) return;
  FActive = active;
  if (active) {
    if (Screen) Screen->FActiveForm = this;
    // A form that has no active control yet takes the one FindNextControl offers from the start.
    // The focus is moved before Activate, so OnActivate finds it in place.
    if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true, false);
    if (FActiveControl && FActiveControl->CanFocus())
      ::SetFocus(FActiveControl->Handle());
    else if (HandleAllocated())
      ::SetFocus(FHandle);
    Activate();
  } else {
    Deactivate();
  }
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// Only asks and closes nothing. MDI children come first, and the first refusal ends the round:
// neither the remaining children nor this form's own handler is asked. Without a handler the
// answer is yes.
bool TCustomForm::CloseQuery() {
  for (TCustomForm* child : MDIChildList())
    if (!child->CloseQuery()) return false;
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

// For a form that is not modal: ask CloseQuery, choose a default action, let OnClose change it,
// then carry it out.
void TCustomForm::Close() {
  if (FormState & fsModal) {
    // The modal loop closes the form once the handler that asked has returned.
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  // An MDI child is minimized by default if it has that icon, otherwise it stays open. To make it
  // go away, its OnClose has to choose another action, such as caFree.
  if (FFormStyle == fsMDIChild) action = (FBorderIcons & (1u << biMinimize)) ? caMinimize : caNone;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the program, whatever the action was, as long as it was not caNone.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide:
      Hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    case caFree:
      Release();
      break;
    default:
      break;
  }
}

// Deletion is put off by a posted message, so the form can be released from one of its own
// handlers, which still return into a living object. FReleasing keeps it to one message; a second
// could arrive after the form was deleted.
void TCustomForm::Release() {
  if (FReleasing) return;
  FReleasing = true;
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

int32_t TCustomForm::ShowModal() {
  // A form already showing, disabled, modal or an MDI child cannot be made modal. This is checked
  // before any state changes.
  if (FVisible || !Enabled() || (FormState & fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  FormState |= fsModal;
  // Noted before other windows are disabled and this one is shown, since both change which window
  // is active.
  HWND activeBefore = GetActiveWindow();
  // Every other window of the program that shows waits while this one is up. A hidden one is left
  // alone: it may be shown modally from inside this loop (a dialog handing over to the next), and
  // a window disabled here would then take keys but never the mouse.
  std::vector<HWND> disabled;
  for (int32_t i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    // Only windows that are still enabled go on the list, so nested modal forms undo just their
    // own work. If A has disabled the main form and opens B, B lists only A, and the main form
    // stays disabled after B ends. MDI children are left out, as disabling the frame already
    // blocks them.
    if (f != this && f->HandleAllocated() && IsWindowVisible(f->FHandle) && IsWindowEnabled(f->FHandle) &&
        f->FFormStyle != fsMDIChild) {
      EnableWindow(f->FHandle, FALSE);
      disabled.push_back(f->FHandle);
    }
  }
  // Above the program's stay-on-top forms while it runs, so that it is never hidden behind them.
  bool lift = false;
  for (int32_t i = 0; Screen && i < Screen->FormCount() && FFormStyle != fsStayOnTop; ++i) {
    TCustomForm* f = Screen->Forms(i);
    lift = lift || (f != this && f->FFormStyle == fsStayOnTop && f->HandleAllocated() && IsWindowVisible(f->FHandle));
  }
  // A destructor takes the window out of the topmost group again, so this happens on a normal
  // return and on an exception alike.
  struct TLift {
    TCustomForm* Form;
    bool On;
    ~TLift() {
      if (On && Form->HandleAllocated())
        SetWindowPos(Form->FHandle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  } lifted{this, lift};
  // Handle() creates the window here, so it is already topmost when Show brings it up.
  if (lift) SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ++Application->FModalLevel;
  // Reset before Show, so that a result set in OnShow counts: the loop is then never entered.
  FModalResult = mrNone;
  Show();
  try {
    // A button or Close only sets FModalResult. CloseModal then asks the form, and if it refuses
    // it puts mrNone back, which keeps the loop going. A terminated application counts as
    // mrCancel.
    while (FModalResult == mrNone) {
      Application->HandleMessage();
      if (Application->Terminated()) FModalResult = mrCancel;
      if (FModalResult != mrNone) CloseModal();
    }
  } catch (...) {
    // Restores the level, the flag and the disabled windows before passing the exception on;
    // otherwise the rest of the program would stay locked.
    --Application->FModalLevel;
    FormState &= ~fsModal;
    for (HWND w : disabled) EnableWindow(w, TRUE);
    throw;
  }
  --Application->FModalLevel;
  // Enabled before this form hides. If the others were still disabled at that moment, Windows
  // would find none of them to activate and could turn to another program.
  for (HWND w : disabled) EnableWindow(w, TRUE);
  Hide();
  SetActive(false);
  RestoreActiveWindow(activeBefore);
  FormState &= ~fsModal;
  return FModalResult;
}

// Decides whether a modal result stands. A refusal from CloseQuery or caNone from OnClose sets
// FModalResult back to mrNone. caFree only posts the release, so ShowModal can still hide the form
// and return its result.
void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone)
    FModalResult = mrNone;
  else if (action == caFree)
    Release();
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  // Null is allowed and clears the active control; any other control must lie inside this form and
  // cannot be the form itself.
  if (control && (!ContainsControl(control) || control == this))
    throw EInvalidOperation("Invalid control for the form's active control");
  SetReference(FActiveControl, control);
  // In an inactive form the choice is only remembered; SetActive or WM_SETFOCUS moves the focus
  // there later.
  if (control && FActive && control->CanFocus()) ::SetFocus(control->Handle());
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // For an MDI child this activates it through the frame's client; for other forms it does
  // nothing, and SetActiveWindow does the work.
  MDIActivate();
  if (FFormStyle != fsMDIChild) SetActiveWindow(Handle());
  ::SetFocus(FActiveControl && FActiveControl->CanFocus() ? FActiveControl->Handle() : Handle());
}

void TCustomForm::FocusControl(TWinControl* control) {
  // Checked first, so a refused call leaves the form's active control unchanged.
  if (!control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetActiveControl(control);
  if (HandleAllocated() && IsWindowVisible(FHandle)) ::SetFocus(control->Handle());
}

void TCustomForm::SendCancelMode(TControl* sender) {
  if (FFocusedControl && FFocusedControl != sender)
    FFocusedControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<intptr_t>(sender));
}

// Records where the focus went and tells the controls in a fixed order: cancel, exit for the old
// one, enter for the new one, then the message to the whole form. Returning early for the same
// control keeps exit and enter to one pair for each move.
void TCustomForm::SetFocusedControl(TWinControl* control) {
  MDIActivate();
  if (control == FFocusedControl) return;
  SendCancelMode(control);
  TWinControl* old = FFocusedControl;
  // Stored before the messages are sent, so that their handlers already see the new control.
  FFocusedControl = control;
  SetReference(FActiveControl, control);
  if (old) old->Perform(CM_EXIT);
  if (control) control->Perform(CM_ENTER);
  // Every control of the form hears where the focus went (a default button lights up or not).
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(control));
  // For a focus inside an MDI child, Screen's active form is left as it was.
  if (Screen && FFormStyle != fsMDIChild) Screen->FActiveForm = this;
}

// Pointers are cleared only when the control, or a container holding it, is being removed.
// Otherwise nothing changes and the form can return the focus to the same control later.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  if (removing && control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
  if (control->ContainsControl(FActiveControl)) FActiveControl = removing ? nullptr : FActiveControl;
}

// Empty for a form without an MDI client window. The result is a list made in advance, so
// DestroyWnd can destroy the children's windows while going through it.
std::vector<TCustomForm*> TCustomForm::MDIChildList() const {
  std::vector<TCustomForm*> list;
  if (!FClientHandle) return list;
  // The client keeps its children in activation order as their z-order.
  for (HWND w = GetWindow(FClientHandle, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(w)); form && form->FFormStyle == fsMDIChild)
      list.push_back(form);
  return list;
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (!FClientHandle) return nullptr;
  auto active = reinterpret_cast<HWND>(SendMessage(FClientHandle, WM_MDIGETACTIVE, 0, 0));
  return dynamic_cast<TCustomForm*>(FindControl(active));
}

// Does nothing for a form that has no MDI frame or no window, so callers need not check the style
// first.
void TCustomForm::MDIActivate() {
  TCustomForm* parent = MDIParent();
  if (parent && parent->FClientHandle && HandleAllocated())
    SendMessage(parent->FClientHandle, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(FHandle), 0);
}

void TCustomForm::Tile() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

void TCustomForm::Cascade() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Next() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDINEXT, 0, 0);
}

// The inherited step reduces rect to what the aligned controls leave over, and the MDI client gets
// exactly that. With a client area of 600 by 400 and a left panel 100 wide, it covers x from 100
// to 600.
void TCustomForm::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  if (FClientHandle)
    MoveWindow(FClientHandle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu == FMenu) return;
  // The free notification moves from the old menu to the new one, so Notification can drop FMenu
  // when the menu is destroyed before the form.
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = menu;
  if (menu) {
    menu->FreeNotification(this);
    if (!FMenuBar) {
      // The bar is part of the form's frame, not one of its components: it belongs to no owner.
      FMenuBar = new TMenuBar(nullptr);
      FMenuBar->SetParent(this);
      FMenuBar->SendToBack();
    }
    FMenuBar->SetMenu(menu);
  } else {
    delete FMenuBar;
    FMenuBar = nullptr;
  }
  // The bar takes space from the other controls or gives it back, so they have to be laid out
  // again.
  Realign();
}

// Looks in the form's menu, then in its own action lists, then in the MDI frame, and stops at the
// first that takes the shortcut. Zero stands for no shortcut and never matches.
bool TCustomForm::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  if (FMenu && FMenu->IsShortCut(shortCut)) return true;
  for (int32_t i = 0; i < ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(Components(i)); list && list->IsShortCut(shortCut)) return true;
  TCustomForm* parent = MDIParent();
  return parent && parent->IsShortCut(shortCut);
}

// Drops each pointer to a component that is going away; a control may be the active and the
// focused one at once, so the tests are independent.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FMenu) SetMenu(nullptr);
  if (component == FWindowMenu) {
    // The listed items went with it.
    FWindowMenu = nullptr;
    FWindowMenuItems.clear();
  }
  if (component == FActiveControl) FActiveControl = nullptr;
  if (component == FFocusedControl) FFocusedControl = nullptr;
}

// OnShortCut comes first, and when it reports the key as handled, menus and action lists are not
// searched.
bool TCustomForm::IsShortCutMessage(TMessage& keyMessage) {
  bool handled = false;
  if (OnShortCut) OnShortCut(keyMessage, handled);
  return handled || IsShortCut(ShortCut(static_cast<WORD>(keyMessage.WParam), KeyboardShiftState()));
}

// The form keeps its own icon object and changes only its content; null empties it.
void TCustomForm::SetIcon(TIcon* icon) {
  if (icon)
    FIcon->Assign(icon);
  else
    FIcon->SetHandle(nullptr);
}

// The frame's window menu lists the captions of its children, so a new caption calls for a new
// list.
void TCustomForm::TextChanged() { UpdateParentWindowMenu(); }

void TCustomForm::SetWindowMenu(TMenuItem* item) {
  if (item == FWindowMenu) return;
  if (FWindowMenu) {
    // The items this form added are deleted while their parent item is still known; the menu's own
    // items are not touched.
    for (TMenuItem* listed : FWindowMenuItems) delete listed;
    FWindowMenuItems.clear();
    FWindowMenu->RemoveFreeNotification(this);
  }
  FWindowMenu = item;
  if (FWindowMenu) {
    FWindowMenu->FreeNotification(this);
    UpdateWindowMenu();
  }
}

// Called whenever a child's visibility, caption or activation changes. A frame being destroyed is
// left alone, as its menu may be going too.
void TCustomForm::UpdateParentWindowMenu() {
  if (FFormStyle != fsMDIChild) return;
  if (TCustomForm* frame = MDIParent(); frame && !frame->ComponentState().Contains(csDestroying))
    frame->UpdateWindowMenu();
}

// Works out the entries the menu should show, brings the number of items into line with them, then
// writes each entry into its item.
void TCustomForm::UpdateWindowMenu() {
  if (!FWindowMenu) return;
  // In the order the children were made, as the screen keeps its forms.
  std::vector<TCustomForm*> children;
  if (Screen)
    for (int32_t i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      // Hidden children, children without a window and those being destroyed are not listed.
      if (f->FFormStyle == fsMDIChild && f->Visible() && f->HandleAllocated() && f->MDIParent() == this &&
          !f->ComponentState().Contains(csDestroying))
        children.push_back(f);
    }
  // A null Window marks the separator, which gets no click handler.
  struct TEntry {
    std::string Caption;
    HWND Window = nullptr;
    bool Checked = false;
  };
  std::vector<TEntry> entries;
  // Count includes the items added here earlier, so a larger number means that the menu has items
  // of its own and needs a separator. With 2 of its own and 3 added, 5 > 3 holds.
  const bool ownItems = FWindowMenu->Count() > static_cast<int32_t>(FWindowMenuItems.size());
  if (!children.empty() && ownItems) entries.push_back({"-"});
  TCustomForm* active = ActiveMDIChild();
  int32_t number = 0;
  for (TCustomForm* child : children) {
    // The third child, with caption Report, is listed as "&3 Report", the tenth as "10 Report".
    ++number;
    // Nine get an accelerator, as a window list does; the rest are listed without one.
    entries.push_back({(number <= 9 ? "&" + std::to_string(number) : std::to_string(number)) + " " + child->Caption(),
                       child->Handle(), child == active});
  }
  // The items are kept and changed in place: a click on one may activate a child, which lists
  // the children again while that item's click is still running.
  while (FWindowMenuItems.size() > entries.size()) {
    delete FWindowMenuItems.back();
    FWindowMenuItems.pop_back();
  }
  while (FWindowMenuItems.size() < entries.size()) {
    auto* item = new TMenuItem(nullptr);
    // New items are appended, which keeps the list after the items already in the menu.
    FWindowMenu->Add(item);
    FWindowMenuItems.push_back(item);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    TMenuItem* item = FWindowMenuItems[i];
    // Each field is written on every pass, because an item may have been the separator before and
    // stand for a child now, or the other way round.
    item->SetCaption(entries[i].Caption);
    item->SetChecked(entries[i].Checked);
    item->RadioItem = entries[i].Window != nullptr;
    item->Tag = reinterpret_cast<intptr_t>(entries[i].Window);
    item->OnClick = entries[i].Window ? TNotifyEvent::Bind<&TCustomForm::WindowMenuClick>(this) : TNotifyEvent();
  }
}

void TCustomForm::WindowMenuClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  // By its window, which a child that has gone no longer has.
  auto* child = dynamic_cast<TCustomForm*>(FindControl(reinterpret_cast<HWND>(item->Tag)));
  if (!child || child->MDIParent() != this) return;
  // A minimized window still counts as visible, so Show would return early; it has to be restored
  // separately.
  if (child->WindowState() == wsMinimized) ShowWindow(child->Handle(), SW_RESTORE);
  child->Show();
  child->MDIActivate();
}

// The canvas borrows the caller's device context just for the handler and lets go of it
// afterwards. Font and brush are set again at each painting, so changes made in OnPaint do not
// carry over.
void TCustomForm::PaintWindow(HDC dc) {
  FCanvas->SetHandle(dc);
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  if (OnPaint) OnPaint(this);
  FCanvas->SetHandle(nullptr);
}

void TCustomForm::CMDialogKey(TMessage& message) {
  // Tab moves the focus within the form, backwards with Shift. A nonzero result tells the sender
  // that the key was used.
  if (message.WParam == VK_TAB) {
    bool back = (static_cast<TShiftState>(message.LParam) & ssShift) != 0;
    SelectNext(FActiveControl, !back, true);
    message.Result = 1;
    return;
  }
  const bool arrow =
      message.WParam == VK_LEFT || message.WParam == VK_RIGHT || message.WParam == VK_UP || message.WParam == VK_DOWN;
  const bool plain = !(static_cast<TShiftState>(message.LParam) & (ssShift | ssAlt | ssCtrl));
  // Right and Down go forward in a group of radio buttons, Left and Up go back. When the active
  // control reports no such group, the key takes the inherited way.
  if (arrow && plain && FActiveControl &&
      FActiveControl->SelectNextInRadioGroup(message.WParam == VK_RIGHT || message.WParam == VK_DOWN)) {
    message.Result = 1;
    return;
  }
  TWinControl::CMDialogKey(message);
}

void TCustomForm::CMDialogChar(TMessage& message) { TWinControl::CMDialogChar(message); }

void TCustomForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_RELEASE:
      // The object is gone after this line, so the method returns without touching a member.
      delete this;
      return;
    case WM_CLOSE:
      // Not passed on to Windows, whose default would destroy the window at once; Close decides
      // what happens.
      Close();
      return;
    // Fills the background in the form's colour. The result 1 tells Windows that the erasing is
    // done.
    case WM_ERASEBKGND: {
      RECT r = ClientRect();
      HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
      FillRect(reinterpret_cast<HDC>(message.WParam), &r, brush);
      DeleteObject(brush);
      message.Result = 1;
      return;
    }
    // The low word holds the activation state; the high word, which says whether the window is
    // minimized, is masked off.
    case WM_ACTIVATE:
      DefaultHandler(message);
      if ((message.WParam & 0xFFFF) == WA_INACTIVE) CloseMenus();
      SetActive((message.WParam & 0xFFFF) != WA_INACTIVE);
      return;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked before comparing.
      // A key of 0 means the menu key without a letter and counts only if it was pressed alone.
      // What the bar does not take goes to the default.
      if ((message.WParam & 0xFFF0) == SC_KEYMENU && FMenuBar) {
        auto key = static_cast<char>(message.LParam);
        if ((key != 0 || MenuKeyPressedAlone()) && FMenuBar->KeyMenu(key)) return;
      }
      DefaultHandler(message);
      return;
    case WM_SETFOCUS:
      DefaultHandler(message);
      // A control whose window is going (the form takes the focus back from it) is not made anew.
      if (FActiveControl && FActiveControl != this && !(FActiveControl->ControlState & csDestroyingHandle) &&
          FActiveControl->CanFocus())
        ::SetFocus(FActiveControl->Handle());
      return;
    case WM_SIZE:
      DefaultHandler(message);
      // Follows what the user does with the frame. The field is set directly, since SetWindowState
      // would send another show command.
      FWindowState = message.WParam == SIZE_MAXIMIZED   ? wsMaximized
                     : message.WParam == SIZE_MINIMIZED ? wsMinimized
                                                        : wsNormal;
      return;
    case WM_MDIACTIVATE: {
      DefaultHandler(message);
      // Both the child losing the activation and the one gaining it get this message; LParam names
      // the gaining one. SetActive is not used, as it would make the child Screen's active form.
      bool active = reinterpret_cast<HWND>(message.LParam) == FHandle;
      if (active) UpdateParentWindowMenu();
      if (active == FActive) return;
      FActive = active;
      active ? Activate() : Deactivate();
      return;
    }
    default:
      TWinControl::Dispatch(message);
  }
}

void TCustomForm::DefaultHandler(TMessage& message) {
  // Messages from CM_BASE up are the framework's own and mean nothing to Windows.
  if (!FHandle || message.Msg >= CM_BASE) return;
  // A frame, an MDI child and a plain window each need their own default procedure. The child case
  // also checks the window's real style, because a form of style fsMDIChild without a frame has an
  // ordinary window.
  auto wParam = static_cast<WPARAM>(message.WParam);
  auto lParam = static_cast<LPARAM>(message.LParam);
  // The frame places its client itself (AlignControls), so its size change stays with the default.
  if (FClientHandle && message.Msg != WM_SIZE)
    message.Result = DefFrameProc(FHandle, FClientHandle, message.Msg, wParam, lParam);
  else if (FFormStyle == fsMDIChild && (GetWindowLongPtr(FHandle, GWL_EXSTYLE) & WS_EX_MDICHILD))
    message.Result = DefMDIChildProc(FHandle, message.Msg, wParam, lParam);
  else
    TWinControl::DefaultHandler(message);
}

// ---- TScrollBox

namespace {
constexpr int32_t kScrollLine = 8;
}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 41);
  SetParentColor(true);
}

void TScrollBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::SetBorderStyle(TFormBorderStyle v) { SetAndRecreate(FBorderStyle, v); }

// Controls are stored at their scrolled places, so the scroll position is added back. A control at
// Left -50, 200 wide, in a box scrolled by 60 reaches to 210. Hidden controls do not count, and an
// empty box gives (0, 0).
TPoint TScrollBox::Extent() const {
  TPoint extent{0, 0};
  for (TControl* c : FControls) {
    if (!c->Visible()) continue;
    extent.x = std::max(extent.x, c->Left() + c->Width() + FScrollPos.x);
    extent.y = std::max(extent.y, c->Top() + c->Height() + FScrollPos.y);
  }
  return extent;
}

// Each new layout may change the extent, so the bars are adjusted right after it.
void TScrollBox::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  UpdateScrollBars();
}

void TScrollBox::UpdateScrollBars() {
  // Changing the bars alters the client area and can cause another layout, which ends up here
  // again; the flag stops that circle.
  if (FUpdating || !HandleAllocated()) return;
  FUpdating = true;
  // Showing one bar narrows the client area, which may call for the other: twice settles it.
  for (int pass = 0; pass < 2; ++pass) {
    TPoint extent = Extent();
    for (int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      info.nMin = 0;
      // The maximum is inclusive. An extent of 500 gives a range of 0 to 499, and with a page of
      // 200 the bar stops at 499 - 200 + 1 = 300, the same limit that ScrollTo computes as 500 -
      // 200.
      info.nMax = std::max(0, (bar == SB_HORZ ? extent.x : extent.y) - 1);
      info.nPage = static_cast<UINT>(bar == SB_HORZ ? ClientWidth() : ClientHeight());
      info.nPos = bar == SB_HORZ ? FScrollPos.x : FScrollPos.y;
      SetScrollInfo(FHandle, bar, &info, TRUE);
    }
    // Scrolling to the current position looks idle, but it pulls the position back within the
    // limit when the content has shrunk or the box has grown.
    ScrollTo(FScrollPos.x, FScrollPos.y);
  }
  FUpdating = false;
}

void TScrollBox::ScrollTo(int32_t x, int32_t y) {
  TPoint extent = Extent();
  // When the content fits, the upper limit is 0 and the box returns to its start.
  x = std::clamp(x, 0, std::max(0, extent.x - ClientWidth()));
  y = std::clamp(y, 0, std::max(0, extent.y - ClientHeight()));
  // Controls move against the scrolling: going from position 10 to 30 gives -20, which shifts them
  // 20 pixels to the left.
  int32_t dx = FScrollPos.x - x, dy = FScrollPos.y - y;
  if (!dx && !dy) return;
  FScrollPos = {x, y};
  // The earlier value is put back afterwards, because UpdateScrollBars calls this with the flag
  // already set.
  bool updating = FUpdating;
  FUpdating = true;
  // Holds the layout back until all controls have moved; otherwise each move could realign the
  // others halfway through.
  DisableAlign();
  for (TControl* c : FControls) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  EnableAlign();
  FUpdating = updating;
  if (!HandleAllocated()) return;
  SetScrollPos(FHandle, SB_HORZ, x, TRUE);
  SetScrollPos(FHandle, SB_VERT, y, TRUE);
  Invalidate();
}

// Translates a scroll bar request into a position, with at as both the starting point and the
// result. The target needs no limit here, as ScrollTo applies it.
void TScrollBox::Scroll(int bar, UINT code) {
  bool horizontal = bar == SB_HORZ;
  TScrollSteps steps{kScrollLine, horizontal ? ClientWidth() : ClientHeight(), ScrollTrackPosition(FHandle, bar), 0,
                     horizontal ? Extent().x : Extent().y};
  int32_t at = horizontal ? FScrollPos.x : FScrollPos.y;
  if (!ScrollRequestTarget(code, at, steps, at)) return;
  if (horizontal)
    ScrollTo(at, FScrollPos.y);
  else
    ScrollTo(FScrollPos.x, at);
}

void TScrollBox::Dispatch(TMessage& message) {
  // The box's own bars send no window of theirs; a child's notification goes back to it.
  if ((message.Msg == WM_HSCROLL || message.Msg == WM_VSCROLL) && !message.LParam) {
    Scroll(message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(message.WParam));
    return;
  }
  TWinControl::Dispatch(message);
}

const TPropertyTable& TScrollBox::StaticProperties() {
  using C = TScrollBox;
  // Built at the first call and kept. The parent table supplies the inherited properties. The
  // setter is a lambda because Enum passes an int, which has to be cast to the enumeration.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TFormBorderStyle>(v)); },
              {"bsNone", "bsSingle"}, bsSingle);
  return table;
}

// ---- THintWindow

namespace {
// The window is 8 pixels wider than its text (a 1-pixel border, 4 before the text and 2 after)
// and 4 higher (the border and 2 above); the text starts at (4, 2) of the client area.
constexpr int32_t kHintExtraWidth = 8, kHintExtraHeight = 4;
constexpr POINT kHintTextAt{4, 2};
}  // namespace

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  FVisible = false;
  SetColor(clInfoBk);
}

// A free-standing popup above the other windows that does not take the activation, so a hint
// leaves the user's focus where it is.
void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = nullptr;
}

TRect THintWindow::CalcHintRect(int32_t maxWidth, const std::string& hint) {
  // The canvas of a bitmap gives a device context for measuring before the hint has a window.
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  HDC dc = measure.Canvas()->Handle();
  // As wide as the widest line (the text breaks at CR, LF and CR LF), at most maxWidth; as high
  // as the lines take once the longer ones are broken at words within that width.
  RECT widest{0, 0, 0, 0};
  DrawText(dc, hint.c_str(), -1, &widest, DT_CALCRECT | DT_NOPREFIX);
  // Text 100 pixels wide gives a window of 108. With maxWidth 300, text of 500 gives 300, and its
  // lines are then broken within 292.
  const int32_t width = std::min(maxWidth, static_cast<int32_t>(widest.right) + kHintExtraWidth);
  RECT lines{0, 0, std::max(width - kHintExtraWidth, 1), 0};
  DrawText(dc, hint.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return Rect(0, 0, width, static_cast<int32_t>(lines.bottom) + kHintExtraHeight);
}

// Text and bounds are set before the window is shown, without activating it. The repainting is
// needed when the window is already up with another text.
void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
  SetCaption(hint);
  SetBoundsRect(rect);
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  FVisible = true;
  Invalidate();
}

// The window is only hidden and is used again for the next hint.
void THintWindow::ReleaseHandle() {
  FVisible = false;
  if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clInfoBk);
  c->FillRect(ClientRect());
  c->Font()->SetColor(clInfoText);
  c->Brush()->SetStyle(bsClear);
  // The same width as in CalcHintRect, so the lines break where they were measured: a window of
  // 108 leaves 100 for the text.
  RECT text{kHintTextAt.x, kHintTextAt.y, kHintTextAt.x + Width() - kHintExtraWidth,
            kHintTextAt.y + Height() - kHintExtraHeight};
  const std::string caption = Caption();
  DrawText(c->Handle(), caption.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
}

// ---- TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner), FIcon(std::make_unique<TIcon>()) {}

TApplication::~TApplication() {
  FComponentState.Include(csDestroying);
  // The handle is cleared before the window is destroyed, so code running meanwhile does not find
  // a dying window in it.
  if (FHandle) DestroyWindow(std::exchange(FHandle, nullptr));
  FHintTimer.reset();
  FHintWindow.reset();
  DestroyComponents();
}

namespace {

constexpr const char* kUtilWindowClass = "TPUtilWindow";
constexpr const char* kApplicationClass = "TApplication";

// Allocated once and never freed, so the map is still there for windows released while the
// program's static objects are being destroyed.
std::map<HWND, TEvent<void(TMessage&)>>& UtilWindows() {
  static auto* windows = new std::map<HWND, TEvent<void(TMessage&)>>;
  return *windows;
}

LRESULT UtilWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = UtilWindows().find(hwnd);
  // The first messages arrive during CreateWindowEx, before AllocateHWnd has stored the method;
  // they get the default treatment.
  if (it == UtilWindows().end() || !it->second) return DefWindowProc(hwnd, msg, wParam, lParam);
  TMessage m{};
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  // A copy, because the method may call DeallocateHWnd and erase its own entry while it is
  // running.
  const TEvent<void(TMessage&)> method = it->second;
  method(m);
  return m.Result;
}

LRESULT ApplicationWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeHiddenWindow(const char* className, WNDPROC proc) {
  WNDCLASS wc{};
  // The window class is registered the first time it is needed; later windows share it.
  if (!GetClassInfo(nullptr, className, wc)) {
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClass(wc);
  }
  return CreateWindowEx(WS_EX_TOOLWINDOW, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

HWND AllocateHWnd(TEvent<void(TMessage& Message)> method) {
  HWND h = MakeHiddenWindow(kUtilWindowClass, &UtilWindowProc);
  if (h) UtilWindows()[h] = method;
  return h;
}

void DeallocateHWnd(HWND window) {
  if (!window) return;
  // Erased first, so the messages sent during destruction no longer reach the method, whose object
  // may be going as well.
  UtilWindows().erase(window);
  DestroyWindow(window);
}

HWND TApplication::Handle() {
  if (!FHandle) FHandle = MakeHiddenWindow(kApplicationClass, &ApplicationWindowProc);
  return FHandle;
}

void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
  SendMessage(Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_RESTORE);
  SendMessage(Handle(), WM_SIZE, SIZE_RESTORED, 0);
}

// Has to be called on the thread that runs the message loop, since wake-ups are posted to the
// thread noted here.
void TApplication::Initialize() { gMainThreadId = GetCurrentThreadId(); }

void TApplication::Run() {
  if (FMainForm && !FMainForm->Visible()) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

// False means that the queue was empty, and it is the caller's cue to idle. After an exception the
// answer is true, so the loop carries on with the next message.
bool TApplication::ProcessMessage(MSG& msg) {
  try {
    // Fetching may raise too: what a window procedure raised while the window system delivered
    // its events comes back here.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  } catch (...) {
    HandleException(this);
    return true;
  }
  if (msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  // Called before a handler can take the message, so keys that are used up later are seen here
  // too.
  NoteKeyMessage(msg.message, msg.wParam);
  try {
    bool handled = false;
    if (OnMessage) OnMessage(msg, handled);
    // A message is offered in turn to OnMessage, an open menu and the control the key belongs to.
    // Only one that nobody takes is translated and dispatched.
    if (!handled && !MenuLoopMessage(msg) && !IsKeyMsg(msg)) {
      if (msg.message == WM_MOUSEMOVE) ActivateHint(msg.pt);
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (...) {
    HandleException(this);
  }
  return true;
}

// Empties the queue without idling or waiting, so a long-running handler can call it to keep the
// windows alive.
void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle();
}

// Runs when no message is left: updates actions, calls OnIdle, runs calls queued by other threads,
// then sleeps until the next message. Termination is checked just before the sleep because any of
// these steps may have asked for it.
void TApplication::Idle() {
  try {
    for (TActionList* list : ActionLists()) list->UpdateActions();
    if (OnIdle) OnIdle(this);
    CheckSynchronize();
    if (!FTerminated) WaitMessage();
  } catch (...) {
    HandleException(this);
  }
}

// The flag ends the loops in this class and the modal loops, while WM_QUIT also reaches message
// loops run by other code.
void TApplication::Terminate() {
  FTerminated = true;
  PostQuitMessage(0);
}

// Goes up from the window that has the key to the first one backed by a control and lets that
// control decide; a nonzero answer means the key is used up. This way an inner window without a
// control of its own is served by its parent.
bool TApplication::IsKeyMsg(MSG& msg) {
  UINT m = msg.message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return false;
  for (HWND w = msg.hwnd; w; w = GetParent(w))
    if (TWinControl* control = TWinControl::FindControl(w))
      return control->Perform(CN_BASE + m, msg.wParam, msg.lParam) != 0;
  return false;
}

bool TApplication::IsShortCut(MSG& msg) { return IsKeyMsg(msg); }

// Must be called from within a catch block, since it rethrows the current exception to sort it by
// type.
void TApplication::HandleException(TObject* sender) {
  // An exception reporter hears of it first, and may deal with it in place of this handler.
  void* object = nullptr;
  const std::type_info* type = nullptr;
  if (GetCurrentException(object, type) && CallFrameworkExceptionHook(1, object, type) == 0) return;
  // What this handler shows has been offered already.
  const bool outer = !FHandlingException;
  // Tells ShowException not to offer the same exception to the reporter again. Only the outermost
  // call clears the flag, so a nested one does not end the protection early.
  FHandlingException = true;
  struct TRestore {
    bool& Flag;
    bool Outer;
    ~TRestore() {
      if (Outer) Flag = false;
    }
  } restore{FHandlingException, outer};
  try {
    throw;
  } catch (const EAbort&) {
    // Silent by design: an abort only unwinds.
  } catch (const std::exception& e) {
    // A handler in OnException takes the place of the message box.
    if (OnException)
      OnException(sender, e);
    else
      ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& e) {
  // Applies when the method is called directly. The cast to void gives the address of the complete
  // object, which matches the type that typeid reports for it.
  if (!FHandlingException &&
      CallFrameworkExceptionHook(1, const_cast<void*>(dynamic_cast<const void*>(&e)), &typeid(e)) == 0)
    return;
  // The user reads what went wrong and the program carries on once the box is answered.
  MessageBox(e.what(), FTitle.empty() ? "Error" : FTitle, MB_OK | MB_ICONERROR);
}

int32_t TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  // With the main form as owner, the box stays in front of it and blocks it while open.
  HWND owner = FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr;
  return ::MessageBox(owner, text.c_str(), caption.empty() ? FTitle.c_str() : caption.c_str(), flags);
}

void TApplication::ActivateHint(TPoint cursorPos) {
  if (!ShowHint) return;
  TControl* control = nullptr;
  if (TWinControl* win = TWinControl::FindControl(WindowFromPoint(cursorPos))) {
    // Controls without a window of their own are not known to Windows, so they are looked up
    // inside the window found; if there is none, the window's control counts.
    TPoint p = win->ScreenToClient(cursorPos);
    TControl* graphic = win->ControlAtPos(p, false);
    control = graphic ? graphic : win;
  }
  // Moving within the same control neither restarts the pause nor brings back a hint that has
  // timed out.
  if (control == FHintControl) return;
  CancelHint();
  if (!control || !control->ShowHint() || control->Hint().empty()) return;
  // The control may go before the pause ends: it says so.
  FHintControl = control;
  control->FreeNotification(this);
  if (!FHintTimer) {
    FHintTimer = std::make_unique<TTimer>(nullptr);
    FHintTimer->OnTimer = TNotifyEvent::Bind<&TApplication::HintTimerExpired>(this);
  }
  FHintTimer->SetInterval(static_cast<uint32_t>(HintPause));
  FHintTimer->SetEnabled(true);
}

// One timer serves two purposes: with no hint showing, its end brings the hint up; with one
// showing, its end hides it.
void TApplication::HintTimerExpired(TObject*) {
  FHintTimer->SetEnabled(false);
  if (FHintWindow && FHintWindow->Visible()) {
    FHintWindow->ReleaseHandle();
    return;
  }
  if (!FHintControl) return;
  if (!FHintWindow) FHintWindow.reset(HintWindowClass ? HintWindowClass(nullptr) : new THintWindow(nullptr));
  POINT p;
  GetCursorPos(&p);
  std::string hint = FHintControl->Hint();
  bool canShow = true;
  THintInfo info;
  info.HintControl = FHintControl;
  info.CursorPos = {p.x, p.y};
  // The handler may change the text or forbid the hint, so the size is computed only afterwards.
  if (OnShowHint) OnShowHint(hint, canShow, info);
  if (!canShow) return;
  TRect r = FHintWindow->CalcHintRect(300, hint);
  // Placed 20 pixels below the pointer's position, so that the pointer does not cover the text.
  OffsetRect(&r, p.x, p.y + 20);
  FHintWindow->ActivateHint(r, hint);
  FHintTimer->SetInterval(static_cast<uint32_t>(HintHidePause));
  FHintTimer->SetEnabled(true);
}

void TApplication::SetHintWindowClass(THintWindowClass windowClass) {
  HintWindowClass = windowClass;
  // Drops the existing window; the next hint creates one of the new class.
  FHintWindow.reset();
}

// For a control that still exists: its notification is withdrawn before the pointer to it is
// cleared.
void TApplication::CancelHint() {
  if (FHintControl) FHintControl->RemoveFreeNotification(this);
  StopHint();
}

// Also used by Notification when the control is being destroyed, where there is no notification
// left to withdraw.
void TApplication::StopHint() {
  if (FHintTimer) FHintTimer->SetEnabled(false);
  if (FHintWindow) FHintWindow->ReleaseHandle();
  FHintControl = nullptr;
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FMainForm) FMainForm = nullptr;
  if (component == FHintControl) StopHint();
}

// ---- TScreen

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}
TScreen::~TScreen() = default;

int32_t TScreen::PixelsPerInch() const {
  HDC dc = GetDC(nullptr);
  int32_t ppi = GetDeviceCaps(dc, LOGPIXELSY);
  // A device context of the screen is borrowed and has to be given back.
  ReleaseDC(nullptr, dc);
  return ppi;
}

TRect TScreen::WorkAreaRect() const {
  // Filled with the whole screen first, which remains the answer if the system call fails.
  RECT r{0, 0, Width(), Height()};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

TMonitor TScreen::MonitorFromWindow(HWND hwnd) const {
  MONITORINFO info;
  TMonitor m;
  // If the query fails, the monitor is returned with its initial values.
  if (GetMonitorInfo(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) {
    m.BoundsRect = info.rcMonitor;
    m.WorkareaRect = info.rcWork;
    m.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  }
  return m;
}

std::vector<TMonitor> TScreen::Monitors() const {
  std::vector<TMonitor> out;
  // Monitors are found from points of the virtual screen, left to right.
  int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int32_t width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  // Each step jumps to the right edge of the monitor just found. Two screens 1920 wide are probed
  // at x = 0 and x = 1920, and the loop ends at 3840.
  for (int32_t x = left; x < left + std::max(width, 1);) {
    HMONITOR h = MonitorFromPoint({x, top}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info;
    if (!GetMonitorInfo(h, &info)) break;
    TMonitor m{static_cast<int32_t>(out.size()), info.rcMonitor, info.rcWork,
               (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
    out.push_back(m);
    // The nearest monitor may end at or before x; without this check the loop would then never
    // advance.
    if (info.rcMonitor.right <= x) break;
    x = info.rcMonitor.right;
  }
  return out;
}

void TScreen::AddForm(TCustomForm* form) { FForms.push_back(form); }

// The active form is cleared as well, so that Screen keeps no pointer to a form being destroyed.
void TScreen::RemoveForm(TCustomForm* form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
  if (FActiveForm == form) FActiveForm = nullptr;
}

void TScreen::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (cursor == crDefault) {
    // Back to the cursor of whatever lies under the mouse.
    POINT p;
    GetCursorPos(&p);
    // The control under the mouse may choose the cursor itself; only if none does is the arrow set
    // below.
    if (ChooseCursorAt(p)) return;
  }
  ::SetCursor(Cursors(cursor == crDefault ? static_cast<TCursor>(crArrow) : cursor));
}

// Cursors set by the program are searched first, so they can replace a standard one of the same
// number. An unknown number gives the arrow.
HCURSOR TScreen::Cursors(TCursor index) const {
  for (const auto& [i, h] : FCursors)
    if (i == index) return h;
  static const std::pair<TCursor, const char*> standard[] = {
      {crArrow, IDC_ARROW},
      {crDefault, IDC_ARROW},
      {crCross, IDC_CROSS},
      {crIBeam, IDC_IBEAM},
      {crSizeNESW, IDC_SIZENESW},
      {crSizeNS, IDC_SIZENS},
      {crSizeNWSE, IDC_SIZENWSE},
      {crSizeWE, IDC_SIZEWE},
      {crUpArrow, IDC_UPARROW},
      {crHourGlass, IDC_WAIT},
      {crNo, IDC_NO},
      {crAppStart, IDC_APPSTARTING},
      {crHelp, IDC_HELP},
      {crHandPoint, IDC_HAND},
      {crSizeAll, IDC_SIZEALL},
      {crDrag, IDC_ARROW},
      {crNoDrop, IDC_NO},
  };
  for (const auto& [i, name] : standard)
    if (i == index) return LoadCursor(nullptr, name);
  return LoadCursor(nullptr, IDC_ARROW);
}

// Replaces the entry of that number or adds one. The handles are only stored; none is destroyed
// here.
void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
  for (auto& [i, h] : FCursors)
    if (i == index) {
      h = cursor;
      return;
    }
  FCursors.emplace_back(index, cursor);
}

// ---- Published properties and start-up

const TPropertyTable& TCustomForm::StaticProperties() {
  using C = TCustomForm;
  // The names of each enumeration stand in the order of its values, so a new value needs its name
  // at the same position. ClientWidth and ClientHeight have no default and are always written;
  // when read, they go through the setters that wait for Loaded.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TFormBorderStyle>(v)); },
              {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}, bsSizeable)
          .Set<C>("BorderIcons", &C::BorderIcons, &C::SetBorderIcons,
                  {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}, 7u)
          .Integer<C>("ClientWidth", &C::ClientWidth, &C::SetClientWidth)
          .Integer<C>("ClientHeight", &C::ClientHeight, &C::SetClientHeight)
          .Enum<C>(
              "FormStyle", &C::FormStyle, [](C& c, int v) { c.SetFormStyle(static_cast<TFormStyle>(v)); },
              {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, fsNormal)
          .Boolean<C>("KeyPreview", &C::KeyPreview, &C::SetKeyPreview, false)
          .Reference<C, TMainMenu>("Menu", &C::Menu, &C::SetMenu)
          .Enum<C>(
              "Position", &C::Position, [](C& c, int v) { c.SetPosition(static_cast<TPosition>(v)); },
              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
               "poMainFormCenter", "poOwnerFormCenter"},
              poDesigned)
          .Enum<C>(
              "WindowState", &C::WindowState, [](C& c, int v) { c.SetWindowState(static_cast<TWindowState>(v)); },
              {"wsNormal", "wsMinimized", "wsMaximized"}, wsNormal)
          .Reference<C, TWinControl>("ActiveControl", &C::ActiveControl, &C::SetActiveControl)
          .Event<C>("OnActivate", &C::OnActivate)
          .Event<C>("OnClose", &C::OnClose)
          .Event<C>("OnCloseQuery", &C::OnCloseQuery)
          .Event<C>("OnCreate", &C::OnCreate)
          .Event<C>("OnDeactivate", &C::OnDeactivate)
          .Event<C>("OnDestroy", &C::OnDestroy)
          .Event<C>("OnHide", &C::OnHide)
          .Event<C>("OnPaint", &C::OnPaint)
          .Event<C>("OnShow", &C::OnShow);
  return table;
}

void RegisterFormClasses() { RegisterClasses<TForm, TScrollBox>(); }

void InitializeForms() {
  // The system's own libraries that the program loads by name.
  RegisterGdiPlusLibrary();
  RegisterControlClasses();
  RegisterStdCtrlsClasses();
  RegisterCheckLstClasses();
  RegisterMaskClasses();
  RegisterExtCtrlsClasses();
  RegisterComCtrlsClasses();
  RegisterMenuClasses();
  RegisterActionClasses();
  RegisterImageListClasses();
  RegisterFormClasses();
  // Created only if missing, so a second call keeps the existing objects. Both must be there
  // before the first form is constructed if it is to be listed by Screen.
  if (!Screen) Screen = new TScreen(nullptr);
  if (!Application) Application = new TApplication(nullptr);
  Application->Initialize();
  // Set after Initialize, because the function posts to the thread number noted there.
  WakeMainThread = &WakeMainThreadLoop;
}

void FinalizeForms() {
  // Cleared first, so that other threads stop posting wake-ups through it while the objects go.
  WakeMainThread = nullptr;
  // Application goes before Screen: destroying it also destroys the forms it owns, and their
  // destructors still take themselves off Screen's list.
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
}
