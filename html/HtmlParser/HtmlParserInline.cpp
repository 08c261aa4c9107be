// Inline content: font-style elements, links and anchors, images and panels, text, fonts,
// no-break regions and page breaks, and the hand-off to headings, rules, tables, form controls,
// scripts, image maps and objects.
#include "html/HtmlParser/HtmlParserInline.h"

#include "html/HtmlParser/HtmlParserBody.h"
#include "html/HtmlParser/HtmlParserHead.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlParserTables.h"
#include "html/HtmlParser/HtmlParserText.h"
#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "platform/runtime/SysUtils.h"

namespace {

// An element whose set changes the font: its background becomes its text's, its border opens.
void StartFontElement(uint8_t sy) {
  // The set goes on the stack first, because the two calls after it work on the element just
  // pushed.
  TProperties* set = PushElement(StartTagName(sy));
  if (EndWithTheirBlock.Has(sy)) PropStack->EndWithBlock(set);
  set->SetFontBackground();
  OpenInlineBorder();
}

// Takes the current text symbol into the open section. Text that is empty or one blank is dropped
// when no section is open, but still joins one that is, so the space between two words survives.
void ParseText() {
  TParserState& p = Parser();
  // A blank between two blocks makes no section.
  const bool blankOnly = Token->Count() == 0 || (Token->Count() == 1 && Token->Chars()[0] == u' ');
  if (!p.Section && !blankOnly) MakeSectionIfNone();
  if (p.Section) AppendRun(p.Section, Token);
  // The flag is only ever raised here: a blank arriving after real text does not clear it.
  p.SectionShows |= !blankOnly;
  NextSymbol();
}

// The element's set lives just long enough to style the inserted object. It is pushed, applied and
// popped before the next symbol is read, so the text that follows never sees it.
void ParseImageOrPanel(uint8_t sy) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  const std::string tag = StartTagName(sy);
  TProperties* top = StartObject(tag);
  OpenInlineBorder();
  if (sy == ImageSy)
    ApplyProperties(InsertImage(p.Section, Attributes, p.Cell, r.TagPos), top);
  else
    ApplyProperties(InsertPanel(p.Section, Attributes, r.TagPos), top);
  PopElementProperties(tag);
  NextSymbol();
}

void ParseFormControl(uint8_t sy) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  const std::string tag = StartTagName(sy);
  TProperties* top = StartObject(tag);
  TFormControlObj* control = InsertFormControl(p.Section, sy, p.Document, Attributes, p.Cell, r.TagPos, top);
  // A SELECT or TEXTAREA reads its own content here, while the control's set is still on the
  // stack; the set is applied and popped only afterwards.
  if (sy == SelectSy) ParseSelectOptions(control);
  if (sy == TextAreaSy) ParseTextAreaContent(control);
  ApplyProperties(control, PropStack->TopProp());
  PopElementProperties(tag);
  // An option list that no /SELECT closed leaves the symbol that ended it (a P, a cell, another
  // control) to its caller.
  if (sy != SelectSy || r.Sy == SelectEndSy) NextSymbol();
}

void ParseFontChange(uint8_t sy) {
  if (sy == FontEndSy)
    PopElementProperties("font");
  else
    ParseFontTag(sy, false);
  // Comes after the stack has changed, whichever branch ran, and before the next symbol is read,
  // so following text does not carry on in the old run.
  NewRun();
  NextSymbol();
}

}  // namespace

