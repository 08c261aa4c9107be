// The page control and its pages: one page at a time behind a row of tabs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Controls.h"

class TPageControl;

// One page of a page control; only the active page is shown.
class TTabSheet : public TWinControl {
 public:
  CLASS_INFO(TTabSheet, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* control);
  // The place among the pages; -1 without a page control.
  int32_t PageIndex() const;
  void SetPageIndex(int32_t index);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool v);

 protected:
  void Dispatch(TMessage& message) override;

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
};

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// Pages behind a row of tabs (or buttons); a tab click shows its page. Pages whose TabVisible
// is false have no tab and are shown only when made active in code. OnChanging may keep the
// page; OnChange follows a change the user made.
class TPageControl : public TCustomControl {
 public:
  CLASS_INFO(TPageControl, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int32_t PageCount() const { return static_cast<int32_t>(FPages.size()); }
  TTabSheet* Pages(int32_t index) const { return FPages.at(static_cast<size_t>(index)); }
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* page);
  int32_t ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }
  void SetActivePageIndex(int32_t index);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle v);
  // The pages that show a tab, in order, and where the tab of each lies.
  std::vector<TTabSheet*> VisibleTabs() const;
  TRect TabRect(int32_t tabIndex);
  // Selects the next (or previous) page that has a tab, as the user would; false when none.
  bool SelectNextPage(bool goForward);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, int32_t index);
  void TabsChanged();
  // A change asked for by the user: OnChanging may refuse it, OnChange follows it.
  void ChangeActivePage(TTabSheet* page);
  int32_t TabHeight();
  void PaintTab(TCanvas* c, TRect r, const std::string& caption, bool active);

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  TTabStyle FStyle = tsTabs;
};
