// The program's main window and its dialogs, made as the program makes them, for tests and
// benchmarks that drive the real windows on the offscreen backend; and the message box and file
// dialogs they swap in to note messages and pick files instead of asking.
#pragma once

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
#include "skin/skDialogs.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls.h"

// The forms' start and every form class of the program registered for reading form data.
inline void RegisterProgramClasses() {
  InitializeForms();
  RegisterMainClasses();
  RegisterSkinCtrlsClasses();
  RegisterInterfClasses();
  RegisterInterf3dClasses();
  RegisterMakeMovieClasses();
  RegisterMakeMovieDialogClasses();
  RegisterVisFilmenClasses();
  RegisterSlidersClasses();
  RegisterOmClasses();
}

// The main window with its two parameter dialogs, shown.
inline void CreateProgramForms() {
  RegisterProgramClasses();
  Application->CreateForm(HovedForm);
  Application->CreateForm(InterferensForm2D);
  Application->CreateForm(InterferensForm3D);
  HovedForm->Show();
  Application->ProcessMessages();
}

// The main window and its seven dialogs, the main window shown; gives the about box, which the
// program makes only when asked.
inline TAboutBox* CreateProgramDialogs() {
  RegisterProgramClasses();
  Application->CreateForm(HovedForm);
  Application->CreateForm(InterferensForm2D);
  Application->CreateForm(InterferensForm3D);
  Application->CreateForm(SliderForm);
  Application->CreateForm(LFDialog);
  Application->CreateForm(LFForm);
  Application->CreateForm(VisFilmForm);
  auto* about = TCustomForm::Create<TAboutBox>(HovedForm);
  HovedForm->Show();
  return about;
}

// A file dialog whose user always picks `Chosen` (or cancels when it is empty).
template <typename Dialog>
class TChosenFile : public Dialog {
 public:
  using Dialog::Dialog;
  std::string Chosen;
  bool Execute() override {
    if (Chosen.empty()) return false;
    this->SetFileName(Chosen);
    return true;
  }
};

// Every component that `owner` owns, at every depth of ownership.
inline void Collect(TComponent* owner, std::vector<TComponent*>& into) {
  for (int32_t i = 0; i < owner->ComponentCount(); ++i) {
    into.push_back(owner->Components(i));
    Collect(owner->Components(i), into);
  }
}

// The main window's message box, noting each message and answering it as OK at once.
class TNotingMessage : public TskSkinMessage {
 public:
  using TskSkinMessage::TskSkinMessage;
  std::vector<std::string> Shown;
  int32_t MessageDlg(const std::string& message, TMsgDlgType, TMsgDlgButtons, int32_t) override {
    Shown.push_back(message);
    return mrOk;
  }
};
