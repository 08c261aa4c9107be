// Cursors and icons: the standard ones drawn by us, the CURSOR and ICON resources and files
// (whole .cur and .ico files with DIB images), icons made from bitmaps, drawing them with their
// masks or alpha, and the current cursor.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/Resources.h"
#include "platform/user/DCGuards.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace {

// One picture behind an HICON / HCURSOR.
struct IconImage {
  // False for a cursor. It decides which system size is the default and whether the hotspot is the
  // centre or the one given.
  bool icon = true;
  POINT hotspot;
  // color and mask both hold width * height entries, with pixel (x, y) at y * width + x.
  int width = 0, height = 0;
  std::vector<uint32_t> color;  // blue-green-red-alpha, top row first
  std::vector<uint8_t> mask;    // 1 where the AND mask keeps the background
  bool alpha = false;           // the colour carries per-pixel alpha and the mask is not used to draw
  bool monochrome = false;      // a one-bit picture: its bitmaps are the two masks
  // Forget reports success for such a picture but keeps it in the table.
  bool shared = false;          // loaded: destroying it leaves it alone
  int standard = 0;             // the number of a standard cursor or icon
  // Lets CopyImage with LR_COPYFROMRESOURCE decode a better fitting size later. Copies of the
  // picture share the bytes.
  std::shared_ptr<const std::vector<uint8_t>> file;  // the .ico / .cur bytes it was decoded from
};

// Standard cursors and icons use overlapping numbers, so the icon handles are shifted: icon 32513
// has the handle 0x20000 + 32513, while 32513 alone means the cursor.
constexpr uintptr_t kStandardIconBase = 0x20000;  // standard icons; standard cursors are their numbers

// Handle value to picture. Guarded by Locked(), which each user of the map takes first. The map is
// never deleted, so it still exists while other statics are destroyed at exit.
std::map<uintptr_t, std::shared_ptr<IconImage>>& Images() {
  static auto* images = new std::map<uintptr_t, std::shared_ptr<IconImage>>;
  return *images;
}

// Handles of pictures loaded with LR_SHARED, by the key LoadPicture builds; also guarded by
// Locked().
std::map<std::string, HICON>& LoadedByName() {
  static auto* loaded = new std::map<std::string, HICON>;
  return *loaded;
}

// Handles serve as map keys and are never dereferenced, so an unknown value is just not found.
uintptr_t Key(HICON h) { return reinterpret_cast<uintptr_t>(h); }

bool IsStandardCursorId(uintptr_t id) { return id >= 32512 && id <= 32651; }
bool IsStandardIconId(uintptr_t id) { return id >= 32512 && id <= 32517; }

// ---- Reading .ico and .cur files -------------------------------------------------------------

struct Reader {
  const uint8_t* data;
  size_t size;
  // Subtracting instead of adding at + n keeps a huge n read from a file from wrapping round: with
  // size 20 and at 10, any n above 10 fails.
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  // The readers do not check bounds; callers must ask Has first. Values are put together byte by
  // byte, low byte first, so odd offsets are fine.
  uint32_t U16(size_t at) const { return data[at] | (data[at + 1] << 8); }
  uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
};

// Size and depth come from the image's own header, not from the directory; offset and length count
// bytes in the file.
struct DirEntry {
  size_t offset = 0, length = 0;
  POINT hotspot;
  int width = 0, height = 0, bits = 0;
};

