/*
 * Builds modal message boxes drawn with a skin and returns the button that closed them.
 * TskSkinMessage::MessageDlg hands its settings to BuildMessageForm, which creates the label
 * first, then measures it, then derives the window size and finally the button places. The layout
 * functions are plain arithmetic on sizes and button sets, so they need no window. Texts come from
 * the control skin's string table when it has one, else from the program's string resources. The
 * "show again" setting goes into the check box inverted when the form is built and is read back
 * inverted when the dialog ends.
 */
#include "skin/skMessages.h"

#include <algorithm>
#include <memory>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/runtime/Resources.h"
#include "platform/user/User.h"
#include "skin/skSkinCtrls/skSkinButton.h"
#include "skin/skSkinCtrls/skSkinCheckRadioBox.h"
#include "skin/skSkinCtrls/skSkinLabel.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm/skSkinForm.h"

namespace {

constexpr int32_t kButtonWidth = 70, kButtonGap = 10, kDefaultButtonHeight = 25;
// The label starts at 50 because the icon occupies 5 to 37, which leaves a gap of 13 between them.
constexpr int32_t kLabelLeft = 50, kLabelTop = 15;
// mbHelp must stay the highest button kind: this count sizes the table and bounds the loops over
// button sets.
constexpr int kButtonKinds = mbHelp + 1;

// What one button kind needs: its component name, the two sources of its caption and the modal
// result it gives.
struct TButtonKind {
  const char* Name;
  int32_t Caption;  // string number of the program's caption
  const char* Key;  // the skin's text
  int32_t Result;
};
// Indexed directly by TMsgDlgBtn, so the rows must keep the order of that enumeration. Help
// carries 0 instead of an mr value and gets a click handler in BuildMessageForm.
const TButtonKind kButtonKindTable[kButtonKinds] = {
    {"Yes", 65235, "MSG_BTN_YES", mrYes},
    {"No", 65236, "MSG_BTN_NO", mrNo},
    {"OK", 65237, "MSG_BTN_OK", mrOk},
    {"Cancel", 65238, "MSG_BTN_CANCEL", mrCancel},
    {"Abort", 65239, "MSG_BTN_ABORT", mrAbort},
    {"Retry", 65240, "MSG_BTN_RETRY", mrRetry},
    {"Ignore", 65241, "MSG_BTN_IGNORE", mrIgnore},
    {"All", 65242, "MSG_BTN_ALL", mrAll},
    {"NoToAll", 65243, "MSG_BTN_NOTOALL", mrNoToAll},
    {"YesToAll", 65244, "MSG_BTN_YESTOALL", mrYesToAll},
    {"Help", 65245, "MSG_BTN_HELP", 0},
};

// Title sources and system icon of one message type.
struct TDialogType {
  int32_t Caption;
  const char* Key;
  const char* Icon;
};
// Indexed directly by TMsgDlgType, so the order matters. The last row serves mtCustom: its null
// icon leaves the image empty, and its caption is not looked up because MessageDialogCaption
// returns earlier.
const TDialogType kDialogTypeTable[] = {
    {65230, "MSG_CAP_WARNING", IDI_EXCLAMATION},
    {65231, "MSG_CAP_ERROR", IDI_HAND},
    {65200, "MSG_CAP_INFORMATION", IDI_ASTERISK},
    {65201, "MSG_CAP_CONFIRM", IDI_QUESTION},
    {0, "", nullptr},
};
constexpr int32_t sShowAgainFlag = 65202;

// A button set holds one bit per kind, at the position of the kind's enumeration value.
bool Has(TMsgDlgButtons buttons, int kind) { return (buttons & (1u << kind)) != 0; }

int32_t ButtonCount(TMsgDlgButtons buttons) {
  int32_t count = 0;
  for (int kind = 0; kind < kButtonKinds; ++kind) count += Has(buttons, kind);
  return count;
}

int32_t ButtonRowWidth(TMsgDlgButtons buttons) {
  const int32_t count = ButtonCount(buttons);
  // Gaps lie only between buttons, so three buttons take 3 * 70 + 2 * 10 = 230. The empty set is
  // handled apart, as the formula would give -10 for it.
  return count == 0 ? 0 : count * kButtonWidth + (count - 1) * kButtonGap;
}

// The height of the skin's button description, else the plain one.
int32_t ButtonHeight(TskSkinData* ctrlSkinData, const std::string& buttonSkinDataName) {
  if (!ctrlSkinData || ctrlSkinData->SkinEmpty) return kDefaultButtonHeight;
  const int32_t index = ctrlSkinData->IndexOfControl(buttonSkinDataName);
  if (index < 0) return kDefaultButtonHeight;
  // The name may belong to a description of another control type; the cast then gives null and the
  // plain height is used.
  auto* button = dynamic_cast<TskDataSkinButtonControl*>(ctrlSkinData->SkinControls[static_cast<size_t>(index)].get());
  return button ? button->SkinRect.bottom - button->SkinRect.top : kDefaultButtonHeight;
}

}  // namespace

