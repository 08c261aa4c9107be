// The inner list and the skinned list box of skSkinBoxCtrls.h.
#include "skin/skSkinBoxCtrls/skSkinListBox.h"

#include <algorithm>

#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "skin/skUtils.h"

namespace {

// The answer of a control that painted its empty client area on request.
constexpr LRESULT kPaintedClient = 0x41A2;
constexpr int32_t kMaxTabStops = 10;

}  // namespace

// =============================================================================================
// TskListBox

TskListBox::TskListBox(TComponent* owner) : TListBox(owner) {
  SetBorderStyle(bsNone);
  ControlStyle = csCaptureMouse | csOpaque | csDoubleClicks;
}

void TskListBox::CreateParams(TCreateParams& params) {
  TListBox::CreateParams(params);
  params.Style &= ~static_cast<DWORD>(WS_BORDER);
  params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  params.Style |= WS_TABSTOP;
  params.ClassStyle = CS_DBLCLKS;
}

void TskListBox::CreateWnd() {
  TListBox::CreateWnd();
  if (SkinListBox) SkinListBox->ListBoxCreateWnd();
}

void TskListBox::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const int32_t oldWidth = Width();
  TListBox::SetBounds(left, top, width, height);
  if (Width() == oldWidth || HScrollOffset <= 0) return;
  // The items keep their place against the right edge.
  HScrollOffset = std::max(HScrollOffset + oldWidth - Width(), 0);
  Invalidate();
}

std::vector<int> TskListBox::TabStops(TStrings* tabWidths) {
  std::vector<int> stops;
  for (int32_t i = 0; i < tabWidths->Count() && i < kMaxTabStops; ++i) {
    const std::string& entry = tabWidths->Strings(i);
    const bool digits = !entry.empty() && entry.size() <= 9 &&
                        std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
    stops.push_back(digits ? std::stoi(entry) : 0);
  }
  return stops;
}

// ---- the window procedure

void TskListBox::WndProc(TMessage& message) {
  if (SkinListBox && !SkinListBox->ListBoxWndProc(message)) return;
  TListBox::WndProc(message);
  if (!SkinListBox) return;
  switch (message.Msg) {
    case WM_ERASEBKGND:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
      SkinListBox->UpdateScrollBars();
      break;
    case WM_LBUTTONDBLCLK:
      SkinListBox->ListBoxDblClick();
      break;
    case WM_MOUSEWHEEL:
      if (SkinListBox->VScrollBar()) {
        const auto delta = static_cast<int32_t>(static_cast<uint32_t>(message.WParam));
        SendMessage(Handle(), WM_VSCROLL, delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        SkinListBox->UpdateScrollBars();
      } else if (TskSkinScrollBar* bar = SkinListBox->HScrollBar()) {
        const auto delta = static_cast<int32_t>(static_cast<uint32_t>(message.WParam));
        bar->SetPosition(delta <= 0 ? bar->Position() + bar->SmallChange : bar->Position() - bar->SmallChange);
      }
      break;
    case SKM_PAINTCLIENT:
      if (Items()->Count() == 0 && message.LParam == kPaintedClient) {
        if (message.WParam != 0) {
          SkinListBox->LookUpSkinIndex();
          PaintBackground(reinterpret_cast<HDC>(message.WParam), {0, 0, Width(), Height()});
        }
        message.Result = kPaintedClient;
      }
      break;
    default:
      break;
  }
}

void TskListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_NCCALCSIZE:
      // The whole window is client: the native bars take no room and never show.
      return;
    case WM_ERASEBKGND:
      if (Width() > 0 && Height() > 0) {
        if (SkinListBox) SkinListBox->LookUpSkinIndex();
        PaintBackground(reinterpret_cast<HDC>(message.WParam), {0, 0, Width(), Height()});
      }
      message.Result = 1;
      return;
    case WM_PAINT:
      PaintHandler(message);
      return;
    case CN_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      Canvas()->SetHandle(dis->hDC);
      Canvas()->SetFont(Font());
      DrawItemLook(Canvas(), static_cast<int32_t>(dis->itemID), dis->rcItem, LOWORD(dis->itemState));
      Canvas()->SetHandle(nullptr);
      message.Result = 1;
      return;
    }
    case SKM_ISSKINNED:
      message.Result = 0x3233;
      return;
    case CM_ENTER:
      if (SkinListBox) SkinListBox->ListBoxEnter();
      break;
    case CM_EXIT:
      if (SkinListBox) SkinListBox->ListBoxExit();
      break;
    default:
      break;
  }
  TListBox::Dispatch(message);
}

// ---- events to the owner

void TskListBox::Click() {
  if (SkinListBox) SkinListBox->ListBoxClick();
  TListBox::Click();
}

void TskListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (SkinListBox) SkinListBox->ListBoxMouseDown(button, shift, x, y);
  TListBox::MouseDown(button, shift, x, y);
}

void TskListBox::MouseMove(TShiftState shift, int x, int y) {
  if (SkinListBox) SkinListBox->ListBoxMouseMove(shift, x, y);
  TListBox::MouseMove(shift, x, y);
}

void TskListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (SkinListBox) SkinListBox->ListBoxMouseUp(button, shift, x, y);
  TListBox::MouseUp(button, shift, x, y);
}

void TskListBox::KeyDown(WORD& key, TShiftState shift) {
  if (SkinListBox) {
    SkinListBox->ListBoxKeyDown(key, shift);
    if (TskSkinScrollBar* bar = SkinListBox->HScrollBar()) {
      if (key == VK_LEFT) {
        bar->SetPosition(bar->Position() - bar->SmallChange);
        key = 0;
      } else if (key == VK_RIGHT) {
        bar->SetPosition(bar->Position() + bar->SmallChange);
        key = 0;
      }
    }
  }
  TListBox::KeyDown(key, shift);
}

void TskListBox::KeyUp(WORD& key, TShiftState shift) {
  if (SkinListBox) SkinListBox->ListBoxKeyUp(key, shift);
  TListBox::KeyUp(key, shift);
}

void TskListBox::KeyPress(char& key) {
  if (SkinListBox) SkinListBox->ListBoxKeyPress(key);
  TListBox::KeyPress(key);
}

// ---- painting

TOwnerDrawState TskListBox::PaintState(int32_t index) {
  if (index == ItemIndex()) return Focused() ? TOwnerDrawState{odSelected | odFocused} : TOwnerDrawState{odSelected};
  return SelCount() > 0 && Selected(index) ? TOwnerDrawState{odSelected} : TOwnerDrawState{0};
}

