/*
 * Gives the skinned controls their common behaviour: finding a control's description by name in
 * the skin data, fitting its size to the skin's frame, and painting a plain or skinned face. An
 * index of -1 stands for the plain look throughout. Paint and the framed SetBounds repeat
 * LookUpSkinIndex, and it has to run before the index or the frame state is read; FitSkinGeometry
 * then fills the fitted frame that regions and edge painting use. Windowed controls also take
 * their window shape from the skin's mask. A skin change reaches the controls through two
 * recursive walks over the control tree.
 */
#include <cmath>

#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/StdControls.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"
#include "skin/skUtils.h"
#include "skin/skfilectrl.h"

namespace {

// Returns null for -1 and for an index past the end, such as one kept from a larger skin. The skin
// data owns the description; the pointer holds only as long as its entry does.
TskDataSkinControl* DescriptionAt(const TskSkinData* data, int32_t index) {
  if (!data || index < 0 || index >= static_cast<int32_t>(data->SkinControls.size())) return nullptr;
  return data->SkinControls[static_cast<size_t>(index)].get();
}

// No skin data, or skin data that is empty, gives -1, the same value that selects the plain look.
int32_t LookUp(const TskSkinData* data, const std::string& name) {
  return !data || data->SkinEmpty ? -1 : data->IndexOfControl(name);
}

void FillFace(TBitmap& bitmap) {
  bitmap.Canvas()->Brush()->SetColor(clBtnFace);
  bitmap.Canvas()->Brush()->SetStyle(bsSolid);
  bitmap.Canvas()->FillRect({0, 0, bitmap.Width(), bitmap.Height()});
}

// A control's face: the plain or the skinned look, drawn off screen and put on the canvas in
// one blit.
template <typename DrawPlain, typename DrawSkin>
void PaintFace(TCanvas* canvas, int32_t width, int32_t height, bool skinned, DrawPlain plain, DrawSkin skin) {
  // A fresh face is in the face colour until a look covers it.
  TBitmap face;
  face.SetSize(width, height);
  FillFace(face);
  if (skinned)
    skin(face);
  else
    plain(face);
  canvas->Draw(0, 0, &face);
}

}  // namespace

// =============================================================================================
// TskSkinnedBase

template <class Control>
TskSkinnedBase<Control>::~TskSkinnedBase() {
  // SetReference comes from the template parameter, so it needs `this->`: the compiler does not
  // search a dependent base for a bare name.
  this->SetReference(FSkinData, static_cast<TskSkinData*>(nullptr));
  this->SetReference(FHintImageList, static_cast<TCustomImageList*>(nullptr));
}

template <class Control>
void TskSkinnedBase<Control>::SetSkinData(TskSkinData* value) {
  this->SetReference(FSkinData, value);
  // An empty skin has nothing to apply yet, and at design time the control keeps its size. Setting
  // null does not repaint by itself; the next Paint looks the name up, gets -1 and draws the plain
  // look.
  if (value && !value->SkinEmpty && !Designing()) ApplySkinChange();
}

template <class Control>
int32_t TskSkinnedBase<Control>::SkinIndexOf(const std::string& name) const {
  return LookUp(FSkinData, name);
}

template <class Control>
void TskSkinnedBase<Control>::ApplySkinChange() {
  LookUpSkinIndex();
  this->Repaint();
}

template <class Control>
TskDataSkinControl* TskSkinnedBase<Control>::Description() const {
  // Uses the index of the last look-up, so it is null for a control without a skin.
  return DescriptionAt(FSkinData, FSkinIndex);
}

template <class Control>
void TskSkinnedBase<Control>::Notification(TComponent* component, TOperation operation) {
  Control::Notification(component, operation);
  // Only removal matters here. The pointers are not owned, and once FSkinData is null each look-up
  // gives -1 and the control paints plain.
  if (operation != opRemove) return;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FHintImageList) FHintImageList = nullptr;
}

