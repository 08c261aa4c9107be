/*
 * Decodes a GIF into images of palette indices and composes them into BMP strips of whole-screen
 * frames. LoadFromStream copies the input to FInput and walks its blocks with FPos: ReadExtension
 * keeps a graphic control in FPending until ReadImage takes it for the next image, whose data
 * TLzwDecoder unpacks into Pixels. Errors leave through exceptions, and LoadFromStream decides
 * whether the images read so far are kept. BuildStripImages comes after a load and works from the
 * stored images and colour tables alone, as the input has been released by then.
 */
#include "html/GifDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// GifError uses its argument as the index here, so the order has to agree with the Err constants:
// 24, ErrEof, finds "Unexpected end of file".
const char* const GifErrorTexts[] = {"no error",
                                     "Invalid GIF Signature Code",
                                     "No Local or Global Color Table for Image",
                                     "Unknown Graphics Extension Type",
                                     "Unknown Graphics Operation Code",
                                     "Invalid Extension Block Size",
                                     "[special message]",
                                     "Invalid Extension Block Terminator",
                                     "Invalid Integer Size",
                                     "No GIF Terminator Found",
                                     "Extension Block Out-Of-Order With Image Data",
                                     "Invalid Image Descriptor Index",
                                     "Invalid LZW Code Size",
                                     "Invalid LZW Data Format",
                                     "LZW Code Overflow",
                                     "Value Out Of Range",
                                     "NIL Pointer assigned",
                                     "Invalid Color Table Size",
                                     "No Image Description",
                                     "Invalid Bitmap Image",
                                     "Invalid Color Table Index",
                                     "Invalid Interlace Pass",
                                     "Invalid Bitmap",
                                     "Too Many Colors In Bitmap",
                                     "Unexpected end of file",
                                     "Animated GIF too large",
                                     "Zero width or height",
                                     "next message"};

constexpr int32_t ErrNoTable = 2, ErrOpCode = 4, ErrBlockSize = 5, ErrTerminator = 7, ErrCodeSize = 12, ErrLzwData = 13,
                  ErrRange = 15, ErrNoImage = 18, ErrEof = 24, ErrTooLarge = 25, ErrZeroSize = 26;
constexpr uint8_t ImageSeparator = 0x2C, ExtensionIntroducer = 0x21, Trailer = 0x3B;
// One image may not hold more pixels than a strip may: its buffer is refused before it is made.
constexpr int64_t MaxImagePixels = GifStripLimit / 3;
// Images up to this many pixels are always taken, whatever their data (a short file shows blank
// where its data ends).
constexpr int64_t AlwaysTakenPixels = int64_t(1) << 20;

// The most pixels LZW data of `bytes` bytes can stand for: a code takes at least codeSize + 1
// bits, and the k-th code after a clear stands for at most k + 1 pixels, never more than 4096.
// A larger image is refused before its pixels are allocated: a few hostile bytes cannot make
// the decoder take and fill hundreds of megabytes.
int64_t LzwCapacity(size_t bytes, int32_t codeSize) {
  // For 10 bytes at code size 2 this gives 80 / 3 + 1 = 27 codes, and so at most 27 * 28 / 2 = 378
  // pixels.
  const int64_t codes = static_cast<int64_t>(bytes) * 8 / (codeSize + 1) + 1;
  return std::min(codes * (codes + 1) / 2, codes * 4096);
}

bool DataCanHold(const TGifImageDescriptor& image, size_t bytes) {
  // Widened before multiplying, since two 16-bit sides can exceed 32 bits. A 1000 by 1000 image
  // falls under the fixed allowance of 1048576; one of 2000 by 1000 depends on its data.
  const int64_t area = static_cast<int64_t>(image.Width) * image.Height;
  return area <= AlwaysTakenPixels || area <= LzwCapacity(bytes, image.CodeSize);
}

[[noreturn]] void RaiseGif(const std::string& text) { throw EInvalidGraphicOperation("TGif: " + text); }

