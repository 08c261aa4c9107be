// Backgrounds of blocks and table cells: the colour, and the background image tiled once per
// fetched image and box size into work bitmaps of the whole padding box (with a mask for
// transparent pictures), of which every paint copies only the visible band.
#include "html/HtmlSections/HtmlBackground.h"

#include <algorithm>
#include <memory>

#include "html/GdiPlusBinding.h"
#include "html/GifAnimation.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "platform/classlib/Bitmap.h"

namespace {

TBitmap* MakeBitmap(TObject*& slot, int32_t w, int32_t h) {
  auto* bitmap = dynamic_cast<TBitmap*>(slot);
  if (!bitmap) {
    delete slot;
    bitmap = new TBitmap;
    slot = bitmap;
  }
  bitmap->SetSize(std::max(1, w), std::max(1, h));
  return bitmap;
}

void FillBitmap(TBitmap& bitmap, uint32_t color) {
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(static_cast<TColor>(color));
  c->FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

// Draws the tiles of one source into the work bitmaps.
void Tile(TBitmap& tiled, TBitmap* tiledMask, TBitmap& source, TBitmap* sourceMask, bool brushTiled, int32_t w,
          int32_t h, int32_t xStart, int32_t xEnd, int32_t yStart, int32_t yEnd) {
  HDC target = tiled.Canvas()->Handle();
  HDC from = source.Canvas()->Handle();
  HDC maskTarget = tiledMask ? tiledMask->Canvas()->Handle() : nullptr;
  HDC maskFrom = sourceMask ? sourceMask->Canvas()->Handle() : nullptr;
  int32_t y = yStart;
  do {
    int32_t x = xStart;
    do {
      BitBlt(target, x, y, w, h, from, 0, 0, SRCCOPY);
      if (maskFrom && maskTarget)
        BitBlt(maskTarget, x, y, w, h, maskFrom, 0, 0, SRCCOPY);
      else if (!brushTiled && maskTarget)
        PatBlt(maskTarget, x, y, w, h, BLACKNESS);
      x += w;
    } while (x < xEnd);
    y += h;
  } while (y < yEnd);
}

// A band of the bitmap: rows from `offset`, width x height.
std::unique_ptr<TBitmap> Band(TBitmap& bitmap, int32_t offset, int32_t width, int32_t height) {
  auto band = std::make_unique<TBitmap>();
  band->SetSize(std::max(1, width), std::max(1, height));
  BitBlt(band->Canvas()->Handle(), 0, 0, width, height, bitmap.Canvas()->Handle(), 0, offset, SRCCOPY);
  return band;
}

// dest = dest XOR image AND mask XOR image: opaque pixels take the image, transparent ones keep
// what was there whatever colour the image has under them.
void Compose(HDC dest, int32_t width, int32_t height, TBitmap& image, TBitmap& mask, int32_t offset) {
  const COLORREF oldText = SetTextColor(dest, 0x000000);
  const COLORREF oldBack = SetBkColor(dest, 0xFFFFFF);
  HDC imageDc = image.Canvas()->Handle();
  BitBlt(dest, 0, 0, width, height, imageDc, 0, offset, SRCINVERT);
  BitBlt(dest, 0, 0, width, height, mask.Canvas()->Handle(), 0, offset, SRCAND);
  BitBlt(dest, 0, 0, width, height, imageDc, 0, offset, SRCINVERT);
  SetTextColor(dest, oldText);
  SetBkColor(dest, oldBack);
}

}  // namespace

void BackgroundTileRange(const TPositionRec& position, int32_t boxSize, int32_t imageSize, int32_t& start,
                         int32_t& end) {
  switch (position.Kind) {
    case 1:
      start = boxSize / 2 - imageSize / 2;
      break;
    case 2:
    case 4:
      start = boxSize - imageSize;
      break;
    case 5:
      start = static_cast<int32_t>(static_cast<int64_t>(boxSize - imageSize) * position.Value / 100);
      break;
    case 6:
      start = position.Value;
      break;
    default:
      start = 0;
  }
  start = std::min(std::max(start, -imageSize), boxSize);
  if (position.Repeat) {
    if (start >= 1 && imageSize > 0) start -= (start + imageSize - 1) / imageSize * imageSize;
    end = boxSize;
  } else {
    end = start;
  }
}

namespace {

// A GDI+ picture tiled into a GDI+ picture of the whole box, transparent between the tiles, so
// that its alpha still blends with what lies under the box when it is painted.
void TileGdiPlus(TGpImage& source, int32_t w, int32_t h, const BackgroundPosition& position, TObject*& tiledImage) {
  auto* tiled = dynamic_cast<TGpBitmap*>(tiledImage);
  if (!tiled || tiled->GetWidth() != w || tiled->GetHeight() != h) {
    delete tiledImage;
    tiledImage = nullptr;
    tiledImage = tiled = new TGpBitmap(w, h);
  }
  TGpGraphics graphics(tiled);
  graphics.Clear(0x00000000);
  const int32_t imageW = source.GetWidth(), imageH = source.GetHeight();
  if (imageW <= 0 || imageH <= 0) return;
  int32_t xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
  BackgroundTileRange(position.X, w, imageW, xStart, xEnd);
  BackgroundTileRange(position.Y, h, imageH, yStart, yEnd);
  int32_t y = yStart;
  do {
    int32_t x = xStart;
    do {
      // A tile that cannot be drawn ends the tiling.
      if (graphics.DrawImage(&source, x, y, imageW, imageH) != Gdiplus::Ok) return;
      x += imageW;
    } while (x < xEnd);
    y += imageH;
  } while (y < yEnd);
}

}  // namespace

void PaintBackgroundImage(TCanvas*, int32_t w, int32_t h, TImageObj* image, const BackgroundPosition& position,
                          TObject*& tiledImage, TBitmap*& tiledMask, bool& brushTiled) {
  TObject* source = nullptr;  // a bitmap, or a GDI+ picture
  TBitmap* sourceMask = nullptr;
  if (auto* bitmap = dynamic_cast<TBitmap*>(image->Image)) {
    source = bitmap;
    sourceMask = image->Mask;
  } else if (auto* gif = dynamic_cast<TGIFImage*>(image->Image)) {
    source = gif->GetBitmap();
    sourceMask = gif->GetMask();
  } else if (auto* gp = dynamic_cast<TGpImage*>(image->Image)) {
    source = gp;
  }
  if (!source) return;
  const int32_t imageW = ImageWidth(source), imageH = ImageHeight(source);
  brushTiled = !sourceMask && position.X.Repeat && position.Y.Repeat;
  auto* gp = dynamic_cast<TGpImage*>(source);
  if (gp && imageW != 1 && imageH != 1) {
    TileGdiPlus(*gp, std::max(1, w), std::max(1, h), position, tiledImage);
    return;
  }
  TBitmap* tiled = MakeBitmap(tiledImage, w, h);
  FillBitmap(*tiled, 0x000000);
  if (!brushTiled) {
    if (!tiledMask) tiledMask = new TBitmap;
    tiledMask->SetMonochrome(true);
    tiledMask->SetSize(std::max(1, w), std::max(1, h));
    if (!sourceMask) FillBitmap(*tiledMask, 0xFFFFFF);
  }
  // An empty picture has nothing to tile, and would never advance the tiling.
  if (imageW <= 0 || imageH <= 0) return;
  int32_t xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
  BackgroundTileRange(position.X, w, imageW, xStart, xEnd);
  BackgroundTileRange(position.Y, h, imageH, yStart, yEnd);
  if (imageW != 1 && imageH != 1) {
    Tile(*tiled, tiledMask, *static_cast<TBitmap*>(source), sourceMask, brushTiled, imageW, imageH, xStart, xEnd,
         yStart, yEnd);
    return;
  }
  // A stripe is widened to the tiled extent first instead of being drawn once per pixel (a GDI+
  // stripe over white).
  const int32_t wideW = imageW == 1 ? xEnd - xStart + 1 : imageW;
  const int32_t wideH = imageH == 1 ? yEnd - yStart + 1 : imageH;
  std::unique_ptr<TBitmap> wide(GpImageToBitmap(source, wideW, wideH));
  std::unique_ptr<TBitmap> wideMask(sourceMask ? GpImageToBitmap(sourceMask, wideW, wideH) : nullptr);
  if (!wide || wide->Width() <= 0 || wide->Height() <= 0) return;
  Tile(*tiled, tiledMask, *wide, wideMask.get(), brushTiled, wide->Width(), wide->Height(), xStart, xEnd, yStart, yEnd);
}

void PaintBoxBackground(TCanvas* canvas, TSectionList* document, TImageObj*& image, bool& imageNew,
                        TObject*& tiledImage, TBitmap*& tiledMask, TBitmap*& workBitmap, bool& brushTiled,
                        const BackgroundPosition& position, int32_t w, int32_t h, uint32_t color, int32_t left,
                        int32_t right, int32_t top, int32_t height, int32_t offset, bool fillColor) {
  auto dropImage = [&] {
    delete image;
    image = nullptr;
    delete tiledImage;
    tiledImage = nullptr;
    delete tiledMask;
    tiledMask = nullptr;
  };
  if (imageNew && image && image->Image != PendingImageBitmap) {
    if (image->Image == MissingImageBitmap) {
      dropImage();
    } else {
      try {
        PaintBackgroundImage(canvas, w, h, image, position, tiledImage, tiledMask, brushTiled);
      } catch (const Exception&) {
        dropImage();
      }
    }
  }
  if (image && image->Image != PendingImageBitmap) imageNew = false;
  auto* tiled = dynamic_cast<TBitmap*>(tiledImage);
  auto* tiledGp = dynamic_cast<TGpBitmap*>(tiledImage);
  const bool drawImage = !imageNew && image && image->Image && image->Image != PendingImageBitmap &&
                         document->ShowImages && (tiled || tiledGp);
  const int32_t width = right - left;
  if (width <= 0 || height <= 0) return;
  const bool copy = document->IsPrintCopy;
  if (color != clNone) {
    const uint32_t brushColor = color | PaletteColorFlag;
    if (copy && drawImage) {
      if (!workBitmap) workBitmap = new TBitmap;
      workBitmap->SetSize(std::max(2, width), std::max(2, height));
      FillBitmap(*workBitmap, brushColor);
    } else if (fillColor) {
      FillRectColor(canvas, left, top, right, top + height, brushColor);
    }
  }
  if (!drawImage) return;
  HDC dc = canvas->Handle();
  if (tiledGp) {
    // The band of the tiled picture blended over the colour filled under it.
    if (!copy) {
      DrawGpImagePart(dc, tiledGp, left, top, 0, offset, width, height);
    } else if (color != clNone && workBitmap) {
      DrawGpImagePart(workBitmap->Canvas()->Handle(), tiledGp, 0, 0, 0, offset, width, height);
      PrintBitmap(canvas, left, top, width, height, workBitmap->Handle());
    } else {
      // Over whatever the paper holds there: the whole box from its padding top, in the
      // document's print scales.
      DrawGpImageScaledNatural(dc, tiledGp, left, top - offset, document->ImageScaleX, document->ImageScaleY);
    }
    return;
  }
  if (!copy) {
    if (brushTiled || !tiledMask) {
      BitBlt(dc, left, top, width, height, tiled->Canvas()->Handle(), 0, offset, SRCCOPY);
      return;
    }
    if (!workBitmap) workBitmap = new TBitmap;
    workBitmap->SetSize(width, height);
    HDC work = workBitmap->Canvas()->Handle();
    BitBlt(work, 0, 0, width, height, dc, left, top, SRCCOPY);
    Compose(work, width, height, *tiled, *tiledMask, offset);
    BitBlt(dc, left, top, width, height, work, 0, 0, SRCCOPY);
    return;
  }
  if (brushTiled || !tiledMask) {
    std::unique_ptr<TBitmap> band = Band(*tiled, offset, width, height);
    PrintBitmap(canvas, left, top, width, height, band->Handle());
  } else if (color != clNone && workBitmap) {
    Compose(workBitmap->Canvas()->Handle(), width, height, *tiled, *tiledMask, offset);
    PrintBitmap(canvas, left, top, width, height, workBitmap->Handle());
  } else {
    PrintTransparentBitmap(canvas, left, top, width, height, tiled, tiledMask, offset, height);
  }
}
