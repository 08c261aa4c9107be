/*
 * Builds the print dialog's settings component, publishes its values for form data and registers
 * the class. Loaded values go largely straight into public fields; Copies goes through its setter,
 * which also writes the program's printer. The two skin references are borrowed, so the removal
 * notification has to drop them.
 */
#include "skin/skSkinPrinter.h"

#include "platform/classlib/Printers.h"
#include "skin/skSkinData.h"

TskSkinPrintDialog::TskSkinPrintDialog(TComponent* owner) : TComponent(owner) {
  for (TFont* font : {&FDefaultLabelFont, &FDefaultButtonFont, &FDefaultComboBoxFont}) {
    font->SetName("Arial");
    font->SetHeight(14);
  }
}

// FCopies keeps the number as given while the printer gets it at once, so merely loading a stored
// Copies value already changes the printer.
void TskSkinPrintDialog::SetCopies(int32_t value) {
  FCopies = value;
  Printer()->SetCopies(value);
}

void TskSkinPrintDialog::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // The two tests are independent because one skin data may serve as both; a pointer left behind
  // would dangle once the component is gone.
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FCtrlSkinData) FCtrlSkinData = nullptr;
}

const TPropertyTable& TskSkinPrintDialog::StaticProperties() {
  using C = TskSkinPrintDialog;
  // Built on the first call and shared afterwards. The Options names follow the enum order, since
  // name i stands for bit i: skpoSelection is name 2, so its value is 4. The closing values repeat
  // the members' initial ones, such as 200 for AlphaBlendValue, so change both together.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Boolean<C>("GroupBoxTransparentMode", &C::GroupBoxTransparentMode, &C::GroupBoxTransparentMode, false)
          .String<C>("Title", &C::Title, &C::SetTitle)
          .Boolean<C>("AlphaBlend", &C::AlphaBlend, &C::AlphaBlend, false)
          .Integer<C>("AlphaBlendValue", &C::AlphaBlendValue, &C::AlphaBlendValue, 200)
          .Boolean<C>("AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation, false)
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Reference<C, TskSkinData>("CtrlSkinData", &C::CtrlSkinData, &C::SetCtrlSkinData)
          .String<C>("ButtonSkinDataName", &C::ButtonSkinDataName, &C::ButtonSkinDataName)
          .String<C>("LabelSkinDataName", &C::LabelSkinDataName, &C::LabelSkinDataName)
          .String<C>("ComboboxSkinDataName", &C::ComboboxSkinDataName, &C::ComboboxSkinDataName)
          .Object<C>("DefaultLabelFont", [](C& c) { return c.DefaultLabelFont(); })
          .Object<C>("DefaultButtonFont", [](C& c) { return c.DefaultButtonFont(); })
          .Object<C>("DefaultComboBoxFont", [](C& c) { return c.DefaultComboBoxFont(); })
          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::UseSkinFont, true)
          .Boolean<C>("Collate", &C::Collate, &C::Collate, false)
          .Integer<C>("Copies", &C::Copies, &C::SetCopies, 0)
          .Integer<C>("FromPage", &C::FromPage, &C::FromPage, 0)
          .Integer<C>("ToPage", &C::ToPage, &C::ToPage, 0)
          .Integer<C>("MinPage", &C::MinPage, &C::MinPage, 0)
          .Integer<C>("MaxPage", &C::MaxPage, &C::MaxPage, 0)
          .Set<C>("Options", &C::Options, &C::Options,
                  {"skpoPrintToFile", "skpoPageNums", "skpoSelection", "skpoDisablePrintToFile"}, 0)
          .Boolean<C>("PrintToFile", &C::PrintToFile, &C::PrintToFile, false)
          .Enum<C>("PrintRange", &C::PrintRange, &C::PrintRange, {"skprAllPages", "skprSelection", "skprPageNums"},
                   skprAllPages);
  return table;
}

void RegisterSkinPrinterClasses() { RegisterClasses<TskSkinPrintDialog>(); }
