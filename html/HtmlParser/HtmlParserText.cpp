// The content of SELECT and TEXTAREA, PRE elements read line by line into preformatted sections,
// and whole plain-text documents.
#include "html/HtmlParser/HtmlParserText.h"

#include <utility>

#include "html/HtmlParser/HtmlParserBody.h"
#include "html/HtmlParser/HtmlParserHead.h"
#include "html/HtmlParser/HtmlParserInline.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlShared/HtmlCodePages.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr char CR = 13;

// Where an option list ends.
constexpr TSymbolSet SelectEnds = {PSy,     EofSy,     TableEndSy,   TDSy,    TDEndSy,     TRSy,  TREndSy,   THSy,
                                   THEndSy, CaptionSy, CaptionEndSy, InputSy, SelectEndSy, ColSy, ColGroupSy};

std::string Utf8(const std::u16string& text) { return WideToAnsi(CP_UTF8, text); }

// "<" and what follows up to a blank, tab, CR, ">" or the end: the end tag, or text.
void ReadTextAreaTag(TContentPiece& piece) {
  TReaderState& r = Reader();
  piece.Text = "<";
  NextChar();
  while (r.Ch != ' ' && r.Ch != '\t' && r.Ch != CR && r.Ch != '>' && r.Ch != 0) {
    piece.Text += r.Ch;
    NextChar();
  }
  piece.Sy = SameText(piece.Text, "</textarea") ? TextAreaEndSy : OtherSy;
}

// Up to 100 characters up to the end, a line end, "&" or "<".
bool ReadTextAreaRun(TContentPiece& piece) {
  TReaderState& r = Reader();
  while (piece.Text.size() < 100 && r.Ch != 0 && r.Ch != CR && r.Ch != '&' && r.Ch != '<') {
    piece.Text += r.Ch;
    NextChar();
  }
  piece.Sy = TextSy;
  return !piece.Text.empty();
}

// The next piece of TEXTAREA content, in the page's own code page.
TContentPiece NextTextAreaSymbol(int32_t codePage) {
  return NextContentPiece(ReadTextAreaTag, [codePage](TContentPiece& piece) {
    TReaderState& r = Reader();
    if (r.Ch == '&') {
      // A reference resolves in the page's code page, like the text around it.
      piece.Text = ReadValueEntity(codePage);
      piece.Sy = OtherSy;
    } else if (!ReadTextAreaRun(piece)) {
      piece.Text = std::string(1, r.Ch);
      piece.Sy = OtherChar;
      NextChar();
    }
  });
}

}  // namespace

TContentPiece NextContentPiece(void (*readTag)(TContentPiece&), const std::function<void(TContentPiece&)>& readOther) {
  TReaderState& r = Reader();
  TContentPiece piece;
  if (r.Ch == 0) return piece;
  if (r.Ch == CR) {
    piece.Sy = EolSy;
    NextChar();
  } else if (r.Ch == '<') {
    readTag(piece);
  } else {
    readOther(piece);
  }
  return piece;
}

void ParseSelectOptions(TFormControlObj* list) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  const bool savedNoBreak = std::exchange(p.NoBreak, false);
  const int32_t codePage = PropStack->TopProp()->CodePage;
  NextSymbol();
  std::u16string text;
  bool open = false, selected = false;
  std::unique_ptr<TStringList> attributes;
  auto addOpen = [&] {
    if (open) AddOption(list, Utf8(WideTrim(text)), selected, attributes.release(), codePage);
    text.clear();
    selected = false;
    open = false;
  };
  while (!SelectEnds.Has(r.Sy)) {
    if (r.Sy == TextSy && open) {
      text += Token->GetString();
    } else if (r.Sy == OptionSy || r.Sy == OptionEndSy) {
      addOpen();
      if (r.Sy == OptionSy) {
        TAttribute* a;
        open = true;
        selected = Attributes->Find(SelectedSy, a);
        // Most options have none: no list for them, thousands of options a page.
        attributes.reset(Attributes->Count() > 0 ? Attributes->CreateStringList() : nullptr);
      }
    }
    NextSymbol();
  }
  addOpen();
  ResetValue(list);
  p.NoBreak = savedNoBreak;
}

