/*
 * Implements the common controls and publishes their properties to form data. The track bar,
 * progress bar and up-down wrap native window classes: fields hold the settings, CreateParams
 * turns some into style bits, CreateWnd sends the rest to a new window, and setters send messages
 * once a window exists. The page control draws its own tabs and shows one sheet at a time; sheets
 * join and leave it through their parent, by way of CM_CONTROLCHANGE. The animation is drawn frame
 * by frame from a timer. While csLoading is set, several setters hold back range checks, events or
 * the timer, since properties arrive one by one.
 */
#include "platform/classlib/ComCtrls.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/Text.h"
#include "platform/user/CommCtrl.h"

// ---- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 150, 45);
  SetParentColor(true);
}

void TTrackBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // The style bits below are read when the window is created, so a later change to one of these
  // fields needs a new window, not a message.
  CreateSubClass(params, TRACKBAR_CLASS);
  if (FOrientation == trVertical) params.Style |= TBS_VERT;
  if (FTickStyle == tsNone) params.Style |= TBS_NOTICKS;
  if (FTickStyle == tsAuto) params.Style |= TBS_AUTOTICKS;
  if (FTickMarks == tmTopLeft) params.Style |= TBS_TOP;
  if (FTickMarks == tmBoth) params.Style |= TBS_BOTH;
}

void TTrackBar::CreateWnd() {
  TWinControl::CreateWnd();
  // The range goes in before the position, because the native control limits a position to the
  // range it has at that moment. Redrawing is left to the last message.
  SendMessage(FHandle, TBM_SETRANGEMIN, FALSE, FMin);
  SendMessage(FHandle, TBM_SETRANGEMAX, FALSE, FMax);
  SendMessage(FHandle, TBM_SETTICFREQ, static_cast<WPARAM>(FFrequency), 0);
  SendMessage(FHandle, TBM_SETLINESIZE, 0, FLineSize);
  SendMessage(FHandle, TBM_SETPAGESIZE, 0, FPageSize);
  SendMessage(FHandle, TBM_SETPOS, TRUE, FPosition);
}

void TTrackBar::SetRange(int32_t min, int32_t max) {
  FMin = min;
  // A maximum below the minimum is raised to it: SetRange(5, 3) gives 5..5. SetPosition relies on
  // this, as std::clamp needs its bounds in order.
  FMax = std::max(min, max);
  if (HandleAllocated()) {
    SendMessage(FHandle, TBM_SETRANGEMIN, FALSE, FMin);
    SendMessage(FHandle, TBM_SETRANGEMAX, TRUE, FMax);
  }
  // Brings the old position into the new range and raises OnChange if that moves it: position 8 in
  // a new range of 0..5 becomes 5.
  SetPosition(FPosition);
}

// A minimum above the maximum pushes the maximum up: with 0..10, SetMin(20) gives 20..20.
void TTrackBar::SetMin(int32_t v) { SetRange(v, ComponentState().Contains(csLoading) ? FMax : std::max(v, FMax)); }
// A maximum below the minimum pulls the minimum down: with 0..10, SetMax(-5) gives -5..-5. While
// loading the minimum stays put, as its own value may still be to come.
void TTrackBar::SetMax(int32_t v) { SetRange(ComponentState().Contains(csLoading) ? FMin : std::min(v, FMin), v); }

void TTrackBar::SetPosition(int32_t v) {
  // Form data may set the position before the range it lies in.
  if (!ComponentState().Contains(csLoading)) v = std::clamp(v, FMin, FMax);
  // Sent before the test for equality, so the window is brought into line even when the field
  // already holds the value.
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETPOS, TRUE, v);
  if (v == FPosition) return;
  FPosition = v;
  Changed();
}

void TTrackBar::SetFrequency(int32_t v) {
  FFrequency = v;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETTICFREQ, static_cast<WPARAM>(v), 0);
}

void TTrackBar::SetLineSize(int32_t v) {
  FLineSize = v;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETLINESIZE, 0, v);
}

void TTrackBar::SetPageSize(int32_t v) {
  FPageSize = v;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETPAGESIZE, 0, v);
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) { SetOrientationAndTurn(FOrientation, v); }

// Tick marks and tick style reach the window as style bits in CreateParams, hence SetAndRecreate
// here and below.
void TTrackBar::SetTickMarks(TTickMark v) { SetAndRecreate(FTickMarks, v); }

void TTrackBar::SetTickStyle(TTickStyle v) { SetAndRecreate(FTickStyle, v); }

