// The menu engine every skinned form owns and its popup windows: the stack of open levels, the
// hover and keyboard state machine, scrolling of a level taller than the screen, and the helpers
// every skinned menu window shares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Menus.h"
#include "skin/skSkinData.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus/skSkinMenuRows.h"

class TskSkinForm;
class TskSkinMenu;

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

// The first skin component owned by `component`, or nullptr.
TskSkinForm* FindSkinFormComponent(TComponent* component);
// True for the messages after which a skinned form closes its menus.
bool IsMenuCloseMessage(UINT msg);
