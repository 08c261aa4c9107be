// The screenshot's picture: reduced to 256 colours by an octree of its own colours, each pixel
// mapped to the nearest of them, and written as an 8-bit palette PNG whose compressed data go
// out in chunks of 262,143 bytes, never whole in memory.
#include "reporter/RepMain/RepScreenshot.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Shapes.h"
#include "platform/runtime/Compression.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/ScopeExit.h"
#include "platform/runtime/WholeFile.h"
#include "platform/user/User.h"
#include "reporter/RepHash.h"
#include "reporter/RepMain/RepStartup.h"

namespace {

// A node is either a leaf holding colour totals or an inner node holding children. Children own
// their nodes; Next only threads inner nodes of one level together for Reduce and owns nothing.
struct TOctreeNode {
  bool Leaf = false;
  // 64-bit totals: a large picture of one colour overflows 32 bits.
  uint64_t Pixels = 0, RedTotal = 0, GreenTotal = 0, BlueTotal = 0;
  TOctreeNode* Next = nullptr;
  TOctreeNode* Children[8] = {};
};

// Keeps at most 256 leaves after each public Add by merging the deepest nodes, so memory stays
// bounded however many colours come in. A path has up to eight steps, one for each bit of a
// channel, so an unmerged leaf stands for one exact 24-bit colour.
class TOctree {
 public:
  ~TOctree() { Free(FRoot); }
  void Add(uint8_t r, uint8_t g, uint8_t b) {
    Add(FRoot, r, g, b, 0);
    while (FLeafCount > 256) Reduce();
  }
  void Palette(std::array<uint32_t, 256>& palette, int32_t& count) const { Palette(FRoot, palette, count); }

 private:
  // Inner nodes go to the head of their level's list at once, so Reduce can find them without
  // walking the tree. Leaves at level 8 are counted instead and never enter a list, which is why
  // FReducible needs just eight slots.
  TOctreeNode* NewNode(int32_t level) {
    auto* node = new TOctreeNode;
    node->Leaf = level == 8;
    if (node->Leaf) {
      ++FLeafCount;
    } else {
      node->Next = FReducible[level];
      FReducible[level] = node;
    }
    return node;
  }
  void Add(TOctreeNode*& node, uint8_t r, uint8_t g, uint8_t b, int32_t level) {
    if (!node) node = NewNode(level);
    // A merged node is a leaf above level 8, so later colours of its branch end here and join its
    // average rather than growing children again.
    if (node->Leaf) {
      ++node->Pixels, node->RedTotal += r, node->GreenTotal += g, node->BlueTotal += b;
      return;
    }
    const int32_t shift = 7 - level;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> level);
    // Takes one bit from each channel, the highest at level 0, with red weighing 4, green 2 and
    // blue 1. For r = 255, g = 128, b = 0 the octant is 6 at level 0 and 4 at level 1.
    const int32_t octant = ((r & mask) >> shift) * 4 + ((g & mask) >> shift) * 2 + ((b & mask) >> shift);
    Add(node->Children[octant], r, g, b, level + 1);
  }
  // Turns one inner node of the deepest occupied level into a leaf. No inner node exists below
  // that level, so the node's children are all leaves and can be freed without leaving a dangling
  // pointer in a list.
  void Reduce() {
    int32_t level = 7;
    while (level > 0 && !FReducible[level]) --level;
    TOctreeNode* node = FReducible[level];
    // The node must leave the list as it becomes a leaf, or a later call would merge it a second
    // time.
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
    // The children vanish and one leaf appears: five children lower the count by 4. A single child
    // lowers it by 0, which is why Add calls Reduce in a loop until the count fits.
    FLeafCount -= children - 1;
  }
  void Palette(const TOctreeNode* node, std::array<uint32_t, 256>& palette, int32_t& count) const {
    if (!node) return;
    if (node->Leaf) {
      // The pixel test guards the divisions below. Each channel is the average rounded down: two
      // pixels with reds 10 and 13 give 23 / 2 = 11.
      if (count < 256 && node->Pixels > 0)
        palette[static_cast<size_t>(count++)] = static_cast<uint32_t>(node->RedTotal / node->Pixels) << 16 |
                                                static_cast<uint32_t>(node->GreenTotal / node->Pixels) << 8 |
                                                static_cast<uint32_t>(node->BlueTotal / node->Pixels);
      return;
    }
    for (const TOctreeNode* child : node->Children) Palette(child, palette, count);
  }
  // Takes the pointer by reference so that the parent's slot, or FRoot, is null afterwards and no
  // caller is left holding a deleted node.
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

// Highest byte first, as PNG wants its numbers: 13 becomes 00 00 00 0D.
void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// The length field counts the data alone, while the checksum covers the type and the data. A chunk
// without data therefore still takes 12 bytes: length, type and checksum.
void WriteChunk(std::string& out, const char* type, const uint8_t* data, size_t length) {
  PutBigEndian(out, static_cast<uint32_t>(length));
  std::string typed(type, 4);
  typed.append(reinterpret_cast<const char*>(data), length);
  out += typed;
  // The PNG standard's CRC is zip's CRC-32.
  PutBigEndian(out, Crc32OfBuffer(typed.data(), typed.size()));
}

// The picture's deflated data as IDAT chunks: each piece the compression stream hands on is one.
class TIdatChunks : public TStream {
 public:
  explicit TIdatChunks(std::string& out) : FOut(out) {}
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    WriteChunk(FOut, "IDAT", static_cast<const uint8_t*>(buffer), static_cast<size_t>(count));
    FWritten += count;
    return count;
  }
  // The stream only moves forward: a seek changes nothing and reports the bytes taken so far,
  // whatever position was asked for.
  int64_t Seek(int64_t, TSeekOrigin) override { return FWritten; }