void TTrackBar::Changed() {
  // Values set by form data are not changes the program needs to hear of, so no event is raised
  // while loading.
  if (OnChange && !ComponentState().Contains(csLoading)) OnChange(this);
}

void TTrackBar::Dispatch(TMessage& message) {
  // The native control has already moved its thumb when this arrives. The new position is read
  // back from it, and OnChange is raised just when it differs from the field, so repeated
  // notifications at one place stay quiet.
  if (message.Msg == CN_HSCROLL || message.Msg == CN_VSCROLL) {
    auto pos = static_cast<int32_t>(SendMessage(FHandle, TBM_GETPOS, 0, 0));
    if (pos != FPosition) {
      FPosition = pos;
      Changed();
    }
    message.Result = 0;
    return;
  }
  TWinControl::Dispatch(message);
}

// ---- TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, PROGRESS_CLASS);
  if (FSmooth) params.Style |= PBS_SMOOTH;
  if (FOrientation == pbVertical) params.Style |= PBS_VERTICAL;
}

void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  // PBM_SETRANGE32 takes both limits in one message. It precedes the position, which the control
  // would otherwise fit into its initial range.
  SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  SendMessage(FHandle, PBM_SETSTEP, static_cast<WPARAM>(FStep), 0);
  SendMessage(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

// Takes over the position the window really has, which may have moved when its range changed or a
// step was made. Without a window the field keeps its value.
void TProgressBar::ReadPosition() {
  if (HandleAllocated()) FPosition = static_cast<int32_t>(SendMessage(FHandle, PBM_GETPOS, 0, 0));
}

void TProgressBar::SetMin(int32_t v) {
  FMin = v;
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  ReadPosition();
}

void TProgressBar::SetMax(int32_t v) {
  FMax = v;
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  ReadPosition();
}

void TProgressBar::SetPosition(int32_t v) {
  // The inner std::max keeps the bounds in order, as std::clamp is undefined with the lower bound
  // above the upper one: Min 50 and Max 10 give bounds 50..50. While loading the value is stored
  // as it comes, since the limits may follow later.
  FPosition = ComponentState().Contains(csLoading) ? v : std::clamp(v, FMin, std::max(FMin, FMax));
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetStep(int32_t v) {
  FStep = v;
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETSTEP, static_cast<WPARAM>(v), 0);
}

void TProgressBar::StepIt() {
  // The step is worked out by the native control, so a window must exist first; its result is then
  // read back into the field.
  HandleNeeded();
  SendMessage(FHandle, PBM_STEPIT, 0, 0);
  ReadPosition();
}

// Going through SetPosition, this stops at the ends of the range: from 95 with Max 100, StepBy(10)
// gives 100.
void TProgressBar::StepBy(int32_t delta) { SetPosition(FPosition + delta); }

void TProgressBar::SetSmooth(bool v) { SetAndRecreate(FSmooth, v); }

void TProgressBar::SetOrientation(TProgressBarOrientation v) { SetAndRecreate(FOrientation, v); }

// ---- TUpDown

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 17, 25); }

// Withdraws the free notification, so that the associated control does not later notify an object
// that is gone.
TUpDown::~TUpDown() { SetAssociate(nullptr); }

void TUpDown::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, UPDOWN_CLASS);
  // With this style the native control writes its position into the text of the associated control
  // by itself.
  params.Style |= UDS_SETBUDDYINT;
  params.Style |= FAlignButton == udRight ? UDS_ALIGNRIGHT : UDS_ALIGNLEFT;
  if (FWrap) params.Style |= UDS_WRAP;
  if (FArrowKeys) params.Style |= UDS_ARROWKEYS;
  // The style bit is the reverse of the field: it switches the thousands separators off.
  if (!FThousands) params.Style |= UDS_NOTHOUSANDS;
  if (FOrientation == udHorizontal) params.Style |= UDS_HORZ;
}

void TUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  SetRange();
  SendMessage(FHandle, UDM_SETPOS32, 0, FPosition);
  // A single acceleration entry, valid from 0 seconds on, so the step stays the same however long
  // the button is held.
  UDACCEL accel{0, static_cast<UINT>(FIncrement)};
  SendMessage(FHandle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  // Applies an association made while there was no window; SetAssociate sends it at once when
  // there is one.
  if (FAssociate) SendMessage(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FAssociate->Handle()), 0);
}

