// Scope guards: the clip scope gives the DC's clip back as it was, and the memory DC with its
// own bitmap draws on that bitmap and leaves no object behind, also when an exception leaves
// the scope.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "GdiTestSupport.h"
#include "platform/gdi/GdiGuards.h"

namespace {

constexpr COLORREF kInk = RGB(255, 0, 0);

void FillAll(HDC dc, COLORREF color) {
  TOwnedObject<HBRUSH> brush(CreateSolidBrush(color));
  const RECT all{0, 0, 100, 100};
  FillRect(dc, &all, brush);
}

// The pixels a fill of the whole surface reaches under the DC's present clip. The surface is
// cleared through its memory, which no clip holds back.
std::string Reach(TTestDib& dib) {
  std::memset(dib.Bits(), 0, static_cast<size_t>(dib.Stride()) * dib.Height());
  FillAll(dib.Dc(), kInk);
  return dib.Mask(kInk);
}

BITMAPINFO DibInfo(int width, int height, int bitCount) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
  return info;
}

enum class TClipStep { Select, SelectNone, Intersect };

struct TClipCase {
  const char* Name;
  bool StartClipped;  // the DC begins clipped to kStart, else unclipped
  TClipStep Step;
  std::string Inside;  // what a fill reaches inside the scope
};

}  // namespace

// A 6 x 4 surface. kStart = (1,0)-(4,3): columns 1..3, rows 0..2. The scope's region
// (2,1)-(6,4): columns 2..5, rows 1..3; inside kStart that leaves columns 2..3, rows 1..2.
TEST(GdiClipScope, ChangesTheClipInsideAndGivesTheStartingClipBack) {
  const RECT start{1, 0, 4, 3};
  const std::string startReach = Picture({".###..", ".###..", ".###..", "......"});
  const std::string all = Picture({"######", "######", "######", "######"});
  const std::string region = Picture({"......", "..####", "..####", "..####"});
  const TClipCase cases[] = {
      {"select over a clip", true, TClipStep::Select, region},
      {"select none over a clip", true, TClipStep::SelectNone, all},
      {"intersect with a clip", true, TClipStep::Intersect, Picture({"......", "..##..", "..##..", "......"})},
      {"intersect without a clip", false, TClipStep::Intersect, region},
      {"select without a clip", false, TClipStep::Select, region},
  };
  for (const TClipCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDib dib(6, 4);
    if (c.StartClipped) IntersectClipRect(dib.Dc(), start.left, start.top, start.right, start.bottom);
    {
      TClipScope scope(dib.Dc());
      TOwnedObject<HRGN> shape(CreateRectRgn(2, 1, 6, 4));
      switch (c.Step) {
        case TClipStep::Select:
          scope.Select(shape);
          break;
        case TClipStep::SelectNone:
          scope.Select(nullptr);
          break;
        case TClipStep::Intersect:
          scope.Intersect(shape);
          break;
      }
      EXPECT_EQ(Reach(dib), c.Inside);
    }
    EXPECT_EQ(Reach(dib), c.StartClipped ? startReach : all);
    // An unclipped DC is given back unclipped, not clipped to its whole surface.
    TOwnedObject<HRGN> now(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetClipRgn(dib.Dc(), now), c.StartClipped ? 1 : 0);
  }
}

