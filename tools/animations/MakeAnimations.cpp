// Draws the ready-made animations of the program folder with the animation maker's own routines
// and writes them as ".asi" files into the folder given on the command line.
#include <cstdio>
#include <exception>
#include <string>

#include "app/MakeMovie.h"

namespace {

struct TReadyMade {
  const char* Name;
  TAnimationParameters Parameters;
};

TAnimationParameters Frames(uint8_t is2D, uint8_t oneSide, double wavelength, double separation, double phase2) {
  TAnimationParameters p;
  p.Is2D = is2D;
  p.OneSide = oneSide;
  p.Wavelength = wavelength;
  p.Separation = separation;
  p.Phase2 = phase2;
  p.FrameWidth = 96;  // small frames keep the files near 140 KB each
  p.FrameHeight = 72;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_animations FOLDER\n");
    return 2;
  }
  const TReadyMade animations[] = {
      {"Two sources in phase.asi", Frames(1, 0, 16, 2, 0)},
      {"Two sources in opposite phase.asi", Frames(1, 0, 16, 2, 180)},
      {"Sources on the edge.asi", Frames(1, 1, 20, 3, 0)},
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
