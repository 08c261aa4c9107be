// A generated page for the parser's and the model's benchmarks: lists six deep, tables, and a
// link every 203 bytes, the same piece over and over.
#pragma once

#include <cstddef>
#include <string>

// A page of at least the given size, built of the same piece over and over.
inline std::string GeneratedPage(size_t bytes) {
  std::string page = "<html><head><title>Generated</title></head><body>\n";
  for (int i = 0; page.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    for (int depth = 0; depth < 6; ++depth)
      page += "<ul><li>Item " + n + " of level " + std::to_string(depth) +
              (depth % 2 == 0 ? ": <a href=\"#p" + n + "\">go</a>\n" : ", no link here\n");
    page += "</ul></ul></ul></ul></ul></ul>\n<table border=1 cellpadding=2>\n";
    for (int row = 0; row < 3; ++row) {
      page += "<tr>";
      for (int cell = 0; cell < 4; ++cell) page += "<td>cell <b>" + std::to_string(row * 4 + cell) + "</b></td>";
      page += "</tr>\n";
    }
    page += "</table>\n<p><a name=\"p" + n + "\">Paragraph " + n +
            "</a> holds plain words, <i>italic words</i>, an entity &amp; a <a href=\"page" + n +
            ".htm\">link to another page</a>, and more words.</p>\n";
  }
  return page + "</body></html>\n";
}

// A page of one table of the given number of cells, `columns` to a row, each cell a short
// number: about ten bytes a cell.
inline std::string TablePage(int cells, int columns) {
  std::string page = "<html><body><table>";
  page.reserve(static_cast<size_t>(cells) * 12 + 64);
  for (int i = 0; i < cells; ++i) {
    if (i % columns == 0) page += "<tr>";
    page += "<td>" + std::to_string(i % 1000) + "</td>";
  }
  return page + "</table></body></html>\n";
}

// A page whose body is one word of the given number of letters.
inline std::string LongWordPage(size_t letters) {
  std::string page = "<html><body>";
  page.append(letters, 'w');
  return page + "</body></html>\n";
}

// A page of at least the given size made of links, each to a place of its own, in paragraphs of
// `perParagraph` (0: all in one paragraph).
inline std::string LinksPage(size_t bytes, int perParagraph = 20) {
  std::string page = "<html><body><p>";
  for (int i = 0; page.size() < bytes; ++i) {
    page += "<a href=\"#n" + std::to_string(i) + "\">link " + std::to_string(i) + "</a> ";
    if (perParagraph > 0 && i % perParagraph == perParagraph - 1) page += "</p>\n<p>";
  }
  return page + "</p></body></html>\n";
}

// A page of at least the given size made of the piece `item(i)` for i = 0, 1, ... between a head
// and a tail.
template <typename TItem>
std::string RepeatedPage(size_t bytes, const std::string& head, TItem item, const std::string& tail) {
  std::string page = "<html><body>" + head;
  page.reserve(bytes + 64);
  for (int i = 0; page.size() < bytes; ++i) page += item(i);
  return page + tail + "</body></html>\n";
}

// A table whose rows are one cell each, spanning a thousand columns: about 32 bytes a row.
inline std::string ColSpanRowsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<table>", [](int) { return std::string("<tr><td colspan=1000>1</td></tr>\n"); }, "</table>");
}

// A table whose every row starts a cell that spans every row below it, so that each row's cell
// stands one column further right: a staircase of about 25 bytes a row.
inline std::string RowSpanStairsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<table>", [](int) { return std::string("<tr><td rowspan=65534>1</td>\n"); }, "</table>");
}

// Short paragraphs, about 18 bytes each.
inline std::string ParagraphsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int i) { return "<p>para " + std::to_string(i % 1000) + "</p>\n"; }, "");
}

// One paragraph of bold words, about 13 bytes each.
inline std::string BoldWordsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<p>", [](int i) { return "<b>w" + std::to_string(i % 1000) + "</b> "; }, "</p>");
}

// Tables in cells of tables, three deep, with spans at each depth: about 200 bytes a piece.
inline std::string NestedSpansPage(size_t bytes) {
  return RepeatedPage(
      bytes, "",
      [](int i) {
        const std::string n = std::to_string(i % 1000);
        return "<table><tr><td rowspan=2 colspan=2><table><tr><td colspan=3><table><tr><td rowspan=9>" + n +
               "<td>a<tr><td>b</table><td rowspan=2>c<tr><td>d<td>e</table><td>f<tr><td>g</table>\n";
      },
      "");
}

// Small tables one after the other, about 40 bytes each.
inline std::string ManyTablesPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int i) { return "<table><tr><td>" + std::to_string(i % 1000) + "</td></tr></table>\n"; }, "");
}

