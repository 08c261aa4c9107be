// The LZ compression that the "SZDD" file format carries: a 14-byte header ("SZDD" 88 F0 27 33,
// mode 'A', the file name's missing last character, the expanded size as 32-bit little-endian)
// and then groups of a flag byte and eight items, bit i (lowest first) set for a literal byte,
// clear for a match of two bytes: the window position's low 8 bits, then its high 4 bits above
// the length less 3. The window holds 4096 bytes, starts filled with blanks, and the first byte
// is written at position 4080. Matches are 3 to 18 bytes long.
#pragma once

#include <cstdint>
#include <string>

std::string SzddCompress(const std::string& data, char missing);
