// The images menu: TskSkinImagesMenu and its grid window (declared in skSkinImagesMenu.h).
#include "skin/skSkinMenus/skSkinImagesMenu.h"

#include <algorithm>
#include <utility>

#include "platform/classlib/Forms.h"
#include "platform/classlib/ImgList.h"
#include "platform/runtime/SysTime.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skUtils.h"

namespace {

constexpr int32_t kEntryMargin = 5;
constexpr TColor kPlainFrameColor = 0x800000;
constexpr TColor kPlainActiveFill = 0xB59385;
constexpr TColor kPlainFill = 0xD2BDB6;

// The grid closes on what closes a menu, and on a system key, but a left click is its own: it
// picks an entry or is captured.
bool ClosesGrid(UINT msg) {
  if (msg == WM_SYSKEYDOWN || msg == WM_SYSCHAR) return true;
  return msg != WM_LBUTTONDOWN && IsMenuCloseMessage(msg);
}

}  // namespace

// ---- grid window -------------------------------------------------------------------------------

TskSkinImagesMenuPopupWindow::TskSkinImagesMenuPopupWindow(TskSkinImagesMenu* menu)
    : TCustomControl(nullptr), Menu(menu) {
  SetVisible(false);
}

TskSkinImagesMenuPopupWindow::~TskSkinImagesMenuPopupWindow() {
  // Unhooking comes first, because it gives back the mouse capture only while the handle still
  // exists.
  UnhookAppMessages();
  DestroyHandle();
  if (FRegion) DeleteObject(FRegion);
}

void TskSkinImagesMenuPopupWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  SetMenuPopupParams(params);
}

// A skin counts only when its window picture can be fetched; LayoutSize then uses that picture
// without a null check. In all other cases the grid takes the plain look.
bool TskSkinImagesMenuPopupWindow::IsSkinned() const {
  TskSkinData* data = Menu ? Menu->SkinData() : nullptr;
  return data && !data->SkinEmpty && data->PopupWindow.WindowPictureIndex != -1 &&
         SkinMenuPicture(data, data->PopupWindow.WindowPictureIndex);
}

TskDataSkinLabelControl* TskSkinImagesMenuPopupWindow::LabelDescription() const {
  TskSkinData* data = Menu ? Menu->SkinData() : nullptr;
  if (!data || data->SkinEmpty) return nullptr;
  const int32_t i = data->IndexOfControl("label");
  return i < 0 ? nullptr : dynamic_cast<TskDataSkinLabelControl*>(data->SkinControls[static_cast<size_t>(i)].get());
}

TskDataSkinButtonControl* TskSkinImagesMenuPopupWindow::ButtonDescription() const {
  TskSkinData* data = Menu ? Menu->SkinData() : nullptr;
  if (!data || data->SkinEmpty) return nullptr;
  int32_t i = data->IndexOfControl("menuitembutton");
  if (i < 0) i = data->IndexOfControl("resizebutton");
  return i < 0 ? nullptr : dynamic_cast<TskDataSkinButtonControl*>(data->SkinControls[static_cast<size_t>(i)].get());
}

