// The screenshot's picture: reduced to 256 colours by an octree of its own colours, each pixel
// mapped to the nearest of them, and written as an 8-bit palette PNG whose compressed data go
// out in chunks of 262,143 bytes, never whole in memory.
#include <zlib.h>

#include <cstring>
#include <unordered_map>

#include "reporter/RepHash.h"
#include "reporter/RepMain.h"

namespace {

// Turns a picture of 0xRRGGBB pixels into a complete PNG held in a string. WriteScreenshotPng
// drives the work: QuantizedPalette feeds the pixels to a TOctree, which merges its deepest
// colours whenever it holds more than 256 leaves, MapToPalette gives each pixel an index, and the
// rows pass through zlib into WriteChunk. Tree nodes are owned through FRoot and the child slots,
// while Next only threads the interior nodes of one level into a list for merging. FramePicture
// stands apart and draws straight into the pixels.
struct TOctreeNode {
  bool Leaf = false;
  // 64-bit totals: a large picture of one colour overflows 32 bits.
  uint64_t Pixels = 0, RedTotal = 0, GreenTotal = 0, BlueTotal = 0;
  TOctreeNode* Next = nullptr;
  TOctreeNode* Children[8] = {};
};

class TOctree {
 public:
  ~TOctree() { Free(FRoot); }
  // One colour adds at most one leaf, yet a single Reduce may not be enough: merging a node with
  // one child leaves the count unchanged, hence the loop.
  void Add(uint8_t r, uint8_t g, uint8_t b) {
    Add(FRoot, r, g, b, 0);
    while (FLeafCount > 256) Reduce();
  }
  void Palette(std::array<uint32_t, 256>& palette, int32_t& count) const { Palette(FRoot, palette, count); }

 private:
  TOctreeNode* NewNode(int32_t level) {
    auto* node = new TOctreeNode;
    node->Leaf = level == 8;
    if (node->Leaf) {
      ++FLeafCount;
    } else {
      // Newest first: Reduce takes the head, so the interior node created last on the deepest
      // level is merged first.
      node->Next = FReducible[level];
      FReducible[level] = node;
    }
    return node;
  }
  void Add(TOctreeNode*& node, uint8_t r, uint8_t g, uint8_t b, int32_t level) {
    if (!node) node = NewNode(level);
    // After a Reduce a leaf may sit above level 8; later colours that share its leading bits stop
    // here and join its average.
    if (node->Leaf) {
      ++node->Pixels, node->RedTotal += r, node->GreenTotal += g, node->BlueTotal += b;
      return;
    }
    const int32_t shift = 7 - level;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> level);
    // One bit of each channel picks the child, highest bit first: 0xFF0080 gives 4 + 0 + 1 = 5 at
    // level 0 and 4 at level 1.
    const int32_t octant = ((r & mask) >> shift) * 4 + ((g & mask) >> shift) * 2 + ((b & mask) >> shift);
    Add(node->Children[octant], r, g, b, level + 1);
  }
  void Reduce() {
    // On the deepest level that has interior nodes all children are leaves, so their totals can
    // simply be summed and no freed child is still linked in FReducible.
    int32_t level = 7;
    while (level > 0 && !FReducible[level]) --level;
    TOctreeNode* node = FReducible[level];
    FReducible[level] = node->Next;
    uint64_t red = 0, green = 0, blue = 0;
    int32_t children = 0;
    for (TOctreeNode*& child : node->Children) {
      if (!child) continue;
      node->Pixels += child->Pixels, red += child->RedTotal, green += child->GreenTotal, blue += child->BlueTotal;
      Free(child);
      ++children;
    }
    node->Leaf = true;
    node->RedTotal = red, node->GreenTotal = green, node->BlueTotal = blue;
    // The children go and the node itself becomes a leaf: five children lower the count by 4, a
    // single one by 0.
    FLeafCount -= children - 1;
  }
  void Palette(const TOctreeNode* node, std::array<uint32_t, 256>& palette, int32_t& count) const {
    if (!node) return;
    if (node->Leaf) {
      // Averages are rounded down: a red total of 255 over 2 pixels gives 127.
      if (count < 256 && node->Pixels > 0)
        palette[static_cast<size_t>(count++)] = static_cast<uint32_t>(node->RedTotal / node->Pixels) << 16 |
                                                static_cast<uint32_t>(node->GreenTotal / node->Pixels) << 8 |
                                                static_cast<uint32_t>(node->BlueTotal / node->Pixels);
      return;
    }
    for (const TOctreeNode* child : node->Children) Palette(child, palette, count);
  }
  // The pointer comes by reference so that the parent's slot is cleared; a node merged by Reduce
  // lives on, and the destructor would otherwise free its children again.
  void Free(TOctreeNode*& node) {
    if (!node) return;
    for (TOctreeNode*& child : node->Children) Free(child);
    delete node;
    node = nullptr;
  }
  TOctreeNode* FRoot = nullptr;
  int32_t FLeafCount = 0;
  TOctreeNode* FReducible[8] = {};
};

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

void WriteChunk(std::string& out, const char* type, const uint8_t* data, size_t length) {
  PutBigEndian(out, static_cast<uint32_t>(length));
  std::string typed(type, 4);
  typed.append(reinterpret_cast<const char*>(data), length);
  out += typed;
  // The checksum covers the type and the data but not the length, which is why those two are
  // joined first.
  PutBigEndian(out, PngCrc(0xFFFFFFFF, reinterpret_cast<const uint8_t*>(typed.data()), typed.size()) ^ 0xFFFFFFFF);
}

}  // namespace