// The LZW code reader and string table of one image.
class TLzwDecoder {
 public:
  // Keeps references, so the image and the data must outlive the decoder.
  TLzwDecoder(TGifImageDescriptor& image, const std::vector<uint8_t>& data) : FImage(image), FData(data) {}
  void Run();

 private:
  int32_t ReadCode();
  void Output(int32_t code);
  void PutPixel(uint8_t index);
  void AddEntry(int32_t prefix, uint8_t suffix);
  void Reset();

  TGifImageDescriptor& FImage;
  const std::vector<uint8_t>& FData;
  size_t FDataPos = 0;
  // An entry is the code of a shorter string plus one more pixel in FSuffix; 4096 entries are what
  // 12-bit codes can address.
  uint16_t FPrefix[4096] = {};
  uint8_t FSuffix[4096] = {};
  uint8_t FStack[4096] = {};
  // At code size 2 the roots are 0 to 3, clear is 4, end is 5, the first free entry is 6, codes
  // start at 3 bits and FLimit is 8.
  int32_t FClear = 0, FEnd = 0, FHighestRoot = 0, FMinSize = 0, FCodeSize = 0, FNextFree = 0, FLimit = 0;
  // Bits read but not yet used, with the next code lowest.
  uint32_t FBits = 0;
  int32_t FBitCount = 0;
  int32_t FColumn = 0, FRow = 0, FPass = 1;
};

// Old entries stay in the arrays but are out of reach, because Run checks codes against FNextFree.
void TLzwDecoder::Reset() {
  FCodeSize = FMinSize + 1;
  FNextFree = FClear + 2;
  FLimit = 1 << FCodeSize;
}

int32_t TLzwDecoder::ReadCode() {
  if (FCodeSize > 12) GifError(ErrCodeSize);
  while (FBitCount < FCodeSize) {
    // Past the end of the data zeros are supplied, which completes a code cut off in the middle.
    uint32_t byte = FDataPos < FData.size() ? FData[FDataPos++] : 0;
    // New bytes go above the bits still waiting. With 3-bit codes the byte 0x4C gives 4, then 1,
    // and its top two bits become the low part of the next code.
    FBits |= byte << FBitCount;
    FBitCount += 8;
  }
  int32_t code = static_cast<int32_t>(FBits & ((1u << FCodeSize) - 1));
  FBits >>= FCodeSize;
  FBitCount -= FCodeSize;
  return code;
}

void TLzwDecoder::PutPixel(uint8_t index) {
  int64_t width = FImage.Width, height = FImage.Height;
  int64_t at = width * FRow + FColumn;
  // Data may hold more pixels than the image has room for; a position outside it is passed over
  // without an error.
  if (FRow < height && at >= 0 && at < static_cast<int64_t>(FImage.Pixels.size())) FImage.Pixels[at] = index;
  if (++FColumn < width) return;
  FColumn = 0;
  if (!FImage.Interlaced) {
    ++FRow;
    return;
  }
  static const int32_t steps[] = {8, 8, 4, 2};
  static const int32_t starts[] = {0, 4, 2, 1};
  // An interlaced image of 10 rows is filled in the order 0, 8, then 4, then 2, 6, then 1, 3, 5,
  // 7, 9.
  FRow += steps[FPass - 1];
  if (FRow >= height) {
    FPass = FPass == 4 ? 1 : FPass + 1;
    FRow = starts[FPass - 1];
  }
}

// Writes the string of a code: the prefix chain gives it backwards, the stack turns it round.
void TLzwDecoder::Output(int32_t code) {
  int32_t depth = 0;
  // The bound leaves one place on the stack for the root stored after the loop.
  while (code > FHighestRoot && depth < 4095) {
    FStack[depth++] = FSuffix[code];
    code = FPrefix[code];
  }
  FStack[depth++] = static_cast<uint8_t>(code);
  while (depth > 0) PutPixel(FStack[--depth]);
}

