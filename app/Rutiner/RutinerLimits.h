// How large an animation frame may be for the main window's client.
#pragma once

#include <cstdint>

// Animation frame size limits for a main window client of cw x ch pixels.
int32_t MaxAnimationWidth(int32_t cw);
int32_t MaxAnimationHeight(int32_t ch);
