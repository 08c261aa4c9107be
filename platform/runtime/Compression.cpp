#include "platform/runtime/Compression.h"

#include <zlib.h>

#include <algorithm>

// The zlib state of one stream, begun by the stream's constructor and ended here, whichever way
// the stream goes.
struct TZlibState {
  enum TKind { kNone, kDeflating, kInflating };
  explicit TZlibState(TStream& strm) : Strm(strm), StrmPos(strm.Position()) {}
  ~TZlibState() {
    if (Kind == kDeflating) deflateEnd(&Z);
    if (Kind == kInflating) inflateEnd(&Z);
  }
  TZlibState(const TZlibState&) = delete;
  TZlibState& operator=(const TZlibState&) = delete;
  // Puts the other stream back where this one left it, should someone have moved it.
  void RestorePosition() {
    if (Strm.Position() != StrmPos) Strm.SetPosition(StrmPos);
  }
  void NotePosition() { StrmPos = Strm.Position(); }

  z_stream Z{};
  TKind Kind = kNone;
  TStream& Strm;
  int64_t StrmPos = 0;
  std::vector<uint8_t> Buffer = std::vector<uint8_t>(4096);
};

TCustomZlibStream::TCustomZlibStream(TStream& strm) : FZ(std::make_unique<TZlibState>(strm)) {}

TCustomZlibStream::~TCustomZlibStream() = default;

namespace {

[[noreturn]] void InvalidCompression() { throw ECompressionError("Invalid stream operation"); }
[[noreturn]] void InvalidDecompression() { throw EDecompressionError("Invalid stream operation"); }

void CheckDeflate(int code) {
  if (code < 0) throw ECompressionError("error");
}

// Data asking for a preset dictionary cannot be inflated, and asking inflate again would make no
// progress.
void CheckInflate(int code) {
  if (code < 0 || code == Z_NEED_DICT) throw EDecompressionError("compression error");
}

void Notify(TCustomZlibStream& stream) {
  if (stream.OnProgress) stream.OnProgress(&stream);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Compressing

namespace {
TDeflateOptions OptionsForLevel(int level) {
  static const int kLevels[] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION};
  return {kLevels[std::clamp(level, 0, 3)], TZlibFraming::Zlib, 4096};
}
}  // namespace

TCompressionStream::TCompressionStream(int level, TStream& dest) : TCompressionStream(dest, OptionsForLevel(level)) {}

TCompressionStream::TCompressionStream(TStream& dest, const TDeflateOptions& options) : TCustomZlibStream(dest) {
  TZlibState& s = State();
  s.Buffer.resize(static_cast<size_t>(std::max<int32_t>(options.PieceSize, 64)));
  s.Z.next_out = s.Buffer.data();
  s.Z.avail_out = static_cast<uInt>(s.Buffer.size());
  const int windowBits = options.Framing == TZlibFraming::Raw ? -MAX_WBITS : MAX_WBITS;
  CheckDeflate(deflateInit2(&s.Z, std::clamp(options.Level, -1, 9), Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY));
  s.Kind = TZlibState::kDeflating;
}

TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor cannot report; the target's own write error already stopped the writing.
  }
}

// Hands the full buffer to the target as one piece.
void TCompressionStream::WritePiece() {
  TZlibState& s = State();
  s.Strm.WriteBuffer(s.Buffer.data(), static_cast<int32_t>(s.Buffer.size()));
  s.Z.next_out = s.Buffer.data();
  s.Z.avail_out = static_cast<uInt>(s.Buffer.size());
  s.NotePosition();
  Notify(*this);
}

void TCompressionStream::Finish() {
  if (FFinished) return;
  FFinished = true;
  TZlibState& s = State();
  s.Z.next_in = nullptr;
  s.Z.avail_in = 0;
  s.RestorePosition();
  int code;
  while ((code = deflate(&s.Z, Z_FINISH)) != Z_STREAM_END && s.Z.avail_out == 0) {
    CheckDeflate(code);
    WritePiece();
  }
  CheckDeflate(code);
  const auto rest = static_cast<int32_t>(s.Buffer.size() - s.Z.avail_out);
  if (rest > 0) s.Strm.WriteBuffer(s.Buffer.data(), rest);
  s.NotePosition();
}

int32_t TCompressionStream::Read(void*, int32_t) { InvalidCompression(); }

int32_t TCompressionStream::Write(const void* buffer, int32_t count) {
  if (FFinished) InvalidCompression();
  if (count <= 0) return 0;
  TZlibState& s = State();
  s.Z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  s.Z.avail_in = static_cast<uInt>(count);
  s.RestorePosition();
  // Whatever zlib holds ready goes out as soon as a piece fills, so the pieces fall where they
  // would for any writer with a buffer of this size. With nothing left to take in and room to
  // spare, zlib has made all the progress it can: its "no progress" answer is no error here.
  for (;;) {
    const int code = deflate(&s.Z, Z_NO_FLUSH);
    if (code != Z_BUF_ERROR) CheckDeflate(code);
    if (s.Z.avail_out == 0)
      WritePiece();
    else if (s.Z.avail_in == 0)
      break;
  }
  return count;
}

int64_t TCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == soCurrent) return static_cast<int64_t>(State().Z.total_in);
  InvalidCompression();
}

