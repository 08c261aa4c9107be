/*
 * Implements two stepping controls, a bare pair of buttons and a number field with the same pair,
 * on one shared button state machine. Mouse handlers pass positions and presses to TskStepButtons,
 * which keeps the hot, held and repeat state and calls its owner back to repaint, to set the timer
 * and to step. TskStepControl owns the timer and feeds ticks, mouse leave and mouse up into that
 * state machine. Hit testing and drawing read the rectangles that Layout writes, so Layout has to
 * run after a change of size, skin or orientation. In the number field FValue holds the number and
 * the inner edit its text, with FBusy keeping each from setting off the other.
 */
#include "skin/skSkinBoxCtrls/skStepControls.h"

#include <algorithm>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/DCGuards.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skUtils.h"

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: the wait before a held button repeats, the pace of the repeat, and the pace after
// the pointer has left a held button and come back.
constexpr uint32_t kFirstDelay = 500, kRepeatInterval = 100, kResumeInterval = 50;

// Arrow directions of DrawArrowGlyph.
constexpr int32_t kLeft = 1, kRight = 2, kUp = 3, kDown = 4;

// Pressed and hot looks of the plain buttons (0xBBGGRR).
constexpr TColor kHotFrame = 0x800000, kPressedFill = 0xB59385, kHotFill = 0xD2BDB6;

// Indexes the second dimension of the look tables; the first is the button, 0 for up and 1 for
// down.
enum { kNormal, kActive, kPressedLook };

// Takes just the top left corner from the target; the size comes from the source, so nothing is
// stretched and a look larger than its button spills over it. A look the skin leaves empty draws
// nothing.
void CopyPiece(TCanvas* canvas, const TRect& at, TBitmap* picture, const TRect& source) {
  if (!picture || RectIsEmpty(source)) return;
  canvas->CopyRect({at.left, at.top, at.left + WidthOfRect(source), at.top + HeightOfRect(source)}, picture->Canvas(),
                   source);
}

// The picture of a button in its state, from its three looks (normal is part of the background).
const TRect* StateLook(const TRect (&looks)[3], bool hot, bool down) {
  // A button held with the pointer moved off it counts as normal, which shows the user that
  // letting go there does nothing.
  if (down && hot) return &looks[kPressedLook];
  if (hot) return &looks[kActive];
  return nullptr;
}

// A skin without a pressed look gets the active one in its place, so a press still shows as lit.
// If that is empty too, CopyPiece skips it.
void CopyButtonLooks(const TskSkinUpDownButtons& d, TRect (&looks)[2][3]) {
  looks[0][kNormal] = d.UpButtonRect;
  looks[0][kActive] = d.ActiveUpButtonRect;
  looks[0][kPressedLook] = RectIsEmpty(d.DownUpButtonRect) ? d.ActiveUpButtonRect : d.DownUpButtonRect;
  looks[1][kNormal] = d.DownButtonRect;
  looks[1][kActive] = d.ActiveDownButtonRect;
  looks[1][kPressedLook] = RectIsEmpty(d.DownDownButtonRect) ? d.ActiveDownButtonRect : d.DownDownButtonRect;
}

