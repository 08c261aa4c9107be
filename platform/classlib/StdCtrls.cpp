#include "platform/classlib/StdCtrls.h"

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/Text.h"
#include "platform/user/StdControls.h"

namespace {

bool IsClicked(const TMessage& message) { return HIWORD(message.WParam) == BN_CLICKED; }

// Alt and the marked letter of `caption` focus `target`, as labels hand their letter on.
bool FocusByAccel(TMessage& message, const TControl& owner, bool showAccelChar, TWinControl* target) {
  if (!target || !showAccelChar || !owner.Enabled() || !owner.IsAccel(static_cast<char>(message.WParam))) return false;
  if (!target->CanFocus()) return false;
  target->SetFocus();
  message.Result = 1;
  return true;
}

}  // namespace

// ---- TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  // The window tells of a click (BN_CLICKED); the mouse alone does not make one.
  ControlStyle &= ~csClickEvents;
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  SetColor(clBtnFace);
}

TButton::~TButton() = default;

void TButton::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool v) {
  FDefault = v;
  if (HandleAllocated()) SendMessage(FHandle, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(); form && FModalResult != mrNone) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

bool TButton::Active() const {
  if (Focused()) return true;
  return FDefault && !dynamic_cast<TButton*>(FindControl(GetFocus()));
}

void TButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      if (IsClicked(message)) Click();
      return;
    case CM_DIALOGKEY:
      if (((message.WParam == VK_RETURN && Active()) || (message.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
        Click();
        message.Result = 1;
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(message.WParam)) && CanFocus()) {
        Click();
        message.Result = 1;
      }
      return;
    default:
      TWinControl::Dispatch(message);
  }
}

// ---- TButtonControl, TCheckBox, TRadioButton

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  ControlStyle &= ~csClickEvents;
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
  SetParentColor(true);
}

bool TButtonControl::Checked() const { return FState == cbChecked; }

void TButtonControl::SetAlignment(TLeftRight v) {
  if (v == FAlignment) return;
  FAlignment = v;
  RecreateWnd();
}

void TButtonControl::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  FWordWrap = v;
  RecreateWnd();
}

void TButtonControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  if (FAlignment == taLeftJustify) params.Style |= BS_LEFTTEXT;
  if (FWordWrap) params.Style |= BS_MULTILINE;
}

void TButtonControl::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessage(FHandle, BM_SETCHECK, FState, 0);
}

void TButtonControl::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGCHAR) {
    if (IsAccel(static_cast<char>(message.WParam)) && CanFocus()) {
      SetFocus();
      Perform(CN_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<intptr_t>(FHandle));
      message.Result = 1;
    }
    return;
  }
  TWinControl::Dispatch(message);
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {}

void TCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_3STATE;
}

void TCheckBox::SetState(TCheckBoxState state) {
  if (state == FState) return;
  FState = state;
  if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, state, 0);
  if (!ComponentState().Contains(csLoading)) Click();
}

void TCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked:
      SetState(FAllowGrayed ? cbGrayed : cbChecked);
      break;
    case cbChecked:
      SetState(cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbChecked);
      break;
  }
}

void TCheckBox::Dispatch(TMessage& message) {
  if (message.Msg == CN_COMMAND) {
    if (IsClicked(message)) Toggle();
    return;
  }
  TButtonControl::Dispatch(message);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::SetChecked(bool value) {
  if (value == Checked()) return;
  FState = value ? cbChecked : cbUnchecked;
  if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, FState, 0);
  if (!value) return;
  // The radio buttons on one parent form one group.
  for (int32_t i = 0; FParent && i < FParent->ControlCount(); ++i)
    if (auto* sibling = dynamic_cast<TRadioButton*>(FParent->Controls(i)); sibling && sibling != this)
      sibling->SetChecked(false);
  if (!ComponentState().Contains(csLoading)) Click();
}

void TRadioButton::Dispatch(TMessage& message) {
  if (message.Msg == CN_COMMAND) {
    if (IsClicked(message)) SetChecked(true);
    return;
  }
  TButtonControl::Dispatch(message);
}

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 105);
  SetParentColor(true);
}

void TGroupBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  params.Style |= static_cast<DWORD>(BS_GROUPBOX) | WS_CLIPCHILDREN;
}

void TGroupBox::AdjustClientRect(TRect& rect) {
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  rect.top += measure.Canvas()->TextHeight("0");
  InflateRect(&rect, -2, -2);
}

// ---- TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
  SetParentColor(true);
}

