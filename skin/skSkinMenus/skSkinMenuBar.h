// The skinned main menu and its bar: a main menu's top items drawn as a skinned bar with its
// keyboard mode, overflow arrow and a maximized MDI child's buttons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Menus.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinData.h"

// Keeps the top items of a main menu and the buttons of a maximized child as objects of one
// windowed bar. The bar owns both kinds in a single vector and reaches them through the
// TskMenuBarObject virtuals, so drawing, hover and mouse handling need not know which kind they
// meet. Each object holds a plain pointer back to its bar, while hover, press, keyboard and
// overflow state sits in the bar. The bar's layout and its three timers are shared by the objects,
// and popups are left to the engine returned by Engine().
class TskSkinForm;
class TskSkinMenu;
class TskSkinMainMenuBar;

class TskSkinMainMenu : public TMainMenu {
 public:
  CLASS_INFO(TskSkinMainMenu, TMainMenu)
  PUBLISHED_PROPERTIES()
  using TMainMenu::TMainMenu;
  ~TskSkinMainMenu() override;
  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // Starts null, so a caller of SkinData() has to allow for null until a skin is assigned.
  TskSkinData* FSkinData = nullptr;
};

// Base of the bar's objects. Draw and the press, release and double-click handlers are empty here,
// so a derived kind overrides just the events it reacts to. The destructor must stay virtual
// because the bar deletes its objects through pointers to this class.
class TskMenuBarObject {
 public:
  TskMenuBarObject(TskSkinMainMenuBar* bar, TskDataSkinObject* description);
  virtual ~TskMenuBarObject() = default;
  // A copy would carry the same Bar pointer without being in that bar's list, so copying is ruled
  // out.
  TskMenuBarObject(const TskMenuBarObject&) = delete;
  TskMenuBarObject& operator=(const TskMenuBarObject&) = delete;

  virtual void ReDraw();
  virtual void Draw(TCanvas* canvas) { (void)canvas; }
  virtual void MouseDown(int32_t x, int32_t y, TMouseButton button) { (void)x, (void)y, (void)button; }
  virtual void MouseUp(int32_t x, int32_t y, TMouseButton button) { (void)x, (void)y, (void)button; }
  virtual void DblClick() {}
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Virtual so that a kind can have its own idea of a running transition; the button and the item
  // both use this one.
  virtual bool IsMorphing() const;
  bool CanMorph() const;
  void MorphStep();

  // Plain back pointer to the bar, valid while the object stays in that bar's FObjects.
  TskSkinMainMenuBar* Bar;
  bool Hovered = false;
  TBitmap* Picture = nullptr;
  bool Down = false;
  double MorphFactor = 0;
  std::string IDName;
  TRect SkinRect{}, ActiveSkinRect{}, PressedRect{}, ObjectRect{};
  bool Active = false, Enabled = true, Visible = true, Morphing = false;
  TskSkinMorphKind MorphKind = mkDefault;

 protected:
  void DrawMorph(TCanvas* canvas, TBitmap& normal, TBitmap& active);
};

// Overrides press, release and double click, but not ReDraw, so a button repaints by the base
// class's route.
class TskSkinMainMenuBarButton : public TskMenuBarObject {
 public:
  TskSkinMainMenuBarButton(TskSkinMainMenuBar* bar, TskDataSkinMainMenuBarButton* description);
  void Draw(TCanvas* canvas) override;
  void MouseDown(int32_t x, int32_t y, TMouseButton button) override;
  void MouseUp(int32_t x, int32_t y, TMouseButton button) override;
  void DblClick() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void RunCommand();
  bool FromSkin = false;
  // Starts as cmClose, so a button meant for something else needs its command set before
  // RunCommand is reached.
  TskSkinButtonCommand Command = cmClose;
};

// A top-level menu item. It handles the press but neither release nor double click, which end in
// the empty base handlers.
class TskSkinMainMenuBarItem : public TskMenuBarObject {
 public:
  TskSkinMainMenuBarItem(TskSkinMainMenuBar* bar, TskDataSkinMainMenuItem* description);
  void ReDraw() override;
  void Draw(TCanvas* canvas) override;
  void MouseDown(int32_t x, int32_t y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetDown(bool value);
  void OpenDropDown();
  bool CanAnimate() const;
  // Places the item after the previous one and tests whether it fits.
  bool Place(TCanvas* canvas, bool plain);

  // Fits starts true and says nothing about the layout until Place has run.
  bool FromSkin = false, SavedEnabled = true, Fits = true;
  // Plain pointer, null until set. The object has to be dropped or repointed before the menu frees
  // that item.
  TMenuItem* MenuItem = nullptr;
  std::string FontName = "Arial";
  int32_t FontHeight = 14;
  TFontStyles FontStyle;
  TColor UnenabledFontColor = 0, FontColor = 0, ActiveFontColor = 0, DownFontColor = 0;
  TRect TextRect{}, DownRect{};
  int32_t ItemLeftOffset = 0, ItemRightOffset = 0;
  bool StretchEffect = false;
  TRect AnimateSkinRect{};
  int32_t FrameCount = 0, AnimateInterval = 25, FrameIndex = 0;
  bool InactiveAnimation = false;

 private:
  void SetItemFont(TCanvas* canvas) const;
  void DrawImage(TBitmap& image, const TRect& piece, bool activeLook, bool stretch);
  TRect FrameRect(int32_t frame) const;
};

class TskSkinMainMenuBar : public TskSkinControl {
 public:
  CLASS_INFO(TskSkinMainMenuBar, TskSkinControl)
  PUBLISHED_PROPERTIES()
  explicit TskSkinMainMenuBar(TComponent* owner);
  ~TskSkinMainMenuBar() override;

