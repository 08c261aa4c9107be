/*
 * Fills the about box from the program itself, the picture from a resource and the version from
 * ExeInfo1, and closes it through the modal result.
 */
#include "app/Om.h"

#include "app/ExeInfo.h"
#include "app/ResStrings.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/FormBinding.h"
#include "platform/runtime/Resources.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"

void TAboutBox::FormCreate(TObject*) {
  // Binding comes first: the component pointers are null until then, and the lines below use them.
  BIND_COMPONENTS(ProgramIcon, skSkinStdLabel2, skSkinButton1, ExeInfo1);
  TBitmap picture;
  picture.LoadFromResourceName(HInstance, "PROGRAMICON");
  ProgramIcon->Picture()->Assign(&picture);
  SetCaption(LoadStr(sAboutCaption));
  skSkinStdLabel2->SetCaption(LoadStr(sVersionPrefix) + ExeInfo1->FileVersion);
}

void TAboutBox::skSkinButton1Click(TObject*) { SetModalResult(mrOk); }

void TAboutBox::RegisterHandlers(THandlerTable& table) { BIND_HANDLERS(table, FormCreate, skSkinButton1Click); }

void RegisterOmClasses() {
  RegisterSkinFormClasses();
  RegisterExeInfoClasses();
  RegisterClasses<TAboutBox>();
}