void ParseTextAreaContent(TFormControlObj* textArea) {
  TReaderState& r = Reader();
  // The content is read as it stands: comments and "<%" blocks are text here.
  struct TRaw {
    TRaw() { Reader().InScript = true; }
    ~TRaw() { Reader().InScript = false; }
  } raw;
  const int32_t codePage = CurrentCodePage();
  auto hand = [&](std::string& line) {
    AppendText(textArea, Utf8(AnsiToWide(codePage, line)));
    line.clear();
  };
  std::string line;
  for (TContentPiece piece = NextTextAreaSymbol(codePage); piece.Sy != TextAreaEndSy && piece.Sy != EofSy;
       piece = NextTextAreaSymbol(codePage)) {
    if (piece.Sy == EolSy) {
      line += "\r\n";
      hand(line);
    } else {
      line += piece.Text;
    }
  }
  while (r.Ch != '>' && r.Ch != 0) NextChar();
  r.InScript = false;
  if (r.Ch == '>') NextChar();
  if (!line.empty()) hand(line);
  ResetValue(textArea);
}

// ---- preformatted text ----

namespace {

// A tab of preformatted text: blanks up to the next tab stop, one every eight columns of the line
// (the section's characters and those of the token not yet in it).
void AddTab(TSection* line, TokenObj& token, int32_t sourcePosition) {
  const int32_t column = (line ? PositionCount(line) : 0) + token.Count();
  for (int32_t n = 8 - column % 8; n > 0; --n) token.AddUnicodeChar(u' ', sourcePosition);
}

class TPreParse {
 public:
  void Parse();

 private:
  // Whether the loop goes on after the current symbol. An element that ends at a symbol it does
  // not take (an unclosed option list, image map or object) leaves it current with FAgain set.
  bool Symbol();
  // The handlers of Symbol, one per element.
  void FontElement(uint8_t sy);
  void Paragraph();
  void ParagraphEnd();
  void LineBreak();
  void ImageOrPanel(uint8_t sy);
  void Anchor(uint8_t sy);
  void StrayText();
  void FormControl(uint8_t sy);
  void FontTag(uint8_t sy);
  void FontEnd();
  void Form();
  void FormEnd();
  void ImageMap();
  void Script();
  void Page();
  void Object();
  void Flush();
  void StartPreLine();
  void EndPreParagraph();
  void EndPreForm();
  void PageBreak();
  bool ReadPreText();
  void SkipCR();

  TokenObj FToken;
  int32_t FLevel = 0;
  TBlock* FBlock = nullptr;
  TBlock* FParagraph = nullptr;
  TBlock* FForm = nullptr;
  bool FAgain = false;
  // Nothing came after the last line end yet: the current line is bare.
  bool FBareLine = false;
};

void TPreParse::Flush() {
  TParserState& p = Parser();
  if (p.Section && FToken.Count() > 0) AppendRun(p.Section, &FToken);
  FToken.Clear();
}

void TPreParse::StartPreLine() {
  Flush();
  FinishSectionAt(Reader().SourcePos);
  Parser().Section = NewPreSection(false);
}

void TPreParse::SkipCR() {
  if (Reader().Ch == CR) NextChar();
}

void TPreParse::EndPreParagraph() {
  TParserState& p = Parser();
  Flush();
  if (p.Section && PositionCount(p.Section) == 0)
    DropSection();
  else
    FinishSection();
  PopElementProperties("p");
  LeaveBlock(FParagraph);
  FParagraph = nullptr;
}

void TPreParse::EndPreForm() {
  TParserState& p = Parser();
  CurrentForm = nullptr;
  Flush();
  FinishSection();
  p.Section = nullptr;
  PopElementProperties("form");
  LeaveBlock(FForm);
  FForm = nullptr;
}

void TPreParse::PageBreak() {
  TParserState& p = Parser();
  AddSection(p.Cell, CreatePage(p.Document), Reader().TagPos);
}

// Text up to a control byte, a line end or "<", blanks kept, references resolved.
bool TPreParse::ReadPreText() {
  TReaderState& r = Reader();
  const int32_t codePage = CurrentCodePage();
  TCharCollection bytes;
  bool took = false;
  auto flushBytes = [&] {
    if (bytes.GetSize() > 0) FToken.AddString(bytes, codePage);
    bytes.Clear();
  };
  while (static_cast<uint8_t>(r.Ch) > 8 && r.Ch != CR && r.Ch != '<') {
    took = true;
    if (r.Ch == '&') {
      flushBytes();
      ReadTextEntity(FToken, codePage);
      continue;
    }
    if (r.LineEnd == TabReadAsBlank) {
      flushBytes();
      AddTab(Parser().Section, FToken, r.SourcePos);
      NextChar();
      continue;
    }
    bytes.Add(static_cast<uint8_t>(r.Ch), r.SourcePos);
    NextChar();
  }
  flushBytes();
  return took;
}

void TPreParse::FontElement(uint8_t sy) {
  Flush();
  if (FontStyleEnds.Has(sy) || SizeEnds.Has(sy)) {
    PopElementProperties(EndTagName(sy));
  } else {
    PushElement(StartTagName(sy))->SetFontBackground();
    OpenInlineBorder();
  }
  NewRun();
}

void TPreParse::Paragraph() {
  TParserState& p = Parser();
  if (FParagraph) {
    EndPreParagraph();
  } else if (FToken.Count() == 0 && p.Section && PositionCount(p.Section) == 0) {
    DropSection();
  } else {
    Flush();
    FinishSection();
  }
  SkipCR();
  PushElement("p");
  FParagraph = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, Attributes));
  p.Section = NewPreSection(true);
}

