// The HTML parser's reader and tokenizer: it turns the bytes of a document into symbols (tags with
// their attributes, runs of UTF-16 text with their source positions, the end), resolving
// character references, skipping comments and declarations and splicing in include text, and
// handles the character sets and Japanese encodings of documents. One parse runs at a time; its
// reader state, current token and attributes are the process's.
#pragma once

#include <cstdint>
#include <string>

#include "html/HtmlDocument.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlShared/HtmlTextBuffers.h"
#include "platform/runtime/Exceptions.h"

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
  int32_t LineEnd = 0;     // 0 none, 1 the last line end was CR, 2 LF, TabReadAsBlank below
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
// The reader's line-end state when the current blank was a tab (preformatted text expands it).
constexpr int32_t TabReadAsBlank = 3;
// Read for every byte of a page, so that its callers reach it without a call; an object of the
// program rather than a function's static, so that no reach pays the check that it was made
// (nothing reads it before main).
inline TReaderState ReaderState;
inline TReaderState& Reader() { return ReaderState; }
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

// Makes the token, the attribute list, the property stack and the entity list; the finalization
// frees them.
void HtmlParserInitialization();
void HtmlParserFinalization();
