// The skinned label and bevel of skSkinCtrls.h: controls of the class library that take their
// font or their colours from the skin.
#include "skin/skSkinCtrls/skSkinLabel.h"

#include "skin/skUtils.h"

namespace {

// Gives -1 for no skin, for an empty skin and for a name the skin doesn't know, so callers have
// one value to test for "draw without a skin".
int32_t IndexIn(const TskSkinData* data, const std::string& name) {
  return !data || data->SkinEmpty ? -1 : data->IndexOfControl(name);
}

// The bounds check turns -1 and an index beyond the skin's list into nullptr, and the dynamic_cast
// does the same for a description of another kind. Callers therefore test the pointer, not the
// index.
template <typename T>
T* DescriptionOf(const TskSkinData* data, int32_t index) {
  if (!data || index < 0 || index >= static_cast<int32_t>(data->SkinControls.size())) return nullptr;
  return dynamic_cast<T*>(data->SkinControls[static_cast<size_t>(index)].get());
}

}  // namespace

// =============================================================================================
// TskSkinStdLabel

TskSkinStdLabel::TskSkinStdLabel(TComponent* owner) : TCustomLabel(owner) { SetTransparent(true); }

// Gives the skin up through the same SetReference call as the setter; the cast gives the null its
// pointer type.
TskSkinStdLabel::~TskSkinStdLabel() { SetReference(FSkinData, static_cast<TskSkinData*>(nullptr)); }

// Setting nullptr applies nothing here. The next DoDrawText looks the index up again, finds -1 and
// falls back to DefaultFont or Font.
void TskSkinStdLabel::SetSkinData(TskSkinData* value) {
  SetReference(FSkinData, value);
  if (value) ApplySkinChange();
}

void TskSkinStdLabel::Notification(TComponent* component, TOperation operation) {
  TCustomLabel::Notification(component, operation);
  // The skin component may be destroyed before the label; clearing the pointer makes later
  // look-ups return -1 instead of reading a dead object.
  if (operation == opRemove && component == FSkinData) FSkinData = nullptr;
}

void TskSkinStdLabel::SetEllipsType(TskEllipsType value) {
  if (value == FEllipsType) return;
  FEllipsType = value;
  Invalidate();
}

// Runs at each skin change and again at each draw, so a changed SkinDataName takes effect at the
// next draw. When the look-up fails, the font copies keep their old values, but DoDrawText doesn't
// read them while the index is -1.
void TskSkinStdLabel::LookUpSkinIndex() {
  FSkinIndex = IndexIn(FSkinData, SkinDataName);
  auto* d = DescriptionOf<TskDataSkinStdLabelControl>(FSkinData, FSkinIndex);
  // A description of another kind has no font: the label draws as without a skin.
  if (!d) {
    FSkinIndex = -1;
    return;
  }
  FFontName = d->FontName;
  FFontColor = d->FontColor;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
}

void TskSkinStdLabel::ApplySkinChange() {
  LookUpSkinIndex();
  // The skin's font can change the size of the text, so an auto-sized label is resized before it
  // is repainted.
  if (AutoSize()) AdjustBounds();
  Repaint();
}

// Serves both measuring (DT_CALCRECT in flags) and drawing, so the size found and the text drawn
// come from the same font choice.
void TskSkinStdLabel::DoDrawText(TRect& rect, UINT flags) {
  LookUpSkinIndex();
  std::string text = GetLabelText();
  // Empty text would measure with no height, and a lone "&" is only a prefix mark that shows
  // nothing. The added space gives both the height of one line.
  if ((flags & DT_CALCRECT) && (text.empty() || (ShowAccelChar() && text == "&"))) text += ' ';
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  if (FEllipsType == sketEndEllips) flags |= DT_END_ELLIPSIS;
  if (FEllipsType == sketPathEllips) flags |= DT_PATH_ELLIPSIS;
  TCanvas* canvas = Canvas();
  TFont* font = canvas->Font();
  const bool skinned = FSkinIndex != -1;
  TColor colour;
  if (skinned) {
    if (UseSkinFont) {
      font->SetName(FFontName);
      font->SetStyle(FFontStyle);
      font->SetHeight(FFontHeight);
    } else {
      font->Assign(Font());
    }
    // Font and colour are chosen separately: with UseSkinFont on and UseSkinColor off, the skin's
    // typeface appears in the label's own colour.
    colour = UseSkinColor ? FFontColor : Font()->Color();
  } else {
    font->Assign(UseSkinFont ? &FDefaultFont : Font());
    colour = font->Color();
  }
  // Set after the branches above, because Assign would overwrite the charset. The font has to be
  // complete before the handle is taken, as the text calls below go straight to GDI.
  font->SetCharset(SkinCharset(FSkinData, FDefaultFont));
  HDC dc = canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  if (!(flags & DT_CALCRECT) && !Enabled()) {
    // Embossed: the highlight one pixel down and right, the shadow in place.
    TRect shadow = rect;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, ColorToRGB(skinned ? FSkinData->SkinColors.BtnHighlight : clBtnHighlight));
    DrawText(dc, text.c_str(), -1, &shadow, flags);
    // The highlight is already drawn at this point; the common DrawText below then puts the shadow
    // colour over it at the unshifted place. Measuring skips this branch, so a disabled label has
    // the size of an enabled one.
    colour = skinned ? FSkinData->SkinColors.BtnShadow : clBtnShadow;
  }
  SetTextColor(dc, ColorToRGB(colour));
  DrawText(dc, text.c_str(), -1, &rect, flags);
}

