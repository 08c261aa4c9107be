// The program body: makes the application, creates the program's forms from their form data in
// their order and runs the message loop until the main form closes.
#include "app/Main.h"
#include "updater/NUpdate.h"

int main() {
  InitializeForms();
  RegisterMainClasses();
  int exitCode = 0;
  try {
    Application->Initialize();
    Application->SetTitle("Tarvolin 2.2");
    Application->CreateForm(HovedForm);
    Application->Run();
  } catch (...) {
    Application->HandleException(Application);
    exitCode = 1;
  }
  FinalizeForms();
  NUpdateFinalization();
  return exitCode;
}
