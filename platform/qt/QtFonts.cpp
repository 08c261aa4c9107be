#include "platform/qt/QtFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/qt/QtApplication.h"

namespace {
// Every face the layer asks for ends at one of the installed families; this is the last resort.
constexpr const char* kFallbackFamily = "Liberation Sans";

QFont MakeFont(const QString& family, int32_t pixelSize, const TQtFontRequest& request) {
  QFont font(family);
  font.setPixelSize(std::max(1, pixelSize));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(request.Weight, 100, 900)));
  font.setItalic(request.Italic);
  font.setKerning(false);
  // Full hinting gives whole-pixel advances and the same pixels on every run.
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setStyleStrategy(request.Antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  return font;
}

int32_t CellOf(const QFont& font) {
  QRawFont raw = QRawFont::fromFont(font);
  return static_cast<int32_t>(std::lround(raw.ascent() + raw.descent()));
}

// The em size whose ascent plus descent is the largest not above the asked cell height. The cell
// grows about in proportion to the em size, so the first guess is within a pixel or two; the
// search steps from it at most kCellSteps pixels each way, so that a face whose cell stops
// growing at some size cannot keep it stepping.
constexpr int32_t kCellSteps = 64;

int32_t EmForCell(const QString& family, const TQtFontRequest& request) {
  const int32_t cell = request.Height;
  const int32_t first = CellOf(MakeFont(family, cell, request));
  int32_t em = first <= 0
                   ? cell
                   : static_cast<int32_t>(std::clamp<double>(std::round(double(cell) * cell / first), 1.0, 2.0 * cell));
  for (int32_t step = 0; step < kCellSteps && em > 1 && CellOf(MakeFont(family, em, request)) > cell; ++step) --em;
  for (int32_t step = 0; step < kCellSteps && CellOf(MakeFont(family, em + 1, request)) <= cell; ++step) ++em;
  return em;
}

QString Utf16(char32_t ch) { return QString::fromUcs4(&ch, 1); }
}  // namespace

struct TQtFont::TImpl {
  // Faces are shared between threads (the reporter's dialogs draw on their own); Qt's glyph
  // caches behind one raw font are not.
  mutable std::mutex Lock;
  QFont Font;
  QRawFont Raw;
  bool Antialias = false;
  TQtFontMetrics Metrics;

  quint32 Glyph(char32_t ch) const {
    if (ch < kCachedChars && LatinGlyph[ch] != kUnknownGlyph) return LatinGlyph[ch];
    QList<quint32> glyphs = Raw.glyphIndexesForString(Utf16(ch));
    const quint32 glyph = glyphs.isEmpty() ? 0 : glyphs.front();
    if (ch < kCachedChars) LatinGlyph[ch] = glyph;
    return glyph;
  }

  // A character's advance depends on the face alone (no kerning), so each is asked of the font
  // engine once: a page measures the same few characters over and over.
  int32_t Advance(char32_t ch) const {
    if (ch < kCachedChars && Latin[ch] >= 0) return Latin[ch];
    if (ch >= kCachedChars)
      if (auto found = Other.find(ch); found != Other.end()) return found->second;
    quint32 glyph = Glyph(ch);
    QPointF advance;
    Raw.advancesForGlyphIndexes(&glyph, &advance, 1);
    const auto width = static_cast<int32_t>(std::lround(advance.x()));
    if (ch < kCachedChars)
      Latin[ch] = width;
    else if (Other.size() < kMaxOtherChars)
      Other.emplace(ch, width);
    return width;
  }
  static constexpr char32_t kCachedChars = 256;
  static constexpr size_t kMaxOtherChars = 65536;
  static constexpr quint32 kUnknownGlyph = 0xFFFFFFFF;
  mutable std::array<int32_t, kCachedChars> Latin = Filled<int32_t>(-1);
  mutable std::array<quint32, kCachedChars> LatinGlyph = Filled<quint32>(kUnknownGlyph);
  mutable std::unordered_map<char32_t, int32_t> Other;

