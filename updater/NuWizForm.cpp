/*
 * Runs the update wizard as a chain of button handlers, each calling the engine in FNetUpdate and
 * then showing the page its answer leads to. Under AutoRun a page presses its own button after a
 * pause, so the handlers nest instead of returning between pages. TStep counts the running
 * handlers in FSteps, and a close asked for meanwhile is kept in FCloseWanted until the count is
 * back at 0. FCancel carries the wish to stop to the engine and to the pauses. The click handlers
 * use FNetUpdate unchecked, so SetNetUpdate must come before the first click or an AutoStart
 * activation.
 */
#include "updater/NuWizForm.h"

#include <algorithm>
#include <array>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/CheckLst.h"
#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/FormBinding.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/shell/ShellApi.h"
#include "platform/user/User.h"
#include "updater/NUpdate/NetUpdate.h"
#include "updater/NUpdate/NuFileTools.h"
#include "updater/NUpdate/NuHost.h"
#include "updater/NuSetupInstall.h"

namespace {

constexpr uint32_t kAutoPauseMs = 350;
constexpr UINT_PTR kAutoPauseTimer = 1;
constexpr char kCR = '\r';

void Tell(const std::string& text) {
  if (NuHost()) NuHost()->ShowMessage(text, TNetUpdateHost::mkInformation);
}

// A date as the user reads it, with its time when it has one.
std::string DateWithTime(TDateTime when) {
  // The whole part of a TDateTime counts days and the fraction is the time of day: 45000.5 is noon
  // and gets a time, while 45000.0 shows as a date alone, so midnight is not spelled out.
  std::string text = DateToStr(when);
  if (when - static_cast<int64_t>(when) != 0) text += " " + TimeToStr(when);
  return text;
}

}  // namespace

// ---- the built-in billboard

void NuDrawBillboard(TBitmap* Bitmap) {
  constexpr int32_t kWidth = 116, kHeight = 201;
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(kWidth, kHeight);
  TCanvas* c = Bitmap->Canvas();
  // Sky from (32, 64, 128) at the top row to (96, 160, 224) at the bottom row.
  for (int32_t y = 0; y < kHeight; ++y) {
    // Multiplying before dividing keeps the integer steps fine: the middle row, y = 100 of 0 to
    // 200, gives (64, 112, 176).
    c->Brush()->SetColor(RGB(32 + 64 * y / (kHeight - 1), 64 + 96 * y / (kHeight - 1), 128 + 96 * y / (kHeight - 1)));
    c->FillRect({0, y, kWidth, y + 1});
  }
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetColor(clWhite);
  c->FillRect({50, 40, 66, 110});  // the arrow's shaft
  // The head's base lies on row 110, where the shaft ends, and its tip at x = 58 is the middle of
  // the shaft's 50 to 66.
  const std::array<TPoint, 3> head{{{34, 110}, {82, 110}, {58, 138}}};
  c->Polygon(head);
  c->FillRect({28, 150, 88, 160});  // the tray it points into
}

// ---- steps

TNUWIZ::TStep::TStep(TNUWIZ* form) : FForm(form) { ++FForm->FSteps; }

TNUWIZ::TStep::~TStep() {
  // Under AutoRun steps nest: StartButtonClick, ControlButtonClick within it and AutoPause within
  // that make FSteps 3. Only the outermost return reaches 0, so Finish finds no running step and
  // really closes the form.
  if (--FForm->FSteps == 0 && FForm->FCloseWanted) {
    FForm->FCloseWanted = false;
    FForm->Finish();
  }
}

TNUWIZ::~TNUWIZ() = default;

void TNUWIZ::Dispatch(TMessage& message) {
  // A close while a step runs stops the step; the form closes when the step has returned.
  if (message.Msg == WM_CLOSE && FSteps > 0) {
    FCancel = true;
    FCloseWanted = true;
    message.Result = 0;
    return;
  }
  // The timer is set on the form's own window, so its message arrives here; AutoPause sees the
  // flag once HandleMessage returns.
  if (message.Msg == WM_TIMER && message.WParam == kAutoPauseTimer) {
    FPauseOver = true;
    return;
  }
  TForm::Dispatch(message);
}

// ---- helpers

