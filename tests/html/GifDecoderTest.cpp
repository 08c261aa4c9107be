#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "html/GifAnimation.h"
#include "html/GifDecoder.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/User.h"
#include "tests/html/CanvasPicture.h"
#include "tests/html/TestGif.h"

namespace {

using namespace testgif;

void Load(TGif& gif, const Bytes& bytes) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  gif.LoadFromStream(s);
}

// Reads pixel (x, y) of a bottom-up 24-bit BMP image as 0xRRGGBB.
uint32_t BmpPixel(TMemoryStream& bmp, int x, int y) {
  const uint8_t* p = static_cast<const uint8_t*>(bmp.Memory());
  int32_t w, h;
  std::memcpy(&w, p + 18, 4);
  std::memcpy(&h, p + 22, 4);
  int stride = (3 * w + 3) / 4 * 4;
  const uint8_t* px = p + 54 + (h - 1 - y) * stride + 3 * x;
  return (px[2] << 16) | (px[1] << 8) | px[0];
}

constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF, Black = 0;

TEST(GifDecoderTest, FramesAreComposedIntoAStripWithTheirDelays) {
  TGif gif;
  Load(gif,
       MakeGif(2, 2,
               {{0, 0, 2, 2, Uncompressed({0, 1, 2, 3}), true, 0, 5}, {1, 1, 1, 1, Uncompressed({2}), true, 0, 0}}));
  ASSERT_EQ(gif.ImageCount(), 2);
  EXPECT_EQ(gif.ImageDelay(0), 5);
  EXPECT_EQ(gif.ImageDelay(1), 1);
  EXPECT_EQ(gif.LoopCount(), -1);
  EXPECT_FALSE(gif.IsTransparent());
  TMemoryStream strip, mask;
  EXPECT_FALSE(gif.BuildStripImages(strip, mask));
  // Row y, columns 0..3: frame 0 then frame 1 (which repeats frame 0 but for its one pixel).
  const uint32_t rows[2][4] = {{Red, Green, Red, Green}, {Blue, White, Blue, Blue}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(BmpPixel(strip, x, y), rows[y][x]) << x << "," << y;
}

TEST(GifDecoderTest, TransparencyAndDisposalShapeTheMaskStrip) {
  struct Case {
    int Disposal;
    uint32_t SecondFrameRightMask;
  };
  const Case cases[] = {{0, Black}, {1, Black}, {2, White}, {3, White}};
  for (const Case& c : cases) {
    TGif gif;
    // Frame 0: transparent pixel, red. Frame 1: green over the left pixel, transparent on the right.
    Load(gif, MakeGif(2, 1,
                      {{0, 0, 2, 1, Uncompressed({3, 0}), true, c.Disposal, 2, 3},
                       {0, 0, 2, 1, Uncompressed({1, 3}), true, 0, 2, 3}}));
    ASSERT_TRUE(gif.IsTransparent());
    EXPECT_EQ(gif.ImageTransparentIndex(0), 3);
    EXPECT_EQ(gif.ImageDisposal(0), c.Disposal);
    TMemoryStream strip, mask;
    ASSERT_TRUE(gif.BuildStripImages(strip, mask));
    EXPECT_EQ(BmpPixel(strip, 0, 0), Black);
    EXPECT_EQ(BmpPixel(mask, 0, 0), White);
    EXPECT_EQ(BmpPixel(strip, 1, 0), Red);
    EXPECT_EQ(BmpPixel(mask, 1, 0), Black);
    EXPECT_EQ(BmpPixel(strip, 2, 0), Green);
    EXPECT_EQ(BmpPixel(mask, 2, 0), Black);
    EXPECT_EQ(BmpPixel(strip, 3, 0), Red) << "disposal " << c.Disposal;
    EXPECT_EQ(BmpPixel(mask, 3, 0), c.SecondFrameRightMask) << "disposal " << c.Disposal;
  }
}

TEST(GifDecoderTest, LoopCountComesFromTheNetscapeBlock) {
  struct Case {
    int Loop, Expected;
  };
  const Case cases[] = {{-2, -1}, {0, 0}, {2, 2}, {-1, -1}, {1000, 1000}};
  for (const Case& c : cases) {
    TGif gif;
    Load(gif, MakeGif(1, 1, {{0, 0, 1, 1, Uncompressed({0})}}, c.Loop));
    EXPECT_EQ(gif.LoopCount(), c.Expected) << c.Loop;
  }
}

TEST(GifDecoderTest, CompressedCodesInterlacingAndClipping) {
  {
    // Five pixels of colour 1 coded with the table: clear, 1, 6 (new "11"), 6, end (now 4 bits).
    // The last code lies wholly in the last byte, after one completed there.
    TGif gif;
    Load(gif, MakeGif(5, 1, {{0, 0, 5, 1, {0x8C, 0x5D}}}));
    EXPECT_EQ(gif.Image(0).Pixels, Bytes({1, 1, 1, 1, 1}));
  }
  {
    // Interlaced rows arrive in the order 0, 4, 2, 6, 1, 3, 5, 7; row r holds colour r mod 4.
    TGif gif;
    Frame f{0, 0, 1, 8, Uncompressed({0, 0, 2, 2, 1, 3, 1, 3})};
    f.Interlaced = true;
    Load(gif, MakeGif(1, 8, {f}));
    EXPECT_EQ(gif.Image(0).Pixels, Bytes({0, 1, 2, 3, 0, 1, 2, 3}));
  }
  {
    // An image taller than the screen is cut; one beyond the right edge is clipped.
    TGif gif;
    Load(gif, MakeGif(2, 2, {{1, 0, 2, 3, Uncompressed({1, 2, 3, 0, 1, 2})}}));
    EXPECT_EQ(gif.ImageHeight(0), 2);
    TMemoryStream strip, mask;
    gif.BuildStripImages(strip, mask);
    EXPECT_EQ(BmpPixel(strip, 0, 0), Black);
    EXPECT_EQ(BmpPixel(strip, 1, 0), Green);
    EXPECT_EQ(BmpPixel(strip, 1, 1), White);
  }
}

// The animation a GIF loads as, and whether it is a single frame.
TGIFImage* LoadAnimationOf(const Bytes& bytes, bool& single) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return LoadGifFromStream(single, s);
}

