// The parser's state, its property stack operations (also used by the document model), the font
// size tables and the small steps every element handler shares.
#include "html/HtmlParser/HtmlParserState.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/runtime/SysUtils.h"

ThtmlForm* CurrentForm = nullptr;
TParserState ParserState;

bool NoBreak() { return Parser().NoBreak; }

// ---- the property stack ----

int32_t PropStackTopIndex() { return PropStack->Count() - 1; }

namespace {

// The stack's sets keep a pointer to their inline style; the attribute list's own copy lasts only
// to its next tag, so the parser keeps one for the parse. Pages repeat their styles, on elements
// that may all stay open: a style alike one kept already is that one.
TProperties* KeepInlineStyle(TProperties* style) {
  if (!style) return nullptr;
  auto& kept = Parser().InlineStyles;
  const size_t hash = std::as_const(*style).Values.Hash();
  for (auto [it, end] = kept.equal_range(hash); it != end; ++it)
    if (std::as_const(*it->second).Values.SameAs(style->Values)) return it->second.get();
  auto copy = std::make_unique<TProperties>();
  copy->CopyFrom(*style);
  return kept.emplace(hash, std::move(copy))->second.get();
}

}  // namespace

TProperties* PushElementProperties(const std::string& tag, const std::string& cls, const std::string& id,
                                   TProperties* inlineStyle, const std::string& title, const std::string& pseudo) {
  TProperties* set = PropStack->NewSet(tag, *PropStack->TopProp());
  PropStack->Add(set);
  TSectionList* document = Parser().Document;
  if (TV_INVARIANT(document))
    set->Combine(*StyleList(document), tag, cls, id, pseudo, title, KeepInlineStyle(inlineStyle));
  return set;
}

namespace {

void PopSet(TProperties* set) {
  TSectionList* document = Parser().Document;
  if (document && PropStack->Current(set)->GetBorderStyle() != bssNone)
    UpdateInlineBorder(document, Reader().SourcePos, set, false);
  // Every set that stood above it inherits again, also above the first element's set, so that
  // "<b><i>x</b>y" leaves y italic but no longer bold.
  PropStack->RemoveAndReinherit(set, document ? StyleList(document) : nullptr);
}

}  // namespace

void PopElementProperties(const std::string& tag) {
  if (TProperties* set = PropStack->Nearest(tag)) PopSet(set);
}

void PopBlockElement(const std::string& tag) {
  TProperties* block = PropStack->Nearest(tag);
  if (!block) return;
  // At the end of the text nothing follows them: an element the page never closed keeps its
  // border to the end.
  if (Reader().Sy != EofSy)
    while (TProperties* inner = PropStack->NearestEndingWithBlock(block)) PopSet(inner);
  PopSet(block);
}

void PopProperties() {
  if (PropStack->Count() > 1) PropStack->RemoveAt(PropStackTopIndex());
}

// ---- font sizes ----

namespace {
// The sizes at the default size of 12 points, and as the document's default size scales them.
constexpr double NormalTable[7] = {8, 10, 12, 14, 18, 24, 36};
constexpr double PreTable[7] = {7, 8, 10, 12, 15, 20, 30};
double NormalSizes[7] = {8, 10, 12, 14, 18, 24, 36};
double PreSizes[7] = {7, 8, 10, 12, 15, 20, 30};
}  // namespace

void SetFontSizeTables(double defaultSize) {
  for (int i = 0; i < 7; ++i) {
    NormalSizes[i] = NormalTable[i] * defaultSize / 12;
    PreSizes[i] = PreTable[i] * defaultSize / 12;
  }
}

double FontSizePoints(int32_t index, bool pre) {
  const int32_t at = index < 0 ? 0 : index > 6 ? 6 : index;
  return (pre ? PreSizes : NormalSizes)[at];
}

// ---- shared steps ----

std::unique_ptr<TAttributeList> CopyOfAttributes() {
  auto copy = std::make_unique<TAttributeList>();
  for (int32_t i = 0; i < Attributes->Count(); ++i) {
    const TAttribute* a = Attributes->Attr(i);
    copy->Add(new TAttribute(a->Symbol, a->Name, a->Value, a->Text, a->CodePage));
  }
  return copy;
}

