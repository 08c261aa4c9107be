// The picture object of an animated GIF: every frame side by side in one strip (with a mask
// strip when the GIF is transparent), the frames' places and delays, and the animation state
// that one timer steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/GifDecoder.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Persistent.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/WinTypes.h"

class TgfFrame : public TObject {
 public:
  CLASS_INFO(TgfFrame, TObject)
  TgfFrame() = default;
  static TgfFrame* CreateCopy(const TgfFrame& source);
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t Delay = 0;  // milliseconds
  uint8_t Disposal = 0;
  bool IsCopy = false;
};

// The frames, addressed from 1.
class TgfFrameList : public TList {
 public:
  CLASS_INFO(TgfFrameList, TList)
  TgfFrame* GetFrame(int32_t n) const { return static_cast<TgfFrame*>(Items(n - 1)); }
};

// A bitmap that draws itself through its mask (white where transparent) when Transparent is set:
// the composed frames of a GIF side by side.
class ThtBitmap : public TBitmap {
 public:
  CLASS_INFO(ThtBitmap, TBitmap)
  ThtBitmap() = default;
  ~ThtBitmap() override;
  ThtBitmap(const ThtBitmap&) = delete;
  ThtBitmap& operator=(const ThtBitmap&) = delete;
  // The part src of the picture stretched into dest.
  void StretchDrawPart(TCanvas* canvas, const TRect& dest, const TRect& src);
  TBitmap* Mask = nullptr;  // owned
  bool Transparent = false;

 protected:
  void Draw(TCanvas* canvas, const TRect& rect) override;
};

class TGIFImage : public TPersistent {
 public:
  CLASS_INFO(TGIFImage, TPersistent)
  TGIFImage() = default;
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;
  // A second picture of the same GIF sharing its strip, which animates by itself.
  static TGIFImage* CreateCopy(const TGIFImage& source);

  void SetAnimate(bool value);
  void SetAnimate(bool value, uint32_t now);
  bool Animate() const { return FAnimating; }
  // One timer tick at the given time; true when another frame is now shown.
  bool StepAnimation(uint32_t now);
  // One timer tick now; another frame invalidates the picture's last place on the panel.
  void StepAnimation(HWND paintPanel);
  void SetCurrentFrame(int32_t n);
  int32_t CurrentFrame() const { return FCurrentFrame; }
  // The source rectangle of the current frame in the strip.
  RECT CurrentFrameRect() const;
  // Draws the current frame stretched into (x, y, w, h) and remembers that rectangle.
  void Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h);
  // The first frame as a bitmap and its mask (nullptr when the GIF is not transparent), made once
  // and owned by the picture.
  TBitmap* GetMaskedBitmap();
  TBitmap* GetBitmap() { return GetMaskedBitmap(); }
  TBitmap* GetMask();

  bool Animated = false;
  int32_t Width = 0, Height = 0;
  int32_t FrameCount = 0;
  int32_t PassLimit = 1;  // 0 endless
  bool Transparent = false;
  bool Visible = true;
  bool Painted = false;
  RECT TargetRect{};
  TgfFrameList Frames;
  // Shared by the copies of one GIF, so that it lives as long as any of them.
  std::shared_ptr<ThtBitmap> Strip;

 private:
  int32_t FCurrentFrame = 1;
  int32_t FCurrentPass = 1;
  bool FAnimating = false;
  uint32_t FLastStepTime = 0;
  uint32_t FCurrentDelay = 0;
  std::unique_ptr<TBitmap> FFirstFrame;
  std::unique_ptr<TBitmap> FFirstFrameMask;
};

// Decodes a GIF; nullptr on any error. singleFrame tells a GIF of fewer than two frames.
TGIFImage* LoadGifFromStream(bool& singleFrame, TStream& stream);
TGIFImage* LoadGifFromFile(const std::string& fileName, bool& singleFrame);
