// The one contract through which the HTML parser, the document model and the viewer talk.
//
// The parser (HtmlParser) reads a page and builds the document model: the root TSectionList and
// its blocks, text sections, tables, cells, rules and form controls. The model lays the document
// out and paints it; the viewer (THtmlPageView) owns the root, drives the parse and shows the result.
// Each side sees the others only through what this header declares:
//
//   1. the shared numbering of symbols (tags, end tags, attributes; html/HtmlSymbols.h) and the
//      events of a page;
//   2. what the model asks of the parser: the property stack, the current form, the no-break
//      state and the font size tables;
//   3. what the parser calls on the model: constructors, operations and fields, one function
//      each, over forward-declared model types, so that the parser includes no model header and
//      a test can link a recording fake in place of model and viewer;
//   4. what the styles, shared types and pictures ask of the model;
//   5. what the parser and the model ask of the viewer;
//   6. value types the model and the viewer share (the viewer may also include the model's own
//      headers; it is built after it).
//
// The model implements every function of parts 3 and 4 over its classes (a constructor returns
// `new TBlock(...)`, an upcast returns its argument), the viewer those of part 5, the parser
// those of part 2. The viewer drives a parse through HtmlParser.h (ParseHtmlDocument,
// ParseTextDocument and the parse results).
//
// Conventions of every call below:
// - A TAttributeList* is the attribute list of the tag being read (or a copy the parser keeps);
//   it is valid only during the call and may be nullptr where "or none" is said. The model
//   copies what it keeps.
// - A TProperties* is a set of the property stack, normally its top; it is valid only during the
//   call (fonts and colours the model keeps are its own copies).
// - A TUrlTarget* is the parser's current link; the model copies it, never keeps the pointer.
// - Source positions are byte offsets into the page as the parser read it (after a removed
//   byte-order mark, see HtmlParser.h); -1 before the first byte.
// - Objects the parser creates belong to the parser until it adds them where the model keeps
//   them (a section to a cell, a row to a table, a cell to a row, a map to the document) or frees
//   them with the matching Free function; a form joins the document's forms when it is made,
//   form controls, images and panels inserted into a section belong to that section's document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlShared/HtmlImageMap.h"
#include "html/HtmlShared/HtmlTextBuffers.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlSymbols.h"
#include "platform/runtime/Events.h"

class TProperties;
class TStyleList;
struct TContextPart;
class TStream;
class TStringList;
class TList;
class TFreeList;

// ---- the model's and the viewer's classes, opaque here ----

class TSectionList;           // the document root; also the top-level cell
class TCellBasic;             // a list of sections: the root, a block's or a table cell's content
class TSectionBase;           // anything a cell holds
class TSection;               // a run of inline content (TPreFormated is one)
class TBlock;                 // a block box with its own content cell
class THRBlock;               // the block around a horizontal rule
class THorzLine;              // the rule itself
class ThtmlTable;             // a table: rows of cells
class TTableBlock;            // the block box of a table
class TTableAndCaptionBlock;  // a table block and its caption block side by side
class TCellList;              // one table row
class TCellObj;               // one table cell
class ThtmlForm;              // a FORM with its controls
class TFormControlObj;        // an INPUT, SELECT or TEXTAREA in a section
class TImageObj;              // an image in a section
class TPanelObj;              // a PANEL or OBJECT panel in a section
class ThvPanel;               // the window of a panel
class TFontObj;               // a font run of a section
class THtmlPageView;          // the viewer control

// ---- 1. events of a page (each called with the viewer as Sender) ----

// An include comment's command and its "name=value" parameters (the list stays the parser's);
// the handler may answer text that is read in place of the comment.
using TIncludeType =
    TEvent<void(TObject* Sender, const std::string& Command, TStringList* Params, std::string& IString)>;
// A META tag's HTTP-EQUIV, NAME and CONTENT.
using TMetaType =
    TEvent<void(TObject* Sender, const std::string& HttpEq, const std::string& Name, const std::string& Content)>;
// A LINK tag's REL, REV and HREF (the HREF expanded when it named a style sheet).
using TLinkType =
    TEvent<void(TObject* Sender, const std::string& Rel, const std::string& Rev, const std::string& Href)>;
