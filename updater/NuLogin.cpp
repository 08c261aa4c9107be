/*
 * Asks the user for a name and a password: NuLoginDialog passes the question to the application's
 * host, and ShowLoginForm shows the form itself, whose banner is drawn in code when the form is
 * created.
 */
#include "updater/NuLogin.h"

#include <array>
#include <memory>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/FormBinding.h"
#include "platform/classlib/StdCtrls.h"
#include "updater/NUpdate/NuHost.h"

void NuDrawLoginBanner(TBitmap* Bitmap) {
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(320, 60);
  TCanvas* c = Bitmap->Canvas();
  c->Brush()->SetColor(RGB(32, 64, 128));
  c->FillRect({0, 0, 320, 60});
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetColor(clWhite);
  c->Ellipse(20, 15, 50, 45);      // the key's bow
  c->FillRect({48, 27, 110, 33});  // its shaft
  c->FillRect({96, 33, 102, 42});  // and bit
  // Back to the background colour, so that the last ellipse cuts a round hole into the middle of
  // the bow.
  c->Brush()->SetColor(RGB(32, 64, 128));
  c->Pen()->SetColor(RGB(32, 64, 128));
  c->Ellipse(29, 24, 41, 36);
}

void TLoginForm::FormCreate(TObject*) {
  // Must come first: Banner is nullptr until it is bound.
  BIND_COMPONENTS(Banner, UserEdit, PasswordEdit, OKButton, CancelButton);
  TBitmap picture;
  NuDrawLoginBanner(&picture);
  Banner->Picture()->Assign(&picture);
}

void TLoginForm::RegisterHandlers(THandlerTable& table) { BIND_HANDLERS(table, FormCreate); }

bool ShowLoginForm(const std::string& Caption, std::string& UserName, std::string& Password) {
  std::unique_ptr<TLoginForm> form(TCustomForm::Create<TLoginForm>(Application));
  form->SetCaption(Caption);
  // Any result other than OK counts as a cancel.
  if (form->ShowModal() != mrOk) return false;
  UserName = form->UserEdit->Text();
  Password = form->PasswordEdit->Text();
  return true;
}

bool NuLoginDialog(const std::string& Caption, std::string& UserName, std::string& Password) {
  TNetUpdateHost* host = NuHost();
  // The host fills local copies, so the caller's variables stay unchanged on False whatever the
  // host wrote.
  std::string user, password;
  if (!host || !host->LoginDialog(Caption, user, password)) return false;
  UserName = user;
  Password = password;
  return true;
}

void NuLoginInitialization() { RegisterClasses<TLoginForm>(); }
