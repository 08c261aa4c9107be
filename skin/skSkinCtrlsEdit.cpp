// The skinned edit of skSkinCtrls.h: the system edit draws only the text, transparently; the
// frame is painted in the non-client area and the text area's background at every erase, both
// from the skin's edit description or plain.
#include <algorithm>

#include "platform/gdi/GdiGuards.h"
#include "platform/user/DCGuards.h"
#include "skin/skSkinCtrls.h"

namespace {

// The answer of SKM_ISSKINNED when the edit painted itself into the device context given.
constexpr LRESULT kPaintedAnswer = 0x3233;
// Width of the plain frame on each side. PaintFrameTo draws it as two one-pixel rectangles, and
// TextRect, FontBasedHeight and WM_NCCALCSIZE count with the same 2, so all of them have to change
// together. An unskinned edit 20 pixels high keeps 20 - 2 * 2 = 16 for its text.
constexpr int32_t kPlainFrame = 2;

}  // namespace

TskSkinEdit::TskSkinEdit(TComponent* owner) : TEdit(owner) {
  SetBorderStyle(bsNone);
  Font()->SetName("Arial");
  Font()->SetColor(clBlack);
  Font()->SetStyle({});
  Font()->SetHeight(14);
  FDefaultFont.Assign(Font());
  // Bound after the copy above, so that this first Assign does not run DefaultFontChanged while
  // the edit is still being built.
  FDefaultFont.OnChange = TNotifyEvent::Bind<&TskSkinEdit::DefaultFontChanged>(this);
  SetHeight(20);
}

TskSkinEdit::~TskSkinEdit() {
  FDefaultFont.OnChange = {};
  SetReference(FSkinData, static_cast<TskSkinData*>(nullptr));
}

void TskSkinEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  // CreateParams turns the alignment into a window style, so a new value needs a new window.
  RecreateWnd();
}

void TskSkinEdit::SetSkinData(TskSkinData* value) {
  SetReference(FSkinData, value);
  // While the form loads, the look waits for Loaded, when properties such as SkinDataName have
  // been read too.
  if (value && !value->SkinEmpty && !ComponentState().Contains(csLoading)) ApplySkinChange();
}

void TskSkinEdit::Notification(TComponent* component, TOperation operation) {
  TEdit::Notification(component, operation);
  if (operation == opRemove && component == FSkinData) FSkinData = nullptr;
}

void TskSkinEdit::Loaded() {
  TEdit::Loaded();
  if (FSkinData && !FSkinData->SkinEmpty) ApplySkinChange();
}

void TskSkinEdit::SetDefaultFont(TFont* value) { FDefaultFont.Assign(value); }

void TskSkinEdit::DefaultFontChanged(TObject*) {
  LoadSkinRecord();
  if (!Skinned()) Font()->Assign(&FDefaultFont);
}

void TskSkinEdit::SetDefaultColor(TColor value) {
  FDefaultColor = value;
  LoadSkinRecord();
  if (!Skinned()) {
    NcRepaint();
    Invalidate();
  }
}

void TskSkinEdit::SetDefaultWidth(int32_t value) {
  FDefaultWidth = value;
  LoadSkinRecord();
  if (!Skinned() && value > 0) SetWidth(value);
}

void TskSkinEdit::SetDefaultHeight(int32_t value) {
  FDefaultHeight = value;
  LoadSkinRecord();
  if (Skinned()) return;
  // A stated height counts only while UseSkinFont is on. With 24 the plain edit then becomes 24
  // high; with 0, or with UseSkinFont off, it takes the text height plus the frame.
  if (value > 0 && FUseSkinFont)
    SetHeight(value);
  else
    SetHeight(FontBasedHeight());
}

