/*
 * Tests the skin's list of PNG pictures: how its item collection and the platform image count stay
 * equal, how it loads from form text, and how it draws items enabled, disabled or stretched.
 * Pictures come from hand-built PNG bytes or from the icon form data on disk, and results are read
 * back from the list, its items or a 24-bit canvas. The suite set-up initialises both skin units
 * and registers the form class before the first test runs. A new list size empties the list, so
 * the drawing tests set the size before they add items.
 */
#include <gtest/gtest.h>

#include "platform/classlib/Filer.h"
#include "skin/skPngImageList.h"
#include "tests/TestFiles.h"
#include "tests/skin/PngFixture.h"

namespace {

// Serves as the root that form text is read into; the tests then ask it for the list by component
// name.
class TIconForm : public TComponent {
 public:
  CLASS_INFO(TIconForm, TComponent)
  using TComponent::TComponent;
};

class PngImageListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skpngimageInitialization();
    skPngImageListInitialization();
    RegisterClasses<TIconForm>();
  }
};

TEST_F(PngImageListTest, ItemsAreNamedByIndexAndKeepThePlatformListInStep) {
  TskPngImageList list(nullptr);
  for (int i = 0; i < 3; ++i) list.PngImages().Add();
  EXPECT_EQ(list.PngImages().GetItem(0)->Name, "PngImage0");
  EXPECT_EQ(list.PngImages().GetItem(1)->Name, "PngImage1");
  EXPECT_EQ(list.PngImages().GetItem(2)->DisplayName(), "PngImage2");
  EXPECT_EQ(list.Count(), 3);
  // Names are given when an item is added and are not renumbered: with the middle item gone, index
  // 1 holds the item still named PngImage2.
  list.PngImages().Delete(1);
  EXPECT_EQ(list.PngImages().Count(), 2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.PngImages().GetItem(1)->Name, "PngImage2");

  // A new size at run time removes every image; the same value again changes nothing.
  list.SetPngWidth(16);
  EXPECT_EQ(list.Count(), 2);
  list.SetPngWidth(24);
  EXPECT_EQ(list.PngImages().Count(), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PngWidth(), 24);
}

// In the text PngWidth follows PngImages. Set at run time, a new width removes the images, so a
// width read from form data has to be taken without that: both items must survive and the width
// still be 24.
TEST_F(PngImageListTest, SizeReadAfterTheImagesFromFormDataKeepsThem) {
  TskPngImage picture;
  LoadBytes(picture, TPngBytes().Header(1, 1, 8, 6).Data({0, 1, 2, 3, 255}).End());
  TMemoryStream png;
  picture.SaveToStream(png);
  std::ostringstream hex;
  for (int64_t i = 0; i < png.Size(); ++i) {
    // Two hex digits and the terminator that snprintf adds.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<const uint8_t*>(png.Memory())[i]);
    hex << digits;
  }
  std::string text =
      "Form1 : TIconForm {\n  List1 : TskPngImageList {\n    PngImages = ( { Name = \"Dot\" PngImage.Data = <" +
      hex.str() + "> } { Name = \"Empty\" } )\n    PngWidth = 24\n  }\n}\n";
  TIconForm form(nullptr);
  TReader::ReadRootComponent(&form, text);
  auto* list = dynamic_cast<TskPngImageList*>(form.FindComponent("List1"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->PngImages().Count(), 2);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->PngWidth(), 24);
  EXPECT_EQ(list->PngImages().GetItem(0)->Name, "Dot");
  EXPECT_EQ(list->PngImages().GetItem(0)->PngImage()->GetPixel(0, 0), Rgb(1, 2, 3));
  EXPECT_TRUE(list->PngImages().GetItem(1)->PngImage()->Empty());
}

