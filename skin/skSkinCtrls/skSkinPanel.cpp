// The skinned panel and paint panel of skSkinCtrls.h.
#include "skin/skSkinCtrls/skSkinPanel.h"

#include "platform/gdi/GdiGuards.h"
#include "skin/skUtils.h"

namespace {

using BS = TskSkinBorderStyle;

int32_t H(const TRect& r) { return HeightOfRect(r); }
int32_t W(const TRect& r) { return WidthOfRect(r); }
// The top of something `h` high centred in r.
int32_t CentredIn(const TRect& r, int32_t h) { return r.top + H(r) / 2 - h / 2; }

// A one-pixel frame just inside r: top and left in `a`, bottom and right in `b`; r is inset.
void FrameIn(TCanvas* canvas, TRect& r, TColor a, TColor b) { Frame3D(canvas, r, a, b, 1); }

}  // namespace

TskSkinPanel::TskSkinPanel(TComponent* owner) : TskSkinCustomControl(owner) {
  ControlStyle |=
      csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks | csReplicatable;
  SetSkinDataName("panel");
  // Leaves the edges of mode 1 to the edge painter. Paint relies on this when it fills the
  // frameless panel itself; the paint panel's constructor switches it off again.
  SetSeparateEdgePainting(true);
  SetBounds(Left(), Top(), 150, 150);
}

void TskSkinPanel::Notification(TComponent* component, TOperation operation) {
  TskSkinCustomControl::Notification(component, operation);
  if (operation == opRemove && component == FCaptionImageList) FCaptionImageList = nullptr;
}

// ---- properties

void TskSkinPanel::SetBorderStyle(TskSkinBorderStyle value) {
  FBorderStyle = value;
  if (SkinIndex() != -1) return;
  Repaint();
  Realign();
}

// The caption band takes room from the children in AdjustClientRect, so they are realigned as well
// as the panel repainted.
void TskSkinPanel::SetCaptionMode(bool value) {
  FCaptionMode = value;
  Repaint();
  Realign();
}

void TskSkinPanel::SetDefaultCaptionHeight(int32_t value) {
  FDefaultCaptionHeight = value;
  // The value is stored in any case, but there is a band to redraw and children to move only when
  // the plain look shows a caption.
  if (SkinIndex() != -1 || !FCaptionMode) return;
  Repaint();
  Realign();
}

void TskSkinPanel::SetDefaultAlignment(TAlignment value) {
  FDefaultAlignment = value;
  if (SkinIndex() == -1 && FCaptionMode) Repaint();
}

void TskSkinPanel::SetRibbonStyle(bool value) {
  if (value == FRibbonStyle) return;
  FRibbonStyle = value;
  Repaint();
}

void TskSkinPanel::SetCheckedMode(bool value) {
  FCheckedMode = value;
  Repaint();
}

void TskSkinPanel::SetCaptionImageIndex(int32_t value) {
  if (value == FCaptionImageIndex) return;
  FCaptionImageIndex = value;
  Repaint();
}

void TskSkinPanel::SetImagePosition(TskImagePosition value) {
  if (value == FImagePosition) return;
  FImagePosition = value;
  Repaint();
}

// Sets neither charset nor colour for the skin's font. Callers set both afterwards, since Assign
// in the other branch would overwrite them.
void TskSkinPanel::SelectCaptionFont(TCanvas* canvas) {
  if (UseSkinFont) {
    canvas->Font()->SetName(FFontName);
    canvas->Font()->SetHeight(FFontHeight);
    canvas->Font()->SetStyle(FFontStyle);
  } else {
    canvas->Font()->Assign(DefaultFont());
  }
}

void TskSkinPanel::SetTransparentMode(bool value) {
  if (value == FTransparentMode) return;
  FTransparentMode = value;
  Repaint();
  // Controls on the panel may show its background through themselves, so they are told that it
  // changed, except while the panel is still loading.
  if (!ComponentState().Contains(csLoading)) BroadcastParentBgChanged();
}

