// The clipboard: text in both encodings and pictures in both forms, through the desktop's clipboard.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "tests/platform/user/Recorder.h"

namespace {

HGLOBAL Block(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  return h;
}

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { Pump(); }  // starts the window system, which holds the clipboard
  void TearDown() override { CloseClipboard(); }
};

TEST_F(Clipboard, TextGoesOutInOneEncodingAndComesBackInBoth) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // one at a time
  ASSERT_TRUE(EmptyClipboard());
  const char text[] = "Bølge \xE2\x82\xAC";  // UTF-8 with two- and three-byte characters
  ASSERT_TRUE(SetClipboardData(CF_TEXT, Block(text, sizeof text)));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  auto* narrow = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))));
  ASSERT_TRUE(narrow);
  EXPECT_STREQ(narrow, text);
  auto* wide = static_cast<const char16_t*>(GlobalLock(static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT))));
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::u16string(wide), u"Bølge €");
  const char16_t back[] = u"x\U0001F30Ay";
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, Block(back, sizeof back));
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT)))),
               "x\xF0\x9F\x8C\x8Ay");
  CloseClipboard();
  // Closed, nothing goes in or out.
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
}

TEST_F(Clipboard, PicturesTravelAsBitmapsAndPackedDibs) {
  // A 3 x 2 picture with a different colour in every pixel.
  uint32_t* px = nullptr;
  HBITMAP picture = MakeDib32(3, 2, &px);
  for (int i = 0; i < 6; ++i) px[i] = 0x00102030u * static_cast<uint32_t>(i + 1);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_TRUE(SetClipboardData(CF_BITMAP, picture));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_TRUE(bitmap);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0x60, 0xC1, 0x20));  // 6 x 0x102030 = 0x60C120
  SelectObject(dc, old);
  DeleteDC(dc);
  // The packed form is bottom-up: its first row is the picture's last.
  auto dib = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
  ASSERT_TRUE(dib);
  auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_EQ(header->biWidth, 3);
  EXPECT_EQ(header->biHeight, 2);
  auto* rows = reinterpret_cast<const uint32_t*>(header + 1);
  EXPECT_EQ(rows[0] & 0xFFFFFF, 0x00102030u * 4);
  EXPECT_EQ(rows[3] & 0xFFFFFF, 0x00102030u);
  CloseClipboard();
}

}  // namespace