// Right and bottom edges are outside, so two buttons that share an edge never both match: with
// halves 0..12 and 12..25, y = 12 belongs to the second.
bool Contains(const TRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// =============================================================================================
// TskStepButtons

void TskStepButtons::Track(TskStepButtonsOwner& owner, int32_t x, int32_t y) {
  // Turns a pointer position into Leave and Enter calls. Both run on a change of HotIndex alone,
  // so moves within one button cost no repaint and do not restart the timer. A point outside both
  // rectangles gives -1.
  OldHot = HotIndex;
  HotIndex = Contains(Rect[0], x, y) ? 0 : Contains(Rect[1], x, y) ? 1 : -1;
  // The other button does not light up while one is held.
  if (Pressed != -1 && HotIndex != -1 && HotIndex != Pressed) HotIndex = -1;
  if (HotIndex == OldHot) return;
  // Leave comes before Enter so that, going straight from one button to the other, the old light
  // is out before the new one is painted.
  if (OldHot != -1) Leave(owner, OldHot);
  if (HotIndex != -1) Enter(owner, HotIndex);
}

void TskStepButtons::Enter(TskStepButtonsOwner& owner, int32_t i) {
  if (EnterClearsOther) Hot[1 - i] = false;
  Hot[i] = true;
  owner.StepButtonsRepaint();
  // Back on the button that is still held, the repeat goes on. If the first tick had not come yet,
  // Tick then switches to the normal interval; otherwise the faster pace lasts until the button is
  // left or released.
  if (Down[i] && owner.StepButtonsRepeats()) owner.StepButtonsTimer(kResumeInterval);
}

// Leaving a held button pauses the repeat but keeps Down and Pressed, which is how Enter knows to
// resume.
void TskStepButtons::Leave(TskStepButtonsOwner& owner, int32_t i) {
  Hot[i] = false;
  owner.StepButtonsRepaint();
  if (Down[i] && owner.StepButtonsRepeats()) owner.StepButtonsTimer(0);
}

// Makes no step itself: a short click steps in Release, a long hold in Tick. Direction 2 stands
// for button 0, which increases, and 1 for button 1, which decreases; the owners'
// StepButtonsRepeat relies on this coding.
void TskStepButtons::Press(TskStepButtonsOwner& owner, int32_t i) {
  Pressed = i;
  Hot[i] = Down[i] = true;
  owner.StepButtonsRepaint();
  if (!owner.StepButtonsRepeats()) return;
  Direction = i == 0 ? 2 : 1;
  FirstTick = true;
  owner.StepButtonsTimer(kFirstDelay);
}

// Ends a press and turns it into a click if the pointer is still on the button. The timer stops
// first, and the click comes last, so the owner's handlers see the button already up.
void TskStepButtons::Release(TskStepButtonsOwner& owner, int32_t i) {
  if (owner.StepButtonsRepeats()) {
    owner.StepButtonsTimer(0);
    Direction = 0;
  }
  Down[i] = false;
  // Released elsewhere, the button loses its light here, and the test of Hot below then drops the
  // click.
  if (HotIndex != i) Hot[i] = false;
  Pressed = -1;
  owner.StepButtonsRepaint();
  if (Hot[i]) owner.StepButtonsClick(i);
}

// Timing of a hold: the tick at 500 ms makes no step and sets the short interval, the first step
// follows at about 600 ms, then one each 100 ms. Once repeating, a tick still queued when Release
// runs finds Direction 0 and does nothing.
void TskStepButtons::Tick(TskStepButtonsOwner& owner) {
  // The first tick ends the initial delay only.
  if (FirstTick) {
    FirstTick = false;
    owner.StepButtonsTimer(0);
    owner.StepButtonsTimer(kRepeatInterval);
    return;
  }
  if (Direction != 0) owner.StepButtonsRepeat(Direction);
}

// Puts out both lights when the pointer leaves the control. Pressed and Down stay, so a held
// button is still ended by Release, which makes no click unless the pointer has come back.
void TskStepButtons::LeaveAll(TskStepButtonsOwner& owner) {
  OldHot = HotIndex = -1;
  bool changed = false;
  for (bool& hot : Hot) {
    changed = changed || hot;
    hot = false;
  }
  if (changed) owner.StepButtonsRepaint();
}

// Draws a button without a skin picture. The frame takes one pixel on each side and the fill is
// shrunk by it, while the arrow is placed in the full rectangle so that it does not shift when a
// frame appears.
void DrawPlainStepButton(TCanvas* canvas, const TRect& rect, bool hot, bool down, int32_t direction,
                         bool frameWhenNormal) {
  TRect r = rect;
  if (hot || frameWhenNormal) {
    canvas->Brush()->SetColor(hot ? kHotFrame : clBtnShadow);
    canvas->FrameRect(r);
    InflateRect(&r, -1, -1);
  }
  // Held is tested together with hot, so a held button that the pointer has left falls back to the
  // plain face, as in StateLook.
  canvas->Brush()->SetColor(down && hot ? kPressedFill : hot ? kHotFill : clBtnFace);
  canvas->FillRect(r);
  DrawArrowGlyph(canvas, rect, clBlack, direction);
}

// =============================================================================================
// TskStepControl

TskStepControl::~TskStepControl() { StepButtonsTimer(0); }

// Zero stops the timer. Setting it while it runs replaces the interval, because the window and the
// id are the same. The handle test lets the destructor call this after the window is gone or when
// there never was one.
void TskStepControl::StepButtonsTimer(uint32_t milliseconds) {
  if (!HandleAllocated()) return;
  if (milliseconds == 0)
    KillTimer(Handle(), kRepeatTimer);
  else
    SetTimer(Handle(), kRepeatTimer, milliseconds, nullptr);
}

// With UseSkinSize off, width and height pass through unchanged, so the control keeps the size it
// was given.
void TskStepControl::FitSkinGeometry(int32_t& W, int32_t& H) {
  if (UseSkinSize) TskSkinCustomControl::FitSkinGeometry(W, H);
}

void TskStepControl::UpdateSkinRegion() {
  if (UseSkinSize) TskSkinCustomControl::UpdateSkinRegion();
}

// WM_TIMER goes to the buttons without a look at the timer id, so a second timer on this window
// would drive them too. For WM_SIZE the base comes first, since Layout reads the new width and
// height.
void TskStepControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      FButtons.Tick(*this);
      return;
    case WM_SIZE:
      TskSkinCustomControl::Dispatch(message);
      Layout();
      return;
    case CM_MOUSELEAVE:
      TskSkinCustomControl::Dispatch(message);
      FButtons.LeaveAll(*this);
      return;
    default:
      TskSkinCustomControl::Dispatch(message);
  }
}

// The click is delivered before the base class handles the mouse up, so the step is done by the
// time the base acts on it.
void TskStepControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FButtons.Pressed != -1) FButtons.Release(*this, FButtons.Pressed);
  TskSkinCustomControl::MouseUp(button, shift, x, y);
}

// =============================================================================================
// TskSkinUpDown

TskSkinUpDown::TskSkinUpDown(TComponent* owner) : TskStepControl(owner) {
  SetSkinDataName("hupdown");
  SetBounds(Left(), Top(), 50, 25);
  Layout();
}

void TskSkinUpDown::SetOrientation(TUDOrientation value) {
  FOrientation = value;
  Layout();
  Invalidate();
}

// A value out of range is ignored, not clamped: at 98 with a maximum of 100 and an increment of 5,
// a step up asks for 103 and the position stays 98. Setting the present value again still calls
// OnChange.
void TskSkinUpDown::SetPosition(int32_t value) {
  if (value > FMax || value < FMin) return;
  FPosition = value;
  if (!Designing() && OnChange) OnChange(this);
}

// Pulls the position up to the new minimum by writing the field directly, so OnChange is not
// called. SetMax does the same from above.
void TskSkinUpDown::SetMin(int32_t value) {
  FMin = value;
  if (FPosition < value) FPosition = value;
}

void TskSkinUpDown::SetMax(int32_t value) {
  FMax = value;
  if (FPosition > value) FPosition = value;
}

