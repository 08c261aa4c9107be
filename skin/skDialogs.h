// The skinned open and save dialogs and the skin chooser the program's windows place in their
// form data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Graphics.h"

class TskCompressedSkinList;

class TskSkinData;
class TskSkinForm;
class TskSkinButton;
class TskSkinListBox;
class TskSkinEdit;
class TskSkinComboBox;
class TskSkinPanel;
class TskSkinToolBar;
class TskSkinSpeedButton;
class TskSkinMenuSpeedButton;
class TskSkinPopupMenu;
class TskSkinScrollBar;
class TskSkinStdLabel;
class TskSkinFileListView;
class TskSkinShellComboBox;
class TMenuItem;

// The window of the skinned open and save dialogs, built in code for each run: a tool bar with
// the look-in box and the back, up, new-folder and view buttons, the folder's list, the file
// name, the file type, and Open (or Save) and Cancel.
class TskOpenDlgForm : public TForm {
 public:
  CLASS_INFO(TskOpenDlgForm, TForm)
  TskOpenDlgForm(TComponent* owner, bool flatButtons, TskSkinData* ctrlSkinData, bool saveMode);

  TskSkinForm* SkinForm() const { return FSkinForm; }
  TskSkinFileListView* ListView() const { return FListView; }
  TskSkinShellComboBox* FolderCombo() const { return FFolderCombo; }
  TskSkinComboBox* FilterCombo() const { return FFilterCombo; }
  TskSkinEdit* FileNameEdit() const { return FFileNameEdit; }
  TskSkinButton* OpenButton() const { return FOpenButton; }
  TskSkinButton* CancelButton() const { return FCancelButton; }
  TskSkinSpeedButton* BackButton() const { return FBackButton; }
  TskSkinSpeedButton* UpButton() const { return FUpButton; }
  TskSkinSpeedButton* NewFolderButton() const { return FNewFolderButton; }
  TskSkinMenuSpeedButton* ViewButton() const { return FViewButton; }
  TMenuItem* ViewItem(int32_t style) const { return FViewItems[style]; }
  const std::string& ResultFileName() const { return FResultFileName; }
  // The filter masks of the file-type box.
  std::string CurrentMask() const;
  // The folders visited, oldest first.
  const std::vector<std::string>& History() const { return FHistory; }

  void SetFilter(const std::string& filter, int32_t index);
  // Every control takes the control skin, the tool buttons' glyphs its button text colour.
  void SkinControls(TskSkinData* data);
  // Sets the list's view style (0 large icons .. 3 details) and ticks its item.
  void SetViewStyle(int32_t style);
  std::string DefaultExt;
  bool OverwritePromt = false, CheckFileExists = true;
  TNotifyEvent OnFolderChange;

  void OkClick(TObject*);
  void BackClick(TObject*);
  void UpClick(TObject*);
  void NewFolderClick(TObject*);
  void FilterChange(TObject*);
  void FolderChanged(TObject*);
  void ListChange(TObject*, TListItem*, TItemChange);
  void ListDblClick(TObject*);
  void EditKeyPress(TObject*, char& key);
  // F5 reads the folder again wherever the focus is (the form sees every key first).
  void FormKeyDown(TObject*, WORD& key, TShiftState shift);
  void ViewItemClick(TObject* sender);
  void NoteFolder();

 private:
  // The window's parts, built in this order (the order their alignment needs): the tool bar
  // with its view menu; the bottom panel and the list panel with its bars and file list; the
  // name and type fields and the buttons on the bottom panel.
  void BuildToolBar(bool flatButtons);
  void BuildViewMenu();
  void BuildListArea();
  void BuildFileFields(bool saveMode);
  // The control skin's text for `key`, or the built-in text `ident`.
  std::string Text(const char* key, int32_t ident) const;
  // The four tool glyphs in the ink the control skin gives the buttons.
  void DrawToolGlyphs(TskSkinData* data);
  // Asks before an existing file is replaced; true to go on.
  bool ConfirmOverwrite(const std::string& fileName);
  std::string Typed() const;
  std::string FolderPath() const;
  std::string WithExtension(const std::string& path) const;

