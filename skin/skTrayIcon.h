// The notification-area icon. TskTrayIcon keeps an icon there (through the platform's
// Shell_NotifyIcon), turns the notification messages into mouse and click events (a single
// click fires OnClick a double-click time after the press, a double click only OnDblClick),
// shows its skinned popup menu from the icon, can cycle through the icons of an image list, and
// hides the application to the notification area when it is minimized. The notifications reach
// a private hidden window; the application's window is subclassed to see the minimizing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/ImgList.h"
#include "platform/shell/ShellNotify.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"

using TskCycleEvent = TEvent<void(TObject* Sender, int32_t NextIndex)>;
using TskTrayMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TskTrayMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TskTrayIcon : public TComponent {
 public:
  CLASS_INFO(TskTrayIcon, TComponent)
  explicit TskTrayIcon(TComponent* owner);
  ~TskTrayIcon() override;

  TCustomImageList* IconList() const { return FIconList; }
  void SetIconList(TCustomImageList* value);
  bool CycleIcons() const { return FCycleIcons; }
  void SetCycleIcons(bool value);
  uint32_t AnimateTimerInterval() const { return FCycleTimer->Interval(); }
  void SetAnimateTimerInterval(uint32_t value) { FCycleTimer->SetInterval(value); }
  bool Enabled = true;
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  TIcon* Icon() { return &FIcon; }
  void SetIcon(TIcon* value);
  bool IconVisible() const { return FIconVisible; }
  void SetIconVisible(bool value);
  int32_t IconIndex() const { return FIconIndex; }
  void SetIconIndex(int32_t value);
  TskSkinPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TskSkinPopupMenu* value) { SetReference(FPopupMenu, value); }
  bool PopupByLeftButton = false;
  bool MinimizedOnStart = false;
  bool MinimizeToTray = true;
  TNotifyEvent OnClick, OnDblClick, OnBalloonHintClick;
  TskTrayMouseEvent OnMouseDown, OnMouseUp;
  TskTrayMouseMoveEvent OnMouseMove;
  TskCycleEvent OnCycle;

  // Each answers what the shell answered.
  virtual bool ShowIcon();
  virtual bool HideIcon();
  virtual bool ModifyIcon();
  // A tray icon without an icon of its own takes the application's.
  virtual bool LoadDefaultIcon() { return true; }
  void RestoreMainForm();
  void HideMainForm();
  void PopupAtCursor();

  // The record handed to the shell.
  const NOTIFYICONDATA& NotifyData() const { return FNotifyData; }
  HWND WindowHandle() const { return FNotifyData.hWnd; }
  // The number of the registered "TaskbarCreated" message.
  UINT TaskbarCreatedMessage() const { return FTaskbarCreated; }
  TTimer* CycleTimer() const { return FCycleTimer; }

 protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void Click();
  virtual void DblClick();
  virtual void Cycle(int32_t nextIndex);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void DoMinimizeToTray();

 private:
  bool PrepareIconData();
  void TrayWindowProc(TMessage& message);
  void ClickTimerTick(TObject*);
  void CycleTimerTick(TObject*);
  // The application window's procedure while any tray icon lives: each icon sees the message,
  // then the window's own procedure runs.
  static LRESULT AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void AppMessage(UINT msg, WPARAM wParam);
  TCustomImageList* FIconList = nullptr;
  bool FCycleIcons = false;
  std::string FHint;
  bool FShowHint = true;
  TIcon FIcon;
  bool FIconVisible = true;
  int32_t FIconIndex = 0;
  TskSkinPopupMenu* FPopupMenu = nullptr;
  bool FClickPending = false, FClickReleased = false, FDoubleClicked = false;
  bool FWaitFirstPosChange = true;
  TTimer* FCycleTimer;
  TTimer* FClickDelayTimer;
  NOTIFYICONDATA FNotifyData{};
  UINT FTaskbarCreated = 0;
};
