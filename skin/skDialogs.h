// The skinned open and save dialogs the program's windows place in their form data. For now they
// show the class library's file dialogs.
#pragma once

#include "platform/classlib/FileDialogs.h"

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

void RegisterSkinDialogsClasses();
