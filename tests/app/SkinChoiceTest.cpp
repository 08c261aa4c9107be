// The main window's skin: the compiled-in skin loaded with the window, the choice kept in the
// registry from one run to the next, Change Skin, and the menu icons the window shows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Interf.h"
#include "app/Main.h"
#include "platform/classlib/BmpFile.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/UserInput.h"
#include "skin/skDialogs.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinMenus.h"
#include "tests/app/ProgramForms.h"

namespace {

namespace fs = std::filesystem;

const char* const kSkinKey = "\\SoftWare\\Vintrask\\Tarvolin\\Skin";

void Press(int key) {
  DeliverKeyInput(key, true);
  DeliverKeyInput(key, false);
}

// The registry and the per-user folders live in a folder of the test's own, which starts empty,
// so the main window is created as on a first run.
class SkinChoiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HovedForm) return;
    Home() = fs::temp_directory_path() / ("skinchoice-" + std::to_string(getpid()));
    fs::create_directories(Home());
    setenv("XDG_CONFIG_HOME", (Home() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home() / "data").c_str(), 1);
    CreateProgramForms();
    KeyAfterCreation() = RegKeyExists(kSkinKey);
    AddSkins();
  }
  static void TearDownTestSuite() { fs::remove_all(Home()); }
  void SetUp() override {
    TRegistry().DeleteKey(kSkinKey);
    Data()->SetSkinIndex(0);
  }

  static fs::path& Home() {
    static fs::path home;
    return home;
  }
  static bool& KeyAfterCreation() {
    static bool exists;
    return exists;
  }
  static TskSkinData* Data() { return HovedForm->skSkinData1; }

  // Two more skins after the ten compiled-in ones: item 10 is the calm skin under another name,
  // item 11 a package whose compressed data is damaged.
  static void AddSkins() {
    const fs::path copy = Home() / "other";
    fs::copy(TARVOLIN_SKIN_SOURCES "/calm", copy);
    TMemIniFile ini((copy / "calm.ini").string());
    ini.WriteString("VERSION", "skinname", "Other");
    ini.UpdateFile();
    TskSkinListItems& skins = HovedForm->skCompressedSkinList1->Skins();
    auto* other = static_cast<TskSkinListItem*>(skins.Add());
    ASSERT_TRUE(other->StoredSkin().LoadFromSkinFile((copy / "calm.ini").string()));
    auto* damaged = static_cast<TskSkinListItem*>(skins.Add());
    const uint8_t bytes[] = {0x78, 0xDA, 0x01, 0x02, 0x03, 0x04, 0x05};
    damaged->StoredSkin().CompressedStream().WriteBuffer(bytes, sizeof bytes);
  }
  static std::string StoredIndex() { return ReadRegString(kSkinKey, "Index"); }
};

TEST_F(SkinChoiceTest, TheMainWindowComesWithTheCalmSkinLoaded) {
  // The first run found no key and made none.
  EXPECT_FALSE(KeyAfterCreation());
  TskCompressedSkinList* list = HovedForm->skCompressedSkinList1;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Data()->SkinList(), list);
  EXPECT_EQ(list->Skins().GetItem(0)->Name, "skSkin0");
  EXPECT_EQ(list->Skins().GetItem(0)->Description, "Calm");
  EXPECT_EQ(HovedForm->skSelectSkinDialog1->SkinList(), list);
  EXPECT_EQ(HovedForm->skSelectSkinDialog1->Title(), "Select skin");

  EXPECT_EQ(Data()->SkinIndex(), 0);
  EXPECT_FALSE(Data()->SkinEmpty);
  EXPECT_FALSE(Data()->SkinChanging);
  EXPECT_EQ(Data()->SkinName, "Calm");
  EXPECT_FALSE(Data()->Picture.Empty());
  const int32_t bar = Data()->IndexOfControl("mainmenubar");
  ASSERT_GE(bar, 0);
  EXPECT_EQ(Data()->SkinControls[bar]->ClassName(), "TskDataSkinMainMenuBar");
  EXPECT_GE(Data()->IndexOfObject("caption"), 0);
}

