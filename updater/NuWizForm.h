// The update wizard's form: seven pages on a page control without tabs (welcome, version
// information, what's new, licence, components, download, done), each with one action button.
// The pages follow one another only forward; a page for what's new, the licence or the
// components appears only when the run has one. Closing the form while a step runs (a transfer,
// a pause) only asks the step to stop: the form closes once the step has returned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/Lists.h"

class TButton;
class TCheckListBox;
class TImage;
class TLabel;
class TMemo;
class TMenuItem;
class TNetUpdate;
class TPageControl;
class TProgressBar;
class TRadioButton;
class TShape;

class TNUWIZ : public TForm {
 public:
  CLASS_INFO(TNUWIZ, TForm)
  using TForm::TForm;
  ~TNUWIZ() override;

  // The pages in the order they are shown.
  enum TPage { pgWelcome, pgVersion, pgWhatsNew, pgLicence, pgComponents, pgDownload, pgDone };

  TShape* Shape1 = nullptr;
  TImage* Billboard = nullptr;
  TPageControl* PageControl1 = nullptr;
  TLabel *WelcomeLabel = nullptr, *VersionInfoLabel = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr,
         *Label4 = nullptr, *Label5 = nullptr, *FileLabel = nullptr, *Label6 = nullptr, *Label7 = nullptr,
         *Label8 = nullptr;
  TButton *StartButton = nullptr, *ControlButton = nullptr, *NewButton = nullptr, *EULAButton = nullptr,
          *FilesButton = nullptr, *CancelButton = nullptr, *RestartButton = nullptr;
  TMemo *WhatsNewMemo = nullptr, *EULAMemo = nullptr;
  TMenuItem *ViewinNotepad1 = nullptr, *ViewinNotepad2 = nullptr;
  TRadioButton *RAccept = nullptr, *RNoAccept = nullptr;
  TCheckListBox* CheckListBox1 = nullptr;
  TProgressBar *FileProgress = nullptr, *TotalProgress = nullptr;

  // The texts the handlers use, copied from the language component.
  std::string NewVersionFound, NewVersion, CurrentVersion, NoNewVersionAvail, NewVersionAvail, GetUpdateButton,
      ExitButton, NoFilesFound, CannotConnect, NoUpdateOnServer, NextButton, FailedDownload, WhatsNewPopup,
      LicensePopup;
  bool AutoRun = false;
  bool AutoStart = false;

  // Binds the form's progress and cancel handlers to the engine and clears the cancel flag.
  void SetNetUpdate(TNetUpdate* Value);
  TNetUpdate* NetUpdate() const { return FNetUpdate; }
  bool CancelRequested() const { return FCancel; }
  int32_t ActivePage() const;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void StartButtonClick(TObject* Sender);
  void ControlButtonClick(TObject* Sender);
  void NewButtonClick(TObject* Sender);
  void EULAButtonClick(TObject* Sender);
  void RAcceptClick(TObject* Sender);
  void FilesButtonClick(TObject* Sender);
  void CancelButtonClick(TObject* Sender);
  void RestartButtonClick(TObject* Sender);
  void ViewinNotepad1Click(TObject* Sender);
  void ViewinNotepad2Click(TObject* Sender);
  void NetUpdateFileProgress(TObject* Sender, const std::string& FileName, int32_t Pos, int32_t Size);
  void NetUpdateCancel(TObject* Sender, bool& Cancel);

  // Widens the button to its caption plus 16 pixels when that is wider, keeping its right edge.
  static void FitButton(TButton* Button);
  // Waits 350 ms while messages flow; returns early when the run is to stop.
  void AutoPause();
  void Finish();
  bool CheckFilesFound();
  void DoDownload();

  void RegisterHandlers(THandlerTable& table) override;

 protected:
  void Dispatch(TMessage& message) override;

 private:
  // Marks a step as running: a close asked for meanwhile waits until the last step returns.
  class TStep {
   public:
    explicit TStep(TNUWIZ* form);
    ~TStep();
    TStep(const TStep&) = delete;
    TStep& operator=(const TStep&) = delete;

   private:
    TNUWIZ* FForm;
  };
  void ShowPage(TPage page);
  // Fills CheckListBox1 from the engine's list: visible entries, checked (or as preselected).
  void FillComponentList(bool byPreselect);
  // The list shown after the texts: page 4, or the download when every entry is hidden.
  void ShowComponentsOrDownload(bool checkFound, bool byPreselect);
  // The filled list for the user to choose from, or the download at once when it is empty.
  void OfferComponents();
  void ShowLicence(TStrings* text);
  // Page 1 with its label and button set: sized, focused, and pressed after a pause under AutoRun.
  void ShowVersionInfo();
  void SaveAndOpen(TMemo* memo, const std::string& name);
  void FocusButton(TButton* button);

  TNetUpdate* FNetUpdate = nullptr;
  bool FCancel = false;
  int32_t FSteps = 0;
  bool FCloseWanted = false;
  bool FFinishing = false;
  bool FPauseOver = false;
  std::vector<int32_t> FLineEntries;  // the engine's entry index of each line of CheckListBox1
};

// Draws the built-in billboard picture (116 x 201): a sky gradient with a white arrow into a tray.
void NuDrawBillboard(TBitmap* Bitmap);
