// Lists and their items: OL, UL, DIR, MENU and DL, numbered and plain.
#pragma once

#include <cstdint>

#include "html/HtmlParser/HtmlSymbolSets.h"

void ParseList(uint8_t listSymbol, const TSymbolSet& terminators);
void ParseListItem(uint8_t listSymbol, uint8_t itemSymbol, int32_t number, const TSymbolSet& terminators, bool plain,
                   char typeLetter);
