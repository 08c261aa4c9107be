// Lengths of 32-bit x86 instructions, so that hooks can move whole instructions and routines
// can be measured up to their first return.
#pragma once

#include <cstddef>
#include <cstdint>

// True with the whole length (prefixes included) when the opcode is known. Only the
// `available` bytes at code are read; an instruction that would reach past them is unknown.
bool DecodeInstructionLength(const uint8_t* code, size_t available, int32_t& length);

// The length up to and including the first return-like instruction within limit bytes, or 1.
int32_t CodeLengthUntilReturn(const uint8_t* code, size_t available, int32_t limit);
