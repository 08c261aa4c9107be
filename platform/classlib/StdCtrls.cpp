/*
 * Wraps the window classes BUTTON, STATIC, SCROLLBAR, EDIT, LISTBOX and COMBOBOX as controls, and
 * adds a label that paints itself. CreateParams turns fields into window styles, CreateWnd sends
 * the settings that styles cannot carry, and DestroyWnd saves what would be lost with the window,
 * such as list items, so that a changed style can be had by recreating it. Many setters therefore
 * store a field and send a message only if a window exists. User input returns through Dispatch as
 * notifications, which bring the fields up to date before events are raised.
 */
#include "platform/classlib/StdCtrls.h"

#include <algorithm>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/ScopeExit.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/StdControls.h"

namespace {

// A command message carries its notification code in the high word of WParam.
bool IsClicked(const TMessage& message) { return HIWORD(message.WParam) == BN_CLICKED; }

// Alt and the marked letter of `caption` focus `target`, as labels hand their letter on.
bool FocusByAccel(TMessage& message, const TControl& owner, bool showAccelChar, TWinControl* target) {
  // Without showAccelChar an & is plain text and marks no letter. When the letter is not taken,
  // message.Result is left untouched.
  if (!target || !showAccelChar || !owner.Enabled() || !owner.IsAccel(static_cast<char>(message.WParam))) return false;
  if (!target->CanFocus()) return false;
  target->SetFocus();
  message.Result = 1;
  return true;
}

}  // namespace

// ---- TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  // The window tells of a click (BN_CLICKED); the mouse alone does not make one.
  ControlStyle &= ~csClickEvents;
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  SetColor(clBtnFace);
}

TButton::~TButton() = default;

void TButton::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  // This sets the look of a new window; SetDefault changes an existing one with BM_SETSTYLE, which
  // needs no recreation.
  params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool v) {
  FDefault = v;
  if (HandleAllocated()) SendMessage(FHandle, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // The form's modal result is set before the inherited Click, so code run by the click sees it
  // and can still change it.
  if (TCustomForm* form = GetParentForm(); form && FModalResult != mrNone) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

// Tells whether Enter presses this button: it does on the focused button, and on the default
// button while the focus is on something other than a TButton. With the focus on Cancel, Enter
// therefore presses Cancel and not a default OK.
bool TButton::Active() const {
  if (Focused()) return true;
  return FDefault && !dynamic_cast<TButton*>(FindControl(GetFocus()));
}

void TButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      if (IsClicked(message)) Click();
      return;
    case CM_DIALOGKEY:
      // Enter depends on Active, whereas Esc goes to a button with FCancel wherever the focus is.
      // A button that cannot take the focus answers neither key.
      if (((message.WParam == VK_RETURN && Active()) || (message.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
        Click();
        message.Result = 1;
      }
      return;
    case CM_DIALOGCHAR:
      // The marked letter clicks the button without moving the focus to it, unlike check boxes and
      // radio buttons, which take the focus first.
      if (IsAccel(static_cast<char>(message.WParam)) && CanFocus()) {
        Click();
        message.Result = 1;
      }
      return;
    default:
      TWinControl::Dispatch(message);
  }
}

// ---- TButtonControl, TCheckBox, TRadioButton

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  // As with TButton, the mouse alone makes no click. Here Click is raised by the change of state,
  // so one press gives one click.
  ControlStyle &= ~csClickEvents;
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
  SetParentColor(true);
}

// A grayed check box counts as not checked.
bool TButtonControl::Checked() const { return FState == cbChecked; }

// The alignment is a window style, so a change needs a new window; CreateWnd then sends the check
// mark again.
void TButtonControl::SetAlignment(TLeftRight v) { SetAndRecreate(FAlignment, v); }

void TButtonControl::SetWordWrap(bool v) { SetAndRecreate(FWordWrap, v); }

void TButtonControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  // BS_LEFTTEXT puts the caption to the left of the box or circle; without it the caption stands
  // on the right.
  if (FAlignment == taLeftJustify) params.Style |= BS_LEFTTEXT;
  if (FWordWrap) params.Style |= BS_MULTILINE;
}

void TButtonControl::CreateWnd() {
  TWinControl::CreateWnd();
  // A new window starts unchecked, so the state is sent to it. FState is passed as it is, which
  // requires the enum values to equal BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE (0, 1 and
  // 2).
  SendMessage(FHandle, BM_SETCHECK, FState, 0);
}

void TButtonControl::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGCHAR) {
    if (IsAccel(static_cast<char>(message.WParam)) && CanFocus()) {
      SetFocus();
      // Sends the control the same notification as a mouse click, so keyboard and mouse share the
      // CN_COMMAND branches of TCheckBox and TRadioButton. BN_CLICKED has to be in the high word,
      // where IsClicked looks for it.
      Perform(CN_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<intptr_t>(FHandle));
      message.Result = 1;
    }
    return;
  }
  TWinControl::Dispatch(message);
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {}

void TCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  // BS_3STATE, unlike BS_AUTO3STATE, leaves the mark alone when clicked. Toggle chooses the next
  // state and SetState sends it, which keeps FState and the window in step.
  params.Style |= BS_3STATE;
}

void TCheckBox::SetState(TCheckBoxState state) {
  // Setting the present state again does nothing, so it raises no click. A real change raises
  // Click even when it comes from code, except while form data loads or ClicksDisabled is set.
  if (state == FState) return;
  FState = state;
  if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, state, 0);
  if (!ComponentState().Contains(csLoading) && !ClicksDisabled) Click();
}

void TCheckBox::Toggle() {
  // The order is unchecked, grayed, checked, unchecked with FAllowGrayed, and without it just
  // unchecked and checked. A grayed box moves on to checked even if FAllowGrayed has been switched
  // off since.
  switch (FState) {
    case cbUnchecked:
      SetState(FAllowGrayed ? cbGrayed : cbChecked);
      break;
    case cbChecked:
      SetState(cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbChecked);
      break;
  }
}

void TCheckBox::Dispatch(TMessage& message) {
  if (message.Msg == CN_COMMAND) {
    // Toggle ends in SetState, which raises the click, so Click must not be called here as well.
    if (IsClicked(message)) Toggle();
    return;
  }
  TButtonControl::Dispatch(message);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  // BS_RADIOBUTTON does not check itself or clear its neighbours as BS_AUTORADIOBUTTON would;
  // SetChecked does both.
  params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::SetChecked(bool value) {
  if (value == Checked()) return;
  FState = value ? cbChecked : cbUnchecked;
  if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, FState, 0);
  // Switching off ends here. The calls to the siblings below therefore go no deeper and raise no
  // click; just the button switched on raises one, after the others are off.
  if (!value) return;
  // The radio buttons on one parent form one group.
  for (int32_t i = 0; FParent && i < FParent->ControlCount(); ++i)
    if (auto* sibling = dynamic_cast<TRadioButton*>(FParent->Controls(i)); sibling && sibling != this)
      sibling->SetChecked(false);
  if (!ComponentState().Contains(csLoading) && !ClicksDisabled) Click();
}