// One paragraph of words in SPANs of their own style, about 32 bytes each.
inline std::string SpansPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<p>", [](int i) { return "<span style=\"color:#" + std::to_string(100 + i % 900) + "\">w</span> "; },
      "</p>");
}

// One paragraph of short lines ended by BR, about 14 bytes each.
inline std::string BreaksPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<p>", [](int i) { return "line " + std::to_string(i % 1000) + " <br>\n"; }, "</p>");
}

// A table of one cell that holds all the page's words.
inline std::string HugeCellPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<table border=1><tr><td>", [](int i) { return "word" + std::to_string(i % 1000) + " "; },
      "</td></tr></table>");
}

// One paragraph of words with soft hyphens, about 17 bytes a word.
inline std::string SoftHyphensPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<p>", [](int) { return std::string("ab&shy;cd&shy;ef "); }, "</p>");
}

// One paragraph of small pictures (a file that is not there), about 37 bytes each.
inline std::string PicturesPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<p>", [](int) { return std::string("<img src=none.gif width=4 height=4> "); }, "</p>");
}

// One paragraph of check boxes, about 23 bytes each.
inline std::string CheckBoxesPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<form><p>", [](int) { return std::string("<input type=checkbox> "); }, "</p></form>");
}

// One form of the given number of controls in turn a check box, an edit and a button, in one
// paragraph: about 30 bytes a control.
inline std::string FormControlsPage(int controls) {
  static const char* const pieces[] = {"<input type=checkbox> ", "<input type=text size=4> ",
                                       "<input type=submit value=Go> "};
  std::string page = "<html><body><form><p>";
  for (int i = 0; i < controls; ++i) page += pieces[i % 3];
  return page + "</p></form></body></html>\n";
}

// The same controls by the page's size in bytes.
inline std::string FormControlsBytesPage(size_t bytes) { return FormControlsPage(static_cast<int>(bytes / 30)); }

// Drop-down lists and list boxes of three options each, in turn: about 75 bytes each.
inline std::string SelectsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<form><p>",
      [](int i) {
        return std::string(i % 2 ? "<select size=3 multiple>" : "<select>") +
               "<option>one<option selected>two<option>three</select> ";
      },
      "</p></form>");
}

// The same select boxes inside 200 nested DIV, which close at the page's end.
inline std::string SelectsInDivsPage(size_t bytes) {
  std::string divs, ends;
  for (int i = 0; i < 200; ++i) {
    divs += "<div>";
    ends += "</div>";
  }
  return RepeatedPage(
      bytes, "<form>" + divs,
      [](int i) {
        return std::string(i % 2 ? "<select size=3 multiple>" : "<select>") +
               "<option>one<option selected>two<option>three</select> ";
      },
      ends + "</form>");
}

// One drop-down list of all the page's options, about 14 bytes each.
inline std::string ManyOptionsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<form><p><select>", [](int i) { return "<option>o" + std::to_string(i % 100000) + "\n"; },
      "</select></p></form>");
}

// List boxes of five rows and five options each, about 80 bytes each.
inline std::string ListBoxesPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<form><p>",
      [](int) {
        return std::string("<select size=5><option>a<option>b<option selected>c<option>d<option>e</select> ");
      },
      "</p></form>");
}

// Text areas of two rows, about 45 bytes each.
inline std::string TextAreasPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<form><p>", [](int) { return std::string("<textarea rows=2 cols=8>text</textarea> "); }, "</p></form>");
}

// A table of rows of a check box, an edit and a button in cells of their own: about 90 bytes a row.
inline std::string ControlsInCellsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "<form><table>",
      [](int) {
        return std::string(
            "<tr><td><input type=checkbox><td><input type=text size=4><td><input type=submit value=Go>\n");
      },
      "</table></form>");
}

// A table of a column format for every twelve bytes of the page, and rows of one cell in the rest.
inline std::string ColumnFormatsPage(size_t bytes) {
  std::string cols;
  for (size_t i = 0; i < bytes / 12; ++i) cols += "<col>";
  return RepeatedPage(
      bytes, "<table>" + cols, [](int) { return std::string("<tr><td>x"); }, "</table>");
}

// Tables ten deep, each in the one cell of the one around it, one after the other.
inline std::string DeepTablesPage(size_t bytes) {
  std::string open, close;
  for (int d = 0; d < 10; ++d) {
    open += "<table><tr><td>";
    close += "</td></tr></table>";
  }
  return RepeatedPage(
      bytes, "", [&](int i) { return open + std::to_string(i % 1000) + close + "\n"; }, "");
}

// M elements (`lower(i)` the start tag of the i-th), M <b>, a word and M of the end tag `end`,
// each taking one of the M out from under all the B; `piece` bytes for each of them and its B.
template <typename TLower>
std::string ClosedUnderBoldPage(size_t bytes, size_t piece, TLower lower, const std::string& end) {
  const size_t m = bytes / piece;
  std::string page = "<html><body><p>";
  page.reserve(bytes + 64);
  for (size_t i = 0; i < m; ++i) page += lower(i);
  for (size_t i = 0; i < m; ++i) page += "<b>";
  page += "word";
  for (size_t i = 0; i < m; ++i) page += end;
  return page + "</p></body></html>\n";
}

