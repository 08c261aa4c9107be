// A library that carries the compact binary debug data of one made-up unit in a section of its
// own, as a module built with that format's tools does, so that the reporter reads it from the
// loaded module. The unit starts at code offset 0x200: procedure Probe.Run from there, source
// file SectionUnit.cpp, line 40 at 0x200 and line 42 at 0x220.
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kBlockSize = 112;
constexpr size_t kHeaderSize = 34;

struct TBlock {
  std::array<uint8_t, kBlockSize> Bytes{};
  size_t At = kHeaderSize;
  constexpr void Put(uint8_t b) { Bytes[At++] = b; }
  constexpr void Word(size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) Bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Seven bits a byte, the lowest first; a set top bit says another byte follows.
  constexpr void Value(uint32_t v) {
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      Put(v ? static_cast<uint8_t>(b | 0x80) : b);
    } while (v);
  }
  // A list of deltas, its place written into the header; 0x7FFFFFFF ends it.
  constexpr void List(size_t headerAt, std::initializer_list<uint32_t> deltas) {
    Word(headerAt, static_cast<uint32_t>(At));
    for (uint32_t d : deltas) Value(d);
    Value(0x7FFFFFFF);
  }
  // The plain name form: 1, the text with each byte XORed with 0xAA, a zero.
  constexpr void Name(const char* text) {
    Put(1);
    for (; *text; ++text) Put(static_cast<uint8_t>(*text ^ 0xAA));
    Put(0);
  }
};

constexpr std::array<uint8_t, kBlockSize> Build() {
  TBlock b;
  b.Bytes[0] = 'J', b.Bytes[1] = 'D', b.Bytes[2] = 'B', b.Bytes[3] = 'G';
  b.Bytes[4] = 1;  // version; no checksum
  // Name positions count from 1 in the words area: SectionUnit 1, SectionUnit.cpp 14, Probe 31, Run 38.
  b.List(5, {0x200, 1});
  b.List(9, {0x200, 14});
  b.List(13, {0x200, 31, 38});
  b.List(17, {0x200, 40, 0x20, 2});
  b.Word(21, static_cast<uint32_t>(b.At));
  b.Name("SectionUnit");
  b.Name("SectionUnit.cpp");
  b.Name("Probe");
  b.Name("Run");
  // The format's blocks are whole words long.
  if ((b.At + 3) / 4 * 4 != kBlockSize) throw "the block's size is not the one declared";
  return b.Bytes;
}

}  // namespace

extern "C" __attribute__((used, section("JCLDEBUG"), visibility("default"))) const std::array<uint8_t, kBlockSize>
    DebugSectionBlock = Build();