void TRadioButton::Dispatch(TMessage& message) {
  if (message.Msg == CN_COMMAND) {
    // Clicking a button that is already checked changes nothing and so raises no click.
    if (IsClicked(message)) SetChecked(true);
    return;
  }
  TButtonControl::Dispatch(message);
}

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 105);
  SetParentColor(true);
}

void TGroupBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  // WS_CLIPCHILDREN keeps the frame's painting from drawing over the controls inside the box.
  params.Style |= static_cast<DWORD>(BS_GROUPBOX) | WS_CLIPCHILDREN;
}

void TGroupBox::AdjustClientRect(TRect& rect) {
  // Measures the caption's height on a bitmap, which needs no window. The client area starts below
  // the caption and is 2 pixels smaller on each side: with a text height of 13, a box of 185 by
  // 105 leaves the area from (2, 15) to (183, 103).
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Font());
  rect.top += measure.Canvas()->TextHeight("0");
  InflateRect(&rect, -2, -2);
}

// ---- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
  SetParentColor(true);
}

void TCustomLabel::SetFocusControl(TWinControl* control) { SetReference(FFocusControl, control); }

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // Forgets the control when it is removed, as the marked letter would otherwise focus an object
  // that no longer exists.
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetAlignment(TAlignment v) {
  FAlignment = v;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
  FLayout = v;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  FWordWrap = v;
  // Wrapping changes the size the text needs, so the label is measured again. Alignment and layout
  // just move the text within the label, and their setters only repaint.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  FTransparent = v;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  FShowAccelChar = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
  TGraphicControl::SetAutoSize(value);
  AdjustBounds();
}

void TCustomLabel::Loaded() {
  // The inherited call comes first, because AdjustBounds does nothing while csLoading is set. The
  // label is then measured once, with its caption, font and wrapping all in place.
  TGraphicControl::Loaded();
  AdjustBounds();
}

UINT TCustomLabel::TextFormat() const {
  // Measuring and drawing share these flags, so the text breaks at the same places in both. Left
  // alignment is what remains when neither DT_RIGHT nor DT_CENTER is set, and DT_NOPREFIX makes an
  // & show as itself.
  UINT format = DT_EXPANDTABS;
  if (FAlignment == taRightJustify) format |= DT_RIGHT;
  if (FAlignment == taCenter) format |= DT_CENTER;
  if (FWordWrap) format |= DT_WORDBREAK;
  if (!FShowAccelChar) format |= DT_NOPREFIX;
  return format;
}

void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
  std::string text = GetLabelText();
  // An empty caption, or one ending in a lone mark, still has the height of a line.
  if (text.empty() || (FShowAccelChar && text.back() == '&')) text += ' ';
  HDC dc = Canvas()->Handle();
  // Disabled text is drawn twice for an engraved look: first in the highlight colour one pixel to
  // the right and down, then in the shadow colour on top. A mere measurement skips this, as it
  // must change just the caller's rectangle.
  if (!(flags & DT_CALCRECT) && !Enabled()) {
    TRect shadow = rect;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text.c_str(), -1, &shadow, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  }
  DrawText(dc, text.c_str(), -1, &rect, flags);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // From here on the text must leave its background alone, or it would paint boxes over a
  // transparent label.
  c->Brush()->SetStyle(bsClear);
  SetBkMode(c->Handle(), TRANSPARENT);
  SetTextColor(c->Handle(), ColorToRGB(Font()->Color()));
  if (FLayout != tlTop) {
    TRect measured = r;
    // DT_CALCRECT draws nothing but sets the bottom of the copy to the text's height. With a label
    // 17 high and text 13 high, 4 pixels are spare: the text moves down by 4 for tlBottom and by 2
    // for the centre.
    DoDrawText(measured, TextFormat() | DT_CALCRECT);
    int32_t spare = r.bottom - measured.bottom;
    r.top += FLayout == tlBottom ? spare : spare / 2;
  }
  DoDrawText(r, TextFormat());
}

void TCustomLabel::AdjustBounds() {
  // While loading, the caption, font or wrapping may still be to come; Loaded calls this again.
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  // The label's own canvas measures on a memory DC, so that DoDrawText sees the font it draws with.
  TBitmap measure;
  HDC dc = measure.Canvas()->Handle();
  TCanvas* c = Canvas();
  // Outside painting the label's canvas has no context, so it borrows the bitmap's. It must give
  // it back before measure is destroyed at the end of this method.
  bool borrowed = !c->HandleAllocated();
  if (borrowed) c->SetHandle(dc);
  c->Font()->Assign(Font());
  // With word wrap the text is broken to the kept width and the height follows. Otherwise the
  // width starts at 0 and grows to the longest line.
  TRect r = Rect(0, 0, FWordWrap ? FWrapWidth : 0, 0);
  DoDrawText(r, TextFormat() | DT_CALCRECT);
  if (borrowed) c->SetHandle(nullptr);
  // A right-aligned label grows to the left.
  int32_t left = FAlignment == taRightJustify && !FWordWrap ? Left() + Width() - r.right : Left();
  // Tells SetBounds that this width comes from measuring. The scope exit clears the mark even if
  // SetBounds raises.
  FAdjusting = true;
  TScopeExit adjusted([this] { FAdjusting = false; });
  // For a right-aligned label at left 100 with width 65 whose text now needs 40, left becomes 125
  // and the right edge stays at 165.
  SetBounds(left, Top(), r.right, r.bottom);
}

void TCustomLabel::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Remembers the width set from outside as the one to wrap to. If a measured width were kept too,
  // a short caption could narrow the label and later captions would wrap to that narrow width.
  if (!FAdjusting) FWrapWidth = width;
  TGraphicControl::SetBounds(left, top, width, height);
}

void TCustomLabel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_DIALOGCHAR:
      FocusByAccel(message, *this, FShowAccelChar, FFocusControl);
      // The outcome is in message.Result, so the return value is not needed, and the letter is not
      // handed to the inherited Dispatch.
      return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The inherited handling runs first, so that the measurement sees the new caption or font.
      TGraphicControl::Dispatch(message);
      AdjustBounds();
      return;
    default:
      TGraphicControl::Dispatch(message);
  }
}

// ---- TStaticText

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

void TStaticText::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "STATIC");
  // All these settings are window styles, so their setters recreate the window where those of
  // TCustomLabel repaint. No style is added for left alignment, the normal case for a STATIC
  // window.
  if (FAlignment == taCenter) params.Style |= SS_CENTER;
  if (FAlignment == taRightJustify) params.Style |= SS_RIGHT;
  if (!FShowAccelChar) params.Style |= SS_NOPREFIX;
  if (FBorderStyle == sbsSingle) params.Style |= WS_BORDER;
  if (FBorderStyle == sbsSunken) params.Style |= SS_SUNKEN;
}

void TStaticText::SetAlignment(TAlignment v) { SetAndRecreate(FAlignment, v); }

void TStaticText::SetBorderStyle(TStaticBorderStyle v) { SetAndRecreate(FBorderStyle, v); }

