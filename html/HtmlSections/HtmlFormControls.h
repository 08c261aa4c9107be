// The form controls of a page: hidden values, image buttons, edits, buttons, radio buttons, check
// boxes, list and combo boxes with their options, and text areas; each saves, restores, resets and
// submits its value and paints itself when printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/classlib/StdCtrls.h"

class TCellBasic;
class TEditFormControlObj;
class TImageObj;
class TSectionList;

class THiddenFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(THiddenFormControlObj, TFormControlObj)
  using TFormControlObj::TFormControlObj;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  bool Hidden() const override { return true; }
};

class TImageFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TImageFormControlObj, TFormControlObj)
  TImageFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes);
  void ApplyProperties(TProperties* properties) override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void ImageClick(TObject* sender);
  TImageObj* MyImage = nullptr;
  int32_t XPos = -1, YPos = -1, XTmp = -1, YTmp = -1;
};

class TEditFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TEditFormControlObj, TFormControlObj)
  TEditFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, const std::string& type,
                      TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  TEdit* Edit() const { return static_cast<TEdit*>(TheControl); }
  std::string SavedText;
  int32_t AvgCharWidth = 0;
  int32_t EditSize = 15;
};

class TButtonFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TButtonFormControlObj, TFormControlObj)
  TButtonFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, const std::string& type,
                        TProperties* properties);
  ~TButtonFormControlObj() override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void SizeControl(TCanvas* canvas) override;
  void ButtonClick(TObject* sender);
  uint8_t ButtonKind = 0;  // 0 submit, 1 reset, 2 button, 3 browse
  TEditFormControlObj* BrowseEdit = nullptr;
};

class TRadioButtonFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TRadioButtonFormControlObj, TFormControlObj)
  TRadioButtonFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TCellBasic* cell);
  TWinControl* WindowControl() override { return TheControl; }
  void NotifyChange() override;
  void SaveValue() override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  bool Checked() const;
  void SetChecked(bool value);
  void RadioClick(TObject* sender);
  bool SavedChecked = false, InitChecked = false;
  TCellBasic* RadioCell;
};

class TCheckBoxFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TCheckBoxFormControlObj, TFormControlObj)
  TCheckBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void ClearForRestore() override;
  bool Checked() const;
  bool SavedChecked = false, InitChecked = false;
};

class TOptionObj : public TObject {
 public:
  CLASS_INFO(TOptionObj, TObject)
  ~TOptionObj() override;
  std::string Value;
  bool Selected = false;
  TStringList* Attributes = nullptr;
};
class ThtOptionStringList : public TStringList {
 public:
  CLASS_INFO(ThtOptionStringList, TStringList)
  ~ThtOptionStringList() override;
  std::string OptionValue(int32_t index) const;
  bool OptionSelected(int32_t index) const;
  // An option object for the list to own once it joins it: the first few live in the list itself,
  // as most select boxes have a few options and a page may have thousands of boxes, each block of
  // which the program's memory manager pays a header for.
  TOptionObj* NewOption();

 private:
  TOptionObj FFirst[4];
  int32_t FFirstUsed = 0;
  bool OwnsInPlace(const TObject* object) const;
};

class TListBoxFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TListBoxFormControlObj, TFormControlObj)
  TListBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  ~TListBoxFormControlObj() override;
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  void AddOption(const std::string& text, bool selected, TStringList* attributes, int32_t codePage);
  TListBox* ListBox() const { return static_cast<TListBox*>(TheControl); }
  // The widest option's text: the options added since it was last read are measured then, all
  // on one canvas, not each on a canvas of its own as it comes.
  int32_t OptionsWidth();
  int32_t ListSize = -1;
  int32_t ListWidth = 3;
  int32_t MeasuredOptions = 0;
  std::vector<bool> SavedSelection;
  int32_t SavedCount = 0;
  ThtOptionStringList Options;  // in the control, not a block of its own: a page may have thousands

 protected:
  // The combo box takes over the options without a list box window.
  TListBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes);
};

class TComboFormControlObj : public TListBoxFormControlObj {
 public:
  CLASS_INFO(TComboFormControlObj, TListBoxFormControlObj)
  TComboFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  TComboBox* ComboBox() const { return static_cast<TComboBox*>(TheControl); }
  int32_t SavedIndex = 0;
};

class TTextAreaFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TTextAreaFormControlObj, TFormControlObj)
  TTextAreaFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  void AppendText(const std::string& text);
  TMemo* Memo() const { return static_cast<TMemo*>(TheControl); }
  std::string SavedText;
  uint8_t Wrap = 1;
  int32_t Rows = 5, Cols = 30;
  std::string InitText;
};

// Check boxes and radio buttons of a page want the arrow keys.
class TFormCheckBox : public TCheckBox {
 public:
  CLASS_INFO(TFormCheckBox, TCheckBox)
  using TCheckBox::TCheckBox;

 protected:
  void Dispatch(TMessage& message) override;
};

class TFormRadioButton : public TRadioButton {
 public:
  CLASS_INFO(TFormRadioButton, TRadioButton)
  using TRadioButton::TRadioButton;
  bool Checked() const override { return FChecked; }
  void SetChecked(bool value) override;
  // A page's radio buttons group by their name and take their own Tab stop and arrow keys.
  bool InRadioGroupWith(const TWinControl&) const override { return false; }
  std::string GroupName;

 protected:
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;

 private:
  bool FChecked = false;
};

// Controls limits that keep products of page values inside 32 bits.
constexpr int32_t MaxControlRows = 500, MaxControlCols = 1000, MaxControlSize = 1000;