TEST_F(SkinChoiceTest, TheStoredIndexChoosesTheSkinWhenTheListHasIt) {
  struct Case {
    const char* name;
    const char* stored;  // nullptr: no key
    int32_t index;
    const char* skin;
  } cases[] = {
      {"first run", nullptr, 0, "Calm"},    {"a compiled-in skin", "1", 1, "Night"},
      {"an added skin", "10", 10, "Other"}, {"beyond the list", "12", 0, "Calm"},
      {"below the list", "-1", 0, "Calm"},  {"no number", "one", 0, "Calm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.stored) WriteRegString(kSkinKey, "Index", c.stored);
    ASSERT_NO_THROW(HovedForm->ApplyStoredSkin());
    EXPECT_EQ(Data()->SkinIndex(), c.index);
    EXPECT_EQ(Data()->SkinName, c.skin);
    EXPECT_FALSE(Data()->SkinEmpty);
    // Reading the choice never writes it.
    EXPECT_EQ(RegKeyExists(kSkinKey), c.stored != nullptr);
  }
}

TEST_F(SkinChoiceTest, ChangeSkinStoresTheIndexChosenOrNot) {
  struct Case {
    const char* name;
    int32_t from;
    std::vector<int> keys;
    int32_t index;
    const char* skin;
  } cases[] = {
      {"cancelled on a first run", 0, {VK_ESCAPE}, 0, "Calm"},
      {"the next skin chosen", 0, {VK_DOWN, VK_RETURN}, 1, "Night"},
      {"cancelled after a change", 1, {VK_ESCAPE}, 1, "Night"},
      {"the same skin chosen again", 1, {VK_RETURN}, 1, "Night"},
      {"back to the first", 1, {VK_UP, VK_RETURN}, 0, "Calm"},
      {"the last compiled-in skin", 8, {VK_DOWN, VK_RETURN}, 9, "Meadow"},
      {"an added skin", 9, {VK_DOWN, VK_RETURN}, 10, "Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Data()->SetSkinIndex(c.from);
    for (int key : c.keys) Press(key);
    HovedForm->ActionChangeSkinExecute(nullptr);
    EXPECT_EQ(Data()->SkinIndex(), c.index);
    EXPECT_EQ(Data()->SkinName, c.skin);
    EXPECT_EQ(StoredIndex(), std::to_string(c.index));
  }
}

TEST_F(SkinChoiceTest, ASkinThatFailsToLoadIsNotStored) {
  WriteRegString(kSkinKey, "Index", "10");
  Data()->SetSkinIndex(10);
  for (int key : {VK_DOWN, VK_RETURN}) Press(key);
  EXPECT_THROW(HovedForm->ActionChangeSkinExecute(nullptr), Exception);
  // Every form was told the change ended, with no skin to draw.
  EXPECT_TRUE(Data()->SkinEmpty);
  EXPECT_FALSE(Data()->SkinChanging);
  EXPECT_EQ(StoredIndex(), "10");
  // Cancelling the chooser now keeps the last good choice as well.
  Press(VK_ESCAPE);
  HovedForm->ActionChangeSkinExecute(nullptr);
  EXPECT_EQ(StoredIndex(), "10");
}

// The window as the screen shows it, frame included: 0xRRGGBB per pixel, rows from the top.
struct TWindowPicture {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
TWindowPicture WindowPicture(TWinControl* window) {
  HWND h = window->Handle();
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  Application->ProcessMessages();
  RECT r{};
  GetWindowRect(h, &r);
  TWindowPicture picture{r.right - r.left, r.bottom - r.top, {}};
  HDC dc = GetDC(nullptr);  // the screen: the window with every child painted into it
  for (int32_t y = 0; y < picture.Height; ++y)
    for (int32_t x = 0; x < picture.Width; ++x) {
      const COLORREF c = GetPixel(dc, r.left + x, r.top + y);
      picture.Pixels.push_back(uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }
  ReleaseDC(nullptr, dc);
  return picture;
}

// The share of pixels that differ by more than 32 levels in some channel.
double ShareApart(const TWindowPicture& a, const TWindowPicture& b) {
  if (a.Width != b.Width || a.Height != b.Height) return 1;
  size_t apart = 0;
  for (size_t i = 0; i < a.Pixels.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(int(a.Pixels[i] >> shift & 0xFF) - int(b.Pixels[i] >> shift & 0xFF)) > 32) {
        ++apart;
        break;
      }
  return double(apart) / double(a.Pixels.size());
}

// Writes a picture as a 24-bit BMP, for the contact sheet of tools/skinart.
void SavePicture(const TWindowPicture& picture, const fs::path& file) {
  TDibData dib;
  dib.Width = picture.Width;
  dib.Height = picture.Height;
  dib.BitCount = 24;
  dib.Bits.assign(size_t(dib.Stride()) * size_t(dib.Height), 0);
  for (int32_t y = 0; y < dib.Height; ++y)
    for (int32_t x = 0; x < dib.Width; ++x) {
      const uint32_t c = picture.Pixels[size_t(y) * size_t(dib.Width) + size_t(x)];
      uint8_t* p = dib.Row(y) + 3 * x;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
  TFileStream out(file.string(), fmCreate);
  WriteBmp(out, dib);
}

// A window as each of the ten compiled-in skins shows it. With TARVOLIN_SKIN_RENDERS set the
// pictures are kept there as <skin>-<kind>.bmp, for the contact sheet (tools/skinart/contact_sheet.py).
std::vector<TWindowPicture> LooksUnderEachSkin(TskSkinData* data, TCustomForm* window, bool dialog,
                                               const std::string& kind) {
  const char* keep = std::getenv("TARVOLIN_SKIN_RENDERS");
  std::vector<TWindowPicture> looks;
  for (int32_t i = 0; i < 10; ++i) {
    data->SetSkinIndex(i);
    EXPECT_FALSE(data->SkinEmpty) << i;
    if (dialog) {
      window->SetBounds(40, 40, window->Width(), window->Height());
      window->Show();
      Application->ProcessMessages();
    }
    looks.push_back(WindowPicture(window));
    if (dialog) {
      window->Hide();
      Application->ProcessMessages();
    }
    if (keep) SavePicture(looks.back(), fs::path(keep) / (LowerCase(data->SkinName) + "-" + kind + ".bmp"));
  }
  return looks;
}

void ExpectEveryTwoApart(const std::vector<TWindowPicture>& looks) {
  for (size_t a = 0; a < looks.size(); ++a)
    for (size_t b = a + 1; b < looks.size(); ++b)
      EXPECT_GE(ShareApart(looks[a], looks[b]), 0.20) << "skins " << a << " and " << b;
}

TEST_F(SkinChoiceTest, EachCompiledInSkinGivesTheParameterDialogALookOfItsOwn) {
  ExpectEveryTwoApart(LooksUnderEachSkin(Data(), InterferensForm2D, true, "dialog"));
}

// Most of the main window is its MDI client area, so this holds only while the skins' workspace
// colours stay apart, not just their frames and bars.
TEST_F(SkinChoiceTest, EachCompiledInSkinGivesTheMainWindowALookOfItsOwn) {
  ExpectEveryTwoApart(LooksUnderEachSkin(Data(), HovedForm, false, "main"));
}

// The RGBA pixels of an 8-bit RGBA PNG whose rows are all stored unfiltered, as the icon maker
// writes them.
std::vector<uint8_t> IconPixels(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) packed.insert(packed.end(), &png[at + 8], &png[at + 8 + length]);
    at += 12 + length;
  }
  std::vector<uint8_t> rows(16 * (1 + 16 * 4));
  uLongf size = rows.size();
  EXPECT_EQ(uncompress(rows.data(), &size, packed.data(), packed.size()), Z_OK);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 16; ++y) {
    const uint8_t* row = &rows[y * (1 + 16 * 4)];
    EXPECT_EQ(row[0], 0) << "row " << y << " is filtered";
    pixels.insert(pixels.end(), row + 1, row + 1 + 16 * 4);
  }
  return pixels;
}

TEST_F(SkinChoiceTest, MenuRowsShowTheirIconsFromTheImageList) {
  // The menu key enters the bar at Simulation; Animation is next to it.
  TskSkinForm* skin = HovedForm->skSkinForm1;
  SendMessage(HovedForm->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
  ASSERT_TRUE(skin->InMenuBarMode());
  skin->HandleMenuKey(VK_RIGHT);
  skin->HandleMenuKey(VK_DOWN);
  Application->ProcessMessages();
  TskSkinMenu* engine = skin->MenuEngine();
  ASSERT_EQ(engine->LevelCount(), 1);
  TskSkinPopupWindow* list = engine->Level(0);
  struct Case {
    const char* item;
    const char* icon;
  } cases[] = {{"MenyLageFilm", "PngImage10.png"}, {"MenyApneFilm", "PngImage11.png"}};
  HDC dc = GetDC(list->Handle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    auto* item = dynamic_cast<TMenuItem*>(HovedForm->FindComponent(c.item));
    ASSERT_NE(item, nullptr);
    TRect row{};
    for (auto& r : list->Rows)
      if (r->MenuItem == item) row = r->ObjectRect;
    ASSERT_GT(row.bottom, row.top);
    // Calm's rows centre a 16-pixel icon in their image rectangle (2, 2, 18, 18): it stands at
    // the row's (2, 2). The row's piece is stretched across between its 2-pixel left part and
    // the text, so column 20 shows the ground the icon's clear pixels let through.
    const std::vector<uint8_t> icon = IconPixels(std::string(TARVOLIN_ICON_SOURCES) + "/menu/" + c.icon);
    int opaque = 0, clear = 0;
    for (int y = 0; y < 16; ++y) {
      const COLORREF background = GetPixel(dc, row.left + 20, row.top + 2 + y);
      for (int x = 0; x < 16; ++x) {
        const uint8_t* p = &icon[(y * 16 + x) * 4];
        const COLORREF shown = GetPixel(dc, row.left + 2 + x, row.top + 2 + y);
        // Edge pixels blend with the row; whole ones show as they are, clear ones not at all.
        if (p[3] == 255) {
          EXPECT_EQ(shown, RGB(p[0], p[1], p[2])) << x << "," << y;
          ++opaque;
        } else if (p[3] == 0) {
          EXPECT_EQ(shown, background) << x << "," << y;
          ++clear;
        }
      }
    }
    EXPECT_GT(opaque, 20);
    EXPECT_GT(clear, 20);
  }
  ReleaseDC(list->Handle(), dc);
  skin->ExitMainMenu();
  Application->ProcessMessages();
  EXPECT_FALSE(skin->InMenuBarMode());
  EXPECT_EQ(engine->LevelCount(), 0);
}

}  // namespace
