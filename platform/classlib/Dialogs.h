// Message dialogs of the class library: a text with the icon of its kind and a row of buttons,
// answered with the modal result of the button pressed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Controls.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
// A set of buttons: bit i = TMsgDlgBtn i.
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn b) { return 1u << b; }
constexpr TMsgDlgButtons mbYesNo = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | MsgDlgButton(mbCancel);
constexpr TMsgDlgButtons mbYesAllNoAllCancel = mbYesNoCancel | MsgDlgButton(mbYesToAll) | MsgDlgButton(mbNoToAll);
constexpr TMsgDlgButtons mbOKCancel = MsgDlgButton(mbOK) | MsgDlgButton(mbCancel);
constexpr TMsgDlgButtons mbAbortRetryIgnore = MsgDlgButton(mbAbort) | MsgDlgButton(mbRetry) | MsgDlgButton(mbIgnore);
constexpr TMsgDlgButtons mbAbortIgnore = MsgDlgButton(mbAbort) | MsgDlgButton(mbIgnore);

// Shows the message modally over the active window, its caption naming the kind ("Error"...,
// the application's title for mtCustom). Enter presses the default button (OK, else Yes,
// else Retry), Esc the cancelling one (Cancel, else No, else OK; none when the set has none of
// them). The help context is kept for a help system the program does not have.
int32_t MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpCtx);