void TNUWIZ::SetNetUpdate(TNetUpdate* Value) {
  // A null engine is accepted, and Finish allows for it. Clearing FCancel lets a new run start
  // after a cancelled one.
  FNetUpdate = Value;
  FCancel = false;
  if (!Value) return;
  Value->OnFileProgress =
      TEvent<void(TObject*, const std::string&, int32_t, int32_t)>::Bind<&TNUWIZ::NetUpdateFileProgress>(this);
  Value->OnProgressCancel = TEvent<void(TObject*, bool&)>::Bind<&TNUWIZ::NetUpdateCancel>(this);
}

int32_t TNUWIZ::ActivePage() const { return PageControl1->ActivePageIndex(); }

void TNUWIZ::ShowPage(TPage page) { PageControl1->SetActivePageIndex(page); }

void TNUWIZ::FocusButton(TButton* button) {
  // Enabling comes first because a disabled button cannot take the focus. Callers show the
  // button's page before this for the same reason.
  button->SetEnabled(true);
  if (button->CanFocus()) button->SetFocus();
}

void TNUWIZ::FitButton(TButton* Button) {
  // The small bitmap only lends a canvas on which to measure the caption in the button's font.
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->SetFont(Button->Font());
  const int32_t width = std::max(Button->Width(), measure.Canvas()->TextWidth(Button->Caption()) + 16);
  // The right edge is taken before the resize. With Left 200, Width 75 and a caption of 90 pixels,
  // the width becomes 106 and Left 275 - 106 = 169.
  const int32_t right = Button->Left() + Button->Width();
  Button->SetBounds(right - width, Button->Top(), width, Button->Height());
}

void TNUWIZ::AutoPause() {
  // The pause counts as a step too, so a close during it sets FCancel and ends the loop. Callers
  // test FCancel afterwards, since the form may already have been closed when this step returned.
  TStep step(this);
  // Reset before the timer starts; a flag left from an earlier pause would end this one at once.
  FPauseOver = false;
  SetTimer(Handle(), kAutoPauseTimer, kAutoPauseMs, nullptr);
  while (!FPauseOver && !FCancel && !Application->Terminated()) Application->HandleMessage();
  KillTimer(Handle(), kAutoPauseTimer);
}

void TNUWIZ::Finish() {
  // Close leads to FormCloseQuery, which calls Finish unless FFinishing is set; this guard and
  // that test keep the two from calling each other without end.
  if (FFinishing) return;
  FFinishing = true;
  if (FNetUpdate) FNetUpdate->StopConnection();
  if (FSteps > 0)
    FCloseWanted = true;  // closed when the running step returns
  else
    Close();
  FFinishing = false;
}

// On an empty list this tells the user and asks for the close, so a caller that gets false must
// not go on to the download.
bool TNUWIZ::CheckFilesFound() {
  if (FNetUpdate->Files.Count() > 0) return true;
  Tell(NoFilesFound);
  Finish();
  return false;
}

void TNUWIZ::FillComponentList(bool byPreselect) {
  FNetUpdate->ReadFileList();
  FNetUpdate->FilterFileList();
  // The lines and FLineEntries are rebuilt together, as FilesButtonClick finds an entry through
  // its line number.
  CheckListBox1->Items()->Clear();
  FLineEntries.clear();
  for (int32_t i = 0; i < FNetUpdate->Files.Count(); ++i) {
    TFileDescription* entry = FNetUpdate->Files.GetItem(i);
    // Hidden entries get no line, so line and entry numbers drift apart: with entry 1 of 0 to 2
    // hidden, FLineEntries is {0, 2}. Lines must stay in the order they were added, or the mapping
    // breaks.
    if (entry->Hidden) continue;
    const int32_t line = CheckListBox1->Items()->Add(entry->Description);
    FLineEntries.push_back(i);
    CheckListBox1->SetChecked(line, byPreselect ? entry->Preselect : true);
    // Comes after the general check mark so that it overrides Preselect; the disabled line keeps
    // the user from clearing it.
    if (entry->Mandatory) {
      CheckListBox1->SetChecked(line, true);
      CheckListBox1->SetItemEnabled(line, false);
    }
  }
}

void TNUWIZ::ShowComponentsOrDownload(bool checkFound, bool byPreselect) {
  FillComponentList(byPreselect);
  if (checkFound && !CheckFilesFound()) return;
  OfferComponents();
}

void TNUWIZ::OfferComponents() {
  // No lines means that the engine's list is empty or that every entry is hidden; either way there
  // is nothing to choose.
  if (CheckListBox1->Items()->Count() == 0) {
    DoDownload();
    return;
  }
  ShowPage(pgComponents);
  FocusButton(FilesButton);
  if (AutoRun) {
    AutoPause();
    if (!FCancel) FilesButtonClick(FilesButton);
  }
}

