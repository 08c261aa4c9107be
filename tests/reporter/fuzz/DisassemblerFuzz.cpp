// Any bytes, as 32-bit and as 64-bit code, disassemble instruction by instruction without reading
// past their end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reporter/RepDisasm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDisAsm disasm;
  disasm.OnJumpTarget = [](uint32_t, const uint8_t*, uintptr_t, std::string& text) { text += "@j"; };
  // Replaces the text built so far, while the jump and memory handlers append to it, so the
  // disassembler meets both kinds of change.
  disasm.OnCallTarget = [](uint32_t, const uint8_t*, uintptr_t, std::string& text) { text = "%c#Ev"; };
  disasm.OnMemoryOperand = [](uint32_t, TMemoryReference&, int32_t, std::string& text) { text += "^\x05"; };
  disasm.OnImmediate = [](uint32_t, const uint8_t*, int32_t, std::string&, bool) {};
  disasm.OnAddressOperand = [](uint32_t, const uint8_t*, uint32_t, std::string&) {};
  for (const bool x64 : {false, true}) {
    disasm.X64 = x64;
    for (size_t pos = 0; pos < size;) {
      int32_t length = 0;
      std::string text;
      disasm.Disassemble(data + pos, size - pos, length, text);
      // Bytes that give no positive length are skipped one at a time. Without that step the
      // position would stand still and the loop would never end.
      pos += length > 0 ? static_cast<size_t>(length) : 1;
    }
  }
  return 0;
}
