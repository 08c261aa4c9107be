// The about box: the program's picture, name, version and maker. Made when the user asks for it
// and freed when it closes.
#pragma once

#include "platform/classlib/Forms.h"

class TExeInfo;
class TImage;
class TskSkinButton;
class TskSkinStdLabel;

class TAboutBox : public TForm {
 public:
  CLASS_INFO(TAboutBox, TForm)
  using TForm::TForm;

  TImage* ProgramIcon = nullptr;
  TskSkinStdLabel* skSkinStdLabel2 = nullptr;  // the version line
  TskSkinButton* skSkinButton1 = nullptr;
  TExeInfo* ExeInfo1 = nullptr;

  void FormCreate(TObject* Sender);
  void skSkinButton1Click(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;
};

void RegisterOmClasses();