std::string ErrorOf(const Bytes& bytes) {
  try {
    TGif gif;
    Load(gif, bytes);
  } catch (const EInvalidGraphicOperation& e) {
    return e.Message();
  }
  return "";
}

TEST(GifDecoderTest, DamagedFilesRaiseTheirErrorsWithoutReadingOutOfBounds) {
  Bytes good = MakeGif(2, 1, {{0, 0, 2, 1, Uncompressed({0, 1})}});
  Bytes badSignature = good;
  badSignature[3] = '7';
  badSignature[4] = '8';
  Bytes noImage = MakeGif(2, 1, {});
  Bytes zero = MakeGif(2, 1, {{0, 0, 0, 1, Uncompressed({0})}});
  Bytes unknownFirst = good;
  unknownFirst.insert(unknownFirst.begin() + 25, {0x21, 0xF8, 0});
  Bytes huge = MakeGif(10000, 10000, {{0, 0, 10000, 10000, Uncompressed({0})}});
  Bytes hugeImage = MakeGif(1, 65535, {{0, 0, 65535, 65535, Uncompressed({0})}});
  Bytes bigCodes = good;
  bigCodes[25 + 10] = 12;  // minimum code size byte of the image
  struct Case {
    const char* Name;
    Bytes Data;
    const char* Message;
  };
  const Case cases[] = {
      {"empty", {}, "TGif: Invalid GIF Signature Code"},
      {"signature", badSignature, "TGif: Invalid GIF Signature Code"},
      {"header cut", Bytes(good.begin(), good.begin() + 9), "TGif: Unexpected end of file"},
      {"no image", noImage, "TGif: No Image Description"},
      {"unknown extension", unknownFirst, "TGif: unknown extension: 00F8"},
      {"huge screen", huge, "TGif: Animated GIF too large"},
      {"huge image", hugeImage, "TGif: Animated GIF too large"},
      // Four million pixels from a few bytes of codes: refused before they are allocated.
      {"more pixels than the data holds", MakeGif(2048, 2048, {{0, 0, 2048, 2048, Uncompressed({0})}}),
       "TGif: Animated GIF too large"},
      {"code size too big gives a blank frame", bigCodes, ""},
      {"zero size kept", zero, ""},
      {"good", good, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.Data), c.Message) << c.Name;
}

