// Rows of the skinned popup windows: highlight transitions, the skinned and the plain look, the
// default glyphs and the morph and frame animations.
#include "skin/skSkinMenus/skSkinMenuRows.h"

#include <algorithm>

#include "platform/classlib/ImgList.h"
#include "platform/classlib/WindowCanvas.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

// Turns the state of a popup row into pictures and moves that state along. Select, Deselect and
// Click change the row's flags and hand activation to the menu engine, while StartAnimation
// chooses between frame animation, morphing and a single redraw. The animation timer belongs to
// the window and is shared by its rows. Draw composes a row in a bitmap of its own and then copies
// it to ObjectRect, using DrawDefault when there is no skin record. The skinned and the plain look
// share the helpers for caption, glyph and submenu arrow.
constexpr TColor kHotFill = static_cast<TColor>(0xD2BDB6);

void RadioDot(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  canvas->Pen()->SetColor(color);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->Ellipse(x, y, x + 6, y + 6);
  // The fill needs a solid brush, but the row drawing around it works with a clear one, so the
  // clear style is put back.
  canvas->Brush()->SetStyle(bsClear);
}

// The submenu arrow: a right-pointing triangle 4 pixels wide and 7 high.
void SubmenuArrow(TCanvas* canvas, int32_t x, int32_t y, TColor color) {
  canvas->Pen()->SetColor(color);
  for (int32_t i = 0; i <= 3; ++i) {
    canvas->MoveTo(x + i, y + i);
    // LineTo leaves out its end point, so the four columns are 7, 5, 3 and 1 pixels high.
    canvas->LineTo(x + i, y + 7 - i);
  }
}

// A shortcut of 0 means there is none; DrawCaption skips the keys when this text is empty.
std::string ShortCutText(const TMenuItem* item) { return item->ShortCut() ? ShortCutToText(item->ShortCut()) : ""; }

}  // namespace

TskSkinMenuItem::TskSkinMenuItem(TskSkinPopupWindow* window, TskDataSkinMenuItem* description, TMenuItem* item)
    : OwnerWindow(window), SkinRecord(description), MenuItem(item) {
  // Despite its name the picture also supplies the normal look, the divider and the glyph pieces.
  // It may be nullptr, which is why the drawing code tests it first.
  if (description) ActivePicture = SkinMenuPicture(window->SkinData, description->ActivePictureIndex);
}

// A disabled item captioned "-Recent-" is a header showing "Recent". The minimum of two characters
// keeps a lone "-" from matching at both ends, and lets the header drawing cut off both dashes
// without size() - 2 wrapping around.
bool TskSkinMenuItem::IsHeader() const {
  const std::string& c = MenuItem->Caption();
  return !MenuItem->Enabled() && c.size() >= 2 && c.front() == '-' && c.back() == '-';
}

// With a skin the height comes from the skin piece, and a header is as high as an ordinary row.
// Without one, a separator takes 4 pixels and other rows the engine's default height.
int32_t TskSkinMenuItem::RowHeight() const {
  if (SkinRecord) return HeightOfRect(PieceRect(IsSeparator() ? SkinRecord->DividerRect : SkinRecord->SkinRect));
  return IsSeparator() ? 4 : OwnerWindow->Menu->DefMenuItemHeight;
}

bool TskSkinMenuItem::CanMorph() const {
  TskSkinData* d = OwnerWindow->SkinData;
  return SkinRecord && ActivePicture && SkinRecord->Morphing && d && !d->SkinEmpty && d->EnableSkinEffects;
}

// StartAnimation and Draw ask this before CanMorph, so a row whose skin offers both effects gets
// the frames.
bool TskSkinMenuItem::CanAnimateFrames() const {
  TskSkinData* d = OwnerWindow->SkinData;
  return SkinRecord && ActivePicture && !RectIsEmpty(SkinRecord->AnimateSkinRect) && SkinRecord->FrameCount > 0 && d &&
         !d->SkinEmpty && d->EnableSkinEffects;
}

// Not a mere query: a row that is hidden in mid-transition loses its highlight here, so it doesn't
// come back half lit. For a shown row the factor runs to 1 while it is active or down and back to
// 0 otherwise; at either end the answer is false.
bool TskSkinMenuItem::IsMorphing() {
  const bool on = Active || Down;
  if (!Shown && MorphFactor != 0) {
    Active = Down = false;
    MorphFactor = 0;
    return false;
  }
  return Shown && ((on && MorphFactor < 1) || (!on && MorphFactor > 0));
}