void TStaticText::SetShowAccelChar(bool v) { SetAndRecreate(FShowAccelChar, v); }

void TStaticText::SetFocusControl(TWinControl* control) { SetReference(FFocusControl, control); }

void TStaticText::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // As in TCustomLabel, a removed control must not be kept as the target of the marked letter.
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TStaticText::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGCHAR) {
    FocusByAccel(message, *this, FShowAccelChar, FFocusControl);
    return;
  }
  TWinControl::Dispatch(message);
}

// ---- Published properties

const TPropertyTable& TButton::StaticProperties() {
  using C = TButton;
  // The table is built on the first call and shared from then on. It starts from the parent's
  // table, so the inherited properties need no repeating here. The last argument of a property is
  // its default, which should match the value a new control starts with.
  static const TPropertyTable table = TPropertyTable(&TWinControl::StaticProperties())
                                          .Boolean<C>("Cancel", &C::Cancel, &C::SetCancel, false)
                                          .Boolean<C>("Default", &C::Default, &C::SetDefault, false)
                                          .Integer<C>("ModalResult", &C::ModalResult, &C::SetModalResult, 0);
  return table;
}

const TPropertyTable& TButtonControl::StaticProperties() {
  using C = TButtonControl;
  // The names of an enum property stand in the order of the enum's values, since the setter casts
  // the number straight back: "taRightJustify" in second place is 1. Reordering either side would
  // change what stored data means.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TLeftRight>(v)); },
              {"taLeftJustify", "taRightJustify"}, taRightJustify)
          .Boolean<C>("Checked", &C::Checked, &C::SetChecked, false)
          .Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
  return table;
}

const TPropertyTable& TCheckBox::StaticProperties() {
  using C = TCheckBox;
  static const TPropertyTable table =
      TPropertyTable(&TButtonControl::StaticProperties())
          .Boolean<C>("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false)
          .Enum<C>(
              "State", &C::State, [](C& c, int v) { c.SetState(static_cast<TCheckBoxState>(v)); },
              {"cbUnchecked", "cbChecked", "cbGrayed"}, cbUnchecked);
  return table;
}

// Adds no properties of its own, so the parent's table serves as it is.
const TPropertyTable& TRadioButton::StaticProperties() { return TButtonControl::StaticProperties(); }

const TPropertyTable& TCustomLabel::StaticProperties() {
  using C = TCustomLabel;
  static const TPropertyTable table =
      TPropertyTable(&TGraphicControl::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .Reference<C, TWinControl>("FocusControl", &C::FocusControl, &C::SetFocusControl)
          .Enum<C>(
              "Layout", &C::Layout, [](C& c, int v) { c.SetLayout(static_cast<TTextLayout>(v)); },
              {"tlTop", "tlCenter", "tlBottom"}, tlTop)
          .Boolean<C>("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, true)
          .Boolean<C>("Transparent", &C::Transparent, &C::SetTransparent, false)
          .Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
  return table;
}

const TPropertyTable& TScrollBar::StaticProperties() {
  using C = TScrollBar;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "Kind", &C::Kind, [](C& c, int v) { c.SetKind(static_cast<TScrollBarKind>(v)); },
              {"sbHorizontal", "sbVertical"}, sbHorizontal)
          .Integer<C>("LargeChange", &C::LargeChange, &C::SetLargeChange, 1)
          .Integer<C>("Max", &C::Max, &C::SetMax, 100)
          .Integer<C>("Min", &C::Min, &C::SetMin, 0)
          .Integer<C>("PageSize", &C::PageSize, &C::SetPageSize, 0)
          .Integer<C>("Position", &C::Position, &C::SetPosition, 0)
          .Integer<C>("SmallChange", &C::SmallChange, &C::SetSmallChange, 1)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnScroll", &C::OnScroll);
  return table;
}

const TPropertyTable& TStaticText::StaticProperties() {
  using C = TStaticText;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TStaticBorderStyle>(v)); },
              {"sbsNone", "sbsSingle", "sbsSunken"}, sbsNone)
          .Reference<C, TWinControl>("FocusControl", &C::FocusControl, &C::SetFocusControl)
          .Boolean<C>("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, true);
  return table;
}

// ---- TScrollBar

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner), TRangePosition(0, 100) {
  SetTabStop(true);
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

void TScrollBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "SCROLLBAR");
  if (FKind == sbVertical) params.Style |= SBS_VERT;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateBar();
}

// With a page size the thumb covers a page, so its position stops short of Max: for Max 100 and
// PageSize 10 the last position is 91, where the page shows 91 to 100. Page sizes 0 and 1 both
// allow 100. A page larger than the range leaves Min as the one position.
int32_t TScrollBar::LastPosition() const { return std::max(FMin, FMax - std::max(FPageSize - 1, 0)); }

void TScrollBar::UpdateBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO info;
  // Range, page and position are sent together, so the window does not adjust the position against
  // an outdated range.
  info.fMask = SIF_ALL;
  info.nMin = FMin;
  info.nMax = FMax;
  info.nPage = static_cast<UINT>(FPageSize);
  info.nPos = FPosition;
  SetScrollInfo(FHandle, SB_CTL, &info, TRUE);
}

void TScrollBar::SetKind(TScrollBarKind v) { SetOrientationAndTurn(FKind, v); }

void TScrollBar::SetMin(int32_t v) {
  FMin = v;
  // Min and Max push each other along to keep the range in order: setting Min to 150 with Max at
  // 100 raises Max to 150 too.
  FMax = std::max(FMax, v);
  SetPosition(FPosition);
  // Needed besides SetPosition, which returns without telling the window when the position has not
  // changed.
  UpdateBar();
}

void TScrollBar::SetMax(int32_t v) {
  FMax = v;
  FMin = std::min(FMin, v);
  SetPosition(FPosition);
  UpdateBar();
}

void TScrollBar::SetPageSize(int32_t v) {
  FPageSize = std::max(0, v);
  SetPosition(FPosition);
  UpdateBar();
}

void TScrollBar::SetPosition(int32_t v) {
  // While form data loads the value is kept as given, because Min, Max or PageSize may still
  // change and clamping now would depend on the order in which they arrive.
  if (!ComponentState().Contains(csLoading)) v = std::clamp(v, FMin, LastPosition());
  if (v == FPosition) return;
  FPosition = v;
  UpdateBar();
  // The field and the window are up to date before the event, so a handler reads the new position.
  // Loading a form raises no OnChange.
  if (OnChange && !ComponentState().Contains(csLoading)) OnChange(this);
}

void TScrollBar::Dispatch(TMessage& message) {
  if (message.Msg != CN_HSCROLL && message.Msg != CN_VSCROLL) {
    TWinControl::Dispatch(message);
    return;
  }
  auto code = static_cast<TScrollCode>(LOWORD(message.WParam));
  // Starts at the present position, so a scroll code that sets no target leaves the bar where it
  // is.
  int32_t pos = FPosition;
  ScrollRequestTarget(code, FPosition, {FSmallChange, FLargeChange, ScrollTrackPosition(FHandle, SB_CTL), FMin, FMax},
                      pos);
  pos = std::clamp(pos, FMin, LastPosition());
  // OnScroll comes before the move and for each scroll message; OnChange follows from SetPosition
  // only when the position really changes.
  if (OnScroll) OnScroll(this, code, pos);
  SetPosition(pos);
  message.Result = 0;
}

