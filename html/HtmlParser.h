// The HTML parser. Its reader and tokenizer turn the bytes of a document into symbols (tags with
// their attributes, runs of UTF-16 text with their source positions, the end), resolving
// character references, skipping comments and declarations and splicing in include text, and
// handle the character sets and Japanese encodings of documents. Its document parser turns those
// symbols into the document model through the calls of html/HtmlDocument.h: blocks for block
// elements, text sections for inline content, tables, lists, form controls, image maps, style
// sheets and scripts, keeping the style of every open element on the property stack.
//
// Every element handler is given the terminator set of its caller: it returns without consuming
// anything when the current symbol is in that set, and otherwise consumes at least one symbol
// (the dispatchers check this on every round). Mis-nested and unknown tags are skipped; no page
// makes it recurse without bound (block containers nest at most 200 deep, tables 10).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlShared.h"
#include "platform/runtime/Events.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Invariant.h"

DECLARE_EXCEPTION(EParseError, Exception)

// The reader state of the one parse that runs at a time.
struct TReaderState {
  std::string Doc;  // the document's bytes
  size_t DocPos = 0;
  int32_t InputMode = 1;  // 1 the document, 2 include text
  int32_t SavedMode = 1;
  std::string IncludeText;
  size_t IncludePos = 0;
  int32_t SourcePos = -1;  // offset of the last document byte read
  int32_t LineEnd = 0;     // 0 none, 1 the last line end was CR, 2 LF
  char Ch = 0;
  char UpperCh = 0;
  uint8_t Sy = 0;
  int32_t TagPos = 0;
  int32_t HeadingLevel = 0;
  bool InComment = false;
  bool InScript = false;
  bool Prescan = false;
  bool ByteOrderMark = false;
  bool ConvertedToShiftJis = false;
  TIncludeType OnInclude;
  TObject* IncludeSender = nullptr;
  TMetaType OnMeta;
  THtmlPageView* Viewer = nullptr;  // progress goes here when set
  TIDNameList* IDList = nullptr;    // IDs of the document go here when set
  int32_t ProgressShare = 0;
  int64_t BytesRead = 0;
  uint64_t SymbolCount = 0;   // symbols read so far: a handler that read none consumed nothing
  int32_t DroppedTables = 0;  // tables past the nesting limit still open: their structure is not read
};
// Read for every byte of a page, so that its callers reach it without a call.
inline TReaderState& Reader() {
  static TReaderState state;
  return state;
}
// Where the reader stands, to go back there (in the document's own text).
struct TReaderMark {
  size_t DocPos = 0;
  int32_t SourcePos = -1;
  int32_t LineEnd = 0;
  int32_t InputMode = 1;
  char Ch = 0;
  char UpperCh = 0;
};
TReaderMark MarkReader();
// Reads the document again from its start, at the source position it began with.
void RewindReader(int32_t sourcePosition);
// Goes back to the mark; nothing (and false) when include text was spliced in since.
bool ResetReader(const TReaderMark& mark);

// The text of the last text symbol and the attributes of the last tag.
extern TokenObj* Token;
extern TAttributeList* Attributes;

// Starts reading a document: a UTF-8 byte-order mark selects UTF-8 on the bottom style set of
// the property stack, ISO-2022-JP text is converted to Shift-JIS.
void InitTokenizer(std::string text);

char ReadSourceByte();
char PeekSourceByte();
void ReadChar();
void NextChar();
void SkipComment();
void SkipDeclaration();
void SkipSpaces();
void NextSymbol();
bool ReadTag();
bool ReadText();
std::string StartTagName(uint8_t symbol);
std::string EndTagName(uint8_t symbol);
bool MatchingEndSymbol(uint8_t symbol, uint8_t& endSymbol);
// The code page of the innermost style on the property stack.
int32_t CurrentCodePage();
std::string EntityToAnsi(uint32_t code, bool named, int32_t codePage);
// A character reference at the current "&" of text, appended to the token in UTF-16 with the
// position of the "&".
void ReadTextEntity(TokenObj& token, int32_t codePage);
// A character reference at the current "&" of an attribute value (or TEXTAREA content): its text
// in the code page, or the raw text when it is none.
std::string ReadValueEntity(int32_t codePage);
// Looks an entity name up (with case); true with its code.
bool LookupEntity(const std::string& name, uint32_t& code);
void BuildEntityList();

