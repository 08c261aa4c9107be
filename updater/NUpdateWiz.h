// The update wizard component: runs an update with the user through the modal form TNUWIZ,
// which drives an assigned TNetUpdate from the connection to the restart. Its texts come from a
// TNetUpdateWizardLanguage component (English defaults); without one the defaults are used.
#pragma once

#include <string>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Graphics.h"

class TNetUpdate;
class TNUWIZ;

// The wizard's 28 texts, each a plain published string.
class TNetUpdateWizardLanguage : public TComponent {
 public:
  CLASS_INFO(TNetUpdateWizardLanguage, TComponent)
  PUBLISHED_PROPERTIES()
  using TComponent::TComponent;
  // Copies all texts from another language component; anything else is ignored.
  void Assign(TPersistent* Source) override;

  std::string Welcome = "Press start to start checking for available application updates ...";
  std::string StartButton = "Start";
  std::string NextButton = "Next";
  std::string ExitButton = "Exit";
  std::string CancelButton = "Cancel";
  std::string RestartButton = "Restart";
  std::string GetUpdateButton = "Get update";
  std::string NewVersionFound = "New version found";
  std::string NewVersion = "New version";
  std::string NoNewVersionAvail = "No new version available.";
  std::string NewVersionAvail = "New version available.";
  std::string CurrentVersion = "Current version";
  std::string NoFilesFound = "No files found for update";
  std::string NoUpdateOnServer = "no update found on server ...";
  std::string CannotConnect = "Could not connect to update server or";
  std::string WhatsNew = "What's new";
  std::string License = "License agreement";
  std::string AcceptLicense = "I accept";
  std::string NotAcceptLicense = "I do not accept";
  std::string ComponentsAvail = "Available application components";
  std::string DownloadingFiles = "Downloading files";
  std::string CurrentProgress = "Current file progress";
  std::string TotalProgress = "Total file progress";
  std::string UpdateComplete = "Update completed ...";
  std::string RestartInfo = "Press restart to start the updated application.";
  std::string FailedDownload = "Failed to download updates";
  std::string WhatsNewPopup = "View in Notepad";
  std::string LicensePopup = "View in Notepad";
};

class TNetUpdateWizard : public TComponent {
 public:
  CLASS_INFO(TNetUpdateWizard, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TNetUpdateWizard(TComponent* owner);
  ~TNetUpdateWizard() override;

  // Runs the wizard modally; raises Exception("No NetUpdate component assigned") without an engine.
  void Execute();

  TNetUpdate* NetUpdate() const { return FNetUpdate; }
  void SetNetUpdate(TNetUpdate* Value) { SetReference(FNetUpdate, Value); }
  TNetUpdateWizardLanguage* Language() const { return FLanguage; }
  void SetLanguage(TNetUpdateWizardLanguage* Value) { SetReference(FLanguage, Value); }
  TBitmap* BillBoard() { return &FBillBoard; }
  void SetBillBoard(TBitmap* Value) { FBillBoard.Assign(Value); }
  TFont* Font() { return &FFont; }
  void SetFont(TFont* Value) { FFont.Assign(Value); }
  // The form of the running Execute; nullptr between runs.
  TNUWIZ* Form() const { return FForm; }

  std::string Caption;
  TPosition Position = poScreenCenter;
  TFormBorderStyle BorderStyle = bsDialog;
  bool AutoRun = false;
  bool AutoStart = false;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TNUWIZ* FForm = nullptr;
  TNetUpdate* FNetUpdate = nullptr;
  TBitmap FBillBoard;
  TFont FFont;
  TNetUpdateWizardLanguage* FLanguage = nullptr;
};

// Puts the texts of Language (the defaults when nullptr) on the form.
void ApplyLanguage(TNUWIZ* Form, TNetUpdateWizardLanguage* Language);

// Registers the wizard's component and form classes for form data.
void NUpdateWizInitialization();
