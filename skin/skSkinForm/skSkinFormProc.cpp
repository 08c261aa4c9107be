// The skinned form's window procedure: for each message, what the component does before and after
// the form's own procedure, and whether that runs at all. One handler per message or group.
#include <algorithm>
#include <cctype>

#include "platform/classlib/ExtCtrls.h"
#include "platform/gdi/GdiGuards.h"
#include "skin/skSkinBoxCtrls/skSkinComboBox.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinCtrls/skSkinEdit.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skSkinForm/skSkinFormLayer.h"
#include "skin/skSkinForm/skSkinMDITabs.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus/skSkinMenuBar.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skUtils.h"

namespace {

// Two signed 16-bit screen coordinates of a mouse message.
TPoint LParamPoint(intptr_t lParam) {
  return {GET_X_LPARAM(static_cast<LPARAM>(lParam)), GET_Y_LPARAM(static_cast<LPARAM>(lParam))};
}

// The first visible stay-on-top form of the screen, or none.
HWND FindStayOnTopFormHandle() {
  for (int32_t i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->FormStyle() == fsStayOnTop && f->Visible() && f->HandleAllocated()) return f->Handle();
  }
  return nullptr;
}

}  // namespace

void TskSkinForm::SkinWindowProc(TMessage& message) {
  CloseMenusOnMessage(message.Msg);
  switch (message.Msg) {
    case CM_RELEASE:
      // The form deletes itself, and this component with it: nothing of this may be touched after.
      return CallFormProcAndForget(message);
    case WM_DESTROY:
      return HandleDestroy(message);
    case WM_SIZE:
      return HandleSize(message);
    case WM_ACTIVATE:
      return HandleActivate(message);
    case WM_SETTEXT:
      return HandleSetText(message);
    case WM_ERASEBKGND:
      return HandleEraseBackground(message);
    case WM_SHOWWINDOW:
      return HandleShow(message);
    case WM_SETCURSOR:
      return HandleSetCursor(message);
    case WM_MOUSEACTIVATE:
      return HandleMouseActivate(message);
    case WM_GETMINMAXINFO:
      return HandleMinMaxInfo(message);
    case WM_WINDOWPOSCHANGING:
      return HandleWindowPosChanging(message);
    case WM_WINDOWPOSCHANGED:
      return HandleWindowPosChanged(message);
    case WM_DISPLAYCHANGE:
      return HandleDisplayChange(message);
    case WM_NCCALCSIZE:
      return HandleNCCalcSize(message);
    case WM_NCHITTEST:
      return HandleNCHitTest(message);
    case WM_NCPAINT:
      return HandleNCPaint(message);
    case WM_NCACTIVATE:
      return HandleActivation(message);
    case WM_SYNCPAINT:
      return HandleSyncPaint(message);
    case WM_SYSCOMMAND:
      return HandleSysCommand(message);
    case WM_TIMER:
      return HandleTimer(message);
    case WM_SIZING:
      return HandleSizing(message);
    case WM_MOVING:
      return HandleMoving(message);
    case WM_ENTERSIZEMOVE:
      return HandleEnterSizeMove(message);
    case WM_EXITSIZEMOVE:
      return HandleExitSizeMove(message);
    case SKM_SKINCHANGING:
    case SKM_SKINLOADED:
    case SKM_SKINCHANGED:
    case SKM_RESOURCESTRINGSCHANGED:
    case SKM_SKINNABLEFORMCHANGED:
      return HandleSkinMessage(message);
    case SKM_MENUCLOSED:
      return HandleMenuClosed(message);
    case SKM_MAXIMIZECHILD:
    case SKM_CHILDMAXIMIZED:
    case SKM_CHILDRESTORED:
      return HandleChildMessage(message);
    case SKM_RESTOREFROMTRAY:
      return HandleRestoreFromTray(message);
    case SKM_LAYEREDBORDERSCHANGED:
      return HandleLayeredBordersChanged(message);
    case SKM_SUSPENDSMARTEFFECTS:
    case SKM_RESUMESMARTEFFECTS:
      return HandleEffectsMessage(message);
    case SKM_QUERYSKINFRAME:
    case SKM_ISSKINNED:
    case SKM_PAINTFRAME:
      return HandleFrameQuery(message);
    default:
      return PassOn(message);
  }
}

