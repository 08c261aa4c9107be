/*
 * Does what the two views have in common over their windows, taking the message numbers from
 * FMessages so that one body serves both window classes. Dispatch is the way in: it keeps the
 * editing keys, turns clicks into control events, refreshes the colours and leaves other
 * notifications to CNNotify. Colours and picture lists set before the window exists are only kept,
 * and must be put to it once it is made.
 */
#include "platform/classlib/ComCtrls/ItemView.h"

#include "platform/user/CommCtrl.h"

namespace {

// CM_WANTSPECIALKEY of a view: Enter, Esc and Tab end a caption edit and never press the
// dialog's buttons.
bool KeepsEditKey(bool editing, TMessage& message) {
  if (!editing || (message.WParam != VK_RETURN && message.WParam != VK_ESCAPE && message.WParam != VK_TAB))
    return false;
  message.Result = 1;
  return true;
}

}  // namespace

// ---- TCustomItemView

bool TCustomItemView::IsEditing() { return HandleAllocated() && Send(FMessages.GetEditControl) != 0; }

void TCustomItemView::PutColours() {
  if (!HandleAllocated()) return;
  Send(FMessages.SetBkColor, 0, static_cast<LPARAM>(ColorToRGB(Color())));
  Send(FMessages.SetTextColor, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
}

void TCustomItemView::SetImageList(int32_t kind, TCustomImageList* value) {
  SetReference(FImageLists[kind], value);
  if (HandleAllocated())
    Send(FMessages.SetImageList, FMessages.ImageListKinds[kind],
         reinterpret_cast<LPARAM>(static_cast<HIMAGELIST>(value)));
}

void TCustomItemView::PutImageLists() {
  for (int32_t kind : {0, 1})
    Send(FMessages.SetImageList, FMessages.ImageListKinds[kind],
         reinterpret_cast<LPARAM>(static_cast<HIMAGELIST>(FImageLists[kind])));
}

void TCustomItemView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  // One list may serve as both kinds, so both slots are checked, with no early exit.
  for (int32_t kind : {0, 1})
    if (component == FImageLists[kind]) SetImageList(kind, nullptr);
}

void TCustomItemView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_WANTSPECIALKEY:
      if (!KeepsEditKey(IsEditing(), message)) TWinControl::Dispatch(message);
      return;
    case CN_NOTIFY: {
      const UINT code = reinterpret_cast<NMHDR*>(message.LParam)->code;
      if (code == NM_CLICK)
        Click();
      else if (code == NM_DBLCLK)
        DblClick();
      else
        CNNotify(message);
      return;
    }
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      // The base class takes the change first; the window is then given the resulting colours.
      TWinControl::Dispatch(message);
      PutColours();
      return;
    default:
      TWinControl::Dispatch(message);
  }
}
