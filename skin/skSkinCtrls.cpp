/*
 * Gives the standard edit, check box and track bar the settings the skinned controls need, and
 * builds a number field out of an edit and an up-down. In the number field, SetValue and the steps
 * go through Clamp to FValue and on to the text, while typed text comes back the other way through
 * EditChange. FBusy, shared by both ways, marks text the control writes itself and a running
 * OnChange, so neither is taken for typing. The slider tells program values from the user's with
 * FSettingValue in the same manner. Settings that are window styles recreate the window, as
 * CreateParams reads them only then.
 */
#include "skin/skSkinCtrls.h"

#include <cmath>

#include "platform/runtime/SysUtils.h"
#include "platform/user/StdControls.h"

// ---- TskSkinEdit

void TskSkinEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

void TskSkinEdit::CreateParams(TCreateParams& params) {
  TEdit::CreateParams(params);
  if (FAlignment == taRightJustify) params.Style |= ES_RIGHT;
  if (FAlignment == taCenter) params.Style |= ES_CENTER;
}

const TPropertyTable& TskSkinEdit::StaticProperties() {
  using C = TskSkinEdit;
  // Built once, at the first call, on top of the base's table. The names stand in the order of the
  // enum's values, because the setter casts the number straight to TAlignment.
  static const TPropertyTable table =
      TPropertyTable(&TEdit::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify);
  return table;
}

// ---- TskSkinCheckRadioBox

void TskSkinCheckRadioBox::SetRadio(bool value) {
  if (value == FRadio) return;
  FRadio = value;
  RecreateWnd();
}

void TskSkinCheckRadioBox::CreateParams(TCreateParams& params) {
  TCheckBox::CreateParams(params);
  // The button kind is the low four bits of the style.
  if (FRadio) params.Style = (params.Style & ~DWORD{0xF}) | BS_RADIOBUTTON;
}

// Checking a radio button clears the others of the same non-zero group under the same parent. With
// group 2, checking one clears its siblings of group 2 and leaves group 0 and plain check boxes
// alone. The nested calls pass false and return at the first test, so the recursion is one level
// deep.
void TskSkinCheckRadioBox::SetChecked(bool value) {
  TCheckBox::SetChecked(value);
  if (!value || !FRadio || FGroupIndex == 0 || !FParent) return;
  for (int32_t i = 0; i < FParent->ControlCount(); ++i) {
    auto* sibling = dynamic_cast<TskSkinCheckRadioBox*>(FParent->Controls(i));
    if (sibling && sibling != this && sibling->FRadio && sibling->FGroupIndex == FGroupIndex)
      sibling->SetChecked(false);
  }
}

// A radio button can only be switched on here; it goes off when another of its group is checked.
void TskSkinCheckRadioBox::Toggle() {
  if (FRadio)
    SetChecked(true);
  else
    TCheckBox::Toggle();
}

const TPropertyTable& TskSkinCheckRadioBox::StaticProperties() {
  using C = TskSkinCheckRadioBox;
  static const TPropertyTable table = TPropertyTable(&TCheckBox::StaticProperties())
                                          .Boolean<C>("Radio", &C::Radio, &C::SetRadio, false)
                                          .Integer<C>("GroupIndex", &C::GroupIndex, &C::SetGroupIndex, 0);
  return table;
}

// ---- TskSkinSpinEdit

namespace {
// The up-down buttons only report presses; their own position never reaches a limit in practice.
constexpr int32_t kButtonRange = 1000000;
constexpr int32_t kButtonWidth = 17;
}  // namespace

