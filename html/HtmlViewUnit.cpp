#include "html/HtmlViewUnit.h"

#include <algorithm>
#include <cmath>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "platform/classlib/Printers.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/StdControls.h"

// What the parser asks of the viewer, answered by the plain view: it hands the tokenizer no
// viewer, so nothing reaches it as Sender, it reports no progress of its own, and it takes the
// page's text as the tokenizer converted it, so the code page a META tag names needs no note.
TObject* AsSender(THtmlPageView*) { return nullptr; }
void ReportProgress(THtmlPageView*, int32_t) {}
void SetDocumentCodePage(THtmlPageView*, int32_t) {}
// The rest of what the document model asks of a viewer: the plain view holds no model, so no
// model ever reaches these; they answer as a viewer without a page would.
std::string ExpandLinkName(THtmlPageView*, const std::string& link) { return link; }
int32_t MarginWidth(THtmlPageView*) { return 10; }
int32_t MarginHeight(THtmlPageView*) { return 5; }
TObjectTagEvent OnObjectTag(THtmlPageView*) { return {}; }
TGetStreamEvent OnhtStreamRequest(THtmlPageView*) { return {}; }
void QueueFormSubmit(THtmlPageView*, const std::string&, const std::string&, const std::string&, const std::string&,
                     TStringList* Results) {
  delete Results;
}
void ScrollIntoView(THtmlPageView*, TObject*) {}
void FormControlMouseMove(THtmlPageView*, TFormControlObj*, uint32_t, int32_t, int32_t) {}
void KeyDownHandler(THtmlPageView*, uint16_t&, uint32_t) {}
std::u16string TextBetween(THtmlPageView*, int32_t, int32_t) { return {}; }
void PostLinkAction(THtmlPageView*, const std::string&, const std::string&, const std::string&, const std::u16string&) {}

namespace {

// Tags that end the paragraph before them.
bool EndsParagraph(uint8_t sy) {
  static constexpr uint8_t kBlockTags[] = {
      PSy,          PEndSy,     BRSy,         HeadingSy,       HeadingEndSy, LISy,
      ULSy,         ULEndSy,    OLSy,         OLEndSy,         DLSy,         DLEndSy,
      DDSy,         DTSy,       DivSy,        DivEndSy,        TRSy,         TREndSy,
      TableSy,      TableEndSy, BlockQuoteSy, BlockQuoteEndSy, PreSy,        PreEndSy,
      HRSy,         AddressSy,  AddressEndSy, CenterSy,        CenterEndSy,  CaptionSy,
      CaptionEndSy, FormSy,     FormEndSy,    BodySy,          BodyEndSy};
  return std::find(std::begin(kBlockTags), std::end(kBlockTags), sy) != std::end(kBlockTags);
}

// Style sheets and scripts hold no page text: reads past their end tag ("</STYLE").
void SkipRawContent(const std::string& endTag) {
  TReaderState& r = Reader();
  std::string tail;
  while (r.Ch != 0 && tail != endTag) {
    ReadChar();
    tail += r.UpperCh;
    if (tail.size() > endTag.size()) tail.erase(0, 1);
  }
  while (r.Ch != '>' && r.Ch != 0) ReadChar();
  NextChar();
}

class TPlainReader {
 public:
  TPlainPage Read(const std::string& source) {
    // A bottom style set lets a byte-order mark choose UTF-8 for the page.
    PropStack->Add(new TProperties);
    struct TPop {
      ~TPop() { PropStack->RemoveAt(PropStack->Count() - 1); }
    } pop;
    InitTokenizer(source);
    NextChar();
    for (NextSymbol(); Reader().Sy != EofSy; NextSymbol()) Take(Reader().Sy);
    EndParagraph();
    return std::move(FPage);
  }

 private:
  void Take(uint8_t sy) {
    if (sy == TextSy) {
      if (!FInTitle) FLine += WideToAnsi(CP_UTF8, Token->GetString());
      return;
    }
    if (sy == TitleSy || sy == TitleEndSy) FInTitle = sy == TitleSy;
    if (sy == StyleSy) SkipRawContent("</STYLE");
    if (sy == ScriptSy) SkipRawContent("</SCRIPT");
    if (sy == TDSy || sy == THSy) FLine += ' ';
    if (EndsParagraph(sy)) EndParagraph();
    NoteAnchor(sy);
  }
  void NoteAnchor(uint8_t sy) {
    TAttribute* name = nullptr;
    if (sy == ASy && Attributes->Find(NameSy, name)) FPage.Anchors.emplace_back(name->Text, ParagraphIndex());
    const std::string id = Attributes->GetID();
    if (!id.empty()) FPage.Anchors.emplace_back(id, ParagraphIndex());
  }
  // The paragraph that the text read next belongs to.
  size_t ParagraphIndex() const { return FPage.Paragraphs.size(); }
  void EndParagraph() {
    std::string text;
    for (char c : FLine)
      if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
    FLine.clear();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) FPage.Paragraphs.push_back(std::move(text));
  }

