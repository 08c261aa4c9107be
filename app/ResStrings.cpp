/*
 * Fills in the main window's texts by loading numbered strings and setting them on its actions,
 * menu items and file dialogs. The actions run through one table and a loop, while menus and
 * dialogs are set one by one. The form's members are used directly, so they must exist before the
 * call.
 */
#include "app/ResStrings.h"

#include "app/Main.h"
#include "platform/runtime/Resources.h"
#include "skin/skDialogs.h"

namespace {
void ApplyAction(TAction* action, int caption, int hint) {
  action->SetCaption(LoadStr(caption));
  // Zero is tested before LoadStr, so it is never looked up as a string number.
  if (hint) action->SetHint(LoadStr(hint));
}
// Unlike a hint, neither number may be 0 to mean "leave as it is": both are looked up.
void ApplyDialog(TOpenDialog* dialog, int title, int filter) {
  dialog->SetTitle(LoadStr(title));
  dialog->SetFilter(LoadStr(filter));
}
}  // namespace

void ApplyMainWindowTexts(THovedForm* f) {
  // Each action with its caption and its hint; 0 leaves the hint as it is. "Print all
  // simulations" describes Print Screen, which prints every simulation shown; Print Active prints
  // only the active one and has no hint of its own.
  const struct {
    // Taken from the form passed in; a static table would keep the first form's pointers.
    TAction* Action;
    // Both are plain ints, so swapped numbers in a row would still compile.
    int Caption, Hint;
  } actions[] = {
      {f->ActionNy2D, sNew2DAction, sNew2DHint},
      {f->ActionNy3D, sNew3DAction, sNew3DHint},
      {f->ActionLagre, sSaveAction, sSaveHint},
      {f->ActionKopier, sCopyAction, sCopyHint},
      {f->ActionSkrivUt, sPrintActiveAction, 0},
      {f->ActionPrintScreen, sPrintScreenAction, sPrintScreenHint},
      {f->ActionChangeParams, sChangeParamsAction, 0},
      {f->ActionDeleteActive, sDeleteActiveAction, 0},
      {f->ActionFjernAlle, sDeleteAllAction, sDeleteAllHint},
      {f->ActionAvslutt, sExitAction, sExitHint},
      {f->ActionLageFilm, sCreateAnimationAction, sCreateAnimationHint},
      {f->ActionApneFilm, sOpenAction, sOpenAnimationHint},
      {f->ActionChangeSkin, sChangeSkinAction, 0},
      {f->ActionApneOppgaver, sOpenAction, sOpenActivityHint},
      {f->ActionPrintActivity, sPrintActivityAction, 0},
      {f->ActionOppgaveLukk, sCloseActivityAction, sCloseActivityHint},
      {f->ActionBruksanvisning, sManualAction, sManualHint},
      {f->ActionCheckUpdates, sCheckUpdatesAction, 0},
      {f->ActionOm, sAboutAction, sAboutHint},
  };
  // Two rows share sOpenAction, so changing that string renames both commands.
  for (const auto& a : actions) ApplyAction(a.Action, a.Caption, a.Hint);
  f->MenySimulering->SetCaption(LoadStr(sSimulationMenu));
  f->MenyFilm->SetCaption(LoadStr(sAnimationMenu));
  f->MenyValg->SetCaption(LoadStr(sOptionsMenu));
  f->MenyOppgaver->SetCaption(LoadStr(sActivityMenu));
  f->MenyHjelp->SetCaption(LoadStr(sHelpMenu));
  ApplyDialog(f->AapneFilmDialog, sOpenAnimationTitle, sAnimationFilter);
  ApplyDialog(f->ApneOppgaveDialog, sOpenActivityTitle, sActivityFilter);
  ApplyDialog(f->LagreDialog, sSaveSimulationTitle, sSimulationFilter);
  f->skSelectSkinDialog1->SetTitle(LoadStr(sSelectSkinTitle));
}
