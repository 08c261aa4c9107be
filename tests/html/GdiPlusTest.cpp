// The HTML control's GDI+ binding over the platform's library, and the pictures it loads and
// draws: started with the image caches, its wrappers' errors, PNG pictures loaded through it, and
// the drawing and printing operations, each pixel worked out by hand from the picture's colour,
// its alpha and what lay under it. The road without it: the library made missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "html/GdiPlusBinding.h"
#include "html/HtmlShared.h"
#include "platform/classlib/Bitmap.h"
#include "platform/gdi/GdiPlus.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "tests/PngBytes.h"
#include "tests/html/CanvasPicture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t Blue = 0x0000FF;

// 0xRRGGBB of a bitmap's pixel.
uint32_t PixelOf(TBitmap& bitmap, int x, int y) {
  const TColor c = bitmap.Canvas()->Pixels(x, y);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The names of the files of a folder, sorted.
std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GdiPlusBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGdiPlusLibrary();
    Folder = CreateTempDir("gdiplus-binding-");
  }
  void TearDown() override {
    SetLibraryMissing("GdiPlus.dll", false);
    fs::remove_all(Folder);
  }
  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string file = Folder + "/" + name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  // The 2 x 2 picture: half red (alpha 128), opaque green / transparent, quarter white (alpha 64).
  std::string Quad() { return File("quad.png", RgbaPng(2, 2, {0x80FF0000, 0xFF00FF00, 0x00000000, 0x40FFFFFF})); }
  std::string Folder;
};

// Over blue, by S * a + D * (1 - a): half red (128, 0, 127); green; blue; quarter white
// (64, 64, 64 + 191 = 255). Over white: half red (255, 127, 127); quarter white stays white.
constexpr uint32_t QuadOverBlue[2][2] = {{0x80007F, 0x00FF00}, {0x0000FF, 0x4040FF}};
constexpr uint32_t QuadOverWhite[2][2] = {{0xFF7F7F, 0x00FF00}, {0xFFFFFF, 0xFFFFFF}};

// GDI+ starts with the first image cache and stops with the last, whichever goes first; the
// library is loaded once for all of them. Where it is missing nothing starts, and a start that
// failed is not tried again while a cache still holds the count.
TEST_F(GdiPlusBindingTest, TheLibraryStartsWithTheFirstCacheAndStopsWithTheLast) {
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "first freed first" : "last freed first");
    auto* first = new TStringBitmapList;
    auto* second = new TStringBitmapList;
    EXPECT_TRUE(GdiPlusActive);
    EXPECT_EQ(GdiPlusStartCount(), 2);
    EXPECT_EQ(LibraryLoadCount("GdiPlus.dll"), 1);
    delete (firstGoesFirst ? first : second);
    EXPECT_TRUE(GdiPlusActive);
    delete (firstGoesFirst ? second : first);
    EXPECT_FALSE(GdiPlusActive);
    EXPECT_EQ(GdiPlusStartCount(), 0);
    EXPECT_EQ(LibraryLoadCount("GdiPlus.dll"), 0);
  }

  SetLibraryMissing("GdiPlus.dll", true);
  auto* without = new TStringBitmapList;
  EXPECT_FALSE(GdiPlusActive);
  SetLibraryMissing("GdiPlus.dll", false);
  auto* still = new TStringBitmapList;
  EXPECT_FALSE(GdiPlusActive);
  delete without;
  delete still;
  TStringBitmapList again;
  EXPECT_TRUE(GdiPlusActive);
}

