// The program's dialogs under each of the ten skins compiled into the main window, in the order
// of its skin list: what one skin sets does not outlive it, and every number field and combo box
// can be read.
// Expected colours come from the skins' INI texts and pictures, read here without the skin engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "platform/user/UserInput.h"
#include "skin/skDialogs.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "skin/skSkinShellCtrls.h"
#include "tests/app/ModalScript.h"
#include "tests/app/ProgramForms.h"
#include "tests/app/SkinSourceFiles.h"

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

std::string SkinFile(int32_t skin, const std::string& file) {
  return std::string(TARVOLIN_SKIN_SOURCES "/") + kSkins[skin].Folder + "/" + file;
}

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

// ---- colours as 0xRRGGBB

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// The relative luminance of the web's accessibility rules, and their contrast ratio of two
// colours: 1 for equal colours, 21 for black on white; text of normal size wants 4.5.
double Luminance(uint32_t rgb) {
  auto linear = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(Channel(rgb, 16)) + 0.7152 * linear(Channel(rgb, 8)) + 0.0722 * linear(Channel(rgb, 0));
}
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

// A skin INI colour (the platform's 0x00BBGGRR) as 0xRRGGBB.
uint32_t IniColour(const std::string& ini, const std::string& section, const std::string& key) {
  const auto bgr = static_cast<uint32_t>(std::stoul(IniValue(ini, section, key)));
  return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}
