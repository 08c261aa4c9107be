// The animation dialog: 2D or 3D, one or two sides, wavelength, separation and phases of the
// animation the maker then makes.
#pragma once

#include "platform/classlib/Forms.h"

class TskSkinButton;
class TskSkinCheckRadioBox;
class TskSkinEdit;
class TskSkinStdLabel;

class TLFDialog : public TForm {
 public:
  CLASS_INFO(TLFDialog, TForm)
  using TForm::TForm;

  TskSkinEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
  TskSkinStdLabel *skSkinStdLabel1 = nullptr, *skSkinStdLabel2 = nullptr, *skSkinStdLabel3 = nullptr,
                  *skSkinStdLabel5 = nullptr;
  TskSkinCheckRadioBox *skSkinCheckRadioBox1 = nullptr, *skSkinCheckRadioBox2 = nullptr,
                       *skSkinCheckRadioBox3 = nullptr, *skSkinCheckRadioBox4 = nullptr;
  TskSkinButton *OkBtn = nullptr, *AvbrytKnapp = nullptr;

  void FormCreate(TObject* Sender);
  // Valid entries go to the maker, which is then shown; the dialog closes first.
  void OkKnappClick(TObject* Sender);
  void AvbrytKnappClick(TObject* Sender);
  // The 2D/3D choice: 3D frames always use a wavelength of 60 pixels and sources in the middle.
  void skSkinCheckRadioBox2Click(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;
};

// Captions of the animation dialog.
void ApplyAnimationDialogTexts(TLFDialog& form);

extern TLFDialog* LFDialog;
void RegisterMakeMovieDialogClasses();