void TLzwDecoder::AddEntry(int32_t prefix, uint8_t suffix) {
  // A full table takes no more entries; the existing codes go on serving at 12 bits until a clear.
  if (FNextFree >= 4096) return;
  FPrefix[FNextFree] = static_cast<uint16_t>(prefix);
  FSuffix[FNextFree] = suffix;
  ++FNextFree;
  // The width grows before the next code is read: at code size 2, adding entry 7 makes FNextFree
  // 8, which reaches the limit, so the next code has 4 bits.
  if (FNextFree >= FLimit && FCodeSize < 12) {
    FLimit <<= 1;
    ++FCodeSize;
  }
}

void TLzwDecoder::Run() {
  // Code size 11 already makes the first codes 12 bits wide, the most the tables can take.
  if (FImage.CodeSize > 11) GifError(ErrCodeSize);
  FMinSize = FImage.CodeSize;
  FClear = 1 << FMinSize;
  FEnd = FClear + 1;
  FHighestRoot = FClear - 1;
  Reset();
  // No string has been output yet; data that does not open with a clear code adds no entry for its
  // first code.
  int32_t previous = -1;
  // The first pixel of a code's string. A prefix is older and lower than its entry, so the walk
  // ends at a root.
  auto firstOf = [this](int32_t code) {
    while (code > FHighestRoot) code = FPrefix[code];
    return static_cast<uint8_t>(code);
  };
  int32_t code = ReadCode();
  while (code != FEnd) {
    if (code == FClear) {
      Reset();
      while (code == FClear) code = ReadCode();
      // A clear has to be followed by picture data, so an end code here is an error.
      if (code == FEnd) GifError(ErrLzwData);
      // After a clear nothing but roots is defined; a higher code is taken as index 0.
      if (code >= FNextFree) code = 0;
      Output(code);
      previous = code;
    } else if (code < FNextFree) {
      Output(code);
      // The new entry is the previous string with the first pixel of the current one added.
      if (previous >= 0) AddEntry(previous, firstOf(code));
      previous = code;
    } else if (code == FNextFree && previous >= 0) {
      // The code names the entry about to be made, so it is added before it is output. At code
      // size 2 the codes 4, 1, 6 do this: entry 6 becomes 1, 1 and a run of three pixels of index
      // 1 results.
      AddEntry(previous, firstOf(previous));
      Output(code);
      previous = code;
    } else {
      GifError(ErrLzwData);
    }
    // Codes held whole in the bit buffer after the last data byte are still decoded.
    if (FDataPos >= FData.size() && FBitCount < FCodeSize) break;
    code = ReadCode();
  }
}

}  // namespace

void GifError(int32_t index) {
  // A number outside the table is reported as a range error, so the lookup stays inside it.
  if (index < 0 || index >= static_cast<int32_t>(std::size(GifErrorTexts))) index = ErrRange;
  RaiseGif(GifErrorTexts[index]);
}

uint8_t TGif::ReadByte() {
  if (FPos >= FInput.size()) GifError(ErrEof);
  return FInput[FPos++];
}

uint16_t TGif::ReadWord() {
  // Read in a statement of its own, which fixes the order of the two reads: low byte first.
  uint16_t lo = ReadByte();
  return static_cast<uint16_t>(lo | (ReadByte() << 8));
}

void TGif::ReadBytes(uint8_t* dest, size_t count) {
  // Written as a subtraction because FPos never passes the size, while a sum could overflow.
  if (FInput.size() - FPos < count) GifError(ErrEof);
  std::memcpy(dest, FInput.data() + FPos, count);
  FPos += count;
}

// Sub-blocks carry their length in front and end with a length of 0; FPos is left behind that 0.
void TGif::SkipSubBlocks() {
  for (uint8_t len = ReadByte(); len != 0; len = ReadByte()) {
    if (FInput.size() - FPos < len) GifError(ErrEof);
    FPos += len;
  }
}

