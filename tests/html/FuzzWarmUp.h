// Included once by a fuzz target of pages or style sheets: before the first timed input, one
// page that asks for the usual faces (the defaults, headings, a fixed-pitch block, bold, italic,
// a named sans face and a size, lowered text) and for characters outside Latin (Greek letters and
// signs, for which a face holding them is looked for) goes through the target, so the font
// database is read and those faces are loaded then. Read on first use, they would make the first input take longer than
// the run's time limit for one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  constexpr std::string_view page =
      "<html><head><title>t</title></head><body><h1>One</h1><h2>Two</h2>"
      "<p>Text <b>bold</b> <i>italic</i> <font face=\"Arial\" size=5>sans</font> x<sub>1</sub> y<sup>2</sup></p>"
      "<p>&phi; &Delta; &lambda; &deg; &middot; &micro; &rarr; &le; &pi; &Omega; &auml; &euro;</p>"
      "<pre>fixed</pre><table><tr><td style=\"font-family: Verdana; font-size: 9pt\">cell</td></tr></table>"
      "</body></html>";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(page.data()), page.size());
  return 0;
}