void TNUWIZ::ShowLicence(TStrings* text) {
  EULAMemo->Lines()->Assign(*text);
  ShowPage(pgLicence);
  if (AutoRun) {
    // The button is set up here because no click on a radio button, which would otherwise do it in
    // RAcceptClick, takes place in an automatic run.
    EULAButton->SetEnabled(true);
    EULAButton->SetCaption(NextButton);
    FitButton(EULAButton);
    AutoPause();
    if (!FCancel) EULAButtonClick(EULAButton);
  }
}

void TNUWIZ::SaveAndOpen(TMemo* memo, const std::string& name) {
  const std::string path = NuGetTempDir() + name;
  try {
    memo->Lines()->SaveToFile(path);
  } catch (const Exception&) {
    return;  // a temporary folder that cannot be written to leaves nothing to open
  }
  ShellExecute(Handle(), "open", path, "", SW_SHOWNORMAL);
}

// ---- form handlers

void TNUWIZ::FormCreate(TObject*) {
  // Must come first: until the component pointers are bound they are null, and the lines below use
  // them.
  BIND_COMPONENTS(Shape1, Billboard, PageControl1, WelcomeLabel, VersionInfoLabel, Label1, Label2, Label3, Label4,
                  Label5, FileLabel, Label6, Label7, Label8, StartButton, ControlButton, NewButton, EULAButton,
                  FilesButton, CancelButton, RestartButton, WhatsNewMemo, EULAMemo, ViewinNotepad1, ViewinNotepad2,
                  RAccept, RNoAccept, CheckListBox1, FileProgress, TotalProgress);
  Shape1->Brush()->SetColor(clBtnFace);  // brush colours are not part of the form data
  TBitmap picture;
  NuDrawBillboard(&picture);
  Billboard->Picture()->Assign(&picture);
  ShowPage(pgWelcome);
}

void TNUWIZ::FormActivate(TObject*) {
  if (StartButton->CanFocus()) StartButton->SetFocus();
  // Presses the start button on the user's behalf; a close during the pause sets FCancel and so
  // keeps the connection from being opened.
  if (AutoStart) {
    ShowPage(pgVersion);
    AutoPause();
    if (!FCancel) StartButtonClick(StartButton);
  }
}

void TNUWIZ::FormCloseQuery(TObject*, bool& CanClose) {
  if (FSteps > 0) {
    // Never under a running step: it stops first, then the form closes.
    FCancel = true;
    FCloseWanted = true;
    CanClose = false;
    return;
  }
  // With no step running, Finish stops the connection and calls Close, which comes back here with
  // FFinishing set and passes through.
  if (!FFinishing) Finish();
}

void TNUWIZ::StartButtonClick(TObject*) {
  TStep step(this);
  Screen->SetCursor(crHourGlass);
  StartButton->SetEnabled(false);
  ControlButton->SetEnabled(false);
  ViewinNotepad1->SetCaption(WhatsNewPopup);
  ViewinNotepad2->SetCaption(LicensePopup);
  // A folder whose last installation cannot be finished takes no update: the user learns why
  // and what to do before anything is fetched.
  if (const std::string folder = NuAddBackslash(GetCurrentDir()); NuUpdateBlocked(folder)) {
    Screen->SetCursor(crDefault);
    ShowPage(pgVersion);
    VersionInfoLabel->SetCaption(NuStatusMessage(986, folder + NuJournalName));
    ControlButton->SetCaption(ExitButton);
    ShowVersionInfo();
    return;
  }
  // Finish only notes the close here, because this handler is itself a step; the form closes when
  // the step returns.
  if (FNetUpdate->StartConnection() != 0) {
    Screen->SetCursor(crDefault);
    Finish();
    StartButton->SetEnabled(true);
    return;
  }
  Screen->SetCursor(crDefault);
  if (FNetUpdate->UpdateType == ftpUpdate) FNetUpdate->ConnectHost();
  FNetUpdate->UpdateUpdate = nuuSilent;  // the wizard never asks per file
  if (FNetUpdate->GetControlFile() != 0) {
    ShowPage(pgVersion);
    VersionInfoLabel->SetCaption(CannotConnect + kCR + NoUpdateOnServer);
    ControlButton->SetCaption(ExitButton);
  } else {
    StartButton->SetEnabled(true);
    ShowPage(pgVersion);
    const int32_t r = FNetUpdate->CheckUpdate();
    std::string info;
    // Result 6 compares the two versions by date, 11 by version text, and 7 means nothing newer;
    // other results get the general text.
    switch (r) {
      case 6:
        info = NewVersionFound + " :" + kCR + CurrentVersion + " : " + DateToStr(FNetUpdate->LastUpdateDate) + kCR +
               NewVersion + " : " + DateWithTime(FNetUpdate->ControlDate) + kCR + kCR + FNetUpdate->UpdateDescription;
        break;
      case 11:
        info = NewVersionFound + " :" + kCR + CurrentVersion + " : " + FNetUpdate->LocalVersionText + kCR + NewVersion +
               " : " + FNetUpdate->NewVersionText + kCR + kCR + FNetUpdate->UpdateDescription;
        break;
      case 7:
        info = NoNewVersionAvail;
        break;
      default:
        info = NewVersionAvail;
        break;
    }
    VersionInfoLabel->SetCaption(info);
    // The caption is also the state: ControlButtonClick ends the run when it reads ExitButton, so
    // ExitButton and GetUpdateButton must be different texts.
    ControlButton->SetCaption(r == 7 ? ExitButton : GetUpdateButton);
  }
  ShowVersionInfo();
}