template <class Control>
void TskSkinnedBase<Control>::Paint() {
  if (this->Width() <= 0 || this->Height() <= 0) return;
  // Looked up at each paint, so a changed name or a reloaded skin cannot leave a stale index
  // behind.
  LookUpSkinIndex();
  PaintFace(
      this->Canvas(), this->Width(), this->Height(), FSkinIndex != -1, [this](TBitmap& b) { DrawPlainImage(b); },
      [this](TBitmap& b) { DrawSkinImage(b); });
}

template <class Control>
void TskSkinnedBase<Control>::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER:
      // The class library handles the message first, then the event fires; at design time the
      // events stay silent.
      Control::Dispatch(message);
      if (!Designing() && OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      Control::Dispatch(message);
      if (!Designing() && OnMouseLeave) OnMouseLeave(this);
      return;
    default:
      Control::Dispatch(message);
  }
}

// The member definitions stand in this .cpp file, so the linker finds only the bases instantiated
// here. Another base class needs its own line.
template class TskSkinnedBase<TCustomControl>;
template class TskSkinnedBase<TGraphicControl>;

// =============================================================================================
// TskSkinControl

TskSkinControl::TskSkinControl(TComponent* owner) : TskSkinnedBase(owner) {}

TskSkinControl::~TskSkinControl() = default;

// Only stores the name; the control changes its look at the next look-up, in Paint for example.
void TskSkinControl::SetSkinDataName(const std::string& value) { FSkinDataName = value; }

void TskSkinControl::LookUpSkinIndex() { SetSkinIndex(SkinIndexOf(FSkinDataName)); }

void TskSkinControl::PaintSkinFaceUnder(const TControl& child, HDC dc) {
  // Goes by the index already found and leaves `dc` untouched when there is no skin, so a caller
  // has to fill the background itself in that case.
  if (SkinIndex() == -1 || Width() <= 0 || Height() <= 0) return;
  TBitmap face;
  face.SetSize(Width(), Height());
  DrawSkinImage(face);
  // The face is drawn at this control's full size and the child's part is cut out: a child at (10,
  // 5) sized 40 x 20 gets the pixels 10..50 by 5..25 at its own origin.
  BitBlt(dc, 0, 0, child.Width(), child.Height(), face.Canvas()->Handle(), child.Left(), child.Top(), SRCCOPY);
}

void TskSkinControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT:
      // BeginPaint can send WM_ERASEBKGND while WM_PAINT is being handled; derived controls read
      // this flag to tell that case from an erase request of its own.
      FInPaint = true;
      TskSkinnedBase::Dispatch(message);
      FInPaint = false;
      return;
    case WM_ERASEBKGND:
      // The off-screen face covers the whole control: nothing to erase, nothing to flicker.
      message.Result = 1;
      return;
    case SKM_PARENTBGCHANGED:
      ParentBackgroundChanged();
      return;
    default:
      TskSkinnedBase::Dispatch(message);
  }
}

// =============================================================================================
// TskGraphicSkinControl

TskGraphicSkinControl::TskGraphicSkinControl(TComponent* owner) : TskSkinnedBase(owner) { ControlStyle |= csOpaque; }

TskGraphicSkinControl::~TskGraphicSkinControl() = default;

void TskGraphicSkinControl::LookUpSkinIndex() { SetSkinIndex(SkinIndexOf(SkinDataName)); }

// =============================================================================================
// TskFramedControl

template <class Base>
TskFramedControl<Base>::TskFramedControl(TComponent* owner) : Base(owner) {
  FDefaultFont.SetName("Arial");
  FDefaultFont.SetHeight(14);
  // Bound after the name and the height are set, so the constructor's own changes do not call back
  // into a control that is still being built.
  FDefaultFont.OnChange = TNotifyEvent::Bind<&TskFramedControl::DefaultFontChange>(this);
}

template <class Base>
TskFramedControl<Base>::~TskFramedControl() {
  // Unbound first, because the font lives until after this body and must not notify a control that
  // is half destroyed.
  FDefaultFont.OnChange = nullptr;
}