// The base finds the skin object first, as Description depends on it. If it is of another kind the
// old looks stay in FSkinButton, but Layout makes the same type test and does not use them.
void TskSkinUpDown::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  if (auto* d = dynamic_cast<TskDataSkinUpDownControl*>(Description())) CopyButtonLooks(*d, FSkinButton);
  Layout();
}

// At the skin's own size the buttons lie where the skin draws them; otherwise the control is
// halved. Vertically button 0 is on top, horizontally it is on the right, since right increases.
// An odd pixel goes to the second half: width 25 gives a left part of 12 and a right part of 13.
void TskSkinUpDown::Layout() {
  const int32_t W = Width(), H = Height();
  if (SkinIndex() != -1 && UseSkinSize && dynamic_cast<TskDataSkinUpDownControl*>(Description())) {
    Buttons().Rect[0] = FSkinButton[0][kNormal];
    Buttons().Rect[1] = FSkinButton[1][kNormal];
  } else if (FOrientation == udVertical) {
    Buttons().Rect[0] = {0, 0, W, H / 2};
    Buttons().Rect[1] = {0, H / 2, W, H};
  } else {
    Buttons().Rect[1] = {0, 0, W / 2, H};
    Buttons().Rect[0] = {W / 2, 0, W, H};
  }
}

void TskSkinUpDown::DrawPlainImage(TBitmap& bitmap) {
  Layout();
  const bool vertical = FOrientation == udVertical;
  for (int32_t i = 0; i < 2; ++i)
    DrawPlainStepButton(bitmap.Canvas(), Buttons().Rect[i], Buttons().Hot[i], Buttons().Down[i],
                        i == 0 ? (vertical ? kUp : kRight) : (vertical ? kDown : kLeft), true);
}

// Draws one button at a free size from the skin's general button description, since the control's
// own looks have a fixed size. A skin without that description or its picture leaves the button
// undrawn.
void TskSkinUpDown::DrawButtonFromDescription(TCanvas* canvas, int32_t i) {
  const bool vertical = FOrientation == udVertical;
  const int32_t direction = i == 0 ? (vertical ? kUp : kRight) : (vertical ? kDown : kLeft);
  TskDataSkinButtonControl* d = SkinButtonDescription(SkinData(), "resizebutton");
  TBitmap* picture = SkinPictureOf(SkinData(), d);
  if (!d || !picture) return;
  const bool hot = Buttons().Hot[i], down = Buttons().Down[i] && hot;
  TRect look = d->SkinRect;
  TColor colour = d->FontColor;
  // Missing looks fall back step by step: pressed to active, active to normal. The font colours
  // have no such fallback and are taken as the skin gives them.
  const TRect active = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
  if (down) {
    look = RectIsEmpty(d->DownSkinRect) ? active : d->DownSkinRect;
    colour = d->DownFontColor;
  } else if (hot) {
    look = active;
    colour = d->ActiveFontColor;
  }
  const TRect& r = Buttons().Rect[i];
  const int32_t bw = WidthOfRect(r), bh = HeightOfRect(r);
  // Halving can leave an empty button: a control one pixel wide has a left half of width 0.
  if (bw <= 0 || bh <= 0) return;
  TBitmap piece;
  BuildButtonFace(*d, *picture, look, bw, bh, piece);
  canvas->Draw(r.left, r.top, &piece);
  TRect arrow = r;
  // The face stays in place; moving the arrow two pixels right and down gives the impression of a
  // press.
  if (down) OffsetRect(&arrow, 2, 2);
  DrawArrowGlyph(canvas, arrow, colour, direction);
}

void TskSkinUpDown::DrawSkinImage(TBitmap& bitmap) {
  Layout();
  // At the skin's size the base draws the whole control and just a lit or pressed button is copied
  // over it. At another size both buttons are built one by one and no background is drawn.
  if (UseSkinSize) {
    TskSkinCustomControl::DrawSkinImage(bitmap);
    for (int32_t i = 0; i < 2; ++i)
      if (const TRect* look = StateLook(FSkinButton[i], Buttons().Hot[i], Buttons().Down[i]))
        CopyPiece(bitmap.Canvas(), Buttons().Rect[i], SkinPicture(), *look);
    return;
  }
  for (int32_t i = 0; i < 2; ++i) DrawButtonFromDescription(bitmap.Canvas(), i);
}

// Repeated steps move the position and so reach OnChange, but do not call the button click events;
// those come from StepButtonsClick when the button is released.
void TskSkinUpDown::StepButtonsRepeat(int32_t direction) {
  SetPosition(direction == 2 ? FPosition + Increment : FPosition - Increment);
}

void TskSkinUpDown::StepButtonsClick(int32_t button) {
  if (button == 0) {
    // With an increment of 0 the position and OnChange are left out while the click event still
    // comes, so the control can serve as two bare buttons.
    if (Increment != 0) SetPosition(FPosition + Increment);
    if (OnUpButtonClick) OnUpButtonClick(this);
  } else {
    if (Increment != 0) SetPosition(FPosition - Increment);
    if (OnDownButtonClick) OnDownButtonClick(this);
  }
}

void TskSkinUpDown::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER:
      // Forgets the last hot button, so the next Track sees a change and lights the button under
      // the pointer.
      Buttons().OldHot = Buttons().HotIndex = -1;
      TskStepControl::Dispatch(message);
      return;
    default:
      TskStepControl::Dispatch(message);
  }
}

void TskSkinUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A press can come without a move before it, so the hot button is found anew from this position
  // before it is used.
  Buttons().Track(*this, x, y);
  const int32_t hot = Buttons().HotIndex;
  Buttons().Hot[hot == -1 ? 0 : 1 - hot] = false;
  if (hot != -1) Buttons().Press(*this, hot);
  TskStepControl::MouseDown(button, shift, x, y);
}

