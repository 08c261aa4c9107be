// The inner edit and the skinned edit of skSkinCtrls.h. The skinned edit's system edit draws only
// the text, transparently; the frame is painted in the non-client area and the text area's
// background at every erase, both from the skin's edit description or plain.
#include "skin/skSkinCtrls/skSkinEdit.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/classlib/Clipbrd.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/user/DCGuards.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"
#include "skin/skUtils.h"

namespace {

// The answer of SKM_ISSKINNED when the edit painted itself into the device context given.
constexpr LRESULT kPaintedAnswer = 0x3233;
// The key of SKM_PAINTFRAME, answered back when the frame was painted.
constexpr LPARAM kPaintedFrame = 0x41A2;
// Thickness in pixels of the plain frame on each side. DrawPlainField draws it as two one-pixel
// rings, so its drawing, TextRect and WM_NCCALCSIZE have to stay in step when this changes.
constexpr int32_t kPlainFrame = 2;
// Non-client hit codes: the push button, the frame beside the text, the two image buttons.
constexpr LRESULT kHitButton = HTHSCROLL, kHitFrame = HTVSCROLL, kHitLeftImage = 104, kHitRightImage = 105;
// The plain push button's frame and fill when hot and when pressed.
constexpr TColor kPlainButtonFrame = RGB(0, 0, 128), kPlainButtonHot = RGB(182, 189, 210),
                 kPlainButtonPressed = RGB(133, 147, 181);

}  // namespace

// =============================================================================================
// TskCustomEdit

namespace {

// The menu's rows: text-table key, the program's own caption.
struct TEditMenuRow {
  // Looked up with GetResStr when the form's skin data supplies a string table.
  const char* Key;
  // Shown as it stands when there is no skin form, no skin data or no string table.
  const char* Caption;
};
constexpr TEditMenuRow kUndoRow{"EDIT_UNDO", "Undo"}, kCutRow{"EDIT_CUT", "Cut"}, kCopyRow{"EDIT_COPY", "Copy"},
    kPasteRow{"EDIT_PASTE", "Paste"}, kDeleteRow{"EDIT_DELETE", "Delete"},
    kSelectAllRow{"EDIT_SELECTALL", "Select All"};

}  // namespace

TskCustomEdit::TskCustomEdit(TComponent* owner) : TCustomMaskEdit(owner) { ControlStyle = ControlStyle | csOpaque; }

// The menu has this edit as its owner, yet it is deleted here, ahead of the base destructors. The
// field is cleared before the deletion starts, so nothing that runs meanwhile can reach a
// half-destroyed menu.
TskCustomEdit::~TskCustomEdit() { delete std::exchange(FContextMenu, nullptr); }

// CreateParams turns the mode into a window style, so an existing window has to be made again.
// Before there is a window, storing the value is enough.
void TskCustomEdit::SetTransparentMode(bool value) {
  FTransparentMode = value;
  if (HandleAllocated()) RecreateWnd();
}

// The base fills the parameters first and the border styles are taken off afterwards; the other
// way round the base could put them back. A descendant that wants a frame paints it in the
// non-client area itself.
void TskCustomEdit::CreateParams(TCreateParams& params) {
  TCustomMaskEdit::CreateParams(params);
  params.Style &= ~static_cast<DWORD>(WS_BORDER);
  params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  // With this style the siblings beneath the edit are painted before it, so its text lands on a
  // finished ground.
  if (FTransparentMode) params.ExStyle |= WS_EX_TRANSPARENT;
  // A single-line window: the platform's edit needs no formatting rectangle for one line.
  if (PasswordChar()) params.Style |= ES_PASSWORD;
}

