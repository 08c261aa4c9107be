// The document parser's entry, its top-level dispatcher and the block-level elements: BODY, P,
// BR, headings, HR, DIV, CENTER, FORM, ADDRESS and BLOCKQUOTE.
#include "html/HtmlParser/HtmlParserBody.h"

#include "html/HtmlParser/HtmlParserHead.h"
#include "html/HtmlParser/HtmlParserInline.h"
#include "html/HtmlParser/HtmlParserLists.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlParserText.h"
#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlSelText.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleList.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The attributes of a BODY tag onto its "body" set.
void ApplyBodyAttributes() {
  TParserState& p = Parser();
  // The caller has already pushed the "body" set, so the top of the stack is the set these
  // attributes belong to.
  TProperties* top = PropStack->TopProp();
  TStyleList& styles = *StyleList(p.Document);
  int32_t marginWidth = p.Viewer ? MarginWidth(p.Viewer) : 10;
  int32_t marginHeight = p.Viewer ? MarginHeight(p.Viewer) : 5;
  for (int32_t i = 0; i < Attributes->Count(); ++i) {
    const TAttribute* a = Attributes->Attr(i);
    uint32_t color;
    const bool isColor = ColorFromString(a->Text, false, color);
    const auto colorValue = TPropValue(static_cast<int32_t>(color | PaletteColorFlag));
    switch (a->Symbol) {
      case TextSy:
        if (isColor) top->SetFromAttribute(colorValue, Prop::Color);
        break;
      case BGColorSy:
        if (isColor) top->SetFromAttribute(colorValue, Prop::BackgroundColor);
        break;
      case LinkSy:
        if (isColor) styles.SetLinkColor("link", color | PaletteColorFlag);
        break;
      case VLinkSy:
        if (isColor) styles.SetLinkColor("visited", color | PaletteColorFlag);
        break;
      case OLinkSy:
        if (isColor) {
          // Besides setting the colour, OLINK switches the document's over-link flag on, which the
          // other link colours leave alone.
          styles.SetLinkColor("hover", color | PaletteColorFlag);
          SetOverLinksActive(p.Document, true);
        }
        break;
      case BackgroundSy:
        top->SetFromAttribute("url(" + a->Text + ")", Prop::BackgroundImage);
        break;
      case BGPropertiesSy:
        if (SameText(a->Text, "fixed")) top->SetFromAttribute(std::string("fixed"), Prop::BackgroundAttachment);
        break;
      case MarginWidthSy:
      case LeftMarginSy:
        // MARGINWIDTH and LEFTMARGIN share one variable, so the later of the two in the list wins.
        // A value of 500 is held to 200 and a negative one to 0.
        marginWidth = std::clamp(a->Value, 0, 200);
        break;
      case MarginHeightSy:
      case TopMarginSy:
        marginHeight = std::clamp(a->Value, 0, 200);
        break;
      default:
        break;
    }
  }
  // Written after the loop, so all four margins are set even when the tag names none. One width
  // serves left and right, one height top and bottom: LEFTMARGIN=20 alone also gives a right
  // margin of 20.
  top->SetFromAttribute(marginWidth, Prop::MarginLeft);
  top->SetFromAttribute(marginWidth, Prop::MarginRight);
  top->SetFromAttribute(marginHeight, Prop::MarginTop);
  top->SetFromAttribute(marginHeight, Prop::MarginBottom);
}

// BODY takes effect only while the body block is empty and no table is open; else it is skipped.
// Text already waiting in the current section counts as content: a second BODY after it would
// throw it away.
void ParseBodyTag() {
  TParserState& p = Parser();
  if (p.TableDepth > 0 || !IsEmpty(ContentCell(p.BodyBlock)) || p.SectionShows) {
    NextSymbol();
    return;
  }
  ClearControlLists(p.Document);
  DropSection();
  // This set is not popped here: it stays under the content that follows, and EndParse unwinds it
  // with the rest.
  PushElement("body");
  ApplyBodyAttributes();
  TCellBasic* root = DocumentCell(p.Document);
  // The root must let go of the old block before it is freed, or it would be left holding a freed
  // section.
  RemoveSection(root, AsSectionBase(p.BodyBlock));
  FreeSection(AsSectionBase(p.BodyBlock));
  p.BodyBlock = CreateBodyBlock(p.Document, PropStack->TopProp(), root, Attributes);
  AddSection(root, AsSectionBase(p.BodyBlock), Reader().TagPos);
  // The cell pointer still leads into the freed block, so it has to move to the new one before
  // anything more is added.
  p.Cell = ContentCell(p.BodyBlock);
  p.Section = NewSection(nullptr, true);
  NextSymbol();
}

