// Typing in the control tests: each key handled before the next.
#pragma once

#include <cstdint>
#include <string>

#include "tests/platform/classlib/ControlTestKit.h"

namespace control_test {

// Keys as the keyboard gives them: letters, digits, blank, Enter "\r", Esc "\x1b", Backspace
// "\b"; other characters come on a key that means nothing by itself.
inline void Type(const std::string& keys) {
  for (char c : keys) {
    int key = VK_OEM_7;
    if (c == '\r')
      key = VK_RETURN;
    else if (c == 0x1B)
      key = VK_ESCAPE;
    else if (c == '\b')
      key = VK_BACK;
    else if (c >= 'a' && c <= 'z')
      key = c - 'a' + 'A';
    else if ((c >= '0' && c <= '9') || c == ' ')
      key = c;
    Press(key, static_cast<uint8_t>(c));
  }
}

}  // namespace control_test