// Places the entries in list order, each cell being the image plus 5 pixels on every side. For
// 16x16 images in 4 columns a cell is 26x26 and a row 104 wide; the plain grid puts entry 0 at {5,
// 5, 31, 31} and entry 4 on the next row at {5, 32, 31, 58}, one pixel below the first. Needs
// Skinned to be set and Images not to be null.
void TskSkinImagesMenuPopupWindow::ArrangeEntries() {
  TCustomImageList* images = Menu->Images();
  const int32_t cellW = images->Width() + 10, h = images->Height() + 10;
  const int32_t rowW = Menu->ColumnsCount() * cellW;
  int32_t x0 = kEntryMargin, y = kEntryMargin;
  if (Skinned) {
    x0 = Menu->SkinData()->PopupWindow.ItemsRect.left;
    y = Menu->SkinData()->PopupWindow.ItemsRect.top;
  }
  int32_t x = x0;
  TskDataSkinLabelControl* label = LabelDescription();
  for (TskImagesMenuItem& item : Menu->Items) {
    if (item.Header) {
      // A header or button takes a whole row, so a part-filled row above is finished first. A full
      // row has already moved y on and set x back to x0, so no empty row appears.
      if (x != x0) y += h + 1;
      const int32_t hh = label ? HeightOfRect(label->SkinRect) : h;
      item.ItemRect = {x0, y, x0 + rowW, y + hh};
      y += hh + 1;
      x = x0;
    } else if (item.Button) {
      if (x != x0) y += h + 1;
      item.ItemRect = {x0, y, x0 + rowW, y + h};
      x = x0;
      y += h + 1;
    } else {
      item.ItemRect = {x, y, x + cellW, y + h};
      x += cellW;
      if (x + cellW > x0 + rowW) {
        x = x0;
        y += h + 1;
      }
    }
  }
}

void TskSkinImagesMenuPopupWindow::LayoutSize() {
  // Must precede ArrangeEntries, which takes its origin from the skin or from the margin by this
  // flag.
  Skinned = IsSkinned();
  ArrangeEntries();
  TCustomImageList* images = Menu->Images();
  const int32_t rowW = Menu->ColumnsCount() * (images->Width() + 10);
  int32_t d = 0;
  // Entries run downwards, so first top to last bottom is the full height. Five 26x26 entries in 4
  // columns give 58 - 5 = 53, and a plain window of 114 by 63.
  if (!Menu->Items.empty()) d = Menu->Items.back().ItemRect.bottom - Menu->Items.front().ItemRect.top;
  int32_t w, h;
  WindowPicture = MaskPicture = nullptr;
  if (Skinned) {
    TskSkinData* data = Menu->SkinData();
    const TskDataSkinPopupWindow& p = data->PopupWindow;
    WindowPicture = SkinMenuPicture(data, p.WindowPictureIndex);
    MaskPicture = SkinMenuPicture(data, p.MaskPictureIndex);
    const int32_t pw = WindowPicture->Width(), ph = WindowPicture->Height();
    // The picture grows by what its items area lacks. With a 100x80 picture whose ItemsRect is
    // {20, 20, 80, 60}, rowW 104 and d 53, w is 100 + 104 - 60 = 144 and h is 80 + 53 - 40 = 93;
    // ItemsArea becomes {20, 20, 124, 73}, just the 104 by 53 needed.
    w = pw + rowW - WidthOfRect(p.ItemsRect);
    h = ph + d - HeightOfRect(p.ItemsRect);
    NewLeftTopPoint = p.LeftTopPoint;
    // Points on the right and bottom keep their distance to that edge, those on the left and top
    // their coordinates, so the corners keep their size.
    NewRightTopPoint = {w + p.RightTopPoint.x - pw, p.RightTopPoint.y};
    NewLeftBottomPoint = {p.LeftBottomPoint.x, h + p.LeftBottomPoint.y - ph};
    NewRightBottomPoint = {w + p.RightBottomPoint.x - pw, h + p.RightBottomPoint.y - ph};
    ItemsArea = {p.ItemsRect.left, p.ItemsRect.top, w + p.ItemsRect.right - pw, h + p.ItemsRect.bottom - ph};
  } else {
    w = rowW + 10;
    h = d + 10;
  }
  SetBounds(Left(), Top(), std::max(w, 1), std::max(h, 1));
  if (MaskPicture) SetSkinRegion();
}