void TskSkinMenuItem::MorphStep() {
  MorphFactor = MorphFactorStep(MorphFactor, Active || Down);
  OwnerWindow->DrawRow(this);
}

void TskSkinMenuItem::StartAnimation() {
  TTimer* timer = OwnerWindow->AnimationTimer;
  if (CanAnimateFrames()) {
    // At least 1, because an interval of 0 stops a timer and a negative one would become huge in
    // the unsigned cast. The setting applies to the whole window, so the row that starts last
    // decides the pace.
    timer->SetInterval(static_cast<uint32_t>(std::max(1, SkinRecord->AnimateInterval)));
    if (Active || SkinRecord->InactiveAnimation) {
      timer->SetEnabled(true);
      return;
    }
    // An inactive row without its own animation goes back to the still picture, since 0 lies
    // outside the frames Draw accepts. The timer is left as it is, because other rows may still
    // need it.
    FrameIndex = 0;
    OwnerWindow->DrawRow(this);
  } else if (CanMorph()) {
    timer->SetInterval(20);
    timer->SetEnabled(true);
  } else {
    OwnerWindow->DrawRow(this);
  }
}

// ---- transitions

void TskSkinMenuItem::Select(bool keyboard) {
  TskSkinPopupWindow* w = OwnerWindow;
  TskSkinMenu* menu = w->Menu;
  // Set before any StartAnimation or ActivateItem call below, as the choice of effect and the
  // drawing read it.
  Active = true;
  if (CanAnimateFrames()) FrameIndex = 0;
  // One row per window may stay down, so a row still held by its open submenu is released when
  // another is selected.
  for (auto& other : w->Rows)
    if (other.get() != this && other->Down) {
      other->Down = false;
      other->StartAnimation();
    }
  // The mouse has reached a row already chosen by keyboard: the highlight is refreshed, but the
  // item is not activated a second time.
  if (KeyboardSelected && !keyboard) {
    StartAnimation();
  } else if (Down) {
    const int32_t level = menu->IndexOfWindow(w);
    // The row's own submenu is open at level + 1 and stays; what was opened from it goes. With
    // this window at level 0 and four levels open, 2 < 4 closes levels 2 and 3; with two open,
    // nothing closes.
    if (level + 2 < menu->LevelCount()) {
      menu->CloseLevels(level + 2);
      TskSkinPopupWindow* sub = menu->Level(level + 1);
      // The submenu's rows that led to the closed levels have nothing open any more, so they drop
      // their pressed look.
      for (auto& r : sub->Rows)
        if (r->Down) {
          r->Down = false;
          r->StartAnimation();
        }
    }
  } else {
    StartAnimation();
    // The first flag is false because the row is merely highlighted; Click passes true there.
    menu->ActivateItem(w, this, false, keyboard);
  }
  if (w->Hint() != MenuItem->Hint) w->SetHint(MenuItem->Hint);
}

void TskSkinMenuItem::Deselect() {
  Active = false;
  // One past the last frame, such as 6 for a strip of 5, which Draw shows as the still picture.
  // StartAnimation sets it back to 0 for a row without InactiveAnimation.
  if (CanAnimateFrames()) FrameIndex = SkinRecord->FrameCount + 1;
  KeyboardSelected = false;
  // A row whose submenu is open keeps its highlight after the cursor has left it.
  if (!Down) StartAnimation();
  TskSkinMenu* menu = OwnerWindow->Menu;
  // Without this, a delayed submenu could still open for a row that is no longer selected.
  if (menu->PendingRow == this) menu->StopDelay();
}

void TskSkinMenuItem::Click() {
  KeyboardSelected = false;
  // A row that is down has been activated already, so a further click does nothing, and neither
  // does one on a disabled item.
  if (!Down && MenuItem->Enabled()) OwnerWindow->Menu->ActivateItem(OwnerWindow, this, true, false);
}

// ---- drawing

TCustomImageList* TskSkinMenuItem::Images() const { return OwnerWindow->Images; }

// DrawGlyph relies on this answer: true without a bitmap means that the image list exists and the
// index is within it.
bool TskSkinMenuItem::HasGlyph() const {
  if (MenuItem->HasBitmap()) return true;
  TCustomImageList* images = Images();
  return images && MenuItem->ImageIndex() >= 0 && MenuItem->ImageIndex() < images->Count();
}

