/*
 * Checks how skin descriptions in INI text become typed values and are written back. The
 * SkinIniValues tests cover single values: the readers on good, odd and missing text, then the
 * writers, whose output is compared as raw text. The SkinIniText tests cover structure: which
 * sections make a skin, how an entry splits into name and type, and how numbered string lists are
 * read. Where a reader has one result for an absent key and another for an unknown text, both are
 * tested, since the two can differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/skSkinData.h"
#include "tests/skin/SkinTestText.h"

namespace {

// Characters other than digits are dropped before a field is converted, so "-5,x6,7px,08" gives 5,
// 6, 7, 8: no sign survives and no field is refused for its letters.
TEST(SkinIniValues, RectAndPointTextsKeepOnlyDigits) {
  struct Case {
    const char* text;
    TRect rect;
  } cases[] = {
      {"10,20,30,40", {10, 20, 30, 40}},
      {" 1 , 2 ,3, 4 ", {1, 2, 3, 4}},
      {"-5,x6,7px,08", {5, 6, 7, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRectText(c.text), c.rect) << c.text;
  EXPECT_EQ(ParsePointText("-3,4"), (TPoint{3, 4}));
  EXPECT_EQ(ParsePointText("a1b,2"), (TPoint{1, 2}));
  // Dropping characters does not excuse a wrong shape. These fail on no text, three fields, an
  // empty field, fields left without digits, and a number beyond the 32-bit maximum of
  // 2,147,483,647.
  for (const char* bad : {"", "1,2,3", "1,,3,4", "a,b,c,d", "1,2,3,99999999999"})
    EXPECT_THROW(ParseRectText(bad), EConvertError) << bad;
  EXPECT_THROW(ParsePointText("7"), EConvertError);
}

TEST(SkinIniValues, EveryKindReadsItsValueOrItsDefault) {
  auto ini = SkinIni(
      "[S]\n"
      "r=1,2,3,4\nempty=\nb1=1\nb01=01\nb2=2\nbt=true\nbe=\n"
      "fs1=fsunderline\nfs2=fsboldfsitalic\nfs3=FSBOLD\n"
      "al1=taleftjustify\nal2=Tacenter\nal3=tacenter\n"
      "st1=stvert\nst2=sthorz\nst3=diagonal\n"
      "mk=mkpush\nmkx=push\nie=ieinvert\niex=blur\n"
      "cm=cmminimize\ncmx=cmMinimize\n");
  EXPECT_EQ(ReadSkinRect(*ini, "S", "r"), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(ReadSkinRect(*ini, "S", "absent"), (TRect{0, 0, 0, 0}));
  // A present key with an empty value is an error, while an absent key gives the zero rectangle.
  EXPECT_THROW(ReadSkinRect(*ini, "S", "empty"), EConvertError);
  EXPECT_EQ(ReadSkinPoint(*ini, "S", "absent"), (TPoint{0, 0}));

  struct BoolCase {
    const char* key;
    // A value is true when it reads as the number 1, so "01" is true but "2" and the word "true"
    // are not. Empty and absent both give false, without an error.
    bool value;
  } bools[] = {{"b1", true}, {"b01", true}, {"b2", false}, {"bt", false}, {"be", false}, {"absent", false}};
  for (const BoolCase& c : bools) EXPECT_EQ(ReadSkinBool(*ini, "S", c.key), c.value) << c.key;

  EXPECT_EQ(ReadSkinFontStyle(*ini, "S", "fs1"), TFontStyles{fsUnderline});
  // Style keywords are found inside the text, so two of them run together without a separator
  // still give both styles.
  EXPECT_EQ(ReadSkinFontStyle(*ini, "S", "fs2"), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(ReadSkinFontStyle(*ini, "S", "fs3"), TFontStyles{}) << "keywords are case-sensitive";
  EXPECT_EQ(ReadSkinAlignment(*ini, "S", "al1"), taLeftJustify);
  // "Tacenter" differs from the keyword in its first letter, so it matches nothing and ends as
  // taRightJustify. An absent key gives taCenter instead.
  EXPECT_EQ(ReadSkinAlignment(*ini, "S", "al2"), taRightJustify);
  EXPECT_EQ(ReadSkinAlignment(*ini, "S", "al3"), taCenter);
  EXPECT_EQ(ReadSkinAlignment(*ini, "S", "absent"), taCenter);
  EXPECT_EQ(ReadSkinStretchType(*ini, "S", "st1"), stVert);
  EXPECT_EQ(ReadSkinStretchType(*ini, "S", "st2"), stHorz);
  // An unknown word gives stHorz, but an absent key gives stFull.
  EXPECT_EQ(ReadSkinStretchType(*ini, "S", "st3"), stHorz);
  EXPECT_EQ(ReadSkinStretchType(*ini, "S", "absent"), stFull);
  EXPECT_EQ(ReadSkinMorphKind(*ini, "S", "mk"), mkPush);
  EXPECT_EQ(ReadSkinMorphKind(*ini, "S", "mkx"), mkDefault);
  EXPECT_EQ(ReadSkinInactiveEffect(*ini, "S", "ie"), ieInvert);
  EXPECT_EQ(ReadSkinInactiveEffect(*ini, "S", "iex"), ieGrayScale);
  EXPECT_EQ(ReadSkinInactiveEffect(*ini, "S", "absent"), ieBrightness);
  EXPECT_EQ(ReadSkinButtonCommand(*ini, "S", "cm"), cmMinimize);
  // The capital M keeps this from matching cmminimize, and the unmatched text ends as
  // cmMinimizeToTray rather than cmDefault, which is what an absent key gives.
  EXPECT_EQ(ReadSkinButtonCommand(*ini, "S", "cmx"), cmMinimizeToTray);
  EXPECT_EQ(ReadSkinButtonCommand(*ini, "S", "absent"), cmDefault);
}

TEST(SkinIniValues, WritersWriteWhatTheReadersTake) {
  TMemIniFile ini;
  WriteSkinRect(ini, "W", "r", TRect{1, -2, 30, 40});
  WriteSkinPoint(ini, "W", "p", TPoint{5, 6});
  WriteSkinBool(ini, "W", "b", true);
  WriteSkinFontStyle(ini, "W", "fs", TFontStyles{fsStrikeOut, fsBold});
  WriteSkinFontStyle(ini, "W", "none", TFontStyles{});
  WriteSkinAlignment(ini, "W", "al", taRightJustify);
  WriteSkinStretchType(ini, "W", "st", stHorz);
  WriteSkinMorphKind(ini, "W", "mk", mkLeftSlide);
  WriteSkinButtonCommand(ini, "W", "cm", cmRollUp);
  EXPECT_EQ(ini.ReadString("W", "r", ""), "1,-2,30,40");
  EXPECT_EQ(ReadSkinRect(ini, "W", "r"), (TRect{1, 2, 30, 40})) << "the sign is lost on reading";
  EXPECT_EQ(ini.ReadString("W", "p", ""), "5,6");
  EXPECT_EQ(ini.ReadString("W", "b", ""), "1");
  // The set was built with fsStrikeOut first, yet the text starts with fsbold: the order of the
  // keywords does not depend on the order of the initializer.
  EXPECT_EQ(ini.ReadString("W", "fs", ""), "fsbold,fsstrikeout");
  // The default "x" tells a stored empty value from a missing key: an empty set must still write
  // its key.
  EXPECT_EQ(ini.ReadString("W", "none", "x"), "");
  EXPECT_EQ(ini.ReadString("W", "al", ""), "tarightjustify");
  EXPECT_EQ(ini.ReadString("W", "st", ""), "sthorz");
  EXPECT_EQ(ini.ReadString("W", "mk", ""), "mkleftslide");
  EXPECT_EQ(ini.ReadString("W", "cm", ""), "cmrollup");
}

TEST(SkinIniText, SectionsAndKeysIgnoreCaseAndEmptySectionsDoNotCount) {
  const char* complete =
      "[Version]\nskinname=a\n[pictures]\npicture=p.bmp\n[FORMINFO]\nclientrect=1,1,2,2\n"
      "[SkinObjects]\ncount=0\n[SKINCONTROLS]\nCOUNT=0\n";
  auto ini = SkinIni(complete);
  EXPECT_TRUE(IsSkinIniFile(*ini));
  EXPECT_EQ(ini->ReadInteger("SKINCONTROLS", "count", -1), 0);
  auto emptyFormInfo = SkinIni(std::string(complete) + "");
  emptyFormInfo->EraseSection("FORMINFO");
  EXPECT_FALSE(IsSkinIniFile(*emptyFormInfo));
  // FORMINFO has its header here but only a comment line below it. Without a key it counts as
  // missing, just like the erased section above.
  auto headerOnly = SkinIni(
      "[VERSION]\nskinname=a\n[PICTURES]\npicture=p.bmp\n[FORMINFO]\n; nothing\n"
      "[SKINOBJECTS]\ncount=0\n[SKINCONTROLS]\ncount=0\n");
  EXPECT_FALSE(IsSkinIniFile(*headerOnly));
}

TEST(SkinIniText, EntriesSplitAtTheFirstColonAndStringListsFillGaps) {
  struct Case {
    const char* entry;
    const char* name;
    // Text without a colon leaves both parts empty instead of becoming the name.
    const char* type;
  } cases[] = {{"button:button", "button", "button"}, {"a:b:c", "a", "b:c"}, {"nocolon", "", ""}, {":x", "", "x"}};
  for (const Case& c : cases) {
    std::string name, type;
    SplitSkinEntry(c.entry, name, type);
    EXPECT_EQ(name, c.name) << c.entry;
    EXPECT_EQ(type, c.type) << c.entry;
  }
  // The stated count is 2 but key 1 is missing, so its place is filled with an empty text and
  // later indexes stay in step. The list already holds an item, which shows that reading appends
  // and does not clear.
  auto ini = SkinIni("[PICTURES]\nactivepicturescount=2\n0=one.bmp\n");
  TStringList list;
  list.Add("kept");
  ReadSkinStrings(*ini, "PICTURES", "activepictures", list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), "kept");
  EXPECT_EQ(list.Strings(1), "one.bmp");
  EXPECT_EQ(list.Strings(2), "");
}

TEST(SkinIniText, CountsGoNoFurtherThanTheEntriesPresent) {
  // Stated counts of two billion once allocated until memory ran out; a count is held to the
  // keys of its section.
  struct Case {
    const char* text;
    // In the first row the section has three keys, the count's own key among them, so two billion
    // is cut to 3 and index 2, which has no key, gives the empty last item. A count of 1 leaves
    // key 1 unread; a negative count or a missing section gives no items.
    std::vector<std::string> expected;
  } cases[] = {
      {"[PICTURES]\nactivepicturescount=2000000000\n0=a.bmp\n1=b.bmp\n", {"a.bmp", "b.bmp", ""}},
      {"[PICTURES]\nactivepicturescount=1\n0=a.bmp\n1=b.bmp\n", {"a.bmp"}},
      {"[PICTURES]\nactivepicturescount=-5\n0=a.bmp\n", {}},
      {"[OTHER]\nactivepicturescount=7\n", {}},
  };
  for (const Case& c : cases) {
    TStringList list;
    ReadSkinStrings(*SkinIni(c.text), "PICTURES", "activepictures", list);
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
    EXPECT_EQ(items, c.expected) << c.text;
  }
}

}  // namespace