// There is no test for an unchanged value: OnChecked fires at each call, even with CheckedMode
// off. Only the repaint and the enabling of the direct children depend on CheckedMode.
void TskSkinPanel::SetChecked(bool value) {
  FChecked = value;
  if (FCheckedMode) {
    Repaint();
    if (AutoEnabledControls)
      for (int32_t i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(value);
  }
  if (OnChecked) OnChecked(this);
}

// ---- roll-up

void TskSkinPanel::SaveConstraints() {
  TSizeConstraints* c = Constraints();
  FSavedMaxWidth = c->MaxWidth;
  FSavedMinWidth = c->MinWidth;
  FSavedMaxHeight = c->MaxHeight;
  FSavedMinHeight = c->MinHeight;
  // Zero means no limit, so a MinHeight of, say, 100 can't stop ApplyRollUp from shrinking the
  // panel to its caption.
  c->MaxWidth = c->MinWidth = c->MaxHeight = c->MinHeight = 0;
}

void TskSkinPanel::RestoreConstraints() {
  TSizeConstraints* c = Constraints();
  c->MaxWidth = FSavedMaxWidth;
  c->MinWidth = FSavedMinWidth;
  c->MaxHeight = FSavedMaxHeight;
  c->MinHeight = FSavedMinHeight;
}

void TskSkinPanel::SetRollUpState(bool value) {
  if (value == FRollUpState || !FRollUpMode) return;
  // The constraints are set aside while collapsed (they would hold the panel open) and come back
  // as they were: saved at the collapse only, never the collapse's zeros over them.
  if (value) SaveConstraints();
  // Set before the resize, so that a repaint caused by ApplyRollUp already draws the arrow for the
  // new state.
  FRollUpState = value;
  ApplyRollUp(value);
  if (!value) RestoreConstraints();
  if (OnChangeRollUpState) OnChangeRollUpState(this);
}

void TskSkinPanel::SetRollUpMode(bool value) {
  if (value == FRollUpMode) return;
  // Leaving roll-up mode collapsed would leave the children hidden for good: expand first.
  if (!value && FRollUpState) SetRollUpState(false);
  // Cleared after the expansion, because SetRollUpState returns at once when the mode is off.
  FRollUpMode = value;
  if (SkinIndex() == -1 && FCaptionMode) Repaint();
}

void TskSkinPanel::HideChildren() {
  // Alignment goes off before the first child is hidden, so the children aren't rearranged as they
  // vanish or as the panel shrinks.
  DisableAlign();
  for (int32_t i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(false);
}

void TskSkinPanel::ShowChildren() {
  for (int32_t i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(true);
  EnableAlign();
}

// RealHeight is -1 while expanded and holds the full height while collapsed, so collapsing twice
// or expanding twice changes nothing. FInRollUp is on for the duration of the resize, where
// CanAutoSize reads it.
void TskSkinPanel::ApplyRollUp(bool collapse) {
  FInRollUp = true;
  if (collapse && RealHeight == -1) {
    RealHeight = Height();
    HideChildren();
    LookUpSkinIndex();
    int32_t w = Width(), h = Height();
    FitSkinGeometry(w, h);
    // In the plain look the caption height plus one pixel remains: with a DefaultCaptionHeight of
    // 22, a panel of 150 becomes 23 high. In a skin everything but the client area remains: 150
    // with a fitted client height of 120 becomes 30. The fit above makes ClientRect belong to the
    // current height.
    SetHeight(SkinIndex() == -1 ? FDefaultCaptionHeight + 1 : Height() - H(Fitted().ClientRect));
  } else if (!collapse && RealHeight != -1) {
    const int32_t full = RealHeight;
    RealHeight = -1;
    // The height comes back before the children do, so they are aligned in the full panel and not
    // in the caption strip.
    SetHeight(full);
    ShowChildren();
  }
  FInRollUp = false;
}

bool TskSkinPanel::CanAutoSize(int32_t& newWidth, int32_t& newHeight) {
  // Auto-sizing during the roll-up would replace the height ApplyRollUp is setting.
  if (FRollUpMode && FInRollUp && AutoSize()) return false;
  return TskSkinCustomControl::CanAutoSize(newWidth, newHeight);
}

// ---- look-up, size and client area

void TskSkinPanel::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  // Reset before the type test, so that a description without panel data doesn't keep the
  // background picture of an earlier one. -1 means no background picture.
  FBgPictureIndex = -1;
  auto* d = dynamic_cast<TskDataSkinPanelControl*>(Description());
  if (!d) return;
  FCaptionRect = d->CaptionRect;
  FAlignment = d->Alignment;
  FFontName = d->FontName;
  FFontColor = d->FontColor;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
  FBgPictureIndex = d->BgPictureIndex;
  FCheckImageRect = d->CheckImageRect;
  FUncheckImageRect = d->UncheckImageRect;
  FMarkFrameRect = d->MarkFrameRect;
  FFrameRect = d->FrameRect;
  FFrameTextRect = d->FrameTextRect;
  FFrameLeftOffset = d->FrameLeftOffset;
  FFrameRightOffset = d->FrameRightOffset;
}

void TskSkinPanel::AdjustClientRect(TRect& rect) {
  LookUpSkinIndex();
  if (SkinIndex() == -1) {
    // The plain look takes one pixel per side for the border, then the caption off the top, or off
    // the bottom with RibbonStyle. With a caption height of 22, {0, 0, 150, 150} becomes {1, 23,
    // 149, 149}.
    if (FBorderStyle != BS::bvNone) InflateRect(&rect, -1, -1);
    if (FCaptionMode) {
      if (FRibbonStyle)
        rect.bottom -= FDefaultCaptionHeight;
      else
        rect.top += FDefaultCaptionHeight;
    }
    return;
  }
  // With a background picture, or in the frameless look, no frame is drawn inside the control, so
  // the children get the rectangle unchanged. Otherwise the skin's fitted client area replaces it
  // altogether.
  if (FBgPictureIndex != -1) return;
  if (FBorderStyle == BS::bvNone && !FCaptionMode && ResizeMode() == 1) return;
  int32_t w = Width(), h = Height();
  FitSkinGeometry(w, h);
  rect = Fitted().ClientRect;
}

TRect TskSkinPanel::AdjustedClientArea() {
  TRect r{0, 0, Width(), Height()};
  AdjustClientRect(r);
  return r;
}

void TskSkinPanel::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TskSkinCustomControl::SetBounds(left, top, width, height);
  // Border, band and arrow of the plain look depend on the full size, so they are redrawn at each
  // change of bounds.
  if (SkinIndex() == -1) Repaint();
}

void TskSkinPanel::ApplySkinChange() {
  TskSkinCustomControl::ApplySkinChange();
  if (!FRollUpState) {
    Realign();
    return;
  }
  // Collapsed: collapse again to the new skin's caption, keeping the full height.
  const int32_t full = RealHeight;
  // ApplyRollUp collapses only when RealHeight is -1, and then records the present, already
  // collapsed height in it. The full height is therefore set aside first and put back afterwards.
  RealHeight = -1;
  ApplyRollUp(true);
  RealHeight = full;
}

// ---- painting

void TskSkinPanel::Paint() {
  if (Width() <= 0 || Height() <= 0) return;
  // Must come first: the choices below read the resize mode, the frame and the background index
  // that this look-up refreshes.
  LookUpSkinIndex();
  const bool skinned = SkinIndex() != -1;
  // Transparent painting needs a skin, because DrawTransparent takes its colours from there;
  // without one the plain look is drawn even with TransparentMode on.
  if (skinned && FTransparentMode) {
    DrawTransparent(FCaptionMode);
    return;
  }
  if (!skinned || (!SeparateEdgePainting() && Frame().StretchEffect)) {
    TskSkinCustomControl::Paint();
    return;
  }
  // A frameless panel without a caption shows the client piece across its whole surface, with no
  // edges or corners.
  if (FBorderStyle == BS::bvNone && ResizeMode() == 1 && !FCaptionMode && SeparateEdgePainting()) {
    FillFromPicture(SkinPicture(), Frame().ClientRect, true);
    return;
  }
  if (FBgPictureIndex == -1) {
    TskSkinCustomControl::Paint();
    return;
  }
  const auto& pictures = SkinData()->ActivePictures;
  // An index past the end of the skin's pictures draws nothing. The rectangle passed is empty
  // because the whole picture serves as the piece.
  if (FBgPictureIndex < static_cast<int32_t>(pictures.size()))
    FillFromPicture(pictures[static_cast<size_t>(FBgPictureIndex)].get(), {}, false);
}

// The client piece (or the background picture) over the whole control, straight on the canvas:
// tiled from (0, 0), or stretched by the stretch type.
void TskSkinPanel::FillFromPicture(TBitmap* picture, const TRect& clientRect, bool clientPiece) {
  if (!picture || picture->Empty()) return;
  TRect piece = clientRect;
  // ClientRect is relative to SkinRect, so it is moved to picture coordinates: a client left of 5
  // in a SkinRect starting at 100 is column 105.
  if (clientPiece)
    OffsetRect(&piece, Frame().SkinRect.left, Frame().SkinRect.top);
  else
    piece = {0, 0, picture->Width(), picture->Height()};
  const int32_t pw = W(piece), ph = H(piece), w = Width(), h = Height();
  // Both sizes are divisors below, so an empty piece has to leave here.
  if (pw <= 0 || ph <= 0) return;
  TBitmap p;
  p.SetSize(pw, ph);
  p.Canvas()->CopyRect({0, 0, pw, ph}, picture->Canvas(), piece);
  TCanvas* canvas = Canvas();
  if (!Frame().StretchEffect) {
    // The <= adds a tile for the remainder: a width of 100 with a 30-pixel piece gives tiles at 0,
    // 30, 60 and 90, the last cut off by the canvas. When the width divides evenly, the extra tile
    // falls outside.
    for (int32_t i = 0; i <= w / pw; ++i)
      for (int32_t j = 0; j <= h / ph; ++j) canvas->Draw(i * pw, j * ph, &p);
    return;
  }
  TBitmap strip;
  switch (Frame().StretchType) {
    case stFull:
      // The client piece is stretched over the whole control, the background picture only over the
      // fitted client area.
      canvas->StretchDraw(clientPiece ? TRect{0, 0, w, h} : Fitted().ClientRect, &p);
      break;
    case stHorz:
      // stHorz repeats across: the piece keeps its width, is stretched once to the control's
      // height and then tiled sideways. stVert does the same with the directions exchanged.
      strip.SetSize(pw, h);
      strip.Canvas()->StretchDraw({0, 0, pw, h}, &p);
      for (int32_t i = 0; i <= w / pw; ++i) canvas->Draw(i * pw, 0, &strip);
      break;
    case stVert:
      strip.SetSize(w, ph);
      strip.Canvas()->StretchDraw({0, 0, w, ph}, &p);
      for (int32_t j = 0; j <= h / ph; ++j) canvas->Draw(0, j * ph, &strip);
      break;
  }
}

// Gives the size of the picture beside the caption, with Width 0 when there is none. A glyph takes
// precedence over the image list. Its pictures lie side by side, so a 32-pixel strip with
// NumGlyphs 2 is 16 wide.
TskSkinPanel::TPicture TskSkinPanel::CaptionPicture() const {
  if (Glyph()->Empty() && FCaptionImageList && FCaptionImageIndex >= 0 &&
      FCaptionImageIndex < FCaptionImageList->Count())
    return {FCaptionImageList->Width(), FCaptionImageList->Height()};
  if (!Glyph()->Empty()) return {Glyph()->Width() / NumGlyphs(), Glyph()->Height()};
  return {};
}

// Makes the same choice as CaptionPicture, which reserved the room; the two conditions have to
// stay alike.
void TskSkinPanel::DrawCaptionPicture(TCanvas* canvas, int32_t x, int32_t y) {
  if (Glyph()->Empty() && FCaptionImageList && FCaptionImageIndex >= 0 &&
      FCaptionImageIndex < FCaptionImageList->Count()) {
    FCaptionImageList->Draw(canvas, x, y, FCaptionImageIndex, Enabled());
  } else if (!Glyph()->Empty()) {
    // The second picture of the strip is the disabled look, used only when the strip has exactly
    // two.
    DrawGlyphFromStrip(canvas, x, y, Glyph(), NumGlyphs(), !Enabled() && NumGlyphs() == 2 ? 2 : 1);
  }
}

// Measures with the font selected in the canvas, so callers must set that first. The result places
// right-aligned and centred captions.
int32_t TskSkinPanel::CaptionWidth(TCanvas* canvas) const {
  int32_t width = canvas->TextWidth(Caption());
  if (!Glyph()->Empty()) width += Glyph()->Width() / NumGlyphs() + Spacing();
  return width;
}

void TskSkinPanel::DrawPlainImage(TBitmap& bitmap) {
  // The inherited picture goes first; border and caption are drawn on top of it.
  TskSkinCustomControl::DrawPlainImage(bitmap);
  TCanvas* c = bitmap.Canvas();
  const int32_t w = Width(), h = Height(), ch = FDefaultCaptionHeight;
  TRect r{0, 0, w, h};
  switch (FBorderStyle) {
    case BS::bvFrame:
      FrameIn(c, r, clBtnShadow, clBtnShadow);
      break;
    case BS::bvRaised:
      FrameIn(c, r, clBtnHighlight, clBtnShadow);
      break;
    case BS::bvLowered:
      FrameIn(c, r, clBtnShadow, clBtnHighlight);
      break;
    case BS::bvNone:
      break;
  }
  if (!FCaptionMode) return;
  TRect band;
  // With bvFrame the band shares the panel's outer line; other styles set it one pixel in. Each
  // FrameIn call shrinks the band by a pixel per side: for a width of 150 and a caption height of
  // 22, {0, 0, 150, 22} ends as {2, 2, 148, 20}, and the caption is laid out in that.
  if (FBorderStyle == BS::bvFrame) {
    band = FRibbonStyle ? TRect{0, h - ch, w, h} : TRect{0, 0, w, ch};
    FrameIn(c, band, clBtnShadow, clBtnShadow);
    FrameIn(c, band, clBtnHighlight, clBtnFace);
  } else {
    band = FRibbonStyle ? TRect{1, h - ch - 1, w - 1, h - 1} : TRect{1, 1, w - 1, ch};
    FrameIn(c, band, clBtnShadow, clBtnHighlight);
    FrameIn(c, band, clBtnHighlight, clBtnShadow);
  }
  // Keeps room for the check box at the left and the arrow at the right before the text is placed,
  // so all later positions count from the reduced band.
  if (FCheckedMode) band.left += 20;
  if (FRollUpMode) band.right -= 10;
  c->Font()->Assign(DefaultFont());
  if (SkinData() && SkinData()->ResourceStrData())
    c->Font()->SetCharset(static_cast<uint8_t>(SkinData()->ResourceStrData()->CharSet));
  c->Brush()->SetStyle(bsClear);
  const int32_t ty = CentredIn(band, c->TextHeight(Caption()));
  int32_t x = band.left + 2;
  if (FDefaultAlignment == taRightJustify) x = band.right - CaptionWidth(c);
  if (FDefaultAlignment == taCenter) x = band.left + 2 + W(band) / 2 - CaptionWidth(c) / 2;
  if (FCheckedMode) {
    TRect box{5, CentredIn(band, 14), 19, CentredIn(band, 14) + 14};
    FrameIn(c, box, clBtnShadow, clBtnShadow);
    if (FChecked) DrawCheckGlyph(c, 9, CentredIn(band, 14) + 3, clBtnText);
  }
  const TPicture picture = CaptionPicture();
  // The picture takes the place computed for the whole caption, and the text moves right by its
  // width and the spacing.
  const int32_t px = x, py = CentredIn(band, picture.Height);
  if (picture.Width > 0) x += picture.Width + Spacing();
  {
    // The clip keeps a long caption off the check box and the arrow. It ends with this block, so
    // the arrow, which lies outside the band, can still be drawn.
    TSavedDC saved(c->Handle());
    IntersectClipRect(c->Handle(), band.left, band.top, band.right, band.bottom);
    c->TextOut(x, ty, Caption());
  }
  if (picture.Width > 0) DrawCaptionPicture(c, px, py);
  if (FRollUpMode)
    DrawArrowGlyph(c, {band.right, band.top, band.right + 10, band.bottom}, clBtnText, FRollUpState ? 4 : 3);
}

void TskSkinPanel::DrawSkinImage(TBitmap& bitmap) {
  if (FBorderStyle == BS::bvNone && ResizeMode() == 1 && !FCaptionMode && !Frame().StretchEffect) {
    // The frameless look: the client piece alone, the last column and row cut at the edges.
    TBitmap* picture = SkinPicture();
    if (!picture) return;
    TRect piece = Frame().ClientRect;
    OffsetRect(&piece, Frame().SkinRect.left, Frame().SkinRect.top);
    const int32_t pw = W(piece), ph = H(piece);
    if (pw <= 0 || ph <= 0) return;
    for (int32_t y = 0; y < Height(); y += ph)
      for (int32_t x = 0; x < Width(); x += pw) {
        // Cuts the last tile to what is left: with a width of 100 and a 30-pixel piece, the tile
        // at 90 copies 10 columns.
        const int32_t cw = std::min(pw, Width() - x), chh = std::min(ph, Height() - y);
        bitmap.Canvas()->CopyRect({x, y, x + cw, y + chh}, picture->Canvas(),
                                  {piece.left, piece.top, piece.left + cw, piece.top + chh});
      }
    return;
  }
  TskSkinCustomControl::DrawSkinImage(bitmap);
  // Kept in a field because CaptionHitArea uses it for clicks. In the fixed-size and no-picture
  // modes the description's rectangle applies as it is; otherwise it is fitted to the control's
  // size.
  FCaptionArea = ResizeMode() <= 0 ? FCaptionRect : SkinRectToControlRect(FCaptionRect);
  if (!Caption().empty() && !RectIsEmpty(FCaptionRect)) DrawCaption(bitmap);
}

void TskSkinPanel::DrawCaption(TBitmap& image) {
  TCanvas* c = image.Canvas();
  TRect r = FCaptionArea;
  // Ten pixels for the arrow drawn at r.right below, and two of spacing.
  if (FRollUpMode) r.right -= 12;
  if (FCheckedMode) {
    const int32_t w = W(FCheckImageRect), h = H(FCheckImageRect);
    DrawPiece(c, r.left, CentredIn(r, h), SkinPicture(), FChecked ? FCheckImageRect : FUncheckImageRect, false);
    r.left += w + 2;
  }
  SelectCaptionFont(c);
  c->Font()->SetCharset(SkinCharset(SkinData(), *DefaultFont()));
  c->Font()->SetColor(FFontColor);
  c->Brush()->SetStyle(bsClear);
  // Measured only now, because the width and height depend on the font and charset just selected.
  const int32_t ty = CentredIn(r, c->TextHeight(Caption())), textWidth = c->TextWidth(Caption());
  int32_t x = r.left;
  if (FAlignment == taRightJustify) x = r.right - CaptionWidth(c);
  if (FAlignment == taCenter) x = r.left + W(r) / 2 - CaptionWidth(c) / 2;
  const TPicture picture = CaptionPicture();
  int32_t px = x;
  const int32_t py = CentredIn(r, picture.Height);
  if (picture.Width > 0) {
    // With skipDefault the picture stands directly before the text and moves with it. Otherwise it
    // is pinned at the left edge and the text is aligned on its own, but kept clear of it: with
    // r.left 0, a 16-pixel picture and a spacing of 4, the text starts at 22 or later.
    if (FImagePosition == skipDefault) {
      x += picture.Width + Spacing();
    } else {
      px = r.left + 2;
      if (FAlignment == taLeftJustify) x = px + picture.Width + Spacing();
      if (FAlignment == taRightJustify) x = r.right - textWidth;
      if (FAlignment == taCenter) x = r.left + W(r) / 2 - textWidth / 2;
      x = std::max(x, px + picture.Width + Spacing());
    }
  }
  if (FRollUpMode) {
    const TRect a{r.right, r.top, r.right + 10, r.bottom};
    if (!RectIsEmpty(FMarkFrameRect))
      c->CopyRect({a.left, a.top, a.left + W(FMarkFrameRect), FCaptionRect.top + H(FMarkFrameRect)},
                  SkinPicture()->Canvas(), FMarkFrameRect);
    DrawArrowGlyph(c, a, FFontColor, FRollUpState ? 4 : 3);
  }
  if (!RectIsEmpty(FFrameRect) && SkinPicture()) {
    // What the caption's frame needs beyond its text area. A frame 40 wide with a text area of 20
    // gives 20, so a 50-pixel caption gets a strip of 70.
    const int32_t e = W(FFrameRect) - W(FFrameTextRect);
    TBitmap strip;
    CreateHSkinImage(FFrameLeftOffset, FFrameRightOffset, strip, *SkinPicture(), FFrameRect, textWidth + e,
                     H(FFrameRect), false);
    int32_t fx = x;
    if (FAlignment == taLeftJustify) {
      x += FFrameTextRect.left;
    } else if (FAlignment == taRightJustify) {
      // The strip ends where the text alone would have ended. With x = 100, a text width of 50, e
      // = 20 and a text inset of 8, the strip covers 80 to 150 and the text starts at 88; the
      // picture moves left by the same 20.
      fx = x - e;
      x = fx + FFrameTextRect.left;
      px -= e;
    } else {
      // Centred text stays within two pixels of its place, and the strip is put around it by
      // starting further left.
      fx = x - FFrameTextRect.left - 2;
      x -= 2;
      px -= FFrameTextRect.left;
    }
    // Drawn before the text, which would otherwise disappear under the strip.
    c->Draw(fx, FCaptionRect.top, &strip);
  }
  {
    TSavedDC saved(c->Handle());
    IntersectClipRect(c->Handle(), r.left, r.top, r.right, r.bottom);
    c->TextOut(x, ty, Caption());
  }
  if (picture.Width > 0) DrawCaptionPicture(c, px, py);
}

void TskSkinPanel::DrawTransparent(bool groupBox) {
  TBitmap image;
  image.SetSize(Width(), Height());
  TCanvas* c = image.Canvas();
  // The parent's background fills the buffer first, and the finished image goes to the canvas in
  // one draw, so the steps in between don't show on the screen.
  DrawParentBackground(this, c);
  const TColor shadow = SkinData()->SkinColors.BtnShadow;
  // Without a caption there is at most a plain outline, and none with bvNone.
  if (!groupBox) {
    if (FBorderStyle != BS::bvNone) {
      c->Brush()->SetStyle(bsClear);
      c->Pen()->SetColor(shadow);
      c->Rectangle(0, 0, Width(), Height());
    }
    DoPanelPaint(c);
    Canvas()->Draw(0, 0, &image);
    return;
  }
  c->Pen()->SetColor(shadow);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsClear);
  SelectCaptionFont(c);
  const int32_t bh = c->TextHeight(Caption()) + 5;
  int32_t x = 5;
  // DrawSkinImage doesn't run on this path, so the area that MouseUp tests for clicks is set here.
  FCaptionArea = {5, 0, Width(), bh};
  if (FCheckedMode) {
    const int32_t w = W(FCheckImageRect), h = H(FCheckImageRect);
    DrawPiece(c, 5, bh / 2 - h / 2, SkinPicture(), FChecked ? FCheckImageRect : FUncheckImageRect, false);
    x += w + 5;
  }
  const TPicture picture = CaptionPicture();
  const int32_t px = x, py = CentredIn({x, 0, Width(), bh}, picture.Height);
  if (picture.Width > 0) x += picture.Width + 2;
  c->Font()->SetCharset(SkinCharset(SkinData(), *DefaultFont()));
  // The group box's caption takes the colour of the skin's label.
  const int32_t label = SkinData()->IndexOfControl("stdlabel");
  auto* labelData =
      label == -1
          ? nullptr
          : dynamic_cast<TskDataSkinStdLabelControl*>(SkinData()->SkinControls[static_cast<size_t>(label)].get());
  const TColor textColour = labelData ? labelData->FontColor : SkinData()->SkinColors.BtnText;
  c->Font()->SetColor(textColour);
  DrawTextLine(c, Caption(), {x, 0, Width(), bh});
  // The drawn width of the caption decides where the top line of the group box may resume.
  TRect measured{0, 0, 0, 0};
  DrawText(c->Handle(), Caption().c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  const int32_t tw = W(measured);
  if (picture.Width > 0) DrawCaptionPicture(c, px, py);
  const int32_t mid = bh / 2;
  c->Pen()->SetColor(shadow);
  if (FRollUpMode) {
    DrawArrowGlyph(c, {x + tw + 3, 0, x + tw + 10, bh}, textColour, FRollUpState ? 4 : 3);
    // Set again because the arrow was drawn in the text colour. The line then starts clear of the
    // arrow, which ends ten pixels after the text.
    c->Pen()->SetColor(shadow);
    c->MoveTo(x + tw + 12, mid);
  } else {
    c->MoveTo(x + tw + 3, mid);
  }
  // The outline runs at half the caption's height from the end of the caption to the right edge,
  // then as a short stub at the left, then down the right side, along the bottom and up the left.
  // The gap between the two upper parts holds the caption. For a text height of 13, bh is 18 and
  // the line lies at 9.
  c->LineTo(Width(), mid);
  c->MoveTo(0, mid);
  c->LineTo(4, mid);
  c->MoveTo(Width() - 1, mid);
  c->LineTo(Width() - 1, Height() - 1);
  c->LineTo(0, Height() - 1);
  c->LineTo(0, mid);
  DoPanelPaint(c);
  Canvas()->Draw(0, 0, &image);
}

// ---- caption clicks and notifications

TRect TskSkinPanel::CaptionHitArea() const {
  // In a skin this is the area stored by the last painting of the caption, so clicks follow what
  // is on the screen.
  if (SkinIndex() != -1) return FCaptionArea;
  // The band as the plain look draws it: at the bottom with RibbonStyle.
  if (FRibbonStyle) return {1, Height() - FDefaultCaptionHeight, Width() - 1, Height() - 1};
  return {1, 1, Width() - 1, FDefaultCaptionHeight};
}

void TskSkinPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if ((FRollUpMode || FCheckedMode) && FCaptionMode && button == mbLeft) {
    const TRect area = CaptionHitArea();
    // Edges count on all four sides.
    if (x >= area.left && x <= area.right && y >= area.top && y <= area.bottom) {
      // With both modes on, one click toggles the check first and then the roll-up, and each fires
      // its own event.
      if (FCheckedMode) SetChecked(!FChecked);
      if (FRollUpMode) SetRollUpState(!FRollUpState);
    }
  }
  TskSkinCustomControl::MouseUp(button, shift, x, y);
}

