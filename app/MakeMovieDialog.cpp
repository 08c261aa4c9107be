#include "app/MakeMovieDialog.h"

#include "app/Interf.h"
#include "app/MakeMovie.h"
#include "platform/runtime/Resources.h"
#include "skin/skSkinCtrls.h"

TLFDialog* LFDialog = nullptr;

void TLFDialog::FormCreate(TObject*) {
  Edit1 = dynamic_cast<TskSkinEdit*>(FindComponent("Edit1"));
  Edit2 = dynamic_cast<TskSkinEdit*>(FindComponent("Edit2"));
  Edit3 = dynamic_cast<TskSkinEdit*>(FindComponent("Edit3"));
  Edit4 = dynamic_cast<TskSkinEdit*>(FindComponent("Edit4"));
  skSkinStdLabel1 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel1"));
  skSkinStdLabel2 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel2"));
  skSkinStdLabel3 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel3"));
  skSkinStdLabel5 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel5"));
  skSkinCheckRadioBox1 = dynamic_cast<TskSkinCheckRadioBox*>(FindComponent("skSkinCheckRadioBox1"));
  skSkinCheckRadioBox2 = dynamic_cast<TskSkinCheckRadioBox*>(FindComponent("skSkinCheckRadioBox2"));
  skSkinCheckRadioBox3 = dynamic_cast<TskSkinCheckRadioBox*>(FindComponent("skSkinCheckRadioBox3"));
  skSkinCheckRadioBox4 = dynamic_cast<TskSkinCheckRadioBox*>(FindComponent("skSkinCheckRadioBox4"));
  OkBtn = dynamic_cast<TskSkinButton*>(FindComponent("OkBtn"));
  AvbrytKnapp = dynamic_cast<TskSkinButton*>(FindComponent("AvbrytKnapp"));
  ApplyAnimationDialogTexts(*this);
}

void TLFDialog::skSkinCheckRadioBox2Click(TObject*) {
  const bool is2D = skSkinCheckRadioBox1->Checked();
  LFForm->FIs2D = is2D ? 1 : 0;
  Edit1->SetText(is2D ? "40" : "60");
  Edit1->SetEnabled(is2D);
  skSkinCheckRadioBox3->SetEnabled(is2D);
  skSkinCheckRadioBox4->SetEnabled(is2D);
}

void TLFDialog::OkKnappClick(TObject*) {
  LFForm->FOneSide = skSkinCheckRadioBox3->Checked() ? 1 : 0;
  LFForm->FIs2D = skSkinCheckRadioBox1->Checked() ? 1 : 0;
  const TParameterEntry entries[] = {
      {Edit1, kInvalidWavelength, &LFForm->FWavelength, 100, 5},
      {Edit2, kInvalidDistance, &LFForm->FSeparation, 10, 0},
      {Edit3, kInvalidPhase1, &LFForm->FPhase1, 360, 0},
      {Edit4, kInvalidPhase2, &LFForm->FPhase2, 360, 0},
  };
  if (!ValidateEntries(entries)) return;
  Hide();
  SetModalResult(mrOk);
  LFForm->ShowModal();
}

void TLFDialog::AvbrytKnappClick(TObject*) { Close(); }

void TLFDialog::RegisterHandlers(THandlerTable& table) {
  using F = TLFDialog;
  table.Add("FormCreate", TNotifyEvent::Bind<&F::FormCreate>(this));
  table.Add("OkKnappClick", TNotifyEvent::Bind<&F::OkKnappClick>(this));
  table.Add("AvbrytKnappClick", TNotifyEvent::Bind<&F::AvbrytKnappClick>(this));
  table.Add("skSkinCheckRadioBox2Click", TNotifyEvent::Bind<&F::skSkinCheckRadioBox2Click>(this));
}

void ApplyAnimationDialogTexts(TLFDialog& form) {
  form.SetCaption(LoadStr(65092));
  form.AvbrytKnapp->SetCaption(LoadStr(65168));
  form.skSkinStdLabel1->SetCaption(LoadStr(65107));
  form.skSkinStdLabel2->SetCaption(LoadStr(65108));
  form.skSkinStdLabel3->SetCaption(LoadStr(65110));
  form.skSkinStdLabel5->SetCaption(LoadStr(65111));
  form.skSkinCheckRadioBox1->SetCaption(LoadStr(65093));
  form.skSkinCheckRadioBox2->SetCaption(LoadStr(65094));
  form.skSkinCheckRadioBox3->SetCaption(LoadStr(65114));
  form.skSkinCheckRadioBox4->SetCaption(LoadStr(65115));
}

void RegisterMakeMovieDialogClasses() { RegisterClasses<TLFDialog>(); }