void TskSkinForm::PassOn(TMessage& message) {
  CallFormProc(message);
  AfterMessage(message);
}

// ---- menus closed by the form's own messages ----

void TskSkinForm::CloseMenusOnMessage(UINT msg) {
  if (!IsMenuCloseMessage(msg)) return;
  if (ShowObjectHint && FSkinHint) FSkinHint->HideHint();
  CloseOwnMenus();
  CancelChildDropDowns();
}

void TskSkinForm::CloseOwnMenus() {
  if (FInMenuBarMode && !FInSkinMenu) {
    ExitMainMenu();
  } else if (FMenuEngine->Visible()) {
    FMenuEngine->CloseAll();
  } else if (FInSkinMenu) {
    EndSkinMenu();
  } else if (IsMDIForm() && FForm->Visible()) {
    // The frame form's click or move closes what its active child opened.
    if (TskSkinForm* child = GetActiveChildSkinForm(); child && child != this) child->CloseOwnMenus();
  }
}

// The drop-downs of the frame form's combo boxes and edits close with it.
void TskSkinForm::CancelChildDropDowns() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csDesigning) || state.Contains(csDestroying)) return;
  if (!IsMDIForm() || !FForm->Visible()) return;
  for (int32_t i = 0; i < FForm->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(FForm->Components(i));
    if (!control || !control->Visible() || !control->Enabled()) continue;
    if (dynamic_cast<TskSkinCustomComboBox*>(control) || dynamic_cast<TskCustomEdit*>(control))
      control->Perform(CM_CANCELMODE, 0, 0);
  }
}

// ---- the form's life and text ----

void TskSkinForm::HandleDestroy(TMessage& message) {
  StopTimers();
  if (FForm->HandleAllocated()) KillTimer(FForm->Handle(), kFadeTimer);
  FFading = false;
  if (IsMDIChild()) {
    FSkinWindowState = swsNormal;
    if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
      SendMessage(Application->MainForm()->Handle(), SKM_CHILDRESTORED, 0, 0);
    // A child that goes without being hidden first leaves no tab behind.
    RemoveChildTab(FForm);
    RefreshMainMenuBar();
    RefreshMDITabsBar();
  }
  PassOn(message);
}

void TskSkinForm::HandleActivate(TMessage& message) {
  if (!FSkinFrame) return PassOn(message);
  CallFormProc(message);
  FramePaint();
  if (MaximizedChild()) {
    FormActiveChanged(false);
  } else {
    ResetObjectStates();
    FormActiveChanged(true);
  }
  if (IsMDIForm()) RefreshMainMenuBar();
}

void TskSkinForm::HandleSetText(TMessage& message) {
  if (!FSkinFrame) return PassOn(message);
  CallFormProc(message);
  if (!NoBorder() && !MaximizedChild()) FramePaint();
  if (IsMDIChild()) RedrawChildTab(FForm);
}

// The client's background from the skin, for skinned and native frames alike. An MDI frame
// form's client is covered by its client window, except while the inactive overlay takes its
// picture.
void TskSkinForm::HandleEraseBackground(TMessage& message) {
  message.Result = 1;
  if (IsMDIForm() && !FCapturingClient) return;
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  if (!FHasSkin)
    PaintClientBackground(dc);
  else if (FSkinData->BgPictureIndex == -1)
    FillSkinClientBackground(dc);
  else
    PaintSkinClientBackground(dc);
}