// Character sets.
// The Windows charset a name speaks of. EUC-JP converts the page to Shift-JIS once and gives
// Shift-JIS; with mayConvert false (FONT CHARSET) it names Shift-JIS only for a page already
// converted, and is otherwise not found.
bool LookupCharsetName(const std::string& text, uint8_t& charset, bool mayConvert = true);
std::string EucJpToShiftJis(const std::string& text);
std::string Iso2022JpToShiftJis(const std::string& text);
bool HasIso2022JpEscapes(const std::string& text);
// The META tag just read: a content type that names a character set sets it on the innermost
// style (unless the page began with a byte-order mark) and becomes the viewer's document code
// page; the viewer hears of the tag; then the next symbol is read.
void ParseMeta(THtmlPageView* viewer);

// ---- the document parser ----

// A set of symbols (224 bits, one per symbol number).
class TSymbolSet {
 public:
  constexpr TSymbolSet() = default;
  constexpr TSymbolSet(std::initializer_list<uint8_t> symbols) {
    for (uint8_t s : symbols) FBits[s / 64] |= uint64_t{1} << (s % 64);
  }
  constexpr bool Has(uint8_t symbol) const { return (FBits[symbol / 64] >> (symbol % 64)) & 1; }
  constexpr TSymbolSet operator+(const TSymbolSet& other) const {
    TSymbolSet sum = *this;
    for (int i = 0; i < 4; ++i) sum.FBits[i] |= other.FBits[i];
    return sum;
  }
  constexpr TSymbolSet operator-(const TSymbolSet& other) const {
    TSymbolSet rest = *this;
    for (int i = 0; i < 4; ++i) rest.FBits[i] &= ~other.FBits[i];
    return rest;
  }

 private:
  uint64_t FBits[4] = {};
};

// What may stand inside a paragraph.
inline constexpr TSymbolSet ParagraphContent = {
    BSy,      BEndSy,      ISy,        IEndSy,        BRSy,       EmSy,        EmEndSy,    StrongSy,   StrongEndSy,
    USy,      UEndSy,      CiteSy,     VarSy,         CiteEndSy,  VarEndSy,    TTSy,       CodeSy,     KbdSy,
    SampSy,   TTEndSy,     CodeEndSy,  KbdEndSy,      SampEndSy,  ImageSy,     ASy,        AEndSy,     OtherSy,
    TextSy,   InputSy,     TextAreaSy, TextAreaEndSy, SelectSy,   FontSy,      FontEndSy,  BaseFontSy, SubSy,
    SubEndSy, SupSy,       SupEndSy,   BigSy,         BigEndSy,   SmallSy,     SmallEndSy, MapSy,      PageSy,
    ScriptSy, ScriptEndSy, SSy,        SEndSy,        StrikeSy,   StrikeEndSy, PanelSy,    NoBrSy,     NoBrEndSy,
    WbrSy,    SpanSy,      SpanEndSy,  LabelSy,       LabelEndSy, ObjectSy,    ObjectEndSy};
// What the top-level dispatcher and the lists hand to the inline element parser (/PRE ends the
// style of a PRE WRAP).
inline constexpr TSymbolSet InlineElements = ParagraphContent - TSymbolSet{OtherSy, ScriptEndSy} +
                                             TSymbolSet{HeadingSy, HeadingEndSy, HRSy, PreSy, PreEndSy, TableSy};
// What a heading hands to the inline element parser.
inline constexpr TSymbolSet HeadingContent = ParagraphContent - TSymbolSet{OtherSy, MapSy, PageSy} + TSymbolSet{HRSy};
// What a list item hands to the inline element parser.
inline constexpr TSymbolSet ItemContent = ParagraphContent - TSymbolSet{OtherSy} + TSymbolSet{HeadingSy};
// Elements that change the font of their text, and their ends; the size elements make their
// section themselves.
inline constexpr TSymbolSet FontStyleStarts = {BSy,      ISy,  EmSy,   StrongSy, USy,    CiteSy, VarSy,  SSy,
                                               StrikeSy, TTSy, CodeSy, KbdSy,    SampSy, SpanSy, LabelSy};
inline constexpr TSymbolSet FontStyleEnds = {BEndSy,    IEndSy,   EmEndSy,   StrongEndSy, UEndSy,
                                             CiteEndSy, VarEndSy, SEndSy,    StrikeEndSy, TTEndSy,
                                             CodeEndSy, KbdEndSy, SampEndSy, SpanEndSy,   LabelEndSy};
inline constexpr TSymbolSet SizeStarts = {SubSy, SupSy, BigSy, SmallSy};
inline constexpr TSymbolSet SizeEnds = {SubEndSy, SupEndSy, BigEndSy, SmallEndSy};
// Inside PRE the monospace elements change nothing.
inline constexpr TSymbolSet Monospace = {TTSy, CodeSy, KbdSy, SampSy, TTEndSy, CodeEndSy, KbdEndSy, SampEndSy};

