// The skinned main menu bar: its items and a maximized child's buttons, layout, painting, the
// mouse and the keyboard mode the form drives.
#include "skin/skSkinMenus/skSkinMenuBar.h"

#include <algorithm>

#include "platform/classlib/Controls.h"
#include "platform/classlib/Forms.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skSkinForm/skSkinFormTypes.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

constexpr TColor kHotFill = static_cast<TColor>(0xD2BDB6);
constexpr TColor kDownFill = static_cast<TColor>(0xB59385);

// Gate for the timed effects: CanMorph and CanAnimate both ask here, so a null or empty skin, or
// one with EnableSkinEffects off, makes objects switch looks at once instead of fading or playing
// frames.
bool SkinLoaded(TskSkinData* data) { return data && !data->SkinEmpty && data->EnableSkinEffects; }

// Only the top left corner goes through ClientToScreen; right and bottom are rebuilt from the
// width and height, so the size stays that of the client rectangle. The popups opened from the bar
// are anchored to the result.
TRect ScreenRect(TControl* control, const TRect& r) {
  const TPoint a = control->ClientToScreen({r.left, r.top});
  return {a.x, a.y, a.x + WidthOfRect(r), a.y + HeightOfRect(r)};
}

// The plain look of a bar cell: a navy frame around a hot (or pressed) fill when lit, the button
// face otherwise.
void FillPlainCell(TCanvas* c, int32_t w, int32_t h, bool lit, bool down) {
  c->Brush()->SetStyle(bsSolid);
  if (lit) {
    // The frame is what remains of a full navy fill after the second fill, inset by one pixel on
    // each side, has covered the middle.
    c->Brush()->SetColor(clNavy);
    c->FillRect({0, 0, w, h});
    c->Brush()->SetColor(down ? kDownFill : kHotFill);
    c->FillRect({1, 1, w - 1, h - 1});
  } else {
    c->Brush()->SetColor(clBtnFace);
    c->FillRect({0, 0, w, h});
  }
}

}  // namespace

// ---- objects ---------------------------------------------------------------------------------

TskMenuBarObject::TskMenuBarObject(TskSkinMainMenuBar* bar, TskDataSkinObject* d) : Bar(bar) {
  // A null description is valid and leaves the object on its defaults. The derived constructors
  // test the same pointer and set FromSkin only when there is one.
  if (!d) return;
  IDName = d->IDName;
  SkinRect = d->SkinRect;
  ActiveSkinRect = d->ActiveSkinRect;
  // The active piece stands in as pressed look. Buttons replace it with their own DownRect; menu
  // items keep it, and there it serves only to hold the morph still while the item is down.
  PressedRect = d->ActiveSkinRect;
  // A fade needs a second picture to fade to, so an empty active piece turns morphing off whatever
  // the description says.
  Morphing = d->Morphing && !RectIsEmpty(ActiveSkinRect);
  MorphKind = d->MorphKind;
  ObjectRect = SkinRect;
  Picture = SkinMenuPicture(bar->SkinData(), d->ActivePictureIndex);
}

bool TskMenuBarObject::CanMorph() const { return Morphing && SkinLoaded(Bar->SkinData()); }

// A morph is finished when the factor has reached 1 for an active object or 0 for an inactive one.
// A pressed object with a pressed piece counts as finished, so the timer leaves it alone until it
// is released.
bool TskMenuBarObject::IsMorphing() const {
  if (Down && !RectIsEmpty(PressedRect)) return false;
  return (Active && MorphFactor < 1) || (!Active && MorphFactor > 0);
}

// The factor advances even without a window handle; only the drawing is left out then, so the fade
// still comes to its end and the timer can stop.
void TskMenuBarObject::MorphStep() {
  MorphFactor = MorphFactorStep(MorphFactor, Active);
  if (Bar->HandleAllocated()) Bar->RedrawItem(this);
}

// A morphing object is not painted here. The timer is started and each MorphStep paints one stage,
// until MorphTimerTick finds nothing left to step and turns the timer off.
void TskMenuBarObject::ReDraw() {
  if (CanMorph())
    Bar->MorphTimer->SetEnabled(true);
  else
    Bar->RedrawItem(this);
}

void TskMenuBarObject::MouseEnter() {
  Hovered = Active = true;
  ReDraw();
}

void TskMenuBarObject::MouseLeave() {
  Hovered = Active = false;
  ReDraw();
}

// Both bitmaps are brought to 24 bits before their handles are wrapped for blending. They must
// have equal sizes, otherwise nothing is drawn; callers ensure this by making both as large as
// ObjectRect. The blend ends up in the first one, which is then drawn at the object's place.
void TskMenuBarObject::DrawMorph(TCanvas* canvas, TBitmap& normal, TBitmap& active) {
  normal.SetPixelFormat(pf24bit);
  active.SetPixelFormat(pf24bit);
  if (normal.Width() != active.Width() || normal.Height() != active.Height()) return;
  TskEffectBmp from(normal.Handle()), to(active.Handle());
  ApplyMorph(from, to, MorphFactor, MorphKind);
  from.Draw(canvas->Handle(), ObjectRect.left, ObjectRect.top);
}

// ---- child buttons

TskSkinMainMenuBarButton::TskSkinMainMenuBarButton(TskSkinMainMenuBar* bar, TskDataSkinMainMenuBarButton* d)
    : TskMenuBarObject(bar, d) {
  // Without a description Command is not set here; CreateChildButtons assigns it after
  // construction.
  if (!d) return;
  FromSkin = true;
  Command = d->Command;
  PressedRect = d->DownRect;
}

// The looks are tried in order: pressed while hovered, a fade under way, active, normal. A button
// that is down but no longer hovered thus drops its pressed piece.
void TskSkinMainMenuBarButton::Draw(TCanvas* canvas) {
  const int32_t w = WidthOfRect(ObjectRect), h = HeightOfRect(ObjectRect);
  if (w <= 0 || h <= 0) return;
  if (!FromSkin || !Picture) {
    TBitmap b;
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    FillPlainCell(c, w, h, Hovered, Down);
    const int32_t shift = Down && Hovered ? 1 : 0;
    // Centres the glyph and moves it one pixel right and down while pressed. A cell of 18 by 18
    // gives x = 9 - 5 = 4 and y = 9 - 4 = 5, or 5 and 6 when pressed.
    const int32_t x = w / 2 - 5 + shift, y = h / 2 - 4 + shift;
    const TColor color = Enabled ? clBtnText : clBtnShadow;
    switch (Command) {
      case cmClose:
        DrawCloseGlyph(c, x, y, color);
        break;
      // The button acts on a child that is already maximized, so cmMaximize shows the restore
      // glyph, matching RunCommand, which sets the child back to swsNormal.
      case cmMaximize:
        DrawRestoreGlyph(c, x, y, color);
        break;
      case cmMinimize:
        DrawMinimizeGlyph(c, x, y, color);
        break;
      case cmSysMenu:
        DrawSysMenuGlyph(c, x, y, color);
        break;
      default:
        break;
    }
    canvas->Draw(ObjectRect.left, ObjectRect.top, &b);
    return;
  }
  TRect piece = SkinRect;
  if (Down && Hovered && !RectIsEmpty(PressedRect)) {
    piece = PressedRect;
  } else if (CanMorph() && ((Active && MorphFactor != 1) || (!Active && MorphFactor != 0))) {
    TBitmap a, b;
    a.SetSize(w, h);
    b.SetSize(w, h);
    // Both pieces are copied into bitmaps of the object's size, which gives DrawMorph the equal
    // sizes it insists on even if the two pieces differ in the skin.
    a.Canvas()->CopyRect({0, 0, w, h}, Picture->Canvas(), SkinRect);
    b.Canvas()->CopyRect({0, 0, w, h}, Picture->Canvas(), ActiveSkinRect);
    DrawMorph(canvas, a, b);
    return;
  } else if (Active && !RectIsEmpty(ActiveSkinRect)) {
    piece = ActiveSkinRect;
  }
  canvas->CopyRect(ObjectRect, Picture->Canvas(), piece);
}