void TskListBox::PaintWindow(HDC dc) {
  if (Width() <= 0 || Height() <= 0) return;
  const int saved = SaveDC(dc);
  struct TRestore {
    HDC Dc;
    int Saved;
    ~TRestore() { RestoreDC(Dc, Saved); }
  } restore{dc, saved};
  TCanvas* canvas = Canvas();
  canvas->SetHandle(dc);
  struct TRelease {
    TCanvas* C;
    ~TRelease() { C->SetHandle(nullptr); }
  } release{canvas};
  const int32_t count = Items()->Count();
  const int32_t rows = Height() / RowHeight();
  const int32_t top = TopIndex();
  const int32_t last = std::min(Columns() > 0 ? top + rows * Columns() : top + rows, count - 1);
  int32_t bottom = 0;
  for (int32_t i = top; i <= last; ++i) {
    const TRect r = ItemRect(i);
    DrawItemLook(canvas, i, r, PaintState(i));
    bottom = r.bottom;
  }
  if (Columns() > 0 || bottom >= Height()) return;
  if (SkinListBox) SkinListBox->LookUpSkinIndex();
  PaintBackground(dc, {0, bottom, Width(), Height()});
}

// Plain: clWindow. Skinned: the client piece tiled from the area's top-left corner.
void TskListBox::PaintBackground(HDC dc, const TRect& area) {
  const int32_t W = WidthOfRect(area), H = HeightOfRect(area);
  if (W <= 0 || H <= 0) return;
  TBitmap image;
  image.SetSize(W, H);
  TCanvas* c = image.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWindow);
  c->FillRect({0, 0, W, H});
  TskSkinCustomListBox* owner = SkinListBox;
  TBitmap* picture = owner && owner->SkinIndex() != -1 ? owner->SkinPicture() : nullptr;
  if (picture && !picture->Empty()) {
    TRect piece = owner->Frame().ClientRect;
    OffsetRect(&piece, owner->Frame().SkinRect.left, owner->Frame().SkinRect.top);
    // A client piece without area has nothing to tile: the plain ground stays. A thin piece
    // over a wide list takes a few doubling copies, not one per tile.
    TileSkinPiece(image, *picture, piece, {0, 0, W, H});
  }
  BitBlt(dc, area.left, area.top, W, H, c->Handle(), 0, 0, SRCCOPY);
}

void TskListBox::DrawPictureAndText(TCanvas* canvas, int32_t index, const TRect& T) {
  TskSkinCustomListBox* owner = SkinListBox;
  int32_t offset = 0;
  if (TCustomImageList* images = owner->Images()) {
    const int32_t image = owner->ImageIndex() >= 0 ? owner->ImageIndex() : index;
    if (image < images->Count())
      images->Draw(canvas, T.left - HScrollOffset, T.top + HeightOfRect(T) / 2 - images->Height() / 2, image, true);
    offset = images->Width() + 2;
  }
  canvas->Brush()->SetStyle(bsClear);
  const std::string& text = Items()->Strings(index);
  if (owner->TabWidths()->Count() > 0 && Columns() == 0) {
    const std::vector<int> stops = TabStops(owner->TabWidths());
    const int32_t y = T.top + HeightOfRect(T) / 2 - canvas->TextHeight(text) / 2;
    TabbedTextOut(canvas->Handle(), T.left + offset + 2, y, text.c_str(), static_cast<int>(text.size()),
                  static_cast<int>(stops.size()), stops.data(), 0);
    return;
  }
  DrawTextLeftOffset(canvas, text, T, offset - HScrollOffset);
}

void TskListBox::DrawItemLook(TCanvas* target, int32_t index, const TRect& R, TOwnerDrawState state) {
  TskSkinCustomListBox* owner = SkinListBox;
  if (!owner || index < 0 || index >= Items()->Count()) return;
  const int32_t W = WidthOfRect(R);
  int32_t H = HeightOfRect(R);
  if (W <= 0 || H <= 0) return;
  const bool selected = state & odSelected, focused = state & odFocused;
  const bool skinned = owner->SkinIndex() != -1;
  TBitmap* picture = skinned ? owner->SkinPicture() : nullptr;
  if (skinned && (!picture || picture->Empty())) return;
  const auto& look = owner->ItemLook();
  TBitmap item;
  TRect T;
  TColor colour;
  if (!skinned) {
    item.SetSize(W, H);
    T = {2, 0, W - 2, H};
    colour = selected ? clHighlightText : owner->Font()->Color();
    item.Canvas()->Brush()->SetColor(selected ? clHighlight : clWindow);
    item.Canvas()->FillRect({0, 0, W, H});
  } else if (!owner->UseSkinItemHeight) {
    item.SetSize(W, H);
    const TRect source = focused ? look.FocusItemRect : selected ? look.ActiveItemRect : look.ItemRect;
    TRect inner = look.ItemTextRect;
    InflateRect(&inner, -1, -1);
    CreateStretchImage(item, *picture, source, inner, true);
    T = {look.ItemTextRect.left, look.ItemTextRect.top, look.ItemTextRect.right + W - WidthOfRect(look.ItemRect),
         look.ItemTextRect.bottom + H - HeightOfRect(look.ItemRect)};
    colour = focused ? look.FocusFontColor : selected ? look.ActiveFontColor : look.FontColor;
  } else {
    H = HeightOfRect(look.ItemRect);
    if (H <= 0) return;
    item.SetSize(W, H);
    const bool stretch = owner->Frame().StretchEffect;
    TRect source = look.ItemRect;
    bool stretched = stretch;
    if (focused && selected)
      source = look.FocusItemRect;
    else if (selected)
      source = look.ActiveItemRect;
    else if (!focused)
      stretched = false;
    CreateHSkinImage(look.ItemLeftOffset, look.ItemRightOffset, item, *picture, source, W, H, stretched);
    if (focused && !selected) DrawDottedFrame(item.Canvas(), {0, 0, W, H});
    T = {look.ItemTextRect.left, look.ItemTextRect.top, look.ItemTextRect.right + W - WidthOfRect(look.ItemRect),
         look.ItemTextRect.bottom};
    colour = selected && focused ? look.FocusFontColor : selected ? look.ActiveFontColor : look.FontColor;
  }
  TCanvas* canvas = item.Canvas();
  TFont* font = canvas->Font();
  if (!skinned) {
    font->SetName(owner->Font()->Name());
    font->SetStyle(owner->Font()->Style());
    font->SetHeight(owner->Font()->Height());
  } else if (owner->UseSkinFont) {
    font->SetName(look.FontName);
    font->SetStyle(look.FontStyle);
    font->SetHeight(look.FontHeight);
  } else {
    font->Assign(owner->DefaultFont());
  }
  font->SetCharset(SkinCharset(owner->SkinData(), *owner->DefaultFont()));
  font->SetColor(colour);
  canvas->Brush()->SetStyle(bsClear);
  if (owner->OnDrawItem) {
    owner->OnDrawItem(canvas, index, W, H, T, state);
  } else {
    if (skinned && focused && look.ShowFocus) {
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(owner->SkinData()->SkinColors.BtnFace);
      DrawDottedFrame(canvas, {0, 0, W, H});
      canvas->Brush()->SetStyle(bsClear);
    }
    DrawPictureAndText(canvas, index, T);
  }
  if (!skinned && focused) {
    RECT r{0, 0, W, H};
    DrawFocusRect(canvas->Handle(), &r);
  }
  target->Draw(R.left, R.top, &item);
}

