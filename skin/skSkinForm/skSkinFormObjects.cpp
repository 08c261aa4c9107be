// The skinned form's frame objects: caption buttons with their default look, push and animated
// buttons, user objects and the caption.
#include <algorithm>
#include <cmath>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/Unicode.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus/skSkinMenuBar.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

namespace {

// The default look's colours: a navy frame around a hot or pressed button.
constexpr TColor kDefaultButtonFrame = 0x800000;
// TColor keeps blue in the high byte and red in the low one, so this is red B6, green BD, blue D2,
// a light greyish blue.
constexpr TColor kDefaultButtonHotFill = 0xD2BDB6;
constexpr TColor kDefaultButtonDownFill = 0xB59385;

// An additional picture of the skin, or none for an index out of range.
TBitmap* PictureAt(TskSkinData* skin, int32_t index) {
  // A null skin counts as out of range as well, so an object built without skin data simply has no
  // pictures.
  if (!skin || index < 0 || index >= static_cast<int32_t>(skin->ActivePictures.size())) return nullptr;
  TBitmap* p = skin->ActivePictures[static_cast<size_t>(index)].get();
  return p && !p->Empty() ? p : nullptr;
}

// A missing picture or an empty rectangle draws nothing, so callers may pass pieces the skin does
// not define.
void CopyPiece(TCanvas* canvas, const TRect& dest, TBitmap* source, const TRect& piece) {
  if (!source || RectIsEmpty(piece) || RectIsEmpty(dest)) return;
  canvas->CopyRect(dest, source->Canvas(), piece);
}

// Two pieces of the same size blended by the morph kind.
void DrawMorph(TCanvas* canvas, const TRect& dest, TBitmap* normalSource, const TRect& normal, TBitmap* activeSource,
               const TRect& active, double factor, TskSkinMorphKind kind) {
  // Both pieces are first brought to the target's size in 24-bit bitmaps of their own, so the
  // blend works on two images of equal size and format. The result ends up in `from`, which is the
  // one drawn.
  const int32_t w = WidthOfRect(dest), h = HeightOfRect(dest);
  if (w <= 0 || h <= 0 || !normalSource || !activeSource) return;
  TBitmap a, b;
  a.SetPixelFormat(pf24bit);
  b.SetPixelFormat(pf24bit);
  a.SetSize(w, h);
  b.SetSize(w, h);
  a.Canvas()->CopyRect({0, 0, w, h}, normalSource->Canvas(), normal);
  b.Canvas()->CopyRect({0, 0, w, h}, activeSource->Canvas(), active);
  TskEffectBmp from(a.Handle()), to(b.Handle());
  ApplyMorph(from, to, factor, kind);
  from.Draw(canvas->Handle(), dest.left, dest.top);
}

// The window commands a caption button carries out; the cursor's tracking ends first where the
// window goes away or changes size under it.
void RunWindowCommand(TskSkinForm* f, TskSkinButtonCommand command) {
  switch (command) {
    case cmClose:
      f->TrackObjectUnderCursor(-1, -1, false);
      // Nothing here uses the form after Close, since closing may end it.
      f->HostForm()->Close();
      break;
    case cmMaximize:
      f->TrackObjectUnderCursor(-1, -1, false);
      f->SetWindowState(f->SkinWindowState() == swsMaximized ? swsNormal : swsMaximized);
      break;
    case cmMinimize:
      f->TrackObjectUnderCursor(-1, -1, false);
      // The tray setting is tested first and wins over both minimizing and restoring.
      if (f->AlwaysMinimizeToTray)
        f->MinimizeToTray();
      else
        f->SetWindowState(f->ShownMinimized() ? swsNormal : swsMinimized);
      break;
    case cmRollUp:
      f->SetRollUpState(!f->RolledUp());
      break;
    case cmMinimizeToTray:
      f->TrackObjectUnderCursor(-1, -1, false);
      f->MinimizeToTray();
      break;
    default:
      break;
  }
}

// True while the factor has not arrived at the end for its state, 1 for active and 0 for inactive;
// once there, the plain piece is drawn instead. The exact comparison works because SetMorphFactor
// clamps to exactly 0 and 1.
bool Blending(bool active, double factor) { return (active && factor != 1) || (!active && factor != 0); }

// A command object's window already stands in the state its command makes: maximized,
// minimized or rolled up. It then shows its restore pieces and hint.
bool CommandStateHolds(const TskSkinForm* f, TskSkinButtonCommand command) {
  switch (command) {
    case cmMaximize:
      return f->SkinWindowState() == swsMaximized;
    case cmMinimize:
      return f->ShownMinimized();
    case cmRollUp:
      return f->RolledUp();
    default:
      return false;
  }
}

// The command and its restore pieces, as the push button and the animated button take them from
// their descriptions.
template <class Object, class Description>
void TakeCommandFaces(Object& o, const Description& d) {
  o.Command = d.Command;
  o.RestoreRect = d.RestoreRect;
  o.RestoreActiveRect = d.RestoreActiveRect;
  o.RestoreInactiveRect = d.RestoreInactiveRect;
  o.RestoreDownRect = d.RestoreDownRect;
  o.RestoreHint = d.RestoreHint;
  // Kept apart from Hint, which MouseEnter overwrites with either this text or the restore hint.
  o.NormalHint = d.Hint;
}

}  // namespace

// ---- base --------------------------------------------------------------------------------------------

TskActiveSkinObject::TskActiveSkinObject(TskSkinForm* form, TskDataSkinObject* d) : OwnerForm(form) {
  // The description may be null, for a button with the default look. SkinData is set all the same,
  // and the other fields keep their initial values.
  SkinData = form->SkinData();
  if (!d) return;
  IDName = d->IDName;
  Hint = d->Hint;
  SkinRectInAPicture = d->SkinRectInAPicture;
  SkinRect = d->SkinRect;
  ActiveSkinRect = d->ActiveSkinRect;
  InactiveSkinRect = d->InactiveSkinRect;
  Morphing = d->Morphing;
  MorphKind = d->MorphKind;
  GlowLayerPictureIndex = d->GlowLayerPictureIndex;
  GlowLayerMaskPictureIndex = d->GlowLayerMaskPictureIndex;
  GlowLayerOffsetX = d->GlowLayerOffsetX;
  GlowLayerOffsetY = d->GlowLayerOffsetY;
  GlowLayerAlphaBlendValue = d->GlowLayerAlphaBlendValue;
  ActivePicture = PictureAt(SkinData, d->ActivePictureIndex);
  // Only this object's copy loses its active piece; the shared description keeps it.
  if (!ActivePicture) ClearRect(ActiveSkinRect);
  ActiveMaskPicture = PictureAt(SkinData, d->ActiveMaskPictureIndex);
  // Without an active piece there is nothing to blend toward. Switching morphing off here means
  // that later code can rely on CanMorph alone.
  if (RectIsEmpty(ActiveSkinRect)) Morphing = false;
  // The object starts at its place in the skin's picture. SkinRect goes on naming the source
  // piece, while ObjectRect is where drawing and events take place.
  ObjectRect = SkinRect;
  if (SkinData) Picture = &SkinData->Picture;
}

