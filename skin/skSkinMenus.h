// Skinned menus. TskSkinMenu is the menu engine every skinned form owns: it shows the subitems of
// a menu item as a stack of popup windows (one per open level), opens a submenu after a 500 ms
// hover or at once on a click or key, runs the chosen item's command after every window of the
// menu is gone, and tells the opener (SKM_MENUCLOSED, then SKM_MENUCOMMANDDONE after the command)
// and the form. TskSkinPopupWindow is one level, TskSkinMenuItem one row of it, each drawn from the
// skin's popup window and menu item descriptions or with system colours. TskSkinPopupMenu opens
// its items through the engine of its form's skin component; TskSkinMainMenuBar draws a main
// menu's top items as a skinned bar with its keyboard mode, overflow arrow and a maximized MDI
// child's buttons. Popup windows never take the activation: keys reach them only through the
// form's application hook.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/ImgList.h"
#include "platform/classlib/Menus.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinData.h"
#include "skin/skSkinHint.h"

class TskSkinForm;
class TskSkinMenu;
class TskSkinPopupWindow;
class TskSkinMainMenuBar;

// ---- rows ------------------------------------------------------------------------------------

class TskSkinMenuItem : public TObject {
 public:
  CLASS_INFO(TskSkinMenuItem, TObject)
  // A description without a valid picture keeps this row plain of pictures; the shared
  // description is left as it is, so that other rows and later menus keep their pieces.
  TskSkinMenuItem(TskSkinPopupWindow* window, TskDataSkinMenuItem* description, TMenuItem* item);

  virtual bool IsMorphing();
  bool CanMorph() const;
  bool CanAnimateFrames() const;
  void MorphStep();
  void StartAnimation();
  void Draw(TCanvas* canvas);
  // The row's height in its window.
  int32_t RowHeight() const;
  bool IsSeparator() const { return MenuItem->IsLine(); }
  bool IsHeader() const;

  // Highlight transitions of the menu's state machine.
  void Select(bool keyboard);
  void Deselect();
  void Click();

  TskSkinPopupWindow* OwnerWindow;
  TskDataSkinMenuItem* SkinRecord;
  TBitmap* ActivePicture = nullptr;
  double MorphFactor = 0;
  TMenuItem* MenuItem;
  TRect ObjectRect{};
  bool Active = false, Down = false, Shown = true, KeyboardSelected = false;
  int32_t FrameIndex = 0;

 private:
  void DrawDefault(TBitmap& row);
  void DrawSkinRowImage(TBitmap& row, bool active, bool frame);
  void DrawHeader(TCanvas* canvas, const TRect& r, const std::string& text);
  void DrawSkinGlyph(TCanvas* canvas, const TRect& cell, const TRect& piece);
  void DrawCaption(TCanvas* canvas, const TRect& row, int32_t left, int32_t rightGap);
  void DrawGlyph(TCanvas* canvas, const TRect& row, const TRect& imageRect, TColor color);
  bool DrawCommandGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) const;
  bool HasGlyph() const;
  TCustomImageList* Images() const;
  TRect FrameCellRect(int32_t frame) const;
  // The skin's piece rectangles of this row: empty when its description names no picture.
  TRect PieceRect(const TRect& r) const { return ActivePicture ? r : TRect{}; }
};

// ---- popup window ----------------------------------------------------------------------------

class TskSkinPopupWindow : public TCustomControl {
 public:
  CLASS_INFO(TskSkinPopupWindow, TCustomControl)
  TskSkinPopupWindow(TskSkinMenu* menu, TskDataSkinPopupWindow* description);
  ~TskSkinPopupWindow() override;

  void Show(const TRect& r, TMenuItem* item, int32_t firstIndex, bool submenu, bool upward);
  void ShowMerged(const TRect& r, TMenuItem* first, TMenuItem* second, int32_t firstIndex, bool submenu, bool upward);