// =============================================================================================
// TskSkinCustomListBox

TskSkinCustomListBox::TskSkinCustomListBox(TComponent* owner) : TskSkinCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks | csReplicatable;
  SetSeparateEdgePainting(true);
  SetClientPieceFill(false);
  FFont.SetName("Arial");
  FFont.SetHeight(14);
  FFont.SetColor(clWindowText);
  FDefaultCaptionFont.SetName("Arial");
  FDefaultCaptionFont.SetHeight(14);
  FListBox = new TskListBox(this);
  FListBox->SkinListBox = this;
  FListBox->SetStyle(lbOwnerDrawFixed);
  FListBox->SetItemHeight(FDefaultItemHeight);
  FListBox->SetParent(this);
  FListBox->SetVisible(true);
  SetBounds(Left(), Top(), 120, 120);
  SetSkinDataName("listbox");
}

TskSkinCustomListBox::~TskSkinCustomListBox() {
  if (FTimerOn && HandleAllocated()) KillTimer(Handle(), 1);
  SetImages(nullptr);
  delete FVScrollBar;
  FVScrollBar = nullptr;
  delete FListBox;
  FListBox = nullptr;
}

void TskSkinCustomListBox::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FImages) FImages = nullptr;
  if (component == FVScrollBar) FVScrollBar = nullptr;
  if (component == FHScrollBar) FHScrollBar = nullptr;
  if (component == FListBox) FListBox = nullptr;
}

// ---- properties

void TskSkinCustomListBox::SetDefaultItemHeight(int32_t value) {
  FDefaultItemHeight = value;
  if (SkinIndex() == -1 || !UseSkinItemHeight) FListBox->SetItemHeight(value);
}

void TskSkinCustomListBox::SetImages(TCustomImageList* value) {
  SetReference(FImages, value);
  if (FListBox) FListBox->Invalidate();
}

void TskSkinCustomListBox::SetImageIndex(int32_t value) {
  FImageIndex = value;
  FListBox->Invalidate();
}

void TskSkinCustomListBox::SetTabWidths(TStrings* value) {
  FTabWidths.Assign(*value);
  if (FTabWidths.Count() > 0) FListBox->Invalidate();
}

void TskSkinCustomListBox::SetHorizontalExtent(bool value) {
  FHorizontalExtent = value;
  UpdateScrollBars();
}

void TskSkinCustomListBox::SetColumns(int32_t value) {
  FListBox->SetColumns(value);
  UpdateScrollBars();
}

void TskSkinCustomListBox::SetRowCount(int32_t value) {
  FRowCount = value;
  if (value != 0) SetHeight(RowCountHeight(value));
  UpdateScrollBars();
}

void TskSkinCustomListBox::SetItems(TStrings* value) {
  FListBox->Items()->Assign(*value);
  UpdateScrollBars();
}

bool TskSkinCustomListBox::Sorted() const { return FListBox->Sorted(); }

void TskSkinCustomListBox::SetSorted(bool value) {
  if (FVScrollBar) RemoveVScrollBar();
  FListBox->SetSorted(value);
}

void TskSkinCustomListBox::Clear() {
  FListBox->Items()->Clear();
  UpdateScrollBars();
}

void TskSkinCustomListBox::DefaultFontChanged() {
  if (SkinIndex() == -1) FFont.Assign(DefaultFont());
}

// ---- look-up and skin change

void TskSkinCustomListBox::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  if (SkinIndex() == -1) return;
  auto* d = dynamic_cast<TskDataSkinListBox*>(Description());
  if (!d) return;
  FLook.FontName = d->FontName;
  FLook.FontStyle = d->FontStyle;
  FLook.FontHeight = d->FontHeight;
  FLook.ItemRect = d->ItemRect;
  FLook.ActiveItemRect = RectIsEmpty(d->ActiveItemRect) ? d->ItemRect : d->ActiveItemRect;
  FLook.FocusItemRect = RectIsEmpty(d->FocusItemRect) ? d->ItemRect : d->FocusItemRect;
  FLook.ItemLeftOffset = d->ItemLeftOffset;
  FLook.ItemRightOffset = d->ItemRightOffset;
  FLook.ItemTextRect = d->ItemTextRect;
  FLook.FontColor = d->FontColor;
  FLook.ActiveFontColor = d->ActiveFontColor;
  FLook.FocusFontColor = d->FocusFontColor;
  FLook.ShowFocus = d->ShowFocus;
  FCaptionRect = d->CaptionRect;
  FCaptionFontName = d->CaptionFontName;
  FCaptionFontStyle = d->CaptionFontStyle;
  FCaptionFontHeight = d->CaptionFontHeight;
  FCaptionFontColor = d->CaptionFontColor;
  FButtonRects[kCaptionUp] = d->UpButtonRect;
  FButtonRects[kCaptionDown] = d->DownButtonRect;
  FButtonRects[kCaptionCheck] = d->CheckButtonRect;
  FActiveButtonRects[kCaptionUp] = d->ActiveUpButtonRect;
  FActiveButtonRects[kCaptionDown] = d->ActiveDownButtonRect;
  FActiveButtonRects[kCaptionCheck] = d->ActiveCheckButtonRect;
  FDownButtonRects[kCaptionUp] = RectIsEmpty(d->DownUpButtonRect) ? d->ActiveUpButtonRect : d->DownUpButtonRect;
  FDownButtonRects[kCaptionDown] = RectIsEmpty(d->DownDownButtonRect) ? d->ActiveDownButtonRect : d->DownDownButtonRect;
  FDownButtonRects[kCaptionCheck] =
      RectIsEmpty(d->DownCheckButtonRect) ? d->ActiveCheckButtonRect : d->DownCheckButtonRect;
  FButtonsArea = d->ButtonsArea;
  FDisabledButtonsRect = d->DisabledButtonsRect;
  FVScrollBarName = d->VScrollBarName;
  FHScrollBarName = d->HScrollBarName;
  FBothHScrollBarName = d->BothHScrollBarName;
}

