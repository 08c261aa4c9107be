// The simulation settings that the parameter dialogs hand to new simulation windows, the 2D
// parameter dialog, and the number check every parameter entry of the program goes through.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/ResStrings.h"
#include "platform/classlib/Forms.h"

class TCheckBox;
class TskSkinButton;
class TskSkinCheckRadioBox;
class TskSkinEdit;
class TskSkinPanel;
class TskSkinStdLabel;

// Process-wide settings, zero at start. The dialogs write them only when every entry is valid,
// so a refused or cancelled dialog leaves them as they were.
extern uint8_t Displacement;     // 1: displacement picture, 0: intensity
extern uint8_t OneSide;          // 1: sources on the lower edge, 0: in the middle
extern uint8_t FullSize;         // 1: a full-size window is requested
extern double Wavelength;        // pixels
extern double Separation;        // wavelengths
extern double Phase1, Phase2;    // degrees
extern uint8_t DialogCancelled;  // 1 after Cancel (or closing the dialog otherwise), 0 after OK

// Trims the text and turns the first decimal separator of the other kind ("." or ",") into the
// locale's; later ones stay, so "1.234,5" on a comma locale becomes "1,234,5" and is refused.
void FixDecimalSeparator(std::string& text);
// False when the text is no number (value unchanged). Otherwise value receives the number, also
// when it is out of range, and the result is min <= value <= max.
bool StrToFloatInRange(const std::string& text, double& value, double max, double min);
// Normalises the edit's text and writes it back, then checks it; a bad entry shows `message` as
// an error in the main window's message box and focuses the edit.
bool ValidateEdit(TWinControl* edit, const std::string& message, double& value, double max, double min);

// One entry of a parameter dialog: its edit, the string number of its message, where its value
// goes and its inclusive range.
struct TParameterEntry {
  TWinControl* Edit;
  int Message;
  double* Setting;
  double Max, Min;
};
// Validates every entry in order, each failing one showing its message and taking the focus (so
// the last failing edit keeps it). The values are stored only when all entries are valid.
bool ValidateEntries(std::span<const TParameterEntry> entries);

// What tells one parameter dialog from another: its texts (string numbers) and the largest
// separation it accepts. Wave dialogs also ask for the wavelength and offer two pairs of choices
// (the picture or the dimension, then one side or two).
struct TParameterDialogKind {
  int Caption;
  int SeparationLabel;
  double MaxSeparation;
  bool Wave;
  int FirstChoice = 0, SecondChoice = 0;
};

// A parameter dialog: the wavelength, separation and phase entries with their labels, the
// choices, OK and Cancel; the controls a dialog's form data lacks stay null. Creating the dialog
// binds its controls and gives it its texts from the string table. OK hands valid entries to the
// settings; Cancel, or closing the dialog any way but by OK, sets DialogCancelled.
class TParameterDialog : public TForm {
 public:
  CLASS_INFO(TParameterDialog, TForm)
  TParameterDialog(TComponent* owner, const TParameterDialogKind& kind) : TForm(owner), FKind(kind) {}

  TskSkinEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
  TskSkinStdLabel *skSkinStdLabel1 = nullptr, *skSkinStdLabel2 = nullptr, *skSkinStdLabel3 = nullptr,
                  *skSkinStdLabel5 = nullptr;
  TskSkinCheckRadioBox *skSkinCheckRadioBox1 = nullptr, *skSkinCheckRadioBox2 = nullptr,
                       *skSkinCheckRadioBox3 = nullptr, *skSkinCheckRadioBox4 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TskSkinButton *OkBtn = nullptr, *AvbrytKnapp = nullptr;

  void FormCreate(TObject* Sender);
  virtual void OkKnappClick(TObject* Sender);
  virtual void AvbrytKnappClick(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void RegisterHandlers(THandlerTable& table) override;

 protected:
  // Validates the dialog's entries as one (wavelength 5 .. 100 where the dialog asks for it,
  // separation 0 .. the dialog's largest, phases 0 .. 360): the values change only when every
  // entry is valid.
  bool ValidateInto(double& wavelength, double& separation, double& phase1, double& phase2);

 private:
  void ApplyTexts();
  TParameterDialogKind FKind;
};

// The 2D parameter dialog: wavelength, separation, phases, displacement or intensity, one or two
// sides, full size. Shown modally by the main window, which then reads DialogCancelled and the
// settings. It lives for the whole run and keeps its entries between showings.
class TInterferensForm2D : public TParameterDialog {
 public:
  CLASS_INFO(TInterferensForm2D, TParameterDialog)
  explicit TInterferensForm2D(TComponent* owner);
};

extern TInterferensForm2D* InterferensForm2D;
void RegisterInterfClasses();
