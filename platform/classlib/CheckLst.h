// The check list box: an owner-drawn list box with a check box before every item. A click on
// the box or Space toggles it (unless the item is disabled) and fires OnClickCheck.
#pragma once

#include <memory>
#include <vector>

#include "platform/classlib/StdCtrls.h"

class TCheckListBox : public TCustomListBox {
 public:
  CLASS_INFO(TCheckListBox, TCustomListBox)
  PUBLISHED_PROPERTIES()
  explicit TCheckListBox(TComponent* owner);

  bool Checked(int32_t index);
  void SetChecked(int32_t index, bool v);
  bool ItemEnabled(int32_t index);
  void SetItemEnabled(int32_t index, bool v);

  TNotifyEvent OnClickCheck;

 protected:
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void KeyPress(char& key) override;
  void DrawItem(int32_t index, TRect rect, TOwnerDrawState state) override;
  ULONG_PTR GetItemData(int32_t index) override;
  void SetItemData(int32_t index, ULONG_PTR data) override;
  void DeleteString(int32_t index) override;
  void ResetContent() override;
  virtual void ClickCheck();

 private:
  // What the list keeps with each item: the caller's object and the item's check state.
  struct TCheckItem {
    ULONG_PTR Data = 0;
    bool Checked = false;
    bool Enabled = true;
  };
  TCheckItem* Item(int32_t index, bool create);
  void Forget(TCheckItem* item);
  void Toggle(int32_t index);
  void DrawCheck(const TRect& box, bool checked, bool enabled);

  // Every item's state, owned here: the window only points to it and may go first.
  std::vector<std::unique_ptr<TCheckItem>> FStates;
};

void RegisterCheckLstClasses();
