// Compression streams over the tree's TStream, zlib underneath: TCompressionStream deflates what
// is written to it into a target stream, TDecompressionStream inflates a source stream as it is
// read. Every writer and reader of compressed data goes through them, so the zlib state is held
// and ended here alone, a compressed stream is finished here alone, and how the data ends is
// decided here once:
// - source data that stops before the compressed stream's end gives a short count: Read answers
//   the bytes there were, Complete() stays false (and ReadBuffer raises EReadError as it does for
//   any stream that runs dry);
// - damaged data, and data that asks for a preset dictionary (which none of ours has), raise
//   EDecompressionError;
// - the compressed stream's end ends the data: bytes after it in the source are not inflated,
//   and reading on answers 0.
// No loop here goes round without progress: each step reads new input, makes output or raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/Events.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

DECLARE_EXCEPTION(EZlibError, Exception)
DECLARE_EXCEPTION(ECompressionError, EZlibError)
DECLARE_EXCEPTION(EDecompressionError, EZlibError)

struct TZlibState;

// How the deflate data is framed: in the zlib format (a two-byte header and an Adler-32 check
// value, as PNG and the skin packages store it), or raw with neither (as zip entries store it).
enum class TZlibFraming { Zlib, Raw };

// How a compression stream packs: zlib's level (0 stores, 1 fastest .. 9 smallest, -1 its default
// of 6), the framing, and the size of the pieces in which the packed data reaches the target:
// every piece but the last is whole, so a writer that frames the data in chunks of its own (PNG's
// IDAT chunks) gets one chunk per piece.
struct TDeflateOptions {
  int Level = -1;
  TZlibFraming Framing = TZlibFraming::Zlib;
  int32_t PieceSize = 4096;
};

// What the two streams share: the other stream, kept at the position this one left it, and the
// zlib state. OnProgress hears of each block moved to or from the other stream.
class TCustomZlibStream : public TStream {
 public:
  CLASS_INFO(TCustomZlibStream, TStream)
  explicit TCustomZlibStream(TStream& strm);
  ~TCustomZlibStream() override;
  TCustomZlibStream(const TCustomZlibStream&) = delete;
  TCustomZlibStream& operator=(const TCustomZlibStream&) = delete;
  TNotifyEvent OnProgress;

 protected:
  TZlibState& State() { return *FZ; }

 private:
  std::unique_ptr<TZlibState> FZ;
};

class TCompressionStream : public TCustomZlibStream {
 public:
  CLASS_INFO(TCompressionStream, TCustomZlibStream)
  // level: 0 none, 1 fastest, 2 default, 3 maximum; zlib framing.
  TCompressionStream(int level, TStream& dest);
  TCompressionStream(TStream& dest, const TDeflateOptions& options);
  // Finishes the data if Finish has not, swallowing the target's errors (a destructor cannot
  // report them; call Finish to hear of them).
  ~TCompressionStream() override;
  int32_t Read(void* buffer, int32_t count) override;  // raises ECompressionError
  // Raises ECompressionError once the data is finished.
  int32_t Write(const void* buffer, int32_t count) override;
  // Only Seek(0, soCurrent), which answers the bytes written so far; raises otherwise.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Ends the compressed data and writes the rest of it to the target; once only, later calls do
  // nothing. The target's write errors pass through.
  void Finish();

 private:
  void WritePiece();
  bool FFinished = false;
};

class TDecompressionStream : public TCustomZlibStream {
 public:
  CLASS_INFO(TDecompressionStream, TCustomZlibStream)
  explicit TDecompressionStream(TStream& source, TZlibFraming framing = TZlibFraming::Zlib);
  ~TDecompressionStream() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;  // raises EDecompressionError
  // Forward by reading, or back to the start (which starts the source over from 0); raises
  // EDecompressionError otherwise.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The compressed stream has reached its end: every byte it holds has been read.
  bool Complete() const { return FEnded; }

 private:
  bool FEnded = false;
};

// Compresses the whole of source (from its start) at maximum into target.
void CompressStream(TMemoryStream& source, TMemoryStream& target);
// Inflates the whole of source (from its start) into target.
void DecompressStream(TStream& target, TStream& source);

// A block inflated in memory: its bytes and whether the compressed stream ended within it.
struct TInflated {
  std::vector<uint8_t> Bytes;
  bool Complete = false;
};
// Deflates the block at data whole, as a compression stream with these options would (the pieces
// aside: the answer is the whole packed data).
std::vector<uint8_t> DeflateBlock(const void* data, size_t size, const TDeflateOptions& options);
// Inflates up to `most` bytes of the compressed block at data. The room grows with what the data
// gives, never ahead of it: a few bytes that claim a huge size cost no more than they hold.
// Raises EDecompressionError for damaged data.
TInflated InflateBlock(const void* data, size_t size, size_t most, TZlibFraming framing = TZlibFraming::Zlib);
