#include "app/Oppgaver.h"

#include "app/Main.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/FormBinding.h"
#include "platform/runtime/FileUtils.h"

TOppgaveForm* OppgaveForm = nullptr;

void TOppgaveForm::FormCreate(TObject*) { BIND_COMPONENTS(OppgaveHTML); }

void TOppgaveForm::FormShow(TObject*) {
  SetBounds(Screen->Width() / 2 + 15, 55, Screen->Width() / 2 - 20, Screen->Height() * 2 / 3);
  ActivityShown = 1;
}

void TOppgaveForm::FormClose(TObject*, TCloseAction&) {
  HovedForm->ActionApneOppgaver->SetEnabled(true);
  HovedForm->ActionOppgaveLukk->SetEnabled(false);
  HovedForm->ActionPrintActivity->SetEnabled(false);
  ActivityShown = 0;
}

void TOppgaveForm::OpenActivity(const std::string& fileName) {
  if (!HovedForm->LoadPage(OppgaveHTML, fileName, fileName)) return;
  SetCaption(ExtractFileName(fileName));
  Show();
  HovedForm->ActionApneOppgaver->SetEnabled(false);
  HovedForm->ActionOppgaveLukk->SetEnabled(true);
  HovedForm->ActionPrintActivity->SetEnabled(true);
}

void TOppgaveForm::RegisterHandlers(THandlerTable& table) { BIND_HANDLERS(table, FormCreate, FormShow, FormClose); }

void RegisterOppgaverClasses() {
  RegisterHtmlViewClasses();
  RegisterClasses<TOppgaveForm>();
}