void TskSkinImagesMenuPopupWindow::SetSkinRegion() {
  const TskDataSkinPopupWindow& p = Menu->SkinData()->PopupWindow;
  HRGN region = CreateSkinRegion(p.LeftTopPoint, p.RightTopPoint, p.LeftBottomPoint, p.RightBottomPoint, p.ItemsRect,
                                 NewLeftTopPoint, NewRightTopPoint, NewLeftBottomPoint, NewRightBottomPoint, ItemsArea,
                                 *MaskPicture, Width(), Height());
  // Once set, the region belongs to the system, so it is not deleted here.
  SetWindowRgn(Handle(), region, TRUE);
}

void TskSkinImagesMenuPopupWindow::ShowAt(const TRect& R) {
  // SetSkinRegion, called from LayoutSize, works on the window handle, so the handle is made
  // first.
  HandleNeeded();
  LayoutSize();
  TRect W{};
  HWND anchor = nullptr;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    anchor = Screen->ActiveForm()->Handle();
  else if (Application && Application->MainForm() && Application->MainForm()->Visible())
    anchor = Application->MainForm()->Handle();
  else if (auto* owner = dynamic_cast<TWinControl*>(Menu->Owner()); owner && owner->HandleAllocated())
    anchor = owner->Handle();
  GetDesktopArea(true, W);
  GetMonitorArea(anchor, true, W);
  const int32_t w = Width(), h = Height();
  int32_t x = R.left, y = R.bottom;
  // Opens above the rectangle when there is no room below: with R from 900 to 920, a height of 200
  // and an area ending at 1040, 920 + 200 is too low and y becomes 700. The left and top limits
  // are applied last, so a grid larger than the area keeps its top left corner in view.
  if (y + h > W.bottom) y = R.top - h;
  if (x + w > W.right) x = W.right - w;
  x = std::max(x, W.left);
  y = std::max(y, W.top);
  const bool layered = LayeredWindowsAvailable() && Menu->AlphaBlend;
  const bool fade = layered && Menu->AlphaBlendAnimation;
  // Style and alpha are set before the window is shown; a fade starts from 0, so the grid does not
  // flash up opaque.
  if (layered) {
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
    SetWindowAlpha(Handle(), fade ? 0 : Menu->AlphaBlendValue);
  }
  SetBounds(x, y, w, h);
  SetWindowPos(Handle(), HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  SetVisible(true);
  if (fade) {
    Application->ProcessMessages();
    int32_t alpha = 0;
    uint32_t last = GetTickCount() - 6;
    // Adds 10 at intervals of at least 6 ms and stops exactly on AlphaBlendValue: 205 takes 21
    // steps, the last one of 5. Starting last 6 ms back lets the first step run at once, and the
    // unsigned difference survives the tick counter's wrap.
    while (alpha < Menu->AlphaBlendValue) {
      if (GetTickCount() - last <= 5) continue;
      last = GetTickCount();
      alpha = std::min<int32_t>(Menu->AlphaBlendValue, alpha + 10);
      SetWindowAlpha(Handle(), static_cast<BYTE>(alpha));
    }
  }
  // Hooked last, so the messages pumped for the fade do not come to AppMessage.
  HookAppMessages();
}

void TskSkinImagesMenuPopupWindow::HideEntryHint() {
  if (Menu && Menu->ShowHints && Menu->SkinHint()) Menu->SkinHint()->HideHint();
}

// Hides the window and lets go of hook and capture before the menu hears of it, so handlers run by
// CloseGrid find the grid out of the way. CloseGrid clears Menu, so a caller must return without
// using it again.
void TskSkinImagesMenuPopupWindow::CloseWindow(bool choose) {
  HideEntryHint();
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetVisible(false);
  UnhookAppMessages();
  if (Menu) Menu->CloseGrid(choose);
}

// The hook is a link of a chain: the handler goes back only while it is still this one's, and
// what the grid does not take is handed on.
void TskSkinImagesMenuPopupWindow::HookAppMessages() {
  // Hooking twice would save this handler as its own predecessor and make it call itself without
  // end.
  if (FHooked || !Application) return;
  FSavedOnMessage = Application->OnMessage;
  Application->OnMessage = TMessageEvent::Bind<&TskSkinImagesMenuPopupWindow::AppMessage>(this);
  FHooked = true;
  // The capture brings presses outside the grid here too, where Dispatch closes it.
  if (HandleAllocated()) SetCapture(Handle());
}

void TskSkinImagesMenuPopupWindow::UnhookAppMessages() {
  if (!FHooked) return;
  FHooked = false;
  if (Application && Application->OnMessage == TMessageEvent::Bind<&TskSkinImagesMenuPopupWindow::AppMessage>(this))
    Application->OnMessage = FSavedOnMessage;
  FSavedOnMessage = nullptr;
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

void TskSkinImagesMenuPopupWindow::AppMessage(MSG& msg, bool& handled) {
  if (!FHooked) {
    if (FSavedOnMessage) FSavedOnMessage(msg, handled);
    return;
  }
  // A key press is taken while the grid is open even if ProcessKey ignores that key. Turned into
  // WM_NULL, it does not reach the focused control as a key.
  if (msg.message == WM_KEYDOWN) {
    const WORD key = static_cast<WORD>(msg.wParam & 0xFFFF);
    msg.message = WM_NULL;
    ProcessKey(key);
    return;
  }
  if (ClosesGrid(msg.message)) {
    CloseWindow(false);
    return;
  }
  if (FSavedOnMessage) FSavedOnMessage(msg, handled);
}

void TskSkinImagesMenuPopupWindow::ProcessKey(WORD key) {
  switch (key) {
    case VK_RETURN:
    case VK_SPACE:
      // Without a hot entry the earlier ItemIndex stands and is reported as chosen; if that is -1,
      // CloseGrid stops after the close events.
      if (HotIndex != -1) Menu->ItemIndex = HotIndex;
      CloseWindow(true);
      break;
    case VK_ESCAPE:
      CloseWindow(false);
      break;
    case VK_LEFT:
      MoveLeft();
      break;
    case VK_UP:
      MoveVertically(-1);
      break;
    case VK_RIGHT:
      MoveRight();
      break;
    case VK_DOWN:
      MoveVertically(1);
      break;
    default:
      break;
  }
}

int32_t TskSkinImagesMenuPopupWindow::FirstEntry() const {
  const auto& items = Menu->Items;
  return items.size() > 1 && items.front().Header ? 1 : 0;
}

// Up or down (step -1 or 1) to the nearest entry of another row in the same column, or to a
// button row; with no hot entry, down starts at the first entry and up at the last.
void TskSkinImagesMenuPopupWindow::MoveVertically(int32_t step) {
  const auto& items = Menu->Items;
  const int32_t n = static_cast<int32_t>(items.size());
  if (n == 0) return;
  int32_t next = -1;
  if (HotIndex == -1) {
    next = step > 0 ? FirstEntry() : n - 1;
  } else {
    const TRect& from = items[static_cast<size_t>(HotIndex)].ItemRect;
    // In a grid of 4 columns, down from entry 1 passes 2 and 3, which have the same top, and 4,
    // which has another left, and stops at 5. From a button, whose left is that of the first
    // column, the search leads to that column or to another button.
    for (int32_t i = HotIndex + step; i >= 0 && i < n; i += step) {
      const TskImagesMenuItem& e = items[static_cast<size_t>(i)];
      const bool otherRow = step > 0 ? e.ItemRect.top > from.top : e.ItemRect.top < from.top;
      if (e.Header || !otherRow) continue;
      if (e.Button || e.ItemRect.left == from.left) {
        next = i;
        break;
      }
    }
  }
  if (next == -1 || items[static_cast<size_t>(next)].Header) return;
  HotIndex = next;
  Invalidate();
}

void TskSkinImagesMenuPopupWindow::MoveRight() {
  const auto& items = Menu->Items;
  const int32_t n = static_cast<int32_t>(items.size());
  if (n == 0) return;
  // After the last entry the search starts again at the front, and headers are stepped over: in
  // the list header, A, B, header, C it goes from B at 2 to C at 4, and from C to A at 1. If only
  // headers follow, HotIndex stays.
  int32_t next = HotIndex == -1 || HotIndex == n - 1 ? FirstEntry() : HotIndex + 1;
  while (next < n && items[static_cast<size_t>(next)].Header) ++next;
  if (next >= n || items[static_cast<size_t>(next)].Header) return;
  HotIndex = next;
  Invalidate();
}

void TskSkinImagesMenuPopupWindow::MoveLeft() {
  const auto& items = Menu->Items;
  const int32_t n = static_cast<int32_t>(items.size());
  if (n == 0) return;
  // Entry 1 behind a leading header counts as the start, as there is nothing to choose before it.
  // In the list header, A, B, header, C, left from A wraps to C, and left from C steps over the
  // header to B.
  const bool atStart = HotIndex <= 0 || (HotIndex == 1 && items.front().Header && n >= 2);
  int32_t next = atStart ? n - 1 : HotIndex - 1;
  while (next >= 0 && items[static_cast<size_t>(next)].Header) --next;
  if (next < 0) return;
  HotIndex = next;
  Invalidate();
}

int32_t TskSkinImagesMenuPopupWindow::EntryAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < Menu->Items.size(); ++i) {
    const TskImagesMenuItem& e = Menu->Items[i];
    if (e.Header) continue;
    const TRect& r = e.ItemRect;
    // Edges count on both sides, so neighbours share a line: with cells {5, 5, 31, 31} and {31, 5,
    // 57, 31}, x = 31 belongs to the first, as the lower index is tested first. In the same way y
    // = 31 still belongs to the upper row when the next one starts at 32.
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

void TskSkinImagesMenuPopupWindow::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (!Menu) return;
  HotIndex = EntryAt(x, y);
  if (Menu->SkinHint() && HotIndex == -1) Menu->SkinHint()->HideHint();
  if (HotIndex == OldHotIndex) return;
  OldHotIndex = HotIndex;
  Invalidate();
  if (Menu->ShowHints && HotIndex != -1 && Menu->SkinHint()) {
    Menu->SkinHint()->HideHint();
    const std::string& hint = Menu->Items[static_cast<size_t>(HotIndex)].Hint;
    if (!hint.empty()) Menu->SkinHint()->ScheduleHint(hint);
  }
}

void TskSkinImagesMenuPopupWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (!Menu) return;
  HideEntryHint();
  // MouseUp chooses only after a press the grid has seen; otherwise the release of the click that
  // opened it could pick an entry.
  MouseDownInside = true;
  DownOnEntry = EntryAt(x, y) != -1;
  Invalidate();
}

void TskSkinImagesMenuPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (!Menu) return;
  const int32_t entry = EntryAt(x, y);
  if (MouseDownInside && entry != -1) {
    Menu->ItemIndex = entry;
    CloseWindow(true);
    return;
  }
  // A release may end the capture. It is taken again so that the next press outside still comes
  // here.
  if (HandleAllocated()) {
    if (GetCapture() == Handle()) ReleaseCapture();
    SetCapture(Handle());
  }
}

void TskSkinImagesMenuPopupWindow::Dispatch(TMessage& message) {
  if (AnswerMenuPopupMessage(message)) return;
  switch (message.Msg) {
    case CM_MOUSEENTER:
      return;
    case CM_MOUSELEAVE:
      HideEntryHint();
      // Both are cleared so that coming back to the same entry counts as a change, which repaints
      // it and schedules its hint again.
      HotIndex = OldHotIndex = -1;
      Invalidate();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(message);
  // With the capture held, a press outside may arrive here as well, so the window under the cursor
  // decides: any other than the grid closes it without a choice. The state is tested after the
  // inherited dispatch, whose handlers may have closed the grid.
  if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && Menu && HandleAllocated() && Visible()) {
    POINT p{};
    GetCursorPos(&p);
    if (WindowFromPoint(p) != Handle()) CloseWindow(false);
  }
}

