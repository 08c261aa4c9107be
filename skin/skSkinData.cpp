/*
 * Turns stored skin packages into the pictures and descriptions that skinned controls draw from,
 * and builds such packages from a skin's text file and its bitmaps. Descriptions list their fields
 * in a Fields walk, and the visitor passed in decides whether they are read from the ini text or
 * written to it. LoadCompressedSkin tells the forms, clears the old skin, lets ReadPayload take
 * the pictures and then the text from the inflating stream, and tells the forms again. Pictures
 * come first because rectangles named in the text are held inside them.
 */
#include "skin/skSkinData.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/BmpFile.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/GraphicsErrors.h"
#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"

// =============================================================================================
// Value readers and writers

namespace {

// Picks the value of a keyword from a table; `other` for any text that is no keyword.
template <typename T, size_t N>
T KeywordValue(const std::string& text, const char* const (&words)[N], T other) {
  // A keyword's place in its table is the enum value returned, so a table must keep the order of
  // its enum: "mkgradient" stands at place 1 and gives the value 1. The comparison is exact,
  // capitals included. A table in another order would still compile and answer wrong values.
  for (size_t i = 0; i < N; ++i)
    if (text == words[i]) return static_cast<T>(i);
  return other;
}

// Serves both directions: the reader turns a word into its place, and WriteSkinMorphKind takes the
// word standing at the enum's value. A new kind needs its word at the matching place, or writing
// it would index past the end.
const char* const kMorphWords[] = {"mkdefault",   "mkgradient",   "mkleftgradient", "mkrightgradient",
                                   "mkleftslide", "mkrightslide", "mkpush"};
const char* const kInactiveWords[] = {"iebrightness", "iedarkness",  "iegrayscale",
                                      "ienoise",      "iesplitblur", "ieinvert"};
const char* const kCommandWords[] = {"cmclose",   "cmmaximize", "cmminimize",      "cmsysmenu",
                                     "cmdefault", "cmrollup",   "cmminimizetotray"};
const char* const kStretchWords[] = {"stfull", "sthorz", "stvert"};
// Font styles are looked for as parts of a longer text, so each word is paired with its member
// instead of standing at an enum's place. The order here decides just the order in the text
// written.
const std::pair<TFontStyle, const char*> kFontStyleWords[] = {
    {fsBold, "fsbold"}, {fsItalic, "fsitalic"}, {fsUnderline, "fsunderline"}, {fsStrikeOut, "fsstrikeout"}};

// A place in a skin picture that a damaged skin names far outside it keeps only its part inside
// the picture (an edge past the other one stands on it): the windows framed around such places
// are sized from them, and would otherwise be painted at whatever size the skin names.
void KeepInsidePicture(TRect& r, const TBitmap* picture) {
  if (!picture || picture->Empty()) return;
  // The left edge is settled before the right one, which may not fall below it, and likewise top
  // before bottom. In a picture 200 wide, 10..900 becomes 10..200, while 300..350 becomes
  // 200..200, an empty place. Without a picture, or with an empty one, the rectangle is left as it
  // was read.
  r.left = std::clamp<int32_t>(r.left, 0, picture->Width());
  r.right = std::clamp<int32_t>(r.right, r.left, picture->Width());
  r.top = std::clamp<int32_t>(r.top, 0, picture->Height());
  r.bottom = std::clamp<int32_t>(r.bottom, r.top, picture->Height());
}

// A font taller than any skin piece could frame is a damaged skin's: held to 256 pixels either
// way, so that no text is drawn in glyphs of tens of thousands of pixels.
void FontHeightField(TskSkinFields& f, const char* key, int32_t& value, int32_t def) {
  f.Integer(key, value, def);
  // Runs after the field has been visited, so on reading it corrects the value just taken from the
  // text: 40000 becomes 256 and -40000 becomes -256. The sign is kept because font heights of
  // either sign are valid.
  value = std::clamp<int32_t>(value, -256, 256);
}

// Only digits count; commas separate the parts.
std::vector<int32_t> ParseNumberParts(const std::string& text, size_t parts) {
  // Other characters are dropped, not treated as ends of a number: "12, 7px,,300" gives the parts
  // "12", "7", "" and "300", and "1 2" gives 12. Parts beyond the number asked for are ignored,
  // and parts the text lacks are converted from an empty text, so the result has the asked length.
  std::vector<std::string> texts(1);
  for (char c : text) {
    if (c == ',')
      texts.emplace_back();
    else if (c >= '0' && c <= '9')
      texts.back() += c;
  }
  std::vector<int32_t> numbers(parts);
  for (size_t i = 0; i < parts; ++i) numbers[i] = StrToInt(i < texts.size() ? texts[i] : std::string());
  return numbers;
}

}  // namespace

// The numbers stand for left, top, right and bottom, in that order. The last two are edges, not
// sizes: "4,3,96,17" is a place 92 wide and 14 high.
TRect ParseRectText(const std::string& text) {
  auto n = ParseNumberParts(text, 4);
  return TRect{n[0], n[1], n[2], n[3]};
}

TPoint ParsePointText(const std::string& text) {
  auto n = ParseNumberParts(text, 2);
  return TPoint{n[0], n[1]};
}

TRect ReadSkinRect(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  return ParseRectText(ini.ReadString(section, key, "0,0,0,0"));
}

TPoint ReadSkinPoint(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  return ParsePointText(ini.ReadString(section, key, "0,0"));
}

// Exactly 1 means true. A key left out reads as 0, and any other number, 2 or -1 included, is
// false as well.
bool ReadSkinBool(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  return ini.ReadInteger(section, key, 0) == 1;
}

// Each known word is searched for anywhere in the text, so "fsbold,fsitalic" gives both styles
// whatever separates them, and unknown words do no harm. An empty or absent value gives no style
// at all.
TFontStyles ReadSkinFontStyle(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  std::string text = ini.ReadString(section, key, "");
  TFontStyles style;
  for (const auto& [member, word] : kFontStyleWords)
    if (text.find(word) != std::string::npos) style.Include(member);
  return style;
}

// A key left out and a word not known end differently: the first reads as centred through the
// default text, the second falls through to right-justified. "tarightjustify" itself is not
// compared, since it shares that last answer.
TAlignment ReadSkinAlignment(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  std::string text = ini.ReadString(section, key, "tacenter");
  if (text == "tacenter") return taCenter;
  if (text == "taleftjustify") return taLeftJustify;
  return taRightJustify;
}

// Left out, the key means stFull; any word other than the two compared here, "sthorz" among them,
// means stHorz.
TskSkinStretchType ReadSkinStretchType(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  std::string text = ini.ReadString(section, key, "stfull");
  if (text == "stfull") return stFull;
  if (text == "stvert") return stVert;
  return stHorz;
}

TskSkinMorphKind ReadSkinMorphKind(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  return KeywordValue(ini.ReadString(section, key, "mkdefault"), kMorphWords, mkDefault);
}

// The default word and the fallback differ on purpose of the format as read here: an absent key
// gives brightness, the table's first word, while a word outside the table gives ieGrayScale.
TskSkinInactiveEffect ReadSkinInactiveEffect(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  return KeywordValue(ini.ReadString(section, key, "iebrightness"), kInactiveWords, ieGrayScale);
}

// An absent key reads as "cmdefault", but a word outside the table becomes cmMinimizeToTray, the
// last command. WriteSkinButtonCommand has the same end point for values beyond the table.
TskSkinButtonCommand ReadSkinButtonCommand(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  return KeywordValue(ini.ReadString(section, key, "cmdefault"), kCommandWords, cmMinimizeToTray);
}

namespace {
// A count the skin text states, held to the keys its section has (a list's entries are keys of
// that section), so a hostile count allocates and loops no further than the text goes.
int32_t ReadSkinCount(TCustomIniFile& ini, const std::string& section, const std::string& key) {
  // The keys are counted first and the stated number is clamped between 0 and that count. A count
  // of 5000000 in a section of 12 keys gives 12, and a negative one gives 0. The count key is
  // itself among the keys, so the bound can lie slightly above the true number of entries.
  TStringList keys;
  ini.ReadSection(section, keys);
  return std::clamp(ini.ReadInteger(section, key, 0), 0, keys.Count());
}
}  // namespace

// The count has the list's name in its key, but the entries are plain numbers in the same section:
// "activepictures" reads "activepicturescount" and then the keys "0", "1" and so on. An entry left
// out is added as an empty text, so that later ones keep their places. The list is added to, not
// cleared first.
void ReadSkinStrings(TCustomIniFile& ini, const std::string& section, const std::string& name, TStrings& list) {
  int32_t count = ReadSkinCount(ini, section, name + "count");
  for (int32_t i = 0; i < count; ++i) list.Add(ini.ReadString(section, IntToStr(i), ""));
}

void WriteSkinRect(TCustomIniFile& ini, const std::string& section, const std::string& key, const TRect& rect) {
  ini.WriteString(
      section, key,
      IntToStr(rect.left) + "," + IntToStr(rect.top) + "," + IntToStr(rect.right) + "," + IntToStr(rect.bottom));
}

void WriteSkinPoint(TCustomIniFile& ini, const std::string& section, const std::string& key, const TPoint& point) {
  ini.WriteString(section, key, IntToStr(point.x) + "," + IntToStr(point.y));
}

void WriteSkinBool(TCustomIniFile& ini, const std::string& section, const std::string& key, bool flag) {
  ini.WriteInteger(section, key, flag ? 1 : 0);
}

// Writes the words with commas between them, such as "fsbold,fsunderline". An empty style is
// written as an empty text, which reads back as no style.
void WriteSkinFontStyle(TCustomIniFile& ini, const std::string& section, const std::string& key, TFontStyles style) {
  std::string text;
  for (const auto& [member, word] : kFontStyleWords) {
    if (!style.Contains(member)) continue;
    if (!text.empty()) text += ",";
    text += word;
  }
  ini.WriteString(section, key, text);
}

void WriteSkinAlignment(TCustomIniFile& ini, const std::string& section, const std::string& key, TAlignment alignment) {
  // Indexed by the enum value, so the words stand in the order left, right, centre. Sorting them
  // differently would silently swap alignments in a saved text.
  static const char* const kWords[] = {"taleftjustify", "tarightjustify", "tacenter"};
  ini.WriteString(section, key, kWords[alignment]);
}

void WriteSkinStretchType(TCustomIniFile& ini, const std::string& section, const std::string& key,
                          TskSkinStretchType type) {
  ini.WriteString(section, key, kStretchWords[type]);
}

void WriteSkinMorphKind(TCustomIniFile& ini, const std::string& section, const std::string& key,
                        TskSkinMorphKind kind) {
  ini.WriteString(section, key, kMorphWords[kind]);
}

void WriteSkinButtonCommand(TCustomIniFile& ini, const std::string& section, const std::string& key,
                            TskSkinButtonCommand command) {
  // Held to the last word of the table, so that a larger command value cannot index past it. The
  // reader turns unknown words into this same command.
  ini.WriteString(section, key, kCommandWords[std::min<int>(command, cmMinimizeToTray)]);
}

// A skin text must have all five sections; the first absent one settles the answer.
// LoadFromSkinFile asks this before it touches any picture or the package it holds.
bool IsSkinIniFile(TCustomIniFile& ini) {
  for (const char* section : {"VERSION", "PICTURES", "FORMINFO", "SKINOBJECTS", "SKINCONTROLS"})
    if (!ini.SectionExists(section)) return false;
  return true;
}

// An entry has the form "name:type": "okbutton:button" gives the name "okbutton" and the type
// "button". The first colon divides, so a further one stays in the type. Without a colon both
// parts are empty, no factory knows the empty type, and ReadSkinList passes over the entry.
void SplitSkinEntry(const std::string& entry, std::string& name, std::string& type) {
  size_t colon = entry.find(':');
  name = colon == std::string::npos ? std::string() : entry.substr(0, colon);
  type = colon == std::string::npos ? std::string() : entry.substr(colon + 1);
}

// =============================================================================================
// Field walks

namespace {

// The visitor that fills members: each call replaces the referenced value with what the section
// says, or with the default when the key is absent. It keeps references to the ini and to the
// section's name, so both must outlive it; ReadSkinFields holds them for the length of one walk.
class TskFieldReader : public TskSkinFields {
 public:
  TskFieldReader(TCustomIniFile& ini, const std::string& section) : FIni(ini), FSection(section) {}
  void Integer(const char* key, int32_t& value, int32_t def) override { value = FIni.ReadInteger(FSection, key, def); }
  void Boolean(const char* key, bool& value) override { value = ReadSkinBool(FIni, FSection, key); }
  void String(const char* key, std::string& value, const char* def) override {
    value = FIni.ReadString(FSection, key, def);
  }
  void Rect(const char* key, TRect& value) override { value = ReadSkinRect(FIni, FSection, key); }
  void Point(const char* key, TPoint& value) override { value = ReadSkinPoint(FIni, FSection, key); }
  void FontStyle(const char* key, TFontStyles& value) override { value = ReadSkinFontStyle(FIni, FSection, key); }
  void Alignment(const char* key, TAlignment& value) override { value = ReadSkinAlignment(FIni, FSection, key); }
  void StretchType(const char* key, TskSkinStretchType& value) override {
    value = ReadSkinStretchType(FIni, FSection, key);
  }
  void MorphKind(const char* key, TskSkinMorphKind& value) override { value = ReadSkinMorphKind(FIni, FSection, key); }
  void Command(const char* key, TskSkinButtonCommand& value) override {
    value = ReadSkinButtonCommand(FIni, FSection, key);
  }
  void InactiveEffect(const char* key, TskSkinInactiveEffect& value) override {
    value = ReadSkinInactiveEffect(FIni, FSection, key);
  }