// ---- Text fields

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  // Replaces the inherited flags instead of adding to them, so a flag wanted from the base class
  // must be named here.
  ControlStyle = csClickEvents | csSetCaption | csDoubleClicks | csFixedHeight;
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

// Goes through Handle() and not FHandle. Setters that can do without a window check
// HandleAllocated before calling it.
LRESULT TCustomEdit::Send(UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessage(Handle(), msg, wParam, lParam); }

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "EDIT");
  // The window scrolls by itself as the caret moves. TCustomMemo removes ES_AUTOHSCROLL again when
  // it wraps words.
  params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  if (!FHideSelection) params.Style |= ES_NOHIDESEL;
  if (FReadOnly) params.Style |= ES_READONLY;
  if (FPasswordChar) params.Style |= ES_PASSWORD;
  if (FCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // These settings belong to the window and are lost with it, so each new window gets them again.
  // FModified is what DestroyWnd read from the window before, which lets a recreated field keep
  // its mark.
  SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  // The cast to uint8_t keeps a character above 127 from becoming negative where char is signed:
  // 0xB7 is sent as 183 and not as -73.
  SendMessage(FHandle, EM_SETPASSWORDCHAR, static_cast<uint8_t>(FPasswordChar), 0);
  SendMessage(FHandle, EM_SETMODIFY, FModified, 0);
}

void TCustomEdit::DestroyWnd() {
  // Must be asked before the inherited call, while the window still exists.
  FModified = SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
  TWinControl::DestroyWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) { SetAndRecreate(FBorderStyle, v); }

void TCustomEdit::SetCharCase(TEditCharCase v) {
  if (v == FCharCase) return;
  FCharCase = v;
  // The edit styles convert what is typed, so text already there is converted here. The window is
  // then recreated to take the new style.
  if (v == ecUpperCase) SetText(UpperCase(Text()));
  if (v == ecLowerCase) SetText(LowerCase(Text()));
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool v) { SetAndRecreate(FHideSelection, v); }

void TCustomEdit::SetMaxLength(int32_t v) {
  FMaxLength = std::max(0, v);
  if (HandleAllocated()) Send(EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength));
}

void TCustomEdit::SetPasswordChar(char v) {
  if (v == FPasswordChar) return;
  FPasswordChar = v;
  if (HandleAllocated()) {
    Send(EM_SETPASSWORDCHAR, static_cast<uint8_t>(v));
    // The text shows differently with another password character, so it has to be painted again.
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool v) {
  FReadOnly = v;
  if (HandleAllocated()) Send(EM_SETREADONLY, v);
}

// The window keeps the mark while it exists, as typing sets it there; FModified stands in when
// there is no window.
bool TCustomEdit::Modified() { return HandleAllocated() ? Send(EM_GETMODIFY) != 0 : FModified; }

void TCustomEdit::SetModified(bool v) {
  FModified = v;
  if (HandleAllocated()) Send(EM_SETMODIFY, v);
}

int32_t TCustomEdit::SelStart() {
  DWORD start = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<int32_t>(start);
}

// Start and end are the same, so this places the caret and ends any selection.
void TCustomEdit::SetSelStart(int32_t v) { Send(EM_SETSEL, static_cast<WPARAM>(v), v); }

int32_t TCustomEdit::SelLength() {
  DWORD start = 0, end = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int32_t>(end - start);
}

void TCustomEdit::SetSelLength(int32_t v) {
  // Keeps the start and moves the end: with the selection starting at 3, a length of 4 selects
  // positions 3 to 7. The caret is then scrolled into view.
  int32_t start = SelStart();
  Send(EM_SETSEL, static_cast<WPARAM>(start), start + v);
  Send(EM_SCROLLCARET);
}

std::string TCustomEdit::SelText() {
  // Positions in the selection count characters while the text is UTF-8, so it is decoded before
  // cutting. In "äbc" a selection at 1 of length 1 is "b", whereas byte 1 lies inside the "ä".
  // Start and length are limited to the text's size.
  std::vector<char32_t> chars = DecodeText(Text().c_str(), -1).Chars;
  auto start = std::min<size_t>(static_cast<size_t>(SelStart()), chars.size());
  auto length = std::min<size_t>(static_cast<size_t>(SelLength()), chars.size() - start);
  return EncodeUtf8(std::span<const char32_t>(chars.data() + start, length));
}

void TCustomEdit::SetSelText(const std::string& text) {
  // The 0 means that the replacement cannot be undone.
  Send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomEdit::SelectAll() { Send(EM_SETSEL, 0, -1); }
void TCustomEdit::ClearSelection() { Send(WM_CLEAR); }
void TCustomEdit::CopyToClipboard() { Send(WM_COPY); }
void TCustomEdit::CutToClipboard() { Send(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Send(WM_PASTE); }
bool TCustomEdit::CanUndo() { return Send(EM_CANUNDO) != 0; }
void TCustomEdit::Undo() { Send(WM_UNDO); }
void TCustomEdit::ClearUndo() { Send(EM_EMPTYUNDOBUFFER); }
void TCustomEdit::Clear() { SetText(""); }

void TCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      // Changes made while the window is being created come from setting it up, not from the user,
      // and must not raise OnChange.
      if (HIWORD(message.WParam) == EN_CHANGE && !(ControlState & csCreating)) {
        // The stored text is refreshed before the event, so a handler reading Text gets the new
        // one.
        TextFromWindow();
        Change();
      }
      return;
    default:
      TWinControl::Dispatch(message);
  }
}

void TCustomEdit::DoEnter() {
  // Selects everything when the focus arrives by keyboard or code. After a mouse press the
  // selection would hide where the user clicked, and multi-line fields keep their caret.
  if (FAutoSelect && !(ControlState & csLButtonDown) && !(GetWindowLong(FHandle, GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

const TPropertyTable& TCustomEdit::StaticProperties() {
  using C = TCustomEdit;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Boolean<C>("AutoSelect", &C::AutoSelect, &C::SetAutoSelect, true)
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TBorderStyle>(v)); },
              {"bsNone", "bsSingle"}, bsSingle)
          .Enum<C>(
              "CharCase", &C::CharCase, [](C& c, int v) { c.SetCharCase(static_cast<TEditCharCase>(v)); },
              {"ecNormal", "ecUpperCase", "ecLowerCase"}, ecNormal)
          .Boolean<C>("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Integer<C>("MaxLength", &C::MaxLength, &C::SetMaxLength, 0)
          .Integer<C>(
              "PasswordChar", [](C& c) { return static_cast<uint8_t>(c.PasswordChar()); },
              [](C& c, int64_t v) { c.SetPasswordChar(static_cast<char>(v)); }, 0)
          .Boolean<C>("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
          .String<C>("Text", &C::Text, &C::SetText)
          .Event<C>("OnChange", &C::OnChange);
  return table;
}

// ---- Memo lines

std::vector<std::string> TMemoStrings::Read() const {
  // Between the two SetUpdateState calls the lines live in FPending. At other times the memo's
  // text is split anew on each call, so a loop over Strings splits the whole text once per line.
  if (FUpdating) return FPending;
  TStringList lines;
  lines.SetText(FMemo->Text());
  std::vector<std::string> result;
  for (int32_t i = 0; i < lines.Count(); ++i) result.push_back(lines.Strings(i));
  return result;
}

void TMemoStrings::Write(const std::vector<std::string>& lines) {
  if (FUpdating) {
    FPending = lines;
    return;
  }
  std::string text;
  // Each line gets its own line break, also the last: "a" and "b" become "a\r\nb\r\n". The whole
  // text is set even if one line changed, which is why many changes belong inside one update.
  for (const std::string& line : lines) text += line + "\r\n";
  FMemo->SetText(text);
}

int32_t TMemoStrings::Count() const { return static_cast<int32_t>(Read().size()); }

std::string TMemoStrings::Strings(int32_t index) const {
  std::vector<std::string> lines = Read();
  // The check has to come before the index is used on the vector; the methods below do the same.
  CheckListIndex(index, static_cast<int32_t>(lines.size()));
  return lines[static_cast<size_t>(index)];
}

void TMemoStrings::SetStrings(int32_t index, const std::string& s) {
  std::vector<std::string> lines = Read();
  CheckListIndex(index, static_cast<int32_t>(lines.size()));
  lines[static_cast<size_t>(index)] = s;
  Write(lines);
}

void TMemoStrings::Insert(int32_t index, const std::string& s) {
  std::vector<std::string> lines = Read();
  // One more than the last index is allowed, which adds the line at the end.
  CheckListIndex(index, static_cast<int32_t>(lines.size()) + 1);
  lines.insert(lines.begin() + index, s);
  Write(lines);
}

void TMemoStrings::Delete(int32_t index) {
  std::vector<std::string> lines = Read();
  CheckListIndex(index, static_cast<int32_t>(lines.size()));
  lines.erase(lines.begin() + index);
  Write(lines);
}

void TMemoStrings::Clear() { Write({}); }

void TMemoStrings::SetUpdateState(bool updating) {
  if (updating) {
    // The lines must be read before FUpdating is set, as Read would otherwise return FPending
    // itself instead of the memo's text.
    FPending = Read();
    FUpdating = true;
  } else {
    // Cleared first, so that Write reaches the memo and does not store the lines in FPending
    // again.
    FUpdating = false;
    Write(FPending);
    FPending.clear();
  }
}

// ---- Memo

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  SetBounds(0, 0, 185, 89);
  // A memo can have any height, unlike the single-line field it derives from.
  ControlStyle &= ~csFixedHeight;
  SetAutoSelect(false);
}

void TCustomMemo::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.Style |= ES_MULTILINE;
  // Takes back the style set by TCustomEdit: without horizontal scrolling a multi-line edit wraps
  // its lines at the window's edge.
  if (FWordWrap) params.Style &= ~ES_AUTOHSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) params.Style |= WS_HSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle v) { SetAndRecreate(FScrollBars, v); }

void TCustomMemo::SetWordWrap(bool v) { SetAndRecreate(FWordWrap, v); }

void TCustomMemo::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY &&
      ((message.WParam == VK_RETURN && FWantReturns) || (message.WParam == VK_TAB && FWantTabs))) {
    // Answering 1 claims the key for the memo, so that Enter does not press the default button and
    // Tab does not move the focus.
    message.Result = 1;
    return;
  }
  TCustomEdit::Dispatch(message);
}