// The page-break flags of a BR: "br" pushed with its class and style only, then popped.
bool BreakPageAt() {
  TProperties* set = PushElementProperties("br", Attributes->GetClass(), "", Attributes->GetStyle(), "", "");
  bool before, after, inside;
  set->GetPageBreaks(before, after, inside);
  PopElementProperties("br");
  // At a BR, a break before and a break after come to the same single page. The inside flag is
  // fetched with them but plays no part.
  return before || after;
}

// Puts a page section straight into the current cell. Text still waiting in the current section
// has to be finished first, or it would end up after the break.
void AddPage() {
  TParserState& p = Parser();
  AddSection(p.Cell, CreatePage(p.Document), Reader().TagPos);
}

// One round of the top-level dispatcher.
void BodyRound(const TSymbolSet& terminators) {
  TParserState& p = Parser();
  const uint8_t sy = Reader().Sy;
  switch (sy) {
    case TitleSy:
      ParseTitle();
      return;
    case BodySy:
      ParseBodyTag();
      return;
    case PSy:
      ParseParagraph(terminators);
      return;
    case BaseSy:
      ParseBase();
      return;
    case LinkSy:
      ParseLinkTag();
      return;
    case BgSoundSy:
      ParseBackgroundSound();
      return;
    case MetaSy:
      ParseMeta(p.MetaViewer);
      return;
    case StyleSy:
      ParseStyle();
      return;
    case OLSy:
    case ULSy:
    case DirSy:
    case MenuSy:
    case DLSy:
      ParseList(sy, terminators);
      // The symbol the list stopped at is consumed here, unless the caller is waiting for it and
      // must find it still current.
      if (!terminators.Has(Reader().Sy)) NextSymbol();
      return;
    case LISy:
      // An item that reaches this dispatcher has no list handler around it, so it goes in under a
      // kind of its own. DD and DT below are treated as items of a DL instead.
      ParseListItem(LiAloneSy, LISy, 1, terminators, false, '1');
      return;
    case DDSy:
    case DTSy:
      ParseListItem(DLSy, sy, 1, terminators, false, '1');
      return;
    case AddressSy:
    case BlockQuoteSy:
    case CenterSy:
    case FormSy:
    case DivSy:
      ParseDivCenterForm(sy, terminators);
      return;
    case FormEndSy:
      // Reached when no form handler around this dispatcher was waiting for the end tag. It still
      // ends the current form.
      CurrentForm = nullptr;
      NextSymbol();
      return;
    default:
      if (InlineElements.Has(sy))
        ParseInlineElement();
      else
        NextSymbol();
  }
}

}  // namespace

// ---- the entry ----

void InitParser(std::string text, TSectionList* document, const TIncludeType& onInclude) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  p.Document = document;
  p.Viewer = Viewer(document);
  p.MetaViewer = nullptr;
  p.Cell = DocumentCell(document);
  p.Section = nullptr;
  // The hooks stay unset while the links are counted; ParseHtmlDocument sets them for the second
  // pass.
  p.OnLink = nullptr;
  p.OnSound = nullptr;
  r.OnInclude = onInclude;
  r.OnMeta = nullptr;
  r.IncludeSender = p.Viewer ? AsSender(p.Viewer) : nullptr;
  r.Viewer = p.Viewer;
  r.IDList = IDNameList(document);
  r.ProgressShare = ProgressBase(document);

  // HtmlParserInitialization must have made the stack by now.
  PropStack->Clear();
  p.InlineStyles.clear();
  // The base set stays at the bottom of the stack for the whole parse. The first body block takes
  // its style from it, and EndParse checks by its tag that it alone is left.
  auto* base = new TProperties;
  PropStack->Add(base);
  if (const TProperties* defaults = StyleList(document)->DefaultProperties()) base->CopyDefaults(*defaults);
  base->Tag = "default";

  // The text ends at its 101st zero byte; the ones before it read as blanks.
  int32_t zeros = 0;
  for (size_t i = text.find('\0'); i != std::string::npos; i = text.find('\0', i + 1)) {
    if (++zeros > 100) {
      text.resize(i);
      // The index now equals the text's length, so the blank below must not be written.
      break;
    }
    text[i] = ' ';
  }
  InitTokenizer(std::move(text));
  if (p.Viewer) SetDocumentCodePage(p.Viewer, base->CodePage);

  // A page may have no BODY tag, so a body block is made at once. ParseBodyTag replaces it if a
  // BODY comes while it is still empty.
  p.BodyBlock = CreateBodyBlock(document, base, p.Cell, nullptr);
  AddSection(p.Cell, AsSectionBase(p.BodyBlock), r.SourcePos);
  // Up to here the cell was the document's root, which now holds the body block. Content from now
  // on goes inside the block.
  p.Cell = ContentCell(p.BodyBlock);

  delete p.LinkTarget;
  p.LinkTarget = new TUrlTarget;
  p.LinkOpen = false;
  p.BaseFontSize = 3;
  p.Title.clear();
  p.BaseUrl.clear();
  p.BaseTarget.clear();
  CurrentForm = nullptr;
  p.Section = NewSection(nullptr, true);
  p.SectionShows = false;
  Attributes->Clear();
  r.InScript = false;
  r.InComment = false;
  r.Prescan = false;
  p.NoBreak = false;
  p.ListLevel = 0;
  p.TableDepth = 0;
  p.ContainerDepth = 0;
}