// A transparent edit's pixels include what the parent draws beneath it, so repainting the edit
// alone would leave old text standing. The covered area is invalidated in the parent first, with
// erasing, and then the edit itself. Without transparency, a parent or a window, the ordinary
// repaint is used.
void TskCustomEdit::Invalidate() {
  if (!FTransparentMode || !Parent() || !HandleAllocated()) {
    TCustomMaskEdit::Invalidate();
    return;
  }
  RECT r;
  GetClientRect(Handle(), &r);
  // The rectangle is passed as two points, so both corners are mapped in one call. A client area
  // {0, 0, 100, 16} that starts at (12, 32) in the parent becomes {12, 32, 112, 48}.
  MapWindowPoints(Handle(), Parent()->Handle(), reinterpret_cast<POINT*>(&r), 2);
  InvalidateRect(Parent()->Handle(), &r, TRUE);
  // RDW_FRAME brings the non-client area into the update, so a frame painted there is renewed
  // along with the text.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

// Called after whatever may change the text, the selection or the place of the edit. The text is
// drawn without a background of its own, so new letters would mix with the old ones unless the
// ground is renewed.
void TskCustomEdit::TransparentRepaint() {
  if (FTransparentMode) Invalidate();
}

void TskCustomEdit::Change() {
  TCustomMaskEdit::Change();
  TransparentRepaint();
}

// A case that returns has finished with the message; one that breaks leaves it to the base call at
// the end. Where a repaint is needed the base goes first, so that the repaint shows the state
// after the message and not the one before it.
void TskCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFONT:
      TCustomMaskEdit::Dispatch(message);
      // Sent after the base has taken the font, since a new font can make the system edit change
      // its margins. The result is 2 pixels on the left and 0 on the right; DrawDisabledText
      // starts left-aligned text at the same x of 2.
      if (HandleAllocated()) SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 0));
      return;
    case WM_CHAR: {
      const char key = static_cast<char>(message.WParam);
      if (key == 27 || key == 13) {
        // Dialog keys: the text never sees them, so nothing is inserted and nothing beeps.
        char copy = key;
        // The handler is given a copy, so a key it changes or clears there does not alter what the
        // form receives below.
        if (OnKeyPress) OnKeyPress(this, copy);
        if (TCustomForm* form = GetParentForm())
          form->Perform(CM_DIALOGKEY, static_cast<uintptr_t>(key), message.LParam);
        message.Result = 0;
        return;
      }
      if (ReadOnly()) return;
      TCustomMaskEdit::Dispatch(message);
      return;
    }
    case WM_KEYDOWN:
      // Delete comes as a key press and not as a character, so the read-only test in WM_CHAR does
      // not catch it and it needs one of its own.
      if (ReadOnly() && message.WParam == VK_DELETE) return;
      TCustomMaskEdit::Dispatch(message);
      TransparentRepaint();
      return;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      // Both the edit's own shortcuts and the context menu's handlers arrive as these messages, so
      // one test covers them. WM_COPY is not in the list: copying from a read-only edit stays
      // possible.
      if (ReadOnly()) return;
      TCustomMaskEdit::Dispatch(message);
      TransparentRepaint();
      return;
    case WM_SETTEXT:
    case WM_MOVE:
    case WM_KILLFOCUS:
      TCustomMaskEdit::Dispatch(message);
      TransparentRepaint();
      return;
    case WM_LBUTTONDOWN:
      TCustomMaskEdit::Dispatch(message);
      // Remembers that a selection may be being dragged, so that WM_MOUSEMOVE repaints only then
      // and a plain move over the edit costs nothing.
      FMouseDown = true;
      TransparentRepaint();
      return;
    case WM_MOUSEMOVE:
      TCustomMaskEdit::Dispatch(message);
      if (FMouseDown) TransparentRepaint();
      return;
    case WM_LBUTTONUP:
      TCustomMaskEdit::Dispatch(message);
      FMouseDown = false;
      return;
    case WM_SETFOCUS:
      TCustomMaskEdit::Dispatch(message);
      TransparentRepaint();
      if (AutoSelect()) SelectAll();
      return;
    case WM_ERASEBKGND:
      if (!FTransparentMode) break;
      // An owner that paints the ground gives it at once; asking such an owner to repaint instead
      // would have it erase this edit again, and so on without end.
      if (OnPaintGround)
        OnPaintGround(this, reinterpret_cast<HDC>(message.WParam));
      else
        TransparentRepaint();
      // A nonzero answer tells Windows that the erase is done; with 0 the window would stay marked
      // for erasing.
      message.Result = 1;
      return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: {
      if (!FTransparentMode) break;
      // What lies beneath is already there: the text goes over it.
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColorToRGB(Font()->Color()));
      // The brush returned here is the one the system edit fills its background with. The hollow
      // brush fills nothing, so the ground painted at the erase survives.
      message.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return;
    }
    case WM_CONTEXTMENU:
      if (PopupMenu()) break;
      // Each half is cast to a signed 16-bit value. A keyboard request carries 0xFFFF in both,
      // which becomes -1 and makes PopupContextMenu use the edit's centre; without the cast it
      // would be read as the position 65535.
      PopupContextMenu(static_cast<int16_t>(LOWORD(message.LParam)), static_cast<int16_t>(HIWORD(message.LParam)));
      message.Result = 0;
      return;
    case CM_CANCELMODE:
      TCustomMaskEdit::Dispatch(message);
      if (OnCancelMode) OnCancelMode(reinterpret_cast<TControl*>(message.LParam));
      return;
    case SKM_MENUCOMMANDDONE:
      // The menu outlives the call that opened it. It goes with this message, or at the latest
      // when the next menu is built or the edit is destroyed.
      delete std::exchange(FContextMenu, nullptr);
      return;
    default:
      break;
  }
  TCustomMaskEdit::Dispatch(message);
}

// The menu is built anew for each request, so its captions follow the skin of the moment, and its
// enabled rows the selection, the clipboard and ReadOnly. The previous menu is deleted first, as
// the edit holds at most one.
void TskCustomEdit::PopupContextMenu(int x, int y) {
  delete std::exchange(FContextMenu, nullptr);
  FContextMenu = new TskSkinPopupMenu(this);
  TCustomForm* form = GetParentForm();
  // An MDI child hands the menu over to the main form. The skin below is still looked up from the
  // edit's own form.
  if (form && form->FormStyle() == fsMDIChild && Application) form = Application->MainForm();
  FContextMenu->SetComponentForm(form);

  TskSkinForm* skinForm = FindSkinFormComponent(GetParentForm());
  TskSkinData* data = skinForm ? skinForm->SkinData() : nullptr;
  TskResourceStrData* strings = data ? data->ResourceStrData() : nullptr;
  // With the text "hello" and "ell" selected, selStart is 1 and selEnd is 4: Cut, Copy and Delete
  // have something to work on, and Select All is offered. With an empty text both are 0, which
  // equals the text's size, so `all` holds and Select All is disabled.
  const int32_t selStart = SelStart(), selEnd = SelStart() + SelLength();
  const bool selection = selStart < selEnd;
  const bool all = selStart == 0 && selEnd == static_cast<int32_t>(Text().size());
  const bool canPaste = !Clipboard()->AsText().empty();
  // A null row gives a separator, the caption "-". Each item is created with the menu as its
  // owner, so it is freed together with the menu.
  auto add = [&](const TEditMenuRow* row, bool enabled, TNotifyEvent click) {
    auto* item = new TMenuItem(FContextMenu);
    item->SetCaption(!row ? "-" : strings ? strings->GetResStr(row->Key) : row->Caption);
    item->SetEnabled(enabled);
    item->OnClick = click;
    FContextMenu->Items()->Add(item);
  };
  add(&kUndoRow, SendMessage(Handle(), EM_CANUNDO, 0, 0) != 0, TNotifyEvent::Bind<&TskCustomEdit::MenuUndo>(this));
  add(nullptr, true, {});
  add(&kCutRow, selection && !ReadOnly(), TNotifyEvent::Bind<&TskCustomEdit::MenuCut>(this));
  add(&kCopyRow, selection, TNotifyEvent::Bind<&TskCustomEdit::MenuCopy>(this));
  add(&kPasteRow, canPaste && !ReadOnly(), TNotifyEvent::Bind<&TskCustomEdit::MenuPaste>(this));
  add(&kDeleteRow, selection && !ReadOnly(), TNotifyEvent::Bind<&TskCustomEdit::MenuDelete>(this));
  add(nullptr, true, {});
  add(&kSelectAllRow, !all, TNotifyEvent::Bind<&TskCustomEdit::MenuSelectAll>(this));

  if (x < 0 || y < 0) {
    // A keyboard request: the edit's centre.
    const TPoint origin = ClientToScreen({0, 0});
    x = origin.x + Width() / 2;
    y = origin.y + Height() / 2;
  }
  FContextMenu->PopupForControlAt(this, x, y);
}

