#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdlib>

#include "platform/classlib/JpegCodec.h"

namespace {
// A smooth picture, which JPEG at a high quality reproduces within a few steps.
TJpegPixels Gradient(int w, int h, bool gray) {
  TJpegPixels p{w, h, gray, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (gray) {
        p.Pixels.push_back(static_cast<uint8_t>(x * 255 / (w - 1)));
      } else {
        p.Pixels.push_back(static_cast<uint8_t>(x * 255 / (w - 1)));
        p.Pixels.push_back(static_cast<uint8_t>(y * 255 / (h - 1)));
        p.Pixels.push_back(128);
      }
    }
  return p;
}

bool HasMarker(const std::string& data, uint8_t marker) {
  for (size_t i = 0; i + 1 < data.size(); ++i)
    if (uint8_t(data[i]) == 0xFF && uint8_t(data[i + 1]) == marker) return true;
  return false;
}

std::string Encode(const TJpegPixels& p, TJpegOptions options) {
  TStringStream s;
  JpegEncode(s, p, options);
  return s.DataString();
}
}  // namespace

TEST(JpegCodecTest, EncodedPicturesDecodeBackWithinASmallError) {
  struct TCase {
    bool Gray;
    bool Progressive;
    uint8_t FrameMarker;  // start of frame: 0xC0 baseline, 0xC2 progressive
  };
  for (const TCase& c : {TCase{false, false, 0xC0}, TCase{true, false, 0xC0}, TCase{false, true, 0xC2}}) {
    SCOPED_TRACE(std::to_string(c.Gray) + std::to_string(c.Progressive));
    TJpegPixels in = Gradient(40, 24, c.Gray);
    std::string data = Encode(in, {90, c.Progressive});
    EXPECT_TRUE(HasMarker(data, c.FrameMarker));
    EXPECT_FALSE(HasMarker(data, c.FrameMarker == 0xC0 ? 0xC2 : 0xC0));

    TStringStream s(data + "tail");
    TJpegPixels out = JpegDecode(s);
    ASSERT_EQ(out.Width, 40);
    ASSERT_EQ(out.Height, 24);
    EXPECT_EQ(out.Grayscale, c.Gray);
    ASSERT_EQ(out.Pixels.size(), in.Pixels.size());
    int worst = 0;
    for (size_t i = 0; i < in.Pixels.size(); ++i) worst = std::max(worst, std::abs(in.Pixels[i] - out.Pixels[i]));
    EXPECT_LE(worst, 8);
    // Reading stops at the end of the picture.
    EXPECT_EQ(s.ReadString(4), "tail");
  }
}

TEST(JpegCodecTest, DamagedFilesRaiseWithoutCrashing) {
  const std::string good = Encode(Gradient(64, 64, false), {75, false});
  std::string flipped = good;
  for (size_t i = 2; i < 200 && i < flipped.size(); i += 3) flipped[i] = static_cast<char>(~flipped[i]);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a jpeg", "GIF89a and more bytes"},
      {"only the start marker", "\xFF\xD8"},
      {"cut in the header", good.substr(0, 40)},
      {"cut in the pixels", good.substr(0, good.size() / 2)},
      {"headers scrambled", flipped},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TStringStream s(bytes);
    EXPECT_THROW(JpegDecode(s), EInvalidGraphic);
  }
}

// The peak memory of the process so far, in MB.
int64_t PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Decoding the bytes raises, within a short time and without taking much memory.
void ExpectRefusedAtOnce(const std::string& bytes) {
  TStringStream s(bytes);
  const int64_t before = PeakMegabytes();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(JpegDecode(s), EInvalidGraphic);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_LT(PeakMegabytes() - before, 32);
}

