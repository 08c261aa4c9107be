// The elements that make no flowing text: TITLE, BASE, LINK (with linked style sheets), STYLE,
// BGSOUND, SCRIPT, OBJECT with its PARAMs, and MAP with its AREAs.
#include "html/HtmlParser/HtmlParserHead.h"

#include "html/CssParser.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlParserText.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlShared/HtmlCodePages.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr char CR = 13;

std::string AttributeText(uint8_t symbol) {
  TAttribute* a;
  return Attributes->Find(symbol, a) ? a->Text : "";
}

TObject* Sender() {
  THtmlPageView* viewer = Parser().Viewer;
  return viewer ? AsSender(viewer) : nullptr;
}

// A linked style sheet's bytes, every line end read as one CR, tabs as blanks, 0 at the end.
class TSheetReader {
 public:
  explicit TSheetReader(std::string text) : FText(std::move(text)) {}
  char Next() {
    while (FAt < FText.size()) {
      const char c = FText[FAt++];
      if (c == '\n') continue;
      return c == '\t' ? ' ' : c;
    }
    return 0;
  }

 private:
  std::string FText;
  size_t FAt = 0;
};

// The sheet's text with its line breaks made CR LF.
std::string NormalizedLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// Reads a linked style sheet into the document's style list; href becomes the expanded name.
void ApplyLinkedSheet(std::string& href) {
  TParserState& p = Parser();
  if (!p.Viewer) return;
  TMemoryStream sheet;
  std::string base;
  TStream* given = nullptr;
  if (TGetStreamEvent request = OnhtStreamRequest(p.Viewer)) request(Sender(), href, given);
  if (given) {
    given->SetPosition(0);
    sheet.LoadFromStream(*given);
  } else {
    href = ExpandLinkName(p.Viewer, href);
    base = ExtractFilePath(href);
    sheet.LoadFromFile(href);
  }
  if (sheet.Size() == 0) return;
  std::string text(static_cast<const char*>(sheet.Memory()), static_cast<size_t>(sheet.Size()));
  TSheetReader reader(NormalizedLineBreaks(text));
  char ch = reader.Next();
  ParseStyleSheet(
      *StyleList(p.Document), ch, [&reader] { return reader.Next(); }, true, base);
}

// "<" and a name: a tag kept as text, or "</script" that ends the script.
void ReadScriptTag(TContentPiece& piece) {
  TReaderState& r = Reader();
  piece.Text = "<";
  piece.Sy = TextSy;
  NextChar();
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (r.Ch != '/' && !letter(r.Ch)) return;
  piece.Sy = OtherSy;
  while (r.Ch == '/' || letter(r.Ch)) {
    piece.Text += r.Ch;
    NextChar();
  }
  if (SameText(piece.Text, "</script")) piece.Sy = ScriptEndSy;
  for (int i = 0; i < 6 && r.Ch != '>' && r.Ch != 0; ++i) {
    piece.Text += r.Ch == CR ? ' ' : r.Ch;
    NextChar();
  }
  if (r.Ch != '>') return;
  piece.Text += '>';
  if (piece.Sy == ScriptEndSy) r.InScript = false;  // what follows the script is markup again
  NextChar();
}

TContentPiece NextScriptSymbol() {
  return NextContentPiece(ReadScriptTag, [](TContentPiece& piece) {
    TReaderState& r = Reader();
    piece.Sy = TextSy;
    while (r.Ch != 0 && r.Ch != CR && r.Ch != '<') {
      piece.Text += r.Ch;
      NextChar();
    }
  });
}

bool BlankText() {
  for (int32_t i = 0; i < Token->Count(); ++i)
    if (Token->Chars()[i] != u' ') return false;
  return true;
}

}  // namespace

void ParseTitle() {
  TParserState& p = Parser();
  p.Title.clear();
  NextSymbol();
  while (Reader().Sy == TextSy) {
    p.Title += WideToAnsi(CP_UTF8, Token->GetString());
    NextSymbol();
  }
}

void ParseBase() {
  TParserState& p = Parser();
  TAttribute* a;
  if (Attributes->Find(HrefSy, a)) p.BaseUrl = a->Text;
  if (Attributes->Find(TargetSy, a)) p.BaseTarget = a->Text;
  NextSymbol();
}