// The header of a DIB image inside the file; false when it is not one we can read.
bool ReadImageHeader(const Reader& r, DirEntry& e) {
  // 40 bytes is a BITMAPINFOHEADER, the least that the reads below need.
  if (!r.Has(e.offset, e.length) || e.length < 40) return false;
  Reader img{r.data + e.offset, e.length};
  // The stored height counts the colour rows and the mask rows together: a 32 x 32 picture says
  // 64. An odd value is therefore refused.
  int32_t width = img.I32(4), doubled = img.I32(8);
  uint32_t headerSize = img.U32(0), planes = img.U16(12), bits = img.U16(14), compression = img.U32(16);
  // Compressed images are refused. So is an entry holding a PNG, whose bytes 12 and 13 are the
  // letters IH and not a plane count of 1.
  if (headerSize < 40 || planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (width <= 0 || width > 256 || doubled <= 0 || doubled % 2 || doubled / 2 > 256) return false;
  e.width = width;
  e.height = doubled / 2;
  e.bits = static_cast<int>(bits);
  return true;
}

std::vector<DirEntry> ReadDirectory(const Reader& r, bool& cursor) {
  std::vector<DirEntry> entries;
  // The file starts with a zero word, then 1 for icons or 2 for cursors, then the entry count. On
  // anything else the list is empty and `cursor` is left untouched.
  if (!r.Has(0, 6) || r.U16(0) != 0 || (r.U16(2) != 1 && r.U16(2) != 2)) return entries;
  cursor = r.U16(2) == 2;
  size_t count = r.U16(4);
  // Stops at the end of the data even if the count promises more entries.
  for (size_t i = 0; i < count && r.Has(6 + 16 * i, 16); ++i) {
    size_t at = 6 + 16 * i;
    DirEntry e;
    // These two words are a hotspot only in a cursor file; in an icon file they mean something
    // else, and DecodeFile ignores them there.
    e.hotspot = {static_cast<LONG>(r.U16(at + 4)), static_cast<LONG>(r.U16(at + 6))};
    e.length = r.U32(at + 8);
    e.offset = r.U32(at + 12);
    // One unreadable image is left out without spoiling the rest of the file.
    if (ReadImageHeader(r, e)) entries.push_back(e);
  }
  return entries;
}

// The image nearest the wanted size, the deepest among equals; the first one's size for 0.
const DirEntry* Choose(const std::vector<DirEntry>& entries, int cx, int cy) {
  if (entries.empty()) return nullptr;
  if (cx <= 0) cx = entries.front().width;
  if (cy <= 0) cy = entries.front().height;
  // Wanting 32 x 32 from 16 x 16 and 48 x 48, both score 32, so the deeper one wins; at equal
  // depth the earlier one stays. The result points into `entries` and lives no longer than that
  // vector.
  auto score = [&](const DirEntry& e) { return std::abs(e.width - cx) + std::abs(e.height - cy); };
  const DirEntry* best = &entries.front();
  for (const DirEntry& e : entries)
    if (score(e) < score(*best) || (score(e) == score(*best) && e.bits > best->bits)) best = &e;
  return best;
}

// The image is laid out as header, colour table, colour rows, mask rows. ReadImageHeader must have
// accepted the entry first, since the sizes are used here without further checks.
bool DecodeImage(const Reader& file, const DirEntry& e, IconImage& out) {
  Reader img{file.data + e.offset, e.length};
  uint32_t headerSize = img.U32(0), used = img.U32(32);
  // A count of 0 means a full table, such as 16 colours at 4 bits; deeper pictures use none. A
  // count larger than the depth allows is refused, which also bounds the offsets computed below.
  size_t colors = e.bits <= 8 ? (used ? used : 1u << e.bits) : 0;
  if (colors > (1u << std::min(e.bits, 8))) return false;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits and take 16 bytes; a
  // mask row 33 wide takes 8.
  size_t xorStride = static_cast<size_t>((e.width * e.bits + 31) / 32 * 4);
  size_t andStride = static_cast<size_t>((e.width + 31) / 32 * 4);
  size_t table = headerSize, xorAt = table + colors * 4, andAt = xorAt + xorStride * static_cast<size_t>(e.height);
  // The mask rows come last, so finding them inside the data also proves that the colour rows
  // before them are.
  if (!img.Has(table, colors * 4) || !img.Has(andAt, andStride * static_cast<size_t>(e.height))) return false;
  out.width = e.width;
  out.height = e.height;
  out.monochrome = e.bits == 1;
  out.color.assign(static_cast<size_t>(e.width * e.height), 0);
  out.mask.assign(out.color.size(), 0);
  for (int y = 0; y < e.height; ++y) {
    size_t row = static_cast<size_t>(e.height - 1 - y);  // stored bottom row first
    const uint8_t* xr = img.data + xorAt + row * xorStride;
    const uint8_t* ar = img.data + andAt + row * andStride;
    for (int x = 0; x < e.width; ++x) {
      uint32_t pixel;
      if (e.bits <= 8) {
        // The leftmost pixel sits in the highest bits. At 4 bits, x 3 is in byte 1 with shift 0,
        // its low half.
        int perByte = 8 / e.bits, shift = 8 - e.bits * (x % perByte + 1);
        size_t index = (xr[x / perByte] >> shift) & ((1u << e.bits) - 1);
        // The fourth byte of a table entry is dropped so that it cannot pass for alpha. An index
        // beyond a short table gives black.
        pixel = index < colors ? img.U32(table + index * 4) & 0xFFFFFF : 0;
      } else if (e.bits == 24) {
        pixel = xr[x * 3] | (xr[x * 3 + 1] << 8) | (xr[x * 3 + 2] << 16);
      } else {
        pixel = img.U32(xorAt + row * xorStride + static_cast<size_t>(x) * 4);
      }
      size_t i = static_cast<size_t>(y * e.width + x);
      out.color[i] = pixel;
      out.mask[i] = (ar[x / 8] >> (7 - x % 8)) & 1;
      // A 32-bit picture whose top bytes are all 0 carries no alpha and is drawn with its mask
      // instead.
      if (e.bits == 32 && (pixel >> 24)) out.alpha = true;
    }
  }
  return true;
}

// Nearest-neighbour resizing, for sizes the file does not hold.
IconImage Resized(const IconImage& from, int width, int height) {
  if (width == from.width && height == from.height) return from;
  // Copying first carries over the flags, the file bytes and the standard number; only size,
  // pixels and hotspot are replaced.
  IconImage to = from;
  to.width = width;
  to.height = height;
  to.color.assign(static_cast<size_t>(width * height), 0);
  to.mask.assign(to.color.size(), 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Integer division picks the source pixel: going from 32 to 16, x 5 reads source x 10; going
      // from 32 to 48, x 10 reads source x 6.
      size_t src = static_cast<size_t>((y * from.height / height) * from.width + x * from.width / width);
      to.color[static_cast<size_t>(y * width + x)] = from.color[src];
      to.mask[static_cast<size_t>(y * width + x)] = from.mask[src];
    }
  to.hotspot = {from.hotspot.x * width / from.width, from.hotspot.y * height / from.height};
  return to;
}

// Null when no image in the bytes can be read. A size of 0 or less takes that of the chosen image,
// which is then the first readable one's if both are 0.
std::optional<IconImage> DecodeFile(std::shared_ptr<const std::vector<uint8_t>> bytes, int cx, int cy) {
  Reader r{bytes->data(), bytes->size()};
  bool cursor = false;
  std::vector<DirEntry> entries = ReadDirectory(r, cursor);
  const DirEntry* e = Choose(entries, cx, cy);
  IconImage image;
  if (!e || !DecodeImage(r, *e, image)) return std::nullopt;
  image.icon = !cursor;
  // An icon gets its centre as hotspot. Set before Resized, which scales it along with the
  // picture.
  image.hotspot = cursor ? e->hotspot : POINT{e->width / 2, e->height / 2};
  image.file = std::move(bytes);
  return Resized(image, cx > 0 ? cx : image.width, cy > 0 ? cy : image.height);
}

// ---- The standard pictures, drawn with GDI on a key colour -------------------------------------

constexpr COLORREF kKey = RGB(255, 0, 255);

// Turns a coordinate on the 32 x 32 grid into pixels, rounding down: 15 becomes 7 at size 16 and
// 22 at size 48.
struct Scaled {
  int size;
  int operator()(int v) const { return v * size / 32; }
};

// Deletes the brush and pen it replaces, so painters may call it repeatedly. The DC must hold only
// stock objects or ones made here; Painted sees to that and deletes the last pair.
void Brushed(HDC dc, COLORREF fill, COLORREF line, int width) {
  DeleteObject(SelectObject(dc, CreateSolidBrush(fill)));
  DeleteObject(SelectObject(dc, CreatePen(PS_SOLID, width, line)));
}

void Block(HDC dc, RECT r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// White figures outlined in black on the 32 x 32 grid, scaled to the cursor's size.
void Figure(HDC dc, Scaled s, std::initializer_list<POINT> grid) {
  Brushed(dc, RGB(255, 255, 255), RGB(0, 0, 0), 1);
  std::vector<POINT> points;
  for (POINT p : grid) points.push_back({s(p.x), s(p.y)});
  Polygon(dc, points.data(), static_cast<int>(points.size()));
}

void PaintArrow(HDC dc, Scaled s) { Figure(dc, s, {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {9, 19}, {6, 12}, {12, 12}}); }

void PaintBeam(HDC dc, Scaled s) {
  // The + 1 keeps the stem one pixel wide at each size; s(16) as the right edge would make it two
  // at size 64.
  Block(dc, {s(15), s(5), s(15) + 1, s(27)}, RGB(0, 0, 0));
  Block(dc, {s(12), s(4), s(19), s(5)}, RGB(0, 0, 0));
  Block(dc, {s(12), s(27), s(19), s(28)}, RGB(0, 0, 0));
}

void PaintCross(HDC dc, Scaled s) {
  Block(dc, {s(15), s(4), s(15) + 1, s(27)}, RGB(0, 0, 0));
  Block(dc, {s(4), s(15), s(27), s(15) + 1}, RGB(0, 0, 0));
}

void PaintSizeWE(HDC dc, Scaled s) {
  Figure(dc, s, {{2, 15}, {7, 10}, {7, 13}, {24, 13}, {24, 10}, {29, 15}, {24, 20}, {24, 17}, {7, 17}, {7, 20}});
}

void PaintSizeNS(HDC dc, Scaled s) {
  Figure(dc, s, {{15, 2}, {10, 7}, {13, 7}, {13, 24}, {10, 24}, {15, 29}, {20, 24}, {17, 24}, {17, 7}, {20, 7}});
}

void PaintSizeNWSE(HDC dc, Scaled s) {
  Figure(dc, s, {{4, 4}, {12, 4}, {10, 7}, {24, 21}, {27, 19}, {27, 27}, {19, 27}, {21, 24}, {7, 10}, {4, 12}});
}

void PaintSizeNESW(HDC dc, Scaled s) {
  Figure(dc, s, {{27, 4}, {19, 4}, {21, 7}, {7, 21}, {4, 19}, {4, 27}, {12, 27}, {10, 24}, {24, 10}, {27, 12}});
}

void PaintSizeAll(HDC dc, Scaled s) {
  PaintSizeWE(dc, s);
  PaintSizeNS(dc, s);
}

void PaintUpArrow(HDC dc, Scaled s) { Figure(dc, s, {{15, 2}, {22, 9}, {18, 9}, {18, 29}, {13, 29}, {13, 9}, {9, 9}}); }

void PaintWait(HDC dc, Scaled s) {
  Figure(dc, s, {{8, 2}, {24, 2}, {24, 5}, {17, 15}, {24, 26}, {24, 29}, {8, 29}, {8, 26}, {15, 15}, {8, 5}});
}

void PaintHand(HDC dc, Scaled s) {
  Figure(dc, s, {{10, 2}, {14, 2}, {14, 11}, {23, 13}, {23, 26}, {20, 30}, {9, 30}, {5, 22}, {5, 17}, {10, 19}});
}

void PaintNo(HDC dc, Scaled s) {
  // At least 1, since s(3) rounds down to 0 at very small sizes.
  Brushed(dc, RGB(255, 255, 255), RGB(0, 0, 0), std::max(1, s(3)));
  Ellipse(dc, s(4), s(4), s(28), s(28));
  MoveToEx(dc, s(9), s(9), nullptr);
  LineTo(dc, s(23), s(23));
}

void PaintDisc(HDC dc, Scaled s, COLORREF color) {
  Brushed(dc, color, RGB(0, 0, 0), 1);
  Ellipse(dc, s(1), s(1), s(31), s(31));
}

void PaintApplication(HDC dc, Scaled s) {
  Brushed(dc, RGB(255, 255, 255), RGB(0, 0, 0), 1);
  Rectangle(dc, s(2), s(4), s(30), s(28));
  Block(dc, {s(2) + 1, s(4) + 1, s(30) - 1, s(10)}, RGB(10, 36, 106));
}

void PaintError(HDC dc, Scaled s) {
  PaintDisc(dc, s, RGB(200, 0, 0));
  // A second call changes the pen to white for the cross; the disc is already painted with its
  // black outline.
  Brushed(dc, RGB(200, 0, 0), RGB(255, 255, 255), std::max(1, s(3)));
  MoveToEx(dc, s(10), s(10), nullptr);
  LineTo(dc, s(22), s(22));
  MoveToEx(dc, s(22), s(10), nullptr);
  LineTo(dc, s(10), s(22));
}

void PaintLetter(HDC dc, Scaled s, const char* letter, COLORREF color, int top) {
  LOGFONT lf{};
  // A negative height asks for the height of the characters, not of the whole line cell.
  lf.lfHeight = -s(22);
  lf.lfWeight = 700;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  RECT r{0, s(top), s(32), s(32)};
  DrawText(dc, letter, 1, &r, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  // The old font goes back first, because a font still selected into a DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

void PaintWarning(HDC dc, Scaled s) {
  Brushed(dc, RGB(255, 220, 0), RGB(0, 0, 0), 1);
  POINT p[] = {{s(16), s(2)}, {s(31), s(29)}, {s(1), s(29)}};
  Polygon(dc, p, 3);
  PaintLetter(dc, s, "!", RGB(0, 0, 0), 7);
}

void PaintInformation(HDC dc, Scaled s) {
  PaintDisc(dc, s, RGB(0, 70, 200));
  PaintLetter(dc, s, "i", RGB(255, 255, 255), 4);
}

void PaintQuestion(HDC dc, Scaled s) {
  PaintDisc(dc, s, RGB(0, 70, 200));
  PaintLetter(dc, s, "?", RGB(255, 255, 255), 4);
}

// Fills a square with the key colour, lets `paint` draw over it and reads the result back: pixels
// still in the key colour become transparent. A painter must therefore not draw with kKey.
IconImage Painted(int size, void (*paint)(HDC, Scaled)) {
  IconImage image;
  image.width = image.height = size;
  uint32_t* bits = nullptr;
  BITMAPINFO bi = TopDown32(size, size);
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, dib);
  // Stock objects go in first, so the first Brushed call replaces those and the DC's original
  // brush and pen are kept for putting back.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH)), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Block(dc, {0, 0, size, size}, kKey);
  paint(dc, Scaled{size});
  DeleteObject(SelectObject(dc, oldBrush));
  DeleteObject(SelectObject(dc, oldPen));
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  for (int i = 0; i < size * size; ++i) {
    uint32_t p = bits[i] & 0xFFFFFF;
    // A COLORREF has red in its low byte, a DIB pixel has blue there, so the key is rebuilt in DIB
    // order. The present key reads the same both ways; another colour might not.
    bool clear = p == ((GetRValue(kKey) << 16) | (GetGValue(kKey) << 8) | GetBValue(kKey));
    // Transparent pixels are stored black, so that XORing them onto the background changes
    // nothing.
    image.color.push_back(clear ? 0 : p);
    image.mask.push_back(clear ? 1 : 0);
  }
  // `bits` points into the DIB section, so it goes only after the pixels have been read.
  DeleteObject(dib);
  return image;
}

IconImage StandardCursor(uintptr_t id, int size) {
  struct Look {
    uintptr_t id;
    void (*paint)(HDC, Scaled);
    POINT hotspot;  // on the 32 x 32 grid
  };
  // The IDC_ names are numbers dressed as string pointers; this takes the number back out.
  auto number = [](const char* name) { return reinterpret_cast<uintptr_t>(name); };
  const Look looks[] = {
      {number(IDC_IBEAM), PaintBeam, {15, 15}},
      {number(IDC_CROSS), PaintCross, {15, 15}},
      {number(IDC_SIZEWE), PaintSizeWE, {15, 15}},
      {number(IDC_SIZENS), PaintSizeNS, {15, 15}},
      {number(IDC_SIZENWSE), PaintSizeNWSE, {15, 15}},
      {number(IDC_SIZENESW), PaintSizeNESW, {15, 15}},
      {number(IDC_SIZEALL), PaintSizeAll, {15, 15}},
      {number(IDC_UPARROW), PaintUpArrow, {15, 2}},
      {number(IDC_WAIT), PaintWait, {15, 15}},
      {number(IDC_HAND), PaintHand, {11, 2}},
      {number(IDC_NO), PaintNo, {15, 15}},
  };
  Look look{id, PaintArrow, {0, 0}};  // the arrow serves the others (help, starting)
  for (const Look& l : looks)
    if (l.id == id) look = l;
  IconImage image = Painted(size, look.paint);
  image.icon = false;
  image.hotspot = {Scaled{size}(look.hotspot.x), Scaled{size}(look.hotspot.y)};
  // Makes GetIconInfo hand out a single double-height mask and no colour bitmap, which suffices
  // for black and white figures.
  image.monochrome = true;
  image.standard = static_cast<int>(id);
  return image;
}

IconImage StandardIcon(uintptr_t id, int size) {
  using Paint = void (*)(HDC, Scaled);
  Paint paint = id == 32513   ? PaintError
                : id == 32514 ? PaintQuestion
                : id == 32515 ? PaintWarning
                : id == 32516 ? PaintInformation
                              : PaintApplication;
  IconImage image = Painted(size, paint);
  image.hotspot = {size / 2, size / 2};
  image.standard = static_cast<int>(id);
  return image;
}

// ---- Handles -------------------------------------------------------------------------------------

HICON Register(IconImage image) {
  // The handle is the record's address. It is taken before the pointer moves into the map, and it
  // stays valid because moving a shared_ptr does not move the record.
  auto record = std::make_shared<IconImage>(std::move(image));
  auto lock = Locked();
  auto handle = reinterpret_cast<HICON>(record.get());
  Images()[Key(handle)] = std::move(record);
  return handle;
}

// Returns shared ownership, so a caller can go on using the picture after the lock is gone even if
// another thread destroys the handle. An unknown handle gives null.
std::shared_ptr<IconImage> Lookup(HICON h) {
  uintptr_t id = Key(h);
  auto lock = Locked();
  auto it = Images().find(id);
  if (it != Images().end()) return it->second;
  // The standard ones are drawn when first asked for, at the system sizes.
  std::optional<IconImage> standard;
  if (IsStandardCursorId(id)) standard = StandardCursor(id, GetSystemMetrics(SM_CXCURSOR));
  if (id > kStandardIconBase && IsStandardIconId(id - kStandardIconBase))
    standard = StandardIcon(id - kStandardIconBase, GetSystemMetrics(SM_CXICON));
  if (!standard) return nullptr;
  // Marked shared so that DestroyIcon and DestroyCursor leave it in the table. The lock is held
  // throughout, so two threads do not both draw it.
  standard->shared = true;
  return Images()[id] = std::make_shared<IconImage>(std::move(*standard));
}

std::shared_ptr<const std::vector<uint8_t>> ResourceBytes(HINSTANCE instance, const std::string& key,
                                                          const char* type) {
  HRSRC found = FindResource(instance, key, type);
  if (!found) return nullptr;
  auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
  if (!data) return nullptr;
  return std::make_shared<const std::vector<uint8_t>>(data, data + SizeofResource(instance, found));
}

std::shared_ptr<const std::vector<uint8_t>> FileBytes(const char* path) {
  // A file that cannot be opened gives null; an empty one gives no bytes, which DecodeFile then
  // turns down.
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  return std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>());
}

std::string NameKey(const char* name) {
  auto id = reinterpret_cast<uintptr_t>(name);
  // Values below 0x10000 are resource numbers and must not be read as string pointers.
  return id < 0x10000 ? MAKEINTRESOURCE(static_cast<int>(id)) : std::string(name);
}

// A picture from the program's resources, from a file or a standard one; `cx` 0 keeps its size.
HICON LoadPicture(HINSTANCE instance, const char* name, bool cursor, int cx, int cy, UINT flags) {
  auto id = reinterpret_cast<uintptr_t>(name);
  if (!name) return nullptr;
  if (!instance && !(flags & LR_LOADFROMFILE)) {
    bool known = cursor ? IsStandardCursorId(id) : IsStandardIconId(id);
    if (!known) return nullptr;
    HICON standard = reinterpret_cast<HICON>(cursor ? id : id + kStandardIconBase);
    // Without a size the handle is the standard number itself; Lookup draws the picture on first
    // use.
    if (cx <= 0 && cy <= 0) return Lookup(standard) ? standard : nullptr;
    IconImage image = cursor ? StandardCursor(id, cx) : StandardIcon(id, cx);
    return Register(Resized(image, cx, cy > 0 ? cy : cx));
  }
  // Kind, name, wanted size and source all go into the key: "I:", the name and ":32x32", with
  // ":file" added for a file. The same name at two sizes thus gives two handles.
  std::string cacheKey = std::string(cursor ? "C:" : "I:") + NameKey(name) + ":" + std::to_string(cx) + "x" +
                         std::to_string(cy) + ((flags & LR_LOADFROMFILE) ? ":file" : "");
  bool shared = (flags & LR_SHARED) != 0;
  if (shared) {
    auto lock = Locked();
    auto it = LoadedByName().find(cacheKey);
    // Lookup takes the lock again while it is held here, so Locked() has to be re-entrant. A
    // remembered handle counts only if its picture still exists.
    if (it != LoadedByName().end() && Lookup(it->second)) return it->second;
  }
  auto bytes = (flags & LR_LOADFROMFILE) ? FileBytes(name)
                                         : ResourceBytes(instance, NameKey(name), cursor ? RT_CURSOR : RT_ICON);
  if (!bytes) return nullptr;
  auto image = DecodeFile(bytes, cx, cy);
  if (!image) return nullptr;
  // Set before Register, since from then on other threads can reach the record through the table.
  image->shared = shared;
  HICON handle = Register(std::move(*image));
  if (shared) {
    auto lock = Locked();
    LoadedByName()[cacheKey] = handle;
  }
  return handle;
}

int DefaultSize(bool cursor, bool horizontal) {
  if (cursor) return GetSystemMetrics(horizontal ? SM_CXCURSOR : SM_CYCURSOR);
  return GetSystemMetrics(horizontal ? SM_CXICON : SM_CYICON);
}

// A 32-bit top-down DIB section holding `pixels`.
HBITMAP Dib32(int width, int height, const uint32_t* pixels) {
  // The caller owns the bitmap. Without `pixels` nothing is copied in; a failed creation returns
  // null.
  void* bits = nullptr;
  BITMAPINFO bi = TopDown32(width, height);
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && pixels) std::memcpy(bits, pixels, static_cast<size_t>(width * height) * 4);
  return dib;
}

// A one-bit bitmap from rows of 0/1 values, as CreateBitmap takes them (rows of whole words).
HBITMAP MonoBitmap(int width, int height, const std::vector<uint8_t>& ones) {
  // A width of 17 takes 4 bytes a row. Within a row the highest bit is the leftmost pixel, so x 10
  // sets 0x20 in byte 1.
  size_t stride = static_cast<size_t>((width + 15) / 16 * 2);
  std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ones[static_cast<size_t>(y * width + x)]) bits[static_cast<size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
  return CreateBitmap(width, height, 1, 1, bits.data());
}

// Reads a bitmap as 32-bit top-down pixels.
bool ReadPixels(HBITMAP bitmap, int& width, int& height, std::vector<uint32_t>& pixels, int& depth) {
  BITMAP info;
  if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  width = info.bmWidth;
  height = info.bmHeight;
  // The bitmap's own depth, not that of the converted pixels: CreateIconIndirect needs it to know
  // whether the top byte can be alpha.
  depth = info.bmBitsPixel;
  pixels.assign(static_cast<size_t>(width * height), 0);
  BITMAPINFO bi = TopDown32(width, height);
  HDC dc = CreateCompatibleDC(nullptr);
  int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  // Fewer rows than asked for counts as failure.
  return rows == height;
}

uint32_t Premultiplied(uint32_t p) {
  uint32_t a = p >> 24;
  // Adding 127 rounds to the nearest value instead of always down: channel 10 at alpha 128 is 5.02
  // and gives 5, and 255 at alpha 255 stays 255.
  auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}

BOOL Forget(HICON h) {
  auto lock = Locked();
  auto it = Images().find(Key(h));
  if (it == Images().end()) return FALSE;
  // Only the table's reference goes; a caller that got the picture from Lookup keeps it until
  // done.
  if (!it->second->shared) Images().erase(it);
  return TRUE;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  // Size 0 keeps a resource cursor at its own size, and for a standard cursor returns its number
  // as the handle.
  return LoadPicture(instance, name, true, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  return LoadPicture(instance, name, false, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
}

HANDLE LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;  // bitmaps come through the class library
  bool cursor = type == IMAGE_CURSOR;
  // Fills in only the dimensions that were not given. Without the flag, 0 is passed on and means
  // the picture's own size.
  if (flags & LR_DEFAULTSIZE) {
    if (cx <= 0) cx = DefaultSize(cursor, true);
    if (cy <= 0) cy = DefaultSize(cursor, false);
  }
  return LoadPicture(instance, name, cursor, cx, cy, flags);
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
  auto from = Lookup(static_cast<HICON>(image));
  if (!from || (type != IMAGE_ICON && type != IMAGE_CURSOR)) return nullptr;
  // The kind of the source, not `type`, picks the default size; the copy stays an icon or a cursor
  // as the source was.
  if (cx <= 0) cx = (flags & LR_DEFAULTSIZE) ? DefaultSize(!from->icon, true) : from->width;
  if (cy <= 0) cy = (flags & LR_DEFAULTSIZE) ? DefaultSize(!from->icon, false) : from->height;
  std::optional<IconImage> copy;
  // From the original pictures where they are at hand, rather than stretching this one.
  if ((flags & LR_COPYFROMRESOURCE) && from->file) copy = DecodeFile(from->file, cx, cy);
  if ((flags & LR_COPYFROMRESOURCE) && from->standard)
    copy = Resized(from->icon ? StandardIcon(static_cast<uintptr_t>(from->standard), cx)
                              : StandardCursor(static_cast<uintptr_t>(from->standard), cx),
                   cx, cy);
  if (!copy) copy = Resized(*from, cx, cy);
  // The copy belongs to the caller and can be destroyed, even when it was made from a shared or
  // standard picture.
  copy->shared = false;
  copy->standard = 0;
  // After the copy has been made; a shared original stays.
  if (flags & LR_COPYDELETEORG) Forget(static_cast<HICON>(image));
  return Register(std::move(*copy));
}

HICON CreateIconFromFileBytes(const void* bytes, size_t size, int cx, int cy) {
  if (!bytes) return nullptr;
  auto* begin = static_cast<const uint8_t*>(bytes);
  // The bytes are copied, so the caller may free its buffer as soon as this returns.
  auto image = DecodeFile(std::make_shared<const std::vector<uint8_t>>(begin, begin + size), cx, cy);
  return image ? Register(std::move(*image)) : nullptr;
}

// Reads the pixels out of both bitmaps and keeps neither; they remain the caller's.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) return nullptr;
  IconImage image;
  int mw = 0, mh = 0, depth = 0;
  std::vector<uint32_t> mask;
  if (!ReadPixels(info->hbmMask, mw, mh, mask, depth)) return nullptr;
  image.icon = info->fIcon != FALSE;
  image.width = mw;
  if (info->hbmColor) {
    int cw = 0, ch = 0, colorDepth = 0;
    if (!ReadPixels(info->hbmColor, cw, ch, image.color, colorDepth) || cw != mw || ch != mh) return nullptr;
    image.height = mh;
    // Only a 32-bit colour bitmap can bring alpha, and only if some top byte is not 0. Otherwise
    // the top bytes are cleared and the mask decides.
    if (colorDepth == 32)
      image.alpha = std::any_of(image.color.begin(), image.color.end(), [](uint32_t p) { return (p >> 24) != 0; });
    if (!image.alpha)
      for (uint32_t& p : image.color) p &= 0xFFFFFF;
  } else {
    // One bitmap twice as tall: the AND mask above the XOR mask.
    if (mh < 2) return nullptr;
    image.height = mh / 2;
    image.monochrome = true;
    // For a mask of 32 x 64 the height is 32: entries 1024 to 2047 become the colour and the first
    // 1024 stay as the mask. The lower half must be copied before the resize cuts it off.
    image.color.assign(mask.begin() + static_cast<ptrdiff_t>(mw) * image.height, mask.begin() + 2 * mw * image.height);
    for (uint32_t& p : image.color) p &= 0xFFFFFF;
    mask.resize(static_cast<size_t>(mw * image.height));
  }
  for (uint32_t p : mask) image.mask.push_back((p & 0xFFFFFF) ? 1 : 0);
  image.hotspot = image.icon ? POINT{image.width / 2, image.height / 2}
                             : POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
  return Register(std::move(image));
}

// Creates new bitmaps on each call, which the caller has to delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  auto image = Lookup(icon);
  if (!image || !info) return FALSE;
  info->fIcon = image->icon ? TRUE : FALSE;
  info->xHotspot = static_cast<DWORD>(image->hotspot.x);
  info->yHotspot = static_cast<DWORD>(image->hotspot.y);
  std::vector<uint8_t> ones = image->mask;
  if (image->monochrome) {
    // Appended below the mask rows, the picture becomes the lower half of a bitmap twice as tall,
    // the layout CreateIconIndirect takes apart again.
    for (uint32_t p : image->color) ones.push_back((p & 0xFFFFFF) ? 1 : 0);
    info->hbmMask = MonoBitmap(image->width, image->height * 2, ones);
    info->hbmColor = nullptr;
  } else {
    info->hbmMask = MonoBitmap(image->width, image->height, ones);
    info->hbmColor = Dib32(image->width, image->height, image->color.data());
  }
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto image = Lookup(icon);
  // DI_NORMAL is the mask and image bits together; having either one is enough to draw.
  if (!image || !dc || !(flags & DI_NORMAL)) return FALSE;
  if (cx <= 0) cx = (flags & DI_DEFAULTSIZE) ? DefaultSize(!image->icon, true) : image->width;
  if (cy <= 0) cy = (flags & DI_DEFAULTSIZE) ? DefaultSize(!image->icon, false) : image->height;
  int w = image->width, h = image->height;
  HDC memory = CreateCompatibleDC(dc);
  // Stretching then drops or repeats whole pixels instead of combining neighbours, which would
  // blur mask and picture differently. The DC's old mode is put back at the end.
  int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  HBITMAP picture = nullptr;
  // Blending needs both bits; a request for the mask or the image alone takes the other branch
  // even for a picture with alpha.
  if (image->alpha && (flags & DI_NORMAL) == DI_NORMAL) {
    std::vector<uint32_t> pre(image->color.size());
    // AlphaBlend expects colours already multiplied by their alpha, while the stored ones are not.
    std::transform(image->color.begin(), image->color.end(), pre.begin(), Premultiplied);
    picture = Dib32(w, h, pre.data());
    HGDIOBJ old = SelectObject(memory, picture);
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(dc, x, y, cx, cy, memory, 0, 0, w, h, blend);
    SelectObject(memory, old);
  } else {
    // The AND mask keeps the background where it is set; the picture is then XORed onto it.
    if (flags & DI_MASK) {
      std::vector<uint32_t> andPixels(image->mask.size());
      // White keeps the destination under AND, black clears it so that the XOR below shows the
      // plain colour.
      for (size_t i = 0; i < andPixels.size(); ++i) andPixels[i] = image->mask[i] ? 0xFFFFFFFFu : 0xFF000000u;
      HBITMAP andBitmap = Dib32(w, h, andPixels.data());
      HGDIOBJ old = SelectObject(memory, andBitmap);
      StretchBlt(dc, x, y, cx, cy, memory, 0, 0, w, h, SRCAND);
      SelectObject(memory, old);
      DeleteObject(andBitmap);
    }
    if (flags & DI_IMAGE) {
      std::vector<uint32_t> xorPixels(image->color.size());
      std::transform(image->color.begin(), image->color.end(), xorPixels.begin(),
                     [](uint32_t p) { return p & 0xFFFFFF; });
      picture = Dib32(w, h, xorPixels.data());
      HGDIOBJ old = SelectObject(memory, picture);
      // Where the mask kept the background, black leaves it alone and white inverts it. Without
      // the mask step the picture is simply copied as a solid rectangle.
      StretchBlt(dc, x, y, cx, cy, memory, 0, 0, w, h, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
      SelectObject(memory, old);
    }
  }
  if (picture) DeleteObject(picture);
  SetStretchBltMode(dc, oldMode);
  DeleteDC(memory);
  return TRUE;
}

// Gives straight alpha, not multiplied into the colours, unlike CursorPicture. Pictures without
// alpha get 0 where the mask is set and 255 elsewhere.
bool IconPixels(HICON icon, std::vector<uint32_t>& argb, int& width, int& height) {
  auto image = Lookup(icon);
  if (!image || image->width <= 0 || image->height <= 0) return false;
  width = image->width;
  height = image->height;
  argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < argb.size() && i < image->color.size(); ++i) {
    const uint32_t p = image->color[i];
    if (image->alpha)
      argb[i] = p;
    else
      argb[i] = (i < image->mask.size() && image->mask[i] ? 0u : 0xFF000000u) | (p & 0xFFFFFF);
  }
  return true;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL DestroyIcon(HICON icon) { return Forget(icon); }
BOOL DestroyCursor(HCURSOR cursor) { return Forget(cursor); }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    auto lock = Locked();
    old = ManagerState().currentCursor;
    ManagerState().currentCursor = cursor;
  }
  // Called after the lock is released, and only when the cursor really changes, so setting the
  // same one again costs no native call.
  if (old != cursor) NativeCursorChanged(cursor);
  return old;
}

