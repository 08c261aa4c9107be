#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BmpTestFiles.h"
#include "platform/classlib/BmpFile.h"
#include "platform/classlib/GraphicsErrors.h"

namespace {
TDibData Read(const std::string& bytes) {
  TStringStream s(bytes);
  return ReadBmp(s);
}

// The stored value of pixel (x, y), counted from the top.
uint32_t PixelAt(const TDibData& dib, int x, int y) {
  const int stride = ((dib.Width * dib.BitCount + 31) / 32) * 4;
  return RowValue(dib.Bits.data() + stride * (dib.TopDown ? y : dib.Height - 1 - y), dib.BitCount, x);
}

struct TDepthCase {
  uint16_t Bits;
  uint32_t Compression;
  std::vector<uint32_t> Masks;
};

}  // namespace

TEST(BmpFileTest, EveryDepthAndRowOrderReadsAndWritesBackUnchanged) {
  const TDepthCase cases[] = {
      {1, 0, {}}, {4, 0, {}}, {8, 0, {}}, {16, 0, {}}, {16, 3, {0xF800, 0x7E0, 0x1F}}, {24, 0, {}}, {32, 0, {}},
  };
  for (const auto& c : cases) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE("bits " + std::to_string(c.Bits) + (topDown ? " top-down" : " bottom-up"));
      const int w = 7, h = 3;
      TBmpLayout layout{w, topDown ? -h : h, c.Bits, c.Compression, {}, c.Masks, {}};
      if (c.Bits <= 8)
        for (uint32_t i = 0; i < (1u << c.Bits); ++i) layout.Colors.push_back((i * 0x010305u + 0x203040u) & 0xFFFFFF);
      layout.Pixels = PackRows(w, h, c.Bits, topDown, [&](int x, int y) { return Pattern(c.Bits, x, y); });

      TDibData dib = Read(MakeFile(layout));
      ASSERT_EQ(dib.Width, w);
      ASSERT_EQ(dib.Height, h);
      ASSERT_EQ(dib.BitCount, c.Bits);
      EXPECT_EQ(dib.TopDown, topDown);
      EXPECT_EQ(dib.Colors, layout.Colors);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(PixelAt(dib, x, y), Pattern(c.Bits, x, y)) << x << "," << y;

      // Written back, the file is the bottom-up form of the same picture.
      TStringStream out;
      WriteBmp(out, dib);
      TBmpLayout bottomUp = layout;
      bottomUp.Height = h;
      bottomUp.Pixels = PackRows(w, h, c.Bits, false, [&](int x, int y) { return Pattern(c.Bits, x, y); });
      std::string expected = MakeFile(bottomUp);
      // A full colour table is written with a count of 0, which means the same.
      if (c.Bits <= 8) expected.replace(14 + 32, 4, std::string(4, '\0'));
      EXPECT_EQ(out.DataString(), expected);
    }
  }
}