void TCustomMemo::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  // Drops the character of a key the memo does not want, so that it is not put into the text.
  if ((key == '\r' && !FWantReturns) || (key == '\t' && !FWantTabs)) key = 0;
}

const TPropertyTable& TCustomMemo::StaticProperties() {
  using C = TCustomMemo;
  static const TPropertyTable table =
      TPropertyTable(&TCustomEdit::StaticProperties())
          .String<C>(
              "Lines", [](C& c) { return c.Lines()->Text(); },
              [](C& c, const std::string& v) { c.Lines()->SetText(v); })
          .Enum<C>(
              "ScrollBars", &C::ScrollBars, [](C& c, int v) { c.SetScrollBars(static_cast<TScrollStyle>(v)); },
              {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, ssNone)
          .Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, true)
          .Boolean<C>("WantReturns", &C::WantReturns, &C::SetWantReturns, true)
          .Boolean<C>("WantTabs", &C::WantTabs, &C::SetWantTabs, false);
  return table;
}

// ---- List box items

void TListControlStrings::CheckIndex(int32_t index) const { CheckListIndex(index, Count()); }

int32_t TListControlStrings::Count() const {
  // The items have two homes: FSaved while there is no window, and the window itself otherwise.
  // CreateWnd and DestroyWnd of the list control move them from one to the other, so each method
  // here must serve both.
  if (!FList->HandleAllocated()) return static_cast<int32_t>(FSaved.size());
  return static_cast<int32_t>(FList->Send(FList->FMessages.Count));
}