void TskSkinForm::HandleSetCursor(TMessage& message) {
  if (FSkinFrame && UseFormCursorInNCArea) {
    const int32_t hit = LOWORD(message.LParam);
    if (hit != HTCLIENT && (hit < HTLEFT || hit > HTBOTTOMRIGHT))
      message.LParam = MAKELPARAM(HTCLIENT, HIWORD(message.LParam));
  }
  PassOn(message);
}

// A click into the active child while its frame shows inactive (the frame form had the
// activation) makes its frame active again.
void TskSkinForm::HandleMouseActivate(TMessage& message) {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (FSkinFrame && IsMDIChild() && !FFrameActive && main && main->ActiveMDIChild() == FForm) {
    FFrameActive = true;
    FormActiveChanged(!MaximizedChild());
  }
  PassOn(message);
}

// ---- sizes and places ----

void TskSkinForm::HandleMinMaxInfo(TMessage& message) {
  if (!FSkinFrame) return PassOn(message);
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
  CallFormProc(message);
  if (!info) return;
  info->ptMinTrackSize = {MinFormWidth(), MinFormHeight()};
  info->ptMaxTrackSize = {MaxFormWidth(), MaxFormHeight()};
}

void TskSkinForm::HandleWindowPosChanging(TMessage& message) {
  if (FSkinFrame && IsMainForm() && ShownMinimized()) {
    // The application's minimized main form is the skin's caption strip, placed like the other
    // minimized forms.
    auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
    if (pos && !(pos->flags & SWP_NOSIZE)) {
      TPoint p;
      GetMinimizedPlace(p);
      pos->x = p.x;
      pos->y = p.y;
      pos->cx = MinFormWidth();
      pos->cy = MinFormHeight();
      pos->flags &= ~SWP_NOMOVE;
    }
  }
  PassOn(message);
}

void TskSkinForm::HandleWindowPosChanged(TMessage& message) {
  if (auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam)) {
    if (!FInSizing && FBorderSizing) {
      FFrameWidth = pos->cx;
      FFrameHeight = pos->cy;
    }
    FollowWithLayeredBorder(*pos);
  }
  PassOn(message);
}

// A new screen resolution: a form now larger than the screen allows is laid out again, which
// brings it within the greatest size.
void TskSkinForm::HandleDisplayChange(TMessage& message) {
  if (!NoBorder() && (FForm->Width() > MaxFormWidth() || FForm->Height() > MaxFormHeight())) ForceRelayout();
  PassOn(message);
}

void TskSkinForm::HandleSizing(TMessage& message) {
  if (!(FInSizeMove && FDragFullWindows)) return PassOn(message);
  FInSizing = true;
  FBorderSizing = false;
  FSnapLeft = FSnapTop = FSnapRight = FSnapBottom = false;
  CallFormProc(message);
  auto* r = reinterpret_cast<RECT*>(message.LParam);
  if (!r) return;
  FFrameWidth = r->right - r->left;
  FFrameHeight = r->bottom - r->top;
  if (!FSkinData || (FSkinFrame && FSkinData->SkinEmpty)) {
    UpdateFormRegion(true);
  } else if (FSkinFrame && FForm->Width() >= MinFormWidth() && FForm->Height() >= MinFormHeight() &&
             (FFrameWidth != FForm->Width() || FFrameHeight != FForm->Height())) {
    UpdateFrameLayout(true);
  }
}

