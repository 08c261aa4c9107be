// The main window: the MDI frame that holds the menu bar and the action list, decides where
// simulation windows go and how many may exist, and carries out the program's commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/Child.h"
#include "app/Hjelp.h"
#include "app/MakeMovie.h"
#include "platform/classlib/ActnList.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"

class TskSkinForm;
class TskSkinMainMenu;
class TskSkinMainMenuBar;
class TskPngImageList;
class TNetUpdate;
class TskSkinPrintDialog;
class TNetUpdateWizard;
class TskSkinMessage;
class TskSkinOpenDialog;
class TskSkinSaveDialog;
class TskSkinData;
class TskCompressedSkinList;
class TskSelectSkinDialog;
class TPrintDialog;
class TFormPrintJob;

class THovedForm : public TForm, public TSimulationHost, public TPageHost, public TAnimationHost {
 public:
  CLASS_INFO(THovedForm, TForm)
  using TForm::TForm;

  TskSkinMainMenuBar* skSkinMainMenuBar1 = nullptr;
  TskSkinMainMenu* skSkinMainMenu1 = nullptr;
  TskSkinForm* skSkinForm1 = nullptr;
  TActionList* ActionList1 = nullptr;
  TNetUpdate* NetUpdate1 = nullptr;
  TNetUpdateWizard* NetUpdateWizard1 = nullptr;
  TskPngImageList* skPngImageList1 = nullptr;
  TskSkinMessage* skSkinMessage1 = nullptr;
  TskSkinOpenDialog *AapneFilmDialog = nullptr, *ApneOppgaveDialog = nullptr;
  TskSkinSaveDialog* LagreDialog = nullptr;
  // Where a printout to the PDF printer goes.
  TskSkinSaveDialog* LagrePdfDialog = nullptr;
  TskSkinData* skSkinData1 = nullptr;
  TskCompressedSkinList* skCompressedSkinList1 = nullptr;
  TskSelectSkinDialog* skSelectSkinDialog1 = nullptr;
  TPrintDialog* SkrivUtDialog = nullptr;
  // Kept with the skin settings; Activity Print uses the plain dialog above.
  TskSkinPrintDialog* SkrivUtDialog1 = nullptr;
  TFormPrintJob* FormPrintJob1 = nullptr;
  TAction *ActionNy2D = nullptr, *ActionNy3D = nullptr, *ActionLagre = nullptr, *ActionKopier = nullptr,
          *ActionSkrivUt = nullptr, *ActionPrintScreen = nullptr, *ActionChangeParams = nullptr,
          *ActionDeleteActive = nullptr, *ActionFjernAlle = nullptr, *ActionAvslutt = nullptr,
          *ActionLageFilm = nullptr, *ActionApneFilm = nullptr, *ActionChangeSkin = nullptr,
          *ActionApneOppgaver = nullptr, *ActionPrintActivity = nullptr, *ActionOppgaveLukk = nullptr,
          *ActionBruksanvisning = nullptr, *ActionCheckUpdates = nullptr, *ActionOm = nullptr;
  TMenuItem *MenySimulering = nullptr, *MenyFilm = nullptr, *MenyValg = nullptr, *MenyOppgaver = nullptr,
            *MenyHjelp = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // New 2D, New 3D: the parameter dialog first; a cancelled dialog creates nothing.
  void ActionNy2DExecute(TObject* Sender);
  void ActionNy3DExecute(TObject* Sender);
  void ActionChangeParamsExecute(TObject* Sender);
  void ActionDeleteActiveExecute(TObject* Sender);
  void ActionFjernAlleExecute(TObject* Sender);
  void ActionAvsluttExecute(TObject* Sender);
  void ActionCheckUpdatesExecute(TObject* Sender);
  // Change Skin: the chooser, then the skin index written to the registry, also on Cancel.
  void ActionChangeSkinExecute(TObject* Sender);
  // The activity, manual and about windows.
  void ActionApneOppgaverExecute(TObject* Sender);
  void ActionPrintActivityExecute(TObject* Sender);
  void ActionOppgaveLukkExecute(TObject* Sender);
  void ActionBruksanvisningExecute(TObject* Sender);
  void ActionOmExecute(TObject* Sender);
  // Save, Copy, Print Active and Print Screen: the active simulation's picture as a JPEG file
  // or on the clipboard, the active simulation window or the whole client area on paper.
  void ActionLagreExecute(TObject* Sender);
  void ActionKopierExecute(TObject* Sender);
  void ActionSkrivUtExecute(TObject* Sender);
  void ActionPrintScreenExecute(TObject* Sender);
  // Create Animation: the animation dialog, which opens the maker.
  void ActionLageFilmExecute(TObject* Sender);
  // Open Animation: loads the chosen file into AnimationStrip and shows the player.
  void ActionApneFilmExecute(TObject* Sender);
  // Commands whose windows come with later work: wired to their actions, showing nothing yet.
  void ActionPendingExecute(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;

  // New 2D or New 3D once the dialog has given the settings: makes room, creates the window and
  // draws it.
  TChildForm* CreateSimulation(bool is2D);
  // The skin the user chose in an earlier run, when the registry holds one the list has.
  void ApplyStoredSkin();
  // Wide screens get a larger menu font of its own instead of the skin's.
  void ApplyMenuFonts();
  // What the simulation windows ask of the main window.
  TCustomImageList* MenuImages() const override;
  int32_t MenuBarHeight() const override;
  void DisableSimulationActions() override;
  void EnableSimulationActions() override;
  void SetChangeParamsEnabled(bool enabled) override;
  // Closes what must go before a new simulation window is created and counts the new window.
  void MakeRoomForSimulation();
  void CloseAllSimulations();
  // True when the platform lists a printer.
  static bool HasPrinter();
  // Every error and notice of the program: a modal message box with one OK button.
  void ShowError(const std::string& text);
  void ShowInformation(const std::string& text);
  // What the page windows ask of the main window.
  bool LoadPage(THtmlPageView* viewer, const std::string& fileName, const std::string& shownName) override;
  void ManualWindowShown(bool shown) override;
  void ActivityWindowShown(bool shown) override;
  // What the animation windows ask of the main window.
  std::string AnimationFolder() const override;
  std::string OpenedAnimation() const override;

 private:
  void ApplyTexts();
  void LoadMenuImages();
  // Where the file dialogs start: the user's own folders when they exist, else the program's.
  void SetDialogFolders();
  void UpdateNewActions();
  // Packs the windows into the grid slots in list order, as Delete Active leaves them.
  void RetileSimulations();
  void RefreshOlderSimulations();
  // The activity and manual windows stay on top, so they step aside while a new simulation takes
  // its clean copy from the screen; a 3D simulation moves only the activity window.
  void HidePageWindows(bool manualToo);
  void ShowPageWindows(bool manualToo);
  // The active simulation window while it still has its picture, else null.
  TChildForm* ActiveSimulation() const;
  // Prints what a window's print job copies from the screen, after the print dialog.
  void PrintFromScreen(TFormPrintJob* job);
  // A print job about to print: on the PDF printer only once the user has chosen the file.
  void PrintJobQueryPrint(TObject* Sender, bool& CanPrint);
  // On the PDF printer, asks where a printout titled `title` goes: the save dialog starts with
  // the file the printer would choose itself (PdfFileFor) and asks before it replaces a file.
  // False when the user cancels; true at once for any other printer.
  bool ChoosePdfFile(const std::string& title);
};

// Application state, shared by the program's windows; set when the main window is created.
extern THovedForm* HovedForm;
extern std::string ProgramFolder;
extern int32_t ScreenColorDepth;

// The per-user folder with a trailing separator, worked out anew on every use; empty when the
// platform cannot name the user's data folder.
std::string UserDataFolder();
// Asks the update server whether a newer release is out: empty when there is one, else the
// notice telling the user that there is none or that the server could not be asked. Empty also,
// without asking, when the last update of the program folder could not be finished: the wizard
// then tells the user why no update can be installed and what to do.
std::string UpdateCheckNotice(TNetUpdate* engine, const std::string& programFolder);
// String values under the current user's registry root; the key text is as the string table gives
// it ("\\SoftWare\\...").
bool RegKeyExists(const std::string& key);
std::string ReadRegString(const std::string& key, const std::string& name);
// Creates the key when it is missing.
void WriteRegString(const std::string& key, const std::string& name, const std::string& value);
// The update control file on the maker's update server.
extern const char* const kUpdateControlFileURL;
void RegisterMainClasses();
