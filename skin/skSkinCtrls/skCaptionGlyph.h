// The glyph a skinned control shows beside its caption, shared by the panel and the list box.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/classlib/Bitmap.h"

// A picture of NumGlyphs looks side by side (1, or 2 with the disabled look second) and Spacing
// pixels between it and the caption's text. Every change repaints the control that holds it.
class TskCaptionGlyph {
 public:
  TBitmap* Glyph() { return &FGlyph; }
  const TBitmap* Glyph() const { return &FGlyph; }
  void SetGlyph(TBitmap* value) {
    FGlyph.Assign(value);
    CaptionGlyphChanged();
  }
  int32_t NumGlyphs() const { return FNumGlyphs; }
  // Kept to 1 or 2.
  void SetNumGlyphs(int32_t value) {
    FNumGlyphs = std::clamp(value, 1, 2);
    CaptionGlyphChanged();
  }
  int32_t Spacing() const { return FSpacing; }
  void SetSpacing(int32_t value) {
    FSpacing = value;
    CaptionGlyphChanged();
  }

 protected:
  ~TskCaptionGlyph() = default;
  virtual void CaptionGlyphChanged() = 0;

 private:
  TBitmap FGlyph;
  int32_t FNumGlyphs = 1, FSpacing = 2;
};