int32_t TGif::ReadColorTable(int32_t count) {
  TGifColorTable table;
  table.Count = count;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t rgb[3];
    ReadBytes(rgb, 3);
    // Red is lowest and blue highest; BuildStripImages takes the colour apart in the same order.
    table.Colors[i] = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
  }
  FColorTables.push_back(table);
  // Images keep this index and not a pointer, as the vector may move its tables when it grows.
  return static_cast<int32_t>(FColorTables.size()) - 1;
}

void TGif::LoadFromStream(TStream& stream) {
  FInput.assign(static_cast<size_t>(std::max<int64_t>(stream.Size(), 0)), 0);
  // The whole stream is read from its start, wherever it stood before.
  stream.SetPosition(0);
  if (!FInput.empty()) stream.ReadBuffer(FInput.data(), static_cast<int32_t>(FInput.size()));
  FPos = 0;
  FColorTables.clear();
  FImages.clear();
  FPendingControl = false;
  FLoopCount = -1;
  FGlobalTable = -1;
  FDataPixels = 0;

  char signature[7] = {};
  // Upper-casing accepts signatures in small letters too. Input shorter than six bytes is filled
  // with zeros and so fails as a wrong signature, not as an end of file.
  for (int i = 0; i < 6; ++i) signature[i] = static_cast<char>(std::toupper(FPos < FInput.size() ? ReadByte() : 0));
  if (std::strcmp(signature, "GIF87A") != 0 && std::strcmp(signature, "GIF89A") != 0) GifError(1);
  FScreenWidth = ReadWord();
  FScreenHeight = ReadWord();
  uint8_t packed = ReadByte();
  ReadByte();  // background colour index
  ReadByte();  // pixel aspect
  // The low three bits hold the size: 0 stands for 2 colours, 7 for 256.
  if (packed & 0x80) FGlobalTable = ReadColorTable(2 << (packed & 7));

  try {
    while (FPos < FInput.size()) {
      uint8_t block = ReadByte();
      if (block == 0 || block == Trailer) break;
      if (block == ImageSeparator)
        ReadImage();
      else if (block == ExtensionIntroducer)
        ReadExtension();
      else
        GifError(ErrOpCode);
    }
  } catch (const EInvalidGraphicOperation&) {
    // What was read up to a damaged block is kept once an image has begun; an image that failed
    // before its pixels could be had (other than for its zero size) fails the whole picture.
    if (FImages.empty()) throw;
    const TGifImageDescriptor& last = FImages.back();
    // An error in an extension after a decoded image also ends the reading quietly, because that
    // image has its pixels.
    if (last.Pixels.empty() && last.Width != 0 && last.Height != 0) throw;
  }
  if (FImages.empty()) GifError(ErrNoImage);
  FInput.clear();
  FInput.shrink_to_fit();
}

void TGif::CheckStripSize(int32_t frames) const {
  // BMP rows are padded to a multiple of 4 bytes: one frame 101 pixels wide takes 303 bytes,
  // padded to 304, and 10 such rows with the 54-byte header make 3094.
  int64_t stride = 3LL * FScreenWidth * frames;
  stride = (stride + 3) / 4 * 4;
  int64_t size = 54 + stride * FScreenHeight;
  if (size > (IsTransparent() ? GifTransparentStripLimit : GifStripLimit)) GifError(ErrTooLarge);
}

