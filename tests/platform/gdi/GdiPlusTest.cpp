// The platform's GDI+ library as the system's code reaches it: "GdiPlus.dll" loaded by name and
// its entries resolved by name. Pictures are hand-made PNG files; every drawn pixel is worked out
// by hand from the picture's colour, its alpha and what lay under it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/GdiPlus.h"
#include "platform/gdi/GdiPlusTypes.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "tests/HeapPeak.h"
#include "tests/PngBytes.h"
#include "tests/ProcessorTime.h"
#include "tests/ShortPictures.h"
#include "tests/platform/gdi/GdiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace Gdiplus;

class GdiPlusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGdiPlusLibrary();
    Module = LoadLibrary("GdiPlus.dll");
    ASSERT_NE(Module, nullptr);
    Bind(Startup, "GdiplusStartup");
    Bind(Shutdown, "GdiplusShutdown");
    Bind(LoadImageFromFile, "GdipLoadImageFromFile");
    Bind(DisposeImage, "GdipDisposeImage");
    Bind(GetImageWidth, "GdipGetImageWidth");
    Bind(GetImageHeight, "GdipGetImageHeight");
    Bind(CreateFromHDC, "GdipCreateFromHDC");
    Bind(GetImageGraphicsContext, "GdipGetImageGraphicsContext");
    Bind(DeleteGraphics, "GdipDeleteGraphics");
    Bind(DrawImageRectI, "GdipDrawImageRectI");
    Bind(DrawImagePointRect, "GdipDrawImagePointRect");
    Bind(DrawImageRectRectI, "GdipDrawImageRectRectI");
    Bind(GraphicsClear, "GdipGraphicsClear");
    Bind(CreateBitmapFromScan0, "GdipCreateBitmapFromScan0");
    Bind(ScaleWorldTransform, "GdipScaleWorldTransform");
    Bind(SetInterpolationMode, "GdipSetInterpolationMode");
    Bind(BitmapGetPixel, "GdipBitmapGetPixel");
    Bind(BitmapSetPixel, "GdipBitmapSetPixel");
    const GdiplusStartupInput input;
    ASSERT_EQ(Startup(&Token, &input, nullptr), Ok);
    Folder = CreateTempDir("gdiplus-test-");
  }
  void TearDown() override {
    for (GpImage* image : Images) DisposeImage(image);
    Shutdown(Token);
    FreeLibrary(Module);
    fs::remove_all(Folder);
  }
  template <typename F>
  void Bind(F& entry, const char* name) {
    entry = reinterpret_cast<F>(GetProcAddress(Module, name));
    ASSERT_NE(entry, nullptr) << name;
  }
  std::u16string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string file = Folder + "/" + name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return std::u16string(file.begin(), file.end());
  }
  // A picture of width x height pixels 0xAARRGGBB, freed after the test.
  GpImage* Picture(int width, int height, const std::vector<uint32_t>& argb) {
    GpImage* image = nullptr;
    EXPECT_EQ(LoadImageFromFile(File("picture.png", RgbaPng(width, height, argb)).c_str(), &image), Ok);
    Images.push_back(image);
    return image;
  }
  GpGraphics* On(HDC dc) {
    GpGraphics* graphics = nullptr;
    EXPECT_EQ(CreateFromHDC(dc, &graphics), Ok);
    return graphics;
  }

  HMODULE Module = nullptr;
  uintptr_t Token = 0;
  std::string Folder;
  std::vector<GpImage*> Images;
  TGdiplusStartup Startup = nullptr;
  TGdiplusShutdown Shutdown = nullptr;
  TGdipLoadImageFromFile LoadImageFromFile = nullptr;
  TGdipDisposeImage DisposeImage = nullptr;
  TGdipGetImageWidth GetImageWidth = nullptr;
  TGdipGetImageHeight GetImageHeight = nullptr;
  TGdipCreateFromHDC CreateFromHDC = nullptr;
  TGdipGetImageGraphicsContext GetImageGraphicsContext = nullptr;
  TGdipDeleteGraphics DeleteGraphics = nullptr;
  TGdipDrawImageRectI DrawImageRectI = nullptr;
  TGdipDrawImagePointRect DrawImagePointRect = nullptr;
  TGdipDrawImageRectRectI DrawImageRectRectI = nullptr;
  TGdipGraphicsClear GraphicsClear = nullptr;
  TGdipCreateBitmapFromScan0 CreateBitmapFromScan0 = nullptr;
  TGdipScaleWorldTransform ScaleWorldTransform = nullptr;
  TGdipSetInterpolationMode SetInterpolationMode = nullptr;
  TGdipBitmapGetPixel BitmapGetPixel = nullptr;
  TGdipBitmapSetPixel BitmapSetPixel = nullptr;
};

