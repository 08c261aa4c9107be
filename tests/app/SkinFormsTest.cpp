// The program's seven dialogs under a skin list of Calm and the reference skin: switching the
// main window's SkinIndex reaches every skinned control of every dialog, repaints it from the new
// skin and refits it. Calm's expected pixels are read from its INI text and BMP file here, not
// through the skin engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/Om.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "tests/app/ProgramForms.h"
#include "tests/app/SkinSourceFiles.h"
#include "tests/skin/ReferenceSkin.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinFormsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HovedForm) return;
    About() = CreateProgramDialogs();
    // The list: Calm, then the reference skin.
    TskSkinListItems& skins = HovedForm->skCompressedSkinList1->Skins();
    while (skins.Count() > 1) skins.Delete(skins.Count() - 1);
    reference_skin::AddToList(*HovedForm->skCompressedSkinList1, false);
    Application->ProcessMessages();
  }
  static TAboutBox*& About() {
    static TAboutBox* about = nullptr;
    return about;
  }
  static std::vector<TForm*> Dialogs() {
    return {InterferensForm2D, InterferensForm3D, SliderForm, LFDialog, LFForm, VisFilmForm, About()};
  }
  static TskSkinData* Data() { return HovedForm->skSkinData1; }
  // Under Calm, the first pixel of each skinned button, panel and spin edit is that of its look
  // (a button's normal, hot, focused or disabled one: the player's Stop is disabled), and the slider's thumb shows its
  // normal picture: its centre pixel is the picture's at the same offset from the thumb rectangle's origin.
  static void CalmCornersShow() {
    const std::string ini = TARVOLIN_SKIN_SOURCES "/calm/calm.ini";
    const std::string bmp = TARVOLIN_SKIN_SOURCES "/calm/controls.bmp";  // picture 0 of every look here
    auto corner = [&](const char* section, const char* key) {
      const auto [x, y] = IniRectOrigin(ini, section, key);
      return BmpPixel(bmp, x, y);
    };
    const auto [tx, ty] = IniRectOrigin(ini, "slider", "hthumbrect");
    int32_t checked = 0;
    for (TForm* dialog : Dialogs()) {
      std::vector<TComponent*> all;
      Collect(dialog, all);
      for (TComponent* component : all) {
        SCOPED_TRACE(std::string("Calm ") + dialog->Name() + "." + component->Name());
        auto* control = dynamic_cast<TskSkinControl*>(component);
        if (!control || control->SkinData() != Data()) continue;
        const std::string& name = control->SkinDataName();
        if (name == "button") {
          const uint32_t pixel = FramePixel(control, 0, 0);
          EXPECT_TRUE(pixel == corner("button", "skinrect") || pixel == corner("button", "activeskinrect") ||
                      pixel == corner("button", "focusedskinrect") || pixel == corner("button", "disabledskinrect"))
              << std::hex << pixel;
        } else if (name == "panel" || name == "spinedit") {
          EXPECT_EQ(FramePixel(control, 0, 0), corner(name.c_str(), "skinrect"));
        } else if (auto* slider = dynamic_cast<TskSkinSlider*>(control)) {
          const TRect t = slider->ThumbRect();
          const int dx = (t.right - t.left) / 2, dy = (t.bottom - t.top) / 2;
          EXPECT_EQ(FramePixel(slider, t.left + dx, t.top + dy), BmpPixel(bmp, tx + dx, ty + dy));
        } else {
          continue;
        }
        ++checked;
      }
    }
    // 13 buttons, 8 panels, 4 spin edits, 3 sliders.
    EXPECT_EQ(checked, 28);
  }
  void ChangeSkin(int32_t index) {
    Data()->SetSkinIndex(index);
    Application->ProcessMessages();
  }
};

}  // namespace

// Under each skin every skinned control of the seven dialogs holds the description its name
// finds in that skin; every edit is as high as that skin's edit look (Calm 119 - 98 = 21, the
// reference 20) and its top-left pixel is the look's first pixel: Calm's from controls.bmp at
// its skinrect's origin, the reference's 404080. Back to Calm, all is as before.
TEST_F(SkinFormsTest, SwitchingTheSkinRepaintsAndRefitsEveryDialogsControls) {
  const std::string calm = TARVOLIN_SKIN_SOURCES "/calm/";
  const auto [ex, ey] = IniRectOrigin(calm + "calm.ini", "edit", "skinrect");
  ASSERT_GE(ex, 0);
  struct Case {
    int32_t Index;
    const char* Skin;
    int32_t EditHeight;
    uint32_t EditCorner;
  };
  const Case cases[] = {{1, "Reference", 20, 0x404080},
                        {0, "Calm", 21, BmpPixel(calm + "controls.bmp", ex, ey)},
                        {1, "Reference", 20, 0x404080}};
  for (TForm* dialog : Dialogs()) dialog->Show();
  for (const Case& c : cases) {
    ChangeSkin(c.Index);
    ASSERT_EQ(Data()->SkinName, c.Skin);
    int32_t edits = 0, controls = 0;
    for (TForm* dialog : Dialogs()) {
      std::vector<TComponent*> all;
      Collect(dialog, all);
      for (TComponent* component : all) {
        SCOPED_TRACE(std::string(c.Skin) + " " + dialog->Name() + "." + component->Name());
        if (auto* control = dynamic_cast<TskSkinControl*>(component); control && control->SkinData() == Data()) {
          ++controls;
          EXPECT_EQ(control->SkinIndex(), Data()->IndexOfControl(control->SkinDataName()));
          EXPECT_NE(control->SkinIndex(), -1);
        }
        if (auto* edit = dynamic_cast<TskSkinEdit*>(component); edit && edit->SkinData() == Data()) {
          ++edits;
          EXPECT_EQ(edit->SkinIndex(), Data()->IndexOfControl("edit"));
          EXPECT_EQ(edit->Height(), c.EditHeight);
          EXPECT_EQ(FramePixel(edit, 0, 0), c.EditCorner);
        }
      }
    }
    if (c.Index == 0) CalmCornersShow();
    // Four edits in the 2D dialog, three in the 3D one, four in the animation dialog, two in the maker.
    EXPECT_EQ(edits, 13);
    EXPECT_GT(controls, 30);
  }
  for (TForm* dialog : Dialogs()) dialog->Hide();
  ChangeSkin(0);
}