void TskSkinCustomListBox::NameBothBar() {
  if (!FHScrollBar) return;
  const bool skinned = SkinIndex() != -1;
  if (!skinned) {
    FHScrollBar->SetSkinDataName("");
    if (FVScrollBar) {
      FHScrollBar->SetBoth(true);
      FHScrollBar->SetBothMarkerWidth(19);
    }
  } else {
    const std::string& name = FVScrollBar ? FBothHScrollBarName : FHScrollBarName;
    FHScrollBar->BothSkinDataName = name;
    FHScrollBar->SetSkinDataName(name);
    FHScrollBar->SetBoth(FVScrollBar != nullptr);
  }
  FHScrollBar->SetSkinData(SkinData());
}

void TskSkinCustomListBox::ApplySkinChange() {
  TskSkinCustomControl::ApplySkinChange();
  FInSkinChange = true;
  if (SkinIndex() == -1) {
    FListBox->SetItemHeight(FDefaultItemHeight);
    FFont.Assign(DefaultFont());
  } else if (UseSkinItemHeight) {
    FListBox->SetItemHeight(HeightOfRect(FLook.ItemRect));
  }
  if (FVScrollBar) {
    FVScrollBar->SetSkinDataName(SkinIndex() == -1 ? "" : Columns() < 1 ? FVScrollBarName : FHScrollBarName);
    FVScrollBar->SetSkinData(SkinData());
  }
  NameBothBar();
  if (FRowCount != 0) SetHeight(RowCountHeight(FRowCount));
  LayoutListArea();
  FInSkinChange = false;
  UpdateScrollBars();
  FListBox->Invalidate();
}

void TskSkinCustomListBox::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TskSkinCustomControl::SetBounds(left, top, width, height);
  if (SkinIndex() == -1) Repaint();
}

void TskSkinCustomListBox::Dispatch(TMessage& message) {
  if (message.Msg == WM_TIMER && message.WParam == 1) {
    TskSkinCustomControl::Dispatch(message);
    if (FFirstDelay) {
      FFirstDelay = false;
      SetTimer(Handle(), 1, 100, nullptr);
      return;
    }
    CaptionButtonStep(FRepeatDirection);
    return;
  }
  if (message.Msg == CM_MOUSEENTER && CaptionButtonsOperate()) {
    TskSkinCustomControl::Dispatch(message);
    HotTestCaptionButtons(-1, -1);
    return;
  }
  if (message.Msg == CM_MOUSELEAVE && CaptionButtonsOperate()) {
    TskSkinCustomControl::Dispatch(message);
    bool any = false;
    for (TCaptionButton& b : FCaptionButtons) any = std::exchange(b.MouseIn, false) || any;
    if (any) Repaint();
    return;
  }
  if (message.Msg == CM_TEXTCHANGED) {
    TskSkinCustomControl::Dispatch(message);
    // The caption shows the new text at once.
    if (FCaptionMode) Repaint();
    return;
  }
  if (message.Msg == WM_SIZE) {
    TskSkinCustomControl::Dispatch(message);
    LayoutListArea();
    UpdateScrollBars();
    if (FVScrollBar) FVScrollBar->Repaint();
    return;
  }
  TskSkinCustomControl::Dispatch(message);
}

void TskSkinCustomListBox::DrawPlainImage(TBitmap& bitmap) {
  TskSkinCustomControl::DrawPlainImage(bitmap);
  CalcCaptionButtons();
  TCanvas* c = bitmap.Canvas();
  const int32_t W = bitmap.Width();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect({0, 0, W, bitmap.Height()});
  if (!FCaptionMode) return;
  const int32_t a = std::min(17, FDefaultCaptionHeight - 3);
  const TRect text = FShowCaptionButtons ? TRect{3, 2, W - 3 * a - 3, FDefaultCaptionHeight - 2}
                                         : TRect{3, 2, W - 2, FDefaultCaptionHeight - 2};
  DrawCaptionText(c, text, false);
  c->Pen()->SetColor(clBtnShadow);
  c->MoveTo(1, FDefaultCaptionHeight - 1);
  c->LineTo(W - 1, FDefaultCaptionHeight - 1);
  if (FShowCaptionButtons)
    for (int32_t i = 0; i < 3; ++i) DrawCaptionButton(c, i);
}

void TskSkinCustomListBox::DrawSkinImage(TBitmap& bitmap) {
  TskSkinCustomControl::DrawSkinImage(bitmap);
  if (!FShowCaptionButtons && !RectIsEmpty(FButtonRects[kCaptionUp])) CoverSkinButtons(bitmap);
  if (!FCaptionMode) return;
  CalcCaptionButtons();
  if (!RectIsEmpty(FCaptionRect)) DrawCaptionText(bitmap.Canvas(), FCaptionArea, true);
  if (FShowCaptionButtons)
    for (int32_t i = 0; i < 3; ++i) DrawCaptionButton(bitmap.Canvas(), i);
}

// The skin picture holds the caption buttons; hidden, they are covered by the description's look
// of disabled buttons, or else by the top strip between the corners stretched over them.
void TskSkinCustomListBox::CoverSkinButtons(TBitmap& bitmap) {
  TCanvas* canvas = bitmap.Canvas();
  const int32_t dW = Width() - WidthOfRect(Frame().SkinRect);
  if (!RectIsEmpty(FDisabledButtonsRect)) {
    TBitmap* picture = SkinPicture();
    if (!picture || picture->Empty()) return;
    TRect area = FButtonsArea;
    OffsetRect(&area, dW, 0);
    canvas->CopyRect(area, picture->Canvas(), FDisabledButtonsRect);
    return;
  }
  const TskFittedFrame& f = Fitted();
  const TRect strip{f.LeftTopPoint.x, 0, f.RightTopPoint.x, f.ClientRect.top - 1};
  if (RectIsEmpty(strip)) return;
  // The strip is stretched over a place that holds it: copied out first, so that the stretch
  // never reads what it has already written.
  TBitmap copy;
  copy.SetSize(WidthOfRect(strip), HeightOfRect(strip));
  const TRect whole{0, 0, copy.Width(), copy.Height()};
  copy.Canvas()->CopyRect(whole, canvas, strip);
  canvas->CopyRect({strip.left, 0, dW + FButtonRects[kCaptionUp].right, strip.bottom}, copy.Canvas(), whole);
}

