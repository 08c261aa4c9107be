/*
 * Moves text and pictures between the program and the desktop clipboard. Work on the contents runs
 * inside a TOpened scope, so Open and Close pair up even when an exception is thrown. Whatever
 * goes on calls Adding first, which empties the clipboard once per outermost Open, so several
 * formats placed within one outer Open and Close stand side by side. After a successful
 * SetClipboardData the system owns the handle; after a failed one it is freed here.
 */
#include "platform/classlib/Clipbrd.h"

#include <cstring>

#include "platform/runtime/Streams.h"

namespace {

// Opens the clipboard for the length of a scope.
class TOpened {
 public:
  explicit TOpened(TClipboard& clipboard) : FClipboard(clipboard) { FClipboard.Open(); }
  ~TOpened() { FClipboard.Close(); }
  TOpened(const TOpened&) = delete;
  TOpened& operator=(const TOpened&) = delete;

 private:
  TClipboard& FClipboard;
};

}  // namespace

TClipboard::~TClipboard() {
  if (FOpenRefCount > 0) CloseClipboard();
}

void TClipboard::Open() {
  if (FOpenRefCount == 0) {
    // Thrown before the count goes up, so a failed Open must not be matched by a Close.
    if (!OpenClipboard(nullptr)) throw Exception("Cannot open clipboard");
    FEmptied = false;
  }
  ++FOpenRefCount;
}

void TClipboard::Close() {
  if (FOpenRefCount == 0) return;
  if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Adding() {
  if (FEmptied) return;
  FEmptied = true;
  EmptyClipboard();
}

void TClipboard::Clear() {
  TOpened opened(*this);
  EmptyClipboard();
}

bool TClipboard::HasFormat(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

void TClipboard::SetBuffer(UINT format, const void* data, size_t size) {
  TOpened opened(*this);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  Adding();
  if (!SetClipboardData(format, block)) GlobalFree(block);
}

std::string TClipboard::AsText() {
  TOpened opened(*this);
  auto block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
  const auto* text = static_cast<const char*>(GlobalLock(block));
  // The text ends at its first zero byte or at the end of the block, whichever comes first.
  return text ? std::string(text, strnlen(text, GlobalSize(block))) : std::string();
}

// The terminating zero travels too: "abc" takes 4 bytes.
void TClipboard::SetAsText(const std::string& text) { SetBuffer(CF_TEXT, text.c_str(), text.size() + 1); }

void TClipboard::Assign(TPersistent* source) {
  auto* picture = dynamic_cast<TPicture*>(source);
  TPersistent* graphic = picture ? picture->Graphic() : source;
  if (graphic && !dynamic_cast<TGraphic*>(graphic)) return TPersistent::Assign(source);
  TOpened opened(*this);
  Adding();
  if (!graphic || static_cast<TGraphic*>(graphic)->Empty()) return;
  TBitmap copy;
  copy.Assign(graphic);
  // ReleaseHandle takes the bitmap out of `copy`, whose destructor would otherwise delete what the
  // clipboard now owns.
  HBITMAP handle = copy.ReleaseHandle();
  if (handle && !SetClipboardData(CF_BITMAP, handle)) DeleteObject(handle);
}

// The packed picture becomes a BMP file in memory, which the bitmap reads as any other.
void TClipboard::ReadBitmap(TBitmap* bitmap) {
  TOpened opened(*this);
  auto block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
  const auto* packed = static_cast<const uint8_t*>(GlobalLock(block));
  const auto size = static_cast<int32_t>(GlobalSize(block));
  if (!packed || size < static_cast<int32_t>(sizeof(BITMAPINFOHEADER))) return bitmap->Assign(nullptr);
  const auto& header = *reinterpret_cast<const BITMAPINFOHEADER*>(packed);
  BITMAPFILEHEADER file;
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = static_cast<DWORD>(sizeof file) + static_cast<DWORD>(size);
  // The pixels follow both headers and the colour table: 14 + 40 + 0 = 54 for a 40-byte header
  // without a table.
  file.bfOffBits = static_cast<DWORD>(sizeof file + header.biSize + gdi::ColorTableBytes(header, DIB_RGB_COLORS));
  TMemoryStream stream;
  stream.WriteBuffer(&file, sizeof file);
  stream.WriteBuffer(packed, size);
  stream.SetPosition(0);
  bitmap->LoadFromStream(stream);
}

void TClipboard::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) return ReadBitmap(bitmap);
  if (auto* picture = dynamic_cast<TPicture*>(dest)) {
    TBitmap bitmap;
    ReadBitmap(&bitmap);
    return picture->Assign(bitmap.Empty() ? nullptr : &bitmap);
  }
  TPersistent::AssignTo(dest);
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
