#include "app/Oppgaver.h"

#include "html/HtmlViewUnit.h"
#include "platform/classlib/FormBinding.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Invariant.h"
#include "skin/skSkinForm.h"

TOppgaveForm* OppgaveForm = nullptr;
uint8_t ActivityShown = 0;

void TOppgaveForm::FormCreate(TObject*) { BIND_COMPONENTS(OppgaveHTML); }

void TOppgaveForm::FormShow(TObject*) {
  SetBounds(Screen->Width() / 2 + 15, 55, Screen->Width() / 2 - 20, Screen->Height() * 2 / 3);
  ActivityShown = 1;
}

void TOppgaveForm::FormClose(TObject*, TCloseAction&) {
  if (TPageHost* host = TPageHost::Of(Application)) host->ActivityWindowShown(false);
  ActivityShown = 0;
}

void TOppgaveForm::OpenActivity(const std::string& fileName) {
  TPageHost* host = TPageHost::Of(Application);
  if (!TV_INVARIANT(host) || !host->LoadPage(OppgaveHTML, fileName, fileName)) return;
  SetCaption(ExtractFileName(fileName));
  Show();
  host->ActivityWindowShown(true);
}

void TOppgaveForm::RegisterHandlers(THandlerTable& table) { BIND_HANDLERS(table, FormCreate, FormShow, FormClose); }

void RegisterOppgaverClasses() {
  RegisterSkinFormClasses();
  RegisterHtmlViewClasses();
  RegisterClasses<TOppgaveForm>();
}