void TskSkinPanel::ParentBackgroundChanged() {
  // An opaque panel hides its parent's background, so neither it nor its children need to hear of
  // a change.
  if (!FTransparentMode) return;
  Repaint();
  BroadcastParentBgChanged();
}

void TskSkinPanel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_MOVE:
      TskSkinCustomControl::Dispatch(message);
      // After a move a different part of the parent lies behind the panel, so its copy of that
      // background, and what its children show of it, are out of date.
      if (FTransparentMode) {
        Repaint();
        BroadcastParentBgChanged();
      }
      return;
    case CM_ENABLEDCHANGED:
      TskSkinCustomControl::Dispatch(message);
      // The caption's glyph or list picture has a separate look for a disabled panel.
      Repaint();
      return;
    case CM_TEXTCHANGED:
      TskSkinCustomControl::Dispatch(message);
      if (FCaptionMode) Repaint();
      return;
    default:
      TskSkinCustomControl::Dispatch(message);
  }
}

// ---- the paint panel

TskSkinPaintPanel::TskSkinPaintPanel(TComponent* owner) : TskSkinPanel(owner) { SetSeparateEdgePainting(false); }

// The canvas is that of the bitmap being built, not the screen's. The handler gets the area left
// inside border and caption, in the same coordinates.
void TskSkinPaintPanel::DoPanelPaint(TCanvas* canvas) {
  if (OnPanelPaint) OnPanelPaint(canvas, AdjustedClientArea());
}

