#include "skin/skDialogs.h"

#include <algorithm>
#include <memory>

#include "platform/runtime/Exceptions.h"
#include "skin/skMessages.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm.h"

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

constexpr int32_t sPreviewCaption = 65203, sPreviewButton = 65204, sOkCaption = 65237, sCancelCaption = 65238;

TskSkinButton* AddDialogButton(TWinControl* parent, const std::string& caption, int32_t left, int32_t top) {
  auto* button = new TskSkinButton(parent);
  button->SetParent(parent);
  button->SetCaption(caption);
  button->SetDefaultHeight(25);
  button->SetBounds(left, top, 70, 25);
  return button;
}

}  // namespace

TskSelectSkinDlgForm::TskSelectSkinDlgForm(TComponent* owner, TskSkinData* ctrlSkinData, int32_t startIndex,
                                           TskCompressedSkinList* skinList)
    : TForm(owner), FSkinList(skinList) {
  SetPosition(poScreenCenter);
  SetBorderStyle(bsSingle);
  FSkinForm = new TskSkinForm(this);

  FPreviewForm = new TForm(this);
  FPreviewForm->SetParent(this);
  FPreviewForm->SetCaption(SkinText(ctrlSkinData, "MSG_PREVIEWSKIN", sPreviewCaption));
  FPreviewForm->SetEnabled(false);
  FPreviewForm->SetBorderIcons(0);
  FPreviewForm->SetBounds(0, 0, 220, 170);
  FPreviewSkinData = new TskSkinData(this);
  if (ctrlSkinData) FPreviewSkinData->SetResourceStrData(ctrlSkinData->ResourceStrData());
  FPreviewButton = new TskSkinButton(FPreviewForm);
  FPreviewButton->SetParent(FPreviewForm);
  FPreviewButton->SetBounds(20, 20, 100, FPreviewButton->Height());
  FPreviewButton->SetCaption(SkinText(ctrlSkinData, "MSG_PREVIEWBUTTON", sPreviewButton));
  FPreviewButton->SetSkinData(FPreviewSkinData);
  FPreviewSkinForm = new TskSkinForm(FPreviewForm);
  FPreviewSkinForm->SetSkinData(FPreviewSkinData);

  FOkButton = AddDialogButton(this, SkinText(ctrlSkinData, "MSG_BTN_OK", sOkCaption), 260, 200);
  FOkButton->SetDefault(true);
  FOkButton->SetCanFocused(true);
  FOkButton->OnClick = TNotifyEvent::Bind<&TskSelectSkinDlgForm::OkClick>(this);
  FCancelButton = AddDialogButton(this, SkinText(ctrlSkinData, "MSG_BTN_CANCEL", sCancelCaption), 340, 200);
  FCancelButton->SetCanFocused(true);
  FCancelButton->ModalResult = mrCancel;
  FCancelButton->Cancel = true;

  FListBox = new TskSkinListBox(this);
  FListBox->SetParent(this);
  FListBox->SetBounds(10, 10, 170, 170);
  FListBox->OnListBoxClick = TNotifyEvent::Bind<&TskSelectSkinDlgForm::ListBoxClick>(this);
  FListBox->OnListBoxDblClick = TNotifyEvent::Bind<&TskSelectSkinDlgForm::ListBoxDblClick>(this);
  for (int32_t i = 0; skinList && i < skinList->Skins().Count(); ++i) {
    const TskSkinListItem* item = skinList->Skins().GetItem(i);
    FListBox->Items()->Add(item->Description.empty() ? item->Name : item->Description);
  }
  const bool inList = skinList && startIndex >= 0 && startIndex < skinList->Skins().Count();
  FListBox->SetItemIndex(inList ? startIndex : -1);
  FPreviewSkinData->SetSkinIndex(startIndex);
  try {
    FPreviewSkinData->SetSkinList(skinList);
  } catch (const Exception&) {
    // The start skin is damaged: the preview stays plain until another is highlighted.
  }

  FPreviewForm->SetLeft(190);
  FPreviewForm->SetTop(10);
  FPreviewForm->SetVisible(true);
  SetActiveControl(FListBox->ListBox());
}