// The caption's text and glyph in `area`.
void TskSkinCustomListBox::DrawCaptionText(TCanvas* canvas, const TRect& area, bool skinned) {
  TFont* font = canvas->Font();
  if (skinned) {
    font->SetName(FCaptionFontName);
    font->SetHeight(FCaptionFontHeight);
    font->SetStyle(FCaptionFontStyle);
    font->SetColor(FCaptionFontColor);
  } else {
    font->Assign(&FDefaultCaptionFont);
  }
  font->SetCharset(SkinCharset(SkinData(), FDefaultCaptionFont));
  const std::string caption = Caption();
  const int32_t glyphs = std::max(NumGlyphs(), 1);
  int32_t Cw = canvas->TextWidth(caption);
  if (!Glyph()->Empty()) Cw += Glyph()->Width() / glyphs + Spacing();
  int32_t x = area.left, y;
  if (!skinned) {
    if (FAlignment == taRightJustify) x = area.right - Cw;
    if (FAlignment == taCenter) x = area.left + WidthOfRect(area) / 2 - Cw / 2;
    y = (FDefaultCaptionHeight - 2) / 2 - canvas->TextHeight(caption) / 2;
  } else {
    x = FAlignment == taRightJustify ? area.right - Cw - 2 : area.left + 2;
    if (FAlignment == taCenter) x += WidthOfRect(area) / 2 - Cw / 2;
    y = area.top + HeightOfRect(area) / 2 - canvas->TextHeight(caption) / 2;
  }
  canvas->Brush()->SetStyle(bsClear);
  int32_t gx = x, gy = 0;
  if (!Glyph()->Empty()) {
    gy = area.top + HeightOfRect(area) / 2 - Glyph()->Height() / 2 - (skinned ? 0 : 1);
    x += Glyph()->Width() / glyphs + Spacing();
  }
  canvas->TextRect(area, x, y, caption);
  if (!Glyph()->Empty()) DrawGlyphFromStrip(canvas, gx, gy, Glyph(), glyphs, !Enabled() && glyphs == 2 ? 2 : 1);
}

// ---- the caption buttons

void TskSkinCustomListBox::CalcCaptionButtons() {
  if (SkinIndex() == -1) {
    const int32_t W = Width(), a = std::min(17, FDefaultCaptionHeight - 3);
    FCaptionButtons[kCaptionUp].R = {W - a - 2, 2, W - 2, a + 1};
    FCaptionButtons[kCaptionDown].R = {W - 2 * a - 2, 2, W - a - 2, a + 1};
    FCaptionButtons[kCaptionCheck].R = {W - 3 * a - 2, 2, W - 2 * a - 2, a + 1};
    return;
  }
  const TskSkinFrame& f = Frame();
  const int32_t dW = Width() - WidthOfRect(f.SkinRect), dH = Height() - HeightOfRect(f.SkinRect);
  FCaptionArea = FCaptionRect;
  if (!FShowCaptionButtons) {
    FCaptionArea.right = Width() - FCaptionRect.left;
    for (TCaptionButton& b : FCaptionButtons) b.R = {};
    return;
  }
  if (FCaptionRect.right >= f.RightTopPoint.x) FCaptionArea.right += dW;
  for (int32_t i = 0; i < 3; ++i) {
    TRect r = FButtonRects[i];
    TPoint corner = f.RightTopPoint;
    if (r.top > f.LeftTopPoint.y) {
      OffsetRect(&r, 0, dH);
      corner = f.RightBottomPoint;
    }
    if (corner.x < r.left) OffsetRect(&r, dW, 0);
    FCaptionButtons[i].R = r;
  }
}

void TskSkinCustomListBox::DrawCaptionButton(TCanvas* canvas, int32_t i) {
  const TCaptionButton& b = FCaptionButtons[i];
  if (RectIsEmpty(b.R)) return;
  const bool pressed = b.Down && b.MouseIn;
  if (SkinIndex() == -1) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(pressed ? TColor{0xB59385} : b.MouseIn ? TColor{0xD2BDB6} : clBtnFace);
    canvas->FillRect(b.R);
    if (pressed || b.MouseIn) {
      canvas->Brush()->SetColor(clNavy);
      canvas->FrameRect(b.R);
    }
    if (i == kCaptionCheck)
      DrawCheckGlyph(canvas, b.R.left + 4, b.R.top + 4, clBlack);
    else
      DrawArrowGlyph(canvas, b.R, clBlack, i == kCaptionUp ? 3 : 4);
    return;
  }
  TBitmap* picture = SkinPicture();
  if (!picture || picture->Empty()) return;
  TRect source = pressed ? FDownButtonRects[i] : b.MouseIn ? FActiveButtonRects[i] : TRect{};
  if (RectIsEmpty(source)) {
    source = FButtonRects[i];
    OffsetRect(&source, Frame().SkinRect.left, Frame().SkinRect.top);
  }
  canvas->CopyRect(b.R, picture->Canvas(), source);
}

void TskSkinCustomListBox::RedrawCaptionButton(int32_t i) {
  if (!HandleAllocated()) return;
  TCanvas canvas;
  HDC dc = GetDC(Handle());
  canvas.SetHandle(dc);
  DrawCaptionButton(&canvas, i);
  canvas.SetHandle(nullptr);
  ReleaseDC(Handle(), dc);
}

void TskSkinCustomListBox::HotTestCaptionButtons(int32_t x, int32_t y) {
  if (!FShowCaptionButtons) return;
  if (SkinIndex() != -1 && RectIsEmpty(FButtonRects[kCaptionUp]) && RectIsEmpty(FButtonRects[kCaptionDown])) return;
  FOldActiveButton = FActiveButton;
  FActiveButton = -1;
  const POINT p{x, y};
  for (int32_t i = 0; i < 3 && FActiveButton == -1; ++i)
    if (PtInRect(&FCaptionButtons[i].R, p)) FActiveButton = i;
  if (FDownButton != -1 && FActiveButton != FDownButton) FActiveButton = -1;
  if (FActiveButton == FOldActiveButton) return;
  if (FOldActiveButton != -1) {
    TCaptionButton& old = FCaptionButtons[FOldActiveButton];
    old.MouseIn = false;
    RedrawCaptionButton(FOldActiveButton);
    if (FRepeatDirection != 0 && old.Down && FTimerOn) {
      KillTimer(Handle(), 1);
      FTimerOn = false;
    }
  }
  if (FActiveButton != -1) {
    TCaptionButton& now = FCaptionButtons[FActiveButton];
    now.MouseIn = true;
    RedrawCaptionButton(FActiveButton);
    if (FRepeatDirection != 0 && now.Down) {
      SetTimer(Handle(), 1, 50, nullptr);
      FTimerOn = true;
    }
  }
}

