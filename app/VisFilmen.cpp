/*
 * Plays an animation held as one wide bitmap whose equal slots stand side by side. FormShow sizes
 * the player to one slot, and SpillBtnClick loops over the frames, copying each into the image and
 * waiting its delay. The wait handles window messages, so the stop, close and speed handlers run
 * nested inside the playing loop and reach it through PlaybackStopped and FFramesPerSecond.
 * FormClose stops the playing and frees the strip, so the strip has to be set again before the
 * next showing.
 */
#include "app/VisFilmen.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/MakeMovie.h"
#include "app/ResStrings.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/FormBinding.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skDialogs.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"

TVisFilmForm* VisFilmForm = nullptr;
// Owned here and null when there is no animation; FormShow then lays out an empty image and
// SpillBtnClick does nothing.
std::unique_ptr<TBitmap> AnimationStrip;
int32_t FrameInterval = 0;

namespace {
int32_t FrameWidthOf(const TBitmap& strip) { return strip.Width() / kStripSlots; }
}  // namespace

// Whole milliseconds, rounded down: 24 frames per second give 41. The rate must not be 0;
// SpinEdit1Change keeps it in 1 .. 100, thus 1000 down to 10 ms.
int32_t FrameDelay(int32_t framesPerSecond) { return 1000 / framesPerSecond; }