template <class Base>
void TskFramedControl<Base>::SetDefaultWidth(int32_t value) {
  FDefaultWidth = value;
  // The default size counts only without a skin, since a skin fits the size itself. Zero or less
  // means that there is no default and the current width stays.
  if (this->SkinIndex() == -1 && value > 0) this->SetWidth(value);
}

template <class Base>
void TskFramedControl<Base>::SetDefaultHeight(int32_t value) {
  FDefaultHeight = value;
  if (this->SkinIndex() == -1 && value > 0) this->SetHeight(value);
}

template <class Base>
void TskFramedControl<Base>::SetDefaultFont(TFont* value) {
  FDefaultFont.Assign(value);
  DefaultFontChanged();
}

template <class Base>
void TskFramedControl<Base>::DefaultFontChange(TObject*) {
  DefaultFontChanged();
  // DefaultFontChanged is called either way, but the repaint is kept to the plain look.
  if (this->SkinIndex() == -1) this->Repaint();
}

template <class Base>
void TskFramedControl<Base>::LookUpSkinIndex() {
  Base::LookUpSkinIndex();
  // Reloads the frame state from the description at each look-up. Without a skin the old state
  // stays, so code must test the index before it trusts Frame.
  if (this->SkinIndex() != -1) FState.Load(*this->SkinData(), this->Description());
}

// Moves the right-hand points by the extra width and leaves the heights and the bottom points
// alone. With a skin 100 wide and W = 160, dw is 60: a right top point at x = 90 goes to 150 and a
// client right edge of 95 to 155.
template <class Base>
void TskFramedControl<Base>::FitWidthOnly(int32_t W) {
  const int32_t dw = W - WidthOfRect(Frame().SkinRect);
  TskFittedFrame& fitted = FittedFrame();
  fitted.LeftTopPoint = Frame().LeftTopPoint;
  fitted.RightTopPoint = {Frame().RightTopPoint.x + dw, Frame().RightTopPoint.y};
  fitted.ClientRect = Frame().ClientRect;
  fitted.ClientRect.right += dw;
}

template <class Base>
void TskFramedControl<Base>::FitSkinGeometry(int32_t& W, int32_t& H) {
  // W and H are references, so the fit can hand back another size than the one asked for; callers
  // that need the real size must read it again.
  if (this->SkinIndex() != -1) FitSkinFrame(FState.Frame, FState.Mode, W, H, FState.Fitted);
}

template <class Base>
void TskFramedControl<Base>::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  LookUpSkinIndex();
  // A mere move neither fits nor repaints. The comparison uses the old size, so it must be made
  // before Base::SetBounds.
  const bool refit = this->SkinIndex() != -1 && (width != this->Width() || height != this->Height());
  if (refit) {
    FitSkinGeometry(width, height);
    // Mode 0 uses the skin's client rectangle as it is.
    if (FState.Mode == 0) FState.Fitted.ClientRect = FState.Frame.ClientRect;
  }
  // Uses the fitted height, so it has to come after the fit. In a panel that centres its controls
  // it replaces the `top` that was asked for.
  top = CentredTopInParent(this, top, height);
  Base::SetBounds(left, top, width, height);
  if (refit) {
    // The region is built from Width and Height, so the new bounds must already be in place.
    UpdateSkinRegion();
    this->Repaint();
  }
}

template <class Base>
void TskFramedControl<Base>::ApplySkinChange() {
  LookUpSkinIndex();
  // When the skin is gone the control returns to its default size, where one is set, and
  // UpdateSkinRegion takes the skin's shape off the window.
  if (this->SkinIndex() == -1) {
    if (FDefaultWidth > 0) this->SetWidth(FDefaultWidth);
    if (FDefaultHeight > 0) this->SetHeight(FDefaultHeight);
    UpdateSkinRegion();
    this->Repaint();
    return;
  }
  int32_t w = this->Width(), h = this->Height();
  // Fits copies of the current size; a difference afterwards means that the new skin does not
  // allow this size.
  FitSkinGeometry(w, h);
  const bool resize = w != this->Width() || h != this->Height();
  if (w != this->Width()) this->SetWidth(w);
  if (h != this->Height()) this->SetHeight(h);
  // A new size repaints (and reshapes) through SetBounds.
  if (resize) return;
  UpdateSkinRegion();
  this->Repaint();
}

