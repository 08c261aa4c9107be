#include "app/Interf.h"

#include <vector>

#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls.h"

uint8_t Displacement = 0;
uint8_t OneSide = 0;
uint8_t FullSize = 0;
double Wavelength = 0;
double Separation = 0;
double Phase1 = 0;
double Phase2 = 0;
uint8_t DialogCancelled = 0;

TInterferensForm2D* InterferensForm2D = nullptr;

void FixDecimalSeparator(std::string& text) {
  // The locale's separator as the number formatting writes it.
  const char localSeparator = Format("%.1f", {1.2})[1];
  const char otherSeparator = localSeparator == ',' ? '.' : ',';
  text = Trim(text);
  if (size_t at = text.find(otherSeparator); at != std::string::npos) text[at] = localSeparator;
}

bool StrToFloatInRange(const std::string& text, double& value, double max, double min) {
  double number;
  if (!TryStrToFloat(text, number)) return false;
  value = number;
  return min <= value && value <= max;
}

namespace {

// The main window's message box; a plain one when the main window holds none.
int32_t ShowError(const std::string& message) {
  TComponent* main = Application ? Application->MainForm() : nullptr;
  for (int32_t i = 0; main && i < main->ComponentCount(); ++i)
    if (auto* box = dynamic_cast<TskSkinMessage*>(main->Components(i)))
      return box->MessageDlg(message, mtError, MsgDlgButton(mbOK), 0);
  TskSkinMessage box(nullptr);
  return box.MessageDlg(message, mtError, MsgDlgButton(mbOK), 0);
}

}  // namespace

bool ValidateEdit(TWinControl* edit, const std::string& message, double& value, double max, double min) {
  std::string text = edit->Text();
  FixDecimalSeparator(text);
  edit->SetText(text);
  if (StrToFloatInRange(text, value, max, min)) return true;
  ShowError(message);
  if (edit->CanFocus()) edit->SetFocus();
  return false;
}

bool ValidateEntries(std::span<const TParameterEntry> entries) {
  std::vector<double> values;
  bool valid = true;
  for (const TParameterEntry& entry : entries) {
    double value = *entry.Setting;
    valid = ValidateEdit(entry.Edit, LoadStr(entry.Message), value, entry.Max, entry.Min) && valid;
    values.push_back(value);
  }
  if (!valid) return false;
  for (size_t i = 0; i < entries.size(); ++i) *entries[i].Setting = values[i];
  return true;
}

void AcceptParameterDialog(TCustomForm& dialog) {
  DialogCancelled = 0;
  dialog.SetModalResult(mrOk);
}

void CancelParameterDialog(TCustomForm& dialog) {
  DialogCancelled = 1;
  dialog.Close();
}

void ParameterDialogClosed(const TCustomForm& dialog) {
  if (dialog.ModalResult() != mrOk) DialogCancelled = 1;
}

void TInterferensForm2D::FormCreate(TObject*) {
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
  CheckBox1 = dynamic_cast<TCheckBox*>(FindComponent("CheckBox1"));
  OkBtn = dynamic_cast<TskSkinButton*>(FindComponent("OkBtn"));
  AvbrytKnapp = dynamic_cast<TskSkinButton*>(FindComponent("AvbrytKnapp"));
  ApplyDialog2DTexts(*this);
}

void TInterferensForm2D::OkKnappClick(TObject*) {
  double wavelength = Wavelength, separation = Separation, phase1 = Phase1, phase2 = Phase2;
  const TParameterEntry entries[] = {
      {Edit1, kInvalidWavelength, &wavelength, 100, 5},
      {Edit2, kInvalidDistance, &separation, 10, 0},
      {Edit3, kInvalidPhase1, &phase1, 360, 0},
      {Edit4, kInvalidPhase2, &phase2, 360, 0},
  };
  if (!ValidateEntries(entries)) return;
  Displacement = skSkinCheckRadioBox1->Checked();
  OneSide = skSkinCheckRadioBox3->Checked();
  FullSize = CheckBox1->Checked();
  Wavelength = wavelength;
  Separation = separation;
  Phase1 = phase1;
  Phase2 = phase2;
  AcceptParameterDialog(*this);
}

void TInterferensForm2D::AvbrytKnappClick(TObject*) { CancelParameterDialog(*this); }

void TInterferensForm2D::FormClose(TObject*, TCloseAction&) { ParameterDialogClosed(*this); }

void TInterferensForm2D::RegisterHandlers(THandlerTable& table) {
  using F = TInterferensForm2D;
  table.Add("FormCreate", TNotifyEvent::Bind<&F::FormCreate>(this));
  table.Add("OkKnappClick", TNotifyEvent::Bind<&F::OkKnappClick>(this));
  table.Add("AvbrytKnappClick", TNotifyEvent::Bind<&F::AvbrytKnappClick>(this));
  table.Add("FormClose", TCloseEvent::Bind<&F::FormClose>(this));
}

void ApplyDialog2DTexts(TInterferensForm2D& form) {
  form.SetCaption(LoadStr(65117));
  form.AvbrytKnapp->SetCaption(LoadStr(65168));
  form.skSkinStdLabel1->SetCaption(LoadStr(65107));
  form.skSkinStdLabel2->SetCaption(LoadStr(65108));
  form.skSkinStdLabel3->SetCaption(LoadStr(65110));
  form.skSkinStdLabel5->SetCaption(LoadStr(65111));
  form.skSkinCheckRadioBox1->SetCaption(LoadStr(65112));
  form.skSkinCheckRadioBox2->SetCaption(LoadStr(65113));
  form.skSkinCheckRadioBox3->SetCaption(LoadStr(65114));
  form.skSkinCheckRadioBox4->SetCaption(LoadStr(65115));
  form.CheckBox1->SetCaption(LoadStr(65116));
}

void RegisterInterfClasses() { RegisterClasses<TInterferensForm2D>(); }