  bool FSaveMode;
  TskSkinData* FCtrlSkinData;
  std::vector<std::string> FHistory;
  bool FGoingBack = false;
  int32_t FNewFolderCounter = 0;
  std::string FResultFileName, FFilter;
  TskSkinForm* FSkinForm = nullptr;
  TskSkinToolBar* FToolBar = nullptr;
  TskSkinPanel *FListPanel = nullptr, *FBottomPanel = nullptr;
  TskSkinScrollBar *FHScrollBar = nullptr, *FVScrollBar = nullptr;
  TskSkinFileListView* FListView = nullptr;
  TskSkinEdit* FFileNameEdit = nullptr;
  TskSkinComboBox* FFilterCombo = nullptr;
  TskSkinShellComboBox* FFolderCombo = nullptr;
  TskSkinButton *FOpenButton = nullptr, *FCancelButton = nullptr;
  TskSkinStdLabel *FLookInLabel = nullptr, *FFileNameLabel = nullptr, *FFileTypeLabel = nullptr;
  TskSkinSpeedButton *FBackButton = nullptr, *FUpButton = nullptr, *FNewFolderButton = nullptr;
  TskSkinMenuSpeedButton* FViewButton = nullptr;
  TskSkinPopupMenu* FViewMenu = nullptr;
  TMenuItem* FViewItems[4] = {};
};

// The skinned open dialog: the class library's open dialog's settings, shown in a skinned
// window over the shell namespace.
class TskSkinOpenDialog : public TOpenDialog {
 public:
  CLASS_INFO(TskSkinOpenDialog, TOpenDialog)
  PUBLISHED_PROPERTIES()
  explicit TskSkinOpenDialog(TComponent* owner);

  // Only a file that exists is accepted.
  bool CheckFileExists() const { return HasOption(ofFileMustExist); }
  void SetCheckFileExists(bool value) { SetOption(ofFileMustExist, value); }
  // An existing file is only replaced after the user confirms it.
  bool OverwritePromt() const { return HasOption(ofOverwritePrompt); }
  void SetOverwritePromt(bool value) { SetOption(ofOverwritePrompt, value); }
  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  TskSkinData* CtrlSkinData() const { return FCtrlSkinData; }
  void SetCtrlSkinData(TskSkinData* value) { SetReference(FCtrlSkinData, value); }
  TFont* DefaultFont() { return &FDefaultFont; }
  int32_t DialogWidth = 0, DialogHeight = 0, DialogMinWidth = 0, DialogMinHeight = 0;
  bool ToolButtonsTransparent = false;
  bool ShowHiddenFiles = false;
  bool MultiSelection = false;
  bool AlphaBlend = false, CtrlAlphaBlend = false, AlphaBlendAnimation = false, CtrlAlphaBlendAnimation = false;
  uint8_t AlphaBlendValue = 225, CtrlAlphaBlendValue = 225;
  TNotifyEvent OnShow, OnClose, OnFolderChange;
  // After a successful Execute: every selected file.
  TStrings* Files() { return &FFiles; }
  // The list's view style kept between runs (2 = list).
  int32_t ViewStyle = 2;
  // The skin description the list's column header is drawn from.
  std::string LVHeaderSkinDataName = "resizebutton";
  // The window while Execute runs, else nullptr.
  TskOpenDlgForm* RunningForm() const { return FForm; }

  bool Execute() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool HasOption(TOpenOption option) const { return (Options() & OpenOptionBit(option)) != 0; }
  void SetOption(TOpenOption option, bool on);

