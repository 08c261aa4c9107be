/*
 * Shows menus as skinned popup windows: an engine keeps a stack of open windows, one per menu
 * level, and each window loads, measures, places and paints its rows. A popup menu component finds
 * the engine of its form and calls Popup, which closes what was open and pushes the first level;
 * activating a row with children pushes the next. Mouse position is polled by a timer, keys come
 * through ProcessKey, and both end in the rows' Select, Deselect and Click. A closed window is
 * retired and parked in a list, then freed later, because it may still be running the handler that
 * closed it. A leaf's command is sent after all levels are closed, and a shared alive flag tells
 * the caller whether the engine outlived it.
 */
#include "skin/skSkinMenus.h"

#include <algorithm>
#include <utility>

#include "platform/classlib/Forms.h"
#include "platform/classlib/ImgList.h"
#include "platform/classlib/WindowCanvas.h"
#include "platform/runtime/SysTime.h"
#include "platform/user/User.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skUtils.h"

namespace {

// Identifies the window's own scroll timer, so that Dispatch can tell its WM_TIMER from others by
// WParam.
constexpr UINT_PTR kScrollTimer = 1;
// Height in pixels of each scroll strip; a scrolling window gives up this much at the top and
// again at the bottom of its items area.
constexpr int32_t kScrollArea = 10;

// Windows of engines that went while one of their windows was still handling a message; freed
// with the next engine's flush, outside every handler.
std::vector<std::unique_ptr<TskSkinPopupWindow>>& Orphans() {
  // Allocated once and never destroyed, so no window is freed by static destruction at process
  // exit.
  static auto* orphans = new std::vector<std::unique_ptr<TskSkinPopupWindow>>();
  return *orphans;
}

}  // namespace

// Null stands for no data, an index outside the list (such as -1) and an empty bitmap alike, so
// callers need to test only the pointer.
TBitmap* SkinMenuPicture(TskSkinData* data, int32_t index) {
  if (!data || index < 0 || index >= static_cast<int32_t>(data->ActivePictures.size())) return nullptr;
  TBitmap* b = data->ActivePictures[static_cast<size_t>(index)].get();
  return b && !b->Empty() ? b : nullptr;
}

// Frames count from 1. A still picture lower than the strip means the frames are stacked,
// otherwise they lie side by side. With a strip 0,0,100,60, three frames and a still 20 high, h is
// 20 and frame 2 is 0,20,100,40.
TRect AnimationFrameRect(const TRect& strip, int32_t count, const TRect& still, int32_t frame) {
  // A count of zero would divide by zero below; it is taken as one frame filling the strip.
  const int32_t n = std::max(1, count);
  if (HeightOfRect(still) < HeightOfRect(strip)) {
    const int32_t h = HeightOfRect(strip) / n;
    return {strip.left, strip.top + h * (frame - 1), strip.right, strip.top + h * frame};
  }
  const int32_t w = WidthOfRect(strip) / n;
  return {strip.left + w * (frame - 1), strip.top, strip.left + w * frame, strip.bottom};
}

// The format decides whether this draws or measures: with DT_CALCRECT nothing is drawn and r comes
// back resized to the text, which is how LayoutSize uses it.
int32_t DrawMenuText(TCanvas* canvas, const std::string& text, TRect& r, UINT format) {
  return DrawText(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, format);
}

// Synchronous either way: the control has handled the message when this returns. A windowed
// control without a handle gets it through Perform, so that no window is created just to be told
// something.
void SendMenuMessage(TControl* control, UINT msg) {
  if (!control) return;
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
    SendMessage(w->Handle(), msg, 0, 0);
  else
    control->Perform(msg, 0, 0);
}

void SetMenuPopupParams(TCreateParams& params) {
  // Replaces the style instead of adding to it, so no border or caption remains and client
  // coordinates differ from screen ones only by Left and Top. ActivateItem relies on that when it
  // turns a row rectangle into a screen one.
  params.Style = WS_POPUP;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  params.WndParent = nullptr;
  params.ClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
}

bool AnswerMenuPopupMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      // Claims the background as erased: PaintOnCanvas covers the whole client area from one
      // bitmap, and a separate erase would flicker.
      message.Result = 1;
      return true;
    case WM_MOUSEACTIVATE:
      // The click is still delivered, but the window that was active stays active while the menu
      // is used.
      message.Result = MA_NOACTIVATE;
      return true;
    default:
      return false;
  }
}

// Only classifies the message; closing the menu and passing the message on are left to the caller.
bool IsMenuCloseMessage(UINT msg) {
  switch (msg) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
    case WM_MOUSEACTIVATE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_PARENTNOTIFY:
      return true;
    default:
      return false;
  }
}

TskSkinForm* FindSkinFormComponent(TComponent* component) {
  if (!component) return nullptr;
  // Looks at direct components only and takes the first match; nested owners are not searched.
  for (int32_t i = 0; i < component->ComponentCount(); ++i)
    if (auto* f = dynamic_cast<TskSkinForm*>(component->Components(i))) return f;
  return nullptr;
}

// ---- popup window ----------------------------------------------------------------------------

TskSkinPopupWindow::TskSkinPopupWindow(TskSkinMenu* menu, TskDataSkinPopupWindow* description)
    : TCustomControl(nullptr), Menu(menu) {
  // Stays hidden, with both timers off, until Present has given the window its place; the timers
  // are owned by the window and go with it.
  SetVisible(false);
  HoverTimer = new TTimer(this);
  HoverTimer->SetEnabled(false);
  HoverTimer->SetInterval(50);
  HoverTimer->OnTimer = TNotifyEvent::Bind<&TskSkinPopupWindow::MouseTrackTimerTick>(this);
  AnimationTimer = new TTimer(this);
  AnimationTimer->SetEnabled(false);
  AnimationTimer->SetInterval(20);
  AnimationTimer->OnTimer = TNotifyEvent::Bind<&TskSkinPopupWindow::ItemAnimateTimerTick>(this);
  if (description && menu->SkinData) {
    // The record, skin data and picture are set together or not at all, so a non-null WindowRecord
    // guarantees a WindowPicture. The mask is optional and may be null beside them.
    if (TBitmap* picture = SkinMenuPicture(menu->SkinData, description->WindowPictureIndex)) {
      WindowRecord = description;
      SkinData = menu->SkinData;
      WindowPicture = picture;
      MaskPicture = SkinMenuPicture(SkinData, description->MaskPictureIndex);
    }
  }
}

TskSkinPopupWindow::~TskSkinPopupWindow() {
  // Rows hold a pointer back to this window, so they go while it is still whole.
  Rows.clear();
  if (HandleAllocated()) KillTimer(Handle(), kScrollTimer);
  DestroyHandle();
  if (FRegion) DeleteObject(FRegion);
}

void TskSkinPopupWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  SetMenuPopupParams(params);
}

