#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime/Compression.h"

namespace {

using TBytes = std::vector<uint8_t>;

// A source that hands out at most `step` bytes a read, as a pipe or a chunked container does.
class TTrickleStream : public TStream {
 public:
  TTrickleStream(TBytes data, int32_t step) : FData(std::move(data)), FStep(step) {}
  int32_t Read(void* buffer, int32_t count) override {
    const auto n = static_cast<int32_t>(std::min<int64_t>({int64_t(count), FStep, int64_t(FData.size()) - FPos}));
    if (n <= 0) return 0;
    std::copy_n(FData.data() + FPos, n, static_cast<uint8_t*>(buffer));
    FPos += n;
    ++Reads;
    return n;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin == soBeginning) FPos = offset;
    if (origin == soCurrent) FPos += offset;
    return FPos;
  }
  int Reads = 0;

 private:
  TBytes FData;
  int64_t FStep;
  int64_t FPos = 0;
};

TBytes Pattern(size_t n) {
  TBytes data(n);
  uint32_t x = 777;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>((x >> 16) % 11 + 'a');  // compressible, not trivial
  }
  return data;
}

TBytes Bytes(TMemoryStream& s) {
  auto* p = static_cast<const uint8_t*>(s.Memory());
  return TBytes(p, p + s.Size());
}

// Reads the decompressing stream dry in reads of `step` bytes.
TBytes ReadAll(TDecompressionStream& in, int32_t step) {
  TBytes out, piece(static_cast<size_t>(step));
  int32_t got;
  while ((got = in.Read(piece.data(), step)) > 0) out.insert(out.end(), piece.begin(), piece.begin() + got);
  return out;
}

std::string Text(const TBytes& b) { return std::string(b.begin(), b.end()); }

// "abc" as one stored block, worked out by hand:
//   78 01           header: deflate, 32 KiB window, no dictionary, 0x7801 = 31 * 991
//   01 03 00 FC FF  last block, stored, LEN 3, NLEN ~3
//   61 62 63        "abc"
//   02 4D 01 27     Adler-32: a = 1 + 97 + 98 + 99 = 0x127, b = 98 + 196 + 295 = 0x24D
const TBytes kAbc = {0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x61, 0x62, 0x63, 0x02, 0x4D, 0x01, 0x27};

TBytes Prefix(size_t n) { return TBytes(kAbc.begin(), kAbc.begin() + static_cast<std::ptrdiff_t>(n)); }
TBytes With(size_t at, uint8_t value) {
  TBytes b = kAbc;
  b[at] = value;
  return b;
}
TBytes Joined(TBytes a, const std::string& tail) {
  a.insert(a.end(), tail.begin(), tail.end());
  return a;
}

}  // namespace

// How data ends, read both a byte at a time and in one go: a source that stops early gives what
// there was and no completion; bytes after the end are not inflated; damage raises.
TEST(CompressionStreams, HowTheDataEnds) {
  struct TCase {
    const char* Name;
    TBytes Source;
    const char* Inflated;  // nullptr: raises EDecompressionError
    bool Complete;
  };
  const TCase cases[] = {
      {"whole", kAbc, "abc", true},
      {"nothing at all", {}, "", false},
      {"header only", Prefix(2), "", false},
      {"cut inside the stored bytes", Prefix(9), "ab", false},
      {"cut before the check value", Prefix(10), "abc", false},
      {"cut inside the check value", Prefix(13), "abc", false},
      {"other data after the end", Joined(kAbc, "xyz"), "abc", true},
      {"a second stream after the end", Joined(kAbc, Text(kAbc)), "abc", true},
      {"wrong check value", With(13, 0x28), nullptr, false},
      {"LEN and NLEN disagree", With(5, 0xFE), nullptr, false},
      {"header check fails", With(1, 0x02), nullptr, false},
      {"no deflate method", With(0, 0x77), nullptr, false},
      {"asks for a preset dictionary", {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00}, nullptr, false},
      {"reserved block type", {0x78, 0x01, 0x07, 0x00}, nullptr, false},
  };
  for (const TCase& c : cases) {
    for (int32_t step : {1, 4096}) {
      SCOPED_TRACE(std::string(c.Name) + ", source step " + std::to_string(step));
      TTrickleStream source(c.Source, step);
      TDecompressionStream in(source);
      if (!c.Inflated) {
        EXPECT_THROW(ReadAll(in, 2), EDecompressionError);
        continue;
      }
      EXPECT_EQ(Text(ReadAll(in, 2)), c.Inflated);
      EXPECT_EQ(in.Complete(), c.Complete);
      uint8_t more = 0;
      EXPECT_EQ(in.Read(&more, 1), 0) << "reading on after the end answers nothing";
      EXPECT_THROW(in.ReadBuffer(&more, 1), EReadError);
    }
  }
}