void TUpDown::SetRange() {
  if (HandleAllocated()) SendMessage(FHandle, UDM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
}

// Moves the association from one control to another. The old control is released before the new
// one is asked for notification, so at most one control at a time is tied to this field. nullptr
// just ends the association.
void TUpDown::SetAssociate(TWinControl* control) {
  if (control == FAssociate) return;
  if (FAssociate) {
    FAssociate->RemoveFreeNotification(this);
    if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, 0, 0);
  }
  FAssociate = control;
  if (!control) return;
  control->FreeNotification(this);
  if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control->Handle()), 0);
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // The associated control is being freed. Both the field and the window must let go of it, or
  // CreateWnd and the native control would go on using a dead control.
  if (operation == opRemove && component == FAssociate) {
    FAssociate = nullptr;
    if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, 0, 0);
  }
}

void TUpDown::SetMin(int32_t v) {
  FMin = v;
  SetRange();
}

void TUpDown::SetMax(int32_t v) {
  FMax = v;
  SetRange();
}

// The window holds the current position as long as it exists; the field serves before that and is
// what CreateWnd starts from.
int32_t TUpDown::Position() const {
  return FHandle ? static_cast<int32_t>(SendMessage(FHandle, UDM_GETPOS32, 0, 0)) : FPosition;
}

void TUpDown::SetPosition(int32_t v) {
  FPosition = v;
  if (!HandleAllocated()) return;
  SendMessage(FHandle, UDM_SETPOS32, 0, v);
  // The window limits the value to its range, so what it kept is read back: with 0..100,
  // SetPosition(150) leaves 100. Without a window the value is stored unchanged and the limit
  // applies once CreateWnd sends it.
  FPosition = Position();
}

void TUpDown::SetIncrement(int32_t v) {
  // The step is at least 1: both 0 and -5 are stored as 1.
  FIncrement = std::max(1, v);
  if (!HandleAllocated()) return;
  UDACCEL accel{0, static_cast<UINT>(FIncrement)};
  SendMessage(FHandle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

void TUpDown::SetWrap(bool v) { SetAndRecreate(FWrap, v); }

void TUpDown::SetArrowKeys(bool v) { SetAndRecreate(FArrowKeys, v); }

void TUpDown::SetThousands(bool v) { SetAndRecreate(FThousands, v); }

void TUpDown::SetAlignButton(TUDAlignButton v) { SetAndRecreate(FAlignButton, v); }

void TUpDown::SetOrientation(TUDOrientation v) { SetAndRecreate(FOrientation, v); }

void TUpDown::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: {
      auto* nm = reinterpret_cast<NMUPDOWN*>(message.LParam);
      bool allow = true;
      // Asked before the position moves. A handler that clears `allow` makes the result 1, which
      // tells the native control to drop the change.
      if (nm->hdr.code == UDN_DELTAPOS && OnChanging) OnChanging(this, allow);
      message.Result = allow ? 0 : 1;
      return;
    }
    case CN_HSCROLL:
    case CN_VSCROLL: {
      int32_t old = FPosition;
      // The message carries 16 bits, in which 40000 would arrive as -25536. It is a fallback: the
      // next line replaces it with the full position from the window.
      FPosition = static_cast<int16_t>(HIWORD(message.WParam));
      FPosition = Position();
      // The direction comes from comparing positions, and an unchanged one counts as btNext. Both
      // handlers run after FPosition is updated, OnClick first.
      if (OnClick) OnClick(this, FPosition >= old ? btNext : btPrev);
      if (OnChange) OnChange(this);
      return;
    }
    default:
      TWinControl::Dispatch(message);
  }
}

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetParentColor(true);
  // A sheet starts hidden; SetActivePage shows it when its turn comes.
  FVisible = false;
}

// Leaves the page control while the object is still a TTabSheet. In a base class destructor the
// dynamic_cast in TPageControl::Dispatch would no longer recognise it as a page.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

// Changes the parent and leaves FPageControl alone: InsertPage and RemovePage set that field when
// the page control hears of the new or lost child.
void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == FPageControl) return;
  SetParent(control);
}

// Counts all sheets of the page control, those with hidden tabs included; -1 without a page
// control.
int32_t TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int32_t>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int32_t index) {
  if (FPageControl) FPageControl->MovePage(this, index);
}

// Hides or shows the tab alone. The sheet stays in the page control and, if it is the active one,
// stays on show.
void TTabSheet::SetTabVisible(bool v) {
  if (v == FTabVisible) return;
  FTabVisible = v;
  if (FPageControl) FPageControl->TabsChanged();
}