 private:
  TCustomIniFile& FIni;
  const std::string& FSection;
};

// The counterpart that saves: the values are taken by reference because the interface is shared,
// but are not changed here. Defaults are ignored, so a field is written even when it holds its
// default, and the text comes out complete.
class TskFieldWriter : public TskSkinFields {
 public:
  TskFieldWriter(TCustomIniFile& ini, const std::string& section) : FIni(ini), FSection(section) {}
  void Integer(const char* key, int32_t& value, int32_t) override { FIni.WriteInteger(FSection, key, value); }
  void Boolean(const char* key, bool& value) override { WriteSkinBool(FIni, FSection, key, value); }
  void String(const char* key, std::string& value, const char*) override { FIni.WriteString(FSection, key, value); }
  void Rect(const char* key, TRect& value) override { WriteSkinRect(FIni, FSection, key, value); }
  void Point(const char* key, TPoint& value) override { WriteSkinPoint(FIni, FSection, key, value); }
  void FontStyle(const char* key, TFontStyles& value) override { WriteSkinFontStyle(FIni, FSection, key, value); }
  void Alignment(const char* key, TAlignment& value) override { WriteSkinAlignment(FIni, FSection, key, value); }
  void StretchType(const char* key, TskSkinStretchType& value) override {
    WriteSkinStretchType(FIni, FSection, key, value);
  }
  void MorphKind(const char* key, TskSkinMorphKind& value) override { WriteSkinMorphKind(FIni, FSection, key, value); }
  void Command(const char* key, TskSkinButtonCommand& value) override {
    WriteSkinButtonCommand(FIni, FSection, key, value);
  }
  // The inactive effect is read from the skin text only; nothing writes it.
  void InactiveEffect(const char*, TskSkinInactiveEffect&) override {}

 private:
  TCustomIniFile& FIni;
  const std::string& FSection;
};

// A restore hint the skin leaves out follows from the button's hint and command.
void FillRestoreHint(std::string& restoreHint, const std::string& hint, TskSkinButtonCommand command) {
  // A hint the skin states is kept. Otherwise the hint must be one of these exact English texts
  // and belong to the matching command: "Maximize" with cmMaximize gives "Restore", whereas
  // "Maximize" with cmMinimize, or a translated hint, leaves the restore hint empty.
  if (!restoreHint.empty()) return;
  if ((hint == "Maximize" && command == cmMaximize) || (hint == "Minimize" && command == cmMinimize) ||
      ((hint == "RollUp" || hint == "Roll Up") && command == cmRollUp))
    restoreHint = "Restore";
}

// Reversed edges count as empty too, so 10..4 is treated like a rectangle left out of the text.
bool IsEmptyRect(const TRect& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }

}  // namespace

void ReadSkinFields(TCustomIniFile& ini, const std::string& section, const std::function<void(TskSkinFields&)>& walk) {
  TskFieldReader reader(ini, section);
  walk(reader);
}

void WriteSkinFields(TCustomIniFile& ini, const std::string& section, const std::function<void(TskSkinFields&)>& walk) {
  // The old section goes first, so keys that the walk does not visit cannot survive a save. The
  // writer then puts every visited field there anew.
  ini.EraseSection(section);
  TskFieldWriter writer(ini, section);
  walk(writer);
}

// The name from the list entry is also the name of the section holding the fields: the entry
// "okbutton:button" has its fields under [okbutton]. The lambda passes the virtual Fields, so the
// most derived walk runs.
void TskSkinDescription::ReadFromIni(TCustomIniFile& ini) {
  ReadSkinFields(ini, IDName, [this](TskSkinFields& f) { Fields(f); });
}

void TskSkinDescription::WriteToIni(TCustomIniFile& ini) {
  WriteSkinFields(ini, IDName, [this](TskSkinFields& f) { Fields(f); });
}

// =============================================================================================
// Field groups

void TskSkinFontGroup::Fields(TskSkinFields& f) {
  // One walk serves reading and writing, so a field added here is handled in both directions and
  // the two cannot drift apart. The last argument is what a skin that omits the key gets; the
  // writer ignores it. The key texts are the skin format itself, and renaming one would lose the
  // value in existing skins.
  f.String("fontname", FontName, "Arial");
  f.FontStyle("fontstyle", FontStyle);
  FontHeightField(f, "fontheight", FontHeight, 14);
  f.Color("fontcolor", FontColor, 0);
}

void TskSkinFramePoints::Fields(TskSkinFields& f) {
  f.Point("lefttoppoint", LeftTopPoint);
  f.Point("righttoppoint", RightTopPoint);
  f.Point("leftbottompoint", LeftBottomPoint);
  f.Point("rightbottompoint", RightBottomPoint);
}

// Split in two, so that a description can visit the fills and the edges separately and in its own
// order.
void TskSkinStretchGroup::Fields(TskSkinFields& f) {
  EdgeFields(f);
  FillFields(f);
}

void TskSkinStretchGroup::EdgeFields(TskSkinFields& f) {
  f.Boolean("leftstretch", LeftStretch);
  f.Boolean("topstretch", TopStretch);
  f.Boolean("rightstretch", RightStretch);
  f.Boolean("bottomstretch", BottomStretch);
}

void TskSkinStretchGroup::FillFields(TskSkinFields& f) {
  f.Boolean("stretcheffect", StretchEffect);
  f.StretchType("stretchtype", StretchType);
}

void TskSkinUpDownButtons::Fields(TskSkinFields& f) {
  f.Rect("upbuttonrect", UpButtonRect);
  f.Rect("activeupbuttonrect", ActiveUpButtonRect);
  f.Rect("downupbuttonrect", DownUpButtonRect);
  f.Rect("downbuttonrect", DownButtonRect);
  f.Rect("activedownbuttonrect", ActiveDownButtonRect);
  f.Rect("downdownbuttonrect", DownDownButtonRect);
}

void TskSkinItemGroup::Fields(TskSkinFields& f) {
  f.Rect("itemrect", ItemRect);
  f.Rect("activeitemrect", ActiveItemRect);
  f.Rect("focusitemrect", FocusItemRect);
  f.Integer("itemleftoffset", ItemLeftOffset, 0);
  f.Integer("itemrightoffset", ItemRightOffset, 0);
  f.Rect("itemtextrect", ItemTextRect);
}

void TskSkinAnimationGroup::Fields(TskSkinFields& f) {
  f.Rect("animateskinrect", AnimateSkinRect);
  f.Integer("framecount", FrameCount, 0);
  f.Integer("animateinterval", AnimateInterval, 25);
  f.Boolean("inactiveanimation", InactiveAnimation);
}

// =============================================================================================
// Control descriptions

void TskDataSkinControl::Fields(TskSkinFields& f) {
  // An index of -1 means no picture. Users of a description have to check it against the pictures
  // loaded, as TskSkinEdit does, since the text may name any number.
  f.Integer("pictureindex", PictureIndex, -1);
  f.Integer("maskpictureindex", MaskPictureIndex, -1);
  f.Rect("skinrect", SkinRect);
}

void TskDataSkinBevel::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  f.Color("lightcolor", LightColor, 0);
  f.Color("darkcolor", DarkColor, 0);
}

void TskDataSkinStdLabelControl::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  TskSkinFontGroup::Fields(f);
  // Colours keep blue in their high byte, so this default is pure blue and not red.
  f.Color("activefontcolor", ActiveFontColor, 0xFF0000);
}

void TskDataSkinInnerArea::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  TskSkinFontGroup::Fields(f);
  f.Color("bgcolor", BgColor, 0);
}

void TskDataSkinSlider::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  f.Rect("hrulerrect", HRulerRect);
  f.Rect("hthumbrect", HThumbRect);
  f.Rect("vrulerrect", VRulerRect);
  f.Rect("vthumbrect", VThumbRect);
  f.Integer("edgesize", EdgeSize, 0);
  f.Color("bgcolor", BgColor, 0);
  f.Color("pointscolor", PointsColor, 0);
}

void TskDataSkinMainMenuBar::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  f.Rect("itemsrect", ItemsRect);
  f.String("menubaritem", MenuBarItemName, "");
  f.String("closebutton", CloseButtonName, "");
  f.String("maxbutton", MaxButtonName, "");
  f.String("minbutton", MinButtonName, "");
  f.String("sysmenubutton", SysMenuButtonName, "");
  f.Color("trackmarkcolor", TrackMarkColor, 0);
  f.Color("trackmarkactivecolor", TrackMarkActiveColor, 0);
  f.Boolean("stretcheffect", StretchEffect);
  f.Boolean("itemtransparent", ItemTransparent);
}

void TskDataSkinTabControl::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  f.Rect("tabrect", TabRect);
  f.Rect("activetabrect", ActiveTabRect);
  f.Rect("focustabrect", FocusTabRect);
  f.Rect("mouseintabrect", MouseInTabRect);
  f.Rect("clientrect", ClientRect);
  f.Rect("tabsbgrect", TabsBgRect);
  // The group is named by its class because this override hides the inherited ones: a plain
  // Fields(f) here would call this method again without end. The groups are visited between own
  // fields, which sets the order of the keys when the description is saved.
  TskSkinFramePoints::Fields(f);
  f.Integer("tableftoffset", TabLeftOffset, 0);
  f.Integer("tabrightoffset", TabRightOffset, 0);
  TskSkinFontGroup::Fields(f);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Color("focusfontcolor", FocusFontColor, 0);
  f.Color("mouseinfontcolor", MouseInFontColor, 0);
  f.String("updown", UpDown, "");
  f.Integer("bgpictureindex", BgPictureIndex, -1);
  f.Boolean("tabstretcheffect", TabStretchEffect);
  f.Boolean("showfocus", ShowFocus);
  f.Integer("focusoffsetx", FocusOffsetX, 0);
  f.Integer("focusoffsety", FocusOffsetY, 0);
  TskSkinStretchGroup::Fields(f);
  f.Rect("closebuttonrect", CloseButtonRect);
  f.Rect("closebuttonactiverect", CloseButtonActiveRect);
  f.Rect("closebuttondownrect", CloseButtonDownRect);
  f.Boolean("buttontransparent", ButtonTransparent);
  f.Color("buttontransparentcolor", ButtonTransparentColor, 0);
}

void TskDataSkinGridControl::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  f.Rect("fixedcellrect", FixedCellRect);
  f.Rect("selectcellrect", SelectCellRect);
  f.Rect("focuscellrect", FocusCellRect);
  f.Integer("fixedcellleftoffset", FixedCellLeftOffset, 0);
  f.Integer("fixedcellrightoffset", FixedCellRightOffset, 0);
  f.Rect("fixedcelltextrect", FixedCellTextRect);
  f.Integer("cellleftoffset", CellLeftOffset, 0);
  f.Integer("cellrightoffset", CellRightOffset, 0);
  f.Rect("celltextrect", CellTextRect);
  f.Color("linescolor", LinesColor, 0);
  f.Color("bgcolor", BgColor, 0);
  TskSkinFontGroup::Fields(f);
  f.Color("selectfontcolor", SelectFontColor, 0);
  f.Color("focusfontcolor", FocusFontColor, 0);
  f.String("fixedfontname", FixedFontName, "Arial");
  f.FontStyle("fixedfontstyle", FixedFontStyle);
  // Fixed cells have a font of their own beside the group's, under keys that begin with "fixed".
  // Its height passes through the same 256 pixel limit, which a plain Integer call would miss.
  FontHeightField(f, "fixedfontheight", FixedFontHeight, 14);
  f.Color("fixedfontcolor", FixedFontColor, 0);
  f.Boolean("fixedcellstretcheffect", FixedCellStretchEffect);
  f.Boolean("cellstretcheffect", CellStretchEffect);
  f.Boolean("showfocus", ShowFocus);
  f.Integer("bgpictureindex", BgPictureIndex, -1);
}

void TskDataSkinCustomControl::Fields(TskSkinFields& f) {
  TskDataSkinControl::Fields(f);
  TskSkinFramePoints::Fields(f);
  f.Rect("clientrect", ClientRect);
  // Fills come before edges here, the reverse of TskSkinStretchGroup::Fields. Reading is by key
  // and does not depend on it; a saved section lists its keys in this order.
  TskSkinStretchGroup::FillFields(f);
  TskSkinStretchGroup::EdgeFields(f);
}

void TskDataSkinButtonControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  TskSkinFontGroup::Fields(f);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Color("downfontcolor", DownFontColor, 0);
  f.Color("disabledfontcolor", DisabledFontColor, 0);
  f.Rect("activeskinrect", ActiveSkinRect);
  f.Rect("downskinrect", DownSkinRect);
  f.Rect("disabledskinrect", DisabledSkinRect);
  f.Rect("focusedskinrect", FocusedSkinRect);
  f.Boolean("morphing", Morphing);
  f.MorphKind("morphkind", MorphKind);
  // The animation keys are listed singly instead of through TskSkinAnimationGroup, which would
  // also visit "inactiveanimation". A button's interval has the same default of 25 as in that
  // group.
  f.Rect("animateskinrect", AnimateSkinRect);
  f.Integer("framecount", FrameCount, 0);
  f.Integer("animateinterval", AnimateInterval, 25);
  f.Boolean("showfocus", ShowFocus);
  f.Rect("menumarkerflatrect", MenuMarkerFlatRect);
  f.Rect("menumarkerrect", MenuMarkerRect);
  f.Rect("menumarkeractiverect", MenuMarkerActiveRect);
  f.Rect("menumarkerdownrect", MenuMarkerDownRect);
  f.Color("menumarkertransparentcolor", MenuMarkerTransparentColor, 0);
  f.Integer("glowlayerpictureindex", GlowLayerPictureIndex, -1);
  f.Integer("glowlayermaskpictureindex", GlowLayerMaskPictureIndex, -1);
  f.Integer("glowlayeroffsetleft", GlowLayerOffsetLeft, 0);
  f.Integer("glowlayeroffsetright", GlowLayerOffsetRight, 0);
  f.Integer("glowlayeroffsettop", GlowLayerOffsetTop, 0);
  f.Integer("glowlayeroffsetbottom", GlowLayerOffsetBottom, 0);
  f.Integer("glowlayershowoffsetx", GlowLayerShowOffsetX, 0);
  f.Integer("glowlayershowoffsety", GlowLayerShowOffsetY, 0);
  // 255 is the full alpha value, so a glow layer without this key is blended at full strength.
  f.Integer("glowlayeralphablendvalue", GlowLayerAlphaBlendValue, 255);
}

void TskDataSkinMenuButtonControl::Fields(TskSkinFields& f) {
  TskDataSkinButtonControl::Fields(f);
  f.Rect("trackbuttonrect", TrackButtonRect);
}

void TskDataSkinPanelControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("captionrect", CaptionRect);
  f.Alignment("alignment", Alignment);
  TskSkinFontGroup::Fields(f);
  f.Integer("bgpictureindex", BgPictureIndex, -1);
  f.Rect("checkimagerect", CheckImageRect);
  f.Rect("uncheckimagerect", UncheckImageRect);
  f.Rect("markframerect", MarkFrameRect);
  f.Rect("framerect", FrameRect);
  f.Integer("frameleftoffset", FrameLeftOffset, 0);
  f.Integer("framerightoffset", FrameRightOffset, 0);
  f.Rect("frametextrect", FrameTextRect);
  f.Rect("gripperrect", GripperRect);
  f.Boolean("grippertransparent", GripperTransparent);
  f.Color("grippertransparentcolor", GripperTransparentColor, 0);
}

void TskDataSkinExPanelControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("rollhskinrect", RollHSkinRect);
  f.Rect("rollvskinrect", RollVSkinRect);
  f.Integer("rollleftoffset", RollLeftOffset, 0);
  f.Integer("rollrightoffset", RollRightOffset, 0);
  f.Integer("rolltopoffset", RollTopOffset, 0);
  f.Integer("rollbottomoffset", RollBottomOffset, 0);
  f.Rect("rollvcaptionrect", RollVCaptionRect);
  f.Rect("rollhcaptionrect", RollHCaptionRect);
  f.Rect("closebuttonrect", CloseButtonRect);
  f.Rect("closebuttonactiverect", CloseButtonActiveRect);
  f.Rect("closebuttondownrect", CloseButtonDownRect);
  f.Rect("hrollbuttonrect", HRollButtonRect);
  f.Rect("hrollbuttonactiverect", HRollButtonActiveRect);
  f.Rect("hrollbuttondownrect", HRollButtonDownRect);
  f.Rect("hrestorebuttonrect", HRestoreButtonRect);
  f.Rect("hrestorebuttonactiverect", HRestoreButtonActiveRect);
  f.Rect("hrestorebuttondownrect", HRestoreButtonDownRect);
  f.Rect("vrollbuttonrect", VRollButtonRect);
  f.Rect("vrollbuttonactiverect", VRollButtonActiveRect);
  f.Rect("vrollbuttondownrect", VRollButtonDownRect);
  f.Rect("vrestorebuttonrect", VRestoreButtonRect);
  f.Rect("vrestorebuttonactiverect", VRestoreButtonActiveRect);
  f.Rect("vrestorebuttondownrect", VRestoreButtonDownRect);
  f.Rect("captionrect", CaptionRect);
  TskSkinFontGroup::Fields(f);
  f.Boolean("buttonstransparent", ButtonsTransparent);
  f.Color("buttonstransparentcolor", ButtonsTransparentColor, 0);
}

void TskDataSkinCheckRadioControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  TskSkinFontGroup::Fields(f);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Color("unenabledfontcolor", UnenabledFontColor, 0);
  f.Rect("activeskinrect", ActiveSkinRect);
  f.Rect("checkimagearea", CheckImageArea);
  f.Rect("textarea", TextArea);
  f.Rect("checkimagerect", CheckImageRect);
  f.Rect("uncheckimagerect", UncheckImageRect);
  f.Rect("activecheckimagerect", ActiveCheckImageRect);
  f.Rect("activeuncheckimagerect", ActiveUncheckImageRect);
  f.Rect("unenabledcheckimagerect", UnenabledCheckImageRect);
  f.Rect("unenableduncheckimagerect", UnenabledUncheckImageRect);
  f.Rect("grayedcheckimagerect", GrayedCheckImageRect);
  f.Rect("activegrayedcheckimagerect", ActiveGrayedCheckImageRect);
  f.Boolean("morphing", Morphing);
  f.MorphKind("morphkind", MorphKind);
  f.Color("framefontcolor", FrameFontColor, 0);
}

void TskDataSkinLabelControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  TskSkinFontGroup::Fields(f);
}

void TskDataSkinGaugeControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("progressarea", ProgressArea);
  f.Rect("progressrect", ProgressRect);
  f.Boolean("vertical", Vertical);
  f.Integer("beginoffset", BeginOffset, 0);
  f.Integer("endoffset", EndOffset, 0);
  TskSkinFontGroup::Fields(f);
  f.Boolean("progresstransparent", ProgressTransparent);
  f.Color("progresstransparentcolor", ProgressTransparentColor, 0);
  f.Boolean("progressstretch", ProgressStretch);
  f.Rect("animationskinrect", AnimationSkinRect);
  f.Integer("animationcountframes", AnimationCountFrames, 0);
  // Both gauge intervals start at 0 when the skin omits them, unlike the 25 of a button's
  // "animateinterval"; the frame counts start at 0 as well.
  f.Integer("animationtimerinterval", AnimationTimerInterval, 0);
  f.Rect("progressanimationskinrect", ProgressAnimationSkinRect);
  f.Integer("progressanimationcountframes", ProgressAnimationCountFrames, 0);
  f.Integer("progressanimationtimerinterval", ProgressAnimationTimerInterval, 0);
  f.Integer("animationbeginoffset", AnimationBeginOffset, 0);
  f.Integer("animationendoffset", AnimationEndOffset, 0);
}

void TskDataSkinSplitterControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("gripperrect", GripperRect);
  f.Boolean("grippertransparent", GripperTransparent);
  f.Color("grippertransparentcolor", GripperTransparentColor, 0);
}

void TskDataSkinTrackBarControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("activeskinrect", ActiveSkinRect);
  f.Rect("trackarea", TrackArea);
  f.Rect("buttonrect", ButtonRect);
  f.Rect("activebuttonrect", ActiveButtonRect);
  f.Boolean("vertical", Vertical);
  f.Boolean("buttontransparent", ButtonTransparent);
  f.Color("buttontransparentcolor", ButtonTransparentColor, 0);
}

void TskDataSkinUpDownControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  TskSkinUpDownButtons::Fields(f);
}

// The inherited walk visits corner points and a client rectangle, which this description does not
// use. Resetting them after reading and before writing keeps them zero whatever the text holds.
void TskDataSkinUpDownControl::ClearFrame() {
  LeftTopPoint = RightTopPoint = LeftBottomPoint = RightBottomPoint = TPoint{};
  ClientRect = TRect{};
}

void TskDataSkinUpDownControl::ReadFromIni(TCustomIniFile& ini) {
  TskDataSkinCustomControl::ReadFromIni(ini);
  ClearFrame();
}

// The clearing changes the object itself, not a copy. The inherited walk then writes the four
// points as "0,0" and the client rectangle as "0,0,0,0", so the keys are present in the saved
// section but carry no frame.
void TskDataSkinUpDownControl::WriteToIni(TCustomIniFile& ini) {
  ClearFrame();
  TskDataSkinCustomControl::WriteToIni(ini);
}

void TskDataSkinControlBar::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("itemrect", ItemRect);
  f.Integer("bgpictureindex", BgPictureIndex, -1);
  f.Rect("hgriprect", HGripRect);
  f.Rect("vgriprect", VGripRect);
  f.Integer("gripoffset1", GripOffset1, 0);
  f.Integer("gripoffset2", GripOffset2, 0);
  f.Boolean("itemstretcheffect", ItemStretchEffect);
  f.Integer("itemoffset1", ItemOffset1, 3);
  f.Integer("itemoffset2", ItemOffset2, 3);
  f.Boolean("itemtransparent", ItemTransparent);
  f.Color("itemtransparentcolor", ItemTransparentColor, 0);
  f.Boolean("griptransparent", GripTransparent);
  f.Color("griptransparentcolor", GripTransparentColor, 0);
}

// TskSkinEdit copies its look from this description. As the memo description is built on it, an
// edit whose SkinDataName names a memo entry passes the dynamic_cast there and is drawn from that
// entry's inherited fields.
void TskDataSkinEditControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("activeskinrect", ActiveSkinRect);
  TskSkinFontGroup::Fields(f);
  f.Color("disabledfontcolor", DisabledFontColor, 0);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Rect("buttonrect", ButtonRect);
  f.Rect("activebuttonrect", ActiveButtonRect);
  f.Rect("downbuttonrect", DownButtonRect);
  f.Rect("unenabledbuttonrect", UnenabledButtonRect);
}

void TskDataSkinMemoControl::Fields(TskSkinFields& f) {
  TskDataSkinEditControl::Fields(f);
  f.Color("bgcolor", BgColor, 0);
  f.Color("activebgcolor", ActiveBgColor, 0);
}

void TskDataSkinSpinEditControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("activeskinrect", ActiveSkinRect);
  TskSkinFontGroup::Fields(f);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Color("disabledfontcolor", DisabledFontColor, 0);
  TskSkinUpDownButtons::Fields(f);
}

void TskDataSkinListBox::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  TskSkinItemGroup::Fields(f);
  TskSkinFontGroup::Fields(f);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Color("focusfontcolor", FocusFontColor, 0);
  f.Rect("captionrect", CaptionRect);
  f.String("captionfontname", CaptionFontName, "Arial");
  f.FontStyle("captionfontstyle", CaptionFontStyle);
  FontHeightField(f, "captionfontheight", CaptionFontHeight, 14);
  f.Color("captionfontcolor", CaptionFontColor, 0);
  TskSkinUpDownButtons::Fields(f);
  f.Rect("checkbuttonrect", CheckButtonRect);
  f.Rect("activecheckbuttonrect", ActiveCheckButtonRect);
  f.Rect("downcheckbuttonrect", DownCheckButtonRect);
  // The scroll bars are named, not embedded: each text is the name of another entry. A skin that
  // omits them gets these conventional names rather than an empty one.
  f.String("hscrollbarname", HScrollBarName, "hscrollbar");
  f.String("vscrollbarname", VScrollBarName, "vscrollbar");
  f.String("bothhscrollbarname", BothHScrollBarName, "bothhscrollbar");
  f.Boolean("showfocus", ShowFocus);
  f.Rect("disabledbuttonsrect", DisabledButtonsRect);
  f.Rect("buttonsarea", ButtonsArea);
}

void TskDataSkinCheckListBox::Fields(TskSkinFields& f) {
  TskDataSkinListBox::Fields(f);
  f.Rect("uncheckimagerect", UncheckImageRect);
  f.Rect("checkimagerect", CheckImageRect);
  f.Rect("itemcheckrect", ItemCheckRect);
}

void TskDataSkinComboBox::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  TskSkinItemGroup::Fields(f);
  TskSkinFontGroup::Fields(f);
  f.Color("focusfontcolor", FocusFontColor, 0);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Rect("buttonrect", ButtonRect);
  f.Rect("activebuttonrect", ActiveButtonRect);
  f.Rect("downbuttonrect", DownButtonRect);
  f.Rect("unenabledbuttonrect", UnenabledButtonRect);
  f.Boolean("itemstretcheffect", ItemStretchEffect);
  f.Boolean("focusitemstretcheffect", FocusItemStretchEffect);
  f.Rect("activeskinrect", ActiveSkinRect);
  f.String("listboxname", ListBoxName, "");
  f.Boolean("showfocus", ShowFocus);
}

void TskDataSkinScrollBarControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Rect("trackarea", TrackArea);
  TskSkinUpDownButtons::Fields(f);
  f.Rect("thumbrect", ThumbRect);
  f.Rect("activethumbrect", ActiveThumbRect);
  f.Rect("downthumbrect", DownThumbRect);
  f.Integer("thumboffset1", ThumbOffset1, 0);
  f.Integer("thumboffset2", ThumbOffset2, 0);
  f.Rect("glyphrect", GlyphRect);
  f.Rect("activeglyphrect", ActiveGlyphRect);
  f.Rect("downglyphrect", DownGlyphRect);
  f.Boolean("glyphtransparent", GlyphTransparent);
  f.Color("glyphtransparentcolor", GlyphTransparentColor, 0);
  f.Boolean("thumbtransparent", ThumbTransparent);
  f.Color("thumbtransparentcolor", ThumbTransparentColor, 0);
  f.Boolean("thumbstretcheffect", ThumbStretchEffect);
  f.Integer("thumbminsize", ThumbMinSize, 0);
  f.Integer("thumbminpagesize", ThumbMinPageSize, 0);
}

void TskDataSkinScrollBoxControl::Fields(TskSkinFields& f) {
  TskDataSkinCustomControl::Fields(f);
  f.Integer("bgpictureindex", BgPictureIndex, -1);
}

namespace {

// Each pair of types makes one ordinary function, whose address fits TskFactory. That lets a
// constant table hold the constructors of unrelated types behind a single signature.
template <typename Base, typename T>
std::unique_ptr<Base> Make(const std::string& idName) {
  return std::make_unique<T>(idName);
}

template <typename Base>
using TskFactory = std::unique_ptr<Base> (*)(const std::string&);

// Compares from the first pair on, exactly and with regard to capitals, and constructs only the
// match. An unknown keyword gives nullptr, which ReadSkinList takes as an entry to pass over, so a
// skin with a kind not listed still loads its other entries.
template <typename Base, size_t N>
std::unique_ptr<Base> CreateByKeyword(const std::pair<const char*, TskFactory<Base>> (&table)[N],
                                      const std::string& keyword, const std::string& idName) {
  for (const auto& [word, make] : table)
    if (keyword == word) return make(idName);
  return nullptr;
}

}  // namespace

std::unique_ptr<TskDataSkinControl> CreateSkinControl(const std::string& keyword, const std::string& idName) {
  using B = TskDataSkinControl;
  // The word is the type part of an entry in SKINCONTROLS. Adding a kind takes a class with its
  // Fields walk and a line here; without the line its entries are skipped silently. "button" is
  // also a keyword for skin objects, but that table is separate.
  static const std::pair<const char*, TskFactory<B>> kTable[] = {
      {"bevel", Make<B, TskDataSkinBevel>},
      {"stdlabel", Make<B, TskDataSkinStdLabelControl>},
      {"treeview", Make<B, TskDataSkinTreeView>},
      {"listview", Make<B, TskDataSkinListView>},
      {"richedit", Make<B, TskDataSkinRichEdit>},
      {"slider", Make<B, TskDataSkinSlider>},
      {"mainmenubar", Make<B, TskDataSkinMainMenuBar>},
      {"tab", Make<B, TskDataSkinTabControl>},
      {"grid", Make<B, TskDataSkinGridControl>},
      {"button", Make<B, TskDataSkinButtonControl>},
      {"menubutton", Make<B, TskDataSkinMenuButtonControl>},
      {"panel", Make<B, TskDataSkinPanelControl>},
      {"expanel", Make<B, TskDataSkinExPanelControl>},
      {"checkradio", Make<B, TskDataSkinCheckRadioControl>},
      {"label", Make<B, TskDataSkinLabelControl>},
      {"gauge", Make<B, TskDataSkinGaugeControl>},
      {"splitter", Make<B, TskDataSkinSplitterControl>},
      {"trackbar", Make<B, TskDataSkinTrackBarControl>},
      {"updown", Make<B, TskDataSkinUpDownControl>},
      {"controlbar", Make<B, TskDataSkinControlBar>},
      {"edit", Make<B, TskDataSkinEditControl>},
      {"memo", Make<B, TskDataSkinMemoControl>},
      {"spinedit", Make<B, TskDataSkinSpinEditControl>},
      {"listbox", Make<B, TskDataSkinListBox>},
      {"checklistbox", Make<B, TskDataSkinCheckListBox>},
      {"combobox", Make<B, TskDataSkinComboBox>},
      {"scrollbar", Make<B, TskDataSkinScrollBarControl>},
      {"scrollbox", Make<B, TskDataSkinScrollBoxControl>},
  };
  return CreateByKeyword(kTable, keyword, idName);
}

// =============================================================================================
// Skin objects

void TskDataSkinObject::Fields(TskSkinFields& f) {
  f.String("hint", Hint, "");
  f.Boolean("skinrectinapicture", SkinRectInAPicture);
  f.Rect("skinrect", SkinRect);
  f.Rect("activeskinrect", ActiveSkinRect);
  f.Integer("activepictureindex", ActivePictureIndex, -1);
  f.Integer("activemaskpictureindex", ActiveMaskPictureIndex, -1);
  f.Rect("inactiveskinrect", InactiveSkinRect);
  f.Boolean("morphing", Morphing);
  f.MorphKind("morphkind", MorphKind);
  f.Integer("glowlayerpictureindex", GlowLayerPictureIndex, -1);
  f.Integer("glowlayermaskpictureindex", GlowLayerMaskPictureIndex, -1);
  f.Integer("glowlayeroffsetx", GlowLayerOffsetX, 0);
  f.Integer("glowlayeroffsety", GlowLayerOffsetY, 0);
  f.Integer("glowlayeralphablendvalue", GlowLayerAlphaBlendValue, 255);
}

void TskDataSkinButton::Fields(TskSkinFields& f) {
  TskDataSkinObject::Fields(f);
  f.Rect("downrect", DownRect);
  f.Rect("disableskinrsect", DisableSkinRect);
}

void TskDataSkinStdButton::Fields(TskSkinFields& f) {
  TskDataSkinButton::Fields(f);
  f.Command("command", Command);
  f.String("restorehint", RestoreHint, "");
  f.Rect("restorerect", RestoreRect);
  f.Rect("restoreactiverect", RestoreActiveRect);
  f.Rect("restoredownrect", RestoreDownRect);
  f.Rect("restoreinactiverect", RestoreInactiveRect);
}

// The restore hint depends on both the hint and the command, so it is filled in once the whole
// walk has read them. A value filled in this way is written out like a stated one on saving.
void TskDataSkinStdButton::ReadFromIni(TCustomIniFile& ini) {
  TskDataSkinButton::ReadFromIni(ini);
  FillRestoreHint(RestoreHint, Hint, Command);
}

void TskDataSkinAnimate::Fields(TskSkinFields& f) {
  TskDataSkinObject::Fields(f);
  f.Integer("countframes", CountFrames, 1);
  f.Boolean("cycle", Cycle);
  f.Boolean("buttonstyle", ButtonStyle);
  f.Integer("timerinterval", TimerInterval, 50);
  f.Command("command", Command);
  f.Rect("downskinrect", DownSkinRect);
  f.String("restorehint", RestoreHint, "");
  f.Rect("restorerect", RestoreRect);
  f.Rect("restoreactiverect", RestoreActiveRect);
  f.Rect("restoredownrect", RestoreDownRect);
  f.Rect("restoreinactiverect", RestoreInactiveRect);
}

// The object's own walk reads "morphing" from the text, so the flag has to be cleared after that
// call; cleared before, it would be overwritten.
void TskDataSkinAnimate::ReadFromIni(TCustomIniFile& ini) {
  TskDataSkinObject::ReadFromIni(ini);
  Morphing = false;  // an animated object never morphs
  FillRestoreHint(RestoreHint, Hint, Command);
}

void TskDataSkinCaption::Fields(TskSkinFields& f) {
  TskDataSkinObject::Fields(f);
  f.String("fontname", FontName, "Arial");
  FontHeightField(f, "fontheight", FontHeight, 14);
  f.FontStyle("fontstyle", FontStyle);
  f.Color("fontcolor", FontColor, 0);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Color("shadowcolor", ShadowColor, 0);
  f.Color("activeshadowcolor", ActiveShadowColor, 0);
  f.Boolean("shadow", Shadow);
  f.Alignment("alignment", Alignment);
  f.Rect("textrect", TextRect);
  f.Rect("framerect", FrameRect);
  f.Rect("activeframerect", ActiveFrameRect);
  f.Integer("frameleftoffset", FrameLeftOffset, 0);
  f.Integer("framerightoffset", FrameRightOffset, 0);
  f.Rect("frametextrect", FrameTextRect);
  f.Boolean("light", Light);
  f.Color("lightcolor", LightColor, 0);
  f.Color("activelightcolor", ActiveLightColor, 0);
  f.Boolean("stretcheffect", StretchEffect);
  TskSkinAnimationGroup::Fields(f);
  f.Boolean("fullframe", FullFrame);
  f.Boolean("gloweffect", GlowEffect);
  f.Boolean("vistagloweffect", VistaGlowEffect);
  f.Boolean("vistaglowinactiveeffect", VistaGlowInactiveEffect);
  f.Boolean("glowinactiveeffect", GlowInactiveEffect);
  f.Integer("glowsize", GlowSize, 3);
  f.Color("glowcolor", GlowColor, 0);
  f.Color("glowactivecolor", GlowActiveColor, 0);
  f.Integer("glowoffset", GlowOffset, 0);
  f.Boolean("reflectioneffect", ReflectionEffect);
  f.Color("reflactioncolor", ReflectionColor, 0);
  f.Color("reflactionactivecolor", ReflectionActiveColor, 0);
  f.Integer("reflectionoffset", ReflectionOffset, 0);
}

void TskDataSkinMenuItem::Fields(TskSkinFields& f) {
  TskDataSkinObject::Fields(f);
  f.Rect("dividerrect", DividerRect);
  f.Integer("dividerleftoffset", DividerLeftOffset, 0);
  f.Integer("dividerrightoffset", DividerRightOffset, 0);
  f.Integer("itemleftoffset", ItemLeftOffset, 0);
  f.Integer("itemrightoffset", ItemRightOffset, 0);
  f.String("fontname", FontName, "Arial");
  FontHeightField(f, "fontheight", FontHeight, 14);
  f.FontStyle("fontstyle", FontStyle);
  f.Color("unenabledfontcolor", UnenabledFontColor, 0);
  f.Color("fontcolor", FontColor, 0);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Rect("textrect", TextRect);
  f.Rect("imagerect", ImageRect);
  f.Boolean("useimagecolor", UseImageColor);
  f.Color("imagecolor", ImageColor, 0);
  f.Color("activeimagecolor", ActiveImageColor, 0);
  f.Boolean("stretcheffect", StretchEffect);
  f.Boolean("dividerstretcheffect", DividerStretchEffect);
  f.Boolean("inactivestretcheffect", InactiveStretchEffect);
  TskSkinAnimationGroup::Fields(f);
  f.Boolean("inactivetransparent", InactiveTransparent);
  f.Rect("checkimagerect", CheckImageRect);
  f.Rect("activecheckimagerect", ActiveCheckImageRect);
  f.Rect("radioimagerect", RadioImageRect);
  f.Rect("activeradioimagerect", ActiveRadioImageRect);
  f.Rect("arrowimagerect", ArrowImageRect);
  f.Rect("activearrowimagerect", ActiveArrowImageRect);
}

void TskDataSkinMenuItem::ReadFromIni(TCustomIniFile& ini) {
  TskDataSkinObject::ReadFromIni(ini);
  // A mark without an active picture of its own is shown unchanged on the active row: an empty
  // "activecheckimagerect" takes the place of "checkimagerect". This has to follow the inherited
  // read, which would otherwise put the empty rectangles back, and it leaves the active one empty
  // when both are.
  if (IsEmptyRect(ActiveCheckImageRect)) ActiveCheckImageRect = CheckImageRect;
  if (IsEmptyRect(ActiveRadioImageRect)) ActiveRadioImageRect = RadioImageRect;
  if (IsEmptyRect(ActiveArrowImageRect)) ActiveArrowImageRect = ArrowImageRect;
}

void TskDataSkinMainMenuItem::Fields(TskSkinFields& f) {
  TskDataSkinObject::Fields(f);
  f.Rect("downrect", DownRect);
  f.String("fontname", FontName, "Arial");
  FontHeightField(f, "fontheight", FontHeight, 14);
  f.FontStyle("fontstyle", FontStyle);
  f.Color("fontcolor", FontColor, 0);
  f.Color("activefontcolor", ActiveFontColor, 0);
  f.Color("downfontcolor", DownFontColor, 0);
  f.Color("unenabledfontColor", UnenabledFontColor, 0);
  f.Rect("textrect", TextRect);
  f.Integer("itemleftoffset", ItemLeftOffset, 0);
  f.Integer("itemrightoffset", ItemRightOffset, 0);
  f.Boolean("stretcheffect", StretchEffect);
  TskSkinAnimationGroup::Fields(f);
}

// Does not go through the Fields walk, so a hint, pictures or other object keys in the section are
// ignored and those members keep their initial values.
void TskDataUserObject::ReadFromIni(TCustomIniFile& ini) { SkinRect = ReadSkinRect(ini, IDName, "skinrect"); }

