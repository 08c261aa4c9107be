// A gallery of skinned controls under Calm for the journey on a real X server: a combo box of
// five colours, an edit with its push button, a list box of 100 rows and a status bar with a
// size grip on a skinned form. Once they are on the screen it says where they lie; afterwards it
// reports what the user did: the combo box's choice, the list's open drop-down, the edit's button
// click, its context menu, a press of the form's cancel button and the list box's top row.
//   gallery_probe CALM_INI
#include <cstdio>
#include <string>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinMenus.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Where(TWinControl* control) {
  const TPoint origin = control->ClientToScreen({0, 0});
  return std::to_string(origin.x) + " " + std::to_string(origin.y) + " " + std::to_string(control->ClientWidth()) +
         " " + std::to_string(control->ClientHeight());
}

struct TGallery {
  TForm* Form = nullptr;
  TskSkinComboBox* Combo = nullptr;
  TskSkinListBox* List = nullptr;
  TskSkinEdit* Edit = nullptr;
  TskSkinStatusBar* Status = nullptr;
  TTimer* Ticker = nullptr;
  int Ticks = 0;
  bool Dropped = false, Menu = false;
  int32_t Top = 0;

  void ComboChange(TObject*) { Say("combo " + std::to_string(Combo->ItemIndex()) + " " + Combo->Text()); }
  void EditButton(TObject*) { Say("button " + Edit->Text()); }
  void CancelClick(TObject*) { Say("cancel"); }
  void Closed(TObject*, TCloseAction&) { Application->Terminate(); }
  // Every 100 ms: "ready" once the window has been on the screen a moment, then what changed.
  void Tick(TObject*) {
    if (++Ticks == 7) {
      RECT window;
      GetWindowRect(Form->Handle(), &window);
      Say("ready window " + std::to_string(window.left) + " " + std::to_string(window.top) + " " +
          std::to_string(window.right - window.left) + " " + std::to_string(window.bottom - window.top) + " combo " +
          Where(Combo) + " list " + Where(List->ListBox()) + " status " + Where(Status) + " edit " + Where(Edit) +
          " button " + std::to_string(Edit->ButtonRect().left) + " " + std::to_string(Edit->ButtonRect().top));
    }
    TskListBox* drop = Combo->ListBox()->ListBox();
    const bool open = Combo->ListBox()->Visible();
    const bool menu = Edit->ContextMenu() && Edit->ContextMenu()->Engine() && Edit->ContextMenu()->Engine()->Visible();
    if (menu != Menu) Say(menu ? "menu open" : "menu closed");
    Menu = menu;
    if (open && !Dropped) Say("dropped " + Where(drop) + " row " + std::to_string(drop->RowHeight()));
    Dropped = open;
    if (List->ListBox()->TopIndex() != Top) {
      Top = List->ListBox()->TopIndex();
      Say("top " + std::to_string(Top));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  InitializeForms();
  TGallery g;
  g.Form = new TForm(Application);
  g.Form->SetBounds(120, 90, 360, 300);
  g.Form->SetCaption("Gallery");
  auto* stored = new TskCompressedStoredSkin(g.Form);
  if (!stored->LoadFromSkinFile(argv[1])) return 3;
  auto* data = new TskSkinData(g.Form);
  data->SetCompressedStoredSkin(stored);
  auto* skin = new TskSkinForm(g.Form);
  skin->SetSkinData(data);

  g.Combo = new TskSkinComboBox(g.Form);
  g.Combo->SetParent(g.Form);
  g.Combo->SetSkinData(data);
  g.Combo->SetBounds(20, 20, 160, 22);
  for (const char* colour : {"Red", "Green", "Blue", "Cyan", "Magenta"}) g.Combo->Items()->Add(colour);
  g.Combo->SetItemIndex(0);
  g.Combo->OnChange = TNotifyEvent::Bind<&TGallery::ComboChange>(&g);

  g.Edit = new TskSkinEdit(g.Form);
  g.Edit->SkinDataName = "buttonedit";
  g.Edit->SetButtonMode(true);
  g.Edit->SetParent(g.Form);
  g.Edit->SetSkinData(data);
  g.Edit->SetBounds(200, 20, 130, 21);
  g.Edit->SetText("50");
  g.Edit->OnButtonClick = TNotifyEvent::Bind<&TGallery::EditButton>(&g);

  // Escape presses it: it only says so.
  auto* cancel = new TskSkinButton(g.Form);
  cancel->SetParent(g.Form);
  cancel->SetSkinData(data);
  cancel->SetBounds(200, 60, 75, 25);
  cancel->SetCaption("Cancel");
  cancel->Cancel = true;
  cancel->OnClick = TNotifyEvent::Bind<&TGallery::CancelClick>(&g);

  g.List = new TskSkinListBox(g.Form);
  g.List->SetParent(g.Form);
  g.List->SetSkinData(data);
  g.List->SetBounds(20, 60, 160, 150);
  for (int i = 1; i <= 100; ++i) g.List->Items()->Add("Row " + std::to_string(i));

  g.Status = new TskSkinStatusBar(g.Form);
  g.Status->SetParent(g.Form);
  g.Status->SetSkinData(data);
  g.Status->SetAlign(alBottom);
  g.Status->SetSizeGrip(true);

  g.Ticker = new TTimer(g.Form);
  g.Ticker->SetInterval(100);
  g.Ticker->OnTimer = TNotifyEvent::Bind<&TGallery::Tick>(&g);
  g.Ticker->SetEnabled(true);
  g.Form->OnClose = TCloseEvent::Bind<&TGallery::Closed>(&g);
  g.Form->Show();
  while (!Application->Terminated()) Application->HandleMessage();
  return 0;
}
