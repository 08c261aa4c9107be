#include "app/Hjelp.h"

#include "app/Main.h"
#include "app/ResStrings.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/FormBinding.h"
#include "platform/runtime/Resources.h"

THjelpform* Hjelpform = nullptr;

void THjelpform::FormCreate(TObject*) { BIND_COMPONENTS(HjelpHTML); }

void THjelpform::FormShow(TObject*) {
  SetCaption(LoadStr(sManualCaption));
  SetBounds(Screen->Width() / 2 + 15, 55, Screen->Width() / 2 - 20, Screen->Height() / 2 + 220);
}

void THjelpform::FormClose(TObject*, TCloseAction&) { HovedForm->ActionBruksanvisning->SetEnabled(true); }

void THjelpform::OpenManual() {
  HovedForm->ActionBruksanvisning->SetEnabled(false);
  if (HovedForm->LoadPage(HjelpHTML, ProgramFolder + LoadStr(sManualFile), LoadStr(sManualFile)))
    Show();
  else
    HovedForm->ActionBruksanvisning->SetEnabled(true);
}

void THjelpform::RegisterHandlers(THandlerTable& table) { BIND_HANDLERS(table, FormCreate, FormShow, FormClose); }

void RegisterHjelpClasses() {
  RegisterHtmlViewClasses();
  RegisterClasses<THjelpform>();
}
