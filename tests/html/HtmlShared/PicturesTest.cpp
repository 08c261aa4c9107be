/*
 * Checks how the bytes of a picture become a bitmap and a mask: telling the kind from the first
 * bytes, finding a PNG's transparent colour, loading from streams and files, making regions from
 * masks, and ageing images in a usage-counted cache. Small builders assemble the inputs in memory,
 * and loaded bitmaps are read back by saving them as BMP and looking up pixels with At. Whether
 * GDI+ runs is state of the whole process: the stream test requires it to be off, while the last
 * test registers the library and creates a cache to start it.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "html/GdiPlusBinding.h"
#include "html/GifAnimation.h"
#include "html/HtmlShared.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/BmpFile.h"
#include "platform/classlib/Jpeg.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPlus.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Streams.h"
#include "tests/HeapPeak.h"
#include "tests/ProcessorTime.h"
#include "tests/ShortPictures.h"
#include "tests/TestPictures.h"

namespace {

// The caller owns the stream, which is left positioned at its end after a write.
TMemoryStream* StreamOf(const std::string& bytes) {
  auto* s = new TMemoryStream;
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return s;
}

TEST(PicturesTest, KindsFromTheFirstBytes) {
  struct Case {
    std::string Bytes;
    ImageKind Kind;
  };
  // The incomplete "GIF8x" still counts as itGIF87, so that kind does not prove a full signature.
  // For a stream, the three bytes FF D8 FF are enough to make a JPEG.
  const Case cases[] = {
      {"GIF89a....", itGIF89},      {"GIF87a....", itGIF87},  {"GIF8x", itGIF87},    {"BMnot a bitmap", itBMP},
      {"\x89PNG\r\n\x1a\n", itPNG}, {"\xFF\xD8\xFF", itJPEG}, {"<html>", itUnknown}, {"", itUnknown}};
  for (const Case& c : cases) {
    std::unique_ptr<TMemoryStream> s(StreamOf(c.Bytes));
    // Starting at 1 shows two things: the kind is read from the start of the stream whatever the
    // position, and the position is put back afterwards.
    s->SetPosition(1);
    EXPECT_EQ(ImageStreamType(*s), c.Kind) << c.Bytes;
    EXPECT_EQ(s->Position(), 1);
  }
  std::string dir = "/tmp/html_pictures_" + std::to_string(getpid());
  // dir serves as a name prefix, and the process id in it keeps parallel runs from sharing files.
  std::string shortFile = dir + "short.bmp", longFile = dir + "long.bmp";
  // The files hold 9 and 10 bytes. Both begin with BM, but ImageFileType answers itUnknown for the
  // shorter one, a length limit that ImageStreamType does not have.
  for (auto [name, bytes] :
       {std::pair{shortFile, std::string("BM1234567")}, std::pair{longFile, std::string("BM12345678")}}) {
    FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  EXPECT_EQ(ImageFileType(shortFile), itUnknown);
  EXPECT_EQ(ImageFileType(longFile), itBMP);
  EXPECT_EQ(ImageFileType(dir + "missing.png"), itUnknown);
  std::remove(shortFile.c_str());
  std::remove(longFile.c_str());
}

// PNG stores numbers with the most significant byte first: 258 becomes 00 00 01 02.
std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Chunk(const std::string& type, const std::string& data) {
  // The checksum covers the type and the data but not the length field. An empty chunk such as
  // IEND thus has length 0 and a checksum over its four type letters.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  if (!data.empty()) crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(static_cast<uint32_t>(crc));
}

// Builds a 1 x 1 PNG with three palette entries, where alphas gives the opacity of the first ones.
// The tEXt chunk ahead of the palette makes the reader step over a chunk it has no use for. IDAT
// can be empty because the test looks for the transparent colour without decoding pixels.
std::string PalettePng(char colorType, const std::string& alphas) {
  std::string header = Be32(1) + Be32(1) + std::string{8, colorType, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("tEXt", "k\0v") +
         Chunk("PLTE", std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9)) + Chunk("tRNS", alphas) +
         Chunk("IDAT", "") + Chunk("IEND", "");
}

TEST(PicturesTest, TransparentColourOfPalettePngs) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Found;
    uint32_t Color;
  };
  // The second palette entry is 40 50 60 and comes back as 0x605040, red in the lowest byte. An
  // alpha of 0x80 is not zero and does not count. The file cut at 40 bytes ends inside the tEXt
  // chunk, since signature and IHDR take 8 + 25 = 33.
  const Case cases[] = {
      {"second entry", PalettePng(3, std::string("\xFF\x00\xFF", 3)), true, 0x605040},
      {"no zero alpha", PalettePng(3, std::string("\xFF\x80", 2)), false, 0},
      {"colour image", PalettePng(2, std::string("\x00\x00", 2)), false, 0},
      {"cut short", PalettePng(3, std::string("\xFF\x00", 2)).substr(0, 40), false, 0},
      {"not a png", "GIF89a and more bytes", false, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TMemoryStream> s(StreamOf(c.Bytes));
    s->SetPosition(3);
    uint32_t color = 0;
    EXPECT_EQ(PngTransparentColor(*s, color), c.Found) << c.Name;
    if (c.Found) {
      EXPECT_EQ(color, c.Color) << c.Name;
    }
    EXPECT_EQ(s->Position(), 3) << c.Name;
  }
}

TEST(PicturesTest, CacheEntriesLiveWhileUsedAndForTheSweepLimit) {
  {
    TStringBitmapList cache;
    cache.SetSorted(true);
    EXPECT_EQ(cache.SweepLimit(), 4);
    cache.AddObject("A.GIF", new TBitmapItem(new TObject, nullptr, NoTransparency));
    cache.AddObject("B.GIF", new TBitmapItem(new TObject, new TObject, CornerTransparency));
    // A new item starts with one user, its creator, so it takes one DecUsage before the item can
    // age out.
    EXPECT_EQ(cache.Item(0)->UsageCount, 1);
    cache.DecUsage("B.GIF");
    // A name that is not in the list is ignored.
    cache.DecUsage("NONE.GIF");
    // B has no users: it survives four sweeps and goes with the fifth. A is in use.
    for (int sweep = 1; sweep <= 4; ++sweep) cache.PurgeCache();
    EXPECT_EQ(cache.Count(), 2);
    cache.PurgeCache();
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Strings(0), "A.GIF");
    // Handing out an image makes it young again.
    cache.GetImage(0);
    // Handing out an image also adds a user, so each GetImage needs a DecUsage of its own.
    EXPECT_EQ(cache.Item(0)->Age, 0);
    EXPECT_EQ(cache.Item(0)->UsageCount, 2);
  }
  {
    TStringBitmapList cache;
    cache.AddObject("A", new TBitmapItem(new TObject, nullptr, NoTransparency));
    cache.AddObject("B", new TBitmapItem(new TObject, nullptr, NoTransparency));
    cache.DecUsage("A");
    // The new limit removes nothing by itself here, because A has age 0 and an item goes only once
    // its age passes the limit. The next sweep takes it past 0 and removes it, where the limit of
    // 4 needed five sweeps.
    cache.SetCacheCount(0);
    EXPECT_EQ(cache.Count(), 2);  // not yet through a sweep
    cache.PurgeCache();
    EXPECT_EQ(cache.Count(), 1);
    cache.PurgeCache();
    cache.SetCacheCount(0);
    EXPECT_EQ(cache.Count(), 1);  // B is in use
    EXPECT_EQ(cache.SweepLimit(), 0);
  }
}

TEST(PicturesTest, SideBytesPackAndDibRowsRoundUpToFourBytes) {
  // The first argument goes into the lowest byte.
  EXPECT_EQ(PackSideBytes(1, 2, 3, 4), 0x04030201);
  // The argument is a row's length in bits: 72 bits are 9 bytes, rounded up to 12, and 33 bits
  // need 5 bytes, rounded up to 8.
  EXPECT_EQ(DibRowSize(24 * 3), 12);
  EXPECT_EQ(DibRowSize(1 * 33), 8);
}

}  // namespace

namespace {

TEST(PicturesTest, RegionsCoverThePixelsThatDifferFromTheKey) {
  // The literals join into one string of 12 characters, so pixel (x, y) is rows[y * 4 + x]. The
  // empty middle row makes the region fall into separate parts.
  const char* rows =
      "#..#"
      "...."
      "##.#";
  TDibData mask = Mask1(4, 3, rows);
  HRGN region = RegionFromDib(mask, nullptr, 0xFFFFFF);
  ASSERT_NE(region, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PtInRegion(region, x, y) != 0, rows[y * 4 + x] == '#') << x << "," << y;
  DeleteObject(region);

  // Maps x to 2x + 10 and y to 2y. Pixel (0, 0) then covers 10 to 11 by 0 to 1, the transparent
  // pixel (1, 0) starts at 12, and pixel (3, 2) covers 16 to 17 by 4 to 5.
  XFORM twice;
  twice.eM11 = twice.eM22 = 2;
  twice.eDx = 10;
  region = RegionFromDib(mask, &twice, 0xFFFFFF);
  EXPECT_TRUE(PtInRegion(region, 10, 0));
  EXPECT_TRUE(PtInRegion(region, 11, 1));
  EXPECT_FALSE(PtInRegion(region, 12, 0));
  EXPECT_TRUE(PtInRegion(region, 17, 5));
  DeleteObject(region);

  EXPECT_EQ(RegionFromDib(Mask1(2, 2, "...."), nullptr, 0xFFFFFF), nullptr);

  // A column one pixel wide over 2100 rows; the checks at rows 5 and 2050 show that a tall picture
  // loses nothing towards its end.
  std::string tall;
  for (int y = 0; y < 2100; ++y) tall += ".#.";
  region = RegionFromDib(Mask1(3, 2100, tall.c_str()), nullptr, 0xFFFFFF);
  EXPECT_TRUE(PtInRegion(region, 1, 5));
  EXPECT_TRUE(PtInRegion(region, 1, 2050));
  EXPECT_FALSE(PtInRegion(region, 0, 2050));
  DeleteObject(region);
}

}  // namespace

namespace {

// Going through a BMP makes the comparison independent of how the bitmap holds its pixels. Saving
// leaves the stream at its end, so it is rewound before reading.
TDibData DibOfBitmap(TBitmap& bitmap) {
  TMemoryStream s;
  bitmap.SaveToStream(s);
  s.SetPosition(0);
  return ReadBmp(s);
}

// 0xRRGGBB at (x, y) whatever the depth.
uint32_t At(const TDibData& d, int x, int y) {
  // The leftmost pixel sits in the highest bit: x = 9 is in byte 1, shifted down by 6. The mask
  // 0xFFFFFF drops the palette entry's top byte.
  if (d.BitCount == 1) return d.Colors[(d.Row(y)[x / 8] >> (7 - x % 8)) & 1] & 0xFFFFFF;
  if (d.BitCount == 8) return d.Colors[d.Row(y)[x]] & 0xFFFFFF;
  // At 24 and 32 bits the bytes are stored blue, green, red.
  const uint8_t* p = d.Row(y) + x * (d.BitCount / 8);
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

std::unique_ptr<TMemoryStream> Bmp24(int w, int h, uint32_t (*color)(int, int)) {
  const TDibData d = Picture24(w, h, color);
  auto s = std::make_unique<TMemoryStream>();
  WriteBmp(*s, d);
  return s;
}

// A picture loaded from a stream, when it is a bitmap.
std::unique_ptr<TBitmap> BitmapOfStream(TStream* stream, ImageTransparency& t, TBitmap*& mask) {
  // The smart pointer frees whatever was loaded unless the cast proves it a bitmap; ownership is
  // released only then. The mask is left to the caller.
  std::unique_ptr<TObject> loaded(LoadImageFromStream(stream, t, mask));
  if (!dynamic_cast<TBitmap*>(loaded.get())) return nullptr;
  return std::unique_ptr<TBitmap>(static_cast<TBitmap*>(loaded.release()));
}

// Without GDI+ (no image cache has started it) every kind becomes a bitmap, PNG through the
// control's own codec.
TEST(PicturesTest, StreamsBecomeBitmapsWithTheirMasks) {
  // With GDI+ running, a loaded picture need not be a TBitmap, and BitmapOfStream would give null
  // for it.
  ASSERT_FALSE(GdiPlusActive);
  {
    auto s = Bmp24(2, 2, [](int x, int y) { return x == 0 && y == 1 ? 0xFF0000u : 0x00FF00u; });
    ImageTransparency t = NoTransparency;
    TBitmap* mask = nullptr;
    std::unique_ptr<TBitmap> b(BitmapOfStream(s.get(), t, mask));
    ASSERT_TRUE(b);
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(b->Width(), 2);
    EXPECT_EQ(At(DibOfBitmap(*b), 1, 0), 0x00FF00u);
    t = CornerTransparency;
    // The stream is not rewound here, nor before the first load, although writing it left it at
    // its end; the loader has to start from the beginning by itself.
    std::unique_ptr<TBitmap> c(BitmapOfStream(s.get(), t, mask));
    std::unique_ptr<TBitmap> ownedMask(mask);
    ASSERT_TRUE(mask);
    TDibData m = DibOfBitmap(*mask);
    EXPECT_EQ(At(m, 0, 1), 0xFFFFFFu);  // the lower-left colour is transparent
    EXPECT_EQ(At(m, 1, 1), 0u);
  }
  {
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                      Chunk("IHDR", Be32(2) + Be32(1) + std::string{8, 3, 0, 0, 0}) +
                      Chunk("PLTE", "\x0a\x14\x1e\x28\x32\x3c") + Chunk("tRNS", std::string("\xFF\x00", 2));
    uLongf size = 64;
    std::string z(64, '\0');
    // One row of image data: filter type 0, then palette indices 0 and 1. The second index has
    // alpha 0 in tRNS, so the right pixel is the transparent one.
    const Bytef raw[] = {0, 0, 1};
    compress(reinterpret_cast<Bytef*>(z.data()), &size, raw, 3);
    png += Chunk("IDAT", z.substr(0, size)) + Chunk("IEND", "");
    std::unique_ptr<TMemoryStream> s(StreamOf(png));
    ImageTransparency t = NoTransparency;
    TBitmap* mask = nullptr;
    std::unique_ptr<TBitmap> b(BitmapOfStream(s.get(), t, mask));
    std::unique_ptr<TBitmap> ownedMask(mask);
    ASSERT_TRUE(b);
    // The transparency is an output too: the loader replaces the NoTransparency passed in with
    // what it found in the file.
    EXPECT_EQ(t, PngTransparency);
    ASSERT_TRUE(mask);
    EXPECT_EQ(At(DibOfBitmap(*mask), 0, 0), 0u);
    EXPECT_EQ(At(DibOfBitmap(*mask), 1, 0), 0xFFFFFFu);
    TDibData pixels = DibOfBitmap(*b);
    EXPECT_EQ(At(pixels, 0, 0), 0x0A141Eu);
    EXPECT_EQ(At(pixels, 1, 0), 0u);  // the transparent pixel is black
  }
  {
    auto s = Bmp24(3, 3, [](int, int) { return 0x336699u; });
    TBitmap source;
    s->SetPosition(0);
    source.LoadFromStream(*s);
    TJPEGImage jpeg;
    jpeg.Assign(&source);
    TMemoryStream js;
    jpeg.SaveToStream(js);
    ImageTransparency t = CornerTransparency;
    TBitmap* mask = nullptr;
    std::unique_ptr<TBitmap> b(BitmapOfStream(&js, t, mask));
    ASSERT_TRUE(b);
    // The corner transparency asked for is reset for a JPEG, and no mask is made.
    EXPECT_EQ(t, NoTransparency);
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(b->Width(), 3);
  }
  for (std::string bad :
       {std::string(19, 'x'), std::string("GIF89a") + std::string(30, '\0'),
        std::string("BM") + std::string(30, '\x7f'), std::string("\x89PNG") + std::string(30, '\0')}) {
    std::unique_ptr<TMemoryStream> s(StreamOf(bad));
    ImageTransparency t = NoTransparency;
    // A pointer that is deliberately neither null nor valid: it shows that the loader clears the
    // mask even when it fails. It must not be followed or deleted.
    TBitmap* mask = reinterpret_cast<TBitmap*>(1);
    EXPECT_EQ(LoadImageFromStream(s.get(), t, mask), nullptr) << bad.substr(0, 4);
    EXPECT_EQ(mask, nullptr);
  }
  ImageTransparency t = NoTransparency;
  TBitmap* mask = nullptr;
  EXPECT_EQ(LoadImageFromFile("/no/such/picture.bmp", t, mask), nullptr);
  auto s = Bmp24(7, 5, [](int, int) { return 0u; });
  std::unique_ptr<TBitmap> b(BitmapOfStream(s.get(), t, mask));
  EXPECT_EQ(ImageWidth(b.get()), 7);
  EXPECT_EQ(ImageHeight(b.get()), 5);
  TObject other;
  // Only objects known to be pictures have a size; a plain TObject throws instead of giving 0.
  EXPECT_THROW(ImageWidth(&other), EGDIPlus);
}

// Small files declaring far more than they hold, as a page's pictures (GDI+ started by an image
// cache): one whose data cannot stand for the picture is no picture (a GIF screen of 5000 x 5000
// would be a strip of 75 MB); one that may is read, the run-length pixels its data never reaches
// being colour 0, a GIF's screen outside its image black as its strip starts, the JPEG decoder's
// made-up blocks level 128. Each costs little time and memory.
TEST(PicturesTest, AFileDeclaringMoreThanItHoldsCostsWhatItHolds) {
  using namespace shortpicture;
  // Registration comes before the cache, because creating the cache is what starts GDI+.
  RegisterGdiPlusLibrary();
  const TStringBitmapList cache;
  ASSERT_TRUE(GdiPlusActive);
  // Colour indices of the pixels the rle4 data does reach. BMP rows run from the bottom up, so
  // these are rows 1023 and 1022. A lambda below refers to the arrays, so they have to outlive the
  // cases.
  const int bottom4[] = {1, 2, 1, 2, 1}, above4[] = {3, 0, 3};
  std::vector<TShortCase> cases = Unreadable();
  cases.push_back(GifPastItsData());
  cases.insert(cases.end(),
               {
                   {"rle8 1024 x 1024 (1 MB) in 8 bytes", Rle8(1024, 1024), 1024, 1024,
                    [](int x, int y) {
                      return Colour[y == 1023 && x < 3 ? 1 : y == 1022 && x < 2 ? 2 : 0];
                    }},
                   {"rle4 2048 x 1024 (1 MB) in 8 bytes", Rle4(2048, 1024), 2048, 1024,
                    [&](int x, int y) {
                      return Colour[y == 1023 && x < 5 ? bottom4[x] : y == 1022 && x < 3 ? above4[x] : 0];
                    }},
                   {"gif screen 1024 x 1024 over a 2 x 1 image", Gif(1024, 1024), 1024, 1024,
                    [](int x, int y) { return y == 0 && x < 2 ? Colour[x + 1] : 0u; }},
                   {"jpeg 64 x 32 over 8 blocks", Jpeg(64, 32), 64, 32, [](int, int) { return 0x808080u; }},
               });
  const std::string folder = CreateTempDir("short-pictures-");
  for (const TShortCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = folder + "/picture";
    {
      // The inner scope closes the file before it is loaded.
      TFileStream out(file, fmCreate);
      out.WriteBuffer(c.Bytes.data(), static_cast<int32_t>(c.Bytes.size()));
    }
    std::unique_ptr<TObject> loaded;
    // Points to the loaded object or to something obtained from it, so it is not deleted
    // separately.
    TBitmap* bitmap = nullptr;
    TBitmap* mask = nullptr;
    const double start = ThreadSeconds();
    {
      // The scope ends right after loading, so the copy made later for the comparison is not
      // measured. The limit is 32 MiB, well below the 75 MB strip of the oversized GIF screen.
      const THeapPeak heap;
      if (ImageFileType(file) == itGIF89) {
        bool single = false;
        auto* gif = LoadGifFromFile(file, single);
        loaded.reset(gif);
        if (gif) bitmap = gif->GetBitmap();
      } else {
        ImageTransparency t = NoTransparency;
        loaded.reset(LoadImageFromFile(file, t, mask));
        bitmap = dynamic_cast<TBitmap*>(loaded.get());
      }
      EXPECT_LT(heap.Bytes(), 32 << 20);
    }
    EXPECT_LT(ThreadSeconds() - start, 0.5);
    EXPECT_EQ(mask, nullptr);
    // A width of 0 marks a case that must not load at all.
    if (c.Width == 0) {
      EXPECT_EQ(loaded, nullptr);
      continue;
    }
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), c.Width);
    ASSERT_EQ(bitmap->Height(), c.Height);
    const TDibData dib = DibOfBitmap(*bitmap);
    // Wrong pixels are all counted, but only the first three are reported; a picture of a million
    // pixels could otherwise flood the output.
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        if (At(dib, x, y) != c.Pixel(x, y) && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(dib, x, y);
    EXPECT_EQ(wrong, 0);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
