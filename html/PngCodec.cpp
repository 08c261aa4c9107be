/*
 * Loads and saves PNG pictures as a bitmap that also keeps its file's chunks in a list. Loading
 * checks the signature, reads and CRC-checks the chunks, joins the IDAT data into one chunk and
 * then runs AfterLoad on the list, gamma first, because the IDAT step inflates, unfilters and
 * stores the pixels through the gamma table. Saving puts the current pixels into FDib, completes
 * the list, and has the header, palette, transparency and data chunks rebuild their bytes from
 * that DIB as they are written. Chunks find the picture and one another through the list that owns
 * them. Format errors end in RaisePng, which throws EPNGImageException.
 */
#include "html/PngCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>

#include "html/Dither.h"
#include "platform/classlib/Picture.h"
#include "platform/classlib/PngFilters.h"
#include "platform/gdi/BitmapLimits.h"
#include "platform/runtime/Compression.h"

namespace {

const char* const TextSignature = "Invalid Portable Graphics Network image, it has an invalid file header.";
const char* const TextUnknownCritical =
    "The currently being loaded image contains critical(s) chunk(s) not reconized by the decoder.";
const char* const TextCrc = "Can't read the PNG image, it has corrupted data. ";
const char* const TextNoHeader =
    "This PNG image is invalid, the IHDR chunk is either not present or it isn't the first chunk.";
const char* const TextNoData = "The current image being loaded has no data and could not be loaded.";
const char* const TextColorType = "Could not read the image because it has an unknown color type.";
const char* const TextInterlace = "The image has an unknown interlace method.";
const char* const TextFilter = "The image could not be loaded because it uses an unknown set of filter types.";
const char* const TextNoPalette = "The current image requeries a palette but it is not avaliable.";
const char* const TextPalette = "The current image being loaded has an invalid palette!";
const char* const TextChunkIndex = "The chunk index especified is out of the range.";
const char* const TextForeignChunk =
    "The especified chunk is not inside the chunk list containing the method being used. The funcion could not "
    "be completed.";
// Refusals of pictures no page needs and no memory holds.
const char* const TextSize = "The image has an invalid size.";

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// 2^26 is 67,108,864 pixels, as in 8192 x 8192. The test against it uses ">", so exactly that many
// still pass.
constexpr int64_t MaxPixels = int64_t(1) << 26;

[[noreturn]] void RaisePng(const char* text) {
  throw EPNGImageException(std::string("Portable Network Graphics format handler error\r\n\r\n") + text);
}

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void WriteBigEndian(TStream& s, uint32_t v) {
  uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  s.WriteBuffer(b, 4);
}

// Makes the chunk object for a four-byte type; type needs no terminating zero because only four
// bytes are compared and copied. An unregistered type gives nullptr, and the caller decides
// whether that is an error or becomes a plain TChunk.
std::unique_ptr<TChunk> NewChunk(const char* type, TChunkList* list) {
  struct Row {
    const char* Type;
    std::function<std::unique_ptr<TChunk>(TChunkList*)> Make;
  };
  static const Row registry[] = {
      {"IEND", [](TChunkList* l) { return std::make_unique<TChunkIEND>(l); }},
      {"IHDR", [](TChunkList* l) { return std::make_unique<TChunkIHDR>(l); }},
      {"gAMA", [](TChunkList* l) { return std::make_unique<TChunkGAMA>(l); }},
      {"IDAT", [](TChunkList* l) { return std::make_unique<TChunkIDAT>(l); }},
      {"PLTE", [](TChunkList* l) { return std::make_unique<TChunkPLTE>(l); }},
      {"tEXt", [](TChunkList* l) { return std::make_unique<TChunkTEXT>(l); }},
      {"tRNS", [](TChunkList* l) { return std::make_unique<TChunkTRNS>(l); }},
  };
  for (const Row& r : registry) {
    if (std::memcmp(r.Type, type, 4) == 0) {
      auto chunk = r.Make(list);
      chunk->SetType(type);
      return chunk;
    }
  }
  return nullptr;
}

// Creates a registered chunk and gives it to the list, at the end when index is negative. The cast
// is unchecked, so T must be the class the registry makes for type, or a base of it. The returned
// pointer stays valid while the list holds the chunk, since inserting moves only the owning
// pointers.
template <typename T>
T* AddChunk(TChunkList& list, const char* type, int32_t index = -1) {
  auto chunk = NewChunk(type, &list);
  T* result = static_cast<T*>(chunk.get());
  if (index < 0)
    list.Add(std::move(chunk));
  else
    list.Insert(index, std::move(chunk));
  return result;
}

// Computes a * b / c rounded to nearest for a positive c, with the product in 64 bits so that it
// cannot overflow. MulDiv(1, 255, 3) is (255 + 1) / 3 = 85, the second grey of a 2-bit picture.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  int64_t p = int64_t(a) * b;
  return static_cast<int32_t>((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

}  // namespace

// Advances a running CRC-32 register, one table lookup per byte. It neither sets the start value
// nor complements the result: callers pass 0xFFFFFFFF first, may chain calls (type, then data),
// and invert at the end.
uint32_t PngCrc(uint32_t crc, const uint8_t* data, size_t count) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < count; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// ---- chunks ----

void TChunk::SetType(const char* type) { std::memcpy(FType, type, 4); }

TPNGImage& TChunk::Image() const { return *FOwner->Owner(); }

// Copies bytes and type but not the owner, so a copied chunk goes on working with the picture of
// its own list.
void TChunk::AssignChunk(const TChunk& source) {
  FData = source.FData;
  std::memcpy(FType, source.FType, 4);
}

// Writes length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data. Overrides that rebuild FData must do so before calling this.
void TChunk::WriteToStream(TStream& stream) {
  if (FType[3] & 0x20) return;  // safe-to-copy chunks are not written
  WriteBigEndian(stream, static_cast<uint32_t>(FData.size()));
  stream.WriteBuffer(FType, 4);
  if (!FData.empty()) stream.WriteBuffer(FData.data(), static_cast<int32_t>(FData.size()));
  uint32_t crc = PngCrc(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(FType), 4);
  crc = PngCrc(crc, FData.data(), FData.size());
  WriteBigEndian(stream, ~crc);
}

TChunkIHDR::TChunkIHDR(TChunkList* list) : TChunk(list) { FData.assign(13, 0); }
uint32_t TChunkIHDR::Width() const { return BigEndian(&FData[0]); }
uint32_t TChunkIHDR::Height() const { return BigEndian(&FData[4]); }

// The header is rebuilt from the pixels being saved, since they need not have the loaded file's
// format: a 2-bit picture is held with 4 bits and is written as a 4-bit palette image. Up to 8
// bits gives colour type 3, anything else 8-bit samples of colour type 2. The three zeros are
// compression, filter method and no interlace, so an interlaced file is saved plain.
void TChunkIHDR::WriteToStream(TStream& stream) {
  const TDibData& dib = Image().WorkingDib();
  FData.clear();
  PutBigEndian(FData, static_cast<uint32_t>(dib.Width));
  PutBigEndian(FData, static_cast<uint32_t>(dib.Height));
  bool palette = dib.BitCount <= 8;
  FData.push_back(palette ? static_cast<uint8_t>(dib.BitCount) : 8);
  FData.push_back(palette ? 3 : 2);
  FData.insert(FData.end(), {0, 0, 0});
  TChunk::WriteToStream(stream);
}

TChunkGAMA::TChunkGAMA(TChunkList* list) : TChunk(list) {
  FData = {0, 0, 0, 1};
  for (int i = 0; i < 256; ++i) Decode[i] = Encode[i] = static_cast<uint8_t>(i);
}

uint32_t TChunkGAMA::Gamma() const { return FData.size() >= 4 ? BigEndian(FData.data()) : 0; }

// Builds the table applied to samples on loading (Decode) and its approximate inverse for saving
// (Encode). A stored 45455 gives an exponent of almost 1 and leaves colours as they are; a stored
// 100000 gives 1 / 2.2, which turns 128 into 186.
void TChunkGAMA::AfterLoad() {
  for (int i = 0; i < 256; ++i) Decode[i] = Encode[i] = static_cast<uint8_t>(i);
  // A gamma of 0 has no meaning; such a chunk leaves the colours as they are.
  double g = Gamma() / 100000.0;
  if (g <= 0) return;
  for (int i = 0; i < 256; ++i) {
    double v = 255.0 * std::pow(i / 255.0, 1.0 / (g * 2.2));
    Decode[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::nearbyint(v)), 0, 255));
  }
  // Where several inputs share one output, the highest input wins. Outputs that no input reaches
  // keep the identity value set above: at gamma 1.0 input 1 already decodes to 21, so Encode[1] to
  // Encode[20] stay unchanged.
  for (int i = 0; i < 256; ++i) Encode[Decode[i]] = static_cast<uint8_t>(i);
}