void TskSkinCustomListBox::CaptionButtonStep(int32_t direction) {
  const int32_t index = ItemIndex();
  if (direction == 1 && index > 0) SetItemIndex(index - 1);
  if (direction == 2 && index + 1 < Items()->Count()) SetItemIndex(index + 1);
}

void TskSkinCustomListBox::PressCaptionButton(int32_t i) {
  TCaptionButton& b = FCaptionButtons[i];
  b.MouseIn = b.Down = true;
  RedrawCaptionButton(i);
  const TNotifyEvent& event = i == kCaptionUp     ? OnUpButtonClick
                              : i == kCaptionDown ? OnDownButtonClick
                                                  : OnCheckButtonClick;
  if (event) return;
  FRepeatDirection = i == kCaptionUp ? 1 : i == kCaptionDown ? 2 : 0;
  if (FRepeatDirection == 0 || !HandleAllocated()) return;
  FFirstDelay = true;
  SetTimer(Handle(), 1, 500, nullptr);
  FTimerOn = true;
}

// The default action runs wherever the pointer is released; the event only over the button.
void TskSkinCustomListBox::ReleaseCaptionButton(int32_t i) {
  TCaptionButton& b = FCaptionButtons[i];
  b.Down = false;
  if (i != FActiveButton) b.MouseIn = false;
  RedrawCaptionButton(i);
  const TNotifyEvent& event = i == kCaptionUp     ? OnUpButtonClick
                              : i == kCaptionDown ? OnDownButtonClick
                                                  : OnCheckButtonClick;
  if (b.MouseIn && event) {
    event(this);
  } else if (i == kCaptionCheck) {
    FListBox->Perform(CN_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), 0);
  } else {
    CaptionButtonStep(i == kCaptionUp ? 1 : 2);
  }
  if (FRepeatDirection != 0) {
    if (FTimerOn && HandleAllocated()) KillTimer(Handle(), 1);
    FTimerOn = false;
    FRepeatDirection = 0;
  }
}

void TskSkinCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CaptionButtonsOperate()) {
    HotTestCaptionButtons(x, y);
    if (FActiveButton != -1) {
      FDownButton = FActiveButton;
      if (HandleAllocated()) SetCapture(Handle());
      PressCaptionButton(FDownButton);
    }
  }
  TskSkinCustomControl::MouseDown(button, shift, x, y);
}

void TskSkinCustomListBox::MouseMove(TShiftState shift, int x, int y) {
  TskSkinCustomControl::MouseMove(shift, x, y);
  if (CaptionButtonsOperate()) HotTestCaptionButtons(x, y);
}

void TskSkinCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (CaptionButtonsOperate() && FDownButton != -1) {
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    const int32_t i = std::exchange(FDownButton, -1);
    ReleaseCaptionButton(i);
  }
  TskSkinCustomControl::MouseUp(button, shift, x, y);
}

void TskSkinCustomListBox::SetCaptionMode(bool value) {
  FCaptionMode = value;
  if (SkinIndex() == -1) LayoutListArea();
  Repaint();
}

void TskSkinCustomListBox::SetShowCaptionButtons(bool value) {
  if (value == FShowCaptionButtons) return;
  FShowCaptionButtons = value;
  Repaint();
}

void TskSkinCustomListBox::SetDefaultCaptionHeight(int32_t value) {
  FDefaultCaptionHeight = value;
  if (SkinIndex() == -1 && FCaptionMode) {
    LayoutListArea();
    Repaint();
  }
}

void TskSkinCustomListBox::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  if (FCaptionMode) Repaint();
}

// ---- layout

TRect TskSkinCustomListBox::ListArea() const {
  const TskSkinFrame& f = Frame();
  return {f.ClientRect.left, f.ClientRect.top, f.ClientRect.right + Width() - WidthOfRect(f.SkinRect),
          f.ClientRect.bottom + Height() - HeightOfRect(f.SkinRect)};
}

void TskSkinCustomListBox::LayoutListArea() {
  if (!FListBox) return;
  const int32_t W = Width(), H = Height();
  const bool hBar = Columns() == 0 && FHScrollBar && FHScrollBar->Visible();
  const bool vBar = FVScrollBar && FVScrollBar->Visible();
  TRect list;
  int32_t R = 0;
  if (SkinIndex() == -1) {
    const int32_t T = FCaptionMode ? FDefaultCaptionHeight : 1;
    if (hBar) {
      FHScrollBar->SetBounds(1, H - 20, W - 2, 19);
      R = FHScrollBar->Height() - 1;
    }
    if (vBar && Columns() <= 0) {
      FVScrollBar->SetBounds(W - 20, T, 19, H - 1 - T - R);
      list = {2, T + 1, FVScrollBar->Left(), H - 2 - R};
    } else if (vBar) {
      FVScrollBar->SetBounds(1, H - 20, W - 2, 19);
      list = {2, T + 1, W - 2, FVScrollBar->Top()};
    } else {
      list = {2, T + 1, W - 2, H - 2 - R};
    }
  } else {
    const TRect area = ListArea();
    if (hBar) {
      FHScrollBar->SetBounds(area.left, area.bottom - FHScrollBar->Height(), WidthOfRect(area), FHScrollBar->Height());
      R = FHScrollBar->Height();
    }
    list = area;
    if (vBar && Columns() <= 0) {
      FVScrollBar->SetBounds(area.right - FVScrollBar->Width(), area.top, FVScrollBar->Width(), HeightOfRect(area) - R);
      list.right -= FVScrollBar->Width();
      list.bottom -= R;
    } else if (vBar) {
      FVScrollBar->SetBounds(area.left, area.bottom - FVScrollBar->Height(), WidthOfRect(area), FVScrollBar->Height());
      list.bottom -= FVScrollBar->Height();
    } else {
      list.bottom -= R;
    }
  }
  FListBox->SetBounds(list.left, list.top, WidthOfRect(list), HeightOfRect(list));
}