const TPropertyTable& TskSkinStdLabel::StaticProperties() {
  using C = TskSkinStdLabel;
  // Built once, at the first call, on top of the base class's table. The EllipsType names stand in
  // the order of the enum, because the setter casts the number straight to TskEllipsType.
  static const TPropertyTable table =
      TPropertyTable(&TCustomLabel::StaticProperties())
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .String<C>("SkinDataName", &C::SkinDataName, &C::SkinDataName)
          .Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); })
          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::UseSkinFont)
          .Boolean<C>("UseSkinColor", &C::UseSkinColor, &C::UseSkinColor)
          .Enum<C>("EllipsType", &C::EllipsType, [](C& c, int v) { c.SetEllipsType(static_cast<TskEllipsType>(v)); },
                   {"sketNone", "sketEndEllips", "sketPathEllips"});
  return table;
}

// =============================================================================================
// TskSkinBevel

TskSkinBevel::TskSkinBevel(TComponent* owner) : TBevel(owner) {}

TskSkinBevel::~TskSkinBevel() { SetReference(FSkinData, static_cast<TskSkinData*>(nullptr)); }

// Unlike the label's setter, this applies a null skin too, which puts the system colours back.
void TskSkinBevel::SetSkinData(TskSkinData* value) {
  SetReference(FSkinData, value);
  ApplySkinChange();
}

void TskSkinBevel::Notification(TComponent* component, TOperation operation) {
  TBevel::Notification(component, operation);
  if (operation == opRemove && component == FSkinData) FSkinData = nullptr;
}

void TskSkinBevel::SetDividerMode(bool value) {
  FDividerMode = value;
  Repaint();
}

void TskSkinBevel::ApplySkinChange() {
  FSkinIndex = IndexIn(FSkinData, SkinDataName);
  // Paint reads only the two colours copied here, so a new SkinDataName shows after the next
  // ApplySkinChange. A description of another kind leaves the colours as they were.
  if (FSkinIndex == -1) {
    FLightColor = clBtnHighlight;
    FDarkColor = clBtnShadow;
  } else if (auto* d = DescriptionOf<TskDataSkinBevel>(FSkinData, FSkinIndex)) {
    FLightColor = d->LightColor;
    FDarkColor = d->DarkColor;
  }
  Repaint();
}

void TskSkinBevel::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TBevel::SetBounds(left, CentredTopInParent(this, top, height), width, height);
}

void TskSkinBevel::Paint() {
  TCanvas* c = Canvas();
  const int32_t w = Width(), h = Height();
  if (ComponentState().Contains(csDesigning)) {
    // A spacer draws nothing at run time; the dotted outline makes it visible in the designer.
    if (Shape() == bsSpacer) {
      c->Pen()->SetStyle(psDot);
      c->Pen()->SetMode(pmXor);
      c->Pen()->SetColor(16767182);
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(0, 0, ClientWidth(), ClientHeight());
      return;
    }
    // Undoes the dotted xor pen and clear brush that the spacer branch may have left on the canvas
    // in an earlier paint.
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
  }
  c->Pen()->SetWidth(1);
  const TColor colour1 = Style() == bsLowered ? FDarkColor : FLightColor;
  const TColor colour2 = Style() == bsLowered ? FLightColor : FDarkColor;
  // r.right and r.bottom are the last column and row drawn, not one past them, which is why bsBox
  // passes w - 1 and h - 1.
  auto frame = [c](const TRect& r, TColor a, TColor b) {
    c->Pen()->SetColor(a);
    const TPoint upper[] = {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}};
    c->Polyline(upper);
    c->Pen()->SetColor(b);
    const TPoint lower[] = {{r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    c->Polyline(lower);
  };
  // LineTo leaves out its end point, so a line to w ends on pixel w - 1.
  auto line = [c](TColor colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    c->Pen()->SetColor(colour);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
  };
  // Shapes other than the top and bottom lines and the spacer get a vertical divider. With h = 20
  // the horizontal one takes rows 9 and 10, one in each colour.
  if (FDividerMode) {
    if (Shape() == bsTopLine || Shape() == bsBottomLine)
      frame({2, h / 2 - 1, w - 2, h / 2}, colour1, colour2);
    else if (Shape() != bsSpacer)
      frame({w / 2 - 1, 2, w / 2, h - 2}, colour1, colour2);
    return;
  }
  switch (Shape()) {
    case bsBox:
      frame({0, 0, w - 1, h - 1}, colour1, colour2);
      break;
    case bsFrame:
      // Two one-colour frames a pixel apart make the etched groove. The second is drawn over the
      // first where they cross, so their order matters.
      frame({1, 1, w - 1, h - 1}, colour2, colour2);
      frame({0, 0, w - 2, h - 2}, colour1, colour1);
      break;
    case bsTopLine:
      line(colour1, 0, 0, w, 0);
      line(colour2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(colour1, 0, h - 2, w, h - 2);
      line(colour2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(colour1, 0, 0, 0, h);
      line(colour2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(colour1, w - 2, 0, w - 2, h);
      line(colour2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer:
      break;
  }
}

const TPropertyTable& TskSkinBevel::StaticProperties() {
  using C = TskSkinBevel;
  static const TPropertyTable table = TPropertyTable(&TBevel::StaticProperties())
                                          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
                                          .String<C>("SkinDataName", &C::SkinDataName, &C::SkinDataName)
                                          .Boolean<C>("DividerMode", &C::DividerMode, &C::SetDividerMode);
  return table;
}
