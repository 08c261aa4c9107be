// The share of pixels in which two screenshots (binary PPM, as ImageMagick writes them) differ by
// more than 32 levels in some channel. Prints, for each picture after the first, its name and the
// share (0 to 1) against the first. Pictures of different sizes are laid over each other at their
// top-left corners; a pixel that only one of them has counts as differing. Made for the journeys,
// which compare whole screens many times: a script doing this pixel by pixel took seconds each.
//   pictures_apart A.ppm B.ppm...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TPicture {
  long Width = 0, Height = 0;
  std::vector<unsigned char> Pixels;  // red, green, blue, row by row, 8 bits each
};

// Two bytes a sample where the maximum is above 255 (a 16-bit ImageMagick), scaled to eight bits.
bool Read(const char* path, TPicture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  long maximum = 0;
  if (!(in >> magic >> picture.Width >> picture.Height >> maximum) || magic != "P6" || picture.Width <= 0 ||
      picture.Height <= 0 || maximum <= 0 || maximum > 65535)
    return false;
  in.get();  // the one blank before the pixels
  const size_t samples = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 3;
  const size_t width = maximum > 255 ? 2 : 1;
  std::vector<unsigned char> raw(samples * width);
  if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()))) return false;
  picture.Pixels.resize(samples);
  for (size_t i = 0; i < samples; ++i) {
    const long value = width == 2 ? raw[2 * i] << 8 | raw[2 * i + 1] : raw[i];
    picture.Pixels[i] = static_cast<unsigned char>((value * 255 + maximum / 2) / maximum);
  }
  return true;
}

double Apart(const TPicture& a, const TPicture& b) {
  const long w = std::min(a.Width, b.Width), h = std::min(a.Height, b.Height);
  long count = a.Width * a.Height + b.Width * b.Height - 2 * w * h;  // pixels only one picture has
  for (long y = 0; y < h; ++y) {
    const unsigned char* pa = &a.Pixels[static_cast<size_t>(3 * a.Width * y)];
    const unsigned char* pb = &b.Pixels[static_cast<size_t>(3 * b.Width * y)];
    for (long i = 0; i < 3 * w; i += 3)
      if (std::abs(pa[i] - pb[i]) > 32 || std::abs(pa[i + 1] - pb[i + 1]) > 32 || std::abs(pa[i + 2] - pb[i + 2]) > 32)
        ++count;
  }
  return static_cast<double>(count) / static_cast<double>(std::max(a.Width, b.Width) * std::max(a.Height, b.Height));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pictures_apart A.ppm B.ppm...\n");
    return 2;
  }
  TPicture first;
  if (!Read(argv[1], first)) {
    std::fprintf(stderr, "pictures_apart: %s is no binary PPM picture\n", argv[1]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    TPicture other;
    if (!Read(argv[i], other)) {
      std::fprintf(stderr, "pictures_apart: %s is no binary PPM picture\n", argv[i]);
      return 2;
    }
    std::printf("%s %.4f\n", argv[i], Apart(first, other));
  }
  return 0;
}
