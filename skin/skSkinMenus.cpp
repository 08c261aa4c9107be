#include "skin/skSkinMenus.h"

#include <utility>

#include "platform/classlib/Forms.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm.h"

// ---- TskSkinMainMenuBar

TskSkinMainMenuBar::TskSkinMainMenuBar(TComponent* owner) : TMenuBar(owner) {
  FDefItemFont.SetName("Arial");
  FDefItemFont.SetHeight(14);
  FDefItemFont.OnChange = TNotifyEvent::Bind<&TskSkinMainMenuBar::DefItemFontChanged>(this);
}

void TskSkinMainMenuBar::SetUseSkinFont(bool value) {
  FUseSkinFont = value;
  DefItemFontChanged(nullptr);
}

// Without a skin the bar always shows its default item font.
void TskSkinMainMenuBar::DefItemFontChanged(TObject*) {
  SetFont(&FDefItemFont);
  Invalidate();
}

const TPropertyTable& TskSkinMainMenuBar::StaticProperties() {
  using C = TskSkinMainMenuBar;
  static const TPropertyTable table = TPropertyTable(&TCustomControl::StaticProperties())
                                          .Reference<C, TMainMenu>("MainMenu", &C::MainMenu, &C::SetMainMenu)
                                          .String<C>("SkinDataName", &C::SkinDataName, &C::SkinDataName)
                                          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::SetUseSkinFont, true)
                                          .Object<C>("DefItemFont", [](C& c) { return c.DefItemFont(); });
  return table;
}

// ---- TskSkinPopupMenu

TskSkinPopupMenu::TskSkinPopupMenu(TComponent* owner) : TPopupMenu(owner) {}

TskSkinPopupMenu::~TskSkinPopupMenu() {
  SetSkinData(nullptr);
  SetComponentForm(nullptr);
}

void TskSkinPopupMenu::SetSkinData(TskSkinData* value) {
  if (FSkinData) FSkinData->RemoveFreeNotification(this);
  FSkinData = value;
  if (value) value->FreeNotification(this);
}

void TskSkinPopupMenu::SetComponentForm(TCustomForm* form) {
  if (FComponentForm) FComponentForm->RemoveFreeNotification(this);
  FComponentForm = form;
  if (form) form->FreeNotification(this);
}

void TskSkinPopupMenu::Notification(TComponent* component, TOperation operation) {
  TPopupMenu::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FComponentForm) FComponentForm = nullptr;
}

// The component form's skin component, else that of the owner when it is a form, else that of
// the owner's owner; one found through an MDI child's owner is the main form's.
TskSkinForm* TskSkinPopupMenu::FindSkinComponent() const {
  if (TskSkinForm* found = FindSkinForm(FComponentForm)) return found;
  auto* ownerForm = dynamic_cast<TCustomForm*>(Owner());
  if (ownerForm && ownerForm->FormStyle() == fsMDIChild && Application && Application->MainForm())
    return FindSkinForm(Application->MainForm());
  if (ownerForm) return FindSkinForm(ownerForm);
  return Owner() ? FindSkinForm(Owner()->Owner()) : nullptr;
}

void TskSkinPopupMenu::OpenAt(int x, int y) {
  ClosePopup();
  FPopupPoint = {x, y};
  // OnPopup has run already: the class library's popup would fire it a second time.
  TNotifyEvent onPopup = std::exchange(OnPopup, TNotifyEvent());
  TPopupMenu::Popup(x, y);
  OnPopup = onPopup;
}

void TskSkinPopupMenu::PopupForControlAt(TControl* control, int X, int Y) {
  if (OnPopup) OnPopup(this);
  if (!FindSkinComponent()) return;
  PopupComponent = control;
  OpenAt(X, Y);
}

void TskSkinPopupMenu::PopupForControl(TControl* control, const TRect& R, bool upward) {
  if (OnPopup) OnPopup(this);
  if (!FindSkinComponent()) return;
  PopupComponent = control;
  // Above the rectangle the items' height is not known before they open: one row an item.
  const int rows = Items()->Count() * kMenuRowHeight;
  OpenAt(R.left, upward ? R.top - rows : R.bottom);
}

void TskSkinPopupMenu::Popup(int x, int y) { PopupForControlAt(dynamic_cast<TControl*>(PopupComponent), x, y); }

const TPropertyTable& TskSkinPopupMenu::StaticProperties() {
  using C = TskSkinPopupMenu;
  static const TPropertyTable table = TPropertyTable(&TPopupMenu::StaticProperties())
                                          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData);
  return table;
}

void RegisterSkinMenuClasses() { RegisterClasses<TskSkinMainMenu, TskSkinMainMenuBar, TskSkinPopupMenu>(); }
