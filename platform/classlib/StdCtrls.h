// The push button: Click on mouse, Space, its '&' accelerator, Enter when it is the Default
// button and Esc when it is the Cancel button; its ModalResult closes a modal form.
#pragma once

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Controls.h"

class TButton : public TCustomControl {
 public:
  CLASS_INFO(TButton, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TButton(TComponent* owner);
  ~TButton() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool v) { FDefault = v; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  void Click() override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& message) override;

 private:
  bool FDefault = false, FCancel = false;
  TModalResult FModalResult = mrNone;
};

void RegisterStdCtrlsClasses();