TEST_F(GdiPlusTest, FilesDecodeToStraightAlphaAndBadFilesAreRefused) {
  GpImage* image = Picture(2, 1, {0x80FF0000, 0xFF00FF00});
  ASSERT_NE(image, nullptr);
  UINT w = 0, h = 0;
  EXPECT_EQ(GetImageWidth(image, &w), Ok);
  EXPECT_EQ(GetImageHeight(image, &h), Ok);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 1u);
  ARGB pixel = 0;
  EXPECT_EQ(BitmapGetPixel(reinterpret_cast<GpBitmap*>(image), 0, 0, &pixel), Ok);
  EXPECT_EQ(pixel, 0x80FF0000u);
  EXPECT_EQ(BitmapGetPixel(reinterpret_cast<GpBitmap*>(image), 1, 0, &pixel), Ok);
  EXPECT_EQ(pixel, 0xFF00FF00u);
  EXPECT_EQ(BitmapGetPixel(reinterpret_cast<GpBitmap*>(image), 2, 0, &pixel), InvalidParameter);

  // 64 x 1,048,576 pixels declared over 257 zero bytes of data: refused before a picture of that
  // size is made.
  TPngBytes huge;
  huge.Header(64, 1048576, 8, 6).Data(std::vector<uint8_t>(257)).End();
  const std::vector<uint8_t> whole = RgbaPng(2, 1, {0, 0});
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    GpStatus Status;
  } const cases[] = {
      {"not a picture", std::vector<uint8_t>(40, 'x'), UnknownImageFormat},
      {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 40), UnknownImageFormat},
      {"rows its data cannot hold", huge.Bytes(), UnknownImageFormat},
  };
  for (const Case& c : cases) {
    GpImage* bad = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadImageFromFile(File("bad.png", c.Bytes).c_str(), &bad), c.Status) << c.Name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.Name;
    EXPECT_EQ(bad, nullptr) << c.Name;
  }
  GpImage* none = nullptr;
  EXPECT_EQ(LoadImageFromFile(u"/no/such/picture.png", &none), FileNotFound);

  // Before the library is started nothing can be made.
  Shutdown(Token);
  EXPECT_EQ(LoadImageFromFile(File("again.png", RgbaPng(1, 1, {0})).c_str(), &none), GdiplusNotInitialized);
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(CreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), GdiplusNotInitialized);
  const GdiplusStartupInput input;
  ASSERT_EQ(Startup(&Token, &input, nullptr), Ok);
}

