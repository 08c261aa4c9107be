// TNetUpdate: the control file's instructions for the user's machine, the closing steps of a run
// and the restart through the helper program.
#include <memory>

#include "platform/classlib/ComObj.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/net/Internet.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Streams.h"
#include "platform/shell/ShellApi.h"
#include "updater/NUpdate/NetUpdate.h"
#include "updater/NUpdate/NuFileTools.h"
#include "updater/NUpdate/NuHost.h"
#include "updater/NuSetupInstall.h"

namespace {

// The control file as an INI file; empty when it cannot be read.
std::unique_ptr<TMemIniFile> OpenControlFile(const std::string& path) {
  try {
    // The caller gets an object either way. After a failed read every ReadString below returns the
    // default passed to it, so texts, pages and commands come back empty and their steps are
    // skipped.
    return std::make_unique<TMemIniFile>(path);
  } catch (const Exception&) {
    return std::make_unique<TMemIniFile>();
  }
}

// runbefore and runafter: started, never waited for; a failure is silent.
void StartCommand(const std::string& command) { ShellExecute(nullptr, "open", command, "", SW_SHOWNORMAL); }

// Without a host there is nobody to ask and the answer counts as no: the query in ProcessActions
// then returns -1, and a DoRestart that has to ask does not restart.
bool Confirm(const std::string& text) { return NuHost() && NuHost()->Confirm(text); }

void Inform(const std::string& text) {
  if (NuHost()) NuHost()->ShowMessage(text, TNetUpdateHost::mkInformation);
}

bool HasBlank(const std::string& text) { return text.find(' ') != std::string::npos; }

}  // namespace

// ---- actions

int32_t TNetUpdate::ProcessActions() {
  std::unique_ptr<TMemIniFile> ini = OpenControlFile(ControlFilePath);
  // Becomes -1 only through a refused query or a cancelled run. The message, page, commands and
  // address before the query have taken effect by then, and a -1 undoes none of them.
  int32_t result = 0;
  const std::string msg = NuExpandNewlines(ini->ReadString("action", "msg", ""));
  if (!msg.empty()) {
    DoStatus(934, "", 3, 0);
    Inform(msg);
  }
  const std::string page = ExpandMacros(ini->ReadString("action", "htmldlg", ""));
  if (!page.empty()) {
    DoStatus(935, "", 7, 0);
    DynShowHTMLDialog(nullptr, page);
  }
  const std::string before = ExpandMacros(ini->ReadString("action", "runbefore", ""));
  if (!before.empty()) StartCommand(before);
  // The handler is called whenever one is set, even with both values empty, and gets them as
  // written in the control file, without macro expansion.
  if (OnCustomProcess)
    OnCustomProcess(this, ini->ReadString("custom", "processmsg", ""), ini->ReadString("custom", "processparam", ""));
  std::string address = ExpandMacros(ini->ReadString("action", "showURL", ""));
  if (!address.empty()) {
    DoStatus(942, "", 3, 0);
    address = AddProxyCredentials(address, ProxyUserID, ProxyPassword);
    // ShellExecute reports success with a value above 32. At 32 or below the named browser did not
    // start, and the address goes to whatever program the system opens it with.
    if (ShellExecute(nullptr, "open", "iexplore.exe", "-new " + address, SW_SHOWDEFAULT) <= 32)
      ShellExecute(nullptr, "open", address, "", SW_SHOWDEFAULT);
  }
  const std::string query = NuExpandNewlines(ini->ReadString("action", "query", ""));
  if (!query.empty()) {
    DoStatus(936, "", 3, 0);
    if (!Confirm(query)) {
      // Clearing this makes RestartRequired() false as well, so a refused query rules out the
      // restart besides stopping the run.
      AppUpdate = false;
      result = -1;
    }
  }
  // The steps above do not look at Cancelled themselves. Reading it last lets a Cancel() made
  // during any of them still turn the result into -1.
  if (Cancelled) result = -1;
  return result;
}