bool TskActiveSkinObject::SkinReady() const { return SkinData && !SkinData->SkinEmpty; }

bool TskActiveSkinObject::CanMorph() const { return Morphing && SkinData && SkinData->EnableSkinEffects; }

// When the object can morph, nothing is painted here: the timer is started and the steps do the
// painting. Otherwise the new state is painted at once.
void TskActiveSkinObject::ReDraw() {
  if (CanMorph())
    OwnerForm->MorphTimer()->SetEnabled(true);
  else
    OwnerForm->RedrawObject(this);
}

void TskActiveSkinObject::SetMorphFactor(double value) { MorphFactor = std::clamp(value, 0.0, 1.0); }

void TskActiveSkinObject::MorphStep() {
  // Five steps of 0.2 lead from 0 to 1 while active and back again while not. If the state changes
  // midway, the blend turns round from its present value and does not jump.
  SetMorphFactor(MorphFactor + (Active ? 0.2 : -0.2));
  OwnerForm->RedrawObject(this);
}

// Tells whether a further MorphStep would still change the factor.
bool TskActiveSkinObject::IsMorphing() { return (Active && MorphFactor < 1) || (!Active && MorphFactor > 0); }

bool TskActiveSkinObject::MaskHitTest(int32_t x, int32_t y) {
  // Without a mask the whole rectangle takes the mouse. With one, x and y are mask coordinates:
  // black pixels are solid, other colours and points outside the mask let the mouse through.
  if (!SkinReady() || !ActiveMaskPicture) return true;
  if (x < 0 || y < 0 || x >= ActiveMaskPicture->Width() || y >= ActiveMaskPicture->Height()) return false;
  return (ActiveMaskPicture->Canvas()->Pixels(x, y) & 0xFFFFFF) == 0;
}

void TskActiveSkinObject::DrawPiece(TCanvas* canvas, TBitmap* source, const TRect& piece) {
  CopyPiece(canvas, ObjectRect, source, piece);
}

// The first case that fits wins: the inactive piece on an inactive form, then a blend that is
// under way, then the active piece, then the normal one. A state without a piece falls through to
// the next case.
void TskActiveSkinObject::Draw(TCanvas* canvas, bool drawAll) {
  if (!SkinReady()) return;
  if (Enabled && !OwnerForm->GetFormActive() && !RectIsEmpty(InactiveSkinRect)) {
    DrawPiece(canvas, ActivePicture, InactiveSkinRect);
    return;
  }
  if (CanMorph() && Blending(Active, MorphFactor)) {
    DrawMorph(canvas, ObjectRect, SkinRectInAPicture ? ActivePicture : Picture, SkinRect, ActivePicture, ActiveSkinRect,
              MorphFactor, MorphKind);
    return;
  }
  if (Active && !RectIsEmpty(ActiveSkinRect)) {
    DrawPiece(canvas, ActivePicture, ActiveSkinRect);
    return;
  }
  // A normal piece taken from the frame picture is already there wherever that picture has been
  // painted, so it is skipped unless all is to be drawn. A piece from a picture of its own is not
  // part of the frame and has to be drawn each time.
  if (!drawAll && !SkinRectInAPicture) return;
  DrawPiece(canvas, SkinRectInAPicture ? ActivePicture : Picture, SkinRect);
}

bool TskActiveSkinObject::GlowWanted() const {
  return SkinReady() && GlowLayerPictureIndex != -1 && LayeredWindowsAvailable() &&
         SkinData->ShowCaptionButtonGlowFrames;
}

TskLayerManager* TskActiveSkinObject::GlowManager() const {
  return UsesMenuGlow() ? OwnerForm->MenuGlowLayer() : OwnerForm->GlowLayer();
}

TRect TskActiveSkinObject::ScreenRect() const {
  // For a window at 300,200 the screen origin becomes -300,-200 in window coordinates. Subtracting
  // it adds the window's position, so an object at 10,5 stands at 310,205 on the screen.
  TPoint origin{};
  OwnerForm->PointToWindow(origin);  // screen (0,0) in window coordinates
  return {ObjectRect.left - origin.x, ObjectRect.top - origin.y, ObjectRect.right - origin.x,
          ObjectRect.bottom - origin.y};
}

void TskActiveSkinObject::ShowGlowLayer() {
  if (!GlowWanted()) return;
  // Both indexes are range-tested: a bad one means no glow, never an index error.
  TBitmap* picture = PictureAt(SkinData, GlowLayerPictureIndex);
  TBitmap* mask = PictureAt(SkinData, GlowLayerMaskPictureIndex);
  if (!picture || !mask) return;
  const TRect r = ScreenRect();
  // The offsets shift the glow up and to the left, which lets a glow picture larger than the
  // object stand out around it.
  GlowManager()->ShowLayer(r.left - GlowLayerOffsetX, r.top - GlowLayerOffsetY, picture, mask,
                           GlowLayerAlphaBlendValue);
}

void TskActiveSkinObject::HideGlowLayer() {
  if (GlowWanted()) GlowManager()->HideLayer();
}

// Opens the item's children along the object's screen rectangle. Items of a TskSkinPopupMenu are
// shown by that menu itself; the rest go through the menu engine of the host form.
void TskActiveSkinObject::PopupMenuItem(TMenuItem* item, bool upward) {
  for (TskLayerManager* layer : {OwnerForm->GlowLayer(), OwnerForm->MenuGlowLayer()})
    if (layer->LayerVisible) layer->HideLayer();
  // The glow stays while the menu is open, in the menu's layer.
  if (Hovered) ShowGlowLayer();
  const TRect r = ScreenRect();
  if (auto* popup = dynamic_cast<TskSkinPopupMenu*>(item->GetParentMenu())) {
    popup->PopupAtRect(r, upward);
    // Leaves before BeginSkinMenu, which is called just for menus that run through the host's
    // engine.
    return;
  }
  OwnerForm->BeginSkinMenu();
  TskSkinForm* host = OwnerForm->MenuHost();
  if (!host) return;
  // The host's separate menu skin is preferred to its form skin; a main menu replaces either with
  // its own skin data below.
  TskSkinData* data = host->MenusSkinData() ? host->MenusSkinData() : host->SkinData();
  if (auto* main = dynamic_cast<TskSkinMainMenu*>(item->GetParentMenu())) data = main->SkinData();
  host->MenuEngine()->Popup(nullptr, data, upward, item, r, 0);
}

void TskActiveSkinObject::MouseDown(int32_t x, int32_t y, TMouseButton button) {
  OwnerForm->DoMouseDownEvent(IDName, x, y, ObjectRect, button);
}

void TskActiveSkinObject::MouseUp(int32_t x, int32_t y, TMouseButton button) {
  // A release is reported only while the cursor is still over the object, whereas a press is
  // reported in any case.
  if (Hovered) OwnerForm->DoMouseUpEvent(IDName, x, y, ObjectRect, button);
}

void TskActiveSkinObject::MouseMove(int32_t x, int32_t y) { OwnerForm->DoMouseMoveEvent(IDName, x, y, ObjectRect); }