void TPreParse::ParagraphEnd() {
  if (!FParagraph) return;
  EndPreParagraph();
  Parser().Section = NewPreSection(true);
}

void TPreParse::LineBreak() {
  Flush();
  FinishSection();
  TProperties* set = PushElementProperties("br", Attributes->GetClass(), "", Attributes->GetStyle(), "", "");
  bool before, after, inside;
  set->GetPageBreaks(before, after, inside);
  PopElementProperties("br");
  if (before || after) PageBreak();
  Parser().Section = NewPreSection(false);
  SkipCR();
}

void TPreParse::ImageOrPanel(uint8_t sy) {
  TParserState& p = Parser();
  Flush();
  const std::string tag = StartTagName(sy);
  TProperties* top = StartObject(tag);
  if (sy == ImageSy)
    ApplyProperties(InsertImage(p.Section, Attributes, p.Cell, Reader().TagPos), top);
  else
    ApplyProperties(InsertPanel(p.Section, Attributes, Reader().TagPos), top);
  PopElementProperties(tag);
}

void TPreParse::Anchor(uint8_t sy) {
  Flush();
  if (sy == ASy)
    StartAnchor();
  else
    EndAnchor();
}

void TPreParse::StrayText() {
  for (int32_t i = 0; i < Token->Count(); ++i) FToken.AddUnicodeChar(Token->Chars()[i], Token->Positions()[i]);
}

void TPreParse::FormControl(uint8_t sy) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  Flush();
  const std::string tag = StartTagName(sy);
  TProperties* top = StartObject(tag);
  TFormControlObj* control = InsertFormControl(p.Section, sy, p.Document, Attributes, p.Cell, r.TagPos, top);
  if (sy == TextAreaSy) ParseTextAreaContent(control);
  ApplyProperties(control, PropStack->TopProp());
  if (sy == SelectSy) ParseSelectOptions(control);
  PopElementProperties(tag);
  // An option list that no /SELECT closed leaves the symbol that ended it.
  FAgain = sy == SelectSy && r.Sy != SelectEndSy;
}

void TPreParse::FontTag(uint8_t sy) {
  Flush();
  ParseFontTag(sy, true);
  NewRun();
}

void TPreParse::FontEnd() {
  if (PropStackTopIndex() > FLevel) PopElementProperties("font");
  Flush();
  NewRun();
}

void TPreParse::Form() {
  TParserState& p = Parser();
  if (FParagraph) EndPreParagraph();
  if (FForm) {
    EndPreForm();
  } else {
    Flush();
    FinishSection();
  }
  PushElement("form");
  FForm = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, Attributes));
  CurrentForm = CreateHtmlForm(p.Document, Attributes);
  p.Section = NewPreSection(true);
}

void TPreParse::FormEnd() {
  if (FParagraph) EndPreParagraph();
  if (FForm) EndPreForm();
  if (!Parser().Section) Parser().Section = NewPreSection(true);
}

void TPreParse::ImageMap() {
  Flush();
  TReaderMark last;
  ParseImageMap(last);
  // Text after the map is read again as preformatted text, its blanks and lines kept; a tag is
  // taken as it was read.
  FAgain = Reader().Sy != TextSy || !ResetReader(last);
}

void TPreParse::Script() {
  Flush();
  ParseScript(OnScript(Parser().Document));
}

void TPreParse::Page() {
  Flush();
  FinishSection();
  PageBreak();
  Parser().Section = NewPreSection(false);
}

