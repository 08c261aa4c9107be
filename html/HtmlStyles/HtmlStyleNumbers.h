// What the parts of the style unit (html/HtmlStyles/) share and nobody else needs: the number
// readers behind lengths, font sizes and weights, and which properties are box values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "html/HtmlStyles/HtmlProperties.h"

namespace styles_internal {

// Scans a decimal number as the runtime's number reader does: the result is 0 when the whole
// text is a number, else the 1-based position of the first character that cannot belong to it.
int32_t NumberEnd(std::string_view s);
// The number at the start of a text; 0 for none or one out of range.
double ReadNumber(std::string_view s);
// The number a text reads as when all of it is one, else false.
bool WholeNumber(const std::string& s, double& v);
// The integer a text reads as when all of it (spaces aside) is one, else false.
bool WholeInteger(const std::string& s, int32_t& v);

// The margins, paddings, borders, sizes and offsets of a box.
constexpr bool IsBoxIndex(int32_t i) { return i >= Prop::MarginTop && i <= Prop::Left; }

}  // namespace styles_internal