// Running form: the caller supplies the start value and inverts the result, so one checksum can
// span several buffers.
uint32_t PngCrc(uint32_t crc, const uint8_t* buffer, size_t length) {
  const std::array<uint32_t, 256>& table = Crc32Table();
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::array<uint32_t, 256> QuantizedPalette(const TRgbImage& image, int32_t& count) {
  std::array<uint32_t, 256> palette{};
  TOctree tree;
  for (uint32_t pixel : image.Pixels) tree.Add(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
  count = 0;
  tree.Palette(palette, count);
  return palette;
}

std::vector<uint8_t> MapToPalette(const TRgbImage& image, const std::array<uint32_t, 256>& palette) {
  std::vector<uint8_t> indexes(image.Pixels.size());
  std::unordered_map<uint32_t, uint8_t> known;
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    // Without the top byte, pixels that differ only there share one cached search.
    const uint32_t pixel = image.Pixels[i] & 0xFFFFFF;
    auto found = known.find(pixel);
    if (found == known.end()) {
      int64_t best = INT64_MAX;
      uint8_t index = 0;
      // Entries that QuantizedPalette left unfilled take part as black; PLTE carries all 256, so
      // any index found is valid.
      for (size_t e = 0; e < 256; ++e) {
        const int64_t dr = int64_t(pixel >> 16 & 0xFF) - int64_t(palette[e] >> 16 & 0xFF);
        const int64_t dg = int64_t(pixel >> 8 & 0xFF) - int64_t(palette[e] >> 8 & 0xFF);
        const int64_t db = int64_t(pixel & 0xFF) - int64_t(palette[e] & 0xFF);
        const int64_t d = dr * dr + dg * dg + db * db;
        // Ties go to the lowest index.
        if (d < best) best = d, index = static_cast<uint8_t>(e);
      }
      found = known.emplace(pixel, index).first;
    }
    indexes[i] = found->second;
  }
  return indexes;
}

void FramePicture(TRgbImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  // The right and bottom edges are exclusive: with left 10 and right 20 the first ring draws
  // columns 10 and 19, the second 11 and 18.
  for (int32_t ring = 0; ring < 2; ++ring, ++left, ++top, --right, --bottom) {
    auto put = [&](int32_t x, int32_t y) {
      // Clipped point by point; an x beyond the width would otherwise land in the next row.
      if (x >= 0 && y >= 0 && x < image.Width && y < image.Height)
        image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x)] = colour;
    };
    for (int32_t x = left; x < right; ++x) put(x, top), put(x, bottom - 1);
    for (int32_t y = top; y < bottom; ++y) put(left, y), put(right - 1, y);
  }
}

// A size that does not match the pixels returns false with out untouched; a zlib failure returns
// false with the chunks written so far left in out.
bool WriteScreenshotPng(const TRgbImage& image, std::string& out, size_t chunkSize) {
  if (image.Width < 1 || image.Height < 1 ||
      image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
    return false;
  int32_t count = 0;
  const std::array<uint32_t, 256> palette = QuantizedPalette(image, count);
  const std::vector<uint8_t> indexes = MapToPalette(image, palette);
  out.assign("\x89PNG\r\n\x1a\n", 8);
  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    // Highest byte first: a width of 1920 (0x780) becomes 0, 0, 7, 128.
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(image.Width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image.Height) >> (24 - 8 * i));
  }
  // 8 bits per index and colour type 3, a palette; the three bytes left at 0 select the standard
  // compression and filtering, without interlacing.
  header[8] = 8, header[9] = 3;
  WriteChunk(out, "IHDR", header, sizeof header);
  uint8_t colours[768];
  for (size_t e = 0; e < 256; ++e) {
    colours[3 * e] = palette[e] >> 16 & 0xFF;
    colours[3 * e + 1] = palette[e] >> 8 & 0xFF;
    colours[3 * e + 2] = palette[e] & 0xFF;
  }
  WriteChunk(out, "PLTE", colours, sizeof colours);
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return false;
  std::vector<uint8_t> buffer(chunkSize);
  z.next_out = buffer.data(), z.avail_out = static_cast<uInt>(chunkSize);
  // Runs after each deflate call so that the next one has room; chunk borders therefore fall
  // anywhere in the stream, regardless of rows.
  auto flushFull = [&] {
    if (z.avail_out != 0) return;
    WriteChunk(out, "IDAT", buffer.data(), chunkSize);
    z.next_out = buffer.data(), z.avail_out = static_cast<uInt>(chunkSize);
  };
  auto deflateBytes = [&](const uint8_t* data, size_t length) {
    z.next_in = const_cast<uint8_t*>(data), z.avail_in = static_cast<uInt>(length);
    while (z.avail_in > 0) {
      deflate(&z, Z_NO_FLUSH);
      flushFull();
    }
  };
  // Each PNG row starts with its filter type; 0 means the indexes follow unchanged.
  const uint8_t filter = 0;
  for (int32_t y = 0; y < image.Height; ++y) {
    deflateBytes(&filter, 1);
    deflateBytes(indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width),
                 static_cast<size_t>(image.Width));
  }
  int result;
  // Z_OK and Z_BUF_ERROR mean the stream's end has not fitted yet: the full buffer is written out
  // and deflate asked again.
  while ((result = deflate(&z, Z_FINISH)) != Z_STREAM_END) {
    if (result != Z_OK && result != Z_BUF_ERROR) {
      deflateEnd(&z);
      return false;
    }
    flushFull();
  }
  // The end of the stream may fill the buffer exactly: no empty chunk follows.
  if (chunkSize - z.avail_out > 0) WriteChunk(out, "IDAT", buffer.data(), chunkSize - z.avail_out);
  deflateEnd(&z);
  WriteChunk(out, "IEND", nullptr, 0);
  return true;
}