int32_t TskSkinCustomListBox::RowCountHeight(int32_t rows) {
  const int32_t itemHeight = FListBox->ItemHeight();
  int32_t h;
  if (SkinIndex() == -1)
    h = rows * itemHeight + 4 + (FCaptionMode ? FDefaultCaptionHeight : 0);
  else
    h = HeightOfRect(Frame().SkinRect) + rows * itemHeight - HeightOfRect(Frame().ClientRect);
  if (FHScrollBar) h += FHScrollBar->Height();
  return h;
}

// ---- the scroll bars

void TskSkinCustomListBox::CreateVScrollBar() {
  FVScrollBar = new TskSkinScrollBar(this);
  FVScrollBar->SetKind(Columns() <= 0 ? sbVertical : sbHorizontal);
  FVScrollBar->SetBounds(0, 0, 20, 100);
  FVScrollBar->SetRange(0, FVScrollBar->Max(), 0, 0);
  FVScrollBar->OnChange = TNotifyEvent::Bind<&TskSkinCustomListBox::VScrollBarChange>(this);
  FVScrollBar->SetSkinDataName(SkinIndex() == -1 ? "" : Columns() <= 0 ? FVScrollBarName : FHScrollBarName);
  FVScrollBar->SetSkinData(SkinData());
  NameBothBar();
  FVScrollBar->SetParent(this);
  LayoutListArea();
  FVScrollBar->SetVisible(true);
  LayoutListArea();
  Repaint();
}

void TskSkinCustomListBox::CreateHScrollBar() {
  FHScrollBar = new TskSkinScrollBar(this);
  FHScrollBar->SetKind(sbHorizontal);
  FHScrollBar->SetBounds(0, 0, 20, 100);
  FHScrollBar->SetRange(0, FHScrollBar->Max(), 0, 0);
  FHScrollBar->OnChange = TNotifyEvent::Bind<&TskSkinCustomListBox::HScrollBarChange>(this);
  NameBothBar();
  FHScrollBar->SetParent(this);
  FHScrollBar->SetVisible(true);
  LayoutListArea();
  Repaint();
}

void TskSkinCustomListBox::RemoveVScrollBar() {
  TskSkinScrollBar* bar = std::exchange(FVScrollBar, nullptr);
  bar->SetVisible(false);
  delete bar;
  LayoutListArea();
}

void TskSkinCustomListBox::RemoveHScrollBar() {
  FListBox->HScrollOffset = 0;
  TskSkinScrollBar* bar = std::exchange(FHScrollBar, nullptr);
  bar->SetVisible(false);
  delete bar;
  LayoutListArea();
  FListBox->Invalidate();
}

// The top index set directly: a scroll message would carry the position in 16 bits.
void TskSkinCustomListBox::VScrollBarChange(TObject*) {
  if (Columns() <= 0) {
    FListBox->SetTopIndex(FVScrollBar->Position());
    return;
  }
  FListBox->SetTopIndex(FVScrollBar->Position() * std::max(FListBox->Height() / FListBox->RowHeight(), 1));
}

void TskSkinCustomListBox::HScrollBarChange(TObject*) {
  FListBox->HScrollOffset = FHScrollBar->Position();
  FListBox->Invalidate();
}

int32_t TskSkinCustomListBox::GetItemWidth(int32_t index, TCanvas* canvas) {
  return canvas->TextWidth(Items()->Strings(index));
}

void TskSkinCustomListBox::UpdateScrollBars() {
  if (!FListBox || !FListBox->HandleAllocated()) return;
  const int32_t count = Items()->Count();
  const int32_t rowHeight = FListBox->RowHeight();
  if (Columns() < 1) {
    if (!FHorizontalExtent || FInSkinChange) {
      if (FHScrollBar && FHScrollBar->Visible()) RemoveHScrollBar();
    } else {
      TCanvas* canvas = FListBox->Canvas();
      HDC dc = GetDC(FListBox->Handle());
      canvas->SetHandle(dc);
      if (SkinIndex() != -1 && UseSkinFont) {
        canvas->Font()->SetName(FLook.FontName);
        canvas->Font()->SetStyle(FLook.FontStyle);
        canvas->Font()->SetHeight(FLook.FontHeight);
      } else {
        canvas->SetFont(FListBox->Font());
      }
      int32_t M = 0;
      for (int32_t i = 0; i < count; ++i) M = std::max(M, GetItemWidth(i, canvas));
      int32_t A = SkinIndex() == -1 ? FListBox->Width() - 4
                                    : FListBox->Width() + WidthOfRect(FLook.ItemTextRect) - WidthOfRect(FLook.ItemRect);
      if (FImages) A -= FImages->Width() + 4;
      const int32_t step = canvas->TextWidth("0");
      canvas->SetHandle(nullptr);
      ReleaseDC(FListBox->Handle(), dc);
      if (A < M) {
        if (!FHScrollBar) CreateHScrollBar();
        // Making the bar lays the list out and repaints it, and the update that runs inside may
        // have taken the bar away again: its answer stands.
        if (!FHScrollBar) return;
        FHScrollBar->SetRange(0, M, FHScrollBar->Position(), A);
        FHScrollBar->SmallChange = step;
        FHScrollBar->LargeChange = step;
      } else if (FHScrollBar && FHScrollBar->Visible()) {
        RemoveHScrollBar();
      }
    }
    if (FRowCount < 1 || FRowCount != count) {
      int minPos = 0, maxPos = 0;
      GetScrollRange(FListBox->Handle(), SB_VERT, &minPos, &maxPos);
      const int P = GetScrollPos(FListBox->Handle(), SB_VERT);
      const int32_t V = FListBox->Height() / rowHeight;
      if (minPos < maxPos && maxPos >= P && V < count) {
        if (!FVScrollBar) CreateVScrollBar();
        if (!FVScrollBar) return;
        FVScrollBar->SetRange(minPos, maxPos, P, V);
        FVScrollBar->LargeChange = V;
        return;
      }
    }
  } else {
    int minPos = 0, maxPos = 0;
    GetScrollRange(FListBox->Handle(), SB_HORZ, &minPos, &maxPos);
    const int P = GetScrollPos(FListBox->Handle(), SB_HORZ);
    if (minPos < maxPos && maxPos >= P && maxPos >= Columns() && (FListBox->Height() / rowHeight) * Columns() < count) {
      if (!FVScrollBar) CreateVScrollBar();
      if (!FVScrollBar) return;
      FVScrollBar->SetRange(minPos, maxPos, P, Columns());
      return;
    }
  }
  if (FVScrollBar && FVScrollBar->Visible()) RemoveVScrollBar();
}