void TskSkinMainMenuBarButton::MouseDown(int32_t, int32_t, TMouseButton button) {
  // The test of Down matters for the system menu button: MouseUp does not clear its flag, so
  // another press while it is still down does not open the menu a second time.
  if (!Enabled || button != mbLeft || Down) return;
  Down = true;
  // Starts from the full active look, so that the fade after the release runs down from there.
  if (CanMorph() && !RectIsEmpty(PressedRect)) MorphFactor = 1;
  Bar->RedrawItem(this);
  // The system menu opens on the press; the other commands wait for the release in MouseUp.
  if (Command == cmSysMenu) RunCommand();
}

void TskSkinMainMenuBarButton::MouseUp(int32_t, int32_t, TMouseButton button) {
  if (!Enabled || button != mbLeft) return;
  // The system menu button stays down past the release. Its flag is cleared when the bar receives
  // SKM_MENUCLOSED.
  if (Command != cmSysMenu) {
    Down = false;
    Bar->RedrawItem(this);
    if (CanMorph()) ReDraw();
  }
  if (Active && Command != cmSysMenu) RunCommand();
}

void TskSkinMainMenuBarButton::MouseEnter() {
  if (Command == cmSysMenu && Down) {
    Hovered = Active = true;
  } else if (Down && CanMorph()) {
    // Painted directly rather than through ReDraw: for a pressed button with a pressed piece
    // IsMorphing is false, so the timer would find nothing to step and the change would not show.
    Hovered = Active = true;
    Bar->RedrawItem(this);
  } else {
    TskMenuBarObject::MouseEnter();
  }
}

void TskSkinMainMenuBarButton::MouseLeave() {
  if (Command == cmSysMenu && Down) {
    // The flags change without a repaint, so the picture on screen stays while the button is down.
    // With morphing, factor 1 on an inactive button sends the next paint through the blending
    // branch instead of straight to the normal piece.
    if (CanMorph()) MorphFactor = 1;
    Active = Hovered = false;
  } else if (Down && CanMorph()) {
    Hovered = Active = false;
    Bar->RedrawItem(this);
  } else {
    TskMenuBarObject::MouseLeave();
  }
}

// A double click on the system menu button closes the maximized child. The first press has already
// opened the menu, so the menus are closed and the menu state is ended before the child goes.
void TskSkinMainMenuBarButton::DblClick() {
  TskSkinForm* form = Bar->SkinForm();
  if (Command != cmSysMenu || !form) return;
  TCustomForm* child = form->FindMaximizedMDIChild();
  if (!child) return;
  form->MenuEngine()->CloseAll();
  form->EndSkinMenu();
  child->Close();
}

void TskSkinMainMenuBarButton::RunCommand() {
  TskSkinForm* form = Bar->SkinForm();
  TCustomForm* child = form ? form->FindMaximizedMDIChild() : nullptr;
  TskSkinForm* childSkin = child ? FindSkinFormComponent(child) : nullptr;
  // Each command needs a maximized child that carries a skin form component; without one the
  // button does nothing.
  if (!childSkin) return;
  switch (Command) {
    case cmClose:
      child->Close();
      break;
    case cmMaximize:
      childSkin->SetWindowState(swsNormal);
      break;
    case cmMinimize:
      childSkin->SetWindowState(swsMinimized);
      break;
    case cmSysMenu: {
      Bar->Invalidate();
      TMenuItem* items = childSkin->GetSystemMenuItems();
      form->BeginSkinMenu();
      // A separate skin for menus, if the form has one, takes precedence over the form's own skin.
      TskSkinData* data = form->MenusSkinData() ? form->MenusSkinData() : form->SkinData();
      form->MenuEngine()->Popup(Bar, data, Bar->PopupToUp, items, ScreenRect(Bar, ObjectRect), 0);
      break;
    }
    default:
      break;
  }
}

// ---- items

TskSkinMainMenuBarItem::TskSkinMainMenuBarItem(TskSkinMainMenuBar* bar, TskDataSkinMainMenuItem* d)
    : TskMenuBarObject(bar, d) {
  if (d) {
    FromSkin = true;
    DownRect = d->DownRect;
    FontName = d->FontName;
    FontHeight = d->FontHeight;
    FontStyle = d->FontStyle;
    UnenabledFontColor = d->UnenabledFontColor;
    FontColor = d->FontColor;
    ActiveFontColor = d->ActiveFontColor;
    DownFontColor = d->DownFontColor;
    TextRect = d->TextRect;
    ItemLeftOffset = d->ItemLeftOffset;
    ItemRightOffset = d->ItemRightOffset;
    StretchEffect = d->StretchEffect;
    AnimateSkinRect = d->AnimateSkinRect;
    FrameCount = d->FrameCount;
    AnimateInterval = d->AnimateInterval;
    InactiveAnimation = d->InactiveAnimation;
    // The pressed piece falls back to the active piece and then to the normal one, so Draw can use
    // DownRect without testing it for being empty.
    if (RectIsEmpty(DownRect)) DownRect = RectIsEmpty(ActiveSkinRect) ? SkinRect : ActiveSkinRect;
    if (RectIsEmpty(ActiveSkinRect)) Morphing = false;
    // A piece reaching outside its picture is no look of the skin: the item keeps the plain look
    // rather than being laid out and painted at whatever size a damaged skin names.
    if (Picture && (SkinRect.left < 0 || SkinRect.top < 0 || SkinRect.right > Picture->Width() ||
                    SkinRect.bottom > Picture->Height()))
      FromSkin = false;
  }
  SavedEnabled = Enabled;
}

// Frame animation comes before morphing: ReDraw and Draw both ask this first, and an item that can
// animate starts AnimateTimer instead of MorphTimer.
bool TskSkinMainMenuBarItem::CanAnimate() const {
  return !RectIsEmpty(AnimateSkinRect) && FrameCount > 0 && SkinLoaded(Bar->SkinData());
}