std::string TListControlStrings::Strings(int32_t index) const {
  CheckIndex(index);
  if (!FList->HandleAllocated()) return FSaved[static_cast<size_t>(index)].Text;
  // The message writes a terminating zero, which needs one byte more than the length. The resize
  // then cuts the string to the number of bytes it reports.
  std::string text(static_cast<size_t>(FList->Send(FList->FMessages.GetTextLen, static_cast<WPARAM>(index))) + 1, '\0');
  text.resize(static_cast<size_t>(
      FList->Send(FList->FMessages.GetText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

void TListControlStrings::SetStrings(int32_t index, const std::string& s) {
  CheckIndex(index);
  // Deleting an item can lose the selection and loses the item's data, so both are kept and put
  // back. The new text stays at the same index even in a sorted list, since Insert does not sort.
  int32_t itemIndex = FList->ItemIndex();
  ULONG_PTR data = FList->GetItemData(index);
  FList->SetItemData(index, 0);  // the data moves to the new item
  Delete(index);
  Insert(index, s);
  FList->SetItemData(index, data);
  FList->SetItemIndex(itemIndex);
}

TObject* TListControlStrings::Objects(int32_t index) const {
  CheckIndex(index);
  return reinterpret_cast<TObject*>(FList->GetItemData(index));
}

void TListControlStrings::SetObjects(int32_t index, TObject* object) {
  CheckIndex(index);
  FList->SetItemData(index, reinterpret_cast<ULONG_PTR>(object));
}

int32_t TListControlStrings::Add(const std::string& s) {
  // The window finds the place itself if it is sorted, and its answer is the index where the item
  // went.
  if (FList->HandleAllocated())
    return static_cast<int32_t>(FList->Send(FList->FMessages.Add, 0, reinterpret_cast<LPARAM>(s.c_str())));
  // Without a window a sorted list inserts before the first greater item: adding "b" to "a", "c"
  // gives index 1. An item equal to others comes after them.
  auto at = FSaved.end();
  if (FList->Sorted())
    at = std::find_if(FSaved.begin(), FSaved.end(), [&](const TSaved& i) { return CompareText(i.Text, s) > 0; });
  // Worked out before the insertion, which makes the iterator invalid.
  auto index = at - FSaved.begin();
  FSaved.insert(at, TSaved{s});
  return static_cast<int32_t>(index);
}

void TListControlStrings::Insert(int32_t index, const std::string& s) {
  CheckListIndex(index, Count() + 1);
  if (FList->HandleAllocated())
    FList->Send(FList->FMessages.Insert, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
  else
    FSaved.insert(FSaved.begin() + index, TSaved{s});
}

void TListControlStrings::Delete(int32_t index) {
  CheckIndex(index);
  // The list control does the removal for both homes of the items, as ResetContent does for Clear.
  FList->DeleteString(index);
}

void TListControlStrings::Clear() { FList->ResetContent(); }

int32_t TListControlStrings::IndexOf(const std::string& s) const {
  // The base class searches through Count and Strings, which works on saved items. With a window
  // the search is left to it: -1 starts at the top, and no match gives -1.
  if (!FList->HandleAllocated()) return TStrings::IndexOf(s);
  return static_cast<int32_t>(
      FList->Send(FList->FMessages.FindExact, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str())));
}

// ---- List box

// ---- List controls

TCustomListControl::TCustomListControl(TComponent* owner, const TItemMessages& messages)
    : TWinControl(owner), FMessages(messages) {}

void TCustomListControl::SetSorted(bool v) {
  // Items kept while there is no window take the order at once, as the window will give them.
  if (v && !HandleAllocated())
    std::stable_sort(FItems.FSaved.begin(), FItems.FSaved.end(),
                     [](const TListControlStrings::TSaved& a, const TListControlStrings::TSaved& b) {
                       return CompareText(a.Text, b.Text) < 0;
                     });
  // The sort style belongs to a new window. When one exists, DestroyWnd saves the items and
  // CreateWnd adds them again in sorted order.
  SetAndRecreate(FSorted, v);
}

void TCustomListControl::CreateWnd() {
  TWinControl::CreateWnd();
  // A sorted list takes its items in order, also those kept before it was sorted.
  const UINT put = FSorted ? FMessages.Add : FMessages.Insert;
  for (const TListControlStrings::TSaved& item : FItems.FSaved) {
    // For the insert message -1 means the end, so an unsorted list keeps its order. The data must
    // go to the index the window answers, as a sorted list may put the item elsewhere.
    LRESULT index = SendMessage(FHandle, put, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.Text.c_str()));
    SendMessage(FHandle, FMessages.SetData, static_cast<WPARAM>(index), static_cast<LPARAM>(item.Data));
  }
  // From here the window holds the items; leftovers in FSaved would be a second, outdated copy.
  FItems.FSaved.clear();
  SetItemIndex(FSavedIndex);
}

void TCustomListControl::DestroyWnd() {
  // Everything is read while the window still exists. The inherited call comes last, since the
  // messages above it need the handle.
  FSavedIndex = ItemIndex();
  std::vector<TListControlStrings::TSaved> saved;
  auto n = static_cast<int32_t>(SendMessage(FHandle, FMessages.Count, 0, 0));
  for (int32_t i = 0; i < n; ++i)
    saved.push_back({FItems.Strings(i),
                     static_cast<ULONG_PTR>(SendMessage(FHandle, FMessages.GetData, static_cast<WPARAM>(i), 0))});
  FItems.FSaved = std::move(saved);
  TWinControl::DestroyWnd();
}

ULONG_PTR TCustomListControl::GetItemData(int32_t index) {
  // The index must be valid, as it goes straight to the vector; Objects and SetObjects check it
  // before they call.
  if (!HandleAllocated()) return FItems.FSaved[static_cast<size_t>(index)].Data;
  return static_cast<ULONG_PTR>(Send(FMessages.GetData, static_cast<WPARAM>(index)));
}

void TCustomListControl::SetItemData(int32_t index, ULONG_PTR data) {
  if (!HandleAllocated())
    FItems.FSaved[static_cast<size_t>(index)].Data = data;
  else
    Send(FMessages.SetData, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

void TCustomListControl::DeleteString(int32_t index) {
  if (!HandleAllocated())
    FItems.FSaved.erase(FItems.FSaved.begin() + index);
  else
    Send(FMessages.Delete, static_cast<WPARAM>(index));
}

void TCustomListControl::ResetContent() {
  if (!HandleAllocated())
    FItems.FSaved.clear();
  else
    Send(FMessages.Reset);
}

// ---- List box

namespace {

// The entries are matched by position to the fields of TItemMessages, so their order must stay in
// step with it and with the combo box's set below.
const TItemMessages kListBoxMessages{LB_ADDSTRING,   LB_INSERTSTRING,   LB_DELETESTRING, LB_RESETCONTENT,
                                     LB_GETCOUNT,    LB_GETTEXT,        LB_GETTEXTLEN,   LB_GETITEMDATA,
                                     LB_SETITEMDATA, LB_FINDSTRINGEXACT};

}  // namespace

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner, kListBoxMessages) {
  ControlStyle = csSetCaption | csOpaque;  // clicks and double clicks come as notifications
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "LISTBOX");
  // LBS_NOTIFY makes the window report selections and double clicks, on which Dispatch relies.
  // LBS_HASSTRINGS makes an owner-drawn list keep its texts, so that they can be read back.
  params.Style |= WS_VSCROLL | static_cast<DWORD>(LBS_NOTIFY | LBS_HASSTRINGS);
  if (FSorted) params.Style |= LBS_SORT;
  // FExtendedSelect matters only together with FMultiSelect: it then selects ranges with Shift and
  // Ctrl, where the other style toggles single items on each click.
  if (FMultiSelect) params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (FColumns > 0) params.Style |= static_cast<DWORD>(LBS_MULTICOLUMN) | WS_HSCROLL;
  if (FStyle == lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED;
  if (FTabWidth > 0) params.Style |= LBS_USETABSTOPS;
  if (!FIntegralHeight) params.Style |= LBS_NOINTEGRALHEIGHT;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
  // The inherited call fills in the items. The first visible item is set last, when the items and
  // their sizes are there to scroll to.
  TCustomListControl::CreateWnd();
  if (FStyle == lbOwnerDrawFixed) SendMessage(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
  if (FTabWidth > 0) {
    // A single tab stop is repeated at the same distance across the whole width.
    int stop = FTabWidth;
    SendMessage(FHandle, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  }
  UpdateColumnWidth();
  SetTopIndex(FSavedTop);
}

void TCustomListBox::DestroyWnd() {
  FSavedTop = TopIndex();
  TCustomListControl::DestroyWnd();
}

int32_t TCustomListBox::ItemIndex() {
  if (!HandleAllocated()) return FSavedIndex;
  // In a multiple-selection list this is the item with the focus, which need not be selected.
  // SetItemIndex accordingly moves the caret there and not the selection.
  return static_cast<int32_t>(Send(LB_GETCURSEL));
}

void TCustomListBox::SetItemIndex(int32_t index) {
  // Without a window the index is kept unchecked and sent when CreateWnd runs.
  if (!HandleAllocated()) {
    FSavedIndex = index;
    return;
  }
  if (FMultiSelect)
    Send(LB_SETCARETINDEX, static_cast<WPARAM>(index));
  else
    Send(LB_SETCURSEL, static_cast<WPARAM>(index));
}

bool TCustomListBox::Selected(int32_t index) {
  LRESULT r = Send(LB_GETSEL, static_cast<WPARAM>(index));
  if (r == LB_ERR) throw EListError(Format("List index out of bounds (%d)", {index}));
  return r != 0;
}

void TCustomListBox::SetSelected(int32_t index, bool v) {
  // A multiple-selection list can mark each item on its own. In a single-selection list, selecting
  // moves the one selection, and deselecting has an effect only on the item that is selected now.
  if (FMultiSelect) {
    if (Send(LB_SETSEL, v, index) == LB_ERR) throw EListError(Format("List index out of bounds (%d)", {index}));
  } else if (v) {
    SetItemIndex(index);
  } else if (ItemIndex() == index) {
    SetItemIndex(-1);
  }
}

int32_t TCustomListBox::SelCount() { return static_cast<int32_t>(Send(LB_GETSELCOUNT)); }
int32_t TCustomListBox::TopIndex() {
  return HandleAllocated() ? static_cast<int32_t>(Send(LB_GETTOPINDEX)) : FSavedTop;
}

void TCustomListBox::SetTopIndex(int32_t index) {
  if (!HandleAllocated())
    FSavedTop = index;
  else
    Send(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, index)));
}

void TCustomListBox::SetMultiSelect(bool v) { SetAndRecreate(FMultiSelect, v); }

void TCustomListBox::SetExtendedSelect(bool v) { SetAndRecreate(FExtendedSelect, v); }

void TCustomListBox::SetColumns(int32_t v) {
  if (v == FColumns) return;
  // Going between no columns and some needs another window style, as from 0 to 2. From 2 to 3 a
  // new column width is enough.
  bool styleChange = (v > 0) != (FColumns > 0);
  FColumns = std::max(0, v);
  if (styleChange)
    RecreateWnd();
  else
    UpdateColumnWidth();
}

void TCustomListBox::UpdateColumnWidth() {
  // Rounds up, so the columns fill the whole width: 100 pixels in 3 columns give 34 each.
  if (FColumns > 0 && HandleAllocated())
    Send(LB_SETCOLUMNWIDTH, static_cast<WPARAM>((ClientWidth() + FColumns - 1) / FColumns));
}

int32_t TCustomListBox::ItemHeight() {
  // A standard list takes its item height from the window; an owner-drawn one, or one without a
  // window, uses the stored value.
  return HandleAllocated() && FStyle == lbStandard ? static_cast<int32_t>(Send(LB_GETITEMHEIGHT)) : FItemHeight;
}

void TCustomListBox::SetItemHeight(int32_t v) {
  if (v <= 0) return;
  FItemHeight = v;
  // The value is stored for every style but sent only to an owner-drawn list; CreateWnd sends it
  // when the list becomes one.
  if (HandleAllocated() && FStyle == lbOwnerDrawFixed) Send(LB_SETITEMHEIGHT, 0, v);
}

void TCustomListBox::SetStyle(TListBoxStyle v) { SetAndRecreate(FStyle, v); }

void TCustomListBox::SetTabWidth(int32_t v) { SetAndRecreate(FTabWidth, std::max(0, v)); }

void TCustomListBox::SetBorderStyle(TBorderStyle v) { SetAndRecreate(FBorderStyle, v); }

int32_t TCustomListBox::ItemAtPos(TPoint p, bool existing) {
  LRESULT r = Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  // The window answers the nearest item in the low word, and a high word other than 0 when the
  // point is outside the client area.
  int32_t index = LOWORD(r);
  if (Count() == 0) return existing ? -1 : 0;
  TRect item = ItemRect(index);
  // The nearest item may not lie under the point, for example below the last item, so with
  // existing set the item's own rectangle decides.
  if (existing && (HIWORD(r) != 0 || !PtInRect(&item, p))) return -1;
  return index;
}

TRect TCustomListBox::ItemRect(int32_t index) {
  // Starts empty, so the answer is an empty rectangle when the window does not fill it.
  RECT r{};
  Send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

TCanvas* TCustomListBox::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return FCanvas.get();
}

void TCustomListBox::CNDrawItem(TMessage& message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
  TOwnerDrawState state = LOWORD(dis->itemState);
  // The canvas is lent the message's context for this one item and gives it back at the end, since
  // the context is not valid after the message.
  Canvas()->SetHandle(dis->hDC);
  Canvas()->SetFont(Font());
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Brush()->SetStyle(bsSolid);
  // An empty list sends itemID -1 to have its focus shown. There is no text then, so the area is
  // just filled.
  auto index = static_cast<int32_t>(dis->itemID);
  if (index >= 0 && (state & odSelected)) {
    Canvas()->Brush()->SetColor(clHighlight);
    Canvas()->Font()->SetColor(clHighlightText);
  }
  if (index >= 0)
    DrawItem(index, dis->rcItem, state);
  else
    Canvas()->FillRect(dis->rcItem);
  // Drawn after the item, so the focus frame is not painted over, also when OnDrawItem did the
  // drawing.
  if (state & odFocused) DrawFocusRect(dis->hDC, &dis->rcItem);
  Canvas()->SetHandle(nullptr);
  message.Result = 1;
}

void TCustomListBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
  // A handler takes over the whole item, background included; the fill and the text below are the
  // default drawing.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  Canvas()->FillRect(rect);
  if (index < Count()) Canvas()->TextOut(rect.left + 2, rect.top, FItems.Strings(index));
}

void TCustomListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      // The window reports choices made by mouse or keyboard. Setting the selection by message
      // sends no such report, so SetItemIndex raises no click.
      if (HIWORD(message.WParam) == LBN_SELCHANGE) Click();
      if (HIWORD(message.WParam) == LBN_DBLCLK) DblClick();
      return;
    case CN_DRAWITEM:
      CNDrawItem(message);
      return;
    case WM_SIZE:
      TWinControl::Dispatch(message);
      // The width per column depends on the client width, so it is worked out again after the
      // inherited handling of the new size.
      UpdateColumnWidth();
      return;
    default:
      TWinControl::Dispatch(message);
  }
}

void TCustomListBox::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  // Without the search the window never sees a printable character.
  if (!FAutoComplete && static_cast<unsigned char>(key) > ' ') key = 0;
}

