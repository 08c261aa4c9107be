/*
 * Turns the text typed into a parameter dialog into the process-wide settings that new simulations
 * start from. One dialog class serves every kind; a kind record decides which entries are checked,
 * their limits and which texts are loaded. On OK each edit's text is brought to the locale's
 * separator, parsed and range-checked into a temporary, and the settings are written only after
 * the whole list has passed. FormCreate has to run first, since the other methods use the controls
 * it binds.
 */
#include "app/Interf.h"

#include <vector>

#include "platform/classlib/FormBinding.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skMessages.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"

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
  // Where 1.2 is written "1,2", character 1 is the comma, so the point becomes the other separator
  // and "2.5" turns into "2,5".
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
  // Without an application or a main form the search is skipped and the plain box below is used.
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
  // The normalised text goes back even when the check then fails, so the user sees exactly what
  // was judged.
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
    // A copy is checked, so a failing entry leaves the setting itself alone.
    double value = *entry.Setting;
    // ValidateEdit stands left of the && so that it runs even after an earlier failure; swapped,
    // the checks would stop at the first bad entry.
    valid = ValidateEdit(entry.Edit, LoadStr(entry.Message), value, entry.Max, entry.Min) && valid;
    values.push_back(value);
  }
  if (!valid) return false;
  for (size_t i = 0; i < entries.size(); ++i) *entries[i].Setting = values[i];
  return true;
}

// ---- The parameter dialogs

void TParameterDialog::FormCreate(TObject*) {
  BIND_COMPONENTS(Edit1, Edit2, Edit3, Edit4, skSkinStdLabel1, skSkinStdLabel2, skSkinStdLabel3, skSkinStdLabel5,
                  skSkinCheckRadioBox1, skSkinCheckRadioBox2, skSkinCheckRadioBox3, skSkinCheckRadioBox4, CheckBox1,
                  OkBtn, AvbrytKnapp);
  ApplyTexts();
}

void TParameterDialog::ApplyTexts() {
  SetCaption(LoadStr(FKind.Caption));
  AvbrytKnapp->SetCaption(LoadStr(sCancel));
  skSkinStdLabel2->SetCaption(LoadStr(FKind.SeparationLabel));
  skSkinStdLabel3->SetCaption(LoadStr(sPhase1EntryLabel));
  skSkinStdLabel5->SetCaption(LoadStr(sPhase2EntryLabel));
  if (CheckBox1) CheckBox1->SetCaption(LoadStr(sFullSizeChoice));
  // Kinds without a wave end here, before the wavelength label and the four choices are used.
  if (!FKind.Wave) return;
  skSkinStdLabel1->SetCaption(LoadStr(sWavelengthEntryLabel));
  skSkinCheckRadioBox1->SetCaption(LoadStr(FKind.FirstChoice));
  skSkinCheckRadioBox2->SetCaption(LoadStr(FKind.SecondChoice));
  skSkinCheckRadioBox3->SetCaption(LoadStr(sOneSideChoice));
  skSkinCheckRadioBox4->SetCaption(LoadStr(sTwoSidesChoice));
}

bool TParameterDialog::ValidateInto(double& wavelength, double& separation, double& phase1, double& phase2) {
  std::vector<TParameterEntry> entries;
  if (FKind.Wave) entries.push_back({Edit1, sInvalidWavelength, &wavelength, 100, 5});
  // The limit depends on the kind: a separation of 8 passes in the 2D dialog, whose limit is 10,
  // but not in the 3D dialog, whose limit is 6.
  entries.push_back({Edit2, sInvalidDistance, &separation, FKind.MaxSeparation, 0});
  entries.push_back({Edit3, sInvalidPhase1, &phase1, 360, 0});
  entries.push_back({Edit4, sInvalidPhase2, &phase2, 360, 0});
  return ValidateEntries(entries);
}

void TParameterDialog::OkKnappClick(TObject*) {
  // Returning without a modal result keeps the dialog open for correction.
  if (!ValidateInto(Wavelength, Separation, Phase1, Phase2)) return;
  if (FKind.Wave) {
    Displacement = skSkinCheckRadioBox1->Checked();
    OneSide = skSkinCheckRadioBox3->Checked();
  }
  FullSize = CheckBox1->Checked();
  DialogCancelled = 0;
  SetModalResult(mrOk);
}

void TParameterDialog::AvbrytKnappClick(TObject*) {
  DialogCancelled = 1;
  Close();
}

void TParameterDialog::FormClose(TObject*, TCloseAction&) {
  // After OK the result is mrOk, so the 0 stored by OkKnappClick stands.
  if (ModalResult() != mrOk) DialogCancelled = 1;
}

void TParameterDialog::RegisterHandlers(THandlerTable& table) {
  BIND_HANDLERS(table, FormCreate, OkKnappClick, AvbrytKnappClick, FormClose);
}

TInterferensForm2D::TInterferensForm2D(TComponent* owner)
    : TParameterDialog(
          owner, {s2DParametersCaption, sSeparationEntryLabel, 10, true, sDisplacementChoice, sIntensityChoice}) {}

void RegisterInterfClasses() {
  RegisterSkinFormClasses();
  RegisterClasses<TInterferensForm2D>();
}
