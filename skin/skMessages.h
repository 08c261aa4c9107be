// The skinned message box component through which the program shows every error and notice.
// For now it shows the class library's message box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Dialogs.h"

class TskSkinMessage : public TComponent {
 public:
  CLASS_INFO(TskSkinMessage, TComponent)
  using TComponent::TComponent;

  // Shows the message modally and answers the modal result of the button pressed.
  virtual int32_t MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext);
};

void RegisterSkinMessageClasses();