// The in-memory form follows the same rules, and stops at `most` without inflating further.
TEST(CompressionStreams, InflateBlockFollowsTheSameRulesAndStopsAtMost) {
  struct TCase {
    TBytes Source;
    size_t Most;
    const char* Inflated;
    bool Complete;
  };
  const TCase cases[] = {
      {kAbc, 100, "abc", true},
      {Joined(kAbc, "xyz"), 100, "abc", true},
      {Prefix(9), 100, "ab", false},
      {Prefix(10), 100, "abc", false},
      {kAbc, 2, "ab", false},
      {{}, 100, "", false},
      // The damage lies past `most`: it is never reached.
      {With(13, 0x28), 2, "ab", false},
  };
  for (const TCase& c : cases) {
    const TInflated got = InflateBlock(c.Source.data(), c.Source.size(), c.Most);
    EXPECT_EQ(Text(got.Bytes), c.Inflated) << c.Inflated;
    EXPECT_EQ(got.Complete, c.Complete) << c.Inflated;
  }
  const TBytes damaged = With(13, 0x28);
  EXPECT_THROW(InflateBlock(damaged.data(), damaged.size(), 100), EDecompressionError);
}

// A few bytes may claim a great deal: 2 MiB of zeros packs into about 2 KiB, and asking for at
// most 1000 bytes of it gives 1000.
TEST(CompressionStreams, InflateBlockTakesNoMoreRoomThanAsked) {
  const TBytes zeros(2u << 20, 0);
  uLongf size = compressBound(static_cast<uLong>(zeros.size()));
  TBytes packed(size);
  ASSERT_EQ(compress2(packed.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
  packed.resize(size);
  ASSERT_LT(packed.size(), 4096u);
  const TInflated part = InflateBlock(packed.data(), packed.size(), 1000);
  EXPECT_EQ(part.Bytes, TBytes(1000, 0));
  EXPECT_LE(part.Bytes.capacity(), size_t(1) << 16);
  const TInflated whole = InflateBlock(packed.data(), packed.size(), SIZE_MAX);
  EXPECT_EQ(whole.Bytes, zeros);
  EXPECT_TRUE(whole.Complete);
}

// The level's zlib header (FLEVEL: 0 fastest, 1 fast, 2 default, 3 maximum, with FCHECK making a
// multiple of 31), and a round trip that zlib's own one-shot inflate reads too.
TEST(CompressionStreams, RoundTripAtEveryLevel) {
  struct TCase {
    int Level;
    uint8_t Second;
  };
  const TCase cases[] = {{0, 0x01}, {1, 0x01}, {2, 0x9C}, {3, 0xDA}, {-5, 0x01}, {9, 0xDA}};
  const TBytes plain = Pattern(20000);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    TMemoryStream packed;
    {
      TCompressionStream out(c.Level, packed);
      out.WriteBuffer(plain.data(), static_cast<int32_t>(plain.size()));
      EXPECT_EQ(out.Position(), 20000);
    }
    const TBytes z = Bytes(packed);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], c.Second);
    TBytes check(plain.size());
    uLongf checkSize = static_cast<uLongf>(check.size());
    ASSERT_EQ(uncompress(check.data(), &checkSize, z.data(), static_cast<uLong>(z.size())), Z_OK);
    EXPECT_EQ(check, plain);
    packed.SetPosition(0);
    TDecompressionStream in(packed);
    EXPECT_EQ(ReadAll(in, 3001), plain);
    EXPECT_TRUE(in.Complete());
  }
}

