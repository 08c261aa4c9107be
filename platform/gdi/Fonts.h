// Logical fonts: LOGFONT, the font object that SelectObject takes, face matching and the
// metrics that GetTextMetrics reports. Glyphs and metrics come from the Qt backend.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/runtime/WinTypes.h"

class TQtFont;

constexpr int LF_FACESIZE = 32;

// Weights.
constexpr LONG FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
               FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900;
// Character sets.
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128, HANGEUL_CHARSET = 129,
               GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136, OEM_CHARSET = 255, GREEK_CHARSET = 161,
               TURKISH_CHARSET = 162, HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
               RUSSIAN_CHARSET = 204, EASTEUROPE_CHARSET = 238;
// Output and clipping precision (accepted and kept; every font is an outline font here).
constexpr BYTE OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7, CLIP_DEFAULT_PRECIS = 0;
// Quality: only the two antialiased qualities smooth the glyph edges.
constexpr BYTE DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
               ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5;
// Pitch and family.
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
               FF_DECORATIVE = 0x50;
// TEXTMETRIC.tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font.
constexpr BYTE TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04;

struct LOGFONT {
  LONG lfHeight = 0;  // < 0: character (em) height; > 0: cell height; 0: a default size
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
  BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
  BYTE lfQuality = DEFAULT_QUALITY;
  BYTE lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  char lfFaceName[LF_FACESIZE] = {};  // UTF-8, NUL-terminated
};
using LOGFONTA = LOGFONT;

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 96;
  LONG tmDigitizedAspectY = 96;
  char16_t tmFirstChar = 0x20;
  char16_t tmLastChar = 0xFFFC;
  char16_t tmDefaultChar = 0x1F;
  char16_t tmBreakChar = 0x20;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};
using TEXTMETRICA = TEXTMETRIC;

// The family a face name is drawn with: the metric-compatible family for the common faces, the
// sans family for the dialog and system faces, an installed family as it is, and otherwise the
// family that suits the LOGFONT's pitch and family bits.
std::string FontFamilyForFace(const std::string& faceName, BYTE pitchAndFamily);

// The character the "Symbol" face shows for a code: its Latin letters and a few punctuation
// marks stand for Greek letters and mathematical signs; everything else is itself.
char32_t SymbolFaceChar(char32_t code);

// A logical font made real: the Qt face, its metrics, and the per-character advances.
class TFontFace {
 public:
  explicit TFontFace(const LOGFONT& logFont);
  ~TFontFace();
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  const LOGFONT& LogFont() const { return FLogFont; }
  const TEXTMETRIC& Metrics() const { return FMetrics; }
  bool IsSymbol() const { return FSymbol; }
  int32_t UnderlinePosition() const { return FUnderlinePosition; }
  int32_t StrikeOutPosition() const { return FStrikeOutPosition; }
  int32_t LineThickness() const { return FLineThickness; }
  // Advance widths in pixels, one per character (before extra spacing and justification).
  std::vector<int32_t> Advances(std::span<const char32_t> text) const;
  // The same into out, which holds as many entries as text, without asking for memory.
  void Advances(std::span<const char32_t> text, std::span<int32_t> out) const;
  // Ink into a coverage mask; see TQtFont::Render.
  void Render(std::span<const char32_t> text, std::span<const int32_t> x, int32_t baseline, uint8_t* mask,
              int32_t width, int32_t height, int32_t stride) const;

 private:
  std::vector<char32_t> Shown(std::span<const char32_t> text) const;

  LOGFONT FLogFont;
  TEXTMETRIC FMetrics;
  bool FSymbol = false;
  int32_t FUnderlinePosition = 1;
  int32_t FStrikeOutPosition = 1;
  int32_t FLineThickness = 1;
  std::unique_ptr<TQtFont> FFont;
};

// Installed families plus the faces mapped onto them, as a font list shows them.
std::vector<std::string> InstalledFontFaces();

namespace gdi {

// The object behind an HFONT. Its face is made on first use and shared by every font object
// with the same LOGFONT, as programs create and delete fonts freely.
class TFontObject : public TGdiObject {
 public:
  explicit TFontObject(const LOGFONT& logFont) : TGdiObject(OBJ_FONT), FLogFont(logFont) {}
  int Describe(int size, void* out) const override;
  const LOGFONT& LogFont() const { return FLogFont; }
  const TFontFace& Face() const;

 private:
  LOGFONT FLogFont;
  mutable std::shared_ptr<const TFontFace> FFace;
};

// The face that text drawn on a DC uses: the selected font's, or the system font's.
const TFontFace& SelectedFace(const std::shared_ptr<TGdiObject>& font);
// The face of the same font at numerator / denominator of its height, for DCs that scale.
std::shared_ptr<const TFontFace> ScaledFace(const TFontFace& face, int numerator, int denominator);
// Lets GetStockObject hand out the stock fonts; text functions call it before their work.
void InstallStockFonts();

}  // namespace gdi

HFONT CreateFontIndirect(const LOGFONT* logFont);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* faceName);
