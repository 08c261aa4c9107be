// The settings of the skinned print dialog the main window keeps in its form data: title, skin,
// fonts, page range and copies. Printing itself goes through the class library's printer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"

class TskSkinData;

enum TskPrintDialogOption { skpoPrintToFile, skpoPageNums, skpoSelection, skpoDisablePrintToFile };
using TskPrintDialogOptions = uint32_t;  // bit i = TskPrintDialogOption i
constexpr TskPrintDialogOptions SkinPrintOptionBit(TskPrintDialogOption o) { return 1u << o; }
enum TskPrintRange { skprAllPages, skprSelection, skprPageNums };

class TskSkinPrintDialog : public TComponent {
 public:
  CLASS_INFO(TskSkinPrintDialog, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSkinPrintDialog(TComponent* owner);

  bool GroupBoxTransparentMode = false;
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& value) { FTitle = value; }
  bool AlphaBlend = false;
  uint8_t AlphaBlendValue = 200;
  bool AlphaBlendAnimation = false;
  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  TskSkinData* CtrlSkinData() const { return FCtrlSkinData; }
  void SetCtrlSkinData(TskSkinData* value) { SetReference(FCtrlSkinData, value); }
  std::string ButtonSkinDataName = "button", LabelSkinDataName = "stdlabel", ComboboxSkinDataName = "combobox";
  TFont* DefaultLabelFont() { return &FDefaultLabelFont; }
  void SetDefaultLabelFont(TFont* value) { FDefaultLabelFont.Assign(value); }
  TFont* DefaultButtonFont() { return &FDefaultButtonFont; }
  void SetDefaultButtonFont(TFont* value) { FDefaultButtonFont.Assign(value); }
  TFont* DefaultComboBoxFont() { return &FDefaultComboBoxFont; }
  void SetDefaultComboBoxFont(TFont* value) { FDefaultComboBoxFont.Assign(value); }
  bool UseSkinFont = true;
  bool Collate = false;
  int32_t Copies() const { return FCopies; }
  // The program's printer takes the number too (it prints at least one copy).
  void SetCopies(int32_t value);
  int32_t FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
  TskPrintDialogOptions Options = 0;
  bool PrintToFile = false;
  TskPrintRange PrintRange = skprAllPages;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::string FTitle = "Print";
  TskSkinData* FSkinData = nullptr;
  TskSkinData* FCtrlSkinData = nullptr;
  TFont FDefaultLabelFont, FDefaultButtonFont, FDefaultComboBoxFont;
  int32_t FCopies = 0;
};

void RegisterSkinPrinterClasses();