void TskSkinUpDown::MouseMove(TShiftState shift, int x, int y) {
  Buttons().Track(*this, x, y);
  TskStepControl::MouseMove(shift, x, y);
}

const TPropertyTable& TskSkinUpDown::StaticProperties() {
  using C = TskSkinUpDown;
  // Built once on the first call, starting from the base class's table. UseSkinSize is bound
  // straight to its field, so setting it lays out and repaints nothing by itself; the drawing
  // methods call Layout and pick it up.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Boolean<C>("UseSkinSize", &C::UseSkinSize, &C::UseSkinSize, true)
          .Enum<C>(
              "Orientation", &C::Orientation, [](C& c, int v) { c.SetOrientation(static_cast<TUDOrientation>(v)); },
              {"udHorizontal", "udVertical"}, udHorizontal)
          .Integer<C>("Increment", &C::Increment, &C::Increment, 1)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Integer<C>("Max", &C::Max, &C::SetMax, 100)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnUpButtonClick", &C::OnUpButtonClick)
          .Event<C>("OnDownButtonClick", &C::OnDownButtonClick);
  return table;
}

// =============================================================================================
// TskSkinNumEdit

TskSkinNumEdit::TskSkinNumEdit(TComponent* owner) : TskCustomEdit(owner) { SetBorderStyle(bsNone); }

// Decides for one typed character, given the text so far. The place of a minus is not checked:
// "1-" can be typed, and IsValidNumberText of the spin edit then refuses it as a number.
bool TskSkinNumEdit::IsValidChar(char key) {
  const bool number = (key >= '0' && key <= '9') || key == '-' || (Float && key == DecimalSeparator);
  // Control characters pass, so backspace and clipboard shortcuts work; Enter does not. The cast
  // to unsigned keeps characters above 127, negative where char is signed, from counting as below
  // 32.
  bool valid = number || (static_cast<unsigned char>(key) < 32 && key != '\r');
  // With the editor disabled, printable characters and backspace are refused, while other control
  // characters such as the one for copying still pass.
  if (valid && !EditorEnabled && (static_cast<unsigned char>(key) >= 32 || key == '\b')) valid = false;
  const std::string text = Text();
  // A second separator, and below a second minus, is refused by looking at the whole text, even if
  // the selected part about to be replaced holds the first one.
  if (valid && Float && key == DecimalSeparator && text.find(DecimalSeparator) != std::string::npos) valid = false;
  if (valid && key == '-' && text.find('-') != std::string::npos) valid = false;
  return valid;
}

// Up and down arrows become step requests. The key is cleared and the base is not called, so the
// caret does not move and the ordinary key handlers do not see these keys.
void TskSkinNumEdit::KeyDown(WORD& key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    TNotifyEvent& request = key == VK_UP ? OnUpClick : OnDownClick;
    key = 0;
    if (request) request(this);
    return;
  }
  TskCustomEdit::KeyDown(key, shift);
}

// A refused character is cleared before the base could insert it, and the base is skipped, so its
// handlers see accepted characters only.
void TskSkinNumEdit::KeyPress(char& key) {
  if (!IsValidChar(key)) {
    key = 0;
    MessageBeep(0);
  }
  if (key != 0) TskCustomEdit::KeyPress(key);
}

void TskSkinNumEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // The wheel distance is in the upper half of the low 32 bits, so the signed 32-bit cast gives
    // its sign: -120 without keys is 0xFF880000, which is negative. The distance is not used: each
    // message makes one step.
    case WM_MOUSEWHEEL:
      // Turned away from the user: a step down.
      if (static_cast<int32_t>(message.WParam) > 0) {
        if (OnDownClick) OnDownClick(this);
      } else if (OnUpClick) {
        OnUpClick(this);
      }
      return;
    case CM_MOUSEENTER:
      TskCustomEdit::Dispatch(message);
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      TskCustomEdit::Dispatch(message);
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    default:
      TskCustomEdit::Dispatch(message);
  }
}

// =============================================================================================
// TskSkinSpinEdit

TskSkinSpinEdit::TskSkinSpinEdit(TComponent* owner) : TskStepControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csOpaque | csDoubleClicks;
  SetSkinDataName("spinedit");
  // Entering one button leaves the other's Hot flag alone here; it is cleared by Leave or
  // LeaveAll.
  Buttons().EnterClearsOther = false;
  SetBounds(Left(), Top(), 120, 20);
  // The edit is created with this control as its owner. Layout, SetInnerFont and UpdateFontColour
  // test FEdit, as calls can reach them before this point.
  FEdit = new TskSkinNumEdit(this);
  FEdit->SetParent(this);
  FEdit->Font()->Assign(DefaultFont());
  FEdit->SetColor(FDefaultColor);
  FEdit->OnChange = TNotifyEvent::Bind<&TskSkinSpinEdit::EditChange>(this);
  FEdit->OnUpClick = TNotifyEvent::Bind<&TskSkinSpinEdit::InnerUp>(this);
  FEdit->OnDownClick = TNotifyEvent::Bind<&TskSkinSpinEdit::InnerDown>(this);
  FEdit->OnEnter = TNotifyEvent::Bind<&TskSkinSpinEdit::EditEnter>(this);
  FEdit->OnExit = TNotifyEvent::Bind<&TskSkinSpinEdit::EditExit>(this);
  FEdit->OnKeyDown = TKeyEvent::Bind<&TskSkinSpinEdit::EditKeyDown>(this);
  FEdit->OnKeyUp = TKeyEvent::Bind<&TskSkinSpinEdit::EditKeyUp>(this);
  FEdit->OnKeyPress = TKeyPressEvent::Bind<&TskSkinSpinEdit::EditKeyPress>(this);
  FEdit->OnMouseEnter = TNotifyEvent::Bind<&TskSkinSpinEdit::EditMouseEnter>(this);
  FEdit->OnMouseLeave = TNotifyEvent::Bind<&TskSkinSpinEdit::EditMouseLeave>(this);
  FEdit->OnPaintGround = decltype(FEdit->OnPaintGround)::Bind<&TskSkinSpinEdit::PaintEditGround>(this);
  // OnChange is already bound, but WriteEditText sets FBusy, so this first text does not come back
  // as typed input.
  WriteEditText(0);
  Layout();
}