void TskSelectSkinDlgForm::ShowInPreview(int32_t index) {
  if (!FSkinList || index < 0 || index >= FSkinList->Skins().Count() || index == FPreviewSkinData->SkinIndex()) return;
  try {
    FPreviewSkinData->SetSkinIndex(index);
  } catch (const Exception&) {
    // A damaged skin: the preview shows the plain look; the caller finds the fault if it is chosen.
  }
}

void TskSelectSkinDlgForm::ListBoxClick(TObject*) { ShowInPreview(FListBox->ItemIndex()); }

void TskSelectSkinDlgForm::ListBoxDblClick(TObject* sender) {
  ShowInPreview(FListBox->ItemIndex());
  OkClick(sender);
}

// OK takes only a skin of the list; with none highlighted the chooser stays open.
void TskSelectSkinDlgForm::OkClick(TObject*) {
  const int32_t index = FPreviewSkinData->SkinIndex();
  if (FSkinList && index >= 0 && index < FSkinList->Skins().Count()) SetModalResult(mrOk);
}

TskSelectSkinDialog::TskSelectSkinDialog(TComponent* owner) : TComponent(owner) {
  FDefaultFont.SetName("Arial");
  FDefaultFont.SetHeight(14);
}

void TskSelectSkinDialog::SetSkinList(TskCompressedSkinList* value) { SetReference(FSkinList, value); }

void TskSelectSkinDialog::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSkinList) FSkinList = nullptr;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FCtrlSkinData) FCtrlSkinData = nullptr;
}

bool TskSelectSkinDialog::Execute(int32_t currentIndex) {
  if (!FSkinList) return false;
  auto form = std::make_unique<TskSelectSkinDlgForm>(Application, FCtrlSkinData, currentIndex, FSkinList);
  form->InitializeForm();
  FForm = form.get();
  struct TClear {
    TskSelectSkinDlgForm*& Form;
    ~TClear() { Form = nullptr; }
  } clear{FForm};
  form->SetCaption(FTitle);
  TskSkinForm* skinForm = form->SkinForm();
  skinForm->SetBorderIcons(0);
  skinForm->SetSkinData(FSkinData);
  skinForm->SetMenusSkinData(FCtrlSkinData);
  skinForm->SetAlphaBlend(AlphaBlend);
  skinForm->AlphaBlendAnimation = AlphaBlendAnimation;
  skinForm->SetAlphaBlendValue(AlphaBlendValue);
  for (TskSkinButton* button : {form->OkButton(), form->CancelButton()}) {
    button->SetDefaultFont(&FDefaultFont);
    button->SetSkinData(FCtrlSkinData);
  }
  form->ListBox()->SetDefaultFont(&FDefaultFont);
  form->ListBox()->SetSkinData(FCtrlSkinData);
  const bool skinned = FSkinData && !FSkinData->SkinEmpty;
  form->SetClientWidth(skinned ? std::max(skinForm->MinFormWidth(), 420) : 420);
  form->SetClientHeight(skinned ? std::max(skinForm->MinFormHeight(), 240) : 240);
  FSelectedSkinIndex = -1;
  if (form->ShowModal() != mrOk) return false;
  FSelectedSkinIndex = form->PreviewSkinData()->SkinIndex();
  return true;
}

const TPropertyTable& TskSelectSkinDialog::StaticProperties() {
  using C = TskSelectSkinDialog;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Reference<C, TskCompressedSkinList>("SkinList", &C::SkinList, &C::SetSkinList)
          .Reference<C, TskSkinData>("CtrlSkinData", &C::CtrlSkinData, &C::SetCtrlSkinData)
          .Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); })
          .String<C>("Title", &C::Title, &C::SetTitle)
          .Boolean<C>("AlphaBlend", &C::AlphaBlend, &C::AlphaBlend, false)
          .Integer<C>("AlphaBlendValue", &C::AlphaBlendValue, &C::AlphaBlendValue, 200)
          .Boolean<C>("AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation, false);
  return table;
}

void RegisterSkinDialogsClasses() { RegisterClasses<TskSkinOpenDialog, TskSkinSaveDialog, TskSelectSkinDialog>(); }
