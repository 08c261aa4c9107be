// The activity window: a task sheet from the "Activities" folder, shown beside the simulations
// on the right half of the screen, above the other windows.
#pragma once

#include <cstdint>
#include <string>

#include "app/Hjelp.h"
#include "platform/classlib/Forms.h"

// 1 while the activity window is shown.
extern uint8_t ActivityShown;

class TOppgaveForm : public TForm {
 public:
  CLASS_INFO(TOppgaveForm, TForm)
  using TForm::TForm;

  THtmlPageView* OppgaveHTML = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void RegisterHandlers(THandlerTable& table) override;

  // Loads the activity and shows the window; a file that cannot be loaded is reported and the
  // window and the actions stay as they were.
  void OpenActivity(const std::string& fileName);
};

extern TOppgaveForm* OppgaveForm;
void RegisterOppgaverClasses();