void TskActiveSkinObject::MouseEnter() {
  // The state is set before anything is drawn, because Draw and MorphStep both choose by Active.
  Hovered = Active = true;
  if (!RectIsEmpty(ActiveSkinRect)) ReDraw();
  OwnerForm->DoMouseEnterEvent(IDName);
  ShowGlowLayer();
}

void TskActiveSkinObject::MouseLeave() {
  Hovered = Active = false;
  if (!RectIsEmpty(ActiveSkinRect)) ReDraw();
  OwnerForm->DoMouseLeaveEvent(IDName);
  HideGlowLayer();
}

// Paints nothing itself: the form's paint event gets the object's name, the canvas and the
// rectangle, and the application does the drawing.
void TskUserObject::Draw(TCanvas* canvas, bool) { OwnerForm->DoPaintEvent(IDName, canvas, ObjectRect); }

// ---- button --------------------------------------------------------------------------------------------

TskSkinButtonObject::TskSkinButtonObject(TskSkinForm* form, TskDataSkinButton* d) : TskActiveSkinObject(form, d) {
  if (!d) return;
  DownRect = d->DownRect;
  DisableSkinRect = d->DisableSkinRect;
}

// While its menu is open the button is held in its pressed look, so it reports no blend to run
// even if its factor has not arrived.
bool TskSkinButtonObject::IsMorphing() { return !(MenuItem && Down) && TskActiveSkinObject::IsMorphing(); }

// Adds the disabled and pressed pieces ahead of the base class's choice; without such a piece the
// base look is drawn. Pressed also needs Hovered, so dragging off a held button shows it raised
// although Down is still set.
void TskSkinButtonObject::Draw(TCanvas* canvas, bool drawAll) {
  if (!SkinReady()) return;
  if (!Enabled && !RectIsEmpty(DisableSkinRect)) return DrawPiece(canvas, ActivePicture, DisableSkinRect);
  if (Down && Hovered && !RectIsEmpty(DownRect)) return DrawPiece(canvas, ActivePicture, DownRect);
  TskActiveSkinObject::Draw(canvas, drawAll);
}

void TskSkinButtonObject::SetDown(bool value) {
  Down = value;
  // The blend jumps to its end, so that after the release the look goes on from the full active
  // piece and not from somewhere in between.
  if (CanMorph() && Active) MorphFactor = 1;
  OwnerForm->RedrawObject(this);
  // When the button comes up after the cursor has left, the factor is still above 0; starting the
  // timer lets it fade back.
  if (CanMorph() && !Down) ReDraw();
}

void TskSkinButtonObject::MouseDown(int32_t x, int32_t y, TMouseButton button) {
  if (!Enabled) return;
  // The pressed look is drawn before the menu opens, so it is there underneath it. A second press
  // while the button is down opens nothing but is still reported.
  if (button == mbLeft && !Down) {
    SetDown(true);
    OpenMenu();
  }
  TskActiveSkinObject::MouseDown(x, y, button);
}

void TskSkinButtonObject::MouseUp(int32_t x, int32_t y, TMouseButton button) {
  if (!Enabled) return;
  // A button with a menu is not raised by the mouse: the release that follows the opening press
  // would otherwise lift it while the menu is showing.
  if (button == mbLeft && !MenuItem && Down) SetDown(false);
  TskActiveSkinObject::MouseUp(x, y, button);
}

void TskSkinButtonObject::MouseEnter() {
  Hovered = Active = true;
  // Coming back to a button that is still held shows the down piece at once, without a blend.
  if (Down && !RectIsEmpty(DownRect)) {
    if (CanMorph()) MorphFactor = 1;
    OwnerForm->RedrawObject(this);
  } else {
    if (!RectIsEmpty(ActiveSkinRect)) ReDraw();
    // With a menu the glow comes on only in this branch, so a button held down by its menu does
    // not show it again; a button without a menu gets its glow after the enter event, pressed or
    // not.
    if (MenuItem) ShowGlowLayer();
  }
  OwnerForm->DoMouseEnterEvent(IDName);
  if (!MenuItem) ShowGlowLayer();
}

void TskSkinButtonObject::MouseLeave() {
  Hovered = Active = false;
  // A button whose menu is open stays down with its glow until the menu closes.
  if (!(MenuItem && Down)) {
    if (MenuItem) HideGlowLayer();
    OwnerForm->RedrawObject(this);
    ReDraw();
  }
  OwnerForm->DoMouseLeaveEvent(IDName);
  if (!MenuItem) HideGlowLayer();
}

void TskSkinButtonObject::OpenMenu() {
  if (MenuItem && MenuItem->Count() > 0) PopupMenuItem(MenuItem, OpenUpward);
}

// ---- standard button -----------------------------------------------------------------------------------

TskSkinStdButtonObject::TskSkinStdButtonObject(TskSkinForm* form, TskDataSkinStdButton* d)
    : TskSkinButtonObject(form, d) {
  // Draw looks at this flag to choose between the skin's pieces and the default look; the other
  // constructor does not set it. Unlike in the base class, the description must not be null here.
  FromSkin = true;
  TakeCommandFaces(*this, *d);
}

TskSkinStdButtonObject::TskSkinStdButtonObject(TskSkinForm* form, TskSkinButtonCommand command,
                                               const std::string& idName)
    : TskSkinButtonObject(form, nullptr) {
  Command = command;
  IDName = idName;
  // The flag stands in for a skin piece: IconCase asks for it, so that a default system-menu
  // button can show the form's icon.
  SkinRectInAPicture = true;
  // DrawDefault does not use these rectangles as pieces. They just must not be empty, because the
  // inherited handlers skip the redraw on entering when there is no active piece.
  SkinRect = ActiveSkinRect = DownRect = {0, 0, 1, 1};
  ObjectRect = SkinRect;
}

// True where the form's icon takes the place of the skin's piece. The glow is then left out, and
// for a button from the skin so are the blend and the mask.
bool TskSkinStdButtonObject::IconCase() const {
  return Command == cmSysMenu && OwnerForm->ShowIcon() && SkinRectInAPicture;
}

bool TskSkinStdButtonObject::MaskHitTest(int32_t x, int32_t y) {
  // The mask belongs to the skin's picture, not to the icon, so the icon takes the mouse over its
  // whole rectangle.
  if (FromSkin && IconCase()) return true;
  return TskActiveSkinObject::MaskHitTest(x, y);
}

void TskSkinStdButtonObject::ShowGlowLayer() {
  if (!IconCase()) TskSkinButtonObject::ShowGlowLayer();
}

void TskSkinStdButtonObject::HideGlowLayer() {
  if (!IconCase()) TskSkinButtonObject::HideGlowLayer();
}

bool TskSkinStdButtonObject::IsMorphing() { return !(FromSkin && IconCase()) && TskSkinButtonObject::IsMorphing(); }

bool TskSkinStdButtonObject::RestoreState() const { return CommandStateHolds(OwnerForm, Command); }