void TNUWIZ::ShowVersionInfo() {
  VersionInfoLabel->SetWidth(300);
  FitButton(ControlButton);
  FocusButton(ControlButton);
  if (AutoRun) {
    AutoPause();
    if (!FCancel) ControlButtonClick(ControlButton);
  }
}

void TNUWIZ::ControlButtonClick(TObject*) {
  TStep step(this);
  ControlButton->SetEnabled(false);
  if (ControlButton->Caption() == ExitButton) {
    Finish();
    return;
  }
  if (FNetUpdate->ProcessActions() != 0) {
    Finish();
    return;
  }
  if (std::unique_ptr<TStringList> text = FNetUpdate->GetWhatsNew()) {
    // The event handler may change res: 1, the default, shows the page, and another value goes
    // straight on to the licence.
    int32_t res = 1;
    if (FNetUpdate->OnDownloadedWhatsNew) FNetUpdate->OnDownloadedWhatsNew(FNetUpdate, text.get(), res);
    if (res == 1) {
      WhatsNewMemo->Lines()->Assign(*text);
      ShowPage(pgWhatsNew);
      FocusButton(NewButton);
      if (AutoRun) {
        AutoPause();
        if (!FCancel) NewButtonClick(NewButton);
      }
      return;
    }
  }
  if (std::unique_ptr<TStringList> text = FNetUpdate->GetEULA()) {
    // Here 4, the default, shows the licence page and 3 ends the run; another value skips the page
    // and goes on to the components.
    int32_t res = 4;
    if (FNetUpdate->OnDownloadedEULA) FNetUpdate->OnDownloadedEULA(FNetUpdate, text.get(), res);
    if (res == 3) {
      Finish();
      return;
    }
    if (res == 4) {
      ShowLicence(text.get());
      return;
    }
  }
  FillComponentList(false);
  if (!CheckFilesFound()) {
    ShowPage(pgDone);
    RestartButton->SetCaption(ExitButton);
    FitButton(RestartButton);
    Label8->SetCaption("");
    FocusButton(RestartButton);
    return;
  }
  OfferComponents();
}

void TNUWIZ::NewButtonClick(TObject*) {
  TStep step(this);
  if (std::unique_ptr<TStringList> text = FNetUpdate->GetEULA()) {
    ShowLicence(text.get());
    return;
  }
  ShowComponentsOrDownload(true, false);
}

void TNUWIZ::RAcceptClick(TObject*) {
  EULAButton->SetEnabled(true);
  // The caption follows the choice, while EULAButtonClick reads the radio buttons themselves.
  if (RAccept->Checked()) EULAButton->SetCaption(NextButton);
  if (RNoAccept->Checked()) EULAButton->SetCaption(ExitButton);
  FitButton(EULAButton);
}

void TNUWIZ::EULAButtonClick(TObject*) {
  TStep step(this);
  if (RAccept->Checked()) {
    // No CheckFilesFound here: with no entry left the download finds nothing to do.
    ShowComponentsOrDownload(false, true);
  }
  if (RNoAccept->Checked()) Finish();
}