// The commands go through the window's messages, so that ReadOnly swallows them as it does keys.
void TskCustomEdit::MenuUndo(TObject*) { SendMessage(Handle(), WM_UNDO, 0, 0); }
void TskCustomEdit::MenuCut(TObject*) { SendMessage(Handle(), WM_CUT, 0, 0); }
void TskCustomEdit::MenuCopy(TObject*) { SendMessage(Handle(), WM_COPY, 0, 0); }
void TskCustomEdit::MenuPaste(TObject*) { SendMessage(Handle(), WM_PASTE, 0, 0); }
void TskCustomEdit::MenuDelete(TObject*) { SendMessage(Handle(), WM_CLEAR, 0, 0); }
// Selecting changes no text, so this needs no message that ReadOnly could stop and calls the
// method directly.
void TskCustomEdit::MenuSelectAll(TObject*) { SelectAll(); }

// Draws from the outside inwards, taking one pixel off each side after each ring. For {0, 0, 100,
// 20} the shadow ring lies on the border, the face ring one pixel in, and the fill covers {2, 2,
// 98, 18}, which is the text area of the plain look.
void DrawPlainField(TCanvas* canvas, TRect r, TColor fill) {
  canvas->Brush()->SetColor(clBtnShadow);
  canvas->FrameRect(r);
  InflateRect(&r, -1, -1);
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FrameRect(r);
  InflateRect(&r, -1, -1);
  canvas->Brush()->SetColor(fill);
  canvas->FillRect(r);
}

// =============================================================================================
// TskSkinEdit

namespace {

// A disabled edit draws its text itself, in the disabled colour, placed as Alignment says in the
// text area (the client area, from its top-left).
void DrawDisabledText(HDC dc, TFont* font, TColor colour, const TRect& area, TAlignment alignment,
                      const std::string& text) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Font()->Assign(font);
  canvas.Font()->SetColor(colour);
  canvas.Brush()->SetStyle(bsClear);
  // Only the size of the area counts: the device context of the client area already begins at the
  // text area's corner, so adding the area's left and top would shift the text twice.
  const TRect r{0, 0, WidthOfRect(area), HeightOfRect(area)};
  const int32_t width = canvas.TextWidth(text);
  int32_t x = 2;
  // For a text 40 wide in an area 100 wide, right alignment starts at 100 - 40 - 1 = 59 and
  // centring at 50 - 20 = 30. Left alignment keeps the 2 that matches the edit's left margin.
  if (alignment == taRightJustify) x = r.right - width - 1;
  if (alignment == taCenter) x = r.right / 2 - width / 2;
  canvas.TextRect(r, x, 0, text);
  // The device context belongs to the caller, so the canvas lets go of it before it is destroyed.
  canvas.SetHandle(nullptr);
}

}  // namespace

// The order matters: the font is set up first, the default font copies it, and only then is the
// change handler bound. Bound earlier, the copying would already call DefaultFontChanged on an
// unfinished control. The system border is off because the edit paints its own frame.
TskSkinEdit::TskSkinEdit(TComponent* owner) : TskCustomEdit(owner) {
  SetBorderStyle(bsNone);
  SetTransparentMode(true);
  Font()->SetName("Arial");
  Font()->SetColor(clBlack);
  Font()->SetStyle({});
  Font()->SetHeight(14);
  FDefaultFont.Assign(Font());
  FDefaultFont.OnChange = TNotifyEvent::Bind<&TskSkinEdit::DefaultFontChanged>(this);
  SetHeight(20);
}

TskSkinEdit::~TskSkinEdit() {
  // The handler is unbound first, so that no change of the font can call into an edit that is
  // being taken down.
  FDefaultFont.OnChange = {};
  SetReference(FSkinData, static_cast<TskSkinData*>(nullptr));
  SetReference(FImages, static_cast<TCustomImageList*>(nullptr));
}

// The alignment is a style of the system edit that CreateParams sets, so a change needs a new
// window.
void TskSkinEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

void TskSkinEdit::SetSkinData(TskSkinData* value) {
  SetReference(FSkinData, value);
  // While the form is being loaded, SkinDataName may not have been read yet and the look-up would
  // miss its description. Loaded applies the skin once the properties are in.
  if (value && !value->SkinEmpty && !ComponentState().Contains(csLoading)) ApplySkinChange();
}

