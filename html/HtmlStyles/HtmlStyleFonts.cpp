// The font of a style: font information, installed faces and the measured font.
#include "html/HtmlStyles/HtmlStyleFonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleList.h"
#include "html/HtmlStyles/HtmlStyleNumbers.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "platform/gdi/Fonts.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TestProbes.h"

using namespace styles_internal;

// ---- fonts of a style ----

void ThtFontInfo::Assign(const ThtFontInfo& source) {
  Name = source.Name;
  Size = source.Size;
  Style = source.Style;
  Color = source.Color;
  Background = source.Background;
  Charset = source.Charset;
  LetterSpacing = source.LetterSpacing;
}

void TFontInfoArray::Assign(const TFontInfoArray& source) {
  for (int i = 0; i < 4; ++i) Fonts[i].Assign(source.Fonts[i]);
}

std::string NextFontFamily(std::string& list) {
  std::string family;
  size_t comma = list.find(',');
  if (comma != std::string::npos) {
    family = Trim(list.substr(0, comma));
    list.erase(0, comma + 1);
  } else {
    family = Trim(list);
    list.clear();
  }
  static const std::pair<const char*, const char*> generic[] = {{"serif", "Times New Roman"},
                                                                {"monospace", "Courier New"},
                                                                {"sans-serif", "Arial"},
                                                                {"cursive", "Lucida Handwriting"},
                                                                {"Helvetica", "Arial"}};
  for (auto [name, face] : generic)
    if (SameText(family, name)) family = face;
  if (!family.empty() && (family.back() == '"' || family.back() == '\'')) family.pop_back();
  if (!family.empty() && (family.front() == '"' || family.front() == '\'')) family.erase(0, 1);
  return family;
}

namespace {
std::vector<std::string>& InstalledFaces() {
  static std::vector<std::string> faces = InstalledFontFaces();
  return faces;
}
}  // namespace

std::string FirstInstalledFont(const std::string& families) {
  // Every style asks for its font this way, and a page names few lists: each is looked up once.
  thread_local std::unordered_map<std::string, std::string> known;
  if (auto found = known.find(families); found != known.end()) return found->second;
  std::string list = families, first;
  const std::vector<std::string>& faces = InstalledFaces();
  while (!list.empty() && first.empty()) {
    std::string family = NextFontFamily(list);
    if (family.empty()) break;
    for (const std::string& face : faces)
      if (SameText(face, family)) {
        first = family;
        break;
      }
  }
  if (known.size() >= 4096) known.clear();  // a page that names ever new lists keeps no more
  known.emplace(families, first);
  return first;
}

namespace {
// The values a master font is made from: those GetFontInfo reads, and the letter spacing, all
// inherited. A set alike the one below in these shares its font (MasterFont), so a value read
// here must be listed here.
constexpr int32_t kFontValues[] = {Prop::Color,    Prop::FontWeight,    Prop::FontStyle, Prop::TextDecoration,
                                   Prop::FontSize, Prop::LetterSpacing, Prop::FontFamily};
}  // namespace

void TProperties::GetFontInfo(ThtFontInfo& info) const {
  info.Background = FontBackground;
  const TPropValue& color = Values[Prop::Color];
  info.Color = IsInt(color) ? static_cast<uint32_t>(IntOf(color)) : 0;
  info.Style = 0;
  const std::string& weight = TextOf(Values[Prop::FontWeight]);
  int32_t weightNumber = 0;
  if (weight.find("bold") != std::string::npos || (WholeInteger(weight, weightNumber) && weightNumber > 599))
    info.Style |= fsBoldBit;
  const std::string_view style = TextOf(Values[Prop::FontStyle]);
  if (style == "italic" || style == "oblique") info.Style |= fsItalicBit;
  const std::string_view decoration = TextOf(Values[Prop::TextDecoration]);
  if (decoration == "underline")
    info.Style |= fsUnderlineBit;
  else if (decoration == "line-through")
    info.Style |= fsStrikeOutBit;
  const TPropValue& size = Values[Prop::FontSize];
  info.Size = IsFloat(size) ? FloatOf(size) : IsInt(size) ? IntOf(size) : 0;
  info.Charset = Charset;
  info.LetterSpacing = Values[Prop::LetterSpacing];
  info.Name = FirstInstalledFont(TextOf(Values[Prop::FontFamily]));
  if (info.Name.empty()) info.Name = DefaultFontFamily;
}

