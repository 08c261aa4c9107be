// The common controls of the class library over the window manager's track bar, up-down and
// progress bar classes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classlib/Controls.h"
#include "platform/classlib/ExtCtrls.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

// OnChange runs whenever the user moves the thumb (keys or mouse) and when Position is set
// to another value.
class TTrackBar : public TWinControl {
 public:
  CLASS_INFO(TTrackBar, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TTrackBar(TComponent* owner);

  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t v);
  int32_t Frequency() const { return FFrequency; }
  void SetFrequency(int32_t v);
  int32_t LineSize() const { return FLineSize; }
  void SetLineSize(int32_t v);
  int32_t PageSize() const { return FPageSize; }
  void SetPageSize(int32_t v);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation v);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark v);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle v);
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Changed() override;

 private:
  void SetRange(int32_t min, int32_t max);

  int32_t FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
};

enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TWinControl {
 public:
  CLASS_INFO(TProgressBar, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TProgressBar(TComponent* owner);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t v);
  int32_t Step() const { return FStep; }
  void SetStep(int32_t v);
  void StepIt();
  void StepBy(int32_t delta);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool v);
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation v);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

 private:
  void ReadPosition();

  int32_t FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
  bool FSmooth = false;
  TProgressBarOrientation FOrientation = pbHorizontal;
};

enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// Steps Position by Increment between Min and Max; an Associate control shows the number and
// lets the arrow keys step it.
class TUpDown : public TWinControl {
 public:
  CLASS_INFO(TUpDown, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TUpDown(TComponent* owner);
  ~TUpDown() override;

  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* control);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const;
  void SetPosition(int32_t v);
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t v);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool v);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool v);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool v);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton v);
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation v);

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void SetRange();

  TWinControl* FAssociate = nullptr;
  int32_t FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
  bool FWrap = false, FArrowKeys = true, FThousands = true;
  TUDAlignButton FAlignButton = udRight;
  TUDOrientation FOrientation = udVertical;
};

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

enum TCommonAVI { aviNone, aviCopyFile };

// A short animation of our own drawing: with aviCopyFile a sheet flies from one folder to
// another, kFrameCount frames, one every FrameInterval milliseconds while Active.
class TAnimate : public TCustomControl {
 public:
  CLASS_INFO(TAnimate, TCustomControl)
  PUBLISHED_PROPERTIES()
  static constexpr int32_t kFrameCount = 8;
  static constexpr int32_t kFrameWidth = 272, kFrameHeight = 60;
  explicit TAnimate(TComponent* owner);
  ~TAnimate() override;

  TCommonAVI CommonAVI() const { return FCommonAVI; }
  void SetCommonAVI(TCommonAVI v);
  bool Active() const { return FActive; }
  void SetActive(bool v);
  int32_t FrameCount() const { return FCommonAVI == aviNone ? 0 : kFrameCount; }
  int32_t Frame() const { return FFrame; }
  // Shows one frame (0-based) and stops.
  void Seek(int32_t frame);
  uint32_t FrameInterval() const;
  void SetFrameInterval(uint32_t ms);

 protected:
  void Paint() override;
  void Loaded() override;

 private:
  void NextFrame(TObject*);

  TCommonAVI FCommonAVI = aviNone;
  bool FActive = false;
  int32_t FFrame = 0;
  std::unique_ptr<TTimer> FTimer;
};

void RegisterComCtrlsClasses();