void WaitMilliseconds(uint32_t ms) {
  const uint32_t start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  while (GetTickCount() - start < ms) {
    Application->ProcessMessages();
    // A short nap between the passes keeps the wait from taking a whole core.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TVisFilmForm::FormCreate(TObject*) {
  BIND_COMPONENTS(FilmImage, Bevel1, StaticText1, SpinEdit1, SpillBtn, StoppBtn, LukkBtn);
  ApplyPlayerTexts(*this);
}

void TVisFilmForm::FormShow(TObject*) {
  TAnimationHost* host = TAnimationHost::Of(Application);
  SetCaption(LoadStr(sViewAnimation) + ExtractFileName(host ? host->OpenedAnimation() : ""));
  FilmImage->Picture()->Assign(nullptr);
  FilmImage->Repaint();
  FFramesPerSecond = 24;

  const int32_t w = AnimationStrip ? FrameWidthOf(*AnimationStrip) : 0;
  const int32_t h = AnimationStrip ? AnimationStrip->Height() : 0;
  FilmImage->SetBounds(FilmImage->Left(), 20, w, h);
  // A slot 200 wide would need 240, so the minimum of 350 applies and the image starts at (350 -
  // 200) / 2 = 75.
  SetClientWidth(std::max(w + 40, 350));
  SetClientHeight(FilmImage->Top() + h + SpillBtn->Height() + SpinEdit1->Height() + 50);
  const int32_t cw = ClientWidth();
  FilmImage->SetLeft((cw - w) / 2);

  StaticText1->SetTop(FilmImage->Top() + h + 20);
  StaticText1->SetLeft((cw - (StaticText1->Width() + SpinEdit1->Width() + 5)) / 2);
  SpinEdit1->SetLeft(StaticText1->Left() + StaticText1->Width() + 5);
  SpinEdit1->SetTop(StaticText1->Top() - (SpinEdit1->Height() - StaticText1->Height()) / 2);

  const int32_t buttonsTop = SpinEdit1->Top() + SpinEdit1->Height() + 20;
  // The buttons take one, three and five sixths of the free width: with a client of 350 and
  // buttons of 80 they start at 45, 135 and 225.
  SpillBtn->SetBounds((cw - SpillBtn->Width()) / 6, buttonsTop, SpillBtn->Width(), SpillBtn->Height());
  StoppBtn->SetBounds((cw - StoppBtn->Width()) / 2, buttonsTop, StoppBtn->Width(), StoppBtn->Height());
  LukkBtn->SetBounds((cw - LukkBtn->Width()) * 5 / 6, buttonsTop, LukkBtn->Width(), LukkBtn->Height());

  const TRect r = FilmImage->BoundsRect();
  Bevel1->SetBounds(r.left - 2, r.top - 2, w + 4, h + 4);
  const TCustomForm* main = Application->MainForm();
  SetTop((main->Height() - Height()) / 2 + 20);
  SetLeft((main->Width() - Width()) / 2);
  StoppBtn->SetEnabled(false);
}

void TVisFilmForm::SpinEdit1Change(TObject*) {
  if (SpinEdit1->Value() > 100) SpinEdit1->SetValue(100);
  if (SpinEdit1->Value() < 1) SpinEdit1->SetValue(1);
  // The playing loop reads this field for each frame, so a new rate counts from the next frame on.
  FFramesPerSecond = static_cast<int32_t>(Round(SpinEdit1->Value()));
}

void CopyStripFrame(TBitmap& strip, int32_t frame, TCanvas& target) {
  const int32_t w = FrameWidthOf(strip), h = strip.Height();
  // Frame 3 of a strip with slots 100 wide is copied from columns 300 up to 400.
  target.CopyRect(Rect(0, 0, w, h), strip.Canvas(), Rect(frame * w, 0, frame * w + w, h));
}

void TVisFilmForm::ShowFrame(int32_t frame) {
  CopyStripFrame(*AnimationStrip, frame, *FilmImage->Picture()->Bitmap()->Canvas());
}

void TVisFilmForm::SpillBtnClick(TObject*) {
  if (!AnimationStrip) return;
  SpillBtn->SetEnabled(false);
  LukkBtn->SetEnabled(false);
  StoppBtn->SetEnabled(true);
  // Cleared before the loop, or an earlier stop would end the playing after one frame.
  PlaybackStopped = 0;
  FilmImage->Picture()->Assign(AnimationStrip.get());
  FilmImage->Repaint();
  FFramesPerSecond = static_cast<int32_t>(Round(SpinEdit1->Value()));
  for (;;) {
    // Playing starts at slot 1; slot 0 is not among the frames shown.
    for (int32_t f = 1; f <= kAnimationFrames; ++f) {
      ShowFrame(f);
      FrameInterval = FrameDelay(FFramesPerSecond);
      WaitMilliseconds(static_cast<uint32_t>(FrameInterval));
      // Closing the player ends the playing before the strip it copies from goes away.
      if (PlaybackStopped || Closing()) return;
    }
    FilmImage->Repaint();
  }
}

void TVisFilmForm::StoppBtnClick(TObject*) {
  PlaybackStopped = 1;
  SpillBtn->SetEnabled(true);
  LukkBtn->SetEnabled(true);
  StoppBtn->SetEnabled(false);
}

void TVisFilmForm::LukkBtnClick(TObject*) { Close(); }

void TVisFilmForm::FormClose(TObject*, TCloseAction&) {
  // The flag is set first: when the form closes during playing, the loop resumes after this
  // handler and must return without touching the strip freed below.
  StoppBtnClick(this);
  FilmImage->Picture()->Assign(nullptr);
  AnimationStrip.reset();
}

void TVisFilmForm::RegisterHandlers(THandlerTable& table) {
  BIND_HANDLERS(table, FormCreate, FormShow, SpillBtnClick, StoppBtnClick, LukkBtnClick, SpinEdit1Change, FormClose);
}

void ApplyPlayerTexts(TVisFilmForm& form) {
  form.StaticText1->SetCaption(LoadStr(sFramesPerSecond));
  form.SpillBtn->SetCaption(LoadStr(sPlay));
  form.StoppBtn->SetCaption(LoadStr(sStop));
  form.LukkBtn->SetCaption(LoadStr(sClose));
}

void RegisterVisFilmenClasses() {
  RegisterSkinFormClasses();
  RegisterClasses<TVisFilmForm>();
}