// Goes by the item's component name, not its caption, so renaming an item loses its glyph. The
// result tells the caller whether the place is taken, in which case no check mark is drawn.
bool TskSkinMenuItem::DrawCommandGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) const {
  const std::string& n = MenuItem->Name();
  if (n == "SKF_CLOSE" || n == "TRAY_SKF_CLOSE")
    DrawCloseGlyph(canvas, x, y, color);
  else if (n == "SKF_MINITEM")
    DrawMinimizeGlyph(canvas, x, y, color);
  else if (n == "SKF_MAXITEM")
    DrawMaximizeGlyph(canvas, x, y, color);
  else if (n == "SKF_RESTORE" || n == "TRAY_SKF_RESTORE")
    DrawRestoreGlyph(canvas, x, y, color);
  else if (n == "SKF_ROLLUP")
    DrawRollUpGlyph(canvas, x, y, color);
  else if (n == "SKF_MINTOTRAY")
    DrawTrayGlyph(canvas, x, y, color);
  else
    return false;
  return true;
}

TRect TskSkinMenuItem::FrameCellRect(int32_t frame) const {
  // Reads SkinRecord unchecked; Draw asks for a frame after CanAnimateFrames has made sure of the
  // record and a positive count.
  return AnimationFrameRect(SkinRecord->AnimateSkinRect, SkinRecord->FrameCount, SkinRecord->SkinRect, frame);
}

void TskSkinMenuItem::Draw(TCanvas* canvas) {
  if (!Shown) return;
  const int32_t w = WidthOfRect(ObjectRect), h = HeightOfRect(ObjectRect);
  if (w <= 0 || h <= 0) return;
  TBitmap row;
  row.SetPixelFormat(pf24bit);
  row.SetSize(w, h);
  if (!SkinRecord) {
    DrawDefault(row);
  } else if (IsSeparator()) {
    if (ActivePicture && !RectIsEmpty(SkinRecord->DividerRect))
      CreateHSkinImage(SkinRecord->DividerLeftOffset, SkinRecord->DividerRightOffset, row, *ActivePicture,
                       SkinRecord->DividerRect, w, h, SkinRecord->DividerStretchEffect);
  } else {
    const bool on = Active || Down;
    if (CanAnimateFrames() && FrameIndex >= 1 && FrameIndex <= SkinRecord->FrameCount) {
      DrawSkinRowImage(row, on, true);
    } else if (CanMorph() && !(on && MorphFactor == 1) && (on || MorphFactor != 0)) {
      // Both looks are needed just while they are being mixed. A highlighted row at factor 1 and
      // an idle row at 0 take the single-image branch below, while an idle row at 0.3 is still
      // fading and comes here.
      TBitmap active;
      active.SetPixelFormat(pf24bit);
      active.SetSize(w, h);
      DrawSkinRowImage(row, false, false);
      DrawSkinRowImage(active, true, false);
      // The blend runs on two bitmaps of equal size. Should they differ, it is skipped and the
      // copy at the end shows the inactive look.
      if (row.Width() == active.Width() && row.Height() == active.Height()) {
        row.SetPixelFormat(pf24bit);
        active.SetPixelFormat(pf24bit);
        TskEffectBmp from(row.Handle()), to(active.Handle());
        ApplyMorph(from, to, MorphFactor, SkinRecord->MorphKind);
        // The mixed picture is in `from`, so it is drawn directly; going on to the final copy
        // would paint the row bitmap over it.
        from.Draw(canvas->Handle(), ObjectRect.left, ObjectRect.top);
        return;
      }
    } else {
      DrawSkinRowImage(row, on, false);
    }
  }
  canvas->Draw(ObjectRect.left, ObjectRect.top, &row);
}

