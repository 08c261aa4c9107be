/*
 * Keeps a collection of PNG pictures in step with the platform image list, which holds blank
 * monochrome images so that its count and indexes match. An item inserts its blank when it is made
 * and deletes it when it is destroyed, so the item's index is also the image index. Drawing
 * reaches DoDraw, which takes the picture from the collection and not from the platform list. A
 * change of size drops the items, except while form data is being read, when missing blanks are
 * added instead.
 */
#include "skin/skPngImageList.h"

#include <cmath>

#include "platform/classlib/Filer.h"
#include "platform/runtime/SysUtils.h"

// =============================================================================================
// Items

TskPngImageItem::TskPngImageItem(TCollection* collection) : TCollectionItem(collection) {
  Name = Format("PngImage%d", {Index()});
  // An item whose collection is not a TskPngImageItems has no image list, and then there is no
  // blank to keep.
  if (TskPngImageList* list = ImageList()) {
    TBitmap blank;
    blank.SetMonochrome(true);
    blank.SetSize(list->Width(), list->Height());
    list->Insert(Index(), &blank);
  }
}

TskPngImageItem::~TskPngImageItem() {
  TskPngImageList* list = ImageList();
  int32_t index = Index();
  // The platform list can already be shorter than the collection, as after a change of size, so
  // the index is checked before the blank is deleted.
  if (list && index >= 0 && index < list->Count()) list->Delete(index);
}

const TPropertyTable& TskPngImageItem::StaticProperties() {
  using C = TskPngImageItem;
  static const TPropertyTable table = TPropertyTable(&TCollectionItem::StaticProperties())
                                          .Object<C>("PngImage", [](C& c) { return c.PngImage(); })
                                          .String<C>("Name", &C::Name, &C::Name);
  return table;
}

TskPngImageList* TskPngImageItem::ImageList() const {
  auto* items = dynamic_cast<TskPngImageItems*>(Collection());
  return items ? items->ImageList() : nullptr;
}

void TskPngImageItem::Assign(TPersistent* source) {
  if (auto* item = dynamic_cast<TskPngImageItem*>(source)) {
    FPngImage.Assign(&item->FPngImage);
    Name = item->Name;
  } else {
    TCollectionItem::Assign(source);
  }
}

std::string TskPngImageItem::GetDisplayName() const { return Name.empty() ? TCollectionItem::GetDisplayName() : Name; }

void TskPngImageItem::SetPngImage(TskPngImage* value) {
  FPngImage.Assign(value);
  Changed(true);
}

TskPngImageItems::TskPngImageItems(TskPngImageList* owner)
    : TCollection(CollectionItemClass<TskPngImageItem>()), FOwner(owner) {}

TPersistent* TskPngImageItems::GetOwner() const { return FOwner; }

// =============================================================================================
// The list

TskPngImageList::TskPngImageList(TComponent* owner) : TCustomImageList(owner) {}

// The items reach back into the list from their destructors, so they are cleared here, while the
// list is still whole.
TskPngImageList::~TskPngImageList() { FPngImages.Clear(); }

const TPropertyTable& TskPngImageList::StaticProperties() {
  using C = TskPngImageList;
  static const TPropertyTable table = TPropertyTable(&TCustomImageList::StaticProperties())
                                          .Object<C>("PngImages", [](C& c) { return &c.PngImages(); })
                                          .Integer<C>("PngWidth", &C::PngWidth, &C::SetPngWidth)
                                          .Integer<C>("PngHeight", &C::PngHeight, &C::SetPngHeight);
  return table;
}

void TskPngImageList::SetPngWidth(int32_t value) {
  if (value == Width()) return;
  SetWidth(value);
  SizeChanged();
}

void TskPngImageList::SetPngHeight(int32_t value) {
  if (value == Height()) return;
  SetHeight(value);
  SizeChanged();
}

void TskPngImageList::SizeChanged() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    // The items read so far keep their pictures; the platform list follows them with blanks.
    TBitmap blank;
    blank.SetMonochrome(true);
    blank.SetSize(Width(), Height());
    while (Count() < FPngImages.Count()) Add(&blank);
    return;
  }
  // Each item's destructor looks for its blank in the platform list and skips the deletion when
  // its index is past the end.
  FPngImages.Clear();
}

void TskPngImageList::DoDraw(int32_t index, TCanvas* canvas, int32_t x, int32_t y, bool enabled) {
  DrawPngImage(FPngImages.GetItem(index)->PngImage(), canvas, TRect{x, y, x + Width(), y + Height()}, enabled);
}

// =============================================================================================
// Drawing

void DrawPngImage(TskPngImage* picture, TCanvas* canvas, const TRect& rect, bool enabled) {
  if (picture->Empty()) return;
  if (enabled) {
    canvas->StretchDraw(rect, picture);
    return;
  }
  // The fading works on a copy, because it rewrites the alpha and the stored picture must stay as
  // it is for the next enabled drawing.
  TskPngImage faded;
  faded.Assign(picture);
  MakePngTranslucent(&faded, 127);
  canvas->StretchDraw(rect, &faded);
}

namespace {

// Rebuilds a grey or indexed picture as RGBA with one alpha for all (0 for the key colour).
void ApplyLevelAlpha(TskPngImage* picture, bool colorKey, TColor key, uint8_t level) {
  TBitmap blank;
  blank.SetPixelFormat(pf24bit);
  blank.SetSize(picture->Width(), picture->Height());
  TskPngImage rgba;
  rgba.Assign(&blank);
  rgba.AddAlphaChannel();
  for (int32_t y = 0; y < picture->Height(); ++y) {
    uint8_t* alpha = rgba.AlphaPlaneRow(y);
    for (int32_t x = 0; x < picture->Width(); ++x) {
      TColor color = picture->GetPixel(x, y);
      rgba.SetPixel(x, y, color);
      alpha[x] = colorKey && color == key ? 0 : level;
    }
  }
  picture->Assign(&rgba);
}

}  // namespace

void MakePngTranslucent(TskPngImage* picture, uint8_t level) {
  TskPngLayerIHDR* header = picture->Header();
  if (!header || !header->HasStorage()) return;
  // Both key values are read before the picture is rebuilt or given an alpha channel, since the
  // loops below still compare against them.
  const bool colorKey = picture->TransparencyKind() == ptColorKey;
  const TColor key = picture->TransparentKeyColor();
  // Colour types 0 (grey) and 3 (palette) have no alpha plane to scale, so they are rebuilt; type
  // 2 (RGB) gets a plane added, and the types with alpha are scaled in place.
  if (header->ColorType == 0 || header->ColorType == 3) {
    ApplyLevelAlpha(picture, colorKey, key, level);
    return;
  }
  if (header->ColorType == 2) picture->AddAlphaChannel();
  for (int32_t y = 0; y < picture->Height(); ++y) {
    uint8_t* alpha = picture->AlphaPlaneRow(y);
    for (int32_t x = 0; x < picture->Width(); ++x) {
      // The factor is (level + 1) / 256, so level 255 leaves the alpha unchanged. At level 127 an
      // alpha of 255 gives 127.5, which nearbyint rounds to the even 128 in the default rounding
      // mode.
      if (colorKey && picture->GetPixel(x, y) == key)
        alpha[x] = 0;
      else
        alpha[x] = static_cast<uint8_t>(std::nearbyint(alpha[x] / 256.0 * (level + 1)));
    }
  }
}

void skPngImageListInitialization() { RegisterClasses<TskPngImageList>(); }