void TTabSheet::Dispatch(TMessage& message) {
  TWinControl::Dispatch(message);
  // Tab widths are measured from the captions, so a new caption shifts the tabs after it.
  if (message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->TabsChanged();
}

// ---- TPageControl

namespace {
// The padding is for both sides together, 6 pixels left and right of the centred text; the frame
// width applies to each side.
constexpr int32_t kTabPadding = 12, kPageFrame = 4;
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
  SetColor(clBtnFace);
}

TPageControl::~TPageControl() {
  // Keeps RemovePage from activating another page during destruction. The sheets' back pointers
  // are cleared next, so a sheet freed later finds nothing to leave in SetPageControl(nullptr).
  FComponentState.Include(csDestroying);
  for (TTabSheet* page : FPages) page->FPageControl = nullptr;
}

void TPageControl::Dispatch(TMessage& message) {
  // WParam is the child and LParam tells whether it comes (nonzero) or goes. Children that are not
  // sheets are ignored.
  if (message.Msg == CM_CONTROLCHANGE) {
    auto* control = reinterpret_cast<TControl*>(message.WParam);
    if (auto* page = dynamic_cast<TTabSheet*>(control)) {
      if (message.LParam)
        InsertPage(page);
      else
        RemovePage(page);
    }
    return;
  }
  // The height and width of the tabs follow the font, so the page area has to be worked out again.
  if (message.Msg == CM_FONTCHANGED) TabsChanged();
  TCustomControl::Dispatch(message);
}

void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  // Must be set before SetActivePage, which refuses a sheet that does not belong to this control.
  page->FPageControl = this;
  page->FreeNotification(this);
  if (!FActivePage) SetActivePage(page);
  TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(FPages.begin(), FPages.end(), page);
  // A sheet can be reported twice, by CM_CONTROLCHANGE and by Notification; the second report ends
  // here.
  if (it == FPages.end()) return;
  size_t index = static_cast<size_t>(it - FPages.begin());
  FPages.erase(it);
  page->FPageControl = nullptr;
  if (page == FActivePage) {
    // Cleared before a successor is chosen, so SetActivePage finds no old page and does not touch
    // the one that is leaving.
    FActivePage = nullptr;
    // The sheet that moved into the gap takes over, or the last one if the gap was at the end. Of
    // A, B, C, removing active B (index 1) activates C; removing active C gives min(2, 1) = 1,
    // which is B.
    if (!FPages.empty() && !ComponentState().Contains(csDestroying))
      SetActivePage(FPages[std::min(index, FPages.size() - 1)]);
  }
  TabsChanged();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  // Compares addresses without a cast, since the component may be partly destroyed by now. The
  // loop must end after RemovePage, which erases from the very list it walks.
  for (TTabSheet* page : FPages)
    if (page == component) {
      RemovePage(page);
      return;
    }
}

void TPageControl::MovePage(TTabSheet* page, int32_t index) {
  auto it = std::find(FPages.begin(), FPages.end(), page);
  if (it == FPages.end()) return;
  FPages.erase(it);
  // The index is limited after the sheet has been taken out, so it means the final place: moving A
  // to 5 in A, B, C leaves B, C, limits 5 to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int32_t>(FPages.size()));
  FPages.insert(FPages.begin() + index, page);
  TabsChanged();
}

// Switches pages without raising OnChanging or OnChange; ChangeActivePage does that for the user's
// choices. nullptr leaves no page active.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->FPageControl != this) return;
  if (page == FActivePage) return;
  TTabSheet* old = FActivePage;
  FActivePage = page;
  if (page) {
    // The sheet gets its final bounds before it is shown, so it does not appear at an old size
    // first.
    page->SetBoundsRect([this] {
      TRect r = ClientRect();
      AdjustClientRect(r);
      return r;
    }());
    page->SetVisible(true);
    page->BringToFront();
  }
  // Hidden after the new page is up, so there is no moment with neither on show.
  if (old) old->SetVisible(false);
  // The focus may not stay on a page that is no longer shown.
  if (TCustomForm* form = GetParentForm(); form && old && old->ContainsControl(form->ActiveControl()))
    if (CanFocus()) SetFocus();
  Invalidate();
}