// Erasing the section first means that a saved user object consists of its rectangle alone,
// whatever other keys it had.
void TskDataUserObject::WriteToIni(TCustomIniFile& ini) {
  ini.EraseSection(IDName);
  WriteSkinRect(ini, IDName, "skinrect", SkinRect);
}

std::unique_ptr<TskDataSkinObject> CreateSkinObject(const std::string& keyword, const std::string& idName) {
  using B = TskDataSkinObject;
  static const std::pair<const char*, TskFactory<B>> kTable[] = {
      {"button", Make<B, TskDataSkinButton>},
      {"stdbutton", Make<B, TskDataSkinStdButton>},
      {"mainmenubarbutton", Make<B, TskDataSkinMainMenuBarButton>},
      {"animate", Make<B, TskDataSkinAnimate>},
      {"caption", Make<B, TskDataSkinCaption>},
      {"menuitem", Make<B, TskDataSkinMenuItem>},
      {"mainmenubaritem", Make<B, TskDataSkinMainMenuBarItem>},
      {"userobject", Make<B, TskDataUserObject>},
  };
  return CreateByKeyword(kTable, keyword, idName);
}

// =============================================================================================
// Skin-wide records

void TskSkinColors::SetDefaults() {
  // These are system colour constants, resolved when drawn and thus following the user's colours.
  // ClearLists comes back to them, so that an empty skin hands out usable colours instead of the
  // last skin's. The defaults in ReadFromIni below repeat this table and have to agree with it.
  BtnFace = clBtnFace;
  BtnText = clBtnText;
  Window = clWindow;
  WindowText = clWindowText;
  Highlight = clHighlight;
  HighlightText = clHighlightText;
  BtnHighlight = clBtnHighlight;
  BtnShadow = clBtnShadow;
}

void TskSkinColors::ReadFromIni(TCustomIniFile& ini) {
  // The section has a fixed name, as there is one set of colours in a skin. A skin without the
  // section gives every colour its system default through the third arguments.
  ReadSkinFields(ini, "SKINCOLORS", [this](TskSkinFields& f) {
    f.Color("cbtnface", BtnFace, clBtnFace);
    f.Color("cbtntext", BtnText, clBtnText);
    f.Color("cwindow", Window, clWindow);
    f.Color("cwindowtext", WindowText, clWindowText);
    f.Color("chighlight", Highlight, clHighlight);
    f.Color("chighlighttext", HighlightText, clHighlightText);
    f.Color("cbtnhighlight", BtnHighlight, clBtnHighlight);
    f.Color("cbtnshadow", BtnShadow, clBtnShadow);
  });
}

void TskDataSkinPopupWindow::ReadFromIni(TCustomIniFile& ini) {
  ReadSkinFields(ini, "POPUPWINDOW", [this](TskSkinFields& f) {
    // The index doubles as the mark for a skinned menu window: -1, from an absent key or from
    // ClearLists, means there is none. The items rectangle is held inside this picture later, in
    // ReadPayload, where the pictures are at hand.
    f.Integer("windowpictureindex", WindowPictureIndex, -1);
    f.Integer("maskpictureindex", MaskPictureIndex, -1);
    TskSkinFramePoints::Fields(f);
    f.Rect("itemsrect", ItemsRect);
    f.Color("scrollmarkercolor", ScrollMarkerColor, 0);
    f.Color("scrollmarkeractivecolor", ScrollMarkerActiveColor, 0);
    TskSkinStretchGroup::Fields(f);
  });
}

void TskDataSkinLayerFrame::ReadFromIni(TCustomIniFile& ini) {
  ReadSkinFields(ini, "LAYERFRAME", [this](TskSkinFields& f) {
    // BroadcastToForms compares this index with -1 to choose the order in which forms are told, so
    // resetting it in ClearLists changes more than drawing.
    f.Integer("pictureindex", PictureIndex, -1);
    f.Integer("maskpictureindex", MaskPictureIndex, -1);
    f.Integer("inactivepictureindex", InactivePictureIndex, -1);
    f.Integer("inactivemaskpictureindex", InactiveMaskPictureIndex, -1);
    TskSkinFramePoints::Fields(f);
    f.Rect("clientrect", ClientRect);
    f.Integer("alphablendvalue", LayerAlphaBlendValue, 255);
    f.Integer("inactivealphablendvalue", LayerInactiveAlphaBlendValue, 255);
    f.Rect("borderrect", BorderRect);
    f.Boolean("hittestenable", HitTestEnable);
  });
}

void TskDataSkinHintWindow::ReadFromIni(TCustomIniFile& ini) {
  ReadSkinFields(ini, "HINTWINDOW", [this](TskSkinFields& f) {
    // As with the popup window, -1 stands for no picture of its own; ReadPayload then leaves the
    // client rectangle as the text gives it.
    f.Integer("windowpictureindex", WindowPictureIndex, -1);
    f.Integer("maskpictureindex", MaskPictureIndex, -1);
    TskSkinFramePoints::Fields(f);
    f.Rect("clientrect", ClientRect);
    TskSkinFontGroup::Fields(f);
    TskSkinStretchGroup::Fields(f);
  });
}

// =============================================================================================
// Pictures of a package

uint8_t SkinCharset(const TskSkinData* data, const TFont& fallback) {
  // The resource strings decide the character set when there are any; without skin data, or with
  // data that has no strings, the fallback font's is used.
  const TskResourceStrData* strings = data ? data->ResourceStrData() : nullptr;
  return static_cast<uint8_t>(strings ? strings->CharSet : fallback.Charset());
}