// The wrappers' errors.
TEST_F(GdiPlusBindingTest, PicturesAndSurfacesRaiseWhatTheyCannotBe) {
  TStringBitmapList cache;
  const std::string garbage = File("garbage.png", std::vector<uint8_t>(40, 'x'));
  struct Case {
    const char* Name;
    void (*Make)(const std::string& garbage);
    std::string Message;
  } const cases[] = {
      {"missing file", [](const std::string&) { TGpImage("/no/such/file.png", false); },
       "Image file /no/such/file.png not found."},
      {"not a picture", [](const std::string& g) { TGpBitmap(g, false); }, "Can't load image file " + garbage + "."},
      {"empty bitmap", [](const std::string&) { TGpBitmap(0, 5); }, "Can't create bitmap"},
      {"no context", [](const std::string&) { TGpGraphics(static_cast<HDC>(nullptr)); }, "Can't Create Graphics"},
  };
  for (const Case& c : cases) {
    try {
      c.Make(garbage);
      ADD_FAILURE() << c.Name << " raised nothing";
    } catch (const EGDIPlus& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
  }
}

// A picture's size is asked of the library once, unless it answered 0. The library here answers
// width 0 to the first two questions, then the real width.
TGdipGetImageWidth RealWidth = nullptr;
int WidthQuestions = 0;
GpStatus ZeroWidthTwice(GpImage* image, UINT* width) {
  if (++WidthQuestions > 2) return RealWidth(image, width);
  *width = 0;
  return Gdiplus::Ok;
}

TEST_F(GdiPlusBindingTest, ASizeOfZeroIsAskedAgainAndAnyOtherOnce) {
  const char* names[] = {"GdiplusStartup",           "GdiplusShutdown",
                         "GdipDeleteGraphics",       "GdipCreateFromHDC",
                         "GdipDrawImageRectI",       "GdipLoadImageFromFile",
                         "GdipDisposeImage",         "GdipGetImageWidth",
                         "GdipGetImageHeight",       "GdipGetImageGraphicsContext",
                         "GdipGraphicsClear",        "GdipCreateBitmapFromScan0",
                         "GdipDrawImagePointRect",   "GdipScaleWorldTransform",
                         "GdipBitmapGetPixel",       "GdipDrawImageRectRectI",
                         "GdipSetInterpolationMode", "GdipBitmapSetPixel"};
  std::vector<TLibraryEntry> entries;
  HMODULE real = LoadLibrary("GdiPlus.dll");
  RealWidth = reinterpret_cast<TGdipGetImageWidth>(GetProcAddress(real, "GdipGetImageWidth"));
  for (const char* name : names)
    entries.push_back({name, std::string(name) == "GdipGetImageWidth" ? reinterpret_cast<void*>(&ZeroWidthTwice)
                                                                      : GetProcAddress(real, name)});
  FreeLibrary(real);
  RegisterSystemLibrary("GdiPlus.dll", entries);
  {
    TStringBitmapList cache;
    TGpImage image(Quad(), false);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(WidthQuestions, 3);
  }
  RegisterGdiPlusLibrary();
}

// With GDI+ started a PNG file becomes a GDI+ bitmap read from the file itself (the transparency
// asked for stays, no mask), a PNG stream a GDI+ picture over a temporary copy that goes with it
// (no transparency); other kinds stay bitmaps. With the library missing a PNG is a bitmap again.
TEST_F(GdiPlusBindingTest, PngPicturesLoadThroughGdiPlusWhileItIsStarted) {
  const std::string png = Quad();
  // Temporary files go to a folder of this test's own, so that it sees only its own.
  const std::string temporary = Folder + "/tmp";
  fs::create_directory(temporary);
  setenv("TMPDIR", temporary.c_str(), 1);
  struct TBack {
    ~TBack() { unsetenv("TMPDIR"); }
  } back;
  {
    TStringBitmapList cache;
    ImageTransparency t = CornerTransparency;
    TBitmap* mask = reinterpret_cast<TBitmap*>(1);
    std::unique_ptr<TObject> fromFile(LoadImageFromFile(png, t, mask));
    ASSERT_TRUE(dynamic_cast<TGpBitmap*>(fromFile.get()));
    EXPECT_EQ(ImageWidth(fromFile.get()), 2);
    EXPECT_EQ(t, CornerTransparency);
    EXPECT_EQ(mask, nullptr);

    TMemoryStream stream;
    stream.LoadFromFile(png);
    const std::vector<std::string> before = FilesOf(GetTempDir());
    std::unique_ptr<TObject> fromStream(LoadImageFromStream(&stream, t, mask));
    auto* picture = dynamic_cast<TGpImage*>(fromStream.get());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetHeight(), 2);
    EXPECT_EQ(t, NoTransparency);
    const std::vector<std::string> during = FilesOf(GetTempDir());
    EXPECT_EQ(during.size(), before.size() + 1);
    fromStream.reset();
    EXPECT_EQ(FilesOf(GetTempDir()), before);

    // A stream that is no picture the library reads gives nothing.
    TMemoryStream broken;
    const std::vector<uint8_t> head = RgbaPng(1, 1, {0});
    broken.WriteBuffer(head.data(), 30);
    EXPECT_EQ(LoadImageFromStream(&broken, t, mask), nullptr);
    EXPECT_EQ(FilesOf(GetTempDir()), before);
  }
  SetLibraryMissing("GdiPlus.dll", true);
  TStringBitmapList cache;
  ImageTransparency t = NoTransparency;
  TBitmap* mask = nullptr;
  std::unique_ptr<TObject> own(LoadImageFromFile(png, t, mask));
  EXPECT_TRUE(dynamic_cast<TBitmap*>(own.get()));
}

