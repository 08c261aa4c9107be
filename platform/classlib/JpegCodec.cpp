#include "platform/classlib/JpegCodec.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

// libjpeg's headers expect the standard C declarations to be in place.
#include <jerror.h>
#include <jpeglib.h>

namespace {
constexpr size_t kBufferSize = 4096;
constexpr int64_t kMaxPixelBytes = int64_t(256) << 20;

// The library's error exit jumps back to the phase that started the work; the phase functions
// below hold no object with a destructor, so the jump skips nothing that needs cleaning up.
struct TErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
};

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TErrorManager*>(info->err)->Jump, 1); }
void OutputMessage(j_common_ptr) {}  // warnings are not printed; the decoder checks what matters

void InitErrors(TErrorManager& errors) {
  jpeg_std_error(&errors.Base);
  errors.Base.error_exit = ErrorExit;
  errors.Base.output_message = OutputMessage;
}

[[noreturn]] void RaiseJpegError(int code) { throw EJPEG("JPEG error #" + std::to_string(code)); }

struct TSource {
  jpeg_source_mgr Base;
  TStream* Stream;
  bool HitEnd;
  JOCTET Buffer[kBufferSize];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* src = reinterpret_cast<TSource*>(info->src);
  int32_t count = 0;
  try {
    count = src->Stream->Read(src->Buffer, kBufferSize);
  } catch (const std::exception&) {
    count = 0;
  }
  if (count <= 0) {
    // A file that ends early gets an end marker so the library stops; the decoder then
    // reports the file as damaged.
    src->HitEnd = true;
    src->Buffer[0] = 0xFF;
    src->Buffer[1] = JPEG_EOI;
    count = 2;
  }
  src->Base.next_input_byte = src->Buffer;
  src->Base.bytes_in_buffer = static_cast<size_t>(count);
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  auto* src = reinterpret_cast<TSource*>(info->src);
  while (count > static_cast<long>(src->Base.bytes_in_buffer)) {
    count -= static_cast<long>(src->Base.bytes_in_buffer);
    FillInputBuffer(info);
  }
  if (count > 0) {
    src->Base.next_input_byte += count;
    src->Base.bytes_in_buffer -= static_cast<size_t>(count);
  }
}

struct TDestination {
  jpeg_destination_mgr Base;
  TStream* Stream;
  std::exception_ptr Failure;
  JOCTET Buffer[kBufferSize];
};

void Flush(j_compress_ptr info, size_t count) {
  auto* dest = reinterpret_cast<TDestination*>(info->dest);
  try {
    dest->Stream->WriteBuffer(dest->Buffer, static_cast<int32_t>(count));
  } catch (...) {
    dest->Failure = std::current_exception();
  }
  // Outside the handler: the error exit jumps, which must not leave a handler half done.
  if (dest->Failure) ERREXIT(info, JERR_FILE_WRITE);
  dest->Base.next_output_byte = dest->Buffer;
  dest->Base.free_in_buffer = kBufferSize;
}

void InitDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<TDestination*>(info->dest);
  dest->Base.next_output_byte = dest->Buffer;
  dest->Base.free_in_buffer = kBufferSize;
}
boolean EmptyOutputBuffer(j_compress_ptr info) {
  Flush(info, kBufferSize);
  return TRUE;
}
void TermDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<TDestination*>(info->dest);
  Flush(info, kBufferSize - dest->Base.free_in_buffer);
}

// The bytes the stream still holds after what the source has read ahead, or -1 when it cannot say.
int64_t BytesLeft(const TSource& source) {
  try {
    return int64_t(source.Base.bytes_in_buffer) +
           std::max<int64_t>(source.Stream->Size() - source.Stream->Position(), 0);
  } catch (const std::exception&) {
    return -1;
  }
}