// The tables are copied too, because AfterLoad does not run on a chunk copied by Assign.
void TChunkGAMA::AssignChunk(const TChunk& source) {
  TChunk::AssignChunk(source);
  if (auto* g = dynamic_cast<const TChunkGAMA*>(&source)) {
    std::memcpy(Decode, g->Decode, 256);
    std::memcpy(Encode, g->Encode, 256);
  }
}

// Colors holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the chunk wants red
// first. Entries pass through Encode to undo the gamma applied on loading. A picture without a
// colour table writes no chunk.
void TChunkPLTE::WriteToStream(TStream& stream) {
  const TDibData& dib = Image().WorkingDib();
  if (dib.Colors.empty()) return;
  const TChunkGAMA* gamma = FOwner->First<TChunkGAMA>();
  FData.clear();
  for (uint32_t c : dib.Colors) {
    uint8_t rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    for (uint8_t v : rgb) FData.push_back(gamma ? gamma->Encode[v] : v);
  }
  TChunk::WriteToStream(stream);
}

// Written for true-colour pictures only. A TColor has red in its low byte, and each component
// takes two bytes with the high one 0: 0x0080FF becomes 0, 255, 0, 128, 0, 0.
void TChunkTRNS::WriteToStream(TStream& stream) {
  TPNGImage& image = Image();
  if (image.WorkingDib().BitCount <= 8) return;
  uint32_t c = image.TransparentColor();
  FData = {0, uint8_t(c), 0, uint8_t(c >> 8), 0, uint8_t(c >> 16)};
  TChunk::WriteToStream(stream);
}

