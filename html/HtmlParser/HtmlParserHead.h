// Head elements and their kin: TITLE, BASE, LINK, BGSOUND, STYLE and SCRIPT, OBJECT with its
// parameters, and image maps.
#pragma once

#include "html/HtmlDocument.h"

struct TReaderMark;

void ParseTitle();
void ParseBase();
void ParseLinkTag();
void ParseBackgroundSound();
void ParseStyle();
void ParseScript(const TScriptEvent& handler);
// Returns whether the viewer's object handler was asked; last is where the reader stood before
// the last symbol it read, from where PRE text goes on.
bool ParseObjectTag(TReaderMark& last);
// Leaves the symbol after the map current (the /MAP is taken); last is where the reader stood
// before it was read, from where PRE text goes on.
void ParseImageMap(TReaderMark& last);
