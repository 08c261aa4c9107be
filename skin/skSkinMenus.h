// Skinned menus: the main menu, the menu bar that draws it and the popup menu opened through a
// form's skin component. Until the skinned menu engine is built they show as the class library's
// plain menus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ImgList.h"
#include "platform/classlib/Menus.h"

class TskSkinData;
class TskSkinForm;

class TskSkinMainMenu : public TMainMenu {
 public:
  CLASS_INFO(TskSkinMainMenu, TMainMenu)
  using TMainMenu::TMainMenu;
};

class TskSkinMainMenuBar : public TMenuBar {
 public:
  CLASS_INFO(TskSkinMainMenuBar, TMenuBar)
  PUBLISHED_PROPERTIES()
  explicit TskSkinMainMenuBar(TComponent* owner);

  TMainMenu* MainMenu() const { return Menu(); }
  void SetMainMenu(TMainMenu* menu) { SetMenu(menu); }
  std::string SkinDataName = "mainmenubar";
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value);
  // The items' font while the skin's font is not used; the caller sets its height.
  TFont* DefItemFont() { return &FDefItemFont; }

 private:
  void DefItemFontChanged(TObject*);
  bool FUseSkinFont = true;
  TFont FDefItemFont;
};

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

  // Fires OnPopup, then opens the items at the screen point when a skin component is found.
  // True when the menu opened.
  bool PopupForControlAt(TControl* control, int X, int Y);
  // As PopupForControlAt, beside the screen rectangle R (above it when upward).
  bool PopupForControl(TControl* control, const TRect& R, bool upward);
  // A right click on a control that holds this menu comes here.
  void Popup(int x, int y) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TskSkinForm* FindSkinComponent() const;
  void OpenAt(int x, int y);
  // The opener hears SKM_MENUCLOSED, the chosen item runs, then SKM_MENUCOMMANDDONE.
  void MenuClosed(TMenuItem* chosen);
  void SetOpener(TControl* control);
  TControl* FOpener = nullptr;
  TskSkinData* FSkinData = nullptr;
  TCustomForm* FComponentForm = nullptr;
  TPoint FPopupPoint{-1, -1};
};

// ---- the images menu (stand-in: its items over the class library's plain popup)

struct TskImagesMenuItem {
  int32_t ImageIndex = -1;
  std::string Caption;
};

// A menu of pictures with captions, one of them selected (ItemIndex).
class TskSkinImagesMenu : public TComponent {
 public:
  CLASS_INFO(TskSkinImagesMenu, TComponent)
  explicit TskSkinImagesMenu(TComponent* owner);
  ~TskSkinImagesMenu() override;

  std::vector<TskImagesMenuItem> Items;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value) { SetReference(FImages, value); }
  int32_t ItemIndex = -1;
  TNotifyEvent OnItemClick, OnChange, OnMenuClose, OnMenuPopup;
  // One binding each for a control: the popup closed (before OnMenuClose); a chosen item changed
  // the selection (before OnChange).
  TNotifyEvent CloseNotify, SelectionChangedNotify;

  // Closes an open popup, fires OnMenuPopup and, only when Images holds an image, opens below R.
  // True when it opened.
  bool PopupAtRect(const TRect& R);
  // The item at ItemIndex, or nullptr.
  const TskImagesMenuItem* GetSelectedItem() const;
  bool IsOpen() const;
  // The plain popup the items show in while open.
  TPopupMenu* PopupMenu() const { return FPopup.get(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Closed(TMenuItem* chosen);
  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TPopupMenu> FPopup;
  int32_t FOldIndex = -1;
};

void RegisterSkinMenuClasses();