namespace {

// Sizes of the two headers at the start of a bitmap file. Together they make the 54 bytes that
// ReadSkinPicture collects in `head` before it chooses a way to read.
constexpr uint32_t kBmpFileHeader = 14, kBmpInfoHeader = 40;

// Bitmap files store the low byte first: 36 00 01 00 in hexadecimal is 0x00010036. The top byte is
// made unsigned before it is shifted, since as a plain int a value of 128 or more would run into
// the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The picture as the skin tools and the platform's bitmaps write it (uncompressed bottom-up rows,
// the 40-byte header, the colour table right after it): its rows are inflated straight into the
// DIB section, which lays them out alike, and no copy of the picture is made on the way. False,
// with nothing read beyond `head`, for any other picture.
bool ReadPlainSkinPicture(TStream& stream, const uint8_t* head, uint32_t fileSize, TBitmap& picture) {
  // Offsets count from the start of the file, so the info header's fields lie 14 further on than
  // within the header itself: its width at 4 is found at 18, its height at 22. The offset of the
  // pixel rows, at 10, belongs to the file header.
  const auto width = static_cast<int32_t>(Le32(head + 18)), height = static_cast<int32_t>(Le32(head + 22));
  const uint32_t planes = head[26] | head[27] << 8, bits = head[28] | head[29] << 8;
  const uint32_t used = Le32(head + 46), offBits = Le32(head + 10);
  // A negative height marks rows stored from the top down. It fails here together with compressed
  // and empty pictures, and the caller hands them to the general reader.
  if (Le32(head + 14) != kBmpInfoHeader || planes != 1 || Le32(head + 30) != 0 || width <= 0 || height <= 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (!BitmapSizeAccepted(width, height, static_cast<int>(bits))) return false;
  // A count of 0 stands for a full table: 8 bits give 256 entries of 4 bytes, so the rows must
  // begin at 14 + 40 + 1024 = 1078. At 24 and 32 bits no table is accepted and they begin at 54.
  // Any other offset means a gap or overlap that reading straight on would misplace.
  const uint32_t colors = bits <= 8 ? (used == 0 ? 1u << bits : used) : 0;
  if (colors > (bits <= 8 ? 1u << bits : 0) || offBits != kBmpFileHeader + kBmpInfoHeader + 4 * colors) return false;
  // Rows are padded to whole groups of 32 bits: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
  // = 8 groups, 32 bytes. Counting in 64 bits keeps a large picture from overflowing. As the rows
  // must also fit in the file, whose size the caller limits to 64 MB, the later casts to int32_t
  // hold.
  const uint64_t rowsBytes = static_cast<uint64_t>((width * static_cast<int64_t>(bits) + 31) / 32 * 4) * height;
  if (uint64_t(offBits) + rowsBytes > fileSize) return false;

  std::vector<uint8_t> info(kBmpInfoHeader + 4 * size_t(colors));
  std::memcpy(info.data(), head + kBmpFileHeader, kBmpInfoHeader);
  // The stream stands right behind the 54 bytes already taken, so the colour table comes next and
  // completes the header given to CreateDIBSection.
  stream.ReadBuffer(info.data() + kBmpInfoHeader, static_cast<int32_t>(4 * colors));
  void* pixels = nullptr;
  // The guard owns the section until all bytes are read. If a read throws, the section is freed
  // and `picture` keeps what it had; Release passes the handle on only at the end, so it has one
  // owner at any time.
  TOwnedObject<HBITMAP> dib(
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (!dib) throw EOutOfResources("Out of system resources");
  stream.ReadBuffer(pixels, static_cast<int32_t>(rowsBytes));
  // Whatever the file holds after its rows is skipped.
  uint8_t rest[4096];
  // In a package the next picture or the text follows at once, so the stream must stop exactly at
  // the recorded file size. The bytes are read into a scratch block because an inflating stream
  // yields them only by reading. An early end is an error, not a short picture.
  for (int64_t left = int64_t(fileSize) - offBits - int64_t(rowsBytes); left > 0;) {
    const int32_t got = stream.Read(rest, static_cast<int32_t>(std::min<int64_t>(left, sizeof rest)));
    if (got <= 0) throw EReadError("Stream read error");
    left -= got;
  }
  picture.SetHandle(dib.Release());
  return true;
}

}  // namespace

namespace {

// Takes what a picture holds from what the package's pictures may still take.
void TakeFromPackage(int64_t& room, int64_t bytes) {
  // A negative amount is not given back. The second charge for a picture is its rows less its
  // file, which falls below zero when the rows are the smaller, and a refund there would let the
  // total grow. An amount equal to the room still fits and leaves 0.
  if (bytes <= 0) return;
  if (bytes > room)
    throw EInvalidGraphic("The skin's pictures take more than " + std::to_string(SkinPackageMemoryLimit >> 20) + " MB");
  room -= bytes;
}

}  // namespace

void ReadSkinPicture(TStream& stream, TBitmap& picture, int64_t& room) {
  // The stream may be a package inflating as it is read: the picture's own file header says how
  // long it is, and exactly that much is taken.
  constexpr uint32_t kLongestPicture = 64u << 20;
  uint8_t head[kBmpFileHeader + kBmpInfoHeader];
  // A stream that ends inside the file header gives the size 0 and is refused by the check below,
  // as are a wrong signature, a size smaller than the header and one above 64 MB. Checking before
  // anything is allocated keeps a wrong size field from claiming memory.
  const uint32_t fileSize = stream.Read(head, kBmpFileHeader) == kBmpFileHeader ? Le32(head + 2) : 0;
  if (head[0] != 'B' || head[1] != 'M' || fileSize < kBmpFileHeader || fileSize > kLongestPicture)
    throw EInvalidGraphic("Bitmap image is not valid");
  // A picture as the package writes it holds no more than its file; any other is charged again
  // below for the rows it unpacks to.
  TakeFromPackage(room, fileSize);
  // The info header, or as much of the file as there is when it is shorter.
  const auto infoPart = static_cast<int32_t>(std::min(fileSize - kBmpFileHeader, kBmpInfoHeader));
  const int32_t got = kBmpFileHeader + stream.Read(head + kBmpFileHeader, infoPart);
  if (got != static_cast<int32_t>(kBmpFileHeader) + infoPart) throw EInvalidGraphic("Bitmap image is not valid");
  try {
    // The quick way needs the complete 54 bytes. When it answers false it has taken nothing more
    // from the stream, so the general way below can continue after `got`. Its read errors are
    // turned into the same picture error that the general way throws.
    if (got == sizeof head && ReadPlainSkinPicture(stream, head, fileSize, picture)) return;
  } catch (const EReadError&) {
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  // Any other picture is read whole, into room made for it at once, by the platform's reader.
  TMemoryStream file;
  file.SetCapacity(fileSize);
  // The bytes already taken cannot be read from the stream twice, so they are put in front of the
  // rest to make a complete bitmap file.
  file.WriteBuffer(head, got);
  uint8_t block[16384];
  for (int64_t left = int64_t(fileSize) - got; left > 0;) {
    const int32_t part = stream.Read(block, static_cast<int32_t>(std::min<int64_t>(left, sizeof block)));
    if (part <= 0) throw EInvalidGraphic("Bitmap image is not valid");
    file.WriteBuffer(block, part);
    left -= part;
  }
  file.SetPosition(0);
  // Run-length rows unpack to far more than their file, and masked ones to 32 bits a pixel.
  const TBmpSize size = ReadBmpSize(file);
  // What the unpacked rows need, with the depth counted as 32 above 8 bits. A run-length picture
  // of 8 bits, 100 by 50, takes (800 + 31) / 32 * 4 = 100 bytes a row, 5000 in all; with a file of
  // 1200 bytes, 3800 more are charged. The height may be negative, hence abs. The charge precedes
  // the load, so that a picture over the limit is refused before it unpacks.
  const int64_t rows =
      (int64_t(size.Width) * (size.BitCount <= 8 ? size.BitCount : 32) + 31) / 32 * 4 * std::abs(int64_t(size.Height));
  TakeFromPackage(room, rows - int64_t(fileSize));
  picture.LoadFromStream(file);
}

void ReadSkinPicture(TStream& stream, TBitmap& picture) {
  // A picture read on its own has the whole package limit to itself; within a package the callers
  // share one `room` instead, so that the sum is bounded.
  int64_t room = SkinPackageMemoryLimit;
  ReadSkinPicture(stream, picture, room);
}

void WriteSkinPicture(TStream& stream, TBitmap& picture) { picture.SaveToStream(stream); }

// =============================================================================================
// Stored skins

namespace {

// Reads the header of a package and copies its compressed data; a newer version leaves `into` empty.
void ReadPackage(TStream& from, TMemoryStream& into) {
  into.Clear();
  // A package is a version, the size of the compressed data and the data, both numbers as int32_t.
  // The version is tested before the size is read, since a newer layout may differ from there on.
  // A size of 0 leaves `into` empty, which LoadCompressedSkin treats as nothing to load.
  int32_t version = from.ReadValue<int32_t>();
  if (version > SkinPackageVersion) return;
  int32_t size = from.ReadValue<int32_t>();
  if (size < 0) throw EReadError("Stream read error");
  if (size > 0) into.CopyFrom(from, size);
}

// Writes a picture file through the bitmap class, whatever its form on disk (run-length rows,
// top-down rows, a later header, a wrong file size): the loader finds a picture's end by its file
// size, so a package holds only uncompressed bottom-up pictures of 1, 4, 8 or 24 bits whose size
// field is true. A file that is no picture is refused with its name.
void WritePictureFile(TStream& out, const std::string& fileName) {
  TBitmap picture;
  {
    // The inner block closes the file as soon as the picture is in memory. The error is thrown
    // again with the file's name in front, because the bitmap class knows just the stream.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    try {
      picture.LoadFromStream(file);
    } catch (const EInvalidGraphic& e) {
      throw EInvalidGraphic(fileName + ": " + e.Message());
    }
  }
  const TPixelFormat format = picture.PixelFormat();
  if (format != pf1bit && format != pf4bit && format != pf8bit) picture.SetPixelFormat(pf24bit);
  WriteSkinPicture(out, picture);
}

void WriteFlaggedPicture(TStream& out, const std::string& folder, const std::string& name) {
  // The flag says whether a picture is absent: 1 means that nothing follows, 0 that a bitmap does.
  // ReadPayload tests for 0, so turning the sense round here would make it read the next item as a
  // picture.
  uint8_t flag = name.empty() ? 1 : 0;
  out.WriteValue<uint8_t>(flag);
  if (!name.empty()) WritePictureFile(out, folder + name);
}

}  // namespace

TskCompressedStoredSkin::TskCompressedStoredSkin(TComponent* owner) : TComponent(owner) {}

const TPropertyTable& TskCompressedStoredSkin::StaticProperties() {
  using C = TskCompressedStoredSkin;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .String<C>("Description", &C::Description, &C::Description)
          .String<C>("FileName", &C::FileName, &C::SetFileName)
          .String<C>("CompressedFileName", &C::CompressedFileName, &C::SetCompressedFileName);
  return table;
}

// Tells a value typed in the designer from one being read from a form file. The setters load a
// file in the first case; in the second the package arrives through DefineProperties, and the
// named file need not exist.
bool TskCompressedStoredSkin::IsDesignTimeChange() const {
  return ComponentState().Contains(csDesigning) && !ComponentState().Contains(csReading);
}

void TskCompressedStoredSkin::SetFileName(const std::string& value) {
  if (!IsDesignTimeChange()) {
    FFileName = value;
    return;
  }
  // In the designer the value is a full path: it is used for loading, but the property keeps the
  // bare file name, so no folder of the design machine ends up in the form.
  FFileName = ExtractFileName(value);
  LoadFromSkinFile(value);
}

void TskCompressedStoredSkin::SetCompressedFileName(const std::string& value) {
  if (!IsDesignTimeChange()) {
    FCompressedFileName = value;
    return;
  }
  FCompressedFileName = ExtractFileName(value);
  LoadFromCompressedFile(value);
}

void TskCompressedStoredSkin::LoadFromCompressedStream(TStream& stream) {
  stream.SetPosition(0);
  ReadPackage(stream, FCompressedStream);
}

void TskCompressedStoredSkin::SaveToCompressedStream(TStream& stream) {
  // Writes what ReadPackage expects: version, size, data. The data is copied as it is, without
  // inflating it, and the stream is rewound first because earlier reading may have left it
  // anywhere.
  stream.WriteValue<int32_t>(SkinPackageVersion);
  stream.WriteValue<int32_t>(static_cast<int32_t>(FCompressedStream.Size()));
  FCompressedStream.SetPosition(0);
  if (FCompressedStream.Size() > 0) stream.CopyFrom(FCompressedStream, FCompressedStream.Size());
}

void TskCompressedStoredSkin::LoadFromCompressedFile(const std::string& fileName) {
  FCompressedStream.Clear();
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  ReadPackage(file, FCompressedStream);
}

bool TskCompressedStoredSkin::LoadFromSkinFile(const std::string& fileName) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  TMemIniFile ini;
  ini.SetStrings(lines);
  // A text that is no skin answers false before anything has changed, so the package held until
  // now stays in place.
  if (!IsSkinIniFile(ini)) return false;
  std::string folder = ExtractFilePath(fileName);

  // Every picture is read before anything is replaced, so a missing file keeps the old skin.
  TMemoryStream payload;
  payload.WriteValue<int32_t>(SkinPackageVersion);
  // The order picture, inactive picture, mask is the order of the slots in ReadPayload, which
  // knows them by position alone. A picture the skin does not name still gets its flag byte, or
  // the following ones would move up by a place. File names are taken relative to the folder of
  // the skin's text.
  for (const char* key : {"picture", "inactivepicture", "mask"})
    WriteFlaggedPicture(payload, folder, ini.ReadString("PICTURES", key, ""));
  TStringList names;
  ReadSkinStrings(ini, "PICTURES", "activepictures", names);
  // The count has to precede the pictures, as the reader learns from it where they end and the
  // text begins. It is the number of names read, which may be lower than the one the text claims.
  payload.WriteValue<int32_t>(names.Count());
  for (int32_t i = 0; i < names.Count(); ++i) WritePictureFile(payload, folder + names.Strings(i));
  // The text goes last and carries no length: ReadPayload takes everything up to the end of the
  // stream as text. Anything added to the payload therefore has to go in front of it.
  for (int32_t i = 0; i < lines.Count(); ++i) {
    std::string line = lines.Strings(i) + "\r\n";
    payload.WriteBuffer(line.data(), static_cast<int32_t>(line.size()));
  }
  FCompressedStream.Clear();
  CompressStream(payload, FCompressedStream);
  return true;
}

void TskCompressedStoredSkin::DefineProperties(TFiler* filer) {
  // The form file stores the compressed data bare, without the version and size that
  // SaveToCompressedStream puts in front; the version inside the payload is still checked on
  // loading. Both directions must keep this form, or a header would be taken for compressed data.
  filer->DefineBinaryProperty(
      "CompressedData",
      [this](TStream& s) {
        FCompressedStream.Clear();
        s.SetPosition(0);
        if (s.Size() > 0) FCompressedStream.CopyFrom(s, s.Size());
      },
      [this](TStream& s) {
        FCompressedStream.SetPosition(0);
        if (FCompressedStream.Size() > 0) s.CopyFrom(FCompressedStream, FCompressedStream.Size());
      },
      true);
}

TskSkinListItem::TskSkinListItem(TCollection* collection) : TCollectionItem(collection) {
  // A starting name from the item's place, "skSkin2" for the item with index 2. It is set once and
  // does not follow when items are moved.
  Name = Format("skSkin%d", {Index()});
}

const TPropertyTable& TskSkinListItem::StaticProperties() {
  using C = TskSkinListItem;
  static const TPropertyTable table =
      TPropertyTable(&TCollectionItem::StaticProperties())
          .String<C>("Description", &C::Description, &C::Description)
          .String<C>("FileName", &C::FileName, &C::SetFileName)
          .String<C>("CompressedFileName", &C::CompressedFileName, &C::SetCompressedFileName)
          .String<C>("Name", &C::Name, &C::Name);
  return table;
}

// An item is no component and has no state of its own, so it asks the list that owns its
// collection. Outside such a list it answers false, and the setters then merely store the text.
bool TskSkinListItem::IsDesignTimeChange() const {
  auto* items = dynamic_cast<TskSkinListItems*>(Collection());
  TskCompressedSkinList* list = items ? items->SkinList() : nullptr;
  return list && list->ComponentState().Contains(csDesigning) && !list->ComponentState().Contains(csReading);
}

void TskSkinListItem::SetFileName(const std::string& value) {
  if (IsDesignTimeChange()) {
    // Loaded before the name is stored: when the file cannot be read, the exception leaves the old
    // name standing beside the old package.
    FStoredSkin.LoadFromSkinFile(value);
    FFileName = ExtractFileName(value);
  } else {
    FFileName = value;
  }
}

void TskSkinListItem::SetCompressedFileName(const std::string& value) {
  if (IsDesignTimeChange()) {
    FStoredSkin.LoadFromCompressedFile(value);
    FCompressedFileName = ExtractFileName(value);
  } else {
    FCompressedFileName = value;
  }
}

void TskSkinListItem::DefineProperties(TFiler* filer) {
  // Unlike the stored skin's own "CompressedData", this property holds a package with its version
  // and size in front, since it goes through the compressed stream methods. The two forms cannot
  // be exchanged.
  filer->DefineBinaryProperty(
      "Skin", [this](TStream& s) { FStoredSkin.LoadFromCompressedStream(s); },
      [this](TStream& s) { FStoredSkin.SaveToCompressedStream(s); }, true);
}

TskSkinListItems::TskSkinListItems(TskCompressedSkinList* skinList)
    : TCollection(CollectionItemClass<TskSkinListItem>()), FSkinList(skinList) {}

// Names the list component as the owner, the same one that an item reaches through SkinList to ask
// for its designer state.
TPersistent* TskSkinListItems::GetOwner() const { return FSkinList; }

TskCompressedSkinList::TskCompressedSkinList(TComponent* owner) : TComponent(owner) {}

const TPropertyTable& TskCompressedSkinList::StaticProperties() {
  using C = TskCompressedSkinList;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties()).Object<C>("Skins", [](C& c) { return &c.Skins(); });
  return table;
}

// =============================================================================================
// Resource strings

TskResourceStrData::TskResourceStrData(TComponent* owner) : TComponent(owner) { SetDefaultStrings(); }

const TPropertyTable& TskResourceStrData::StaticProperties() {
  using C = TskResourceStrData;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties()).Integer<C>("CharSet", &C::CharSet, &C::CharSet, DEFAULT_CHARSET);
  return table;
}

std::string TskResourceStrData::GetResStr(const std::string& key) const {
  // Entries have the form "KEY=text" and are found by the part before the equals sign. An unknown
  // key gives an empty text, which a caller cannot tell from an entry whose text is empty.
  int32_t index = FResStrings.IndexOfName(key);
  return index < 0 ? std::string() : FResStrings.ValueFromIndex(index);
}

