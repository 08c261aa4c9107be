// The records, constants and entry signatures of the GDI+ flat interface, as its callers name
// them. The library itself ("GdiPlus.dll") is reached only by name, through LoadLibrary and
// GetProcAddress (platform/runtime/Modules.h); its objects are opaque here.
//
// What the platform's library does, in the terms of these entries:
// - Pictures are 32-bit ARGB with straight alpha (PixelFormat32bppARGB); files are decoded by the
//   backend's image readers.
// - A graphics surface is made on a device context or on a picture. Coordinates go through the
//   world transform (scales only), then the page scale: 1 on displays and pictures, the
//   printer's dots per inch / 100 on a printer (whose page unit is a hundredth of an inch). On a
//   device context the result is in the context's logical units, which its own mapping and clip
//   region take to the device, as for every drawing call.
// - Pictures are drawn over what is there (source over, alpha blended), sampled at pixel centres
//   with InterpolationModeNearestNeighbor, bilinearly (premultiplied, edges clamped) with every
//   other mode. A device context keeps the alpha byte of its 32-bit pixels.
// - Clear replaces every pixel the surface may draw on with the colour (its alpha only on
//   pictures).
#pragma once

#include <cstdint>

#include "platform/gdi/GdiTypes.h"

struct GpImage;  // a picture; every GpBitmap is a GpImage
struct GpBitmap;
struct GpGraphics;
struct GpImageAttributes;

using REAL = float;
using ARGB = uint32_t;
using PixelFormat = int32_t;
using GpUnit = int32_t;
using GpMatrixOrder = int32_t;
using InterpolationMode = int32_t;

namespace Gdiplus {

enum Status : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  NotImplemented = 6,
  Win32Error = 7,
  FileNotFound = 10,
  UnknownImageFormat = 13,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
};

constexpr PixelFormat PixelFormat32bppARGB = 0x26200A;
constexpr GpUnit UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2;
constexpr GpMatrixOrder MatrixOrderPrepend = 0, MatrixOrderAppend = 1;
constexpr InterpolationMode InterpolationModeDefault = 0, InterpolationModeBilinear = 3,
                            InterpolationModeNearestNeighbor = 5;

}  // namespace Gdiplus

using GpStatus = Gdiplus::Status;

using DebugEventProc = void (*)(int32_t level, char* message);
using DrawImageAbort = BOOL (*)(void* data);

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  GpStatus (*NotificationHook)(uintptr_t* token) = nullptr;
  void (*NotificationUnhook)(uintptr_t token) = nullptr;
};

// The entries, by the names GetProcAddress finds them under.
using TGdiplusStartup = GpStatus (*)(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
using TGdiplusShutdown = void (*)(uintptr_t token);
using TGdipDeleteGraphics = GpStatus (*)(GpGraphics* graphics);
using TGdipCreateFromHDC = GpStatus (*)(HDC dc, GpGraphics** graphics);
using TGdipDrawImageRectI = GpStatus (*)(GpGraphics* graphics, GpImage* image, int32_t x, int32_t y, int32_t width,
                                         int32_t height);
using TGdipLoadImageFromFile = GpStatus (*)(const char16_t* fileName, GpImage** image);
using TGdipDisposeImage = GpStatus (*)(GpImage* image);
using TGdipGetImageWidth = GpStatus (*)(GpImage* image, UINT* width);
using TGdipGetImageHeight = GpStatus (*)(GpImage* image, UINT* height);
using TGdipGetImageGraphicsContext = GpStatus (*)(GpImage* image, GpGraphics** graphics);
using TGdipGraphicsClear = GpStatus (*)(GpGraphics* graphics, ARGB color);
using TGdipCreateBitmapFromScan0 = GpStatus (*)(int32_t width, int32_t height, int32_t stride, PixelFormat format,
                                                BYTE* scan0, GpBitmap** bitmap);
using TGdipDrawImagePointRect = GpStatus (*)(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL srcX, REAL srcY,
                                             REAL srcWidth, REAL srcHeight, GpUnit srcUnit);
using TGdipScaleWorldTransform = GpStatus (*)(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order);
using TGdipBitmapGetPixel = GpStatus (*)(GpBitmap* bitmap, int32_t x, int32_t y, ARGB* color);
using TGdipDrawImageRectRectI = GpStatus (*)(GpGraphics* graphics, GpImage* image, int32_t dstX, int32_t dstY,
                                             int32_t dstWidth, int32_t dstHeight, int32_t srcX, int32_t srcY,
                                             int32_t srcWidth, int32_t srcHeight, GpUnit srcUnit,
                                             const GpImageAttributes* attributes, DrawImageAbort callback,
                                             void* callbackData);
using TGdipSetInterpolationMode = GpStatus (*)(GpGraphics* graphics, InterpolationMode mode);
using TGdipBitmapSetPixel = GpStatus (*)(GpBitmap* bitmap, int32_t x, int32_t y, ARGB color);
