/*
 * Wraps the common up-down control and keeps its settings in fields, so that they can be set
 * before the window exists and survive its recreation. CreateParams turns the style settings into
 * window styles, and CreateWnd sends range, position, step and associate to the new window. While
 * a window exists it holds the true position, and FPosition is a copy refreshed from it. User
 * steps come back through Dispatch, which asks OnChanging first and then reports OnClick and
 * OnChange.
 */
#include "platform/classlib/ComCtrls/UpDown.h"

#include <algorithm>

#include "platform/user/CommCtrl.h"

// ---- TUpDown

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 17, 25); }

// Ends the free notification, so the associate does not keep a pointer to a destroyed control.
TUpDown::~TUpDown() { SetAssociate(nullptr); }

void TUpDown::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, UPDOWN_CLASS);
  params.Style |= UDS_SETBUDDYINT;
  params.Style |= FAlignButton == udRight ? UDS_ALIGNRIGHT : UDS_ALIGNLEFT;
  if (FWrap) params.Style |= UDS_WRAP;
  if (FArrowKeys) params.Style |= UDS_ARROWKEYS;
  if (!FThousands) params.Style |= UDS_NOTHOUSANDS;
  if (FOrientation == udHorizontal) params.Style |= UDS_HORZ;
}

// The range goes before the position, because the window limits a position to the range it has at
// that moment.
void TUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  SetRange();
  SendMessage(FHandle, UDM_SETPOS32, 0, FPosition);
  // One entry starting at 0 seconds gives the same step however long the arrow is held.
  UDACCEL accel{0, static_cast<UINT>(FIncrement)};
  SendMessage(FHandle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  if (FAssociate) SendMessage(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FAssociate->Handle()), 0);
}

void TUpDown::SetRange() {
  if (HandleAllocated()) SendMessage(FHandle, UDM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
}

// The old associate is released before the new one is taken. The early return keeps a repeated
// call from registering for notification twice.
void TUpDown::SetAssociate(TWinControl* control) {
  if (control == FAssociate) return;
  if (FAssociate) {
    FAssociate->RemoveFreeNotification(this);
    if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, 0, 0);
  }
  FAssociate = control;
  if (!control) return;
  control->FreeNotification(this);
  if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control->Handle()), 0);
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // The associate is being destroyed, so the pointer is dropped at once and the window lets go of
  // its buddy.
  if (operation == opRemove && component == FAssociate) {
    FAssociate = nullptr;
    if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, 0, 0);
  }
}

void TUpDown::SetMin(int32_t v) {
  FMin = v;
  SetRange();
}

void TUpDown::SetMax(int32_t v) {
  FMax = v;
  SetRange();
}

int32_t TUpDown::Position() const {
  return FHandle ? static_cast<int32_t>(SendMessage(FHandle, UDM_GETPOS32, 0, 0)) : FPosition;
}

// The value is read back after sending, since the window limits it: with Max 100, setting 150
// leaves FPosition at 100. Without a window 150 is stored as given.
void TUpDown::SetPosition(int32_t v) {
  FPosition = v;
  if (!HandleAllocated()) return;
  SendMessage(FHandle, UDM_SETPOS32, 0, v);
  FPosition = Position();
}

void TUpDown::SetIncrement(int32_t v) {
  // Zero and negative steps become 1, which also keeps the cast to UINT in range.
  FIncrement = std::max(1, v);
  if (!HandleAllocated()) return;
  UDACCEL accel{0, static_cast<UINT>(FIncrement)};
  SendMessage(FHandle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

// This and the setters below change window styles, which CreateParams reads only when a window is
// made.
void TUpDown::SetWrap(bool v) { SetAndRecreate(FWrap, v); }

void TUpDown::SetArrowKeys(bool v) { SetAndRecreate(FArrowKeys, v); }

void TUpDown::SetThousands(bool v) { SetAndRecreate(FThousands, v); }

void TUpDown::SetAlignButton(TUDAlignButton v) { SetAndRecreate(FAlignButton, v); }

void TUpDown::SetOrientation(TUDOrientation v) { SetAndRecreate(FOrientation, v); }

void TUpDown::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: {
      auto* nm = reinterpret_cast<NMUPDOWN*>(message.LParam);
      bool allow = true;
      // OnChanging runs before the step; a handler that clears allow makes the result 1, and the
      // position stays.
      if (nm->hdr.code == UDN_DELTAPOS && OnChanging) OnChanging(this, allow);
      message.Result = allow ? 0 : 1;
      return;
    }
    case CN_HSCROLL:
    case CN_VSCROLL: {
      int32_t old = FPosition;
      // The message carries only 16 bits, so 70000 would arrive as 4464; Position() then reads the
      // full value from the window.
      FPosition = static_cast<int16_t>(HIWORD(message.WParam));
      FPosition = Position();
      if (OnClick) OnClick(this, FPosition >= old ? btNext : btPrev);
      if (OnChange) OnChange(this);
      return;
    }
    default:
      TWinControl::Dispatch(message);
  }
}

const TPropertyTable& TUpDown::StaticProperties() {
  using C = TUpDown;
  // The enum names stand in the order of their values, and the defaults repeat the header's
  // initial values.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "AlignButton", &C::AlignButton, [](C& c, int v) { c.SetAlignButton(static_cast<TUDAlignButton>(v)); },
              {"udLeft", "udRight"}, udRight)
          .Boolean<C>("ArrowKeys", &C::ArrowKeys, &C::SetArrowKeys, true)
          .Reference<C, TWinControl>("Associate", &C::Associate, &C::SetAssociate)
          .Integer<C>("Increment", &C::Increment, &C::SetIncrement, 1)
          .Integer<C>("Max", &C::Max, &C::SetMax, 100)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Enum<C>(
              "Orientation", &C::Orientation, [](C& c, int v) { c.SetOrientation(static_cast<TUDOrientation>(v)); },
              {"udHorizontal", "udVertical"}, udVertical)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Boolean<C>("Thousands", &C::Thousands, &C::SetThousands, true)
          .Boolean<C>("Wrap", &C::Wrap, &C::SetWrap, false)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnChanging", &C::OnChanging)
          .Event<C>("OnClick", &C::OnClick);
  return table;
}
