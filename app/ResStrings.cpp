#include "app/ResStrings.h"

#include "app/Main.h"
#include "platform/runtime/Resources.h"
#include "skin/skDialogs.h"

namespace {
// An action's caption and hint by string number; 0 leaves the hint as it is.
void ApplyAction(TAction* action, int caption, int hint) {
  action->SetCaption(LoadStr(caption));
  if (hint) action->SetHint(LoadStr(hint));
}
void ApplyDialog(TOpenDialog* dialog, int title, int filter) {
  dialog->SetTitle(LoadStr(title));
  dialog->SetFilter(LoadStr(filter));
}
}  // namespace

void ApplyMainWindowTexts(THovedForm* f) {
  ApplyAction(f->ActionNy2D, 65161, 65162);
  ApplyAction(f->ActionNy3D, 65163, 65164);
  ApplyAction(f->ActionLagre, 65145, 65146);
  ApplyAction(f->ActionKopier, 65140, 65141);
  // "Print all simulations" describes Print Screen, which prints every simulation shown;
  // Print Active prints only the active one and has no hint of its own.
  ApplyAction(f->ActionSkrivUt, 65142, 0);
  ApplyAction(f->ActionPrintScreen, 65144, 65143);
  ApplyAction(f->ActionChangeParams, 65124, 0);
  ApplyAction(f->ActionDeleteActive, 65126, 0);
  ApplyAction(f->ActionFjernAlle, 65167, 65136);
  ApplyAction(f->ActionAvslutt, 65150, 65151);
  ApplyAction(f->ActionLageFilm, 65165, 65166);
  ApplyAction(f->ActionApneFilm, 65159, 65160);
  ApplyAction(f->ActionChangeSkin, 65125, 0);
  ApplyAction(f->ActionApneOppgaver, 65159, 65139);
  ApplyAction(f->ActionPrintActivity, 65149, 0);
  ApplyAction(f->ActionOppgaveLukk, 65147, 65148);
  ApplyAction(f->ActionBruksanvisning, 65137, 65138);
  ApplyAction(f->ActionCheckUpdates, 65122, 0);
  ApplyAction(f->ActionOm, 65120, 65121);
  f->MenySimulering->SetCaption(LoadStr(65127));
  f->MenyFilm->SetCaption(LoadStr(65128));
  f->MenyValg->SetCaption(LoadStr(65129));
  f->MenyOppgaver->SetCaption(LoadStr(65130));
  f->MenyHjelp->SetCaption(LoadStr(65131));
  ApplyDialog(f->AapneFilmDialog, 65132, 65133);
  ApplyDialog(f->ApneOppgaveDialog, 65134, 65135);
  ApplyDialog(f->LagreDialog, 65104, 65105);
  f->skSelectSkinDialog1->SetTitle(LoadStr(65077));
}
