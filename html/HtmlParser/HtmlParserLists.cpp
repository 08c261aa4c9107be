// Lists: OL, UL, DIR, MENU and DL, and the indented ADDRESS and BLOCKQUOTE that share their code,
// one block each, with a list-item block for every LI, DD and DT.
#include "html/HtmlParser/HtmlParserLists.h"

#include "html/HtmlParser/HtmlParserBody.h"
#include "html/HtmlParser/HtmlParserInline.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlParserTables.h"
#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr TSymbolSet ListStarts = {OLSy, ULSy, DirSy, MenuSy, DLSy};
constexpr TSymbolSet Containers = {AddressSy, BlockQuoteSy, CenterSy, FormSy, DivSy};
// A CENTER, FORM or DIV inside a list ends at the next item or the list's end.
constexpr TSymbolSet ItemBoundaries = {OLEndSy, LISy, ULEndSy, DirEndSy, MenuEndSy, DLEndSy, DDSy, DTSy, EofSy};

bool Counted(uint8_t list) { return list == OLSy || list == ULSy || list == DirSy || list == MenuSy; }

void ListRound(uint8_t list, int32_t& number, const TSymbolSet& terminators, bool plain, char typeLetter) {
  TReaderState& r = Reader();
  const uint8_t sy = r.Sy;
  if (sy == PSy) {
    ParseParagraph(terminators);
  } else if (InlineElements.Has(sy)) {
    ParseInlineElement();
  } else if (ListStarts.Has(sy)) {
    ParseList(sy, terminators);
    if (!terminators.Has(r.Sy)) NextSymbol();
  } else if (sy == LISy || sy == DDSy || sy == DTSy) {
    TAttribute* value;
    if (sy == LISy && Attributes->Find(ValueSy, value) && value->Value != 0) number = value->Value;
    ParseListItem(list, sy, number, terminators, plain, typeLetter);
    ++number;
  } else if (sy == AddressSy || sy == BlockQuoteSy) {
    ParseDivCenterForm(sy, terminators);
  } else if (Containers.Has(sy)) {
    ParseDivCenterForm(sy, terminators + ItemBoundaries);
  } else {
    NextSymbol();
  }
}

// Whether a list item goes on at the symbol; the next item, a list's end, HR, PRE, /H and the
// end of the text end it, and so does P outside a list.
bool ItemTakes(uint8_t sy, bool inList) {
  return (sy == PSy && inList) || sy == PEndSy || sy == OtherSy || ItemContent.Has(sy) || ListStarts.Has(sy) ||
         Containers.Has(sy) || sy == TableSy;
}

void ItemRound(const TSymbolSet& terminators) {
  TReaderState& r = Reader();
  const uint8_t sy = r.Sy;
  if (sy == PSy) {
    ParseParagraph({});
  } else if (sy == PEndSy || sy == OtherSy) {
    NextSymbol();
  } else if (ItemContent.Has(sy)) {
    ParseInlineElement();
  } else if (ListStarts.Has(sy)) {
    ParseList(sy, terminators);
    DropTrailingMargin(Parser().Cell);
    if (!terminators.Has(r.Sy)) NextSymbol();
  } else if (Containers.Has(sy)) {
    ParseDivCenterForm(sy, terminators);
  } else {
    ParseTable();
  }
}

}  // namespace

void ParseList(uint8_t list, const TSymbolSet& terminators) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  TContainerLevel level;
  if (!MayOpen(level, terminators)) return;
  uint8_t ownEnd = 0;
  MatchingEndSymbol(list, ownEnd);
  int32_t number = 1;
  char typeLetter = '1';
  bool plain = false;
  TAttribute* a;
  if (list == OLSy) {
    if (Attributes->Find(StartSy, a) && a->Value >= 0) number = a->Value;
    if (Attributes->Find(TypeSy, a) && !a->Text.empty()) typeLetter = a->Text[0];
  }
  if (list == ULSy) {
    const std::string type = Attributes->Find(TypeSy, a) ? LowerCase(a->Text) : "";
    plain = Attributes->Find(PlainSy, a) || type == "none" || type == "plain";
  }
  FinishSection();
  const std::string tag = StartTagName(list);
  PushElement(tag);
  TBlock* block = EnterBlock(CreateBlock(p.Document, PropStack->TopProp(), p.Cell, Attributes));
  NextSymbol();
  // An empty list; it pops its own set whichever list end tag closed it.
  static constexpr TSymbolSet EmptyListEnds = {OLEndSy, ULEndSy, DirEndSy, MenuEndSy, DLEndSy, BlockQuoteEndSy};
  if (EmptyListEnds.Has(r.Sy)) {
    PopElementProperties(tag);
    LeaveBlock(block);
    return;
  }
  if (Counted(list)) ++p.ListLevel;
  while (r.Sy != EofSy && r.Sy != ownEnd && !terminators.Has(r.Sy))
    DispatchRound([&] { ListRound(list, number, terminators, plain, typeLetter); });
  if (Counted(list)) --p.ListLevel;
  FinishSection();
  MoveTrailingMargin(block);
  PopBlockElement(tag);
  LeaveBlock(block);
}

void ParseListItem(uint8_t list, uint8_t item, int32_t number, const TSymbolSet& terminators, bool plain,
                   char typeLetter) {
  TParserState& p = Parser();
  TReaderState& r = Reader();
  TContainerLevel level;
  if (!MayOpen(level, terminators)) return;
  FinishSection();
  const std::string tag = item == LISy ? "li" : item == DDSy ? "dd" : "dt";
  PushElement(tag);
  TBlock* block = EnterBlock(CreateBlockLI(p.Document, PropStack->TopProp(), p.Cell, list, plain, typeLetter, number,
                                           p.ListLevel, Attributes));
  p.Section = NewSection(nullptr, true);
  TSection* first = p.Section;
  const int32_t tagPosition = r.TagPos;
  SkipSpaces();
  NextSymbol();
  const bool inList = list != LiAloneSy;
  while (!terminators.Has(r.Sy) && ItemTakes(r.Sy, inList)) DispatchRound([&] { ItemRound(terminators); });
  // An empty item keeps a line for its marker.
  if (p.Section == first && PositionCount(first) == 0) AppendChar(first, 0xA0, tagPosition);
  FinishSection();
  DropTrailingMargin(p.Cell);
  PopBlockElement(tag);
  LeaveBlock(block);
}