// ---- decoding ----

namespace {

struct TPngLayout {
  uint32_t Width, Height;
  uint8_t Depth, ColorType;
  size_t Distance;
  // Bytes of one row of w pixels without its filter byte. Depths below 8 round up to a whole byte:
  // 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The 64-bit product keeps wide rows from
  // overflowing.
  size_t RowBytes(uint32_t w) const {
    uint64_t bits = uint64_t(w) * Depth;
    switch (ColorType) {
      case 0:
      case 3:
        return static_cast<size_t>((bits + 7) / 8);
      case 2:
        return static_cast<size_t>(3 * bits / 8);
      case 4:
        return static_cast<size_t>(2 * bits / 8);
      default:
        return static_cast<size_t>(4 * bits / 8);
    }
  }
  // Depths the pixel code can unpack for each colour type. Rows of another depth are still read
  // and counted by DecodeRows, but none of their pixels are stored.
  bool Supported() const {
    switch (ColorType) {
      case 0:
        return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8 || Depth == 16;
      case 3:
        return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8;
      default:
        return Depth == 8 || Depth == 16;
    }
  }
};

// Writes one palette index into a scan line and keeps its neighbours' bits. The leftmost pixel
// sits in the highest bits: with 1 bit, x = 10 is bit 5 of byte 1; with 4 bits, an even x is the
// high nibble.
void SetIndex(uint8_t* row, uint16_t bitCount, uint32_t x, uint8_t v) {
  switch (bitCount) {
    case 1:
      row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8)));
      break;
    case 4: {
      int shift = x % 2 ? 0 : 4;
      row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0x0F << shift)) | ((v & 0x0F) << shift));
      break;
    }
    default:
      row[x] = v;
  }
}

// Reads sample i of a row with one sample per pixel. For 16 bits only the high byte, which comes
// first, is used. Smaller depths are unpacked from the high bits down: depth 2 and i = 1 shift the
// byte right by 4 and mask with 3.
uint8_t Sample(const uint8_t* row, uint32_t i, uint8_t depth) {
  if (depth >= 8) return row[i * (depth / 8)];
  uint32_t bit = i * depth;
  return static_cast<uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
}

// Stores pixel i of a decoded row at column x of the picture's scan line `line`.
void StorePixel(uint8_t* line, uint16_t bitCount, const TPngLayout& l, const uint8_t* row, uint32_t i, uint32_t x,
                const uint8_t* gamma) {
  // Bytes per sample; 0 for depths below 8, which only the branch using Sample can have.
  const size_t step = l.Depth / 8;
  switch (l.ColorType) {
    case 0:
    case 3: {
      uint8_t v = Sample(row, i, l.Depth);
      // A 2-bit index v is stored as 5 * v, its two bits repeated in the nibble: 2 becomes 10.
      // MakePalette repeats the four colours four times, so entry 10 is colour 2 again. The two
      // places must change together.
      SetIndex(line, bitCount, x, l.Depth == 2 ? static_cast<uint8_t>(5 * v) : v);
      break;
    }
    case 4:
      // Grey with alpha keeps the grey byte and drops the alpha. Gamma is not applied to indexes
      // here, because MakePalette has already put it into the colour table.
      SetIndex(line, bitCount, x, row[i * 2 * step]);
      break;
    default: {
      size_t channels = l.ColorType == 2 ? 3 : 4;
      const uint8_t* p = row + i * channels * step;
      uint8_t* out = line + 3 * size_t(x);
      // The scan line wants blue, green, red, while the file has red first. With 16-bit samples
      // the offsets land on high bytes, and an alpha sample is passed over.
      out[0] = gamma[p[2 * step]];
      out[1] = gamma[p[step]];
      out[2] = gamma[p[0]];
    }
  }
}

