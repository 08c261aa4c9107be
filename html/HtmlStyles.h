// The style model of the HTML control: lengths, font sizes and colours, the resolved style of an
// element (TProperties) with its fonts, and the style list with the cascade.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "html/HtmlShared.h"

// ---- lengths, font sizes and colours ----

// The size the font-size keywords scale from; set by each style list's initialisation.
void SetDefaultFontSize(double points);
double DefaultFontSize();
// The screen resolution the lengths are converted at.
void SetScreenPixelsPerInch(int32_t ppi);
int32_t ScreenPixelsPerInch();

int32_t LengthToPixels(std::string_view text, bool relative, int32_t base, int32_t emSize, int32_t exSize,
                       int32_t defaultValue);
double FontSizeToPoints(std::string_view text, double parentSize);
bool ColorFromString(std::string_view text, bool needSharp, uint32_t& color);
// text is what follows "rgb".
bool ParseRgbColor(std::string_view text, uint32_t& color);
void BuildColorNameList();
void FreeColorNameList();
