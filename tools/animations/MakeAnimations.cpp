// Draws the ready-made animations of the program folder with the animation maker's own routines
// and writes them as ".asi" files into the folder given on the command line.
#include <cstdio>
#include <exception>
#include <string>

#include "app/MakeMovie.h"
#include "app/Rutiner.h"

namespace {

struct TReadyMade {
  const char* Name;
  TAnimationParameters Parameters;
};

// The frames Animation Create offers by default: its dialog's wavelength (40 pixels) and
// separation (3 wavelengths), at the largest frame the maker allows on a main window wider than
// 800 and higher than 600 pixels, its first size choice (750 x 560). Each file is an 8-bit strip
// of 21 such frames, 8.4 MB.
TAnimationParameters Frames(uint8_t oneSide, double phase2) {
  TAnimationParameters p;
  p.Is2D = 1;
  p.OneSide = oneSide;
  p.Wavelength = 40;
  p.Separation = 3;
  p.Phase2 = phase2;
  p.FrameWidth = MaxAnimationWidth(801);
  p.FrameHeight = MaxAnimationHeight(601);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_animations FOLDER\n");
    return 2;
  }
  const TReadyMade animations[] = {
      {"Two sources in phase.asi", Frames(0, 0)},
      {"Two sources in opposite phase.asi", Frames(0, 180)},
      {"Sources on the edge.asi", Frames(1, 0)},
  };
  try {
    for (const TReadyMade& a : animations) {
      TBitmap strip;
      PrepareFrameStrip(strip, a.Parameters.FrameWidth, a.Parameters.FrameHeight);
      MakeAnimationFrames(strip, a.Parameters);
      strip.SaveToFile(std::string(argv[1]) + "/" + a.Name);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_animations: %s\n", e.what());
    return 1;
  }
  return 0;
}
