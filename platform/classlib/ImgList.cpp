/*
 * Keeps a list of equally sized pictures as plain colour arrays, row by row, and paints them pixel
 * by pixel. Add goes through Insert, which has Cut slice a bitmap into cells; Draw and DrawImage
 * end in DoDraw, which reads the cells back. The cell size gives the arrays their meaning, so it
 * has to be set before pictures are added. Insert, Delete and Clear report through Change.
 */
#include "platform/classlib/ImgList.h"

#include <algorithm>

#include "platform/gdi/GdiGuards.h"

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::SetWidth(int32_t width) {
  // Setting the same width again keeps the pictures; a different one empties the list, since the
  // stored arrays are indexed by the old row length.
  if (width == FWidth) return;
  FWidth = width;
  Clear();
}

void TCustomImageList::SetHeight(int32_t height) {
  if (height == FHeight) return;
  FHeight = height;
  Clear();
}

void TCustomImageList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid image list index " + std::to_string(index));
}

std::vector<std::vector<TColor>> TCustomImageList::Cut(TBitmap* image) const {
  std::vector<std::vector<TColor>> pieces;
  if (!image || FWidth <= 0 || FHeight <= 0) return pieces;
  // Only whole cells count: a 70 pixel strip with 16 pixel cells gives 4 pictures and its last 6
  // columns are dropped. A bitmap narrower than one cell still gives one.
  int32_t n = std::max(1, image->Width() / FWidth);
  TCanvas* c = image->Canvas();
  for (int32_t i = 0; i < n; ++i) {
    // Cells start filled with the background, which remains wherever the bitmap is too small to
    // cover them.
    std::vector<TColor> px(static_cast<size_t>(FWidth * FHeight), BkColor == clNone ? clBlack : BkColor);
    for (int32_t y = 0; y < std::min(FHeight, image->Height()); ++y)
      for (int32_t x = 0; x < FWidth && i * FWidth + x < image->Width(); ++x)
        px[static_cast<size_t>(y * FWidth + x)] = c->Pixels(i * FWidth + x, y);
    pieces.push_back(std::move(px));
  }
  return pieces;
}

int32_t TCustomImageList::Add(TBitmap* image) {
  int32_t first = Count();
  Insert(first, image);
  return first;
}

void TCustomImageList::Insert(int32_t index, TBitmap* image) {
  // An index equal to Count() is allowed here and appends, unlike in CheckIndex.
  if (index < 0 || index > Count()) throw EInvalidOperation("Invalid image list index " + std::to_string(index));
  auto pieces = Cut(image);
  FImages.insert(FImages.begin() + index, pieces.begin(), pieces.end());
  Change();
}

void TCustomImageList::Delete(int32_t index) {
  CheckIndex(index);
  FImages.erase(FImages.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  FImages.clear();
  Change();
}

void TCustomImageList::GetBitmap(int32_t index, TBitmap* image) const {
  CheckIndex(index);
  image->SetPixelFormat(pf24bit);
  image->SetSize(FWidth, FHeight);
  const auto& px = FImages[static_cast<size_t>(index)];
  for (int32_t y = 0; y < FHeight; ++y)
    for (int32_t x = 0; x < FWidth; ++x) image->Canvas()->SetPixels(x, y, px[static_cast<size_t>(y * FWidth + x)]);
}

void TCustomImageList::Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t index, bool enabled) {
  // An index out of range draws nothing, whereas GetBitmap and Delete raise for it.
  if (index < 0 || index >= Count()) return;
  DoDraw(index, canvas, x, y, enabled);
}

void TCustomImageList::DrawImage(HDC dc, int32_t index, int32_t x, int32_t y) {
  // The view's DC is lent: what the canvas selects into it is put back.
  TSavedDC saved(dc);
  TCanvas canvas;
  canvas.SetHandle(dc);
  Draw(&canvas, x, y, index, true);
  // Detaches the DC while it is still valid for the canvas; `saved`, declared first, is destroyed
  // last.
  canvas.SetHandle(nullptr);
}

TColor DisabledColor(TColor color) {
  COLORREF rgb = ColorToRGB(color);
  int lum = (GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11) / 100;
  // Black gives 128, pure red 128 + 76 / 2 = 166 and white 255, so the result fits a byte.
  int grey = 128 + lum / 2;  // halfway to white keeps the shape readable yet clearly inactive
  return static_cast<TColor>(RGB(grey, grey, grey));
}

void TCustomImageList::DoDraw(int32_t index, TCanvas* canvas, int32_t x, int32_t y, bool enabled) {
  const auto& px = FImages[static_cast<size_t>(index)];
  // The background is resolved at drawing time, so a changed BkColor affects pictures already
  // stored. With clNone every pixel is drawn.
  TColor mask = BkColor == clNone ? clNone : static_cast<TColor>(ColorToRGB(BkColor));
  for (int32_t row = 0; row < FHeight; ++row)
    for (int32_t col = 0; col < FWidth; ++col) {
      TColor c = px[static_cast<size_t>(row * FWidth + col)];
      if (mask != clNone && c == mask) continue;
      canvas->SetPixels(x + col, y + row, enabled ? c : DisabledColor(c));
    }
}

void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
}

const TPropertyTable& TCustomImageList::StaticProperties() {
  using C = TCustomImageList;
  // BkColor is written straight to its field, without Change, while Height and Width go through
  // the setters that clear the list.
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Integer<C>("BkColor", &C::BkColor, &C::BkColor, clNone)
                                          .Integer<C>("Height", &C::Height, &C::SetHeight, 16)
                                          .Integer<C>("Width", &C::Width, &C::SetWidth, 16);
  return table;
}

void RegisterImageListClasses() { RegisterClasses<TImageList>(); }
