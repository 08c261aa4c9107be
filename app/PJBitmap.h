// TCustomBitmapPrintJob: a print job that prints its bitmap, placed on the page body by a
// stretch mode and an alignment, or tiled over several pages.
#pragma once

#include <cstdint>
#include <memory>

#include "app/PSJob.h"
#include "platform/classlib/Bitmap.h"

enum TStretchMode {
  smOriginalSize,
  sm1x1,
  smFit,
  smFitToWidth,
  smFitToHeight,
  smStretch,
  sm50,
  sm75,
  sm125,
  sm150,
  sm175,
  sm200,
  smCustom
};
enum TAlignVertical { avTop, avCenter, avBottom };
enum TAlignHorizontal { ahLeft, ahCenter, ahRight };

class TCustomBitmapPrintJob : public TCustomPrintJob {
 public:
  CLASS_INFO(TCustomBitmapPrintJob, TCustomPrintJob)
  explicit TCustomBitmapPrintJob(TComponent* owner);
  ~TCustomBitmapPrintJob() override;

  TBitmap* Bitmap() { return FBitmap.get(); }
  TStretchMode StretchMode() const { return FStretchMode; }
  // The fixed scales (sm1x1, sm50 .. sm200) also set Scale to their percentage.
  void SetStretchMode(TStretchMode mode);
  // Percent, for smCustom only; values of 0 or less become 1.
  int32_t Scale() const { return FScale; }
  void SetScale(int32_t scale);
  bool MultiPage() const { return FMultiPage; }
  void SetMultiPage(bool multiPage);
  TAlignVertical AlignVertical() const { return FAlignVertical; }
  void SetAlignVertical(TAlignVertical align);
  TAlignHorizontal AlignHorizontal() const { return FAlignHorizontal; }
  void SetAlignHorizontal(TAlignHorizontal align);
  // The tiling grid of a multi-page job, set by CountPages.
  int32_t PagesAcross() const { return FPagesAcross; }
  int32_t PagesDown() const { return FPagesDown; }

  virtual void GetScaleFactor(int32_t& numerator, int32_t& denominator);
  virtual void CountPages();
  // Fills the bitmap with what is to be printed.
  virtual void Capture() {}
  void DoDraw(TCanvas* canvas, int32_t page, const TRect& rect, TDrawArea area, TDrawTarget target) override;
  void Refresh() override;

  void RefreshBitmap();
  void ClearBitmap();
  void DrawBitmapInRect(TCanvas* canvas, const TRect& rect, TDrawTarget target, TAlignVertical alignVertical,
                        TAlignHorizontal alignHorizontal, TStretchMode mode, TBitmap* bitmap);
  // Where DrawBitmapInRect puts a bitmap in rect, in printer pixels.
  TRect BitmapPlacement(const TRect& rect, TAlignVertical alignVertical, TAlignHorizontal alignHorizontal,
                        TStretchMode mode, TBitmap* bitmap);
  // The part of the bitmap that page `page` of a multi-page job stretches onto rect; it may
  // reach beyond the bitmap, where the page stays white.
  TRect PageSourceRect(int32_t page, const TRect& rect);

 private:
  // Whether a multi-page job tiles the bitmap in this stretch mode; the others print one page.
  bool Tiles() const;
  void DrawTile(TCanvas* canvas, int32_t page, const TRect& rect, TDrawTarget target);
  void StretchBitmap(TCanvas* canvas, const TRect& dest, TBitmap* bitmap, const TRect& source, TDrawTarget target);

  std::unique_ptr<TBitmap> FBitmap;
  TStretchMode FStretchMode = smOriginalSize;
  int32_t FScale = 100;
  bool FMultiPage = false;
  TAlignVertical FAlignVertical = avTop;
  TAlignHorizontal FAlignHorizontal = ahLeft;
  int32_t FPagesAcross = 0, FPagesDown = 0;
};