void TMyFont::Assign(TPersistent* source) {
  if (auto* font = dynamic_cast<TMyFont*>(source)) {
    BackgroundColor = font->BackgroundColor;
    tmHeight = font->tmHeight;
    tmDescent = font->tmDescent;
    tmExternalLeading = font->tmExternalLeading;
    tmAveCharWidth = font->tmAveCharWidth;
    tmMaxCharWidth = font->tmMaxCharWidth;
    tmCharset = font->tmCharset;
    CharExtra = font->CharExtra;
  }
  TFont::Assign(source);
}

void TMyFont::AssignToCanvas(const TMyFont& font, TCanvas& canvas) {
  // Text is measured run by run: a canvas that has the font already keeps its font object.
  TFont* current = canvas.Font();
  const bool same = current->Name() == font.Name() && current->Height() == font.Height() &&
                    current->PixelsPerInch == font.PixelsPerInch && current->Style() == font.Style() &&
                    current->Color() == font.Color() && current->Charset() == font.Charset() &&
                    current->Pitch() == font.Pitch();
  // Assigning only reads the font given.
  if (!same) canvas.SetFont(const_cast<TMyFont*>(&font));
  SetTextCharacterExtra(canvas.Handle(), font.CharExtra);
}

namespace {
// No screen or page shows a letter taller than this; beyond it a size is surely a mistake.
constexpr double kMaxFontPixels = 2048;
}  // namespace

int32_t FontPixelHeight(double points) {
  const double pixels = ScreenPixelsPerInch() * points / 72;
  if (!std::isfinite(pixels)) return 0;
  return static_cast<int32_t>(RoundInt(std::clamp(pixels, -kMaxFontPixels, kMaxFontPixels)));
}

namespace {

// Metrics by font description, shared by every font of the process's documents. Pages that
// make thousands of sizes are bounded: past the limit the cache starts again.
class TFontMetricsCache {
 public:
  // Looked up by a key on the stack: a page asks for the metrics of every run it makes.
  bool Find(std::string_view key, TEXTMETRIC& metrics) {
    std::lock_guard guard(FLock);
    auto found = FMetrics.find(key);
    if (found == FMetrics.end()) return false;
    metrics = found->second;
    return true;
  }
  void Add(std::string_view key, const TEXTMETRIC& metrics) {
    std::lock_guard guard(FLock);
    if (FMetrics.size() >= kMaxDescriptions) FMetrics.clear();
    FMetrics.emplace(std::string(key), metrics);
  }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  static constexpr size_t kMaxDescriptions = 4096;
  std::mutex FLock;
  std::unordered_map<std::string, TEXTMETRIC, THash, std::equal_to<>> FMetrics;
};

TFontMetricsCache& MetricsCache() {
  static auto* cache = new TFontMetricsCache;
  return *cache;
}

}  // namespace

