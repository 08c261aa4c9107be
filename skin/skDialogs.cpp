#include "skin/skDialogs.h"

void TskSkinOpenDialog::SetOption(TOpenOption option, bool on) {
  const TOpenOptions bit = OpenOptionBit(option);
  SetOptions(on ? Options() | bit : Options() & ~bit);
}

const TPropertyTable& TskSkinOpenDialog::StaticProperties() {
  using C = TskSkinOpenDialog;
  static const TPropertyTable table =
      TPropertyTable(&TOpenDialog::StaticProperties())
          .Boolean<C>("CheckFileExists", &C::CheckFileExists, &C::SetCheckFileExists, false)
          .Boolean<C>("OverwritePromt", &C::OverwritePromt, &C::SetOverwritePromt, false);
  return table;
}

void RegisterSkinDialogsClasses() { RegisterClasses<TskSkinOpenDialog, TskSkinSaveDialog>(); }
