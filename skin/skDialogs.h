// The skinned open and save dialogs and the skin chooser the program's windows place in their
// form data. The file dialogs still show plain dialogs of the class library's controls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Graphics.h"

class TskCompressedSkinList;

class TskSkinOpenDialog : public TOpenDialog {
 public:
  CLASS_INFO(TskSkinOpenDialog, TOpenDialog)
  PUBLISHED_PROPERTIES()
  explicit TskSkinOpenDialog(TComponent* owner) : TOpenDialog(owner) {}

  // Only a file that exists is accepted.
  bool CheckFileExists() const { return HasOption(ofFileMustExist); }
  void SetCheckFileExists(bool value) { SetOption(ofFileMustExist, value); }
  // An existing file is only replaced after the user confirms it.
  bool OverwritePromt() const { return HasOption(ofOverwritePrompt); }
  void SetOverwritePromt(bool value) { SetOption(ofOverwritePrompt, value); }

 private:
  bool HasOption(TOpenOption option) const { return (Options() & OpenOptionBit(option)) != 0; }
  void SetOption(TOpenOption option, bool on);
};

class TskSkinSaveDialog : public TskSkinOpenDialog {
 public:
  CLASS_INFO(TskSkinSaveDialog, TskSkinOpenDialog)
  explicit TskSkinSaveDialog(TComponent* owner) : TskSkinOpenDialog(owner) {}

 protected:
  bool IsSave() const override { return true; }
  std::string DefaultTitle() const override { return "Save As"; }
};

class TskSkinData;
class TskSkinForm;
class TskSkinButton;
class TskSkinListBox;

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