void TMyFont::MeasureOnScreen(TEXTMETRIC& metrics) {
  // What the font's handle is made from, and so all that its metrics depend on.
  char buffer[LF_FACESIZE + 8];
  const size_t name = std::min(Name().size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::memcpy(buffer, Name().data(), name);
  size_t n = name;
  buffer[n++] = '\0';
  const int32_t height = Height();
  std::memcpy(buffer + n, &height, sizeof height);
  n += sizeof height;
  buffer[n++] = static_cast<char>(Style().Bits());
  buffer[n++] = static_cast<char>(Charset());
  buffer[n++] = static_cast<char>(Pitch());
  const std::string_view key(buffer, n);
  if (MetricsCache().Find(key, metrics)) return;
  metrics = TEXTMETRIC{};
  {
    TMemoryDC dc;
    TSelectedObject font(dc, Handle());
    GetTextMetrics(dc, &metrics);
  }
  MetricsCache().Add(key, metrics);
}

void TMyFont::MeasureForRun() {
  TEXTMETRIC tm{};
  MeasureOnScreen(tm);
  tmHeight = tm.tmHeight;
  tmDescent = tm.tmDescent;
  tmExternalLeading = tm.tmExternalLeading;
  tmMaxCharWidth = tm.tmMaxCharWidth;
  tmAveCharWidth = tm.tmAveCharWidth;
  tmCharset = tm.tmCharSet;
  if (Charset() != tm.tmCharSet) SetCharset(tm.tmCharSet);
}

TMyFont& TProperties::MasterFont() {
  // A set alike the one below it in its font (an element nested in one of its kind, or one that
  // changes nothing of the font, as a paragraph's margins do not) takes that one's fonts: elements
  // by the thousand then keep a few fonts between them, and their runs of text one each. The font
  // follows from those values and the three fields beside them.
  const TProperties* below = FPlace.Below;
  if (!FFont && below && below->FFont && !below->FPlace.Stale && below->FontBackground == FontBackground &&
      below->Charset == Charset && below->DefaultFontFamily == DefaultFontFamily &&
      Values.SameAt(below->Values, kFontValues)) {
    FFont = below->FFont;
    EmSize = FFont->EmSize;
    ExSize = EmSize / 2;
  }
  if (!FFont) {
    TV_PROBE(FontsMade, 1);
    ThtFontInfo info;
    GetFontInfo(info);
    auto fonts = std::make_shared<TSetFonts>();
    TMyFont* master = &fonts->Master;
    master->SetName(info.Name);
    master->SetHeight(-FontPixelHeight(info.Size));
    master->SetStyle(TFontStyles::FromBits(info.Style));
    master->SetColor(static_cast<TColor>(info.Color));
    master->BackgroundColor = info.Background;
    TEXTMETRIC tm{};
    // A symbol face keeps its own character set whatever the style asked for.
    master->SetCharset(1);
    master->MeasureOnScreen(tm);
    master->SetCharset(tm.tmCharSet == 2 ? 2 : info.Charset);
    if (master->Charset() != 1) master->MeasureOnScreen(tm);
    EmSize = tm.tmHeight - tm.tmInternalLeading;
    ExSize = EmSize / 2;
    fonts->EmSize = EmSize;
    master->tmHeight = tm.tmHeight;
    master->tmDescent = tm.tmDescent;
    master->tmExternalLeading = tm.tmExternalLeading;
    master->tmAveCharWidth = tm.tmAveCharWidth;
    master->tmMaxCharWidth = tm.tmMaxCharWidth;
    master->tmCharset = tm.tmCharSet;
    const TPropValue& spacing = std::as_const(Values)[Prop::LetterSpacing];
    if (IsInt(spacing))
      master->CharExtra = IntOf(spacing);
    else if (IsText(spacing) && TextOf(spacing) != "normal")
      master->CharExtra = LengthToPixels(TextOf(spacing), false, EmSize, EmSize, ExSize, 0);
    // Room between letters wider than the largest letter is as surely a mistake as that letter.
    const auto most = static_cast<int32_t>(kMaxFontPixels);
    master->CharExtra = std::clamp(master->CharExtra, -most, most);
    FFont = std::move(fonts);
  }
  return FFont->Master;
}

TMyFont* TProperties::GetFont() {
  auto* font = new TRunFont;
  font->Assign(&MasterFont());
  return font;
}

std::shared_ptr<TMyFont> TProperties::RunFont() {
  TMyFont& master = MasterFont();
  if (!FFont->Run) {
    // From the node pool, as the runs that hold it are: a page may make thousands.
    auto run = std::allocate_shared<TMyFont>(TPoolAllocator<TMyFont>());
    run->Assign(&master);
    run->MeasureForRun();
    FFont->Run = std::move(run);
  }
  return FFont->Run;
}

bool TProperties::HasRunFontAlike(const TMyFont& font) {
  const TMyFont& master = MasterFont();
  if (FFont->Run.get() == &font) return true;
  // The run font is the master measured once more in its own description: the master's metrics,
  // in the character set the screen chose for it.
  return font.Name() == master.Name() && font.Height() == master.Height() && font.Style() == master.Style() &&
         font.Pitch() == master.Pitch() && font.PixelsPerInch == master.PixelsPerInch &&
         font.Color() == master.Color() && font.BackgroundColor == master.BackgroundColor &&
         font.CharExtra == master.CharExtra && font.Charset() == master.tmCharset &&
         font.tmCharset == master.tmCharset && font.tmHeight == master.tmHeight && font.tmDescent == master.tmDescent &&
         font.tmExternalLeading == master.tmExternalLeading && font.tmAveCharWidth == master.tmAveCharWidth &&
         font.tmMaxCharWidth == master.tmMaxCharWidth;
}

std::shared_ptr<TMyFont> TProperties::RunFont(const std::shared_ptr<TMyFont>& alike) {
  MasterFont();
  if (!FFont->Run && alike && HasRunFontAlike(*alike)) FFont->Run = alike;
  return RunFont();
}

void TProperties::CopyLinkFonts(TFontInfoArray& target) const {
  if (LinkFonts) target.Assign(*LinkFonts);
}

namespace {
// The colour the state rules of the key give a link, in their order; false where one of them
// sets anything else a link's font is made from.
bool StateColorOnly(const TStyleList& styles, const std::string& key, uint32_t& color) {
  const TStyleList::TRange rules = styles.RulesOf(key);
  for (int32_t i = rules.First; i < rules.End; ++i) {
    const TProperties& rule = *styles.Rule(i);
    for (int32_t p : {Prop::FontFamily, Prop::FontSize, Prop::FontStyle, Prop::FontWeight, Prop::TextDecoration,
                      Prop::LetterSpacing, Prop::BackgroundColor})
      if (IsGiven(rule.Values[p])) return false;
    const TPropValue& c = rule.Values[Prop::Color];
    if (IsGiven(c)) color = IsInt(c) ? static_cast<uint32_t>(IntOf(c)) : 0;
  }
  return true;
}
}  // namespace

void TProperties::BuildLinkFonts(TStyleList& styles) {
  if (!LinkFonts) LinkFonts = new TFontInfoArray;
  SetFontBackground();
  GetFontInfo(LinkFonts->Fonts[0]);
  // Nearly every link meets only the default sheet's state rules, which change its colour and
  // nothing else: its state fonts are then its own font in other colours, and no state style
  // need be built.
  ThtFontInfo* fonts = LinkFonts->Fonts;
  uint32_t visited = fonts[0].Color, hover = fonts[0].Color, hoverVisited;
  const TPropValue& size = Values[Prop::FontSize];
  if (Tag == "a" && ElementID.empty() && !InlineStyle && (IsFloat(size) || IsInt(size)) &&
      !styles.HasLinkStateRules() && StateColorOnly(styles, "::visited", visited) &&
      StateColorOnly(styles, "::hover", hover)) {
    hoverVisited = visited;
    StateColorOnly(styles, "::hover", hoverVisited);
    for (int32_t i : {1, 2, 3}) fonts[i].Assign(fonts[0]);
    fonts[1].Color = visited;
    fonts[2].Color = hover;
    fonts[3].Color = hoverVisited;
    return;
  }
  // Each state's style inherits as a child of the link would, with the link's identity.
  auto stateSet = [&](TProperties* below, const char* pseudo) {
    TProperties* set = PropStack->NewSet("", *below);
    PropStack->InsertAbove(below, set);
    set->Combine(styles, Tag, ElementClass, ElementID, pseudo, Title, InlineStyle);
    set->SetFontBackground();
    return set;
  };
  TProperties* visitedSet = stateSet(this, "visited");
  visitedSet->GetFontInfo(LinkFonts->Fonts[1]);
  TProperties* hoverVisitedSet = stateSet(visitedSet, "hover");
  hoverVisitedSet->GetFontInfo(LinkFonts->Fonts[3]);
  PropStack->Remove(hoverVisitedSet);
  PropStack->Remove(visitedSet);
  TProperties* hoverSet = stateSet(this, "hover");
  hoverSet->GetFontInfo(LinkFonts->Fonts[2]);
  PropStack->Remove(hoverSet);
}
