/*
 * Runs the main window: its actions open, tile, save, print and close simulation windows and lead
 * on to animations, activities, the manual, skins and updates. A new simulation goes from a modal
 * parameter dialog through CreateSimulation, which hides the page windows, makes room, creates the
 * child window and starts it with the settings the dialog stored. SimulationCount, FullSizeShown
 * and the number of child windows decide what has to close and which actions are on. FormCreate
 * has to run before everything else, because it binds the components, installs the updater's host
 * and finds the program folder.
 */
#include "app/Main.h"

#include <memory>

#include "app/Child.h"
#include "app/Hjelp.h"
#include "app/Interf.h"
#include "app/Interf3d.h"
#include "app/MakeMovieDialog.h"
#include "app/Om.h"
#include "app/Oppgaver.h"
#include "app/PJForm.h"
#include "app/ResStrings.h"
#include "app/Rutiner/RutinerRows.h"
#include "app/Sliders.h"
#include "app/VisFilmen.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/BmpFile.h"
#include "platform/classlib/Clipbrd.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/FormBinding.h"
#include "platform/classlib/Jpeg.h"
#include "platform/classlib/PrintDialogs.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/shell/ShlObj.h"
#include "skin/skDialogs.h"
#include "skin/skMessages.h"
#include "skin/skPngImageList.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus.h"
#include "skin/skSkinPrinter.h"
#include "skin/skpngimage.h"
#include "updater/NUpdate.h"
#include "updater/NUpdateWiz.h"
#include "updater/NuLogin.h"

THovedForm* HovedForm = nullptr;
std::string ProgramFolder;
int32_t ScreenColorDepth = 0;
const char* const kUpdateControlFileURL = "http://www.vintrask.no/oppdatTarvolin/tarvolin.inf";

