// Image lists: many pictures of one size, drawn by index, enabled or greyed. Pixels of the mask
// colour (BkColor when it is not clNone) stay transparent when drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "platform/user/CommCtrl.h"

// The views of the window manager (header, list view, tree view) draw through it as pictures.
class TCustomImageList : public TComponent, public TImageListPictures {
 public:
  CLASS_INFO(TCustomImageList, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;

  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t width);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t height);
  int32_t Count() const { return static_cast<int32_t>(FImages.size()); }
  // The colour treated as transparent; clNone draws every pixel.
  TColor BkColor = clNone;

  // Cuts image into pieces of Width (a strip holds several); answers the index of the first.
  int32_t Add(TBitmap* image);
  void Insert(int32_t index, TBitmap* image);
  void Delete(int32_t index);
  void Clear();
  void GetBitmap(int32_t index, TBitmap* image) const;
  void Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t index, bool enabled = true);
  TNotifyEvent OnChange;

  int32_t ImageWidth() const override { return FWidth; }
  int32_t ImageHeight() const override { return FHeight; }
  int32_t ImageCount() const override { return Count(); }
  void DrawImage(HDC dc, int32_t index, int32_t x, int32_t y) override;

 protected:
  virtual void DoDraw(int32_t index, TCanvas* canvas, int32_t x, int32_t y, bool enabled);
  void Change();

 private:
  void CheckIndex(int32_t index) const;
  std::vector<std::vector<TColor>> Cut(TBitmap* image) const;

  int32_t FWidth = 16, FHeight = 16;
  std::vector<std::vector<TColor>> FImages;  // Width x Height colours each, row by row
};

class TImageList : public TCustomImageList {
 public:
  CLASS_INFO(TImageList, TCustomImageList)
  using TCustomImageList::TCustomImageList;
};

// The grey an image shows when its command is disabled: light and flat, keeping the shape.
TColor DisabledColor(TColor color);
void RegisterImageListClasses();
