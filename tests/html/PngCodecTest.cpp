#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "html/PngCodec.h"
#include "platform/classlib/Picture.h"
#include "platform/runtime/FileUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Be32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A chunk with its CRC worked out by zlib.
Bytes Chunk(const char* type, const Bytes& data) {
  Bytes b;
  Be32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  Be32(b, static_cast<uint32_t>(crc));
  return b;
}

Bytes Header(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
  Bytes d;
  Be32(d, w);
  Be32(d, h);
  d.insert(d.end(), {depth, colorType, 0, 0, interlace});
  return Chunk("IHDR", d);
}

Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

// Signature, the given chunks, IEND.
Bytes Png(std::initializer_list<Bytes> chunks) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  Bytes end = Chunk("IEND", {});
  b.insert(b.end(), end.begin(), end.end());
  return b;
}

Bytes Simple(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, const Bytes& rows,
             std::initializer_list<Bytes> extra = {}) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes hdr = Header(w, h, depth, type);
  b.insert(b.end(), hdr.begin(), hdr.end());
  for (const Bytes& c : extra) b.insert(b.end(), c.begin(), c.end());
  Bytes idat = Chunk("IDAT", Deflate(rows));
  b.insert(b.end(), idat.begin(), idat.end());
  Bytes end = Chunk("IEND", {});
  b.insert(b.end(), end.begin(), end.end());
  return b;
}

void Load(TPNGImage& png, const Bytes& bytes) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s.SetPosition(0);
  png.LoadFromStream(s);
}

// 0xRRGGBB of a 24-bit picture.
uint32_t Rgb(const TDibData& dib, int x, int y) {
  const uint8_t* p = dib.Row(y) + 3 * x;
  return (p[2] << 16) | (p[1] << 8) | p[0];
}

TEST(PngCodecTest, EveryFilterTypeOfAnRgbPicture) {
  // Rows worked out by hand: Sub, Up, Average and Paeth of known pixels.
  Bytes rows = {1, 10, 20, 30, 30, 30, 30,  //
                2, 5,  5,  5,  5,  5,  5,   //
                3, 13, 18, 23, 18, 18, 18,  //
                4, 5,  5,  5,  5,  5,  5};
  TPNGImage png;
  Load(png, Simple(2, 4, 8, 2, rows));
  const TDibData& dib = png.Dib();
  ASSERT_EQ(dib.BitCount, 24);
  const uint32_t expected[4][2] = {
      {0x0A141E, 0x28323C}, {0x0F1923, 0x2D3741}, {0x141E28, 0x323C46}, {0x19232D, 0x37414B}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(Rgb(dib, x, y), expected[y][x]) << x << "," << y;
}

TEST(PngCodecTest, GreyAndPaletteDepths) {
  {
    // 2-bit palette of three colours: a 4-bit picture whose palette repeats the first four.
    TPNGImage png;
    Load(png, Simple(4, 1, 2, 3, {0, 0x19}, {Chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255})}));
    const TDibData& dib = png.Dib();
    ASSERT_EQ(dib.BitCount, 4);
    EXPECT_EQ(dib.Row(0)[0], 0x05);
    EXPECT_EQ(dib.Row(0)[1], 0xA5);
    ASSERT_EQ(dib.Colors.size(), 16u);
    EXPECT_EQ(dib.Colors[5], 0x00FF00u);
    EXPECT_EQ(dib.Colors[10], 0x0000FFu);
    EXPECT_EQ(dib.Colors[12], 0xFF0000u);
    EXPECT_FALSE(png.Transparent());
  }
  {
    // 16-bit grey filtered with Sub reaches back two bytes; the high bytes are the indexes.
    TPNGImage png;
    Load(png, Simple(2, 1, 16, 0, {1, 0x12, 0x34, 0x99, 0x99}));
    ASSERT_EQ(png.Dib().BitCount, 8);
    EXPECT_EQ(png.Dib().Row(0)[0], 0x12);
    EXPECT_EQ(png.Dib().Row(0)[1], 0xAB);
    EXPECT_EQ(png.Dib().Colors[0x80], 0x808080u);
  }
  {
    // 1-bit grey: black and white entries, bits as they are.
    TPNGImage png;
    Load(png, Simple(10, 1, 1, 0, {0, 0xA5, 0xC0}));
    ASSERT_EQ(png.Dib().BitCount, 1);
    EXPECT_EQ(png.Dib().Row(0)[0], 0xA5);
    EXPECT_EQ(png.Dib().Row(0)[1], 0xC0);
    EXPECT_EQ(png.Dib().Colors[0], 0u);
    EXPECT_EQ(png.Dib().Colors[1], 0xFFFFFFu);
  }
  {
    // 4-bit grey: entry k is 17 k.
    TPNGImage png;
    Load(png, Simple(2, 1, 4, 0, {0, 0x3F}));
    EXPECT_EQ(png.Dib().Row(0)[0], 0x3F);
    EXPECT_EQ(png.Dib().Colors[3], 0x333333u);
  }
  {
    // Grey with alpha and RGBA lose their alpha.
    TPNGImage png;
    Load(png, Simple(1, 1, 8, 4, {0, 77, 0}));
    EXPECT_EQ(png.Dib().Row(0)[0], 77);
    Load(png, Simple(1, 1, 8, 6, {0, 1, 2, 3, 0}));
    EXPECT_EQ(Rgb(png.Dib(), 0, 0), 0x010203u);
    Load(png, Simple(1, 1, 16, 2, {0, 1, 9, 2, 9, 3, 9}));
    EXPECT_EQ(Rgb(png.Dib(), 0, 0), 0x010203u);
  }
}

