// The component that skins a form. Until the skinned frame is built it keeps the settings the
// forms give it and lets the class library's plain frame and menus show; it already takes the
// form's messages over to carry a skin change to the form's skinned controls: before a load they
// forget their descriptions, after it they read them again, refit and repaint.
#pragma once

#include "platform/classlib/Forms.h"

class TskSkinData;

class TskSkinForm : public TComponent {
 public:
  CLASS_INFO(TskSkinForm, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSkinForm(TComponent* owner);
  ~TskSkinForm() override;

  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value);
  // The skin source of the form's menus; SkinData when none is set.
  TskSkinData* MenusSkinData() const { return FMenusSkinData; }
  void SetMenusSkinData(TskSkinData* value);
  bool UseSkinFontInMenu() const { return FUseSkinFontInMenu; }
  // False makes the form's menus use the default menu item font instead of the skin's font.
  void SetUseSkinFontInMenu(bool value) { FUseSkinFontInMenu = value; }
  // The default menu item font; the caller sets its height.
  TFont* GetDefMenuItemFont() { return &FDefMenuItemFont; }
  bool MaximizeOnFullScreen = false;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The form's messages come here first; the rest go on to the form.
  void FormWndProc(TMessage& message);
  TControl* FForm = nullptr;
  TControl::TWndMethod FFormWndProc;
  TskSkinData* FSkinData = nullptr;
  TskSkinData* FMenusSkinData = nullptr;
  bool FUseSkinFontInMenu = true;
  TFont FDefMenuItemFont;
};

// The first TskSkinForm among the form's components, or nullptr.
TskSkinForm* FindSkinForm(const TComponent* form);
void RegisterSkinFormClasses();