// Only an A with an HREF opens a link; one without still gets its "a" set and its NAME anchor.
void StartAnchor() {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  std::string pseudo;
  TAttribute* href = nullptr;
  for (int32_t i = 0; i < Attributes->Count(); ++i) {
    if (Attributes->Attr(i)->Symbol != HrefSy) continue;
    href = Attributes->Attr(i);
    // There is one LinkTarget for the whole parse, so a link left open must be ended before Assign
    // overwrites it. This also pops the old "a" set before the new one is pushed.
    if (p.LinkOpen) EndAnchor();
    p.LinkOpen = true;
    TAttribute* target;
    p.LinkTarget->Assign(href->Text, Attributes->Find(TargetSy, target) ? target->Text : "", *Attributes, r.SourcePos);
    TAttribute* tabIndex;
    if (Attributes->Find(TabIndexSy, tabIndex)) p.LinkTarget->TabIndex = tabIndex->Value;
    // Stays empty for an A without HREF, which is therefore pushed without the pseudo-class.
    pseudo = "link";
    break;
  }
  TProperties* top = PushElement("a", pseudo);
  top->SetFontBackground();
  OpenInlineBorder();
  if (p.Section)
    NewFontRun(p.Section, top);
  else
    MakeSectionIfNone();
  TAttribute* name;
  if (Attributes->Find(NameSy, name)) {
    // Names are stored in upper case without a leading "#", so "#top" and "Top" both become "TOP".
    std::string anchor = UpperCase(name->Text);
    if (!anchor.empty() && anchor[0] == '#') anchor.erase(0, 1);
    IDNameList(p.Document)->AddChPosObject(anchor, r.SourcePos);
    MarkAnchor(p.Section);
    // A named anchor counts as content even if no text follows it in the section.
    p.SectionShows = true;
  }
  // Must come after the section and its run exist; '>' marks the link's start and '<' in EndAnchor
  // its end.
  if (href) LinkFontRun(p.Section, '>', p.LinkTarget, top);
}

// Also copes with no link being open: then it only pops the "a" set and marks the run.
void EndAnchor() {
  TParserState& p = Parser();
  if (p.LinkOpen) {
    // The link ends here in every run of it, the earlier ones too.
    p.LinkTarget->SetLast(*LinkFonts(p.Document), Reader().SourcePos);
    // Clearing has to wait until SetLast has used the target.
    p.LinkTarget->Clear();
    p.LinkOpen = false;
  }
  PopElementProperties("a");
  // The set is popped first, so the run after the link takes the properties of whatever encloses
  // the A.
  if (p.Section) LinkFontRun(p.Section, '<', p.LinkTarget, PropStack->TopProp());
}

// Attributes are gathered first and applied after the push, so their order in the tag does not
// matter. A sizeIndex of 0 means no SIZE was given, as the clamp never yields less than 1.
void ParseFontTag(uint8_t symbol, bool inPre) {
  TParserState& p = Parser();
  int32_t sizeIndex = 0;
  bool hasColor = false, hasCharset = false;
  uint32_t color = 0;
  uint8_t charset = 0;
  std::string face;
  for (int32_t i = 0; i < Attributes->Count(); ++i) {
    const TAttribute* a = Attributes->Attr(i);
    switch (a->Symbol) {
      case SizeSy: {
        int32_t value = a->Value;
        // "+2" and "-1" count from the base size; a lone sign does not.
        if (a->Text.size() > 1 && (a->Text[0] == '+' || a->Text[0] == '-')) value += p.BaseFontSize;
        // With a base size of 3, "+2" gives 5 and "-1" gives 2, while "+6" gives 9 and is cut to
        // 7.
        sizeIndex = std::clamp(value, 1, 7);
        // The new base outlasts this tag: later relative sizes count from it.
        if (symbol == BaseFontSy) p.BaseFontSize = sizeIndex;
        break;
      }
      case ColorSy:
        hasColor = ColorFromString(a->Text, false, color);
        break;
      case FaceSy:
        if (symbol == FontSy && !a->Text.empty()) face = a->Text;
        break;
      case CharSetSy:
        // Only a page's META may convert it; a FONT CHARSET names a character set and no more.
        if (!Reader().ByteOrderMark && LookupCharsetName(a->Text, charset, false)) hasCharset = true;
        break;
      default:
        break;
    }
  }
  TProperties* top = PushElement("font");
  top->SetFontBackground();
  OpenInlineBorder();
  if (hasColor) top->SetFromAttribute(static_cast<int32_t>(color | PaletteColorFlag), Prop::Color);
  // Sizes 1 to 7 become indexes 0 to 6.
  if (sizeIndex > 0) top->SetFromAttribute(FontSizePoints(sizeIndex - 1, inPre), Prop::FontSize);
  if (!face.empty()) {
    const std::string installed = FirstInstalledFont(face);
    // If no listed face is found, the family is not set and the inherited one stays.
    if (!installed.empty()) top->SetFromAttribute(installed, Prop::FontFamily);
  }
  if (hasCharset) top->AssignCharSet(charset);
}