TEST(PngCodecTest, InterlacedPictureSkipsItsEmptyPasses) {
  auto v = [](int x, int y) { return static_cast<uint8_t>(10 * y + x + 1); };
  Bytes rows = {0, v(0, 0),                     // pass 1
                0, v(2, 0),                     // pass 4
                0, v(0, 2), v(2, 2),            // pass 5
                0, v(1, 0), 0,       v(1, 2),   // pass 6
                0, v(0, 1), v(1, 1), v(2, 1)};  // pass 7
  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : {Header(3, 3, 8, 0, 1), Chunk("IDAT", Deflate(rows)), Chunk("IEND", {})})
    file.insert(file.end(), c.begin(), c.end());
  TPNGImage png;
  Load(png, file);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(png.Dib().Row(y)[x], v(x, y)) << x << "," << y;
}

TEST(PngCodecTest, GammaTransparencyAndSplitData) {
  {
    TPNGImage png;
    Bytes gama;
    Be32(gama, 50000);
    Load(png, Simple(1, 1, 8, 2, {0, 128, 0, 255}, {Chunk("gAMA", gama)}));
    uint8_t g128 = static_cast<uint8_t>(std::lround(255 * std::pow(128 / 255.0, 1 / 1.1)));
    EXPECT_EQ(Rgb(png.Dib(), 0, 0), (uint32_t(g128) << 16) | 255u);
  }
  {
    // A gamma of 0 leaves the colours alone.
    TPNGImage png;
    Load(png, Simple(1, 1, 8, 2, {0, 128, 7, 255}, {Chunk("gAMA", {0, 0, 0, 0})}));
    EXPECT_EQ(Rgb(png.Dib(), 0, 0), 0x8007FFu);
  }
  {
    TPNGImage png;
    Load(png, Simple(1, 1, 8, 2, {0, 1, 2, 3}, {Chunk("tRNS", {0, 10, 0, 20, 0, 30}), Chunk("tIME", {1, 2, 3})}));
    EXPECT_TRUE(png.Transparent());
    EXPECT_EQ(png.TransparentColor(), 0x1E140Au);
  }
  {
    // Three IDAT chunks are one data stream.
    Bytes z = Deflate({0, 1, 2, 3, 0, 4, 5, 6});
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes parts[] = {Header(1, 2, 8, 2), Chunk("IDAT", Bytes(z.begin(), z.begin() + 3)),
                     Chunk("IDAT", Bytes(z.begin() + 3, z.begin() + 5)), Chunk("IDAT", Bytes(z.begin() + 5, z.end())),
                     Chunk("IEND", {})};
    for (const Bytes& c : parts) file.insert(file.end(), c.begin(), c.end());
    TPNGImage png;
    Load(png, file);
    EXPECT_EQ(Rgb(png.Dib(), 0, 1), 0x040506u);
  }
}