  // Keys from the form's hook: accelerators first, then Enter, Esc, arrows.
  void ProcessKey(WORD key);
  void SelectNextItem();
  void SelectPrevItem();
  void ScrollUp(bool wrap);
  void ScrollDown(bool wrap);
  bool CanScroll(int32_t direction) const;
  int32_t LastPageTopIndex() const;
  // Follows the cursor at a client point as the polling does.
  void TrackMouse(int32_t x, int32_t y);
  int32_t RowAt(int32_t x, int32_t y) const;
  // Stops polling and animating: the window is leaving the menu.
  void Retire();
  // True while one of its messages is being handled; a command run from a row's click may run a
  // modal loop in which the engine flushes its closed windows, and this one must outlive it.
  bool InMessage() const { return FMessageDepth > 0; }

  TskDataSkinMenuItem* ItemRecord = nullptr;
  int32_t VisibleCount = 0, TopIndex = 0;
  bool Scrolling = false, RowsLimited = false;
  int32_t ScrollDirection = 0;
  TPoint NewLeftTopPoint{}, NewRightTopPoint{}, NewLeftBottomPoint{}, NewRightBottomPoint{};
  TRect ItemsArea{};
  TPoint ShowPos{};
  TPoint LastMousePos{-1, -1};
  TCustomImageList* Images = nullptr;
  int32_t ImageColumnWidth = 19;
  TBitmap* WindowPicture = nullptr;
  TBitmap* MaskPicture = nullptr;
  int32_t OldItemIndex = -1;
  TTimer* HoverTimer;
  TTimer* AnimationTimer;
  TskSkinMenu* Menu;
  TskSkinData* SkinData = nullptr;
  TskDataSkinPopupWindow* WindowRecord = nullptr;
  std::vector<std::unique_ptr<TskSkinMenuItem>> Rows;
  int32_t ItemIndex = -1;
  std::unique_ptr<TBitmap> BackgroundBitmap;

  TskSkinMenuItem* SelectedRow() const {
    return ItemIndex >= 0 && ItemIndex < static_cast<int32_t>(Rows.size()) ? Rows[static_cast<size_t>(ItemIndex)].get()
                                                                           : nullptr;
  }
  int32_t IndexOfRow(const TskSkinMenuItem* row) const;
  // Draws one row straight onto the window.
  void DrawRow(TskSkinMenuItem* row);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  int32_t FMessageDepth = 0;
  void Load(TMenuItem* first, TMenuItem* second, int32_t firstIndex);
  void LayoutSize(bool merged);
  void ArrangeRows();
  void Place(const TRect& r, bool submenu, bool upward);
  void Present(const TRect& r, bool submenu, bool upward);
  void PaintOnCanvas(TCanvas* canvas);
  void DrawBackground(TBitmap& bitmap, bool drawCentre);
  void DrawScrollArea(TCanvas* canvas, bool up);
  void DrawScrollAreaBackground(TCanvas* canvas, const TRect& r);
  TRect ScrollAreaRect(bool up) const;
  void StartScroll();
  void StopScroll();
  void SetSkinRegion();
  void MouseTrackTimerTick(TObject*);
  void ItemAnimateTimerTick(TObject*);
  void ScrollTimerTick();
  int32_t PlainRowHeight() const;
  HRGN FRegion = nullptr;
  // Texts are measured on it in the rows' font.
  TBitmap FMeasure;
};

// ---- engine ----------------------------------------------------------------------------------

class TskSkinMenu : public TComponent {
 public:
  CLASS_INFO(TskSkinMenu, TComponent)
  TskSkinMenu(TComponent* owner, TCustomForm* form);
  ~TskSkinMenu() override;

  // Opens the subitems of `item`, from `firstIndex` on, as level 0 beside or below `r` (screen).
  void Popup(TControl* opener, TskSkinData* skinData, bool upward, TMenuItem* item, const TRect& r, int32_t firstIndex);
  // The same for two roots shown as one list: the first from `firstIndex`, then the second.
  void PopupMerged(TControl* opener, TskSkinData* skinData, bool upward, TMenuItem* first, TMenuItem* second,
                   const TRect& r, int32_t firstIndex);
  void CloseLevels(int32_t level);
  // Ends the menu and tells the form.
  void CloseAll();
  int32_t IndexOfWindow(const TskSkinPopupWindow* window) const;
  void ActivateItem(TskSkinPopupWindow* window, TskSkinMenuItem* row, bool click, bool keyboard);
  // The rows' submenu delay is stopped (a row leaves it).
  void StopDelay();
  void GetWorkArea(TRect& r) const;
  bool Visible() const { return !Levels.empty(); }
  int32_t LevelCount() const { return static_cast<int32_t>(Levels.size()); }
  TskSkinPopupWindow* Level(int32_t i) const { return Levels.at(static_cast<size_t>(i)).get(); }
  TskSkinPopupWindow* TopWindow() const { return Levels.empty() ? nullptr : Levels.back().get(); }
  // Frees the windows of closed levels that handle no message; the others wait for a later flush.
  void FlushClosedWindows();

