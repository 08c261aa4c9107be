/*
 * Passes the user's choices to the maker window: the radio handler and OK write straight into the
 * Settings of LFForm, which must therefore exist before either runs, and OK then shows the maker
 * modally.
 */
#include "app/MakeMovieDialog.h"

#include "app/MakeMovie.h"
#include "platform/classlib/FormBinding.h"
#include "platform/runtime/Resources.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"

TLFDialog* LFDialog = nullptr;

TLFDialog::TLFDialog(TComponent* owner)
    : TParameterDialog(owner, {sAnimationParametersCaption, sSeparationEntryLabel, 10, true, s2DChoice, s3DChoice}) {}

void TLFDialog::skSkinCheckRadioBox2Click(TObject*) {
  const bool is2D = skSkinCheckRadioBox1->Checked();
  LFForm->Settings.Is2D = is2D ? 1 : 0;
  Edit1->SetText(is2D ? "40" : "60");
  Edit1->SetEnabled(is2D);
  skSkinCheckRadioBox3->SetEnabled(is2D);
  skSkinCheckRadioBox4->SetEnabled(is2D);
}

void TLFDialog::OkKnappClick(TObject*) {
  TAnimationParameters& settings = LFForm->Settings;
  // In 3D the side buttons are disabled but still read here; DrawFrame3D ignores OneSide. Both
  // flags are already stored when a failed check below leaves the dialog open.
  settings.OneSide = skSkinCheckRadioBox3->Checked() ? 1 : 0;
  settings.Is2D = skSkinCheckRadioBox1->Checked() ? 1 : 0;
  if (!ValidateInto(settings.Wavelength, settings.Separation, settings.Phase1, settings.Phase2)) return;
  Hide();
  SetModalResult(mrOk);
  LFForm->ShowModal();
}

void TLFDialog::AvbrytKnappClick(TObject*) { Close(); }

void TLFDialog::RegisterHandlers(THandlerTable& table) {
  TParameterDialog::RegisterHandlers(table);
  BIND_HANDLERS(table, skSkinCheckRadioBox2Click);
}

void RegisterMakeMovieDialogClasses() {
  RegisterSkinFormClasses();
  RegisterClasses<TLFDialog>();
}