// ---- layout --------------------------------------------------------------------------------

TskMessageBoxSize MessageBoxSize(int32_t labelWidth, int32_t labelHeight, int32_t buttonHeight, TMsgDlgButtons buttons,
                                 int32_t checkTextWidth) {
  // A negative checkTextWidth means there is no check box; 0 or more reserves room for one.
  // Example: a label 200 by 14, buttons 25 high, Yes and No give a client height of 25 + 14 + 50 =
  // 89 and a width of max(150, 50 + 200) + 40 = 290.
  TskMessageBoxSize size;
  // Centres the 32-pixel icon on the label's middle, but not above 10. A label 14 high would give
  // 15 + 7 - 16 = 6, so 10 is used; one 60 high gives 29.
  const int32_t iconTop = std::max(kLabelTop + labelHeight / 2 - 16, 10);
  size.Icon = TRect{5, iconTop, 5 + 32, iconTop + 32};
  size.ClientHeight = buttonHeight + labelHeight + 50;
  size.ClientWidth = std::max(ButtonRowWidth(buttons), kLabelLeft + labelWidth) + 40;
  if (checkTextWidth >= 0) {
    size.ClientHeight += 40;
    size.ClientWidth = std::max(size.ClientWidth, checkTextWidth + 60);
    // Puts the 30-pixel box 10 above the button row, which itself ends 10 above the bottom edge.
    // With the 89 of the example grown to 129, the box spans 54 to 84 and the buttons start at 94.
    const int32_t top = size.ClientHeight - buttonHeight - 50;
    // The right edge is checkTextWidth + 60, the same amount the client width was just raised to
    // at least, so the box fits inside the window.
    size.CheckBox = TRect{5, top, 5 + checkTextWidth + 55, top + 30};
  }
  return size;
}

TMsgDlgBtn MessageDefaultKind(TMsgDlgButtons buttons) {
  // OK wins over Yes, and Retry is the last resort even if the set lacks it; in that case no
  // button matches and none becomes the default.
  return Has(buttons, mbOK) ? mbOK : Has(buttons, mbYes) ? mbYes : mbRetry;
}

TMsgDlgBtn MessageCancelKind(TMsgDlgButtons buttons) {
  // Cancel wins over No, then OK. For a box with just OK this is also the default kind, so that
  // one button takes both roles; for Yes and No the roles are split.
  return Has(buttons, mbCancel) ? mbCancel : Has(buttons, mbNo) ? mbNo : mbOK;
}

std::vector<TskMessageButtonPlace> MessageButtonPlaces(int32_t clientWidth, int32_t clientHeight, int32_t buttonHeight,
                                                       TMsgDlgButtons buttons) {
  std::vector<TskMessageButtonPlace> places;
  // Centres the row in the client width actually passed in. For 290 and two buttons the row is 150
  // wide, so they start at 70 and 150.
  int32_t x = (clientWidth - ButtonRowWidth(buttons)) / 2;
  const int32_t y = clientHeight - buttonHeight - 10;
  // Buttons run from left to right in the order of their enumeration values, whatever order the
  // caller combined them in.
  for (int kind = 0; kind < kButtonKinds; ++kind) {
    if (!Has(buttons, kind)) continue;
    places.push_back({static_cast<TMsgDlgBtn>(kind), TRect{x, y, x + kButtonWidth, y + buttonHeight}});
    x += kButtonWidth + kButtonGap;
  }
  return places;
}