void TskSkinMenuItem::DrawSkinRowImage(TBitmap& row, bool active, bool frame) {
  TskDataSkinMenuItem* d = SkinRecord;
  TskSkinPopupWindow* win = OwnerWindow;
  TskSkinMenu* menu = win->Menu;
  const int32_t w = WidthOfRect(ObjectRect), h = HeightOfRect(ObjectRect);
  TRect source = active ? d->ActiveSkinRect : d->SkinRect;
  bool stretch = active ? d->StretchEffect : (d->InactiveStretchEffect || (frame && d->StretchEffect));
  // A frame replaces the source piece, but text and glyph colours still follow `active`.
  if (frame) source = FrameCellRect(FrameIndex);
  // A transparent idle row shows the window's background from its own place, ahead of any
  // animation frame. ObjectRect serves as the source because the background bitmap uses the
  // window's coordinates.
  if (!active && d->InactiveTransparent && win->BackgroundBitmap) {
    row.SetSize(w, h);
    row.Canvas()->CopyRect({0, 0, w, h}, win->BackgroundBitmap->Canvas(), ObjectRect);
  } else if (ActivePicture && !RectIsEmpty(source)) {
    CreateHSkinImage(d->ItemLeftOffset, d->ItemRightOffset, row, *ActivePicture, source, w, h, stretch);
  }
  TCanvas* c = row.Canvas();
  // Indent of the caption. Without an image place in the skin, room is kept for the image column;
  // with one, the skin's text rectangle is taken as it stands.
  const int32_t col = RectIsEmpty(d->ImageRect) ? (Images() ? win->ImageColumnWidth : 16) : 0;
  TRect T = d->TextRect;
  // The text rectangle is measured on the skin piece, so its right edge moves with the stretching:
  // for a piece 100 wide and a row of 160, a right edge of 90 becomes 150.
  T.right += w - WidthOfRect(d->SkinRect);
  c->Brush()->SetStyle(bsClear);
  if (menu->UseSkinFont) {
    c->Font()->SetName(d->FontName);
    c->Font()->SetStyle(d->FontStyle);
    c->Font()->SetHeight(d->FontHeight);
  } else {
    c->Font()->Assign(&menu->DefMenuItemFont);
  }
  // The highlight comes first: a disabled row that is active gets the active colour.
  TColor color = active ? d->ActiveFontColor : MenuItem->Enabled() ? d->FontColor : d->UnenabledFontColor;
  c->Font()->SetColor(color);
  // The handler finds background, font and colour ready and draws everything else itself,
  // including any arrow, glyph or check mark.
  if (MenuItem->OnDrawItem) {
    MenuItem->OnDrawItem(MenuItem, c, T, active);
    return;
  }
  if (IsHeader()) {
    DrawHeader(c, {0, 0, w, h}, MenuItem->Caption());
    return;
  }
  DrawCaption(c, T, col, 16);
  if (MenuItem->Count() > 0) {
    if (RectIsEmpty(d->ArrowImageRect))
      SubmenuArrow(c, T.right - 7, T.top + HeightOfRect(T) / 2 - 4, color);
    else
      DrawSkinGlyph(c, {T.right - WidthOfRect(d->ArrowImageRect) - 5, T.top, T.right, T.bottom},
                    active && !RectIsEmpty(d->ActiveArrowImageRect) ? d->ActiveArrowImageRect : d->ArrowImageRect);
  }
  // Changed after the submenu arrow is drawn, so the arrow keeps the text colour and the glyphs
  // get the image colour.
  if (d->UseImageColor) color = active ? d->ActiveImageColor : d->ImageColor;
  // One picture per row, in this order: the item's own image, a command glyph, then the check or
  // radio mark. An item with an image shows its checked state as a frame instead.
  if (HasGlyph()) return DrawGlyph(c, T, d->ImageRect, color);
  TPoint p{T.left + 2, T.top + HeightOfRect(T) / 2 - 4};
  if (!RectIsEmpty(d->ImageRect))
    p = {d->ImageRect.left + WidthOfRect(d->ImageRect) / 2 - 4, d->ImageRect.top + HeightOfRect(d->ImageRect) / 2 - 4};
  if (DrawCommandGlyph(c, p.x, p.y, color) || !MenuItem->Checked()) return;
  const TRect cell = RectIsEmpty(d->ImageRect) ? TRect{T.left + 2, T.top, T.left + 16, T.bottom} : d->ImageRect;
  if (MenuItem->RadioItem) {
    if (RectIsEmpty(d->RadioImageRect))
      RadioDot(c, p.x, p.y + 1, color);
    else
      DrawSkinGlyph(c, cell,
                    active && !RectIsEmpty(d->ActiveRadioImageRect) ? d->ActiveRadioImageRect : d->RadioImageRect);
  } else if (RectIsEmpty(d->CheckImageRect)) {
    DrawCheckGlyph(c, p.x, p.y, color);
  } else {
    DrawSkinGlyph(c, cell,
                  active && !RectIsEmpty(d->ActiveCheckImageRect) ? d->ActiveCheckImageRect : d->CheckImageRect);
  }
}

