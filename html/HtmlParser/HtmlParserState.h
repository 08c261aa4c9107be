// The document parser's state and the steps every element handler shares: the current cell,
// section and link, pushing and popping element styles, making and finishing sections and
// entering blocks, the depth limit of block containers, and one round of a dispatcher.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "platform/runtime/Invariant.h"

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
  // Copies of the STYLE attributes of open elements, by the hash of their values, each alike
  // style once: the stack's sets point at them.
  std::unordered_multimap<size_t, std::unique_ptr<TProperties>> InlineStyles;
};
// Read by every step of a parse, so that its callers reach it without a call.
extern TParserState ParserState;
inline TParserState& Parser() { return ParserState; }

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
// Pops the nearest set of the block element's tag as PopElementProperties does, and first the
// sets above it that its end closes (EndWithTheirBlock): a SPAN left open in a paragraph ends with
// the paragraph, a B left open goes on into the next.
void PopBlockElement(const std::string& tag);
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
