#include "app/Oppgaver.h"

#include "html/HtmlViewUnit.h"
#include "platform/classlib/FormBinding.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Invariant.h"
#include "skin/skSkinForm.h"

TOppgaveForm* OppgaveForm = nullptr;
uint8_t ActivityShown = 0;

void TOppgaveForm::FormCreate(TObject*) { BIND_COMPONENTS(OppgaveHTML); }

namespace {
// The right half of the screen, where the window shows.
void PlaceActivityWindow(TOppgaveForm* form) {
  form->SetBounds(Screen->Width() / 2 + 15, 55, Screen->Width() / 2 - 20, Screen->Height() * 2 / 3);
}
}  // namespace

void TOppgaveForm::FormShow(TObject*) {
  PlaceActivityWindow(this);
  ActivityShown = 1;
}

void TOppgaveForm::FormClose(TObject*, TCloseAction&) {
  if (TPageHost* host = TPageHost::Of(Application)) host->ActivityWindowShown(false);
  ActivityShown = 0;
}

void TOppgaveForm::OpenActivity(const std::string& fileName) {
  TPageHost* host = TPageHost::Of(Application);
  if (!TV_INVARIANT(host)) return;
  // A hidden window takes its place first, so that the page is laid out once, at the width it
  // shows at, and not again when the window shows and resizes.
  if (!Visible()) PlaceActivityWindow(this);
  if (!host->LoadPage(OppgaveHTML, fileName, fileName)) return;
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