void TGif::ReadImage() {
  // A descriptor cut off by the end of the file adds no image: the picture keeps the frames
  // before it.
  TGifImageDescriptor descriptor;
  descriptor.Left = ReadWord();
  descriptor.Top = ReadWord();
  descriptor.Width = ReadWord();
  descriptor.Height = ReadWord();
  uint8_t packed = ReadByte();
  FImages.push_back(std::move(descriptor));
  // The reference holds for the rest of the method, as nothing below adds to FImages.
  TGifImageDescriptor& image = FImages.back();
  image.Index = static_cast<int32_t>(FImages.size()) - 1;
  image.HasGraphicControl = FPendingControl;
  image.GraphicControl = FPending;
  // A graphic control describes one image, so the next one needs its own.
  FPendingControl = false;
  image.LocalTable = packed & 0x80;
  image.Interlaced = packed & 0x40;
  image.Sorted = packed & 0x20;
  image.LocalTableSize = 2 << (packed & 7);
  // Rows beyond the screen's height could never show, so no memory is taken for them.
  if (image.Height > FScreenHeight) image.Height = static_cast<uint16_t>(FScreenHeight);
  if (image.LocalTable)
    image.ColorTable = ReadColorTable(image.LocalTableSize);
  else
    image.ColorTable = FGlobalTable;
  // FGlobalTable is -1 when the file has no global table.
  if (image.ColorTable < 0) GifError(ErrNoTable);
  image.CodeSize = ReadByte();
  std::vector<uint8_t> data;
  for (uint8_t len = ReadByte(); len != 0; len = ReadByte()) {
    size_t take = std::min<size_t>(len, FInput.size() - FPos);
    data.insert(data.end(), FInput.begin() + FPos, FInput.begin() + FPos + take);
    FPos += take;
    if (take < len) {
      // Summed over the images; BuildStripImages measures the screen size against it.
      FDataPixels += LzwCapacity(data.size(), image.CodeSize);
      // A short sub-block ends the file: the pixels decoded from what is there are kept.
      if (image.Width > 0 && image.Height > 0 && static_cast<int64_t>(image.Width) * image.Height <= MaxImagePixels &&
          DataCanHold(image, data.size())) {
        CheckStripSize(ImageCount());
        image.Pixels.assign(static_cast<size_t>(image.Width) * image.Height, 0);
        // A decoding error is swallowed here so that the pixels written before it stay; the
        // end-of-file error below is the one that leaves.
        try {
          Decode(image, data);
        } catch (const EInvalidGraphicOperation&) {
        }
      }
      GifError(ErrEof);
    }
  }
  FDataPixels += LzwCapacity(data.size(), image.CodeSize);
  // Checked before the size limits, because LoadFromStream tolerates an image that failed for its
  // zero size.
  if (image.Width == 0 || image.Height == 0) GifError(ErrZeroSize);
  if (static_cast<int64_t>(image.Width) * image.Height > MaxImagePixels || !DataCanHold(image, data.size()))
    GifError(ErrTooLarge);
  CheckStripSize(ImageCount());
  // Pixels the data does not reach keep index 0.
  image.Pixels.assign(static_cast<size_t>(image.Width) * image.Height, 0);
  Decode(image, data);
}

void TGif::Decode(TGifImageDescriptor& image, const std::vector<uint8_t>& data) {
  // Made on the heap because its tables take 16 KB.
  auto lzw = std::make_unique<TLzwDecoder>(image, data);
  lzw->Run();
}