namespace {

// The skin's text table as it stands before a skin brings texts of its own: window menu and
// title button captions, edit menu, message and file dialog texts.
const char* const kDefaultStrings[] = {
    "MI_MINCAPTION=Mi&nimize",
    "MI_MAXCAPTION=Ma&ximize",
    "MI_CLOSECAPTION=&Close",
    "MI_RESTORECAPTION=&Restore",
    "MI_MINTOTRAYCAPTION=Minimize to &Tray",
    "MI_ROLLUPCAPTION=Ro&llUp",
    "MINBUTTON_HINT=Minimize",
    "MAXBUTTON_HINT=Maximize",
    "CLOSEBUTTON_HINT=Close",
    "TRAYBUTTON_HINT=Minimize to Tray",
    "ROLLUPBUTTON_HINT=Roll Up",
    "MENUBUTTON_HINT=System menu",
    "RESTORE_HINT=Restore",
    "EDIT_UNDO=Undo",
    "EDIT_COPY=Copy",
    "EDIT_CUT=Cut",
    "EDIT_PASTE=Paste",
    "EDIT_DELETE=Delete",
    "EDIT_SELECTALL=Select All",
    "MSG_BTN_YES=&Yes",
    "MSG_BTN_NO=&No",
    "MSG_BTN_OK=OK",
    "MSG_BTN_CANCEL=Cancel",
    "MSG_BTN_ABORT=&Abort",
    "MSG_BTN_RETRY=&Retry",
    "MSG_BTN_IGNORE=&Ignore",
    "MSG_BTN_ALL=&All",
    "MSG_BTN_NOTOALL=N&oToAll",
    "MSG_BTN_YESTOALL=&YesToAll",
    "MSG_BTN_HELP=&Help",
    "MSG_BTN_OPEN=&Open",
    "MSG_BTN_SAVE=&Save",
    "MSG_BTN_CLOSE=Close",
    "MSG_BTN_BACK_HINT=Go To Last Folder Visited",
    "MSG_BTN_UP_HINT=Up One Level",
    "MSG_BTN_NEWFOLDER_HINT=Create New Folder",
    "MSG_BTN_VIEWMENU_HINT=View Menu",
    "MSG_BTN_STRETCH_HINT=Stretch Picture",
    "MSG_FILENAME=File name:",
    "MSG_FILETYPE=File type:",
    "MSG_NEWFOLDER=New Folder",
    "MSG_LV_DETAILS=Details",
    "MSG_LV_ICON=Large icons",
    "MSG_LV_SMALLICON=Small icons",
    "MSG_LV_LIST=List",
    "MSG_PREVIEWSKIN=Preview",
    "MSG_PREVIEWBUTTON=Button",
    "MSG_OVERWRITE=Do you want to overwrite old file?",
    "MSG_CAP_WARNING=Warning",
    "MSG_CAP_ERROR=Error",
    "MSG_CAP_INFORMATION=Information",
    "MSG_CAP_CONFIRM=Confirm",
    "MSG_CAP_SHOWFLAG=Do not display this message again",
    "CALC_CAP=Calculator",
    "ERROR=Error",
    "COLORGRID_CAP=Basic colors",
    "CUSTOMCOLORGRID_CAP=Custom colors",
    "ADDCUSTOMCOLORBUTTON_CAP=Add to Custom Colors",
    "FONTDLG_COLOR=Color:",
    "FONTDLG_NAME=Name:",
    "FONTDLG_SIZE=Size:",
    "FONTDLG_HEIGHT=Height:",
    "FONTDLG_EXAMPLE=Example:",
    "FONTDLG_STYLE=Style:",
    "FONTDLG_SCRIPT=Script:",
    "DB_DELETE_QUESTION=Delete record?",
    "DB_MULTIPLEDELETE_QUESTION=Delete all selected records?",
    "NODISKINDRIVE=There is no disk in Drive or Drive is not ready",
    "NOVALIDDRIVEID=Not a valid Drive ID",
    "FLV_NAME=Name",
    "FLV_SIZE=Size",
    "FLV_TYPE=Type",
    "FLV_LOOKIN=Look in: ",
    "FLV_MODIFIED=Modified",
    "FLV_ATTRIBUTES=Attributes",
    "FLV_DISKSIZE=Disk Size",
    "FLV_FREESPACE=Free Space",
    "PRNDLG_NAME=Name:",
    "PRNDLG_PRINTER=Printer",
    "PRNDLG_PROPERTIES=Properties...",
    "PRNDLG_TYPE=Type:",
    "PRNDLG_STATUS=Status:",
    "PRNDLG_WHERE=Where:",
    "PRNDLG_COMMENT=Comment:",
    "PRNDLG_PRINTRANGE=Print range",
    "PRNDLG_COPIES=Copies",
    "PRNDLG_NUMCOPIES=Number of copies:",
    "PRNDLG_COLLATE=Collate",
    "PRNDLG_ALL=All",
    "PRNDLG_PAGES=Pages",
    "PRNDLG_SELECTION=Selection",
    "PRNDLG_PRINTTOFILE=Print to file",
    "PRNDLG_FROM=from:",
    "PRNDLG_TO=to:",
    "PRNDLG_ORIENTATION=Orientation",
    "PRNDLG_PAPER=Paper",
    "PRNDLG_PORTRAIT=Portrait",
    "PRNDLG_LANDSCAPE=Landscape",
    "PRNDLG_SOURCE=Source:",
    "PRNDLG_SIZE=Size:",
    "PRNDLG_MARGINS=Margins (millimeters)",
    "PRNDLG_MARGINS_INCHES=Margins (inches)",
    "PRNDLG_LEFT=Left:",
    "PRNDLG_RIGHT=Right:",
    "PRNDLG_TOP=Top:",
    "PRNDLG_BOTTOM=Bottom:",
    "PRNDLG_WARNING=There are no printers in your system!",
    "FIND_NEXT=Find next",
    "FIND_WHAT=Find what:",
    "FIND_DIRECTION=Direction",
    "FIND_DIRECTIONUP=Up",
    "FIND_DIRECTIONDOWN=Down",
    "FIND_MATCH_CASE=Match case",
    "FIND_MATCH_WHOLE_WORD_ONLY=Match whole word only",
    "FIND_REPLACE_WITH=Replace with:",
    "FIND_REPLACE=Replace",
    "FIND_REPLACE_All=Replace All",
    "FIND_REPLACE_CLOSE=Close",
    "MORECOLORS=More colors...",
    "AUTOCOLOR=Automatic",
    "CUSTOMCOLOR=Custom...",
    "DBNAV_FIRST=FIRST",
    "DBNAV_PRIOR=PRIOR",
    "DBNAV_NEXT=NEXT",
    "DBNAV_LAST=LAST",
    "DBNAV_INSERT=INSERT",
    "DBNAV_DELETE=DELETE",
    "DBNAV_EDIT=EDIT",
    "DBNAV_POST=POST",
    "DBNAV_CANCEL=CANCEL",
    "DBNAV_REFRESH=REFRESH",
};

}  // namespace

void TskResourceStrData::SetDefaultStrings() {
  // Emptied first, so that calling this again restores the table instead of doubling it.
  FResStrings.Clear();
  for (const char* line : kDefaultStrings) FResStrings.Add(line);
}

// =============================================================================================
// The skin source

TskFormsAccess& SkinFormsAccess() {
  // Made at the first call, which avoids any dependence on the order in which globals are set up.
  // Its two functions are empty until skSkinDataInitialization assigns them, and BroadcastToForms
  // does nothing in that state. Being returned by reference, it can be replaced as a whole.
  static TskFormsAccess access;
  return access;
}

TskFormsAccess PlatformFormsAccess() {
  TskFormsAccess access;
  // Answers a copy of the screen's list, so forms that open or close while they are being told do
  // not disturb the loop over it. Screen is tested in the loop's condition, and without one the
  // list is empty.
  access.Forms = [] {
    std::vector<TComponent*> forms;
    for (int32_t i = 0; Screen && i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
    return forms;
  };
  access.Send = [](TComponent* form, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The caller is held until the form has handled the message, as SendMessage returns after
    // that. LoadCompressedSkin relies on this: forms must have reacted before the old pictures are
    // destroyed.
    if (auto* control = dynamic_cast<TWinControl*>(form)) SendMessage(control->Handle(), msg, wParam, lParam);
  };
  return access;
}

TskSkinData::TskSkinData(TComponent* owner) : TComponent(owner) {}

TskSkinData::~TskSkinData() {
  // Set before the lists go, so that whoever asks in between sees an empty skin and not half of
  // one.
  SkinEmpty = true;
  ClearLists();
}

const TPropertyTable& TskSkinData::StaticProperties() {
  using C = TskSkinData;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Boolean<C>("SkinnableForm", &C::SkinnableForm, &C::SetSkinnableForm)
          .Boolean<C>("AnimationForAllWindows", &C::AnimationForAllWindows, &C::AnimationForAllWindows)
          .Boolean<C>("EnableSkinEffects", &C::EnableSkinEffects, &C::EnableSkinEffects)
          .Boolean<C>("ShowButtonGlowFrames", &C::ShowButtonGlowFrames, &C::ShowButtonGlowFrames)
          .Boolean<C>("ShowCaptionButtonGlowFrames", &C::ShowCaptionButtonGlowFrames, &C::ShowCaptionButtonGlowFrames)
          .Boolean<C>("ShowLayeredBorders", &C::ShowLayeredBorders, &C::SetShowLayeredBorders)
          .Reference<C, TskCompressedStoredSkin>("CompressedStoredSkin", &C::CompressedStoredSkin,
                                                 &C::SetCompressedStoredSkin)
          .Reference<C, TskResourceStrData>("ResourceStrData", &C::ResourceStrData, &C::SetResourceStrData)
          .Reference<C, TskCompressedSkinList>("SkinList", &C::SkinList, &C::SetSkinList)
          .Integer<C>("SkinIndex", &C::SkinIndex, &C::SetSkinIndex);
  return table;
}

void TskSkinData::SetSkinnableForm(bool value) {
  if (value == FSkinnableForm) return;
  FSkinnableForm = value;
  // While properties are read from the form file the value is stored silently, and in the designer
  // no form is told at all. The equality test above spares the forms a message that would change
  // nothing.
  if (!IsDesigning() && !IsReading()) BroadcastToForms(SKM_SKINNABLEFORMCHANGED);
}

void TskSkinData::SetShowLayeredBorders(bool value) {
  if (value == FShowLayeredBorders) return;
  FShowLayeredBorders = value;
  if (!IsDesigning() && !IsReading()) BroadcastToForms(SKM_LAYEREDBORDERSCHANGED);
}

void TskSkinData::SetCompressedStoredSkin(TskCompressedStoredSkin* value) {
  FCompressedStoredSkin = value;
  // Asks to be told when the component is destroyed, which is where Notification clears the
  // pointer. Setting nullptr drops the source but keeps the skin now shown, as its pictures and
  // descriptions were unpacked into this object. Setting the same store again loads it anew,
  // because equal values are not filtered out.
  if (value) value->FreeNotification(this);
  if (!IsDesigning() && value) LoadCompressedSkin(*value);
}

void TskSkinData::SetResourceStrData(TskResourceStrData* value) {
  FResourceStrData = value;
  if (value) value->FreeNotification(this);
  if (!IsDesigning()) BroadcastToForms(SKM_RESOURCESTRINGSCHANGED);
}

void TskSkinData::SetSkinList(TskCompressedSkinList* value) {
  FSkinList = value;
  if (!value) return;
  value->FreeNotification(this);
  // Together with SetSkinIndex this makes the order of the two properties unimportant: an index
  // set before the list was merely remembered and takes effect here, if it lies in the list's
  // range. An index outside it is left alone and nothing is loaded.
  if (!IsDesigning() && FSkinIndex >= 0 && FSkinIndex < value->Skins().Count())
    LoadCompressedSkin(value->Skins().GetItem(FSkinIndex)->StoredSkin());
}

void TskSkinData::SetSkinIndex(int32_t value) {
  if (value == FSkinIndex) return;
  // Without a list the range is unknown, so any index is kept for SetSkinList to judge. With a
  // list, one outside it is ignored and the old index stays: of three skins, 0 to 2 are accepted.
  // Choosing the present index again does not reload the skin.
  if (!FSkinList) {
    FSkinIndex = value;
    return;
  }
  if (value < 0 || value >= FSkinList->Skins().Count()) return;
  FSkinIndex = value;
  if (!IsDesigning()) LoadCompressedSkin(FSkinList->Skins().GetItem(value)->StoredSkin());
}

void TskSkinData::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // The same component could stand in one of three roles, so each pointer is compared on its own.
  // The skin already loaded does not need its source any more and stays in use.
  if (component == FCompressedStoredSkin) FCompressedStoredSkin = nullptr;
  if (component == FSkinList) FSkinList = nullptr;
  if (component == FResourceStrData) FResourceStrData = nullptr;
}

// A plain search by exact name; when two entries share a name, the first in the list answers. The
// result holds until the lists are next cleared or filled, so it should not be kept across a skin
// change.
int32_t TskSkinData::IndexOfObject(const std::string& name) const {
  for (size_t i = 0; i < SkinObjects.size(); ++i)
    if (SkinObjects[i]->IDName == name) return static_cast<int32_t>(i);
  return -1;
}

int32_t TskSkinData::IndexOfControl(const std::string& name) const {
  for (size_t i = 0; i < SkinControls.size(); ++i)
    if (SkinControls[i]->IDName == name) return static_cast<int32_t>(i);
  return -1;
}

void TskSkinData::BroadcastToForms(UINT msg) {
  TskFormsAccess& access = SkinFormsAccess();
  if (!access.Forms || !access.Send) return;
  auto wParam = reinterpret_cast<WPARAM>(this);
  std::vector<TComponent*> forms = access.Forms();
  TComponent* first = nullptr;
  // Without layered borders the form that owns this skin source is told before all others,
  // provided it is among the screen's forms. It is then left out of the targets, so that it does
  // not get the message twice. All receive this object as wParam and can tell which source is
  // speaking.
  if (!FShowLayeredBorders && Owner() && std::find(forms.begin(), forms.end(), Owner()) != forms.end()) {
    first = Owner();
    access.Send(first, msg, wParam, 1000);
  }
  std::vector<TComponent*> targets;
  for (TComponent* form : forms)
    if (form != first && form->ClassName() != "TskFormLayerWindow") targets.push_back(form);
  // With layered borders the windows are told from the last to the first.
  if (FShowLayeredBorders && LayerFrame.PictureIndex != -1) std::reverse(targets.begin(), targets.end());
  for (TComponent* form : targets) access.Send(form, msg, wParam, 1000);
}