// ---------------------------------------------------------------------------------------------
// Decompressing

TDecompressionStream::TDecompressionStream(TStream& source, TZlibFraming framing) : TCustomZlibStream(source) {
  TZlibState& s = State();
  s.Z.next_in = s.Buffer.data();
  s.Z.avail_in = 0;
  CheckInflate(inflateInit2(&s.Z, framing == TZlibFraming::Raw ? -MAX_WBITS : MAX_WBITS));
  s.Kind = TZlibState::kInflating;
}

TDecompressionStream::~TDecompressionStream() = default;

int32_t TDecompressionStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  TZlibState& s = State();
  s.Z.next_out = static_cast<Bytef*>(buffer);
  s.Z.avail_out = static_cast<uInt>(count);
  s.RestorePosition();
  while (s.Z.avail_out > 0 && !FEnded) {
    if (s.Z.avail_in == 0) {
      const int32_t got = s.Strm.Read(s.Buffer.data(), static_cast<int32_t>(s.Buffer.size()));
      if (got <= 0) break;  // the source ends before the compressed stream does
      s.Z.next_in = s.Buffer.data();
      s.Z.avail_in = static_cast<uInt>(got);
      s.NotePosition();
      Notify(*this);
    }
    // With input and room both there, inflate makes progress or reports an error.
    const int code = inflate(&s.Z, Z_NO_FLUSH);
    CheckInflate(code);
    if (code == Z_STREAM_END) FEnded = true;
  }
  return count - static_cast<int32_t>(s.Z.avail_out);
}

int32_t TDecompressionStream::Write(const void*, int32_t) { InvalidDecompression(); }

int64_t TDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  TZlibState& s = State();
  const auto produced = static_cast<int64_t>(s.Z.total_out);
  if (offset == 0 && origin == soBeginning) {
    CheckInflate(inflateReset(&s.Z));
    s.Z.next_in = s.Buffer.data();
    s.Z.avail_in = 0;
    FEnded = false;
    s.Strm.SetPosition(0);
    s.StrmPos = 0;
    return 0;
  }
  if (origin == soBeginning && offset > produced) {
    offset -= produced;
    origin = soCurrent;
  }
  if (origin != soCurrent || offset < 0) InvalidDecompression();
  uint8_t skip[4096];
  while (offset > 0) {
    const auto part = static_cast<int32_t>(std::min<int64_t>(offset, sizeof skip));
    ReadBuffer(skip, part);
    offset -= part;
  }
  return static_cast<int64_t>(s.Z.total_out);
}

// ---------------------------------------------------------------------------------------------
// Whole streams and blocks

void CompressStream(TMemoryStream& source, TMemoryStream& target) {
  source.SetPosition(0);
  TCompressionStream compressor(3, target);
  compressor.CopyFrom(source, 0);
}

void DecompressStream(TStream& target, TStream& source) {
  source.SetPosition(0);
  TDecompressionStream decompressor(source);
  // Into memory the data goes with room made at once for what packages inflate to (their
  // pictures of flat colours shrink twenty times and more): room that is not written is never
  // touched, so a generous guess costs nothing, and moving the data as it grows would. The
  // stream then ends where the data does.
  auto* memory = dynamic_cast<TMemoryStream*>(&target);
  if (memory)
    memory->SetCapacity(memory->Position() + std::clamp<int64_t>(source.Size() * 32, 65536, int64_t(64) << 20));
  uint8_t block[16384];
  int32_t got;
  while ((got = decompressor.Read(block, sizeof block)) > 0) target.WriteBuffer(block, got);
  if (memory) memory->SetSize(memory->Position());
}

namespace {
// A read-only view of memory this stream does not own.
class TBlockStream : public TCustomMemoryStream {
 public:
  TBlockStream(const void* memory, int64_t size) { SetPointer(memory, size); }
};
}  // namespace

std::vector<uint8_t> DeflateBlock(const void* data, size_t size, const TDeflateOptions& options) {
  constexpr size_t kPiece = size_t(1) << 30;
  TMemoryStream packed;
  TCompressionStream deflating(packed, options);
  const auto* at = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < size;) {
    const size_t piece = std::min(kPiece, size - done);
    deflating.WriteBuffer(at + done, static_cast<int32_t>(piece));
    done += piece;
  }
  deflating.Finish();
  const auto* bytes = static_cast<const uint8_t*>(packed.Memory());
  return std::vector<uint8_t>(bytes, bytes + packed.Size());
}

TInflated InflateBlock(const void* data, size_t size, size_t most, TZlibFraming framing) {
  constexpr size_t kPiece = size_t(1) << 16;
  TBlockStream source(data, static_cast<int64_t>(size));
  TDecompressionStream inflating(source, framing);
  TInflated result;
  while (!inflating.Complete() && result.Bytes.size() < most) {
    const size_t have = result.Bytes.size();
    const size_t piece = std::min(kPiece, most - have);
    result.Bytes.resize(have + piece);
    const int32_t got = inflating.Read(result.Bytes.data() + have, static_cast<int32_t>(piece));
    result.Bytes.resize(have + static_cast<size_t>(got));
    if (got == 0) break;
  }
  result.Complete = inflating.Complete();
  return result;
}
