#include "skin/skDialogs.h"

#include <memory>

#include "skin/skSkinData.h"

void TskSkinOpenDialog::SetOption(TOpenOption option, bool on) {
  const TOpenOptions bit = OpenOptionBit(option);
  SetOptions(on ? Options() | bit : Options() & ~bit);
}

const TPropertyTable& TskSkinOpenDialog::StaticProperties() {
  using C = TskSkinOpenDialog;
  static const TPropertyTable table =
      TPropertyTable(&TOpenDialog::StaticProperties())
          .Boolean<C>("CheckFileExists", &C::CheckFileExists, &C::SetCheckFileExists, false)
          .Boolean<C>("OverwritePromt", &C::OverwritePromt, &C::SetOverwritePromt, false);
  return table;
}

namespace {

// The chooser's window: the skins by name; OK (or a double click) takes the selected one.
class TSelectSkinForm : public TCommonDialogForm {
 public:
  CLASS_INFO(TSelectSkinForm, TCommonDialogForm)
  explicit TSelectSkinForm(TComponent* owner) : TCommonDialogForm(owner, 300, 220) {
    FSkins = Add<TListBox>(8, 8, 192, 204);
    FSkins->OnDblClick = TNotifyEvent::Bind<&TSelectSkinForm::OkClick>(this);
    auto* ok = AddButton("OK", 208, 8, mrNone);
    ok->SetDefault(true);
    ok->OnClick = TNotifyEvent::Bind<&TSelectSkinForm::OkClick>(this);
    AddButton("Cancel", 208, 40, mrCancel)->SetCancel(true);
    SetActiveControl(FSkins);
  }

  void Start(TskCompressedSkinList* skinList, const std::string& title, int32_t currentIndex) {
    SetCaption(title);
    for (int32_t i = 0; skinList && i < skinList->Skins().Count(); ++i) {
      const TskSkinListItem* item = skinList->Skins().GetItem(i);
      FSkins->Items()->Add(item->Description.empty() ? item->Name : item->Description);
    }
    FSkins->SetItemIndex(currentIndex >= 0 && currentIndex < FSkins->Items()->Count() ? currentIndex : -1);
  }
  int32_t Chosen() { return FSkins->ItemIndex(); }

 private:
  // Without a selected skin there is nothing to choose: the chooser stays open.
  void OkClick(TObject*) {
    if (Chosen() >= 0) SetModalResult(mrOk);
  }

  TListBox* FSkins = nullptr;
};

}  // namespace

void TskSelectSkinDialog::SetSkinList(TskCompressedSkinList* value) { SetReference(FSkinList, value); }

void TskSelectSkinDialog::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FSkinList) FSkinList = nullptr;
}

bool TskSelectSkinDialog::Execute(int32_t currentIndex) {
  std::unique_ptr<TSelectSkinForm> form(TCustomForm::Create<TSelectSkinForm>(nullptr));
  form->Start(FSkinList, FTitle, currentIndex);
  if (form->ShowModal() != mrOk) return false;
  FSelectedSkinIndex = form->Chosen();
  return true;
}

const TPropertyTable& TskSelectSkinDialog::StaticProperties() {
  using C = TskSelectSkinDialog;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Reference<C, TskCompressedSkinList>("SkinList", &C::SkinList, &C::SetSkinList)
          .String<C>("Title", &C::Title, &C::SetTitle);
  return table;
}

void RegisterSkinDialogsClasses() { RegisterClasses<TskSkinOpenDialog, TskSkinSaveDialog, TskSelectSkinDialog>(); }
