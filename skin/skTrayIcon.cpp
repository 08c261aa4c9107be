/*
 * Puts an icon in the taskbar's notification area and lets the application's main window hide
 * behind it. Each icon has a hidden window to which the shell reports mouse activity;
 * TrayWindowProc turns those reports into events, menus and clicks. The icons share one hook on
 * the application window, installed by the first and removed with the last, which lets them see it
 * minimize and the taskbar come back. Changes to picture or hint end in ModifyIcon, which refills
 * the shared FNotifyData and sends it to the shell. Two timers drive the picture cycle and
 * separate single from double clicks.
 */
#include "skin/skTrayIcon.h"

#include <algorithm>
#include <vector>

#include "platform/user/User.h"

namespace {

// The icons that watch the application window, and its procedure before the first of them.
struct TAppHook {
  HWND Window = nullptr;
  WNDPROC Saved = nullptr;
  std::vector<TskTrayIcon*> Icons;
};

// Built on first use and shared by all icons; Icons being empty is the sign that the window is not
// hooked.
TAppHook& AppHook() {
  static TAppHook hook;
  return hook;
}

// The tray callback carries no key state, so the modifiers are read live; a negative result means
// the key is down now. The button comes from the caller.
TShiftState AsyncShift(TMouseButton button) {
  TShiftState s = 0;
  if (GetAsyncKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetAsyncKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetAsyncKeyState(VK_MENU) < 0) s |= ssAlt;
  s |= button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
  return s;
}

}  // namespace

TskTrayIcon::TskTrayIcon(TComponent* owner) : TComponent(owner) {
  FTaskbarCreated = RegisterWindowMessage("TaskbarCreated");
  // The shell identifies an icon by window and number together, so with a window per icon the same
  // uID serves for each.
  FNotifyData.hWnd = AllocateHWnd(TEvent<void(TMessage&)>::Bind<&TskTrayIcon::TrayWindowProc>(this));
  FNotifyData.uID = 1;
  FNotifyData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  FNotifyData.uCallbackMessage = SKM_TRAYCALLBACK;
  FCycleTimer = new TTimer(this);
  FCycleTimer->SetEnabled(false);
  FCycleTimer->SetInterval(0);
  FCycleTimer->OnTimer = TNotifyEvent::Bind<&TskTrayIcon::CycleTimerTick>(this);
  FClickDelayTimer = new TTimer(this);
  FClickDelayTimer->SetEnabled(false);
  // A click has to wait this long before it is known not to be the first half of a double click.
  FClickDelayTimer->SetInterval(GetDoubleClickTime());
  FClickDelayTimer->OnTimer = TNotifyEvent::Bind<&TskTrayIcon::ClickTimerTick>(this);
  if (FIcon.Handle() == nullptr && LoadDefaultIcon()) FIcon.SetHandle(LoadIcon(nullptr, IDI_APPLICATION));
  if (Application) {
    TAppHook& hook = AppHook();
    // Only the first icon swaps the procedure. A second swap would save AppWindowProc as its own
    // predecessor and make it call itself endlessly.
    if (hook.Icons.empty()) {
      hook.Window = Application->Handle();
      hook.Saved = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(hook.Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TskTrayIcon::AppWindowProc)));
    }
    hook.Icons.push_back(this);
  }
}

TskTrayIcon::~TskTrayIcon() {
  TAppHook& hook = AppHook();
  // Leaving the list comes first, so no application message reaches an icon that is being taken
  // apart.
  hook.Icons.erase(std::remove(hook.Icons.begin(), hook.Icons.end(), this), hook.Icons.end());
  if (hook.Icons.empty() && hook.Window) {
    // The old procedure goes back only while ours is still the current one; otherwise code that
    // hooked the window later would be cut out.
    if (IsWindow(hook.Window) &&
        GetWindowLongPtr(hook.Window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TskTrayIcon::AppWindowProc))
      SetWindowLongPtr(hook.Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook.Saved));
    hook = TAppHook();
  }
  // The shell finds the icon by its window, so it must be removed before that window is freed.
  SetIconVisible(false);
  FCycleTimer->SetEnabled(false);
  FClickDelayTimer->SetEnabled(false);
  DeallocateHWnd(FNotifyData.hWnd);
  FNotifyData.hWnd = nullptr;
  SetIconList(nullptr);
  SetPopupMenu(nullptr);
}