// The colour table of a grey or palette picture of bitCount bits.
std::vector<TPaletteColor> MakePalette(uint16_t bitCount, const TPngLayout& l, const TChunkPLTE* plte,
                                       const uint8_t* gamma) {
  std::vector<TPaletteColor> colors;
  if (l.ColorType == 3) {
    if (!plte) RaisePng(TextNoPalette);
    const auto& d = plte->Data();
    if (d.size() % 3 != 0 || d.size() > 768) RaisePng(TextPalette);
    for (size_t k = 0; k + 2 < d.size(); k += 3) colors.push_back({gamma[d[k]], gamma[d[k + 1]], gamma[d[k + 2]]});
  } else {
    // Greys are spread evenly from 0 to 255: depth 4 gives 16 entries 17 apart. Samples of 16 bits
    // are cut to their high byte, hence 256 entries.
    int32_t n = l.Depth == 16 ? 256 : 1 << l.Depth;
    for (int32_t k = 0; k < n; ++k) {
      uint8_t v = gamma[MulDiv(k, 255, n - 1)];
      colors.push_back({v, v, v});
    }
  }
  if (l.Depth == 2 && colors.size() < 16) {
    // Stored as a 4-bit picture: its first four colours, four times over.
    TPaletteColor four[4] = {};
    std::copy_n(colors.begin(), std::min<size_t>(colors.size(), 4), four);
    colors.clear();
    for (int k = 0; k < 4; ++k) colors.insert(colors.end(), four, four + 4);
  }
  // Indexes beyond the palette read black rather than outside the table.
  colors.resize(size_t(1) << bitCount, TPaletteColor{0, 0, 0});
  return colors;
}

// One pass of the picture's rows: Adam7 has seven, a plain picture one of every row and column.
struct TPass {
  uint32_t Row, Col, RowStep, ColStep;
};
// Each entry is first row, first column, row step, column step: {4, 0, 8, 4} starts at row 4,
// column 0 and takes every eighth row and every fourth column.
constexpr TPass Adam7[] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                           {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
constexpr TPass WholePicture[] = {{0, 0, 1, 1}};

std::span<const TPass> PassesOf(bool interlaced) {
  return interlaced ? std::span<const TPass>(Adam7) : std::span<const TPass>(WholePicture);
}

// Pixels of a row of the pass, and its rows; 0 when the pass misses the picture.
uint32_t PassPixels(const TPass& pass, uint32_t width) {
  // Rounds up to count a partial last step. In the pass starting at column 4 with step 8, a width
  // of 13 gives (9 + 7) / 8 = 2 pixels, at columns 4 and 12. The test before it keeps the unsigned
  // subtraction from wrapping.
  return pass.Col >= width ? 0 : (width - pass.Col + pass.ColStep - 1) / pass.ColStep;
}
uint32_t PassRows(const TPass& pass, uint32_t height) {
  return pass.Row >= height ? 0 : (height - pass.Row + pass.RowStep - 1) / pass.RowStep;
}

// Deflate gives at most 1032 bytes for each byte of its data (a match of 258 bytes coded in two
// bits), so data of n bytes holds no more than this many inflated bytes.
uint64_t MostInflated(size_t compressed) { return 1032 * (uint64_t(compressed) + 1); }

// The picture rows that `bytes` inflated bytes reach, each pass row taking its filter byte too:
// every row when they hold the whole picture, else the rows down to the last one they touch.
uint32_t RowsReached(const TPngLayout& l, bool interlaced, uint64_t bytes) {
  uint32_t reached = 0;
  for (const TPass& pass : PassesOf(interlaced)) {
    const uint32_t pixels = PassPixels(pass, l.Width), rows = PassRows(pass, l.Height);
    if (pixels == 0 || rows == 0) continue;
    const uint64_t rowBytes = l.RowBytes(pixels) + 1;
    const auto fit = static_cast<uint32_t>(std::min<uint64_t>(rows, bytes / rowBytes));
    // The last whole row of this pass lies at Row + (fit - 1) * RowStep, and 1 more makes it a
    // height. Two rows of the first interlaced pass are rows 0 and 8, so 9 rows are needed. The
    // maximum keeps what earlier passes reached.
    if (fit > 0) reached = std::max(reached, pass.Row + (fit - 1) * pass.RowStep + 1);
    if (fit < rows) return reached;
    bytes -= uint64_t(rows) * rowBytes;
  }
  return l.Height;
}

// Reads the rows through the inflating stream, undoes their filters and stores their pixels in
// the picture's scan lines (of bitCount bits), row by row, until the picture is whole or the data
// ends; `progress` hears of each row stored (pass -1) or of each pass of an interlaced picture.
// Answers the number of rows stored.
uint64_t DecodeRows(TStream& rows, TPNGImage& image, uint16_t bitCount, const TPngLayout& l, bool interlaced,
                    const uint8_t* gamma, const std::function<void(int32_t pass, uint32_t row)>& progress) {
  const auto height = static_cast<uint32_t>(image.Height());
  uint64_t stored = 0;
  int32_t index = 0;
  for (const TPass& pass : PassesOf(interlaced)) {
    const int32_t p = index++;
    const uint32_t pixels = PassPixels(pass, l.Width);
    if (pixels == 0 || PassRows(pass, l.Height) == 0) continue;
    const size_t length = l.RowBytes(pixels);
    // Byte 0 of each buffer is the filter type, the pixels follow. The row above the first one
    // counts as zeros, and this starts afresh for every pass, because a pass is filtered as a
    // picture of its own.
    std::vector<uint8_t> row(length + 1), prior(length + 1, 0);
    for (uint32_t y = pass.Row; y < l.Height; y += pass.RowStep) {
      // Data that ends before the picture does gives the rows read so far.
      if (y >= height || rows.Read(row.data(), static_cast<int32_t>(length + 1)) < static_cast<int32_t>(length + 1))
        return stored;
      if (!PngUnfilterRow(row[0], row.data() + 1, prior.data() + 1, length, l.Distance)) RaisePng(TextFilter);
      if (l.Supported()) {
        auto* line = static_cast<uint8_t*>(image.ScanLine(static_cast<int32_t>(y)));
        for (uint32_t i = 0; i < pixels; ++i)
          StorePixel(line, bitCount, l, row.data() + 1, i, pass.Col + i * pass.ColStep, gamma);
      }
      // The row just unfiltered becomes the one above the next. The old buffer is reused and
      // wholly overwritten by the next read.
      std::swap(row, prior);
      ++stored;
      if (!interlaced) progress(-1, y);
    }
    if (interlaced) progress(p, 0);
  }
  return stored;
}

}  // namespace

