// The class library's drawing classes: the pen, brush and font objects with change
// notification, the canvas over a device context, and the abstract picture TGraphic.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "platform/classlib/GraphicsErrors.h"
#include "platform/classlib/Persistent.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/Events.h"
#include "platform/runtime/Streams.h"
#include "platform/user/User.h"

using TRect = RECT;
using TPoint = POINT;
inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}
inline TPoint Point(int32_t x, int32_t y) { return {x, y}; }

class TBitmap;
class TGraphic;
// One of the GDI objects the pens, brushes and fonts share, with the count of its users.
struct TSharedGdiObject;

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of font styles; Bits() is the stored form (1 bold, 2 italic, 4 underline, 8 strike-out).
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) FBits = static_cast<uint8_t>(FBits | (1 << s));
  }
  static constexpr TFontStyles FromBits(uint8_t bits) {
    TFontStyles s;
    s.FBits = bits & 0x0F;
    return s;
  }
  constexpr bool Contains(TFontStyle s) const { return (FBits & (1 << s)) != 0; }
  void Include(TFontStyle s) { FBits = static_cast<uint8_t>(FBits | (1 << s)); }
  void Exclude(TFontStyle s) { FBits = static_cast<uint8_t>(FBits & ~(1 << s)); }
  constexpr uint8_t Bits() const { return FBits; }
  friend bool operator==(TFontStyles, TFontStyles) = default;

 private:
  uint8_t FBits = 0;
};

enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
using TCopyMode = DWORD;
// Screen resolution the fonts' point sizes refer to.
int32_t ScreenPixelsPerInch();
// The shared GDI objects the calling thread has looked up so far, by description or by handle.
// Tests read it; the program never does.
uint64_t SharedGdiLookups();

// Base of the pen, brush and font: each tells OnChange when a property changes. The handles
// they make are shared: all the objects of one description in the process use one GDI object,
// counted, and the last to leave it deletes it (a page of many controls in one font makes one
// font). A handle given from outside is the object's own. The old handle is let go after the
// notification, so a canvas can select the new one first. A font assigned from a font of the same
// resolution takes that font's shared handle as one more user and looks nothing up; a font in use
// (one with a handle) assigned from a font without one gives that font its shared handle first, so
// that a canvas given a page's fonts in turn finds each one's handle on it from then on.
class TGraphicsObject : public TPersistent {
 public:
  CLASS_INFO(TGraphicsObject, TPersistent)
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
  // Notifies with the handle already dropped, then lets the old one go.
  template <typename H>
  void ChangedReleasing(H& handle, TSharedGdiObject*& shared) {
    H old = std::exchange(handle, nullptr);
    TSharedGdiObject* const wasShared = std::exchange(shared, nullptr);
    TGraphicsObject::Changed();
    if (old) ReleaseHandle(old, wasShared);
  }
  // A shared handle loses a user (and goes with its last); an own one (`shared` null) is deleted.
  static void ReleaseHandle(HGDIOBJ handle, TSharedGdiObject* shared);
};

class TFont : public TGraphicsObject {
 public:
  CLASS_INFO(TFont, TGraphicsObject)
  PUBLISHED_PROPERTIES()
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  void Assign(TPersistent* source) override;

  HFONT Handle();
  // Takes over a font handle and reads its properties from it. The font deletes it when done
  // with it, unless it is one of the shared handles, which the font then uses as one more user.
  void SetHandle(HFONT handle);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  int32_t Size() const;
  void SetSize(int32_t points);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t pixels);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch pitch);
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t charset);
  // The resolution Size converts with; changing it keeps Height.
  int32_t PixelsPerInch;

 protected:
  void Changed() override;

 private:
  std::string FName = "MS Sans Serif";
  int32_t FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  uint8_t FCharset = DEFAULT_CHARSET;
  HFONT FHandle = nullptr;
  TSharedGdiObject* FShared = nullptr;  // FHandle's, when it is one of the shared handles
};

class TPen : public TGraphicsObject {
 public:
  CLASS_INFO(TPen, TGraphicsObject)
  TPen() = default;
  ~TPen() override;
  TPen(const TPen&) = delete;
  TPen& operator=(const TPen&) = delete;
  void Assign(TPersistent* source) override;

  HPEN Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t width);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle style);
  // The binary raster operation the canvas draws this pen with.
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode mode);

 protected:
  void Changed() override;

 private:
  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  HPEN FHandle = nullptr;
  TSharedGdiObject* FShared = nullptr;
};

class TBrush : public TGraphicsObject {
 public:
  CLASS_INFO(TBrush, TGraphicsObject)
  TBrush() = default;
  ~TBrush() override;
  TBrush(const TBrush&) = delete;
  TBrush& operator=(const TBrush&) = delete;
  void Assign(TPersistent* source) override;

  HBRUSH Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle style);
  // A pattern bitmap (not owned); while set it decides the brush, whose handle is then the
  // brush's own: the bitmap may change or go without telling.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* bitmap);

 protected:
  void Changed() override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
  HBRUSH FHandle = nullptr;
  TSharedGdiObject* FShared = nullptr;
};