std::string ErrorOf(const Bytes& bytes) {
  try {
    TPNGImage png;
    Load(png, bytes);
  } catch (const EPNGImageException& e) {
    std::string m = e.Message();
    size_t p = m.find("\r\n\r\n");
    return p == std::string::npos ? m : m.substr(p + 4);
  }
  return "";
}

TEST(PngCodecTest, DamagedFilesAreRejectedWithTheirMessages) {
  Bytes good = Simple(2, 1, 8, 0, {0, 1, 2});
  Bytes badCrc = good;
  badCrc[8 + 8 + 13] ^= 1;
  Bytes badData = Simple(2, 1, 8, 0, {0, 1, 2});
  badData[8 + 25 + 8 + 2] ^= 0xFF;  // inside the deflate data
  struct Case {
    const char* Name;
    Bytes Data;
    const char* Message;
  };
  const Case cases[] = {
      {"signature", Bytes(good.begin() + 1, good.end()),
       "Invalid Portable Graphics Network image, it has an invalid file header."},
      {"crc", badCrc, "Can't read the PNG image, it has corrupted data. "},
      {"critical", Png({Header(1, 1, 8, 0), Chunk("ABCD", {}), Chunk("IDAT", Deflate({0, 0}))}),
       "The currently being loaded image contains critical(s) chunk(s) not reconized by the decoder."},
      {"no header", Png({Chunk("IDAT", Deflate({0, 0}))}),
       "This PNG image is invalid, the IHDR chunk is either not present or it isn't the first chunk."},
      {"no data", Png({Header(1, 1, 8, 0)}), "The current image being loaded has no data and could not be loaded."},
      {"colour type", Simple(1, 1, 8, 5, {0, 0}), "Could not read the image because it has an unknown color type."},
      {"interlace", Png({Header(1, 1, 8, 0, 2), Chunk("IDAT", Deflate({0, 0}))}),
       "The image has an unknown interlace method."},
      {"filter", Simple(1, 1, 8, 0, {5, 0}),
       "The image could not be loaded because it uses an unknown set of filter types."},
      {"no palette", Simple(1, 1, 8, 3, {0, 0}), "The current image requeries a palette but it is not avaliable."},
      {"palette length", Simple(1, 1, 8, 3, {0, 0}, {Chunk("PLTE", {1, 2, 3, 4})}),
       "The current image being loaded has an invalid palette!"},
      {"huge", Simple(100000, 100000, 8, 2, {0}), "The image has an invalid size."},
      {"zero width", Simple(0, 1, 8, 2, {0}), "The image has an invalid size."},
      // Wider than any bitmap (2^20 pixels): refused before 100 MB of rows are taken for it.
      {"wider than a bitmap", Simple(16715010, 2, 8, 2, {0}), "The image has an invalid size."},
      {"bad deflate", badData, "Can't read the PNG image, it has corrupted data. "},
      // The product of two sides of 2^32 - 1 is past any signed 64-bit number.
      {"sides of 2^32 - 1", Simple(0xFFFFFFFF, 0xFFFFFFFF, 8, 2, {0}), "The image has an invalid size."},
      {"good", good, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.Data), c.Message) << c.Name;
}