void TskSkinMainMenuBarItem::ReDraw() {
  if (CanAnimate()) {
    // One timer serves the whole bar, so the interval of the item redrawn last applies to all
    // items playing at that moment. Intervals below 1 are raised to 1.
    if (Bar->AnimateTimer->Interval() != static_cast<uint32_t>(AnimateInterval))
      Bar->AnimateTimer->SetInterval(static_cast<uint32_t>(std::max(1, AnimateInterval)));
    Bar->AnimateTimer->SetEnabled(true);
  } else {
    TskMenuBarObject::ReDraw();
  }
}

// Place measures the caption with this font and DrawImage draws with it. Both must go through
// here, or the cell width would no longer suit the text.
void TskSkinMainMenuBarItem::SetItemFont(TCanvas* canvas) const {
  if (FromSkin && Bar->UseSkinFont()) {
    canvas->Font()->SetName(FontName);
    canvas->Font()->SetStyle(FontStyle);
    canvas->Font()->SetHeight(FontHeight);
  } else {
    canvas->Font()->Assign(Bar->DefItemFont());
  }
}

// Layout happens while painting. An item is put directly after the menu item before it, so objects
// must be drawn in list order, and redrawing a single item relies on its left neighbour having
// been placed. The result is false when the item does not fit and must not be drawn.
bool TskSkinMainMenuBarItem::Place(TCanvas* canvas, bool plain) {
  SetItemFont(canvas);
  TRect m{0, 0, 0, 0};
  DrawMenuText(canvas, MenuItem->Caption(), m, DT_CALCRECT | DT_CENTER | DT_SINGLELINE);
  const int32_t w = WidthOfRect(m);
  int32_t left = 0;
  // Finds the right edge of the nearest preceding menu item. Child buttons are passed over, since
  // CalcItemsBounds has already taken their space out of ItemsBounds.
  for (int32_t i = 0; i < Bar->ObjectCount(); ++i) {
    TskMenuBarObject* o = Bar->Objects(i);
    if (o == this) break;
    if (dynamic_cast<TskSkinMainMenuBarItem*>(o)) left = o->ObjectRect.right;
  }
  // Zero means that no earlier item has been placed, so this one starts at the left end of the
  // item area.
  if (left == 0) left = Bar->ItemsBounds.left;
  const TRect& B = Bar->ItemsBounds;
  // A plain cell adds 12 pixels to the text width. A skinned cell keeps the skin's margins around
  // the text: with SkinRect 60 wide, TextRect 40 wide and a caption of 50, the width is 60 - 40 +
  // 50 + 2 = 72.
  if (plain)
    ObjectRect = {left, B.top, left + w + 12, B.bottom};
  else
    ObjectRect = {left, B.top, left + WidthOfRect(SkinRect) - WidthOfRect(TextRect) + w + 2,
                  B.top + HeightOfRect(SkinRect)};
  // With ScrollMenu on, the last 5 pixels are kept free for the arrow, the same strip that
  // ArrowRect returns.
  const int32_t limit = Bar->ScrollMenu ? B.right - 5 : B.right;
  if (ObjectRect.right > limit) {
    Bar->Overflow = true;
    // SavedEnabled is taken only on the change from fitting to not fitting. Taken again on the
    // next paint, it would store the false set here, and the item would stay disabled once there
    // was room again. Enabled goes off so that TrackItem and the keyboard pass the item by.
    if (Fits) {
      SavedEnabled = Enabled;
      Enabled = false;
      Fits = false;
    }
    // ObjectRect keeps its place beyond the limit, so the next item is laid out from there and not
    // in the gap.
    return false;
  }
  if (!Fits) {
    Fits = true;
    Enabled = SavedEnabled;
  }
  return true;
}

TRect TskSkinMainMenuBarItem::FrameRect(int32_t frame) const {
  return AnimationFrameRect(AnimateSkinRect, FrameCount, SkinRect, frame);
}