 private:
  std::string& FOut;
  int64_t FWritten = 0;
};

}  // namespace

// Count receives the number of entries in use. The entries behind it stay 0, which is black, so
// the palette can be written at its full size.
std::array<uint32_t, 256> QuantizedPalette(const TRgbImage& image, int32_t& count) {
  std::array<uint32_t, 256> palette{};
  TOctree tree;
  for (uint32_t pixel : image.Pixels) tree.Add(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
  count = 0;
  tree.Palette(palette, count);
  return palette;
}

// Nearest means the smallest sum of squared channel differences. A pixel with red 10 and no green
// or blue is at distance 4 from red 8 and 9 from red 13, so it takes the first. Results are
// remembered by colour, so the 256-entry search runs once per distinct colour and not once per
// pixel.
std::vector<uint8_t> MapToPalette(const TRgbImage& image, const std::array<uint32_t, 256>& palette) {
  std::vector<uint8_t> indexes(image.Pixels.size());
  std::unordered_map<uint32_t, uint8_t> known;
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    // The top byte is no part of the colour; left in, it would give equal colours separate entries
    // in the map.
    const uint32_t pixel = image.Pixels[i] & 0xFFFFFF;
    auto found = known.find(pixel);
    if (found == known.end()) {
      int64_t best = INT64_MAX;
      uint8_t index = 0;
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

// Returns false and leaves out untouched when the sides and the pixel count disagree or the
// picture is empty; otherwise the old content of out is replaced. chunkSize bounds the pieces the
// compressor hands on, and so the IDAT chunks.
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
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(image.Width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image.Height) >> (24 - 8 * i));
  }
  // Eight bits per index and colour type 3, a palette picture. The three bytes left at 0 select
  // deflate, the standard filter method and no interlacing.
  header[8] = 8, header[9] = 3;
  WriteChunk(out, "IHDR", header, sizeof header);
  uint8_t colours[768];
  for (size_t e = 0; e < 256; ++e) {
    colours[3 * e] = palette[e] >> 16 & 0xFF;
    colours[3 * e + 1] = palette[e] >> 8 & 0xFF;
    colours[3 * e + 2] = palette[e] & 0xFF;
  }
  WriteChunk(out, "PLTE", colours, sizeof colours);
  TIdatChunks chunks(out);
  TCompressionStream packing(chunks, {9, TZlibFraming::Zlib, static_cast<int32_t>(chunkSize)});
  // Each row starts with its filter type, 0 for unfiltered bytes. A 640 x 480 picture thus feeds
  // 480 * 641 = 307,680 bytes to the compressor.
  const uint8_t filter = 0;
  for (int32_t y = 0; y < image.Height; ++y) {
    packing.WriteBuffer(&filter, 1);
    packing.WriteBuffer(indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width), image.Width);
  }
  // The end of the stream may fill the last piece exactly: no empty chunk follows.
  packing.Finish();
  WriteChunk(out, "IEND", nullptr, 0);
  return true;
}

// ---- Capture ----

