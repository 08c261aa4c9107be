#include "app/Interf3d.h"

#include "app/Interf.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/Resources.h"
#include "skin/skSkinCtrls.h"

TInterferensForm3D* InterferensForm3D = nullptr;

void TInterferensForm3D::FormCreate(TObject*) {
  Edit2 = dynamic_cast<TskSkinEdit*>(FindComponent("Edit2"));
  Edit3 = dynamic_cast<TskSkinEdit*>(FindComponent("Edit3"));
  Edit4 = dynamic_cast<TskSkinEdit*>(FindComponent("Edit4"));
  skSkinStdLabel2 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel2"));
  skSkinStdLabel3 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel3"));
  skSkinStdLabel5 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel5"));
  CheckBox1 = dynamic_cast<TCheckBox*>(FindComponent("CheckBox1"));
  OkBtn = dynamic_cast<TskSkinButton*>(FindComponent("OkBtn"));
  AvbrytKnapp = dynamic_cast<TskSkinButton*>(FindComponent("AvbrytKnapp"));
  ApplyDialog3DTexts(*this);
}

void TInterferensForm3D::OkKnappClick(TObject*) {
  double separation = Separation, phase1 = Phase1, phase2 = Phase2;
  const TParameterEntry entries[] = {
      {Edit2, kInvalidDistance, &separation, 6, 0},
      {Edit3, kInvalidPhase1, &phase1, 360, 0},
      {Edit4, kInvalidPhase2, &phase2, 360, 0},
  };
  if (!ValidateEntries(entries)) return;
  FullSize = CheckBox1->Checked();
  Separation = separation;
  Phase1 = phase1;
  Phase2 = phase2;
  AcceptParameterDialog(*this);
}

void TInterferensForm3D::AvbrytKnappClick(TObject*) { CancelParameterDialog(*this); }

void TInterferensForm3D::FormClose(TObject*, TCloseAction&) { ParameterDialogClosed(*this); }

void TInterferensForm3D::RegisterHandlers(THandlerTable& table) {
  using F = TInterferensForm3D;
  table.Add("FormCreate", TNotifyEvent::Bind<&F::FormCreate>(this));
  table.Add("OkKnappClick", TNotifyEvent::Bind<&F::OkKnappClick>(this));
  table.Add("AvbrytKnappClick", TNotifyEvent::Bind<&F::AvbrytKnappClick>(this));
  table.Add("FormClose", TCloseEvent::Bind<&F::FormClose>(this));
}

void ApplyDialog3DTexts(TInterferensForm3D& form) {
  form.SetCaption(LoadStr(65119));
  form.AvbrytKnapp->SetCaption(LoadStr(65168));
  form.skSkinStdLabel2->SetCaption(LoadStr(65118));
  form.skSkinStdLabel3->SetCaption(LoadStr(65110));
  form.skSkinStdLabel5->SetCaption(LoadStr(65111));
  form.CheckBox1->SetCaption(LoadStr(65116));
}

void RegisterInterf3dClasses() { RegisterClasses<TInterferensForm3D>(); }