LRESULT TskTrayIcon::AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TAppHook& hook = AppHook();
  // Iterates over a copy, because a handler that creates an icon would grow the list and
  // invalidate the loop.
  const std::vector<TskTrayIcon*> icons = hook.Icons;
  for (TskTrayIcon* icon : icons) icon->AppMessage(msg, wParam);
  return hook.Saved ? CallWindowProc(hook.Saved, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

void TskTrayIcon::AppMessage(UINT msg, WPARAM wParam) {
  if (msg == WM_SIZE && wParam == SIZE_MINIMIZED && MinimizeToTray) {
    DoMinimizeToTray();
  } else if (msg == WM_WINDOWPOSCHANGED && FWaitFirstPosChange && Application && Application->MainForm()) {
    if (Application->MainForm()->FormStyle() == fsMDIForm && MinimizedOnStart)
      ShowWindow(Application->Handle(), SW_HIDE);
    FWaitFirstPosChange = false;
  } else if (msg == FTaskbarCreated && FIconVisible) {
    // Explorer broadcasts this message when it builds a new taskbar, which knows none of the
    // earlier icons, so a visible one is added again.
    ShowIcon();
  }
}

void TskTrayIcon::Loaded() {
  TComponent::Loaded();
  // The same owner condition guards HideMainForm and RestoreMainForm: without a windowed owner the
  // main form is left alone.
  if (MinimizedOnStart && dynamic_cast<TWinControl*>(Owner()) && Application) {
    FIconVisible = true;
    MinimizeToTray = true;
    Application->ShowMainForm = false;
    ShowWindow(Application->Handle(), SW_HIDE);
  }
  ModifyIcon();
  SetIconVisible(FIconVisible);
}

void TskTrayIcon::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FIconList) FIconList = nullptr;
  if (component == FPopupMenu) FPopupMenu = nullptr;
}

void TskTrayIcon::SetIconList(TCustomImageList* value) {
  SetReference(FIconList, value);
  if (value) SetIconIndex(0);
}

void TskTrayIcon::SetCycleIcons(bool value) {
  FCycleIcons = value;
  if (value) SetIconIndex(0);
  FCycleTimer->SetEnabled(value);
}

void TskTrayIcon::SetHint(const std::string& value) {
  FHint = value;
  ModifyIcon();
}

void TskTrayIcon::SetShowHint(bool value) {
  FShowHint = value;
  ModifyIcon();
}

void TskTrayIcon::SetIcon(TIcon* value) {
  FIcon.Assign(value);
  ModifyIcon();
}

void TskTrayIcon::SetIconVisible(bool value) {
  if (value)
    ShowIcon();
  else
    HideIcon();
}

void TskTrayIcon::SetIconIndex(int32_t value) {
  if (FIconList && FIconList->Count() > 0) {
    // Out-of-range values go to the nearest end: with 4 images, 9 becomes 3 and -1 becomes 0.
    FIconIndex = std::clamp(value, 0, FIconList->Count() - 1);
    TBitmap picture;
    FIconList->GetBitmap(FIconIndex, &picture);
    // An opaque mask: the picture shows whole.
    TBitmap mask;
    mask.SetPixelFormat(pf24bit);
    mask.SetSize(picture.Width(), picture.Height());
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect({0, 0, picture.Width(), picture.Height()});
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.Handle();
    info.hbmColor = picture.Handle();
    // Windows copies both bitmaps into the icon, so the local ones may go at the end of the block.
    FIcon.SetHandle(CreateIconIndirect(&info));
  } else {
    FIconIndex = 0;
  }
  ModifyIcon();
}

