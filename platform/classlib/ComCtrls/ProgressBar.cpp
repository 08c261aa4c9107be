/*
 * Wraps the system progress bar window and keeps its range, step and position in fields, so that
 * they can be set before the window exists. CreateWnd sends the fields to a new window; later
 * setters change both. Where the window itself works out the position, ReadPosition copies it
 * back.
 */
#include "platform/classlib/ComCtrls/ProgressBar.h"

#include <algorithm>

#include "platform/user/CommCtrl.h"

// ---- TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner), TRangePosition(0, 100) { SetBounds(0, 0, 150, 16); }

void TProgressBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, PROGRESS_CLASS);
  if (FSmooth) params.Style |= PBS_SMOOTH;
  if (FOrientation == pbVertical) params.Style |= PBS_VERTICAL;
}

void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  // The range goes first: a new window's own range is 0 to 100 and would cut a position of 150
  // short.
  SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  SendMessage(FHandle, PBM_SETSTEP, static_cast<WPARAM>(FStep), 0);
  SendMessage(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::ReadPosition() {
  if (HandleAllocated()) FPosition = static_cast<int32_t>(SendMessage(FHandle, PBM_GETPOS, 0, 0));
}

void TProgressBar::SetMin(int32_t v) {
  FMin = v;
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  ReadPosition();
}

void TProgressBar::SetMax(int32_t v) {
  FMax = v;
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  ReadPosition();
}

void TProgressBar::SetPosition(int32_t v) {
  // While loading, the range may not have been read yet, so the value is kept as it is. The inner
  // max keeps clamp's bounds in order when Max is below Min.
  FPosition = ComponentState().Contains(csLoading) ? v : std::clamp(v, FMin, std::max(FMin, FMax));
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetStep(int32_t v) {
  FStep = v;
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETSTEP, static_cast<WPARAM>(v), 0);
}

void TProgressBar::StepIt() {
  // The step is taken by the window, so there must be one.
  HandleNeeded();
  SendMessage(FHandle, PBM_STEPIT, 0, 0);
  ReadPosition();
}

// Stops at the ends, unlike a step past Max in StepIt: 95 plus 10 gives 100.
void TProgressBar::StepBy(int32_t delta) { SetPosition(FPosition + delta); }

// CreateParams turns this field into a window style, so a change needs a new window.
void TProgressBar::SetSmooth(bool v) { SetAndRecreate(FSmooth, v); }

void TProgressBar::SetOrientation(TProgressBarOrientation v) { SetAndRecreate(FOrientation, v); }

const TPropertyTable& TProgressBar::StaticProperties() {
  using C = TProgressBar;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Integer<C>("Max", &C::Max, &C::SetMax, 100)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Enum<C>(
              "Orientation", &C::Orientation,
              [](C& c, int v) { c.SetOrientation(static_cast<TProgressBarOrientation>(v)); },
              {"pbHorizontal", "pbVertical"}, pbHorizontal)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Boolean<C>("Smooth", &C::Smooth, &C::SetSmooth, false)
          .Integer<C>("Step", &C::Step, &C::SetStep, 10);
  return table;
}