TskSkinSpinEdit::TskSkinSpinEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 120, 20);
  FEdit = new TEdit(this);
  FEdit->SetParent(this);
  FEdit->OnChange = TNotifyEvent::Bind<&TskSkinSpinEdit::EditChange>(this);
  FEdit->OnKeyDown = TKeyEvent::Bind<&TskSkinSpinEdit::EditKeyDown>(this);
  FEdit->OnExit = TNotifyEvent::Bind<&TskSkinSpinEdit::EditExit>(this);
  FButtons = new TUpDown(this);
  FButtons->SetParent(this);
  FButtons->SetMin(-kButtonRange);
  FButtons->SetMax(kButtonRange);
  // EditKeyDown turns the arrow keys into steps, so the up-down leaves them alone.
  FButtons->SetArrowKeys(false);
  FButtons->OnClick = TUDClickEvent::Bind<&TskSkinSpinEdit::ButtonClick>(this);
  // Keeps EditChange from treating the first text as typing.
  FBusy = true;
  FEdit->SetText("0");
  FBusy = false;
  Resize();
}

void TskSkinSpinEdit::Resize() {
  TCustomControl::Resize();
  // The constructor sets the bounds before the children exist, so a resize can arrive with both
  // still null.
  if (!FEdit || !FButtons) return;
  const int32_t w = Width(), h = Height();
  // At the initial width of 120 the edit gets 103 pixels and the buttons start at 103. Below 17
  // the edit shrinks to nothing rather than to a negative width.
  FEdit->SetBounds(0, 0, std::max(0, w - kButtonWidth), h);
  FButtons->SetBounds(std::max(0, w - kButtonWidth), 0, kButtonWidth, h);
}

void TskSkinSpinEdit::Dispatch(TMessage& message) {
  TCustomControl::Dispatch(message);
  // The focus belongs to the number field.
  if (message.Msg == WM_SETFOCUS && FEdit->CanFocus()) FEdit->SetFocus();
}

// With limits 1 and 10, 0 becomes 1 and 12 becomes 10; with the initial 0 and 0 any number passes.
double TskSkinSpinEdit::Clamp(double x) const {
  if (FMaxValue == FMinValue) return x;
  return x < FMinValue ? FMinValue : x > FMaxValue ? FMaxValue : x;
}

std::string TskSkinSpinEdit::FormatValue(double x) const {
  if (FValueType == vtFloat) return FloatToStrF(x, ffFixed, 15, FDecimal);
  return IntToStr(Round(x));
}

void TskSkinSpinEdit::WriteEditText(double x) {
  FBusy = true;
  FEdit->SetText(FormatValue(x));
  FBusy = false;
}

void TskSkinSpinEdit::SetValue(double value) {
  FValue = Clamp(value);
  // Inside OnChange only the text follows, so a handler setting the value does not recurse.
  const bool nested = FBusy;
  // The flag is read before this call, since writing the text clears it.
  WriteEditText(FValue);
  if (!nested) Change();
}

void TskSkinSpinEdit::Change() {
  FBusy = true;
  if (OnChange) OnChange(this);
  FBusy = false;
}

// A value below the new limit is pulled up through SetValue, so the text follows and OnChange
// fires; a value already above it stays untouched.
void TskSkinSpinEdit::SetMinValue(double value) {
  FMinValue = value;
  if (FValue < value) SetValue(value);
}

void TskSkinSpinEdit::SetMaxValue(double value) {
  FMaxValue = value;
  if (FValue > value) SetValue(value);
}

void TskSkinSpinEdit::SetValueType(TskValueType value) {
  if (value == FValueType) return;
  FValueType = value;
  if (value == vtInteger) {
    // An integer field needs a whole step that still moves: 0.25 rounds to 0 and becomes 1. The
    // value and the text stay as they are until the next write.
    FIncrement = static_cast<double>(Round(FIncrement));
    if (FIncrement == 0) FIncrement = 1;
  }
}

bool TskSkinSpinEdit::EditorEnabled() const { return !FEdit->ReadOnly(); }

void TskSkinSpinEdit::SetEditorEnabled(bool value) { FEdit->SetReadOnly(!value); }

std::string TskSkinSpinEdit::EditText() const { return FEdit->Text(); }