// The path ends in a delimiter, so a folder name can be appended directly. Nothing is created
// here, and the answer is empty when the platform cannot name the application data folder.
std::string UserDataFolder() {
  char path[MAX_PATH];
  if (SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return "";
  return IncludeTrailingPathDelimiter(path) + "Dravik/Kestrund/";
}

namespace {

// An action's caption and hint by string number; 0 leaves the hint as it is.
void ApplyAction(TAction* action, int caption, int hint) {
  action->SetCaption(LoadStr(caption));
  if (hint) action->SetHint(LoadStr(hint));
}
void ApplyDialog(TOpenDialog* dialog, int title, int filter) {
  dialog->SetTitle(LoadStr(title));
  dialog->SetFilter(LoadStr(filter));
}

// An HTML page in a modal window of its own, shown by the program's viewer; false when the
// page cannot be read.
bool ShowPageDialog(const std::string& fileName) {
  std::unique_ptr<TForm> dialog(new TForm(Application));
  dialog->SetBorderStyle(bsDialog);
  dialog->SetPosition(poScreenCenter);
  dialog->SetClientWidth(600);
  dialog->SetClientHeight(450);
  // The dialog owns the viewer, so both go when the unique_ptr frees the dialog, on either return.
  auto* viewer = new THtmlPageView(dialog.get());
  viewer->SetParent(dialog.get());
  viewer->SetAlign(alClient);
  try {
    // The page is loaded before the dialog is shown, so a page that cannot be read never leaves an
    // empty window on the screen.
    viewer->LoadFromFile(fileName);
  } catch (const Exception&) {
    return false;
  }
  dialog->ShowModal();
  return true;
}

// What the updater asks of the program: plain message boxes, Yes/No questions, the login form,
// a turn of the message loop and HTML pages in a dialog of their own.
class TUpdaterHost : public TNetUpdateHost {
 public:
  void ShowMessage(const std::string& text, TMessageKind kind) override {
    Application->MessageBox(text, "", MB_OK | (kind == mkError ? MB_ICONERROR : MB_ICONINFORMATION));
  }
  bool Confirm(const std::string& text) override {
    return Application->MessageBox(text, "", MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  bool LoginDialog(const std::string& caption, std::string& userName, std::string& password) override {
    return ShowLoginForm(caption, userName, password);
  }
  void ProcessMessages() override { Application->ProcessMessages(); }
  bool ShowHTMLDialog(const std::string& fileName) override { return ShowPageDialog(fileName); }
};

// The host is built at the first call and lives until the program ends, so the pointer handed to
// NuSetHost stays valid for as long as the updater may use it.
TUpdaterHost& UpdaterHost() {
  static TUpdaterHost host;
  return host;
}

std::string ProgramFileFolder() {
  char name[4096];
  // ExtractFilePath keeps the trailing delimiter, which lets callers append folder and file names
  // directly. A failed query gives an empty folder.
  return GetModuleFileName(HInstance, name, sizeof name) ? ExtractFilePath(name) : "";
}

}  // namespace

void THovedForm::FormCreate(TObject*) {
  // Binding comes first because nearly everything below reaches through these pointers.
  BIND_COMPONENTS(ActionNy2D, ActionNy3D, ActionLagre, ActionKopier, ActionSkrivUt, ActionPrintScreen,
                  ActionChangeParams, ActionDeleteActive, ActionFjernAlle, ActionAvslutt, ActionLageFilm,
                  ActionApneFilm, ActionChangeSkin, ActionApneOppgaver, ActionPrintActivity, ActionOppgaveLukk,
                  ActionBruksanvisning, ActionCheckUpdates, ActionOm, MenySimulering, MenyFilm, MenyValg, MenyOppgaver,
                  MenyHjelp, skSkinMainMenuBar1, skSkinMainMenu1, skSkinForm1, ActionList1, NetUpdate1,
                  NetUpdateWizard1, skSkinMessage1, AapneFilmDialog, ApneOppgaveDialog, LagreDialog, LagrePdfDialog,
                  skSkinData1, skCompressedSkinList1, skSelectSkinDialog1, SkrivUtDialog, SkrivUtDialog1,
                  FormPrintJob1);
  LoadMenuImages();
  DeletingAll = 0;
  NetUpdate1->URL = kUpdateControlFileURL;
#ifdef TARVOLIN_TEST_HOOKS
  // Test builds, and only they, may fetch the control file from a test server.
  if (const std::string address = GetEnvironmentVariable("TARVOLIN_TEST_UPDATE_URL"); !address.empty())
    NetUpdate1->URL = address;
#endif
  // The updater talks to the user through this host, so it is installed before any update check
  // can be started.
  NuSetHost(&UpdaterHost());
  ApplyStoredSkin();
  FullSizeShown = 0;
  SimulationCount = 0;
  // The window gets the screen's size before ApplyMenuFonts runs, since that method chooses the
  // font height from the window's width.
  SetBounds(0, 0, Screen->Width(), Screen->Height());
  // Has to be set before SetDialogFolders, which falls back on the program folder.
  ProgramFolder = ProgramFileFolder();
  // The user's folders are made before SetDialogFolders looks for them, so even on a first start
  // the save and open dialogs can begin there.
  for (int folder : {sAnimationsFolder, sSimulationsFolder}) {
    const std::string path = UserDataFolder() + LoadStr(folder);
    if (!DirectoryExists(path)) ForceDirectories(path);
  }
  SetDialogFolders();
  // Both times are in milliseconds: a hint appears after half a second and goes away after four
  // seconds.
  Application->HintPause = 500;
  Application->HintHidePause = 4000;
  ApplyTexts();
  BackgroundColor = 0xF8EEE7;
  ApplyMenuFonts();
}

// Captions and hints of the actions, the menu captions and the file dialogs' texts.
void THovedForm::ApplyTexts() {
  // "Print all simulations" describes Print Screen, which prints every simulation shown; Print Active prints
  // only the active one and has no hint of its own.
  const struct {
    TAction* Action;
    int Caption, Hint;
  } actions[] = {
      {ActionNy2D, sNew2DAction, sNew2DHint},
      {ActionNy3D, sNew3DAction, sNew3DHint},
      {ActionLagre, sSaveAction, sSaveHint},
      {ActionKopier, sCopyAction, sCopyHint},
      {ActionSkrivUt, sPrintActiveAction, 0},
      {ActionPrintScreen, sPrintScreenAction, sPrintScreenHint},
      {ActionChangeParams, sChangeParamsAction, 0},
      {ActionDeleteActive, sDeleteActiveAction, 0},
      {ActionFjernAlle, sDeleteAllAction, sDeleteAllHint},
      {ActionAvslutt, sExitAction, sExitHint},
      {ActionLageFilm, sCreateAnimationAction, sCreateAnimationHint},
      {ActionApneFilm, sOpenAction, sOpenAnimationHint},
      {ActionChangeSkin, sChangeSkinAction, 0},
      {ActionApneOppgaver, sOpenAction, sOpenActivityHint},
      {ActionPrintActivity, sPrintActivityAction, 0},
      {ActionOppgaveLukk, sCloseActivityAction, sCloseActivityHint},
      {ActionBruksanvisning, sManualAction, sManualHint},
      {ActionCheckUpdates, sCheckUpdatesAction, 0},
      {ActionOm, sAboutAction, sAboutHint},
  };
  for (const auto& a : actions) ApplyAction(a.Action, a.Caption, a.Hint);
  MenySimulering->SetCaption(LoadStr(sSimulationMenu));
  MenyFilm->SetCaption(LoadStr(sAnimationMenu));
  MenyValg->SetCaption(LoadStr(sOptionsMenu));
  MenyOppgaver->SetCaption(LoadStr(sActivityMenu));
  MenyHjelp->SetCaption(LoadStr(sHelpMenu));
  ApplyDialog(AapneFilmDialog, sOpenAnimationTitle, sAnimationFilter);
  ApplyDialog(ApneOppgaveDialog, sOpenActivityTitle, sActivityFilter);
  ApplyDialog(LagreDialog, sSaveSimulationTitle, sSimulationFilter);
  ApplyDialog(LagrePdfDialog, sSavePrintoutTitle, sPrintoutFilter);
  skSelectSkinDialog1->SetTitle(LoadStr(sSelectSkinTitle));
}

// The menu icons travel as form data of their own, read into the window's image list.
void THovedForm::LoadMenuImages() {
  // The window owns the list and frees it. The images are read in before the menu is given the
  // list.
  skPngImageList1 = new TskPngImageList(this);
  TResourceStream data(HInstance, "SKPNGIMAGELIST1", RT_RCDATA);
  TReader::ReadRootComponent(skPngImageList1,
                             std::string(static_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size())));
  skSkinMainMenu1->SetImages(skPngImageList1);
}

// The user's own folder wins when it exists; otherwise the folder of the same name beside the
// program is used, without a check that it exists. AnimationFolder later reads its answer back
// from the open dialog, so the choice made here reaches its callers too.
void THovedForm::SetDialogFolders() {
  const auto userOrProgram = [](int folder) {
    const std::string own = UserDataFolder() + LoadStr(folder);
    return DirectoryExists(own) ? own : ProgramFolder + LoadStr(folder);
  };
  LagreDialog->SetInitialDir(userOrProgram(sSimulationsFolder));
  AapneFilmDialog->SetInitialDir(userOrProgram(sAnimationsFolder));
  // Activities are looked for only beside the program; without that folder the dialog starts in
  // the program folder itself.
  const std::string activities = ProgramFolder + LoadStr(sActivitiesFolder);
  ApneOppgaveDialog->SetInitialDir(DirectoryExists(activities) ? activities : ProgramFolder);
}

void THovedForm::ApplyMenuFonts() {
  const int32_t w = Width();
  // Up to and including 1280 pixels the skin's own menu fonts stay. Above that the height grows in
  // steps: a width of 1366 gives 16, 1680 gives 18 and 2560 gives 20.
  if (w <= 1280) return;
  // The skin's fonts are switched off in both places so that the default fonts sized below are the
  // ones used.
  skSkinForm1->SetUseSkinFontInMenu(false);
  skSkinMainMenuBar1->SetUseSkinFont(false);
  const int32_t height = w > 1920 ? 20 : w > 1600 ? 18 : 16;
  skSkinForm1->GetDefMenuItemFont()->SetHeight(height);
  skSkinMainMenuBar1->DefItemFont()->SetHeight(height);
}

// The colour depth is asked here, where the window has a handle to take a device context from; the
// context is released straight after. Below 16 bits per pixel the user is told and the program
// ends.
void THovedForm::FormShow(TObject*) {
  HDC dc = GetDC(Handle());
  ScreenColorDepth = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(Handle(), dc);
  if (ScreenColorDepth < 16) {
    ShowInformation(LoadStr(sTooFewColors));
    // Terminate only asks the message loop to end, so the rest of this method still runs.
    Application->Terminate();
  }
  DisableSimulationActions();
}

// These seven actions work on existing simulations, so they are switched off at start and again
// when the last simulation goes.
void THovedForm::DisableSimulationActions() {
  for (TAction* a : {ActionLagre, ActionKopier, ActionSkrivUt, ActionPrintScreen, ActionFjernAlle, ActionDeleteActive,
                     ActionChangeParams})
    a->SetEnabled(false);
}

void THovedForm::EnableSimulationActions() {
  for (TAction* a : {ActionLagre, ActionKopier, ActionSkrivUt, ActionPrintScreen, ActionFjernAlle, ActionDeleteActive,
                     ActionChangeParams})
    a->SetEnabled(true);
}

TCustomImageList* THovedForm::MenuImages() const { return skPngImageList1; }

int32_t THovedForm::MenuBarHeight() const { return skSkinMainMenuBar1->Height(); }

void THovedForm::SetChangeParamsEnabled(bool enabled) { ActionChangeParams->SetEnabled(enabled); }

// The action's enabled state is also the record of whether the manual is open: HidePageWindows and
// ShowPageWindows read it, so switching it for another reason would mislead them.
void THovedForm::ManualWindowShown(bool shown) { ActionBruksanvisning->SetEnabled(!shown); }

void THovedForm::ActivityWindowShown(bool shown) {
  ActionApneOppgaver->SetEnabled(!shown);
  ActionOppgaveLukk->SetEnabled(shown);
  ActionPrintActivity->SetEnabled(shown);
}

std::string THovedForm::AnimationFolder() const { return AapneFilmDialog->InitialDir(); }

std::string THovedForm::OpenedAnimation() const { return AapneFilmDialog->FileName(); }

void THovedForm::UpdateNewActions() {
  // Counts the windows that exist now: with three both New actions stay on, with the fourth they
  // go off. A lone full-size window counts as one and leaves them on.
  const bool room = MDIChildCount() < 4;
  ActionNy2D->SetEnabled(room);
  ActionNy3D->SetEnabled(room);
}

bool THovedForm::HasPrinter() { return Printer()->Printers()->Count() > 0; }

// Errors and notices show in the skinned message box, in the main window's skin.
void THovedForm::ShowError(const std::string& text) {
  skSkinMessage1->MessageDlg(text, mtError, MsgDlgButton(mbOK), 0);
}

void THovedForm::ShowInformation(const std::string& text) {
  skSkinMessage1->MessageDlg(text, mtInformation, MsgDlgButton(mbOK), 0);
}

// Only the two file errors are turned into a message and false; any other exception passes on to
// the caller.
bool THovedForm::LoadPage(THtmlPageView* viewer, const std::string& fileName, const std::string& shownName) {
  try {
    viewer->LoadFromFile(fileName);
    return true;
  } catch (const EInOutError&) {
  } catch (const EFOpenError&) {
  }
  ShowError(LoadStr(sErrorLoading) + shownName);
  return false;
}

// Prepares for one more window according to FullSize, so the dialog's settings must already be
// stored. A normal window joining four others costs the front one its place, a full-size window
// replaces them all, and a normal window following a full-size one closes that first.
void THovedForm::MakeRoomForSimulation() {
  if (SimulationCount == 4 && FullSize != 1) {
    MDIChildren(0)->Close();
    // The new window takes the last slot: the others move up so that it lands on none of them.
    Application->ProcessMessages();
    RetileSimulations();
  }
  if (FullSize == 1) {
    CloseAllSimulations();
    // Set after CloseAllSimulations, which clears it. SimulationCount stays 0, since a full-size
    // window is not counted among the tiled ones.
    FullSizeShown = 1;
    return;
  }
  if (FullSizeShown == 1 && MDIChildCount() > 0) MDIChildren(0)->Close();
  ++SimulationCount;
}

void THovedForm::CloseAllSimulations() {
  // Runs from the last to the first, so a window leaving the list does not shift those still to be
  // closed.
  for (int32_t i = MDIChildCount() - 1; i >= 0; --i) MDIChildren(i)->Close();
  SimulationCount = 0;
  FullSizeShown = 0;
}

void THovedForm::RefreshOlderSimulations() {
  // Starts at 1 because the window just created is in front, at position 0. Each older window is
  // focused and given a turn of the message loop, so that it repaints before the new simulation
  // starts.
  for (int32_t i = 1; i < MDIChildCount(); ++i) {
    TCustomForm* child = MDIChildren(i);
    child->SetFocus();
    child->Update();
    Application->ProcessMessages();
  }
}

// Hiding is not closing: ActivityShown and the Manual action keep their state, and ShowPageWindows
// uses the same tests to bring back what was hidden here. Both have to be called with the same
// manualToo.
void THovedForm::HidePageWindows(bool manualToo) {
  if (ActivityShown) OppgaveForm->Hide();
  if (manualToo && !ActionBruksanvisning->Enabled()) Hjelpform->Hide();
}

void THovedForm::ShowPageWindows(bool manualToo) {
  if (ActivityShown) OppgaveForm->Show();
  if (manualToo && !ActionBruksanvisning->Enabled()) Hjelpform->Show();
}

// Expects the settings to be stored by a dialog beforehand. The manual is hidden for a 2D
// simulation only; a 3D one leaves it where it is. The main window owns the child that is
// returned, so the caller must not delete it.
TChildForm* THovedForm::CreateSimulation(bool is2D) {
  HidePageWindows(is2D);
  Application->ProcessMessages();
  MakeRoomForSimulation();
  // Lets the closings made by MakeRoomForSimulation finish before the new window is created.
  Application->ProcessMessages();
  auto* child = TCustomForm::Create<TChildForm>(this);
  // Called once the new window exists, so that it is counted and the fourth one switches the New
  // actions off.
  UpdateNewActions();
  if (MDIChildCount() > 1) RefreshOlderSimulations();
  child->StartSimulation(is2D);
  child->SetFocus();
  ShowPageWindows(is2D);
  return child;
}

void THovedForm::ActionNy2DExecute(TObject*) {
  StartRoutineWorkers();
  PrepareSimulationWindow(this, MenuBarHeight());
  InterferensForm2D->ShowModal();
  // The outcome is read from DialogCancelled, not from the result of ShowModal. Past this line the
  // settings hold the values just entered.
  if (DialogCancelled == 1) return;
  CreateSimulation(true);
}

void THovedForm::ActionNy3DExecute(TObject*) {
  StartRoutineWorkers();
  PrepareSimulationWindow(this, MenuBarHeight());
  InterferensForm3D->ShowModal();
  if (DialogCancelled == 1) return;
  CreateSimulation(false);
}

void THovedForm::ActionChangeParamsExecute(TObject*) { SliderForm->ShowModal(); }

// Places the windows two to a row by their position: 0 and 1 side by side at the top, 2 and 3
// below them. With A, B, C in front-to-back order, focusing B gives B, A, C and focusing C then
// gives C, B, A, so each window is visited once although the order changes underway.
void THovedForm::RetileSimulations() {
  for (int32_t i = 0; i < MDIChildCount(); ++i) {
    // Focusing moves the window to the front; those after position i keep their places.
    TCustomForm* child = MDIChildren(i);
    // Each window keeps its own size and the offsets are multiples of it, so the tiles meet
    // without overlap when the windows are equally large. Position 3 lands one width to the right
    // and one height down.
    child->SetBounds(child->Width() * (i % 2), child->Height() * (i / 2), child->Width(), child->Height());
    child->SetFocus();
    child->Update();
    Application->ProcessMessages();
  }
}

void THovedForm::ActionDeleteActiveExecute(TObject*) {
  if (TCustomForm* active = ActiveMDIChild()) active->Close();
  // Lets the closing finish, so that the counts below no longer include the closed window. Closing
  // one of four leaves three, which switches the New actions on and moves the rest together.
  Application->ProcessMessages();
  UpdateNewActions();
  if (MDIChildCount() == 0)
    DisableSimulationActions();
  else
    RetileSimulations();
}

void THovedForm::ActionFjernAlleExecute(TObject*) {
  DeletingAll = 1;
  Application->ProcessMessages();
  for (int32_t i = 0; i < MDIChildCount(); ++i) MDIChildren(i)->Close();
  ActionNy2D->SetEnabled(true);
  ActionNy3D->SetEnabled(true);
  DisableSimulationActions();
}

void THovedForm::ActionAvsluttExecute(TObject*) {
  for (int32_t i = MDIChildCount() - 1; i >= 0; --i) MDIChildren(i)->Close();
  // The simulations get a turn of the message loop to finish closing before the main window itself
  // closes.
  Application->ProcessMessages();
  Close();
}

// An empty answer means that the wizard should open, either because a newer version is there or
// because updating is blocked for this folder. Any other answer is the text to show instead of the
// wizard.
std::string UpdateCheckNotice(TNetUpdate* engine, const std::string& programFolder) {
  if (NuUpdateBlocked(programFolder)) return "";
  // The engine answers false both when the server has nothing newer and when it could not be
  // asked; only a control file that arrived tells the first from the second.
  engine->ControlFilePath.clear();
  if (engine->NewVersionAvailable()) return "";
  // The path was cleared before the check, so a path found now comes from this check: filled, the
  // server answered and has nothing newer; empty, the check failed.
  return LoadStr(engine->ControlFilePath.empty() ? sUpdateCheckFailed : sLatestRelease);
}

void THovedForm::ActionCheckUpdatesExecute(TObject*) {
  // The platform answers as an NT-family Windows, where updating needs administrator rights.
  if (!IsUserAnAdmin()) {
    ShowInformation(LoadStr(sNeedAdministrator));
    return;
  }
  // No notice for a folder whose last update could not be finished: the wizard tells why.
  if (const std::string notice = UpdateCheckNotice(NetUpdate1, ProgramFolder); !notice.empty()) {
    ShowInformation(notice);
    return;
  }
  SetCurrentDir(ProgramFolder);
  NetUpdateWizard1->Execute();
}

// Opened for reading only, so asking for a key never creates it.
bool RegKeyExists(const std::string& key) {
  TRegistry registry(KEY_READ);
  return registry.KeyExists(key);
}

std::string ReadRegString(const std::string& key, const std::string& name) {
  TRegistry registry(KEY_READ);
  // A key that cannot be opened gives an empty string, which ApplyStoredSkin then takes as no
  // number.
  return registry.OpenKeyReadOnly(key) ? registry.ReadString(name) : "";
}

void WriteRegString(const std::string& key, const std::string& name, const std::string& value) {
  TRegistry registry(KEY_WRITE);
  // The second argument creates the key when it is missing, as on the first change of skin. A key
  // that cannot be opened leaves the registry as it was.
  if (registry.OpenKey(key, true)) registry.WriteString(name, value);
}

// A value that is no number is treated like an index outside the list: a damaged registry must
// not stop the main window from being set up.
void THovedForm::ApplyStoredSkin() {
  const std::string key = LoadStr(sSkinRegistryKey);
  // Without the key the skin from the form data stays; the key appears once
  // ActionChangeSkinExecute has stored an index.
  if (!RegKeyExists(key)) return;
  int32_t index = 0;
  if (TryStrToInt(ReadRegString(key, "Index"), index)) skSkinData1->SetSkinIndex(index);
}

// A skin that failed to load raises out of here or leaves the skin source empty; either way its
// index is not stored, so the next start does not try it again.
void THovedForm::ActionChangeSkinExecute(TObject*) {
  if (skSelectSkinDialog1->Execute(skSkinData1->SkinIndex()))
    skSkinData1->SetSkinIndex(skSelectSkinDialog1->SelectedSkinIndex());
  // Also reached when the selection is cancelled; the current index is then simply written again.
  if (!skSkinData1->SkinEmpty) WriteRegString(LoadStr(sSkinRegistryKey), "Index", IntToStr(skSkinData1->SkinIndex()));
}

void THovedForm::ActionApneOppgaverExecute(TObject*) {
  if (ApneOppgaveDialog->Execute()) OppgaveForm->OpenActivity(ApneOppgaveDialog->FileName());
}

void THovedForm::ActionPrintActivityExecute(TObject*) {
  if (!HasPrinter()) {
    ShowError(LoadStr(sNoDefaultPrinter));
    return;
  }
  // The order matters: a cancelled print dialog asks for no file, and a cancelled file dialog
  // prints nothing. The document's title supplies the suggested file name.
  if (SkrivUtDialog->Execute() && ChoosePdfFile(OppgaveForm->OppgaveHTML->DocumentTitle()))
    OppgaveForm->OppgaveHTML->PrintPages(1, 99);
}

void THovedForm::ActionOppgaveLukkExecute(TObject*) { OppgaveForm->Close(); }

void THovedForm::ActionBruksanvisningExecute(TObject*) { Hjelpform->OpenManual(ProgramFolder); }

void THovedForm::ActionOmExecute(TObject*) {
  // The unique_ptr frees the box when the method returns, so every showing starts with a new one.
  std::unique_ptr<TAboutBox> box(TCustomForm::Create<TAboutBox>(this));
  box->ShowModal();
}

// Null when no simulation window is active or the active one has no picture; the callers take that
// as nothing to do and stay silent.
TChildForm* THovedForm::ActiveSimulation() const {
  auto* child = dynamic_cast<TChildForm*>(ActiveMDIChild());
  return child && child->Picture() ? child : nullptr;
}

void THovedForm::ActionLagreExecute(TObject*) {
  TChildForm* active = ActiveSimulation();
  // The simulation is looked up first, so no save dialog opens when there is nothing to save.
  if (!active || !LagreDialog->Execute()) return;
  TJPEGImage picture;
  // Goes through a JPEG image of its own, so the picture on the screen is not altered by the
  // conversion.
  picture.Assign(active->Picture());
  picture.SaveToFile(LagreDialog->FileName());
}

void THovedForm::ActionKopierExecute(TObject*) {
  if (TChildForm* active = ActiveSimulation()) Clipboard()->Assign(active->Picture());
}

// Serves both print actions. The job may belong to a simulation window or to the main window, so
// the query handler is bound anew at each call, always to the main window, which owns the file
// dialog.
void THovedForm::PrintFromScreen(TFormPrintJob* job) {
  if (!HasPrinter()) {
    ShowError(LoadStr(sNoDefaultPrinter));
    return;
  }
  job->RefreshBitmap();
  job->OnQueryPrint = TQueryPrintEvent::Bind<&THovedForm::PrintJobQueryPrint>(this);
  job->PrintDialog();
}

void THovedForm::PrintJobQueryPrint(TObject* sender, bool& canPrint) {
  auto* job = dynamic_cast<TCustomPrintJob*>(sender);
  // A false answer here stops the job, which is how cancelling the file dialog cancels the
  // printing. A sender that is no print job gives an empty title.
  canPrint = ChoosePdfFile(job ? job->Title : std::string());
}

// True means go on printing. Printers other than the PDF one pass at once, without a question; for
// the PDF printer the user confirms or changes a name suggested from the title.
bool THovedForm::ChoosePdfFile(const std::string& title) {
  TPrinter* printer = Printer();
  if (printer->Printers()->Strings(printer->PrinterIndex()) != gdi::PdfPrinterName) return true;
  const std::string suggested = gdi::PdfFileFor(title);
  LagrePdfDialog->SetInitialDir(ExtractFileDir(suggested));
  LagrePdfDialog->SetFileName(ExtractFileName(suggested));
  if (!LagrePdfDialog->Execute()) return false;
  // Set only once the user has accepted a name, so a cancelled dialog leaves the printer's file
  // name untouched.
  printer->SetFileName(LagrePdfDialog->FileName());
  return true;
}

void THovedForm::ActionSkrivUtExecute(TObject*) {
  // Prints through the simulation window's own job, while Print Screen uses the job on the main
  // window.
  if (TChildForm* active = ActiveSimulation()) PrintFromScreen(active->FormPrintJob1);
}

void THovedForm::ActionPrintScreenExecute(TObject*) { PrintFromScreen(FormPrintJob1); }

void THovedForm::ActionLageFilmExecute(TObject*) { LFDialog->ShowModal(); }

void THovedForm::ActionApneFilmExecute(TObject*) {
  if (!AapneFilmDialog->Execute()) return;
  const std::string name = AapneFilmDialog->FileName();
  auto strip = std::make_unique<TBitmap>();
  try {
    // The strip's size comes from its header: one too large to show is never decoded.
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    // With a client height of 768 the limit is 718: a strip 718 pixels high is accepted and one of
    // 719 is refused.
    if (ClientHeight() - 50 < ReadBmpSize(file).Height) {
      ShowError(LoadStr(sAnimationTooLarge));
      return;
    }
    strip->LoadFromStream(file);
  } catch (const EFOpenError&) {
    ShowError(LoadStr(sErrorLoading) + name);
    return;
  }
  // The new strip takes over only after it has loaded completely, so a refused or unreadable file
  // leaves the earlier one in place. It has to be set before the form that plays it is shown.
  AnimationStrip = std::move(strip);
  VisFilmForm->ShowModal();
}

void THovedForm::ActionPendingExecute(TObject*) {}

void THovedForm::RegisterHandlers(THandlerTable& table) {
  BIND_HANDLERS(table, FormCreate, FormShow, ActionNy2DExecute, ActionNy3DExecute, ActionChangeParamsExecute,
                ActionDeleteActiveExecute, ActionFjernAlleExecute, ActionAvsluttExecute, ActionCheckUpdatesExecute,
                ActionChangeSkinExecute, ActionApneOppgaverExecute, ActionPrintActivityExecute,
                ActionOppgaveLukkExecute, ActionBruksanvisningExecute, ActionOmExecute, ActionLagreExecute,
                ActionKopierExecute, ActionSkrivUtExecute, ActionPrintScreenExecute, ActionLageFilmExecute,
                ActionApneFilmExecute, ActionPendingExecute);
}

// Has to run before the main window is created from its form data, because the components named
// there are looked up among the registered classes.
void RegisterMainClasses() {
  skpngimageInitialization();
  skPngImageListInitialization();
  skSkinDataInitialization();
  RegisterSkinFormClasses();
  RegisterSkinMenuClasses();
  RegisterSkinHintClasses();
  RegisterSkinDialogsClasses();
  RegisterSkinPrinterClasses();
  RegisterSkinMessageClasses();
  NUpdateInitialization();
  NUpdateWizInitialization();
  RegisterClasses<THovedForm>();
  RegisterChildClasses();
  RegisterClasses<TPrintDialog>();
  RegisterOppgaverClasses();
  RegisterHjelpClasses();
  RegisterOmClasses();
  RegisterPJFormClasses();
}
