/*
 * Turns a message request into a call of ShowMessageBox: a set of button bits becomes a row of
 * captions and results, and the kind of message becomes an icon and a caption. MessageDlg first
 * tidies the set, then picks the Enter and Esc buttons, then walks the button values in order to
 * build the row. The lookup tables are indexed by enum value, so they and the enums must change
 * together.
 */
#include "platform/classlib/Dialogs.h"

#include "platform/classlib/Forms.h"
#include "platform/user/StdControls.h"

namespace {

struct TButtonInfo {
  const char* Caption;
  TModalResult Result;
};

// In the order the buttons stand, left to right.
const TButtonInfo& InfoOf(TMsgDlgBtn b) {
  static const TButtonInfo infos[] = {
      {"&Yes", mrYes},
      {"&No", mrNo},
      {"OK", mrOk},
      {"Cancel", mrCancel},
      {"&Abort", mrAbort},
      {"&Retry", mrRetry},
      {"&Ignore", mrIgnore},
      {"&All", mrAll},
      {"N&o to All", mrNoToAll},
      {"Yes to &All", mrYesToAll},
      {"&Help", mrNone},
  };
  return infos[b];
}

TMessageIcon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return TMessageIcon::Warning;
    case mtError:
      return TMessageIcon::Error;
    case mtInformation:
      return TMessageIcon::Information;
    case mtConfirmation:
      return TMessageIcon::Question;
    default:
      return TMessageIcon::None;
  }
}

std::string CaptionOf(TMsgDlgType type) {
  static const char* const captions[] = {"Warning", "Error", "Information", "Confirmation"};
  // mtCustom comes after the last entry of captions, so it is turned away before the table is
  // indexed.
  if (type != mtCustom) return captions[type];
  return Application ? Application->Title() : std::string();
}

bool Has(TMsgDlgButtons set, TMsgDlgBtn b) { return (set & MsgDlgButton(b)) != 0; }

}  // namespace

int32_t MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t) {
  // Help has nothing to show here, so it is left out of the row.
  buttons &= ~MsgDlgButton(mbHelp);
  if (!buttons) buttons = MsgDlgButton(mbOK);
  // mbRetry is the fallback even when the set lacks it: no button then matches in the loop and
  // defaultIndex stays 0, the leftmost one. mbAbortIgnore thus defaults to Abort.
  TMsgDlgBtn defaultButton = Has(buttons, mbOK) ? mbOK : Has(buttons, mbYes) ? mbYes : mbRetry;
  TMsgDlgBtn cancelButton = Has(buttons, mbCancel) ? mbCancel : Has(buttons, mbNo) ? mbNo : mbOK;
  std::vector<TMessageBoxButton> row;
  size_t defaultIndex = 0;
  int cancelId = 0;
  for (int b = mbYes; b < mbHelp; ++b) {
    auto button = static_cast<TMsgDlgBtn>(b);
    if (!Has(buttons, button)) continue;
    if (button == defaultButton) defaultIndex = row.size();
    if (button == cancelButton) cancelId = InfoOf(button).Result;
    row.push_back({InfoOf(button).Result, InfoOf(button).Caption});
  }
  return ShowMessageBox(GetActiveWindow(), msg, CaptionOf(type), IconOf(type), row, defaultIndex, cancelId);
}