// ---- texts ---------------------------------------------------------------------------------

std::string SkinText(TskSkinData* skinData, const std::string& key, int32_t fallbackIdent) {
  // With a string table present its answer is returned as it is; the program's string is used only
  // when there is no skin data or no table.
  if (skinData && skinData->ResourceStrData()) return skinData->ResourceStrData()->GetResStr(key);
  return LoadStr(fallbackIdent);
}

std::string MessageButtonCaption(TMsgDlgBtn kind, TskSkinData* skinData) {
  const TButtonKind& k = kButtonKindTable[kind];
  return SkinText(skinData, k.Key, k.Caption);
}

std::string MessageDialogCaption(TMsgDlgType type, TskSkinData* skinData) {
  // Custom messages have no title of their own; BuildMessageForm shows the application's title for
  // them.
  if (type == mtCustom) return std::string();
  const TDialogType& t = kDialogTypeTable[type];
  return SkinText(skinData, t.Key, t.Caption);
}

// These two index the table without a check, so kind must be a real button kind, not a set of
// bits.
const char* MessageButtonName(TMsgDlgBtn kind) { return kButtonKindTable[kind].Name; }
int32_t MessageButtonResult(TMsgDlgBtn kind) { return kButtonKindTable[kind].Result; }

// ---- the form ------------------------------------------------------------------------------

TskMessageForm::TskMessageForm(TComponent* owner, int32_t X, int32_t Y) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetKeyPreview(true);
  // An X below -10000 asks for a centred window, and Y is then ignored. MessageDlg passes -10001
  // for this; ordinary negative positions, as on a monitor to the left, still work.
  if (X < -10000) {
    SetPosition(poScreenCenter);
  } else {
    SetLeft(X);
    SetTop(Y);
  }
  FSkinForm = new TskSkinForm(this);
  FSkinForm->SetBorderIcons(0);
}