// The drawing operations on a blue 6 x 6 canvas. The 2 x 2 picture at its own size at (1, 1);
// stretched to 4 x 4, where a picture of at most 10 pixels keeps sharp 2 x 2 blocks; its right
// upper pixel alone; and all half red, through a scale of 2, from (2, 2) to (6, 6).
TEST_F(GdiPlusBindingTest, PicturesDrawBlendedOverTheCanvas) {
  TStringBitmapList cache;
  TGpImage quad(Quad(), false);
  TGpImage halfRed(File("half.png", RgbaPng(2, 2, {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000})), false);
  auto expectQuad = [](TCanvasPicture& c, int x0, int y0, int scale) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= x0 && y >= y0 && x < x0 + 2 * scale && y < y0 + 2 * scale;
        EXPECT_EQ(c.Pixel(x, y), inside ? QuadOverBlue[(y - y0) / scale][(x - x0) / scale] : Blue) << x << "," << y;
      }
  };
  {
    TCanvasPicture canvas(6, 6, Blue);
    DrawGpImage(canvas.Dc, &quad, 1, 1);
    expectQuad(canvas, 1, 1, 1);
  }
  {
    TCanvasPicture canvas(6, 6, Blue);
    DrawGpImageStretched(canvas.Dc, &quad, 1, 1, 4, 4);
    expectQuad(canvas, 1, 1, 2);
  }
  {
    TCanvasPicture canvas(6, 6, Blue);
    DrawGpImagePart(canvas.Dc, &quad, 0, 0, 1, 0, 1, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(canvas.Pixel(1, 0), Blue);
  }
  for (bool natural : {false, true}) {
    TCanvasPicture canvas(6, 6, Blue);
    if (natural)
      DrawGpImageScaledNatural(canvas.Dc, &halfRed, 1, 1, 2.0f, 2.0f);
    else
      DrawGpImageScaled(canvas.Dc, &halfRed, 1, 1, 2, 2, 2.0f, 2.0f);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(canvas.Pixel(x, y), x >= 2 && y >= 2 ? 0x80007Fu : Blue) << natural << " " << x << "," << y;
  }
  // Nothing on a context that is none, and nothing raised.
  DrawGpImageStretched(nullptr, &quad, 0, 0, 4, 4);
}

// Beyond 10 pixels a stretch samples between pixel centres: 20 x 20, red left of x = 10 and green
// from it, stretched to 40 x 40. Column 19 samples u = 19.5 / 2 - 0.5 = 9.25: a quarter of the
// way from red to green, (191, 64, 0); column 20 three quarters, (64, 191, 0).
TEST_F(GdiPlusBindingTest, LargerPicturesStretchBetweenPixelCentres) {
  TStringBitmapList cache;
  std::vector<uint32_t> halves;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) halves.push_back(x < 10 ? 0xFFFF0000 : 0xFF00FF00);
  TGpImage picture(File("halves.png", RgbaPng(20, 20, halves)), false);
  TCanvasPicture canvas(40, 40, Blue);
  DrawGpImageStretched(canvas.Dc, &picture, 0, 0, 40, 40);
  EXPECT_EQ(canvas.Pixel(0, 5), 0xFF0000u);
  EXPECT_EQ(canvas.Pixel(18, 5), 0xFF0000u);
  EXPECT_EQ(canvas.Pixel(19, 5), 0xBF4000u);
  EXPECT_EQ(canvas.Pixel(20, 5), 0x40BF00u);
  EXPECT_EQ(canvas.Pixel(39, 39), 0x00FF00u);
}

// Printing draws the picture over the colour asked into a bitmap and stretches that: the quad
// over white at twice its size. Bitmap copies are over white too; a 1 x 1 picture asked for
// 300 x 20 for tiling becomes 100 x 20.
TEST_F(GdiPlusBindingTest, PrintedAndCopiedPicturesLieOverAColour) {
  TStringBitmapList cache;
  TGpImage quad(Quad(), false);
  TCanvasPicture page(4, 4, Blue);
  PrintGpImage(&page.Canvas, &quad, 0, 0, 4, 4, clWhite);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(page.Pixel(x, y), QuadOverWhite[y / 2][x / 2]) << x << "," << y;

  std::unique_ptr<TBitmap> copy(quad.GetTBitmap());
  ASSERT_EQ(copy->Width(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelOf(*copy, x, y), QuadOverWhite[y][x]) << x << "," << y;

  TGpImage dot(File("dot.png", RgbaPng(1, 1, {0x80FF0000})), false);
  std::unique_ptr<TBitmap> stripe(GpImageToBitmap(&dot, 300, 20));
  ASSERT_TRUE(stripe);
  EXPECT_EQ(stripe->Width(), 100);
  EXPECT_EQ(stripe->Height(), 20);
  EXPECT_EQ(PixelOf(*stripe, 99, 19), 0xFF7F7Fu);
}

}  // namespace