  TPlainPage FPage;
  std::string FLine;
  bool FInTitle = false;
};

std::string Joined(const std::vector<std::string>& lines, const char* separator) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? separator : "") + lines[i];
  return text;
}

// Code points before a byte offset of UTF-8 text: the text window counts characters.
int32_t CharactersBefore(const std::string& text, size_t offset) {
  return static_cast<int32_t>(std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset),
                                            [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// Paragraphs broken into lines no wider than `width` on the canvas, at spaces where one fits.
std::vector<std::string> WrapLines(TCanvas* canvas, const std::vector<std::string>& paragraphs, int32_t width) {
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    size_t start = 0;
    while (start <= paragraph.size()) {
      const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
      const std::string word = paragraph.substr(start, end - start);
      start = end + 1;
      const std::string longer = line.empty() ? word : line + ' ' + word;
      if (!line.empty() && canvas->TextWidth(longer) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Paragraphs stand apart by an empty line in the text window.
constexpr char kParagraphBreak[] = "\r\n\r\n";

int32_t CentimetresToPixels(double cm, int32_t dpi) { return static_cast<int32_t>(Round(cm / 2.54 * dpi)); }

}  // namespace

TPlainPage PlainPageOf(const std::string& source) { return TPlainReader().Read(source); }

THtmlPageView::THtmlPageView(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 150, 150);
  FText = new TMemo(this);
  FText->SetParent(this);
  FText->SetAlign(alClient);
  FText->SetReadOnly(true);
  FText->SetWordWrap(true);
  FText->SetScrollBars(ssVertical);
  FText->Font()->SetName(FDefFontName);
  FText->Font()->SetSize(FDefFontSize);
}

void THtmlPageView::LoadFromFile(const std::string& FileName) {
  if (FileName.empty()) return;
  const size_t hash = FileName.find('#');
  const std::string file = FileName.substr(0, hash);
  const std::string fragment = hash == std::string::npos ? "" : FileName.substr(hash + 1);
  if (!FileExists(file)) throw EInOutError("Can't locate file: " + file);
  FCurrentFile = ExpandFileName(file);
  FParagraphs.clear();
  FText->Lines()->Clear();
  std::string source;
  {
    TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
    source.resize(static_cast<size_t>(stream.Size()));
    stream.ReadBuffer(source.data(), static_cast<int32_t>(source.size()));
  }
  ShowPage(PlainPageOf(source), fragment);
}

void THtmlPageView::ShowPage(const TPlainPage& page, const std::string& fragment) {
  FParagraphs = page.Paragraphs;
  FText->SetText(Joined(FParagraphs, kParagraphBreak));
  const auto anchor = std::find_if(page.Anchors.begin(), page.Anchors.end(),
                                   [&](const auto& a) { return !fragment.empty() && SameText(a.first, fragment); });
  ScrollToParagraph(anchor == page.Anchors.end() ? 0 : anchor->second);
}

void THtmlPageView::ScrollToParagraph(size_t index) {
  size_t offset = 0;
  for (size_t i = 0; i < std::min(index, FParagraphs.size()); ++i)
    offset += FParagraphs[i].size() + sizeof kParagraphBreak - 1;
  const std::string text = Joined(FParagraphs, kParagraphBreak);
  const int32_t character = CharactersBefore(text, std::min(offset, text.size()));
  const auto line = static_cast<int32_t>(SendMessage(FText->Handle(), EM_LINEFROMCHAR, character, 0));
  SendMessage(FText->Handle(), EM_LINESCROLL, 0, line - TopLine());
}

std::string THtmlPageView::DocumentText() const { return Joined(FParagraphs, "\n"); }

int32_t THtmlPageView::TopLine() const {
  return static_cast<int32_t>(SendMessage(FText->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
}

void THtmlPageView::SetDefFontName(const std::string& value) {
  FDefFontName = value;
  FText->Font()->SetName(value);
}

void THtmlPageView::SetDefFontSize(int32_t value) {
  FDefFontSize = value;
  FText->Font()->SetSize(value);
}

void THtmlPageView::SetNoSelect(bool value) {
  FNoSelect = value;
  if (value) FText->SetSelLength(0);
}

void THtmlPageView::SetPrintScale(double value) { FPrintScale = std::clamp(value, 0.25, 4.0); }

void THtmlPageView::PrintPages(int32_t FromPage, int32_t ToPage) {
  TPrinter* printer = Printer();
  const HDC dc = printer->Handle();
  TCanvas* canvas = printer->Canvas();
  canvas->Font()->SetName(FDefFontName);
  canvas->Font()->SetSize(static_cast<int32_t>(Round(FDefFontSize * FPrintScale)));
  const int32_t dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  // Margins count from the sheet's edges; the printable area begins at the printer's offset.
  const int32_t left = std::max(0, CentimetresToPixels(FPrintMarginLeft, dpiX) - GetDeviceCaps(dc, PHYSICALOFFSETX));
  const int32_t top = std::max(0, CentimetresToPixels(FPrintMarginTop, dpiY) - GetDeviceCaps(dc, PHYSICALOFFSETY));
  const int32_t right = GetDeviceCaps(dc, PHYSICALWIDTH) - GetDeviceCaps(dc, PHYSICALOFFSETX) -
                        CentimetresToPixels(FPrintMarginRight, dpiX);
  const int32_t bottom = GetDeviceCaps(dc, PHYSICALHEIGHT) - GetDeviceCaps(dc, PHYSICALOFFSETY) -
                         CentimetresToPixels(FPrintMarginBottom, dpiY);
  const int32_t lineHeight = canvas->TextHeight("Ag");
  const std::vector<std::string> lines = WrapLines(canvas, FParagraphs, std::max(1, right - left));
  const int32_t perPage = std::max(1, (bottom - top) / std::max(1, lineHeight));
  const int32_t pages = std::max(1, static_cast<int32_t>((lines.size() + perPage - 1) / perPage));
  const int32_t first = std::max(1, FromPage), last = std::min(ToPage, pages);
  if (first > last) return;

  printer->SetTitle(ExtractFileName(FCurrentFile));
  printer->BeginDoc();
  try {
    for (int32_t page = first; page <= last; ++page) {
      if (page > first) printer->NewPage();
      const size_t begin = static_cast<size_t>((page - 1) * perPage);
      for (size_t i = begin; i < std::min(lines.size(), begin + static_cast<size_t>(perPage)); ++i)
        canvas->TextOut(left, top + static_cast<int32_t>(i - begin) * lineHeight, lines[i]);
    }
  } catch (...) {
    // A page that failed leaves no half-printed document behind.
    printer->Abort();
    throw;
  }
  printer->EndDoc();
}

const TPropertyTable& THtmlPageView::StaticProperties() {
  using C = THtmlPageView;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .String<C>("DefFontName", &C::DefFontName, &C::SetDefFontName)
          .String<C>("DefPreFontName", &C::DefPreFontName, &C::SetDefPreFontName)
          .Integer<C>("DefFontSize", &C::DefFontSize, &C::SetDefFontSize, 12)
          .Integer<C>("HistoryMaxCount", &C::HistoryMaxCount, &C::SetHistoryMaxCount, 0)
          .Boolean<C>("NoSelect", &C::NoSelect, &C::SetNoSelect, false)
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<THTMLBorderStyle>(v)); },
              {"htFocused", "htNone", "htSingle"}, htFocused)
          .Float<C>("PrintMarginLeft", &C::PrintMarginLeft, &C::SetPrintMarginLeft, 2.0)
          .Float<C>("PrintMarginRight", &C::PrintMarginRight, &C::SetPrintMarginRight, 2.0)
          .Float<C>("PrintMarginTop", &C::PrintMarginTop, &C::SetPrintMarginTop, 2.0)
          .Float<C>("PrintMarginBottom", &C::PrintMarginBottom, &C::SetPrintMarginBottom, 2.0)
          .Float<C>("PrintScale", &C::PrintScale, &C::SetPrintScale, 1.0);
  return table;
}

void RegisterHtmlViewClasses() { RegisterClasses<THtmlPageView>(); }