// 3 MiB written in uneven pieces and read back in other uneven pieces from a source that gives 777
// bytes at a time: every byte arrives once, in order, and the stream ends complete.
TEST(CompressionStreams, LargeDataInPieces) {
  const TBytes plain = Pattern(3u << 20);
  TMemoryStream packed;
  {
    TCompressionStream out(2, packed);
    const size_t pieces[] = {1, 7, 4095, 4096, 4097, 65537, 300000};
    size_t at = 0;
    for (size_t i = 0; at < plain.size(); ++i) {
      const size_t n = std::min(pieces[i % std::size(pieces)], plain.size() - at);
      out.WriteBuffer(plain.data() + at, static_cast<int32_t>(n));
      at += n;
    }
  }
  TTrickleStream source(Bytes(packed), 777);
  TDecompressionStream in(source);
  TBytes out;
  const int32_t reads[] = {1, 5000, 65536, 13, 1 << 20};
  for (size_t i = 0;; ++i) {
    const int32_t want = reads[i % std::size(reads)];
    TBytes piece(static_cast<size_t>(want));
    const int32_t got = in.Read(piece.data(), want);
    if (got == 0) break;
    out.insert(out.end(), piece.begin(), piece.begin() + got);
  }
  EXPECT_EQ(out.size(), plain.size());
  EXPECT_TRUE(out == plain);
  EXPECT_TRUE(in.Complete());
}