void TskSkinMainMenuBarItem::DrawImage(TBitmap& image, const TRect& piece, bool activeLook, bool stretch) {
  const int32_t w = WidthOfRect(ObjectRect), h = HeightOfRect(ObjectRect);
  image.SetPixelFormat(pf24bit);
  image.SetSize(w, h);
  if (!Picture) return;
  if (Bar->ItemTransparent && RectsEqual(piece, SkinRect))
    image.Canvas()->CopyRect({0, 0, w, h}, Bar->Canvas(), ObjectRect);
  else
    CreateHSkinImage(ItemLeftOffset, ItemRightOffset, image, *Picture, piece, w, h, stretch);
  TCanvas* c = image.Canvas();
  c->Brush()->SetStyle(bsClear);
  SetItemFont(c);
  // Down wins over the active look, and the active look over the disabled colour, so a disabled
  // item drawn active still gets ActiveFontColor.
  c->Font()->SetColor(Down                  ? DownFontColor
                      : activeLook          ? ActiveFontColor
                      : MenuItem->Enabled() ? FontColor
                                            : UnenabledFontColor);
  TRect t = TextRect;
  TRect m = t;
  DrawMenuText(c, MenuItem->Caption(), m, DT_CALCRECT | DT_SINGLELINE);
  // The text area is the measured width plus 2, the same sum Place uses for the cell, so the right
  // margin of the skin piece is preserved for captions of any length.
  t.right = t.left + WidthOfRect(m) + 2;
  // The handler replaces the caption only: the background is already painted, and font and colour
  // are set on the canvas it receives.
  if (MenuItem->OnDrawItem) {
    MenuItem->OnDrawItem(MenuItem, c, t, activeLook);
    return;
  }
  DrawMenuText(c, MenuItem->Caption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TskSkinMainMenuBarItem::Draw(TCanvas* canvas) {
  if (!FromSkin) {
    if (!Place(canvas, true)) return;
    const int32_t w = WidthOfRect(ObjectRect), h = HeightOfRect(ObjectRect);
    if (w <= 0 || h <= 0) return;
    TBitmap b;
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    FillPlainCell(c, w, h, Down || Active, Down);
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(Bar->DefItemFont());
    if (!MenuItem->Enabled()) c->Font()->SetColor(clBtnShadow);
    const int32_t shift = Down ? 1 : 0;
    TRect t{shift, shift, w + shift, h + shift};
    if (MenuItem->OnDrawItem)
      MenuItem->OnDrawItem(MenuItem, c, t, Active);
    else
      DrawMenuText(c, MenuItem->Caption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    canvas->Draw(ObjectRect.left, ObjectRect.top, &b);
    return;
  }
  if (RectIsEmpty(SkinRect) || RectIsEmpty(TextRect)) return;
  // Place comes before the test for a picture, so an item that cannot be painted still takes its
  // space and the items after it are positioned correctly.
  if (!Place(canvas, false)) return;
  if (!Picture) return;
  TBitmap image;
  if (Down) {
    DrawImage(image, DownRect, true, StretchEffect);
  } else if (CanAnimate() && FrameIndex >= 1 && FrameIndex <= FrameCount) {
    // Frames 1 to FrameCount are pictures of the animation. The resting values 0 and FrameCount +
    // 1 fall through to the looks below.
    DrawImage(image, FrameRect(FrameIndex), true, StretchEffect);
  } else if (CanMorph() && ((Active && MorphFactor != 1) || (!Active && MorphFactor != 0))) {
    TBitmap active;
    DrawImage(image, SkinRect, false, false);
    DrawImage(active, ActiveSkinRect, true, StretchEffect);
    DrawMorph(canvas, image, active);
    return;
  } else if (Active) {
    DrawImage(image, RectIsEmpty(ActiveSkinRect) ? SkinRect : ActiveSkinRect, true, StretchEffect);
  } else {
    DrawImage(image, SkinRect, false, false);
  }
  canvas->Draw(ObjectRect.left, ObjectRect.top, &image);
}

void TskSkinMainMenuBarItem::MouseEnter() {
  // Other items are compared as objects: unnamed items must release each other too.
  for (int32_t i = 0; i < Bar->ObjectCount(); ++i) {
    auto* other = dynamic_cast<TskSkinMainMenuBarItem*>(Bar->Objects(i));
    if (!other || other == this || !other->Down) continue;
    // A menu is open under another item, so it moves here: the other item is released first, then
    // this one goes down and opens its own. This path returns early, without OnItemMouseEnter or
    // the hint.
    other->SetDown(false);
    Active = Hovered = true;
    if (CanMorph()) MorphFactor = 1;
    SetDown(true);
    return;
  }
  for (int32_t i = 0; i < Bar->ObjectCount(); ++i) {
    auto* other = dynamic_cast<TskSkinMainMenuBarItem*>(Bar->Objects(i));
    // The keyboard may have lit an item the mouse knows nothing of. It is left first, so that two
    // items are not highlighted together.
    if (other && other != this && other->Active) other->MouseLeave();
  }
  Hovered = Active = true;
  ReDraw();
  if (Bar->OnItemMouseEnter) Bar->OnItemMouseEnter(MenuItem);
  if (Bar->Hint() != MenuItem->Hint) Bar->SetHint(MenuItem->Hint);
}

void TskSkinMainMenuBarItem::MouseLeave() {
  Active = Hovered = false;
  // Without InactiveAnimation the item jumps back to its resting look at once; with it, the frame
  // index is kept and the timer counts it down.
  if (CanAnimate() && !InactiveAnimation) {
    FrameIndex = 0;
    if (Bar->HandleAllocated()) Bar->RedrawItem(this);
  }
  if (CanMorph() && Down) MorphFactor = 0;
  ReDraw();
  if (Bar->OnItemMouseLeave) Bar->OnItemMouseLeave(MenuItem);
}

void TskSkinMainMenuBarItem::SetDown(bool value) {
  Down = value;
  if (value) {
    MorphFactor = 1;
    Bar->RedrawItem(this);
    TskSkinForm* form = Bar->SkinForm();
    // Fires only when the menu bar mode is being entered, not when an open menu moves to the next
    // item. The test must come before OpenDropDown, which turns the mode on.
    if (form && !form->InMenuBarMode() && form->OnMainMenuEnter) form->OnMainMenuEnter(Bar);
    OpenDropDown();
    return;
  }
  Active = false;
  if (CanAnimate()) {
    if (InactiveAnimation) {
      // Starts one past the last frame so that the closing animation plays in full: with 4 frames
      // the index goes from 5 through 4, 3, 2 and 1 to 0.
      FrameIndex = FrameCount + 1;
      ReDraw();
    } else {
      FrameIndex = 0;
      Bar->RedrawItem(this);
    }
  } else if (CanMorph()) {
    // Fades out from the full active look, whatever stage the factor had reached before the press.
    MorphFactor = 1;
    ReDraw();
  } else {
    Bar->RedrawItem(this);
  }
}

void TskSkinMainMenuBarItem::OpenDropDown() {
  TskSkinForm* form = Bar->SkinForm();
  if (!form) return;
  const TRect r = ScreenRect(Bar, ObjectRect);
  form->BeginSkinMenu();
  form->SetInMenuBarMode(true);
  form->MenuEngine()->Popup(nullptr, Bar->SkinData(), Bar->PopupToUp, MenuItem, r, 0);
}

void TskSkinMainMenuBarItem::MouseDown(int32_t, int32_t, TMouseButton button) {
  TskSkinForm* form = Bar->SkinForm();
  if (!Enabled || !form || button != mbLeft) return;
  if (MenuItem->Count() > 0) {
    // In this mode TrackItem keeps the highlight on the current item when the pointer moves off
    // the items, for instance into the open drop-down.
    Bar->KeyboardMode = true;
    SetDown(true);
    return;
  }
  // The menu states are ended before the command is dispatched, so its handler runs with the bar
  // out of menu mode.
  if (form->InMenuBarMode()) form->ExitMainMenu();
  form->SetInSkinMenu(false);
  if (CanMorph())
    ReDraw();
  else
    Bar->RedrawItem(this);
  // Asks the item for its own menu rather than using the bar's: an item merged in from an MDI
  // child belongs to the child's menu. An item without a parent menu is clicked directly.
  TMenu* menu = MenuItem->GetParentMenu();
  if (menu)
    menu->DispatchCommand(MenuItem->Command());
  else
    MenuItem->Click();
}

// ---- the bar ---------------------------------------------------------------------------------

TskSkinMainMenuBar::TskSkinMainMenuBar(TComponent* owner) : TskSkinControl(owner) {
  SetSkinDataName("mainmenubar");
  FDefItemFont.SetName("Arial");
  FDefItemFont.SetHeight(14);
  FDefItemFont.SetColor(clBtnText);
  SetAlign(alTop);
  // The timers are owned by the bar and start disabled. Each is switched on when there is
  // something to follow or play, and its tick handler switches it off again.
  auto makeTimer = [this](uint32_t interval, void (TskSkinMainMenuBar::*tick)(TObject*)) {
    auto* timer = new TTimer(this);
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->OnTimer = [this, tick](TObject* sender) { (this->*tick)(sender); };
    return timer;
  };
  MouseTimer = makeTimer(50, &TskSkinMainMenuBar::MouseTimerTick);
  MorphTimer = makeTimer(25, &TskSkinMainMenuBar::MorphTimerTick);
  AnimateTimer = makeTimer(25, &TskSkinMainMenuBar::AnimateTimerTick);
  SetBounds(Left(), Top(), Width(), FDefaultHeight);
}

TskSkinMainMenuBar::~TskSkinMainMenuBar() {
  // The objects point back to the bar and to the menu's items, so they go before the references to
  // the menu and the form are dropped.
  FObjects.clear();
  SetMainMenu(nullptr);
  SetSkinForm(nullptr);
}

void TskSkinMainMenuBar::SetMainMenu(TMainMenu* menu) {
  SetReference(FMainMenu, menu);
  if (!ComponentState().Contains(csDestroying)) {
    RebuildItems();
    Invalidate();
  }
}

void TskSkinMainMenuBar::SetSkinForm(TskSkinForm* form) { SetReference(FSkinForm, form); }

void TskSkinMainMenuBar::SetUseSkinFont(bool value) {
  FUseSkinFont = value;
  Invalidate();
}

void TskSkinMainMenuBar::SetDefaultHeight(int32_t value) {
  FDefaultHeight = value;
  // Applied at once only without a skin; a skinned bar takes its height from SkinRect in
  // SetBounds. Zero or a negative value is stored but does not change the bounds.
  if (SkinIndex() < 0 && value > 0) SetBounds(Left(), Top(), Width(), value);
}

void TskSkinMainMenuBar::Notification(TComponent* component, TOperation operation) {
  TskSkinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FMainMenu) {
    FMainMenu = nullptr;
    // The bar items hold plain pointers to items of the menu being removed, so they must go with
    // it. The indexes refer to positions in that list and are reset for the same reason.
    FObjects.clear();
    HoverIndex = PreviousHoverIndex = PressedIndex = -1;
  }
  if (component == FSkinForm) FSkinForm = nullptr;
}

TskSkinMenu* TskSkinMainMenuBar::Engine() const { return FSkinForm ? FSkinForm->MenuEngine() : nullptr; }

void TskSkinMainMenuBar::LookUpSkinIndex() {
  TskSkinControl::LookUpSkinIndex();
  auto* d = dynamic_cast<TskDataSkinMainMenuBar*>(Description());
  // The fields below are copied only when a description is found and otherwise keep their former
  // values, so code that reads them has to test UsesSkin first.
  UsesSkin = d != nullptr;
  if (!d) {
    BarPicture = nullptr;
    return;
  }
  SkinRect = d->SkinRect;
  ItemsRect = d->ItemsRect;
  MenuBarItemName = d->MenuBarItemName;
  MinButtonName = d->MinButtonName;
  MaxButtonName = d->MaxButtonName;
  SysMenuButtonName = d->SysMenuButtonName;
  CloseButtonName = d->CloseButtonName;
  TrackMarkColor = d->TrackMarkColor;
  TrackMarkActiveColor = d->TrackMarkActiveColor;
  BarPicture = SkinMenuPicture(SkinData(), d->PictureIndex);
  StretchEffect = d->StretchEffect;
  ItemTransparent = d->ItemTransparent;
}

void TskSkinMainMenuBar::PrepareSkinChange() {
  UsesSkin = false;
  TskSkinControl::PrepareSkinChange();
  // The objects hold pictures and rectangles taken from the current skin. They are dropped here
  // and built again from the new one in ApplySkinChange.
  FObjects.clear();
  HoverIndex = PreviousHoverIndex = PressedIndex = -1;
}

void TskSkinMainMenuBar::ApplySkinChange() {
  TskSkinControl::ApplySkinChange();
  // The lookup must precede RebuildItems, which depends on UsesSkin and on the item and button
  // names copied from the bar's description.
  LookUpSkinIndex();
  SetBounds(Left(), Top(), Width(), Height());
  RebuildItems();
  Invalidate();
}

void TskSkinMainMenuBar::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  LookUpSkinIndex();
  // The height of a skinned bar is fixed by its picture, so the height asked for by the caller or
  // the alignment is overridden.
  if (UsesSkin && !RectIsEmpty(SkinRect)) height = HeightOfRect(SkinRect);
  TskSkinControl::SetBounds(left, top, width, height);
  CalcItemsBounds();
  Invalidate();
}

// Gives a menu to merge only if the form that owns the skin form is an MDI parent with an active
// child. The first main menu among that child's components is taken; null means no merging.
TMainMenu* TskSkinMainMenuBar::GetChildMainMenu() const {
  if (!FSkinForm) return nullptr;
  auto* form = dynamic_cast<TCustomForm*>(FSkinForm->Owner());
  if (!form || form->FormStyle() != fsMDIForm) return nullptr;
  TCustomForm* child = form->ActiveMDIChild();
  if (!child) return nullptr;
  // Not the child's Menu: a skinned child gives that up when shown, and keeps the menu itself.
  for (int32_t i = 0; i < child->ComponentCount(); ++i)
    if (auto* menu = dynamic_cast<TMainMenu*>(child->Components(i))) return menu;
  return nullptr;
}

void TskSkinMainMenuBar::RebuildItems() {
  FObjects.clear();
  ChildButtonCount = 0;
  HoverIndex = PreviousHoverIndex = PressedIndex = -1;
  // Without a main menu the bar stays empty, child buttons included.
  if (!FMainMenu) return;
  TMainMenu* child = GetChildMainMenu();
  TskDataSkinMainMenuItem* d = nullptr;
  if (UsesSkin && SkinData() && !SkinData()->SkinEmpty) {
    const int32_t i = SkinData()->IndexOfObject(MenuBarItemName);
    // All items share this one description. If the name is missing or is another kind of object it
    // stays null, and the items get the plain look.
    if (i >= 0) d = dynamic_cast<TskDataSkinMainMenuItem*>(SkinData()->SkinObjects[static_cast<size_t>(i)].get());
  }
  Merged = child != nullptr;
  if (child) ScrollMenu = false;
  std::vector<TMenuItem*> list;
  if (child) {
    // Merging goes by GroupIndex: a group present in the child's menu replaces the same group of
    // the main menu. With groups 0, 1 and 9 in the main menu and 1 and 2 in the child's, the bar
    // shows 0 from the main menu, 1 and 2 from the child and 9 from the main menu.
    auto groupTaken = [&](uint8_t g) {
      for (int32_t i = 0; i < child->Items()->Count(); ++i)
        if (child->Items()->Items(i)->GroupIndex == g) return true;
      return false;
    };
    for (int32_t i = 0; i < FMainMenu->Items()->Count(); ++i)
      if (!groupTaken(FMainMenu->Items()->Items(i)->GroupIndex)) list.push_back(FMainMenu->Items()->Items(i));
    for (int32_t i = 0; i < child->Items()->Count(); ++i) list.push_back(child->Items()->Items(i));
    // Stable: items of one group keep their menu order.
    std::stable_sort(list.begin(), list.end(),
                     [](const TMenuItem* a, const TMenuItem* b) { return a->GroupIndex < b->GroupIndex; });
  } else {
    for (int32_t i = 0; i < FMainMenu->Items()->Count(); ++i) list.push_back(FMainMenu->Items()->Items(i));
  }
  for (TMenuItem* m : list) {
    if (!m->Visible()) continue;
    auto item = std::make_unique<TskSkinMainMenuBarItem>(this, d);
    item->IDName = m->Name();
    item->Enabled = item->SavedEnabled = m->Enabled();
    item->MenuItem = m;
    FObjects.push_back(std::move(item));
  }
  // The buttons come after the items because they are inserted at the front of the list. Other
  // methods count on them being the first ChildButtonCount objects.
  if (ChildButtonsShown) {
    CreateChildButtons();
    UpdateChildButtons();
  }
}

void TskSkinMainMenuBar::CreateChildButtons() {
  ChildButtonCount = 0;
  struct Kind {
    std::string name;
    TskSkinButtonCommand command;
  };
  std::vector<Kind> kinds;
  if (UsesSkin)
    kinds = {{MaxButtonName, cmMaximize},
             {MinButtonName, cmMinimize},
             {CloseButtonName, cmClose},
             {SysMenuButtonName, cmSysMenu}};
  else
    kinds = {
        {"MinButton", cmMinimize}, {"MaxButton", cmMaximize}, {"CloseButton", cmClose}, {"SysMenuButton", cmSysMenu}};
  // Each button is inserted at the front, so the list ends up reversed. The system menu button,
  // last here, becomes object 0, which CalcItemsBounds puts at the left end; the rest go from the
  // right edge inwards. The plain order therefore reads minimize, maximize, close from left to
  // right, the skinned one maximize, minimize, close.
  for (const Kind& k : kinds) {
    TskDataSkinMainMenuBarButton* d = nullptr;
    if (UsesSkin && SkinData() && !SkinData()->SkinEmpty) {
      const int32_t i = SkinData()->IndexOfObject(k.name);
      if (i >= 0)
        d = dynamic_cast<TskDataSkinMainMenuBarButton*>(SkinData()->SkinObjects[static_cast<size_t>(i)].get());
    }
    auto button = std::make_unique<TskSkinMainMenuBarButton>(this, d);
    button->IDName = k.name;
    // Without a description a button still does its own job, as it does without a skin.
    if (!d) button->Command = k.command;
    FObjects.insert(FObjects.begin(), std::move(button));
    ++ChildButtonCount;
  }
}

void TskSkinMainMenuBar::UpdateChildButtons() {
  TCustomForm* child = FSkinForm ? FSkinForm->FindMaximizedMDIChild() : nullptr;
  TskSkinForm* childSkin = child ? FindSkinFormComponent(child) : nullptr;
  // A child without a skin form component is treated as having the default border icons.
  const TskBorderIcons icons = childSkin ? childSkin->BorderIcons() : kDefaultSkinBorderIcons;
  for (int32_t i = 0; i < ChildButtonCount; ++i) {
    auto* b = static_cast<TskSkinMainMenuBarButton*>(FObjects[static_cast<size_t>(i)].get());
    // Each pass starts from enabled, since the icons may belong to another child than last time.
    // Only minimize and the system menu depend on them; close and restore stay enabled.
    b->Enabled = true;
    if (b->Command == cmMinimize && !(icons & BorderIconBit(TskBorderIcon::biMinimize))) b->Enabled = false;
    if (b->Command == cmSysMenu && !(icons & BorderIconBit(TskBorderIcon::biSystemMenu))) b->Enabled = false;
  }
}

void TskSkinMainMenuBar::ShowChildButtons() {
  if (ChildButtonsShown) return;
  ChildButtonsShown = true;
  HoverIndex = PreviousHoverIndex = PressedIndex = -1;
  RebuildItems();
  Invalidate();
}

void TskSkinMainMenuBar::HideChildButtons() {
  // Another child may still be maximized: its buttons stay, with its border icons.
  if (FSkinForm && FSkinForm->FindMaximizedMDIChild()) {
    // The buttons are kept, but which of them are enabled may differ for the child that is
    // maximized now.
    UpdateChildButtons();
    Invalidate();
    return;
  }
  if (!ChildButtonsShown) return;
  ChildButtonsShown = false;
  HoverIndex = PreviousHoverIndex = PressedIndex = -1;
  RebuildItems();
  Invalidate();
}

void TskSkinMainMenuBar::CalcItemsBounds() {
  // The item area keeps its distance from the right end of the skin piece as the bar widens: with
  // SkinRect 200 wide, ItemsRect.right at 190 and a bar of 500, the right edge is 500 + 190 - 200
  // = 490.
  if (UsesSkin)
    ItemsBounds = {ItemsRect.left, ItemsRect.top, Width() + ItemsRect.right - WidthOfRect(SkinRect), ItemsRect.bottom};
  else
    ItemsBounds = {2, 2, Width() - 2, Height() - 2};
  if (!ChildButtonsShown || ChildButtonCount != 4) return;
  for (int32_t i = 0; i < 4; ++i) {
    auto* b = static_cast<TskSkinMainMenuBarButton*>(FObjects[static_cast<size_t>(i)].get());
    const bool sized = b->FromSkin;
    // A button without a skin piece is a square as high as the item area.
    const int32_t bw = sized ? WidthOfRect(b->SkinRect) : HeightOfRect(ItemsBounds);
    const int32_t bh = sized ? HeightOfRect(b->SkinRect) : HeightOfRect(ItemsBounds);
    const int32_t top = ItemsBounds.top + HeightOfRect(ItemsBounds) / 2 - bh / 2;
    if (i == 0) {
      b->ObjectRect = {ItemsBounds.left, top, ItemsBounds.left + bw, top + bh};
      // Each placed button takes its width and a gap of 2 off the item area. For an area from 2 to
      // 498 and plain buttons of 18, object 0 lies at 2 to 20 and items start at 22; object 1 lies
      // at 480 to 498, and object 2 ends at 478.
      ItemsBounds.left += bw + 2;
    } else {
      b->ObjectRect = {ItemsBounds.right - bw, top, ItemsBounds.right, top + bh};
      ItemsBounds.right -= bw + 2;
    }
  }
}

TRect TskSkinMainMenuBar::ArrowRect() const {
  return {ItemsBounds.right - 5, ItemsBounds.top, ItemsBounds.right, ItemsBounds.bottom};
}

void TskSkinMainMenuBar::DrawArrow(TCanvas* canvas) {
  const TColor color = UsesSkin   ? (ArrowHot ? TrackMarkActiveColor : TrackMarkColor)
                       : ArrowHot ? clBtnText
                                  : clBtnShadow;
  DrawArrowGlyph(canvas, ArrowRect(), color, 2);
}

void TskSkinMainMenuBar::Paint() {
  LookUpSkinIndex();
  const int32_t w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // The whole bar is composed in a bitmap and copied to the window in one step, which avoids
  // flicker.
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  TCanvas* c = b.Canvas();
  if (!UsesSkin || !BarPicture) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect({0, 0, w, h});
  } else if (SkinData()->MainMenuBarTransparent) {
    DrawParentBackground(this, c);
  } else {
    CreateHSkinImage(ItemsRect.left, WidthOfRect(SkinRect) - ItemsRect.right, b, *BarPicture, SkinRect, w, h,
                     StretchEffect);
  }
  // ItemsBounds must be current before the objects are drawn, because each item places itself from
  // it. Overflow is cleared here and set again by Place when an item passes the limit, so the
  // arrow can be decided only after the loop.
  CalcItemsBounds();
  Overflow = false;
  for (auto& o : FObjects)
    if (o->Visible) o->Draw(c);
  if (Overflow && ScrollMenu) DrawArrow(c);
  Canvas()->Draw(0, 0, &b);
}