// Closes a parse that ran to its end as well as one cut short by an exception. The waiting section
// is finished first, while the cell and the style sets it may need are still in place; only then
// is the stack unwound and the state let go.
void EndParse() {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  Attributes->Clear();
  FinishSection();
  // The parse unwinds to the base set it began with.
  PopTo(0);
  TV_INVARIANT(PropStack->Count() == 1 && PropStack->PropAt(0)->Tag == "default");
  PropStack->Clear();
  p.InlineStyles.clear();
  delete p.LinkTarget;
  p.LinkTarget = nullptr;
  p.LinkOpen = false;
  CurrentForm = nullptr;
  r.Doc.clear();
  // Clearing alone may keep the buffer, so this asks for the memory of the page text to be given
  // back between parses.
  r.Doc.shrink_to_fit();
  r.InScript = false;
  r.OnInclude = nullptr;
  r.OnMeta = nullptr;
  p.OnLink = nullptr;
  p.OnSound = nullptr;
  p.Cell = nullptr;
  p.BodyBlock = nullptr;
  p.Document = nullptr;
}

namespace {

// Runs EndParse on every way out of ParseHtmlDocument. It is declared before InitParser is called,
// so an exception thrown during the set-up is covered too.
class TParseEnd {
 public:
  TParseEnd() = default;
  ~TParseEnd() { EndParse(); }
  TParseEnd(const TParseEnd&) = delete;
  TParseEnd& operator=(const TParseEnd&) = delete;
};

// Counts the A tags with HREF, up to 401.
int32_t CountLinks() {
  TReaderState& r = Reader();
  int32_t links = 0;
  try {
    NextChar();
    NextSymbol();
    // The caller only asks whether there are more than 400, so counting stops at 401 instead of
    // reading a long page twice to its end.
    while (r.Sy != EofSy && links <= 400) {
      TAttribute* href;
      if (r.Sy == ASy && Attributes->Find(HrefSy, href)) ++links;
      NextSymbol();
    }
  } catch (const Exception&) {
    // A page the prescan cannot read is read again from its start.
  }
  // After a failed read this is the number found up to that point.
  return links;
}

}  // namespace

// Reads the page twice: once with the tokenizer alone to count links, so that the tab-stop setting
// is in place before building starts, then again from the same position to build the document. A
// callback must not start another parse, because InitParser resets the property stack this one is
// using.
void ParseHtmlDocument(const std::string& text, TSectionList* document, const TLinkType& onLink,
                       const TMetaType& onMeta, THtmlPageView* viewer, const TSoundType& onSound,
                       const TIncludeType& onInclude) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  TParseEnd end;
  InitParser(text, document, nullptr);
  const int32_t start = r.SourcePos;
  r.Prescan = true;
  SetNoLinkTabStops(document, CountLinks() > 400);

  RewindReader(start);
  // The last tag of the counting pass may have left its attributes behind.
  Attributes->Clear();
  // Set only after the rewind, so that the counting pass does not report links, sounds, metas and
  // includes a first time.
  p.OnSound = onSound;
  r.OnMeta = onMeta;
  p.MetaViewer = viewer;
  p.OnLink = onLink;
  r.OnInclude = onInclude;
  try {
    NextChar();
    NextSymbol();
    // With no terminators, only the end of the text stops the dispatcher.
    ParseBody({});
  } catch (const Exception&) {
    // The page ends here; the document keeps what was built.
  }
}

