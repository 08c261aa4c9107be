// The program's own pages, the manual and every activity, parsed into the recording model: their
// landmarks (title, headings, contents links, tables, pictures with their sizes) come out as the
// pages were written.
#include <map>
#include <string>

#include "platform/runtime/SysUtils.h"
#include "tests/TestFiles.h"
#include "tests/html/HtmlParser/ParserFixture.h"

namespace {

class ParserPagesTest : public ParserFixture {
 public:
  // Parses a page of the program folder, with the links resolved in its own folder.
  TLog ParsePage(const std::string& name) {
    const std::string file = std::string(TARVOLIN_PAGES) + "/" + name;
    const std::string text = ReadTextFile(file);
    EXPECT_FALSE(text.empty()) << file;
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    Prepare = [folder](TRecordingModel& model) { model.Folder = folder; };
    return ParseWhole(text);
  }
};

// The text of a log line's quoted part.
std::string Quoted(const std::string& line) {
  const size_t open = line.find('"'), close = line.rfind('"');
  return open == std::string::npos || close <= open ? "" : line.substr(open + 1, close - open - 1);
}

// "hN text" for every heading block, its text gathered from the sections added to it.
std::vector<std::string> Headings(const TLog& log) {
  std::map<std::string, std::string> sectionText, blockTag;
  std::vector<std::string> order;
  std::map<std::string, std::string> blockText;
  for (const std::string& line : log) {
    const std::string first = line.substr(0, line.find(' '));
    if (line.find(" << \"") != std::string::npos) sectionText[first] += Quoted(line);
    const size_t heading = line.find(" = TBlock h");
    if (heading != std::string::npos) {
      blockTag[first] = line.substr(heading + 10, 2);
      order.push_back(first);
    }
    if (line.rfind("add S", 0) == 0) {
      const std::string section = line.substr(4, line.find(' ', 4) - 4);
      const size_t to = line.find(" to ") + 4;
      const std::string block = line.substr(to, line.find(' ', to) - to);
      if (blockTag.count(block)) blockText[block] += sectionText[section];
    }
  }
  std::vector<std::string> headings;
  for (const std::string& block : order) headings.push_back(blockTag[block] + " " + blockText[block]);
  return headings;
}

// The attributes of every picture, in order.
std::vector<std::string> Pictures(const TLog& log) {
  std::vector<std::string> pictures;
  for (const std::string& line : ParserFixture::Lines(log, " = image ")) {
    const size_t open = line.find('['), close = line.find(']');
    pictures.push_back(line.substr(open + 1, close - open - 1));
  }
  return pictures;
}

TEST_F(ParserPagesTest, TheManualHasItsHeadingsContentsAndKeyTable) {
  const TLog log = ParsePage("Manual.htm");
  EXPECT_EQ(Parser().Title, "Tarvolin manual");
  const std::vector<std::string> headings = {"h1 Tarvolin",
                                             "h2 Contents",
                                             "h2 The Simulation menu",
                                             "h2 Reading the pictures",
                                             "h2 Measuring by clicking",
                                             "h2 The Animation menu",
                                             "h2 The Activity, Options and Help menus",
                                             "h2 Keyboard shortcuts"};
  EXPECT_EQ(Headings(log), headings);
  // Six contents items, each a link to a named place of the page.
  const TLog contents = Lines(log, "link> \"#");
  ASSERT_EQ(contents.size(), 6u);
  const char* const names[] = {"simulation", "pictures", "measure", "animation", "activity", "keys"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Quoted(contents[i]), std::string("#") + names[i]);
    EXPECT_GE(Model->IDNameList->IndexOf(UpperCase(names[i])), 0) << names[i];
  }
  const TLog items = Lines(log, "= TBlockLI li ul type 1");
  ASSERT_EQ(items.size(), 8u);  // the contents and the two kinds of click
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(items[static_cast<size_t>(i)].find(" number " + std::to_string(i + 1)), std::string::npos);
  // The key table: a heading row and twelve shortcuts.
  EXPECT_EQ(Lines(log, "ThtmlTable").size(), 1u);
  EXPECT_EQ(Lines(log, "T1 row R").size(), 13u);
  EXPECT_EQ(Lines(log, "= TCellObj th").size(), 2u);
  EXPECT_EQ(Lines(log, "= TCellObj td").size(), 24u);
  // Source positions stay byte-exact through the whole page ("Ctrl+Del" starts at byte 5523).
  EXPECT_EQ(Lines(log, "<< \"Ctrl+Del\" @5523..5530").size(), 1u);
  EXPECT_EQ(Pictures(log), std::vector<std::string>{});
}

TEST_F(ParserPagesTest, EveryActivityHasItsHeadingsTasksTablesAndPictures) {
  struct Page {
    const char* File;
    const char* Title;
    std::vector<std::string> Pictures;
    size_t Tasks, TableRows;
  };
  const auto picture = [](const std::string& file, int height, const std::string& alt) {
    return "SRC=pictures/" + file + " WIDTH=320 HEIGHT=" + std::to_string(height) + " ALT=" + alt;
  };
  const Page pages[] = {
      {"Activities/IntensityDisplacement.htm",
       "Intensity and displacement",
       {picture("displacement.png", 200, "Displacement picture"), picture("intensity.png", 200, "Intensity picture")},
       4,
       0},
      {"Activities/PathDifference.htm",
       "Path difference and interference order",
       {picture("intensity.png", 200, "Intensity picture, wavelength 40, separation 3")},
       5,
       5},
      {"Activities/Phase.htm",
       "The effect of the phase",
       {picture("phase0.png", 200, "Phases 0 and 0"), picture("phase180.png", 200, "Phases 0 and 180")},
       4,
       0},
      {"Activities/Separation.htm",
       "The effect of the separation",
       {picture("separation1.png", 200, "Separation one wavelength"),
        picture("separation5.png", 200, "Separation five wavelengths")},
       4,
       3},
      {"Activities/StandingWaves.htm",
       "Standing waves between the sources",
       {picture("standing.png", 120, "Displacement, sources five wavelengths apart")},
       5,
       0},
      {"Activities/Wavelength.htm",
       "The effect of the wavelength",
       {picture("wavelength20.png", 200, "Wavelength 20 pixels"),
        picture("intensity.png", 200, "Wavelength 40 pixels")},
       4,
       0},
  };
  for (const Page& page : pages) {
    const TLog log = ParsePage(page.File);
    EXPECT_EQ(Parser().Title, page.Title) << page.File;
    const std::vector<std::string> headings = {std::string("h1 ") + page.Title, "h2 Background", "h2 Tasks",
                                               "h2 Conclusion"};
    EXPECT_EQ(Headings(log), headings) << page.File;
    EXPECT_EQ(Pictures(log), page.Pictures) << page.File;
    EXPECT_EQ(Lines(log, "= TBlockLI li ol type 1").size(), page.Tasks) << page.File;
    EXPECT_EQ(Lines(log, "T1 row R").size(), page.TableRows) << page.File;
    // The shared sheet was read: its rules are in the style list.
    int32_t goal;
    EXPECT_TRUE(Model->StyleList->Find(".goal", goal)) << page.File;
  }
}

}  // namespace