// Elements closed out of order: M <i>, M <b>, a word and M </i>.
inline std::string EndsOutOfOrderPage(size_t bytes) {
  return ClosedUnderBoldPage(
      bytes, 10, [](size_t) { return "<i>"; }, "</i>");
}

// The same with fonts of two colours in turn below the B, so that each end tag changes what the B
// above inherit.
inline std::string FontEndsOutOfOrderPage(size_t bytes) {
  return ClosedUnderBoldPage(
      bytes, 24, [](size_t i) { return i % 2 ? "<font color=red>" : "<font color=#0000ff>"; }, "</font>");
}

// 200 nested DIV and then unclosed B, each with a word: the DIV close at the page's end, under
// every B. About five bytes a B.
inline std::string UnclosedInDivsPage(size_t bytes) {
  std::string divs;
  for (int i = 0; i < 200; ++i) divs += "<div>";
  return RepeatedPage(
      bytes, divs, [](int) { return std::string("<b>x "); }, "");
}

// Unclosed B, each with a word: about five bytes each.
inline std::string UnclosedBoldPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int) { return std::string("<b>x "); }, "");
}

// Paragraphs that each leave a FONT open: about 24 bytes each.
inline std::string FontPerParagraphPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int i) { return "<p><font size=2>para " + std::to_string(i % 1000) + "\n"; }, "");
}

// Tags of ten kinds in turn, none closed, each before a word: about eight bytes each.
inline std::string TenKindsUnclosedPage(size_t bytes) {
  static const char* const tags[] = {"<p>",  "<font>",   "<b>",    "<i>", "<u>",
                                     "<em>", "<strong>", "<span>", "<s>", "<cite>"};
  return RepeatedPage(
      bytes, "", [](int i) { return std::string(tags[i % 10]) + "w "; }, "");
}

// Elements of other kinds left open, in turn: spans with a colour of their own, fonts, links and
// underlines: about 20 bytes each.
inline std::string OtherInlineUnclosedPage(size_t bytes) {
  static const char* const tags[] = {"<span style=color:red>", "<font size=2>", "<a href=#x>", "<u>"};
  return RepeatedPage(
      bytes, "", [](int i) { return std::string(tags[i % 4]) + "w "; }, "");
}

// Blocks that close the inline elements opened in them: a DIV, a heading and a centred part, each
// with an I left open in it: about 22 bytes each.
inline std::string BlocksClosingInlinePage(size_t bytes) {
  static const char* const pieces[] = {"<div><i>x</div>\n", "<h3><b>x</h3>\n", "<center><u>x</center>\n"};
  return RepeatedPage(
      bytes, "", [](int i) { return std::string(pieces[i % 3]); }, "");
}

// Small tables inside a FONT left open before each: about 45 bytes each.
inline std::string TablesInOpenInlinePage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int) { return std::string("<font color=red><table><tr><td>x</table>\n"); }, "");
}

// Lists and items never closed: about 18 bytes each.
inline std::string ListsLeftOpenPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int i) { return "<ul><li>item " + std::to_string(i % 1000) + "\n"; }, "");
}

// Paragraphs that each leave a coloured SPAN open, which the paragraph's end closes: about 45
// bytes each.
inline std::string SpanPerParagraphPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int i) { return "<p><span style=\"color:red\">para " + std::to_string(i % 1000) + "</p>\n"; }, "");
}

// Tags of ten kinds in turn, none closed, each before a word: inline ones, a DIV, a link, a cell
// outside any table, a list item and a paragraph; every DIV and item nests the blocks after it.
// About nine bytes each.
inline std::string NestingTenKindsPage(size_t bytes) {
  static const char* const tags[] = {"<b>",  "<i>",  "<u>", "<span>", "<font color=red>", "<div>", "<a href=\"#x\">",
                                     "<td>", "<li>", "<p>"};
  return RepeatedPage(
      bytes, "", [](int i) { return std::string(tags[i % 10]) + "x "; }, "");
}

// Paragraphs never closed, each of a word: five bytes each.
inline std::string OpenParagraphsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int) { return std::string("<p>x "); }, "");
}

// List items outside any list, never closed, each of a word: six bytes each.
inline std::string OpenListItemsPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int) { return std::string("<li>x "); }, "");
}

// Quotations never closed, each inside the one before, each with a word: 14 bytes a level.
inline std::string DeepQuotesPage(size_t bytes) {
  return RepeatedPage(
      bytes, "", [](int) { return std::string("<blockquote>x "); }, "");
}
