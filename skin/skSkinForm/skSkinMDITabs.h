// The MDI tabs bar of a skinned MDI frame form: one tab per MDI child, drawn from the skin's tab
// control description or plainly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classlib/Forms.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinCtrls/skSkinSpeedButton.h"
#include "skin/skSkinData.h"

class TskSkinForm;
class TskSkinPopupMenu;

class TskSkinMDITabsBar;
enum TskSkinMDITabKind : uint8_t { sktkTab = 0, sktkButton = 1 };

// One tab: an MDI child's caption, marked while the child is active.
class TskMDITab {
 public:
  TskMDITab(TskSkinMDITabsBar* bar, TCustomForm* child) : TabsBar(bar), ChildForm(child) {}
  // The tab's image at the top left of ObjectRect; nothing when it is narrower than a pixel.
  void Draw(TCanvas* canvas);

  TskSkinMDITabsBar* TabsBar;
  bool Active = false, Hovered = false;
  TRect ObjectRect{};
  TCustomForm* ChildForm;
  bool Visible = false;
  // Relative to the tab's image.
  TRect CloseButtonBounds{};
  bool ButtonHot = false, ButtonDown = false;

 private:
  void DrawCloseButton(TCanvas* canvas, const TRect& area);
  void DrawText(TCanvas* canvas, TRect area, TColor color);
};

using TskMDITabEvent = TEvent<void(TskMDITab* MDITab)>;
using TskMDITabMouseEvent = TEvent<void(TMouseButton Button, TShiftState Shift, TskMDITab* MDITab)>;

// One tab per MDI child of the main form: the active child's tab is marked, a click activates a
// child, a tab's close button closes it, a drag reorders the tabs, and two small menu buttons at
// the ends list all tabs and the tabs that found no room.
class TskSkinMDITabsBar : public TskSkinControl {
 public:
  CLASS_INFO(TskSkinMDITabsBar, TskSkinControl)
  explicit TskSkinMDITabsBar(TComponent* owner);
  ~TskSkinMDITabsBar() override;

  void AddTab(TCustomForm* child);
  void RemoveTab(TCustomForm* child);
  // Marks the tab of the main form's active MDI child.
  void MarkActiveTab();
  // Lays the tabs out: W = min((Width - 15) div n, DefaultTabWidth) from x 15, or MinTabWidth
  // each with the rest hidden.
  void CalcTabs();
  // The first visible tab whose rectangle holds the point (edges included), or -1.
  int32_t TabIndexAt(int32_t x, int32_t y) const;
  int32_t TabCount() const { return static_cast<int32_t>(FTabs.size()); }
  TskMDITab* Tabs(int32_t i) const { return FTabs.at(static_cast<size_t>(i)).get(); }
  int32_t HiddenTabCount() const { return FHiddenTabCount; }
  TskSkinMenuSpeedButton* AllTabsButton() const { return FAllTabsButton; }
  TskSkinMenuSpeedButton* HiddenTabsButton() const { return FHiddenTabsButton; }
  TskSkinPopupMenu* AllTabsMenu() const { return FAllTabsMenu; }
  TskSkinPopupMenu* HiddenTabsMenu() const { return FHiddenTabsMenu; }
  // Refills a list menu from the tabs (all, or only the hidden ones).
  void FillTabsMenu(bool hiddenOnly);

  bool ShowCloseButtons = false;
  TskSkinMDITabKind TabKind = sktkTab;
  TskSkinForm* skSkinForm() const { return FSkinForm; }
  void SetSkinForm(TskSkinForm* value);
  bool SupportChildMenus = true;
  bool UseSkinSize = true;
  bool UseSkinFont = true;
  bool MoveTabs = true;
  int32_t DefaultHeight = 21;
  TFont* DefaultFont() { return &FDefaultFont; }
  int32_t DefaultTabWidth = 100;
  int32_t MinTabWidth = 0;
  TskMDITabEvent OnTabMouseEnter, OnTabMouseLeave;
  TskMDITabMouseEvent OnTabMouseUp, OnTabMouseDown;
  TEvent<void(TskMDITab* MDITab, TCanvas* Cnvs)> OnTabGetDrawParamsEvent;

  void LookUpSkinIndex() override;
  void ApplySkinChange() override;

  // The skin's copies, read by the tabs.
  TskDataSkinTabControl* TabDescription() const { return FTab; }
  TBitmap* TabPicture() const { return FPicture; }
  int32_t CloseButtonSize() const { return FCloseButtonSize; }
  int32_t BottomBand() const { return FBottomBand; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void DrawPlainImage(TBitmap& bitmap) override;
  void DrawSkinImage(TBitmap& bitmap) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;

 private:
  void DrawTabs(TCanvas* canvas);
  void TrackTabs(int32_t x, int32_t y);
  void RedrawTab(TskMDITab* tab);
  int32_t DropIndex() const;
  void TabsMenuItemClick(TObject* sender);
  void ShowChild(TCustomForm* child);
  void PopupChildMenu(TskMDITab* tab, int32_t x, int32_t y);
  TskSkinMenuSpeedButton* MakeListButton(TAlign align, int32_t direction, TskSkinPopupMenu* menu);
  std::vector<std::unique_ptr<TskMDITab>> FTabs;
  TskSkinForm* FSkinForm = nullptr;
  TFont FDefaultFont;
  int32_t FBottomBand = 0;
  bool FDragging = false, FPressing = false;
  int32_t FDragStartX = 0, FDragOffset = 0, FDragIndex = -1, FDragLimit = 0;
  int32_t FHoverIndex = -1, FOldHoverIndex = -1;
  TskSkinMenuSpeedButton* FAllTabsButton = nullptr;
  TskSkinMenuSpeedButton* FHiddenTabsButton = nullptr;
  TskSkinPopupMenu* FAllTabsMenu;
  TskSkinPopupMenu* FHiddenTabsMenu;
  int32_t FHiddenTabCount = 0;
  int32_t FCloseButtonSize = 14;
  TskDataSkinTabControl* FTab = nullptr;
  TBitmap* FPicture = nullptr;
};
