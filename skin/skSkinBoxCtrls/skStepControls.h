// The skinned step controls: a pair of up and down buttons that repeat while held (the up-down)
// and the number field with such buttons beside its text (the spin edit). Both draw their
// buttons from the skin's pictures, normal, hot and pressed, or plain without a skin; a held
// button steps first 600 ms after the press, then every 100 ms, and once more at a release over it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ComCtrls.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinCtrls/skSkinEdit.h"

// What the step buttons ask of the control that holds them.
class TskStepButtonsOwner {
 public:
  virtual ~TskStepButtonsOwner() = default;
  virtual void StepButtonsRepaint() = 0;
  // Starts timer 1 with the interval, or stops it for 0.
  virtual void StepButtonsTimer(uint32_t milliseconds) = 0;
  // A repeat tick: direction 1 down, 2 up.
  virtual void StepButtonsRepeat(int32_t direction) = 0;
  // A release over the pressed button (0 up, 1 down).
  virtual void StepButtonsClick(int32_t button) = 0;
  // Whether a press starts the repeat.
  virtual bool StepButtonsRepeats() const = 0;
};

// The two buttons' rectangles and marks and the mouse tracking over them: the hot one lights up,
// none lights up while the other is held, and the repeat pauses while the mouse is off the held
// button (coming back resumes it every 50 ms).
struct TskStepButtons {
  TRect Rect[2]{};
  bool Hot[2]{}, Down[2]{};
  int32_t OldHot = -1, HotIndex = -1, Pressed = -1;
  int32_t Direction = 0;  // 0 none, 1 down, 2 up
  bool FirstTick = false;
  // Entering a button clears the other's hot mark (the up-down) or not (the spin edit).
  bool EnterClearsOther = true;

  void Track(TskStepButtonsOwner& owner, int32_t x, int32_t y);
  void Press(TskStepButtonsOwner& owner, int32_t i);
  void Release(TskStepButtonsOwner& owner, int32_t i);
  void Tick(TskStepButtonsOwner& owner);
  // The mouse left the control: no button stays hot.
  void LeaveAll(TskStepButtonsOwner& owner);

 private:
  void Enter(TskStepButtonsOwner& owner, int32_t i);
  void Leave(TskStepButtonsOwner& owner, int32_t i);
};

// Plain step button: frame and fill by state, a black arrow (direction as DrawArrowGlyph).
void DrawPlainStepButton(TCanvas* canvas, const TRect& rect, bool hot, bool down, int32_t direction,
                         bool frameWhenNormal);

// What the up-down and the spin edit share: a skinned control holding the two step buttons, the
// repeat timer they run (stopped with the control), the buttons' release and the mouse leaving.
// A new size lays the control out again. UseSkinSize keeps the description's size and shape.
class TskStepControl : public TskSkinCustomControl, protected TskStepButtonsOwner {
 public:
  using TskSkinCustomControl::TskSkinCustomControl;
  ~TskStepControl() override;

  bool UseSkinSize = true;
  // Button 0 (up) and 1 (down) in control coordinates.
  TRect ButtonRect(int32_t i) const { return FButtons.Rect[i]; }

  TNotifyEvent OnChange, OnUpButtonClick, OnDownButtonClick;

 protected:
  void Dispatch(TMessage& message) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void UpdateSkinRegion() override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Places the buttons (and whatever else the control holds) for the current size and look.
  virtual void Layout() = 0;
  TskStepButtons& Buttons() { return FButtons; }
  void StepButtonsRepaint() override { Invalidate(); }
  void StepButtonsTimer(uint32_t milliseconds) override;

 private:
  TskStepButtons FButtons;
};

// ---- the up-down ------------------------------------------------------------------------------

// Integer Position between Min and Max changed by Increment from two buttons; "hupdown" or
// "vupdown" in the skin, whose SkinRect holds both buttons in their normal look.
class TskSkinUpDown : public TskStepControl {
 public:
  CLASS_INFO(TskSkinUpDown, TskSkinCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinUpDown(TComponent* owner);

  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation value);
  int32_t Increment = 1;
  int32_t Position() const { return FPosition; }
  // A value outside Min .. Max is ignored; any other fires OnChange, also when unchanged.
  void SetPosition(int32_t value);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t value);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t value);

  void LookUpSkinIndex() override;

 protected:
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;

 private:
  void Layout() override;
  void DrawButtonFromDescription(TCanvas* canvas, int32_t i);
  void StepButtonsRepeat(int32_t direction) override;
  void StepButtonsClick(int32_t button) override;
  bool StepButtonsRepeats() const override { return Increment != 0; }

  TUDOrientation FOrientation = udHorizontal;
  int32_t FPosition = 0, FMin = 0, FMax = 100;
  // The description's copies: up normal, active, pressed; down the same.
  TRect FSkinButton[2][3]{};
};

