// Reads any bytes as a skin's INI text (its POPUPWINDOW, menuitem, HINTWINDOW and mainmenubar
// sections above all) over the frame skin's fixed pictures; a popup menu, the main menu bar, a
// hint, an images grid and a tabs bar are laid out and painted from it. A finding is any crash,
// hang, leak or sanitizer report on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/classlib/Forms.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus.h"
#include "tests/skin/FrameSkin.h"

namespace {

struct TWorld {
  TTempFolder Folder{"fuzz-skin-menus"};
  TForm* Form = nullptr;
  TskSkinForm* Skin = nullptr;
  TskSkinData* Data = nullptr;
  TskSkinMainMenu* Main = nullptr;
  TskSkinMainMenuBar* Bar = nullptr;
  TskSkinHint* Hint = nullptr;
  TskSkinImagesMenu* Images = nullptr;
  TskSkinMDITabsBar* Tabs = nullptr;
};
TWorld* world = nullptr;

}  // namespace

// The world is made before the first timed input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  InitializeForms();
  // As in the program: a skin load is announced to the forms, whose controls drop the old
  // skin's pictures before it is freed.
  skSkinDataInitialization();
  auto* w = new TWorld;
  frame_skin::WriteSkin(w->Folder.Path());
  w->Form = new TForm(Application);
  w->Form->SetBounds(0, 0, 300, 200);
  w->Skin = new TskSkinForm(w->Form);
  w->Data = new TskSkinData(w->Form);
  w->Main = new TskSkinMainMenu(w->Form);
  for (const char* caption : {"&File", "&Simulation", "-Files-", "&Help"}) {
    auto* top = new TMenuItem(w->Form);
    top->SetCaption(caption);
    w->Main->Items()->Add(top);
    for (const char* sub : {"New", "-", "SKF_CLOSE", "Change Skin..."}) {
      auto* item = new TMenuItem(w->Form);
      item->SetCaption(sub);
      top->Add(item);
    }
  }
  w->Bar = new TskSkinMainMenuBar(w->Form);
  w->Bar->SetParent(w->Form);
  w->Bar->SetMainMenu(w->Main);
  w->Skin->SetMainMenuBar(w->Bar);
  w->Hint = new TskSkinHint(w->Form);
  w->Images = new TskSkinImagesMenu(w->Form);
  auto* list = new TCustomImageList(w->Form);
  list->SetWidth(16);
  list->SetHeight(16);
  TBitmap b;
  b.SetSize(16, 16);
  list->Add(&b);
  w->Images->SetImages(list);
  w->Images->SetColumnsCount(2);
  w->Images->Items = {{0, ""}, {0, "More", true}, {-1, "Header", false, true}, {0, ""}};
  w->Tabs = new TskSkinMDITabsBar(w->Form);
  w->Tabs->SetParent(w->Form);
  w->Tabs->SetBounds(0, 150, 300, 21);
  w->Tabs->ShowCloseButtons = true;
  w->Tabs->AddTab(w->Form);
  w->Form->Show();
  world = w;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!frame_skin::LoadFuzzedText(world->Folder.Path(), *world->Data, data, size)) return 0;
  world->Skin->SetSkinData(world->Data);
  world->Bar->SetSkinData(world->Data);
  world->Hint->SetSkinData(world->Data);
  world->Images->SetSkinData(world->Data);
  world->Tabs->SetSkinData(world->Data);
  world->Tabs->ApplySkinChange();
  Application->ProcessMessages();
  RedrawWindow(world->Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  TskSkinMenu* engine = world->Skin->MenuEngine();
  engine->Popup(nullptr, world->Data, false, world->Main->Items()->Items(1), {40, 40, 40, 40}, 0);
  if (TskSkinPopupWindow* w = engine->TopWindow()) {
    UpdateWindow(w->Handle());
    w->ProcessKey(VK_DOWN);
    w->ProcessKey(VK_DOWN);
    UpdateWindow(w->Handle());
  }
  engine->CloseAll();
  engine->FlushClosedWindows();
  TskSkinHintWindow hint(nullptr);
  hint.ActivateHint({50, 50, 50, 50}, "A hint@on two lines\r\nand a third");
  UpdateWindow(hint.Handle());
  hint.ReleaseHandle();
  if (world->Images->PopupAtRect({60, 60, 80, 80})) {
    UpdateWindow(world->Images->GridWindow()->Handle());
    world->Images->GridWindow()->ProcessKey(VK_ESCAPE);
  }
  world->Skin->SetSkinData(nullptr);
  return 0;
}