// A piece of TEXTAREA or SCRIPT content and what it is.
struct TContentPiece {
  uint8_t Sy = EofSy;
  std::string Text;
};

// The next piece of raw content (TEXTAREA, SCRIPT): the end of the text, a line end (read), a
// piece at "<" that readTag reads, or what readOther takes.
TContentPiece NextContentPiece(void (*readTag)(TContentPiece&), const std::function<void(TContentPiece&)>& readOther);

// The parser state of the one parse that runs at a time (beside the reader state).
struct TParserState {
  TSectionList* Document = nullptr;
  THtmlPageView* Viewer = nullptr;      // the document's viewer
  THtmlPageView* MetaViewer = nullptr;  // the viewer META tags are told to
  TCellBasic* Cell = nullptr;           // where finished sections and new blocks go
  TSection* Section = nullptr;          // the inline text being filled, nullptr for none
  bool SectionShows = false;            // it holds more than blanks: a BODY after it is late
  TBlock* BodyBlock = nullptr;
  TUrlTarget* LinkTarget = nullptr;  // the current link, owned during a parse
  bool LinkOpen = false;
  bool NoBreak = false;
  int32_t ListLevel = 0;  // OL, UL, DIR and MENU lists open
  int32_t TableDepth = 0;
  int32_t ContainerDepth = 0;  // DIV, CENTER, FORM, ADDRESS, BLOCKQUOTE, lists and items open
  int32_t BaseFontSize = 3;
  TLinkType OnLink;
  TSoundType OnSound;
  // Parse results the viewer reads afterwards (UTF-8).
  std::string Title, BaseUrl, BaseTarget;
  // Copies of the STYLE attributes of open elements: the stack's sets point at them.
  std::vector<std::unique_ptr<TProperties>> InlineStyles;
};
// Read by every step of a parse, so that its callers reach it without a call.
extern TParserState ParserState;
inline TParserState& Parser() { return ParserState; }

// Parses the whole text into the document (built with html/HtmlDocument.h): a prescan counts the
// links, then the text is parsed with the handlers installed. An Exception ends the parse
// quietly; the document keeps what was built. viewer is the Sender of META tags.
void ParseHtmlDocument(const std::string& text, TSectionList* document, const TLinkType& onLink,
                       const TMetaType& onMeta, THtmlPageView* viewer, const TSoundType& onSound,
                       const TIncludeType& onInclude);
// Parses a plain-text file into one preformatted block, a section per line, each byte taken as
// the character of the same number.
void ParseTextDocument(const std::string& text, TSectionList* document);

// The steps, shared by the parser's files.
void InitParser(std::string text, TSectionList* document, const TIncludeType& onInclude);
// Always at the end of a parse: the document keeps what was built (the pending section is
// finished into it), the parse's own state goes.
void EndParse();
void ParseBody(const TSymbolSet& terminators);
void ParseParagraph(const TSymbolSet& terminators);
void ParseLineBreak(const TSymbolSet& terminators);
void ParseHeading();
void ParseHorzRule();
void ParseDivCenterForm(uint8_t symbol, const TSymbolSet& terminators);
void ParseInlineElement();
// An A tag's link start (HREF, TARGET, TABINDEX), its "a" set and NAME anchor, without reading on.
void StartAnchor();
void EndAnchor();
void ParseFontTag(uint8_t symbol, bool inPre);
void ParseList(uint8_t listSymbol, const TSymbolSet& terminators);
void ParseListItem(uint8_t listSymbol, uint8_t itemSymbol, int32_t number, const TSymbolSet& terminators, bool plain,
                   char typeLetter);
void ParseTable();
void ParseSelectOptions(TFormControlObj* list);
void ParseTextAreaContent(TFormControlObj* textArea);
void ParsePre();
void ParseTitle();
void ParseBase();
void ParseLinkTag();
void ParseBackgroundSound();
void ParseStyle();
void ParseScript(const TScriptEvent& handler);
// Returns whether the viewer's object handler was asked; last is where the reader stood before
// the last symbol it read, from where PRE text goes on.
bool ParseObjectTag(TReaderMark& last);
// Leaves the symbol after the map current (the /MAP is taken); last is where the reader stood
// before it was read, from where PRE text goes on.
void ParseImageMap(TReaderMark& last);