void TPageControl::SetActivePageIndex(int32_t index) {
  // An index outside the pages means no active page.
  SetActivePage(index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetStyle(TTabStyle v) {
  FStyle = v;
  // The style also decides how much room the tabs and the frame take from the page area, so
  // repainting alone would not do.
  TabsChanged();
}

// Tab indices in TabRect, MouseDown and Paint count within this list, not within FPages: with the
// second of three tabs hidden, tab 1 is page 2.
std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> tabs;
  for (TTabSheet* page : FPages)
    if (page->FTabVisible) tabs.push_back(page);
  return tabs;
}

// Returns 0 when no tab is visible, which callers take as no tab row at all. Otherwise it is the
// text height plus 6, so 19 for text 13 high.
int32_t TPageControl::TabHeight() {
  if (VisibleTabs().empty()) return 0;
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  return measure.Canvas()->TextHeight("0") + 6;
}

TRect TPageControl::TabRect(int32_t tabIndex) {
  std::vector<TTabSheet*> tabs = VisibleTabs();
  // Besides giving an empty rectangle, this guarantees that the loop below, which has no end
  // condition of its own, reaches tabIndex.
  if (tabIndex < 0 || tabIndex >= static_cast<int32_t>(tabs.size())) return Rect(0, 0, 0, 0);
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  int32_t left = 2, height = TabHeight();
  for (int32_t i = 0;; ++i) {
    // Hotkey marks are left out of the measure, as DrawText does not draw them. With texts 30 and
    // 40 wide, tsTabs puts the tabs at 2..44 and 44..96; the button styles leave a gap of 3, so
    // the second lies at 47..99.
    int32_t width = measure.Canvas()->TextWidth(StripHotkey(tabs[static_cast<size_t>(i)]->Caption())) + kTabPadding;
    if (i == tabIndex) return Rect(left, 2, left + width, 2 + height);
    left += width + (FStyle == tsTabs ? 0 : 3);
  }
}

void TPageControl::TabsChanged() {
  Realign();
  Invalidate();
}

void TPageControl::AdjustClientRect(TRect& rect) {
  // With tabs 19 high, tsTabs takes 19 + 2 plus the frame of 4 from the top, 25 in all, and 4 from
  // each other side. The button styles take 19 + 5 = 24 from the top and have no frame.
  int32_t tabs = TabHeight();
  if (FStyle == tsTabs) {
    rect.top += tabs ? tabs + 2 : 0;
    InflateRect(&rect, -kPageFrame, -kPageFrame);
  } else if (tabs) {
    rect.top += tabs + 5;
  }
}

void TPageControl::AlignControls(TControl* control, TRect& rect) {
  // Hidden sheets are sized along with the active one, so each fills the page area whatever is on
  // show.
  for (TTabSheet* page : FPages) page->SetBoundsRect(rect);
  TCustomControl::AlignControls(control, rect);
}

// The path for keyboard and mouse: OnChanging may refuse the switch, and OnChange follows once it
// is made.
void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (!page || page == FActivePage) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePage(page);
  if (OnChange) OnChange(this);
}

bool TPageControl::SelectNextPage(bool goForward) {
  std::vector<TTabSheet*> tabs = VisibleTabs();
  if (tabs.empty()) return false;
  auto n = static_cast<int32_t>(tabs.size());
  auto at = static_cast<int32_t>(std::find(tabs.begin(), tabs.end(), FActivePage) - tabs.begin());
  // `at` equals n when the active page has no visible tab; the first tab is taken then. Otherwise
  // the index wraps: of 3 tabs, going back from 0 gives (-1 % 3 + 3) % 3 = 2, and going on from 2
  // gives 0.
  int32_t next = at == n ? 0 : ((goForward ? at + 1 : at - 1) % n + n) % n;
  ChangeActivePage(tabs[static_cast<size_t>(next)]);
  return true;
}

void TPageControl::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // A key that was used is set to 0 so that it has no further effect. That holds even if
  // OnChanging refused the switch, as SelectNextPage reports whether there are tabs, not whether
  // the page changed.
  if ((key == VK_LEFT || key == VK_RIGHT) && SelectNextPage(key == VK_RIGHT)) key = 0;
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  std::vector<TTabSheet*> tabs = VisibleTabs();
  for (int32_t i = 0; i < static_cast<int32_t>(tabs.size()); ++i) {
    TRect r = TabRect(i);
    // The right and bottom edges are excluded, so a click on the border of two touching tabs
    // belongs to the second alone.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      ChangeActivePage(tabs[static_cast<size_t>(i)]);
      return;
    }
  }
}

