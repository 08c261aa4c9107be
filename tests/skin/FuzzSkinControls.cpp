// Reads any bytes as the text of a skin over the reference skin's pictures and paints skinned
// controls from it at sizes the input picks (0, negative, 600 or small): no description,
// however wrong its kind or numbers, may fault, hang or read outside a picture. Built twice: as
// fuzz_skin_controls, every control of the dialogs; as fuzz_skin_views (TARVOLIN_FUZZ_VIEWS),
// the tool bar, the list and combo boxes with their lists, and the report and tree views with
// their bars and header. Each input paints one half, so that it stays well inside the time one
// input may take.
// The first two bytes choose the sizes (the first also the combo box's look), the rest is the
// skin's INI text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/classlib/Forms.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "tests/skin/ReferenceSkin.h"

namespace {

// The large side is taller than any skin picture (531 px), yet leaves the score of controls painted
// several times each well inside the time one input may take (at 2048, a strip 4 px wide took
// 0.7 s alone; at 1024, a skin of four pictures took 0.7-1.0 s, and 0.57 s at 600).
constexpr int32_t kLarge = 600;

#ifdef TARVOLIN_FUZZ_VIEWS
constexpr bool kViews = true;
#else
constexpr bool kViews = false;
#endif

int32_t SizeOf(uint8_t b, bool large) {
  switch (b % 4) {
    case 0:
      return 0;
    case 1:
      return -7;
    case 2:
      return large ? kLarge : 30;
    default:
      return 1 + b % 97;
  }
}

template <typename T>
void PaintOne(TForm* form, TskSkinData* data, int32_t w, int32_t h) {
  auto* control = new T(form);
  control->SetParent(form);
  control->SetSkinData(data);
  control->SetBounds(0, 0, w, h);
  control->Repaint();
  data->SetSkinIndex(-1);
  data->SetSkinIndex(0);
  control->Repaint();
  delete control;
}

void PaintControls(TForm* form, TskSkinData* skin, int32_t w, int32_t h) {
  PaintOne<TskSkinButton>(form, skin, w, h);
  PaintOne<TskSkinPanel>(form, skin, w, h);
  PaintOne<TskSkinCheckRadioBox>(form, skin, w, h);
  PaintOne<TskSkinEdit>(form, skin, w, h);
  // The edit with its push button, once with the skin's size and once scaled both ways (the
  // button then comes from a button description).
  for (bool skinFont : {true, false}) {
    auto* edit = new TskSkinEdit(form);
    edit->SkinDataName = "buttonedit";
    edit->SetButtonMode(true);
    edit->SetUseSkinFont(skinFont);
    edit->SetParent(form);
    edit->SetSkinData(skin);
    edit->SetBounds(0, 0, w, h);
    edit->Repaint();
    SendMessage(edit->Handle(), WM_NCPAINT, 0, 0);
    delete edit;
  }
  PaintOne<TskSkinSpinEdit>(form, skin, w, h);
  PaintOne<TskSkinUpDown>(form, skin, w, h);
  PaintOne<TskSkinSlider>(form, skin, w, h);
  PaintOne<TskSkinSpeedButton>(form, skin, w, h);
  PaintOne<TskSkinMenuSpeedButton>(form, skin, w, h);
  PaintOne<TskSkinStatusBar>(form, skin, w, h);
  PaintOne<TskSkinScrollBar>(form, skin, w, h);
  auto* label = new TskSkinStdLabel(form);
  label->SetParent(form);
  label->SetSkinData(skin);
  label->SetCaption("Fuzz");
  label->SetBounds(0, 0, w, h);
  label->Repaint();
  delete label;
  auto* bevel = new TskSkinBevel(form);
  bevel->SetParent(form);
  bevel->SetSkinData(skin);
  bevel->SetBounds(0, 0, w, h);
  bevel->Repaint();
  delete bevel;
}

void PaintViews(TForm* form, TskSkinData* skin, uint8_t first, int32_t w, int32_t h) {
  // A scrolling tool bar whose button passes its right edge, a list box with more items than
  // rows and wider than its room, so that their scroll bars show.
  auto* bar = new TskSkinToolBar(form);
  bar->CanScroll = true;
  bar->SetParent(form);
  bar->SetSkinData(skin);
  auto* button = new TskSkinSpeedButton(form);
  button->SetParent(bar);
  button->SetBounds(0, 0, 300, 25);
  bar->SetAlign(alTop);
  bar->SetBounds(0, 0, w, h);
  bar->Repaint();
  bar->ScrollStep(1);
  delete bar;
  auto* listBox = new TskSkinListBox(form);
  listBox->SetParent(form);
  listBox->SetSkinData(skin);
  listBox->SetHorizontalExtent(true);
  for (int i = 0; i < 12; ++i) listBox->Items()->Add("A rather wide item, number " + std::to_string(i));
  listBox->SetBounds(0, 0, w, h);
  listBox->ApplySkinChange();
  listBox->SetItemIndex(3);
  listBox->Repaint();
  listBox->ListBox()->Repaint();
  delete listBox;
  // The combo box in one look, the first byte's choice: the skin's size, a free size with a
  // button description, or the tool button; its list opened and closed. One look per input keeps
  // an input within its time; the looks take turns across inputs.
  {
    const int look = first / 4 % 3;
    auto* combo = new TskSkinComboBox(form);
    combo->SetParent(form);
    combo->UseSkinSize = look == 0;
    combo->SetToolButtonStyle(look == 2);
    for (int i = 0; i < 12; ++i) combo->Items()->Add("Entry " + std::to_string(i));
    combo->SetSkinData(skin);
    combo->SetBounds(0, 0, w, h);
    combo->SetItemIndex(look);
    combo->Repaint();
    combo->DropDown();
    combo->ListBox()->Repaint();
    combo->CloseUp(true);
    delete combo;
  }
  // The report view with its header sections and bars, and the tree view. Their rows come before
  // the bar and the skin, as a dialog fills its views, so that the bars follow them once rather
  // than repainting at every row.
  auto* view = new TskSkinCustomListView(form);
  view->SetParent(form);
  view->SetBounds(0, 0, w, h);
  view->SetViewStyle(vsReport);
  for (const char* caption : {"Name", "A rather long caption"}) view->Columns()->Add()->SetCaption(caption);
  for (int i = 0; i < 30; ++i) view->Items()->Add()->SetCaption("Row " + std::to_string(i));
  auto* viewBar = new TskSkinScrollBar(form);
  viewBar->SetParent(form);
  viewBar->SetKind(sbVertical);
  view->SetVScrollBar(viewBar);
  view->SetSkinData(skin);
  view->Repaint();
  if (view->HeaderWindow()) UpdateWindow(view->HeaderWindow());
  delete view;
  delete viewBar;
  auto* tree = new TskSkinCustomTreeView(form);
  tree->SetParent(form);
  for (int i = 0; i < 30; ++i) tree->Items()->Add(nullptr, "Node " + std::to_string(i));
  tree->SetSkinData(skin);
  tree->SetBounds(0, 0, w, h);
  tree->ApplySkinChange();
  tree->Repaint();
  delete tree;
}

TTempFolder* gFolder = nullptr;
TForm* gForm = nullptr;

}  // namespace

