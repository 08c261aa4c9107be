/*
 * Prints font metrics, advances and a character picture of a short text, with and without
 * antialiasing, for reading by eye. It checks nothing, so wrong output does not fail it.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "platform/qt/QtFonts.h"
TEST(Probe, Draw) {
  for (bool aa : {false, true}) {
  TQtFont f({"Liberation Sans", 16, false, 400, false, aa});
  auto& m = f.Metrics();
  printf("asc %d desc %d il %d el %d ave %d max %d ul %d so %d lt %d fam %s\n", m.Ascent, m.Descent, m.InternalLeading, m.ExternalLeading, m.AveCharWidth, m.MaxCharWidth, m.UnderlinePosition, m.StrikeOutPosition, m.LineThickness, m.Family.c_str());
  std::u32string t = U"Hg\u03bb";
  auto adv = f.Advances(t);
  // Pen positions start at 1, leaving a blank column at the left.
  std::vector<int> x; int cx = 1; for (int a : adv) { printf("adv %d\n", a); x.push_back(cx); cx += a; }
  int w = cx + 2, h = m.Ascent + m.Descent + 2;
  std::vector<uint8_t> mask(w * h);
  f.Render(t, x, m.Ascent + 1, mask.data(), w, h, w);
  for (int y = 0; y < h; ++y) { for (int i = 0; i < w; ++i) { uint8_t v = mask[y*w+i]; putchar(v == 0 ? '.' : v == 255 ? '#' : '+'); } putchar('\n'); }
  }
  // Differs from the first font above only in the third field.
  TQtFont c({"Liberation Sans", 16, true, 400, false, false});
  printf("cell asc %d desc %d\n", c.Metrics().Ascent, c.Metrics().Descent);
}
