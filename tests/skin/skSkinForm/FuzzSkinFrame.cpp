// Reads any bytes as a skin's INI text over the frame skin's fixed pictures, loads it into a
// skinned form and lays the frame out, paints it and hit-tests it at three sizes; a finding is
// any crash, hang, leak or sanitizer report on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/classlib/Forms.h"
#include "skin/skSkinForm.h"
#include "tests/skin/FrameSkin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  struct TWorld {
    TTempFolder Folder{"fuzz-skin-frame"};
    TForm* Form = nullptr;
    TskSkinForm* Skin = nullptr;
    TskSkinData* Data = nullptr;
  };
  static TWorld* world = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitializeForms();
    auto* w = new TWorld;
    frame_skin::WriteSkin(w->Folder.Path());
    frame_skin::WriteLayerPictures(w->Folder.Path());
    w->Form = new TForm(Application);
    w->Form->SetBounds(0, 0, 200, 100);
    w->Skin = new TskSkinForm(w->Form);
    w->Data = new TskSkinData(w->Form);
    w->Form->Show();
    return w;
  }();
  if (!frame_skin::LoadFuzzedText(world->Folder.Path(), *world->Data, data, size)) return 0;
  world->Skin->SetSkinData(world->Data);
  static const int kSizes[][2] = {{200, 100}, {1, 1}, {640, 33}};
  for (const auto& s : kSizes) {
    world->Form->SetBounds(0, 0, s[0], s[1]);
    Application->ProcessMessages();
    RedrawWindow(world->Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    for (int y = -2; y < s[1] + 2; y += 7)
      for (int x = -2; x < s[0] + 2; x += 11) SendMessage(world->Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y));
  }
  return 0;
}