void TGif::ReadExtension() {
  uint8_t label = ReadByte();
  switch (label) {
    case 0xF9: {
      if (ReadByte() != 4) GifError(ErrBlockSize);
      uint8_t packed = ReadByte();
      TGifGraphicControl gce;
      // Bits 2 to 4 are the disposal, bit 1 the user input flag and bit 0 transparency: 0x09 means
      // disposal 2 with a transparent colour.
      gce.Disposal = (packed >> 2) & 7;
      gce.UserInput = packed & 2;
      gce.Transparent = packed & 1;
      gce.Delay = ReadWord();
      gce.TransparentIndex = ReadByte();
      if (ReadByte() != 0) GifError(ErrTerminator);
      // The first graphic control before an image is the one that describes it.
      if (!FPendingControl) {
        FPending = gce;
        FPendingControl = true;
      }
      break;
    }
    case 0xFE:
      SkipSubBlocks();
      break;
    case 0x01: {
      if (ReadByte() != 12) GifError(ErrBlockSize);
      uint8_t fields[12];
      // Read merely to get past them; the text block that follows is skipped as well.
      ReadBytes(fields, 12);
      SkipSubBlocks();
      break;
    }
    case 0xFF: {
      uint8_t size = ReadByte();
      if (size != 11) {
        if (FInput.size() - FPos < size) GifError(ErrEof);
        FPos += size;
        SkipSubBlocks();
        break;
      }
      uint8_t ident[11];
      ReadBytes(ident, 11);
      uint8_t len = ReadByte();
      bool netscape = std::memcmp(ident, "NETSCAPE", 8) == 0;
      // A length of 0 already was the terminator; skipping sub-blocks then would eat into the next
      // block.
      if (len != 0) {
        if (FInput.size() - FPos < len) GifError(ErrEof);
        // The first byte of the sub-block is its kind, then comes the count, low byte first: 01 05
        // 00 gives 5.
        if (netscape && len == 3) FLoopCount = FInput[FPos + 1] | (FInput[FPos + 2] << 8);
        FPos += len;
        SkipSubBlocks();
      }
      break;
    }
    default: {
      char text[40];
      // The free-text slot of the error table: the label names what was found.
      std::snprintf(text, sizeof text, "unknown extension: %04X", label);
      RaiseGif(text);
    }
  }
}

const TGifImageDescriptor& TGif::Image(int32_t index) const {
  if (index < 0 || index >= ImageCount()) GifError(ErrRange);
  return FImages[index];
}

// One image with a transparent colour is enough to give the whole strip a mask.
bool TGif::IsTransparent() const {
  return std::any_of(FImages.begin(), FImages.end(),
                     [](const TGifImageDescriptor& i) { return i.HasGraphicControl && i.GraphicControl.Transparent; });
}

int32_t TGif::ImageDelay(int32_t index) const {
  const TGifImageDescriptor& image = Image(index);
  return image.HasGraphicControl && image.GraphicControl.Delay > 0 ? image.GraphicControl.Delay : 1;
}

int32_t TGif::ImageDisposal(int32_t index) const {
  const TGifImageDescriptor& image = Image(index);
  // Two bits are kept, so 4 to 7 fold onto 0 to 3.
  return image.HasGraphicControl ? image.GraphicControl.Disposal & 3 : 0;
}

int32_t TGif::ImageTransparentIndex(int32_t index) const {
  const TGifImageDescriptor& image = Image(index);
  // -1 equals no pixel index, since those are 0 to 255.
  return image.HasGraphicControl && image.GraphicControl.Transparent ? image.GraphicControl.TransparentIndex : -1;
}

