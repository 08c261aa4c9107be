// The clipboard, shared with other programs through the desktop's clipboard: text as UTF-8
// (CF_TEXT) or UTF-16 (CF_UNICODETEXT) in global memory blocks, pictures as bitmaps (CF_BITMAP)
// or packed device-independent bitmaps (CF_DIB).
#include "platform/user/Clipboard.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/Gdi.h"
#include "platform/qt/QtWindows.h"
#include "platform/runtime/Unicode.h"
#include "platform/user/WindowManager.h"

using namespace user_internal;

namespace user_internal {
// A negative height means that the first row in memory is the top one. At 32 bits a row is width *
// 4 bytes, with no padding and no colour table.
BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}
}  // namespace user_internal

namespace {

// A block's handle is the address of this object, not of its bytes, so callers must go through
// GlobalLock to reach the data.
struct Block {
  std::vector<uint8_t> bytes;
};

std::map<HGLOBAL, std::unique_ptr<Block>>& Blocks() {
  static auto* blocks = new std::map<HGLOBAL, std::unique_ptr<Block>>;
  return *blocks;
}

// Looking the handle up in the map, instead of using it as a pointer, turns an unknown or freed
// handle into null. Callers hold the lock.
Block* BlockOf(HGLOBAL memory) {
  auto it = Blocks().find(memory);
  return it == Blocks().end() ? nullptr : it->second.get();
}

struct ClipboardState {
  bool open = false;
  HWND owner = nullptr;
  // What we handed out from GetClipboardData: the clipboard owns it until emptied.
  std::map<UINT, HANDLE> handedOut;
};
ClipboardState& Board() {
  static auto* board = new ClipboardState;
  return *board;
}

// Bitmaps are GDI objects and the other formats are global blocks, so each needs its own way of
// being freed. Pointers a caller still has into them end here.
void ForgetHandedOut() {
  for (auto& [format, handle] : Board().handedOut) {
    if (format == CF_BITMAP)
      DeleteObject(handle);
    else
      GlobalFree(static_cast<HGLOBAL>(handle));
  }
  Board().handedOut.clear();
}

HGLOBAL NewBlock(const void* data, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory && size) std::memcpy(GlobalLock(memory), data, size);
  return memory;
}

// Any bitmap or packed DIB as 32-bit top-down rows for the desktop clipboard.
bool PublishPixels(HBITMAP bitmap, const BITMAPINFO* packed) {
  BITMAP info;
  int width = 0, height = 0;
  HBITMAP source = bitmap;
  HBITMAP made = nullptr;
  if (packed) {
    width = packed->bmiHeader.biWidth;
    height = std::abs(packed->bmiHeader.biHeight);
    // In a packed DIB the pixels follow the header and its colour table. A 40-byte header with 256
    // colours of 4 bytes puts them at offset 40 + 1024 = 1064.
    const auto* bits = reinterpret_cast<const uint8_t*>(packed) + packed->bmiHeader.biSize +
                       gdi::ColorTableBytes(packed->bmiHeader, DIB_RGB_COLORS);
    made = CreateDIBitmap(nullptr, &packed->bmiHeader, CBM_INIT, bits, packed, DIB_RGB_COLORS);
    source = made;
  } else if (GetObject(bitmap, sizeof info, &info)) {
    width = info.bmWidth;
    height = info.bmHeight;
  }
  // Covers a bitmap that could not be made or queried, as width and height then stay zero or the
  // source is null.
  if (!source || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  BITMAPINFO bi = TopDown32(width, height);
  bool ok = GetDIBits(nullptr, source, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS) > 0;
  // Only the temporary bitmap made from a packed DIB is deleted here; one passed in stays with the
  // caller until SetClipboardData has succeeded.
  if (made) DeleteObject(made);
  if (ok) qtwin::SetClipboardImage(pixels.data(), width, height, width * 4);
  return ok;
}

HANDLE ReadBitmap(bool packed) {
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  if (!qtwin::ClipboardImage(pixels, width, height)) return nullptr;
  BITMAPINFO bi = TopDown32(width, height);
  if (!packed) {
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The section is top-down with the same row length as the pixels, so a single copy fills it.
    if (bitmap) std::memcpy(bits, pixels.data(), pixels.size());
    return bitmap;
  }
  // Packed DIBs are written bottom-up, as most readers expect.
  bi.bmiHeader.biHeight = height;
  std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + pixels.size());
  std::memcpy(block.data(), &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
  size_t row = static_cast<size_t>(width) * 4;
  // Turns the rows upside down: with a height of 3, row 0 goes to place 2, row 1 stays and row 2
  // goes to place 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(block.data() + sizeof(BITMAPINFOHEADER) + static_cast<size_t>(height - 1 - y) * row,
                pixels.data() + static_cast<size_t>(y) * row, row);
  return NewBlock(block.data(), block.size());
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto block = std::make_unique<Block>();
  // Blocks are zeroed whatever the flags say. A request for 0 bytes gets one, so that GlobalLock
  // has an address to give, and GlobalSize then answers 1.
  block->bytes.assign(std::max<size_t>(bytes, 1), 0);
  // The handle must be taken before the block is moved into the map, since the move leaves the
  // pointer null.
  auto handle = reinterpret_cast<HGLOBAL>(block.get());
  auto lock = Locked();
  Blocks()[handle] = std::move(block);
  return handle;
}