// Paints background, frame and glyph into a bitmap of the button's size and copies it over in one
// go, so no half-drawn button is seen. The form's icon is drawn straight onto the canvas.
void TskSkinStdButtonObject::DrawDefault(TCanvas* canvas) {
  const int32_t w = WidthOfRect(ObjectRect), h = HeightOfRect(ObjectRect);
  if (w <= 0 || h <= 0) return;
  if (Command == cmSysMenu && OwnerForm->ShowIcon()) {
    OwnerForm->DrawFormIcon(canvas, ObjectRect.left, ObjectRect.top);
    return;
  }
  TBitmap b;
  b.SetSize(w, h);
  TCanvas* c = b.Canvas();
  const bool pressed = Down && Hovered;
  c->Brush()->SetColor(pressed ? kDefaultButtonDownFill : Hovered ? kDefaultButtonHotFill : clBtnFace);
  c->FillRect({0, 0, w, h});
  if (Hovered) {
    c->Brush()->SetColor(kDefaultButtonFrame);
    c->FrameRect({0, 0, w, h});
  }
  const TColor color = Enabled ? clBtnText : clBtnShadow;
  // The glyph starts 5 left of and 4 above the middle and moves by 1 each way when pressed: in a
  // button of 21 x 17 it starts at 5,4, or at 6,5 while pressed.
  const int32_t x = w / 2 - 5 + (pressed ? 1 : 0), y = h / 2 - 4 + (pressed ? 1 : 0);
  const bool restore = RestoreState();
  switch (Command) {
    case cmClose:
      DrawCloseGlyph(c, x, y, color);
      break;
    case cmMaximize:
      restore ? DrawRestoreGlyph(c, x, y, color) : DrawMaximizeGlyph(c, x, y, color);
      break;
    case cmMinimize:
      restore ? DrawRestoreGlyph(c, x, y, color) : DrawMinimizeGlyph(c, x, y, color);
      break;
    case cmSysMenu:
      DrawSysMenuGlyph(c, x, y, color);
      break;
    case cmRollUp:
      restore ? DrawRollDownGlyph(c, x, y, color) : DrawRollUpGlyph(c, x, y, color);
      break;
    case cmMinimizeToTray:
      DrawTrayGlyph(c, x, y, color);
      break;
    default:
      break;
  }
  canvas->Draw(ObjectRect.left, ObjectRect.top, &b);
}

// Tries the default look, the icon and the restore pieces in this order, and leaves the rest to
// the button's own drawing.
void TskSkinStdButtonObject::Draw(TCanvas* canvas, bool drawAll) {
  if (!FromSkin) return DrawDefault(canvas);
  if (!SkinReady()) return;
  if (IconCase()) {
    OwnerForm->DrawFormIcon(canvas, ObjectRect.left, ObjectRect.top);
    // Holds the factor at rest, so no old blend is picked up when the skin's piece is shown again.
    MorphFactor = 0;
    return;
  }
  // Without a RestoreRect the normal pieces serve in both window states. A disabled button skips
  // this block so that it can reach its disabled piece in the base class.
  if (Enabled && RestoreState() && !RectIsEmpty(RestoreRect)) {
    if (!OwnerForm->GetFormActive() && !RectIsEmpty(RestoreInactiveRect))
      return DrawPiece(canvas, ActivePicture, RestoreInactiveRect);
    if (Down && Hovered && !RectIsEmpty(RestoreDownRect)) return DrawPiece(canvas, ActivePicture, RestoreDownRect);
    if (CanMorph() && Blending(Active, MorphFactor))
      return DrawMorph(canvas, ObjectRect, ActivePicture, RestoreRect, ActivePicture, RestoreActiveRect, MorphFactor,
                       MorphKind);
    return DrawPiece(canvas, ActivePicture,
                     Active && !RectIsEmpty(RestoreActiveRect) ? RestoreActiveRect : RestoreRect);
  }
  TskSkinButtonObject::Draw(canvas, drawAll);
}

void TskSkinStdButtonObject::DblClick() {
  // Follows the Windows custom that a double click on the system menu closes the window.
  if (Command == cmSysMenu) OwnerForm->HostForm()->Close();
}

// The inherited handler is not called, so these buttons report no press to the form. The system
// menu opens on the press; the window commands wait for the release.
void TskSkinStdButtonObject::MouseDown(int32_t, int32_t, TMouseButton button) {
  if (!Enabled || button != mbLeft || Down) return;
  SetDown(true);
  if (Command != cmSysMenu) return;
  // Fetched anew on each press. A set MenuItem also means that MouseUp no longer raises the
  // button, which stays down with its menu.
  MenuItem = OwnerForm->GetSystemMenuItems();
  OpenMenu();
}

void TskSkinStdButtonObject::MouseUp(int32_t x, int32_t y, TMouseButton button) {
  // Read before anything else, since running the command ends the cursor's tracking and may change
  // Active.
  const bool run = Active && button == mbLeft;
  // Closing may end the form, so the button is released first and the command runs last. For the
  // other commands the order is turned round, and the button is raised once the window has its new
  // state.
  if (Command == cmClose) {
    TskSkinButtonObject::MouseUp(x, y, button);
    if (run) ExecuteCommand();
  } else {
    if (run) ExecuteCommand();
    TskSkinButtonObject::MouseUp(x, y, button);
  }
}

void TskSkinStdButtonObject::MouseEnter() {
  // Chosen on each entry because the window's state may have changed since the last one: over a
  // maximized window the button gives its restore hint. It is set before the base handler, so the
  // enter event already finds the right text.
  if (Command != cmDefault) Hint = !RestoreHint.empty() && RestoreState() ? RestoreHint : NormalHint;
  TskSkinButtonObject::MouseEnter();
}

void TskSkinStdButtonObject::ExecuteCommand() { RunWindowCommand(OwnerForm, Command); }

// ---- animate object -------------------------------------------------------------------------------------

TskSkinAnimateObject::TskSkinAnimateObject(TskSkinForm* form, TskDataSkinAnimate* d) : TskActiveSkinObject(form, d) {
  // The frames of the strip take the place of a blend.
  Morphing = false;
  // FrameStep counts time in steps of 25, so a shorter interval could not be told apart.
  TimerInterval = std::max(d->TimerInterval, 25);
  // At least one frame keeps the wrap in SetFrame between 1 and CountFrames.
  CountFrames = std::max(d->CountFrames, 1);
  Cycle = d->Cycle;
  ButtonStyle = d->ButtonStyle;
  DownSkinRect = d->DownSkinRect;
  TakeCommandFaces(*this, *d);
}

bool TskSkinAnimateObject::RestoreState() const { return CommandStateHolds(OwnerForm, Command); }

// Frames are counted from 1 and lie side by side in the active strip, each as large as the normal
// piece. With a piece 20 wide and a strip that starts at 100, frame 3 spans 140 to 160.
TRect TskSkinAnimateObject::FrameRect(int32_t k) const {
  // Size and strip are switched together, so a restored look with other measures is still cut
  // correctly.
  const bool restore = RestoreState() && !RectIsEmpty(RestoreRect);
  const TRect& normal = restore ? RestoreRect : SkinRect;
  const TRect& strip = restore ? RestoreActiveRect : ActiveSkinRect;
  const int32_t w = WidthOfRect(normal), h = HeightOfRect(normal);
  const int32_t left = strip.left + (k - 1) * w;
  return {left, strip.top, left + w, strip.top + h};
}