// Small files declaring far more than they hold. One whose data cannot stand for the picture it
// declares is refused from its headers (a GIF screen too: past what its LZW codes could fill and
// past a million pixels). One that may stand for it is read, the pixels its data never reaches being its colour 0 (a
// GIF's background), the JPEG reader's made-up rows level 128. Each costs little time and memory.
TEST_F(GdiPlusTest, AFileDeclaringMoreThanItHoldsCostsWhatItHolds) {
  using namespace shortpicture;
  const auto argb = [](uint32_t rgb) { return 0xFF000000u | rgb; };
  // The run-length pictures: rows counted from the top, the data's rows at the bottom.
  const auto rle8 = [&](int x, int y) { return argb(Colour[y == 1023 && x < 3 ? 1 : y == 1022 && x < 2 ? 2 : 0]); };
  const int bottom4[] = {1, 2, 1, 2, 1}, above4[] = {3, 0, 3};
  const auto rle4 = [&](int x, int y) {
    return argb(Colour[y == 1023 && x < 5 ? bottom4[x] : y == 1022 && x < 3 ? above4[x] : 0]);
  };
  const auto gif = [&](int x, int y) { return argb(Colour[y == 0 && x < 2 ? x + 1 : 0]); };
  const auto grey = [](int, int) { return 0xFF808080u; };
  std::vector<TShortCase> cases = Unreadable();
  cases.push_back(GifPastItsData());
  cases.insert(cases.end(), {
                                {"rle8 1024 x 1024 (1 MB) in 8 bytes", Rle8(1024, 1024), 1024, 1024, rle8},
                                {"rle4 2048 x 1024 (1 MB) in 8 bytes", Rle4(2048, 1024), 2048, 1024, rle4},
                                {"gif screen 1024 x 1024 over a 2 x 1 image", Gif(1024, 1024), 1024, 1024, gif},
                                {"jpeg 64 x 32 over 8 blocks", Jpeg(64, 32), 64, 32, grey},
                                {"jpeg 64 x 8 whole", Jpeg(64, 8), 64, 8, grey},
                            });
  for (const TShortCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::u16string file = File("short", std::vector<uint8_t>(c.Bytes.begin(), c.Bytes.end()));
    GpImage* image = nullptr;
    GpStatus status = GenericError;
    const double start = ThreadSeconds();
    {
      const THeapPeak heap;
      status = LoadImageFromFile(file.c_str(), &image);
      EXPECT_LT(heap.Bytes(), 32 << 20);
    }
    EXPECT_LT(ThreadSeconds() - start, 0.5);
    if (image) Images.push_back(image);
    if (c.Width == 0) {
      EXPECT_EQ(status, UnknownImageFormat);
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_EQ(status, Ok);
    UINT w = 0, h = 0;
    GetImageWidth(image, &w), GetImageHeight(image, &h);
    ASSERT_EQ(w, UINT(c.Width));
    ASSERT_EQ(h, UINT(c.Height));
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        ARGB pixel = 0;
        BitmapGetPixel(reinterpret_cast<GpBitmap*>(image), x, y, &pixel);
        if (pixel != c.Pixel(x, y) && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// A 1 x 1 picture drawn at (1, 1) of a 3 x 3 context filled with the background: the pixel is
// S * a + D * (1 - a) per colour, a = alpha / 255, rounded; the others keep the background.
// 50% red (alpha 128) over blue: red 255 * 128 / 255 = 128, blue 255 * 127 / 255 = 127.
// 25% white (alpha 64) over black: 255 * 64 / 255 = 64 in each colour.
TEST_F(GdiPlusTest, PicturesBlendOverWhatTheContextHolds) {
  struct Case {
    const char* Name;
    ARGB Pixel;
    COLORREF Background, Expected;
  } const cases[] = {
      {"half red over blue", 0x80FF0000, RGB(0, 0, 255), RGB(128, 0, 127)},
      {"quarter white over black", 0x40FFFFFF, RGB(0, 0, 0), RGB(64, 64, 64)},
      {"opaque green", 0xFF00FF00, RGB(0, 0, 255), RGB(0, 255, 0)},
      {"transparent green", 0x0000FF00, RGB(0, 0, 255), RGB(0, 0, 255)},
  };
  for (int depth : {32, 24}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(depth) + " bits");
      TTestDib target(3, 3, depth);
      target.Fill(c.Background);
      GpImage* image = Picture(1, 1, {c.Pixel});
      GpGraphics* graphics = On(target.Dc());
      EXPECT_EQ(DrawImageRectI(graphics, image, 1, 1, 1, 1), Ok);
      DeleteGraphics(graphics);
      EXPECT_EQ(target.ColorAt(1, 1), c.Expected);
      EXPECT_EQ(target.ColorAt(0, 1), c.Background);
      EXPECT_EQ(target.ColorAt(2, 2), c.Background);
    }
  }
}

// Black and white side by side (2 x 1) stretched to 4 x 1. Target pixel i samples source point
// u = (i + 0.5) * 2 / 4 - 0.5 = -0.25, 0.25, 0.75, 1.25 between the pixel centres, edges held:
// bilinearly 0, 255 * 0.25 = 64 (63.75), 255 * 0.75 = 191 (191.25), 255; by nearest neighbour
// (u + 0.5 rounded down) 0, 0, 255, 255.
TEST_F(GdiPlusTest, StretchedPicturesSamplePixelCentres) {
  struct Case {
    InterpolationMode Mode;
    BYTE Greys[4];
  } const cases[] = {{InterpolationModeDefault, {0, 64, 191, 255}},
                     {InterpolationModeBilinear, {0, 64, 191, 255}},
                     {InterpolationModeNearestNeighbor, {0, 0, 255, 255}}};
  GpImage* image = Picture(2, 1, {0xFF000000, 0xFFFFFFFF});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    TTestDib target(4, 1);
    target.Fill(RGB(255, 0, 0));
    GpGraphics* graphics = On(target.Dc());
    EXPECT_EQ(SetInterpolationMode(graphics, c.Mode), Ok);
    EXPECT_EQ(DrawImageRectI(graphics, image, 0, 0, 4, 1), Ok);
    DeleteGraphics(graphics);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.ColorAt(x, 0), RGB(c.Greys[x], c.Greys[x], c.Greys[x])) << x;
  }
}

