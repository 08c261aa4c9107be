#include "app/Main.h"

#include <cstdlib>
#include <fstream>

#include "platform/classlib/Dialogs.h"

THovedForm* HovedForm = nullptr;
int32_t ScreenColorDepth = 0;

void THovedForm::FormCreate(TObject*) {
  skSkinMainMenu1 = dynamic_cast<TMainMenu*>(FindComponent("skSkinMainMenu1"));
  ActionList1 = dynamic_cast<TActionList*>(FindComponent("ActionList1"));
}

void THovedForm::FormShow(TObject*) {
  HDC dc = GetDC(Handle());
  ScreenColorDepth = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(Handle(), dc);
  // The pictures need more colours than a palette display has.
  if (ScreenColorDepth < 16) {
    MessageDlg("The program must have more colors available!\r\nThe program can not be started.", mtInformation,
               MsgDlgButton(mbOK), 0);
    Application->Terminate();
  }
}

void THovedForm::ActionNy2DExecute(TObject*) {
  // Test hook: the end-to-end test names a file here to see that the command ran.
  if (const char* log = std::getenv("TARVOLIN_E2E_LOG")) std::ofstream(log, std::ios::app) << "ActionNy2D\n";
}

void THovedForm::ActionAvsluttExecute(TObject*) {
  for (int32_t i = MDIChildCount() - 1; i >= 0; --i) MDIChildren(i)->Close();
  Application->ProcessMessages();
  Close();
}

void THovedForm::RegisterHandlers(THandlerTable& table) {
  table.Add("FormCreate", TNotifyEvent::Bind<&THovedForm::FormCreate>(this));
  table.Add("FormShow", TNotifyEvent::Bind<&THovedForm::FormShow>(this));
  table.Add("ActionNy2DExecute", TNotifyEvent::Bind<&THovedForm::ActionNy2DExecute>(this));
  table.Add("ActionAvsluttExecute", TNotifyEvent::Bind<&THovedForm::ActionAvsluttExecute>(this));
}

void RegisterMainClasses() { RegisterClasses<THovedForm>(); }