// Pushes the element with the class, ID, style and title of the tag just read (or of a copy of
// an earlier tag's attributes).
TProperties* PushElement(const std::string& tag, const std::string& pseudo = "");
TProperties* PushElementFrom(const std::string& tag, TAttributeList& attributes, const std::string& pseudo = "");
// The attributes of the tag just read, kept beyond the next tag.
std::unique_ptr<TAttributeList> CopyOfAttributes();
// ALIGN lower-cased when it is left, center (or middle), right or justify; else empty.
std::string AlignOf(const TAttributeList& attributes);
std::string GetAlignAttribute();
// Sets text-align of the top set (the element's own style wins); nothing for an empty text.
void SetTextAlign(const std::string& align);
void ApplyAlignAttribute();
// The top set draws an inline border: one opens at the current source position.
void OpenInlineBorder();
// Where the current section ends: the tag position, or the source position at text and the end.
int32_t EndPosition();
// Hands the current section to the current cell; none is current then.
void FinishSection();
// The same where the section ends at a line end of preformatted text.
void FinishSectionAt(int32_t position);
// Detaches and frees the current section; none is current then.
void DropSection();
// A new section (or preformatted line) with the current link and the top set.
TSection* NewSection(TAttributeList* attributes, bool useTextIndent);
TSection* NewPreSection(bool useTextIndent);
// Makes the current section, with text indent and no attributes, when none is current.
void MakeSectionIfNone();
// An object in the text (image, panel, form control): a section holds it, which now shows
// something, and the element's set is pushed.
TProperties* StartObject(const std::string& tag);
// The current section's font changes to the top set's.
void NewRun();
// Adds the block to the current cell and makes its content current.
TBlock* EnterBlock(TBlock* block);
// The block's own cell becomes current again.
void LeaveBlock(TBlock* block);
// A block whose content ends in a paragraph gap takes that gap itself: 14 pixels, as a gap.
void MoveTrailingMargin(TBlock* block);
// Pops sets until the top index is the level.
void PopTo(int32_t level);

// How deep DIV, CENTER, FORM, ADDRESS, BLOCKQUOTE, lists and list items nest; a deeper one is
// skipped like an unknown tag, so that no page can exhaust the stack.
constexpr int32_t MaxContainerDepth = 200;
// One level of block containers for the life of a handler; Entered() is false past the limit.
class TContainerLevel {
 public:
  TContainerLevel();
  ~TContainerLevel();
  TContainerLevel(const TContainerLevel&) = delete;
  TContainerLevel& operator=(const TContainerLevel&) = delete;
  bool Entered() const { return FEntered; }

 private:
  bool FEntered = false;
};
// Whether a container opens at the current symbol: not at one of its caller's terminators (then
// nothing is read), and not past the depth limit (then its start tag is skipped).
bool MayOpen(const TContainerLevel& level, const TSymbolSet& terminators);
// Tables nest at most this deep; a deeper table's structure is not read.
constexpr int32_t MaxTableDepth = 10;

// Which columns of the table's rows the cells so far take, for a table whose COL elements give
// its columns: a cell takes the alignment of the column it starts in, and a column span over
// taken or missing columns is cut. A row is made only when a cell reaches it, so that a huge
// ROWSPAN costs nothing; the rows are asked for in increasing order.
class TCellManager {
 public:
  explicit TCellManager(int32_t columns);
  // The first free column of the row, -1 when all are taken.
  int32_t FindColNum(int32_t row);
  // The cell takes columns from the first free one of its row, in each row it spans.
  void AddCell(int32_t row, TCellObj* cell);

 private:
  struct TSpan {
    int32_t FirstRow, LastRow, Column;
    TCellObj* Cell;
  };
  std::string& RowAt(int32_t row);
  void Place(int32_t column, TCellObj* cell);

  int32_t FColumns;
  int32_t FRowIndex = -1;
  std::string FRow;           // "o" free, "x" taken, one per column
  std::vector<TSpan> FSpans;  // cells reaching into rows not made yet
};
// The cell manager follows a ROWSPAN this far.
constexpr int32_t MaxManagedRowSpan = 65534;

// Runs one round of a dispatcher and checks that it consumed a symbol; a round that did not
// (a state that cannot happen) reads one so that no page hangs the parser.
template <typename F>
void DispatchRound(F&& handler) {
  const uint64_t before = Reader().SymbolCount;
  handler();
  if (!TV_INVARIANT(Reader().SymbolCount != before)) NextSymbol();
}

// The font size tables: points of FONT SIZE 1..7 (index 0..6), normal and preformatted.
double FontSizePoints(int32_t index, bool pre);

void HtmlParserInitialization();
void HtmlParserFinalization();