void PrepareCursor(HCURSOR cursor) { NativeCursorPrepared(cursor); }

HCURSOR GetCursor() {
  auto lock = Locked();
  return ManagerState().currentCursor;
}

int ShowCursor(BOOL show) {
  // One count for the whole process, starting at 0: a first hide returns -1, a show after it 0.
  static int count = 0;
  auto lock = Locked();
  count += show ? 1 : -1;
  return count;
}

namespace user_internal {

bool IsStandardCursor(HCURSOR cursor) { return IsStandardCursorId(Key(cursor)); }

// Pixels come out multiplied by their alpha. For pictures with a mask, alpha is 0 or 255, so the
// colours need no change.
bool CursorPicture(HCURSOR cursor, std::vector<uint32_t>& pixels, int& width, int& height, POINT& hotspot) {
  auto image = Lookup(cursor);
  if (!image) return false;
  width = image->width;
  height = image->height;
  hotspot = image->hotspot;
  pixels.resize(image->color.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t p = image->color[i];
    if (image->alpha)
      pixels[i] = Premultiplied(p);
    else  // a window system cursor cannot invert what lies below: such pixels show black
      pixels[i] = image->mask[i] ? ((p & 0xFFFFFF) ? 0xFF000000u : 0u) : (0xFF000000u | p);
  }
  return true;
}

}  // namespace user_internal

HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
  if (!name) return nullptr;
  HRSRC res = FindResource(instance, name, RT_BITMAP);
  if (!res) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, res)));
  const size_t size = SizeofResource(instance, res);
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  if (!bytes || size < sizeof file + sizeof info) return nullptr;
  // Copied out because resource bytes need not be aligned for these structures.
  std::memcpy(&file, bytes, sizeof file);
  std::memcpy(&info, bytes + sizeof file, sizeof info);
  // The resource is expected to hold a whole .bmp file, starting with the letters BM. Only
  // uncompressed 24 and 32 bits pass, so there is no colour table to deal with.
  if (file.bfType != 0x4D42 || file.bfOffBits >= size || info.biSize < sizeof info || info.biWidth <= 0 ||
      info.biHeight == 0 || info.biCompression != BI_RGB || (info.biBitCount != 24 && info.biBitCount != 32))
    return nullptr;
  const uint64_t stride = (static_cast<uint64_t>(info.biWidth) * info.biBitCount + 31) / 32 * 4;
  // A negative height marks rows stored top first. It is widened before the sign is changed, as
  // the lowest 32-bit value has no positive counterpart.
  const uint64_t rows = static_cast<uint64_t>(info.biHeight < 0 ? -static_cast<int64_t>(info.biHeight) : info.biHeight);
  // Refuses cut-off data before CreateDIBitmap reads the rows. The 64-bit product keeps large
  // sizes from wrapping to a small number.
  if (stride * rows > size - file.bfOffBits) return nullptr;
  BITMAPINFO header{};
  header.bmiHeader = info;
  // Only the plain header was copied, so a longer one in the file must not be announced by its own
  // size.
  header.bmiHeader.biSize = sizeof info;
  TWindowDC screen(nullptr);
  return CreateDIBitmap(screen, &header.bmiHeader, CBM_INIT, bytes + file.bfOffBits, &header, DIB_RGB_COLORS);
}