// A BGSOUND to play (Loop times, -1 for ever), or with Terminate the sound to stop.
using TSoundType = TEvent<void(TObject* Sender, const std::string& SRC, int32_t Loop, bool Terminate)>;
// A SCRIPT element's NAME, LANGUAGE and text (line ends CR LF, comment markers kept).
using TScriptEvent =
    TEvent<void(TObject* Sender, const std::string& Name, const std::string& Language, const std::string& Script)>;
// An OBJECT tag: its attributes and PARAM lines ("NAME=value" each, both lists stay the parser's)
// and the panel made for it; WantPanel true keeps the panel and skips the fallback content.
using TObjectTagEvent =
    TEvent<void(TObject* Sender, ThvPanel* Panel, TStringList* Attributes, TStringList* Params, bool& WantPanel)>;
// A stream for a linked file (a style sheet); nullptr lets the viewer read the file itself. The
// stream stays the handler's.
using TGetStreamEvent = TEvent<void(TObject* Sender, const std::string& SRC, TStream*& Stream)>;

// ---- 2. what the model asks of the parser ----

// The parser's stack of element styles. Index 0 is the base set made from the document's
// defaults and is never removed by a pop; every open element with a style has one set above it;
// the top is the style of new content. It owns its sets. The style code puts sets in above
// another for a moment (InsertAbove) and takes them out again (Remove).
//
// An end tag may take out an element under many others, which then take again what they do not
// set themselves from the sets below them (the stack's Reinherit). That is done for a set when it
// is next read, not for every set above at once; and the sets below the top are listed by what
// they set themselves, by whether their values still hold, by their link fonts and by the keys
// their elements are known by, once an index is first asked for (an end tag that closes the top
// asks for none, nor does an element no rule looks at the ancestors of). So bringing a set up to
// date, finding an end tag's element and walking an element's ancestors for a contextual rule
// each take a few steps, however many elements are open.
class TPropStack : public TObject {
 public:
  CLASS_INFO(TPropStack, TObject)
  TPropStack();
  ~TPropStack() override;
  TPropStack(const TPropStack&) = delete;
  TPropStack& operator=(const TPropStack&) = delete;
  int32_t Count() const { return FCount; }
  // The set at the index, up to date; reached from the nearer end of the stack.
  TProperties* PropAt(int32_t index);
  TProperties* TopProp();
  // The set brought up to date: its values, font and link fonts as the end tags read so far
  // leave them.
  TProperties* Current(TProperties* set);
  // A new set that has inherited from parent (TProperties::Inherit with the tag), not yet on the
  // stack: every element pushes one, so the sets the stack removed are kept and given out again
  // (TProperties::Renew) rather than made and freed each time.
  TProperties* NewSet(const std::string& tag, const TProperties& parent);
  void Add(TProperties* set);
  void InsertAbove(TProperties* below, TProperties* set);
  // Removes the set (at the index); it is the stack's to give out again. No other set changes.
  void Remove(TProperties* set);
  void RemoveAt(int32_t index);
  // Frees every set, the spare ones too.
  void Clear();
  // The set nearest the top whose tag is the name, never the base; nullptr when there is none.
  TProperties* Nearest(const std::string& tag);
  // Removes the set; when it was not the top and styles are given, every set that stood above it
  // inherits again from its new parent, bottom up (done as each is next read).
  void RemoveAndReinherit(TProperties* set, TStyleList* styles);
  // Marks the set, just added, as one that the end of the block it was opened in closes.
  void EndWithBlock(TProperties* set);
  // The set nearest the top, above the block's set, that the block's end closes; nullptr when
  // there is none.
  TProperties* NearestEndingWithBlock(TProperties* block);
  // Whether the ancestors of the top set, from the one below it down to index 1, match the
  // ancestor parts of a contextual rule (parts[0] is its subject), nearest first.
  bool AncestorsMatch(const std::vector<TContextPart>& parts);

 private:
  struct TIndexes;
  TProperties* At(int32_t index) const;
  // Lists the set below the top in the indexes; ListAll lists every set that waits for it.
  void List(TProperties* set);
  void ListAll();
  void Unlist(TProperties* set);
  // Lets a set no longer on top share its values with a set alike.
  void ShareValues(TProperties* set);
  void Reinherit(TProperties* set);
  TProperties* NearestMatch(const TContextPart& part, TProperties* at);

  TProperties* FTop = nullptr;
  TProperties* FBottom = nullptr;
  // The lowest of the sets below the top not yet listed, which are all those above it; nullptr
  // when every set below the top is listed.
  TProperties* FUnlisted = nullptr;
  int32_t FCount = 0;
  TStyleList* FStyles = nullptr;  // of the end tags whose sets above are still to inherit again
  std::unique_ptr<TIndexes> FIndexes;
  std::vector<TProperties*> FSpare;
};