  bool UseSkinFont = true;
  bool OpeningFirstLevel = false;
  int32_t DefMenuItemHeight = 20;
  TFont DefMenuItemFont;
  TControl* Opener = nullptr;
  TControl* CommandTarget = nullptr;
  TCustomForm* Form;
  TTimer* SubmenuTimer;
  TskSkinMenuItem* PendingRow = nullptr;
  TRect MenuWorkArea{};
  bool IsOpen = false;
  TskSkinData* SkinData = nullptr;
  TNotifyEvent OnMenuClose;
  bool AlphaBlend = false;
  uint8_t AlphaBlendValue = 150;
  bool AlphaBlendAnimation = false;
  int32_t MaxMenuItemsInWindow = 0;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void OpenLevel(const TRect& r, TMenuItem* first, TMenuItem* second, int32_t firstIndex, bool submenu, bool upward);
  void SubmenuTimerTick(TObject*);
  void FlushTimerTick(TObject*);
  void SetOpener(TControl* opener);
  void SetCommandTarget(TControl* target);
  std::vector<std::unique_ptr<TskSkinPopupWindow>> Levels;
  std::vector<std::unique_ptr<TskSkinPopupWindow>> FClosed;
  TTimer* FFlushTimer;
  // Cleared when the engine goes: a command may free the form that owns it.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The skin's additional picture `index`, or nullptr when it names none (or an empty one).
TBitmap* SkinMenuPicture(TskSkinData* data, int32_t index);
// Frame `frame` (from 1) of an animation strip of `count` frames: stacked when the strip is
// taller than the still piece, side by side otherwise.
TRect AnimationFrameRect(const TRect& strip, int32_t count, const TRect& still, int32_t frame);
// DrawText of a UTF-8 text on a canvas.
int32_t DrawMenuText(TCanvas* canvas, const std::string& text, TRect& r, UINT format);

// Sends a menu message to a control: by SendMessage to a windowed control, else through Perform.
void SendMenuMessage(TControl* control, UINT msg);

// What every menu popup window is: a popup tool window with a drop shadow that never takes the
// activation and saves what it covers.
void SetMenuPopupParams(TCreateParams& params);
// Answers the messages every menu popup window answers alike (no background erase, no
// activation by a click); false for any other.
bool AnswerMenuPopupMessage(TMessage& message);

// ---- popup menu component --------------------------------------------------------------------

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
  // Fired once when the menu that this popup opened ends.
  TNotifyEvent OnMenuClose;

  // Each fires OnPopup, then opens the items through the skin component's engine; they answer
  // whether a menu opened (no skin component, or no items: none).
  void Popup(int x, int y) override;
  bool PopupAtRect(const TRect& R, bool upward);
  bool PopupForControl(TControl* control, const TRect& R, bool upward);
  bool PopupForControlAt(TControl* control, int X, int Y);
  // The engine that showed the last popup (nullptr before one).
  TskSkinMenu* Engine() const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TskSkinForm* FindSkinComponent() const;
  bool Open(TControl* opener, const TRect& r, bool upward, bool needSkin);
  TskSkinData* FSkinData = nullptr;
  TCustomForm* FComponentForm = nullptr;
  TPoint FPopupPoint{-1, -1};
  TskSkinForm* FLastForm = nullptr;
};

// The first skin component owned by `component`, or nullptr.
TskSkinForm* FindSkinFormComponent(TComponent* component);
// True for the messages after which a skinned form closes its menus.
bool IsMenuCloseMessage(UINT msg);

// ---- main menu and bar -----------------------------------------------------------------------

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
  TskSkinData* FSkinData = nullptr;
};