void TskSkinForm::HandleSize(TMessage& message) {
  if (FInSizeMove && FDragFullWindows) {
    if (!FLogoBitMap.Empty() && !IsMDIForm()) FForm->Repaint();
    return PassOn(message);
  }
  if (!FBorderSizing) {
    CallFormProc(message);
    // The window's own rectangle: the control's bounds follow only at WM_WINDOWPOSCHANGED.
    RECT r{};
    GetWindowRect(FForm->Handle(), &r);
    FFrameWidth = r.right - r.left;
    FFrameHeight = r.bottom - r.top;
  }
  FSnapLeft = FSnapTop = FSnapRight = FSnapBottom = false;
  if (!FHasSkin) {
    if (FSkinFrame) {
      UpdateFormRegion(true);
      FramePaint();
    }
  } else if (FSkinFrame && FFrameWidth >= MinFormWidth() && FFrameHeight >= MinFormHeight()) {
    UpdateFrameLayout(true);
  }
  if (FBorderSizing) CallFormProc(message);
  if (FAlphaBlend && FAlphaBlendValue != 255 && LayeredWindowsAvailable()) {
    FramePaint();
    FForm->Repaint();
  }
  if (!FLogoBitMap.Empty() && !IsMDIForm()) FForm->Repaint();
}

void TskSkinForm::HandleMoving(TMessage& message) {
  auto* r = reinterpret_cast<RECT*>(message.LParam);
  if (FSkinFrame && r && FSkinWindowState == swsMaximized && !IsMDIChild()) {
    *r = FForm->BoundsRect();
    if (HWND parent = GetParent(FForm->Handle())) MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(r), 2);
  } else if (FSkinFrame && r && Magnetic) {
    int32_t left = r->left, top = r->top;
    const int32_t w = r->right - r->left, h = r->bottom - r->top;
    MagneticSnap(left, top, w, h);
    *r = {left, top, left + w, top + h};
  }
  PassOn(message);
}

void TskSkinForm::HandleEnterSizeMove(TMessage& message) {
  if (FSkinFrame) {
    POINT cursor{};
    GetCursorPos(&cursor);
    FSnapCursor = {cursor.x, cursor.y};
    ResetObjectStates();
    FHoverTimer->SetEnabled(false);
    FHotObject = FCapturedObject = -1;
    FInSizeMove = true;
    BOOL full = TRUE;
    SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    FDragFullWindows = full != FALSE;
  }
  PassOn(message);
}

void TskSkinForm::HandleExitSizeMove(TMessage& message) {
  if (FSkinFrame) {
    if (FInSizing && (FForm->Width() != FFrameWidth || FForm->Height() != FFrameHeight)) {
      FFrameWidth = FForm->Width();
      FFrameHeight = FForm->Height();
      UpdateFrameLayout(true);
    }
    FInSizing = FInSizeMove = false;
    FHoverTimer->SetEnabled(false);
    ResetObjectIndexes();
    if (FHasSkin) FramePaint();
  }
  PassOn(message);
}

// ---- the non-client area ----

void TskSkinForm::HandleNCHitTest(TMessage& message) {
  if (!FSkinFrame) return PassOn(message);
  TPoint p = LParamPoint(message.LParam);
  PointToWindow(p);
  message.Result = FHasSkin ? SkinNCHitTest(p) : DefaultNCHitTest(p);
  if (message.Result == HTOBJECT && !FHoverTimer->Enabled()) {
    TrackObjectUnderCursor(p.x, p.y, true);
    FHoverTimer->SetEnabled(true);
  }
}

void TskSkinForm::HandleNCPaint(TMessage& message) {
  if (!FSkinFrame) return PassOn(message);
  if (!NoBorder() && !MaximizedChild() && FForm->HandleAllocated()) {
    HDC dc = GetWindowDC(FForm->Handle());
    PaintFrameInto(dc);
    ReleaseDC(FForm->Handle(), dc);
  }
  message.Result = 0;
}

void TskSkinForm::PaintFrameInto(HDC dc) {
  if (!dc) return;
  if (FHasSkin)
    PaintSkinNC(dc);
  else if (!FPaintSuspended)
    PaintDefaultNC(dc);
}

// A rolled-up form has only its frame to show.
void TskSkinForm::HandleSyncPaint(TMessage& message) {
  if (!(FSkinFrame && FRolledUp)) return PassOn(message);
  FramePaint();
  message.Result = 0;
}

