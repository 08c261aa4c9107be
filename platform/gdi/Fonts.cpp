#include "platform/gdi/Fonts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/qt/QtFonts.h"

namespace {
constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";
// Size used when a LOGFONT leaves the height 0: the cell of the usual dialog text.
constexpr LONG kDefaultCellHeight = 16;

bool SameText(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

using TFaceAlias = std::pair<const char*, const char*>;
// Faces the system names, and the installed family each is drawn with.
std::span<const TFaceAlias> FaceAliases() {
  static constexpr TFaceAlias aliases[] = {
      {"Arial", kSans},        {"Times New Roman", kSerif}, {"Courier New", kMono},
      {"Courier", kMono},      {"MS Sans Serif", kSans},    {"Microsoft Sans Serif", kSans},
      {"MS Shell Dlg", kSans}, {"MS Shell Dlg 2", kSans},   {"Tahoma", kSans},
      {"Verdana", kSans},      {"System", kSans},           {"Segoe UI", kSans},
      {"MS Serif", kSerif},    {"Symbol", kSans},           {"Helvetica", kSans},
  };
  return aliases;
}

std::string FaceName(const LOGFONT& lf) { return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)); }
}  // namespace

std::string FontFamilyForFace(const std::string& faceName, BYTE pitchAndFamily) {
  for (const auto& [face, family] : FaceAliases())
    if (SameText(faceName, face)) return family;
  if (!faceName.empty() && QtFontFamilyInstalled(faceName)) return faceName;
  if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return kMono;
  if ((pitchAndFamily & 0xF0) == FF_ROMAN) return kSerif;
  return kSans;
}

char32_t SymbolFaceChar(char32_t code) {
  // The face's standard layout for the printable ASCII range, from 'A' (0x41) to 'z' (0x7A),
  // and the punctuation marks that it replaces by signs.
  static constexpr char32_t kLetters[] = {U'Α', U'Β', U'Χ', U'Δ', U'Ε', U'Φ', U'Γ', U'Η', U'Ι', U'ϑ', U'Κ', U'Λ',
                                          U'Μ', U'Ν', U'Ο', U'Π', U'Θ', U'Ρ', U'Σ', U'Τ', U'Υ', U'ς', U'Ω', U'Ξ',
                                          U'Ψ', U'Ζ', U'[', U'∴', U']', U'⊥', U'_', U'‾', U'α', U'β', U'χ', U'δ',
                                          U'ε', U'φ', U'γ', U'η', U'ι', U'ϕ', U'κ', U'λ', U'μ', U'ν', U'ο', U'π',
                                          U'θ', U'ρ', U'σ', U'τ', U'υ', U'ϖ', U'ω', U'ξ', U'ψ', U'ζ'};
  if (code >= U'A' && code <= U'z') return kLetters[code - U'A'];
  switch (code) {
    case U'"':
      return U'∀';
    case U'$':
      return U'∃';
    case U'\'':
      return U'∋';
    case U'*':
      return U'∗';
    case U'-':
      return U'−';
    case U'@':
      return U'≅';
    case U'~':
      return U'∼';
    default:
      return code;
  }
}

TFontFace::TFontFace(const LOGFONT& logFont) : FLogFont(logFont) {
  const std::string face = FaceName(logFont);
  FSymbol = SameText(face, "Symbol");
  TQtFontRequest request;
  request.Family = FontFamilyForFace(face, logFont.lfPitchAndFamily);
  request.Height = logFont.lfHeight == 0 ? kDefaultCellHeight : std::abs(logFont.lfHeight);
  request.CellHeight = logFont.lfHeight >= 0;
  request.Weight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(logFont.lfWeight, 1, 1000);
  request.Italic = logFont.lfItalic != 0;
  request.Antialias = logFont.lfQuality == ANTIALIASED_QUALITY || logFont.lfQuality == CLEARTYPE_QUALITY;
  FFont = std::make_unique<TQtFont>(request);

  const TQtFontMetrics& m = FFont->Metrics();
  FMetrics.tmAscent = m.Ascent;
  FMetrics.tmDescent = m.Descent;
  FMetrics.tmHeight = m.Ascent + m.Descent;
  FMetrics.tmInternalLeading = m.InternalLeading;
  FMetrics.tmExternalLeading = m.ExternalLeading;
  FMetrics.tmAveCharWidth = m.AveCharWidth;
  FMetrics.tmMaxCharWidth = m.MaxCharWidth;
  FMetrics.tmWeight = request.Weight;
  FMetrics.tmItalic = logFont.lfItalic ? 1 : 0;
  FMetrics.tmUnderlined = logFont.lfUnderline ? 1 : 0;
  FMetrics.tmStruckOut = logFont.lfStrikeOut ? 1 : 0;
  BYTE family = logFont.lfPitchAndFamily & 0xF0;
  if (family == FF_DONTCARE) family = m.FixedPitch ? FF_MODERN : (request.Family == kSerif ? FF_ROMAN : FF_SWISS);
  FMetrics.tmPitchAndFamily =
      static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (m.FixedPitch ? 0 : TMPF_FIXED_PITCH));
  FMetrics.tmCharSet = FSymbol                                ? SYMBOL_CHARSET
                       : logFont.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET
                                                              : logFont.lfCharSet;
  if (FSymbol) FMetrics.tmLastChar = 0xFF;
  FUnderlinePosition = m.UnderlinePosition;
  FStrikeOutPosition = m.StrikeOutPosition;
  FLineThickness = m.LineThickness;
}

TFontFace::~TFontFace() = default;

std::vector<char32_t> TFontFace::Shown(std::span<const char32_t> text) const {
  std::vector<char32_t> shown(text.begin(), text.end());
  if (FSymbol) std::transform(shown.begin(), shown.end(), shown.begin(), SymbolFaceChar);
  return shown;
}

std::vector<int32_t> TFontFace::Advances(std::span<const char32_t> text) const { return FFont->Advances(Shown(text)); }

void TFontFace::Render(std::span<const char32_t> text, std::span<const int32_t> x, int32_t baseline, uint8_t* mask,
                       int32_t width, int32_t height, int32_t stride) const {
  FFont->Render(Shown(text), x, baseline, mask, width, height, stride);
}

std::vector<std::string> InstalledFontFaces() {
  std::vector<std::string> faces = QtFontFamilies();
  for (const auto& alias : FaceAliases()) faces.push_back(alias.first);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}