TEST_F(PngImageListTest, DisabledImagesDrawHalfTransparent) {
  // 200 over 40 gives (25600 + 5080 + 255) / 256 = 120, the fraction dropped.
  auto half = [](int s, int t) { return (s * 128 + (255 - 128) * t + 255) / 256; };
  // RGBA, opaque everywhere: enabled covers the background, disabled blends at alpha 128.
  TskPngImageList list(nullptr);
  list.SetPngWidth(2);
  list.SetPngHeight(1);
  auto* rgba = static_cast<TskPngImageItem*>(list.PngImages().Add());
  LoadBytes(*rgba->PngImage(), TPngBytes().Header(2, 1, 8, 6).Data({0, 200, 100, 50, 255, 10, 20, 30, 255}).End());
  // RGB with a colour key: the key vanishes, the rest blends at 128.
  auto* keyed = static_cast<TskPngImageItem*>(list.PngImages().Add());
  LoadBytes(*keyed->PngImage(),
            TPngBytes().Header(2, 1, 8, 2).Chunk("tRNS", {0, 0, 0, 255, 0, 0}).Data({0, 0, 255, 0, 90, 60, 30}).End());
  // An indexed picture becomes RGBA at the level itself.
  auto* indexed = static_cast<TskPngImageItem*>(list.PngImages().Add());
  LoadBytes(*indexed->PngImage(),
            TPngBytes().Header(2, 1, 8, 3).Chunk("PLTE", {250, 0, 0, 0, 0, 250}).Data({0, 0, 1}).End());

  TBitmap target;
  Background(target, 2, 1, Rgb(40, 40, 40));
  list.Draw(target.Canvas(), 0, 0, 0, true);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), Rgb(200, 100, 50));

  struct Case {
    int32_t Index;
    TColor Left, Right;
  };
  // For index 2 the left pixel comes to (145, 20, 20): 37125 / 256 for red and 5375 / 256 for the
  // two channels that are 0 in the source.
  const Case cases[] = {
      {0, Rgb(half(200, 40), half(100, 40), half(50, 40)), Rgb(half(10, 40), half(20, 40), half(30, 40))},
      {1, Rgb(40, 40, 40), Rgb(half(90, 40), half(60, 40), half(30, 40))},
      // Level 127 unscaled for indexed pictures: (s x 127 + 128 x t + 255) div 256.
      {2, Rgb((250 * 127 + 128 * 40 + 255) / 256, (128 * 40 + 255) / 256, (128 * 40 + 255) / 256),
       Rgb((128 * 40 + 255) / 256, (128 * 40 + 255) / 256, (250 * 127 + 128 * 40 + 255) / 256)},
  };
  for (const Case& c : cases) {
    // Disabled drawing blends with what the canvas holds, so each case needs a fresh background;
    // otherwise its result would depend on the case before.
    Background(target, 2, 1, Rgb(40, 40, 40));
    list.Draw(target.Canvas(), 0, 0, c.Index, false);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), c.Left) << c.Index;
    EXPECT_EQ(target.Canvas()->Pixels(1, 0), c.Right) << c.Index;
  }
  // Drawing disabled leaves the item's own picture as it was.
  EXPECT_EQ(rgba->PngImage()->AlphaPlaneRow(0)[0], 255);
}

TEST_F(PngImageListTest, PictureOfAnotherSizeIsStretchedToTheList) {
  TskPngImageList list(nullptr);
  list.SetPngWidth(4);
  list.SetPngHeight(2);
  auto* item = static_cast<TskPngImageItem*>(list.PngImages().Add());
  LoadBytes(*item->PngImage(), TPngBytes().Header(2, 1, 8, 6).Data({0, 255, 0, 0, 255, 0, 0, 255, 255}).End());
  TBitmap target;
  Background(target, 5, 3, Rgb(0, 0, 0));
  // The 2 x 1 picture fills 4 x 2 pixels from (1, 1): columns 1 and 2 are red, 3 and 4 blue, while
  // row 0 and column 0 lie outside and stay black.
  list.Draw(target.Canvas(), 1, 1, 0, true);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 3; ++y) {
      TColor expected = y == 0 || x == 0 ? Rgb(0, 0, 0) : x <= 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255);
      EXPECT_EQ(target.Canvas()->Pixels(x, y), expected) << x << "," << y;
    }
}

TEST_F(PngImageListTest, MainWindowIconsLoadFromTheirFormData) {
  const std::string fragment = ReadTextFile(std::string(TARVOLIN_ICON_SOURCES) + "/menu/skPngImageList1.form");
  ASSERT_FALSE(fragment.empty()) << "the icon list's form data";
  TIconForm form(nullptr);
  // The fragment is only the list's own block, so a root object is put around it before reading.
  TReader::ReadRootComponent(&form, "Form1 : TIconForm {\n" + fragment + "}\n");
  auto* list = dynamic_cast<TskPngImageList*>(form.FindComponent("skPngImageList1"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->PngImages().Count(), 15);
  EXPECT_EQ(list->Count(), 15);
  for (int32_t i = 0; i < 15; ++i) {
    TskPngImage* picture = list->PngImages().GetItem(i)->PngImage();
    EXPECT_EQ(list->PngImages().GetItem(i)->Name, "PngImage" + std::to_string(i));
    ASSERT_EQ(picture->Width(), 16) << i;
    EXPECT_EQ(picture->Height(), 16) << i;
    EXPECT_EQ(picture->Header()->ColorType, 6) << i;
    EXPECT_NE(picture->Chunks().FindChunk<TskPngLayertEXt>(), nullptr) << i;
    EXPECT_NE(picture->Chunks().FindChunk<TskPngLayergAMA>(), nullptr) << i;
    // Every icon leaves its top-left corner clear and covers its middle.
    EXPECT_EQ(picture->AlphaPlaneRow(0)[0], 0) << i;
    // Counts the pixels that are not fully clear in the middle 8 x 8 square; more than 16 of the
    // 64 are required.
    int32_t covered = 0;
    for (int32_t y = 4; y < 12; ++y)
      for (int32_t x = 4; x < 12; ++x) covered += picture->AlphaPlaneRow(y)[x] > 0;
    EXPECT_GT(covered, 16) << i;
  }
  // The Delete All cross is pure red where its strokes meet.
  TskPngImage* cross = list->PngImages().GetItem(14)->PngImage();
  EXPECT_EQ(cross->GetPixel(7, 7), Rgb(200, 48, 44));
  EXPECT_EQ(cross->AlphaPlaneRow(7)[7], 255);
}

}  // namespace