void TskSkinAnimateObject::Draw(TCanvas* canvas, bool) {
  if (!SkinReady()) return;
  const bool restore = RestoreState() && !RectIsEmpty(RestoreRect);
  const TRect& down = restore ? RestoreDownRect : DownSkinRect;
  const TRect& inactive = restore ? RestoreInactiveRect : InactiveSkinRect;
  if (MenuOpen) {
    if (!RectIsEmpty(down)) return DrawPiece(canvas, ActivePicture, down);
    // The index itself is moved, not just the picture, so playing back after the menu has closed
    // starts from the last frame.
    FrameIndex = CountFrames;
    return DrawPiece(canvas, ActivePicture, FrameRect(FrameIndex));
  }
  if (!OwnerForm->GetFormActive() && !RectIsEmpty(inactive)) return DrawPiece(canvas, ActivePicture, inactive);
  if (Down && Hovered && !RectIsEmpty(down)) return DrawPiece(canvas, ActivePicture, down);
  DrawPiece(canvas, ActivePicture, FrameRect(FrameIndex));
}

// Wraps only at the end toward which it is playing: with 8 frames, 9 becomes 1 when going forward
// and 0 becomes 8 when going back.
void TskSkinAnimateObject::SetFrame(int32_t n) {
  if (Forward)
    FrameIndex = n > CountFrames ? 1 : n;
  else
    FrameIndex = n < 1 ? CountFrames : n;
  OwnerForm->RedrawObject(this);
}

// Each call counts as 25 units of time. With an interval of 100 the counter goes 25, 50, 75, 100
// and the next call moves the frame, which makes four calls for a frame. After a move it restarts
// at 25, because the moving call counts as well.
void TskSkinAnimateObject::FrameStep() {
  if (FrameTime < TimerInterval) {
    FrameTime += 25;
    return;
  }
  if (Forward) {
    SetFrame(FrameIndex + 1);
    // Clearing Active ends the run. Going forward, that happens on the last frame unless the strip
    // cycles; going back, it happens on frame 1 in either case.
    if (!Cycle && FrameIndex == CountFrames) Active = false;
  } else {
    SetFrame(FrameIndex - 1);
    if (FrameIndex == 1) Active = false;
  }
  FrameTime = 25;
}

void TskSkinAnimateObject::MouseEnter() {
  if (Command != cmDefault) Hint = !RestoreHint.empty() && RestoreState() ? RestoreHint : NormalHint;
  Hovered = true;
  // While the menu is open just Hovered is kept up to date; look, events and glow stay as they
  // are.
  if (MenuOpen) return;
  if (ButtonStyle) {
    Active = Forward = true;
    // A pressed object with a down piece stands still, so a single redraw is enough; otherwise the
    // frames start to run forward.
    if (!Down || RectIsEmpty(DownSkinRect))
      OwnerForm->AnimateTimer()->SetEnabled(true);
    else
      OwnerForm->RedrawObject(this);
  }
  OwnerForm->DoMouseEnterEvent(IDName);
  ShowGlowLayer();
}

void TskSkinAnimateObject::MouseLeave() {
  // A leave without an enter before it is ignored, so the leave event is not reported twice.
  if (!Hovered) return;
  Hovered = false;
  if (MenuOpen) return;
  if (ButtonStyle) {
    // Active means here that frames are playing, not that the cursor is over the object. It is set
    // on leaving too, so that the strip can run back to frame 1.
    Active = true;
    Forward = false;
    if (!Down || RectIsEmpty(DownSkinRect))
      OwnerForm->AnimateTimer()->SetEnabled(true);
    else
      OwnerForm->RedrawObject(this);
  }
  OwnerForm->DoMouseLeaveEvent(IDName);
  HideGlowLayer();
}

void TskSkinAnimateObject::MouseDown(int32_t x, int32_t y, TMouseButton button) {
  TskActiveSkinObject::MouseDown(x, y, button);
  if (!RectIsEmpty(DownSkinRect) && button == mbLeft) {
    // The down piece covers the strip while pressed; with the index on the last frame, the run
    // after the release goes on from there.
    FrameIndex = CountFrames;
    Down = true;
    OwnerForm->RedrawObject(this);
  }
  // The system menu opens on the press, as on a standard window frame; the other commands wait for
  // the release in MouseUp.
  if (Command == cmSysMenu && Hovered && ButtonStyle && button == mbLeft) ExecuteCommand();
}

void TskSkinAnimateObject::MouseUp(int32_t x, int32_t y, TMouseButton button) {
  TskActiveSkinObject::MouseUp(x, y, button);
  // The press opened the menu, so this release must neither raise the object nor run anything.
  if (MenuOpen) return;
  if (!RectIsEmpty(DownSkinRect) && button == mbLeft) {
    Down = false;
    OwnerForm->RedrawObject(this);
    OwnerForm->AnimateTimer()->SetEnabled(true);
  }
  if (Command != cmSysMenu && Hovered && ButtonStyle && button == mbLeft) ExecuteCommand();
}

void TskSkinAnimateObject::DblClick() {
  if (Command == cmSysMenu) OwnerForm->HostForm()->Close();
}

void TskSkinAnimateObject::ExecuteCommand() {
  // The system menu's items are fetched at the moment of use. An object with cmDefault has no
  // window command and opens its menu if it has been given one.
  if (Command == cmSysMenu) {
    MenuItem = OwnerForm->GetSystemMenuItems();
    OpenMenu();
  } else if (Command == cmDefault) {
    if (MenuItem) OpenMenu();
  } else {
    RunWindowCommand(OwnerForm, Command);
  }
}

// The object rests on its last frame (or down piece) while its menu is open; the form plays it
// back when the menu closes.
void TskSkinAnimateObject::OpenMenu() {
  if (!MenuItem || MenuItem->Count() == 0) return;
  // Set before the menu is shown, because mouse events that arrive while it is open are judged by
  // this flag.
  MenuOpen = true;
  PopupMenuItem(MenuItem, OpenUpward);
}

// ---- caption --------------------------------------------------------------------------------------------