  TskSkinData* FSkinData = nullptr;
  TskSkinData* FCtrlSkinData = nullptr;
  TFont FDefaultFont;
  TStringList FFiles;
  TskOpenDlgForm* FForm = nullptr;
};

class TskSkinSaveDialog : public TskSkinOpenDialog {
 public:
  CLASS_INFO(TskSkinSaveDialog, TskSkinOpenDialog)
  explicit TskSkinSaveDialog(TComponent* owner);

 protected:
  bool IsSave() const override { return true; }
  std::string DefaultTitle() const override { return "Save file"; }
};

// The chooser's window, built in code for each run: the skins by name in a skinned list box, and
// beside it a small disabled form drawn in the highlighted skin with a button on it.
class TskSelectSkinDlgForm : public TForm {
 public:
  CLASS_INFO(TskSelectSkinDlgForm, TForm)
  TskSelectSkinDlgForm(TComponent* owner, TskSkinData* ctrlSkinData, int32_t startIndex,
                       TskCompressedSkinList* skinList);

  TskSkinForm* SkinForm() const { return FSkinForm; }
  TskSkinButton* OkButton() const { return FOkButton; }
  TskSkinButton* CancelButton() const { return FCancelButton; }
  TForm* PreviewForm() const { return FPreviewForm; }
  TskSkinForm* PreviewSkinForm() const { return FPreviewSkinForm; }
  TskSkinData* PreviewSkinData() const { return FPreviewSkinData; }
  TskSkinButton* PreviewButton() const { return FPreviewButton; }
  TskSkinListBox* ListBox() const { return FListBox; }
  // The highlighted entry, shown in the preview.
  void ListBoxClick(TObject*);
  void ListBoxDblClick(TObject*);

 private:
  // A skin index of the list shown in the preview; a skin that fails to load leaves it plain.
  void ShowInPreview(int32_t index);
  void OkClick(TObject*);

  TskCompressedSkinList* FSkinList;
  TskSkinForm* FSkinForm = nullptr;
  TskSkinButton *FOkButton = nullptr, *FCancelButton = nullptr;
  TForm* FPreviewForm = nullptr;
  TskSkinForm* FPreviewSkinForm = nullptr;
  TskSkinData* FPreviewSkinData = nullptr;
  TskSkinButton* FPreviewButton = nullptr;
  TskSkinListBox* FListBox = nullptr;
};

// The skin chooser: the skins of SkinList in a skinned window with a live preview.
class TskSelectSkinDialog : public TComponent {
 public:
  CLASS_INFO(TskSelectSkinDialog, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSelectSkinDialog(TComponent* owner);

  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  TskCompressedSkinList* SkinList() const { return FSkinList; }
  void SetSkinList(TskCompressedSkinList* value);
  TskSkinData* CtrlSkinData() const { return FCtrlSkinData; }
  void SetCtrlSkinData(TskSkinData* value) { SetReference(FCtrlSkinData, value); }
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value) { FDefaultFont.Assign(value); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& value) { FTitle = value; }
  bool AlphaBlend = false;
  uint8_t AlphaBlendValue = 200;
  bool AlphaBlendAnimation = false;
  // Shows the chooser modally with the skin `currentIndex` highlighted; true when the user chose
  // a skin of the list with OK, whose index SelectedSkinIndex then holds (else -1).
  bool Execute(int32_t currentIndex);
  int32_t SelectedSkinIndex() const { return FSelectedSkinIndex; }
  // The window while Execute runs, else nullptr.
  TskSelectSkinDlgForm* RunningForm() const { return FForm; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TskSkinData* FSkinData = nullptr;
  TskCompressedSkinList* FSkinList = nullptr;
  TskSkinData* FCtrlSkinData = nullptr;
  TFont FDefaultFont;
  std::string FTitle = "Select skin";
  TskSelectSkinDlgForm* FForm = nullptr;
  int32_t FSelectedSkinIndex = -1;
};

void RegisterSkinDialogsClasses();
