// The document model as the styles, the shared types, the pictures and the tokenizer see it:
// the symbol numbering shared by the tokenizer, the parser and the model, the parser's property
// stack, and what the document root, the viewer and the text runs answer. The model's own units
// implement the declarations made here.
#pragma once

#include <cstdint>
#include <string>

#include "html/HtmlShared.h"

class TProperties;
class TSectionList;
class THtmlPageView;
class TFontObj;
class TStyleList;

// One numbering of start tags, end tags, attributes and special symbols.
enum Symb : uint8_t {
  HtmlSy = 0,
  TitleSy = 1,
  BodySy = 2,
  HeadSy = 3,
  PSy = 4,
  PEndSy = 5,
  BSy = 6,
  BEndSy = 7,
  ISy = 8,
  IEndSy = 9,
  HtmlEndSy = 10,
  TitleEndSy = 11,
  BodyEndSy = 12,
  HeadEndSy = 13,
  BRSy = 14,
  HeadingSy = 15,
  HeadingEndSy = 16,
  EmSy = 17,
  EmEndSy = 18,
  StrongSy = 19,
  StrongEndSy = 20,
  USy = 21,
  UEndSy = 22,
  HRSy = 23,
  CiteSy = 24,
  VarSy = 25,
  CiteEndSy = 26,
  VarEndSy = 27,
  BaseSy = 28,
  TTSy = 29,
  CodeSy = 30,
  KbdSy = 31,
  SampSy = 32,
  TTEndSy = 33,
  CodeEndSy = 34,
  KbdEndSy = 35,
  SampEndSy = 36,
  OLSy = 37,
  OLEndSy = 38,
  LISy = 39,
  ULSy = 40,
  ULEndSy = 41,
  DirSy = 42,
  DirEndSy = 43,
  MenuSy = 44,
  MenuEndSy = 45,
  DLSy = 46,
  DLEndSy = 47,
  DDSy = 48,
  DTSy = 49,
  AddressSy = 50,
  AddressEndSy = 51,
  BlockQuoteSy = 52,
  BlockQuoteEndSy = 53,
  PreSy = 54,
  PreEndSy = 55,
  ImageSy = 56,
  CenterSy = 57,
  CenterEndSy = 58,
  OtherAttribute = 59,
  ASy = 60,
  AEndSy = 61,
  HrefSy = 62,
  NameSy = 63,
  SrcSy = 64,
  AltSy = 65,
  AlignSy = 66,
  OtherChar = 67,
  OtherSy = 69,
  TextSy = 70,
  EofSy = 71,
  LinkSy = 72,
  BGColorSy = 73,
  BackgroundSy = 74,
  TableSy = 75,
  TableEndSy = 76,
  TDSy = 77,
  TDEndSy = 78,
  TRSy = 79,
  TREndSy = 80,
  THSy = 81,
  THEndSy = 82,
  ColSpanSy = 83,
  RowSpanSy = 84,
  BorderSy = 85,
  CellPaddingSy = 86,
  CellSpacingSy = 87,
  VAlignSy = 88,
  WidthSy = 89,
  CaptionSy = 90,
  CaptionEndSy = 91,
  StartSy = 92,
  ButtonSy = 93,
  InputSy = 94,
  ValueSy = 95,
  TypeSy = 96,
  CheckBoxSy = 97,
  RadioSy = 98,
  FormSy = 99,
  FormEndSy = 100,
  MethodSy = 101,
  ActionSy = 102,
  CheckedSy = 103,
  SizeSy = 104,
  MaxLengthSy = 105,
  TextAreaSy = 106,
  TextAreaEndSy = 107,
  ColsSy = 108,
  RowsSy = 109,
  SelectSy = 110,
  SelectEndSy = 111,
  OptionSy = 112,
  OptionEndSy = 113,
  SelectedSy = 114,
  MultipleSy = 115,
  FontSy = 116,
  FontEndSy = 117,
  ColorSy = 118,
  FaceSy = 119,
  BaseFontSy = 120,
  TranspSy = 121,
  SubSy = 122,
  SubEndSy = 123,
  SupSy = 124,
  SupEndSy = 125,
  ClearSy = 126,
  IsMapSy = 127,
  BigSy = 128,
  BigEndSy = 129,
  SmallSy = 130,
  SmallEndSy = 131,
  BorderColorSy = 132,
  MapSy = 133,
  MapEndSy = 134,
  AreaSy = 135,
  ShapeSy = 136,
  CoordsSy = 137,
  NoHrefSy = 138,
  UseMapSy = 139,
  HeightSy = 140,
  PlainSy = 141,
  FrameSetSy = 142,
  FrameSetEndSy = 143,
  FrameSy = 144,
  TargetSy = 145,
  NoFramesSy = 146,
  NoFramesEndSy = 147,
  NoResizeSy = 148,
  ScrollingSy = 149,
  PageSy = 150,
  HSpaceSy = 151,
  VSpaceSy = 152,
  ScriptSy = 153,
  ScriptEndSy = 154,
  LanguageSy = 155,
  DivSy = 156,
  DivEndSy = 157,
  SSy = 158,
  SEndSy = 159,
  StrikeSy = 160,
  StrikeEndSy = 161,
  FrameBorderSy = 162,
  MarginWidthSy = 163,
  MarginHeightSy = 164,
  BgSoundSy = 165,
  LoopSy = 166,
  OnClickSy = 167,
  WrapSy = 168,
  NoShadeSy = 169,
  MetaSy = 170,
  HttpEqSy = 171,
  ContentSy = 172,
  EncTypeSy = 173,
  VLinkSy = 174,
  OLinkSy = 175,
  ActiveSy = 176,
  PanelSy = 177,
  NoBrSy = 178,
  NoBrEndSy = 179,
  WbrSy = 180,
  ClassSy = 181,
  IDSy = 182,
  StyleSy = 183,
  StyleEndSy = 184,
  SpanSy = 185,
  SpanEndSy = 186,
  LiAloneSy = 187,
  RelSy = 188,
  RevSy = 189,
  NoWrapSy = 190,
  BorderColorLightSy = 191,
  BorderColorDarkSy = 192,
  CharSetSy = 193,
  RatioSy = 194,
  OnFocusSy = 195,
  OnBlurSy = 196,
  OnChangeSy = 197,
  ColSy = 198,
  ColGroupSy = 199,
  ColGroupEndSy = 200,
  TabIndexSy = 201,
  BGPropertiesSy = 202,
  DisabledSy = 203,
  TopMarginSy = 204,
  LeftMarginSy = 205,
  LabelSy = 206,
  LabelEndSy = 207,
  THeadSy = 208,
  TBodySy = 209,
  TFootSy = 210,
  THeadEndSy = 211,
  TBodyEndSy = 212,
  TFootEndSy = 213,
  ObjectSy = 214,
  ObjectEndSy = 215,
  ParamSy = 216,
  ReadonlySy = 217,
  EolSy = 218
};

