// The rich-edit control's RTF reader: documents in, runs of one format out.
#include <gtest/gtest.h>

#include "platform/user/RtfReader.h"

namespace {

// The header the report pages write: a font table with one fixed face and seven colours.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Lucida Console;}}\r\n"
    "{\\colortbl ;\\red0\\green100\\blue100;\\red0\\green0\\blue0;\\red40\\green40\\blue40;\\red0\\green0\\blue160;"
    "\\red160\\green0\\blue0;\\red80\\green80\\blue80;\\red0\\green100\\blue0;}\r\n\\f0\\fs16\r\n";

// Builds the run a case expects. The colour is an index into the table below and is not
// range-checked, so it must be 0 to 7; 16 half-points is the size kHeader sets with \fs16.
TRtfRun Expected(const std::string& text, int colour, bool bold = false, int halfPoints = 16) {
  // Mirrors the colour table in kHeader, whose empty first entry is index 0; the two have to
  // change together.
  static const COLORREF table[] = {0,
                                   RGB(0, 100, 100),
                                   RGB(0, 0, 0),
                                   RGB(40, 40, 40),
                                   RGB(0, 0, 160),
                                   RGB(160, 0, 0),
                                   RGB(80, 80, 80),
                                   RGB(0, 100, 0)};
  TRtfRun r;
  r.Text = text;
  // Index 0 stands for the automatic colour, and such a run is also expected to carry a Color of
  // 0.
  r.Automatic = colour == 0;
  r.Color = table[colour];
  r.Bold = bold;
  r.HalfPoints = halfPoints;
  return r;
}

TEST(RtfReader, TurnsDocumentsIntoRuns) {
  const struct Case {
    const char* name;
    // Continues the group kHeader leaves open, hence the unmatched closing brace at the end.
    std::string body;
    std::vector<TRtfRun> runs;
  } cases[] = {
      {"a title line and an item line as the General page writes them",
       "\\cf1\\b Report\\b0\\par\r\n\\cf5   1.2 \\cf2 Date  : \\cf4 today\\par\r\n}",
       {Expected("Report", 1, true), Expected("\n", 1), Expected("  1.2 ", 5), Expected("Date  : ", 2),
        Expected("today\n", 4)}},
      {"escaped braces and backslash come out as they were",
       "\\cf4 a\\{b\\}c\\\\d\\par\r\n}",
       {Expected("a{b}c\\d\n", 4)}},
      {"a colour index past the table and \\cf0 are the automatic colour",
       "\\cf9 x\\cf0 y\\cf3 z}",
       {Expected("xy", 0), Expected("z", 3)}},
      {"hex escapes are code page 1252",
       "\\'e6\\'80\\'41}",
       {Expected("\xC3\xA6\xE2\x82\xAC"
                 "A",
                 0)}},
      {"\\u with its replacement skipped; \\uc2 skips two",
       "\\u8364?x\\uc2\\u-3 ab}",
       {Expected("\xE2\x82\xAC"
                 "x\xEF\xBF\xBD",
                 0)}},
      {"UTF-8 bytes as UTF-8, a lone high byte as code page 1252",
       "\xC3\xA5 \x96}",
       {Expected("\xC3\xA5 \xE2\x80\x93", 0)}},
      {"unknown words and {\\* } groups are skipped", "\\zork42 a{\\*\\hidden b}c\\tab d}", {Expected("ac\td", 0)}},
      {"a size word changes the run, and a group's format ends with it",
       "a{\\b\\fs20 b}c}",
       {Expected("a", 0), Expected("b", 0, true, 20), Expected("c", 0)}},
  };
  for (const Case& c : cases) {
    const TRtfDocument d = ReadRtf(kHeader + c.body);
    EXPECT_EQ(d.FaceName, "Lucida Console") << c.name;
    // Ends the whole test on a mismatch, since the loop below indexes both lists by the expected
    // count.
    ASSERT_EQ(d.Runs.size(), c.runs.size()) << c.name;
    for (size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(d.Runs[i].Text, c.runs[i].Text) << c.name << " run " << i;
      EXPECT_EQ(d.Runs[i].Automatic, c.runs[i].Automatic) << c.name << " run " << i;
      EXPECT_EQ(d.Runs[i].Color, c.runs[i].Color) << c.name << " run " << i;
      EXPECT_EQ(d.Runs[i].Bold, c.runs[i].Bold) << c.name << " run " << i;
      EXPECT_EQ(d.Runs[i].HalfPoints, c.runs[i].HalfPoints) << c.name << " run " << i;
    }
  }
}

TEST(RtfReader, TabStopsBelongToTheParagraphThatSetsThem) {
  // \pard starts a paragraph without stops; \tx adds one (twips).
  EXPECT_EQ(ReadRtf("{\\rtf1\\pard\\tx2520\\tx5040 a\\tab b}").TabStops, (std::vector<int32_t>{2520, 5040}));
  // The stop set in the first paragraph is gone from the result once \pard starts the second.
  EXPECT_TRUE(ReadRtf("{\\rtf1\\tx2520 a\\par\\pard b}").TabStops.empty());
}

// Truncated escapes, unbalanced braces, an oversized number and deep nesting must all return
// normally; what text survives is left open, but no run may be empty.
TEST(RtfReader, TakesBrokenDocuments) {
  const std::string broken[] = {
      "", "{", "}}}}", "\\", "{\\rtf1 \\'4", "{\\rtf1 \\u", "\\b99999999999999999 x", std::string(5000, '{') + "x"};
  for (const std::string& text : broken) {
    const TRtfDocument d = ReadRtf(text);
    for (const TRtfRun& r : d.Runs) EXPECT_FALSE(r.Text.empty());
  }
  // Text inside 5000 closed groups and text after them share one format, so they join in the first
  // run; at() throws if there is none.
  EXPECT_EQ(ReadRtf(std::string(5000, '{') + "x" + std::string(5000, '}') + "y").Runs.at(0).Text, "xy");
}

}  // namespace
