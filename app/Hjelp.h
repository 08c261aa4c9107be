// The manual window: "Manual.htm" from the program folder, shown on the right half of the
// screen above the other windows.
#pragma once

#include "platform/classlib/Forms.h"

class THtmlPageView;

class THjelpform : public TForm {
 public:
  CLASS_INFO(THjelpform, TForm)
  using TForm::TForm;

  THtmlPageView* HjelpHTML = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void RegisterHandlers(THandlerTable& table) override;

  // Loads the manual and shows the window; while it is open the Manual action stays off. A
  // manual that cannot be loaded is reported and the action comes back on.
  void OpenManual();
};

extern THjelpform* Hjelpform;
void RegisterHjelpClasses();