// Called again before the copied fields are used, because a skin change destroys the pictures that
// FPicture points into; the fresh look-up replaces the pointer. When the look-up fails, the other
// copies keep their old values and FSkinIndex -1 tells that they no longer count.
void TskSkinEdit::LoadSkinRecord() {
  FSkinIndex = !FSkinData || FSkinData->SkinEmpty ? -1 : FSkinData->IndexOfControl(SkinDataName);
  if (FSkinIndex == -1) return;
  auto* d = dynamic_cast<TskDataSkinEditControl*>(FSkinData->SkinControls[static_cast<size_t>(FSkinIndex)].get());
  // A description of another kind, or one without a picture, cannot draw an edit: plain look.
  const auto pictures = static_cast<int32_t>(FSkinData->ActivePictures.size());
  if (!d || d->PictureIndex < 0 || d->PictureIndex >= pictures || RectIsEmpty(d->SkinRect)) {
    FSkinIndex = -1;
    return;
  }
  FPicture = FSkinData->ActivePictures[static_cast<size_t>(d->PictureIndex)].get();
  FSkinRect = d->SkinRect;
  FActiveSkinRect = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
  FClientRect = d->ClientRect;
  FLeftEdge = d->LeftTopPoint.x;
  // The right edge is a width counted from the right side, not a position: in a skin rectangle 100
  // wide with the right corner point at 92 it is 8.
  FRightEdge = WidthOfRect(d->SkinRect) - d->RightTopPoint.x;
  FFontName = d->FontName;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
  FFontColor = d->FontColor;
  FDisabledFontColor = d->DisabledFontColor;
  FActiveFontColor = d->ActiveFontColor;
  FStretchEffect = d->StretchEffect;
}

TRect TskSkinEdit::StateRect() const {
  const bool focused = HandleAllocated() && GetFocus() == const_cast<TskSkinEdit*>(this)->Handle();
  return FMouseIn || focused ? FActiveSkinRect : FSkinRect;
}

// The skin's client rectangle grown by what the edit has over the skin's own size. With a skin of
// 100 by 20 and a client rectangle of 4,3,96,17, an edit of 150 by 30 gets 4,3,146,27 with
// UseSkinFont off; with it on the bottom stays at 17, as the height is the skin's.
TRect TskSkinEdit::TextRect() {
  LoadSkinRecord();
  const int32_t W = Width(), H = Height();
  if (!Skinned()) return {kPlainFrame, kPlainFrame, W - kPlainFrame, H - kPlainFrame};
  TRect r = FClientRect;
  r.right += W - WidthOfRect(FSkinRect);
  if (!FUseSkinFont) r.bottom += H - HeightOfRect(FSkinRect);
  return r;
}

int32_t FontTextHeight(TFont* font) {
  TWindowDC screen(nullptr);
  TSelectedObject selected(screen, font->Handle());
  TEXTMETRIC metrics{};
  GetTextMetrics(screen, &metrics);
  return metrics.tmHeight;
}

int32_t TskSkinEdit::FontBasedHeight() {
  LoadSkinRecord();
  const int32_t frame = Skinned() ? HeightOfRect(FSkinRect) - HeightOfRect(FClientRect) : 2 * kPlainFrame;
  return FontTextHeight(Font()) + frame;
}

void TskSkinEdit::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  LoadSkinRecord();
  // A plain edit with UseSkinFont on may have any height. Otherwise a change of size gets its
  // height replaced: by the skin rectangle's with UseSkinFont on, by the font's with it off. A
  // mere move keeps the height given. The height must be settled before the next step, which
  // centres an aligned edit in its parent by it.
  if ((width != Width() || height != Height()) && (Skinned() || !FUseSkinFont))
    height = FUseSkinFont ? HeightOfRect(FSkinRect) : FontBasedHeight();
  if (Align() != alNone) top = CentredTopInParent(this, top, height);
  TEdit::SetBounds(left, top, width, height);
  if (HandleAllocated()) {
    Invalidate();
    NcRepaint();
  }
}