// The edit owns neither the skin source nor the image list. When one of them is destroyed first,
// its pointer must be cleared here, or the next look-up or paint would follow it into freed
// memory.
void TskSkinEdit::Notification(TComponent* component, TOperation operation) {
  TskCustomEdit::Notification(component, operation);
  if (operation == opRemove && component == FSkinData) FSkinData = nullptr;
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

void TskSkinEdit::SetButtonMode(bool value) {
  if (value == FButtonMode) return;
  FButtonMode = value;
  // The marks are dropped so that a button switched on again does not appear hot or pressed. The
  // new window then asks for its client area again, which leaves room for the plain button or
  // takes it back.
  FButtonDown = FButtonHot = false;
  RecreateWnd();
}

void TskSkinEdit::SetImages(TCustomImageList* value) {
  if (value == FImages) return;
  SetReference(FImages, value);
  if (HandleAllocated()) LayOutImageButtons(true);
  Invalidate();
}

// Side 0 is the left button and 1 the right; state 0 is the normal image, 1 the hot and 2 the
// pressed one. Only the normal image decides whether the button exists and takes room, so the
// other two are just stored and show at the next paint.
void TskSkinEdit::SetImageIndex(int32_t side, int32_t state, int32_t value) {
  FImageIndex[side][state] = value;
  if (state == 0 && HandleAllocated()) {
    LayOutImageButtons(true);
    Invalidate();
  }
}

void TskSkinEdit::Loaded() {
  TskCustomEdit::Loaded();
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
  // The given height counts only while UseSkinFont is on. With it off, or with a value of 0 or
  // less, the height comes from the font.
  if (value > 0 && FUseSkinFont)
    SetHeight(value);
  else
    SetHeight(FontBasedHeight());
}

// Copies what the edit needs out of its description. The methods that measure or paint call it
// first, so they never work from an earlier skin. When it ends with index -1 the other fields keep
// their old values, so callers must ask Skinned() before reading them.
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
  // Borrowed from the skin source, not owned. PrepareSkinChange clears it before the skin goes.
  FPicture = FSkinData->ActivePictures[static_cast<size_t>(d->PictureIndex)].get();
  FSkinRect = d->SkinRect;
  FActiveSkinRect = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
  FClientRect = d->ClientRect;
  FLeftEdge = d->LeftTopPoint.x;
  // RightTopPoint is a position in the picture, while the edge is kept as a width: with a picture
  // 100 wide and the point at x 90, the right edge is 10 wide.
  FRightEdge = WidthOfRect(d->SkinRect) - d->RightTopPoint.x;
  FFontName = d->FontName;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
  FFontColor = d->FontColor;
  FDisabledFontColor = d->DisabledFontColor;
  FActiveFontColor = d->ActiveFontColor;
  FStretchEffect = d->StretchEffect;
  FSkinButtonRect = d->ButtonRect;
  FActiveButtonRect = d->ActiveButtonRect;
  FDownButtonRect = RectIsEmpty(d->DownButtonRect) ? d->ActiveButtonRect : d->DownButtonRect;
  FUnenabledButtonRect = d->UnenabledButtonRect;
}

TRect TskSkinEdit::StateRect() const {
  const bool focused = HandleAllocated() && GetFocus() == const_cast<TskSkinEdit*>(this)->Handle();
  // HandleAllocated is tested first because asking for Handle() would otherwise create the window.
  // The mouse or the focus is each enough for the active picture.
  return FMouseIn || focused ? FActiveSkinRect : FSkinRect;
}

// The text area in window coordinates. WM_NCCALCSIZE works out the same area from the coming size,
// and the two must agree. Under a skin the right side keeps its distance from the edge: client {5,
// 4, 95, 18} in a picture 100 wide gives a right side of 155 for an edit 160 wide. The height
// follows only with UseSkinFont off, as SetBounds otherwise holds the edit at the picture's
// height.
TRect TskSkinEdit::TextRect() {
  LoadSkinRecord();
  const int32_t W = Width(), H = Height();
  if (!Skinned()) {
    const int32_t right = FButtonMode ? W - H : W;
    return {kPlainFrame, kPlainFrame, right - kPlainFrame, H - kPlainFrame};
  }
  TRect r = FClientRect;
  r.right += W - WidthOfRect(FSkinRect);
  if (!FUseSkinFont) r.bottom += H - HeightOfRect(FSkinRect);
  return r;
}

// The push button in window coordinates, empty without button mode. The plain one is a square as
// wide as the edit is high. Under a skin, with a picture 100 wide and a right edge of 20, a button
// whose left is 82 lies beyond 80 and moves 60 to the right when the edit is 160 wide; one further
// left stays where the picture has it.
TRect TskSkinEdit::ButtonRect() {
  LoadSkinRecord();
  if (!FButtonMode) return {};
  const int32_t W = Width(), H = Height();
  if (!Skinned()) return {W - H, 0, W, H};
  TRect r = FSkinButtonRect;
  // A button in the right edge piece goes with that edge.
  if (r.left >= WidthOfRect(FSkinRect) - FRightEdge) OffsetRect(&r, W - WidthOfRect(FSkinRect), 0);
  if (!FUseSkinFont) r.bottom += H - HeightOfRect(FSkinRect);
  return r;
}

TRect TskSkinEdit::ImageButtonRect(int32_t side) {
  LayOutImageButtons(false);
  return FImageRect[side];
}

