// Input entering the window manager: the native backend delivers the window system's events
// here, and tests drive windows the same way. Each call turns into the messages a user's
// action would produce.
#pragma once

#include <cstdint>

#include "platform/user/UserTypes.h"

enum class TMouseInput { Down = 0, Up = 1, Move, Wheel };

// `button` is VK_LBUTTON, VK_RBUTTON or VK_MBUTTON for Down and Up; `wheelDelta` is signed,
// WHEEL_DELTA per notch away from the user.
void DeliverMouseInput(POINT screen, TMouseInput action, int button = 0, int wheelDelta = 0);
// `character` is the Unicode character the key types (0 for none), posted by TranslateMessage.
void DeliverKeyInput(int virtualKey, bool down, uint32_t character = 0);
// The keyboard focus came back from another program to a top-level window, or went to one.
void DeliverActivation(HWND topLevel, bool active);
