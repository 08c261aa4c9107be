// The program's main window and its parameter dialogs, made as the program makes them, for
// tests that drive the real windows on the offscreen backend.
#pragma once

#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "skin/skSkinCtrls.h"

inline void CreateProgramForms() {
  InitializeForms();
  RegisterMainClasses();
  RegisterSkinCtrlsClasses();
  RegisterInterfClasses();
  RegisterInterf3dClasses();
  Application->CreateForm(HovedForm);
  Application->CreateForm(InterferensForm2D);
  Application->CreateForm(InterferensForm3D);
  HovedForm->Show();
  Application->ProcessMessages();
}