const TPropertyTable& TCustomListBox::StaticProperties() {
  using C = TCustomListBox;
  // The items and the index are separate settings: "Items" goes through the same strings object as
  // changes from code, one line per item.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TBorderStyle>(v)); },
              {"bsNone", "bsSingle"}, bsSingle)
          .Boolean<C>("AutoComplete", &C::AutoComplete, &C::SetAutoComplete, true)
          .Integer<C>("Columns", &C::Columns, &C::SetColumns, 0)
          .Boolean<C>("ExtendedSelect", &C::ExtendedSelect, &C::SetExtendedSelect, true)
          .Boolean<C>("IntegralHeight", &C::IntegralHeight, &C::SetIntegralHeight, false)
          .Integer<C>("ItemHeight", &C::ItemHeight, &C::SetItemHeight)
          .String<C>(
              "Items", [](C& c) { return c.Items()->Text(); },
              [](C& c, const std::string& v) { c.Items()->SetText(v); })
          .Boolean<C>("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
          .Boolean<C>("Sorted", &C::Sorted, &C::SetSorted, false)
          .Enum<C>(
              "Style", &C::Style, [](C& c, int v) { c.SetStyle(static_cast<TListBoxStyle>(v)); },
              {"lbStandard", "lbOwnerDrawFixed"}, lbStandard)
          .Integer<C>("TabWidth", &C::TabWidth, &C::SetTabWidth, 0)
          .Event<C>("OnDrawItem", &C::OnDrawItem);
  return table;
}