// The one stack of the run, made by the parser unit's initialisation.
extern TPropStack* PropStack;
// Index of the top set: count minus 1.
int32_t PropStackTopIndex();

// Pushes a new set for an element: it inherits from the set below (TProperties::Inherit with the
// tag) and is combined with the document's style list for the tag, class, ID, pseudo class
// ("link" for an anchor with HREF, else empty) and inline style. The model's text sections push
// "small" (no class, ID, style or title) while they write lower-case letters in small capitals.
// Returns the new top set.
TProperties* PushElementProperties(const std::string& tag, const std::string& cls, const std::string& id,
                                   TProperties* inlineStyle, const std::string& title, const std::string& pseudo);
// Removes the nearest set from the top whose tag is the name (never the base set), closes the
// inline border it opened (UpdateInlineBorder), and makes every set that stood above it inherit
// again from its new parent, bottom up. A name that is not on the stack changes nothing.
void PopElementProperties(const std::string& tag);
// Removes the top set unless it is the base set.
void PopProperties();

// The current form: the ThtmlForm of the FORM being read, nullptr outside a form. A form control
// made while it is nullptr makes a form without attributes and stores it here.
extern ThtmlForm* CurrentForm;
// True while text is written inside NOBR (or a table cell with NOWRAP): every character the
// sections append then gets the break flag "n".
bool NoBreak();
// Fills the parser's two seven-step font size tables (FONT SIZE 1..7, normal and preformatted)
// for the document's default size in points; the document root calls it from its defaults.
void SetFontSizeTables(double defaultSize);

// ---- 3. what the parser calls on the model ----

// Upcasts: the same object as its base class.
TSectionBase* AsSectionBase(TSection* section);
TSectionBase* AsSectionBase(TBlock* block);
TSectionBase* AsSectionBase(THorzLine* line);
TSectionBase* AsSectionBase(ThtmlTable* table);
TBlock* AsBlock(THRBlock* block);
TBlock* AsBlock(TTableBlock* block);
TBlock* AsBlock(TTableAndCaptionBlock* block);

// The document root (TSectionList).
// Its viewer, nullptr when it has none.
THtmlPageView* Viewer(TSectionList* document);
// The root as the cell that holds the document's top-level sections.
TCellBasic* DocumentCell(TSectionList* document);
// Its style rules (the default sheet, then the page's STYLE and linked sheets).
TStyleList* StyleList(TSectionList* document);
// Its named anchors and IDs.
TIDNameList* IDNameList(TSectionList* document);
// Every font run that is a link, in document order (the list the viewer hands out as
// LinkFontList); an anchor's end sets the last position of its runs here.
TList* LinkFonts(TSectionList* document);
// Adds an image map the parser read to the document's MapList, which owns it.
void AddImageMap(TSectionList* document, TMapItem* map);
// Takes an OBJECT panel nobody wants out of the document's panel list (without freeing it).
void RemovePanel(TSectionList* document, TPanelObj* panel);
// The share of the viewer's progress range given to parsing, in percent (75 while a file is
// loaded, 0 for a relayout).
int32_t ProgressBase(TSectionList* document);
// The viewer's OnScript, handed on to the root (empty when not assigned).
TScriptEvent OnScript(TSectionList* document);
// The document has more than 400 links with HREF: link runs get no keyboard tab stop.
void SetNoLinkTabStops(TSectionList* document, bool value);
// BODY OLINK gave a hover colour: links show their hover fonts.
void SetOverLinksActive(TSectionList* document, bool value);
// Empties the form-control and panel lists without freeing their items (BODY starts them anew).
void ClearControlLists(TSectionList* document);
// With start, opens an inline border record for the set at the source position; without, closes
// the latest open record of the same set there.
void UpdateInlineBorder(TSectionList* document, int32_t sourcePosition, TProperties* properties, bool start);