// Parts of a picture: the right pixel of the 2 x 1 picture at (0, 0) at its own size, and the
// left one stretched over 3 x 1 from (1, 0) by a source rectangle.
TEST_F(GdiPlusTest, PartsOfAPictureAreDrawnBySourceRectangles) {
  GpImage* image = Picture(2, 1, {0xFFFF0000, 0xFF0000FF});
  TTestDib target(4, 1);
  target.Fill(RGB(255, 255, 255));
  GpGraphics* graphics = On(target.Dc());
  EXPECT_EQ(DrawImagePointRect(graphics, image, 0, 0, 1, 0, 1, 1, UnitPixel), Ok);
  EXPECT_EQ(DrawImageRectRectI(graphics, image, 1, 0, 3, 1, 0, 0, 1, 1, UnitPixel, nullptr, nullptr, nullptr), Ok);
  DeleteGraphics(graphics);
  EXPECT_EQ(target.Mask(RGB(0, 0, 255)), "#...");
  EXPECT_EQ(target.Mask(RGB(255, 0, 0)), ".###");
}

// Coordinates go through the world scale, the page unit and the context's own mapping. On a
// printer of 300 dots per inch the page unit is a hundredth of an inch, 3 dots: a 2 x 2 picture
// drawn at (0, 0, 2, 2) covers 6 x 6 dots; with the world scaled by 100 / 300 it covers 2 x 2.
// A mapping that doubles (window extent 1, viewport 2) with that scale puts (1, 1, 2, 2) on dots
// (2, 2) to (6, 6); a window origin of (1, 1) puts (1, 1) on the display's (0, 0).
TEST_F(GdiPlusTest, CoordinatesGoThroughTheScalePageUnitAndMapping) {
  GpImage* image = Picture(2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
  TTestDib paper(8, 8);
  auto onPrinter = [&](auto&& prepare) {
    paper.Fill(RGB(255, 255, 255));
    gdi::TDcTarget target;
    target.Surface = paper.Bitmap();
    target.Caps.Technology = DT_RASPRINTER;
    target.Caps.LogPixelsX = target.Caps.LogPixelsY = 300;
    HDC dc = gdi::CreateTargetDC(target);
    GpGraphics* graphics = On(dc);
    prepare(dc, graphics);
    DeleteGraphics(graphics);
    DeleteDC(dc);
    return paper.Mask(RGB(0, 0, 0));
  };
  const std::string row6 = "######..", row2 = "##......", none = "........";
  auto rows = [](std::initializer_list<std::string> list) {
    std::string joined;
    for (const std::string& r : list) joined += (joined.empty() ? "" : "|") + r;
    return joined;
  };
  EXPECT_EQ(onPrinter([&](HDC, GpGraphics* g) { DrawImageRectI(g, image, 0, 0, 2, 2); }),
            rows({row6, row6, row6, row6, row6, row6, none, none}));
  EXPECT_EQ(onPrinter([&](HDC, GpGraphics* g) {
              ScaleWorldTransform(g, 100.0f / 300, 100.0f / 300, MatrixOrderPrepend);
              DrawImageRectI(g, image, 0, 0, 2, 2);
            }),
            rows({row2, row2, none, none, none, none, none, none}));
  const std::string middle = "..####..";
  EXPECT_EQ(onPrinter([&](HDC dc, GpGraphics* g) {
              SetMapMode(dc, MM_ANISOTROPIC);
              SetWindowExtEx(dc, 1, 1, nullptr);
              SetViewportExtEx(dc, 2, 2, nullptr);
              ScaleWorldTransform(g, 100.0f / 300, 100.0f / 300, MatrixOrderAppend);
              DrawImageRectI(g, image, 1, 1, 2, 2);
            }),
            rows({none, none, middle, middle, middle, middle, none, none}));

  TTestDib display(4, 4);
  display.Fill(RGB(255, 255, 255));
  SetWindowOrgEx(display.Dc(), 1, 1, nullptr);
  IntersectClipRect(display.Dc(), 1, 1, 2, 5);  // logical: the display's first column only
  GpGraphics* graphics = On(display.Dc());
  DrawImageRectI(graphics, image, 1, 1, 2, 2);
  DeleteGraphics(graphics);
  EXPECT_EQ(display.Mask(RGB(0, 0, 0)), "#...|#...|....|....");
}

// Drawn into an empty (transparent) picture, a half-transparent pixel keeps its colour and alpha
// exactly. Drawn again over itself: alpha a + a (1 - a) = 0.502 + 0.502 * 0.498 = 0.752, 192 of
// 255, the colour still red. Over opaque blue: opaque, red 128 and blue 127 as over a context.
TEST_F(GdiPlusTest, PicturesDrawnIntoPicturesKeepTheirAlpha) {
  GpImage* half = Picture(1, 1, {0x80FF0000});
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(CreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
  auto* picture = reinterpret_cast<GpImage*>(bitmap);
  Images.push_back(picture);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GetImageGraphicsContext(picture, &graphics), Ok);
  EXPECT_EQ(GraphicsClear(graphics, 0x00000000), Ok);
  EXPECT_EQ(BitmapSetPixel(bitmap, 1, 0, 0xFF0000FF), Ok);
  EXPECT_EQ(DrawImageRectI(graphics, half, 0, 0, 1, 1), Ok);
  ARGB pixel = 0;
  BitmapGetPixel(bitmap, 0, 0, &pixel);
  EXPECT_EQ(pixel, 0x80FF0000u);
  EXPECT_EQ(DrawImageRectI(graphics, half, 0, 0, 1, 1), Ok);
  BitmapGetPixel(bitmap, 0, 0, &pixel);
  EXPECT_EQ(pixel, 0xC0FF0000u);
  EXPECT_EQ(DrawImageRectI(graphics, half, 1, 0, 1, 1), Ok);
  BitmapGetPixel(bitmap, 1, 0, &pixel);
  EXPECT_EQ(pixel, 0xFF80007Fu);
  EXPECT_EQ(DrawImageRectI(graphics, picture, 0, 0, 1, 1), ObjectBusy);  // onto itself
  DeleteGraphics(graphics);

  GpBitmap* other = nullptr;
  EXPECT_EQ(CreateBitmapFromScan0(0, 1, 0, PixelFormat32bppARGB, nullptr, &other), InvalidParameter);
  EXPECT_EQ(CreateBitmapFromScan0(1, 1, 0, 0x21808, nullptr, &other), NotImplemented);  // 24 bits
  EXPECT_EQ(BitmapSetPixel(bitmap, -1, 0, 0), InvalidParameter);
}

// Clear replaces what the context's clip lets through, colour only; on a picture alpha too.
TEST_F(GdiPlusTest, ClearFillsTheClipOrTheWholePicture) {
  TTestDib target(3, 1);
  target.Fill(RGB(255, 255, 255));
  IntersectClipRect(target.Dc(), 1, 0, 3, 1);
  GpGraphics* graphics = On(target.Dc());
  EXPECT_EQ(GraphicsClear(graphics, 0x80FF0000), Ok);
  DeleteGraphics(graphics);
  EXPECT_EQ(target.Mask(RGB(255, 0, 0)), ".##");
}

}  // namespace
