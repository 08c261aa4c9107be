// What the fuzz targets of pages and style sheets and the parser benchmark start once, before
// their first input: the style and parser units, with fonts looked up without a display.
#pragma once

#include <cstdlib>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"

inline void StartHtmlUnits() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HtmlStylesInitialization();
    HtmlParserInitialization();
    return true;
  }();
  (void)started;
}
