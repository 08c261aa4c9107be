// The style model of the HTML control: lengths, font sizes and colours, the resolved style of an
// element (TProperties) with its fonts, the style list with the cascade, and borders and bevels.
// The parts live in html/HtmlStyles/, one header each.
#pragma once

#include "html/HtmlStyles/HtmlBorders.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "html/HtmlStyles/HtmlStyleList.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
