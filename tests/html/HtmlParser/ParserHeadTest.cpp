// Head elements, style sheets, scripts, objects and image maps against the recording model.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/Streams.h"
#include "tests/html/HtmlParser/ParserFixture.h"

namespace {

// Feeds small pages with head elements, scripts, objects and image maps through the parser and
// checks three outlets: the Parser() fields, the calls to handlers and the model's log. Handlers
// for links and sounds are set on the fixture, those for scripts, objects and streams on the
// model. Each parse builds a new model, so Prepare must be set before Parse to reach it. Offsets
// after @ count bytes from the start of the page.
class ParserHeadTest : public ParserFixture {};

TEST_F(ParserHeadTest, TitleAndBaseAreKeptForTheViewer) {
  Parse("<title>A  B</title><base href=\"http://h/d/\" target=_blank>x");
  EXPECT_EQ(Parser().Title, "A B");
  EXPECT_EQ(Parser().BaseUrl, "http://h/d/");
  EXPECT_EQ(Parser().BaseTarget, "_blank");
  // Parser() outlives a single parse, so a page without BASE follows at once to show that the
  // first page's title and base do not linger.
  Parse("<title></title>");
  EXPECT_EQ(Parser().Title, "");
  EXPECT_EQ(Parser().BaseUrl, "");
  // References resolve in the page's code page; the title is UTF-8.
  ParseWhole("\xEF\xBB\xBF<title>caf&eacute; \xC3\xA9</title>");
  // The reference and the raw bytes C3 A9 must give the same letter. ParseWhole is used because
  // Parse insists that the log starts with code page 0.
  EXPECT_EQ(Parser().Title, "caf\u00E9 \u00E9");
}

TEST_F(ParserHeadTest, BackgroundSoundsAreAskedFor) {
  std::vector<std::string> heard;
  OnSound = [&heard](TObject* sender, const std::string& src, int32_t loop, bool terminate) {
    heard.push_back((sender ? "viewer " : "none ") + src + " " + std::to_string(loop) + (terminate ? " stop" : ""));
  };
  // A missing LOOP counts as 1, -1 is passed on unchanged, and the third element, having no SRC,
  // is not reported.
  Parse("<bgsound src=x.wav><bgsound src=y.wav loop=-1><bgsound loop=2>");
  EXPECT_EQ(heard, (std::vector<std::string>{"viewer x.wav 1", "viewer y.wav -1"}));
}

TEST_F(ParserHeadTest, ScriptsAreHandedOverAsWrittenOrSkipped) {
  std::vector<std::string> scripts;
  // The handler sits on the model, which every parse replaces, so Prepare installs it anew each
  // time.
  Prepare = [&scripts](TRecordingModel& model) {
    model.OnScript = [&scripts](TObject*, const std::string& name, const std::string& language,
                                const std::string& script) { scripts.push_back(name + "|" + language + "|" + script); };
  };
  EXPECT_EQ(Lines(Parse("<script language=js name=n><!-- x --></script>after"), "<<"), TLog{"S1 << \"after\" @46..50"});
  // A "<" inside the script opens no element, and the end tag may carry blanks and other text
  // before its ">". The lone line feed reaches the handler as CR LF.
  Parse("<script>a\nif (b<c) d = \"<b>\"</script   x>e");
  EXPECT_EQ(scripts, (std::vector<std::string>{"n|js|<!-- x -->", "||a\r\nif (b<c) d = \"<b>\""}));
  EXPECT_EQ(Lines(Model->Log, "<<"), TLog{"S1 << \"e\" @41"});
  // Without a handler the script shows nothing.
  Prepare = nullptr;
  EXPECT_EQ(Lines(Parse("<script>document.write(\"<b>x</b>\")</script>y"), "<<"), TLog{"S1 << \"y\" @43"});
}

TEST_F(ParserHeadTest, StyleElementsAndLinkedSheetsGoIntoTheStyleList) {
  // The folder is this process's own: test runs side by side share the temporary folder.
  const std::string folder = ::testing::TempDir() + "parser_head_sheets_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);

  // The temporary stream closes at the end of this statement, so the sheet is complete on disk
  // before the parser opens it. Line ends and a tab are mixed on purpose of the test's input.
  std::ofstream(folder + "a.css") << "p {\r\n  color: red\r\n}\nh1\t{ color: lime }";
  std::vector<std::string> links;
  OnLink = [&links](TObject*, const std::string& rel, const std::string& rev, const std::string& href) {
    links.push_back(rel + "|" + rev + "|" + href);
  };
  Prepare = [folder](TRecordingModel& model) {
    model.Folder = folder;
    model.Watched = {{Prop::Color, "color"}};
  };
  // Colours are 0x00BBGGRR: red 255, lime 0x00FF00.
  EXPECT_EQ(Lines(Parse("<link rel=StyleSheet href=a.css><p>x</p><h1>y</h1>"), "TBlock"),
            (TLog{"B2 = TBlock p{color:255} in B1", "B3 = TBlock h1{color:65280} in B1"}));
  // A sheet that cannot be found leaves the paragraph at colour 0, which also shows that the red
  // of the page before is gone with its model.
  EXPECT_EQ(Lines(Parse("<link rel=stylesheet href=missing.css rev=r><p>x"), "TBlock"),
            TLog{"B2 = TBlock p{color:0} in B1"});
  // OnLink hears REL as written and HREF with the folder in front, even for the missing file.
  EXPECT_EQ(links,
            (std::vector<std::string>{"StyleSheet||" + folder + "a.css", "stylesheet|r|" + folder + "missing.css"}));

  EXPECT_EQ(Lines(Parse("<style>p { color: red }</style><p>x"), "TBlock"), TLog{"B2 = TBlock p{color:255} in B1"});
  EXPECT_EQ(Lines(Model->Log, "<<"), TLog{"S2 << \"x\" @34"});

  // A stream the viewer's handler gives is read instead of the file.
  TMemoryStream given;
  // The count must equal the length of the literal, 16 characters.
  given.Write("p{color:#0000ff}", 16);
  // a.css still exists and says red (255), so only the stream can give blue, 0x00FF0000 or
  // 16711680. The stream is a local captured by reference, so it must outlive the parse.
  Prepare = [&given](TRecordingModel& model) {
    model.Watched = {{Prop::Color, "color"}};
    model.OnhtStreamRequest = [&given](TObject*, const std::string&, TStream*& stream) { stream = &given; };
  };
  EXPECT_EQ(Lines(Parse("<link rel=stylesheet href=a.css><p>x"), "TBlock"),
            TLog{"B2 = TBlock p{color:16711680} in B1"});
  // The checks above are EXPECTs, not ASSERTs, so a failed one still reaches this clean-up.
  std::filesystem::remove_all(folder);
}

TEST_F(ParserHeadTest, ObjectsShowTheirContentUnlessTheHandlerWantsThePanel) {
  // "<object data=x><param name=a value=1><param name=b>fallback</object>!": "fallback" at 51,
  // "!" at 68.
  const std::string page = "<object data=x><param name=a value=1><param name=b>fallback</object>!";
  EXPECT_EQ(Lines(Parse(page), "<<"), (TLog{"S1 << \"fallback\" @51..58", "S1 << \"!\" @68"}));

  std::vector<std::string> asked;
  bool want = true;
  // The handler reads want by reference, so changing the variable between parses is enough and
  // Prepare can stay.
  Prepare = [&](TRecordingModel& model) {
    model.OnObjectTag = [&](TObject*, ThvPanel* panel, TStringList* attributes, TStringList* params, bool& wantPanel) {
      asked.push_back((panel ? "panel " : "none ") + attributes->Text() + "|" + params->CommaText());
      wantPanel = want;
    };
  };
  EXPECT_EQ(Parse(page), (TLog{"P1 = object panel of S1 [DATA=x]", "P1 style object", "insert P1 in S1 @0",
                               "S1 << \"!\" @68", "add S1 to B1 @68"}));
  want = false;
  // The panel is made before the handler is asked. A refusal takes it out of the list and frees
  // it, and only then does the fallback text enter the section.
  EXPECT_EQ(Parse(page), (TLog{"P1 = object panel of S1 [DATA=x]", "P1 style object", "remove P1 from the panels",
                               "free P1", "S1 << \"fallback\" @51..58", "S1 << \"!\" @68", "add S1 to B1 @68"}));
  // One call for each parse; a PARAM without VALUE is listed by its bare name.
  const std::vector<std::string> expected = {"panel DATA=x\r\n|a=1,b", "panel DATA=x\r\n|a=1,b"};
  EXPECT_EQ(asked, expected);
}

TEST_F(ParserHeadTest, ImageMapsKeepTheirAreasAndLoseNoText) {
  // The blanks around AREA make no text: the first text logged is "x" at 61, right after the end
  // tag.
  EXPECT_EQ(Parse("<map name=m> <area href=x shape=rect coords=\"0,0,1,1\"> </map>x"),
            (TLog{"map M areas 1", "S1 << \"x\" @61", "add S1 to B1 @61"}));
  // A MAP left open ends at the first thing that is no AREA; that thing stays in the page.
  EXPECT_EQ(
      Parse("<map name=m><area href=x coords=\"0,0,1,1\">text<p>"),
      (TLog{"map M areas 1", "S1 << \"text\" @42..45", "add S1 to B1 @46", "B2 = TBlock p in B1", "add B2 to B1 @46"}));
}

}  // namespace
