// The animation maker: 20 frames of one phase cycle of the 2D wave field or the 3D surface,
// drawn into an 8-bit strip of 21 frame slots side by side and saved as an ".asi" BMP file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"

class TBevel;
class TImage;
class TStaticText;
class TskSkinButton;
class TskSkinEdit;
class TskSkinSaveDialog;

// What one animation shows. The phases are those of the first frame.
struct TAnimationParameters {
  uint8_t OneSide = 1;            // sources on the lower edge of the frame
  uint8_t Is2D = 1;               // 2D (1) or 3D (0) frames
  double Separation = 3;          // wavelengths
  double Wavelength = 40;         // pixels
  double Phase1 = 0, Phase2 = 0;  // degrees
  int32_t FrameWidth = 0, FrameHeight = 0;
};

constexpr int32_t kAnimationFrames = 20;
constexpr int32_t kStripSlots = kAnimationFrames + 1;
constexpr double kPhaseStep = 360.0 / kAnimationFrames;  // degrees from one frame to the next
constexpr uint8_t kStripBackground = 200, kSourceIndex = 0, kFrontIndex = 140;

// The strip's colour table: 0 is red, 1 .. 39 dark blues, 40 .. 255 the blue-grey ramp of the
// 2D picture (red and green 40 below blue).
HPALETTE CreateStripPalette();
// Makes `strip` the empty 8-bit strip for frames of w x h: 21·w by h, every pixel index 200.
void PrepareFrameStrip(TBitmap& strip, int32_t w, int32_t h);
// Draw one frame into slot 0 with the given phases (degrees); nothing lands outside slot 0.
void DrawFrame2D(TBitmap& strip, const TAnimationParameters& p, double phase1, double phase2);
void DrawFrame3D(TBitmap& strip, const TAnimationParameters& p, double phase1, double phase2);
// Copies slot 0 into `slot`.
void CopyFrameToSlot(TBitmap& strip, int32_t slot);
// Draws frames 1 .. 20 into their slots, frame f at the start phases + 18·(f − 1) degrees; slot 0
// ends up holding frame 20. After each frame `frameDone(f)` runs; false stops the making.
// Returns whether all frames were made.
bool MakeAnimationFrames(TBitmap& strip, const TAnimationParameters& p,
                         const std::function<bool(int32_t)>& frameDone = nullptr);

// What the animation windows ask of the main window, which is the application's main form.
class TAnimationHost {
 public:
  // Where animations are opened from, and so where new ones are saved first.
  virtual std::string AnimationFolder() const = 0;
  // The animation file chosen last with Open Animation.
  virtual std::string OpenedAnimation() const = 0;

  // The application's main form as an animation host; null when the main form is none.
  static TAnimationHost* Of(const TApplication* application);

 protected:
  ~TAnimationHost() = default;
};

// The maker window: the frame size, Start, the frames as they are made, the save dialog.
class TLFForm : public TForm {
 public:
  CLASS_INFO(TLFForm, TForm)
  using TForm::TForm;

  TImage* Image1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TStaticText *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText3 = nullptr;
  TskSkinEdit *EditW = nullptr, *EditH = nullptr;
  TskSkinButton* StartBtn = nullptr;
  TskSkinSaveDialog* LagreFilmDialog = nullptr;

  // Filled by the animation dialog; the frame size when the making starts.
  TAnimationParameters Settings;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void EditW1Exit(TObject* Sender);
  void EditH1Exit(TObject* Sender);
  void StartBtnClick(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;

  // Sizes the window and places the picture and the controls for the size in the edits.
  void ArrangeControls();
  // The strip becomes the picture, of which the left w x h part shows.
  void CreateFrameStrip(int32_t w, int32_t h);
  // The strip being made or last made.
  TBitmap* Strip();

 private:
  // The frames, then the save dialog.
  void MakeAndSave();
  bool ValidateWidth();
  bool ValidateHeight();
};

// Captions of the maker and its save dialog's title and filter.
void ApplyAnimationMakerTexts(TLFForm& form);

extern TLFForm* LFForm;
void RegisterMakeMovieClasses();