// Locks are not counted. The mutex covers the lookup alone, not later use of the bytes, and the
// address holds until GlobalFree.
void* GlobalLock(HGLOBAL memory) {
  auto lock = Locked();
  Block* b = BlockOf(memory);
  return b ? b->bytes.data() : nullptr;
}

// There is nothing to undo, so the answer only tells whether the handle names a block.
BOOL GlobalUnlock(HGLOBAL memory) {
  auto lock = Locked();
  return BlockOf(memory) ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL memory) {
  auto lock = Locked();
  Block* b = BlockOf(memory);
  return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  auto lock = Locked();
  return Blocks().erase(memory) ? nullptr : memory;
}

BOOL OpenClipboard(HWND owner) {
  auto lock = Locked();
  // One opening at a time: a second call fails until CloseClipboard, even for the same window. A
  // null owner is accepted.
  if (Board().open || (owner && !IsWindow(owner))) return FALSE;
  Board().open = true;
  Board().owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  auto lock = Locked();
  if (!Board().open) return FALSE;
  // The owner and the handed-out data stay, so GetClipboardOwner still answers and handles from
  // GetClipboardData remain usable after closing.
  Board().open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  auto lock = Locked();
  if (!Board().open) return FALSE;
  ForgetHandedOut();
  qtwin::ClearClipboard();
  return TRUE;
}

// The clipboard takes the data: it is published to the desktop at once and freed.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  // The lock is held throughout, and GlobalFree takes it again on the same thread, so it has to be
  // re-entrant.
  auto lock = Locked();
  if (!Board().open || !data) return nullptr;
  bool published = false;
  switch (format) {
    case CF_TEXT: {
      Block* b = BlockOf(static_cast<HGLOBAL>(data));
      if (!b) return nullptr;
      // The text ends at the first zero byte or, without one, at the end of the block.
      qtwin::SetClipboardText(std::string(reinterpret_cast<const char*>(b->bytes.data()),
                                          strnlen(reinterpret_cast<const char*>(b->bytes.data()), b->bytes.size())));
      published = true;
      break;
    }
    case CF_UNICODETEXT: {
      Block* b = BlockOf(static_cast<HGLOBAL>(data));
      if (!b) return nullptr;
      auto* text = reinterpret_cast<const char16_t*>(b->bytes.data());
      // Counts whole UTF-16 units, so an odd last byte is ignored: 7 bytes hold at most 3 units.
      size_t n = 0, max = b->bytes.size() / 2;
      while (n < max && text[n]) ++n;
      qtwin::SetClipboardText(Utf16ToUtf8(std::u16string_view(text, n)));
      published = true;
      break;
    }
    case CF_BITMAP:
      published = PublishPixels(static_cast<HBITMAP>(data), nullptr);
      break;
    case CF_DIB: {
      Block* b = BlockOf(static_cast<HGLOBAL>(data));
      if (!b || b->bytes.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
      published = PublishPixels(nullptr, reinterpret_cast<const BITMAPINFO*>(b->bytes.data()));
      break;
    }
    default:
      return nullptr;
  }
  // On failure nothing has been freed, and the data still belongs to the caller.
  if (!published) return nullptr;
  if (format == CF_BITMAP)
    DeleteObject(data);
  else
    GlobalFree(static_cast<HGLOBAL>(data));
  // The handle is already freed and serves only as a non-null sign of success.
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto lock = Locked();
  if (!Board().open || !IsClipboardFormatAvailable(format)) return nullptr;
  auto it = Board().handedOut.find(format);
  // Each call reads the desktop's clipboard anew, as another program may have changed it, so the
  // earlier copy in this format is freed first.
  if (it != Board().handedOut.end()) {
    if (format == CF_BITMAP)
      DeleteObject(it->second);
    else
      GlobalFree(static_cast<HGLOBAL>(it->second));
    Board().handedOut.erase(it);
  }
  HANDLE result = nullptr;
  std::string text;
  if (format == CF_TEXT && qtwin::ClipboardText(text)) {
    result = NewBlock(text.c_str(), text.size() + 1);
  } else if (format == CF_UNICODETEXT && qtwin::ClipboardText(text)) {
    std::u16string wide = Utf8ToUtf16(text);
    // The terminator is copied too: five units of text take (5 + 1) * 2 = 12 bytes.
    result = NewBlock(wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  } else if (format == CF_BITMAP || format == CF_DIB) {
    result = ReadBitmap(format == CF_DIB);
  }
  if (result) Board().handedOut[format] = result;
  return result;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT:
      return qtwin::ClipboardHasText() ? TRUE : FALSE;
    case CF_BITMAP:
    case CF_DIB:
      return qtwin::ClipboardHasImage() ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

HWND GetClipboardOwner() {
  auto lock = Locked();
  // The window may have been destroyed since it opened the clipboard, in which case there is no
  // owner.
  return IsWindow(Board().owner) ? Board().owner : nullptr;
}
