// Scope guards for the drawing pairs: an object selected into a DC, an object owned by the
// caller, a DC state saved and restored. Each undoes its pair when the scope ends, also when
// an exception passes, so no drawing code deletes or restores by hand.
//
// Order of destruction matters for objects that are both owned and selected: declare the
// owner first, then the selection, so that the selection is undone before the delete; or use
// TSelectOwned, which does both in the right order.
#pragma once

#include <utility>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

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

// A memory DC (CreateCompatibleDC of the screen) for the scope, deleted afterwards.
class TMemoryDC {
 public:
  TMemoryDC() : FDc(CreateCompatibleDC(nullptr)) {}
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
