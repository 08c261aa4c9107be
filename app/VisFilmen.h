// The animation player: shows the frames of a loaded animation strip one after another at the
// chosen rate until Stop.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"

class TBevel;
class TImage;
class TStaticText;
class TskSkinButton;
class TskSkinSpinEdit;

// The strip Open Animation loaded; the player frees it when it closes.
extern std::unique_ptr<TBitmap> AnimationStrip;
extern int32_t FrameInterval;  // the player's wait per frame, ms

class TVisFilmForm : public TForm {
 public:
  CLASS_INFO(TVisFilmForm, TForm)
  using TForm::TForm;

  TImage* FilmImage = nullptr;
  TBevel* Bevel1 = nullptr;
  TStaticText* StaticText1 = nullptr;
  TskSkinSpinEdit* SpinEdit1 = nullptr;
  TskSkinButton *SpillBtn = nullptr, *StoppBtn = nullptr, *LukkBtn = nullptr;

  uint8_t PlaybackStopped = 1;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Plays frames 1 .. 20 over and over until Stop or until the player closes.
  void SpillBtnClick(TObject* Sender);
  void StoppBtnClick(TObject* Sender);
  void LukkBtnClick(TObject* Sender);
  void SpinEdit1Change(TObject* Sender);
  // Stops the playing and frees the strip.
  void FormClose(TObject* Sender, TCloseAction& Action);
  void RegisterHandlers(THandlerTable& table) override;
  // The rate the player plays at, 1 .. 100 frames per second.
  int32_t FramesPerSecond() const { return FFramesPerSecond; }

 private:
  int32_t FFramesPerSecond = 24;
  // Copies slot `frame` of the strip onto the picture.
  void ShowFrame(int32_t frame);
  bool Closing() const { return ModalResult() != mrNone; }
};

// Copies slot `frame` (0 .. 20) of the strip to the top left of `target`.
void CopyStripFrame(TBitmap& strip, int32_t frame, TCanvas& target);

// The wait between two frames at a rate in frames per second.
int32_t FrameDelay(int32_t framesPerSecond);
// Lets messages through until ms milliseconds of the tick count have passed.
void WaitMilliseconds(uint32_t ms);

// Captions of the player.
void ApplyPlayerTexts(TVisFilmForm& form);

extern TVisFilmForm* VisFilmForm;
void RegisterVisFilmenClasses();
