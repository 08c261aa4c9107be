// The skinned controls the program's dialogs place, with the names and published properties the
// forms store. For now they show the class library's plain controls; the skin engine's drawing
// replaces their insides later, not the forms that use them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/StdCtrls.h"

class TskSkinButton : public TButton {
 public:
  CLASS_INFO(TskSkinButton, TButton)
  using TButton::TButton;
};

class TskSkinStdLabel : public TLabel {
 public:
  CLASS_INFO(TskSkinStdLabel, TLabel)
  using TLabel::TLabel;
};

class TskSkinPanel : public TPanel {
 public:
  CLASS_INFO(TskSkinPanel, TPanel)
  using TPanel::TPanel;
};

// A one-line edit whose text can stand left, right or centred.
class TskSkinEdit : public TEdit {
 public:
  CLASS_INFO(TskSkinEdit, TEdit)
  PUBLISHED_PROPERTIES()
  using TEdit::TEdit;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TAlignment FAlignment = taLeftJustify;
};

// One class for check boxes and radio buttons. A radio button stays checked when clicked again,
// and checking it unchecks its siblings of the same non-zero GroupIndex.
class TskSkinCheckRadioBox : public TCheckBox {
 public:
  CLASS_INFO(TskSkinCheckRadioBox, TCheckBox)
  PUBLISHED_PROPERTIES()
  using TCheckBox::TCheckBox;
  bool Radio() const { return FRadio; }
  void SetRadio(bool value);
  int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int32_t value) { FGroupIndex = value; }
  void SetChecked(bool value) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Toggle() override;

 private:
  bool FRadio = false;
  int32_t FGroupIndex = 0;
};

enum TskValueType { vtInteger, vtFloat };

// A number field with up and down buttons: Value kept between MinValue and MaxValue (equal
// limits mean no range), shown as an integer or with Decimal decimals, stepped by Increment from
// the buttons and the Up and Down keys. OnChange fires on every change the program or the user
// makes, also when the number stays the same.
class TskSkinSpinEdit : public TCustomControl {
 public:
  CLASS_INFO(TskSkinSpinEdit, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinSpinEdit(TComponent* owner);

  double Value() const { return FValue; }
  void SetValue(double value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double value);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double value) { FIncrement = value; }
  uint8_t Decimal() const { return FDecimal; }
  // Takes effect at the next change of the value.
  void SetDecimal(uint8_t value) { FDecimal = value; }
  TskValueType ValueType() const { return FValueType; }
  void SetValueType(TskValueType value);
  // Off: the number can be changed only by the buttons and keys, not typed.
  bool EditorEnabled() const;
  void SetEditorEnabled(bool value);
  // The text the field shows.
  std::string EditText() const;

  void StepUp();
  void StepDown();

  TNotifyEvent OnChange, OnUpButtonClick, OnDownButtonClick;

 protected:
  void Resize() override;
  void Dispatch(TMessage& message) override;
  virtual void Change();

 private:
  double Clamp(double x) const;
  std::string FormatValue(double x) const;
  bool IsValidNumberText(const std::string& text) const;
  void WriteEditText(double x);
  void EditChange(TObject* Sender);
  void EditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void EditExit(TObject* Sender);
  void ButtonClick(TObject* Sender, TUDBtnType Button);

  TEdit* FEdit = nullptr;
  TUpDown* FButtons = nullptr;
  double FValue = 0, FMinValue = 0, FMaxValue = 0, FIncrement = 1;
  uint8_t FDecimal = 2;
  TskValueType FValueType = vtInteger;
  bool FBusy = false;  // the control itself writes the text or runs OnChange
};

enum TskSliderOption { soShowFocus, soShowPoints, soSmooth, soRulerOpaque, soThumbOpaque };
using TskSliderOptions = uint32_t;  // bit i = TskSliderOption i

// A slider over MinValue .. MaxValue. Without soSmooth the user's moves snap to multiples of
// Increment counted from MinValue; Increment is also the step of the keys and the tick step.
class TskSkinSlider : public TTrackBar {
 public:
  CLASS_INFO(TskSkinSlider, TTrackBar)
  PUBLISHED_PROPERTIES()
  explicit TskSkinSlider(TComponent* owner);

  int32_t Value() const { return Position(); }
  void SetValue(int32_t value);
  int32_t MinValue() const { return Min(); }
  void SetMinValue(int32_t value) { SetValueRange(value, MaxValue()); }
  int32_t MaxValue() const { return Max(); }
  void SetMaxValue(int32_t value) { SetValueRange(MinValue(), value); }
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t value);
  TskSliderOptions Options() const { return FOptions; }
  void SetOptions(TskSliderOptions value);

 protected:
  void Changed() override;

 private:
  // Refuses an empty range (except while the form data is read) and narrows Increment to it.
  void SetValueRange(int32_t min, int32_t max);

  int32_t FIncrement = 10;
  TskSliderOptions FOptions = (1u << soShowFocus) | (1u << soShowPoints) | (1u << soSmooth);
  bool FSettingValue = false;
};

void RegisterSkinCtrlsClasses();