void TNetUpdate::DynShowHTMLDialog(HWND, const std::string& URL) {
  std::string file = URL;
  const bool remote = URL.rfind("http://", 0) == 0 || URL.rfind("https://", 0) == 0;
  if (remote) {
    if (!DownloadFile(Connection, URL, NuGetTempDir(), false)) throw EOleError("Cannot load the page " + URL);
    file = NuGetTempDir() + FileNameFromURL(URL);
  } else if (file.rfind("file://", 0) == 0) {
    file = file.substr(7);
  }
  const bool shown = FileExists(file) && NuHost() && NuHost()->ShowHTMLDialog(file);
  // Only the fetched copy is removed, never a page that was local to begin with. This stands
  // before the throw so that a page that could not be shown leaves no copy behind either.
  if (remote) DeleteFile(file);
  if (!shown) throw EOleError("Cannot show the page " + URL);
}

// ---- what's new and licence dialogs

namespace {

// The frame both text dialogs share: 400 x 400 in the screen's centre, a dialog border with the
// system menu only, and a read-only word-wrapping memo with the text, 10 pixels in, leaving 60
// pixels below for the buttons.
struct TTextDialog {
  std::unique_ptr<TForm> Form;
  // A plain pointer, because the form is the owner of the memo and of the buttons and frees them
  // with itself.
  TMemo* Memo = nullptr;
  TTextDialog(const std::string& caption, TStringList* text) : Form(new TForm(Application)) {
    Form->SetBorderStyle(bsDialog);
    Form->SetBorderIcons(1u << biSystemMenu);
    Form->SetPosition(poScreenCenter);
    Form->SetBounds(0, 0, 400, 400);
    Form->SetCaption(caption);
    Memo = new TMemo(Form.get());
    Memo->SetParent(Form.get());
    Memo->SetBounds(10, 10, Form->ClientWidth() - 20, Form->ClientHeight() - 60);
    Memo->SetReadOnly(true);
    Memo->SetWordWrap(true);
    Memo->SetScrollBars(ssVertical);
    if (text) Memo->Lines()->Assign(*text);
  }
  // The top of the button row. With a client area of 390 x 370 the memo is 370 x 310, so it ends
  // at 320 and the row starts at 330; buttons 25 high then end at 355, inside the 60 pixels kept
  // free.
  int32_t Below() const { return Memo->Top() + Memo->Height() + 10; }
  int32_t Right() const { return Memo->Left() + Memo->Width(); }
  // Places the button by its right edge, so a row is built from right to left. With Right() at 380
  // the first button spans 305 to 380, and one placed at its Left() - 10 spans 220 to 295. The
  // modal result is what ShowModal returns after a click.
  TButton* Button(const std::string& caption, TModalResult result, int32_t right, int32_t order) {
    auto* button = new TButton(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(right - 75, Below(), 75, 25);
    button->SetCaption(caption);
    button->SetModalResult(result);
    button->SetTabOrder(order);
    return button;
  }
};

}  // namespace

int32_t TNetUpdate::ShowWhatsNew(TStringList* Text) {
  if (OnDownloadedWhatsNew) {
    // Starts as accepted, unlike the licence below: a handler that leaves it alone lets the update
    // go on.
    int32_t res = 1;
    OnDownloadedWhatsNew(this, Text, res);
    return res == 1 ? 0 : -1;
  }
  std::unique_ptr<TMemIniFile> ini = OpenControlFile(ControlFilePath);
  TTextDialog dialog(ini->ReadString("whatsnew", "caption", ""), Text);
  TButton* cancel = dialog.Button(ini->ReadString("whatsnew", "cancelbtn", "Cancel"), mrCancel, dialog.Right(), 1);
  dialog.Button(ini->ReadString("whatsnew", "okbtn", "Ok"), mrOk, cancel->Left() - 10, 0);
  if (dialog.Form->ShowModal() == mrCancel) {
    DoStatus(938, "", 14, 0);
    return -1;
  }
  return 0;
}

int32_t TNetUpdate::ShowEULA(TStringList* Text) {
  if (OnDownloadedEULA) {
    // The handler is expected to set Res; a licence never counts as accepted unless it does.
    int32_t res = 0;
    OnDownloadedEULA(this, Text, res);
    return res == 1 ? 0 : -1;
  }
  std::unique_ptr<TMemIniFile> ini = OpenControlFile(ControlFilePath);
  TTextDialog dialog(ini->ReadString("eula", "caption", ""), Text);
  dialog.Button(ini->ReadString("eula", "okbtn", "Ok"), mrOk, dialog.Right(), 0);
  auto* accept = new TRadioButton(dialog.Form.get());
  accept->SetParent(dialog.Form.get());
  accept->SetCaption(ini->ReadString("eula", "accept", "I accept"));
  accept->SetLeft(10);
  accept->SetTop(dialog.Below());
  accept->SetTabOrder(1);
  auto* decline = new TRadioButton(dialog.Form.get());
  decline->SetParent(dialog.Form.get());
  decline->SetCaption(ini->ReadString("eula", "notaccept", "I do not accept"));
  // The first radio button starts at 10, so this leaves a gap of 10 pixels after it whatever the
  // length of its caption.
  decline->SetLeft(accept->Width() + 20);
  decline->SetTop(dialog.Below());
  decline->SetTabOrder(2);
  // Both radio buttons have the same parent, so checking one clears the other. Starting with the
  // refusal means that a dialog closed without a choice returns -1.
  decline->SetChecked(true);
  dialog.Form->ShowModal();  // however it closes, the choice counts
  return accept->Checked() ? 0 : -1;
}

// ---- closing steps

int32_t TNetUpdate::FinishUpdate() {
  // Stops ahead of everything that lasts: a cancelled run posts nothing, stores no date or address
  // and starts no command.
  if (Cancelled) return -1;
  if (FPostUpdateInfo.Enabled) {
    bool allow = true;
    if (OnBeforePost) OnBeforePost(this, allow);
    if (allow) PostInfo();
    // Set again because the flag now answers another question. Otherwise a post declined in
    // OnBeforePost would reach this handler as false and end the run with -1 unless the handler
    // changed it. The handler is asked even when nothing was posted.
    allow = true;
    if (OnProcessPostResult) OnProcessPostResult(this, allow);
    if (!allow) return -1;
  }
  // Comes after the post has been accepted, so a run that ended with -1 above leaves the stored
  // date as it was.
  if (LastDateFromRegistry) SaveLastUpdateDate(ControlDate);
  std::unique_ptr<TMemIniFile> ini = OpenControlFile(ControlFilePath);
  const std::string redirect = ini->ReadString("action", "updateURL", "");
  if (!redirect.empty()) {
    DoStatus(941, "", 3, 0);
    SaveLastURL(redirect);
  }
  if (FUtility && ApplyPatch) ExtractPatcher();
  const std::string after = ExpandMacros(ini->ReadString("action", "runafter", ""));
  if (!after.empty()) StartCommand(after);
  DoStatus(948, "", 3, 0);
  return 0;
}

void TNetUpdate::PostInfo() {
  TPostUpdateInfo& info = FPostUpdateInfo;
  if (info.Server.empty() || info.Action.empty()) return;
  // Uses a session and connection of its own, apart from the Session and Connection members, and
  // therefore closes both at the end on every path.
  HINTERNET session = InternetOpen(Agent, INTERNET_OPEN_TYPE_PRECONFIG, "", "", 0);
  HINTERNET connection =
      session ? InternetConnect(session, info.Server, 80, "", "", INTERNET_SERVICE_HTTP, 0, 0) : nullptr;
  if (!connection) {
    DoStatus(951, "", 16, 5);
  } else if (HINTERNET request = HttpOpenRequest(connection, "POST", info.Action, "", "", 0, 0); !request) {
    DoStatus(952, "", 17, 5);
  } else {
    // Cleared only once a request exists: a failed send leaves an empty result, while a failure to
    // connect leaves the previous text in place.
    info.PostResult.clear();
    if (HttpSendRequest(request, "Content-Type: application/x-www-form-urlencoded", info.Data)) {
      char block[4096];
      DWORD read = 0;
      for (;;) {
        if (NuHost()) NuHost()->ProcessMessages();
        // A failed read and the end of the data both end the loop, and what arrived before stays
        // in PostResult.
        if (!InternetReadFile(request, block, sizeof block, read) || read == 0) break;
        info.PostResult.append(block, read);
      }
    }
    InternetCloseHandle(request);
  }
  if (connection) InternetCloseHandle(connection);
  if (session) InternetCloseHandle(session);
}

// ---- restart through the helper

std::string TNetUpdate::RestartParameters(uint32_t ProcessId, const std::string& Folder) const {
  // Builds, in order, process id, log flag, program, parameters, download folder and AppComps. Id
  // 4120 with logging on, program path /opt/my app/run, parameters -q, folder /tmp/nu/ and
  // AppComps core give: 4120 L "/opt/my app/run" -q "/tmp/nu/" core. The program and its
  // parameters are quoted only when they contain a blank, the folder in every case.
  std::string app = NuAddBackslash(Folder) + AppName;
  if (HasBlank(app)) app = "\"" + app + "\"";
  const std::string params = HasBlank(AppParams) ? "\"" + AppParams + "\"" : AppParams;
  const std::string downloads = UseWinTempDir ? NuGetTempDir() : TempDirectory;
  return std::to_string(ProcessId) + (Logging ? " L " : " X ") + app + " " + params + " \"" + downloads + "\" " +
         AppComps;
}

void TNetUpdate::ExtractUpdater() {
  const std::string packed = NuGetTempDir() + "nusetup.ex_";
  {
    TResourceStream resource(HInstance, "UPD", RT_RCDATA);
    TFileStream out(packed, fmCreate);
    // A count of 0 copies the whole resource from its beginning.
    out.CopyFrom(resource, 0);
  }
  NuExpandFile(packed);
  const std::string helper = NuGetTempDir() + "nusetup.exe";
  // The expanded program starts as programs do, so it is written executable.
  if (!FileExists(helper)) throw EInOutError("Cannot write " + helper);
}

void TNetUpdate::DoRestart() {
  DoStatus(959, GetCurrentDir(), 0, 0);
  bool cancel = false;
  DoProgressCancel(cancel);
  if (cancel) return;
  // OnAppRestart decides alone when it is set, even for a silent restart. Without it the user is
  // asked, unless SilentRestart is on.
  bool allow = true;
  if (OnAppRestart)
    OnAppRestart(this, allow);
  else if (!SilentRestart)
    allow = Confirm(LoadStr(911));
  if (!allow) return;
  // Raises when the helper cannot be written, which leaves DoRestart before anything is started or
  // closed.
  ExtractUpdater();
  const std::string personal = NuGetPersonalFolder();
  if (!personal.empty()) {
    TMemIniFile settings(NuAddBackslash(personal) + "NUPDATE.INI");
    settings.WriteString("CONFIG", "LOGFILENAME", FLogFileName);
    // The memory INI file writes to disk only here, and this has to happen before the helper
    // starts. The command line carries just the logging flag, not the name of the log.
    settings.UpdateFile();
  }
  const std::string parameters = RestartParameters(GetCurrentProcessId(), GetCurrentDir());
  DoStatus(958, parameters, 0, 0);
  // A helper that does not start leaves the application running: nothing would replace it.
  if (ShellExecute(nullptr, "open", NuGetTempDir() + "nusetup.exe", parameters, SW_SHOWNORMAL) <= 32) {
    DoStatus(950, NuGetTempDir() + "nusetup.exe", 0, 0);
    return;
  }
  // Reached only after the helper has started. A handler takes the place of Terminate, so closing
  // the application is then up to it.
  if (OnAppDoClose)
    OnAppDoClose(this);
  else if (Application)
    Application->Terminate();
}

std::vector<std::string> NuFinishInterruptedUpdate(const std::string& ProgramFolder) {
  std::vector<std::string> restored;
  // What it does goes to the update log, in the documents folder only: never beside the program.
  const bool logged = !NuGetPersonalFolder().empty();
  // An installation that holds the folder now is at work: the start does not wait for it.
  TNuInstallOps ops = NuSystemInstallOps();
  // No waiting time, so that a busy folder does not hold up the program's start.
  ops.FolderWaitMs = 0;
  NuFinishInterruptedInstall(
      NuAddBackslash(ProgramFolder), ops,
      [logged](const TNuStatus& s) {
        // An Id of 0 marks plain text, logged as it stands; other entries are formatted as
        // numbered status lines with the current time.
        if (logged)
          NuWriteLog(s.Id == 0 ? s.Text
                               : NuStatusLogLine(s.Id, NuStatusMessage(s.Id, s.Text), s.StatusCode, s.ErrCode, Now()));
      },
      &restored);
  return restored;
}

bool NuUpdateBlocked(const std::string& ProgramFolder) { return NuInstallBlocked(NuAddBackslash(ProgramFolder)); }