void TLabel::SetFocusControl(TWinControl* control) {
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = control;
  if (control) control->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TLabel::SetAlignment(TAlignment v) {
  FAlignment = v;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
  FLayout = v;
  Invalidate();
}

void TLabel::SetWordWrap(bool v) {
  FWordWrap = v;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool v) {
  FTransparent = v;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
  FShowAccelChar = v;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetAutoSize(bool value) {
  TGraphicControl::SetAutoSize(value);
  AdjustBounds();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

UINT TLabel::TextFormat() const {
  UINT format = DT_EXPANDTABS;
  if (FAlignment == taRightJustify) format |= DT_RIGHT;
  if (FAlignment == taCenter) format |= DT_CENTER;
  if (FWordWrap) format |= DT_WORDBREAK;
  if (!FShowAccelChar) format |= DT_NOPREFIX;
  return format;
}

void TLabel::DoDrawText(TRect& rect, UINT flags) {
  std::string text = Caption();
  // An empty caption, or one ending in a lone mark, still has the height of a line.
  if (text.empty() || (FShowAccelChar && text.back() == '&')) text += ' ';
  HDC dc = Canvas()->Handle();
  if (!(flags & DT_CALCRECT) && !Enabled()) {
    TRect shadow = rect;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text.c_str(), -1, &shadow, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  }
  DrawText(dc, text.c_str(), -1, &rect, flags);
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  SetBkMode(c->Handle(), TRANSPARENT);
  SetTextColor(c->Handle(), ColorToRGB(Font()->Color()));
  if (FLayout != tlTop) {
    TRect measured = r;
    DoDrawText(measured, TextFormat() | DT_CALCRECT);
    int32_t spare = r.bottom - measured.bottom;
    r.top += FLayout == tlBottom ? spare : spare / 2;
  }
  DoDrawText(r, TextFormat());
}

void TLabel::AdjustBounds() {
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  TBitmap measure;
  TCanvas* c = measure.Canvas();
  c->Font()->Assign(Font());
  TRect r = Rect(0, 0, FWordWrap ? Width() : 0, 0);
  std::string text = Caption();
  if (text.empty() || (FShowAccelChar && text.back() == '&')) text += ' ';
  DrawText(c->Handle(), text.c_str(), -1, &r, TextFormat() | DT_CALCRECT);
  // A right-aligned label grows to the left.
  int32_t left = FAlignment == taRightJustify && !FWordWrap ? Left() + Width() - r.right : Left();
  SetBounds(left, Top(), r.right, r.bottom);
}

void TLabel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_DIALOGCHAR:
      FocusByAccel(message, *this, FShowAccelChar, FFocusControl);
      return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TGraphicControl::Dispatch(message);
      AdjustBounds();
      return;
    default:
      TGraphicControl::Dispatch(message);
  }
}

// ---- TStaticText

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

void TStaticText::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "STATIC");
  if (FAlignment == taCenter) params.Style |= SS_CENTER;
  if (FAlignment == taRightJustify) params.Style |= SS_RIGHT;
  if (!FShowAccelChar) params.Style |= SS_NOPREFIX;
  if (FBorderStyle == sbsSingle) params.Style |= WS_BORDER;
  if (FBorderStyle == sbsSunken) params.Style |= SS_SUNKEN;
}

void TStaticText::SetAlignment(TAlignment v) {
  FAlignment = v;
  RecreateWnd();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle v) {
  FBorderStyle = v;
  RecreateWnd();
}

void TStaticText::SetShowAccelChar(bool v) {
  FShowAccelChar = v;
  RecreateWnd();
}

void TStaticText::SetFocusControl(TWinControl* control) {
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = control;
  if (control) control->FreeNotification(this);
}

void TStaticText::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TStaticText::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGCHAR) {
    FocusByAccel(message, *this, FShowAccelChar, FFocusControl);
    return;
  }
  TWinControl::Dispatch(message);
}

// ---- Published properties

const TPropertyTable& TButton::StaticProperties() {
  using C = TButton;
  static const TPropertyTable table = TPropertyTable(&TWinControl::StaticProperties())
                                          .Boolean<C>("Cancel", &C::Cancel, &C::SetCancel, false)
                                          .Boolean<C>("Default", &C::Default, &C::SetDefault, false)
                                          .Integer<C>("ModalResult", &C::ModalResult, &C::SetModalResult, 0);
  return table;
}

const TPropertyTable& TButtonControl::StaticProperties() {
  using C = TButtonControl;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TLeftRight>(v)); },
              {"taLeftJustify", "taRightJustify"}, taRightJustify)
          .Boolean<C>("Checked", &C::Checked, &C::SetChecked, false)
          .Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
  return table;
}

const TPropertyTable& TCheckBox::StaticProperties() {
  using C = TCheckBox;
  static const TPropertyTable table =
      TPropertyTable(&TButtonControl::StaticProperties())
          .Boolean<C>("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false)
          .Enum<C>(
              "State", &C::State, [](C& c, int v) { c.SetState(static_cast<TCheckBoxState>(v)); },
              {"cbUnchecked", "cbChecked", "cbGrayed"}, cbUnchecked);
  return table;
}

const TPropertyTable& TRadioButton::StaticProperties() { return TButtonControl::StaticProperties(); }

const TPropertyTable& TLabel::StaticProperties() {
  using C = TLabel;
  static const TPropertyTable table =
      TPropertyTable(&TGraphicControl::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .Reference<C, TWinControl>("FocusControl", &C::FocusControl, &C::SetFocusControl)
          .Enum<C>(
              "Layout", &C::Layout, [](C& c, int v) { c.SetLayout(static_cast<TTextLayout>(v)); },
              {"tlTop", "tlCenter", "tlBottom"}, tlTop)
          .Boolean<C>("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, true)
          .Boolean<C>("Transparent", &C::Transparent, &C::SetTransparent, false)
          .Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
  return table;
}

const TPropertyTable& TStaticText::StaticProperties() {
  using C = TStaticText;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TStaticBorderStyle>(v)); },
              {"sbsNone", "sbsSingle", "sbsSunken"}, sbsNone)
          .Reference<C, TWinControl>("FocusControl", &C::FocusControl, &C::SetFocusControl)
          .Boolean<C>("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, true);
  return table;
}

void RegisterStdCtrlsClasses() { RegisterClasses<TButton, TCheckBox, TRadioButton, TGroupBox, TLabel, TStaticText>(); }