TEST(GifDecoderTest, AFrameKeptWithoutPixelsOrColourTableComposesNothing) {
  // No global table; a graphic control, then a 0 x 0 image without a local table: the frame is
  // kept (it has no pixels to lose) and composing the strip never looks up a table it lacks.
  const Bytes file = {'G', 'I', 'F', '8', '9',  'a', 6, 0, 6, 0, 0, 0, 0, 0x21, 0xF9, 4, 1,
                      0,   0,   1,   0,   0x2C, 0,   0, 0, 0, 0, 0, 0, 0, 0,    8,    0, 0x3B};
  TGif gif;
  Load(gif, file);
  ASSERT_EQ(gif.ImageCount(), 1);
  TMemoryStream strip, mask;
  gif.BuildStripImages(strip, mask);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(BmpPixel(strip, x, 3), Black) << x;
}

TEST(GifDecoderTest, AnImageSeparatorWithoutItsDescriptorAddsNoFrame) {
  // One good 2 x 1 frame, then the file ends after an image separator (2C) or partway into the
  // descriptor that should follow it: the picture is that one frame, and not animated.
  const Bytes good = MakeGif(2, 1, {{0, 0, 2, 1, Uncompressed({0, 1})}});
  const Bytes body(good.begin(), good.end() - 1);  // without the trailer
  const struct {
    const char* Name;
    Bytes Tail;
  } cases[] = {{"separator only", {0x2C}},
               {"left and top only", {0x2C, 0, 0, 0, 0}},
               {"no packed byte", {0x2C, 0, 0, 0, 0, 2, 0, 1, 0}}};
  for (const auto& c : cases) {
    Bytes b = body;
    b.insert(b.end(), c.Tail.begin(), c.Tail.end());
    TGif gif;
    Load(gif, b);
    EXPECT_EQ(gif.ImageCount(), 1) << c.Name;
    EXPECT_EQ(gif.Image(0).Pixels, Bytes({0, 1})) << c.Name;
    bool single = false;
    std::unique_ptr<TGIFImage> image(LoadAnimationOf(b, single));
    EXPECT_TRUE(single) << c.Name;
  }
  // Without a frame before it, a cut descriptor leaves no image: the file's end is the error.
  Bytes alone(good.begin(), good.begin() + 13 + 12);  // header, screen and its four-colour table
  alone.push_back(0x2C);
  EXPECT_EQ(ErrorOf(alone), "TGif: Unexpected end of file");
}

TEST(GifDecoderTest, ReadingStopsQuietlyAfterTheFirstImage) {
  Bytes two = MakeGif(2, 1, {{0, 0, 2, 1, Uncompressed({0, 1})}, {0, 0, 2, 1, Uncompressed({2, 3})}});
  {
    // An unknown extension after the first image ends the reading.
    Bytes b = MakeGif(2, 1, {{0, 0, 2, 1, Uncompressed({0, 1})}});
    b.insert(b.end() - 1, {0x21, 0xF8, 0});
    TGif gif;
    Load(gif, b);
    EXPECT_EQ(gif.ImageCount(), 1);
  }
  {
    // A file cut inside the second image's data keeps two frames, the second partly decoded.
    Bytes b(two.begin(), two.end() - 3);
    TGif gif;
    Load(gif, b);
    ASSERT_EQ(gif.ImageCount(), 2);
    EXPECT_EQ(gif.Image(1).Pixels[0], 2);
  }
  // Every prefix of a good file either loads or raises the decoder's error.
  for (size_t n = 0; n < two.size(); ++n) {
    Bytes b(two.begin(), two.begin() + n);
    TGif gif;
    try {
      Load(gif, b);
      TMemoryStream strip, mask;
      gif.BuildStripImages(strip, mask);
    } catch (const EInvalidGraphicOperation&) {
    }
  }
}

std::unique_ptr<TGIFImage> LoadAnimation(const Bytes& bytes, bool& single) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return std::unique_ptr<TGIFImage>(LoadGifFromStream(single, s));
}

Bytes ThreeFrames(int loop, int delay0 = 0, int delay1 = 1, int delay2 = 2) {
  return MakeGif(1, 1,
                 {{0, 0, 1, 1, Uncompressed({0}), true, 0, delay0},
                  {0, 0, 1, 1, Uncompressed({1}), true, 0, delay1},
                  {0, 0, 1, 1, Uncompressed({2}), true, 0, delay2}},
                 loop);
}

