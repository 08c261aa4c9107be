/*
 * Wraps the system track bar window and keeps its settings in fields, which CreateParams and
 * CreateWnd apply whenever a window is made. The position changes in two ways: code calls
 * SetPosition, which passes it to the window, or the user moves the slider and Dispatch reads it
 * back from the window. Both ways update FPosition first and then call Changed, so an OnChange
 * handler sees the new value.
 */
#include "platform/classlib/ComCtrls/TrackBar.h"

#include <algorithm>

#include "platform/user/CommCtrl.h"

// ---- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner), TRangePosition(0, 10) {
  SetTabStop(true);
  SetBounds(0, 0, 150, 45);
  SetParentColor(true);
}

void TTrackBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, TRACKBAR_CLASS);
  // Values without a line here need no flag: trHorizontal and tmBottomRight are the window's
  // defaults, and tsManual asks for neither automatic ticks nor their absence.
  if (FOrientation == trVertical) params.Style |= TBS_VERT;
  if (FTickStyle == tsNone) params.Style |= TBS_NOTICKS;
  if (FTickStyle == tsAuto) params.Style |= TBS_AUTOTICKS;
  if (FTickMarks == tmTopLeft) params.Style |= TBS_TOP;
  if (FTickMarks == tmBoth) params.Style |= TBS_BOTH;
}

void TTrackBar::CreateWnd() {
  TWinControl::CreateWnd();
  // The range comes before the position, which the window would otherwise cut to its old range.
  // The redraw flag is FALSE until the last message, so the slider is drawn once with all values
  // in place.
  SendMessage(FHandle, TBM_SETRANGEMIN, FALSE, FMin);
  SendMessage(FHandle, TBM_SETRANGEMAX, FALSE, FMax);
  SendMessage(FHandle, TBM_SETTICFREQ, static_cast<WPARAM>(FFrequency), 0);
  SendMessage(FHandle, TBM_SETLINESIZE, 0, FLineSize);
  SendMessage(FHandle, TBM_SETPAGESIZE, 0, FPageSize);
  SendMessage(FHandle, TBM_SETPOS, TRUE, FPosition);
}

void TTrackBar::SetRange(int32_t min, int32_t max) {
  FMin = min;
  // Max never ends up below Min, which the clamp in SetPosition relies on.
  FMax = std::max(min, max);
  if (HandleAllocated()) {
    SendMessage(FHandle, TBM_SETRANGEMIN, FALSE, FMin);
    SendMessage(FHandle, TBM_SETRANGEMAX, TRUE, FMax);
  }
  // Pulls the position into the new range, which can raise OnChange: going from 0..10 to 0..5 with
  // the position at 8 moves it to 5.
  SetPosition(FPosition);
}

// Outside loading, a Min above Max takes Max along: 20 on a range of 0..10 gives 20..20.
void TTrackBar::SetMin(int32_t v) { SetRange(v, ComponentState().Contains(csLoading) ? FMax : std::max(v, FMax)); }
void TTrackBar::SetMax(int32_t v) { SetRange(ComponentState().Contains(csLoading) ? FMin : std::min(v, FMin), v); }

void TTrackBar::SetPosition(int32_t v) {
  // Form data may set the position before the range it lies in.
  if (!ComponentState().Contains(csLoading)) v = std::clamp(v, FMin, FMax);
  // Sent even when the value equals FPosition, so that the window agrees with the field after a
  // change of range.
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETPOS, TRUE, v);
  if (v == FPosition) return;
  FPosition = v;
  Changed();
}

void TTrackBar::SetFrequency(int32_t v) {
  FFrequency = v;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETTICFREQ, static_cast<WPARAM>(v), 0);
}

void TTrackBar::SetLineSize(int32_t v) {
  FLineSize = v;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETLINESIZE, 0, v);
}

void TTrackBar::SetPageSize(int32_t v) {
  FPageSize = v;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETPAGESIZE, 0, v);
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) { SetOrientationAndTurn(FOrientation, v); }

// Tick marks and tick style are window styles set in CreateParams, so a change needs a new window;
// CreateWnd then restores range and position from the fields.
void TTrackBar::SetTickMarks(TTickMark v) { SetAndRecreate(FTickMarks, v); }

void TTrackBar::SetTickStyle(TTickStyle v) { SetAndRecreate(FTickStyle, v); }

// Silent while form data loads, so that reading a stored position doesn't look like a change.
void TTrackBar::Changed() {
  if (OnChange && !ComponentState().Contains(csLoading)) OnChange(this);
}

void TTrackBar::Dispatch(TMessage& message) {
  if (message.Msg == CN_HSCROLL || message.Msg == CN_VSCROLL) {
    auto pos = static_cast<int32_t>(SendMessage(FHandle, TBM_GETPOS, 0, 0));
    // One movement can send several scroll messages; those that leave the position as it was raise
    // no event.
    if (pos != FPosition) {
      FPosition = pos;
      Changed();
    }
    message.Result = 0;
    return;
  }
  TWinControl::Dispatch(message);
}

const TPropertyTable& TTrackBar::StaticProperties() {
  using C = TTrackBar;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Integer<C>("Frequency", &C::Frequency, &C::SetFrequency, 1)
          .Integer<C>("LineSize", &C::LineSize, &C::SetLineSize, 1)
          .Integer<C>("Max", &C::Max, &C::SetMax, 10)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Enum<C>(
              "Orientation", &C::Orientation,
              [](C& c, int v) { c.SetOrientation(static_cast<TTrackBarOrientation>(v)); },
              {"trHorizontal", "trVertical"}, trHorizontal)
          .Integer<C>("PageSize", &C::PageSize, &C::SetPageSize, 2)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Enum<C>(
              "TickMarks", &C::TickMarks, [](C& c, int v) { c.SetTickMarks(static_cast<TTickMark>(v)); },
              {"tmBottomRight", "tmTopLeft", "tmBoth"}, tmBottomRight)
          .Enum<C>(
              "TickStyle", &C::TickStyle, [](C& c, int v) { c.SetTickStyle(static_cast<TTickStyle>(v)); },
              {"tsNone", "tsAuto", "tsManual"}, tsAuto)
          .Event<C>("OnChange", &C::OnChange);
  return table;
}