template <class Base>
void TskFramedControl<Base>::DrawPlainImage(TBitmap& bitmap) {
  FillFace(bitmap);
}

template <class Base>
void TskFramedControl<Base>::DrawSkinImage(TBitmap& bitmap) {
  DrawSkinPicture(bitmap, FState.Picture, FState.Frame.SkinRect);
}

template <class Base>
void TskFramedControl<Base>::DrawSkinPicture(TBitmap& bitmap, TBitmap* sourcePicture, const TRect& sourceRect) {
  // The source rectangle is a parameter so that a control can draw another state of itself with
  // the same frame, as the check box does for its hot look.
  FState.Build(bitmap, sourcePicture, sourceRect, this->Width(), this->Height(), SeparateEdgePainting());
}

// As for the skinned bases above, these lines make the template's code available to other source
// files.
template class TskFramedControl<TskSkinControl>;
template class TskFramedControl<TskGraphicSkinControl>;

// =============================================================================================
// TskSkinCustomControl

void TskSkinCustomControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TskFramedControl::SetBounds(left, top, width, height);
  // Sent once the new bounds hold. When the client area is stretched, a resize changes what lies
  // behind every child, even a child that did not move.
  if (SkinIndex() != -1 && Frame().StretchEffect) BroadcastParentBgChanged();
}

void TskSkinCustomControl::UpdateSkinRegion() {
  // Setting a region needs a window handle, and a child window cannot be created without a parent.
  if (!Parent()) return;
  if (!FrameState().Mask || SkinIndex() == -1) {
    // FRegionSet remembers that a region is in place, so a control that never had one is not sent
    // a needless SetWindowRgn.
    if (FRegionSet) {
      SetWindowRgn(Handle(), nullptr, TRUE);
      FRegionSet = false;
    }
    return;
  }
  BuildSkinRegion();
}

void TskSkinCustomControl::BuildSkinRegion() {
  if (!FrameState().Mask) return;
  int32_t w = Width(), h = Height();
  // Called to renew the fitted points. It may change w and h, so the real size is read back
  // straight after: the region has to match the window as it is.
  FitSkinGeometry(w, h);
  w = Width();
  h = Height();
  const TskSkinFrame& f = FrameState().Frame;
  TskFittedFrame& n = FrameState().Fitted;
  // Holds the region until it is handed over, so it is freed if the function leaves before that.
  TOwnedObject<HRGN> region;
  // The mode says which way the frame stretches: 0 takes the mask as it is, 1 stretches both ways
  // between four corner points, 2 the width only, 3 the height only.
  switch (FrameState().Mode) {
    case 0:
      region.Reset(CreateRegionFromMask(*FrameState().Mask));
      break;
    case 1:
      region.Reset(CreateSkinRegion(f.LeftTopPoint, f.RightTopPoint, f.LeftBottomPoint, f.RightBottomPoint,
                                    f.ClientRect, n.LeftTopPoint, n.RightTopPoint, n.LeftBottomPoint,
                                    n.RightBottomPoint, n.ClientRect, *FrameState().Mask, w, h));
      break;
    case 2: {
      n.LeftTopPoint = n.LeftBottomPoint = f.LeftTopPoint;
      // Top and bottom share their points here, because only the width grows: with a skin 100 wide
      // and w = 160, a right point at x = 90 moves to 150.
      n.RightTopPoint = n.RightBottomPoint = {f.RightTopPoint.x + w - WidthOfRect(f.SkinRect), f.RightTopPoint.y};
      region.Reset(CreateSkinRegion(f.LeftTopPoint, f.RightTopPoint, f.LeftTopPoint, f.RightTopPoint, f.ClientRect,
                                    n.LeftTopPoint, n.RightTopPoint, n.LeftBottomPoint, n.RightBottomPoint,
                                    n.ClientRect, *FrameState().Mask, w, h));
      break;
    }
    case 3: {
      n.LeftTopPoint = n.RightTopPoint = f.LeftTopPoint;
      n.LeftBottomPoint =
          n.RightBottomPoint = {f.LeftBottomPoint.x, f.LeftBottomPoint.y + h - HeightOfRect(f.SkinRect)};
      region.Reset(CreateSkinRegion(f.LeftTopPoint, f.LeftTopPoint, f.LeftBottomPoint, f.LeftBottomPoint, f.ClientRect,
                                    n.LeftTopPoint, n.RightTopPoint, n.LeftBottomPoint, n.RightBottomPoint,
                                    n.ClientRect, *FrameState().Mask, w, h));
      break;
    }
    default:
      return;
  }
  // From here on the window owns the region: it is never deleted by the control.
  SetWindowRgn(Handle(), region.Release(), TRUE);
  FRegionSet = true;
}