// Copies what drawing needs out of the skin description. Without a fitting description the earlier
// values stay, and users of them test SkinIndex first.
void TskSkinSpinEdit::LookUpSkinIndex() {
  TskSkinCustomControl::LookUpSkinIndex();
  auto* d = dynamic_cast<TskDataSkinSpinEditControl*>(Description());
  if (!d) return;
  FActiveSkinRect = d->ActiveSkinRect;
  FFontName = d->FontName;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
  FFontColor = d->FontColor;
  FActiveFontColor = d->ActiveFontColor;
  FDisabledFontColor = d->DisabledFontColor;
  CopyButtonLooks(*d, FSkinButton);
  FLeftEdge = d->LeftTopPoint.x;
  // The right edge is kept as a width, not a position: a skin 100 wide with its right point at 80
  // gives 20. DrawSkinImage passes both edge widths on for the active look.
  FRightEdge = WidthOfRect(d->SkinRect) - d->RightTopPoint.x;
}

// The order matters: the font is set before Layout, which measures its text height, and the height
// before Layout, which centres the edit in it. UpdateFontColour comes after SetInnerFont, which
// writes the normal colour even when the control is active or disabled.
void TskSkinSpinEdit::ApplySkinChange() {
  TskSkinCustomControl::ApplySkinChange();
  SetInnerFont();
  if (SkinIndex() != -1 && UseSkinSize && ResizeMode() != -1) SetHeight(HeightOfRect(Frame().SkinRect));
  Layout();
  UpdateFontColour();
  Invalidate();
}

void TskSkinSpinEdit::SetInnerFont() {
  if (!FEdit) return;
  TFont* font = FEdit->Font();
  if (SkinIndex() == -1) {
    font->Assign(DefaultFont());
  } else if (UseSkinFont) {
    font->SetName(FFontName);
    font->SetStyle(FFontStyle);
    font->SetHeight(FFontHeight);
    font->SetColor(FFontColor);
  } else {
    font->Assign(DefaultFont());
    font->SetColor(FFontColor);
  }
  // Set after the Assign calls above, which would overwrite it.
  font->SetCharset(SkinCharset(SkinData(), *DefaultFont()));
  FEdit->SetColor(SkinIndex() == -1 ? FDefaultColor : clWindow);
  // Skinned, the number lies on the skin's field, in the skin's font colour made for that field:
  // an edit of its own colour would hide the one or make the other unreadable (light on white).
  const bool transparent = SkinIndex() != -1;
  if (FEdit->TransparentMode() != transparent) FEdit->SetTransparentMode(transparent);
}

// Disabled wins over everything else, then a missing skin, then focus or pointer. Call it after
// each change of FEditing, FMouseOver or the enabled state, since none of them updates the colour
// itself.
void TskSkinSpinEdit::UpdateFontColour() {
  if (!FEdit) return;
  const bool skinned = SkinIndex() != -1;
  TColor colour;
  if (!Enabled())
    colour = skinned ? FDisabledFontColor : clGrayText;
  else if (!skinned)
    colour = DefaultFont()->Color();
  else
    colour = FEditing || FMouseOver ? FActiveFontColor : FFontColor;
  FEdit->Font()->SetColor(colour);
}

// While the skin's own font is shown the default font is not in use. Otherwise Layout has to
// follow, because the text height may have changed.
void TskSkinSpinEdit::DefaultFontChanged() {
  if (SkinIndex() != -1 && UseSkinFont) return;
  SetInnerFont();
  Layout();
}

void TskSkinSpinEdit::SetDefaultColor(TColor value) {
  FDefaultColor = value;
  if (SkinIndex() == -1 && FEdit) FEdit->SetColor(value);
}

void TskSkinSpinEdit::FitSkinGeometry(int32_t& W, int32_t& H) {
  if (UseSkinSize) {
    TskStepControl::FitSkinGeometry(W, H);
    return;
  }
  // The size asked for stays; only the right side and the client follow it.
  if (SkinIndex() != -1) FitWidthOnly(W);
}