void TPreParse::Object() {
  Flush();
  TReaderMark last;
  ParseObjectTag(last);
  // The PRE goes on reading characters where the object's reading stopped; when include text
  // came between, the symbol read last is taken as it is.
  FAgain = !ResetReader(last);
  if (!FAgain) SkipCR();
}

bool TPreParse::Symbol() {
  const uint8_t sy = Reader().Sy;
  if (Monospace.Has(sy)) return true;  // the text is monospace already
  if (FontStyleStarts.Has(sy) || SizeStarts.Has(sy) || FontStyleEnds.Has(sy) || SizeEnds.Has(sy)) {
    FontElement(sy);
    return true;
  }
  switch (sy) {
    case EofSy:
    case PreEndSy:
    case TableSy:
    case TDEndSy:
    case THEndSy:
      return false;
    case PSy:
      Paragraph();
      break;
    case PEndSy:
      ParagraphEnd();
      break;
    case BRSy:
      LineBreak();
      break;
    case ImageSy:
    case PanelSy:
      ImageOrPanel(sy);
      break;
    case ASy:
    case AEndSy:
      Anchor(sy);
      break;
    case TextSy:
      StrayText();
      break;  // a "<" that began no tag, or the text a MAP left behind
    case InputSy:
    case SelectSy:
    case TextAreaSy:
      FormControl(sy);
      break;
    case FontSy:
    case BaseFontSy:
      FontTag(sy);
      break;
    case FontEndSy:
      FontEnd();
      break;
    case FormSy:
      Form();
      break;
    case FormEndSy:
      FormEnd();
      break;
    case MapSy:
      ImageMap();
      break;
    case ScriptSy:
      Script();
      break;
    case PageSy:
      Page();
      break;
    case ObjectSy:
      Object();
      break;
    default:
      break;  // dropped
  }
  return true;
}

void TPreParse::Parse() {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  FinishSection();
  PushElement("pre");
  FLevel = PropStackTopIndex();
  FBlock = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, Attributes));
  p.Section = NewPreSection(false);
  // A line break right after the start tag belongs to the tag, not to the text.
  SkipCR();
  for (bool more = true; more;) {
    if (r.Ch == 0) {
      NextSymbol();  // the end of the text is the current symbol now
      break;
    }
    if (r.Ch == CR) {
      StartPreLine();
      FBareLine = true;
      NextChar();
      continue;
    }
    if (r.Ch == '<') {
      NextSymbol();
      do {
        FAgain = false;
        more = Symbol();
      } while (more && FAgain);
      if (!more) break;
    } else if (!ReadPreText()) {
      NextChar();  // a control byte
    }
    FBareLine = false;
  }
  // The one line break right before the end makes no empty last line, as in a browser; two
  // make one.
  if (FBareLine) DropSection();
  if (FForm) {
    EndPreForm();
  } else {
    Flush();
    FinishSection();
  }
  p.Section = nullptr;
  PopTo(FLevel - 1);
  LeaveBlock(FBlock);
  if (r.Sy == PreEndSy) NextSymbol();
}

}  // namespace

void ParsePre() { TPreParse().Parse(); }

// ---- plain text ----

void ParseTextDocument(const std::string& text, TSectionList* document) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  struct TEnd {
    ~TEnd() { EndParse(); }
  } end;
  InitParser(text, document, nullptr);
  r.InScript = true;  // nothing in the text is markup
  NextChar();
  TokenObj token;
  FinishSection();
  PushElementProperties("pre", "", "", nullptr, "", "");
  TBlock* block = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, nullptr));
  p.Section = NewPreSection(false);
  auto flush = [&] {
    if (token.Count() > 0) AppendRun(p.Section, &token);
    token.Clear();
  };
  // As in preformatted text, the file's last line break makes no empty line of its own.
  bool bareLine = false;
  while (r.Ch != 0) {
    bareLine = r.Ch == CR;
    if (r.Ch == CR) {
      flush();
      FinishSectionAt(r.SourcePos);
      p.Section = NewPreSection(false);
    } else if (r.LineEnd == TabReadAsBlank) {
      AddTab(p.Section, token, r.SourcePos);
    } else {
      token.AddUnicodeChar(static_cast<uint8_t>(r.Ch), r.SourcePos);
      if (token.Count() > 200) flush();
    }
    NextChar();
  }
  flush();
  if (bareLine) DropSection();
  FinishSectionAt(r.SourcePos);
  PopElementProperties("pre");
  LeaveBlock(block);
}
