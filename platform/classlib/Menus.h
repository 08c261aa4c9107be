// Menus: a tree of items with '&' captions, separators ("-"), shortcuts, images, check marks and
// OnClick; the main menu a form shows as a plain menu bar, and popup menus shown at a screen
// point as plain popup windows. Items linked to an action show and run the action.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Controls.h"

class TMenu;

DECLARE_EXCEPTION(EMenuError, Exception)
class TCustomImageList;

class TMenuItem : public TComponent, public TActionClient {
 public:
  CLASS_INFO(TMenuItem, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TMenuItem* Items(int32_t index) const { return FItems.at(static_cast<size_t>(index)); }
  TMenuItem* Parent() const { return FParent; }
  TMenu* GetParentMenu() const;
  void Add(TMenuItem* item);
  void Insert(int32_t index, TMenuItem* item);
  void Remove(TMenuItem* item);
  void Delete(int32_t index);
  void Clear();
  int32_t IndexOf(const TMenuItem* item) const;
  int32_t MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  bool IsLine() const { return FCaption == "-"; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool v) { FChecked = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut v) { FShortCut = v; }
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t v) { FImageIndex = v; }
  std::string Hint;
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* action);
  TNotifyEvent OnClick;

  // Runs its own OnClick, else the linked action (ClickThroughAction); nothing when disabled.
  virtual void Click();
  // The enabled item with this shortcut anywhere below, or nullptr.
  TMenuItem* FindShortCut(TShortCut shortCut);

  void ActionChanged(TBasicAction* action) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  std::string FCaption;
  bool FChecked = false, FEnabled = true, FVisible = true;
  TShortCut FShortCut = 0;
  int32_t FImageIndex = -1;
  TBasicAction* FAction = nullptr;
};

class TMenu : public TComponent {
 public:
  CLASS_INFO(TMenu, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* Items() const { return FItems; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* images);
  // Runs the item with this shortcut; false when none is enabled.
  bool IsShortCut(TShortCut shortCut);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMenuItem* FItems;
  TCustomImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
 public:
  CLASS_INFO(TMainMenu, TMenu)
  using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
 public:
  CLASS_INFO(TPopupMenu, TMenu)
  PUBLISHED_PROPERTIES()
  using TMenu::TMenu;
  ~TPopupMenu() override;
  // Shows the menu with its top-left corner at the screen point.
  virtual void Popup(int x, int y);
  // Closes the window Popup showed, if it is still open.
  void ClosePopup();
  HWND PopupHandle() const;
  TComponent* PopupComponent = nullptr;
  TNotifyEvent OnPopup;

 private:
  std::unique_ptr<TCustomControl> FWindow;
};

// A form's menu bar: the top-level items of a main menu in a row; a click opens an item's list.
class TMenuBar : public TCustomControl {
 public:
  CLASS_INFO(TMenuBar, TCustomControl)
  explicit TMenuBar(TComponent* owner);
  ~TMenuBar() override;
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* menu);
  // Where top-level item `index` lies in the bar.
  TRect ItemRect(int32_t index);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMainMenu* FMenu = nullptr;
  std::unique_ptr<TCustomControl> FDropDown;
};

// The height of one row of a plain menu, the menu bar's included.
constexpr int32_t kMenuRowHeight = 20;
void RegisterMenuClasses();