// Places the two buttons and the edit. The edit is as high as one line of text and is centred in
// the field; its width is kept from going below zero when the control is very narrow.
void TskSkinSpinEdit::Layout() {
  if (!FEdit) return;
  const int32_t W = Width(), H = Height();
  const int32_t textHeight = std::max(0, FontTextHeight(FEdit->Font()));
  if (SkinIndex() == -1 || ResizeMode() == -1) {
    // At 120 by 20 the buttons are {103, 2, 118, 10} and {103, 10, 118, 18}, and the edit runs
    // from x = 2 to 101, which leaves two pixels before the buttons.
    Buttons().Rect[0] = {W - 17, 2, W - 2, H / 2};
    Buttons().Rect[1] = {W - 17, H / 2, W - 2, H - 2};
    FEdit->SetBounds(2, H / 2 - textHeight / 2, std::max(0, W - 21), textHeight);
    return;
  }
  const TskSkinFrame& f = Frame();
  // The growth over the skin's own width. Only parts beyond the right point move with it: with a
  // skin 100 wide, a control of 120 and the right point at 80, a button at 85 goes to 105, and one
  // at 5 stays.
  const int32_t D = W - WidthOfRect(f.SkinRect);
  for (int32_t i = 0; i < 2; ++i) {
    TRect r = FSkinButton[i][kNormal];
    if (r.left > f.RightTopPoint.x) OffsetRect(&r, D, 0);
    Buttons().Rect[i] = r;
  }
  TRect edit = f.ClientRect;
  edit.right += D;
  if (!UseSkinSize) {
    const int32_t E = H - HeightOfRect(f.SkinRect);
    edit.bottom += E;
    TRect& up = Buttons().Rect[0];
    TRect& down = Buttons().Rect[1];
    // A down button reaching at least as low as the up one is taken as stacked: the area of both
    // is grown and split in the middle. Buttons at 2..10 and 10..18 with E = 10 span 2..28 and
    // become 2..15 and 15..28.
    if (down.bottom >= up.bottom) {
      const TRect both{up.left, up.top, down.right, down.bottom + E};
      const int32_t middle = both.top + HeightOfRect(both) / 2;
      up = {both.left, both.top, both.right, middle};
      down = {both.left, middle, both.right, both.bottom};
    } else {
      up.bottom += E;
      down.bottom += E;
    }
  }
  FEdit->SetBounds(edit.left, edit.top + HeightOfRect(edit) / 2 - textHeight / 2, std::max(0, WidthOfRect(edit)),
                   textHeight);
}

void TskSkinSpinEdit::PaintEditGround(TObject*, HDC dc) { PaintSkinFaceUnder(*FEdit, dc); }

// The active look needs the focus or the pointer and a skin that has one; otherwise the normal
// look serves both states.
TRect TskSkinSpinEdit::StateRect() const {
  return (FEditing || FMouseOver) && !RectIsEmpty(FActiveSkinRect) ? FActiveSkinRect : Frame().SkinRect;
}

void TskSkinSpinEdit::DrawPlainImage(TBitmap& bitmap) {
  Layout();
  TCanvas* canvas = bitmap.Canvas();
  DrawPlainField(canvas, {0, 0, Width(), Height()}, FDefaultColor);
  for (int32_t i = 0; i < 2; ++i)
    DrawPlainStepButton(canvas, Buttons().Rect[i], Buttons().Hot[i], Buttons().Down[i], i == 0 ? kUp : kDown, false);
}

void TskSkinSpinEdit::DrawSkinImage(TBitmap& bitmap) {
  Layout();
  const TRect state = StateRect();
  if (UseSkinSize) {
    // The base draws the normal look; the active one is built here to the same width from its own
    // part of the picture.
    if (state == Frame().SkinRect) {
      TskSkinCustomControl::DrawSkinImage(bitmap);
    } else {
      TBitmap look;
      CreateHSkinImage(FLeftEdge, FRightEdge, look, *SkinPicture(), state, Width(), HeightOfRect(state),
                       Frame().StretchEffect);
      bitmap.Canvas()->Draw(0, 0, &look);
    }
    for (int32_t i = 0; i < 2; ++i)
      if (const TRect* look = StateLook(FSkinButton[i], Buttons().Hot[i], Buttons().Down[i]))
        CopyPiece(bitmap.Canvas(), Buttons().Rect[i], SkinPicture(), *look);
    return;
  }
  // At a free size the whole field is stretched, and both buttons are drawn plain over it in every
  // state, as their skin looks would not fit.
  TBitmap look;
  look.SetSize(Width(), Height());
  CreateStretchImage(look, *SkinPicture(), state, Frame().ClientRect, true);
  bitmap.Canvas()->Draw(0, 0, &look);
  for (int32_t i = 0; i < 2; ++i)
    DrawPlainStepButton(bitmap.Canvas(), Buttons().Rect[i], Buttons().Hot[i], Buttons().Down[i], i == 0 ? kUp : kDown,
                        false);
}

// Changes the value without the button click events, which StepUp and StepDown add for a real
// click, an arrow key or the wheel.
void TskSkinSpinEdit::StepButtonsRepeat(int32_t direction) {
  SetValue(direction == 2 ? FValue + FIncrement : FValue - FIncrement);
}

void TskSkinSpinEdit::StepButtonsClick(int32_t button) {
  if (button == 0)
    StepUp();
  else
    StepDown();
}

void TskSkinSpinEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_ENABLEDCHANGED:
      TskStepControl::Dispatch(message);
      UpdateFontColour();
      return;
    case CM_MOUSEENTER:
      TskStepControl::Dispatch(message);
      // The point lies outside both buttons, so a light left from before goes out through the
      // normal Leave path.
      Buttons().Track(*this, -1, -1);
      LookUpSkinIndex();
      if (!FEditing && SkinIndex() != -1) {
        if (!RectIsEmpty(FActiveSkinRect)) {
          FMouseOver = true;
          Invalidate();
        }
        UpdateFontColour();
      }
      return;
    case CM_MOUSELEAVE: {
      TskStepControl::Dispatch(message);
      POINT p;
      GetCursorPos(&p);
      // Moving onto the inner edit also makes this window report a leave, although the pointer is
      // still within the control. The window under the cursor tells the two apart, so the active
      // look does not flicker off.
      const bool overEdit = FEdit->HandleAllocated() && WindowFromPoint(p) == FEdit->Handle();
      LookUpSkinIndex();
      if (!overEdit && !FEditing && SkinIndex() != -1) {
        FMouseOver = false;
        Invalidate();
        UpdateFontColour();
      }
      return;
    }
    default:
      TskStepControl::Dispatch(message);
  }
  // The focus belongs to the number field.
  if (message.Msg == WM_SETFOCUS && FEdit->CanFocus()) FEdit->SetFocus();
}

void TskSkinSpinEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Buttons().Track(*this, x, y);
  if (Buttons().HotIndex != -1) Buttons().Press(*this, Buttons().HotIndex);
  TskStepControl::MouseDown(button, shift, x, y);
}

void TskSkinSpinEdit::MouseMove(TShiftState shift, int x, int y) {
  TskStepControl::MouseMove(shift, x, y);
  Buttons().Track(*this, x, y);
}

// The edit is a window of its own, so its enter and leave are reported separately and keep
// FMouseOver here. While editing, the active look is already shown and no repaint is needed.
void TskSkinSpinEdit::EditMouseEnter(TObject*) {
  FMouseOver = true;
  LookUpSkinIndex();
  if (FEditing || SkinIndex() == -1) return;
  if (!RectIsEmpty(FActiveSkinRect)) Invalidate();
  UpdateFontColour();
}

void TskSkinSpinEdit::EditMouseLeave(TObject*) {
  FMouseOver = false;
  LookUpSkinIndex();
  if (FEditing || SkinIndex() == -1) return;
  if (!RectIsEmpty(FActiveSkinRect)) Invalidate();
  UpdateFontColour();
}

// Passed on with this control as the sender instead of the inner edit. The key goes by reference,
// so a handler can change or clear it.
void TskSkinSpinEdit::EditKeyDown(TObject*, WORD& key, TShiftState shift) {
  if (OnEditKeyDown) OnEditKeyDown(this, key, shift);
}

void TskSkinSpinEdit::EditKeyUp(TObject*, WORD& key, TShiftState shift) {
  if (OnEditKeyUp) OnEditKeyUp(this, key, shift);
}

void TskSkinSpinEdit::EditKeyPress(TObject*, char& key) {
  if (OnEditKeyPress) OnEditKeyPress(this, key);
}

// The outside handler runs before FEditing is set, so during OnEditEnter the control is still in
// its former look; EditExit keeps the same order.
void TskSkinSpinEdit::EditEnter(TObject*) {
  if (OnEditEnter) OnEditEnter(this);
  FEditing = true;
  LookUpSkinIndex();
  if (SkinIndex() == -1) return;
  if (!RectIsEmpty(FActiveSkinRect)) Invalidate();
  UpdateFontColour();
}

// Rewriting the text at the end also replaces unfinished input: an empty field or a lone "-" turns
// back into the last good value.
void TskSkinSpinEdit::EditExit(TObject*) {
  if (OnEditExit) OnEditExit(this);
  FEditing = false;
  LookUpSkinIndex();
  if (SkinIndex() != -1) {
    if (!RectIsEmpty(FActiveSkinRect)) Invalidate();
    UpdateFontColour();
  }
  // A number left out of range while typing shows clamped.
  WriteEditText(FValue);
}

// Equal bounds mean no limit, whatever they are: 0 and 0 let every number pass, and so do 5 and 5.
// With 0 and 10, 12 becomes 10.
double TskSkinSpinEdit::Clamp(double x) const {
  if (FMaxValue == FMinValue) return x;
  return x < FMinValue ? FMinValue : x > FMaxValue ? FMaxValue : x;
}

std::string TskSkinSpinEdit::FormatValue(double x) const {
  if (FValueType == vtFloat) return FloatToStrF(x, ffFixed, 15, FDecimal);
  return IntToStr(Round(x));
}

// Setting the text makes the edit report a change, which EditChange would take for typing; FBusy
// stops that. The old flag is put back instead of false, so a call from inside OnChange does not
// lift the outer lock.
void TskSkinSpinEdit::WriteEditText(double x) {
  const bool busy = FBusy;
  FBusy = true;
  FEdit->SetText(FormatValue(x));
  FBusy = busy;
}

// Clamps, shows and reports the value, in that order, so an OnChange handler finds number and text
// in agreement. OnChange is called even if the value is the same as before.
void TskSkinSpinEdit::SetValue(double value) {
  FValue = Clamp(value);
  // Inside OnChange only the text follows, so a handler setting the value does not recurse.
  const bool nested = FBusy;
  WriteEditText(FValue);
  if (!nested) Change();
}

// Holds FBusy during the handler: a SetValue made there stores and shows its number without a
// second OnChange, and EditChange ignores the new text.
void TskSkinSpinEdit::Change() {
  const bool busy = FBusy;
  FBusy = true;
  if (OnChange) OnChange(this);
  FBusy = busy;
}

// A value below the new minimum goes through SetValue, so the text and OnChange follow, unlike
// SetMin of the up-down control.
void TskSkinSpinEdit::SetMinValue(double value) {
  FMinValue = value;
  if (FValue < value) SetValue(value);
}

void TskSkinSpinEdit::SetMaxValue(double value) {
  FMaxValue = value;
  if (FValue > value) SetValue(value);
}

void TskSkinSpinEdit::SetValueType(TskValueType value) {
  if (value == FValueType) return;
  FValueType = value;
  FEdit->Float = value == vtFloat;
  if (value == vtInteger) {
    // Whole numbers need a whole step: 0.25 rounds to 0, which would make the buttons do nothing,
    // so it becomes 1.
    FIncrement = static_cast<double>(Round(FIncrement));
    if (FIncrement == 0) FIncrement = 1;
  }
}