bool TskTrayIcon::PrepareIconData() {
  FNotifyData.hIcon = FIcon.Handle();
  // Clearing the whole field removes the previous hint and leaves a terminator after the new one,
  // which is cut to one byte less than the field.
  std::fill(std::begin(FNotifyData.szTip), std::end(FNotifyData.szTip), '\0');
  if (!FHint.empty() && FShowHint) {
    const size_t n = std::min<size_t>(FHint.size(), sizeof(FNotifyData.szTip) - 1);
    std::copy_n(FHint.begin(), n, FNotifyData.szTip);
  }
  return true;
}

bool TskTrayIcon::ShowIcon() {
  // Set before the shell is asked, so even if adding fails now, the icon is tried again when the
  // taskbar is recreated.
  FIconVisible = true;
  if (!PrepareIconData()) return false;
  return Shell_NotifyIcon(NIM_ADD, &FNotifyData) != FALSE;
}

bool TskTrayIcon::HideIcon() {
  FIconVisible = false;
  if (!PrepareIconData()) return false;
  return Shell_NotifyIcon(NIM_DELETE, &FNotifyData) != FALSE;
}

bool TskTrayIcon::ModifyIcon() {
  if (!PrepareIconData()) return false;
  return Shell_NotifyIcon(NIM_MODIFY, &FNotifyData) != FALSE;
}

void TskTrayIcon::Click() {
  if (OnClick) OnClick(this);
}

void TskTrayIcon::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TskTrayIcon::Cycle(int32_t nextIndex) {
  if (OnCycle) OnCycle(this, nextIndex);
}

void TskTrayIcon::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TskTrayIcon::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TskTrayIcon::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TskTrayIcon::DoMinimizeToTray() {
  HideMainForm();
  SetIconVisible(true);
}

void TskTrayIcon::RestoreMainForm() {
  if (!dynamic_cast<TWinControl*>(Owner()) || !Application || !Application->MainForm()) return;
  TCustomForm* main = Application->MainForm();
  ShowWindow(Application->Handle(), SW_RESTORE);
  main->SetVisible(true);
  if (main->WindowState() == wsMinimized) main->SetWindowState(wsNormal);
  main->Tag = -10000;
  // Posted rather than sent, so the form handles it after the current message is done.
  if (main->HandleAllocated()) PostMessage(main->Handle(), SKM_RESTOREFROMTRAY, 0, 0);
}

void TskTrayIcon::HideMainForm() {
  if (!dynamic_cast<TWinControl*>(Owner()) || !Application) return;
  if (TCustomForm* main = Application->MainForm()) {
    main->SetVisible(false);
    main->Tag = -10000;
  }
  ShowWindow(Application->Handle(), SW_HIDE);
}

void TskTrayIcon::PopupAtCursor() {
  if (!FPopupMenu || !FPopupMenu->AutoPopup) return;
  // The position is taken before pending messages run, so the menu opens where the user clicked
  // even if the mouse moves on.
  POINT p{};
  if (!GetCursorPos(&p)) return;
  Application->ProcessMessages();
  // The messages just processed may have removed the menu.
  if (!FPopupMenu) return;
  // A popup menu closes on a click elsewhere only if its program is in the foreground; the WM_NULL
  // posted afterwards completes that well-known arrangement.
  SetForegroundWindow(FNotifyData.hWnd);
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  if (owner && owner->HandleAllocated()) SetForegroundWindow(owner->Handle());
  FPopupMenu->PopupComponent = this;
  FPopupMenu->Popup(p.x, p.y);
  if (owner && owner->HandleAllocated()) PostMessage(owner->Handle(), WM_NULL, 0, 0);
}