TskSkinCaptionObject::TskSkinCaptionObject(TskSkinForm* form, TskDataSkinCaption* d) : TskActiveSkinObject(form, d) {
  FontName = d->FontName;
  FontStyle = d->FontStyle;
  FontHeight = d->FontHeight;
  FontColor = d->FontColor;
  ActiveFontColor = d->ActiveFontColor;
  ShadowColor = d->ShadowColor;
  ActiveShadowColor = d->ActiveShadowColor;
  Shadow = d->Shadow;
  LightColor = d->LightColor;
  ActiveLightColor = d->ActiveLightColor;
  Light = d->Light;
  Alignment = d->Alignment;
  TextRect = d->TextRect;
  FrameRect = d->FrameRect;
  ActiveFrameRect = d->ActiveFrameRect;
  FrameLeftOffset = d->FrameLeftOffset;
  FrameRightOffset = d->FrameRightOffset;
  FrameTextRect = d->FrameTextRect;
  StretchEffect = d->StretchEffect;
  FullFrame = d->FullFrame;
  AnimateSkinRect = d->AnimateSkinRect;
  FrameCount = d->FrameCount;
  AnimateInterval = d->AnimateInterval;
  InactiveAnimation = d->InactiveAnimation;
  VistaGlowEffect = d->VistaGlowEffect;
  VistaGlowInactiveEffect = d->VistaGlowInactiveEffect;
  GlowEffect = d->GlowEffect;
  GlowInactiveEffect = d->GlowInactiveEffect;
  GlowSize = d->GlowSize;
  GlowColor = d->GlowColor;
  GlowActiveColor = d->GlowActiveColor;
  GlowOffset = d->GlowOffset;
  ReflectionEffect = d->ReflectionEffect;
  ReflectionColor = d->ReflectionColor;
  ReflectionActiveColor = d->ReflectionActiveColor;
  ReflectionOffset = d->ReflectionOffset;
}

// The test on FrameCount also protects the divisions in AnimationFrame.
bool TskSkinCaptionObject::CanAnimate() const {
  return SkinReady() && SkinData->EnableSkinEffects && !RectIsEmpty(AnimateSkinRect) && FrameCount > 0;
}

// Frames are counted from 1. A strip higher than the caption holds them one below the other,
// otherwise they lie side by side. A strip 90 high with 3 frames gives rows 30 to 60 for frame 2,
// counted from its top.
TRect TskSkinCaptionObject::AnimationFrame(int32_t k) const {
  const TRect& a = AnimateSkinRect;
  if (HeightOfRect(SkinRect) < HeightOfRect(a)) {
    const int32_t h = HeightOfRect(a) / FrameCount;
    return {a.left, a.top + h * (k - 1), a.right, a.top + h * k};
  }
  const int32_t w = WidthOfRect(a) / FrameCount;
  return {a.left + w * (k - 1), a.top, a.left + w * k, a.bottom};
}

TRect TskSkinCaptionObject::TextRectNow() const {
  TRect tr = TextRect;
  if (!RectIsEmpty(TextRect)) {
    // Every quick button takes its room, shown or not.
    if (OwnerForm->QuickButtonsInUse())
      tr.left += OwnerForm->QuickButtons().Count() * (OwnerForm->QuickImageList()->Width() + 8);
    // The text keeps its distance from the caption's right end: a skin caption 200 wide whose text
    // ends at 190 leaves 10, so an object 500 wide has text up to 490. The result counts from the
    // object's own corner, not the window's.
    tr.right = WidthOfRect(ObjectRect) + TextRect.right - WidthOfRect(SkinRect);
  }
  // With a plate behind the text, the text area shrinks by the plate's margins: a plate 60 wide
  // whose text part ends at 50 takes 10 off the right.
  if (!RectIsEmpty(FrameRect)) {
    tr.top += FrameTextRect.top;
    tr.left += FrameTextRect.left;
    tr.right += FrameTextRect.right - WidthOfRect(FrameRect);
  }
  return tr;
}

void TskSkinCaptionObject::SetCaptionFont(TCanvas* canvas, TColor color) {
  canvas->Font()->SetName(FontName);
  canvas->Font()->SetStyle(FontStyle);
  canvas->Font()->SetHeight(FontHeight);
  canvas->Font()->SetColor(color);
  if (SkinData && SkinData->ResourceStrData())
    canvas->Font()->SetCharset(static_cast<uint8_t>(SkinData->ResourceStrData()->CharSet));
  else
    canvas->Font()->SetCharset(OwnerForm->DefCaptionFont()->Charset());
}