void TskSkinMainMenuBar::RedrawItem(TskMenuBarObject* object) {
  if (!HandleAllocated() || !Visible()) return;
  // A transparent item shows the bar behind it and cannot restore that background alone, so the
  // whole bar is repainted.
  if (UsesSkin && ItemTransparent && dynamic_cast<TskSkinMainMenuBarItem*>(object)) {
    Invalidate();
    return;
  }
  if (!object->Visible) return;
  // Draws straight to the window outside of a paint message. The canvas must let go of the handle
  // before ReleaseDC, so that it does not keep a device context that is no longer ours.
  HDC dc = GetDC(Handle());
  TCanvas canvas;
  canvas.SetHandle(dc);
  object->Draw(&canvas);
  canvas.SetHandle(nullptr);
  ReleaseDC(Handle(), dc);
}

// The pointers are borrowed from FObjects and become invalid as soon as RebuildItems or a skin
// change clears that list.
std::vector<TskSkinMainMenuBarItem*> TskSkinMainMenuBar::Items() const {
  std::vector<TskSkinMainMenuBarItem*> out;
  for (auto& o : FObjects)
    if (auto* i = dynamic_cast<TskSkinMainMenuBarItem*>(o.get())) out.push_back(i);
  return out;
}

TskSkinMainMenuBarItem* TskSkinMainMenuBar::SelectedItem() const {
  for (TskSkinMainMenuBarItem* i : Items())
    if (i->Active || i->Down) return i;
  return nullptr;
}