// Cells (TCellBasic).
// Appends the section to the cell. A TSection is first finished at the source position and then
// dropped (detached and freed) when it is empty: no characters, no anchor, not preformatted and
// no clear setting. nullptr does nothing.
void AddSection(TCellBasic* cell, TSectionBase* section, int32_t sourcePosition);
// Whether the cell holds no section yet.
bool IsEmpty(TCellBasic* cell);
// Takes the section out of the cell without freeing it.
void RemoveSection(TCellBasic* cell, TSectionBase* section);
// When the cell's last block (not absolutely positioned) has the default paragraph gap below it,
// that gap becomes 0 (inside a list item's content for a list item) and the answer is true.
bool DropTrailingMargin(TCellBasic* cell);
// Frees a section the parser made and did not add (with all it holds).
void FreeSection(TSectionBase* section);

// Blocks (TBlock and its kinds). Every constructor registers the element's ID for the block.
TBlock* CreateBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                    TAttributeList* attributes);
// The BODY block (attributes or none).
TBlock* CreateBodyBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                        TAttributeList* attributes);
// A list item. listTag is the symbol of the enclosing list (OLSy, ULSy, DirSy, MenuSy, DLSy) or
// LiAloneSy outside any list; plain: no markers (UL PLAIN or TYPE none/plain); typeLetter: the
// first letter of the OL's TYPE ('1' by default); listNumber: the item's number; level: how many
// OL, UL, DIR and MENU lists are open.
TBlock* CreateBlockLI(TSectionList* document, TProperties* properties, TCellBasic* containingCell, uint8_t listTag,
                      bool plain, char typeLetter, int32_t listNumber, int32_t level, TAttributeList* attributes);
// The block around a rule, and the rule; the parser adds the rule to the block's content and
// then gives the block its line and the line's alignment (1 left, 2 centre, 3 right).
THRBlock* CreateHRBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                        TAttributeList* attributes);
THorzLine* CreateHorzLine(TSectionList* document, TAttributeList* attributes, TProperties* properties);
uint8_t Align(THorzLine* line);
void SetLine(THRBlock* block, THorzLine* line);
void SetAlign(THRBlock* block, uint8_t align);
// The block's own content cell, and the cell it was made for.
TCellBasic* ContentCell(TBlock* block);
TCellBasic* ContainingCell(TBlock* block);
void SetContainingCell(TBlock* block, TCellBasic* cell);
// The block's margin-bottom in pixels, and whether it counts as the paragraph gap that
// DropTrailingMargin may take away.
void SetMarginBottom(TBlock* block, int32_t pixels);
void SetBottomMarginIsGap(TBlock* block, bool value);
// 0 none, 5 left, 6 right.
uint8_t Float(TBlock* block);

// Tables.
ThtmlTable* CreateHtmlTable(TSectionList* document, TAttributeList* attributes, TProperties* properties);
// Appends the width of a column: pixels, or tenths of a percent with widthIsPercent; 0 none. (A
// column's alignment the parser gives its cells itself, as it reads them.)
void AddColumnSpec(ThtmlTable* table, int32_t width, bool widthIsPercent);
// Appends a finished row to the table's Rows, which own it; and how many rows it has.
void AddRow(ThtmlTable* table, TCellList* row);
int32_t RowCount(ThtmlTable* table);
TTableBlock* CreateTableBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                              ThtmlTable* table, TAttributeList* attributes);
// The table block's justification: 0 none, 2 centred, 3 right.
uint8_t TableJustify(TTableBlock* block);
void SetTableJustify(TTableBlock* block, uint8_t justify);
TTableAndCaptionBlock* CreateTableAndCaptionBlock(TSectionList* document, TProperties* properties,
                                                  TCellBasic* containingCell, TAttributeList* attributes,
                                                  TTableBlock* tableBlock);
void SetCaptionOnTop(TTableAndCaptionBlock* block, bool value);
// Records the caption block and marks the table block as captioned.
void SetCaption(TTableAndCaptionBlock* block, TBlock* caption);
// Registers the table's ID for the table block, so that no ID entry is left on the caption-and-
// table block; the parser calls it before it frees a caption-and-table block that got no caption.
void RegisterTableID(TTableAndCaptionBlock* block);
TCellList* CreateCellList(TAttributeList* attributes, TProperties* properties);
// 0 head, 1 body, 2 foot.
void SetRowKind(TCellList* row, uint8_t kind);
// The row group the row belongs to, by number: the rows of one THEAD, TBODY or TFOOT, or those
// between such groups, share one. A ROWSPAN reaches no further than its group.
void SetRowGroup(TCellList* row, int32_t group);
// Appends the cell to the row, which then owns it.
void AddCell(TCellList* row, TCellObj* cell);
// defaultVAlign: 1 top, 2 middle, 3 baseline, 4 bottom.
TCellObj* CreateCellObj(TSectionList* document, uint8_t defaultVAlign, TAttributeList* attributes,
                        TProperties* properties);
