// Menus: a tree of items with '&' captions, separators ("-"), shortcuts, images, check marks and
// OnClick; the main menu a form shows as a plain menu bar, and popup menus shown at a screen
// point as plain popup windows. Items linked to an action show and run the action.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Controls.h"

class TMenu;
class TBitmap;
class TCanvas;

// Paints an item in place of its caption (Sender: who draws, the canvas, the text rectangle,
// whether the item is highlighted).
using TMenuDrawItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;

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
  // Checked items of one GroupIndex show as radio items (a dot instead of a tick).
  bool RadioItem = false;
  uint8_t GroupIndex = 0;
  // The default item of a menu (the one a double click runs).
  bool Default = false;
  // A picture of its own, drawn where an image-list image would be; empty means none.
  TBitmap* Bitmap();
  bool HasBitmap() const;
  // A number unique in the process, by which the item's menu runs it (TMenu::DispatchCommand).
  uint32_t Command() const { return FCommand; }
  TMenuDrawItemEvent OnDrawItem;
  // Hides separators that would show at the start, at the end or twice in a row.
  void RethinkLines();
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* action);
  TNotifyEvent OnClick;

  // Runs its own OnClick, else the linked action (ClickThroughAction); nothing when disabled.
  virtual void Click();
  // The enabled item with this shortcut anywhere below, or nullptr. An item with a list and
  // neither an action nor an OnClick takes no shortcut.
  TMenuItem* FindShortCut(TShortCut shortCut);

  void ActionChanged(TBasicAction* action) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TMenu;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // the menu whose root item this is
  std::vector<TMenuItem*> FItems;
  std::string FCaption;
  bool FChecked = false, FEnabled = true, FVisible = true;
  TShortCut FShortCut = 0;
  int32_t FImageIndex = -1;
  TBasicAction* FAction = nullptr;
  uint32_t FCommand;
  std::unique_ptr<TBitmap> FBitmap;
};

// Whether `key` (a character or virtual-key code) is the accelerator of the caption (after '&').
bool IsAccel(uint32_t key, const std::string& caption);

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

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
  // Runs the item below whose Command is `command` (its click or action); false when none is.
  bool DispatchCommand(uint32_t command);
  // With maAutomatic a popup list hides redundant separators before showing.
  TMenuAutoFlag AutoLineReduction = maAutomatic;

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

class TMenuWindow;

class TPopupMenu : public TMenu {
 public:
  CLASS_INFO(TPopupMenu, TMenu)
  PUBLISHED_PROPERTIES()
  using TMenu::TMenu;
  ~TPopupMenu() override;
  // Shows the menu with its top-left corner at the screen point; it has the keyboard until it
  // closes (an item chosen, Esc, a click elsewhere).
  virtual void Popup(int x, int y);
  // Closes the window Popup showed, if it is still open.
  void ClosePopup();
  HWND PopupHandle() const;
  // The window Popup showed, or nullptr before the first Popup.
  TMenuWindow* PopupWindow() const { return FWindow.get(); }
  TComponent* PopupComponent = nullptr;
  TNotifyEvent OnPopup;
  // Whether the menu shows of itself (a right click, a tray icon).
  bool AutoPopup = true;

 private:
  std::unique_ptr<TMenuWindow> FWindow;
};

class TMenuBar;

// The plain popup window listing the visible children of one item. One row may be selected;
// an item with children opens its own window beside its row (a cascade). Popup windows never
// take the focus: while a menu is open the message loop hands it the keyboard.
class TMenuWindow : public TCustomControl {
 public:
  CLASS_INFO(TMenuWindow, TCustomControl)
  TMenuWindow(TMenuItem* items, TMenuWindow* parentMenu, TMenuBar* bar);
  ~TMenuWindow() override;

  TMenuItem* Items() const { return FItems; }
  // Shows the list of `items` at the screen point; `selectFirst` selects the first item that can
  // be chosen, as opening with the keyboard does.
  void ShowAt(TMenuItem* items, int x, int y, bool selectFirst);
  // Hides the window with its open submenu.
  void Close();
  // The selected item and the open submenu's window, or nullptr.
  TMenuItem* Selected() const;
  TMenuWindow* SubMenu() const;
  // Where an item's row lies, in client coordinates (empty when the item is not listed).
  TRect ItemRect(const TMenuItem* item) const;
  // Set on a root window, it hears the window close (the item chosen, or nullptr) and then owns
  // running the chosen item's click, so that an opener learns of the close first.
  std::function<void(TMenuItem* chosen)> OnClosed;

  // Keys while this window has the keyboard; false for a key it has no use for.
  bool MenuKey(WORD key);
  void MenuChar(char key);
  // The window of the cascade that has the keyboard: the deepest with a selected row.
  TMenuWindow* KeyboardWindow();
  bool ContainsWindow(HWND hwnd) const;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;

 private:
  std::vector<TMenuItem*> VisibleItems() const;
  TCustomImageList* Images() const;
  int32_t RowAt(int32_t y) const;
  void Select(int32_t row);
  void MoveSelection(int32_t step);
  void OpenSubMenu(bool selectFirst);
  void CloseSubMenu();
  // An item with children opens; any other enabled item closes every menu and runs.
  void Choose(TMenuItem* item, bool withKeyboard);
  TMenuWindow* Root();

  TMenuItem* FItems;
  TMenuWindow* FParentMenu;
  TMenuBar* FBar;
  TMenuItem* FChosen = nullptr;
  int32_t FSelected = -1;  // row among the visible items
  std::unique_ptr<TMenuWindow> FSubMenu;
};

// A form's menu bar: the top-level items of a main menu in a row. A click opens an item's list;
// F10 or a lone Alt enters the bar, Alt with an item's marked letter opens that item.
class TMenuBar : public TCustomControl {
 public:
  CLASS_INFO(TMenuBar, TCustomControl)
  explicit TMenuBar(TComponent* owner);
  ~TMenuBar() override;
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* menu);
  // Where top-level item `index` lies in the bar.
  TRect ItemRect(int32_t index);

  // The menu key (0) toggles menu mode; a letter opens the item it marks. False when the bar
  // has nothing for it.
  bool KeyMenu(char key);
  bool InMenuMode() const { return FSelected >= 0; }
  // The highlighted top-level item (-1 outside menu mode) and its open list, or nullptr.
  int32_t SelectedIndex() const { return FSelected; }
  TMenuWindow* DropDown() const;
  void ExitMenu();

  bool MenuKey(WORD key);
  void MenuChar(char key);
  // From the list of the selected item: Esc goes back to the bar; Left and Right at the list's
  // edge move to the neighbouring item.
  void DropDownEscaped();
  void MoveAndOpen(int32_t step);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  int32_t IndexAt(int32_t x);
  int32_t Neighbour(int32_t from, int32_t step) const;
  void Select(int32_t index);
  void OpenDropDown(bool selectFirst);

  TMainMenu* FMenu = nullptr;
  std::unique_ptr<TMenuWindow> FDropDown;
  int32_t FSelected = -1;
};

// While a menu is open it has the keyboard, and a click outside it closes it: the message loop
// offers each message here first. True when the menu took the message.
bool MenuLoopMessage(MSG& msg);
// Closes whichever menu is open.
void CloseMenus();

// The height of one row of a plain menu, the menu bar's included.
constexpr int32_t kMenuRowHeight = 20;
void RegisterMenuClasses();
