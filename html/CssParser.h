// The style-sheet reader: STYLE elements, linked sheets and STYLE attributes, with the shorthand
// properties expanded into the longhand ones. It never reports an error; what it does not
// understand it skips up to the next point where it can go on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TProperties;
class TStyleList;

// Returns the sheet's next character, 0 at the end.
using TGetCharFunction = std::function<char()>;

// Reads rule sets until the end, or for a STYLE element (linked clear) until a "<". On return
// ch holds, upper-cased, the character where reading stopped.
void ParseStyleSheet(TStyleList& styles, char& ch, const TGetCharFunction& getChar, bool linked,
                     const std::string& basePath);
void ParseInlineStyle(const std::string& text, TProperties& target);
std::string SortSelectorParts(const std::string& selector);
std::string NormalizeSelector(const std::string& selector, bool sort, TStyleList& styles);