void TskSkinMainMenuBar::TrackItem(int32_t x, int32_t y) {
  if (FObjects.empty()) return;
  PreviousHoverIndex = HoverIndex;
  int32_t hit = -1;
  for (int32_t i = 0; i < ObjectCount(); ++i) {
    TskMenuBarObject* o = Objects(i);
    const TRect& r = o->ObjectRect;
    // Disabled objects cannot be hit, which includes items that did not fit. Right and bottom
    // edges are exclusive, so a point on the border of two adjoining items belongs to the right
    // one.
    if (o->Enabled && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      hit = i;
      break;
    }
  }
  const bool onItem = PreviousHoverIndex >= 0 && PreviousHoverIndex < ObjectCount() &&
                      dynamic_cast<TskSkinMainMenuBarItem*>(Objects(PreviousHoverIndex));
  // In keyboard mode moving off the items does not take the highlight away; moving onto another
  // object still does.
  if (!(hit == -1 && onItem && KeyboardMode)) HoverIndex = hit;
  if (PressedIndex != -1) HoverIndex = -1;
  if (HoverIndex >= ObjectCount()) HoverIndex = -1;
  if (HoverIndex != PreviousHoverIndex) {
    if (PreviousHoverIndex >= 0 && PreviousHoverIndex < ObjectCount() && Objects(PreviousHoverIndex)->Enabled)
      Objects(PreviousHoverIndex)->MouseLeave();
    if (HoverIndex >= 0 && Objects(HoverIndex)->Enabled) Objects(HoverIndex)->MouseEnter();
  }
  if (Overflow && ScrollMenu) {
    const TRect a = ArrowRect();
    const bool in = x >= a.left && x < a.right && y >= a.top && y < a.bottom;
    // The arrow is redrawn only when the pointer enters or leaves it, not on each tick of the
    // mouse timer.
    if (in != ArrowHot) {
      ArrowHot = in;
      if (HandleAllocated()) {
        HDC dc = GetDC(Handle());
        TCanvas canvas;
        canvas.SetHandle(dc);
        DrawArrow(&canvas);
        canvas.SetHandle(nullptr);
        ReleaseDC(Handle(), dc);
      }
    }
  }
}

