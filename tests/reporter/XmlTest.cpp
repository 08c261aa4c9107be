/*
 * Checks how text is escaped for XML and how a tree of TXMLItem nodes is written out. Trees are
 * built from the root through AddChild, which returns the new node for attributes, content or
 * further children, and AsText then renders a node with all below it. Expected strings are
 * compared byte by byte, including CRLF line ends and two spaces of indent a level.
 */
#include <gtest/gtest.h>

#include "reporter/RepXml.h"

namespace {

TEST(Xml, EscapesReservedCharactersKeepsUtf8AndDropsOtherControls) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a<b & \"c\"", "a&#060;b &#038; &#034;c&#034;"},
      {"\r\n", "&#013;&#010;"},
      {"it's >", "it&#039;s &#062;"},
      {"\x7f\xe9", "&#127;&#233;"},
      {"plain text 123", "plain text 123"},
      {std::string("a\0\x01\x1f", 4), "a"},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
      {"\xc3", "&#195;"},
      {"\t", "&#009;"},
      // Bytes that only look like UTF-8 become references, so the document stays well formed:
      // an overlong '/', the surrogate U+D800, and U+110000 beyond the last code point.
      {"a\xe0\x80\xaf"
       "b",
       "a&#224;&#128;&#175;b"},
      {"\xed\xa0\x80", "&#237;&#160;&#128;"},
      {"\xf4\x90\x80\x80", "&#244;&#144;&#128;&#128;"},
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
  };
  // References are decimal and padded to three digits: '<' is 60 and becomes &#060;.
  for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.in), c.out);
}

TEST(Xml, WritesAnIndentedTree) {
  TXMLItem doc("Doc");
  doc.AddChild("Log")->AddAttribute("Version", "1");
  std::string text;
  doc.AsText(text);
  EXPECT_EQ(text, "<Doc>\r\n  <Log Version=\"1\"/>\r\n</Doc>\r\n");
}

TEST(Xml, ContentNestingAndRepeatedWriting) {
  TXMLItem root("r");
  TXMLItem* a = root.AddChild("a");
  a->AddAttribute("x", "1");
  a->Content = "text";
  TXMLItem* b = root.AddChild("b");
  b->AddAttribute("note", "line\r\nbreak");
  // Chained calls go one level deeper each time: d ends up inside c, not beside it.
  b->AddChild("c")->AddChild("d");
  EXPECT_EQ(b->Parent(), &root);
  const std::string expected =
      "<r>\r\n"
      "  <a x=\"1\">text</a>\r\n"
      "  <b note=\"line&#013;&#010;break\">\r\n"
      "    <c>\r\n"
      "      <d/>\r\n"
      "    </c>\r\n"
      "  </b>\r\n"
      "</r>\r\n";
  std::string first, second;
  root.AsText(first);
  // A second writing must give the same text, so AsText may not change the tree.
  root.AsText(second);
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
  // Writing a subtree starts it at the left margin.
  std::string sub;
  b->AsText(sub);
  // rfind with position 0 matches only at the very start, so any leading indent fails.
  EXPECT_EQ(sub.rfind("<b ", 0), 0u);
}

}  // namespace
