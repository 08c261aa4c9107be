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
// twenty.
inline std::string LinksPage(size_t bytes) {
  std::string page = "<html><body><p>";
  for (int i = 0; page.size() < bytes; ++i) {
    page += "<a href=\"#n" + std::to_string(i) + "\">link " + std::to_string(i) + "</a> ";
    if (i % 20 == 19) page += "</p>\n<p>";
  }
  return page + "</p></body></html>\n";
}
