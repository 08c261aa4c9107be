// The DC the controls measure text with: lent by the thread, not made a measure at a time, and
// given back as it was lent.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/ControlWindows.h"
#include "tests/AllocationCount.h"

using user_internal::FontLineHeight;
using user_internal::TMeasureDC;

namespace {

HFONT MakeFont(int height) {
  LOGFONT lf;
  lf.lfHeight = height;
  std::strcpy(lf.lfFaceName, "Arial");
  return CreateFontIndirect(&lf);
}

int32_t LineHeightIn(const TMeasureDC& m) { return user_internal::LineHeight(m.DC()); }

}  // namespace

// A combo box asks the height of its font at every paint and measure: each used to make a DC
// (a device context object and its entry in the object table).
TEST(MeasureDCTest, MeasuresAskForNoMemoryAfterTheFirst) {
  TOwnedObject<HFONT> font(MakeFont(-13));
  const int32_t height = FontLineHeight(font);
  EXPECT_GT(height, 13);
  TAllocationCount count;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(FontLineHeight(font), height);
  EXPECT_LT(count.Requests(), 10u);
}

TEST(MeasureDCTest, EachMeasureFindsTheDCAsItWasLent) {
  TOwnedObject<HFONT> small(MakeFont(-10)), large(MakeFont(-30));
  const int32_t smallHeight = FontLineHeight(small), largeHeight = FontLineHeight(large);
  ASSERT_LT(smallHeight, largeHeight);
  {
    // What a measure sets or selects goes with it.
    TMeasureDC m(small);
    SetTextCharacterExtra(m.DC(), 5);
    SelectObject(m.DC(), large);
    SaveDC(m.DC());
  }
  {
    TMeasureDC m(small);
    EXPECT_EQ(GetTextCharacterExtra(m.DC()), 0);
    EXPECT_EQ(LineHeightIn(m), smallHeight);
  }
  {
    // A measure within a measure has a DC of its own and leaves the outer one's font alone.
    TMeasureDC outer(small);
    {
      TMeasureDC inner(large);
      EXPECT_NE(inner.DC(), outer.DC());
      EXPECT_EQ(LineHeightIn(inner), largeHeight);
    }
    EXPECT_EQ(LineHeightIn(outer), smallHeight);
  }
  {
    // The screen's caps as they are now, not as they were when the DC was made.
    gdi::TDeviceCaps& caps = gdi::ScreenCaps();
    const int bits = caps.BitsPixel;
    caps.BitsPixel = bits == 16 ? 32 : 16;
    const int changed = caps.BitsPixel;
    TMeasureDC m(small);
    const int seen = GetDeviceCaps(m.DC(), BITSPIXEL);
    caps.BitsPixel = bits;
    EXPECT_EQ(seen, changed);
  }
}