class TskMenuBarObject {
 public:
  TskMenuBarObject(TskSkinMainMenuBar* bar, TskDataSkinObject* description);
  virtual ~TskMenuBarObject() = default;
  TskMenuBarObject(const TskMenuBarObject&) = delete;
  TskMenuBarObject& operator=(const TskMenuBarObject&) = delete;

  virtual void ReDraw();
  virtual void Draw(TCanvas* canvas) { (void)canvas; }
  virtual void MouseDown(int32_t x, int32_t y, TMouseButton button) { (void)x, (void)y, (void)button; }
  virtual void MouseUp(int32_t x, int32_t y, TMouseButton button) { (void)x, (void)y, (void)button; }
  virtual void DblClick() {}
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual bool IsMorphing() const;
  bool CanMorph() const;
  void MorphStep();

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
  TskSkinButtonCommand Command = cmClose;
};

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

  bool FromSkin = false, SavedEnabled = true, Fits = true;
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
  int32_t HoverIndex = -1, PreviousHoverIndex = -1, PressedIndex = -1;
  TRect ItemsBounds{};
  TRect SkinRect{}, ItemsRect{};
  std::string MenuBarItemName, MinButtonName, MaxButtonName, SysMenuButtonName, CloseButtonName;
  TColor TrackMarkColor = 0, TrackMarkActiveColor = 0;
  TBitmap* BarPicture = nullptr;
  bool StretchEffect = false, ItemTransparent = false;
  TEvent<void(TMenuItem*)> OnItemMouseEnter, OnItemMouseLeave;

  int32_t ObjectCount() const { return static_cast<int32_t>(FObjects.size()); }
  TskMenuBarObject* Objects(int32_t i) const { return FObjects.at(static_cast<size_t>(i)).get(); }
  // The bar item that shows `item`, or nullptr.
  TskSkinMainMenuBarItem* ItemOf(const TMenuItem* item) const;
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
  friend class TskMenuBarObject;
  friend class TskSkinMainMenuBarItem;
  void CreateChildButtons();
  void UpdateChildButtons();
  void DrawArrow(TCanvas* canvas);
  void MouseTimerTick(TObject*);
  void MorphTimerTick(TObject*);
  void AnimateTimerTick(TObject*);
  std::vector<TskSkinMainMenuBarItem*> Items() const;
  TMainMenu* FMainMenu = nullptr;
  TskSkinForm* FSkinForm = nullptr;
  bool FUseSkinFont = true;
  TFont FDefItemFont;
  int32_t FDefaultHeight = 22;
  std::vector<std::unique_ptr<TskMenuBarObject>> FObjects;

 public:
  TTimer* MouseTimer;
  TTimer* MorphTimer;
  TTimer* AnimateTimer;
};

// ---- the images menu --------------------------------------------------------------------------

class TskSkinImagesMenu;

// One entry of the grid: a cell with a picture, a full-width button row (picture and caption) or a
// header row (caption only, never selectable). ItemRect is set by the layout (client coordinates).
struct TskImagesMenuItem {
  TskImagesMenuItem() = default;
  TskImagesMenuItem(int32_t imageIndex, std::string caption, bool button = false, bool header = false,
                    std::string hint = {})
      : ImageIndex(imageIndex), Caption(std::move(caption)), Button(button), Header(header), Hint(std::move(hint)) {}
  int32_t ImageIndex = -1;
  std::string Caption;
  bool Button = false;
  bool Header = false;
  std::string Hint;
  TNotifyEvent OnClick;
  TRect ItemRect{};
};

// The grid window of an open images menu. It never activates; while open it holds the mouse
// capture and hooks the application's messages, so that any click elsewhere, a right or middle
// click, a non-client click, a system key or a loss of focus closes it.
class TskSkinImagesMenuPopupWindow : public TCustomControl {
 public:
  CLASS_INFO(TskSkinImagesMenuPopupWindow, TCustomControl)
  explicit TskSkinImagesMenuPopupWindow(TskSkinImagesMenu* menu);
  ~TskSkinImagesMenuPopupWindow() override;

