// The ten skins of the main window's skin list, each read from its folder through the package
// builder and the skin reader: every name the program looks up is there with its kind, every name
// a description holds resolves, and every rectangle lies inside what it is read against.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/classlib/BmpFile.h"
#include "platform/classlib/Filer.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skSkinData.h"
#include "skin/skUtils.h"

namespace {

// The folders in skin-list order, as the build packs them.
std::vector<std::string> SkinFolders() {
  // The names come back in the order of the lines, blank lines are skipped, and nothing is sorted.
  // A list that can't be opened gives an empty vector rather than an error, so a test that needs
  // an exact number of skins has to check the size itself.
  std::vector<std::string> names;
  std::ifstream list(TARVOLIN_SKIN_SOURCES "/skins.list");
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

// The folder and its description share one name, so "calm" gives calm/calm.ini below the sources
// folder.
std::string IniOf(const std::string& folder) {
  return std::string(TARVOLIN_SKIN_SOURCES) + "/" + folder + "/" + folder + ".ini";
}

// Runs each test once for one skin folder, whose name is the test parameter. The same description
// is held twice: FData is what the skin reader made of it, FIni its plain text. The tests look
// things up in the first and use the second for keys, sections and lists that they have to walk by
// name.
class SkinCollectionTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A failed ASSERT here keeps the test body from running, so the bodies can rely on a loaded skin
  // that isn't empty.
  void SetUp() override {
    ASSERT_TRUE(FStored.LoadFromSkinFile(IniOf(GetParam())));
    // The package has to be filled before it is handed over, because the check on the next line
    // expects the skin data to be read by then.
    FData.SetCompressedStoredSkin(&FStored);
    ASSERT_FALSE(FData.SkinEmpty);
    TStringList lines;
    lines.LoadFromFile(IniOf(GetParam()));
    FIni.SetStrings(lines);
  }
  // Gives nullptr both for a name that isn't there and for one whose description is of another
  // class, so one check against nullptr covers both. The object still belongs to FData; callers
  // must not delete it.
  template <typename T>
  T* Control(const std::string& name) {
    int32_t i = FData.IndexOfControl(name);
    return i < 0 ? nullptr : dynamic_cast<T*>(FData.SkinControls[i].get());
  }
  // Declared before FData, which is given its address: members are destroyed in reverse order, so
  // the package outlives the skin data.
  TskCompressedStoredSkin FStored{nullptr};
  TskSkinData FData{nullptr};
  TMemIniFile FIni;
};

// One expected lookup. The kind is compared with the exact class name, so a description of a
// derived class would not match; the source only appears in the failure message.
struct Named {
  const char* name;
  const char* kind;    // the description class the looking-up code tests for
  const char* source;  // where the name is looked up
};

// Control descriptions: each control's default skin data name and the names it falls back to,
// the names the program's forms store, and the lookups of the skinned windows.
const Named kControls[] = {
    {"button", "TskDataSkinButtonControl", "push button"},
    {"resizebutton", "TskDataSkinButtonControl", "push button fallback"},
    {"toolbutton", "TskDataSkinButtonControl", "speed button"},
    {"resizetoolbutton", "TskDataSkinButtonControl", "speed button fallback"},
    {"bigtoolbutton", "TskDataSkinButtonControl", "speed button"},
    {"toolmenubutton", "TskDataSkinMenuButtonControl", "menu speed button"},
    {"editbutton", "TskDataSkinButtonControl", "edit's button"},
    {"combobutton", "TskDataSkinButtonControl", "combo box's button"},
    {"menuitembutton", "TskDataSkinButtonControl", "menu bar buttons"},
    {"officequickbutton", "TskDataSkinButtonControl", "quick buttons"},
    {"panel", "TskDataSkinPanelControl", "panel"},
    {"toolpanel", "TskDataSkinPanelControl", "tool bar"},
    {"resizetoolpanel", "TskDataSkinPanelControl", "tool bar"},
    {"statusbar", "TskDataSkinPanelControl", "status bar"},
    {"checkbox", "TskDataSkinCheckRadioControl", "check box"},
    {"radiobox", "TskDataSkinCheckRadioControl", "radio box"},
    {"stdlabel", "TskDataSkinStdLabelControl", "label"},
    {"label", "TskDataSkinLabelControl", "framed label"},
    {"menuheader", "TskDataSkinLabelControl", "menu header"},
    {"hscrollbar", "TskDataSkinScrollBarControl", "scroll bar"},
    {"vscrollbar", "TskDataSkinScrollBarControl", "scroll bar"},
    {"bothhscrollbar", "TskDataSkinScrollBarControl", "scroll bar"},
    {"treeview", "TskDataSkinTreeView", "tree view"},
    {"listview", "TskDataSkinListView", "list view"},
    {"hupdown", "TskDataSkinUpDownControl", "up-down"},
    {"vupdown", "TskDataSkinUpDownControl", "up-down"},
    {"spinedit", "TskDataSkinSpinEditControl", "spin edit"},
    {"edit", "TskDataSkinEditControl", "edit"},
    {"buttonedit", "TskDataSkinEditControl", "edit with a button"},
    {"memo", "TskDataSkinMemoControl", "memo"},
    {"listbox", "TskDataSkinListBox", "list box"},
    {"combobox", "TskDataSkinComboBox", "combo box"},
    {"slider", "TskDataSkinSlider", "slider"},
    {"bevel", "TskDataSkinBevel", "bevel"},
    {"gauge", "TskDataSkinGaugeControl", "gauge"},
    {"richedit", "TskDataSkinRichEdit", "rich edit"},
    {"mainmenubar", "TskDataSkinMainMenuBar", "menu bar"},
    {"tab", "TskDataSkinTabControl", "MDI tabs"},
};

const Named kObjects[] = {
    {"caption", "TskDataSkinCaption", "form caption"},      {"closebutton", "TskDataSkinStdButton", "cmclose"},
    {"maxbutton", "TskDataSkinStdButton", "cmmaximize"},    {"minbutton", "TskDataSkinStdButton", "cmminimize"},
    {"sysmenubutton", "TskDataSkinStdButton", "cmsysmenu"}, {"menuitem", "TskDataSkinMenuItem", "popup menus"},
};

// Goes from the fixed tables to the skin and then from the form sources to the skin, so it covers
// both the names written in the tables and those stored in the forms.
TEST_P(SkinCollectionTest, EveryNameTheProgramLooksUpIsThereWithItsKind) {
  for (const Named& n : kControls) {
    int32_t i = FData.IndexOfControl(n.name);
    // Fatal on purpose: the index is used on the next line, and a missing name gives a negative
    // one.
    ASSERT_GE(i, 0) << n.name << " (" << n.source << ")";
    EXPECT_EQ(FData.SkinControls[i]->ClassName(), n.kind) << n.name << " (" << n.source << ")";
  }
  for (const Named& n : kObjects) {
    int32_t i = FData.IndexOfObject(n.name);
    ASSERT_GE(i, 0) << n.name << " (" << n.source << ")";
    EXPECT_EQ(FData.SkinObjects[i]->ClassName(), n.kind) << n.name << " (" << n.source << ")";
  }
  // Collects the command of each standard button under its name. Looking up a button that was
  // never collected yields an empty string, which then fails the comparison instead of passing
  // unnoticed.
  std::map<std::string, std::string> commands;
  for (const auto& object : FData.SkinObjects)
    if (dynamic_cast<TskDataSkinStdButton*>(object.get()))
      commands[object->IDName] = FIni.ReadString(object->IDName, "command", "");
  EXPECT_EQ(commands["closebutton"], "cmclose");
  EXPECT_EQ(commands["maxbutton"], "cmmaximize");
  EXPECT_EQ(commands["minbutton"], "cmminimize");
  EXPECT_EQ(commands["sysmenubutton"], "cmsysmenu");
  auto* max = dynamic_cast<TskDataSkinStdButton*>(FData.SkinObjects[FData.IndexOfObject("maxbutton")].get());
  EXPECT_GT(WidthOfRect(max->RestoreRect), 0) << "the maximise button's restore look";
  for (const char* section : {"FORMINFO", "SKINCOLORS", "POPUPWINDOW", "HINTWINDOW"})
    EXPECT_TRUE(FIni.SectionExists(section)) << section;
  EXPECT_FALSE(FData.Picture.Empty());
  EXPECT_FALSE(FData.Mask.Empty()) << "every frame here is shaped by its mask";

  // The skin data names the program's own forms store.
  const std::string stored = "SkinDataName = \"";
  int names = 0;
  for (const auto& form : std::filesystem::directory_iterator(TARVOLIN_FORM_SOURCES)) {
    std::ifstream in(form.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finds each stored name by plain text search. With a match at 100, the 16 characters of the
    // search text put the start at 116; a closing quote at 121 then gives a length of 5, as for
    // "panel". The search resumes one character after the last match, so several names in one form
    // are all seen.
    for (size_t at = text.find(stored); at != std::string::npos; at = text.find(stored, at + 1)) {
      const size_t start = at + stored.size();
      const std::string name = text.substr(start, text.find('"', start) - start);
      EXPECT_GE(FData.IndexOfControl(name), 0) << name << " in " << form.path().filename();
      ++names;
    }
  }
  // Without this lower bound the loop would also pass if it matched nothing, for instance after a
  // change in how the forms write the property.
  EXPECT_GT(names, 50);
}

// Follows the names by which one description points to another: menu bar to its items and buttons,
// list box to scroll bars, combo box to list box, tabs to up-down. Each target must exist and be
// of the right class.
TEST_P(SkinCollectionTest, EveryNameInsideADescriptionResolves) {
  auto* bar = Control<TskDataSkinMainMenuBar>("mainmenubar");
  ASSERT_NE(bar, nullptr);
  struct Ref {
    std::string name;
    const char* kind;
  } objects[] = {{bar->MenuBarItemName, "TskDataSkinMainMenuBarItem"},
                 {bar->CloseButtonName, "TskDataSkinMainMenuBarButton"},
                 {bar->MaxButtonName, "TskDataSkinMainMenuBarButton"},
                 {bar->MinButtonName, "TskDataSkinMainMenuBarButton"},
                 {bar->SysMenuButtonName, "TskDataSkinMainMenuBarButton"}};
  for (const Ref& r : objects) {
    int32_t i = FData.IndexOfObject(r.name);
    ASSERT_GE(i, 0) << "menu bar names " << r.name;
    EXPECT_EQ(FData.SkinObjects[i]->ClassName(), r.kind) << r.name;
  }
  auto* list = Control<TskDataSkinListBox>("listbox");
  ASSERT_NE(list, nullptr);
  // The three names are checked separately because each may point to a different scroll bar
  // description.
  for (const std::string& name : {list->HScrollBarName, list->VScrollBarName, list->BothHScrollBarName})
    EXPECT_NE(Control<TskDataSkinScrollBarControl>(name), nullptr) << "list box names " << name;
  auto* combo = Control<TskDataSkinComboBox>("combobox");
  ASSERT_NE(combo, nullptr);
  EXPECT_NE(Control<TskDataSkinListBox>(combo->ListBoxName), nullptr) << "combo box names " << combo->ListBoxName;
  auto* tab = Control<TskDataSkinTabControl>("tab");
  ASSERT_NE(tab, nullptr);
  EXPECT_NE(Control<TskDataSkinUpDownControl>(tab->UpDown), nullptr) << "tabs name " << tab->UpDown;
}

// What a rectangle key is read against. Places are in the coordinates of the description's own
// look (its SkinRect, or the item or frame piece named); everything else is a piece of a picture.
enum class Against { Picture, SkinRect, ItemRect, FrameRect };

// Both arguments are compared case-sensitively with lower-case words, so the caller lowers the key
// first. The kind matters only for the button rectangles: "buttonrect" of an "edit" is a place
// within its look, while the same key in another kind is a piece of a picture. A key not listed
// here falls through to Picture.
Against AgainstOf(const std::string& kind, const std::string& key) {
  static const std::set<std::string> kPlaces = {"clientrect",   "captionrect", "checkimagearea", "textarea",
                                                "progressarea", "trackarea",   "itemsrect",      "textrect",
                                                "imagerect",    "buttonsarea"};
  if (kPlaces.count(key)) return Against::SkinRect;
  if (key == "itemtextrect") return Against::ItemRect;
  if (key == "frametextrect") return Against::FrameRect;
  // The buttons drawn inside a control's look.
  if ((kind == "scrollbar" || kind == "updown" || kind == "spinedit" || kind == "listbox") &&
      (key == "upbuttonrect" || key == "downbuttonrect" || key == "checkbuttonrect"))
    return Against::SkinRect;
  if ((kind == "edit" || kind == "combobox") && key == "buttonrect") return Against::SkinRect;
  return Against::Picture;
}

// Right and bottom are exclusive edges and may equal the size: in a width of 10, a right edge of
// 10 passes and 11 fails. Empty rectangles are accepted, so 0,0,0,0 passes against any size.
bool Inside(const TRect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= width && r.bottom <= height;
}

// Walks the text of the description rather than the loaded fields, so a rectangle is checked
// whichever class reads it. Each value is recognised by its number of commas and then measured
// against a picture or against the size of another rectangle of the same section.
TEST_P(SkinCollectionTest, EveryRectangleLiesInsideWhatItIsReadAgainst) {
  int checked = 0;
  for (const char* list : {"SKINCONTROLS", "SKINOBJECTS"}) {
    const bool objects = std::string(list) == "SKINOBJECTS";
    // The entries are stored under the keys "0" to count - 1, each holding a name and a kind; a
    // missing count reads as 0 and skips the list.
    for (int32_t i = 0; i < FIni.ReadInteger(list, "count", 0); ++i) {
      std::string name, kind;
      SplitSkinEntry(FIni.ReadString(list, IntToStr(i), ""), name, kind);
      // An object's normal look lies in the main picture unless it says it lies in its own.
      const int32_t index = FIni.ReadInteger(name, objects ? "activepictureindex" : "pictureindex", -1);
      // Guards the indexing on the next line. A negative index is allowed and means the main
      // picture.
      ASSERT_LT(index, static_cast<int32_t>(FData.ActivePictures.size())) << name;
      const TBitmap& own = index >= 0 ? *FData.ActivePictures[index] : FData.Picture;
      // Only "skinrect" is checked against this picture. For an object with active picture 3 and
      // no "skinrectinapicture", it is measured in the main picture and the other picture pieces
      // in picture 3; for a control both are the same picture.
      const TBitmap& normal = objects && FIni.ReadInteger(name, "skinrectinapicture", 0) != 1 ? FData.Picture : own;
      const TRect look = ReadSkinRect(FIni, name, "skinrect");
      // The order must follow the enumerators after Picture, because the lookup below uses the
      // enumerator's value less one: SkinRect (1) picks entry 0, ItemRect (2) entry 1 and
      // FrameRect (3) entry 2.
      const TRect sizes[] = {look, ReadSkinRect(FIni, name, "itemrect"), ReadSkinRect(FIni, name, "framerect")};
      TStringList keys;
      FIni.ReadSection(name, keys);
      for (int32_t k = 0; k < keys.Count(); ++k) {
        const std::string key = LowerCase(keys.Strings(k)), value = FIni.ReadString(name, key, "");
        // One comma marks a point "x,y", and only under a key ending in "point"; three commas mark
        // a rectangle under any key. Other values are passed over.
        const auto commas = std::count(value.begin(), value.end(), ',');
        if (commas == 1 && key.ends_with("point")) {
          TPoint p = ParsePointText(value);
          // Only the upper limits are tested. A point may equal the width or height, as it marks a
          // cut between pixels and not a pixel.
          EXPECT_TRUE(p.x <= WidthOfRect(look) && p.y <= HeightOfRect(look)) << name << "." << key << " = " << value;
          ++checked;
        }
        if (commas != 3) continue;
        const TRect r = ParseRectText(value);
        const Against against = AgainstOf(kind, key);
        if (against == Against::Picture) {
          const TBitmap& picture = key == "skinrect" ? normal : own;
          EXPECT_TRUE(Inside(r, picture.Width(), picture.Height())) << name << "." << key << " = " << value;
        } else {
          // Places count from the base's own corner, so only its size matters. A skin rectangle of
          // 20,30,120,60 is 100 x 30, and a client rectangle of 5,5,95,25 fits in it although it
          // doesn't overlap it in the picture.
          const TRect& base = sizes[static_cast<int>(against) - 1];
          EXPECT_TRUE(Inside(r, WidthOfRect(base), HeightOfRect(base))) << name << "." << key << " = " << value;
        }
        ++checked;
      }
    }
  }
  // Keeps the test from passing when the lists or the value format no longer yield anything to
  // check.
  EXPECT_GT(checked, 250);
  // The slider's thumbs hold the normal and the pressed look side by side.
  auto* slider = Control<TskDataSkinSlider>("slider");
  ASSERT_NE(slider, nullptr);
  // An odd width would split into unequal halves: 41 leaves 20 and 21.
  EXPECT_EQ(WidthOfRect(slider->HThumbRect) % 2, 0);
  EXPECT_EQ(WidthOfRect(slider->VThumbRect) % 2, 0);
  // The frame.
  const int32_t w = FData.Picture.Width(), h = FData.Picture.Height();
  for (const TRect& r : {FData.ClientRect, FData.CaptionRect, FData.ButtonsRect, FData.MaskRectArea})
    EXPECT_TRUE(Inside(r, w, h)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  for (const TPoint& p : {FData.LeftTopPoint, FData.RightTopPoint, FData.LeftBottomPoint, FData.RightBottomPoint})
    EXPECT_TRUE(p.x <= w && p.y <= h) << p.x << "," << p.y;
}

// Compares the indexes in the text with the pictures actually loaded, then the sizes of pictures
// that are used on top of or in place of each other.
TEST_P(SkinCollectionTest, PictureIndexesAndPictureSizesAgree) {
  const int32_t count = FIni.ReadInteger("PICTURES", "activepicturescount", 0);
  EXPECT_EQ(count, static_cast<int32_t>(FData.ActivePictures.size()));
  TStringList sections;
  FIni.ReadSections(sections);
  for (int32_t s = 0; s < sections.Count(); ++s) {
    TStringList keys;
    FIni.ReadSection(sections.Strings(s), keys);
    for (int32_t k = 0; k < keys.Count(); ++k) {
      const std::string key = LowerCase(keys.Strings(k));
      // Matching the ending catches "pictureindex", "activepictureindex" and longer keys alike, in
      // all sections.
      if (!key.ends_with("pictureindex")) continue;
      // The default of -2 lies outside the accepted range, so a key that falls back to it fails,
      // while -1 remains valid for "no picture of its own".
      const int32_t index = FIni.ReadInteger(sections.Strings(s), key, -2);
      EXPECT_TRUE(index >= -1 && index < count) << sections.Strings(s) << "." << key << " = " << index;
    }
  }
  EXPECT_EQ(FData.Mask.Width(), FData.Picture.Width());
  EXPECT_EQ(FData.Mask.Height(), FData.Picture.Height());
  // The inactive picture is optional. If present it must match the active one in size, since both
  // share the frame's points and mask; if not, the skin must ask for a computed inactive look.
  if (!FData.InactivePicture.Empty()) {
    EXPECT_EQ(FData.InactivePicture.Width(), FData.Picture.Width());
    EXPECT_EQ(FData.InactivePicture.Height(), FData.Picture.Height());
  } else {
    EXPECT_TRUE(FData.AutoRenderingInactiveImage) << "an inactive form needs a look";
  }
  auto* button = Control<TskDataSkinButtonControl>("button");
  // A negative index means the button has no glow. With a glow, the mask's index goes through
  // at(), which throws for an index out of range and so fails the test.
  if (button->GlowLayerPictureIndex >= 0) {
    const TBitmap& glow = *FData.ActivePictures[button->GlowLayerPictureIndex];
    const TBitmap& mask = *FData.ActivePictures.at(button->GlowLayerMaskPictureIndex);
    EXPECT_EQ(glow.Width(), mask.Width());
    EXPECT_EQ(glow.Height(), mask.Height());
  }
}

// A tiled piece of zero length would never end; every edge that is tiled must have a length.
TEST_P(SkinCollectionTest, EveryTiledPieceHasALength) {
  int tiled = 0;
  // The four points are the inner ends of the corners, and each edge runs between two of them.
  // With the top corners ending at x = 10 and x = 90, the top piece is 80 wide; equal values would
  // give 0 and fail. The flags say which edges are stretched, and those are skipped because they
  // aren't repeated.
  auto edges = [&](const std::string& what, const TPoint& lt, const TPoint& rt, const TPoint& lb, const TPoint& rb,
                   bool left, bool top, bool right, bool bottom) {
    if (!top) {
      EXPECT_GT(rt.x - lt.x, 0) << what << " top edge";
      ++tiled;
    }
    if (!bottom) {
      EXPECT_GT(rb.x - lb.x, 0) << what << " bottom edge";
      ++tiled;
    }
    if (!left) {
      EXPECT_GT(lb.y - lt.y, 0) << what << " left edge";
      ++tiled;
    }
    if (!right) {
      EXPECT_GT(rb.y - rt.y, 0) << what << " right edge";
      ++tiled;
    }
  };
  for (const auto& control : FData.SkinControls) {
    // Descriptions of other classes have no corner points; the cast gives nullptr for them and
    // they are skipped.
    auto* c = dynamic_cast<TskDataSkinCustomControl*>(control.get());
    // Up-downs are never cut: the control zeroes their corner points and draws the look whole.
    if (!c || WidthOfRect(c->SkinRect) == 0 || dynamic_cast<TskDataSkinUpDownControl*>(c)) continue;
    // The flags go in as left, top, right, bottom; all four are plain bools, so a swapped pair
    // would compile and test the wrong edges.
    edges(c->IDName, c->LeftTopPoint, c->RightTopPoint, c->LeftBottomPoint, c->RightBottomPoint, c->LeftStretch,
          c->TopStretch, c->RightStretch, c->BottomStretch);
  }
  edges("frame", FData.LeftTopPoint, FData.RightTopPoint, FData.LeftBottomPoint, FData.RightBottomPoint,
        FData.LeftStretch, FData.TopStretch, FData.RightStretch, FData.BottomStretch);
  EXPECT_GT(tiled, 0) << "the frame's top edge is tiled in every skin";
}

// The folder name becomes the last part of the test's name. GoogleTest accepts only letters,
// digits and underscores there and no duplicates, which limits how a skin folder may be called.
INSTANTIATE_TEST_SUITE_P(Ten, SkinCollectionTest, ::testing::ValuesIn(SkinFolders()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

namespace {

// Gives the distinct colours that the pixels really use, in ascending order. Palette entries that
// no pixel points to don't count, and two entries of the same colour count once.
std::vector<uint32_t> ColoursOf(const TDibData& dib) {
  std::set<uint32_t> colours;
  for (int32_t y = 0; y < dib.Height; ++y)
    for (int32_t x = 0; x < dib.Width; ++x) {
      const uint8_t* row = dib.Row(y);
      if (dib.BitCount == 24) {
        // A 24-bit row stores blue, green, red, so the value comes out as 0xRRGGBB.
        colours.insert(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
      } else {
        const int bits = dib.BitCount, at = x * bits;
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, pixel 3 starts at bit
        // 12: byte 1, shift 8 - 4 - 4 = 0, the low half. At 1 bit, pixel 10 is in byte 1 with a
        // shift of 5. This holds for depths of 1, 4 and 8, where a pixel never crosses a byte.
        const int index = (row[at / 8] >> (8 - bits - at % 8)) & ((1 << bits) - 1);
        // The top byte is dropped so that it can't make equal colours differ; at() throws if a
        // pixel points past the palette.
        colours.insert(dib.Colors.at(static_cast<size_t>(index)) & 0xFFFFFF);
      }
    }
  return {colours.begin(), colours.end()};
}

// Reads the files straight from the skin folders and compares the stored depth with the one the
// colour count calls for.
TEST(SkinPictures, EveryPictureIsStoredAtTheSmallestDepthThatHoldsItsColours) {
  int pictures = 0;
  for (const std::string& folder : SkinFolders())
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TARVOLIN_SKIN_SOURCES) + "/" + folder)) {
      // The comparison is case-sensitive, so a file ending in ".BMP" is not looked at.
      if (entry.path().extension() != ".bmp") continue;
      TFileStream file(entry.path().string(), fmOpenRead);
      const TDibData dib = ReadBmp(file);
      const size_t n = ColoursOf(dib).size();
      // The limits are the palette sizes 2, 16 and 256: 16 colours fit in 4 bits, 17 need 8, and
      // 257 need 24.
      const int smallest = n <= 2 ? 1 : n <= 16 ? 4 : n <= 256 ? 8 : 24;
      EXPECT_EQ(dib.BitCount, smallest) << folder << "/" << entry.path().filename() << ": " << n << " colours";
      EXPECT_FALSE(dib.TopDown);
      ++pictures;
    }
  EXPECT_GE(pictures, 70);
}

// Pixels worked out from the shapes the skins are drawn with.
TEST(SkinPictures, FrameMasksCutTheCornersTheSkinsDescribe) {
  auto white = [](TBitmap& b, int x, int y) { return b.Canvas()->Pixels(x, y) == 0xFFFFFF; };
  struct Case {
    const char* folder;
    int x, y;
    bool outside;  // white: not part of the window
  } cases[] = {
      // Calm cuts three pixels off each top corner: (0,0) (1,0) (2,0) (0,1) (1,1) (0,2).
      {"calm", 0, 0, true},
      {"calm", 2, 0, true},
      {"calm", 1, 1, true},
      {"calm", 3, 0, false},
      {"calm", 1, 2, false},
      {"calm", 197, 0, true},
      {"calm", 0, 119, false},
      // Pebble: top corners on a circle of radius 12 about (12, 12); pixel (d, d) lies outside when
      // 2 (12 - d - 0.5)^2 > 144, so d = 3 is outside (144.5) and d = 4 inside (112.5). Bottom
      // corners have the border's radius 6: (1, 118) is outside (40.5 > 36), (2, 117) inside (24.5).
      {"pebble", 0, 0, true},
      {"pebble", 3, 3, true},
      {"pebble", 4, 4, false},
      {"pebble", 12, 0, false},
      {"pebble", 196, 3, true},
      {"pebble", 195, 4, false},
      {"pebble", 1, 118, true},
      {"pebble", 2, 117, false},
  };
  // Holds each skin's mask after its first use, so the cases of one folder load the file once.
  std::map<std::string, std::unique_ptr<TBitmap>> masks;
  // The cases on the right mirror those on the left at 199 - x: 2 becomes 197, 3 becomes 196 and 4
  // becomes 195.
  for (const Case& c : cases) {
    auto& mask = masks[c.folder];
    if (!mask) {
      mask = std::make_unique<TBitmap>();
      mask->LoadFromFile(std::string(TARVOLIN_SKIN_SOURCES) + "/" + c.folder + "/mask.bmp");
    }
    EXPECT_EQ(white(*mask, c.x, c.y), c.outside) << c.folder << " " << c.x << "," << c.y;
  }
}

// Holds the skin list read from its form data.
class TListRoot : public TComponent {
 public:
  // Provides the class name under which the form text below refers to the root.
  CLASS_INFO(TListRoot, TComponent)
  using TComponent::TComponent;
};

// Reads the packed list as a form would and compares it, entry by entry, with the folders it was
// packed from.
TEST(SkinList, TheMainWindowsListHoldsTheTenSkinsInOrderUnderTheirNames) {
  // Both calls come before the reading, since the form text refers to classes by name.
  skSkinDataInitialization();
  RegisterClasses<TListRoot>();
  TListRoot root(nullptr);
  TStringList fragment;
  fragment.LoadFromFile(TARVOLIN_SKIN_PACKAGES "/skCompressedSkinList1.form");
  // The fragment describes only the list, so a root object is wrapped around it; the list then
  // becomes a component of that root and can be found by name.
  TReader::ReadRootComponent(&root, "Root : TListRoot {\n" + fragment.Text() + "}\n");
  auto* list = dynamic_cast<TskCompressedSkinList*>(root.FindComponent("skCompressedSkinList1"));
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> folders = SkinFolders();
  // Both sizes are asserted before the loop because it indexes the two lists with the same
  // counter.
  ASSERT_EQ(folders.size(), 10u);
  ASSERT_EQ(list->Skins().Count(), 10);
  std::set<std::string> names;
  for (int32_t i = 0; i < 10; ++i) {
    auto* item = list->Skins().GetItem(i);
    TMemIniFile ini(IniOf(folders[static_cast<size_t>(i)]));
    EXPECT_EQ(item->Name, "skSkin" + IntToStr(i));
    // The description in the list is checked against the source, and below against the name inside
    // the unpacked skin, so an entry that carries another skin's package fails.
    EXPECT_EQ(item->Description, ini.ReadString("VERSION", "skinname", ""));
    names.insert(item->Description);
    // A new skin data for each entry, so nothing loaded from the previous skin can satisfy the
    // check.
    TskSkinData data(nullptr);
    data.SetCompressedStoredSkin(&item->StoredSkin());
    EXPECT_EQ(data.SkinName, item->Description);
  }
  // A set drops duplicates, so ten entries here mean ten different names.
  EXPECT_EQ(names.size(), 10u);
  EXPECT_EQ(list->Skins().GetItem(0)->Description, "Calm") << "the skin of a first run";
}

}  // namespace
