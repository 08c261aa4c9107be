// The object model: handles, selection, deletion, stock objects and GetObject records.
#include <gtest/gtest.h>

#include <cstring>

#include "GdiTestSupport.h"

// Exercises handles from creation to deletion: what selecting returns, what a dead handle does,
// what GetObject reports, and how saved states and guards put a DC back. Drawing results are read
// from the memory of a TTestDib, and leaks show as a change in the live object count. A DC starts
// with stock objects, so returning those stock objects to it is what releases a test's own pens,
// brushes and bitmaps.
TEST(GdiObjects, MemoryDcDrawsIntoTheSelectedDibSection) {
  TTestDib dib(4, 3);
  dib.Fill(RGB(10, 20, 30));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dib.Pixel32(x, y), 0x000A141Eu) << x << "," << y;  // B G R, alpha 0
}

TEST(GdiObjects, BitBltCopiesBetweenDibSectionsAlphaIncluded) {
  TTestDib src(3, 2), dst(5, 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Gives each source pixel its own value under a top byte of 0x80. Pixel (2,1) is 0x80000012
      // and must land at (1 + 2, 2 + 1) = (3,3), its top byte intact. The neighbours (0,2) and
      // (4,3) must keep the zero from the fill.
      const uint32_t v = 0x80000000u | static_cast<uint32_t>(y * 16 + x);
      std::memcpy(src.Row(y) + 4 * x, &v, 4);
    }
  dst.Fill(RGB(0, 0, 0));
  ASSERT_TRUE(BitBlt(dst.Dc(), 1, 2, 3, 2, src.Dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Pixel32(1, 2), 0x80000000u);
  EXPECT_EQ(dst.Pixel32(3, 3), 0x80000012u);
  EXPECT_EQ(dst.Pixel32(0, 2), 0u);
  EXPECT_EQ(dst.Pixel32(4, 3), 0u);
}

TEST(GdiObjects, SelectObjectReturnsThePreviousObjectOfEachKind) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  // Selecting the stock pen hands back the test's own pen, which shows that the DC held it until
  // now and lets go of it before the deletion below.
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, DeletedAndForeignHandlesFailWithoutHarm) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  ASSERT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  // The address of a local variable was not handed out as a handle, so the call must report
  // failure.
  int notAnObject = 0;
  EXPECT_FALSE(DeleteObject(&notAnObject));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  EXPECT_FALSE(DeleteObject(dc));  // DCs go through DeleteDC
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
}

TEST(GdiObjects, ABitmapDeletedWhileSelectedStaysUsableByItsDc) {
  TTestDib dib(2, 2);
  auto* black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Counted after the fixture's DC and the stock brush exist, since stock objects live on and
  // would otherwise look like a leak at the end.
  const size_t before = gdi::LiveObjectCount();
  HBITMAP bitmap = CreateCompatibleBitmap(dib.Dc(), 2, 2);
  HDC dc = CreateCompatibleDC(dib.Dc());
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(SelectObject(dib.Dc(), bitmap), nullptr);  // one DC at a time
  // The handle is dead at once, but the DC still holds the bitmap and FillRect goes on drawing
  // into it. Only selecting `old` back lets the bitmap go, so the live count is compared after
  // that step.
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  RECT r{0, 0, 2, 2};
  EXPECT_TRUE(FillRect(dc, &r, black));
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(gdi::LiveObjectCount(), before);
}

TEST(GdiObjects, GetObjectDescribesEachKind) {
  HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
  LOGPEN lp;
  ASSERT_EQ(GetObject(pen, sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(9, 9, 9));
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(brush, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, static_cast<uintptr_t>(HS_CROSS));
  TTestDib dib(5, 3, 24, false);
  BITMAP bm;
  ASSERT_EQ(GetObject(dib.Bitmap(), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmWidthBytes, 16);  // 15 bytes padded to 4
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmBits, dib.Bits());
  DIBSECTION ds;
  ASSERT_EQ(GetObject(dib.Bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
  EXPECT_EQ(ds.dsBmih.biHeight, 3);  // bottom-up
  // Three rows of 16 padded bytes, 3 * 16 = 48.
  EXPECT_EQ(ds.dsBmih.biSizeImage, 48u);
  HBITMAP ddb = CreateBitmap(3, 3, 1, 1, nullptr);
  EXPECT_EQ(GetObject(ddb, sizeof(ds), &ds), static_cast<int>(sizeof(BITMAP)));  // not a DIB section
  DeleteObject(ddb);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(GdiObjects, StockFontsComeFromTheInstalledFactory) {
  struct TFakeFont : gdi::TGdiObject {
    TFakeFont() : TGdiObject(OBJ_FONT) {}
    int Describe(int, void*) const override { return 0; }
  };
  // The factory ignores which font is asked for. The later checks therefore rest on the handle: a
  // second request for the same stock font must return the same one.
  gdi::SetStockFontFactory([](int) -> std::shared_ptr<gdi::TGdiObject> { return std::make_shared<TFakeFont>(); });
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  DeleteDC(dc);
}

TEST(GdiObjects, SaveAndRestoreBringBackObjectsColoursAndMapping) {
  TTestDib dib(2, 2);
  HDC dc = dib.Dc();
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  const int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  SelectObject(dc, pen);
  SetTextColor(dc, RGB(1, 1, 1));
  SetViewportOrgEx(dc, 5, 5, nullptr);
  IntersectClipRect(dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(dc), 2);
  SetBkColor(dc, RGB(2, 2, 2));
  // Minus one undoes the latest save, level 2. The background colour set after it reverts, while
  // the text colour set between the two saves stays. Restoring level 1 by its number then undoes
  // the rest, the pen selection and the clip included.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_TRUE(RestoreDC(dc, level));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  POINT org;
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org, (POINT{0, 0}));
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, clip), 0);
  EXPECT_FALSE(RestoreDC(dc, 1));  // that level is gone
  DeleteObject(clip);
  DeleteObject(pen);
}

TEST(GdiObjects, GuardsUndoTheirPairAlsoWhenAnExceptionPasses) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN kept = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ made = nullptr;
  try {
    TSelectedObject selected(dc, kept);
    TSelectOwned owned(dc, CreateSolidBrush(RGB(4, 5, 6)));
    made = owned.Get();
    // Declared last, so destroyed first when the exception passes: the DC state is restored while
    // the brush and pen are still alive, then the brush guard ends, then the pen guard. Another
    // order of declaration would change that unwinding.
    TSavedDC saved(dc);
    SetTextColor(dc, RGB(9, 9, 9));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), kept);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), made);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetObjectType(made), 0u);                           // deleted once deselected
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_PEN));  // the caller's stays
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  {
    TOwnedObject<HPEN> owner(kept);
    // Release hands the pen back and ends the ownership, so the end of this block leaves it alive.
    // The next block owns it again without a release, and there it is deleted.
    EXPECT_EQ(owner.Release(), kept);
  }
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_PEN));  // released, not deleted
  { TOwnedObject<HPEN> owner(kept); }
  EXPECT_EQ(GetObjectType(kept), 0u);
  DeleteDC(dc);
}