// The pictures, the form and the fonts are made ready, and the reference skin itself painted
// at each kind of size, before the first timed input: made on first use, they would take longer than the run's
// time limit for one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  InitializeForms();
  gFolder = new TTempFolder("fuzz-skin-controls");
  reference_skin::WriteSkin(gFolder->Path(), false);
  // Calm's pictures as well, so that seeds written from Calm's text find them; where both skins
  // name one file, the test skin's own picture is kept.
  for (const auto& entry : std::filesystem::directory_iterator(TARVOLIN_SKIN_SOURCES "/calm"))
    if (entry.path().extension() == ".bmp")
      std::filesystem::copy_file(entry.path(), gFolder->Path() / entry.path().filename(),
                                 std::filesystem::copy_options::skip_existing);
  gForm = new TForm(Application);
  gForm->SetBounds(0, 0, 200, 200);
  gForm->Show();
  // Small, very tall and very wide, each with another combo box look: the large sizes take the
  // most memory first.
  for (const char* sizes : {"\x03\x03", "\x07\x02", "\x0a\x03"}) {
    const std::string first = sizes + reference_skin::SkinText(false);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(first.data()), first.size());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTempFolder* folder = gFolder;
  TForm* form = gForm;
  if (size < 2) return 0;
  // One side at most is large, so that a paint stays within the time a run allows.
  const int32_t w = SizeOf(data[0], true), h = SizeOf(data[1], w != kLarge);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string ini = (folder->Path() / "fuzz.ini").string();
  WriteTextFile(folder->Path() / "fuzz.ini", text);
  auto* list = new TskCompressedSkinList(form);
  auto* skin = new TskSkinData(form);
  try {
    static_cast<TskSkinListItem*>(list->Skins().Add())->StoredSkin().LoadFromSkinFile(ini);
    skin->SetSkinList(list);
    skin->SetSkinIndex(0);
  } catch (const Exception&) {
    delete skin;
    delete list;
    return 0;
  }
  if (kViews)
    PaintViews(form, skin, data[0], w, h);
  else
    PaintControls(form, skin, w, h);
  delete skin;
  delete list;
  return 0;
}
