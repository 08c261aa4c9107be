// Sets of the parser's symbols: what may stand inside a paragraph, a heading or a list item, and
// the elements that change the font of their text.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "html/HtmlSymbols.h"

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
// Of those, the elements that the end of the block they were opened in closes: a browser opens
// them again in no later block, as it does a B, an I or a FONT left open.
inline constexpr TSymbolSet EndWithTheirBlock = {CiteSy, VarSy, KbdSy, SampSy, SpanSy, LabelSy, SubSy, SupSy};
inline constexpr TSymbolSet SizeEnds = {SubEndSy, SupEndSy, BigEndSy, SmallEndSy};
// Inside PRE the monospace elements change nothing.
inline constexpr TSymbolSet Monospace = {TTSy, CodeSy, KbdSy, SampSy, TTEndSy, CodeEndSy, KbdEndSy, SampEndSy};
