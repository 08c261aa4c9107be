// The skinned open and save dialogs and the skin chooser the program's windows place in their
// form data. For now they show plain dialogs of the class library's controls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/FileDialogs.h"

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

// The skin chooser: the names of the skins of SkinList in a list, with OK and Cancel.
class TskSelectSkinDialog : public TComponent {
 public:
  CLASS_INFO(TskSelectSkinDialog, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSelectSkinDialog(TComponent* owner) : TComponent(owner) {}

  TskCompressedSkinList* SkinList() const { return FSkinList; }
  void SetSkinList(TskCompressedSkinList* value);
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& value) { FTitle = value; }
  // Shows the chooser modally with the skin `currentIndex` selected; true when the user chose a
  // skin with OK, whose index SelectedSkinIndex then holds.
  bool Execute(int32_t currentIndex);
  int32_t SelectedSkinIndex() const { return FSelectedSkinIndex; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TskCompressedSkinList* FSkinList = nullptr;
  std::string FTitle = "Select skin";
  int32_t FSelectedSkinIndex = -1;
};

void RegisterSkinDialogsClasses();
