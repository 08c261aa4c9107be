// Style values read from text: lengths in pixels, font sizes in points, colours by name, number
// or rgb(); and the style unit's start and end, which make and free the colour name list.
#pragma once

#include <cstdint>
#include <string_view>

// The size the font-size keywords scale from; set by each style list's initialisation.
void SetDefaultFontSize(double points);
double DefaultFontSize();

int32_t LengthToPixels(std::string_view text, bool relative, int32_t base, int32_t emSize, int32_t exSize,
                       int32_t defaultValue);
double FontSizeToPoints(std::string_view text, double parentSize);
bool ColorFromString(std::string_view text, bool needSharp, uint32_t& color);
// text is what follows "rgb".
bool ParseRgbColor(std::string_view text, uint32_t& color);
void BuildColorNameList();
void FreeColorNameList();

void HtmlStylesInitialization();
void HtmlStylesFinalization();