// Rectangles are relative to the text area, and a side without a normal image keeps an empty one.
// With a text area 100 wide and images 16 wide, the left button takes 0 to 16 and the right one 84
// to 100; with a gap of 2 beside each, 18 to 82 remains. Painting and hit testing pass false, as
// they need only the rectangles.
void TskSkinEdit::LayOutImageButtons(bool apply) {
  FImageRect[0] = FImageRect[1] = TRect{};
  if (!FImages) return;
  const TRect text = TextRect();
  TRect r{0, 0, std::max(0, WidthOfRect(text)), std::max(0, HeightOfRect(text))};
  const int32_t iw = FImages->Width();
  if (FImageIndex[0][0] >= 0) {
    FImageRect[0] = {r.left, r.top, r.left + iw, r.bottom};
    r.left += iw + 2;
  }
  if (FImageIndex[1][0] >= 0) {
    FImageRect[1] = {r.right - iw, r.top, r.right, r.bottom};
    r.right -= iw + 2;
  }
  if (apply && HandleAllocated()) SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TskSkinEdit::PaintImageButtons(HDC dc) {
  if (!FImages) return;
  LayOutImageButtons(false);
  const int32_t count = FImages->Count(), ih = FImages->Height();
  auto valid = [count](int32_t i) { return i >= 0 && i < count; };
  TCanvas canvas;
  canvas.SetHandle(dc);
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t* index = FImageIndex[side];
    if (!valid(index[0])) continue;
    const TRect& r = FImageRect[side];
    // Centred vertically, but an image higher than the area starts at its top rather than above
    // it.
    const int32_t y = std::max(r.top, r.top + HeightOfRect(r) / 2 - ih / 2);
    int32_t image = index[0];
    // The pressed image needs the mouse to be still over the button. A missing pressed image falls
    // back to the hot one, and a missing hot one to the normal one.
    if (FImageDown[side] && FImageHot[side] && valid(index[2]))
      image = index[2];
    else if (FImageHot[side] && valid(index[1]))
      image = index[1];
    FImages->Draw(&canvas, r.left, y, image, Enabled());
  }
  canvas.SetHandle(nullptr);
}

// The height of one line plus what the frame takes above and below. A picture 22 high with a
// client part 16 high has 6 of frame, so a text height of 14 gives 20.
int32_t TskSkinEdit::FontBasedHeight() {
  LoadSkinRecord();
  const int32_t frame = Skinned() ? HeightOfRect(FSkinRect) - HeightOfRect(FClientRect) : 2 * kPlainFrame;
  return FontTextHeight(Font()) + frame;
}

// A change of size does not get the height it asks for in every case: under a skin with
// UseSkinFont the picture's height holds, and with UseSkinFont off the font decides. The plain
// look with UseSkinFont on takes the height as given, and a bare move changes no size. An aligned
// edit is centred vertically in its parent, which has to come after the final height is known.
void TskSkinEdit::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  LoadSkinRecord();
  if ((width != Width() || height != Height()) && (Skinned() || !FUseSkinFont))
    height = FUseSkinFont ? HeightOfRect(FSkinRect) : FontBasedHeight();
  if (Align() != alNone) top = CentredTopInParent(this, top, height);
  TskCustomEdit::SetBounds(left, top, width, height);
  if (HandleAllocated()) {
    Invalidate();
    NcRepaint();
  }
}

void TskSkinEdit::PrepareSkinChange() {
  FSkinIndex = -1;
  FPicture = nullptr;
}

// The font comes first, then the window is made again, and only then is the font-based height set,
// since it measures the font just assigned. The frame and the background are repainted at the end.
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
      // Goes past this class's own SetBounds: the height is already known here, and the repaint it
      // would cause is wasted on a window about to be made again.
      TskCustomEdit::SetBounds(Left(), Top(), Width(), HeightOfRect(FSkinRect));
    } else {
      Font()->Assign(&FDefaultFont);
    }
    // An edit that already has the focus gets no new focus message after a skin change, so its
    // active colour has to be chosen here.
    Font()->SetColor(focused ? FActiveFontColor : FFontColor);
  }
  // Comes after both branches because assigning a font would overwrite the character set.
  Font()->SetCharset(SkinCharset(FSkinData, FDefaultFont));
  // The frame's width is asked when the window is made.
  if (HandleAllocated()) RecreateWnd();
  if (!FUseSkinFont) SetHeight(FontBasedHeight());
  NcRepaint();
  Invalidate();
}

void TskSkinEdit::CreateParams(TCreateParams& params) {
  TskCustomEdit::CreateParams(params);
  params.Style &= ~static_cast<DWORD>(WS_BORDER);
  if (FAlignment == taRightJustify) params.Style |= ES_RIGHT;
  if (FAlignment == taCenter) params.Style |= ES_CENTER;
}

