// The login prompt of HTTP downloads that need a user name and a password: the form TLoginForm
// (a banner, the two edits, OK and Cancel) and the call that asks through the updater's host.
#pragma once

#include <string>

#include "platform/classlib/Forms.h"

class TButton;
class TEdit;
class TBitmap;
class TImage;

class TLoginForm : public TForm {
 public:
  CLASS_INFO(TLoginForm, TForm)
  using TForm::TForm;

  TImage* Banner = nullptr;
  TEdit *UserEdit = nullptr, *PasswordEdit = nullptr;
  TButton *OKButton = nullptr, *CancelButton = nullptr;

  void FormCreate(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;
};

// Shows TLoginForm modally with Caption as its title and empty edits: true with the edits'
// texts on OK; false on Cancel, the variables left as they were.
bool ShowLoginForm(const std::string& Caption, std::string& UserName, std::string& Password);

// Asks through the application's updater host (NuSetHost), which shows the login form. False
// without a host, leaving the variables as they were.
bool NuLoginDialog(const std::string& Caption, std::string& UserName, std::string& Password);

// Draws the built-in banner (320 x 60): a band of blue with a white key.
void NuDrawLoginBanner(TBitmap* Bitmap);

void NuLoginInitialization();