namespace {

// Allocated on first use and never deleted, so it stays usable while static objects are being
// destroyed.
TRgbImage& Screenshot() {
  static auto* picture = new TRgbImage;
  return *picture;
}

// The control that had the focus and the cursor shown when the error happened.
std::pair<HWND, HCURSOR>& ScreenshotFocus() {
  static std::pair<HWND, HCURSOR> focus;
  return focus;
}

std::vector<HWND> ProcessTopWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace

bool ProcessWindowsRect(RECT& rect) {
  // Starts inside out so that the first window sets all four sides. Windows at (100,100)-(500,400)
  // and (300,50)-(900,300) give (100,50)-(900,400). A left side still at INT32_MAX afterwards
  // means that no window counted.
  rect = {INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};
  for (HWND window : ProcessTopWindows()) {
    RECT r{};
    if (!GetWindowRect(window, &r) || r.right <= r.left) continue;
    rect.left = std::min(rect.left, r.left), rect.top = std::min(rect.top, r.top);
    rect.right = std::max(rect.right, r.right), rect.bottom = std::max(rect.bottom, r.bottom);
  }
  if (rect.left == INT32_MAX) {
    rect = {-1, -1, -1, -1};
    return false;
  }
  return true;
}

// Widens the rectangle to whole monitors, from the left top of the first to the right bottom of
// the last; on false it is unchanged. The functions are looked up at run time, so a system lacking
// them gets false.
bool ScreenshotMonitorRect(RECT& rect) {
  const TLoadedLibrary user32("user32.dll");
  const auto monitorAt = user32.Entry<HMONITOR (*)(POINT, DWORD)>("MonitorFromPoint");
  const auto monitorInfo = user32.Entry<BOOL (*)(HMONITOR, MONITORINFO*)>("GetMonitorInfoA");
  if (!monitorAt || !monitorInfo) return false;
  // The monitors of the rectangle's first and last pixels.
  HMONITOR first = monitorAt({rect.left, rect.top}, MONITOR_DEFAULTTONEAREST);
  // Right and bottom lie just outside the rectangle. Without the - 1, a window ending at x = 1920
  // on a 1920-pixel-wide monitor would also pull in the neighbour to its right.
  HMONITOR last = monitorAt({rect.right - 1, rect.bottom - 1}, MONITOR_DEFAULTTONEAREST);
  MONITORINFO a{}, b{};
  a.cbSize = b.cbSize = sizeof(MONITORINFO);
  if (!first || !last || !monitorInfo(first, &a) || !monitorInfo(last, &b)) return false;
  rect = {a.rcMonitor.left, a.rcMonitor.top, b.rcMonitor.right, b.rcMonitor.bottom};
  return true;
}

TScreenshotSource ScreenshotSource(uint16_t sendFlags) {
  TScreenshotSource source;
  // The virtual screen spans all monitors, and its left or top is negative when one stands left of
  // or above the primary.
  RECT desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  desktop.right = desktop.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  desktop.bottom = desktop.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (sendFlags & 0x20) {
    source.Window = GetForegroundWindow();
    // Returns before Origin is set to screen coordinates, because a window's own DC counts from
    // that window's corner.
    if (source.Window && GetWindowRect(source.Window, &source.Area)) return source;
    source.Window = GetDesktopWindow();
    source.Area = desktop;
  } else {
    source.Window = GetDesktopWindow();
    // Both calls write to Area, and a failed window search leaves -1 in all its sides, so the
    // desktop has to replace it when either fails.
    if (!ProcessWindowsRect(source.Area) || !ScreenshotMonitorRect(source.Area)) source.Area = desktop;
  }
  // The desktop's DC works in screen coordinates.
  source.Origin = {source.Area.left, source.Area.top};
  return source;
}

// Copies the area into a memory bitmap, draws the focus frame and cursor on top, then reads the
// pixels back. A GDI failure on the way to the pixels yields an empty image, which
// WriteScreenshotPng refuses.
TRgbImage CaptureScreenshot(const TScreenshotSource& source, HWND focused, HCURSOR cursor, POINT cursorAt) {
  TRgbImage image;
  const RECT& area = source.Area;
  image.Width = std::max<int32_t>(1, area.right - area.left);
  image.Height = std::max<int32_t>(1, area.bottom - area.top);
  HDC memory = CreateCompatibleDC(nullptr);
  if (!memory) return TRgbImage{};
  TScopeExit deleteMemory([memory] { DeleteDC(memory); });
  // Declared after deleteMemory and so destroyed before it, while the DC still exists.
  TSelectOwned bitmap(memory, CreateBitmap(image.Width, image.Height, 1, 32, nullptr));
  {
    HDC window = GetWindowDC(source.Window);
    if (!window) return TRgbImage{};
    TScopeExit release([&] { ReleaseDC(source.Window, window); });
    BitBlt(memory, 0, 0, image.Width, image.Height, window, source.Origin.x, source.Origin.y, SRCCOPY);
  }
  // The focused control framed in red, two pixels wide.
  RECT frame{};
  if (focused && GetWindowRect(focused, &frame)) {
    // From screen to picture coordinates: with the area starting at x = -1920, a control at -1900
    // is framed at 20.
    OffsetRect(&frame, -area.left, -area.top);
    TOwnedObject<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
    FrameRect(memory, &frame, red);
    InflateRect(&frame, -1, -1);
    FrameRect(memory, &frame, red);
  }
  // The mouse cursor where it stood, placed by its hot spot.
  ICONINFO info{};
  if (cursor && GetIconInfo(cursor, &info)) {
    // GetIconInfo hands out bitmaps that the caller must delete; without these owners each
    // screenshot would leak them.
    TOwnedObject<HBITMAP> mask(info.hbmMask), colour(info.hbmColor);
    DrawIconEx(memory, cursorAt.x - area.left - static_cast<int>(info.xHotspot),
               cursorAt.y - area.top - static_cast<int>(info.yHotspot), cursor, 32, 32, 0, nullptr, DI_NORMAL);
  }
  BITMAPINFO bits{};
  bits.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bits.bmiHeader.biWidth = image.Width;
  // A negative height asks for the top row first, the order in which the PNG rows are written. At
  // 32 bits a row needs no padding, so the data fit Pixels exactly.
  bits.bmiHeader.biHeight = -image.Height;
  bits.bmiHeader.biPlanes = 1;
  bits.bmiHeader.biBitCount = 32;
  bits.bmiHeader.biCompression = BI_RGB;
  image.Pixels.assign(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height), 0);
  if (GetDIBits(memory, static_cast<HBITMAP>(bitmap.Get()), 0, static_cast<UINT>(image.Height), image.Pixels.data(),
                &bits, DIB_RGB_COLORS) == 0)
    return TRgbImage{};
  // GDI leaves the fourth byte of such pixels undefined; it is cleared to keep plain 0xRRGGBB
  // values.
  for (uint32_t& p : image.Pixels) p &= 0xFFFFFF;
  return image;
}