// Returns a complete but not yet shown form, which the caller must delete. Until the release at
// the end a unique_ptr holds it, so an exception on the way frees the form together with the
// controls it owns.
TskMessageForm* BuildMessageForm(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                 TskSkinData* skinData, TskSkinData* ctrlSkinData,
                                 const std::string& buttonSkinDataName, const std::string& messageLabelSkinDataName,
                                 TFont* defaultFont, TFont* defaultButtonFont, bool useSkinFont, bool alphaBlend,
                                 bool alphaBlendAnimation, uint8_t alphaBlendValue, bool showAgainFlag,
                                 bool showAgainFlagValue, int32_t X, int32_t Y) {
  auto form = std::make_unique<TskMessageForm>(Application, X, Y);
  form->InitializeForm();
  TskSkinForm* skinForm = form->FSkinForm;
  skinForm->SetSkinData(skinData);
  skinForm->SetMenusSkinData(ctrlSkinData);
  skinForm->SetAlphaBlend(alphaBlend);
  skinForm->AlphaBlendAnimation = alphaBlendAnimation;
  skinForm->SetAlphaBlendValue(alphaBlendValue);

  const int32_t buttonHeight = ButtonHeight(ctrlSkinData, buttonSkinDataName);
  form->SetCaption(type == mtCustom ? Application->Title() : MessageDialogCaption(type, ctrlSkinData));

  auto* label = new TskSkinStdLabel(form.get());
  form->FMessageLabel = label;
  label->Font()->Assign(defaultFont);
  label->SetDefaultFont(defaultFont);
  label->UseSkinFont = useSkinFont;
  label->SkinDataName = messageLabelSkinDataName;
  label->SetSkinData(ctrlSkinData);
  label->SetName("Message");
  label->SetParent(form.get());
  // Auto-size and the caption have to be set before MessageBoxSize is called below, since the
  // label's resulting width and height decide the window's size.
  label->SetAutoSize(true);
  label->SetCaption(message);
  label->SetLeft(kLabelLeft);
  label->SetTop(kLabelTop);

  // Stays -1 without a check box, which tells MessageBoxSize to reserve no room.
  int32_t checkTextWidth = -1;
  std::string checkCaption;
  TskSkinCheckRadioBox* checkBox = nullptr;
  if (showAgainFlag) {
    checkBox = new TskSkinCheckRadioBox(form.get());
    form->FCheckBox = checkBox;
    checkBox->SetName("checkbox");
    checkBox->SetDefaultHeight(30);
    // The box shows the opposite of the flag: a flag of false starts ticked. MessageDlg inverts it
    // again when reading back, so both places must change together.
    checkBox->SetChecked(!showAgainFlagValue);
    checkBox->SetParent(form.get());
    checkBox->SetDefaultFont(defaultFont);
    checkBox->UseSkinFont = useSkinFont;
    checkBox->SetSkinData(ctrlSkinData);
    checkCaption = ctrlSkinData && ctrlSkinData->ResourceStrData()
                       ? ctrlSkinData->ResourceStrData()->GetResStr("MSG_CAP_SHOWFLAG")
                       : std::string();
    // Unlike the captions that go through SkinText, an empty skin text also falls back to the
    // program's string here.
    if (checkCaption.empty()) checkCaption = LoadStr(sShowAgainFlag);
    // Measured on a bitmap: the form has no window yet.
    TBitmap measure;
    TCanvas* canvas = measure.Canvas();
    canvas->Font()->Assign(defaultFont);
    if (auto* description = dynamic_cast<TskDataSkinCheckRadioControl*>(
            checkBox->SkinIndex() >= 0 && ctrlSkinData
                ? ctrlSkinData->SkinControls[static_cast<size_t>(checkBox->SkinIndex())].get()
                : nullptr);
        description && useSkinFont) {
      // The skin's font replaces the default one for measuring only when the check box uses skin
      // fonts, so the width fits the text as drawn.
      canvas->Font()->SetName(description->FontName);
      canvas->Font()->SetHeight(description->FontHeight);
    }
    checkTextWidth = canvas->TextWidth(checkCaption);
  }

  const TskMessageBoxSize size = MessageBoxSize(label->Width(), label->Height(), buttonHeight, buttons, checkTextWidth);
  auto* image = new TImage(form.get());
  image->SetName("Image");
  image->SetParent(form.get());
  if (const char* icon = kDialogTypeTable[type].Icon) {
    TIcon picture;
    // A null instance selects the system's predefined icons rather than the program's resources.
    picture.SetHandle(LoadIcon(nullptr, icon));
    image->Picture()->SetGraphic(&picture);
  }
  image->SetBounds(size.Icon.left, size.Icon.top, 32, 32);
  form->SetClientHeight(size.ClientHeight);
  form->SetClientWidth(size.ClientWidth);
  if (checkBox) {
    checkBox->SetCaption(checkCaption);
    checkBox->SetBounds(size.CheckBox.left, size.CheckBox.top, size.CheckBox.right - size.CheckBox.left, 30);
  }

  // The skin's limits apply to the whole window's width, not the client area. This must come
  // before the buttons are placed, because their row is centred in the client width that results.
  if (skinForm->MaxFormWidth() < form->Width())
    form->SetWidth(skinForm->MaxFormWidth());
  else if (form->Width() < skinForm->MinFormWidth())
    form->SetWidth(skinForm->MinFormWidth());

  const TMsgDlgBtn defaultKind = MessageDefaultKind(buttons), cancelKind = MessageCancelKind(buttons);
  for (const TskMessageButtonPlace& place :
       MessageButtonPlaces(form->ClientWidth(), form->ClientHeight(), buttonHeight, buttons)) {
    auto* button = new TskSkinButton(form.get());
    button->SetParent(form.get());
    button->SetName(MessageButtonName(place.Kind));
    button->SetCanFocused(true);
    button->SetCaption(MessageButtonCaption(place.Kind, ctrlSkinData));
    button->ModalResult = MessageButtonResult(place.Kind);
    button->SetDefault(place.Kind == defaultKind);
    // Enter answers with the default button, so it starts with the focus.
    if (place.Kind == defaultKind) form->SetActiveControl(button);
    button->Cancel = place.Kind == cancelKind;
    button->SetDefaultHeight(buttonHeight);
    button->SetBounds(place.Bounds.left, place.Bounds.top, kButtonWidth, buttonHeight);
    button->SetDefaultFont(defaultButtonFont);
    button->UseSkinFont = useSkinFont;
    // Help's result is 0, so its click is handled by the form instead of giving an answer.
    if (place.Kind == mbHelp) button->OnClick = TNotifyEvent::Bind<&TskMessageForm::HelpButtonClick>(form.get());
    button->SetSkinDataName(buttonSkinDataName);
    button->SetSkinData(ctrlSkinData);
  }
  return form.release();
}