void TskSkinImagesMenuPopupWindow::Paint() {
  if (!Menu || !Menu->Images()) return;
  // LayoutSize fetched the picture earlier and the skin may have gone since, so both are asked
  // before the skinned path uses them.
  Skinned = IsSkinned() && WindowPicture;
  const int32_t selected = Menu->ShowSelectedItem ? Menu->ItemIndex : -1;
  const int32_t w = Width(), h = Height();
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  if (Skinned) {
    const TskDataSkinPopupWindow& p = Menu->SkinData()->PopupWindow;
    CreateSkinImage2(p.LeftTopPoint, p.RightTopPoint, p.LeftBottomPoint, p.RightBottomPoint, p.ItemsRect,
                     NewLeftTopPoint, NewRightTopPoint, NewLeftBottomPoint, NewRightBottomPoint, ItemsArea, b,
                     *WindowPicture, {0, 0, WindowPicture->Width(), WindowPicture->Height()}, w, h, true, p.LeftStretch,
                     p.TopStretch, p.RightStretch, p.BottomStretch, p.StretchEffect, p.StretchType);
  } else {
    TCanvas* c = b.Canvas();
    c->Pen()->SetColor(clBtnShadow);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWindow);
    c->Rectangle(0, 0, w, h);
  }
  DrawEntries(HotIndex, selected, b.Canvas());
  Canvas()->Draw(0, 0, &b);
}

