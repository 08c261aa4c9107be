/*
 * Builds a menu bar, a popup menu and an image menu on the class library's own menu classes. A
 * popup request runs OnPopup, looks for a skin component and opens only if one is found; the popup
 * window's OnClosed then leads to MenuClosed, which messages the opener before and after the
 * chosen command. The image menu refills a plain popup from its entries at each opening and takes
 * the result in Closed. Both OnClosed handlers capture the menu object, so the destructors clear
 * them before the object goes.
 */
#include "skin/skSkinMenus.h"

#include <utility>

#include "platform/classlib/Forms.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm.h"

// ---- TskSkinMainMenuBar

TskSkinMainMenuBar::TskSkinMainMenuBar(TComponent* owner) : TMenuBar(owner) {
  FDefItemFont.SetName("Arial");
  FDefItemFont.SetHeight(14);
  // Bound after the name and height are set, so those two assignments do not run
  // DefItemFontChanged during construction.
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
  if (PopupWindow()) PopupWindow()->OnClosed = nullptr;
  // The null setters take this menu off the free notification lists of the opener, the skin data
  // and the form, which may all outlive it.
  SetOpener(nullptr);
  SetSkinData(nullptr);
  SetComponentForm(nullptr);
}

// Leaves the old object's notification list before joining the new one's, so that the object now
// held reports its end and Notification can clear the pointer. Null just detaches.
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

// Drops the pointers to a component that is going away. The checks are separate because one
// component may fill two roles, for instance a form that is both FComponentForm and FOpener.
void TskSkinPopupMenu::Notification(TComponent* component, TOperation operation) {
  TPopupMenu::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FComponentForm) FComponentForm = nullptr;
  if (component == FOpener) FOpener = nullptr;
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
  PopupWindow()->OnClosed = [this](TMenuItem* chosen) { MenuClosed(chosen); };
}

// OnPopup runs before the search, so a handler may still set the component form that
// FindSkinComponent starts from. Without a skin component nothing opens and the result is false,
// though OnPopup has run.
bool TskSkinPopupMenu::PopupForControlAt(TControl* control, int X, int Y) {
  if (OnPopup) OnPopup(this);
  if (!FindSkinComponent()) return false;
  PopupComponent = control;
  OpenAt(X, Y);
  // The opener changes only after OpenAt: should its ClosePopup end an earlier menu through
  // MenuClosed, the message still goes to the earlier opener.
  SetOpener(control);
  return true;
}

bool TskSkinPopupMenu::PopupForControl(TControl* control, const TRect& R, bool upward) {
  if (OnPopup) OnPopup(this);
  if (!FindSkinComponent()) return false;
  PopupComponent = control;
  // Above the rectangle the items' height is not known before they open: one row an item.
  const int rows = Items()->Count() * kMenuRowHeight;
  // With R.top 300 and 4 items the upward popup starts at 300 - 4 * kMenuRowHeight, so its last
  // row ends at the rectangle's top as long as each row has that height.
  OpenAt(R.left, upward ? R.top - rows : R.bottom);
  SetOpener(control);
  return true;
}

// A PopupComponent that is not a control casts to null: the menu can still open, but has no opener
// to tell.
void TskSkinPopupMenu::Popup(int x, int y) { PopupForControlAt(dynamic_cast<TControl*>(PopupComponent), x, y); }

const TPropertyTable& TskSkinPopupMenu::StaticProperties() {
  using C = TskSkinPopupMenu;
  static const TPropertyTable table = TPropertyTable(&TPopupMenu::StaticProperties())
                                          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData);
  return table;
}

// ---- TskSkinPopupMenu: telling the opener

void TskSkinPopupMenu::SetOpener(TControl* control) {
  if (FOpener == control) return;
  if (FOpener) FOpener->RemoveFreeNotification(this);
  FOpener = control;
  if (control) control->FreeNotification(this);
}

namespace {
// A windowed opener hears it sent, a windowless one by a direct call of its handler.
void TellOpener(TControl* opener, UINT msg) {
  if (auto* windowed = dynamic_cast<TWinControl*>(opener); windowed && windowed->HandleAllocated())
    SendMessage(windowed->Handle(), msg, 0, 0);
  else if (opener)
    opener->Perform(msg, 0, 0);
}
}  // namespace

void TskSkinPopupMenu::MenuClosed(TMenuItem* chosen) {
  TellOpener(FOpener, SKM_MENUCLOSED);
  // A null item means closed without a choice: the opener gets SKM_MENUCLOSED alone.
  if (!chosen) return;
  // The opener may go with the command: the free notification clears it.
  chosen->Click();
  TellOpener(FOpener, SKM_MENUCOMMANDDONE);
}

// ---- TskSkinImagesMenu

TskSkinImagesMenu::TskSkinImagesMenu(TComponent* owner) : TComponent(owner) {}

TskSkinImagesMenu::~TskSkinImagesMenu() {
  if (FPopup && FPopup->PopupWindow()) FPopup->PopupWindow()->OnClosed = nullptr;
  SetImages(nullptr);
}

void TskSkinImagesMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

const TskImagesMenuItem* TskSkinImagesMenu::GetSelectedItem() const {
  if (ItemIndex < 0 || ItemIndex >= static_cast<int32_t>(Items.size())) return nullptr;
  return &Items[static_cast<size_t>(ItemIndex)];
}

bool TskSkinImagesMenu::IsOpen() const {
  return FPopup && FPopup->PopupWindow() && FPopup->PopupWindow()->Visible();
}

bool TskSkinImagesMenu::PopupAtRect(const TRect& R) {
  if (IsOpen()) FPopup->ClosePopup();
  if (OnMenuPopup) OnMenuPopup(this);
  if (!FImages || FImages->Count() == 0) return false;
  FOldIndex = ItemIndex;
  if (!FPopup) FPopup = std::make_unique<TPopupMenu>(nullptr);
  FPopup->SetImages(FImages);
  FPopup->Items()->Clear();
  for (size_t i = 0; i < Items.size(); ++i) {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(Items[i].Caption);
    item->SetImageIndex(Items[i].ImageIndex);
    item->SetChecked(static_cast<int32_t>(i) == ItemIndex);
    // The entry's position travels in Tag, and Closed reads it back as the new ItemIndex.
    item->Tag = static_cast<intptr_t>(i);
    FPopup->Items()->Add(item);
  }
  FPopup->Popup(R.left, R.bottom);
  FPopup->PopupWindow()->OnClosed = [this](TMenuItem* chosen) { Closed(chosen); };
  return true;
}

// Both close events run whatever the outcome, and before ItemIndex is set, so their handlers still
// see the old selection. With ItemIndex 2 at opening, choosing entry 2 ends after OnItemClick;
// choosing 4 also runs SelectionChangedNotify and OnChange.
void TskSkinImagesMenu::Closed(TMenuItem* chosen) {
  const int32_t index = chosen ? static_cast<int32_t>(chosen->Tag) : -1;
  if (CloseNotify) CloseNotify(this);
  if (OnMenuClose) OnMenuClose(this);
  if (index < 0) return;
  ItemIndex = index;
  if (OnItemClick) OnItemClick(this);
  if (ItemIndex == FOldIndex) return;
  if (SelectionChangedNotify) SelectionChangedNotify(this);
  if (OnChange) OnChange(this);
}

void RegisterSkinMenuClasses() {
  RegisterClasses<TskSkinMainMenu, TskSkinMainMenuBar, TskSkinPopupMenu>();
}
