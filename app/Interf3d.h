// The 3D parameter dialog: separation, phases and full size (the 3D surface has a fixed
// wavelength). Shown modally by the main window like the 2D dialog, with the same settings.
#pragma once

#include "platform/classlib/Forms.h"

class TCheckBox;
class TskSkinButton;
class TskSkinEdit;
class TskSkinStdLabel;

class TInterferensForm3D : public TForm {
 public:
  CLASS_INFO(TInterferensForm3D, TForm)
  using TForm::TForm;

  TskSkinEdit *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
  TskSkinStdLabel *skSkinStdLabel2 = nullptr, *skSkinStdLabel3 = nullptr, *skSkinStdLabel5 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TskSkinButton *OkBtn = nullptr, *AvbrytKnapp = nullptr;

  void FormCreate(TObject* Sender);
  void OkKnappClick(TObject* Sender);
  void AvbrytKnappClick(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void RegisterHandlers(THandlerTable& table) override;
};

// Sets the 3D dialog's captions from the string table.
void ApplyDialog3DTexts(TInterferensForm3D& form);

extern TInterferensForm3D* InterferensForm3D;
void RegisterInterf3dClasses();