void TskSkinImagesMenuPopupWindow::DrawEntries(int32_t hot, int32_t selected, TCanvas* canvas) {
  TCustomImageList* images = Menu->Images();
  for (size_t i = 0; i < Menu->Items.size(); ++i) {
    const TskImagesMenuItem& e = Menu->Items[i];
    const int32_t index = static_cast<int32_t>(i);
    TRect r = e.ItemRect;
    if (e.Header) {
      DrawHeaderEntry(canvas, r, e.Caption);
      continue;
    }
    // With entry 2 selected and 5 hot, 2 gets the active frame and 5 the hot one. Once DownOnEntry
    // is set, 2 loses its frame and 5 gets the active one.
    if (index == selected && !DownOnEntry)
      DrawEntryFrame(canvas, r, true);
    else if (index == hot)
      DrawEntryFrame(canvas, r, DownOnEntry);
    int32_t offset = 0;
    if (images && e.ImageIndex >= 0 && e.ImageIndex < images->Count()) {
      images->Draw(canvas, r.left + 5, r.top + 5, e.ImageIndex, true);
      // A button's text starts behind the image: for a width of 16, at 21 pixels from the left. An
      // image index out of range draws nothing and leaves the offset at 0.
      offset = images->Width() + 5;
    }
    if (e.Button && !e.Caption.empty()) {
      r.left += offset;
      // Repeats the choice of frame above, so that text colour and frame agree.
      const bool active = (index == selected && !DownOnEntry) || (index == hot && DownOnEntry);
      const bool hovered = index == hot && !DownOnEntry;
      DrawButtonText(canvas, e.Caption, r, active, hovered);
    }
  }
}