// Takes the window out of use without destroying it, since it may be deep in its own message
// handler. Clearing Menu is the signal to that handler: code that calls out to a row or the engine
// tests Menu again before it goes on.
void TskSkinPopupWindow::Retire() {
  HoverTimer->SetEnabled(false);
  AnimationTimer->SetEnabled(false);
  if (HandleAllocated()) {
    KillTimer(Handle(), kScrollTimer);
    // Hides the window at the system level at once, without moving, reordering or activating
    // anything.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetVisible(false);
  Menu = nullptr;
}

int32_t TskSkinPopupWindow::PlainRowHeight() const { return Menu ? Menu->DefMenuItemHeight : 20; }

void TskSkinPopupWindow::Show(const TRect& r, TMenuItem* item, int32_t firstIndex, bool submenu, bool upward) {
  // Waiting messages are handled before a fade, because the fade loop in Present pumps none until
  // it has finished.
  if (LayeredWindowsAvailable() && Menu->AlphaBlend && Menu->AlphaBlendAnimation && Menu->OpeningFirstLevel)
    Application->ProcessMessages();
  Load(item, nullptr, firstIndex);
  Present(r, submenu, upward);
}

void TskSkinPopupWindow::ShowMerged(const TRect& r, TMenuItem* first, TMenuItem* second, int32_t firstIndex,
                                    bool submenu, bool upward) {
  if (LayeredWindowsAvailable() && Menu->AlphaBlend && Menu->AlphaBlendAnimation && Menu->OpeningFirstLevel)
    Application->ProcessMessages();
  Load(first, second, firstIndex);
  Present(r, submenu, upward);
}

void TskSkinPopupWindow::Load(TMenuItem* first, TMenuItem* second, int32_t firstIndex) {
  // The handle must exist before the end of this method, where the mask region is set on it.
  HandleNeeded();
  // The first menu item description in the skin serves all rows of the window.
  ItemRecord = nullptr;
  if (SkinData && !SkinData->SkinEmpty)
    for (auto& o : SkinData->SkinObjects)
      if (auto* m = dynamic_cast<TskDataSkinMenuItem*>(o.get())) {
        ItemRecord = m;
        break;
      }
  // A skin with a window picture but no menu item description shows plain rows in it.
  if (!ItemRecord) {
    WindowRecord = nullptr;
    SkinData = nullptr;
    WindowPicture = MaskPicture = nullptr;
  }
  // A one-pixel bitmap is enough: it only lends a canvas with the right font for measuring, and
  // nothing is drawn on it.
  FMeasure.SetSize(1, 1);
  TFont* font = FMeasure.Canvas()->Font();
  if (ItemRecord && Menu->UseSkinFont) {
    font->SetHeight(ItemRecord->FontHeight);
    font->SetStyle(ItemRecord->FontStyle);
    font->SetName(ItemRecord->FontName);
  } else {
    font->Assign(&Menu->DefMenuItemFont);
  }
  TMenu* parentMenu = first->GetParentMenu();
  // Line reduction changes which separators are visible, so it has to run before the rows are
  // collected.
  if (parentMenu && parentMenu->AutoLineReduction == maAutomatic) first->RethinkLines();
  Images = parentMenu ? parentMenu->Images() : nullptr;
  // An empty image list counts as none, which gives the rows the fixed column width in LayoutSize.
  if (Images && Images->Count() == 0) Images = nullptr;
  auto addRows = [&](TMenuItem* root, int32_t from) {
    for (int32_t i = std::max(0, from); i < root->Count(); ++i) {
      TMenuItem* sub = root->Items(i);
      // An action's update can show or hide its item, so it comes before the visibility test.
      if (auto* a = dynamic_cast<TCustomAction*>(sub->Action())) a->Update();
      if (!sub->Visible()) continue;
      Rows.push_back(std::make_unique<TskSkinMenuItem>(this, ItemRecord, sub));
    }
  };
  addRows(first, firstIndex);
  // The index runs on from the first menu into the second. With 5 items in the first, a firstIndex
  // of 7 starts at item 2 of the second; a firstIndex of 3 gives -2, which addRows raises to 0.
  if (second) addRows(second, firstIndex - first->Count());
  // Fixes the window's size, which the corner points and ItemsArea below are computed from;
  // ArrangeRows in turn needs ItemsArea.
  LayoutSize(second != nullptr);
  const int32_t w = Width(), h = Height();
  if (WindowRecord) {
    const TskDataSkinPopupWindow& d = *WindowRecord;
    const int32_t pw = WindowPicture->Width(), ph = WindowPicture->Height();
    NewLeftTopPoint = d.LeftTopPoint;
    // Points on the right and bottom keep their distance to that edge of the picture. With a
    // picture 100 wide and a point at x 90, a window 250 wide gets it at 250 + 90 - 100 = 240.
    NewRightTopPoint = {w + d.RightTopPoint.x - pw, d.RightTopPoint.y};
    NewLeftBottomPoint = {d.LeftBottomPoint.x, h + d.LeftBottomPoint.y - ph};
    NewRightBottomPoint = {w + d.RightBottomPoint.x - pw, h + d.RightBottomPoint.y - ph};
    ItemsArea = {d.ItemsRect.left, d.ItemsRect.top, w + d.ItemsRect.right - pw, h + d.ItemsRect.bottom - ph};
  } else {
    ItemsArea = {2, 2, w - 2, h - 2};
  }
  ArrangeRows();
  if (MaskPicture) SetSkinRegion();
}

// Sets width, height and the two scroll flags. Scrolling means that not all rows may fit;
// RowsLimited tells that the cause is the menu's own row limit and not the height of the screen, a
// difference Place depends on.
void TskSkinPopupWindow::LayoutSize(bool merged) {
  TopIndex = 0;
  VisibleCount = static_cast<int32_t>(Rows.size());
  Scrolling = RowsLimited = false;
  int32_t widest = 0;
  for (auto& row : Rows) {
    std::string text = row->MenuItem->Caption();
    // The shortcut is measured as part of the caption, with two spaces for the gap, so the widest
    // pair sets the width.
    if (row->MenuItem->ShortCut()) text += "  " + ShortCutToText(row->MenuItem->ShortCut());
    TRect r{};
    DrawMenuText(FMeasure.Canvas(), text, r, DT_CALCRECT | DT_SINGLELINE);
    widest = std::max(widest, WidthOfRect(r) + 2);
  }
  ImageColumnWidth = Images ? Images->Width() + 5 : 19;
  int32_t w = widest + ImageColumnWidth + 19;
  const int32_t n = static_cast<int32_t>(Rows.size());
  const int32_t limit = Menu->MaxMenuItemsInWindow;
  int32_t h = 0;
  if (WindowRecord) {
    const TskDataSkinPopupWindow& d = *WindowRecord;
    const TskDataSkinMenuItem& m = *ItemRecord;
    // Adds to the text part what the window picture has outside its items rectangle and what a row
    // picture has outside its text rectangle. With a picture 120 wide, items from 10 to 110, a row
    // 100 wide with text from 20 to 90 and a text part of 150, the width is 150 + 20 + 30 = 200.
    w = WindowPicture->Width() + w + m.TextRect.left + WidthOfRect(m.SkinRect) + d.ItemsRect.left - d.ItemsRect.right -
        m.TextRect.right;
    // The height of the window picture above and below its items rectangle, which stays the same
    // however many rows there are.
    const int32_t chrome = WindowPicture->Height() - HeightOfRect(d.ItemsRect);
    if (limit > 0 && limit < n) {
      // Under a limit each row counts with the skin's full row height, whatever kind it is. Rows
      // 22 high, a limit of 10 and a chrome of 8 give 220 + 8 + 20 = 248.
      h = HeightOfRect(m.SkinRect) * limit + chrome + 2 * kScrollArea;
      Scrolling = RowsLimited = true;
    } else {
      for (auto& row : Rows) h += row->RowHeight();
      h += chrome;
    }
  } else {
    w += 10;
    if (limit > 0 && limit < n) {
      // Of the 24 pixels, 4 are the two-pixel edges around ItemsArea and 20 the scroll strips: ten
      // rows of 20 give 224, and exactly ten fit between the strips.
      h = PlainRowHeight() * limit + (merged ? 26 : 24);
      Scrolling = RowsLimited = true;
    } else {
      for (auto& row : Rows) h += row->RowHeight();
      h += merged ? 6 : 4;
    }
  }
  // A window higher than the work area is cut to it and must scroll. Clearing RowsLimited marks
  // this case for Place, which then puts the window at the top of the work area. An empty work
  // area sets no bound.
  if (HeightOfRect(Menu->MenuWorkArea) > 0 && HeightOfRect(Menu->MenuWorkArea) < h) {
    h = HeightOfRect(Menu->MenuWorkArea);
    Scrolling = true;
    RowsLimited = false;
  }
  SetBounds(Left(), Top(), w, h);
}

// Lays out whole rows from TopIndex until one no longer fits, and counts them in VisibleCount.
// Rows outside that range keep an old ObjectRect, so code that reads the rectangles must stay
// between TopIndex and TopIndex + VisibleCount. Call it after each change of TopIndex.
void TskSkinPopupWindow::ArrangeRows() {
  const int32_t bottom = ItemsArea.bottom - (Scrolling ? kScrollArea : 0);
  int32_t y = ItemsArea.top + (Scrolling ? kScrollArea : 0);
  VisibleCount = 0;
  const int32_t n = static_cast<int32_t>(Rows.size());
  for (int32_t i = TopIndex; i < n; ++i) {
    TskSkinMenuItem* row = Rows[static_cast<size_t>(i)].get();
    const int32_t h = row->RowHeight();
    if (y + h > bottom) break;
    row->ObjectRect = {ItemsArea.left, y, ItemsArea.right, y + h};
    row->Shown = true;
    ++VisibleCount;
    y += h;
  }
  if (Scrolling)
    for (int32_t i = 0; i < n; ++i)
      if (i < TopIndex || i >= TopIndex + VisibleCount) Rows[static_cast<size_t>(i)]->Shown = false;
}

// Finds the top row that puts the last row at the bottom, by adding heights from the end. With 12
// rows of 20 and 100 pixels between the strips, 5 fit and the result is 7. Heights may differ, so
// the count of rows now visible would not do.
int32_t TskSkinPopupWindow::LastPageTopIndex() const {
  int32_t a = ItemsArea.bottom - kScrollArea;
  int32_t fit = 0;
  for (auto it = Rows.rbegin(); it != Rows.rend(); ++it) {
    a -= (*it)->RowHeight();
    if (a < ItemsArea.top + kScrollArea) break;
    ++fit;
  }
  return static_cast<int32_t>(Rows.size()) - fit;
}

// Direction 1 is up and 2 is down, the same values as in ScrollDirection, where 0 means at rest.
bool TskSkinPopupWindow::CanScroll(int32_t direction) const {
  if (direction == 1) return TopIndex > 0;
  return TopIndex + VisibleCount - 1 < static_cast<int32_t>(Rows.size()) - 1;
}

// Moves by one row. With wrap, which the keyboard uses, a step up from the first row shows the
// last page; the timer passes false and so stops at the end. Nothing is repainted when TopIndex
// stays the same.
void TskSkinPopupWindow::ScrollUp(bool wrap) {
  const int32_t old = TopIndex;
  if (TopIndex > 0)
    --TopIndex;
  else if (wrap)
    TopIndex = LastPageTopIndex();
  if (TopIndex == old) return;
  ArrangeRows();
  Invalidate();
}

void TskSkinPopupWindow::ScrollDown(bool wrap) {
  const int32_t old = TopIndex;
  if (TopIndex + VisibleCount < static_cast<int32_t>(Rows.size()))
    ++TopIndex;
  else if (wrap)
    TopIndex = 0;
  if (TopIndex == old) return;
  ArrangeRows();
  Invalidate();
}

TRect TskSkinPopupWindow::ScrollAreaRect(bool up) const {
  // The plain window has fixed strips set one pixel inside its double frame; the skinned one takes
  // them from the ends of ItemsArea.
  if (!WindowRecord) return up ? TRect{3, 3, Width() - 3, 13} : TRect{3, Height() - 10, Width() - 3, Height() - 3};
  return up ? TRect{ItemsArea.left, ItemsArea.top, ItemsArea.right, ItemsArea.top + kScrollArea}
            : TRect{ItemsArea.left, ItemsArea.bottom - kScrollArea, ItemsArea.right, ItemsArea.bottom};
}

void TskSkinPopupWindow::StartScroll() {
  if (Menu) {
    // Scrolling moves the rows away from the submenu that one of them opened, so deeper levels are
    // closed first. A window not on the stack gets an index equal to LevelCount, and then nothing
    // is closed.
    const int32_t level = Menu->IndexOfWindow(this);
    if (level + 1 < Menu->LevelCount()) Menu->CloseLevels(level + 1);
  }
  KillTimer(Handle(), kScrollTimer);
  // The timer repeats, so the list moves one row every 100 milliseconds until StopScroll.
  SetTimer(Handle(), kScrollTimer, 100, nullptr);
}

void TskSkinPopupWindow::StopScroll() {
  ScrollDirection = 0;
  Invalidate();
  KillTimer(Handle(), kScrollTimer);
}

void TskSkinPopupWindow::ScrollTimerTick() {
  if (ScrollDirection == 1) {
    // Reaching the end stops the timer here, even if the mouse is still on the strip.
    if (CanScroll(1))
      ScrollUp(false);
    else
      StopScroll();
  } else if (ScrollDirection == 2) {
    if (CanScroll(2))
      ScrollDown(false);
    else
      StopScroll();
  }
}

// Vertical placement first (it may flip the window beside the rectangle), then horizontal.
void TskSkinPopupWindow::Place(const TRect& R, bool submenu, bool upward) {
  TRect W = Menu->MenuWorkArea;
  // Without a work area from the engine, the one of the default monitor is used.
  if (RectIsEmpty(W)) GetMonitorArea(nullptr, true, W);
  const int32_t w = Width(), h = Height();
  const int32_t half = HeightOfRect(R) / 2;
  // True only for a window cut to the height of the work area; it takes the full height and so has
  // to go beside the rectangle.
  const bool cut = Scrolling && !RowsLimited;
  bool flipped = false;
  int32_t y;
  if (cut) {
    y = W.top;
  } else if (submenu) {
    // Lines up the first row with the parent row: a row at 300 and an ItemsArea.top of 2 give 298.
    y = R.top - ItemsArea.top;
    if (y + h > W.bottom) {
      if (R.top < W.top + half)
        y = W.bottom - h;
      else
        y = std::max(W.top, R.bottom - h + ItemsArea.top);
    }
  } else if (upward) {
    y = R.top - h;
    if (y < W.top) {
      if (R.top < W.top + half) {
        y = R.bottom;
        if (R.bottom + h > W.bottom) {
          flipped = true;
          y = W.bottom - h;
        }
      } else {
        // Flipped means that the window overlaps the rectangle vertically, so the horizontal step
        // below must move it to the side.
        flipped = true;
        y = W.top;
      }
    }
  } else if (R.bottom + h <= W.bottom) {
    y = R.bottom;
  } else if (R.top < W.top + half) {
    flipped = true;
    y = W.bottom - h;
  } else {
    y = R.top - h;
    if (y < W.top) {
      flipped = true;
      y = W.top;
    }
  }
  int32_t x;
  // A drop-down starts at the rectangle's left edge and is pushed back inside the work area.
  if (!submenu && !cut && !flipped) {
    x = R.left;
    if (x + w > W.right)
      x = W.right - w;
    else if (x < W.left)
      x = W.left;
  } else {
    // Beside the rectangle, the right side is tried first. A rectangle from 200 to 280, a width of
    // 150 and a work area ending at 300 would need 431, so x becomes 200 - 150 - 1 = 49.
    x = R.right + w + 1 <= W.right ? R.right + 1 : R.left - w - 1;
  }
  ShowPos = {x, y};
}

// Order matters here: place, make transparent, show, fade, and only then select a row.
void TskSkinPopupWindow::Present(const TRect& r, bool submenu, bool upward) {
  Place(r, submenu, upward);
  const bool layered = LayeredWindowsAvailable() && Menu->AlphaBlend;
  const bool fade = layered && Menu->AlphaBlendAnimation && Menu->OpeningFirstLevel;
  if (layered) {
    // Alpha works only on a layered window, so the style comes first; the alpha is set before the
    // window is shown, so it never appears opaque for a moment.
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
    SetWindowAlpha(Handle(), fade ? 0 : Menu->AlphaBlendValue);
  }
  SetBounds(ShowPos.x, ShowPos.y, Width(), Height());
  SetWindowPos(Handle(), HWND_TOPMOST, ShowPos.x, ShowPos.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  SetVisible(true);
  if (fade) {
    // The fade takes about 15 steps: a value of 200 gives steps of 13, reaching 195 after 15 and
    // 200 with the sixteenth. The lower bound of 1 keeps the loop from standing still for values
    // under 15.
    const int32_t step = std::max(1, Menu->AlphaBlendValue / 15);
    int32_t alpha = 0;
    // Set back by 6 so that the first step is taken at once. The unsigned difference below stays
    // right when the tick count wraps round.
    uint32_t last = GetTickCount() - 6;
    while (alpha < Menu->AlphaBlendValue) {
      if (GetTickCount() - last <= 5) continue;
      last = GetTickCount();
      alpha = std::min<int32_t>(Menu->AlphaBlendValue, alpha + step);
      SetWindowAlpha(Handle(), static_cast<BYTE>(alpha));
    }
  }
  HoverTimer->SetEnabled(true);
  ItemIndex = -1;
  // Preselects the first enabled row that is no separator, marked as chosen by keyboard; if there
  // is none, ItemIndex stays -1. ItemIndex is set before Select, so that it already names the row.
  for (size_t i = 0; i < Rows.size(); ++i) {
    TskSkinMenuItem* row = Rows[i].get();
    if (!row->MenuItem->Enabled() || row->IsSeparator()) continue;
    row->KeyboardSelected = true;
    ItemIndex = static_cast<int32_t>(i);
    row->Select(true);
    break;
  }
}

void TskSkinPopupWindow::SetSkinRegion() {
  const TskDataSkinPopupWindow& d = *WindowRecord;
  HRGN region = CreateSkinRegion(d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ItemsRect,
                                 NewLeftTopPoint, NewRightTopPoint, NewLeftBottomPoint, NewRightBottomPoint, ItemsArea,
                                 *MaskPicture, Width(), Height());
  // The window owns the region it is given.
  SetWindowRgn(Handle(), region, TRUE);
}

// Gives the bitmap the window's size and draws everything but the rows. The plain version is an
// image column, a text area and two nested one-pixel frames.
void TskSkinPopupWindow::DrawBackground(TBitmap& bitmap, bool drawCentre) {
  const int32_t w = Width(), h = Height();
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(w, h);
  if (WindowRecord) {
    const TskDataSkinPopupWindow& d = *WindowRecord;
    CreateSkinImage2(d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ItemsRect,
                     NewLeftTopPoint, NewRightTopPoint, NewLeftBottomPoint, NewRightBottomPoint, ItemsArea, bitmap,
                     *WindowPicture, {0, 0, WindowPicture->Width(), WindowPicture->Height()}, w, h, drawCentre,
                     d.LeftStretch, d.TopStretch, d.RightStretch, d.BottomStretch, d.StretchEffect, d.StretchType);
    return;
  }
  TCanvas* c = bitmap.Canvas();
  // Both cases are the image column plus the two-pixel edge: 19 + 2 = 21 without images, and 16 +
  // 5 + 2 = 23 with images 16 wide.
  const int32_t col = Images ? ImageColumnWidth + 2 : 21;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect({0, 0, col, h});
  c->Brush()->SetColor(clWindow);
  c->FillRect({col, 0, w, h});
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect({0, 0, w, h});
  c->Brush()->SetColor(clWindow);
  c->FrameRect({1, 1, w - 1, h - 1});
}

void TskSkinPopupWindow::DrawScrollAreaBackground(TCanvas* canvas, const TRect& r) {
  if (!WindowRecord || !SkinData) return;
  int32_t index = SkinData->IndexOfObject("menuitem");
  if (index < 0) index = SkinData->IndexOfObject("MENUITEM");
  if (index < 0) return;
  auto* item = dynamic_cast<TskDataSkinMenuItem*>(SkinData->SkinObjects[static_cast<size_t>(index)].get());
  TBitmap* picture = item ? SkinMenuPicture(SkinData, item->ActivePictureIndex) : nullptr;
  // The picture can come only from item, so past this test item is non-null as well.
  if (!picture || WidthOfRect(r) <= 0 || HeightOfRect(r) <= 0) return;
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  // Transparent rows show the window's background, so the strip is copied from the same place in
  // it; other skins get an inactive row picture stretched to the strip.
  if (ItemRecord && ItemRecord->InactiveTransparent && BackgroundBitmap) {
    b.SetSize(WidthOfRect(r), HeightOfRect(r));
    b.Canvas()->CopyRect({0, 0, b.Width(), b.Height()}, BackgroundBitmap->Canvas(), r);
  } else if (!RectIsEmpty(item->SkinRect)) {
    CreateHSkinImage(item->ItemLeftOffset, item->ItemRightOffset, b, *picture, item->SkinRect, WidthOfRect(r),
                     HeightOfRect(r), item->InactiveStretchEffect);
  }
  if (b.Empty()) return;
  canvas->CopyRect(r, b.Canvas(), {0, 0, WidthOfRect(r), HeightOfRect(r)});
}

void TskSkinPopupWindow::DrawScrollArea(TCanvas* canvas, bool up) {
  const TRect r = ScrollAreaRect(up);
  const bool hot = ScrollDirection == (up ? 1 : 2);
  TColor color;
  if (WindowRecord) {
    DrawScrollAreaBackground(canvas, r);
    color = hot ? WindowRecord->ScrollMarkerActiveColor : WindowRecord->ScrollMarkerColor;
  } else {
    color = hot ? clBtnText : clBtnShadow;
  }
  // The last argument picks the arrow: 3 for up, 4 for down.
  DrawArrowGlyph(canvas, r, color, up ? 3 : 4);
}

// Everything is composed in an off-screen bitmap and copied once, which avoids flicker.
void TskSkinPopupWindow::PaintOnCanvas(TCanvas* canvas) {
  TBitmap b;
  // The centre is asked for only when scrolling, since only then do the rows leave strips of the
  // items area uncovered.
  DrawBackground(b, Scrolling);
  if (WindowRecord && ItemRecord && ItemRecord->InactiveTransparent) {
    // Must be ready before the strips are drawn, as DrawScrollAreaBackground copies from it. It
    // always includes the centre, which shows through transparent rows.
    BackgroundBitmap = std::make_unique<TBitmap>();
    DrawBackground(*BackgroundBitmap, true);
  }
  for (int32_t i = TopIndex; i < TopIndex + VisibleCount && i < static_cast<int32_t>(Rows.size()); ++i)
    Rows[static_cast<size_t>(i)]->Draw(b.Canvas());
  if (Scrolling) {
    DrawScrollArea(b.Canvas(), true);
    DrawScrollArea(b.Canvas(), false);
    if (VisibleCount > 0) {
      const int32_t last = Rows[static_cast<size_t>(TopIndex + VisibleCount - 1)]->ObjectRect.bottom;
      const int32_t areaTop = ItemsArea.bottom - kScrollArea;
      // Fills the gap left when the next whole row did not fit. With ItemsArea ending at 220 and
      // the last row at 205, the gap runs from 205 to 210.
      if (last < areaTop) DrawScrollAreaBackground(b.Canvas(), {ItemsArea.left, last, ItemsArea.right, areaTop});
    }
  }
  canvas->Draw(0, 0, &b);
}

void TskSkinPopupWindow::Paint() { PaintOnCanvas(Canvas()); }

// Repaints one row straight on the window, outside a paint message, for highlight and animation
// steps; hidden windows are skipped.
void TskSkinPopupWindow::DrawRow(TskSkinMenuItem* row) {
  if (!HandleAllocated() || !Visible()) return;
  TWindowCanvas canvas(Handle());
  row->Draw(canvas.Canvas());
}

void TskSkinPopupWindow::Dispatch(TMessage& message) {
  // Counts nested messages too. The guard lowers the count on every way out, and it writes to this
  // window after the handler has returned; that is why a closed window is parked and not freed at
  // once.
  ++FMessageDepth;
  struct TLeave {
    int32_t& Depth;
    ~TLeave() { --Depth; }
  } leave{FMessageDepth};
  if (AnswerMenuPopupMessage(message)) return;
  TCustomControl::Dispatch(message);
  // Scrolls after the normal handling of the timer message.
  if (message.Msg == WM_TIMER && message.WParam == kScrollTimer) ScrollTimerTick();
}

// Polls the cursor every 50 milliseconds instead of waiting for mouse messages, so leaving the
// window is noticed as well and ends a running scroll.
void TskSkinPopupWindow::MouseTrackTimerTick(TObject*) {
  if (!Menu) return;
  POINT screen{};
  GetCursorPos(&screen);
  const TPoint p = ScreenToClient({screen.x, screen.y});
  // A resting mouse must not take the selection back from the keyboard, so only movement counts.
  if (p.x == LastMousePos.x && p.y == LastMousePos.y) return;
  LastMousePos = p;
  // When another window, such as a submenu, covers this one at that point, the rows below it do
  // not react.
  if (WindowFromPoint(screen) == Handle()) {
    TrackMouse(p.x, p.y);
  } else if (Scrolling && ScrollDirection != 0) {
    StopScroll();
  }
}

// Gives -1 for the edges, the scroll strips and any gap. Right and bottom edges are exclusive, so
// neighbouring rows never both match.
int32_t TskSkinPopupWindow::RowAt(int32_t x, int32_t y) const {
  for (int32_t i = TopIndex; i < TopIndex + VisibleCount && i < static_cast<int32_t>(Rows.size()); ++i) {
    const TRect& r = Rows[static_cast<size_t>(i)]->ObjectRect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

// Handles the scroll strips first, then the change of row. Off the rows, ItemIndex keeps its last
// value, so the highlight stays when the mouse leaves.
void TskSkinPopupWindow::TrackMouse(int32_t x, int32_t y) {
  if (!Menu) return;
  if (Scrolling) {
    auto inside = [&](const TRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    const bool inUp = inside(ScrollAreaRect(true)), inDown = inside(ScrollAreaRect(false));
    if (inUp && ScrollDirection == 0 && CanScroll(1)) {
      ScrollDirection = 1;
      Invalidate();
      StartScroll();
    } else if (inDown && ScrollDirection == 0 && CanScroll(2)) {
      ScrollDirection = 2;
      Invalidate();
      StartScroll();
    } else if (ScrollDirection != 0 && !inUp && !inDown) {
      StopScroll();
    }
  }
  if (Rows.empty()) return;
  OldItemIndex = ItemIndex;
  const int32_t hit = RowAt(x, y);
  if (hit != -1) ItemIndex = hit;
  if (ItemIndex == OldItemIndex) {
    if (ItemIndex == -1) return;
    TskSkinMenuItem* row = Rows[static_cast<size_t>(ItemIndex)].get();
    // The mouse has reached a row that the keyboard had chosen: from now on it counts as chosen by
    // mouse, and a row with children is selected again in that mode.
    if (row->KeyboardSelected && hit == ItemIndex) {
      row->KeyboardSelected = false;
      if (row->MenuItem->Count() > 0) row->Select(false);
    }
    return;
  }
  // Separators and disabled rows can become ItemIndex, but they are neither selected nor
  // deselected.
  auto usable = [](TskSkinMenuItem* r) { return r->MenuItem->Enabled() && !r->IsSeparator(); };
  if (OldItemIndex >= 0) {
    TskSkinMenuItem* old = Rows[static_cast<size_t>(OldItemIndex)].get();
    if (usable(old)) old->Deselect();
  }
  TskSkinMenuItem* row = Rows[static_cast<size_t>(ItemIndex)].get();
  if (usable(row)) row->Select(false);
}

void TskSkinPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  // Brings ItemIndex up to date with the release point first, as the polling timer may not have
  // seen it yet. The RowAt test then rejects a release outside the rows, where ItemIndex is only
  // the last row.
  TrackMouse(x, y);
  if (!Menu || button != mbLeft || ItemIndex == -1 || RowAt(x, y) == -1) return;
  TskSkinMenuItem* row = Rows[static_cast<size_t>(ItemIndex)].get();
  if (!row->IsSeparator()) row->Click();
}

// One step for all rows every 20 milliseconds; the timer turns itself off on the first tick in
// which no row moved, so a row must start it again for its next transition.
void TskSkinPopupWindow::ItemAnimateTimerTick(TObject*) {
  if (!WindowRecord) {
    AnimationTimer->SetEnabled(false);
    return;
  }
  bool running = false;
  for (auto& row : Rows) {
    if (row->CanMorph() && row->IsMorphing()) {
      row->MorphStep();
      running = true;
    } else if (row->CanAnimateFrames()) {
      // The index climbs while the row is active and falls back to 0 once it is not. With a
      // FrameCount of 4 it stops at 5, and leaving halfway turns back from the frame reached.
      if (row->Active && row->FrameIndex <= row->SkinRecord->FrameCount) {
        ++row->FrameIndex;
        DrawRow(row.get());
        running = true;
      } else if (!row->Active && row->FrameIndex > 0) {
        --row->FrameIndex;
        DrawRow(row.get());
        running = true;
      }
    }
  }
  if (!running) AnimationTimer->SetEnabled(false);
}

// ---- keyboard

void TskSkinPopupWindow::ProcessKey(WORD key) {
  if (!Menu || !Visible()) return;
  // Kept in a local because a row's action can retire this window and clear Menu.
  TskSkinMenu* menu = Menu;
  for (size_t i = 0; i < Rows.size(); ++i) {
    TskSkinMenuItem* row = Rows[i].get();
    if (!::IsAccel(key, row->MenuItem->Caption()) || !Enabled()) continue;
    TskSkinMenuItem* previous = SelectedRow();
    row->Select(false);
    // Selecting can close this window; the key is then used up and nothing more is touched.
    if (!Menu) return;
    ItemIndex = static_cast<int32_t>(i);
    if (previous && previous != row) previous->Deselect();
    row->Click();
    return;
  }
  const int32_t levels = menu->LevelCount();
  switch (key) {
    case VK_RETURN:
      if (TskSkinMenuItem* row = SelectedRow()) row->Click();
      break;
    case VK_LEFT:
      // With only one level there is nothing to go back to, so the left key does nothing, whereas
      // Escape goes on and closes the whole menu.
      if (levels <= 1) break;
      [[fallthrough]];
    case VK_ESCAPE:
      if (levels > 1) {
        // The level below stays open, and its selected row is the one that opened the submenu; it
        // is released and animated back.
        TskSkinPopupWindow* below = menu->Level(levels - 2);
        if (TskSkinMenuItem* row = below->SelectedRow()) {
          row->Down = false;
          row->StartAnimation();
        }
      }
      // Closes the deepest level only: with 3 levels, CloseLevels(2) keeps 0 and 1. With one level
      // this is CloseLevels(0), which ends the menu.
      menu->CloseLevels(levels - 1);
      break;
    case VK_RIGHT:
      if (TskSkinMenuItem* row = SelectedRow(); row && row->MenuItem->Count() > 0) row->Click();
      break;
    case VK_UP:
      SelectPrevItem();
      break;
    case VK_DOWN:
      SelectNextItem();
      break;
    default:
      break;
  }
}

// Scrolls ahead of the selection so that the next row is already in view. With 12 rows, 5 visible
// and row 11 selected, 7 + 5 equals 12, so the list wraps to the top just as i wraps to 0.
void TskSkinPopupWindow::SelectNextItem() {
  const int32_t n = static_cast<int32_t>(Rows.size());
  if (n == 0) return;
  if (Scrolling && ScrollDirection == 0 && TopIndex + VisibleCount == ItemIndex + 1) ScrollDown(true);
  const int32_t old = ItemIndex;
  int32_t i = ItemIndex + 1;
  if (i >= n) i = 0;
  for (; i < n; ++i) {
    TskSkinMenuItem* row = Rows[static_cast<size_t>(i)].get();
    if (row->MenuItem->Enabled() && !row->IsSeparator()) {
      ItemIndex = i;
      break;
    }
    // Passing over an unusable row at the lower edge also has to scroll, or the row chosen after
    // it would be out of view.
    if (Scrolling && TopIndex + VisibleCount == i + 1) ScrollDown(true);
  }
  if (ItemIndex == old) return;
  Rows[static_cast<size_t>(ItemIndex)]->Select(true);
  // Select may have retired the window, so Menu is tested again; the rows themselves still exist,
  // because a retired window is only parked.
  if (old >= 0 && Menu) Rows[static_cast<size_t>(old)]->Deselect();
}

void TskSkinPopupWindow::SelectPrevItem() {
  const int32_t n = static_cast<int32_t>(Rows.size());
  if (n == 0) return;
  // The mirror of SelectNextItem: from row 0 the list jumps to the last page while i goes to the
  // last row.
  if (Scrolling && ScrollDirection == 0 && ItemIndex == TopIndex) ScrollUp(true);
  const int32_t old = ItemIndex;
  int32_t i = ItemIndex - 1;
  if (i < 0) i = n - 1;
  for (; i >= 0; --i) {
    TskSkinMenuItem* row = Rows[static_cast<size_t>(i)].get();
    if (row->MenuItem->Enabled() && !row->IsSeparator()) {
      ItemIndex = i;
      break;
    }
    if (Scrolling && i == TopIndex) ScrollUp(true);
  }
  if (ItemIndex == old) return;
  Rows[static_cast<size_t>(ItemIndex)]->Select(true);
  if (old >= 0 && Menu) Rows[static_cast<size_t>(old)]->Deselect();
}

// ---- engine ----------------------------------------------------------------------------------

TskSkinMenu::TskSkinMenu(TComponent* owner, TCustomForm* form) : TComponent(owner), Form(form) {
  DefMenuItemFont.SetName("Arial");
  DefMenuItemFont.SetHeight(14);
  // Waits half a second before a submenu opens under a resting mouse.
  SubmenuTimer = new TTimer(this);
  SubmenuTimer->SetEnabled(false);
  SubmenuTimer->SetInterval(500);
  SubmenuTimer->OnTimer = TNotifyEvent::Bind<&TskSkinMenu::SubmenuTimerTick>(this);
  // Fires as soon as messages are handled again, by which time the handler that closed the windows
  // has normally returned.
  FFlushTimer = new TTimer(this);
  FFlushTimer->SetEnabled(false);
  FFlushTimer->SetInterval(1);
  FFlushTimer->OnTimer = TNotifyEvent::Bind<&TskSkinMenu::FlushTimerTick>(this);
}

TskSkinMenu::~TskSkinMenu() {
  *FAlive = false;
  // Dropped first, so that no handler is called from an engine that is going.
  OnMenuClose = {};
  SetOpener(nullptr);
  SetCommandTarget(nullptr);
  for (auto& w : Levels) w->Retire();
  // One of them may be handling the message that freed this engine.
  for (auto& w : Levels) Orphans().push_back(std::move(w));
  for (auto& w : FClosed) Orphans().push_back(std::move(w));
}

void TskSkinMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Both are tested, since the opener and the command target can be the same control.
  if (component == Opener) Opener = nullptr;
  if (component == CommandTarget) CommandTarget = nullptr;
}

void TskSkinMenu::SetOpener(TControl* opener) {
  // The two references share one free notification, so it is withdrawn only when the other does
  // not need it. CloseLevels makes the opener the command target and then clears the opener; the
  // notification must survive that.
  if (Opener && Opener != CommandTarget) Opener->RemoveFreeNotification(this);
  Opener = opener;
  if (opener) opener->FreeNotification(this);
}

void TskSkinMenu::SetCommandTarget(TControl* target) {
  if (CommandTarget && CommandTarget != Opener) CommandTarget->RemoveFreeNotification(this);
  CommandTarget = target;
  if (target) target->FreeNotification(this);
}

void TskSkinMenu::GetWorkArea(TRect& r) const {
  // Does not force the form's window into being; without one the default monitor is used.
  GetMonitorArea(Form && Form->HandleAllocated() ? Form->Handle() : nullptr, true, r);
}

// Frees parked windows of this engine and of engines already gone, except those still inside a
// message, which wait for a later call.
void TskSkinMenu::FlushClosedWindows() {
  std::vector<std::unique_ptr<TskSkinPopupWindow>> idle;
  for (auto* list : {&FClosed, &Orphans()})
    for (auto it = list->begin(); it != list->end();)
      if ((*it)->InMessage()) {
        ++it;
      } else {
        idle.push_back(std::move(*it));
        it = list->erase(it);
      }
  // Freed here, outside the lists: a window's destruction may reach this engine again.
  idle.clear();
}

void TskSkinMenu::FlushTimerTick(TObject*) {
  FlushClosedWindows();
  // A window kept busy by a command's modal loop is looked at again now and then, not every tick.
  FFlushTimer->SetInterval(FClosed.empty() ? 1 : 100);
  FFlushTimer->SetEnabled(!FClosed.empty());
}

void TskSkinMenu::StopDelay() {
  SubmenuTimer->SetEnabled(false);
  PendingRow = nullptr;
}

int32_t TskSkinMenu::IndexOfWindow(const TskSkinPopupWindow* window) const {
  for (size_t i = 0; i < Levels.size(); ++i)
    if (Levels[i].get() == window) return static_cast<int32_t>(i);
  // Not found gives the number of levels, so callers' tests for deeper levels are false and their
  // range checks reject it.
  return static_cast<int32_t>(Levels.size());
}

void TskSkinMenu::Popup(TControl* opener, TskSkinData* skinData, bool upward, TMenuItem* item, const TRect& r,
                        int32_t firstIndex) {
  PopupMerged(opener, skinData, upward, item, nullptr, r, firstIndex);
}

void TskSkinMenu::PopupMerged(TControl* opener, TskSkinData* skinData, bool upward, TMenuItem* first, TMenuItem* second,
                              const TRect& r, int32_t firstIndex) {
  // Read before CloseLevels resets IsOpen, so a menu that replaces an open one appears without the
  // fade.
  OpeningFirstLevel = !IsOpen;
  // Comes before SetOpener: closing level 0 notifies the old opener and clears it, and would do
  // the same to the new one.
  if (!Levels.empty()) CloseLevels(0);
  SetOpener(opener);
  GetWorkArea(MenuWorkArea);
  SkinData = skinData;
  const int32_t count = (first ? first->Count() : 0) + (second ? second->Count() : 0);
  // The first menu must have items, even when the second has some. If nothing is opened, IsOpen
  // stays false and callers can tell from it.
  if (first && first->Count() > 0 && firstIndex < count) {
    IsOpen = true;
    OpenLevel(r, first, second, firstIndex, false, upward);
  }
  OpeningFirstLevel = false;
}

void TskSkinMenu::OpenLevel(const TRect& r, TMenuItem* first, TMenuItem* second, int32_t firstIndex, bool submenu,
                            bool upward) {
  TskDataSkinPopupWindow* description = SkinData && !SkinData->SkinEmpty ? &SkinData->PopupWindow : nullptr;
  // On the stack before it is shown, so IndexOfWindow finds it when its first row is selected.
  Levels.push_back(std::make_unique<TskSkinPopupWindow>(this, description));
  TskSkinPopupWindow* w = Levels.back().get();
  if (second)
    w->ShowMerged(r, first, second, firstIndex, submenu, upward);
  else
    w->Show(r, first, firstIndex, submenu, upward);
}

// The argument is the number of levels to keep. Windows go from the deepest up, and each leaves
// the stack before it is retired; reaching 0 ends the menu and sends the notices.
void TskSkinMenu::CloseLevels(int32_t level) {
  level = std::max(0, level);
  while (static_cast<int32_t>(Levels.size()) > level) {
    std::unique_ptr<TskSkinPopupWindow> w = std::move(Levels.back());
    Levels.pop_back();
    // The pending row belongs to the closing window, so the delay must not fire for it later.
    if (PendingRow && PendingRow->OwnerWindow == w.get()) StopDelay();
    w->Retire();
    FClosed.push_back(std::move(w));
  }
  if (!FClosed.empty()) FFlushTimer->SetEnabled(true);
  if (level != 0) return;
  IsOpen = false;
  StopDelay();
  // The opener is remembered so that ActivateItem can report to it once the command has run.
  SetCommandTarget(Opener);
  if (TControl* opener = Opener) {
    // Cleared before the message goes out, so a nested close does not notify it twice.
    SetOpener(nullptr);
    SendMenuMessage(opener, SKM_MENUCLOSED);
  }
  // Taken out before the call: the handler fires once per menu and may itself set a new one.
  if (TNotifyEvent handler = std::exchange(OnMenuClose, TNotifyEvent())) handler(this);
}

void TskSkinMenu::CloseAll() {
  CloseLevels(0);
  StopDelay();
  // A form going away (its components last) hears nothing more.
  if (Form && !Form->ComponentState().Contains(csDestroying) && Form->HandleAllocated())
    SendMessage(Form->Handle(), SKM_MENUCLOSED, 0, 0);
}

void TskSkinMenu::SubmenuTimerTick(TObject*) {
  SubmenuTimer->SetEnabled(false);
  // The row is taken out before use, then handled as if clicked, which opens its submenu.
  if (TskSkinMenuItem* row = std::exchange(PendingRow, nullptr)) ActivateItem(row->OwnerWindow, row, true, false);
}

// Decides by children, click and keyboard. A highlighted leaf closes deeper levels and a clicked
// one runs its command; a parent under the mouse starts the delay and a clicked one opens its
// submenu. A parent highlighted by keyboard changes nothing here.
void TskSkinMenu::ActivateItem(TskSkinPopupWindow* window, TskSkinMenuItem* row, bool click, bool keyboard) {
  TMenuItem* item = row->MenuItem;
  const bool parent = item->Count() > 0;
  const int32_t level = IndexOfWindow(window);
  if (!parent && !click) {
    StopDelay();
    if (level + 1 < LevelCount()) CloseLevels(level + 1);
  } else if (!parent) {
    // The command runs after every window of the menu is gone; it may free the menu, its
    // opener or this engine's form.
    StopDelay();
    // Menu and command are read now, because closing calls handlers that may free the item.
    TMenu* menu = item->GetParentMenu();
    const uint32_t command = item->Command();
    TMenuItem* lone = menu ? nullptr : item;
    // A copy of the shared flag outlives the engine, so it can be tested after calls that may have
    // destroyed it.
    const std::shared_ptr<bool> alive = FAlive;
    CloseAll();
    if (!*alive) return;
    if (menu)
      menu->DispatchCommand(command);
    else
      lone->Click();
    if (!*alive) return;
    if (TControl* target = CommandTarget) {
      // Cleared first, so the report is made once only. The target is null if the control was
      // freed by the command.
      SetCommandTarget(nullptr);
      SendMenuMessage(target, SKM_MENUCOMMANDDONE);
    }
  } else if (!click && !keyboard) {
    StopDelay();
    if (level + 1 < LevelCount()) CloseLevels(level + 1);
    PendingRow = row;
    SubmenuTimer->SetEnabled(true);
  } else if (click) {
    const std::shared_ptr<bool> alive = FAlive;
    // The parent's own handler runs before its submenu is loaded, so it can still fill or change
    // the children.
    if (TMenu* menu = item->GetParentMenu())
      menu->DispatchCommand(item->Command());
    else
      item->Click();
    if (!*alive) return;
    StopDelay();
    // The handler may have closed or replaced the menu; go on only if this window still stands at
    // its level.
    if (level >= LevelCount() || Levels[static_cast<size_t>(level)].get() != window) return;
    if (level + 1 < LevelCount()) CloseLevels(level + 1);
    row->Down = true;
    // Turns the row into screen coordinates: a row 2,42,200,62 in a window at 300,100 becomes
    // 302,142,500,162, and Place sets the submenu beside it.
    const TRect r{row->ObjectRect.left + window->Left(), row->ObjectRect.top + window->Top(),
                  row->ObjectRect.right + window->Left(), row->ObjectRect.bottom + window->Top()};
    OpenLevel(r, item, nullptr, 0, true, false);
  }
}

// ---- popup menu component --------------------------------------------------------------------

TskSkinPopupMenu::TskSkinPopupMenu(TComponent* owner) : TPopupMenu(owner) {}

TskSkinPopupMenu::~TskSkinPopupMenu() {
  // Both references are dropped through their setters, not just forgotten.
  SetSkinData(nullptr);
  SetComponentForm(nullptr);
  // An open menu of these items ends before they go.
  if (TskSkinMenu* engine = Engine(); engine && engine->IsOpen && engine->LevelCount() > 0) engine->CloseAll();
  if (FLastForm) FLastForm->RemoveFreeNotification(this);
}

void TskSkinPopupMenu::SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
void TskSkinPopupMenu::SetComponentForm(TCustomForm* form) { SetReference(FComponentForm, form); }

void TskSkinPopupMenu::Notification(TComponent* component, TOperation operation) {
  TPopupMenu::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FComponentForm) FComponentForm = nullptr;
  // Engine returns null after this, so a form that is gone is never asked for its engine.
  if (component == FLastForm) FLastForm = nullptr;
}

TskSkinMenu* TskSkinPopupMenu::Engine() const { return FLastForm ? FLastForm->MenuEngine() : nullptr; }

// The component form's skin component, else that of the owner when it is a form, else that of
// the owner's owner when that is; an MDI child's is replaced by the main form's.
TskSkinForm* TskSkinPopupMenu::FindSkinComponent() const {
  TskSkinForm* found = nullptr;
  if (FComponentForm) {
    found = FindSkinFormComponent(FComponentForm);
  } else if (auto* form = dynamic_cast<TCustomForm*>(Owner())) {
    found = FindSkinFormComponent(form);
  } else if (Owner() && dynamic_cast<TCustomForm*>(Owner()->Owner())) {
    found = FindSkinFormComponent(Owner()->Owner());
  }
  // An MDI child's menus open through the main form's engine, whether or not the child has a
  // skin component of its own.
  auto* form = found ? dynamic_cast<TCustomForm*>(found->Owner())
                     : dynamic_cast<TCustomForm*>(FComponentForm ? FComponentForm : Owner());
  if (form && form->FormStyle() == fsMDIChild && Application && Application->MainForm())
    found = FindSkinFormComponent(Application->MainForm());
  return found;
}

bool TskSkinPopupMenu::Open(TControl* opener, const TRect& r, bool upward, bool needSkin) {
  // Runs before anything is read, so the handler can still build or change the items.
  if (OnPopup) OnPopup(this);
  TskSkinForm* skinForm = FindSkinComponent();
  // The skin found is kept for later openings; one set for menus goes before the form's general
  // skin.
  if (skinForm && !FSkinData) SetSkinData(skinForm->MenusSkinData() ? skinForm->MenusSkinData() : skinForm->SkinData());
  if (!skinForm || (needSkin && !FSkinData)) return false;
  TskSkinMenu* engine = skinForm->MenuEngine();
  // Ends the earlier menu before the new one begins, which keeps the Begin and End calls in pairs.
  if (engine->IsOpen) skinForm->EndSkinMenu();
  skinForm->BeginSkinMenu();
  FPopupPoint = {r.left, r.top};
  // The free notification follows the form, so FLastForm cannot be left pointing to a freed one.
  if (FLastForm != skinForm) {
    if (FLastForm) FLastForm->RemoveFreeNotification(this);
    FLastForm = skinForm;
    skinForm->FreeNotification(this);
  }
  engine->Popup(opener, FSkinData, upward, Items(), r, 0);
  // Set after Popup, since closing an earlier menu inside it calls and empties the engine's
  // handler.
  if (OnMenuClose) engine->OnMenuClose = OnMenuClose;
  const bool opened = engine->IsOpen && engine->LevelCount() > 0;
  // With no items to show no window opened and no close will follow, so the Begin is undone here.
  if (!opened) skinForm->EndSkinMenu();
  return opened;
}

// A rectangle without size makes the menu drop from the point. At y 700, with a height of 400 and
// a work area ending at 1000, it opens upward from 300.
void TskSkinPopupMenu::Popup(int x, int y) { Open(nullptr, {x, y, x, y}, false, false); }

bool TskSkinPopupMenu::PopupAtRect(const TRect& R, bool upward) { return Open(nullptr, R, upward, false); }

bool TskSkinPopupMenu::PopupForControl(TControl* control, const TRect& R, bool upward) {
  return Open(control, R, upward, false);
}

bool TskSkinPopupMenu::PopupForControlAt(TControl* control, int X, int Y) {
  // Unlike the other ways to open, this one refuses to show a plain menu: without skin data it
  // returns false.
  return Open(control, {X, Y, X, Y}, false, true);
}

const TPropertyTable& TskSkinPopupMenu::StaticProperties() {
  using C = TskSkinPopupMenu;
  // Built once, on top of the inherited table, so the base class's properties stay available.
  static const TPropertyTable table = TPropertyTable(&TPopupMenu::StaticProperties())
                                          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
                                          .Event<C>("OnMenuClose", &C::OnMenuClose);
  return table;
}

// ---- main menu -------------------------------------------------------------------------------

TskSkinMainMenu::~TskSkinMainMenu() { SetSkinData(nullptr); }

void TskSkinMainMenu::Notification(TComponent* component, TOperation operation) {
  TMainMenu::Notification(component, operation);
  // Keeps the pointer from outliving skin data that is freed before this menu.
  if (operation == opRemove && component == FSkinData) FSkinData = nullptr;
}

const TPropertyTable& TskSkinMainMenu::StaticProperties() {
  using C = TskSkinMainMenu;
  static const TPropertyTable table = TPropertyTable(&TMainMenu::StaticProperties())
                                          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData);
  return table;
}

// Popup windows are not listed, as OpenLevel creates them directly.
void RegisterSkinMenuClasses() { RegisterClasses<TskSkinMainMenu, TskSkinMainMenuBar, TskSkinPopupMenu>(); }