namespace {

void PutLE32(uint8_t* p, uint32_t v) {
  // Lowest byte first whatever the machine's own order: 54 becomes 36 00 00 00 in hexadecimal.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bottom-up 24-bit BMP file image of the given size with every byte set to fill.
std::vector<uint8_t> NewBmp(int32_t width, int32_t height, int64_t stride, uint8_t fill) {
  std::vector<uint8_t> bmp(54 + static_cast<size_t>(stride) * height, fill);
  // The fill is meant for the pixels; the 14-byte file header and 40-byte info header start from
  // zeros, and just the fields that differ are set.
  std::fill_n(bmp.begin(), 54, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLE32(&bmp[2], static_cast<uint32_t>(bmp.size()));
  PutLE32(&bmp[10], 54);
  PutLE32(&bmp[14], 40);
  PutLE32(&bmp[18], static_cast<uint32_t>(width));
  PutLE32(&bmp[22], static_cast<uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  return bmp;
}

}  // namespace

bool TGif::BuildStripImages(TMemoryStream& strip, TMemoryStream& mask) const {
  const int32_t w = FScreenWidth, h = FScreenHeight, n = ImageCount();
  // Every frame is a whole screen, filled from the images' data: a screen larger than all of it
  // could fill would be made of little but its declaration, and is refused before it is taken.
  if (int64_t{w} * h > std::max(AlwaysTakenPixels, FDataPixels)) GifError(ErrTooLarge);
  CheckStripSize(n);
  const bool transparent = IsTransparent();
  int64_t stride = (3LL * w * n + 3) / 4 * 4;
  std::vector<uint8_t> colors = NewBmp(w * n, h, stride, 0);
  std::vector<uint8_t> masks = transparent ? NewBmp(w * n, h, stride, 0xFF) : std::vector<uint8_t>();
  auto at = [&](int32_t x, int32_t y) {
    // Rows are stored bottom-up: with h = 2, the pixel x = 1, y = 1 lies in the first stored row,
    // at 54 + 0 + 3 = 57.
    return 54 + static_cast<size_t>(h - 1 - y) * stride + 3 * static_cast<size_t>(x);
  };
  for (int32_t k = 0; k < n; ++k) {
    const TGifImageDescriptor& image = FImages[k];
    // A frame kept without pixels may have no colour table at all: it is never looked up.
    static const TGifColorTable noTable;
    const TGifColorTable& table = image.ColorTable >= 0 ? FColorTables[image.ColorTable] : noTable;
    const int32_t transparentIndex = ImageTransparentIndex(k);
    const int32_t bottom = std::min<int32_t>(image.Top + image.Height, h),
                  right = std::min<int32_t>(image.Left + image.Width, w);
    for (int32_t y = image.Top; y < bottom && !image.Pixels.empty(); ++y) {
      for (int32_t x = image.Left; x < right; ++x) {
        uint8_t index = image.Pixels[static_cast<size_t>(y - image.Top) * image.Width + (x - image.Left)];
        size_t p = at(k * w + x, y);
        if (index == transparentIndex) {
          // The first frame has nothing beneath it, so a transparent pixel is black and masked
          // out. In later frames it keeps what was copied from the frame before.
          if (k == 0) {
            std::fill_n(&colors[p], 3, 0);
            if (transparent) std::fill_n(&masks[p], 3, 0xFF);
          }
          continue;
        }
        uint32_t c = table.Colors[index];
        // BMP stores blue, green, red, the reverse of the table's order.
        colors[p] = static_cast<uint8_t>(c >> 16);
        colors[p + 1] = static_cast<uint8_t>(c >> 8);
        colors[p + 2] = static_cast<uint8_t>(c);
        // Black in the mask marks a drawn pixel, white a transparent one.
        if (transparent) std::fill_n(&masks[p], 3, 0);
      }
    }
    if (k == n - 1) break;
    // The next frame is drawn over this one.
    for (int32_t y = 0; y < h; ++y) {
      // Copied after this frame is complete and before the next is drawn, so that the next one
      // starts from the composed picture.
      std::copy_n(&colors[at(k * w, y)], 3 * w, &colors[at((k + 1) * w, y)]);
      if (transparent) std::copy_n(&masks[at(k * w, y)], 3 * w, &masks[at((k + 1) * w, y)]);
    }
    // Disposals 2 and 3 clear the image's own rectangle in the next frame. Setting the mask is
    // enough, because masked colours do not show.
    if (transparent && (ImageDisposal(k) == 2 || ImageDisposal(k) == 3)) {
      for (int32_t y = image.Top; y < bottom; ++y)
        for (int32_t x = image.Left; x < right; ++x) std::fill_n(&masks[at((k + 1) * w + x, y)], 3, 0xFF);
    }
  }
  strip.Clear();
  strip.WriteBuffer(colors.data(), static_cast<int32_t>(colors.size()));
  // Emptied for an opaque GIF too, so the caller finds no older mask in it.
  mask.Clear();
  if (transparent) mask.WriteBuffer(masks.data(), static_cast<int32_t>(masks.size()));
  return transparent;
}