// Polls the cursor so that hovering is ended even if no leave message arrives. Outside the bar the
// timer stops itself and the point (-1, -1) releases the hovered object; MouseMove starts it
// again.
void TskSkinMainMenuBar::MouseTimerTick(TObject*) {
  POINT s{};
  GetCursorPos(&s);
  const TPoint p = ScreenToClient({s.x, s.y});
  if (p.x < 0 || p.y < 0 || p.x >= Width() || p.y >= Height()) {
    MouseTimer->SetEnabled(false);
    TrackItem(-1, -1);
    return;
  }
  TrackItem(p.x, p.y);
}

void TskSkinMainMenuBar::MorphTimerTick(TObject*) {
  bool any = false;
  for (auto& o : FObjects)
    if (o->CanMorph() && o->IsMorphing()) {
      o->MorphStep();
      any = true;
    }
  // Stops as soon as a pass finds nothing to step; the next ReDraw of a morphing object starts the
  // timer again.
  if (!any) MorphTimer->SetEnabled(false);
}

void TskSkinMainMenuBar::AnimateTimerTick(TObject*) {
  bool any = false;
  for (TskSkinMainMenuBarItem* i : Items()) {
    if (!i->CanAnimate()) continue;
    // With 4 frames a hovered item counts up to 5 and rests there on its active look; when left it
    // counts down to 0, the normal look. An item at either end is skipped, and when all are at
    // rest the timer stops.
    if (i->Active && i->FrameIndex <= i->FrameCount) {
      ++i->FrameIndex;
    } else if (!i->Active && i->FrameIndex > 0) {
      --i->FrameIndex;
    } else {
      continue;
    }
    RedrawItem(i);
    any = true;
  }
  if (!any) AnimateTimer->SetEnabled(false);
}

void TskSkinMainMenuBar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      // Paint covers the full client area, so erasing first would only cause flicker.
      message.Result = 1;
      return;
    case CM_MOUSEENTER:
      TskSkinControl::Dispatch(message);
      if (!Designing()) MouseTimer->SetEnabled(true);
      return;
    case CM_MOUSELEAVE:
      TskSkinControl::Dispatch(message);
      if (!Designing()) {
        MouseTimer->SetEnabled(false);
        TrackItem(-1, -1);
      }
      return;
    case WM_SIZE:
      TskSkinControl::Dispatch(message);
      CalcItemsBounds();
      return;
    case SKM_MENUCLOSED:
      for (int32_t i = 0; i < ChildButtonCount; ++i) {
        auto* b = static_cast<TskSkinMainMenuBarButton*>(Objects(i));
        if (b->Command != cmSysMenu || !b->Down) continue;
        // Releases the system menu button, which MouseUp left down. It stays highlighted only if
        // the pointer is still over it.
        b->Down = false;
        if (i != HoverIndex) b->Active = b->Hovered = false;
        RedrawItem(b);
      }
      return;
    default:
      TskSkinControl::Dispatch(message);
  }
}

void TskSkinMainMenuBar::MouseMove(TShiftState shift, int x, int y) {
  if (!MouseTimer->Enabled()) MouseTimer->SetEnabled(true);
  TskSkinControl::MouseMove(shift, x, y);
  TrackItem(x, y);
}

void TskSkinMainMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TskSkinControl::MouseDown(button, shift, x, y);
  // Brings HoverIndex up to date with the point of the click, since the last move or timer tick
  // may have seen another position.
  TrackItem(x, y);
  if (HoverIndex >= 0 && HoverIndex < ObjectCount()) {
    PressedIndex = HoverIndex;
    TskMenuBarObject* o = Objects(HoverIndex);
    o->MouseDown(x, y, button);
    // Goes by PressedIndex again instead of the pointer above: the handler may have rebuilt the
    // items, which frees the object and sets PressedIndex to -1.
    if ((shift & ssDouble) && PressedIndex >= 0 && PressedIndex < ObjectCount()) Objects(PressedIndex)->DblClick();
    return;
  }
  const TRect a = ArrowRect();
  if (Overflow && ScrollMenu && x >= a.left && x < a.right && y >= a.top && y < a.bottom) OpenOverflowMenu();
}

void TskSkinMainMenuBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The release goes to the object that took the press, wherever the pointer is by now.
  if (PressedIndex >= 0 && PressedIndex < ObjectCount()) Objects(PressedIndex)->MouseUp(x, y, button);
  PressedIndex = -1;
  TskSkinControl::MouseUp(button, shift, x, y);
}

void TskSkinMainMenuBar::OpenOverflowMenu() {
  if (!FSkinForm || !FMainMenu) return;
  // Counts the items that have their place on the bar. The number is passed on with the full item
  // list, where an ordinary drop-down passes 0.
  int32_t fits = 0;
  for (TskSkinMainMenuBarItem* i : Items())
    if (i->Fits) ++fits;
  const TRect a = ArrowRect();
  const TRect r = ScreenRect(this, {a.left, a.top, a.right, a.bottom});
  FSkinForm->BeginSkinMenu();
  if (TMainMenu* child = GetChildMainMenu())
    FSkinForm->MenuEngine()->PopupMerged(nullptr, SkinData(), false, child->Items(), FMainMenu->Items(), r, fits);
  else
    FSkinForm->MenuEngine()->Popup(nullptr, SkinData(), false, FMainMenu->Items(), r, fits);
}

// ---- keyboard

bool TskSkinMainMenuBar::HandleAccel(WORD key) {
  if (!FSkinForm || FObjects.empty() || !FSkinForm->HostForm()->Visible()) return false;
  for (TskSkinMainMenuBarItem* i : Items()) {
    if (!i->Enabled || !i->Fits || !::IsAccel(key, i->MenuItem->Caption())) continue;
    // If another item's menu is open, MouseEnter already moves it to this item. MouseDown is then
    // needed only for an item without a submenu, to run its command; with no menu open it also
    // opens the drop-down.
    i->MouseEnter();
    if (!FSkinForm->InSkinMenu() || i->MenuItem->Count() == 0) i->MouseDown(0, 0, mbLeft);
    return true;
  }
  return false;
}

void TskSkinMainMenuBar::SelectNextItem() {
  std::vector<TskSkinMainMenuBarItem*> items = Items();
  std::vector<TskSkinMainMenuBarItem*> usable;
  for (auto* i : items)
    if (i->Enabled && i->Fits) usable.push_back(i);
  if (usable.empty()) return;
  for (size_t k = 0; k < usable.size(); ++k) {
    if (!usable[k]->Active && !usable[k]->Down) continue;
    // MouseLeave clears Active but not Down. If the item left behind has an open menu, MouseEnter
    // of the next one finds it still down and moves the menu along. The choice wraps: from the
    // last of three, (2 + 1) % 3 gives the first.
    usable[k]->MouseLeave();
    usable[(k + 1) % usable.size()]->MouseEnter();
    return;
  }
  usable.front()->MouseEnter();
}

void TskSkinMainMenuBar::SelectPrevItem() {
  std::vector<TskSkinMainMenuBarItem*> usable;
  for (auto* i : Items())
    if (i->Enabled && i->Fits) usable.push_back(i);
  if (usable.empty()) return;
  for (size_t k = usable.size(); k-- > 0;) {
    if (!usable[k]->Active && !usable[k]->Down) continue;
    usable[k]->MouseLeave();
    // The size is added before subtracting because the index is unsigned: from the first of three,
    // (0 + 3 - 1) % 3 gives 2, the last.
    usable[(k + usable.size() - 1) % usable.size()]->MouseEnter();
    return;
  }
  usable.back()->MouseEnter();
}

bool TskSkinMainMenuBar::ActivateSelectedItem() {
  if (!FSkinForm) return false;
  for (TskSkinMainMenuBarItem* i : Items()) {
    // Two cases are handled: an item without a submenu that went down while the open menu moved
    // along the bar, and a highlighted item with no menu open. True tells the caller that an item
    // was activated.
    if ((i->Down && i->MenuItem->Count() == 0) || (i->Active && !FSkinForm->InSkinMenu())) {
      i->Active = false;
      i->MouseDown(0, 0, mbLeft);
      return true;
    }
  }
  return false;
}

void TskSkinMainMenuBar::EnterMenuMode() {
  KeyboardMode = true;
  std::vector<TskSkinMainMenuBarItem*> items = Items();
  TskSkinMainMenuBarItem* target = nullptr;
  for (auto* i : items)
    if (i->Active) {
      target = i;
      break;
    }
  // An item already highlighted is kept as the starting point; otherwise the first item is taken.
  if (!target && !items.empty()) target = items.front();
  if (target) target->MouseEnter();
  if (FSkinForm) {
    FSkinForm->HookAppMessages();
    // With the mode on, a later SetDown does not fire OnMainMenuEnter, so entering by keyboard
    // reports it once, on the next line.
    FSkinForm->SetInMenuBarMode(true);
    if (FSkinForm->OnMainMenuEnter) FSkinForm->OnMainMenuEnter(this);
  }
}

void TskSkinMainMenuBar::ReleaseOpenItem() {
  for (TskSkinMainMenuBarItem* i : Items())
    if (i->Down) {
      // Unlike SetDown(false), this leaves the item highlighted, so the keyboard selection
      // continues from it after its menu has closed.
      i->Down = false;
      i->Active = true;
      RedrawItem(i);
      return;
    }
}

void TskSkinMainMenuBar::ExitMenuMode() {
  KeyboardMode = false;
  for (TskSkinMainMenuBarItem* i : Items()) {
    if (!i->Down && !i->Active) continue;
    // The flags are cleared before the redraw, which uses them to choose the look and the
    // direction of the fade or animation.
    i->Active = i->Hovered = i->Down = false;
    if (!i->CanAnimate() || i->InactiveAnimation) {
      i->ReDraw();
    } else {
      i->FrameIndex = 0;
      RedrawItem(i);
    }
    break;
  }
  // Forgets the hovered object, so that the next TrackItem treats the one under the pointer as
  // newly entered and lights it again.
  HoverIndex = PreviousHoverIndex = -1;
}

const TPropertyTable& TskSkinMainMenuBar::StaticProperties() {
  using C = TskSkinMainMenuBar;
  // Built once, on the first call, on top of the base control's table, so the inherited properties
  // remain available.
  static const TPropertyTable table = TPropertyTable(&TskSkinControl::StaticProperties())
                                          .Reference<C, TMainMenu>("MainMenu", &C::MainMenu, &C::SetMainMenu)
                                          .Reference<C, TskSkinForm>("skSkinForm", &C::SkinForm, &C::SetSkinForm)
                                          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::SetUseSkinFont, true)
                                          .Boolean<C>("ScrollMenu", &C::ScrollMenu, &C::ScrollMenu, true)
                                          .Boolean<C>("PopupToUp", &C::PopupToUp, &C::PopupToUp, false)
                                          .Integer<C>("DefaultHeight", &C::DefaultHeight, &C::SetDefaultHeight, 22)
                                          .Object<C>("DefItemFont", [](C& c) { return c.DefItemFont(); });
  return table;
}
