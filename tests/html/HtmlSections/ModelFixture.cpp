// Metrics of the model tests' default font.
#include "tests/html/HtmlSections/ModelFixture.h"

#include "html/HtmlShared.h"

namespace {
// Measures 12-point Courier New on a memory DC and returns both the metrics and, through x, the
// extent of one "x".
TEXTMETRIC DefaultMetrics(SIZE& x) {
  TFont font;
  font.SetName("Courier New");
  // At 96 pixels per inch this gives -16; a negative height asks for character height, without
  // internal leading.
  font.SetHeight(-RoundInt(ScreenPixelsPerInch() * 12.0 / 72));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  GetTextExtentPoint32(dc, "x", 1, &x);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm;
}
}  // namespace

int32_t ModelTest::CharWidth() {
  SIZE x{};
  DefaultMetrics(x);
  return x.cx;
}

int32_t ModelTest::LineHeight() {
  SIZE x{};
  const TEXTMETRIC tm = DefaultMetrics(x);
  return tm.tmHeight + tm.tmExternalLeading;
}
