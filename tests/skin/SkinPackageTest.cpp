#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/classlib/GraphicsErrors.h"
#include "skin/skSkinData.h"
#include "tests/TestPictures.h"
#include "tests/skin/SkinFixture.h"

namespace {

std::vector<uint8_t> Bytes(TMemoryStream& s) {
  auto* p = static_cast<const uint8_t*>(s.Memory());
  return std::vector<uint8_t>(p, p + s.Size());
}

void Put(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.Clear();
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s.SetPosition(0);
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> data(n);
  uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>((x >> 16) % 7 + 'a');  // compressible, not trivial
  }
  return data;
}

TEST(CompressedStreams, RoundTripsIncludingEmptyAndIndependentZlibAgrees) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{10000}, size_t{70000}}) {
    TMemoryStream source, packed, unpacked;
    Put(source, Pattern(n));
    CompressStream(source, packed);
    auto z = Bytes(packed);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0xDA) << "maximum compression";
    // zlib's own one-shot inflate must read what the adapter wrote.
    std::vector<uint8_t> check(n + 1);
    uLongf checkSize = static_cast<uLongf>(check.size());
    ASSERT_EQ(uncompress(check.data(), &checkSize, z.data(), static_cast<uLong>(z.size())), Z_OK);
    check.resize(checkSize);
    EXPECT_EQ(check, Pattern(n));
    DecompressStream(unpacked, packed);
    EXPECT_EQ(Bytes(unpacked), Pattern(n)) << n;
  }
}

TEST(CompressedStreams, InflatingStopsAtTheEndOfTheZlibStream) {
  TMemoryStream source, packed, unpacked;
  Put(source, Pattern(5000));
  CompressStream(source, packed);
  const char trailer[] = "bytes that belong to something else";
  packed.Seek(0, soEnd);
  packed.WriteBuffer(trailer, sizeof trailer);
  DecompressStream(unpacked, packed);
  EXPECT_EQ(Bytes(unpacked), Pattern(5000));
}

TEST(CompressedStreams, SeekingAndWrongDirectionsFollowTheAdapterRules) {
  TMemoryStream source, packed;
  Put(source, Pattern(9000));
  CompressStream(source, packed);
  packed.SetPosition(0);
  TDecompressionStream in(packed);
  std::vector<uint8_t> first(100);
  EXPECT_EQ(in.Read(first.data(), 100), 100);
  EXPECT_EQ(in.Position(), 100);
  EXPECT_EQ(in.Seek(5000, soBeginning), 5000) << "forward skips by reading";
  uint8_t b = 0;
  in.ReadBuffer(&b, 1);
  EXPECT_EQ(b, Pattern(9000)[5000]);
  EXPECT_EQ(in.Seek(0, soBeginning), 0);
  in.ReadBuffer(&b, 1);
  EXPECT_EQ(b, Pattern(9000)[0]);
  EXPECT_THROW(in.Seek(-1, soCurrent), EDecompressionError);
  EXPECT_THROW(in.Seek(0, soEnd), EDecompressionError);
  EXPECT_THROW(in.Write(&b, 1), EDecompressionError);

  TMemoryStream target;
  TCompressionStream out(2, target);
  out.WriteBuffer("abc", 3);
  EXPECT_EQ(out.Seek(0, soCurrent), 3);
  EXPECT_THROW(out.Read(&b, 1), ECompressionError);
  EXPECT_THROW(out.Seek(1, soBeginning), ECompressionError);
}

// Damaged blocks, and a header asking for a preset dictionary (0x78BB: FDICT set, a multiple of
// 31), which a package never has: inflating such data makes no progress, so it must raise rather
// than be asked again and again.
TEST(CompressedStreams, DamagedDataRaisesTheDecompressionError) {
  const std::vector<std::vector<uint8_t>> cases = {
      {0x78, 0xDA, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00},
  };
  for (const auto& bytes : cases) {
    TMemoryStream damaged, unpacked;
    Put(damaged, bytes);
    EXPECT_THROW(DecompressStream(unpacked, damaged), EDecompressionError) << int(bytes[1]);
  }
}