// Turns the joined IDAT data into pixels. It relies on LoadFromStream having made sure of a
// 13-byte header at the front of the list and on gAMA chunks having built their tables. Type,
// interlace and size are checked before the bitmap is touched.
void TChunkIDAT::AfterLoad() {
  TPNGImage& image = Image();
  const TChunkIHDR* ihdr = FOwner->First<TChunkIHDR>();
  TPngLayout l{ihdr->Width(), ihdr->Height(), ihdr->BitDepth(), ihdr->ColorType(), 1};
  if (l.ColorType != 0 && l.ColorType != 2 && l.ColorType != 3 && l.ColorType != 4 && l.ColorType != 6)
    RaisePng(TextColorType);
  if (ihdr->Interlace() > 1) RaisePng(TextInterlace);
  const bool grey = l.ColorType == 0 || l.ColorType == 3 || l.ColorType == 4;
  // Bits per pixel of the bitmap: depth 1 stays 1, depths 2 and 4 become 4, depths 8 and 16 become
  // 8. Colour types 2 and 6 take 24 whatever their depth.
  const uint16_t bitCount = !grey ? 24 : l.Depth == 1 ? 1 : l.Depth <= 4 ? 4 : 8;
  // A picture no bitmap could hold is refused before any pixel memory is taken. Both sides may be
  // anything up to 2^32 - 1: their product is taken without a sign.
  if (uint64_t(l.Width) * l.Height > MaxPixels || l.Depth == 0 || l.Depth > 16 ||
      !BitmapSizeAccepted(l.Width, l.Height, bitCount))
    RaisePng(TextSize);
  uint8_t identity[256];
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  const TChunkGAMA* gama = FOwner->First<TChunkGAMA>();
  const uint8_t* gamma = gama ? gama->Decode : identity;
  // Distance is how many bytes back the filters find the same sample of the pixel to the left: 6
  // for 16-bit colour, 8 with alpha. Pixels smaller than a byte use 1.
  switch (l.ColorType) {
    case 0:
    case 3:
      l.Distance = std::max(1, l.Depth / 8);
      break;
    case 2:
      l.Distance = std::max(1, 3 * l.Depth / 8);
      break;
    case 4:
      l.Distance = std::max(1, 2 * l.Depth / 8);
      break;
    default:
      l.Distance = std::max(1, 4 * l.Depth / 8);
  }

  // The picture is made at its declared size, less the rows its data could never reach: data of a
  // few bytes that declares a huge picture costs what the data holds, not what it declares.
  const bool interlaced = ihdr->Interlace() == 1;
  // For example, 2 bytes of data can give at most 1032 * 3 = 3096 bytes. A 1000 x 1000 picture of
  // 8-bit colour needs 3001 for each row with its filter byte, so its bitmap gets one row.
  const uint32_t rows = RowsReached(l, interlaced, MostInflated(FData.size()));
  if (rows == 0) RaisePng(TextCrc);
  // Clears the pixels but leaves the chunk list alone, since Assign replaces chunks only when its
  // source is a TPNGImage. The list must survive here: ihdr, gama and this chunk's own FData are
  // still in use.
  image.Assign(nullptr);
  image.SetPixelFormat(bitCount == 1 ? pf1bit : bitCount == 4 ? pf4bit : bitCount == 8 ? pf8bit : pf24bit);
  image.SetSize(static_cast<int32_t>(l.Width), static_cast<int32_t>(rows));
  if (grey) image.SetPalette(CreatePaletteOf(MakePalette(bitCount, l, FOwner->First<TChunkPLTE>(), gamma)));

  TMemoryStream packed;
  if (!FData.empty()) packed.WriteBuffer(FData.data(), static_cast<int32_t>(FData.size()));
  // Writing left the position at the end; inflating has to start at the first byte.
  packed.SetPosition(0);
  TDecompressionStream inflating(packed);
  const TRect whole = Rect(0, 0, static_cast<int32_t>(l.Width), static_cast<int32_t>(l.Height));
  uint64_t stored = 0;
  try {
    stored = DecodeRows(inflating, image, bitCount, l, interlaced, gamma, [&](int32_t pass, uint32_t row) {
      if (pass >= 0) {
        // The seven passes are numbered 0 to 6, so dividing by 6 reports 0 for the first, 50 for
        // the fourth and 100 for the last.
        image.Progress(psRunning, static_cast<uint8_t>(100 * pass / 6), true, whole, "Drawing...");
      } else {
        const auto done = static_cast<int32_t>(row) + 1;
        image.Progress(psRunning, static_cast<uint8_t>(int64_t(done) * 100 / l.Height), true,
                       Rect(0, done - 1, whole.right, done), "Drawing...");
      }
    });
  } catch (const EDecompressionError&) {
    RaisePng(TextCrc);
  }
  // Data that holds not one row is no picture.
  if (stored == 0) RaisePng(TextCrc);
}

