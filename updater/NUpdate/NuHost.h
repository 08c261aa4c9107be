// What the updater asks of the application (TNetUpdateHost, set once by the program), and the
// unit's start and end: class registration and the run's temporary folder.
#pragma once

#include <string>

// What the updater asks of the application's user interface: message boxes, the login dialog and
// a turn of the message loop during transfers. Without a host, questions are answered No and
// logins cancelled, so that nothing is downloaded unasked.
class TNetUpdateHost {
 public:
  enum TMessageKind { mkInformation, mkError };
  virtual ~TNetUpdateHost() = default;
  virtual void ShowMessage(const std::string& text, TMessageKind kind) = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // True with the user's answers on OK; the variables stay unchanged on Cancel.
  virtual bool LoginDialog(const std::string& caption, std::string& userName, std::string& password) = 0;
  virtual void ProcessMessages() = 0;
  // Shows an HTML page (a local file) in a modal dialog; false when it cannot be shown.
  virtual bool ShowHTMLDialog(const std::string& fileName) = 0;
};
void NuSetHost(TNetUpdateHost* host);
TNetUpdateHost* NuHost();

// Unit initialization: registers the component classes for form data.
void NUpdateInitialization();
// Unit finalization: removes the run's temporary folder when nothing was left in it on purpose.
void NUpdateFinalization();
