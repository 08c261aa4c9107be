/*
 * Feeds short pages to the HTML tokenizer and compares the symbols, text, source positions and
 * attributes that come out. The tokenizer's state is global: Reader() holds the document and
 * current symbol, Token the text, Attributes the last tag's attributes, and PropStack the
 * character set that text is decoded with. A page goes through InitTokenizer, then NextChar to
 * load the first character, then NextSymbol until EofSy. A character set chosen by hand has to be
 * set between those first two steps. Later tests drive ParseMeta, which changes the character set
 * while the page is being read.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "tests/html/ViewerFakes.h"

namespace {

// A copy of one symbol, taken because Token and Reader() are shared and move on with the next
// NextSymbol.
struct Sym {
  uint8_t Sy;
  std::u16string Text;
  // Byte offset in the source for each UTF-16 unit of Text, so both halves of a surrogate pair
  // carry the same offset.
  std::vector<int32_t> Positions;
};

class TokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HtmlStylesInitialization();
    HtmlParserInitialization();
    PropStack->Add(new TProperties);  // the bottom set: the system's 8-bit code page
  }
  // A fresh bottom set for the next page.
  static void ResetStack() {
    // A character set assigned to the old bottom set would otherwise carry over to the next page;
    // tests reach the bottom set through PropAt(0), so the stack must not stay empty.
    PropStack->Clear();
    PropStack->Add(new TProperties);
  }
  // Reader() outlives the test, while the handlers capture test locals by reference and IDList
  // points at a local list. Clearing them here keeps the next test from reaching destroyed
  // objects.
  void TearDown() override {
    Reader().OnInclude = nullptr;
    Reader().OnMeta = nullptr;
    Reader().IDList = nullptr;
    PropStack->Clear();
  }

  // With init false the text is ignored and the document already given to InitTokenizer is read.
  // That lets a caller change the character set before NextChar decodes the first character.
  static std::vector<Sym> Scan(const std::string& text, bool init = true) {
    if (init) InitTokenizer(text);
    NextChar();
    return ScanRest();
  }
  static std::vector<Sym> ScanRest() {
    std::vector<Sym> out;
    // Bounds the loop, so a tokenizer that never reaches EofSy yields a list without it instead of
    // hanging the run.
    for (int guard = 0; guard < 10000; ++guard) {
      NextSymbol();
      // Empty text symbols are dropped, so the symbol counts expected by the tests cover only
      // tags, text with characters, and the end.
      if (Reader().Sy == TextSy && Token->Count() == 0) continue;
      Sym s{Reader().Sy, Token->GetString(),
            std::vector<int32_t>(Token->Positions(), Token->Positions() + Token->Count())};
      out.push_back(s);
      // EofSy is stored before the loop ends, so a page of plain text gives two symbols, not one.
      if (s.Sy == EofSy) break;
    }
    return out;
  }
  // Every text symbol's characters joined.
  static std::u16string TextOf(const std::vector<Sym>& syms) {
    std::u16string t;
    for (const Sym& s : syms)
      if (s.Sy == TextSy) t += s.Text;
    return t;
  }
};

TEST_F(TokenizerTest, LineEndsFoldIntoOne) {
  struct Case {
    const char* Text;
    std::string Chars;
  };
  const Case cases[] = {{"a\r\n\nb", "a\r\rb"}, {"a\n\rb", "a\rb"}, {"a\r\rb", "a\r\rb"}, {"a\tb", "a b"}};
  for (const Case& c : cases) {
    InitTokenizer(c.Text);
    std::string got;
    // Reads below the symbol level, one character at a time; Ch is 0 at the end of the document.
    // In the first case \r\n folds into one \r and the second \n becomes another, while \n\r also
    // counts as a single line end.
    for (ReadChar(); Reader().Ch != 0; ReadChar()) got += Reader().Ch;
    EXPECT_EQ(got, c.Chars) << c.Text;
  }
}

TEST_F(TokenizerTest, CommentsDeclarationsAndServerBlocksAreSkipped) {
  struct Case {
    const char* Text;
    std::u16string Expected;
    std::vector<int32_t> Positions;
  };
  // A comment ends at --> but also at --!>, ---> and "-- >"; a "--" followed by other text does
  // not end it. In the first case the comment fills offsets 1 to 15, so z keeps its own offset,
  // 16.
  const Case cases[] = {
      {"x<!-- x -- y -->z", u"xz", {0, 16}}, {"a<!-- x --!>b", u"ab", {0, 12}},     {"a<!-- x --->b", u"ab", {0, 12}},
      {"a<!-- x -- >b", u"ab", {0, 12}},     {"a<!DOCTYPE html>b", u"ab", {0, 16}}, {"a<% code %>b", u"ab", {0, 11}},
  };
  for (const Case& c : cases) {
    std::vector<Sym> syms = Scan(c.Text);
    // Skipped parts do not split the text: the characters on both sides form one symbol, and EofSy
    // is the second.
    ASSERT_EQ(syms.size(), 2u) << c.Text;
    EXPECT_EQ(syms[0].Text, c.Expected) << c.Text;
    EXPECT_EQ(syms[0].Positions, c.Positions) << c.Text;
  }
  try {
    Scan("a<!-- open");
    // Reached only if the unclosed comment raised no error.
    ADD_FAILURE() << "no error";
  } catch (const EParseError& e) {
    EXPECT_EQ(e.Message(), "Open Comment at End of HTML File");
  }
}

TEST_F(TokenizerTest, TagsAndTheirSymbols) {
  struct Case {
    const char* Text;
    uint8_t Sy;
    int32_t Level;
  };
  // All heading levels share HeadingSy or HeadingEndSy, with the number in Reader().HeadingLevel.
  // A name outside the known ones, such as h7, becomes OtherSy with level 0 rather than an error.
  const Case cases[] = {{"<p/>", PSy, 0},
                        {"<P>", PSy, 0},
                        {"</P>", PEndSy, 0},
                        {"<h3 class=x>", HeadingSy, 3},
                        {"</H2>", HeadingEndSy, 2},
                        {"<h7>", OtherSy, 0},
                        {"</li>", OtherSy, 0},
                        {"<BR/>", BRSy, 0},
                        {"<table border>", TableSy, 0},
                        {"<?xml version=1?>", OtherSy, 0},
                        {"<blink>", OtherSy, 0}};
  for (const Case& c : cases) {
    std::vector<Sym> syms = Scan(c.Text);
    ASSERT_GE(syms.size(), 1u) << c.Text;
    EXPECT_EQ(syms[0].Sy, c.Sy) << c.Text;
    EXPECT_EQ(Reader().HeadingLevel, c.Level) << c.Text;
  }
  // A "<" followed by a space starts no tag and becomes a text symbol of its own. The six symbols
  // are "a ", "<", " b", the B tag, "c" and the end.
  std::vector<Sym> syms = Scan("a < b<b>c");
  ASSERT_EQ(syms.size(), 6u);
  EXPECT_EQ(syms[0].Text, u"a ");
  EXPECT_EQ(syms[1].Text, u"<");
  EXPECT_EQ(syms[1].Positions, std::vector<int32_t>{2});
  EXPECT_EQ(syms[2].Text, u" b");
  EXPECT_EQ(syms[2].Positions, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(syms[3].Sy, BSy);
  // TagPos is the offset of the tag's "<", and it still holds the last tag's value after the scan
  // has reached the end.
  EXPECT_EQ(Reader().TagPos, 5);
  EXPECT_EQ(syms[4].Positions, std::vector<int32_t>{8});
}

TEST_F(TokenizerTest, CharacterReferencesInText) {
  struct Case {
    const char* Text;
    std::u16string Expected;
  };
  // &amp without a semicolon is replaced before a space but not before a letter. Number 150 is
  // read as the Windows-1252 code, an en dash, and 128512 becomes a surrogate pair. A reference
  // without digits loses its "#" but keeps the rest.
  const Case cases[] = {
      {"&ampx", u"&ampx"},       {"&amp x", u"& x"},    {"&Auml;&auml;", u"\u00C4\u00E4"},
      {"&apos;", u"\u2019"},     {"&#150;", u"\u2013"}, {"&#1;", u"?"},
      {"&#x41;&#66;", u"AB"},    {"&#x;", u"&x;"},      {"&#;", u"&;"},
      {"&#9;x", u" x"},          {"&euro;", u"\u20AC"}, {"&#128512;!", u"\U0001F600!"},
      {"&nosuch;", u"&nosuch;"}, {"&lt;p&gt;", u"<p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(Scan(c.Text)), c.Expected) << c.Text;
  std::vector<Sym> syms = Scan("ab&amp;c");
  // A replaced reference takes the offset of its "&", here 2, and the next character continues
  // after the semicolon, at 7.
  EXPECT_EQ(syms[0].Positions, (std::vector<int32_t>{0, 1, 2, 7}));
}

TEST_F(TokenizerTest, AttributeValues) {
  struct Case {
    const char* Tag;
    std::string Name;
    std::string Text;
    int32_t Value;
  };
  // Text keeps what was written, while Value is its leading whole number: "2.5" gives 2 and "50%"
  // gives 50. An attribute without a value has empty Text and Value 1. In an unquoted value &lang
  // needs its semicolon to be replaced. A line break becomes \r\n in TITLE and ALT but vanishes
  // from VALUE.
  const Case cases[] = {
      {"<a href=\"a?x=1&copy=2\">", "HREF", "a?x=1\xA9=2", 0},
      {"<a href=x&lang=3>", "HREF", "x&lang=3", 0},
      {"<a href=x&lang;>", "HREF", "x?", 0},
      {"<img width=100px>", "WIDTH", "100px", 100},
      {"<img width=\"50%\">", "WIDTH", "50%", 50},
      {"<img width=50 %>", "WIDTH", "50%", 50},
      {"<img width='2.5'>", "WIDTH", "2.5", 2},
      {"<img width=-7>", "WIDTH", "-7", -7},
      {"<table border>", "BORDER", "", 1},
      {"<img title=\"a\nb\">", "TITLE", "a\r\nb", 0},
      {"<img alt='a\r\nb'>", "ALT", "a\r\nb", 0},
      {"<input value=\"a\nb\">", "VALUE", "ab", 0},
      {"<p data-x=y>", "DATA-X", "y", 0},
  };
  for (const Case& c : cases) {
    // The symbols are not needed: Attributes still holds the tag's attributes after the end has
    // been read.
    Scan(c.Tag);
    ASSERT_EQ(Attributes->Count(), 1) << c.Tag;
    TAttribute* a = Attributes->Attr(0);
    EXPECT_EQ(a->Name, c.Name) << c.Tag;
    EXPECT_EQ(a->Text, c.Text) << c.Tag;
    EXPECT_EQ(a->Value, c.Value) << c.Tag;
  }
  Scan("<p class=\"Beta  alpha\" id=Top title=t style=\"color:red\">");
  // Class names come back in lower case, joined by a dot with alpha before beta, and the double
  // space adds no empty name.
  EXPECT_EQ(Attributes->GetClass(), "alpha.beta");
  EXPECT_EQ(Attributes->GetID(), "top");
  EXPECT_EQ(Attributes->GetTitle(), "t");
  TAttribute* id;
  ASSERT_TRUE(Attributes->Find(IDSy, id));
  EXPECT_EQ(id->Symbol, IDSy);
}

TEST_F(TokenizerTest, IncludeCommentsSpliceTheirText) {
  std::vector<std::string> seen;
  // The handler gets the command without its "#" and the parameters as name=value lines without
  // quotes. What it puts into text is read as page source, so tags and further includes in it take
  // effect.
  Reader().OnInclude = [&](TObject*, const std::string& command, TStringList* params, std::string& text) {
    seen.push_back(command + ":" + params->Text());
    if (command == "include") text = "<b>inc<!--#inner--></b>";
    if (command == "inner") text = "[y]";
  };
  std::vector<Sym> syms = Scan("a<!--#include file=\"x.htm\" virtual=/a/b -->c");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "include:file=x.htm\r\nvirtual=/a/b\r\n");
  EXPECT_EQ(seen[1], "inner:");
  ASSERT_EQ(syms.size(), 6u);
  EXPECT_EQ(syms[0].Text, u"a");
  EXPECT_EQ(syms[1].Sy, BSy);
  // The inner include's text runs on in the same symbol as the text before it.
  EXPECT_EQ(syms[2].Text, u"inc[y]");
  EXPECT_EQ(syms[3].Sy, BEndSy);
  EXPECT_EQ(syms[4].Text, u"c");
  // Inserted text does not shift the page's own offsets: the include comment fills 1 to 42, so c
  // is at 43.
  EXPECT_EQ(syms[4].Positions, std::vector<int32_t>{43});
  // Without a handler an include comment is an ordinary comment.
  Reader().OnInclude = nullptr;
  EXPECT_EQ(TextOf(Scan("a<!--#include file=x -->c")), u"ac");
}

TEST_F(TokenizerTest, PositionsStayRightAfterCharactersOutsideTheBasicPlane) {
  PropStack->PropAt(0)->AssignUTF8();
  // The literals are split because b and c are hex digits and would be taken into the escape
  // before them.
  std::vector<Sym> syms = Scan(
      "a\xF0\x9F\x98\x80"
      "b\xC3\xA9"
      "c");
  ASSERT_EQ(syms.size(), 2u);
  EXPECT_EQ(syms[0].Text, u"a\U0001F600b\u00E9c");
  // The emoji takes four bytes from offset 1, so both its halves have position 1 and b is at 5;
  // the two-byte letter at 6 puts c at 8.
  EXPECT_EQ(syms[0].Positions, (std::vector<int32_t>{0, 1, 1, 5, 6, 8}));
}

TEST_F(TokenizerTest, ControlBytesBecomeQuestionMarks) {
  std::vector<Sym> syms = Scan(
      "a\x01"
      "b");
  ASSERT_EQ(syms.size(), 3u);
  EXPECT_EQ(syms[0].Text, u"a");
  // The replaced byte starts a new text symbol, and the plain character after it joins that one.
  EXPECT_EQ(syms[1].Text, u"?b");
  EXPECT_EQ(syms[1].Positions, (std::vector<int32_t>{1, 2}));
}

std::string Encode(const char* to, const std::string& utf8) {
  iconv_t cd = iconv_open(to, "UTF-8");
  // Leaves room for shift escapes: a lone kanji is 3 bytes in UTF-8 but 8 in ISO-2022-JP, 2 for
  // the character and 3 for each of two escapes.
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv(cd, nullptr, nullptr, &o, &outLeft);  // back to the initial shift state
  iconv_close(cd);
  // outLeft counts the bytes iconv did not fill, so this cuts the buffer to what was written.
  out.resize(out.size() - outLeft);
  return out;
}

TEST_F(TokenizerTest, JapanesePagesReadToTheSameTextInEveryEncoding) {
  const std::string page =
      "<p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
      "\xE3\x83\x88 ok</p>";  // a short Japanese phrase in kanji, hiragana and katakana
  const std::u16string expected = u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 ok";
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* MetaCharset;  // what a META declaration would name, or nullptr
  };
  const Case cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF" + page, nullptr},
      {"UTF-8", page, "utf-8"},
      {"Shift-JIS", Encode("SHIFT_JIS", page), "text/html; charset=shift_jis"},
      {"EUC-JP", Encode("EUC-JP", page), "text/html; charset=x-euc-jp"},
      {"ISO-2022-JP", Encode("ISO-2022-JP", page), nullptr},
  };
  for (const Case& c : cases) {
    ResetStack();
    // Must come before the lookup below, because looking up an EUC-JP name converts the loaded
    // document to Shift-JIS in place.
    InitTokenizer(c.Bytes);
    if (c.MetaCharset) {
      uint8_t charset;
      // UTF-8 has no charset number, so the lookup returns false for it and the property set is
      // switched by AssignUTF8 instead.
      if (LookupCharsetName(c.MetaCharset, charset))
        PropStack->PropAt(0)->AssignCharSet(charset);
      else
        PropStack->PropAt(0)->AssignUTF8();
    }
    EXPECT_EQ(TextOf(Scan("", false)), expected) << c.Name;
  }
}

TEST_F(TokenizerTest, LatinPagesReadToTheSameTextInEveryEncoding) {
  const std::string page =
      "<p>Gr\xC3\xB6\xC3\x9F"
      "e caf\xC3\xA9 &amp; \xE2\x82\xAC 5</p>";
  const std::u16string expected = u"Gr\u00F6\u00DFe caf\u00E9 & \u20AC 5";
  for (const std::string& bytes : {"\xEF\xBB\xBF" + page, Encode("CP1252", page)}) {
    ResetStack();
    EXPECT_EQ(TextOf(Scan(bytes)), expected);
  }
  InitTokenizer("\xEF\xBB\xBF");  // the mark alone is not a UTF-8 page
  EXPECT_FALSE(Reader().ByteOrderMark);
}

TEST_F(TokenizerTest, CharsetNamesAndJapaneseConversions) {
  struct Case {
    const char* Content;
    bool Found;
    uint8_t Charset;
  };
  const Case cases[] = {{"text/html; charset=windows-1250", true, 238},
                        {"charset=iso-8859-2", true, 31},
                        {"charset=ISO-8859-15", true, 0},
                        {"charset=koi8-r", true, 204},
                        {"charset=utf-8", false, 0},
                        {"charset=big5", true, 136}};
  for (const Case& c : cases) {
    // A value that no case expects, so a lookup that reports success without setting the charset
    // fails the test.
    uint8_t charset = 99;
    EXPECT_EQ(LookupCharsetName(c.Content, charset), c.Found) << c.Content;
    if (c.Found) {
      EXPECT_EQ(charset, c.Charset) << c.Content;
    }
  }
  // 0xB0 0xA1 is row 0x30, cell 0x21. Two rows share a lead byte: (0x30 - 0x21) / 2 + 0x81 = 0x88,
  // and for an even row the trail byte is 0x21 + 0x7E = 0x9F.
  EXPECT_EQ(EucJpToShiftJis("\xB0\xA1"
                            "a"),
            "\x88\x9F"
            "a");
  // The lead byte would be 0xA0 here, past the first Shift-JIS range, so it jumps by 0x40 to 0xE0.
  EXPECT_EQ(EucJpToShiftJis("\xDF\xA1"), "\xE0\x40");          // row 0x5F
  EXPECT_EQ(EucJpToShiftJis("\x8E\xB1\xA1"), "\x8E\x89\x40");  // 0x8E is copied; the next byte leads
  // The same character in 7-bit form: "0!" is 0x30 0x21 between the escapes into and out of the
  // two-byte set.
  EXPECT_EQ(Iso2022JpToShiftJis("\x1B$B0!\x1B(Ba"),
            "\x88\x9F"
            "a");
  EXPECT_TRUE(HasIso2022JpEscapes("x\x1B$Bab\x1B(B"));
  // The escape into Japanese has to come before the one back to ASCII; both in the wrong order do
  // not count.
  EXPECT_FALSE(HasIso2022JpEscapes("x\x1B(Bab\x1B$B"));
  // A second EUC-JP declaration does not convert the page again.
  InitTokenizer("\xB0\xA1");
  uint8_t charset;
  LookupCharsetName("euc-jp", charset);
  LookupCharsetName("euc-jp", charset);
  // The first lookup turned 0xB0 0xA1 into these bytes, and the second left them alone.
  EXPECT_EQ(Reader().Doc, "\x88\x9F");
  EXPECT_EQ(charset, 128);
}

TEST_F(TokenizerTest, IdsGoIntoTheDocumentsList) {
  TIDNameList ids(nullptr);
  Reader().IDList = &ids;
  Scan("<p id=Top>x<a id=\"second\">");
  ASSERT_EQ(ids.Count(), 2);
  EXPECT_GE(ids.IndexOf("TOP"), 0);
  auto* top = dynamic_cast<TChPosObj*>(ids.Objects(ids.IndexOf("TOP")));
  ASSERT_NE(top, nullptr);
  // The position recorded is that of the tag's closing ">", not of its start.
  EXPECT_EQ(top->SourcePosition, 9);
  // Adding a name already in the list replaces its position instead of making a second entry.
  ids.AddChPosObject("TOP", 3);
  EXPECT_EQ(ids.Count(), 2);
  EXPECT_EQ(dynamic_cast<TChPosObj*>(ids.Objects(ids.IndexOf("TOP")))->SourcePosition, 3);
}

// Reads a whole page the way the parser meets META tags; the text of every text symbol joined.
std::u16string ReadWithMeta(const std::string& bytes, THtmlPageView* viewer) {
  PropStack->Clear();
  PropStack->Add(new TProperties);
  InitTokenizer(bytes);
  NextChar();
  NextSymbol();
  std::u16string text;
  for (int guard = 0; guard < 1000 && Reader().Sy != EofSy; ++guard) {
    if (Reader().Sy == MetaSy) {
      ParseMeta(viewer);  // reads the next symbol
      // Another NextSymbol here would lose the symbol after the META tag, which may be the very
      // text under test.
      continue;
    }
    if (Reader().Sy == TextSy) text += Token->GetString();
    NextSymbol();
  }
  return text;
}

TEST_F(TokenizerTest, MetaCharsetsSwitchTheTextThatFollows) {
  int viewerObject = 0;
  // Only a non-null pointer is needed to stand for a viewer; no real one is behind it, so nothing
  // may reach its members.
  auto* viewer = reinterpret_cast<THtmlPageView*>(&viewerObject);
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three kanji
  struct Case {
    const char* Name;
    std::string Bytes;
    std::u16string Text;
    int32_t CodePage;  // told to the viewer; 0 when it is told nothing
  };
  // EUC-JP is reported as 932, like Shift-JIS, because the document has been converted to it. A
  // byte-order mark outranks the declaration and the viewer is told nothing, whereas an unknown
  // name still reports 1252.
  const Case cases[] = {
      {"Shift-JIS",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"><p>" + Encode("SHIFT_JIS", japanese),
       u"\u65E5\u672C\u8A9E", 932},
      {"Windows-1252", "<META HTTP-EQUIV=content-type CONTENT='text/html; charset=windows-1252'>caf\xE9 \x80",
       u"caf\u00E9 \u20AC", 1252},
      {"Windows-1251", "<meta http-equiv=content-type content='text/html; charset=windows-1251'>\xCF\xF0\xE8",
       u"\u041F\u0440\u0438", 1251},
      {"UTF-8", "<meta http-equiv=content-type content='text/html; charset=UTF-8'>caf\xC3\xA9", u"caf\u00E9", 65001},
      {"EUC-JP", "<meta http-equiv=content-type content='text/html; charset=euc-jp'>" + Encode("EUC-JP", japanese),
       u"\u65E5\u672C\u8A9E", 932},
      {"byte-order mark first", "\xEF\xBB\xBF<meta http-equiv=content-type content='charset=windows-1251'>caf\xC3\xA9",
       u"caf\u00E9", 0},
      {"a name, not a content type", "<meta name=content-type content='charset=windows-1251'>\xCF", u"\u00CF", 0},
      {"an unknown charset", "<meta http-equiv=content-type content='charset=klingon'>\xE9", u"\u00E9", 1252},
  };
  for (const Case& c : cases) {
    // Cleared for each page, so 0 afterwards means that the viewer was not told.
    FakeDocumentCodePage = 0;
    EXPECT_EQ(ReadWithMeta(c.Bytes, viewer), c.Text) << c.Name;
    EXPECT_EQ(FakeDocumentCodePage, c.CodePage) << c.Name;
  }

  // A second EUC-JP declaration does not convert the page again.
  const std::string twice = "<meta http-equiv=content-type content='charset=euc-jp'>" + Encode("EUC-JP", japanese) +
                            "<meta http-equiv=content-type content='charset=x-euc-jp'>" + Encode("EUC-JP", japanese);
  EXPECT_EQ(ReadWithMeta(twice, viewer), u"\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E");

  // Without a viewer the charset is not taken, but a handler still hears of every tag.
  std::vector<std::string> heard;
  Reader().OnMeta = [&heard](TObject* sender, const std::string& httpEq, const std::string& name,
                             const std::string& content) {
    heard.push_back((sender ? "viewer " : "none ") + httpEq + "|" + name + "|" + content);
  };
  FakeDocumentCodePage = 0;
  EXPECT_EQ(ReadWithMeta("<meta http-equiv=content-type content='charset=windows-1251'>\xCF", nullptr), u"\u00CF");
  EXPECT_EQ(FakeDocumentCodePage, 0);
  ReadWithMeta("<meta name=author content=Kari><meta http-equiv=refresh content=5>", viewer);
  // The first entry comes from the page read without a viewer above; an attribute missing from the
  // tag arrives as an empty string.
  const std::vector<std::string> expected = {"none content-type||charset=windows-1251", "viewer |author|Kari",
                                             "viewer refresh||5"};
  EXPECT_EQ(heard, expected);
}

}  // namespace
