#include "platform/gdi/Fonts.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/gdi/Geometry.h"
#include "platform/qt/QtFonts.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"

namespace {
constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";
// Size used when a LOGFONT leaves the height 0: the cell of the usual dialog text.
constexpr LONG kDefaultCellHeight = 16;
// No face is made taller than this many pixels (a letter taller than a printed page at 1200 dots
// per inch has no use); a height past it, up to a wrapped-around one, is held to it.
constexpr int64_t kMaxFontHeight = 16384;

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
  static constexpr std::pair<char32_t, char32_t> kSigns[] = {{U'"', U'∀'}, {U'$', U'∃'}, {U'\'', U'∋'}, {U'*', U'∗'},
                                                             {U'-', U'−'}, {U'@', U'≅'}, {U'~', U'∼'}};
  if (code >= U'A' && code <= U'z') return kLetters[code - U'A'];
  for (auto [mark, sign] : kSigns)
    if (code == mark) return sign;
  return code;
}

TFontFace::TFontFace(const LOGFONT& logFont) : FLogFont(logFont) {
  const std::string face = FaceName(logFont);
  FSymbol = SameText(face, "Symbol");
  TQtFontRequest request;
  request.Family = FontFamilyForFace(face, logFont.lfPitchAndFamily);
  request.Height = logFont.lfHeight == 0
                       ? kDefaultCellHeight
                       : static_cast<int32_t>(std::min(std::abs(int64_t{logFont.lfHeight}), kMaxFontHeight));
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

std::vector<int32_t> TFontFace::Advances(std::span<const char32_t> text) const {
  std::vector<int32_t> advances(text.size());
  Advances(text, advances);
  return advances;
}

void TFontFace::Advances(std::span<const char32_t> text, std::span<int32_t> out) const {
  if (!FSymbol) return FFont->Advances(text, out);
  // The symbol face's characters, a stretch at a time.
  constexpr size_t kStretch = 256;
  char32_t shown[kStretch];
  for (size_t at = 0; at < text.size() && at < out.size(); at += kStretch) {
    const size_t n = std::min({kStretch, text.size() - at, out.size() - at});
    std::transform(text.begin() + at, text.begin() + at + n, shown, SymbolFaceChar);
    FFont->Advances(std::span<const char32_t>(shown, n), out.subspan(at, n));
  }
}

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

namespace {
// The font engine of the window system keeps its glyph data per thread and drops it when the
// thread ends. The main thread shares its faces; any other thread (the exception reporter's
// dialogs) has faces of its own, which go with it before that data does.
bool OnMainThread() { return GetCurrentThreadId() == MainThreadID(); }

// Faces in use, by everything their LOGFONT says; an entry lives while a font object uses it.
std::shared_ptr<const TFontFace> SharedFace(const LOGFONT& logFont) {
  static std::mutex lock;
  static auto* faces = new std::map<std::string, std::weak_ptr<const TFontFace>>();
  LOGFONT key = logFont;
  const size_t faceLength = strnlen(key.lfFaceName, LF_FACESIZE);
  std::fill(key.lfFaceName + std::min<size_t>(faceLength, LF_FACESIZE - 1), key.lfFaceName + LF_FACESIZE, '\0');
  std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
  if (!OnMainThread()) return std::make_shared<const TFontFace>(key);
  // The faces asked for last stay made after their fonts go: a label measures its text in the
  // default font before its own comes from the form data, and the next label asks for that
  // default again. A face costs a Qt font whose size is searched for.
  static auto* recent = new std::deque<std::shared_ptr<const TFontFace>>();
  constexpr size_t kRecentFaces = 8;
  std::lock_guard guard(lock);
  std::shared_ptr<const TFontFace> face = (*faces)[bytes].lock();
  if (!face) {
    std::erase_if(*faces, [](const auto& entry) { return entry.second.expired(); });
    face = std::make_shared<const TFontFace>(key);
    (*faces)[bytes] = face;
  }
  if (recent->empty() || recent->front() != face) {
    std::erase(*recent, face);
    recent->push_front(face);
    if (recent->size() > kRecentFaces) recent->pop_back();
  }
  return face;
}

const TFontFace& ThreadFace(const LOGFONT& logFont) {
  thread_local std::map<std::string, std::shared_ptr<const TFontFace>> faces;
  std::string bytes(reinterpret_cast<const char*>(&logFont), sizeof logFont);
  std::shared_ptr<const TFontFace>& face = faces[bytes];
  if (!face) face = SharedFace(logFont);
  return *face;
}

LOGFONT MakeLogFont(LONG height, LONG weight, const char* face, BYTE pitchAndFamily = DEFAULT_PITCH) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// The stock fonts as the classic system has them: a bold 16-pixel system font, the 8-point
// dialog font and fixed-pitch fonts.
LOGFONT StockLogFont(int index) {
  switch (index) {
    case DEFAULT_GUI_FONT:
      return MakeLogFont(-11, FW_NORMAL, "MS Shell Dlg");
    case ANSI_VAR_FONT:
      return MakeLogFont(-11, FW_NORMAL, "MS Sans Serif");
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      return MakeLogFont(16, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN);
    default:
      return MakeLogFont(16, FW_BOLD, "System");
  }
}

std::shared_ptr<gdi::TGdiObject> MakeStockFont(int index) {
  return std::make_shared<gdi::TFontObject>(StockLogFont(index));
}
}  // namespace

namespace gdi {

int TFontObject::Describe(int size, void* out) const {
  if (!out) return sizeof(LOGFONT);
  const int n = std::min<int>(size, sizeof(LOGFONT));
  std::memcpy(out, &FLogFont, static_cast<size_t>(n));
  return n;
}

const TFontFace& TFontObject::Face() const {
  if (!OnMainThread()) return ThreadFace(FLogFont);
  if (!FFace) FFace = SharedFace(FLogFont);
  return *FFace;
}

const TFontFace& SelectedFace(const std::shared_ptr<TGdiObject>& font) {
  if (auto* object = dynamic_cast<const TFontObject*>(font.get())) return object->Face();
  if (!OnMainThread()) return ThreadFace(StockLogFont(SYSTEM_FONT));
  // Kept to the end of the process: the Qt font engine may be gone before static destructors run.
  static const auto* system = new std::shared_ptr<const TFontFace>(SharedFace(StockLogFont(SYSTEM_FONT)));
  return **system;
}

std::shared_ptr<const TFontFace> ScaledFace(const TFontFace& face, int numerator, int denominator) {
  LOGFONT lf = face.LogFont();
  const LONG height = lf.lfHeight == 0 ? kDefaultCellHeight : lf.lfHeight;
  lf.lfHeight = MulDiv(height, numerator, denominator);
  if (lf.lfHeight == 0) lf.lfHeight = height < 0 ? -1 : 1;
  return SharedFace(lf);
}

void InstallStockFonts() {
  static std::once_flag once;
  std::call_once(once, [] { SetStockFontFactory(MakeStockFont); });
}

}  // namespace gdi

HFONT CreateFontIndirect(const LOGFONT* logFont) {
  if (!logFont) return nullptr;
  gdi::InstallStockFonts();
  return gdi::AddObjectAs<HFONT>(std::make_shared<gdi::TFontObject>(*logFont));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