// Steps until the animation stops (or 50 steps), 100 ms apart; the number of frame changes.
int StepsUntilStopped(TGIFImage& gif) {
  uint32_t now = 1000;
  gif.SetAnimate(true, now);
  int changes = 0;
  for (int i = 0; i < 50 && gif.Animate(); ++i) changes += gif.StepAnimation(now += 100) ? 1 : 0;
  return changes;
}

TEST(GifAnimationTest, PassesFollowTheLoopCount) {
  struct Case {
    int Loop;
    int Changes;  // -1: never stops
  };
  const Case cases[] = {{-2, 2}, {2, 8}, {0, -1}};
  for (const Case& c : cases) {
    bool single = false;
    auto gif = LoadAnimation(ThreeFrames(c.Loop), single);
    ASSERT_TRUE(gif);
    EXPECT_FALSE(single);
    int changes = StepsUntilStopped(*gif);
    if (c.Changes < 0) {
      EXPECT_TRUE(gif->Animate()) << c.Loop;
    } else {
      EXPECT_EQ(changes, c.Changes) << c.Loop;
      EXPECT_FALSE(gif->Animate());
      EXPECT_EQ(gif->CurrentFrame(), 3) << c.Loop;
    }
  }
}

TEST(GifAnimationTest, DelaysAndFrameSelection) {
  bool single = false;
  auto gif = LoadAnimation(ThreeFrames(0, 0, 2, 5), single);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->Frames.GetFrame(1)->Delay, 30);
  EXPECT_EQ(gif->Frames.GetFrame(2)->Delay, 30);
  EXPECT_EQ(gif->Frames.GetFrame(3)->Delay, 50);
  gif->SetAnimate(true, 1000);
  EXPECT_FALSE(gif->StepAnimation(1029));
  EXPECT_EQ(gif->CurrentFrame(), 1);
  EXPECT_TRUE(gif->StepAnimation(1030));
  EXPECT_EQ(gif->CurrentFrame(), 2);
  EXPECT_TRUE(gif->StepAnimation(1060));
  EXPECT_FALSE(gif->StepAnimation(1109));
  EXPECT_TRUE(gif->StepAnimation(1110));
  EXPECT_EQ(gif->CurrentFrame(), 1);
  gif->SetCurrentFrame(0);
  EXPECT_EQ(gif->CurrentFrame(), 3);
  gif->SetCurrentFrame(4);
  EXPECT_EQ(gif->CurrentFrame(), 1);
  gif->SetCurrentFrame(2);
  RECT r = gif->CurrentFrameRect();
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.right, 2);
}

TEST(GifAnimationTest, CopiesShareTheStripAndSingleFramesAreTold) {
  bool single = false;
  auto gif = LoadAnimation(ThreeFrames(0), single);
  ASSERT_TRUE(gif);
  std::unique_ptr<TGIFImage> copy(TGIFImage::CreateCopy(*gif));
  copy->SetCurrentFrame(3);
  EXPECT_EQ(gif->CurrentFrame(), 1);
  EXPECT_EQ(copy->Strip, gif->Strip);
  copy.reset();
  ASSERT_EQ(gif->Strip->Width(), 3);
  const auto* px = static_cast<const uint8_t*>(gif->Strip->ScanLine(0)) + 3 * 2;
  EXPECT_EQ((px[2] << 16) | (px[1] << 8) | px[0], static_cast<int>(Blue));

  auto one = LoadAnimation(MakeGif(1, 1, {{0, 0, 1, 1, Uncompressed({0})}}), single);
  ASSERT_TRUE(one);
  EXPECT_TRUE(single);
  EXPECT_FALSE(one->Animated);
  EXPECT_FALSE(LoadAnimation(Bytes{'G', 'I', 'F'}, single));
  EXPECT_EQ(LoadGifFromFile("/no/such/picture.gif", single), nullptr);
}

// Frame 1: red 2 x 2 at (0, 0) with the disposal asked for; frame 2: 2 x 2 at (1, 1), its top-left
// pixel index 3 (white, or transparent), the rest green. The screen is 4 x 4.
Bytes OverlappingFrames(int disposal, bool transparent) {
  const int t = transparent ? 3 : -1;
  return MakeGif(4, 4,
                 {{0, 0, 2, 2, Uncompressed({0, 0, 0, 0}), true, disposal, 10, t},
                  {1, 1, 2, 2, Uncompressed({3, 1, 1, 1}), true, 0, 10, t}});
}

