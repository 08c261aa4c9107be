/*
 * Turns a decoded GIF into one strip of frames and plays it. LoadGifFromStream lets TGif compose
 * the strip and its mask as BMP streams, loads them into a ThtBitmap and records a TgfFrame for
 * each image. A timer calls StepAnimation, which moves to the next frame once the delay has
 * passed; Draw cuts the current frame out of the strip and remembers where it went, so the next
 * step can invalidate that place. Copies share the strip but have their own frames and animation
 * state.
 */
#include "html/GifAnimation.h"

#include <algorithm>

#include "html/HtmlShared/HtmlPictures.h"
#include "platform/gdi/Gdi.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/User.h"

// ---- ThtBitmap ----

ThtBitmap::~ThtBitmap() { delete Mask; }

void ThtBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  StretchDrawPart(canvas, rect, Rect(0, 0, Width(), Height()));
}

void ThtBitmap::StretchDrawPart(TCanvas* canvas, const TRect& dest, const TRect& src) {
  if (Empty()) return;
  HDC dc = canvas->Handle();
  HPALETTE oldPalette = nullptr;
  if (HPALETTE palette = Palette()) {
    oldPalette = SelectPalette(dc, palette, true);
    RealizePalette(dc);
  }
  const int oldMode = GetStretchBltMode(dc);
  const TPixelFormat format = PixelFormat();
  if (GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) <= 8 &&
      (format == pf15bit || format == pf16bit || format == pf24bit)) {
    SetStretchBltMode(dc, HALFTONE);
    // Windows asks for the brush origin to be set again after HALFTONE is chosen, or the dither
    // patterns are misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
  } else if (!Monochrome()) {
    // Dropping surplus lines keeps true picture colours where the default mode would combine them
    // bitwise.
    SetStretchBltMode(dc, COLORONCOLOR);
  }
  if (Transparent && Mask) {
    StretchMasked(dc, dest, *this, *Mask, src);
  } else {
    StretchBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, Canvas()->Handle(), src.left,
               src.top, src.right - src.left, src.bottom - src.top, canvas->CopyMode());
  }
  SetStretchBltMode(dc, oldMode);
  if (oldPalette) SelectPalette(dc, oldPalette, true);
}

// ---- frames ----

TgfFrame* TgfFrame::CreateCopy(const TgfFrame& source) {
  auto* frame = new TgfFrame(source);
  frame->IsCopy = true;
  return frame;
}

TGIFImage::~TGIFImage() {
  // CreateCopy clones the frames, so a picture and its copy never delete the same one.
  for (int32_t i = Frames.Count(); i >= 1; --i) delete Frames.GetFrame(i);
}

TGIFImage* TGIFImage::CreateCopy(const TGIFImage& source) {
  auto* copy = new TGIFImage;
  copy->Animated = source.Animated;
  copy->Width = source.Width;
  copy->Height = source.Height;
  copy->FrameCount = source.FrameCount;
  copy->PassLimit = source.PassLimit;
  copy->Transparent = source.Transparent;
  copy->Visible = source.Visible;
  copy->Strip = source.Strip;
  for (int32_t i = 1; i <= source.Frames.Count(); ++i)
    copy->Frames.Add(TgfFrame::CreateCopy(*source.Frames.GetFrame(i)));
  // The copy starts at the first frame, not animating, and makes its own first-frame bitmaps on
  // demand.
  copy->FCurrentFrame = 1;
  copy->FCurrentPass = 1;
  return copy;
}

void TGIFImage::SetAnimate(bool value) { SetAnimate(value, GetTickCount()); }

void TGIFImage::SetAnimate(bool value, uint32_t now) {
  if (value == FAnimating) return;
  FAnimating = value;
  if (value && FrameCount > 1) {
    // The frame and pass are kept, so the animation resumes where it stopped, with that frame's
    // full delay ahead.
    FCurrentDelay = static_cast<uint32_t>(std::max(Frames.GetFrame(FCurrentFrame)->Delay, 1));
    FLastStepTime = now;
  }
}

bool TGIFImage::StepAnimation(uint32_t now) {
  if (!FAnimating) return false;
  // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
  // milliseconds.
  if (now - FLastStepTime < FCurrentDelay) return false;
  FLastStepTime = now;
  if (FCurrentFrame == FrameCount) {
    // Tested when the last frame's delay is over: with 3 frames and a limit of 1 the picture shows
    // 1, 2, 3 and stays on 3.
    if (PassLimit > 0 && FCurrentPass >= PassLimit) {
      SetAnimate(false);
      return false;
    }
    ++FCurrentPass;
  }
  if (++FCurrentFrame > FrameCount || FCurrentFrame <= 0) FCurrentFrame = 1;
  FCurrentDelay = static_cast<uint32_t>(std::max(Frames.GetFrame(FCurrentFrame)->Delay, 1));
  return true;
}