  // Lays the entries out and shows the grid below R (above it when there is no room).
  void ShowAt(const TRect& R);
  void CloseWindow(bool choose);
  void LayoutSize();
  void ArrangeEntries();
  // The first selectable entry whose rectangle holds the client point (edges included), or -1.
  int32_t EntryAt(int32_t x, int32_t y) const;
  void ProcessKey(WORD key);
  void MoveVertically(int32_t step);
  void MoveLeft();
  void MoveRight();
  void DrawEntries(int32_t hot, int32_t selected, TCanvas* canvas);

  bool Skinned = false;
  TskSkinImagesMenu* Menu;
  TPoint NewLeftTopPoint{}, NewRightTopPoint{}, NewLeftBottomPoint{}, NewRightBottomPoint{};
  TRect ItemsArea{};
  TBitmap* WindowPicture = nullptr;
  TBitmap* MaskPicture = nullptr;
  int32_t HotIndex = -1, OldHotIndex = -1;
  bool MouseDownInside = false, DownOnEntry = false;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;

 private:
  bool IsSkinned() const;
  TskDataSkinLabelControl* LabelDescription() const;
  TskDataSkinButtonControl* ButtonDescription() const;
  void DrawEntryFrame(TCanvas* canvas, const TRect& r, bool active);
  void DrawButtonText(TCanvas* canvas, const std::string& caption, TRect r, bool active, bool hovered);
  void DrawHeaderEntry(TCanvas* canvas, const TRect& r, const std::string& caption);
  void HookAppMessages();
  void UnhookAppMessages();
  void AppMessage(MSG& msg, bool& handled);
  void SetSkinRegion();
  void HideEntryHint();
  int32_t FirstEntry() const;
  TMessageEvent FSavedOnMessage;
  bool FHooked = false;
  HRGN FRegion = nullptr;
};

// A grid of pictures from an image list, with optional button and header rows, from which the user
// picks one (ItemIndex) with the mouse or the keyboard.
class TskSkinImagesMenu : public TComponent {
 public:
  CLASS_INFO(TskSkinImagesMenu, TComponent)
  explicit TskSkinImagesMenu(TComponent* owner);
  ~TskSkinImagesMenu() override;

  std::vector<TskImagesMenuItem> Items;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value) { SetReference(FImages, value); }
  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  TskSkinHint* SkinHint() const { return FSkinHint; }
  void SetSkinHint(TskSkinHint* value) { SetReference(FSkinHint, value); }
  int32_t ColumnsCount() const { return FColumnsCount; }
  // 1 to 50; other values are ignored.
  void SetColumnsCount(int32_t value) {
    if (value >= 1 && value <= 50) FColumnsCount = value;
  }
  TFont* DefaultFont() { return &FDefaultFont; }
  int32_t ItemIndex = -1;
  bool ShowHints = true;
  bool UseSkinFont = true;
  bool ShowSelectedItem = true;
  bool AlphaBlend = false;
  bool AlphaBlendAnimation = false;
  uint8_t AlphaBlendValue = 200;
  TNotifyEvent OnItemClick, OnChange, OnMenuClose, OnMenuPopup;
  // One binding each for a control: the grid closed (before OnMenuClose); a chosen item changed
  // the selection (before OnChange).
  TNotifyEvent CloseNotify, SelectionChangedNotify;

  // Closes an open grid without a choice, fires OnMenuPopup and, only when Images holds an
  // image, opens below R. True when it opened.
  bool PopupAtRect(const TRect& R);
  // Frees the grid, tells of the close and, choosing, runs the chosen entry's events.
  void CloseGrid(bool choose);
  // The item at ItemIndex, or nullptr.
  const TskImagesMenuItem* GetSelectedItem() const;
  bool IsOpen() const { return FGridWindow != nullptr; }
  TskSkinImagesMenuPopupWindow* GridWindow() const { return FGridWindow.get(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TCustomImageList* FImages = nullptr;
  TskSkinData* FSkinData = nullptr;
  TskSkinHint* FSkinHint = nullptr;
  int32_t FColumnsCount = 1;
  TFont FDefaultFont;
  std::unique_ptr<TskSkinImagesMenuPopupWindow> FGridWindow;
  // Closed grids go only after the handler that closed them returns.
  std::unique_ptr<TskSkinImagesMenuPopupWindow> FClosedGrid;
  int32_t FOldIndex = -1;
};

void RegisterSkinMenuClasses();