void TskTrayIcon::TrayWindowProc(TMessage& message) {
  switch (message.Msg) {
    case SKM_TRAYCALLBACK: {
      if (!Enabled) return;
      POINT p{};
      GetCursorPos(&p);
      switch (message.LParam) {
        case WM_MOUSEMOVE:
          MouseMove(AsyncShift(mbLeft), p.x, p.y);
          break;
        case WM_LBUTTONDOWN:
          // Off and on again restarts the full delay from this press.
          FClickDelayTimer->SetEnabled(false);
          FClickDelayTimer->SetEnabled(true);
          MouseDown(mbLeft, AsyncShift(mbLeft), p.x, p.y);
          FClickPending = true;
          if (PopupByLeftButton) PopupAtCursor();
          break;
        case WM_LBUTTONUP:
          if (FClickPending) FClickReleased = true;
          // The delay ran out while the button was held, so no tick is left to report the click.
          // With a delay of 500 ms, a release at 100 ms clicks at 500, and a release at 700 clicks
          // at once.
          if (FClickPending && !FClickDelayTimer->Enabled()) {
            FClickPending = FClickReleased = false;
            Click();
          }
          FClickPending = false;
          MouseUp(mbLeft, AsyncShift(mbLeft), p.x, p.y);
          break;
        case WM_LBUTTONDBLCLK:
          // Withdraws the click that the first release left waiting; FDoubleClicked makes the
          // coming tick stay silent too.
          FClickReleased = false;
          FDoubleClicked = true;
          DblClick();
          if (FPopupMenu && FPopupMenu->AutoPopup && !PopupByLeftButton) {
            TMenuItem* items = FPopupMenu->Items();
            for (int32_t i = 0; i < items->Count(); ++i)
              if (items->Items(i)->Default) {
                items->Items(i)->Click();
                break;
              }
          }
          break;
        case WM_RBUTTONDOWN:
          MouseDown(mbRight, AsyncShift(mbRight), p.x, p.y);
          PopupAtCursor();
          break;
        case WM_RBUTTONUP:
          MouseUp(mbRight, AsyncShift(mbRight), p.x, p.y);
          break;
        case WM_MBUTTONDOWN:
          MouseDown(mbMiddle, AsyncShift(mbMiddle), p.x, p.y);
          break;
        case WM_MBUTTONUP:
          MouseUp(mbMiddle, AsyncShift(mbMiddle), p.x, p.y);
          break;
        case NIN_BALLOONUSERCLICK:
          if (OnBalloonHintClick) OnBalloonHintClick(this);
          break;
        default:
          break;
      }
      return;
    }
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_QUIT:
    case WM_USERCHANGED:
    case WM_NCDESTROY:
      // Answered here without the default handling, so WM_CLOSE does not destroy the window, which
      // the destructor frees; for WM_QUERYENDSESSION the 1 agrees to the session's end.
      message.Result = 1;
      return;
    default:
      message.Result = DefWindowProc(FNotifyData.hWnd, message.Msg, message.WParam, message.LParam);
  }
}

void TskTrayIcon::ClickTimerTick(TObject*) {
  // One tick per press. It clicks only if the button is already up; a button still held is left to
  // the release.
  FClickDelayTimer->SetEnabled(false);
  if (!FDoubleClicked && FClickReleased) {
    FClickReleased = false;
    Click();
  }
  FDoubleClicked = false;
}

void TskTrayIcon::CycleTimerTick(TObject*) {
  if (!FIconList || FIconList->Count() == 0) return;
  const int32_t count = FIconList->Count();
  // The list may have shrunk since the last tick.
  const int32_t current = std::clamp(FIconIndex, 0, count - 1);
  const int32_t next = current + 1 >= count ? 0 : current + 1;
  SetIconIndex(current);
  Cycle(next);
  ModifyIcon();
  // Between ticks the index is one ahead of the picture shown. With 3 images and index 2, this
  // tick shows 2, reports 0 to OnCycle and stores 0 for the next. An index set by the OnCycle
  // handler is overwritten here.
  FIconIndex = next;
}
