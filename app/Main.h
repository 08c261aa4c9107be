// The main window: the MDI frame that holds the menu bar and the action list and carries out
// the program's commands.
#pragma once

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"

class THovedForm : public TForm {
 public:
  CLASS_INFO(THovedForm, TForm)
  using TForm::TForm;

  TMainMenu* skSkinMainMenu1 = nullptr;
  TActionList* ActionList1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void ActionNy2DExecute(TObject* Sender);
  void ActionAvsluttExecute(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;
};

extern THovedForm* HovedForm;
// Bits per pixel of the main window's drawing context, measured when the window is shown.
extern int32_t ScreenColorDepth;
void RegisterMainClasses();
