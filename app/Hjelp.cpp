/*
 * Shows the manual in its own window and tells the main window, reached as a TPageHost, whether it
 * is open. OpenManual reports it open before loading the page and withdraws that if the load
 * fails; FormClose withdraws it on closing.
 */
#include "app/Hjelp.h"

#include "app/ResStrings.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/FormBinding.h"
#include "platform/runtime/Invariant.h"
#include "platform/runtime/Resources.h"
#include "skin/skSkinForm.h"

THjelpform* Hjelpform = nullptr;

// Null without an application, or when its main form is no TPageHost.
TPageHost* TPageHost::Of(const TApplication* application) {
  return application ? dynamic_cast<TPageHost*>(application->MainForm()) : nullptr;
}

void THjelpform::FormCreate(TObject*) { BIND_COMPONENTS(HjelpHTML); }

void THjelpform::FormShow(TObject*) {
  SetCaption(LoadStr(sManualCaption));
  // On a screen 1920 wide: left 975, width 940, ending 5 pixels before the edge.
  SetBounds(Screen->Width() / 2 + 15, 55, Screen->Width() / 2 - 20, Screen->Height() / 2 + 220);
}

void THjelpform::FormClose(TObject*, TCloseAction&) {
  if (TPageHost* host = TPageHost::Of(Application)) host->ManualWindowShown(false);
}

void THjelpform::OpenManual(const std::string& programFolder) {
  TPageHost* host = TPageHost::Of(Application);
  if (!TV_INVARIANT(host)) return;
  host->ManualWindowShown(true);
  if (host->LoadPage(HjelpHTML, programFolder + LoadStr(sManualFile), LoadStr(sManualFile)))
    Show();
  else
    host->ManualWindowShown(false);
}

void THjelpform::RegisterHandlers(THandlerTable& table) { BIND_HANDLERS(table, FormCreate, FormShow, FormClose); }

void RegisterHjelpClasses() {
  RegisterSkinFormClasses();
  RegisterHtmlViewClasses();
  RegisterClasses<THjelpform>();
}