void TskSkinForm::HandleActivation(TMessage& message) {
  if (!FSkinFrame) return PassOn(message);
  FBorderSizing = false;
  if (FInSkinMenu) EndSkinMenu();
  if (FMenuEngine->Visible()) FMenuEngine->CloseAll();
  for (TskLayerManager* layer : {FGlowLayer, FMenuGlowLayer})
    if (layer->LayerVisible) layer->HideLayer();
  FFrameActive = message.WParam != 0;
  if (!FFrameActive) TrackObjectUnderCursor(-1, -1, false);
  if (!FFrameActive && ClientInActiveEffect && FForm->Visible())
    ShowClientInActivePanel();
  else if (FFrameActive)
    HideClientInActivePanel();
  FLayerBorder->SetActive(FFrameActive, true);
  if (IsMDIChild()) {
    CallFormProc(message);
    FForm->Repaint();
  } else {
    message.Result = 1;
  }
  if (MaximizedChild() || NoBorder()) {
    FormActiveChanged(false);
  } else {
    FramePaint();
    FormActiveChanged(true);
  }
  // Tracking goes on where the cursor is now; the first tick stops it again when that is not
  // over the frame.
  if (FFrameActive && FForm->HandleAllocated()) FHoverTimer->SetEnabled(true);
  if (MaximizedChild() && Application->MainForm()) Application->MainForm()->Perform(WM_NCPAINT, 0, 0);
  if (IsMDIChild()) {
    RefreshMainMenuBar();
    RefreshMDITabsBar();
  }
}

// ---- commands and timers ----

void TskSkinForm::HandleSysCommand(TMessage& message) {
  if (message.WParam == SC_RESTORE && OnRestore) OnRestore(this);
  if ((static_cast<UINT>(message.WParam) & 0xFFF0) == SC_KEYMENU) return HandleKeyMenu(message);
  PassOn(message);
}

// The menu key never starts the system's menu loop: the bar's own keyboard mode instead.
void TskSkinForm::HandleKeyMenu(TMessage& message) {
  message.Result = 0;
  if (message.LParam == ' ') {
    // Alt+Space: the system menu at its button, when it has one enabled.
    bool handled = false;
    TMessage key{WM_SYSKEYDOWN, VK_SPACE, 1 << 29, 0};
    FormShortCut(key, handled);
    return;
  }
  if (message.LParam != 0) {
    // Alt with a letter: the bar's item with that accelerator.
    HandleMenuBarAccel(static_cast<WORD>(std::toupper(static_cast<int>(message.LParam & 0xFF))));
    return;
  }
  // The release of Alt after Alt+Space is no menu key of its own.
  if (!FInMenuBarMode && FMenuEngine->Visible() && !MenuKeyPressedAlone()) return;
  if (FInMenuBarMode) {
    ExitMainMenu();
    return;
  }
  if (FMenuEngine->Visible()) EndSkinMenu();
  if (FMainMenuBar) FMainMenuBar->EnterMenuMode();
}

void TskSkinForm::HandleTimer(TMessage& message) {
  if (message.WParam == kFadeTimer && (FFading || FFadeTarget > 0)) return FadeInStep();
  PassOn(message);
}