// ---- the spin edit ----------------------------------------------------------------------------

// The spin edit's text field: borderless, typing filtered to a number (digits, one minus sign,
// one decimal separator when Float; a refused key beeps), Up, Down and the wheel turned into
// step requests, the mouse's coming and going reported.
class TskSkinNumEdit : public TskCustomEdit {
 public:
  CLASS_INFO(TskSkinNumEdit, TskCustomEdit)
  explicit TskSkinNumEdit(TComponent* owner);

  bool EditorEnabled = true;
  bool Float = false;
  TNotifyEvent OnUpClick, OnDownClick, OnMouseEnter, OnMouseLeave;

  bool IsValidChar(char key);

 protected:
  void Dispatch(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;
};

enum TskValueType { vtInteger, vtFloat };

// A number field with up and down buttons: Value kept between MinValue and MaxValue (equal
// limits mean no range), shown as an integer or with Decimal decimals, stepped by Increment from
// the buttons, the Up and Down keys and the wheel. OnChange fires on every change the program or
// the user makes, also when the number stays the same. The skin's "spinedit" gives the frame,
// the client where the text lies and the buttons in control coordinates.
class TskSkinSpinEdit : public TskStepControl {
 public:
  CLASS_INFO(TskSkinSpinEdit, TskSkinCustomControl)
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
  // Off: the number can be changed only by the buttons, keys and wheel, not typed.
  bool EditorEnabled() const;
  void SetEditorEnabled(bool value);
  // The most characters that can be typed (0: no limit).
  int32_t MaxLength() const;
  void SetMaxLength(int32_t value);
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor value);
  // The text the field shows.
  std::string EditText() const;
  TskSkinNumEdit* InnerEdit() const { return FEdit; }

  void StepUp();
  void StepDown();

  // The inner edit's keys and focus, with the spin edit as Sender.
  TKeyEvent OnEditKeyDown, OnEditKeyUp;
  TKeyPressEvent OnEditKeyPress;
  TNotifyEvent OnEditEnter, OnEditExit;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;

 protected:
  void Dispatch(TMessage& message) override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void FitSkinGeometry(int32_t& W, int32_t& H) override;
  void DefaultFontChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  // The inner edit's events (Sender is the inner edit).
  virtual void EditKeyDown(TObject* Sender, WORD& key, TShiftState shift);
  virtual void EditKeyUp(TObject* Sender, WORD& key, TShiftState shift);
  virtual void EditKeyPress(TObject* Sender, char& key);
  virtual void EditEnter(TObject* Sender);
  virtual void EditExit(TObject* Sender);
  virtual void Change();

 private:
  double Clamp(double x) const;
  std::string FormatValue(double x) const;
  bool IsValidNumberText(const std::string& text) const;
  void WriteEditText(double x);
  void Layout() override;
  void SetInnerFont();
  void UpdateFontColour();
  TRect StateRect() const;
  void EditChange(TObject* Sender);
  void InnerUp(TObject* Sender);
  void InnerDown(TObject* Sender);
  void EditMouseEnter(TObject* Sender);
  void EditMouseLeave(TObject* Sender);
  void PaintEditGround(TObject* Sender, HDC dc);
  void StepButtonsRepeat(int32_t direction) override;
  void StepButtonsClick(int32_t button) override;
  bool StepButtonsRepeats() const override { return true; }

  TskSkinNumEdit* FEdit = nullptr;
  double FValue = 0, FMinValue = 0, FMaxValue = 0, FIncrement = 1;
  uint8_t FDecimal = 2;
  TskValueType FValueType = vtInteger;
  bool FBusy = false;  // the control itself writes the text or runs OnChange
  bool FEditing = false, FMouseOver = false;
  TColor FDefaultColor = clWindow;
  // The description's copies.
  TRect FActiveSkinRect{};
  TRect FSkinButton[2][3]{};
  int32_t FLeftEdge = 0, FRightEdge = 0;
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0, FActiveFontColor = 0, FDisabledFontColor = 0;
};