TEST(BmpFileTest, RunLengthEncodedPicturesExpandAsTheCommandsSay) {
  struct TCase {
    const char* Name;
    uint16_t Bits;
    uint32_t Compression;
    int Width, Height;
    std::string Data;
    std::vector<std::string> Rows;  // expected indexes from the top row, one hex digit each
  };
  using namespace std::string_literals;
  const TCase cases[] = {
      // Bottom row: run of 3 x 5, absolute run 1 2 7 (padded); then end of line; next row: delta
      // right 2, run of 2 x 9; end of bitmap. The top row is left at index 0.
      {"rle8",
       8,
       1,
       6,
       3,
       "\x03\x05\x00\x03\x01\x02\x07\x00\x00\x00\x00\x02\x02\x00\x02\x09\x00\x01"s,
       {"000000", "009900", "555127"}},
      // RLE4: run of 5 alternating 1 and 2; absolute run of 3 nibbles a b c (2 bytes, padded
      // already); end of line; delta (1, 1); run of 2 x f.
      {"rle4",
       4,
       2,
       8,
       3,
       "\x05\x12\x00\x03\xab\xc0\x00\x00\x00\x02\x01\x01\x02\xff\x00\x01"s,
       {"0ff00000", "00000000", "12121abc"}},
      // A run longer than the row is clipped at the picture's edge.
      {"clipped run", 8, 1, 4, 1, "\x09\x03\x00\x01"s, {"3333"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBmpLayout layout{c.Width, c.Height, c.Bits, c.Compression, std::vector<uint32_t>(1u << c.Bits, 0), {}, c.Data};
    TDibData dib = Read(MakeFile(layout));
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        EXPECT_EQ(PixelAt(dib, x, y), std::stoul(c.Rows[y].substr(x, 1), nullptr, 16)) << x << "," << y;
  }
}

TEST(BmpFileTest, UnusualBitFieldsBecomePlain32BitPixels) {
  // Red in the low bits, blue in the high bits, 10 bits each: 0x3FF red, 0x200 green, 0 blue.
  TBmpLayout layout{1, 1, 32, 3, {}, {0x3FF, 0xFFC00, 0x3FF00000}, {}};
  Add32(layout.Pixels, 0x3FF | 0x200 << 10);
  TDibData dib = Read(MakeFile(layout));
  EXPECT_EQ(dib.BitCount, 32);
  EXPECT_EQ(PixelAt(dib, 0, 0) & 0xFFFFFF, 0xFF7F00u);  // 0x200 of 0x3FF scales to 127
}

TEST(BmpFileTest, DamagedOrTruncatedFilesRaiseInvalidGraphic) {
  TBmpLayout good{5, 4, 8, 0, std::vector<uint32_t>(256, 0x112233), {}, std::string(8 * 4, '\x07')};
  const std::string file = MakeFile(good);
  auto with = [&](size_t at, std::string bytes) { return file.substr(0, at) + bytes + file.substr(at + bytes.size()); };
  auto patched = [&](auto change) {
    TBmpLayout s = good;
    change(s);
    return MakeFile(s);
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  const TCase cases[] = {
      {"empty", ""},
      {"wrong signature", with(0, "XM")},
      {"cut in the file header", file.substr(0, 10)},
      {"cut in the info header", file.substr(0, 30)},
      {"cut in the colour table", file.substr(0, 54 + 500)},
      {"cut in the pixels", file.substr(0, file.size() - 1)},
      {"pixel offset past the end", with(10, std::string("\xff\xff\x00\x00", 4))},
      {"header size 39", with(14, std::string("\x27\x00\x00\x00", 4))},
      {"3 bits per pixel", patched([](TBmpLayout& s) { s.BitCount = 3; })},
      {"width 0", patched([](TBmpLayout& s) { s.Width = 0; })},
      {"negative width", patched([](TBmpLayout& s) { s.Width = -5; })},
      {"height 0", patched([](TBmpLayout& s) { s.Height = 0; })},
      {"huge picture", patched([](TBmpLayout& s) { s.Width = s.Height = 0x7FFF0000; })},
      {"jpeg compression", patched([](TBmpLayout& s) { s.Compression = 4; })},
      {"rle8 on 4 bits", patched([](TBmpLayout& s) { s.Compression = 1, s.BitCount = 4; })},
      {"top-down rle",
       patched([](TBmpLayout& s) { s.Compression = 1, s.Height = -4, s.Pixels = std::string("\x00\x01", 2); })},
      {"rle run cut short", patched([](TBmpLayout& s) { s.Compression = 1, s.Pixels = "\x02"; })},
      {"rle absolute run cut short",
       patched([](TBmpLayout& s) { s.Compression = 1, s.Pixels = std::string("\x00\x05\x01\x02", 4); })},
      {"rle delta cut short",
       patched([](TBmpLayout& s) { s.Compression = 1, s.Pixels = std::string("\x00\x02\x01", 3); })},
      // A few bytes of run-length data cannot stand for 250 MB of pixels: refused before they are taken.
      {"rle4 of 41473 x 12042 in two bytes", patched([](TBmpLayout& s) {
         s.Width = 41473, s.Height = 12042, s.BitCount = 4, s.Compression = 2;
         s.Colors.resize(16);
         s.Pixels = std::string("\x00\x01", 2);
       })},
      {"rle8 of 4000 x 4000 in 64 bytes", patched([](TBmpLayout& s) {
         s.Width = s.Height = 4000, s.Compression = 1, s.Pixels = std::string(62, '\x05') + std::string("\x00\x01", 2);
       })},
      {"zero bit-field mask", patched([](TBmpLayout& s) {
         s.BitCount = 16, s.Compression = 3, s.Masks = {0, 0x3E0, 0x1F};
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringStream s(c.Bytes);
    EXPECT_THROW(ReadBmp(s), EInvalidGraphic);
  }
}

TEST(BmpFileTest, TheDeclaredSizeIsReadFromTheHeadersAlone) {
  // Rows that are not there: the size is known all the same, and the stream stays where it was.
  TBmpLayout tall{300, -2000, 24, 0, {}, {}, std::string(10, '\0')};
  TStringStream s("xx" + MakeFile(tall));
  s.SetPosition(2);
  TBmpSize size = ReadBmpSize(s);
  EXPECT_EQ(size.Width, 300);
  EXPECT_EQ(size.Height, 2000);
  EXPECT_EQ(size.BitCount, 24);
  EXPECT_EQ(s.Position(), 2);
  EXPECT_THROW(ReadBmp(s), EInvalidGraphic);
  TStringStream bad("BM and nothing more");
  EXPECT_THROW(ReadBmpSize(bad), EInvalidGraphic);
}