// Each tick of the fade timer is one step: the first sets the pace, the rest add Target div 15
// (at least 1) until the target; a target of 255 leaves the window non-layered.
void TskSkinForm::FadeInStep() {
  if (!FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  const bool animating = AlphaBlendAnimation || (FSkinData && FSkinData->AnimationForAllWindows);
  if (!IsWindowVisible(h)) {
    KillTimer(h, kFadeTimer);
    FFading = false;
    FFadeTarget = 0;
    return;
  }
  if (FFadeAlpha == 0 && FFading && animating && FFadeTarget > 0 && FFadeAlpha < FFadeTarget) {
    // The first tick of an animated fade: from here on one step per interval.
    SetTimer(h, kFadeTimer, kFadeStepInterval, nullptr);
  }
  if (animating && FFadeAlpha < FFadeTarget) {
    FFadeAlpha = std::min(FFadeAlpha + std::max(FFadeTarget / 15, 1), FFadeTarget);
    SetWindowAlpha(h, static_cast<BYTE>(FFadeAlpha));
    FLayerBorder->SetAlphaLevel(FFadeAlpha, true);
    if (FFadeAlpha < FFadeTarget) return;
  }
  KillTimer(h, kFadeTimer);
  FFading = false;
  if (FFadeTarget == 255) {
    const LONG ex = GetWindowLong(h, GWL_EXSTYLE);
    if (ex & WS_EX_LAYERED) SetWindowLong(h, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    FLayerBorder->SetAlphaLevel(255, true);
  } else {
    SetWindowAlpha(h, FAlphaBlendValue);
    FLayerBorder->SetAlphaLevel(FAlphaBlendValue, true);
  }
  FFadeTarget = 0;
}

// ---- showing ----

void TskSkinForm::HandleShow(TMessage& message) {
  const bool shown = message.WParam != 0;
  const bool fade = LayeredWindowsAvailable() &&
                    (FAlphaBlend || AlphaBlendAnimation || (FSkinData && FSkinData->AnimationForAllWindows));
  if (shown) {
    if (FFirstShow && PositionInMonitor == skpDefault) FFirstShow = false;
    if (FFirstShow && FSkinWindowState == swsNormal) {
      FFirstShow = false;
      ApplyPositionInMonitor();
    }
    if (FSkinFrame && FSkinData && FSkinData->AnimationForAllWindows && FAlphaBlendValue == 0) FAlphaBlendValue = 255;
    if (fade && FForm->HandleAllocated()) {
      HWND h = FForm->Handle();
      SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_LAYERED);
      SetWindowAlpha(h, 0);
      FFading = true;
      FFadeAlpha = 0;
      const bool animating = AlphaBlendAnimation || (FSkinData && FSkinData->AnimationForAllWindows);
      FFadeTarget = animating && !FAlphaBlend ? 255 : FAlphaBlendValue;
      SetTimer(h, kFadeTimer, 1, nullptr);
    }
    if (IsMDIForm()) InstallMDIClientHook();
    if (FSkinFrame || IsMDIForm()) ForceRelayout();
    if (FSkinFrame && IsMDIChild()) AddChildTab(FForm);
    // The skinned frame has no room for the form's plain menu bar: the skinned bar shows the menu
    // (an MDI child's merged into the frame form's bar).
    if (FSkinFrame && FForm->Menu()) FForm->SetMenu(nullptr);
    if (FLayerBorder->HasFrame() && FSkinWindowState != swsMinimized && !FLayerBorder->BorderVisible) {
      FLayerBorder->FrameActive = true;
      if (fade) {
        // The border fades in with the form, step for step.
        FLayerBorder->SetAlphaLevel(0, false);
        FLayerBorder->ShowForForm();
      } else if (UseVistaLayeredShow()) {
        FLayerBorder->ShowAnimated();
      } else {
        FLayerBorder->ShowForForm();
      }
    }
  } else {
    FLayerBorder->Hide();
    for (TskLayerManager* layer : {FGlowLayer, FMenuGlowLayer})
      if (layer->LayerVisible) layer->HideLayer();
    if (FSkinFrame && IsMDIChild()) RemoveChildTab(FForm);
    if (FFading && FForm->HandleAllocated()) {
      // A form hidden while it fades ends the fade where it stands.
      KillTimer(FForm->Handle(), kFadeTimer);
      FFading = false;
      FFadeTarget = 0;
    }
  }
  PassOn(message);
}

// ---- the skin engine's messages ----

void TskSkinForm::HandleSkinMessage(TMessage& message) {
  auto* announcing = reinterpret_cast<TskSkinData*>(message.WParam);
  switch (message.Msg) {
    case SKM_SKINCHANGING:
      if (announcing && announcing == FSkinData) {
        FPaintSuspended = true;
        FHasSkin = false;
        StopTimers();
        ClearObjects();
        // The objects went: no index may point at them and no capture stays with them.
        if (FCapturedObject != -1 && FForm->HandleAllocated() && GetCapture() == FForm->Handle()) ReleaseCapture();
        ResetObjectIndexes();
      }
      // Every control of that skin lets go of its pictures before they are freed, whatever skin
      // the form itself has: the load tells them all to look up again afterwards.
      if (announcing) PrepareControlsSkinChange(FForm, announcing);
      if (announcing && announcing == FSkinData && OnBeforeChangeSkinData) OnBeforeChangeSkinData(this);
      break;
    case SKM_SKINLOADED:
      FPaintSuspended = false;
      if (announcing && announcing == FSkinData) ChangeSkinData();
      ApplyControlsSkinChange(FForm, announcing);
      break;
    case SKM_SKINCHANGED:
      if (announcing && announcing == FSkinData && IsMDIForm()) RemaximizeChildren();
      if (OnAfterChangeSkinData) OnAfterChangeSkinData(this);
      break;
    case SKM_RESOURCESTRINGSCHANGED:
      ApplyResourceStrings();
      break;
    case SKM_SKINNABLEFORMCHANGED:
      if (FSkinData && announcing == FSkinData && !IsMDIChild()) ChangeSkinnableForm(FSkinData->SkinnableForm());
      break;
    default:
      break;
  }
  PassOn(message);
}

void TskSkinForm::HandleMenuClosed(TMessage& message) {
  EndSkinMenu();
  PassOn(message);
}

void TskSkinForm::HandleChildMessage(TMessage& message) {
  switch (message.Msg) {
    case SKM_MAXIMIZECHILD:
      if (IsMDIChild() && FSkinWindowState == swsMaximized) {
        TRect r;
        GetMDIClientRect(r);
        FForm->SetBounds(0, 0, WidthOfRect(r), HeightOfRect(r));
      }
      break;
    case SKM_CHILDMAXIMIZED:
      if (!IsMDIForm()) break;
      FChildMaximized = true;
      FramePaint();
      // The child has no frame now: its window buttons live on the menu bar.
      if (FMainMenuBar) FMainMenuBar->ShowChildButtons();
      break;
    case SKM_CHILDRESTORED:
      if (!IsMDIForm()) break;
      if (!FindMaximizedMDIChild()) FChildMaximized = false;
      FramePaint();
      if (FMainMenuBar) FMainMenuBar->HideChildButtons();
      break;
    default:
      break;
  }
  PassOn(message);
}

// Posted by the tray icon that restored the main form: the form loses the icon's mark. With the
// layered border, whose windows come up beside the form, the main form and a stay-on-top form are
// brought to the front again.
void TskSkinForm::HandleRestoreFromTray(TMessage& message) {
  if (FForm->Tag == -10000) {
    if (UseLayeredBorder()) {
      if (TCustomForm* main = Application ? Application->MainForm() : nullptr; main && main->HandleAllocated())
        SetForegroundWindow(main->Handle());
      if (HWND onTop = FindStayOnTopFormHandle()) SetForegroundWindow(onTop);
    }
    FForm->Tag = 0;
  }
  PassOn(message);
}

// The skin data's ShowLayeredBorders changed: the border follows it.
void TskSkinForm::HandleLayeredBordersChanged(TMessage& message) {
  ApplyLayeredBorder();
  PassOn(message);
}

// While effects are suspended no layered border is put up; resumed, a shown form gets it, fading
// in.
void TskSkinForm::HandleEffectsMessage(TMessage& message) {
  if (message.Msg == SKM_SUSPENDSMARTEFFECTS) {
    FEffectsSuspended = true;
  } else if (FEffectsSuspended) {
    FEffectsSuspended = false;
    const bool restoring = FForm->Tag == -10000;
    if ((FForm->Visible() || restoring) && UseLayeredBorder()) {
      Application->ProcessMessages();
      if (!FLayerBorder->HasFrame()) FLayerBorder->SetSkin(FSkinData, FForm);
      FLayerBorder->FrameActive = GetFormActive();
      FLayerBorder->ShowAnimated();
    }
  }
  PassOn(message);
}

void TskSkinForm::HandleFrameQuery(TMessage& message) {
  const bool skinned = FSkinFrame;
  switch (message.Msg) {
    case SKM_QUERYSKINFRAME:
      message.Result = !skinned && IsWindowsVistaOrLater() ? 0x3234 : 0x3235;
      return;
    case SKM_ISSKINNED:
      if (!skinned) break;
      if (message.WParam && !NoBorder() && !MaximizedChild()) PaintFrameInto(reinterpret_cast<HDC>(message.WParam));
      message.Result = 0x3233;
      return;
    case SKM_PAINTFRAME:
      if (!skinned || message.LParam != 0x41A2) break;
      if (message.WParam && !NoBorder() && !MaximizedChild()) PaintFrameInto(reinterpret_cast<HDC>(message.WParam));
      message.Result = 0x41A2;
      return;
    default:
      break;
  }
  PassOn(message);
}

// ---- after the form's procedure: the mouse to the frame objects ----

void TskSkinForm::AfterMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONUP:
      return ObjectsNCMouseUp(mbLeft, -1, -1);
    case WM_RBUTTONUP:
      return ObjectsNCMouseUp(mbRight, -1, -1);
    default:
      break;
  }
  if (!FSkinFrame) return;
  auto point = [&]() {
    TPoint p = LParamPoint(message.LParam);
    PointToWindow(p);
    return p;
  };
  const bool onCaption = message.WParam == HTCAPTION;
  switch (message.Msg) {
    case WM_NCMOUSEMOVE: {
      const TPoint p = point();
      ObjectsNCMouseMove(p.x, p.y);
      break;
    }
    case WM_NCLBUTTONDOWN: {
      if (FInSizeMove) {
        FInSizeMove = false;
        break;
      }
      const TPoint p = point();
      TrackObjectUnderCursor(p.x, p.y, true);
      ObjectsNCMouseDown(mbLeft, p.x, p.y);
      if (onCaption) FCapturedObject = -1;
      break;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: {
      const TPoint p = point();
      ObjectsNCMouseUp(message.Msg == WM_NCLBUTTONUP ? mbLeft : mbRight, p.x, p.y);
      break;
    }
    case WM_NCLBUTTONDBLCLK: {
      const TPoint p = point();
      TrackObjectUnderCursor(p.x, p.y, true);
      ObjectsNCMouseDown(mbLeft, p.x, p.y);
      ObjectsNCDblClick();
      if (onCaption) CaptionDoubleClick();
      break;
    }
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK: {
      const TPoint p = point();
      TrackObjectUnderCursor(p.x, p.y, true);
      ObjectsNCMouseDown(mbRight, p.x, p.y);
      if (!onCaption) break;
      FCapturedObject = -1;
      if (message.Msg == WM_NCRBUTTONDOWN && !DisableSystemMenu) {
        POINT cursor{};
        GetCursorPos(&cursor);
        PopupSystemMenuAt(cursor.x, cursor.y);
      }
      break;
    }
    default:
      break;
  }
}

void TskSkinForm::CaptionDoubleClick() {
  if (IsSizeable() && ShownMinimized())
    SetWindowState(swsNormal);
  else if (IsSizeable() && FSkinWindowState != swsMaximized && !FRolledUp && HasBorderIcon(TskBorderIcon::biMaximize))
    SetWindowState(swsMaximized);
  else if (IsSizeable() && FSkinWindowState == swsMaximized && !FRolledUpMaximized)
    SetWindowState(swsNormal);
  else
    SetRollUpState(!FRolledUp);
  FCapturedObject = -1;
}