 private:
  template <class T>
  static std::array<T, kCachedChars> Filled(T value) {
    std::array<T, kCachedChars> table;
    table.fill(value);
    return table;
  }
};

TQtFont::TQtFont(const TQtFontRequest& request) : FImpl(std::make_unique<TImpl>()) {
  EnsureQtApplication();
  QString family = QString::fromStdString(request.Family);
  if (!QtFontFamilyInstalled(request.Family)) family = kFallbackFamily;
  const int32_t em = request.CellHeight ? EmForCell(family, request) : request.Height;
  FImpl->Font = MakeFont(family, em, request);
  FImpl->Raw = QRawFont::fromFont(FImpl->Font);
  FImpl->Antialias = request.Antialias;

  QFontMetrics m(FImpl->Font);
  TQtFontMetrics& r = FImpl->Metrics;
  // The cell is the font's ascent plus descent rounded as one, so that text lines come out as
  // tall as the face's design says rather than one pixel short from rounding each part.
  r.Ascent = static_cast<int32_t>(std::lround(FImpl->Raw.ascent()));
  r.Descent = static_cast<int32_t>(std::lround(FImpl->Raw.ascent() + FImpl->Raw.descent())) - r.Ascent;
  r.InternalLeading = std::max(0, r.Ascent + r.Descent - em);
  r.ExternalLeading = std::max(0, m.leading());
  r.AveCharWidth = std::max(1, m.averageCharWidth());
  r.MaxCharWidth = std::max(1, m.maxWidth());
  r.UnderlinePosition = std::max(1, m.underlinePos());
  r.StrikeOutPosition = std::max(1, m.strikeOutPos());
  r.LineThickness = std::max(1, m.lineWidth());
  QFontInfo info(FImpl->Font);
  r.Weight = info.weight();
  r.FixedPitch = info.fixedPitch();
  r.Family = info.family().toStdString();
}

TQtFont::~TQtFont() = default;

const TQtFontMetrics& TQtFont::Metrics() const { return FImpl->Metrics; }

std::vector<int32_t> TQtFont::Advances(std::span<const char32_t> text) const {
  std::lock_guard guard(FImpl->Lock);
  std::vector<int32_t> result;
  result.reserve(text.size());
  for (char32_t ch : text) result.push_back(FImpl->Advance(ch));
  return result;
}

void TQtFont::Render(std::span<const char32_t> text, std::span<const int32_t> x, int32_t baseline, uint8_t* mask,
                     int32_t width, int32_t height, int32_t stride) const {
  if (text.empty() || width <= 0 || height <= 0) return;
  std::lock_guard guard(FImpl->Lock);
  QList<quint32> glyphs;
  QList<QPointF> positions;
  for (size_t i = 0; i < text.size(); ++i) {
    glyphs.push_back(FImpl->Glyph(text[i]));
    positions.push_back(QPointF(x[i], baseline));
  }
  QGlyphRun run;
  run.setRawFont(FImpl->Raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  QImage image(mask, width, height, stride, QImage::Format_Alpha8);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, FImpl->Antialias);
  painter.setRenderHint(QPainter::Antialiasing, FImpl->Antialias);
  painter.setPen(QColor(0, 0, 0, 255));
  painter.drawGlyphRun(QPointF(0, 0), run);
}

std::vector<std::string> QtFontFamilies() {
  EnsureQtApplication();
  std::vector<std::string> result;
  for (const QString& family : QFontDatabase::families()) result.push_back(family.toStdString());
  std::sort(result.begin(), result.end());
  return result;
}

bool QtFontFamilyInstalled(const std::string& family) {
  EnsureQtApplication();
  const QString name = QString::fromStdString(family);
  const QStringList families = QFontDatabase::families();
  return std::any_of(families.begin(), families.end(),
                     [&](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
}