// Handles the current symbol and moves the reader on; the list loops call this once a round and
// rely on that to advance.
void ParseInlineElement() {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  const uint8_t sy = r.Sy;
  if (FontStyleStarts.Has(sy) || SizeStarts.Has(sy)) {
    // Size elements need a section before their set is pushed; font styles can start without one.
    if (SizeStarts.Has(sy)) MakeSectionIfNone();
    StartFontElement(sy);
    NewRun();
    NextSymbol();
    return;
  }
  if (FontStyleEnds.Has(sy) || SizeEnds.Has(sy)) {
    PopElementProperties(EndTagName(sy));
    NewRun();
    NextSymbol();
    return;
  }
  switch (sy) {
    case BRSy:
      ParseLineBreak({});
      return;
    case HeadingSy:
      ParseHeading();
      return;
    case HRSy:
      ParseHorzRule();
      return;
    case PreSy: {
      TAttribute* wrap;
      // Without WRAP, ParsePre takes over. With it, the text stays ordinary flow: a "pre" set is
      // pushed and the content comes back through this function symbol by symbol.
      if (!Attributes->Find(WrapSy, wrap)) {
        ParsePre();
        return;
      }
      // Closes the preceding text before the "pre" set can affect it.
      FinishSection();
      PushElement("pre");
      NextSymbol();
      return;
    }
    case PreEndSy:
      // The text after a PRE WRAP leaves its style.
      PopElementProperties("pre");
      NewRun();
      NextSymbol();
      return;
    case ImageSy:
    case PanelSy:
      ParseImageOrPanel(sy);
      return;
    case ASy:
      StartAnchor();
      NextSymbol();
      return;
    case AEndSy:
      EndAnchor();
      NextSymbol();
      return;
    case TextSy:
      ParseText();
      return;
    case TableSy:
      ParseTable();
      return;
    case InputSy:
    case SelectSy:
    case TextAreaSy:
      ParseFormControl(sy);
      return;
    case FontSy:
    case BaseFontSy:
    case FontEndSy:
      ParseFontChange(sy);
      return;
    case MapSy: {
      // The mark serves PRE text only and is ignored here. The symbol after the map is already
      // current, so nothing more is read.
      TReaderMark last;
      ParseImageMap(last);
      return;
    }
    case PageSy:
      // The text so far is finished first so that the page break lands after it.
      FinishSection();
      AddSection(p.Cell, CreatePage(p.Document), r.TagPos);
      NextSymbol();
      return;
    case ScriptSy:
      ParseScript(OnScript(p.Document));
      // ParseScript stops at the script's end without reading the markup behind it, so that is
      // done here.
      NextSymbol();
      return;
    case NoBrSy:
    case NoBrEndSy:
      // A flag, not a count: the first end tag lifts it, however many NOBRs were opened.
      p.NoBreak = sy == NoBrSy;
      NextSymbol();
      return;
    case WbrSy:
      if (p.Section) AllowBreakHere(p.Section);
      NextSymbol();
      return;
    case ObjectSy: {
      TReaderMark last;
      // Whether a handler was asked makes no difference here; either way the symbol that ended the
      // object's reading is current and goes to the next round.
      ParseObjectTag(last);
      return;
    }
    default:
      // Symbols without a case are skipped, which keeps the calling loop from meeting the same one
      // forever.
      NextSymbol();
  }
}