// The parser's stack of element styles. Index 0 is the bottom set made from the document's
// defaults; the top is the set of the element being read. It owns its sets.
class TPropStack : public TFreeList {
 public:
  CLASS_INFO(TPropStack, TFreeList)
  TProperties* PropAt(int32_t index) const { return static_cast<TProperties*>(Items(index)); }
  TProperties* TopProp() const { return PropAt(Count() - 1); }
  void RemoveAt(int32_t index);
};

// The one stack of the run, made by the parser unit's initialisation.
extern TPropStack* PropStack;

// The parser's element styles (implemented with the parser): an element's set is pushed at its
// start tag, inheriting from the set below and combined with the document's style list, and
// removed at its end tag, after which the sets above it inherit again.
TProperties* PushElementProperties(const std::string& tag, const std::string& cls, const std::string& id,
                                   TProperties* inlineStyle, const std::string& title, const std::string& pseudo);
void PopElementProperties(const std::string& tag);
void PopProperties();
// Fills the parser's two seven-step font size tables from the document's base size.
void SetFontSizeTables(double baseSize);

// Answered by the document root: the document Y of a source position, 0 when it cannot place it.
int32_t SourcePositionToY(TSectionList* document, int32_t sourcePosition);
// Answered by the document root: whether it is the copy being printed, its background colour, and
// whether a monochrome printer prints in black.
bool DocumentPrinting(TSectionList* document);
uint32_t DocumentBackground(TSectionList* document);
bool DocumentPrintMonochromeBlack(TSectionList* document);
// Answered by the text runs: the link of a run, nullptr when it has none.
class TUrlTarget;
TUrlTarget* FontObjUrlTarget(TFontObj* run);
// Answered by the viewer: parsing has reached the percentage.
void ReportParseProgress(THtmlPageView* viewer, int32_t percent);
// Answered by the viewer: the code page the document's text is in.
void SetDocumentCodePage(THtmlPageView* viewer, int32_t codePage);