TRect IniRect(const std::string& ini, const std::string& section, const std::string& key) {
  TRect r{};
  std::sscanf(IniValue(ini, section, key).c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

// What a window shows in the columns `left` to `right` of its client area: the colour most of the
// pixels of the rows `groundRows` have (the ground) and the pixel of the rows `inkRows` farthest
// from it (the ink of the text drawn over it). Rows are half-open ranges.
struct TShownText {
  uint32_t Ground = 0, Ink = 0;
};
using TRows = std::pair<int, int>;
TShownText ShownText(TWinControl* control, int left, int right, TRows groundRows, TRows inkRows) {
  HWND h = control->Handle();
  RedrawWindow(GetAncestor(h, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  HDC dc = GetDC(h);
  auto pixel = [dc](int x, int y) {
    const COLORREF c = GetPixel(dc, x, y);
    return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  };
  std::map<uint32_t, int> counts;
  for (int y = groundRows.first; y < groundRows.second; ++y)
    for (int x = left; x < right; ++x) ++counts[pixel(x, y)];
  TShownText shown;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, shown.Ground = colour;
  shown.Ink = shown.Ground;
  for (int y = inkRows.first; y < inkRows.second; ++y)
    for (int x = left; x < right; ++x)
      if (Distance(pixel(x, y), shown.Ground) > Distance(shown.Ink, shown.Ground)) shown.Ink = pixel(x, y);
  ReleaseDC(h, dc);
  return shown;
}
// The same over the whole client area.
TShownText ShownText(TWinControl* control) {
  RECT client;
  GetClientRect(control->Handle(), &client);
  return ShownText(control, client.left, client.right, {client.top, client.bottom}, {client.top, client.bottom});
}

// Expects `field` to show its text on the skin's field of the description `section`: over the
// picture's pixel at the middle of the description's client rectangle within its skin rectangle
// (the active one when `active`), in its font colour (the active one when `active`). Those two
// colours, read from the skin, are at least 4.5 to 1 apart; the ink shown stands out from the
// ground shown by at least 3 to 1 and lies nearer the font colour than the ground.
void ExpectTheSkinsFieldColours(int32_t skin, const std::string& section, bool active, TWinControl* field) {
  const std::string ini = SkinFile(skin, std::string(kSkins[skin].Folder) + ".ini");
  ASSERT_EQ(IniValue(ini, section, "pictureindex"), "0");
  const TRect look = IniRect(ini, section, active ? "activeskinrect" : "skinrect");
  const TRect client = IniRect(ini, section, "clientrect");
  const uint32_t ground = BmpPixel(SkinFile(skin, "controls.bmp"), look.left + (client.left + client.right) / 2,
                                   look.top + (client.top + client.bottom) / 2);
  const uint32_t ink = IniColour(ini, section, active ? "activefontcolor" : "fontcolor");
  ASSERT_GE(Contrast(ink, ground), 4.5);
  const TShownText shown = ShownText(field);
  EXPECT_EQ(shown.Ground, ground) << std::hex << shown.Ground << " for " << ground;
  EXPECT_GE(Contrast(shown.Ink, shown.Ground), 3.0) << std::hex << shown.Ink << " on " << shown.Ground;
  EXPECT_LT(Distance(shown.Ink, ink), Distance(shown.Ink, shown.Ground)) << std::hex << shown.Ink;
}

// Every component each of the dialogs owns, with its dialog.
std::vector<std::pair<TForm*, TComponent*>> DialogComponents(const std::vector<TForm*>& dialogs) {
  std::vector<std::pair<TForm*, TComponent*>> pairs;
  for (TForm* dialog : dialogs) {
    std::vector<TComponent*> all;
    Collect(dialog, all);
    for (TComponent* component : all) pairs.emplace_back(dialog, component);
  }
  return pairs;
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

// In every skin each edit and spin box of the dialogs shows its number over the ground of the
// skin's field (the picture's pixel at the middle of the description's client rectangle) in the
// skin's font colour, normal or active as the box has the focus or not. Those two colours, read
// from the skin, are at least 4.5 to 1 apart; the ink shown stands out from the ground shown by
// at least 3 to 1 and lies nearer the font colour than the ground.
TEST_F(DialogSkinsTest, EveryEditAndSpinBoxShowsItsNumberInTheSkinsColours) {
  const std::vector<TForm*> dialogs{InterferensForm2D, InterferensForm3D, SliderForm, LFDialog, LFForm, VisFilmForm};
  for (TForm* dialog : dialogs) dialog->Show();
  for (int32_t skin = 0; skin < kSkinCount; ++skin) {
    ChangeSkin(skin);
    int32_t boxes = 0;
    for (const auto& [dialog, component] : DialogComponents(dialogs)) {
      auto* edit = dynamic_cast<TskSkinEdit*>(component);
      auto* spin = dynamic_cast<TskSkinSpinEdit*>(component);
      if (!(edit && edit->SkinData() == Data()) && !(spin && spin->SkinData() == Data())) continue;
      SCOPED_TRACE(std::string(kSkins[skin].Name) + " " + dialog->Name() + "." + component->Name());
      ++boxes;
      TWinControl* field = edit ? static_cast<TWinControl*>(edit) : spin->InnerEdit();
      ExpectTheSkinsFieldColours(skin, edit ? edit->SkinDataName : spin->SkinDataName(), field->Focused(), field);
    }
    // Four edits in the 2D dialog, three in the 3D one, four in the animation dialog, two in the
    // maker; three spin boxes in Change Parameters, one in the player.
    EXPECT_EQ(boxes, 17);
  }
  for (TForm* dialog : dialogs) dialog->Hide();
  ChangeSkin(0);
}

// Each of the main window's four file dialogs, as the program opens it, in every skin: its
// look-in box and its file-type box show the chosen item over the skin's item strip for the
// box's state (the picture's pixel at the middle of the description's item text rectangle
// within the state's item rectangle) in the skin's font colour for that state: at rest the item
// rectangle and the font colour; with the pointer over the box the active item rectangle and
// the active font colour; focused the focus item rectangle and the focus font colour.
// Every skin's box is 21 high, its client (2,2,44,19) and its item strips 18 high with the item
// text rectangle (3,0,45,18): the strip lies from the text area's top, its middle row 9 is row
// 11 of the box, and the text lies within four rows of it. The look-in box shows the folder's
// 16-pixel shell icon and 4 pixels before its text; the text is looked for from there on.
// At rest and under the pointer the two colours, read from the skin, are at least 4.5 to 1
// apart, and the ink shown stands out from the ground shown by at least 3 to 1. The focused
// look is the skins' look of a selected row (the same strip and colour as a list's); that its
// colours follow the skin is checked, not how far apart the skin made them.
TEST_F(DialogSkinsTest, EveryComboBoxOfTheFileDialogsShowsItsItemInTheSkinsColours) {
  struct TState {
    const char* Name;
    const char* Look;
    const char* Font;
    bool Contrast;
  };
  const TState states[] = {{"at rest", "itemrect", "fontcolor", true},
                           {"under the pointer", "activeitemrect", "activefontcolor", true},
                           {"focused", "focusitemrect", "focusfontcolor", false}};
  TskSkinOpenDialog* const dialogs[] = {HovedForm->AapneFilmDialog, HovedForm->ApneOppgaveDialog,
                                        HovedForm->LagreDialog, HovedForm->LagrePdfDialog};
  const POINT away{0, 0};
  for (int32_t skin = 0; skin < kSkinCount; ++skin) {
    ChangeSkin(skin);
    const std::string ini = SkinFile(skin, std::string(kSkins[skin].Folder) + ".ini");
    ASSERT_EQ(IniValue(ini, "combobox", "pictureindex"), "0");
    const TRect text = IniRect(ini, "combobox", "itemtextrect");
    int32_t boxes = 0;
    for (TskSkinOpenDialog* dialog : dialogs) {
      TScript script;
      script.Then([&] { return dialog->RunningForm() && dialog->RunningForm()->Visible(); },
                  [&] {
                    TskOpenDlgForm* form = dialog->RunningForm();
                    const std::pair<TskSkinCustomComboBox*, int> combos[] = {{form->FolderCombo(), 16 + 4},
                                                                             {form->FilterCombo(), 0}};
                    for (const auto& [combo, textStart] : combos) {
                      for (const TState& state : states) {
                        SCOPED_TRACE(std::string(kSkins[skin].Name) + " " + form->Caption() + " " + combo->Name() +
                                     " " + state.Name);
                        ++boxes;
                        const TRect area = combo->TextArea();
                        const POINT middle = {area.left + WidthOfRect(area) / 2, area.top + HeightOfRect(area) / 2};
                        if (state.Look == std::string("activeitemrect")) {
                          POINT p = middle;
                          ClientToScreen(combo->Handle(), &p);
                          DeliverMouseInput(p, TMouseInput::Move);
                        } else {
                          DeliverMouseInput(away, TMouseInput::Move);
                        }
                        if (state.Look == std::string("focusitemrect")) combo->SetFocus();
                        Application->ProcessMessages();
                        const TRect look = IniRect(ini, "combobox", state.Look);
                        const uint32_t ground =
                            BmpPixel(SkinFile(skin, "controls.bmp"), look.left + (text.left + text.right) / 2,
                                     look.top + (text.top + text.bottom) / 2);
                        const uint32_t ink = IniColour(ini, "combobox", state.Font);
                        if (state.Contrast) {
                          ASSERT_GE(Contrast(ink, ground), 4.5);
                        }
                        const int row = area.top + (text.top + text.bottom) / 2;
                        const TShownText shown = ShownText(combo, area.left + text.left + textStart, area.right - 2,
                                                           {row, row + 1}, {row - 4, row + 5});
                        EXPECT_EQ(shown.Ground, ground) << std::hex << shown.Ground << " for " << ground;
                        if (state.Contrast) {
                          EXPECT_GE(Contrast(shown.Ink, shown.Ground), 3.0)
                              << std::hex << shown.Ink << " on " << shown.Ground;
                        }
                        EXPECT_LT(Distance(shown.Ink, ink), Distance(shown.Ink, shown.Ground)) << std::hex << shown.Ink;
                      }
                    }
                    DeliverMouseInput(away, TMouseInput::Move);
                    form->CancelButton()->ButtonClick();
                  });
      EXPECT_FALSE(dialog->Execute());
      EXPECT_TRUE(script.Done());
    }
    // Two boxes in each of the four dialogs, in three states each.
    EXPECT_EQ(boxes, 24);
  }
  ChangeSkin(0);
}

// A combo box whose item can be typed keeps its text in an inner edit, which in every skin lies
// on the skin's field like a number. The program's dialogs show only fixed combo boxes, so each
// of the dialogs gets an editable one (84 x 21) in a strip of 29 rows added below its controls,
// and every editable combo box of the dialogs is read at rest and focused. Its ground is the
// combo box's picture at the middle of the description's client rectangle within its skin
// rectangle, the active skin rectangle while the edit has the focus; its ink is the font colour,
// the active one while focused.
TEST_F(DialogSkinsTest, EveryEditableComboBoxShowsItsTextOnTheSkinsField) {
  const std::vector<TForm*> dialogs{InterferensForm2D, InterferensForm3D, SliderForm, LFDialog, LFForm, VisFilmForm};
  std::vector<int32_t> heights;
  std::vector<TskSkinComboBox*> added;
  for (TForm* dialog : dialogs) {
    dialog->Show();
    heights.push_back(dialog->ClientHeight());
    dialog->SetClientHeight(dialog->ClientHeight() + 29);
    auto* combo = new TskSkinComboBox(dialog);
    combo->SetParent(dialog);
    combo->SetBounds(8, heights.back() + 4, 84, 21);
    combo->Items()->Add("JPEG");
    combo->SetStyle(skcbEditStyle);
    combo->SetItemIndex(0);
    combo->SetSkinData(Data());
    added.push_back(combo);
  }
  for (int32_t skin = 0; skin < kSkinCount; ++skin) {
    ChangeSkin(skin);
    int32_t boxes = 0;
    for (const auto& [dialog, component] : DialogComponents(dialogs)) {
      auto* combo = dynamic_cast<TskSkinCustomComboBox*>(component);
      if (!combo || !combo->InnerEdit() || combo->SkinData() != Data()) continue;
      ++boxes;
      TskCustomEdit* edit = combo->InnerEdit();
      for (const bool focused : {false, true}) {
        SCOPED_TRACE(std::string(kSkins[skin].Name) + " " + dialog->Name() + (focused ? " focused" : " at rest"));
        if (focused) {
          edit->SetFocus();
          edit->SetSelLength(0);
        } else {
          dialog->SelectNext(edit, true, true);
        }
        Application->ProcessMessages();
        ASSERT_EQ(edit->Focused(), focused);
        ExpectTheSkinsFieldColours(skin, "combobox", focused, edit);
      }
    }
    EXPECT_EQ(boxes, static_cast<int32_t>(dialogs.size()));
  }
  for (size_t i = 0; i < dialogs.size(); ++i) {
    delete added[i];
    dialogs[i]->SetClientHeight(heights[i]);
    dialogs[i]->Hide();
  }
  ChangeSkin(0);
}
