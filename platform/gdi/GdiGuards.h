// Scope guards for the drawing pairs: an object selected into a DC, an object owned by the
// caller, a DC state saved and restored, a clip region kept, a memory DC with a bitmap of its
// own. Each undoes its pair when the scope ends, also when
// an exception passes, so no drawing code deletes or restores by hand.
//
// Order of destruction matters for objects that are both owned and selected: declare the
// owner first, then the selection, so that the selection is undone before the delete; or use
// TSelectOwned, which does both in the right order.
#pragma once

#include <utility>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"

// Deletes a drawing object (pen, brush, font, bitmap, region, palette) at the end of the scope.
// An empty guard deletes nothing. Release() hands the object over (to SetWindowRgn, say).
template <class THandle>
class TOwnedObject {
 public:
  TOwnedObject() = default;
  explicit TOwnedObject(THandle object) : FObject(object) {}
  ~TOwnedObject() { Reset(); }
  TOwnedObject(TOwnedObject&& other) noexcept : FObject(std::exchange(other.FObject, THandle{})) {}
  TOwnedObject& operator=(TOwnedObject&& other) noexcept {
    if (this != &other) {
      Reset();
      FObject = std::exchange(other.FObject, THandle{});
    }
    return *this;
  }
  TOwnedObject(const TOwnedObject&) = delete;
  TOwnedObject& operator=(const TOwnedObject&) = delete;

  THandle Get() const { return FObject; }
  operator THandle() const { return FObject; }
  explicit operator bool() const { return FObject != THandle{}; }
  THandle Release() { return std::exchange(FObject, THandle{}); }
  void Reset(THandle object = THandle{}) {
    if (FObject) DeleteObject(FObject);
    FObject = object;
  }

 private:
  THandle FObject{};
};

// Selects an object into a DC for the scope and selects the previous one back afterwards.
// The object stays the caller's.
class TSelectedObject {
 public:
  TSelectedObject(HDC dc, HGDIOBJ object) : FDc(dc), FOld(SelectObject(dc, object)) {}
  ~TSelectedObject() {
    if (FOld) SelectObject(FDc, FOld);
  }
  TSelectedObject(const TSelectedObject&) = delete;
  TSelectedObject& operator=(const TSelectedObject&) = delete;

  // The object that was selected before.
  HGDIOBJ Previous() const { return FOld; }

 private:
  HDC FDc;
  HGDIOBJ FOld;
};

// Selects an object made for this scope and deletes it once the previous one is back.
class TSelectOwned {
 public:
  TSelectOwned(HDC dc, HGDIOBJ object) : FOwned(object), FSelected(dc, object) {}
  HGDIOBJ Get() const { return FOwned.Get(); }

 private:
  TOwnedObject<HGDIOBJ> FOwned;  // declared first: deleted after the selection is undone
  TSelectedObject FSelected;
};

// A memory DC (CreateCompatibleDC of `like`, the screen by default) for the scope, deleted
// afterwards.
class TMemoryDC {
 public:
  explicit TMemoryDC(HDC like = nullptr) : FDc(CreateCompatibleDC(like)) {}
  ~TMemoryDC() {
    if (FDc) DeleteDC(FDc);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;

  HDC Dc() const { return FDc; }
  operator HDC() const { return FDc; }

 private:
  HDC FDc;
};

// SaveDC for the scope, RestoreDC afterwards: origin, clipping, selected objects, modes.
class TSavedDC {
 public:
  explicit TSavedDC(HDC dc) : FDc(dc), FLevel(SaveDC(dc)) {}
  ~TSavedDC() {
    if (FLevel > 0) RestoreDC(FDc, FLevel);
  }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

  HDC Dc() const { return FDc; }

 private:
  HDC FDc;
  int FLevel;
};

// A memory DC with a bitmap made for it and selected into it: a compatible bitmap of a size, or
// a DIB section. Afterwards the DC's first bitmap goes back, then the bitmap and the DC are
// deleted. When the bitmap cannot be made the guard is false and the DC draws on nothing.
class TMemoryBitmapDC {
 public:
  TMemoryBitmapDC(HDC like, int width, int height)
      : FDc(like), FBitmap(CreateCompatibleBitmap(like, width, height)), FSelected(FDc, FBitmap) {}
  // A DIB section of the format `info` describes; `bits` receives its memory (null on failure).
  TMemoryBitmapDC(HDC like, const BITMAPINFO* info, void** bits)
      : FDc(like), FBitmap(CreateDIBSection(FDc, info, DIB_RGB_COLORS, bits, nullptr, 0)), FSelected(FDc, FBitmap) {}

  HDC Dc() const { return FDc; }
  operator HDC() const { return FDc; }
  HBITMAP Bitmap() const { return FBitmap; }
  explicit operator bool() const { return FDc.Dc() && FBitmap; }

 private:
  // Destroyed in reverse: the selection is undone, then the bitmap goes, then the DC.
  TMemoryDC FDc;
  TOwnedObject<HBITMAP> FBitmap;
  TSelectedObject FSelected;
};

// Keeps the DC's clip region as the scope begins and selects it back as it ends (no clip at all
// when there was none). Between, the clip may be changed freely, through the guard or not.
class TClipScope {
 public:
  explicit TClipScope(HDC dc) : FDc(dc), FSaved(CreateRectRgn(0, 0, 0, 0)) {
    if (GetClipRgn(dc, FSaved) != 1) FSaved.Reset();
  }
  ~TClipScope() { SelectClipRgn(FDc, FSaved); }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;

  HDC Dc() const { return FDc; }
  // Clips to the region (device units; the DC takes a copy), or to nothing for nullptr,
  // whatever the clip was.
  void Select(HRGN region) { SelectClipRgn(FDc, region); }
  // Clips to the part of the region inside the clip the scope began with (the whole region
  // when it began without a clip).
  void Intersect(HRGN region) {
    if (!FSaved) {
      SelectClipRgn(FDc, region);
      return;
    }
    TOwnedObject<HRGN> both(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(both, region, FSaved, RGN_AND);
    SelectClipRgn(FDc, both);
  }

 private:
  HDC FDc;
  TOwnedObject<HRGN> FSaved;  // empty: the DC had no clip region
};