TEST(GdiClipScope, GivesTheClipBackWhenAnExceptionLeavesTheScope) {
  TTestDib dib(6, 4);
  IntersectClipRect(dib.Dc(), 1, 0, 4, 3);
  const size_t objects = gdi::LiveObjectCount();
  try {
    TClipScope scope(dib.Dc());
    scope.Select(nullptr);
    IntersectClipRect(dib.Dc(), 4, 2, 6, 4);
    throw std::runtime_error("drawing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Reach(dib), Picture({".###..", ".###..", ".###..", "......"}));
  EXPECT_EQ(gdi::LiveObjectCount(), objects);  // the saved region is freed too
}

// Nested scopes unwind one at a time: the inner gives back the outer's clip.
TEST(GdiClipScope, NestedScopesUnwindInTurn) {
  TTestDib dib(6, 4);
  TClipScope outer(dib.Dc());
  TOwnedObject<HRGN> left(CreateRectRgn(0, 0, 3, 4));
  outer.Select(left);
  {
    TClipScope inner(dib.Dc());
    TOwnedObject<HRGN> top(CreateRectRgn(0, 0, 6, 1));
    inner.Intersect(top);
    EXPECT_EQ(Reach(dib), Picture({"###...", "......", "......", "......"}));
  }
  EXPECT_EQ(Reach(dib), Picture({"###...", "###...", "###...", "###..."}));
}

TEST(GdiMemoryBitmapDC, DrawsOnItsOwnCompatibleBitmapAndFreesBoth) {
  TTestDib screen(1, 1);  // the DC the bitmap is made like
  const size_t objects = gdi::LiveObjectCount();
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  {
    TMemoryBitmapDC memory(screen.Dc(), 3, 2);
    ASSERT_TRUE(memory);
    dc = memory.Dc();
    bitmap = memory.Bitmap();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    BITMAP described{};
    ASSERT_NE(GetObject(bitmap, sizeof described, &described), 0);
    EXPECT_EQ(described.bmWidth, 3);
    EXPECT_EQ(described.bmHeight, 2);
    // (1,1) only: the last column of the last row stays as it was made.
    TOwnedObject<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
    const RECT r{1, 1, 2, 2};
    FillRect(memory, &r, red);
    EXPECT_EQ(GetPixel(memory, 1, 1), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(memory, 2, 1), RGB(255, 0, 0));
  }
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_EQ(gdi::LiveObjectCount(), objects);
}

// A 2 x 2 top-down 32-bit section: pixel (1,0) is the second word of the memory, stored as
// blue, green, red, unused: RGB(10, 20, 30) reads 0x000A141E.
TEST(GdiMemoryBitmapDC, ADibSectionHandsOutItsMemory) {
  TTestDib first(1, 1);  // the process's first DC makes the stock objects, which live on
  const size_t objects = gdi::LiveObjectCount();
  BITMAPINFO info = DibInfo(2, -2, 32);
  void* bits = nullptr;
  {
    TMemoryBitmapDC memory(nullptr, &info, &bits);
    ASSERT_TRUE(memory);
    ASSERT_NE(bits, nullptr);
    TOwnedObject<HBRUSH> brush(CreateSolidBrush(RGB(10, 20, 30)));
    const RECT r{1, 0, 2, 1};
    FillRect(memory, &r, brush);
    const auto* words = static_cast<const uint32_t*>(bits);
    EXPECT_EQ(words[1] & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(words[0] & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(gdi::LiveObjectCount(), objects);
}

TEST(GdiMemoryBitmapDC, ABitmapThatCannotBeMadeLeavesNothingBehind) {
  TTestDib first(1, 1);  // the process's first DC makes the stock objects, which live on
  const size_t objects = gdi::LiveObjectCount();
  BITMAPINFO info = DibInfo(2, 2, 7);  // no such depth
  void* bits = reinterpret_cast<void*>(1);
  {
    TMemoryBitmapDC memory(nullptr, &info, &bits);
    EXPECT_FALSE(memory);
    EXPECT_EQ(memory.Bitmap(), nullptr);
  }
  EXPECT_EQ(gdi::LiveObjectCount(), objects);
}

TEST(GdiMemoryBitmapDC, FreesBothWhenAnExceptionLeavesTheScope) {
  TTestDib screen(1, 1);
  const size_t objects = gdi::LiveObjectCount();
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  try {
    TMemoryBitmapDC memory(screen.Dc(), 4, 4);
    dc = memory.Dc();
    bitmap = memory.Bitmap();
    throw std::runtime_error("drawing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_EQ(gdi::LiveObjectCount(), objects);
}