void TskSkinEdit::ApplySkinChange() {
  LoadSkinRecord();
  const bool focused = HandleAllocated() && GetFocus() == Handle();
  if (!Skinned()) {
    Font()->Assign(&FDefaultFont);
    if (FDefaultWidth > 0) SetWidth(FDefaultWidth);
    if (FDefaultHeight > 0) SetHeight(FDefaultHeight);
  } else {
    if (FUseSkinFont) {
      Font()->SetName(FFontName);
      Font()->SetStyle(FFontStyle);
      Font()->SetHeight(FFontHeight);
      TEdit::SetBounds(Left(), Top(), Width(), HeightOfRect(FSkinRect));
    } else {
      Font()->Assign(&FDefaultFont);
    }
    Font()->SetColor(focused ? FActiveFontColor : FFontColor);
  }
  TskResourceStrData* strings = FSkinData ? FSkinData->ResourceStrData() : nullptr;
  Font()->SetCharset(static_cast<uint8_t>(strings ? strings->CharSet : FDefaultFont.Charset()));
  // The frame's width is asked when the window is made.
  if (HandleAllocated()) RecreateWnd();
  // Comes after the font's name, style and character set are settled, since the height is measured
  // from that font.
  if (!FUseSkinFont) SetHeight(FontBasedHeight());
  NcRepaint();
  Invalidate();
}

void TskSkinEdit::CreateParams(TCreateParams& params) {
  TEdit::CreateParams(params);
  params.Style &= ~static_cast<DWORD>(WS_BORDER);
  params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT);
  if (FAlignment == taRightJustify) params.Style |= ES_RIGHT;
  if (FAlignment == taCenter) params.Style |= ES_CENTER;
}