void TskSkinCustomControl::Paint() {
  if (Width() < 1 || Height() < 1) return;
  LookUpSkinIndex();
  int32_t w = Width(), h = Height();
  // Renews the fitted frame that PaintSeparateEdges reads; w and h themselves are not used again.
  FitSkinGeometry(w, h);
  // Separate edges need a frame that stretches both ways and a picture to cut from. In all other
  // cases the base class paints the whole face in one bitmap.
  if (SkinIndex() == -1 || !FSeparateEdgePainting || FrameState().Mode != 1 || !FrameState().Picture) {
    TskSkinControl::Paint();
    return;
  }
  PaintSeparateEdges();
}

void TskSkinCustomControl::PaintSeparateEdges() {
  const TskSkinFrame& f = FrameState().Frame;
  const TskFittedFrame& n = FrameState().Fitted;
  const int32_t W = Width(), H = Height();
  TBitmap left, top, right, bottom;
  // Fills the four edge bitmaps from the skin picture; an edge that comes back empty is skipped
  // further down.
  CreateFormSkinImage(f.LeftTopPoint, f.RightTopPoint, f.LeftBottomPoint, f.RightBottomPoint, f.ClientRect,
                      n.LeftTopPoint, n.RightTopPoint, n.LeftBottomPoint, n.RightBottomPoint, n.ClientRect, left, top,
                      right, bottom, *FrameState().Picture, f.SkinRect, W, H, f.LeftStretch, f.TopStretch,
                      f.RightStretch, f.BottomStretch);
  if (!top.Empty()) DrawSkinImage(top);
  TCanvas* canvas = Canvas();
  const TRect& CR = f.ClientRect;
  const int32_t pw = WidthOfRect(CR), ph = HeightOfRect(CR);
  // A client piece without width or height is left out, which also keeps the divisions by pw and
  // ph below from dividing by zero.
  if (FClientPieceFill && pw > 0 && ph > 0) {
    TBitmap piece;
    piece.SetSize(pw, ph);
    // ClientRect is relative to SkinRect, so the skin's corner is added: a skin at x = 200 with a
    // client left of 8 is read from x = 208.
    piece.Canvas()->CopyRect(
        {0, 0, pw, ph}, FrameState().Picture->Canvas(),
        {f.SkinRect.left + CR.left, f.SkinRect.top + CR.top, f.SkinRect.left + CR.right, f.SkinRect.top + CR.bottom});
    const TRect& F = n.ClientRect;
    const int32_t fw = WidthOfRect(F), fh = HeightOfRect(F);
    // Restores the device context at the end of this block, so the clip limits the filling but not
    // the edges drawn after it.
    TSavedDC saved(canvas->Handle());
    IntersectClipRect(canvas->Handle(), F.left, F.top, F.right, F.bottom);
    if (!f.StretchEffect) {
      // One column and one row more than fit; the clip cuts them.
      const int32_t columns = fw / pw + 1, rows = fh / ph + 1;
      for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < rows; ++j) canvas->Draw(F.left + i * pw, F.top + j * ph, &piece);
    } else if (fw > 0 && fh > 0) {
      TBitmap strip;
      switch (f.StretchType) {
        case stFull:
          canvas->StretchDraw(F, &piece);
          break;
        case stHorz:
          // Stretched to the full height once, then repeated sideways, so the picture keeps its
          // own width. stVert does the same the other way round.
          strip.SetSize(pw, fh);
          strip.Canvas()->StretchDraw({0, 0, pw, fh}, &piece);
          for (int32_t i = 0; i <= fw / pw; ++i) canvas->Draw(F.left + i * pw, F.top, &strip);
          break;
        case stVert:
          strip.SetSize(fw, ph);
          strip.Canvas()->StretchDraw({0, 0, fw, ph}, &piece);
          for (int32_t j = 0; j <= fh / ph; ++j) canvas->Draw(F.left, F.top + j * ph, &strip);
          break;
      }
    }
  }
  // The edges come after the client area and cover its border. The left and right strips start
  // below the top one, and the bottom strip is set against the lower edge.
  if (!top.Empty()) canvas->Draw(0, 0, &top);
  if (!left.Empty()) canvas->Draw(0, top.Height(), &left);
  if (!right.Empty()) canvas->Draw(W - right.Width(), top.Height(), &right);
  if (!bottom.Empty()) canvas->Draw(0, H - bottom.Height(), &bottom);
}

