#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/tools/szddpack/SzddExpand.h"
#include "tools/szddpack/SzddCompress.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Expands through Debian's msexpand, a decoder written apart from both libmspack and ours. The
// files are this process's own: test runs side by side share the temporary folder.
std::string ExpandWithMsexpand(const std::string& packed) {
  const std::string stem = testing::TempDir() + "szdd-msexpand-" + std::to_string(getpid());
  const std::string in = stem + ".ex_", out = stem + ".out";
  std::ofstream(in, std::ios::binary) << packed;
  const std::string command = "msexpand < '" + in + "' > '" + out + "' 2>/dev/null";
  const std::string expanded = std::system(command.c_str()) == 0 ? ReadFile(out) : "<msexpand failed>";
  std::remove(in.c_str());
  std::remove(out.c_str());
  return expanded;
}

// Bytes that repeat only after a long stretch, with runs and matches of every length.
std::string Pattern(size_t size) {
  std::string text;
  uint32_t x = 12345;
  while (text.size() < size) {
    x = x * 1103515245u + 12345u;
    const size_t run = (x >> 16) % 24;
    text += std::string(run, static_cast<char>('a' + (x >> 8) % 7)) + "interference ";
  }
  return text.substr(0, size);
}

TEST(SzddCompress, TheHeaderNamesTheMissingCharacterAndTheSize) {
  const std::string packed = SzddCompress("abc", 'e');
  // "SZDD" 88 F0 27 33, mode 'A', the missing 'e', size 3; then one flag byte with three literals.
  EXPECT_EQ(packed, std::string("SZDD\x88\xF0\x27\x33"
                                "Ae\x03\x00\x00\x00\x07"
                                "abc",
                                18));
}

TEST(SzddCompress, ExpandsToTheSameBytesThroughBothDecoders) {
  if (std::system("command -v msexpand > /dev/null") != 0) GTEST_SKIP() << "msexpand (package mscompress) missing";
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"nothing", ""},
      {"one byte", "x"},
      {"4096 blanks", std::string(4096, ' ')},
      {"100 KB of a pattern", Pattern(100 * 1024)},
      {"the helper program", ReadFile(NUSETUP_PATH)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = SzddCompress(c.data, 'e');
    EXPECT_TRUE(ExpandWithMspack(packed) == c.data);
    EXPECT_TRUE(ExpandWithMsexpand(packed) == c.data);
    if (c.data.size() >= 4096) {
      EXPECT_LT(packed.size(), c.data.size() / 2);  // it does compress
    }
  }
}

}  // namespace