// ---- the top-level dispatcher ----

void ParseBody(const TSymbolSet& terminators) {
  TReaderState& r = Reader();
  for (;;) {
    // The symbol is left for the caller that put it in the set: a DIV adds its end tag and
    // consumes it once this returns.
    if (terminators.Has(r.Sy)) return;
    if (r.Sy == EofSy) {
      NextSymbol();
      return;
    }
    DispatchRound([&] { BodyRound(terminators); });
  }
}

// ---- paragraphs, line breaks, headings and rules ----

void ParseParagraph(const TSymbolSet& terminators) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  if (terminators.Has(PSy)) return;
  FinishSection();
  SkipSpaces();
  // The paragraph is the P's own: a run of P and /P takes the last P's attributes, never those of
  // the tag after it.
  std::unique_ptr<TAttributeList> own = CopyOfAttributes();
  NextSymbol();
  // For example, a left-aligned P, a /P and a right-aligned P before the first word make one
  // paragraph, aligned right.
  while (r.Sy == PSy || r.Sy == PEndSy) {
    if (r.Sy == PSy) own = CopyOfAttributes();
    SkipSpaces();
    NextSymbol();
  }
  PushElementFrom("p", *own);
  SetTextAlign(AlignOf(*own));
  TBlock* block = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, own.get()));
  // A paragraph needs no end tag: the first symbol that cannot stand in one ends it and is left
  // for the caller.
  while (!terminators.Has(r.Sy) && ParagraphContent.Has(r.Sy)) {
    DispatchRound([] {
      if (Reader().Sy == OtherSy)
        NextSymbol();
      else
        ParseInlineElement();
    });
  }
  // A table directly after the paragraph follows it without the paragraph's bottom margin.
  if (r.Sy == TableSy) SetMarginBottom(block, 0);
  FinishSection();
  PopBlockElement("p");
  LeaveBlock(block);
  if (r.Sy == PEndSy) NextSymbol();
}

void ParseLineBreak(const TSymbolSet& terminators) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  if (terminators.Has(BRSy)) return;
  TAttribute* clear;
  // With CLEAR, the text so far is closed and a new section is made from the tag's attributes. A
  // plain BR instead adds a break character to the current section, making one if there is none,
  // and closes it.
  if (Attributes->Find(ClearSy, clear)) {
    FinishSection();
    p.Section = NewSection(Attributes, false);
  } else {
    if (!p.Section) p.Section = NewSection(nullptr, false);
    AppendChar(p.Section, BrkCh, r.TagPos);
    FinishSection();
  }
  if (BreakPageAt()) {
    FinishSection();
    AddPage();
  }
  // Needed after a plain BR or a page break, which leave no current section. It has to come before
  // the next symbol is read, since that replaces the attributes of the BR.
  if (!p.Section) p.Section = NewSection(Attributes, false);
  NextSymbol();
}

void ParseHeading() {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  // Levels outside 1 to 6 have no heading style to push, so such a tag is skipped and its text is
  // read as ordinary content.
  const int32_t level = r.HeadingLevel;
  if (level < 1 || level > 6) {
    NextSymbol();
    return;
  }
  FinishSection();
  const std::string tag = "h" + std::to_string(level);
  PushElement(tag);
  ApplyAlignAttribute();
  std::unique_ptr<TAttributeList> own = CopyOfAttributes();
  SkipSpaces();
  NextSymbol();
  // A CENTER right after the heading tag becomes the heading's own alignment instead of a
  // container. It is applied after ALIGN, so it wins over it.
  if (r.Sy == CenterSy) {
    SetTextAlign("center");
    NextSymbol();
  }
  TBlock* block = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, own.get()));
  p.Section = NewSection(own.get(), true);
  for (bool more = true; more;) {
    const uint8_t sy = r.Sy;
    if (sy != PSy && sy != DivSy && sy != OtherSy && !HeadingContent.Has(sy)) break;
    DispatchRound([&] {
      // The paragraph gets an empty set because P is welcome here. The DIV is told of the
      // heading's end tag, so that one left open inside does not run on past it.
      if (sy == PSy)
        ParseParagraph({});
      else if (sy == DivSy)
        ParseDivCenterForm(DivSy, {HeadingEndSy});
      else if (sy == OtherSy)
        NextSymbol();
      else
        ParseInlineElement();
    });
  }
  FinishSection();
  PopBlockElement(tag);
  LeaveBlock(block);
  // The level of the end tag is not compared, so an H3 end tag closes an H2.
  if (r.Sy == HeadingEndSy) NextSymbol();
}

