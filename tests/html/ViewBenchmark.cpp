// Times the viewer on the program's manual, offscreen: loading (parse and layout) of the page,
// a full repaint of a 1920 x 1080 viewer, and a one-line scroll by the Down key, which moves the
// panel's pixels and paints only the uncovered strip. Then a picture page of a PNG file of 69
// bytes that declares 64 x 1,048,576 pixels and holds one row: its time, and the memory the
// shown picture keeps (resident bytes after the load less those before).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "html/HtmlViewUnit.h"
#include "tests/html/HtmlOffscreen.h"

namespace {

THtmlPageView* Viewer() {
  static THtmlPageView* view = [] {
    StartHtmlOffscreen();
    auto* v = ControlOnShownForm<THtmlPageView>(1920, 1080, true);
    Application->ProcessMessages();
    v->LoadFromFile(std::string(TARVOLIN_PAGES) + "/Manual.htm");
    Application->ProcessMessages();
    return v;
  }();
  return view;
}

void LoadManual(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  const std::string manual = std::string(TARVOLIN_PAGES) + "/Manual.htm";
  for (auto _ : state) {
    view->EmptyDocument();
    view->LoadFromFile(manual);
  }
  state.counters["document height"] = view->DocHeight();
}

void RepaintManual(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  for (auto _ : state) {
    view->PaintPanel()->Invalidate();
    view->PaintPanel()->Update();
  }
  state.counters["panel width"] = view->PaintPanel()->Width();
  state.counters["panel height"] = view->PaintPanel()->Height();
}

void ScrollOneLine(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  view->SetTopY(0);
  view->PaintPanel()->Update();
  for (auto _ : state) {
    WORD key = VK_DOWN;
    view->KeyDownHandler(key, 0);
    if (view->TopY() + view->PaintPanel()->Height() >= view->DocHeight()) {
      state.PauseTiming();
      view->SetTopY(0);
      view->PaintPanel()->Update();
      state.ResumeTiming();
    }
  }
}

// The process's resident bytes now.
int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// The 69-byte file: IHDR of 64 x 1,048,576 RGBA pixels and one deflated row of zeros.
std::string ShortPngFile() {
  auto chunk = [](const char* type, const std::vector<uint8_t>& data) {
    std::string c;
    for (int i = 3; i >= 0; --i) c += static_cast<char>(data.size() >> (8 * i));
    c.append(type, 4);
    c.append(data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    for (int i = 3; i >= 0; --i) c += static_cast<char>(crc >> (8 * i));
    return c;
  };
  std::vector<uint8_t> row(257, 0), packed(compressBound(257));
  uLongf size = packed.size();
  compress(packed.data(), &size, row.data(), row.size());
  packed.resize(size);
  const std::string file = "/tmp/short-png-" + std::to_string(getpid()) + ".png";
  const std::string png = std::string("\x89PNG\r\n\x1a\n") + chunk("IHDR", {0, 0, 0, 64, 0, 16, 0, 0, 8, 6, 0, 0, 0}) +
                          chunk("IDAT", packed) + chunk("IEND", {});
  if (png.size() != 69) throw std::runtime_error("the short PNG is not 69 bytes");
  std::ofstream(file, std::ios::binary) << png;
  return file;
}

void ShowAShortPngOfAHugeDeclaredSize(benchmark::State& state) {
  THtmlPageView* view = Viewer();
  const std::string file = ShortPngFile();
  view->EmptyDocument();
  const int64_t before = ResidentBytes();
  int64_t held = 0;
  for (auto _ : state) {
    view->EmptyDocument();
    view->ShowImageFile(file);
    state.PauseTiming();
    held = std::max(held, ResidentBytes() - before);
    state.ResumeTiming();
  }
  std::remove(file.c_str());
  state.counters["file bytes"] = 69;
  state.counters["MB held"] = static_cast<double>(held) / (1 << 20);
  state.counters["page height"] = view->DocHeight();
}

BENCHMARK(LoadManual)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintManual)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowAShortPngOfAHugeDeclaredSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
