// The program body: makes the application, creates the program's forms from their form data in
// their order and runs the message loop until the main form closes.
#include "app/Hjelp.h"
#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/Main.h"
#include "app/MakeMovie.h"
#include "app/MakeMovieDialog.h"
#include "app/Oppgaver.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "html/HtmlParser.h"
#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"
#include "html/PngCodec.h"
#include "skin/skMessages.h"
#include "skin/skPngImageList.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "skin/skeffects.h"
#include "skin/skpngimage.h"
#include "updater/NUpdate.h"

int main() {
  InitializeForms();
  skeffectsInitialization();
  skpngimageInitialization();
  skPngImageListInitialization();
  skSkinDataInitialization();
  HtmlSharedInitialization();
  PngCodecInitialization();
  HtmlStylesInitialization();
  HtmlParserInitialization();
  RegisterMainClasses();
  RegisterSkinCtrlsClasses();
  RegisterSkinMessageClasses();
  RegisterInterfClasses();
  RegisterInterf3dClasses();
  RegisterSlidersClasses();
  RegisterMakeMovieClasses();
  RegisterMakeMovieDialogClasses();
  RegisterVisFilmenClasses();
  int exitCode = 0;
  try {
    Application->Initialize();
    Application->SetTitle("Tarvolin 2.2");
    Application->CreateForm(HovedForm);
    Application->CreateForm(Hjelpform);
    Application->CreateForm(InterferensForm2D);
    Application->CreateForm(InterferensForm3D);
    Application->CreateForm(LFForm);
    Application->CreateForm(LFDialog);
    Application->CreateForm(OppgaveForm);
    Application->CreateForm(VisFilmForm);
    Application->CreateForm(SliderForm);
    Application->Run();
  } catch (...) {
    Application->HandleException(Application);
    exitCode = 1;
  }
  FinalizeForms();
  NUpdateFinalization();
  HtmlParserFinalization();
  HtmlStylesFinalization();
  FreeSharedImages();
  // The forms are gone by now, so no picture still uses the skin's routines.
  skpngimageFinalization();
  skeffectsFinalization();
  return exitCode;
}