// A rule is a line inside a block of its own: the block goes into the current cell and the line
// into the block. Both are made from the tag's attributes and the pushed set, so the pop and the
// next symbol come last.
void ParseHorzRule() {
  TParserState& p = Parser();
  FinishSection();
  PushElement("hr");
  TProperties* top = PropStack->TopProp();
  THorzLine* line = CreateHorzLine(p.Document, Attributes, top);
  THRBlock* block = CreateHRBlock(p.Document, top, p.Cell, Attributes);
  AddSection(p.Cell, AsSectionBase(AsBlock(block)), Reader().TagPos);
  AddSection(ContentCell(AsBlock(block)), AsSectionBase(line), Reader().TagPos);
  SetLine(block, line);
  SetAlign(block, Align(line));
  PopElementProperties("hr");
  NextSymbol();
}

// ---- block containers ----

void ParseDivCenterForm(uint8_t symbol, const TSymbolSet& terminators) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  if (terminators.Has(r.Sy)) return;
  switch (symbol) {
    case AddressSy:
    case BlockQuoteSy:
      FinishSection();
      // ADDRESS and BLOCKQUOTE are built by the list code, and the end tag of either closes the
      // other.
      ParseList(symbol, terminators + TSymbolSet{AddressEndSy, BlockQuoteEndSy});
      if (r.Sy == AddressEndSy || r.Sy == BlockQuoteEndSy) NextSymbol();
      return;
    case CenterSy: {
      TContainerLevel level;
      if (!level.Entered()) break;
      FinishSection();
      // CENTER makes no block: it only pushes a style set, and its content goes into the cell that
      // is already current.
      PushElementProperties("center", "", "", nullptr, "", "");
      NextSymbol();
      // The caller's terminators are kept, so an outer end tag closes this element too. In a DIV
      // holding an unclosed CENTER, the DIV's end tag stops this call, CENTER pops its set without
      // consuming it, and the DIV then takes it.
      ParseBody(terminators + TSymbolSet{CenterEndSy});
      FinishSection();
      PopBlockElement("center");
      if (r.Sy == CenterEndSy) NextSymbol();
      return;
    }
    case FormSy:
      // Forms do not nest: a FORM inside an open one ends it, and the loop then opens the new one
      // beside it.
      while (r.Sy == FormSy) {
        TContainerLevel level;
        // This leaves only the loop, with the FORM still current; the test after the loop then
        // skips it.
        if (!level.Entered()) break;
        FinishSection();
        PushElement("form");
        TBlock* block = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, Attributes));
        // Made before the next symbol is read, while the attributes are still those of the FORM
        // tag.
        CurrentForm = CreateHtmlForm(p.Document, Attributes);
        NextSymbol();
        ParseBody(terminators + TSymbolSet{FormSy, FormEndSy});
        FinishSection();
        PopBlockElement("form");
        MoveTrailingMargin(block);
        LeaveBlock(block);
      }
      if (r.Sy == FormSy) break;  // nested too deep: skipped
      // Only an end tag clears the current form. One cut short by an outer end tag stays current
      // until its own end tag reaches BodyRound or another FORM replaces it.
      if (r.Sy == FormEndSy) {
        CurrentForm = nullptr;
        NextSymbol();
      }
      return;
    case DivSy: {
      TContainerLevel level;
      if (!level.Entered()) break;
      FinishSection();
      PushElement("div");
      ApplyAlignAttribute();
      TBlock* block = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, Attributes));
      p.Section = NewSection(nullptr, true);
      NextSymbol();
      ParseBody(terminators + TSymbolSet{DivEndSy});
      FinishSection();
      PopBlockElement("div");
      MoveTrailingMargin(block);
      LeaveBlock(block);
      // The DIV's last section was finished inside its block, so what follows starts a new one
      // outside it.
      p.Section = NewSection(nullptr, true);
      if (r.Sy == DivEndSy) NextSymbol();
      return;
    }
    default:
      break;
  }
  // A container refused for its depth loses only its tag. Its content is read by the enclosing
  // dispatcher, so the nesting grows no further.
  NextSymbol();
}