  TMainMenu* MainMenu() const { return FMainMenu; }
  void SetMainMenu(TMainMenu* menu);
  TskSkinForm* SkinForm() const { return FSkinForm; }
  void SetSkinForm(TskSkinForm* form);
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value);
  // The items' font while the skin's font is not used.
  TFont* DefItemFont() { return &FDefItemFont; }
  int32_t DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(int32_t value);
  bool ScrollMenu = true;
  bool PopupToUp = false;
  bool KeyboardMode = false;
  bool Overflow = false;
  bool ArrowHot = false;
  bool UsesSkin = false;
  bool Merged = false;
  bool ChildButtonsShown = false;
  int32_t ChildButtonCount = 0;
  // -1 stands for none in all three, so test an index before handing it to Objects.
  int32_t HoverIndex = -1, PreviousHoverIndex = -1, PressedIndex = -1;
  TRect ItemsBounds{};
  TRect SkinRect{}, ItemsRect{};
  std::string MenuBarItemName, MinButtonName, MaxButtonName, SysMenuButtonName, CloseButtonName;
  TColor TrackMarkColor = 0, TrackMarkActiveColor = 0;
  TBitmap* BarPicture = nullptr;
  bool StretchEffect = false, ItemTransparent = false;
  TEvent<void(TMenuItem*)> OnItemMouseEnter, OnItemMouseLeave;

  int32_t ObjectCount() const { return static_cast<int32_t>(FObjects.size()); }
  // The bar keeps ownership of the result. at() checks the range: -1 turns into a huge size_t and
  // throws std::out_of_range instead of reading outside the vector.
  TskMenuBarObject* Objects(int32_t i) const { return FObjects.at(static_cast<size_t>(i)).get(); }
  TRect ArrowRect() const;
  void RebuildItems();
  void CalcItemsBounds();
  void RedrawItem(TskMenuBarObject* object);
  // Client coordinates; -1, -1 leaves.
  void TrackItem(int32_t x, int32_t y);
  void OpenOverflowMenu();

  // Keyboard, from the form while in menu-bar mode.
  bool HandleAccel(WORD key);
  void SelectNextItem();
  void SelectPrevItem();
  bool ActivateSelectedItem();
  void EnterMenuMode();
  void ReleaseOpenItem();
  void ExitMenuMode();
  // The child buttons of a maximized MDI child.
  void ShowChildButtons();
  void HideChildButtons();
  // The menu merged in from the active MDI child of a frame form: the first main menu among the
  // child's components, or nullptr.
  TMainMenu* GetChildMainMenu() const;
  // The item of the top-level menu that is hovered or open, or nullptr.
  TskSkinMainMenuBarItem* SelectedItem() const;
  TskSkinMenu* Engine() const;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;
  void PrepareSkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;

 private:
  // The base class and the item may use the bar's private members. Friendship is not inherited, so
  // the button has to manage with the public ones.
  friend class TskMenuBarObject;
  friend class TskSkinMainMenuBarItem;
  void CreateChildButtons();
  void UpdateChildButtons();
  void DrawArrow(TCanvas* canvas);
  void MouseTimerTick(TObject*);
  void MorphTimerTick(TObject*);
  void AnimateTimerTick(TObject*);
  // Builds a new vector of plain pointers on each call. Don't keep it across a change to FObjects,
  // which can destroy the items it points to.
  std::vector<TskSkinMainMenuBarItem*> Items() const;
  TMainMenu* FMainMenu = nullptr;
  TskSkinForm* FSkinForm = nullptr;
  bool FUseSkinFont = true;
  // Held by value, so the pointer from DefItemFont() stays good for as long as the bar lives.
  TFont FDefItemFont;
  int32_t FDefaultHeight = 22;
  // Sole owner of items and child buttons alike. Removing an entry destroys the object, and with
  // it the validity of pointers handed out earlier by Objects, Items or SelectedItem.
  std::vector<std::unique_ptr<TskMenuBarObject>> FObjects;

 public:
  // Unlike the other pointers here, the three timers have no initial value, so the constructor
  // must set them before any code touches them.
  TTimer* MouseTimer;
  TTimer* MorphTimer;
  TTimer* AnimateTimer;
};
