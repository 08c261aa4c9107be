/*
 * Looks up skin texts by key, first in the table a new object starts with, then in a list put in
 * its place.
 */
#include <gtest/gtest.h>

#include "skin/skSkinData.h"

namespace {

TEST(SkinResourceStrings, BuiltInTableAnswersByKeyWithoutRegardToCase) {
  TskResourceStrData table(nullptr);
  EXPECT_EQ(table.ResStrings().Count(), 131);
  EXPECT_EQ(table.CharSet, 1);
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"MSG_BTN_NOTOALL", "N&oToAll"}, {"msg_btn_ok", "OK"},         {"FLV_LOOKIN", "Look in: "},
      {"MI_MINCAPTION", "Mi&nimize"},  {"DBNAV_REFRESH", "REFRESH"}, {"NO_SUCH_KEY", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(table.GetResStr(c.key), c.text) << c.key;
  // Rows 0 and 130 are the two ends of the 131 lines, which pins their order.
  EXPECT_EQ(table.ResStrings().Strings(0), "MI_MINCAPTION=Mi&nimize");
  EXPECT_EQ(table.ResStrings().Strings(130), "DBNAV_REFRESH=REFRESH");
}

TEST(SkinResourceStrings, ReplacedTablesKeepWholeValuesAndLoseMissingKeys) {
  TskResourceStrData table(nullptr);
  TStringList lines;
  // Only the first = ends the key, so the value keeps the second one.
  lines.Add("EQUATION=a=b");
  lines.Add("EMPTY=");
  table.SetResStrings(lines);
  EXPECT_EQ(table.GetResStr("EQUATION"), "a=b");
  EXPECT_EQ(table.GetResStr("EMPTY"), "");
  // Built-in lines do not remain as a fallback, and a missing key reads the same as EMPTY.
  EXPECT_EQ(table.GetResStr("MSG_BTN_OK"), "");
}

}  // namespace