// Progress is told once for each block moved to or from the other stream: 10000 bytes read from
// a source in blocks of 4096 are three blocks.
TEST(CompressionStreams, ProgressHearsOfEachBlock) {
  int blocks = 0;
  TMemoryStream packed;
  const uint8_t header[2] = {0x78, 0x01};
  packed.WriteBuffer(header, 2);
  // One stored block of 9990 bytes and its check value make 2 + 5 + 9990 + 4 = 10001 bytes.
  const TBytes plain = Pattern(9990);
  const uint8_t head[5] = {0x01, 0x06, 0x27, 0xF9, 0xD8};  // 9990 = 0x2706, ~0x2706 = 0xD8F9
  packed.WriteBuffer(head, 5);
  packed.WriteBuffer(plain.data(), static_cast<int32_t>(plain.size()));
  const uLong adler = adler32(adler32(0, nullptr, 0), plain.data(), static_cast<uInt>(plain.size()));
  const uint8_t check[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
  packed.WriteBuffer(check, 4);
  ASSERT_EQ(packed.Size(), 10001);
  packed.SetPosition(0);
  TDecompressionStream in(packed);
  in.OnProgress = [&](TObject*) { ++blocks; };
  EXPECT_EQ(ReadAll(in, 10000), plain);
  EXPECT_TRUE(in.Complete());
  EXPECT_EQ(blocks, 3);
}

namespace {

// A target that keeps each write as one piece, as a PNG writer makes each an IDAT chunk.
class TPieceStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    if (FailAfter >= 0 && int(Pieces.size()) >= FailAfter) return 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    Pieces.emplace_back(p, p + count);
    FSize += count;
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return FSize; }
  TBytes Joined() const {
    TBytes all;
    for (const TBytes& p : Pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  std::vector<TBytes> Pieces;
  int FailAfter = -1;

 private:
  int64_t FSize = 0;
};

// zlib's own one-shot deflate with the same settings: the bytes the writers made before they
// shared the stream.
TBytes OneShot(const TBytes& plain, int level, TZlibFraming framing) {
  z_stream z{};
  EXPECT_EQ(
      deflateInit2(&z, level, Z_DEFLATED, framing == TZlibFraming::Raw ? -MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
      Z_OK);
  TBytes out(deflateBound(&z, static_cast<uLong>(plain.size())));
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// Each writer's level and framing (zip entries raw at 9, the reporter's screenshot zlib at 9, the
// skin's pictures zlib at 7, the page pictures zlib at zlib's default), and 0, which stores:
// written in uneven pieces into a target that keeps pieces of 65535 bytes, the data comes back
// whole through the inflating stream and InflateBlock with the same framing, every piece but the
// last is whole, and from level 1 on the bytes are zlib's one-shot bytes.
TEST(CompressionStreams, DeflatingRoundTripsForEachFraming) {
  struct TCase {
    const char* Name;
    int Level;
    TZlibFraming Framing;
    size_t Size;
  };
  const TCase cases[] = {
      {"zip entry, empty", 9, TZlibFraming::Raw, 0},
      {"zip entry, small", 9, TZlibFraming::Raw, 100},
      {"zip entry, 3 MiB", 9, TZlibFraming::Raw, 3u << 20},
      {"screenshot, 3 MiB", 9, TZlibFraming::Zlib, 3u << 20},
      {"skin picture, empty", 7, TZlibFraming::Zlib, 0},
      {"skin picture, small", 7, TZlibFraming::Zlib, 5},
      {"page picture, 3 MiB", -1, TZlibFraming::Zlib, 3u << 20},
      {"stored, 3 MiB", 0, TZlibFraming::Zlib, 3u << 20},
      {"stored raw, small", 0, TZlibFraming::Raw, 100},
  };
  const TBytes whole = Pattern(3u << 20);
  const size_t writes[] = {1, 7, 4095, 4096, 4097, 65537, 300000};
  constexpr int32_t kPiece = 65535;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes plain(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.Size));
    TPieceStream target;
    {
      TCompressionStream out(target, {c.Level, c.Framing, kPiece});
      size_t at = 0;
      for (size_t i = 0; at < plain.size(); ++i) {
        const size_t n = std::min(writes[i % std::size(writes)], plain.size() - at);
        out.WriteBuffer(plain.data() + at, static_cast<int32_t>(n));
        at += n;
      }
      out.Finish();
    }
    ASSERT_FALSE(target.Pieces.empty());
    for (size_t i = 0; i + 1 < target.Pieces.size(); ++i) EXPECT_EQ(target.Pieces[i].size(), size_t(kPiece)) << i;
    const TBytes packed = target.Joined();
    if (c.Level != 0) {
      EXPECT_TRUE(packed == OneShot(plain, c.Level, c.Framing));
    }
    TTrickleStream source(packed, 777);
    TDecompressionStream in(source, c.Framing);
    EXPECT_TRUE(ReadAll(in, 5000) == plain);
    EXPECT_TRUE(in.Complete());
    const TInflated block = InflateBlock(packed.data(), packed.size(), SIZE_MAX, c.Framing);
    EXPECT_TRUE(block.Bytes == plain);
    EXPECT_TRUE(block.Complete);
    EXPECT_TRUE(DeflateBlock(plain.data(), plain.size(), {c.Level, c.Framing}) == packed || c.Level == 0);
  }
}

// Finishing happens once: a second Finish and the destructor add nothing, and writing after it
// raises. A target that refuses a piece makes Finish raise, and the destructor stays quiet.
TEST(CompressionStreams, FinishingHappensOnceAndReportsTheTargetsErrors) {
  TPieceStream target;
  {
    TCompressionStream out(target, {9, TZlibFraming::Zlib, 4096});
    out.WriteBuffer("abc", 3);
    out.Finish();
    const TBytes finished = target.Joined();
    out.Finish();
    EXPECT_EQ(target.Joined(), finished);
    EXPECT_THROW(out.WriteBuffer("d", 1), ECompressionError);
  }
  EXPECT_EQ(Text(InflateBlock(target.Joined().data(), target.Joined().size(), 100).Bytes), "abc");

  TPieceStream refusing;
  refusing.FailAfter = 0;
  TCompressionStream out(refusing, {9, TZlibFraming::Zlib, 4096});
  out.WriteBuffer("abc", 3);
  EXPECT_THROW(out.Finish(), EWriteError);
}

// Raw data is not zlib data: the framing is what the reader is told, and the wrong one is damage.
TEST(CompressionStreams, TheWrongFramingIsDamage) {
  const TBytes plain = Pattern(1000);
  const TBytes raw = DeflateBlock(plain.data(), plain.size(), {9, TZlibFraming::Raw});
  const TBytes wrapped = DeflateBlock(plain.data(), plain.size(), {9, TZlibFraming::Zlib});
  ASSERT_EQ(wrapped.size(), raw.size() + 6);  // two header bytes and four of the check value
  EXPECT_TRUE(TBytes(wrapped.begin() + 2, wrapped.end() - 4) == raw);
  EXPECT_THROW(InflateBlock(raw.data(), raw.size(), SIZE_MAX), EDecompressionError);
  EXPECT_THROW(InflateBlock(wrapped.data(), wrapped.size(), SIZE_MAX, TZlibFraming::Raw), EDecompressionError);
}