void TNUWIZ::FilesButtonClick(TObject*) {
  TStep step(this);
  TFileList& files = FNetUpdate->Files;
  // Everything starts selected and unchecked lines are then taken out, so hidden entries, which
  // have no line, stay in the download.
  for (int32_t i = 0; i < files.Count(); ++i) files.GetItem(i)->Selected = true;
  for (int32_t line = 0; line < CheckListBox1->Items()->Count(); ++line)
    if (!CheckListBox1->Checked(line)) files.GetItem(FLineEntries[static_cast<size_t>(line)])->Selected = false;
  // Runs from the last entry down, so that an entry leaving the list does not shift those still to
  // be visited. The numbers in FLineEntries describe the list before this loop.
  for (int32_t i = files.Count() - 1; i >= 0; --i)
    if (!files.GetItem(i)->Selected) delete files.GetItem(i);
  if (CheckFilesFound()) DoDownload();
}

void TNUWIZ::DoDownload() {
  TStep step(this);
  FileLabel->SetCaption("");
  FileProgress->SetPosition(0);
  TotalProgress->SetPosition(0);
  ShowPage(pgDownload);
  FocusButton(CancelButton);
  // Placed after FocusButton, which would enable the button again. Closing the window still stops
  // an automatic run through FCancel.
  if (AutoRun) CancelButton->SetEnabled(false);
  Screen->SetCursor(crHourGlass);
  if (FNetUpdate->DownloadFiles() == -1) {
    Screen->SetCursor(crDefault);
    FNetUpdate->Cancel();
    Tell(FailedDownload);
  }
  // Runs after a failed download as well, and before Cancelled decides between closing the form
  // and showing the last page.
  FNetUpdate->FinishUpdate();
  Screen->SetCursor(crDefault);
  if (FNetUpdate->Cancelled) {
    Finish();
    return;
  }
  FNetUpdate->StopConnection();
  if (FNetUpdate->OnSuccess) FNetUpdate->OnSuccess(FNetUpdate);
  ShowPage(pgDone);
  if (FNetUpdate->RestartRequired()) {
    FocusButton(RestartButton);  // the language's restart caption and RestartInfo stand
  } else {
    RestartButton->SetCaption(ExitButton);
    FitButton(RestartButton);
    Label8->SetCaption("");
    FocusButton(RestartButton);
  }
  if (AutoRun) {
    AutoPause();
    if (!FCancel) RestartButtonClick(RestartButton);
  }
}

// Only raises the flag; the engine learns of it when it next calls NetUpdateCancel.
void TNUWIZ::CancelButtonClick(TObject*) { FCancel = true; }

void TNUWIZ::RestartButtonClick(TObject*) {
  // Under AutoRun this runs within other steps, so Close is put off by FormCloseQuery and carried
  // out when the outermost step returns.
  if (FNetUpdate->RestartRequired())
    FNetUpdate->DoRestart();
  else
    Close();
}

void TNUWIZ::ViewinNotepad1Click(TObject*) { SaveAndOpen(WhatsNewMemo, "whatsnew.txt"); }
void TNUWIZ::ViewinNotepad2Click(TObject*) { SaveAndOpen(EULAMemo, "eula.txt"); }

void TNUWIZ::NetUpdateCancel(TObject*, bool& Cancel) { Cancel = FCancel; }

void TNUWIZ::NetUpdateFileProgress(TObject*, const std::string& FileName, int32_t Pos, int32_t Size) {
  FileLabel->SetCaption(ExtractFileName(FileName));
  FileProgress->SetMax(Size);
  FileProgress->SetPosition(Pos);
  TotalProgress->SetMax(FNetUpdate->Files.TotalSize());
  // The total is the bytes of finished files plus the position in the current one: 300 completed
  // and 50 into the next shows 350.
  TotalProgress->SetPosition(Pos + FNetUpdate->Files.CompletedSize());
  // Lets the cancel click, a close and repainting through while the download holds the thread;
  // without it FCancel could not change during a transfer.
  Application->ProcessMessages();
}

void TNUWIZ::RegisterHandlers(THandlerTable& table) {
  // Lists the handlers the form data refers to by name; the two engine events are absent because
  // SetNetUpdate binds them directly.
  BIND_HANDLERS(table, FormCreate, FormActivate, FormCloseQuery, StartButtonClick, ControlButtonClick, NewButtonClick,
                EULAButtonClick, RAcceptClick, FilesButtonClick, CancelButtonClick, RestartButtonClick,
                ViewinNotepad1Click, ViewinNotepad2Click);
}
