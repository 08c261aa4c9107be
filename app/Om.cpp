#include "app/Om.h"

#include "app/ExeInfo.h"
#include "app/ResStrings.h"
#include "platform/classlib/Bitmap.h"
#include "platform/runtime/Resources.h"
#include "skin/skSkinCtrls.h"

void TAboutBox::FormCreate(TObject*) {
  ProgramIcon = dynamic_cast<TImage*>(FindComponent("ProgramIcon"));
  skSkinStdLabel2 = dynamic_cast<TskSkinStdLabel*>(FindComponent("skSkinStdLabel2"));
  skSkinButton1 = dynamic_cast<TskSkinButton*>(FindComponent("skSkinButton1"));
  ExeInfo1 = dynamic_cast<TExeInfo*>(FindComponent("ExeInfo1"));
  TBitmap picture;
  picture.LoadFromResourceName(HInstance, "PROGRAMICON");
  ProgramIcon->Picture()->Assign(&picture);
  SetCaption(LoadStr(sAboutCaption));
  skSkinStdLabel2->SetCaption(LoadStr(sVersionPrefix) + ExeInfo1->FileVersion);
}

void TAboutBox::skSkinButton1Click(TObject*) { SetModalResult(mrOk); }

void TAboutBox::RegisterHandlers(THandlerTable& table) {
  table.Add("FormCreate", TNotifyEvent::Bind<&TAboutBox::FormCreate>(this));
  table.Add("skSkinButton1Click", TNotifyEvent::Bind<&TAboutBox::skSkinButton1Click>(this));
}

void RegisterOmClasses() {
  RegisterExeInfoClasses();
  RegisterClasses<TAboutBox>();
}
