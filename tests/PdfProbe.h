// What the system's PDF tools say of a printed file: pdfinfo's values and where the dark part
// of a page lies when pdftoppm renders it in grey.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

inline std::string RunCommand(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

struct TInk {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;  // inclusive bounds of the dark pixels
};

// One page of a PDF as pdftoppm renders it at `dpi`: a byte a dot in grey, three (red, green,
// blue) in colour.
struct TPdfPage {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Pixels;
};

inline TPdfPage RenderPdfPage(const std::string& pdf, int page, int dpi, bool colour) {
  const std::string prefix = pdf + (colour ? "-colour" : "-page");
  RunCommand(std::string("pdftoppm ") + (colour ? "" : "-gray ") + "-singlefile -r " + std::to_string(dpi) + " -f " +
             std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" + prefix + "'");
  std::ifstream in(prefix + (colour ? ".ppm" : ".pgm"), std::ios::binary);
  std::string magic;
  int max = 0;
  TPdfPage rendered;
  in >> magic >> rendered.Width >> rendered.Height >> max;
  in.get();
  rendered.Pixels.resize(static_cast<size_t>(rendered.Width) * static_cast<size_t>(rendered.Height) * (colour ? 3 : 1));
  in.read(reinterpret_cast<char*>(rendered.Pixels.data()), static_cast<std::streamsize>(rendered.Pixels.size()));
  return rendered;
}

// Renders one page of a PDF in grey at `dpi` and finds its pixels darker than `light`.
inline TInk InkOfPage(const std::string& pdf, int page, int dpi, int light = 128) {
  const TPdfPage rendered = RenderPdfPage(pdf, page, dpi, false);
  const int width = rendered.Width, height = rendered.Height;
  const std::vector<unsigned char>& pixels = rendered.Pixels;
  TInk ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] >= light) continue;
      if (ink.Left < 0 || x < ink.Left) ink.Left = x;
      if (ink.Top < 0) ink.Top = y;
      ink.Right = std::max(ink.Right, x);
      ink.Bottom = y;
    }
  return ink;
}

// The value pdfinfo gives for `key` ("Pages: 2" gives "2").
inline std::string PdfInfo(const std::string& pdf, const std::string& key) {
  const std::string info = "\n" + RunCommand("pdfinfo '" + pdf + "'");
  const size_t at = info.find("\n" + key + ":");
  if (at == std::string::npos) return "";
  const size_t start = info.find_first_not_of(' ', at + key.size() + 2);
  return info.substr(start, info.find('\n', start) - start);
}