TRect TskSkinCustomControl::SkinRectToControlRect(const TRect& R) const {
  // The `::` reaches the free function of the same name, which this member would otherwise hide.
  return ::SkinRectToControlRect(FrameState().Frame, FrameState().Mode, Width(), Height(), R);
}

void TskSkinCustomControl::BroadcastParentBgChanged() {
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
      // Only windows that exist are told: asking for Handle could create one, and a window made
      // later paints with the current background anyway.
      if (windowed->HandleAllocated()) SendMessage(windowed->Handle(), SKM_PARENTBGCHANGED, 0, 0);
    } else if (dynamic_cast<TGraphicControl*>(child)) {
      // A graphic control has no window to send to, so the message goes straight to the object.
      child->Perform(SKM_PARENTBGCHANGED);
    }
  }
}

// =============================================================================================
// TskGraphicSkinCustomControl

void TskGraphicSkinCustomControl::LookUpSkinIndex() {
  TskFramedControl::LookUpSkinIndex();
  // A graphic control has no window of its own to shape. The base look-up loads the state each
  // time, so the mask has to be cleared after each one.
  if (SkinIndex() != -1) FrameState().Mask = nullptr;
}

// =============================================================================================
// Property tables

// The properties both framed bases add to their skinned base's.
template <class C>
TPropertyTable FramedProperties(const TPropertyTable* base) {
  return TPropertyTable(base)
      .template Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); })
      .template Integer<C>("DefaultWidth", &C::DefaultWidth, &C::SetDefaultWidth)
      .template Integer<C>("DefaultHeight", &C::DefaultHeight, &C::SetDefaultHeight)
      .template Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::UseSkinFont);
}

// The properties both skinned bases add to their class library control's; the skin data name is
// read and written through `getName` and `setName`.
template <class C, class G, class S>
TPropertyTable SkinnedProperties(const TPropertyTable* base, G getName, S setName) {
  // The name is passed in because the two bases keep it differently: TskSkinControl has a getter
  // and a setter, TskGraphicSkinControl a plain field.
  return TPropertyTable(base)
      .template String<C>("HintTitle", &C::HintTitle, &C::HintTitle)
      .template Integer<C>("HintImageIndex", &C::HintImageIndex, &C::HintImageIndex)
      .template Reference<C, TCustomImageList>("HintImageList", &C::HintImageList, &C::SetHintImageList)
      .template Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
      .template String<C>("SkinDataName", getName, setName)
      .template Event<C>("OnMouseEnter", &C::OnMouseEnter)
      .template Event<C>("OnMouseLeave", &C::OnMouseLeave);
}

