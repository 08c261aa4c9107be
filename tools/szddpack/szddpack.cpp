// szddpack IN OUT: writes IN compressed in the SZDD format to OUT, recording the last character
// of IN's name as the character that OUT's name (ending in "_") leaves out.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/szddpack/SzddCompress.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: szddpack IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "szddpack: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = argv[1];
  const std::string packed = SzddCompress(data, name.empty() ? '\0' : name.back());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "szddpack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
