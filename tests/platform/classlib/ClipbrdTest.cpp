// The class library's clipboard: pictures and text out to the desktop clipboard and back.
#include <gtest/gtest.h>

#include "platform/classlib/Clipbrd.h"
#include "platform/user/User.h"

namespace {

// A 5 x 3 picture with a different colour in every pixel: red = 40 x, green = 80 y, blue = 7.
void Paint(TBitmap& bitmap, TPixelFormat format) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(5, 3);
  // The factors keep each channel within a byte: the last pixel (4, 2) is RGB(160, 160, 7).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) bitmap.Canvas()->SetPixels(x, y, static_cast<TColor>(RGB(40 * x, 80 * y, 7)));
}

void ExpectPainted(TBitmap& bitmap) {
  // A wrong size ends this helper before it reads pixels outside the bitmap, but the calling test
  // goes on.
  ASSERT_EQ(bitmap.Width(), 5);
  ASSERT_EQ(bitmap.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(static_cast<COLORREF>(bitmap.Canvas()->Pixels(x, y)), RGB(40 * x, 80 * y, 7)) << x << "," << y;
}

// The clipboard outlives a single test, so each one starts by clearing what the one before may
// have left.
class ClipboardObject : public ::testing::Test {
 protected:
  void SetUp() override {
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // starts the window system, which holds the clipboard
    Clipboard()->Clear();
  }
};

TEST_F(ClipboardObject, PicturesComeBackIdenticalWhateverTheyWentOutAs) {
  struct Case {
    const char* name;
    TPixelFormat format;
    bool asPicture;
  } cases[] = {{"24-bit bitmap", pf24bit, false}, {"32-bit bitmap", pf32bit, false}, {"picture", pf24bit, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap source;
    Paint(source, c.format);
    TPicture picture;
    picture.Assign(&source);
    // The two pointer types have no common type of their own, so one is cast to the base class and
    // the other converts to it.
    Clipboard()->Assign(c.asPicture ? static_cast<TPersistent*>(&picture) : &source);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));

    TBitmap back;
    back.Assign(Clipboard());
    ExpectPainted(back);
    TPicture backPicture;
    backPicture.Assign(Clipboard());
    // Makes sure the graphic is already a bitmap before Bitmap() is asked for its pixels.
    ASSERT_NE(dynamic_cast<TBitmap*>(backPicture.Graphic()), nullptr);
    ExpectPainted(*backPicture.Bitmap());
  }
}

TEST_F(ClipboardObject, EmptyClipboardGivesNoPictureAndNoText) {
  Clipboard()->SetAsText("something");
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_EQ(Clipboard()->AsText(), "");
  TBitmap bitmap;
  // Painted first, so that Empty() below proves the assignment dropped the old picture.
  Paint(bitmap, pf24bit);
  bitmap.Assign(Clipboard());
  EXPECT_TRUE(bitmap.Empty());
  // An empty picture only empties the clipboard.
  Clipboard()->SetAsText("something");
  Clipboard()->Assign(&bitmap);
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
}

TEST_F(ClipboardObject, TextTravelsAsUtf8AndReplacesAPicture) {
  TBitmap bitmap;
  Paint(bitmap, pf24bit);
  Clipboard()->Assign(&bitmap);
  // The picture is still on the clipboard here, so the checks show that text takes its place. The
  // ø needs two bytes in UTF-8, which plain ASCII text would not try.
  Clipboard()->SetAsText("Bølge 2D");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_EQ(Clipboard()->AsText(), "Bølge 2D");
}

TEST_F(ClipboardObject, OpenAndCloseNestAndOnlyTheOutermostCloseLetsGo) {
  Clipboard()->Open();
  Clipboard()->Open();
  Clipboard()->SetAsText("held");
  // Two opens and one close leave one open outstanding, so the direct OpenClipboard call must
  // fail. The second close brings the count to zero and the same call succeeds.
  Clipboard()->Close();
  EXPECT_FALSE(OpenClipboard(nullptr));  // still ours
  Clipboard()->Close();
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Held by someone else: a clear error, nothing changes.
  try {
    Clipboard()->SetAsText("lost");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot open clipboard");
  }
  // Has to be released before AsText, which needs the clipboard to show that "held" survived the
  // failed write.
  CloseClipboard();
  EXPECT_EQ(Clipboard()->AsText(), "held");
  Clipboard()->Close();  // one too many does no harm
}

TEST_F(ClipboardObject, SomethingThatIsNoPictureIsRefused) {
  TFont font;
  // Tried in both directions: a font as the source, then as the target.
  EXPECT_THROW(Clipboard()->Assign(&font), EConvertError);
  EXPECT_THROW(font.Assign(Clipboard()), EConvertError);
}

}  // namespace