bool TskSkinSpinEdit::EditorEnabled() const { return FEdit->EditorEnabled; }

void TskSkinSpinEdit::SetEditorEnabled(bool value) { FEdit->EditorEnabled = value; }

int32_t TskSkinSpinEdit::MaxLength() const { return FEdit->MaxLength(); }

void TskSkinSpinEdit::SetMaxLength(int32_t value) { FEdit->SetMaxLength(value); }

// The raw text, which can differ from the value while the user is typing, for example "-" or a
// number still below the minimum.
std::string TskSkinSpinEdit::EditText() const { return FEdit->Text(); }

void TskSkinSpinEdit::InnerUp(TObject*) { StepUp(); }

void TskSkinSpinEdit::InnerDown(TObject*) { StepDown(); }

// The click event comes after the value has been set, and also when the value was already at its
// limit.
void TskSkinSpinEdit::StepUp() {
  SetValue(FValue + FIncrement);
  if (OnUpButtonClick) OnUpButtonClick(this);
}

void TskSkinSpinEdit::StepDown() {
  SetValue(FValue - FIncrement);
  if (OnDownButtonClick) OnDownButtonClick(this);
}

// Checks the form only: digits, a minus in front, and for floats one separator that is not the
// first character. "-5" passes, "5-" and an empty text do not; range and conversion are left to
// EditChange.
bool TskSkinSpinEdit::IsValidNumberText(const std::string& text) const {
  if (text.empty() || text == "-") return false;
  bool separatorSeen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '-' && i == 0) continue;
    if (c == DecimalSeparator && FValueType == vtFloat && i > 0 && !separatorSeen) {
      separatorSeen = true;
      continue;
    }
    return false;
  }
  return true;
}

// Takes over a number while it is being typed. Text that is no number yet leaves FValue alone, and
// OnChange is called only if the clamped number differs from the present one.
void TskSkinSpinEdit::EditChange(TObject*) {
  if (FBusy) return;
  const std::string text = FEdit->Text();
  if (!IsValidNumberText(text)) return;
  double typed;
  if (FValueType == vtFloat) {
    // "-" before the separator is no number: the value keeps its last good state.
    if (!TryStrToFloat(text, typed)) return;
  } else {
    int32_t whole;
    // Beyond the 32-bit range: no number either.
    if (!TryStrToInt(text, whole)) return;
    typed = static_cast<double>(whole);
  }
  const double k = Clamp(typed);
  // With a range of 10 to 100, typing "5" makes the value 10 but leaves the text, because "50" may
  // still follow.
  if (k != FValue) {
    FValue = k;
    Change();
  }
  // A typed number that cannot come into range by typing further is shown clamped at once.
  const bool belowNegativeMin = k < 0 && typed < 0 && k > typed;
  // More digits only move a number further from zero, so 150 with a maximum of 100 is rewritten at
  // once, as is -60 with a minimum of -50. With a range of -200 to -100, -60 is left, since it can
  // still grow to -120.
  const bool aboveMax = (k >= 0 || typed >= 0) && k < typed;
  // A sign that the range does not contain cannot be mended by more digits: -1 with a minimum of 5
  // is replaced at once.
  const bool signOutOfRange = (FMinValue > 0 && typed < 0) || (FMaxValue < 0 && typed > 0);
  if (belowNegativeMin || aboveMax || signOutOfRange) WriteEditText(FValueType == vtFloat ? k : FValue);
}

const TPropertyTable& TskSkinSpinEdit::StaticProperties() {
  using C = TskSkinSpinEdit;
  // MinValue and MaxValue share the same default, which Clamp reads as no limit. The entries with
  // setters run the same code as a program's own calls, so changing Value through the table also
  // updates the text and calls OnChange.
  static const TPropertyTable table =
      TPropertyTable(&TskSkinCustomControl::StaticProperties())
          .Integer<C>("DefaultColor", &C::DefaultColor, &C::SetDefaultColor, clWindow)
          .Boolean<C>("UseSkinSize", &C::UseSkinSize, &C::UseSkinSize, true)
          .Enum<C>(
              "ValueType", &C::ValueType, [](C& c, int v) { c.SetValueType(static_cast<TskValueType>(v)); },
              {"vtInteger", "vtFloat"}, vtInteger)
          .Integer<C>("Decimal", &C::Decimal, &C::SetDecimal, 2)
          .Float<C>("MinValue", &C::MinValue, &C::SetMinValue, 0.0)
          .Float<C>("MaxValue", &C::MaxValue, &C::SetMaxValue, 0.0)
          .Float<C>("Increment", &C::Increment, &C::SetIncrement, 1.0)
          .Float<C>("Value", &C::Value, &C::SetValue, 0.0)
          .Boolean<C>("EditorEnabled", &C::EditorEnabled, &C::SetEditorEnabled, true)
          .Integer<C>("MaxLength", &C::MaxLength, &C::SetMaxLength, 0)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnEditKeyDown", &C::OnEditKeyDown)
          .Event<C>("OnEditKeyPress", &C::OnEditKeyPress)
          .Event<C>("OnEditKeyUp", &C::OnEditKeyUp)
          .Event<C>("OnEditEnter", &C::OnEditEnter)
          .Event<C>("OnEditExit", &C::OnEditExit)
          .Event<C>("OnUpButtonClick", &C::OnUpButtonClick)
          .Event<C>("OnDownButtonClick", &C::OnDownButtonClick);
  return table;
}

void RegisterSkinBoxCtrlsClasses() {
  RegisterClasses<TskSkinUpDown, TskSkinSpinEdit, TskSkinListBox, TskSkinComboBox>();
}