// What frame `frame` shows at screen pixel (x, y): on a transparent GIF the canvas (grey) shows
// where nothing was drawn and where disposal 2 or 3 gave the area back; a GIF without
// transparency starts black and keeps every earlier frame.
uint32_t ExpectedFrame(int frame, int disposal, bool transparent, int x, int y) {
  const uint32_t canvas = 0x808080, nothing = transparent ? canvas : Black;
  const bool first = x < 2 && y < 2, second = x >= 1 && x < 3 && y >= 1 && y < 3;
  const uint32_t firstShows = frame == 2 && transparent && disposal >= 2 ? canvas : Red;
  if (frame == 2 && second) return x == 1 && y == 1 ? (transparent ? firstShows : White) : Green;
  return first ? firstShows : nothing;
}

TEST(GifAnimationTest, FramesAreDrawnWithTheirDisposalAndTransparency) {
  struct Case {
    int Disposal;
    bool Transparent;
  };
  const Case cases[] = {{1, true}, {2, true}, {3, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    bool single = true;
    auto gif = LoadAnimation(OverlappingFrames(c.Disposal, c.Transparent), single);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Transparent, c.Transparent);
    for (int frame = 1; frame <= 2; ++frame) {
      gif->SetCurrentFrame(frame);
      TCanvasPicture canvas(9, 9, 0x808080);
      gif->Draw(&canvas.Canvas, 0, 0, 8, 8);  // twice the size
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
          uint32_t expected =
              x == 8 || y == 8 ? 0x808080 : ExpectedFrame(frame, c.Disposal, c.Transparent, x / 2, y / 2);
          ASSERT_EQ(canvas.Pixel(x, y), expected) << "disposal " << c.Disposal << (c.Transparent ? " transparent" : "")
                                                  << " frame " << frame << " at " << x << "," << y;
        }
      EXPECT_EQ(gif->TargetRect.right, 8);
    }
    // The first frame as a plain bitmap and its mask.
    TBitmap* first = gif->GetMaskedBitmap();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 4);
    EXPECT_EQ(first->Canvas()->Pixels(1, 1), static_cast<TColor>(RGB(255, 0, 0)));
    if (c.Transparent) {
      ASSERT_TRUE(gif->GetMask());
      EXPECT_EQ(gif->GetMask()->Canvas()->Pixels(3, 3), clWhite);
      EXPECT_EQ(gif->GetMask()->Canvas()->Pixels(0, 0), clBlack);
    } else {
      EXPECT_EQ(gif->GetMask(), nullptr);
    }
  }
  // A hidden picture draws nothing.
  bool single = true;
  auto gif = LoadAnimation(OverlappingFrames(1, false), single);
  gif->Visible = false;
  TCanvasPicture canvas(4, 4, 0x808080);
  gif->Draw(&canvas.Canvas, 0, 0, 4, 4);
  EXPECT_EQ(canvas.Pixel(0, 0), 0x808080u);
}

TEST(GifAnimationTest, ATickThatShowsAnotherFrameInvalidatesThePicturesPlace) {
  bool single = true;
  auto gif = LoadAnimation(OverlappingFrames(1, false), single);  // frames of 100 ms
  ASSERT_TRUE(gif);
  gif->Frames.GetFrame(2)->Delay = 60000;  // so that the second tick surely comes too early
  HWND panel = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(panel);
  TCanvasPicture canvas(40, 40);
  gif->Draw(&canvas.Canvas, 10, 20, 8, 8);
  gif->SetAnimate(true, GetTickCount() - 200);  // its first delay is over
  ValidateRect(panel, nullptr);
  gif->StepAnimation(panel);
  EXPECT_EQ(gif->CurrentFrame(), 2);
  RECT dirty{};
  EXPECT_TRUE(GetUpdateRect(panel, &dirty, false));
  EXPECT_EQ(dirty.left, 10);
  EXPECT_EQ(dirty.top, 20);
  EXPECT_EQ(dirty.right, 18);
  EXPECT_EQ(dirty.bottom, 28);
  // The next tick comes before the second frame's minute is over: nothing changes.
  ValidateRect(panel, nullptr);
  gif->StepAnimation(panel);
  EXPECT_EQ(gif->CurrentFrame(), 2);
  EXPECT_FALSE(GetUpdateRect(panel, &dirty, false));
  DestroyWindow(panel);
}

}  // namespace
