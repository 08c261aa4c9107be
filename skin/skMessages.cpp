#include "skin/skMessages.h"

int32_t TskSkinMessage::MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                   int32_t helpContext) {
  return ::MessageDlg(message, type, buttons, helpContext);
}

void RegisterSkinMessageClasses() { RegisterClasses<TskSkinMessage>(); }