void ParseBackgroundSound() {
  TParserState& p = Parser();
  TAttribute* src;
  if (p.OnSound && Attributes->Find(SrcSy, src)) {
    TAttribute* loop;
    p.OnSound(Sender(), src->Text, Attributes->Find(LoopSy, loop) ? loop->Value : 1, false);
  }
  NextSymbol();
}

void ParseLinkTag() {
  TParserState& p = Parser();
  std::string href = AttributeText(HrefSy);
  const std::string rel = AttributeText(RelSy), rev = AttributeText(RevSy);
  if (SameText(rel, "stylesheet") && !href.empty()) {
    try {
      ApplyLinkedSheet(href);
    } catch (...) {
      // A sheet that cannot be read is simply not applied.
    }
  }
  if (p.OnLink) p.OnLink(Sender(), rel, rev, href);
  NextSymbol();
}

void ParseStyle() {
  TReaderState& r = Reader();
  char ch = r.Ch;  // the tag's ">", which the tokenizer left unread
  ParseStyleSheet(
      *StyleList(Parser().Document), ch,
      [] {
        ReadChar();
        return Reader().Ch;
      },
      false, "");
  // The sheet handed back where it ended (the "<" of the end tag); reading goes on from there.
  r.UpperCh = r.Ch >= 'a' && r.Ch <= 'z' ? static_cast<char>(r.Ch - 32) : r.Ch;
  NextSymbol();
}

void ParseScript(const TScriptEvent& handler) {
  struct TInScript {
    TInScript() { Reader().InScript = true; }
    ~TInScript() { Reader().InScript = false; }
  } inScript;
  NextChar();  // the tag's ">"
  const std::string language = AttributeText(LanguageSy), name = AttributeText(NameSy);
  std::string script;
  for (TContentPiece piece = NextScriptSymbol(); piece.Sy != ScriptEndSy && piece.Sy != EofSy;
       piece = NextScriptSymbol())
    script += piece.Sy == EolSy ? "\r\n" : piece.Text;
  if (handler) handler(Sender(), name, language, script);
}

bool ParseObjectTag(TReaderMark& last) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  const TObjectTagEvent handler = p.Viewer ? OnObjectTag(p.Viewer) : nullptr;
  if (!handler) {
    last = MarkReader();
    NextSymbol();
    return false;
  }
  std::unique_ptr<TStringList> attributes(Attributes->CreateStringList());
  MakeSectionIfNone();
  TProperties* top = PushElement("object");
  TPanelObj* panel = CreatePanelObject(p.Section, Attributes);
  ApplyProperties(panel, top);
  const int32_t tagPosition = r.TagPos;
  auto params = std::make_unique<TStringList>();
  do {
    last = MarkReader();
    SkipSpaces();
    NextSymbol();
    TAttribute* name;
    if (r.Sy == ParamSy && Attributes->Find(NameSy, name)) {
      TAttribute* value;
      params->Add(Attributes->Find(ValueSy, value) ? name->Text + "=" + value->Text : name->Text);
    }
  } while (r.Sy == ParamSy);
  bool wantPanel = false;
  handler(Sender(), Panel(panel), attributes.get(), params.get(), wantPanel);
  if (wantPanel) {
    if (top->GetBorderStyle() != bssNone) UpdateInlineBorder(p.Document, r.SourcePos, top, true);
    InsertPanelObject(p.Section, panel, tagPosition);
    PopElementProperties("object");
    while (r.Sy != ObjectEndSy && r.Sy != EofSy) {
      last = MarkReader();
      NextSymbol();
    }
  } else {
    // Nobody wants the panel: the fallback content after the PARAMs shows instead.
    RemovePanel(p.Document, panel);
    PopElementProperties("object");
    FreePanel(panel);
  }
  return true;
}

void ParseImageMap(TReaderMark& last) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  auto next = [&] {
    last = MarkReader();
    NextSymbol();
  };
  auto map = std::make_unique<TMapItem>();
  map->MapName = UpperCase(AttributeText(NameSy));
  next();
  // The map takes its AREAs and the blanks between them; anything else ends it (a /MAP is taken)
  // and is left for the caller, so an unclosed map loses no text of the page.
  while (r.Sy == AreaSy || (r.Sy == TextSy && BlankText())) {
    if (r.Sy == AreaSy) map->AddArea(*Attributes);
    next();
  }
  AddImageMap(p.Document, map.release());
  if (r.Sy == MapEndSy) next();
}