// ---- chunk list ----

TChunk* TChunkList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) RaisePng(TextChunkIndex);
  return FItems[index].get();
}

// The chunk is taken out before it is put back, so `to` is its final index in either direction: in
// A B C D, Move(0, 2) gives B C A D and Move(3, 1) gives A D B C.
void TChunkList::Move(int32_t from, int32_t to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count()) RaisePng(TextChunkIndex);
  auto chunk = std::move(FItems[from]);
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, std::move(chunk));
}

TChunk* TChunkList::Add(std::unique_ptr<TChunk> chunk) {
  FItems.push_back(std::move(chunk));
  return FItems.back().get();
}

// An index outside the list is clamped instead of refused: a negative one inserts at the front,
// one past the end appends. The list owns the chunk and answers a plain pointer to it.
TChunk* TChunkList::Insert(int32_t index, std::unique_ptr<TChunk> chunk) {
  index = std::clamp(index, 0, Count());
  return FItems.insert(FItems.begin() + index, std::move(chunk))->get();
}

int32_t TChunkList::IndexOfType(const char* type) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (std::memcmp(FItems[i]->Type().data(), type, 4) == 0) return i;
  return -1;
}

// Destroys the chunk as well, so the caller's pointer must not be used afterwards. A chunk that is
// not in this list raises.
void TChunkList::Remove(TChunk* chunk) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [chunk](const auto& c) { return c.get() == chunk; });
  if (it == FItems.end()) RaisePng(TextForeignChunk);
  FItems.erase(it);
}

// ---- the picture ----

TPNGImage::TPNGImage() { Reset(); }

// Sets up the smallest list, IHDR, IDAT and IEND, and drops the working DIB. Bytes 8 and 9 of the
// header are bit depth and colour type; they exist because the IHDR constructor makes 13 bytes.
// The bitmap's own pixels are not changed here.
void TPNGImage::Reset() {
  FChunks.Clear();
  auto* ihdr = AddChunk<TChunkIHDR>(FChunks, "IHDR");
  ihdr->Data()[8] = 2;
  ihdr->Data()[9] = 3;
  AddChunk<TChunk>(FChunks, "IDAT");
  AddChunk<TChunk>(FChunks, "IEND");
  FDib = TDibData();
}

// Reads one chunk and adds it to the list after its length and CRC have been checked. A stream
// that ends inside the chunk raises EReadError, which LoadFromStream turns into the corrupted-data
// message.
void TPNGImage::ReadChunk(TStream& stream) {
  uint8_t head[8];
  stream.ReadBuffer(head, 8);
  uint32_t length = BigEndian(head);
  char type[4];
  std::memcpy(type, head + 4, 4);
  auto chunk = NewChunk(type, &FChunks);
  if (!chunk) {
    // A capital first letter, with bit 0x20 clear, marks a chunk the decoder must understand.
    // Other unknown chunks are kept as plain TChunk objects.
    if (!(type[0] & 0x20)) RaisePng(TextUnknownCritical);
    chunk = std::make_unique<TChunk>(&FChunks);
    chunk->SetType(type);
  }
  // The length is checked against what the stream holds before any memory is taken for it.
  if (int64_t(length) > stream.Size() - stream.Position()) RaisePng(TextCrc);
  chunk->Data().assign(length, 0);
  if (length > 0) stream.ReadBuffer(chunk->Data().data(), static_cast<int32_t>(length));
  uint8_t crcBytes[4];
  stream.ReadBuffer(crcBytes, 4);
  uint32_t crc = PngCrc(PngCrc(0xFFFFFFFFu, head + 4, 4), chunk->Data().data(), length);
  if (~crc != BigEndian(crcBytes)) RaisePng(TextCrc);
  // The header accessors read fixed offsets of the data, so a header of any other length is
  // refused before it enters the list.
  if (std::memcmp(type, "IHDR", 4) == 0 && length != 13) RaisePng(TextNoHeader);
  // The compressed stream may be cut at any byte over several IDAT chunks. Later ones are appended
  // to the first, so AfterLoad runs once on the whole stream.
  if (auto* idat = FChunks.First<TChunkIDAT>(); idat && std::memcmp(type, "IDAT", 4) == 0) {
    idat->Data().insert(idat->Data().end(), chunk->Data().begin(), chunk->Data().end());
    return;
  }
  FChunks.Add(std::move(chunk));
}