// Has to run before TakeScreenshot, which reads the pair; until then both handles are null and
// neither frame nor cursor is drawn.
void RememberScreenshotFocus(HWND focused, HCURSOR cursor) { ScreenshotFocus() = {focused, cursor}; }

void TakeScreenshot() {
  try {
    POINT cursorAt{};
    GetCursorPos(&cursorAt);
    const auto [focused, cursor] = ScreenshotFocus();
    // The control may have been destroyed since its handle was remembered, hence the IsWindow
    // test.
    Screenshot() = CaptureScreenshot(ScreenshotSource(ReportOptions().SendFlags), IsWindow(focused) ? focused : nullptr,
                                     cursor, cursorAt);
  } catch (...) {
    // An exception must not stop the report, and an older picture must not pass for this one.
    Screenshot() = TRgbImage{};
  }
}

bool SaveScreenshotFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::string png;
  if (!WriteScreenshotPng(Screenshot(), png)) return false;
  // A file of our own: never through a link planted under the name, never half written.
  return WriteNewFile(fileName, png);
}

// Frees the pixel memory; SaveScreenshotFile returns false from then on until another picture is
// taken.
void ReleaseScreenshot() { Screenshot() = TRgbImage{}; }

// ---- The report's temporary files ----

namespace {

// Lock guards Name, which is empty while no folder exists and otherwise ends in a backslash.
struct TReportFolder {
  std::mutex Lock;
  std::string Name;
};
TReportFolder& ReportFolder() {
  static auto* folder = new TReportFolder;
  return *folder;
}

}  // namespace

std::string ReportTempFolder() {
  // Other users can neither plant nor read the report's files, and another run of the program
  // reporting meanwhile has a folder of its own.
  TReportFolder& folder = ReportFolder();
  const std::lock_guard lock(folder.Lock);
  if (folder.Name.empty()) {
    try {
      folder.Name = AddTrailingBackslash(CreateTempDir("zzreport"));
    } catch (const Exception&) {
      // Name stays empty after a failure, so the next call tries again.
      return std::string();
    }
  }
  return folder.Name;
}

void RemoveReportTempFolder() {
  TReportFolder& folder = ReportFolder();
  const std::lock_guard lock(folder.Lock);
  // The name is forgotten only once the folder is gone. If removal fails, it is kept for another
  // attempt, and ReportTempFolder goes on handing out the same folder.
  if (!folder.Name.empty() && (RemoveDir(folder.Name) || !DirectoryExists(folder.Name))) folder.Name.clear();
}

// Empty when the options want no screenshot file or there is no folder for it; SaveScreenshotFile
// then does nothing. Asking for the name creates the folder if needed.
std::string ScreenshotFileName() {
  if (!(ReportOptions().SendFlags & 0x10)) return "";
  const std::string folder = ReportTempFolder();
  return folder.empty() ? "" : folder + "Screenshot.png";
}
