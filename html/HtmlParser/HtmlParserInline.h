// The inline elements: text, font and size elements, FONT and BASEFONT, links, images, panels and
// form controls in the flow of a section.
#pragma once

#include <cstdint>

void ParseInlineElement();
// An A tag's link start (HREF, TARGET, TABINDEX), its "a" set and NAME anchor, without reading on.
void StartAnchor();
void EndAnchor();
void ParseFontTag(uint8_t symbol, bool inPre);
