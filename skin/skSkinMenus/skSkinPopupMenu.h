// The skinned popup menu component: it opens its items through the menu engine of its form's
// skin component.
#pragma once

#include "platform/classlib/Menus.h"
#include "skin/skSkinData.h"

class TskSkinForm;
class TskSkinMenu;

class TskSkinPopupMenu : public TPopupMenu {
 public:
  CLASS_INFO(TskSkinPopupMenu, TPopupMenu)
  PUBLISHED_PROPERTIES()
  explicit TskSkinPopupMenu(TComponent* owner);
  ~TskSkinPopupMenu() override;

  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value);
  // The form whose skin component opens the menu.
  TCustomForm* ComponentForm() const { return FComponentForm; }
  void SetComponentForm(TCustomForm* form);
  // The screen point the menu last opened at; (-1, -1) before it ever opened.
  TPoint PopupPoint() const { return FPopupPoint; }
  // Fired once when the menu that this popup opened ends.
  TNotifyEvent OnMenuClose;

  // Each fires OnPopup, then opens the items through the skin component's engine; they answer
  // whether a menu opened (no skin component, or no items: none).
  void Popup(int x, int y) override;
  bool PopupAtRect(const TRect& R, bool upward);
  bool PopupForControl(TControl* control, const TRect& R, bool upward);
  bool PopupForControlAt(TControl* control, int X, int Y);
  // The engine that showed the last popup (nullptr before one).
  TskSkinMenu* Engine() const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TskSkinForm* FindSkinComponent() const;
  bool Open(TControl* opener, const TRect& r, bool upward, bool needSkin);
  TskSkinData* FSkinData = nullptr;
  TCustomForm* FComponentForm = nullptr;
  TPoint FPopupPoint{-1, -1};
  TskSkinForm* FLastForm = nullptr;
};