// Draws with the text area's corner as origin. That is how the client's device context arrives at
// an erase, and PaintFrameTo moves its origin there to match.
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
    // The frame's fixed edges partly lie outside the text area, and only the rest must stay
    // unstretched here. A left edge of 10 with the client starting at 4 leaves 6; in a picture 100
    // wide with a right edge of 10, a client ending at 95 leaves 95 - 90 = 5. An edge wholly
    // outside gives 0.
    const int32_t left = std::max(0, FLeftEdge - C.left);
    const int32_t right = std::max(0, C.right - (WidthOfRect(FSkinRect) - FRightEdge));
    TBitmap strip;
    CreateHSkinImage(left, right, strip, *FPicture, source, tw, HeightOfRect(source), FStretchEffect);
    piece.SetSize(tw, th);
    // The strip is as high as the client part of the picture. Only with UseSkinFont off can the
    // text area have another height, and then the strip is scaled to it.
    if (!FUseSkinFont && strip.Height() != th)
      piece.Canvas()->StretchDraw({0, 0, tw, th}, &strip);
    else
      piece.Canvas()->Draw(0, 0, &strip);
  }
  BitBlt(dc, 0, 0, tw, th, piece.Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Builds the look of the whole window off screen, apart from the text: frame, push button, text
// background and image buttons. PaintFrameInto leaves the text area out when it copies the result,
// while SKM_ISSKINNED hands over all of it. A window without size gives an empty bitmap.
void TskSkinEdit::PaintFrameTo(TBitmap& bitmap) {
  LoadSkinRecord();
  const int32_t W = Width(), H = Height();
  bitmap.SetSize(std::max(W, 0), std::max(H, 0));
  if (W <= 0 || H <= 0) return;
  TCanvas* canvas = bitmap.Canvas();
  const TRect button = ButtonRect();
  if (!Skinned()) {
    DrawPlainField(canvas, {0, 0, FButtonMode ? button.left : W, H}, FDefaultColor);
    if (FButtonMode) PaintPlainButton(canvas, button);
  } else {
    const TRect state = StateRect();
    TBitmap look;
    // At the picture's own height only the width has to be fitted, with both edges kept. An edit
    // sized by its font is fitted in both directions around the client part.
    if (FUseSkinFont) {
      CreateHSkinImage(FLeftEdge, FRightEdge, look, *FPicture, state, W, HeightOfRect(state), FStretchEffect);
    } else {
      look.SetSize(W, H);
      CreateStretchImage(look, *FPicture, state, FClientRect, false);
    }
    canvas->Draw(0, 0, &look);
    if (FButtonMode) PaintSkinButton(canvas, button);
  }
  const TRect text = TextRect();
  // The origin is moved for the text area's contents and must be put back, as the callers copy the
  // bitmap from 0, 0.
  const int32_t saved = SaveDC(canvas->Handle());
  SetViewportOrgEx(canvas->Handle(), text.left, text.top, nullptr);
  // The plain look needs no second fill: DrawPlainField has already filled the text area.
  if (Skinned()) PaintBackground(canvas->Handle());
  PaintImageButtons(canvas->Handle());
  RestoreDC(canvas->Handle(), saved);
}

void TskSkinEdit::PaintFrameInto(HDC dc) {
  TBitmap frame;
  PaintFrameTo(frame);
  const TRect text = TextRect();
  // The system edit draws the text area; the caller's clipping is left as it was.
  TSavedDC saved(dc);
  ExcludeClipRect(dc, text.left, text.top, text.right, text.bottom);
  BitBlt(dc, 0, 0, frame.Width(), frame.Height(), frame.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TskSkinEdit::PaintPlainButton(TCanvas* canvas, const TRect& button) {
  // A pressed button whose mouse has moved off it is drawn as a normal one.
  const bool pressed = FButtonDown && FButtonHot;
  canvas->Brush()->SetColor(pressed || FButtonHot ? kPlainButtonFrame : clBtnShadow);
  canvas->FrameRect(button);
  TRect inside = button;
  InflateRect(&inside, -1, -1);
  canvas->Brush()->SetColor(pressed ? kPlainButtonPressed : FButtonHot ? kPlainButtonHot : clBtnFace);
  canvas->FillRect(inside);
}

void TskSkinEdit::PaintSkinButton(TCanvas* canvas, const TRect& button) {
  const bool pressed = FButtonDown && FButtonHot;
  if (FUseSkinFont) {
    // The normal button is part of the frame's picture; the other states lie over it.
    const TRect* piece = nullptr;
    if (!Enabled() && !RectIsEmpty(FUnenabledButtonRect))
      piece = &FUnenabledButtonRect;
    else if (pressed)
      piece = &FDownButtonRect;
    else if (FButtonHot)
      piece = &FActiveButtonRect;
    if (!piece || RectIsEmpty(*piece)) return;
    // The piece is copied at its own size from the button's top-left corner, without stretching.
    canvas->CopyRect({button.left, button.top, button.left + WidthOfRect(*piece), button.top + HeightOfRect(*piece)},
                     FPicture->Canvas(), *piece);
    return;
  }
  // A frame scaled both ways has no button of the right size: a button description draws one.
  TskDataSkinButtonControl* d = SkinButtonDescription(FSkinData, "editbutton");
  if (!d) d = SkinButtonDescription(FSkinData, "resizebutton");
  TBitmap* picture = SkinPictureOf(FSkinData, d);
  const int32_t bw = WidthOfRect(button), bh = HeightOfRect(button);
  if (!d || !picture || bw <= 0 || bh <= 0) return;
  const TRect active = RectIsEmpty(d->ActiveSkinRect) ? d->SkinRect : d->ActiveSkinRect;
  // A missing pressed picture falls back to the hot one and a missing hot one to the normal one,
  // so a description with only SkinRect draws the same face in all three states.
  const TRect look = pressed      ? (RectIsEmpty(d->DownSkinRect) ? active : d->DownSkinRect)
                     : FButtonHot ? active
                                  : d->SkinRect;
  TBitmap face;
  BuildButtonFace(*d, *picture, look, bw, bh, face);
  canvas->Draw(button.left, button.top, &face);
}

void TskSkinEdit::SetImageHot(int32_t side, bool hot) {
  // Hit tests call this at each mouse move; without this return each of them would repaint the
  // edit.
  if (FImageHot[side] == hot) return;
  FImageHot[side] = hot;
  RepaintImageButtons();
}

// The image buttons are drawn with the background, at the erase.
void TskSkinEdit::RepaintImageButtons() {
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// The mouse left the window from its non-client parts (the push button, the image buttons).
void TskSkinEdit::NcMouseLeft() {
  if (FButtonDown || FButtonHot) {
    FButtonDown = FButtonHot = false;
    NcRepaint();
  }
  if (FImageDown[0] || FImageDown[1]) {
    FImageDown[0] = FImageDown[1] = false;
    RepaintImageButtons();
  }
  SetImageHot(0, false);
  SetImageHot(1, false);
}

// 104 or 105 over a shown image button (client coordinates), else 0; marks the hot one.
int32_t TskSkinEdit::ImageHitAt(const TPoint& client) {
  if (!FImages || ComponentState().Contains(csDesigning)) return 0;
  LayOutImageButtons(false);
  int32_t hit = 0;
  for (int32_t side = 0; side < 2; ++side) {
    // Both sides are gone through even after a hit, so that the button the mouse has left loses
    // its hot mark.
    const bool over = FImageIndex[side][0] >= 0 && PtInRect(&FImageRect[side], client);
    if (over) hit = side == 0 ? kHitLeftImage : kHitRightImage;
    SetImageHot(side, over);
  }
  return hit;
}

// The push button and the image buttons live in the non-client messages: true when handled.
bool TskSkinEdit::NcMouse(TMessage& message) {
  const bool designing = ComponentState().Contains(csDesigning);
  const auto hit = static_cast<LRESULT>(message.WParam);
  switch (message.Msg) {
    case WM_NCHITTEST: {
      const TPoint screen{static_cast<int16_t>(LOWORD(message.LParam)), static_cast<int16_t>(HIWORD(message.LParam))};
      const TPoint client = ScreenToClient(screen);
      // The image buttons lie inside the client area. Answering with a non-client code sends their
      // mouse messages to the cases below, and the system edit does not take a press on a button
      // for one in its text.
      if (const int32_t image = ImageHitAt(client)) {
        message.Result = image;
        return true;
      }
      if (!FButtonMode || designing) return false;
      LoadSkinRecord();
      const TPoint offset = Skinned() ? TPoint{FClientRect.left, FClientRect.top} : TPoint{kPlainFrame, kPlainFrame};
      // ButtonRect and TextRect count from the window's corner, so the client point is shifted by
      // the frame. In the plain look the client point (-1, 5) becomes (1, 7), which lies left of
      // the text area and gives the frame's code.
      const TPoint window{client.x + offset.x, client.y + offset.y};
      const TRect button = ButtonRect(), text = TextRect();
      if (PtInRect(&button, window)) {
        message.Result = kHitButton;
        return true;
      }
      if (!PtInRect(&text, window)) {
        message.Result = kHitFrame;
        return true;
      }
      return false;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (FImages && (hit == kHitLeftImage || hit == kHitRightImage)) {
        FImageDown[hit == kHitLeftImage ? 0 : 1] = true;
        if (!Focused()) SetFocus();
        RepaintImageButtons();
        message.Result = 0;
        return true;
      }
      if (FButtonMode && !designing && hit == kHitButton) {
        FButtonDown = true;
        NcRepaint();
        message.Result = 0;
        return true;
      }
      return false;
    case WM_NCLBUTTONUP:
      for (int32_t side = 0; side < 2; ++side) {
        // The release counts as a click only on the side where the press began.
        if (!FImages || hit != (side == 0 ? kHitLeftImage : kHitRightImage) || !FImageDown[side]) continue;
        FImageDown[side] = false;
        RepaintImageButtons();
        if (TNotifyEvent& click = side == 0 ? OnLeftButtonClick : OnRightButtonClick) click(this);
        message.Result = 0;
        return true;
      }
      if (FButtonMode && !designing && hit == kHitButton) {
        // A release over the button clicks it, wherever the press was.
        FButtonDown = false;
        NcRepaint();
        if (!Focused()) SetFocus();
        if (OnButtonClick) OnButtonClick(this);
        message.Result = 0;
        return true;
      }
      return false;
    case WM_NCMOUSEMOVE: {
      if (FButtonMode || FImages) {
        // The class library follows the client area only: leaving from here is told apart.
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE | TME_NONCLIENT;
        track.hwndTrack = Handle();
        TrackMouseEvent(&track);
      }
      if (!FButtonMode || designing) return false;
      const bool over = hit == kHitButton;
      // Repaints only when the mouse crosses the button's border, not at each move.
      if (over != FButtonHot) {
        FButtonHot = over;
        NcRepaint();
        Invalidate();
      }
      if (over) message.Result = 0;
      return over;
    }
    default:
      return false;
  }
}

// The hot look: the active picture and font colour while the mouse is over the edit. A focused
// edit shows them anyway, so only the mark changes.
void TskSkinEdit::MouseEnteredOrLeft(bool entered) {
  // Set before anything is repainted, because StateRect chooses the picture by it. The event comes
  // last, so its handler finds the edit in its new state.
  FMouseIn = entered;
  LoadSkinRecord();
  if (Skinned() && !Focused()) {
    Font()->SetColor(entered ? FActiveFontColor : FFontColor);
    LayOutImageButtons(true);
    NcRepaint();
    Invalidate();
  }
  if (!entered) NcMouseLeft();
  if (TNotifyEvent& event = entered ? OnMouseEnter : OnMouseLeave) event(this);
}

void TskSkinEdit::NcRepaint() {
  // A window not on the screen gets its whole frame painted when it shows: painting it now, at
  // every resize while a dialog is being made, would be lost work.
  if (HandleAllocated() && Parent() && IsWindowVisible(Handle())) SendMessage(Handle(), WM_NCPAINT, 0, 0);
}

// Works in two rounds. The first switch answers what the edit handles alone and returns, or breaks
// to let the message through to the base; the second reacts to what the base has just changed,
// such as the focus or the enabled state.
void TskSkinEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_NCCALCSIZE: {
      LoadSkinRecord();
      auto* r = reinterpret_cast<RECT*>(message.LParam);
      if (!r) break;
      if (!Skinned()) {
        // The button is as wide as the window about to be: Height() may still be the old one.
        const int32_t h = r->bottom - r->top;
        // Must give what TextRect gives. A plain window of 120 x 20 with a button becomes {2, 2,
        // 118, 18}, and taking off the height of 20 leaves a right side of 98; TextRect reaches
        // the same as 120 - 20 - 2.
        InflateRect(r, -kPlainFrame, -kPlainFrame);
        if (FButtonMode) r->right -= h;
      } else {
        // The distances between the client part and the picture's borders stay fixed, whatever
        // size the window has.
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
      // This device context covers the whole window, frame included. The update region in the
      // message is not looked at: the frame is painted whole each time.
      HDC dc = GetWindowDC(Handle());
      PaintFrameInto(dc);
      ReleaseDC(Handle(), dc);
      // The text area's background belongs with the frame just painted (a new look, a new
      // width): it is erased and repainted too. Only the client is asked for, so no further
      // frame paint follows from it.
      RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
      message.Result = 0;
      return;
    }
    case WM_ERASEBKGND:
      if (message.WParam) {
        // The base is not asked: its transparent erase would turn to the parent for the ground,
        // while this edit paints a ground of its own.
        PaintBackground(reinterpret_cast<HDC>(message.WParam));
        PaintImageButtons(reinterpret_cast<HDC>(message.WParam));
      }
      message.Result = 1;
      return;
    case WM_SIZE:
      // The base goes first, so that the layout and the frame are worked out from the new size.
      TskCustomEdit::Dispatch(message);
      LayOutImageButtons(true);
      NcRepaint();
      return;
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP:
    case WM_NCMOUSEMOVE:
      if (NcMouse(message)) return;
      break;
    case WM_PAINT: {
      // An enabled edit's text is drawn by the system edit; only the disabled one is drawn here,
      // in the skin's disabled colour.
      if (Enabled() || !HandleAllocated()) break;
      LoadSkinRecord();
      const TColor colour = Skinned() ? FDisabledFontColor : clGrayText;
      if (message.WParam) {
        DrawDisabledText(reinterpret_cast<HDC>(message.WParam), Font(), colour, TextRect(), FAlignment, Text());
      } else {
        // The paint context also marks the window as painted. Without it Windows would keep
        // sending WM_PAINT.
        TPaintDC paint(Handle());
        DrawDisabledText(paint, Font(), colour, TextRect(), FAlignment, Text());
      }
      message.Result = 0;
      return;
    }
    case WM_NCMOUSELEAVE:
      NcMouseLeft();
      // One leave message comes for the whole window: the class library's client tracking
      // hears it too.
      Perform(WM_MOUSELEAVE, 0, 0);
      break;
    case SKM_ISSKINNED: {
      // Without a device context there is nothing to paint into, and the answer 0 says that
      // nothing was painted.
      if (!message.WParam) {
        message.Result = 0;
        return;
      }
      TBitmap whole;
      PaintFrameTo(whole);
      BitBlt(reinterpret_cast<HDC>(message.WParam), 0, 0, whole.Width(), whole.Height(), whole.Canvas()->Handle(), 0, 0,
             SRCCOPY);
      message.Result = kPaintedAnswer;
      return;
    }
    case SKM_PAINTFRAME:
      // Only a sender that knows the key gets the frame; anything else is an ordinary message.
      if (message.LParam != kPaintedFrame) break;
      if (message.WParam) PaintFrameInto(reinterpret_cast<HDC>(message.WParam));
      message.Result = kPaintedFrame;
      return;
    default:
      break;
  }
  TskCustomEdit::Dispatch(message);
  switch (message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      LoadSkinRecord();
      // While the mouse is over the edit the active colour is already set, and losing the focus
      // must not take it away.
      if (Skinned() && !FMouseIn) Font()->SetColor(message.Msg == WM_SETFOCUS ? FActiveFontColor : FFontColor);
      NcRepaint();
      Invalidate();
      break;
    case WM_MOUSEMOVE:
      // A move in the client area shows that the mouse is no longer over the push button in the
      // frame, so its hot mark goes here.
      if (FButtonMode && FButtonHot) {
        FButtonHot = false;
        NcRepaint();
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      MouseEnteredOrLeft(message.Msg == CM_MOUSEENTER);
      break;
    case CM_ENABLEDCHANGED:
      // Enabling or disabling changes who draws the text and in what colour, so the client area
      // has to be painted again.
      Invalidate();
      break;
    default:
      break;
  }
}

const TPropertyTable& TskSkinEdit::StaticProperties() {
  using C = TskSkinEdit;
  // Built once, on the first call, on top of the base class's table. The names of the enumeration
  // must stand in the order of TAlignment's values, since the setter casts the stored number
  // straight to that type.
  static const TPropertyTable table =
      TPropertyTable(&TskCustomEdit::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .String<C>("SkinDataName", &C::SkinDataName, &C::SkinDataName)
          .Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); })
          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::SetUseSkinFont, true)
          .Integer<C>("DefaultColor", &C::DefaultColor, &C::SetDefaultColor, clWindow)
          .Integer<C>("DefaultWidth", &C::DefaultWidth, &C::SetDefaultWidth)
          .Integer<C>("DefaultHeight", &C::DefaultHeight, &C::SetDefaultHeight)
          .Boolean<C>("ButtonMode", &C::ButtonMode, &C::SetButtonMode, false)
          .Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages)
          .Integer<C>("LeftImageIndex", &C::LeftImageIndex, &C::SetLeftImageIndex, -1)
          .Integer<C>("LeftImageHotIndex", &C::LeftImageHotIndex, &C::SetLeftImageHotIndex, -1)
          .Integer<C>("LeftImageDownIndex", &C::LeftImageDownIndex, &C::SetLeftImageDownIndex, -1)
          .Integer<C>("RightImageIndex", &C::RightImageIndex, &C::SetRightImageIndex, -1)
          .Integer<C>("RightImageHotIndex", &C::RightImageHotIndex, &C::SetRightImageHotIndex, -1)
          .Integer<C>("RightImageDownIndex", &C::RightImageDownIndex, &C::SetRightImageDownIndex, -1)
          .Event<C>("OnButtonClick", &C::OnButtonClick)
          .Event<C>("OnLeftButtonClick", &C::OnLeftButtonClick)
          .Event<C>("OnRightButtonClick", &C::OnRightButtonClick)
          .Event<C>("OnMouseEnter", &C::OnMouseEnter)
          .Event<C>("OnMouseLeave", &C::OnMouseLeave);
  return table;
}
