// The program's dialogs under each of the ten skins compiled into the main window, in the order
// of its skin list: what one skin sets does not outlive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "tests/app/ProgramForms.h"

namespace {

// The skin list's order: its folder under the skin sources and the name its INI text gives.
struct TListedSkin {
  const char* Folder;
  const char* Name;
};
constexpr TListedSkin kSkins[] = {{"calm", "Calm"},   {"night", "Night"},  {"beacon", "Beacon"}, {"paper", "Paper"},
                                  {"slate", "Slate"}, {"glass", "Glass"},  {"linen", "Linen"},   {"pebble", "Pebble"},
                                  {"ember", "Ember"}, {"meadow", "Meadow"}};
constexpr int32_t kSkinCount = static_cast<int32_t>(std::size(kSkins));

// Visits of n places in which every place follows every other exactly once: a round through all
// n (n - 1) ordered pairs, found by Hierholzer's walk through the complete directed graph. It
// starts and ends at 0.
std::vector<int32_t> EveryOrderedPairOnce(int32_t n) {
  std::vector<int32_t> next(static_cast<size_t>(n), 0), path{0}, round;
  while (!path.empty()) {
    const int32_t at = path.back();
    int32_t& to = next[static_cast<size_t>(at)];
    if (to == at) ++to;
    if (to < n) {
      path.push_back(to++);
    } else {
      round.push_back(at);
      path.pop_back();
    }
  }
  std::reverse(round.begin(), round.end());
  return round;
}

std::string Text(const TRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

class DialogSkinsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HovedForm) return;
    About() = CreateProgramDialogs();
    Application->ProcessMessages();
  }
  static TAboutBox*& About() {
    static TAboutBox* about = nullptr;
    return about;
  }
  static TskSkinData* Data() { return HovedForm->skSkinData1; }
  static void ChangeSkin(int32_t index) {
    Data()->SetSkinIndex(index);
    Application->ProcessMessages();
    ASSERT_EQ(Data()->SkinName, kSkins[index].Name);
  }
  static std::array<TRect, 3> LabelRects(const TSliderForm& form) {
    return {form.skSkinStdLabel1->BoundsRect(), form.skSkinStdLabel2->BoundsRect(), form.skSkinStdLabel3->BoundsRect()};
  }
};

}  // namespace

// "Phase of Source 1 (0 - 360):" wraps in its label's 104 pixels, and a label takes the width of
// its widest line, which each skin's font (Arial 14, Tahoma 14, Times New Roman 15) makes
// another. Whichever skin came before, the labels of Change Parameters stand where a dialog made
// afresh in the skin puts them. The visits pass from every skin to every other once: 91 of them.
TEST_F(DialogSkinsTest, ChangeParametersLabelsDoNotKeepWhatAnEarlierSkinLaidOut) {
  std::vector<std::array<TRect, 3>> fresh;
  for (int32_t skin = 0; skin < kSkinCount; ++skin) {
    ChangeSkin(skin);
    auto* form = TCustomForm::Create<TSliderForm>(HovedForm);
    fresh.push_back(LabelRects(*form));
    delete form;
  }
  int32_t before = kSkinCount - 1;
  for (int32_t skin : EveryOrderedPairOnce(kSkinCount)) {
    ChangeSkin(skin);
    const std::array<TRect, 3> shown = LabelRects(*SliderForm);
    for (size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(Text(shown[i]), Text(fresh[static_cast<size_t>(skin)][i]))
          << "label " << i + 1 << " in " << kSkins[skin].Name << " after " << kSkins[before].Name;
    before = skin;
  }
}