void TGIFImage::StepAnimation(HWND paintPanel) {
  // The background is erased too, since a transparent frame does not cover the one before it.
  if (StepAnimation(GetTickCount())) InvalidateRect(paintPanel, &TargetRect, true);
}

void TGIFImage::SetCurrentFrame(int32_t n) {
  if (n == FCurrentFrame) return;
  // Wraps at both ends: of 5 frames, 6 gives 1 and 0 gives 5.
  FCurrentFrame = n > FrameCount ? 1 : n < 1 ? FrameCount : n;
}

// With a width of 40, frame 3 spans columns 80 to 120.
RECT TGIFImage::CurrentFrameRect() const { return {(FCurrentFrame - 1) * Width, 0, FCurrentFrame * Width, Height}; }

void TGIFImage::Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Set before the visibility test, so a hidden picture knows its place too.
  TargetRect = {x, y, x + w, y + h};
  SetStretchBltMode(canvas->Handle(), COLORONCOLOR);
  if (!Visible || FrameCount <= 0 || !Strip) return;
  const TCopyMode oldCopyMode = canvas->CopyMode();
  canvas->SetCopyMode(SRCCOPY);
  Strip->StretchDrawPart(canvas, TargetRect, CurrentFrameRect());
  canvas->SetCopyMode(oldCopyMode);
}

namespace {
// The first `width` columns of a strip, as a plain bitmap.
std::unique_ptr<TBitmap> FirstColumns(TBitmap& strip, int32_t width) {
  auto first = std::make_unique<TBitmap>();
  first->Assign(&strip);
  first->SetTransparent(false);
  first->SetSize(width, strip.Height());
  return first;
}
}  // namespace

TBitmap* TGIFImage::GetMaskedBitmap() {
  if (!FFirstFrame && Strip) {
    FFirstFrame = FirstColumns(*Strip, Width);
    if (Strip->Transparent && Strip->Mask) FFirstFrameMask = FirstColumns(*Strip->Mask, Width);
  }
  return FFirstFrame.get();
}

TBitmap* TGIFImage::GetMask() {
  if (!Transparent) return nullptr;
  // GetMaskedBitmap makes the mask together with the first frame.
  if (!FFirstFrameMask) GetMaskedBitmap();
  return FFirstFrameMask.get();
}

TGIFImage* LoadGifFromStream(bool& singleFrame, TStream& stream) {
  // Set first, so that a failure reports a single frame along with nullptr.
  singleFrame = true;
  std::unique_ptr<TGIFImage> image;
  try {
    TGif gif;
    gif.LoadFromStream(stream);
    image = std::make_unique<TGIFImage>();
    image->FrameCount = gif.ImageCount();
    image->Animated = image->FrameCount > 1;
    singleFrame = image->FrameCount < 2;
    image->Width = gif.ScreenWidth();
    image->Height = gif.ScreenHeight();
    int32_t loops = gif.LoopCount();
    // No loop block (-1) plays once, 0 plays endlessly, and 3 repeats make 4 passes.
    image->PassLimit = loops < 0 ? 1 : loops == 0 ? 0 : loops + 1;
    image->Transparent = gif.IsTransparent();
    auto strip = std::make_shared<ThtBitmap>();
    TMemoryStream colors, mask;
    strip->Transparent = gif.BuildStripImages(colors, mask);
    // Writing left the position at the end, so the stream is rewound before it is read.
    colors.SetPosition(0);
    strip->LoadFromStream(colors);
    if (strip->Transparent) {
      mask.SetPosition(0);
      // Handed to the strip before loading, so that it is freed with the strip if the load throws.
      strip->Mask = new TBitmap;
      strip->Mask->LoadFromStream(mask);
    }
    image->Strip = std::move(strip);
    for (int32_t i = 0; i < gif.ImageCount(); ++i) {
      auto* frame = new TgfFrame;
      frame->Disposal = static_cast<uint8_t>(gif.ImageDisposal(i));
      frame->Left = gif.ImageLeft(i);
      frame->Top = gif.ImageTop(i);
      frame->Width = gif.ImageWidth(i);
      frame->Height = gif.ImageHeight(i);
      // GIF delays are hundredths of a second: 5 gives 50 milliseconds, while 1 gives 10 and is
      // raised to 30.
      frame->Delay = std::max(30, 10 * gif.ImageDelay(i));
      image->Frames.Add(frame);
    }
    return image.release();
  } catch (const Exception&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

TGIFImage* LoadGifFromFile(const std::string& fileName, bool& singleFrame) {
  singleFrame = true;
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    return LoadGifFromStream(singleFrame, file);
  } catch (const Exception&) {
    return nullptr;
  }
}