TEST(StoredSkins, PackageHeadersAreReadByTheirVersion) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> held;
  } cases[] = {
      {{3, 0, 0, 0, 0, 0, 0, 0}, {}},
      {{3, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xCD, 0xEF}, {0xAB, 0xCD}},
      {{2, 0, 0, 0, 1, 0, 0, 0, 0x11}, {0x11}},
      {{4, 0, 0, 0, 1, 0, 0, 0, 0x11}, {}},
  };
  for (const Case& c : cases) {
    TskCompressedStoredSkin skin(nullptr);
    TMemoryStream in;
    Put(in, c.bytes);
    in.SetPosition(3);  // reading starts at the beginning whatever the position
    skin.LoadFromCompressedStream(in);
    EXPECT_EQ(Bytes(skin.CompressedStream()), c.held);
    EXPECT_EQ(skin.IsEmpty(), c.held.empty());
  }
  TskCompressedStoredSkin skin(nullptr);
  TMemoryStream cut;
  Put(cut, {3, 0, 0, 0, 9, 0, 0, 0, 1, 2});
  EXPECT_THROW(skin.LoadFromCompressedStream(cut), EReadError);
}

TEST(StoredSkins, ASkinFolderBecomesThePackageOfThePicturesAndTheText) {
  TTempFolder folder("skin-package");
  std::string ini = WriteSmallSkin(folder.Path());
  TskCompressedStoredSkin skin(nullptr);
  ASSERT_TRUE(skin.LoadFromSkinFile(ini));
  TMemoryStream payload;
  DecompressStream(payload, skin.CompressedStream());
  auto p = Bytes(payload);
  // Worked out from the format: BMP sizes are 54 header bytes plus padded 24-bit rows.
  const size_t main = 54 + 32 * 96, mask = main, controls = 54 + 8 * 48, layer = 54 + 4 * 12;
  size_t at = 0;
  auto int32At = [&](size_t i) { return static_cast<int32_t>(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | p[i + 3] << 24); };
  EXPECT_EQ(int32At(at), 3);
  at += 4;
  EXPECT_EQ(p[at], 0) << "main picture follows";
  EXPECT_EQ(p[at + 1], 'B');
  at += 1 + main;
  EXPECT_EQ(p[at], 1) << "no inactive picture";
  at += 1;
  EXPECT_EQ(p[at], 0) << "mask follows";
  at += 1 + mask;
  EXPECT_EQ(int32At(at), 2);
  at += 4 + controls + layer;
  std::string text(p.begin() + static_cast<long>(at), p.end());
  EXPECT_EQ(text, SmallSkinText());

  TskCompressedStoredSkin refused(nullptr);
  Put(refused.CompressedStream(), {1, 2, 3});
  WriteTextFile(folder.Path() / "bad.ini", "[VERSION]\nskinname=x\n");
  EXPECT_FALSE(refused.LoadFromSkinFile((folder.Path() / "bad.ini").string()));
  EXPECT_EQ(Bytes(refused.CompressedStream()), (std::vector<uint8_t>{1, 2, 3})) << "kept";
  std::filesystem::remove(folder.Path() / "layer.bmp");
  EXPECT_THROW(refused.LoadFromSkinFile(ini), EFOpenError);
  EXPECT_EQ(Bytes(refused.CompressedStream()), (std::vector<uint8_t>{1, 2, 3})) << "kept";
}

// Pictures in the forms a drawing program may leave on disk, each with pixels known by hand.
namespace odd_pictures {

void Put16(std::vector<uint8_t>& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// File and info headers; `fileSize` is written as given, so it may lie.
std::vector<uint8_t> Head(uint32_t fileSize, uint32_t offBits, int32_t w, int32_t h, uint16_t bits,
                          uint32_t compression, uint32_t imageSize, uint32_t colors) {
  std::vector<uint8_t> b = {'B', 'M'};
  Put32(b, fileSize);
  Put32(b, 0);
  Put32(b, offBits);
  for (uint32_t v : {40u, uint32_t(w), uint32_t(h)}) Put32(b, v);
  Put16(b, 1);
  Put16(b, bits);
  for (uint32_t v : {compression, imageSize, 2835u, 2835u, colors, 0u}) Put32(b, v);
  return b;
}

// 3 x 2, 24 bits, bottom-up, file size 0: top row red green blue, bottom row white black grey.
std::vector<uint8_t> ZeroFileSize() {
  auto b = Head(0, 54, 3, 2, 24, 0, 24, 0);
  b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0});  // bottom row first
  b.insert(b.end(), {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0});
  return b;
}