// Drawing on a device context with the canvas's pen, brush and font. The handle comes from
// CreateHandle (a bitmap's memory DC, a control's window DC) or from SetHandle.
class TCanvas : public TPersistent {
 public:
  CLASS_INFO(TCanvas, TPersistent)
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Raises EInvalidOperation "Canvas does not allow drawing" when no handle can be made.
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont* Font() { return &FFont; }
  void SetFont(TFont* font) { FFont.Assign(font); }
  TPen* Pen() { return &FPen; }
  void SetPen(TPen* pen) { FPen.Assign(pen); }
  TBrush* Brush() { return &FBrush; }
  void SetBrush(TBrush* brush) { FBrush.Assign(brush); }
  TPoint PenPos();
  void SetPenPos(TPoint p) { MoveTo(p.x, p.y); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode mode) { FCopyMode = mode; }
  TColor Pixels(int32_t x, int32_t y);
  void SetPixels(int32_t x, int32_t y, TColor color);
  // What can be drawn on, in logical units.
  TRect ClipRect();
  // ETO_ options that TextOut and TextRect add (ETO_CLIPPED...).
  int32_t TextFlags = 0;

  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Ellipse(const TRect& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
  void Polygon(std::span<const TPoint> points);
  void Polyline(std::span<const TPoint> points);
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  // Draws at (x, y) with the font and, unless the brush is clear, on the brush colour; the pen
  // moves to the end of the text.
  void TextOut(int32_t x, int32_t y, const std::string& text);
  // As TextOut, clipped to r; with a solid brush r is filled first.
  void TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text);
  int32_t TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int32_t TextHeight(const std::string& text) { return TextExtent(text).cy; }
  SIZE TextExtent(const std::string& text);
  void Draw(int32_t x, int32_t y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  // Copies source (in canvas's coordinates) onto dest with CopyMode, stretching as needed.
  void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
  // Copies source of the bitmap onto dest with the pixels of colour `color` replaced by the brush.
  void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);

  // Serialises drawing from several threads.
  void Lock();
  void Unlock();
  int32_t LockCount() const { return FLockCount; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();
  // Takes the objects out of the DC before it goes away or is handed back.
  void DeselectObjects();

 private:
  void SelectFont();
  void SelectPen();
  void SelectBrush();
  void ObjectChanged(TObject* sender);

  HDC FHandle = nullptr;
  TFont FFont;
  TPen FPen;
  TBrush FBrush;
  TCopyMode FCopyMode = SRCCOPY;
  HGDIOBJ FOldFont = nullptr, FOldPen = nullptr, FOldBrush = nullptr;
  int32_t FLockCount = 0;
  std::recursive_mutex FLock;
};

// How far a picture's reading or drawing has come, for a progress event.
enum TProgressStage { psStarting, psRunning, psEnding };
// PercentDone of the work; RedrawNow asks the listener to draw the rectangle R of the picture
// again; Msg says what is being done.
using TProgressEvent = TEvent<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                                   const TRect& R, const std::string& Msg)>;

// A picture that can draw itself and travel through streams and files.
class TGraphic : public TPersistent {
 public:
  CLASS_INFO(TGraphic, TPersistent)
  virtual int32_t Width() const = 0;
  virtual void SetWidth(int32_t width) = 0;
  virtual int32_t Height() const = 0;
  virtual void SetHeight(int32_t height) = 0;
  virtual bool Empty() const = 0;
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool transparent);
  bool Modified() const { return FModified; }
  void SetModified(bool modified) { FModified = modified; }
  virtual HPALETTE Palette() { return nullptr; }

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  // Raise EFOpenError or EFCreateError with the file name, or the picture's own errors.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  TNotifyEvent OnChange;
  // Raised by pictures whose reading takes a while, as it goes on.
  TProgressEvent OnProgress;

 protected:
  friend class TCanvas;
  void AssignTo(TPersistent* dest) override;
  virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
  virtual void Changed();
  // OnProgress with this picture as Sender, when one is assigned.
  void Progress(TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r, const std::string& msg);

 private:
  bool FTransparent = false;
  bool FModified = false;
};

// An icon: drawn with its mask or alpha, read from and written as .ico files.
class TIcon : public TGraphic {
 public:
  CLASS_INFO(TIcon, TGraphic)
  TIcon() = default;
  ~TIcon() override;
  TIcon(const TIcon&) = delete;
  TIcon& operator=(const TIcon&) = delete;

  // The icon owns its handle: a new one (or nullptr) destroys the old.
  HICON Handle() const { return FHandle; }
  void SetHandle(HICON handle);
  HICON ReleaseHandle();
  void Assign(TPersistent* source) override;

  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  // An icon keeps the size of its picture: EInvalidGraphicOperation.
  void SetWidth(int32_t width) override;
  void SetHeight(int32_t height) override;
  bool Empty() const override { return FHandle == nullptr; }

  // The first picture of an .ico file at its own size; EInvalidGraphic when there is none.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // An ICON resource of the program (a whole .ico file).
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);

 protected:
  void Draw(TCanvas* canvas, const TRect& rect) override;

 private:
  HICON FHandle = nullptr;
  int32_t FWidth = 0, FHeight = 0;
};
