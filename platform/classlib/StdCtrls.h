// The standard controls over the window manager's BUTTON and STATIC classes, and the label.
// TButton: Click on mouse, Space, its '&' accelerator, Enter when it is focused or is the
// Default button while no other button has the focus, and Esc when it is the Cancel button;
// its ModalResult closes a modal form. Check boxes and radio buttons keep their state in the
// window and fire OnClick whenever it changes; checking a radio button unchecks the radio
// buttons beside it on the same parent.
#pragma once

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Controls.h"

class TButton : public TWinControl {
 public:
  CLASS_INFO(TButton, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TButton(TComponent* owner);
  ~TButton() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool v);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  void Click() override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;

 private:
  // Enter reaches this button: it has the focus, or it is the default and no button has.
  bool Active() const;

  bool FDefault = false, FCancel = false;
  TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Left or right only (check boxes, radio buttons).
using TLeftRight = TAlignment;
enum TTextLayout { tlTop, tlCenter, tlBottom };

// What check boxes and radio buttons share: the check state kept by the window.
class TButtonControl : public TWinControl {
 public:
  CLASS_INFO(TButtonControl, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TButtonControl(TComponent* owner);
  virtual bool Checked() const;
  virtual void SetChecked(bool value) = 0;
  // Where the caption stands: taRightJustify (the default) puts it right of the box.
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  // The state the window is to show; kept here while there is no window.
  TCheckBoxState FState = cbUnchecked;

 private:
  TLeftRight FAlignment = taRightJustify;
  bool FWordWrap = false;
};

class TCheckBox : public TButtonControl {
 public:
  CLASS_INFO(TCheckBox, TButtonControl)
  PUBLISHED_PROPERTIES()
  explicit TCheckBox(TComponent* owner);
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState state);
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v) { FAllowGrayed = v; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  // A click moves unchecked → (grayed when allowed) → checked → unchecked.
  virtual void Toggle();

 private:
  bool FAllowGrayed = false;
};

class TRadioButton : public TButtonControl {
 public:
  CLASS_INFO(TRadioButton, TButtonControl)
  PUBLISHED_PROPERTIES()
  explicit TRadioButton(TComponent* owner);
  void SetChecked(bool value) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
};

// A frame with a caption that holds other controls (a BUTTON window of the group box kind).
class TGroupBox : public TWinControl {
 public:
  CLASS_INFO(TGroupBox, TWinControl)
  explicit TGroupBox(TComponent* owner);

 protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(TRect& rect) override;
};

// A caption drawn on its parent. '&' marks the letter that, with Alt, focuses FocusControl.
class TLabel : public TGraphicControl {
 public:
  CLASS_INFO(TLabel, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TLabel(TComponent* owner);

  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool v);
  void SetAutoSize(bool value) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 private:
  UINT TextFormat() const;
  // Draws (or with DT_CALCRECT measures) the caption in rect.
  void DoDrawText(TRect& rect, UINT flags);
  void AdjustBounds();

  TWinControl* FFocusControl = nullptr;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
};

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

// A caption in a window of the STATIC class.
class TStaticText : public TWinControl {
 public:
  CLASS_INFO(TStaticText, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TStaticText(TComponent* owner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TStaticBorderStyle v);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool v);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TAlignment FAlignment = taLeftJustify;
  TStaticBorderStyle FBorderStyle = sbsNone;
  TWinControl* FFocusControl = nullptr;
  bool FShowAccelChar = true;
};

void RegisterStdCtrlsClasses();
