// The reader and the tokenizer: bytes, characters, comments and declarations, character
// references, tags with their attributes, runs of text, include comments and character sets.
#include "html/HtmlParser/HtmlTokenizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "html/HtmlParser/HtmlSymbolSets.h"
#include "html/HtmlShared/HtmlCodePages.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Unicode.h"

// HtmlParserInitialization makes these three objects and HtmlParserFinalization frees them.
// CurrentCodePage and InitTokenizer allow for a null or empty PropStack, but the symbol reader
// uses Token and Attributes unchecked, so initialization must come before the first NextSymbol.
TPropStack* PropStack = nullptr;
TokenObj* Token = nullptr;
// ReadTag empties this list and fills it for the tag it is reading, while a run of text leaves it
// alone. Take what is needed from it before calling NextSymbol, as ParseMeta does.
TAttributeList* Attributes = nullptr;

namespace {

// ReadChar turns LF, CR LF and LF CR into a single CR, so code that works on the current character
// tests for CR to find a line end.
constexpr char CR = 13, LF = 10, TAB = 9;

struct TTagRow {
  const char* Name;
  uint8_t Start;
  uint8_t End;  // 0 for the rows without end tags
};

// The tags in their fixed order; the first 57 have end tags.
const TTagRow TagTable[] = {{"HTML", HtmlSy, HtmlEndSy},
                            {"TITLE", TitleSy, TitleEndSy},
                            {"BODY", BodySy, BodyEndSy},
                            {"HEAD", HeadSy, HeadEndSy},
                            {"B", BSy, BEndSy},
                            {"I", ISy, IEndSy},
                            {"H", HeadingSy, HeadingEndSy},
                            {"EM", EmSy, EmEndSy},
                            {"STRONG", StrongSy, StrongEndSy},
                            {"U", USy, UEndSy},
                            {"CITE", CiteSy, CiteEndSy},
                            {"VAR", VarSy, VarEndSy},
                            {"TT", TTSy, TTEndSy},
                            {"CODE", CodeSy, CodeEndSy},
                            {"KBD", KbdSy, KbdEndSy},
                            {"SAMP", SampSy, SampEndSy},
                            {"OL", OLSy, OLEndSy},
                            {"UL", ULSy, ULEndSy},
                            {"DIR", DirSy, DirEndSy},
                            {"MENU", MenuSy, MenuEndSy},
                            {"DL", DLSy, DLEndSy},
                            {"A", ASy, AEndSy},
                            {"ADDRESS", AddressSy, AddressEndSy},
                            {"BLOCKQUOTE", BlockQuoteSy, BlockQuoteEndSy},
                            {"PRE", PreSy, PreEndSy},
                            {"CENTER", CenterSy, CenterEndSy},
                            {"TABLE", TableSy, TableEndSy},
                            {"TD", TDSy, TDEndSy},
                            {"TH", THSy, THEndSy},
                            {"CAPTION", CaptionSy, CaptionEndSy},
                            {"FORM", FormSy, FormEndSy},
                            {"TEXTAREA", TextAreaSy, TextAreaEndSy},
                            {"SELECT", SelectSy, SelectEndSy},
                            {"OPTION", OptionSy, OptionEndSy},
                            {"FONT", FontSy, FontEndSy},
                            {"SUB", SubSy, SubEndSy},
                            {"SUP", SupSy, SupEndSy},
                            {"BIG", BigSy, BigEndSy},
                            {"SMALL", SmallSy, SmallEndSy},
                            {"P", PSy, PEndSy},
                            {"MAP", MapSy, MapEndSy},
                            {"FRAMESET", FrameSetSy, FrameSetEndSy},
                            {"NOFRAMES", NoFramesSy, NoFramesEndSy},
                            {"SCRIPT", ScriptSy, ScriptEndSy},
                            {"DIV", DivSy, DivEndSy},
                            {"S", SSy, SEndSy},
                            {"STRIKE", StrikeSy, StrikeEndSy},
                            {"TR", TRSy, TREndSy},
                            {"NOBR", NoBrSy, NoBrEndSy},
                            {"STYLE", StyleSy, StyleEndSy},
                            {"SPAN", SpanSy, SpanEndSy},
                            {"COLGROUP", ColGroupSy, ColGroupEndSy},
                            {"LABEL", LabelSy, LabelEndSy},
                            {"THEAD", THeadSy, THeadEndSy},
                            {"TBODY", TBodySy, TBodyEndSy},
                            {"TFOOT", TFootSy, TFootEndSy},
                            {"OBJECT", ObjectSy, ObjectEndSy},
                            {"LI", LISy, 0},
                            {"BR", BRSy, 0},
                            {"HR", HRSy, 0},
                            {"DD", DDSy, 0},
                            {"DT", DTSy, 0},
                            {"IMG", ImageSy, 0},
                            {"BASE", BaseSy, 0},
                            {"BUTTON", ButtonSy, 0},
                            {"INPUT", InputSy, 0},
                            {"SELECTED", SelectedSy, 0},
                            {"BASEFONT", BaseFontSy, 0},
                            {"AREA", AreaSy, 0},
                            {"FRAME", FrameSy, 0},
                            {"PAGE", PageSy, 0},
                            {"BGSOUND", BgSoundSy, 0},
                            {"WRAP", WrapSy, 0},
                            {"META", MetaSy, 0},
                            {"PANEL", PanelSy, 0},
                            {"WBR", WbrSy, 0},
                            {"LINK", LinkSy, 0},
                            {"COL", ColSy, 0},
                            {"PARAM", ParamSy, 0},
                            {"READONLY", ReadonlySy, 0}};
// EndTagName, MatchingEndSymbol and ReadTag rely on the literal 57 as the number of leading rows
// with an end tag. A new row with an end tag must go into that first part, and all three places
// and this count must change with it.
static_assert(std::size(TagTable) == 80);

struct TAttrRow {
  const char* Name;
  uint8_t Symbol;
};

// VALUE stands here twice with the same symbol; TNameIndex keeps the first row, so the second
// changes nothing. Some symbols, such as StyleSy, SpanSy and LabelSy, also stand in TagTable, so a
// symbol alone does not tell a tag from an attribute.
const TAttrRow AttributeTable[] = {{"HREF", HrefSy},
                                   {"NAME", NameSy},
                                   {"SRC", SrcSy},
                                   {"ALT", AltSy},
                                   {"ALIGN", AlignSy},
                                   {"TEXT", TextSy},
                                   {"BGCOLOR", BGColorSy},
                                   {"LINK", LinkSy},
                                   {"BACKGROUND", BackgroundSy},
                                   {"COLSPAN", ColSpanSy},
                                   {"ROWSPAN", RowSpanSy},
                                   {"BORDER", BorderSy},
                                   {"CELLPADDING", CellPaddingSy},
                                   {"CELLSPACING", CellSpacingSy},
                                   {"VALIGN", VAlignSy},
                                   {"WIDTH", WidthSy},
                                   {"START", StartSy},
                                   {"VALUE", ValueSy},
                                   {"TYPE", TypeSy},
                                   {"CHECKBOX", CheckBoxSy},
                                   {"RADIO", RadioSy},
                                   {"METHOD", MethodSy},
                                   {"ACTION", ActionSy},
                                   {"CHECKED", CheckedSy},
                                   {"SIZE", SizeSy},
                                   {"MAXLENGTH", MaxLengthSy},
                                   {"COLS", ColsSy},
                                   {"ROWS", RowsSy},
                                   {"MULTIPLE", MultipleSy},
                                   {"VALUE", ValueSy},
                                   {"SELECTED", SelectedSy},
                                   {"FACE", FaceSy},
                                   {"COLOR", ColorSy},
                                   {"TRANSP", TranspSy},
                                   {"CLEAR", ClearSy},
                                   {"ISMAP", IsMapSy},
                                   {"BORDERCOLOR", BorderColorSy},
                                   {"USEMAP", UseMapSy},
                                   {"SHAPE", ShapeSy},
                                   {"COORDS", CoordsSy},
                                   {"NOHREF", NoHrefSy},
                                   {"HEIGHT", HeightSy},
                                   {"PLAIN", PlainSy},
                                   {"TARGET", TargetSy},
                                   {"NORESIZE", NoResizeSy},
                                   {"SCROLLING", ScrollingSy},
                                   {"HSPACE", HSpaceSy},
                                   {"LANGUAGE", LanguageSy},
                                   {"FRAMEBORDER", FrameBorderSy},
                                   {"MARGINWIDTH", MarginWidthSy},
                                   {"MARGINHEIGHT", MarginHeightSy},
                                   {"LOOP", LoopSy},
                                   {"ONCLICK", OnClickSy},
                                   {"WRAP", WrapSy},
                                   {"NOSHADE", NoShadeSy},
                                   {"HTTP-EQUIV", HttpEqSy},
                                   {"CONTENT", ContentSy},
                                   {"ENCTYPE", EncTypeSy},
                                   {"VLINK", VLinkSy},
                                   {"OLINK", OLinkSy},
                                   {"ACTIVE", ActiveSy},
                                   {"VSPACE", VSpaceSy},
                                   {"CLASS", ClassSy},
                                   {"ID", IDSy},
                                   {"STYLE", StyleSy},
                                   {"REL", RelSy},
                                   {"REV", RevSy},
                                   {"NOWRAP", NoWrapSy},
                                   {"BORDERCOLORLIGHT", BorderColorLightSy},
                                   {"BORDERCOLORDARK", BorderColorDarkSy},
                                   {"CHARSET", CharSetSy},
                                   {"RATIO", RatioSy},
                                   {"TITLE", TitleSy},
                                   {"ONFOCUS", OnFocusSy},
                                   {"ONBLUR", OnBlurSy},
                                   {"ONCHANGE", OnChangeSy},
                                   {"SPAN", SpanSy},
                                   {"TABINDEX", TabIndexSy},
                                   {"BGPROPERTIES", BGPropertiesSy},
                                   {"DISABLED", DisabledSy},
                                   {"TOPMARGIN", TopMarginSy},
                                   {"LEFTMARGIN", LeftMarginSy},
                                   {"LABEL", LabelSy},
                                   {"READONLY", ReadonlySy}};
static_assert(std::size(AttributeTable) == 84);

// Names are case-sensitive: "Dagger" is 8225 and "dagger" is 8224. The table itself need not be
// sorted, since BuildEntityList sorts a copy.
struct TEntity {
  const char* Name;
  uint32_t Code;
};

// The named character references; "apos" is the typographic apostrophe.
const TEntity EntityTable[] = {
    {"AElig", 198},   {"Aacute", 193},   {"Acirc", 194},   {"Agrave", 192},  {"Alpha", 913},    {"Aring", 197},
    {"Atilde", 195},  {"Auml", 196},     {"Beta", 914},    {"Ccedil", 199},  {"Chi", 935},      {"Dagger", 8225},
    {"Delta", 916},   {"ETH", 208},      {"Eacute", 201},  {"Ecirc", 202},   {"Egrave", 200},   {"Epsilon", 917},
    {"Eta", 919},     {"Euml", 203},     {"Gamma", 915},   {"Iacute", 205},  {"Icirc", 206},    {"Igrave", 204},
    {"Iota", 921},    {"Iuml", 207},     {"Kappa", 922},   {"Lambda", 923},  {"Mu", 924},       {"Ntilde", 209},
    {"Nu", 925},      {"OElig", 338},    {"Oacute", 211},  {"Ocirc", 212},   {"Ograve", 210},   {"Omega", 937},
    {"Omicron", 927}, {"Oslash", 216},   {"Otilde", 213},  {"Ouml", 214},    {"Phi", 934},      {"Pi", 928},
    {"Prime", 8243},  {"Psi", 936},      {"Rho", 929},     {"Scaron", 352},  {"Sigma", 931},    {"THORN", 222},
    {"Tau", 932},     {"Theta", 920},    {"Uacute", 218},  {"Ucirc", 219},   {"Ugrave", 217},   {"Upsilon", 933},
    {"Uuml", 220},    {"Xi", 926},       {"Yacute", 221},  {"Yuml", 376},    {"Zeta", 918},     {"aacute", 225},
    {"acirc", 226},   {"acute", 180},    {"aelig", 230},   {"agrave", 224},  {"alefsym", 8501}, {"alpha", 945},
    {"amp", 38},      {"and", 8743},     {"ang", 8736},    {"aring", 229},   {"asymp", 8776},   {"atilde", 227},
    {"auml", 228},    {"bdquo", 8222},   {"beta", 946},    {"brvbar", 166},  {"bull", 8226},    {"cap", 8745},
    {"ccedil", 231},  {"cedil", 184},    {"cent", 162},    {"chi", 967},     {"circ", 710},     {"clubs", 9827},
    {"cong", 8773},   {"copy", 169},     {"crarr", 8629},  {"cup", 8746},    {"curren", 164},   {"dArr", 8659},
    {"dagger", 8224}, {"darr", 8595},    {"deg", 176},     {"delta", 948},   {"diams", 9830},   {"divide", 247},
    {"eacute", 233},  {"ecirc", 234},    {"egrave", 232},  {"empty", 8709},  {"emsp", 8195},    {"ensp", 8194},
    {"epsilon", 949}, {"equiv", 8801},   {"eta", 951},     {"eth", 240},     {"euml", 235},     {"euro", 8364},
    {"exist", 8707},  {"fnof", 402},     {"forall", 8704}, {"frac12", 189},  {"frac14", 188},   {"frac34", 190},
    {"frasl", 8260},  {"gamma", 947},    {"ge", 8805},     {"gt", 62},       {"hArr", 8660},    {"harr", 8596},
    {"hearts", 9829}, {"hellip", 8230},  {"iacute", 237},  {"icirc", 238},   {"iexcl", 161},    {"igrave", 236},
    {"image", 8465},  {"infin", 8734},   {"int", 8747},    {"iota", 953},    {"iquest", 191},   {"isin", 8712},
    {"iuml", 239},    {"kappa", 954},    {"lArr", 8656},   {"lambda", 955},  {"lang", 9001},    {"laquo", 171},
    {"larr", 8592},   {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},     {"lfloor", 8970},  {"lowast", 8727},
    {"loz", 9674},    {"lrm", 8206},     {"lsaquo", 8249}, {"lsquo", 8216},  {"lt", 60},        {"macr", 175},
    {"mdash", 8212},  {"micro", 181},    {"middot", 183},  {"minus", 8722},  {"mu", 956},       {"nabla", 8711},
    {"nbsp", 160},    {"ndash", 8211},   {"ne", 8800},     {"ni", 8715},     {"not", 172},      {"notin", 8713},
    {"nsub", 8836},   {"ntilde", 241},   {"nu", 957},      {"oacute", 243},  {"ocirc", 244},    {"oelig", 339},
    {"ograve", 242},  {"oline", 8254},   {"omega", 969},   {"omicron", 959}, {"oplus", 8853},   {"or", 8744},
    {"ordf", 170},    {"ordm", 186},     {"oslash", 248},  {"otilde", 245},  {"otimes", 8855},  {"ouml", 246},
    {"para", 182},    {"part", 8706},    {"permil", 8240}, {"perp", 8869},   {"phi", 966},      {"pi", 960},
    {"piv", 982},     {"plusmn", 177},   {"pound", 163},   {"prime", 8242},  {"prod", 8719},    {"prop", 8733},
    {"psi", 968},     {"quot", 34},      {"rArr", 8658},   {"radic", 8730},  {"rang", 9002},    {"raquo", 187},
    {"rarr", 8594},   {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},   {"reg", 174},      {"rfloor", 8971},
    {"rho", 961},     {"rlm", 8207},     {"rsaquo", 8250}, {"rsquo", 8217},  {"sbquo", 8218},   {"scaron", 353},
    {"sdot", 8901},   {"sect", 167},     {"shy", 173},     {"sigma", 963},   {"sigmaf", 962},   {"sim", 8764},
    {"spades", 9824}, {"sub", 8834},     {"sube", 8838},   {"sum", 8721},    {"sup", 8835},     {"sup1", 185},
    {"sup2", 178},    {"sup3", 179},     {"supe", 8839},   {"szlig", 223},   {"tau", 964},      {"there4", 8756},
    {"theta", 952},   {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},   {"tilde", 732},    {"times", 215},
    {"trade", 8482},  {"uArr", 8657},    {"uacute", 250},  {"uarr", 8593},   {"ucirc", 251},    {"ugrave", 249},
    {"uml", 168},     {"upsih", 978},    {"upsilon", 965}, {"uuml", 252},    {"weierp", 8472},  {"xi", 958},
    {"yacute", 253},  {"yen", 165},      {"yuml", 255},    {"zeta", 950},    {"zwj", 8205},     {"zwnj", 8204},
    {"apos", 8217}};
static_assert(std::size(EntityTable) == 253);

// Sorted copy of EntityTable, built on first need and freed by HtmlParserFinalization. A lookup
// after that builds it again.
std::vector<TEntity>* GEntities = nullptr;

// The names of a table, each with the first row that holds it, in an open-addressed table: every
// tag and attribute of a page is looked up, and a name read into a buffer is found without
// building a string or hashing it through the library.
class TNameIndex {
 public:
  template <typename Row, size_t N>
  explicit TNameIndex(const Row (&rows)[N]) {
    // At most 128 names in 256 slots leaves free slots in the table, and Find needs one to stop at
    // when a name is missing. The same limit keeps i within FNames.
    static_assert(N <= Slots / 2, "the table stays at most half full");
    FSlots.fill(-1);
    for (size_t i = 0; i < N; ++i) {
      FNames[i] = rows[i].Name;
      // Linear probing: from its hashed slot a name moves on, wrapping at the end, until it meets
      // a free slot or a slot already holding the same name.
      size_t slot = Hash(FNames[i]);
      while (FSlots[slot] >= 0 && FNames[FSlots[slot]] != FNames[i]) slot = (slot + 1) % Slots;
      if (FSlots[slot] < 0) FSlots[slot] = static_cast<int16_t>(i);  // the first row stays
    }
  }
  // The first row of the name, -1 for none.
  int32_t Find(std::string_view name) const {
    // Follows the same probe path as the constructor. A free slot holds -1, and that value is
    // itself the answer for an unknown name. Nothing may ever be removed from the table, since a
    // gap would cut the path to names placed behind it.
    for (size_t slot = Hash(name);; slot = (slot + 1) % Slots) {
      const int16_t row = FSlots[slot];
      if (row < 0 || FNames[row] == name) return row;
    }
  }