void TPNGImage::LoadFromStream(TStream& stream) {
  Reset();
  // The default chunks must go: otherwise the file's IDAT data would be appended to the default
  // chunk, and the default IHDR would satisfy the header test below for a file without one.
  FChunks.Clear();
  uint8_t sig[8] = {};
  // Read rather than ReadBuffer, so a stream shorter than 8 bytes also gets the invalid-header
  // message.
  if (stream.Read(sig, 8) != 8 || std::memcmp(sig, Signature, 8) != 0) RaisePng(TextSignature);
  try {
    // Stops after IEND and leaves whatever follows it in the stream. A file that ends without IEND
    // is accepted.
    while (stream.Position() < stream.Size()) {
      ReadChunk(stream);
      if (FChunks.Count() > 0 && FChunks.Item(FChunks.Count() - 1)->Type() == "IEND") break;
    }
  } catch (const EReadError&) {
    RaisePng(TextCrc);
  }
  if (FChunks.Count() == 0 || FChunks.Item(0)->Type() != "IHDR") RaisePng(TextNoHeader);
  if (!FChunks.First<TChunkIDAT>()) RaisePng(TextNoData);
  // Gamma chunks go first wherever they stand in the file, because the IDAT chunk reads their
  // Decode table while it stores pixels.
  for (int32_t i = 0; i < FChunks.Count(); ++i)
    if (FChunks.Item(i)->Type() == "gAMA") FChunks.Item(i)->AfterLoad();
  for (int32_t i = 0; i < FChunks.Count(); ++i)
    if (FChunks.Item(i)->Type() != "gAMA") FChunks.Item(i)->AfterLoad();
  SetTransparent(false);
  const auto* ihdr = FChunks.First<TChunkIHDR>();
  if (const TChunkTRNS* trns = FChunks.First<TChunkTRNS>();
      trns && ihdr->ColorType() == 2 && trns->Data().size() >= 6) {
    const auto& d = trns->Data();
    // Each component is a two-byte value. A 16-bit picture keeps high bytes, so the first is
    // taken; an 8-bit one has its value in the second. The bytes 0, 255, 0, 128, 0, 0 at depth 8
    // give 0x0080FF, red in the low byte.
    int hi = ihdr->BitDepth() == 16 ? 0 : 1;
    SetTransparentColor(static_cast<TColor>(d[hi] | (d[2 + hi] << 8) | (d[4 + hi] << 16)));
    SetTransparent(true);
  }
}

// Gives the pixels in a format the chunk writers handle. Any depth other than 1, 4, 8 or 24 goes
// through a 24-bit copy, so this picture keeps its own format.
TDibData TPNGImage::Dib() {
  if (Empty()) return TDibData();
  TDibData dib = BitmapToDib(*this);
  if (dib.BitCount == 1 || dib.BitCount == 4 || dib.BitCount == 8 || dib.BitCount == 24) return dib;
  TBitmap colors;
  colors.Assign(this);
  colors.SetPixelFormat(pf24bit);
  return BitmapToDib(colors);
}

// Passes the pixels through a BMP in memory. The base class's loader is named explicitly, since
// this class's LoadFromStream expects a PNG signature.
void TPNGImage::SetDib(const TDibData& dib) {
  TMemoryStream bmp;
  WriteBmp(bmp, dib);
  bmp.SetPosition(0);
  TBitmap::LoadFromStream(bmp);
}

// Another PNG hands over its chunks and filter set along with its pixels. Any other source,
// nullptr included, changes the pixels only.
void TPNGImage::Assign(TPersistent* source) {
  if (auto* png = dynamic_cast<TPNGImage*>(source)) {
    FChunks.Clear();
    for (int32_t i = 0; i < png->FChunks.Count(); ++i) {
      const TChunk* from = png->FChunks.Item(i);
      std::string type = from->Type();
      auto chunk = NewChunk(type.c_str(), &FChunks);
      if (!chunk) chunk = std::make_unique<TChunk>(&FChunks);
      chunk->AssignChunk(*from);
      FChunks.Add(std::move(chunk));
    }
    FFilterSet = png->FFilterSet;
  }
  TBitmap::Assign(source);
}

// ---- encoding ----

namespace {

// Scores a filtered row by how many bytes repeat each of the four before them.
int32_t RowScore(const std::vector<uint8_t>& row) {
  // Counting begins at the fifth byte, so a run of n equal bytes scores n - 4 and shorter rows
  // score 0. Six zeros score 2.
  if (row.size() < 5) return 0;
  int32_t score = 0;
  for (size_t k = 4; k < row.size(); ++k)
    if (row[k] == row[k - 1] && row[k] == row[k - 2] && row[k] == row[k - 3] && row[k] == row[k - 4]) ++score;
  return score;
}

std::vector<uint8_t> FilterRow(int type, const std::vector<uint8_t>& raw, const std::vector<uint8_t>& prior,
                               size_t distance) {
  std::vector<uint8_t> out(raw.size());
  PngFilterRow(static_cast<uint8_t>(type), raw.data(), prior.data(), out.data(), raw.size(), distance);
  return out;
}

}  // namespace

