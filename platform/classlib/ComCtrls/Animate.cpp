/*
 * Plays a drawn animation of a sheet flying between two folders, one frame for each timer tick.
 * The timer's event leads to NextFrame, which steps FFrame and invalidates the control, and Paint
 * works out the whole picture from FFrame. After construction the timer is switched in SetActive
 * alone, so SetCommonAVI, Seek and Loaded go through it to stop or start playing.
 */
#include "platform/classlib/ComCtrls/Animate.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/Bitmap.h"

// ---- TAnimate

namespace {

constexpr TColor kFolderColour = static_cast<TColor>(0x00ADFF);  // orange-yellow, as 0x00BBGGRR
constexpr int32_t kFolderWidth = 40, kFolderHeight = 28, kSheetWidth = 14, kSheetHeight = 18;

void DrawFolder(TCanvas* c, int32_t left, int32_t top) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(kFolderColour);
  c->Rectangle(left, top + 4, left + kFolderWidth, top + 4 + kFolderHeight);
  c->Rectangle(left, top, left + 14, top + 5);
}

}  // namespace

TAnimate::TAnimate(TComponent* owner) : TCustomControl(owner), FTimer(std::make_unique<TTimer>(nullptr)) {
  SetBounds(0, 0, kFrameWidth, kFrameHeight);
  SetParentColor(true);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(100);
  FTimer->OnTimer = TNotifyEvent::Bind<&TAnimate::NextFrame>(this);
}

TAnimate::~TAnimate() { FTimer->OnTimer = nullptr; }

void TAnimate::SetCommonAVI(TCommonAVI v) {
  FCommonAVI = v;
  FFrame = 0;
  if (v == aviNone) SetActive(false);
  Invalidate();
}

void TAnimate::SetActive(bool v) {
  FActive = v && FCommonAVI != aviNone;
  // While csLoading is set the timer stays off but FActive is remembered; Loaded calls SetActive
  // again to start it.
  FTimer->SetEnabled(FActive && !ComponentState().Contains(csLoading));
}

void TAnimate::Loaded() {
  TCustomControl::Loaded();
  SetActive(FActive);
}

uint32_t TAnimate::FrameInterval() const { return FTimer->Interval(); }
void TAnimate::SetFrameInterval(uint32_t ms) { FTimer->SetInterval(ms); }

void TAnimate::Seek(int32_t frame) {
  SetActive(false);
  // Seek(20) shows frame 7. With aviNone FrameCount is 0, and the inner max keeps the upper bound
  // from falling below the lower one, which clamp requires.
  FFrame = std::clamp(frame, 0, std::max(0, FrameCount() - 1));
  Invalidate();
}

void TAnimate::NextFrame(TObject*) {
  FFrame = (FFrame + 1) % kFrameCount;
  Invalidate();
}

void TAnimate::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  if (FCommonAVI == aviNone) return;
  int32_t top = (Height() - kFolderHeight - 4) / 2;
  int32_t from = 20, to = Width() - 20 - kFolderWidth;
  DrawFolder(c, from, top);
  DrawFolder(c, to, top);
  // The sheet rises out of the first folder and sinks into the second along a half circle.
  double t = static_cast<double>(FFrame) / (kFrameCount - 1);
  // At 272 by 60, top is 14 and to is 212: frame 0 puts the sheet at (33, 18), frame 3 at (115, 3)
  // and frame 7 at (225, 18).
  int32_t x = from + kFolderWidth / 2 + static_cast<int32_t>(t * (to - from)) - kSheetWidth / 2;
  int32_t y = top + 4 - static_cast<int32_t>(std::sin(t * 3.14159265358979) * (top + 2));
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clWhite);
  c->Rectangle(x, y, x + kSheetWidth, y + kSheetHeight);
}

const TPropertyTable& TAnimate::StaticProperties() {
  using C = TAnimate;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "CommonAVI", &C::CommonAVI, [](C& c, int v) { c.SetCommonAVI(static_cast<TCommonAVI>(v)); },
              {"aviNone", "aviCopyFile"}, aviNone)
          .Boolean<C>("Active", &C::Active, &C::SetActive, false);
  return table;
}
