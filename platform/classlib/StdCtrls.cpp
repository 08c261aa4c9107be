#include "platform/classlib/StdCtrls.h"

#include "platform/classlib/Forms.h"

TButton::TButton(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  SetColor(clBtnFace);
}

TButton::~TButton() = default;

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(); form && FModalResult != mrNone) form->SetModalResult(FModalResult);
  TCustomControl::Click();
}

void TButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_DIALOGKEY:
      if (((message.WParam == VK_RETURN && FDefault) || (message.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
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
    case WM_KEYUP:
      if (message.WParam == VK_SPACE) Click();
      TCustomControl::Dispatch(message);
      return;
    default:
      TCustomControl::Dispatch(message);
  }
}

void TButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  c->Pen()->SetColor(FDefault || Focused() ? clWindowFrame : clBtnShadow);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(r);
  std::string text = StripHotkey(Caption());
  c->Font()->SetColor(Enabled() ? clBtnText : clGrayText);
  c->TextOut((r.right - c->TextWidth(text)) / 2, (r.bottom - c->TextHeight(text)) / 2, text);
}

const TPropertyTable& TButton::StaticProperties() {
  using C = TButton;
  static const TPropertyTable table = TPropertyTable(&TWinControl::StaticProperties())
                                          .Boolean<C>("Cancel", &C::Cancel, &C::SetCancel, false)
                                          .Boolean<C>("Default", &C::Default, &C::SetDefault, false)
                                          .Integer<C>("ModalResult", &C::ModalResult, &C::SetModalResult, 0);
  return table;
}

void RegisterStdCtrlsClasses() { RegisterClasses<TButton>(); }