// ---- the hooks

void TskSkinCustomListBox::ListBoxMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnListBoxMouseDown) OnListBoxMouseDown(this, button, shift, x, y);
}
void TskSkinCustomListBox::ListBoxMouseMove(TShiftState shift, int x, int y) {
  if (OnListBoxMouseMove) OnListBoxMouseMove(this, shift, x, y);
}
void TskSkinCustomListBox::ListBoxMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnListBoxMouseUp) OnListBoxMouseUp(this, button, shift, x, y);
}
void TskSkinCustomListBox::ListBoxClick() {
  if (OnListBoxClick) OnListBoxClick(this);
}
void TskSkinCustomListBox::ListBoxDblClick() {
  if (OnListBoxDblClick) OnListBoxDblClick(this);
}
void TskSkinCustomListBox::ListBoxKeyDown(WORD& key, TShiftState shift) {
  if (OnListBoxKeyDown) OnListBoxKeyDown(this, key, shift);
}
void TskSkinCustomListBox::ListBoxKeyUp(WORD& key, TShiftState shift) {
  if (OnListBoxKeyUp) OnListBoxKeyUp(this, key, shift);
}
void TskSkinCustomListBox::ListBoxKeyPress(char& key) {
  if (OnListBoxKeyPress) OnListBoxKeyPress(this, key);
}

const TPropertyTable& TskSkinCustomListBox::StaticProperties() {
  using C = TskSkinCustomListBox;
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Object<C>("Font", [](C& c) { return c.Font(); })
          .Integer<C>("DefaultItemHeight", &C::DefaultItemHeight, &C::SetDefaultItemHeight, 20)
          .Boolean<C>("UseSkinItemHeight", &C::UseSkinItemHeight, &C::UseSkinItemHeight, true)
          .Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages)
          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
          .Boolean<C>("HorizontalExtent", &C::HorizontalExtent, &C::SetHorizontalExtent, false)
          .Integer<C>("RowCount", &C::RowCount, &C::SetRowCount, 0)
          .String<C>(
              "TabWidths", [](C& c) { return c.TabWidths()->Text(); },
              [](C& c, const std::string& v) {
                TStringList widths;
                widths.SetText(v);
                c.SetTabWidths(&widths);
              })
          .Integer<C>("Columns", &C::Columns, &C::SetColumns, 0)
          .String<C>(
              "Items", [](C& c) { return c.Items()->Text(); },
              [](C& c, const std::string& v) {
                TStringList items;
                items.SetText(v);
                c.SetItems(&items);
              })
          .Integer<C>("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1)
          .Boolean<C>("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
          .Boolean<C>("ExtandedSelect", &C::ExtandedSelect, &C::SetExtandedSelect, true)
          .Boolean<C>("Sorted", &C::Sorted, &C::SetSorted, false)
          .Boolean<C>("AutoComplete", &C::AutoComplete, &C::SetAutoComplete, true)
          .Object<C>("ListBoxFont", [](C& c) { return c.ListBoxFont(); })
          .Integer<C>("ListBoxTabOrder", &C::ListBoxTabOrder, &C::SetListBoxTabOrder)
          .Boolean<C>("ListBoxTabStop", &C::ListBoxTabStop, &C::SetListBoxTabStop, true)
          .Enum<C>(
              "ListBoxDragMode", &C::ListBoxDragMode,
              [](C& c, int v) { c.SetListBoxDragMode(static_cast<TDragMode>(v)); }, {"dmManual", "dmAutomatic"},
              dmManual)
          .Enum<C>(
              "ListBoxDragKind", &C::ListBoxDragKind,
              [](C& c, int v) { c.SetListBoxDragKind(static_cast<TDragKind>(v)); }, {"dkDrag", "dkDock"}, dkDrag)
          .Integer<C>("ListBoxDragCursor", &C::ListBoxDragCursor, &C::SetListBoxDragCursor, crDrag)
          .Reference<C, TPopupMenu>("ListBoxPopupMenu", &C::ListBoxPopupMenu, &C::SetListBoxPopupMenu)
          .Boolean<C>("CaptionMode", &C::CaptionMode, &C::SetCaptionMode, false)
          .Boolean<C>("ShowCaptionButtons", &C::ShowCaptionButtons, &C::SetShowCaptionButtons, true)
          .Integer<C>("DefaultCaptionHeight", &C::DefaultCaptionHeight, &C::SetDefaultCaptionHeight, 20)
          .Object<C>("DefaultCaptionFont", [](C& c) { return c.DefaultCaptionFont(); })
          .Object<C>("Glyph", [](C& c) { return c.Glyph(); })
          .Integer<C>("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs, 1)
          .Integer<C>("Spacing", &C::Spacing, &C::SetSpacing, 2)
          .Event<C>("OnUpButtonClick", &C::OnUpButtonClick)
          .Event<C>("OnDownButtonClick", &C::OnDownButtonClick)
          .Event<C>("OnCheckButtonClick", &C::OnCheckButtonClick)
          .Event<C>("OnDrawItem", &C::OnDrawItem)
          .Event<C>("OnListBoxClick", &C::OnListBoxClick)
          .Event<C>("OnListBoxDblClick", &C::OnListBoxDblClick)
          .Event<C>("OnListBoxMouseDown", &C::OnListBoxMouseDown)
          .Event<C>("OnListBoxMouseMove", &C::OnListBoxMouseMove)
          .Event<C>("OnListBoxMouseUp", &C::OnListBoxMouseUp)
          .Event<C>("OnListBoxKeyDown", &C::OnListBoxKeyDown)
          .Event<C>("OnListBoxKeyUp", &C::OnListBoxKeyUp)
          .Event<C>("OnListBoxKeyPress", &C::OnListBoxKeyPress)
          .Event<C>("OnListBoxDragDrop", [](C& c) -> TDragDropEvent& { return c.OnListBoxDragDrop(); })
          .Event<C>("OnListBoxDragOver", [](C& c) -> TDragOverEvent& { return c.OnListBoxDragOver(); })
          .Event<C>("OnListBoxStartDrag", [](C& c) -> TStartDragEvent& { return c.OnListBoxStartDrag(); })
          .Event<C>("OnListBoxEndDrag", [](C& c) -> TEndDragEvent& { return c.OnListBoxEndDrag(); });
  return table;
}
