/*
 * Puts a procedure of its own in front of the form's window procedure, so that skin announcements
 * reach the controls on the form. The constructor saves the form's procedure, FormWndProc acts on
 * two skin messages and then calls the saved one, and the destructor puts it back. The two skin
 * data references are watched through free notifications, which clear them when the data goes.
 */
#include "skin/skSkinForm.h"

#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"

TskSkinForm::TskSkinForm(TComponent* owner) : TComponent(owner) {
  FDefMenuItemFont.SetName("Arial");
  FDefMenuItemFont.SetHeight(14);
  if (auto* form = dynamic_cast<TCustomForm*>(owner); form && !form->ComponentState().Contains(csDesigning)) {
    FForm = form;
    // Saved before the replacement below, because FormWndProc ends by calling it.
    FFormWndProc = form->WindowProc;
    form->WindowProc = TControl::TWndMethod::Bind<&TskSkinForm::FormWndProc>(this);
  }
}

TskSkinForm::~TskSkinForm() {
  // A form being destroyed frees its components last, when its own parts are already gone.
  if (FForm && !FForm->ComponentState().Contains(csDestroying)) FForm->WindowProc = FFormWndProc;
  SetSkinData(nullptr);
  SetMenusSkinData(nullptr);
}

void TskSkinForm::FormWndProc(TMessage& message) {
  auto* announcing = reinterpret_cast<TskSkinData*>(message.WParam);
  auto* form = static_cast<TWinControl*>(FForm);
  switch (message.Msg) {
    case SKM_SKINCHANGING:
      // A change of some other skin data is ignored here; only the data this form uses makes its
      // controls let go.
      if (announcing && announcing == FSkinData) PrepareControlsSkinChange(form, announcing);
      break;
    case SKM_SKINLOADED:
      ApplyControlsSkinChange(form, announcing);
      break;
    default:
      break;
  }
  // Both skin messages go on to the form as well, after the controls were handled.
  FFormWndProc(message);
}

void TskSkinForm::SetSkinData(TskSkinData* value) {
  if (FSkinData) FSkinData->RemoveFreeNotification(this);
  FSkinData = value;
  if (value) value->FreeNotification(this);
}

void TskSkinForm::SetMenusSkinData(TskSkinData* value) {
  if (FMenusSkinData) FMenusSkinData->RemoveFreeNotification(this);
  FMenusSkinData = value;
  if (value) value->FreeNotification(this);
}

void TskSkinForm::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FMenusSkinData) FMenusSkinData = nullptr;
}

TskSkinForm* FindSkinForm(const TComponent* form) {
  // A null form ends the loop at once and gives null.
  for (int32_t i = 0; form && i < form->ComponentCount(); ++i)
    if (auto* skinForm = dynamic_cast<TskSkinForm*>(form->Components(i))) return skinForm;
  return nullptr;
}

const TPropertyTable& TskSkinForm::StaticProperties() {
  using C = TskSkinForm;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Reference<C, TskSkinData>("MenusSkinData", &C::MenusSkinData, &C::SetMenusSkinData)
          .Boolean<C>("UseSkinFontInMenu", &C::UseSkinFontInMenu, &C::SetUseSkinFontInMenu, true)
          .Object<C>("DefMenuItemFont", [](C& c) { return c.GetDefMenuItemFont(); })
          .Boolean<C>("MaximizeOnFullScreen", &C::MaximizeOnFullScreen, &C::MaximizeOnFullScreen, false);
  return table;
}

// Makes the class known to streaming by its name.
void RegisterSkinFormClasses() { RegisterClasses<TskSkinForm>(); }