TCellBasic* ContentCell(TCellObj* cell);
int32_t ColSpan(TCellObj* cell);
void SetColSpan(TCellObj* cell, int32_t span);
int32_t RowSpan(TCellObj* cell);
// The width the cell asks for: pixels, or tenths of a percent with WidthIsPercent; 0 none.
int32_t SpecWidth(TCellObj* cell);
bool WidthIsPercent(TCellObj* cell);

// Text sections (TSection; TPreFormated lays its text out without wrapping).
// useTextIndent: text-indent applies to the first line. Attributes or none: CLEAR and ID are read.
TSection* CreateSection(TSectionList* document, TAttributeList* attributes, TProperties* properties,
                        TUrlTarget* urlTarget, bool useTextIndent);
TSection* CreatePreFormated(TSectionList* document, TAttributeList* attributes, TProperties* properties,
                            TUrlTarget* urlTarget, bool useTextIndent);
// A page break.
TSectionBase* CreatePage(TSectionList* document);
// Removes the section's link runs from the document's link list and its ID entry, before the
// parser frees it.
void Detach(TSection* section);
// Number of characters (document positions) so far.
int32_t PositionCount(TSection* section);
// The section holds an A NAME anchor, so it is kept even without characters.
void MarkAnchor(TSection* section);
// One UTF-16 unit (2 form control, 4 image or panel, 8 line break, or a character).
void AppendChar(TSection* section, char16_t code, int32_t sourcePosition);
// The token's characters with their source positions (flag "n" while NoBreak()).
void AppendRun(TSection* section, TokenObj* token);
// The font changes here to that of the set.
void NewFontRun(TSection* section, TProperties* properties);
// A link starts here (kind '>') or ends here (kind '<', the target then cleared).
void LinkFontRun(TSection* section, char kind, TUrlTarget* urlTarget, TProperties* properties);
// A line may break after the last character (WBR); nothing when the text is empty.
void AllowBreakHere(TSection* section);
TImageObj* InsertImage(TSection* section, TAttributeList* attributes, TCellBasic* cell, int32_t sourcePosition);
TPanelObj* InsertPanel(TSection* section, TAttributeList* attributes, int32_t sourcePosition);
// An OBJECT panel: made (it joins the document's panels) but not inserted, and no panel event.
TPanelObj* CreatePanelObject(TSection* section, TAttributeList* attributes);
void InsertPanelObject(TSection* section, TPanelObj* panel, int32_t sourcePosition);
// INPUT (by TYPE), SELECT or TEXTAREA at the source position; tagKind is the symbol.
TFormControlObj* InsertFormControl(TSection* section, uint8_t tagKind, TSectionList* document,
                                   TAttributeList* attributes, TCellBasic* cell, int32_t sourcePosition,
                                   TProperties* properties);

// Objects in the flow.
// Float, alignment, border, margins and size of an image or panel from the set.
void ApplyProperties(TImageObj* image, TProperties* properties);
void ApplyProperties(TPanelObj* panel, TProperties* properties);
// The panel's window (handed to OnObjectTag).
ThvPanel* Panel(TPanelObj* panel);
// Frees a panel the parser took out of the document's panel list; OnPanelDestroy goes first, and a
// handler's failure passes on.
void FreePanel(TPanelObj* panel);

// Forms.
// A form of the document (it joins the document's forms); attributes or none.
ThtmlForm* CreateHtmlForm(TSectionList* document, TAttributeList* attributes);
void ApplyProperties(TFormControlObj* control, TProperties* properties);
// The control takes its initial value: a list its options marked selected, a text area its text.
void ResetValue(TFormControlObj* control);
// One OPTION of a SELECT: its text (UTF-8, trimmed), whether it is selected, the code page of
// the page there, and its attributes as "NAME=value" lines (taken over; VALUE or else the text
// is the value).
void AddOption(TFormControlObj* listControl, const std::string& text, bool selected, TStringList* attributes,
               int32_t codePage);
// A line of a TEXTAREA's initial text (UTF-8, with its CR LF).
void AppendText(TFormControlObj* textArea, const std::string& text);

// ---- 4. what the styles, shared types and pictures ask of the model ----