// Whether the picture's blocks cannot all be in what is left of the file. Huffman coding spends at
// least one bit on every block's DC value, and every component must be coded, so a whole picture
// holds at least as many bits as all its components have blocks. Counting only the component with
// the fewest blocks would let a few kilobytes coding one small colour plane declare a picture
// sixteen times larger in the others, every pixel of which would then be made.
bool EndsEarly(const jpeg_decompress_struct& info, const TSource& source) {
  if (info.num_components <= 0) return false;
  int64_t blocks = 0;
  for (int i = 0; i < info.num_components; ++i)
    blocks += int64_t(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
  const int64_t left = BytesLeft(source);
  return left >= 0 && left * 8 < blocks;
}

// Phase one of decoding: header and output size. False when the library failed.
// A picture too large to hold is refused from its header: a progressive picture's start already
// takes memory for all of its coefficients. So is one whose file is too short to hold it: a few
// hundred bytes declaring a large progressive picture would otherwise clear hundreds of megabytes
// before its end is met.
bool StartDecoding(jpeg_decompress_struct& info, TErrorManager& errors, TSource& source, bool& tooLarge,
                   bool& tooShort) {
  if (setjmp(errors.Jump)) return false;
  jpeg_create_decompress(&info);
  info.src = &source.Base;
  jpeg_read_header(&info, TRUE);
  // Arithmetic coding is refused: it can code a block in a tiny fraction of a bit, so a hundred
  // bytes may declare a picture of any size with nothing to test it against, and nothing this
  // program writes or ships uses it.
  if (info.arith_code) ERREXIT(&info, JERR_ARITH_NOTIMPL);
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  const int64_t components = info.num_components == 1 ? 1 : 3;
  tooLarge = int64_t(info.image_width) * info.image_height * components > kMaxPixelBytes;
  tooShort = !tooLarge && EndsEarly(info, source);
  if (tooLarge || tooShort) return true;
  jpeg_start_decompress(&info);
  return true;
}

// Phase two: the rows, into a buffer sized from phase one. Once the file has ended the picture
// is damaged whatever follows, so the rows the library would make up are not asked for: a few
// bytes declaring a large picture cost no more than the bytes.
bool FinishDecoding(jpeg_decompress_struct& info, TErrorManager& errors, uint8_t* pixels, size_t stride,
                    const bool& hitEnd) {
  if (setjmp(errors.Jump)) return false;
  while (info.output_scanline < info.output_height && !hitEnd) {
    JSAMPROW row = pixels + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (!hitEnd) jpeg_finish_decompress(&info);
  return true;
}

bool Encode(jpeg_compress_struct& info, TErrorManager& errors, TDestination& dest, const TJpegPixels& pixels,
            const TJpegOptions& options) {
  if (setjmp(errors.Jump)) return false;
  jpeg_create_compress(&info);
  info.dest = &dest.Base;
  info.image_width = static_cast<JDIMENSION>(pixels.Width);
  info.image_height = static_cast<JDIMENSION>(pixels.Height);
  info.input_components = pixels.Grayscale ? 1 : 3;
  info.in_color_space = pixels.Grayscale ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.Quality, TRUE);
  if (options.Progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = size_t(pixels.Width) * info.input_components;
  while (info.next_scanline < info.image_height) {
    auto row = const_cast<JSAMPROW>(pixels.Pixels.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}
}  // namespace

TJpegPixels JpegDecode(TStream& stream) {
  TErrorManager errors;
  InitErrors(errors);
  jpeg_decompress_struct info{};
  info.err = &errors.Base;
  auto source = std::make_unique<TSource>();
  source->Base.init_source = InitSource;
  source->Base.fill_input_buffer = FillInputBuffer;
  source->Base.skip_input_data = SkipInputData;
  source->Base.resync_to_restart = jpeg_resync_to_restart;
  source->Base.term_source = TermSource;
  source->Base.bytes_in_buffer = 0;
  source->Base.next_input_byte = nullptr;
  source->Stream = &stream;
  source->HitEnd = false;

  TJpegPixels result;
  bool tooLarge = false, tooShort = false;
  bool ok = StartDecoding(info, errors, *source, tooLarge, tooShort);
  if (ok && (tooLarge || tooShort || source->HitEnd)) {
    // A file found short before the rows are made is damaged, whatever the rows would be.
    jpeg_destroy_decompress(&info);
    RaiseJpegError(tooLarge ? JERR_IMAGE_TOO_BIG : JWRN_JPEG_EOF);
  }
  if (ok) {
    result.Width = static_cast<int32_t>(info.output_width);
    result.Height = static_cast<int32_t>(info.output_height);
    result.Grayscale = info.output_components == 1;
    const int64_t bytes = int64_t(result.Width) * result.Height * info.output_components;
    if (bytes > kMaxPixelBytes) {
      jpeg_destroy_decompress(&info);
      RaiseJpegError(JERR_IMAGE_TOO_BIG);
    }
    result.Pixels.resize(static_cast<size_t>(bytes));
    ok = FinishDecoding(info, errors, result.Pixels.data(), size_t(result.Width) * info.output_components,
                        source->HitEnd);
  }
  const int code = errors.Base.msg_code;
  jpeg_destroy_decompress(&info);
  if (!ok) RaiseJpegError(code);
  if (source->HitEnd) RaiseJpegError(JWRN_JPEG_EOF);
  // Give back what was read ahead, so that data after the picture can still be read.
  stream.Seek(-static_cast<int64_t>(source->Base.bytes_in_buffer), soCurrent);
  return result;
}

void JpegEncode(TStream& stream, const TJpegPixels& pixels, const TJpegOptions& options) {
  if (pixels.Width <= 0 || pixels.Height <= 0) RaiseJpegError(JERR_EMPTY_IMAGE);
  TErrorManager errors;
  InitErrors(errors);
  jpeg_compress_struct info{};
  info.err = &errors.Base;
  auto dest = std::make_unique<TDestination>();
  dest->Base.init_destination = InitDestination;
  dest->Base.empty_output_buffer = EmptyOutputBuffer;
  dest->Base.term_destination = TermDestination;
  dest->Stream = &stream;
  const bool ok = Encode(info, errors, *dest, pixels, options);
  const int code = errors.Base.msg_code;
  jpeg_destroy_compress(&info);
  if (dest->Failure) std::rethrow_exception(dest->Failure);
  if (!ok) RaiseJpegError(code);
}
