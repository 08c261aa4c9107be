// An image list whose images are PNG pictures with alpha, kept in a collection and drawn by the
// list itself, so that menus, actions and buttons that draw through an image list show the alpha
// without knowing of it. A disabled image is drawn half transparent.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Classes.h"
#include "platform/classlib/ImgList.h"
#include "skin/skpngimage.h"

class TskPngImageList;

class TskPngImageItem : public TCollectionItem {
 public:
  CLASS_INFO(TskPngImageItem, TCollectionItem)
  PUBLISHED_PROPERTIES()
  // Named "PngImage<index>"; the platform list gets a blank image at the same index.
  explicit TskPngImageItem(TCollection* collection);
  ~TskPngImageItem() override;
  void Assign(TPersistent* source) override;
  std::string GetDisplayName() const override;

  TskPngImage* PngImage() { return &FPngImage; }
  void SetPngImage(TskPngImage* value);
  std::string Name;

 private:
  TskPngImageList* ImageList() const;
  TskPngImage FPngImage;
};

class TskPngImageItems : public TCollection {
 public:
  CLASS_INFO(TskPngImageItems, TCollection)
  explicit TskPngImageItems(TskPngImageList* owner);
  TskPngImageItem* GetItem(int32_t index) const { return static_cast<TskPngImageItem*>(Items(index)); }
  TskPngImageList* ImageList() const { return FOwner; }

 protected:
  TPersistent* GetOwner() const override;

 private:
  TskPngImageList* FOwner;
};

class TskPngImageList : public TCustomImageList {
 public:
  CLASS_INFO(TskPngImageList, TCustomImageList)
  PUBLISHED_PROPERTIES()
  explicit TskPngImageList(TComponent* owner);
  ~TskPngImageList() override;

  TskPngImageItems& PngImages() { return FPngImages; }
  void SetPngImages(TskPngImageItems& value) { FPngImages.Assign(&value); }
  int32_t PngWidth() const { return Width(); }
  // A new size clears the images, and, unless form data is being read, the PNG items too.
  void SetPngWidth(int32_t value);
  int32_t PngHeight() const { return Height(); }
  void SetPngHeight(int32_t value);

 protected:
  void DoDraw(int32_t index, TCanvas* canvas, int32_t x, int32_t y, bool enabled) override;

 private:
  void SizeChanged();
  TskPngImageItems FPngImages{this};
};

// Draws the picture into the rectangle; disabled, a copy made translucent at level 127.
void DrawPngImage(TskPngImage* picture, TCanvas* canvas, const TRect& rect, bool enabled);
// Gives the picture an alpha plane scaled by level (0..255); a colour-keyed picture's key colour
// becomes fully transparent.
void MakePngTranslucent(TskPngImage* picture, uint8_t level);

// Registers the list for form data.
void skPngImageListInitialization();