// The same pixels stored top-down (negative height), with a true file size.
std::vector<uint8_t> TopDown() {
  auto b = Head(54 + 24, 54, 3, -2, 24, 0, 24, 0);
  b.insert(b.end(), {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0});
  b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0});
  return b;
}

// 4 x 2, 8 bits run-length coded over a two-colour table (0 blue, 1 yellow): top row four
// yellow pixels as one run, bottom row blue, yellow, blue, blue as two runs and a single.
std::vector<uint8_t> Rle8() {
  // Bottom row (first in the file): blue, yellow, blue, blue = run(1, 0) run(1, 1) run(2, 0), end of line.
  const std::vector<uint8_t> rle = {1, 0, 1, 1, 2, 0, 0, 0, 4, 1, 0, 1};
  auto b = Head(54 + 8 + uint32_t(rle.size()), 54 + 8, 4, 2, 8, 1, uint32_t(rle.size()), 2);
  Put32(b, 0x0000FF);  // blue as stored: blue, green, red, reserved
  Put32(b, 0xFFFF00);  // yellow
  b.insert(b.end(), rle.begin(), rle.end());
  return b;
}

// 2 x 2, 32 bits bottom-up: top row cyan, magenta; bottom row black, white (alpha bytes set).
std::vector<uint8_t> ThirtyTwo() {
  auto b = Head(54 + 16, 54, 2, 2, 32, 0, 16, 0);
  b.insert(b.end(), {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  b.insert(b.end(), {0xFF, 0xFF, 0, 0xFF, 0xFF, 0, 0xFF, 0x80});
  return b;
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  TFileStream file(path.string(), fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace odd_pictures

TEST(StoredSkins, EveryPictureIsRewrittenAsAnUncompressedBottomUpBitmapWithItsTrueSize) {
  namespace op = odd_pictures;
  TTempFolder folder("skin-odd-pictures");
  std::string ini = WriteSmallSkin(folder.Path());
  op::Write(folder.Path() / "main.bmp", op::ZeroFileSize());
  op::Write(folder.Path() / "mask.bmp", op::TopDown());
  op::Write(folder.Path() / "controls.bmp", op::Rle8());
  op::Write(folder.Path() / "layer.bmp", op::ThirtyTwo());
  TskCompressedStoredSkin skin(nullptr);
  ASSERT_TRUE(skin.LoadFromSkinFile(ini));

  // The package: version 3, the size of what follows, then a zlib stream at the highest level.
  TMemoryStream package;
  skin.SaveToCompressedStream(package);
  auto head = Bytes(package);
  ASSERT_GT(head.size(), 10u);
  EXPECT_EQ(std::vector<uint8_t>(head.begin(), head.begin() + 4), (std::vector<uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24, static_cast<int>(head.size()) - 8);
  EXPECT_EQ(head[8], 0x78);
  EXPECT_EQ(head[9], 0xDA);

  // Every picture of the payload: 40-byte header, no compression, bottom-up, a loader's depth,
  // and a file size that ends exactly where the next item starts.
  TMemoryStream payload;
  DecompressStream(payload, skin.CompressedStream());
  auto p = Bytes(payload);
  auto u32 = [&](size_t i) { return uint32_t(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | uint32_t(p[i + 3]) << 24); };
  auto walk = [&](size_t at) {
    EXPECT_EQ(p[at], 'B');
    EXPECT_EQ(u32(at + 14), 40u);
    EXPECT_GT(static_cast<int32_t>(u32(at + 22)), 0) << "bottom-up";
    EXPECT_EQ(u32(at + 30), 0u) << "uncompressed";
    uint16_t bits = uint16_t(p[at + 28] | p[at + 29] << 8);
    EXPECT_TRUE(bits == 1 || bits == 4 || bits == 8 || bits == 24) << bits;
    return at + u32(at + 2);
  };
  size_t at = 4;
  at = walk(at + 1);    // main
  EXPECT_EQ(p[at], 1);  // no inactive picture
  at = walk(at + 2);    // mask
  EXPECT_EQ(u32(at), 2u);
  at = walk(walk(at + 4));  // controls, layer
  EXPECT_EQ(std::string(p.begin() + static_cast<long>(at), p.end()), SmallSkinText());

  TskSkinData data(nullptr);
  data.SetCompressedStoredSkin(&skin);
  ASSERT_FALSE(data.SkinEmpty);
  ASSERT_EQ(data.ActivePictures.size(), 2u);
  struct Case {
    TBitmap* picture;
    int32_t x, y;
    TColor expected;  // 0x00BBGGRR
  } cases[] = {
      {&data.Picture, 0, 0, 0x0000FF},
      {&data.Picture, 1, 0, 0x00FF00},
      {&data.Picture, 2, 0, 0xFF0000},
      {&data.Picture, 0, 1, 0xFFFFFF},
      {&data.Picture, 1, 1, 0x000000},
      {&data.Picture, 2, 1, 0x808080},
      {&data.Mask, 0, 0, 0x0000FF},
      {&data.Mask, 2, 1, 0x808080},
      {data.ActivePictures[0].get(), 0, 0, 0x00FFFF},
      {data.ActivePictures[0].get(), 3, 0, 0x00FFFF},
      {data.ActivePictures[0].get(), 0, 1, 0xFF0000},
      {data.ActivePictures[0].get(), 1, 1, 0x00FFFF},
      {data.ActivePictures[0].get(), 3, 1, 0xFF0000},
      {data.ActivePictures[1].get(), 0, 0, 0xFFFF00},
      {data.ActivePictures[1].get(), 1, 0, 0xFF00FF},
      {data.ActivePictures[1].get(), 1, 1, 0xFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(c.picture->Canvas()->Pixels(c.x, c.y), c.expected) << c.x << "," << c.y;

  // A file that is no picture is refused with its name; the stored skin keeps what it held.
  WriteTextFile(folder.Path() / "controls.bmp", "not a picture");
  try {
    skin.LoadFromSkinFile(ini);
    ADD_FAILURE() << "accepted a text file as a picture";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find("controls.bmp"), std::string::npos) << e.Message();
  }
  TMemoryStream kept;
  skin.SaveToCompressedStream(kept);
  EXPECT_EQ(Bytes(kept), head);
}

// Pictures are read from the package as it inflates (a stream that knows neither its size nor how
// to seek back), each by the length its own file header gives. One inflating stream holds: a
// 24-bit picture of 3 x 2 whose file says it is 4 bytes longer than its rows (4 bytes of
// padding follow them), a 1-bit mask of 8 x 2, and the mark "END!". Both pictures come out pixel
// for pixel and the mark is read right after them. Damaged data gives EInvalidGraphic.
TEST(StoredSkins, PicturesAreReadAsThePackageInflatesByTheirOwnLength) {
  TMemoryStream raw;
  const TDibData colours = Picture24(3, 2, [](int x, int y) { return y == 0 ? 0xFF0000 >> (8 * x) : 0x808080; });
  WriteBmp(raw, colours);
  const auto padded = static_cast<uint32_t>(raw.Size() + 4);
  raw.SetPosition(2);
  raw.WriteValue(padded);
  raw.Seek(0, soEnd);
  raw.WriteBuffer("pad!", 4);
  WriteBmp(raw, Mask1(8, 2,
                      ".x.x.x.x"
                      "xxxx...."));
  raw.WriteBuffer("END!", 4);
  TMemoryStream packed;
  CompressStream(raw, packed);

  packed.SetPosition(0);
  TDecompressionStream inflating(packed);
  TBitmap first, second;
  ReadSkinPicture(inflating, first);
  ReadSkinPicture(inflating, second);
  char mark[4] = {};
  EXPECT_EQ(inflating.Read(mark, 4), 4);
  EXPECT_EQ(std::string(mark, 4), "END!");
  ASSERT_EQ(first.Width(), 3);
  ASSERT_EQ(first.Height(), 2);
  const TColor firstRow[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // 0x00BBGGRR of red, green, blue
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(first.Canvas()->Pixels(x, 0), firstRow[x]) << x;
    EXPECT_EQ(first.Canvas()->Pixels(x, 1), static_cast<TColor>(0x808080)) << x;
  }
  ASSERT_EQ(second.Width(), 8);
  EXPECT_EQ(second.PixelFormat(), pf1bit);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(second.Canvas()->Pixels(x, 0), x % 2 ? clBlack : clWhite) << x;
    EXPECT_EQ(second.Canvas()->Pixels(x, 1), x < 4 ? clBlack : clWhite) << x;
  }

  const std::vector<uint8_t> whole = Bytes(raw);
  struct Damaged {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } damaged[] = {
      {"no BM", {'X', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}},
      {"a file size below its header", {'B', 'M', 10, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}},
      {"a header cut short", {'B', 'M', 60, 0}},
      {"rows cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 60)},
      {"a file longer than the data",
       [&] {
         std::vector<uint8_t> b(whole.begin(), whole.begin() + padded);
         b[2] = 0xFF;  // claims 255 more bytes
         return b;
       }()},
  };
  for (const Damaged& d : damaged) {
    TMemoryStream source, zipped;
    source.WriteBuffer(d.Bytes.data(), static_cast<int32_t>(d.Bytes.size()));
    CompressStream(source, zipped);
    zipped.SetPosition(0);
    TDecompressionStream stream(zipped);
    TBitmap picture;
    EXPECT_THROW(ReadSkinPicture(stream, picture), EInvalidGraphic) << d.Name;
  }
}

// A package whose pictures and text each stay within their own limits but add up: its pictures
// together may take 128 MiB (134,217,728 bytes), its text 4 MiB (4,194,304 bytes). A 32-bit
// picture of 2048 x 2048 holds 16,777,216 bytes of rows in a file of 16,777,270: seven fit
// (117,440,890 bytes), the eighth does not. A run-length 8-bit picture of 4096 x 4096 is a file
// of 9,270 bytes (the headers, 1,024 bytes of colours, 8,192 bytes of data that end the picture
// at once) whose rows unpack to 16,777,216: eight fill the 128 MiB exactly, the ninth does not.
// The package of eight plain pictures is 130 KB. A refused package leaves the skin empty.
TEST(StoredSkins, APackagesPicturesAndTextAddUpToItsLimits) {
  enum TKind { Plain, RunLength };
  struct Case {
    const char* Name;
    TKind Kind;
    int32_t Pictures;
    size_t TextLength;
    bool Loads;
  } cases[] = {
      {"seven plain pictures", Plain, 7, 0, true},
      {"eight plain pictures", Plain, 8, 0, false},
      {"eight run-length pictures", RunLength, 8, 0, true},
      {"nine run-length pictures", RunLength, 9, 0, false},
      {"a text of 4 MiB", Plain, 0, size_t(4) << 20, true},
      {"a text one byte longer", Plain, 0, (size_t(4) << 20) + 1, false},
  };
  const auto le32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool plain = c.Kind == Plain;
    const uint32_t side = plain ? 2048 : 4096, bits = plain ? 32 : 8, colours = plain ? 0 : 1024;
    const uint32_t data = plain ? side * side * 4 : 8192, offBits = 54 + colours;
    std::vector<uint8_t> head{'B', 'M'};
    le32(head, offBits + data);
    le32(head, 0);
    le32(head, offBits);
    for (uint32_t v : {40u, side, side}) le32(head, v);
    head.insert(head.end(), {1, 0, static_cast<uint8_t>(bits), 0});
    for (uint32_t v : {plain ? 0u : 1u, plain ? 0u : data, 0u, 0u, 0u, 0u}) le32(head, v);
    head.resize(offBits + (plain ? 0 : 2), 0);
    if (!plain) head[offBits + 1] = 1;  // the run-length mark that ends the picture

    TskCompressedStoredSkin stored(nullptr);
    {
      TCompressionStream packing(3, stored.CompressedStream());  // at the maximum, as packages are
      std::vector<uint8_t> start;
      le32(start, 3);
      start.insert(start.end(), {1, 1, 1});  // no main, inactive or mask picture
      le32(start, static_cast<uint32_t>(c.Pictures));
      packing.WriteBuffer(start.data(), static_cast<int32_t>(start.size()));
      const std::vector<uint8_t> zeros(1 << 16, 0);
      for (int32_t i = 0; i < c.Pictures; ++i) {
        packing.WriteBuffer(head.data(), static_cast<int32_t>(head.size()));
        for (uint64_t left = offBits + data - head.size(); left > 0;) {
          const auto part = static_cast<int32_t>(std::min<uint64_t>(left, zeros.size()));
          packing.WriteBuffer(zeros.data(), part);
          left -= static_cast<uint64_t>(part);
        }
      }
      std::string text = "[VERSION]\r\nskinname=Big\r\n;";
      text.resize(std::max(text.size(), c.TextLength), 'x');
      packing.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
      packing.Finish();
    }
    if (c.Pictures == 8 && plain) {
      EXPECT_LT(stored.CompressedStream().Size(), 200000);
    }
    TskSkinData skin(nullptr);
    if (c.Loads) {
      skin.LoadCompressedSkin(stored);
      EXPECT_FALSE(skin.SkinEmpty);
      EXPECT_EQ(skin.SkinName, "Big");
      EXPECT_EQ(skin.ActivePictures.size(), static_cast<size_t>(c.Pictures));
    } else {
      EXPECT_THROW(skin.LoadCompressedSkin(stored), Exception);
      EXPECT_TRUE(skin.SkinEmpty);
      EXPECT_TRUE(skin.ActivePictures.empty());
    }
  }
}

// A form that holds a skin list, as the main window does.
class TSkinListForm : public TComponent {
 public:
  CLASS_INFO(TSkinListForm, TComponent)
  using TComponent::TComponent;
};

TEST(SkinLists, ItemsAreNamedByTheirIndexAtCreation) {
  TskCompressedSkinList list(nullptr);
  for (int i = 0; i < 3; ++i) list.Skins().Add();
  EXPECT_EQ(list.Skins().GetItem(0)->Name, "skSkin0");
  EXPECT_EQ(list.Skins().GetItem(1)->Name, "skSkin1");
  EXPECT_EQ(list.Skins().GetItem(2)->DisplayName(), "skSkin2");
  list.Skins().Delete(0);
  EXPECT_EQ(list.Skins().GetItem(0)->Name, "skSkin1");
  EXPECT_EQ(list.Skins().GetItem(1)->Name, "skSkin2");
}

TEST(SkinLists, FormDataCarriesEveryPackageByteForByte) {
  RegisterClasses<TSkinListForm>();
  skSkinDataInitialization();
  TTempFolder folder("skin-list");
  std::string ini = WriteSmallSkin(folder.Path());
  TSkinListForm form(nullptr);
  form.SetName("Form1");
  auto* list = new TskCompressedSkinList(&form);
  list->SetName("SkinList1");
  list->Skins().Add();
  auto* full = static_cast<TskSkinListItem*>(list->Skins().Add());
  full->Description = "Small";
  ASSERT_TRUE(full->StoredSkin().LoadFromSkinFile(ini));
  std::vector<uint8_t> package = Bytes(full->StoredSkin().CompressedStream());

  std::string text = TWriter::WriteRootComponent(&form);
  EXPECT_NE(text.find("<0300000000000000>"), std::string::npos) << "an empty stored skin is eight bytes";

  TSkinListForm again(nullptr);
  TReader::ReadRootComponent(&again, text);
  auto* read = dynamic_cast<TskCompressedSkinList*>(again.FindComponent("SkinList1"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Skins().Count(), 2);
  EXPECT_TRUE(read->Skins().GetItem(0)->StoredSkin().IsEmpty());
  EXPECT_EQ(read->Skins().GetItem(1)->Name, "skSkin1");
  EXPECT_EQ(read->Skins().GetItem(1)->Description, "Small");
  EXPECT_EQ(Bytes(read->Skins().GetItem(1)->StoredSkin().CompressedStream()), package);
  EXPECT_EQ(TWriter::WriteRootComponent(&again), text);
}

}  // namespace