// The value is stepped and clamped first, so OnUpButtonClick sees the new one. At the upper limit
// the number stays, yet both events still fire.
void TskSkinSpinEdit::StepUp() {
  SetValue(FValue + FIncrement);
  if (OnUpButtonClick) OnUpButtonClick(this);
}

void TskSkinSpinEdit::StepDown() {
  SetValue(FValue - FIncrement);
  if (OnDownButtonClick) OnDownButtonClick(this);
}

void TskSkinSpinEdit::ButtonClick(TObject*, TUDBtnType button) {
  if (button == btNext)
    StepUp();
  else
    StepDown();
}

void TskSkinSpinEdit::EditKeyDown(TObject*, WORD& key, TShiftState) {
  if (key == VK_UP) StepUp();
  if (key == VK_DOWN) StepDown();
  // A zeroed key goes no further, so the caret does not move as well. This comes last because the
  // tests above need the key.
  if (key == VK_UP || key == VK_DOWN) key = 0;
}

// Accepts digits, a minus in first place and, for floats, one separator that is not in first
// place. So "-5" and "3" followed by the separator pass, while an empty text, a lone "-" or "1-2"
// do not; EditChange then keeps the last value, which lets a number be typed in stages.
bool TskSkinSpinEdit::IsValidNumberText(const std::string& text) const {
  if (text.empty() || text == "-") return false;
  bool separatorSeen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '-' && i == 0) continue;
    if (c == DecimalSeparator && FValueType == vtFloat && i > 0 && !separatorSeen) {
      separatorSeen = true;
      continue;
    }
    return false;
  }
  return true;
}

void TskSkinSpinEdit::EditChange(TObject*) {
  if (FBusy) return;
  const std::string text = FEdit->Text();
  if (!IsValidNumberText(text)) return;
  double typed;
  if (FValueType == vtFloat) {
    if (!TryStrToFloat(text, typed)) return;
  } else {
    int64_t whole;
    // Too many digits for a number: the value keeps its last good state.
    if (!TryStrToInt64(text, whole)) return;
    typed = static_cast<double>(whole);
  }
  // The value is kept in range while typing, though the text may lag behind: with limits 10 and
  // 200, typing "1" sets the value to 10 but leaves "1" standing, so that "15" can follow.
  const double k = Clamp(typed);
  if (k != FValue) {
    FValue = k;
    Change();
  }
  // A typed number that cannot come into range by typing further is shown clamped at once.
  const bool belowNegativeMin = k < 0 && typed < 0 && k > typed;
  // With a maximum of 100, 150 is rewritten as 100, and with a minimum of -50, -60 becomes -50,
  // since more digits only lead further away. With limits -50 and -5, "-1" stays, because "-10"
  // may still come.
  const bool aboveMax = (k >= 0 || typed >= 0) && k < typed;
  const bool signOutOfRange = (FMinValue > 0 && typed < 0) || (FMaxValue < 0 && typed > 0);
  if (belowNegativeMin || aboveMax || signOutOfRange) WriteEditText(FValueType == vtFloat ? k : FValue);
}

// Leaving the field replaces an unfinished or out-of-range text, such as a lone "-", with the
// value actually held.
void TskSkinSpinEdit::EditExit(TObject*) { WriteEditText(FValue); }

const TPropertyTable& TskSkinSpinEdit::StaticProperties() {
  using C = TskSkinSpinEdit;
  static const TPropertyTable table =
      TPropertyTable(&TCustomControl::StaticProperties())
          .Enum<C>(
              "ValueType", &C::ValueType, [](C& c, int v) { c.SetValueType(static_cast<TskValueType>(v)); },
              {"vtInteger", "vtFloat"}, vtInteger)
          .Integer<C>("Decimal", &C::Decimal, &C::SetDecimal, 2)
          .Float<C>("MinValue", &C::MinValue, &C::SetMinValue, 0.0)
          .Float<C>("MaxValue", &C::MaxValue, &C::SetMaxValue, 0.0)
          .Float<C>("Increment", &C::Increment, &C::SetIncrement, 1.0)
          .Float<C>("Value", &C::Value, &C::SetValue, 0.0)
          .Boolean<C>("EditorEnabled", &C::EditorEnabled, &C::SetEditorEnabled, true)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnUpButtonClick", &C::OnUpButtonClick)
          .Event<C>("OnDownButtonClick", &C::OnDownButtonClick);
  return table;
}