TProperties* PushElementFrom(const std::string& tag, TAttributeList& attributes, const std::string& pseudo) {
  return PushElementProperties(tag, attributes.GetClass(), attributes.GetID(), attributes.GetStyle(),
                               attributes.GetTitle(), pseudo);
}

TProperties* PushElement(const std::string& tag, const std::string& pseudo) {
  return PushElementFrom(tag, *Attributes, pseudo);
}

std::string AlignOf(const TAttributeList& attributes) {
  TAttribute* a;
  if (!attributes.Find(AlignSy, a)) return "";
  std::string align = LowerCase(a->Text);
  if (align == "middle") return "center";
  if (align == "left" || align == "center" || align == "right" || align == "justify") return align;
  return "";
}

std::string GetAlignAttribute() { return AlignOf(*Attributes); }

void SetTextAlign(const std::string& align) {
  if (!align.empty()) PropStack->TopProp()->SetFromAttribute(align, Prop::TextAlign);
}

void ApplyAlignAttribute() { SetTextAlign(GetAlignAttribute()); }

void OpenInlineBorder() {
  TProperties* top = PropStack->TopProp();
  if (top->GetBorderStyle() != bssNone) UpdateInlineBorder(Parser().Document, Reader().SourcePos, top, true);
}

int32_t EndPosition() {
  const TReaderState& r = Reader();
  return r.Sy == TextSy || r.Sy == EofSy ? r.SourcePos : r.TagPos;
}

void FinishSection() { FinishSectionAt(EndPosition()); }

void FinishSectionAt(int32_t position) {
  TParserState& p = Parser();
  p.SectionShows = false;
  if (!p.Section) return;
  TSection* section = std::exchange(p.Section, nullptr);
  if (TV_INVARIANT(p.Cell)) {
    AddSection(p.Cell, AsSectionBase(section), position);
  } else {
    Detach(section);
    FreeSection(AsSectionBase(section));
  }
}

void DropSection() {
  TParserState& p = Parser();
  p.SectionShows = false;
  if (!p.Section) return;
  Detach(p.Section);
  FreeSection(AsSectionBase(std::exchange(p.Section, nullptr)));
}

TSection* NewSection(TAttributeList* attributes, bool useTextIndent) {
  TParserState& p = Parser();
  return CreateSection(p.Document, attributes, PropStack->TopProp(), p.LinkTarget, useTextIndent);
}

TSection* NewPreSection(bool useTextIndent) {
  TParserState& p = Parser();
  return CreatePreFormated(p.Document, nullptr, PropStack->TopProp(), p.LinkTarget, useTextIndent);
}

void MakeSectionIfNone() {
  TParserState& p = Parser();
  if (!p.Section) p.Section = NewSection(nullptr, true);
}

TProperties* StartObject(const std::string& tag) {
  MakeSectionIfNone();
  Parser().SectionShows = true;
  return PushElement(tag);
}

void NewRun() {
  TParserState& p = Parser();
  if (p.Section) NewFontRun(p.Section, PropStack->TopProp());
}

TBlock* EnterBlock(TBlock* block) {
  TParserState& p = Parser();
  AddSection(p.Cell, AsSectionBase(block), Reader().TagPos);
  p.Cell = ContentCell(block);
  return block;
}

void LeaveBlock(TBlock* block) { Parser().Cell = ContainingCell(block); }

void MoveTrailingMargin(TBlock* block) {
  if (!DropTrailingMargin(ContentCell(block))) return;
  SetMarginBottom(block, 14);
  SetBottomMarginIsGap(block, true);
}

void PopTo(int32_t level) {
  while (PropStackTopIndex() > level && PropStack->Count() > 1) PopProperties();
}

TContainerLevel::TContainerLevel() {
  TParserState& p = Parser();
  if (p.ContainerDepth >= MaxContainerDepth) return;
  ++p.ContainerDepth;
  FEntered = true;
}

TContainerLevel::~TContainerLevel() {
  if (FEntered) --Parser().ContainerDepth;
}

bool MayOpen(const TContainerLevel& level, const TSymbolSet& terminators) {
  if (terminators.Has(Reader().Sy)) return false;
  if (level.Entered()) return true;
  NextSymbol();
  return false;
}