TEST(PngCodecTest, EveryPrefixOfAFileFailsCleanlyOrLoads) {
  Bytes file = Simple(3, 2, 8, 6, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  for (size_t n = 0; n <= file.size(); ++n) {
    TPNGImage png;
    try {
      Load(png, Bytes(file.begin(), file.begin() + n));
    } catch (const EPNGImageException&) {
    }
  }
  // A length field larger than the file is refused before memory is taken for it.
  Bytes big = file;
  big[8 + 25] = 0x7F;
  EXPECT_EQ(ErrorOf(big), "Can't read the PNG image, it has corrupted data. ");
}

// Pixel data that ends before the last row gives the rows it holds, the rest blank (black). The
// picture never has more rows than its data could inflate to (1032 bytes for each byte of deflate
// data, the format's limit, and one byte more): the 69-byte file of 64 x 1,048,576 RGBA pixels,
// whose IDAT holds one deflated row of 257 bytes in 12, is at most 1032 x 13 / 257 = 52 rows high.
// Data that holds not one row is refused. Cut streams are stored, not packed, so that the bytes
// left are the rows' bytes.
TEST(PngCodecTest, DataThatEndsEarlyGivesTheRowsItHolds) {
  Bytes huge = Simple(64, 1048576, 8, 6, Bytes(1 + 64 * 4, 0));
  ASSERT_EQ(huge.size(), 69u);
  auto cutFile = [](uint32_t w, uint32_t h, uint8_t type, const Bytes& rows, size_t drop) {
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes full(size);
    compress2(full.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 0);
    full.resize(size);
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const Bytes& c :
         {Header(w, h, 8, type), Chunk("IDAT", Bytes(full.begin(), full.end() - drop)), Chunk("IEND", {})})
      file.insert(file.end(), c.begin(), c.end());
    return file;
  };
  // 1 x 3 RGB rows (1, 2, 3), (4, 5, 6), (7, 8, 9).
  const Bytes threeRows = {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9};
  struct Case {
    const char* Name;
    Bytes Data;
    const char* Message;
    int32_t Width, MostRows, Events;
    std::vector<uint32_t> Column;  // the first column, top down
  };
  const Case cases[] = {
      {"one row of 1,048,576", huge, "", 64, 52, 1, {0, 0, 0}},
      {"two rows of three",
       Simple(1, 3, 8, 2, Bytes(threeRows.begin(), threeRows.begin() + 8)),
       "",
       1,
       3,
       2,
       {0x010203, 0x040506, 0}},
      // The stream cut inside its last row (its check sum and 3 of the row's 4 bytes gone): that
      // row is not there.
      {"the last row cut", cutFile(1, 3, 2, threeRows, 7), "", 1, 3, 2, {0x010203, 0x040506, 0}},
      // Cut inside its check sum: every row is there.
      {"all rows, the stream's end cut", cutFile(1, 3, 2, threeRows, 2), "", 1, 3, 3, {0x010203, 0x040506, 0x070809}},
      // Adam7 of 3 x 3 needs five passes; the data holds the first, pixel (0, 0).
      {"one pass of five", Png({Header(3, 3, 8, 0, 1), Chunk("IDAT", Deflate({0, 9}))}), "", 3, 3, 1, {9, 0, 0}},
      {"no data at all",
       Png({Header(2, 2, 8, 0), Chunk("IDAT", {})}),
       "Can't read the PNG image, it has corrupted data. ",
       0,
       0,
       0,
       {}},
      {"half a row", Simple(4, 2, 8, 2, Bytes(7, 0)), "Can't read the PNG image, it has corrupted data. ", 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t events = 0;
    std::string message;
    TPNGImage png;
    png.OnProgress = [&](TObject*, TProgressStage, uint8_t, bool, const TRect&, const std::string&) { ++events; };
    try {
      Load(png, c.Data);
    } catch (const EPNGImageException& e) {
      message = e.Message().substr(e.Message().find("\r\n\r\n") + 4);
    }
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(events, c.Events);
    if (*c.Message) continue;
    EXPECT_EQ(png.Width(), c.Width);
    EXPECT_LE(png.Height(), c.MostRows);
    ASSERT_GE(png.Height(), static_cast<int32_t>(c.Column.size()));
    const TDibData dib = png.Dib();
    for (size_t y = 0; y < c.Column.size(); ++y) {
      const uint32_t pixel = dib.BitCount == 24 ? Rgb(dib, 0, static_cast<int>(y)) : dib.Row(static_cast<int>(y))[0];
      EXPECT_EQ(pixel, c.Column[y]) << y;
    }
  }
}

// Data deflated as tightly as the format allows still reads whole: 4000 x 1000 grey pixels, all
// 0 but the last, inflate from about 1/1030 of their size, close to the format's limit of 1032.
TEST(PngCodecTest, TheTightestDataReadsWhole) {
  Bytes rows(1000 * 4001, 0);
  rows.back() = 200;
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9);
  packed.resize(size);
  EXPECT_GT(rows.size() / packed.size(), 1000u);
  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : {Header(4000, 1000, 8, 0), Chunk("IDAT", packed), Chunk("IEND", {})})
    file.insert(file.end(), c.begin(), c.end());
  TPNGImage png;
  Load(png, file);
  ASSERT_EQ(png.Height(), 1000);
  EXPECT_EQ(static_cast<uint8_t*>(png.ScanLine(999))[3999], 200);
}