const TPropertyTable& TskSkinControl::StaticProperties() {
  using C = TskSkinControl;
  static const TPropertyTable table =
      SkinnedProperties<C>(&TCustomControl::StaticProperties(), &C::SkinDataName, &C::SetSkinDataName);
  return table;
}

const TPropertyTable& TskSkinCustomControl::StaticProperties() {
  // Built at the first call, which in turn builds the base table it extends.
  static const TPropertyTable table = FramedProperties<TskSkinCustomControl>(&TskSkinControl::StaticProperties());
  return table;
}

const TPropertyTable& TskGraphicSkinControl::StaticProperties() {
  using C = TskGraphicSkinControl;
  static const TPropertyTable table =
      SkinnedProperties<C>(&TGraphicControl::StaticProperties(), &C::SkinDataName, &C::SkinDataName);
  return table;
}

const TPropertyTable& TskGraphicSkinCustomControl::StaticProperties() {
  static const TPropertyTable table =
      FramedProperties<TskGraphicSkinCustomControl>(&TskGraphicSkinControl::StaticProperties());
  return table;
}

int32_t CentredTopInParent(const TControl* control, int32_t top, int32_t height) {
  auto* panel = dynamic_cast<TskSkinPanel*>(control->Parent());
  TRect area;
  // Any parent but a TskSkinPanel that offers a centring area leaves `top` alone; a missing parent
  // also ends here, as the cast of null gives null.
  if (!panel || !panel->ControlsCentringArea(area)) return top;
  // Halves are rounded down separately: an area from 10 to 40 and a height of 21 give 10 + 15 - 10
  // = 15.
  return area.top + HeightOfRect(area) / 2 - height / 2;
}

// The skin change of a control tree

void PrepareControlsSkinChange(TWinControl* parent, TskSkinData* data) {
  for (int32_t i = 0; i < parent->ControlCount(); ++i) {
    TControl* control = parent->Controls(i);
    // Only controls that use exactly this skin data are prepared; the walk still goes into every
    // windowed child, since a control without a skin may hold skinned ones.
    if (auto* c = dynamic_cast<TskSkinnedControl*>(control); c && c->SkinData() == data) c->PrepareSkinChange();
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) PrepareControlsSkinChange(windowed, data);
  }
}

void ApplyControlsSkinChange(TWinControl* parent, TskSkinData* data) {
  for (int32_t i = 0; i < parent->ControlCount(); ++i) {
    TControl* control = parent->Controls(i);
    // Unlike the walk above, null data here means every skinned control. A parent is applied
    // before its children, so they are laid out and painted against its new look.
    if (auto* c = dynamic_cast<TskSkinnedControl*>(control); c && (!data || c->SkinData() == data))
      c->ApplySkinChange();
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) ApplyControlsSkinChange(windowed, data);
  }
}

void RegisterSkinCtrlsClasses() {
  RegisterSkinBoxCtrlsClasses();
  RegisterFileCtrlClasses();
  // Every form that holds skinned controls holds the component that carries skin changes to them.
  RegisterSkinFormClasses();
  // A new control of this group has to be added to this list to be registered with the others.
  RegisterClasses<TskSkinButton, TskSkinStdLabel, TskSkinPanel, TskSkinPaintPanel, TskSkinBevel, TskSkinEdit,
                  TskSkinCheckRadioBox, TskSkinSlider, TskSkinSpeedButton, TskSkinMenuSpeedButton, TskSkinToolBar,
                  TskSkinStatusBar, TskSkinScrollBar>();
}