 private:
  static constexpr size_t Slots = 256;
  static size_t Hash(std::string_view name) {
    uint32_t h = static_cast<uint32_t>(name.size());
    for (char c : name) h = h * 33 + static_cast<uint8_t>(c);
    // Folds the higher bits into the low byte that picks the slot. For "TD" h starts at the length
    // 2, becomes 2*33+84 = 150, then 150*33+68 = 5018; 5018 ^ 19 is 4993, and 4993 % 256 gives
    // slot 137.
    return (h ^ (h >> 8)) % Slots;
  }
  std::array<int16_t, Slots> FSlots;
  // Views of the rows' own strings, not copies, so the table given to the constructor must outlive
  // the index. The tables used here hold string literals.
  std::array<std::string_view, Slots / 2> FNames;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that IsHexDigit has accepted. Setting bit 0x20 makes a letter lower case:
// 'B' (66) becomes 98, and 98 - 97 + 10 = 11.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
// Changes ASCII letters alone, so bytes above 127, which may be halves of a double-byte character,
// pass through unaltered.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// Plain char may be signed, in which case a byte such as 0x82 would compare as negative. Range
// tests like "below 9" therefore go through this conversion.
uint8_t Byte(char c) { return static_cast<uint8_t>(c); }

}  // namespace

// ---- reading bytes and characters ----

char ReadSourceByte() {
  // Gives raw bytes, first from pending include text and then from the document. The result 0
  // means the end of the input, but a zero byte standing in the document looks the same to the
  // callers.
  TReaderState& r = Reader();
  for (;;) {
    if (r.InputMode == 2) {
      if (r.IncludePos < r.IncludeText.size()) return r.IncludeText[r.IncludePos++];
      // The include text is used up, so the reader returns to the mode saved by
      // ProcessIncludeComment and tries again. The caller sees no break between the last inserted
      // byte and the document byte after the comment.
      r.IncludeText.clear();
      r.IncludePos = 0;
      r.InputMode = r.SavedMode;
      continue;
    }
    if (r.DocPos >= r.Doc.size()) return 0;
    // Include text returns above this line, so inserted characters leave SourcePos at the document
    // byte where the include comment ended.
    ++r.SourcePos;
    char c = r.Doc[r.DocPos++];
    // BytesRead is counted as part of this condition, so it stands still during the prescan or
    // without a viewer. With a ProgressShare of 50, byte 8192 of a 16384-byte document reports 50
    // * 8192 / 16384 = 25.
    if (!r.Prescan && r.Viewer && !r.Doc.empty() && ++r.BytesRead % 4096 == 0)
      ReportProgress(r.Viewer,
                     static_cast<int32_t>(r.ProgressShare * r.BytesRead / static_cast<int64_t>(r.Doc.size())));
    return c;
  }
}

TReaderMark MarkReader() {
  // Remembers a place in the document for ResetReader. The include text is not part of the mark,
  // which is why ResetReader refuses marks taken or used outside mode 1.
  const TReaderState& r = Reader();
  return {r.DocPos, r.SourcePos, r.LineEnd, r.InputMode, r.Ch, r.UpperCh};
}

// Goes back to the start of the same document and ends the prescan. The document and its
// conversion flags stay, and so does the old current character, so the caller must read a
// character before looking at Ch.
void RewindReader(int32_t sourcePosition) {
  TReaderState& r = Reader();
  r.SourcePos = sourcePosition;
  r.DocPos = 0;
  r.Prescan = false;
  r.InComment = false;
  r.LineEnd = 0;
  r.InputMode = 1;
  r.IncludeText.clear();
  r.IncludePos = 0;
  r.BytesRead = 0;
  r.DroppedTables = 0;
}

// Returns false and changes nothing unless both the mark and the reader are in the document itself
// (mode 1). The progress count is not put back, so bytes read again count again.
bool ResetReader(const TReaderMark& mark) {
  TReaderState& r = Reader();
  if (mark.InputMode != 1 || r.InputMode != 1) return false;
  r.DocPos = mark.DocPos;
  r.SourcePos = mark.SourcePos;
  r.LineEnd = mark.LineEnd;
  r.Ch = mark.Ch;
  r.UpperCh = mark.UpperCh;
  return true;
}

char PeekSourceByte() {
  // Shows the byte that ReadSourceByte would deliver next without taking it, looking past used-up
  // include text into the document. It is raw: line ends and tabs are not yet folded as ReadChar
  // folds them. At the end it gives 0.
  TReaderState& r = Reader();
  if (r.InputMode == 2 && r.IncludePos < r.IncludeText.size()) return r.IncludeText[r.IncludePos];
  if (r.InputMode == 2 && r.SavedMode == 2) return 0;
  return r.DocPos < r.Doc.size() ? r.Doc[r.DocPos] : 0;
}

namespace {

// A byte that ReadChar takes as it stands: no line end, tab or zero byte.
bool IsPlainByte(char c) { return c != 0 && c != CR && c != LF && c != TAB; }

// Takes count plain bytes of the document as ReadChar would one by one, the last becoming the
// current character; the caller has checked them and that no progress falls among them.
void TakePlainBytes(TReaderState& r, size_t count) {
  // Count must be at least 1, because the new current character is taken from the byte just before
  // the advanced DocPos.
  r.DocPos += count;
  r.SourcePos += static_cast<int32_t>(count);
  if (!r.Prescan && r.Viewer) r.BytesRead += static_cast<int64_t>(count);
  r.LineEnd = 0;
  r.Ch = r.Doc[r.DocPos - 1];
  r.UpperCh = Upper(r.Ch);
}

// How many bytes from the reader's place in the document may be taken at once without passing
// a progress report.
size_t PlainRoom(const TReaderState& r) {
  size_t room = r.Doc.size() - r.DocPos;
  // Stops one byte short of a report, so that the reporting byte goes through ReadSourceByte. With
  // BytesRead at 4090 the room is 5, which brings the count to 4095; at 4095 the room is 0.
  if (!r.Prescan && r.Viewer) room = std::min<size_t>(room, 4095 - static_cast<uint64_t>(r.BytesRead) % 4096);
  return r.InputMode == 1 ? room : 0;
}

}  // namespace

namespace {

// Takes the next byte of the document as ReadChar would when it is plain, or a line feed that
// ends a line by itself; false (and nothing read) otherwise. With tagsToo false a "<" that may
// begin a server block, comment or declaration is left for NextChar's own reading. The state is
// read into locals first: a store to a character may alias anything, so reading the state as
// it is stored would load it again.
bool TakeSimpleByte(TReaderState& r, bool tagsToo) {
  const size_t pos = r.DocPos;
  const size_t size = r.Doc.size();
  if (r.InputMode != 1 || pos >= size) return false;
  const char* doc = r.Doc.data();
  const char c = doc[pos];
  // A line feed right after a carriage return (LineEnd 1) is the second half of one line end. It
  // is left to ReadChar, which drops it.
  const bool lineFeed = c == LF && r.LineEnd != 1;
  if (!IsPlainByte(c) && !lineFeed) return false;
  // A "<" that is the last byte of the document is also left to the slow path, as there is no
  // following byte to judge it by. Inside a script "<" is an ordinary character.
  if (c == '<' && !tagsToo && !r.InScript && (pos + 1 >= size || doc[pos + 1] == '%' || doc[pos + 1] == '!'))
    return false;
  if (!r.Prescan && r.Viewer) {
    const int64_t read = r.BytesRead + 1;
    // This byte would complete a block of 4096, so it is refused before anything is stored, and
    // ReadSourceByte then reads it and sends the report.
    if (static_cast<uint64_t>(read) % 4096 == 0) return false;
    r.BytesRead = read;
  }
  r.DocPos = pos + 1;
  ++r.SourcePos;
  r.LineEnd = lineFeed ? 2 : 0;
  r.Ch = lineFeed ? CR : c;
  r.UpperCh = lineFeed ? CR : Upper(c);
  return true;
}

}  // namespace

// Makes the next character current without looking for markup. Code inside comments, declarations
// and server blocks must use this rather than NextChar, which would start skipping a comment
// within them.
void ReadChar() {
  TReaderState& r = Reader();
  if (TakeSimpleByte(r, true)) return;
  char c = ReadSourceByte();
  // LineEnd holds 1 after a CR and 2 after an LF, so the other half of a pair is dropped once. In
  // CR LF CR LF the first LF is passed over and the second CR sets LineEnd to 1 again, giving two
  // line ends in all.
  if ((c == LF && r.LineEnd == 1) || (c == CR && r.LineEnd == 2)) c = ReadSourceByte();
  if (c == LF) {
    c = CR;
    r.LineEnd = 2;
  } else if (c == CR) {
    r.LineEnd = 1;
  } else if (c == TAB) {
    // The tab is delivered as a blank; LineEnd alone still tells that it was a tab.
    r.LineEnd = TabReadAsBlank;
    c = ' ';
  } else {
    r.LineEnd = 0;
  }
  r.Ch = c;
  r.UpperCh = Upper(c);
  // Running out of input inside a comment is an error. The flag is cleared before the throw, so a
  // caller that catches it can read on without the same error being thrown again.
  if (c == 0 && r.InComment) {
    r.InComment = false;
    throw EParseError("Open Comment at End of HTML File");
  }
}

namespace {

void ProcessIncludeComment();

// Reads up to and including "%>", or to the end.
void SkipServerBlock() {
  TReaderState& r = Reader();
  // Entered with the opening "%" as the current character. Because last starts at 0, that "%"
  // cannot serve as the closing one, so "<%>" does not end the block.
  char last = 0;
  do {
    ReadChar();
    if (last == '%' && r.Ch == '>') return;
    last = r.Ch;
  } while (r.Ch != 0);
}

}  // namespace

namespace {

// The rest of NextChar, apart so that its simple road saves no registers for it.
[[gnu::noinline]] void ReadCharSkippingMarkup() {
  // Each turn reads one character and returns it unless it opens a server block, comment or
  // declaration. These are read through and the loop goes on, so several in a row disappear
  // together and "a<!-- x -->b" is read as "ab".
  TReaderState& r = Reader();
  for (;;) {
    ReadChar();
    if (r.InScript || r.Ch != '<') return;
    char next = PeekSourceByte();
    if (next == '%') {
      ReadChar();
      SkipServerBlock();
      continue;
    }
    if (next != '!') return;
    ReadChar();  // "!"
    if (PeekSourceByte() != '-') {
      SkipDeclaration();
      continue;
    }
    ReadChar();
    // A comment needs both hyphens. With one, as in "<!-x>", the markup counts as a declaration
    // and ends at the first ">".
    if (r.Ch != '-' || PeekSourceByte() != '-') {
      SkipDeclaration();
      continue;
    }
    ReadChar();
    // Must be set before the comment's text is read, since it is what makes ReadChar throw at the
    // end of the input.
    r.InComment = true;
    if (r.OnInclude && PeekSourceByte() == '#')
      ProcessIncludeComment();
    else
      SkipComment();
  }
}

}  // namespace

// The usual step of the tokenizer: the next character with comments, declarations and server
// blocks already removed. The short path takes almost any byte in place, and the rest falls to
// ReadCharSkippingMarkup.
void NextChar() {
  if (!TakeSimpleByte(Reader(), false)) ReadCharSkippingMarkup();
}

namespace {

// Reads on while keep holds for the current character, handing each kept one to take and moving
// on as NextChar does. The plain bytes that follow in the document (no line end, tab, "<" or
// progress report among them) are looked at in place and taken in one step, since NextChar would
// only take them one by one.
template <typename Keep, typename Take>
void ReadWhile(Keep keep, Take take) {
  TReaderState& r = Reader();
  // keep must refuse 0, since NextChar goes on giving 0 at the end of the input and the loop would
  // not stop. keep and take run strictly in turn for each byte, which lets ReadTag's test depend
  // on the length that its take has just changed.
  while (keep(r.Ch)) {
    take(r.Ch);
    const size_t room = PlainRoom(r);
    const char* next = r.Doc.data() + r.DocPos;
    size_t run = 0;
    while (run < room && IsPlainByte(next[run]) && next[run] != '<' && keep(next[run])) take(next[run++]);
    if (run > 0) TakePlainBytes(r, run);
    // Reads the byte that stopped the run the ordinary way, so a comment, line end or progress
    // report there is dealt with before keep judges the next character.
    NextChar();
  }
}

bool IsSpace(char c) { return c == ' ' || c == TAB || c == CR; }

// Closes a comment, beginning with the current character.
void SkipCommentRest() {
  TReaderState& r = Reader();
  // A declaration read inside an include comment's parameters ends its own "comment" state;
  // this one is still open, so the end of the input must be reported rather than read for ever.
  r.InComment = true;
  // A comment ends at two or more hyphens, then optional blanks or line ends, an optional "!" and
  // ">". Anything else sends the search on, so "a -- b -->" closes at the second pair. The ">"
  // stays the current character for the caller to step over.
  for (;;) {
    while (r.Ch != '-') ReadChar();
    ReadChar();
    if (r.Ch != '-') continue;
    while (r.Ch == '-') ReadChar();
    while (r.Ch == ' ' || r.Ch == CR) ReadChar();
    if (r.Ch == '!') ReadChar();
    if (r.Ch == '>') break;
  }
  r.InComment = false;
}

}  // namespace

void SkipComment() {
  // The current character is still the second "-" of "<!--". Stepping past it keeps it from
  // counting towards the end, so "<!-->" leaves the comment open.
  ReadChar();
  SkipCommentRest();
}

void SkipDeclaration() {
  TReaderState& r = Reader();
  // Ends at the first ">", even one inside quotes, and leaves it as the current character. The end
  // of the input also stops it.
  do ReadChar();
  while (r.Ch != '>' && r.Ch != 0);
  r.InComment = false;
}

void SkipSpaces() {
  // Moves on with NextChar, so a comment standing between the blanks of a tag is passed over along
  // with them.
  if (IsSpace(Reader().Ch)) ReadWhile(IsSpace, [](char) {});
}

int32_t CurrentCodePage() {
  return PropStack && PropStack->Count() > 0 ? PropStack->TopProp()->CodePage : SystemCodePage;
}

// ---- entities ----

void BuildEntityList() {
  // The order must be that of strcmp, because LookupEntity searches with the same comparison.
  // Upper case sorts before lower case there, and "apos", last in the table, moves to its place
  // among the names in "a".
  if (GEntities) return;
  GEntities = new std::vector<TEntity>(std::begin(EntityTable), std::end(EntityTable));
  std::sort(GEntities->begin(), GEntities->end(),
            [](const TEntity& a, const TEntity& b) { return std::strcmp(a.Name, b.Name) < 0; });
}

bool LookupEntity(const std::string& name, uint32_t& code) {
  BuildEntityList();
  auto it = std::lower_bound(GEntities->begin(), GEntities->end(), name,
                             [](const TEntity& e, const std::string& n) { return std::strcmp(e.Name, n.c_str()) < 0; });
  // lower_bound gives the first name not below the one sought, so equality still has to be
  // checked. An empty or unknown name returns false and leaves code untouched.
  if (it == GEntities->end() || name != it->Name) return false;
  code = it->Code;
  return true;
}

namespace {

// The UTF-16 units of a code point; one beyond the basic plane takes two, one beyond Unicode
// keeps its low 16 bits.
std::u16string CodeToUnits(uint32_t code) {
  std::u16string units;
  // 0x1F600 gives the two units D83D DE00, while 0x110041 lies beyond 0x10FFFF and is cut to
  // 0x0041.
  AppendUtf16(units, code <= 0x10FFFF ? code : code & 0xFFFF);
  return units;
}

void AddEntityChar(TokenObj& token, uint32_t code, bool named, int32_t codePage, int32_t position) {
  if (code == TAB) code = ' ';
  // Codes below 32 show as "?", line feeds and carriage returns included. A tab has already become
  // a blank on the line before.
  if (code < 32) code = '?';
  // Pages write numeric references in this range meaning bytes of their code page, not Unicode
  // control characters. "&#150;" under code page 1252 becomes the en dash U+2013.
  if (!named && code >= 127 && code <= 159) {
    std::string byte(1, static_cast<char>(code));
    for (char16_t u : AnsiToWide(codePage, byte)) token.AddUnicodeChar(u, position);
    return;
  }
  for (char16_t u : CodeToUnits(code)) token.AddUnicodeChar(u, position);
}

// Reads a numeric reference after "&#" into code; false when no digit follows.
bool ReadNumber(uint32_t& code, std::string* raw) {
  TReaderState& r = Reader();
  bool hex = r.Ch == 'x' || r.Ch == 'X';
  if (hex) {
    char x = r.Ch;
    // Nothing is consumed when "x" has no hex digit after it. The current character is then still
    // the "x", and ReadTextEntity counts on that when it adds it as text.
    if (!IsHexDigit(PeekSourceByte())) return false;
    NextChar();
    if (raw) *raw += x;
  } else if (!IsDigit(r.Ch)) {
    return false;
  }
  uint64_t n = 0;
  while (hex ? IsHexDigit(r.Ch) : IsDigit(r.Ch)) {
    // The mask after every digit keeps the low 32 bits, so a number of any length fits: 4294967361
    // is 2^32 + 65 and comes out as 65.
    n = (n * (hex ? 16 : 10) + static_cast<uint64_t>(hex ? HexValue(r.Ch) : r.Ch - '0')) & 0xFFFFFFFFu;
    if (raw) *raw += r.Ch;
    NextChar();
  }
  code = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

void ReadTextEntity(TokenObj& token, int32_t codePage) {
  TReaderState& r = Reader();
  int32_t position = r.SourcePos;
  NextChar();  // past "&"
  if (r.Ch == '#') {
    NextChar();
    uint32_t code;
    char x = r.Ch;
    bool hex = x == 'x' || x == 'X';
    if (ReadNumber(code, nullptr)) {
      AddEntityChar(token, code, false, codePage, position);
      if (r.Ch == ';') NextChar();
    } else {
      token.AddUnicodeChar(u'&', position);
      if (hex) {
        token.AddUnicodeChar(static_cast<char16_t>(x), r.SourcePos);
        NextChar();
      }
    }
    return;
  }
  std::string name;
  // An unknown name must go back into the text as it was written, so the source position of each
  // letter is kept beside it.
  std::vector<int32_t> positions;
  while ((IsLetter(r.Ch) || IsDigit(r.Ch)) && name.size() < 11) {
    name += r.Ch;
    positions.push_back(r.SourcePos);
    NextChar();
  }
  uint32_t code;
  if (LookupEntity(name, code)) {
    AddEntityChar(token, code, true, codePage, position);
    if (r.Ch == ';') NextChar();
    return;
  }
  token.AddUnicodeChar(u'&', position);
  for (size_t i = 0; i < name.size(); ++i) token.AddUnicodeChar(static_cast<char16_t>(Byte(name[i])), positions[i]);
}

std::string ReadValueEntity(int32_t codePage) {
  // The counterpart of ReadTextEntity for attribute values: it returns bytes in the given code
  // page instead of filling a token. What it cannot resolve comes back as read, and the character
  // after the reference is current on return.
  TReaderState& r = Reader();
  std::string raw = "&";
  NextChar();
  if (r.Ch == '#') {
    raw += '#';
    NextChar();
    uint32_t code;
    if (!ReadNumber(code, &raw)) return raw;
    if (r.Ch == ';') NextChar();
    return EntityToAnsi(code, false, codePage);
  }
  std::string name;
  while ((IsLetter(r.Ch) || IsDigit(r.Ch)) && name.size() < 11) {
    name += r.Ch;
    NextChar();
  }
  raw += name;
  uint32_t code;
  if (!LookupEntity(name, code)) return raw;
  if (r.Ch == ';') {
    NextChar();
  } else if (code > 255) {
    return raw;  // only the Latin-1 names work without ";"
  }
  return EntityToAnsi(code, true, codePage);
}

// Follows the rules of AddEntityChar, but for byte text: a numeric code from 127 to 159 is already
// a byte of the code page and is returned as it is, so 150 gives the byte 0x96.
std::string EntityToAnsi(uint32_t code, bool named, int32_t codePage) {
  if (code == TAB) return " ";
  if (code < 32) return "?";
  if (!named && code >= 127 && code <= 159) return std::string(1, static_cast<char>(code));
  return WideToAnsi(codePage, CodeToUnits(code));
}

// ---- tags and attributes ----

std::string StartTagName(uint8_t symbol) {
  for (const TTagRow& row : TagTable)
    if (row.Start == symbol) return LowerCase(row.Name);
  return "";
}

std::string EndTagName(uint8_t symbol) {
  // Stops at the rows that have end tags. The later rows all hold 0 as their End, which is no
  // symbol of an end tag.
  for (size_t i = 0; i < 57; ++i)
    if (TagTable[i].End == symbol) return LowerCase(TagTable[i].Name);
  return "";
}

bool MatchingEndSymbol(uint8_t symbol, uint8_t& endSymbol) {
  for (size_t i = 0; i < 57; ++i) {
    if (TagTable[i].Start == symbol) {
      endSymbol = TagTable[i].End;
      return true;
    }
  }
  // For elements without an end tag, such as LI or BR, endSymbol keeps whatever the caller had in
  // it.
  return false;
}

namespace {

// The leading decimal number of a value, rounded; 0 when it does not start like one.
int32_t LeadingInteger(std::string text) {
  text = Trim(text);
  size_t pct = text.find('%');
  if (pct != std::string::npos && pct == text.size() - 1) text.pop_back();
  if (text.empty() || !(text[0] == '+' || text[0] == '-' || text[0] == '.' || IsDigit(text[0]))) return 0;
  // The number is marked out by hand so that strtod sees nothing but plain decimals. "0x10" is cut
  // to "0" and "12px" to "12", where strtod alone could read the first as hexadecimal.
  size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  // An exponent counts when digits follow it: "1e2" is 100, while "2em" stops before the "e" and
  // gives 2.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  double v = std::strtod(text.substr(0, i).c_str(), nullptr);
  // A number too large for a double, such as "1e999", gives 0. Finite ones are clamped before the
  // conversion, since converting a double outside the int32_t range is undefined. Under the
  // default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Expects the opening quote as the current character and returns with the character after the
// closing one. Line ends are dropped unless keepLineEnds is set, so an address broken over two
// lines is joined. A missing closing quote makes the value run to the end of the input.
std::string ReadQuotedValue(bool keepLineEnds) {
  TReaderState& r = Reader();
  char quote = r.Ch;
  std::string text;
  NextChar();
  while (r.Ch != quote && r.Ch != 0) {
    if (r.Ch == CR) {
      if (keepLineEnds) text += "\r\n";
      NextChar();
    } else if (r.Ch == '&') {
      // ReadValueEntity has already moved past the reference, so no NextChar follows here.
      text += ReadValueEntity(SystemCodePage);
    } else {
      ReadWhile([quote](char c) { return c != quote && c != 0 && c != CR && c != '&'; }, [&](char c) { text += c; });
    }
  }
  if (r.Ch == quote) NextChar();
  return text;
}

std::string ReadNumericValue() {
  TReaderState& r = Reader();
  std::string text(1, r.Ch);
  NextChar();
  // "%" ends the number and is left for ReadAttribute. With the blanks skipped at the end of this
  // method, "50 %" is thereby put together as "50%".
  auto inValue = [](char c) { return c != ' ' && c != TAB && c != CR && c != '%' && c != '>' && c != 0; };
  while (inValue(r.Ch)) {
    if (r.Ch == '&')
      text += ReadValueEntity(CurrentCodePage());
    else
      ReadWhile([&](char c) { return inValue(c) && c != '&'; }, [&](char c) { text += c; });
  }
  SkipSpaces();
  return text;
}

std::string ReadBareValue() {
  TReaderState& r = Reader();
  std::string text;
  // Only a blank, a line end, ">" or the end of the input closes the value, so a "/" belongs to
  // it: HREF=x/ followed by ">" gives "x/".
  auto inValue = [](char c) { return c != ' ' && c != TAB && c != CR && c != '>' && c != 0; };
  while (inValue(r.Ch)) {
    if (r.Ch == '&')
      text += ReadValueEntity(CurrentCodePage());
    else
      ReadWhile([&](char c) { return inValue(c) && c != '&'; }, [&](char c) { text += c; });
  }
  return text;
}

bool ReadAttribute() {
  TReaderState& r = Reader();
  uint8_t symbol = OtherAttribute;
  SkipSpaces();
  // Anything but a letter ends the attributes of the tag. ReadTag then skips to ">", so in "<BR /
  // CLEAR=all>" the slash ends the list and CLEAR is not read.
  if (!IsLetter(r.Ch)) return false;
  std::string name;
  ReadWhile([](char c) { return IsLetter(c) || IsDigit(c) || c == '-'; }, [&](char c) { name += Upper(c); });
  static const TNameIndex attributes(AttributeTable);
  // An unknown name keeps the symbol OtherAttribute and is still added to the list with its name
  // and text.
  if (int32_t row = attributes.Find(name); row >= 0) symbol = AttributeTable[row].Symbol;
  SkipSpaces();
  std::string text;
  // BORDER counts as 1 when it stands alone or has an unquoted value that does not start with a
  // sign or digit. "BORDER=0" still gives 0, because the numeric and quoted branches replace this
  // default.
  int32_t value = symbol == BorderSy ? 1 : 0;
  if (r.Ch == '=') {
    NextChar();
    SkipSpaces();
    if (r.Ch == '"' || r.Ch == '\'') {
      text = ReadQuotedValue(symbol == TitleSy || symbol == AltSy);
      value = LeadingInteger(text);
    } else if (r.Ch == '+' || r.Ch == '-' || IsDigit(r.Ch)) {
      text = ReadNumericValue();
      value = LeadingInteger(text);
      if (r.Ch == '%') {
        text += '%';
        NextChar();
      }
    } else {
      text = ReadBareValue();
    }
  }
  // The prescan goes over the same attributes, so IDs are recorded in the main reading alone.
  // Names are stored in upper case, and the position is the one reached after the value.
  if (symbol == IDSy && !text.empty() && !r.Prescan && r.IDList) r.IDList->AddChPosObject(UpperCase(text), r.SourcePos);
  Attributes->Add(symbol, name, value, text, CurrentCodePage());
  return true;
}

}  // namespace

bool ReadTag() {
  TReaderState& r = Reader();
  if (r.Ch != '<') return false;
  r.TagPos = r.SourcePos;
  NextChar();
  bool endTag = r.Ch == '/';
  if (endTag) {
    NextChar();
  } else if (r.Ch != '?' && !IsLetter(r.Ch)) {
    // A "<" not followed by a letter, "/" or "?" is text, as in "a < b". The character after it
    // stays current and begins the next symbol.
    r.Sy = TextSy;
    Token->AddUnicodeChar(u'<', r.TagPos);
    return true;
  }
  r.Sy = OtherSy;
  // The name as far as 255 characters; the rest is read and left out.
  char name[255];
  size_t length = 0;
  auto nameChar = [&](char ch) {
    const char c = Upper(ch);
    if (!(c == '/' || IsDigit(c) || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    if (c == '/' && length > 0) return false;
    // Stops a heading's name before its level: "H2" is looked up as "H" and the "2" is read below
    // as HeadingLevel. "H7" does not stop here and ends up as an unknown tag.
    return !(length == 1 && name[0] == 'H' && c >= '1' && c <= '6');
  };
  ReadWhile(nameChar, [&](char ch) {
    if (length < sizeof name) name[length++] = Upper(ch);
  });
  static const TNameIndex tags(TagTable);
  if (int32_t row = tags.Find(std::string_view(name, length)); row >= 0) {
    if (!endTag)
      r.Sy = TagTable[row].Start;
    else if (row < 57)
      r.Sy = TagTable[row].End;
  }
  SkipSpaces();
  r.HeadingLevel = 0;
  if ((r.Sy == HeadingSy || r.Sy == HeadingEndSy) && r.Ch >= '1' && r.Ch <= '6') {
    r.HeadingLevel = r.Ch - '0';
    NextChar();
  }
  // The old attributes go just before the new ones are read. This runs for end tags and unknown
  // tags too, so none of them shows the attributes of an earlier tag.
  Attributes->Clear();
  while (ReadAttribute()) {
  }
  while (r.Ch != '>' && r.Ch != 0) NextChar();
  // SCRIPT and STYLE content readers start on the ">"; TEXTAREA content is read as it stands, so
  // a comment right after the tag is not skipped.
  if (r.Ch == '>' && r.Sy == TextAreaSy)
    ReadChar();
  else if (r.Ch == '>' && r.Sy != ScriptSy && r.Sy != StyleSy)
    NextChar();
  return true;
}

// Reads up to the next "<", control byte below 9 or end of the input. During the prescan it goes
// over the same characters but adds nothing to the token.
bool ReadText() {
  TReaderState& r = Reader();
  r.Sy = TextSy;
  int32_t codePage = CurrentCodePage();
  if (Byte(r.Ch) < 9 || r.Ch == '<') return false;
  // One collection serves every run of the parse (one parse runs at a time).
  static TCharCollection bytes;
  while (Byte(r.Ch) >= 9 && r.Ch != '<') {
    if (r.Ch == '&') {
      if (r.Prescan)
        NextChar();
      else
        ReadTextEntity(*Token, codePage);
    } else if (r.Ch == ' ' || r.Ch == TAB || r.Ch == LF || r.Ch == CR) {
      if (!r.Prescan) Token->AddUnicodeChar(u' ', r.SourcePos);
      // The blank added above stands for the whole run of blanks, tabs and line ends. A comment
      // within the run is skipped by NextChar and does not start a second blank.
      ReadWhile([](char c) { return c == ' ' || c == TAB || c == LF || c == CR; }, [](char) {});
    } else {
      bytes.Clear();
      auto inRun = [](char c) {
        return Byte(c) >= 9 && c != '<' && c != '&' && c != ' ' && c != TAB && c != LF && c != CR;
      };
      while (inRun(r.Ch)) {
        // The rest of the run that stands in the document is taken at once; its last byte is
        // the current character then, and the byte after it is read as usual.
        const size_t room = PlainRoom(r);
        size_t run = 0;
        while (run < room && inRun(r.Doc[r.DocPos + run])) ++run;
        // Nothing can be taken in place: the run ends here, the input is include text, or a
        // progress report is due. The current character is stored and the next read as usual,
        // which ensures that the loop moves on.
        if (run == 0) {
          if (!r.Prescan) bytes.Add(Byte(r.Ch), r.SourcePos);
          NextChar();
          continue;
        }
        if (!r.Prescan) {
          // The current character is the byte before the run when it was read from the document.
          if (r.DocPos > 0 && r.Doc[r.DocPos - 1] == r.Ch) {
            // The run is shifted by one: it starts with the current character and leaves out the
            // last byte taken. For "abc d" with "a" current, run is 2, "ab" is added and "c"
            // becomes current; the next turn adds "c".
            bytes.AddRun(std::string_view(r.Doc).substr(r.DocPos - 1, run), r.SourcePos);
          } else {
            bytes.Add(Byte(r.Ch), r.SourcePos);
            if (run > 1) bytes.AddRun(std::string_view(r.Doc).substr(r.DocPos, run - 1), r.SourcePos + 1);
          }
        }
        TakePlainBytes(r, run);
      }
      // The bytes are converted together at the end of the run, so that both halves of a
      // double-byte character reach the conversion side by side.
      if (bytes.GetSize() > 0) Token->AddString(bytes, codePage);
      bytes.Clear();
    }
  }
  return true;
}

namespace {

void ReadSymbol() {
  TReaderState& r = Reader();
  Token->Clear();
  if (r.Ch == 0) {
    r.Sy = EofSy;
    return;
  }
  if (ReadTag() || ReadText()) return;
  // Neither reader takes a control byte below 9. Turning it into "?" lets the next call read it as
  // text; otherwise the parser would meet the same byte for ever. This call itself delivers an
  // empty TextSy.
  if (Byte(r.Ch) < 9) r.Ch = '?';
}

// The structure of a table: what a table nested past the limit leaves unread, so that its rows
// and cells flow into the enclosing content instead of ending the enclosing table's cells.
constexpr TSymbolSet TableStructure = {
    TableSy, TableEndSy, TRSy,          TREndSy, TDSy,    TDEndSy, THSy,       THEndSy,    CaptionSy, CaptionEndSy,
    ColSy,   ColGroupSy, ColGroupEndSy, THeadSy, TBodySy, TFootSy, THeadEndSy, TBodyEndSy, TFootEndSy};

}  // namespace

void NextSymbol() {
  TReaderState& r = Reader();
  for (;;) {
    ReadSymbol();
    // Dropped table symbols count as well, so SymbolCount measures what was read rather than what
    // was returned.
    ++r.SymbolCount;
    if (r.DroppedTables == 0 || !TableStructure.Has(r.Sy)) return;
    if (r.Sy == TableSy) ++r.DroppedTables;
    // The end tag that brings the count to 0 is itself still dropped. From a count of 1, TABLE
    // raises it to 2, two end tags bring it to 0, and the symbol after them is returned. Text and
    // other elements in between come through all along.
    if (r.Sy == TableEndSy) --r.DroppedTables;
  }
}

// ---- include comments ----

namespace {

std::string ReadIncludeQuoted() {
  TReaderState& r = Reader();
  char quote = r.Ch;
  std::string text;
  // ReadChar is used within the include comment so that a "<" in the value stands as it is. A line
  // end becomes a blank, and a missing closing quote ends in ReadChar's error for an open comment.
  ReadChar();
  while (r.Ch != quote && r.Ch != 0) {
    if (r.Ch == '&') {
      text += ReadValueEntity(SystemCodePage);
      continue;
    }
    text += r.Ch == CR ? ' ' : r.Ch;
    ReadChar();
  }
  if (r.Ch == quote) ReadChar();
  return text;
}

bool ReadIncludeParam(std::string& line) {
  TReaderState& r = Reader();
  while (r.Ch == ' ' || r.Ch == CR) ReadChar();
  if (!IsLetter(r.Ch)) return false;
  std::string name;
  while (IsLetter(r.Ch) || IsDigit(r.Ch) || r.Ch == '_') {
    name += r.Ch;
    ReadChar();
  }
  while (r.Ch == ' ' || r.Ch == CR) ReadChar();
  std::string value;
  if (r.Ch == '=') {
    ReadChar();
    while (r.Ch == ' ' || r.Ch == CR) ReadChar();
    if (r.Ch == '"' || r.Ch == '\'') {
      value = ReadIncludeQuoted();
    } else {
      // A bare value stops at "-" so that it cannot swallow the closing "-->". A value with a
      // hyphen needs quotes: file=a-b gives "file=a", and the hyphen then ends the parameters.
      while (r.Ch != ' ' && r.Ch != CR && r.Ch != '-' && r.Ch != '>' && r.Ch != 0) {
        value += r.Ch;
        ReadChar();
      }
    }
  }
  // A parameter without "=" is still handed on, with an empty value: "name" becomes "name=".
  line = name + "=" + value;
  return true;
}

// A comment whose "<!--" is followed by "#", a command word and parameters.
void ProcessIncludeComment() {
  TReaderState& r = Reader();
  // On entry the current character is the second "-" of the opening, so this read brings the "#"
  // and the next one the first letter of the command.
  ReadChar();  // "#"
  std::string command;
  ReadChar();
  while (IsLetter(r.Ch) || IsDigit(r.Ch) || r.Ch == '_') {
    command += r.Ch;
    ReadChar();
  }
  auto params = std::make_unique<TStringList>();
  std::string line;
  while (ReadIncludeParam(line)) params->Add(line);
  // The comment must be read to its ">" before the handler's text becomes the input, or the rest
  // of the comment would be looked for after that text. The parameter list stays owned here and is
  // freed on return, so the handler may only borrow it.
  SkipCommentRest();
  std::string text;
  r.OnInclude(r.IncludeSender, command, params.get(), text);
  if (text.empty()) return;
  if (r.InputMode == 2)
    text += r.IncludeText.substr(r.IncludePos);
  else
    r.SavedMode = r.InputMode;
  r.IncludeText = std::move(text);
  r.IncludePos = 0;
  r.InputMode = 2;
}

}  // namespace

// ---- character sets ----

bool LookupCharsetName(const std::string& text, uint8_t& charset, bool mayConvert) {
  static const std::pair<const char*, uint8_t> rows[] = {
      {"1252", 0},     {"8859-1", 0},    {"1253", 161},       {"8859-7", 161},    {"1250", 238},       {"8859-2", 31},
      {"1251", 204},   {"8859-5", 204},  {"koi", 204},        {"866", 204},       {"1254", 162},       {"8859-3", 162},
      {"8859-9", 162}, {"1257", 186},    {"8859-4", 186},     {"932", 128},       {"949", 129},        {"936", 134},
      {"950", 136},    {"1255", 177},    {"1256", 178},       {"1258", 163},      {"874", 222},        {"ansi", 0},
      {"default", 1},  {"symbol", 2},    {"shiftjis", 128},   {"shift_jis", 128}, {"x-sjis", 128},     {"hangeul", 129},
      {"gb2312", 134}, {"big5", 136},    {"oem", 255},        {"johab", 130},     {"hebrew", 177},     {"arabic", 178},
      {"greek", 161},  {"turkish", 162}, {"vietnamese", 163}, {"thai", 222},      {"easteurope", 238}, {"russian", 204},
      {"euc-kr", 129}, {"5601", 129},    {"euc-jp", 30},      {"8859-15", 0},     {"tis-620", 222}};
  static_assert(std::size(rows) == 47);
  std::string lower = LowerCase(text);
  for (auto [name, value] : rows) {
    // The name may stand anywhere in the text, so a whole "text/html; charset=windows-1251" finds
    // "1251" and gives 204. The first matching row wins, which makes the order of the rows part of
    // the rules.
    if (lower.find(name) == std::string::npos) continue;
    charset = value;
    // The value 30 is a mark for EUC-JP within this table. When the lookup succeeds, the caller
    // gets 128, the Shift-JIS character set, in its place.
    if (charset == 30) {
      TReaderState& r = Reader();
      // Only a page's own declaration converts it; a FONT CHARSET names EUC-JP only for a page
      // that already is Shift-JIS.
      if (!r.ConvertedToShiftJis && !mayConvert) return false;
      if (!r.ConvertedToShiftJis) {
        // The document can be replaced in the middle of reading because the conversion writes one
        // byte for each byte read, so DocPos and SourcePos still point to the same characters. The
        // flag set next keeps a second declaration from converting it twice.
        r.Doc = EucJpToShiftJis(r.Doc);
        r.ConvertedToShiftJis = true;
        // The character already read ahead came from the page before its conversion.
        if (r.InputMode == 1 && r.DocPos > 0 && Byte(r.Ch) >= 0x80) {
          r.Ch = r.Doc[r.DocPos - 1];
          r.UpperCh = Upper(r.Ch);
        }
      }
      charset = 128;
    }
    return true;
  }
  return false;
}

namespace {
// Two rows share one lead byte. Rows 33 and 34 give 129 (0x81), row 94 gives 159 (0x9F) and row 95
// goes on at 224 (0xE0), which leaves out the range Shift-JIS uses for half-width katakana.
uint8_t LeadByte(int32_t row) { return static_cast<uint8_t>(row <= 94 ? (row + 1) / 2 + 112 : (row + 1) / 2 + 176); }
uint8_t TrailByte(int32_t row, int32_t cell) {
  // Odd rows take the lower trail bytes: cell 33 gives 64 (0x40), cell 95 gives 126, and cell 96
  // gives 128, leaving out 127. Even rows follow on, with cell 33 at 159 (0x9F) and cell 126 at
  // 252 (0xFC).
  if (row % 2) return static_cast<uint8_t>(cell + 31 + (cell >= 96 ? 1 : 0));
  return static_cast<uint8_t>(cell + 126);
}
}  // namespace

std::string EucJpToShiftJis(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // State 1 means that a lead byte has been written and its trail byte is due; 0 and 2 both expect
  // a lead byte. The bytes A4 A2 are row 36, cell 34 and become 82 A0. A byte up to 160 is copied
  // and drops any half-read pair.
  int state = 0, row = 0;
  for (char ch : text) {
    uint8_t b = Byte(ch);
    if (b <= 160) {
      out += ch;
      state = 0;
      continue;
    }
    int32_t c = b & 0x7F;
    if (state == 1) {
      out += static_cast<char>(TrailByte(row, c));
      state = 2;
    } else {
      row = c;
      out += static_cast<char>(LeadByte(c));
      state = 1;
    }
  }
  return out;
}

std::string Iso2022JpToShiftJis(const std::string& text) {
  std::string out;
  // State 0 copies single bytes, 1 expects the first byte of a pair and 2 the second. Escape
  // sequences are tested in every state, so a switch also takes effect in the middle of a pair.
  int state = 0, row = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = Byte(text[i]) & 0x7F;
    if (b == 0x1B && i + 2 < text.size()) {
      char a = static_cast<char>(Byte(text[i + 1]) & 0x7F), c = static_cast<char>(Byte(text[i + 2]) & 0x7F);
      if (a == '(' && (c == 'B' || c == 'J')) {
        state = 0;
        // Together with the loop's own step this passes the three bytes of the escape sequence.
        // They are not written, so the result is shorter than the input, unlike that of
        // EucJpToShiftJis.
        i += 2;
        continue;
      }
      if (a == '$' && (c == '@' || c == 'B')) {
        state = 1;
        i += 2;
        continue;
      }
    }
    if (state == 0) {
      out += static_cast<char>(b);
    } else if (state == 1) {
      row = b;
      out += static_cast<char>(LeadByte(b));
      state = 2;
    } else {
      out += static_cast<char>(TrailByte(row, b));
      state = 1;
    }
  }
  return out;
}

bool HasIso2022JpEscapes(const std::string& text) {
  size_t at = text.find("\x1b$@"), b = text.find("\x1b$B");
  // When both switches to double bytes occur, the later of their first places counts. A switch
  // back to single bytes has to follow it, so a stray escape alone does not mark the text as
  // ISO-2022-JP.
  size_t first = at == std::string::npos ? b : b == std::string::npos ? at : std::max(at, b);
  if (first == std::string::npos) return false;
  return text.find("\x1b(J", first) != std::string::npos || text.find("\x1b(B", first) != std::string::npos;
}

void ParseMeta(THtmlPageView* viewer) {
  TReaderState& r = Reader();
  std::string httpEq, name, content;
  for (int32_t i = 0; i < Attributes->Count(); ++i) {
    const TAttribute* a = Attributes->Attr(i);
    if (a->Symbol == HttpEqSy) httpEq = a->Text;
    if (a->Symbol == NameSy) name = a->Text;
    if (a->Symbol == ContentSy) content = a->Text;
  }
  // A byte order mark has already settled the encoding, so a META that names another one is
  // ignored.
  if (!r.ByteOrderMark && viewer && SameText(httpEq, "content-type")) {
    TProperties* top = PropStack->TopProp();
    uint8_t charset = 0;
    if (LookupCharsetName(content, charset))
      top->AssignCharSet(charset);
    else if (LowerCase(content).find("utf-8") != std::string::npos)
      top->AssignUTF8();
    SetDocumentCodePage(viewer, top->CodePage);
  }
  if (r.OnMeta) r.OnMeta(AsSender(viewer), httpEq, name, content);
  // Comes last for two reasons: it may overwrite Attributes, and ReadText takes its code page from
  // PropStack, so the text after the META already needs the character set assigned above.
  NextSymbol();
}

void InitTokenizer(std::string text) {
  TReaderState& r = Reader();
  TIncludeType include = r.OnInclude;
  TMetaType meta = r.OnMeta;
  TObject* sender = r.IncludeSender;
  THtmlPageView* viewer = r.Viewer;
  TIDNameList* ids = r.IDList;
  int32_t share = r.ProgressShare;
  // Clears all of the reader's state, the flags of the previous document included. The handlers,
  // viewer, ID list and progress share were set by the caller beforehand and are saved around it.
  // No character is read here; that is left to the caller.
  r = TReaderState();
  r.OnInclude = include;
  r.OnMeta = meta;
  r.IncludeSender = sender;
  r.Viewer = viewer;
  r.IDList = ids;
  r.ProgressShare = share;
  // The bottom entry of the stack receives the encoding found in the bytes themselves. Without a
  // stack the text is still converted, but no properties are set.
  TProperties* base = PropStack && PropStack->Count() > 0 ? PropStack->PropAt(0) : nullptr;
  if (text.size() >= 4 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    if (base) base->AssignUTF8();
    text.erase(0, 3);
    // SourcePos is the position of the last byte read and is raised before each read. The mark
    // filled positions 0 to 2, so the first character after it gets 3, its place in the text as it
    // was given.
    r.SourcePos = 2;
    r.ByteOrderMark = true;
  } else if (HasIso2022JpEscapes(text)) {
    text = Iso2022JpToShiftJis(text);
    // Set so that a later META naming EUC-JP does not convert text that is already Shift-JIS.
    r.ConvertedToShiftJis = true;
    if (base) base->AssignCharSet(128);
  }
  r.Doc = std::move(text);
  if (Token) Token->Clear();
}

// May be called repeatedly, since objects that already exist are kept.
void HtmlParserInitialization() {
  if (!Token) Token = new TokenObj;
  if (!Attributes) Attributes = new TAttributeList;
  if (!PropStack) PropStack = new TPropStack;
  BuildEntityList();
}

// Clears every pointer after deleting its object, so a second call does no harm and
// HtmlParserInitialization can build everything anew. Resetting the reader also lets go of the
// document text and the handlers.
void HtmlParserFinalization() {
  delete PropStack;
  PropStack = nullptr;
  delete Attributes;
  Attributes = nullptr;
  delete Token;
  Token = nullptr;
  delete GEntities;
  GEntities = nullptr;
  Reader() = TReaderState();
}