// A handler that draws the picture at a progress event finds the rows decoded so far in it: at
// the event of row k, rows 0 .. k show their colours and the rows below are still blank.
TEST(PngCodecTest, AProgressHandlerFindsTheRowsDecodedSoFar) {
  const uint32_t colors[3] = {0x102030, 0x405060, 0x708090};
  Bytes rows;
  for (uint32_t c : colors)
    rows.insert(rows.end(),
                {0, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  TPNGImage png;
  // A picture loaded before: its pixels must not show through.
  Bytes white;
  for (int y = 0; y < 3; ++y) white.insert(white.end(), {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Load(png, Simple(2, 3, 8, 2, white));
  std::vector<std::string> seen;
  png.OnProgress = [&](TObject*, TProgressStage, uint8_t, bool, const TRect& r, const std::string&) {
    TBitmap shown;
    shown.SetPixelFormat(pf24bit);
    shown.SetSize(2, 3);
    shown.Canvas()->Draw(0, 0, &png);
    std::string line = std::to_string(r.top) + ":";
    for (int y = 0; y < 3; ++y) {
      const TColor c = shown.Canvas()->Pixels(1, y);
      line +=
          " " + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
    }
    seen.push_back(line);
  };
  Load(png, Simple(2, 3, 8, 2, rows));
  EXPECT_EQ(seen, (std::vector<std::string>{"0: 16,32,48 0,0,0 0,0,0", "1: 16,32,48 64,80,96 0,0,0",
                                            "2: 16,32,48 64,80,96 112,128,144"}));
}

// Progress while decoding: after each row its percent and rectangle; an interlaced picture after
// each pass it has, 100 x pass / 6 with the passes counted from 0, over the whole picture.
TEST(PngCodecTest, DecodingReportsItsProgressByRowOrByPass) {
  struct Event {
    int Percent;
    TRect R;
    bool operator==(const Event& o) const {
      return Percent == o.Percent && R.left == o.R.left && R.top == o.R.top && R.right == o.R.right &&
             R.bottom == o.R.bottom;
    }
  };
  auto events = [](const Bytes& file) {
    std::vector<Event> seen;
    TPNGImage png;
    png.OnProgress = [&](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r,
                         const std::string& message) {
      EXPECT_EQ(sender, &png);
      EXPECT_EQ(stage, psRunning);
      EXPECT_TRUE(redraw);
      EXPECT_EQ(message, "Drawing...");
      seen.push_back({percent, r});
    };
    Load(png, file);
    return seen;
  };
  // 2 x 3 RGB: rows 1, 2, 3 of 3 are 33, 66 and 100 percent.
  EXPECT_EQ(events(Simple(2, 3, 8, 2, Bytes(3 * 7, 0))),
            (std::vector<Event>{{33, Rect(0, 0, 2, 1)}, {66, Rect(0, 1, 2, 2)}, {100, Rect(0, 2, 2, 3)}}));
  // 3 x 3 grey, interlaced: passes 0, 3, 4, 5 and 6 have pixels (pass 1 begins at column 4 and
  // pass 2 at row 4, both outside).
  Bytes rows = {0, 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7, 8, 9};
  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : {Header(3, 3, 8, 0, 1), Chunk("IDAT", Deflate(rows)), Chunk("IEND", {})})
    file.insert(file.end(), c.begin(), c.end());
  const TRect whole = Rect(0, 0, 3, 3);
  EXPECT_EQ(events(file), (std::vector<Event>{{0, whole}, {50, whole}, {66, whole}, {83, whole}, {100, whole}}));
}

TEST(PngCodecTest, SavedPicturesReadBackUnchanged) {
  {
    TPNGImage png;
    TDibData dib;
    dib.Width = 3;
    dib.Height = 2;
    dib.BitCount = 24;
    dib.Bits.assign(dib.Stride() * 2, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        uint8_t* p = dib.Row(y) + 3 * x;
        p[0] = static_cast<uint8_t>(x * 50), p[1] = static_cast<uint8_t>(y * 90), p[2] = 7;
      }
    png.SetDib(dib);
    png.Chunks().Add(std::make_unique<TChunkTEXT>(&png.Chunks()));
    png.Chunks().Item(png.Chunks().Count() - 1)->SetType("tEXt");
    TMemoryStream s;
    png.SaveToStream(s);
    std::string bytes(static_cast<const char*>(s.Memory()), s.Size());
    EXPECT_EQ(bytes.find("tEXt"), std::string::npos);
    s.SetPosition(0);
    TPNGImage back;
    back.LoadFromStream(s);
    ASSERT_EQ(back.Dib().BitCount, 24);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(back.Dib(), x, y), (7u << 16) | (y * 90u << 8) | x * 50u);
  }
  {
    TPNGImage png;
    TDibData dib;
    dib.Width = 5;
    dib.Height = 1;
    dib.BitCount = 8;
    dib.Colors = {0x000000, 0x112233, 0xFFFFFF};
    dib.Bits.assign(dib.Stride(), 0);
    for (int x = 0; x < 5; ++x) dib.Row(0)[x] = static_cast<uint8_t>(x % 3);
    png.SetDib(dib);
    TMemoryStream s;
    png.SaveToStream(s);
    s.SetPosition(0);
    TPNGImage back;
    back.LoadFromStream(s);
    ASSERT_EQ(back.Dib().BitCount, 8);
    EXPECT_EQ(back.Dib().Colors[1], 0x112233u);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Dib().Row(0)[x], x % 3);
  }
}

void WriteFile(const std::string& name, const Bytes& bytes) {
  TFileStream f(name, fmCreate);
  f.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(PngCodecTest, PicturesReadAndWritePngFilesThroughTheCodec) {
  PngCodecInitialization();
  const std::string dir = "/tmp/html_png_" + std::to_string(getpid());
  ForceDirectories(dir);
  // 2 x 1, RGB: (200, 10, 20) and (0, 90, 255).
  WriteFile(dir + "/two.png", Simple(2, 1, 8, 2, {0, 200, 10, 20, 0, 90, 255}));
  WriteFile(dir + "/BIG.PNG", Simple(1, 1, 8, 0, {0, 77}));
  WriteFile(dir + "/broken.png", Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0});
  {
    TPicture picture;
    picture.LoadFromFile(dir + "/two.png");
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TPNGImage");
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 1);
    TCanvas* canvas = picture.Bitmap()->Canvas();
    EXPECT_EQ(canvas->Pixels(0, 0), static_cast<TColor>(RGB(200, 10, 20)));
    EXPECT_EQ(canvas->Pixels(1, 0), static_cast<TColor>(RGB(0, 90, 255)));

    // Saved through the picture, the file is a PNG again and reads back the same.
    picture.SaveToFile(dir + "/again.png");
    TPicture back;
    back.LoadFromFile(dir + "/again.png");
    EXPECT_EQ(back.Graphic()->ClassName(), "TPNGImage");
    EXPECT_EQ(back.Bitmap()->Canvas()->Pixels(1, 0), static_cast<TColor>(RGB(0, 90, 255)));
  }
  {
    TPicture picture;
    picture.LoadFromFile(dir + "/BIG.PNG");
    EXPECT_EQ(picture.Bitmap()->Canvas()->Pixels(0, 0), static_cast<TColor>(RGB(77, 77, 77)));
  }
  {
    TPicture picture;
    try {
      picture.LoadFromFile(dir + "/broken.png");
      ADD_FAILURE() << "a damaged file loaded";
    } catch (const EPNGImageException& e) {
      EXPECT_NE(std::string(e.Message()).find("invalid file header"), std::string::npos);
    }
  }
  for (const char* name : {"/two.png", "/BIG.PNG", "/broken.png", "/again.png"}) DeleteFile(dir + name);
  RemoveDir(dir);
}

}  // namespace