// The bitmap gets the object's size even when there is no picture, so the caller can still draw
// the text on it.
void TskSkinCaptionObject::BuildBackground(TBitmap& bitmap, const TRect& piece, TBitmap* picture) {
  bitmap.SetSize(WidthOfRect(ObjectRect), HeightOfRect(ObjectRect));
  if (!picture || bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
  // Parts of the caption that lie over the frame's corner zones keep their width. A caption from
  // 20 to 300, with corner points at 50 and 260, keeps 30 on the left and 40 on the right, and the
  // space between is filled to the new width. A caption that starts beyond a corner point gives 0
  // for that side.
  const int32_t leftPart = std::max(0, SkinData->LeftTopPoint.x - SkinRect.left);
  const int32_t rightPart = std::max(0, SkinRect.right - SkinData->RightTopPoint.x);
  if (leftPart > 0 || rightPart > 0)
    CreateHSkinImage(leftPart, rightPart, bitmap, *picture, piece, bitmap.Width(), bitmap.Height(), StretchEffect);
  else
    bitmap.Canvas()->CopyRect({0, 0, bitmap.Width(), bitmap.Height()}, picture->Canvas(), piece);
}

// Draws from back to front: plate, light, shadow, text. The offsets are 0 for a bitmap that holds
// just the caption and the object's corner when drawing straight onto the frame. The font must
// have been set with SetCaptionFont before, since it is used here for measuring.
void TskSkinCaptionObject::DrawCaptionText(TCanvas* canvas, int32_t dx, int32_t dy, bool activeLook) {
  // A handler replaces the caption's drawing here completely, plate and effects included.
  if (OwnerForm->OnCaptionPaint) {
    OwnerForm->OnCaptionPaint(canvas, ObjectRect, activeLook);
    return;
  }
  std::string text = OwnerForm->CaptionText();
  if (text.empty() || RectIsEmpty(TextRect)) return;
  const TRect tr = TextRectNow();
  // Fitted before it is measured, so that alignment and plate go by the text that is really drawn.
  FitTextToWidth(canvas, text, WidthOfRect(tr));
  const int32_t w = canvas->TextWidth(text), h = canvas->TextHeight(text);
  int32_t y = tr.top + HeightOfRect(tr) / 2 - h / 2;
  // Beside quick buttons the text is always centred.
  const TAlignment alignment = OwnerForm->QuickButtonsInUse() ? taCenter : Alignment;
  int32_t x = alignment == taLeftJustify    ? tr.left
              : alignment == taRightJustify ? tr.right - w
                                            : tr.left + WidthOfRect(tr) / 2 - w / 2;
  x += dx;
  y += dy;
  canvas->Brush()->SetStyle(bsClear);
  if (!RectIsEmpty(FrameRect) && ActivePicture) {
    const TRect& piece = activeLook && !RectIsEmpty(ActiveFrameRect) ? ActiveFrameRect : FrameRect;
    // A full plate spans the caption less the offset on both sides: 500 with an offset of 4 gives
    // 492. Otherwise it follows the text: a plate of 60 with a text part of 40 has margins of 20,
    // so a text 100 wide gets a plate of 120.
    const int32_t plateWidth = FullFrame ? WidthOfRect(ObjectRect) - 2 * SkinData->ButtonsOffset
                                         : WidthOfRect(FrameRect) + w - WidthOfRect(FrameTextRect);
    if (plateWidth > 0) {
      TBitmap plate;
      CreateHSkinImage(FrameLeftOffset, FrameRightOffset, plate, *ActivePicture, piece, plateWidth,
                       HeightOfRect(FrameRect), false);
      if (FullFrame)
        canvas->Draw(dx + SkinData->ButtonsOffset, y - FrameTextRect.top, &plate);
      else
        canvas->Draw(x - FrameTextRect.left, y - FrameTextRect.top, &plate);
    }
  }
  // Remembered because the helper below changes the font's colour for light and shadow.
  const TColor color = canvas->Font()->Color();
  auto plain = [&](int32_t px, int32_t py, TColor c) {
    canvas->Font()->SetColor(c);
    SetBkMode(canvas->Handle(), TRANSPARENT);
    canvas->TextOut(px, py, text);
  };
  // Light lies one pixel up and to the left, shadow one pixel down and to the right. Both come
  // before the text, which covers their middle and leaves just the edges showing.
  if (Light) plain(x - 1, y - 1, activeLook ? ActiveLightColor : LightColor);
  if (Shadow) plain(x + 1, y + 1, activeLook ? ActiveShadowColor : ShadowColor);
  canvas->Font()->SetColor(color);
  TRect r{x, y, x + w, y + h};
  const std::u16string wide = Utf8ToUtf16(text);
  // One effect at most is used, with reflection ahead of the two glows. An inactive caption gets a
  // glow only if the skin allows that glow for the inactive state.
  if (ReflectionEffect) {
    DrawReflectionText(canvas, r, text, DT_SINGLELINE | DT_NOPREFIX, ReflectionOffset,
                       activeLook ? ReflectionActiveColor : ReflectionColor);
  } else if (VistaGlowEffect && (activeLook || VistaGlowInactiveEffect)) {
    DrawVistaGlowText(canvas, r, wide, DT_SINGLELINE | DT_NOPREFIX, activeLook ? GlowActiveColor : GlowColor);
  } else if (GlowEffect && (activeLook || GlowInactiveEffect)) {
    DrawGlowText(canvas, r, wide, DT_SINGLELINE | DT_NOPREFIX, GlowOffset, activeLook ? GlowActiveColor : GlowColor,
                 GlowSize);
  } else {
    plain(x, y, color);
  }
  canvas->Font()->SetColor(color);
}

void TskSkinCaptionObject::DrawImage(TCanvas* canvas, bool active) {
  TBitmap image;
  if (active)
    BuildBackground(image, ActiveSkinRect, ActivePicture);
  else
    BuildBackground(image, SkinRect, Picture);
  if (image.Width() <= 0 || image.Height() <= 0) return;
  SetCaptionFont(image.Canvas(), active ? ActiveFontColor : FontColor);
  DrawCaptionText(image.Canvas(), 0, 0, active);
  // Applied after the text has been drawn, so the effect changes text and background together.
  if (!active && SkinData->AutoRenderingInactiveImage) {
    TskEffectBmp bmp(image.Handle());
    ApplyInactiveEffect(bmp, SkinData->InactiveEffect);
    bmp.Draw(canvas->Handle(), ObjectRect.left, ObjectRect.top);
    return;
  }
  canvas->Draw(ObjectRect.left, ObjectRect.top, &image);
}

void TskSkinCaptionObject::Draw(TCanvas* canvas, bool) {
  if (!SkinReady()) return;
  DrawCaption(canvas);
  // Over the caption's image, which would cover them.
  if (OwnerForm->QuickButtonsInUse()) DrawQuickButtons(canvas);
}

// Chooses one of four ways: a frame of the caption's animation, a blend between two finished
// captions, the text alone on the frame, or a caption put together in a bitmap.
void TskSkinCaptionObject::DrawCaption(TCanvas* canvas) {
  SetCaptionFont(canvas, Active ? ActiveFontColor : FontColor);
  // An index outside 1 to FrameCount means that no animation is running, and the caption is drawn
  // in its resting look.
  if (CanAnimate() && FrameIndex >= 1 && FrameIndex <= FrameCount) {
    TBitmap image;
    BuildBackground(image, AnimationFrame(FrameIndex), ActivePicture);
    if (image.Width() > 0 && image.Height() > 0) {
      // The text keeps the look of the state being left until the last frame has passed.
      SetCaptionFont(image.Canvas(), Active ? FontColor : ActiveFontColor);
      DrawCaptionText(image.Canvas(), 0, 0, !Active);
      canvas->Draw(ObjectRect.left, ObjectRect.top, &image);
    }
    return;
  }
  if (CanMorph() && Blending(Active, MorphFactor)) {
    TBitmap a, b;
    BuildBackground(a, SkinRect, Picture);
    BuildBackground(b, ActiveSkinRect, ActivePicture);
    if (a.Width() <= 0 || a.Height() <= 0) return;
    // Each side gets its own text in its own colours before the blend, so the text fades together
    // with the background.
    SetCaptionFont(a.Canvas(), FontColor);
    DrawCaptionText(a.Canvas(), 0, 0, false);
    SetCaptionFont(b.Canvas(), ActiveFontColor);
    DrawCaptionText(b.Canvas(), 0, 0, true);
    a.SetPixelFormat(pf24bit);
    b.SetPixelFormat(pf24bit);
    TskEffectBmp from(a.Handle()), to(b.Handle());
    ApplyMorph(from, to, MorphFactor, MorphKind);
    // Going inactive, the effect is laid over the blended picture, so the steps lead up to the
    // look that DrawImage gives at the end.
    if (!Active && SkinData->AutoRenderingInactiveImage) ApplyInactiveEffect(from, SkinData->InactiveEffect);
    from.Draw(canvas->Handle(), ObjectRect.left, ObjectRect.top);
    return;
  }
  // Without an active piece, or for an inactive caption with nothing to stretch, blend or animate,
  // the background is already in the frame picture. Just the text is drawn, straight onto the
  // canvas, which is why the object's corner goes in as the offset.
  if (RectIsEmpty(ActiveSkinRect) || (!Active && !CanMorph() && !StretchEffect && !CanAnimate())) {
    DrawCaptionText(canvas, ObjectRect.left, ObjectRect.top, Active);
    return;
  }
  DrawImage(canvas, Active);
}

// ---- the caption's quick buttons ----

void TskSkinCaptionObject::RepaintFrame() {
  // The caption belongs to the window's non-client area, so it is repainted through WM_NCPAINT.
  // The message is sent and not posted, so the new look is on screen when this returns.
  if (OwnerForm->HostForm()->HandleAllocated()) SendMessage(OwnerForm->HostForm()->Handle(), WM_NCPAINT, 0, 0);
}

// Lays the buttons out as well as drawing them: the ItemRect set here is what TrackQuickButtons
// tests, so the mouse goes by the last painting.
void TskSkinCaptionObject::DrawQuickButtons(TCanvas* canvas) {
  TCustomImageList* images = OwnerForm->QuickImageList();
  if (!images) return;
  const int32_t iw = images->Width(), ih = images->Height();
  const int32_t top = ObjectRect.top + HeightOfRect(ObjectRect) / 2 - ih / 2 - 2;
  int32_t left = ObjectRect.left;
  TskQuickButtonItems& items = OwnerForm->QuickButtons();
  for (int32_t i = 0; i < items.Count(); ++i) {
    TskQuickButtonItem* item = items.GetItem(i);
    // A hidden button takes no place in the row; its ItemRect is not refreshed, and tracking
    // leaves it out by the same test.
    if (!item->Visible()) continue;
    item->ItemRect = {left, top, left + iw + 4, top + ih + 4};
    DrawQuickButton(canvas, item);
    // A button is 4 wider than its image and is followed by a gap of 4. Images 16 wide give
    // buttons of 20 at a distance of 24, the same width that TextRectNow sets aside for each.
    left += iw + 8;
  }
}

// A hot button stands on the skin's quick-button look (pressed: its down piece), stretched around
// the look's client rectangle; the image lies centred on it, greyed while disabled.
void TskSkinCaptionObject::DrawQuickButton(TCanvas* canvas, TskQuickButtonItem* item) {
  const TRect& r = item->ItemRect;
  const int32_t w = WidthOfRect(r), h = HeightOfRect(r);
  // The second name is a fallback. If the skin has neither, no look is drawn and the image stands
  // directly on the caption.
  TskDataSkinButtonControl* d = SkinButtonDescription(SkinData, "officequickbutton");
  if (!d) d = SkinButtonDescription(SkinData, "resizetoolbutton");
  TBitmap* picture = d ? SkinPictureOf(SkinData, d) : nullptr;
  // Pressed shows only together with Hot, so a held button looks raised as soon as the cursor
  // leaves it.
  if (item->Hot && picture) {
    const TRect& piece = item->Pressed ? d->DownSkinRect : d->ActiveSkinRect;
    if (!RectIsEmpty(piece)) {
      TBitmap look;
      look.SetPixelFormat(pf24bit);
      look.SetSize(w, h);
      CreateStretchImage(look, *picture, piece, d->ClientRect, true);
      canvas->Draw(r.left, r.top, &look);
    }
  }
  // A button without an image of the list (ImageIndex -1 to begin with) shows its look alone.
  TCustomImageList* images = OwnerForm->QuickImageList();
  if (item->ImageIndex() < 0 || item->ImageIndex() >= images->Count()) return;
  images->Draw(canvas, r.left + w / 2 - images->Width() / 2, r.top + h / 2 - images->Height() / 2, item->ImageIndex(),
               item->Enabled());
}

// Finds the first enabled and visible button under the point, brings the Hot flags in line with it
// and repaints the frame only if something changed. The point is in the same coordinates as
// ItemRect.
void TskSkinCaptionObject::TrackQuickButtons(int32_t x, int32_t y) {
  TskQuickButtonItems& items = OwnerForm->QuickButtons();
  if (items.Count() == 0) return;
  PreviousHotQuickButton = HotQuickButton;
  HotQuickButton = -1;
  for (int32_t i = 0; i < items.Count() && HotQuickButton == -1; ++i) {
    const TskQuickButtonItem* item = items.GetItem(i);
    if (item->Enabled() && item->Visible() && PtInRect(&item->ItemRect, {x, y})) HotQuickButton = i;
  }
  bool changed = false;
  for (int32_t i = 0; i < items.Count(); ++i) {
    TskQuickButtonItem* item = items.GetItem(i);
    // Comparing the indexes is not enough: MouseLeave sets both to -1 before it calls, and then
    // the old Hot flag is the only sign that a lit button has to be repainted.
    changed = changed || item->Hot != (i == HotQuickButton);
    item->Hot = i == HotQuickButton;
  }
  if (HotQuickButton != PreviousHotQuickButton || changed) RepaintFrame();
  TskSkinHint* hint = OwnerForm->SkinHint();
  if (!hint || !OwnerForm->QuickButtonsShowHint) return;
  // A hint is scheduled when the cursor comes onto another button, not for each move on the same
  // one, and is put away when it leaves the buttons.
  if (HotQuickButton != PreviousHotQuickButton && HotQuickButton != -1 && !items.GetItem(HotQuickButton)->Hint.empty())
    hint->ScheduleHint(items.GetItem(HotQuickButton)->Hint);
  else if (changed && HotQuickButton == -1)
    hint->HideHint();
}

void TskSkinCaptionObject::MouseMove(int32_t x, int32_t y) {
  TskActiveSkinObject::MouseMove(x, y);
  if (OwnerForm->QuickButtonsInUse()) TrackQuickButtons(x, y);
}

void TskSkinCaptionObject::MouseDown(int32_t x, int32_t y, TMouseButton button) {
  OwnerForm->DoMouseDownEvent(IDName, x, y, ObjectRect, button);
  if (!OwnerForm->QuickButtonsInUse()) return;
  // Tracked again at the point of the press, so the pressed button does not depend on an earlier
  // move having been seen.
  TrackQuickButtons(x, y);
  if (HotQuickButton != -1) {
    TskQuickButtonItems& items = OwnerForm->QuickButtons();
    for (int32_t i = 0; i < items.Count(); ++i) {
      // Setting the flag on all the buttons leaves the hot one as the only one pressed.
      items.GetItem(i)->Pressed = i == HotQuickButton;
      items.GetItem(i)->Hot = i == HotQuickButton;
    }
    RepaintFrame();
  }
  if (OwnerForm->QuickButtonsShowHint && OwnerForm->SkinHint()) OwnerForm->SkinHint()->HideHint();
}

// A click is a press and a release on the same button; a release anywhere lets every button up.
void TskSkinCaptionObject::MouseUp(int32_t x, int32_t y, TMouseButton button) {
  OwnerForm->DoMouseUpEvent(IDName, x, y, ObjectRect, button);
  if (!OwnerForm->QuickButtonsInUse()) return;
  // Brings HotQuickButton to the point of the release, which the test for a click needs.
  TrackQuickButtons(x, y);
  TskQuickButtonItems& items = OwnerForm->QuickButtons();
  // Settled before the loop below clears the Pressed flags it depends on.
  TskQuickButtonItem* clicked =
      HotQuickButton != -1 && items.GetItem(HotQuickButton)->Pressed ? items.GetItem(HotQuickButton) : nullptr;
  bool released = false;
  for (int32_t i = 0; i < items.Count(); ++i) {
    released = released || items.GetItem(i)->Pressed;
    items.GetItem(i)->Pressed = false;
  }
  if (released) RepaintFrame();
  // The handler runs last, when the flags are cleared and the frame is repainted, so the button is
  // already up if the handler takes long or opens a window.
  if (clicked && clicked->OnClick) clicked->OnClick(this);
}

void TskSkinCaptionObject::MouseEnter() {
  // Unlike in the base class, Active is left alone: for the caption it selects the active or
  // inactive look, which the cursor does not change.
  Hovered = true;
  OwnerForm->DoMouseEnterEvent(IDName);
}

void TskSkinCaptionObject::MouseLeave() {
  Hovered = false;
  OwnerForm->DoMouseLeaveEvent(IDName);
  HotQuickButton = PreviousHotQuickButton = -1;
  // A point that lies on no button clears the Hot flags, repaints the frame if one was lit and
  // puts its hint away.
  TrackQuickButtons(-1, -1);
}