// A few hundred bytes whose progressive frame header declares a large colour picture: 65040 x 8193
// (1.6 GB of pixels) is past what a picture may hold; 7000 x 4000 (84 MB) may be held, but its 9.2
// MB of blocks cannot lie in the few bytes left. Both are refused as soon as the header is read,
// before the library's start clears memory for every coefficient (twice the pixels' size) and
// before the pixels are taken.
TEST(JpegCodecTest, AShortFileDeclaringALargePictureIsRefusedAtOnce) {
  struct TCase {
    int Width, Height;
  };
  for (const TCase& c : {TCase{65040, 8193}, TCase{7000, 4000}}) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    std::string bytes = Encode(Gradient(16, 16, false), {75, true});
    const size_t frame = bytes.find("\xFF\xC2");
    const size_t scan = bytes.find("\xFF\xDA");
    ASSERT_NE(frame, std::string::npos);
    ASSERT_NE(scan, std::string::npos);
    const std::pair<size_t, int> sides[] = {{frame + 5, c.Height}, {frame + 7, c.Width}};  // big-endian
    for (const auto& [at, value] : sides) {
      bytes[at] = static_cast<char>(value >> 8);
      bytes[at + 1] = static_cast<char>(value & 0xFF);
    }
    bytes.resize(scan + 20);
    ExpectRefusedAtOnce(bytes);
  }
}

// A marker segment: FF, the marker, a big-endian length that counts itself, the body.
std::string Segment(uint8_t marker, const std::string& body) {
  const size_t n = body.size() + 2;
  return std::string{'\xFF', char(marker), char(n >> 8), char(n & 0xFF)} + body;
}

// A frame header for a square picture of 8-bit samples; each component is (id, sampling, table).
std::string Frame(uint8_t marker, int side, std::initializer_list<std::array<uint8_t, 3>> components) {
  std::string body{8, char(side >> 8), char(side & 0xFF), char(side >> 8), char(side & 0xFF), char(components.size())};
  for (const auto& c : components) body += std::string{char(c[0]), char(c[1]), char(c[2])};
  return Segment(marker, body);
}

// Complete files, start to end marker, whose frames declare far more blocks than their bytes can
// code, so making the picture would cost what its size costs, not what the file's does:
// - progressive, Y sampled 4x4 and Cb, Cr 1x1 over 5440 x 5440: Cb and Cr have 170 x 170 = 28,900
//   blocks each, Y 680 x 680 = 462,400. Only Cb is coded, one bit per block (a DC table whose single
//   one-bit code means "no change"), in 3,613 bytes: enough for Cb, 60 KB short of all blocks;
// - arithmetic coding, one component of 9000 x 9000 coded in 64 zero bytes.
// Both are refused before any pixel is made.
TEST(JpegCodecTest, AFileWhoseBytesCannotCodeItsPictureIsRefusedAtOnce) {
  const std::string quant = Segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  std::string dcTable(1, '\0');  // class 0 (DC), table 0
  dcTable += '\1';               // one code of one bit...
  dcTable += std::string(15, '\0');
  dcTable += '\0';  // ...for difference category 0
  const std::string dcFirstScanOfCb = Segment(0xDA, std::string{1, 2, 0x00, 0, 0, 0});
  const std::string start = "\xFF\xD8", end = "\xFF\xD9";
  const std::pair<const char*, std::string> cases[] = {
      {"one small plane coded", start + quant + Frame(0xC2, 5440, {{1, 0x44, 0}, {2, 0x11, 0}, {3, 0x11, 0}}) +
                                    Segment(0xC4, dcTable) + dcFirstScanOfCb + std::string((28900 + 7) / 8, '\0') +
                                    end},
      {"arithmetic coding", start + quant + Frame(0xCA, 9000, {{1, 0x11, 0}}) +
                                Segment(0xDA, std::string{1, 1, 0x00, 0, 0, 0}) + std::string(64, '\0') + end},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ExpectRefusedAtOnce(bytes);
  }
}

TEST(JpegCodecTest, EmptyPicturesAndFailingStreamsRaise) {
  TStringStream s;
  EXPECT_THROW(JpegEncode(s, TJpegPixels{}, {}), EJPEG);
  // A stream that refuses writes: the stream's own error comes out.
  TCustomMemoryStream readOnly;
  EXPECT_THROW(JpegEncode(readOnly, Gradient(8, 8, true), {}), EWriteError);
}