void TskSkinPaintPanel::DrawPlainImage(TBitmap& bitmap) {
  // The panel's own look comes first, so the OnPanelPaint handler draws over it.
  TskSkinPanel::DrawPlainImage(bitmap);
  DoPanelPaint(bitmap.Canvas());
}

void TskSkinPaintPanel::DrawSkinImage(TBitmap& bitmap) {
  TskSkinPanel::DrawSkinImage(bitmap);
  DoPanelPaint(bitmap.Canvas());
}

void TskSkinPaintPanel::Dispatch(TMessage& message) {
  // Answers the erase request by painting the whole panel into the DC that came with it; the
  // result 1 tells Windows that the background is done. The InPaint test keeps an erase request
  // sent during a paint from starting another one.
  if (message.Msg == WM_ERASEBKGND && !SeparateEdgePainting() && !InPaint() && message.WParam) {
    PaintWindow(reinterpret_cast<HDC>(message.WParam));
    message.Result = 1;
    return;
  }
  TskSkinPanel::Dispatch(message);
}

// ---- property tables

const TPropertyTable& TskSkinPanel::StaticProperties() {
  using C = TskSkinPanel;
  // RollUpState's setter does nothing while RollUpMode is off, so the mode has to be set first.
  // The enum names follow the order of their enums, because the setters cast the number directly.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Enum<C>(
              "BorderStyle", [](const C& c) { return static_cast<int>(c.BorderStyle()); },
              [](C& c, int v) { c.SetBorderStyle(static_cast<TskSkinBorderStyle>(v)); },
              {"bvFrame", "bvRaised", "bvLowered", "bvNone"})
          .Boolean<C>("CaptionMode", &C::CaptionMode, &C::SetCaptionMode)
          .Integer<C>("DefaultCaptionHeight", &C::DefaultCaptionHeight, &C::SetDefaultCaptionHeight)
          .Enum<C>("DefaultAlignment", &C::DefaultAlignment,
                   [](C& c, int v) { c.SetDefaultAlignment(static_cast<TAlignment>(v)); },
                   {"taLeftJustify", "taRightJustify", "taCenter"})
          .Boolean<C>("RibbonStyle", &C::RibbonStyle, &C::SetRibbonStyle)
          .Boolean<C>("CheckedMode", &C::CheckedMode, &C::SetCheckedMode)
          .Boolean<C>("Checked", &C::Checked, &C::SetChecked)
          .Boolean<C>("AutoEnabledControls", &C::AutoEnabledControls, &C::AutoEnabledControls)
          .Boolean<C>("RollUpMode", &C::RollUpMode, &C::SetRollUpMode)
          .Integer<C>("RealHeight", &C::RealHeight, &C::RealHeight)
          .Boolean<C>("RollUpState", &C::RollUpState, &C::SetRollUpState)
          .Object<C>("Glyph", [](C& c) { return c.Glyph(); })
          .Integer<C>("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs)
          .Integer<C>("Spacing", &C::Spacing, &C::SetSpacing)
          .Reference<C, TCustomImageList>("CaptionImageList", &C::CaptionImageList, &C::SetCaptionImageList)
          .Integer<C>("CaptionImageIndex", &C::CaptionImageIndex, &C::SetCaptionImageIndex)
          .Enum<C>("ImagePosition", &C::ImagePosition,
                   [](C& c, int v) { c.SetImagePosition(static_cast<TskImagePosition>(v)); },
                   {"skipDefault", "skipLeft"})
          .Boolean<C>("TransparentMode", &C::TransparentMode, &C::SetTransparentMode)
          .Event<C>("OnChecked", &C::OnChecked)
          .Event<C>("OnChangeRollUpState", &C::OnChangeRollUpState);
  return table;
}

const TPropertyTable& TskSkinPaintPanel::StaticProperties() {
  using C = TskSkinPaintPanel;
  static const TPropertyTable table =
      TPropertyTable(&TskSkinPanel::StaticProperties()).Event<C>("OnPanelPaint", &C::OnPanelPaint);
  return table;
}