void TPageControl::PaintTab(TCanvas* c, TRect r, const std::string& caption, bool active) {
  HDC dc = c->Handle();
  if (FStyle == tsTabs) {
    // The active tab grows by 2 on every side and so stands out over its neighbours.
    if (active) InflateRect(&r, 2, 2);
    // One pixel taller than the tab and drawn without a bottom edge, which leaves the tab open
    // towards its page.
    RECT edge = Rect(r.left, r.top, r.right, r.bottom + 1);
    DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
  } else if (FStyle == tsButtons || active) {
    RECT edge = r;
    DrawEdge(dc, &edge, active ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  DrawText(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TPageControl::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  if (FStyle == tsTabs) {
    RECT frame = ClientRect();
    int32_t tabs = TabHeight();
    // The same offset as in AdjustClientRect: tabs start at 2, so the frame begins right where
    // they end.
    frame.top += tabs ? tabs + 2 : 0;
    DrawEdge(c->Handle(), &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  std::vector<TTabSheet*> tabs = VisibleTabs();
  for (int32_t i = 0; i < static_cast<int32_t>(tabs.size()); ++i)
    PaintTab(c, TabRect(i), tabs[static_cast<size_t>(i)]->Caption(), tabs[static_cast<size_t>(i)] == FActivePage);
  // An active page with a hidden tab has no place in `tabs`, so there is nothing to put the focus
  // rectangle on.
  if (Focused() && FActivePage && FActivePage->FTabVisible) {
    auto at = std::find(tabs.begin(), tabs.end(), FActivePage) - tabs.begin();
    RECT focus = TabRect(static_cast<int32_t>(at));
    InflateRect(&focus, -3, -3);
    DrawFocusRect(c->Handle(), &focus);
  }
}

// ---- TAnimate

namespace {

constexpr TColor kFolderColour = static_cast<TColor>(0x00ADFF);  // orange-yellow, as 0x00BBGGRR
constexpr int32_t kFolderWidth = 40, kFolderHeight = 28, kSheetWidth = 14, kSheetHeight = 18;

void DrawFolder(TCanvas* c, int32_t left, int32_t top) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(kFolderColour);
  c->Rectangle(left, top + 4, left + kFolderWidth, top + 4 + kFolderHeight);
  // The flap reaches one pixel into the body, so its lower outline falls on the body's upper one.
  c->Rectangle(left, top, left + 14, top + 5);
}

}  // namespace

// The timer has no owner because the unique_ptr frees it; an owner would free it a second time. It
// stays off until SetActive starts it.
TAnimate::TAnimate(TComponent* owner) : TCustomControl(owner), FTimer(std::make_unique<TTimer>(nullptr)) {
  SetBounds(0, 0, kFrameWidth, kFrameHeight);
  SetParentColor(true);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(100);
  FTimer->OnTimer = TNotifyEvent::Bind<&TAnimate::NextFrame>(this);
}

// Unhooked first, so that no tick can call NextFrame while the object is being taken apart.
TAnimate::~TAnimate() { FTimer->OnTimer = nullptr; }

void TAnimate::SetCommonAVI(TCommonAVI v) {
  FCommonAVI = v;
  // A new choice starts from the first frame. It does not start the animation, but choosing
  // aviNone stops it.
  FFrame = 0;
  if (v == aviNone) SetActive(false);
  Invalidate();
}

void TAnimate::SetActive(bool v) {
  // Without an animation, Active cannot be turned on. While loading, the wish is kept in FActive
  // and the timer waits for Loaded.
  FActive = v && FCommonAVI != aviNone;
  FTimer->SetEnabled(FActive && !ComponentState().Contains(csLoading));
}

void TAnimate::Loaded() {
  // The inherited Loaded comes first, because SetActive keeps the timer off for as long as
  // csLoading is set.
  TCustomControl::Loaded();
  SetActive(FActive);
}

uint32_t TAnimate::FrameInterval() const { return FTimer->Interval(); }
void TAnimate::SetFrameInterval(uint32_t ms) { FTimer->SetInterval(ms); }

void TAnimate::Seek(int32_t frame) {
  SetActive(false);
  // The inner std::max keeps the upper bound from falling below 0 when there are no frames.
  FFrame = std::clamp(frame, 0, std::max(0, FrameCount() - 1));
  Invalidate();
}

void TAnimate::NextFrame(TObject*) {
  // After the last frame comes frame 0 again, so the animation runs until it is stopped.
  FFrame = (FFrame + 1) % kFrameCount;
  Invalidate();
}

void TAnimate::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  if (FCommonAVI == aviNone) return;
  // Centres the folder with its flap, 28 + 4 = 32 high: in a height of 60 it starts at 14.
  int32_t top = (Height() - kFolderHeight - 4) / 2;
  int32_t from = 20, to = Width() - 20 - kFolderWidth;
  DrawFolder(c, from, top);
  DrawFolder(c, to, top);
  // The sheet rises out of the first folder and sinks into the second along a half circle.
  double t = static_cast<double>(FFrame) / (kFrameCount - 1);
  // `t` runs from 0 to 1 over the frames, carrying the sheet from the middle of one folder to the
  // middle of the other. In a width of 200, `to` is 140 and x goes from 20 + 20 - 7 = 33 to 153.
  int32_t x = from + kFolderWidth / 2 + static_cast<int32_t>(t * (to - from)) - kSheetWidth / 2;
  // The sine is 0 at both ends, where the sheet lies at the folders' bodies (top + 4), and 1
  // halfway, where y is top + 4 - (top + 2) = 2, just below the upper edge.
  int32_t y = top + 4 - static_cast<int32_t>(std::sin(t * 3.14159265358979) * (top + 2));
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clWhite);
  c->Rectangle(x, y, x + kSheetWidth, y + kSheetHeight);
}

// ---- Published properties

const TPropertyTable& TTrackBar::StaticProperties() {
  using C = TTrackBar;
  // Built on the first call and shared by all track bars; it extends the table of TWinControl. The
  // enum names must stand in the order of the enum's values, as the setter casts the number
  // directly. The same goes for the tables below.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Integer<C>("Frequency", &C::Frequency, &C::SetFrequency, 1)
          .Integer<C>("LineSize", &C::LineSize, &C::SetLineSize, 1)
          .Integer<C>("Max", &C::Max, &C::SetMax, 10)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Enum<C>(
              "Orientation", &C::Orientation,
              [](C& c, int v) { c.SetOrientation(static_cast<TTrackBarOrientation>(v)); },
              {"trHorizontal", "trVertical"}, trHorizontal)
          .Integer<C>("PageSize", &C::PageSize, &C::SetPageSize, 2)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Enum<C>(
              "TickMarks", &C::TickMarks, [](C& c, int v) { c.SetTickMarks(static_cast<TTickMark>(v)); },
              {"tmBottomRight", "tmTopLeft", "tmBoth"}, tmBottomRight)
          .Enum<C>(
              "TickStyle", &C::TickStyle, [](C& c, int v) { c.SetTickStyle(static_cast<TTickStyle>(v)); },
              {"tsNone", "tsAuto", "tsManual"}, tsAuto)
          .Event<C>("OnChange", &C::OnChange);
  return table;
}

const TPropertyTable& TProgressBar::StaticProperties() {
  using C = TProgressBar;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Integer<C>("Max", &C::Max, &C::SetMax, 100)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Enum<C>(
              "Orientation", &C::Orientation,
              [](C& c, int v) { c.SetOrientation(static_cast<TProgressBarOrientation>(v)); },
              {"pbHorizontal", "pbVertical"}, pbHorizontal)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Boolean<C>("Smooth", &C::Smooth, &C::SetSmooth, false)
          .Integer<C>("Step", &C::Step, &C::SetStep, 10);
  return table;
}

const TPropertyTable& TUpDown::StaticProperties() {
  using C = TUpDown;
  // Associate refers to another component on the form, and passes through SetAssociate, which also
  // arranges the free notification.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "AlignButton", &C::AlignButton, [](C& c, int v) { c.SetAlignButton(static_cast<TUDAlignButton>(v)); },
              {"udLeft", "udRight"}, udRight)
          .Boolean<C>("ArrowKeys", &C::ArrowKeys, &C::SetArrowKeys, true)
          .Reference<C, TWinControl>("Associate", &C::Associate, &C::SetAssociate)
          .Integer<C>("Increment", &C::Increment, &C::SetIncrement, 1)
          .Integer<C>("Max", &C::Max, &C::SetMax, 100)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Enum<C>(
              "Orientation", &C::Orientation, [](C& c, int v) { c.SetOrientation(static_cast<TUDOrientation>(v)); },
              {"udHorizontal", "udVertical"}, udVertical)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Boolean<C>("Thousands", &C::Thousands, &C::SetThousands, true)
          .Boolean<C>("Wrap", &C::Wrap, &C::SetWrap, false)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnChanging", &C::OnChanging)
          .Event<C>("OnClick", &C::OnClick);
  return table;
}

const TPropertyTable& TTabSheet::StaticProperties() {
  using C = TTabSheet;
  // PageIndex has an effect once the sheet has a page control; SetPageIndex ignores it before
  // that.
  static const TPropertyTable table = TPropertyTable(&TWinControl::StaticProperties())
                                          .Integer<C>("PageIndex", &C::PageIndex, &C::SetPageIndex)
                                          .Boolean<C>("TabVisible", &C::TabVisible, &C::SetTabVisible, true);
  return table;
}

const TPropertyTable& TPageControl::StaticProperties() {
  using C = TPageControl;
  // ActivePage is set through SetActivePage, so a sheet of another page control is ignored and no
  // event is raised.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Reference<C, TTabSheet>("ActivePage", &C::ActivePage, &C::SetActivePage)
          .Enum<C>(
              "Style", &C::Style, [](C& c, int v) { c.SetStyle(static_cast<TTabStyle>(v)); },
              {"tsTabs", "tsButtons", "tsFlatButtons"}, tsTabs)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnChanging", &C::OnChanging);
  return table;
}

const TPropertyTable& TAnimate::StaticProperties() {
  using C = TAnimate;
  // CommonAVI stands before Active for a reason: SetActive(true) is dropped while the animation is
  // still aviNone, so the other order would lose the setting.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "CommonAVI", &C::CommonAVI, [](C& c, int v) { c.SetCommonAVI(static_cast<TCommonAVI>(v)); },
              {"aviNone", "aviCopyFile"}, aviNone)
          .Boolean<C>("Active", &C::Active, &C::SetActive, false);
  return table;
}

