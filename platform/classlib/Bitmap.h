// TBitmap: a picture held in a DIB section (rows bottom-up, padded to 4 bytes, blue-green-red,
// a colour table for the palette depths), drawn on through its canvas and read and written as
// BMP files.
#pragma once

#include <memory>

#include "platform/classlib/Graphics.h"

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmap;

// The canvas of a bitmap: a memory DC with the bitmap selected, made on first drawing.
class TBitmapCanvas : public TCanvas {
 public:
  CLASS_INFO(TBitmapCanvas, TCanvas)
  explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }
  // Lets go of the DC (the bitmap is about to change or be handed out).
  void FreeContext();

 protected:
  void CreateHandle() override;

 private:
  TBitmap* FBitmap;
  HDC FDc = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  HPALETTE FOldPalette = nullptr;
};

class TBitmap : public TGraphic {
 public:
  CLASS_INFO(TBitmap, TGraphic)
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // From another TBitmap (a copy of its pixels, colour table and settings), any other picture
  // (drawn onto this one), or nullptr (empty).
  void Assign(TPersistent* source) override;

  TCanvas* Canvas();
  // The DIB section; null while the bitmap is empty. The canvas lets go of it first, so that the
  // caller can select it into a DC of its own.
  HBITMAP Handle();
  // Takes over a bitmap handle (a DIB section or a device bitmap) and its size and depth.
  void SetHandle(HBITMAP handle);
  // Hands the DIB section to the caller, who deletes it; the bitmap keeps a copy of the picture.
  HBITMAP ReleaseHandle();
  TBitmapHandleType HandleType() const { return FHandleType; }

  // A palette made from the colour table (palette depths only); the bitmap owns it.
  HPALETTE Palette() override;
  // Takes over a palette; its entries become the colour table.
  void SetPalette(HPALETTE palette);

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Converts the picture to the new format (nearest colours of the new colour table).
  void SetPixelFormat(TPixelFormat format);
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool monochrome) { SetPixelFormat(monochrome ? pf1bit : pfDevice); }

  int32_t Width() const override { return FWidth; }
  void SetWidth(int32_t width) override { SetSize(width, FHeight); }
  int32_t Height() const override { return FHeight; }
  void SetHeight(int32_t height) override { SetSize(FWidth, height); }
  // Keeps the part of the picture that still fits; new pixels are zero (black).
  void SetSize(int32_t width, int32_t height);
  bool Empty() const override { return !FHandle; }

  // The first byte of picture row `row` (0 is the top); rows lie bottom-up in memory, so the
  // next row down starts Stride bytes lower. EInvalidGraphicOperation outside the picture.
  void* ScanLine(int32_t row);

  // With Transparent set, Draw leaves out the pixels of TransparentColor: in tmAuto the colour
  // of the bottom-left pixel, in tmFixed the colour set.
  TColor TransparentColor();
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode mode);

  // BMP files. An empty bitmap saves nothing; a bad file raises EInvalidGraphic and leaves the
  // bitmap as it was.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Bitmap resources: a whole BMP file or a DIB without its file header.
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);
  void LoadFromResourceID(HINSTANCE instance, int id);

  // Frees what can be made again (the canvas's DC); the picture stays.
  void Dormant();
  void FreeImage() {}

 protected:
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void Changed() override;
  // Form data keeps a picture as "Data": its BMP file's size (4 bytes, little-endian) and the
  // file. A size that is not the data's, or a file that is no picture, is a read error.
  void DefineProperties(TFiler* filer) override;

 private:
  friend class TBitmapCanvas;
  void ReplaceHandle(HBITMAP handle, TPixelFormat format, TBitmapHandleType type);
  void CanvasChanged(TObject*) { Changed(); }

  HBITMAP FHandle = nullptr;
  HPALETTE FPalette = nullptr;
  TPixelFormat FPixelFormat = pfDevice;
  TBitmapHandleType FHandleType = bmDIB;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};