void TskSkinEdit::PaintBackground(HDC dc) {
  const TRect text = TextRect();
  const int32_t tw = WidthOfRect(text), th = HeightOfRect(text);
  if (tw <= 0 || th <= 0) return;
  TBitmap piece;
  if (!Skinned()) {
    piece.SetSize(tw, th);
    piece.Canvas()->Brush()->SetColor(FDefaultColor);
    piece.Canvas()->FillRect({0, 0, tw, th});
  } else {
    const TRect state = StateRect();
    const TRect& C = FClientRect;
    const TRect source{state.left + C.left, state.top + C.top, state.left + C.right, state.top + C.bottom};
    // The edges are measured from the frame, but the strip begins at the client rectangle, so only
    // the part of an edge inside it stays unstretched. With a left edge of 5 and the client
    // starting at 4 that is 1 pixel; a client starting at 6 leaves none, hence the floor of 0.
    const int32_t left = std::max(0, FLeftEdge - C.left);
    const int32_t right = std::max(0, C.right - (WidthOfRect(FSkinRect) - FRightEdge));
    TBitmap strip;
    CreateHSkinImage(left, right, strip, *FPicture, source, tw, HeightOfRect(source), FStretchEffect);
    piece.SetSize(tw, th);
    if (!FUseSkinFont && strip.Height() != th)
      piece.Canvas()->StretchDraw({0, 0, tw, th}, &strip);
    else
      piece.Canvas()->Draw(0, 0, &strip);
  }
  BitBlt(dc, 0, 0, tw, th, piece.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TskSkinEdit::PaintFrameTo(TBitmap& bitmap) {
  LoadSkinRecord();
  const int32_t W = Width(), H = Height();
  bitmap.SetSize(std::max(W, 0), std::max(H, 0));
  if (W <= 0 || H <= 0) return;
  TCanvas* canvas = bitmap.Canvas();
  if (!Skinned()) {
    TRect r{0, 0, W, H};
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect(r);
    InflateRect(&r, -1, -1);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FrameRect(r);
    InflateRect(&r, -1, -1);
    canvas->Brush()->SetColor(FDefaultColor);
    canvas->FillRect(r);
    return;
  }
  const TRect state = StateRect();
  TBitmap look;
  if (FUseSkinFont) {
    CreateHSkinImage(FLeftEdge, FRightEdge, look, *FPicture, state, W, HeightOfRect(state), FStretchEffect);
  } else {
    look.SetSize(W, H);
    CreateStretchImage(look, *FPicture, state, FClientRect, false);
  }
  canvas->Draw(0, 0, &look);
  const TRect text = TextRect();
  const int32_t saved = SaveDC(canvas->Handle());
  // PaintBackground draws from 0,0, as it does when the window is erased. Moving the origin puts
  // its output on the text area of the whole picture, and RestoreDC takes the move back.
  SetViewportOrgEx(canvas->Handle(), text.left, text.top, nullptr);
  PaintBackground(canvas->Handle());
  RestoreDC(canvas->Handle(), saved);
}

void TskSkinEdit::NcRepaint() {
  if (HandleAllocated() && Parent()) SendMessage(Handle(), WM_NCPAINT, 0, 0);
}

void TskSkinEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // Makes the window's client area the same place that TextRect answers, so frame and background
    // meet without a gap. LParam starts with the window rectangle in both forms of this message,
    // which is why WParam is not asked.
    case WM_NCCALCSIZE: {
      LoadSkinRecord();
      auto* r = reinterpret_cast<RECT*>(message.LParam);
      if (!r) break;
      if (!Skinned()) {
        InflateRect(r, -kPlainFrame, -kPlainFrame);
      } else {
        r->left += FClientRect.left;
        r->top += FClientRect.top;
        r->right -= WidthOfRect(FSkinRect) - FClientRect.right;
        r->bottom -= HeightOfRect(FSkinRect) - FClientRect.bottom;
      }
      message.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      if (!HandleAllocated()) return;
      TBitmap frame;
      PaintFrameTo(frame);
      const TRect text = TextRect();
      HDC dc = GetWindowDC(Handle());
      // The frame picture covers the whole edit; without this cut it would paint over the text.
      ExcludeClipRect(dc, text.left, text.top, text.right, text.bottom);
      BitBlt(dc, 0, 0, frame.Width(), frame.Height(), frame.Canvas()->Handle(), 0, 0, SRCCOPY);
      ReleaseDC(Handle(), dc);
      message.Result = 0;
      return;
    }
    case WM_ERASEBKGND:
      if (message.WParam) PaintBackground(reinterpret_cast<HDC>(message.WParam));
      message.Result = 1;
      return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: {
      // The background is already there: the text goes over it.
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColorToRGB(Font()->Color()));
      message.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return;
    }
    case SKM_ISSKINNED: {
      if (!message.WParam) {
        message.Result = 0;
        return;
      }
      TBitmap whole;
      PaintFrameTo(whole);
      BitBlt(reinterpret_cast<HDC>(message.WParam), 0, 0, whole.Width(), whole.Height(), whole.Canvas()->Handle(), 0,
             0, SRCCOPY);
      message.Result = kPaintedAnswer;
      return;
    }
    default:
      break;
  }
  TEdit::Dispatch(message);
  switch (message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      LoadSkinRecord();
      if (Skinned() && !FMouseIn) Font()->SetColor(message.Msg == WM_SETFOCUS ? FActiveFontColor : FFontColor);
      NcRepaint();
      Invalidate();
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      FMouseIn = message.Msg == CM_MOUSEENTER;
      LoadSkinRecord();
      // A skin without an active rectangle got a copy of the normal one in LoadSkinRecord, so the
      // mouse changes nothing and the repaint is spared.
      if (Skinned() && !(FActiveSkinRect == FSkinRect)) {
        NcRepaint();
        Invalidate();
      }
      break;
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
}

const TPropertyTable& TskSkinEdit::StaticProperties() {
  using C = TskSkinEdit;
  static const TPropertyTable table =
      TPropertyTable(&TEdit::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .String<C>("SkinDataName", &C::SkinDataName, &C::SkinDataName)
          .Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); })
          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::SetUseSkinFont, true)
          .Integer<C>("DefaultColor", &C::DefaultColor, &C::SetDefaultColor, clWindow)
          .Integer<C>("DefaultWidth", &C::DefaultWidth, &C::SetDefaultWidth)
          .Integer<C>("DefaultHeight", &C::DefaultHeight, &C::SetDefaultHeight);
  return table;
}