void TskSkinImagesMenuPopupWindow::DrawEntryFrame(TCanvas* canvas, const TRect& r, bool active) {
  const int32_t w = WidthOfRect(r), h = HeightOfRect(r);
  if (w <= 0 || h <= 0) return;
  TskDataSkinButtonControl* d = Skinned ? ButtonDescription() : nullptr;
  TBitmap* picture = d ? SkinMenuPicture(Menu->SkinData(), d->PictureIndex) : nullptr;
  if (d && picture) {
    // Active entries take the down piece; if it is empty the hot piece is used, and if that is
    // empty too, the normal one.
    TRect piece = !active || RectIsEmpty(d->DownSkinRect) ? d->ActiveSkinRect : d->DownSkinRect;
    if (RectIsEmpty(piece)) piece = d->SkinRect;
    // The skin's right and bottom points move out by the difference in size: a 20x20 piece on a
    // 104x26 entry gives dw 84 and dh 6, while the left and top points stay.
    const int32_t dw = w - WidthOfRect(d->SkinRect), dh = h - HeightOfRect(d->SkinRect);
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    CreateSkinImage(d->LeftTopPoint, d->RightTopPoint, d->LeftBottomPoint, d->RightBottomPoint, d->ClientRect,
                    d->LeftTopPoint, {d->RightTopPoint.x + dw, d->RightTopPoint.y},
                    {d->LeftBottomPoint.x, d->LeftBottomPoint.y + dh},
                    {d->RightBottomPoint.x + dw, d->RightBottomPoint.y + dh},
                    {d->ClientRect.left, d->ClientRect.top, d->ClientRect.right + dw, d->ClientRect.bottom + dh}, b,
                    *picture, piece, w, h, true, d->LeftStretch, d->TopStretch, d->RightStretch, d->BottomStretch,
                    d->StretchEffect, d->StretchType);
    canvas->Draw(r.left, r.top, &b);
    return;
  }
  canvas->Pen()->SetColor(kPlainFrameColor);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(active ? kPlainActiveFill : kPlainFill);
  canvas->Rectangle(r.left, r.top, r.right, r.bottom);
}

void TskSkinImagesMenuPopupWindow::DrawButtonText(TCanvas* canvas, const std::string& caption, TRect r, bool active,
                                                  bool hovered) {
  TFont* font = canvas->Font();
  TskSkinData* data = Menu->SkinData();
  TskDataSkinButtonControl* d = Skinned ? ButtonDescription() : nullptr;
  TskDataSkinMenuItem* item = nullptr;
  if (d) {
    int32_t i = data->IndexOfObject("menuitem");
    if (i < 0) i = data->IndexOfObject("MENUITEM");
    if (i >= 0) item = dynamic_cast<TskDataSkinMenuItem*>(data->SkinObjects[static_cast<size_t>(i)].get());
  }
  // The skin's look needs both descriptions: the button gives the font and the pressed and hot
  // colours, the menu item the normal colour. UseSkinFont switches the font only, not the colours.
  if (d && item) {
    if (Menu->UseSkinFont) {
      font->SetName(d->FontName);
      font->SetHeight(d->FontHeight);
      font->SetStyle(d->FontStyle);
    } else {
      font->Assign(Menu->DefaultFont());
    }
    font->SetColor(active ? d->DownFontColor : hovered ? d->ActiveFontColor : item->FontColor);
  } else {
    font->Assign(Menu->DefaultFont());
    font->SetColor(clWindowText);
  }
  canvas->Brush()->SetStyle(bsClear);
  TRect measure{};
  // Measured with the font chosen above; DT_CALCRECT only fills the rectangle. A caption wider
  // than the entry is drawn from the left so that its beginning stays readable, others are
  // centred.
  DrawMenuText(canvas, caption, measure, DT_CALCRECT | DT_SINGLELINE);
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  if (WidthOfRect(measure) <= WidthOfRect(r)) format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  DrawMenuText(canvas, caption, r, format);
}

