/*
 * Tests the skin's PNG picture class from decoding to drawing and writing. The helpers build
 * pictures from one formula: SampleAt gives each sample, ImageRows packs the samples into
 * unfiltered rows, PictureOf wraps them in chunks, and ExpectPixels compares the loaded picture
 * with colours worked out from the same formula, so no stored reference images are needed. Writing
 * is checked by splitting the saved stream into chunks and inflating the image data, or by loading
 * it again. Other tests feed hand-made bytes for filters, gamma, transparency, damaged streams and
 * limits on compressed text, then cover drawing, copying and resizing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "skin/skpngimage.h"
#include "tests/skin/PngFixture.h"

namespace {

class PngTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { skpngimageInitialization(); }
};

// Samples per pixel: grey (0) and indexed (3) have one. Where there is alpha it is the last
// sample, so Channels - 1 is its index.
uint32_t Channels(uint8_t colorType) { return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1; }

// The sample of channel c at (x, y): a pattern that differs from pixel to pixel and fits the depth;
// at depth 16 the high and low bytes differ.
uint32_t SampleAt(uint32_t x, uint32_t y, uint32_t c, uint8_t depth) {
  // At (0, 0), channel 0, v is 11: depth 8 gives 11, depth 2 gives 3, and depth 16 gives 0x0B01,
  // whose low byte comes from the second formula. Swapped or dropped bytes therefore show up in
  // the comparison.
  uint32_t v = (x * 37 + y * 91 + c * 53 + 11) & 0xFF;
  if (depth == 16) return v << 8 | ((x * 7 + y * 3 + c + 1) & 0xFF);
  return v & ((1u << depth) - 1);
}

// One unfiltered row (filter byte 0) holding the given columns, samples packed as the format does.
std::vector<uint8_t> RawRow(uint32_t y, const std::vector<uint32_t>& columns, uint8_t depth, uint8_t colorType) {
  std::vector<uint32_t> samples;
  for (uint32_t x : columns)
    for (uint32_t c = 0; c < Channels(colorType); ++c) samples.push_back(SampleAt(x, y, c, depth));
  std::vector<uint8_t> row{0};
  // From depth 8 up a sample takes whole bytes, and a 16-bit one goes high byte first.
  if (depth >= 8) {
    for (uint32_t s : samples) {
      if (depth == 16) row.push_back(static_cast<uint8_t>(s >> 8));
      row.push_back(static_cast<uint8_t>(s));
    }
    return row;
  }
  // Packs small samples from the high bits down. Depths 1, 2 and 4 divide 8, so the count hits 8
  // exactly and no sample straddles two bytes. At depth 2, row 0 starts with samples 3, 0, 1, 2,
  // which make 0b11000110.
  uint32_t bits = 0, acc = 0;
  for (uint32_t s : samples) {
    acc = acc << depth | s;
    bits += depth;
    if (bits == 8) {
      row.push_back(static_cast<uint8_t>(acc));
      bits = acc = 0;
    }
  }
  // A row ends on a whole byte, with the leftover samples in its high bits. Eleven samples of
  // depth 1 leave 3 bits, which are shifted up by 5.
  if (bits) row.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  return row;
}

std::vector<uint8_t> ImageRows(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, bool interlaced) {
  std::vector<uint8_t> all;
  struct Pass {
    uint32_t X0, Y0, DX, DY;
  };
  // Start and step of each Adam7 pass in the order the format sends them. A plain picture is a
  // single pass that visits each pixel, so one loop serves both.
  const std::vector<Pass> passes = interlaced
                                       ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                       : std::vector<Pass>{{0, 0, 1, 1}};
  for (const Pass& p : passes) {
    std::vector<uint32_t> columns;
    for (uint32_t x = p.X0; x < w; x += p.DX) columns.push_back(x);
    // A pass without columns contributes nothing, not even filter bytes; a picture 4 pixels wide
    // has no second pass, which starts at column 4. A pass without rows needs no check, as the
    // loop below does not run.
    if (columns.empty()) continue;
    for (uint32_t y = p.Y0; y < h; y += p.DY) {
      std::vector<uint8_t> row = RawRow(y, columns, depth, colorType);
      all.insert(all.end(), row.begin(), row.end());
    }
  }
  return all;
}

// Palette entry k of the test pictures (red, green, blue).
std::vector<uint8_t> PaletteEntry(uint32_t k) {
  // Red and blue wrap modulo 256, but green differs for each index from 0 to 255, so a wrong index
  // gives a wrong colour. Entry 100 is (45, 155, 188).
  return {static_cast<uint8_t>(k * 3 + 1), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k * 7)};
}

// The colour GetPixel must give at (x, y), from the samples themselves.
TColor ExpectedColor(uint32_t x, uint32_t y, uint8_t depth, uint8_t colorType) {
  // GetPixel gives 8 bits per channel, so a 16-bit sample counts by its high byte alone.
  auto high = [&](uint32_t c) { return depth == 16 ? SampleAt(x, y, c, depth) >> 8 : SampleAt(x, y, c, depth); };
  switch (colorType) {
    case 0: {
      // Small grey depths are stretched to the full range: sample 1 of depth 2 becomes 1 * 255 / 3
      // = 85, and the highest sample of a depth becomes 255.
      uint32_t level = depth == 16 ? high(0) : SampleAt(x, y, 0, depth) * 255 / ((1u << depth) - 1);
      return Rgb(level, level, level);
    }
    case 3: {
      std::vector<uint8_t> e = PaletteEntry(SampleAt(x, y, 0, depth));
      return Rgb(e[0], e[1], e[2]);
    }
    case 4:
      return Rgb(high(0), high(0), high(0));
    default:
      return Rgb(high(0), high(1), high(2));
  }
}

// Copies the written bytes out, because the stream that owns them ends with this function.
std::vector<uint8_t> SaveBytes(TskPngImage& picture) {
  TMemoryStream stream;
  picture.SaveToStream(stream);
  const auto* p = static_cast<const uint8_t*>(stream.Memory());
  return std::vector<uint8_t>(p, p + stream.Size());
}

struct FormatCase {
  uint8_t ColorType, Depth;
};

// The fifteen pairs of colour type and depth that the PNG format allows.
const FormatCase kFormats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                               {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

TPngBytes PictureOf(const FormatCase& f, uint32_t w, uint32_t h, bool interlaced) {
  TPngBytes png;
  png.Header(w, h, f.Depth, f.ColorType, interlaced ? 1 : 0);
  if (f.ColorType == 3) {
    std::vector<uint8_t> plte;
    // One entry for each index the depth can express, so no sample of the pattern points past the
    // palette. The palette has to come before the image data.
    for (uint32_t k = 0; k < (1u << f.Depth); ++k) {
      std::vector<uint8_t> e = PaletteEntry(k);
      plte.insert(plte.end(), e.begin(), e.end());
    }
    png.Chunk("PLTE", plte);
  }
  png.Data(ImageRows(w, h, f.Depth, f.ColorType, interlaced)).End();
  return png;
}

// A failed ASSERT leaves only this function, at the first wrong pixel; the calling test goes on
// with its next case.
void ExpectPixels(TskPngImage& picture, const FormatCase& f, uint32_t w, uint32_t h, const std::string& what) {
  ASSERT_EQ(picture.Width(), static_cast<int32_t>(w)) << what;
  ASSERT_EQ(picture.Height(), static_cast<int32_t>(h)) << what;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
      ASSERT_EQ(picture.GetPixel(xi, yi), ExpectedColor(x, y, f.Depth, f.ColorType)) << what << " at " << x << "," << y;
      if (f.ColorType == 4 || f.ColorType == 6) {
        // The alpha plane holds one byte per pixel, so at depth 16 the high byte of the sample is
        // expected there.
        uint32_t alpha = SampleAt(x, y, Channels(f.ColorType) - 1, f.Depth) >> (f.Depth == 16 ? 8 : 0);
        ASSERT_EQ(picture.AlphaPlaneRow(yi)[x], alpha) << what << " alpha at " << x << "," << y;
      }
      if (f.Depth == 16 && f.ColorType == 0) {
        ASSERT_EQ(picture.LowByteRow(yi)[x], SampleAt(x, y, 0, 16) & 0xFF) << what;
      }
      // Channel 2, blue, is the first of the three low bytes kept for a pixel, hence 3 * x with no
      // offset.
      if (f.Depth == 16 && f.ColorType == 2) {
        ASSERT_EQ(picture.LowByteRow(yi)[3 * x], SampleAt(x, y, 2, 16) & 0xFF) << what;
      }
    }
}

TEST_F(PngTest, DecodesEveryColourTypeAndDepthPlainAndInterlaced) {
  // 11 x 9 reaches every Adam7 pass and leaves spare bits at the end of packed rows.
  for (const FormatCase& f : kFormats)
    for (bool interlaced : {false, true}) {
      std::string what =
          "type " + std::to_string(f.ColorType) + " depth " + std::to_string(f.Depth) + (interlaced ? " Adam7" : "");
      TskPngImage picture;
      LoadBytes(picture, PictureOf(f, 11, 9, interlaced));
      // IHDR, IDAT and IEND, plus PLTE for an indexed picture.
      ASSERT_EQ(picture.Chunks().Count(), f.ColorType == 3 ? 4 : 3) << what;
      ExpectPixels(picture, f, 11, 9, what);
    }
}

// ExpectPixels compares colours, not stored samples, so a change of depth on writing does no harm:
// grey sample 1 of depth 2 is 85, and so is sample 5 of depth 4, since 5 * 255 / 15 = 85.
TEST_F(PngTest, WrittenPicturesReadBackWithTheSamePixels) {
  for (const FormatCase& f : kFormats) {
    if (f.Depth == 16) continue;  // written back with zero low bytes: its own test
    std::string what = "type " + std::to_string(f.ColorType) + " depth " + std::to_string(f.Depth);
    TskPngImage picture, again;
    LoadBytes(picture, PictureOf(f, 11, 9, false));
    for (uint8_t interlace : {0, 1}) {
      picture.InterlaceMode = interlace;
      TMemoryStream stream;
      picture.SaveToStream(stream);
      // Writing leaves the position at the end of the data; loading has to start at the signature
      // again.
      stream.SetPosition(0);
      // The same object is loaded repeatedly, so this also shows that a load replaces the picture
      // held before.
      again.LoadFromStream(stream);
      ExpectPixels(again, f, 11, 9, what + (interlace ? " Adam7" : ""));
    }
  }
}

TEST_F(PngTest, UnfiltersEachFilterOfTheFormat) {
  // A 2 x 2 grey picture; row 0 is Sub of (10, 5) = (10, 15). Row 1 worked by hand per filter.
  struct Case {
    uint8_t Filter, A, B;
    uint8_t ExpectA, ExpectB;
  };
  // The first pixel of a row has no left neighbour, which counts as 0: Average there is 4 + (0 +
  // 10) / 2. In the wrapping case the second pixel is 10 + 250 = 260, kept as 4.
  const Case cases[] = {
      {0, 7, 8, 7, 8},      // None
      {1, 1, 2, 1, 3},      // Sub: 1, 2 + 1
      {2, 1, 2, 11, 17},    // Up: 1 + 10, 2 + 15
      {3, 4, 4, 9, 16},     // Average: 4 + 10/2 = 9, 4 + (9 + 15)/2 = 16
      {4, 1, 1, 11, 16},    // Paeth: up 10 wins (1 + 10); then p = 11 + 15 - 10 = 16, up 15 nearest
      {7, 7, 8, 7, 8},      // unknown filter: the row stays as it is
      {1, 250, 10, 250, 4}  // sums wrap modulo 256
  };
  for (const Case& c : cases) {
    TskPngImage picture;
    LoadBytes(picture, TPngBytes().Header(2, 2, 8, 0).Data({1, 10, 5, c.Filter, c.A, c.B}).End());
    EXPECT_EQ(picture.GetPixel(0, 0), Rgb(10, 10, 10));
    EXPECT_EQ(picture.GetPixel(1, 0), Rgb(15, 15, 15));
    EXPECT_EQ(picture.GetPixel(0, 1), Rgb(c.ExpectA, c.ExpectA, c.ExpectA)) << "filter " << int(c.Filter);
    EXPECT_EQ(picture.GetPixel(1, 1), Rgb(c.ExpectB, c.ExpectB, c.ExpectB)) << "filter " << int(c.Filter);
  }
}

TEST_F(PngTest, IconWithAncillaryChunksWritesThemBackInOrder) {
  std::vector<uint8_t> text{'T', 'i', 't', 'l', 'e', 0, 'w', 'a', 'v', 'e'};
  std::vector<uint8_t> time{0x07, 0xEA, 12, 12, 8, 30, 5};
  std::vector<uint8_t> phys{0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1};
  std::vector<uint8_t> gama{0, 0, 0xB1, 0x8F};  // 45455
  std::vector<uint8_t> srgb{0};
  TskPngImage picture;
  LoadBytes(picture, TPngBytes()
                         .Header(16, 16, 8, 6)
                         .Chunk("tEXt", text)
                         .Chunk("tIME", time)
                         .Chunk("pHYs", phys)
                         .Chunk("gAMA", gama)
                         .Chunk("cHRM", std::vector<uint8_t>(32, 1))
                         .Chunk("sRGB", srgb)
                         .Data(ImageRows(16, 16, 8, 6, false))
                         .End());
  // A gAMA of 45455 has to give identity tables, so the colours of such a picture pass through
  // unchanged.
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(picture.GammaMap[i], i);
    ASSERT_EQ(picture.InverseGammaMap[i], i);
  }
  auto* t = picture.Chunks().FindChunk<TskPngLayertIME>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Year, 2026);
  EXPECT_EQ(t->Minute, 30);
  EXPECT_EQ(picture.Chunks().FindChunk<TskPngLayertEXt>()->Text, "wave");
  // The four bytes are read high byte first: 0x0B13 = 11 * 256 + 19 = 2835.
  EXPECT_EQ(picture.Chunks().FindChunk<TskPngLayerpHYs>()->PPUnitX, 2835u);

  std::vector<TPngChunkView> out = SplitPng(SaveBytes(picture));
  std::vector<std::string> types;
  for (auto& c : out) types.push_back(c.Type);
  // The order of the input is kept, but cHRM, which was in the input, is not written back.
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tEXt", "tIME", "pHYs", "gAMA", "sRGB", "IDAT", "IEND"}));
  EXPECT_EQ(out[1].Data, text);
  EXPECT_EQ(out[2].Data, time);
  EXPECT_EQ(out[3].Data, phys);
  EXPECT_EQ(out[4].Data, gama);
  EXPECT_EQ(out[5].Data, srgb);
  // The default filter set {Sub} writes every row with filter 1.
  std::vector<uint8_t> rows = TPngBytes::Inflate(out[6].Data, 16 * 65);
  ASSERT_EQ(rows.size(), 16u * 65);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(rows[y * 65], 1);
}

TEST_F(PngTest, GammaChunkShapesTheTablesAndTheColours) {
  // gAMA 100000 / 2.2 ~ 45455 is the identity; 100000 gives the exponent 1 / 2.2.
  TskPngImage picture;
  // The four bytes 0, 1, 0x86, 0xA0 are 100000, high byte first.
  LoadBytes(picture, TPngBytes().Header(1, 1, 8, 2).Chunk("gAMA", {0, 1, 0x86, 0xA0}).Data({0, 64, 128, 255}).End());
  for (int i : {0, 64, 128, 200, 255}) {
    // For 64 this is (64 / 255) ^ 0.4545 * 255, about 136, and for 128 about 186; 0 and 255 stay
    // where they are.
    auto expected = static_cast<int>(std::nearbyint(std::pow(i / 255.0, 1 / 2.2) * 255));
    EXPECT_EQ(picture.GammaMap[i], expected) << i;
  }
  EXPECT_EQ(picture.GetPixel(0, 0), Rgb(picture.GammaMap[64], picture.GammaMap[128], 255));
  // A value of 0 leaves the tables as they are.
  TskPngImage zero;
  LoadBytes(zero, TPngBytes().Header(1, 1, 8, 2).Chunk("gAMA", {0, 0, 0, 0}).Data({0, 64, 128, 255}).End());
  EXPECT_EQ(zero.GetPixel(0, 0), Rgb(64, 128, 255));
}

TEST_F(PngTest, ImageDataAcrossSeveralChunksAndWrittenInLimitedChunks) {
  const FormatCase rgb{2, 8};
  TskPngImage picture;
  LoadBytes(picture, PictureOf(rgb, 11, 9, false));
  // The same data cut into 7-byte chunks decodes the same.
  TskPngImage pieces;
  LoadBytes(pieces, TPngBytes().Header(11, 9, 8, 2).Data(ImageRows(11, 9, 8, 2, false), 7).End());
  ExpectPixels(pieces, rgb, 11, 9, "pieces");

  // Noise does not compress: 200 x 200 x 3 bytes need several chunks of the limit.
  std::mt19937 random(7);
  std::vector<uint8_t> noise;
  for (int y = 0; y < 200; ++y) {
    noise.push_back(0);
    for (int i = 0; i < 600; ++i) noise.push_back(static_cast<uint8_t>(random()));
  }
  TskPngImage big;
  LoadBytes(big, TPngBytes().Header(200, 200, 8, 2).Data(noise).End());
  // A limit of 1000 is too small to be accepted and comes out as 65535, the size the chunks below
  // are held to.
  big.SetIdatChunkLimit(1000);
  EXPECT_EQ(big.IdatChunkLimit(), 65535u);
  std::vector<TPngChunkView> out = SplitPng(SaveBytes(big));
  std::vector<size_t> idat;
  for (auto& c : out)
    if (c.Type == "IDAT") idat.push_back(c.Data.size());
  ASSERT_GE(idat.size(), 2u);
  // Each chunk but the last has to be filled to the limit; the last takes what remains.
  for (size_t i = 0; i + 1 < idat.size(); ++i) EXPECT_EQ(idat[i], 65535u);
  EXPECT_LE(idat.back(), 65535u);
}

TEST_F(PngTest, FilterSetChoosesEachRowsFilter) {
  // Rows of one repeated value score high with Sub (all zero after the first pixel) and with Up
  // only when the row above is the same.
  std::vector<uint8_t> rows;
  // Rows 0 and 1 are eight times 40; rows 2 and 3 both climb from 0 to 210 in steps of 30. Row 3
  // equals row 2, so Up turns it into zeros, while Up on row 2 subtracts 40s and finds no run.
  for (int y = 0; y < 4; ++y) {
    rows.push_back(0);
    for (int x = 0; x < 8; ++x) rows.push_back(static_cast<uint8_t>(y < 2 ? 40 : x * 30));
  }
  struct Case {
    TskPngFilterSet Set;
    std::vector<uint8_t> Filters;
  };
  // With a single filter in the set each row gets that filter, whatever it scores; an empty set
  // writes rows unfiltered. Only a set of several filters leads to a choice by score.
  const Case cases[] = {
      {PngFilterBit(pfUp), {2, 2, 2, 2}},
      {PngFilterBit(pfNone), {0, 0, 0, 0}},
      {0, {0, 0, 0, 0}},
      // Every row scores 6 under both (runs of 0 or of 30): ties go to the earlier filter.
      {static_cast<TskPngFilterSet>(PngFilterBit(pfSub) | PngFilterBit(pfPaeth)), {1, 1, 1, 1}},
      // Rows 0 and 1 score 6 under both, row 2 nothing under either: None; row 3 only under Up.
      {static_cast<TskPngFilterSet>(PngFilterBit(pfNone) | PngFilterBit(pfUp)), {0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    TskPngImage picture;
    LoadBytes(picture, TPngBytes().Header(8, 4, 8, 0).Data(rows).End());
    picture.FilterSet = c.Set;
    std::vector<TPngChunkView> out = SplitPng(SaveBytes(picture));
    // Four rows of a filter byte and 8 samples make 36 bytes. The picture has no other chunks, so
    // the image data directly follow IHDR.
    std::vector<uint8_t> written = TPngBytes::Inflate(out[1].Data, 36);
    ASSERT_EQ(written.size(), 36u);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(written[y * 9], c.Filters[y]) << "set " << int(c.Set) << " row " << y;
  }
}

TEST_F(PngTest, DepthTwoAndSixteenBitPicturesAreWrittenAsTheyAreHeld) {
  TskPngImage grey2;
  LoadBytes(grey2, TPngBytes().Header(4, 1, 2, 0).Data({0, 0b00011011}).End());
  // The byte 0b00011011 holds the samples 0, 1, 2, 3, which stretch to 0, 85, 170, 255.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(grey2.GetPixel(x, 0), Rgb(85 * x, 85 * x, 85 * x));
  std::vector<TPngChunkView> out = SplitPng(SaveBytes(grey2));
  // In the IHDR data the depth follows the two 4-byte sizes. Depth 2 has become 4 here.
  EXPECT_EQ(out[0].Data[8], 4);
  std::vector<uint8_t> row = TPngBytes::Inflate(out[1].Data, 3);
  // Depth 4 samples 0, 5, 10, 15 packed two per byte, Sub-filtered: 0x05 then 0xAF - 0x05.
  EXPECT_EQ(row, (std::vector<uint8_t>{1, 0x05, 0xAA}));

  TskPngImage deep;
  LoadBytes(deep, TPngBytes().Header(1, 1, 16, 2).Data({0, 1, 2, 3, 4, 5, 6}).End());
  deep.FilterSet = PngFilterBit(pfNone);
  out = SplitPng(SaveBytes(deep));
  // Of the samples 0x0102, 0x0304 and 0x0506 only the high bytes are written, each followed by a
  // zero low byte. The filter set holds just None, so they appear as they are.
  EXPECT_EQ(TPngBytes::Inflate(out[1].Data, 7), (std::vector<uint8_t>{0, 1, 0, 3, 0, 5, 0}));
}

TEST_F(PngTest, TransparencyChunkDecidesTheMode) {
  struct Case {
    std::vector<uint8_t> Alphas;
    TskPngTransparency Mode;
  };
  // A single 0 among 255s acts as a colour key. Any value in between needs real alpha, and a table
  // of 255s alone, with no entry to serve as the key, counts as alpha too.
  const Case cases[] = {{{255, 0, 255, 255}, ptColorKey}, {{255, 0, 128, 255}, ptAlpha}, {{255, 255}, ptAlpha}};
  for (const Case& c : cases) {
    TskPngImage picture;
    LoadBytes(picture, TPngBytes()
                           .Header(2, 1, 2, 3)
                           .Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3})
                           .Chunk("tRNS", c.Alphas)
                           .Data({0, 0b00011000})
                           .End());
    EXPECT_EQ(picture.TransparencyKind(), c.Mode);
  }
  TskPngImage keyed;
  LoadBytes(keyed, TPngBytes()
                       .Header(2, 1, 2, 3)
                       .Chunk("PLTE", {10, 20, 30, 40, 50, 60})
                       .Chunk("tRNS", {255, 0})
                       .Data({0, 0b00010000})
                       .End());
  // The second alpha is the 0, so palette entry 1, (40, 50, 60), becomes the key.
  EXPECT_EQ(keyed.TransparentKeyColor(), Rgb(40, 50, 60));
  TskPngImage none;
  LoadBytes(none, PictureOf({2, 8}, 2, 2, false));
  EXPECT_EQ(none.TransparencyKind(), ptOpaque);
}

TEST_F(PngTest, DamagedStreamsStopLoadingWithoutReadingPastTheData) {
  std::vector<uint8_t> header;
  TPngBytes::AppendBE32(header, 2);
  TPngBytes::AppendBE32(header, 2);
  // Width and height are 4 bytes each; with these five the header data reach their full 13 bytes.
  header.insert(header.end(), {8, 0, 0, 0, 0});
  struct Case {
    const char* Name;
    TPngBytes Png;
    int32_t Chunks;  // chunks in the list when loading stopped
  };
  auto ihdr = [](uint32_t w, uint32_t h, uint8_t interlace) { return TPngBytes().Header(w, h, 8, 0, interlace); };
  const std::vector<uint8_t> rows{0, 1, 2, 0, 3, 4}, packed = TPngBytes::Deflate(rows);
  const auto packedSize = static_cast<uint32_t>(packed.size());
  // The number is the length of the chunk list after loading. A chunk that fails its own check
  // still counts, so a bad IHDR gives 1 and a bad chunk after a good header gives 2; only a stream
  // that does not start with IHDR leaves 0. The two palettes fail for different reasons: 769 is
  // not a multiple of 3, and 771 is one entry over 256. The length 0xFFFFFF00 would be -256 if
  // taken as a signed 32-bit number.
  std::vector<Case> cases = {
      {"first chunk not IHDR", TPngBytes().Chunk("gAMA", {0, 0, 0, 1}), 0},
      {"width 65536", ihdr(65536, 1, 0), 1},
      {"interlace 2", ihdr(2, 2, 2), 1},
      {"colour type 5", TPngBytes().Header(2, 2, 8, 5), 1},
      {"depth 3 grey", TPngBytes().Header(2, 2, 3, 0), 1},
      {"header of 12 bytes", TPngBytes().Chunk("IHDR", std::vector<uint8_t>(header.begin(), header.end() - 1)), 1},
      {"header CRC", TPngBytes().RawChunk("IHDR", header, 13, false), 1},
      {"PLTE of 769 bytes", ihdr(2, 2, 0).Chunk("PLTE", std::vector<uint8_t>(769)), 2},
      {"PLTE of 257 entries", ihdr(2, 2, 0).Chunk("PLTE", std::vector<uint8_t>(771)), 2},
      {"text without terminator", ihdr(2, 2, 0).Chunk("tEXt", {'a', 'b', 'c', 'd'}), 2},
      {"compressed text without terminator", ihdr(2, 2, 0).Chunk("zTXt", {'a', 'b', 'c', 'd'}), 2},
      {"length beyond the data", ihdr(2, 2, 0).RawChunk("tEXt", {'a', 0, 'b'}, 0x7FFFFFF0, true), 2},
      {"image data beyond the data", ihdr(2, 2, 0).RawChunk("IDAT", packed, 0xFFFFFF00, true), 2},
      {"stream ends inside a chunk", ihdr(2, 2, 0).RawChunk("tEXt", {'a', 0, 'b'}, 3, true), 2},
      {"image data CRC", ihdr(2, 2, 0).RawChunk("IDAT", packed, packedSize, false), 2},
      {"no IEND", ihdr(2, 2, 0).Data(rows), 2},
  };
  // The chunk whose declared length is right but whose stream ends early.
  std::vector<uint8_t> truncated = cases[13].Png.Bytes();
  truncated.resize(truncated.size() - 4);
  for (Case& c : cases) {
    TskPngImage picture;
    TMemoryStream stream;
    const std::vector<uint8_t>& bytes = std::string(c.Name) == "stream ends inside a chunk" ? truncated : c.Png.Bytes();
    stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
    picture.LoadFromStream(stream);
    EXPECT_EQ(picture.Chunks().Count(), c.Chunks) << c.Name;
    // Whatever was kept can be drawn, read and written without touching missing storage.
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(4, 4);
    picture.Draw(target.Canvas(), TRect{0, 0, 4, 4});
    // The result does not matter here: the call only has to return, also for a picture with no
    // pixels.
    picture.GetPixel(0, 0);
    SaveBytes(picture);
  }
  // The image data that precede a damaged ending stay decoded.
  TskPngImage kept;
  LoadBytes(kept, ihdr(2, 2, 0).Data(rows));
  // The second row is 0, 3, 4, so its last pixel has level 4 although no IEND follows.
  EXPECT_EQ(kept.GetPixel(1, 1), Rgb(4, 4, 4));
}

TEST_F(PngTest, NotAPngGivesAnEmptyPicture) {
  TMemoryStream stream;
  stream.WriteBuffer("12345678", 8);
  stream.SetPosition(0);
  TskPngImage picture;
  picture.LoadFromStream(stream);
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.Width(), 0);
  // An empty picture has no pixel at (0, 0), and a position outside the picture reads as 0.
  EXPECT_EQ(picture.GetPixel(0, 0), 0);
}

TEST_F(PngTest, CompressedTextReadsAndAnEmptyTextIsWrittenAsASpace) {
  // The chunk data are the keyword, its terminating 0, a 0 for the compression method, and then
  // the deflated text.
  std::vector<uint8_t> z{'K', 0, 0};
  std::vector<uint8_t> packed = TPngBytes::Deflate({'h', 'e', 'l', 'l', 'o'});
  z.insert(z.end(), packed.begin(), packed.end());
  TskPngImage picture;
  LoadBytes(picture, TPngBytes().Header(1, 1, 8, 0).Chunk("zTXt", z).Data({0, 9}).End());
  auto* text = picture.Chunks().FindChunk<TskPngLayerzTXt>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Keyword, "K");
  EXPECT_EQ(text->Text, "hello");
  text->Text.clear();
  std::vector<TPngChunkView> out = SplitPng(SaveBytes(picture));
  ASSERT_EQ(out[1].Type, "zTXt");
  EXPECT_EQ(out[1].Data[2], 0);
  // The packed text starts at byte 3, after "K", the terminator and the method byte.
  EXPECT_EQ(TPngBytes::Inflate(std::vector<uint8_t>(out[1].Data.begin() + 3, out[1].Data.end()), 1),
            (std::vector<uint8_t>{' '}));
}

// A compressed text is taken up to 1 MiB; one that inflates past it (a few kilobytes of zeros that
// ask for 64 MiB) is left empty, and the picture around it still loads: its pixel, and the text
// chunk after it.
TEST_F(PngTest, CompressedTextPastTheLimitIsLeftEmpty) {
  struct TCase {
    const char* Name;
    size_t Size;
    bool Kept;
  };
  // The first two sizes lie on either side of the limit, 1048576 and 1048577 bytes, so a
  // comparison that is off by one fails here.
  const TCase cases[] = {
      {"text of 1 MiB", size_t(1) << 20, true},
      {"one byte more", (size_t(1) << 20) + 1, false},
      {"64 MiB from a few kilobytes", size_t(64) << 20, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> z{'K', 0, 0};
    const std::vector<uint8_t> packed = TPngBytes::Deflate(std::vector<uint8_t>(c.Size, 'x'));
    z.insert(z.end(), packed.begin(), packed.end());
    TskPngImage picture;
    LoadBytes(picture,
              TPngBytes().Header(1, 1, 8, 0).Chunk("zTXt", z).Chunk("tEXt", {'T', 0, 'o', 'k'}).Data({0, 9}).End());
    auto* text = picture.Chunks().FindChunk<TskPngLayerzTXt>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text.size(), c.Kept ? c.Size : 0u);
    // IHDR, zTXt, tEXt, IDAT and IEND: a text that is not taken empties its chunk but does not
    // remove it from the list.
    EXPECT_EQ(picture.Chunks().Count(), 5);
    EXPECT_EQ(picture.GetPixel(0, 0), Rgb(9, 9, 9));
  }
}

// The compressed texts of one picture together inflate to at most 4 MiB: each text is taken
// while what it inflates to fits in what the texts before it left, and stays empty otherwise
// (sizes in the order of the chunks: after 3 MiB + 768 KiB, 512 KiB do not fit, 256 KiB fill
// the 4 MiB exactly, and not one byte more fits). Loading the picture again starts from nothing.
TEST_F(PngTest, CompressedTextsOfOnePictureTogetherStayWithinFourMiB) {
  // Being static, MiB can be used in the lambda below without a capture, even where std::fill
  // takes it by reference.
  static constexpr size_t KiB = 1024, MiB = 1024 * KiB;
  struct TCase {
    const char* Name;
    std::vector<size_t> Sizes, Kept;
  };
  // In KiB, the first four texts reach 3840; 512 more would make 4352, over the 4096 allowed,
  // while 256 make exactly 4096, and the last byte no longer fits. A text that is refused uses up
  // nothing, otherwise the 256 KiB after it would be refused as well.
  const TCase cases[] = {
      {"up to the total",
       {MiB, MiB, MiB, 768 * KiB, 512 * KiB, 256 * KiB, 1},
       {MiB, MiB, MiB, 768 * KiB, 0, 256 * KiB, 0}},
      {"a thousand texts of 1 MiB in a picture of about 1 MB", std::vector<size_t>(1000, MiB),
       [] {
         std::vector<size_t> kept(1000, 0);
         std::fill(kept.begin(), kept.begin() + 4, MiB);
         return kept;
       }()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPngBytes bytes;
    bytes.Header(1, 1, 8, 0);
    std::map<size_t, std::vector<uint8_t>> texts;  // each size's chunk, made once
    for (size_t size : c.Sizes) {
      // The first use of a size creates an empty vector, which marks it as not yet built; a built
      // one starts with the keyword and so is not empty. The thousand equal texts are thus
      // deflated once.
      std::vector<uint8_t>& z = texts[size];
      if (z.empty()) {
        z = {'K', 0, 0};
        const std::vector<uint8_t> packed = TPngBytes::Deflate(std::vector<uint8_t>(size, 'x'));
        z.insert(z.end(), packed.begin(), packed.end());
      }
      bytes.Chunk("zTXt", z);
    }
    bytes.Data({0, 9}).End();
    TskPngImage picture;
    // The second load goes into the same object; if the total carried over from the first, it
    // would keep no text at all.
    for (int load = 0; load < 2; ++load) {
      LoadBytes(picture, bytes);
      std::vector<size_t> kept;
      // Refused texts stay in the list as empty chunks and are recorded as 0, so the positions in
      // kept match those in Sizes.
      for (int32_t i = 0; i < picture.Chunks().Count(); ++i)
        if (auto* text = dynamic_cast<TskPngLayerzTXt*>(picture.Chunks().Item(i))) kept.push_back(text->Text.size());
      EXPECT_EQ(kept, c.Kept) << "load " << load;
      EXPECT_EQ(picture.GetPixel(0, 0), Rgb(9, 9, 9));
    }
  }
}

TEST_F(PngTest, AlphaPictureBlendsByItsAlphaAndScalesByNearestPixel) {
  // 2 x 1 RGBA: red with alpha 0, then (200, 100, 50) with alpha 128; a 1 x 1 opaque blue below.
  TskPngImage picture;
  LoadBytes(picture, TPngBytes().Header(2, 1, 8, 6).Data({0, 255, 0, 0, 0, 200, 100, 50, 128}).End());
  TBitmap target;
  Background(target, 6, 4, Rgb(0, 0, 0));
  // The right and bottom edges are exclusive, so the target is 4 x 2 pixels and each source pixel
  // covers a 2 x 2 block: columns 1 and 2 are clear, 3 and 4 blended.
  picture.Draw(target.Canvas(), TRect{1, 1, 5, 3});
  // 200 over black gives (25600 + 255) / 256 = 100. Adding 255 keeps the ends of the range exact:
  // with weight 255 in place of 128, (255 * s + 255) / 256 is s again.
  auto blend = [](int s, int t) { return (s * 128 + (255 - 128) * t + 255) / 256; };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      TColor expected = Rgb(0, 0, 0);
      if (y >= 1 && y < 3 && x >= 3 && x < 5) expected = Rgb(blend(200, 0), blend(100, 0), blend(50, 0));
      EXPECT_EQ(target.Canvas()->Pixels(x, y), expected) << x << "," << y;
    }
  TskPngImage opaque;
  LoadBytes(opaque, TPngBytes().Header(1, 1, 8, 6).Data({0, 1, 2, 3, 255}).End());
  Background(target, 2, 2, Rgb(90, 90, 90));
  opaque.Draw(target.Canvas(), TRect{0, 0, 1, 1});
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), Rgb(1, 2, 3));
  // The pixel outside the 1 x 1 target rectangle keeps the background.
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), Rgb(90, 90, 90));
}

TEST_F(PngTest, ColourKeyedAndOpaquePicturesDraw) {
  // RGB 2 x 1: green (key) and blue; with the key the green pixel leaves the background.
  TPngBytes plain = TPngBytes().Header(2, 1, 8, 2);
  // For an RGB picture tRNS holds one 16-bit value per channel, here 0, 255, 0, which makes pure
  // green the key.
  TPngBytes keyed = TPngBytes().Header(2, 1, 8, 2).Chunk("tRNS", {0, 0, 0, 255, 0, 0});
  const std::vector<uint8_t> rows{0, 0, 255, 0, 0, 0, 255};
  TskPngImage a, b;
  LoadBytes(a, plain.Data(rows).End());
  LoadBytes(b, keyed.Data(rows).End());
  EXPECT_EQ(b.TransparencyKind(), ptColorKey);
  EXPECT_EQ(b.TransparentKeyColor(), Rgb(0, 255, 0));
  TBitmap target;
  Background(target, 2, 1, Rgb(7, 7, 7));
  a.Draw(target.Canvas(), TRect{0, 0, 2, 1});
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), Rgb(0, 255, 0));
  Background(target, 4, 1, Rgb(7, 7, 7));
  // Drawn at twice the width, each source pixel covers two columns. The edge between key and blue
  // stays sharp, with no mixed colour that would escape the key.
  b.Draw(target.Canvas(), TRect{0, 0, 4, 1});
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), Rgb(7, 7, 7));
  EXPECT_EQ(target.Canvas()->Pixels(1, 0), Rgb(7, 7, 7));
  EXPECT_EQ(target.Canvas()->Pixels(2, 0), Rgb(0, 0, 255));
  EXPECT_EQ(target.Canvas()->Pixels(3, 0), Rgb(0, 0, 255));
}

TEST_F(PngTest, CopiesBitmapsAlphaAndSizeChanges) {
  TskPngImage source;
  TPngBytes png = TPngBytes().Header(2, 2, 8, 2).Chunk("gAMA", {0, 1, 0x86, 0xA0});
  LoadBytes(source, png.Data({0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}).End());
  TskPngImage copy;
  copy.Assign(&source);
  // The source's own table maps 128 to about 186. The copy takes over colours that are already
  // corrected, so its table has to be the identity, or they would be corrected twice.
  EXPECT_EQ(copy.GammaMap[128], 128);
  EXPECT_EQ(copy.GetPixel(1, 1), source.GetPixel(1, 1));
  EXPECT_EQ(copy.Chunks().Count(), 4);

  copy.AddAlphaChannel();
  EXPECT_EQ(copy.Header()->ColorType, 6);
  // The new alpha plane starts fully opaque, so adding it does not change how the picture looks.
  EXPECT_EQ(copy.AlphaPlaneRow(1)[1], 255);

  // A size with a zero side is ignored and the picture stays 2 x 2.
  copy.Resize(0, 10);
  EXPECT_EQ(copy.Width(), 2);
  // Growing keeps the old pixels at the top left and fills the new ones with opaque black. (2, 2)
  // is such a new pixel; (3, 0) lies outside and reads as 0 as well.
  copy.Resize(3, 3);
  EXPECT_EQ(copy.GetPixel(1, 1), source.GetPixel(1, 1));
  EXPECT_EQ(copy.GetPixel(2, 2), 0);
  EXPECT_EQ(copy.AlphaPlaneRow(2)[2], 255);
  EXPECT_EQ(copy.GetPixel(3, 0), 0);

  // A transparent 8-bit bitmap becomes an indexed picture with a palette and a colour key.
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetSize(2, 1);
  bitmap.Canvas()->SetPixels(0, 0, Rgb(255, 0, 0));
  bitmap.Canvas()->SetPixels(1, 0, Rgb(0, 0, 255));
  // The colour named here, red, has to come back as the key of the indexed picture.
  bitmap.SetTransparentColor(Rgb(255, 0, 0));
  bitmap.SetTransparent(true);
  TskPngImage indexed;
  indexed.Assign(&bitmap);
  EXPECT_EQ(indexed.Header()->ColorType, 3);
  EXPECT_NE(indexed.Chunks().FindChunk<TskPngLayerPLTE>(), nullptr);
  ASSERT_NE(indexed.Chunks().FindChunk<TskPngLayertRNS>(), nullptr);
  EXPECT_EQ(indexed.TransparencyKind(), ptColorKey);
  EXPECT_EQ(indexed.TransparentKeyColor(), Rgb(255, 0, 0));
  EXPECT_EQ(indexed.GetPixel(1, 0), Rgb(0, 0, 255));

  // An indexed picture without tRNS gets one right after its palette.
  TskPngImage palette;
  LoadBytes(palette, PictureOf({3, 4}, 3, 3, false));
  palette.AddAlphaChannel();
  // Items 0 and 1 are IHDR and PLTE. The format wants tRNS after the palette and before the image
  // data, so position 2 matters and adding it at the end would not do.
  EXPECT_EQ(palette.Chunks().Item(2)->Type(), "tRNS");
  EXPECT_EQ(palette.TransparencyKind(), ptAlpha);

  // Out to a bitmap and back.
  TBitmap out;
  out.Assign(&source);
  // The bitmap receives the colours as GetPixel gives them, with the source's gamma applied.
  EXPECT_EQ(out.Canvas()->Pixels(1, 1), source.GetPixel(1, 1));
}

}  // namespace