void TskSkinMenuItem::DrawSkinGlyph(TCanvas* canvas, const TRect& cell, const TRect& piece) {
  if (!ActivePicture || RectIsEmpty(piece)) return;
  TBitmap glyph;
  glyph.SetSize(WidthOfRect(piece), HeightOfRect(piece));
  glyph.Canvas()->CopyRect({0, 0, glyph.Width(), glyph.Height()}, ActivePicture->Canvas(), piece);
  glyph.SetTransparent(true);
  // A glyph larger than its cell is held at the cell's left and top edge: for a cell 10 wide at 0
  // and a glyph of 16, 0 + 5 - 8 = -3 becomes 0.
  const int32_t x = std::max(cell.left, cell.left + WidthOfRect(cell) / 2 - glyph.Width() / 2);
  const int32_t y = std::max(cell.top, cell.top + HeightOfRect(cell) / 2 - glyph.Height() / 2);
  canvas->Draw(x, y, &glyph);
}

void TskSkinMenuItem::DrawHeader(TCanvas* canvas, const TRect& r, const std::string& text) {
  TskSkinData* data = OwnerWindow->SkinData;
  if (!data) return;
  int32_t index = data->IndexOfControl("menuheader");
  // The skin's "menuheader" control is preferred and "label" stands in for it. If neither is
  // there, or it isn't a label with a usable picture, the row keeps just its background.
  if (index < 0) index = data->IndexOfControl("label");
  if (index < 0) return;
  auto* label = dynamic_cast<TskDataSkinLabelControl*>(data->SkinControls[static_cast<size_t>(index)].get());
  if (!label) return;
  TBitmap* picture = SkinMenuPicture(data, label->PictureIndex);
  if (!picture || RectIsEmpty(label->SkinRect)) return;
  TBitmap image;
  const int32_t sw = WidthOfRect(label->SkinRect);
  // The right end is passed as a width, not a position: in a piece 100 wide, a right point at x =
  // 90 leaves an end of 10.
  CreateHSkinImage(label->LeftTopPoint.x, sw - label->RightTopPoint.x, image, *picture, label->SkinRect, WidthOfRect(r),
                   HeightOfRect(label->SkinRect), label->StretchEffect);
  TCanvas* c = image.Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetName(label->FontName);
  c->Font()->SetHeight(label->FontHeight);
  c->Font()->SetStyle(label->FontStyle);
  c->Font()->SetColor(label->FontColor);
  // Keeps the label's right margin at the new width: a client edge of 95 in a piece of 100 becomes
  // 195 in an image of 200.
  TRect t{label->ClientRect.left, label->ClientRect.top, image.Width() + label->ClientRect.right - sw, image.Height()};
  DrawMenuText(c, text.substr(1, text.size() - 2), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  canvas->Draw(r.left, r.top + HeightOfRect(r) / 2 - image.Height() / 2, &image);
}

// The caption centred on the row's middle from `left`, and the shortcut keys right-aligned
// `rightGap` pixels before the row's end (room for the submenu arrow).
void TskSkinMenuItem::DrawCaption(TCanvas* c, const TRect& row, int32_t left, int32_t rightGap) {
  const std::string caption = MenuItem->Caption();
  TRect cap{row.left + left, 0, row.right - rightGap, 0};
  // DT_CALCRECT draws nothing; it sets the rectangle to the size of the text, whose height is
  // needed to centre it.
  DrawMenuText(c, caption, cap, DT_CALCRECT | DT_SINGLELINE);
  const int32_t ch = HeightOfRect(cap);
  cap.top = row.top + HeightOfRect(row) / 2 - ch / 2;
  cap.bottom = cap.top + ch;
  // The rectangle is now just 2 pixels wider than the text, so the DT_CENTER below leaves the
  // caption at the left rather than in the middle of the row.
  cap.right += 2;
  DrawMenuText(c, caption, cap, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (const std::string keys = ShortCutText(MenuItem); !keys.empty()) {
    const int32_t kw = c->TextWidth(keys);
    // The box is as wide as the keys, which aligns them to the right: with a row end of 200, a gap
    // of 16 and keys 40 wide, it runs from 144 to 184.
    TRect k{row.right - kw - rightGap, cap.top, row.right - rightGap, cap.bottom};
    DrawMenuText(c, keys, k, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// The item's bitmap or image-list image: centred in `imageRect`, or without one at the row's left
// on its middle; a checked item gets a frame around it.
void TskSkinMenuItem::DrawGlyph(TCanvas* c, const TRect& row, const TRect& imageRect, TColor color) {
  // Call this after HasGlyph has returned true, since Images() is used here without a test for
  // null.
  const int32_t gw = MenuItem->HasBitmap() ? MenuItem->Bitmap()->Width() : Images()->Width();
  const int32_t gh = MenuItem->HasBitmap() ? MenuItem->Bitmap()->Height() : Images()->Height();
  int32_t x = row.left + 2, y = row.top + HeightOfRect(row) / 2 - gh / 2;
  if (!RectIsEmpty(imageRect)) {
    x = imageRect.left + WidthOfRect(imageRect) / 2 - gw / 2;
    y = imageRect.top + HeightOfRect(imageRect) / 2 - gh / 2;
  }
  if (MenuItem->Checked()) {
    c->Pen()->SetColor(color);
    c->Brush()->SetStyle(bsClear);
    // Rectangle excludes its right and bottom edge, so the frame lies just outside the image: for
    // 16 pixels from x = 4, the lines fall on 3 and 20.
    c->Rectangle(x - 1, y - 1, x + gw + 1, y + gh + 1);
  }
  if (MenuItem->HasBitmap())
    c->Draw(x, y, MenuItem->Bitmap());
  else
    Images()->Draw(c, x, y, MenuItem->ImageIndex(), MenuItem->Enabled());
}

void TskSkinMenuItem::DrawDefault(TBitmap& row) {
  TskSkinPopupWindow* win = OwnerWindow;
  TCanvas* c = row.Canvas();
  const int32_t w = row.Width(), h = row.Height();
  c->Font()->Assign(&win->Menu->DefMenuItemFont);
  const int32_t col = Images() ? win->ImageColumnWidth : 19;
  // A separator keeps its plain look even when it is the selected row.
  const bool on = (Active || Down) && !IsSeparator();
  TColor color = clWindowText;
  c->Brush()->SetStyle(bsSolid);
  if (on) {
    c->Brush()->SetColor(clNavy);
    c->FillRect({0, 0, w, h});
    // The inset fill leaves one pixel of the navy below it visible as a border.
    c->Brush()->SetColor(kHotFill);
    c->FillRect({1, 1, w - 1, h - 1});
  } else {
    c->Brush()->SetColor(clBtnFace);
    c->FillRect({0, 0, col, h});
    c->Brush()->SetColor(clWindow);
    c->FillRect({col, 0, w, h});
    // Greyed text is for the idle look; a highlighted disabled row keeps the window text colour.
    if (!MenuItem->Enabled()) color = clBtnShadow;
  }
  if (IsSeparator()) {
    c->Pen()->SetColor(clBtnShadow);
    // Starts after the image column, so the line doesn't cross the column's separate shade.
    c->MoveTo(col, h / 2);
    c->LineTo(w, h / 2);
    return;
  }
  const TRect I{2, 2, w - 2, h - 2};
  c->Brush()->SetStyle(bsClear);
  if (IsHeader()) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnShadow);
    // Covers the whole row, so a header looks the same with or without the highlight painted
    // above.
    c->FillRect({0, 0, w, h});
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clBtnHighlight);
    TRect t = I;
    const std::string& text = MenuItem->Caption();
    DrawMenuText(c, text.substr(1, text.size() - 2), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  c->Font()->SetColor(color);
  if (MenuItem->OnDrawItem) {
    MenuItem->OnDrawItem(MenuItem, c, I, on);
    return;
  }
  DrawCaption(c, I, col, 19);
  const int32_t mid = I.top + HeightOfRect(I) / 2;
  if (MenuItem->Count() > 0) SubmenuArrow(c, I.right - 7, mid - 4, color);
  // Same order of precedence as in the skinned look; the empty rectangle makes DrawGlyph place the
  // image at the row's left.
  if (HasGlyph()) return DrawGlyph(c, I, {}, color);
  if (DrawCommandGlyph(c, I.left + 2, mid - 4, color) || !MenuItem->Checked()) return;
  if (MenuItem->RadioItem)
    RadioDot(c, I.left + 3, mid - 4, color);
  else
    DrawCheckGlyph(c, I.left + 3, mid - 4, color);
}