// ---- TskSkinSlider

TskSkinSlider::TskSkinSlider(TComponent* owner) : TTrackBar(owner) {
  SetBounds(0, 0, 150, 40);
  // The same 100 and 10 stand as defaults in StaticProperties, so change both places together.
  SetMax(100);
  SetIncrement(10);
}

// The flag makes Changed skip the snapping, so a value from the program may lie between steps: 37
// stays 37 with an increment of 10.
void TskSkinSlider::SetValue(int32_t value) {
  FSettingValue = true;
  SetPosition(value);
  FSettingValue = false;
}

void TskSkinSlider::SetValueRange(int32_t min, int32_t max) {
  const bool loading = ComponentState().Contains(csLoading);
  // An empty or reversed range is refused, except during loading, when the limits are taken as
  // they come.
  if (min >= max && !loading) return;
  SetMin(min);
  SetMax(max);
  // A step wider than the range is cut to it: 0 to 5 with an increment of 10 gives an increment of
  // 5.
  if (!loading && max - min < FIncrement) SetIncrement(max - min);
}

void TskSkinSlider::SetIncrement(int32_t value) {
  // Changed divides by the increment, so zero must never get in.
  if (value <= 0) return;
  FIncrement = value;
  SetLineSize(value);
  SetPageSize(value);
  SetFrequency(value);
}

void TskSkinSlider::SetOptions(TskSliderOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  SetTickStyle(value & (1u << soShowPoints) ? tsAuto : tsNone);
}

// Unless soSmooth is set, a position the user chose is moved to the nearest step, counted from
// MinValue rather than from zero: with a minimum of 5 and an increment of 10, 23 is 18 above it,
// rounds to two steps and lands on 25.
void TskSkinSlider::Changed() {
  if (!FSettingValue && !(FOptions & (1u << soSmooth))) {
    const int32_t offset = Position() - MinValue();
    const auto snapped =
        static_cast<int32_t>(MinValue() + FIncrement * Round(static_cast<double>(offset) / FIncrement));
    if (snapped != Position()) {
      // Moves the thumb to the step; the change is reported from there.
      SetValue(std::min(snapped, MaxValue()));
      return;
    }
  }
  TTrackBar::Changed();
}

const TPropertyTable& TskSkinSlider::StaticProperties() {
  using C = TskSkinSlider;
  static const TPropertyTable table =
      TPropertyTable(&TTrackBar::StaticProperties())
          .Integer<C>("MinValue", &C::MinValue, &C::SetMinValue, 0)
          .Integer<C>("MaxValue", &C::MaxValue, &C::SetMaxValue, 100)
          .Integer<C>("Increment", &C::Increment, &C::SetIncrement, 10)
          .Integer<C>("Value", &C::Value, &C::SetValue, 0)
          .Set<C>("Options", &C::Options, &C::SetOptions,
                  {"soShowFocus", "soShowPoints", "soSmooth", "soRulerOpaque", "soThumbOpaque"},
                  (1u << soShowFocus) | (1u << soShowPoints) | (1u << soSmooth));
  return table;
}

void RegisterSkinCtrlsClasses() {
  RegisterClasses<TskSkinButton, TskSkinStdLabel, TskSkinPanel, TskSkinEdit, TskSkinCheckRadioBox, TskSkinSpinEdit,
                  TskSkinSlider>();
}
