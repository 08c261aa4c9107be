/*
 * Checks the Calm skin from three sides: the names and classes the skin code looks up, the
 * rectangles in its description, and the packed forms built from it. The fixture reads calm.ini
 * twice, once packed into a stored skin that fills the skin data and once as plain ini text, so a
 * test can set the loaded pictures beside the raw keys. The list test works without the fixture
 * and goes through the component reader, where a reference between two components triggers the
 * loading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skSkinData.h"

namespace {

std::string CalmFolder() { return TARVOLIN_SKIN_SOURCES "/calm/"; }

class CalmSkinTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests use FData and FIni
  // without checking them again. The stored skin has to be loaded before it is handed to FData,
  // since the next assertion expects that hand-over alone to have filled the skin data.
  void SetUp() override {
    ASSERT_TRUE(FStored.LoadFromSkinFile(CalmFolder() + "calm.ini"));
    FData.SetCompressedStoredSkin(&FStored);
    ASSERT_FALSE(FData.SkinEmpty);
    TStringList lines;
    lines.LoadFromFile(CalmFolder() + "calm.ini");
    FIni.SetStrings(lines);
  }
  // Declared before FData, which is given its address: members are destroyed in reverse order, so
  // the stored skin outlives the skin data.
  TskCompressedStoredSkin FStored{nullptr};
  TskSkinData FData{nullptr};
  TMemIniFile FIni;
};

TEST_F(CalmSkinTest, EveryNameTheControlsAndWindowsLookUpIsThereWithItsKind) {
  struct Case {
    const char* name;
    const char* kind;
  } controls[] = {
      {"button", "TskDataSkinButtonControl"},
      {"resizebutton", "TskDataSkinButtonControl"},
      {"toolbutton", "TskDataSkinButtonControl"},
      {"resizetoolbutton", "TskDataSkinButtonControl"},
      {"bigtoolbutton", "TskDataSkinButtonControl"},
      {"menuitembutton", "TskDataSkinButtonControl"},
      {"officequickbutton", "TskDataSkinButtonControl"},
      {"editbutton", "TskDataSkinButtonControl"},
      {"combobutton", "TskDataSkinButtonControl"},
      {"toolmenubutton", "TskDataSkinMenuButtonControl"},
      {"panel", "TskDataSkinPanelControl"},
      {"toolpanel", "TskDataSkinPanelControl"},
      {"resizetoolpanel", "TskDataSkinPanelControl"},
      {"statusbar", "TskDataSkinPanelControl"},
      {"label", "TskDataSkinLabelControl"},
      {"menuheader", "TskDataSkinLabelControl"},
      {"stdlabel", "TskDataSkinStdLabelControl"},
      {"checkbox", "TskDataSkinCheckRadioControl"},
      {"radiobox", "TskDataSkinCheckRadioControl"},
      {"edit", "TskDataSkinEditControl"},
      {"buttonedit", "TskDataSkinEditControl"},
      {"memo", "TskDataSkinMemoControl"},
      {"spinedit", "TskDataSkinSpinEditControl"},
      {"hupdown", "TskDataSkinUpDownControl"},
      {"vupdown", "TskDataSkinUpDownControl"},
      {"hscrollbar", "TskDataSkinScrollBarControl"},
      {"vscrollbar", "TskDataSkinScrollBarControl"},
      {"bothhscrollbar", "TskDataSkinScrollBarControl"},
      {"listbox", "TskDataSkinListBox"},
      {"combobox", "TskDataSkinComboBox"},
      {"treeview", "TskDataSkinTreeView"},
      {"listview", "TskDataSkinListView"},
      {"richedit", "TskDataSkinRichEdit"},
      {"bevel", "TskDataSkinBevel"},
      {"slider", "TskDataSkinSlider"},
      {"gauge", "TskDataSkinGaugeControl"},
      {"tab", "TskDataSkinTabControl"},
      {"mainmenubar", "TskDataSkinMainMenuBar"},
  };
  for (const Case& c : controls) {
    int32_t i = FData.IndexOfControl(c.name);
    // Stops the test on a missing name, because the index is used on SkinControls in the next
    // line.
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(FData.SkinControls[i]->ClassName(), c.kind) << c.name;
  }
  Case objects[] = {
      {"caption", "TskDataSkinCaption"},
      {"closebutton", "TskDataSkinStdButton"},
      {"maxbutton", "TskDataSkinStdButton"},
      {"minbutton", "TskDataSkinStdButton"},
      {"sysmenubutton", "TskDataSkinStdButton"},
      {"menuitem", "TskDataSkinMenuItem"},
      {"mainmenubaritem", "TskDataSkinMainMenuBarItem"},
      {"mdiclosebutton", "TskDataSkinMainMenuBarButton"},
  };
  for (const Case& c : objects) {
    int32_t i = FData.IndexOfObject(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(FData.SkinObjects[i]->ClassName(), c.kind) << c.name;
  }
  // The menu bar names objects that exist.
  auto* bar = dynamic_cast<TskDataSkinMainMenuBar*>(FData.SkinControls[FData.IndexOfControl("mainmenubar")].get());
  for (const std::string& name :
       {bar->MenuBarItemName, bar->CloseButtonName, bar->MaxButtonName, bar->MinButtonName, bar->SysMenuButtonName})
    EXPECT_GE(FData.IndexOfObject(name), 0) << name;
  EXPECT_EQ(FData.SkinName, "Calm");
  EXPECT_EQ(FData.ActivePictures.size(), 4u);
  EXPECT_FALSE(FData.InactivePicture.Empty());
  EXPECT_NE(FData.SkinColors.BtnFace, clBtnFace);
}

// Rectangles that lie inside the description's own look rather than in a picture.
bool IsRelative(const std::string& key) {
  // The lookup is case-sensitive: a key of this list written with a capital would be missed and
  // measured against the whole picture instead of the look.
  static const std::set<std::string> kRelative = {"clientrect",     "textrect",      "captionrect",  "itemtextrect",
                                                  "checkimagearea", "textarea",      "progressarea", "trackarea",
                                                  "itemsrect",      "frametextrect", "buttonsarea",  "imagerect"};
  return kRelative.count(key) > 0;
}

// Right and bottom are exclusive, so they may equal the size: 0, 0, 4, 3 fits a 4 x 3 picture, and
// so does an empty rectangle such as 4, 3, 4, 3. A reversed rectangle fails.
bool Inside(const TRect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= width && r.bottom <= height;
}

TEST_F(CalmSkinTest, EveryRectangleLiesInsideItsPicture) {
  int checked = 0;
  for (const char* list : {"SKINCONTROLS", "SKINOBJECTS"}) {
    bool objects = std::string(list) == "SKINOBJECTS";
    for (int32_t i = 0; i < FIni.ReadInteger(list, "count", 0); ++i) {
      std::string name, type;
      SplitSkinEntry(FIni.ReadString(list, IntToStr(i), ""), name, type);
      // Objects keep their looks in their own picture or, without one, in the main picture.
      int32_t index =
          objects ? FIni.ReadInteger(name, "activepictureindex", -1) : FIni.ReadInteger(name, "pictureindex", -1);
      const TBitmap& picture = index >= 0 ? *FData.ActivePictures.at(index) : FData.Picture;
      // Only the size of the look matters for relative keys: a skinrect of 10, 20, 40, 50 lets a
      // textrect reach at most 30, 30.
      TRect look = ReadSkinRect(FIni, name, "skinrect");
      TStringList keys;
      FIni.ReadSection(name, keys);
      for (int32_t k = 0; k < keys.Count(); ++k) {
        std::string key = keys.Strings(k);
        std::string value = FIni.ReadString(name, key, "");
        // A value with exactly three commas counts as a rectangle, whatever its key, so a new
        // rectangle key is covered without a change here unless it is relative.
        if (std::count(value.begin(), value.end(), ',') != 3) continue;
        TRect r = ParseRectText(value);
        if (IsRelative(key))
          EXPECT_TRUE(Inside(r, look.right - look.left, look.bottom - look.top)) << name << "." << key;
        else
          EXPECT_TRUE(Inside(r, picture.Width(), picture.Height())) << name << "." << key << " = " << value;
        ++checked;
      }
    }
  }
  // The loops would pass without a single check if both lists came back empty; the minimum count
  // makes that a failure.
  EXPECT_GT(checked, 150);
  EXPECT_TRUE(Inside(FData.ClientRect, FData.Picture.Width(), FData.Picture.Height()));
  EXPECT_TRUE(Inside(FData.CaptionRect, FData.Picture.Width(), FData.Picture.Height()));
  EXPECT_EQ(FData.Mask.Width(), FData.Picture.Width());
  EXPECT_EQ(FData.InactivePicture.Height(), FData.Picture.Height());
}

// Equal bytes are demanded, not just equal contents, so packing the same folder has to give the
// same result each time. The sizes are asserted first, since memcmp would read past the end of a
// shorter stream.
TEST_F(CalmSkinTest, TheBuiltPackageIsTheSkinFolderPacked) {
  TskCompressedStoredSkin built(nullptr);
  built.LoadFromCompressedFile(TARVOLIN_SKIN_PACKAGES "/calm.skn");
  ASSERT_FALSE(built.IsEmpty());
  TMemoryStream& a = built.CompressedStream();
  TMemoryStream& b = FStored.CompressedStream();
  ASSERT_EQ(a.Size(), b.Size());
  EXPECT_EQ(std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.Size())), 0);
}

}  // namespace

namespace {

class TSkinListRoot : public TComponent {
 public:
  CLASS_INFO(TSkinListRoot, TComponent)
  using TComponent::TComponent;
};

// Reads a skin list's form data, with a skin source that refers to it, into the root.
void ReadSkinList(TSkinListRoot& root, const std::string& fileName) {
  skSkinDataInitialization();
  RegisterClasses<TSkinListRoot>();
  TStringList fragment;
  fragment.LoadFromFile(fileName);
  // The fragment is wrapped in a root object here. The skin data is added after it and names the
  // list as skCompressedSkinList1, so the fragment has to define a component of that name.
  TReader::ReadRootComponent(&root, "Root : TSkinListRoot {\n" + fragment.Text() +
                                        "  skSkinData1 : TskSkinData { SkinList = &skCompressedSkinList1 }\n}\n");
}

TEST(CalmSkinList, TheBuiltSkinListFormDataLoadsTheCalmSkinAsItsFirstItem) {
  TSkinListRoot root(nullptr);
  ReadSkinList(root, TARVOLIN_SKIN_PACKAGES "/skCompressedSkinList1.form");
  auto* list = dynamic_cast<TskCompressedSkinList*>(root.FindComponent("skCompressedSkinList1"));
  auto* data = dynamic_cast<TskSkinData*>(root.FindComponent("skSkinData1"));
  // Fatal checks, because both pointers are dereferenced below; the cast gives null for a missing
  // component and for one of another class.
  ASSERT_NE(list, nullptr);
  ASSERT_NE(data, nullptr);
  ASSERT_GE(list->Skins().Count(), 1);
  EXPECT_EQ(list->Skins().GetItem(0)->Name, "skSkin0");
  EXPECT_EQ(list->Skins().GetItem(0)->Description, "Calm");
  EXPECT_EQ(list->Skins().GetItem(0)->CompressedFileName(), "calm.skn");
  // Reading the reference to the list loads its first skin.
  EXPECT_FALSE(data->SkinEmpty);
  EXPECT_EQ(data->SkinName, "Calm");
  EXPECT_NE(data->IndexOfControl("button"), -1);
}

}  // namespace
