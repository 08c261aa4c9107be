// Lengths of x86 instructions, 32-bit and 64-bit (x86-64: REX prefixes, 64-bit immediates and
// direct addresses, the vector prefixes and three-byte maps of SSE code), so that hooks can
// move whole instructions and routines can be measured up to their first return.
#pragma once

#include <cstddef>
#include <cstdint>

// True with the whole length (prefixes included) when the opcode is known. Only the
// `available` bytes at code are read; an instruction that would reach past them is unknown.
// x64 selects 64-bit code.
bool DecodeInstructionLength(const uint8_t* code, size_t available, int32_t& length, bool x64 = false);

// The length up to and including the first return (C2, C3, CA, CB) within limit bytes, or 1.
int32_t CodeLengthUntilReturn(const uint8_t* code, size_t available, int32_t limit, bool x64 = false);