void TskSkinImagesMenuPopupWindow::DrawHeaderEntry(TCanvas* canvas, const TRect& r, const std::string& caption) {
  TskDataSkinLabelControl* d = Skinned ? LabelDescription() : nullptr;
  TBitmap* picture = d ? SkinMenuPicture(Menu->SkinData(), d->PictureIndex) : nullptr;
  TFont* font = canvas->Font();
  if (d && picture && WidthOfRect(r) > 0 && HeightOfRect(r) > 0) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(WidthOfRect(r), HeightOfRect(r));
    // ArrangeEntries gave the header the height of this label's SkinRect, so only the width
    // differs. The right margin is what lies behind RightTopPoint: a SkinRect 60 wide with the
    // point at 50 leaves 10.
    CreateHSkinImage(d->LeftTopPoint.x, WidthOfRect(d->SkinRect) - d->RightTopPoint.x, b, *picture, d->SkinRect,
                     WidthOfRect(r), HeightOfRect(r), d->StretchEffect);
    canvas->Draw(r.left, r.top, &b);
    font->SetName(d->FontName);
    font->SetHeight(d->FontHeight);
    font->SetStyle(d->FontStyle);
    font->SetColor(d->FontColor);
  } else {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(r);
    font->Assign(Menu->DefaultFont());
    font->SetColor(clBtnText);
  }
  canvas->Brush()->SetStyle(bsClear);
  TRect t = r;
  DrawMenuText(canvas, caption, t, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// ---- the menu ----------------------------------------------------------------------------------

TskSkinImagesMenu::TskSkinImagesMenu(TComponent* owner) : TComponent(owner) {
  FDefaultFont.SetName("Arial");
  FDefaultFont.SetHeight(14);
}

TskSkinImagesMenu::~TskSkinImagesMenu() {
  // Clearing Menu first keeps the grid's own teardown from calling back into a menu that is being
  // destroyed.
  if (FGridWindow) FGridWindow->Menu = nullptr;
  FGridWindow.reset();
  FClosedGrid.reset();
  SetImages(nullptr);
  SetSkinData(nullptr);
  SetSkinHint(nullptr);
}

// An open grid asks the menu for these objects when it paints, so a cleared pointer makes it paint
// nothing without images, or plainly without a skin.
void TskSkinImagesMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FImages) FImages = nullptr;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FSkinHint) FSkinHint = nullptr;
}

const TskImagesMenuItem* TskSkinImagesMenu::GetSelectedItem() const {
  if (ItemIndex < 0 || ItemIndex >= static_cast<int32_t>(Items.size())) return nullptr;
  return &Items[static_cast<size_t>(ItemIndex)];
}

bool TskSkinImagesMenu::PopupAtRect(const TRect& R) {
  // Ends a grid that is still open as a cancelled one, with its close events. CloseGrid moves it
  // to FClosedGrid, and the reset below frees it.
  if (FGridWindow) FGridWindow->CloseWindow(false);
  // Runs before the image check, so a handler can still supply images and entries.
  if (OnMenuPopup) OnMenuPopup(this);
  if (!FImages || FImages->Count() == 0) return false;
  FOldIndex = ItemIndex;
  FClosedGrid.reset();
  FGridWindow = std::make_unique<TskSkinImagesMenuPopupWindow>(this);
  FGridWindow->ShowAt(R);
  return true;
}

void TskSkinImagesMenu::CloseGrid(bool choose) {
  if (FGridWindow) {
    // The grid may be inside its own handler: it is freed with the next popup or with the menu.
    FGridWindow->Menu = nullptr;
    FClosedGrid = std::move(FGridWindow);
  }
  // These two run for a cancelled grid too; what follows needs a choice.
  if (CloseNotify) CloseNotify(this);
  if (OnMenuClose) OnMenuClose(this);
  if (!choose || ItemIndex == -1) return;
  if (ItemIndex >= 0 && ItemIndex < static_cast<int32_t>(Items.size())) {
    // Copied, because the handler may change Items and so destroy the entry that holds it.
    const TNotifyEvent click = Items[static_cast<size_t>(ItemIndex)].OnClick;
    if (click) click(this);
  }
  if (OnItemClick) OnItemClick(this);
  // Opened with 2 selected, picking 2 again ends after the click events; picking 4 also reports
  // the change.
  if (ItemIndex == FOldIndex) return;
  if (SelectionChangedNotify) SelectionChangedNotify(this);
  if (OnChange) OnChange(this);
}
