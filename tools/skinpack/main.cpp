// Packs a skin folder (its INI text and the BMP pictures it names) into a compressed skin package,
// running the skin engine's own package builder so that what the program loads is what it wrote.
//
//   skinpack <skin.ini> <package>
#include <cstdio>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "skin/skSkinData.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skinpack <skin.ini> <package>\n");
    return 2;
  }
  try {
    TskCompressedStoredSkin skin(nullptr);
    if (!skin.LoadFromSkinFile(argv[1])) {
      std::fprintf(stderr, "skinpack: %s lacks one of the sections a skin needs\n", argv[1]);
      return 1;
    }
    TMemoryStream package;
    skin.SaveToCompressedStream(package);
    package.SaveToFile(argv[2]);
  } catch (const Exception& e) {
    std::fprintf(stderr, "skinpack: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