const TPropertyTable& TListColumn::StaticProperties() {
  using C = TListColumn;
  // Columns are collection items, not components, so this table extends that of TCollectionItem.
  static const TPropertyTable table =
      TPropertyTable(&TCollectionItem::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .String<C>("Caption", &C::Caption, &C::SetCaption)
          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
          .Integer<C>("Width", &C::Width, &C::SetWidth, 50);
  return table;
}

const TPropertyTable& TCustomListView::StaticProperties() {
  using C = TCustomListView;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Boolean<C>("ColumnClick", &C::ColumnClick, &C::SetColumnClick, true)
          .Boolean<C>("FullDrag", &C::FullDrag, &C::SetFullDrag, false)
          .Boolean<C>("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Reference<C, TCustomImageList>("LargeImages", &C::LargeImages, &C::SetLargeImages)
          .Boolean<C>("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
          .Boolean<C>("OwnerData", &C::OwnerData, &C::SetOwnerData, false)
          .Boolean<C>("RowSelect", &C::RowSelect, &C::SetRowSelect, false)
          .Boolean<C>("ShowColumnHeaders", &C::ShowColumnHeaders, &C::SetShowColumnHeaders, true)
          .Reference<C, TCustomImageList>("SmallImages", &C::SmallImages, &C::SetSmallImages)
          .Enum<C>(
              "ViewStyle", &C::ViewStyle, [](C& c, int v) { c.SetViewStyle(static_cast<TViewStyle>(v)); },
              {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, vsIcon)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnColumnClick", &C::OnColumnClick)
          .Event<C>("OnData", &C::OnData)
          .Event<C>("OnSelectItem", &C::OnSelectItem);
  return table;
}

const TPropertyTable& TCustomTreeView::StaticProperties() {
  using C = TCustomTreeView;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Boolean<C>("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages)
          .Integer<C>("Indent", &C::Indent, &C::SetIndent, 19)
          .Boolean<C>("ShowButtons", &C::ShowButtons, &C::SetShowButtons, true)
          .Boolean<C>("ShowLines", &C::ShowLines, &C::SetShowLines, true)
          .Boolean<C>("ShowRoot", &C::ShowRoot, &C::SetShowRoot, true)
          .Reference<C, TCustomImageList>("StateImages", &C::StateImages, &C::SetStateImages)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnCollapsed", &C::OnCollapsed)
          .Event<C>("OnExpanded", &C::OnExpanded);
  return table;
}

void RegisterComCtrlsClasses() {
  // Has to run before form data that names these classes is read, as FindClass raises
  // EClassNotFound for an unknown name. Running it again does no harm, because the first
  // registration is kept. TListColumn is not listed: these entries create components from an
  // owner, and a column belongs to a collection.
  RegisterClasses<TTrackBar, TProgressBar, TUpDown, TTabSheet, TPageControl, TAnimate, TListView, TTreeView>();
}
