// The HTML source reader and tokenizer: turns the bytes of a document into symbols (tags with
// their attributes, runs of UTF-16 text with their source positions, the end), resolving
// character references, skipping comments and declarations and splicing in include text; and
// the character sets and Japanese encodings of documents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "html/HtmlDocument.h"
#include "html/HtmlShared.h"
#include "platform/runtime/Events.h"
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
  THtmlView* Viewer = nullptr;      // progress goes here when set
  TIDNameList* IDList = nullptr;    // IDs of the document go here when set
  int32_t ProgressShare = 0;
  int64_t BytesRead = 0;
};
TReaderState& Reader();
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
// Looks an entity name up (with case); true with its code.
bool LookupEntity(const std::string& name, uint32_t& code);
void BuildEntityList();

// Character sets.
bool LookupCharsetName(const std::string& text, uint8_t& charset);
std::string EucJpToShiftJis(const std::string& text);
std::string Iso2022JpToShiftJis(const std::string& text);
bool HasIso2022JpEscapes(const std::string& text);
// The META tag just read: a content type that names a character set sets it on the innermost
// style (unless the page began with a byte-order mark) and becomes the viewer's document code
// page; the viewer hears of the tag; then the next symbol is read.
void ParseMeta(THtmlView* viewer);

void HtmlParserInitialization();
void HtmlParserFinalization();