// Destroys the descriptions and pictures, so pointers borrowed from these lists, such as the
// FPicture of TskSkinEdit, dangle until they are looked up again. The three indices go back to -1
// because they would otherwise point into an emptied picture list.
void TskSkinData::ClearLists() {
  SkinObjects.clear();
  SkinControls.clear();
  ActivePictures.clear();
  LayerFrame.PictureIndex = -1;
  PopupWindow.WindowPictureIndex = -1;
  HintWindow.WindowPictureIndex = -1;
  ActivePictureNames.Clear();
  SkinColors.SetDefaults();
}

void TskSkinData::ClearSkin() {
  ClearLists();
  for (TBitmap* picture : {&Picture, &Mask, &InactivePicture}) picture->SetSize(0, 0);
  PictureName.clear();
  MaskName.clear();
  SkinEmpty = true;
  // A count that moves whenever the contents change. Loading raises it by two, once for the
  // clearing and once when the payload is in or, after a failure, when the remains are cleared; a
  // kept number that differs means that copies are out of date.
  ++FGeneration;
}

void TskSkinData::LoadCompressedSkin(TskCompressedStoredSkin& storedSkin) {
  if (storedSkin.IsEmpty()) return;
  // The order matters here. SkinEmpty is set first, so a form that looks something up while
  // handling the message finds no skin. The message goes out while the old pictures still exist,
  // giving controls the chance to let go of them, and the clearing follows. An empty store returns
  // above and leaves the present skin untouched.
  SkinEmpty = true;
  SkinChanging = true;
  BroadcastToForms(SKM_SKINCHANGING);
  ClearSkin();
  try {
    // Read as it inflates: each picture goes straight into room of its own recorded size, and
    // no copy of the whole inflated package is made or outgrown.
    storedSkin.CompressedStream().SetPosition(0);
    TDecompressionStream payload(storedSkin.CompressedStream());
    ReadPayload(payload);
    ++FGeneration;
    // Set after the whole payload has been read, so controls cannot take up a skin of which just a
    // part has arrived.
    SkinEmpty = false;
  } catch (...) {
    // Forms waiting for the change get an empty skin and draw their plain look.
    ClearSkin();
    BroadcastToForms(SKM_SKINLOADED);
    SkinChanging = false;
    BroadcastToForms(SKM_SKINCHANGED);
    // The caller still learns of the failure, but only after the forms have been told. Throwing
    // earlier would leave SkinChanging set and the forms waiting for a message that does not come.
    throw;
  }
  BroadcastToForms(SKM_SKINLOADED);
  // Two messages with the flag between them: forms handling SKM_SKINLOADED still see a change in
  // progress, while those handling SKM_SKINCHANGED see it finished. The failure path above keeps
  // the same order.
  SkinChanging = false;
  BroadcastToForms(SKM_SKINCHANGED);
}

void TskSkinData::ReadPayload(TStream& payload) {
  int32_t version = payload.ReadValue<int32_t>();
  if (version > SkinPackageVersion) throw EReadError("Unknown skin package version");
  // Version 2 carries five flagged pictures, other accepted versions three. The last two have no
  // use here and share one throw-away bitmap, yet they must be read, because the stream moves on
  // by reading alone. They count towards the package's memory like the others.
  int pictures = version == 2 ? 5 : 3;
  // However many pictures the package counts, together they take no more than this.
  int64_t room = SkinPackageMemoryLimit;
  TBitmap discarded;
  TBitmap* const slots[5] = {&Picture, &InactivePicture, &Mask, &discarded, &discarded};
  for (int i = 0; i < pictures; ++i)
    if (payload.ReadValue<uint8_t>() == 0) ReadSkinPicture(payload, *slots[i], room);
  int32_t count = payload.ReadValue<int32_t>();
  // A count of 0 or below adds no pictures. A count larger than the package holds ends with an
  // exception at the first picture that cannot be read, and the shared room bounds what is held
  // until then.
  for (int32_t i = 0; i < count; ++i) {
    auto picture = std::make_unique<TBitmap>();
    ReadSkinPicture(payload, *picture, room);
    // Added after a complete read. A picture that fails is freed by its unique_ptr, so the list
    // holds whole pictures in the order their indices refer to.
    ActivePictures.push_back(std::move(picture));
  }

  // The text runs to the end of the payload; it is split into lines and sections, which take
  // several times its length, so it has a bound of its own.
  std::string text;
  char block[16384];
  for (int32_t got; (got = payload.Read(block, sizeof block)) > 0;) {
    // Tested before the block is appended, so the text does not outgrow its limit even by one
    // block. The sum is made in 64 bits to keep it from wrapping.
    if (int64_t(text.size()) + got > SkinTextLimit)
      throw EReadError("The skin's text is longer than " + std::to_string(SkinTextLimit >> 20) + " MB");
    text.append(block, static_cast<size_t>(got));
  }
  TStringList lines;
  lines.SetText(text);
  TMemIniFile ini;
  ini.SetStrings(lines);
  SkinName = ini.ReadString("VERSION", "skinname", "");
  SkinAuthor = ini.ReadString("VERSION", "skinauthor", "");
  AuthorEmail = ini.ReadString("VERSION", "authoremail", "");
  AuthorURL = ini.ReadString("VERSION", "authorurl", "");
  SkinComments = ini.ReadString("VERSION", "skincomments", "");
  PictureName = ini.ReadString("PICTURES", "picture", "");
  InactivePictureName = ini.ReadString("PICTURES", "inactivepicture", "");
  MaskName = ini.ReadString("PICTURES", "mask", "");
  ReadSkinStrings(ini, "PICTURES", "activepictures", ActivePictureNames);
  ReadFormInfo(ini);
  PopupWindow.ReadFromIni(ini);
  LayerFrame.ReadFromIni(ini);
  HintWindow.ReadFromIni(ini);
  // The menu rows and the hint text are framed by the picture around these places.
  auto picture = [this](int32_t index) -> const TBitmap* {
    // The index comes from the skin's text and may lie outside the list. It then gives nullptr,
    // for which KeepInsidePicture leaves the rectangle unchanged.
    return index >= 0 && index < static_cast<int32_t>(ActivePictures.size())
               ? ActivePictures[static_cast<size_t>(index)].get()
               : nullptr;
  };
  KeepInsidePicture(PopupWindow.ItemsRect, picture(PopupWindow.WindowPictureIndex));
  KeepInsidePicture(HintWindow.ClientRect, picture(HintWindow.WindowPictureIndex));
  SkinColors.ReadFromIni(ini);
  // Objects and controls are read from the text that has just been split; their fields name
  // pictures by index, without checking here whether those exist.
  ReadObjects(ini);
  ReadControls(ini);
}

void TskSkinData::ReadFormInfo(TCustomIniFile& ini) {
  // The section is walked twice, with the corrections of the mask area and the hit-test points in
  // between. Both walks look keys up by name, so which of them visits a field does not depend on
  // the text's order.
  ReadSkinFields(ini, "FORMINFO", [this](TskSkinFields& f) {
    TskSkinFramePoints::Fields(f);
    f.Rect("clientrect", ClientRect);
    f.Integer("bgpictureindex", BgPictureIndex, -1);
    f.Integer("mdibgpictureindex", MDIBgPictureIndex, -1);
    TskSkinStretchGroup::Fields(f);
    f.Boolean("mdibgstretcheffect", MDIBgStretchEffect);
    f.StretchType("mdibgstretchtype", MDIBgStretchType);
    f.Rect("maskrectarea", MaskRectArea);
    f.Point("hittestlefttoppoint", HitTestLeftTopPoint);
    f.Point("hittestrighttoppoint", HitTestRightTopPoint);
    f.Point("hittestleftbottompoint", HitTestLeftBottomPoint);
    f.Point("hittestrightbottompoint", HitTestRightBottomPoint);
  });
  // Every frame strip is cut from the picture around these two.
  KeepInsidePicture(ClientRect, &Picture);
  // Done before the mask area is joined with the client rectangle below, so that the join of two
  // places inside the picture stays inside it.
  KeepInsidePicture(MaskRectArea, &Picture);
  // The mask's area matters only for a skin that names a mask. It has to take in the client
  // rectangle: an empty one becomes that rectangle, any other is widened to hold both. An area of
  // 10,10,90,90 with a client rectangle of 5,20,80,95 becomes 5,10,90,95.
  if (!MaskName.empty()) {
    if (IsEmptyRect(MaskRectArea)) {
      MaskRectArea = ClientRect;
    } else {
      MaskRectArea.left = std::min(MaskRectArea.left, ClientRect.left);
      MaskRectArea.top = std::min(MaskRectArea.top, ClientRect.top);
      MaskRectArea.right = std::max(MaskRectArea.right, ClientRect.right);
      MaskRectArea.bottom = std::max(MaskRectArea.bottom, ClientRect.bottom);
    }
    auto fill = [](TPoint& hit, const TPoint& corner) {
      // A point with a zero in either coordinate counts as not given, so 0,12 is replaced as a
      // whole by the frame's corner. The corners are taken as the text states them, before the
      // limits at the end of this method move them.
      if (hit.x == 0 || hit.y == 0) hit = corner;
    };
    fill(HitTestLeftTopPoint, LeftTopPoint);
    fill(HitTestRightTopPoint, RightTopPoint);
    fill(HitTestLeftBottomPoint, LeftBottomPoint);
    fill(HitTestRightBottomPoint, RightBottomPoint);
  }
  // None of these fields enters the steps above, and of the steps below none uses them, so they
  // are simply taken as read.
  ReadSkinFields(ini, "FORMINFO", [this](TskSkinFields& f) {
    f.Rect("buttonsrect", ButtonsRect);
    f.Rect("captionrect", CaptionRect);
    f.Integer("buttonsoffset", ButtonsOffset, 0);
    f.Boolean("buttonsinleft", ButtonsInLeft);
    f.Boolean("mainmenupopupup", MainMenuPopupUp);
    f.Integer("borderwidth", BorderWidth, 0);
    f.Integer("formminwidth", FormMinWidth, 0);
    f.Boolean("mditabstransparent", MDITabsTransparent);
    f.Boolean("mainmenubartransparent", MainMenuBarTransparent);
    f.Boolean("autorenderinginactiveimage", AutoRenderingInactiveImage);
    f.InactiveEffect("inactiveeffect", InactiveEffect);
  });
  // Corners that share a column or a row span no frame and are left as they are. Otherwise each is
  // moved so that the corner pieces cover the border beside the client rectangle: with its left
  // edge at 8, a left corner at 5 moves to 8; with its right edge at 92, a right corner at 95
  // moves to 92. A step that must run for every skin belongs above this return.
  if (RightBottomPoint.x == LeftTopPoint.x || RightBottomPoint.y == LeftTopPoint.y) return;
  LeftTopPoint.x = std::max(LeftTopPoint.x, ClientRect.left);
  LeftTopPoint.y = std::max(LeftTopPoint.y, ClientRect.top);
  RightTopPoint.x = std::min(RightTopPoint.x, ClientRect.right);
  RightTopPoint.y = std::max(RightTopPoint.y, ClientRect.top);
  LeftBottomPoint.x = std::max(LeftBottomPoint.x, ClientRect.left);
  LeftBottomPoint.y = std::min(LeftBottomPoint.y, ClientRect.bottom);
  RightBottomPoint.x = std::min(RightBottomPoint.x, ClientRect.right);
  RightBottomPoint.y = std::min(RightBottomPoint.y, ClientRect.bottom);
}

namespace {

// Creates, appends and reads every entry of a list whose type is a keyword of `create`.
template <typename T, typename Create>
void ReadSkinList(TCustomIniFile& ini, const char* section, Create create, std::vector<std::unique_ptr<T>>& into) {
  // The count is held to the keys of the list's section, so a false number costs no more turns
  // than the text has lines for. Numbers between the entries may be absent; they give an empty
  // entry and are passed over.
  int32_t count = ReadSkinCount(ini, section, "count");
  for (int32_t i = 0; i < count; ++i) {
    std::string name, type;
    // A line such as 0=okbutton:button gives the type for the factory and the name for the
    // description, which then reads its fields from the section [okbutton]. Two entries with one
    // name both read that same section.
    SplitSkinEntry(ini.ReadString(section, IntToStr(i), ""), name, type);
    std::unique_ptr<T> item = create(type, name);
    if (!item) continue;
    // Skipped entries leave no gap, so a place in the list may differ from the entry's number in
    // the text. With an unknown type at 1, entry 2 stands at place 1. Look-ups therefore go by
    // name and not by the number from the text.
    into.push_back(std::move(item));
    into.back()->ReadFromIni(ini);
  }
}

}  // namespace

// Objects and controls have separate sections, factories and lists, so a name may occur once in
// each without the two look-ups, IndexOfObject and IndexOfControl, getting in each other's way.
void TskSkinData::ReadObjects(TCustomIniFile& ini) { ReadSkinList(ini, "SKINOBJECTS", CreateSkinObject, SkinObjects); }

void TskSkinData::ReadControls(TCustomIniFile& ini) {
  ReadSkinList(ini, "SKINCONTROLS", CreateSkinControl, SkinControls);
}

void skSkinDataInitialization() {
  RegisterClasses<TskSkinData, TskCompressedSkinList, TskCompressedStoredSkin, TskResourceStrData>();
  // Joins the skin sources to the screen's real forms. Until this has run, a skin can be loaded
  // but its messages reach no form. Assigning again later replaces both functions together.
  SkinFormsAccess() = PlatformFormsAccess();
}
