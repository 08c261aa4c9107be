// Fonts through Qt: finding a family, its metrics and advances, and drawing glyphs into a
// coverage mask that the device context then puts on its own surface. No Qt type shows here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct TQtFontRequest {
  std::string Family;       // a family name as the font configuration knows it
  int32_t Height = 0;       // pixels, > 0
  bool CellHeight = false;  // Height is ascent + descent rather than the em size
  int32_t Weight = 400;     // 100 .. 900
  bool Italic = false;
  bool Antialias = false;  // off: every pixel is fully inked or not at all
};

struct TQtFontMetrics {
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t InternalLeading = 0;
  int32_t ExternalLeading = 0;
  int32_t AveCharWidth = 0;
  int32_t MaxCharWidth = 0;
  int32_t UnderlinePosition = 0;  // pixels below the baseline
  int32_t StrikeOutPosition = 0;  // pixels above the baseline
  int32_t LineThickness = 1;
  int32_t Weight = 400;
  bool FixedPitch = false;
  std::string Family;  // the family actually used
};

class TQtFont {
 public:
  explicit TQtFont(const TQtFontRequest& request);
  ~TQtFont();
  TQtFont(const TQtFont&) = delete;
  TQtFont& operator=(const TQtFont&) = delete;

  const TQtFontMetrics& Metrics() const;
  // Advance widths in whole pixels, one per character.
  std::vector<int32_t> Advances(std::span<const char32_t> text) const;
  // The same into out, which holds as many entries as text: measuring asks for no memory.
  void Advances(std::span<const char32_t> text, std::span<int32_t> out) const;
  // Ink of each character with its origin at (x[i], baseline) into a mask of one coverage byte
  // per pixel (0 none, 255 full); pixels outside the mask are dropped.
  void Render(std::span<const char32_t> text, std::span<const int32_t> x, int32_t baseline, uint8_t* mask,
              int32_t width, int32_t height, int32_t stride) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The installed families, sorted; the first check tells whether one is installed (any case).
std::vector<std::string> QtFontFamilies();
bool QtFontFamilyInstalled(const std::string& family);