// ---- the component -------------------------------------------------------------------------

TskSkinMessage::TskSkinMessage(TComponent* owner) : TComponent(owner) {
  for (TFont* font : {&FDefaultFont, &FDefaultButtonFont}) {
    font->SetName("Arial");
    font->SetHeight(14);
  }
}

void TskSkinMessage::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Two separate tests, since one skin component may serve as both references. Clearing them keeps
  // later dialogs from using a destroyed object.
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FCtrlSkinData) FCtrlSkinData = nullptr;
}

int32_t TskSkinMessage::MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                   int32_t helpContext) {
  std::unique_ptr<TskMessageForm> form(
      BuildMessageForm(message, type, buttons, FSkinData, FCtrlSkinData, ButtonSkinDataName, MessageLabelSkinDataName,
                       &FDefaultFont, &FDefaultButtonFont, UseSkinFont, AlphaBlend, AlphaBlendAnimation,
                       AlphaBlendValue, ShowAgainFlag, ShowAgainFlagValue, -10001, -10001));
  form->HelpContext = helpContext;
  // Stores the tick when the scope is left, by return or by exception. It is declared after the
  // form, so it is destroyed first and the check box still exists. The value is stored whichever
  // button was used; without a check box ShowAgainFlagValue stays unchanged.
  struct TReadBack {
    TskSkinMessage* Box;
    TskMessageForm* Form;
    ~TReadBack() {
      if (Form->CheckBox()) Box->ShowAgainFlagValue = !Form->CheckBox()->Checked();
    }
  } readBack{this, form.get()};
  return form->ShowModal();
}

const TPropertyTable& TskSkinMessage::StaticProperties() {
  using C = TskSkinMessage;
  // Built once, on the first call, on top of the inherited table. The skin references go through
  // their setters, while the plain values are read and written as fields.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Reference<C, TskSkinData>("CtrlSkinData", &C::CtrlSkinData, &C::SetCtrlSkinData)
          .String<C>("ButtonSkinDataName", &C::ButtonSkinDataName, &C::ButtonSkinDataName)
          .String<C>("MessageLabelSkinDataName", &C::MessageLabelSkinDataName, &C::MessageLabelSkinDataName)
          .Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); })
          .Object<C>("DefaultButtonFont", [](C& c) { return c.DefaultButtonFont(); })
          .Boolean<C>("AlphaBlend", &C::AlphaBlend, &C::AlphaBlend, false)
          .Boolean<C>("AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation, false)
          .Integer<C>("AlphaBlendValue", &C::AlphaBlendValue, &C::AlphaBlendValue, 200)
          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::UseSkinFont, true)
          .Boolean<C>("ShowAgainFlag", &C::ShowAgainFlag, &C::ShowAgainFlag, false)
          .Boolean<C>("ShowAgainFlagValue", &C::ShowAgainFlagValue, &C::ShowAgainFlagValue, false)
          .Event<C>("OnSetShowPos", &C::OnSetShowPos);
  return table;
}

void RegisterSkinMessageClasses() { RegisterClasses<TskSkinMessage>(); }
