// The skinned message box: a modal form built in code for each call, with the message in a
// skinned label, the icon of the dialog type and a centred row of skinned buttons, optionally a
// check box offering not to show the message again. The program shows every error and notice
// through it. The layout is a pure function of the label's and buttons' sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Graphics.h"

class TskSkinData;
class TskSkinForm;
class TskSkinCheckRadioBox;
class TskSkinStdLabel;

// ---- the pure layout -----------------------------------------------------------------------

// Where the parts of a message box lie, from the label's size, the button height, the button
// set and (for the check box) its caption's width; -1 for no check box.
struct TskMessageBoxSize {
  int32_t ClientWidth = 0, ClientHeight = 0;
  TRect Icon{};
  TRect CheckBox{};  // empty without a check box
};
TskMessageBoxSize MessageBoxSize(int32_t labelWidth, int32_t labelHeight, int32_t buttonHeight, TMsgDlgButtons buttons,
                                 int32_t checkTextWidth = -1);
// The default kind (OK, else Yes, else Retry) and the cancel kind (Cancel, else No, else OK);
// either may be missing from the set and then gets no button.
TMsgDlgBtn MessageDefaultKind(TMsgDlgButtons buttons);
TMsgDlgBtn MessageCancelKind(TMsgDlgButtons buttons);
struct TskMessageButtonPlace {
  TMsgDlgBtn Kind;
  TRect Bounds;  // left, top, right, bottom
};
// The buttons of the set in kind order, 70 wide and 10 apart, centred, 10 above the bottom.
std::vector<TskMessageButtonPlace> MessageButtonPlaces(int32_t clientWidth, int32_t clientHeight, int32_t buttonHeight,
                                                       TMsgDlgButtons buttons);

// ---- texts ---------------------------------------------------------------------------------

// The skin's text for the kind when the skin data has a text source (empty when the key is
// missing there); otherwise the program's caption.
std::string MessageButtonCaption(TMsgDlgBtn kind, TskSkinData* skinData);
std::string MessageDialogCaption(TMsgDlgType type, TskSkinData* skinData);
// The component name and modal result of a button kind.
const char* MessageButtonName(TMsgDlgBtn kind);
int32_t MessageButtonResult(TMsgDlgBtn kind);
// The text of a skin's text source for the key, or the program's string when the skin has
// no source; a source without the key gives "".
std::string SkinText(TskSkinData* skinData, const std::string& key, int32_t fallbackIdent);

// ---- the form and the component ------------------------------------------------------------

class TskMessageForm : public TForm {
 public:
  CLASS_INFO(TskMessageForm, TForm)
  // X below -10000 centres the form on the screen.
  TskMessageForm(TComponent* owner, int32_t X, int32_t Y);

  TskSkinForm* SkinForm() const { return FSkinForm; }
  TskSkinCheckRadioBox* CheckBox() const { return FCheckBox; }
  TskSkinStdLabel* MessageLabel() const { return FMessageLabel; }
  int32_t HelpContext = 0;
  // There is no help system behind the Help button: it does nothing.
  void HelpButtonClick(TObject*) {}

 private:
  friend TskMessageForm* BuildMessageForm(const std::string&, TMsgDlgType, TMsgDlgButtons, TskSkinData*, TskSkinData*,
                                          const std::string&, const std::string&, TFont*, TFont*, bool, bool, bool,
                                          uint8_t, bool, bool, int32_t, int32_t);
  TskSkinForm* FSkinForm = nullptr;
  TskSkinCheckRadioBox* FCheckBox = nullptr;
  TskSkinStdLabel* FMessageLabel = nullptr;
};

// Builds the form, not yet shown, owned by the application.
TskMessageForm* BuildMessageForm(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                 TskSkinData* skinData, TskSkinData* ctrlSkinData,
                                 const std::string& buttonSkinDataName, const std::string& messageLabelSkinDataName,
                                 TFont* defaultFont, TFont* defaultButtonFont, bool useSkinFont, bool alphaBlend,
                                 bool alphaBlendAnimation, uint8_t alphaBlendValue, bool showAgainFlag,
                                 bool showAgainFlagValue, int32_t X, int32_t Y);

using TskMessageSetShowPosEvent = TEvent<void(TObject* Sender, int32_t& X, int32_t& Y)>;

class TskSkinMessage : public TComponent {
 public:
  CLASS_INFO(TskSkinMessage, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSkinMessage(TComponent* owner);

  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  TskSkinData* CtrlSkinData() const { return FCtrlSkinData; }
  void SetCtrlSkinData(TskSkinData* value) { SetReference(FCtrlSkinData, value); }
  std::string ButtonSkinDataName = "button";
  std::string MessageLabelSkinDataName = "stdlabel";
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value) { FDefaultFont.Assign(value); }
  TFont* DefaultButtonFont() { return &FDefaultButtonFont; }
  void SetDefaultButtonFont(TFont* value) { FDefaultButtonFont.Assign(value); }
  bool AlphaBlend = false;
  bool AlphaBlendAnimation = false;
  uint8_t AlphaBlendValue = 200;
  bool UseSkinFont = true;
  bool ShowAgainFlag = false;
  // True: show the message again. The check box starts ticked when False.
  bool ShowAgainFlagValue = false;
  // Stored only: the box is always centred on the screen.
  TskMessageSetShowPosEvent OnSetShowPos;

  // Shows the message modally and answers the modal result of the button pressed.
  virtual int32_t MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TskSkinData* FSkinData = nullptr;
  TskSkinData* FCtrlSkinData = nullptr;
  TFont FDefaultFont, FDefaultButtonFont;
};

void RegisterSkinMessageClasses();