// Rebuilds FData from the picture, replacing the compressed data that was loaded. Each row is
// packed, filtered and put behind its filter byte, and all rows are then deflated as one stream.
void TChunkIDAT::WriteToStream(TStream& stream) {
  TPNGImage& image = Image();
  const TDibData& dib = image.WorkingDib();
  const TChunkGAMA* gamma = FOwner->First<TChunkGAMA>();
  bool palette = dib.BitCount <= 8;
  size_t distance = palette ? 1 : 3;
  // Bytes of a row without the DIB's padding: 10 pixels of 4 bits take (40 + 7) / 8 = 5.
  size_t length = palette ? (size_t(dib.Width) * dib.BitCount + 7) / 8 : 3 * size_t(dib.Width);
  std::vector<uint8_t> raw(length), prior(length, 0), plain;
  for (int32_t y = 0; y < dib.Height; ++y) {
    const uint8_t* src = dib.Row(y);
    if (palette) {
      std::copy_n(src, length, raw.begin());
    } else {
      for (int32_t x = 0; x < dib.Width; ++x) {
        const uint8_t* p = dib.BitCount == 32 ? src + 4 * x : src + 3 * x;
        uint8_t rgb[3] = {p[2], p[1], p[0]};
        for (int c = 0; c < 3; ++c) raw[3 * x + c] = gamma ? gamma->Encode[rgb[c]] : rgb[c];
      }
    }
    int best = 0;
    std::vector<uint8_t> bestRow = raw;
    int32_t bestScore = 0;
    // Bit `type` of FilterSet allows that filter; a set of 1 leaves only unfiltered rows, so
    // trying the others is skipped. A filter must score above 0 to replace the raw row, and on a
    // tie the lower type stays.
    if (image.FilterSet() != 1) {
      for (int type = 1; type <= 4; ++type) {
        if (!(image.FilterSet() & (1 << type))) continue;
        std::vector<uint8_t> candidate = FilterRow(type, raw, prior, distance);
        int32_t score = RowScore(candidate);
        if (score > bestScore) {
          best = type;
          bestScore = score;
          bestRow = std::move(candidate);
        }
      }
    }
    plain.push_back(static_cast<uint8_t>(best));
    plain.insert(plain.end(), bestRow.begin(), bestRow.end());
    // Filters refer to the unfiltered row above, so raw is kept here and not bestRow, which
    // matches what the decoder has at that point.
    prior = raw;
  }
  FData = DeflateBlock(plain.data(), plain.size(), {});
  TChunk::WriteToStream(stream);
}

// FDib has to be filled before any chunk is written, because the chunk writers take size, colours
// and rows from it. It is released at the end, so the pixels are not held twice between saves.
void TPNGImage::SaveToStream(TStream& stream) {
  FDib = Dib();
  stream.WriteBuffer(Signature, 8);
  if (FChunks.Count() == 0) Reset();
  if (FChunks.Item(0)->Type() != "IHDR") {
    int32_t at = FChunks.IndexOfType("IHDR");
    if (at < 0)
      AddChunk<TChunkIHDR>(FChunks, "IHDR", 0);
    else
      FChunks.Move(at, 0);
  }
  // Index 1 is right behind the header, which puts the new chunk ahead of the picture data already
  // in the list.
  if (FDib.BitCount <= 8 && FChunks.IndexOfType("PLTE") < 0) AddChunk<TChunkPLTE>(FChunks, "PLTE", 1);
  if (Transparent() && FChunks.IndexOfType("tRNS") < 0) AddChunk<TChunkTRNS>(FChunks, "tRNS", 1);
  // A loaded file may have brought several tRNS chunks, so the loop removes them until none is
  // left.
  if (!Transparent())
    while (TChunkTRNS* t = FChunks.First<TChunkTRNS>()) FChunks.Remove(t);
  if (FChunks.IndexOfType("IEND") < 0) AddChunk<TChunkIEND>(FChunks, "IEND");
  if (!FChunks.First<TChunkIDAT>()) {
    // An IDAT chunk held as a plain TChunk cannot encode pixels. It is taken out first so that the
    // list does not end up with two.
    if (int32_t plain = FChunks.IndexOfType("IDAT"); plain >= 0) FChunks.Remove(FChunks.Item(plain));
    AddChunk<TChunkIDAT>(FChunks, "IDAT", 1);
  }
  for (int32_t i = 0; i < FChunks.Count(); ++i) FChunks.Item(i)->WriteToStream(stream);
  FDib = TDibData();
}

// Makes the format known to TPicture under the extension "png"; the factory makes a new TPNGImage
// at each call.
void PngCodecInitialization() {
  TPicture::RegisterFileFormat("png", "Portable Network Graphics", []() -> TGraphic* { return new TPNGImage; });
}