// ---- Combo box

namespace {

// Matched by position to the same fields as the list box's set, which lets both controls share
// TListControlStrings and TCustomListControl.
const TItemMessages kComboBoxMessages{CB_ADDSTRING,   CB_INSERTSTRING,   CB_DELETESTRING, CB_RESETCONTENT,
                                      CB_GETCOUNT,    CB_GETLBTEXT,      CB_GETLBTEXTLEN, CB_GETITEMDATA,
                                      CB_SETITEMDATA, CB_FINDSTRINGEXACT};

}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner, kComboBoxMessages) {
  ControlStyle = csSetCaption | csFixedHeight;
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "COMBOBOX");
  params.Style |= WS_VSCROLL | (FStyle == csDropDownList ? static_cast<DWORD>(CBS_DROPDOWNLIST)
                                                         : static_cast<DWORD>(CBS_DROPDOWN | CBS_AUTOHSCROLL));
  if (FSorted) params.Style |= CBS_SORT;
}

void TCustomComboBox::CreateWnd() {
  // Taken before the inherited call, which restores the selected index and thereby replaces the
  // stored text with the window's. If no item is selected, the text is put back below; with a
  // selected item, the item's text stands.
  std::string text = Text();
  TCustomListControl::CreateWnd();
  SendMessage(FHandle, CB_SETMINVISIBLE, static_cast<WPARAM>(FDropDownCount), 0);
  // A drop-down list has no edit to limit: the window would answer CB_ERR and do nothing.
  if (FStyle != csDropDownList) SendMessage(FHandle, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  if (FStyle != csDropDownList && ItemIndex() < 0) SetWindowText(FHandle, text.c_str());
}

int32_t TCustomComboBox::ItemIndex() {
  if (!HandleAllocated()) return FSavedIndex;
  return static_cast<int32_t>(Send(CB_GETCURSEL));
}

void TCustomComboBox::SetItemIndex(int32_t index) {
  if (!HandleAllocated()) {
    FSavedIndex = index;
    return;
  }
  Send(CB_SETCURSEL, static_cast<WPARAM>(index));
  // The window sends no notification when the selection is set by message, so the text is fetched
  // here. For the same reason OnClick, OnSelect and OnChange are not raised.
  TextFromWindow();
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) { SetAndRecreate(FStyle, v); }

void TCustomComboBox::SetDropDownCount(int32_t v) {
  // At least one item must show in the open list. CreateWnd sends the value to later windows.
  FDropDownCount = std::max(1, v);
  if (HandleAllocated()) Send(CB_SETMINVISIBLE, static_cast<WPARAM>(FDropDownCount));
}

// Asking does not need a window: without one the list cannot be down.
bool TCustomComboBox::DroppedDown() { return HandleAllocated() && Send(CB_GETDROPPEDSTATE) != 0; }
void TCustomComboBox::SetDroppedDown(bool v) { Send(CB_SHOWDROPDOWN, v); }

void TCustomComboBox::SetMaxLength(int32_t v) {
  FMaxLength = std::max(0, v);
  if (HandleAllocated()) Send(CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength));
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // OnSelect takes the place of OnChange when a choice is made from the list, so a program that
  // handles both gets OnChange just for typed text.
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      // Filling a new window can cause notifications that the user did not, so they are ignored
      // until it is complete.
      if (ControlState & csCreating) return;
      switch (HIWORD(message.WParam)) {
        case CBN_EDITCHANGE:
          TextFromWindow();
          Change();
          break;
        case CBN_SELCHANGE:
          // The text comes first, so that the handlers run by Click and Select already read the
          // chosen item's text.
          TextFromWindow();
          Click();
          Select();
          break;
        case CBN_DROPDOWN:
          if (OnDropDown) OnDropDown(this);
          break;
        case CBN_CLOSEUP:
          if (OnCloseUp) OnCloseUp(this);
          break;
        default:
          break;
      }
      return;
    case CM_WANTSPECIALKEY:
      // While the list is down, Enter and Esc close it instead of reaching the form.
      message.Result = (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && DroppedDown();
      return;
    default:
      TCustomListControl::Dispatch(message);
  }
}

const TPropertyTable& TCustomComboBox::StaticProperties() {
  using C = TCustomComboBox;
  // ItemIndex stands before Items in this table. Without a window SetItemIndex merely keeps the
  // number, so it can be given before the items exist.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Integer<C>("DropDownCount", &C::DropDownCount, &C::SetDropDownCount, 8)
          .Integer<C>("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1)
          .String<C>(
              "Items", [](C& c) { return c.Items()->Text(); },
              [](C& c, const std::string& v) { c.Items()->SetText(v); })
          .Integer<C>("MaxLength", &C::MaxLength, &C::SetMaxLength, 0)
          .Boolean<C>("Sorted", &C::Sorted, &C::SetSorted, false)
          .Enum<C>(
              "Style", &C::Style, [](C& c, int v) { c.SetStyle(static_cast<TComboBoxStyle>(v)); },
              {"csDropDown", "csSimple", "csDropDownList"}, csDropDown)
          .String<C>("Text", &C::Text, &C::SetText)
          .Event<C>("OnChange", &C::OnChange)
          .Event<C>("OnCloseUp", &C::OnCloseUp)
          .Event<C>("OnDropDown", &C::OnDropDown)
          .Event<C>("OnSelect", &C::OnSelect);
  return table;
}

void RegisterStdCtrlsClasses() {
  // Form data names controls by class, so these classes have to be registered before a form that
  // uses them is read. A new control class has to be added to this list.
  RegisterClasses<TButton, TCheckBox, TRadioButton, TGroupBox, TLabel, TStaticText, TScrollBar, TEdit, TMemo, TListBox,
                  TComboBox>();
}
