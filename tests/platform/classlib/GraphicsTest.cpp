/*
 * Tests the graphics classes (bitmaps, canvases, fonts, brushes, pens, JPEG images, icons and
 * pictures) by drawing, saving and loading, then comparing pixels, bytes and handles with values
 * worked out independently. Small helpers build the inputs and turn drawn output into something
 * comparable: a string of ink, one colour, or a file's bytes. The handle-sharing tests take a
 * count of live GDI objects first and compare it after their fonts, brushes and pens are gone, so
 * the objects under test live in inner blocks. Damaged or misdeclared files must raise, and where
 * a picture was already loaded it must survive the failed load. Tests that write to disk use names
 * carrying the process id and remove the files at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "BmpTestFiles.h"
#include "platform/classlib/Jpeg.h"
#include "platform/classlib/Picture.h"
#include "platform/runtime/Resources.h"
#include "tests/HeapPeak.h"
#include "tests/ProcessorTime.h"
#include "tests/ShortPictures.h"
#include "tests/platform/user/IconFiles.h"

namespace {
// The process id goes in front, so test processes running side by side don't overwrite each
// other's files and the extension stays last, where picture loading looks for it. With id 812,
// "p.BMP" becomes "812p.BMP".
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).string();
}

// Makes 2^bits colours as 0xRRGGBB. The multiplier is odd, so entries stay distinct even where the
// sum passes 24 bits, and the mask keeps the fourth byte zero. Entry 1 is 0x213345; entry 255 sums
// to 0x122323B and is cut to 0x22323B.
std::vector<uint32_t> ColorTable(int bits) {
  std::vector<uint32_t> colors;
  for (uint32_t i = 0; i < (1u << bits); ++i) colors.push_back((i * 0x010305u + 0x203040u) & 0xFFFFFF);
  return colors;
}

// A 24-bit bitmap with a smooth picture in it, written through the scan lines.
void FillGradient(TBitmap& bitmap, int w, int h) {
  // Both dimensions must be at least 2, because the scaling below divides by w - 1 and h - 1. The
  // first and last column then get exactly 0 and 255: a width of 4 gives 0, 85, 170, 255.
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(bitmap.ScanLine(y));
    for (int x = 0; x < w; ++x) {
      // A 24-bit row stores blue, green, red, so blue rises to the right, green rises downwards
      // and red is constant.
      row[3 * x] = static_cast<uint8_t>(x * 255 / (w - 1));
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / (h - 1));
      row[3 * x + 2] = 100;
    }
  }
}

// The ink of "Wave 3.00" drawn in black with `font` on white: '#' a pixel with ink, '.' one without.
std::string Inked(HFONT font) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(90, 24);
  HDC dc = bitmap.Canvas()->Handle();
  PatBlt(dc, 0, 0, 90, 24, WHITENESS);
  // Declared after the bitmap, so it is destroyed before the bitmap whose device context it refers
  // to.
  TSelectedObject selected(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOut(dc, 2, 2, "Wave 3.00", 9);
  // Row after row without separators, 90 * 24 = 2160 characters, so two drawings are equal exactly
  // when their strings are.
  std::string ink;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 90; ++x) ink += GetPixel(dc, x, y) == RGB(255, 255, 255) ? '.' : '#';
  return ink;
}

// The colour a 4x4 square filled with `brush` shows.
COLORREF Filled(HBRUSH brush) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(4, 4);
  const RECT r{0, 0, 4, 4};
  FillRect(bitmap.Canvas()->Handle(), &r, brush);
  // One inner pixel stands for the square, which is enough for the solid brushes compared here.
  return GetPixel(bitmap.Canvas()->Handle(), 2, 2);
}

// The live GDI objects once drawing has begun: the first drawing makes stock objects that stay.
size_t LiveObjectsOnceDrawing() {
  Inked(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  return gdi::LiveObjectCount();
}

// The length is passed explicitly because binary files such as JPEGs hold zero bytes, at which a
// plain C string would end.
std::string ReadFile(const std::string& path) {
  TMemoryStream m;
  m.LoadFromFile(path);
  return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}
}  // namespace

TEST(BitmapTest, BmpFilesOfEveryDepthLoadAndSaveUnchanged) {
  // Each case gives bit depth, compression field, channel masks and the pixel format expected
  // after loading. Sixteen bits without masks mean five bits a channel, hence pf15bit; the masks
  // F800, 7E0 and 1F give green a sixth bit, hence pf16bit.
  const std::tuple<uint16_t, uint32_t, std::vector<uint32_t>, TPixelFormat> cases[] = {
      {1, 0, {}, pf1bit},
      {4, 0, {}, pf4bit},
      {8, 0, {}, pf8bit},
      {16, 0, {}, pf15bit},
      {16, 3, {0xF800, 0x7E0, 0x1F}, pf16bit},
      {24, 0, {}, pf24bit},
      {32, 0, {}, pf32bit},
  };
  for (const auto& [bits, compression, masks, format] : cases) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
      // Nine pixels don't fill a whole number of 32-bit words at depths below 32, so row padding
      // is exercised as well: at 1 bit a row needs two bytes and is padded to four.
      const int w = 9, h = 4;
      // A negative height in the header marks rows stored from the top down, and PackRows is told
      // the same order so that header and pixels agree.
      TBmpLayout layout{w,
                        topDown ? -h : h,
                        bits,
                        compression,
                        bits <= 8 ? ColorTable(bits) : std::vector<uint32_t>{},
                        masks,
                        PackRows(w, h, bits, topDown, [b = bits](int x, int y) { return Pattern(b, x, y); })};
      TStringStream in(MakeFile(layout));
      TBitmap bitmap;
      bitmap.LoadFromStream(in);
      EXPECT_EQ(bitmap.PixelFormat(), format);
      ASSERT_EQ(bitmap.Width(), w);
      ASSERT_EQ(bitmap.Height(), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(RowValue(static_cast<uint8_t*>(bitmap.ScanLine(y)), bits, x), Pattern(bits, x, y));
      // Rows lie bottom-up in memory, as scan-line arithmetic expects.
      const int stride = ((w * bits + 31) / 32) * 4;
      EXPECT_EQ(static_cast<uint8_t*>(bitmap.ScanLine(0)) - static_cast<uint8_t*>(bitmap.ScanLine(1)), stride);

      TStringStream out;
      bitmap.SaveToStream(out);
      // Saving writes bottom-up with a positive height whichever way the source lay, so a top-down
      // file is expected back with its rows reordered.
      TBmpLayout saved = layout;
      saved.Height = h;
      saved.Pixels = PackRows(w, h, bits, false, [b = bits](int x, int y) { return Pattern(b, x, y); });
      std::string expected = MakeFile(saved);
      // The 14 skips the file header; within the info header, offset 32 holds the number of
      // colours used and offset 24 starts the two resolution fields. Clearing them in the expected
      // bytes allows the rest to be compared exactly.
      if (bits <= 8) expected.replace(14 + 32, 4, std::string(4, '\0'));  // full table: count 0
      expected.replace(14 + 24, 8, std::string(8, '\0'));                 // resolution not kept
      EXPECT_EQ(out.DataString(), expected);
    }
  }
}

TEST(BitmapTest, ADamagedFileRaisesAndLeavesTheBitmapAsItWas) {
  TBitmap bitmap;
  FillGradient(bitmap, 4, 3);
  // One input has the right signature but ends there; the other has a wrong signature. Both fail
  // on the same bitmap, so the second round also shows that the first left it usable.
  for (const std::string& bytes : {std::string("BM"), std::string("not a bitmap at all, no")}) {
    TStringStream in(bytes);
    EXPECT_THROW(bitmap.LoadFromStream(in), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  }
  // The bitmap is three rows high, so rows 0 to 2 exist and 3 is the first one out of range.
  EXPECT_THROW(bitmap.ScanLine(3), EInvalidGraphicOperation);
  TPicture picture;
  const std::string path = TempPath("damaged.bmp");
  {
    // The inner block closes the stream before the picture opens the same path.
    TFileStream f(path, fmCreate);
    f.WriteBuffer("BM\x10\x00", 4);
  }
  EXPECT_THROW(picture.LoadFromFile(path), EInvalidGraphic);
  std::filesystem::remove(path);
}

TEST(BitmapTest, CanvasDrawsIntoTheScanLines) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(12, 8);
  TCanvas* canvas = bitmap.Canvas();
  // A TColor holds blue in its high byte and red in its low one, so 0xF8EEE7 is the RGB(0xE7,
  // 0xEE, 0xF8) expected below.
  canvas->Brush()->SetColor(TColor(0xF8EEE7));
  canvas->FillRect(Rect(0, 0, 12, 8));
  canvas->Pen()->SetColor(clRed);
  canvas->Brush()->SetColor(clRed);
  canvas->Rectangle(2, 2, 5, 5);  // columns and rows 2 .. 4
  canvas->SetPixels(10, 7, clBlue);
  // Reads the bitmap's memory instead of asking the canvas, which shows that drawing reached the
  // scan lines. The row is fetched anew on each call, so the lambda stays valid after SetSize,
  // where a kept row pointer might not.
  auto pixel = [&](int x, int y) {
    const auto* p = static_cast<uint8_t*>(bitmap.ScanLine(y)) + 3 * x;
    return RGB(p[2], p[1], p[0]);
  };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool red = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      const COLORREF expected = red ? RGB(255, 0, 0) : x == 10 && y == 7 ? RGB(0, 0, 255) : RGB(0xE7, 0xEE, 0xF8);
      ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(canvas->Pixels(3, 3), clRed);
  // Resizing keeps what still fits.
  bitmap.SetSize(20, 10);
  EXPECT_EQ(pixel(3, 3), RGB(255, 0, 0));
  // (15, 9) lies outside the former 12 x 8 area; pixels gained by growing are black.
  EXPECT_EQ(pixel(15, 9), RGB(0, 0, 0));
}

TEST(BitmapTest, ConvertingAndAssigningKeepThePicture) {
  TBitmap source;
  source.SetPixelFormat(pf24bit);
  source.SetSize(3, 2);
  source.Canvas()->Brush()->SetColor(clRed);
  source.Canvas()->FillRect(Rect(0, 0, 3, 2));
  source.Canvas()->SetPixels(1, 1, clLime);

  TBitmap copy;
  copy.Assign(&source);
  source.Canvas()->SetPixels(0, 0, clBlue);  // the copy is independent
  EXPECT_EQ(copy.Canvas()->Pixels(0, 0), clRed);

  // Into 8 bits: the default colour table has red at 9 and lime at 10.
  copy.SetPixelFormat(pf8bit);
  EXPECT_EQ(static_cast<uint8_t*>(copy.ScanLine(0))[0], 9);
  // Pixel (1, 1) was set to lime before the copy was taken, so it must have come along and been
  // matched to index 10.
  EXPECT_EQ(static_cast<uint8_t*>(copy.ScanLine(1))[1], 10);
  EXPECT_NE(copy.Palette(), nullptr);

  // A palette handed to an 8-bit bitmap becomes its colour table.
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  // LOGPALETTE already contains one entry, so the buffer has room for the 256 written below with
  // one to spare.
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), 0, BYTE(255 - i), 0};
  copy.SetPalette(CreatePalette(lp));
  // The stored index stays 9 and just its meaning changes: entry 9 of the new palette is red 9,
  // green 0, blue 255 - 9 = 246.
  EXPECT_EQ(copy.Canvas()->Pixels(0, 0), TColor(RGB(9, 0, 246)));
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
}

TEST(BitmapTest, TransparentDrawingLeavesOutTheBottomLeftColour) {
  TBitmap glyph;
  glyph.SetPixelFormat(pf24bit);
  glyph.SetSize(4, 4);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(Rect(0, 0, 4, 4));
  glyph.Canvas()->SetPixels(1, 1, clNavy);
  glyph.Canvas()->SetPixels(2, 2, clNavy);
  // In automatic mode the transparent colour is taken from the picture, here the fuchsia at (0,
  // 3), without having been set.
  EXPECT_EQ(glyph.TransparentColor(), clFuchsia);
  EXPECT_EQ(glyph.TransparentMode(), tmAuto);
  glyph.SetTransparent(true);

  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(6, 6);
  target.Canvas()->Brush()->SetColor(clSilver);
  target.Canvas()->FillRect(Rect(0, 0, 6, 6));
  // The offset moves the navy pixels from (1, 1) and (2, 2) to (2, 2) and (3, 3). The fuchsia ones
  // leave the silver showing.
  target.Canvas()->Draw(1, 1, &glyph);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool navy = (x == 2 && y == 2) || (x == 3 && y == 3);
      EXPECT_EQ(target.Canvas()->Pixels(x, y), navy ? clNavy : clSilver) << x << "," << y;
    }
  // Naming a colour also switches the mode to fixed, so the bottom-left pixel no longer decides.
  glyph.SetTransparentColor(clNavy);
  EXPECT_EQ(glyph.TransparentMode(), tmFixed);
  EXPECT_EQ(glyph.TransparentColor(), clNavy);
}

TEST(CanvasTest, TextMeasuresAgreeWithTheDeviceContextAndTheInk) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(200, 40);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, 200, 40));
  canvas->Font()->SetName("Arial");
  canvas->Font()->SetSize(10);
  // At 96 pixels an inch, 10 points are 10 * 96 / 72 = 13.3 pixels. The negative sign marks a
  // character height, which excludes the internal leading of the line.
  EXPECT_EQ(canvas->Font()->Height(), -13);
  canvas->Font()->SetColor(clBlack);
  canvas->Brush()->SetStyle(bsClear);
  const std::string text = "Source separation = 3.00";
  SIZE size;
  GetTextExtentPoint32(canvas->Handle(), text.data(), static_cast<int>(text.size()), &size);
  EXPECT_EQ(canvas->TextWidth(text), size.cx);
  EXPECT_EQ(canvas->TextHeight(text), size.cy);
  canvas->TextOut(4, 6, text);
  // Text output moves the pen position to the end of the text, measured from the starting x of 4.
  EXPECT_EQ(canvas->PenPos().x, 4 + size.cx);
  // Starting from reversed limits, the first inked pixel sets both. If nothing were drawn, right
  // would stay -1 and the last of the checks after the loop would fail.
  int left = 200, right = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (canvas->Pixels(x, y) != clWhite) {
        left = std::min(left, x);
        right = std::max(right, x);
        EXPECT_GE(y, 6);
        EXPECT_LT(y, 6 + size.cy);
      }
  EXPECT_GE(left, 4);
  EXPECT_LT(right, 4 + size.cx);
  // Guards against a width that is too generous: the last ink must come within 10 pixels of the
  // measured end.
  EXPECT_GT(right, 4 + size.cx - 10);

  // A new font size is selected at once.
  canvas->Font()->SetSize(18);
  EXPECT_GT(canvas->TextHeight("X"), size.cy);
}

TEST(GraphicsObjectTest, ChangesAreNotifiedOnce) {
  TFont font;
  int changes = 0;
  font.OnChange = [&](TObject*) { ++changes; };
  font.SetSize(12);
  // Repeating the current size changes nothing and must not notify, so five calls give four
  // notifications.
  font.SetSize(12);
  font.SetStyle({fsBold});
  font.SetColor(clRed);
  font.SetName("Arial");
  EXPECT_EQ(changes, 4);
  // 12 points at 96 pixels an inch are 16 pixels. In the other direction, 13 pixels are 9.75
  // points, which Size rounds to 10 below.
  EXPECT_EQ(font.Height(), -16);
  font.SetHeight(-13);
  EXPECT_EQ(font.Size(), 10);
  LOGFONT lf;
  ASSERT_EQ(GetObject(font.Handle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Arial");

  // Assigning between resolutions keeps the point size.
  TFont printer;
  printer.PixelsPerInch = 600;
  printer.Assign(&font);
  EXPECT_EQ(printer.Size(), 10);
  // The size of 10 points is kept and the height recomputed: 10 * 600 / 72 = 83.3, rounded to 83.
  // Copying the height of -13 instead would give tiny print.
  EXPECT_EQ(printer.Height(), -83);
  EXPECT_EQ(printer.Color(), clRed);

  TBrush brush;
  brush.SetStyle(bsClear);
  brush.SetColor(clRed);
  // Giving a clear brush a colour makes it solid again, so code wanting a coloured background to
  // stay unpainted has to set bsClear after the colour.
  EXPECT_EQ(brush.Style(), bsSolid);
  TPen pen;
  changes = 0;
  pen.OnChange = [&](TObject*) { ++changes; };
  pen.SetWidth(3);
  pen.SetMode(pmXor);
  // A new pen is black already, so this call is silent and just the width and the mode count.
  pen.SetColor(clBlack);
  EXPECT_EQ(changes, 2);
}

// A page of many controls in one font must make one font object, not one a control.
TEST(SharedHandleTest, ObjectsOfOneDescriptionShareOneGdiObject) {
  const size_t before = LiveObjectsOnceDrawing();
  {
    constexpr int kCount = 1000;
    std::vector<std::unique_ptr<TFont>> fonts;
    std::vector<std::unique_ptr<TBrush>> brushes;
    std::vector<std::unique_ptr<TPen>> pens;
    // Sets drop repeated handles, so a size of 1 means that the thousand objects returned the same
    // one.
    std::set<HGDIOBJ> fontHandles, brushHandles, penHandles;
    for (int i = 0; i < kCount; ++i) {
      fonts.push_back(std::make_unique<TFont>());
      fonts.back()->SetName("Arial");
      fonts.back()->SetHeight(-13);
      fontHandles.insert(fonts.back()->Handle());
      brushes.push_back(std::make_unique<TBrush>());
      brushes.back()->SetColor(clTeal);
      brushHandles.insert(brushes.back()->Handle());
      pens.push_back(std::make_unique<TPen>());
      pens.back()->SetWidth(2);
      penHandles.insert(pens.back()->Handle());
    }
    EXPECT_EQ(fontHandles.size(), 1u);
    EXPECT_EQ(brushHandles.size(), 1u);
    EXPECT_EQ(penHandles.size(), 1u);
    // One font, one brush and one pen for three thousand objects. The descriptions passed through
    // while the properties were being set leave no object behind.
    EXPECT_EQ(gdi::LiveObjectCount(), before + 3);

    // One of them changed takes another handle; the others keep theirs.
    const HFONT regular = fonts[0]->Handle();
    const HBRUSH teal = brushes[0]->Handle();
    fonts[500]->SetStyle({fsBold});
    brushes[500]->SetColor(clMaroon);
    EXPECT_NE(fonts[500]->Handle(), regular);
    EXPECT_NE(brushes[500]->Handle(), teal);
    // The neighbours on both sides and the last object stand for those left alone.
    for (int i : {499, 501, kCount - 1}) {
      EXPECT_EQ(fonts[i]->Handle(), regular) << i;
      EXPECT_EQ(brushes[i]->Handle(), teal) << i;
    }
    // The bold font and the maroon brush join the three shared objects, which still have other
    // users.
    EXPECT_EQ(gdi::LiveObjectCount(), before + 5);

    // Each draws as an object made straight from its description.
    LOGFONT lf;
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "Arial");
    TOwnedObject<HFONT> plain(CreateFontIndirect(&lf));
    lf.lfWeight = FW_BOLD;
    TOwnedObject<HFONT> bold(CreateFontIndirect(&lf));
    const std::string plainInk = Inked(plain);
    const std::string boldInk = Inked(bold);
    // Without a visible difference between regular and bold, the ink comparisons that follow would
    // prove nothing.
    EXPECT_NE(plainInk, boldInk);
    EXPECT_EQ(Inked(fonts[0]->Handle()), plainInk);
    EXPECT_EQ(Inked(fonts[kCount - 1]->Handle()), plainInk);
    EXPECT_EQ(Inked(fonts[500]->Handle()), boldInk);
    EXPECT_EQ(Filled(brushes[0]->Handle()), RGB(0, 128, 128));
    EXPECT_EQ(Filled(brushes[500]->Handle()), RGB(128, 0, 0));

    // Changed back, it joins the others, and the bold font goes with its only user.
    fonts[500]->SetStyle({});
    EXPECT_EQ(fonts[500]->Handle(), regular);
    // The four are the regular font, the teal and maroon brushes and the pen. The two made
    // directly live until the end of this block.
    EXPECT_EQ(gdi::LiveObjectCount(), before + 4 + 2);  // + the two made straight above
  }
  EXPECT_EQ(gdi::LiveObjectCount(), before);
}

TEST(SharedHandleTest, AHandleFromOutsideIsTheFontsOwnAndAnotherFontsIsLeftToIt) {
  LOGFONT lf;
  lf.lfHeight = -15;
  std::strcpy(lf.lfFaceName, "Arial");
  {
    // Deleted when the font is done with it: when it goes, or when a change replaces it.
    const HFONT outside = CreateFontIndirect(&lf);
    auto font = std::make_unique<TFont>();
    font->SetHandle(outside);
    EXPECT_EQ(font->Handle(), outside);
    EXPECT_EQ(font->Height(), -15);
    font.reset();
    // GetObjectType returns 0 for a handle that no longer names an object, which is how the
    // deletion is observed.
    EXPECT_EQ(GetObjectType(outside), 0u);

    const HFONT replaced = CreateFontIndirect(&lf);
    TFont other;
    other.SetHandle(replaced);
    // The new height needs another font object, so the handle given from outside is given up here,
    // while the TFont itself lives on.
    other.SetHeight(-20);
    EXPECT_EQ(GetObjectType(replaced), 0u);
    EXPECT_NE(other.Handle(), nullptr);
  }
  {
    // Another font's handle stays alive for that font and its sharers.
    TFont owner, sharer;
    owner.SetName("Arial");
    const HFONT handle = owner.Handle();
    const std::string ink = Inked(handle);
    {
      TFont borrower;
      // This handle belongs to the owner's shared entry, so the borrower must leave it alone when
      // it goes at the end of the block.
      borrower.SetHandle(handle);
      EXPECT_EQ(borrower.Name(), "Arial");
    }
    // Takes the owner's description only after the borrower has gone, so getting the same handle
    // shows that the entry is still shared and not merely undeleted.
    sharer.SetName("Arial");
    EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(sharer.Handle(), handle);
    EXPECT_EQ(Inked(owner.Handle()), ink);
  }
}

// The reporter's dialogs make and drop fonts and brushes on a thread of their own.
TEST(SharedHandleTest, ThreadsTakingAndLeavingTheSameHandlesLeaveNoneBehind) {
  const size_t before = LiveObjectsOnceDrawing();
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&failures] {
      for (int i = 0; i < 400; ++i) {
        TFont font;
        // Three heights and two colours across four threads keep the same few descriptions in
        // demand. Both objects go at the end of each pass, so a last user leaving often meets a
        // new one arriving.
        font.SetHeight(-10 - i % 3);
        TBrush brush;
        brush.SetColor(i % 2 ? clRed : clBlue);
        LOGFONT lf;
        if (GetObject(font.Handle(), sizeof lf, &lf) != static_cast<int>(sizeof lf) || lf.lfHeight != font.Height() ||
            !brush.Handle())
          ++failures;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(gdi::LiveObjectCount(), before);
}

// A canvas is given a page's fonts in turn, a run at a time. Each font's shared handle passes to
// the canvas's font as one more user, looked up nowhere (a font that has none yet gets its own at
// the first assignment from it), the canvas draws in it, and every handle goes with its last user.
TEST(SharedHandleTest, AFontAssignedFromASharingFontLooksNothingUp) {
  LOGFONT lf{};
  lf.lfHeight = -13;
  std::strcpy(lf.lfFaceName, "Arial");
  TOwnedObject<HFONT> plainMade(CreateFontIndirect(&lf));
  lf.lfWeight = FW_BOLD;
  TOwnedObject<HFONT> boldMade(CreateFontIndirect(&lf));
  const std::string plainInk = Inked(plainMade), boldInk = Inked(boldMade);
  ASSERT_NE(plainInk, boldInk);
  // Taken after the two comparison fonts were made, since they outlive the block below and would
  // otherwise show up as a surplus.
  const size_t before = LiveObjectsOnceDrawing();
  {
    TFont plain, bold;
    plain.SetName("Arial");
    plain.SetHeight(-13);
    bold.SetName("Arial");
    bold.SetHeight(-13);
    bold.SetStyle({fsBold});
    plain.Handle();  // the plain font shares a handle already, the bold one has none yet
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(90, 24);
    TCanvas& canvas = *bitmap.Canvas();
    const HDC dc = canvas.Handle();
    canvas.Brush()->SetStyle(bsClear);
    // Draws the same text at the same place and size as Inked, but through the canvas and its
    // current font, so the strings can be compared directly.
    auto inked = [&] {
      PatBlt(dc, 0, 0, 90, 24, WHITENESS);
      canvas.TextOut(2, 2, "Wave 3.00");
      std::string ink;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 90; ++x) ink += GetPixel(dc, x, y) == RGB(255, 255, 255) ? '.' : '#';
      return ink;
    };
    canvas.SetFont(&plain);  // the canvas's first font goes with its last user
    // Just the first assignment from the bold font costs a lookup, because it has no handle until
    // then. Later steps pass on handles that exist, including the repeated bold one that assigns
    // the font already in use.
    const struct {
      TFont* From;
      uint64_t Lookups;
      const std::string& Ink;
    } steps[] = {{&plain, 0, plainInk}, {&bold, 1, boldInk}, {&plain, 0, plainInk},
                 {&bold, 0, boldInk},   {&bold, 0, boldInk}, {&plain, 0, plainInk}};
    for (size_t i = 0; i < std::size(steps); ++i) {
      // The difference is checked before the Handle calls below, so it covers the assignment
      // alone.
      const uint64_t lookups = SharedGdiLookups();
      canvas.SetFont(steps[i].From);
      EXPECT_EQ(SharedGdiLookups() - lookups, steps[i].Lookups) << "step " << i;
      EXPECT_EQ(canvas.Font()->Handle(), steps[i].From->Handle()) << "step " << i;
      EXPECT_EQ(inked(), steps[i].Ink) << "step " << i;
    }
    // A font of another resolution takes a handle of its own size, not the sharing font's.
    TFont points, printer;
    // At 72 pixels an inch, a height of -13 is 13 points; at 144 the same points need 13 * 144 /
    // 72 = 26 pixels. The description differs, so passing on the existing handle would draw at
    // half size.
    points.PixelsPerInch = 72;
    points.SetName("Arial");
    points.SetHeight(-13);
    points.Handle();
    printer.PixelsPerInch = 144;
    printer.Assign(&points);
    LOGFONT made;
    ASSERT_EQ(GetObject(printer.Handle(), sizeof made, &made), static_cast<int>(sizeof made));
    EXPECT_EQ(made.lfHeight, -26);
    EXPECT_NE(printer.Handle(), points.Handle());
  }
  EXPECT_EQ(gdi::LiveObjectCount(), before);
}

TEST(JpegImageTest, ABitmapSavedAtQuality90IsABaselineJpegThatReadsBack) {
  TBitmap bitmap;
  FillGradient(bitmap, 64, 48);
  TJPEGImage jpeg;
  EXPECT_EQ(jpeg.CompressionQuality(), 90);
  EXPECT_FALSE(jpeg.ProgressiveEncoding());
  jpeg.Assign(&bitmap);
  const std::string path = TempPath("saved.jpg");
  jpeg.SaveToFile(path);
  const std::string data = ReadFile(path);
  ASSERT_GT(data.size(), 100u);
  // FF D8 is the marker that starts a JPEG stream.
  EXPECT_EQ(data.substr(0, 2), "\xFF\xD8");
  // The baseline frame header: FF C0, length, precision 8, height 48, width 64, 3 components.
  const size_t sof = data.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Skips two marker bytes and two length bytes. Height and width are stored high byte first, so
  // 00 30 is 48 and 00 40 is 64. The length 6 is needed because the literal contains zero bytes.
  EXPECT_EQ(data.substr(sof + 4, 6), std::string("\x08\x00\x30\x00\x40\x03", 6));
  // FF C2 would begin a progressive frame. Within coded data an FF byte is followed by 00 or a
  // restart marker, so this pair can't arise there by chance.
  EXPECT_EQ(data.find("\xFF\xC2"), std::string::npos);

  TPicture picture;
  picture.LoadFromFile(path);
  ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
  TBitmap back;
  back.Assign(picture.Graphic());
  ASSERT_EQ(back.Width(), 64);
  ASSERT_EQ(back.Height(), 48);
  EXPECT_EQ(back.PixelFormat(), pf24bit);
  // JPEG is lossy, so the largest difference in a single channel byte is bounded instead of
  // demanding equality. A smooth gradient keeps it small.
  int worst = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64 * 3; ++x)
      worst = std::max(
          worst, std::abs(static_cast<uint8_t*>(back.ScanLine(y))[x] - static_cast<uint8_t*>(bitmap.ScanLine(y))[x]));
  EXPECT_LE(worst, 8);
  std::filesystem::remove(path);
}

TEST(JpegImageTest, DamagedJpegFilesRaiseInvalidGraphic) {
  TBitmap bitmap;
  FillGradient(bitmap, 32, 32);
  TJPEGImage good;
  good.Assign(&bitmap);
  TStringStream whole;
  good.SaveToStream(whole);
  const std::string data = whole.DataString();
  // Three kinds of damage: a file cut to a third, a frame header whose length of 2 leaves no room
  // for its fields, and bytes that aren't a JPEG.
  for (const std::string& bytes :
       {data.substr(0, data.size() / 3), std::string("\xFF\xD8\xFF\xC0\x00\x02", 6), std::string("plain text")}) {
    TJPEGImage jpeg;
    TStringStream in(bytes);
    EXPECT_THROW(jpeg.LoadFromStream(in), EInvalidGraphic);
    EXPECT_TRUE(jpeg.Empty());
  }
  EXPECT_THROW(good.SetWidth(5), EInvalidGraphicOperation);
}

// Small files declaring far more than they hold, read by the class library's own readers: one
// whose data cannot stand for the picture is refused before its pixels are taken; one that may
// is read, the run-length pixels its data never reaches being index 0 and the JPEG decoder's
// made-up blocks level 128. Each costs little time and memory. The values are the stored ones:
// palette indexes, or 0xRRGGBB.
TEST(PictureTest, AFileDeclaringMoreThanItHoldsCostsWhatItHolds) {
  using namespace shortpicture;
  // Expected palette indexes from the left edge for the two rows the rle4 data reaches. The file
  // stores rows bottom-up, so its first row is y = 1023 and its second y = 1022.
  const int bottom4[] = {1, 2, 1, 2, 1}, above4[] = {3, 0, 3};
  std::vector<TShortCase> cases = Unreadable();
  cases.insert(cases.end(),
               {
                   {"rle8 1024 x 1024 (1 MB) in 8 bytes", Rle8(1024, 1024), 1024, 1024,
                    [](int x, int y) { return y == 1023 && x < 3   ? 1u
                                              : y == 1022 && x < 2 ? 2u
                                                                   : 0u; }},
                   {"rle4 2048 x 1024 (1 MB) in 8 bytes", Rle4(2048, 1024), 2048, 1024,
                    [&](int x, int y) {
                      return uint32_t(y == 1023 && x < 5 ? bottom4[x] : y == 1022 && x < 3 ? above4[x] : 0);
                    }},
                   {"jpeg 64 x 32 over 8 blocks", Jpeg(64, 32), 64, 32, [](int, int) { return 0x808080u; }},
               });
  for (const TShortCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringStream in(c.Bytes);
    std::unique_ptr<TGraphic> graphic;
    // Bitmap files start with "BM", so the first byte picks the reader; the remaining cases go to
    // the JPEG reader.
    if (c.Bytes[0] == 'B')
      graphic = std::make_unique<TBitmap>();
    else
      graphic = std::make_unique<TJPEGImage>();
    bool refused = false;
    const double start = ThreadSeconds();
    {
      // The block confines the heap measurement to loading. The limit of 32 << 20 is 32 MB, and
      // the bitmap assigned later for checking isn't charged to it.
      const THeapPeak heap;
      try {
        graphic->LoadFromStream(in);
      } catch (const EInvalidGraphic&) {
        refused = true;
      }
      EXPECT_LT(heap.Bytes(), 32 << 20);
    }
    EXPECT_LT(ThreadSeconds() - start, 0.5);
    // A case width of 0 means that the file must be refused, and such a case has no pixels to
    // compare.
    EXPECT_EQ(refused, c.Width == 0);
    if (c.Width == 0) continue;
    TBitmap bitmap;
    bitmap.Assign(graphic.get());
    ASSERT_EQ(bitmap.Width(), c.Width);
    ASSERT_EQ(bitmap.Height(), c.Height);
    // A decoded JPEG arrives here as 24-bit, the fallback of this choice.
    const int bits = bitmap.PixelFormat() == pf4bit ? 4 : bitmap.PixelFormat() == pf8bit ? 8 : 24;
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        const uint32_t value = RowValue(static_cast<uint8_t*>(bitmap.ScanLine(y)), bits, x);
        // The counter rises on each mismatch, but a message is written just for the first three,
        // so a wholly wrong picture of two million pixels doesn't flood the output.
        if (value != c.Pixel(x, y) && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << ": " << value;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PictureTest, FilesAreReadByTheirExtension) {
  TBitmap bitmap;
  FillGradient(bitmap, 5, 5);
  // The upper-case extension checks that case is ignored when the reader is chosen.
  const std::string bmp = TempPath("p.BMP"), unknown = TempPath("p.xyz");
  bitmap.SaveToFile(bmp);
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.LoadFromFile(bmp);
  EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 5);
  EXPECT_EQ(changes, 1);
  // Drawing on the bitmap inside the picture is passed on as a change of the picture. One drawing
  // call may notify more than once, hence the lower bound.
  picture.Bitmap()->Canvas()->SetPixels(0, 0, clRed);
  EXPECT_GE(changes, 2);
  // The content is a valid bitmap, so the refusal below can come only from the extension.
  bitmap.SaveToFile(unknown);
  try {
    picture.LoadFromFile(unknown);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
  }
  EXPECT_THROW(picture.LoadFromFile(TempPath("missing.bmp")), EFOpenError);
  // A registered extension reads with its class.
  TPicture::RegisterFileFormat("XYZ", "Test pictures", []() -> TGraphic* { return new TBitmap; });
  picture.LoadFromFile(unknown);
  EXPECT_EQ(picture.Height(), 5);
  std::filesystem::remove(bmp);
  std::filesystem::remove(unknown);
}

TEST(BitmapTest, BitmapResourcesLoadWithOrWithoutTheirFileHeader) {
  TBitmap file, dib;
  file.LoadFromResourceName(HInstance, "TRICOLOUR");
  dib.LoadFromResourceID(HInstance, 120);
  EXPECT_EQ(file.PixelFormat(), pf24bit);
  EXPECT_EQ(dib.PixelFormat(), pf8bit);
  // The two resources agree in their top row but differ in depth and bottom row, so loading one in
  // place of the other would be noticed.
  const TColor top[] = {clRed, clLime, clBlue};
  const TColor fileBottom[] = {clWhite, clBlack, TColor(RGB(128, 128, 128))};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(file.Canvas()->Pixels(x, 0), top[x]);
    EXPECT_EQ(dib.Canvas()->Pixels(x, 0), top[x]);
    EXPECT_EQ(file.Canvas()->Pixels(x, 1), fileBottom[x]);
    EXPECT_EQ(dib.Canvas()->Pixels(x, 1), clWhite);
  }
  EXPECT_THROW(file.LoadFromResourceName(HInstance, "NO_SUCH_PICTURE"), EResNotFound);
}

TEST(BitmapTest, TheHandleCanBeSelectedElsewhereAfterDrawing) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(4, 4);
  bitmap.Canvas()->Brush()->SetColor(clYellow);
  bitmap.Canvas()->FillRect(Rect(0, 0, 4, 4));
  HDC dc = CreateCompatibleDC(nullptr);
  // GDI lets a bitmap be selected into one device context at a time and returns null otherwise, so
  // success shows that the bitmap's own canvas isn't holding it.
  HGDIOBJ old = SelectObject(dc, bitmap.Handle());
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 0));
  SetPixel(dc, 0, 0, RGB(0, 0, 255));
  // The old bitmap goes back before the context is deleted, which frees this one for its canvas to
  // use again in the check below.
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clBlue);
}

namespace {

using namespace icon_files;

// A 4 x 4 icon file: red left half, blue right half, pixel (0, 0) clear and pixel (3, 3)
// inverting what lies below (white under a set AND bit).
std::vector<uint8_t> SmallIconFile() {
  Image im{4, 4, 24, {}, {}, {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      bool clear = x == 0 && y == 0, inverting = x == 3 && y == 3;
      // Where the mask bit is set, the colour is combined with the background by exclusive or:
      // black leaves it as it was, white inverts it. Elsewhere the colour replaces it.
      im.pixels.push_back(clear ? 0 : inverting ? 0xFFFFFF : x < 2 ? 0xFF0000 : 0x0000FF);
      im.mask.push_back(clear || inverting ? 1 : 0);
    }
  return IconFile(1, {im});
}

// Draws the icon at (1, 1) on a 6 x 6 bitmap of RGB(10, 20, 30) and checks every pixel.
void ExpectDrawnIcon(TGraphic& icon) {
  TBitmap canvas;
  canvas.SetPixelFormat(pf24bit);
  canvas.SetSize(6, 6);
  canvas.Canvas()->Brush()->SetColor(RGB(10, 20, 30));
  canvas.Canvas()->FillRect(Rect(0, 0, 6, 6));
  canvas.Canvas()->Draw(1, 1, &icon);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Translates to icon coordinates; the border of one pixel gives values of -1 and 4, which
      // fall outside and must keep the background.
      int ix = x - 1, iy = y - 1;
      TColor expected = RGB(10, 20, 30);
      if (ix >= 0 && iy >= 0 && ix < 4 && iy < 4 && !(ix == 0 && iy == 0))
        expected = ix == 3 && iy == 3 ? RGB(245, 235, 225) : ix < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255);
      EXPECT_EQ(canvas.Canvas()->Pixels(x, y), expected) << x << "," << y;
    }
}

TEST(IconTest, ReadDrawnWrittenAndReadAgain) {
  std::vector<uint8_t> file = SmallIconFile();
  TMemoryStream in;
  in.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  in.SetPosition(0);
  TIcon icon;
  int changes = 0;
  icon.OnChange = [&](TObject*) { ++changes; };
  icon.LoadFromStream(in);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(icon.Width(), 4);
  EXPECT_EQ(icon.Height(), 4);
  ExpectDrawnIcon(icon);
  EXPECT_THROW(icon.SetWidth(8), EInvalidGraphicOperation);

  TMemoryStream out;
  icon.SaveToStream(out);
  out.SetPosition(0);
  TIcon again;
  again.LoadFromStream(out);
  ExpectDrawnIcon(again);
  TIcon copy;
  copy.Assign(&again);
  // The copy holds an icon handle of its own instead of sharing the source's.
  EXPECT_NE(copy.Handle(), again.Handle());
  ExpectDrawnIcon(copy);
  // Stretched to the rectangle it is given.
  TBitmap big;
  big.SetPixelFormat(pf24bit);
  big.SetSize(8, 8);
  big.Canvas()->StretchDraw(Rect(0, 0, 8, 8), &icon);
  // Each icon pixel covers 2 x 2 here, so (7, 0) shows icon pixel (3, 0), which is blue, and (2,
  // 6) shows (1, 3), which is red.
  EXPECT_EQ(big.Canvas()->Pixels(7, 0), static_cast<TColor>(RGB(0, 0, 255)));
  EXPECT_EQ(big.Canvas()->Pixels(2, 6), static_cast<TColor>(RGB(255, 0, 0)));
}

TEST(IconTest, AnIconMadeFromBitmapsIsWrittenAsAFile) {
  // Alpha of its own: written with it, read back with it.
  TBitmap color;
  color.SetPixelFormat(pf32bit);
  color.SetSize(2, 2);
  for (int y = 0; y < 2; ++y) {
    auto* row = static_cast<uint32_t*>(color.ScanLine(y));
    row[0] = 0xFF00FF00u;  // opaque green
    row[1] = 0x00000000u;  // clear
  }
  // Rows of a one-bit bitmap given to CreateBitmap are padded to 16 bits, so two rows take four
  // bytes. A zero mask declares the whole icon opaque, so the clear column can come only from the
  // alpha channel.
  const uint8_t maskBits[] = {0, 0, 0, 0};
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, maskBits);
  ICONINFO info{TRUE, 0, 0, mask, color.Handle()};
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&info));
  // CreateIconIndirect copies the bitmaps it is given, so the mask can be deleted at once without
  // harming the icon.
  DeleteObject(mask);
  TMemoryStream out;
  icon.SaveToStream(out);
  out.SetPosition(0);
  TIcon back;
  back.LoadFromStream(out);
  TBitmap canvas;
  canvas.SetPixelFormat(pf24bit);
  canvas.SetSize(2, 2);
  canvas.Canvas()->Brush()->SetColor(RGB(10, 20, 30));
  canvas.Canvas()->FillRect(Rect(0, 0, 2, 2));
  canvas.Canvas()->Draw(0, 0, &back);
  EXPECT_EQ(canvas.Canvas()->Pixels(0, 1), static_cast<TColor>(RGB(0, 255, 0)));
  // Background here means that the zero alpha survived writing and reading; with the alpha lost,
  // this pixel would be black.
  EXPECT_EQ(canvas.Canvas()->Pixels(1, 1), static_cast<TColor>(RGB(10, 20, 30)));
  // An empty icon has nothing to write.
  TIcon empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_THROW(empty.SaveToStream(out), EInvalidGraphic);
}

TEST(IconTest, PicturesReadIconFilesAndDamagedOnesRaise) {
  std::vector<uint8_t> file = SmallIconFile();
  const std::string path = TempPath("p.ICO");
  {
    // The stream must be closed before the picture reads the file, hence the block.
    TFileStream f(path, fmCreate);
    f.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
  }
  TPicture picture;
  picture.LoadFromFile(path);
  ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 4);
  ExpectDrawnIcon(*picture.Graphic());
  // Cut short: no picture, the icon as it was.
  TIcon icon;
  icon.LoadFromFile(path);
  HICON before = icon.Handle();
  TMemoryStream damaged;
  // The header takes 6 bytes and the single directory entry 16, so 30 bytes end 8 bytes into the
  // image: the directory reads well and the image itself is what fails.
  damaged.WriteBuffer(file.data(), 30);
  damaged.SetPosition(0);
  try {
    icon.LoadFromStream(damaged);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Icon image is not valid");
  }
  // The same handle shows that the icon was not replaced by the failed load, beyond merely looking
  // alike.
  EXPECT_EQ(icon.Handle(), before);
  std::filesystem::remove(path);
}

}  // namespace
