// What the list view and the tree view share over their windows.
#pragma once

#include <cstdint>

#include "platform/classlib/Controls.h"
#include "platform/classlib/ImgList.h"

// The window messages by which a view's window answers the questions both views ask, and the
// kinds of picture list (the message's WPARAM) of the view's two lists.
struct TItemViewMessages {
  UINT GetEditControl, SetBkColor, SetTextColor, SetImageList;
  WPARAM ImageListKinds[2];
};

// What the list view and the tree view share: a caption edited in place keeps Enter, Esc and Tab
// from the dialog, colour and font changes reach the window, and the window's click and double
// click are the control's; the two picture lists reach the window and are let go when freed.
class TCustomItemView : public TWinControl {
 public:
  CLASS_INFO(TCustomItemView, TWinControl)
  TCustomItemView(TComponent* owner, TItemViewMessages messages) : TWinControl(owner), FMessages(messages) {}
  // Unless set (before the window is made), F2 and a slow second click edit a caption in place.
  bool ReadOnly = false;
  // Whether a caption is being edited.
  bool IsEditing();

 protected:
  void Dispatch(TMessage& message) override;
  // The window's notifications other than a click and a double click.
  virtual void CNNotify(TMessage& message) = 0;
  // Gives the window the control's colour and its font's colour.
  void PutColours();
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(Handle(), msg, wParam, lParam); }
  // The picture list of a kind (0 or 1, in the order of ImageListKinds).
  TCustomImageList* ImageList(int32_t kind) const { return FImageLists[kind]; }
  void SetImageList(int32_t kind, TCustomImageList* value);
  // Gives the window both picture lists.
  void PutImageLists();
  // Lets go of a picture list being freed.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TItemViewMessages FMessages;
  TCustomImageList* FImageLists[2] = {};
};