// The document Y of a source position, 0 when it cannot place it.
int32_t SourcePositionToY(TSectionList* document, int32_t sourcePosition);
// Whether it is the copy being printed, its background colour, and whether a monochrome printer
// prints in black.
bool DocumentPrinting(TSectionList* document);
uint32_t DocumentBackground(TSectionList* document);
bool DocumentPrintMonochromeBlack(TSectionList* document);
// The link of a text run, nullptr when it has none.
const TUrlTarget* FontObjUrlTarget(TFontObj* run);

// ---- 5. what the parser and the model ask of the viewer ----

// The viewer as the Sender of events.
TObject* AsSender(THtmlPageView* viewer);
// Raises OnProgress(Sender, psRunning, PercentDone) when assigned: the parser every 4096 bytes
// read, the layout every 50th section.
void ReportProgress(THtmlPageView* viewer, int32_t PercentDone);
// The code page the document's text is in (at the parse's start and after a content-type META).
void SetDocumentCodePage(THtmlPageView* viewer, int32_t codePage);
// A link or picture name as a local file name: full URLs other than file URLs unchanged,
// relative names resolved against the shown document's folder (or the page's BASE).
std::string ExpandLinkName(THtmlPageView* viewer, const std::string& link);
// The viewer's page margins in pixels (left and right, top and bottom), where BODY starts.
int32_t MarginWidth(THtmlPageView* viewer);
int32_t MarginHeight(THtmlPageView* viewer);
// The viewer's OnObjectTag and OnhtStreamRequest events (empty when not assigned).
TObjectTagEvent OnObjectTag(THtmlPageView* viewer);
TGetStreamEvent OnhtStreamRequest(THtmlPageView* viewer);
// A form is submitted: the viewer takes the list over and raises OnFormSubmit after the current
// message; a second submit before that replaces (and frees) the first.
void QueueFormSubmit(THtmlPageView* Sender, const std::string& Action, const std::string& Target,
                     const std::string& EncType, const std::string& Method, TStringList* Results);
// Scrolls so that the form control object or link font run that got the focus is seen.
void ScrollIntoView(THtmlPageView* viewer, TObject* focused);
// The mouse moved over a form control's window (shift is a TShiftState; X, Y in its window).
void FormControlMouseMove(THtmlPageView* viewer, TFormControlObj* control, uint32_t shift, int32_t X, int32_t Y);
// The viewer's own key handling (scrolling keys), for keys a link tab stop or check box leaves.
void KeyDownHandler(THtmlPageView* viewer, uint16_t& key, uint32_t shift);
// The document's UTF-16 text between two document positions.
std::u16string TextBetween(THtmlPageView* viewer, int32_t first, int32_t last);
// Follows a link like a click, after the current message: its URL, target, attributes
// ("NAME=value" lines) and text.
void PostLinkAction(THtmlPageView* viewer, const std::string& url, const std::string& target,
                    const std::string& attributes, const std::u16string& text);

// ---- 6. values the model and the viewer share ----

// The print state of a table painted across a page end. The table's print painting writes it and
// hands it to the viewer; the print loop reads it after each page.
class TTablePartRec : public TObject {
 public:
  CLASS_INFO(TTablePartRec, TObject)
  // 0 none; 1 head rows at the top of the next page; 2 continue the body; 3 continue the body
  // (its second paint); 4 continue after a part without foot rows; 5 the foot rows now, at the
  // bottom of this page (the print loop paints them from PartStart, PartHeight high).
  uint8_t PartType = 0;
  int32_t PartStart = 0;  // document Y
  int32_t PartHeight = 0;
  int32_t FootPartHeight = 0;  // kept with the record; the print loop does not read it
};
// The viewer's settings the document root takes before every parse (its SetDefaults), in the
// order the root applies them: the default style sheet from them, SetFontSizeTables(FontSize),
// and last SetBackground(Background), which tells the background-changed callback.
struct TDocumentDefaults {
  std::string FontName;
  std::string PreFontName;
  int32_t FontSize = 12;
  uint32_t FontColor = 0;
  uint32_t HotSpotColor = 0;
  uint32_t VisitedLinkColor = 0;
  uint32_t OverLinkColor = 0;
  uint32_t Background = 0;
  bool OverLinksActive = false;
  bool LinkUnderline = true;
  uint8_t CharSet = 1;
  int32_t MarginHeight = 5;
  int32_t MarginWidth = 10;
};
// Images whose request was postponed stay in the root's PendingImages; nothing supplies them
// later (the program never postpones).
